// The program's main routine: settings, log, theme, logon, main window.
#include "brevanto/dm1.h"
#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/dmProdutos.h"
#include "brevanto/dmRemoto.h"
#include "brevanto/dmUsuarios.h"
#include "brevanto/uConfig.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uPessoasAmbiente.h"
#include "brevanto/uTentativasSenha.h"
#include "roderad/pedido/uEditorPedido.h"

#include "uPrograma.h"

#include <QApplication>
#include <QCursor>
#include <csignal>
#include <memory>
#include <string>

#include "brevanto/uSplash.h"
#include "clients/uRegistroServicos.h"
#include "compartilhado/uInicializacaoSistema.h"
#include "db/Firebird.h"
#include "ecf/uBematechEcfImpl.h"
#include "ecf/uDarumaEcfImpl.h"
#include "ecf/uElginEcfImpl.h"
#include "forms/fmCadClientes.h"
#include "forms/fmCorrigeReservasRoderadAberto.h"
#include "forms/fmDlgLogon.h"
#include "forms/fmDlgStatus.h"
#include "forms/fmSplash.h"
#include "forms/uConsultaSituacaoCliente.h"
#include "ov_api/uLogger.h"
#include "purchasing_telas/uServicoCompras.h"
#include "report/frmQRPreview.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmDlgConsultaSituacaoCliente.h"
#include "roderad/principal/fmListaRoderad.h"
#include "roderad/principal/fmMain.h"
#include "roderad/principal/uProgramaPedidos.h"
#include "roderad/principal/uTemaSistema.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/MainThread.h"
#include "ui/Aplicacao.h"
#include "ui/DialogService.h"
#include "ui/DialogoArquivo.h"
#include "ui/EsperaSenha.h"
#include "ui/QtMainThread.h"
#include "ui/dmImageLists.h"

namespace {

// Ends the program with the message of an error met before the message loop.
int Encerrar(const std::exception& e) {
    ui::ShowMessageBox(e.what(), "Roderad", ui::MsgIcon::Error, ui::mbOk);
    return 1;
}

void InstalarServicosTelas(bool& terminar) {
    ui::SetApplicationTitle("Roderad");
    brevanto::SetServicosInicializacao({
        [](const std::exception& e) { ui::ShowExceptionBox(e); },
        [](const std::string& texto, const std::string& titulo) {
            ui::ShowMessageBox(texto, titulo, ui::MsgIcon::Error, ui::mbOk);
        },
        [](const std::string& texto) { ui::MostrarErro(texto); },
        [&terminar] { terminar = true; },
        [] {
            while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        },
    });
    brevanto::pessoas::SetMostrarMensagem(
        [](const std::string& texto, const std::string& titulo, brevanto::pessoas::TIconeMensagem icone) {
            const ui::MsgIcon i = icone == brevanto::pessoas::TIconeMensagem::Erro    ? ui::MsgIcon::Error
                                  : icone == brevanto::pessoas::TIconeMensagem::Aviso ? ui::MsgIcon::Warning
                                                                                      : ui::MsgIcon::Information;
            ui::ShowMessageBox(texto, titulo, i, ui::mbOk);
        });
    forms::InstalarSplash();
    forms::TfrmDlgStatus::Instalar();
    report::InstallSimplePreview();
}

void RegistrarServicos() {
    compartilhado::RegistrarPassosInicializacao();
    clients::RegistrarServicosClientes();
    ecf::RegistrarBematech();
    ecf::RegistrarDaruma();
    ecf::RegistrarElgin();
    purchasing_telas::RegistrarServicoCompras();
}

// The business objects the start-up made, handed to the order program's parts.
roderad::TContextoPrograma ContextoDoPrograma(brevanto::TTentativasSenha* tentativas, int limiteEtapaWmsMs) {
    roderad::TContextoPrograma c;
    c.tentativas = tentativas;
    c.limiteEtapaWmsMs = limiteEtapaWmsMs;
    c.config = brevanto::Config.get();
    c.conexao = brevanto::Connection.get();
    c.usuarios = brevanto::Usuarios.get();
    c.empresas = brevanto::Empresas.get();
    return c;
}

// What the main window's menu does beyond the windows its own layer reaches.
roderad::TAcoesMenu AcoesDoPrograma(const roderad::TContextoPrograma& contexto, roderad::TfrmMain*& janela) {
    roderad::TAcoesMenu acoes = roderad::TfrmMain::AcoesPadrao(contexto);
    acoes[roderad::TEntradaMenu::CorrigeReservados] = [] {
        if (!compartilhado::Produtos) return;
        forms::TfrmCorrigeReservasRoderadAberto dlg(*compartilhado::Produtos);
        ui::ExecDialog(dlg);
    };
    acoes[roderad::TEntradaMenu::CadastroClientes] = [&janela] {
        QWidget* w = forms::TfrmCadClientes::Abrir(nullptr);
        if (w && janela) janela->AdicionarJanela(w);
    };
    return acoes;
}

const char* NomeSinal(int sinal) {
    switch (sinal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
    }
    return "?";
}

// The program ends from outside: every open order gives its lock back; what
// was typed and not posted stays unsaved. The event loops have ended, so a
// release that fails is only logged.
void LiberarPedidosAbertos(roderad::TfrmMain& principal) {
    for (QWidget* janela : principal.JanelasAbertas()) {
        auto* pedido = qobject_cast<roderad::TfrmPedido*>(janela);
        if (!pedido) continue;
        const roderad::TfrmPedido::TEncerramento r = pedido->Encerrar();
        if (!r.id) continue;
        if (r.liberado)
            core::GetLogger()->Info(rtl::Format("Pedido (id.: %d) liberado no encerramento", *r.id));
        else
            core::GetLogger()->Error(
                rtl::Format("Pedido (id.: %d) não foi liberado no encerramento: %s", *r.id, r.erro));
    }
}

}  // namespace

