#include "brevanto/uSenhasProvisorias.h"

#include <gtest/gtest.h>

#include <string>

#include "brevanto/uSenhas.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "support/support/TestDatabase.h"

namespace brevanto {
namespace {

class SenhasProvisoriasTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override {
        banco = Db().Connect();
        Executar("delete from senhas_provisorias");
        Executar(
            "update or insert into usuarios (acodusuario, anomeusuario, asenha, tipo) values (77, 'PROVISORIA', "
            ":s, 'U') matching (acodusuario)",
            {{"s", rtl::Variant(TSenhas::Gerar("atual"))}});
    }
    void Executar(const std::string& sql, db::NamedValues valores = {}) {
        db::Transaction tx(*banco);
        tx.Start();
        db::Run(*banco, tx, sql, valores);
        tx.Commit();
    }
    rtl::Variant Valor(const std::string& sql) {
        db::Transaction tx(*banco, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        rtl::Variant v = db::ReadValue(*banco, tx, sql);
        tx.Commit();
        return v;
    }
    void Gravar(const std::string& senha) {
        db::Transaction tx(*banco);
        tx.Start();
        TSenhasProvisorias::Gravar(*banco, tx, 77, senha);
        tx.Commit();
    }
    bool Usar(const std::string& senha) {
        db::Transaction tx(*banco);
        tx.Start();
        const bool usada = TSenhasProvisorias::Usar(*banco, tx, 77, senha);
        tx.Commit();
        return usada;
    }
    std::string Senha() { return Valor("select asenha from usuarios where acodusuario = 77").AsString(); }
    std::unique_ptr<db::Database> banco;
};

// The temporary password waits beside the user's own, stored only as a hash;
// a new one replaces it; an expired one opens nothing; the one used becomes
// the user's password and waits no more.
TEST_F(SenhasProvisoriasTest, TheTemporaryPasswordWaitsBesideTheOwnOneUntilUsedOrExpired) {
    Gravar("Primeira01");
    EXPECT_TRUE(TSenhas::Conferir("atual", Senha())) << "the own password stays";
    EXPECT_EQ(Valor("select senha from senhas_provisorias where acodusuario = 77").AsString().find("Primeira01"),
              std::string::npos)
        << "never the password itself";
    Gravar("Segunda002");
    EXPECT_FALSE(Usar("Primeira01")) << "a new request replaces the waiting one";
    EXPECT_FALSE(Usar("atual"));
    Executar("update senhas_provisorias set validade = dateadd(-1 minute to current_timestamp)");
    EXPECT_FALSE(Usar("Segunda002")) << "an expired one opens nothing";
    EXPECT_TRUE(TSenhas::Conferir("atual", Senha()));

    Gravar("Terceira03");
    EXPECT_GT(Valor("select datediff(hour, current_timestamp, validade) from senhas_provisorias").AsInteger(), 22);
    EXPECT_TRUE(Usar("Terceira03"));
    EXPECT_TRUE(TSenhas::Conferir("Terceira03", Senha())) << "the used one is the password";
    EXPECT_FALSE(TSenhas::Conferir("atual", Senha()));
    EXPECT_EQ(Valor("select count(*) from senhas_provisorias").AsInteger(), 0);
    EXPECT_FALSE(Usar("Terceira03")) << "used once";
}

}  // namespace
}  // namespace brevanto
