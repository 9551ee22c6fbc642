#include "forms/CustomEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QVBoxLayout>
#include <QWidget>

#include "db/Colunas.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/LimiteCaixa.h"

namespace {

using forms::TqvEdit;

class CustomEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        rtl::SetClock([] { return rtl::EncodeDateTime(2024, 3, 20, 10, 0, 0, 0); });
        auto* layout = new QVBoxLayout(&window);
        edit = new TqvEdit(&window);
        other = new TqvEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        ASSERT_TRUE(ui::test::ShowActive(window));
        other->setFocus();
    }
    void TearDown() override { rtl::SetClock({}); }

    void Enter() { edit->setFocus(); }
    void Leave() { other->setFocus(); }

    QWidget window;
    TqvEdit* edit = nullptr;
    TqvEdit* other = nullptr;
};

TEST_F(CustomEditTest, SettingsWriteTheDisplayFormOfZeroAndAnEmptyEditStaysEmptyOnExit) {
    struct Case {
        forms::TEditType style;
        int places;
        const char* shown;
    } cases[] = {{forms::esInteger, 0, "0"},
                 {forms::esFloat, 2, "0"},
                 {forms::esCurrency, 0, "R$ 0,00"},
                 {forms::esPercentage, 2, "0,00%"}};
    for (const auto& c : cases) {
        TqvEdit e(&window);
        e.SetDecimalPlaces(c.places);
        e.SetEditStyle(c.style);
        EXPECT_EQ(e.Text(), c.shown) << c.style;
    }
    edit->SetEditStyle(forms::esFloat);
    edit->SetText("");
    Enter();
    EXPECT_EQ(edit->Text(), "0");  // the edit form of the empty value
    edit->SetText("");
    Leave();
    EXPECT_EQ(edit->Text(), "");
}

TEST_F(CustomEditTest, FloatAndCurrencyAlignRightAndCurrencyTakesTwoPlaces) {
    edit->SetEditStyle(forms::esCurrency);
    EXPECT_TRUE(edit->alignment() & Qt::AlignRight);
    EXPECT_EQ(edit->DecimalPlaces(), 2);
}

TEST_F(CustomEditTest, IntegerShowsZeroFilledOnlyWhenNotFocused) {
    edit->SetEditStyle(forms::esInteger);
    edit->SetDecimalPlaces(6);
    edit->SetAsInteger(42);
    EXPECT_EQ(edit->Text(), "000042");
    Enter();
    EXPECT_EQ(edit->Text(), "42");
    EXPECT_EQ(edit->selectedText(), "42");
    EXPECT_EQ(edit->GetAsInteger(), 42);
    Leave();
    EXPECT_EQ(edit->Text(), "000042");
}

TEST_F(CustomEditTest, CurrencyWithoutSymbol) {
    edit->SetEditStyle(forms::esCurrency);
    edit->SetDisplaySymbol(false);
    edit->SetAsFloat(1234.5);
    EXPECT_EQ(edit->Text(), "1.234,50");
    Enter();
    EXPECT_EQ(edit->Text(), "1234,50");
    EXPECT_DOUBLE_EQ(edit->GetAsFloat(), 1234.5);
}

TEST_F(CustomEditTest, SetAsFloatRoundsToThePlacesAndDropsTrailingZeros) {
    edit->SetEditStyle(forms::esFloat);
    edit->SetDecimalPlaces(2);
    edit->SetAsFloat(2.5);
    EXPECT_EQ(edit->Text(), "2,5");
    edit->SetAsFloat(1.999);
    EXPECT_EQ(edit->Text(), "2");
    edit->SetText("-2,9");
    EXPECT_EQ(edit->GetAsInteger(), -2);
}

TEST_F(CustomEditTest, PercentageHoldsTheFraction) {
    edit->SetEditStyle(forms::esPercentage);
    edit->SetDecimalPlaces(2);
    edit->SetAsFloat(0.15);
    EXPECT_EQ(edit->Text(), "15,00%");
    EXPECT_DOUBLE_EQ(edit->GetAsFloat(), 0.15);
}

TEST_F(CustomEditTest, TypingIntoAFloatEdit) {
    edit->SetEditStyle(forms::esFloat);
    edit->SetDecimalPlaces(2);
    edit->SetText("");
    Enter();
    edit->selectAll();
    QTest::keyClicks(edit, "12.50");
    EXPECT_EQ(edit->Text(), "12,50");  // "." typed a comma
    // A third digit after it: the full stop stood between thousands.
    QTest::keyClicks(edit, "3");
    EXPECT_EQ(edit->Text(), "12.503");
    EXPECT_DOUBLE_EQ(edit->GetAsFloat(), 12503);
    edit->selectAll();
    QTest::keyClicks(edit, "12,503");
    // A typed comma: the third decimal is kept, and leaving refuses it in words.
    EXPECT_EQ(edit->Text(), "12,503");
    EXPECT_EQ(edit->Recusa(), "'12,503' tem mais de 2 casas decimais");
    edit->setCursorPosition(1);
    QTest::keyClick(edit, Qt::Key_Comma);
    EXPECT_EQ(edit->Text(), "12,503");
    EXPECT_EQ(edit->selectedText(), "503");
    QTest::keyClicks(edit, "7");
    EXPECT_EQ(edit->Text(), "12,7");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->Text(), "12,");
}

