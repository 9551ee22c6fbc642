#pragma once
// The domain's fixed codes (product types, fiscal-document statuses, models
// and kinds, order types, price tables, remote-service statuses, payment-
// document types, month abbreviations) and the process-wide values and
// objects that many subsystems share: the search option sets, the
// application-configuration bundle, the permission catalog, the database
// server and path, the start-up-completed flag and the theme number.
// Codes are stored in the database as the texts given here.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ov_api/uBundle.h"
#include "ov_api/uPermissoes.h"
#include "rtl/Exceptions.h"

namespace brevanto {

// The run time's invalid-argument error (a value outside the range that an
// operation accepts).
class EInvalidArgument : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "EInvalidArgument"; }
};

// ---- product types ----------------------------------------------------------

class TTiposProduto {
public:
    TTiposProduto() = delete;
    // The codes, one character each, in the order of their descriptions.
    static constexpr std::string_view Codigos() { return "12345678SAP"; }

    static std::string MercadoriaRevenda() { return "1"; }
    static std::string ServicoComICMS() { return "2"; }
    static std::string ServicoSemICMS() { return "3"; }
    static std::string MaterialUsoConsumo() { return "4"; }
    static std::string AtivoImobilizado() { return "5"; }
    static std::string Outros() { return "6"; }
    static std::string MercadoriaComIPI() { return "7"; }
    static std::string MercadoriaInformatica() { return "8"; }
    static std::string ProdutoSemiAcabado() { return "S"; }
    static std::string ProdutoAcabado() { return "A"; }
    static std::string MateriaPrima() { return "P"; }

    // The description of the code at the first position where the text occurs
    // in Codigos(); a text that does not occur (the empty text included)
    // raises core::EValidationError "Tipo Produto inexistente".
    static std::string Descricao(std::string_view codigo);
    // Index 0 to 10; another raises core::EValidationError
    // "TiposProduto: Indice fora da faixa (0..10): <index>".
    static std::string DescricaoPorIndice(int indice);
    // Codes "2" and "3" are services: true when the text does not occur in "2,3".
    static bool NaoEhServico(std::string_view codigo);
    static bool EhServico(std::string_view codigo) { return !NaoEhServico(codigo); }
};

// ---- fiscal documents ---------------------------------------------------------

class TStatusDocFiscal {
public:
    TStatusDocFiscal() = delete;
    // The status letters, in the order of Descricoes().
    static constexpr std::string_view Codigos() { return "ETCMVAXDSP"; }
    static const std::array<std::string_view, 10>& Descricoes();

    static std::string Regular() { return "E"; }
    static std::string RegularExtemporaneo() { return "T"; }
    static std::string Cancelado() { return "C"; }
    static std::string CanceladoExtemporaneo() { return "M"; }
    static std::string Denegado() { return "D"; }
    static std::string Pendente() { return "P"; }
};

class TModelosDocFiscal {
public:
    TModelosDocFiscal() = delete;
    static constexpr int Quantidade() { return 19; }

    static std::string Romaneio() { return "00"; }
    static std::string NFModelo1() { return "01"; }
    static std::string NFConsumidor() { return "02"; }
    static std::string CupomFiscal() { return "37"; }
    static std::string NFe() { return "55"; }
    static std::string MDFe() { return "58"; }
    static std::string CFe() { return "59"; }
    static std::string NFCe() { return "65"; }

    // The code is compared exactly, in table order; no match raises
    // core::EValidationError "Modelo de documento inexistente".
    static std::string Descricao(std::string_view codigo);
    static std::string Sigla(std::string_view codigo);
    // Index 0 to 18; another raises core::EValidationError
    // "ModelosDocFiscal: Indice fora da faixa (0..18): <index>".
    static std::string DescricaoPorIndice(int indice);
    static std::string SiglaPorIndice(int indice);
};

class TTiposDocFiscal {
public:
    TTiposDocFiscal() = delete;
    // Codes "01" to "10", in this order.
    static const std::array<std::string_view, 10>& Codigos();
    static const std::array<std::string_view, 10>& Descricoes();

    static std::string Venda() { return "01"; }
    static std::string Compra() { return "02"; }
};

// ---- orders -------------------------------------------------------------------

