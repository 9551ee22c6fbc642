/*
 * Drives the real dialog service through real Qt windows. Each test first arms an action for the
 * modal window and then makes the blocking call. The action runs inside that call's own event
 * loop, reads what the window shows into locals of the test and ends the window, which lets the
 * call return its result.
 */
#include "ui/QtDialogService.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "support/ui/QtTestApp.h"
#include "ui/SenhaForm.h"

namespace {

// Runs `act` on the modal window once the box or dialog is up.
void WhenModal(std::function<void(QWidget*)> act) {
    // A zero timer fires only once an event loop turns, so the action has to be armed before the
    // blocking call. It is copied into the lambda because the parameter is gone by then. The
    // action must end the window, or the blocking call doesn't return.
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        act(modal);
    });
}

QAbstractButton* ButtonWithText(QMessageBox* box, const QString& text) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text) return b;
    return nullptr;
}

class QtDialogServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ui::test::EnsureApplication(); }
    ui::QtDialogService service;
};

TEST_F(QtDialogServiceTest, BoxShowsCaptionTextIconAndPortugueseButtons) {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    // The locals can be captured by reference because ShowMessageBox returns only after the box is
    // closed, so they are still alive when this runs.
    WhenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton* b : box->buttons()) buttons << b->text();
        ButtonWithText(box, QString::fromUtf8("Não"))->click();
    });
    ui::MessageBoxRequest request{"Linha 1\nLinha 2", "Confirmação", ui::MsgIcon::Question, ui::mbYesNoCancel};
    EXPECT_EQ(service.ShowMessageBox(request), ui::mrNo);
    EXPECT_EQ(title, QString::fromUtf8("Confirmação"));
    EXPECT_EQ(text, "Linha 1\nLinha 2");
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_TRUE(buttons.contains("Sim") && buttons.contains(QString::fromUtf8("Não")) && buttons.contains("Cancelar"));
    // With the three texts found above, a count of three rules out an extra button; their order
    // isn't checked.
    EXPECT_EQ(buttons.size(), 3);
}

TEST_F(QtDialogServiceTest, ClosingTheBoxCountsAsCancelThenNoThenOk) {
    struct Case {
        unsigned buttons;
        int closed;
    } cases[] = {{ui::mbYesNoCancel, ui::mrCancel}, {ui::mbYesNo, ui::mrNo}, {ui::mbOk, ui::mrOk}};
    for (const auto& c : cases) {
        WhenModal([](QWidget* w) { w->close(); });
        ui::MessageBoxRequest request{"Pergunta", "Título", ui::MsgIcon::Question, c.buttons};
        EXPECT_EQ(service.ShowMessageBox(request), c.closed) << c.buttons;
        // The plain function must agree with what closing the real box gave, for example mrNo for
        // mbYesNo, which has no cancel button.
        EXPECT_EQ(ui::ClosedBoxResult(c.buttons), c.closed);
    }
}

TEST_F(QtDialogServiceTest, ErrorBoxHasTheErrorIconAndOneOkButton) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int count = 0;
    WhenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        icon = box->icon();
        count = box->buttons().size();
        ButtonWithText(box, "OK")->click();
    });
    EXPECT_EQ(service.ShowMessageBox({"Falhou", "Erro", ui::MsgIcon::Error, ui::mbOk}), ui::mrOk);
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(count, 1);
}

TEST_F(QtDialogServiceTest, ExecDialogGivesTheResultAndCancelForARejectedDialog) {
    QDialog dialog;
    WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->done(ui::mrYes); });
    EXPECT_EQ(service.ExecDialog(dialog), ui::mrYes);
    // reject() ends a QDialog with Qt's own code 0, and the service has to hand out mrCancel for
    // it. The same dialog runs a second time here, so the mrYes of the first run mustn't linger.
    WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(service.ExecDialog(dialog), ui::mrCancel);
}

TEST_F(QtDialogServiceTest, PasswordPromptShowsTheSenhaForm) {
    std::vector<std::string> tried;
    ui::PasswordRequest request;
    request.users = {"ANA", "BETO"};
    request.validate = [&](const std::string& user, const std::string& password) {
        tried.push_back(user + ":" + password);
        return password == "x1";
    };
    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<ui::TfrmSenha*>(w);
        ASSERT_NE(form, nullptr);
        // Index 1 is the second user, BETO, so a prompt that ignored the choice and answered with
        // the first user would fail.
        form->cboUsuario->setCurrentIndex(1);
        form->edtSenha->setText("x1");
        form->btnOk->click();
    });
    ui::PasswordAnswer answer = service.PromptPassword(request);
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.user, "BETO");
    EXPECT_EQ(tried, std::vector<std::string>{"BETO:x1"});
}

}  // namespace

// A short message under a long caption: the box is as wide as its caption
// and the title bar's icon and buttons, so the caption is read whole.
TEST(QtDialogServiceLargura, TheBoxIsNeverNarrowerThanItsCaption) {
    ui::test::EnsureApplication();
    ui::QtDialogService servico;
    const QString titulo = QString::fromUtf8("Informações gerais sobre o pedido/ordem de serviço");
    int largura = 0;
    WhenModal([&](QWidget* w) {
        largura = w->width();
        w->close();
    });
    ui::MessageBoxRequest request{"Ok", titulo.toStdString(), ui::MsgIcon::Information, ui::mbOk};
    servico.ShowMessageBox(request);
    // The caption is measured in the font Qt keeps for these title bars, with 100 pixels added for
    // what stands beside it. A wider box passes too.
    const int precisa = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(titulo) + 100;
    EXPECT_GE(largura, precisa);
}
