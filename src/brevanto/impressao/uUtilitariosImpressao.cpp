/*
 * Points a report at a printer with fixed margins and, independently of that, exports a report to
 * PDF. Both functions change the caller's report object.
 */
#include "uUtilitariosImpressao.h"

#include "brevanto/uLocalConfig.h"
#include "devices/Printers.h"
#include "report/QuickRep.h"
#include "report/Render.h"

namespace brevanto {

void ConfigurarImpressoraRelatorio(report::TQuickRep& relatorio, const std::string& nomeImpressora) {
    std::string nome = nomeImpressora;
    if (nome.empty()) nome = LocalConfig().ImpressoraRelatoriosConfig().NomeImpPadrao();
    std::string escolhida;
    if (!nome.empty()) {
        escolhida = report::FindPrinter(nome);
        if (escolhida.empty()) throw devices::EPrinter("Impressora p/ relatórios não definida ou inválida");
    }
    relatorio.PrinterName = escolhida;
    relatorio.Page.TopMargin = 5;
    relatorio.Page.BottomMargin = 15;
}

void TUtilitariosImpressao::SalvarPDF(report::TQuickRep& relatorio, const std::string& nomeArquivo) {
    // The prepared pages are dropped however the export ends.
    struct Descartar {
        // Declared before Prepare so that an exception there also reaches the destructor. paginas
        // is declared later and therefore destroyed first, before DropPages runs.
        report::TQuickRep& r;
        ~Descartar() { r.DropPages(); }
    } descartar{relatorio};
    const auto paginas = relatorio.Prepare();
    report::TPaper a4;  // A4 by default
    // Only the orientation is taken from the report; its own paper size is not used.
    a4.Landscape = relatorio.Page.Orientation == report::TQROrientation::Landscape;
    report::WritePdf(*paginas, nomeArquivo, &a4);
}

}  // namespace brevanto
