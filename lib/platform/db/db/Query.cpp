/*
 * Runs SQL for a dataset and writes its edited rows back. A change in the SQL text closes the
 * query and parses its parameters again; opening prepares the statement, derives the field
 * definitions and copies fetched rows into the record store, all at once or in packets. Edits go
 * out through ApplyRow, immediately or from the cache, by an event handler or by the statements of
 * a TIBUpdateSQL, which reads its parameters from the dataset's fields. The prepared statement
 * belongs to one database and one transaction and is dropped when either changes.
 */
#include "db/Query.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_set>

#include <firebird/Interface.h>

#include "db/FirebirdText.h"
#include "rtl/StrUtils.h"

namespace db {

using detail::Row;
using detail::RowStore;
using rtl::Variant;

// ======================= TSQLStrings =======================

std::string TSQLStrings::Text() const {
    // The last line gets its line break too. SetText adds no empty line for a final break, so
    // lines without breaks inside them survive a trip through both.
    std::string out;
    for (auto& l : lines_) {
        out += l;
        out += "\r\n";
    }
    return out;
}

void TSQLStrings::SetText(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            // A CR followed by LF is one break; without this skip "a\r\nb" would give an empty
            // line between a and b.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    // Setting the same lines again must not notify, because the notification makes a TIBQuery
    // close itself.
    if (lines == lines_) return;
    lines_ = std::move(lines);
    Changed();
}

void TSQLStrings::Add(const std::string& line) {
    lines_.push_back(line);
    Changed();
}

void TSQLStrings::Clear() {
    if (lines_.empty()) return;
    lines_.clear();
    Changed();
}

void TSQLStrings::EndUpdate() {
    // Updates nest: only the outermost end notifies, once for however many changes came in
    // between. A call without an open update does nothing, since the counter never goes below
    // zero.
    if (updating_ > 0 && --updating_ == 0 && pending_) {
        pending_ = false;
        if (OnChange) OnChange();
    }
}

bool TSQLStrings::Empty() const {
    // Lines holding nothing but blanks count as empty, so such a text is refused before it reaches
    // the server.
    for (auto& l : lines_)
        if (!rtl::Trim(l).empty()) return false;
    return true;
}

void TSQLStrings::Changed() {
    if (updating_ > 0) {
        pending_ = true;
        return;
    }
    if (OnChange) OnChange();
}

// ======================= field types =======================

TFieldType FieldTypeOf(const ColumnInfo& c) {
    // Scaled integers with up to four decimals become ftBCD, whose slot counts ten-thousandths;
    // more decimals would not fit there and go to ftFloat. A BIGINT of scale -2 is thus ftBCD, and
    // one of scale -6 is ftFloat.
    switch (c.type) {
        case FieldType::SmallInt:
            return c.scale < 0 ? (c.scale >= -4 ? ftBCD : ftFloat) : ftSmallint;
        case FieldType::Integer:
            return c.scale < 0 ? (c.scale >= -4 ? ftBCD : ftFloat) : ftInteger;
        case FieldType::BigInt:
            return c.scale < 0 ? (c.scale >= -4 ? ftBCD : ftFloat) : ftLargeint;
        case FieldType::Numeric:
            // Unlike the integer cases, a scale of 0 stays ftBCD here.
            return c.scale >= -4 ? ftBCD : ftFloat;
        case FieldType::Float:
        case FieldType::Double:
            return ftFloat;
        case FieldType::Char:
            return ftFixedChar;
        case FieldType::VarChar:
            return ftString;
        case FieldType::Date:
            return ftDate;
        case FieldType::Time:
            return ftTime;
        case FieldType::Timestamp:
            return ftDateTime;
        case FieldType::Blob:
            // Firebird's blob subtype 1 is text.
            return c.subType == 1 ? ftMemo : ftBlob;
        case FieldType::Boolean:
            return ftBoolean;
        default:
            return ftUnknown;
    }
}

namespace {

int CharsOf(const ColumnInfo& c) {
    // Bytes per character of the column's character set (UTF8 4, UNICODE_FSS 3).
    int per = c.charSet == 4 ? 4 : (c.charSet == 3 ? 3 : 1);
    // A UTF8 column of 40 bytes gives 10 characters.
    return static_cast<int>(c.size) / per;
}

}  // namespace

// ======================= master link =======================

class TIBQuery::MasterLink : public TDataLink {
public:
    explicit MasterLink(TIBQuery& owner) : owner_(owner) {}
    void DataEvent(TDataSet&, TDataEvent event, TField*) override {
        // Opening or closing the master forces the detail to be looked at again even with equal
        // values; a scroll or data change reopens it only when a linked value differs.
        switch (event) {
            case deActiveChange:
                owner_.MasterChanged(true);
                break;
            case deDataSetChange:
            case deDataSetScroll:
                owner_.MasterChanged(false);
                break;
            default:
                break;
        }
    }
    void DataSetDestroyed(TDataSet&) override {
        // The detail closes, and then forgets the master, so that the query's destructor does not
        // unhook itself from an object already gone.
        owner_.Close();
        owner_.master_ = nullptr;
    }

private:
    TIBQuery& owner_;
};

// ======================= TIBQuery =======================

struct TIBQuery::CachedStatement {
    // The exact text is the key under which PSExecuteStatement finds the statement again.
    std::string sql;
    std::unique_ptr<Statement> st;
};

TIBQuery::TIBQuery(std::string name) : TIBQuery(nullptr, nullptr, std::move(name)) {}

TIBQuery::TIBQuery(Database* db, Transaction* tx, std::string name)
    : TDataSet(std::move(name)), database_(db), transaction_(tx) {
    params_.owner = name_;
    // The handler holds this object's address, so the query must stay where it was constructed.
    sql_.OnChange = [this] { SQLChanged(); };
}

TIBQuery::~TIBQuery() {
    // Master and update object both hold pointers to this query. The update object is released
    // only if it still points here, as it may have been given to another dataset since.
    if (master_ && masterLink_) {
        master_->RemoveDataLink(masterLink_.get());
        master_->UnregisterDetail(this);
    }
    if (updateObject_ && updateObject_->DataSet() == this) updateObject_->SetDataSet(nullptr);
}

void TIBQuery::SetDatabase(Database* db) {
    if (db == database_) return;
    // Statements are bound to the database they were created with, so the main one and the cached
    // ones are discarded. The rows are closed first, while the statement they come from still
    // exists.
    Close();
    stmt_.reset();
    psCache_.clear();
    database_ = db;
}

void TIBQuery::SetTransaction(Transaction* tx) {
    if (tx == transaction_) return;
    // The same order as in SetDatabase, for the same reason: the statements are bound to the
    // transaction as well.
    Close();
    stmt_.reset();
    psCache_.clear();
    transaction_ = tx;
}

void TIBQuery::SQLChanged() {
    // The rows on hand belong to the old text, so the query closes even if the statement turns out
    // to be reusable.
    Close();
    // Business objects rebuild their text before every opening; the server's
    // prepared statement is kept while the text stays the same.
    if (stmt_ && stmt_->SQL() != sql_.Text()) stmt_.reset();
    // RowsAffected answers -1 from here until the next ExecSQL.
    executed_ = false;
    params_.owner = name_;
    params_.ParseSQL(sql_.Text());
}

Statement& TIBQuery::Stmt() {
    if (!database_) DatabaseError("Database not assigned", name_);
    if (!transaction_) DatabaseError("Transaction not assigned", name_);
    // The statement is created on first need and kept until the text, database or transaction
    // changes or Unprepare is called. The reference returned is good only until then.
    if (!stmt_) {
        if (sql_.Empty()) DatabaseError("SQL statement is empty", name_);
        stmt_ = std::make_unique<Statement>(*database_, *transaction_, sql_.Text());
    }
    return *stmt_;
}

void TIBQuery::Prepare() { Stmt().Prepare(); }

void TIBQuery::Unprepare() {
    // InternalClose works on the statement, so closing comes before the reset.
    Close();
    stmt_.reset();
    executed_ = false;
}

bool TIBQuery::Prepared() const { return stmt_ && stmt_->Prepared(); }

void TIBQuery::BindParams(Statement& st) {
    for (const std::string& name : st.ParamNames()) {
        const TParam* p = params_.FindParam(name);
        // A name the statement knows but the parameter list lacks is sent as Null, so no value
        // from an earlier run stays bound.
        st.SetParam(name, p ? p->Value() : Variant::Null());
    }
}

void TIBQuery::ExecSQL() {
    CheckInactive();
    Statement& st = Stmt();
    BindParams(st);
    st.Execute();
    executed_ = true;  // the statement asks the server for its count only if someone reads it
    // A statement that returns rows would leave its cursor open, though nobody reads it here.
    if (st.Active()) st.Close();
}

// -1 stands for no count: nothing was executed since the text last changed, or the statement is
// gone.
std::int64_t TIBQuery::RowsAffected() const { return executed_ && Prepared() ? stmt_->RowsAffected() : -1; }

namespace {

bool MesmasColunas(const std::vector<ColumnInfo>& a, const std::vector<ColumnInfo>& b) {
    // Columns are compared by position, so the same columns in another order count as different
    // and the definitions are made anew.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const ColumnInfo& x = a[i];
        const ColumnInfo& y = b[i];
        if (x.type != y.type || x.sqlType != y.sqlType || x.subType != y.subType || x.scale != y.scale ||
            x.size != y.size || x.charSet != y.charSet || x.nullable != y.nullable || x.name != y.name ||
            x.alias != y.alias || x.relation != y.relation || x.owner != y.owner)
            return false;
    }
    return true;
}

}  // namespace

