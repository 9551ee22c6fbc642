/*
 * Composes a SELECT statement from separately held clauses. Setters only store their values; SQL()
 * keeps returning the previous text until Build runs again.
 */
#include "uSQL.h"

#include "rtl/StringList.h"
#include "uString.h"

namespace core {

TSQL::TSQL(int dialect) : where_(std::make_shared<rtl::TStringList>()), dialect_(dialect) {}

TSQL::~TSQL() = default;

std::shared_ptr<ISQLObj> TSQL::Create(int dialect) { return std::make_shared<TSQL>(dialect); }

void TSQL::SetWhere(std::shared_ptr<rtl::TStringList> list) {
    // A null list becomes an empty one, because Where and WhereText dereference the pointer
    // unchecked.
    where_ = list ? std::move(list) : std::make_shared<rtl::TStringList>();
}

std::string TSQL::WhereText() const {
    std::string out;
    for (std::size_t i = 0; i < where_->Count(); ++i) {
        out += i == 0 ? "(" : " and (";
        out += (*where_)[i];
        out += ")";
    }
    return out;
}

void TSQL::Build() {
    TStringBuilder sb;
    sb.Append("select ");
    // Zero still writes a limit. In dialect 0, 10 rows, skip 20 and distinct give "select first 10
    // skip 20 distinct ".
    if (maxRows_ >= 0) sb.AppendFormat(dialect_ == 0 ? "first %d " : "top %d ", maxRows_);
    if (dialect_ == 0 && skip_ > 0) sb.AppendFormat("skip %d ", skip_);
    if (distinct_) sb.Append("distinct ");
    sb.AppendLine(fields_);
    sb.AppendLine("from " + from_);
    const std::string where = WhereText();
    if (!where.empty()) sb.AppendLine("where " + where);
    if (!groupBy_.empty()) sb.AppendLine("group by " + groupBy_);
    if (!having_.empty()) sb.AppendLine("having " + having_);
    if (!orderBy_.empty()) sb.AppendLine("order by " + orderBy_);
    // Stored before the handler runs, so the handler can read the new text through SQL().
    sql_ = sb.ToString();
    if (onChange_) onChange_(*this);
}

}  // namespace core
