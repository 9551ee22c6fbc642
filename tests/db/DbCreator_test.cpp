#include "dbcreate/DbCreator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "db/Firebird.h"
#include "dbcreate/DemoData.h"
#include "support/TestDatabase.h"

namespace {

namespace fs = std::filesystem;

class SchemaTest : public testsupport::DatabaseTest {};

TEST_F(SchemaTest, DatabaseSpeaksIso8859_1) {
    auto d = Db().Connect();
    db::Transaction tx(*d);
    db::Statement q(*d, tx, "select trim(RDB$CHARACTER_SET_NAME) from RDB$DATABASE");
    q.Open();
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.AsString(0), "ISO8859_1");
}

// PEDIDOS is RODERAD under a second name: rows written through either are the same rows.
TEST_F(SchemaTest, PedidosViewIsTheOrderTable) {
    auto d = Db().Connect();
    db::Transaction tx(*d);
    db::Statement ins(*d, tx,
                      "insert into PEDIDOS (NUMERO, TIPO, STATUS, NOMECLIENTE, VALORPEDIDO) "
                      "values (:n, 'P', 'A', :nome, :v) returning ID");
    ins.SetParam("n", 77);
    ins.SetParam("nome", "Conceição");
    ins.SetParam("v", rtl::Currency::FromRaw(123450));  // 12,345 is kept as 12,35
    ins.Execute();
    const std::int64_t id = ins.AsInt64(0);
    EXPECT_GT(id, 0);  // the trigger takes it from RODERAD_IDGEN

    db::Statement upd(*d, tx, "update RODERAD set STATUS = 'F' where ID = :id");
    upd.SetParam("id", id);
    upd.Execute();
    EXPECT_EQ(upd.RowsAffected(), 1);

    db::Statement q(*d, tx, "select STATUS, NOMECLIENTE, VALORPEDIDO, MODIFY from PEDIDOS where ID = :id");
    q.SetParam("id", id);
    q.Open();
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.AsString(0), "F");
    EXPECT_EQ(q.AsString(1), "Conceição");
    EXPECT_EQ(q.AsCurrency(2).raw, 123500);
    EXPECT_EQ(q.AsInteger(3), 0);

    db::Statement del(*d, tx, "delete from PEDIDOS where ID = :id");
    del.SetParam("id", id);
    del.Execute();
    EXPECT_EQ(del.RowsAffected(), 1);
    EXPECT_GT(db::GenId(*d, tx, "roderad_idgen", 0), 0);
    tx.Rollback();
}

// Every column of RODERAD is visible through PEDIDOS.
TEST_F(SchemaTest, PedidosHasEveryColumnOfRoderad) {
    auto d = Db().Connect();
    db::Transaction tx(*d);
    auto columns = [&](const char* rel) {
        db::Statement q(*d, tx,
                        "select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :r "
                        "order by RDB$FIELD_NAME");
        q.SetParam("r", rel);
        q.Open();
        std::vector<std::string> out;
        while (q.Fetch()) out.push_back(q.AsString(0));
        return out;
    };
    auto t = columns("RODERAD");
    EXPECT_FALSE(t.empty());
    EXPECT_EQ(columns("PEDIDOS"), t);
}

TEST_F(SchemaTest, DemoDataFillsTheOrdersByScale) {
    auto d = Db().Connect();
    dbcreate::GenerateDemoData(*d, 1);
    db::Transaction tx(*d);
    db::Statement q(*d, tx, "select count(*), count(distinct TIPO), min(ID) from PEDIDOS");
    q.Open();
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.AsInteger(0), 200);
    EXPECT_EQ(q.AsInteger(1), 5);
    EXPECT_GT(q.AsInteger(2), 0);
    q.Close();
    db::Statement c(*d, tx,
                    "select (select count(*) from solicitacoes_compras), (select count(*) from "
                    "solicitacoes_compras_hist), (select count(*) from unidades_medida), (select max(valor) from "
                    "tbl_sequencias where nome = 'SOLICITACOES_COMPRAS'), (select count(*) from cotacao_itens i where "
                    "not exists (select 1 from cotacao c where c.row_id = i.cotacao_id)) from rdb$database");
    c.Open();
    ASSERT_TRUE(c.Fetch());
    EXPECT_EQ(c.AsInteger(0), 40);
    EXPECT_EQ(c.AsInteger(1), 40);
    EXPECT_EQ(c.AsInteger(2), 6);
    EXPECT_EQ(c.AsInteger(3), 40);
    EXPECT_EQ(c.AsInteger(4), 0);
}

TEST(DbCreator, ScriptsAreOrderedAndHashFollowsTheirText) {
    fs::path dir = fs::temp_directory_path() / ("roderad-schema-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto write = [&](const char* name, const char* text) { std::ofstream(dir / name) << text; };
    write("010_b.sql", "B;");
    write("002_a.sql", "A;");
    write("notes.txt", "x");
    write("README.sql", "x");
    auto scripts = dbcreate::SchemaScripts(dir);
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0].filename(), "002_a.sql");
    EXPECT_EQ(scripts[1].filename(), "010_b.sql");
    auto h1 = dbcreate::SchemaHash(dir);
    EXPECT_EQ(dbcreate::SchemaHash(dir), h1);
    write("010_b.sql", "B2;");
    EXPECT_NE(dbcreate::SchemaHash(dir), h1);
    fs::remove_all(dir);
}

TEST(DbCreator, FailedCreationLeavesNoDatabase) {
    fs::path dir = fs::temp_directory_path() / ("roderad-badschema-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "001_bad.sql") << "CREATE TABLE X (A INTEGER);\nCREATE TABLE X (A INTEGER);\n";
    fs::path file = fs::path(testsupport::TestDbDir()) / ("copy-" + std::to_string(::getpid()) + "-bad.fdb");
    auto creds = dbcreate::Credentials::FromEnvironment();
    EXPECT_THROW(dbcreate::CreateDatabase("localhost:" + file.string(), creds, dir), db::EDatabaseError);
    EXPECT_FALSE(fs::exists(file));
    fs::remove_all(dir);
}

}  // namespace
