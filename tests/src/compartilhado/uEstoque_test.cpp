/*
 * Runs the stock strategies built by TEstoqueFactory against a Firebird test database and checks
 * the rows they leave behind. A test seeds products, sector rows and orders through the fixture's
 * helpers, acts through an Estacao with its own attachment, commits, and then reads sectors,
 * totals, reservations and movements back. The commit in between matters, because uncommitted work
 * of a station can't be seen from outside it. The recurring rule is that sector columns, product
 * totals, reservation rows and movement rows must tell the same story, both for one station and
 * for several working at once.
 */
#include "compartilhado/uEstoque.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "brevanto/dmBaseProdutos.h"
#include "brevanto/uLocalConfig.h"
#include "db/Firebird.h"
#include "ov_api/uExceptions.h"
#include "src/brevanto/ProdutosTeste.h"

using namespace brevanto;
using namespace brevanto::teste;
using compartilhado::TEstoqueFactory;
using rtl::Variant;

namespace {

// With read_committed a statement sees what other stations have committed by then, rec_version
// reads the last committed version of a row that somebody is changing, and nowait makes a
// conflicting write fail at once instead of blocking. The retry loop of the concurrent test
// depends on that immediate failure.
const std::vector<std::string> kParametros = {"read_committed", "rec_version", "nowait"};

// A station: its own attachment and transaction, and a strategy on them.
struct Estacao {
    // Declaration order matters here: members are destroyed in reverse, so the strategy goes
    // first, then the transaction it was built on, and the attachment last.
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Transaction> tx;
    std::shared_ptr<IEstoque> estoque;

    // The first two factory flags stay true, so a strategy is returned for either value of
    // fiscalEFisico: the standard one for false, the fiscal and physical one for true.
    explicit Estacao(bool fiscalEFisico = false) {
        database = testsupport::DatabaseTest::Db().Connect();
        tx = std::make_unique<db::Transaction>(*database, kParametros);
        tx->Start();
        estoque = TEstoqueFactory::CriarEstrategia(*database, *tx, true, true, fiscalEFisico);
    }
    // Retaining keeps the transaction open after the commit, so a test can go on using the same
    // strategy without another Start.
    void Commit() { tx->CommitRetaining(); }
    void Rollback() { tx->RollbackRetaining(); }
};

class EstoqueTest : public ProdutosTest {
protected:
    // Tests count rows over whole tables, so leftovers of an earlier test would break them. Rows
    // that refer to others are deleted first, for example inventarios_items before inventarios.
    void SetUp() override {
        ContextoPadrao();
        for (const char* t : {"estoq_reserv", "movestoq", "produtos_estoque", "itemspedido", "roderad", "produtos",
                              "inventarios_items", "inventarios"})
            ExecutarFora(std::string("delete from ") + t);
        Connection->Transaction().CommitRetaining();
    }

    // Returns the message of the exception f throws, or an empty string when it throws nothing, so
    // a comparison with an expected text also fails when the call wrongly succeeds. It does no
    // rollback: whatever f wrote before failing stays in the station's transaction.
    template <typename F>
    static std::string Erro(F f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
};

}  // namespace

// ---------------------------------------------------------------- factory

TEST_F(EstoqueTest, FactoryChoosesTheStrategyByItsFlags) {
    auto d = Db().Connect();
    db::Transaction tx(*d);
    struct Caso {
        bool controla, totais, fiscal;
        const char* tipo;
    };
    // Without controla there is no strategy, and with it the fiscal flag needs totais as well:
    // true, false, true gives null, although true, false, false gives the strategy that leaves the
    // product totals out.
    const Caso casos[] = {
        {true, true, false, "padrao"}, {true, true, true, "fiscal"},  {true, false, false, "exceto"},
        {true, false, true, nullptr},  {false, true, false, nullptr}, {false, false, false, nullptr},
    };
    for (const Caso& c : casos) {
        auto e = TEstoqueFactory::CriarEstrategia(*d, tx, c.controla, c.totais, c.fiscal);
        if (!c.tipo) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr);
        const std::string t = c.tipo;
        // Both casts are compared with the expected name, so a "padrao" case passes when the
        // object is neither of the two special types.
        EXPECT_EQ(dynamic_cast<compartilhado::TEstrategiaEstoqueFiscalEFisico*>(e.get()) != nullptr, t == "fiscal");
        EXPECT_EQ(dynamic_cast<compartilhado::TEstrategiaEstoqueExcetoProdutos*>(e.get()) != nullptr, t == "exceto");
        // The fiscal strategy works by default on sector 1001, the twin of sector 1, which is why
        // later tests read 1001 when they ask it for the current stock.
        EXPECT_EQ(e->GetSetorPadrao(), t == "fiscal" ? 1001 : 1);
    }
}

// ---------------------------------------------------------------- available stock

TEST_F(EstoqueTest, GuardedDebitNeverTakesTheSectorBelowZero) {
    // Five units are there, so a validated debit of 6 must be refused as a whole. Committing
    // straight after the error shows that the refused call left no partial change in the sector or
    // in the total. The following debit of exactly 5 must pass, as the guard allows reaching zero.
    InserirProduto("100");
    InserirEstoque("100", 1, 5);
    Estacao s;
    const std::string erro = Erro([&] { s.estoque->BaixarDisponivel("100", kEmpresa, -6, 1, true); });
    EXPECT_EQ(erro,
              "Não foi possível atualizar o estoque do produto 100. Produto não encontrado no setor 1 ou quantidade "
              "insuficiente");
    s.Commit();
    EXPECT_DOUBLE_EQ(Setor("100", 1), 5);
    EXPECT_DOUBLE_EQ(Total("100"), 5);

    s.estoque->BaixarDisponivel("100", kEmpresa, -5, 1, true);
    s.Commit();
    EXPECT_DOUBLE_EQ(Setor("100", 1), 0);
    EXPECT_DOUBLE_EQ(Total("100"), 0);
}

// The sector starts at 0, so a validated debit of 0.00005 would be refused if it counted as a
// debit; it falls under the tolerance and passes. The debit of 2 passes because validation is off.
TEST_F(EstoqueTest, TinyNegativeQuantityIsNotADebitAndUnvalidatedDebitGoesThrough) {
    InserirProduto("101");
    InserirEstoque("101", 1, 0);
    Estacao s;
    s.estoque->BaixarDisponivel("101", kEmpresa, -0.00005, 1, true);
    s.estoque->BaixarDisponivel("101", kEmpresa, -2, 1, false);
    s.Commit();
    // The margin accepts anything from about -2.0002 to -2, so the check doesn't depend on how the
    // tiny quantity of 0.00005 is rounded when it is stored.
    EXPECT_NEAR(Setor("101", 1), -2.0001, 0.00011);
    // A missing sector row fails even without validation.
    EXPECT_NE(Erro([&] { s.estoque->BaixarDisponivel("101", kEmpresa, 1, 7, false); }).find("no setor 7"),
              std::string::npos);
}