// A barcode edit takes digits, a minus sign, parentheses and Backspace; an
// integer edit keeps every key typed, as a paste keeps its text, and leaving
// it refuses in words what is no whole number: dropped, "(1a5,.)x" showed
// (15), another number.
TEST_F(CustomEditTest, IntegerAndBarcodeEditsTakeDigitsMinusParenthesesAndBackspace) {
    const struct {
        forms::TEditType estilo;
        const char* fica;
    } casos[] = {{forms::esBarCode, "(15)"}, {forms::esInteger, "(1a5,.)x"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.estilo);
        edit->SetEditStyle(c.estilo);
        edit->SetText("");
        Enter();
        QTest::keyClicks(edit, "(1a5,.)x");
        EXPECT_EQ(edit->Text(), c.fica);
        if (c.estilo == forms::esBarCode) {
            EXPECT_EQ(edit->GetAsInteger(), -15);
        }
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->Text(), std::string(c.fica).substr(0, std::string(c.fica).size() - 1));
        if (c.estilo != forms::esBarCode) {
            EXPECT_EQ(edit->Recusa(), "'(1a5,.)' não é um número válido");
            edit->selectAll();
            QTest::keyClicks(edit, "(15)");
            EXPECT_EQ(edit->Recusa(), "");
            EXPECT_EQ(edit->GetAsInteger(), -15);
        }
        Leave();
    }
}

// A letter typed into a number edit stays, as pasted, and leaving the box
// refuses the text in the paste's words: the focus and the text stay (the
// text never written again as another number), and a step that reads the
// box refuses it too (Conferir). Before, "1a2" typed showed 12.
TEST_F(CustomEditTest, ALetterTypedIntoANumberEditIsRefusedInWords) {
    const struct {
        forms::TEditType estilo;
        const char* digitado;
    } casos[] = {
        {forms::esInteger, "1a2"},  {forms::esFloat, "1a2"},      {forms::esFloat, "12,5x"},
        {forms::esCurrency, "1a2"}, {forms::esPercentage, "1a2"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.estilo) + " " + c.digitado);
        edit->SetDecimalPlaces(2);
        edit->SetEditStyle(c.estilo);
        edit->SetText("");
        Enter();
        QTest::keyClicks(edit, c.digitado);
        EXPECT_EQ(edit->Text(), c.digitado);
        const std::string recusa = "'" + std::string(c.digitado) + "' não é um número válido";
        // The same text pasted is refused in the same words.
        EXPECT_EQ(edit->Recusa(), recusa);
        EXPECT_THROW(edit->Conferir(), rtl::EConvertError);
        {
            ui::test::ScriptedDialogs dialogs;
            dialogs.ExpectExceptionBox(recusa);
            Leave();
            EXPECT_TRUE(dialogs.Done());
        }
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(edit->Text(), c.digitado);
        // A change of the box's settings writes no other number over it.
        edit->SetDecimalPlaces(3);
        EXPECT_EQ(edit->Text(), c.digitado);
        edit->SetText("");
        Leave();
    }
}

TEST_F(CustomEditTest, BarcodeNeverPassesEnterToItsKeyPressEvent) {
    edit->SetEditStyle(forms::esBarCode);
    std::vector<char32_t> seen;
    edit->OnKeyPress = [&](forms::TqvCustomEdit&, char32_t& key) { seen.push_back(key); };
    Enter();
    QTest::keyClick(edit, Qt::Key_7);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(seen, (std::vector<char32_t>{U'7', 0}));
    edit->SetEditStyle(forms::esGeneral);
    seen.clear();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(seen, std::vector<char32_t>{13});
    EXPECT_EQ(edit->Text(), "7");  // the edit never takes a line break
}

TEST_F(CustomEditTest, KeyPressHandlerCanChangeTheCharacter) {
    edit->OnKeyPress = [](forms::TqvCustomEdit&, char32_t& key) {
        if (key >= U'a' && key <= U'z') key -= 32;
    };
    Enter();
    QTest::keyClicks(edit, "ab1");
    EXPECT_EQ(edit->Text(), "AB1");
}

TEST_F(CustomEditTest, GeneralOptionsFilterTypedCharacters) {
    edit->SetOptions(forms::foNumeric);
    edit->SetAcceptChars("-");
    Enter();
    QTest::keyClicks(edit, "a1-b2.");
    EXPECT_EQ(edit->Text(), "1-2");
}

