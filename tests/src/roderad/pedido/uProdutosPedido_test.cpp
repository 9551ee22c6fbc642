// Item entry over the real products object on a fresh database: codes,
// barcodes, references and scale labels, the price list of the stored
// procedure, and the purchase orders awaiting arrival; then the item road of a
// DAV through the editor on those products.
#include "roderad/pedido/uProdutosPedido.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "brevanto/uLocalConfig.h"
#include "compartilhado/uEstoque.h"
#include "roderad/pedido/uSalvamentoPedido.h"
#include "src/brevanto/ProdutosTeste.h"
#include "support/roderad/EditorTeste.h"

namespace roderad::teste {
namespace {

// The two products are inserted once for the whole suite, while each test gets a new products
// object and station file. Nothing here resets the tables between tests, so a test must not rely
// on finding them untouched.
class ProdutosPedidoTest : public brevanto::teste::ProdutosTest {
protected:
    // This hides the base class's static function of the same name, so the base set-up has to be
    // called explicitly, and first: the inserts need the database it prepares.
    static void SetUpTestSuite() {
        ProdutosTest::SetUpTestSuite();
        compartilhado::TEstoqueFactory::Registrar();
        InserirProduto("7890", "1", 10.0, "7891000100103", "REF-9");
        InserirEstoque("7890", 1, 50);
        InserirProduto("1234", "1", 4.0, "1234");
        InserirEstoque("1234", 1, 50);
        // Product 1234 is the one sold by scale label; the tests post fractional quantities of it
        // such as 12.5.
        ExecutarFora("update produtos set aembalagem = 0.001, venda_frac = 'T' where acodproduto = '1234'");
    }
    void SetUp() override {
        // The process id in the name keeps test programs that run at the same time from
        // overwriting each other's station file.
        ini_ = (std::filesystem::temp_directory_path() /
                ("roderad_produtos_bv_config_" + std::to_string(::getpid()) + ".ini"))
                   .string();
        Estacao("[Dispositivos]\nUsarCodBarras=1\nCodBarrasBalanca=PSO\n");
        produtos_ =
            std::make_shared<TProdutosPedido>(brevanto::Connection->Database(), brevanto::Connection->Transaction());
    }
    void TearDown() override {
        std::filesystem::remove(ini_);
        brevanto::LiberarLocalConfig();
    }
    // The temporary stream is closed at the end of its statement, so the text is on disk before
    // the path is set. The loaded configuration is released last, so that the next access reads
    // the new text; without this a test could not change settings midway.
    void Estacao(const std::string& texto) {
        std::ofstream(ini_) << texto;
        brevanto::ArquivoConfigLocal = ini_;
        brevanto::LiberarLocalConfig();
    }

