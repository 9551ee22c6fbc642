/*
 * Drives the logon, change-password and authorisation dialogs through their real widgets, against
 * a small in-memory user table. A test first scripts the dialogs and message boxes it expects, in
 * order, then calls Executar or Autorizar, and the scripted steps run while the dialog is open.
 * The dialogs reach their surroundings through callbacks in the fixture, which read the table or
 * record what was asked, mailed, logged or logged on. After the dialog closes, the test compares
 * those records and the table with what should have changed. Steps that depend on a lookup must
 * move the focus out of the code box, because leaving it is what triggers the lookup.
 */
#include "forms/fmDlgLogon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <map>
#include <set>

#include "brevanto/uTentativasSenha.h"
#include "forms/CustomEdit.h"
#include "forms/fmDlgAlterarSenha.h"
#include "forms/fmDlgAutorizacao.h"
#include "forms/fmDlgEscolhaCliente.h"
#include "forms/qvButton.h"
#include "forms/qvCtrls.h"
#include "net/NetErrors.h"
#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

#include <QComboBox>
#include <QLabel>

namespace {

using forms::TUsuarioEncontrado;

// The data behind the fake user store. It lives in the fixture, so what one dialog writes is still
// there for the next dialog and for the checks after it.
struct Banco {
    struct Row {
        std::string nome, senha, email;
        bool inativo = false;
        std::set<std::string> direitos;
    };
    std::map<int, Row> rows;
    // One entry per user code, so storing a second temporary password for the same user replaces
    // the first.
    std::map<int, std::string> provisorias;                                    // pending temporary passwords
    // A fixed expiry, so the tests can compare the message text literally: these values appear
    // there as "18/12/2026 às 09:40".
    rtl::TDateTime validade = rtl::EncodeDateTime(2026, 12, 18, 9, 40, 0, 0);  // theirs
    // Counts changes of the stored password, by GravarSenha or by the use of a temporary one;
    // storing or dropping a temporary password does not count.
    int gravacoes = 0;
};

// Holds only a reference to the Banco, so an instance can be handed over and destroyed with its
// dialog without losing data. The Banco must outlive it.
class FakeUsuarios final : public forms::IUsuariosCredenciais {
public:
    explicit FakeUsuarios(Banco& b) : b_(b) {}
    // An inactive user is found and flagged rather than hidden, so it is the dialog that must
    // refuse him. Only a code without a row gives nullopt.
    std::optional<TUsuarioEncontrado> Localizar(std::int32_t c) override {
        auto it = b_.rows.find(c);
        if (it == b_.rows.end()) return std::nullopt;
        return TUsuarioEncontrado{c, it->second.nome, it->second.inativo, it->second.email};
    }
    // The count check comes first because operator[] would create an empty row for an unknown
    // code, and an empty password would then match it. The comparison is exact, so "segredo" does
    // not match "Segredo".
    bool ConferirSenha(std::int32_t c, const std::string& s) override {
        return b_.rows.count(c) && b_.rows[c].senha == s;
    }
    // Ignores the inactive flag: user 3 is reported as having P_CANC_PEDI although he may not log
    // on.
    bool TemPermissao(std::int32_t c, const std::string& k) override {
        return b_.rows.count(c) && b_.rows[c].direitos.count(k);
    }
    // Writes without checking that the user exists; an unknown code would gain a new row holding
    // just the password.
    void GravarSenha(std::int32_t c, const std::string& s) override {
        b_.rows[c].senha = s;
        ++b_.gravacoes;
    }
    // Leaves the stored password as it is, so both work side by side until one is used or dropped.
    rtl::TDateTime GravarSenhaProvisoria(std::int32_t c, const std::string& s) override {
        b_.provisorias[c] = s;
        return b_.validade;
    }
    // Erases the pending password only if it is still the one given, so a newer one stored
    // meanwhile survives.
    void DescartarSenhaProvisoria(std::int32_t c, const std::string& s) override {
        if (b_.provisorias.count(c) && b_.provisorias[c] == s) b_.provisorias.erase(c);
    }
    // Unlike DescartarSenhaProvisoria, drops whatever is pending for the user without comparing
    // it; with nothing pending it does nothing.
    void AnularSenhaProvisoria(const TUsuarioEncontrado& u) override { b_.provisorias.erase(u.codigo); }
    // Turns a matching temporary password into the stored one and removes it from the pending
    // ones, so it works a single time in this role. A wrong or missing one returns false and
    // changes nothing.
    bool UsarSenhaProvisoria(const TUsuarioEncontrado& u, const std::string& s) override {
        auto it = b_.provisorias.find(u.codigo);
        if (it == b_.provisorias.end() || it->second != s) return false;
        b_.rows[u.codigo].senha = s;
        b_.provisorias.erase(it);
        ++b_.gravacoes;
        return true;
    }
    // Only user 1 has a photo: a 20 by 10 red PNG encoded in memory, whose size the first logon
    // test looks for in the dialog. Other codes give an empty string.
    std::string Foto(std::int32_t c) override {
        if (c != 1) return {};
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return bytes.toStdString();
    }

private:
    Banco& b_;
};

// The text expected for a wrong password, the same in the logon and in the authorisation dialog.
const char* const kInvalida =
    "Senha inválida. Por favor, verifique se a tecla CAPS LOCK não está ativada por engano e tente novamente";

// Builds the dialogs' surroundings from its own members. GoogleTest makes a new fixture object for
// each test, so passwords, counters and records start afresh every time.
class LogonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt widgets need a QApplication, so it must exist before a dialog is built.
        ui::test::EnsureApplication();
        // Three operators cover the cases: 1 is active with an email and both rights, 2 is active
        // without email or rights, and 3 is inactive although he has a right.
        banco.rows[1] = {"ADMIN", "Segredo", "admin@loja.com.br", false, {"USUARIOS", "P_CANC_PEDI"}};
        banco.rows[2] = {"CAIXA", "cx", "", false, {}};
        banco.rows[3] = {"ANTIGO", "x", "", true, {"P_CANC_PEDI"}};
        forms::TAmbienteLogon& a = ambiente;
        // A factory rather than an object: each call gives a new store over the same banco.
        a.usuarios = [this] { return Usuarios(); };
        a.tentativas = &guarda;
        a.versaoMaior = [] { return 8; };
        // Getter and setter share the fixture's codCliente, so a test can see at once what the
        // dialog stored.
        a.codCliente = [this] { return codCliente; };
        a.setCodCliente = [this](int n) { codCliente = n; };
        a.temaSistema = [] { return 0; };
        a.efetuarLogon = [this](const TUsuarioEncontrado& u) { logados.push_back(u.codigo); };
        a.envioSeguro = [] { return true; };
        // Keeps the address and the password as sent, so a test can later log on with the mailed
        // password. The expiry is not recorded here.
        a.enviarSenha = [this](const TUsuarioEncontrado& u, const std::string& s, rtl::TDateTime) {
            enviados.emplace_back(u.email, s);
        };
        // The key is recorded before the answer is decided, so refused requests are listed too. On
        // refusal codigo and nome are left untouched.
        a.autorizar = [this](const std::string& chave, int& codigo, std::string& nome) {
            chavesPedidas.push_back(chave);
            if (!autoriza) return false;
            codigo = 1;
            nome = "ADMIN";
            return true;
        };
    }
    // The guard of this test's passwords: its waits and system-log rows recorded.
    std::vector<int> esperas;
    std::vector<std::string> registros;
    // Both callbacks just append to a vector, so a wait asked for by the guard costs no time. They
    // capture the fixture, and the two vectors are declared above the guard so that they exist
    // before it and outlive it.
    brevanto::TTentativasSenha guarda{
        [this](int ms) { esperas.push_back(ms); },
        [this](const std::string& texto, std::optional<std::int32_t>) { registros.push_back(texto); }};
    // The users of this test's world, for the logon and the authorisation.
    std::unique_ptr<forms::IUsuariosCredenciais> Usuarios() { return std::make_unique<FakeUsuarios>(banco); }

    // Needs the dialog to be open. The code box takes the focus first, so that moving to the
    // password box really is a leave and runs the lookup; setting the text alone would not.
    static void Digitar(forms::TfrmDlgLogon& d, const char* codigo, const char* senha) {
        d.edtCodigo->setFocus();
        d.edtCodigo->SetText(codigo);
        d.edtSenha->setFocus();  // leaving the code box looks the operator up
        d.edtSenha->setText(senha);
    }

    Banco banco;
    // The logon's surroundings, handed to it: this test's world.
    forms::TAmbienteLogon ambiente;
    int codCliente = 0;
    // The answer the autorizar callback gives; it starts as a refusal and a test may flip it while
    // the dialog is open.
    bool autoriza = false;
    // Codes passed to efetuarLogon, in order; empty means nobody was logged on.
    std::vector<int> logados;
    // One address and password pair for each mail handed to enviarSenha.
    std::vector<std::pair<std::string, std::string>> enviados;
    std::vector<std::string> chavesPedidas;
};

}  // namespace

