/*
 * Plays the clerk in three salesperson-password dialogs: the one that sets an order's pause, the
 * one that asks for code and password, and the one that changes a password. Each test queues the
 * expected dialog with a lambda, and the expected messages, before opening the dialog; the lambda
 * then types and clicks while the dialog is up. The dialogs reach salespeople through a fake over
 * maps held by the fixture, so what a dialog wrote can still be read after it closes.
 */
#include "forms/fmDlgSenhaVendedor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <map>

#include <QToolButton>
#include "brevanto/uTentativasSenha.h"
#include "forms/CustomEdit.h"
#include "forms/qvButton.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/dmImageLists.h"

namespace {

// The salespeople by code, as name and password, and the log rows as type and text. It lives in
// the fixture because a dialog may own and destroy the fake that fills it.
struct Vendas {
    std::map<int, std::pair<std::string, std::string>> rows;
    std::vector<std::pair<int, std::string>> log;
};

// Holds only a reference, so every instance works on the same salespeople and the Vendas must
// outlive it. This lets one test hand over a fake by unique_ptr and another keep its own on the
// stack.
class FakeVendedores final : public forms::IVendedoresSenha {
public:
    explicit FakeVendedores(Vendas& v) : v_(v) {}
    // The count comes before operator[], which would otherwise add an unnamed salesperson for a
    // code that is merely looked up.
    std::optional<forms::TVendedorEncontrado> Localizar(std::int32_t c) override {
        if (!v_.rows.count(c)) return std::nullopt;
        return forms::TVendedorEncontrado{c, v_.rows[c].first};
    }
    // Compares exactly, so "ABC" fails against "abc". An unknown code is false, and a row with an
    // empty password accepts only an empty one.
    bool ConferirSenha(std::int32_t c, const std::string& s) override {
        return v_.rows.count(c) && v_.rows[c].second == s;
    }
    // Doesn't look for the code first: an unknown one would gain a row with an empty name.
    void GravarSenha(std::int32_t c, const std::string& s) override { v_.rows[c].second = s; }
    // The type is widened to int, so the assertions compare it as a number and not as a character.
    void RegistrarLog(std::uint8_t t, const std::string& s) override { v_.log.emplace_back(t, s); }

private:
    Vendas& v_;
};

const char* const kNaoConfere =
    "Senha não confere. Por favor, verifique se está digitando corretamente e tente novamente";

class SenhaVendedorTest : public ::testing::Test {
protected:
    // The application has to exist before a test builds its first widget. The two rows differ on
    // purpose: 5 has a password to get wrong, 6 has an empty one.
    void SetUp() override {
        ui::test::EnsureApplication();
        vendas.rows[5] = {"CARLOS", "abc"};
        vendas.rows[6] = {"DORA", ""};
        // The program's guard of passwords, as the program installs it: here
        // its waits and system-log rows are recorded.
        brevanto::InstalarTentativasSenha(std::make_shared<brevanto::TTentativasSenha>(
            [this](int ms) { esperas.push_back(ms); },
            [this](const std::string& texto, std::optional<std::int32_t>) { registros.push_back(texto); }));
    }
    // The guard's lambdas hold this fixture's address, so the guard is uninstalled before the
    // fixture goes away.
    void TearDown() override { brevanto::InstalarTentativasSenha(nullptr); }
    // Milliseconds the guard asked to wait. The callback only notes them, so a test that types a
    // wrong password isn't held up.
    std::vector<int> esperas;
    std::vector<std::string> registros;
    // The salespeople of this test's world, handed to each dialog.
    std::unique_ptr<forms::IVendedoresSenha> Vendedores() { return std::make_unique<FakeVendedores>(vendas); }
    // Googletest builds a new fixture for each test, so a password changed in one test is back to
    // "abc" in the next.
    Vendas vendas;
};

}  // namespace

