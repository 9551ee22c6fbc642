// Statements: preparation, parameters, execution (plain or counted), cursors
// and the values of the current row.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "db/Firebird.h"
#include "db/FirebirdParams.h"
#include "db/FirebirdText.h"
#include "db/Firebird_p.h"
#include "rtl/CodePage.h"

namespace db {

using namespace fb;

namespace {

// Expects the type without its null flag, as describe strips it. An SQL_LONG with scale -2 is
// Numeric, and with scale 0 Integer.
FieldType fieldTypeOf(unsigned t, int scale) {
    switch (t) {
        case SQL_SHORT:
            return scale < 0 ? FieldType::Numeric : FieldType::SmallInt;
        case SQL_LONG:
            return scale < 0 ? FieldType::Numeric : FieldType::Integer;
        case SQL_INT64:
            return scale < 0 ? FieldType::Numeric : FieldType::BigInt;
        case SQL_FLOAT:
            return FieldType::Float;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return FieldType::Double;
        case SQL_TEXT:
            return FieldType::Char;
        case SQL_VARYING:
            return FieldType::VarChar;
        case SQL_TYPE_DATE:
            return FieldType::Date;
        case SQL_TYPE_TIME:
            return FieldType::Time;
        case SQL_TIMESTAMP:
            return FieldType::Timestamp;
        case SQL_BLOB:
            return FieldType::Blob;
        case SQL_BOOLEAN:
            return FieldType::Boolean;
        default:
            return FieldType::Unknown;
    }
}

// The result steers the rest of the class: Execute and Open choose between a cursor and a plain
// run by it, and prepare wraps only inserts, updates and deletes. A code not listed gives Unknown
// and is run without a cursor.
StatementType statementTypeOf(unsigned t) {
    switch (t) {
        case isc_info_sql_stmt_select:
            return StatementType::Select;
        case isc_info_sql_stmt_insert:
            return StatementType::Insert;
        case isc_info_sql_stmt_update:
            return StatementType::Update;
        case isc_info_sql_stmt_delete:
            return StatementType::Delete;
        case isc_info_sql_stmt_ddl:
            return StatementType::DDL;
        case isc_info_sql_stmt_get_segment:
            return StatementType::GetSegment;
        case isc_info_sql_stmt_put_segment:
            return StatementType::PutSegment;
        case isc_info_sql_stmt_exec_procedure:
            return StatementType::ExecProcedure;
        case isc_info_sql_stmt_start_trans:
            return StatementType::StartTrans;
        case isc_info_sql_stmt_commit:
            return StatementType::Commit;
        case isc_info_sql_stmt_rollback:
            return StatementType::Rollback;
        case isc_info_sql_stmt_select_for_upd:
            return StatementType::SelectForUpdate;
        case isc_info_sql_stmt_set_generator:
            return StatementType::SetGenerator;
        case isc_info_sql_stmt_savepoint:
            return StatementType::SavePoint;
        default:
            return StatementType::Unknown;
    }
}

// Fills the slots that the reading and writing code uses to find values in a message buffer.
// Offsets hold for this one metadata object, so it must be called again whenever the metadata is
// rebuilt. Rebuilt input metadata passes a null infos, which leaves the server's own description
// of the parameters untouched.
void describe(IMessageMetadata* meta, std::vector<ColumnInfo>* infos, std::vector<Slot>& slots) {
    unsigned count = meta->getCount(st());
    slots.assign(count, Slot{});
    if (infos) infos->assign(count, ColumnInfo{});
    for (unsigned i = 0; i < count; ++i) {
        Slot& s = slots[i];
        // The lowest bit is the null flag: 449 and 448 are both SQL_VARYING. Without it the type
        // can be compared directly in the switches below.
        s.type = meta->getType(st(), i) & ~1u;
        s.scale = meta->getScale(st(), i);
        s.subType = meta->getSubType(st(), i);
        s.length = meta->getLength(st(), i);
        s.charSet = meta->getCharSet(st(), i);
        s.offset = meta->getOffset(st(), i);
        s.nullOffset = meta->getNullOffset(st(), i);
        if (infos) {
            ColumnInfo& c = (*infos)[i];
            const char* f = meta->getField(st(), i);
            const char* a = meta->getAlias(st(), i);
            const char* r = meta->getRelation(st(), i);
            const char* o = meta->getOwner(st(), i);
            c.nullable = meta->isNullable(st(), i);
            c.name = rtl::ToUtf8Lenient(f ? f : "");
            c.alias = rtl::ToUtf8Lenient(a ? a : "");
            // Lookups go by alias alone, so a column without one must answer to its own name.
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

// The declaration of a block parameter that takes the value of a statement
// parameter the server described as c; empty when there is none to write.
std::string blockParamType(const ColumnInfo& c) {
    // The server gives text sizes in bytes while a declaration counts characters, hence the bytes
    // per character: 40 bytes of UTF8 are declared as VARCHAR(10).
    struct CharSet {
        unsigned id;
        const char* name;
        unsigned bytesPerChar;
    };
    static const CharSet kCharSets[] = {{0, "NONE", 1},        {1, "OCTETS", 1},   {2, "ASCII", 1},
                                        {3, "UNICODE_FSS", 3}, {4, "UTF8", 4},     {21, "ISO8859_1", 1},
                                        {51, "WIN1250", 1},    {52, "WIN1251", 1}, {53, "WIN1252", 1}};
    // The low byte is the character set and the rest the collation, which the declaration does not
    // need. An id missing from the table leaves cs null, and the text types then return empty.
    const CharSet* cs = nullptr;
    for (const auto& k : kCharSets)
        if (k.id == (c.charSet & 0xFF)) cs = &k;
    // The precision picks a NUMERIC stored in the same integer type: an SQL_LONG with scale -2
    // becomes NUMERIC(9,2), an SQL_INT64 with scale -4 NUMERIC(18,4).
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
        case SQL_SHORT:
            return scaled("SMALLINT", 4);
        case SQL_LONG:
            return scaled("INTEGER", 9);
        case SQL_INT64:
            return scaled("BIGINT", 18);
        case SQL_FLOAT:
            return "FLOAT";
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return "DOUBLE PRECISION";
        case SQL_TIMESTAMP:
            return "TIMESTAMP";
        case SQL_TYPE_DATE:
            return "DATE";
        case SQL_TYPE_TIME:
            return "TIME";
        case SQL_BOOLEAN:
            return "BOOLEAN";
        case SQL_BLOB:
            if (c.subType == 1) return cs ? std::string("BLOB SUB_TYPE TEXT CHARACTER SET ") + cs->name : std::string();
            return "BLOB SUB_TYPE " + std::to_string(c.subType);
        default:
            return {};
    }
}

}  // namespace

// The database keeps a plain pointer to each of its statements, so the old list must lose this one
// before the new list gets it. Passing null just unregisters, which the destructor needs so that
// no dangling pointer stays behind.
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

// The flags are reset before the close call and the cursor is moved to a local owner. If closing
// raises, the statement already counts as closed and the local owner still releases the handle.
void Statement::Impl::closeCursor() {
    singletonPending = singletonOpen = false;
    eof = true;
    if (!cursor) return;
    Ref<IResultSet> c = std::move(cursor);
    endHandle(c, [](IResultSet* r) { r->close(st()); });
}

// Releases the cursor without the close call, which could raise, so it can serve noexcept callers.
void Statement::Impl::dropCursor() noexcept {
    cursor.reset();
    singletonOpen = singletonPending = false;
    eof = true;
}

// Drops everything that belongs to the server, the cursor before the statement it came from. The
// SQL text, the names and the parameter values stay, so the statement can be prepared again and
// run with the same values.
void Statement::Impl::releaseServer() noexcept {
    dropCursor();
    inMeta.reset();
    outMeta.reset();
    countMeta.reset();
    wrapped = false;
    countPending = false;
    // Zero marks the statement as unprepared for callers of PrepareSerial.
    serial = 0;
    endHandleQuietly(stmt, [](IStatement* s) { s->free(quiet()); });
    type = StatementType::Unknown;
}

void Statement::Impl::unprepare() {
    closeCursor();
    releaseServer();
}

// Makes the accessors see Null in each column whenever no row is loaded: after preparing, before
// the first Fetch and after the last row. Only the null flags change, so old bytes stay in the
// buffer but are not read through the accessors.
void Statement::Impl::setNullRow() {
    for (const auto& s : outSlots) *reinterpret_cast<short*>(outBuf.data() + s.nullOffset) = -1;
}

// Prepares the text, lays out the input and output buffers, and then tries the counting block if
// it was asked for. The order matters: the block needs the parameter descriptions, and whether it
// applies depends on the statement type and on there being no output columns.
void Statement::Impl::prepare() {
    // An existing handle means the work is done, which lets the other methods call this freely.
    if (stmt) return;
    IAttachment* att = database().impl().attachment();
    ITransaction* tra = transaction().impl().active();
    // The client takes a length in bytes, so the size must be that of the converted text and not
    // of the UTF-8 one.
    std::string text = sqlToLatin1(paramCheck ? processed : sql);
    // The metadata is asked for along with the preparation, because it is read right below in any
    // case.
    stmt.reset(att->prepare(st(), tra, static_cast<unsigned>(text.size()), text.c_str(), SQL_DIALECT_V6,
                            IStatement::PREPARE_PREFETCH_METADATA));
    try {
        type = statementTypeOf(stmt->getType(st()));
        // Input message: the server's description, widened so that every value
        // fits and the server does the coercion (and reports truncation itself).
        std::vector<Slot> described;
        // Declared outside the inner block because the builder is still needed after the server's
        // metadata has been released.
        Ref<IMetadataBuilder> b;
        {
            Ref<IMessageMetadata> in(stmt->getInputMetadata(st()));
            describe(in.get(), &paramInfos, described);
            b.reset(in->getBuilder(st()));
        }
        for (unsigned i = 0; i < described.size(); ++i) {
            // Reduces the types buildInput has to write: CHAR becomes VARCHAR, the small integers
            // INT64 and the floats DOUBLE. The scale is not touched, so a NUMERIC(4,2) parameter
            // becomes an INT64 that still has scale -2.
            unsigned t = described[i].type;
            if (t == SQL_TEXT) {
                b->setType(st(), i, SQL_VARYING);
            } else if (t == SQL_SHORT || t == SQL_LONG) {
                b->setType(st(), i, SQL_INT64);
                b->setLength(st(), i, sizeof(ISC_INT64));
            } else if (t == SQL_FLOAT || t == SQL_D_FLOAT) {
                b->setType(st(), i, SQL_DOUBLE);
                b->setLength(st(), i, sizeof(double));
            }
        }
        inMeta.reset(b->getMetadata(st()));
        b.reset();
        // The wider types moved the offsets, so the slots come from the new metadata and not from
        // the server's.
        describe(inMeta.get(), nullptr, inSlots);
        inBuf.assign(inMeta->getMessageLength(st()), 0);

        outMeta.reset(stmt->getOutputMetadata(st()));
        describe(outMeta.get(), &columns, outSlots);
        outBuf.assign(outMeta->getMessageLength(st()), 0);
        setNullRow();
        // Each "?" written by parseParams has an entry in slotNames, and buildInput indexes
        // slotNames by slot. A bare "?" typed in the text adds a server parameter without an
        // entry, and is refused here before that lookup.
        if (paramCheck && slotNames.size() != inSlots.size())
            throw EClientError("Número de parâmetros difere do comando preparado");
        if (countRows && outSlots.empty() &&
            (type == StatementType::Insert || type == StatementType::Update || type == StatementType::Delete))
            wrapForCount(att, tra, text);
        // One counter serves all statements of the process, so a serial is not repeated even
        // between two different statements. It is atomic because statements may be prepared on
        // several threads.
        static std::atomic<std::uint64_t> preparations{0};
        serial = ++preparations;
    } catch (...) {
        // A half-prepared statement must not keep its handle, or the next prepare would take it
        // for finished.
        releaseServer();
        throw;
    }
}

// Replaces the prepared statement with a block that runs it and returns ROW_COUNT. "update T set A
// = ?" with an integer parameter becomes a block declaring "P0 INTEGER = ?", holding "update T set
// A = :P0" and returning RC$. Each early return leaves the plain statement in stmt and wrapped
// false, so Execute goes on without the block.
void Statement::Impl::wrapForCount(IAttachment* att, ITransaction* tra, const std::string& text) {
    std::string params;
    for (std::size_t i = 0; i < paramInfos.size(); ++i) {
        const std::string t = blockParamType(paramInfos[i]);
        if (t.empty()) return;  // a parameter of a type the block cannot declare: plain execution
        // One block parameter per "?", in the same order, so the input message built for the plain
        // statement also fits the block.
        params += (i ? ", P" : "P") + std::to_string(i) + " " + t + " = ?";
    }
    // Trailing blanks and semicolons are cut off because the block adds its own semicolon after
    // the text.
    std::string body = namedPlaceholders(text);
    while (!body.empty() && (static_cast<unsigned char>(body.back()) <= ' ' || body.back() == ';')) body.pop_back();
    // The line break before the semicolon ends a "--" comment on the last line of the text, which
    // would otherwise swallow the rest of the block.
    const std::string block = "EXECUTE BLOCK" + (params.empty() ? std::string() : " (" + params + ")") +
                              " RETURNS (RC$ INTEGER) AS BEGIN\n" + body + "\n;RC$ = ROW_COUNT; SUSPEND; END";
    // A block the server refuses means plain execution.
    Ref<IStatement> w(att->prepare(quiet(), tra, static_cast<unsigned>(block.size()), block.c_str(), SQL_DIALECT_V6,
                                   IStatement::PREPARE_PREFETCH_METADATA));
    if (failed(quiet()) || !w) return;
    Ref<IMessageMetadata> m(w->getOutputMetadata(quiet()));
    if (failed(quiet()) || !m) {
        endHandleQuietly(w, [](IStatement* s) { s->free(quiet()); });
        return;
    }
    // The plain statement is given up only now that the block and its output metadata are both at
    // hand. The type field keeps the value read from the plain statement, so Execute still sees an
    // insert, update or delete.
    Ref<IStatement> plain = std::move(stmt);
    stmt = std::move(w);
    endHandleQuietly(plain, [](IStatement* s) { s->free(quiet()); });
    countMeta = std::move(m);
    countBuf.assign(countMeta->getMessageLength(st()), 0);
    wrapped = true;
}

// Writes the parameter values into the input message in up to three passes: convert the texts,
// widen the message where a text is too long, then fill each slot. Widening must come before
// filling because it moves the offsets and replaces the buffer.
void Statement::Impl::buildInput() {
    if (inSlots.empty()) return;
    // Texts are converted first so that a value longer than the described
    // length widens the message instead of being cut.
    scratch.resize(inSlots.size());
    bool widen = false;
    for (std::size_t i = 0; i < inSlots.size(); ++i) {
        const Slot& s = inSlots[i];
        // With ParamCheck on, values are held per distinct name and reached through slotNames.
        // With it off there is one value per "?".
        const rtl::Variant& v = paramCheck ? values[slotNames[i]] : values[i];
        if (s.type != SQL_VARYING && s.type != SQL_BLOB) continue;
        if (rtl::VarIsNullOrEmpty(v)) continue;
        std::string& out = scratch[i];
        // OCTETS parameters and blobs that are not text hold bytes, which a character conversion
        // would damage.
        bool raw = (s.type == SQL_VARYING && s.charSet == kCharSetOctets) || (s.type == SQL_BLOB && s.subType != 1);
        if (raw)
            out = v.AsString();
        else
            out = toLatin1(v.AsString());
        if (s.type == SQL_VARYING && out.size() > s.length) {
            // 32765 bytes is the longest VARCHAR the server has, so widening the message further
            // could not help.
            if (out.size() > 32765) throw EClientError("Texto longo demais para um parâmetro");
            widen = true;
        }
    }
    if (widen) {
        Ref<IMetadataBuilder> b(inMeta->getBuilder(st()));
        for (std::size_t i = 0; i < inSlots.size(); ++i) {
            const Slot& s = inSlots[i];
            const rtl::Variant& v = paramCheck ? values[slotNames[i]] : values[i];
            // The null test is needed because scratch keeps texts from earlier executions: a
            // parameter that is Null now may still have an old, long text there.
            if (s.type == SQL_VARYING && !rtl::VarIsNullOrEmpty(v) && scratch[i].size() > s.length)
                b->setLength(st(), static_cast<unsigned>(i), static_cast<unsigned>(scratch[i].size()));
        }
        // The widened metadata stays for later executions. After a text of 50 bytes went into a
        // slot of 20, the slot has length 50 and the next text of 40 needs no rebuild.
        inMeta.reset(b->getMetadata(st()));
        describe(inMeta.get(), nullptr, inSlots);
        inBuf.assign(inMeta->getMessageLength(st()), 0);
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
                // A VARCHAR in the message is a two-byte length followed by the bytes. The passes
                // above made sure that the slot is long enough for them.
                const std::string& t = scratch[i];
                std::uint16_t len = static_cast<std::uint16_t>(t.size());
                std::memcpy(p, &len, 2);
                std::memcpy(p + 2, t.data(), t.size());
                break;
            }
            // A scaled column stores the value times a power of ten, so 12.34 goes to a column
            // with scale -2 as 1234. The source type decides how to get there with the least loss.
            case SQL_INT64: {
                std::int64_t out = 0;
                if (s.scale == 0) {
                    out = v.AsInt64();
                } else {
                    int sc = -s.scale;
                    if (v.Type() == rtl::VarType::Currency) {
                        // Currency holds four decimals in an integer, so 12.3456 has raw 123456.
                        // For scale -6 it is multiplied by 100 to 12345600, and for scale -2
                        // divided by 100 and rounded to 1235, that is 12.35.
                        std::int64_t raw = v.AsCurrency().raw;
                        if (sc >= 4)
                            out = raw * kPow10[sc - 4];
                        else {
                            long double q = static_cast<long double>(raw) / kPow10[4 - sc];
                            out = static_cast<std::int64_t>(std::llround(q));
                        }
                    } else if (v.Type() == rtl::VarType::Integer || v.Type() == rtl::VarType::Int64 ||
                               v.Type() == rtl::VarType::Boolean) {
                        // Stays in integers: 5 for scale -2 becomes 500. The cap keeps the table
                        // index at 18 or less.
                        out = v.AsInt64() * kPow10[std::min(sc, 18)];
                    } else {
                        // Rounds instead of truncating, since a product such as 12.34 * 100 may
                        // fall just below 1234 in floating point.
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
                // A timestamp is the date in the first four bytes and the time in the next four.
                // AsDateTime reads it back in the same layout.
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
                // The day part is removed first, because a TIME column takes just the time of day.
                toIsc(rtl::TimeOf(v.AsDateTime()), d, t);
                std::memcpy(p, &t, 4);
                break;
            }
            case SQL_BOOLEAN: {
                FB_BOOLEAN b = v.AsBoolean() ? FB_TRUE : FB_FALSE;
                std::memcpy(p, &b, sizeof b);
                break;
            }
            // The contents go to the server as a new blob in the current transaction, and the
            // message carries only its id. A name used in two blob places makes two blobs, one for
            // each slot.
            case SQL_BLOB: {
                ISC_QUAD id{};
                IAttachment* att = database().impl().attachment();
                Ref<IBlob> blob(att->createBlob(st(), transaction().impl().active(), &id, 0, nullptr));
                const std::string& t = scratch[i];
                std::size_t pos = 0;
                while (pos < t.size()) {
                    // The contents are sent in pieces because a segment has a limited length:
                    // 70000 bytes go as 32768, 32768 and 4464.
                    unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(t.size() - pos, 32768));
                    blob->putSegment(st(), chunk, t.data() + pos);
                    pos += chunk;
                }
                // The blob must be closed before its id is used by the statement. If closing
                // raises, the owner still releases the handle.
                endHandle(blob, [](IBlob* bl) { bl->close(st()); });
                std::memcpy(p, &id, sizeof id);
                break;
            }
            // Nothing to store: for this type the null flag written above is the whole value.
            case SQL_NULL:
                break;
            default:
                throw EClientError("Tipo de parâmetro não suportado");
        }
    }
}

// Registers the statement with both objects, which are held by pointer, so the database and the
// transaction must outlive it or let go of it first.
Statement::Statement(Database& db, Transaction& tx) : impl_(std::make_unique<Impl>()) {
    impl_->bindDatabase(&db);
    impl_->bindTransaction(&tx);
}

Statement::Statement(Database& db, Transaction& tx, std::string sql) : Statement(db, tx) { SetSQL(std::move(sql)); }

// A failing close must not leave the destructor, and releaseServer then frees the rest without
// raising. The statement leaves both lists last, once it no longer holds anything of the server.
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

// The cursor belongs to the old transaction and is closed before the change. The prepared handle
// belongs to the attachment and can run in the new transaction.
void Statement::SetTransaction(Transaction& tx) {
    impl_->closeCursor();
    impl_->bindTransaction(&tx);
}

// Unprepares before the text changes, so the handle and the buffers never describe a different SQL
// than the one stored.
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

// The text sent to the server depends on this setting, so a change unprepares the statement.
// Parameter values are lost in both directions, since names and "?" positions do not number them
// alike.
void Statement::SetParamCheck(bool on) {
    if (on == impl_->paramCheck) return;
    impl_->unprepare();
    impl_->paramCheck = on;
    if (!on) {
        impl_->names.clear();
        impl_->slotNames.clear();
        // Without names the number of values is unknown until the server has described the
        // statement, so Prepare sizes the list. Setting a parameter by index therefore needs a
        // Prepare first.
        impl_->values.clear();
    } else {
        parseParams(impl_->sql, impl_->processed, impl_->names, impl_->slotNames);
        impl_->values.assign(impl_->names.size(), rtl::Variant::Null());
    }
}

bool Statement::ParamCheck() const { return impl_->paramCheck; }

// The resize keeps values that are already set, so preparing again with the same number of
// parameters does not clear them.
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

// The index counts distinct names with ParamCheck on: in "a = :x or b = :x or c = :y" index 1 is
// y, though y is the third "?".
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
    // A name may fill several slots and the first one describes it, as with "a = :x or b = :x",
    // where the answer is the parameter compared with a.
    for (std::size_t i = 0; i < impl_->slotNames.size(); ++i)
        if (impl_->slotNames[i] == index) return impl_->paramInfos[i];
    throw EClientError("Parâmetro sem posição no comando");
}

// Selects go to Open, and Open sends statements without a cursor back here. The two do not call
// each other in a circle because both decide on the same two statement types.
void Statement::Execute() {
    Prepare();
    if (impl_->type == StatementType::Select || impl_->type == StatementType::SelectForUpdate) {
        Open();
        return;
    }
    impl_->closeCursor();
    // Asked for on each run and not just when preparing, since a statement that is already
    // prepared may find its transaction ended in the meantime.
    ITransaction* tra = impl_->transaction().impl().active();
    impl_->buildInput();
    // Cleared before the run, so an execution that raises leaves the count unknown and not that of
    // the previous run.
    impl_->rowsAffected = -1;
    impl_->countPending = false;
    unsigned char* in = impl_->inSlots.empty() ? nullptr : impl_->inBuf.data();
    if (impl_->wrapped) {
        // Runs with the quiet status because st() would raise without the wrapped flag, and the
        // message would then show the position inside the block.
        impl_->stmt->execute(quiet(), tra, impl_->inMeta.get(), in, impl_->countMeta.get(), impl_->countBuf.data());
        if (failed(quiet())) raiseStatus(quiet()->getErrors(), true);
        const unsigned char* b = impl_->countBuf.data();
        std::int32_t n = 0;
        // The block returns one integer column. If it is Null, n keeps its 0.
        if (*reinterpret_cast<const short*>(b + impl_->countMeta->getNullOffset(st(), 0)) == 0)
            std::memcpy(&n, b + impl_->countMeta->getOffset(st(), 0), sizeof n);
        impl_->rowsAffected = n;
        return;
    }
    bool hasOut = !impl_->outSlots.empty();
    impl_->stmt->execute(st(), tra, impl_->inMeta.get(), in, hasOut ? impl_->outMeta.get() : nullptr,
                         hasOut ? impl_->outBuf.data() : nullptr);
    // Only notes that a count can be asked for; RowsAffected makes the call.
    impl_->countPending = true;
    if (hasOut) {
        // The single output row is already in outBuf, so its values can be read at once. The
        // pending flag lets a caller that loops with Fetch receive it exactly once.
        impl_->singletonPending = impl_->singletonOpen = true;
        impl_->eof = false;
    }
}

std::int64_t Statement::RowsAffected() const {
    // Asked of the server only when wanted: most statements never read it.
    if (impl_->countPending && impl_->stmt) {
        // Cleared before asking, so a failed request is not repeated and later calls return the
        // stored -1. The answer must be fetched before the next Execute, which resets it.
        impl_->countPending = false;
        ISC_UINT64 n = impl_->stmt->getAffectedRecords(quiet());
        impl_->rowsAffected = failed(quiet()) ? -1 : static_cast<std::int64_t>(n);
    }
    return impl_->rowsAffected;
}

// Whether the statement is wrapped is decided while preparing, so a change takes effect through a
// new preparation.
void Statement::SetCountRows(bool on) {
    if (on == impl_->countRows) return;
    impl_->unprepare();
    impl_->countRows = on;
}

bool Statement::CountsWithExecution() {
    Prepare();
    return impl_->wrapped;
}

// Opens a cursor for a select. Any other statement with outputs is executed, and its one row is
// then delivered by Fetch as if it came from a cursor.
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
    // If opening raises, cursor stays empty and eof stays true from closeCursor, so the statement
    // reads as closed.
    impl_->cursor.reset(impl_->stmt->openCursor(st(), tra, impl_->inMeta.get(),
                                                impl_->inSlots.empty() ? nullptr : impl_->inBuf.data(),
                                                impl_->outMeta.get(), 0));
    impl_->eof = false;
    // The cursor stands before its first row, so the accessors must not show the row of an earlier
    // run.
    impl_->setNullRow();
}

