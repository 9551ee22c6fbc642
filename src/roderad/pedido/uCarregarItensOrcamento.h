#pragma once
// Loading the items of a stored quote into the order being edited
// ("Carregar itens de um orçamento"): the quote is read in a transaction of
// its own (read only, committed), then the rights and supervisor
// authorisations for loading a quote, a quote of another customer and an
// expired quote are asked, and every item that is not cancelled is checked
// and posted in the editor (each post saves the order, as a typed item does).
//
// A refusal before the first item raises before anything changes, among them
// an order that with the quote's items would pass the bounds every save holds
// (uValoresPedido), refused in words naming the bound; a product,
// value or stock refusal met on an item stops the load with the items already
// posted (and saved) left in the order. User-interface thread; prompts go
// through the dialog service.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rtl/DateTime.h"
#include "uDocumentoPedido.h"

namespace db {
class Database;
}  // namespace db

namespace roderad {

class TEditorPedido;
struct TProdutoPedido;

struct TOrcamentoCarga {
    std::int32_t id = 0;
    std::int32_t numero = 0;
    std::optional<std::int32_t> clienteId;
    rtl::TDateTime dataEmissao = 0;
    std::int32_t validade = 0;
    double valorPedido = 0;
    std::vector<TItemPedidoLinha> itens;  // every item, cancelled ones too
};

// The quote of that number among quotes, read in a read-only transaction of
// its own; "Erro: Orçamento não encontrado." (core::ERecNotFoundError) when
// there is none.
TOrcamentoCarga LerOrcamentoParaCarga(db::Database& banco, std::int32_t numero);

// The catalogue unit price of a product being loaded, by the order's payment
// method and customer class; ordinal gets the price kind shown (0 cash, 1
// normal, 2 A, 3 B).
double PrecoPelaClasseDoCliente(const TEditorPedido& editor, const TProdutoPedido& produto, int& ordinal);

// Copies the quote's items into the editor's order; returns how many were
// posted. agora decides the quote's validity.
int CarregarItensOrcamento(TEditorPedido& editor, const TOrcamentoCarga& orcamento, rtl::TDateTime agora);

}  // namespace roderad
