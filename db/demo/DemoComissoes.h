#pragma once
namespace db {
class Database;
class Transaction;
}  // namespace db

namespace dbcreate::demo {

// Commission invoices of salesperson 1 (the one the demo orders carry): one
// cash invoice per month of invoiced or cancelled DAVs and pre-sales, with an
// entry per order (a reversal for a cancelled one), the last month's still
// open and without an end date; and the salesperson's instalment invoice
// "001-000000/I" with an entry per receivable of those orders. Some open
// receivables get the company's situations, so the customer-situation
// counters show them. Runs after the orders area.
void GenerateComissoes(db::Database& database, db::Transaction& tx, int scale);

}  // namespace dbcreate::demo
