/*
 * Turns the current record of a dataset into one parameterised UPDATE, INSERT or DELETE and runs
 * it. UpdateRecord has MontarSQL build the text from the fields' flags and old and new values,
 * then Parametros binds values by parameter name when a query can run it; otherwise a temporary
 * update object does the work. FormaRegistro repeats MontarSQL's field choices as a compact key,
 * so the two must stay in step.
 */
#include "uTableDataUpdater.h"

#include <vector>

#include "db/ClientDataSet.h"
#include "db/Firebird.h"
#include "db/Query.h"
#include "rtl/StrUtils.h"

namespace brevanto {

namespace {

// Table and column names are concatenated into the statement and cannot be parameters, so a name
// has to pass here before it reaches the text.
void ChecarNome(const std::string& nome) {
    if (!db::IsPlainIdentifier(nome)) throw db::EClientError("Nome inválido para o comando SQL: " + nome);
}

// Plain text gives exactly one name and is not split at separators; several keys need an array.
std::vector<std::string> NomesChaveSemChecar(const rtl::Variant& chaves) {
    std::vector<std::string> nomes;
    if (chaves.IsArray()) {
        for (const rtl::Variant& v : chaves.AsArray()) nomes.push_back(rtl::Trim(rtl::VarToStr(v)));
    } else {
        nomes.push_back(rtl::Trim(rtl::VarToStr(chaves)));
    }
    return nomes;
}

std::vector<std::string> NomesChave(const rtl::Variant& chaves) {
    std::vector<std::string> nomes = NomesChaveSemChecar(chaves);
    for (const std::string& n : nomes) ChecarNome(n);
    return nomes;
}

// "A, b;;C" gives A, b and C. These names are only compared with field names and never written
// into the SQL, so they skip ChecarNome.
std::vector<std::string> NomesExcluidos(const std::string& excluidos) {
    std::vector<std::string> nomes;
    for (const std::string& parte : rtl::SplitString(excluidos, ",;")) {
        std::string n = rtl::Trim(parte);
        if (!n.empty()) nomes.push_back(std::move(n));
    }
    return nomes;
}

bool Contem(const std::vector<std::string>& nomes, const std::string& nome) {
    for (const std::string& n : nomes)
        if (rtl::SameText(n, nome)) return true;
    return false;
}

// Nested datasets are left out even when their field kind is data, since they hold no single
// column value to write.
bool CampoDeDados(const db::TField& f) { return f.FieldKind() == db::fkData && f.DataType() != db::ftDataSet; }

// A field whose value is being written: a new value that differs from the old
// one (a provider's delta leaves untouched fields' new value unassigned).
bool Alterado(const db::TField& f) { return f.DataSet().NewValueDiffers(f); }

// Appending a line adds the text and a line break.
void Linha(std::string& sql, const std::string& texto) {
    sql += texto;
    sql += "\r\n";
}

// Keys A and B give " A = :OLD_A" and " and B = :OLD_B". The old value is used so that the row is
// still found when the key itself is being changed.
void LinhasChave(std::string& sql, const std::vector<std::string>& chaves) {
    for (std::size_t i = 0; i < chaves.size(); ++i) {
        if (i > 0) sql += " and";
        Linha(sql, " " + chaves[i] + " = :OLD_" + chaves[i]);
    }
}

// Adds the optimistic check: if someone else has changed a column this record also changes, its
// old value no longer matches and no row is hit. Columns left untouched here are not compared, so
// changes to them do not block the write.
void LinhasValorAntigo(std::string& sql, db::TDataSet& ds, const std::vector<std::string>& chaves) {
    for (db::TField* f : ds.Fields()) {
        // The key columns already have their line from LinhasChave.
        if (Contem(chaves, f->FieldName())) continue;
        if (!CampoDeDados(*f) || !(f->ProviderFlags() & db::pfInWhere) || f->IsBlob() || !Alterado(*f)) continue;
        ChecarNome(f->FieldName());
        // In SQL "COL = NULL" is never true, so an old null needs its own form, which also carries
        // no parameter.
        if (f->OldValue().IsNull())
            Linha(sql, " and " + f->FieldName() + " IS NULL");
        else
            Linha(sql, " and " + f->FieldName() + " = :OLD_" + f->FieldName());
    }
}

// The query whose statements write the record: the dataset itself, or the
// source of a provider's delta. Its prepared statements are kept between records.
db::TIBQuery* QueryDoRegistro(db::TDataSet& ds) {
    // Null tells UpdateRecord to take the temporary update object; a delta whose source is not a
    // TIBQuery ends that way too.
    if (auto* q = dynamic_cast<db::TIBQuery*>(&ds)) return q;
    if (auto* d = dynamic_cast<db::TDeltaDataSet*>(&ds)) return dynamic_cast<db::TIBQuery*>(d->Source());
    return nullptr;
}

// ":COL" takes the field's new value (its old one when the new is unassigned),
// ":OLD_COL" its old value.
db::TParamValues Parametros(db::TDataSet& ds, const std::string& sql) {
    db::TParamValues params;
    for (const std::string& nome : db::ParseParamNames(sql)) {
        rtl::Variant v;
        // OLD_COD looks up field COD and takes its old value. The length test keeps a bare "OLD_"
        // from turning into a search for an empty field name.
        if (nome.size() > 4 && rtl::SameText(nome.substr(0, 4), "OLD_")) {
            if (db::TField* f = ds.FindField(nome.substr(4))) v = f->OldValue();
        } else if (db::TField* f = ds.FindField(nome)) {
            v = f->NewValue();
            if (v.IsEmpty()) v = f->OldValue();
        }
        // A parameter with no matching field, or with neither value assigned, is sent as SQL null.
        if (v.IsEmpty()) v = rtl::Variant::Null();
        params.emplace_back(nome, std::move(v));
    }
    return params;
}

// Whether the field gives an old-value line (given that it changed).
bool LinhaValorAntigo(const db::TField& f, const std::vector<std::string>& chaves) {
    return CampoDeDados(f) && (f.ProviderFlags() & db::pfInWhere) && !f.IsBlob() && !Contem(chaves, f.FieldName());
}

}  // namespace

std::vector<std::string> TTableDataUpdater::NomesChaveForma(const rtl::Variant& chaves) {
    return NomesChaveSemChecar(chaves);
}

std::vector<std::string> TTableDataUpdater::NomesExcluidosForma(const std::string& excluidos) {
    return NomesExcluidos(excluidos);
}

// Per field: its name, then '0' (not in the statement), or for a modification
// 'S' in the set list, and for a modification or a deletion 'W' (old-value
// line) or 'N' (old-value "IS NULL" line) after it; for an insertion 'I'.
void TTableDataUpdater::FormaRegistro(db::TDataSet& ds, db::TUpdateKind tipo, const std::vector<std::string>& chaves,
                                      const std::vector<std::string>& excluidos, std::string& forma) {
    // Starting from empty lets a caller pass the same string for record after record.
    forma.clear();
    for (db::TField* f : ds.Fields()) {
        forma += f->FieldName();
        // The separator keeps a field's name apart from the marks that follow it.
        forma += '\x01';
        switch (tipo) {
            case db::ukModify:
            case db::ukDelete: {
                const bool set = tipo == db::ukModify && CampoDeDados(*f) && (f->ProviderFlags() & db::pfInUpdate) &&
                                 !Contem(excluidos, f->FieldName());
                const bool onde = LinhaValorAntigo(*f, chaves);
                // The values are compared only for a field that could appear in the statement. A
                // changed non-key field with both flags gives "SW", or "SN" when its old value is
                // null; a changed key column gives just "S".
                const bool alterado = (set || onde) && Alterado(*f);
                if (!alterado) {
                    forma += '0';
                    break;
                }
                if (set) forma += 'S';
                if (onde) forma += f->OldValue().IsNull() ? 'N' : 'W';
                break;
            }
            case db::ukInsert:
                forma +=
                    CampoDeDados(*f) && (f->ProviderFlags() & db::pfInUpdate) && !rtl::VarIsNullOrEmpty(f->NewValue())
                        ? 'I'
                        : '0';
                break;
        }
    }
}

// For table T with key ID and COL changed from 1 to 2, both flags set, the lines are "update T
// set", "COL = :COL", "where", " ID = :OLD_ID" and " and COL = :OLD_COL". The excluded names
// affect modifications only.
std::string TTableDataUpdater::MontarSQL(const std::string& tabela, db::TDataSet& ds, db::TUpdateKind tipo,
                                         const rtl::Variant& chaves, const std::string& excluidos) {
    ChecarNome(tabela);
    std::string sql;
    switch (tipo) {
        case db::ukModify: {
            const std::vector<std::string> chave = NomesChave(chaves);
            const std::vector<std::string> fora = NomesExcluidos(excluidos);
            Linha(sql, "update " + tabela + " set");
            int n = 0;
            for (db::TField* f : ds.Fields()) {
                if (Contem(fora, f->FieldName())) continue;
                if (!CampoDeDados(*f) || !(f->ProviderFlags() & db::pfInUpdate) || !Alterado(*f)) continue;
                ChecarNome(f->FieldName());
                // The comma opens the second and later lines, so no trailing comma has to be
                // removed after the last column.
                if (n++ > 0) sql += ",";
                Linha(sql, f->FieldName() + " = :" + f->FieldName());
            }
            // Without a set column there is no valid update; the empty text makes UpdateRecord
            // skip execution and still report the record as applied.
            if (n == 0) return {};
            Linha(sql, "where");
            LinhasChave(sql, chave);
            LinhasValorAntigo(sql, ds, chave);
            break;
        }
        case db::ukInsert: {
            sql = "insert into " + tabela + " (";
            // The fields are collected once so that the column list and the value list have the
            // same members in the same order.
            std::vector<const db::TField*> campos;
            for (db::TField* f : ds.Fields()) {
                if (!CampoDeDados(*f) || !(f->ProviderFlags() & db::pfInUpdate)) continue;
                if (rtl::VarIsNullOrEmpty(f->NewValue())) continue;
                ChecarNome(f->FieldName());
                campos.push_back(f);
            }
            for (std::size_t i = 0; i < campos.size(); ++i) {
                if (i > 0) sql += ",";
                Linha(sql, campos[i]->FieldName());
            }
            Linha(sql, ") values (");
            for (std::size_t i = 0; i < campos.size(); ++i) {
                if (i > 0) sql += ",";
                Linha(sql, ":" + campos[i]->FieldName());
            }
            Linha(sql, ")");
            break;
        }
        case db::ukDelete: {
            const std::vector<std::string> chave = NomesChave(chaves);
            sql = "delete from " + tabela + " ";
            Linha(sql, "where");
            LinhasChave(sql, chave);
            LinhasValorAntigo(sql, ds, chave);
            break;
        }
    }
    return sql;
}

void TTableDataUpdater::UpdateRecord(const std::string& tabela, db::TDataSet& ds, db::TUpdateKind tipo,
                                     db::TUpdateAction& acao, const rtl::Variant& chaves,
                                     const std::string& excluidos) {
    const std::string sql = MontarSQL(tabela, ds, tipo, chaves, excluidos);
    if (!sql.empty()) {
        if (db::TIBQuery* q = QueryDoRegistro(ds)) {
            // Zero rows means the key is gone or an old value no longer matches; more than one
            // means the key columns do not identify a single row. Raising here leaves acao as the
            // caller set it.
            if (q->PSExecuteStatement(sql, Parametros(ds, sql)) != 1) throw db::EUpdateFailed();
        } else {
            // This object lives for one record only and works from the dataset it is given, so
            // Parametros is not used on this path.
            db::TIBUpdateSQL atualizador("TableDataUpdater");
            atualizador.SetDataSet(&ds);
            atualizador.SQL(tipo).SetText(sql);
            atualizador.Apply(tipo);
        }
    }
    acao = db::uaApplied;
}

void TTableDataUpdater::UpdateRecord(const std::string& tabela, db::TDataSet& ds, const rtl::Variant& chaves,
                                     const std::string& excluidos, db::TUpdateAction& acao, db::TUpdateKind tipo) {
    UpdateRecord(tabela, ds, tipo, acao, chaves, excluidos);
}

}  // namespace brevanto