// The result is in milliseconds: index 1 gives 30000, the 30 seconds, and index 7 gives 3600000,
// one hour. With the box unticked the chosen index 3 doesn't count and the result is 0.
TEST_F(SenhaVendedorTest, OrderPasswordGivesThePauseOrZero) {
    FakeVendedores v(vendas);
    struct Case {
        bool marcado;
        int indice;
        int esperado;
    } cases[] = {{true, 1, 30000}, {true, 7, 3600000}, {false, 3, 0}};
    for (const auto& c : cases) {
        ui::test::ScriptedDialogs dialogs;
        // The lambda runs inside SolicitarSenha, while the dialog is open. The static_cast is
        // unchecked, so the class must be the one that goes by the name expected here.
        dialogs.ExpectDialog("frmDlgSetPwdPedido", [&](QDialog& dlg) {
            auto& d = static_cast<forms::TfrmDlgSetPwdPedido&>(dlg);
            // The opening state is read before the case changes it: protection ticked and 30
            // seconds chosen.
            EXPECT_EQ(d.edtNomeVendedor->text().toStdString(), "CARLOS");
            EXPECT_TRUE(d.chkProtecao->isChecked());
            EXPECT_EQ(d.cboTempoPausaProtecao->currentText().toStdString(), "30 segundos");
            d.chkProtecao->setChecked(c.marcado);
            d.cboTempoPausaProtecao->setCurrentIndex(c.indice);
            // Wrong only in its case, so the first Ok brings the warning and leaves the dialog
            // open; the second, with "abc", closes it.
            d.edtSenha->setText("ABC");
            d.btnOk->Click();
            EXPECT_TRUE(d.isVisible());
            d.edtSenha->setText("abc");
            d.btnOk->Click();
        });
        // Queued before the call, since the warning comes up during it, from the first Ok.
        dialogs.ExpectMessage(ui::MsgIcon::Warning, "Senha do Vendedor", kNaoConfere);
        std::shared_ptr<core::IBundle> r;
        ASSERT_TRUE(forms::TfrmDlgSetPwdPedido::SolicitarSenha(v, 5, r));
        EXPECT_EQ(r->GetInteger("tempo_liberacao_senha"), c.esperado);
    }
}

TEST_F(SenhaVendedorTest, AskCodeAndPasswordReturnsTheCheckedSalesperson) {
    // Starting values that no salesperson has, so a dialog that returned true without filling its
    // outputs would be noticed.
    int codigo = -1;
    std::string nome = "x";
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPedeSenhaVendedor", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPedeSenhaVendedor&>(dlg);
        // Code 9 has no row, so Localizar gives nullopt when the focus tries to leave the box.
        d.edtCodVendedor->SetText("9");
        d.edtSenha->setFocus();  // not registered: the error, and the focus stays
        EXPECT_TRUE(d.edtCodVendedor->hasFocus());
        EXPECT_FALSE(d.edtSenha->hasFocus());
        EXPECT_TRUE(d.edtNomeVendedor->text().isEmpty());
        d.edtCodVendedor->SetText("6");
        // Accepts straight from the code box. The password box was never filled, which matches
        // DORA's empty password.
        QTest::keyClick(d.edtCodVendedor, Qt::Key_Return, Qt::ControlModifier);  // empty stored password
    });
    dialogs.ExpectMessageContaining(ui::MsgIcon::Error, ui::ApplicationTitle(), "Registro não localizado");
    ASSERT_TRUE(forms::TfrmDlgPedeSenhaVendedor::Executar(Vendedores(), codigo, nome));
    EXPECT_EQ(codigo, 6);
    EXPECT_EQ(nome, "DORA");
}

// The dialog's look: the white body under the banner, the search button with
// the search picture of the shared toolbar images.
TEST_F(SenhaVendedorTest, TheDialogShowsItsPicturesAndColours) {
    // Made before the dialog, whose search button shows a picture from these images.
    ui::TImageLists::Criar();
    forms::TfrmDlgPedeSenhaVendedor d(Vendedores());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.edtCodVendedor->SetText("5");
    // Leaving the code box looks up code 5, which is what fills in the name checked at the end.
    d.edtSenha->setFocus();
    // QImage equality also compares the pixel format, so both sides of a comparison are brought to
    // ARGB32.
    const QImage imagem = d.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QString pasta = qEnvironmentVariable("RODERAD_CAPTURAS");
    if (!pasta.isEmpty()) imagem.save(pasta + "/salesperson-password-dialog.png");
    ASSERT_FALSE(d.spdFindVendedor->icon().isNull());
    QImage busca;
    ASSERT_TRUE(ui::ImageLists()->ObterImagemDaBarra(ui::TImageLists::ibPesquisar, busca));
    EXPECT_EQ(d.spdFindVendedor->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32),
              busca.convertToFormat(QImage::Format_ARGB32));
    // The point is given in the banner's own coordinates and mapped to the dialog, whose picture
    // is being read.
    EXPECT_EQ(QColor(imagem.pixel(d.shpMain->mapTo(&d, QPoint(3, 40)))), QColor(87, 108, 147)) << "the banner";
    EXPECT_EQ(QColor(imagem.pixel(d.width() - 3, d.height() / 2)), QColor(Qt::white)) << "the white body";
    EXPECT_EQ(d.edtNomeVendedor->text().toStdString(), "CARLOS");
}

