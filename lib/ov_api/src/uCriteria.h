#pragma once
// Query criteria: small object trees that describe a filter and a sort order,
// render them as the text of an SQL WHERE and ORDER BY clause (without the words
// "where" and "order by") and travel as JSON. Literal values are written through
// the one SQL quoting routine (uSqlLiteral). Property names are column texts
// chosen by the program, never taken from input.
//
// Pieces are made by the process-wide factories Restricoes(), Ordens() and
// CriteriaFactory() and held through std::shared_ptr (the chaining operations
// hand back the object itself, so junctions, orders and criteria must be owned
// by a shared_ptr). Reading JSON checks class names and operators; property
// names and free SQL texts are taken as written, so only the program's own
// JSON documents are read back.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "rtl/Exceptions.h"
#include "rtl/Variant.h"
#include "uJSONSerializable.h"

namespace core {

// Field-type codes of criteria values (the database layer's field-type codes).
// Values typed ftVariant take the type of the value itself when rendered.
namespace ft {
constexpr int ftUnknown = 0;
constexpr int ftString = 1;
constexpr int ftSmallint = 2;
constexpr int ftInteger = 3;
constexpr int ftBoolean = 5;
constexpr int ftFloat = 6;
constexpr int ftCurrency = 7;
constexpr int ftBCD = 8;
constexpr int ftDate = 9;
constexpr int ftTime = 10;
constexpr int ftDateTime = 11;
constexpr int ftLargeint = 25;
constexpr int ftVariant = 32;
constexpr int ftTimeStamp = 36;
constexpr int ftFMTBcd = 37;
}  // namespace ft

// A "ClassName" in a JSON criterion that names no criterion class.
class EClassNotFound : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "EClassNotFound"; }
};

class ICritValue : public virtual IJSONSerializable {
public:
    virtual int GetDataType() const = 0;
    virtual rtl::Variant GetValue() const = 0;
    virtual void SetDataType(int dataType) = 0;
    virtual void SetValue(const rtl::Variant& value) = 0;
    // The SQL literal: NULL; texts quoted (quotes doubled); integers bare; floats
    // with "."; booleans 'T'/'F'; dates 'yyyy-mm-dd'; times 'hh:mm:ss'; date-times
    // 'yyyy-mm-dd hh:mm:ss'; any other type as quoted text.
    virtual std::string ToSQL() const = 0;
};
using TCritValuePtr = std::shared_ptr<ICritValue>;
using TCritValues = std::vector<TCritValuePtr>;

class ICriterion : public virtual IJSONSerializable {
public:
    virtual std::string GetSQL() const = 0;
};
using TCriterionPtr = std::shared_ptr<ICriterion>;

class IJuncao : public virtual ICriterion {
public:
    // Adds the criterion and returns the junction itself, so calls chain.
    virtual std::shared_ptr<IJuncao> Add(TCriterionPtr criterion) = 0;
    virtual std::string GetOper() const = 0;
};

class IOrder : public virtual IJSONSerializable {
public:
    // The property name, a blank and "asc" or "desc".
    virtual std::string GetText() const = 0;
    virtual std::shared_ptr<IOrder> Asc() = 0;
    virtual std::shared_ptr<IOrder> Desc() = 0;
};
using TOrderPtr = std::shared_ptr<IOrder>;

class ICriteria : public virtual IJSONSerializable {
public:
    // Empties the criterion and order lists; the other fields stay.
    virtual void Clear() = 0;
    // A null criterion raises EArgumentoInvalido "Criterion é requerido".
    virtual std::shared_ptr<ICriteria> Add(TCriterionPtr criterion) = 0;
    virtual std::shared_ptr<ICriteria> AddOrder(TOrderPtr order) = 0;
    // The criteria's texts in order joined by " and "; empty when there is none.
    virtual std::string WhereText() const = 0;
    // The same, with " and " written only after a non-empty text.
    virtual std::string WhereTextSkipEmpty() const = 0;
    // The orders' texts joined by ", ".
    virtual std::string OrderByText() const = 0;
    virtual int GetMaxRes() const = 0;  // -1: no limit
    virtual void SetMaxRes(int value) = 0;
    virtual int GetSkipCount() const = 0;
    virtual void SetSkipCount(int value) = 0;
    virtual std::string GetCustomParams() const = 0;
    virtual void SetCustomParams(const std::string& value) = 0;
};
using TCriteriaPtr = std::shared_ptr<ICriteria>;

