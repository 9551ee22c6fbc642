#pragma once
namespace db {
class Database;
class Transaction;
}  // namespace db

namespace dbcreate::demo {

// Purchasing: the usual units of measure; 40 purchase requests per unit of
// scale for the products the products area made, in every status, each with
// its creation history line (approved ones with the approval event); and one
// quotation per 20 requests in process, holding their products with up to two
// suppliers that have a CNPJ and an e-mail. The request and quotation
// sequences of company "01" end at the last numbers used. Runs after the
// people and products areas.
void GenerateCompras(db::Database& database, db::Transaction& tx, int scale);

}  // namespace dbcreate::demo
