/*
 * Tests the password form by itself with real keys and clicks, then the dialog component that asks
 * through the dialog service. The form hands user and password to a validator: a yes closes it
 * with mrOk, while a no or an exception leaves it open for another try. The component's tests
 * script the prompt's answers, so they check what the OnValidate handler receives and what Execute
 * returns and writes back.
 */
#include "ui/SenhaForm.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "rtl/Exceptions.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/CaixaSenha.h"
#include "ui/qvDialogs.h"

namespace {

class SenhaFormTest : public ::testing::Test {
protected:
    void SetUp() override { ui::test::EnsureApplication(); }
};

TEST_F(SenhaFormTest, LooksAsTheProgramShowsIt) {
    ui::TfrmSenha form;
    form.SetUsuarios({"ANA", "BETO"});
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Solicitação de Senha"));
    EXPECT_FALSE(form.cboUsuario->isEditable());
    EXPECT_EQ(form.cboUsuario->currentText(), "ANA");
    // Every password a change lets be set.
    EXPECT_EQ(form.edtSenha->maxLength(), ui::kTamanhoMaximoSenha);
    EXPECT_EQ(form.edtSenha->echoMode(), QLineEdit::Password);
    // The masking character comes from the style and not from the line edit, so the style is asked
    // with this very widget as context.
    EXPECT_EQ(form.edtSenha->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, form.edtSenha), '*');
    EXPECT_EQ(form.edtSenha->toolTip(), "Informe aqui sua senha de acesso");
    EXPECT_EQ(form.btnOk->text(), "Ok");
    EXPECT_EQ(form.btnCancela->text(), "Cancela");
}

TEST_F(SenhaFormTest, EnterInThePasswordAcceptsAtOnce) {
    ui::TfrmSenha form;
    form.SetUsuarios({"ANA"});
    std::vector<std::string> tried;
    form.SetValidator([&](const std::string& u, const std::string& p) {
        tried.push_back(u + ":" + p);
        return p == "segredo1X";
    });
    // Keyboard focus needs an active window: hasFocus() is false for a widget in an inactive one,
    // so the focus checks below depend on this succeeding.
    ASSERT_TRUE(ui::test::ShowActive(form));
    // It opens at the user, as the authorisation box opens at the operator's code.
    EXPECT_TRUE(form.cboUsuario->hasFocus());
    QTest::keyClick(form.cboUsuario, Qt::Key_Return);
    EXPECT_TRUE(form.edtSenha->hasFocus());
    QTest::keyClicks(form.edtSenha, "errada");
    QTest::keyClick(form.edtSenha, Qt::Key_Return);
    // One entry only: Enter in the user list moved the focus without trying a password, and Enter
    // in the password field tried it once. The refusal leaves the form visible.
    EXPECT_EQ(tried, std::vector<std::string>{"ANA:errada"});
    EXPECT_TRUE(form.isVisible());
    // Empties the field whatever the refusal left in it, so the nine characters typed next stand
    // alone.
    form.edtSenha->clear();
    QTest::keyClicks(form.edtSenha, "segredo1X");  // more than 8 characters, whole
    EXPECT_EQ(form.edtSenha->text(), "segredo1X");
    QTest::keyClick(form.edtSenha, Qt::Key_Return);
    EXPECT_EQ(tried, (std::vector<std::string>{"ANA:errada", "ANA:segredo1X"}));
    EXPECT_EQ(form.result(), ui::mrOk);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(SenhaFormTest, EnterInTheListMovesOnAndOnOkPressesIt) {
    ui::TfrmSenha form;
    form.SetUsuarios({"ANA"});
    int tries = 0;
    // Counts and accepts in one expression: the first call makes tries 1, and 1 > 0 is true, so a
    // single press of Ok closes the form.
    form.SetValidator([&](const std::string&, const std::string&) { return ++tries > 0; });
    ASSERT_TRUE(ui::test::ShowActive(form));
    form.cboUsuario->setFocus();
    QTest::keyClick(form.cboUsuario, Qt::Key_Return);
    EXPECT_TRUE(form.edtSenha->hasFocus());
    EXPECT_EQ(tries, 0);
    form.btnOk->setFocus();
    QTest::keyClick(form.btnOk, Qt::Key_Return);
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(form.result(), ui::mrOk);
}

TEST_F(SenhaFormTest, SaysWhatIsBeingAuthorised) {
    ui::TfrmSenha form;
    form.SetMotivo("Alterar a forma de pagamento");
    ASSERT_TRUE(ui::test::ShowActive(form));
    EXPECT_TRUE(form.lblMotivo->isVisible());
    EXPECT_EQ(form.lblMotivo->text(), QString::fromUtf8("Autorizar: Alterar a forma de pagamento"));
    form.reject();
    ui::TfrmSenha semMotivo;
    // An empty reason must hide the label altogether, not leave the bare "Autorizar: " prefix on
    // the form.
    semMotivo.SetMotivo("");
    ASSERT_TRUE(ui::test::ShowActive(semMotivo));
    EXPECT_FALSE(semMotivo.lblMotivo->isVisible());
    semMotivo.reject();
}

TEST_F(SenhaFormTest, ARefusingHandlerKeepsTheFormOpenUntilEscape) {
    ui::TfrmSenha form;
    // With no users there is nothing to choose, yet Ok still calls the validator, with an empty
    // user name.
    form.SetUsuarios({});
    int calls = 0;
    form.SetValidator([&](const std::string& u, const std::string&) {
        EXPECT_EQ(u, "");
        ++calls;
        return false;
    });
    ASSERT_TRUE(ui::test::ShowActive(form));
    form.btnOk->click();
    form.btnOk->click();
    EXPECT_TRUE(form.isVisible());
    // Each click asks the validator again; a refusal neither closes the form nor disables Ok.
    EXPECT_EQ(calls, 2);
    QTest::keyClick(form.edtSenha, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), ui::mrCancel);
}

