/*
 * Covers the user data object: which rows each lookup can see, how rights are merged from a user
 * and its groups, how passwords are stored and checked, and what a save writes to the log. The
 * fixture seeds one set of users, a group and permission rows for the whole suite, and the cases
 * refer to them by code. Positioning with Localizar also loads the rights unless that is switched
 * off, as the password cases do. The global Usuarios stands for whoever is logged on and decides
 * the name written in the log.
 */
#include "brevanto/dmUsuarios.h"

#include <gtest/gtest.h>

#include "PessoasTeste.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uSenhas.h"
#include "db/Firebird.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uUtils.h"

using namespace brevanto;

namespace {

class UsuariosTest : public teste::PessoasTest {
public:
    static void SetUpTestSuite() {
        PrepararPessoas();
        // Each password is "senha" plus the code, stored as a hash: user 1 has "senha1".
        auto usuario = [](int codigo, const char* nome, const char* empresa, const char* tipo) {
            ExecutarFora(std::string("insert into USUARIOS (ACODUSUARIO, ANOMEUSUARIO, ACODEMPRESA, TIPO, ASENHA) "
                                     "values (") +
                         std::to_string(codigo) + ", '" + nome + "', '" + empresa + "', '" + tipo + "', '" +
                         TSenhas::Gerar("senha" + std::to_string(codigo)) + "')");
        };
        usuario(0, "ADMIN", "01", "U");
        usuario(1, "ANA", "01", "U");
        usuario(2, "BETO", "02", "U");
        usuario(3, "SEM DIREITOS", "01", "U");
        usuario(50, "GERENTES", "01", "G");
        // Moves the generator past the codes written by hand in these tests, the highest being 60,
        // so a generated code cannot collide with them.
        ExecutarFora("set generator USUARIOS_IDGEN to 100");
        // Puts ANA (1) in the group GERENTES (50), which is itself a row of USUARIOS with type G.
        ExecutarFora("insert into USUARIOS_GRUPOS (USUARIO_ID, GRUPO_ID) values (1, 50)");
        ExecutarFora(
            "insert into TABPERM (ACODUSUARIO, ACODPROGRAMA, LACESSAR, LCONSULTAR) values (1, 'P_FAZER_DAV', "
            "'T', 'T')");
        // This key is not in the permission catalog, so the row must have no effect even though it
        // grants access.
        ExecutarFora("insert into TABPERM (ACODUSUARIO, ACODPROGRAMA, LACESSAR) values (1, 'CHAVE_INEXIST', 'T')");
        // The group denies access to a key the user holds directly and adds deletion. Merging must
        // keep the user's own access.
        ExecutarFora(
            "insert into TABPERM (ACODUSUARIO, ACODPROGRAMA, LACESSAR, LEXCLUIR) values (50, 'P_FAZER_DAV', "
            "'F', 'T')");
        ExecutarFora(
            "insert into TABPERM (ACODUSUARIO, ACODPROGRAMA, LACESSAR, LIMPRIMIR) values (50, 'CLIENTES', "
            "'T', 'T')");
    }
};

// Returns -1 for a key that is not in the loaded list, which keeps it apart from a key present
// with no rights, 0.
std::int32_t Direitos(TUsuarios& u, const char* chave) {
    auto p = u.Permissoes().Find(chave);
    return p ? p->GetDireitos() : -1;
}

}  // namespace

