/*
 * Tests the dialog that shows a customer's situation: registration and account, pending orders
 * with their items, products bought with their documents, and the tabs that depend on the user's
 * rights. The first fixture loads one busy customer and one nearly empty one once for the whole
 * suite; its tests then open the dialog on a customer and read the controls by object name. The
 * rights and the customer have to be set before the dialog is shown, since showing it loads the
 * data. The paged model and the rules for colours and item totals are also tested without the
 * dialog. A last test opens the dialog on another fixture's customer, with and without the rights.
 */
#include "roderad/principal/fmDlgConsultaSituacaoCliente.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "brevanto/dmConnection.h"
#include "brevanto/uConfig.h"
#include "brevanto/uContextoProdutos.h"
#include "db/Firebird.h"
#include "forms/qvButton.h"
#include "ov_api/uPermissoes.h"
#include "roderad/principal/uGradePaginada.h"
#include "roderad/principal/uSituacaoClienteRegras.h"
#include "rtl/Format.h"
#include "src/brevanto/PessoasTeste.h"
#include "src/roderad/relatorios/SituacaoClienteTeste.h"
#include "support/roderad/ContextoTeste.h"
#include "support/ui/Controle.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest/QTest>

namespace roderad {
namespace {

using ui::test::Controle;

// A paged grid's model, by its object name.
TModeloGradePaginada& ModeloGrade(const QObject& dlg, const char* nome) {
    // Casts to a reference, so a control that is some other model throws std::bad_cast here and
    // the test fails at once, not through a null pointer later.
    return dynamic_cast<TModeloGradePaginada&>(*Controle<QAbstractItemModel>(dlg, nome));
}

using brevanto::Config;
using V = std::vector<std::string>;

// Customer 600: 25 pending orders, 12 products bought (product P01 on 20
// notes, one of them without an order), a blocked account, CRT 1 and a public
// body. Customer 601: nothing but CRT 2 (no choice of the box).
class ConsultaSituacaoClienteTest : public brevanto::teste::PessoasTest {
public:
    // Runs once for the suite, so the tests share these rows and must not change them.
    static void SetUpTestSuite() {
        PrepararPessoas();
        ExecutarFora("insert into TABPARAM (ACODEMPRESA) values ('01')");
        ExecutarFora("insert into vendedores (acodvendedor, anome, aapelido) values (3, 'VENDEDOR TRES', 'TRES')");
        ExecutarFora("insert into formas_pgto (codigo, descricao) values ('01', 'DINHEIRO')");
        ExecutarFora("insert into tipos_nota (id, adescricao, atipo) values (1, 'VENDA', '01')");
        ExecutarFora(
            "insert into cliente (acodcliente, anome, aapelido, arg, acgf, atipo, dcadastro, email_nfe, "
            "dnascimento, crt, lorgao_pub, acpf) values (600, 'PREFEITURA', 'PREF', '1234567', 'ISENTO', 'J', "
            "'2019-03-04', 'nfe@pref.gov', '1980-07-08', '1', 'T', '')");
        ExecutarFora("insert into cliente (acodcliente, anome, crt, lorgao_pub) values (601, 'OUTRO', '2', 'F')");
        // With a balance of 250 against a limit of 1000, the header test expects 750 available.
        ExecutarFora(
            "insert into contas (id, nome, saldo, limite, check_limite, datacriacao, data_ult_mov, cliente_id, "
            "permite_saldo_negat, bloqueada, motivo) values (10, 'CONTA PREF', 250, 1000, 'F', '2021-02-03', "
            "'2026-01-15 08:00:00', 600, 'T', 'T', 'ATRASOS REPETIDOS')");
        // Pending orders, newest first by day: day 25 is order 25.
        for (int i = 1; i <= 25; ++i) {
            // Order 25 gets "I", orders 24 and 23 "P" and the rest "A"; order 23 alone is also
            // invoiced. Sorted newest first, the top four rows of the grid then show four
            // different colourings.
            const char* status = i == 25 ? "I" : (i == 24 ? "P" : (i == 23 ? "P" : "A"));
            const char* faturado = i == 23 ? "T" : "F";
            // Order i has id 1000 + i, is dated day i of January and is worth 10 × i, so order 25
            // must show 25/01/2026 and 250,00.
            ExecutarFora(rtl::Format(
                "insert into roderad (id, numero, tipo, status, acodempresa, cliente_id, nomecliente, dataemissao, "
                "valorpedido, vendedor_id, formapgto, lfaturado) values (%d, %d, 'V', '%s', '01', 600, "
                "'PREFEITURA', '2026-01-%.2d 09:00:00', %d, 3, '01', '%s')",
                1000 + i, i, status, i, 10 * i, faturado));
        }
        // Items of the newest order: a discount, a surcharge and a truncation.
        ExecutarFora(
            "insert into produtos (acodproduto, acodempresa, adescricao, areferencia, aunidade) values ('P01', "
            "'01', 'PARAFUSO', 'REF-P01', 'UN')");
        // 2 × 10 is 20, less 15% leaves 17,00; the discount in money, 3, is stored as well.
        ExecutarFora(
            "insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, descr_servico, qtde, valorunit, "
            "desconto, vr_desconto, acrescimo_desconto) values (1025, 1, '01', 'P01', 'PARAFUSO 3MM', 2, 10, 15, 3, "
            "'D')");
        // A surcharge with nothing stored in vr_desconto, so the total has to come from the
        // percentage: 9,99 plus 10% is 10,989, cut to 10,98.
        ExecutarFora(
            "insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, descr_servico, qtde, valorunit, "
            "desconto, vr_desconto, acrescimo_desconto) values (1025, 2, '01', 'P01', 'PARAFUSO 4MM', 1, 9.99, 10, "
            "0, 'A')");
        // The item of order 1024, with its own text so that a change of selection can be
        // recognised. Orders 1001 to 1023 have no items.
        ExecutarFora(
            "insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, descr_servico, qtde, valorunit, "
            "desconto) values (1024, 1, '01', 'P01', 'OUTRO PEDIDO', 1, 1, 0)");
        // Products bought: P01 on 20 notes (note 20 without an order), then
        // eleven others bought once each.
        int item = 1;
        // Note n is document 5000 + n of 2025-06-n and points to order 1000 + n. Note 20, the
        // newest, has no order, so the list of documents has to start at note 19.
        for (int n = 1; n <= 20; ++n) {
            ExecutarFora(rtl::Format(
                "insert into notas (id, documento, dvenda, astatus, tipo, modelo, acodcliente, tipo_nota_id, "
                "valor_contabil, acodempresa, pedido_id) values (%d, '%d', '2025-06-%.2d 10:00:00', 'E', 'S', '55', "
                "600, 1, 10, '01', %s)",
                n, 5000 + n, n, n == 20 ? "null" : std::to_string(1000 + n).c_str()));
            // Two units on each of 20 notes make P01 the most bought, with 40. The item counter
            // runs on into the next loop, which keeps the ids unique.
            ExecutarFora(rtl::Format(
                "insert into notas_items (id, nota_id, acodproduto, acodempresa, nqtde, npreco, descr_servico) "
                "values (%d, %d, 'P01', '01', 2, 5, 'PARAFUSO')",
                item++, n));
        }
        // P02 to P12 go on note 1, one unit each. With P01 that makes 12 products, more than one
        // page of ten.
        for (int p = 2; p <= 12; ++p) {
            ExecutarFora(rtl::Format(
                "insert into produtos (acodproduto, acodempresa, adescricao, areferencia) values ('P%.2d', '01', "
                "'PRODUTO %d', 'REF-%d')",
                p, p, p));
            ExecutarFora(rtl::Format(
                "insert into notas_items (id, nota_id, acodproduto, acodempresa, nqtde, npreco, descr_servico) "
                "values (%d, 1, 'P%.2d', '01', 1, 3, 'PRODUTO %d')",
                item++, p, p));
        }
    }

protected:
    void SetUp() override {
        // Qt needs an application object before any widget is made.
        ui::test::EnsureApplication();
        // Config is a global that the code under test reads, so it is made anew and loaded for
        // each test.
        Config = std::make_unique<brevanto::TConfig>(BancoPadrao(), TransacaoPadrao());
        Config->Carregar();
        // Fixes the program's clock, so that figures counted from today stay the same whatever day
        // the tests run.
        rtl::SetClock([] { return rtl::EncodeDateTime(2026, 2, 20, 14, 0, 0, 0); });
    }
    void TearDown() override {
        // An empty function gives the real clock back to the tests that follow.
        rtl::SetClock({});
        // Config was made from the database and its transaction, so it goes before the base is
        // torn down.
        Config.reset();
        PessoasTest::TearDown();
    }
    // The three rights the dialog's pages and telephone boxes depend on. The caller keeps the
    // object alive, for the dialog is given only a pointer.
    static std::unique_ptr<core::TPermissoes> Todos() {
        auto p = std::make_unique<core::TPermissoes>();
        for (const char* c : {"ABA_FINAC_STCLI", "ABA_CP_FP_STCLI", "VER_FONECEL_CLI"})
            p->Add(core::TPermissao::Create(c, "", 32));
        return p;
    }
    // Shows the dialog on a customer with the rights given, as opening it does.
    static void Mostrar(TfrmDlgConsultaSituacaoCliente& dlg, const core::TPermissoes* direitos, int codigo) {
        // Rights and customer go in before show(), because showing the dialog is what loads it.
        // Processing the events lets the work queued by that finish before a test reads the
        // controls.
        dlg.Permissoes = direitos;
        dlg.CodCliente = codigo;
        dlg.show();
        QApplication::processEvents();
    }
    static V Coluna(const QTableWidget& g, int coluna) {
        V r;
        // Expects an item in each cell of the column; a cell never filled is a null pointer here.
        for (int i = 0; i < g.rowCount(); ++i) r.push_back(g.item(i, coluna)->text().toStdString());
        return r;
    }
    static void Capturar(QWidget& w, const char* nome) {
        // Does nothing unless the variable names a folder, so an ordinary run writes no pictures.
        if (const char* pasta = std::getenv("RODERAD_CAPTURAS"))
            w.grab().save(QString::fromUtf8(pasta) + "/" + nome + ".png");
    }
};

TEST_F(ConsultaSituacaoClienteTest, HeaderShowsRegistrationCrtPublicBodyAndAccount) {
    auto direitos = Todos();
    TfrmDlgConsultaSituacaoCliente dlg(TAmbienteSituacaoCliente::Padrao(teste::ContextoDoTeste()));
    dlg.Permissoes = direitos.get();
    dlg.CodCliente = 600;
    // A fixed size keeps the pictures comparable from run to run.
    dlg.resize(1000, 800);
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtApelido")->text().toStdString(), "PREF");
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtRG")->text().toStdString(), "1234567");
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtIE")->text().toStdString(), "ISENTO");
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtTipoCadastro")->text().toStdString(), "J");
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtDataCadastro")->text().toStdString(), "04/03/2019");
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtEmailNFe")->text().toStdString(), "nfe@pref.gov");
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtNascimento")->text().toStdString(), "08/07/1980");
    EXPECT_EQ(Controle<QComboBox>(dlg, "cbxCRT")->currentText().toStdString(), "1 - Simples Nacional");
    EXPECT_TRUE(Controle<QCheckBox>(dlg, "chkOrgaoPublico")->isChecked());
    // The account boxes.
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtLimite")->text().toStdString(), "1.000,00");
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtSaldoDevedor")->text().toStdString(), "250,00");
    // The limit less the balance owed: 1.000,00 - 250,00.
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtSaldoDisponivel")->text().toStdString(), "750,00");
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtDataCriacao")->text().toStdString(), "03/02/2021");
    // Stored with a time, 08:00, but shown as the date alone.
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtDataUltMov")->text().toStdString(), "15/01/2026");
    EXPECT_FALSE(Controle<QCheckBox>(dlg, "chkChecaLimite")->isChecked());
    EXPECT_TRUE(Controle<QCheckBox>(dlg, "chkBloqueada")->isChecked());
    EXPECT_TRUE(Controle<QCheckBox>(dlg, "chkPermiteSaldoNegativo")->isChecked());
    EXPECT_EQ(Controle<QPlainTextEdit>(dlg, "memMotivoBloqueio")->toPlainText().toStdString(), "ATRASOS REPETIDOS");
    // Shown, not edited: a click leaves the box as it was.
    QTest::mouseClick(Controle<QCheckBox>(dlg, "chkBloqueada"), Qt::LeftButton);
    // The box shows the account and must not toggle, for nothing would save the change.
    EXPECT_TRUE(Controle<QCheckBox>(dlg, "chkBloqueada")->isChecked());
    Capturar(dlg, "consulta_situacao_cliente_financeiro");
    dlg.close();

    // The same boxes on a customer with no account, to show that they stay unticked and that the
    // limit is empty, not zero.
    TfrmDlgConsultaSituacaoCliente outro(TAmbienteSituacaoCliente::Padrao(teste::ContextoDoTeste()));
    outro.Permissoes = direitos.get();
    outro.CodCliente = 601;
    outro.show();
    QApplication::processEvents();
    // CRT 2 is not among the choices, so nothing is selected; falling back to the first entry
    // would show a wrong regime.
    EXPECT_EQ(Controle<QComboBox>(outro, "cbxCRT")->currentIndex(), -1);
    EXPECT_FALSE(Controle<QCheckBox>(outro, "chkOrgaoPublico")->isChecked());
    EXPECT_FALSE(Controle<QCheckBox>(outro, "chkBloqueada")->isChecked());
    EXPECT_EQ(Controle<QLineEdit>(outro, "edtLimite")->text().toStdString(), "");
    outro.close();
}

// The whole dialog, its Ok, Cancela and Imprimir too, fits a 1366 x 768
// screen, and the overdue count and total say what they are.
TEST_F(ConsultaSituacaoClienteTest, FitsTheScreenAndLabelsTheOverdueFigures) {
    auto direitos = Todos();
    TfrmDlgConsultaSituacaoCliente dlg(TAmbienteSituacaoCliente::Padrao(teste::ContextoDoTeste()));
    Mostrar(dlg, direitos.get(), 600);
    // The smallest size the layout allows is held to 708 pixels of height, 60 less than the screen
    // it is meant for.
    EXPECT_LE(dlg.minimumSizeHint().height(), 768 - 60);
    EXPECT_LE(dlg.minimumSizeHint().width(), 1366);
    EXPECT_LE(dlg.height(), dlg.screen()->availableGeometry().height());
    for (const char* nome : {"lblQtdeAtraso", "lblTotalAtraso"}) {
        QLabel* rotulo = nullptr;
        // Finds the caption by its buddy, the link Qt keeps between a label and the control it
        // names, so a caption that is present but not linked fails too.
        for (QLabel* l : dlg.findChildren<QLabel*>())
            if (l->buddy() && l->buddy()->objectName() == nome) rotulo = l;
        ASSERT_NE(rotulo, nullptr) << nome;
        EXPECT_FALSE(rotulo->text().isEmpty());
    }
    // These two figures look alike on the page, so each must have a hint.
    EXPECT_FALSE(Controle<QLineEdit>(dlg, "edtCreditoDisponivel")->toolTip().isEmpty());
    EXPECT_FALSE(Controle<QLineEdit>(dlg, "edtSaldoDisponivel")->toolTip().isEmpty());
    dlg.close();
}

TEST_F(ConsultaSituacaoClienteTest, PendingOrdersComeTenAtATimeWithTheirColours) {
    auto direitos = Todos();
    TfrmDlgConsultaSituacaoCliente dlg(TAmbienteSituacaoCliente::Padrao(teste::ContextoDoTeste()));
    Mostrar(dlg, direitos.get(), 600);
    TModeloGradePaginada& m = ModeloGrade(dlg, "PedidosPendentes");
    // Newest first; only the first page read until more is asked for.
    EXPECT_EQ(m.TamanhoPagina(), 10);
    // The view may ask for more pages by itself while it is laid out, so the test only holds the
    // count to whole pages of ten.
    EXPECT_EQ(m.rowCount() % 10, 0);
    // Order numbers are padded to eleven digits.
    EXPECT_EQ(m.Linha(0).Textos[1], "00000000025");
    EXPECT_EQ(m.Linha(0).Textos[0], "DAV");
    EXPECT_EQ(m.Linha(0).Textos[3], "TRES");
    EXPECT_EQ(m.Linha(0).Textos[4], "25/01/2026");
    EXPECT_EQ(m.Linha(0).Textos[5], "250,00");
    EXPECT_EQ(m.Linha(0).Textos[7], "DINHEIRO");
    while (m.canFetchMore(QModelIndex())) m.fetchMore(QModelIndex());
    // Two full pages and one of five.
    ASSERT_EQ(m.rowCount(), 25);
    EXPECT_EQ(m.Linha(24).Textos[1], "00000000001");
    EXPECT_TRUE(m.TodasLidas());
    // Colours: "I" blue; "P" green; "P" invoiced on light green; "A" plain.
    auto cor = [&](int linha, Qt::ItemDataRole papel) {
        // The model gives no value where a cell keeps the view's own colour; "-" stands for that,
        // so it cannot be taken for black.
        const QVariant v = m.data(m.index(linha, 0), papel);
        return v.isValid() ? v.value<QBrush>().color().name().toStdString() : std::string("-");
    };
    // Rows 0 to 3 are orders 25 to 22: "I", "P", "P" invoiced and "A".
    EXPECT_EQ(cor(0, Qt::ForegroundRole), "#0000ff");
    EXPECT_EQ(cor(0, Qt::BackgroundRole), "-");
    EXPECT_EQ(cor(1, Qt::ForegroundRole), "#008000");
    EXPECT_EQ(cor(1, Qt::BackgroundRole), "-");
    EXPECT_EQ(cor(2, Qt::ForegroundRole), "#008000");
    EXPECT_EQ(cor(2, Qt::BackgroundRole), "#c0dcc0");
    EXPECT_EQ(cor(3, Qt::ForegroundRole), "-");
    EXPECT_EQ(cor(3, Qt::BackgroundRole), "-");
    dlg.close();
}

TEST_F(ConsultaSituacaoClienteTest, SelectedOrderShowsItsItemsWithDiscountOrSurcharge) {
    auto direitos = Todos();
    TfrmDlgConsultaSituacaoCliente dlg(TAmbienteSituacaoCliente::Padrao(teste::ContextoDoTeste()));
    dlg.Permissoes = direitos.get();
    dlg.CodCliente = 600;
    dlg.resize(1000, 800);
    dlg.show();
    QApplication::processEvents();
    // The first order is selected when the page opens.
    ASSERT_EQ(Controle<QTableWidget>(dlg, "grdItensPendentes")->rowCount(), 2);
    EXPECT_EQ(Coluna(*Controle<QTableWidget>(dlg, "grdItensPendentes"), 0), (V{"P01", "P01"}));
    EXPECT_EQ(Coluna(*Controle<QTableWidget>(dlg, "grdItensPendentes"), 1), (V{"REF-P01", "REF-P01"}));
    EXPECT_EQ(Coluna(*Controle<QTableWidget>(dlg, "grdItensPendentes"), 2), (V{"PARAFUSO 3MM", "PARAFUSO 4MM"}));
    EXPECT_EQ(Coluna(*Controle<QTableWidget>(dlg, "grdItensPendentes"), 4), (V{"UN", "UN"}));
    // This column shows the percentage, 15 and 10, not the amount in money.
    EXPECT_EQ(Coluna(*Controle<QTableWidget>(dlg, "grdItensPendentes"), 6), (V{"15,00", "10,00"}));
    // 2 × 10 less 15 %; 9,99 plus 10 % truncated to cents.
    EXPECT_EQ(Coluna(*Controle<QTableWidget>(dlg, "grdItensPendentes"), 8), (V{"17,00", "10,98"}));
    // Red tells a discount from a surcharge, which both show here as a positive percentage.
    EXPECT_EQ(Controle<QTableWidget>(dlg, "grdItensPendentes")->item(0, 6)->foreground().color(), QColor(Qt::red));
    Controle<QTabWidget>(dlg, "pgcPaginas")->setCurrentWidget(Controle<QWidget>(dlg, "tsPendentes"));
    Capturar(dlg, "consulta_situacao_cliente_pendentes");
    // Another order: its items.
    Controle<QTableView>(dlg, "grdPendentes")->setCurrentIndex(ModeloGrade(dlg, "PedidosPendentes").index(1, 0));
    EXPECT_EQ(Coluna(*Controle<QTableWidget>(dlg, "grdItensPendentes"), 2), V{"OUTRO PEDIDO"});
    // Row 5 is order 20, which has no items: the grid must be emptied and not keep those of the
    // order before.
    Controle<QTableView>(dlg, "grdPendentes")->setCurrentIndex(ModeloGrade(dlg, "PedidosPendentes").index(5, 0));
    EXPECT_EQ(Controle<QTableWidget>(dlg, "grdItensPendentes")->rowCount(), 0);
    dlg.close();
}

TEST_F(ConsultaSituacaoClienteTest, ProductsBoughtPagedWithTheLast15DocumentsOfTheSelected) {
    auto direitos = Todos();
    TfrmDlgConsultaSituacaoCliente dlg(TAmbienteSituacaoCliente::Padrao(teste::ContextoDoTeste()));
    dlg.Permissoes = direitos.get();
    dlg.CodCliente = 600;
    dlg.resize(1000, 800);
    dlg.show();
    QApplication::processEvents();
    TModeloGradePaginada& m = ModeloGrade(dlg, "ProdutosComprados");
    EXPECT_EQ(m.rowCount() % 10, 0);
    while (m.canFetchMore(QModelIndex())) m.fetchMore(QModelIndex());
    // The twelve products come in a page of ten and one of two.
    ASSERT_EQ(m.rowCount(), 12);
    // The most bought first.
    EXPECT_EQ(m.Linha(0).Textos[0], "P01");
    EXPECT_EQ(m.Linha(0).Textos[1], "REF-P01");
    EXPECT_EQ(m.Linha(0).Textos[4], "5,00");
    // The quantity is summed over all 20 notes, 20 × 2, note 20 included, though that note is not
    // among the documents.
    EXPECT_EQ(m.Linha(0).Textos[5], "40");
    // Its documents: 15 at most, newest first; the note without an order is
    // not among them.
    ASSERT_EQ(Controle<QTableWidget>(dlg, "grdDocumentos")->rowCount(), 15);
    EXPECT_EQ(Controle<QTableWidget>(dlg, "grdDocumentos")->item(0, 0)->text().toStdString(), "19/06/2025 10:00:00");
    EXPECT_EQ(Controle<QTableWidget>(dlg, "grdDocumentos")->item(0, 1)->text().toStdString(), "5019");
    EXPECT_EQ(Controle<QTableWidget>(dlg, "grdDocumentos")->item(0, 2)->text().toStdString(), "00000000019");
    EXPECT_EQ(Controle<QTableWidget>(dlg, "grdDocumentos")->item(0, 3)->text().toStdString(), "Nota Fiscal Eletrônica");
    // Fifteen notes down from 19 end at note 5.
    EXPECT_EQ(Controle<QTableWidget>(dlg, "grdDocumentos")->item(14, 1)->text().toStdString(), "5005");
    // Another product: its one document.
    int outro = -1;
    // P02 to P12 were bought equally often, so the row is looked up by its code instead of resting
    // on how the ties are ordered.
    for (int i = 0; i < m.rowCount(); ++i)
        if (m.Linha(i).Textos[0] == "P07") outro = i;
    ASSERT_GE(outro, 0);
    Controle<QTableView>(dlg, "grdProdutos")->setCurrentIndex(m.index(outro, 0));
    ASSERT_EQ(Controle<QTableWidget>(dlg, "grdDocumentos")->rowCount(), 1);
    // P07 is on note 1 alone, with one unit.
    EXPECT_EQ(Controle<QTableWidget>(dlg, "grdDocumentos")->item(0, 1)->text().toStdString(), "5001");
    EXPECT_EQ(Controle<QTableWidget>(dlg, "grdDocumentos")->item(0, 5)->text().toStdString(), "1");
    Controle<QTabWidget>(dlg, "pgcPaginas")->setCurrentWidget(Controle<QWidget>(dlg, "tsProdutos"));
    Capturar(dlg, "consulta_situacao_cliente_produtos");
    dlg.close();
}

// The model without a view: a page per request, then nothing more.
TEST_F(ConsultaSituacaoClienteTest, PagedModelReadsAPagePerRequest) {
    // The model takes the headings, a function that turns the current record into a row, and the
    // number of rows per page.
    TModeloGradePaginada m(
        {"Numero"},
        [](db::Statement& st) {
            TLinhaGrade l;
            l.Textos = {std::to_string(st.AsInteger(0))};
            return l;
        },
        10);
    // Before a query is opened there is nothing to fetch.
    EXPECT_FALSE(m.canFetchMore(QModelIndex()));
    auto st = std::make_unique<db::Statement>(brevanto::Connection->Database(), brevanto::Connection->Transaction(),
                                              "select numero from pedidos where cliente_id = 600 order by numero");
    st->Open();
    // The statement is handed over, so the model owns it from here; opening reads the first page
    // at once.
    m.Abrir(std::move(st));
    EXPECT_EQ(m.rowCount(), 10);
    EXPECT_EQ(m.columnCount(), 1);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString().toStdString(), "Numero");
    ASSERT_TRUE(m.canFetchMore(QModelIndex()));
    m.fetchMore(QModelIndex());
    EXPECT_EQ(m.rowCount(), 20);
    m.fetchMore(QModelIndex());
    EXPECT_EQ(m.rowCount(), 25);
    EXPECT_FALSE(m.canFetchMore(QModelIndex()));
    // Asking again after the end must neither add rows nor fail.
    m.fetchMore(QModelIndex());
    EXPECT_EQ(m.rowCount(), 25);
    EXPECT_EQ(m.data(m.index(24, 0)).toString().toStdString(), "25");
    // Closing drops the rows as well, and a closed model offers no more.
    m.Fechar();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_FALSE(m.canFetchMore(QModelIndex()));
}

// A database error while reading a page: shown once; the rows read stay and
// no more are asked for.
TEST_F(ConsultaSituacaoClienteTest, PagedModelStopsAtADatabaseError) {
    TModeloGradePaginada m(
        {"Numero"},
        [](db::Statement& st) {
            TLinhaGrade l;
            l.Textos = {std::to_string(st.AsInteger(0))};
            return l;
        },
        10);
    ui::test::ScriptedDialogs dialogs;
    // Scripted for one box only: asking for the failed page again would open a second, which the
    // script does not have.
    dialogs.ExpectMessageContaining(ui::MsgIcon::Error, ui::ApplicationTitle(), "zero");
    auto st = std::make_unique<db::Statement>(
        brevanto::Connection->Database(), brevanto::Connection->Transaction(),
        "select 100 / (numero - 15) from pedidos where cliente_id = 600 order by numero");
    st->Open();
    m.Abrir(std::move(st));
    while (m.canFetchMore(QModelIndex())) m.fetchMore(QModelIndex());
    // Leaves open whether the rows before the error in the broken page are kept; it only rules out
    // going past it.
    EXPECT_LT(m.rowCount(), 15);
    // The model has to count as read to the end after an error, or the loop above, and a view,
    // would ask for ever.
    EXPECT_TRUE(m.TodasLidas());
}

// Colours are 0xRRGGBB and -1 means the view's own. Invoicing adds the light green background to
// "P" and "A", while "I" and "U" look the same either way. The status with a trailing blank must
// be taken as "P".
TEST(SituacaoClienteRegras, ColoursOfAPendingOrder) {
    struct Caso {
        const char* status;
        bool faturado;
        int fonte, fundo;
    } casos[] = {
        {"I", false, 0x0000FF, -1},
        {"I", true, 0x0000FF, -1},
        {"U", false, 0x000000, 0xFFFF00},
        {"U", true, 0x000000, 0xFFFF00},
        {"P", false, 0x008000, -1},
        {"P", true, 0x008000, 0xC0DCC0},
        {"A", false, -1, -1},
        {"A", true, -1, 0xC0DCC0},
        {"P ", false, 0x008000, -1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.status) + (c.faturado ? " faturado" : ""));
        const TCoresPedidoPendente r = CoresPedidoPendente(c.status, c.faturado);
        EXPECT_EQ(r.Fonte, c.fonte);
        EXPECT_EQ(r.Fundo, c.fundo);
    }
}

