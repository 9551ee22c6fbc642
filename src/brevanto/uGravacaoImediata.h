#pragma once
// A record-editing table whose every write is final at once: after a post
// the transaction commits retaining and the record is read again (so values
// the database filled in show), and after a delete it commits retaining.
// The table's other hooks are left alone.
namespace db {
class TDataSet;
class Transaction;
}  // namespace db

namespace brevanto {

// Sets the table's AfterPost and AfterDelete. The transaction must outlive the table.
void GravarAoAlterar(db::TDataSet& tabela, db::Transaction& transacao);

}  // namespace brevanto
