/*
 * Exercises the message boxes, password prompt, exception box and modal dialogs without a user, by
 * putting a scripted service in place of the real one. A test builds ScriptedDialogs, queues the
 * prompts it expects in the order they will appear, and then calls the ui functions, which get
 * their answers from that queue. A prompt that does not match the next entry, or an entry still
 * waiting at destruction, becomes a non-fatal test failure. Tests of those failures build the
 * script inside EXPECT_NONFATAL_FAILURE, so that its destructor also runs under the macro.
 */
#include "ui/DialogService.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "rtl/Exceptions.h"
#include "rtl/MainThread.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

namespace {

using ui::test::ScriptedDialogs;

TEST(StandardBoxes, GoThroughTheInstalledServiceWithTheirCaptionsIconsAndButtons) {
    ScriptedDialogs dialogs;
    dialogs.ExpectError("Senha inválida")
        .ExpectWarning("Há um outro registro com o mesmo código")
        .ExpectQuestion("Confirmação", "Deseja excluir?", ui::mrYes)
        .ExpectQuestion("Confirmação", "Deseja excluir?", ui::mrNo)
        .ExpectQuestion("Salvar", "Salvar alterações?\nSim ou não", ui::mrCancel);
    ui::MostrarErro("Senha inválida");
    ui::MostrarAviso("Há um outro registro com o mesmo código");
    // The ui functions take the text first and the caption second, while the expectations take the
    // caption first.
    EXPECT_TRUE(ui::ConfirmarSimNao("Deseja excluir?", "Confirmação"));
    EXPECT_FALSE(ui::ConfirmarSimNao("Deseja excluir?", "Confirmação"));
    // The scripted mrCancel comes back as the plain number 2, not as a bool as in ConfirmarSimNao.
    EXPECT_EQ(ui::ConfirmarSimNaoCancelar("Salvar alterações?\nSim ou não", "Salvar"), 2);
    EXPECT_TRUE(dialogs.Done());
}

TEST(StandardBoxes, ConfirmarSimNaoCancelarGivesTheButtonsNumbers) {
    ScriptedDialogs dialogs;
    dialogs.ExpectQuestion("C", "T", ui::mrYes).ExpectQuestion("C", "T", ui::mrNo);
    // The literals 6 and 7 pin the values themselves: a renumbering of mrYes and mrNo would go
    // unnoticed if the constants were compared.
    EXPECT_EQ(ui::ConfirmarSimNaoCancelar("T", "C"), 6);
    EXPECT_EQ(ui::ConfirmarSimNaoCancelar("T", "C"), 7);
}

TEST(ScriptedDialogs, FailsOnAPromptItDidNotExpectAndAnswersItAsClosed) {
    // The block below can write to this local because EXPECT_NONFATAL_FAILURE allows it;
    // EXPECT_FATAL_FAILURE would not.
    int answer = -1;
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            answer = ui::ConfirmarSimNaoCancelar("Continuar?", "Pergunta");
        },
        "unexpected message box [question] \"Pergunta\": \"Continuar?\"");
    EXPECT_EQ(answer, ui::mrCancel);
}

TEST(ScriptedDialogs, FailsWhenThePromptDiffersFromTheNextExpected) {
    // The macro wants exactly one failure, so the script is cleared before the block ends;
    // otherwise the unmet error box could be reported a second time by the destructor.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            dialogs.ExpectError("Data inválida");
            ui::MostrarAviso("Data inválida");
            dialogs.Service().script.clear();
        },
        "the script expects message box [error] \"Erro\": \"Data inválida\"");
}

TEST(ScriptedDialogs, FailsForExpectationsNeverMet) {
    // Nothing is shown here, so the failure comes from the destructor at the end of the block.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            dialogs.ExpectWarning("nunca");
        },
        "the code never showed the expected message box [warning] \"Aviso\": \"nunca\"");
}

TEST(ScriptedDialogs, RefusesAnAnswerTheBoxCannotGive) {
    int answer = -1;
    // The script answers mrYes to a box that has only mbOk; besides failing, the call must still
    // return a button the box has, here mrOk.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            dialogs.ExpectMessage(ui::MsgIcon::Error, "Erro", "x", ui::mrYes);
            answer = ui::ShowMessageBox("x", "Erro", ui::MsgIcon::Error, ui::mbOk);
        },
        "without that button");
    EXPECT_EQ(answer, ui::mrOk);
}

TEST(ScriptedDialogs, MatchesTextFragments) {
    ScriptedDialogs dialogs;
    dialogs.ExpectMessageContaining(ui::MsgIcon::Information, "Info", "000123");
    ui::ShowMessageBox("Pedido 000123 gravado", "Info", ui::MsgIcon::Information, ui::mbOk);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
}

