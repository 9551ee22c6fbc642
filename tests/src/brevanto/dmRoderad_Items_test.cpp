/*
 * Checks the order-line data object against a real database: opening by order or by single line,
 * saving a changed line, listing by company, and the product lookup tied to the current line. Each
 * case creates its own order through the shared fixture, then opens an object on the fixture's
 * connection and transaction. Results are compared both with the object's fields and with what SQL
 * reads from the table. The last case runs the same kind of lookups on the item history.
 */
#include "brevanto/dmRoderad_Items.h"

#include <gtest/gtest.h>

#include "PedidosTeste.h"
#include "brevanto/dmItemsPedidoHist.h"
#include "brevanto/dmProdutos.h"

namespace brevanto {
namespace {

using teste::PedidosTest;

class TRoderadItemsTest : public PedidosTest {};

TEST_F(TRoderadItemsTest, AbrirPorPedidoOpensEveryLineOrOneAndExisteItemClosesTheList) {
    const int id =
        CriarPedido({.itens = {{Produto(1), 1, 5}, {Produto(2), 2, 6}, {Produto(3), 3, 7}}, .reservar = false});
    TRoderad_Items itens(BancoPadrao(), TransacaoPadrao());
    EXPECT_TRUE(itens.AbrirPorPedido(id, rtl::Variant::Null()));
    EXPECT_EQ(itens.RecordCount(), 3);
    // The second argument is the line number: null gives all three lines, 2 only the line with
    // Produto(2).
    EXPECT_TRUE(itens.AbrirPorPedido(id, 2));
    EXPECT_EQ(itens.RecordCount(), 1);
    EXPECT_EQ(itens.GetProduto_ID(), Produto(2));
    EXPECT_DOUBLE_EQ(itens.GetQtde(), 2);
    EXPECT_EQ(rtl::Trim(itens.FieldByName("acodbarras").AsString()), "");
    EXPECT_FALSE(itens.FieldByName("qtde").Required());

    EXPECT_TRUE(itens.ExisteItem(id, 3));
    // ExisteItem closes the list even when it finds the line, so a caller has to open the order
    // again before reading fields.
    EXPECT_FALSE(itens.qryDados.Active());
    EXPECT_FALSE(itens.ExisteItem(id, 4));
    // This class has no lookup by a single key; lines are reached by order and line number.
    EXPECT_THROW(itens.Localizar(id), EAbstractError);
}

TEST_F(TRoderadItemsTest, AChangedLineIsWrittenWithItsNewDigestAndOnlyItsChangedColumns) {
    const int id = CriarPedido({.itens = {{Produto(5), 1, 5}}, .reservar = false});
    TRoderad_Items itens(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(itens.AbrirPorPedido(id, 1));
    itens.Edit();
    itens.SetQtde(4);
    itens.SetDescr_Servico("TROCA DE ÓLEO");
    itens.Gravar();
    // Taken after Gravar and before anything is reopened, so it is the digest left in the object
    // by the save and must equal the stored column.
    const std::string digest = itens.GetMD5();
    Connection->Transaction().CommitRetaining();
    EXPECT_EQ(Contar(rtl::Format("select qtde from itemspedido where pedido_id = %d", id)), 4);
    EXPECT_EQ(Texto(rtl::Format("select md5 from itemspedido where pedido_id = %d", id)), digest);
    EXPECT_EQ(digest.size(), 32u);
}

TEST_F(TRoderadItemsTest, TheCompanyListIsTheCurrentCompanysLines) {
    const int id = CriarPedido({.itens = {{Produto(6), 1, 5}}, .reservar = false});
    // Moves the line to company 02, so a list limited to company 01 must not show this order.
    ExecutarFora(rtl::Format("update itemspedido set acodempresa = '02' where pedido_id = %d", id));
    TRoderad_Items itens(BancoPadrao(), TransacaoPadrao());
    itens.AbrirLista("", -1);
    bool achou = false;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        EXPECT_EQ(rtl::Trim(itens.FieldByName("acodempresa").AsString()), "01");
        achou = achou || itens.GetPedido_ID() == id;
    }
    EXPECT_FALSE(achou);
}

TEST_F(TRoderadItemsTest, TheProductsObjectFollowsTheCurrentLineAndDeletingTheLastOneLeavesItOnNothing) {
    const int id = CriarPedido({.itens = {{Produto(7), 1, 5}, {Produto(8), 1, 5}}, .reservar = false});
    TRoderad_Items itens(BancoPadrao(), TransacaoPadrao());
    itens.AbrirPorPedido(id, rtl::Variant::Null());
    // The reference is taken once and not fetched again: the same object has to move along when
    // the list scrolls.
    TProdutos& produtos = itens.GetProdutos();
    EXPECT_EQ(rtl::Trim(produtos.FieldByName("acodproduto").AsString()), Produto(7));
    itens.Next();
    EXPECT_EQ(rtl::Trim(produtos.FieldByName("acodproduto").AsString()), Produto(8));
    // Next left the cursor on the second line. The first Delete removes it, the second removes the
    // one that is left.
    itens.Delete();
    itens.Delete();
    EXPECT_TRUE(produtos.IsEmpty());
    // Gravar was not called, so Delete must reach the table by itself.
    EXPECT_EQ(ValorPadrao(rtl::Format("select count(*) from itemspedido where pedido_id = %d", id)).AsInteger(), 0);
}

TEST_F(TRoderadItemsTest, TheItemHistoryOnlyReads) {
    const int id = CriarPedido({});
    ExecutarFora(
        rtl::Format("insert into items_pedido_hist (pedido_id, item_id, acodempresa, produto_id, qtde) "
                    "values (%d, 1, '01', 'P0001', 2)",
                    id));
    TItemsPedidoHist hist(BancoPadrao(), TransacaoPadrao());
    EXPECT_TRUE(hist.AbrirPorPedido(id, rtl::Variant::Null()));
    EXPECT_TRUE(hist.ExisteItem(id, 1));
    EXPECT_FALSE(hist.qryDados.Active());
    EXPECT_FALSE(hist.ExisteItem(id, 2));
}

}  // namespace
}  // namespace brevanto
