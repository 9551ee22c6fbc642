/*
 * Builds SQL conditions and orderings from a tree of criterion objects and carries the same tree
 * to and from JSON. The factories at the end create the nodes; GetSQL calls run down the tree and
 * join the text, and TCritValue turns a leaf value into a literal. In JSON a node names its class
 * in "ClassName": TCriterionFactory looks the name up, creates an empty object and lets its
 * FromJSON read the rest, which comes back to the factory for nested criteria. The readers check
 * shapes and operators and raise EArgumentoInvalido for what does not fit.
 */
#include "uCriteria.h"

#include <cstring>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "uExceptions.h"
#include "uSqlLiteral.h"
#include "uVarSerialization.h"

namespace core {

using nlohmann::json;

namespace {

// ---- Base64 with a CR LF after every 76 characters

const char kB64Criterios[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters of 6 bits each, and a remainder of one or two bytes is padded
// with '=': "A" gives "QQ==" and "AB" gives "QUI=". Empty input gives empty text.
std::string EncodeBase64(std::string_view bytes) {
    std::string plain;
    std::size_t i = 0;
    // The test adds to i instead of subtracting from size(), which is unsigned and would wrap
    // round for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts matter where char is signed: a byte such as 0xE9 would widen to a negative
        // number and spoil the bits of its neighbours.
        const unsigned v =
            (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        plain += kB64Criterios[v >> 18 & 63];
        plain += kB64Criterios[v >> 12 & 63];
        plain += kB64Criterios[v >> 6 & 63];
        plain += kB64Criterios[v & 63];
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16;
        plain += kB64Criterios[v >> 18 & 63];
        plain += kB64Criterios[v >> 12 & 63];
        plain += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        plain += kB64Criterios[v >> 18 & 63];
        plain += kB64Criterios[v >> 12 & 63];
        plain += kB64Criterios[v >> 6 & 63];
        plain += '=';
    }
    std::string out;
    // The break is written before each further line and not after a full one, so 76 characters
    // stay a single line without a break and 100 become 76, CR LF and 24.
    for (std::size_t at = 0; at < plain.size(); at += 76) {
        if (at > 0) out += "\r\n";
        out.append(plain, at, 76);
    }
    return out;
}

// Line breaks and blanks are skipped; anything else outside the alphabet is refused.
std::string DecodeBase64(std::string_view text) {
    std::string out;
    // acc collects 6 bits per character and bits counts those not yet written. For "QQ==" the two
    // Q (16 each) give 1040 with 12 bits; the top 8 are 65, the letter "A", and the 4 left over
    // are dropped.
    unsigned acc = 0;
    int bits = 0;
    bool ended = false;
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t') continue;
        // Padding only marks the end: blanks and further '=' may follow it, but a character of the
        // alphabet after it is refused.
        if (c == '=') {
            ended = true;
            continue;
        }
        const char* p = std::strchr(kB64Criterios, c);
        // strchr also finds the terminating zero of the alphabet, so a zero byte in the text needs
        // its own test.
        if (c == '\0' || p == nullptr || ended) throw EArgumentoInvalido("Valor inválido no JSON do critério (Base64)");
        // Bits shifted out at the top of acc were written long before, as fewer than 8 are ever
        // pending here.
        acc = (acc << 6) | unsigned(p - kB64Criterios);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

// ---- reading JSON without surprises

// Operators read back from JSON are checked: they end up in SQL text.
std::string CheckOper(std::string oper, std::initializer_list<const char*> allowed) {
    // The match is exact, so "LIKE" or "AND" in capitals is refused, and so is the empty text that
    // an absent member gives.
    for (const char* a : allowed)
        if (oper == a) return oper;
    throw EArgumentoInvalido(rtl::Format("Operador não suportado: %s", oper));
}

// TSimpleExpression and TPropertyExpression accept these when read from JSON. Op and OpProperty in
// the factory below take the same list without "like", which has a method of its own.
constexpr std::initializer_list<const char*> kComparisons = {"=", ">", "<", "<=", ">=", "<>", "like"};
constexpr std::initializer_list<const char*> kLogical = {"and", "or"};

// Being noreturn, it lets the readers below go straight on to use the member once their checks
// have passed.
[[noreturn]] void BadJson(const char* key) {
    throw EArgumentoInvalido(rtl::Format("JSON de critério inválido: \"%s\"", key));
}

// Absent and null members both give "", so a caller that needs the text must check for that
// itself. Any other type is refused instead of being converted.
std::string TextoJson(const json& obj, const char* key) {
    if (!obj.is_object()) BadJson(key);
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return {};
    if (!it->is_string()) BadJson(key);
    return it->get<std::string>();
}

// A number written with a fraction, even 1.0, is not an integer for the JSON library and is
// refused.
int Int(const json& obj, const char* key, int def) {
    if (!obj.is_object()) BadJson(key);
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return def;
    if (!it->is_number_integer()) BadJson(key);
    return it->get<int>();
}

bool Bool(const json& obj, const char* key, bool def) {
    if (!obj.is_object()) BadJson(key);
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return def;
    if (!it->is_boolean()) BadJson(key);
    return it->get<bool>();
}

// The pointer leads into obj and is valid only while obj lives unchanged. Null stands for an
// absent or null member; a member of another type raises.
const json* Object(const json& obj, const char* key) {
    if (!obj.is_object()) BadJson(key);
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    if (!it->is_object()) BadJson(key);
    return &*it;
}

const json* Array(const json& obj, const char* key) {
    if (!obj.is_object()) BadJson(key);
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    if (!it->is_array()) BadJson(key);
    return &*it;
}

// An empty object still yields a value, one of type ftVariant holding Null; only an absent or null
// member yields a null pointer.
TCritValuePtr ReadValue(const json& obj, const char* key) {
    const json* v = Object(obj, key);
    if (v == nullptr) return nullptr;
    auto value = std::make_shared<TCritValue>();
    value->FromJSON(*v);
    return value;
}

// An absent list reads as an empty one. The items themselves must be objects: a null inside the
// array is refused by TCritValue::FromJSON.
TCritValues ReadValues(const json& obj, const char* key) {
    TCritValues values;
    if (const json* arr = Array(obj, key))
        for (const auto& item : *arr) {
            auto value = std::make_shared<TCritValue>();
            value->FromJSON(item);
            values.push_back(value);
        }
    return values;
}

// This closes the recursion: CreateCriterion calls the FromJSON of the new object, which may call
// this again for its own children, one level deeper each time.
TCriterionPtr ReadCriterion(const json& obj, const char* key) {
    const json* v = Object(obj, key);
    return v == nullptr ? nullptr : TCriterionFactory::CreateCriterion(*v);
}

// A null pointer is written as {} and so comes back as a value holding Null, not as a null
// pointer. The SQL stays the same, since LiteralOf writes NULL for both.
json WriteValue(const TCritValuePtr& value) {
    json obj = json::object();
    if (value) value->ToJSON(obj);
    return obj;
}

json WriteValues(const TCritValues& values) {
    json arr = json::array();
    for (const auto& v : values) arr.push_back(WriteValue(v));
    return arr;
}

// Unlike a value, a missing criterion is written as JSON null, which ReadCriterion turns back into
// a null pointer.
json WriteCriterion(const TCriterionPtr& criterion) {
    if (!criterion) return nullptr;
    json obj = json::object();
    criterion->ToJSON(obj);
    return obj;
}

std::string LiteralOf(const TCritValuePtr& value) { return value ? value->ToSQL() : "NULL"; }

// A missing value and a value holding Null count as the same thing.
bool IsNullValue(const TCritValuePtr& value) { return !value || rtl::VarIsNull(value->GetValue()); }

// The field-type code that a value's own kind maps to.
int TypeOfValue(const rtl::Variant& v) {
    // Used only for values declared as ftVariant. A Date becomes ftDateTime and so keeps its time
    // of day in the SQL; Between below chooses ftDate instead.
    switch (v.Type()) {
        case rtl::VarType::Integer:
            return ft::ftInteger;
        case rtl::VarType::Double:
            return ft::ftFloat;
        case rtl::VarType::Currency:
            return ft::ftBCD;
        case rtl::VarType::Date:
            return ft::ftDateTime;
        case rtl::VarType::String:
            return ft::ftString;
        case rtl::VarType::Boolean:
            return ft::ftBoolean;
        case rtl::VarType::Int64:
            return ft::ftLargeint;
        default:
            return ft::ftUnknown;
    }
}

// ---- class registry of the JSON form

using TMaker = std::function<TCriterionPtr()>;

// The keys must equal what ClassName() writes in ToJSON, because CreateCriterion finds the class
// by that text. A new criterion class needs an entry here before it can be read back. The makers
// create empty objects, which FromJSON then fills.
const std::map<std::string, TMaker>& RegistroCriterios() {
    static const std::map<std::string, TMaker> registry = {
        {"TBetweenExpression", [] { return std::make_shared<TBetweenExpression>(); }},
        {"TLogicalExpression", [] { return std::make_shared<TLogicalExpression>(); }},
        {"TNotNullExpression", [] { return std::make_shared<TNotNullExpression>(); }},
        {"TNullExpression", [] { return std::make_shared<TNullExpression>(); }},
        {"TPropertyExpression", [] { return std::make_shared<TPropertyExpression>(); }},
        {"TSimpleExpression", [] { return std::make_shared<TSimpleExpression>(); }},
        {"TSQLCriterion", [] { return std::make_shared<TSQLCriterion>(); }},
        {"TNotExpression", [] { return std::make_shared<TNotExpression>(); }},
        {"TInExpression", [] { return std::make_shared<TInExpression>(); }},
        {"TConjuncao", [] { return std::make_shared<TConjuncao>(); }},
        {"TDisjuncao", [] { return std::make_shared<TDisjuncao>(); }},
    };
    return registry;
}

// Criteria nest in JSON; a depth no program builds is refused before the stack runs out.
constexpr int kMaxDepth = 200;
// One counter per thread, so that documents read at the same time in different threads do not add
// up to one depth.
thread_local int readDepth = 0;

// Counts one level for as long as it lives. With the limit at 200, the 200th nested criterion is
// still read and the 201st raises.
struct DepthGuard {
    DepthGuard() {
        if (++readDepth > kMaxDepth) {
            // The destructor does not run for an object whose constructor throws, so the level is
            // given back here; otherwise the thread would keep it counted for later documents.
            --readDepth;
            throw EArgumentoInvalido("JSON de critério aninhado demais");
        }
    }
    ~DepthGuard() { --readDepth; }
};

}  // namespace

// ---------------------------------------------------------------- TCritValue

std::shared_ptr<TCritValue> TCritValue::Create(int dataType, rtl::Variant value) {
    return std::make_shared<TCritValue>(dataType, std::move(value));
}

// The declared type decides the form of the literal, not the kind of value held; only ftVariant
// looks at the value. Types without a case of their own, ftLargeint among them, are written as
// quoted text.
std::string TCritValue::ToSQL() const {
    // Null comes before the type, so it is never converted: a null ftString gives NULL and not ''.
    if (rtl::VarIsNull(value_)) return "NULL";
    const int type = dataType_ == ft::ftVariant ? TypeOfValue(value_) : dataType_;
    switch (type) {
        case ft::ftString:
            return QuotedSqlStr(value_.AsString());
        case ft::ftSmallint:
        case ft::ftInteger:
            return SqlNumber(static_cast<std::int64_t>(value_.AsInteger()));
        case ft::ftBoolean:
            return value_.AsBoolean() ? "'T'" : "'F'";
        case ft::ftFloat:
        case ft::ftBCD:
        case ft::ftFMTBcd:
            // Currency is taken through its own conversion to long double instead of passing
            // through AsDouble.
            if (value_.Type() == rtl::VarType::Currency) return SqlNumber(value_.AsCurrency().ToLongDouble());
            return SqlNumber(value_.AsDouble());
        // The type cuts the moment to size: 5 March 2024, 14:30 gives '2024-03-05' as ftDate,
        // '14:30:00' as ftTime and '2024-03-05 14:30:00' as ftDateTime. In these patterns nn is
        // the minutes, as mm is the month.
        case ft::ftDate:
            return QuotedSqlStr(rtl::FormatDateTime("yyyy-mm-dd", value_.AsDateTime()));
        case ft::ftTime:
            return QuotedSqlStr(rtl::FormatDateTime("hh:nn:ss", value_.AsDateTime()));
        case ft::ftDateTime:
        case ft::ftTimeStamp:
            return QuotedSqlStr(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", value_.AsDateTime()));
        default:
            return QuotedSqlStr(rtl::VarToStr(value_));
    }
}

void TCritValue::ToJSON(json& obj) const {
    obj["DataType"] = dataType_;
    // The value is serialized first and then wrapped in Base64, so FromJSON has to undo the two
    // steps in the opposite order.
    obj["Value"] = EncodeBase64(TVarSerialization::Serialize(value_));
}

// An absent "DataType" reads as ftVariant, which leaves the choice of literal to the value. An
// absent or empty "Value" reads as Null without reaching the deserializer.
void TCritValue::FromJSON(const json& obj) {
    dataType_ = Int(obj, "DataType", ft::ftVariant);
    const std::string text = TextoJson(obj, "Value");
    if (text.empty()) {
        value_ = rtl::Variant::Null();
        return;
    }
    value_ = TVarSerialization::Deserialize(DecodeBase64(text));
}

// ---------------------------------------------------------------- expressions

TSimpleExpression::TSimpleExpression(std::string propName, std::string oper, TCritValuePtr value)
    : oper_(std::move(oper)), propName_(std::move(propName)), value_(std::move(value)) {}

// In SQL a comparison with NULL is never true, so "=" and "<>" change to "is" and "is not":
// Eq("a", Null) gives (a is NULL). Other operators keep their form, as in (a > NULL), which
// matches no row.
std::string TSimpleExpression::GetSQL() const {
    if (IsNullValue(value_)) {
        if (oper_ == "=") return rtl::Format("(%s is %s)", propName_, "NULL");
        if (oper_ == "<>") return rtl::Format("(%s is not %s)", propName_, "NULL");
        return rtl::Format("(%s %s %s)", propName_, oper_, "NULL");
    }
    return rtl::Format("(%s %s %s)", propName_, oper_, value_->ToSQL());
}

void TSimpleExpression::ToJSON(json& obj) const {
    obj["ClassName"] = ClassName();
    obj["PropName"] = propName_;
    obj["Value"] = WriteValue(value_);
    obj["Oper"] = oper_;
}

void TSimpleExpression::FromJSON(const json& obj) {
    propName_ = TextoJson(obj, "PropName");
    value_ = ReadValue(obj, "Value");
    // Only this path checks the operator; the constructor takes it as given, and the factory
    // methods pass fixed texts.
    oper_ = CheckOper(TextoJson(obj, "Oper"), kComparisons);
}

TPropertyExpression::TPropertyExpression(std::string propName, std::string oper, std::string otherPropName)
    : oper_(std::move(oper)), otherPropName_(std::move(otherPropName)), propName_(std::move(propName)) {}

// The right side is another property name copied as it stands, not a literal: ("a", "<", "b")
// gives (a < b).
std::string TPropertyExpression::GetSQL() const { return rtl::Format("(%s %s %s)", propName_, oper_, otherPropName_); }

void TPropertyExpression::ToJSON(json& obj) const {
    obj["ClassName"] = ClassName();
    obj["PropName"] = propName_;
    obj["OtherPropName"] = otherPropName_;
    obj["Oper"] = oper_;
}

void TPropertyExpression::FromJSON(const json& obj) {
    propName_ = TextoJson(obj, "PropName");
    otherPropName_ = TextoJson(obj, "OtherPropName");
    oper_ = CheckOper(TextoJson(obj, "Oper"), kComparisons);
}

TBetweenExpression::TBetweenExpression(std::string propName, TCritValuePtr low, TCritValuePtr high)
    : high_(std::move(high)), low_(std::move(low)), propName_(std::move(propName)) {}

// The bounds go out in the order given, and a missing one is written as NULL. Low 1 and high 5 on
// "a" give (a between 1 and 5).
std::string TBetweenExpression::GetSQL() const {
    return rtl::Format("(%s between %s and %s)", propName_, LiteralOf(low_), LiteralOf(high_));
}

void TBetweenExpression::ToJSON(json& obj) const {
    obj["ClassName"] = ClassName();
    obj["PropName"] = propName_;
    obj["LowValue"] = WriteValue(low_);
    obj["HighValue"] = WriteValue(high_);
}

void TBetweenExpression::FromJSON(const json& obj) {
    propName_ = TextoJson(obj, "PropName");
    low_ = ReadValue(obj, "LowValue");
    high_ = ReadValue(obj, "HighValue");
}

TInExpression::TInExpression(std::string propName, TCritValues values)
    : propName_(std::move(propName)), values_(std::move(values)) {}

// Integers 1, 2 and 3 on "a" give (a in (1,2,3)). A missing value inside the list is written as
// NULL.
std::string TInExpression::GetSQL() const {
    std::string list;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (i > 0) list += ',';
        list += LiteralOf(values_[i]);
    }
    return rtl::Format("(%s in (%s))", propName_, list);
}

void TInExpression::ToJSON(json& obj) const {
    obj["ClassName"] = ClassName();
    obj["PropName"] = propName_;
    obj["Values"] = WriteValues(values_);
}

void TInExpression::FromJSON(const json& obj) {
    values_.clear();
    propName_ = TextoJson(obj, "PropName");
    values_ = ReadValues(obj, "Values");
}

std::string TNullExpression::GetSQL() const { return rtl::Format("(%s is null)", propName_); }

void TNullExpression::ToJSON(json& obj) const {
    obj["ClassName"] = ClassName();
    obj["PropName"] = propName_;
}

void TNullExpression::FromJSON(const json& obj) { propName_ = TextoJson(obj, "PropName"); }

std::string TNotNullExpression::GetSQL() const { return rtl::Format("(%s is not null)", propName_); }

void TNotNullExpression::ToJSON(json& obj) const {
    obj["ClassName"] = ClassName();
    obj["PropName"] = propName_;
}

void TNotNullExpression::FromJSON(const json& obj) { propName_ = TextoJson(obj, "PropName"); }

TLogicalExpression::TLogicalExpression(TCriterionPtr left, std::string oper, TCriterionPtr right)
    : left_(std::move(left)), oper_(std::move(oper)), right_(std::move(right)) {}

// The outer parentheses keep the grouping of the tree whatever the precedence of "and" and "or":
// an "or" over (a = 1) and (b = 2) gives ((a = 1) or (b = 2)) and can stand inside another
// condition unchanged.
std::string TLogicalExpression::GetSQL() const {
    return rtl::Format("(%s %s %s)", left_ ? left_->GetSQL() : "", oper_, right_ ? right_->GetSQL() : "");
}

void TLogicalExpression::ToJSON(json& obj) const {
    obj["ClassName"] = ClassName();
    obj["Left"] = WriteCriterion(left_);
    obj["Right"] = WriteCriterion(right_);
    obj["Oper"] = oper_;
}

// Each side may be absent or null and then stays a null pointer; the operator may not, and has to
// be "and" or "or" in lower case.
void TLogicalExpression::FromJSON(const json& obj) {
    left_ = ReadCriterion(obj, "Left");
    right_ = ReadCriterion(obj, "Right");
    oper_ = CheckOper(TextoJson(obj, "Oper"), kLogical);
}

// No parentheses are added here: the operand brings its own, as in not (a = 1).
std::string TNotExpression::GetSQL() const { return rtl::Format("not %s", criterion_ ? criterion_->GetSQL() : ""); }

void TNotExpression::ToJSON(json& obj) const {
    obj["ClassName"] = ClassName();
    obj["Criterion"] = WriteCriterion(criterion_);
}

void TNotExpression::FromJSON(const json& obj) { criterion_ = ReadCriterion(obj, "Criterion"); }

TSQLCriterion::TSQLCriterion(std::string sql, TCritValues values) : sql_(std::move(sql)), values_(std::move(values)) {}

// The text and its values are stored side by side; the values are not merged into "Sql".
void TSQLCriterion::ToJSON(json& obj) const {
    obj["ClassName"] = ClassName();
    obj["Sql"] = sql_;
    obj["Values"] = WriteValues(values_);
}

void TSQLCriterion::FromJSON(const json& obj) {
    values_.clear();
    sql_ = TextoJson(obj, "Sql");
    values_ = ReadValues(obj, "Values");
}

// ---------------------------------------------------------------- junctions

std::string TJuncao::GetSQL() const {
    if (criteria_.empty()) return {};
    std::string out = "(";
    for (std::size_t i = 0; i < criteria_.size(); ++i) {
        if (i > 0) out += " " + oper_ + " ";
        out += criteria_[i]->GetSQL();
    }
    return out + ")";
}

// Refusing null here lets GetSQL use the entries without a test. The junction itself is returned
// so that calls can be chained, which requires it to be owned by a shared_ptr, as shared_from_this
// throws otherwise.
std::shared_ptr<IJuncao> TJuncao::Add(TCriterionPtr criterion) {
    if (!criterion) throw EArgumentoInvalido("Criterion é requerido");
    criteria_.push_back(std::move(criterion));
    return shared_from_this();
}

void TJuncao::ToJSON(json& obj) const {
    obj["ClassName"] = ClassName();
    json arr = json::array();
    for (const auto& c : criteria_) arr.push_back(WriteCriterion(c));
    obj["Criteria"] = arr;
    obj["Oper"] = oper_;
}

void TJuncao::FromJSON(const json& obj) {
    criteria_.clear();
    if (const json* arr = Array(obj, "Criteria"))
        for (const auto& item : *arr) criteria_.push_back(TCriterionFactory::CreateCriterion(item));
    const std::string oper = TextoJson(obj, "Oper");
    // An absent operator keeps the one the object already has, unlike in TLogicalExpression, where
    // it is an error.
    if (!oper.empty()) oper_ = CheckOper(oper, kLogical);
}

// ---------------------------------------------------------------- orders and criteria

std::string TOrder::GetText() const { return propName_ + (asc_ ? " asc" : " desc"); }

// Changes this order and returns it, not a copy: whoever shares the pointer, a TCriteria included,
// sees the new direction.
std::shared_ptr<IOrder> TOrder::Asc() {
    asc_ = true;
    return shared_from_this();
}

std::shared_ptr<IOrder> TOrder::Desc() {
    asc_ = false;
    return shared_from_this();
}

void TOrder::ToJSON(json& obj) const {
    obj["ClassName"] = "TOrder";
    obj["PropName"] = propName_;
    obj["Asc"] = asc_;
}

void TOrder::FromJSON(const json& obj) {
    propName_ = TextoJson(obj, "PropName");
    // Ascending is the default when the member is absent or null.
    asc_ = Bool(obj, "Asc", true);
}

// Only the two lists are emptied; the limits and the custom parameters stay as they were.
void TCriteria::Clear() {
    critList_.clear();
    ordList_.clear();
}

// Criteria added one after another are joined by "and" in WhereText; for "or" a disjunction or a
// logical expression is added as one criterion. Null is refused here because the text methods use
// the entries unchecked.
std::shared_ptr<ICriteria> TCriteria::Add(TCriterionPtr criterion) {
    if (!criterion) throw EArgumentoInvalido("Criterion é requerido");
    critList_.push_back(std::move(criterion));
    return shared_from_this();
}

std::shared_ptr<ICriteria> TCriteria::AddOrder(TOrderPtr order) {
    if (!order) throw EArgumentoInvalido("Order é requerida");
    ordList_.push_back(std::move(order));
    return shared_from_this();
}

// Gives the condition alone, without the word "where", and empty text when there are no criteria.
// The separator goes by position.
std::string TCriteria::WhereText() const {
    std::string out;
    for (std::size_t i = 0; i < critList_.size(); ++i) {
        if (i > 0) out += " and ";
        out += critList_[i]->GetSQL();
    }
    return out;
}

// Here the separator depends on the text gathered so far and not on the position: an empty
// junction in front of (a = 1) leaves just (a = 1).
std::string TCriteria::WhereTextSkipEmpty() const {
    std::string out;
    for (const auto& c : critList_) {
        if (!out.empty()) out += " and ";
        out += c->GetSQL();
    }
    return out;
}

// The order of the calls to AddOrder is the order of sorting: "a" ascending, then "b" descending,
// gives a asc, b desc.
std::string TCriteria::OrderByText() const {
    std::string out;
    for (std::size_t i = 0; i < ordList_.size(); ++i) {
        if (i > 0) out += ", ";
        out += ordList_[i]->GetText();
    }
    return out;
}

// Criteria are written through WriteCriterion and name their class, which decides what is created
// on reading. "CritList" and "OrdList" keep their order and are written even when empty.
void TCriteria::ToJSON(json& obj) const {
    obj["ClassName"] = "TCriteria";
    obj["MaxRes"] = maxRes_;
    obj["SkipCount"] = skipCount_;
    json crit = json::array();
    for (const auto& c : critList_) crit.push_back(WriteCriterion(c));
    obj["CritList"] = crit;
    json ord = json::array();
    for (const auto& o : ordList_) {
        json item = json::object();
        o->ToJSON(item);
        ord.push_back(item);
    }
    obj["OrdList"] = ord;
    obj["CustomParams"] = customParams_;
}

// Everything held before is replaced; absent members give -1 for the maximum, 0 for the skip count
// and empty lists. The lists are cleared first, so an error part-way leaves this object partly
// read.
void TCriteria::FromJSON(const json& obj) {
    critList_.clear();
    ordList_.clear();
    maxRes_ = Int(obj, "MaxRes", -1);
    skipCount_ = Int(obj, "SkipCount", 0);
    if (const json* arr = Array(obj, "CritList"))
        for (const auto& item : *arr) critList_.push_back(TCriterionFactory::CreateCriterion(item));
    if (const json* arr = Array(obj, "OrdList"))
        for (const auto& item : *arr) {
            auto order = std::make_shared<TOrder>();
            order->FromJSON(item);
            ordList_.push_back(order);
        }
    customParams_ = TextoJson(obj, "CustomParams");
}

TCriterionPtr TCriterionFactory::CreateCriterion(const json& obj) {
    // Has to come before the reading: it stays alive through FromJSON below, so nested calls are
    // counted on top of this one, and it gives the level back on return as well as on an
    // exception.
    DepthGuard guard;
    const std::string name = TextoJson(obj, "ClassName");
    const auto& registry = RegistroCriterios();
    const auto it = registry.find(name);
    // An absent "ClassName" reads as "" and ends here too, with EClassNotFound and not the
    // EArgumentoInvalido of the other checks.
    if (it == registry.end()) throw EClassNotFound(rtl::Format("Class %s not found", name));
    TCriterionPtr criterion = it->second();
    criterion->FromJSON(obj);
    return criterion;
}

// ---------------------------------------------------------------- factories

namespace {

TCritValuePtr Value(const rtl::Variant& v, int dataType) { return std::make_shared<TCritValue>(dataType, v); }

// A single value becomes a list of one, so In("a", 5) gives (a in (5)). Every item of an array
// gets the same data type.
TCritValues Values(const rtl::Variant& v, int dataType) {
    TCritValues values;
    if (v.IsArray())
        for (const auto& item : v.AsArray()) values.push_back(Value(item, dataType));
    else
        values.push_back(Value(v, dataType));
    return values;
}

class TRestricoesFactory final : public IRestricoesFactory {
public:
    // Picks the method for an operator known only at run time; a text outside the six comparisons
    // raises.
    TCriterionPtr Op(const std::string& p, const std::string& oper, const rtl::Variant& v, int t) const override {
        if (oper == "=") return Eq(p, v, t);
        if (oper == ">") return Gt(p, v, t);
        if (oper == "<") return Lt(p, v, t);
        if (oper == "<=") return Le(p, v, t);
        if (oper == ">=") return Ge(p, v, t);
        if (oper == "<>") return Ne(p, v, t);
        throw EArgumentoInvalido(rtl::Format("Operador não suportado: %s", oper));
    }
    TCriterionPtr OpProperty(const std::string& p, const std::string& oper, const std::string& other) const override {
        if (oper == "=") return EqProperty(p, other);
        if (oper == ">") return GtProperty(p, other);
        if (oper == "<") return LtProperty(p, other);
        if (oper == "<=") return LeProperty(p, other);
        if (oper == ">=") return GeProperty(p, other);
        if (oper == "<>") return NeProperty(p, other);
        throw EArgumentoInvalido(rtl::Format("Operador não suportado: %s", oper));
    }
    TCriterionPtr And(TCriterionPtr l, TCriterionPtr r) const override {
        return std::make_shared<TLogicalExpression>(std::move(l), "and", std::move(r));
    }
    TCriterionPtr Between(const std::string& p, const rtl::Variant& lo, const rtl::Variant& hi, int t) const override {
        // When the type is left open and either bound is a date, both are written as whole days: 1
        // March 08:00 to 31 March 18:00 becomes '...-03-01' and '...-03-31'. A caller who needs
        // the time of day must pass a date-and-time type.
        if (t == ft::ftVariant && (lo.Type() == rtl::VarType::Date || hi.Type() == rtl::VarType::Date)) t = ft::ftDate;
        return std::make_shared<TBetweenExpression>(p, Value(lo, t), Value(hi, t));
    }
    TCriterionPtr Eq(const std::string& p, const rtl::Variant& v, int t) const override { return Simple(p, "=", v, t); }
    TCriterionPtr EqProperty(const std::string& p, const std::string& o) const override { return Prop(p, "=", o); }
    TCriterionPtr Ge(const std::string& p, const rtl::Variant& v, int t) const override {
        return Simple(p, ">=", v, t);
    }
    TCriterionPtr GeProperty(const std::string& p, const std::string& o) const override { return Prop(p, ">=", o); }
    TCriterionPtr Gt(const std::string& p, const rtl::Variant& v, int t) const override { return Simple(p, ">", v, t); }
    TCriterionPtr GtProperty(const std::string& p, const std::string& o) const override { return Prop(p, ">", o); }
    TCriterionPtr In(const std::string& p, const rtl::Variant& v, int t) const override {
        return std::make_shared<TInExpression>(p, Values(v, t));
    }
    TCriterionPtr IsNotNull(const std::string& p) const override { return std::make_shared<TNotNullExpression>(p); }
    TCriterionPtr IsNull(const std::string& p) const override { return std::make_shared<TNullExpression>(p); }
    TCriterionPtr Le(const std::string& p, const rtl::Variant& v, int t) const override {
        return Simple(p, "<=", v, t);
    }
    TCriterionPtr LeProperty(const std::string& p, const std::string& o) const override { return Prop(p, "<=", o); }
    TCriterionPtr Like(const std::string& p, const rtl::Variant& v, int t) const override {
        // A text without '%' becomes a search by prefix: "ana" is sent as 'ana%', while "%ana"
        // stays as it is. Empty text turns into '%'. Only '%' counts, so a pattern with just "_"
        // also gets one at the end. Values that are not strings pass unchanged.
        if (v.Type() == rtl::VarType::String && v.RawString().find('%') == std::string::npos)
            return Simple(p, "like", rtl::Variant(v.RawString() + "%"), t);
        return Simple(p, "like", v, t);
    }
    TCriterionPtr Lt(const std::string& p, const rtl::Variant& v, int t) const override { return Simple(p, "<", v, t); }
    TCriterionPtr LtProperty(const std::string& p, const std::string& o) const override { return Prop(p, "<", o); }
    TCriterionPtr Ne(const std::string& p, const rtl::Variant& v, int t) const override {
        return Simple(p, "<>", v, t);
    }
    TCriterionPtr NeProperty(const std::string& p, const std::string& o) const override { return Prop(p, "<>", o); }
    TCriterionPtr Not(TCriterionPtr c) const override { return std::make_shared<TNotExpression>(std::move(c)); }
    TCriterionPtr Or(TCriterionPtr l, TCriterionPtr r) const override {
        return std::make_shared<TLogicalExpression>(std::move(l), "or", std::move(r));
    }
    TCriterionPtr Sql(const std::string& sql, const rtl::Variant& v, int t) const override {
        return std::make_shared<TSQLCriterion>(sql, Values(v, t));
    }
    // Each call gives a new, empty junction, to be filled through Add.
    std::shared_ptr<IJuncao> Conjunction() const override { return std::make_shared<TConjuncao>(); }
    std::shared_ptr<IJuncao> Disjunction() const override { return std::make_shared<TDisjuncao>(); }
    TOrderPtr Asc(const std::string& p) const override { return std::make_shared<TOrder>(p, true); }

private:
    static TCriterionPtr Simple(const std::string& p, const char* oper, const rtl::Variant& v, int t) {
        return std::make_shared<TSimpleExpression>(p, oper, Value(v, t));
    }
    static TCriterionPtr Prop(const std::string& p, const char* oper, const std::string& other) {
        return std::make_shared<TPropertyExpression>(p, oper, other);
    }
};

class TOrdensFactory final : public IOrdensFactory {
public:
    TOrderPtr Asc(const std::string& p) const override { return std::make_shared<TOrder>(p, true); }
    TOrderPtr Desc(const std::string& p) const override { return std::make_shared<TOrder>(p, false); }
};

class TCriteriaFactory final : public ICriteriaFactory {
public:
    TCriteriaPtr NewCriteria() const override { return std::make_shared<TCriteria>(); }
    // The object is created here and returned only after FromJSON has succeeded, so a caller never
    // receives criteria read in part.
    TCriteriaPtr NewCriteria(const json& obj) const override {
        auto criteria = std::make_shared<TCriteria>();
        criteria->FromJSON(obj);
        return criteria;
    }
};

}  // namespace

// One instance serves the whole process. It is created on the first call, which C++ makes
// thread-safe for local statics, and holds no data, so threads can share it.
const IRestricoesFactory& Restricoes() {
    static const TRestricoesFactory factory;
    return factory;
}

const IOrdensFactory& Ordens() {
    static const TOrdensFactory factory;
    return factory;
}

const ICriteriaFactory& CriteriaFactory() {
    static const TCriteriaFactory factory;
    return factory;
}

}  // namespace core