namespace roderad {

int ExecutarPrograma(int& argc, char** argv, TOpcoesPrograma opcoes) {
    ui::TAplicacao app(argc, argv);
    QApplication::setApplicationName("Roderad");
    // The one argument the program reads (the toolkit took its own out):
    // "Troca" starts it in exchange mode.
    const bool modoTroca = argc > 1 && std::string(argv[1]) == "Troca";
    // Qt's own texts (file dialogs, standard buttons) and its widgets'
    // calendars and numbers in Portuguese.
    ui::UsarLocalePortugues();
    const bool traduzido = ui::InstalarTraducaoQt(app);
    // A station's shutdown or logout: every event loop ends (a message box's
    // too) and the program closes below as it does after "Sair", without the
    // questions nobody is there to answer.
    app.AoSinalEncerrar([](int sinal) {
        core::GetLogger()->Info(rtl::Format("Sinal %s recebido: o programa será encerrado", NomeSinal(sinal)));
        QCoreApplication::exit(0);
    });
    ui::QtMainThreadHooks ganchos;
    bool terminar = false;
    InstalarServicosTelas(terminar);
    RegistrarServicos();

    try {
        brevanto::LerLocalizacaoDados();
        const core::TLogLevel nivel = core::StrToLogLevel(brevanto::LocalConfig().ReadString("log.log_level", "INFO"));
        core::GetLogger()->SetLevel(nivel);
        core::GetLogger()->Info("LogLevel = " + core::LogLevelToStr(nivel));
        if (!traduzido) core::GetLogger()->Warn("Textos do Qt em português (qtbase_pt_BR) não encontrados");
        // The database client library would otherwise shut every connection
        // down on SIGTERM, before the program releases its open orders on them.
        db::KeepConnectionsOnSignals();
    } catch (const std::exception& e) {
        return Encerrar(e);
    }

    const int tema = roderad::TTemaSistema::DaEstacao([&terminar](const std::exception& e) {
                         core::GetLogger()->Error(core::ExceptionClassName(e) + ": " + e.what());
                         ui::ShowExceptionBox(e);
                         terminar = true;
                     }).ObterTema();

    brevanto::CreateSplash(tema);
    brevanto::SetSplashAppName("Roderad");
    brevanto::ShowSplash();
    std::unique_ptr<brevanto::Tdm1> dm1;
    if (!terminar) dm1 = std::make_unique<brevanto::Tdm1>();
    // From here on, whatever a handler lets out reaches the one
    // application-wide handler: logged at ERROR and shown in the error box.
    if (dm1)
        rtl::SetShowExceptionHandler([&dm1](const std::exception& e) {
            if (dm1) dm1->ApplicationEvents1Exception(e);
        });
    ui::TImageLists::Criar();
    brevanto::HideSplash();
    brevanto::FreeSplash();

    // The one guard of every password box, for as long as the program runs.
    // Its waits keep the screen painted: the box's window says that it waits
    // and takes no input meanwhile.
    auto tentativas = std::make_shared<brevanto::TTentativasSenha>(
        [passar = opcoes.esperaSenha](int ms) { ui::EsperarSenha(ms, passar); },
        brevanto::TTentativasSenha::RegistroPadrao(), brevanto::TTentativasSenha::ContagemPadrao());
    brevanto::InstalarTentativasSenha(tentativas);

    bool logado = false;
    if (!terminar && brevanto::InicializacaoConcluida && !app.SinalRecebido()) {
        try {
            logado = forms::TfrmDlgLogon::Executar();
        } catch (const std::exception& e) {
            if (dm1) dm1->ApplicationEvents1Exception(e);
        }
    }

    int resultado = 0;
    if (logado && !terminar && !app.SinalRecebido()) {
        std::unique_ptr<brevanto::Tdm_Remoto> remoto = std::make_unique<brevanto::Tdm_Remoto>();
        roderad::TfrmMain* janela = nullptr;
        const roderad::TContextoPrograma contexto = ContextoDoPrograma(tentativas.get(), opcoes.limiteEtapaWmsMs);
        // The customer search's and registration's "Situação", over the
        // business objects the logon made.
        forms::SetConsultaSituacaoCliente(
            [contexto](int codigo) { roderad::TfrmDlgConsultaSituacaoCliente::Executar(contexto, codigo); });
        auto principal = std::make_unique<roderad::TfrmMain>(roderad::TfrmMain::ContextoDoPrograma(contexto),
                                                             roderad::TfrmMain::StatusDoPrograma(contexto),
                                                             AcoesDoPrograma(contexto, janela));
        janela = principal.get();
        roderad::InstalarPedidosPrograma(*principal, contexto, modoTroca);
        principal->showMaximized();
        if (opcoes.aoMostrarPrincipal) opcoes.aoMostrarPrincipal(*principal);
        resultado = app.exec();
        if (app.SinalRecebido()) {
            LiberarPedidosAbertos(*principal);
            resultado = 0;
        }
        principal.reset();
        forms::SetConsultaSituacaoCliente({});
    } else {
        core::GetLogger()->Debug("Terminando a aplicação");
    }

    core::GetLogger()->Info("Sistema finalizado");
    brevanto::InstalarTentativasSenha(nullptr);
    rtl::SetShowExceptionHandler(nullptr);
    dm1.reset();
    ui::TImageLists::Liberar();
    return resultado;
}

}  // namespace roderad
