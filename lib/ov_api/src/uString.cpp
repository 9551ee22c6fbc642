/*
 * Filters, pads, splits and builds UTF-8 text, reads dates by mask, and joins items into SQL
 * lists. The functions that count or compare characters decode to UTF-32, work on code points and
 * encode the result back, so "ç" counts as one. The builder instead keeps its text as UTF-8 and
 * turns 1-based character positions into byte offsets when it edits or searches. Its appending
 * calls add to that one buffer and return the builder, so call order is text order. The string
 * list stores raw items and quotes them only when they are joined.
 */
#include "uString.h"

#include <regex>

#include "rtl/CodePage.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"
#include "uSqlLiteral.h"

namespace core {

namespace {

std::u32string U32(std::string_view s) { return rtl::Utf8ToU32(s); }
std::string U8(std::u32string_view s) { return rtl::U32ToUtf8(s); }

bool InSet(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

// Goes through UTF-8 because AnsiUpperCase works on texts. When the result is not exactly one code
// point the character stays as it was, so a caller can replace it in place without changing the
// length.
char32_t UpperChar(char32_t c) {
    std::u32string one(1, c);
    std::u32string up = U32(rtl::AnsiUpperCase(U8(one)));
    return up.size() == 1 ? up[0] : c;
}

// Byte offset of the character at 0-based character index `index` (the size
// of the text when the index is at or past the end).
std::size_t ByteOffset(std::string_view s, std::size_t index) {
    // Bytes of the form 10xxxxxx continue a character, so only the others are counted. In "aéb"
    // index 2 gives byte 3, since "é" takes two bytes.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == index) return i;
            ++chars;
        }
    }
    // An index past the end is clamped here, which lets Insert, Delete and Substring pass the
    // offset to std::string without an out_of_range exception.
    return s.size();
}

// Character count of the first `bytes` bytes.
std::size_t CharCount(std::string_view s, std::size_t bytes) {
    // The reverse of ByteOffset: counts the character starts before a byte offset, so 3 bytes of
    // "aéb" give 2.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < bytes && i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++chars;
    return chars;
}

}  // namespace

// ---------------------------------------------------------------- TString

std::string TString::FilterChars(std::string_view text, std::string_view charSet, bool keep) {
    const std::u32string set = U32(charSet);
    std::u32string out;
    for (char32_t c : U32(text))
        if (InSet(c, set) == keep) out.push_back(c);
    return U8(out);
}

std::string TString::PadRightChar(std::string_view text, int width, char32_t c) {
    std::u32string s = U32(text);
    // A negative width counts as 0 and gives an empty text; converted directly to size_t it would
    // become a huge length.
    const std::size_t w = width < 0 ? 0 : static_cast<std::size_t>(width);
    if (s.size() > w)
        s.resize(w);
    else
        s.append(w - s.size(), c);
    return U8(s);
}

std::string TString::PadLeftChar(std::string_view text, int width, char32_t c) {
    std::u32string s = U32(text);
    const std::size_t w = width < 0 ? 0 : static_cast<std::size_t>(width);
    // The excess is cut from the left, unlike PadRightChar: "12345" at width 3 gives "345", and
    // "7" padded with "0" gives "007".
    if (s.size() > w)
        s.erase(0, s.size() - w);
    else
        s.insert(0, w - s.size(), c);
    return U8(s);
}

std::string TString::Right(std::string_view text, int count) {
    std::u32string s = U32(text);
    const std::size_t n = count < 0 ? 0 : static_cast<std::size_t>(count);
    // Also keeps the subtraction below from wrapping around when count exceeds the length.
    if (n >= s.size()) return std::string(text);
    return U8(std::u32string_view(s).substr(s.size() - n));
}

std::string TString::Replicate(std::string_view text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out.append(text);
    return out;
}

std::string TString::CapitalizeWords(std::string_view text, std::string_view separators) {
    const std::u32string seps = U32(separators);
    std::u32string s = U32(rtl::AnsiLowerCase(text));
    bool wordStart = true;
    for (char32_t& c : s) {
        // A run of separators just keeps the flag set, so the next other character is the one
        // raised, even if it is a digit and has no upper case.
        if (InSet(c, seps)) {
            wordStart = true;
        } else if (wordStart) {
            c = UpperChar(c);
            wordStart = false;
        }
    }
    std::string out = U8(s);
    // The blanks on both sides are part of the match, so a leading "Da" keeps its capital, and so
    // does "Dos". "MARIA DA SILVA" becomes "Maria Da Silva" above and "Maria da Silva" here.
    out = rtl::StringReplace(out, " Do ", " do ");
    out = rtl::StringReplace(out, " De ", " de ");
    out = rtl::StringReplace(out, " Da ", " da ");
    return out;
}

