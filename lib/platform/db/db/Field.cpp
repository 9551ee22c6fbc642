/*
 * Converts, formats and parses the values of a dataset's fields, and looks fields up by name.
 * Writing runs from SetText through SetAsString to SetValue, and the other setters join at
 * SetValue. Reading takes one of two routes: the typed getters first try to read the stored
 * record's slot directly, and fall back to the Variant from Value() when the slot has another type
 * or no record is at hand. Display and edit texts come from FormatDisplay unless an OnGetText
 * handler supplies them. Null and empty Variants count as the same "no value" throughout, and
 * unreadable numeric or boolean text raises an EConvertError that names the field.
 */
#include "db/Field.h"

#include <cmath>
#include <string_view>

#include "db/RecordStore.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace db {

using rtl::Variant;
using rtl::VarType;

// The names are string literals, so the pointer stays valid for the whole run and must not be
// freed. A type without a case gives "Unknown" rather than an error.
const char* FieldTypeName(TFieldType t) {
    switch (t) {
        case ftString:
            return "String";
        case ftFixedChar:
            return "FixedChar";
        case ftSmallint:
            return "Smallint";
        case ftInteger:
            return "Integer";
        case ftLargeint:
            return "Largeint";
        case ftBoolean:
            return "Boolean";
        case ftFloat:
            return "Float";
        case ftCurrency:
            return "Currency";
        case ftBCD:
            return "BCD";
        case ftDate:
            return "Date";
        case ftTime:
            return "Time";
        case ftDateTime:
            return "DateTime";
        case ftMemo:
            return "Memo";
        case ftBlob:
            return "Blob";
        case ftDataSet:
            return "DataSet";
        default:
            return "Unknown";
    }
}

// ftMemo belongs to both the blob and the string group, while ftBlob is a blob only. SetAsString
// therefore has to name ftBlob separately.
bool IsBlobType(TFieldType t) { return t == ftMemo || t == ftBlob; }
bool IsStringType(TFieldType t) { return t == ftString || t == ftFixedChar || t == ftMemo; }
// Booleans, dates and times are not numeric here, even though dates and times are read from the
// same kind of slot as floats.
bool IsNumericType(TFieldType t) {
    return t == ftSmallint || t == ftInteger || t == ftLargeint || t == ftFloat || t == ftCurrency || t == ftBCD;
}

