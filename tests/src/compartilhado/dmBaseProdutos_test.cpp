// The stock operations of the products objects over the real stock strategies
// (they live in this layer, so the products objects' stock rules are tested here).
#include "brevanto/dmBaseProdutos.h"

#include <gtest/gtest.h>

#include "EstoqueTeste.h"
#include "brevanto/dmProdutos.h"
#include "brevanto/uLocalConfig.h"
#include "ov_api/uExceptions.h"

using namespace brevanto;
using namespace brevanto::teste;
using rtl::Variant;

namespace {

// Holds one TProdutos on the default database and transaction. Tests insert rows, locate the
// product with Abrir, act through the object and call Gravar before reading the balances back from
// the tables.
class EstoqueProdutosTest : public EstoqueTest {
protected:
    void SetUp() override {
        // The base step comes first: it resets the context and empties the tables before the
        // object is created.
        EstoqueTest::SetUp();
        produtos = std::make_unique<TProdutos>(BancoPadrao(), TransacaoPadrao(), false, false,
                                               TBaseProdutos::TAposGravar::ReleLinha);
    }
    void TearDown() override {
        // The object goes first, while the transaction it was given still exists; the rollback
        // then drops what the test left uncommitted.
        produtos.reset();
        Connection->Transaction().RollbackRetaining();
    }
    // A retaining commit makes the changes permanent but keeps the transaction open, so the object
    // can go on using it.
    void Gravar() { Connection->Transaction().CommitRetaining(); }
    void Abrir(const char* codigo) { ASSERT_TRUE(produtos->Localizar(Variant(codigo))); }

    // Returns the message of the exception f throws, or an empty string when it throws nothing, so
    // comparing with an expected message also fails if no error came.
    template <typename F>
    static std::string Erro(F f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }

    std::unique_ptr<TProdutos> produtos;
};

}  // namespace

TEST_F(EstoqueProdutosTest, SectorAndQueries) {
    InserirProduto("P1", "1", 10, "P1");
    InserirEstoque("P1", 1, 5);
    InserirEstoque("P1", 2, 3, 1);
    Abrir("P1");
    EXPECT_DOUBLE_EQ(produtos->GetEstoqueAtual(), 5);
    // A null sector means the sum over the sectors: 5 + 3 in stock, and 0 + 1 reserved in the next
    // check.
    EXPECT_DOUBLE_EQ(produtos->GetEstoqueSetor(Variant::Null(), teAtual), 8);
    EXPECT_DOUBLE_EQ(produtos->GetEstoqueReservadoSetor(Variant::Null()), 1);
    EXPECT_TRUE(produtos->EstoqueInicializado());
    produtos->SetSetor(-1);
    // Setting -1 selects the default sector, which is 1 here. Sector 7, set next, has no stock row
    // and so counts as not initialized.
    EXPECT_EQ(produtos->GetSetor().AsInteger(), 1);
    produtos->SetSetor(7);
    EXPECT_FALSE(produtos->EstoqueInicializado());
    // The available stock of the default sector decides, with a tolerance of 0.0001.
    EXPECT_TRUE(produtos->TemEstoqueSuficiente(7, 5.00005));
    // 5.1 exceeds the 5 in stock by 0.1, past the tolerance, while 5.00005 exceeds it by 0.00005
    // and still passes.
    EXPECT_FALSE(produtos->TemEstoqueSuficiente(7, 5.1));
    ContextoProdutos().VenderSemEstoque = true;
    TProdutos semEstoque(BancoPadrao(), TransacaoPadrao(), false, false, TBaseProdutos::TAposGravar::ReleLinha);
    ASSERT_TRUE(semEstoque.Localizar(Variant("P1")));
    EXPECT_TRUE(semEstoque.TemEstoqueSuficiente(1, 50));
}

