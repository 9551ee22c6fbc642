/*
 * Carries printer command bytes to a file, a serial port or a raw print job. The base class keeps
 * one active flag, refuses calls made out of order, and hands the work to the DoOpen, DoWrite and
 * DoClose of the concrete device, so those can use their handle without testing it. The handle is
 * made on opening and dropped on closing, which lets one object serve several jobs in turn. Free
 * functions translate settings texts into the codes and paths the serial device works with.
 */
#include "uPrintingDevice.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <mutex>
#include <thread>

#include "brevanto/uLocalConfig.h"
#include "devices/OutputFile.h"
#include "devices/Passthru.h"
#include "devices/PrinterState.h"
#include "devices/Printers.h"
#include "devices/SerialPort.h"
#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"

namespace roderad {

namespace {

// Zero or a negative wait returns at once.
void Esperar(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

// ---- TCustomPrintingDevice -----------------------------------------------------

void TCustomPrintingDevice::Open() {
    if (active_) throw core::EOperacaoInvalida("Device is already active");
    DoOpen();
    // Set after DoOpen has returned: when opening raises, the device still counts as closed and
    // Open may be called again.
    active_ = true;
}

void TCustomPrintingDevice::Write(std::string_view bytes) {
    if (!active_) throw core::EOperacaoInvalida("Device is not active");
    DoWrite(bytes);
}

void TCustomPrintingDevice::WriteStream(std::istream& stream) {
    if (!active_) throw core::EOperacaoInvalida("Device is not active");
    // An earlier reader may have left the stream at its end with the fail bit set, and seekg does
    // nothing while that bit stands.
    stream.clear();
    stream.seekg(0, std::ios::beg);
    char buffer[1000];
    for (;;) {
        stream.read(buffer, sizeof buffer);
        const std::streamsize lidos = stream.gcount();
        Write(std::string_view(buffer, static_cast<std::size_t>(lidos)));
        // The count decides, not the stream's state: 2500 bytes go out as 1000, 1000 and 500,
        // while 2000 bytes go out as 1000, 1000 and an empty piece.
        if (lidos < static_cast<std::streamsize>(sizeof buffer)) break;
    }
}

void TCustomPrintingDevice::Close() {
    if (!active_) throw core::EOperacaoInvalida("Device is not active");
    // The device counts as closed even when closing raises: its resources are gone.
    active_ = false;
    DoClose();
}

// ---- TFilePrintingDevice -------------------------------------------------------

TFilePrintingDevice::TFilePrintingDevice(std::string fileName) : fileName_(std::move(fileName)) {}
// Defined here because destroying the unique_ptr needs the full type, which the header only
// declares.
TFilePrintingDevice::~TFilePrintingDevice() = default;

void TFilePrintingDevice::DoOpen() {
    auto file = std::make_unique<devices::TOutputFile>();
    file->Open(fileName_);
    // Kept once the file is open; if Open raises, the local pointer frees the object and file_ is
    // left as it was.
    file_ = std::move(file);
}

void TFilePrintingDevice::DoWrite(std::string_view bytes) { file_->Write(bytes); }

void TFilePrintingDevice::DoClose() { file_.reset(); }

// ---- TSerialPrintingDevice -----------------------------------------------------

TSerialPrintingDevice::TSerialPrintingDevice(std::string porta, int baudRate, int dataBits, unsigned char paridade,
                                             unsigned char stopBits, unsigned char controleFluxo,
                                             TAmbienteDispositivo ambiente)
    : baudRate_(baudRate),
      dataBits_(dataBits),
      controleFluxo_(controleFluxo),
      paridade_(paridade),
      porta_(std::move(porta)),
      stopBits_(stopBits),
      ambiente_(ambiente) {}

TSerialPrintingDevice::~TSerialPrintingDevice() = default;

void TSerialPrintingDevice::DoOpen() {
    static const char kParidades[] = {'N', 'E', 'O', 'M', 'S'};
    devices::TSerialLine linha;
    linha.BaudRate = baudRate_;
    linha.DataBits = dataBits_;
    // The code indexes the letter table, so 2 gives 'O'; the bound test keeps a larger code from
    // reading past its end.
    linha.Parity = paridade_ < 5 ? kParidades[paridade_] : 'N';
    linha.StopBits = stopBits_;
    linha.FlowControl = controleFluxo_ == 1 ? 1 : controleFluxo_ == 2 ? 2 : 0;
    auto port = std::make_unique<devices::TSerialPort>();
    port->Open(CaminhoPortaSerial(porta_, ambiente_.portasSeriais), porta_, linha);
    port_ = std::move(port);
    // Waiting inside DoOpen holds back the first Write, since Open has not returned yet.
    Esperar(ambiente_.esperas.AposAbrirSerial);
}

void TSerialPrintingDevice::DoWrite(std::string_view bytes) { port_->Write(bytes, ambiente_.esperas.EscritaSerial); }

void TSerialPrintingDevice::DoClose() {
    if (port_) port_->Close(ambiente_.esperas.EscritaSerial);
    port_.reset();
}

std::string CaminhoPortaSerial(const std::string& porta, const brevanto::TLocalConfig* portasSeriais) {
    // The order sets the priority: a device path is taken as it is, then the station's mapping,
    // then the COM rule. "COM3" becomes "/dev/ttyS2" unless the settings map it.
    if (porta.rfind("/dev/", 0) == 0) return porta;
    if (portasSeriais && !porta.empty()) {
        const std::string mapeada = portasSeriais->ReadString("PortasSeriais." + porta, "");
        if (!mapeada.empty()) return mapeada;
    }
    if (porta.size() > 3 && (porta[0] == 'C' || porta[0] == 'c') && (porta[1] == 'O' || porta[1] == 'o') &&
        (porta[2] == 'M' || porta[2] == 'm') && porta.size() <= 6 &&
        std::all_of(porta.begin() + 3, porta.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
        // The length test above allows at most three digits, so stoi cannot overflow. "COM0" fails
        // the next test and is returned unchanged.
        const int n = std::stoi(porta.substr(3));
        if (n >= 1) return "/dev/ttyS" + std::to_string(n - 1);
    }
    return porta;
}

// ---- TSpoolerPrintingDevice ----------------------------------------------------

TSpoolerPrintingDevice::TSpoolerPrintingDevice(std::string impressora) : impressora_(std::move(impressora)) {}

TSpoolerPrintingDevice::~TSpoolerPrintingDevice() {
    // A job still held here was started but not closed, so it is cancelled rather than left half
    // written.
    if (job_) job_->Cancel();
}

void TSpoolerPrintingDevice::DoOpen() {
    if (impressora_.empty()) throw devices::EPrinter("Impressora inválida");
    const auto sistema = devices::GetPrinterSystem();
    const std::vector<std::string> nomes = sistema->PrinterNames();
    if (std::find(nomes.begin(), nomes.end(), impressora_) == nomes.end())
        throw devices::EPrinter("Impressora inválida");
    // The queue's state is asked of CUPS, so the question is skipped when another printer system
    // is in use.
    if (sistema == devices::CupsPrinterSystem()) {
        const std::string motivo = devices::MotivoFilaIndisponivel(impressora_);
        if (!motivo.empty()) throw devices::EPrinter(motivo);
    }
    const std::string documento = "doc" + rtl::FormatDateTime("yyyymmddhhnnss", rtl::Now());
    try {
        job_ = sistema->StartRawJob(impressora_, documento);
    } catch (const devices::EPrinter& e) {
        throw devices::EPrinter(std::string("Erro iniciando trabalho de impressão. ") + e.what());
    }
}

void TSpoolerPrintingDevice::DoWrite(std::string_view bytes) { job_->Write(bytes); }

void TSpoolerPrintingDevice::DoClose() {
    // Taken out of the member first: if Finish raises, job_ is already empty and the destructor
    // does not cancel the job as well.
    std::unique_ptr<devices::IRawPrintJob> job = std::move(job_);
    if (job) job->Finish();
}

// ---- helpers -------------------------------------------------------------------

unsigned char StrToParidade(std::string_view s) {
    // The codes are positions in the letter table that the serial device's DoOpen reads.
    if (s == "N") return 0;
    if (s == "E") return 1;
    if (s == "O") return 2;
    if (s == "M") return 3;
    if (s == "S") return 4;
    throw core::EArgumentoInvalido("Paridade inválida");
}

unsigned char StrToStopBits(std::string_view s) {
    // These are codes, not counts: one stop bit is 0, and the device passes the code on unchanged.
    if (s == "1") return 0;
    if (s == "1.5") return 1;
    if (s == "2") return 2;
    throw core::EArgumentoInvalido("StopBit inválido");
}

std::string NomeTipoDispositivo(int indice) {
    switch (indice) {
        case 0:
            return "SERIAL";
        case 1:
            return "SPOOLER";
        case 2:
            return "FILE";
        default:
            return "";
    }
}

// Bypasses the device classes above, so no Open is needed on any of them and their active flag
// plays no part.
void EnviarPassthru(std::string_view bytes) { devices::EnviarPassthru(bytes); }

}  // namespace roderad
