// Loading a quote's items into the order being edited: the items copied, the
// rights and authorisations asked, the validity, and the prices taken.
#include "roderad/pedido/uCarregarItensOrcamento.h"

#include <gtest/gtest.h>

#include <set>

#include "ov_api/uExceptions.h"
#include "rtl/Exceptions.h"
#include "support/roderad/EditorTeste.h"

namespace roderad::teste {
namespace {

// Answers from what the test sets: a key in direitos is a right already held, and resposta is the
// outcome of asking for an authorisation, refused while it is empty. The keys asked for are kept
// in pedidas in order, so a test can also prove that nothing was asked.
class TAutorizacoesRoteiro final : public IAutorizacoesPedido {
public:
    std::set<std::string> direitos;
    std::optional<TAutorizacao> resposta;
    std::vector<std::string> pedidas;
    bool TemPermissao(const std::string& chave) override { return direitos.count(chave) > 0; }
    std::optional<TAutorizacao> Autorizar(const std::string& chave, const std::string&) override {
        pedidas.push_back(chave);
        return resposta;
    }
    std::optional<std::string> SolicitarSenhaSupervisor(const std::string&) override { return std::nullopt; }
};

// Builds quotes and order windows that agree by default: same customer, rights held. Each test
// then breaks one condition and looks at the authorisations asked, the log and the items.
class CarregarOrcamentoTest : public EditorTest {
protected:
    // A quote of customer 2 issued on 1 March 2026 with 5 days of validity.
    TOrcamentoCarga Orcamento(std::vector<std::tuple<std::string, double, double, std::string>> itens) {
        // The order total is a fixed 100 and does not follow the items passed in.
        TOrcamentoCarga o;
        o.id = 900;
        o.numero = 77;
        o.clienteId = 2;
        o.dataEmissao = rtl::EncodeDateTime(2026, 3, 1, 9, 0, 0, 0);
        o.validade = 5;
        o.valorPedido = 100;
        std::int32_t n = 0;
        for (const auto& [produto, qtde, valor, status] : itens) {
            TItemPedidoLinha i;
            // Cancelled items are numbered too, so the third item of the list is always item 3.
            i.ITEM_ID = ++n;
            i.PRODUTO_ID = produto;
            i.QTDE = qtde;
            i.VALORUNIT = valor;
            i.STATUS = status;
            i.ADESCRICAO = "PRODUTO " + produto;
            i.DESCR_SERVICO = "PRODUTO " + produto;
            o.itens.push_back(i);
        }
        return o;
    }
    // Has to run before a test touches editor or aut. It installs a new authorisation object each
    // time, so rights removed or answers given for an earlier window do not carry over.
    // CARR_DAV_F_VAL is left out of the rights, which makes an expired quote ask for it.
    TEditorPedido& Janela(const std::string& tipo = "V") {
        Criar(tipo);
        aut = std::make_shared<TAutorizacoesRoteiro>();
        aut->direitos = {"CARR_IT_ORC_DAV", "CARR_IT_ORC_QC", "DARDESCUNIT"};
        editor->Ambiente().autorizacoes = aut;
        editor->Documento().Cabecalho().CLIENTE_ID = 2;
        TClientePedido c;
        c.codigo = 2;
        // The class decides which catalog price applies when the quote's own price is not kept.
        c.classeAbc = "B";
        editor->DefinirCliente(c);
        return *editor;
    }
    // Validity runs to the end of the day: 1 March plus 5 days is 6 March, so 23:00 that day still
    // counts although more than five times 24 hours have passed since 09:00 on the issue date. The
    // next morning is expired.
    const rtl::TDateTime dentroDoPrazo = rtl::EncodeDateTime(2026, 3, 6, 23, 0, 0, 0);
    const rtl::TDateTime vencido = rtl::EncodeDateTime(2026, 3, 7, 8, 0, 0, 0);
    std::shared_ptr<TAutorizacoesRoteiro> aut;
};

TEST_F(CarregarOrcamentoTest, CopiesTheItemsThatAreNotCancelled) {
    Janela();
    const int n = CarregarItensOrcamento(
        *editor, Orcamento({{"1001", 2, 9.5, "E"}, {"1002", 1, 20, "C"}, {"1002", 3, 18, "E"}}), dentroDoPrazo);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(editor->Documento().QtdeItens(), 2);
    EXPECT_DOUBLE_EQ(Item(1).VALORUNIT, 9.5) << "the quote's price";
    // The loaded item keeps its number from the quote, so skipping the cancelled item 2 leaves a
    // gap and does not renumber item 3.
    EXPECT_DOUBLE_EQ(Item(3).QTDE, 3);
    EXPECT_EQ(Item(3).ACRESCIMO_DESCONTO, "D");
    EXPECT_EQ(Item(1).AUNIDADE, "UN") << "taken from the product";
    EXPECT_EQ(salvamento->vezes, 2) << "each posted item saves the order";
    EXPECT_FALSE(editor->Estado().FCarregandoItens);
    EXPECT_TRUE(aut->pedidas.empty());
}

// A quote's items loaded into a DAT come at their products' transfer prices
// (four decimals kept), never at the quote's sales prices; a DAV keeps the
// quote's price.
TEST_F(CarregarOrcamentoTest, ADATTakesTheTransferPriceNotTheQuotes) {
    // Four significant decimals make a rounding to two, 6.12, show up as a failure.
    produtos->produtos["1001"].precoTransferencia = 6.1234;
    for (const char* tipo : {"T", "V"}) {
        SCOPED_TRACE(tipo);
        Janela(tipo);
        EXPECT_EQ(CarregarItensOrcamento(*editor, Orcamento({{"1001", 2, 9.5, "E"}}), dentroDoPrazo), 1);
        const bool dat = std::string(tipo) == "T";
        EXPECT_DOUBLE_EQ(Item(1).VALORUNIT, dat ? 6.1234 : 9.5);
        EXPECT_EQ(Item(1).QTDE_DECIMAIS_VALORUNIT, dat ? 4 : parametros.precosDigitos);
    }
}

TEST_F(CarregarOrcamentoTest, AnotherCustomersQuoteNeedsTheRightOrAnAuthorisation) {
    Janela();
    aut->direitos.erase("CARR_IT_ORC_QC");
    TOrcamentoCarga o = Orcamento({{"1001", 1, 10, "E"}});
    // The window is for customer 2, so this quote belongs to someone else.
    o.clienteId = 1;
    // No answer is set yet, so the authorisation is refused and the load aborts.
    EXPECT_THROW(CarregarItensOrcamento(*editor, o, dentroDoPrazo), rtl::EAbort);
    EXPECT_EQ(aut->pedidas, std::vector<std::string>{"CARR_IT_ORC_QC"});
    EXPECT_EQ(editor->Documento().QtdeItens(), 0) << "refused before any item";
    aut->resposta = TAutorizacao{12, "SUPERVISOR"};
    EXPECT_EQ(CarregarItensOrcamento(*editor, o, dentroDoPrazo), 1);
    ASSERT_EQ(logs.size(), 1u);
    // The user code is padded to three digits and the quote number to ten.
    EXPECT_EQ(logs[0].first, "Autorizado carregamento de itens do DAV por 012-SUPERVISOR. Nº DAV = 0000000077");
    EXPECT_EQ(logs[0].second, 8);
}

TEST_F(CarregarOrcamentoTest, AGrantIsLoggedWithTheShortNameOfTheWindowsDocument) {
    struct Caso {
        std::string tipo;
        std::string sigla;
    };
    for (const Caso& c : {Caso{"V", "DAV"}, Caso{"O", "DAV-ORC"}, Caso{"S", "DAV-OS"}, Caso{"T", "DAT"}}) {
        SCOPED_TRACE(c.tipo);
        // The log outlives each window, so entries of the previous type would upset the count
        // below.
        logs.clear();
        Janela(c.tipo);
        // Must follow Janela(), which fills the rights again.
        aut->direitos.erase("CARR_IT_ORC_DAV");
        aut->resposta = TAutorizacao{12, "SUPERVISOR"};
        EXPECT_EQ(CarregarItensOrcamento(*editor, Orcamento({{"1001", 1, 10, "E"}}), dentroDoPrazo), 1);
        EXPECT_EQ(aut->pedidas, std::vector<std::string>{"CARR_IT_ORC_DAV"});
        ASSERT_EQ(logs.size(), 1u);
        // Only the first label follows the window's type; the number is introduced as DAV in every
        // case.
        EXPECT_EQ(logs[0].first,
                  "Autorizado carregamento de itens do " + c.sigla + " por 012-SUPERVISOR. Nº DAV = 0000000077");
        EXPECT_EQ(logs[0].second, 8);
    }
}

TEST_F(CarregarOrcamentoTest, AnExpiredQuoteAuthorisedKeepsItsPricesAndIsLogged) {
    Janela();
    aut->resposta = TAutorizacao{7, "GERENTE"};
    // With the authorisation granted no question is scripted, unlike the two tests that follow.
    EXPECT_EQ(CarregarItensOrcamento(*editor, Orcamento({{"1001", 1, 9.5, "E"}}), vencido), 1);
    EXPECT_EQ(aut->pedidas, std::vector<std::string>{"CARR_DAV_F_VAL"});
    EXPECT_DOUBLE_EQ(Item(1).VALORUNIT, 9.5) << "the quote's price";
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].first,
              "Autorizado carregamento de DAV fora do prazo de validade por 007-GERENTE. Nº DAV = 0000000077");
}