// ---------------------------------------------------------------- classes

class TCritValue final : public TJSONSerializable, public ICritValue {
public:
    TCritValue() = default;
    TCritValue(int dataType, rtl::Variant value) : dataType_(dataType), value_(std::move(value)) {}
    static std::shared_ptr<TCritValue> Create(int dataType, rtl::Variant value);

    int GetDataType() const override { return dataType_; }
    rtl::Variant GetValue() const override { return value_; }
    void SetDataType(int dataType) override { dataType_ = dataType; }
    void SetValue(const rtl::Variant& value) override { value_ = value; }
    std::string ToSQL() const override;
    // "DataType" and "Value" (the serialized value in Base64); an unassigned
    // value cannot be written.
    void ToJSON(nlohmann::json& obj) const override;
    void FromJSON(const nlohmann::json& obj) override;

private:
    int dataType_ = ft::ftVariant;
    rtl::Variant value_;
};

class TCriterion : public TJSONSerializable, public virtual ICriterion {
public:
    // The class name written as "ClassName" in the JSON form.
    virtual const char* ClassName() const = 0;
};

class TSimpleExpression final : public TCriterion {
public:
    TSimpleExpression() = default;
    TSimpleExpression(std::string propName, std::string oper, TCritValuePtr value);
    const char* ClassName() const override { return "TSimpleExpression"; }
    std::string GetSQL() const override;
    void ToJSON(nlohmann::json& obj) const override;
    void FromJSON(const nlohmann::json& obj) override;

private:
    std::string oper_, propName_;
    TCritValuePtr value_;
};

class TPropertyExpression final : public TCriterion {
public:
    TPropertyExpression() = default;
    TPropertyExpression(std::string propName, std::string oper, std::string otherPropName);
    const char* ClassName() const override { return "TPropertyExpression"; }
    std::string GetSQL() const override;
    void ToJSON(nlohmann::json& obj) const override;
    void FromJSON(const nlohmann::json& obj) override;

private:
    std::string oper_, otherPropName_, propName_;
};

class TBetweenExpression final : public TCriterion {
public:
    TBetweenExpression() = default;
    TBetweenExpression(std::string propName, TCritValuePtr low, TCritValuePtr high);
    const char* ClassName() const override { return "TBetweenExpression"; }
    std::string GetSQL() const override;
    void ToJSON(nlohmann::json& obj) const override;
    void FromJSON(const nlohmann::json& obj) override;

private:
    TCritValuePtr high_, low_;
    std::string propName_;
};

class TInExpression final : public TCriterion {
public:
    TInExpression() = default;
    TInExpression(std::string propName, TCritValues values);
    const char* ClassName() const override { return "TInExpression"; }
    std::string GetSQL() const override;
    void ToJSON(nlohmann::json& obj) const override;
    void FromJSON(const nlohmann::json& obj) override;

private:
    std::string propName_;
    TCritValues values_;
};

class TNullExpression final : public TCriterion {
public:
    TNullExpression() = default;
    explicit TNullExpression(std::string propName) : propName_(std::move(propName)) {}
    const char* ClassName() const override { return "TNullExpression"; }
    std::string GetSQL() const override;
    void ToJSON(nlohmann::json& obj) const override;
    void FromJSON(const nlohmann::json& obj) override;

private:
    std::string propName_;
};

class TNotNullExpression final : public TCriterion {
public:
    TNotNullExpression() = default;
    explicit TNotNullExpression(std::string propName) : propName_(std::move(propName)) {}
    const char* ClassName() const override { return "TNotNullExpression"; }
    std::string GetSQL() const override;
    void ToJSON(nlohmann::json& obj) const override;
    void FromJSON(const nlohmann::json& obj) override;

private:
    std::string propName_;
};

class TLogicalExpression final : public TCriterion {
public:
    TLogicalExpression() = default;
    TLogicalExpression(TCriterionPtr left, std::string oper, TCriterionPtr right);
    const char* ClassName() const override { return "TLogicalExpression"; }
    std::string GetSQL() const override;
    void ToJSON(nlohmann::json& obj) const override;
    void FromJSON(const nlohmann::json& obj) override;

private:
    TCriterionPtr left_;
    std::string oper_;
    TCriterionPtr right_;
};

