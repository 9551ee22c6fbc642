#pragma once
// Operations of the order window on all item rows at once: copying one
// column's value of the current item to every item ("Copiar para todos"),
// and the quantity converted to the product's stock unit.
//
// Widget-free; works on the editor's rows in memory and saves nothing (the
// next save writes the changes). User-interface thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

class TEditorPedido;

// The grid columns whose value may be copied to every item. Another field
// name raises core::EValidationError (names never come from outside here,
// but the list keeps a typo from silently copying nothing).
bool CampoCopiavelParaTodos(const std::string& campo);

// Sets the column of every item (deleted rows left out) to the value of item
// itemAtual, posting each row while FCopiandoParaTodos is set, so the per-item
// work and the save do not run; progresso gets "Processando..." and then
// "Processando... %d/%d" for each row. The flag is cleared also when a row
// fails. Returns how many rows were changed.
int CopiarValorParaTodos(TEditorPedido& editor, std::int32_t itemAtual, const std::string& campo,
                         const std::function<void(const std::string& texto)>& progresso = {});

// The conversion factor of a product's unit (none: no conversion row).
using TFatorConversao = std::function<std::optional<double>(const std::string& produto, const std::string& unidade)>;

// With personalization 29, the quantity divided by the factor of the product
// and unit, rounded to 3 decimals, when a conversion row exists; otherwise the
// quantity unchanged.
double QuantidadeNaUnidadeEstoque(int personalizacao, const TFatorConversao& fator, const std::string& produto,
                                  const std::string& unidade, double quantidade);

// The factor from the product's unit conversions (brevanto::TProdutosUnidades)
// read on the database and transaction given; they must outlive the function.
TFatorConversao FatorConversaoPadrao(db::Database* database, db::Transaction* transacao);

}  // namespace roderad
