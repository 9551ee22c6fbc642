/*
 * Checks that the query factory is one shared object and that its queries are bound to the right
 * connection. Default queries are compared with the global Connection, and the IBX form with a
 * database and transaction opened in the test. The last test stands outside the fixture because it
 * needs Connection to be null.
 */
#include "brevanto/uConsultaFactory.h"

#include <gtest/gtest.h>

#include "ConexaoTeste.h"

using namespace brevanto;

namespace {

class ConsultaFactoryTest : public teste::ConexaoTest {};

}  // namespace

TEST_F(ConsultaFactoryTest, OneFactoryForTheWholeRun) {
    EXPECT_EQ(ConsultaFactory().get(), ConsultaFactory().get());
    EXPECT_NE(std::dynamic_pointer_cast<IConsultaFactoryIBX>(ConsultaFactory()), nullptr);
}

TEST_F(ConsultaFactoryTest, DefaultFormRunsOnTheProcessWideConnection) {
    for (auto q : {ConsultaFactory()->CriarConsulta(), ConsultaFactory()->CriarConsultaPadrao()}) {
        EXPECT_EQ(dynamic_cast<TConsulta&>(*q).Query().GetDatabase(), &Connection->Database());
        EXPECT_EQ(dynamic_cast<TConsulta&>(*q).Query().GetTransaction(), &Connection->Transaction());
        q->SQL().SetText("select current_transaction from rdb$database");
        q->Open();
        // Both statements report the same transaction id, so the query really ran in the default
        // transaction and does not merely point at it.
        EXPECT_EQ(q->Fields()[0].AsInt64(), ValorPadrao("select current_transaction from rdb$database").AsInt64());
    }
}

TEST_F(ConsultaFactoryTest, IbxFormBindsTheGivenDatabaseAndTransaction) {
    auto d = Db().Connect();
    db::Transaction tx(*d, {"concurrency"});
    auto ibx = std::dynamic_pointer_cast<IConsultaFactoryIBX>(ConsultaFactory());
    auto q = ibx->CriarConsultaIBX(*d, tx);
    EXPECT_EQ(dynamic_cast<TConsulta&>(*q).Query().GetTransaction(), &tx);
    q->SQL().SetText("select current_connection from rdb$database");
    q->Open();
    EXPECT_EQ(q->Fields()[0].AsInt64(), d->AttachmentId());
    q->Close();
    tx.Commit();
}

TEST(ConsultaFactoryNoConnectionTest, DefaultQueryWithoutAConnectionFailsWhenRun) {
    ASSERT_EQ(Connection, nullptr);
    auto q = ConsultaFactory()->CriarConsulta();
    q->SQL().SetText("select 1 from rdb$database");
    // Creating the query and setting its text work without a connection; the error comes at Open.
    EXPECT_THROW(q->Open(), db::EDatabaseError);
}
