#pragma once
// Thin layer over the Firebird 3 client (OO API): attachments, transactions with
// parameter lines, statements with :name parameters, result rows, blobs and
// generators. The Firebird headers stay inside Firebird.cpp.
//
// Text: values cross this layer as UTF-8; the attachment speaks ISO8859_1
// (lc_ctype) and every CHAR, VARCHAR and text blob value is converted at the
// boundary. OCTETS columns and binary blobs pass their bytes unchanged.
//
// Threads: a Database, its transactions and statements belong to one thread at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/DatabaseError.h"
#include "db/Identifier.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Variant.h"

namespace db {

enum class FieldType {
    Unknown,
    SmallInt,
    Integer,
    BigInt,
    Float,
    Double,
    Numeric,  // SMALLINT/INTEGER/BIGINT with a negative scale (NUMERIC, DECIMAL)
    Char,
    VarChar,
    Date,
    Time,
    Timestamp,
    Blob,
    Boolean,
};

enum class StatementType {
    Unknown,
    Select,
    Insert,
    Update,
    Delete,
    DDL,
    GetSegment,
    PutSegment,
    ExecProcedure,
    StartTrans,
    Commit,
    Rollback,
    SelectForUpdate,
    SetGenerator,
    SavePoint,
};

// Description of a result column or of a parameter.
struct ColumnInfo {
    std::string name;      // the column's own name ("" for expressions)
    std::string alias;     // its name in the select list: the name callers look up
    std::string relation;  // table or view ("" for expressions)
    std::string owner;
    FieldType type = FieldType::Unknown;
    unsigned sqlType = 0;  // SQL_xxx of the message, null flag removed
    int subType = 0;       // blob sub type (1 = text); 1 NUMERIC / 2 DECIMAL for scaled ints
    int scale = 0;         // 0 or a negative power of ten
    unsigned size = 0;     // bytes of the value (for CHAR/VARCHAR: the declared length in bytes)
    unsigned charSet = 0;  // character set id (0 NONE, 1 OCTETS, 21 ISO8859_1...)
    bool nullable = true;

    bool IsText() const { return type == FieldType::Char || type == FieldType::VarChar; }
    bool IsBinary() const;  // OCTETS text or binary blob
};

class Transaction;
class Statement;

// One attachment. Parameters are "name=value" lines; the names this layer
// knows: user_name, password, lc_ctype, sql_role_name (or role), sql_dialect,
// connect_timeout, force_write (0 or 1: sets the database's write mode; its
// owner only).
// The password is sent to the server only; it is never logged nor part of a message.
class Database {
public:
    Database();
    explicit Database(std::string databaseName, std::vector<std::string> params = {});
    ~Database();  // disconnects (rolling back active transactions)
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // "server:path" (or a local path). Setting it on a connected database disconnects first.
    void SetDatabaseName(std::string name);
    const std::string& DatabaseName() const;

    void SetParams(std::vector<std::string> lines);
    const std::vector<std::string>& Params() const;
    // Replaces the line of that name (compared without regard to case) or adds one.
    void SetParam(std::string_view name, std::string_view value);
    // The value of the line of that name; "" when missing.
    std::string Param(std::string_view name) const;

    void Connect();
    // Rolls back active transactions, releases every statement's server objects, detaches.
    void Disconnect();
    bool Connected() const;

    // Creates the database named DatabaseName() on its server with the user
    // and password of Params(), the given default character set and page
    // size, and leaves this object connected to it.
    void CreateDatabase(std::string_view defaultCharSet = "ISO8859_1", int pageSize = 8192);
    // Drops the connected database (the file is removed by the server).
    void DropDatabase();

    // Runs a statement with no parameters and no result (DDL, SET GENERATOR,
    // a PSQL block) in the transaction, starting it when it is not active.
    void ExecuteImmediate(Transaction& tx, std::string_view sql);

    // The server's id of this attachment (CURRENT_CONNECTION).
    std::int64_t AttachmentId();

