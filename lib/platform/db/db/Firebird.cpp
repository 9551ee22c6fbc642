// Attachments and generators. Transactions are in
// FirebirdTransaction.cpp, statements in FirebirdStatement.cpp, the parsing
// of parameter texts in FirebirdParams.cpp and the conversions at the
// boundary in FirebirdText.cpp.
#include "db/Firebird.h"

#include "db/FirebirdParams.h"
#include "db/FirebirdText.h"
#include "db/Firebird_p.h"
#include "rtl/CodePage.h"

namespace db {

using namespace fb;

// A blob counts as binary unless its subtype is 1 (text), so user-defined subtypes are binary too.
// A character column is binary only with the OCTETS character set.
bool ColumnInfo::IsBinary() const {
    if (type == FieldType::Blob) return subType != 1;
    return IsText() && charSet == kCharSetOctets;
}

// ---------------------------------------------------------------------------
// Database

void Database::Impl::releaseServerObjects() noexcept {
    // Statements go before transactions, so no statement still holds a server handle when its
    // transaction is forced to end.
    for (auto* s : statements) s->releaseServer();
    for (auto* t : transactions) t->forceRelease();
}

Database::Database() : impl_(std::make_unique<Impl>()) { impl_->self = this; }

Database::Database(std::string databaseName, std::vector<std::string> params) : Database() {
    impl_->name = std::move(databaseName);
    impl_->params = std::move(params);
}

Database::~Database() {
    // The cache owns its statements, so they are destroyed here while the attachment is still
    // open.
    impl_->cached.clear();
    try {
        Disconnect();
    } catch (...) {
    }
    // A beforeDisconnect hook that raises makes Disconnect stop before it takes the handle, which
    // is then still held here.
    impl_->att.reset();
    // Statements and transactions owned by callers can outlive this object; clearing their back
    // pointers keeps them from reaching freed memory.
    for (auto* s : impl_->statements) s->db = nullptr;
    for (auto* t : impl_->transactions) t->db = nullptr;
}

void Database::SetDatabaseName(std::string name) {
    if (Connected()) Disconnect();
    impl_->name = std::move(name);
}

const std::string& Database::DatabaseName() const { return impl_->name; }

// Read only when connecting or creating, so a change made on an open connection waits for the next
// Connect.
void Database::SetParams(std::vector<std::string> lines) { impl_->params = std::move(lines); }

const std::vector<std::string>& Database::Params() const { return impl_->params; }

void Database::SetParam(std::string_view name, std::string_view value) {
    std::string line = std::string(name) + "=" + std::string(value);
    for (auto& l : impl_->params) {
        auto eq = l.find('=');
        // A line without "=" gives npos, and substr(0, npos) is the whole line, so a bare name
        // also matches and is replaced by "name=value".
        if (sameTextAscii(trim(std::string_view(l).substr(0, eq)), trim(name))) {
            l = line;
            return;
        }
    }
    impl_->params.push_back(line);
}

// The first matching line wins. A missing name and a name without a value both give "".
std::string Database::Param(std::string_view name) const {
    for (const auto& l : impl_->params) {
        auto eq = l.find('=');
        if (sameTextAscii(trim(std::string_view(l).substr(0, eq)), trim(name)))
            return eq == std::string::npos ? std::string() : trim(std::string_view(l).substr(eq + 1));
    }
    return {};
}

void Database::Connect() {
    if (impl_->att) return;
    Disposed<IXpbBuilder> dpb = buildDpb(impl_->params);
    const unsigned char* buf = dpb->getBuffer(st());
    const unsigned len = dpb->getBufferLength(st());
    impl_->att.reset(provider()->attachDatabase(st(), impl_->name.c_str(), len, buf));
    // The hook runs with the attachment already set, so it can use the connection; if it raises,
    // the database stays connected.
    if (impl_->afterConnect) impl_->afterConnect();
}

void Database::Disconnect() {
    if (!impl_->att) return;
    // Runs while the connection still works. An exception here leaves everything connected.
    if (impl_->beforeDisconnect) impl_->beforeDisconnect();
    impl_->releaseServerObjects();
    // Disconnected whatever the server answers: a failed detach releases the handle.
    Ref<IAttachment> att = std::move(impl_->att);
    endHandle(att, [](IAttachment* a) { a->detach(st()); });
}

bool Database::Connected() const { return impl_->att != nullptr; }

void Database::CreateDatabase(std::string_view defaultCharSet, int pageSize) {
    if (impl_->att) throw EClientError("Banco de dados já conectado");
    Disposed<IXpbBuilder> dpb = buildDpb(impl_->params);
    std::string cs(defaultCharSet);
    if (!cs.empty()) dpb->insertString(st(), isc_dpb_set_db_charset, cs.c_str());
    if (pageSize > 0) dpb->insertInt(st(), isc_dpb_page_size, pageSize);
    // Dialect 3 matches the SQL_DIALECT_V6 that ExecuteImmediate passes.
    dpb->insertInt(st(), isc_dpb_sql_dialect, 3);
    const unsigned char* buf = dpb->getBuffer(st());
    const unsigned len = dpb->getBufferLength(st());
    impl_->att.reset(provider()->createDatabase(st(), impl_->name.c_str(), len, buf));
    if (impl_->afterConnect) impl_->afterConnect();
}

void Database::DropDatabase() {
    impl_->attachment();
    if (impl_->beforeDisconnect) impl_->beforeDisconnect();
    impl_->releaseServerObjects();
    endHandle(impl_->att, [](IAttachment* a) { a->dropDatabase(st()); });
}

void Database::ExecuteImmediate(Transaction& tx, std::string_view sql) {
    IAttachment* att = impl_->attachment();
    ITransaction* tra = tx.impl().active();
    std::string text = fb::sqlToLatin1(sql);
    // The length is that of the converted text, which can differ from the length of sql. No
    // parameters go in and no rows come back.
    att->execute(st(), tra, static_cast<unsigned>(text.size()), text.c_str(), SQL_DIALECT_V6, nullptr, nullptr, nullptr,
                 nullptr);
}

std::int64_t Database::AttachmentId() {
    IAttachment* att = impl_->attachment();
    const unsigned char items[] = {isc_info_attachment_id, isc_info_end};
    unsigned char buf[64] = {};
    att->getInfo(st(), sizeof items, items, sizeof buf, buf);
    // The reply is a run of entries: one item byte, a two-byte length with the low byte first,
    // then the data. Entries other than the attachment id are skipped by their length.
    const unsigned char* p = buf;
    while (p < buf + sizeof buf && *p != isc_info_end) {
        unsigned char item = *p++;
        unsigned len = static_cast<unsigned>(p[0] | (p[1] << 8));
        p += 2;
        if (item == isc_info_attachment_id) {
            std::int64_t v = 0;
            // Low byte first: data bytes 42, 1, 0, 0 give 42 + 256 = 298.
            for (unsigned i = 0; i < len && i < 8; ++i) v |= static_cast<std::int64_t>(p[i]) << (8 * i);
            return v;
        }
        p += len;
    }
    throw EClientError("Identificador da conexão indisponível");
}

// The statement comes back closed and without parameter values, so asking again for the same text
// and transaction ends a read still in progress on it. The cache keeps ownership, and the
// reference dies when the entry is evicted.
Statement& Database::CachedStatement(Transaction& tx, const std::string& sql) {
    auto& cached = impl_->cached;
    // The statement of this transaction and text; else one of the same text
    // whose transaction is gone (it stays prepared on the attachment), taken
    // over by this transaction.
    std::size_t achado = cached.size();
    for (std::size_t i = cached.size(); i-- > 0;) {
        Statement& c = *cached[i];
        if (c.SQL() != sql) continue;
        if (c.impl().tx == &tx) {
            achado = i;
            break;
        }
        // Only a fallback: the scan goes on, since an older entry may belong to this very
        // transaction. An index equal to cached.size() means nothing found yet.
        if (!c.impl().tx && achado == cached.size()) achado = i;
    }
    if (achado != cached.size()) {
        // Moves the hit to the back, keeping the list in order of use: with A, B, C, D and a hit
        // on B it becomes A, C, D, B.
        if (achado + 1 != cached.size())
            std::rotate(cached.begin() + static_cast<std::ptrdiff_t>(achado),
                        cached.begin() + static_cast<std::ptrdiff_t>(achado) + 1, cached.end());
        Statement& hit = *cached.back();
        if (hit.impl().tx != &tx) hit.SetTransaction(tx);
        if (hit.Active()) hit.Close();
        hit.ClearParams();
        return hit;
    }
    // The front is the least recently used entry; dropping it holds the cache at 32 statements.
    if (cached.size() >= 32) cached.erase(cached.begin());
    auto c = std::make_unique<Statement>(*this, tx, sql);
    c->SetCountRows(true);
    cached.push_back(std::move(c));
    return *cached.back();
}

void Database::SetAfterConnect(std::function<void()> hook) { impl_->afterConnect = std::move(hook); }
void Database::SetBeforeDisconnect(std::function<void()> hook) { impl_->beforeDisconnect = std::move(hook); }

// ---------------------------------------------------------------------------
// Generators

std::string GenIdSql(std::string_view generator, std::int64_t increment) {
    // The name is joined into the SQL text and cannot be a parameter, so only a plain identifier
    // passes. "gen_x" with 1 gives "gen_id(GEN_X,1)".
    if (!IsPlainIdentifier(generator)) throw EClientError("Nome de gerador inválido: " + std::string(generator));
    return "select gen_id(" + upperAscii(generator) + "," + std::to_string(increment) + ") from rdb$database ";
}

// Generators work outside transaction control: a rollback does not give the value back, so gaps
// are normal. An increment of 0 reads the current value without advancing it.
std::int64_t GenId(Database& db, Transaction& tx, std::string_view generator, std::int64_t increment) {
    // Kept prepared on the connection: ids are taken again and again.
    Statement& q = db.CachedStatement(tx, GenIdSql(generator, increment));
    q.Open();
    if (!q.Fetch()) throw EClientError("O gerador não retornou valor");
    const std::int64_t valor = q.AsInt64(0);
    // Closes the cursor only; the statement stays prepared in the cache. If Fetch raises, the next
    // CachedStatement call for it closes the cursor.
    q.Close();
    return valor;
}

// ---------------------------------------------------------------------------
// The client library's shutdown on signals

namespace {

// Asked by the client library before it shuts down: a non-zero answer refuses.
int refuseSignalShutdown(const int reason, const int, void*) { return reason == fb_shutrsn_signal ? 1 : 0; }

}  // namespace

// Applies to the whole process, not to one Database. Shutdowns for reasons other than a signal are
// still allowed.
void KeepConnectionsOnSignals() {
    // The library keeps one entry per callback and argument.
    ISC_STATUS_ARRAY status = {};
    if (fb_shutdown_callback(status, refuseSignalShutdown, fb_shut_confirmation, nullptr) != 0) raiseStatus(status);
}

}  // namespace db
