/*
 * Fixes the codes, texts and list orders of the constant tables, and the starting values of the
 * objects shared across the process. Many tables are parallel lists, so the tests check lookup by
 * code as well as by zero-based index. Refusals differ between tables: some lookups raise an
 * exception with an exact message, checked through ExpectRaises, while others return a fallback
 * value. The last tests look at global state and so depend on it being untouched, or cleaned up,
 * when they run.
 */
#include "brevanto/uConstantes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ov_api/uExceptions.h"

using namespace brevanto;

namespace {

// A call that must raise exception type E with exactly that message.
template <class E>
void ExpectRaises(const std::function<void()>& call, const std::string& message, const std::string& what) {
    try {
        call();
        // ADD_FAILURE records the problem without leaving, so a loop over several bad inputs still
        // tries the rest.
        ADD_FAILURE() << what << ": nothing raised";
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.Message()), message) << what;
    } catch (const std::exception& e) {
        // Reached for exceptions that are not an E; reporting them here, with their text, keeps
        // one wrong type from ending the whole test.
        ADD_FAILURE() << what << ": wrong exception " << e.what();
    }
}

TEST(TiposProduto, DescriptionsByCodeAndIndex) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1", "Mercadoria para Revenda"},
        {"2", "Serviço c/ incidência de ICMS"},
        {"3", "Serviço s/ incidência de ICMS"},
        {"8", "Mercadoria de Informática"},
        {"S", "Produto semi-acabado"},
        {"A", "Produto Acabado"},
        {"P", "Matéria-Prima"},
    };
    for (const auto& [code, desc] : cases) EXPECT_EQ(TTiposProduto::Descricao(code), desc) << code;
    // The index is a place in the list and not the code: code "1" stands at index 0, and "P" at
    // index 10, the last.
    EXPECT_EQ(TTiposProduto::DescricaoPorIndice(0), "Mercadoria para Revenda");
    EXPECT_EQ(TTiposProduto::DescricaoPorIndice(10), "Matéria-Prima");
    EXPECT_EQ(TTiposProduto::ProdutoSemiAcabado(), "S");
    EXPECT_EQ(TTiposProduto::MateriaPrima(), "P");
}

TEST(TiposProduto, UnknownCodesAndIndexesAreRefused) {
    // Codes are matched exactly: "S" is valid above, but lowercase "s" is refused, as is the empty
    // code.
    for (const std::string code : {"9", "", "s", "X"})
        ExpectRaises<core::EValidationError>([&] { TTiposProduto::Descricao(code); }, "Tipo Produto inexistente",
                                             "code '" + code + "'");
    // 11 is the first index past the end and -1 the last before the start; the message repeats the
    // valid range and the index given.
    ExpectRaises<core::EValidationError>([] { TTiposProduto::DescricaoPorIndice(11); },
                                         "TiposProduto: Indice fora da faixa (0..10): 11", "index 11");
    ExpectRaises<core::EValidationError>([] { TTiposProduto::DescricaoPorIndice(-1); },
                                         "TiposProduto: Indice fora da faixa (0..10): -1", "index -1");
}

TEST(TiposProduto, ServiceCodes) {
    EXPECT_TRUE(TTiposProduto::EhServico("2"));
    EXPECT_TRUE(TTiposProduto::EhServico("3"));
    // The empty code is simply not a service here, whereas Descricao raises an error for it.
    for (const std::string code : {"1", "4", "A", "S", ""}) {
        EXPECT_FALSE(TTiposProduto::EhServico(code)) << code;
        EXPECT_TRUE(TTiposProduto::NaoEhServico(code)) << code;
    }
}

