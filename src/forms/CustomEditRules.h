#pragma once
// The rules of the program's edit control, without a widget: parsing the text
// of a number, the edit and display forms of each kind of value, the filter of
// typed characters and the text changes made on leaving the control.
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/DateTime.h"
#include "rtl/EditStyle.h"

namespace forms {

using ui::esBarCode;
using ui::esCurrency;
using ui::esDateTime;
using ui::esFloat;
using ui::esGeneral;
using ui::esInteger;
using ui::esPercentage;
using ui::foAlpha;
using ui::foCaptalizeFirst;
using ui::foChar;
using ui::foNumeric;
using ui::kDefaultFilterOptions;
using ui::TEditType;
using ui::TFilterEditOptions;

struct TqvEditSettings {
    TEditType editStyle = esGeneral;
    int decimalPlaces = 0;  // 0 to 18
    bool displaySymbol = true;
    std::string dateFormat = "dd/mm/yyyy";
    std::string acceptChars;  // esGeneral: always let through
    TFilterEditOptions options = ui::kDefaultFilterOptions;
    // A number box takes a minus sign in front (else a negative is refused
    // in words, "'-2' não é um número válido", as in ui::SomenteNumeros).
    bool negativo = true;
};

// A typed character after the filter: 0 when refused. When moveSelection is set
// the control first moves its selection to (selStart, selLength), in characters.
// When replaceText is set the key is taken by rewriting the whole text: the
// control shows `text` with the cursor at `cursor` (key is then 0).
// commaFromStop: the comma the text holds after this key was typed as a full
// stop (the control keeps it for the next key).
struct TqvKeyResult {
    char32_t key = 0;
    bool moveSelection = false;
    int selStart = 0;
    int selLength = 0;
    bool replaceText = false;
    std::u32string text;
    int cursor = 0;
    bool commaFromStop = false;
    // The text's full stop was written over a comma typed as a full stop
    // when a third digit after it made thousands.
    bool stopFromComma = false;
};

class TqvEditRules {
public:
    static constexpr char32_t kBackspace = 8;
    static constexpr char32_t kEnter = 13;

    // The number in the text (never raises; unreadable text is 0). In a
    // decimal style a text with a comma reads its full stops as thousands
    // separators ("1.234,56" is 1234,56); without a comma full stops grouping
    // three digits each are thousands separators ("1.234.567"), and a single
    // other one is the decimal separator ("1234.56" is 1234,56).
    static long double ParseNumber(std::string_view text, TEditType style);
    // In a decimal style, the words refusing a text whose full stops are
    // neither thousands separators nor a decimal separator by the reading
    // above ("1,234.56", "1.23,4", "1.2.3"); empty when the text reads as one
    // number. The rule is every number box's (ui/LeituraNumero.h).
    static std::string NumberTextError(std::string_view text, TEditType style);
    // For a text typed or pasted into a number box, the words refusing what
    // the box cannot take as it is: characters no number has ("'abc' não é
    // um número válido"), a fraction in an integer box ("'2,5' não é um
    // número inteiro"), more decimals than the box shows ("'12,3456' tem
    // mais de 2 casas decimais"). Never another number read out of it. Empty
    // when the box takes it.
    static std::string TextError(std::string_view text, const TqvEditSettings& settings);
    // GetAsFloat: ParseNumber, divided by 100 for esPercentage.
    static long double AsFloat(std::string_view text, TEditType style);
    // GetAsInteger: AsFloat truncated toward zero.
    static std::int64_t AsInteger(std::string_view text, TEditType style);
    // The text without leading and trailing blanks is empty.
    static bool IsEmpty(std::string_view text);
    // A non-empty text that reads as a date (with or without a time).
    static bool IsValidDate(std::string_view text);

    // The text SetAsFloat writes: no thousands separator, at most decimalPlaces
    // decimals, no trailing zeros (for esPercentage pass the value times 100).
    static std::string FloatText(long double value, int decimalPlaces);
    // The edit form, shown while the control has the focus.
    static std::string EditText(std::string_view text, const TqvEditSettings& settings);
    // The display form, shown while it has not.
    static std::string DisplayText(std::string_view text, const TqvEditSettings& settings);

    // Filters one typed character given the text and selection (in characters).
    // In a decimal style "." types the decimal comma. commaFromStop: the comma
    // the text holds was typed as a full stop; it is read again as a thousands
    // separator when the clerk goes on as one writes thousands: a third digit
    // after it where the box takes two decimals, or a "," or "." after three
    // digits ("1.234,56" typed key by key holds 1234,56). A full stop typed
    // after a comma typed as such is the English form ("1,234.56"): it is
    // taken as typed, with what follows, so that leaving the box refuses the
    // whole in words. One rule for typed and pasted text: no key typed into
    // a number box is dropped so that the box shows another number: a minus
    // sign, a letter ("1a2"), a separator in a whole-number box, a digit
    // past the decimals the box shows, a fourth digit in a group of
    // thousands, a separator after a comma typed as a full stop that makes
    // no thousands all go in as typed, and leaving the box reads the text as
    // a paste of it is read or refuses it in words (TextError). Control
    // characters (Enter, Escape, Ctrl+letter) type nothing; Backspace passes.
    // The comma read as thousands on a third digit is so in every box with
    // decimals ("12.503" is 12503 typed or pasted, in a box of two decimals
    // as in one of four); in a box of more than three decimals a fourth
    // digit after it (stopFromComma) makes it the decimal comma again
    // ("12.5034" is 12,5034, as pasted).
    static TqvKeyResult FilterKey(char32_t key, std::u32string_view text, int selStart, int selLength,
                                  const TqvEditSettings& settings, bool commaFromStop = false,
                                  bool stopFromComma = false);

    // The text after the first two steps of leaving the control: names
    // capitalised (foCaptalizeFirst), and a date without "/" completed with "/"
    // and the month of `today` (15 -> 15/3 in March).
    static std::string TextOnExit(std::string_view text, const TqvEditSettings& settings, rtl::TDateTime today);
};

}  // namespace forms
