/*
 * Drives the rules behind the password boxes against in-memory stores of users and salespeople,
 * with no database and no real waiting. Each test fills rows, builds a rules object over them and
 * checks the returned result together with what was stored, waited or logged. The guard in NoWait
 * keeps the count of wrong passwords per account outside the rules objects, so objects built over
 * the same guard share those counts. The order of the attempts in a test therefore decides which
 * waits it may expect.
 */
#include "forms/uCredenciais.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "brevanto/uTentativasSenha.h"
#include "ov_api/uExceptions.h"

using namespace forms;

namespace {

// Users held in memory; every Localizar is counted so a test can see that Ok
// looked the code up again.
class FakeUsuariosCredenciais final : public IUsuariosCredenciais {
public:
    // The password is kept as plain text and compared exactly. A row left at its defaults is an
    // active user without any right.
    struct Row {
        std::string nome, senha;
        bool inativo = false;
        std::set<std::string> direitos;
    };
    std::map<int, Row> rows;
    // Keyed by user code, so a user has at most one pending password and a newer one replaces it.
    std::map<int, std::string> provisorias;  // pending temporary passwords
    int buscas = 0;

    std::optional<TUsuarioEncontrado> Localizar(std::int32_t codigo) override {
        // Counted before the lookup, so a search for an unknown code counts too.
        ++buscas;
        auto it = rows.find(codigo);
        if (it == rows.end()) return std::nullopt;
        return TUsuarioEncontrado{codigo, it->second.nome, it->second.inativo, ""};
    }
    bool ConferirSenha(std::int32_t codigo, const std::string& senha) override {
        auto it = rows.find(codigo);
        // An unknown code fails in the same way as a wrong password. The comparison is exact,
        // which is why "segredo" does not pass for "Segredo".
        return it != rows.end() && it->second.senha == senha;
    }
    bool TemPermissao(std::int32_t codigo, const std::string& chave) override {
        auto it = rows.find(codigo);
        return it != rows.end() && it->second.direitos.count(chave);
    }
    // The index operator creates a missing row, so writing for an unknown code makes that user
    // exist, with a blank name.
    void GravarSenha(std::int32_t codigo, const std::string& nova) override { rows[codigo].senha = nova; }
    rtl::TDateTime GravarSenhaProvisoria(std::int32_t codigo, const std::string& senha) override {
        provisorias[codigo] = senha;
        // The date is a fixed zero and says nothing about the password just stored.
        return 0;
    }
    void DescartarSenhaProvisoria(std::int32_t codigo, const std::string& senha) override {
        // The entry goes only if it still holds this very password: when "A" was replaced by "B",
        // discarding "A" leaves "B" pending. The count comes first because the index operator
        // would otherwise add an empty entry for the code.
        if (provisorias.count(codigo) && provisorias[codigo] == senha) provisorias.erase(codigo);
    }
    void AnularSenhaProvisoria(const TUsuarioEncontrado& u) override { provisorias.erase(u.codigo); }
    // A temporary password works once. On a match it becomes the user's regular password and the
    // pending entry is removed, so a second call with the same text returns false.
    bool UsarSenhaProvisoria(const TUsuarioEncontrado& u, const std::string& senha) override {
        auto it = provisorias.find(u.codigo);
        if (it == provisorias.end() || it->second != senha) return false;
        rows[u.codigo].senha = senha;
        provisorias.erase(it);
        return true;
    }
};

// Salesperson counterpart of the user store, which also keeps the log rows that the rules write,
// so a test can check their type and text.
class FakeVendedoresCredenciais final : public IVendedoresSenha {
public:
    std::map<int, std::pair<std::string, std::string>> rows;  // nome, senha
    std::vector<std::pair<int, std::string>> log;
    std::optional<TVendedorEncontrado> Localizar(std::int32_t codigo) override {
        auto it = rows.find(codigo);
        if (it == rows.end()) return std::nullopt;
        return TVendedorEncontrado{codigo, it->second.first};
    }
    bool ConferirSenha(std::int32_t codigo, const std::string& senha) override {
        // The count must come first. Without it the index operator would create a row with an
        // empty password for an unknown code, and an empty password would then be accepted.
        return rows.count(codigo) && rows[codigo].second == senha;
    }
    void GravarSenha(std::int32_t codigo, const std::string& nova) override { rows[codigo].second = nova; }
    void RegistrarLog(std::uint8_t tipo, const std::string& texto) override { log.emplace_back(tipo, texto); }
};

// The guard's callbacks hold the address of this object, so a NoWait has to stay where it was
// built: a copy would still record into the first one. The two vectors are declared before the
// guard, so they exist before it and are destroyed after it.
struct NoWait {
    std::vector<int> waits;
    std::vector<std::string> log;
    // The guard handed to the rules: records each wait and system-log row
    // instead of sleeping and writing.
    brevanto::TTentativasSenha guarda{
        [this](int ms) { waits.push_back(ms); },
        [this](const std::string& texto, std::optional<std::int32_t>) { log.push_back(texto); }};
};

}  // namespace

