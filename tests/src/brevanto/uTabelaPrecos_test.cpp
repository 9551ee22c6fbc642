/*
 * Checks that TTabelaPrecos loads the prices of one product with SetProduto and then serves them
 * from its getters, with an unknown product clearing what was loaded before.
 */
#include "brevanto/uTabelaPrecos.h"

#include <gtest/gtest.h>

#include "ProdutosTeste.h"

using namespace brevanto;
using namespace brevanto::teste;

namespace {

class TabelaPrecosTest : public ProdutosTest {};

}  // namespace

TEST_F(TabelaPrecosTest, ReadsThePricesOfOneProduct) {
    InserirProduto("P1", "1", 100);
    InserirProduto("P2", "1", 20);
    TTabelaPrecos tabela(Connection->Database(), Connection->Transaction());
    ASSERT_TRUE(tabela.SetProduto("P1"));
    EXPECT_DOUBLE_EQ(tabela.GetPrecoVenda(), 100);
    // The fixture gives a product with sale price 100 a different value for each of the other
    // prices, so a getter that read the wrong column would show.
    EXPECT_DOUBLE_EQ(tabela.GetPrecoVendaLiq(), 90);
    EXPECT_DOUBLE_EQ(tabela.GetPrecoA(), 80);
    EXPECT_DOUBLE_EQ(tabela.GetPrecoB(), 70);
    EXPECT_DOUBLE_EQ(tabela.GetPrecoAtacadoAV(), 60);
    EXPECT_DOUBLE_EQ(tabela.GetPrecoAtacadoAP(), 50);
    EXPECT_FALSE(tabela.GetETabela());
    // The prices stay readable after the transaction ends.
    Connection->Transaction().CommitRetaining();
    EXPECT_DOUBLE_EQ(tabela.GetPrecoVenda(), 100);
    ASSERT_TRUE(tabela.SetProduto("P2"));
    EXPECT_DOUBLE_EQ(tabela.GetPrecoVenda(), 20);
    // A product the procedure does not know: false, and the getters read zeros.
    EXPECT_FALSE(tabela.SetProduto("NAO-EXISTE"));
    // Must be 0 and not the 20 still loaded from P2.
    EXPECT_DOUBLE_EQ(tabela.GetPrecoVenda(), 0);
    EXPECT_FALSE(tabela.GetETabela());
}