// The sign of the quantity decides the type of the movement: +4 is written as E and -3 as S, with
// the sign kept in the quantity. The stock goes 10 + 4 - 3 + 0 = 11.
TEST_F(EstoqueTest, MovimentarWritesOneMovementRowOfTheRightType) {
    InserirProduto("102");
    InserirEstoque("102", 1, 10);
    Estacao s;
    const rtl::TDateTime dia = rtl::EncodeDate(2024, 5, 10);
    // The first three Variants end up as customer, invoice number and supplier, as the queries
    // below show. Swapping them would still compile.
    s.estoque->Movimentar("102", kEmpresa, dia, 4, 1, true, Variant(12), Variant("NF1"), Variant::Null(),
                          Variant::Null(), "ENTRADA", kUsuarioProdutos, false, 0);
    s.estoque->Movimentar("102", kEmpresa, dia, -3, 1, true, Variant::Null(), Variant::Null(), Variant(5),
                          Variant::Null(), "SAIDA", kUsuarioProdutos, false, 0);
    // An adjustment of zero still writes its movement. Zero isn't positive, so the type is S, and
    // the adjustment flag is T, while Movimentar above leaves it F.
    s.estoque->AjustarEstoque("102", kEmpresa, dia, 0, 1, "ZERO", kUsuarioProdutos);
    s.Commit();
    EXPECT_DOUBLE_EQ(Setor("102", 1), 11);
    EXPECT_DOUBLE_EQ(Total("102"), 11);
    // In SQL a null operand makes the whole concatenation null, so the query lists just the
    // columns this movement fills, and one left empty by mistake fails the comparison.
    EXPECT_EQ(ValorFora("select atipomov || '|' || nqtdemov || '|' || acodcliente || '|' || anumnota || '|' || ajuste "
                        "|| '|' || acodusuario from movestoq where aobservacao = 'ENTRADA'")
                  .AsString(),
              "E|4.0000|12|NF1|F|7");
    EXPECT_EQ(ValorFora("select atipomov || '|' || nqtdemov || '|' || acodfornecedor from movestoq where aobservacao "
                        "= 'SAIDA'")
                  .AsString(),
              "S|-3.0000|5");
    EXPECT_EQ(ValorFora("select atipomov || ajuste from movestoq where aobservacao = 'ZERO'").AsString(), "ST");
}

// ---------------------------------------------------------------- reservations

TEST_F(EstoqueTest, ReservationMovesStockAndRecordsItPerOrderWithTheOrdersStation) {
    // Two reservations of one order add up in a single figure: available 10 - 3 - 2 = 5 and
    // reserved 3 + 2 = 5, in the sector and in the product totals alike. The station recorded is
    // the 4 given to the order, not something taken from the station that reserves.
    InserirProduto("110");
    InserirEstoque("110", 1, 10);
    InserirPedido(1, {}, "V", "P", false, 4);
    Estacao s;
    s.estoque->_Reservar("110", kEmpresa, 3, 1, 1, true);
    s.estoque->_Reservar("110", kEmpresa, 2, 1, 1, true);
    // Order 2 doesn't exist, yet this raises nothing because the quantity is below the tolerance.
    // With a quantity of 1 a missing order is an error, as the next test shows with order 99.
    s.estoque->_Reservar("110", kEmpresa, 0.000001, 1, 2, true);  // no row for order 2: nothing recorded
    s.Commit();
    EXPECT_DOUBLE_EQ(Setor("110", 1), 5);
    EXPECT_DOUBLE_EQ(Setor("110", 1, "nestoqreserv"), 5);
    EXPECT_DOUBLE_EQ(Total("110"), 5);
    EXPECT_DOUBLE_EQ(Total("110", "nestoqreserv"), 5);
    EXPECT_DOUBLE_EQ(Reserva(1, "110"), 5);
    EXPECT_EQ(Contagem("select sestacao from estoq_reserv where pedido_id = 1"), 4);
    EXPECT_EQ(Contagem("select count(*) from estoq_reserv where pedido_id = 2"), 0);
}

// Three refusals, with three causes: more than the sector holds, order id 0, and an order that
// doesn't exist. The first two messages carry an outer sentence naming product and order, then a
// line break and the cause, and callers may see both parts.
TEST_F(EstoqueTest, RefusedReservationsRaiseTheStockError) {
    InserirProduto("111");
    InserirEstoque("111", 1, 2);
    InserirPedido(1, {});
    Estacao s;
    try {
        s.estoque->_Reservar("111", kEmpresa, 3, 1, 1, true);
        FAIL() << "reserved more than there is";
    } catch (const EEstoqueError& e) {
        EXPECT_STREQ(e.what(),
                     "Ocorreu um erro tentando reservar o estoque do produto 111 pedido id 1\r\nNão foi possível "
                     "reservar a quantidade solicitada do produto 111 no setor 1 pedido id 1 porque não há quantidade "
                     "suficiente no estoque ou o registro não foi encontrado");
    }
    try {
        s.estoque->_Reservar("111", kEmpresa, 1, 1, 0, true);
        FAIL() << "order id 0 accepted";
    } catch (const EEstoqueError& e) {
        EXPECT_STREQ(e.what(),
                     "Ocorreu um erro tentando reservar o estoque do produto 111 pedido id 0\r\nPedido_ID não pode ser "
                     "zero");
    }
    // An order that does not exist: the reservation row cannot be written.
    EXPECT_NE(Erro([&] {
                  s.estoque->_Reservar("111", kEmpresa, 1, 1, 99, true);
              }).find("_Reservar: Não foi possível inserir registro na tabela ESTOQ_RESERV"),
              std::string::npos);
    // Discards whatever the refused calls wrote before they failed, so the sector must be back at
    // its seeded 2 available and 0 reserved.
    s.Rollback();
    EXPECT_DOUBLE_EQ(Setor("111", 1), 2);
    EXPECT_DOUBLE_EQ(Setor("111", 1, "nestoqreserv"), 0);
}

// A negative quantity runs the reservation backwards. From 4 available and 3 reserved, -2 for
// order 1 gives 6 and 1, and -1 for order 2 gives 7 and 0.
TEST_F(EstoqueTest, NegativeReservationGivesStockBack) {
    InserirProduto("112");
    InserirEstoque("112", 1, 4, 3);
    InserirPedido(1, {});
    // The sector already shows 3 reserved; this row says that they belong to order 1. Without it
    // the two records would disagree from the start.
    ExecutarFora(
        "insert into estoq_reserv (acodempresa, acodproduto, sestacao, quant, pedido_id) values ('01', "
        "'112', 1, 3, 1)");
    InserirPedido(2, {});
    Estacao s;
    s.estoque->_Reservar("112", kEmpresa, -2, 1, 1, true);
    s.estoque->_Reservar("112", kEmpresa, -1, 1, 2, true);
    s.Commit();
    EXPECT_DOUBLE_EQ(Setor("112", 1), 7);
    EXPECT_DOUBLE_EQ(Setor("112", 1, "nestoqreserv"), 0);
    EXPECT_DOUBLE_EQ(Reserva(1, "112"), 1);
    // Order 2 had nothing reserved, so its row goes to -1. The rows still sum to the sector's
    // reserved figure: 1 - 1 = 0.
    EXPECT_DOUBLE_EQ(Reserva(2, "112"), -1);
}

