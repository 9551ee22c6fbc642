#pragma once
// Shared by the database tests of the suite layer: a fresh database per suite
// with the process-wide Connection on it, and small helpers to run SQL on an
// attachment of the test's own (to look at the rows as another station would).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "brevanto/dmConnection.h"
#include "brevanto/uConstantes.h"
#include "db/Firebird.h"
#include "support/TestDatabase.h"

namespace brevanto::teste {

// User and password of the test server (the fixture's login lines).
inline std::pair<std::string, std::string> Credenciais() {
    std::string usuario, senha;
    for (const std::string& linha : testsupport::ConnectionParams()) {
        const auto eq = linha.find('=');
        if (eq == std::string::npos) continue;
        const std::string nome = linha.substr(0, eq);
        if (nome == "user_name")
            usuario = linha.substr(eq + 1);
        else if (nome == "password")
            senha = linha.substr(eq + 1);
    }
    return {usuario, senha};
}

// A connected TConnection on the database.
inline std::unique_ptr<TConnection> NovaConexao(const std::string& nomeBanco) {
    auto [usuario, senha] = Credenciais();
    auto c = std::make_unique<TConnection>(usuario, senha);
    c->SetDatabaseName(nomeBanco);
    c->Conectar();
    return c;
}

// Base of a suite on a fresh database: DDL() runs once at set-up, then the
// process-wide Connection is made on the database (and the station's server
// and path point at it); both go at tear-down.
class ConexaoTest : public testsupport::DatabaseTest {
public:
    static void PrepararBanco(const std::vector<std::string>& ddl) {
        DatabaseTest::SetUpTestSuite();
        if (!ddl.empty()) {
            auto d = Db().Connect();
            db::Transaction tx(*d);
            for (const std::string& sql : ddl) {
                tx.Start();
                d->ExecuteImmediate(tx, sql);
                tx.Commit();
            }
        }
        ServidorBancoDados = "localhost:";
        CaminhoBancoDados = Db().Path();
        Connection = NovaConexao(Db().Name());
    }
    static void SetUpTestSuite() { PrepararBanco({}); }
    static void TearDownTestSuite() {
        Connection.reset();
        ServidorBancoDados.clear();
        CaminhoBancoDados.clear();
        DatabaseTest::TearDownTestSuite();
    }

    // The process-wide connection's database and default transaction, handed
    // to the business objects the tests make.
    static db::Database* BancoPadrao() { return &Connection->Database(); }
    static db::Transaction* TransacaoPadrao() { return &Connection->Transaction(); }
    // Runs a statement on a new attachment of its own and commits it.
    static std::int64_t ExecutarFora(const std::string& sql) {
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        db::Statement st(*d, tx, sql);
        st.Execute();
        const std::int64_t n = st.RowsAffected();
        tx.Commit();
        return n;
    }
    // Whether another attachment runs the change at once, in a transaction
    // that does not wait: false when another transaction holds a row it
    // changes. The change is rolled back.
    static bool AlteravelFora(const std::string& sql) {
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        try {
            db::Statement st(*d, tx, sql);
            st.Execute();
        } catch (const db::EDatabaseError& e) {
            if (!e.IsUpdateConflict()) throw;
            return false;
        }
        tx.Rollback();
        return true;
    }
    // The first column of the first row, read by another attachment (sees
    // committed work only). Null when there is no row.
    static rtl::Variant ValorFora(const std::string& sql) {
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        db::Statement st(*d, tx, sql);
        st.Open();
        rtl::Variant v = st.Fetch() ? st.Value(0) : rtl::Variant::Null();
        st.Close();
        tx.Commit();
        return v;
    }
    // The same read inside the process-wide default transaction.
    static rtl::Variant ValorPadrao(const std::string& sql) {
        db::Statement st(Connection->Database(), Connection->Transaction(), sql);
        st.Open();
        rtl::Variant v = st.Fetch() ? st.Value(0) : rtl::Variant::Null();
        st.Close();
        return v;
    }
};

}  // namespace brevanto::teste
