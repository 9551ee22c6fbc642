// The item road of an order through the editor, without a screen: lookup,
// prices, posting with its checks and authorisations, the totals, the
// cancellation, the price table and refresh, the discounts, the stock alert
// and the instalments.
#include "roderad/pedido/uEditorPedido.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "brevanto/uExceptionsApp.h"
#include "ov_api/uExceptions.h"
#include "roderad/pedido/uSalvamentoPedido.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "support/roderad/EditorTeste.h"

namespace roderad::teste {
namespace {

using app::ESecurityPolicyError;

// ---- the entry bar -----------------------------------------------------------------------------

TEST_F(EditorTest, FiltroDoCodigo) {
    // Each row gives a key, whether the filter lets it through and what it becomes. A lower-case
    // letter is accepted but turned into its capital, so 'a' comes out as 'A'. A refused key comes
    // back unchanged. Backspace has to be accepted, or the clerk could not correct a code.
    struct {
        char entrada;
        bool aceita;
        char saida;
    } casos[] = {{'a', true, 'A'}, {'Z', true, 'Z'},  {'-', true, '-'},  {'/', true, '/'},
                 {'5', true, '5'}, {'%', false, '%'}, {' ', false, ' '}, {'\b', true, '\b'}};
    for (auto c : casos) {
        SCOPED_TRACE(c.entrada);
        // The filter rewrites the key through its parameter, so it gets a variable of its own and
        // the second check reads what it left there.
        char t = c.entrada;
        EXPECT_EQ(TEditorEntrada::FiltrarTeclaCodigo(t), c.aceita);
        EXPECT_EQ(t, c.saida);
    }
}

// The customer's class is looked at first, then the wholesale quantity, then the retail price.
// With wholesale from 10 pieces, 10 pieces cost 5 and 9 cost 10, but a class A customer buying 10
// pays 8. The cash price needs both a cash payment form and the automatic cash price switched on.
// The price and the panel text are checked together because they must name the same choice.
TEST_F(EditorTest, PrecoEscolhidoPelaTabelaClasseEQuantidade) {
    struct Caso {
        const char* nome;
        // Left empty, no customer is set at all, which is a different start from a customer whose
        // class is an empty string.
        std::optional<std::string> classe;
        bool aVista, precoAvAuto, compat;
        // A wholesale quantity of 0 means the product has no wholesale price. Without that
        // reading, 1 piece would already reach it and the first retail rows would get 5 instead of
        // 10.
        double qtdeAtacado, qtde, precoB;
        double preco;
        const char* painel;
    } casos[] = {
        {"instalment retail", std::nullopt, false, false, false, 0, 1, 7, 10, "Preço de venda varejo AP"},
        {"cash retail", std::nullopt, true, true, false, 0, 1, 7, 9, "Preço de venda varejo AV"},
        {"cash without the automatic cash price", std::nullopt, true, false, false, 0, 1, 7, 10,
         "Preço de venda varejo AP"},
        {"wholesale reached", std::nullopt, false, false, false, 10, 10, 7, 5, "Preço de venda atacado AP"},
        {"wholesale not reached", std::nullopt, false, false, false, 10, 9, 7, 10, "Preço de venda varejo AP"},
        {"class A wins over wholesale", std::string("A"), false, false, false, 10, 10, 7, 8,
         "Preço de venda cliente A"},
        {"class B with price B 0", std::string("B"), false, false, false, 0, 1, 0, 10, "Preço de venda varejo AP"},
        {"class B with price B 0, compatible", std::string("B"), false, false, true, 0, 1, 0, 0,
         "Preço de venda cliente B"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        parametros.precoAvAuto = c.precoAvAuto;
        parametros.compatPrecos = c.compat;
        TProdutoPedido p = Produto("2001", 10);
        p.qtdeAtacado = c.qtdeAtacado;
        // Position 3 of the list is the class B price. At 0 it counts as not filled in and the
        // retail price 10 is used, unless compatPrecos is on: then the 0 stands and the panel
        // still names customer B.
        p.tabela[3] = c.precoB;
        // The same code is added again for every case, so the case depends on the lookup finding
        // this version of the product and not the one before it.
        produtos->Adicionar(p);
        // A new editor per case keeps the customer and payment form of the previous case out of
        // this one. The parameters and the product are already set at this point.
        Criar();
        // Customer and payment form go in before the code is typed, because the price checked
        // below is the one chosen at that typing.
        if (c.classe) editor->DefinirCliente(TClientePedido{9, "CLIENTE", *c.classe, 0});
        TFormaPgtoPedido f;
        f.codigo = c.aVista ? "00" : "03";
        f.aVista = c.aVista;
        editor->DefinirFormaPgto(f);
        Digitar("2001", c.qtde);
        EXPECT_NEAR(editor->Entrada().Campos().valorUnit, c.preco, 1e-9);
        EXPECT_EQ(editor->Entrada().Campos().painel[2], c.painel);
    }
}

// The customer's 10 % surcharge turns 100 into 110. Leaving the quantity field works the price out
// again, and it must start from the table price and not from the price on display: two more exits
// would otherwise give 121 and then 133.10.
TEST_F(EditorTest, TabelaDePrecosComAcrescimoDoClienteNaoAcumula) {
    parametros.usaTabelaPrecos = true;
    TProdutoPedido p = Produto("2002", 100);
    p.precos[1] = 100;
    produtos->Adicionar(p);
    Criar();
    editor->DefinirCliente(TClientePedido{9, "CLIENTE", "", 10});
    Digitar("2002", 1);
    EXPECT_NEAR(editor->Entrada().Campos().valorUnit, 110.0, 1e-9);
    editor->Entrada().SairQuantidade();
    editor->Entrada().SairQuantidade();
    EXPECT_NEAR(editor->Entrada().Campos().valorUnit, 110.0, 1e-9);
}

// The surcharge is set after the item was posted at 10, so a fresh pricing would offer 11. Finding
// the product already in the order, the lookup takes the row's price instead, and both the price
// box and the loaded price stay at 10.
TEST_F(EditorTest, ProdutoJaLancadoTrazSeusValoresSemAcrescimo) {
    Criar();
    Lancar("1001", 3);
    editor->DefinirCliente(TClientePedido{9, "CLIENTE", "", 10});
    // Entering the field, typing and leaving it are done by hand here, because the lookup runs on
    // leaving the field and nothing must be posted.
    editor->Entrada().EntrarCodigoProduto();
    editor->Entrada().Campos().codigo = "1001";
    editor->Entrada().SairCodigoProduto();
    EXPECT_DOUBLE_EQ(editor->Entrada().Campos().qtde, 1);  // the station reads barcodes: quantity back to 1
    EXPECT_DOUBLE_EQ(editor->Entrada().Campos().valorUnit, 10);
    EXPECT_DOUBLE_EQ(static_cast<double>(editor->Estado().FPrecoCarregado), 10);
}

// Every step that prices the rows again from the sales price lists leaves a
// DAT's rows at their transfer price (or the price the clerk typed), with or
// without price tables; the same step on a DAV still prices its rows at the
// sales price it chooses.
TEST_F(EditorTest, ReprecificacaoNaoTiraODATDoPrecoDeTransferencia) {
    parametros.usarCodBarras = false;
    parametros.descontoPorPecas = true;
    // The two rows hold 2 pieces each, so their 4 pieces reach the limit of 3 and the discount by
    // pieces applies. Once item 2 is deleted, 2 pieces are left, below the limit, which takes the
    // repricing down its other path.
    parametros.qtdePecasParaDesconto = 3;
    // The transfer price has four decimals on purpose: a repricing from a sales list would show,
    // and so would a rounding to the two digits prices normally have.
    produtos->produtos["1001"].precoTransferencia = 6.1234;
    produtos->produtos["1002"].precoTransferencia = 7.5;
    struct {
        const char* nome;
        bool tabelas;
        // The step is a function on the editor so that exactly the same action runs on a DAT and
        // on a DAV. Each one reaches the repricing by a different road, and a new road that
        // reprices rows belongs in this table.
        std::function<void(TEditorPedido&)> passo;
    } casos[] = {
        {"discount by pieces after a post", false, [](TEditorPedido& e) { e.Descontos().AplicarDescontoPorPecas(); }},
        {"discount by pieces after a delete", false, [](TEditorPedido& e) { e.Itens().ExcluirItem(2); }},
        {"removing the discounts", false, [](TEditorPedido& e) { e.Descontos().RemoverDescontos(); }},
        {"price-policy refresh", false, [](TEditorPedido& e) { e.Itens().AtualizarPoliticaPrecos(); }},
        {"price-policy refresh with price tables", true, [](TEditorPedido& e) { e.Itens().AtualizarPoliticaPrecos(); }},
        {"redoing the negotiation", false, [](TEditorPedido& e) { e.Descontos().RefazerNegociacao(); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        parametros.usaTabelaPrecos = c.tabelas;
        // The list is replaced and not extended, so nothing carries over from elsewhere. The right
        // is there for the case that deletes item 2.
        direitos = {"EXCL_ITEM_PED"};
        // The DAV round is the counterproof: it shows that the step really reprices, without which
        // the DAT round would pass for a step that does nothing.
        for (const char* tipo : {"T", "V"}) {
            SCOPED_TRACE(tipo);
            Criar(tipo);
            editor->DefinirCliente(TClientePedido{2501, "FILIAL", "A", 0});
            // Stands in for the price table window, so that a step that asks for a table gets the
            // answer 2 and goes on without a screen.
            editor->Dialogos().selecionarTabelaPrecos = [](int& ordinal) {
                ordinal = 2;
                return true;
            };
            Lancar("1001", 2);
            // A price typed by the clerk (above the one offered: no authorisation).
            Digitar("1002", 2);
            // The typed price has to survive on the DAT, where row 2 is expected at 31.25 and not
            // at the transfer price 7.5. On the DAV the same typed price has to give way to one of
            // the product's sales prices.
            editor->Entrada().Campos().valorUnit = 31.25;
            editor->Lancamento().Lancar();
            c.passo(*editor);
            if (std::string(tipo) == "T") {
                EXPECT_DOUBLE_EQ(Item(1).VALORUNIT, 6.1234);
                // In the delete case item 2 is gone by now, so its price is checked only when the
                // row can still be found.
                if (editor->Documento().LocalizarItem(2)) {
                    EXPECT_DOUBLE_EQ(Item(2).VALORUNIT, 31.25);
                }
            } else {
                // A DAV's rows are at one of their product's sales prices.
                for (const auto& l : editor->Documento().LinhasItens()) {
                    // A deleted row can stay in the list marked as excluded. Its price is no
                    // longer maintained, so it takes no part in the check.
                    if (l.Excluida()) continue;
                    const TProdutoPedido& p = produtos->produtos[l.atual.PRODUTO_ID];
                    bool deVenda = false;
                    // Which sales price is right depends on the step, the class and the price
                    // table setting, so a match in either of the two six-price lists is enough.
                    // What is ruled out is a row left at a transfer price or a typed one.
                    for (int k = 0; k < 6; ++k)
                        deVenda = deVenda || std::fabs(l.atual.VALORUNIT - p.tabela[k]) < 1e-9 ||
                                  std::fabs(l.atual.VALORUNIT - p.precos[k]) < 1e-9;
                    EXPECT_TRUE(deVenda) << l.atual.PRODUTO_ID << " at " << l.atual.VALORUNIT;
                }
            }
        }
    }
}

// A DAT carries its goods at their transfer price, whatever the addressee's
// class, surcharge or the price table: a product not yet in it is offered at
// its transfer price (four decimals) with no discount and no price table
// named; one already in it shows its item's values; a row's product changed
// takes the new product's transfer price. A DAV under the same conditions
// keeps its sales price. Only the DAV's first save takes the order's lock.
TEST_F(EditorTest, DATOfereceOPrecoDeTransferencia) {
    // With barcode reading off, looking up a product already in the document shows its row's
    // quantity, the 3 expected further down. With it on, the quantity would go back to 1.
    parametros.usarCodBarras = false;
    for (bool tabela : {false, true}) {
        SCOPED_TRACE(tabela ? "price tables" : "price list");
        parametros.usaTabelaPrecos = tabela;
        produtos->produtos["1001"].precoTransferencia = 6.1234;
        produtos->produtos["1002"].precoTransferencia = 7.5;
        Criar("T");
        EXPECT_FALSE(editor->Estado().FDetemBloqueio) << "a DAT takes no lock";
        editor->DefinirCliente(TClientePedido{2501, "FILIAL", "A", 10});
        // The panel is filled beforehand so that the empty text checked below proves the lookup
        // clears it. Without this line the check would also pass if the lookup never touched the
        // panel.
        editor->Entrada().Campos().painel[2] = "Preço de venda cliente A";
        Digitar("1001", 3);
        // This is a reference to the entry bar's own fields, so the checks after the second lookup
        // see the new values. It belongs to the DAT's editor and must not be used once the DAV has
        // been created below, which is why that part asks the editor for the fields again.
        const auto& campos = editor->Entrada().Campos();
        EXPECT_DOUBLE_EQ(campos.valorUnit, 6.1234);
        EXPECT_DOUBLE_EQ(static_cast<double>(editor->Estado().FPrecoCarregado), 6.1234);
        EXPECT_DOUBLE_EQ(campos.desconto, 0);
        EXPECT_EQ(campos.painel[2], "") << "no price table named";
        editor->Lancamento().Lancar();
        // Stored as the unit-price box shows it: four decimals, whatever the
        // station's price digits (two here).
        EXPECT_DOUBLE_EQ(Item(1).VALORUNIT, 6.1234);
        // The number of decimals is kept in the row itself. With the station's two digits, 6.1234
        // would be read back as 6.12 and the row total would no longer match.
        EXPECT_EQ(Item(1).QTDE_DECIMAIS_VALORUNIT, 4);
        // Already in the DAT: its item's values.
        editor->Entrada().EntrarCodigoProduto();
        editor->Entrada().Campos().codigo = "1001";
        editor->Entrada().SairCodigoProduto();
        EXPECT_DOUBLE_EQ(campos.qtde, 3);
        EXPECT_DOUBLE_EQ(campos.valorUnit, 6.1234);
        // Another product in the row.
        editor->Itens().AlterarProdutoDaLinha(1, "1002");
        // Product 1002 comes in at its own transfer price. A change of product that kept the old
        // price would leave 6.1234, and one that priced by the customer's class would give a sales
        // price.
        EXPECT_DOUBLE_EQ(Item(1).VALORUNIT, 7.5);

        Criar("V");
        EXPECT_TRUE(editor->Estado().FDetemBloqueio) << "a DAV's first save takes the lock";
        editor->DefinirCliente(TClientePedido{2501, "FILIAL", "A", 10});
        Digitar("1001", 3);
        // The bound is the higher of the two transfer prices, so the check holds whichever sales
        // price the class, the surcharge and the price table setting lead to.
        EXPECT_GT(editor->Entrada().Campos().valorUnit, 7.5) << "a DAV sells at a sales price";
    }
}

TEST_F(EditorTest, CodigoNaoCadastrado) {
    Criar();
    // Boxes are queued before the call that opens them. The fake dialogs answer from this queue,
    // so the order of the expectations has to follow the order in which the code asks.
    dialogos.ExpectWarning("Produto não cadastrado");
    editor->Entrada().Campos().codigo = "123";
    editor->Entrada().SairCodigoProduto();
    EXPECT_EQ(editor->Entrada().Campos().descricao, "PRODUTO NAO CADASTRADO");
    // An unknown code locks the post button, whereas an inactive product, tested below, leaves it
    // enabled and stops the clerk with an exception.
    EXPECT_FALSE(editor->Entrada().Campos().lancarHabilitado);
    // Letters only: no box, the focus moves on.
    editor->TransportadorFocavel() = false;
    editor->Entrada().Campos().codigo = "ABC";
    editor->Entrada().SairCodigoProduto();
    EXPECT_EQ(editor->Foco(), TCampoPedido::Banco);
}

TEST_F(EditorTest, ProdutoInativo) {
    TProdutoPedido p = Produto("3001");
    p.inativo = true;
    produtos->Adicionar(p);
    Criar();
    editor->Entrada().Campos().codigo = "3001";
    // The refusal comes from leaving the code field and not from posting. No product stays in the
    // entry bar, so a later post has nothing of the inactive product to work with.
    EsperarErro<app::EValidationError>([&] { editor->Entrada().SairCodigoProduto(); }, "Produto inativo");
    EXPECT_TRUE(editor->Entrada().Campos().lancarHabilitado);
    EXPECT_FALSE(editor->Entrada().Campos().produto.has_value());
}

// Product code, barcode, reference and scale label must all lead to the same product. The barcode
// posts 2 and the reference adds 1, giving one row of 3 and one save for each post.
TEST_F(EditorTest, CodigoDeBarrasReferenciaEEtiquetaDeBalanca) {
    TProdutoPedido p = Produto("4001", 12.5);
    p.codBarras = "7891234567895";
    p.referencia = "REF-9";
    p.vendaFrac = true;
    // Quantities must be a multiple of the pack content, so a weighed product needs a very small
    // pack. With 0.001 a label of 1.25 passes as 1250 packs.
    p.embalagem = 0.001;  // sold by weight
    produtos->Adicionar(p);
    // The complete label is the key here and gives the product code together with the weighed
    // quantity.
    produtos->etiquetas["2000100012503"] = {"4001", 1.25};
    Criar();
    Lancar("7891234567895", 2);
    Lancar("REF-9", 1);  // rule "S": adds to the row
    EXPECT_EQ(editor->Documento().QtdeItens(), 1);
    EXPECT_DOUBLE_EQ(Item(1).QTDE, 3);
    EXPECT_EQ(salvamento->vezes, 2);
    // A scale label posts at once with the label's quantity.
    Criar();
    // Nothing below calls the post: leaving the code field does it by itself for a scale label.
    // The focus then goes back to the code field, ready for the next label.
    editor->Entrada().EntrarCodigoProduto();
    editor->Entrada().Campos().codigo = "2000100012503";
    editor->Entrada().SairCodigoProduto();
    EXPECT_DOUBLE_EQ(Item(1).QTDE, 1.25);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorPedido, 15.62);  // 15,625 half-even
    EXPECT_EQ(editor->Foco(), TCampoPedido::CodigoProduto);
}

// ---- posting ------------------------------------------------------------------------------------

TEST_F(EditorTest, LancarItemGravaLinhaTotaisESalva) {
    // One post is followed to its end: the row, the totals, the header, the save and the cleared
    // entry bar. 3 pieces at 10 give 30, and 1 piece of the product at 20 brings the order to 50.
    Criar();
    Lancar("1001", 3);
    ASSERT_EQ(editor->Documento().QtdeItens(), 1);
    const TItemPedidoLinha& i = Item(1);
    EXPECT_EQ(i.PRODUTO_ID, "1001");
    EXPECT_DOUBLE_EQ(i.QTDE, 3);
    EXPECT_DOUBLE_EQ(i.VALORUNIT, 10);
    EXPECT_EQ(i.STATUS, "E");
    // A row without any discount is still marked "D". The surcharge mark "A" has to be set
    // expressly, and it reverses the sign of the percentage in the totals.
    EXPECT_EQ(i.ACRESCIMO_DESCONTO, "D");
    EXPECT_EQ(i.DESCR_SERVICO, "PRODUTO 1001");
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorPedido, 30);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorLiquido, 30);
    // The panel counts rows and not pieces: 3 pieces of one product are 1 item.
    EXPECT_EQ(editor->Totais().Painel().qtdeItens, 1);
    EXPECT_EQ(salvamento->vezes, 1);
    // The header must carry the total as well, because it is the header that is stored with the
    // order and not the panel.
    EXPECT_DOUBLE_EQ(editor->Documento().Cabecalho().VALORPEDIDO, 30);
    EXPECT_TRUE(editor->Entrada().Campos().codigo.empty());
    EXPECT_DOUBLE_EQ(editor->Entrada().Campos().qtde, 1);
    EXPECT_EQ(editor->Estado().FUltimoItem, 1);
    // The flag that marks a post in progress must be down again at the end, or the next post would
    // start as if this one were still running.
    EXPECT_FALSE(editor->Estado().FLancandoItem);
    Lancar("1002", 1);
    EXPECT_EQ(Item(2).ITEM_ID, 2);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorPedido, 50);
}

// Each case begins with a valid entry and spoils one field, so the message can only come from that
// field. The refusals come before the row is built: the order stays empty, nothing is saved and
// the clerk can correct the value without typing the code again.
TEST_F(EditorTest, ItemRecusadoComAMensagemENadaMuda) {
    struct Caso {
        const char* nome;
        std::function<void(TEditorPedido&)> preparar;
        std::string mensagem;
    } casos[] = {
        {"price zero", [](TEditorPedido& e) { e.Entrada().Campos().valorUnit = 0; },
         "Não é possivel lancar um produto com valor unit. zerado ou negativo"},
        {"negative quantity", [](TEditorPedido& e) { e.Entrada().Campos().qtde = -1; },
         "Não é possivel lancar um produto com quantidade negativa"},
        {"quantity zero", [](TEditorPedido& e) { e.Entrada().Campos().qtde = 0; },
         "Não é possivel lancar um produto com quantidade zero"},
        {"discount out of range", [](TEditorPedido& e) { e.Entrada().Campos().desconto = 99.95; },
         "Desconto fora da faixa permitida"},
        {"no unit", [](TEditorPedido& e) { e.Entrada().Campos().unidade = " "; },
         "Não é possivel lancar um produto sem informar a unidade de venda"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Criar();
        Digitar("1001", 2);
        // The field is spoiled after the product was looked up, since the lookup fills price, unit
        // and quantity and would overwrite a value set earlier.
        c.preparar(*editor);
        EsperarErro<app::EValidationError>([&] { editor->Lancamento().Lancar(); }, c.mensagem);
        EXPECT_EQ(editor->Documento().QtdeItens(), 0);
        EXPECT_EQ(editor->Entrada().Campos().codigo, "1001");  // the entry bar keeps what was typed
        EXPECT_EQ(salvamento->vezes, 0);
    }
}

// Dividing as doubles, 0.3 by 0.1 gives slightly less than 3 and a plain remainder test would
// refuse a valid quantity. The check therefore has to work in decimal: 0.3 is 3 packs of 0.1,
// while 0.3 is 1.2 packs of 0.25 and 7 is no multiple of 3.
TEST_F(EditorTest, EmbalagemComparadaEmDecimal) {
    struct {
        double embalagem, qtde;
        bool aceita;
    } casos[] = {{3, 7, false}, {3, 6, true}, {0.1, 0.3, true}, {0.25, 0.3, false}};
    for (auto c : casos) {
        SCOPED_TRACE(testing::Message() << c.qtde << " of " << c.embalagem);
        TProdutoPedido p = Produto("5001");
        p.embalagem = c.embalagem;
        // Fractional sale is allowed so that 0.3 gets as far as the pack check and is judged
        // there.
        p.vendaFrac = true;
        produtos->Adicionar(p);
        Criar();
        Digitar("5001", c.qtde);
        if (c.aceita) {
            editor->Lancamento().Lancar();
            EXPECT_EQ(editor->Documento().QtdeItens(), 1);
        } else {
            EsperarErro<app::EValidationError>(
                [&] { editor->Lancamento().Lancar(); },
                "Quantidade inválida! Informe uma quantidade que seja múltiplo do conteúdo da embalagem. Qtde "
                "Embalagem: " +
                    rtl::Format("%.2f", c.embalagem));
        }
    }
}

// The first row decides what the order holds: with goods in it, a service is refused. The service
// gets its description first, so that the mix of the two is the reason left for refusing it.
TEST_F(EditorTest, MercadoriasEServicosNaoSeMisturam) {
    TProdutoPedido s = Produto("9001", 50);
    s.tipoProduto = "3";
    produtos->Adicionar(s);
    Criar();
    Lancar("1001");
    Digitar("9001");
    editor->Entrada().Campos().descrServ = "MAO DE OBRA";
    EsperarErro<rtl::Exception>([&] { editor->Lancamento().Lancar(); },
                                "Não é possivel lançar produtos e serviços no mesmo pedido");
}

// The same product is refused on a DAV and taken on a quote: stock that was never initialised
// stops a sale but not an offer.
TEST_F(EditorTest, EstoqueNaoInicializadoSoNoOrcamento) {
    TProdutoPedido p = Produto("5002");
    p.estoqueInicializado = false;
    produtos->Adicionar(p);
    Criar("V");
    Digitar("5002");
    EsperarErro<app::EValidationError>([&] { editor->Lancamento().Lancar(); },
                                       "Não é possivel vender um produto com estoque não inicializado");
    Criar("O");
    Lancar("5002");
    EXPECT_EQ(editor->Documento().QtdeItens(), 1);
}

// A discount of 5 over a maximum of 4 needs a supervisor. The row keeps the maximum that applied
// (4) beside the discount given (5), which a later renegotiation uses, and the amount is 5 % of
// 10, that is 0.50. The approval leaves a log entry and a note under a key that ends in the
// product's code.
TEST_F(EditorTest, DescontoExtraAutorizadoPeloSupervisor) {
    parametros.maiorDescUnit = 4;
    Criar();
    // The password box opens during the post, so the supervisor's answer is queued before the item
    // is typed.
    dialogos.ExpectPassword("SUPERVISOR", {"123"});
    Lancar("1001", 1, 5);
    EXPECT_DOUBLE_EQ(Item(1).DESCONTO, 5);
    EXPECT_DOUBLE_EQ(Item(1).DescontoMax, 4);
    EXPECT_DOUBLE_EQ(Item(1).DescontoAnt, 5);
    EXPECT_DOUBLE_EQ(Item(1).VR_DESCONTO, 0.50);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].first,
              "Autorizado descontos extras no item 1001-PRODUTO 1001 do DAV por 005-SUPERVISOR. Nº DAV = 0000000042.");
    EXPECT_EQ(logs[0].second, 8);
    ASSERT_EQ(editor->LogSysTemp().Itens().size(), 1u);
    EXPECT_EQ(editor->LogSysTemp().Itens()[0].first, "DescontoUnitario1001");
}