// Two wrong passwords still leave room for a right one at the third try, while a third wrong one
// ends the logon with its own result.
TEST(Credenciais, LogonTwoWrongThenRightLogsOnAndThirdWrongEnds) {
    NoWait nowait;
    FakeUsuariosCredenciais u;
    u.rows[1] = {"ADMIN", "Segredo", false, {}};
    TLogonRegras r(u, &nowait.guarda);
    EXPECT_EQ(r.ConfirmarOk(1, "segredo"), TLogonRegras::Resultado::SenhaInvalida) << "case counts";
    EXPECT_EQ(r.ConfirmarOk(1, "x"), TLogonRegras::Resultado::SenhaInvalida);
    EXPECT_EQ(r.ConfirmarOk(1, "Segredo"), TLogonRegras::Resultado::Aceito);
    EXPECT_EQ(r.Usuario()->nome, "ADMIN");

    // The success above cleared the guard's count for this user, so a, b and c are the first,
    // second and third failures in a row.
    TLogonRegras r2(u, &nowait.guarda);
    EXPECT_EQ(r2.ConfirmarOk(1, "a"), TLogonRegras::Resultado::SenhaInvalida);
    EXPECT_EQ(r2.ConfirmarOk(1, "b"), TLogonRegras::Resultado::SenhaInvalida);
    EXPECT_EQ(r2.ConfirmarOk(1, "c"), TLogonRegras::Resultado::TentativasEsgotadas);
}

TEST(Credenciais, OkLooksTheCodeUpAgainAndRefusesInactiveOrUnknownUsers) {
    NoWait nowait;
    FakeUsuariosCredenciais u;
    u.rows[1] = {"ANA", "1", false, {}};
    u.rows[2] = {"BETO", "2", false, {}};
    TLogonRegras r(u, &nowait.guarda);
    ASSERT_TRUE(r.SairCodigo(1));
    int before = u.buscas;
    // The code box was changed to 2 without leaving it (Ctrl+Enter): Ok checks 2.
    EXPECT_EQ(r.ConfirmarOk(2, "1"), TLogonRegras::Resultado::SenhaInvalida);
    // Only an increase is required, so the rules may look the code up more than once.
    EXPECT_GT(u.buscas, before);
    EXPECT_EQ(r.ConfirmarOk(2, "2"), TLogonRegras::Resultado::Aceito);
    EXPECT_EQ(r.Usuario()->codigo, 2);

    u.rows[2].inativo = true;  // made inactive after the code box was left
    // The password is still right, so only the flag read by the fresh lookup can cause this
    // refusal.
    EXPECT_EQ(r.ConfirmarOk(2, "2"), TLogonRegras::Resultado::Inativo);
    // An unknown code gets a result of its own instead of passing as a wrong password.
    EXPECT_EQ(r.ConfirmarOk(9, ""), TLogonRegras::Resultado::NaoCadastrado);
}

