/*
 * Runs the credential adapters for users and salespeople, and the logon dialog on top of them,
 * against a database. The fixture inserts people and rights once for the suite; the tests work
 * through the program's shared connection and read the stored rows back with ValorFora to see what
 * was committed. The logon tests also depend on two globals, the users object and the attachment
 * number, which they set before the dialog runs and clear afterwards.
 */
#include "forms/uCredenciaisBrevanto.h"
#include "brevanto/dm1.h"
#include "brevanto/dmUsuarios.h"
#include "db/Firebird.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <fstream>

#include "forms/CustomEdit.h"
#include "forms/fmDlgLogon.h"
#include "forms/qvButton.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

#include "../brevanto/ConfigTeste.h"
#include "../brevanto/PessoasTeste.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uSenhas.h"
#include "ov_api/uPermissoes.h"

namespace {

// Adds users, rights and a salesperson to the people fixture. The rows are made once for the
// suite, while the local configuration file is made anew for each test.
class CredenciaisBancoTest : public brevanto::teste::PessoasTest {
public:
    static void SetUpTestSuite() {
        PrepararPessoas();
        auto usuario = [](int codigo, const char* nome, const char* inativo, const char* senha) {
            ExecutarFora(std::string("insert into USUARIOS (ACODUSUARIO, ANOMEUSUARIO, ACODEMPRESA, TIPO, INATIVO, "
                                     "AEMAIL, ASENHA) values (") +
                         std::to_string(codigo) + ", '" + nome + "', '01', 'U', '" + inativo + "', 'u" +
                         std::to_string(codigo) + "@loja.com.br', '" + brevanto::TSenhas::Gerar(senha) + "')");
        };
        usuario(1, "SUPERVISOR", "F", "Chefe");
        usuario(2, "INATIVO", "T", "x");
        usuario(3, "OPERADOR", "F", "op3");
        usuario(4, "GERENTE", "F", "g4");
        // The logon tests set MonAttachmentId to this same 77 and look for the logged-on user in
        // this row.
        ExecutarFora("insert into MON_ATTACHMENTS (MON_ATTACHMENT_ID) values (77)");
        // Users 1 and 4 get this right and user 3 does not; the logon tests tell the users' rights
        // apart by it.
        ExecutarFora("insert into TABPERM (ACODUSUARIO, ACODPROGRAMA, LACESSAR) values (1, 'P_CANC_PEDI', 'T')");
        ExecutarFora("insert into TABPERM (ACODUSUARIO, ACODPROGRAMA, LACESSAR) values (4, 'P_CANC_PEDI', 'T')");
        ExecutarFora(
            "insert into VENDEDORES (ACODVENDEDOR, ATIPO_VENDEDOR, ANOME, ACODEMPRESA, INATIVO, ASENHA) "
            "values (7, 'V', 'CARLOS', '01', 'F', '" +
            brevanto::TSenhas::Gerar("v7") + "')");
    }
    void SetUp() override {
        // The path and the file come first and the release last, so that a configuration held from
        // an earlier test is not used any longer.
        brevanto::ArquivoConfigLocal = pasta.Arquivo("bv_config.ini");
        std::ofstream(brevanto::ArquivoConfigLocal) << "[Data Location]\nservername=localhost\n";
        brevanto::LiberarLocalConfig();
    }
    void TearDown() override {
        // The base class is torn down while the configuration file still exists; pasta is a member
        // and goes only with the fixture object, after TearDown.
        PessoasTest::TearDown();
        brevanto::LiberarLocalConfig();
    }
    brevanto::teste::PastaTemp pasta;
};

}  // namespace

