/*
 * Each helper gets its statement through Bind, so the reference returned is to the connection's
 * cached statement, shared by calls with the same text and transaction.
 */
#include "db/Run.h"

#include "db/Firebird.h"

namespace db {

Statement& Bind(Database& db, Transaction& tx, const std::string& sql, NamedValues values) {
    Statement& st = db.CachedStatement(tx, sql);
    for (const NamedValue& v : values) st.SetParam(v.name, v.value);
    return st;
}

std::int64_t Run(Database& db, Transaction& tx, const std::string& sql, NamedValues values) {
    Statement& st = Bind(db, tx, sql, values);
    st.Execute();
    return st.RowsAffected();
}

rtl::Variant ReadValue(Database& db, Transaction& tx, const std::string& sql, NamedValues values) {
    Statement& st = Open(db, tx, sql, values);
    // Column 0 is read while the cursor is open; Close comes after that, leaving the shared
    // statement closed for its next use.
    rtl::Variant v = st.Fetch() ? st.Value(0) : rtl::Variant::Null();
    st.Close();
    return v;
}

Statement& Open(Database& db, Transaction& tx, const std::string& sql, NamedValues values) {
    Statement& st = Bind(db, tx, sql, values);
    st.Open();
    return st;
}

}  // namespace db
