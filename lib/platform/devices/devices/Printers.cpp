/*
 * Raw printing in two layers. TPrinter remembers the chosen queue and owns the job in progress;
 * the installed IPrinterSystem lists queues and starts jobs, with CUPS used unless another one is
 * set. Data flows from BeginDoc, which obtains a job, through PassThrough to the job's Write, and
 * ends with EndDoc or Abort. The installed system is shared by the whole program under a mutex,
 * and callers get a shared_ptr, so replacing it doesn't destroy one still in use.
 */
#include "devices/Printers.h"

#include <cups/cups.h>

#include <algorithm>
#include <mutex>

#include "devices/PrinterState.h"

namespace devices {

namespace {

std::string CupsError(const std::string& what) {
    const char* msg = cupsLastErrorString();
    return what + (msg && *msg ? std::string(": ") + msg : std::string());
}

// One open CUPS document. It ends once, by Finish or Cancel, and done_ records that; a job
// destroyed before either is cancelled. CUPS keeps its default connection per thread, so a job has
// to be written and ended on the thread that started it.
class CupsRawJob final : public IRawPrintJob {
public:
    CupsRawJob(std::string printer, int job) : printer_(std::move(printer)), job_(job) {}
    ~CupsRawJob() override {
        if (!done_) Cancel();
    }

    void Write(std::string_view bytes) override {
        if (bytes.empty()) return;
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE)
            throw EPrinter(CupsError("Falha ao enviar dados para a impressora " + printer_));
    }

    void Finish() override {
        // Set before the call, so a failure here doesn't make the destructor end the document a
        // second time.
        done_ = true;
        // IPP success statuses run up to IPP_STATUS_OK_CONFLICTING; anything above it is an error.
        if (cupsFinishDocument(CUPS_HTTP_DEFAULT, printer_.c_str()) > IPP_STATUS_OK_CONFLICTING)
            throw EPrinter(CupsError("Falha ao concluir a impressão em " + printer_));
    }

    void Cancel() noexcept override {
        if (done_) return;
        done_ = true;
        // The document request must end before the job can be cancelled.
        cupsFinishDocument(CUPS_HTTP_DEFAULT, printer_.c_str());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer_.c_str(), job_, 0);
    }

private:
    std::string printer_;
    int job_;
    bool done_ = false;
};

class CupsSystem final : public IPrinterSystem {
public:
    std::vector<std::string> PrinterNames() override {
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        std::vector<std::string> names;
        // An instance is a saved set of options for a queue already listed under the same name, so
        // skipping instances gives each queue once.
        for (int i = 0; i < n; ++i)
            if (!dests[i].instance) names.emplace_back(dests[i].name);
        cupsFreeDests(n, dests);
        return names;
    }

    std::string DefaultPrinter() override {
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        std::string name;
        for (int i = 0; i < n; ++i)
            if (dests[i].is_default) {
                name = dests[i].name;
                break;
            }
        cupsFreeDests(n, dests);
        return name;
    }

    // Creates the job, then opens its single raw document. A job whose document can't be opened is
    // cancelled, so it doesn't stay behind in the queue.
    std::unique_ptr<IRawPrintJob> StartRawJob(const std::string& printer, const std::string& title) override {
        // A queue that writes PDF files would take the job and print an empty
        // page: refuse it before anything is sent.
        if (std::string motivo = MotivoFilaSemTextoBruto(printer); !motivo.empty()) throw EPrinter(motivo);
        const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.c_str(), title.c_str(), 0, nullptr);
        if (job <= 0) throw EPrinter(CupsError("Não foi possível iniciar a impressão em " + printer));
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.c_str(), job, title.c_str(), CUPS_FORMAT_RAW, 1) !=
            HTTP_STATUS_CONTINUE) {
            // The text is built before the cancel, because that request replaces the last CUPS
            // error.
            const std::string msg = CupsError("Não foi possível iniciar a impressão em " + printer);
            cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), job, 0);
            throw EPrinter(msg);
        }
        return std::make_unique<CupsRawJob>(printer, job);
    }
};

std::mutex& SystemLock() {
    static std::mutex m;
    return m;
}

