/*
 * Drives one serial port through a non-blocking descriptor. Open builds the complete termios
 * setting before applying it and keeps the descriptor only when every step worked, so a failed
 * Open leaves the object closed. Write alternates poll and write until all the bytes are handed
 * over, and Close gives the kernel's output queue a bounded time to empty. A wait that runs out
 * raises EPrinter, while a broken line raises ESerialError.
 */
#include "devices/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "devices/Printers.h"

namespace devices {

namespace {

// B0 stands for "not supported", which Open checks before using the result; as a real termios
// speed it would hang up the line.
speed_t Speed(int baud) {
    switch (baud) {
        case 50:
            return B50;
        case 75:
            return B75;
        case 110:
            return B110;
        case 134:
            return B134;
        case 150:
            return B150;
        case 200:
            return B200;
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 1800:
            return B1800;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        case 921600:
            return B921600;
        default:
            return B0;
    }
}

std::string SystemError(int err) { return std::strerror(err); }

}  // namespace

// Closes with no wait, so bytes still queued are discarded; call Close with a wait first when they
// must reach the device.
TSerialPort::~TSerialPort() { Close(0); }

void TSerialPort::Open(const std::string& path, const std::string& name, const TSerialLine& line) {
    Close(0);
    name_ = name;
    // O_NOCTTY keeps the port from becoming the program's controlling terminal. O_NONBLOCK keeps
    // open from waiting for a carrier and makes a full port answer EAGAIN, on which Write relies.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        throw ESerialError("Não foi possível abrir a porta serial " + name + " (" + path + "): " + SystemError(err));
    }
    auto fail = [&](const std::string& what) {
        // Saved before ::close, which may change errno. Callers with no system error to report set
        // errno to 0 first, which leaves out the part in parentheses.
        const int err = errno;
        ::close(fd);
        throw ESerialError("Não foi possível configurar a porta serial " + name + ": " + what +
                           (err ? std::string(" (") + SystemError(err) + ")" : std::string()));
    };
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) fail("o dispositivo não é uma porta serial");
    ::cfmakeraw(&tio);
    // CLOCAL ignores the modem's control lines, so a cable without a carrier signal still works.
    tio.c_cflag |= CLOCAL | CREAD;
    // The size bits form one field and cfmakeraw has just set it to CS8, so it is cleared before
    // another size is put in.
    tio.c_cflag &= ~CSIZE;
    switch (line.DataBits) {
        case 5:
            tio.c_cflag |= CS5;
            break;
        case 6:
            tio.c_cflag |= CS6;
            break;
        case 7:
            tio.c_cflag |= CS7;
            break;
        case 8:
            tio.c_cflag |= CS8;
            break;
        default:
            errno = 0;
            fail("bits de dados inválidos (" + std::to_string(line.DataBits) + ")");
    }
    // CMSPAR turns the parity bit into a constant: with PARODD it is always 1 (mark), without it
    // always 0 (space).
    tio.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (line.Parity) {
        case 'E':
            tio.c_cflag |= PARENB;
            break;
        case 'O':
            tio.c_cflag |= PARENB | PARODD;
            break;
        case 'M':
            tio.c_cflag |= PARENB | CMSPAR | PARODD;
            break;
        case 'S':
            tio.c_cflag |= PARENB | CMSPAR;
            break;
        // 'N' ends here, and so does any other character, a lower-case 'e' included: no parity.
        default:
            break;
    }
    // termios knows one or two stop bits; one and a half is sent as two.
    if (line.StopBits == 0)
        tio.c_cflag &= ~CSTOPB;
    else
        tio.c_cflag |= CSTOPB;
    // The setting began as the device's current one, so flow control left by an earlier user is
    // cleared before the chosen kind is set.
    tio.c_cflag &= ~CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (line.FlowControl == 1)
        tio.c_iflag |= IXON | IXOFF;
    else if (line.FlowControl == 2)
        tio.c_cflag |= CRTSCTS;
    const speed_t speed = Speed(line.BaudRate);
    if (speed == B0) {
        errno = 0;
        fail("velocidade inválida (" + std::to_string(line.BaudRate) + ")");
    }
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    // With both at 0 a read returns at once with whatever has arrived, even nothing.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) fail("tcsetattr");
    fd_ = fd;
}

// The wait restarts after each piece the port accepts. With 100 bytes and a wait of 500 ms, a port
// that takes 40 bytes after 400 ms has another 500 ms for the remaining 60, so the whole call may
// last longer than timeoutMs.
void TSerialPort::Write(std::string_view bytes, int timeoutMs) {
    if (fd_ < 0) throw ESerialError("A porta serial " + name_ + " não está aberta");
    std::size_t done = 0;
    while (done < bytes.size()) {
        pollfd p{fd_, POLLOUT, 0};
        // A negative wait becomes 0, because poll would take it as "wait forever".
        const int r = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
        if (r < 0) {
            if (errno == EINTR) continue;
            throw ESerialError("Falha ao enviar dados pela porta serial " + name_ + ": " + SystemError(errno));
        }
        // When the wait runs out revents is 0, which leads to EPrinter; an error or hang-up flag
        // without POLLOUT leads to ESerialError.
        if (r == 0 || !(p.revents & POLLOUT)) {
            if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
                throw ESerialError("Falha ao enviar dados pela porta serial " + name_ + ": a conexão foi encerrada");
            throw EPrinter("A impressora não respondeu na porta " + name_ + ". Verifique a conexão e tente novamente");
        }
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // EAGAIN means the room seen by poll is gone again; the loop goes back to poll and
            // waits anew.
            if (errno == EINTR || errno == EAGAIN) continue;
            throw ESerialError("Falha ao enviar dados pela porta serial " + name_ + ": " + SystemError(errno));
        }
        done += static_cast<std::size_t>(n);
    }
}

void TSerialPort::Close(int drainTimeoutMs) noexcept {
    if (fd_ < 0) return;
    using clock = std::chrono::steady_clock;
    // With a wait of 0 the queue is looked at once, and anything still in it is flushed straight
    // away.
    const auto deadline = clock::now() + std::chrono::milliseconds(drainTimeoutMs < 0 ? 0 : drainTimeoutMs);
    bool drained = false;
    for (;;) {
        int pending = 0;
        // A device that cannot report its queue counts as drained, so the loop does not wait on
        // it.
        if (::ioctl(fd_, TIOCOUTQ, &pending) != 0 || pending <= 0) {
            drained = true;
            break;
        }
        if (clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Only a line that did not drain is flushed, so that closing cannot block on
    // it; flushing a drained one could drop bytes the other end has not read yet.
    if (!drained) ::tcflush(fd_, TCOFLUSH);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace devices