// Two failures stay below the limit of three that the next test reaches, so the third attempt with
// the right password still logs on.
TEST_F(LogonTest, TwoWrongPasswordsThenTheRightOneLogOn) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgLogon", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
        EXPECT_EQ(d.windowTitle().toStdString(), "Acesso ao Sistema");
        EXPECT_EQ(d.edtCodigo->Text(), "1");
        EXPECT_TRUE(d.hypAlterarSenha->isVisible());
        EXPECT_FALSE(d.hypAlterarSenha->isEnabled()) << "links wait for an operator";
        // Differs from the stored "Segredo" only in its first letter, which shows that upper and
        // lower case count.
        Digitar(d, "1", "segredo");
        EXPECT_EQ(d.edtNomeUsuario->text().toStdString(), "ADMIN");
        // The size equals that of the PNG made by Foto, so the picture is shown unscaled.
        EXPECT_EQ(d.imgFotoUsuario->pixmap().size(), QSize(20, 10)) << "the operator's photo";
        EXPECT_TRUE(d.hypAlterarSenha->isEnabled());
        d.btnOk->Click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.edtSenha->selectedText().toStdString(), "segredo") << "the wrong password is selected";
        EXPECT_EQ(d.edtCodigo->Text(), "1") << "the code stays";
        d.edtSenha->setText("x");
        d.btnOk->Click();
        d.edtSenha->setText("Segredo");
        d.btnOk->Click();
    });
    dialogs.ExpectMessage(ui::MsgIcon::Warning, "Aviso", kInvalida)
        .ExpectMessage(ui::MsgIcon::Warning, "Aviso", kInvalida);
    EXPECT_TRUE(forms::TfrmDlgLogon::Executar(ambiente));
    EXPECT_EQ(logados, (std::vector<int>{1}));
}

