// The windows around the order window, through the real program on a demo
// database: the order information window's grids (titles, groups, widths)
// and its whole customer name; the product search's stock audit by its keys
// and the pop-up menus of both grids; the order list's keys for the picking
// lists; the main window's warehouse follow-up entries, which stay hidden.
#include "JanelasProgramaBase.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <string>
#include <vector>

#include "forms/fmDlgPesquisaProduto.h"
#include "roderad/janela/fmDlgInfoPedidoOS.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmListaRoderad.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "rtl/StrUtils.h"
#include "support/ui/Controle.h"
#include "ui/DBGridModel.h"

using ui::test::Controle;

namespace janelas_teste {
namespace {

using E = roderad::TEntradaMenu;

// Drives the order information window, the product search and the order list of the running
// program with synthetic keys and clicks, and compares what they show with fixed texts. A test
// queues the dialogs it expects in a ScriptedDialogs before the action that opens them, and the
// callback given there does the work inside the dialog and closes it. Checks thus run in nested
// callbacks, while local variables carry results out to the end of the test. The static helpers
// turn grids and menus into plain strings, so that one comparison covers content and order.
class JanelasAcessoriasProgramaTest : public ProgramaJanelasTest {
protected:
    // The titles a grid shows, each as "group/title" ("title" outside a group).
    static std::string Titulos(roderad::TfrmDlgInfoPedidoOS& dlg, QTableView* grade) {
        // The titles follow the model's column order and end in ";", so one comparison catches a
        // missing, extra, renamed or moved column. "Código" under the group "Usuário" adds
        // "Usuário/Código;", while "Status" outside a group adds "Status;".
        std::string r;
        for (int c = 0; c < grade->model()->columnCount(); ++c) {
            // The group is asked of the dialog, because the model's header data supplies only the
            // column's own title.
            const QString grupo = dlg.GrupoDaColuna(grade, c);
            if (!grupo.isEmpty()) r += grupo.toStdString() + "/";
            r += grade->model()->headerData(c, Qt::Horizontal).toString().toStdString() + ";";
        }
        return r;
    }
    // The product search with the result of a search by code.
    static void Pesquisar(forms::TfrmDlgPesquisaProduto& p, const std::string& codigo) {
        p.edtWhat->setFocus();
        QTest::keyClick(p.edtWhat, Qt::Key_F2);
        // With the whole text selected, the typed code replaces what the box held instead of being
        // inserted into it.
        p.edtWhat->selectAll();
        QTest::keyClicks(p.edtWhat, QString::fromStdString(codigo));
        // Nothing is waited for after the click: callers read the result at once, so the search
        // has to finish within it.
        QTest::mouseClick(p.btnPesquisar, Qt::LeftButton);
    }
    // Opens a grid's pop-up menu by a right click and returns it.
    static QMenu* MenuDaGrade(QTableView* grade) {
        // The click aims at the middle of the first cell. The grid needs at least one row, since
        // an invalid index has an empty rectangle and the click would hit no cell.
        const QPoint p = grade->visualRect(grade->model()->index(0, 0)).center();
        QTest::mousePress(grade->viewport(), Qt::RightButton, {}, p);
        // QTest sends just the button's press and release, so the context menu event that a real
        // right click brings is built here, with both the viewport position and the screen
        // position.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, p, grade->viewport()->mapToGlobal(p));
        QApplication::sendEvent(grade->viewport(), &menu);
        QTest::mouseRelease(grade->viewport(), Qt::RightButton, {}, p);
        QApplication::processEvents();
        // Null when no pop-up is open or the open one is not a QMenu, so callers test the pointer
        // first. The menu is still open on return and the caller closes it.
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // Lists the entries in menu order. Separators alone are left out, so a hidden or disabled
    // entry would still be listed and has to be checked on its action.
    static std::vector<std::string> Entradas(QMenu& m) {
        std::vector<std::string> r;
        for (QAction* a : m.actions())
            if (!a->isSeparator()) r.push_back(a->text().toStdString());
        return r;
    }
};

// "Informações" of an order window: the grids show the titles of their
// columns under their groups, each column as wide as its title and data, and
// the whole customer name.
TEST_F(JanelasAcessoriasProgramaTest, InformationWindowShowsTitledGridsAndTheWholeName) {
    // The order needs at least one item because the first row of the item grid is read below.
    // Sorting by id makes the choice repeatable on the same data.
    const std::int32_t dav =
        Valor(
            "select first 1 r.id from roderad r where r.tipo = 'V' and r.status = 'P' and r.acodempresa = '01' "
            "and exists (select 1 from itemspedido i where i.pedido_id = r.id) order by r.id")
            .AsInteger();
    // A query without a result arrives here as 0, and the test stops before it changes or opens
    // anything.
    ASSERT_NE(dav, 0);
    const std::string nome = "MARIA APARECIDA DOS SANTOS OLIVEIRA MATERIAIS DE CONSTRUÇÃO";
    // The long name is stored before the program starts, so the window reads it from the database
    // like any other name. A short one would fit even a narrow box and prove nothing about its
    // width.
    Executar("update roderad set nomecliente = :n where id = :id", {{"n", nome}, {"id", dav}});

    ui::test::ScriptedDialogs dialogos;
    // Set inside the information window's callback. Without it, a window that did not open would
    // take all its expectations with it unnoticed.
    bool visto = false;
    Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            // An ASSERT inside a callback returns from that callback only, not from the test,
            // which is why the order window gets its own check further down.
            ASSERT_TRUE(EscolherLinha(lista, dav));
            Controle<QTableView>(lista, "dbgResultados")->setFocus();
            QTest::keyClick(Controle<QTableView>(lista, "dbgResultados"), Qt::Key_Return);
            // If Enter did not close the list, the failure is recorded and the list is closed
            // here, so that the menu action that opened it can return.
            if (d.isVisible()) {
                ADD_FAILURE() << "Enter on the row opens it";
                d.reject();
            }
        });
        principal.Acao(E::AbrirDAV)->trigger();
        QApplication::processEvents();
        auto* pedido = Janela<roderad::TfrmPedido>(principal);
        ASSERT_NE(pedido, nullptr) << rtl::JoinStrings(dialogos.Shown(), "\n");
        // Queued before the toolbar button is clicked, because the window opens and runs its
        // callback during that click.
        dialogos.ExpectDialog("frmDlgInfoPedidoOS", [&](QDialog& d) {
            auto& dlg = static_cast<roderad::TfrmDlgInfoPedidoOS&>(d);
            visto = true;
            Capturar(d, "InfoPedidoOS");
            EXPECT_EQ(Titulos(dlg, Controle<QTableView>(dlg, "dbgItensPedidoOS")),
                      "#;Tipo;Informações do Produto/Código;Informações do Produto/Referência;"
                      "Informações do Produto/Cód. Barras;Informações do Produto/Descrição;"
                      "Informações do Produto/Qtde;Informações do Produto/Vr. Unit.;Informações do Produto/Vr. Desc.;"
                      "Informações do Produto/Sub Total;Informações do Mecânico/Código;Informações do Mecânico/Nome;"
                      "Status;Serviço Terceiro;");
            // Shared by the two grids compared below. It is not the layout of the order's own
            // items: here "Vr. Desc." stands before "Vr. Unit.", the last amount is spelled "Sub
            // total", and there is no "Serviço Terceiro".
            const std::string itensNota =
                "#;Tipo;Informações dos Itens/Código;Informações dos Itens/Referência;"
                "Informações dos Itens/Cód. Barras;Informações dos Itens/Descrição;Informações dos Itens/Qtde;"
                "Informações dos Itens/Vr. Desc.;Informações dos Itens/Vr. Unit.;Informações dos Itens/Sub total;"
                "Informações do Mecânico/Código;Informações do Mecânico/Nome;Status;";
            EXPECT_EQ(Titulos(dlg, Controle<QTableView>(dlg, "dbgItensRom")), itensNota);
            EXPECT_EQ(Titulos(dlg, Controle<QTableView>(dlg, "dbgItensDF")), itensNota);
            EXPECT_EQ(Titulos(dlg, Controle<QTableView>(dlg, "dbgReservasEstoque")),
                      "Código;Cód. Barras;Referência;Descrição;UND;Qtde;");
            EXPECT_EQ(Titulos(dlg, Controle<QTableView>(dlg, "dbgHistorico")),
                      "Data/Hora;Observações;Status;Usuário/Código;Usuário/Nome;");
            // The items are there under their titles, numbered "0001".
            auto* itens = static_cast<ui::TDBGridModel*>(Controle<QTableView>(dlg, "dbgItensPedidoOS")->model());
            // Stops the callback before a cell of an empty grid is read.
            ASSERT_GT(itens->rowCount(), 0);
            EXPECT_EQ(itens->CellText(0, 0), "0001");
            // Each column holds its title; the description is the widest.
            for (QTableView* g :
                 {Controle<QTableView>(dlg, "dbgItensPedidoOS"), Controle<QTableView>(dlg, "dbgItensRom"),
                  Controle<QTableView>(dlg, "dbgItensDF"), Controle<QTableView>(dlg, "dbgReservasEstoque"),
                  Controle<QTableView>(dlg, "dbgHistorico")})
                for (int c = 0; c < g->model()->columnCount(); ++c) {
                    const QString t = g->model()->headerData(c, Qt::Horizontal).toString();
                    // The title is measured in the header's own font. Grids without rows are
                    // covered too, as a column has to fit its title even when it holds no data.
                    EXPECT_GE(g->columnWidth(c), g->horizontalHeader()->fontMetrics().horizontalAdvance(t))
                        << g->objectName().toStdString() << " " << t.toStdString();
                }
            // Counting from 0, column 5 is "Descrição" and column 6 is "Qtde" in the titles
            // expected above. With "Qtde" 40 pixels wide, the description has to be wider than
            // 120.
            EXPECT_GT(Controle<QTableView>(dlg, "dbgItensPedidoOS")->columnWidth(5),
                      3 * Controle<QTableView>(dlg, "dbgItensPedidoOS")->columnWidth(6));
            // The two title rows: the groups above the columns' own titles.
            EXPECT_GE(Controle<QTableView>(dlg, "dbgItensPedidoOS")->horizontalHeader()->height(),
                      2 * Controle<QTableView>(dlg, "dbgItensPedidoOS")->horizontalHeader()->fontMetrics().height());
            // The customer's whole name shows.
            EXPECT_EQ(dlg.Caixa("pedido", "nomecliente")->text().toStdString(), nome);
            // The box returns its whole text even when part of it is cut off on screen, so the
            // width is checked separately. A name of 400 pixels needs a box of at least 410, the
            // 10 leaving room for the frame and margins.
            EXPECT_LE(dlg.Caixa("pedido", "nomecliente")
                              ->fontMetrics()
                              .horizontalAdvance(dlg.Caixa("pedido", "nomecliente")->text()) +
                          10,
                      dlg.Caixa("pedido", "nomecliente")->width());
            // Nothing here can be changed: Escape closes it, from a grid too.
            Controle<QTableView>(dlg, "dbgItensPedidoOS")->setFocus();
            // The key goes to the widget that holds the focus, as from a real keyboard, and to the
            // dialog itself when none does.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Escape);
            QApplication::processEvents();
            if (d.isVisible()) {
                ADD_FAILURE() << "Escape closes the information window";
                d.reject();
            }
        });
        // The button the toolbar made for the action is clicked, which also proves that the action
        // is on the toolbar; widgetForAction gives null if it is not.
        QWidget* botao =
            Controle<QToolBar>(pedido, "ToolBar")->widgetForAction(Controle<QAction>(pedido, "actInfoPedido"));
        ASSERT_NE(botao, nullptr);
        QTest::mouseClick(botao, Qt::LeftButton);
    });
    EXPECT_TRUE(visto);
}

