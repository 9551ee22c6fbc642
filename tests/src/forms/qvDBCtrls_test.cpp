/*
 * Checks a combo box that shows captions and holds codes, the two paired by position in separately
 * set lists. A value goes in as a code and comes out through the chosen or typed caption, and key
 * events test undoing and the read-only state.
 */
#include "forms/qvDBCtrls.h"

#include <gtest/gtest.h>

#include "support/ui/QtTestApp.h"

namespace {

TEST(TqvDbValueCombobox, ShowsCaptionsAndHoldsCodes) {
    forms::TqvDbValueCombobox combo;
    combo.SetItems({"Sim", "Não"});
    combo.SetValues({"T", "F"});
    combo.SetValue("F");
    EXPECT_EQ(combo.currentText(), QString::fromUtf8("Não"));
    combo.setCurrentIndex(0);  // the user chooses "Sim"
    EXPECT_EQ(combo.Value(), "T");
    // A code that is not in the list clears the selection, and the value then reads as empty, not
    // as "X".
    combo.SetValue("X");
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.Value(), "");
}

TEST(TqvDbValueCombobox, NewValuesShowTheValueAgain) {
    forms::TqvDbValueCombobox combo;
    combo.SetItems({"A", "B", "C"});
    combo.SetValue("2");
    // Without codes nothing matches "2", but the box remembers it and selects index 1 once the
    // codes arrive.
    EXPECT_EQ(combo.currentIndex(), -1);
    combo.SetValues({"1", "2", "3"});
    EXPECT_EQ(combo.currentText(), "B");
}

TEST(TqvDbValueCombobox, TypedStylesLookTheCaptionUp) {
    forms::TqvDbValueCombobox combo;
    combo.SetStyle(forms::csDropDown);
    combo.SetItems({"Sim", "Não"});
    combo.SetValues({"T", "F"});
    combo.setEditText("Sim");
    EXPECT_EQ(combo.Value(), "T");
    combo.setEditText("Talvez");
    EXPECT_EQ(combo.Value(), "");
}

TEST(TqvDbValueCombobox, EscapePutsTheValueBackAndReadOnlyRefusesKeys) {
    forms::TqvDbValueCombobox combo;
    combo.SetItems({"Sim", "Não"});
    combo.SetValues({"T", "F"});
    combo.SetValue("T");
    int changes = 0;
    combo.OnChange = [&](forms::TqvDbValueCombobox&) { ++changes; };
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.Value(), "F");
    EXPECT_EQ(changes, 1);
    // Escape goes back to the value given by SetValue, undoing the step from T to F.
    QTest::keyClick(&combo, Qt::Key_Escape);
    EXPECT_EQ(combo.Value(), "T");
    combo.SetReadOnly(true);
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.Value(), "T");
}

}  // namespace
