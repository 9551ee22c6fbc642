/*
 * Turns short codes and list positions for products, fiscal documents, price tables, service
 * statuses and payment documents into their Portuguese names, and owns the option sets shared by
 * the whole process. The lookups run over constant tables where position is usually the link
 * between code, name and enum value, so the order of entries is part of the contract. Unknown
 * input mostly raises an error, but StrToTabelaPreco falls back to a default and NomeTipoDocumento
 * to a marker text. The shared objects are built together by the first accessor that needs one,
 * and later calls hand out the same instances.
 */
#include "uConstantes.h"

#include "ov_api/uExceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uCatalogoPermissoes.h"

namespace brevanto {
namespace {

// Paired by position with the characters of TTiposProduto::Codigos(): Descricao uses the place
// where the code was found there as the index here. Reordering or extending one without the other
// gives wrong names.
constexpr std::array<std::string_view, 11> kDescricoesTiposProduto = {
    "Mercadoria para Revenda",
    "Serviço c/ incidência de ICMS",
    "Serviço s/ incidência de ICMS",
    "Material de Uso e Consumo",
    "Ativo Imobilizado",
    "Outros",
    "Mercadoria c/ incidência de IPI",
    "Mercadoria de Informática",
    "Produto semi-acabado",
    "Produto Acabado",
    "Matéria-Prima",
};

// Handed out whole by TStatusDocFiscal::Descricoes() with no range check, so whoever indexes it
// must stay within 0..9. Position 4, for instance, is "Ag. Envio".
constexpr std::array<std::string_view, 10> kDescricoesStatusDocFiscal = {
    "Regular",         "Regular Extempor.",  "Cancelado", "Cancelado Extempor.", "Ag. Envio",
    "Ag. Autorização", "Cancelada na SEFAZ", "Denegado",  "Estornado",           "Pendente",
};

struct ModeloDocFiscal {
    std::string_view codigo;
    std::string_view nome;
    std::string_view sigla;
};

// Code, name and abbreviation share a row, so lookups by code don't depend on the order. Lookups
// by index do: a row inserted in the middle shifts the index of those after it.
constexpr std::array<ModeloDocFiscal, 19> kModelosDocFiscal = {{
    {"00", "Romaneio", "ROM"},
    {"01", "NF Modelo 1/1A", "NF1"},
    {"02", "NF Consumidor", "NFC"},
    {"06", "Conta de Energia Elétrica", "ELE"},
    {"1B", "NFA", "NFA"},
    {"21", "Serviço de Comunicação", "COM"},
    {"22", "Serviço de Telecomunicação", "TEL"},
    {"37", "Cupom Fiscal", "CF"},
    {"55", "NF Eletrônica", "NFE"},
    {"57", "Conhecim. de Transp. Eletrônico", "CTE"},
    {"58", "Manifesto Eletrônico de Doc. Fiscais", "MDFE"},
    {"59", "Cupom Fiscal Eletrônico CFe-MFe", "CFE"},
    {"65", "Nota Fiscal ao Consumidor Eletrônica", "NFCE"},
    {"78", "Sangria", "SNG"},
    {"79", "Suprimento", "SUP"},
    {"80", "Comp. de Crédito/Débito", "CDC"},
    {"81", "Comp. Não-Fiscal", "CNF"},
    {"82", "Comp. Não-Fiscal Cancelamento", "CNC"},
    {"83", "Relatório Gerencial", "RG"},
}};

// Parallel to kDescricoesTiposDocFiscal: "03" at position 2 goes with "Devolução de venda". Add or
// move entries in both together.
constexpr std::array<std::string_view, 10> kCodigosTiposDocFiscal = {
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "10",
};

constexpr std::array<std::string_view, 10> kDescricoesTiposDocFiscal = {
    "Venda",
    "Compra",
    "Devolução de venda",
    "Devolução de compra",
    "Transferência de saída",
    "Transferência de entrada",
    "Outras entradas",
    "Outras saídas",
    "Simples emissão",
    "Estorno",
};

// The position is the numeric value of TTabelaPreco; both conversions below cast between the two,
// so this order must match the enum's.
constexpr std::array<std::string_view, 6> kCodigosTabelaPreco = {"VV", "VP", "A", "B", "AV", "AP"};

constexpr std::array<std::string_view, 4> kDescricoesStatusServicoRemoto = {
    "Parado",
    "Inacessível",
    "Consultando",
    "Concluído",
};

// Compares the text exactly, so "1" does not find "01". The reference points into the constant
// table and stays valid for the whole run.
const ModeloDocFiscal& ModeloPorCodigo(std::string_view codigo) {
    for (const auto& m : kModelosDocFiscal)
        if (m.codigo == codigo) return m;
    throw core::EValidationError("Modelo de documento inexistente");
}

// The index is the row's position, not the model code: 8 gives the row of "55". Valid values are
// 0..18; 19 raises an error that quotes that range and the value received.
const ModeloDocFiscal& ModeloPorIndice(int indice) {
    if (indice < 0 || indice >= static_cast<int>(kModelosDocFiscal.size()))
        throw core::EValidationError(rtl::Format("ModelosDocFiscal: Indice fora da faixa (%d..%d): %d", 0,
                                                 static_cast<int>(kModelosDocFiscal.size()) - 1, indice));
    return kModelosDocFiscal[static_cast<std::size_t>(indice)];
}

// The objects of the unit, made together in this order the first time one of
// them is asked for.
struct ObjetosProcesso {
    std::shared_ptr<core::IConfiguration> opcoesPesquisaRoderad = core::TConfiguration::Create();
    std::shared_ptr<core::IConfiguration> opcoesPesquisaClientes = core::TConfiguration::Create();
    std::shared_ptr<core::IConfiguration> opcoesPesquisaFornecedores = core::TConfiguration::Create();
    std::shared_ptr<core::IConfiguration> opcoesPesquisaContas = core::TConfiguration::Create();
    std::shared_ptr<core::IConfiguration> opcoesPreferencias = core::TConfiguration::Create();
    std::unique_ptr<core::TPermissoes> catalogoPermissoes;
    std::shared_ptr<core::IConfiguration> configuracaoAplicacao;

