/*
 * Checks how a connection module hands out transactions: one default transaction shared through
 * its standard session, and separate ones for sessions and new connections made on request. The
 * tests write rows to T_CONN through one session and count them from outside, so a row shows up in
 * the count once its transaction has committed. They also pin ownership: what happens to pending
 * work and to held objects when a session, a query or the connection itself goes away. Generator
 * calls are checked at the end, both as statement text and against the database.
 */
#include "brevanto/dmConnection.h"

#include <gtest/gtest.h>

#include "ConexaoTeste.h"
#include "brevanto/uConsultas.h"
#include "db/Firebird.h"

using namespace brevanto;
using brevanto::teste::ConexaoTest;

namespace {

// The tests compare this list with Params() as a vector, so the order of the three entries matters
// as well as their names.
const std::vector<std::string> kPadrao = {"read_committed", "rec_version", "nowait"};

class ConnectionTest : public ConexaoTest {
public:
    static void SetUpTestSuite() {
        PrepararBanco({"create table T_CONN (ID integer not null primary key, NOME varchar(30))"});
    }

protected:
    // Rows committed by an earlier test would break the counts and could collide on the primary
    // key, so the table is emptied before each test. The retaining commit closes off work left in
    // the default transaction while keeping that transaction active, which the first test relies
    // on.
    void SetUp() override {
        ExecutarFora("delete from T_CONN");
        Connection->Transaction().CommitRetaining();
    }
    // Reads from outside the sessions under test, so uncommitted rows are not counted. Tests use
    // it to tell a commit from a rollback.
    static std::int64_t ContarFora() { return ValorFora("select count(*) from T_CONN").AsInt64(); }
    // Leaves the row uncommitted in the transaction of the session passed in, and the caller
    // decides its fate. ID is the primary key, so a test must use a fresh id for each row it
    // keeps. A failed ASSERT leaves this helper but not the calling test.
    static void Inserir(IConnectionSession& s, int id) {
        auto q = s.CriarConsulta();
        q->SQL().SetText("insert into T_CONN (ID, NOME) values (:ID, :NOME)");
        q->ParamByName("ID").SetAsInteger(id);
        q->ParamByName("NOME").SetAsString("Nome");
        q->Execute();
        ASSERT_EQ(q->RowsAffected(), 1);
    }
};

}  // namespace

TEST_F(ConnectionTest, DefaultTransactionIsActiveWhileConnectedAndSessionUsesIt) {
    ASSERT_TRUE(Connection->Conectado());
    EXPECT_EQ(Connection->Transaction().Params(), kPadrao);
    EXPECT_TRUE(Connection->Transaction().InTransaction());
    // Committed retaining all day: renewed at each such commit.
    EXPECT_TRUE(Connection->Transaction().RenewOnCommitRetaining());
    EXPECT_FALSE(Connection->CriarSessao()->Transaction().RenewOnCommitRetaining());
    auto s = Connection->SessaoPadrao();
    ASSERT_NE(s, nullptr);
    // Addresses are compared, not contents: the standard session must expose the connection's own
    // transaction and database objects.
    EXPECT_EQ(&s->Transaction(), &Connection->Transaction());
    EXPECT_EQ(&s->Database(), &Connection->Database());
    EXPECT_STREQ(TConnection::Name(), "Connection");
}

TEST_F(ConnectionTest, CriarSessaoParameters) {
    struct Caso {
        std::string texto;
        std::vector<std::string> esperado;
    };
    // The text carries one parameter per line, so "concurrency\r\nwait" must come back as the two
    // entries "concurrency" and "wait", in that order.
    const Caso casos[] = {
        {"", kPadrao},
        {"read_committed\r\nrec_version\r\nnowait", kPadrao},
        {"concurrency\r\nwait", {"concurrency", "wait"}},
    };
    for (const Caso& c : casos) {
        auto s = Connection->CriarSessao(c.texto);
        EXPECT_EQ(s->Transaction().Params(), c.esperado) << c.texto;
        EXPECT_FALSE(s->Transaction().InTransaction()) << "the session's transaction is not started";
        EXPECT_NE(&s->Transaction(), &Connection->Transaction());
    }
    // The name is misspelt on purpose, with one "t". The error must come from CriarSessao itself,
    // before any transaction is started.
    EXPECT_THROW(Connection->CriarSessao("read_commited"), db::EClientError) << "unknown parameter name";
}