TEST_F(EditorTest, DescontoExtraRecusado) {
    parametros.maiorDescUnit = 4;
    Criar();
    dialogos.ExpectPassword("SUPERVISOR", {"errada"}).ExpectError(kSenhaInvalida);
    Digitar("1001");
    editor->Entrada().Campos().desconto = 5;
    EsperarErro<app::EValidationError>([&] { editor->Lancamento().Lancar(); }, "Desconto unitário não autorizado");
    // After a refusal the discount goes back to 0 while the product stays in the entry bar, so
    // posting again would go through at the full price. No row and no log entry may be left.
    EXPECT_DOUBLE_EQ(editor->Entrada().Campos().desconto, 0);
    EXPECT_EQ(editor->Documento().QtdeItens(), 0);
    EXPECT_TRUE(logs.empty());
}

TEST_F(EditorTest, DescontoExtraComDireitoProprioEToleranciaDoMaximo) {
    // The discount of 5 is 0.00005 above this maximum, and such a difference must not bring up the
    // password box. The user has no right to extra discounts yet, so the empty log shows it was
    // the tolerance that let it through.
    parametros.maiorDescUnit = 4.99995;
    Criar();
    Lancar("1001", 1, 5);  // within the maximum by the tolerance: nothing asked
    EXPECT_TRUE(logs.empty());
    // With the right of his own the seller is not asked for a password, but the discount is still
    // logged, now under his number and name.
    direitos.push_back("AUT_DESC_EXTRA");
    parametros.maiorDescUnit = 2;
    Criar();
    Lancar("1001", 1, 5);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].first,
              "Usuário com permissão para aplicar descontos extras no item 1001-PRODUTO 1001 do DAV por "
              "007-VENDEDOR. Nº DAV = 0000000042.");
}

