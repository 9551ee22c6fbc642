/*
 * Works out what the customer-situation dialog shows: the cost of an overdue title, a customer's
 * credit balance, the row colours of pending orders and the total of a pending item. The functions
 * share no state and do not call one another. Only the credit lookup reaches the database, on the
 * connection and transaction its caller supplies.
 */
#include "uSituacaoClienteRegras.h"

#include <cmath>

#include "brevanto/uDescontos.h"
#include "db/Firebird.h"
#include "rtl/StrUtils.h"
#include "rtl/Variant.h"

namespace roderad {

TTituloAtraso CalcularTituloAtraso(double valorNominal, double desconto, double valorPago, rtl::TDateTime vencto,
                                   rtl::TDateTime hoje, double jurosMora, double percMulta) {
    TTituloAtraso t;
    // Truncation drops part days, so 1.9 days late counts as 1 and 0.9 as 0, which leaves every
    // amount at 0.
    t.DiasAtraso = static_cast<int>(std::trunc(hoje - vencto));
    if (t.DiasAtraso > 0) {
        // With 1000.00 nominal, 3% a month and 15 days, interest is 15.00; a 2% fine adds 20.00,
        // so 1035.00 is open before discount and payments.
        t.Juros = jurosMora * valorNominal * 0.01 * t.DiasAtraso / 30;
        t.Multa = percMulta * valorNominal * 0.01;
        t.EmAberto = valorNominal + t.Juros + t.Multa - desconto - valorPago;
    }
    return t;
}

double CreditoDisponivel(db::Database& banco, db::Transaction& tx, const std::string& cpf, const std::string& cnpj) {
    const std::string documento = !rtl::Trim(cpf).empty() ? rtl::Trim(cpf) : rtl::Trim(cnpj);
    if (documento.empty()) return 0;
    db::Statement st(banco, tx, "select vr_saldo as valor from creditos where (cpf_cnpj = :cpf_cnpj)");
    st.SetParam("cpf_cnpj", rtl::Variant(documento));
    st.Open();
    double v = 0;
    // Only the first row is read; a Null balance gives 0, like a missing row.
    if (st.Fetch() && !st.IsNull(0)) v = st.AsDouble(0);
    st.Close();
    return v;
}

TCoresPedidoPendente CoresPedidoPendente(const std::string& status, bool faturado) {
    constexpr int azul = 0x0000FF, preto = 0x000000, amarelo = 0xFFFF00, verde = 0x008000;
    constexpr int verdeClaro = (192 << 16) | (220 << 8) | 192;
    TCoresPedidoPendente c;
    const std::string s = rtl::Trim(status);
    if (s == "I") {
        c.Fonte = azul;
    } else if (s == "U") {
        c.Fonte = preto;
        c.Fundo = amarelo;
    } else {
        // Both tests can hold, giving green text on light green.
        if (s == "P") c.Fonte = verde;
        if (faturado) c.Fundo = verdeClaro;
    }
    return c;
}

double TotalItemPendente(double quantidade, double precoUnitario, double percentual,
                         const std::string& acrescimoDesconto) {
    // Any value but "D", blank included, is charged as a surcharge.
    if (rtl::Trim(acrescimoDesconto) == "D")
        return static_cast<double>(
            brevanto::DescontoFactory().CriarDesconto()->CalcularTotal(quantidade, precoUnitario, percentual));
    brevanto::TAcrescimoPadrao acrescimo;
    return static_cast<double>(acrescimo.CalcularTotal(quantidade, precoUnitario, percentual));
}

}  // namespace roderad
