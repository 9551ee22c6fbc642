/*
 * Checks TRoderad_Cheques, which keeps the cheques of an order: the text that sums up their terms,
 * and the saving and reopening of one cheque. The static PrazosDosCheques reads through the
 * connection it is given, while the second test works on an object opened for an order.
 */
#include "brevanto/dmRoderad_Cheques.h"

#include <gtest/gtest.h>

#include "PedidosTeste.h"

namespace brevanto {
namespace {

using teste::PedidosTest;

class TRoderadChequesTest : public PedidosTest {};

TEST_F(TRoderadChequesTest, PrazosDosChequesCountsWholeDaysFromTheIssueDate) {
    const int id = CriarPedido({});  // issued 05/03/2024 14:07:09
    // Dates count without their time: 04/04 at 08:00 is 29 days and 18 hours after the issue but
    // gives 30. The date 30 days before the issue also gives 30, without a sign, and the issue day
    // gives 0.
    for (const char* data :
         {"2024-04-04 08:00:00", "2024-05-04 23:00:00", "2024-02-04 10:00:00", "2024-03-05 00:00:00"})
        ExecutarFora(
            rtl::Format("insert into roderad_cheques (pedido_id, data, valor) values (%d, '%s', 10)", id, data));
    EXPECT_EQ(TRoderad_Cheques::PrazosDosCheques(Connection->Database(), Connection->Transaction(), id), "30/60/30/0");
    EXPECT_EQ(TRoderad_Cheques::PrazosDosCheques(Connection->Database(), Connection->Transaction(), CriarPedido({})),
              "");
    // The same read in a database and transaction the caller gives.
    auto outra = teste::NovaConexao(Db().Name());
    EXPECT_EQ(TRoderad_Cheques::PrazosDosCheques(outra->Database(), outra->Transaction(), id), "30/60/30/0");
    EXPECT_EQ(TRoderad_Cheques::PrazosDosCheques(outra->Database(), outra->Transaction(), CriarPedido({})), "");
}

TEST_F(TRoderadChequesTest, ANewInstalmentGetsItsIdFromTheDatabase) {
    const int id = CriarPedido({});
    TRoderad_Cheques cheques(BancoPadrao(), TransacaoPadrao());
    // The order has no cheques yet; opening it provides the dataset that Append needs.
    cheques.AbrirPorPedido(id, rtl::Variant::Null());
    cheques.Append();
    cheques.FieldByName("pedido_id").SetAsInteger(id);
    cheques.FieldByName("data").SetAsDateTime(rtl::EncodeDate(2024, 6, 1));
    cheques.FieldByName("valor").SetAsFloat(25.5);
    cheques.FieldByName("gerado_contasreceb").SetAsString("F");
    cheques.Gravar();
    Connection->Transaction().CommitRetaining();
    EXPECT_EQ(Contar(rtl::Format("select count(*) from roderad_cheques where pedido_id = %d and id is not null", id)),
              1);
    // Reopened so that the id is the one stored in the table.
    cheques.AbrirPorPedido(id, rtl::Variant::Null());
    const int chequeId = cheques.FieldByName("id").AsInteger();
    EXPECT_TRUE(cheques.ExisteCheque(chequeId));
    // ExisteCheque leaves the query closed, so the order must be opened again before fields are
    // read.
    EXPECT_FALSE(cheques.qryDados.Active());
    EXPECT_TRUE(cheques.AbrirPorPedido(id, chequeId));
    EXPECT_EQ(rtl::FormatDateTime("dd/mm/yyyy", cheques.GetDataCheque()), "01/06/2024");
}

}  // namespace
}  // namespace brevanto