std::string TString::ProperCase(std::string_view text) { return CapitalizeWords(text, " -._"); }

std::string TString::RemoveAccents(std::string_view text) {
    // The two texts are read in parallel: the character at an index in `from` becomes the one at
    // the same index in `to`. An addition must go into both at the same place, or the letters
    // after it map wrongly.
    static const std::u32string from = U"ÁÂÃÀÄáâãàäÉÊÈËéêèëÍÎÌÏíîìïÓÔÕÒÖóôõòöÚÛÙÜúûùüÇçÝý";
    static const std::u32string to = U"AAAAAaaaaaEEEEeeeeIIIIiiiiOOOOOoooooUUUUuuuuCcYy";
    std::u32string s = U32(text);
    for (char32_t& c : s) {
        const auto at = from.find(c);
        // "São" gives "Sao", while "10º" gives "10 " because "º" is not in the table.
        if (at != std::u32string::npos)
            c = to[at];
        else if (c >= 128)
            c = U' ';
    }
    return U8(s);
}

TStringArray TString::Split(std::string_view pattern, std::string_view text) {
    std::regex re;
    try {
        re = std::regex(std::string(pattern));
    } catch (const std::regex_error& e) {
        throw ERegExpr(rtl::Format("Expressão regular inválida: %s (%s)", std::string(pattern), e.what()));
    }
    TStringArray pieces;
    // The iterator and its matches point into this copy, so it must outlive the loop. Positions
    // are byte offsets into it.
    const std::string s(text);
    std::size_t last = 0;
    for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it) {
        const std::size_t start = static_cast<std::size_t>(it->position(0));
        const std::size_t len = static_cast<std::size_t>(it->length(0));
        // Empty matches at the start, at the end or right after the previous match would only add
        // empty pieces. With "x*" on "ab" just the match between the letters cuts, giving "a" and
        // "b". Real separators side by side still give an empty piece: "a,,b" split at "," is "a",
        // "", "b".
        if (len == 0 && (start == 0 || start == s.size() || start == last)) continue;
        pieces.push_back(s.substr(last, start - last));
        last = start + len;
    }
    // Runs even without a match, so the result has at least one piece; an empty text gives one
    // empty piece.
    pieces.push_back(s.substr(last));
    return pieces;
}

bool CharInSet(char32_t c, std::string_view charSet) { return InSet(c, U32(charSet)); }

int IndexOfString(const TStringArray& items, std::string_view text) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) return static_cast<int>(i);
    return -1;
}

// Each value character under one of the mask letters Y M D H N S Z (any case) is a
// digit added to that part; other mask characters skip the value character. With
// no date part the result is the time alone. A year below 100 is placed in the
// century of the two-digit-year window (50 years back from the current year).
rtl::TDateTime DecodeDateTimeMask(std::string_view value, std::string_view mask) {
    // The position of a letter here is its index in acc: 0 year, 1 month, 2 day, 3 hour, 4 minute
    // (N, as M is the month), 5 second, 6 millisecond.
    static const std::string_view letters = "YMDHNSZ";
    long long acc[7] = {0, 0, 0, 0, 0, 0, 0};
    // Value and mask are walked byte by byte in step, and whatever is longer in either is ignored.
    // A part the value does not reach stays 0.
    const std::size_t n = std::min(value.size(), mask.size());
    for (std::size_t i = 0; i < n; ++i) {
        char m = mask[i];
        if (m >= 'a' && m <= 'z') m = static_cast<char>(m - 'a' + 'A');
        const auto at = letters.find(m);
        if (at == std::string_view::npos) continue;
        const int d = static_cast<unsigned char>(value[i]) - 48;
        // Keeps the later cast to int in range: the largest value let through, 100000000, grows to
        // little more than 1000000000 with one more character.
        if (acc[at] > 100000000LL || acc[at] < -100000000LL) continue;  // no date part is that long
        acc[at] = acc[at] * 10 + d;
    }
    auto part = [&](int i) -> int { return static_cast<int>(acc[i]); };
    // Date parts that are all zero count as no date, whether the mask lacks them or the value
    // holds zeros there.
    if (acc[0] == 0 && acc[1] == 0 && acc[2] == 0) return rtl::EncodeTime(part(3), part(4), part(5), part(6));
    long long year = acc[0];
    if (year < 100) {
        constexpr int window = 50;
        const int base = rtl::YearOf(rtl::Now()) - window;
        if (window > 0 && year < base) year += 100;
        year += (base / 100) * 100;
    }
    return rtl::EncodeDateTime(static_cast<int>(year), part(1), part(2), part(3), part(4), part(5), part(6));
}