// Each row overwrites outBuf, so pointers into the buffer and values not yet copied change with
// the next call. After the last row the cursor stays open and Active stays true until Close.
bool Statement::Fetch() {
    Impl& m = *impl_;
    if (m.cursor) {
        int r = m.cursor->fetchNext(st(), m.outBuf.data());
        if (r == IStatus::RESULT_OK) return true;
        m.eof = true;
        m.setNullRow();
        return false;
    }
    if (m.singletonOpen) {
        // The first call hands out the row Execute left in the buffer, and the second reports the
        // end and blanks it.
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

// When two columns share an alias the first one is found, so the others can be reached by index
// only.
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

void Statement::Impl::badColumn(int col) {
    throw EClientError("Índice de coluna fora dos limites: " + std::to_string(col));
}

bool Statement::IsNull(int col) const { return impl_->isNull(impl_->out(col)); }

// Offsets are valid for the current preparation. A caller that keeps them should compare
// PrepareSerial before using them again.
Statement::RawColumn Statement::Raw(int col) const {
    const Slot& s = impl_->out(col);
    return {s.type, s.scale, s.length, s.charSet, s.offset, s.nullOffset};
}

const unsigned char* Statement::RowBuffer() const { return impl_->outBuf.data(); }

// Picks the variant type from the column's type and scale, with Null tested first because the
// bytes of a Null column mean nothing.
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
                // Brings the stored integer to the four decimals of Currency: 1234 with scale -2
                // is multiplied by 100 to raw 123400, which is 12.34.
                std::int64_t mult = kPow10[4 + s.scale];
                // Tests by division whether the product fits in 64 bits, since testing after the
                // multiplication would be too late. A value that does not fit falls through to
                // Double.
                if (v <= std::numeric_limits<std::int64_t>::max() / mult &&
                    v >= std::numeric_limits<std::int64_t>::min() / mult)
                    return rtl::Variant(rtl::Currency::FromRaw(v * mult));
            }
            // Reached for scales below -4 and for values too large for Currency: 1234567 with
            // scale -6 gives 1.234567.
            return rtl::Variant(static_cast<double>(static_cast<long double>(v) / pow10d(-s.scale)));
        }
        case SQL_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            return rtl::Variant(static_cast<double>(f));
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double d;
            std::memcpy(&d, p, 8);
            return rtl::Variant(d);
        }
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TIMESTAMP:
            return rtl::Variant::FromDate(AsDateTime(col));
        case SQL_BOOLEAN:
            return rtl::Variant(*p != 0);
        case SQL_TEXT:
        case SQL_VARYING: {
            std::string out;
            ReadString(col, out);
            return rtl::Variant(std::move(out));
        }
        case SQL_BLOB:
            return rtl::Variant(ReadBlob(col));
        default:
            throw EClientError("Tipo de coluna não suportado");
    }
}