// Row 1 is committed and row 2 is rolled back, so the outside count goes 0, 1 and stays 1 after
// the final Commit. Both retaining calls must leave the transaction active, whereas the plain
// Commit ends it.
TEST_F(ConnectionTest, SessionCommitIsSeenByOthersAndDefaultTransactionIsNotTouched) {
    auto s = Connection->CriarSessao();
    s->StartTransaction();
    Inserir(*s, 1);
    EXPECT_EQ(ContarFora(), 0);
    s->CommitRetaining();
    EXPECT_EQ(ContarFora(), 1);
    EXPECT_TRUE(s->Transaction().InTransaction());
    Inserir(*s, 2);
    s->RollbackRetaining();
    EXPECT_TRUE(s->Transaction().InTransaction());
    s->Commit();
    EXPECT_FALSE(s->Transaction().InTransaction());
    EXPECT_EQ(ContarFora(), 1);
    EXPECT_TRUE(Connection->Transaction().InTransaction());
}

// The two lines given here must take the place of the session's earlier parameters instead of
// being added to them, and the same call starts the transaction.
TEST_F(ConnectionTest, StartTransactionComParametrosReplacesTheLines) {
    auto s = Connection->CriarSessao();
    s->StartTransactionComParametros("concurrency\r\nnowait");
    EXPECT_EQ(s->Transaction().Params(), (std::vector<std::string>{"concurrency", "nowait"}));
    EXPECT_TRUE(s->Transaction().InTransaction());
    s->Rollback();
}

TEST_F(ConnectionTest, ReleasingASessionWithAnActiveTransactionRollsItBack) {
    {
        // The session is released at the closing brace without a commit, so row 1 must be gone by
        // the time it is counted.
        auto s = Connection->CriarSessao();
        s->StartTransaction();
        Inserir(*s, 1);
    }
    EXPECT_EQ(ContarFora(), 0);
    EXPECT_TRUE(Connection->Transaction().InTransaction()) << "the default transaction is not the session's";
}

TEST_F(ConnectionTest, QueryObjectKeepsItsSessionTransactionAlive) {
    std::shared_ptr<IConsulta> q;
    {
        auto s = Connection->CriarSessao();
        s->StartTransaction();
        Inserir(*s, 7);
        // The query has to share ownership of the session's transaction. If it held a plain
        // reference, the Open below would run on a transaction already released at the end of this
        // block.
        q = s->CriarConsulta();
    }
    // The session is gone from the caller's hands but its query object still works in its transaction.
    q->SQL().SetText("select count(*) from T_CONN");
    // The count is 1 because the query reads inside the transaction that inserted row 7, although
    // nobody else can see that row yet.
    q->Open();
    EXPECT_EQ(q->Fields()[0].AsInteger(), 1);
    q.reset();
    EXPECT_EQ(ContarFora(), 0) << "releasing the last holder rolls the work back";
}

// Uses a second connection, so that dropping it does not disturb the one shared by the fixture.
// Row 3 must not come back after the reconnect, and the standard session is null while
// disconnected.
TEST_F(ConnectionTest, DisconnectRollsBackTheDefaultTransaction) {
    auto c = teste::NovaConexao(Db().Name());
    Inserir(*c->SessaoPadrao(), 3);
    EXPECT_EQ(ContarFora(), 0);
    c->Desconectar();
    EXPECT_FALSE(c->Conectado());
    EXPECT_EQ(c->SessaoPadrao(), nullptr);
    EXPECT_FALSE(c->Transaction().InTransaction());
    c->Conectar();
    EXPECT_EQ(ValorPadrao("select count(*) from T_CONN").AsInt64(), 0);
    EXPECT_EQ(ContarFora(), 0);
}

TEST_F(ConnectionTest, SetDatabaseNameDisconnectsFirst) {
    auto c = teste::NovaConexao(Db().Name());
    Inserir(*c->SessaoPadrao(), 4);
    // The name is the same as before, yet setting it must still disconnect and discard the pending
    // row 4.
    c->SetDatabaseName(Db().Name());
    EXPECT_FALSE(c->Conectado());
    EXPECT_EQ(c->SessaoPadrao(), nullptr);
    EXPECT_EQ(ContarFora(), 0);
}

TEST_F(ConnectionTest, DefaultSessionHeldPastAReconnectLeavesTheNewTransactionAlone) {
    auto c = teste::NovaConexao(Db().Name());
    // This session belongs to the connection's first period. Releasing it after the reconnect must
    // not end the transaction started since, or row 5 would be lost before its commit.
    auto antiga = c->SessaoPadrao();
    c->Desconectar();
    c->Conectar();
    Inserir(*c->SessaoPadrao(), 5);
    antiga.reset();
    EXPECT_TRUE(c->Transaction().InTransaction());
    c->SessaoPadrao()->CommitRetaining();
    EXPECT_EQ(ContarFora(), 1);
}

