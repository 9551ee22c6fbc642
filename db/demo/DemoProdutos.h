#pragma once
namespace db {
class Database;
class Transaction;
}  // namespace db

namespace dbcreate::demo {

// Products of company "01" with stock: 1,000 per unit of scale (scale 200 gives
// 200,000), codes "000001"... (six digits, or more when needed), a barcode and
// a reference each, prices for every price table, a stock row in sectors 1 and
// 2 with its initial movement, and the product totals. Every tenth product is
// a service (type "2"), without stock.
void GenerateProdutos(db::Database& database, db::Transaction& tx, int scale);

}  // namespace dbcreate::demo
