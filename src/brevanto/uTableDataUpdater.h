#pragma once
// TTableDataUpdater: writes the record being applied (a query's cached record
// in its update-record hook, or a provider's delta) to a named table as an
// UPDATE, INSERT or DELETE built from the dataset's fields, their provider
// flags and their old values, run in the dataset's transaction; exactly one row
// must change ("Update Failed" otherwise). When the dataset is a query (or a
// provider's delta of one) the statement runs through the query's cache of
// prepared statements; any other dataset gets a transient update object.
//
// Statement texts (each line ends with "\r\n"):
//   update T set / COL = :COL / ,COL2 = :COL2 / where / K = :OLD_K / and K2 = :OLD_K2
//     / and COL = :OLD_COL (or "and COL IS NULL")
//   insert into T (COL / ,COL2 / ) values ( / :COL / ,:COL2 / )
//   delete from T where / key lines / old-value lines
//
// A field takes part in the update when it is a data field with the in-update
// flag, its new value differs from its old one and its whole name (without
// regard to case) is not one of the excluded names. Old-value conditions come
// from changed non-key, non-blob data fields with the in-where flag. An insert
// writes every data field with the in-update flag whose value is not Null (the
// table's defaults apply to the rest). Table, key and column names must be
// plain SQL identifiers; values always go as parameters.
#include <string>
#include <vector>

#include "db/DataSet.h"
#include "rtl/Variant.h"

namespace brevanto {

class TTableDataUpdater {
public:
    TTableDataUpdater() = delete;

    // `chaves`: one column name as text, or an array (from index 0) of names.
    // `excluidos`: column names never set by an update, separated by "," (or ";").
    // Sets `acao` to uaApplied unless it raises.
    static void UpdateRecord(const std::string& tabela, db::TDataSet& dataSet, db::TUpdateKind tipo,
                             db::TUpdateAction& acao, const rtl::Variant& chaves, const std::string& excluidos);
    // The same routine with the arguments in the order of the purchasing
    // objects: table, dataset, key columns, columns left out, action, kind.
    static void UpdateRecord(const std::string& tabela, db::TDataSet& dataSet, const rtl::Variant& chaves,
                             const std::string& excluidos, db::TUpdateAction& acao, db::TUpdateKind tipo);

    // The statement UpdateRecord runs for the dataset's current record; "" when
    // a modification changes no column (nothing is run).
    static std::string MontarSQL(const std::string& tabela, db::TDataSet& dataSet, db::TUpdateKind tipo,
                                 const rtl::Variant& chaves, const std::string& excluidos);

    // What MontarSQL's statement is made of for the dataset's current record:
    // each field's name and whether (and how) it takes part, written into
    // `forma`. Records of the same form get the same statement, so a writer
    // of many rows builds each statement text once. `chaves` and `excluidos`
    // as split by NomesForma (the names are checked when the statement is built).
    static void FormaRegistro(db::TDataSet& dataSet, db::TUpdateKind tipo, const std::vector<std::string>& chaves,
                              const std::vector<std::string>& excluidos, std::string& forma);
    static std::vector<std::string> NomesChaveForma(const rtl::Variant& chaves);
    static std::vector<std::string> NomesExcluidosForma(const std::string& excluidos);
};

}  // namespace brevanto
