// Merging waiting orders: the price choice for a product at different prices,
// the orders the merge may take, and the automatic cancellation of a merged
// order, also with two stations merging the same order at once.
#include "roderad/pedido/uMesclagemPedidos.h"
#include "src/brevanto/PedidosTeste.h"

#include <gtest/gtest.h>

#include "db/Firebird.h"
#include "ov_api/uExceptions.h"

namespace roderad {
namespace {

using brevanto::teste::TItemTeste;
using brevanto::teste::TPedidoTeste;

// Builds a merge item with just the fields the merge tests need; the description is derived from
// the product code.
TItemMesclagem Item(const std::string& produto, double qtde, double valor) {
    TItemMesclagem i;
    i.produto = produto;
    i.qtde = qtde;
    i.valorUnit = valor;
    i.descricao = "PRODUTO " + produto;
    return i;
}

// Two orders bring the same product, 2 at 10.00 and 1 at 12.00. The quantities add up to 3 and the
// price follows the chosen type. The mean is weighted by quantity: (2 × 10 + 1 × 12) / 3 = 10.666,
// cut to 10.66, where rounding would give 10.67.
TEST(MesclagemPedidos, PriceChoiceForAProductAtDifferentPrices) {
    struct Caso {
        const char* nome;
        TTipoPrecoMesclagem tipo;
        double preco;
    };
    for (const Caso& c :
         {Caso{"lowest", TTipoPrecoMesclagem::Menor, 10.00}, Caso{"highest", TTipoPrecoMesclagem::Maior, 12.00},
          Caso{"mean, truncated", TTipoPrecoMesclagem::Media, 10.66}}) {
        SCOPED_TRACE(c.nome);
        TMesclagemPedidos m(c.tipo);
        m.AdicionarItem(1, Item("P0002", 2, 10.00));
        m.AdicionarItem(2, Item("P0002", 1, 12.00));
        // Added last although its code sorts first, so the order of the result cannot come from
        // the order of entry. It is also the second item of order 2, which must still be linked
        // only once.
        m.AdicionarItem(2, Item("P0001", 1, 5.00));
        const std::vector<TItemMesclagem> itens = m.Itens();
        ASSERT_EQ(itens.size(), 2u);
        EXPECT_EQ(itens[0].produto, "P0001") << "in product-code order";
        EXPECT_EQ(itens[1].produto, "P0002");
        EXPECT_DOUBLE_EQ(itens[1].qtde, 3);
        EXPECT_NEAR(itens[1].valorUnit, c.preco, 1e-9);
        EXPECT_EQ(m.PedidosVinculados(), (std::vector<std::int32_t>{1, 2}));
    }
}

// The refusal concerns a product that the merge does not hold yet; a zero quantity for a product
// already there is not tried here.
TEST(MesclagemPedidos, ANewProductNeedsAQuantity) {
    TMesclagemPedidos m(TTipoPrecoMesclagem::Media);
    try {
        m.AdicionarItem(1, Item("P0003", 0, 10));
        ADD_FAILURE() << "no refusal";
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(), "Não é possível lançar um novo item com a qtde zero");
    }
}

// Creates orders on the station's own connection. Banco and Tx give that one connection and its
// transaction, so the merge calls of a test share a transaction that the test itself commits or
// rolls back.
class MesclagemTest : public brevanto::teste::PedidosTest {
public:
    // Reservation is switched off, so the only reservation activity a test sees is what the merge
    // reports through its callback.
    int Pedido(const std::string& tipo, const std::string& status, int cliente, std::vector<TItemTeste> itens = {}) {
        TPedidoTeste p;
        p.tipo = tipo;
        p.status = status;
        p.clienteId = cliente;
        p.itens = std::move(itens);
        p.reservar = false;
        return CriarPedido(p);
    }
    static std::string Status(int id) { return Texto(rtl::Format("select status from roderad where id = %d", id)); }
    db::Database& Banco() { return brevanto::Connection->Database(); }
    db::Transaction& Tx() { return brevanto::Connection->Transaction(); }
};

// Only dav and pv qualify: types V and P with status U for customer 2. Each other order fails on
// one point: status A, another customer, type O, or being itself the result of a merge.
TEST_F(MesclagemTest, TheWizardOffersTheCustomersWaitingOrdersThatAreNotMergesThemselves) {
    const int dav = Pedido("V", "U", 2), pv = Pedido("P", "U", 2);
    const int aberto = Pedido("V", "A", 2), outroCliente = Pedido("V", "U", 1), orcamento = Pedido("O", "U", 2);
    const int resultado = Pedido("V", "U", 2);
    // In this table pedido_id is the merging order and pedido_id_orig the one merged into it. This
    // row makes resultado a merge result, which alone keeps it off the list.
    ExecutarFora(rtl::Format("insert into roderad_unificados (pedido_id, pedido_id_orig) values (%d, %d)", resultado,
                             outroCliente));
    std::vector<int> ids;
    for (const TPedidoAUnificar& p :
         PesquisarPedidosAUnificar(Banco(), Tx(), 2, rtl::EncodeDate(2024, 3, 1), rtl::EncodeDate(2024, 3, 5)))
        ids.push_back(p.id);
    EXPECT_EQ(ids, (std::vector<int>{dav, pv}));
    (void)aberto;
    (void)orcamento;
    // Same customer and same orders, but a later period: the list is empty, so the dates do
    // filter.
    EXPECT_TRUE(
        PesquisarPedidosAUnificar(Banco(), Tx(), 2, rtl::EncodeDate(2024, 3, 6), rtl::EncodeDate(2024, 3, 9)).empty());
}

// Order a has one valid and one cancelled item, b one valid item, and c only a cancelled one.
// P0010 remains with 2 + 1 = 3 units at (20 + 12) / 3, cut to 10.66.
TEST_F(MesclagemTest, ItemsAreReadWithoutTheCancelledOnes) {
    const int a = Pedido("V", "U", 2, {{"P0010", 2, 10.0}, {"P0011", 1, 3.0, "C"}});
    const int b = Pedido("V", "U", 2, {{"P0010", 1, 12.0}});
    const int c = Pedido("V", "U", 2, {{"P0012", 1, 7.0, "C"}});
    TMesclagemPedidos m(TTipoPrecoMesclagem::Media);
    for (int id : {a, b, c}) m.AdicionarPedido(Banco(), Tx(), id);
    const std::vector<TItemMesclagem> itens = m.Itens();
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_EQ(itens[0].produto, "P0010");
    EXPECT_DOUBLE_EQ(itens[0].qtde, 3);
    EXPECT_NEAR(itens[0].valorUnit, 10.66, 1e-9);
    EXPECT_EQ(m.PedidosVinculados(), (std::vector<std::int32_t>{a, b}))
        << "an order with only cancelled items is not linked";
}

TEST_F(MesclagemTest, AMergedOrderIsCancelledOnceAndLogged) {
    const int orig = Pedido("V", "U", 2), novo = Pedido("V", "A", 2), outro = Pedido("V", "A", 2);
    // The link between the two orders is written before the cancellation. It is what later tells
    // the merging order novo, which may repeat the call, from outro, which may not.
    ExecutarFora(rtl::Format("insert into roderad_unificados (pedido_id, pedido_id_orig) values (%d, %d)", novo, orig));
    std::vector<std::string> logs;
    std::vector<int> reservas;
    auto log = [&](const std::string& t, int tipo) { logs.push_back(std::to_string(tipo) + " " + t); };
    auto res = [&](std::int32_t id) { reservas.push_back(id); };
    CancelarPedidoUnificado(Banco(), Tx(), orig, novo, 77, res, log);
    // CommitRetaining makes the cancellation permanent but keeps the transaction open, so the next
    // calls can go on using Tx.
    Tx().CommitRetaining();
    EXPECT_EQ(Status(orig), "C");
    EXPECT_EQ(reservas, std::vector<int>{orig});
    // The leading 6 is the log type that the callback received. The cancelled order is shown with
    // ten digits and the merging order's number 77 with six.
    EXPECT_EQ(logs, std::vector<std::string>{rtl::Format(
                        "6 Pedido Nº %.10d Cancelado automaticamente pelo pedido unificado Nº 000077 ", orig)});
    // A later save of the same merging order changes nothing.
    CancelarPedidoUnificado(Banco(), Tx(), orig, novo, 77, res, log);
    EXPECT_EQ(logs.size(), 1u);
    // Another merging order is refused.
    EXPECT_THROW(CancelarPedidoUnificado(Banco(), Tx(), orig, outro, 78, res, log), core::EValidationError);
    // Ends the refused attempt. The cancellation was committed earlier and is not undone by this.
    Tx().RollbackRetaining();
}

// Both stations want orig. The test covers the two moments when B can arrive: while A's work is
// still uncommitted, and after A has committed.
TEST_F(MesclagemTest, TwoStationsMergingTheSameOrderOnlyOneSucceeds) {
    const int orig = Pedido("V", "U", 2), novoA = Pedido("V", "A", 2), novoB = Pedido("V", "A", 2);
    // Station A links and cancels in its transaction (not yet committed).
    db::Statement liga(Banco(), Tx(), "insert into roderad_unificados (pedido_id, pedido_id_orig) values (:p, :o)");
    liga.SetParam("p", novoA);
    liga.SetParam("o", orig);
    liga.Execute();
    // Both callbacks are left empty, so the cancellation must also work when nobody wants the
    // reservation or log calls.
    CancelarPedidoUnificado(Banco(), Tx(), orig, novoA, 1, {}, {});
    // Station B tries the same order at once: refused, its work rolled back.
    {
        // With nowait a lock conflict fails at once. Both stations run in this single thread, so a
        // B that waited for A would never let A reach its commit.
        db::Transaction txB(BancoFora(), {"read_committed", "rec_version", "nowait"});
        txB.Start();
        db::Statement ligaB(BancoFora(), txB,
                            "insert into roderad_unificados (pedido_id, pedido_id_orig) values (:p, :o)");
        ligaB.SetParam("p", novoB);
        ligaB.SetParam("o", orig);
        // The failure comes from the database as B's insert meets A's uncommitted work, so no
        // application error type is expected.
        EXPECT_ANY_THROW(ligaB.Execute());
        txB.Rollback();
    }
    Tx().CommitRetaining();
    // Station B again after A committed: the order is taken.
    {
        db::Transaction txB(BancoFora(), {"read_committed", "rec_version", "nowait"});
        txB.Start();
        // B does not insert a link this time; the refusal must come from the function itself. Read
        // committed lets B's new transaction see that A has already taken the order.
        EXPECT_THROW(CancelarPedidoUnificado(BancoFora(), txB, orig, novoB, 2, {}, {}), core::EValidationError);
        txB.Rollback();
    }
    EXPECT_EQ(Status(orig), "C");
    EXPECT_EQ(Contar(rtl::Format("select count(*) from roderad_unificados where pedido_id_orig = %d", orig)), 1);
}

}  // namespace
}  // namespace roderad