    // The option sets already exist here, since member initializers run before this body. The
    // values set are the starting state: the first set shows only open items, while the others
    // begin with everything listed switched on.
    ObjetosProcesso() {
        opcoesPesquisaRoderad->SetBoolean("ExibirAbertos", true);
        opcoesPesquisaRoderad->SetBoolean("ExibirBaixados", false);
        opcoesPesquisaRoderad->SetBoolean("ExibirCancelados", false);

        opcoesPesquisaClientes->SetBoolean("ExibirClientes", true);
        opcoesPesquisaClientes->SetBoolean("ExibirConvenios", true);
        opcoesPesquisaClientes->SetBoolean("ExibirClientesDeCheque", true);
        opcoesPesquisaClientes->SetBoolean("ExibirAdmCartao", true);

        opcoesPesquisaFornecedores->SetBoolean("ExibirFornecedores", true);
        opcoesPesquisaFornecedores->SetBoolean("ExibirFabricantes", true);
        opcoesPesquisaFornecedores->SetBoolean("ExibirTransportadores", true);
        opcoesPesquisaFornecedores->SetBoolean("ExibirRepresentantes", true);
        opcoesPesquisaFornecedores->SetBoolean("ExibirVendedores", true);

        opcoesPesquisaContas->SetBoolean("ExibirCtasAnaliticas", true);
        opcoesPesquisaContas->SetBoolean("ExibirCtasSinteticas", true);
        opcoesPesquisaContas->SetBoolean("ExibirCtasDebito", true);
        opcoesPesquisaContas->SetBoolean("ExibirCtasCredito", true);

        opcoesPreferencias->SetBoolean("ExibirAbaPreferencias", true);

        // Runs while the static in Objetos() is still being constructed. CriarCatalogoPermissoes
        // must therefore not call the accessors at the end of this unit: re-entering that
        // initialization is undefined behaviour.
        catalogoPermissoes = CriarCatalogoPermissoes();
        configuracaoAplicacao = core::TConfiguration::Create();
    }
};

// A function-local static is built on the first call, which spares code running during program
// start-up from depending on the initialization order between units. If the constructor throws,
// the next call tries again.
ObjetosProcesso& Objetos() {
    static ObjetosProcesso objetos;
    return objetos;
}

}  // namespace

// ---- product types ----------------------------------------------------------

std::string TTiposProduto::Descricao(std::string_view codigo) {
    // An empty code is ruled out first because find matches empty text at position 0, which would
    // return the first description instead of the error.
    const std::size_t pos = codigo.empty() ? std::string_view::npos : Codigos().find(codigo);
    if (pos == std::string_view::npos) throw core::EValidationError("Tipo Produto inexistente");
    return std::string(kDescricoesTiposProduto[pos]);
}

std::string TTiposProduto::DescricaoPorIndice(int indice) {
    // Negative values are refused before the cast to size_t, which would turn them into huge
    // positions.
    if (indice < 0 || indice >= static_cast<int>(kDescricoesTiposProduto.size()))
        throw core::EValidationError(rtl::Format("TiposProduto: Indice fora da faixa (%d..%d): %d", 0,
                                                 static_cast<int>(kDescricoesTiposProduto.size()) - 1, indice));
    return std::string(kDescricoesTiposProduto[static_cast<std::size_t>(indice)]);
}

bool TTiposProduto::NaoEhServico(std::string_view codigo) {
    constexpr std::string_view kServicos = "2,3";
    // An empty code counts as not a service; without that test find would return 0 and classify it
    // as one. "2" is found at position 0 and gives false, "7" is not found and gives true.
    return codigo.empty() || kServicos.find(codigo) == std::string_view::npos;
}

// ---- fiscal documents ---------------------------------------------------------

const std::array<std::string_view, 10>& TStatusDocFiscal::Descricoes() { return kDescricoesStatusDocFiscal; }

std::string TModelosDocFiscal::Descricao(std::string_view codigo) { return std::string(ModeloPorCodigo(codigo).nome); }
std::string TModelosDocFiscal::Sigla(std::string_view codigo) { return std::string(ModeloPorCodigo(codigo).sigla); }
std::string TModelosDocFiscal::DescricaoPorIndice(int indice) { return std::string(ModeloPorIndice(indice).nome); }
std::string TModelosDocFiscal::SiglaPorIndice(int indice) { return std::string(ModeloPorIndice(indice).sigla); }

const std::array<std::string_view, 10>& TTiposDocFiscal::Codigos() { return kCodigosTiposDocFiscal; }
const std::array<std::string_view, 10>& TTiposDocFiscal::Descricoes() { return kDescricoesTiposDocFiscal; }

// ---- orders -------------------------------------------------------------------

const std::array<std::string_view, 6> TiposPedidoEmLista = {"P", "V", "O", "S", "C", "T"};

// ---- price tables -------------------------------------------------------------

TTabelaPreco StrToTabelaPreco(std::string_view texto) {
    // Surrounding blanks are ignored but case is not: " AV " matches position 4, while "av"
    // matches nothing.
    const std::string t = rtl::Trim(texto);
    for (std::size_t i = 0; i < kCodigosTabelaPreco.size(); ++i)
        if (t == kCodigosTabelaPreco[i]) return static_cast<TTabelaPreco>(i);
    // Empty or unknown text becomes VP without an error, so a caller that must detect a bad code
    // has to check it beforehand.
    return TTabelaPreco::VP;
}

std::string TabelaPrecoToStr(TTabelaPreco tabela) {
    const int i = static_cast<int>(tabela);
    // An enum can hold a value outside its named ones after a cast, so the range is checked before
    // indexing. Unlike the opposite conversion, this one raises an error instead of choosing a
    // default.
    if (i < 0 || i >= static_cast<int>(kCodigosTabelaPreco.size()))
        throw core::EOperationError("Tabela de preços não implementada.");
    return std::string(kCodigosTabelaPreco[static_cast<std::size_t>(i)]);
}

// ---- remote-service statuses ----------------------------------------------------

std::string TStatusServicoRemoto::Descricao(int status) {
    if (status < 0 || status >= static_cast<int>(kDescricoesStatusServicoRemoto.size()))
        throw EInvalidArgument("Código de status do serviço remoto inválido");
    return std::string(kDescricoesStatusServicoRemoto[static_cast<std::size_t>(status)]);
}

// ---- payment-document types ---------------------------------------------------

const std::array<std::string_view, 18> TiposDocumento = {
    "C", "D", "T", "B", "P", "E", "V", "L", "O", "F", "0", "1", "2", "3", "4", "H", "N", "X",
};

// Parallel to TiposDocumento. The letter "O" (position 8, "Outro") and the digit "0" (position 10,
// "Fatura") are different types that look alike.
const std::array<std::string_view, 18> NomesTiposDocumento = {
    "Cheque",    "Duplicata", "Cartão", "Boleto", "Depósito", "Carteira", "Convênio",      "Vale",  "Outro",
    "A Faturar", "Fatura",    "DARF",   "DAE",    "DAS",      "DAM",      "Contra-Cheque", "Carnê", "Pix",
};

// The match is exact, with no trimming: "P" gives "Depósito", but "P " gives the marker. Unknown
// codes yield "*ERRO*" rather than an exception, so the result can be displayed directly.
std::string NomeTipoDocumento(std::string_view texto) {
    for (std::size_t i = 0; i < TiposDocumento.size(); ++i)
        if (TiposDocumento[i] == texto) return std::string(NomesTiposDocumento[i]);
    return "*ERRO*";
}

// ---- months -------------------------------------------------------------------

const std::array<std::string_view, 12> MesesAbreviados = {
    "JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ",
};

// ---- process-wide values and objects ----------------------------------------------

std::string ServidorBancoDados;
std::string CaminhoBancoDados;
bool InicializacaoConcluida = false;
std::int32_t TemaSistemaAtual = 0;

// The reference is const, so callers cannot replace the object, yet they can change its options,
// and such a change is seen by every other user of the same set.
const std::shared_ptr<core::IConfiguration>& OpcoesPesquisaRoderad() { return Objetos().opcoesPesquisaRoderad; }
const std::shared_ptr<core::IConfiguration>& OpcoesPesquisaClientes() { return Objetos().opcoesPesquisaClientes; }
const std::shared_ptr<core::IConfiguration>& OpcoesPesquisaFornecedores() {
    return Objetos().opcoesPesquisaFornecedores;
}
const std::shared_ptr<core::IConfiguration>& OpcoesPesquisaContas() { return Objetos().opcoesPesquisaContas; }
const std::shared_ptr<core::IConfiguration>& OpcoesPreferencias() { return Objetos().opcoesPreferencias; }
// Starts with no values set here; TConfig::Carregar merges the parameter row's settings into it,
// so reads made before that call don't see them.
const std::shared_ptr<core::IConfiguration>& ConfiguracaoAplicacao() { return Objetos().configuracaoAplicacao; }
// Ownership stays with the process-wide holder: callers must not delete the catalogue.
core::TPermissoes& CatalogoPermissoes() { return *Objetos().catalogoPermissoes; }

}  // namespace brevanto
