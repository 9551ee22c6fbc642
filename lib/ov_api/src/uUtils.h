#pragma once
// General helpers shared by the business objects, forms and printouts. Texts
// are UTF-8; widths and positions count characters. Positions are 1-based.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "rtl/Variant.h"

namespace rtl {
class TStringList;
}

namespace core {

// ---- dataset state (any dataset with State(), Bof() and Eof(), such as db::TDataSet)

// True in the edit, insert or set-key state.
template <class DataSet>
requires requires(const DataSet& d) { d.State(); }
bool IsDataSetEditing(const DataSet& ds) {
    using State = std::remove_cvref_t<decltype(ds.State())>;
    const auto state = ds.State();
    return state == State::dsEdit || state == State::dsInsert || state == State::dsSetKey;
}
template <class DataSet>
bool IsDataSetEditing(const DataSet* ds) {
    return ds != nullptr && IsDataSetEditing(*ds);
}
// True when the dataset is at the beginning and at the end at once.
template <class DataSet>
requires requires(const DataSet& d) {
    d.Bof();
    d.Eof();
}
bool IsDataSetEmpty(const DataSet& ds) { return ds.Bof() && ds.Eof(); }
template <class DataSet>
bool IsDataSetEmpty(const DataSet* ds) {
    return ds == nullptr || IsDataSetEmpty(*ds);
}

// ---- characters

// Membership of a character in a set given as a UTF-8 text of its characters.
bool IsCharInSet(char32_t c, std::string_view charSet);
// The blank, A-Z, a-z and À Á Â Ã Ç É Ê Í Ó Ô Õ Ú with their small forms.
bool IsLetter(char32_t c);
bool IsDigit(char32_t c);
bool IsLetterOrDigit(char32_t c);
// Code below 32.
bool IsControlChar(char32_t c);

// ---- texts

// The tail from the position; empty when it lies beyond the end.
std::string StrFrom(std::string_view text, int position);
// The last `count` characters; the whole text when it is not longer.
std::string StrRight(std::string_view text, int count);
// Exactly `width` characters: padded on the right, or the first `width` characters.
std::string StrPadRightChar(std::string_view text, int width, char32_t c);
std::string StrPadRight(std::string_view text, int width);
// Exactly `width` characters: padded on the left, or the last `width` characters.
std::string StrPadLeftChar(std::string_view text, int width, char32_t c);
std::string StrPadLeft(std::string_view text, int width);
// At least `width` digits, zero-filled on the left; a negative number keeps its
// sign ahead of the zeros (-42, 6 -> "-000042").
std::string StrZero(std::int64_t number, int width);
std::string OnlyDigits(std::string_view text);
// Thousands separator and `decimals` places, up to 18 significant digits:
// 1234567.8, 2 -> "1.234.567,80".
std::string FormatNumber(long double number, int decimals);
// The path with the path delimiter ("/" on this platform) appended unless it
// already ends with one ("/" or "\").
std::string IncludeBackslash(std::string_view path);
// Lower case, then upper case after the start, a blank, "-" or "."; then " Do ",
// " De ", " Da " back to lower case: "maria da silva-souza" -> "Maria da Silva-Souza".
std::string CapitalizeName(std::string_view text);
// Breaks the text into lines of at most `width` characters appended to `lines`,
// cutting after a blank where one is at hand; every line but the last is then
// widened to `width` by inserting blanks after its blanks, from the right. A line
// break inside the text counts as a blank. With `collapse` the text is first
// trimmed and every run of blanks reduced to one. Nothing is added for width < 1.
void WrapTextToLines(std::string_view text, rtl::TStringList& lines, int width, bool collapse);

// ---- numbers and variants

// trunc(value / 10^power + 0.0001) * 10^power: cut to the unit with a tolerance of
// a ten-thousandth of it (TruncTo(-2, 10.4999) = 10.49, TruncTo(-2, 10.4999999) =
// 10.5); a value below zero is the mirror of its absolute value. Both argument
// orders are accepted.
long double TruncTo(int power, long double value);
inline long double TruncTo(long double value, int power) { return TruncTo(power, value); }
// Bit `bit` (0 = least significant) of a 32-bit value.
bool IsBitSet(std::uint32_t value, int bit);
// Null when the value equals the sentinel, else the value.
rtl::Variant NullIf(const rtl::Variant& value, const rtl::Variant& sentinel);
// The default when the value is Null, else the value.
rtl::Variant IfNull(const rtl::Variant& value, const rtl::Variant& def);
// None or null: Null; boolean; floating number: double; integer: 64-bit integer;
// text: a date-time when the whole text is "yyyy-mm-ddThh:nn:ss.zzzZ" (UTC, given
// back in local time), a date when it is "yyyy-mm-dd", a time when it is
// "[T]hh:nn:ss.zzzZ" (UTC, local time of day); any other text stays text.
// Objects and arrays give their JSON text.
rtl::Variant JsonToVariant(const nlohmann::json* value);
rtl::Variant JsonToVariant(const nlohmann::json& value);

// ---- validators of codes (exposed by TValidador)

// Commission-invoice code "999-999999/A": salesperson, "-", year and month (or
// six zeros), "/", kind letter A, B, C, D or I.
bool ValidarCodigoFatura(std::string_view text);
// NCM code written "99", "99999999" or "99999999-9".
bool ValidarNCM(std::string_view text);

// ---- program and desktop

// The folder of the program file, with its trailing delimiter.
std::string GetExeDir();
// The system's temporary folder, with its trailing delimiter.
std::string GetTempDir();

// Starts a program: argv[0] is the program, the rest its arguments, each passed
// as one argument (no shell). Returns whether it started.
using TDesktopLauncher = std::function<bool(const std::vector<std::string>& argv)>;
// Replaces the launcher (tests); an empty one restores the default, which runs
// "xdg-open" with the address through posix_spawnp.
void SetDesktopLauncher(TDesktopLauncher launcher);
// Opens an http:// or https:// address in the desktop's browser. Any other
// address, or one holding control characters, raises EArgumentoInvalido
// "Endereço não permitido: %s"; a launcher that cannot start raises
// EOperationError "Não foi possível abrir o endereço: %s".
void OpenURL(const std::string& address);
// Opens "mailto:" followed by the address with the desktop's mail program
// (same checks and errors as OpenURL).
void OpenMailTo(const std::string& address);

// ---- password scrambler

// Each character (as a Latin-1 byte) rotated left within its eight bits by a
// fixed count chosen by its position; the length never changes. Characters
// outside Latin-1 become "?".
std::string ScrambleText(std::string_view text);
// The inverse of ScrambleText.
std::string UnscrambleText(std::string_view text);

}  // namespace core
