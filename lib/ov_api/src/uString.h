#pragma once
// Text helpers, the text builder and the separator-joined list for SQL "in"
// lists. Texts are UTF-8; lengths, widths and positions count characters
// (code points), never bytes. Positions are 1-based.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace rtl {
class TStringList;
}

namespace core {

using TStringArray = std::vector<std::string>;

// Raised by TString::Split for a pattern that is not a valid regular expression.
class ERegExpr : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "ERegExpr"; }
};

// Text class functions; every one returns a new text. Character sets are given
// as UTF-8 texts holding the characters of the set.
class TString {
public:
    TString() = delete;
    // The characters of the text that are in the set (keep) or not in it (!keep).
    static std::string FilterChars(std::string_view text, std::string_view charSet, bool keep);
    // Exactly `width` characters: padded with `c`, or the first `width` characters.
    static std::string PadRightChar(std::string_view text, int width, char32_t c);
    // Exactly `width` characters: padded on the left, or the last `width` characters.
    static std::string PadLeftChar(std::string_view text, int width, char32_t c);
    static std::string PadRight(std::string_view text, int width) { return PadRightChar(text, width, U' '); }
    static std::string PadLeft(std::string_view text, int width) { return PadLeftChar(text, width, U' '); }
    // The last `count` characters; the whole text when count is not below its length.
    static std::string Right(std::string_view text, int count);
    static std::string Replicate(std::string_view text, int count);
    // Lower-cases the text, upper-cases the first character after the start or
    // after any separator, then turns " Do ", " De ", " Da " back to lower case.
    static std::string CapitalizeWords(std::string_view text, std::string_view separators);
    // CapitalizeWords with the separators blank, "-", "." and "_".
    static std::string ProperCase(std::string_view text);
    // Accented letters to plain ones; every other character from code 128 up
    // becomes a blank; the length in characters never changes.
    static std::string RemoveAccents(std::string_view text);
    // The pieces between the matches of the regular expression, empty pieces
    // included; the text after the last match is always the last piece.
    static TStringArray Split(std::string_view pattern, std::string_view text);
};

bool CharInSet(char32_t c, std::string_view charSet);
// Index of the first element equal to the text (case counts), -1 when none.
int IndexOfString(const TStringArray& items, std::string_view text);

// Reads a date-time out of a text written with a digit mask ("yyyy-mm-ddThh:nn:ss,zzz",
// "yyyy-mm-dd", "hh:nn:ss,zzz"); see the implementation for the rule. An impossible
// date or time raises rtl::EConvertError.
rtl::TDateTime DecodeDateTimeMask(std::string_view value, std::string_view mask);

// A text builder. Every operation returns the builder itself for chaining.
class IStringBuilder {
public:
    virtual ~IStringBuilder() = default;
    virtual IStringBuilder& Append(std::string_view text) = 0;
    // General format, up to 15 significant digits, "," as decimal separator.
    virtual IStringBuilder& Append(double value) = 0;
    virtual IStringBuilder& Append(rtl::Currency value) = 0;
    virtual IStringBuilder& Append(std::int32_t value) = 0;
    virtual IStringBuilder& Append(std::int64_t value) = 0;
    // "dd/mm/yyyy".
    virtual IStringBuilder& AppendDate(rtl::TDateTime value) = 0;
    // "hh:nn:ss".
    virtual IStringBuilder& AppendTime(rtl::TDateTime value) = 0;
    // The date and, unless the time is exactly midnight, a blank and the time.
    virtual IStringBuilder& AppendDateTime(rtl::TDateTime value) = 0;
    // The same eight followed by CR LF when lineBreak is set.
    virtual IStringBuilder& Append(std::string_view text, bool lineBreak) = 0;
    virtual IStringBuilder& Append(double value, bool lineBreak) = 0;
    virtual IStringBuilder& Append(rtl::Currency value, bool lineBreak) = 0;
    virtual IStringBuilder& Append(std::int32_t value, bool lineBreak) = 0;
    virtual IStringBuilder& Append(std::int64_t value, bool lineBreak) = 0;
    virtual IStringBuilder& AppendDate(rtl::TDateTime value, bool lineBreak) = 0;
    virtual IStringBuilder& AppendTime(rtl::TDateTime value, bool lineBreak) = 0;
    virtual IStringBuilder& AppendDateTime(rtl::TDateTime value, bool lineBreak) = 0;
    // The text and CR LF.
    virtual IStringBuilder& AppendLine(std::string_view text = {}) = 0;
    virtual IStringBuilder& AppendLineIfNotEmpty(std::string_view text) = 0;
    // Inserts at a character position (below 1: at the start; past the end: appended).
    virtual IStringBuilder& Insert(std::string_view text, int position) = 0;
    // Deletes `count` characters from `position`; nothing when position is below 1
    // or past the end.
    virtual IStringBuilder& Delete(int position, int count) = 0;
    // Deletes the characters first to last, both included; nothing when first is below 1.
    virtual IStringBuilder& DeleteRange(int first, int last) = 0;
    // `count` characters from `position` (a position below 1 counts as 1).
    virtual std::string Substring(int position, int count) const = 0;
    // Length in characters.
    virtual int Length() const = 0;
    // Character position of the first occurrence (at or after `from`), 0 when none.
    virtual int IndexOf(std::string_view text) const = 0;
    virtual int IndexOf(std::string_view text, int from) const = 0;
    virtual std::string ToString() const = 0;

