#pragma once
// The products of item entry read from the products business object: the
// lookup of a typed code (scale label, barcode, reference or code, as the
// station and company set it), every value the entry bar and the rules read,
// the price list of the stored procedure, the class's discount limits, the
// supplier's price validity, the unit conversion, and the purchase orders of
// a product awaiting arrival. Everything runs on the database and transaction
// given (the process-wide connection's, by default) and nothing is written.
#include <memory>

#include "uAmbienteEditorPedido.h"

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace brevanto {
class TProdutos;
class TProdClasses;
class TProdutosUnidades;
class TTabelaPrecos;
}  // namespace brevanto

namespace roderad {

class TProdutosPedido : public IProdutosPedido {
public:
    TProdutosPedido(db::Database& database, db::Transaction& transaction);
    ~TProdutosPedido() override;

    std::optional<TProdutoPedido> LocalizarPorCodigoBarras(const std::string& codigo, bool& etiqueta,
                                                           double& quantidade) override;
    std::optional<TProdutoPedido> Abrir(const std::string& codigo) override;
    // Purchase orders of status "A" or "P" grouped by delivery date; the first row.
    TCompraPendente ConsultarCompraPendente(const std::string& codigo) override;
    std::vector<TCompraAberta> ListarComprasAbertas(const std::string& codigo) override;

private:
    TProdutoPedido Ler();

    db::Database& database_;
    db::Transaction& transaction_;
    std::unique_ptr<brevanto::TProdutos> produtos_;
    std::unique_ptr<brevanto::TProdClasses> classes_;
    std::unique_ptr<brevanto::TProdutosUnidades> unidades_;
    std::unique_ptr<brevanto::TTabelaPrecos> tabela_;
};

}  // namespace roderad