TEST_F(CustomEditTest, NamesAreCapitalisedOnExit) {
    edit->SetOptions(forms::kDefaultFilterOptions | forms::foCaptalizeFirst);
    Enter();
    QTest::keyClicks(edit, "maria da silva");
    Leave();
    EXPECT_EQ(edit->Text(), "Maria da Silva");
}

TEST_F(CustomEditTest, ADateLeftWithADayBecomesAFullDate) {
    edit->SetEditStyle(forms::esDateTime);
    Enter();
    QTest::keyClicks(edit, "7");
    Leave();
    EXPECT_EQ(edit->Text(), "07/03/2024");
    EXPECT_DOUBLE_EQ(edit->GetAsDateTime(), rtl::EncodeDate(2024, 3, 7));
    // A date that does not exist is refused on leaving: the message, the
    // focus and the text stay.
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectMessage(ui::MsgIcon::Error, ui::ApplicationTitle(), "Data inválida.");
    Enter();
    edit->SetText("31/02");
    Leave();
    EXPECT_EQ(edit->Text(), "31/02");
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_THROW(edit->GetAsDateTime(), rtl::EConvertError);
}

// A money box given a text whose full stops read as no number (pasted
// "1,234.56") refuses it on leaving, in words: the focus and the text stay;
// one whose full stops stand between thousands reads them so.
TEST_F(CustomEditTest, AMoneyBoxRefusesInWordsANumberItCannotRead) {
    edit->SetEditStyle(forms::esCurrency);
    edit->SetDecimalPlaces(2);
    Enter();
    edit->SetText("1.234,56");
    Leave();
    EXPECT_DOUBLE_EQ(edit->GetAsFloat(), 1234.56);
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectMessage(ui::MsgIcon::Error, ui::ApplicationTitle(), "'1,234.56' não é um número válido.");
    Enter();
    edit->SetText("1,234.56");
    Leave();
    EXPECT_TRUE(dialogs.Done());
    EXPECT_EQ(edit->Text(), "1,234.56");
    EXPECT_TRUE(edit->hasFocus());
}

// Ctrl+A selects the whole text in every style: what is typed next replaces it.
TEST_F(CustomEditTest, CtrlASelectsTheTextInEveryStyle) {
    for (forms::TEditType style : {forms::esGeneral, forms::esInteger, forms::esFloat, forms::esCurrency,
                                   forms::esPercentage, forms::esDateTime, forms::esBarCode}) {
        edit->SetEditStyle(style);
        Enter();
        edit->SetText("12");
        edit->setCursorPosition(2);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(edit->selectedText(), "12") << style;
        QTest::keyClicks(edit, "3");
        EXPECT_EQ(edit->Text(), "3") << style;
        edit->SetText("");
        Leave();
    }
}

// Ctrl+C copies the selection in every style and leaves the text as it was.
TEST_F(CustomEditTest, CtrlCCopiesTheSelectionInEveryStyle) {
    for (forms::TEditType style : {forms::esGeneral, forms::esInteger, forms::esFloat, forms::esCurrency,
                                   forms::esPercentage, forms::esDateTime, forms::esBarCode}) {
        edit->SetEditStyle(style);
        Enter();
        edit->SetText("12");
        QApplication::clipboard()->setText("nada");
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), "12") << style;
        EXPECT_EQ(edit->Text(), "12") << style;
        edit->SetText("");
        Leave();
    }
}