TEST_F(CarregarOrcamentoTest, AnExpiredQuoteRefusedTakesTheCatalogPricesOfTheCustomerClass) {
    Janela();
    // The answers have to be scripted before the load, which asks while it runs.
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectQuestion("Carregar itens do orçamento",
                           "O carregamento do orçamento fora do prazo não foi autorizado!\r\nDeseja carregá-lo com o "
                           "preço do cadastro do produto?",
                           ui::mrYes);
    EXPECT_EQ(CarregarItensOrcamento(*editor, Orcamento({{"1001", 1, 9.5, "E"}}), vencido), 1);
    EXPECT_EQ(aut->pedidas, std::vector<std::string>{"CARR_DAV_F_VAL"});
    // The customer is of class B, so 7.0 replaces the 9.5 of the quote.
    EXPECT_DOUBLE_EQ(Item(1).VALORUNIT, 7.0) << "price B of the product";
}

TEST_F(CarregarOrcamentoTest, AnExpiredQuoteWithTheRightAsksAndNoStops) {
    Janela();
    // Holding the right replaces the authorisation with a plain question, and answering No aborts
    // before any item is added.
    aut->direitos.insert("CARR_DAV_F_VAL");
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectQuestion("Carregar itens do orçamento",
                           "Orçamento fora do prazo de validade!\r\nDeseja carregá-lo mesmo assim?", ui::mrNo);
    EXPECT_THROW(CarregarItensOrcamento(*editor, Orcamento({{"1001", 1, 9.5, "E"}}), vencido), rtl::EAbort);
    EXPECT_EQ(editor->Documento().QtdeItens(), 0);
}