TEST(StatusDocFiscal, Letters) {
    EXPECT_EQ(TStatusDocFiscal::Codigos(), "ETCMVAXDSP");
    EXPECT_EQ(TStatusDocFiscal::Regular(), "E");
    EXPECT_EQ(TStatusDocFiscal::RegularExtemporaneo(), "T");
    EXPECT_EQ(TStatusDocFiscal::Cancelado(), "C");
    EXPECT_EQ(TStatusDocFiscal::CanceladoExtemporaneo(), "M");
    EXPECT_EQ(TStatusDocFiscal::Denegado(), "D");
    EXPECT_EQ(TStatusDocFiscal::Pendente(), "P");
    // The descriptions follow the order of the letters in Codigos: index 5 is 'A' and index 9 is
    // 'P'.
    EXPECT_EQ(TStatusDocFiscal::Descricoes()[5], "Ag. Autorização");
    EXPECT_EQ(TStatusDocFiscal::Descricoes()[9], "Pendente");
}

TEST(ModelosDocFiscal, NamesAndAbbreviations) {
    struct Case {
        std::string code, name, abbr;
    };
    const std::vector<Case> cases = {
        {"00", "Romaneio", "ROM"},
        {"1B", "NFA", "NFA"},
        {"55", "NF Eletrônica", "NFE"},
        {"58", "Manifesto Eletrônico de Doc. Fiscais", "MDFE"},
        {"65", "Nota Fiscal ao Consumidor Eletrônica", "NFCE"},
        {"83", "Relatório Gerencial", "RG"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TModelosDocFiscal::Descricao(c.code), c.name) << c.code;
        EXPECT_EQ(TModelosDocFiscal::Sigla(c.code), c.abbr) << c.code;
    }
    EXPECT_EQ(TModelosDocFiscal::DescricaoPorIndice(0), "Romaneio");
    // The abbreviations share the index of the names: 12 is the model with code "65", and 18, code
    // "83", is the last.
    EXPECT_EQ(TModelosDocFiscal::SiglaPorIndice(12), "NFCE");
    EXPECT_EQ(TModelosDocFiscal::SiglaPorIndice(18), "RG");
    EXPECT_EQ(TModelosDocFiscal::NFe(), "55");
    EXPECT_EQ(TModelosDocFiscal::CFe(), "59");
    EXPECT_EQ(TModelosDocFiscal::CupomFiscal(), "37");
}

TEST(ModelosDocFiscal, UnknownCodesAndIndexesAreRefused) {
    // Lookup neither folds case nor trims: "1B" and "55" exist, but "1b" and " 55" are refused.
    for (const std::string code : {"99", "", "1b", " 55"}) {
        ExpectRaises<core::EValidationError>([&] { TModelosDocFiscal::Descricao(code); },
                                             "Modelo de documento inexistente", "name of '" + code + "'");
        ExpectRaises<core::EValidationError>([&] { TModelosDocFiscal::Sigla(code); }, "Modelo de documento inexistente",
                                             "abbreviation of '" + code + "'");
    }
    ExpectRaises<core::EValidationError>([] { TModelosDocFiscal::DescricaoPorIndice(19); },
                                         "ModelosDocFiscal: Indice fora da faixa (0..18): 19", "index 19");
    ExpectRaises<core::EValidationError>([] { TModelosDocFiscal::SiglaPorIndice(-1); },
                                         "ModelosDocFiscal: Indice fora da faixa (0..18): -1", "index -1");
}

TEST(TiposDocFiscal, Codes) {
    EXPECT_EQ(TTiposDocFiscal::Venda(), "01");
    EXPECT_EQ(TTiposDocFiscal::Compra(), "02");
    // Codes and descriptions are parallel lists, so index 9 must give "10" in one and "Estorno" in
    // the other.
    EXPECT_EQ(TTiposDocFiscal::Codigos()[9], "10");
    EXPECT_EQ(TTiposDocFiscal::Descricoes()[9], "Estorno");
}