// Being const, this cannot prepare the statement as FindColumn does. It searches the columns
// already described.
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
            // Halves round away from zero: 1250 with scale -2 is 12.5 and gives 13, and -1250
            // gives -13.
            return std::llround(static_cast<long double>(v) / pow10d(-s.scale));
        }
        case SQL_BOOLEAN:
            return *m.data(s) ? 1 : 0;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return std::llround(AsDouble(col));
        default:
            return Value(col).AsInt64();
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
            // Divides in long double and narrows once at the end, so large integers lose as little
            // precision as possible.
            return static_cast<double>(static_cast<long double>(v) / pow10d(-s.scale));
        }
        case SQL_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double d;
            std::memcpy(&d, p, 8);
            return d;
        }
        // Dates come out as the number behind TDateTime, so the same column can be read through
        // either accessor.
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TIMESTAMP:
            return AsDateTime(col);
        default:
            return Value(col).AsDouble();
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
            // Currency has four decimals, so a value with more of them has to go through a
            // floating conversion.
            return rtl::Currency::FromLongDouble(static_cast<long double>(v) / pow10d(-s.scale));
        }
        default:
            return rtl::Currency::FromDouble(AsDouble(col));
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
            // A DATE has no time of day, so the time part is given as zero, which is midnight.
            return fromIsc(d, 0);
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            std::memcpy(&t, p, 4);
            return timeOfDay(t);
        }
        default:
            return Value(col).AsDateTime();
    }
}

