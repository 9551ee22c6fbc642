// The DAV window as a clerk uses it, through the program's own start: the
// real main routine on a fresh demo database, the logon played through its
// widgets, and every step driven by key presses and mouse clicks on the real
// widgets; every prompt is scripted. One table holds the keys and buttons of
// the DAV window and what each must open or change; one long test keys in a
// whole DAV and reads what each save stored.
#include "db/Firebird.h"
#include "db/Run.h"
#include "roderad/uEditorPedido.h"

#include "app/uPrograma.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ProgramaFixture.h"
#include "brevanto/uLocalConfig.h"
#include "dbcreate/DemoData.h"
#include "forms/CustomEdit.h"
#include "forms/fmDlgAutorizacao.h"
#include "forms/fmDlgLogon.h"
#include "forms/fmDlgPesquisa.h"
#include "forms/qvButton.h"
#include "ov_api/uUtils.h"
#include "roderad/fmDlgCancelarItem.h"
#include "roderad/fmListaRoderad.h"
#include "roderad/fmMain.h"
#include "roderad/fmPedido.h"
#include "rtl/Format.h"
#include "support/support/TestDatabase.h"
#include "support/ui/ScriptedDialogService.h"

namespace {

using roderad::TfrmMain;
using roderad::TfrmPedido;

class JanelaPedidoProgramaTest : public apptest::ProgramaTest {
public:
    static void SetUpTestSuite() {
        ProgramaTest::SetUpTestSuite();
        // A subtotal discount above 5 % needs the right to extra discounts.
        Gravar("update tabparam set nmaiordescglobal = 5, usarsenhaparavendedor = 'F'");
        // The DAV counter goes on from the demo's DAVs, so a number names one DAV.
        Gravar(
            "update ultimos_numeros set ult_pedido_venda = (select coalesce(max(numero), 0) from roderad where "
            "tipo = 'V')");
    }

protected:
    static std::string Texto(const std::string& sql, db::NamedValues valores = {}) {
        const rtl::Variant v = Valor(sql, std::move(valores));
        return v.IsNull() ? std::string("<null>") : v.AsString();
    }
    // Runs the program logged on as the user; `conduzir` drives the main
    // window. Order windows left open are let go without their closing steps.
    static void Executar(const char* codigo, const char* senha, ui::test::ScriptedDialogs& dialogos,
                         std::function<void(TfrmMain&)> conduzir) {
        const int r = Rodar(
            dialogos,
            [conduzir](TfrmMain& principal) {
                conduzir(principal);
                for (QMdiSubWindow* s : principal.mdiArea->subWindowList())
                    if (auto* j = qobject_cast<TfrmPedido*>(s->widget())) j->Encerrar();
            },
            codigo, senha, "[Miscelaneas]\nImp_Ped_Finalizar=-1\n");
        EXPECT_EQ(r, 0);
    }
    // The order window in front in the main window's area.
    static TfrmPedido* JanelaAtiva(TfrmMain& principal) {
        QMdiSubWindow* s = principal.mdiArea->activeSubWindow();
        if (!s && !principal.mdiArea->subWindowList().isEmpty()) s = principal.mdiArea->subWindowList().back();
        return s ? qobject_cast<TfrmPedido*>(s->widget()) : nullptr;
    }
    // F10 in the main window: a new DAV.
    static TfrmPedido* NovoDAV(TfrmMain& principal) {
        QTest::keyClick(&principal, Qt::Key_F10);
        QApplication::processEvents();
        return JanelaAtiva(principal);
    }
    static void Clicar(QToolBar* barra, QAction* acao) {
        QWidget* botao = barra->widgetForAction(acao);
        ASSERT_NE(botao, nullptr) << acao->text().toStdString();
        QTest::mouseClick(botao, Qt::LeftButton);
    }
    // A search dialog: the field of key `campo`, the text, "Pesquisar", the first row, Ok.
    static std::function<void(QDialog&)> Pesquisa(Qt::Key campo, QString texto) {
        return [campo, texto](QDialog& dlg) {
            auto& d = static_cast<forms::TfrmDlgPesquisa&>(dlg);
            d.edtWhat->setFocus();
            if (campo != Qt::Key_unknown) QTest::keyClick(d.edtWhat, campo);
            d.edtWhat->selectAll();
            QTest::keyClicks(d.edtWhat, texto);
            QTest::mouseClick(d.btnPesquisar, Qt::LeftButton);
            EXPECT_TRUE(d.TemResultado()) << texto.toStdString();
            Capturar(d, d.objectName().toStdString());
            // The dialog fits a 1366x768 screen and gives its grid the room.
            // The customer search fits a 1366x768 screen with its title bar and
            // gives its grid the room.
            if (d.objectName() == "frmDlgPesquisaCliente") {
                EXPECT_LE(d.height(), 720);
                EXPECT_GE(d.DBGrid1->height(), 150);
            }
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
        };
    }
    // The supervisor's authorisation dialog answered by the administrator.
    static std::function<void(QDialog&)> AutorizacaoAdmin() {
        return [](QDialog& dlg) {
            auto& d = static_cast<forms::TfrmDlgAutorizacao&>(dlg);
            d.edtCodigo->setFocus();
            QTest::keyClicks(d.edtCodigo, "0");
            d.edtSenha->setFocus();
            QTest::keyClicks(d.edtSenha, "admin123");
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
        };
    }

