/*
 * Checks the life of a temporary password against a Firebird test database: stored, replaced,
 * expired, used, refused or discarded. SetUp leaves user 77 with the password "atual" and no
 * passwords or requests waiting, and the tests then drive TSenhasProvisorias through small
 * helpers. A helper that touches the database opens its own transaction on the shared connection
 * and commits it, so the next one reads committed rows. Results are checked both through Usar and
 * by querying the tables directly.
 */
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
    // Clearing senhas_pedidos matters as much as clearing the passwords: requests left by another
    // test would count towards the limit. The upsert puts the password back to "atual" after a
    // test that changed it.
    void SetUp() override {
        banco = Db().Connect();
        Executar("delete from senhas_provisorias");
        Executar("delete from senhas_pedidos");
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
    // Sees only committed data; rec_version with nowait takes the last committed version instead
    // of waiting for a writer.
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
    // Commits whether or not the password was accepted, so anything a refused try wrote would show
    // in the next query.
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
    // Moves the expiry one minute into the past instead of waiting for it. No where clause is
    // needed, since SetUp emptied the table and only user 77 has stored a password.
    Executar("update senhas_provisorias set validade = dateadd(-1 minute to current_timestamp)");
    EXPECT_FALSE(Usar("Segunda002")) << "an expired one opens nothing";
    EXPECT_TRUE(TSenhas::Conferir("atual", Senha()));

    Gravar("Terceira03");
    // Above 22 means at least 23, which leaves room for the time that passes between storing the
    // password and this query.
    EXPECT_GT(Valor("select datediff(hour, current_timestamp, validade) from senhas_provisorias").AsInteger(), 22);
    EXPECT_TRUE(Usar("Terceira03"));
    EXPECT_TRUE(TSenhas::Conferir("Terceira03", Senha())) << "the used one is the password";
    EXPECT_FALSE(TSenhas::Conferir("atual", Senha()));
    EXPECT_EQ(Valor("select count(*) from senhas_provisorias").AsInteger(), 0);
    EXPECT_FALSE(Usar("Terceira03")) << "used once";
}

// Requests are counted per user: beyond the limit in its window the request
// is refused in words and writes nothing (the pending one stays); older
// requests and another user's do not count.
TEST_F(SenhasProvisoriasTest, RequestsBeyondTheLimitAreRefusedAndWriteNothing) {
    Executar("delete from senhas_pedidos");
    // Two requests in 60 minutes, the same figures the refusal message must quote below.
    const TLimitesSenhaProvisoria limites{2, 60};
    // Rolls back before passing the exception on, so the caller can catch the refusal with no
    // transaction left open on the connection.
    const auto pedir = [&](std::int32_t usuario, const std::string& senha) {
        db::Transaction tx(*banco);
        tx.Start();
        try {
            TSenhasProvisorias::Gravar(*banco, tx, usuario, senha, limites);
        } catch (...) {
            tx.Rollback();
            throw;
        }
        tx.Commit();
    };
    // One minute outside the 60-minute window. If it counted, it and "Primeira01" would already
    // make 2 and "Segunda002" would be refused.
    Executar(
        "insert into senhas_pedidos (id, acodusuario, momento) values (gen_id(senhas_pedidos_idgen, 1), 77, "
        "dateadd(-61 minute to current_timestamp))");
    // Another user at his limit.
    Executar(
        "update or insert into usuarios (acodusuario, anomeusuario, tipo) values (78, 'OUTRO', 'U') matching "
        "(acodusuario)");
    // Two fresh requests for user 78 fill his limit; if users were counted together, the very
    // first request of user 77 would fail.
    for (int i = 0; i < 2; ++i)
        Executar(
            "insert into senhas_pedidos (id, acodusuario, momento) values (gen_id(senhas_pedidos_idgen, 1), 78, "
            "current_timestamp)");
    pedir(77, "Primeira01");
    pedir(77, "Segunda002");
    try {
        pedir(77, "Terceira03");
        ADD_FAILURE() << "the third request in the hour was taken";
    } catch (const ELimitePedidosSenha& e) {
        // rfind with position 0 compares only the start of the text, because the time that follows
        // changes from run to run.
        EXPECT_EQ(std::string(e.what()).rfind("Este usuário já pediu 2 senhas provisórias em 60 minutos, o limite. "
                                              "Um novo pedido poderá ser feito a partir de ",
                                              0),
                  0u)
            << e.what();
    }
    EXPECT_FALSE(Usar("Terceira03")) << "the refused one was not stored";
    EXPECT_TRUE(Usar("Segunda002")) << "the pending one stayed";
    // One old and two accepted requests would make 3; a count of 2 shows that the old row was
    // deleted and the refused request added none.
    EXPECT_EQ(Valor("select count(*) from senhas_pedidos where acodusuario = 77").AsInteger(), 2)
        << "the old request is gone";
}

// A temporary password goes when the mail carrying it was refused (only that
// one), when the user logs on with his own password, and when his password
// is changed by any path.
TEST_F(SenhasProvisoriasTest, TheTemporaryPasswordGoesWithARefusedMailTheOwnLogonOrAChangedPassword) {
    // A null pointer picks the overload without a password, which drops whatever is waiting;
    // otherwise only a waiting password equal to the given one is dropped.
    const auto descartar = [&](const std::string* senha) {
        db::Transaction tx(*banco);
        tx.Start();
        if (senha)
            TSenhasProvisorias::Descartar(*banco, tx, 77, *senha);
        else
            TSenhasProvisorias::Descartar(*banco, tx, 77);
        tx.Commit();
    };
    const auto pendentes = [&] { return Valor("select count(*) from senhas_provisorias").AsInteger(); };
    Executar("delete from senhas_pedidos");
    Gravar("Primeira01");
    const std::string outra = "Outra00001";
    descartar(&outra);
    EXPECT_EQ(pendentes(), 1) << "another mail's refusal leaves it";
    const std::string primeira = "Primeira01";
    descartar(&primeira);
    EXPECT_EQ(pendentes(), 0) << "its mail refused";
    Gravar("Segunda002");
    descartar(nullptr);
    EXPECT_EQ(pendentes(), 0) << "the own password used";
    Gravar("Terceira03");
    // Plain SQL, bypassing TSenhasProvisorias: the waiting password must vanish even when no C++
    // code takes part in the change.
    Executar("update usuarios set asenha = :s where acodusuario = 77", {{"s", rtl::Variant(TSenhas::Gerar("nova"))}});
    EXPECT_EQ(pendentes(), 0) << "the password changed";
    EXPECT_FALSE(Usar("Terceira03"));
}

}  // namespace
}  // namespace brevanto