// The limit is reached by the clicks alone: a rejected password stays in the box, selected, so
// three clicks on Ok submit "a" three times.
TEST_F(LogonTest, ThirdWrongPasswordEndsTheLogon) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgLogon", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
        Digitar(d, "2", "a");
        for (int i = 0; i < 3; ++i) d.btnOk->Click();
        // The third refusal closes the dialog by itself, which is why the script has no click on
        // Cancela.
        EXPECT_FALSE(d.isVisible());
    });
    for (int i = 0; i < 3; ++i) dialogs.ExpectMessage(ui::MsgIcon::Warning, "Aviso", kInvalida);
    EXPECT_FALSE(forms::TfrmDlgLogon::Executar(ambiente));
    EXPECT_TRUE(logados.empty());
}

TEST_F(LogonTest, CtrlEnterChecksTheCodeTypedNotTheOneShown) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgLogon", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
        // "cx" is the password of user 2, not of the user 1 shown. Checked against user 1 it would
        // be wrong, so a successful logon proves that the newly typed code was used.
        Digitar(d, "1", "cx");
        // Back in the code box, 2 typed and Ctrl+Enter pressed without leaving it.
        d.edtCodigo->setFocus();
        d.edtCodigo->SetText("2");
        // The key goes to the code box while it still has the focus, so the lookup done on leaving
        // it has not run for the 2.
        QTest::keyClick(d.edtCodigo, Qt::Key_Return, Qt::ControlModifier);
    });
    EXPECT_TRUE(forms::TfrmDlgLogon::Executar(ambiente));
    EXPECT_EQ(logados, (std::vector<int>{2})) << "the user checked is the one logged on";
}

TEST_F(LogonTest, UnknownAndInactiveOperators) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgLogon", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
        // Code 9 has no row. Digitar tries to move on to the password box, but the failed lookup
        // brings the focus back to the code.
        Digitar(d, "9", "");
        EXPECT_TRUE(d.edtCodigo->hasFocus());
        EXPECT_EQ(d.edtNomeUsuario->text().toStdString(), "");
        d.edtCodigo->SetText("3");
        d.edtSenha->setFocus();
        EXPECT_TRUE(d.edtCodigo->hasFocus());
        // "x" is the right password of user 3, so the refusal that follows comes from his being
        // inactive and not from a wrong password.
        d.edtSenha->setText("x");
        d.btnOk->Click();  // Ok looks the inactive user up again
        d.btnCancela->Click();
    });
    // "Acesso negado" is expected twice for user 3: once when the code box is left and once more
    // when Ok is clicked.
    dialogs.ExpectMessage(ui::MsgIcon::Information, "Aviso", "Usuario não cadastrado")
        .ExpectMessageContaining(ui::MsgIcon::Error, ui::ApplicationTitle(), "Acesso negado")
        .ExpectMessageContaining(ui::MsgIcon::Error, ui::ApplicationTitle(), "Acesso negado");
    EXPECT_FALSE(forms::TfrmDlgLogon::Executar(ambiente));
}

