/*
 * Turns stored commission codes and month numbers into display text through independent lookups
 * that share no state. Unknown origin and operation codes raise an error, while an unknown order
 * type or month still yields a string.
 */
#include "uComissoes.h"

#include "ov_api/uExceptions.h"
#include "rtl/StrUtils.h"

namespace roderad {

std::string DescricaoOrigemComissao(const std::string& codigo) {
    static const char* const kTextos[] = {"Vendedor", "Corretor", "Grupo", "Faixa Desconto", "Produto", "Global"};
    const std::string c = rtl::Trim(codigo);
    // The length and digit checks keep the index inside the table: "04" gives '4' - '1' = 3,
    // "Faixa Desconto".
    if (c.size() == 2 && c[0] == '0' && c[1] >= '1' && c[1] <= '6') return kTextos[c[1] - '1'];
    throw core::EValidationError("O código da origem da comissão não foi informada corretamente ou é inválida");
}

std::string DescricaoTipoOperacaoComissao(const std::string& codigo) {
    const std::string c = rtl::Trim(codigo);
    if (c == "01") return "Venda";
    if (c == "02") return "Estorno";
    if (c == "03") return "Ajuste";
    throw core::EValidationError("O codigo do tipo de operação não foi informado corretamente ou é inválido");
}

// The code is compared untrimmed, so "V " comes back as it is.
std::string DescricaoTipoPedidoComissao(const std::string& tipo) {
    if (tipo == "V") return "DAV";
    if (tipo == "P") return "PV";
    if (tipo == "S") return "DAV-OS";
    if (tipo == "O") return "DAV-ORC";
    return tipo;
}

std::string NomeMesComissao(int mes) {
    static const char* const kMeses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                         "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    // The range test must precede the lookup, as 0 would index kMeses[-1].
    return (mes >= 1 && mes <= 12) ? kMeses[mes - 1] : std::string();
}

}  // namespace roderad
