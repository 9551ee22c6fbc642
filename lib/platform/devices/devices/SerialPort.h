#pragma once
// A serial port through termios: raw 8-bit output at a chosen speed, character
// size, parity, stop bits and flow control. Output is written without blocking
// the program for longer than the caller's wait: a port that takes no byte
// within the wait raises an error naming the port instead of hanging or
// dropping the bytes. Closing waits (bounded) for the bytes to leave, then
// discards what the port still holds, so close never blocks on a dead line.
//
// One object is one open port; user-interface thread only.
#include <string>
#include <string_view>

#include "rtl/Exceptions.h"

namespace devices {

// Errors of the serial port (opening, configuring, writing).
class ESerialError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "ESerialError"; }
};

struct TSerialLine {
    int BaudRate = 9600;
    int DataBits = 8;     // 5 to 8
    char Parity = 'N';    // 'N', 'E', 'O', 'M' (mark), 'S' (space)
    int StopBits = 0;     // 0 one, 1 one and a half (two on this platform), 2 two
    int FlowControl = 0;  // 0 none, 1 XON/XOFF, 2 RTS/CTS
};

class TSerialPort {
public:
    TSerialPort() = default;
    ~TSerialPort();
    TSerialPort(const TSerialPort&) = delete;
    TSerialPort& operator=(const TSerialPort&) = delete;

    // Opens the device file and sets the line. `name` is the port's name as the
    // user knows it ("COM1"), used in messages. Raises ESerialError naming the
    // port when the file cannot be opened, is no terminal, or the line cannot
    // be set; the port is closed again in that case.
    void Open(const std::string& path, const std::string& name, const TSerialLine& line);
    bool IsOpen() const { return fd_ >= 0; }

    // Writes every byte. Each time the port takes no byte within `timeoutMs`
    // raises devices::EPrinter "A impressora não respondeu na porta <name>.
    // Verifique a conexão e tente novamente".
    void Write(std::string_view bytes, int timeoutMs);

    // Waits up to `drainTimeoutMs` for the output to leave, discards what is
    // left and closes. Never raises; harmless when closed.
    void Close(int drainTimeoutMs) noexcept;

    // The descriptor (for tests and diagnostics); -1 when closed.
    int Handle() const { return fd_; }

private:
    int fd_ = -1;
    std::string name_;
};

}  // namespace devices