// The word is typed twice, first with the authorisation refused and then with it granted. Only the
// second opens the choice dialog, so that dialog is scripted once although two authorisations are
// recorded.
TEST_F(LogonTest, HiddenWordNeedsAnAuthorisationAndChangesThePersonalization) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgLogon", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
        // The keys go to whichever control has the focus, since the dialog must notice the word
        // without a box of its own for it.
        QTest::keyClicks(QApplication::focusWidget(), "vimuRQ");
        EXPECT_EQ(codCliente, 0) << "refused authorisation: nothing changes";
        autoriza = true;
        QTest::keyClicks(QApplication::focusWidget(), "vimuRQ");  // the buffer was emptied by the first match
        EXPECT_EQ(codCliente, 4);
        d.btnCancela->Click();
    });
    // Scripted after the logon dialog but opened from within it: it runs while the second typing
    // above is still being handled, so codCliente can be checked right after.
    dialogs.ExpectDialog("frmDlgEscolhaCliente", [](QDialog& dlg) {
        auto& e = static_cast<forms::TfrmDlgEscolhaCliente&>(dlg);
        EXPECT_EQ(e.cboCliente->count(), 42);
        EXPECT_EQ(e.cboCliente->itemText(0).toStdString(), "Padrao");
        // The position in the list is the number stored: choosing item 4 sets codCliente to 4.
        e.cboCliente->setCurrentIndex(4);
        e.btnOk->Click();
    });
    forms::TfrmDlgLogon::Executar(ambiente);
    EXPECT_EQ(chavesPedidas, (std::vector<std::string>{"USUARIOS", "USUARIOS"}));
}

// The temporary password waits beside the stored one, which keeps working;
// the request is counted and logged by the guard as a wrong password; the
// mailed one logs on and then is the password.
TEST_F(LogonTest, ForgotPasswordMailsATemporaryOneKeptBesideTheStoredOne) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgLogon", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
        // User 2 has an empty email, so this request ends with the first message and neither mails
        // nor logs anything.
        Digitar(d, "2", "");
        d.EsqueciSenha();  // no address
        Digitar(d, "1", "");
        d.EsqueciSenha();
        d.btnCancela->Click();
    });
    dialogs
        .ExpectMessage(ui::MsgIcon::Information, "Esqueci a minha senha",
                       "Desculpe, você não tem um email cadastrado. Dirija-se ao Administrador e solicite a alteração "
                       "de senha")
        .ExpectMessage(ui::MsgIcon::Information, "Esqueci a minha senha",
                       "A senha será enviada para o email cadastrado. Caso continue tendo problemas, dirija-se ao "
                       "Administrador e solicite a alteração de senha",
                       ui::mrOk)
        .ExpectMessage(ui::MsgIcon::Information, "Enviar email",
                       "Email enviado com sucesso. Uma senha provisória foi enviada para o email cadastrado. Ela vale "
                       "para entrar uma única vez, até 18/12/2026 às 09:40 (24 horas); ao entrar com ela, ela passa a "
                       "ser a sua senha. A sua senha atual continua valendo: se você entrar com ela ou alterá-la, a "
                       "senha provisória deixa de valer.");
    forms::TfrmDlgLogon::Executar(ambiente);
    // An ASSERT, because the checks below read enviados[0] and must not run on an empty vector.
    ASSERT_EQ(enviados.size(), 1u);
    EXPECT_EQ(enviados[0].first, "admin@loja.com.br");
    EXPECT_EQ(banco.rows[1].senha, "Segredo") << "the stored password stays";
    EXPECT_EQ(banco.provisorias[1], enviados[0].second) << "the mailed password is pending";
    EXPECT_NE(enviados[0].second, "Segredo");
    // A single row for two requests: the one by user 2, who has no address, is not counted.
    EXPECT_EQ(registros, (std::vector<std::string>{"Pedido de senha provisória em \"Esqueci minha senha\": usuário "
                                                   "001-ADMIN, 1 tentativa(s) sem a senha seguida(s)"}));
    // The mailed password logs on, and is the password from then on.
    ui::test::ScriptedDialogs logon;
    logon.ExpectDialog("frmDlgLogon", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
        Digitar(d, "1", enviados[0].second.c_str());
        // The stored password is still "Segredo" at this point, so the logon can only succeed
        // through UsarSenhaProvisoria.
        d.btnOk->Click();
    });
    EXPECT_TRUE(forms::TfrmDlgLogon::Executar(ambiente));
    // The mailed password has moved from the pending ones to the stored one, so nothing is left
    // pending and "Segredo" no longer works.
    EXPECT_EQ(banco.rows[1].senha, enviados[0].second);
    EXPECT_TRUE(banco.provisorias.empty());
}