// ---------------------------------------------------------------- TStringBuilder

std::shared_ptr<IStringBuilder> TStringBuilder::Create(std::string text) {
    return std::make_shared<TStringBuilder>(std::move(text));
}

// Last step of the overloads that take lineBreak; without the flag it only hands back the builder
// for chaining.
IStringBuilder& TStringBuilder::Break(bool lineBreak) {
    if (lineBreak) text_ += "\r\n";
    return *this;
}

IStringBuilder& TStringBuilder::Append(std::string_view text) {
    text_.append(text);
    return *this;
}
// The formatted temporary lives until the end of the full expression, long enough for Append to
// copy the characters the view points to.
IStringBuilder& TStringBuilder::Append(double value) { return Append(std::string_view(rtl::FloatToStr(value))); }
IStringBuilder& TStringBuilder::Append(rtl::Currency value) { return Append(std::string_view(rtl::CurrToStr(value))); }
IStringBuilder& TStringBuilder::Append(std::int32_t value) { return Append(std::string_view(std::to_string(value))); }
IStringBuilder& TStringBuilder::Append(std::int64_t value) { return Append(std::string_view(std::to_string(value))); }
IStringBuilder& TStringBuilder::AppendDate(rtl::TDateTime value) {
    return Append(std::string_view(rtl::FormatDateTime("dd/mm/yyyy", value)));
}
IStringBuilder& TStringBuilder::AppendTime(rtl::TDateTime value) {
    return Append(std::string_view(rtl::FormatDateTime("hh:nn:ss", value)));
}
IStringBuilder& TStringBuilder::AppendDateTime(rtl::TDateTime value) {
    AppendDate(value);
    int h, n, s, z;
    rtl::DecodeTime(value, h, n, s, z);
    // Milliseconds count although they are not printed: half a second past midnight still adds "
    // 00:00:00".
    if (h != 0 || n != 0 || s != 0 || z != 0) {
        text_ += ' ';
        AppendTime(value);
    }
    return *this;
}
IStringBuilder& TStringBuilder::Append(std::string_view text, bool lineBreak) {
    Append(text);
    return Break(lineBreak);
}
IStringBuilder& TStringBuilder::Append(double value, bool lineBreak) {
    Append(value);
    return Break(lineBreak);
}
IStringBuilder& TStringBuilder::Append(rtl::Currency value, bool lineBreak) {
    Append(value);
    return Break(lineBreak);
}
IStringBuilder& TStringBuilder::Append(std::int32_t value, bool lineBreak) {
    Append(value);
    return Break(lineBreak);
}
IStringBuilder& TStringBuilder::Append(std::int64_t value, bool lineBreak) {
    Append(value);
    return Break(lineBreak);
}
IStringBuilder& TStringBuilder::AppendDate(rtl::TDateTime value, bool lineBreak) {
    AppendDate(value);
    return Break(lineBreak);
}
IStringBuilder& TStringBuilder::AppendTime(rtl::TDateTime value, bool lineBreak) {
    AppendTime(value);
    return Break(lineBreak);
}
IStringBuilder& TStringBuilder::AppendDateTime(rtl::TDateTime value, bool lineBreak) {
    AppendDateTime(value);
    return Break(lineBreak);
}

IStringBuilder& TStringBuilder::AppendLine(std::string_view text) {
    text_.append(text);
    text_ += "\r\n";
    return *this;
}

