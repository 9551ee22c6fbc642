#pragma once
// The rules of the order search by document-type set (TfrmDlgPesquisaPedidoVenda)
// that need no screen: the result query's clauses with the values typed by the
// user as bound parameters, the caption that follows the type set and the
// status text of the result rows.
//
// Type and status letters come from fixed tables of bits and stand in the text
// quoted; the typed number, name and dates go in only as parameters, so a quote
// or a "--" typed into a customer name is searched for as part of the name.
#include <string>
#include <utility>
#include <vector>

#include "rtl/Variant.h"

namespace roderad {

// Document-type bits of the search.
enum : int {
    TipoBitDAV = 1,                // "V"
    TipoBitPreVenda = 2,           // "P"
    TipoBitCompra = 4,             // "C" (not searched here)
    TipoBitOSPedido = 8,           // "S"
    TipoBitOrcamentoPedido = 16,   // "O"
    TipoBitDAT = 32,               // "T"
    TipoBitOSService = 64,         // "R"
    TipoBitOrcamentoService = 128  // "X"
};

// Search fields of the dialog, in the order of its field list.
enum : int { CampoNumero = 0, CampoNomeCliente = 1, CampoDataEmissao = 2, CampoDataConclusao = 3 };

struct TSqlPesquisaPedidoVenda {
    std::string selectList;
    std::string from;
    std::vector<std::string> where;  // joined by AND
    // Whether the field sets the ordering (the name field with an empty box
    // keeps the ordering the dialog had).
    bool definirOrdem = true;
    std::string orderBy;
    // Values of the ":name" parameters of the conditions.
    std::vector<std::pair<std::string, rtl::Variant>> parametros;
};

// The type letters of a type set in the order V, T, P, S, O, R, X.
std::string LetrasTipoPesquisa(int tipos);
// The status letters of a status filter in the order C, A, P, B; empty for -1
// and 95 (no status restriction).
std::string LetrasStatusPesquisa(int filtroStatus);

// The result query of the search. faturado: 1 only invoiced, -1 only not
// invoiced, anything else both. A number that is not an integer or a date that
// is not a date raises the conversion error of the run time. A field outside
// the four raises core::EOperacaoInvalida "Campo de Pesquisa não implementado".
// A company code restricts it to that company's orders.
TSqlPesquisaPedidoVenda SqlPesquisaPedidoVenda(int tipos, int faturado, int filtroStatus, int campo,
                                               const std::string& texto, const std::string& empresa = {});

// The caption for a type set (first match in the order V, T, P, S, O, R, X);
// `atual` when the set is empty.
std::string TituloPesquisaPedidoVenda(int tipos, const std::string& atual);

// "A" "Aberto", "B" "Baixado", "C" "Cancelado", "P" "Finalizado"; else empty.
std::string DescricaoStatusPesquisaPedidoVenda(const std::string& status);

// The ordering after a click on the status column: "status" unless it
// already is exactly "status", then "status desc".
std::string AlternarOrdemStatus(const std::string& atual);

}  // namespace roderad
