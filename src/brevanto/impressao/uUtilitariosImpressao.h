#pragma once
// The report printer of a banded report and its export to PDF.
//
// ConfigurarImpressoraRelatorio points a report at the printer it must use:
// the name given, else the station's report printer (section
// "ImpressoraRelatorios"); an empty result leaves the system's default
// printer. A name that is not among the system's printers (compared ignoring
// case) raises devices::EPrinter "Impressora p/ relatórios não definida ou
// inválida" and leaves the report untouched. Then the top margin becomes 5
// and the bottom margin 15, in the report's unit.
//
// TUtilitariosImpressao::SalvarPDF prepares the report (its hooks run again)
// and writes its pages into the PDF file named, one A4 page per report page
// in order, landscape when the report is; the file is replaced whole or, on an
// error, left as it was. The prepared pages are dropped afterwards in every
// case, so the report is prepared again before it is previewed or printed.
#include <string>

namespace report {
class TQuickRep;
}

namespace brevanto {

void ConfigurarImpressoraRelatorio(report::TQuickRep& relatorio, const std::string& nomeImpressora = {});

class TUtilitariosImpressao {
public:
    static void SalvarPDF(report::TQuickRep& relatorio, const std::string& nomeArquivo);
};

}  // namespace brevanto