    // Conveniences over the operations above.
    IStringBuilder& Append(const char* text) { return Append(std::string_view(text ? text : "")); }
    IStringBuilder& Append(const std::string& text) { return Append(std::string_view(text)); }
    IStringBuilder& Append(const char* text, bool lineBreak) {
        return Append(std::string_view(text ? text : ""), lineBreak);
    }
    IStringBuilder& Append(const std::string& text, bool lineBreak) {
        return Append(std::string_view(text), lineBreak);
    }
    IStringBuilder& Append(long double value) { return Append(static_cast<double>(value)); }
    IStringBuilder& Append(long long value) { return Append(static_cast<std::int64_t>(value)); }
    template <class... A>
    IStringBuilder& AppendFormat(std::string_view format, const A&... args) {
        return Append(std::string_view(rtl::FormatV(format, {rtl::FormatArg(args)...})));
    }
    template <class... A>
    IStringBuilder& AppendLineFormat(std::string_view format, const A&... args) {
        return AppendLine(rtl::FormatV(format, {rtl::FormatArg(args)...}));
    }
};

class TStringBuilder final : public IStringBuilder {
public:
    explicit TStringBuilder(std::string text = {}) : text_(std::move(text)) {}
    static std::shared_ptr<IStringBuilder> Create(std::string text = {});

    using IStringBuilder::Append;
    IStringBuilder& Append(std::string_view text) override;
    IStringBuilder& Append(double value) override;
    IStringBuilder& Append(rtl::Currency value) override;
    IStringBuilder& Append(std::int32_t value) override;
    IStringBuilder& Append(std::int64_t value) override;
    IStringBuilder& AppendDate(rtl::TDateTime value) override;
    IStringBuilder& AppendTime(rtl::TDateTime value) override;
    IStringBuilder& AppendDateTime(rtl::TDateTime value) override;
    IStringBuilder& Append(std::string_view text, bool lineBreak) override;
    IStringBuilder& Append(double value, bool lineBreak) override;
    IStringBuilder& Append(rtl::Currency value, bool lineBreak) override;
    IStringBuilder& Append(std::int32_t value, bool lineBreak) override;
    IStringBuilder& Append(std::int64_t value, bool lineBreak) override;
    IStringBuilder& AppendDate(rtl::TDateTime value, bool lineBreak) override;
    IStringBuilder& AppendTime(rtl::TDateTime value, bool lineBreak) override;
    IStringBuilder& AppendDateTime(rtl::TDateTime value, bool lineBreak) override;
    IStringBuilder& AppendLine(std::string_view text = {}) override;
    IStringBuilder& AppendLineIfNotEmpty(std::string_view text) override;
    IStringBuilder& Insert(std::string_view text, int position) override;
    IStringBuilder& Delete(int position, int count) override;
    IStringBuilder& DeleteRange(int first, int last) override;
    std::string Substring(int position, int count) const override;
    int Length() const override;
    int IndexOf(std::string_view text) const override;
    int IndexOf(std::string_view text, int from) const override;
    std::string ToString() const override { return text_; }

private:
    IStringBuilder& Break(bool lineBreak);
    std::string text_;
};

// Items joined by a separator character, for SQL "in" lists.
class IConjuntoStrings {
public:
    virtual ~IConjuntoStrings() = default;
    // Out-of-range indexes raise rtl::EStringListError.
    virtual std::string Get(int index) const = 0;
    virtual void Put(int index, std::string text) = 0;
    virtual int Count() const = 0;
    virtual void Clear() = 0;
    virtual int Add(std::string text) = 0;
    virtual void AddStrings(const rtl::TStringList& list) = 0;
    // The items in order, the separator between them; with `quoted` each item is
    // an SQL text literal (single quotes, inner quotes doubled). Unquoted items
    // are written as they are: only the program's own constants go there.
    virtual std::string AsText(bool quoted) const = 0;
};

class TConjuntoStrings final : public IConjuntoStrings {
public:
    explicit TConjuntoStrings(char separator) : separator_(separator) {}
    static std::shared_ptr<IConjuntoStrings> Create(char separator);

    std::string Get(int index) const override;
    void Put(int index, std::string text) override;
    int Count() const override { return static_cast<int>(items_.size()); }
    void Clear() override { items_.clear(); }
    int Add(std::string text) override;
    void AddStrings(const rtl::TStringList& list) override;
    std::string AsText(bool quoted) const override;

private:
    void Check(int index) const;
    char separator_;
    std::vector<std::string> items_;
};

}  // namespace core
