#pragma once
// One way to run a statement with its values: the text and its named values
// in one call, on the connection's cached statements
// (Database::CachedStatement), so a statement a program runs again and again
// is prepared once per transaction.
//
//     db::Run(db, tx, "update creditos set vr_saldo = vr_saldo + :valor where id = :id",
//             {{"valor", valor}, {"id", id}});
//     const rtl::Variant saldo = db::ReadValue(db, tx, "select vr_saldo from creditos where id = :id", {{"id", id}});
//
// The statement runs in tx (started when it is not active); nothing here commits.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "rtl/Variant.h"

namespace db {

class Database;
class Statement;
class Transaction;

struct NamedValue {
    std::string_view name;
    rtl::Variant value;
};
using NamedValues = std::initializer_list<NamedValue>;

// The cached statement for sql with the values set (an unknown name raises
// EClientError "Parameter X not found"); not run. Use it at once.
Statement& Bind(Database& db, Transaction& tx, const std::string& sql, NamedValues values = {});
// Runs a statement that opens no cursor; returns the rows it inserted,
// updated or deleted.
std::int64_t Run(Database& db, Transaction& tx, const std::string& sql, NamedValues values = {});
// The first column of the first row, Null when there is no row.
rtl::Variant ReadValue(Database& db, Transaction& tx, const std::string& sql, NamedValues values = {});
// The statement opened with the values, for reading its rows (Fetch); the
// next call with the same text and transaction closes it.
Statement& Open(Database& db, Transaction& tx, const std::string& sql, NamedValues values = {});

}  // namespace db
