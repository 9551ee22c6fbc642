#include "db/Firebird.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "rtl/CodePage.h"

using namespace Firebird;

namespace db {

namespace {

IMaster* master() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

IUtil* util() {
    static IUtil* u = master()->getUtilInterface();
    return u;
}

IProvider* provider() {
    static IProvider* p = master()->getDispatcher();
    return p;
}

// One status object per thread, reused by every call of this layer.
struct ThreadStatus {
    IStatus* status = master()->getStatus();
    CheckStatusWrapper wrapper{status};
    ~ThreadStatus() { status->dispose(); }
};

CheckStatusWrapper& st() {
    thread_local ThreadStatus ts;
    return ts.wrapper;
}

constexpr unsigned kCharSetOctets = 1;
constexpr std::int64_t kDateOffset = 15018;  // ISC_DATE of 30/12/1899
constexpr std::int64_t kTicksPerDay = 864000000;  // ISC_TIME units (1/10000 s) per day

std::string upperAscii(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

bool sameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

// A line of the server's message that only names the position inside the
// block a counted statement runs in (see Statement::SetCountRows).
bool isWrapperPosition(std::string_view line) { return line.rfind("At block line:", 0) == 0; }

[[noreturn]] void raiseStatus(const ISC_STATUS* vector, bool wrapped = false) {
    std::string message;
    char buf[1024];
    const ISC_STATUS* pv = vector;
    while (fb_interpret(buf, sizeof buf, &pv) > 0) {
        std::string_view text(buf);
        std::string kept;
        if (wrapped) {
            // The message of a counted statement reads as the plain statement's.
            while (!text.empty()) {
                const std::size_t eol = text.find('\n');
                const std::string_view line = text.substr(0, eol);
                if (!isWrapperPosition(line)) {
                    if (!kept.empty()) kept += '\n';
                    kept += line;
                }
                text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
            }
            if (kept.empty()) continue;
            text = kept;
        }
        if (!message.empty()) message += '\n';
        message += text;
    }
    std::vector<std::int64_t> codes;
    for (const ISC_STATUS* p = vector; *p != isc_arg_end;) {
        ISC_STATUS kind = *p++;
        switch (kind) {
            case isc_arg_gds:
                // The block's own position is no part of the statement's error.
                if (wrapped && *p == isc_stack_trace && p[1] == isc_arg_string &&
                    isWrapperPosition(reinterpret_cast<const char*>(p[2]))) {
                    p += 3;
                    break;
                }
                codes.push_back(static_cast<std::int64_t>(*p++));
                break;
            case isc_arg_cstring: p += 2; break;
            default: ++p; break;
        }
    }
    int sqlCode = static_cast<int>(isc_sqlcode(vector));
    std::int64_t first = codes.empty() ? 0 : codes.front();
    throw EDatabaseError(rtl::ToUtf8Lenient(message), sqlCode, first, std::move(codes));
}

inline void check() {
    auto& s = st();
    if (s.getState() & IStatus::STATE_ERRORS) raiseStatus(s.getErrors());
}

// Appends ISO8859-1 bytes as UTF-8.
inline void appendLatin1(std::string& out, const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    // Fast path: plain ASCII runs are copied as they are.
    while (i < n) {
        std::size_t j = i;
        while (j < n && p[j] < 0x80) ++j;
        if (j > i) out.append(reinterpret_cast<const char*>(p + i), j - i);
        if (j >= n) break;
        unsigned char c = p[j];
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        i = j + 1;
    }
}

rtl::TDateTime fromIsc(ISC_DATE date, ISC_TIME time) {
    double days = static_cast<double>(static_cast<std::int64_t>(date) - kDateOffset);
    double frac = static_cast<double>(time) / static_cast<double>(kTicksPerDay);
    return days < 0 ? days - frac : days + frac;
}

void toIsc(rtl::TDateTime dt, ISC_DATE& date, ISC_TIME& time) {
    double whole = std::trunc(dt);
    double frac = std::fabs(dt - whole);
    std::int64_t days = static_cast<std::int64_t>(whole);
    std::int64_t ticks = std::llround(frac * static_cast<double>(kTicksPerDay));
    if (ticks >= kTicksPerDay) {
        ticks -= kTicksPerDay;
        days += dt < 0 ? -1 : 1;
    }
    date = static_cast<ISC_DATE>(days + kDateOffset);
    time = static_cast<ISC_TIME>(ticks);
}

const std::int64_t kPow10[] = {1,
                               10,
                               100,
                               1000,
                               10000,
                               100000,
                               1000000,
                               10000000,
                               100000000,
                               1000000000,
                               10000000000LL,
                               100000000000LL,
                               1000000000000LL,
                               10000000000000LL,
                               100000000000000LL,
                               1000000000000000LL,
                               10000000000000000LL,
                               100000000000000000LL,
                               1000000000000000000LL};

double pow10d(int n) { return n <= 18 ? static_cast<double>(kPow10[n]) : std::pow(10.0, n); }

// When a literal, a quoted name or a comment starts at i: the position right
// after it (the end of the text when it is not closed); otherwise i.
std::size_t skipLiteralOrComment(const std::string& sql, std::size_t i) {
    const std::size_t n = sql.size();
    const char c = sql[i];
    std::size_t j = i;
    if (c == '\'' || c == '"') {
        j = sql.find(c, i + 1);
        j = (j == std::string::npos) ? n : j + 1;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
        j = sql.find('\n', i);
        j = (j == std::string::npos) ? n : j;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
        j = sql.find("*/", i + 2);
        j = (j == std::string::npos) ? n : j + 2;
    }
    return j;
}

// Splits the statement text into the text sent to the server and the parameter names.
void parseParams(const std::string& sql, std::string& processed, std::vector<std::string>& names,
                 std::vector<int>& slots) {
    processed.clear();
    names.clear();
    slots.clear();
    processed.reserve(sql.size());
    const std::size_t n = sql.size();
    auto isStart = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    auto isPart = [&](char c) { return isStart(c) || (c >= '0' && c <= '9') || c == '$'; };
    std::size_t i = 0;
    while (i < n) {
        char c = sql[i];
        if (std::size_t j = skipLiteralOrComment(sql, i); j != i) {
            processed.append(sql, i, j - i);
            i = j;
        } else if (c == ':' && i + 1 < n && isStart(sql[i + 1])) {
            std::size_t j = i + 1;
            while (j < n && isPart(sql[j])) ++j;
            std::string_view name(sql.data() + i + 1, j - i - 1);
            int idx = -1;
            for (std::size_t k = 0; k < names.size(); ++k)
                if (sameTextAscii(names[k], name)) { idx = static_cast<int>(k); break; }
            if (idx < 0) {
                idx = static_cast<int>(names.size());
                names.emplace_back(name);
            }
            slots.push_back(idx);
            processed.push_back('?');
            i = j;
        } else {
            processed.push_back(c);
            ++i;
        }
    }
}

struct TpbName {
    const char* name;
    unsigned char tag;
    int arg;  // 0 none, 1 integer, 2 table name
};

const TpbName kTpbNames[] = {
    {"consistency", isc_tpb_consistency, 0},   {"concurrency", isc_tpb_concurrency, 0},
    {"shared", isc_tpb_shared, 0},             {"protected", isc_tpb_protected, 0},
    {"exclusive", isc_tpb_exclusive, 0},       {"wait", isc_tpb_wait, 0},
    {"nowait", isc_tpb_nowait, 0},             {"read", isc_tpb_read, 0},
    {"write", isc_tpb_write, 0},               {"lock_read", isc_tpb_lock_read, 2},
    {"lock_write", isc_tpb_lock_write, 2},     {"verb_time", isc_tpb_verb_time, 0},
    {"commit_time", isc_tpb_commit_time, 0},   {"ignore_limbo", isc_tpb_ignore_limbo, 0},
    {"read_committed", isc_tpb_read_committed, 0}, {"autocommit", isc_tpb_autocommit, 0},
    {"rec_version", isc_tpb_rec_version, 0},   {"no_rec_version", isc_tpb_no_rec_version, 0},
    {"restart_requests", isc_tpb_restart_requests, 0}, {"no_auto_undo", isc_tpb_no_auto_undo, 0},
    {"lock_timeout", isc_tpb_lock_timeout, 1},
};

struct ParsedParam {
    std::string name;   // lower case, prefix removed
    std::string value;
    bool hasValue = false;
};

ParsedParam parseLine(std::string_view line, std::string_view prefix) {
    ParsedParam p;
    std::string s = trim(line);
    auto eq = s.find('=');
    std::string name = trim(std::string_view(s).substr(0, eq));
    if (eq != std::string::npos) {
        p.value = trim(std::string_view(s).substr(eq + 1));
        p.hasValue = true;
    }
    for (auto& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (name.rfind(prefix, 0) == 0) name.erase(0, prefix.size());
    p.name = std::move(name);
    return p;
}

const TpbName* findTpb(const std::string& name) {
    for (const auto& t : kTpbNames)
        if (name == t.name) return &t;
    return nullptr;
}

void checkTpbLine(const std::string& line) {
    ParsedParam p = parseLine(line, "isc_tpb_");
    const TpbName* t = findTpb(p.name);
    if (!t) throw EClientError("Parâmetro de transação desconhecido: " + trim(line));
    if (t->arg == 1) {
        if (!p.hasValue || p.value.empty() ||
            p.value.find_first_not_of("0123456789") != std::string::npos)
            throw EClientError("Valor inválido para o parâmetro de transação: " + trim(line));
    } else if (t->arg == 2) {
        if (!p.hasValue || !IsPlainIdentifier(p.value))
            throw EClientError("Valor inválido para o parâmetro de transação: " + trim(line));
    }
}

enum class DpbKind { UserName, Password, LcCtype, Role, Dialect, ConnectTimeout, Ignore };

struct DpbName {
    const char* name;
    DpbKind kind;
};

const DpbName kDpbNames[] = {
    {"user_name", DpbKind::UserName}, {"user", DpbKind::UserName},
    {"password", DpbKind::Password},  {"lc_ctype", DpbKind::LcCtype},
    {"sql_role_name", DpbKind::Role}, {"role", DpbKind::Role},
    {"sql_dialect", DpbKind::Dialect}, {"connect_timeout", DpbKind::ConnectTimeout},
};

// Fills a DPB builder from the parameter lines.
void fillDpb(IXpbBuilder* dpb, const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        if (trim(line).empty()) continue;
        ParsedParam p = parseLine(line, "isc_dpb_");
        const DpbName* d = nullptr;
        for (const auto& x : kDpbNames)
            if (p.name == x.name) { d = &x; break; }
        if (!d) throw EClientError("Parâmetro de conexão desconhecido: " + p.name);
        switch (d->kind) {
            case DpbKind::UserName: dpb->insertString(&st(), isc_dpb_user_name, p.value.c_str()); break;
            case DpbKind::Password: dpb->insertString(&st(), isc_dpb_password, p.value.c_str()); break;
            case DpbKind::LcCtype: dpb->insertString(&st(), isc_dpb_lc_ctype, p.value.c_str()); break;
            case DpbKind::Role: dpb->insertString(&st(), isc_dpb_sql_role_name, p.value.c_str()); break;
            case DpbKind::Dialect:
                dpb->insertInt(&st(), isc_dpb_sql_dialect, std::atoi(p.value.c_str()));
                break;
            case DpbKind::ConnectTimeout:
                dpb->insertInt(&st(), isc_dpb_connect_timeout, std::atoi(p.value.c_str()));
                break;
            case DpbKind::Ignore: break;
        }
        check();
    }
}

struct XpbHolder {
    IXpbBuilder* b = nullptr;
    ~XpbHolder() {
        if (b) b->dispose();
    }
};

FieldType fieldTypeOf(unsigned t, int scale) {
    switch (t) {
        case SQL_SHORT: return scale < 0 ? FieldType::Numeric : FieldType::SmallInt;
        case SQL_LONG: return scale < 0 ? FieldType::Numeric : FieldType::Integer;
        case SQL_INT64: return scale < 0 ? FieldType::Numeric : FieldType::BigInt;
        case SQL_FLOAT: return FieldType::Float;
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return FieldType::Double;
        case SQL_TEXT: return FieldType::Char;
        case SQL_VARYING: return FieldType::VarChar;
        case SQL_TYPE_DATE: return FieldType::Date;
        case SQL_TYPE_TIME: return FieldType::Time;
        case SQL_TIMESTAMP: return FieldType::Timestamp;
        case SQL_BLOB: return FieldType::Blob;
        case SQL_BOOLEAN: return FieldType::Boolean;
        default: return FieldType::Unknown;
    }
}

StatementType statementTypeOf(unsigned t) {
    switch (t) {
        case isc_info_sql_stmt_select: return StatementType::Select;
        case isc_info_sql_stmt_insert: return StatementType::Insert;
        case isc_info_sql_stmt_update: return StatementType::Update;
        case isc_info_sql_stmt_delete: return StatementType::Delete;
        case isc_info_sql_stmt_ddl: return StatementType::DDL;
        case isc_info_sql_stmt_get_segment: return StatementType::GetSegment;
        case isc_info_sql_stmt_put_segment: return StatementType::PutSegment;
        case isc_info_sql_stmt_exec_procedure: return StatementType::ExecProcedure;
        case isc_info_sql_stmt_start_trans: return StatementType::StartTrans;
        case isc_info_sql_stmt_commit: return StatementType::Commit;
        case isc_info_sql_stmt_rollback: return StatementType::Rollback;
        case isc_info_sql_stmt_select_for_upd: return StatementType::SelectForUpdate;
        case isc_info_sql_stmt_set_generator: return StatementType::SetGenerator;
        case isc_info_sql_stmt_savepoint: return StatementType::SavePoint;
        default: return StatementType::Unknown;
    }
}

// Layout of one field of a message.
struct Slot {
    unsigned type = 0;       // null bit removed
    int scale = 0;
    int subType = 0;
    unsigned length = 0;
    unsigned charSet = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

void describe(IMessageMetadata* meta, std::vector<ColumnInfo>* infos, std::vector<Slot>& slots) {
    unsigned count = meta->getCount(&st());
    check();
    slots.assign(count, Slot{});
    if (infos) infos->assign(count, ColumnInfo{});
    for (unsigned i = 0; i < count; ++i) {
        Slot& s = slots[i];
        s.type = meta->getType(&st(), i) & ~1u;
        s.scale = meta->getScale(&st(), i);
        s.subType = meta->getSubType(&st(), i);
        s.length = meta->getLength(&st(), i);
        s.charSet = meta->getCharSet(&st(), i);
        s.offset = meta->getOffset(&st(), i);
        s.nullOffset = meta->getNullOffset(&st(), i);
        check();
        if (infos) {
            ColumnInfo& c = (*infos)[i];
            const char* f = meta->getField(&st(), i);
            const char* a = meta->getAlias(&st(), i);
            const char* r = meta->getRelation(&st(), i);
            const char* o = meta->getOwner(&st(), i);
            c.nullable = meta->isNullable(&st(), i);
            check();
            c.name = rtl::ToUtf8Lenient(f ? f : "");
            c.alias = rtl::ToUtf8Lenient(a ? a : "");
            if (c.alias.empty()) c.alias = c.name;
            c.relation = rtl::ToUtf8Lenient(r ? r : "");
            c.owner = rtl::ToUtf8Lenient(o ? o : "");
            c.sqlType = s.type;
            c.scale = s.scale;
            c.subType = s.subType;
            c.size = s.length;
            c.charSet = s.charSet;
            c.type = fieldTypeOf(s.type, s.scale);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Errors

EDatabaseError::EDatabaseError(const std::string& message, int sqlCode, std::int64_t gdsCode,
                               std::vector<std::int64_t> gdsCodes)
    : rtl::Exception(message), sqlCode_(sqlCode), gdsCode_(gdsCode), gdsCodes_(std::move(gdsCodes)) {
    if (gdsCodes_.empty() && gdsCode_ != 0) gdsCodes_.push_back(gdsCode_);
}

bool EDatabaseError::HasGdsCode(std::int64_t code) const noexcept {
    return std::find(gdsCodes_.begin(), gdsCodes_.end(), code) != gdsCodes_.end();
}

bool EDatabaseError::IsUpdateConflict() const noexcept {
    return HasGdsCode(gds::update_conflict) || HasGdsCode(gds::deadlock) || HasGdsCode(gds::lock_conflict) ||
           HasGdsCode(gds::concurrent_transaction);
}

bool EDatabaseError::IsUniqueViolation() const noexcept {
    return HasGdsCode(gds::unique_key_violation) || HasGdsCode(gds::no_dup);
}

bool EDatabaseError::IsForeignKeyViolation() const noexcept { return HasGdsCode(gds::foreign_key); }

bool ColumnInfo::IsBinary() const {
    if (type == FieldType::Blob) return subType != 1;
    return IsText() && charSet == kCharSetOctets;
}

// ---------------------------------------------------------------------------
// Implementation objects

struct Database::Impl {
    Database* self = nullptr;
    std::string name;
    std::vector<std::string> params;
    IAttachment* att = nullptr;
    std::function<void()> afterConnect, beforeDisconnect;
    std::vector<Transaction::Impl*> transactions;
    std::vector<Statement::Impl*> statements;
    std::vector<std::unique_ptr<Statement>> cached;  // least recently used first

    IAttachment* attachment() const {
        if (!att) throw EClientError("Banco de dados não conectado");
        return att;
    }
    void releaseServerObjects();
};

struct Transaction::Impl {
    Transaction* self = nullptr;
    Database* db = nullptr;
    std::vector<std::string> params;
    ITransaction* tra = nullptr;
    bool renewOnCommitRetaining = false;
    std::vector<Statement::Impl*> statements;

    Database& database() const {
        if (!db) throw EClientError("Transação sem banco de dados");
        return *db;
    }
    void start();
    ITransaction* active() {
        if (!tra) start();
        return tra;
    }
    void closeCursors();
    void forceRelease();  // rolls back without raising, drops the handle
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

    IStatement* stmt = nullptr;
    StatementType type = StatementType::Unknown;
    IMessageMetadata* inMeta = nullptr;
    IMessageMetadata* outMeta = nullptr;
    std::vector<ColumnInfo> paramInfos;
    std::vector<Slot> inSlots;
    std::vector<unsigned char> inBuf;
    std::vector<ColumnInfo> columns;
    std::vector<Slot> outSlots;
    std::vector<unsigned char> outBuf;
    std::vector<std::string> scratch;

    IResultSet* cursor = nullptr;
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
    IMessageMetadata* countMeta = nullptr;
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
    void wrapForCount(IAttachment* att, ITransaction* tra, const std::string& text);
    void unprepare();
    void closeCursor();
    void releaseServer();  // drops server objects without raising
    void buildInput();
    void setNullRow();
    void bindTransaction(Transaction* t);
    void bindDatabase(Database* d);

    const Slot& out(int col) const {
        if (col < 0 || static_cast<std::size_t>(col) >= outSlots.size())
            throw EClientError("Índice de coluna fora dos limites: " + std::to_string(col));
        return outSlots[col];
    }
    bool isNull(const Slot& s) const {
        return *reinterpret_cast<const short*>(outBuf.data() + s.nullOffset) != 0;
    }
    const unsigned char* data(const Slot& s) const { return outBuf.data() + s.offset; }
    std::int64_t rawInt(const Slot& s) const {
        const unsigned char* p = data(s);
        switch (s.type) {
            case SQL_SHORT: { std::int16_t v; std::memcpy(&v, p, 2); return v; }
            case SQL_LONG: { std::int32_t v; std::memcpy(&v, p, 4); return v; }
            case SQL_INT64: { std::int64_t v; std::memcpy(&v, p, 8); return v; }
            default: return 0;
        }
    }
};

// ---------------------------------------------------------------------------
// Database

void Database::Impl::releaseServerObjects() {
    for (auto* s : statements) s->releaseServer();
    for (auto* t : transactions) t->forceRelease();
}

Database::Database() : impl_(std::make_unique<Impl>()) { impl_->self = this; }

Database::Database(std::string databaseName, std::vector<std::string> params) : Database() {
    impl_->name = std::move(databaseName);
    impl_->params = std::move(params);
}

Database::~Database() {
    impl_->cached.clear();
    try {
        Disconnect();
    } catch (...) {
    }
    if (impl_->att) {
        impl_->att->release();
        impl_->att = nullptr;
    }
    for (auto* s : impl_->statements) s->db = nullptr;
    for (auto* t : impl_->transactions) t->db = nullptr;
}

void Database::SetDatabaseName(std::string name) {
    if (Connected()) Disconnect();
    impl_->name = std::move(name);
}

const std::string& Database::DatabaseName() const { return impl_->name; }

void Database::SetParams(std::vector<std::string> lines) { impl_->params = std::move(lines); }

const std::vector<std::string>& Database::Params() const { return impl_->params; }

void Database::SetParam(std::string_view name, std::string_view value) {
    std::string line = std::string(name) + "=" + std::string(value);
    for (auto& l : impl_->params) {
        auto eq = l.find('=');
        if (sameTextAscii(trim(std::string_view(l).substr(0, eq)), trim(name))) {
            l = line;
            return;
        }
    }
    impl_->params.push_back(line);
}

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
    XpbHolder dpb;
    dpb.b = util()->getXpbBuilder(&st(), IXpbBuilder::DPB, nullptr, 0);
    check();
    fillDpb(dpb.b, impl_->params);
    const unsigned char* buf = dpb.b->getBuffer(&st());
    unsigned len = dpb.b->getBufferLength(&st());
    check();
    IAttachment* att = provider()->attachDatabase(&st(), impl_->name.c_str(), len, buf);
    check();
    impl_->att = att;
    if (impl_->afterConnect) impl_->afterConnect();
}

void Database::Disconnect() {
    if (!impl_->att) return;
    if (impl_->beforeDisconnect) impl_->beforeDisconnect();
    impl_->releaseServerObjects();
    IAttachment* att = impl_->att;
    impl_->att = nullptr;
    att->detach(&st());
    if (st().getState() & IStatus::STATE_ERRORS) {
        att->release();
        check();
    }
}

bool Database::Connected() const { return impl_->att != nullptr; }

void Database::CreateDatabase(std::string_view defaultCharSet, int pageSize) {
    if (impl_->att) throw EClientError("Banco de dados já conectado");
    XpbHolder dpb;
    dpb.b = util()->getXpbBuilder(&st(), IXpbBuilder::DPB, nullptr, 0);
    check();
    fillDpb(dpb.b, impl_->params);
    std::string cs(defaultCharSet);
    if (!cs.empty()) dpb.b->insertString(&st(), isc_dpb_set_db_charset, cs.c_str());
    if (pageSize > 0) dpb.b->insertInt(&st(), isc_dpb_page_size, pageSize);
    dpb.b->insertInt(&st(), isc_dpb_sql_dialect, 3);
    check();
    const unsigned char* buf = dpb.b->getBuffer(&st());
    unsigned len = dpb.b->getBufferLength(&st());
    check();
    IAttachment* att = provider()->createDatabase(&st(), impl_->name.c_str(), len, buf);
    check();
    impl_->att = att;
    if (impl_->afterConnect) impl_->afterConnect();
}

void Database::DropDatabase() {
    IAttachment* att = impl_->attachment();
    if (impl_->beforeDisconnect) impl_->beforeDisconnect();
    impl_->releaseServerObjects();
    att->dropDatabase(&st());
    check();
    impl_->att = nullptr;
}

void Database::ExecuteImmediate(Transaction& tx, std::string_view sql) {
    IAttachment* att = impl_->attachment();
    ITransaction* tra = tx.impl().active();
    std::string text = rtl::Utf8ToLatin1(sql);
    att->execute(&st(), tra, static_cast<unsigned>(text.size()), text.c_str(), SQL_DIALECT_V6, nullptr, nullptr,
                 nullptr, nullptr);
    check();
}

std::int64_t Database::AttachmentId() {
    IAttachment* att = impl_->attachment();
    const unsigned char items[] = {isc_info_attachment_id, isc_info_end};
    unsigned char buf[64] = {};
    att->getInfo(&st(), sizeof items, items, sizeof buf, buf);
    check();
    const unsigned char* p = buf;
    while (p < buf + sizeof buf && *p != isc_info_end) {
        unsigned char item = *p++;
        unsigned len = static_cast<unsigned>(p[0] | (p[1] << 8));
        p += 2;
        if (item == isc_info_attachment_id) {
            std::int64_t v = 0;
            for (unsigned i = 0; i < len && i < 8; ++i) v |= static_cast<std::int64_t>(p[i]) << (8 * i);
            return v;
        }
        p += len;
    }
    throw EClientError("Identificador da conexão indisponível");
}

Statement& Database::CachedStatement(Transaction& tx, const std::string& sql) {
    auto& cached = impl_->cached;
    for (std::size_t i = cached.size(); i-- > 0;) {
        Statement& c = *cached[i];
        // A statement whose transaction is gone is unbound and never matches.
        if (c.impl().tx != &tx || c.SQL() != sql) continue;
        if (i + 1 != cached.size()) std::rotate(cached.begin() + static_cast<std::ptrdiff_t>(i),
                                                cached.begin() + static_cast<std::ptrdiff_t>(i) + 1, cached.end());
        Statement& hit = *cached.back();
        if (hit.Active()) hit.Close();
        hit.ClearParams();
        return hit;
    }
    if (cached.size() >= 32) cached.erase(cached.begin());
    auto c = std::make_unique<Statement>(*this, tx, sql);
    c->SetCountRows(true);
    cached.push_back(std::move(c));
    return *cached.back();
}

void Database::SetAfterConnect(std::function<void()> hook) { impl_->afterConnect = std::move(hook); }
void Database::SetBeforeDisconnect(std::function<void()> hook) { impl_->beforeDisconnect = std::move(hook); }

// ---------------------------------------------------------------------------
// Transaction

void Transaction::Impl::attach(Database* d) {
    db = d;
    if (d) d->impl().transactions.push_back(this);
}

void Transaction::Impl::detach() {
    if (db) {
        auto& v = db->impl().transactions;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    db = nullptr;
}

void Transaction::Impl::start() {
    if (tra) throw EClientError("A transação já está ativa");
    IAttachment* att = database().impl().attachment();
    XpbHolder tpb;
    tpb.b = util()->getXpbBuilder(&st(), IXpbBuilder::TPB, nullptr, 0);
    check();
    for (const auto& line : params) {
        if (trim(line).empty()) continue;
        ParsedParam p = parseLine(line, "isc_tpb_");
        const TpbName* t = findTpb(p.name);
        if (!t) throw EClientError("Parâmetro de transação desconhecido: " + trim(line));
        if (t->arg == 0)
            tpb.b->insertTag(&st(), t->tag);
        else if (t->arg == 1)
            tpb.b->insertInt(&st(), t->tag, std::atoi(p.value.c_str()));
        else
            tpb.b->insertString(&st(), t->tag, upperAscii(p.value).c_str());
        check();
    }
    const unsigned char* buf = tpb.b->getBuffer(&st());
    unsigned len = tpb.b->getBufferLength(&st());
    check();
    ITransaction* t = att->startTransaction(&st(), len, buf);
    check();
    tra = t;
}

void Transaction::Impl::closeCursors() {
    for (auto* s : statements) {
        if (s->cursor || s->singletonOpen) s->closeCursor();
    }
}

void Transaction::Impl::forceRelease() {
    for (auto* s : statements) {
        if (s->cursor) {
            s->cursor->release();
            s->cursor = nullptr;
        }
        s->singletonOpen = s->singletonPending = false;
        s->eof = true;
    }
    if (!tra) return;
    ITransaction* t = tra;
    tra = nullptr;
    t->rollback(&st());
    if (st().getState() & IStatus::STATE_ERRORS) t->release();
}

Transaction::Transaction() : impl_(std::make_unique<Impl>()) { impl_->self = this; }

Transaction::Transaction(Database& db, std::vector<std::string> params) : Transaction() {
    SetParams(std::move(params));
    impl_->attach(&db);
}

Transaction::~Transaction() {
    impl_->forceRelease();
    for (auto* s : impl_->statements) s->tx = nullptr;
    impl_->detach();
}

void Transaction::SetDatabase(Database& db) {
    if (impl_->tra) throw EClientError("Não é possível trocar o banco de uma transação ativa");
    impl_->detach();
    impl_->attach(&db);
}

Database* Transaction::DefaultDatabase() const { return impl_->db; }

void Transaction::SetParams(std::vector<std::string> lines) {
    if (impl_->tra) throw EClientError("Não é possível alterar os parâmetros de uma transação ativa");
    for (const auto& l : lines)
        if (!trim(l).empty()) checkTpbLine(l);
    impl_->params = std::move(lines);
}

const std::vector<std::string>& Transaction::Params() const { return impl_->params; }

std::vector<std::string> Transaction::SplitParams(std::string_view text) {
    std::vector<std::string> out;
    std::size_t b = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r' || text[i] == ',') {
            std::string t = trim(text.substr(b, i - b));
            if (!t.empty()) out.push_back(std::move(t));
            b = i + 1;
        }
    }
    return out;
}

void Transaction::Start() { impl_->start(); }

void Transaction::Commit() {
    if (!impl_->tra) throw EClientError("A transação não está ativa");
    impl_->closeCursors();
    impl_->tra->commit(&st());
    check();
    impl_->tra = nullptr;
}

void Transaction::CommitRetaining() {
    if (!impl_->tra) throw EClientError("A transação não está ativa");
    if (impl_->renewOnCommitRetaining) {
        bool readCommitted = false;
        for (const auto& line : impl_->params)
            readCommitted |= parseLine(line, "isc_tpb_").name == "read_committed";
        bool cursorOpen = false;
        for (const Statement::Impl* s : impl_->statements) cursorOpen |= s->cursor != nullptr;
        if (readCommitted && !cursorOpen) {
            impl_->tra->commit(&st());
            check();
            impl_->tra = nullptr;
            impl_->start();
            return;
        }
    }
    impl_->tra->commitRetaining(&st());
    check();
}

void Transaction::SetRenewOnCommitRetaining(bool on) { impl_->renewOnCommitRetaining = on; }
bool Transaction::RenewOnCommitRetaining() const { return impl_->renewOnCommitRetaining; }

void Transaction::Rollback() {
    if (!impl_->tra) throw EClientError("A transação não está ativa");
    impl_->closeCursors();
    impl_->tra->rollback(&st());
    check();
    impl_->tra = nullptr;
}

void Transaction::RollbackRetaining() {
    if (!impl_->tra) throw EClientError("A transação não está ativa");
    impl_->tra->rollbackRetaining(&st());
    check();
}

bool Transaction::InTransaction() const { return impl_->tra != nullptr; }

// ---------------------------------------------------------------------------
// Statement

void Statement::Impl::bindDatabase(Database* d) {
    if (db) {
        auto& v = db->impl().statements;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    db = d;
    if (d) d->impl().statements.push_back(this);
}

void Statement::Impl::bindTransaction(Transaction* t) {
    if (tx) {
        auto& v = tx->impl().statements;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    tx = t;
    if (t) t->impl().statements.push_back(this);
}

void Statement::Impl::closeCursor() {
    singletonPending = singletonOpen = false;
    eof = true;
    if (!cursor) return;
    IResultSet* c = cursor;
    cursor = nullptr;
    c->close(&st());
    if (st().getState() & IStatus::STATE_ERRORS) {
        c->release();
        check();
    }
}

void Statement::Impl::releaseServer() {
    if (cursor) {
        cursor->release();
        cursor = nullptr;
    }
    singletonPending = singletonOpen = false;
    eof = true;
    if (inMeta) { inMeta->release(); inMeta = nullptr; }
    if (outMeta) { outMeta->release(); outMeta = nullptr; }
    if (countMeta) { countMeta->release(); countMeta = nullptr; }
    wrapped = false;
    countPending = false;
    serial = 0;
    if (stmt) {
        IStatement* s = stmt;
        stmt = nullptr;
        s->free(&st());
        if (st().getState() & IStatus::STATE_ERRORS) s->release();
    }
    type = StatementType::Unknown;
}

void Statement::Impl::unprepare() {
    closeCursor();
    releaseServer();
}

void Statement::Impl::setNullRow() {
    for (const auto& s : outSlots) *reinterpret_cast<short*>(outBuf.data() + s.nullOffset) = -1;
}

void Statement::Impl::prepare() {
    if (stmt) return;
    IAttachment* att = database().impl().attachment();
    ITransaction* tra = transaction().impl().active();
    std::string text = rtl::Utf8ToLatin1(paramCheck ? processed : sql);
    IStatement* s = att->prepare(&st(), tra, static_cast<unsigned>(text.size()), text.c_str(), SQL_DIALECT_V6,
                                 IStatement::PREPARE_PREFETCH_METADATA);
    check();
    stmt = s;
    try {
        type = statementTypeOf(stmt->getType(&st()));
        check();
        // Input message: the server's description, widened so that every value
        // fits and the server does the coercion (and reports truncation itself).
        IMessageMetadata* in = stmt->getInputMetadata(&st());
        check();
        std::vector<Slot> described;
        describe(in, &paramInfos, described);
        IMetadataBuilder* b = in->getBuilder(&st());
        check();
        in->release();
        for (unsigned i = 0; i < described.size(); ++i) {
            unsigned t = described[i].type;
            if (t == SQL_TEXT) {
                b->setType(&st(), i, SQL_VARYING);
            } else if (t == SQL_SHORT || t == SQL_LONG) {
                b->setType(&st(), i, SQL_INT64);
                b->setLength(&st(), i, sizeof(ISC_INT64));
            } else if (t == SQL_FLOAT || t == SQL_D_FLOAT) {
                b->setType(&st(), i, SQL_DOUBLE);
                b->setLength(&st(), i, sizeof(double));
            }
            check();
        }
        inMeta = b->getMetadata(&st());
        b->release();
        check();
        describe(inMeta, nullptr, inSlots);
        inBuf.assign(inMeta->getMessageLength(&st()), 0);
        check();

        outMeta = stmt->getOutputMetadata(&st());
        check();
        describe(outMeta, &columns, outSlots);
        outBuf.assign(outMeta->getMessageLength(&st()), 0);
        check();
        setNullRow();
        if (paramCheck && slotNames.size() != inSlots.size())
            throw EClientError("Número de parâmetros difere do comando preparado");
        if (countRows && outSlots.empty() &&
            (type == StatementType::Insert || type == StatementType::Update || type == StatementType::Delete))
            wrapForCount(att, tra, text);
        static std::atomic<std::uint64_t> preparations{0};
        serial = ++preparations;
    } catch (...) {
        releaseServer();
        throw;
    }
}

namespace {

// The declaration of a block parameter that takes the value of a statement
// parameter the server described as c; empty when there is none to write.
std::string blockParamType(const ColumnInfo& c) {
    struct CharSet {
        unsigned id;
        const char* name;
        unsigned bytesPerChar;
    };
    static const CharSet kCharSets[] = {{0, "NONE", 1},        {1, "OCTETS", 1},     {2, "ASCII", 1},
                                        {3, "UNICODE_FSS", 3}, {4, "UTF8", 4},       {21, "ISO8859_1", 1},
                                        {51, "WIN1250", 1},    {52, "WIN1251", 1},   {53, "WIN1252", 1}};
    const CharSet* cs = nullptr;
    for (const auto& k : kCharSets)
        if (k.id == (c.charSet & 0xFF)) cs = &k;
    auto scaled = [&](const char* plain, int precision) {
        if (c.scale == 0) return std::string(plain);
        return "NUMERIC(" + std::to_string(precision) + "," + std::to_string(-c.scale) + ")";
    };
    switch (c.sqlType) {
        case SQL_TEXT:
        case SQL_VARYING: {
            if (!cs || c.size == 0) return {};
            return std::string(c.sqlType == SQL_TEXT ? "CHAR(" : "VARCHAR(") +
                   std::to_string(c.size / cs->bytesPerChar) + ") CHARACTER SET " + cs->name;
        }
        case SQL_SHORT: return scaled("SMALLINT", 4);
        case SQL_LONG: return scaled("INTEGER", 9);
        case SQL_INT64: return scaled("BIGINT", 18);
        case SQL_FLOAT: return "FLOAT";
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return "DOUBLE PRECISION";
        case SQL_TIMESTAMP: return "TIMESTAMP";
        case SQL_TYPE_DATE: return "DATE";
        case SQL_TYPE_TIME: return "TIME";
        case SQL_BOOLEAN: return "BOOLEAN";
        case SQL_BLOB:
            if (c.subType == 1) return cs ? std::string("BLOB SUB_TYPE TEXT CHARACTER SET ") + cs->name : std::string();
            return "BLOB SUB_TYPE " + std::to_string(c.subType);
        default: return {};
    }
}

// text with every "?" outside literals and comments written as ":P<n>", n
// counting from 0 in the order they appear.
std::string namedPlaceholders(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    const std::size_t n = text.size();
    int k = 0;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = skipLiteralOrComment(text, i);
        if (j == i && text[i] == '?') {
            out += ":P" + std::to_string(k++);
            ++i;
            continue;
        }
        if (j == i) j = i + 1;
        out.append(text, i, j - i);
        i = j;
    }
    return out;
}

}  // namespace

void Statement::Impl::wrapForCount(IAttachment* att, ITransaction* tra, const std::string& text) {
    std::string params;
    for (std::size_t i = 0; i < paramInfos.size(); ++i) {
        const std::string t = blockParamType(paramInfos[i]);
        if (t.empty()) return;  // a parameter of a type the block cannot declare: plain execution
        params += (i ? ", P" : "P") + std::to_string(i) + " " + t + " = ?";
    }
    std::string body = namedPlaceholders(text);
    while (!body.empty() && (static_cast<unsigned char>(body.back()) <= ' ' || body.back() == ';')) body.pop_back();
    const std::string block = "EXECUTE BLOCK" + (params.empty() ? std::string() : " (" + params + ")") +
                              " RETURNS (RC$ INTEGER) AS BEGIN\n" + body + "\n;RC$ = ROW_COUNT; SUSPEND; END";
    IStatement* w = att->prepare(&st(), tra, static_cast<unsigned>(block.size()), block.c_str(), SQL_DIALECT_V6,
                                 IStatement::PREPARE_PREFETCH_METADATA);
    if (st().getState() & IStatus::STATE_ERRORS) return;  // the server refused the block: plain execution
    IMessageMetadata* m = w->getOutputMetadata(&st());
    if (st().getState() & IStatus::STATE_ERRORS) {
        w->free(&st());
        return;
    }
    IStatement* plain = stmt;
    stmt = w;
    plain->free(&st());
    if (st().getState() & IStatus::STATE_ERRORS) plain->release();
    countMeta = m;
    countBuf.assign(countMeta->getMessageLength(&st()), 0);
    wrapped = true;
}

void Statement::Impl::buildInput() {
    if (inSlots.empty()) return;
    // Texts are converted first so that a value longer than the described
    // length widens the message instead of being cut.
    scratch.resize(inSlots.size());
    bool widen = false;
    for (std::size_t i = 0; i < inSlots.size(); ++i) {
        const Slot& s = inSlots[i];
        const rtl::Variant& v = paramCheck ? values[slotNames[i]] : values[i];
        if (s.type != SQL_VARYING && s.type != SQL_BLOB) continue;
        if (rtl::VarIsNullOrEmpty(v)) continue;
        std::string& out = scratch[i];
        bool raw = (s.type == SQL_VARYING && s.charSet == kCharSetOctets) || (s.type == SQL_BLOB && s.subType != 1);
        if (raw) out = v.AsString();
        else out = rtl::Utf8ToLatin1(v.AsString());
        if (s.type == SQL_VARYING && out.size() > s.length) {
            if (out.size() > 32765) throw EClientError("Texto longo demais para um parâmetro");
            widen = true;
        }
    }
    if (widen) {
        IMetadataBuilder* b = inMeta->getBuilder(&st());
        check();
        for (std::size_t i = 0; i < inSlots.size(); ++i) {
            const Slot& s = inSlots[i];
            const rtl::Variant& v = paramCheck ? values[slotNames[i]] : values[i];
            if (s.type == SQL_VARYING && !rtl::VarIsNullOrEmpty(v) && scratch[i].size() > s.length) {
                b->setLength(&st(), static_cast<unsigned>(i), static_cast<unsigned>(scratch[i].size()));
                check();
            }
        }
        IMessageMetadata* m = b->getMetadata(&st());
        b->release();
        check();
        inMeta->release();
        inMeta = m;
        describe(inMeta, nullptr, inSlots);
        inBuf.assign(inMeta->getMessageLength(&st()), 0);
        check();
    }
    for (std::size_t i = 0; i < inSlots.size(); ++i) {
        const Slot& s = inSlots[i];
        const rtl::Variant& v = paramCheck ? values[slotNames[i]] : values[i];
        short* nul = reinterpret_cast<short*>(inBuf.data() + s.nullOffset);
        unsigned char* p = inBuf.data() + s.offset;
        if (rtl::VarIsNullOrEmpty(v)) {
            *nul = -1;
            continue;
        }
        *nul = 0;
        switch (s.type) {
            case SQL_VARYING: {
                const std::string& t = scratch[i];
                std::uint16_t len = static_cast<std::uint16_t>(t.size());
                std::memcpy(p, &len, 2);
                std::memcpy(p + 2, t.data(), t.size());
                break;
            }
            case SQL_INT64: {
                std::int64_t out = 0;
                if (s.scale == 0) {
                    out = v.AsInt64();
                } else {
                    int sc = -s.scale;
                    if (v.Type() == rtl::VarType::Currency) {
                        std::int64_t raw = v.AsCurrency().raw;
                        if (sc >= 4) out = raw * kPow10[sc - 4];
                        else {
                            long double q = static_cast<long double>(raw) / kPow10[4 - sc];
                            out = static_cast<std::int64_t>(std::llround(q));
                        }
                    } else if (v.Type() == rtl::VarType::Integer || v.Type() == rtl::VarType::Int64 ||
                               v.Type() == rtl::VarType::Boolean) {
                        out = v.AsInt64() * kPow10[std::min(sc, 18)];
                    } else {
                        out = std::llround(static_cast<long double>(v.AsDouble()) * pow10d(sc));
                    }
                }
                std::memcpy(p, &out, 8);
                break;
            }
            case SQL_DOUBLE: {
                double d = v.AsDouble();
                std::memcpy(p, &d, 8);
                break;
            }
            case SQL_TIMESTAMP: {
                ISC_DATE d;
                ISC_TIME t;
                toIsc(v.AsDateTime(), d, t);
                std::memcpy(p, &d, 4);
                std::memcpy(p + 4, &t, 4);
                break;
            }
            case SQL_TYPE_DATE: {
                ISC_DATE d;
                ISC_TIME t;
                toIsc(v.AsDateTime(), d, t);
                std::memcpy(p, &d, 4);
                break;
            }
            case SQL_TYPE_TIME: {
                ISC_DATE d;
                ISC_TIME t;
                toIsc(rtl::TimeOf(v.AsDateTime()), d, t);
                std::memcpy(p, &t, 4);
                break;
            }
            case SQL_BOOLEAN: {
                FB_BOOLEAN b = v.AsBoolean() ? FB_TRUE : FB_FALSE;
                std::memcpy(p, &b, sizeof b);
                break;
            }
            case SQL_BLOB: {
                ISC_QUAD id{};
                IAttachment* att = database().impl().attachment();
                IBlob* blob = att->createBlob(&st(), transaction().impl().active(), &id, 0, nullptr);
                check();
                const std::string& t = scratch[i];
                std::size_t pos = 0;
                while (pos < t.size()) {
                    unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(t.size() - pos, 32768));
                    blob->putSegment(&st(), chunk, t.data() + pos);
                    if (st().getState() & IStatus::STATE_ERRORS) {
                        blob->release();
                        check();
                    }
                    pos += chunk;
                }
                blob->close(&st());
                if (st().getState() & IStatus::STATE_ERRORS) {
                    blob->release();
                    check();
                }
                std::memcpy(p, &id, sizeof id);
                break;
            }
            case SQL_NULL: break;
            default: throw EClientError("Tipo de parâmetro não suportado");
        }
    }
}

Statement::Statement(Database& db, Transaction& tx) : impl_(std::make_unique<Impl>()) {
    impl_->bindDatabase(&db);
    impl_->bindTransaction(&tx);
}

Statement::Statement(Database& db, Transaction& tx, std::string sql) : Statement(db, tx) { SetSQL(std::move(sql)); }

Statement::~Statement() {
    try {
        impl_->closeCursor();
    } catch (...) {
    }
    impl_->releaseServer();
    impl_->bindTransaction(nullptr);
    impl_->bindDatabase(nullptr);
}

Database& Statement::GetDatabase() const { return impl_->database(); }
Transaction& Statement::GetTransaction() const { return impl_->transaction(); }

void Statement::SetTransaction(Transaction& tx) {
    impl_->closeCursor();
    impl_->bindTransaction(&tx);
}

void Statement::SetSQL(std::string sql) {
    impl_->unprepare();
    impl_->sql = std::move(sql);
    parseParams(impl_->sql, impl_->processed, impl_->names, impl_->slotNames);
    impl_->values.assign(impl_->names.size(), rtl::Variant::Null());
    impl_->rowsAffected = -1;
    impl_->countPending = false;
}

const std::string& Statement::SQL() const { return impl_->sql; }
const std::string& Statement::ProcessedSQL() const { return impl_->paramCheck ? impl_->processed : impl_->sql; }

void Statement::SetParamCheck(bool on) {
    if (on == impl_->paramCheck) return;
    impl_->unprepare();
    impl_->paramCheck = on;
    if (!on) {
        impl_->names.clear();
        impl_->slotNames.clear();
        impl_->values.clear();
    } else {
        parseParams(impl_->sql, impl_->processed, impl_->names, impl_->slotNames);
        impl_->values.assign(impl_->names.size(), rtl::Variant::Null());
    }
}

bool Statement::ParamCheck() const { return impl_->paramCheck; }

void Statement::Prepare() {
    impl_->prepare();
    if (!impl_->paramCheck) impl_->values.resize(impl_->inSlots.size(), rtl::Variant::Null());
}

void Statement::Unprepare() { impl_->unprepare(); }
bool Statement::Prepared() const { return impl_->stmt != nullptr; }
std::uint64_t Statement::PrepareSerial() const { return impl_->serial; }

StatementType Statement::Type() {
    Prepare();
    return impl_->type;
}

int Statement::ParamCount() const { return static_cast<int>(impl_->names.size()); }
const std::vector<std::string>& Statement::ParamNames() const { return impl_->names; }

int Statement::FindParam(std::string_view name) const {
    for (std::size_t i = 0; i < impl_->names.size(); ++i)
        if (sameTextAscii(impl_->names[i], name)) return static_cast<int>(i);
    return -1;
}

void Statement::SetParam(std::string_view name, const rtl::Variant& value) {
    int i = FindParam(name);
    if (i < 0) throw EClientError("Parâmetro " + std::string(name) + " não encontrado");
    impl_->values[i] = value;
}

void Statement::SetParam(int index, const rtl::Variant& value) {
    if (index < 0 || static_cast<std::size_t>(index) >= impl_->values.size())
        throw EClientError("Índice de parâmetro fora dos limites: " + std::to_string(index));
    impl_->values[index] = value;
}

rtl::Variant Statement::Param(std::string_view name) const {
    int i = FindParam(name);
    if (i < 0) throw EClientError("Parâmetro " + std::string(name) + " não encontrado");
    return impl_->values[i];
}

void Statement::ClearParams() {
    for (auto& v : impl_->values) v = rtl::Variant::Null();
}

const ColumnInfo& Statement::ParamInfo(int index) {
    Prepare();
    if (index < 0 || static_cast<std::size_t>(index) >= impl_->values.size())
        throw EClientError("Índice de parâmetro fora dos limites: " + std::to_string(index));
    if (!impl_->paramCheck) return impl_->paramInfos[index];
    for (std::size_t i = 0; i < impl_->slotNames.size(); ++i)
        if (impl_->slotNames[i] == index) return impl_->paramInfos[i];
    throw EClientError("Parâmetro sem posição no comando");
}

void Statement::Execute() {
    Prepare();
    if (impl_->type == StatementType::Select || impl_->type == StatementType::SelectForUpdate) {
        Open();
        return;
    }
    impl_->closeCursor();
    ITransaction* tra = impl_->transaction().impl().active();
    impl_->buildInput();
    impl_->rowsAffected = -1;
    impl_->countPending = false;
    unsigned char* in = impl_->inSlots.empty() ? nullptr : impl_->inBuf.data();
    if (impl_->wrapped) {
        impl_->stmt->execute(&st(), tra, impl_->inMeta, in, impl_->countMeta, impl_->countBuf.data());
        if (st().getState() & IStatus::STATE_ERRORS) raiseStatus(st().getErrors(), true);
        const unsigned char* b = impl_->countBuf.data();
        std::int32_t n = 0;
        if (*reinterpret_cast<const short*>(b + impl_->countMeta->getNullOffset(&st(), 0)) == 0)
            std::memcpy(&n, b + impl_->countMeta->getOffset(&st(), 0), sizeof n);
        impl_->rowsAffected = n;
        return;
    }
    bool hasOut = !impl_->outSlots.empty();
    impl_->stmt->execute(&st(), tra, impl_->inMeta, in, hasOut ? impl_->outMeta : nullptr,
                         hasOut ? impl_->outBuf.data() : nullptr);
    check();
    impl_->countPending = true;
    if (hasOut) {
        impl_->singletonPending = impl_->singletonOpen = true;
        impl_->eof = false;
    }
}

std::int64_t Statement::RowsAffected() const {
    // Asked of the server only when wanted: most statements never read it.
    if (impl_->countPending && impl_->stmt) {
        impl_->countPending = false;
        ISC_UINT64 n = impl_->stmt->getAffectedRecords(&st());
        impl_->rowsAffected = (st().getState() & IStatus::STATE_ERRORS) ? -1 : static_cast<std::int64_t>(n);
    }
    return impl_->rowsAffected;
}

void Statement::SetCountRows(bool on) {
    if (on == impl_->countRows) return;
    impl_->unprepare();
    impl_->countRows = on;
}

bool Statement::CountsWithExecution() {
    Prepare();
    return impl_->wrapped;
}

void Statement::Open() {
    Prepare();
    impl_->closeCursor();
    if (impl_->type != StatementType::Select && impl_->type != StatementType::SelectForUpdate) {
        if (impl_->outSlots.empty()) throw EClientError("O comando não retorna linhas");
        Execute();  // the row stays in the buffer until the first Fetch
        return;
    }
    impl_->countPending = false;
    ITransaction* tra = impl_->transaction().impl().active();
    impl_->buildInput();
    IResultSet* c = impl_->stmt->openCursor(&st(), tra, impl_->inMeta,
                                         impl_->inSlots.empty() ? nullptr : impl_->inBuf.data(), impl_->outMeta, 0);
    check();
    impl_->cursor = c;
    impl_->eof = false;
    impl_->setNullRow();
}

bool Statement::Fetch() {
    Impl& m = *impl_;
    if (m.cursor) {
        int r = m.cursor->fetchNext(&st(), m.outBuf.data());
        if (r == IStatus::RESULT_OK) return true;
        check();
        m.eof = true;
        m.setNullRow();
        return false;
    }
    if (m.singletonOpen) {
        if (m.singletonPending) {
            m.singletonPending = false;
            return true;
        }
        m.eof = true;
        m.setNullRow();
        return false;
    }
    throw EClientError("Nenhum cursor aberto");
}

bool Statement::Eof() const { return impl_->eof; }
bool Statement::Active() const { return impl_->cursor != nullptr || impl_->singletonOpen; }
void Statement::Close() { impl_->closeCursor(); }

int Statement::ColumnCount() {
    Prepare();
    return static_cast<int>(impl_->columns.size());
}

const std::vector<ColumnInfo>& Statement::Columns() {
    Prepare();
    return impl_->columns;
}

const ColumnInfo& Statement::Column(int index) {
    Prepare();
    if (index < 0 || static_cast<std::size_t>(index) >= impl_->columns.size())
        throw EClientError("Índice de coluna fora dos limites: " + std::to_string(index));
    return impl_->columns[index];
}

int Statement::FindColumn(std::string_view alias) {
    Prepare();
    for (std::size_t i = 0; i < impl_->columns.size(); ++i)
        if (sameTextAscii(impl_->columns[i].alias, alias)) return static_cast<int>(i);
    return -1;
}

int Statement::ColumnIndex(std::string_view alias) {
    int i = FindColumn(alias);
    if (i < 0) throw EClientError("Coluna " + std::string(alias) + " não encontrada");
    return i;
}

bool Statement::IsNull(int col) const { return impl_->isNull(impl_->out(col)); }

rtl::Variant Statement::Value(int col) const {
    const Impl& m = *impl_;
    const Slot& s = m.out(col);
    if (m.isNull(s)) return rtl::Variant::Null();
    const unsigned char* p = m.data(s);
    switch (s.type) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            std::int64_t v = m.rawInt(s);
            if (s.scale == 0) {
                if (s.type == SQL_INT64) return rtl::Variant(v);
                return rtl::Variant(static_cast<int>(v));
            }
            if (s.scale >= -4) {
                std::int64_t mult = kPow10[4 + s.scale];
                if (v <= std::numeric_limits<std::int64_t>::max() / mult &&
                    v >= std::numeric_limits<std::int64_t>::min() / mult)
                    return rtl::Variant(rtl::Currency::FromRaw(v * mult));
            }
            return rtl::Variant(static_cast<double>(static_cast<long double>(v) / pow10d(-s.scale)));
        }
        case SQL_FLOAT: { float f; std::memcpy(&f, p, 4); return rtl::Variant(static_cast<double>(f)); }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: { double d; std::memcpy(&d, p, 8); return rtl::Variant(d); }
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TIMESTAMP: return rtl::Variant::FromDate(AsDateTime(col));
        case SQL_BOOLEAN: return rtl::Variant(*p != 0);
        case SQL_TEXT:
        case SQL_VARYING: {
            std::string out;
            ReadString(col, out);
            return rtl::Variant(std::move(out));
        }
        case SQL_BLOB: return rtl::Variant(ReadBlob(col));
        default: throw EClientError("Tipo de coluna não suportado");
    }
}

rtl::Variant Statement::Value(std::string_view alias) const {
    for (std::size_t i = 0; i < impl_->columns.size(); ++i)
        if (sameTextAscii(impl_->columns[i].alias, alias)) return Value(static_cast<int>(i));
    throw EClientError("Coluna " + std::string(alias) + " não encontrada");
}

std::int64_t Statement::AsInt64(int col) const {
    const Impl& m = *impl_;
    const Slot& s = m.out(col);
    if (m.isNull(s)) return 0;
    switch (s.type) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            std::int64_t v = m.rawInt(s);
            if (s.scale == 0) return v;
            return std::llround(static_cast<long double>(v) / pow10d(-s.scale));
        }
        case SQL_BOOLEAN: return *m.data(s) ? 1 : 0;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return std::llround(AsDouble(col));
        default: return Value(col).AsInt64();
    }
}

int Statement::AsInteger(int col) const { return static_cast<int>(AsInt64(col)); }

double Statement::AsDouble(int col) const {
    const Impl& m = *impl_;
    const Slot& s = m.out(col);
    if (m.isNull(s)) return 0.0;
    const unsigned char* p = m.data(s);
    switch (s.type) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            std::int64_t v = m.rawInt(s);
            if (s.scale == 0) return static_cast<double>(v);
            return static_cast<double>(static_cast<long double>(v) / pow10d(-s.scale));
        }
        case SQL_FLOAT: { float f; std::memcpy(&f, p, 4); return f; }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: { double d; std::memcpy(&d, p, 8); return d; }
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TIMESTAMP: return AsDateTime(col);
        default: return Value(col).AsDouble();
    }
}