    // Demo data the tests key in.
    static std::int32_t Cliente() { return ClienteDemo(); }
    static std::string Foco() {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() + "/" + w->metaObject()->className() : std::string("nothing");
    }
    // A customer is searched by name (at least three letters).
    static QString NomeCliente(std::int32_t codigo) {
        return QString::fromStdString(
            Valor("select anome from cliente where acodcliente = :c", {{"c", codigo}}).AsString());
    }
    static std::vector<std::string> Produtos(int n) {
        std::vector<std::string> r;
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        db::Statement& st = db::Open(*d, tx,
                                     "select first 8 p.acodproduto from produtos p join produtos_estoque e on "
                                     "e.acodproduto = p.acodproduto where p.tipoproduto = '1' and e.setor_id = 1 and "
                                     "e.nestoqatual >= 20 and coalesce(p.linativo, 'F') <> 'T' and p.nprecovenda > 1 "
                                     "order by p.acodproduto");
        while (st.Fetch() && static_cast<int>(r.size()) < n) r.push_back(st.Value(0).AsString());
        st.Close();
        tx.Commit();
        return r;
    }
};

// Each key and button of the DAV window, pressed in a new DAV of the
// administrator, and what it must open or change.
TEST_F(JanelaPedidoProgramaTest, KeysAndButtonsOfTheDAVWindow) {
    const std::int32_t cliente = Cliente();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        struct Caso {
            const char* nome;
            std::function<void(TfrmPedido&)> preparar;  // focus, scripts
            std::function<void(TfrmPedido&)> acao;      // the key or click
            std::function<bool(TfrmPedido&)> conferir;  // what it must have done
        };
        const std::vector<Caso> casos = {
            {"F3 in the customer box opens the customer search",
             [&](TfrmPedido& j) {
                 j.dbeCliente->setFocus();
                 dialogos.ExpectDialog("frmDlgPesquisaCliente", Pesquisa(Qt::Key_unknown, NomeCliente(cliente)));
             },
             [](TfrmPedido& j) { QTest::keyClick(j.dbeCliente, Qt::Key_F3); },
             [&](TfrmPedido& j) {
                 return j.dbeCliente->text() == QString::number(cliente) && !j.dbeNomeCliente->text().isEmpty();
             }},
            {"F3 in the salesperson box opens the salesperson search",
             [&](TfrmPedido& j) {
                 j.dbeVendedor->setFocus();
                 dialogos.ExpectDialog("frmDlgPesquisaVendedor", Pesquisa(Qt::Key_F2, "1"));
             },
             [](TfrmPedido& j) { QTest::keyClick(j.dbeVendedor, Qt::Key_F3); },
             [](TfrmPedido& j) { return j.dbeVendedor->text().toInt() == 1; }},
            {"F3 in the product box opens the product search and puts the focus on the quantity",
             [&](TfrmPedido& j) {
                 j.edtCodigoProduto->setFocus();
                 dialogos.ExpectDialog("frmDlgPesquisaProduto",
                                       Pesquisa(Qt::Key_F2, QString::fromStdString(Produtos(1).front())));
             },
             [](TfrmPedido& j) { QTest::keyClick(j.edtCodigoProduto, Qt::Key_F3); },
             [](TfrmPedido& j) { return !j.edtDescricao->text().isEmpty() && j.edtQtde->hasFocus(); }},
            {"Enter in the quantity box posts the item", [](TfrmPedido& j) { j.edtQtde->setFocus(); },
             [](TfrmPedido& j) { QTest::keyClick(j.edtQtde, Qt::Key_Return); },
             [](TfrmPedido& j) { return j.Editor().Documento().TemItens(); }},
            {"F6 goes to the customer box (not the main window's pre-sale list)",
             [](TfrmPedido& j) { j.edtCodigoProduto->setFocus(); },
             [](TfrmPedido& j) { QTest::keyClick(j.edtCodigoProduto, Qt::Key_F6); },
             [&](TfrmPedido& j) { return j.dbeCliente->hasFocus() && principal.mdiArea->subWindowList().size() == 1; }},
            {"F7 goes to the product box", [](TfrmPedido& j) { j.dbeNomeCliente->setFocus(); },
             [](TfrmPedido& j) { QTest::keyClick(j.dbeNomeCliente, Qt::Key_F7); },
             [](TfrmPedido& j) { return j.edtCodigoProduto->hasFocus(); }},
            {"F12 toggles home delivery", [](TfrmPedido& j) { j.edtCodigoProduto->setFocus(); },
             [](TfrmPedido& j) { QTest::keyClick(j.edtCodigoProduto, Qt::Key_F12); },
             [](TfrmPedido& j) {
                 return j.chkDomicilio->isChecked() && j.Editor().Documento().Cabecalho().DOMICILIO == "T";
             }},
            {"the product box takes codes in upper case and refuses other signs",
             [](TfrmPedido& j) {
                 j.edtCodigoProduto->setFocus();
                 j.edtCodigoProduto->clear();
             },
             [](TfrmPedido& j) { QTest::keyClicks(j.edtCodigoProduto, "ab%c 1"); },
             [](TfrmPedido& j) {
                 const bool ok = j.edtCodigoProduto->text() == "ABC1";
                 j.edtCodigoProduto->clear();
                 return ok;
             }},
            {"the quantity box refuses letters",
             [](TfrmPedido& j) {
                 j.edtQtde->setFocus();
                 j.edtQtde->selectAll();
             },
             [](TfrmPedido& j) { QTest::keyClicks(j.edtQtde, "2a"); },
             [](TfrmPedido& j) { return j.edtQtde->text() == "2"; }},
            {"Tab out of an empty product box writes no description",
             [](TfrmPedido& j) {
                 j.edtCodigoProduto->setFocus();
                 j.edtCodigoProduto->clear();
             },
             [](TfrmPedido& j) { QTest::keyClick(j.edtCodigoProduto, Qt::Key_Tab); },
             [](TfrmPedido& j) { return j.edtDescricao->text().isEmpty(); }},
            {"Ctrl+D unlocks the subtotal discount and its kind", [](TfrmPedido& j) { j.edtCodigoProduto->setFocus(); },
             [](TfrmPedido& j) { QTest::keyClick(j.edtCodigoProduto, Qt::Key_D, Qt::ControlModifier); },
             [](TfrmPedido& j) {
                 return j.edtDescontoSubtotal->hasFocus() && !j.edtDescontoSubtotal->isReadOnly() &&
                        j.cboTipoDesconto->isEnabled() && j.cboTipoDesconto->currentText() == "Desconto(%)";
             }},
            {"Ctrl+Shift+D asks the discount in percent",
             [&](TfrmPedido& j) {
                 j.edtCodigoProduto->setFocus();
                 dialogos.ExpectDialog("frmObterNumero", QDialog::Rejected);
             },
             [](TfrmPedido& j) {
                 QTest::keyClick(j.edtCodigoProduto, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
             },
             [&](TfrmPedido&) { return dialogos.Done(); }},
            {"Ctrl+Shift+V asks the discount in value",
             [&](TfrmPedido& j) {
                 j.edtCodigoProduto->setFocus();
                 dialogos.ExpectDialog("frmObterNumero", QDialog::Rejected);
             },
             [](TfrmPedido& j) {
                 QTest::keyClick(j.edtCodigoProduto, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
             },
             [&](TfrmPedido&) { return dialogos.Done(); }},
            {"Ctrl+A unlocks the payment-term surcharge for a supervisor",
             [](TfrmPedido& j) { j.edtCodigoProduto->setFocus(); },
             [](TfrmPedido& j) { QTest::keyClick(j.edtCodigoProduto, Qt::Key_A, Qt::ControlModifier); },
             [](TfrmPedido& j) { return j.edtAcrescimo->hasFocus() && !j.edtAcrescimo->isReadOnly(); }},
            {"Ctrl+E shows the delivery page",
             [](TfrmPedido& j) {
                 j.pgcEntrega->setCurrentIndex(2);
                 j.edtCodigoProduto->setFocus();
             },
             [](TfrmPedido& j) { QTest::keyClick(j.edtCodigoProduto, Qt::Key_E, Qt::ControlModifier); },
             [](TfrmPedido& j) { return j.pgcEntrega->currentIndex() == 0; }},
            {"Ctrl+I cancels an item, never the only one",
             [&](TfrmPedido& j) {
                 j.edtCodigoProduto->setFocus();
                 dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad",
                                                  "Não é possível cancelar todos os itens do PV/DAV.");
             },
             [](TfrmPedido& j) { QTest::keyClick(j.edtCodigoProduto, Qt::Key_I, Qt::ControlModifier); },
             [&](TfrmPedido&) { return dialogos.Done(); }},
            {"\"Canc. Item\" cancels an item, never the only one",
             [&](TfrmPedido&) {
                 dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad",
                                                  "Não é possível cancelar todos os itens do PV/DAV.");
             },
             [](TfrmPedido& j) { Clicar(j.ToolBar, j.actCancelarItem); }, [&](TfrmPedido&) { return dialogos.Done(); }},
            {"\"Informações\" opens the order information",
             [&](TfrmPedido&) { dialogos.ExpectDialog("frmDlgInfoPedidoOS", QDialog::Rejected); },
             [](TfrmPedido& j) { Clicar(j.ToolBar, j.actInfoPedido); }, [&](TfrmPedido&) { return dialogos.Done(); }},
            {"\"Novo (F10)\" opens a second DAV window, maximised", [](TfrmPedido&) {},
             [](TfrmPedido& j) { Clicar(j.ToolBar, j.actNew); },
             [&](TfrmPedido&) {
                 const auto subs = principal.mdiArea->subWindowList();
                 return subs.size() == 2 && subs.back()->isMaximized();
             }},
            {"\"Cancelar\" of the new window asks and closes its document window",
             [&](TfrmPedido&) { dialogos.ExpectQuestion("Confirme", "Quer realmente cancelar?", ui::mrYes); },
             [&](TfrmPedido&) {
                 TfrmPedido* novo = JanelaAtiva(principal);
                 if (novo) Clicar(novo->ToolBar, novo->actCancelar);
                 QApplication::processEvents();
             },
             [&](TfrmPedido&) {
                 const bool ok = principal.mdiArea->subWindowList().size() == 1;
                 if (!ok) ADD_FAILURE() << principal.mdiArea->subWindowList().size() << " windows";
                 return ok;
             }},
        };

        TfrmPedido* j = NovoDAV(principal);
        if (!j) {
            falhas.push_back("no DAV window");
            return;
        }
        QMdiSubWindow* sub = principal.mdiArea->subWindowList().front();
        if (!sub->isMaximized()) falhas.push_back("the DAV window opens maximised");
        if (sub->windowIcon().cacheKey() == QApplication::windowIcon().cacheKey() && !j->windowIcon().isNull() &&
            sub->windowIcon().cacheKey() != j->windowIcon().cacheKey())
            falhas.push_back("the DAV window shows the order icon");
        for (const Caso& c : casos) {
            QPointer<TfrmPedido> janela(JanelaAtiva(principal) ? JanelaAtiva(principal) : j);
            c.preparar(*janela);
            c.acao(*janela);
            QApplication::processEvents();
            if (!c.conferir(janela ? *janela : *j))
                falhas.push_back(std::string(c.nome) + " (focus on " + Foco() + ")");
            if (!dialogos.Done()) {
                falhas.push_back(std::string(c.nome) + ": a scripted prompt did not come");
                return;
            }
        }
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
}

// An empty new DAV closes with "Fechar", and with the document window's own
// close, without the customer box's exit questions and without leaving a frame.
TEST_F(JanelaPedidoProgramaTest, AnEmptyNewDAVClosesWithoutQuestionsAndLeavesNoFrame) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j || !j->dbeCliente->hasFocus()) {
            falhas.push_back("a new DAV starts in the customer box");
            return;
        }
        QMdiSubWindow* sub = principal.mdiArea->subWindowList().front();
        sub->showNormal();
        sub->showMaximized();
        Clicar(j->ToolBar, j->actFecha);
        QApplication::processEvents();
        if (!principal.mdiArea->subWindowList().isEmpty()) falhas.push_back("\"Fechar\" leaves the window frame");
        j = NovoDAV(principal);
        if (!j) return;
        principal.mdiArea->subWindowList().front()->close();
        QApplication::processEvents();
        if (!principal.mdiArea->subWindowList().isEmpty()) falhas.push_back("the frame's close keeps the window");
        // "Minimizar Todas" and the other window actions run no exit check either.
        j = NovoDAV(principal);
        if (!j) return;
        for (QMdiSubWindow* s : principal.mdiArea->subWindowList()) s->showMinimized();
        QApplication::processEvents();
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
}

