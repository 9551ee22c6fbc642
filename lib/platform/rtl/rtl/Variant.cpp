/*
 * Builds, converts and compares values that carry their own type tag. The tag decides which
 * payload is live: whole numbers, booleans and currency share one 64-bit integer, doubles and
 * dates share one double, and texts and arrays have their own. Conversions switch on the tag, read
 * that payload and pass texts to the parsing helpers at the top. Those helpers report failure by
 * returning false, and the conversion then picks the error: EConvertError for a text that does not
 * parse, EVariantTypeCastError for a type or range that does not fit.
 */
#include "rtl/Variant.h"

#include <cmath>
#include <limits>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace rtl {

namespace {

// Being noreturn lets the conversions end in this call without a return value, and keeps a case
// that calls it from running into the next one.
[[noreturn]] void CastError(VarType from, VarType to) {
    throw EVariantTypeCastError(std::string("Could not convert variant of type (") + Variant::TypeName(from) +
                                ") into type (" + Variant::TypeName(to) + ")");
}

// Strips blanks and control characters, since everything up to the space character counts. The
// result is a view into the caller's text, so it must not outlive it.
std::string_view TrimVista(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

// "1.234.567,89" -> "1234567,89": the dots must group the whole part by threes.
bool Ungroup(std::string_view text, std::string& out) {
    const std::string_view s = TrimVista(text);
    std::size_t i = 0;
    out.clear();
    // A sign is copied before counting starts, so it never counts as a digit of the first group.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) out += s[i++];
    std::size_t groupDigits = 0;
    bool first = true, sawDot = false;
    while (i < s.size() && s[i] != ',') {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            ++groupDigits;
            out += c;
        } else if (c == '.') {
            // The first group may hold one to three digits and later ones exactly three, so
            // "1234.567" fails at its dot with four digits counted.
            if (first ? (groupDigits < 1 || groupDigits > 3) : groupDigits != 3) return false;
            first = false;
            sawDot = true;
            groupDigits = 0;
        } else {
            return false;
        }
        ++i;
    }
    // The last group has no dot after it to check it, so it is checked here: "1.5" fails with one
    // digit. Text without dots also returns false, as the callers have already tried it unchanged.
    if (!sawDot || groupDigits != 3) return false;
    // The comma and what follows are copied unchecked; the parser that receives the result judges
    // them.
    out.append(s.substr(i));
    return true;
}

// Tries the plain number first, then the dot-grouped form, then a boolean word, so a text is
// regrouped only after the direct reading has failed.
bool TextToDouble(std::string_view s, double& out) {
    if (TryStrToFloat(s, out)) return true;
    std::string plain;
    if (Ungroup(s, plain) && TryStrToFloat(plain, out)) return true;
    bool b = false;
    if (TryStrToBool(s, b)) {
        out = b ? -1 : 0;
        return true;
    }
    return false;
}

// Same order of attempts as TextToDouble, but through the currency parser.
bool TextToCurrency(std::string_view s, Currency& out) {
    if (TryStrToCurr(s, out)) return true;
    std::string plain;
    if (Ungroup(s, plain) && TryStrToCurr(plain, out)) return true;
    bool b = false;
    if (TryStrToBool(s, b)) {
        out = Currency::FromInt(b ? -1 : 0);
        return true;
    }
    return false;
}

// Round half to even into the given range.
bool RoundToInt64(long double v, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    // NaN and infinities must be refused before the cast below, which is undefined for values an
    // int64 cannot hold.
    if (!std::isfinite(v)) return false;
    // Follows the current floating-point rounding mode, which is half to even by default: 2.5
    // gives 2 and 3.5 gives 4.
    const long double r = std::nearbyintl(v);
    // The range is tested after rounding, so with int limits 2147483647.4 is accepted as
    // 2147483647, while 2147483647.5 rounds up to 2147483648 and is refused.
    if (r < static_cast<long double>(lo) || r > static_cast<long double>(hi)) return false;
    out = static_cast<std::int64_t>(r);
    return true;
}

// Currency raw (ten-thousandths) to a whole number, half to even.
std::int64_t RoundCurrency(std::int64_t raw) {
    std::int64_t q = raw / 10000;
    // Division truncates toward zero, so the remainder takes the sign of raw; hence the two
    // mirrored branches. Raw 25000 gives q 2 and r 5000, and stays 2 because 2 is even; 35000 goes
    // from 3 to 4; -15000 goes from -1 to -2.
    const std::int64_t r = raw % 10000;
    if (r > 5000 || (r == 5000 && (q % 2 != 0)))
        ++q;
    else if (r < -5000 || (r == -5000 && (q % 2 != 0)))
        --q;
    return q;
}

[[noreturn]] void TextError(const std::string& s, const char* what) {
    throw EConvertError("'" + s + "' is not a valid " + what);
}

}  // namespace