// 10% of 9,99 is 0,999. As a discount the standard method cuts it to 0,99, leaving 9,00, and ABNT
// rounds it to 1,00, leaving 8,99. As a surcharge the total, 10,989, is cut to 10,98 even with
// ABNT, and an empty type counts as a surcharge.
TEST(SituacaoClienteRegras, TotalOfAPendingItem) {
    struct Caso {
        const char* nome;
        double qtde, preco, percentual;
        const char* tipo;
        const char* metodo;
        double total;
    } casos[] = {
        {"desconto", 2, 10, 15, "D", "", 17.00},
        {"desconto truncado", 1, 9.99, 10, "D", "", 9.00},
        {"desconto ABNT", 1, 9.99, 10, "D", "A", 8.99},
        {"acrescimo", 2, 10, 15, "A", "", 23.00},
        {"acrescimo truncado", 1, 9.99, 10, "A", "A", 10.98},
        {"sem tipo", 1, 9.99, 10, "", "", 10.98},
        {"sem percentual", 3, 1.5, 0, "D", "", 4.50},
    };
    brevanto::TContextoProdutos& contexto = brevanto::ContextoProdutos();
    // The rounding method sits in a context shared by the whole program, so it is kept here and
    // put back after the loop.
    const std::string antes = contexto.MetodoArred;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        contexto.MetodoArred = c.metodo;
        // Compared with a tolerance of 1e-9, far below a cent: it forgives the binary form of the
        // numbers but not a wrong rounding.
        EXPECT_NEAR(TotalItemPendente(c.qtde, c.preco, c.percentual, c.tipo), c.total, 1e-9);
    }
    contexto.MetodoArred = antes;
}

}  // namespace
}  // namespace roderad