    std::string ini_;
    std::shared_ptr<TProdutosPedido> produtos_;
};

// The same call has to handle barcodes, scale labels, product codes and references; the station
// file and one global switch decide how the typed text is read.
TEST_F(ProdutosPedidoTest, CodigosEEtiquetas) {
    struct Caso {
        const char* nome;
        std::string codigo;
        std::string produto;
        bool etiqueta;
        double quantidade;
    } casos[] = {
        {"barcode", "7891000100103", "7890", false, 0},
        {"weight label", "2123400125003", "1234", true, 12.5},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        bool etiqueta = false;
        // Starts with a value that no case expects, so a plain barcode passes only if the call
        // really writes 0. In the weight label, 1234 is the product and the digits 12500 are
        // thousandths, which gives 12.5.
        double quantidade = -5;
        auto p = produtos_->LocalizarPorCodigoBarras(c.codigo, etiqueta, quantidade);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->codigo, c.produto);
        EXPECT_EQ(etiqueta, c.etiqueta);
        EXPECT_DOUBLE_EQ(quantidade, c.quantidade);
    }
    // A price label: 10,00 of a product at 4,00.
    Estacao("[Dispositivos]\nUsarCodBarras=1\nCodBarrasBalanca=Outra\n");
    bool etiqueta = false;
    double quantidade = 0;
    // With this scale setting the label's digits 1000 are read as a price of 10.00, and the
    // quantity is that price divided by the product's own: 10.00 / 4.00 = 2.5.
    ASSERT_TRUE(produtos_->LocalizarPorCodigoBarras("2123400010003", etiqueta, quantidade));
    EXPECT_DOUBLE_EQ(quantidade, 2.5);
    // Without barcodes: by product code, or by reference.
    Estacao("[Dispositivos]\nUsarCodBarras=0\n");
    // Both output variables still hold the results of the label call. The checks below show that a
    // plain code resets them, so a quantity from an earlier label cannot carry over.
    auto porCodigo = produtos_->LocalizarPorCodigoBarras("7890", etiqueta, quantidade);
    ASSERT_TRUE(porCodigo.has_value());
    EXPECT_FALSE(etiqueta);
    EXPECT_DOUBLE_EQ(quantidade, 0);
    brevanto::ContextoProdutos().ReferenciaOuCodigo = true;
    auto r = produtos_->LocalizarPorCodigoBarras("REF-9", etiqueta, quantidade);
    // Switched back before the assertion, because a failed ASSERT leaves the test and this global
    // setting would then stay on for the tests that follow.
    brevanto::ContextoProdutos().ReferenciaOuCodigo = false;
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->codigo, "7890");
    EXPECT_FALSE(produtos_->LocalizarPorCodigoBarras("NADA", etiqueta, quantidade).has_value());
}

// Reads the price list and stock of a product, then its pending purchases before and after an open
// purchase order exists.
TEST_F(ProdutosPedidoTest, PrecosEstoqueECompraPendente) {
    auto p = produtos_->Abrir("7890");
    ASSERT_TRUE(p.has_value());
    // The product's own price of 10.00 is at index 1, not at 0; index 0 holds 9.00 and indexes 2
    // to 5 go down from 8.00 to 5.00. GetPreco takes the same index.
    EXPECT_DOUBLE_EQ(p->tabela[1], 10.0);
    EXPECT_DOUBLE_EQ(p->tabela[0], 9.0);
    EXPECT_DOUBLE_EQ(p->tabela[2], 8.0);
    EXPECT_DOUBLE_EQ(p->tabela[3], 7.0);
    EXPECT_DOUBLE_EQ(p->tabela[4], 6.0);
    EXPECT_DOUBLE_EQ(p->tabela[5], 5.0);
    EXPECT_DOUBLE_EQ(p->GetPreco(5), 5.0);
    EXPECT_DOUBLE_EQ(p->estoqueAtual, 50);
    EXPECT_TRUE(p->estoqueInicializado);
    EXPECT_EQ(produtos_->ConsultarCompraPendente("7890").previsao, "Sem previsão");
    ExecutarFora(
        "insert into roderad (id, numero, tipo, status, acodempresa, estacao_id, data_entrega) values "
        "(900, 900, 'C', 'A', '01', 1, current_date)");
    // Three units with nunid_trans 2 make a pending quantity of 3 × 2 = 6. The list of open
    // purchases further down shows the plain 3 for the same row.
    ExecutarFora(
        "insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, qtde, status, nunid_trans) "
        "values (900, 1, '01', '7890', 3, 'E', 2)");
    const TCompraPendente c = produtos_->ConsultarCompraPendente("7890");
    EXPECT_DOUBLE_EQ(c.quantidade, 6);
    EXPECT_EQ(c.previsao, "Hoje");
    // The open purchase orders need their supplier.
    ExecutarFora(
        "insert into fornecedor (acodfornecedor, acodempresa, arazaosocial, afantasia, prz_entrg) values "
        "(77, '01', 'FORNECEDOR', 'FORNECE', 10)");
    ExecutarFora(
        "update roderad set acodfornecedor = 77, dataemissao = timestamp '2026-03-01 00:00:00' where id = 900");
    const auto abertas = produtos_->ListarComprasAbertas("7890");
    ASSERT_EQ(abertas.size(), 1u);
    EXPECT_EQ(abertas[0].numero, 900);
    EXPECT_DOUBLE_EQ(abertas[0].qtde, 3);
    // The 10 is the supplier's prz_entrg, inserted above; the order itself carries no such value.
    EXPECT_EQ(abertas[0].prazoEntrega, 10);
    EXPECT_EQ(abertas[0].fantasia, "FORNECE");
}