void TIBQuery::InternalInitFieldDefs() {
    Statement& st = Stmt();
    st.Prepare();
    // Reopening the same prepared statement: the columns, hence the
    // definitions, are the ones already made.
    if (st.PrepareSerial() == defsSerial_ && !fieldDefs_.empty()) return;
    // Another preparation with the very same columns (the same select with
    // other values in its text) makes the very same definitions.
    if (!fieldDefs_.empty() && MesmasColunas(st.Columns(), defsColumns_)) {
        // With the new serial noted, the next opening takes the quick way out above without
        // comparing columns.
        defsSerial_ = st.PrepareSerial();
        return;
    }
    defsSerial_ = st.PrepareSerial();
    defsColumns_ = st.Columns();
    fieldDefs_.clear();
    fieldDefs_.reserve(st.Columns().size());
    // Names already taken, upper-cased (names compare without regard to case).
    std::unordered_set<std::string> used;
    used.reserve(st.Columns().size() * 2);
    for (const ColumnInfo& c : st.Columns()) {
        TFieldDef d;
        std::string name = c.alias.empty() ? c.name : c.alias;
        // A name given twice gets a suffix, as the original did ("VALORUNIT_1").
        std::string unique = name;
        // The suffix goes on the base name, not on the previous attempt: three columns VALOR
        // become VALOR, VALOR_1 and VALOR_2. The set also holds generated names, so a real column
        // called VALOR_1 that comes later is renamed in turn.
        for (int n = 1; !used.insert(rtl::UpperCase(unique)).second; ++n) unique = name + "_" + std::to_string(n);
        d.name = unique;
        d.dataType = FieldTypeOf(c);
        if (d.dataType == ftUnknown) DatabaseError("Unsupported column type: " + name, name_);
        // Text sizes are in characters, but a binary column keeps its size in bytes.
        if (d.dataType == ftString || d.dataType == ftFixedChar)
            d.size = c.IsBinary() ? static_cast<int>(c.size) : CharsOf(c);
        // For ftBCD the size is the number of decimals: scale -2 gives 2.
        if (d.dataType == ftBCD) d.size = -c.scale;
        // Computed columns have no relation or name and so keep an empty origin, which
        // InternalOpen takes as the sign not to write them.
        if (!c.relation.empty() && !c.name.empty()) d.origin = c.relation + "." + c.name;
        fieldDefs_.push_back(std::move(d));
    }
}

