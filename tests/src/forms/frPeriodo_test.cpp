/*
 * Checks date-range picking at three levels: preset and month arithmetic on plain values, a day
 * selection stretched from an anchor, and a live frame with two date boxes, a preset list and
 * calendar buttons. The arithmetic cases pass their own dates, while the frame cases run with the
 * clock fixed at 20 March 2024, so presets and starting texts are predictable. Message boxes and
 * calendar dialogs are answered by a script, which has to be queued before the click or key that
 * opens them. Expected ranges are inclusive at both ends.
 */
#include "forms/frPeriodo.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "forms/CustomEdit.h"
#include "forms/qvButton.h"
#include "ov_api/uExceptions.h"
#include "rtl/Exceptions.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

namespace {

using forms::TPeriodoRules;
using rtl::EncodeDate;

TEST(TPeriodoRules, PresetsRelativeToToday) {
    // The time of 15:30 is there to be dropped: preset 0 must give 10/02/2024 at midnight for both
    // ends, not the current moment. February of a leap year also makes the month end fall on the
    // 29th.
    const rtl::TDateTime today = rtl::EncodeDateTime(2024, 2, 10, 15, 30, 0, 0);
    // The 15-day presets add or subtract 15 from today and keep today as the other end. Forward,
    // 10 Feb + 15 is 25 Feb; backward, ten days reach 31 Jan and five more reach 26 Jan.
    struct Case {
        int index;
        const char* name;
        rtl::TDateTime inicio, fim;
    } cases[] = {
        {0, "Hoje", EncodeDate(2024, 2, 10), EncodeDate(2024, 2, 10)},
        {1, "Este Mês", EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)},
        {2, "Próximo Mês", EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31)},
        {3, "Próximos 15 dias", EncodeDate(2024, 2, 10), EncodeDate(2024, 2, 25)},
        {4, "Desde o início do mês até agora", EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 10)},
        {5, "Mês Anterior", EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31)},
        {6, "De agora até o final do mês", EncodeDate(2024, 2, 10), EncodeDate(2024, 2, 29)},
        {7, "Ultimos 15 dias", EncodeDate(2024, 1, 26), EncodeDate(2024, 2, 10)},
        {8, "Desde o início do ano até agora", EncodeDate(2024, 1, 1), EncodeDate(2024, 2, 10)},
        {9, "De agora até o final do ano", EncodeDate(2024, 2, 10), EncodeDate(2024, 12, 31)},
    };
    // Fatal on purpose, because the loop below indexes the list up to 9.
    ASSERT_EQ(TPeriodoRules::Presets().size(), 10u);
    for (const auto& c : cases) {
        EXPECT_EQ(TPeriodoRules::Presets()[c.index], c.name);
        forms::TPeriodoRange r;
        ASSERT_TRUE(TPeriodoRules::Preset(c.index, today, r));
        EXPECT_DOUBLE_EQ(r.inicio, c.inicio) << c.name;
        EXPECT_DOUBLE_EQ(r.fim, c.fim) << c.name;
    }
    // An index outside 0 to 9 returns false without writing to the range, so the caller's earlier
    // values survive; the start still holds its seed of 1.
    forms::TPeriodoRange untouched{1, 2};
    EXPECT_FALSE(TPeriodoRules::Preset(10, today, untouched));
    EXPECT_FALSE(TPeriodoRules::Preset(-1, today, untouched));
    EXPECT_DOUBLE_EQ(untouched.inicio, 1);
}

