#pragma once
// TBizObj: the base of every business object over database tables. A module is
// bound to one database and one transaction, the ones its maker gives to its
// constructor; it never looks for the program's connection. Every query the
// module registers is bound to them, and rebound by SetTransaction (update
// objects follow their query).
#include <vector>

namespace db {
class Database;
class Transaction;
class TIBQuery;
}  // namespace db

namespace brevanto {

class TBizObj {
public:
    // On the given database and transaction; they must outlive the module.
    TBizObj(db::Database* database, db::Transaction* transaction);
    virtual ~TBizObj();
    TBizObj(const TBizObj&) = delete;
    TBizObj& operator=(const TBizObj&) = delete;

    db::Database* Database() const { return database_; }
    db::Transaction* Transaction() const { return transaction_; }

    // Binds every registered query to the transaction (the database stays).
    virtual void SetTransaction(db::Transaction* transaction);

protected:
    // Binds the query to the module's database and transaction now and on every
    // later SetTransaction. The query must outlive the module's use of it.
    void RegistrarQuery(db::TIBQuery& query);

private:
    db::Database* database_ = nullptr;
    db::Transaction* transaction_ = nullptr;
    std::vector<db::TIBQuery*> queries_;
};

}  // namespace brevanto