// What the clerk is told and what stays stored follow the mail's fate: an
// account that would mail in clear is refused in words before anything is
// asked, sent or stored; a mail taken keeps the password; a mail the server
// refused, or one that never went, leaves none (not even one pending from
// before); a mail whose end was never answered keeps it, and the box says so.
TEST_F(LogonTest, ForgotPasswordStoresWhatTheMailsFateSays) {
    // How the sending ends: taken, refused by the server, left without an answer, or not tried
    // because the connection would not be encrypted.
    enum class Fim { Enviado, Recusado, SemConfirmacao, EmClaro };
    struct Caso {
        const char* nome;
        Fim fim;
    };
    const Caso casos[] = {
        {"taken", Fim::Enviado},
        {"refused", Fim::Recusado},
        {"unconfirmed", Fim::SemConfirmacao},
        {"an account without encryption", Fim::EmClaro},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts with an older temporary password pending. In the fake store a new one
        // overwrites "Anterior01", and discarding that new one leaves the map empty, which is what
        // the refused case expects.
        banco.provisorias = {{1, "Anterior01"}};
        enviados.clear();
        // This callback and the next refer to the current case, so both are set again on each pass
        // before the dialog opens.
        ambiente.envioSeguro = [&c] { return c.fim != Fim::EmClaro; };
        ambiente.enviarSenha = [&](const TUsuarioEncontrado& u, const std::string& s, rtl::TDateTime) {
            // Recorded before the throws, so a refused or unconfirmed mail still counts as one
            // attempt and its password can be compared below.
            enviados.emplace_back(u.email, s);
            if (c.fim == Fim::Recusado) throw net::ESmtpError("O servidor de e-mail recusou o envio: 554", 554, "554");
            if (c.fim == Fim::SemConfirmacao) throw net::ESmtpUnconfirmed("sem resposta");
        };
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectDialog("frmDlgLogon", [&](QDialog& dlg) {
            auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
            Digitar(d, "1", "");
            // Errors thrown by EsqueciSenha are expected as message boxes in this test, and the
            // script must still go on to click Cancela afterwards.
            ui::CallHandler([&d] { d.EsqueciSenha(); });
            d.btnCancela->Click();
        });
        // Here the error is the only box: the notice that a mail will be sent must not appear
        // first.
        if (c.fim == Fim::EmClaro) {
            dialogs.ExpectMessage(ui::MsgIcon::Error, ui::ApplicationTitle(),
                                  ui::ExceptionBoxText(std::runtime_error(forms::MsgEmailSemConexaoSegura)));
        } else {
            dialogs.ExpectMessage(ui::MsgIcon::Information, "Esqueci a minha senha",
                                  "A senha será enviada para o email cadastrado. Caso continue tendo problemas, "
                                  "dirija-se ao Administrador e solicite a alteração de senha",
                                  ui::mrOk);
            // The last box depends on the outcome. For the refused mail the expected text ends in
            // "554." although the exception's own text has no full stop.
            if (c.fim == Fim::Enviado)
                dialogs.ExpectMessage(ui::MsgIcon::Information, "Enviar email",
                                      forms::MensagemSenhaProvisoriaEnviada(banco.validade));
            else if (c.fim == Fim::Recusado)
                dialogs.ExpectMessage(ui::MsgIcon::Error, ui::ApplicationTitle(),
                                      "O servidor de e-mail recusou o envio: 554.");
            else
                dialogs.ExpectMessage(
                    ui::MsgIcon::Warning, "Esqueci a minha senha",
                    "O servidor de e-mail não confirmou o recebimento do email com a senha provisória: ele pode "
                    "chegar ou não. Se chegar, a senha provisória que ele traz vale para entrar uma única vez, até "
                    "18/12/2026 às 09:40 (24 horas). A sua senha atual continua valendo.");
        }
        forms::TfrmDlgLogon::Executar(ambiente);
        EXPECT_TRUE(dialogs.Done());
        EXPECT_EQ(enviados.size(), c.fim == Fim::EmClaro ? 0u : 1u);
        // Checks count before operator[], which would insert an empty entry and spoil the check
        // for an empty map in the refused case.
        const bool guardada =
            !enviados.empty() && banco.provisorias.count(1) && banco.provisorias[1] == enviados[0].second;
        // An unconfirmed mail may still arrive, so its password has to stay usable just like that
        // of a mail taken.
        EXPECT_EQ(guardada, c.fim == Fim::Enviado || c.fim == Fim::SemConfirmacao);
        if (c.fim == Fim::Recusado) {
            EXPECT_TRUE(banco.provisorias.empty()) << "none usable";
        }
        if (c.fim == Fim::EmClaro) {
            EXPECT_EQ(banco.provisorias[1], "Anterior01") << "nothing changed";
        }
    }
}