TEST(TPeriodoRules, LastMonthInJanuaryAndSteppingBack) {
    forms::TPeriodoRange r;
    // Going back from January must also step the year: 15/01/2024 gives the whole of December
    // 2023.
    ASSERT_TRUE(TPeriodoRules::Preset(5, EncodeDate(2024, 1, 15), r));
    EXPECT_DOUBLE_EQ(r.inicio, EncodeDate(2023, 12, 1));
    EXPECT_DOUBLE_EQ(r.fim, EncodeDate(2023, 12, 31));
    // The step yields a whole calendar month whatever its length, so 1 Dec 2023 leads to 1 to 31
    // Jan 2024.
    forms::TPeriodoRange next = TPeriodoRules::ProximoMes(r.inicio);
    EXPECT_DOUBLE_EQ(next.inicio, EncodeDate(2024, 1, 1));
    EXPECT_DOUBLE_EQ(next.fim, EncodeDate(2024, 1, 31));
    // Starting from the 31st is the hard case, as February has no such day. The result is 1 to 29
    // February, neither an invalid date nor a spill into March.
    forms::TPeriodoRange back = TPeriodoRules::MesAnterior(EncodeDate(2024, 3, 31));
    EXPECT_DOUBLE_EQ(back.inicio, EncodeDate(2024, 2, 1));
    EXPECT_DOUBLE_EQ(back.fim, EncodeDate(2024, 2, 29));
    EXPECT_EQ(TPeriodoRules::Descricao(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31)),
              "Período de 01/03/2024 a 31/03/2024");
}

TEST(TDateRangeSelection, ShiftStretchesFromTheAnchorUpToAYear) {
    forms::TDateRangeSelection s(EncodeDate(2024, 3, 10));
    EXPECT_DOUBLE_EQ(s.Inicio(), s.Fim());
    // With true, the selection runs from the anchor, here 10 March, to the chosen day.
    s.Select(EncodeDate(2024, 3, 15), true);
    EXPECT_DOUBLE_EQ(s.Inicio(), EncodeDate(2024, 3, 10));
    EXPECT_DOUBLE_EQ(s.Fim(), EncodeDate(2024, 3, 15));
    // A day before the anchor turns the range round: 10 March stays fixed but becomes the end, so
    // the start is never later than the end.
    s.Select(EncodeDate(2024, 3, 1), true);
    EXPECT_DOUBLE_EQ(s.Inicio(), EncodeDate(2024, 3, 1));
    EXPECT_DOUBLE_EQ(s.Fim(), EncodeDate(2024, 3, 10));
    // This day lies 662 days after the anchor, so the range is cut. Adding 1 counts both end days,
    // which means the ends are 364 days apart.
    s.Select(EncodeDate(2026, 1, 1), true);
    EXPECT_EQ(rtl::DaysBetween(s.Inicio(), s.Fim()) + 1, 365);
    // With false, the old anchor is forgotten and the range collapses to the chosen day.
    s.Select(EncodeDate(2024, 5, 5), false);
    EXPECT_DOUBLE_EQ(s.Inicio(), EncodeDate(2024, 5, 5));
    EXPECT_DOUBLE_EQ(s.Fim(), EncodeDate(2024, 5, 5));
}

// The window is the Qt parent of the frame and deletes it, so the raw frame pointer must not be
// deleted here.
class PeriodoFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is fixed before the frame is built, so the date the frame starts with is
        // already 20 March.
        rtl::SetClock([] { return rtl::EncodeDateTime(2024, 3, 20, 9, 0, 0, 0); });
        frame = new forms::TfmePeriodo(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(frame);
        // Keyboard focus needs an active window, and several tests depend on which box has it.
        ASSERT_TRUE(ui::test::ShowActive(window));
    }
    // The clock is shared state outside the fixture; the fixed function is taken out so that later
    // tests do not inherit it.
    void TearDown() override { rtl::SetClock({}); }
    void ChoosePreset(int index) {
        frame->cboPeriodo->setCurrentIndex(index);
        // Changing the index from code does not emit activated, which Qt reserves for a choice by
        // the user, so the signal is raised by hand.
        Q_EMIT frame->cboPeriodo->activated(index);
    }
    QWidget window;
    forms::TfmePeriodo* frame = nullptr;
};

TEST_F(PeriodoFrameTest, StartsOnTodayWithItsTextsAndHints) {
    // Dates with their leading zeros.
    EXPECT_EQ(frame->edtDataIni->Text(), "20/03/2024");
    EXPECT_EQ(frame->edtDataFin->Text(), "20/03/2024");
    EXPECT_EQ(frame->lblPeriodo->text(), QString::fromUtf8("&Período:"));
    EXPECT_EQ(frame->edtDataIni->toolTip(),
              "Use as setas(Up / Down) ou (Page Up / Page Down) do teclado para modificar a data. ");
    EXPECT_EQ(frame->cboPeriodo->count(), 10);
    // No preset is marked at the start, even though the dates equal those of preset 0.
    EXPECT_EQ(frame->cboPeriodo->currentIndex(), -1);
    EXPECT_DOUBLE_EQ(frame->GetDataInicial().AsDateTime(), EncodeDate(2024, 3, 20));
}