void TIBQuery::InternalOpen() {
    // Query fields: empty texts are stored as Null; computed columns are never written.
    for (TField* f : DataFields()) {
        // Persistent fields keep the settings they were given; only those made from the
        // definitions are adjusted.
        if (!f->Persistent()) {
            if (IsStringType(f->DataType())) f->SetEmptyAsNull(true);
            if (f->Origin().empty()) f->SetProviderFlags(0);
        }
    }
    FetchRows();
}

namespace {

// How FetchRows moves one column into its record slot: straight from the
// fetch buffer for the column types that match their slot as they are, else
// through the statement's typed accessors (persistent fields of another type).
enum class Leitura : std::uint8_t {
    I16,        // SMALLINT into an integer slot
    I32,        // INTEGER into an integer slot
    I64,        // BIGINT into an integer slot
    Escalado,   // a scaled integer (scale -4..0) into a currency slot
    Double,     // DOUBLE PRECISION into a float slot
    Timestamp,  // TIMESTAMP into a date slot
    Booleano,   // BOOLEAN into a boolean slot
    Varchar,    // VARCHAR into a text slot
    Char,       // CHAR into a text slot
    Acessor,    // anything else
};

// The decisions for one column, made once before the fetch loop so that each row needs only a
// switch and a copy.
struct ColunaLida {
    Leitura como = Leitura::Acessor;
    detail::Slot slot = detail::Slot::None;
    bool data = false;    // a date field (its float slot holds a TDateTime)
    bool latin1 = false;  // a text to convert to UTF-8
    unsigned offset = 0, nullOffset = 0, length = 0;
    std::int64_t mult = 1;  // Escalado: to ten-thousandths
};

ColunaLida PlanoDaColuna(const Statement::RawColumn& c, detail::Slot slot, bool data) {
    // The plan starts as Acessor, and a case below changes it only for an exact match of column
    // type and slot. A combination left out is therefore still read correctly, just more slowly.
    ColunaLida p;
    p.slot = slot;
    p.data = data;
    p.offset = c.offset;
    p.nullOffset = c.nullOffset;
    p.length = c.length;
    p.latin1 = c.charSet != fb::kCharSetOctets;
    const bool inteiro = c.sqlType == SQL_SHORT || c.sqlType == SQL_LONG || c.sqlType == SQL_INT64;
    switch (slot) {
        case detail::Slot::I32:
        case detail::Slot::I64:
            if (inteiro && c.scale == 0)
                p.como = c.sqlType == SQL_SHORT ? Leitura::I16 : c.sqlType == SQL_LONG ? Leitura::I32 : Leitura::I64;
            // The I64 way writes a 64-bit slot, so a BIGINT meant for a 32-bit slot goes through
            // the accessor instead.
            if (slot == detail::Slot::I32 && c.sqlType == SQL_INT64) p.como = Leitura::Acessor;
            break;
        case detail::Slot::Cur:
            if (inteiro && c.scale <= 0 && c.scale >= -4) {
                p.como = Leitura::Escalado;
                // Brings the stored integer to ten-thousandths. At scale -2 the factor is
                // kPow10[2] = 100, so 123.45, stored as 12345, becomes 1234500.
                p.mult = fb::kPow10[4 + c.scale];
            }
            break;
        case detail::Slot::F64:
            if (!data && c.sqlType == SQL_DOUBLE) p.como = Leitura::Double;
            // A plain DATE or TIME is laid out differently from a TIMESTAMP and stays with the
            // accessor.
            if (data && c.sqlType == SQL_TIMESTAMP) p.como = Leitura::Timestamp;
            break;
        case detail::Slot::Bool:
            if (c.sqlType == SQL_BOOLEAN) p.como = Leitura::Booleano;
            break;
        case detail::Slot::Str:
            if (c.sqlType == SQL_VARYING) p.como = Leitura::Varchar;
            if (c.sqlType == SQL_TEXT) p.como = Leitura::Char;
            break;
        default:
            break;
    }
    return p;
}

}  // namespace