TEST_F(EditorTest, DescontoEmPedidoAFaturar) {
    Criar();
    TFormaPgtoPedido f;
    f.codigo = "05";
    // Document type "F" is what makes this an order to be invoiced later, where discounts are not
    // allowed whatever the user's rights.
    f.tipoDoc = "F";
    editor->DefinirFormaPgto(f);
    Digitar("1001");
    editor->Entrada().Campos().desconto = 0.0005;  // below the threshold
    editor->Lancamento().Lancar();
    Digitar("1002");
    editor->Entrada().Campos().desconto = 1;
    // The exception is a policy error and not a validation error, because no value typed here
    // would be authorised. The discount is cleared all the same, so the item can be posted without
    // it.
    EsperarErro<ESecurityPolicyError>([&] { editor->Lancamento().Lancar(); },
                                      "Não é permitido descontos em pedidos a faturar");
    EXPECT_DOUBLE_EQ(editor->Entrada().Campos().desconto, 0);
}

// Posting 3 and then 2 of the same product gives one row of 5 under "S" (add), one row of 2 under
// "A" (replace), and two rows under "N", the first still holding 3.
TEST_F(EditorTest, RegrasDeProdutoRepetido) {
    struct Caso {
        const char* regra;
        int linhas;
        double qtdeLinha1;
    } casos[] = {{"S", 1, 5}, {"A", 1, 2}, {"N", 2, 3}};
    for (auto c : casos) {
        SCOPED_TRACE(c.regra);
        parametros.comportamentoItensPed = c.regra;
        Criar();
        Lancar("1001", 3);
        Lancar("1001", 2, 1);
        EXPECT_EQ(editor->Documento().QtdeItens(), c.linhas);
        EXPECT_DOUBLE_EQ(Item(1).QTDE, c.qtdeLinha1);
        // Under "S" and "A" the second post also brings its discount of 1 to the existing row.
        // Under "N" that discount belongs to the new row, so row 1 is not checked for it.
        if (std::string(c.regra) != "N") {
            EXPECT_DOUBLE_EQ(Item(1).DESCONTO, 1);
        }
    }
}

// Under rule "A" the typed 6 replaces the 3 already in the row, so 3 more are needed from stock.
// Checking the whole 6 against the 4 available would refuse a change that can be met.
TEST_F(EditorTest, RegraAConfereEstoqueSoDaDiferenca) {
    parametros.comportamentoItensPed = "A";
    TProdutoPedido p = Produto("6001");
    p.estoqueAtual = 4;
    produtos->Adicionar(p);
    Criar();
    Lancar("6001", 3);
    Lancar("6001", 6);  // 3 more, within the 4 available
    EXPECT_DOUBLE_EQ(Item(1).QTDE, 6);
}

TEST_F(EditorTest, QuantidadeZeroRemoveOuRecusa) {
    // Removing a row by typing zero needs the parameter and the user's right together, so both are
    // set before the order is created.
    parametros.permiteExcluirItemPed = true;
    direitos.push_back("EXCL_ITEM_PED");
    Criar();
    Lancar("1001", 3);
    Lancar("1002", 1);
    Lancar("1001", 0);
    EXPECT_EQ(editor->Documento().QtdeItens(), 1);
    // The product must no longer be found at all. A row left behind with quantity 0 would still be
    // carried into the save.
    EXPECT_EQ(editor->Documento().LocalizarItemProduto("1001", 0), nullptr);
    // Under "N" a post is always a new row, so a zero cannot refer to the existing one and is
    // refused with a message of its own.
    parametros.comportamentoItensPed = "N";
    Criar();
    Lancar("1001", 3);
    Digitar("1001", 0);
    EsperarErro<app::EValidationError>([&] { editor->Lancamento().Lancar(); },
                                       "Não é possível lançar um novo item com a qtde zero");
}

TEST_F(EditorTest, RegraSComLinhaCanceladaCriaNova) {
    Criar();
    Lancar("1001", 3);
    Lancar("1002", 1);
    // The status is set straight on the row, which skips the rights, the reason and the save of a
    // real cancellation; only the state matters here.
    editor->Documento().LocalizarItem(1)->atual.STATUS = "C";
    Lancar("1001", 2);
    // A cancelled row must not be revived by adding to it. The post opens row 3 with its own 2
    // pieces, and the cancelled row keeps its 3.
    EXPECT_EQ(editor->Documento().QtdeItens(), 3);
    EXPECT_DOUBLE_EQ(Item(3).QTDE, 2);
}

TEST_F(EditorTest, ItemRepetidoComAvisoRespondidoNao) {
    parametros.comportamentoItensPed = "N";
    parametros.avisarItemRepetidoNoPedido = true;
    Criar();
    Lancar("1001");
    dialogos.ExpectQuestion("Lançar item", "Atenção! Este item já consta no pedido. Deseja lançá-lo mesmo assim?",
                            ui::mrNo);
    Digitar("1001");
    // Answering no raises the silent abort, since the clerk has made the decision himself and
    // needs no further message. Unlike a validation refusal, it also clears the entry bar.
    EXPECT_THROW(editor->Lancamento().Lancar(), rtl::EAbort);
    EXPECT_EQ(editor->Documento().QtdeItens(), 1);
    EXPECT_TRUE(editor->Entrada().Campos().codigo.empty());
}

TEST_F(EditorTest, SemEstoqueNoSetor) {
    TProdutoPedido p = Produto("6002");
    p.estoqueAtual = 1;
    produtos->Adicionar(p);
    Criar();
    Digitar("6002", 2);
    // A shortage has an exception type of its own, so callers can tell it from a wrong value typed
    // in the entry bar.
    EsperarErro<ENaoPodeVenderProduto>([&] { editor->Lancamento().Lancar(); },
                                       "Não há estoque disponível no setor p/ vendas");
    EXPECT_EQ(editor->Documento().QtdeItens(), 0);
}

// For this customer code the stock refusal becomes a question followed by a supervisor's password.
// The approval covers the stock and nothing more: the credit check must still run, and it gets the
// value of the item, 2 times 10.
TEST_F(EditorTest, Personalizacao10SupervisorLiberaEstoqueMasNaoOCredito) {
    parametros.codCliente = 10;
    TProdutoPedido p = Produto("6003");
    p.estoqueAtual = 0;
    produtos->Adicionar(p);
    Criar();
    dialogos
        .ExpectMessage(ui::MsgIcon::Information, "Lançamento de pedidos",
                       "Não há estoque disponível no setor p/ vendas.\rDeseja Continuar assim mesmo?", ui::mrYes)
        .ExpectPassword("SUPERVISOR", {"123"});
    Lancar("6003", 2);
    EXPECT_EQ(editor->Documento().QtdeItens(), 1);
    ASSERT_EQ(creditos.size(), 1u);  // the credit check still ran
    EXPECT_DOUBLE_EQ(creditos[0], 20);
}

// Two refusals at posting time: a price that has not been updated within the limit of 30 days, and
// a product subject to IPI in a company not set up for it.
TEST_F(EditorTest, ProdutoComPrecoDesatualizadoEIPI) {
    parametros.proibirVendaProdDesat = true;
    parametros.diasLimiteVendaProdDesat = 30;
    TProdutoPedido p = Produto("6004");
    p.ultAtlzPreco = rtl::EncodeDate(2026, 1, 1);
    produtos->Adicionar(p);
    TProdutoPedido ipi = Produto("6005");
    ipi.tipoProduto = "7";
    // This product's price is recent, so it gets past the outdated-price check and the refusal can
    // only be about the IPI.
    ipi.ultAtlzPreco = rtl::EncodeDate(2026, 3, 9);
    produtos->Adicionar(ipi);
    Criar();
    Digitar("6004");
    EsperarErro<app::EValidationError>([&] { editor->Lancamento().Lancar(); },
                                       "Não é possível vender um produto com preço desatualizado a mais de 30 dias. "
                                       "Verifique com o setor responsável e tente novamente");
    Digitar("6005");
    EsperarErro<app::EValidationError>([&] { editor->Lancamento().Lancar(); },
                                       "Empresa não habilitada a vender produtos com destaque de IPI");
    // The pre-sale refuses it before anything else.
    Criar("P");
    dialogos.ExpectMessage(ui::MsgIcon::Information, "Aviso",
                           "Produtos sujeitos ao IPI não podem ser vendidos através de um cupom fiscal");
    Digitar("6005");
    // The pre-sale shows its own box and then aborts silently, so there is no error text to
    // compare, unlike the DAV above.
    EXPECT_THROW(editor->Lancamento().Lancar(), rtl::EAbort);
}

// The entry check lets the surcharge of 150 % pass and the row refuses it later. By then a row is
// being built, so the post has to take it back: no row, no item number used up, and the code still
// in the entry bar.
TEST_F(EditorTest, FalhaAoGravarALinhaEReportadaENaoDeixaRastro) {
    Criar();
    Digitar("1001");
    editor->Entrada().Campos().desconto = 0;
    editor->Entrada().Campos().radDesconto = false;  // surcharge of 150 %: the row check refuses it
    editor->Entrada().Campos().desconto = 150;
    EXPECT_THROW(editor->Lancamento().Lancar(), app::EValidationError);
    EXPECT_EQ(editor->Documento().QtdeItens(), 0);
    EXPECT_EQ(editor->Estado().FUltimoItem, 0);
    EXPECT_EQ(editor->Entrada().Campos().codigo, "1001");
}