TEST_F(ConnectionTest, FailedConnectLeavesTheModuleDisconnected) {
    auto [usuario, senha] = teste::Credenciais();
    TConnection c(usuario, senha);
    EXPECT_EQ(c.SessaoPadrao(), nullptr);
    // A suffix is added to the path of the test database so that it names a file that does not
    // exist. The failed attempt must leave no half-open state: not connected and no standard
    // session.
    c.SetDatabaseName("localhost:" + Db().Path() + ".nao-existe");
    EXPECT_THROW(c.Conectar(), db::EDatabaseError);
    EXPECT_FALSE(c.Conectado());
    EXPECT_EQ(c.SessaoPadrao(), nullptr);
}

TEST_F(ConnectionTest, WrongPasswordIsRefusedWithoutShowingIt) {
    auto [usuario, senha] = teste::Credenciais();
    TConnection c(usuario, senha + "x");
    c.SetDatabaseName(Db().Name());
    try {
        c.Conectar();
        FAIL() << "connected with a wrong password";
    } catch (const db::EDatabaseError& e) {
        // Searches the message for the exact password that was sent, including the added "x". An
        // exception of another type would not be caught here and would fail the test.
        EXPECT_EQ(std::string(e.what()).find(senha + "x"), std::string::npos);
    }
    EXPECT_FALSE(c.Conectado());
}

TEST_F(ConnectionTest, SessionThatOutlivesItsConnectionIsDetached) {
    std::shared_ptr<IConnectionSession> s;
    {
        auto c = teste::NovaConexao(Db().Name());
        // The session is kept beyond the block while its connection is destroyed. Row 6 is rolled
        // back with the connection, and later calls must raise EClientError instead of reaching a
        // database object that no longer exists.
        s = c->CriarSessao();
        s->StartTransaction();
        Inserir(*s, 6);
    }
    EXPECT_EQ(ContarFora(), 0);
    EXPECT_THROW(s->StartTransaction(), db::EClientError);
    EXPECT_THROW(s->CriarConsulta(), db::EClientError);
    s.reset();
}

TEST_F(ConnectionTest, GenIdStatementText) {
    EXPECT_EQ(TConnection::GenIdSQL("roderad_idgen", 1), "select gen_id(RODERAD_IDGEN,1) from rdb$database ");
    EXPECT_EQ(TConnection::GenIdSQL("Roderad_IdGen", -5), "select gen_id(RODERAD_IDGEN,-5) from rdb$database ");
    // The generator name becomes part of the statement text, so a string that is not a plain name
    // is refused before any SQL is built from it.
    EXPECT_THROW(TConnection::GenIdSQL("roderad_idgen,1) from rdb$database; --", 1), db::EClientError);
}

TEST_F(ConnectionTest, GenIdAdvancesTheGenerator) {
    // Only differences are compared, so the generator's starting value does not matter. If a is 5,
    // b is 6, a step of 10 gives 16, and a step of 0 reads 16 again without advancing.
    const std::int32_t a = Connection->GenId("roderad_idgen", 1);
    const std::int32_t b = Connection->GenId("roderad_idgen", 1);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(Connection->GenId("roderad_idgen", 10), b + 10);
    EXPECT_EQ(Connection->GenId("roderad_idgen", 0), b + 10);
    EXPECT_THROW(Connection->GenId("gerador_que_nao_existe", 1), db::EDatabaseError);
}

TEST_F(ConnectionTest, CriarNovaConexaoIsIndependent) {
    auto nova = Connection->CriarNovaConexao();
    ASSERT_TRUE(nova->Conectado());
    EXPECT_EQ(nova->Database().DatabaseName(), "localhost:" + Db().Path());
    EXPECT_EQ(nova->Transaction().Params(), kPadrao);
    // Row 8 is pending in the new connection's own transaction, so the first count is 0. It
    // becomes 1 after that connection commits.
    Inserir(*nova->SessaoPadrao(), 8);
    EXPECT_EQ(ValorPadrao("select count(*) from T_CONN").AsInt64(), 0);
    nova->SessaoPadrao()->CommitRetaining();
    Connection->Transaction().CommitRetaining();
    EXPECT_EQ(ValorPadrao("select count(*) from T_CONN").AsInt64(), 1);
}