TEST_F(ProdutosPedidoTest, CaminhoDoItemNumDAV) {
    // A fixed clock keeps the document's dates independent of the day the test runs. The empty
    // clock set at the end gives the real one back.
    rtl::SetClock([] { return rtl::EncodeDateTime(2026, 3, 10, 10, 0, 0, 0); });
    ui::test::ScriptedDialogs dialogos;
    // The test keeps its own pointer because the environment is moved into the editor, and the
    // number of saves is read from it at the end.
    auto salvamento = std::make_shared<TSalvamentoFake>();
    TAmbienteEditorPedido a;
    a.parametros.maiorDescUnit = 10;
    a.produtos = produtos_;
    a.autorizacoes = std::make_shared<TAutorizacoesPedido>([](const std::string&) { return true; }, false,
                                                           std::make_shared<TUsuariosFake>());
    a.salvamento = salvamento;
    TEditorPedido editor(std::move(a), TFormularioPedido::Criar("V"));
    editor.NovoDocumento();
    // Follows the operator's steps: leave the code field, leave the quantity field, post. Once the
    // document has items, the last two are skipped if the entry holds no product, since there is
    // nothing to post.
    auto lancar = [&](const std::string& codigo, double qtde) {
        editor.Entrada().Campos().codigo = codigo;
        editor.Entrada().SairCodigoProduto();
        if (editor.Documento().QtdeItens() == 0 || editor.Entrada().Campos().produto) {
            editor.Entrada().Campos().qtde = qtde;
            editor.Entrada().SairQuantidade();
            editor.Lancamento().Lancar();
        }
    };
    Estacao("[Dispositivos]\nUsarCodBarras=0\n");
    lancar("7890", 2);  // by product code
    Estacao("[Dispositivos]\nUsarCodBarras=1\nCodBarrasBalanca=PSO\n");
    lancar("7891000100103", 1);                          // the same product by barcode: rule "S" adds to the row
    editor.Entrada().Campos().codigo = "2123400125003";  // a weight label posts at once
    editor.Entrada().SairCodigoProduto();
    // Three entries give two rows: 2 + 1 of product 7890 joined in row 1, and the label's 12.5 in
    // row 2. The join still counts as a save, hence three saves.
    ASSERT_EQ(editor.Documento().QtdeItens(), 2);
    EXPECT_DOUBLE_EQ(editor.Documento().LocalizarItem(1)->atual.QTDE, 3);
    EXPECT_DOUBLE_EQ(editor.Documento().LocalizarItem(2)->atual.QTDE, 12.5);
    EXPECT_DOUBLE_EQ(editor.Totais().Painel().valorPedido, 80);  // 3 × 10 + 12,5 × 4
    EXPECT_EQ(salvamento->vezes, 3);
    rtl::SetClock({});
}