// The save a post triggers fails: what it says decides the row's fate. A
// failure of the moment (a counter another station holds) leaves the row in
// the grid unsaved, for the next save or "Sim" on closing; a refused
// reservation takes it out and the entry keeps what was typed, to try a
// smaller quantity; a rule of the order as stored (an approved quote, another
// station's change) takes it out and clears the entry, since no later save
// can store it.
TEST_F(EditorTest, LancamentoRecusadoPeloSalvamento) {
    class TSalvamentoRecusa : public ISalvamentoPedido {
    public:
        // While this is empty the save succeeds, so the same object serves for the good saves
        // before and after the failing one.
        std::function<void()> recusar;
        void Salvar(TEditorPedido& editor) override {
            // The failure comes before the totals reach the header, as in a save that stored
            // nothing.
            if (recusar) recusar();
            editor.Totais().TransferirTotaisCabecalho();
        }
    };
    struct Caso {
        const char* nome;
        std::function<void()> recusar;
        // Three checks hang on this: with the row kept there are 2 rows, last item 2 and a total
        // of 50 (10 plus 2 times 20); with the row taken out, 1 row, last item 1 and a total of
        // 10.
        bool linhaFica;
        const char* entrada;  // the code the entry keeps
    } casos[] = {
        {"a counter held elsewhere",
         [] {
             throw rtl::Exception(
                 "Não foi possível obter o próximo número (ult_pedido_venda): outra estação está usando o mesmo "
                 "contador neste momento. Tente novamente.");
         },
         true, ""},
        {"a reservation refused",
         [] { throw EReservaRecusada("Não há estoque disponível no setor p/ vendas.\r\nProduto: 1002"); }, false,
         "1002"},
        {"an approved quote", [] { throw EPedidoNaoAlteravel("Não é permitido alterar um orçamento aprovado."); },
         false, ""},
        {"another station's change",
         [] { throw EPedidoAlteradoForaDaJanela("Este pedido foi alterado em outra estação."); }, false, ""},
    };
    produtos->Adicionar(Produto("1003", 5.0));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Criar();
        auto salvar = std::make_shared<TSalvamentoRecusa>();
        // The save service is swapped after the editor exists, because the service belongs to that
        // editor's environment and a new editor starts with the fixture's one.
        editor->Ambiente().salvamento = salvar;
        Lancar("1001", 1);
        // The failure is armed after the first item has been saved, so the order always has one
        // good row that must come through untouched.
        salvar->recusar = caso.recusar;
        Digitar("1002", 2);
        // The cases throw different types, and here only the state left behind is of interest, so
        // any exception will do.
        EXPECT_ANY_THROW(editor->Lancamento().Lancar());
        EXPECT_EQ(editor->Documento().QtdeItens(), caso.linhaFica ? 2 : 1);
        EXPECT_EQ(editor->Estado().FUltimoItem, caso.linhaFica ? 2 : 1) << "the next item takes the next number";
        EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorLiquido, caso.linhaFica ? 50 : 10);
        EXPECT_EQ(editor->Entrada().Campos().codigo, caso.entrada);
        // The next post numbers its item after the rows the grid holds.
        salvar->recusar = nullptr;
        Lancar("1003", 1);
        // The number of a row taken out is given again: 1003 becomes item 2 when 1002 was removed
        // and item 3 when it stayed. A last number that did not follow the rows would leave a gap
        // or repeat a number.
        EXPECT_EQ(editor->Documento().MaiorItemId(), caso.linhaFica ? 3 : 2);
    }
}

// "Não" to closing an order never stored (its first save failed, its row left
// in the grid unsaved): nothing of it is in the database, so every row goes
// and the totals with them; nothing is left to finalise on the way out.
TEST_F(EditorTest, NaoDescartaTudoDeUmPedidoNuncaGravado) {
    Criar();
    // A text in this field makes the fixture's save fail with it, so the order never gets an ID.
    salvamento->falha = "Não foi possível obter o próximo número (ult_pedido_venda). Tente novamente.";
    Digitar("1001", 3);
    EXPECT_THROW(editor->Lancamento().Lancar(), rtl::Exception);
    ASSERT_EQ(editor->Documento().QtdeItens(), 1) << "the row stays unsaved";
    // A subtotal discount is put in as well, because dropping the rows alone would leave it
    // standing and the net value would fall below zero.
    editor->Totais().Painel().descontoSubtotal = 2;
    editor->DesfazerAlteracoes();
    EXPECT_EQ(editor->Documento().QtdeItens(), 0);
    EXPECT_FALSE(editor->Documento().TemItens());
    EXPECT_EQ(editor->Estado().FUltimoItem, 0);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorLiquido, 0);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().descontoSubtotal, 0);
    // Without an ID there is no stored order to go back to, which is why undoing drops everything
    // here and does not restore earlier values.
    EXPECT_FALSE(editor->Documento().Cabecalho().ID.has_value());
}

TEST_F(EditorTest, SenhaDoVendedorRecusada) {
    parametros.usarSenhaParaVendedor = true;
    Criar();
    // The hook answers as if the seller had cancelled or failed the password. It is set after the
    // editor is created, since it belongs to that editor's environment.
    editor->Ambiente().solicitarSenhaVendedor = [] { return false; };
    Digitar("1001");
    EXPECT_THROW(editor->Lancamento().Lancar(), rtl::EAbort);
    EXPECT_EQ(editor->Documento().QtdeItens(), 0);
}

TEST_F(EditorTest, PedidoSomenteLeitura) {
    Criar();
    editor->Documento().SetSomenteLeitura(true);
    Digitar("1001");
    // Read-only is checked when posting and not when typing, so a product can still be looked up
    // in such an order.
    EsperarErro<core::EOperacaoInvalida>([&] { editor->Lancamento().Lancar(); },
                                         "Não é possivel adicionar itens. Pedido somente leitura");
}

// ---- lowered unit price ---------------------------------------------------------------------------

TEST_F(EditorTest, PrecoReduzidoViraDescontoComSenha) {
    // Lowering 100 to 90 is turned into a discount of 10 % on the unchanged price of 100. Two
    // passwords are needed: one for lowering a price at all, one because 10 % is above the unit
    // maximum of 5.
    parametros.maiorDescUnit = 5;
    parametros.converterRedPrecoDescPed = true;
    produtos->Adicionar(Produto("7001", 100));
    Criar();
    Digitar("7001");
    dialogos.ExpectPassword("SUPERVISOR", {"123"}).ExpectPassword("SUPERVISOR", {"123"});
    editor->Entrada().Campos().valorUnit = 90;
    // The conversion happens on leaving the price field. Until then 90 is just a typed value and
    // nothing has been asked.
    editor->Entrada().SairPrecoUnitario();
    EXPECT_NEAR(editor->Entrada().Campos().desconto, 10, 1e-9);
    EXPECT_DOUBLE_EQ(editor->Entrada().Campos().valorUnit, 100);
    ASSERT_EQ(editor->LogSysTemp().Itens().size(), 1u);
    EXPECT_EQ(editor->LogSysTemp().Itens()[0].second,
              "Preco Unitário (7001-PRODUTO 7001) alterado pra menos, de: R$ 100,00 para R$ 90,00, autorizado por: "
              "(SUPERVISOR)");
}

TEST_F(EditorTest, PrecoReduzidoRecusado) {
    parametros.maiorDescUnit = 5;
    parametros.converterRedPrecoDescPed = true;
    // With this right the lowering itself needs no password, so the one box left is the one for
    // the discount above the maximum, and that is the one that fails here.
    direitos.push_back("PRC_PRA_MENOS");
    produtos->Adicionar(Produto("7001", 100));
    Criar();
    Digitar("7001");
    dialogos.ExpectPassword("SUPERVISOR", {"x"}).ExpectError(kSenhaInvalida);
    editor->Entrada().Campos().valorUnit = 90;
    EsperarErro<ESecurityPolicyError>([&] { editor->Entrada().SairPrecoUnitario(); },
                                      "Não é possível alterar preço pra menos");
    // No discount may remain from the failed conversion, or the next post would carry one that
    // nobody authorised.
    EXPECT_DOUBLE_EQ(editor->Entrada().Campos().desconto, 0);
    // Entering the price field shows the loaded price again.
    editor->Entrada().EntrarPrecoUnitario();
    EXPECT_DOUBLE_EQ(editor->Entrada().Campos().valorUnit, 100);
}

// ---- totals ------------------------------------------------------------------------------------------

TEST_F(EditorTest, TotaisComCanceladoFreteEIPI) {
    // IPI counts only for a company treated as an industry, so this switch has to be on. The tax
    // is 10 % of the 200 of the first row, that is 20, and the second row carries none.
    parametros.equiparadaIndustria = true;
    TProdutoPedido p = Produto("8001", 100);
    p.ipiVenda = 10;
    produtos->Adicionar(p);
    Criar();
    // The freight is put in the header before the first post, because the totals are worked out
    // during the post and read it from there.
    editor->Documento().Cabecalho().VR_FRETE = 15;
    Lancar("8001", 2);
    Lancar("1001", 1);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().vrIPI, 20);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().subtotal, 245);  // 210 + 15 + 20
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorLiquido, 245);
    // Freight and IPI raise the net value above the goods value, but they are neither discount nor
    // surcharge, so the order's discount must stay 0.
    EXPECT_DOUBLE_EQ(editor->Pedido().GetValorDesconto(), 0);
    editor->Documento().LocalizarItem(1)->atual.STATUS = "C";
    // The status was changed directly on the row, so nobody has refreshed the totals yet.
    // Afterwards the cancelled row no longer counts in the value but still counts as an item.
    editor->Totais().AtualizarTotais();
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorPedido, 10);
    EXPECT_EQ(editor->Totais().Painel().qtdeItens, 2);
}

TEST_F(EditorTest, DescontoSubtotalNegativoAvisa) {
    Criar();
    Lancar("1001", 10);
    // Type 1 is a discount in money: 150 off an order of 100 would leave -50. The warning then
    // clears the discount but keeps the type, so the clerk can go on typing an amount.
    editor->Totais().Painel().tipoDesconto = 1;
    editor->Totais().Painel().descontoSubtotal = 150;
    dialogos.ExpectWarning("ATENÇÃO! O total ficará negativo");
    editor->Totais().RecalcularValorLiquido();
    EXPECT_EQ(editor->Totais().Painel().tipoDesconto, 1);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().descontoSubtotal, 0);
    // A single warning was queued, so this second calculation also shows that the cleared discount
    // does not bring it up again.
    editor->Totais().RecalcularValorLiquido();
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorLiquido, 100);
}

// The item's surcharge of 10 % makes the order worth 110 while the goods value stays 100. The
// order's discount has to be measured from 110: after taking off 5 the net value is 105, and
// measuring from 100 would report -5 instead of 5.
TEST_F(EditorTest, ValorDescontoContaOsAcrescimosDosItens) {
    Criar();
    TItemPedidoLinha a;
    a.ITEM_ID = 1;
    a.PRODUTO_ID = "1001";
    a.QTDE = 1;
    a.VALORUNIT = 100;
    a.DESCONTO = 10;
    a.ACRESCIMO_DESCONTO = "A";
    // The header is copied from the order just created, so the loaded document keeps its type and
    // number and only the rows are new.
    TPedidoCabecalho c = editor->Documento().Cabecalho();
    editor->CarregarDocumento(c, {a}, {}, {});
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorPedido, 100);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().acrescimoItems, 10);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorLiquido, 110);
    EXPECT_DOUBLE_EQ(editor->Pedido().GetValorDesconto(), 0);
    editor->Totais().Painel().descontoSubtotal = 5;
    // Writing the discount into the panel changes no total by itself; the net value has to be
    // calculated again.
    editor->Totais().RecalcularValorLiquido();
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorLiquido, 105);
    EXPECT_DOUBLE_EQ(editor->Pedido().GetValorDesconto(), 5);
}

// One cheque due in 60 days makes the average term 60. At 2 % with a minimum term of 30 days, 1000
// gains 20, where two full months would have given 40.
TEST_F(EditorTest, JurosSimplesPeloPrazoMedio) {
    Criar();
    Lancar("1001", 100);  // 1000,00
    TFormaPgtoPedido f;
    f.codigo = "03";
    f.taxaJuros = 2;
    f.prazoMedMin = 30;
    editor->DefinirFormaPgto(f);
    // The mode is chosen first, because it decides which panel fields the next instalment is taken
    // from; cheque mode uses the date and the amount.
    editor->Parcelas().AplicarTipoLancamentoCheques(1);
    editor->Parcelas().Painel().dataCheque = rtl::Date() + 60;
    editor->Parcelas().Painel().valorCheque = 1000;
    editor->Parcelas().AdicionarParcela();
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().prazoMedio, 60);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().acrescimo, 20);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorLiquido, 1020);
}

// ---- cancellation ----------------------------------------------------------------------------------------

TEST_F(EditorTest, CancelarItem) {
    direitos.push_back("P_CANC_IT_PEDI");
    Criar();
    Lancar("1001", 3);
    Lancar("1002", 1);
    // This stands in for the cancellation window: the item number and the reason the user would
    // give. It stays in force for later calls until it is changed.
    respostaCancelamento = {{1, "CLIENTE DESISTIU"}};
    editor->Itens().CancelarItem();
    EXPECT_EQ(Item(1).STATUS, "C");
    EXPECT_EQ(Item(1).MOTIVO_CANCELAMENTO, "CLIENTE DESISTIU");
    EXPECT_TRUE(exigiuMotivo);
    // The window is told the highest item number in the order, so that it can limit what the user
    // types.
    EXPECT_EQ(maiorItemDialogo, 2);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorPedido, 20);
    // Two posts and one cancellation: the cancellation saves the order by itself.
    EXPECT_EQ(salvamento->vezes, 3);
    // One regular row left: refused.
    EsperarErro<core::EOperacaoInvalida>([&] { editor->Itens().CancelarItem(); },
                                         "Não é possível cancelar todos os itens do PV/DAV.");
}