// Items are left out for different reasons: 122 because of its product type, although its sector
// holds 10, and the second item of 120 because of its "C" mark, so order 1 reserves 4 of 120 and
// not 6.
TEST_F(EstoqueTest, ReservarPeloPedidoReservesOpenGoodsItemsOnly) {
    InserirProduto("120");
    InserirProduto("121");
    InserirProduto("122", "2");  // a service
    InserirEstoque("120", 1, 10);
    InserirEstoque("121", 1, 1);
    InserirEstoque("122", 1, 10);
    InserirPedido(1, {{"120", 4}, {"121", 3}, {"122", 1}, {"120", 2, "C"}});
    InserirPedido(2, {{"120", 1}}, "V", "P", true);  // invoiced
    Estacao s;
    // Limited to what is available: 4 of 120 and 1 of 121.
    s.estoque->ReservarPeloPedido(1, true, true);
    // Six units of 120 are still free, so it is the invoiced state of order 2, not a lack of
    // stock, that keeps it from reserving. This is skipped quietly, without an error.
    s.estoque->ReservarPeloPedido(2, true, false);
    s.Commit();
    EXPECT_DOUBLE_EQ(Reserva(1, "120"), 4);
    EXPECT_DOUBLE_EQ(Reserva(1, "121"), 1);
    EXPECT_EQ(Contagem("select count(*) from estoq_reserv where acodproduto = '122'"), 0);
    EXPECT_EQ(Contagem("select count(*) from estoq_reserv where pedido_id = 2"), 0);
    EXPECT_DOUBLE_EQ(Setor("121", 1), 0);

    try {
        // An id of zero is treated as a mistake of the caller and raises an assertion, unlike an
        // order with nothing to reserve, which just does nothing.
        s.estoque->ReservarPeloPedido(0, true, false);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_STREQ(e.what(), "pPedidoId não pode ser zero");
    }
}

// Limited and validated, each item takes what the sector holds when its row
// is written, never more: two items of one product share what there is, an
// order read after another station took the last units gets nothing of it,
// and the current stock never goes below zero.
TEST_F(EstoqueTest, ReservarPeloPedidoLimitedNeverTakesMoreThanThereIs) {
    InserirProduto("125");
    InserirEstoque("125", 1, 3);
    InserirPedido(1, {{"125", 2}, {"125", 2}});
    InserirPedido(2, {{"125", 2}});
    // Both transactions are open before either station reserves, so b works in one that began
    // before a's commit. It still sees the sector at 0 thanks to read_committed. Order 1 takes 2
    // for its first item and the remaining 1 for its second, 3 in all.
    Estacao a;
    Estacao b;
    a.estoque->ReservarPeloPedido(1, true, true);
    a.Commit();
    b.estoque->ReservarPeloPedido(2, true, true);
    b.Commit();
    EXPECT_DOUBLE_EQ(Reserva(1, "125"), 3);
    EXPECT_EQ(Contagem("select count(*) from estoq_reserv where pedido_id = 2"), 0);
    EXPECT_DOUBLE_EQ(Setor("125", 1), 0);
    EXPECT_DOUBLE_EQ(Setor("125", 1, "nestoqreserv"), 3);
    EXPECT_DOUBLE_EQ(Total("125"), 0);
}

// Each way of reserving an order whose two items of one product ask more than
// the sector holds (3 units, 2 + 2 asked). Limited, with or without the check,
// the writes are guarded and take what there is, never going below zero.
// Validated and not limited, the guard refuses the item the sector cannot
// cover, naming the product. Neither (a company that sells without stock),
// the stock may go below zero, as intended.
TEST_F(EstoqueTest, ReservarPeloPedidoGoesBelowZeroOnlyWithoutCheckAndWithoutLimit) {
    struct Caso {
        const char* produto;
        int pedido;
        bool validar, limitar;
        double reservado, atual;  // after the call
        bool recusa;
    };
    // With 3 units and two items of 2, the limited cases take 2 and then 1. Without check or limit
    // the second item takes its full 2, giving 3 - 4 = -1. Validated but not limited, the first
    // item leaves 1 and the second is refused. Each case has its own product and order, so their
    // rows don't mix.
    const Caso casos[] = {
        {"127", 11, true, true, 3, 0, false},
        {"128", 12, false, true, 3, 0, false},
        {"129", 13, false, false, 4, -1, false},
        {"12A", 14, true, false, 2, 1, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.produto);
        InserirProduto(c.produto);
        InserirEstoque(c.produto, 1, 3);
        InserirPedido(c.pedido, {{c.produto, 2}, {c.produto, 2}});
        Estacao s;
        std::string recusado;
        try {
            s.estoque->ReservarPeloPedido(c.pedido, c.validar, c.limitar);
        } catch (const EEstoqueInsuficiente& e) {
            recusado = e.Produto();
        }
        // The commit follows a refusal too, which shows that ReservarPeloPedido doesn't undo the
        // items it reserved before the one refused: 2 stay reserved for 12A. A caller that wants
        // all or nothing must roll back itself.
        s.Commit();
        EXPECT_EQ(recusado, c.recusa ? c.produto : "");
        EXPECT_DOUBLE_EQ(Reserva(c.pedido, c.produto), c.reservado);
        EXPECT_DOUBLE_EQ(Setor(c.produto, 1), c.atual);
        EXPECT_DOUBLE_EQ(Setor(c.produto, 1, "nestoqreserv"), c.reservado);
    }
}

// With the reserved flag set and an order id, Movimentar takes the goods from the reserved stock:
// 4 - 3 = 1 in the sector, in the total and in the order's row. The available 5 doesn't change,
// because it went down when the goods were reserved.
TEST_F(EstoqueTest, BaixarReservadoTakesReservedStockOutOfTheOrder) {
    InserirProduto("130");
    InserirEstoque("130", 1, 5, 4);
    InserirPedido(1, {});
    ExecutarFora(
        "insert into estoq_reserv (acodempresa, acodproduto, sestacao, quant, pedido_id) values ('01', "
        "'130', 1, 4, 1)");
    Estacao s;
    s.estoque->Movimentar("130", kEmpresa, rtl::Now(), -3, 1, true, Variant::Null(), Variant::Null(), Variant::Null(),
                          Variant::Null(), "VENDA", kUsuarioProdutos, true, 1);
    s.Commit();
    EXPECT_DOUBLE_EQ(Setor("130", 1, "nestoqreserv"), 1);
    EXPECT_DOUBLE_EQ(Total("130", "nestoqreserv"), 1);
    EXPECT_DOUBLE_EQ(Setor("130", 1), 5);
    EXPECT_DOUBLE_EQ(Reserva(1, "130"), 1);
    // One unit is still reserved in the sector, so the quantity would be covered; the call fails
    // because order 77 has no reservation row.
    EXPECT_EQ(Erro([&] { s.estoque->BaixarReservado("130", kEmpresa, -1, 1, 77); }),
              "Não foi possível baixar os reservados porque o registro não foi encontrado");
}

