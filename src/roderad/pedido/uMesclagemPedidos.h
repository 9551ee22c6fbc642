#pragma once
// Merging a customer's waiting orders (status "U") into one new order, apart
// from the windows: the orders the merge may take, the merged items with the
// price choice for a product that occurs at different prices, and the
// automatic cancellation of each merged order when the new order is saved.
//
// Two stations merging the same order: each merged order is linked to one
// merging order only (RODERAD_UNIFICADOS.PEDIDO_ID_ORIG is unique), and its
// cancellation changes it only from "U"; the station that comes second gets
// "O pedido Nº ... já foi unificado em outro pedido" and its save rolls back,
// so no order is cancelled twice.
//
// Everything runs in the transaction given (the process-wide default one in
// the program); nothing here commits.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "rtl/DateTime.h"

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

// The price a product merged from several orders keeps ("rgpTipoPreco").
enum class TTipoPrecoMesclagem { Menor = 0, Media = 1, Maior = 2 };

struct TPedidoAUnificar {
    std::int32_t id = 0;
    std::int32_t numero = 0;
    std::string nomeCliente;
    rtl::TDateTime dataEmissao = 0;
    std::string status;
    double valorPedido = 0;
    std::string formaPgto;
};

// One item of a merged order (cancelled items are never read).
struct TItemMesclagem {
    std::string produto;
    double qtde = 0;
    double valorUnit = 0;
    double desconto = 0;
    std::string descricao;
    std::string descrServico;
    std::string referencia;
    std::string unidade;
    std::string situacaoTrib;
    std::string tipoProduto;
    std::string legendaAliquota;
    std::string posicaoAliquota;
    std::optional<rtl::TDateTime> ultimaCompra;
};

// The customer's waiting DAVs and pre-sales issued in the period that are not
// the result of a merge themselves, by number.
std::vector<TPedidoAUnificar> PesquisarPedidosAUnificar(db::Database& banco, db::Transaction& tx,
                                                        std::int32_t clienteId, rtl::TDateTime inicio,
                                                        rtl::TDateTime fim);

class TMesclagemPedidos {
public:
    explicit TMesclagemPedidos(TTipoPrecoMesclagem tipoPreco) : tipoPreco_(tipoPreco) {}

    // Reads the order's items that are not cancelled and adds each.
    void AdicionarPedido(db::Database& banco, db::Transaction& tx, std::int32_t pedidoId);
    // One item of a merged order: links the order on its first item; a new
    // product needs a quantity above zero ("Não é possível lançar um novo item
    // com a qtde zero").
    void AdicionarItem(std::int32_t pedidoId, const TItemMesclagem& item);

    // The new order's items, one per product in product-code order, the unit
    // price truncated to 2 decimals (the mean: the summed line values over the
    // summed quantity).
    std::vector<TItemMesclagem> Itens() const;
    // The merged orders, in the order they were linked (an order whose items
    // were all cancelled is not among them).
    const std::vector<std::int32_t>& PedidosVinculados() const { return vinculados_; }

private:
    struct TAcumulado {
        TItemMesclagem item;
        double valorAcumulado = 0;
        int contagem = 0;
    };
    TTipoPrecoMesclagem tipoPreco_;
    std::map<std::string, TAcumulado> produtos_;
    std::vector<std::int32_t> vinculados_;
};

// The automatic cancellation of a merged order when the merging order
// (numeroNovo) is saved or finalised: receivables deleted, reservations given
// back (cancelarReservas), status "C", and the system-log line of type "06"
// through gravarLog. A merged order already cancelled by this same merging
// order is left as it is; one taken by another merging order, or no longer
// waiting, raises core::EValidationError and nothing changes.
void CancelarPedidoUnificado(db::Database& banco, db::Transaction& tx, std::int32_t pedidoIdOrig,
                             std::int32_t pedidoIdNovo, std::int32_t numeroNovo,
                             const std::function<void(std::int32_t pedidoId)>& cancelarReservas,
                             const std::function<void(const std::string& texto, int tipo)>& gravarLog);

// The history lines of a merge, written in tx for the user given, so a clerk
// reading either order's history sees where its items went: on a merged order
// that the merge cancelled, "MESCLADO NO <kind> Nº <number>, CANCELADO" (the
// merging order; status "C"); on the merging order, once it holds the links,
// "PEDIDOS MESCLADOS NESTE: <kind> Nº <number>, ..." naming each merged order.
void RegistrarHistoricoPedidoMesclado(db::Database& banco, db::Transaction& tx, std::int32_t pedidoIdOrig,
                                      const std::string& tipoNovo, std::int32_t numeroNovo, std::int32_t usuario);
void RegistrarHistoricoMesclagem(db::Database& banco, db::Transaction& tx, std::int32_t pedidoIdNovo,
                                 const std::vector<std::int32_t>& origens, std::int32_t usuario);

}  // namespace roderad
