/*
 * Gives named access to the address columns of the current row. Texto and SetTexto carry the text
 * accessors, while the integer nnumero is reached directly. Nothing is cached here, so a value
 * always belongs to the row the dataset is on at the moment of the call.
 */
#include "uAddrBizObj.h"

#include "rtl/StrUtils.h"

namespace brevanto {

std::string TAddrBizObj::Texto(const char* campo) { return DataSet().FieldByName(campo).AsString(); }

// Writes to the field only: the dataset must be in insert or edit state, and the change is saved
// when the row is posted.
void TAddrBizObj::SetTexto(const char* campo, const std::string& valor) {
    DataSet().FieldByName(campo).SetAsString(valor);
}

void TAddrBizObj::SetEndereco(const std::string& valor) { SetTexto("aendereco", valor); }
std::string TAddrBizObj::GetEndereco() { return Texto("aendereco"); }
void TAddrBizObj::SetBairro(const std::string& valor) { SetTexto("abairro", valor); }
std::string TAddrBizObj::GetBairro() { return Texto("abairro"); }
void TAddrBizObj::SetCidade(const std::string& valor) { SetTexto("acidade", valor); }
std::string TAddrBizObj::GetCidade() { return Texto("acidade"); }
void TAddrBizObj::SetUF(const std::string& valor) { SetTexto("auf", valor); }
std::string TAddrBizObj::GetUF() { return Texto("auf"); }
void TAddrBizObj::SetCEP(const std::string& valor) { SetTexto("acep", valor); }
std::string TAddrBizObj::GetCEP() { return Texto("acep"); }
void TAddrBizObj::SetFone(const std::string& valor) { SetTexto("afone", valor); }
std::string TAddrBizObj::GetFone() { return Texto("afone"); }
void TAddrBizObj::SetEmail(const std::string& valor) { SetTexto("aemail", valor); }
std::string TAddrBizObj::GetEmail() { return Texto("aemail"); }
void TAddrBizObj::SetSite(const std::string& valor) { SetTexto("asite", valor); }
std::string TAddrBizObj::GetSite() { return Texto("asite"); }

// The accessors from here on are not virtual, unlike those above, so a descendant can hide them
// but not override them.
std::int32_t TAddrBizObj::GetNumero() { return DataSet().FieldByName("nnumero").AsInteger(); }
void TAddrBizObj::SetNumero(std::int32_t valor) { DataSet().FieldByName("nnumero").SetAsInteger(valor); }
std::string TAddrBizObj::GetCodMunicipio() { return Texto("cod_municipio"); }
void TAddrBizObj::SetCodMunicipio(const std::string& valor) { SetTexto("cod_municipio", valor); }
std::string TAddrBizObj::GetCodPais() { return Texto("cod_pais"); }
void TAddrBizObj::SetCodPais(const std::string& valor) { SetTexto("cod_pais", valor); }
std::string TAddrBizObj::GetPontoReferencia() { return Texto("aponto_referencia"); }
void TAddrBizObj::SetPontoReferencia(const std::string& valor) { SetTexto("aponto_referencia", valor); }

std::string TAddrBizObj::EnderecoCompleto() {
    // Read as text, not through GetNumero, so that a blank number can be told from a numeric one.
    // "Rua A" with 25 gives "Rua A, 25"; with a blank number it gives "Rua A". The columns are
    // read directly, so a descendant's override of GetEndereco has no effect here.
    const std::string numero = DataSet().FieldByName("nnumero").AsString();
    const std::string endereco = Texto("aendereco");
    if (!rtl::Trim(numero).empty()) return endereco + ", " + numero;
    return endereco;
}

}  // namespace brevanto