// Cancelling undoes the reservation on both sides: 140 goes from 4 available and 2 reserved back
// to 6 and 0. The reservation rows are removed, not left at zero, as the final count shows.
TEST_F(EstoqueTest, CancelarReservasDoPedidoGivesEverythingBack) {
    InserirProduto("140");
    InserirProduto("141");
    InserirEstoque("140", 1, 6);
    InserirEstoque("141", 1, 6);
    InserirPedido(1, {{"140", 2}, {"141", 3}});
    Estacao s;
    s.estoque->ReservarPeloPedido(1, true, false);
    s.Commit();
    s.estoque->CancelarReservasDoPedido(kEmpresa, 1);
    s.estoque->CancelarReservasDoPedido(kEmpresa, 55);  // no reservations: nothing to do
    s.Commit();
    EXPECT_DOUBLE_EQ(Setor("140", 1), 6);
    EXPECT_DOUBLE_EQ(Setor("141", 1, "nestoqreserv"), 0);
    EXPECT_DOUBLE_EQ(Total("141"), 6);
    EXPECT_EQ(Contagem("select count(*) from estoq_reserv"), 0);
}

TEST_F(EstoqueTest, CancelarReservasDoPedidoStopsAtTheFirstStockErrorAndUndoesItsWork) {
    InserirProduto("150");
    InserirProduto("151");
    InserirEstoque("150", 1, 6);
    InserirEstoque("151", 1, 6);
    InserirPedido(1, {{"150", 2}, {"151", 3}});
    Estacao s;
    s.estoque->ReservarPeloPedido(1, true, false);
    // Committing first releases the product rows, which the update from outside changes next. An
    // uncommitted change of the station to the same row would conflict with it.
    s.Commit();
    // Another station has taken part of the reserved stock of 151 away.
    ExecutarFora("update produtos_estoque set nestoqreserv = 1 where acodproduto = '151'");
    try {
        s.estoque->CancelarReservasDoPedido(kEmpresa, 1);
        FAIL() << "cancelled reservations of stock that is not reserved";
    } catch (const EEstoqueError& e) {
        EXPECT_STREQ(e.what(),
                     "Ocorreu um erro tentando cancelar as reservas do pedido.\r\nHouve uma tentativa de retirar do "
                     "ESTOQUE RESERVADO do produto 151 uma quantidade superior à quantidade disponível");
    }
    // Committing here instead of rolling back is the point of the test: the failed call must have
    // undone its own work already. Product 150 therefore stays at 6 - 2 = 4 available and 2
    // reserved, even if it was handled before 151 failed.
    s.Commit();
    // Nothing was given back and the reservation rows are all still there.
    EXPECT_DOUBLE_EQ(Setor("150", 1), 4);
    EXPECT_DOUBLE_EQ(Setor("150", 1, "nestoqreserv"), 2);
    EXPECT_DOUBLE_EQ(Reserva(1, "150"), 2);
    EXPECT_DOUBLE_EQ(Reserva(1, "151"), 3);
}

// ---------------------------------------------------------------- initial stock and queries

TEST_F(EstoqueTest, InitializationSetsSectorTotalsAndTheInitialMovement) {
    InserirProduto("160");
    // The last argument leaves the sector row uninitialized, so the row exists but initial stock
    // can still be set on it.
    InserirEstoque("160", 1, 0, 0, false);
    InserirEstoque("160", 2, 0, 0, false);
    Estacao s;
    EXPECT_EQ(Erro([&] { s.estoque->_InicializeEstoque("160", kEmpresa, -1, rtl::Now(), 1, 7); }),
              "Não pode inicializar o estoque com quantidade negativa");
    EXPECT_FALSE(s.estoque->EstoqueInicializado("160", kEmpresa, Variant::Null()));
    // The two initializers order their arguments differently: this one takes sector, date,
    // quantity, while _InicializeEstoque takes quantity, date, sector. The half day added to the
    // date is noon, and the query below expects the movement at plain 2024-03-01, so the time must
    // be dropped.
    s.estoque->InicializarSeNecessario("160", kEmpresa, 1, rtl::EncodeDate(2024, 3, 1) + 0.5, 8, 7);
    s.estoque->InicializarSeNecessario("160", kEmpresa, 1, rtl::Now(), 99, 7);  // already initialized
    // Sector 2 receives 2 units. The total must become 8 + 2 = 10, which fails if the second
    // initialization overwrites the first one's total instead of summing the sectors.
    s.estoque->_InicializeEstoque("160", kEmpresa, 2, rtl::Now(), 2, 7);
    s.Commit();
    EXPECT_TRUE(s.estoque->EstoqueInicializado("160", kEmpresa, 1));
    EXPECT_DOUBLE_EQ(Setor("160", 1), 8);
    EXPECT_DOUBLE_EQ(Setor("160", 1, "nestoqinicial"), 8);
    EXPECT_DOUBLE_EQ(Total("160"), 10);  // the second sector brought the totals from the sums
    EXPECT_EQ(ValorFora("select count(*) from movestoq where acodproduto = '160' and atipomov = 'I' and "
                        "aobservacao = 'Estoque Inicial' and dimplantacao = '2024-03-01'")
                  .AsInt64(),
              1);
    // A Null sector sums over the product's sectors, 8 + 2. An array sums those listed, where
    // sector 3 has no row and adds nothing, and an unknown product gives 0 instead of an error.
    // GetEstoqueAtual reads the default sector alone, hence 8 and not 10.
    EXPECT_DOUBLE_EQ(s.estoque->GetEstoqueSetor("160", kEmpresa, Variant::Null(), teAtual), 10);
    EXPECT_DOUBLE_EQ(s.estoque->GetEstoqueSetor("160", kEmpresa, Variant::Array({2, 3}), teAtual), 2);
    EXPECT_DOUBLE_EQ(s.estoque->GetEstoqueSetor("160", kEmpresa, 1, teInicial), 8);
    EXPECT_DOUBLE_EQ(s.estoque->GetEstoqueSetor("999", kEmpresa, Variant::Null(), teAtual), 0);
    EXPECT_DOUBLE_EQ(s.estoque->GetEstoqueAtual("160", kEmpresa), 8);
}

// Blocked stock is a third figure beside available and reserved. It goes 0 + 5 - 1 - 3 = 1, and
// the 3 released units raise the available stock from 1 to 4. A further release of 2 is refused
// because just 1 is still blocked.
TEST_F(EstoqueTest, BlockedStockEntersLeavesAndBecomesAvailable) {
    InserirProduto("170");
    InserirEstoque("170", 1, 1);
    Estacao s;
    EXPECT_EQ(Erro([&] {
                  s.estoque->EntradaEstoqueBloqueado("170", kEmpresa, 1, rtl::Now(), -1, Variant::Null(),
                                                     Variant::Null(), "", 7);
              }),
              "Quantidade inválida");
    s.estoque->EntradaEstoqueBloqueado("170", kEmpresa, 1, rtl::Now(), 5, Variant("NF9"), Variant(3), "BLOQ", 7);
    s.estoque->SaidaEstoqueBloqueado("170", kEmpresa, 1, rtl::Now(), 1, Variant::Null(), Variant::Null(), "DESBLOQ", 7);
    s.estoque->DisponibilizarEstoque("170", kEmpresa, 3, 1);
    EXPECT_NE(Erro([&] {
                  s.estoque->DisponibilizarEstoque("170", kEmpresa, 2, 1);
              }).find("porque não há quantidade suficiente no estoque \"Ag. marcação de preços\""),
              std::string::npos);
    s.Commit();
    EXPECT_DOUBLE_EQ(Setor("170", 1, "nestoqbloq"), 1);
    EXPECT_DOUBLE_EQ(Setor("170", 1), 4);
    EXPECT_DOUBLE_EQ(Total("170", "nestoqbloq"), 1);
    EXPECT_DOUBLE_EQ(Total("170"), 4);
    // The expected text runs together type E, quantity 5.0000, invoice NF9 and supplier 3.
    EXPECT_EQ(ValorFora("select atipomov || nqtdemov || anumnota || acodfornecedor from movestoq where aobservacao "
                        "= 'BLOQ'")
                  .AsString(),
              "E5.0000NF93");
    EXPECT_EQ(ValorFora("select atipomov || nqtdemov from movestoq where aobservacao = 'DESBLOQ'").AsString(),
              "S-1.0000");
}