// "Auditoria" of the product search: Ctrl+F11, Ctrl+Shift+A in the result grid
// and the entry of both grids' pop-up menus open the product's stock audit;
// both menus also offer the stores' stock and the photos; a user without
// "RAUDITORIA" is refused.
TEST_F(JanelasAcessoriasProgramaTest, ProductSearchAuditByKeysAndBothMenus) {
    // The product must have a stock row, as its stock audit is what the cases open.
    const std::string produto = Texto(
        "select first 1 p.acodproduto from produtos p where p.tipoproduto = '1' and exists (select 1 from "
        "produtos_estoque e where e.acodproduto = p.acodproduto) order by p.acodproduto");
    ASSERT_FALSE(produto.empty());
    using TAcao = std::function<void(forms::TfrmDlgPesquisaProduto&)>;
    // One way of opening the audit: the name labels a failure, and the action runs in an open
    // search that already shows its result.
    struct TCaso {
        const char* nome;
        TAcao acao;
    };
    // Compared as a sequence, so the order of the entries counts as well as their texts.
    const std::vector<std::string> entradas = {"Auditoria", "Consultar estoque das lojas", "Atualizar Fotos"};
    const TCaso casos[] = {
        {"Ctrl+F11",
         [](forms::TfrmDlgPesquisaProduto& p) {
             p.DBGrid1->setFocus();
             QTest::keyClick(p.DBGrid1, Qt::Key_F11, Qt::ControlModifier);
         }},
        {"Ctrl+F11 from the search box",
         [](forms::TfrmDlgPesquisaProduto& p) {
             // The same keys with the focus outside the grid: the shortcut has to work in the
             // whole search window.
             p.edtWhat->setFocus();
             QTest::keyClick(p.edtWhat, Qt::Key_F11, Qt::ControlModifier);
         }},
        {"Ctrl+Shift+A in the result grid",
         [](forms::TfrmDlgPesquisaProduto& p) {
             p.DBGrid1->setFocus();
             QTest::keyClick(p.DBGrid1, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
         }},
        {"the result grid's menu",
         [&](forms::TfrmDlgPesquisaProduto& p) {
             p.DBGrid1->setFocus();
             QMenu* m = MenuDaGrade(p.DBGrid1);
             ASSERT_NE(m, nullptr);
             std::vector<std::string> vistas = Entradas(*m);
             // Just the last three entries are compared, so this menu may hold others before them;
             // the similar products' menu has to match as a whole.
             EXPECT_EQ(std::vector<std::string>(vistas.end() - 3, vistas.end()), entradas);
             for (QAction* a : m->actions()) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
             // The pop-up is closed before the action runs, so that it does not hold the mouse and
             // keyboard when the preview opens. The action is then triggered directly, not by a
             // click on its entry.
             m->close();
             p.mnuAuditoria->trigger();
         }},
        {"the similar products' menu",
         [&](forms::TfrmDlgPesquisaProduto& p) {
             p.dbgSemelhantes->setFocus();
             QMenu* m = MenuDaGrade(p.dbgSemelhantes);
             ASSERT_NE(m, nullptr);
             EXPECT_EQ(Entradas(*m), entradas);
             EXPECT_TRUE(p.mnuAuditoriaSemelhantes->isEnabled());
             m->close();
             p.mnuAuditoriaSemelhantes->trigger();
         }},
    };
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> previas;
    Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
        for (const TCaso& c : casos) {
            SCOPED_TRACE(c.nome);
            dialogos.ExpectDialog("frmDlgPesquisaProduto", [&](QDialog& d) {
                auto& p = static_cast<forms::TfrmDlgPesquisaProduto&>(d);
                Pesquisar(p, produto);
                EXPECT_TRUE(p.TemResultado());
                // Queued once the search has its result and just before the case acts, so the
                // preview can be answered by that action alone.
                dialogos.ExpectDialog("frmQRPreview", [&](QDialog& previa) {
                    previas.push_back(previa.windowTitle().toStdString());
                    previa.reject();
                });
                c.acao(p);
                // Tested while the search is still open: if the case opened no preview, its
                // expectation is still queued and the failure carries the case's name.
                EXPECT_TRUE(dialogos.Done()) << "no stock audit";
                d.reject();
            });
            principal.Acao(E::ConsultaProdutos)->trigger();
        }
    });
    // Five cases, so five titles: a case that opened no preview leaves the count short.
    EXPECT_EQ(previas.size(), std::size(casos));
    for (const std::string& t : previas) EXPECT_EQ(t, "AUDITORIA DO ESTOQUE (ANALITICO)");

    // A salesperson without the right.
    ui::test::ScriptedDialogs vendedor;
    Rodar(vendedor, "1", "1234", [&](roderad::TfrmMain& principal) {
        vendedor.ExpectDialog("frmDlgPesquisaProduto", [&](QDialog& d) {
            auto& p = static_cast<forms::TfrmDlgPesquisaProduto&>(d);
            Pesquisar(p, produto);
            // Only the refusal is queued, with no preview after it. Done() thus holds only if the
            // box came up, and the search is then closed as usual.
            vendedor.ExpectExceptionBox("Acesso negado");
            p.DBGrid1->setFocus();
            QTest::keyClick(p.DBGrid1, Qt::Key_F11, Qt::ControlModifier);
            EXPECT_TRUE(vendedor.Done());
            d.reject();
        });
        principal.Acao(E::ConsultaProdutos)->trigger();
    });
}

