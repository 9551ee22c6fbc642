#pragma once
// The machine's printers and raw print jobs.
//
// IPrinterSystem lists the printers and opens raw jobs on them: bytes go to the
// printer unchanged (CUPS "raw" documents), as the original's spooler jobs with
// the printer pass-through escape did. The CUPS system is installed unless a
// test installs its own (a sink that records the jobs and their bytes).
//
// TPrinter, reached through Printer(), is the program's printer object: which
// printer is chosen, and the job in progress on it. User-interface thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Exceptions.h"

namespace devices {

// The run time's printer error.
class EPrinter : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "EPrinter"; }
};

// One raw job on a printer.
class IRawPrintJob {
public:
    virtual ~IRawPrintJob() = default;
    // Sends the bytes unchanged (an empty piece sends nothing).
    virtual void Write(std::string_view bytes) = 0;
    // Ends the job; the printer prints what was written.
    virtual void Finish() = 0;
    // Drops the job; nothing of it is printed. Never raises.
    virtual void Cancel() noexcept = 0;
};

class IPrinterSystem {
public:
    virtual ~IPrinterSystem() = default;
    // The printers' names, in the system's order.
    virtual std::vector<std::string> PrinterNames() = 0;
    // The default printer's name; "" when there is none.
    virtual std::string DefaultPrinter() = 0;
    // Opens a raw job on the printer; a failure raises EPrinter with the
    // system's message. CUPS refuses, with EPrinter, a queue that writes PDF
    // files (MotivoFilaSemTextoBruto), where raw text would print nothing.
    virtual std::unique_ptr<IRawPrintJob> StartRawJob(const std::string& printer, const std::string& title) = 0;
};

// The CUPS destinations of this machine.
std::shared_ptr<IPrinterSystem> CupsPrinterSystem();
// The installed system: CUPS unless another was installed.
std::shared_ptr<IPrinterSystem> GetPrinterSystem();
// Installs a system (nullptr restores CUPS); returns the previous one.
std::shared_ptr<IPrinterSystem> SetPrinterSystem(std::shared_ptr<IPrinterSystem> system);

class TPrinter {
public:
    TPrinter() = default;
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;
    ~TPrinter();

    // The printers' names (asked of the system on each call).
    std::vector<std::string> Printers() const;
    // The chosen printer's position in Printers(); -1 while the default printer
    // is chosen (or the chosen one is gone).
    int PrinterIndex() const;
    // Chooses the printer at the position; -1 chooses the default printer.
    // Another position raises EPrinter "Índice de impressora fora do intervalo"; while a job
    // is in progress EPrinter "Impressão em andamento".
    void SetPrinterIndex(int index);
    // The chosen printer's name (the default printer's for -1); "" when none.
    std::string PrinterName() const;
    // Chooses the printer by its name in one step, so that a list changing
    // between a look-up and a choice by position never picks another printer;
    // "" chooses the default printer. False, with the choice unchanged, when
    // the system lists no printer of that name; EPrinter "Impressão em
    // andamento" while a job is in progress.
    bool SelectPrinter(const std::string& name);
    // The name chosen; "" while the default printer is chosen.
    const std::string& SelectedPrinter() const { return chosen_; }

    // The job's title.
    std::string Title;

    // Begins a raw job on the chosen printer. Raises EPrinter "Printing in
    // progress" while one is running and "There is no default printer currently
    // selected" when no printer can be named.
    void BeginDoc();
    // Ends the job in progress (EPrinter "A impressora não está imprimindo"
    // without one).
    void EndDoc();
    // Drops the job in progress, if any.
    void Abort() noexcept;
    bool Printing() const { return job_ != nullptr; }
    // Sends the bytes unchanged to the job in progress (EPrinter "Printer is not
    // currently printing" without one).
    void PassThrough(std::string_view bytes);

private:
    std::string chosen_;  // "" = the default printer
    std::unique_ptr<IRawPrintJob> job_;
};

// The program's printer.
TPrinter& Printer();

}  // namespace devices