TEST_F(EditorTest, CancelarItemSemDireitoEJaCancelado) {
    Criar();
    Lancar("1001");
    Lancar("1002");
    Lancar("1001", 1);
    // Without the right a password is asked, and a wrong one ends the call before the cancellation
    // window is reached.
    dialogos.ExpectPassword("SUPERVISOR", {"nao"}).ExpectError(kSenhaInvalida);
    EsperarErro<core::ESecurityError>([&] { editor->Itens().CancelarItem(); }, "Acesso negado");
    direitos.push_back("P_CANC_IT_PEDI");
    Criar();
    Lancar("1001");
    Lancar("1002");
    // With row 1 cancelled by hand, the next post of 1001 opens row 3. That leaves two regular
    // rows, so the rule against cancelling the whole order does not step in before the check under
    // test.
    editor->Documento().LocalizarItem(1)->atual.STATUS = "C";
    Lancar("1001", 1);  // rule "S": a new row, the product's only other row is cancelled
    respostaCancelamento = {{1, "MOTIVO QUALQUER"}};
    EsperarErro<core::EOperacaoInvalida>([&] { editor->Itens().CancelarItem(); },
                                         "Erro: O item (0001) informado já está cancelado.");
    respostaCancelamento = {{9, "MOTIVO QUALQUER"}};
    EsperarErro<app::ERecNotFoundError>([&] { editor->Itens().CancelarItem(); },
                                        "Erro: O item (0009) informado não foi localizado.");
}

// With warehouse checking on, a cancelled item first waits for its goods to be checked back in
// (status "F") and does not go to "C". Cancelling it again is refused, and skipping the check
// needs the second of the two rights.
TEST_F(EditorTest, CancelamentoComConferenciaWms) {
    parametros.usaConferenciaWms = true;
    direitos = {"P_CANC_IT_PEDI", "P_CAN_IT_PED_SC"};
    Criar();
    TPedidoCabecalho c = editor->Documento().Cabecalho();
    // An ID makes the loaded order count as stored already, unlike one that is still being
    // entered.
    c.ID = 10;
    TItemPedidoLinha a, b, d;
    a.ITEM_ID = 1, a.PRODUTO_ID = "1001", a.QTDE = 1, a.VALORUNIT = 10;
    b.ITEM_ID = 2, b.PRODUTO_ID = "1002", b.QTDE = 1, b.VALORUNIT = 20;
    d.ITEM_ID = 3, d.PRODUTO_ID = "1003", d.QTDE = 1, d.VALORUNIT = 30;
    editor->CarregarDocumento(c, {a, b, d}, {}, {});
    respostaCancelamento = {{2, "AVARIA NO TRANSPORTE"}};
    editor->Itens().CancelarItem();
    EXPECT_EQ(Item(2).STATUS, "F");
    EXPECT_EQ(Item(2).DESC_STATUS, "Ag. Conferência de Entrada");
    EsperarErro<core::EOperacaoInvalida>([&] { editor->Itens().CancelarItem(); },
                                         "Erro: O item (0002) informado já está aguardando conferência.");
    editor->Itens().CancelarItemSemConferencia();
    EXPECT_EQ(Item(2).STATUS, "C");
}

// No password box is queued and the reason is empty, so the test would fail if a quote asked for
// either one.
TEST_F(EditorTest, OrcamentoCancelaSemDireitoNemMotivo) {
    Criar("O");
    Lancar("1001");
    Lancar("1002");
    respostaCancelamento = {{1, ""}};
    editor->Itens().CancelarItem();
    EXPECT_FALSE(exigiuMotivo);
    EXPECT_EQ(Item(1).STATUS, "C");
}

// The check for an empty order comes before the one for the right: no password box is queued,
// although this user would be asked for one if there were items.
TEST_F(EditorTest, CancelarSemItensOuSomenteLeitura) {
    Criar();
    dialogos.ExpectMessage(ui::MsgIcon::Information, "Cancelar item", "Não há itens no pedido");
    EXPECT_THROW(editor->Itens().CancelarItem(), rtl::EAbort);
}

// On a DAV an item of goods has to be cancelled, so that a trace of it stays, and deleting it is
// refused. An order of type "S" lets the row go, and the totals follow at once.
TEST_F(EditorTest, ExcluirMercadoriaSoComDireito) {
    Criar();
    Lancar("1001");
    Lancar("1002");
    EsperarErro<core::EOperacaoInvalida>(
        [&] { editor->Itens().ExcluirItem(1); },
        "Não é possível excluir uma mercadoria lançada. Por favor, use a opção Cancelar Item.");
    Criar("S");
    Lancar("1001");
    editor->Itens().ExcluirItem(1);
    EXPECT_EQ(editor->Documento().QtdeItens(), 0);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorPedido, 0);
}

// ---- grid, price table and price policy ---------------------------------------------------------------

TEST_F(EditorTest, OrdenacaoPorTitulo) {
    // A click on a title sorts upwards, a second click on the same title downwards, a third
    // upwards again. The current order is kept as the lower-case field name, with "desc" added for
    // downwards.
    Criar();
    Lancar("1002", 1);
    Lancar("1001", 5);
    editor->Itens().OrdenarItens("QTDE");
    EXPECT_EQ(editor->Itens().ItensOrdenados().front()->PRODUTO_ID, "1002");
    editor->Itens().OrdenarItens("QTDE");
    EXPECT_EQ(editor->Estado().FIndiceItens, "qtdedesc");
    EXPECT_EQ(editor->Itens().ItensOrdenados().front()->PRODUTO_ID, "1001");
    editor->Itens().OrdenarItens("QTDE");
    EXPECT_EQ(editor->Estado().FIndiceItens, "qtde");
    dialogos.ExpectWarning("Não é possivel organizar por este campo.");
    editor->Itens().OrdenarItens("TOTAL");
    // A field that cannot be sorted by leaves the order that was in force, so the grid is never
    // left without one.
    EXPECT_EQ(editor->Estado().FIndiceItens, "qtde");
}

// The delivery term typed in the entry bar: the grid's range, a blank as
// immediate, and nothing too long for an integer wrapping into the range.
TEST(PrazoEntregaDigitado, TakesZeroTo365DaysAndNothingElse) {
    struct Caso {
        const char* texto;
        int dias;  // -1: refused
    };
    // 4294967326 is 2 to the power of 32 plus 30, which would come out as a valid 30 if it were
    // cut to 32 bits. The longest number does not fit in 64 bits either. Both have to be refused
    // while reading the text, because a range check on the cut value would come too late.
    for (const Caso& c :
         {Caso{"", 0}, Caso{" 0 ", 0}, Caso{"30", 30}, Caso{"365", 365}, Caso{"366", -1}, Caso{"-1", -1},
          Caso{"99999999999", -1}, Caso{"4294967326", -1}, Caso{"99999999999999999999999", -1}, Caso{"3a", -1}}) {
        SCOPED_TRACE(c.texto);
        if (c.dias >= 0) {
            EXPECT_EQ(TEditorItens::PrazoEntregaDigitado(c.texto), c.dias);
            continue;
        }
        try {
            // A value that should be refused must not return. If it does, the next line reports
            // it, since reaching it means nothing was thrown.
            TEditorItens::PrazoEntregaDigitado(c.texto);
            ADD_FAILURE() << "taken";
        } catch (const app::EValidationError& e) {
            EXPECT_STREQ(e.what(), "Valor inválido. Deve estar entre 0 (Imediata) e 365 (Dias).");
        }
    }
}

// Every field of the row orders the grid, nulls first; a field ending in
// "desc" (DESCONTO) is still a field, its descending index "descontodesc".
TEST_F(EditorTest, OrdenacaoPorQualquerCampo) {
    produtos->Adicionar(Produto("1003", 30.0));
    Criar();
    Lancar("1001", 1);
    Lancar("1002", 2);
    Lancar("1003", 3);
    // The rows are changed in place. The values are chosen so that sorting upwards gives rows 2,
    // 3, 1, which is neither the order of posting nor its reverse, so a sort that did nothing
    // could not pass.
    auto& itens = editor->Documento().LinhasItens();
    itens[0].atual.MARCA = "ZETA";
    itens[1].atual.MARCA = "ALFA";
    itens[2].atual.MARCA = "MEIO";
    itens[0].atual.DESCONTO = 2;
    itens[1].atual.DESCONTO = 0;
    itens[2].atual.DESCONTO = 1;
    itens[0].atual.NUM_IT_PED_CPR = 5;
    itens[2].atual.NUM_IT_PED_CPR = 4;
    // Joins the item numbers in the order shown, so that a whole ordering can be compared as one
    // short text.
    auto ordem = [&] {
        std::string r;
        for (const TItemPedidoLinha* i : editor->Itens().ItensOrdenados()) r += std::to_string(i->ITEM_ID);
        return r;
    };
    struct Caso {
        const char* campo;
        const char* asc;
        const char* desc;
    } casos[] = {
        {"MARCA", "231", "132"},          {"DESCONTO", "231", "132"},
        {"NUM_IT_PED_CPR", "231", "132"},                            // the null one first
        {"QTDE", "123", "321"},           {"VR_IPI", "123", "123"},  // equal values keep their order
        {"DESC_STATUS", "123", "123"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        // Each case moves to a new field, and a new field starts upwards whatever direction the
        // previous one ended in.
        editor->Itens().OrdenarItens(c.campo);
        EXPECT_EQ(ordem(), c.asc);
        editor->Itens().OrdenarItens(c.campo);
        EXPECT_EQ(ordem(), c.desc);
    }
    EXPECT_EQ(editor->Estado().FIndiceItens, "desc_statusdesc");
}

// Ctrl+Delete asks the grid's question first; Cancel keeps the row.
TEST_F(EditorTest, ExclusaoPelaGradePergunta) {
    // Type "S" lets rows be deleted without a special right, so the question is the only thing
    // between the key and the deletion.
    Criar("S");
    Lancar("1001");
    Lancar("1002");
    dialogos.ExpectMessage(ui::MsgIcon::Question, "Confirmação", "Excluir registro?", ui::mrCancel);
    editor->Itens().ExcluirItemDaGrade(1);
    EXPECT_EQ(editor->Documento().QtdeItens(), 2);
    dialogos.ExpectMessage(ui::MsgIcon::Question, "Confirmação", "Excluir registro?", ui::mrOk);
    editor->Itens().ExcluirItemDaGrade(1);
    EXPECT_EQ(editor->Documento().QtdeItens(), 1);
    // Both questions must have been asked. Without this check a deletion that skipped the second
    // one would go unnoticed.
    EXPECT_TRUE(dialogos.Done());
}

TEST_F(EditorTest, PrazoPedidoDeCompraCorELinhaDeOutroPedido) {
    Criar();
    Lancar("1001");
    EsperarErro<app::EValidationError>([&] { editor->Itens().DefinirPrazoEntrega(1, 366); },
                                       "Valor inválido. Deve estar entre 0 (Imediata) e 365 (Dias).");
    editor->Itens().DefinirPrazoEntrega(1, 3);
    EXPECT_EQ(Item(1).DESC_PRAZO_ENTREGA, "3 Dias");
    // The customer's order number may contain letters, digits, hyphen, slash and full stop, but no
    // blank. The item number beside it takes digits only, so a minus sign is refused.
    editor->Itens().DefinirPedidoCompraCliente(1, "PC-12/A.3", "7");
    EXPECT_EQ(Item(1).NUM_PED_CPR, "PC-12/A.3");
    EsperarErro<core::EValidationError>([&] { editor->Itens().DefinirPedidoCompraCliente(1, "PC 12", ""); },
                                        "Valor informado inválido. Só são permitidos números ou letras.");
    EsperarErro<core::EValidationError>([&] { editor->Itens().DefinirPedidoCompraCliente(1, "", "-1"); },
                                        "Valor informado inválido. Só serão permitidos números.");
    TItemPedidoLinha i;
    EXPECT_EQ(TEditorItens::CorDaLinha(i), -1);
    // The origin stays set while the status changes below, which shows the precedence: the colours
    // for "C" and "F" win over the one for a row that came from another order.
    i.ID_PEDIDO_ORIG = 3;
    EXPECT_EQ(TEditorItens::CorDaLinha(i), 0xFFDDDD);
    i.STATUS = "C";
    EXPECT_EQ(TEditorItens::CorDaLinha(i), 0xCACAFF);
    i.STATUS = "F";
    EXPECT_EQ(TEditorItens::CorDaLinha(i), 0x9FCFFF);
    editor->Documento().LocalizarItem(1)->atual.ID_PEDIDO_ORIG = 12;
    // The warning takes the place of the usual question: a row that belongs to another order
    // cannot be deleted here, so there is nothing to confirm.
    dialogos.ExpectWarning("Não é possivel excluir um produto que pertenca a outro pedido!");
    editor->Itens().ExcluirItemDaGrade(1);
    EXPECT_EQ(editor->Documento().QtdeItens(), 1);
}

// The table can be chosen only while the order is empty, since rows already posted would keep the
// price of the old table. The choice goes into the header as a code, and the next item is priced
// by it: 1001 then costs 6.
TEST_F(EditorTest, TabelaDePrecos) {
    parametros.usaTabelaPrecos = true;
    Criar();
    editor->Dialogos().selecionarTabelaPrecos = [](int& ordinal) {
        ordinal = 4;
        return true;
    };
    editor->Itens().SelecionarTabelaPrecos();
    EXPECT_EQ(editor->Documento().Cabecalho().COD_TABELA_PRECO, "AV");
    EXPECT_EQ(editor->Entrada().Campos().painel[2], "Preço de venda atacado AV");
    Lancar("1001");
    EXPECT_DOUBLE_EQ(Item(1).VALORUNIT, 6);
    EsperarErro<core::EOperationError>(
        [&] { editor->Itens().SelecionarTabelaPrecos(); },
        "Não é possível selecionar uma tabela de preços se a venda estiver em andamento.");
    // Without price tables the key does nothing.
    parametros.usaTabelaPrecos = false;
    Criar();
    Lancar("1001");
    // The order has an item, so with price tables on this call would throw. That it returns
    // quietly shows the setting is looked at first.
    editor->Itens().SelecionarTabelaPrecos();
}

// The table window is cancelled and the refresh goes on with the code "VP". The row goes back to
// the list price and its discount is dropped, because it was granted under the earlier conditions.
TEST_F(EditorTest, AtualizarPoliticaDePrecos) {
    parametros.usaTabelaPrecos = true;
    TProdutoPedido s = Produto("9002", 50);
    s.tipoProduto = "2";
    produtos->Adicionar(s);
    Criar("S");
    Lancar("1001", 1, 0);
    editor->Documento().LocalizarItem(1)->atual.DESCONTO = 3;
    editor->Dialogos().selecionarTabelaPrecos = [](int&) { return false; };
    // The count is taken just before the refresh, so that the check covers one save for the whole
    // refresh and not one per row.
    const int antes = salvamento->vezes;
    editor->Itens().AtualizarPoliticaPrecos();
    EXPECT_EQ(editor->Documento().Cabecalho().COD_TABELA_PRECO, "VP");
    EXPECT_DOUBLE_EQ(Item(1).VALORUNIT, 10);
    EXPECT_DOUBLE_EQ(Item(1).DESCONTO, 0);
    EXPECT_EQ(salvamento->vezes, antes + 1);
}

// The refresh takes all rows or none. Class A would bring row 1 to 8, but row 2 then fails because
// its product is no longer registered, and an order with half its rows at new prices must not
// remain or be saved.
TEST_F(EditorTest, AtualizarPoliticaDePrecosQueFalhaDesfazTudo) {
    Criar();
    Lancar("1001");
    Lancar("1002");
    // Setting the customer does not touch rows already posted; they are still at their old price
    // when the refresh begins.
    editor->DefinirCliente(TClientePedido{9, "CLIENTE", "A", 0});
    produtos->produtos.erase("1002");
    const int antes = salvamento->vezes;
    EsperarErro<app::ERecNotFoundError>([&] { editor->Itens().AtualizarPoliticaPrecos(); },
                                        "Produto não cadastrado. Código: 1002");
    EXPECT_DOUBLE_EQ(Item(1).VALORUNIT, 10);  // the first row's new price (8) was undone
    EXPECT_EQ(salvamento->vezes, antes);
    // The flag has to come down on the failing path as well, or the editor would go on behaving as
    // if a refresh were running.
    EXPECT_FALSE(editor->Estado().FAtualizandoPrecos);
}

// The quantity of 2 stays and the rest comes from the new product: the weight is 2 times 2 and the
// value 2 times 30. Price, unit, description, weight and IPI have to change together, or the row
// would describe two products at once.
TEST_F(EditorTest, TrocarProdutoDaLinhaRecarregaTudo) {
    TProdutoPedido p = Produto("1003", 30);
    p.unidade = "CX";
    p.pesoBruto = 2;
    p.ipiVenda = 5;
    produtos->Adicionar(p);
    Criar();
    Lancar("1001", 2);
    editor->Itens().AlterarProdutoDaLinha(1, "1003");
    const TItemPedidoLinha& i = Item(1);
    EXPECT_EQ(i.PRODUTO_ID, "1003");
    EXPECT_DOUBLE_EQ(i.VALORUNIT, 30);
    EXPECT_EQ(i.AUNIDADE, "CX");
    EXPECT_EQ(i.ADESCRICAO, "PRODUTO 1003");
    EXPECT_DOUBLE_EQ(i.NPESO_BRUTO, 4);
    EXPECT_DOUBLE_EQ(i.NPERCIPI, 5);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorPedido, 60);
}