void TIBQuery::FetchRows() {
    Statement& st = Stmt();
    BindParams(st);
    // Set to true only after Open succeeds; if Open raises, no rows are left marked as waiting.
    rowsPending_ = false;
    st.Open();
    rowsPending_ = true;
    // Without a packet size the whole result is read now; otherwise the first packet is, and
    // InternalReadRows brings the rest.
    ReadRows(packetRecords_ > 0 ? packetRecords_ : -1);
}

int TIBQuery::InternalReadRows(int count) {
    if (!rowsPending_) return 0;
    // The cursor closed with its transaction: the rows read are the result.
    if (!stmt_ || !stmt_->Active()) {
        rowsPending_ = false;
        return 0;
    }
    // A count of 0 asks for one packet, of at least one row; a negative count reads to the end.
    return ReadRows(count == 0 ? std::max(1, packetRecords_) : count);
}

int TIBQuery::ReadRows(int max) {
    Statement& st = *stmt_;
    RowStore& store = *Store();
    const detail::RecordLayout& layout = *store.layout;
    const int n = layout.Count();
    // Field i of the layout must be column i of the statement: the plan, the buffer offsets and
    // the accessors all use the same index.
    std::vector<ColunaLida> plano(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const TFieldType t = DataFields()[static_cast<std::size_t>(i)]->DataType();
        plano[static_cast<std::size_t>(i)] = PlanoDaColuna(st.Raw(i), layout.tipos[static_cast<std::size_t>(i)],
                                                           t == ftDate || t == ftTime || t == ftDateTime);
    }
    // Taken once for the whole loop: Fetch puts each row into the same buffer, and the plan's
    // offsets are relative to it.
    const unsigned char* buf = st.RowBuffer();
    // A query opened again mostly brings about as many rows as the last time.
    if (max < 0)
        store.rows.reserve(std::max(lastRows_, store.rows.size()));
    else
        store.rows.reserve(store.rows.size() + static_cast<std::size_t>(max));
    std::string texto;  // one text, when read through the statement
    detail::RecordBuilder b(layout);
    int lidas = 0;
    bool fim = false;
    try {
        while (max < 0 || lidas < max) {
            // The end of the rows and the packet limit leave the loop differently; only the former
            // sets fim and closes the cursor below.
            if (!st.Fetch()) {
                fim = true;
                break;
            }
            // One builder serves every row, so what the previous row left must be cleared first.
            b.Reset();
            std::string& textos = b.Texts();
            for (int i = 0; i < n; ++i) {
                const ColunaLida& c = plano[static_cast<std::size_t>(i)];
                // Each column has a two-byte indicator beside its data, and any value other than 0
                // means Null.
                const bool nulo = *reinterpret_cast<const short*>(buf + c.nullOffset) != 0;
                if (c.slot == detail::Slot::Str) {
                    if (!nulo) {
                        const unsigned char* p = buf + c.offset;
                        std::size_t len = c.length;
                        if (c.como == Leitura::Varchar) {
                            // A VARCHAR starts with its two-byte length, and only that many bytes
                            // after it are text. A CHAR has no prefix and fills its full declared
                            // length.
                            std::uint16_t l;
                            std::memcpy(&l, p, 2);
                            len = l;
                            p += 2;
                        }
                        if (c.como == Leitura::Acessor) {
                            st.ReadString(i, texto);
                            textos += texto;
                        } else if (c.latin1) {
                            fb::appendLatin1(textos, p, len);
                        } else {
                            textos.append(reinterpret_cast<const char*>(p), len);
                        }
                    }
                    // Called for Null texts too, since the builder is told here where the column's
                    // text ends and whether it is Null.
                    b.EndText(i, nulo);
                    continue;
                }
                // Other Null columns are not written and stay as Reset left them.
                if (nulo) continue;
                const unsigned char* p = buf + c.offset;
                switch (c.como) {
                    case Leitura::I16: {
                        // Values are copied out with memcpy because the buffer is raw bytes, where
                        // a cast pointer might be misaligned for the type.
                        std::int16_t v;
                        std::memcpy(&v, p, 2);
                        c.slot == detail::Slot::I32 ? b.SetI32(i, v) : b.SetI64(i, v);
                        break;
                    }
                    case Leitura::I32: {
                        std::int32_t v;
                        std::memcpy(&v, p, 4);
                        c.slot == detail::Slot::I32 ? b.SetI32(i, v) : b.SetI64(i, v);
                        break;
                    }
                    case Leitura::I64: {
                        std::int64_t v;
                        std::memcpy(&v, p, 8);
                        b.SetI64(i, v);
                        break;
                    }
                    case Leitura::Escalado: {
                        std::int64_t v = 0;
                        // The plan has one kind for all scaled integers, so the width is told by
                        // the length: 2, 4 or else 8 bytes.
                        if (c.length == 2) {
                            std::int16_t x;
                            std::memcpy(&x, p, 2);
                            v = x;
                        } else if (c.length == 4) {
                            std::int32_t x;
                            std::memcpy(&x, p, 4);
                            v = x;
                        } else {
                            std::memcpy(&v, p, 8);
                        }
                        b.SetI64(i, v * c.mult);
                        break;
                    }
                    case Leitura::Double: {
                        double v;
                        std::memcpy(&v, p, 8);
                        b.SetF64(i, v);
                        break;
                    }
                    case Leitura::Timestamp: {
                        // A TIMESTAMP is the day number followed by the time of day, four bytes
                        // each.
                        std::int32_t d;
                        std::uint32_t t;
                        std::memcpy(&d, p, 4);
                        std::memcpy(&t, p + 4, 4);
                        b.SetF64(i, fb::fromIsc(d, t));
                        break;
                    }
                    case Leitura::Booleano:
                        b.SetBool(i, *p != 0);
                        break;
                    default:
                        switch (c.slot) {
                            case detail::Slot::I32:
                                b.SetI32(i, static_cast<std::int32_t>(st.AsInt64(i)));
                                break;
                            case detail::Slot::I64:
                                b.SetI64(i, st.AsInt64(i));
                                break;
                            case detail::Slot::F64:
                                // An F64 slot holds both plain numbers and dates; the flag from
                                // the plan says which accessor fits.
                                b.SetF64(i, c.data ? st.AsDateTime(i) : st.AsDouble(i));
                                break;
                            case detail::Slot::Cur:
                                b.SetI64(i, st.AsCurrency(i).raw);
                                break;
                            case detail::Slot::Bool:
                                b.SetBool(i, st.AsBoolean(i));
                                break;
                            default:
                                break;
                        }
                        break;
                }
            }
            Row r;
            // The finished record is placed in the store's arena, so it remains valid when the
            // builder is reset for the next row.
            r.cur = b.Finish(store.arena);
            r.id = store.NewId();
            store.rows.push_back(std::move(r));
            ++lidas;
        }
    } catch (...) {
        // After a failed fetch the cursor is closed and no more rows are expected. Rows already
        // added stay in the store.
        rowsPending_ = false;
        if (st.Active()) st.Close();
        throw;
    }
    // Stopped by the limit: the cursor stays open and rowsPending_ stays true, so that the next
    // call goes on from here.
    if (!fim) return lidas;
    rowsPending_ = false;
    st.Close();
    // Every row is in: the room the list kept for more goes back.
    store.rows.shrink_to_fit();
    // Remembered as the size to reserve when the whole result is read again.
    lastRows_ = store.rows.size();
    return lidas;
}

