/*
 * Checks TProdutosUnidades, which holds the conversion factors between a product's units: opening
 * by product and unit, lookup by id, ordered listing and saving. Rows are seeded inside the single
 * test, read through the object, and one more is then written with Gravar and read back by SQL.
 */
#include "brevanto/dmProdutosUnidades.h"

#include <gtest/gtest.h>

#include "ProdutosTeste.h"

using namespace brevanto;
using namespace brevanto::teste;
using rtl::Variant;

namespace {

class ProdutosUnidadesTest : public ProdutosTest {};

}  // namespace

TEST_F(ProdutosUnidadesTest, ConversionsOfAProduct) {
    ExecutarFora("insert into produtos_unidades (acodproduto, unidade, fator_conv) values ('P1', 'CX', 12)");
    ExecutarFora("insert into produtos_unidades (acodproduto, unidade, fator_conv) values ('P1', 'PC', 0.5)");
    // The doubled quote is SQL escaping: the product code is P'2, which the lookup below must
    // quote by itself.
    ExecutarFora("insert into produtos_unidades (acodproduto, unidade, fator_conv) values ('P''2', 'CX', 6)");
    TProdutosUnidades unidades(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(unidades.AbrirPorProduto("P1", Variant("CX")));
    EXPECT_DOUBLE_EQ(unidades.GetFator_Conv(), 12);
    // A null unit means no filter on the unit, so both rows of P1 come back.
    ASSERT_TRUE(unidades.AbrirPorProduto("P1", Variant::Null()));
    EXPECT_EQ(unidades.RecordCount(), 2);
    EXPECT_TRUE(unidades.AbrirPorProduto("P'2", Variant("CX")));
    EXPECT_FALSE(unidades.AbrirPorProduto("P1", Variant("KG")));

    // The inserts give no id, so it has to be read from the table.
    const Variant id = ValorPadrao("select id from produtos_unidades where unidade = 'PC'");
    EXPECT_TRUE(unidades.Existe(id));
    EXPECT_FALSE(unidades.Existe(Variant(-5)));
    ASSERT_TRUE(unidades.Localizar(id));
    EXPECT_DOUBLE_EQ(unidades.GetFator_Conv(), 0.5);
    EXPECT_TRUE(unidades.AbrirLista("unidade desc"));
    EXPECT_EQ(unidades.FieldByName("UNIDADE").AsString(), "PC");

    // Rows are written through the table updater.
    unidades.Append();
    unidades.FieldByName("ACODPRODUTO").SetAsString("P3");
    unidades.FieldByName("UNIDADE").SetAsString("FD");
    unidades.FieldByName("FATOR_CONV").SetAsFloat(24);
    unidades.Gravar();
    EXPECT_DOUBLE_EQ(ValorPadrao("select fator_conv from produtos_unidades where acodproduto = 'P3'").AsDouble(), 24);
    // Undoes what is still uncommitted and keeps the transaction usable for the shared connection.
    Connection->Transaction().RollbackRetaining();
}