// ---- discounts ----------------------------------------------------------------------------------------------

TEST_F(EditorTest, DescontoMaximo) {
    // A limit of 0 means not set and is left out of the comparison; the smallest of those set
    // applies, so 10, 8 and 15 give 8. With none set the answer is 0. A product whose wholesale
    // quantity is not reached (10 of 12) gets no discount, whatever its other limits.
    struct Caso {
        const char* nome;
        double proprio, classe, pgto, unit, global, atacado, qtde;
        std::optional<std::string> classeCliente;
        double esperado;
    } casos[] = {
        {"wholesale not reached", 10, 0, 0, 5, 0, 12, 10, std::nullopt, 0},
        {"smallest limit set", 10, 0, 8, 0, 15, 0, 1, std::nullopt, 8},
        {"no limit at all", 0, 0, 0, 0, 0, 0, 1, std::nullopt, 0},
        {"company: both set, the smaller", 0, 0, 0, 7, 6, 0, 1, std::nullopt, 6},
        {"class limit", 9, 3, 0, 0, 0, 0, 1, std::nullopt, 3},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        parametros.maiorDescUnit = c.unit;
        parametros.maiorDescGlobal = c.global;
        TProdutoPedido p = Produto("1101");
        p.descontoProprio = c.proprio;
        p.qtdeAtacado = c.atacado;
        // The class ties the product to its class limit, and the limit used is the one for
        // deferred payment, because form "03" below is not a cash form.
        p.classe = "01";
        p.descMaxClasseAP = c.classe;
        produtos->Adicionar(p);
        Criar();
        TFormaPgtoPedido f;
        f.codigo = "03";
        f.descontoMax = c.pgto;
        editor->DefinirFormaPgto(f);
        EXPECT_NEAR(editor->Descontos().DescontoMaximo("1101", false, c.qtde, false, true), c.esperado, 1e-9);
    }
    // A class "A" customer already on his class price gets no further discount.
    parametros.maiorDescUnit = 10;
    Criar();
    editor->DefinirCliente(TClientePedido{9, "CLIENTE", "A", 0});
    EXPECT_DOUBLE_EQ(editor->Descontos().DescontoMaximo("1001", true, 1, true, true), 0);
}

TEST_F(EditorTest, DescontoSubtotalPrecisaDeAutorizacao) {
    parametros.maiorDescGlobal = 0;
    Criar();
    // The order is worth 100, so the 5 typed below comes to 5.00 off. The company's global limit
    // is 0, so the discount needs a manager.
    Lancar("1001", 10);  // 100,00
    editor->Descontos().HabilitarDescontoSubtotal();
    EXPECT_EQ(editor->Totais().Painel().tipoDesconto, 0);
    editor->Totais().Painel().descontoSubtotal = 5;
    dialogos.ExpectPassword("GERENTE", {"456"});
    // The check runs on leaving the field, with the value typed. Once authorised, the field locks
    // itself, so another change has to be enabled, and checked, again.
    editor->Descontos().SairDescontoSubtotal(editor->Totais().Painel().descontoSubtotal);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorLiquido, 95);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].first, "Autorizado descontos extras no DAV por 006-GERENTE. Nº DAV = 0000000042.");
    EXPECT_FALSE(editor->Totais().Painel().descontoSubtotalHabilitado);
    // The panel holds the discount until the save carries it into the header as an amount.
    editor->Salvar();
    EXPECT_DOUBLE_EQ(editor->Documento().Cabecalho().NVALORDESC, 5);
}

TEST_F(EditorTest, DescontoSubtotalRecusado) {
    parametros.maiorDescGlobal = 0;
    Criar();
    Lancar("1001", 10);
    editor->Descontos().HabilitarDescontoSubtotal();
    editor->Totais().Painel().descontoSubtotal = 5;
    dialogos.ExpectPassword("GERENTE", {"000"}).ExpectError(kSenhaInvalida);
    EsperarErro<app::EValidationError>(
        [&] { editor->Descontos().SairDescontoSubtotal(editor->Totais().Painel().descontoSubtotal); },
        "Desconto maior que o máximo permitido. Esta negociação não é autorizada\r\n"
        "Desconto Máximo Permitido: 10,00%");
    // The refused discount is taken out of the panel, so the totals cannot include it even if the
    // clerk goes on without typing another.
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().descontoSubtotal, 0);
}

// The three rows add up to 99.99, so 10.00 off is 10.001 % for each. Rounded, the first two give
// 3.33 and the last takes the rest, 3.34, with its percentage worked back from that amount.
// Without this the rows would add up to 9.99. The subtotal discount then goes to 0, or it would be
// taken off twice.
TEST_F(EditorTest, RateioDoDescontoEmValor) {
    parametros.recalcDescUnitNoDescSubTotal = true;
    // Both limits are well above 10 %, so the spreading runs without asking for a password.
    parametros.maiorDescGlobal = 20;
    parametros.maiorDescUnit = 20;
    produtos->Adicionar(Produto("1201", 33.33));
    produtos->Adicionar(Produto("1202", 33.33));
    produtos->Adicionar(Produto("1203", 33.33));
    Criar();
    Lancar("1201");
    Lancar("1202");
    Lancar("1203");
    editor->Totais().Painel().tipoDesconto = 1;
    editor->Totais().Painel().descontoSubtotal = 10;
    editor->Descontos().AplicarDescontoSubtotal();
    EXPECT_NEAR(Item(1).DESCONTO, 10.001, 0.0001);
    EXPECT_DOUBLE_EQ(Item(1).VR_DESCONTO, 3.33);
    EXPECT_DOUBLE_EQ(Item(2).VR_DESCONTO, 3.33);
    EXPECT_DOUBLE_EQ(Item(3).VR_DESCONTO, 3.34);
    EXPECT_NEAR(Item(3).DESCONTO, 3.34 / 33.33 * 100, 1e-9);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().descontoSubtotal, 0);
}

TEST_F(EditorTest, EliminarCentavos) {
    // The 37 cents are about 0.37 % of the order, well within this limit, so they go without a
    // question.
    parametros.maiorDescUnit = 10;
    produtos->Adicionar(Produto("1301", 100.37));
    Criar();
    Lancar("1301");
    editor->Descontos().EliminarCentavos();
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().descontoSubtotal, 0.37);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorLiquido, 100.00);
}

// Cancel, a negative percentage and one above 100 leave the order's discount
// and totals as they were; the refusals name the box, and no note is left
// for the system log.
TEST_F(EditorTest, DescontoPercentualCanceladoOuRecusadoNaoMudaNada) {
    Criar();
    Lancar("1001", 10);  // 100,00
    editor->Totais().Painel().tipoDesconto = 0;
    editor->Totais().Painel().descontoSubtotal = 3;
    // This is the state that each case must leave behind: 3 % off 100 gives 97. The cases share
    // the one order on purpose, so a change made by one would also show up in the next.
    editor->Totais().RecalcularValorLiquido();
    ASSERT_DOUBLE_EQ(editor->Totais().Painel().valorLiquido, 97);
    struct {
        const char* nome;
        std::optional<double> digitado;  // none: Cancel
        const char* recusa;
    } casos[] = {
        {"cancel", std::nullopt, nullptr},
        {"negative", -150,
         "Percentual de Desconto (%): -150,00% não é um desconto aceito. O percentual vai de 0 a 100; nada foi "
         "alterado."},
        {"above 100", 101,
         "Percentual de Desconto (%): 101,00% não é um desconto aceito. O percentual vai de 0 a 100; nada foi "
         "alterado."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The hook answers like the number window: the typed value goes back through the
        // reference, and false means the window was cancelled, in which case the value is left
        // alone.
        editor->Dialogos().obterNumero = [&c](const std::string&, const std::string&, double& v, int) {
            if (c.digitado) v = *c.digitado;
            return c.digitado.has_value();
        };
        if (c.recusa)
            EsperarErro<app::EValidationError>([&] { editor->Descontos().DescontoPercentual(); }, c.recusa);
        else
            editor->Descontos().DescontoPercentual();
        EXPECT_DOUBLE_EQ(editor->Totais().Painel().descontoSubtotal, 3);
        EXPECT_EQ(editor->Totais().Painel().tipoDesconto, 0);
        EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorLiquido, 97);
        EXPECT_TRUE(editor->LogSysTemp().Itens().empty());
    }
}