TEST(TiposRoderad, LettersAndListOrder) {
    EXPECT_EQ(TTiposRoderad::Compra(), "C");
    EXPECT_EQ(TTiposRoderad::DAT(), "T");
    EXPECT_EQ(TTiposRoderad::DAV(), "V");
    EXPECT_EQ(TTiposRoderad::OrcamentoPedido(), "O");
    EXPECT_EQ(TTiposRoderad::OSPedido(), "S");
    EXPECT_EQ(TTiposRoderad::PreVenda(), "P");
    EXPECT_EQ(TTiposRoderad::OrcamentoService(), "X");
    EXPECT_EQ(TTiposRoderad::OSService(), "R");
    // The list holds six of the eight letters in its own order; "X" and "R", the two Service
    // types, are not in it. It is copied to strings so that the whole order can be compared at
    // once.
    const std::vector<std::string> lista(TiposPedidoEmLista.begin(), TiposPedidoEmLista.end());
    EXPECT_EQ(lista, (std::vector<std::string>{"P", "V", "O", "S", "C", "T"}));
}

TEST(TabelaPreco, TextToOrdinalAndBack) {
    // Text is trimmed but case counts: " AV " gives 4, while "av" is unknown. Unknown or empty
    // text falls back to 1, the ordinal of "VP", without an error.
    const std::vector<std::pair<std::string, int>> cases = {
        {"VV", 0}, {"VP", 1}, {"A", 2}, {"B", 3}, {"AV", 4}, {"AP", 5}, {" AV ", 4}, {"X", 1}, {"", 1}, {"av", 1},
    };
    for (const auto& [text, ordinal] : cases) EXPECT_EQ(static_cast<int>(StrToTabelaPreco(text)), ordinal) << text;
    // Converting each ordinal to text and back must return the same number, so no two price tables
    // may share a text.
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(static_cast<int>(StrToTabelaPreco(TabelaPrecoToStr(static_cast<TTabelaPreco>(i)))), i);
    // The way back is stricter: an ordinal outside 0 to 5 raises an error and has no fallback.
    for (int i : {6, -1})
        ExpectRaises<core::EOperationError>([&] { TabelaPrecoToStr(static_cast<TTabelaPreco>(i)); },
                                            "Tabela de preços não implementada.", "ordinal " + std::to_string(i));
}

TEST(StatusServicoRemoto, Descriptions) {
    EXPECT_EQ(TStatusServicoRemoto::Descricao(TStatusServicoRemoto::Parado()), "Parado");
    EXPECT_EQ(TStatusServicoRemoto::Descricao(TStatusServicoRemoto::Inacessivel()), "Inacessível");
    EXPECT_EQ(TStatusServicoRemoto::Descricao(TStatusServicoRemoto::Consultando()), "Consultando");
    EXPECT_EQ(TStatusServicoRemoto::Descricao(TStatusServicoRemoto::Concluido()), "Concluído");
    // Valid statuses run from 0 to 3. This table raises EInvalidArgument, not the EValidationError
    // used by the product and document tables.
    for (int s : {4, -1})
        ExpectRaises<EInvalidArgument>([&] { TStatusServicoRemoto::Descricao(s); },
                                       "Código de status do serviço remoto inválido", "status " + std::to_string(s));
}

TEST(TiposDocumento, NamesByLetter) {
    // An unknown letter yields "*ERRO*" and no exception. Case matters, and the text must be a
    // single letter, so "c" and "CD" fail too.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C", "Cheque"}, {"T", "Cartão"}, {"0", "Fatura"}, {"4", "DAM"},    {"H", "Contra-Cheque"}, {"N", "Carnê"},
        {"X", "Pix"},    {"Z", "*ERRO*"}, {"", "*ERRO*"},  {"c", "*ERRO*"}, {"CD", "*ERRO*"},
    };
    for (const auto& [letter, name] : cases) EXPECT_EQ(NomeTipoDocumento(letter), name) << letter;
    // Letter and name are paired by position, so the two lists must be of equal length.
    EXPECT_EQ(TiposDocumento.size(), NomesTiposDocumento.size());
}