TEST_F(UsuariosTest, RightsComeFromTheUserAndItsGroupsForCatalogKeysOnly) {
    TUsuarios u(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(u.Localizar(rtl::Variant(1)));
    // The two sources are combined bit by bit: 32 + 8 + 4 = 44. The group's 'F' for access takes
    // nothing away from the user's 'T'.
    EXPECT_EQ(Direitos(u, "P_FAZER_DAV"), 32 | 8 | 4) << "own access and view, delete from the group";
    EXPECT_EQ(Direitos(u, "CLIENTES"), 32 | 16) << "granted only through the group";
    EXPECT_EQ(Direitos(u, "CHAVE_INEXIST"), -1) << "keys outside the catalog are skipped";
    EXPECT_TRUE(u.Permissoes().HasPermission("CLIENTES"));

    // User 3 has no permission rows and belongs to no group, so the list is empty, not filled with
    // zero entries.
    ASSERT_TRUE(u.Localizar(rtl::Variant(3)));
    EXPECT_EQ(u.Permissoes().Count(), 0);
    EXPECT_FALSE(u.Permissoes().HasPermission("P_FAZER_DAV"));

    // User 0 has no permission rows either, yet receives every catalog key with all 31 non-sign
    // bits set.
    ASSERT_TRUE(u.Localizar(rtl::Variant(0)));
    EXPECT_EQ(u.Permissoes().Count(), CatalogoPermissoes().Count());
    EXPECT_EQ(Direitos(u, "P_FAZER_DAV"), 0x7FFFFFFF);
}

TEST_F(UsuariosTest, LoadingSwitchAndHandler) {
    TUsuarios u(BancoPadrao(), TransacaoPadrao());
    int chamadas = 0;
    u.SetOnPermissoesCarregadas([&](TCustomUsuarios&) { ++chamadas; });
    // Must be set before Localizar, which would otherwise load the rights while positioning.
    u.SetCarregarPermissoes(false);
    ASSERT_TRUE(u.Localizar(rtl::Variant(1)));
    EXPECT_EQ(u.Permissoes().Count(), 0);
    u.SetCarregarPermissoes(true);
    // The row is already current, so the rights are loaded for it without another Localizar.
    u.AtualizarPermissoes();
    EXPECT_GT(u.Permissoes().Count(), 0);
    // A lower bound only: the handler may run more often without failing the case.
    EXPECT_GE(chamadas, 2);
}

TEST_F(UsuariosTest, LocalizarSeesTheCompanysUsersAbrirPorNomeAnyRow) {
    TUsuarios u(BancoPadrao(), TransacaoPadrao());
    u.SetCarregarPermissoes(false);
    EXPECT_FALSE(u.Localizar(rtl::Variant(2))) << "another company";
    EXPECT_FALSE(u.Localizar(rtl::Variant(50))) << "a group";
    // The name is matched regardless of case and of company: BETO belongs to 02. The next line
    // finds a group the same way.
    EXPECT_TRUE(u.AbrirPorNome("beto"));
    EXPECT_TRUE(u.AbrirPorNome("gerentes"));
    // The quotes are part of the name searched for, so no row matches.
    EXPECT_FALSE(u.AbrirPorNome("x' or '1'='1"));
    // Existe ignores the company, unlike Localizar, but still leaves groups out, as the next line
    // shows.
    EXPECT_TRUE(u.Existe(rtl::Variant(2)));
    EXPECT_FALSE(u.Existe(rtl::Variant(50)));
    EXPECT_TRUE(TUsuarios::ExisteNome(Connection->Database(), Connection->Transaction(), "ANA"));
    std::string nome;
    EXPECT_TRUE(TUsuarios::NomeDoUsuario(Connection->Database(), Connection->Transaction(), rtl::Variant(1), nome));
    EXPECT_EQ(nome, "ANA");
    // A code that is not a number raises instead of returning false, so callers passing text must
    // be ready for both outcomes.
    EXPECT_THROW(u.Localizar(rtl::Variant("1 or 1=1")), core::EArgumentoInvalido);
    u.AbrirLista("ANOMEUSUARIO", 0);
    // The three are codes 0, 1 and 3. BETO is in company 02 and GERENTES is a group.
    EXPECT_EQ(u.DataSet().RecordCount(), 3);
}

TEST_F(UsuariosTest, PasswordsAreHashedAndComparedNeverReadBack) {
    TUsuarios u(BancoPadrao(), TransacaoPadrao());
    u.SetCarregarPermissoes(false);
    ASSERT_TRUE(u.Localizar(rtl::Variant(1)));
    EXPECT_TRUE(u.ConferirSenha("senha1"));
    EXPECT_FALSE(u.ConferirSenha("SENHA1"));
    u.Edit();
    u.SetASenha("nova");
    // Hashing happens on assignment, before Gravar, so the field does not hold the plain password
    // even while the row is being edited.
    EXPECT_TRUE(TSenhas::EhHash(u.FieldByName("ASENHA").AsString()));
    u.Gravar();
    const std::string gravada = ValorPadrao("select asenha from usuarios where acodusuario = 1").AsString();
    EXPECT_EQ(gravada.find("nova"), std::string::npos);
    EXPECT_TRUE(TSenhas::Conferir("nova", gravada));
}

// A password the previous program stored scrambled works once; the row then
// holds the hash and the scrambled form is refused from then on.
TEST_F(UsuariosTest, AScrambledPasswordIsAcceptedOnceAndStoredAsTheHash) {
    const std::string antiga = core::ScrambleText("velha'1");
    {
        auto d = Db().Connect();
        // Read committed with record versions sees what others have committed; nowait makes a lock
        // conflict fail at once instead of blocking the test.
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        db::Statement st(*d, tx,
                         "insert into USUARIOS (ACODUSUARIO, ANOMEUSUARIO, ACODEMPRESA, TIPO, ASENHA) "
                         "values (60, 'ANTIGO', '01', 'U', :senha)");
        // Bound as a parameter, so the scrambled text needs no escaping whatever characters it
        // holds.
        st.SetParam("senha", rtl::Variant(antiga));
        st.Execute();
        // Committed, and the connection released at the end of the block, before the user object
        // looks for the row.
        tx.Commit();
    }
    TUsuarios u(BancoPadrao(), TransacaoPadrao());
    u.SetCarregarPermissoes(false);
    ASSERT_TRUE(u.Localizar(rtl::Variant(60)));
    // The wrong password has to come first: a right one replaces the scrambled text this step
    // compares against.
    EXPECT_FALSE(u.ConferirSenha("velha'2"));
    EXPECT_EQ(ValorFora("select asenha from usuarios where acodusuario = 60").AsString(), antiga)
        << "a wrong password migrates nothing";
    EXPECT_TRUE(u.ConferirSenha("velha'1"));
    // No Edit or Gravar was called: ConferirSenha itself stored the hash when the password
    // matched.
    const std::string gravada = ValorFora("select asenha from usuarios where acodusuario = 60").AsString();
    EXPECT_TRUE(TSenhas::EhHash(gravada));
    EXPECT_TRUE(TSenhas::Conferir("velha'1", gravada));
    // The object still holds the old text it read: the check goes by the row
    // as stored now, and the right password still works.
    EXPECT_TRUE(u.ConferirSenha("velha'1"));
    // Reading the row again brings the new hash into the object's own field, and the check must
    // work from there too.
    ASSERT_TRUE(u.Localizar(rtl::Variant(60)));
    EXPECT_TRUE(TSenhas::EhHash(u.FieldByName("ASENHA").AsString()));
    EXPECT_TRUE(u.ConferirSenha("velha'1"));
    EXPECT_FALSE(u.ConferirSenha(antiga)) << "the stored old text is no password";
    // Put the old form back with a new hash stored meanwhile: never accepted.
    ExecutarFora("update usuarios set asenha = '" + TSenhas::Gerar("nova") + "' where acodusuario = 60");
    // A fresh object on a row whose hash now belongs to "nova": the earlier password must fail
    // even though it was once migrated.
    TUsuarios outro(BancoPadrao(), TransacaoPadrao());
    outro.SetCarregarPermissoes(false);
    ASSERT_TRUE(outro.Localizar(rtl::Variant(60)));
    EXPECT_FALSE(outro.ConferirSenha("velha'1"));
    EXPECT_TRUE(outro.ConferirSenha("nova"));
}

TEST_F(UsuariosTest, PasswordChangeIsLoggedAsTheUserHimselfWhenNobodyIsLoggedOn) {
    // An empty global means nobody is logged on, so the log has to fall back on the user being
    // changed.
    Usuarios.reset();
    // Starts from an empty log, so the count and the single-value reads below see only what this
    // case writes.
    ExecutarPadrao("delete from log_sys");
    TUsuarios u(BancoPadrao(), TransacaoPadrao());
    u.SetCarregarPermissoes(false);
    ASSERT_TRUE(u.Localizar(rtl::Variant(3)));
    u.Edit();
    u.FieldByName("AEMAIL").SetAsString("sem@direitos.com.br");
    u.Gravar();
    EXPECT_EQ(ValorPadrao("select count(*) from log_sys").AsInteger(), 0) << "no password change, no line";

    u.Edit();
    u.SetASenha("outra");
    u.Gravar();
    // The first name in the text is the user whose password changed, the second the one who
    // changed it; here both are user 3.
    EXPECT_EQ(ValorPadrao("select tipo || '|' || acodusuario || '|' || observacoes from log_sys").AsString(),
              "04|3|A senha do usuário (3-SEM DIREITOS) foi alterada por (3-SEM DIREITOS)");

    // Now ANA is logged on, so the line must carry her code, 1, while still naming user 3 as the
    // one changed.
    Usuarios = std::make_unique<TUsuarios>(BancoPadrao(), TransacaoPadrao());
    Usuarios->SetCarregarPermissoes(false);
    ASSERT_TRUE(Usuarios->Localizar(rtl::Variant(1)));
    // Removes the first change's line; otherwise the read below could return that one.
    ExecutarPadrao("delete from log_sys");
    u.Edit();
    u.SetASenha("mais uma");
    u.Gravar();
    EXPECT_EQ(ValorPadrao("select acodusuario || '|' || observacoes from log_sys").AsString(),
              "1|A senha do usuário (3-SEM DIREITOS) foi alterada por (1-ANA)");
    // The global outlives the test, so it is emptied to leave nobody logged on for later cases.
    Usuarios.reset();
}

TEST_F(UsuariosTest, NewUserTakesDefaultsAndADuplicateNameIsRefused) {
    TUsuarios u(BancoPadrao(), TransacaoPadrao());
    u.SetCarregarPermissoes(false);
    u.Append();
    // Append already fills these three fields, before any setter runs.
    EXPECT_EQ(u.FieldByName("tipo").AsString(), "U");
    EXPECT_EQ(u.FieldByName("ACODEMPRESA").AsString(), "01");
    EXPECT_EQ(u.FieldByName("UPDATED").AsString(), "T");
    u.SetNome("ANA");
    EXPECT_THROW(u.Gravar(), core::EValidationError);
    EXPECT_TRUE(u.TemAlteracoes()) << "the refused row stays with its changes";
    // The refused row stays pending after the exception and would still be there at the next
    // Gravar, so it is dropped first.
    u.CancelUpdates();

    u.Append();
    u.SetNome("CARLA");
    u.SetASenha("c");
    u.Gravar();
    // The test sets no code, so a value here shows that one was assigned by the time the save
    // ended.
    const rtl::Variant codigo = u.GetCodigo();
    ASSERT_FALSE(codigo.IsNull());
    // Name and flag are joined in one value: "CARLA" and the default "T" give "CARLAT".
    EXPECT_EQ(
        ValorPadrao("select anomeusuario || updated from usuarios where acodusuario = " + codigo.AsString()).AsString(),
        "CARLAT");
}

TEST_F(UsuariosTest, ListarSupervisores) {
    // The two kinds of supervisor are flagged in separate columns, one user each, so the options
    // can be told apart.
    ExecutarPadrao("update usuarios set lsupervisor = 'T' where acodusuario = 1");
    ExecutarPadrao("update usuarios set lsupervisordecx = 'T' where acodusuario = 2");
    rtl::TStringList lista;
    TUsuarios::ListarSupervisores(Connection->Database(), Connection->Transaction(), lista, 1);
    ASSERT_EQ(lista.Count(), 1u);
    EXPECT_EQ(lista[0], "ANA");
    // 3 is 1 | 2 and selects both kinds. The list is reused, and a count of 2 shows that ANA is
    // not listed twice. BETO counts although he is in company 02.
    TUsuarios::ListarSupervisores(Connection->Database(), Connection->Transaction(), lista, 3);
    EXPECT_EQ(lista.Count(), 2u);
}
