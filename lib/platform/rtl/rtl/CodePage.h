#pragma once
// Text inside the program is UTF-8. The database speaks ISO8859-1; receipt and
// dot-matrix printers take Windows-1252. Rules that count characters count code
// points, never UTF-8 bytes.
#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

// Characters that the target cannot hold become `replacement`.
std::string Utf8ToLatin1(std::string_view utf8, char replacement = '?');

// The plain form ISO8859-1 holds of a character, appended to `saida`: the
// character itself when Latin-1 has it; "'" for the typographic apostrophes
// and single quotes (’ ‘ ‚ ‛ ′ ʼ), '"' for the typographic double quotes
// (“ ” „ ‟ ″), "-" for the hyphens, dashes and the minus sign (‐ ‑ ‒ – — ―
// −), "<" and ">" for ‹ ›, "/" for ⁄, a blank for the other blanks
// (U+2000-U+200A, U+202F, U+205F, U+3000), nothing for the invisible joiners
// and the byte-order mark, the base letter of Š š Ž ž Ÿ ı. Every plain form
// is at most one character, so a text keeps its length. False, appending
// nothing, for a character with no plain form in Latin-1 (€, ™, …, emoji).
bool FormaLatin1(char32_t c, std::u32string& saida);
// UTF-8 to ISO8859-1 bytes through FormaLatin1: never a "?" for a character
// the target lacks; a character without a plain form is left out and listed
// in `semForma` (each once, in the order met).
std::string Utf8ToLatin1Plain(std::string_view utf8, std::u32string& semForma);
// The same text in UTF-8, every character in its plain Latin-1 form
// (characters without one left out and listed in `semForma`).
std::string FormasLatin1(std::string_view utf8, std::u32string& semForma);
std::string Latin1ToUtf8(std::string_view latin1);
std::string Utf8ToCp1252(std::string_view utf8, char replacement = '?');
std::string Cp1252ToUtf8(std::string_view cp1252);
bool IsValidUtf8(std::string_view s);

// The code tables a receipt printer can be told to use. Bytes below 0x80 are
// ASCII in every table; Ascii stands for a printer table that has no mapping
// here, so only ASCII characters have a byte in it. Utf8 sends the text as
// UTF-8. Katakana is the upper half of JIS X 0201 (A1-DF).
enum class CodePage {
    Ascii,
    Cp437,
    Cp737,
    Cp850,
    Cp851,
    Cp852,
    Cp857,
    Cp858,
    Cp860,
    Cp863,
    Cp864,
    Cp865,
    Cp866,
    Cp1252,
    Iso8859_7,
    Katakana,
    Utf8
};
// Characters the table cannot hold become `replacement`; bytes that are not
// well-formed UTF-8 are read as Windows-1252 characters.
std::string Utf8ToCodePage(std::string_view utf8, CodePage page, char replacement = '?');
// Bytes the table leaves undefined become U+FFFD.
std::string CodePageToUtf8(std::string_view bytes, CodePage page);
// Valid UTF-8 stays; otherwise the bytes are read as Windows-1252.
std::string ToUtf8Lenient(std::string_view bytes);

std::u32string Utf8ToU32(std::string_view utf8);  // invalid bytes become U+FFFD
std::string U32ToUtf8(std::u32string_view s);

// Character-counting helpers.
std::size_t Utf8Length(std::string_view s);
// 1-based index and count in characters, like the original Copy.
std::string Utf8Copy(std::string_view s, std::size_t index1, std::size_t count);
std::string Utf8Left(std::string_view s, std::size_t count);
std::string Utf8Right(std::string_view s, std::size_t count);
// Pads with `fill` to `width` characters, or cuts to `width` when longer and cut is set.
std::string Utf8PadRight(std::string_view s, std::size_t width, char32_t fill = U' ', bool cut = true);
std::string Utf8PadLeft(std::string_view s, std::size_t width, char32_t fill = U' ', bool cut = true);
std::string Utf8Center(std::string_view s, std::size_t width, char32_t fill = U' ');
std::string StringOfChar(char32_t c, std::size_t count);

// Upper and lower case of every Latin-1 letter ("ação" -> "AÇÃO"); other characters unchanged.
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
// The same for one character.
char32_t AnsiUpperChar(char32_t c);
char32_t AnsiLowerChar(char32_t c);
// Comparisons in dictionary order: letters compare by their base letter first
// ("a" < "á" < "b"), then by accent. AnsiCompareText ignores the case of Latin-1
// letters; AnsiCompareStr puts lower case before upper case ("a" < "A" < "b") and
// gives 0 only for equal texts.
int AnsiCompareText(std::string_view a, std::string_view b);
int AnsiCompareStr(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);
// Removes accents from Latin-1 letters ("ação" -> "acao").
std::string RemoveAccents(std::string_view s);

}  // namespace rtl