TEST(Credenciais, HiddenWordMatchesOnlyAsTheFirstTypedCharacters) {
    FakeUsuariosCredenciais u;
    TLogonRegras r(u);
    bool hit = false;
    // Each call tells whether that key completed the word, and hit keeps only the answer for the
    // last key.
    for (char c : std::string("vimuRQ")) hit = r.TeclaOculta(c);
    EXPECT_TRUE(hit);
    // A match empties the buffer, so the next key starts a new attempt.
    EXPECT_EQ(r.BufferOculto(), "");

    TLogonRegras r2(u);
    hit = false;
    for (char c : std::string("1vimuRQ")) hit = r2.TeclaOculta(c);
    EXPECT_FALSE(hit) << "typing the operator code first prevents the match";
    // The second argument clears what was typed so far. Without this call the leading 1 would stay
    // in the buffer and the next loop could not match.
    r2.TeclaOculta(0, true);
    for (char c : std::string("vi-muRQ")) hit = r2.TeclaOculta(c);
    EXPECT_TRUE(hit) << "characters other than letters and digits are not added";
    // The match above emptied the buffer, so this word starts at the first position and fails by
    // its case alone.
    for (char c : std::string("VIMURQ")) hit = r2.TeclaOculta(c);
    EXPECT_FALSE(hit) << "case counts";
}

TEST(Credenciais, AuthorisationChecksPasswordRightAndSlowsRepeatedFailures) {
    NoWait nowait;
    FakeUsuariosCredenciais u;
    u.rows[5] = {"SUPER", "pw", false, {"P_CANC_PEDI"}};
    u.rows[6] = {"CAIXA", "pw", false, {}};
    TAutorizacaoRegras r(u, "P_CANC_PEDI", &nowait.guarda);
    // The password is right but the user lacks the right. The try belongs to account 6, so it does
    // not shift the waits expected for account 5.
    EXPECT_EQ(r.ConfirmarOk(6, "pw"), TAutorizacaoRegras::Resultado::SemPermissao);
    EXPECT_EQ(r.ConfirmarOk(5, "x"), TAutorizacaoRegras::Resultado::SenhaInvalida);
    EXPECT_EQ(r.ConfirmarOk(5, "y"), TAutorizacaoRegras::Resultado::SenhaInvalida);
    // A third wrong password gives the same result as the first: unlike the logon, this box does
    // not end after three.
    EXPECT_EQ(r.ConfirmarOk(5, "z"), TAutorizacaoRegras::Resultado::SenhaInvalida);
    // These bring user 5 to eight failures in a row. The waits are 1000 before the third try, 2000
    // and 4000 before the next two, then 8000 before each later try, the accepted one included.
    for (int i = 0; i < 5; ++i) r.ConfirmarOk(5, "w");
    EXPECT_EQ(r.ConfirmarOk(5, "pw"), TAutorizacaoRegras::Resultado::Aceito);
    EXPECT_EQ(r.Usuario()->nome, "SUPER");
    // No wait before the first two tries, then 1 s, 2 s, 4 s and at most 8 s.
    ASSERT_GE(nowait.waits.size(), 5u);
    EXPECT_EQ(nowait.waits[0], 1000);
    EXPECT_EQ(nowait.waits[1], 2000);
    EXPECT_EQ(nowait.waits[2], 4000);
    EXPECT_EQ(nowait.waits.back(), 8000);
    // The account is identified by kind, code and name together.
    EXPECT_EQ(nowait.guarda.Falhas({brevanto::TContaSenha::TTipo::Usuario, 5, "SUPER"}), 0)
        << "a success clears the count";
    u.rows[5].inativo = true;
    EXPECT_EQ(r.ConfirmarOk(5, "pw"), TAutorizacaoRegras::Resultado::Inativo);
}

