#pragma once
// TAddrBizObj: the business-object base of tables with address columns. Every
// accessor finds its column by name in DataSet() at each call; a module whose
// query lacks the column raises the dataset's field-not-found error.
#include <cstdint>
#include <string>

#include "uDataSetBizObj.h"

namespace brevanto {

class TAddrBizObj : public TDataSetBizObj {
public:
    using TDataSetBizObj::TDataSetBizObj;

    // Text columns "aendereco", "abairro", "acidade", "auf", "acep", "afone",
    // "aemail", "asite".
    virtual void SetEndereco(const std::string& valor);
    virtual std::string GetEndereco();
    virtual void SetBairro(const std::string& valor);
    virtual std::string GetBairro();
    virtual void SetCidade(const std::string& valor);
    virtual std::string GetCidade();
    virtual void SetUF(const std::string& valor);
    virtual std::string GetUF();
    virtual void SetCEP(const std::string& valor);
    virtual std::string GetCEP();
    virtual void SetFone(const std::string& valor);
    virtual std::string GetFone();
    virtual void SetEmail(const std::string& valor);
    virtual std::string GetEmail();
    virtual void SetSite(const std::string& valor);
    virtual std::string GetSite();

    // "nnumero" (integer), "cod_municipio", "cod_pais", "aponto_referencia" (texts).
    std::int32_t GetNumero();
    void SetNumero(std::int32_t valor);
    std::string GetCodMunicipio();
    void SetCodMunicipio(const std::string& valor);
    std::string GetCodPais();
    void SetCodPais(const std::string& valor);
    std::string GetPontoReferencia();
    void SetPontoReferencia(const std::string& valor);

    // "aendereco", ", " and "nnumero" when the number's text is not blank;
    // otherwise "aendereco" alone.
    std::string EnderecoCompleto();

protected:
    std::string Texto(const char* campo);
    void SetTexto(const char* campo, const std::string& valor);
};

}  // namespace brevanto