TEST_F(PeriodoFrameTest, APresetKeepsItsChoiceAndTypingClearsIt) {
    int changes = 0;
    frame->OnChange = [&](forms::TfmePeriodo&) { ++changes; };
    ChoosePreset(5);
    EXPECT_EQ(frame->edtDataIni->Text(), "01/02/2024");
    EXPECT_EQ(frame->edtDataFin->Text(), "29/02/2024");
    EXPECT_EQ(frame->cboPeriodo->currentIndex(), 5);
    // One preset raises OnChange twice, in keeping with the two boxes it rewrites.
    EXPECT_EQ(changes, 2);
    frame->edtDataIni->setFocus();
    // A single typed character is enough to clear the preset, since the dates may no longer match
    // it.
    QTest::keyClicks(frame->edtDataIni, "1");
    EXPECT_EQ(frame->cboPeriodo->currentIndex(), -1);
}

TEST_F(PeriodoFrameTest, MonthButtonsStepWholeMonths) {
    // The end box still holds 20/03/2024. Stepping back to December 2023 therefore proves that the
    // month is counted from the start date; from the end date it would be February.
    frame->SetDataInicial(rtl::Variant::FromDate(EncodeDate(2024, 1, 15)));
    frame->btnMesAnterior->Click();
    EXPECT_EQ(frame->GetDescricao(), "Período de 01/12/2023 a 31/12/2023");
    frame->btnProxMes->Click();
    EXPECT_EQ(frame->GetDescricao(), "Período de 01/01/2024 a 31/01/2024");
}

TEST_F(PeriodoFrameTest, ArrowKeysMoveTheDate) {
    frame->edtDataIni->setFocus();
    // The keys act on the same box in sequence, so each expected date builds on the one before: 20
    // + 10 = 30, + 1 = 31, - 1 = 30, - 10 = 20.
    struct Case {
        Qt::Key key;
        rtl::TDateTime expected;
    } cases[] = {{Qt::Key_PageUp, EncodeDate(2024, 3, 30)},
                 {Qt::Key_Up, EncodeDate(2024, 3, 31)},
                 {Qt::Key_Down, EncodeDate(2024, 3, 30)},
                 {Qt::Key_PageDown, EncodeDate(2024, 3, 20)}};
    for (const auto& c : cases) {
        QTest::keyClick(frame->edtDataIni, c.key);
        EXPECT_DOUBLE_EQ(frame->GetDataInicial().AsDateTime(), c.expected) << c.key;
    }
}

TEST_F(PeriodoFrameTest, AnInvalidDateMakesTheArrowsReportTheError) {
    ui::test::ScriptedDialogs dialogs;
    // Both messages are queued up front and in this order: the Up key raises the first, and moving
    // the focus to the end box further down raises the second.
    dialogs.ExpectMessageContaining(ui::MsgIcon::Error, "", "Data inválida");
    // Leaving the box says so too, and keeps the focus there.
    dialogs.ExpectMessage(ui::MsgIcon::Error, ui::ApplicationTitle(), "Data inválida.");
    frame->edtDataIni->SetText("31/02");
    frame->edtDataIni->setFocus();
    QTest::keyClick(frame->edtDataIni, Qt::Key_Up);
    // The rejected text stays as typed, so the user can correct it.
    EXPECT_EQ(frame->edtDataIni->Text(), "31/02");
    // Read by a report, the date is refused in Portuguese and its box takes the focus.
    frame->edtDataFin->setFocus();
    // The exception is caught by hand because its text is checked as well as its type; reaching
    // the line after the call is itself a failure.
    try {
        frame->GetDataInicial();
        ADD_FAILURE() << "no exception";
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(), "Data inválida");
    }
    EXPECT_TRUE(frame->edtDataIni->hasFocus());
}