// A subtotal discount's note reaches the system log only while the order
// holds that discount: cleared by the next item, it names nothing.
TEST_F(EditorTest, NotaDoDescontoSoEnquantoOPedidoOTem) {
    parametros.maiorDescGlobal = 5;
    Criar();
    Lancar("1001", 10);
    editor->Dialogos().obterNumero = [](const std::string&, const std::string&, double& v, int) {
        v = 3;
        return true;
    };
    editor->Descontos().DescontoPercentual();
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorLiquido, 97);
    // Two lists are compared: Itens holds every note taken, Vigentes those whose discount is still
    // in the order. The discount is cleared by hand below, and the note disappears from the second
    // list but not from the first.
    ASSERT_EQ(editor->LogSysTemp().Vigentes().size(), 1u);
    EXPECT_EQ(editor->LogSysTemp().Vigentes()[0].first, "actDescontoPercExecute");
    editor->Totais().Painel().descontoSubtotal = 0;
    EXPECT_TRUE(editor->LogSysTemp().Vigentes().empty());
    EXPECT_EQ(editor->LogSysTemp().Itens().size(), 1u);
}

// The item was given 5 of a possible 10, half of its maximum. The new payment form lowers the
// maximum to 6, so the discount becomes 3, again half. The old 5 is kept beside it as the previous
// discount.
TEST_F(EditorTest, RefazerNegociacaoMantemAParteDoMaximo) {
    parametros.maiorDescUnit = 10;
    Criar();
    Lancar("1001", 1, 5);
    EXPECT_DOUBLE_EQ(Item(1).DescontoMax, 10);
    TFormaPgtoPedido f;
    f.codigo = "04";
    f.descontoMax = 6;
    editor->DefinirFormaPgto(f);
    editor->Descontos().RefazerNegociacao();
    EXPECT_NEAR(Item(1).DESCONTO, 3, 1e-9);
    EXPECT_DOUBLE_EQ(Item(1).DescontoAnt, 5);
    EXPECT_DOUBLE_EQ(Item(1).DescontoMax, 6);
}

TEST_F(EditorTest, AcrescimoDigitadoPeloSupervisor) {
    Criar();
    Lancar("1001", 10);
    dialogos.ExpectPassword("SUPERVISOR", {"nao"}).ExpectError(kSenhaInvalida);
    // A wrong password shows its own error box and the call then returns normally; there is no
    // exception here, unlike with a discount.
    editor->Descontos().HabilitarAcrescimo();  // refused: nothing happens
    EXPECT_FALSE(editor->Totais().Painel().acrescimoHabilitado);
    dialogos.ExpectPassword("SUPERVISOR", {"123"});
    editor->Descontos().HabilitarAcrescimo();
    EXPECT_TRUE(editor->Totais().Painel().acrescimoHabilitado);
    // Marks the surcharge as typed by hand, as opposed to one worked out from the payment form's
    // interest.
    EXPECT_TRUE(editor->AcrescimoManual());
    editor->Totais().Painel().acrescimo = 7.5;
    editor->Descontos().SairAcrescimo();
    EXPECT_FALSE(editor->Totais().Painel().acrescimoHabilitado);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorLiquido, 107.5);
    EXPECT_EQ(editor->LogSysTemp().Itens().back().first, "actHabilitaAcrescimoExecute");
}

// No limit is set, so even 37 cents are too much. Answering no gives the largest discount
// possible, which is none. Answering yes goes on to the supervisor's password and takes the full
// 0.37.
TEST_F(EditorTest, CentavosAlemDoMaximo) {
    parametros.maiorDescUnit = 0;
    parametros.maiorDescGlobal = 0;
    produtos->Adicionar(Produto("1302", 100.37));
    Criar();
    Lancar("1302");
    const std::string pergunta =
        "O desconto dado será maior do que o permitido. Deseja continuar?\r\nCaso contrário, "
        "será dado o maior desconto possível";
    dialogos.ExpectQuestion("Atenção", pergunta, ui::mrNo);
    editor->Descontos().EliminarCentavos();  // no room at all: the largest discount is none
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().descontoSubtotal, 0);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorLiquido, 100.37);
    dialogos.ExpectQuestion("Atenção", pergunta, ui::mrYes).ExpectPassword("SUPERVISOR", {"123"});
    editor->Descontos().EliminarCentavos();
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorLiquido, 100.00);
}

TEST_F(EditorTest, ComprasAbertasDoProduto) {
    Criar();
    dialogos.ExpectMessage(ui::MsgIcon::Information, "", "Não há pedidos de compra aberto que contenha este produto");
    // With nothing to show, the box is followed by a silent abort, so the caller stops there as
    // well.
    EXPECT_THROW(editor->Entrada().MostrarRoderadCompraAbertos("1001"), rtl::EAbort);
    TCompraAberta a;
    a.numero = 45;
    a.qtde = 1234.5;
    a.dataEmissao = rtl::EncodeDate(2026, 3, 1);
    a.prazoEntrega = 10;
    a.fornecedor = 7;
    a.fantasia = "FORNECE";
    TCompraAberta b = a;
    // The second purchase has no delivery term, so no arrival date can be worked out and dashes
    // are shown. The first one arrives on 11 March, 10 days after it was issued. The total adds
    // both quantities, 1234.50 and 2.00.
    b.prazoEntrega.reset();
    b.qtde = 2;
    produtos->abertas["1001"] = {a, b};
    dialogos.ExpectMessage(ui::MsgIcon::Information, "",
                           " Ped. N°        Qtde  Dt Emissao  Prev. Cheg   Fornecedor               \r\r"
                           " 000045    1.234,50    01/03/26    11/03/26  0007-FORNECE                  \r"
                           " 000045        2,00    01/03/26  --/--/----  0007-FORNECE                  \r"
                           "\r TOTAL:   1.236,50 \r");
    editor->Entrada().MostrarRoderadCompraAbertos("1001");
}

TEST_F(EditorTest, CaixaDoDescontoMaximo) {
    TProdutoPedido p = Produto("1303");
    p.qtdeAtacado = 12;
    p.descontoProprio = 3;
    produtos->Adicionar(p);
    Criar();
    // The quantity reaches the wholesale quantity of 12. With fewer pieces the maximum would be 0
    // and the box would not show the product's own 3 %.
    Digitar("1303", 12);
    dialogos.ExpectMessage(ui::MsgIcon::Information, "", "Qtde Atacado: 12,00\r\nDesc Máx: 3,000");
    editor->Entrada().MostrarDescontoMaximo();
}

// The pieces of all rows count together. 4 pieces stay at the normal price; with 6 more the limit
// of 10 is reached and the first row is repriced as well, giving 4 times 6 plus 6 times 12, that
// is 96.
TEST_F(EditorTest, DescontoPorPecas) {
    parametros.descontoPorPecas = true;
    parametros.qtdePecasParaDesconto = 10;
    Criar();
    Lancar("1001", 4);
    EXPECT_DOUBLE_EQ(Item(1).VALORUNIT, 10);
    Lancar("1002", 6);
    EXPECT_DOUBLE_EQ(Item(1).VALORUNIT, 6);  // cash wholesale
    EXPECT_DOUBLE_EQ(Item(2).VALORUNIT, 12);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorPedido, 96);
}

TEST_F(EditorTest, DescontoUnitarioLiberado) {
    // The fixture's rights are emptied, so the discount field stays locked until a supervisor
    // opens it.
    direitos.clear();
    Criar();
    EsperarErro<app::ERecNotFoundError>([&] { editor->Descontos().HabilitarDescontoUnitario(); },
                                        "Informe um produto/serviço válido e tente novamente");
    Digitar("1001");
    EXPECT_FALSE(editor->Entrada().Campos().descontoHabilitado);
    dialogos.ExpectPassword("SUPERVISOR", {"123"});
    editor->Descontos().HabilitarDescontoUnitario();
    EXPECT_TRUE(editor->Entrada().Campos().descontoHabilitado);
    // Opening the field is logged at once, before any discount is typed, because the permission
    // itself is what the supervisor gave.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].first,
              "Autorizado acesso ao desconto unitário do item 1001-PRODUTO 1001 do DAV por "
              "005-SUPERVISOR. Nº DAV = 0000000042.");
}

// ---- stock shortage and purchase requests ------------------------------------------------------------------------

struct CasoAlerta {
    const char* nome;
    // Kind 1 compares the stock left after the item with the reorder point, kind 2 with the
    // minimum. From 10 in stock, 3 pieces leave 7: below the reorder point 8, so kind 1 warns, but
    // above the minimum 5, so kind 2 does not. With 5 pieces exactly the minimum is left, and that
    // already counts as a shortage. Kind 0 warns at no level.
    int tipo;
    double minimo, ressup, disponivel, qtde;
    bool alerta;
};