    // A statement for sql in tx, prepared on first use and kept for the next
    // calls with the same transaction and text (the 32 most recently used), for
    // statements a program runs again and again. Its parameters are cleared;
    // it counts its rows with the execution (SetCountRows). Use it at once and
    // do not hold it: the next call with the same text hands out the same object.
    Statement& CachedStatement(Transaction& tx, const std::string& sql);

    // Hooks run right after a connect and right before a disconnect.
    void SetAfterConnect(std::function<void()> hook);
    void SetBeforeDisconnect(std::function<void()> hook);

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// A transaction with its parameter lines (the historical names: "read_committed",
// "rec_version", "no_rec_version", "nowait", "wait", "concurrency", "consistency",
// "read", "write", "lock_timeout=N", "lock_read=TABLE", "lock_write=TABLE",
// "shared", "protected", "exclusive", "autocommit", "ignore_limbo",
// "no_auto_undo", "restart_requests", "verb_time", "commit_time"; an "isc_tpb_"
// prefix is accepted; case does not matter). An unknown name raises EClientError.
// No lines means the server's default (concurrency, wait, write).
class Transaction {
public:
    Transaction();
    explicit Transaction(Database& db, std::vector<std::string> params = {});
    ~Transaction();  // rolls back an active transaction, never throws
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Must not be active.
    void SetDatabase(Database& db);
    Database* DefaultDatabase() const;

    // Checks every line; raises EClientError naming the first unknown one and
    // then keeps the previous lines. Must not be active.
    void SetParams(std::vector<std::string> lines);
    const std::vector<std::string>& Params() const;
    // Splits a parameter text on line breaks and commas, trimming blanks and
    // dropping empty entries ("read_committed\r\nrec_version" or "a,b,c").
    static std::vector<std::string> SplitParams(std::string_view text);