TEST_F(CredenciaisBancoTest, UsersAreReadCheckedAndChangedThroughTheUsersObject) {
    forms::TUsuariosCredenciaisBrevanto u(brevanto::Connection->Database(), brevanto::Connection->Transaction());
    auto s = u.Localizar(1);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->nome, "SUPERVISOR");
    EXPECT_FALSE(s->inativo);
    EXPECT_EQ(s->email, "u1@loja.com.br");
    EXPECT_TRUE(u.Localizar(2)->inativo);
    EXPECT_FALSE(u.Localizar(99));

    EXPECT_TRUE(u.ConferirSenha(1, "Chefe"));
    EXPECT_FALSE(u.ConferirSenha(1, "chefe")) << "case counts";
    // A user that does not exist matches no password, not even an empty one.
    EXPECT_FALSE(u.ConferirSenha(99, ""));
    EXPECT_EQ(u.Foto(1), "") << "no photo stored";
    EXPECT_TRUE(u.TemPermissao(1, "P_CANC_PEDI"));
    // TABPERM has no row for this program, and that counts as having no right.
    EXPECT_FALSE(u.TemPermissao(1, "P_ESTO_PEDI"));

    // Only user 1 gets a new password here; users 3 and 4, whose passwords the logon tests type,
    // keep theirs.
    u.GravarSenha(1, "Nova#1");
    const std::string armazenada = rtl::VarToStr(ValorFora("select ASENHA from USUARIOS where ACODUSUARIO = 1"));
    EXPECT_TRUE(brevanto::TSenhas::EhHash(armazenada)) << "committed, and only as a hash";
    EXPECT_EQ(armazenada.find("Nova#1"), std::string::npos);
    // A second object reads the row for itself, so the result does not rest on anything u still
    // holds from before the change.
    forms::TUsuariosCredenciaisBrevanto outro(brevanto::Connection->Database(), brevanto::Connection->Transaction());
    EXPECT_TRUE(outro.ConferirSenha(1, "Nova#1"));
    EXPECT_FALSE(outro.ConferirSenha(1, "Chefe"));
}

TEST_F(CredenciaisBancoTest, SalespeoplePasswordsAndTheirLogRows) {
    forms::TVendedoresSenhaBrevanto v(brevanto::Connection->Database(), brevanto::Connection->Transaction());
    ASSERT_TRUE(v.Localizar(7));
    EXPECT_EQ(v.Localizar(7)->nome, "CARLOS");
    EXPECT_TRUE(v.ConferirSenha(7, "v7"));
    EXPECT_FALSE(v.ConferirSenha(7, "V7"));
    v.GravarSenha(7, "nova");
    EXPECT_TRUE(
        brevanto::TSenhas::EhHash(rtl::VarToStr(ValorFora("select ASENHA from VENDEDORES where ACODVENDEDOR = 7"))));
    forms::TVendedoresSenhaBrevanto outro(brevanto::Connection->Database(), brevanto::Connection->Transaction());
    EXPECT_TRUE(outro.ConferirSenha(7, "nova"));

    // The user's code is stored with two digits, 4 becoming "04". The row is looked up by its
    // text, which therefore has to be the same in both places.
    v.RegistrarLog(4, "Senha do vendedor 007-CARLOS alterada");
    EXPECT_EQ(rtl::VarToStr(
                  ValorFora("select TIPO from LOG_SYS where OBSERVACOES = 'Senha do vendedor 007-CARLOS alterada'")),
              "04")
        << "written and committed";
}

TEST_F(CredenciaisBancoTest, LogonOnTheDatabasePositionsTheUsersAndStampsTheRun) {
    ui::test::EnsureApplication();
    brevanto::MonAttachmentId = 77;
    // The logon works on the program-wide users object, so it has to exist before Executar runs.
    brevanto::Usuarios = std::make_unique<brevanto::TUsuarios>(BancoPadrao(), TransacaoPadrao());
    ui::test::ScriptedDialogs dialogs;
    // Queued first, because Executar opens the dialog and returns only when this callback has
    // pressed Ok.
    dialogs.ExpectDialog("frmDlgLogon", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
        d.edtCodigo->setFocus();
        // The focus goes from the code box to the password box as it would for a person typing; by
        // then the name belonging to code 3 must be on show.
        d.edtCodigo->SetText("3");
        d.edtSenha->setFocus();
        EXPECT_EQ(d.edtNomeUsuario->text().toStdString(), "OPERADOR");
        d.edtSenha->setText("op3");
        d.btnOk->Click();
    });
    ASSERT_TRUE(forms::TfrmDlgLogon::Executar());
    EXPECT_EQ(brevanto::UsuarioLogado(), 3);
    EXPECT_EQ(rtl::VarToStr(ValorFora("select MON_USERNAME from MON_ATTACHMENTS where MON_ATTACHMENT_ID = 77")),
              "OPERADOR");
    EXPECT_EQ(rtl::VarToStr(ValorFora("select COD_USUARIO from MON_ATTACHMENTS where MON_ATTACHMENT_ID = 77")), "3");
    EXPECT_EQ(rtl::VarToStr(ValorFora("select COD_EMPRESA from MON_ATTACHMENTS where MON_ATTACHMENT_ID = 77")), "01");
    // Globals outlast the test, so both are put back and a later test does not start with this
    // user or attachment.
    brevanto::Usuarios.reset();
    brevanto::MonAttachmentId = 0;
}