TEST_F(EditorTest, AlertaDeFaltaDeEstoque) {
    const CasoAlerta casos[] = {
        {"kind 1 below reorder point", 1, 5, 8, 10, 3, true},
        {"kind 2 above the minimum", 2, 5, 8, 10, 3, false},
        {"kind 2 at the minimum", 2, 5, 8, 10, 5, true},
        {"kind 0: never", 0, 5, 8, 10, 9, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The fake purchasing service is shared by the cases, so the requests of the previous one
        // have to be cleared before counting.
        compras->solicitacoes.clear();
        parametros.tipoAlertaFaltaEstoque = c.tipo;
        TProdutoPedido p = Produto("1401");
        p.nestoquemin = c.minimo;
        p.npontoressup = c.ressup;
        p.estoqueAtual = c.disponivel;
        produtos->Adicionar(p);
        Criar();
        Lancar("1401", c.qtde);
        EXPECT_EQ(compras->solicitacoes.size(), c.alerta ? 1u : 0u);
    }
}

TEST_F(EditorTest, SolicitacaoDeCompraComOsTextos) {
    parametros.tipoAlertaFaltaEstoque = 2;
    parametros.modeloTelaSolicitacaoCompra = 1;
    TProdutoPedido p = Produto("1402");
    p.nestoquemin = 5;
    p.estoqueAtual = 10;
    produtos->Adicionar(p);
    // A purchase is already under way for this product, so the message must name its quantity and
    // expected delivery before asking about another one.
    produtos->pendentes["1402"] = TCompraPendente{1, "Hoje"};
    Criar();
    Lancar("1402", 2);
    Lancar("1402", 2);
    Lancar("1402", 6);
    ASSERT_FALSE(compras->solicitacoes.empty());
    // The last request is the one looked at. Its quantity is the row's whole 10 (2, 2 and 6 posted
    // under the adding rule) and not the 6 of the last post.
    auto b = compras->solicitacoes.back();
    EXPECT_TRUE(b->GetBoolean("alerta_vermelho"));
    EXPECT_EQ(b->GetString("msg"),
              "Atenção!\r\nJá existe 1 UN comprada. (Previsão de entrega: Hoje)\r\nDeseja "
              "realizar uma solicitação de compra?");
    EXPECT_DOUBLE_EQ(b->GetFloat("produto_qtde"), 10);
    EXPECT_EQ(b->GetString("nome_solicitador"), "JOAO");
    EXPECT_EQ(compras->modelos.back(), 1);
}

TEST_F(EditorTest, SemEstoqueNemCompraPendente) {
    parametros.tipoAlertaFaltaEstoque = 2;
    TProdutoPedido p = Produto("1403");
    p.nestoquemin = 5;
    p.estoqueAtual = 0;
    produtos->Adicionar(p);
    Criar();
    Digitar("1403", 1);
    // No stock: the request is offered with quantity 1, then the refusal goes on.
    EXPECT_THROW(editor->Lancamento().Lancar(), ENaoPodeVenderProduto);
    ASSERT_EQ(compras->solicitacoes.size(), 1u);
    auto b = compras->solicitacoes[0];
    // The red alert is off here, while the product with a purchase under way had it on. The text
    // also differs: it speaks of missing stock and mentions no delivery.
    EXPECT_FALSE(b->GetBoolean("alerta_vermelho"));
    EXPECT_EQ(
        b->GetString("msg"),
        "Atenção!\r\nNão há estoque disponível pra venda deste item.\r\nDeseja realizar uma solicitação de compra?");
}

TEST_F(EditorTest, SolicitacaoAbertaOuEmProcesso) {
    parametros.tipoAlertaFaltaEstoque = 2;
    parametros.enviarSolicCmpAutoCotacao = true;
    TProdutoPedido p = Produto("1404");
    // Stock and minimum are equal, so even a single piece brings the stock below the minimum and
    // every post sets off the check.
    p.nestoquemin = 50;
    p.estoqueAtual = 50;
    produtos->Adicionar(p);
    Criar();
    // An open request already covers the product, so the shortage brings up nothing.
    compras->abertas = {"1404"};
    Lancar("1404", 1);
    EXPECT_TRUE(compras->solicitacoes.empty());
    compras->abertas.clear();
    // Here the request has moved on to processing, so the item goes straight into the quotation
    // without a window. The quantity sent is the row's 3, made of 1 and 2, and not just the last
    // post.
    compras->emProcesso = {"1404"};
    Lancar("1404", 2);
    ASSERT_EQ(compras->cotacoes.size(), 1u);
    EXPECT_DOUBLE_EQ(compras->cotacoes[0].quantidade, 3);
    // A failing quotation is reported and the item is still posted.
    compras->erroCotacao = "deadlock";
    dialogos.ExpectMessage(ui::MsgIcon::Error, "Solicitação de compra",
                           "Não foi possível adicionar o item à cotação. Solicite ao comprador que adicione "
                           "manualmente\r\nErro: O registro está sendo alterado em outra estação ao mesmo tempo; "
                           "tente novamente");
    Lancar("1404", 1);
    EXPECT_DOUBLE_EQ(Item(1).QTDE, 4);
}

TEST_F(EditorTest, ErroNaSolicitacaoPerguntaSeLancaMesmoAssim) {
    parametros.tipoAlertaFaltaEstoque = 2;
    TProdutoPedido p = Produto("1405");
    p.nestoquemin = 500;
    produtos->Adicionar(p);
    Criar();
    compras->abertas.clear();
    produtos->pendentes.clear();
    // Only the opening of the request is replaced, so the checks before it run as usual and the
    // failure comes from the service itself.
    struct Falha : TComprasFake {
        bool AbrirSolicitacao(int, const std::shared_ptr<core::IBundle>&) override {
            throw rtl::Exception("sem conexão");
        }
    };
    auto falha = std::make_shared<Falha>();
    editor->Ambiente().compras = falha;
    const std::string pergunta =
        "Ocorreu um erro ao tentar adicionar o item a cotação.\r\nErro: sem conexão\r\n\r\nAnote o código do item e "
        "informe ao responsável para adicionar manualmente.\r\nDeseja adicionar o item ao pedido mesmo assim?";
    dialogos.ExpectMessage(ui::MsgIcon::Error, "Cotação", pergunta, ui::mrNo);
    Digitar("1405");
    // Answering no stops the post before the row exists but keeps the entry bar filled, which is
    // why the second attempt can post again without typing the code.
    EXPECT_THROW(editor->Lancamento().Lancar(), rtl::EAbort);
    EXPECT_EQ(editor->Documento().QtdeItens(), 0);
    dialogos.ExpectMessage(ui::MsgIcon::Error, "Cotação", pergunta, ui::mrYes);
    editor->Lancamento().Lancar();
    EXPECT_EQ(editor->Documento().QtdeItens(), 1);
}

// ---- instalments -----------------------------------------------------------------------------------------------

TEST_F(EditorTest, ParcelasNosTresModos) {
    // The three modes run on one order of 10,00, so each part depends on the state left by the one
    // before. Mode 2 creates rows at fixed intervals, mode 0 works with due dates and interest,
    // mode 1 with single cheques.
    Criar();
    Lancar("1001", 1);
    produtos->Adicionar(Produto("1501", 1.0));
    TFormaPgtoPedido f;
    f.codigo = "03";
    editor->DefinirFormaPgto(f);
    // Automatic mode: three rows 30 days apart, value 0.
    editor->Parcelas().AplicarTipoLancamentoCheques(2);
    editor->Parcelas().Painel().dataCheque = rtl::Date();
    editor->Parcelas().Painel().qtdeParcelas = 3;
    editor->Parcelas().Painel().diasAuto = 30;
    editor->Parcelas().AdicionarParcela();
    ASSERT_EQ(editor->Documento().QtdeParcelas(), 3);
    EXPECT_DOUBLE_EQ(editor->Documento().LinhasParcelas()[2].atual.DATA, rtl::Date() + 90);
    // The date field moves on to the last due date, so adding again would continue from there and
    // not repeat the same dates.
    EXPECT_DOUBLE_EQ(*editor->Parcelas().Painel().dataCheque, rtl::Date() + 90);
    // Rows not yet stored get negative numbers counting down, which cannot clash with the IDs of
    // stored instalments.
    EXPECT_EQ(editor->Documento().LinhasParcelas()[0].atual.ID, -1);
    EXPECT_EQ(editor->Documento().LinhasParcelas()[2].atual.ID, -3);
    // Generation: 10,00 in three.
    editor->Parcelas().GerarParcelas();
    EXPECT_DOUBLE_EQ(editor->Documento().LinhasParcelas()[0].atual.VALOR, 3.33);
    // 10.00 in three is 3.33 twice, and the last row takes the remaining cent. If it did not, the
    // sum would be 9.99 and the check against the order's value would fail.
    EXPECT_DOUBLE_EQ(editor->Documento().LinhasParcelas()[2].atual.VALOR, 3.34);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().parcelado, 10);
    EXPECT_TRUE(editor->Parcelas().ParcelasConferem());
    EXPECT_EQ(editor->Parcelas().PrazoMedio(), 60);
    // Interest mode refuses a repeated due date, cheque mode accepts it.
    editor->Parcelas().LimparParcelas();
    editor->Parcelas().AplicarTipoLancamentoCheques(0);
    editor->Parcelas().Painel().dataCheque = rtl::Date() + 30;
    editor->Parcelas().AdicionarParcela();
    // The same date is typed again on purpose, since adding a row may have changed the field.
    editor->Parcelas().Painel().dataCheque = rtl::Date() + 30;
    EsperarErro<rtl::Exception>([&] { editor->Parcelas().AdicionarParcela(); }, "Prazo já lançado!");
    editor->Parcelas().AplicarTipoLancamentoCheques(1);
    editor->Parcelas().Painel().valorCheque = 2;
    editor->Parcelas().AdicionarParcela();
    EXPECT_EQ(editor->Documento().QtdeParcelas(), 2);
    // A due date of yesterday is refused; an amount over the order too.
    editor->Parcelas().Painel().dataCheque = rtl::Date() - 1;
    EsperarErro<rtl::Exception>([&] { editor->Parcelas().AdicionarParcela(); }, "Data do cheque não pode estar vazia");
    editor->Parcelas().Painel().dataCheque = rtl::Date() + 5;
    // 9 alone would fit in the order's 10, but together with the cheque of 2 already there it
    // makes 11. The limit applies to the sum of the instalments.
    editor->Parcelas().Painel().valorCheque = 9;
    EsperarErro<rtl::Exception>([&] { editor->Parcelas().AdicionarParcela(); },
                                "Valor do pgto excede o valor da venda");
    // Posting an item zeroes the instalments.
    Lancar("1501", 1);
    // The rows and their dates stay and only the amounts go to 0, because the order's value has
    // changed and the old division no longer adds up to it.
    for (const auto& l : editor->Documento().LinhasParcelas()) EXPECT_DOUBLE_EQ(l.atual.VALOR, 0);
    EsperarErro<rtl::Exception>([&] { editor->Parcelas().AplicarTipoLancamentoCheques(3); },
                                "Tipo de lancamento de cheque inválido");
}

TEST_F(EditorTest, ParcelasEmDinheiroEGeracaoSemLinhas) {
    Criar();
    Lancar("1001");
    // Generating only divides the value among rows that already exist, so without rows there is
    // nothing to divide.
    EsperarErro<rtl::Exception>([&] { editor->Parcelas().GerarParcelas(); },
                                "Não é possível gerar os cheques. Não há cheques lançados");
    TFormaPgtoPedido f;
    f.codigo = "00";
    f.aVista = true;
    // A cash form allows no instalments at all, so the refusal comes before the date or the amount
    // is looked at.
    editor->DefinirFormaPgto(f);
    EsperarErro<rtl::Exception>([&] { editor->Parcelas().AdicionarParcela(); }, "Forma de Pagamento é Dinheiro");
}

// The 300 are split into 100 each. The first instalment carries no interest and each later one is
// 2 % above the one before: 100.00, 102.00 and 104.04. The 6.04 above 300 becomes the order's
// surcharge, so the instalments and the net value both come to 306.04.
TEST_F(EditorTest, JurosCompostosNasParcelas) {
    parametros.calcularJurosComposto = true;
    produtos->Adicionar(Produto("1601", 300));
    Criar();
    Lancar("1601");
    TFormaPgtoPedido f;
    f.codigo = "03";
    f.taxaJuros = 2;
    editor->DefinirFormaPgto(f);
    editor->Parcelas().AplicarTipoLancamentoCheques(2);
    editor->Parcelas().Painel().dataCheque = rtl::Date();
    editor->Parcelas().Painel().qtdeParcelas = 3;
    editor->Parcelas().Painel().diasAuto = 30;
    editor->Parcelas().AdicionarParcela();
    editor->Parcelas().GerarParcelas();
    const auto& p = editor->Documento().LinhasParcelas();
    EXPECT_DOUBLE_EQ(p[0].atual.VALOR, 100.00);
    EXPECT_DOUBLE_EQ(p[1].atual.VALOR, 102.00);
    EXPECT_DOUBLE_EQ(p[2].atual.VALOR, 104.04);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().acrescimo, 6.04);
    EXPECT_DOUBLE_EQ(editor->Totais().Painel().valorLiquido, 306.04);
}

// Half of the 200 is paid at once and half in 30 days, so the weighted average is 100 times 0 plus
// 100 times 30, divided by 200, that is 15. Leaving out the down payment would give 30.
TEST_F(EditorTest, PrazoMedioComEntrada) {
    produtos->Adicionar(Produto("1701", 200));
    Criar();
    Lancar("1701");
    TFormaPgtoPedido f;
    f.codigo = "03";
    editor->DefinirFormaPgto(f);
    editor->Documento().Cabecalho().NVALOR_ENT = 100;
    editor->Parcelas().AplicarTipoLancamentoCheques(1);
    editor->Parcelas().Painel().dataCheque = rtl::Date() + 30;
    editor->Parcelas().Painel().valorCheque = 100;
    editor->Parcelas().AdicionarParcela();
    EXPECT_EQ(editor->Parcelas().PrazoMedio(), 15);  // the down payment at 0 days
}

// ---- the order view ------------------------------------------------------------------------------------------------

TEST_F(EditorTest, VisaoDoPedido) {
    Criar();
    Lancar("1001");
    Lancar("1002");
    Lancar("1001", 1);
    TPedidoCabecalho c = editor->Documento().Cabecalho();
    std::vector<TItemPedidoLinha> itens;
    for (const auto& l : editor->Documento().LinhasItens()) itens.push_back(l.atual);
    // The cancelled row is a copy with a number and a status of its own, so the counts differ only
    // by status: 3 rows in all, 2 regular and 1 cancelled.
    TItemPedidoLinha cancelado = itens[0];
    cancelado.ITEM_ID = 3;
    cancelado.STATUS = "C";
    itens.push_back(cancelado);
    TParcelaPedido p1, p2;
    p1.DATA = rtl::EncodeDate(2027, 1, 10);
    p1.VALOR = 100;
    p2.DATA = rtl::EncodeDate(2027, 2, 10);
    p2.VALOR = 1234.5;
    editor->CarregarDocumento(c, itens, {p1, p2}, {});
    EXPECT_EQ(editor->Pedido().GetQtdeItens(), 3);
    EXPECT_EQ(editor->Pedido().GetQtdeItensEmitidos(), 2);
    EXPECT_EQ(editor->Pedido().GetQtdeItensCancelados(), 1);
    TFormaPgtoPedido f1;
    f1.codigo = "1";
    f1.descricao = "CHEQUE PRE-DATADO";
    editor->Pedido().DefinirFormasPgtoDisponiveis({f1});
    // The form is registered as "1" and asked for as "01". Codes must be compared in their
    // two-digit form, or this one would not be found.
    editor->Pedido().SetFormaPgto("01");
    EXPECT_EQ(editor->Pedido().GetCodigoFormaPgto(), "01");
    const auto linhas = editor->Pedido().GetResumoCheques(3);
    ASSERT_EQ(linhas.size(), 2u);
    // The columns have a fixed width and follow one another without a separator: the description
    // is cut to 14 characters and the amount is set to the right in 14, so a longer text cannot
    // push the dates out of place.
    EXPECT_EQ(linhas[0], "1       CHEQUE PRE-DAT10/03/26 10/01/27        100,00");
    EXPECT_EQ(linhas[1], "2       CHEQUE PRE-DAT10/03/26 10/02/27      1.234,50");
    // A code that is not among the available forms leaves the order with none; keeping the former
    // "01" would hide the wrong choice.
    editor->Pedido().SetFormaPgto("7");
    EXPECT_EQ(editor->Pedido().GetCodigoFormaPgto(), "");
    EsperarErro<app::EValidationError>([&] { editor->Pedido().GetResumoCheques(4); },
                                       "Tipo de resumo de cheques inválido");
}

}  // namespace
}  // namespace roderad::teste