// ---- Construction ---------------------------------------------------------------

Variant Variant::Null() {
    Variant v;
    v.type_ = VarType::Null;
    return v;
}

Variant::Variant(int v) : type_(VarType::Integer), i_(v) {}

Variant::Variant(std::int64_t v) : type_(VarType::Int64), i_(v) {}

Variant::Variant(double v) : type_(VarType::Double), d_(v) {}

// Keeps the scaled ten-thousandths, so 1,5 is held as 15000. Code reading i_ must check the type
// before treating it as a whole number.
Variant::Variant(Currency v) : type_(VarType::Currency), i_(v.raw) {}

// A date lies in the same field as a double, so only the type tag tells them apart.
Variant Variant::FromDate(TDateTime v) {
    Variant r;
    r.type_ = VarType::Date;
    r.d_ = v;
    return r;
}

// True is stored as -1, as the original's variant boolean.
Variant::Variant(bool v) : type_(VarType::Boolean), i_(v ? -1 : 0) {}

// Without this overload a string literal would pick the bool constructor, because pointer to bool
// is a built-in conversion and beats one through std::string.
Variant::Variant(const char* v) : type_(VarType::String), s_(v ? v : "") {}

Variant::Variant(std::string v) : type_(VarType::String), s_(std::move(v)) {}

Variant Variant::Array(std::vector<Variant> items) {
    Variant r;
    r.type_ = VarType::Array;
    // The vector is const and shared, so copying an array variant copies a pointer and no holder
    // can change the items under another.
    r.a_ = std::make_shared<const std::vector<Variant>>(std::move(items));
    return r;
}

// Dates and booleans are left out although they convert to numbers; operator== relies on this to
// keep them apart from numbers.
bool Variant::IsNumeric() const {
    return type_ == VarType::Integer || type_ == VarType::Int64 || type_ == VarType::Double ||
           type_ == VarType::Currency;
}

const char* Variant::TypeName(VarType t) {
    switch (t) {
        case VarType::Empty:
            return "Empty";
        case VarType::Null:
            return "Null";
        case VarType::Integer:
            return "Integer";
        case VarType::Int64:
            return "Int64";
        case VarType::Double:
            return "Double";
        case VarType::Currency:
            return "Currency";
        case VarType::Date:
            return "Date";
        case VarType::Boolean:
            return "Boolean";
        case VarType::String:
            return "String";
        case VarType::Array:
            return "Array";
    }
    return "Unknown";
}

// ---- Conversions ----------------------------------------------------------------

std::int64_t Variant::AsInt64() const {
    std::int64_t r = 0;
    switch (type_) {
        case VarType::Empty:
            return 0;
        case VarType::Integer:
        case VarType::Int64:
        case VarType::Boolean:
            return i_;
        case VarType::Currency:
            return RoundCurrency(i_);
        case VarType::Double:
        case VarType::Date:
            if (!RoundToInt64(d_, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                              r))
                CastError(type_, VarType::Int64);
            return r;
        case VarType::String: {
            // Whole-number text is parsed as an integer first, because a double would lose digits
            // above 2^53: "9007199254740993" would become 9007199254740992. Other texts, such as
            // "12,5" or "True", take the double route and give 12 and -1.
            if (TryStrToInt64(s_, r)) return r;
            double d = 0;
            if (!TextToDouble(s_, d)) TextError(s_, "integer value");
            if (!RoundToInt64(d, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), r))
                CastError(type_, VarType::Int64);
            return r;
        }
        case VarType::Null:
        case VarType::Array:
            break;
    }
    CastError(type_, VarType::Int64);
}

