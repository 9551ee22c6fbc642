#pragma once
// Rules of the commission-invoice dialogs, apart from their widgets: the
// invoice search's query and the checks of the parameter dialog. A user
// restricted to one salesperson's invoices is held to them in the search, in
// the cash branch (by the number's prefix and by the salesperson of the invoice
// itself) and in the instalment branch.
#include <functional>
#include <optional>
#include <string>

#include "forms/uPesquisaRegras.h"

namespace db {
class Database;
}

namespace roderad {

inline constexpr const char* kMsgFaturaOutroVendedor =
    "Não é possível visualizar a fatura de outro vendedor. Verifique e tente novamente";

// Fields: 0 "Número", 1 "Código Vendedor", 2 "Nome vendedor". The texts reach
// the SQL through the quoting routine; a salesperson code that is not a number
// raises core::EArgumentoInvalido. vendedorRestrito above 0 keeps only that
// salesperson's invoices.
forms::TClausulasPesquisa SqlPesquisaFaturaComissoes(int campo, const std::string& texto, bool exibirFechadas,
                                                     bool exibirParcelamento, int vendedorRestrito);

// The salesperson of an invoice by its number (none when there is no such invoice).
using TVendedorDaFatura = std::function<std::optional<int>(const std::string& numero)>;
// Looks the invoice up in the database, in a read-only transaction of its own.
std::optional<int> VendedorDaFatura(db::Database& banco, const std::string& numero);

// The message that refuses a cash invoice, or "" when it may be printed.
std::string ValidarFaturaAVista(const std::string& numero, int vendedorRestrito,
                                const TVendedorDaFatura& vendedorDaFatura);
// The message that refuses an instalment invoice of a salesperson (its code as
// typed), or "" when it may be printed; existe says whether a code is registered.
std::string ValidarFaturaParcelada(const std::string& codigo, int vendedorRestrito,
                                   const std::function<bool(int)>& existe, int& vendedor);

}  // namespace roderad