// Splits at semicolons and commas alike and drops blank pieces, so "ID; Name,,Code" gives "ID",
// "Name" and "Code". Order and duplicates are kept, and an empty input gives an empty list.
std::vector<std::string> SplitFieldNames(std::string_view names) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : names) {
        if (c == ';' || c == ',') {
            auto t = rtl::Trim(cur);
            if (!t.empty()) out.push_back(t);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last name has no separator after it, so it is still in cur when the loop ends.
    auto t = rtl::Trim(cur);
    if (!t.empty()) out.push_back(t);
    return out;
}

// Only data fields keep their default provider flags; a field of another kind starts with none.
// ResetDefault applies the same rule, so the two must stay in step.
TField::TField(TDataSet& dataSet, std::string fieldName, TFieldType type, int size, TFieldKind kind)
    : dataSet_(&dataSet), fieldName_(std::move(fieldName)), dataType_(type), fieldKind_(kind), size_(size) {
    if (type == ftString || type == ftFixedChar) displayWidth_ = 0;
    if (kind != fkData) providerFlags_ = 0;
}

TField::~TField() = default;

// Puts a field back to its defaults so that it can be reused. The dataset, name, type, kind and
// size_ are left alone, and the kind must already be right because the provider flags are derived
// from it.
void TField::ResetDefault() {
    precision_ = 0;
    fieldNo_ = calcNo_ = -1;
    displayWidth_ = 0;
    required_ = readOnly_ = currency_ = emptyAsNull_ = persistent_ = validating_ = false;
    visible_ = true;
    providerFlags_ = fieldKind_ != fkData ? 0 : DefaultProviderFlags;
    displayLabel_.clear();
    displayFormat_.clear();
    editFormat_.clear();
    editMask_.clear();
    origin_.clear();
    // A field taken back at every reopening mostly holds these already:
    // assigned only when they differ.
    static constexpr std::string_view kTrue = "True", kFalse = "False";
    if (trueText_ != kTrue) trueText_ = kTrue;
    if (falseText_ != kFalse) falseText_ = kFalse;
    if (!defaultValue_.IsEmpty()) defaultValue_ = rtl::Variant();
    // The links to other datasets are only dropped; nothing is deleted here.
    lookupDataSet_ = nullptr;
    keyFields_.clear();
    lookupKeyFields_.clear();
    lookupResultField_.clear();
    nestedDataSet_ = nullptr;
    if (!validatingValue_.IsEmpty()) validatingValue_ = rtl::Variant();
    // Handlers must go too, or a reused field would go on calling code set up for its earlier use.
    OnValidate = nullptr;
    OnChange = nullptr;
    OnSetText = nullptr;
    OnGetText = nullptr;
}

// Splits at the first semicolon only: "Yes;No" gives "Yes" and "No", while "A;B;C" gives "A" and
// "B;C". Without a semicolon the whole text stands for true and false is shown as an empty text.
void TField::SetDisplayValues(const std::string& pair) {
    auto p = pair.find(';');
    if (p == std::string::npos) {
        trueText_ = pair;
        falseText_.clear();
    } else {
        trueText_ = pair.substr(0, p);
        falseText_ = pair.substr(p + 1);
    }
}

// Copies size, formats, texts and flags only. Name, type, kind, field numbers, default value,
// emptyAsNull_, lookup settings and event handlers of the target stay as they were, so a new
// property has to be added here by hand if it should be copied.
void TField::AssignProps(const TField& src) {
    size_ = src.size_;
    precision_ = src.precision_;
    displayLabel_ = src.displayLabel_;
    displayFormat_ = src.displayFormat_;
    editFormat_ = src.editFormat_;
    editMask_ = src.editMask_;
    displayWidth_ = src.displayWidth_;
    required_ = src.required_;
    readOnly_ = src.readOnly_;
    visible_ = src.visible_;
    currency_ = src.currency_;
    providerFlags_ = src.providerFlags_;
    origin_ = src.origin_;
    trueText_ = src.trueText_;
    falseText_ = src.falseText_;
}

// ---- conversions ----

namespace {

// Being noreturn, it can end a failed parse without a return after it, and the callers never go on
// to use the unparsed variable. They pass the text as it was before trimming, so the message
// quotes exactly what was given.
[[noreturn]] void BadText(const char* what, const std::string& text, const TField& f) {
    throw rtl::EConvertError("'" + text + "' is not a valid " + what + " value for field '" + f.DisplayName() + "'");
}

// The limit counts characters, not bytes, and zero or less means no limit. With size 3, "äöü"
// takes 6 bytes but has 3 characters and is kept whole; with size 2 it becomes "äö".
std::string CutToChars(const std::string& s, int size) {
    if (size <= 0) return s;
    // Fast path: short ASCII texts need no counting.
    if (static_cast<int>(s.size()) <= size) return s;
    // A UTF-8 text never has more characters than bytes, so counting is needed only once the byte
    // length exceeds the limit.
    if (rtl::Utf8Length(s) <= static_cast<std::size_t>(size)) return s;
    return rtl::Utf8Left(s, static_cast<std::size_t>(size));
}

}  // namespace

// Brings any Variant to the type this field holds. A value already of that type is returned as it
// is, text is parsed, and the rest goes through the Variant's own conversion. For numbers, dates
// and booleans blank text means Null, not zero or false.
Variant TField::Coerce(const Variant& v) const {
    // Empty is turned into Null here, so the code below deals with real values only.
    if (v.IsNull() || v.IsEmpty()) return Variant::Null();
    switch (dataType_) {
        case ftString:
        case ftFixedChar: {
            std::string s = v.Type() == VarType::String ? v.RawString() : v.AsString();
            // An empty string and Null are different values for a text field unless emptyAsNull_
            // is set. The text is not trimmed, so a single space counts as a value.
            if (emptyAsNull_ && s.empty()) return Variant::Null();
            return Variant(CutToChars(s, size_));
        }
        case ftMemo:
        case ftBlob: {
            if (v.Type() == VarType::String) {
                // Same rule as for strings, but size_ is not applied: memo and blob contents are
                // never cut.
                if (emptyAsNull_ && v.RawString().empty()) return Variant::Null();
                return v;
            }
            return Variant(v.AsString());
        }
        case ftSmallint:
        case ftInteger:
            if (v.Type() == VarType::Integer) return v;
            if (v.Type() == VarType::String) {
                int n;
                auto t = rtl::Trim(v.RawString());
                if (t.empty()) return Variant::Null();
                if (!rtl::TryStrToInt(t, n)) BadText("integer", v.RawString(), *this);
                return Variant(n);
            }
            return Variant(v.AsInteger());
        case ftLargeint:
            if (v.Type() == VarType::Int64) return v;
            if (v.Type() == VarType::String) {
                std::int64_t n;
                auto t = rtl::Trim(v.RawString());
                if (t.empty()) return Variant::Null();
                if (!rtl::TryStrToInt64(t, n)) BadText("integer", v.RawString(), *this);
                return Variant(n);
            }
            return Variant(v.AsInt64());
        case ftFloat:
        case ftCurrency:
            if (v.Type() == VarType::Double) return v;
            if (v.Type() == VarType::String) {
                double d;
                auto t = rtl::Trim(v.RawString());
                if (t.empty()) return Variant::Null();
                if (!rtl::TryStrToFloat(t, d)) BadText("floating point", v.RawString(), *this);
                return Variant(d);
            }
            return Variant(v.AsDouble());
        case ftBCD:
            // ftBCD values are carried as Currency and parsed straight into it, without passing
            // through a double.
            if (v.Type() == VarType::Currency) return v;
            if (v.Type() == VarType::String) {
                rtl::Currency c;
                auto t = rtl::Trim(v.RawString());
                if (t.empty()) return Variant::Null();
                if (!rtl::TryStrToCurr(t, c)) BadText("floating point", v.RawString(), *this);
                return Variant(c);
            }
            return Variant(v.AsCurrency());
        case ftDate:
        case ftTime:
        case ftDateTime: {
            if (v.Type() == VarType::String) {
                auto t = rtl::Trim(v.RawString());
                if (t.empty()) return Variant::Null();
                // The field's type picks the parser. There is no BadText here, so what happens
                // with unreadable text is up to the rtl functions.
                rtl::TDateTime d = dataType_ == ftDate   ? rtl::StrToDate(t)
                                   : dataType_ == ftTime ? rtl::StrToTime(t)
                                                         : rtl::StrToDateTime(t);
                return Variant::FromDate(d);
            }
            if (v.Type() == VarType::Date) return v;
            return Variant::FromDate(v.AsDateTime());
        }
        case ftBoolean:
            if (v.Type() == VarType::Boolean) return v;
            if (v.Type() == VarType::String) {
                auto t = rtl::Trim(v.RawString());
                if (t.empty()) return Variant::Null();
                // The field's own texts are tried before the general boolean words, so they win if
                // the two disagree. With "Open;Closed" set, "Closed" gives false. An empty text is
                // skipped because it can't stand for a value.
                if (!trueText_.empty() && rtl::AnsiSameText(t, trueText_)) return Variant(true);
                if (!falseText_.empty() && rtl::AnsiSameText(t, falseText_)) return Variant(false);
                bool b;
                if (rtl::TryStrToBool(t, b)) return Variant(b);
                // BadText doesn't return, so control can't run on into the conversion meant for
                // values that aren't strings.
                BadText("boolean", v.RawString(), *this);
            }
            return Variant(v.AsBoolean());
        default:
            return v;
    }
}

// Plain text of a value, without display or edit formats. The field's type chooses the conversion,
// not the Variant's, so a boolean field gives its own true or false text. Null gives an empty
// string.
std::string TField::ValueToString(const Variant& v) const {
    if (v.IsNull() || v.IsEmpty()) return {};
    switch (dataType_) {
        case ftString:
        case ftFixedChar:
        case ftMemo:
        case ftBlob:
            return v.Type() == VarType::String ? v.RawString() : v.AsString();
        case ftSmallint:
        case ftInteger:
        case ftLargeint:
            return rtl::IntToStr(v.AsInt64());
        case ftFloat:
        case ftCurrency:
            return rtl::FloatToStr(v.AsDouble());
        case ftBCD:
            return rtl::CurrToStr(v.AsCurrency());
        case ftDate:
            return rtl::DateToStr(v.AsDateTime());
        case ftTime:
            return rtl::TimeToStr(v.AsDateTime());
        case ftDateTime:
            return rtl::DateTimeToStr(v.AsDateTime());
        case ftBoolean:
            return v.AsBoolean() ? trueText_ : falseText_;
        default:
            return v.AsString();
    }
}

// ---- values ----

bool TField::IsNull() const {
    Variant v = Value();
    return v.IsNull() || v.IsEmpty();
}

// Goes through SetValue like every other write instead of touching the record itself.
void TField::Clear() { SetValue(Variant::Null()); }

// Runs the OnValidate handler with the candidate value kept in validatingValue_ for the length of
// the call. A handler refuses the value by throwing, which passes through to the caller.
void TField::Validate(const Variant& v) {
    if (!OnValidate) return;
    validating_ = true;
    validatingValue_ = v;
    // The destructor ends the validating state on the normal path and on an exception alike.
    // Without it a refused value would leave the field marked as validating.
    struct Reset {
        TField& f;
        ~Reset() {
            f.validating_ = false;
            f.validatingValue_ = Variant();
        }
    } reset{*this};
    OnValidate(*this);
}

std::string TField::AsString() const {
    // StoredRecord fills in l; it may be used only after rec has been found non-null, which is why
    // rec is tested first in each of these getters.
    const detail::RecordLayout* l = nullptr;
    if (const std::uint8_t* rec = StoredRecord(l);
        rec && l->tipos[static_cast<std::size_t>(fieldNo_)] == detail::Slot::Str &&
        (dataType_ == ftString || dataType_ == ftFixedChar || dataType_ == ftMemo || dataType_ == ftBlob)) {
        // The null mark is checked before the slot is read, and Null gives an empty string, as it
        // does on the slower route.
        if (l->IsNull(rec, fieldNo_)) return {};
        return std::string(l->Str(rec, fieldNo_));
    }
    return ValueToString(Value());
}

void TField::SetAsString(const std::string& v) {
    // Emptying the text of a number, date or boolean field means "no value". For string, memo and
    // blob fields an empty string is a value of its own and is passed on to SetValue.
    if (v.empty() && !IsStringType(dataType_) && dataType_ != ftBlob) {
        Clear();
        return;
    }
    SetValue(Variant(v));
}

// Null reads as 0, so a caller that must tell the two apart has to ask IsNull. Text that isn't a
// number raises an error instead of giving 0.
int TField::AsInteger() const {
    const detail::RecordLayout* l = nullptr;
    if (const std::uint8_t* rec = StoredRecord(l);
        rec && l->tipos[static_cast<std::size_t>(fieldNo_)] == detail::Slot::I32)
        return l->IsNull(rec, fieldNo_) ? 0 : l->Fixed<std::int32_t>(rec, fieldNo_);
    Variant v = Value();
    if (v.IsNull() || v.IsEmpty()) return 0;
    if (v.Type() == VarType::String) {
        int n;
        if (!rtl::TryStrToInt(rtl::Trim(v.RawString()), n)) BadText("integer", v.RawString(), *this);
        return n;
    }
    return v.AsInteger();
}
void TField::SetAsInteger(int v) { SetValue(Variant(v)); }

std::int64_t TField::AsInt64() const {
    const detail::RecordLayout* l = nullptr;
    if (const std::uint8_t* rec = StoredRecord(l)) {
        // Both integer widths can be read directly, the narrower one being widened without loss.
        // Currency slots also hold 64-bit integers but have their own slot type, so their raw
        // number is not taken for a plain integer.
        const detail::Slot t = l->tipos[static_cast<std::size_t>(fieldNo_)];
        if (t == detail::Slot::I64) return l->IsNull(rec, fieldNo_) ? 0 : l->Fixed<std::int64_t>(rec, fieldNo_);
        if (t == detail::Slot::I32) return l->IsNull(rec, fieldNo_) ? 0 : l->Fixed<std::int32_t>(rec, fieldNo_);
    }
    Variant v = Value();
    if (v.IsNull() || v.IsEmpty()) return 0;
    if (v.Type() == VarType::String) {
        std::int64_t n;
        if (!rtl::TryStrToInt64(rtl::Trim(v.RawString()), n)) BadText("integer", v.RawString(), *this);
        return n;
    }
    return v.AsInt64();
}
void TField::SetAsInt64(std::int64_t v) { SetValue(Variant(v)); }

// Date fields are stored in F64 slots as well, so on such a field this returns the TDateTime
// number itself.
double TField::AsFloat() const {
    const detail::RecordLayout* l = nullptr;
    if (const std::uint8_t* rec = StoredRecord(l);
        rec && l->tipos[static_cast<std::size_t>(fieldNo_)] == detail::Slot::F64)
        return l->IsNull(rec, fieldNo_) ? 0.0 : l->Fixed<double>(rec, fieldNo_);
    Variant v = Value();
    if (v.IsNull() || v.IsEmpty()) return 0.0;
    if (v.Type() == VarType::String) {
        double d;
        if (!rtl::TryStrToFloat(rtl::Trim(v.RawString()), d)) BadText("floating point", v.RawString(), *this);
        return d;
    }
    return v.AsDouble();
}
void TField::SetAsFloat(double v) { SetValue(Variant(v)); }

// The slot holds the raw integer of a Currency, so it is rebuilt with FromRaw. Treating that
// integer as an amount would give a wrongly scaled value.
rtl::Currency TField::AsCurrency() const {
    const detail::RecordLayout* l = nullptr;
    if (const std::uint8_t* rec = StoredRecord(l);
        rec && l->tipos[static_cast<std::size_t>(fieldNo_)] == detail::Slot::Cur)
        return l->IsNull(rec, fieldNo_) ? rtl::Currency{}
                                        : rtl::Currency::FromRaw(l->Fixed<std::int64_t>(rec, fieldNo_));
    Variant v = Value();
    if (v.IsNull() || v.IsEmpty()) return {};
    if (v.Type() == VarType::String) {
        rtl::Currency c;
        if (!rtl::TryStrToCurr(rtl::Trim(v.RawString()), c)) BadText("floating point", v.RawString(), *this);
        return c;
    }
    return v.AsCurrency();
}
void TField::SetAsCurrency(rtl::Currency v) { SetValue(Variant(v)); }

// Null gives 0.0, which is also a valid TDateTime, so only IsNull can tell a missing date from
// that one.
rtl::TDateTime TField::AsDateTime() const {
    const detail::RecordLayout* l = nullptr;
    if (const std::uint8_t* rec = StoredRecord(l);
        rec && l->tipos[static_cast<std::size_t>(fieldNo_)] == detail::Slot::F64)
        return l->IsNull(rec, fieldNo_) ? 0.0 : l->Fixed<double>(rec, fieldNo_);
    Variant v = Value();
    if (v.IsNull() || v.IsEmpty()) return 0.0;
    return v.AsDateTime();
}
// FromDate marks the number as a date; a plain Variant(v) would make it an ordinary double.
void TField::SetAsDateTime(rtl::TDateTime v) { SetValue(Variant::FromDate(v)); }

bool TField::AsBoolean() const {
    const detail::RecordLayout* l = nullptr;
    if (const std::uint8_t* rec = StoredRecord(l);
        rec && l->tipos[static_cast<std::size_t>(fieldNo_)] == detail::Slot::Bool)
        return !l->IsNull(rec, fieldNo_) && l->Fixed<std::uint8_t>(rec, fieldNo_) != 0;
    Variant v = Value();
    if (v.IsNull() || v.IsEmpty()) return false;
    // Text is read through Coerce so that the field's own true and false texts are understood here
    // as well.
    if (v.Type() == VarType::String) return Coerce(v).AsBoolean();
    return v.AsBoolean();
}
void TField::SetAsBoolean(bool v) { SetValue(Variant(v)); }

// ---- texts ----

std::string TField::FormatDisplay(const Variant& v, bool display) const {
    // Memo, blob and dataset fields show a fixed marker instead of their contents. The marker's
    // case tells whether a memo or blob has a value: "(Memo)" for Null, "(MEMO)" otherwise.
    const bool isNull = v.IsNull() || v.IsEmpty();
    switch (dataType_) {
        case ftMemo:
            return isNull ? "(Memo)" : "(MEMO)";
        case ftBlob:
            return isNull ? "(Blob)" : "(BLOB)";
        case ftDataSet:
            return "(DATASET)";
        default:
            break;
    }
    if (isNull) return {};
    // The edit format is used only for edit text and only when set; otherwise the display format
    // serves both. A display format of "0.00" with no edit format therefore gives 2.5 as "2.50" in
    // both texts.
    const std::string& fmt = (display || editFormat_.empty()) ? displayFormat_ : editFormat_;
    switch (dataType_) {
        case ftSmallint:
        case ftInteger:
        case ftLargeint:
            if (fmt.empty()) return rtl::IntToStr(v.AsInt64());
            return rtl::FormatFloat(fmt, static_cast<long double>(v.AsInt64()));
        case ftFloat:
        case ftCurrency: {
            double d = v.AsDouble();
            if (!fmt.empty()) return rtl::FormatFloat(fmt, d);
            // Currency style is for display only, with two decimals. The edit text falls through
            // to the general form below, with precision_ digits or 15 if none is set.
            if (display && (currency_ || dataType_ == ftCurrency))
                return rtl::FloatToStrF(d, rtl::FloatFormat::Currency, 15, 2);
            return rtl::FloatToStrF(d, rtl::FloatFormat::General, precision_ > 0 ? precision_ : 15, 0);
        }
        case ftBCD: {
            rtl::Currency c = v.AsCurrency();
            if (!fmt.empty()) return rtl::FormatCurr(fmt, c);
            // Unlike ftCurrency, a BCD field gets the currency style only when currency_ is set.
            if (display && currency_) return rtl::CurrToStrF(c, rtl::FloatFormat::Currency, 2);
            return rtl::CurrToStr(c);
        }
        case ftDate:
        case ftTime:
        case ftDateTime: {
            rtl::TDateTime d = v.AsDateTime();
            // Dates use the display format for display only. Edit text keeps the standard form and
            // ignores both formats, fmt included.
            if (display && !displayFormat_.empty()) return rtl::FormatDateTime(displayFormat_, d);
            if (dataType_ == ftDate) return rtl::DateToStr(d);
            if (dataType_ == ftTime) return rtl::TimeToStr(d);
            return rtl::DateTimeToStr(d);
        }
        default:
            return ValueToString(v);
    }
}

std::string TField::DisplayText() const {
    // A handler replaces the formatting entirely: text starts empty, and if the handler leaves it
    // so, an empty text is shown. The last argument is true for display and false for editing. The
    // cast is needed because the handler takes a non-const field.
    if (OnGetText) {
        std::string text;
        OnGetText(const_cast<TField&>(*this), text, true);
        return text;
    }
    return FormatDisplay(Value(), true);
}

std::string TField::Text() const {
    if (OnGetText) {
        std::string text;
        OnGetText(const_cast<TField&>(*this), text, false);
        return text;
    }
    return FormatDisplay(Value(), false);
}

void TField::SetText(const std::string& text) {
    // With a handler set nothing is stored here; it is up to the handler to assign the value.
    if (OnSetText) {
        OnSetText(*this, text);
        return;
    }
    SetAsString(text);
}

// ---- TFields ----

TField* TFields::FindField(std::string_view name) const {
    // Searches in list order and returns the first match, or nullptr if there is none, so callers
    // must check the result.
    for (TField* f : items_)
        if (rtl::SameText(f->FieldName(), name)) return f;
    return nullptr;
}

int TFields::IndexOf(const TField* f) const {
    // Compares pointers, not names: another field object with the same name is not found and gives
    // -1.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == f) return static_cast<int>(i);
    return -1;
}

}  // namespace db
