#pragma once
namespace db {
class Database;
class Transaction;
}  // namespace db

namespace dbcreate::demo {

// The database version the demo parameters carry (ver_major, ver_minor,
// ver_build): a program of version 1.0.x.0 runs on the demo database.
constexpr int VersaoBancoDemoMajor = 1;
constexpr int VersaoBancoDemoMinor = 0;
constexpr int VersaoBancoDemoBuild = 0;

// Configuration: the parameter row of company "01" (TABPARAM), its counters row
// (ULTIMOS_NUMEROS) and the stock sectors 1 ("LOJA") and 2 ("DEPOSITO").
// The same at every scale. A product keyed below its minimum stock offers a
// purchase request through the send-item dialog (alert type 1, request
// screen model 1).
void GenerateConfig(db::Database& database, db::Transaction& tx, int scale);

}  // namespace dbcreate::demo
