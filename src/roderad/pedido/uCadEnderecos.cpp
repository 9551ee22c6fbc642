/*
 * Fills, checks and stores one address record, with all database work done in the caller's
 * transaction. AplicarCepCadastro and AplicarCidadeCadastro change the record in place,
 * ValidarEnderecoCadastro only reads it and throws at the first failed check, and
 * GravarEnderecoCadastro turns it into a row id. The store step does no checking of its own, so
 * validation has to run before it. Country 1058 is a constant shared by the postal-code fill and
 * the store step.
 */
#include "uCadEnderecos.h"

#include "brevanto/dmCEPS.h"
#include "brevanto/dmCidades.h"
#include "brevanto/uExceptionsApp.h"
#include "db/Firebird.h"
#include "ov_api/uUFs.h"
#include "ov_api/uValidador.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "rtl/Variant.h"

namespace roderad {
namespace {

// Writes the box name before throwing, so the caller already has it when it catches the exception.
// A null campo is allowed. Since this never returns, each check in ValidarEnderecoCadastro may
// rely on the earlier ones having passed.
[[noreturn]] void Recusar(std::string* campo, const char* onde, const std::string& mensagem) {
    if (campo) *campo = onde;
    throw app::EValidationError(mensagem);
}

constexpr const char* kPais = "1058";

}  // namespace

void AplicarCepCadastro(db::Database& banco, db::Transaction& tx, TEnderecoCadastro& e,
                        const std::function<std::shared_ptr<core::ICepInfo>(const std::string& cep)>& consultaCep) {
    if (e.acep.empty()) return;
    brevanto::TCEPS ceps(&banco, &tx, consultaCep);
    if (ceps.Localizar(rtl::Variant(e.acep))) {
        e.aendereco = ceps.GetLogradouroCompleto();
        e.abairro = ceps.GetBairro_Descricao();
        e.acidade = ceps.GetCidade_Descricao();
        e.auf = ceps.GetAUF();
        e.codMunicipio = ceps.GetCidade_Cod_Ibge();
        e.codPais = kPais;
    } else {
        // An unknown code must not leave the previous code's address behind. The typed acep, the
        // number, the reference point and the description are kept in both branches.
        e.aendereco.clear();
        e.abairro.clear();
        e.acidade.clear();
        e.auf.clear();
        e.codMunicipio.clear();
        e.codPais.clear();
    }
}

void AplicarCidadeCadastro(db::Database& banco, db::Transaction& tx, TEnderecoCadastro& e) {
    // An empty city returns early and leaves the old codMunicipio in place; only a city that is
    // looked up and not found empties it.
    if (e.acidade.empty()) return;
    db::Statement st(banco, tx,
                     "select cidade_cod_ibge from cidade where cidade_descricao = :cidade_descricao and "
                     "uf_cod_ibge = :uf_cod_ibge");
    st.SetParam("cidade_descricao", e.acidade);
    const std::string uf = core::SiglaUFParaCodigo(e.auf);
    // When the state has no code the parameter goes as NULL. In SQL an equality with NULL is never
    // true, so no row comes back and codMunicipio ends up empty.
    st.SetParam("uf_cod_ibge", uf.empty() ? rtl::Variant() : rtl::Variant(rtl::StrToIntDef(uf, 0)));
    st.Open();
    e.codMunicipio = st.Fetch() ? rtl::Trim(st.AsString(0)) : std::string();
}

void ValidarEnderecoCadastro(db::Database& banco, db::Transaction& tx, const TEnderecoCadastro& e, std::string* campo) {
    // The trimmed name needs at least four characters: "Casa" passes, "Lar" is refused.
    if (rtl::Utf8Length(rtl::Trim(e.descricao)) <= 3)
        Recusar(campo, "descricao", "Informe um nome válido para o local e tente novamente.");
    if (!core::ValidarCepUF(e.acep, e.auf))
        Recusar(campo, "cep", "CEP inválido ou incompativel com a UF informada. Digite-o corretamente.");
    if (rtl::Trim(e.auf).empty()) Recusar(campo, "uf", "UF não informada. Informe corretamente.");
    if (rtl::Trim(e.acidade).empty()) Recusar(campo, "cidade", "Cidade não informada, verifique e tente novamente");
    {
        // This looks at the city name alone, in whatever state; the match with the state is made
        // below through the IBGE code.
        db::Statement st(banco, tx, "select count(*) from cidade where cidade_descricao = :cidade");
        st.SetParam("cidade", e.acidade);
        st.Open();
        if (!st.Fetch() || st.AsInteger(0) == 0)
            Recusar(campo, "cidade", "Cidade inválida, verifique e tente novamente");
    }
    const int uf = core::TUFs::GetCodigoUF(e.auf);
    // Either value, state code 99 or municipality 9999999, is enough to skip both the lookup and
    // the state comparison.
    if (uf != 99 && e.codMunicipio != "9999999") {
        brevanto::TCidades cidades(&banco, &tx);
        if (!cidades.AbrirPorCodigoIBGE(rtl::UpperCase(e.codMunicipio)))
            Recusar(campo, "municipio", "Município não encontrado.");
        if (cidades.GetUf_Cod_Ibge() != uf) Recusar(campo, "municipio", "O município não corresponde a UF informada.");
    }
    if (rtl::Trim(e.abairro).empty()) Recusar(campo, "bairro", "Bairro não informado. Informe corretamente.");
    if (rtl::Trim(e.aendereco).empty()) Recusar(campo, "endereco", "Logradouro não informado. Informe corretamente.");
    // Blanks count as not filled, while a typed "0" passes.
    if (rtl::Trim(e.nnumero).empty())
        Recusar(campo, "numero",
                "Número do endereço não preenchido. Informe corretamente, preenchendo pelo menos com 0(zero).");
}

std::int32_t GravarEnderecoCadastro(db::Database& banco, db::Transaction& tx, const TEnderecoCadastro& e) {
    // Every value goes as the field's text, so an empty field is compared as
    // an empty text (a row holding NULL there is a different address).
    auto ligar = [&](db::Statement& st) {
        st.SetParam("auf", e.auf);
        st.SetParam("aendereco", e.aendereco);
        st.SetParam("acidade", e.acidade);
        st.SetParam("abairro", e.abairro);
        st.SetParam("aponto_referencia", e.apontoReferencia);
        st.SetParam("acep", e.acep);
        // Trimmed for the search and the insert alike, so " 12 " finds the row stored earlier as
        // "12".
        st.SetParam("nnumero", rtl::Trim(e.nnumero));
        // Uses the constant and not e.codPais, which is empty after an unknown postal code.
        st.SetParam("cod_pais", std::string(kPais));
        st.SetParam("cod_municipio", e.codMunicipio);
    };
    db::Statement busca(banco, tx,
                        "select id from enderecos \r\nwhere\r\n  auf is not distinct from :auf and\r\n  aendereco is "
                        "not distinct from :aendereco and\r\n  acidade is not distinct from :acidade and\r\n  abairro "
                        "is not distinct from :abairro and\r\n  aponto_referencia is not distinct from "
                        ":aponto_referencia and\r\n  acep is not distinct from :acep and\r\n  nnumero is not "
                        "distinct from :nnumero and\r\n  cod_pais is not distinct from :cod_pais and\r\n  "
                        "cod_municipio is not distinct from :cod_municipio");
    ligar(busca);
    busca.Open();
    if (busca.Fetch()) return busca.AsInteger(0);
    busca.Close();
    // The id is drawn before the insert so it can be returned without reading the row back.
    // Firebird generators stand outside transaction control, so a rollback leaves a gap in the
    // ids.
    db::Statement gen(banco, tx, "select gen_id(gen_enderecos_id, 1) from rdb$database");
    gen.Open();
    gen.Fetch();
    const std::int32_t id = gen.AsInteger(0);
    db::Statement ins(banco, tx,
                      "insert into enderecos   (id, cod_pais, acep, aendereco, acidade, abairro, nnumero, "
                      "cod_municipio, auf, aponto_referencia)   values   (:id, :cod_pais, :acep, :aendereco, "
                      ":acidade, :abairro, :nnumero, :cod_municipio, :auf, :aponto_referencia)");
    ins.SetParam("id", id);
    // The same binding as the search, so a later call with the same address finds this row.
    ligar(ins);
    ins.Execute();
    return id;
}

}  // namespace roderad
