// The theme reader on a real database: the column's value, Null and an empty
// parameter table give 0, a wrong database path goes to the failure handler.
#include "roderad/principal/uTemaSistema.h"

#include <gtest/gtest.h>

#include "db/Firebird.h"
#include "support/support/TestDatabase.h"

namespace roderad {
namespace {

class TemaSistemaTest : public testsupport::DatabaseTest {
protected:
    // Commits on its own connection before returning, so a reader connecting afterwards sees the
    // change.
    static void Executar(const std::string& sql) {
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        db::Statement st(*d, tx, sql);
        st.Execute();
        tx.Commit();
    }
    // Builds a new reader per call, so no value carries over from an earlier one. An empty banco
    // selects the test database; with a null erros, failures are dropped.
    int Tema(std::vector<std::string>* erros = nullptr, const std::string& banco = "") {
        TTemaSistema tema(banco.empty() ? Db().Name() : banco, Db().Params(), [erros](const std::exception& e) {
            if (erros) erros->push_back(e.what());
        });
        return tema.ObterTema();
    }
};

TEST_F(TemaSistemaTest, ReadsTheColumnAndTakesNullOrNoRowAsZero) {
    Executar("delete from tabparam");
    std::vector<std::string> erros;
    EXPECT_EQ(Tema(&erros), 0);
    // The row leaves tema_sistema unset, which covers Null as distinct from the empty table above.
    Executar("insert into tabparam (acodempresa) values ('01')");
    EXPECT_EQ(Tema(&erros), 0);
    Executar("update tabparam set tema_sistema = 1");
    EXPECT_EQ(Tema(&erros), 1);
    // 7 must come back unchanged, not reduced to 0 or 1.
    Executar("update tabparam set tema_sistema = 7");
    EXPECT_EQ(Tema(&erros), 7);
    // Proves the zeros above came from the data and not from the failure path.
    EXPECT_TRUE(erros.empty());
}

TEST_F(TemaSistemaTest, AWrongDatabasePathGoesToTheHandlerAndGivesZero) {
    std::vector<std::string> erros;
    EXPECT_EQ(Tema(&erros, "localhost:/nao/existe/roderad.fdb"), 0);
    // Since 0 is also a valid result, the single handler call is what tells a failure apart.
    EXPECT_EQ(erros.size(), 1u);
}

}  // namespace
}  // namespace roderad