TEST(ScriptedDialogs, PasswordPromptTriesEachPasswordUntilOneIsAccepted) {
    ScriptedDialogs dialogs;
    std::vector<std::string> tried;
    ui::PasswordRequest request;
    request.users = {"ANA", "BETO"};
    request.validate = [&](const std::string& user, const std::string& password) {
        tried.push_back(user + ":" + password);
        // This box appears while the password prompt is still being answered, so its expectation
        // is queued after the password entry. With "errada" then "certa" it is shown once.
        if (password != "certa") ui::MostrarErro("Senha inválida");
        return password == "certa";
    };
    dialogs.ExpectPassword("BETO", {"errada", "certa"}).ExpectError("Senha inválida");
    ui::PasswordAnswer answer = ui::PromptPassword(request);
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.user, "BETO");
    EXPECT_EQ(tried, (std::vector<std::string>{"BETO:errada", "BETO:certa"}));
}

TEST(ScriptedDialogs, PasswordPromptWithoutAnAcceptedPasswordIsCancelled) {
    ScriptedDialogs dialogs;
    ui::PasswordRequest request;
    request.users = {"ANA"};
    request.validate = [](const std::string&, const std::string&) { return false; };
    request.maxTries = 2;
    int calls = 0;
    // The copy is needed: a wrapper that called request.validate itself would call itself without
    // end once assigned.
    auto inner = request.validate;
    request.validate = [&](const std::string& u, const std::string& p) {
        ++calls;
        return inner(u, p);
    };
    // Three passwords against a maxTries of 2, so "c" never reaches validate. No user is scripted,
    // and the answer carries "ANA", the one name in the list.
    dialogs.ExpectPassword(std::nullopt, {"a", "b", "c"});
    ui::PasswordAnswer answer = ui::PromptPassword(request);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.user, "ANA");
    EXPECT_EQ(calls, 2);  // closed after maxTries refusals
}

TEST(ExceptionBox, ShowsTheMessageUnderTheApplicationTitleWithAFullStop) {
    // A full stop is added unless the message already ends in one or in an exclamation mark.
    // "José" covers a last letter outside ASCII, and an empty message stays empty.
    struct Case {
        std::string message;
        std::string shown;
    } cases[] = {
        {"Acesso negado", "Acesso negado."},
        {"Pronto.", "Pronto."},
        {"Erro!", "Erro!"},
        {"Em uso por José", "Em uso por José."},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::ExceptionBoxText(std::runtime_error(c.message)), c.shown) << c.message;

    ui::SetApplicationTitle("Brevanto");
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage(ui::MsgIcon::Error, "Brevanto", "Acesso negado.");
    rtl::ShowException(rtl::Exception("Acesso negado"));
    rtl::ShowException(rtl::EAbort());  // silent
    // The title does not go away with the script, so without this line "Brevanto" would carry over
    // to later tests.
    ui::SetApplicationTitle("");
}

TEST(CallHandler, SendsTheErrorToTheApplicationHandler) {
    ScriptedDialogs dialogs;
    // Only one box is scripted for three calls, so a box shown for the abort would fail the test
    // as unexpected.
    dialogs.ExpectExceptionBox("falhou");
    EXPECT_FALSE(ui::CallHandler([] { throw rtl::Exception("falhou"); }));
    EXPECT_TRUE(ui::CallHandler([] {}));
    EXPECT_FALSE(ui::CallHandler([] { rtl::Abort(); }));  // nothing shown
}

TEST(DialogServiceInstall, RestoresThePreviousServiceAndFallsBackToQt) {
    auto before = ui::GetDialogService();
    {
        ScriptedDialogs dialogs;
        EXPECT_NE(ui::GetDialogService(), before);
    }
    EXPECT_EQ(ui::GetDialogService(), before);
    // SetDialogService returns the service it replaces, which must be put back below for the tests
    // that follow.
    auto previous = ui::SetDialogService(nullptr);
    EXPECT_NE(dynamic_cast<ui::QtDialogService*>(ui::GetDialogService().get()), nullptr);
    ui::SetDialogService(previous);
}

TEST(ScriptedDialogs, ExecDialogRunsTheScriptedActionOnTheShownDialog) {
    ui::test::EnsureApplication();
    ScriptedDialogs dialogs;
    QDialog dialog;
    dialog.setObjectName("frmTeste");
    bool wasVisible = false;
    // Dialogs are matched by object name, or by class name when they have none. An entry holds
    // either an action to run or just the result to give.
    dialogs
        .ExpectDialog("frmTeste",
                      [&](QDialog& d) {
                          // Visibility is recorded inside the action because the dialog is hidden
                          // again by the time ExecDialog returns.
                          wasVisible = d.isVisible();
                          d.done(ui::mrOk);
                      })
        .ExpectDialog("QDialog", ui::mrYes);
    EXPECT_EQ(ui::ExecDialog(dialog), ui::mrOk);
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(dialog.isVisible());
    QDialog unnamed;
    EXPECT_EQ(ui::ExecDialog(unnamed), ui::mrYes);
}

TEST(ScriptedDialogs, ExecDialogFailsWhenTheActionLeavesTheDialogOpen) {
    ui::test::EnsureApplication();
    // Declared outside the block so that it outlives the script and its state can be checked after
    // the failure.
    QDialog dialog;
    dialog.setObjectName("frmAberto");
    int result = -1;
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            dialogs.ExpectDialog("frmAberto", [](QDialog&) {});
            result = ui::ExecDialog(dialog);
        },
        "left dialog frmAberto open");
    EXPECT_EQ(result, ui::mrCancel);
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