TEST(Credenciais, SalespersonPasswordAndChange) {
    NoWait nowait;
    FakeVendedoresCredenciais v;
    v.rows[3] = {"CARLOS", ""};
    TSenhaVendedorRegras r(v, "Alterar senha do vendedor", &nowait.guarda);
    EXPECT_EQ(r.Conferir(3, ""), TSenhaVendedorRegras::Resultado::Aceito)
        << "an empty stored password takes an empty one";
    EXPECT_EQ(r.Conferir(4, ""), TSenhaVendedorRegras::Resultado::NaoCadastrado);

    using A = TSenhaVendedorRegras::ResultadoAlteracao;
    EXPECT_EQ(r.Alterar(3, "errada", "n", "n"), A::SenhaAnteriorNaoConfere);
    // The two Conferir calls above left no row in this log, so the single row comes from the
    // refused change.
    ASSERT_EQ(v.log.size(), 1u);
    // A refused change is logged with type 1 and a completed one with type 4. The code is padded
    // to three digits in the text, so 3 becomes 003.
    EXPECT_EQ(v.log[0].first, 1);
    EXPECT_EQ(v.log[0].second,
              "Tentativa de alteração de senha do vendedor 003-CARLOS malsucedida: Senha anterior não confere");
    // The confirmation must match exactly, case included. Nothing is stored on a mismatch, which
    // is why the next call can still give the empty password as the old one.
    EXPECT_EQ(r.Alterar(3, "", "nova", "Nova"), A::ConfirmacaoNaoConfere);
    EXPECT_EQ(r.Alterar(3, "", "nova", "nova"), A::Alterada);
    EXPECT_EQ(v.rows[3].second, "nova");
    EXPECT_EQ(v.log.back(), (std::pair<int, std::string>{4, "Senha do vendedor 003-CARLOS alterada"}));
    // An empty new password is refused, the right old one notwithstanding.
    EXPECT_EQ(r.Alterar(3, "nova", "", ""), A::NovaSenhaVazia);
    EXPECT_EQ(v.rows[3].second, "nova");
}