// A number holds no more digits than it is read with exactly: 18 in an
// integer edit, 15 significant digits in the others ("1E20" never shows), or
// fewer where a column the edit feeds takes fewer; a change of style keeps
// the limits of the columns. A digit typed past them is kept, as pasted, and
// refused in words (Recusa, and leaving the box): dropped as it was typed, it
// left another number in the box ("1234567890" in a column of 9 digits
// showed 123456789).
TEST_F(CustomEditTest, NumberEditsKeepADigitPastTheirBoundsAndRefuseItInWords) {
    const struct {
        forms::TEditType estilo;
        int casas;
        const char* digitado;
        const char* recusa;
    } casos[] = {
        {forms::esInteger, 0, "9999999999999999999", "'9999999999999999999' tem mais de 18 dígitos"},
        {forms::esInteger, 0, "999999999999999999", ""},
        {forms::esFloat, 2, "9999999999999999", "'9999999999999999' tem mais de 15 dígitos antes da vírgula"},
        {forms::esFloat, 2, "999999999999999", ""},
        {forms::esFloat, 2, "1234567890123,456", "'1234567890123,456' tem mais de 2 casas decimais"},
        {forms::esCurrency, 2, "9999999999999999", "'9999999999999999' tem mais de 15 dígitos antes da vírgula"},
        {forms::esGeneral, 0, "99999999999999999999", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        edit->SetDecimalPlaces(c.casas);
        edit->SetEditStyle(c.estilo);
        Enter();
        edit->selectAll();
        QTest::keyClicks(edit, c.digitado);
        EXPECT_EQ(edit->Text(), c.digitado) << c.estilo;
        EXPECT_EQ(edit->Recusa(), c.recusa) << c.estilo;
        edit->SetText("");
        Leave();
    }
    ui::LimitarCaixa(edit, db::TTamanhoColuna{db::ftInteger, 0, 9, 0});
    edit->SetEditStyle(forms::esFloat);
    edit->SetEditStyle(forms::esInteger);
    Enter();
    QTest::keyClicks(edit, "1234567890");
    EXPECT_EQ(edit->Text(), "1234567890");
    {
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectExceptionBox("'1234567890' tem mais de 9 dígitos");
        Leave();
        EXPECT_TRUE(dialogs.Done());
    }
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->Text(), "1234567890");
    EXPECT_THROW(edit->Conferir(), rtl::EConvertError);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->Recusa(), "");
    EXPECT_NO_THROW(edit->Conferir());
    EXPECT_EQ(edit->GetAsInteger(), 123456789);
    edit->SetText("");
    Leave();
}

// A date box takes no more than its format writes, and leaving it with a text
// that no date completes keeps the text as typed (no month added to it).
TEST_F(CustomEditTest, ADateBoxTakesItsFormatsLengthAndKeepsWhatWasTyped) {
    edit->SetEditStyle(forms::esDateTime);
    EXPECT_EQ(edit->maxLength(), 10);
    edit->SetDateFormat("dd/mm/yyyy hh:nn");
    EXPECT_EQ(edit->maxLength(), 16);
    edit->SetDateFormat("dd/mm/yyyy");
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectMessage(ui::MsgIcon::Error, ui::ApplicationTitle(), "Data inválida.");
    Enter();
    QTest::keyClicks(edit, "32132024");
    Leave();
    EXPECT_EQ(edit->Text(), "32132024");
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_TRUE(dialogs.Done());
    edit->SetEditStyle(forms::esGeneral);
    EXPECT_EQ(edit->maxLength(), 32767);
    edit->SetText("");
}

TEST_F(CustomEditTest, AnExitErrorOnAnInvalidDateShowsDataInvalidaAndKeepsTheFocus) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectMessage(ui::MsgIcon::Error, ui::ApplicationTitle(), "Data inválida.");
    edit->SetEditStyle(forms::esDateTime);
    edit->OnExit = [](forms::TqvCustomEdit& e) { e.GetAsDateTime(); };
    Enter();
    edit->SetText("31/02");
    Leave();
    EXPECT_TRUE(edit->hasFocus());
}

TEST_F(CustomEditTest, AnyOtherExitErrorGoesToTheApplicationHandlerAndKeepsTheFocus) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectExceptionBox("CPF inválido");
    edit->OnExit = [](forms::TqvCustomEdit&) { throw rtl::Exception("CPF inválido"); };
    Enter();
    Leave();
    EXPECT_TRUE(edit->hasFocus());
    edit->OnExit = nullptr;
    Leave();
    EXPECT_TRUE(other->hasFocus());
}

TEST_F(CustomEditTest, EnterAndExitEventsRunInOrder) {
    std::vector<std::string> log;
    edit->OnEnter = [&](forms::TqvCustomEdit&) { log.push_back("enter"); };
    edit->OnExit = [&](forms::TqvCustomEdit&) { log.push_back("exit"); };
    edit->OnChange = [&](forms::TqvCustomEdit&) { log.push_back("change"); };
    Enter();
    QTest::keyClicks(edit, "x");
    Leave();
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "change", "exit"}));
}

TEST_F(CustomEditTest, CtrlEnterIsLeftToTheForm) {
    Enter();
    QTest::keyClicks(edit, "ab");
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), "ab");
}

TEST_F(CustomEditTest, EditsOfAGroupShareTheirLook) {
    edit->SetGroupIndex(3);
    other->SetGroupIndex(3);
    TqvEdit outsider(&window);
    QFont f = edit->font();
    f.setPointSize(f.pointSize() + 5);
    edit->setFont(f);
    EXPECT_EQ(other->font(), f);
    EXPECT_NE(outsider.font(), f);
}

TEST_F(CustomEditTest, NumEditIsAFloatEditWithTwoDecimals) {
    forms::TNumEdit num(&window);
    EXPECT_EQ(num.EditStyle(), forms::esFloat);
    EXPECT_EQ(num.Decimals(), 2);
    num.SetAsFloat(3.14159);
    EXPECT_EQ(num.Text(), "3,14");
}

}  // namespace
