/*
 * Runs the Qt application object, turning SIGTERM and SIGHUP into ordinary event-loop calls and
 * reporting exceptions that escape event handlers. The signal handler writes the signal number to
 * a socket pair, a notifier wakes the event loop, and LerSinais passes the number to the
 * registered callback or, without one, exits with code 0.
 */
#include "ui/Aplicacao.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <exception>

#include "rtl/Exceptions.h"
#include "rtl/MainThread.h"
#include "ui/RegraTexto.h"

namespace ui {

namespace {

// The write end of the signal pipe, for the signal handler (only write(2),
// which is async-signal-safe, runs there).
volatile sig_atomic_t gEscrita = -1;

extern "C" void AoSinal(int sinal) {
    // The interrupted code may be about to read errno, which write can change.
    const int salvo = errno;
    const int fd = gEscrita;
    if (fd >= 0) {
        const unsigned char b = static_cast<unsigned char>(sinal);
        [[maybe_unused]] const ssize_t n = ::write(fd, &b, 1);
    }
    errno = salvo;
}

constexpr int kSinais[] = {SIGTERM, SIGHUP};

}  // namespace

struct TAplicacao::Sinais {
    int fds[2] = {-1, -1};
    struct sigaction antes[2] = {};
    std::unique_ptr<QSocketNotifier> aviso;
};

TAplicacao::TAplicacao(int& argc, char** argv) : QApplication(argc, argv), sinais_(std::make_unique<Sinais>()) {
    // What every text box takes, typed or pasted (ui/RegraTexto.h).
    installEventFilter(new TRegraTexto(this));
    // Non-blocking ends keep the handler from stalling on a full buffer and let the read loop in
    // LerSinais end.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sinais_->fds) != 0) return;
    // Set before the handlers are installed, so the first signal already has somewhere to go.
    gEscrita = sinais_->fds[0];
    sinais_->aviso = std::make_unique<QSocketNotifier>(sinais_->fds[1], QSocketNotifier::Read);
    QObject::connect(sinais_->aviso.get(), &QSocketNotifier::activated, this, [this] { LerSinais(); });
    struct sigaction sa = {};
    sa.sa_handler = AoSinal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i) ::sigaction(kSinais[i], &sa, &sinais_->antes[i]);
}

TAplicacao::~TAplicacao() {
    if (sinais_->fds[0] < 0) return;
    // The previous handlers return first, and the descriptor is withdrawn before it is closed.
    for (int i = 0; i < 2; ++i) ::sigaction(kSinais[i], &sinais_->antes[i], nullptr);
    gEscrita = -1;
    sinais_->aviso.reset();
    ::close(sinais_->fds[0]);
    ::close(sinais_->fds[1]);
}

void TAplicacao::AoSinalEncerrar(std::function<void(int)> tratador) { aoSinal_ = std::move(tratador); }

void TAplicacao::LerSinais() {
    unsigned char b = 0;
    int sinal = 0;
    while (::read(sinais_->fds[1], &b, 1) == 1) sinal = b;
    if (sinal == 0 || sinal_ != 0) return;  // the first signal decides; the program is already ending
    sinal_ = sinal;
    if (aoSinal_)
        aoSinal_(sinal);
    else
        QCoreApplication::exit(0);
}

// Stops exceptions here, since they must not unwind through Qt's event loop; the event then counts
// as not handled.
bool TAplicacao::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        rtl::ShowException(e);
    } catch (...) {
        rtl::ShowException(rtl::Exception("Erro desconhecido"));
    }
    return false;
}

}  // namespace ui