int Variant::AsInteger() const {
    std::int64_t r = 0;
    switch (type_) {
        case VarType::Empty:
            return 0;
        case VarType::Null:
        case VarType::Array:
            CastError(type_, VarType::Integer);
        case VarType::Double:
        case VarType::Date:
            // Rounds straight to the int range instead of calling AsInt64, so a failure names
            // Integer as the target type.
            if (!RoundToInt64(d_, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), r))
                CastError(type_, VarType::Integer);
            return static_cast<int>(r);
        case VarType::String: {
            // Leaves the switch with the parsed value so that the range check after it applies.
            if (TryStrToInt64(s_, r)) break;
            double d = 0;
            if (!TextToDouble(s_, d)) TextError(s_, "integer value");
            if (!RoundToInt64(d, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), r))
                CastError(type_, VarType::Integer);
            return static_cast<int>(r);
        }
        default:
            // Int64, currency and boolean come through here; AsInt64 has no failing path for them,
            // and the check below narrows the result.
            r = AsInt64();
            break;
    }
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max()) CastError(type_, VarType::Integer);
    return static_cast<int>(r);
}

double Variant::AsDouble() const {
    switch (type_) {
        case VarType::Empty:
            return 0;
        case VarType::Integer:
        case VarType::Int64:
        case VarType::Boolean:
            return static_cast<double>(i_);
        case VarType::Currency:
            return Currency::FromRaw(i_).ToDouble();
        case VarType::Double:
        case VarType::Date:
            return d_;
        case VarType::String: {
            double d = 0;
            if (!TextToDouble(s_, d)) TextError(s_, "floating point value");
            return d;
        }
        case VarType::Null:
        case VarType::Array:
            break;
    }
    CastError(type_, VarType::Double);
}

Currency Variant::AsCurrency() const {
    // Beyond this the ten-thousandths no longer fit in 64 bits.
    constexpr double kMaxCurrency = 922337203685477.0;
    switch (type_) {
        case VarType::Empty:
            return Currency();
        case VarType::Integer:
        case VarType::Int64:
        case VarType::Boolean:
            // Checked before FromInt, since scaling by 10000 would overflow past this limit. The
            // limit is a whole number below 2^53, so the double constant casts to int64 exactly.
            if (i_ > static_cast<std::int64_t>(kMaxCurrency) || i_ < -static_cast<std::int64_t>(kMaxCurrency))
                CastError(type_, VarType::Currency);
            return Currency::FromInt(i_);
        case VarType::Currency:
            return Currency::FromRaw(i_);
        case VarType::Double:
        case VarType::Date:
            // The finite test is needed for NaN, which would pass the comparison because comparing
            // with NaN is false.
            if (!std::isfinite(d_) || std::fabs(d_) > kMaxCurrency) CastError(type_, VarType::Currency);
            return Currency::FromDouble(d_);
        case VarType::String: {
            Currency c;
            if (!TextToCurrency(s_, c)) TextError(s_, "floating point value");
            return c;
        }
        case VarType::Null:
        case VarType::Array:
            break;
    }
    CastError(type_, VarType::Currency);
}

TDateTime Variant::AsDateTime() const {
    switch (type_) {
        case VarType::Empty:
            return 0;
        case VarType::Integer:
        case VarType::Int64:
        case VarType::Boolean:
            return static_cast<double>(i_);
        case VarType::Currency:
            return Currency::FromRaw(i_).ToDouble();
        case VarType::Double:
        case VarType::Date:
            return d_;
        case VarType::String: {
            TDateTime r = 0;
            // The local date format is tried before ISO 8601, and only the second attempt gets
            // trimmed text.
            if (TryStrToDateTime(s_, r) || TryISO8601ToDate(TrimVista(s_), r, true)) return r;
            TextError(s_, "date and time");
        }
        case VarType::Null:
        case VarType::Array:
            break;
    }
    CastError(type_, VarType::Date);
}

bool Variant::AsBoolean() const {
    switch (type_) {
        case VarType::Empty:
            return false;
        case VarType::Integer:
        case VarType::Int64:
        case VarType::Boolean:
        case VarType::Currency:
            // For currency this tests the ten-thousandths, so 0,0001 is true although it rounds to
            // the whole number 0.
            return i_ != 0;
        case VarType::Double:
        case VarType::Date:
            return d_ != 0;
        case VarType::String: {
            bool b = false;
            // Boolean words come first; a number in text then counts as true when it is not zero,
            // so "0,5" is true.
            if (TryStrToBool(s_, b)) return b;
            double d = 0;
            if (TextToDouble(s_, d)) return d != 0;
            TextError(s_, "boolean value");
        }
        case VarType::Null:
        case VarType::Array:
            break;
    }
    CastError(type_, VarType::Boolean);
}

