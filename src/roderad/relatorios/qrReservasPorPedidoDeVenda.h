#pragma once
// TqrReservasPorPedidoDeVenda: the products of one stored order with the
// quantity ordered beside the quantity its stock reservation holds, on the
// common header, A4 portrait, under a group heading with the order's type and
// number, issue date, customer and salesperson. The rows are
// SqlReservasPorPedido's (uRelatoriosPedido.h): the order's id is a bound
// parameter; open orders are listed only when the company reserves stock
// on saving. An order without rows prints an empty report.
#include <cstdint>
#include <memory>
#include <string>

#include "qrGenerico.h"

namespace roderad {

class TqrReservasPorPedidoDeVenda : public TqrGenHeader {
public:
    explicit TqrReservasPorPedidoDeVenda(TAmbienteRelatorio ambiente);
    ~TqrReservasPorPedidoDeVenda() override;

    report::TQRBand& qrbColumnHeader;
    report::TQRGroup& qrgPedido;
    report::TQRDBText& qdbtNumPedido;
    report::TQRDBText& qdbtCodVendedor;
    report::TQRBand& qrbDetail;

    // Builds the report for one order (by id) of that database without showing it:
    // the title and the statement with its parameters (reservarPedidoNoSalvar:
    // the company's setting that puts open orders in the list). The query
    // stays closed.
    static std::unique_ptr<TqrReservasPorPedidoDeVenda> Criar(const TAmbienteRelatorio& ambiente, std::int32_t pedidoId,
                                                              bool reservarPedidoNoSalvar);

    // Builds the report, opens its rows, points it at the station's report
    // printer (devices::EPrinter when the configured one is not installed),
    // shows the preview and waits, frees the report and lets pending events run.
    static void Executar(const TAmbienteRelatorio& ambiente, std::int32_t pedidoId, bool reservarPedidoNoSalvar);

private:
    void qdbtNumPedidoPrint(report::TQRPrintable& sender, std::string& valor);
    void qdbtCodVendedorPrint(report::TQRPrintable& sender, std::string& valor);
};

}  // namespace roderad
