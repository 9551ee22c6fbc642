#pragma once
// Outputs of a page model: PDF files and printers.
#include <functional>
#include <string>

#include "report/PageModel.h"

namespace report {

// Writes the pages as one PDF document: one PDF page per page in order, the
// paper and orientation of the model, texts as text in the embedded fonts.
// The file is written beside its name and renamed over it, so a failure
// leaves no truncated file; errors raise EReportError. A model without pages
// gives a valid PDF without pages. With `paper` the pages take that paper
// instead of the model's (the items keep their positions from the top left).
void WritePdf(const TPageModel& model, const std::string& fileName, const TPaper* paper = nullptr);

// Prints the pages on the named printer ("" for the default printer) as one
// CUPS job: the pages are drawn into a PDF document that CUPS converts for the
// printer. The name must be one of the system's printers (compared ignoring
// case); a missing, stopped or unreachable printer raises devices::EPrinter
// with the system's message and nothing is printed. progress gets
// percentages as the pages are drawn. No pages: nothing is sent.
void PrintPages(const TPageModel& model, const std::string& printerName,
                const std::function<void(int percent)>& progress = {});

// The title a print job carries: the document's title in plain ASCII (the
// accents dropped, other characters outside ASCII as "_"), since the print
// system and its drivers name files and queue entries after it; "Relatorio"
// for an untitled document. The PDF itself carries the title as it is.
std::string JobTitle(const std::string& title);

// The system printer whose name matches (ignoring case), "" when none.
std::string FindPrinter(const std::string& name);

}  // namespace report