// The old password is checked first, through the guard as the logon's own (a
// wrong one counted and logged); nothing is said of the new one before the old
// one was right; then an empty new password is refused in words, and a
// confirmation that differs.
TEST_F(LogonTest, ChangePasswordChecksTheOldOneFirstAndRefusesAnEmptyNewOne) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgLogon", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
        // Operator 2 is chosen without a password: changing it asks for the old one in its own
        // dialog, where "cx" is the right answer.
        Digitar(d, "2", "");
        d.AlterarSenha();
        d.btnCancela->Click();
    });
    dialogs.ExpectDialog("frmDlgAlterarSenha", [](QDialog& dlg) {
        auto& a = static_cast<forms::TfrmDlgAlterarSenha&>(dlg);
        EXPECT_EQ(a.windowTitle().toStdString(), "Alteração de Senha");
        // Wrong only by its case. The new password is empty as well, yet the single warning
        // expected for this click is about the old one.
        a.edtSenhaAnterior->setText("CX");
        a.btnOk->Click();  // the new one empty and unconfirmed: only the old one is said
        a.edtSenhaAnterior->setText("cx");
        // The confirmation is still empty, so "n" fails the comparison. In the next attempt both
        // boxes are empty and therefore equal, and the refusal is for the blank password.
        a.edtNovaSenha->setText("n");
        a.btnOk->Click();
        a.edtNovaSenha->setText("");
        a.btnOk->Click();
        a.edtNovaSenha->setText("n2");
        a.edtConfirmacao->setText("n2");
        a.btnOk->Click();
    });
    dialogs.ExpectWarning("Senha anterior não confere")
        .ExpectWarning(
            "A senha não foi confirmada exatamente. Por favor, assegure-se de que a nova senha e a "
            "confirmação são exatamente iguais")
        .ExpectWarning("A nova senha não pode ficar em branco. Por favor, digite a nova senha");
    forms::TfrmDlgLogon::Executar(ambiente);
    EXPECT_TRUE(dialogs.Done());
    EXPECT_EQ(banco.rows[2].senha, "n2");
    // Four clicks on Ok but one write: the three refused attempts stored nothing.
    EXPECT_EQ(banco.gravacoes, 1);
    // Only the wrong old password is logged; the differing confirmation and the blank password are
    // not failed attempts.
    EXPECT_EQ(
        registros,
        (std::vector<std::string>{
            "Senha incorreta em \"Alteração de Senha\": usuário 002-CAIXA, 1 tentativa(s) errada(s) seguida(s)"}));
}