// Uses the real save object instead of the fake one, so each posting must reach the tables. The
// second half makes a save fail and checks what is left in the database, in the document and in
// the entry fields.
TEST_F(ProdutosPedidoTest, CadaItemSalvaOPedido) {
    rtl::SetClock([] { return rtl::EncodeDateTime(2026, 3, 10, 10, 0, 0, 0); });
    ui::test::ScriptedDialogs dialogos;
    Estacao("[Dispositivos]\nUsarCodBarras=0\n");
    TAmbienteEditorPedido a;
    a.parametros.maiorDescUnit = 10;
    a.produtos = produtos_;
    a.autorizacoes = std::make_shared<TAutorizacoesPedido>([](const std::string&) { return true; }, false,
                                                           std::make_shared<TUsuariosFake>());
    a.salvamento = std::make_shared<TSalvamentoPedido>(*brevanto::Connection);
    TEditorPedido editor(std::move(a), TFormularioPedido::Criar("V"));
    editor.NovoDocumento();
    editor.Documento().Cabecalho().NOMECLIENTE = "CONSUMIDOR";
    auto lancar = [&](const std::string& codigo, double qtde, double desconto) {
        editor.Entrada().Campos().codigo = codigo;
        editor.Entrada().SairCodigoProduto();
        editor.Entrada().Campos().qtde = qtde;
        editor.Entrada().SairQuantidade();
        editor.Entrada().Campos().desconto = desconto;
        editor.Lancamento().Lancar();
    };
    // 2 × 10 = 20 less 5 percent is 19, so vr_desconto is 1. The 5 stays under the limit of 10 set
    // in maiorDescUnit. This first posting also gives the order its id and number.
    lancar("7890", 2, 5);
    ASSERT_TRUE(editor.Documento().Cabecalho().ID.has_value());
    const int id = *editor.Documento().Cabecalho().ID;
    EXPECT_GT(editor.Documento().Cabecalho().NUMERO, 0);
    lancar("1234", 3, 0);
    const std::string onde = " from itemspedido where pedido_id = " + std::to_string(id);
    EXPECT_EQ(Contagem("select count(*)" + onde), 2);
    EXPECT_DOUBLE_EQ(Real("select valorpedido from roderad where id = " + std::to_string(id)), 31);  // 19 + 12
    EXPECT_DOUBLE_EQ(Real("select vr_desconto" + onde + " and item_id = 1"), 1);
    // After a successful save no row may still be marked as pending, or the next save would write
    // it again.
    for (const auto& l : editor.Documento().LinhasItens()) EXPECT_EQ(l.estado, TEstadoLinha::Inalterada);
    // A row that the server refuses (another station took its number): nothing
    // of this save stays, the row waits for the next save and the entry no
    // longer holds it (posting it again would sell it twice).
    ExecutarFora("insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, qtde, status) values (" +
                 std::to_string(id) + ", 3, '01', '7890', 1, 'E')");
    editor.Entrada().Campos().codigo = "7890";
    editor.Entrada().SairCodigoProduto();
    // A cancelled row no longer takes further units of its product, so posting 7890 again creates
    // item 3, the number already taken in the table. MarcarAlterada makes the status change part
    // of the same save.
    editor.Documento().LocalizarItem(1)->atual.STATUS = "C";  // the next post is a new row
    editor.Documento().LocalizarItem(1)->MarcarAlterada();
    editor.Entrada().Campos().codigo = "7890";
    editor.Entrada().SairCodigoProduto();
    editor.Entrada().Campos().qtde = 1;
    EXPECT_THROW(editor.Lancamento().Lancar(), std::exception);
    EXPECT_EQ(editor.Entrada().Campos().codigo, "");
    // The total is still the one from the last good save, 19 + 12 = 31.
    EXPECT_DOUBLE_EQ(Real("select valorpedido from roderad where id = " + std::to_string(id)), 31);
    EXPECT_EQ(editor.Documento().LocalizarItem(3)->estado, TEstadoLinha::Inserida);
    // With the other station's row gone, number 3 is free again. A plain Salvar then writes both
    // pending changes, the new row and the cancellation of row 1: three rows, one of them with
    // status C.
    ExecutarFora("delete from itemspedido where pedido_id = " + std::to_string(id) + " and item_id = 3");
    editor.Salvar();
    EXPECT_EQ(Contagem("select count(*)" + onde), 3);
    EXPECT_EQ(Contagem("select count(*)" + onde + " and status = 'C'"), 1);
    rtl::SetClock({});
}

}  // namespace
}  // namespace roderad::teste
