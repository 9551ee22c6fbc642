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
// a service (type "2"), without stock. The goods whose code ends in 99 are out
// of stock with a minimum stock of 5 (keying one offers a purchase request);
// goods 1 to 5 carry the photo product id "demo-<code>".
void GenerateProdutos(db::Database& database, db::Transaction& tx, int scale);

}  // namespace dbcreate::demo
