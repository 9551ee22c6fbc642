#pragma once
// Dataset fields: typed access to one column of the current record, old and
// new values, display label and formats, required/read-only flags, provider
// flags and the validate / change / get-text / set-text hooks.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/FieldType.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Variant.h"

namespace db {

class TDataSet;
namespace detail {
struct RecordLayout;
}

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

enum TProviderFlag : unsigned { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };
using TProviderFlags = unsigned;
constexpr TProviderFlags DefaultProviderFlags = pfInUpdate | pfInWhere;

// Name of a field type as error messages show it ("String", "Integer"...).
const char* FieldTypeName(TFieldType t);
bool IsBlobType(TFieldType t);
bool IsStringType(TFieldType t);  // string, fixed char, memo
bool IsNumericType(TFieldType t);

class TField {
public:
    using TFieldNotifyEvent = std::function<void(TField&)>;
    using TFieldSetTextEvent = std::function<void(TField&, const std::string& text)>;
    using TFieldGetTextEvent = std::function<void(TField&, std::string& text, bool displayText)>;

    TField(TDataSet& dataSet, std::string fieldName, TFieldType type, int size = 0, TFieldKind kind = fkData);
    virtual ~TField();
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TDataSet& DataSet() const { return *dataSet_; }
    const std::string& FieldName() const { return fieldName_; }
    TFieldType DataType() const { return dataType_; }
    TFieldKind FieldKind() const { return fieldKind_; }
    bool IsBlob() const { return IsBlobType(dataType_); }
    // Position in the dataset's field list (0-based).
    int Index() const;
    // Characters of a string field; decimals of a BCD field; 0 otherwise.
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }
    int Precision() const { return precision_; }
    void SetPrecision(int p) { precision_ = p; }