class TNotExpression final : public TCriterion {
public:
    TNotExpression() = default;
    explicit TNotExpression(TCriterionPtr criterion) : criterion_(std::move(criterion)) {}
    const char* ClassName() const override { return "TNotExpression"; }
    std::string GetSQL() const override;
    void ToJSON(nlohmann::json& obj) const override;
    void FromJSON(const nlohmann::json& obj) override;

private:
    TCriterionPtr criterion_;
};

// Free SQL text, rendered unchanged; the values travel with it in the JSON form.
class TSQLCriterion final : public TCriterion {
public:
    TSQLCriterion() = default;
    TSQLCriterion(std::string sql, TCritValues values);
    const char* ClassName() const override { return "TSQLCriterion"; }
    std::string GetSQL() const override { return sql_; }
    void ToJSON(nlohmann::json& obj) const override;
    void FromJSON(const nlohmann::json& obj) override;

private:
    std::string sql_;
    TCritValues values_;
};

class TJuncao : public TCriterion, public IJuncao, public std::enable_shared_from_this<TJuncao> {
public:
    explicit TJuncao(std::string oper) : oper_(std::move(oper)) {}
    std::string GetSQL() const override;
    std::shared_ptr<IJuncao> Add(TCriterionPtr criterion) override;
    std::string GetOper() const override { return oper_; }
    void ToJSON(nlohmann::json& obj) const override;
    void FromJSON(const nlohmann::json& obj) override;

private:
    std::vector<TCriterionPtr> criteria_;
    std::string oper_;
};

class TConjuncao final : public TJuncao {
public:
    TConjuncao() : TJuncao("and") {}
    const char* ClassName() const override { return "TConjuncao"; }
};

class TDisjuncao final : public TJuncao {
public:
    TDisjuncao() : TJuncao("or") {}
    const char* ClassName() const override { return "TDisjuncao"; }
};

class TOrder final : public TJSONSerializable, public IOrder, public std::enable_shared_from_this<TOrder> {
public:
    TOrder() = default;
    TOrder(std::string propName, bool asc) : propName_(std::move(propName)), asc_(asc) {}
    std::string GetText() const override;
    std::shared_ptr<IOrder> Asc() override;
    std::shared_ptr<IOrder> Desc() override;
    void ToJSON(nlohmann::json& obj) const override;
    void FromJSON(const nlohmann::json& obj) override;

private:
    std::string propName_;
    bool asc_ = true;
};

class TCriteria final : public TJSONSerializable, public ICriteria, public std::enable_shared_from_this<TCriteria> {
public:
    void Clear() override;
    std::shared_ptr<ICriteria> Add(TCriterionPtr criterion) override;
    std::shared_ptr<ICriteria> AddOrder(TOrderPtr order) override;
    std::string WhereText() const override;
    std::string WhereTextSkipEmpty() const override;
    std::string OrderByText() const override;
    int GetMaxRes() const override { return maxRes_; }
    void SetMaxRes(int value) override { maxRes_ = value; }
    int GetSkipCount() const override { return skipCount_; }
    void SetSkipCount(int value) override { skipCount_ = value; }
    std::string GetCustomParams() const override { return customParams_; }
    void SetCustomParams(const std::string& value) override { customParams_ = value; }
    void ToJSON(nlohmann::json& obj) const override;
    void FromJSON(const nlohmann::json& obj) override;

private:
    std::vector<TCriterionPtr> critList_;
    std::vector<TOrderPtr> ordList_;
    int maxRes_ = -1;
    int skipCount_ = 0;
    std::string customParams_;
};

// Builds the criterion a JSON object describes, by its "ClassName". A name that
// is no registered criterion class raises EClassNotFound "Class %s not found".
class TCriterionFactory {
public:
    TCriterionFactory() = delete;
    static TCriterionPtr CreateCriterion(const nlohmann::json& obj);
};

// ---------------------------------------------------------------- factories

