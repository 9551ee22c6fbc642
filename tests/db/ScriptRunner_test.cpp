/*
 * Checks how the text of an SQL script is cut into statements and how those statements run against
 * a database. The first two tests call SplitScript on literals, without a database, and fix the
 * text of the statements and, in the first, their starting lines. The last one passes whole
 * scripts to RunScript and reads the table back, including after a script that fails part of the
 * way through.
 */
#include "dbcreate/ScriptRunner.h"

#include <gtest/gtest.h>

#include "db/Firebird.h"
#include "support/TestDatabase.h"

namespace {

using dbcreate::SplitScript;

TEST(ScriptRunner, SplitsOnTheCurrentTerminator) {
    const char* script =
        "/* header ; comment */\n"
        "CREATE TABLE A (X INTEGER); -- trailing ; comment\n"
        "INSERT INTO A VALUES (1);\n"
        "INSERT INTO B VALUES ('a;b', \"Q;\");\n"
        "COMMIT WORK;\n"
        "set term ^ ;\n"
        "CREATE TRIGGER T FOR A BEFORE INSERT AS\n"
        "BEGIN\n"
        "  NEW.X = 1;\n"
        "END^\n"
        "SET TERM ; ^\n"
        "SET AUTODDL ON;\n"
        "SELECT 1 FROM RDB$DATABASE\n";
    auto s = SplitScript(script);
    // Five statements remain: COMMIT WORK, both SET TERM lines and SET AUTODDL are not handed on.
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].text, "CREATE TABLE A (X INTEGER)");
    EXPECT_EQ(s[0].line, 2);
    EXPECT_EQ(s[1].text, "INSERT INTO A VALUES (1)");
    EXPECT_EQ(s[1].line, 3);
    // Terminators inside single or double quotes belong to the text and do not end the statement.
    EXPECT_EQ(s[2].text, "INSERT INTO B VALUES ('a;b', \"Q;\")");
    EXPECT_EQ(s[2].line, 4);
    EXPECT_EQ(s[3].text, "CREATE TRIGGER T FOR A BEFORE INSERT AS\nBEGIN\n  NEW.X = 1;\nEND");
    EXPECT_EQ(s[3].line, 7);
    EXPECT_EQ(s[4].text, "SELECT 1 FROM RDB$DATABASE");  // last statement without terminator
}

TEST(ScriptRunner, MultiCharacterTerminatorAndEmptyScript) {
    EXPECT_TRUE(SplitScript("").empty());
    // Comments and stray terminators alone produce no empty statements.
    EXPECT_TRUE(SplitScript("  -- only a comment\n/* and another */ ;;").empty());
    auto s = SplitScript("SET TERM !! ;\nEXECUTE BLOCK AS BEGIN END!!\nSET TERM ; !!\nX;");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].text, "EXECUTE BLOCK AS BEGIN END");
    EXPECT_EQ(s[1].text, "X");
}

class ScriptRunnerDb : public testsupport::DatabaseTest {};

TEST_F(ScriptRunnerDb, RunsStatementsAndReportsTheFailingLine) {
    auto d = Db().Connect();
    dbcreate::RunScript(*d,
                        "CREATE TABLE S1 (ID INTEGER NOT NULL PRIMARY KEY, N VARCHAR(10));\n"
                        "SET TERM ^ ;\n"
                        "CREATE TRIGGER S1_BI FOR S1 BEFORE INSERT AS BEGIN NEW.N = 'trg'; END^\n"
                        "SET TERM ; ^\n"
                        "INSERT INTO S1 (ID) VALUES (1);\n",
                        "s1.sql");
    db::Transaction tx(*d);
    db::Statement q(*d, tx, "select N from S1 where ID = 1");
    q.Open();
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.AsString(0), "trg");
    tx.Commit();

    try {
        dbcreate::RunScript(*d, "INSERT INTO S1 (ID) VALUES (2);\n\nINSERT INTO NOPE VALUES (1);\n", "bad.sql");
        FAIL() << "no error";
    } catch (const db::EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("bad.sql:3: ", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("NOPE"), std::string::npos) << e.what();
        EXPECT_NE(e.GdsCode(), 0);
    }
    // Statements before the failing one are committed.
    db::Statement c(*d, tx, "select count(*) from S1");
    c.Open();
    ASSERT_TRUE(c.Fetch());
    // One row comes from the first script and one from the statement before the failure.
    EXPECT_EQ(c.AsInteger(0), 2);
}

}  // namespace
