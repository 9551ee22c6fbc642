#pragma once
// The rules of the people-and-places searches that need no screen: the options
// and SQL clauses of the customer search, the supplier search, the postal-code
// search and the payment-method lookup, and the typing rules of their search
// boxes.
//
// Typed texts reach the SQL text only through the criteria factory, which
// writes every literal through the one quoting routine (core::QuotedSqlStr);
// codes are read as numbers first. Column and table names come from the fixed
// texts below.
#include <string>
#include <vector>

#include "rtl/EditStyle.h"
#include "uPesquisaRegras.h"

namespace core {
class IBundle;
}

namespace forms {

// ---- customer search

// The option set of one customer search (all false unless set).
struct TOpcoesPesquisaCliente {
    bool exibirClientes = false;
    bool exibirConvenios = false;
    bool exibirClientesDeCheque = false;
    bool exibirAdmCartao = false;
    bool exibirClientesInativos = false;
    bool exibirFone = false;
};
// Reads the six keys of an option bundle (a missing key is false).
TOpcoesPesquisaCliente LerOpcoesPesquisaCliente(core::IBundle& opcoes);

// The fields of the customer search, in the order of the field list.
std::vector<std::string> CamposPesquisaCliente();

// The typing rules of a search box for one field.
struct TRegraDigitacao {
    ui::TFilterEditOptions options = ui::kDefaultFilterOptions;
    std::string acceptChars;
    int maxLength = 60;
};
TRegraDigitacao DigitacaoPesquisaCliente(int campo);

// The minimum of typed characters ("Pesquisas.qtde_min_caract_cliente"): the
// text of the refusal when `texto` (untrimmed, counted in characters) is
// shorter than a positive minimum, else empty.
std::string RecusaTextoCurto(const std::string& texto, int minimo);

// The result query of the customer search. Without exibirFone the phone
// columns come back empty and no phone is searched: the "Telefone" field
// raises core::ESecurityError "Acesso negado" and "Avançado" leaves the phone
// texts out. A field outside the list raises core::EOperacaoInvalida
// "Campo de Pesquisa não implementado"; a code that is not a number raises the
// conversion error.
TClausulasPesquisa SqlPesquisaCliente(const TOpcoesPesquisaCliente& opcoes, int campo, const std::string& texto);

// The hint of the customer search's field list.
std::string HintCamposCliente();

// The person type as the detail box shows it: "F" "Física", "J" "Jurídica";
// any other value as it stands.
std::string DescricaoTipoPessoa(const std::string& tipo);

// ---- supplier search

struct TOpcoesPesquisaForn {
    bool exibirFornecedores = false;
    bool exibirFabricantes = false;
    bool exibirTransportadores = false;
    bool exibirRepresentantes = false;
    bool exibirVendedores = false;
    bool exibirInativos = false;
};
TOpcoesPesquisaForn LerOpcoesPesquisaForn(core::IBundle& opcoes);
std::vector<std::string> CamposPesquisaForn();
TRegraDigitacao DigitacaoPesquisaForn(int campo);
TClausulasPesquisa SqlPesquisaForn(const TOpcoesPesquisaForn& opcoes, int campo, const std::string& texto);

// ---- postal-code search

// uf and cidadeIbge: the chosen state and city (empty: none chosen). Fields:
// 0 "CEP", 1 "Logradouro".
TClausulasPesquisa SqlPesquisaCEP(const std::string& uf, const std::string& cidadeIbge, int campo,
                                  const std::string& texto);
TRegraDigitacao DigitacaoPesquisaCEP(int campo);

// ---- payment-method lookup

// usuario: the logged user's code (0 sees every method). Fields: 0 "Código", 1 "Descrição".
TClausulasPesquisa SqlPesquisaFormasPgto(int usuario, int campo, const std::string& texto);
TRegraDigitacao DigitacaoPesquisaFormasPgto(int campo);

}  // namespace forms
