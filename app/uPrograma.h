#pragma once
// The program's main routine, in this order: the station settings file
// ("bv_config.ini" beside the program) names the database; the log level comes
// from the station setting "log.log_level" (default "INFO"); the theme is read
// with the station's database login; the splash shows while the start-up
// sequence (Tdm1) connects and makes the process-wide objects; the guard of
// every password box (brevanto::TTentativasSenha: the counts of wrong
// passwords, kept while the program runs) is made and handed down; the logon runs;
// only an accepted logon makes the remote-database module and the main window,
// whose closing ends the message loop. "Sistema finalizado" is logged at the end.
//
// The application object (ui::TAplicacao) guards every event handler: an error
// that leaves one is logged and shown through the application-wide handler of
// Tdm1 (before Tdm1 exists, only shown) and the program goes on. SIGTERM and
// SIGHUP end every event loop, a dialog's too; the open orders are then
// released without their closing steps (nothing typed and not posted is
// saved, no question is asked), "Sistema finalizado" is logged and the exit
// code is 0.
//
// The program reads one command-line argument: "Troca" (exact case) as the
// first starts it in exchange mode, where finalising an order that used
// exchange credit offers to write the customer's open exchanges off.
//
// Before anything else it installs the screens' services (message boxes of the
// start-up, the splash maker, the status window, the report preview) and
// registers the start-up steps, the service clients and the fiscal-printer
// drivers.
#include <functional>

namespace roderad {

class TfrmMain;

struct TOpcoesPrograma {
    // Called once the main window is shown, before the message loop runs
    // (tests drive the program from there).
    std::function<void(TfrmMain&)> aoMostrarPrincipal;
    // How the time of the wait before the next try after repeated wrong
    // passwords passes, in milliseconds, once the box's window says that it
    // waits (tests record it); by default the event loop's clock
    // (ui::EsperarSenha).
    std::function<void(int milissegundos)> esperaSenha;
    // The time of one whole operation at the WMS, all its requests together
    // (0: the program's, TAmbienteConferenciaWms::kLimiteEtapaPadraoMs).
    int limiteEtapaWmsMs = 0;
};

// Makes the application object and runs the program; the process's exit code.
int ExecutarPrograma(int& argc, char** argv, TOpcoesPrograma opcoes = {});

}  // namespace roderad