void TIBQuery::InternalClose() {
    rowsPending_ = false;
    if (stmt_ && stmt_->Active()) stmt_->Close();
}

void TIBQuery::InternalRefresh() {
    // With a refresh statement only the current record is read again; otherwise the whole query
    // runs anew.
    if (updateObject_ && !updateObject_->RefreshSQL().Empty() && CurRow()) {
        RefreshRecord();
        return;
    }
    const int keep = CurIndex();
    // A new store takes the rows while the layouts are shared with the old one, so the fields
    // still fit the records. With the cursor on index 120 and packets of 50, FetchRows reads 50
    // and the loop below reads on to 150.
    auto store = std::make_shared<RowStore>();
    store->layout = Store()->layout;
    store->nestedLayouts = Store()->nestedLayouts;
    SetStore(store);
    FetchRows();
    // Read on as far as the row the cursor was on.
    while (keep >= static_cast<int>(Store()->rows.size()) && rowsPending_ &&
           ReadRows(std::max(1, packetRecords_)) > 0) {
    }
    SetCurIndex(keep);
}

void TIBQuery::RefreshRecord() {
    Row* row = CurRow();
    if (!row || !updateObject_) return;
    TIBUpdateSQL& u = *updateObject_;
    if (!u.DataSet()) u.SetDataSet(this);
    // Null means that there is no refresh statement, and the record stays as it is.
    Statement* st = u.OpenRefresh();
    if (!st) return;
    try {
        if (st->Fetch()) {
            // Starts from the record's present values, so fields that the refresh select does not
            // return keep theirs.
            std::vector<Variant> vals = DecodeRecord(row->cur);
            for (int c = 0; c < st->ColumnCount(); ++c) {
                TField* f = FindField(st->Column(c).alias);
                // Columns without a matching field, and fields that have no place in the record,
                // are passed over.
                if (!f || f->FieldNo() < 0) continue;
                vals[static_cast<std::size_t>(f->FieldNo())] = f->Coerce(st->Value(c));
            }
            // The new record is encoded before the old one is released, so an error while encoding
            // leaves the row with its old record.
            std::uint8_t* rec = Store()->Encode(vals);
            Store()->Release(row->cur);
            row->cur = rec;
            InvalidateCalc();
        }
    } catch (...) {
        st->Close();
        throw;
    }
    st->Close();
}

bool TIBQuery::CanModify() const {
    if (ReadOnly()) return false;
    // Edits need somewhere to go: the cache, an update object or an event handler. With none of
    // them the dataset cannot be changed.
    return cachedUpdates_ || updateObject_ || OnUpdateRecord;
}

void TIBQuery::SetCachedUpdates(bool v) {
    if (v == cachedUpdates_) return;
    // Leaving cached mode discards the changes not yet applied; call ApplyUpdates first to keep
    // them.
    if (!v && UpdatesPending()) CancelUpdates();
    cachedUpdates_ = v;
}

