#pragma once
// Printing devices of the receipt printers: where the printer command bytes go.
//
// IPrintingDevice is opened once, written, and closed once per print job (the
// print entry of uPosPrinterModelos owns it). Three devices:
//   TFilePrintingDevice     appends the bytes to a file (locked against other
//                           writers while open);
//   TSerialPrintingDevice   writes to a serial port through termios. "COMn" is
//                           the port /dev/ttyS(n-1) unless the station settings
//                           it is given (TAmbienteDispositivo) map it elsewhere
//                           (section
//                           "PortasSeriais", key the port's name, value the
//                           device file); a name that begins with "/dev/" is
//                           the device file itself;
//   TSpoolerPrintingDevice  sends the bytes as one raw job on a printer of the
//                           machine's printer system (CUPS), named "doc" and
//                           the clock's "yyyymmddhhnnss".
// Errors are exceptions carrying the texts the user sees; no device retries.
// The waits of the serial port and of the print entry come from the
// surroundings they are given (TAmbienteDispositivo), which tests set to 0.
//
// User-interface thread only.
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace brevanto {
class TLocalConfig;
}
namespace devices {
class TSerialPort;
class TOutputFile;
class IRawPrintJob;
}  // namespace devices

namespace roderad {

// Waits, in milliseconds.
struct TEsperasDispositivo {
    int AposAbrirSerial = 250;  // after a serial port is opened and set
    int EscritaSerial = 1000;   // the most a serial port may take to accept output
    int AposTrabalho = 1000;    // after every print job, once the device is closed
};
// What the serial device and the print entry take of the station.
struct TAmbienteDispositivo {
    // The station settings that map serial ports' names (none: no mapping).
    const brevanto::TLocalConfig* portasSeriais = nullptr;
    TEsperasDispositivo esperas;
};

class IPrintingDevice {
public:
    virtual ~IPrintingDevice() = default;
    // Raises core::EOperacaoInvalida "Device is already active" when open.
    virtual void Open() = 0;
    // Raise core::EOperacaoInvalida "Device is not active" when not open.
    virtual void Write(std::string_view bytes) = 0;
    // Writes the stream from its start in blocks of 1000 bytes, ending after
    // the first block shorter than that (which is written too, even empty).
    virtual void WriteStream(std::istream& stream) = 0;
    virtual void Close() = 0;
    virtual bool Active() const = 0;
};

class TCustomPrintingDevice : public IPrintingDevice {
public:
    void Open() override;
    void Write(std::string_view bytes) override;
    void WriteStream(std::istream& stream) override;
    void Close() override;
    bool Active() const override { return active_; }

protected:
    virtual void DoOpen() = 0;
    virtual void DoWrite(std::string_view bytes) = 0;
    virtual void DoClose() = 0;

private:
    bool active_ = false;
};

class TFilePrintingDevice : public TCustomPrintingDevice {
public:
    explicit TFilePrintingDevice(std::string fileName);
    ~TFilePrintingDevice() override;
    const std::string& FileName() const { return fileName_; }

protected:
    void DoOpen() override;
    void DoWrite(std::string_view bytes) override;
    void DoClose() override;

private:
    std::string fileName_;
    std::unique_ptr<devices::TOutputFile> file_;
};

class TSerialPrintingDevice : public TCustomPrintingDevice {
public:
    // Parity code: 0 none, 1 even, 2 odd, 3 mark, 4 space (any other: none).
    // Stop-bits code: 0 one, 1 one and a half, 2 two. Flow: 0 none,
    // 1 XON/XOFF, 2 RTS/CTS. The port's name is looked up in the surroundings'
    // station settings when it is opened; their waits apply.
    TSerialPrintingDevice(std::string porta, int baudRate, int dataBits, unsigned char paridade, unsigned char stopBits,
                          unsigned char controleFluxo, TAmbienteDispositivo ambiente);
    ~TSerialPrintingDevice() override;
    const std::string& Porta() const { return porta_; }

protected:
    void DoOpen() override;
    void DoWrite(std::string_view bytes) override;
    void DoClose() override;

private:
    int baudRate_;
    std::unique_ptr<devices::TSerialPort> port_;
    int dataBits_;
    unsigned char controleFluxo_;
    unsigned char paridade_;
    std::string porta_;
    unsigned char stopBits_;
    TAmbienteDispositivo ambiente_;
};

class TSpoolerPrintingDevice : public TCustomPrintingDevice {
public:
    explicit TSpoolerPrintingDevice(std::string impressora);
    ~TSpoolerPrintingDevice() override;
    const std::string& Impressora() const { return impressora_; }

protected:
    // Raises devices::EPrinter "Impressora inválida" for an empty name or one
    // the printer system does not list, a sentence naming the queue when it is
    // stopped or refuses jobs (a stopped queue would hold the job), and "Erro
    // iniciando trabalho de impressão" (with the system's reason) when the job
    // cannot be started.
    void DoOpen() override;
    // A failed write raises devices::EPrinter with the system's message.
    void DoWrite(std::string_view bytes) override;
    // Ends the job; a failure raises devices::EPrinter with the system's message.
    void DoClose() override;

private:
    std::string impressora_;
    std::unique_ptr<devices::IRawPrintJob> job_;
};

// The device file of a serial port's name (see above), mapped by those
// station settings (none: no mapping).
std::string CaminhoPortaSerial(const std::string& porta, const brevanto::TLocalConfig* portasSeriais);

// "N" 0, "E" 1, "O" 2, "M" 3, "S" 4 (exact); else core::EArgumentoInvalido "Paridade inválida".
unsigned char StrToParidade(std::string_view s);
// "1" 0, "1.5" 1, "2" 2; else core::EArgumentoInvalido "StopBit inválido".
unsigned char StrToStopBits(std::string_view s);
// 0 "SERIAL", 1 "SPOOLER", 2 "FILE"; "" for any other index.
std::string NomeTipoDispositivo(int indice);

// Raw bytes into the job in progress on the program's printer (at most 255
// bytes a piece): the devices layer's pass-through.
void EnviarPassthru(std::string_view bytes);

}  // namespace roderad