IStringBuilder& TStringBuilder::AppendLineIfNotEmpty(std::string_view text) {
    // An empty text adds nothing at all, not even the CR LF that AppendLine would write.
    if (!text.empty()) AppendLine(text);
    return *this;
}

IStringBuilder& TStringBuilder::Insert(std::string_view text, int position) {
    const std::size_t index = position < 1 ? 0 : static_cast<std::size_t>(position - 1);
    // In "ação" position 3 is index 2 and byte 3, so inserting "x" gives "açxão" without splitting
    // the "ç".
    text_.insert(ByteOffset(text_, index), text);
    return *this;
}

IStringBuilder& TStringBuilder::Delete(int position, int count) {
    if (position < 1 || count < 1) return *this;
    const std::size_t from = ByteOffset(text_, static_cast<std::size_t>(position - 1));
    if (from >= text_.size()) return *this;
    // The sum is made in size_t, so a large count cannot overflow int; it is clamped to the end
    // and deletes the rest of the text.
    const std::size_t to = ByteOffset(text_, static_cast<std::size_t>(position - 1) + static_cast<std::size_t>(count));
    text_.erase(from, to - from);
    return *this;
}

IStringBuilder& TStringBuilder::DeleteRange(int first, int last) {
    if (first < 1 || last < first) return *this;
    // Both ends count, so 2 to 4 deletes 3 characters. With first at least 1 the length cannot
    // overflow int.
    return Delete(first, last - first + 1);
}

std::string TStringBuilder::Substring(int position, int count) const {
    if (count < 1) return {};
    // Raising the position does not shorten count: position 0 with count 3 still gives the first
    // three characters.
    const std::size_t index = position < 1 ? 0 : static_cast<std::size_t>(position - 1);
    const std::size_t from = ByteOffset(text_, index);
    const std::size_t to = ByteOffset(text_, index + static_cast<std::size_t>(count));
    return text_.substr(from, to - from);
}

// Counts through the whole text on each call, so the cost grows with its size.
int TStringBuilder::Length() const { return static_cast<int>(CharCount(text_, text_.size())); }

int TStringBuilder::IndexOf(std::string_view text) const { return IndexOf(text, 1); }

int TStringBuilder::IndexOf(std::string_view text, int from) const {
    const std::size_t index = from < 1 ? 0 : static_cast<std::size_t>(from - 1);
    const std::size_t start = ByteOffset(text_, index);
    if (start > text_.size()) return 0;
    const std::size_t at = text_.find(text, start);
    if (at == std::string::npos) return 0;
    // The search runs on bytes and the hit is converted back: "o" in "ação" is at byte 5, with 3
    // characters before it, so the result is 4.
    return static_cast<int>(CharCount(text_, at)) + 1;
}

// ---------------------------------------------------------------- TConjuntoStrings

std::shared_ptr<IConjuntoStrings> TConjuntoStrings::Create(char separator) {
    return std::make_shared<TConjuntoStrings>(separator);
}

// Get and Put call this first because the vector's operator[] checks nothing. With 3 items the
// valid indexes are 0 to 2, so Put replaces an item but cannot append one.
void TConjuntoStrings::Check(int index) const {
    if (index < 0 || index >= Count()) throw rtl::EStringListError(rtl::Format("List index out of bounds (%d)", index));
}

std::string TConjuntoStrings::Get(int index) const {
    Check(index);
    return items_[static_cast<std::size_t>(index)];
}

void TConjuntoStrings::Put(int index, std::string text) {
    Check(index);
    items_[static_cast<std::size_t>(index)] = std::move(text);
}

int TConjuntoStrings::Add(std::string text) {
    items_.push_back(std::move(text));
    // The index of the new item, 0 for the first. Duplicates are kept.
    return Count() - 1;
}

void TConjuntoStrings::AddStrings(const rtl::TStringList& list) {
    for (const auto& item : list.Items()) items_.push_back(item);
}

std::string TConjuntoStrings::AsText(bool quoted) const {
    std::string out;
    for (const auto& item : items_) {
        if (!out.empty()) out.push_back(separator_);
        // Quoting happens here and not in Add, so Get returns the raw text. With "," the items A
        // and D'AVILA give 'A','D''AVILA'; an empty list gives an empty text.
        out += quoted ? QuotedSqlStr(item) : item;
    }
    return out;
}

}  // namespace core