// A sector row isn't enough for a transfer; it must also have been initialized. The refused
// attempt must not debit the source either, or sector 1 would end at 1 instead of 3.
TEST_F(EstoqueTest, TransferRequiresBothSectorsInitialized) {
    InserirProduto("180");
    InserirEstoque("180", 1, 5);
    InserirEstoque("180", 2, 0, 0, false);
    Estacao s;
    try {
        s.estoque->TransferirEntreSetores("180", kEmpresa, 1, 2, 2, 7, "TRANSF", false);
        FAIL();
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(), "Estoque 2 não inicializado");
    }
    // Quantity 0 is enough, because being initialized is a state of the sector and doesn't depend
    // on its having stock. The transfer then moves 2 units and leaves the total at 3 + 2 = 5.
    s.estoque->InicializarSeNecessario("180", kEmpresa, 2, rtl::Now(), 0, 7);
    s.estoque->TransferirEntreSetores("180", kEmpresa, 1, 2, 2, 7, "TRANSF", false);
    s.Commit();
    EXPECT_DOUBLE_EQ(Setor("180", 1), 3);
    EXPECT_DOUBLE_EQ(Setor("180", 2), 2);
    EXPECT_DOUBLE_EQ(Total("180"), 5);
}

TEST_F(EstoqueTest, BaixarEstoqueDoPedidoDebitsTheGoodsItemsOfTheOrder) {
    InserirProduto("190");
    InserirProduto("191", "3");  // a service: no stock
    InserirEstoque("190", 1, 10);
    InserirPedido(5, {{"190", 2}, {"190", 1.5}, {"191", 1}});
    Estacao s;
    s.estoque->BaixarEstoqueDoPedido(5, true, 7);
    s.Commit();
    EXPECT_DOUBLE_EQ(Setor("190", 1), 6.5);
    EXPECT_EQ(ValorFora("select aobservacao || '|' || nqtdemov || '|' || atipomov from movestoq where acodproduto = "
                        "'190' and atipomov <> 'I'")
                  .AsString(),
              "FINAL. OF. PED. Nº 001005|-3.5000|S");
    EXPECT_EQ(Contagem("select count(*) from movestoq where acodproduto = '191'"), 0);
}

// ---------------------------------------------------------------- counts and balances

TEST_F(EstoqueTest, ClosingACountTouchesOnlyItsCompany) {
    // Both companies hold the same product code with the same figures, so a statement that
    // filtered by product and forgot the company would change company 02 and be noticed.
    for (const char* empresa : {"01", "02"}) {
        InserirProduto("200", "1", 10, {}, {}, empresa);
        InserirEstoque("200", 1, 5, 1, true, empresa);
        InserirPedido(std::string(empresa) == "01" ? 1 : 2, {}, "V", "P", false, 1, empresa);
        ExecutarFora(
            rtl::Format("insert into estoq_reserv (acodempresa, acodproduto, sestacao, quant, pedido_id) "
                        "values ('%s', '200', 1, 1, %d)",
                        empresa, std::string(empresa) == "01" ? 1 : 2));
    }
    // Puts the products of both companies under count. Closing and cancelling look for this mark
    // and raise an error when the company has none.
    ExecutarFora("update produtos set lbalanco = 'T'");
    Estacao s;
    s.estoque->SetQuantContada("200", "01", 1, rtl::Now(), 8);
    s.estoque->SetQuantContada("200", "02", 1, rtl::Now(), 3);
    EXPECT_EQ(Erro([&] { s.estoque->SetQuantContada("200", "01", 9, rtl::Now(), 1); }),
              "Não foi possível atualizar a quantidade contada do produto 200 no setor 9");
    // The counted 8 replaces the available 5 and the reservations are zeroed. The movement is 8 -
    // 5 = 3, measured against the available stock alone; the reserved unit doesn't enter the
    // difference.
    s.estoque->EncerrarBalanco("01", 7);
    s.Commit();
    auto valor = [](const char* sql) { return Real(sql); };
    EXPECT_DOUBLE_EQ(valor("select nestoqatual from produtos_estoque where acodempresa = '01'"), 8);
    EXPECT_DOUBLE_EQ(valor("select nestoqreserv from produtos_estoque where acodempresa = '01'"), 0);
    EXPECT_DOUBLE_EQ(valor("select quant from estoq_reserv where acodempresa = '01'"), 0);
    EXPECT_EQ(ValorFora("select lbalanco from produtos where acodempresa = '01'").AsString(), "F");
    EXPECT_DOUBLE_EQ(valor("select nestoqatual from produtos where acodempresa = '01'"), 8);
    // The T before AJUSTE is the adjustment flag, not part of the text.
    EXPECT_EQ(ValorFora("select atipomov || nqtdemov || ajuste || aobservacao from movestoq where acodempresa = '01' "
                        "and atipomov <> 'I'")
                  .AsString(),
              "E3.0000TAJUSTE DE ESTOQUE (BALANÇO)");
    // The other company's count goes on untouched.
    EXPECT_EQ(ValorFora("select lbalanco from produtos where acodempresa = '02'").AsString(), "T");
    EXPECT_DOUBLE_EQ(valor("select quant_cont from produtos_estoque where acodempresa = '02'"), 3);
    EXPECT_DOUBLE_EQ(valor("select nestoqatual from produtos_estoque where acodempresa = '02'"), 5);
    EXPECT_DOUBLE_EQ(valor("select quant from estoq_reserv where acodempresa = '02'"), 1);

    // Cancelling drops the counted 3 and the count mark for company 02, which leaves nothing to
    // cancel or close afterwards.
    s.estoque->CancelarBalanco("02");
    s.Commit();
    EXPECT_EQ(ValorFora("select lbalanco from produtos where acodempresa = '02'").AsString(), "F");
    EXPECT_DOUBLE_EQ(valor("select quant_cont from produtos_estoque where acodempresa = '02'"), 0);
    try {
        s.estoque->CancelarBalanco("02");
        FAIL();
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(), "Operação não pode ser realizada: Não há produtos em balanço");
    }
    try {
        // The text is the same as for CancelarBalanco, but the exception type differs:
        // EOperacaoInvalida here, EValidationError there. Code that catches one of them by type
        // won't handle the other.
        s.estoque->EncerrarBalanco("01", 7);
        FAIL();
    } catch (const core::EOperacaoInvalida& e) {
        EXPECT_STREQ(e.what(), "Operação não pode ser realizada: Não há produtos em balanço");
    }
}