// Every box's check goes through the one guard: the wrong passwords of an
// account are counted whatever box and whichever object of the rules they
// were typed in (a box closed and opened again is a new object), each is
// written to the system log naming the box and the account, and the next try
// for that account waits longer; another account, or a salesperson with the
// same code, keeps its own count; the right password clears it.
TEST(Credenciais, EveryBoxCountsLogsAndSlowsTheWrongPasswordsOfAnAccount) {
    FakeUsuariosCredenciais u;
    u.rows[1] = {"ADMIN", "Segredo", false, {"P_CANC_PEDI"}};
    u.rows[2] = {"BETO", "b", false, {}};
    FakeVendedoresCredenciais v;
    v.rows[1] = {"CARLOS", "1234"};
    // One box under test: the box name and the account text expected in the system log, and a
    // function that makes a single attempt with the given password.
    struct Caso {
        const char* nome;
        const char* caixa;
        const char* conta;
        std::function<bool(NoWait&, const std::string& senha)> tentar;  // true when accepted
    };
    // The functions refer to u and v above, so every case works on the same rows. That is harmless
    // here because no attempt changes them.
    const std::vector<Caso> casos = {
        {"logon", "Acesso ao Sistema", "usuário 001-ADMIN",
         [&](NoWait& n, const std::string& senha) {
             TLogonRegras r(u, &n.guarda);
             return r.ConfirmarOk(1, senha) == TLogonRegras::Resultado::Aceito;
         }},
        {"the logon's password change", "Alteração de Senha", "usuário 001-ADMIN",
         [&](NoWait& n, const std::string& senha) {
             TLogonRegras r(u, &n.guarda);
             // The lookup result is used without a check, which relies on row 1 having been filled
             // above.
             return r.ConferirSenhaAnterior(*u.Localizar(1), senha);
         }},
        {"authorisation", "Autorizar operação", "usuário 001-ADMIN",
         [&](NoWait& n, const std::string& senha) {
             TAutorizacaoRegras r(u, "P_CANC_PEDI", &n.guarda);
             return r.ConfirmarOk(1, senha) == TAutorizacaoRegras::Resultado::Aceito;
         }},
        {"salesperson", "Senha do Vendedor/Recepcionista", "vendedor 001-CARLOS",
         [&](NoWait& n, const std::string& senha) {
             TSenhaVendedorRegras r(v, "Senha do Vendedor/Recepcionista", &n.guarda);
             return r.Conferir(1, senha) == TSenhaVendedorRegras::Resultado::Aceito;
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new guard for each case, so counts, waits and log rows start from nothing.
        NoWait n;
        // True only when the account text starts with the word, since the search is limited to
        // position 0.
        const bool vendedor = std::string(c.conta).rfind("vendedor", 0) == 0;
        const std::string certa = vendedor ? "1234" : "Segredo";
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(c.tentar(n, "xyz987"));
        EXPECT_EQ(n.waits, (std::vector<int>{1000, 2000, 4000})) << "no wait before the first two tries";
        ASSERT_EQ(n.log.size(), 5u);
        // The fifth row carries the count reached by the fifth failure.
        EXPECT_EQ(n.log[4], std::string("Senha incorreta em \"") + c.caixa + "\": " + c.conta +
                                ", 5 tentativa(s) errada(s) seguida(s)");
        // Another user, and the account of the other kind with the same
        // code, wait nothing.
        TLogonRegras outro(u, &n.guarda);
        EXPECT_EQ(outro.ConfirmarOk(2, "x"), TLogonRegras::Resultado::SenhaInvalida);
        if (vendedor) {
            EXPECT_EQ(outro.ConfirmarOk(1, "x"), TLogonRegras::Resultado::SenhaInvalida);
        } else {
            TSenhaVendedorRegras outroVendedor(v, "Digite a senha", &n.guarda);
            EXPECT_EQ(outroVendedor.Conferir(1, "x"), TSenhaVendedorRegras::Resultado::SenhaInvalida);
        }
        // Still the three waits from before: the tries for the other accounts added none.
        EXPECT_EQ(n.waits.size(), 3u);
        // The right password waits too, then clears the count.
        EXPECT_TRUE(c.tentar(n, certa));
        // This is the sixth try after five failures, so it waits 8 s and becomes the fourth entry.
        EXPECT_EQ(n.waits.back(), 8000);
        EXPECT_FALSE(c.tentar(n, "xyz987"));
        EXPECT_FALSE(c.tentar(n, "xyz987"));
        // Two failures after the success add no wait. Had the count stayed at five, both of them
        // would have waited.
        EXPECT_EQ(n.waits.size(), 4u) << "after the right one, the count starts again";
        // The password that was typed must not show up in any log row.
        for (const std::string& linha : n.log) EXPECT_EQ(linha.find("xyz987"), std::string::npos) << linha;
    }
}

TEST(Credenciais, PauseTableAndTemporaryPasswords) {
    // Pauses in milliseconds for steps 0 to 7, from 15 seconds up to one hour.
    int expected[] = {15000, 30000, 60000, 180000, 300000, 900000, 1800000, 3600000};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(TempoPausaProtecao(i), expected[i]);
    // A step beyond either end of the table throws instead of falling back to the nearest pause.
    EXPECT_THROW(TempoPausaProtecao(8), core::EValidationError);
    EXPECT_THROW(TempoPausaProtecao(-1), core::EValidationError);
    std::string a = GerarSenhaTemporaria(), b = GerarSenhaTemporaria();
    EXPECT_EQ(a.size(), 10u);
    EXPECT_NE(a, b);
}
