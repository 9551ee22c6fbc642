#pragma once
// TSQL: the clauses of one SELECT statement kept apart and composed into the
// statement text on request. Clause texts are written as given: whoever fills
// them puts values in through bound parameters or core::QuotedSqlStr.
#include <functional>
#include <memory>
#include <string>

namespace rtl {
class TStringList;
}

namespace core {

class ISQLObj;
using TSQLChangeEvent = std::function<void(ISQLObj&)>;

class ISQLObj {
public:
    virtual ~ISQLObj() = default;
    // The text last composed by Build (empty before the first Build).
    virtual std::string SQL() const = 0;
    // "(c1) and (c2) ..." of the WHERE conditions; empty without conditions.
    virtual std::string WhereText() const = 0;
    virtual bool Distinct() const = 0;
    virtual void SetDistinct(bool value) = 0;
    virtual std::string From() const = 0;
    virtual void SetFrom(std::string value) = 0;
    virtual std::string GroupBy() const = 0;
    virtual void SetGroupBy(std::string value) = 0;
    virtual std::string Having() const = 0;
    virtual void SetHaving(std::string value) = 0;
    virtual std::string OrderBy() const = 0;
    virtual void SetOrderBy(std::string value) = 0;
    virtual std::string Fields() const = 0;
    virtual void SetFields(std::string value) = 0;
    // The condition list itself, one condition per line, for adding and clearing.
    virtual rtl::TStringList& Where() = 0;
    // Replaces the list; the composer shares the list given (it is not copied).
    virtual void SetWhere(std::shared_ptr<rtl::TStringList> list) = 0;
    virtual const TSQLChangeEvent& OnChange() const = 0;
    virtual void SetOnChange(TSQLChangeEvent handler) = 0;
    // -1 (any negative value): no row limit.
    virtual int MaxRows() const = 0;
    virtual void SetMaxRows(int value) = 0;
    virtual int Skip() const = 0;
    virtual void SetSkip(int value) = 0;
    // Composes the text, stores it and calls OnChange.
    virtual void Build() = 0;
};

class TSQL final : public ISQLObj {
public:
    // Dialect 0: "first %d " / "skip %d " (Firebird); 1: "top %d ".
    explicit TSQL(int dialect = 0);
    ~TSQL() override;
    static std::shared_ptr<ISQLObj> Create(int dialect = 0);

    std::string SQL() const override { return sql_; }
    std::string WhereText() const override;
    bool Distinct() const override { return distinct_; }
    void SetDistinct(bool value) override { distinct_ = value; }
    std::string From() const override { return from_; }
    void SetFrom(std::string value) override { from_ = std::move(value); }
    std::string GroupBy() const override { return groupBy_; }
    void SetGroupBy(std::string value) override { groupBy_ = std::move(value); }
    std::string Having() const override { return having_; }
    void SetHaving(std::string value) override { having_ = std::move(value); }
    std::string OrderBy() const override { return orderBy_; }
    void SetOrderBy(std::string value) override { orderBy_ = std::move(value); }
    std::string Fields() const override { return fields_; }
    void SetFields(std::string value) override { fields_ = std::move(value); }
    rtl::TStringList& Where() override { return *where_; }
    void SetWhere(std::shared_ptr<rtl::TStringList> list) override;
    const TSQLChangeEvent& OnChange() const override { return onChange_; }
    void SetOnChange(TSQLChangeEvent handler) override { onChange_ = std::move(handler); }
    int MaxRows() const override { return maxRows_; }
    void SetMaxRows(int value) override { maxRows_ = value; }
    int Skip() const override { return skip_; }
    void SetSkip(int value) override { skip_ = value; }
    void Build() override;

private:
    std::string sql_;
    bool distinct_ = false;
    std::string groupBy_, from_, orderBy_, fields_, having_;
    std::shared_ptr<rtl::TStringList> where_;
    TSQLChangeEvent onChange_;
    int maxRows_ = -1;
    int skip_ = 0;
    int dialect_;
};

}  // namespace core