TEST_F(LogonTest, AuthorisationAcceptsOnlyAnActiveUserWithTheRight) {
    // A right that does not exist is rejected with an exception before a dialog opens, so no
    // dialog is scripted for this call.
    EXPECT_THROW(
        {
            int c;
            std::string n;
            forms::TfrmDlgAutorizacao::Autorizar(Usuarios(), "NAO_EXISTE", c, n, "");
        },
        core::EValidationError);

    int codigo = 0;
    std::string nome;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgAutorizacao", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgAutorizacao&>(dlg);
        EXPECT_EQ(d.windowTitle().toStdString(), "Autorizar operação");
        EXPECT_EQ(d.lblMsg->text().toStdString(), "Cancelar o pedido 10");
        // Only the key at the end is compared, leaving the description in front of it free to
        // change.
        EXPECT_TRUE(d.edtPermissaoNecessaria->text().endsWith(" (P_CANC_PEDI)"));
        // User 2 gives his correct password, so the refusal is about the missing right alone, and
        // the dialog stays open for another operator.
        d.edtCodigo->SetText("2");
        d.edtSenha->setFocus();
        d.edtSenha->setText("cx");
        d.btnOk->Click();  // no right
        d.edtCodigo->setFocus();
        d.edtCodigo->SetText("1");
        d.edtSenha->setFocus();
        // Four failures, one more than the three that end the logon, show that this dialog has no
        // such limit.
        for (int i = 0; i < 4; ++i) {
            d.edtSenha->setText("errada");
            d.btnOk->Click();
        }
        EXPECT_TRUE(d.isVisible()) << "wrong passwords never close the dialog";
        d.edtSenha->setText("Segredo");
        QTest::keyClick(d.edtSenha, Qt::Key_Return, Qt::ControlModifier);
    });
    dialogs.ExpectWarning("Desculpe, mas você não tem permissão para autorizar esta operação");
    for (int i = 0; i < 4; ++i) dialogs.ExpectMessage(ui::MsgIcon::Warning, "Aviso", kInvalida);
    ASSERT_TRUE(
        forms::TfrmDlgAutorizacao::Autorizar(Usuarios(), "P_CANC_PEDI", codigo, nome, "Cancelar o pedido 10", &guarda));
    // The caller learns who authorised through codigo and nome: the user finally accepted, not the
    // user 2 tried first.
    EXPECT_EQ(codigo, 1);
    EXPECT_EQ(nome, "ADMIN");
}

// The authorisation proposes no operator: whoever authorises types his code;
// an empty code names nobody (not the user of code 0) and is not accepted.
TEST_F(LogonTest, AuthorisationProposesNoOperator) {
    ui::test::ScriptedDialogs dialogs;
    // A value the box would not hold, so the check at the end can tell an empty proposal from a
    // dialog that was not shown.
    std::string proposto = "<not shown>";
    dialogs.ExpectDialog("frmDlgAutorizacao", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgAutorizacao&>(dlg);
        proposto = d.edtCodigo->Text();
        d.edtSenha->setFocus();
        EXPECT_TRUE(d.lblNomeUsuario->text().isEmpty()) << "leaving the empty code names nobody";
        d.edtSenha->setText("Segredo");
        d.btnOk->Click();
        EXPECT_TRUE(d.isVisible()) << "an empty code is not accepted";
        d.btnCancela->Click();
    });
    // One message for the whole script, although the empty code is both left and submitted with
    // Ok.
    dialogs.ExpectMessage(ui::MsgIcon::Information, "Aviso", "Usuario não cadastrado");
    int c = 0;
    std::string n;
    EXPECT_FALSE(
        forms::TfrmDlgAutorizacao::Autorizar(Usuarios(), "P_CANC_PEDI", c, n, "Cancelar o pedido 10", &guarda));
    EXPECT_TRUE(dialogs.Done());
    EXPECT_EQ(proposto, "");
}

// A code the box cannot take, typed or pasted ("1a"), is refused in words and
// never read as another user's code: Ok authorises nobody (before, the
// letter typed was dropped and "1a" with the administrator's password
// authorised user 1).
TEST_F(LogonTest, AuthorisationRefusesInWordsACodeItsBoxCannotTake) {
    for (const bool colado : {false, true}) {
        SCOPED_TRACE(colado ? "pasted" : "typed");
        ui::test::ScriptedDialogs dialogs;
        QString mostrado;
        bool aberto = false;
        dialogs.ExpectDialog("frmDlgAutorizacao", [&](QDialog& dlg) {
            auto& d = static_cast<forms::TfrmDlgAutorizacao&>(dlg);
            d.edtCodigo->setFocus();
            // insert puts the whole text in at once, as a paste does, while keyClicks sends one
            // key event per character; both ways must end the same.
            if (colado)
                d.edtCodigo->insert("1a");
            else
                QTest::keyClicks(d.edtCodigo, "1a");
            mostrado = d.edtCodigo->text();
            // The right password of user 1, so reading "1a" as 1 would authorise him. The focus is
            // not moved, which leaves the refusal to the click on Ok.
            d.edtSenha->setText("Segredo");
            d.btnOk->Click();
            aberto = d.isVisible();
            d.btnCancela->Click();
        });
        dialogs.ExpectMessage(ui::MsgIcon::None, "Erro", "Código de usuário inválido: o código tem somente dígitos.");
        int c = 0;
        std::string n;
        EXPECT_FALSE(
            forms::TfrmDlgAutorizacao::Autorizar(Usuarios(), "P_CANC_PEDI", c, n, "Cancelar o pedido 10", &guarda));
        EXPECT_TRUE(dialogs.Done());
        EXPECT_EQ(mostrado, "1a") << "the box keeps what was typed";
        EXPECT_TRUE(aberto) << "Ok refuses and the dialog stays";
        EXPECT_EQ(c, 0);
    }
}