rtl::Currency Statement::AsCurrency(int col) const {
    const Impl& m = *impl_;
    const Slot& s = m.out(col);
    if (m.isNull(s)) return {};
    switch (s.type) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            std::int64_t v = m.rawInt(s);
            if (s.scale >= -4) return rtl::Currency::FromRaw(v * kPow10[4 + s.scale]);
            return rtl::Currency::FromLongDouble(static_cast<long double>(v) / pow10d(-s.scale));
        }
        default: return rtl::Currency::FromDouble(AsDouble(col));
    }
}

rtl::TDateTime Statement::AsDateTime(int col) const {
    const Impl& m = *impl_;
    const Slot& s = m.out(col);
    if (m.isNull(s)) return 0.0;
    const unsigned char* p = m.data(s);
    switch (s.type) {
        case SQL_TIMESTAMP: {
            ISC_DATE d;
            ISC_TIME t;
            std::memcpy(&d, p, 4);
            std::memcpy(&t, p + 4, 4);
            return fromIsc(d, t);
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, p, 4);
            return fromIsc(d, 0);
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            std::memcpy(&t, p, 4);
            return static_cast<double>(t) / static_cast<double>(kTicksPerDay);
        }
        default: return Value(col).AsDateTime();
    }
}

bool Statement::AsBoolean(int col) const {
    const Impl& m = *impl_;
    const Slot& s = m.out(col);
    if (m.isNull(s)) return false;
    if (s.type == SQL_BOOLEAN) return *m.data(s) != 0;
    return Value(col).AsBoolean();
}

