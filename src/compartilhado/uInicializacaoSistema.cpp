#include "uInicializacaoSistema.h"

#include "brevanto/dm1.h"
#include "brevanto/dmProdutos.h"
#include "brevanto/uContextoProdutos.h"
#include "brevanto/uInicializacaoPessoas.h"
#include "rtl/Variant.h"
#include "uEstoque.h"

namespace compartilhado {

std::unique_ptr<brevanto::TProdutos> Produtos;

void RegistrarPassosInicializacao() {
    // Before the first products object is made.
    TEstoqueFactory::Registrar();
    brevanto::RegistrarPassosPessoas();
    brevanto::RegistrarPassoInicializacao(
        brevanto::TPassoInicializacao::Produtos,
        [](brevanto::Tdm1& dm) {
            // The company parameters are loaded by now; the products objects
            // read them from their context.
            brevanto::CarregarContextoProdutos();
            Produtos = std::make_unique<brevanto::TProdutos>(dm.BancoDoPrograma(), dm.TransacaoDoPrograma(), false,
                                                             false, brevanto::TProdutos::TAposGravar::ReleLinha);
        },
        [] { Produtos.reset(); });
    brevanto::RegistrarPassoInicializacao(brevanto::TPassoInicializacao::SetorProdutos, [](brevanto::Tdm1&) {
        if (Produtos) Produtos->SetSetor(rtl::Variant(1));
    });
}

}  // namespace compartilhado