// A password typed or pasted by slip into the operator box of the logon or
// of "Autorizar operação" is refused in words that do not repeat it (before:
// "'SupSenha77' não é um número válido.", shown and logged), the focus kept
// in the box; and "Cancela" cancels whatever the box holds (before, its
// click was refused with the same words).
TEST_F(LogonTest, APasswordInTheOperatorBoxIsNeverRepeatedAndCancelaCancels) {
    const std::string recusa = "Código de usuário inválido: o código tem somente dígitos.";
    for (const bool autorizacao : {false, true})
        for (const bool colado : {false, true}) {
            SCOPED_TRACE(std::string(autorizacao ? "authorisation" : "logon") + (colado ? ", pasted" : ", typed"));
            ui::test::ScriptedDialogs dialogs;
            // Collects the problems found inside the dialog, to be reported once it has closed.
            std::vector<std::string> falhas;
            dialogs.ExpectDialog(autorizacao ? "frmDlgAutorizacao" : "frmDlgLogon", [&](QDialog& dlg) {
                // The controls are found by object name because the same steps serve two different
                // dialog classes.
                auto* codigo = dlg.findChild<forms::TqvEdit*>("edtCodigo");
                auto* senha = dlg.findChild<QLineEdit*>("edtSenha");
                auto* cancela = dlg.findChild<forms::TqvButton*>("btnCancela");
                // Records the failure and closes the dialog in one statement; without the reject
                // the call that opened it would not return.
                if (!codigo || !senha || !cancela) return falhas.push_back("the dialog's boxes"), dlg.reject();
                codigo->setFocus();
                // The logon opens with "1" in the box; selecting it lets the new text replace it
                // instead of being joined to it.
                codigo->selectAll();
                if (colado)
                    codigo->insert("SupSenha77");
                else
                    QTest::keyClicks(codigo, "SupSenha77");
                senha->setFocus();
                if (!codigo->hasFocus()) falhas.push_back("the focus stays in the operator box");
                if (codigo->text() != "SupSenha77") falhas.push_back("the box keeps what was typed");
                // A real mouse click, with its press and release, and not a direct call to Click.
                // Only one refusal is scripted, the one for trying to leave the box, so this click
                // must not cause a second.
                QTest::mouseClick(cancela, Qt::LeftButton);
                if (dlg.isVisible()) {
                    falhas.push_back("Cancela closes the dialog");
                    dlg.reject();
                }
            });
            dialogs.ExpectMessage(ui::MsgIcon::None, "Erro", recusa);
            if (autorizacao) {
                int c = 0;
                std::string n;
                EXPECT_FALSE(forms::TfrmDlgAutorizacao::Autorizar(Usuarios(), "P_CANC_PEDI", c, n,
                                                                  "Cancelar o pedido 10", &guarda));
            } else {
                EXPECT_FALSE(forms::TfrmDlgLogon::Executar(ambiente));
            }
            for (const std::string& f : falhas) ADD_FAILURE() << f;
            EXPECT_TRUE(dialogs.Done());
            // Looks through the texts shown by the dialogs for the password itself, beyond the
            // exact wording expected above.
            for (const std::string& visto : dialogs.Shown())
                EXPECT_EQ(visto.find("SupSenha77"), std::string::npos) << visto;
            EXPECT_TRUE(logados.empty());
        }
}

TEST_F(LogonTest, AuthorisationWithoutMessageHidesItsPanel) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgAutorizacao", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgAutorizacao&>(dlg);
        EXPECT_FALSE(d.pnlMsg->isVisible());
        d.btnCancela->Click();
    });
    int c = 0;
    std::string n;
    // A message made only of spaces counts as no message, so the panel is hidden as if the text
    // were empty.
    EXPECT_FALSE(forms::TfrmDlgAutorizacao::Autorizar(Usuarios(), "P_CANC_PEDI", c, n, "   "));
}