// Every value-taking operation takes a field-type code, ftVariant unless given.
class IRestricoesFactory {
public:
    virtual ~IRestricoesFactory() = default;
    // "=", ">", "<", "<=", ">=", "<>" (exactly); any other raises EArgumentoInvalido
    // "Operador não suportado: %s".
    virtual TCriterionPtr Op(const std::string& propName, const std::string& oper, const rtl::Variant& value,
                             int dataType = ft::ftVariant) const = 0;
    virtual TCriterionPtr OpProperty(const std::string& propName, const std::string& oper,
                                     const std::string& otherPropName) const = 0;
    virtual TCriterionPtr And(TCriterionPtr left, TCriterionPtr right) const = 0;
    // With ftVariant and a date-time at either end, both ends are typed ftDate.
    virtual TCriterionPtr Between(const std::string& propName, const rtl::Variant& low, const rtl::Variant& high,
                                  int dataType = ft::ftVariant) const = 0;
    virtual TCriterionPtr Eq(const std::string& propName, const rtl::Variant& value,
                             int dataType = ft::ftVariant) const = 0;
    virtual TCriterionPtr EqProperty(const std::string& propName, const std::string& otherPropName) const = 0;
    virtual TCriterionPtr Ge(const std::string& propName, const rtl::Variant& value,
                             int dataType = ft::ftVariant) const = 0;
    virtual TCriterionPtr GeProperty(const std::string& propName, const std::string& otherPropName) const = 0;
    virtual TCriterionPtr Gt(const std::string& propName, const rtl::Variant& value,
                             int dataType = ft::ftVariant) const = 0;
    virtual TCriterionPtr GtProperty(const std::string& propName, const std::string& otherPropName) const = 0;
    // One value per element of an array, or the single value.
    virtual TCriterionPtr In(const std::string& propName, const rtl::Variant& values,
                             int dataType = ft::ftVariant) const = 0;
    virtual TCriterionPtr IsNotNull(const std::string& propName) const = 0;
    virtual TCriterionPtr IsNull(const std::string& propName) const = 0;
    virtual TCriterionPtr Le(const std::string& propName, const rtl::Variant& value,
                             int dataType = ft::ftVariant) const = 0;
    virtual TCriterionPtr LeProperty(const std::string& propName, const std::string& otherPropName) const = 0;
    // A text without "%" gets "%" appended (a prefix match).
    virtual TCriterionPtr Like(const std::string& propName, const rtl::Variant& value,
                               int dataType = ft::ftVariant) const = 0;
    virtual TCriterionPtr Lt(const std::string& propName, const rtl::Variant& value,
                             int dataType = ft::ftVariant) const = 0;
    virtual TCriterionPtr LtProperty(const std::string& propName, const std::string& otherPropName) const = 0;
    virtual TCriterionPtr Ne(const std::string& propName, const rtl::Variant& value,
                             int dataType = ft::ftVariant) const = 0;
    virtual TCriterionPtr NeProperty(const std::string& propName, const std::string& otherPropName) const = 0;
    virtual TCriterionPtr Not(TCriterionPtr criterion) const = 0;
    virtual TCriterionPtr Or(TCriterionPtr left, TCriterionPtr right) const = 0;
    // The SQL text is rendered unchanged; the values only travel with it.
    virtual TCriterionPtr Sql(const std::string& sql, const rtl::Variant& values = rtl::Variant(),
                              int dataType = ft::ftVariant) const = 0;
    virtual std::shared_ptr<IJuncao> Conjunction() const = 0;
    virtual std::shared_ptr<IJuncao> Disjunction() const = 0;
    virtual TOrderPtr Asc(const std::string& propName) const = 0;
};

class IOrdensFactory {
public:
    virtual ~IOrdensFactory() = default;
    virtual TOrderPtr Asc(const std::string& propName) const = 0;
    virtual TOrderPtr Desc(const std::string& propName) const = 0;
};

class ICriteriaFactory {
public:
    virtual ~ICriteriaFactory() = default;
    virtual TCriteriaPtr NewCriteria() const = 0;
    virtual TCriteriaPtr NewCriteria(const nlohmann::json& obj) const = 0;
};

// The process-wide factories (stateless; they live for the whole run).
const IRestricoesFactory& Restricoes();
const IOrdensFactory& Ordens();
const ICriteriaFactory& CriteriaFactory();

}  // namespace core