bool Statement::AsBoolean(int col) const {
    const Impl& m = *impl_;
    const Slot& s = m.out(col);
    if (m.isNull(s)) return false;
    if (s.type == SQL_BOOLEAN) return *m.data(s) != 0;
    return Value(col).AsBoolean();
}

// Text columns are read straight from the buffer, blobs through ReadBlob, and other types are
// formatted by the variant. Null gives an empty string in each case, so a caller that must tell
// them apart needs IsNull or ReadString.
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
    // Cleared before the Null test, so a false result never leaves the previous row's text in out.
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
        // A CHAR has no length of its own in the message, so all its declared bytes are taken,
        // padding included.
        len = s.length;
    } else {
        if (s.type == SQL_BLOB)
            out = ReadBlob(col);
        else
            out = Value(col).AsString();
        return true;
    }
    if (s.charSet == kCharSetOctets)
        out.assign(reinterpret_cast<const char*>(p), len);
    else
        appendLatin1(out, p, len);
    return true;
}

// The row holds just the blob's id, so the contents take further calls to the server in the same
// transaction. A column that is not a blob goes to AsString, which comes back here for blobs
// alone.
std::string Statement::ReadBlob(int col) const {
    const Impl& m = *impl_;
    const Slot& s = m.out(col);
    if (m.isNull(s)) return {};
    if (s.type != SQL_BLOB) return AsString(col);
    ISC_QUAD id;
    std::memcpy(&id, m.data(s), sizeof id);
    IAttachment* att = m.database().impl().attachment();
    Ref<IBlob> blob(att->openBlob(st(), m.transaction().impl().active(), &id, 0, nullptr));
    std::string raw;
    char buf[32768];
    for (;;) {
        unsigned got = 0;
        // RESULT_SEGMENT means the segment is longer than the buffer and the next call continues
        // it, so both results append what arrived. Segment limits are not kept in the joined text.
        int r = blob->getSegment(st(), sizeof buf, buf, &got);
        if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT) {
            raw.append(buf, got);
            continue;
        }
        if (r == IStatus::RESULT_NO_DATA) break;
        throw EClientError("Erro lendo blob");
    }
    endHandle(blob, [](IBlob* bl) { bl->close(st()); });
    // Converted after all pieces have been joined. Binary blobs and text blobs in OCTETS are
    // returned as the bytes that were read.
    if (s.subType == 1 && s.charSet != kCharSetOctets) {
        std::string out;
        out.reserve(raw.size());
        appendLatin1(out, reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
        return out;
    }
    return raw;
}

}  // namespace db