TEST_F(EstoqueTest, InitialBalanceCorrections) {
    InserirProduto("210");
    InserirEstoque("210", 1, 10);
    ExecutarFora("insert into inventarios (id, acodempresa, data) values (1, '01', timestamp '2024-02-01 00:00:00')");
    // The inventory item repeats the initial balance of 10, so that the correction can be seen to
    // carry the new balance over to the inventory as well.
    ExecutarFora(
        "insert into inventarios_items (inventario_id, acodempresa, acodproduto, quant) values (1, '01', '210', "
        "10)");
    Estacao s;
    try {
        s.estoque->AlterarSaldoInicial("210", kEmpresa, -1, true, 1);
        FAIL();
    } catch (const core::EArgumentoInvalido& e) {
        EXPECT_STREQ(e.what(),
                     "Não é possível alterar o saldo inicial do produto \"210\". Saldo inicial inválido: "
                     "-1,00");
    }
    try {
        s.estoque->AlterarSaldoInicial("999", kEmpresa, 1, true, 1);
        FAIL();
    } catch (const core::ERecNotFoundError& e) {
        EXPECT_STREQ(e.what(), "Produto não localizado");
    }
    try {
        s.estoque->AlterarSaldoInicial("210", kEmpresa, 1, true, 2);
        FAIL();
    } catch (const core::EOperacaoInvalida& e) {
        EXPECT_STREQ(e.what(), "O estoque do produto \"210\" ainda não foi inicializado");
    }
    // The difference of 0.00005 is within the tolerance, and the log count of 1 below shows that
    // just the next call was recorded.
    s.estoque->AlterarSaldoInicial("210", kEmpresa, 10.00005, true, 1);  // within the tolerance: nothing
    // The difference of 2 is applied in several places, which must stay in step: the sector's
    // current and initial stock, the product total, the initial movement and the inventory item
    // all go from 10 to 12.
    s.estoque->AlterarSaldoInicial("210", kEmpresa, 12, true, 1);
    s.Commit();
    EXPECT_DOUBLE_EQ(Setor("210", 1), 12);
    EXPECT_DOUBLE_EQ(Setor("210", 1, "nestoqinicial"), 12);
    EXPECT_DOUBLE_EQ(Total("210"), 12);
    EXPECT_DOUBLE_EQ(Real("select nqtdemov from movestoq where acodproduto = '210' and atipomov = 'I'"), 12);
    EXPECT_DOUBLE_EQ(Real("select quant from inventarios_items where acodproduto = '210'"), 12);
    EXPECT_EQ(Contagem("select count(*) from log_sys where observacoes like 'Saldo inicial do produto 210%'"), 1);

    // After an exit of 3 the current stock is 9; wanting 11 makes the initial balance 11 + 3.
    s.estoque->Movimentar("210", kEmpresa, rtl::Now(), -3, 1, true, Variant::Null(), Variant::Null(), Variant::Null(),
                          Variant::Null(), "SAIDA", 7, false, 0);
    // The caller gives the wanted current stock and the method works out the initial one: 12 + (11
    // - 9) = 14. The exit of 3 remains, so 14 - 3 = 11.
    s.estoque->AlterarSaldoInicialPeloAtual("210", kEmpresa, 11, 1);
    s.Commit();
    EXPECT_DOUBLE_EQ(Setor("210", 1), 11);
    EXPECT_DOUBLE_EQ(Real("select nqtdemov from movestoq where acodproduto = '210' and atipomov = 'I'"), 14);
}

TEST_F(EstoqueTest, StockOfASectorAtTheEndOfADay) {
    InserirProduto("220");
    InserirEstoque("220", 1, 10);
    // Writes movement rows without touching the sector's stock columns, so the dated results below
    // have to be worked out from the movements.
    auto mov = [](const char* tipo, double q, const char* quando) {
        ExecutarFora(
            rtl::Format("insert into movestoq (dimplantacao, acodempresa, acodproduto, nqtdemov, atipomov, "
                        "setor_id) values (timestamp '%s', '01', '220', %s, '%s', 1)",
                        quando, ProdutosTest::Num(q), tipo));
    };
    mov("E", 5, "2024-03-10 10:00:00");
    mov("S", -2, "2024-03-10 23:59:59");
    mov("S", -4, "2024-03-11 08:00:00");
    Estacao s;
    // The whole day counts, up to its last second: 10 + 5 - 2 = 13, with the exit at 23:59:59
    // included. The next day takes off 4 more and gives 9, and a sector without any row gives 0.
    EXPECT_DOUBLE_EQ(s.estoque->GetEstoqueDoDiaNoSetor("220", kEmpresa, 1, rtl::EncodeDate(2024, 3, 10)), 13);
    EXPECT_DOUBLE_EQ(s.estoque->GetEstoqueDoDiaNoSetor("220", kEmpresa, 1, rtl::EncodeDate(2024, 3, 11)), 9);
    EXPECT_DOUBLE_EQ(s.estoque->GetEstoqueDoDiaNoSetor("220", kEmpresa, 5, rtl::EncodeDate(2024, 3, 11)), 0);
}

// ---------------------------------------------------------------- fiscal and physical

TEST_F(EstoqueTest, FiscalAndPhysicalMirrorsMovementsIntoTheTwinSectors) {
    InserirProduto("300");
    for (int setor : {1, 2, 1000, 1001, 1002, 2000}) InserirEstoque("300", setor, 10, 0, false);
    Estacao s(true);
    const rtl::TDateTime agora = rtl::Now();
    s.estoque->Movimentar("300", kEmpresa, agora, -1, 1, true, Variant::Null(), Variant::Null(), Variant::Null(),
                          Variant::Null(), "S1", 7, false, 0);
    s.estoque->Movimentar("300", kEmpresa, agora, -2, 2, true, Variant::Null(), Variant::Null(), Variant::Null(),
                          Variant::Null(), "S2", 7, false, 0);
    s.estoque->Movimentar("300", kEmpresa, agora, -3, 1000, true, Variant::Null(), Variant::Null(), Variant::Null(),
                          Variant::Null(), "S1000", 7, false, 0);
    s.estoque->Movimentar("300", kEmpresa, agora, -4, 1001, true, Variant::Null(), Variant::Null(), Variant::Null(),
                          Variant::Null(), "S1001", 7, false, 0);
    s.Commit();
    EXPECT_DOUBLE_EQ(Setor("300", 1), 9);
    EXPECT_DOUBLE_EQ(Setor("300", 1001), 5);  // -1 mirrored, -4 of its own
    EXPECT_DOUBLE_EQ(Setor("300", 2), 8);
    EXPECT_DOUBLE_EQ(Setor("300", 1002), 8);  // changed through the hook
    EXPECT_DOUBLE_EQ(Setor("300", 1000), 7);
    EXPECT_DOUBLE_EQ(Setor("300", 2000), 7);
    // Of the mirrored movements, the one on sector 1 also writes a movement row for its twin;
    // those on 2 and 1000 change the twin's stock but keep a single row. Adding up movements by
    // sector therefore doesn't explain the stock of 1002 or 2000.
    EXPECT_EQ(Contagem("select count(*) from movestoq where aobservacao = 'S1'"), 2);
    EXPECT_EQ(Contagem("select count(*) from movestoq where aobservacao = 'S1' and setor_id = 1001"), 1);
    EXPECT_EQ(Contagem("select count(*) from movestoq where aobservacao = 'S2'"), 1);
    EXPECT_EQ(Contagem("select count(*) from movestoq where aobservacao = 'S1000'"), 1);
    EXPECT_EQ(Contagem("select count(*) from movestoq where aobservacao = 'S1001'"), 1);

    s.estoque->AtualizarTotaisProduto("300", kEmpresa);
    s.Commit();
    // Sectors 1 and 2 are left out because their twins already stand for them; counting them too
    // would give 27 + 9 + 8 = 44.
    EXPECT_DOUBLE_EQ(Total("300"), 7 + 5 + 8 + 7);  // sectors 1000, 1001, 1002 and 2000
    EXPECT_DOUBLE_EQ(s.estoque->GetEstoqueAtual("300", kEmpresa), 5);
}

