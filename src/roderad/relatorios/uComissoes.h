#pragma once
// Code tables of the commission invoices: the origin of a commission entry,
// its operation kind, the order type abbreviations and the month names of the
// instalment projection.
#include <string>

namespace roderad {

// "01" "Vendedor" .. "06" "Global"; any other code raises core::EValidationError
// "O código da origem da comissão não foi informada corretamente ou é inválida".
std::string DescricaoOrigemComissao(const std::string& codigo);
// "01" "Venda", "02" "Estorno", "03" "Ajuste"; any other raises
// core::EValidationError "O codigo do tipo de operação não foi informado
// corretamente ou é inválido".
std::string DescricaoTipoOperacaoComissao(const std::string& codigo);
// "V" "DAV", "P" "PV", "S" "DAV-OS", "O" "DAV-ORC"; other letters unchanged.
std::string DescricaoTipoPedidoComissao(const std::string& tipo);
// "Janeiro" .. "Dezembro" for 1 to 12; "" otherwise.
std::string NomeMesComissao(int mes);

}  // namespace roderad