TEST_F(CarregarOrcamentoTest, AllItemsCancelledShowsTheWarning) {
    Janela();
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectMessage(ui::MsgIcon::Warning, "Carregar itens do orçamento",
                          "Não foi possível carregar os itens do orçamento, provavelmente todos os itens estão "
                          "cancelados.");
    // Nothing to load is reported by the warning and a count of 0, not by an exception.
    EXPECT_EQ(CarregarItensOrcamento(*editor, Orcamento({{"1001", 1, 9.5, "C"}}), dentroDoPrazo), 0);
}

TEST_F(CarregarOrcamentoTest, AnItemRefusedStopsWithTheItemsBeforeItKept) {
    Janela();
    try {
        // The good item comes first, so it is already posted when product 9999 is not found.
        CarregarItensOrcamento(*editor, Orcamento({{"1001", 1, 9.5, "E"}, {"9999", 1, 5, "E"}}), dentroDoPrazo);
        ADD_FAILURE() << "no refusal";
    } catch (const core::ERecNotFoundError& e) {
        EXPECT_STREQ(e.what(), "Erro: Produto não encontrado.");
    }
    EXPECT_EQ(editor->Documento().QtdeItens(), 1);
    // The loading flag must be cleared when an exception leaves the load too, not only after a
    // normal end.
    EXPECT_FALSE(editor->Estado().FCarregandoItens);
}

}  // namespace
}  // namespace roderad::teste
