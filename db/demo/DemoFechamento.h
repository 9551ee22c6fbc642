#pragma once
#include <string>
#include <vector>

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace dbcreate::demo {

// The last demo area, run after every other: what follows from the rows the
// areas made.
// - Each customer gets its current account (CONTAS, linked by CLIENTE_ID):
//   its credit limit as the limit (checked), its open receivables as the
//   balance.
// - The document counters of each company (ULTIMOS_NUMEROS) stand at the
//   highest number the demo gave each document type (DAV, pre-sale, quote,
//   service order, DAT), and the code counters at the highest code
//   (customers, suppliers, salespeople, users, classes, stations, sectors).
// - Every generator a table's insert trigger draws its key from stands at or
//   past the highest key of the table.
void GenerateFechamento(db::Database& database, db::Transaction& tx, int scale);

// The counter column of ULTIMOS_NUMEROS of an order type letter ("V", "P",
// "O", "S", "T"); empty for any other.
std::string ColunaContadorTipo(const std::string& tipo);

// A generator and the key column its table's before-insert trigger fills from it.
struct TGeradorChave {
    std::string tabela;
    std::string coluna;
    std::string gerador;
};
// Read from the triggers of the database (names in upper case).
std::vector<TGeradorChave> GeradoresDeChave(db::Database& database, db::Transaction& tx);

}  // namespace dbcreate::demo
