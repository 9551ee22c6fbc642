#pragma once
// The data of the two reports that describe one stored order: its history
// lines (roderad_hist) and its products with the quantity ordered beside the
// quantity reserved in stock. Widget-free: the report layouts read these rows.
//
// Both queries run in the transaction given and bind their order as
// parameters.
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/DateTime.h"

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

struct TLinhaHistoricoPedido {
    std::int32_t numero = 0;
    std::int32_t clienteId = 0;
    std::string nomeCliente;
    rtl::TDateTime dataHora = 0;
    std::string observacoes;
    std::int32_t usuarioCodigo = 0;
    std::string usuarioNome;
    std::string tipo;
    std::string descStatus;
};

// "HISTÓRICO DO PEDIDO": the order's history lines by time; the statement
// binds the order's id (:pedido_id). By type and number: the one order of the
// current company with them (TBaseRoderad::IdPorNumero); none, no lines.
extern const char* const kSqlHistoricoPedido;
std::vector<TLinhaHistoricoPedido> LerHistoricoPedido(db::Database& banco, db::Transaction& tx, std::int32_t numero,
                                                      const std::string& tipo);
std::vector<TLinhaHistoricoPedido> LerHistoricoPedidoPorId(db::Database& banco, db::Transaction& tx,
                                                           std::int32_t pedidoId);
// What the status and note columns print: for a quote, "Ag. Pagamento" is
// printed "Finalizado".
std::string TextoHistoricoImpresso(const std::string& tipoPedido, const std::string& texto);

struct TLinhaReservaPedido {
    std::string tipo;  // "DAV", "PV", "POS", "SOS" or empty
    std::int32_t id = 0;
    std::int32_t numero = 0;
    rtl::TDateTime dataEmissao = 0;
    std::string clienteId;  // five digits, or "(N/C)"
    std::string nomeCliente;
    std::string produto;
    std::string referencia;
    std::int32_t vendedorId = 0;
    std::string nomeVendedor;
    std::string descricao;
    std::string unidade;
    double quantPed = 0;
    double quantRes = 0;
};

// "RELAÇÃO DE RESERVAS POR PEDIDO DE VENDA": the statement text, with the
// parameter :id (the order's id: a number alone may name orders of other
// types or companies); open orders ("A") are listed only when the company
// reserves stock on saving.
std::string SqlReservasPorPedido(bool reservarPedidoNoSalvar);
std::vector<TLinhaReservaPedido> LerReservasPorPedido(db::Database& banco, db::Transaction& tx, std::int32_t pedidoId,
                                                      bool reservarPedidoNoSalvar);
// The group header's number text: "%s %.10d".
std::string TextoNumeroReserva(const TLinhaReservaPedido& l);

}  // namespace roderad