TEST_F(PeriodoFrameTest, EmptyEditsAreNull) {
    // Null and an empty box stand for each other in both directions: writing null clears the text,
    // and reading the empty box gives null instead of a date.
    frame->SetDataInicial(rtl::Variant::Null());
    frame->SetDataFinal(rtl::Variant::Null());
    EXPECT_TRUE(frame->GetDataInicial().IsNull());
    EXPECT_TRUE(frame->GetDataFinal().IsNull());
    EXPECT_EQ(frame->edtDataIni->Text(), "");
}

TEST_F(PeriodoFrameTest, PickingADayThroughTheFirstButtonChangesOnlyTheStart) {
    ui::test::ScriptedDialogs dialogs;
    // The handler runs while the click below is still waiting for the dialog to close. The cast is
    // unchecked and relies on the expected dialog name being that of this class.
    dialogs.ExpectDialog("frmDlgGetData", [](QDialog& d) {
        auto& picker = static_cast<forms::TfrmDlgGetData&>(d);
        EXPECT_EQ(d.windowTitle(), "Escolha a data");
        EXPECT_EQ(picker.btnOk->Caption(), "&Ok");
        EXPECT_EQ(picker.btnCancelar->Caption(), "Ca&ncelar");
        EXPECT_EQ(picker.calendario->selectedDate(), QDate(2024, 3, 20));  // opened on the box's date
        picker.Escolher(EncodeDate(2024, 3, 5), false);
        picker.btnOk->Click();
    });
    frame->btnDlgGetData1->Click();
    EXPECT_EQ(frame->edtDataIni->Text(), "05/03/2024");
    EXPECT_EQ(frame->edtDataFin->Text(), "20/03/2024");
}

TEST_F(PeriodoFrameTest, ThePickerOpensOnTheDateOfItsBox) {
    frame->SetDataFinal(rtl::Variant::FromDate(EncodeDate(2023, 11, 1)));
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgGetData", [](QDialog& d) {
        auto& picker = static_cast<forms::TfrmDlgGetData&>(d);
        EXPECT_EQ(picker.calendario->selectedDate(), QDate(2023, 11, 1));
        // The visible page is checked apart from the selected day, since a calendar can have a
        // date selected while showing another month.
        EXPECT_EQ(picker.calendario->monthShown(), 11);
        picker.btnCancelar->Click();
    });
    frame->btnDlgGetData2->Click();
    EXPECT_EQ(frame->edtDataFin->Text(), "01/11/2023");
}

TEST_F(PeriodoFrameTest, PickingARangeSetsBothEnds) {
    ui::test::ScriptedDialogs dialogs;
    auto pickRange = [](QDialog& d) {
        auto& picker = static_cast<forms::TfrmDlgGetData&>(d);
        picker.Escolher(EncodeDate(2024, 4, 1), false);
        picker.Escolher(EncodeDate(2024, 4, 10), true);
        QTest::keyClick(picker.btnOk, Qt::Key_Return);
    };
    // Three dialogs are queued for the three clicks below and are used up in order: a range, a
    // single day, then Escape.
    dialogs.ExpectDialog("frmDlgGetData", pickRange)
        .ExpectDialog("frmDlgGetData",
                      [](QDialog& d) {
                          auto& picker = static_cast<forms::TfrmDlgGetData&>(d);
                          picker.Escolher(EncodeDate(2024, 6, 6), false);
                          picker.btnOk->Click();
                      })
        .ExpectDialog("frmDlgGetData", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    // A range replaces both ends even when it is picked through the button of the end box.
    frame->btnDlgGetData2->Click();
    EXPECT_EQ(frame->GetDescricao(), "Período de 01/04/2024 a 10/04/2024");
    frame->btnDlgGetData2->Click();  // a single day through the second button: only the end
    EXPECT_EQ(frame->GetDescricao(), "Período de 01/04/2024 a 06/06/2024");
    frame->btnDlgGetData1->Click();  // cancelled: nothing changes
    EXPECT_EQ(frame->GetDescricao(), "Período de 01/04/2024 a 06/06/2024");
}

}  // namespace