void TIBQuery::SetUpdateObject(TIBUpdateSQL* u) {
    // The previous update object is detached first, unless it already serves another dataset.
    if (updateObject_ && updateObject_->DataSet() == this) updateObject_->SetDataSet(nullptr);
    updateObject_ = u;
    if (u) u->SetDataSet(this);
}

bool TIBQuery::UpdatesPending() const { return Active() && Store() && Store()->PendingCount() > 0; }

int TIBQuery::CachedUpdateCount() const { return Active() && Store() ? static_cast<int>(Store()->PendingCount()) : 0; }

void TIBQuery::CommitUpdates() {
    if (!Active()) return;
    // Makes the pending changes the rows' normal state. Nothing is written to the database here;
    // that is the work of ApplyUpdates.
    Store()->MergeChanges();
}

void TIBQuery::CancelUpdates() {
    if (!Active()) return;
    // The edit in progress is abandoned first, as it is laid over a record that CancelChanges may
    // replace.
    if (Editing()) Cancel();
    Store()->CancelChanges();
    Resync();
    Notify(deDataSetChange);
}

bool TIBQuery::ApplyRow(Row& row, TUpdateKind kind) {
    // While it lives, field values are read from the row being applied instead of the current one.
    // The destructor ends this on each way out: return, retry or exception.
    struct Override {
        TIBQuery& q;
        Override(TIBQuery& qq, Row& r) : q(qq) { q.SetRecordOverride(&r); }
        ~Override() { q.SetRecordOverride(nullptr); }
    };
    // Each pass is one attempt. The result is true if the row counts as written and false if it
    // was skipped; a failure leaves as an exception.
    for (;;) {
        try {
            Override ov(*this, row);
            if (OnUpdateRecord) {
                // A handler that does not set the action has failed, not succeeded, and the row is
                // not taken as written.
                TUpdateAction action = uaFail;
                OnUpdateRecord(*this, kind, action);
                if (action == uaSkip) return false;
                if (action == uaAbort) rtl::Abort();
                if (action == uaRetry) continue;
                if (action != uaApplied) throw EUpdateFailed();
            } else if (updateObject_) {
                // The update object reads its parameters from its dataset, so it is pointed here
                // for the call and given back afterwards, also on failure.
                TDataSet* saved = updateObject_->DataSet();
                updateObject_->SetDataSet(this);
                try {
                    updateObject_->Apply(kind);
                } catch (...) {
                    updateObject_->SetDataSet(saved);
                    throw;
                }
                updateObject_->SetDataSet(saved);
            } else {
                DatabaseError("Cannot modify a read-only dataset", name_);
            }
            return true;
        } catch (EDatabaseError& e) {
            // Without an error handler the failure goes to the caller. With one, the handler
            // chooses: retry, skip, treat as applied, abort, or by default raise the same error
            // again.
            if (!OnUpdateError) throw;
            TUpdateAction action = uaFail;
            {
                // The first override ended when the exception left the try block, and the handler
                // needs to see the row's values too.
                Override ov(*this, row);
                OnUpdateError(*this, e, kind, action);
            }
            switch (action) {
                case uaRetry:
                    continue;
                case uaSkip:
                    return false;
                case uaApplied:
                    return true;
                case uaAbort:
                    rtl::Abort();
                default:
                    throw;
            }
        }
    }
}

