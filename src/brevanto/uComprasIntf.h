#pragma once
// Purchasing as the order window sees it: whether a product already sits in a
// purchase request, the purchase-request screens for one product, and the
// automatic quotation. Purchasing itself lives in a later layer, which
// registers its maker here at start-up; tests register a fake.
#include <functional>
#include <memory>
#include <string>

namespace core {
class IBundle;
}

namespace brevanto {

class IServicoCompras {
public:
    virtual ~IServicoCompras() = default;
    // An open purchase request (status "A") holds the product.
    virtual bool ExisteSolicitacaoAberta(const std::string& codigoProduto) = 0;
    // A purchase request in process (status "P") holds the product.
    virtual bool ExisteSolicitacaoEmProcesso(const std::string& codigoProduto) = 0;
    // The simplified purchase-request form (modelo 0) or the dialog that adds the
    // product to a request (any other model), filled from the bundle keys
    // "produto_codigo", "produto_qtde", "nome_solicitador", "msg" and
    // "alerta_vermelho". The answer is whether the user confirmed.
    virtual bool AbrirSolicitacao(int modelo, const std::shared_ptr<core::IBundle>& parametros) = 0;
    // Adds the product to the open automatic quotation (made when none is
    // open) and moves a quotation in status "A" to "E", in a transaction of its
    // own committed at the end (rolled back, and the error raised, on failure).
    virtual void IncluirItemCotacaoAutomatica(const std::string& codigoProduto, const std::string& solicitante,
                                              const std::string& texto, double quantidade) = 0;
};

using TServicoComprasFactory = std::function<std::shared_ptr<IServicoCompras>()>;

// Registers the maker (an empty one removes it).
void RegistrarServicoCompras(TServicoComprasFactory fabrica);
// A service from the registered maker; without one raises core::EOperationError
// "O serviço de compras não está disponível".
std::shared_ptr<IServicoCompras> CriarServicoCompras();

}  // namespace brevanto
