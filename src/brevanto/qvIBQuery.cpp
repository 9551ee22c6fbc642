/*
 * Assembles a SELECT statement from separately kept clauses: WhereText joins the conditions,
 * BuildSQL places the clauses in SQL order and RebuildSQL assigns the result.
 */
#include "qvIBQuery.h"

namespace brevanto {

TqvIBQuery::TqvIBQuery(std::string name) : db::TIBQuery(std::move(name)) {}

TqvIBQuery::TqvIBQuery(db::Database* database, db::Transaction* transaction, std::string name)
    : db::TIBQuery(database, transaction, std::move(name)) {}

TqvIBQuery::~TqvIBQuery() = default;

std::string TqvIBQuery::WhereText() const {
    std::string texto;
    for (std::size_t i = 0; i < WhereList.Count(); ++i) {
        if (i > 0) texto += " AND ";
        // The parentheses keep an OR inside its entry: "a = 1 OR b = 2" and "c = 3" become (a = 1
        // OR b = 2) AND (c = 3).
        texto += "(";
        texto += WhereList[i];
        texto += ")";
    }
    return texto;
}

std::string TqvIBQuery::BuildSQL() const {
    std::string sql = "SELECT";
    sql += Distinct ? " DISTINCT " : " ALL ";
    sql += SelectList;
    sql += "\r\n";
    sql += " FROM ";
    sql += FromClause;
    sql += "\r\n";
    const std::string where = WhereText();
    // From here on an empty clause drops its keyword too; SelectList and FromClause are written
    // unconditionally and must be set.
    if (!where.empty()) sql += " WHERE " + where + "\r\n";
    if (!GroupByClause.empty()) sql += " GROUP BY " + GroupByClause + "\r\n";
    if (!HavingClause.empty()) sql += " HAVING " + HavingClause + "\r\n";
    if (!OrderByClause.empty()) sql += " ORDER BY " + OrderByClause + "\r\n";
    return sql;
}

void TqvIBQuery::RebuildSQL() {
    // One assignment: parameters whose names stay keep their values.
    SQL().SetText(BuildSQL());
}

}  // namespace brevanto
