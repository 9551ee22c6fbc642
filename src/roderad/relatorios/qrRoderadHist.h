#pragma once
// TqrRoderadHist: every history line (roderad_hist) of one stored order, by
// time: who wrote it, when, in which status and what was noted, on the common
// header, A4 landscape. The order's customer and number print under the page
// header. The query (kSqlHistoricoPedido) binds the order's id and
// reads through the report's read-only transaction. An order without history
// lines prints an empty report.
#include <cstdint>
#include <memory>
#include <string>

#include "qrGenerico.h"

namespace roderad {

class TqrRoderadHist : public TqrGenHeader {
public:
    explicit TqrRoderadHist(TAmbienteRelatorio ambiente);
    ~TqrRoderadHist() override;

    report::TQRChildBand& ChildBand1;
    report::TQRDBText& qrdbClienteId;
    report::TQRDBText& qrdbNomeCliente;
    report::TQRDBText& qrdbNumero;
    report::TQRBand& qrbColumnHeader;
    report::TQRBand& qrbDetail;
    report::TQRDBText& qrdbCodUsuario;
    report::TQRDBText& qrdbNomeUsuario;
    report::TQRDBText& qrdbDescStatus;
    report::TQRDBText& qrdbDataHora;
    report::TQRDBText& qrdbObservacoes;

    // Builds the report for one order without showing it: the title, the
    // statement and its two parameters; the query stays closed (the header's
    // BeforePrint opens it).
    // By number: the one order of the current company with this type and
    // number (none: an empty report).
    static std::unique_ptr<TqrRoderadHist> Criar(const TAmbienteRelatorio& ambiente, std::int32_t numero, char tipo);
    static std::unique_ptr<TqrRoderadHist> CriarPorId(const TAmbienteRelatorio& ambiente, std::int32_t pedidoId);

    // Shows the preview of the order's history, waits until it closes and
    // frees the report.
    static void Executar(const TAmbienteRelatorio& ambiente, std::int32_t numero, char tipo);
    static void ExecutarPorId(const TAmbienteRelatorio& ambiente, std::int32_t pedidoId);

private:
    // The status and note fields: for a quote, "Ag. Pagamento" prints
    // "Finalizado".
    void qrdbDescStatusPrint(report::TQRPrintable& sender, std::string& valor);
};

}  // namespace roderad
