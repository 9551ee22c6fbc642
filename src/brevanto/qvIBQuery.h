#pragma once
// TqvIBQuery: the main query of every business object. It keeps its SELECT
// statement as separate clauses and a list of WHERE conditions and rebuilds its
// SQL text from them (RebuildSQL) before each opening.
//
// The clauses are written into the text as they are. A condition that carries
// a value names a parameter ("id = :id", then ParamByName after RebuildSQL)
// or writes the value through core::QuotedSqlStr / core::SqlNumber.
#include <string>

#include "db/Query.h"
#include "rtl/StringList.h"

namespace brevanto {

class TqvIBQuery : public db::TIBQuery {
public:
    explicit TqvIBQuery(std::string name = {});
    TqvIBQuery(db::Database* database, db::Transaction* transaction, std::string name = {});
    ~TqvIBQuery() override;

    // WHERE conditions, one per entry, without the word WHERE.
    rtl::TStringList WhereList;
    bool Distinct = false;
    std::string SelectList;
    std::string FromClause;
    std::string GroupByClause;
    std::string HavingClause;
    std::string OrderByClause;

    // "(w1)" followed by " AND (wi)" for each further entry; "" without entries.
    std::string WhereText() const;
    // The statement the clauses give (what RebuildSQL assigns).
    std::string BuildSQL() const;
    // Replaces the SQL text with BuildSQL(). The query must be closed; the
    // caller reopens it.
    void RebuildSQL();
};

}  // namespace brevanto