class TTiposRoderad {
public:
    TTiposRoderad() = delete;
    static std::string Compra() { return "C"; }
    static std::string DAT() { return "T"; }
    static std::string DAV() { return "V"; }
    static std::string OrcamentoPedido() { return "O"; }
    static std::string OSPedido() { return "S"; }
    static std::string PreVenda() { return "P"; }
    static std::string OrcamentoService() { return "X"; }
    static std::string OSService() { return "R"; }
};

// The order-type letters in the order of the order-type choice lists: a dialog
// maps its chosen line to the letter at that position.
extern const std::array<std::string_view, 6> TiposPedidoEmLista;

// ---- price tables -------------------------------------------------------------

enum class TTabelaPreco : int { VV = 0, VP = 1, A = 2, B = 3, AV = 4, AP = 5 };

// The text trimmed and compared with "VV", "VP", "A", "B", "AV", "AP"; any
// other text gives VP.
TTabelaPreco StrToTabelaPreco(std::string_view texto);
// The code of the table; an ordinal outside 0..5 raises core::EOperationError
// "Tabela de preços não implementada.".
std::string TabelaPrecoToStr(TTabelaPreco tabela);

// ---- remote-service statuses (a query to another store's server) -------------

class TStatusServicoRemoto {
public:
    TStatusServicoRemoto() = delete;
    static constexpr int Parado() { return 0; }
    static constexpr int Inacessivel() { return 1; }
    static constexpr int Consultando() { return 2; }
    static constexpr int Concluido() { return 3; }
    // "Parado", "Inacessível", "Consultando", "Concluído"; another value raises
    // EInvalidArgument "Código de status do serviço remoto inválido".
    static std::string Descricao(int status);
};

// ---- payment-document types ---------------------------------------------------

// The letters of the payment methods' document type and of the orders'
// payment lines, and their names, in the same order.
extern const std::array<std::string_view, 18> TiposDocumento;
extern const std::array<std::string_view, 18> NomesTiposDocumento;
// The name of the first letter equal to the text; "*ERRO*" when none is.
std::string NomeTipoDocumento(std::string_view texto);

// ---- months -------------------------------------------------------------------

extern const std::array<std::string_view, 12> MesesAbreviados;

// ---- process-wide values --------------------------------------------------------

// The database server name followed by ":"; set when the station settings'
// "Data Location" is read. The database is named by ServidorBancoDados and
// CaminhoBancoDados joined.
extern std::string ServidorBancoDados;
// The database path.
extern std::string CaminhoBancoDados;
// False at load; true once the start-up sequence ran to its end.
extern bool InicializacaoConcluida;
// The visual theme number; 0 at load.
extern std::int32_t TemaSistemaAtual;

// ---- process-wide objects -------------------------------------------------------
// Made on first use and kept until the program ends.

// "ExibirAbertos" true, "ExibirBaixados" false, "ExibirCancelados" false.
const std::shared_ptr<core::IConfiguration>& OpcoesPesquisaRoderad();
// "ExibirClientes", "ExibirConvenios", "ExibirClientesDeCheque",
// "ExibirAdmCartao" true; "ExibirFone" follows the logged user's right
// "VER_FONECEL_CLI".
const std::shared_ptr<core::IConfiguration>& OpcoesPesquisaClientes();
// "ExibirFornecedores", "ExibirFabricantes", "ExibirTransportadores",
// "ExibirRepresentantes", "ExibirVendedores" true.
const std::shared_ptr<core::IConfiguration>& OpcoesPesquisaFornecedores();
// "ExibirCtasAnaliticas", "ExibirCtasSinteticas", "ExibirCtasDebito",
// "ExibirCtasCredito" true.
const std::shared_ptr<core::IConfiguration>& OpcoesPesquisaContas();
// "ExibirAbaPreferencias" true.
const std::shared_ptr<core::IConfiguration>& OpcoesPreferencias();
// Empty until the company parameters merge their application-configuration
// text into it.
const std::shared_ptr<core::IConfiguration>& ConfiguracaoAplicacao();
// The permission catalog (uCatalogoPermissoes).
core::TPermissoes& CatalogoPermissoes();

}  // namespace brevanto