std::string Statement::AsString(int col) const {
    std::string out;
    const Slot& s = impl_->out(col);
    if (s.type == SQL_TEXT || s.type == SQL_VARYING) {
        ReadString(col, out);
        return out;
    }
    if (impl_->isNull(s)) return out;
    if (s.type == SQL_BLOB) return ReadBlob(col);
    return Value(col).AsString();
}

bool Statement::ReadString(int col, std::string& out) const {
    const Impl& m = *impl_;
    const Slot& s = m.out(col);
    out.clear();
    if (m.isNull(s)) return false;
    const unsigned char* p = m.data(s);
    std::size_t len;
    if (s.type == SQL_VARYING) {
        std::uint16_t l;
        std::memcpy(&l, p, 2);
        len = l;
        p += 2;
    } else if (s.type == SQL_TEXT) {
        len = s.length;
    } else {
        if (s.type == SQL_BLOB) out = ReadBlob(col);
        else out = Value(col).AsString();
        return true;
    }
    if (s.charSet == kCharSetOctets) out.assign(reinterpret_cast<const char*>(p), len);
    else appendLatin1(out, p, len);
    return true;
}

std::string Statement::ReadBlob(int col) const {
    const Impl& m = *impl_;
    const Slot& s = m.out(col);
    if (m.isNull(s)) return {};
    if (s.type != SQL_BLOB) return AsString(col);
    ISC_QUAD id;
    std::memcpy(&id, m.data(s), sizeof id);
    IAttachment* att = m.database().impl().attachment();
    IBlob* blob = att->openBlob(&st(), m.transaction().impl().active(), &id, 0, nullptr);
    check();
    std::string raw;
    char buf[32768];
    for (;;) {
        unsigned got = 0;
        int r = blob->getSegment(&st(), sizeof buf, buf, &got);
        if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT) {
            raw.append(buf, got);
            continue;
        }
        if (r == IStatus::RESULT_NO_DATA) break;
        blob->release();
        check();
        throw EClientError("Erro lendo blob");
    }
    blob->close(&st());
    if (st().getState() & IStatus::STATE_ERRORS) {
        blob->release();
        check();
    }
    if (s.subType == 1 && s.charSet != kCharSetOctets) {
        std::string out;
        out.reserve(raw.size());
        appendLatin1(out, reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
        return out;
    }
    return raw;
}

// ---------------------------------------------------------------------------
// Generators

bool IsPlainIdentifier(std::string_view name) {
    if (name.empty() || name.size() > 63) return false;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '$') return false;
    return true;
}

std::string GenIdSql(std::string_view generator, std::int64_t increment) {
    if (!IsPlainIdentifier(generator))
        throw EClientError("Nome de gerador inválido: " + std::string(generator));
    return "select gen_id(" + upperAscii(generator) + "," + std::to_string(increment) + ") from rdb$database ";
}

std::int64_t GenId(Database& db, Transaction& tx, std::string_view generator, std::int64_t increment) {
    Statement q(db, tx, GenIdSql(generator, increment));
    q.Open();
    if (!q.Fetch()) throw EClientError("O gerador não retornou valor");
    return q.AsInt64(0);
}

}  // namespace db
