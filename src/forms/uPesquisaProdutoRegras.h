#pragma once
// The rules of the product search that need no screen: its options, search
// fields, the statement it builds, the projection of pending purchases, the
// row colours, the price visibility and the identifier handed back.
//
// Typed texts reach the statement only through the quoting of CondicaoLike
// (core::QuotedSqlStr); table and column names come from fixed lists here.
#include <string>
#include <vector>

#include "uPesquisaRegras.h"

namespace forms {

// Option bits of the product search.
enum TOpcaoPesquisaProduto : int {
    ppListarInativos = 0x01,
    ppExibirTotaisEstoque = 0x02,
    ppSemEfeito = 0x04,
    ppUsoVenda = 0x08,
    ppPrecoA = 0x10,
    ppOcultarSemEstoque = 0x20,
    ppApenasServicos = 0x40,
};

// The ten search fields, in the order of the field list.
const std::vector<std::string>& CamposPesquisaProduto();

// What the statement depends on besides the typed text.
struct TFiltroPesquisaProduto {
    int opcoes = 0;
    int campo = 1;
    std::string texto;  // as typed (the search box keeps it in upper case)
    bool incluirReferenciasAdicionais = false;
    bool ocultarSemEstoque = false;
    std::string aplicacao;  // the application box
    int codCliente = 0;     // customer personalization number
    bool permiteEmissaoRomaneio = false;
};

// The column list, the sorted joins and the conditions of one search. The
// ordering is left to the dialog (orderBy stays empty).
TClausulasPesquisa SqlPesquisaProduto(const TFiltroPesquisaProduto& f);

// The ordering text of the result column showing field `campo`: the field
// itself, except the sale price ("NPRECOVENDA", the price of the row's code
// from sp_get_precos_produto), which orders by the same value kept in the row
// (p.nprecovenda_pesq, indexed both ways): the server then walks the index
// and gives the first rows at once instead of running the procedure for every
// match and sorting them. Under option ppPrecoA the column shows price A and
// orders by itself.
std::string OrdenacaoColunaProduto(const std::string& campo, int opcoes);

// The join clauses of the source, sorted as the statement lists them.
std::vector<std::string> JuncoesPesquisaProduto(int campo, bool permiteEmissaoRomaneio);

// The line put in front of the search statement.
inline constexpr const char* kMarcaSqlPesquisaProduto = "/* TfrmDlgPesquisaProduto */ ";

// How the search box accepts text for a field.
struct TConfigCampoProduto {
    int maxLength = 0;
    bool apenasDigitos = false;
};
TConfigCampoProduto ConfigCampoProduto(int campo, bool referenciaOuCodigo, bool usarCodBarras, int qtdeDigCodProduto);

// The field preselected on opening: the station's choice unless it is -1, then
// the remembered one.
int CampoInicialPesquisaProduto(int indiceConfigurado, int campoLembrado);

// The option bits the dialog keeps: 7 for a supervisor at personalization 4.
int OpcoesEfetivasPesquisaProduto(int opcoes, bool supervisor, int codCliente);

// ---- the result row's look

struct TCorRgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const TCorRgb&) const = default;
};
enum class TCorFonte { Padrao, Vermelha, Azul, AzulMarinho };

struct TLinhaProduto {
    double diasDesdeAtualizacaoPreco = 1e9;  // an empty date counts as very old
    int diasLimite = 0;
    double estoqueDisponivelVendas = 0;
    std::string situacaoTributaria;
    double qtdeAguardandoChegada = 0;
    std::string tipoProduto;
    bool precoDeTabela = false;
};
struct TEstiloCelula {
    bool temFundo = false;
    TCorRgb fundo;
    TCorFonte fonte = TCorFonte::Padrao;
    bool negrito = false;
};
// The look of one cell of the result grid in the plain state; `colunaBloqueado`
// is true for the NESTOQBLOQ column (it keeps its own grey).
TEstiloCelula EstiloCelulaProduto(const TLinhaProduto& l, bool destacarSemEstoque, int codCliente,
                                  bool colunaBloqueado);

inline constexpr TCorRgb kCorPrecoDesatualizado{254, 255, 210};
inline constexpr TCorRgb kCorImportado{166, 202, 240};
inline constexpr TCorRgb kCorBloqueado{159, 159, 159};  // the grey of the NESTOQBLOQ column

// The colour legend of "Aj&uda".
const std::string& LegendaCoresPesquisaProduto();
// The key legend of the field list.
const std::string& LegendaTeclasPesquisaProduto();

// ---- prices shown

struct TVisibilidadePrecos {
    bool ipi = true;       // "IPI %" and the six "+ IPI" prices
    bool precosAB = true;  // "Pr. A", "Pr. B" (and their "+ IPI" unless ipi is false)
    bool atacado = true;   // "Pr. Atacado AV/AP" (and their "+ IPI" unless ipi is false)
    // Visibility of each "+ IPI" group after the three rules.
    bool ipiAB = true;
    bool ipiAtacado = true;
};
TVisibilidadePrecos VisibilidadePrecos(bool equiparadaIndustria, bool exibirPrecosAB, bool podeVerAB,
                                       bool exibirPrecosAtacado, bool podeVerAtacado);

// ---- the product handed back

// The identifier in use: the reference, else the barcode, else the code.
std::string IdentificadorProduto(bool referenciaOuCodigo, bool usarCodBarras, const std::string& codigo,
                                 const std::string& referencia, const std::string& codigoBarras);
// Under sale use, raises core::EValidationError when the product lacks the
// identifier in use.
void ValidarIdentificadorProduto(int opcoes, bool referenciaOuCodigo, bool usarCodBarras, const std::string& referencia,
                                 const std::string& codigoBarras);

}  // namespace forms