TEST_F(EstoqueTest, FiscalAndPhysicalHoldsReservationsInTheTwin) {
    InserirProduto("310");
    InserirEstoque("310", 1, 10, 0, false);
    InserirEstoque("310", 1001, 10, 0, false);
    InserirPedido(1, {{"310", 4}});
    Estacao s(true);
    // The reservation is held in the twin, so sector 1001 goes to 6 available and 4 reserved,
    // while the physical sector keeps its 10 until the goods leave.
    s.estoque->ReservarPeloPedido(1, true, false);
    s.Commit();
    EXPECT_DOUBLE_EQ(Setor("310", 1001), 6);
    EXPECT_DOUBLE_EQ(Setor("310", 1001, "nestoqreserv"), 4);
    EXPECT_DOUBLE_EQ(Setor("310", 1), 10);
    EXPECT_DOUBLE_EQ(s.estoque->GetEstoqueReservado("310", kEmpresa), 4);
    // Reserved goods leave: reserved of the twin and available of the physical sector go down.
    s.estoque->BaixarReservado("310", kEmpresa, -4, 1, 1);
    s.Commit();
    EXPECT_DOUBLE_EQ(Setor("310", 1001, "nestoqreserv"), 0);
    EXPECT_DOUBLE_EQ(Setor("310", 1), 6);
    EXPECT_DOUBLE_EQ(Reserva(1, "310"), 0);
}

TEST_F(EstoqueTest, FiscalAndPhysicalInitializationRaisesTheTwin) {
    InserirProduto("320");
    InserirEstoque("320", 1, 0, 0, false);
    InserirEstoque("320", 1001, 0, 0, false);
    Estacao s(true);
    // Setting 6 on sector 1 gives the twin the same current and initial stock, plus an initial
    // movement that names the sector it came from. The total is 6, not 12, since only the twin
    // counts towards it.
    s.estoque->InicializarSeNecessario("320", kEmpresa, 1, rtl::Now(), 6, 7);
    s.Commit();
    EXPECT_DOUBLE_EQ(Setor("320", 1), 6);
    EXPECT_DOUBLE_EQ(Setor("320", 1001), 6);
    EXPECT_DOUBLE_EQ(Setor("320", 1001, "nestoqinicial"), 6);
    EXPECT_EQ(ValorFora("select atipomov || '|' || aobservacao from movestoq where setor_id = 1001").AsString(),
              "I|Estoque Inicial Ref.: Setor 1");
    EXPECT_DOUBLE_EQ(Total("320"), 6);
}

// ---------------------------------------------------------------- several stations at once