TEST_F(EstoqueProdutosTest, BaixaEstoqueChecksZeroSectorCountAndStock) {
    InserirProduto("P2", "1", 10, "P2");
    InserirEstoque("P2", 1, 3);
    Abrir("P2");
    try {
        // A quantity this small is treated as zero. The sign gives the direction: in the calls
        // below, negative amounts take stock out.
        produtos->BaixaEstoque(0.000001);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_STREQ(e.what(), "BaixaEstoque: Quantidade não pode ser zero");
    }
    EXPECT_EQ(Erro([&] { produtos->BaixaEstoque(-10); }),
              "Não há estoque suficiente do produto P2 no setor 1. Verifique o estoque do produto e dos insumos.");
    produtos->SetSetor(Variant::Null());
    EXPECT_EQ(Erro([&] { produtos->BaixaEstoque(-1); }), "Setor inválido. Não é possível baixar o estoque");
    produtos->SetSetor(1);
    produtos->BaixaEstoque(-2);
    Gravar();
    EXPECT_DOUBLE_EQ(Setor("P2", 1), 1);
    // The debit changes the balance, 3 - 2 = 1, without writing a movement row other than type
    // 'I'.
    EXPECT_EQ(Contagem("select count(*) from movestoq where acodproduto = 'P2' and atipomov <> 'I'"), 0);
    // Selling without stock: the debit goes through without validation.
    ContextoProdutos().VenderSemEstoque = true;
    // A new object is opened after the flag changes, so the test does not rely on an open one
    // noticing it. The balance may now go below zero: 1 - 10 = -9.
    TProdutos livre(BancoPadrao(), TransacaoPadrao(), false, false, TBaseProdutos::TAposGravar::ReleLinha);
    ASSERT_TRUE(livre.Localizar(Variant("P2")));
    livre.BaixaEstoque(-10);
    Gravar();
    EXPECT_DOUBLE_EQ(Setor("P2", 1), -9);
    // A product in a stock count is refused.
    ExecutarFora("update produtos set lbalanco = 'T' where acodproduto = 'P2'");
    // The row was changed by direct SQL, so the product is located again before the object is
    // asked to act on it.
    Abrir("P2");
    EXPECT_EQ(Erro([&] { produtos->BaixaEstoque(-1); }), "Produto em balanço");
    EXPECT_EQ(Erro([&] { produtos->Reservar(1); }), "Produto em balanço");
}

TEST_F(EstoqueProdutosTest, MovementsInitializeAndRespectTheInitializationDate) {
    InserirProduto("P3", "1", 10, "P3");
    InserirEstoque("P3", 1, 0, 0, false);
    Abrir("P3");
    const rtl::TDateTime dia = rtl::EncodeDate(2024, 6, 1);
    // This first movement also initializes the stock: it writes an 'I' row with quantity 0, dated
    // 1 June, and then adds 6. That date becomes the limit, so the movement of 31 May below is
    // refused.
    produtos->MovimentarEstoque(Variant("NF10"), Variant(4), dia, 6, Variant::Null(), "COMPRA");
    Gravar();
    EXPECT_DOUBLE_EQ(Setor("P3", 1), 6);
    EXPECT_EQ(Contagem("select count(*) from movestoq where acodproduto = 'P3' and atipomov = 'I' and nqtdemov = 0"),
              1);
    // The three columns are joined: note NF10, supplier 4 and user 7.
    EXPECT_EQ(ValorFora("select anumnota || acodfornecedor || acodusuario from movestoq where aobservacao = 'COMPRA'")
                  .AsString(),
              "NF1047");
    try {
        produtos->MovimentarEstoque(Variant("NF9"), Variant(4), rtl::EncodeDate(2024, 5, 31), 1, Variant::Null(), "X");
        FAIL();
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(),
                     "Não foi possível movimentar o estoque,\r\nA data de inicialização (01/06/2024) de estoque do "
                     "produto (Código: P3) é posterior à data da movimentação (31/05/2024)");
    }
    // This shorter overload records 99 as the customer, and the negative quantity gives a movement
    // of type 'S'; the balance goes from 6 to 4.
    produtos->MovimentarEstoque(Variant("NF11"), Variant(99), dia, -2, "VENDA");
    Gravar();
    EXPECT_EQ(ValorFora("select acodcliente || atipomov from movestoq where aobservacao = 'VENDA'").AsString(), "99S");
    EXPECT_DOUBLE_EQ(Setor("P3", 1), 4);
}

