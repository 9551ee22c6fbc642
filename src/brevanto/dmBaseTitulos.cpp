/*
 * Ties a data set to the CONTASRECEBER table, with one query for the list and one by key, and
 * hooks the starting values to the new-record event, so an appended row gets them while a row read
 * from the table keeps its own.
 */
#include "dmBaseTitulos.h"

#include "uAmbientePedidos.h"

namespace brevanto {

TBaseTitulos::TBaseTitulos(db::Database* database, db::Transaction* transaction)
    : TDataSetBizObj(database, transaction) {
    Montar();
}

void TBaseTitulos::Montar() {
    qryDados.SetSQLText("SELECT * FROM CONTASRECEBER");
    qryFind.SetSQLText("SELECT * FROM CONTASRECEBER WHERE ID = :ID");
    // Runs as a row is appended, before the caller fills it in, so later setter calls override
    // these values.
    qryDados.OnNewRecord = [this](db::TDataSet&) { InicializarTitulo(); };
}

void TBaseTitulos::InicializarTitulo() {
    SetStatus("A");
    SetMulta(0);
    SetJuros(0);
    SetDesconto(0);
    SetValor_Pago(0);
    SetValor_Nominal(0);
    // Written by column name because the class has no setter for this field.
    DataSet().FieldByName("vr_abatimento").SetAsFloat(0);
    SetSituacao("E");
    SetLEnviarConta(true);
    SetACodEmpresa(ambiente::EmpresaAtual());
}

void TBaseTitulos::SetStatus(const std::string& v) { DataSet().FieldByName("Status").SetAsString(v); }
void TBaseTitulos::SetValor_Nominal(double v) { DataSet().FieldByName("Valor_Nominal").SetAsFloat(v); }
void TBaseTitulos::SetJuros(double v) { DataSet().FieldByName("Juros").SetAsFloat(v); }
void TBaseTitulos::SetMulta(double v) { DataSet().FieldByName("Multa").SetAsFloat(v); }
void TBaseTitulos::SetDesconto(double v) { DataSet().FieldByName("Desconto").SetAsFloat(v); }
void TBaseTitulos::SetValor_Pago(double v) { DataSet().FieldByName("Valor_Pago").SetAsFloat(v); }
void TBaseTitulos::SetSituacao(const std::string& v) { DataSet().FieldByName("Situacao").SetAsString(v); }
void TBaseTitulos::SetACodEmpresa(const std::string& v) { DataSet().FieldByName("ACodEmpresa").SetAsString(v); }
// The flag is kept as text, "T" or "F", not as a boolean.
void TBaseTitulos::SetLEnviarConta(bool v) { DataSet().FieldByName("LEnviarConta").SetAsString(v ? "T" : "F"); }

}  // namespace brevanto