// Without a validator nobody can say yes, so Ok leaves the form open and Cancela is the way out.
TEST_F(SenhaFormTest, OkWithoutAHandlerDoesNothing) {
    ui::TfrmSenha form;
    ASSERT_TRUE(ui::test::ShowActive(form));
    form.btnOk->click();
    EXPECT_TRUE(form.isVisible());
    form.btnCancela->click();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(SenhaFormTest, AnErrorInTheHandlerIsShownAndTheFormStaysOpen) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectExceptionBox("sem conexão");
    ui::TfrmSenha form;
    // The exception is thrown inside the click. The form has to turn it into the box expected
    // above, since it mustn't travel on through Qt's event handling, and treat the try as not
    // accepted.
    form.SetValidator([](const std::string&, const std::string&) -> bool { throw rtl::Exception("sem conexão"); });
    ASSERT_TRUE(ui::test::ShowActive(form));
    form.btnOk->click();
    EXPECT_TRUE(form.isVisible());
    form.reject();
}

TEST(TqvPasswordDialog, ExecuteCallsOnValidateAndHandsOutTheChosenUser) {
    ui::test::ScriptedDialogs dialogs;
    ui::TqvPasswordDialog dlg;
    dlg.SetUsuarios({"ANA", "BETO"});
    std::vector<std::string> seen;
    dlg.OnValidate = [&](ui::TqvPasswordDialog& sender, const std::string& nome, const std::string& senha,
                         bool& isValid, std::string& retorno) {
        EXPECT_EQ(&sender, &dlg);
        // Both out values start fresh on each call: the first try writes "ignorado" to retorno,
        // and the second must still find it empty.
        EXPECT_FALSE(isValid);
        EXPECT_EQ(retorno, "");
        seen.push_back(nome + ":" + senha);
        isValid = senha == "ok";
        retorno = "ignorado";
        if (!isValid) ui::MostrarErro("Senha inválida");
    };
    // One prompt with two tries: "no" is refused and shows the error, then "ok" is accepted for
    // BETO.
    dialogs.ExpectPassword("BETO", {"no", "ok"}).ExpectError("Senha inválida");
    std::string nome = "antes";
    EXPECT_TRUE(dlg.Execute(nome));
    // The chosen user replaces "antes"; the text the handler put in retorno doesn't reach the
    // caller.
    EXPECT_EQ(nome, "BETO");
    EXPECT_EQ(seen, (std::vector<std::string>{"BETO:no", "BETO:ok"}));

    dialogs.ExpectPassword(std::nullopt, {"no"}).ExpectError("Senha inválida");
    EXPECT_FALSE(dlg.Execute(nome));
    // The name is written back even when Execute gives false. No user was picked in this script,
    // so it is the first of the list, not the BETO left from before. Callers must go by the
    // result, not by a changed name.
    EXPECT_EQ(nome, "ANA");
}

TEST(TqvPasswordDialog, WithoutOnValidateNothingIsAccepted) {
    ui::test::ScriptedDialogs dialogs;
    ui::TqvPasswordDialog dlg;
    dialogs.ExpectPassword(std::nullopt, {"qualquer"});
    std::string nome = "x";
    EXPECT_FALSE(dlg.Execute(nome));
    // With no users set, the name comes back empty, so the "x" passed in is lost.
    EXPECT_EQ(nome, "");
}

}  // namespace
