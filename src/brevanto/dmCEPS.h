#pragma once
// TCEPS: the postal codes (CEPS joined with district, street type and city).
// A code of 8 characters that the table lacks is fetched from the postal-code
// web service (when the station setting "miscelaneas.consultar_cep_auto",
// default true, allows it), checked, and stored through CEPS_CE in a
// transaction of its own, so every station finds it from then on.
//
// An answer is stored only when it holds: a state of two letters that exists
// and whose postal-code range holds the code, a municipality code of 7 digits
// that begins with the state's IBGE code, and texts without control characters
// that fit their columns. Any other answer is logged at WARN and treated as
// "not found".
#include <functional>
#include <memory>
#include <string>

#include "uDataSetBizObj.h"

namespace core {
class ICepInfo;
}

namespace brevanto {

class TCEPS : public TDataSetBizObj {
public:
    // The web lookup of a code the table lacks; when empty, the postal-code
    // web service (core::ConsultarCep).
    using TConsultaCep = std::function<std::shared_ptr<core::ICepInfo>(const std::string& cep)>;

    TCEPS(db::Database* database, db::Transaction* transaction, TConsultaCep consulta = {});

    bool Localizar(const rtl::Variant& chave) override;
    // No WHERE; ORDER BY the text.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    bool Existe(const rtl::Variant& chave) override;

    std::string GetTipo();
    std::string GetALogradouro();
    std::string GetBairro_Descricao();
    std::string GetCidade_Descricao();
    std::string GetAUF();
    std::string GetCidade_Cod_Ibge();
    // The street type, a blank and the street; the street alone without a type.
    std::string GetLogradouroCompleto();

    // Whether the stored flag of the code begins with "T" (false without a row).
    // Reads in the database and transaction given.
    static bool AvisoDesativado(db::Database& banco, db::Transaction& transacao, const std::string& cep);

    // Whether a web answer may be stored for the code (rules above).
    static bool RespostaValida(const std::string& cep, const core::ICepInfo& info);
    // The street as it is stored: upper case, the first "AVENIDA " made "AV. ",
    // then the first "RUA " made "R. ".
    static std::string AbreviarLogradouro(const std::string& logradouro);

private:
    void Montar();
    void GravarDaWeb(const core::ICepInfo& info);
    std::shared_ptr<core::ICepInfo> ConsultarNaWeb(const std::string& cep) const;

    TConsultaCep consulta_;
};

// The process-wide postal-code object (made and freed by the start-up sequence).
extern std::unique_ptr<TCEPS> CEPS;

}  // namespace brevanto