    void Start();            // raises when already active
    void Commit();           // ends the transaction; open cursors are closed
    void CommitRetaining();  // commits and keeps the context (open cursors stay)
    // With this on, a read-committed transaction that commits retaining while
    // none of its statements has a cursor open is committed and started again
    // at once with the same parameters: the caller sees the same (the work is
    // committed, the transaction stays active), but the server no longer keeps
    // the old versions of every row written since the start for it, which made
    // each later write of a busy row slower. Off by default: the
    // transaction's own context variables (USER_TRANSACTION) do not survive
    // such a commit, as they survive a retaining one. When the new start
    // fails, the work stays committed and ECommittedRestartError says so; the
    // transaction is then inactive until the next statement starts it.
    void SetRenewOnCommitRetaining(bool on);
    bool RenewOnCommitRetaining() const;
    void Rollback();           // ends the transaction; open cursors are closed
    void RollbackRetaining();  // rolls back and keeps the context
    bool InTransaction() const;

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// A statement with :name parameters. The SQL text is sent with each :name
// replaced by "?"; a name may appear several times (all places take the same
// value) and is matched without regard to case. ":" inside string literals,
// quoted identifiers and comments is left alone. With ParamCheck off the text
// is sent as is (PSQL bodies that use :variables).
//
// Prepare, Execute and Open start the transaction when it is not active.
// The fetch path uses one message buffer per statement: a Fetch copies nothing;
// the accessors read the current row in place.
class Statement {
public:
    Statement(Database& db, Transaction& tx);
    Statement(Database& db, Transaction& tx, std::string sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Database& GetDatabase() const;
    Transaction& GetTransaction() const;
    // Closes an open cursor; the prepared statement is kept.
    void SetTransaction(Transaction& tx);

    // A new text closes, unprepares and forgets the parameter values.
    void SetSQL(std::string sql);
    const std::string& SQL() const;
    // The text sent to the server ("?" in place of the names).
    const std::string& ProcessedSQL() const;
    void SetParamCheck(bool on);
    bool ParamCheck() const;

    void Prepare();
    void Unprepare();
    bool Prepared() const;
    // Differs after every new preparation (0 while unprepared): a caller that
    // kept what it derived from the columns knows when to derive it again.
    std::uint64_t PrepareSerial() const;
    StatementType Type();  // prepares

    // Parameters, by name as first written in the text, distinct names only.
    int ParamCount() const;
    const std::vector<std::string>& ParamNames() const;
    int FindParam(std::string_view name) const;  // -1 when missing
    // Raises EClientError ("Parameter X not found") for an unknown name.
    void SetParam(std::string_view name, const rtl::Variant& value);
    void SetParam(int index, const rtl::Variant& value);
    rtl::Variant Param(std::string_view name) const;
    // Every parameter becomes Null.
    void ClearParams();
    // The server's description of the parameter (the first place it appears).
    const ColumnInfo& ParamInfo(int index);

    // Runs a statement that opens no cursor. An EXECUTE PROCEDURE with outputs
    // (or a singleton INSERT ... RETURNING) leaves its one row readable.
    // A SELECT is opened as by Open().
    void Execute();
    // Rows inserted, updated or deleted by the last Execute; -1 when unknown.
    // Asked of the server on the first call after an Execute (one round trip),
    // unless the statement counts its rows (SetCountRows).
    std::int64_t RowsAffected() const;
    // For statements run many times whose row count is always read: an INSERT,
    // UPDATE or DELETE without outputs then returns its count with the
    // execution itself. The server's errors read as the plain statement's.
    // A statement whose parameters the server cannot declare runs plainly.
    void SetCountRows(bool on);
    // Prepared to return its count with the execution (prepares).
    bool CountsWithExecution();

    void Open();
    // Moves to the next row; false (and Eof) after the last one.
    bool Fetch();
    bool Eof() const;
    bool Active() const;  // a cursor is open
    void Close();

    // Result columns (prepares when needed).
    int ColumnCount();
    const std::vector<ColumnInfo>& Columns();
    const ColumnInfo& Column(int index);
    int FindColumn(std::string_view alias);   // by alias, without regard to case; -1
    int ColumnIndex(std::string_view alias);  // raises EClientError when missing

    // Values of the current row. The typed accessors give 0, 0.0, "" or false
    // for Null; Value gives Null. Scaled integers with scale -1..-4 come as
    // Currency, smaller scales as Double; DATE, TIME and TIMESTAMP as Date.
    bool IsNull(int col) const;
    rtl::Variant Value(int col) const;
    rtl::Variant Value(std::string_view alias) const;
    std::int64_t AsInt64(int col) const;  // scaled values are rounded
    int AsInteger(int col) const;
    double AsDouble(int col) const;
    rtl::Currency AsCurrency(int col) const;
    rtl::TDateTime AsDateTime(int col) const;
    bool AsBoolean(int col) const;
    std::string AsString(int col) const;  // texts as UTF-8, CHAR keeps its padding
    // Fills `out` with the text (reusing its buffer); false for Null.
    bool ReadString(int col, std::string& out) const;
    // The blob's contents: text blobs as UTF-8, binary ones raw ("" for Null).
    std::string ReadBlob(int col) const;

    // For a reader that decodes whole rows itself (a dataset filling its
    // records): where a column lies in the buffer each Fetch fills, and that
    // buffer (the same one until the statement is prepared again).
    struct RawColumn {
        unsigned sqlType = 0;  // SQL_xxx, null flag removed
        int scale = 0;
        unsigned length = 0;  // bytes of the value (CHAR/VARCHAR: declared bytes)
        unsigned charSet = 0;
        unsigned offset = 0;
        unsigned nullOffset = 0;  // a short, non-zero for Null
    };
    RawColumn Raw(int col) const;
    const unsigned char* RowBuffer() const;

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// "select gen_id(NAME,n) from rdb$database " with NAME upper-cased; raises
// EClientError when the name is not a plain identifier.
std::string GenIdSql(std::string_view generator, std::int64_t increment);
// Next value of the generator, in the transaction (started when needed).
std::int64_t GenId(Database& db, Transaction& tx, std::string_view generator, std::int64_t increment = 1);

// The client library takes SIGINT and SIGTERM over when the process first
// reaches it (a handler the process had is still called, from the library's
// own) and, when one of them arrives, shuts every attachment of the process
// down. A program that ends itself on those signals calls this before it
// connects: the library then refuses a shutdown a signal started, and the
// program's attachments stay usable for its own ending. The shutdown the
// library makes at exit is not affected. Calling it again changes nothing.
void KeepConnectionsOnSignals();

}  // namespace db
