#pragma once
// The program's application object.
//
// Every event Qt delivers, and so every slot, timer, key and mouse handler run
// from the event loop (the main one and the loop of each modal dialog), passes
// through notify(). An exception that leaves a handler stops there: it goes to
// rtl::ShowException, where the program installs its one application-wide
// handler (it restores the cursor, logs the message at ERROR and shows the
// standard error box; the silent abort shows and logs nothing), and the event
// loop goes on with every window, and what was typed in it, as it was. So no
// handler has to remember its own guard.
//
// SIGTERM and SIGHUP (a station's shutdown or logout) do not end the process
// where it stands: the signal is turned into a call of the handler given to
// AoSinalEncerrar on the user-interface thread, from whichever event loop is
// running, a message box's included. Without a handler the application leaves
// every running event loop (QCoreApplication::exit(0)).
//
// Every text box of the application is held by one rule of what it takes,
// typed or pasted (ui/RegraTexto.h): the application's own event filter.
//
// One instance at a time, on the main thread.
#include <QApplication>
#include <functional>
#include <memory>

namespace ui {

class TAplicacao : public QApplication {
public:
    TAplicacao(int& argc, char** argv);
    ~TAplicacao() override;
    TAplicacao(const TAplicacao&) = delete;
    TAplicacao& operator=(const TAplicacao&) = delete;

    bool notify(QObject* receiver, QEvent* event) override;

    // The handler of SIGTERM and SIGHUP; it receives the signal's number.
    void AoSinalEncerrar(std::function<void(int)> tratador);
    // The number of the last ending signal received (0: none).
    int SinalRecebido() const { return sinal_; }

private:
    void LerSinais();

    struct Sinais;
    std::unique_ptr<Sinais> sinais_;
    std::function<void(int)> aoSinal_;
    int sinal_ = 0;
};

}  // namespace ui
