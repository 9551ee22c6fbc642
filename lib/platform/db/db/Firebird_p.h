#pragma once
// The inner state of Database, Transaction and Statement, shared by this
// layer's own .cpp files (Firebird.cpp, FirebirdTransaction.cpp,
// FirebirdStatement.cpp). Every client handle is held by an owner.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/Firebird.h"
#include "db/FirebirdClient.h"

namespace db {

namespace fb {

// Layout of one field of a message.
struct Slot {
    unsigned type = 0;  // null bit removed
    int scale = 0;
    int subType = 0;
    unsigned length = 0;
    unsigned charSet = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

}  // namespace fb

struct Database::Impl {
    Database* self = nullptr;
    std::string name;
    std::vector<std::string> params;
    fb::Ref<fb::IAttachment> att;
    std::function<void()> afterConnect, beforeDisconnect;
    std::vector<Transaction::Impl*> transactions;
    std::vector<Statement::Impl*> statements;
    std::vector<std::unique_ptr<Statement>> cached;  // least recently used first

    fb::IAttachment* attachment() const {
        if (!att) throw EClientError("Banco de dados não conectado");
        return att.get();
    }
    void releaseServerObjects() noexcept;
};

struct Transaction::Impl {
    Transaction* self = nullptr;
    Database* db = nullptr;
    std::vector<std::string> params;
    fb::Ref<fb::ITransaction> tra;
    bool renewOnCommitRetaining = false;
    std::vector<Statement::Impl*> statements;

    Database& database() const {
        if (!db) throw EClientError("Transação sem banco de dados");
        return *db;
    }
    void start();
    fb::ITransaction* active() {
        if (!tra) start();
        return tra.get();
    }
    void closeCursors();
    void forceRelease() noexcept;  // rolls back without raising, drops the handle
    void attach(Database* d);
    void detach();
};

struct Statement::Impl {
    Database* db = nullptr;
    Transaction* tx = nullptr;
    std::string sql, processed;
    bool paramCheck = true;
    std::vector<std::string> names;
    std::vector<int> slotNames;  // for each "?": the index of its name
    std::vector<rtl::Variant> values;

    fb::Ref<fb::IStatement> stmt;
    StatementType type = StatementType::Unknown;
    fb::Ref<fb::IMessageMetadata> inMeta;
    fb::Ref<fb::IMessageMetadata> outMeta;
    std::vector<ColumnInfo> paramInfos;
    std::vector<fb::Slot> inSlots;
    std::vector<unsigned char> inBuf;
    std::vector<ColumnInfo> columns;
    std::vector<fb::Slot> outSlots;
    std::vector<unsigned char> outBuf;
    std::vector<std::string> scratch;

    fb::Ref<fb::IResultSet> cursor;
    bool singletonPending = false;  // an executed procedure's row not fetched yet
    bool singletonOpen = false;
    bool eof = true;
    std::int64_t rowsAffected = -1;
    bool countPending = false;  // executed; the count is asked of the server on demand
    std::uint64_t serial = 0;   // of the current preparation

    // Counted execution: the statement runs inside a block that also returns
    // its row count, so the count comes back with the execution itself.
    bool countRows = false;
    bool wrapped = false;
    fb::Ref<fb::IMessageMetadata> countMeta;
    std::vector<unsigned char> countBuf;

    Database& database() const {
        if (!db) throw EClientError("Comando sem banco de dados");
        return *db;
    }
    Transaction& transaction() const {
        if (!tx) throw EClientError("Comando sem transação");
        return *tx;
    }
    void prepare();
    void wrapForCount(fb::IAttachment* att, fb::ITransaction* tra, const std::string& text);
    void unprepare();
    void closeCursor();
    void dropCursor() noexcept;     // forgets the cursor without raising
    void releaseServer() noexcept;  // drops server objects without raising
    void buildInput();
    void setNullRow();
    void bindTransaction(Transaction* t);
    void bindDatabase(Database* d);

    const fb::Slot& out(int col) const {
        if (col < 0 || static_cast<std::size_t>(col) >= outSlots.size()) [[unlikely]]
            badColumn(col);
        return outSlots[col];
    }
    // Raises "Índice de coluna fora dos limites" (kept out of line, so that out() inlines).
    [[noreturn]] static void badColumn(int col);
    bool isNull(const fb::Slot& s) const { return *reinterpret_cast<const short*>(outBuf.data() + s.nullOffset) != 0; }
    const unsigned char* data(const fb::Slot& s) const { return outBuf.data() + s.offset; }
    std::int64_t rawInt(const fb::Slot& s) const {
        const unsigned char* p = data(s);
        switch (s.type) {
            case SQL_SHORT: {
                std::int16_t v;
                std::memcpy(&v, p, 2);
                return v;
            }
            case SQL_LONG: {
                std::int32_t v;
                std::memcpy(&v, p, 4);
                return v;
            }
            case SQL_INT64: {
                std::int64_t v;
                std::memcpy(&v, p, 8);
                return v;
            }
            default:
                return 0;
        }
    }
};

}  // namespace db