// The customer-situation dialog on the same customer.
namespace roderad {
namespace {

using teste::SituacaoClienteTest;

// Runs the dialog twice on customer 500, with all the rights and with none. The figures below must
// be the same both times; what changes is which tabs and telephone boxes can be seen, the page it
// opens on and whether F2 works.
TEST_F(SituacaoClienteTest, DialogPagesFollowTheRightsAndShowTheFigures) {
    struct Caso {
        const char* nome;
        std::initializer_list<const char*> chaves;
        bool financeiro, compras, fones;
    };
    const Caso casos[] = {
        {"todos", {"ABA_FINAC_STCLI", "ABA_CP_FP_STCLI", "VER_FONECEL_CLI"}, true, true, true},
        {"nenhum", {}, false, false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Declared before the dialog, and so destroyed after it, for the dialog holds only a
        // pointer to the rights.
        auto direitos = Direitos(c.chaves);
        TfrmDlgConsultaSituacaoCliente dlg(TAmbienteSituacaoCliente::Padrao(teste::ContextoDoTeste()));
        dlg.Permissoes = direitos.get();
        dlg.CodCliente = 500;
        int impressos = 0;
        // Replaces the printing, so the test can count the requests and check the customer they
        // carry.
        dlg.Imprimir = [&](int codigo) {
            EXPECT_EQ(codigo, 500);
            ++impressos;
        };
        dlg.show();
        QApplication::processEvents();
        auto* paginas = Controle<QTabWidget>(dlg, "pgcPaginas");
        QWidget* financeiro = Controle<QWidget>(dlg, "tsFinanceiro");
        // A page without its right stays in the tab widget with its tab hidden, so it can still be
        // looked up by name.
        EXPECT_EQ(paginas->isTabVisible(paginas->indexOf(financeiro)), c.financeiro);
        EXPECT_EQ(paginas->isTabVisible(paginas->indexOf(Controle<QWidget>(dlg, "tsComprasPgto"))), c.compras);
        // With the rights the dialog opens on the financial page; without them it opens on the
        // products.
        EXPECT_EQ(paginas->currentWidget(),
                  c.financeiro && c.compras ? financeiro : Controle<QWidget>(dlg, "tsProdutos"));
        // isVisible can be asked here because the dialog has been shown.
        EXPECT_EQ(Controle<QLineEdit>(dlg, "edtFone")->isVisible(), c.fones);
        EXPECT_EQ(Controle<QLineEdit>(dlg, "edtCelular")->isVisible(), c.fones);
        EXPECT_EQ(Controle<QLineEdit>(dlg, "edtNome")->text().toStdString(), "JOAO DA SILVA");
        // Overdue: one receivable, due 10 days before the server's today; its
        // days late count to the program's clock (fixed by the fixture).
        rtl::SetClock({});
        // The receivable was dated from the real day, so the real clock is needed for this one
        // line; the fixed one comes back right after.
        const rtl::TDateTime vencto = rtl::Date() - 10;
        rtl::SetClock([] { return rtl::EncodeDateTime(2026, 2, 20, 14, 0, 0, 0); });
        EXPECT_EQ(Controle<QTableWidget>(dlg, "grdAtraso")->rowCount(), 1);
        // The expected days are counted from the fixed 20/02/2026 to that due date, so the number
        // changes with the day of the run and cannot be written as a constant.
        EXPECT_EQ(Controle<QTableWidget>(dlg, "grdAtraso")->item(0, 6)->text().toStdString(),
                  std::to_string(static_cast<int>(rtl::EncodeDate(2026, 2, 20) - vencto)));
        EXPECT_EQ(Controle<QLabel>(dlg, "lblQtdeAtraso")->text().toStdString(), "1");
        // Each pending order once.
        EXPECT_EQ(ModeloGrade(dlg, "PedidosPendentes").rowCount(), 2);
        EXPECT_EQ(ModeloGrade(dlg, "PedidosPendentes").Linha(1).Textos[6], "---");
        EXPECT_EQ(Controle<QTableWidget>(dlg, "grdHistorico")->rowCount(), 4);
        EXPECT_EQ(Controle<QLineEdit>(dlg, "edtMes0")->text().toStdString(), "50,00");
        EXPECT_EQ(Controle<QLineEdit>(dlg, "edtMes3")->text().toStdString(), "100,00");
        EXPECT_EQ(Controle<QLineEdit>(dlg, "edtMedia")->text().toStdString(), "87,50");
        EXPECT_EQ(Controle<QLineEdit>(dlg, "edtLimite")->text().toStdString(), "1.500,50");
        EXPECT_EQ(dlg.BarrasComprasPgto.size(), 2u);
        EXPECT_EQ(Controle<QPlainTextEdit>(dlg, "memObservacoes")->toPlainText().toStdString(), "BOM PAGADOR");
        EXPECT_EQ(Controle<QLineEdit>(dlg, "edtCreditoDisponivel")->text().toStdString(), "R$ 0,00");
        // F2 does nothing when its page is hidden.
        QWidget* resumo = Controle<QWidget>(dlg, "tsResumo");
        // Starts from a page that is neither the financial one nor the opening one, so that a jump
        // made by F2 can be seen.
        paginas->setCurrentWidget(resumo);
        QWidget* foco = QApplication::focusWidget();
        // The key goes to the control with the focus, as a user's would. Where no control of this
        // dialog has it, the dialog itself gets the key.
        QTest::keyClick(foco && foco->window() == &dlg ? foco : static_cast<QWidget*>(&dlg), Qt::Key_F2);
        EXPECT_EQ(paginas->currentWidget(), c.financeiro ? financeiro : resumo);
        // The button named btnAjuda is the one that prints; one click must make one request.
        QTest::mouseClick(dlg.btnAjuda, Qt::LeftButton);
        EXPECT_EQ(impressos, 1);
        dlg.close();
    }
}

}  // namespace
}  // namespace roderad