std::string Variant::AsString() const {
    switch (type_) {
        case VarType::Empty:
            return std::string();
        case VarType::Integer:
        case VarType::Int64:
            return IntToStr(i_);
        case VarType::Double:
            return FloatToStr(d_);
        case VarType::Currency:
            return CurrToStr(Currency::FromRaw(i_));
        case VarType::Date:
            return DateTimeToStr(d_);
        case VarType::Boolean:
            return i_ != 0 ? "True" : "False";
        case VarType::String:
            return s_;
        case VarType::Null:
        case VarType::Array:
            break;
    }
    CastError(type_, VarType::String);
}

const std::vector<Variant>& Variant::AsArray() const {
    // The pointer is tested too because a moved-from variant keeps its Array tag but has lost its
    // vector. The returned reference lives only as long as some variant still holds that vector.
    if (type_ != VarType::Array || !a_) CastError(type_, VarType::Array);
    return *a_;
}

// ---- Comparison -----------------------------------------------------------------

namespace {
bool IsWhole(VarType t) { return t == VarType::Integer || t == VarType::Int64; }
}  // namespace

// Numbers are compared across types; other types must match exactly. Booleans and dates are not
// numeric here, so true does not equal -1 even though it converts to -1.
bool Variant::operator==(const Variant& o) const {
    if (IsNumeric() && o.IsNumeric()) {
        if (IsWhole(type_) && IsWhole(o.type_)) return i_ == o.i_;
        if (type_ == VarType::Double || o.type_ == VarType::Double) {
            // Long double keeps an int64 exact where it has at least 64 bits of precision, so
            // large integers are not rounded to match a nearby double.
            const long double a = type_ == VarType::Double     ? d_
                                  : type_ == VarType::Currency ? Currency::FromRaw(i_).ToDouble()
                                                               : static_cast<long double>(i_);
            const long double b = o.type_ == VarType::Double     ? o.d_
                                  : o.type_ == VarType::Currency ? Currency::FromRaw(o.i_).ToDouble()
                                                                 : static_cast<long double>(o.i_);
            return a == b;
        }
        // Currency with currency or a whole number: compare ten-thousandths exactly.
        const __int128 a = type_ == VarType::Currency ? static_cast<__int128>(i_) : static_cast<__int128>(i_) * 10000;
        // 128 bits are needed because an int64 times 10000 can overflow 64. Currency 1,5 against
        // integer 1 compares 15000 with 10000.
        const __int128 b =
            o.type_ == VarType::Currency ? static_cast<__int128>(o.i_) : static_cast<__int128>(o.i_) * 10000;
        return a == b;
    }
    if (type_ != o.type_) return false;
    switch (type_) {
        case VarType::Empty:
        case VarType::Null:
            return true;
        case VarType::Date:
            return d_ == o.d_;
        case VarType::Boolean:
            return (i_ != 0) == (o.i_ != 0);
        case VarType::String:
            return s_ == o.s_;
        case VarType::Array: {
            // Copies sharing one vector are equal without a walk through the items; otherwise the
            // vectors are compared item by item, which recurses into nested arrays.
            if (a_ == o.a_) return true;
            if (!a_ || !o.a_) return false;
            return *a_ == *o.a_;
        }
        default:
            return false;
    }
}

// ---- Free functions -------------------------------------------------------------

bool VarIsNull(const Variant& v) { return v.IsNull(); }
bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
bool VarIsClear(const Variant& v) { return v.IsClear(); }
bool VarIsNullOrEmpty(const Variant& v) { return v.IsNull() || v.IsEmpty(); }

std::string VarToStr(const Variant& v) { return VarToStrDef(v, std::string()); }

std::string VarToStrDef(const Variant& v, const std::string& def) {
    // Null has to be caught here because AsString raises for it; an array still raises.
    if (v.IsNull()) return def;
    return v.AsString();
}

}  // namespace rtl