TEST_F(EstoqueProdutosTest, ReservationsOfTheObjectsOrder) {
    InserirProduto("P4", "1", 10, "P4");
    InserirEstoque("P4", 1, 10);
    InserirPedido(1, {});
    TProdutos pedido(&Connection->Database(), &Connection->Transaction(), true, false);
    ASSERT_TRUE(pedido.Localizar(Variant("P4")));
    pedido.SetPedido_ID(1);
    // Of the 10 units, 4 move to the order's reservation, leaving 6 free. The two calls to
    // RecupReserv return one unit each, which gives 2 reserved and 8 free.
    pedido.Reservar(-4);  // the absolute value is reserved
    pedido.RecupReserv(1);
    pedido.RecupReserv(-1);  // both give back
    Gravar();
    EXPECT_DOUBLE_EQ(Reserva(1, "P4"), 2);
    EXPECT_DOUBLE_EQ(Setor("P4", 1), 8);
    pedido.BaixarReserv(2);
    Gravar();
    EXPECT_DOUBLE_EQ(Reserva(1, "P4"), 0);
    EXPECT_DOUBLE_EQ(Setor("P4", 1, "nestoqreserv"), 0);
    EXPECT_NE(Erro([&] { pedido.Reservar(20); }).find("porque não há quantidade suficiente no estoque"),
              std::string::npos);
    EXPECT_EQ(Erro([&] { pedido.RecupReserv(0); }), "RecupReserv: Quantidade não pode ser zero");
    // The reservation already stands at 0, but that does not show that its row is gone; after the
    // cancellation the table must be empty.
    pedido.CancelarReservasDoPedido(1);
    Gravar();
    EXPECT_EQ(Contagem("select count(*) from estoq_reserv"), 0);
}

TEST_F(EstoqueProdutosTest, InitialStockDefinedOnPost) {
    InserirProduto("P5", "P", 10, "P5");  // raw material: sector 6
    InserirEstoque("P5", 6, 0, 0, false);
    Abrir("P5");
    produtos->SetSetor(1);
    // The 8 units go to sector 6, where raw material is kept, although the object is set to sector
    // 1.
    produtos->DefinirEstoqueInicial(8, rtl::EncodeDate(2024, 2, 1));
    Gravar();
    EXPECT_DOUBLE_EQ(Setor("P5", 6), 8);
    EXPECT_EQ(produtos->GetSetor().AsInteger(), 1) << "the object's sector is restored";
    EXPECT_EQ(Contagem("select count(*) from movestoq where acodproduto = 'P5' and setor_id = 6 and atipomov = 'I'"),
              1);

    InserirProduto("P6", "1", 10, "P6");
    InserirEstoque("P6", 2, 0, 0, false);
    Abrir("P6");
    // In this overload the sector comes first: sector 2 receives 3 units.
    produtos->DefinirEstoqueInicial(2, 3, rtl::Date());
    Gravar();
    EXPECT_DOUBLE_EQ(Setor("P6", 2), 3);

    // Reserved stock, RMA units and services refuse an initialization.
    InserirProduto("P7", "1", 10, "P7");
    InserirEstoque("P7", 1, 1, 1);
    Abrir("P7");
    EXPECT_EQ(Erro([&] { produtos->InicializarEstoque(); }),
              "Não é possível inicializar o estoque de um produto que tenha produtos reservados.\rRecupere os "
              "produtos reservados e tente novamente");
    ExecutarFora("update produtos set nestoq_rma = 2 where acodproduto = 'P6'");
    Abrir("P6");
    EXPECT_EQ(Erro([&] { produtos->InicializarEstoque(); }),
              "Não é possível inicializar o estoque de um produto que tenha produtos no RMA.\rReveja a situacao do "
              "RMA e tente novamente");
    InserirProduto("S1", "2", 10, "S1");
    Abrir("S1");
    EXPECT_EQ(Erro([&] { produtos->InicializarEstoque(); }), "Não é possível inicializar o estoque de um serviço");
    // InicializarEstoque throws for a service, but this call returns quietly; an exception here
    // would fail the test.
    produtos->DefinirEstoqueInicial(5, rtl::Date());  // a service: nothing happens
}

TEST_F(EstoqueProdutosTest, BlockedStockThroughTheObject) {
    InserirProduto("P8", "1", 10, "P8");
    InserirEstoque("P8", 1, 2);
    Abrir("P8");
    // Blocked units are counted apart from the 2 inserted above: 4 in and 1 out leave 3, both in
    // the sector and in the product's total.
    produtos->EntradaEstoqueBloqueado(Variant("NF1"), Variant(3), rtl::Now(), 4, "ETIQUETAR");
    produtos->SaidaEstoqueBloqueado(Variant("NF1"), Variant(3), rtl::Now(), 1, "ETIQUETADO");
    Gravar();
    EXPECT_DOUBLE_EQ(Setor("P8", 1, "nestoqbloq"), 3);
    EXPECT_DOUBLE_EQ(Total("P8", "nestoqbloq"), 3);
}