    std::string DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
    void SetDisplayLabel(std::string label) { displayLabel_ = std::move(label); }
    // The label, or the field name when no label was given.
    std::string DisplayName() const { return DisplayLabel(); }
    const std::string& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(std::string f) { displayFormat_ = std::move(f); }
    const std::string& EditFormat() const { return editFormat_; }
    void SetEditFormat(std::string f) { editFormat_ = std::move(f); }
    const std::string& EditMask() const { return editMask_; }
    void SetEditMask(std::string m) { editMask_ = std::move(m); }
    int DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : (size_ > 0 ? size_ : 10); }
    void SetDisplayWidth(int w) { displayWidth_ = w; }
    // Money fields show "R$ " amounts when no display format is given.
    bool Currency() const { return currency_; }
    void SetCurrency(bool v) { currency_ = v; }
    // "TABLE.COLUMN" of a query column (empty for expressions and fields of our own).
    const std::string& Origin() const { return origin_; }
    // Copied into the field's own text (a field taken back keeps its room).
    void SetOrigin(const std::string& o) { origin_ = o; }

    bool Required() const { return required_; }
    void SetRequired(bool v) { required_ = v; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    TProviderFlags ProviderFlags() const { return providerFlags_; }
    void SetProviderFlags(TProviderFlags f) { providerFlags_ = f; }
    // An empty text stored in a string field becomes Null (query fields).
    bool EmptyAsNull() const { return emptyAsNull_; }
    void SetEmptyAsNull(bool v) { emptyAsNull_ = v; }
    // The default text of a new record ("" = none); an expression is not evaluated.
    const rtl::Variant& DefaultValue() const { return defaultValue_; }
    void SetDefaultValue(rtl::Variant v) { defaultValue_ = std::move(v); }

    // Lookup fields: the value of LookupResultField in the row of LookupDataSet
    // whose LookupKeyFields equal this dataset's KeyFields (";"-separated lists).
    TDataSet* LookupDataSet() const { return lookupDataSet_; }
    void SetLookupDataSet(TDataSet* ds) { lookupDataSet_ = ds; }
    const std::string& KeyFields() const { return keyFields_; }
    void SetKeyFields(std::string v) { keyFields_ = std::move(v); }
    const std::string& LookupKeyFields() const { return lookupKeyFields_; }
    void SetLookupKeyFields(std::string v) { lookupKeyFields_ = std::move(v); }
    const std::string& LookupResultField() const { return lookupResultField_; }
    void SetLookupResultField(std::string v) { lookupResultField_ = std::move(v); }

    // Values of the current record.
    bool IsNull() const;
    void Clear();
    rtl::Variant Value() const;
    void SetValue(const rtl::Variant& v);
    rtl::Variant AsVariant() const { return Value(); }
    void SetAsVariant(const rtl::Variant& v) { SetValue(v); }
    // The value before the record's pending changes (the current value when the
    // record has none).
    rtl::Variant OldValue() const;
    // The value being written. Unassigned for a field that a pending change of
    // a client dataset's delta did not touch.
    rtl::Variant NewValue() const;
    void SetNewValue(const rtl::Variant& v);

    // Typed access. Reading Null gives "", 0, 0.0 or false; a text that does not
    // convert raises EConvertError. Setting "" on a non-text field clears it.
    std::string AsString() const;
    void SetAsString(const std::string& v);
    int AsInteger() const;
    void SetAsInteger(int v);
    std::int64_t AsInt64() const;
    void SetAsInt64(std::int64_t v);
    std::int64_t AsLargeInt() const { return AsInt64(); }
    void SetAsLargeInt(std::int64_t v) { SetAsInt64(v); }
    double AsFloat() const;
    void SetAsFloat(double v);
    rtl::Currency AsCurrency() const;
    void SetAsCurrency(rtl::Currency v);
    rtl::TDateTime AsDateTime() const;
    void SetAsDateTime(rtl::TDateTime v);
    bool AsBoolean() const;
    void SetAsBoolean(bool v);

    // The text a grid shows (DisplayFormat, OnGetText) and the text an editor
    // shows and accepts (EditFormat, OnSetText).
    std::string DisplayText() const;
    std::string Text() const;
    void SetText(const std::string& text);

    // Hooks. OnValidate runs before a new value is stored and sees it through
    // the field's getters; raising keeps the old value. OnChange runs after.
    TFieldNotifyEvent OnValidate;
    TFieldNotifyEvent OnChange;
    TFieldSetTextEvent OnSetText;
    TFieldGetTextEvent OnGetText;

    // Booleans as text ("True;False" by default; "S;N" style pairs allowed).
    void SetDisplayValues(const std::string& pair);

    // Nested dataset fields: the client dataset that shows this field's rows
    // (set by TClientDataSet::SetDataSetField).
    TDataSet* NestedDataSet() const { return nestedDataSet_; }

    // --- used by the dataset layer ---
    int FieldNo() const { return fieldNo_; }  // slot of a stored field, -1 otherwise
    void SetFieldNo(int n) { fieldNo_ = n; }
    int CalcNo() const { return calcNo_; }  // slot of a calculated/lookup field
    void SetCalcNo(int n) { calcNo_ = n; }
    bool Persistent() const { return persistent_; }
    void SetPersistent(bool v) { persistent_ = v; }
    void SetNestedDataSet(TDataSet* ds) { nestedDataSet_ = ds; }
    // Converts a value to this field's type (raises EConvertError / EVariantTypeCastError).
    rtl::Variant Coerce(const rtl::Variant& v) const;
    // Copies the properties that a provider passes to its client.
    void AssignProps(const TField& src);
    // Text of a value as AsString would give it.
    std::string ValueToString(const rtl::Variant& v) const;
    bool Validating() const { return validating_; }
    const rtl::Variant& ValidatingValue() const { return validatingValue_; }
    // Runs OnValidate with `v` visible as the field's value.
    void Validate(const rtl::Variant& v);
    // Back to the state of a field just made with its name, type, size and
    // kind: every other property and hook as the constructor leaves them.
    void ResetDefault();

private:
    std::string FormatDisplay(const rtl::Variant& v, bool display) const;
    const std::uint8_t* StoredRecord(const detail::RecordLayout*& layout) const;

    TDataSet* dataSet_;
    std::string fieldName_;
    TFieldType dataType_;
    TFieldKind fieldKind_;
    int size_ = 0;
    int precision_ = 0;
    int fieldNo_ = -1;
    int calcNo_ = -1;
    int displayWidth_ = 0;
    bool required_ = false;
    bool readOnly_ = false;
    bool visible_ = true;
    bool currency_ = false;
    bool emptyAsNull_ = false;
    bool persistent_ = false;
    bool validating_ = false;
    TProviderFlags providerFlags_ = DefaultProviderFlags;
    std::string displayLabel_, displayFormat_, editFormat_, editMask_, origin_;
    std::string trueText_ = "True", falseText_ = "False";
    rtl::Variant defaultValue_;
    TDataSet* lookupDataSet_ = nullptr;
    std::string keyFields_, lookupKeyFields_, lookupResultField_;
    TDataSet* nestedDataSet_ = nullptr;
    rtl::Variant validatingValue_;
};

// The ordered list of a dataset's fields.
class TFields {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TField& operator[](int i) const { return *items_.at(static_cast<std::size_t>(i)); }
    TField& Fields(int i) const { return (*this)[i]; }
    TField* FindField(std::string_view name) const;
    int IndexOf(const TField* f) const;
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    friend class TDataSet;
    std::vector<TField*> items_;
};

// Splits "A;B;C" (also "," separated) into trimmed names.
std::vector<std::string> SplitFieldNames(std::string_view names);

}  // namespace db