void TIBQuery::ApplyUpdates() {
    CheckActive();
    // The record being edited is posted first so that it is among the changes sent.
    if (Editing()) Post();
    RowStore& st = *Store();
    // Deletions first; each written record leaves the cache at once so that a
    // later failure keeps only the records not yet written.
    for (std::size_t i = 0; i < st.deleted.size();) {
        // After an erase the next deletion moves into index i, so i advances only past a skipped
        // row, which stays in the list for the next attempt.
        if (ApplyRow(st.deleted[i], ukDelete)) {
            st.Release(st.deleted[i].cur);
            st.Release(st.deleted[i].old);
            st.deleted.erase(st.deleted.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (auto& row : st.rows) {
        if (row.status == usUnmodified) continue;
        const TUpdateKind kind = row.status == usInserted ? ukInsert : ukModify;
        // A skipped row keeps its status and stays pending.
        if (ApplyRow(row, kind)) st.MergeRow(row);
    }
    InvalidateCalc();
}

void TIBQuery::InternalPost() {
    if (cachedUpdates_) {
        TDataSet::InternalPost();
        return;
    }
    // Written at once: the record enters the cache, is applied, and comes out
    // of the cache as it was when the write fails (the record stays in edit).
    RowStore& st = *Store();
    const bool inserting = Inserting();
    const int before = CurIndex();
    Row saved;
    // Keeps the record pointers and status of an edited row for the way back. A row being inserted
    // has no earlier state: undoing it means removing it.
    if (!inserting) {
        Row& r = st.rows[static_cast<std::size_t>(before)];
        saved.cur = r.cur;
        saved.old = r.old;
        saved.status = r.status;
    }
    TDataSet::InternalPost();
    // Looked up after the inherited post, which may add a row and so move the list's elements and
    // the cursor.
    Row& posted = st.rows[static_cast<std::size_t>(CurIndex())];
    try {
        if (ApplyRow(posted, inserting ? ukInsert : ukModify)) st.MergeRow(posted);
    } catch (...) {
        if (inserting) {
            st.rows.erase(st.rows.begin() + CurIndex());
            SetCurIndex(before);
        } else {
            posted.cur = saved.cur;
            posted.old = saved.old;
            posted.status = saved.status;
            SetCurIndex(before);
        }
        throw;
    }
}

void TIBQuery::InternalDelete() {
    if (cachedUpdates_) {
        TDataSet::InternalDelete();
        return;
    }
    RowStore& st = *Store();
    Row& row = st.rows[static_cast<std::size_t>(CurIndex())];
    const std::uint8_t savedStatus = row.status;
    // OLD_ parameters read the old values, and an unmodified row has none yet, so it is given a
    // copy.
    if (row.status == usUnmodified) {
        row.old = st.Copy(row.cur);
    }
    row.status = usDeleted;
    try {
        if (!ApplyRow(row, ukDelete)) {
            row.status = savedStatus;
            return;
        }
    } catch (...) {
        row.status = savedStatus;
        // Only a copy made above is released here; a row modified earlier keeps its own old
        // record.
        if (savedStatus == usUnmodified) {
            st.Release(row.old);
            row.old = nullptr;
        }
        throw;
    }
    // The delete was written, so both records are released before the row holding their pointers
    // is erased.
    st.Release(row.cur);
    st.Release(row.old);
    st.rows.erase(st.rows.begin() + CurIndex());
}

// ---- master-detail ----

void TIBQuery::SetDataSource(TDataSet* master) {
    if (master == master_) return;
    // The old master must forget this query before the pointer is replaced. The link object itself
    // is reused for the new one.
    if (master_) {
        master_->RemoveDataLink(masterLink_.get());
        master_->UnregisterDetail(this);
    }
    master_ = master;
    // Values remembered from the former master must not pass as unchanged for the new one.
    masterValues_.clear();
    if (master_) {
        if (!masterLink_) masterLink_ = std::make_unique<MasterLink>(*this);
        master_->AddDataLink(masterLink_.get());
        master_->RegisterDetail(this);
    }
}

void TIBQuery::MasterChanged(bool force) {
    if (!master_) return;
    if (!master_->Active()) {
        Close();
        masterValues_.clear();
        return;
    }
    // Parameters named like a master field take its value, and the others keep their own. All are
    // collected before anything closes, so they can be compared with the values of the last
    // opening.
    std::vector<Variant> values;
    for (auto& p : params_) {
        TField* f = master_->FindField(p.Name());
        values.push_back(f ? f->Value() : p.Value());
    }
    bool same = Active() && values.size() == masterValues_.size();
    for (std::size_t i = 0; same && i < values.size(); ++i) same = values[i] == masterValues_[i];
    // Pending cached changes of the same master record are never thrown away.
    if (same && (UpdatesPending() || !force)) return;
    if (Editing()) {
        // Forced, but with equal values: the edit in progress is left alone. Only a move to
        // another master record cancels it.
        if (same) return;
        Cancel();
    }
    // The query closes before its parameters change and opens again with the new ones. When the
    // master moves from key 7 to key 8, the detail rows of 7 go and those of 8 are read.
    Close();
    std::size_t i = 0;
    for (auto& p : params_) p.SetValue(values[i++]);
    masterValues_ = values;
    Open();
}

// ---- provider support ----

bool TIBQuery::PSUpdateRecord(TUpdateKind kind, TDataSet& delta) {
    // The handler goes before the update object and receives the delta instead of this query. The
    // result is true only if it reports the row as applied.
    if (OnUpdateRecord) {
        TUpdateAction action = uaFail;
        OnUpdateRecord(delta, kind, action);
        return action == uaApplied;
    }
    if (updateObject_ && !updateObject_->SQL(kind).Empty()) {
        TDataSet* saved = updateObject_->DataSet();
        // The delta holds the changed record, so the update object must read its parameters there
        // during this call.
        updateObject_->SetDataSet(&delta);
        try {
            updateObject_->Apply(kind);
        } catch (...) {
            updateObject_->SetDataSet(saved);
            throw;
        }
        updateObject_->SetDataSet(saved);
        return true;
    }
    // Neither a handler nor a statement for this kind of change: nothing was written.
    return false;
}

std::int64_t TIBQuery::PSExecuteStatement(const std::string& sql, const TParamValues& params) {
    if (!database_ || !transaction_) DatabaseError("Database not assigned", name_);
    CachedStatement* hit = nullptr;
    for (auto& c : psCache_)
        if (c->sql == sql) hit = c.get();
    if (!hit) {
        // At most 16 statements are kept. The one created first goes, however recently it was
        // used, since a hit does not move its entry.
        if (psCache_.size() >= 16) psCache_.erase(psCache_.begin());
        auto c = std::make_unique<CachedStatement>();
        c->sql = sql;
        c->st = std::make_unique<Statement>(*database_, *transaction_, sql);
        c->st->SetCountRows(true);  // every applied change is checked for its row count
        hit = c.get();
        psCache_.push_back(std::move(c));
    }
    Statement& st = *hit->st;
    // A statement taken from the cache still holds the values of its last run; one missing from
    // params must not reuse them.
    st.ClearParams();
    for (auto& [name, value] : params) st.SetParam(name, value);
    st.Execute();
    if (st.Active()) st.Close();
    return st.RowsAffected();
}

std::string TIBQuery::PSGetTableName() const {
    // The first relation after the outer FROM.
    const std::string text = sql_.Text();
    // Parentheses are counted so that the FROM of a subselect is ignored: "select (select max(X)
    // from A) from CLIENTES C" gives CLIENTES.
    int depth = 0;
    const std::size_t n = text.size();
    auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; };
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        // Quoted text is skipped, so a from or a parenthesis inside it does not count. A doubled
        // quote ends one piece and at once begins another, which has the same effect.
        if (c == '\'' || c == '"') {
            for (++i; i < n && text[i] != c; ++i) {
            }
            continue;
        }
        if (c == '(') {
            ++depth;
            continue;
        }
        if (c == ')') {
            --depth;
            continue;
        }
        // Must be a whole word: DATE_FROM and FROMAGE do not match.
        if (depth == 0 && (c == 'f' || c == 'F') && (i == 0 || !isWord(text[i - 1])) && i + 4 <= n &&
            rtl::SameText(text.substr(i, 4), "from") && (i + 4 == n || !isWord(text[i + 4]))) {
            std::size_t j = i + 4;
            while (j < n && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
            std::size_t k = j;
            while (k < n && isWord(text[k])) ++k;
            // Empty when FROM is followed by something other than a plain name, such as a
            // parenthesis or a quoted identifier.
            return text.substr(j, k - j);
        }
    }
    return {};
}

// ======================= TIBUpdateSQL =======================

TIBUpdateSQL::TIBUpdateSQL(std::string name) : name_(std::move(name)) {}

TIBUpdateSQL::~TIBUpdateSQL() {
    // The query drops its pointer to this object, unless it has taken another update object
    // meanwhile.
    if (auto* q = dynamic_cast<TIBQuery*>(dataSet_))
        if (q->updateObject_ == this) q->updateObject_ = nullptr;
}

Statement& TIBUpdateSQL::Prepared(TSQLStrings& text, std::unique_ptr<Statement>& cache, std::string& cachedText) {
    // The object's own database and transaction come before those of the dataset it serves.
    Database* db = database_ ? database_ : (dataSet_ ? dataSet_->GetDatabase() : nullptr);
    Transaction* tx = transaction_ ? transaction_ : (dataSet_ ? dataSet_->GetTransaction() : nullptr);
    if (!db || !tx) DatabaseError("Database not assigned", name_);
    // The index comes from the position of cache within stmts_, so cache must be one of its
    // elements: for stmts_[3] it is 3.
    const std::size_t slot = static_cast<std::size_t>(&cache - stmts_);
    const std::string sql = text.Text();
    // The statement is kept only while text, database and transaction are all the same, because
    // the dataset it serves can change between calls.
    if (!cache || cachedText != sql || stmtDb_[slot] != db || stmtTx_[slot] != tx) {
        cache = std::make_unique<Statement>(*db, *tx, sql);
        cache->SetCountRows(true);  // every apply checks that exactly one row changed
        cachedText = sql;
        stmtDb_[slot] = db;
        stmtTx_[slot] = tx;
    }
    return *cache;
}

void TIBUpdateSQL::FillParams(Statement& st) {
    // The statement names each parameter once: its place in the list is its index.
    const std::vector<std::string>& names = st.ParamNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string_view name = names[i];
        Variant v = Variant::Null();
        if (dataSet_) {
            // OLD_ID takes the old value of the field ID. If there is no field ID, a field really
            // called OLD_ID is tried, so such column names still work.
            if (name.size() > 4 && rtl::SameText(name.substr(0, 4), "OLD_")) {
                if (TField* f = dataSet_->FindField(name.substr(4)))
                    v = f->OldValue();
                else if (TField* g = dataSet_->FindField(name))
                    v = g->Value();
            } else if (name.size() > 4 && rtl::SameText(name.substr(0, 4), "NEW_") &&
                       dataSet_->FindField(name.substr(4))) {
                v = dataSet_->FindField(name.substr(4))->NewValue();
            } else if (TField* f = dataSet_->FindField(name)) {
                // A name without a usable prefix takes the new value, or the old one where no new
                // value was set.
                v = f->NewValue();
                if (v.IsEmpty()) v = f->OldValue();
            }
        }
        if (v.IsEmpty()) v = Variant::Null();
        st.SetParam(static_cast<int>(i), v);
    }
}

void TIBUpdateSQL::Apply(TUpdateKind kind) {
    TSQLStrings& text = sql_[kind];
    // A kind of change without a statement is a failure, not a silent success.
    if (text.Empty()) throw EUpdateFailed();
    Statement& st = Prepared(text, stmts_[kind], texts_[kind]);
    FillParams(st);
    st.Execute();
    if (st.Active()) st.Close();
    // No row changed means the record was not found under its old values; more than one means the
    // statement matched too much. Either way the update counts as failed.
    if (st.RowsAffected() != 1) throw EUpdateFailed();
}

Statement* TIBUpdateSQL::OpenRefresh() {
    if (refreshSQL_.Empty()) return nullptr;
    // Place 3 follows the three kinds of change in the same arrays.
    Statement& st = Prepared(refreshSQL_, stmts_[3], texts_[3]);
    FillParams(st);
    // The cursor is left open for the caller, who must fetch from it and close it, as
    // RefreshRecord does.
    st.Open();
    return &st;
}

}  // namespace db