// The order list's keys for the picking list: Ctrl+R away from the grid,
// Ctrl+R and Ctrl+Alt+R in it each reach the picking list's print (on this
// station without a printer, its question; "Não" ends it and nothing is
// stamped); Ctrl+Alt+R away from the grid does nothing.
TEST_F(JanelasAcessoriasProgramaTest, OrderListKeysPrintThePickingLists) {
    const std::int32_t dav =
        Valor(
            "select first 1 r.id from roderad r where r.tipo = 'V' and r.acodempresa = '01' and exists "
            "(select 1 from itemspedido i where i.pedido_id = r.id) order by r.id desc")
            .AsInteger();
    ASSERT_NE(dav, 0);
    // The stamp is cleared first, so that finding it null at the end shows that none of the four
    // key presses wrote one.
    Executar("update roderad set status = 'P', dh_ult_imp_rom = null where id = :id", {{"id", dav}});
    // A key press, the place that has the focus when it is sent, and whether it must reach the
    // print.
    struct TCaso {
        const char* nome;
        bool naGrade;
        Qt::KeyboardModifiers mods;
        bool imprime;
    };
    const TCaso casos[] = {{"Ctrl+R away from the grid", false, Qt::ControlModifier, true},
                           {"Ctrl+R in the grid", true, Qt::ControlModifier, true},
                           {"Ctrl+Alt+R in the grid", true, Qt::ControlModifier | Qt::AltModifier, true},
                           {"Ctrl+Alt+R away from the grid", false, Qt::ControlModifier | Qt::AltModifier, false}};
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            ASSERT_TRUE(EscolherLinha(lista, dav));
            for (const TCaso& c : casos) {
                SCOPED_TRACE(c.nome);
                // Shown() grows during the whole run, so each case is measured from the count
                // before its key. With 2 dialogs shown so far, a printing case must end at 3 and
                // the other at 2.
                const std::size_t antes = dialogos.Shown().size();
                // Nothing is queued for the case that must not print, so a question there would be
                // an unexpected dialog and would also raise the count.
                if (c.imprime)
                    dialogos.ExpectQuestion("Erro de impressão",
                                            "Não há nenhuma impressora instalada. Deseja tentar novamente?", ui::mrNo);
                QWidget* w = c.naGrade ? static_cast<QWidget*>(Controle<QTableView>(lista, "dbgResultados"))
                                       : Controle<QLineEdit>(lista, "edtPedido_Id");
                w->setFocus();
                QTest::keyClick(w, Qt::Key_R, c.mods);
                EXPECT_TRUE(dialogos.Done());
                EXPECT_EQ(dialogos.Shown().size(), antes + (c.imprime ? 1 : 0));
            }
            // The menu names the grid's keys.
            EXPECT_EQ(Controle<QAction>(lista, "actImprimirRomaneioSeparacaoCompleto")->shortcut(),
                      QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
            EXPECT_EQ(Controle<QAction>(lista, "actImprimirRomaneioSeparacaoParcial")->shortcut(),
                      QKeySequence(Qt::CTRL | Qt::Key_R));
            d.reject();
        });
        principal.Acao(E::AbrirDAV)->trigger();
    });
    // Read from the database after the program has ended, so it covers all the cases together.
    EXPECT_TRUE(Valor("select dh_ult_imp_rom from roderad where id = :id", {{"id", dav}}).IsNull());
}

// The warehouse follow-up entries of the main window are not offered (their
// dialog is not part of this system).
TEST_F(JanelasAcessoriasProgramaTest, WarehouseFollowUpEntriesStayHidden) {
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
        for (E e : {E::IniciarSeparacao, E::FinalizarSeparacao, E::IniciarConferencia, E::FinalizarConferencia}) {
            QAction* a = principal.Acao(e);
            // The entries must exist and be hidden; this check keeps a missing action apart from a
            // hidden one.
            ASSERT_NE(a, nullptr);
            EXPECT_FALSE(a->isVisible()) << a->text().toStdString();
        }
    });
}

}  // namespace
}  // namespace janelas_teste
