/*
 * Keeps the instalments of orders in RODERAD_CHEQUES and turns their due dates into a text of day
 * counts. Openings replace the conditions of qryDados, rebuild its SQL and then bind the
 * parameters. The day counts come from a separate local object, so they do not disturb rows a
 * caller has open.
 */
#include "dmRoderad_Cheques.h"

#include <cmath>

#include "rtl/Format.h"
#include "uAmbientePedidos.h"
#include "uConsultas.h"

namespace brevanto {

TRoderad_Cheques::TRoderad_Cheques(db::Database* database, db::Transaction* transaction)
    : TDataSetBizObj(database, transaction) {
    Montar();
}

void TRoderad_Cheques::Montar() {
    qryDados.SetSQLText("SELECT * FROM RODERAD_CHEQUES ORDER BY DATA");
    qryDados.SelectList = "*";
    qryDados.FromClause = "RODERAD_CHEQUES";
    // ID is left out because the database assigns it.
    IBUpdateSQL1.InsertSQL().SetText(
        "insert into RODERAD_CHEQUES\r\n"
        "  (PEDIDO_ID, DATA, VALOR, GERADO_CONTASRECEB)\r\n"
        "values\r\n"
        "  (:PEDIDO_ID, :DATA, :VALOR, :GERADO_CONTASRECEB)");
    // The row is found by OLD_ID, the key as it was before the edit; ID itself is not rewritten.
    IBUpdateSQL1.ModifySQL().SetText(
        "update RODERAD_CHEQUES\r\n"
        "set\r\n"
        "  PEDIDO_ID = :PEDIDO_ID,\r\n"
        "  DATA = :DATA,\r\n"
        "  VALOR = :VALOR,\r\n"
        "  GERADO_CONTASRECEB = :GERADO_CONTASRECEB\r\n"
        "where\r\n"
        "  ID = :OLD_ID");
    IBUpdateSQL1.DeleteSQL().SetText(
        "delete from RODERAD_CHEQUES\r\n"
        "where\r\n"
        "  ID = :OLD_ID");
    IBUpdateSQL1.RefreshSQL().SetText(
        "Select \r\n"
        "  ID,\r\n"
        "  PEDIDO_ID,\r\n"
        "  DATA,\r\n"
        "  VALOR,\r\n"
        "  GERADO_CONTASRECEB\r\n"
        "from RODERAD_CHEQUES \r\n"
        "where\r\n"
        "  ID = :ID");
}

bool TRoderad_Cheques::AbrirLista(const std::string&, std::int32_t) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    qryDados.WhereList.Add("acodempresa = :acodempresa");
    qryDados.RebuildSQL();
    qryDados.ParamByName("acodempresa").SetValue(ambiente::EmpresaAtual());
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TRoderad_Cheques::AbrirPorPedido(const rtl::Variant& pedidoId, const rtl::Variant& id) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    qryDados.WhereList.Add("pedido_id = :pedido_id");
    // Without an id the condition is left out, so the whole plan of the order is opened; the
    // parameter is bound under the same test.
    const bool porId = !rtl::VarIsNullOrEmpty(id);
    if (porId) qryDados.WhereList.Add("id = :id");
    qryDados.RebuildSQL();
    qryDados.ParamByName("pedido_id").SetValue(pedidoId);
    if (porId) qryDados.ParamByName("id").SetValue(id);
    qryDados.Open();
    return !qryDados.IsEmpty();
}

// The count gives one row even when nothing matches, so the first field can be read without an end
// test. Closing qryDados means that the caller must open the instalments again before reading
// them.
bool TRoderad_Cheques::ExisteCheque(const rtl::Variant& id) {
    qryFind.Close();
    qryFind.SetSQLText("select count(*) from roderad_cheques where id = :id");
    qryFind.ParamByName("id").SetValue(id);
    qryFind.Open();
    const bool existe = qryFind.Fields()[0].AsInteger() > 0;
    qryFind.Close();
    qryDados.Close();
    return existe;
}

rtl::TDateTime TRoderad_Cheques::GetDataCheque() { return DataSet().FieldByName("data").AsDateTime(); }

// Reads the issue date first, then walks through all instalments of the order, adding one number
// for each.
std::string TRoderad_Cheques::PrazosDosCheques(db::Database& database, db::Transaction& transaction,
                                               std::int32_t pedidoId) {
    auto consulta = std::make_shared<TConsulta>(&database, &transaction);
    consulta->SQL().SetText("select dataemissao from pedidos where id = :pedido_id");
    consulta->ParamByName("pedido_id").SetAsInteger(pedidoId);
    consulta->Open();
    // An order that is not found gives 0.0, the zero day of TDateTime, as the issue date.
    const rtl::TDateTime emissao = consulta->IsEmpty() ? 0.0 : consulta->FieldByName("dataemissao").AsDateTime();
    consulta->Close();

    TRoderad_Cheques cheques(&database, &transaction);
    cheques.AbrirPorPedido(pedidoId, rtl::Variant::Null());
    std::string prazos;
    const double diaEmissao = std::floor(emissao);
    for (cheques.First(); !cheques.Eof(); cheques.Next()) {
        // Both dates lose their time of day before subtracting: issued at 45000.75 and due at
        // 45030.25 gives 45030 - 45000 = 30, where the raw difference would be 29.5. The sign is
        // dropped, so a due date five days before the issue also gives 5.
        const long dias = std::lround(std::fabs(std::floor(cheques.GetDataCheque()) - diaEmissao));
        // The separator goes in only from the second number on: 30 and 60 give "30/60", with no
        // slash at either end.
        if (!prazos.empty()) prazos += "/";
        prazos += rtl::IntToStr(dias);
    }
    return prazos;
}

}  // namespace brevanto