TEST_F(EstoqueTest, StationsReservingAndMovingTheSameProductKeepStockConsistent) {
    constexpr int kEstacoes = 6;
    constexpr int kOperacoes = 60;
    constexpr double kInicial = 6;  // little stock, so the guards refuse during the run
    InserirProduto("900");
    InserirEstoque("900", 1, kInicial);
    // Each station works on its own order, so the reservations a thread makes can be compared with
    // that order's row at the end.
    for (int i = 1; i <= kEstacoes; ++i) InserirPedido(i, {});
    TEstoqueFactory::Registrar();

    // Guards falhas, which the worker threads fill. Unexpected errors are collected there and
    // reported by the main thread once the stations have finished.
    std::mutex trava;
    std::vector<std::string> falhas;
    std::atomic<int> recusas{0}, colisoes{0}, feitas{0};
    // Indexed by station number from 1, so element 0 stays unused. A thread changes just its own
    // element and the main thread reads them after the joins, so no lock is needed.
    std::vector<double> reservado(kEstacoes + 1, 0.0);
    std::atomic<bool> fim{false};
    std::atomic<double> menor{0};
    // Start value for the running minimum, far above any stock this test can reach.
    menor = 1e9;

    // Another attachment watching the stock columns while the stations work.
    std::thread observador([&] {
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait", "read"});
        // Taking the minimum of the four columns turns the question whether any of them went below
        // zero into a single comparison.
        db::Statement st(*d, tx,
                         "select minvalue(e.nestoqatual, e.nestoqreserv, p.nestoqatual, p.nestoqreserv) from "
                         "produtos_estoque e join produtos p on p.acodproduto = e.acodproduto where e.acodproduto = "
                         "'900' and e.setor_id = 1");
        while (!fim) {
            st.Open();
            if (st.Fetch()) {
                const double v = st.AsDouble(0);
                double m = menor;
                // When the exchange fails, m receives the value now stored, so the condition is
                // tested again against it. The loop needs no body and ends once v is stored or is
                // no longer smaller.
                while (v < m && !menor.compare_exchange_weak(m, v)) {
                }
            }
            st.Close();
            tx.CommitRetaining();
        }
    });

    auto estacao = [&](int n) {
        try {
            // The attachment, transaction and product object are created inside the thread and
            // belong to it alone; the stations meet in the database and nowhere else but in the
            // counters and the failure list.
            auto d = Db().Connect();
            db::Transaction tx(*d, kParametros);
            tx.Start();
            TBaseProdutos produtos(d.get(), &tx, true, false);
            produtos.SetPedido_ID(n);
            // The seed is fixed for each station, but runs aren't identical: the pause after a
            // collision draws from the same generator, so the later operations depend on how the
            // threads interleave.
            std::mt19937 rng(static_cast<unsigned>(n * 7919));
            for (int i = 0; i < kOperacoes; ++i) {
                const int tipo = static_cast<int>(rng() % 5);
                const double q = 1 + static_cast<double>(rng() % 4);
                // A station may give back or deliver no more than its own order holds. With 2
                // reserved and q = 3 the turn is skipped, since it would push the order's row
                // below zero. Skipped turns count neither as done nor as refused.
                if ((tipo == 1 || tipo == 4) && reservado[n] < q) continue;
                // Has no end condition of its own. Success and a final error leave it by break,
                // and a collision that may be retried goes round again by continue. The breaks
                // inside the switch leave just the switch.
                for (int tentativa = 0;; ++tentativa) {
                    try {
                        // Repeated on every attempt, so that a retry after a rollback works on the
                        // product located anew.
                        if (!produtos.Localizar("900")) throw std::runtime_error("produto 900 não encontrado");
                        switch (tipo) {
                            case 0:
                                produtos.Reservar(q);
                                break;
                            case 1:
                                produtos.RecupReserv(q);
                                break;
                            case 2:
                                produtos.MovimentarEstoque("VENDA", rtl::Now(), -q, false);
                                break;
                            case 3:
                                produtos.MovimentarEstoque("COMPRA", rtl::Now(), q, false);
                                break;
                            default:
                                // Delivers goods the order has reserved: the last argument takes q
                                // from the reserved stock, while the sale in case 2 takes it from
                                // the available stock.
                                produtos.MovimentarEstoque("ENTREGA", rtl::Now(), -q, true);
                                break;
                        }
                        tx.CommitRetaining();
                        // The expected balance changes after the commit, so an operation that was
                        // rolled back leaves no trace in it.
                        if (tipo == 0) reservado[n] += q;
                        if (tipo == 1 || tipo == 4) reservado[n] -= q;
                        ++feitas;
                        break;
                    } catch (const std::exception& e) {
                        // Must come before a retry or the next operation, as the transaction may
                        // hold part of the failed work, which a later commit would otherwise make
                        // permanent.
                        tx.RollbackRetaining();
                        const std::string m = e.what();
                        // With nowait, two stations writing the same row get one of these Firebird
                        // errors. They say nothing about stock, so they are told apart from
                        // refusals by their text.
                        const bool colisao = m.find("update conflicts with concurrent update") != std::string::npos ||
                                             m.find("deadlock") != std::string::npos ||
                                             m.find("lock conflict") != std::string::npos;
                        // Attempts 0 to 199 may be retried. A collision on attempt 200 goes on to
                        // the checks below instead, so a station can't loop forever.
                        if (colisao && tentativa < 200) {
                            ++colisoes;
                            // The pause is random, from 200 to 2199 microseconds, so that stations
                            // that collided don't all come back at the same moment.
                            std::this_thread::sleep_for(std::chrono::microseconds(200 + rng() % 2000));
                            continue;
                        }
                        // The message contains the order id, which differs by station, so its
                        // beginning and its cause are checked instead of the whole text. The
                        // movement error has no such part and is compared in full.
                        const bool recusaReserva =
                            m.rfind("Ocorreu um erro tentando reservar o estoque do produto 900 pedido id", 0) == 0 &&
                            m.find("porque não há quantidade suficiente no estoque") != std::string::npos;
                        const bool recusaSaida =
                            m ==
                            "Não foi possível atualizar o estoque do produto 900. Produto não encontrado no "
                            "setor 1 ou quantidade insuficiente";
                        // Running out of stock is an expected result here, as the stations start
                        // with just 6 units between them. Any other error makes the test fail.
                        if (recusaReserva || recusaSaida) {
                            ++recusas;
                        } else {
                            std::lock_guard<std::mutex> l(trava);
                            falhas.push_back(m);
                        }
                        break;
                    }
                }
            }
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> l(trava);
            falhas.push_back(std::string("estação: ") + e.what());
        }
    };
    std::vector<std::thread> estacoes;
    for (int n = 1; n <= kEstacoes; ++n) estacoes.emplace_back(estacao, n);
    // The stations finish before fim is set, so the observer watches for the whole run. Joining it
    // afterwards makes the minimum final before it is checked.
    for (auto& t : estacoes) t.join();
    fim = true;
    observador.join();

    for (const auto& f : falhas) ADD_FAILURE() << f;
    // At most 6 * 60 = 360 operations can succeed, and more than 60 must, so a run that is mostly
    // refusals, skips or failures doesn't pass as a consistent one.
    EXPECT_GT(feitas.load(), kEstacoes * 10);
    EXPECT_GT(recusas.load(), 0) << "no operation was refused: the run did not exercise the guards";
    EXPECT_GE(menor.load(), 0.0);

    // The checks below compare independent records of the same stock. Reserving 3 of the 6 gives 3
    // and 3 with no change in their sum, and delivering 2 of those gives 3 and 1 with a movement
    // of -2, so 3 + 1 = 6 - 2 holds.
    const double atual = Setor("900", 1), reserv = Setor("900", 1, "nestoqreserv");
    EXPECT_GE(atual, 0);
    EXPECT_GE(reserv, 0);
    EXPECT_DOUBLE_EQ(Total("900"), atual);
    EXPECT_DOUBLE_EQ(Total("900", "nestoqreserv"), reserv);
    // Every reservation row matches the stock it took.
    EXPECT_DOUBLE_EQ(Real("select sum(quant) from estoq_reserv where acodproduto = '900'"), reserv);
    for (int n = 1; n <= kEstacoes; ++n) EXPECT_DOUBLE_EQ(Reserva(n, "900"), reservado[n]) << "order " << n;
    // Every unit is accounted for by the movements.
    EXPECT_DOUBLE_EQ(
        atual + reserv,
        kInicial + Real("select sum(nqtdemov) from movestoq where acodproduto = '900' and atipomov <> 'I'"));
}

// The current and reserved stock read together give what the two single reads
// give, for both strategies: a sector row with values, with a Null current
// stock (the reserved one may not be Null), and none at all.
TEST_F(EstoqueTest, CurrentAndReservedTogetherMatchTheSingleReads) {
    InserirProduto("320");
    // Sectors 1 and 1001 hold different figures, so the result shows which one was read: 7.5 and
    // 2.25 for the standard strategy, 3 and 1.125 for the fiscal and physical one.
    InserirEstoque("320", 1, 7.5, 2.25, false);
    InserirEstoque("320", 1001, 3, 1.125, false);
    InserirProduto("321");
    InserirEstoque("321", 1, 0, 4, false);
    // A Null current stock must come out as 0 without losing the reserved 4 that stands in the
    // same row.
    ExecutarFora("update produtos_estoque set nestoqatual = null where acodproduto = '321'");
    InserirProduto("322");  // no sector row
    struct Caso {
        const char* produto;
        bool fiscalEFisico;
        double atual, reservado;
    };
    for (const Caso& c : {Caso{"320", false, 7.5, 2.25}, Caso{"320", true, 3, 1.125}, Caso{"321", false, 0, 4},
                          Caso{"322", false, 0, 0}, Caso{"322", true, 0, 0}}) {
        SCOPED_TRACE(std::string(c.produto) + (c.fiscalEFisico ? " fiscal and physical" : " standard"));
        Estacao s(c.fiscalEFisico);
        // Neither value is expected in any case, so an output the method leaves unset is noticed,
        // also where the right answer is 0.
        double atual = -1, reservado = -1;
        s.estoque->GetEstoqueAtualEReservado(c.produto, kEmpresa, atual, reservado);
        EXPECT_DOUBLE_EQ(atual, c.atual);
        EXPECT_DOUBLE_EQ(reservado, c.reservado);
        // Exact equality is meant here: the joint read must return the very value of the single
        // read, not one that is merely close.
        EXPECT_EQ(atual, s.estoque->GetEstoqueAtual(c.produto, kEmpresa));
        EXPECT_EQ(reservado, s.estoque->GetEstoqueReservado(c.produto, kEmpresa));
    }
}
