#pragma once
// Variant: Unassigned (empty) distinct from Null; integer, int64, double,
// currency, date, boolean, text and arrays, with the original's conversions.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Currency.h"
#include "rtl/DateTime.h"

namespace rtl {

enum class VarType { Empty, Null, Integer, Int64, Double, Currency, Date, Boolean, String, Array };

class Variant {
public:
    Variant() = default;  // Unassigned
    static Variant Null();
    Variant(int v);
    Variant(std::int64_t v);
    Variant(long long v) : Variant(static_cast<std::int64_t>(v)) {}
    Variant(double v);
    Variant(Currency v);
    static Variant FromDate(TDateTime v);
    Variant(bool v);
    Variant(const char* v);  // nullptr gives ""
    Variant(std::string v);
    Variant(std::string_view v) : Variant(std::string(v)) {}
    static Variant Array(std::vector<Variant> items);

    VarType Type() const { return type_; }
    bool IsEmpty() const { return type_ == VarType::Empty; }
    bool IsNull() const { return type_ == VarType::Null; }
    bool IsClear() const { return IsEmpty(); }
    bool IsNumeric() const;  // integer, int64, double, currency
    bool IsArray() const { return type_ == VarType::Array; }

    // Conversions raise EVariantTypeCastError ("Could not convert variant of type
    // (Null) into type (Integer)") for Null, for arrays and for numbers out of the
    // target's range, and EConvertError naming the text for a text that is not a
    // number, date or boolean.
    // Empty converts to 0, "" and false; booleans are -1/0 as numbers and
    // "True"/"False" as text. Numbers become whole numbers rounding half to even.
    // Texts become numbers with "," as the decimal separator ("1234,5"; "."
    // groups thousands only in whole groups of three, "1.234,5"); "True"/"False"
    // are -1/0. Texts become dates as StrToDateTime reads them (or ISO 8601).
    // As text: integers plainly, doubles by FloatToStr ("0,1"), currency by
    // CurrToStr, dates by DateTimeToStr ("dd/mm/yyyy hh:nn:ss", no time at midnight).
    int AsInteger() const;
    std::int64_t AsInt64() const;
    double AsDouble() const;
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    std::string AsString() const;
    const std::vector<Variant>& AsArray() const;  // raises when not an array

    // The raw payload (for serialization and the data layer).
    std::int64_t RawInt() const { return i_; }
    double RawDouble() const { return d_; }
    const std::string& RawString() const { return s_; }

    // Strict equality of type class and value, with numbers compared by value
    // (1 == 1.0), texts compared exactly, Null == Null, Empty == Empty.
    bool operator==(const Variant& o) const;
    bool operator!=(const Variant& o) const { return !(*this == o); }

    // Type name as in error messages: "Empty", "Null", "Integer", "Int64",
    // "Double", "Currency", "Date", "Boolean", "String", "Array".
    static const char* TypeName(VarType t);

private:
    VarType type_ = VarType::Empty;
    std::int64_t i_ = 0;  // Integer, Int64, Currency (raw), Boolean (-1 or 0)
    double d_ = 0;        // Double, Date
    std::string s_;
    std::shared_ptr<const std::vector<Variant>> a_;
};

inline Variant Unassigned() { return Variant(); }
inline Variant NullVariant() { return Variant::Null(); }
bool VarIsNull(const Variant& v);
bool VarIsEmpty(const Variant& v);
bool VarIsClear(const Variant& v);
// Null or Empty (the original's VarIsNull or VarIsEmpty).
bool VarIsNullOrEmpty(const Variant& v);
// Null and Empty give "".
std::string VarToStr(const Variant& v);
// Null gives def; Empty gives "".
std::string VarToStrDef(const Variant& v, const std::string& def);

}  // namespace rtl