// Read or replace this only while holding SystemLock. It stays null until the first Get or Set.
std::shared_ptr<IPrinterSystem>& Installed() {
    static std::shared_ptr<IPrinterSystem> s;
    return s;
}

}  // namespace

std::shared_ptr<IPrinterSystem> CupsPrinterSystem() {
    static const std::shared_ptr<IPrinterSystem> cups = std::make_shared<CupsSystem>();
    return cups;
}

std::shared_ptr<IPrinterSystem> GetPrinterSystem() {
    std::lock_guard<std::mutex> g(SystemLock());
    if (!Installed()) Installed() = CupsPrinterSystem();
    return Installed();
}

// The returned pointer is never null: with nothing installed yet it is the CUPS system, so a
// caller can pass it back later to restore what was there. A null argument also selects CUPS.
std::shared_ptr<IPrinterSystem> SetPrinterSystem(std::shared_ptr<IPrinterSystem> system) {
    std::lock_guard<std::mutex> g(SystemLock());
    std::shared_ptr<IPrinterSystem> previous = Installed() ? Installed() : CupsPrinterSystem();
    Installed() = system ? std::move(system) : CupsPrinterSystem();
    return previous;
}

// ---- TPrinter -------------------------------------------------------------------

TPrinter::~TPrinter() { Abort(); }

std::vector<std::string> TPrinter::Printers() const { return GetPrinterSystem()->PrinterNames(); }

// The position is looked up in a fresh list each time, since only the name is stored. The result
// is -1 when no queue was chosen or the chosen one is no longer listed.
int TPrinter::PrinterIndex() const {
    if (chosen_.empty()) return -1;
    const std::vector<std::string> names = Printers();
    const auto it = std::find(names.begin(), names.end(), chosen_);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

// Index -1 goes back to the default printer. Other values must fall within the current list: with
// 3 queues, 0 to 2 are accepted and 3 throws, keeping the previous choice.
void TPrinter::SetPrinterIndex(int index) {
    if (Printing()) throw EPrinter("Impressão em andamento");
    if (index == -1) {
        chosen_.clear();
        return;
    }
    const std::vector<std::string> names = Printers();
    if (index < 0 || index >= static_cast<int>(names.size())) throw EPrinter("Índice de impressora fora do intervalo");
    chosen_ = names[static_cast<std::size_t>(index)];
}

// An empty name selects the default printer; an unknown one returns false and leaves the choice
// unchanged.
bool TPrinter::SelectPrinter(const std::string& name) {
    if (Printing()) throw EPrinter("Impressão em andamento");
    if (name.empty()) {
        chosen_.clear();
        return true;
    }
    const std::vector<std::string> names = Printers();
    if (std::find(names.begin(), names.end(), name) == names.end()) return false;
    chosen_ = name;
    return true;
}

// The default is asked for on each call, so a change of the system's default takes effect at the
// next BeginDoc.
std::string TPrinter::PrinterName() const { return chosen_.empty() ? GetPrinterSystem()->DefaultPrinter() : chosen_; }

void TPrinter::BeginDoc() {
    if (Printing()) throw EPrinter("Impressão em andamento");
    const std::string name = PrinterName();
    if (name.empty()) throw EPrinter("Não há nenhuma impressora padrão selecionada");
    job_ = GetPrinterSystem()->StartRawJob(name, Title);
}

void TPrinter::EndDoc() {
    if (!Printing()) throw EPrinter("A impressora não está imprimindo");
    // The job leaves job_ before Finish runs, so even when Finish throws the printer no longer
    // holds it and a new BeginDoc can follow.
    std::unique_ptr<IRawPrintJob> job = std::move(job_);
    job->Finish();
}

void TPrinter::Abort() noexcept {
    if (!job_) return;
    std::unique_ptr<IRawPrintJob> job = std::move(job_);
    job->Cancel();
}

void TPrinter::PassThrough(std::string_view bytes) {
    if (!Printing()) throw EPrinter("A impressora não está imprimindo");
    job_->Write(bytes);
}

// Created on first use and destroyed at program exit, when its destructor aborts a job still in
// progress.
TPrinter& Printer() {
    static TPrinter printer;
    return printer;
}

}  // namespace devices
