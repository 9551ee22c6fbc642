/*
 * Edits product classes directly on the main query, with hand-written update, insert and delete
 * statements instead of a provider. Hooks set once in the constructor format and validate the
 * percentages on open, fill defaults on a new row and assign the code just before posting. The
 * discount getters read the current row, so a class has to be located first.
 */
#include "dmProdClasses.h"

#include "db/Field.h"
#include "db/Firebird.h"
#include "dmEmpresas.h"
#include "ov_api/uSqlLiteral.h"
#include "uPessoasAmbiente.h"
#include "uValidadorCampos.h"

namespace brevanto {

namespace {
// Shared by the open hook, which validates these columns, and the new-row hook, which sets them to
// zero. A percentage column added here must exist in the table, because the new-row hook looks it
// up with FieldByName.
const char* const kPercentuais[] = {"ncomissao_vend", "ncomissao_corretor", "ncomissao_gerente", "ndesconto_max",
                                    "ndesconto_max_ap"};
}

TProdClasses::TProdClasses(db::Database* database, db::Transaction* transaction)
    : TCodDescBizObj(database, transaction) {
    Montar();
}

void TProdClasses::Montar() {
    qryDados.SelectList = "*";
    qryDados.FromClause = "CLASSES";
    // The row is found by its code as it was before the edit, and the code is not in the set list,
    // so an update cannot renumber a class.
    IBUpdateSQL1.ModifySQL().SetText(
        "update CLASSES\r\nset\r\n  ACODEMPRESA = :ACODEMPRESA,\r\n  ADESCRICAO = :ADESCRICAO,\r\n  GFOTO = :GFOTO,\r\n"
        "  NCOMISSAO_VEND = :NCOMISSAO_VEND,\r\n  NCOMISSAO_CORRETOR = :NCOMISSAO_CORRETOR,\r\n"
        "  NCOMISSAO_GERENTE = :NCOMISSAO_GERENTE,\r\n  NDESCONTO_MAX = :NDESCONTO_MAX,\r\n"
        "  NDESCONTO_MAX_AP = :NDESCONTO_MAX_AP\r\nwhere\r\n  ACODCLASSE = :OLD_ACODCLASSE");
    IBUpdateSQL1.InsertSQL().SetText(
        "insert into CLASSES\r\n  (ACODCLASSE, ACODEMPRESA, ADESCRICAO, GFOTO, NCOMISSAO_VEND, NCOMISSAO_CORRETOR, "
        "NCOMISSAO_GERENTE, NDESCONTO_MAX, NDESCONTO_MAX_AP)\r\nvalues\r\n  (:ACODCLASSE, :ACODEMPRESA, :ADESCRICAO, "
        ":GFOTO, :NCOMISSAO_VEND, :NCOMISSAO_CORRETOR, :NCOMISSAO_GERENTE, :NDESCONTO_MAX, :NDESCONTO_MAX_AP)");
    IBUpdateSQL1.DeleteSQL().SetText("delete from CLASSES\r\nwhere\r\n  ACODCLASSE = :OLD_ACODCLASSE");
    qryDados.AfterOpen = [](db::TDataSet& ds) {
        // Pads for display only: class 7 shows as 007.
        if (db::TField* f = ds.FindField("acodclasse")) f->SetDisplayFormat("000");
        for (const char* c : kPercentuais)
            if (db::TField* f = ds.FindField(c)) {
                f->SetDisplayFormat("##0.00");
                f->OnValidate = TValidadorCampos::ValidarPercentual;
            }
    };
    qryDados.OnNewRecord = [](db::TDataSet& ds) {
        ds.FieldByName("acodempresa").SetAsString(EmpresaAtual());
        for (const char* c : kPercentuais) ds.FieldByName(c).SetValue(rtl::Variant(0.0));
    };
    qryDados.BeforePost = [this](db::TDataSet& ds) {
        // A code already filled in is kept; the generator is used only when it is null. Firebird
        // generators do not roll back, so an abandoned insert leaves a gap in the numbers.
        if (ds.State() == db::dsInsert && ds.FieldByName("ACODCLASSE").IsNull())
            ds.FieldByName("ACODCLASSE")
                .SetValue(rtl::Variant(db::GenId(*Database(), *Transaction(), "CLASSESIDGEN", 1)));
    };
}

bool TProdClasses::Localizar(const rtl::Variant& chave) {
    const std::string texto = rtl::VarToStr(chave);
    qryDados.Close();
    // Conditions and ordering left by an earlier opening are dropped before the SQL is rebuilt;
    // otherwise they would narrow or sort this lookup.
    qryDados.WhereList.Clear();
    if (chave.IsNull() || chave.IsEmpty() || texto.empty())
        qryDados.WhereList.Add("acodclasse is null");
    else
        qryDados.WhereList.Add("acodclasse = " + core::QuotedSqlStr(texto));
    qryDados.OrderByClause.clear();
    qryDados.RebuildSQL();
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TProdClasses::AbrirLista(const std::string& ordem, std::int32_t) { return ReabrirDados({}, ordem); }

bool TProdClasses::Existe(const rtl::Variant& chave) {
    return pessoas::Contar(
               *Database(), *Transaction(),
               "select count(*) from classes where acodclasse = " + core::QuotedSqlStr(rtl::VarToStr(chave))) > 0;
}

double TProdClasses::DescontoMax() { return qryDados.FieldByName("NDesconto_Max").AsFloat(); }
double TProdClasses::DescontoMaxAP() { return qryDados.FieldByName("ndesconto_max_ap").AsFloat(); }

}  // namespace brevanto