// Enter in the password box acts as Ok, with and without the TabEnter setting.
TEST_F(SenhaVendedorTest, EnterInThePasswordBoxIsOk) {
    for (bool tabEnter : {false, true}) {
        SCOPED_TRACE(tabEnter ? "TabEnter" : "no TabEnter");
        // This setting is static and so outlives each dialog; the call after the loop takes it
        // back for the tests that follow.
        forms::TfrmDlgGeneric::SetTabEnterSource([tabEnter] { return tabEnter; });
        {
            int codigo = -1;
            std::string nome;
            ui::test::ScriptedDialogs dialogs;
            dialogs.ExpectDialog("frmDlgPedeSenhaVendedor", [&](QDialog& dlg) {
                auto& d = static_cast<forms::TfrmDlgPedeSenhaVendedor&>(dlg);
                d.edtCodVendedor->SetText("5");
                d.edtSenha->setFocus();
                EXPECT_EQ(d.edtNomeVendedor->text().toStdString(), "CARLOS");
                d.edtSenha->setText("x");
                // With the wrong "x", Enter must give the warning and leave the focus in the box,
                // ready for another try.
                QTest::keyClick(d.edtSenha, Qt::Key_Return);
                EXPECT_TRUE(d.isVisible());
                EXPECT_TRUE(d.edtSenha->hasFocus());
                d.edtSenha->setText("abc");
                QTest::keyClick(d.edtSenha, Qt::Key_Return);
            });
            dialogs.ExpectMessage(ui::MsgIcon::Warning, "Senha do Vendedor", kNaoConfere);
            ASSERT_TRUE(forms::TfrmDlgPedeSenhaVendedor::Executar(Vendedores(), codigo, nome));
            EXPECT_EQ(codigo, 5);
        }
        {
            FakeVendedores v(vendas);
            ui::test::ScriptedDialogs dialogs;
            dialogs.ExpectDialog("frmDlgSetPwdPedido", [&](QDialog& dlg) {
                auto& d = static_cast<forms::TfrmDlgSetPwdPedido&>(dlg);
                d.edtSenha->setFocus();
                d.edtSenha->setText("abc");
                // Key_Enter is the key of the numeric keypad, where the block above presses
                // Key_Return, the main one.
                QTest::keyClick(d.edtSenha, Qt::Key_Enter);
            });
            std::shared_ptr<core::IBundle> r;
            EXPECT_TRUE(forms::TfrmDlgSetPwdPedido::SolicitarSenha(v, 5, r));
        }
    }
    forms::TfrmDlgGeneric::SetTabEnterSource(nullptr);
}

// Four clicks on Ok: a wrong old password, a confirmation that differs in case ("nova" and
// "Nova"), an empty new password, and the change itself. Only the first and the last leave a log
// row.
TEST_F(SenhaVendedorTest, ChangeLogsAFailureAndTheChange) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgAlteracaoSenhaVendedor", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgAlteracaoSenhaVendedor&>(dlg);
        EXPECT_FALSE(d.btnOk->isEnabled());
        d.edtCodVendedor->setFocus();
        d.edtCodVendedor->SetText("8");
        QTest::keyClick(d.edtCodVendedor, Qt::Key_Tab);
        // An unknown code is told in the name box, without a message; Ok becomes available once
        // code 5 is found.
        EXPECT_EQ(d.edtNomeVendedor->text().toStdString(), "(NAO CADASTRADO)");
        d.edtCodVendedor->setFocus();
        d.edtCodVendedor->SetText("5");
        QTest::keyClick(d.edtCodVendedor, Qt::Key_Tab);
        EXPECT_TRUE(d.btnOk->isEnabled());
        d.edtSenhaAnterior->setText("zzz");
        d.btnOk->Click();
        d.edtSenhaAnterior->setText("abc");
        d.edtNovaSenha->setText("nova");
        d.edtConfirmacao->setText("Nova");
        d.btnOk->Click();
        d.edtNovaSenha->setText("");
        d.edtConfirmacao->setText("");
        d.btnOk->Click();  // an empty new password is refused in words
        d.edtNovaSenha->setText("nova");
        d.edtConfirmacao->setText("nova");
        d.btnOk->Click();
    });
    // Listed in the order in which the clicks bring them up.
    dialogs
        .ExpectMessage(ui::MsgIcon::Warning, "Alteração de senha",
                       "Senha anterior não confere. Tente novamente ou contate o administrador")
        .ExpectMessage(ui::MsgIcon::Warning, "Alteração de senha",
                       "Nova senha e a confirmação não conferem. Verifique se a tecla CAPSLOCK está ativada por engano "
                       "e tente novamente")
        .ExpectMessage(ui::MsgIcon::Warning, "Alteração de senha",
                       "A nova senha não pode ficar em branco. Por favor, digite a nova senha");
    ASSERT_TRUE(forms::TfrmDlgAlteracaoSenhaVendedor::Executar(Vendedores()));
    EXPECT_EQ(vendas.rows[5].second, "nova");
    // Exactly two rows, so neither the differing confirmation nor the blank password was logged.
    ASSERT_EQ(vendas.log.size(), 2u);
    EXPECT_EQ(vendas.log[0].first, 1);
    // The code is padded to three digits, 5 becoming "005".
    EXPECT_EQ(vendas.log[1], (std::pair<int, std::string>{4, "Senha do vendedor 005-CARLOS alterada"}));
}
