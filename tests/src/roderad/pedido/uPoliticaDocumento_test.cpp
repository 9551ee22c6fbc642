/*
 * Checks the rules that depend on the document type. TPoliticaDocumento::Criar turns a type letter
 * into a policy object, and the test compares its answers with one table row per type: texts,
 * number column, colour, yes/no rules and the decimals of the unit price. The objects are created
 * independently of each other, with no shared state or call order in the test. A changed rule
 * therefore needs its table row changed too.
 */
#include "roderad/uPoliticaDocumento.h"

#include <gtest/gtest.h>

#include "ov_api/uExceptions.h"

namespace roderad {
namespace {

TEST(PoliticaDocumento, UmaPorTipo) {
    // The rows are filled by position, so the flags must stay in this order; swapping two of them
    // still compiles. Type T differs most: it needs no seller, shows no payment method and has
    // four price decimals instead of two.
    struct {
        const char* tipo;
        std::string titulo, coluna, nome;
        int cor;
        bool orcamento, vendedor, precoPorQtde, restringeExclusao, formaPgto, estoque, cancelar;
        int casas;
    } casos[] = {
        {"V", "Lançamento de DAV (Documento Auxiliar de Venda)", "ult_pedido_venda", "PEDIDO", -1, false, true, true,
         true, true, true, true, 2},
        {"P", "Lançamento de Pré-venda", "ult_pre_venda", "PEDIDO", 0xF2FCE9, false, true, true, true, true, true, true,
         2},
        {"O", "Lançamento de Orçamento", "ult_pedido_orcamento", "ORÇAMENTO", 0xE9F0F8, true, true, true, true, true,
         true, true, 2},
        {"S", "", "ult_pedido_os", "PEDIDO", 0xBDDBB9, false, true, true, false, true, false, false, 2},
        {"T", "Lançamento de DAT (Documento Auxiliar de Transferência)", "ult_dat", "PEDIDO", 0xC9DACE, false, false,
         false, true, false, true, true, 4},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        auto p = TPoliticaDocumento::Criar(c.tipo);
        EXPECT_EQ(p->Tipo(), c.tipo);
        EXPECT_EQ(p->Titulo(), c.titulo);
        EXPECT_EQ(p->ColunaNumero(), c.coluna);
        EXPECT_EQ(p->NomeDocumento(), c.nome);
        EXPECT_EQ(p->Cor(), c.cor);
        EXPECT_EQ(p->Orcamento(), c.orcamento);
        EXPECT_EQ(p->ExigeVendedor(), c.vendedor);
        EXPECT_EQ(p->PrecoPorQuantidade(), c.precoPorQtde);
        EXPECT_EQ(p->RestringeExclusaoMercadorias(), c.restringeExclusao);
        EXPECT_EQ(p->ExibeFormaPgto(), c.formaPgto);
        EXPECT_EQ(p->ExibeEstoque(), c.estoque);
        EXPECT_EQ(p->ExibeCancelarItem(), c.cancelar);
        EXPECT_EQ(p->CasasPrecoUnitario(), c.casas);
    }
    // Type C has no policy. An unknown letter must raise an error instead of falling back to some
    // default document.
    EXPECT_THROW(TPoliticaDocumento::Criar("C"), core::EArgumentoInvalido);
}

}  // namespace
}  // namespace roderad