TEST_F(CredenciaisBancoTest, TheLogonsChecksReadNoRightsAndThePasswordIsCheckedOnTheRowJustRead) {
    forms::TUsuariosCredenciaisBrevanto u(brevanto::Connection->Database(), brevanto::Connection->Transaction());
    auto s = u.Localizar(4);
    ASSERT_TRUE(s);
    // Checked before any call to TemPermissao, since that call is what loads the rights.
    EXPECT_EQ(u.Usuarios().Permissoes().Count(), 0) << "looking a user up reads no rights";
    EXPECT_FALSE(u.Usuarios().qryGrupos.Active()) << "nor the user's groups";
    EXPECT_TRUE(u.ConferirSenhaLocalizado(*s, "g4"));
    EXPECT_FALSE(u.ConferirSenhaLocalizado(*s, "G4"));
    // A user the object does not hold is read first.
    ASSERT_TRUE(u.Localizar(3));
    // s still describes user 4 although the object now stands on user 3. That g4 matches and op3
    // fails shows that the code in s decides, not the row read last.
    EXPECT_TRUE(u.ConferirSenhaLocalizado(*s, "g4"));
    EXPECT_FALSE(u.ConferirSenhaLocalizado(*s, "op3"));
    EXPECT_FALSE(u.ConferirSenhaLocalizado(forms::TUsuarioEncontrado{99, "", false, ""}, ""));

    EXPECT_TRUE(u.TemPermissao(4, "P_CANC_PEDI")) << "the rights are read for the permission check";
    EXPECT_FALSE(u.TemPermissao(3, "P_CANC_PEDI"));
    ASSERT_TRUE(u.Localizar(4));
    EXPECT_EQ(u.Usuarios().Permissoes().Count(), 0) << "and only for it";
}

// Two logons in a row with different users: the program's users object holds
// each time the rights of the user that logged on, read once per logon.
TEST_F(CredenciaisBancoTest, EachLogonLoadsTheRightsOfItsUserOnce) {
    ui::test::EnsureApplication();
    brevanto::MonAttachmentId = 77;
    brevanto::Usuarios = std::make_unique<brevanto::TUsuarios>(BancoPadrao(), TransacaoPadrao());
    int carregadas = 0;
    // Counts each loading of rights; the callback refers to the local counter, so it must not be
    // called after this test has ended.
    brevanto::Usuarios->SetOnPermissoesCarregadas([&](brevanto::TCustomUsuarios&) { ++carregadas; });
    struct Caso {
        const char* codigo;
        const char* senha;
        int logado;
        bool cancela;
    };
    // The order 3, 4, 3 matters: the right has to appear with user 4 and be gone again with user
    // 3, so rights left over from the previous logon would show up in either direction.
    for (const Caso& c : {Caso{"3", "op3", 3, false}, Caso{"4", "g4", 4, true}, Caso{"3", "op3", 3, false}}) {
        SCOPED_TRACE(c.codigo);
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectDialog("frmDlgLogon", [&](QDialog& dlg) {
            auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
            d.edtCodigo->setFocus();
            d.edtCodigo->SetText(c.codigo);
            d.edtSenha->setFocus();
            d.edtSenha->setText(c.senha);
            d.btnOk->Click();
        });
        // Starts from zero in each round, so the 1 below means a single load for this logon,
        // neither skipped for a user seen before nor done twice.
        carregadas = 0;
        ASSERT_TRUE(forms::TfrmDlgLogon::Executar());
        EXPECT_EQ(brevanto::UsuarioLogado(), c.logado);
        EXPECT_EQ(carregadas, 1);
        EXPECT_EQ(core::HasPermission(brevanto::Usuarios->Permissoes(), "P_CANC_PEDI"), c.cancela);
    }
    // The users object holds the callback that refers to carregadas, so it is destroyed before
    // that variable goes out of scope.
    brevanto::Usuarios.reset();
    brevanto::MonAttachmentId = 0;
}