TEST(MesesAbreviados, TwelveMonths) {
    // Index 0 is January, so month m is found at m - 1.
    EXPECT_EQ(MesesAbreviados.front(), "JAN");
    EXPECT_EQ(MesesAbreviados[1], "FEV");
    EXPECT_EQ(MesesAbreviados.back(), "DEZ");
}

TEST(ObjetosProcesso, OptionSetsStartWithTheirValues) {
    struct Case {
        std::shared_ptr<core::IConfiguration> config;
        const char* key;
        bool value;
    };
    const std::vector<Case> cases = {
        {OpcoesPesquisaRoderad(), "ExibirAbertos", true},
        {OpcoesPesquisaRoderad(), "ExibirBaixados", false},
        {OpcoesPesquisaRoderad(), "ExibirCancelados", false},
        {OpcoesPesquisaClientes(), "ExibirClientes", true},
        {OpcoesPesquisaClientes(), "ExibirConvenios", true},
        {OpcoesPesquisaClientes(), "ExibirClientesDeCheque", true},
        {OpcoesPesquisaClientes(), "ExibirAdmCartao", true},
        {OpcoesPesquisaFornecedores(), "ExibirFornecedores", true},
        {OpcoesPesquisaFornecedores(), "ExibirFabricantes", true},
        {OpcoesPesquisaFornecedores(), "ExibirTransportadores", true},
        {OpcoesPesquisaFornecedores(), "ExibirRepresentantes", true},
        {OpcoesPesquisaFornecedores(), "ExibirVendedores", true},
        {OpcoesPesquisaContas(), "ExibirCtasAnaliticas", true},
        {OpcoesPesquisaContas(), "ExibirCtasSinteticas", true},
        {OpcoesPesquisaContas(), "ExibirCtasDebito", true},
        {OpcoesPesquisaContas(), "ExibirCtasCredito", true},
        {OpcoesPreferencias(), "ExibirAbaPreferencias", true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.config->GetBoolean(c.key), c.value) << c.key;
    // The counts close the gap the table leaves: with 3, 4, 5, 4 and 1 keys, the 17 cases above
    // cover all options, and an added key fails here.
    EXPECT_EQ(OpcoesPesquisaRoderad()->Count(), 3);
    EXPECT_EQ(OpcoesPesquisaClientes()->Count(), 4);
    EXPECT_EQ(OpcoesPesquisaFornecedores()->Count(), 5);
    EXPECT_EQ(OpcoesPesquisaContas()->Count(), 4);
    EXPECT_EQ(OpcoesPreferencias()->Count(), 1);
}

TEST(ObjetosProcesso, ApplicationConfigurationStartsEmptyAndIsShared) {
    auto& config = ConfiguracaoAplicacao();
    ASSERT_TRUE(config);
    EXPECT_EQ(config.get(), ConfiguracaoAplicacao().get());
    // An absent key returns the default given. ConfigTest loads this same key as True into the
    // shared object, which is why its TearDown has to clear it.
    EXPECT_FALSE(config->GetBooleanDef("roderad.forcar_envio_solicitacao_compras", false));
    // Equal addresses mean one shared catalogue, in contrast to CriarCatalogoPermissoes, which
    // builds a new one on each call.
    EXPECT_EQ(&CatalogoPermissoes(), &CatalogoPermissoes());
    EXPECT_EQ(CatalogoPermissoes().Count(), 640);
}

TEST(ObjetosProcesso, StartUpValuesStartCleared) {
    // These are plain globals, so the test holds just as long as nothing run earlier in the same
    // process has set them.
    EXPECT_FALSE(InicializacaoConcluida);
    EXPECT_EQ(TemaSistemaAtual, 0);
    EXPECT_EQ(ServidorBancoDados, "");
    EXPECT_EQ(CaminhoBancoDados, "");
}

}  // namespace
