#pragma once
// The rules of the search dialogs that need no screen: the station-setting
// name and text of a dialog's last search, the name and text of its grid layout
// file, the ordering toggle of the column titles, the field list's key hint,
// and the SQL clauses of each search (salespeople, users, orders and
// code-and-description tables).
//
// Values typed by the user reach the SQL text only through core::QuotedSqlStr
// or core::SqlNumber (codes are checked to be numbers, names quoted); column
// and table names come from fixed lists in the code.
#include <optional>
#include <string>
#include <vector>

#include "rtl/DateTime.h"

namespace forms {

// ---- last search (section "Pesquisas" of the station file)

// "Pesquisas." followed by the form name from its fourth character on
// ("frmDlgPesquisaCliente" -> "Pesquisas.DlgPesquisaCliente").
std::string ChaveUltimaPesquisa(const std::string& formName);

// Base64 (standard alphabet, "=" padding, one line) of the lines
// "campo=<index>\r\n" and "valor=<text>\r\n".
std::string CodificarUltimaPesquisa(int campo, const std::string& valor);

struct TUltimaPesquisa {
    int campo = 1;
    std::string valor;
};
// Decodes a stored last search; "campo" absent or not a number gives 1, "valor"
// absent the empty text. Nothing (the caller keeps field and text) when the
// text is not valid Base64 or decodes to no name=value line.
std::optional<TUltimaPesquisa> DecodificarUltimaPesquisa(const std::string& texto);

// ---- grid layout file

// The form name from its seventh character on, with ".col" appended
// ("frmDlgPesquisaCliente" -> "PesquisaCliente.col").
std::string ArquivoLayoutGrade(const std::string& formName);

struct TColunaLayout {
    std::string fieldName;
    std::string title;
    int width = 0;
    bool visible = true;
};
// The text of a layout file: a "[Colunas]" line, then one line per column in
// display order, "<field>=<width>;<visible 0/1>;<title>".
std::string TextoLayoutGrade(const std::vector<TColunaLayout>& colunas);
// Reads a layout file's text; columns whose field is not in `conhecidas` are
// dropped (a layout never brings a field the dialog does not declare).
std::vector<TColunaLayout> LerLayoutGrade(const std::string& texto, const std::vector<std::string>& conhecidas);

// ---- ordering and keys

// The ordering after a click on a column whose ordering text is `coluna`:
// `coluna` when it differs (ignoring case) from `atual`, else `coluna` + " DESC".
std::string AlternarOrdenacao(const std::string& atual, const std::string& coluna);

// "Campo de Pesquisa. Use as teclas:" then, per field i, "\r\n<F<i+2>> - <caption>".
std::string HintCampos(const std::vector<std::string>& itens);

// ---- SQL clauses

struct TClausulasPesquisa {
    std::string selectList;
    std::string from;
    std::vector<std::string> where;  // joined by AND
    std::string orderBy;             // the field's ordering text (may be empty)
};

// "Like" of the criteria: the text with "%" appended when it has none, quoted.
std::string CondicaoLike(const std::string& expressao, const std::string& texto);

// The parameter of a "like" pattern bound as `marcador` (":nome"), as wide as
// the pattern: the server would size it by the column compared, and a
// pattern as long as the column, with its "%" after it, would not fit
// ("string right truncation").
std::string ParametroLike(const std::string& marcador, const std::string& padrao);

// The date typed in a search box ("dd/mm/yyyy", blanks around it ignored); a
// text that is no date ("31/02/2026", a blank one) raises
// core::EValidationError "Data inválida", never another date.
rtl::TDateTime DataPesquisada(const std::string& texto);

// The salesperson search. Fields: 0 "Codigo", 1 "Nome", 2 "Apelido", 3 "Corretor".
// A field outside them raises core::EOperacaoInvalida "Campo de Pesquisa não implementado";
// a code that is not a number raises core::EArgumentoInvalido.
TClausulasPesquisa SqlPesquisaVendedor(int opcoes, int campo, const std::string& texto);
// The user search. Fields: 0 "Codigo", 1 "Nome".
TClausulasPesquisa SqlPesquisaUsuario(int opcoes, int campo, const std::string& texto);
// The order search of one document type. Fields: 0 "Numero", 1 "Nome Cliente",
// 2 "Data Emissão" (a blank or invalid date raises "Data inválida", DataPesquisada).
// A company code restricts it to that company's orders (numbers are counted
// per company and type).
TClausulasPesquisa SqlPesquisaPedido(char tipo, int filtroStatus, int campo, const std::string& texto,
                                     const std::string& empresa = {});
// The status letters of a status filter, in the order C, A, P, B (empty for -1 and 95).
std::string LetrasStatus(int filtroStatus);
// A code-and-description table. Fields: 0 "Código", 1 "Descrição".
TClausulasPesquisa SqlPesquisaCodDesc(const std::string& campoCodigo, const std::string& campoDescricao,
                                      const std::string& tabela, int campo, const std::string& texto);

// Upper case of the letters a to z only (accented letters stay as typed).
std::string MaiusculasAZ(const std::string& texto);

}  // namespace forms
