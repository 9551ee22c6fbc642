#pragma once
// The rules of the service module's search of service orders ("R") and service
// quotes ("X") (TfrmDlgPesquisaOrcamento) that need no screen: the result
// query with the typed text as a bound parameter, the right each search field
// needs, and the status and salesperson restrictions.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rtl/Variant.h"

namespace roderad {

// Search fields (rgCampo), F3 to F11.
enum : int {
    CampoOSPlaca = 0,
    CampoOSCliente,
    CampoOSDataEmissao,
    CampoOSNumero,
    CampoOSTipoVeiculo,
    CampoOSChassi,
    CampoOSDescricaoVeiculo,
    CampoOSModeloVeiculo,
    CampoOSSituacao,
};

struct TSqlPesquisaOrcamento {
    std::string selectList;
    std::string from;
    std::vector<std::string> where;
    std::vector<std::pair<std::string, rtl::Variant>> parametros;
};

// The right a field needs ("" for none) and the refusal's message.
std::string DireitoCampoPesquisaOrcamento(int campo);
std::string MensagemSemDireitoPesquisaOrcamento(int campo);
// The status letters of a status filter in the order C, A, P, Y, B; empty for
// -1 and 95 (the status radio group decides).
std::string LetrasStatusPesquisaOrcamento(int filtroStatus);

// The query. statusRadio: 0 "Aberto ", 1 "Pendente ", 2 "Concluido", 3 "Ag.
// Pgto Serviços", 4 "Todos". A field whose right the user lacks raises
// core::ESecurityError with its message (whether or not the text is blank); a
// number that is not one or a date that is not a date raises the conversion
// error. vendedor: the salesperson whose password released the search (the
// protection on).
TSqlPesquisaOrcamento SqlPesquisaOrcamento(bool ordemServico, int filtroStatus, int statusRadio, int campo,
                                           const std::string& texto,
                                           const std::function<bool(const std::string&)>& temPermissao,
                                           std::optional<int> vendedor);

}  // namespace roderad