// A whole DAV of the demo salesperson: the customer by search, items by code
// and by search, a quantity changed, an item cancelled with a reason, a
// subtotal discount authorised by the supervisor, the payment method chosen
// with the mouse, finalised; the stored columns are checked after the saves.
TEST_F(JanelaPedidoProgramaTest, AClerkKeysInAWholeDAV) {
    const std::int32_t cliente = Cliente();
    const std::vector<std::string> produtos = Produtos(4);
    ASSERT_EQ(produtos.size(), 4u);
    // The station keys products in by their bar codes.
    auto barras = [](const std::string& produto) {
        return QString::fromStdString(
            Texto("select acodbarras from produtos where acodproduto = :p", {{"p", produto}}));
    };
    const QString codBarras = barras(produtos[0]);
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    auto falha = [&](const std::string& f) { falhas.push_back(f); };
    // The header columns every save must write.
    auto conferirCabecalho = [&](const char* etapa) {
        const db::NamedValues p{{"id", id}};
        const std::pair<const char*, const char*> colunas[] = {
            {"ind_pres", "1"},     {"ind_intermed", "0"}, {"acodnatope", "5102"},     {"acodbanco", "001"},
            {"status_atend", "A"}, {"vendedor_id", "1"},  {"tiponota", "C"},          {"tipo", "V"},
            {"acodusuario", "1"},  {"estacao_id", "1"},   {"cod_tabela_preco", "VP"},
        };
        for (const auto& [coluna, esperado] : colunas) {
            const std::string v = Texto(std::string("select trim(") + coluna + ") from roderad where id = :id", p);
            if (v != esperado) falha(std::string(etapa) + ": " + coluna + " is " + v + ", not " + esperado);
        }
        if (Texto("select tipo_frete from roderad where id = :id", p) == "<null>")
            falha(std::string(etapa) + ": tipo_frete is null");
    };
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falha("no DAV window");
        if (j->dbeVendedor->text().toInt() != 1) falha("the new DAV takes the user's salesperson");
        if (j->lblNomeVendedor->text().isEmpty()) falha("the salesperson's name shows beside the code");
        if (j->cboIndPres->currentText() != "1") falha("the presence indicator shows the order's");

        // The customer by search.
        dialogos.ExpectDialog("frmDlgPesquisaCliente", Pesquisa(Qt::Key_unknown, NomeCliente(cliente)));
        QTest::keyClick(j->dbeCliente, Qt::Key_F3);
        if (j->dbeCliente->text() != QString::number(cliente)) falha("the customer search fills the customer");

        // Item 1 by code, quantity 2, Enter.
        QTest::keyClick(j->dbeCliente, Qt::Key_F7);
        DigitarETab(j->edtCodigoProduto, codBarras.toLower());
        j->edtQtde->selectAll();
        QTest::keyClicks(j->edtQtde, "2");
        QTest::keyClick(j->edtQtde, Qt::Key_Return);
        if (const auto v = j->Editor().Documento().Cabecalho().ID) id = *v;
        if (id == 0)
            return falha("the first item saves the order (focus on " + Foco() + ", description " +
                         j->edtDescricao->text().toStdString() + ")");
        conferirCabecalho("first item");
        if (!j->windowTitle().contains(QString::fromStdString(
                rtl::Format("%.6d", Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger()))))
            falha("the new DAV shows its number once saved");

        // Item 2 by search.
        QTest::keyClick(j->edtCodigoProduto, Qt::Key_F7);
        dialogos.ExpectDialog("frmDlgPesquisaProduto", Pesquisa(Qt::Key_F2, QString::fromStdString(produtos[1])));
        QTest::keyClick(j->edtCodigoProduto, Qt::Key_F3);
        QTest::keyClick(j->edtQtde, Qt::Key_Return);
        // Items 3 and 4 by code; Enter on "Lançar".
        for (int k : {2, 3}) {
            DigitarETab(j->edtCodigoProduto, barras(produtos[k]));
            j->btnLancar->setFocus();
            QTest::keyClick(j->btnLancar, Qt::Key_Return);
        }
        const db::NamedValues p{{"id", id}};
        if (const int n = Valor("select count(*) from itemspedido where pedido_id = :id", p).AsInteger(); n != 4)
            falha("four item rows stored, not " + std::to_string(n));
        if (Valor("select qtde from itemspedido where pedido_id = :id and produto_id = :p",
                  {{"id", id}, {"p", produtos[0]}})
                .AsDouble() != 2)
            falha("the quantity typed for the first item is stored");

        // Item 4 cancelled with a reason, authorised by the supervisor.
        dialogos.ExpectDialog("frmDlgAutorizacao", AutorizacaoAdmin())
            .ExpectDialog("frmDlgCancelarItem",
                          [](QDialog& dlg) {
                              auto& d = static_cast<roderad::TfrmDlgCancelarItem&>(dlg);
                              d.edtNumItem->setFocus();
                              d.edtNumItem->selectAll();
                              QTest::keyClicks(d.edtNumItem, "4");
                              d.memMotivo->setFocus();
                              QTest::keyClicks(d.memMotivo, "cliente desistiu");
                              QTest::mouseClick(d.btnOk, Qt::LeftButton);
                          })
            .ExpectQuestion("Cancelamento de item", "Tem certeza que deseja realizar esta operação?", ui::mrYes);
        QTest::keyClick(j->edtCodigoProduto, Qt::Key_I, Qt::ControlModifier);
        if (const std::string v = Texto(
                "select status || '|' || motivo_cancelamento from itemspedido where pedido_id = :id and item_id = 4",
                p);
            v != "C|CLIENTE DESISTIU")
            falha("item 4 cancelled with its reason: " + v);

        // A subtotal discount of 10 % (above the 5 % allowed): the supervisor authorises it.
        dialogos
            .ExpectDialog("frmObterNumero",
                          [](QDialog& dlg) {
                              auto* e = dlg.findChild<QLineEdit*>();
                              e->selectAll();
                              QTest::keyClicks(e, "10");
                              QTest::keyClick(e, Qt::Key_Return);
                          })
            .ExpectDialog("frmDlgAutorizacao", AutorizacaoAdmin());
        QTest::keyClick(j->edtCodigoProduto, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        if (j->Editor().totais.descontoSubtotal != 10) falha("the subtotal discount is 10");

        // The payment method chosen with the mouse; the salesperson needs the supervisor's password.
        const int pix = j->cboFormasPgto->findText("06", Qt::MatchStartsWith);
        if (pix < 0) return falha("PIX is offered");
        dialogos.ExpectPassword(std::string("ADMINISTRADOR"), {"admin123"});
        // The list opens on the press; the release goes to the open list.
        QTest::mousePress(j->cboFormasPgto, Qt::LeftButton);
        QApplication::processEvents();
        if (!j->cboFormasPgto->view()->isVisible()) falha("the payment list opens with the mouse");
        QAbstractItemView* vista = j->cboFormasPgto->view();
        const QPoint ponto = vista->visualRect(vista->model()->index(pix, 0)).center();
        QTest::mouseMove(vista->viewport(), ponto);
        vista->setCurrentIndex(vista->model()->index(pix, 0));  // the row under the pointer
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, ponto);
        QApplication::processEvents();
        if (j->Editor().Documento().Cabecalho().FORMAPGTO != "06") falha("the method chosen with the mouse counts");
        j->edtCodigoProduto->setFocus();
        Capturar(*j, "DAV");
        Capturar(principal, "DAV-principal");

        // Finalised with F8.
        dialogos
            .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?", ui::mrYes)
            .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
        QTest::keyClick(j->edtCodigoProduto, Qt::Key_F8);
        QApplication::processEvents();
        if (!principal.mdiArea->subWindowList().isEmpty()) falha("finalising closes the document window");
        if (Texto("select status from roderad where id = :id", p) != "P") falha("the DAV is finalised");
        if (Texto("select formapgto from roderad where id = :id", p) != "06") falha("the stored method is 06");
        if (Valor("select nvalordesc from roderad where id = :id", p).AsDouble() <= 0)
            falha("the subtotal discount is stored");
        conferirCabecalho("finalised");

        // Found in the list (F11, the salesperson asks the supervisor), opened read-only.
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
}

}  // namespace
