#pragma once
// Rules of the customer-situation dialog apart from its widgets: the figures
// of an overdue receivable and the store credit of a customer.
#include <string>

#include "rtl/DateTime.h"

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

struct TTituloAtraso {
    int DiasAtraso = 0;
    double Juros = 0;
    double Multa = 0;
    double EmAberto = 0;
};

// Whole days from the due date to today (truncated); with days late, the
// interest (monthly rate / 30 per day) and the whole fine on the nominal
// value, and what is open: nominal + interest + fine - discount - paid.
// Otherwise the three values are 0.
TTituloAtraso CalcularTituloAtraso(double valorNominal, double desconto, double valorPago, rtl::TDateTime vencto,
                                   rtl::TDateTime hoje, double jurosMora, double percMulta);

// The store credit of a customer: by the CPF when it is not empty, else by the
// CNPJ; 0 without a credit row (or without either document).
double CreditoDisponivel(db::Database& banco, db::Transaction& tx, const std::string& cpf, const std::string& cnpj);

// How a pending order's row is drawn when it is not selected; colours as
// 0xRRGGBB, -1 where the grid's own colour stays. Status "I" in blue; "U"
// black on yellow; otherwise "P" in green, and an invoiced order on light
// green (192, 220, 192).
struct TCoresPedidoPendente {
    int Fonte = -1;
    int Fundo = -1;
};
TCoresPedidoPendente CoresPedidoPendente(const std::string& status, bool faturado);

// The total of a pending order's item: with "D" the discount strategy the
// company uses (standard or ABNT), otherwise the standard surcharge.
double TotalItemPendente(double quantidade, double precoUnitario, double percentual,
                         const std::string& acrescimoDesconto);

}  // namespace roderad
