// The order window's item grid and the item, picking-list and WMS actions of
// its tool bar, as a clerk uses them through the program's own start: the
// columns each document shows, the footers, sorting by a title click, a row's
// product changed by double click and ellipsis, the customer's purchase order
// typed into its cells and copied to every row, Ctrl+Delete, the item-cancel
// drop-down, "Sep. Merc." with its picking lists (on a printer whose raw jobs
// the test keeps, and on queues of the local print server: a PDF writer that
// refuses raw text, and the demo station's full-page list), "Process. Conf." and the entry checkings against a fake WMS
// server, the merged orders' participants, the quote's form (delivery term per
// row, F8, the send to a fake delivery platform) and the warranty colour.
// Every prompt is scripted and the database is read after each change.
#include <cups/cups.h>

#include "db/ClientDataSet.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "roderad/pedido/uEditorPedido.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PedidoProgramaBase.h"
#include "devices/Printers.h"
#include "forms/fmDlgPesquisa.h"
#include "forms/fmDlgStatus.h"
#include "forms/frEndereco.h"
#include "forms/qvButton.h"
#include "roderad/janela/fmDlgCadEnderecos.h"
#include "roderad/janela/fmDlgCancelarItem.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmListaRoderad.h"
#include "roderad/principal/fmMain.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "support/ShellOutput.h"
#include "support/devices/FakeCupsQueue.h"
#include "support/net/AutoridadeTeste.h"
#include "support/net/FakeHttpServer.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"

using ui::test::Controle;

namespace grade_itens_teste {
namespace {

using roderad::TfrmMain;
using roderad::TfrmPedido;
using E = roderad::TEntradaMenu;
using testsupport::FakeHttpReply;
using testsupport::FakeHttpRequest;
using testsupport::FakeHttpServer;

// ---- the grid as the clerk sees it -----------------------------------------------------------

int Coluna(QTableView& g, const QString& titulo) {
    for (int c = 0; c < g.model()->columnCount(); ++c)
        if (g.model()->headerData(c, Qt::Horizontal).toString() == titulo) return c;
    ADD_FAILURE() << "no column " << titulo.toStdString();
    return 0;
}
QString Celula(QTableView& g, int linha, const QString& titulo) {
    return g.model()->index(linha, Coluna(g, titulo)).data().toString();
}
// The column titles shown, left to right.
QStringList Titulos(QTableView& g) {
    QStringList r;
    QHeaderView* h = g.horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!h->isSectionHidden(c)) r << g.model()->headerData(c, Qt::Horizontal).toString();
    }
    return r;
}
// The item numbers of the rows, top to bottom.
QStringList Itens(QTableView& g) {
    QStringList r;
    for (int l = 0; l < g.model()->rowCount(); ++l) r << Celula(g, l, QString::fromUtf8("Nº Item"));
    return r;
}
// A click on a column's title.
void ClicarTitulo(QTableView& g, const QString& titulo) {
    QHeaderView* h = g.horizontalHeader();
    const int c = Coluna(g, titulo);
    g.scrollTo(g.model()->index(0, c));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
    QApplication::processEvents();
}
// A cell made current by a click (double: a double click).
void ClicarCelula(QTableView& g, int linha, const QString& titulo, bool duplo = false) {
    const QModelIndex i = g.model()->index(linha, Coluna(g, titulo));
    g.scrollTo(i);
    const QPoint p = g.visualRect(i).center();
    if (duplo)
        QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, p);
    else
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, p);
    QApplication::processEvents();
}
// Types into a cell as the clerk does: a click on it, and the first key
// typed opens its box (F2 is the window's "Salvar"); the text replaces what
// it held, Enter.
void DigitarCelula(QTableView& g, int linha, const QString& titulo, const QString& texto) {
    ClicarCelula(g, linha, titulo);
    QTest::keyClicks(&g, texto.left(1));
    auto* caixa = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(caixa, nullptr) << titulo.toStdString() << " takes input";
    caixa->selectAll();
    QTest::keyClicks(caixa, texto);
    QTest::keyClick(caixa, Qt::Key_Return);
    QApplication::processEvents();
}
// The grid's pop-up menu at a cell, as a right click gives it.
void MenuDaCelula(QWidget& janela, QTableView& g, int linha, const QString& titulo) {
    const QModelIndex i = g.model()->index(linha, Coluna(g, titulo));
    g.scrollTo(i);
    const QPoint p = g.visualRect(i).center();
    QTest::mouseClick(g.viewport(), Qt::RightButton, {}, p);
    QApplication::processEvents();
    auto* menu = janela.findChild<QMenu*>("mnuItens");
    ASSERT_NE(menu, nullptr);
    if (!menu->isVisible()) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, g.viewport()->mapToGlobal(p));
        QApplication::sendEvent(g.viewport(), &e);
        QApplication::processEvents();
    }
    ASSERT_TRUE(menu->isVisible());
}
// A tool-bar button's own click (the main part of a drop-down button).
void ClicarBotao(QToolBar& barra, QAction* acao) {
    QWidget* botao = barra.widgetForAction(acao);
    ASSERT_NE(botao, nullptr) << acao->text().toStdString();
    QTest::mouseClick(botao, Qt::LeftButton, {}, QPoint(6, botao->height() / 2));
    QApplication::processEvents();
}
// An entry of a tool-bar button's drop-down, as the clerk picks it.
void EscolherNoMenu(QToolBar& barra, QAction* botao, QAction* entrada) {
    auto* b = qobject_cast<QToolButton*>(barra.widgetForAction(botao));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->popupMode(), QToolButton::MenuButtonPopup) << botao->text().toStdString() << " has a drop-down";
    QMenu* menu = botao->menu();
    ASSERT_NE(menu, nullptr) << botao->text().toStdString();
    ASSERT_TRUE(menu->actions().contains(entrada)) << entrada->text().toStdString();
    ASSERT_TRUE(entrada->isVisible() && entrada->isEnabled()) << entrada->text().toStdString();
    entrada->trigger();
    QApplication::processEvents();
}

// A printer list of one printer whose raw jobs are kept: the picking list
// (the dot-matrix model) goes to it as one raw job.
class TImpressoras final : public devices::IPrinterSystem {
public:
    std::vector<std::string> PrinterNames() override { return {"ROMANEIO"}; }
    std::string DefaultPrinter() override { return "ROMANEIO"; }
    std::unique_ptr<devices::IRawPrintJob> StartRawJob(const std::string&, const std::string&) override {
        std::lock_guard<std::mutex> trava(m_);
        trabalhos_.emplace_back();
        return std::make_unique<TTrabalho>(*this, trabalhos_.size() - 1);
    }
    std::vector<std::string> Trabalhos() const {
        std::lock_guard<std::mutex> trava(m_);
        return trabalhos_;
    }

private:
    class TTrabalho final : public devices::IRawPrintJob {
    public:
        TTrabalho(TImpressoras& dono, std::size_t k) : dono_(dono), k_(k) {}
        void Write(std::string_view bytes) override {
            std::lock_guard<std::mutex> trava(dono_.m_);
            dono_.trabalhos_[k_].append(bytes);
        }
        void Finish() override {}
        void Cancel() noexcept override {}

    private:
        TImpressoras& dono_;
        std::size_t k_;
    };
    mutable std::mutex m_;
    std::vector<std::string> trabalhos_;
};

class GradeItensProgramaTest : public pedido_teste::PedidoProgramaTest {
public:
    static void SetUpTestSuite() {
        ProgramaTest::SetUpTestSuite();
        Gravar("update tabparam set usarsenhaparavendedor = 'F'");
    }

protected:
    void TearDown() override {
        Gravar(
            "update tabparam set cod_cliente = 0, tem_integracao_wms = 'F', tem_conferencia_mercadorias_wms = 'F', "
            "tem_integracao_rendiva = 'F'");
        Gravar("update cademp set equiparada_industria = 'F'");
        ProgramaTest::TearDown();
    }

    static TfrmPedido* Novo(TfrmMain& principal, E entrada) {
        Menu(principal, entrada);
        return Ativa<TfrmPedido>(principal);
    }
    // "Sep. Merc." on an order being keyed in asks to finalise it first: the answer.
    static void PerguntaFinalizarParaRomaneio(ui::test::ScriptedDialogs& dialogos, int resposta) {
        dialogos.ExpectQuestion(
            "Romaneio de separação",
            "Não é possível imprimir o romaneio de separação de um pedido em andamento. Deseja finalizá-lo agora?",
            resposta);
    }
    // As the demo station, a new DAV of the demo customer with one of each
    // product typed by its code (the demo reads no bar codes), then "Sep.
    // Merc." finalising it: the order's id.
    static std::int32_t RomaneioDemo(const std::vector<std::string>& produtos, const std::string& demo) {
        ui::test::ScriptedDialogs dialogos;
        std::int32_t id = 0;
        Executar(
            "0", "admin123", dialogos,
            [&](TfrmMain& principal) {
                TfrmPedido* j = Novo(principal, E::LancamentoDAV);
                ASSERT_NE(j, nullptr);
                DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(ClienteDemo()));
                for (const std::string& p : produtos) {
                    DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), QString::fromStdString(p));
                    Digitar(Controle<QLineEdit>(j, "edtQtde"), "1");
                    Tecla(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);
                }
                ASSERT_TRUE(dialogos.Done());
                ASSERT_EQ(Grade(*j)->model()->rowCount(), static_cast<int>(produtos.size()));
                id = Id(*j);
                ASSERT_NE(id, 0);
                PerguntaFinalizarParaRomaneio(dialogos, ui::mrYes);
                ClicarBotao(*Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actSepMerc"));
                ASSERT_TRUE(dialogos.Done());
            },
            demo);
        EXPECT_TRUE(dialogos.Done());
        return id;
    }
    // A new document of the demo customer with one of each product posted.
    static TfrmPedido* NovoComItens(TfrmMain& principal, E entrada, const std::vector<std::string>& produtos) {
        TfrmPedido* j = Novo(principal, entrada);
        if (!j) return nullptr;
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(ClienteDemo()));
        for (const std::string& p : produtos) Lancar(*j, p, "1");
        return j;
    }
    static std::string Item(std::int32_t id, int item, const std::string& coluna) {
        return Texto("select " + coluna + " from itemspedido where pedido_id = :id and item_id = :item",
                     {{"id", id}, {"item", item}});
    }
    // What the database holds of a DAV and of the stock of some products: its
    // rows, its reservations, its history lines, its picking-queue rows, and each
    // product's stock and reserved stock in the sales sector.
    static std::string EstadoGravado(std::int32_t id, const std::vector<std::string>& produtos) {
        auto texto = [](const std::string& sql, db::NamedValues valores) { return Texto(sql, std::move(valores)); };
        const db::NamedValues p = {{"id", id}};
        std::string r =
            "rows " + texto(
                          "select list(item_id || ':' || produto_id || ':' || qtde || ':' || status, ',') from (select "
                          "* from itemspedido where pedido_id = :id order by item_id)",
                          p);
        r += "\nreservations " + texto(
                                     "select list(acodproduto || '=' || quant, ',') from (select * from estoq_reserv "
                                     "where pedido_id = :id order by acodproduto)",
                                     p);
        r += "\nhistory " + texto("select count(*) from roderad_hist where pedido_id = :id", p);
        r += "\nqueue " + texto("select count(*) from tbl_itens_separacao where pedido_id = :id", p);
        for (const std::string& produto : produtos)
            r += "\nstock " + produto + " " +
                 texto(
                     "select nestoqatual || '/' || nestoqreserv from produtos_estoque where acodproduto = :p and "
                     "setor_id = 1",
                     {{"p", produto}});
        return r;
    }
    // An open DAV of the demo paid in cash ("00") with at least `itens`
    // regular items, unlocked, whose picking-queue rows were all processed.
    static std::int32_t DAVAberto(int itens) {
        const std::int32_t id =
            Valor(
                "select first 1 r.id from roderad r where r.tipo = 'V' and r.status = 'A' and r.acodempresa = '01' "
                "and coalesce(r.lfaturado, 'F') <> 'T' and r.formapgto = '00' and (select count(*) from itemspedido i "
                "where i.pedido_id = "
                "r.id and i.status = 'E') >= :n and not exists (select 1 from roderad_unificados u where u.pedido_id "
                "= r.id) order by r.id",
                {{"n", itens}})
                .AsInteger();
        Gravar("update roderad set bloqueado = 'F' where id = :id", {{"id", id}});
        Gravar("update tbl_itens_separacao set processado = 'T' where pedido_id = :id", {{"id", id}});
        return id;
    }
};

// ---- the columns of each document ------------------------------------------------------------

// The titles of the grid in each document form, with and without a company
// that counts as an industry, and the form's tool-bar and carrier-page look.
TEST_F(GradeItensProgramaTest, EachDocumentShowsItsColumnsAndActions) {
    const QStringList base = {"Nº Item",
                              "Produto",
                              "REF",
                              "Descrição",
                              "Qtde",
                              "Un",
                              "Valor Unit",
                              "(%) Desc",
                              "($) Desc",
                              "Total",
                              "Ult. Compra",
                              "Cod. OM ",
                              "Classificação Fiscal",
                              "Localização",
                              "Marca",
                              "Ped. Compra",
                              "Item Ped. Compra",
                              "Status"};
    auto com = [&base](std::initializer_list<std::pair<const char*, QStringList>> inserir) {
        QStringList r = base;
        for (const auto& [depois, titulos] : inserir) {
            const int k = static_cast<int>(r.indexOf(QString::fromUtf8(depois)));
            for (int t = titulos.size() - 1; t >= 0; --t) r.insert(k + 1, titulos[t]);
        }
        return r;
    };
    const QStringList ipi = com({{"($) Desc", {"%IPI", "Vr IPI"}}});
    const QStringList orcamento = com({{"Descrição", {"Cód. Substituido", "Prazo Entrega"}}});
    struct Caso {
        const char* nome;
        int personalizacao;
        bool industria;
        E entrada;
        QStringList titulos;
        bool separacao;  // "Sep. Merc." shows
        const char* transportadora;
    };
    const std::vector<Caso> casos = {
        {"DAV", 0, false, E::LancamentoDAV, base, true, "Transportadora:"},
        {"pre-sale", 0, false, E::LancamentoPV, base, true, "Transportadora:"},
        {"quote", 0, false, E::LancamentoOrcamento, orcamento, false, "Transportadora (Ctrl+E):"},
        {"DAT", 0, false, E::LancamentoDAT, base, true, "Transportadora:"},
        {"DAV of an industry", 39, true, E::LancamentoDAV, ipi, true, "Transportadora:"},
        {"pre-sale of an industry", 39, true, E::LancamentoPV, base, true, "Transportadora:"},
        {"quote under personalization 39", 39, true, E::LancamentoOrcamento,
         com({{"Descrição", {"Cód. Substituido", "Prazo Entrega"}}, {"($) Desc", {"%IPI", "Vr IPI"}}}), true,
         "Transportadora (Ctrl+E):"},
    };
    for (const auto& execucao : {std::pair{0, false}, std::pair{39, true}}) {
        Gravar("update tabparam set cod_cliente = :c", {{"c", execucao.first}});
        Gravar("update cademp set equiparada_industria = :i", {{"i", execucao.second ? "T" : "F"}});
        ui::test::ScriptedDialogs dialogos;
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            for (const Caso& c : casos) {
                if (c.personalizacao != execucao.first) continue;
                SCOPED_TRACE(c.nome);
                TfrmPedido* j = Novo(principal, c.entrada);
                ASSERT_NE(j, nullptr);
                QTableView& g = *Grade(*j);
                EXPECT_EQ(Titulos(g), c.titulos);
                EXPECT_EQ(g.toolTip(), QString::fromUtf8("Exibe os itens lançados"));
                // Every title shows whole.
                for (int k = 0; k < g.model()->columnCount(); ++k) {
                    const QString titulo = g.model()->headerData(k, Qt::Horizontal).toString();
                    if (!g.isColumnHidden(k)) {
                        EXPECT_GE(g.columnWidth(k), g.horizontalHeader()->fontMetrics().horizontalAdvance(titulo))
                            << titulo.toStdString();
                    }
                }
                EXPECT_EQ(Controle<QAction>(j, "actSepMerc")->isVisible(), c.separacao);
                EXPECT_FALSE(Controle<QAction>(j, "actProcessConf")->isVisible()) << "no order stored yet";
                EXPECT_TRUE(Controle<QAction>(j, "actSalvar")->isVisible());
                EXPECT_TRUE(Controle<QAction>(j, "actSalvar")->isEnabled()) << "a new order is being inserted";
                auto* rotulo = j->findChild<QLabel*>("lblTransportadora");
                ASSERT_NE(rotulo, nullptr);
                EXPECT_EQ(rotulo->text(), QString::fromUtf8(c.transportadora));
                if (c.entrada == E::LancamentoOrcamento) {
                    EXPECT_EQ(Controle<QPushButton>(j, "btnCondComerc")->text(),
                              QString::fromUtf8("Condições de Comercialização (F8)"));
                }
                Capturar(*j, std::string("Grade-") + c.nome);
                j->Encerrar();
                Controle<QMdiArea>(principal, "mdiArea")->closeAllSubWindows();
                QApplication::processEvents();
            }
        });
        EXPECT_TRUE(dialogos.Done());
    }
}

// Under personalization 4 the product and quantity columns are 45 pixels
// wide and the description 200; under personalization 17 a warranty order is
// painted money green.
TEST_F(GradeItensProgramaTest, PersonalizationsShapeTheWindow) {
    Gravar("update tabparam set cod_cliente = 4");
    ui::test::ScriptedDialogs dialogos;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoDAV);
        ASSERT_NE(j, nullptr);
        QTableView& g = *Grade(*j);
        EXPECT_EQ(g.columnWidth(Coluna(g, "Produto")), 45);
        EXPECT_EQ(g.columnWidth(Coluna(g, "Qtde")), 45);
        EXPECT_EQ(g.columnWidth(Coluna(g, QString::fromUtf8("Descrição"))), 200);
    });
    EXPECT_TRUE(dialogos.Done());

    Gravar("update tabparam set cod_cliente = 17");
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* comum = Novo(principal, E::LancamentoDAV);
        ASSERT_NE(comum, nullptr);
        EXPECT_NE(comum->palette().color(QPalette::Window), QColor(0xC0, 0xDC, 0xC0)) << "a plain DAV keeps its colour";
        comum->Encerrar();
        Controle<QMdiArea>(principal, "mdiArea")->closeAllSubWindows();
        QApplication::processEvents();
        TfrmPedido* garantia = Novo(principal, E::Garantia);
        ASSERT_NE(garantia, nullptr);
        EXPECT_EQ(garantia->palette().color(QPalette::Window), QColor(0xC0, 0xDC, 0xC0)) << "money green";
        Capturar(*garantia, "Grade-garantia");
    });
    EXPECT_TRUE(dialogos.Done());
}

// ---- the grid of a DAV being keyed in --------------------------------------------------------

// A clerk keys in a DAV and works its grid: the footers, sorting by the
// titles, a product changed by double click and by the ellipsis, the
// purchase order typed into its cells and copied to every row, an item
// cancelled without checking from the drop-down, Ctrl+Delete.
TEST_F(GradeItensProgramaTest, AClerkWorksTheItemGrid) {
    const std::vector<std::string> produtos = Produtos(4);
    ASSERT_EQ(produtos.size(), 4u);
    Gravar("update produtos set dult_atlz_preco = timestamp '2026-03-04 10:20:30' where acodproduto = :p",
           {{"p", produtos[0]}});
    const std::int32_t cliente = ClienteDemo();
    ui::test::ScriptedDialogs dialogos;
    std::int32_t id = 0;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoDAV);
        ASSERT_NE(j, nullptr);
        QTableView& g = *Grade(*j);
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(cliente));
        // The product entered shows its last price update under "Descrição".
        DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras(produtos[0]));
        EXPECT_EQ(Rodape(*j, "lblRodapeDescrServ"), QString::fromUtf8("Data ult. atlz preço: 04/03/2026 10:20:30"));
        Digitar(Controle<QLineEdit>(j, "edtQtde"), "2");
        Tecla(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);
        Lancar(*j, produtos[1], "3");
        Lancar(*j, produtos[2], "1");
        ASSERT_TRUE(dialogos.Done());
        id = Id(*j);
        ASSERT_NE(id, 0);
        ASSERT_EQ(g.model()->rowCount(), 3);
        EXPECT_EQ(Rodape(*j, "lblRodapeQtde"), "6,00");
        EXPECT_EQ(Celula(g, 0, "REF"),
                  QString::fromStdString(
                      Texto("select areferencia from produtos where acodproduto = :p", {{"p", produtos[0]}})));
        EXPECT_EQ(Celula(g, 0, "Status"), "Regular/Emitido");
        EXPECT_EQ(Celula(g, 0, "Total"),
                  QString::fromStdString(
                      "R$ " + rtl::FormatFloat("#,##0.00", j->Editor().Pedido().GetValorLiquidoItem(
                                                               j->Editor().Documento().LocalizarItem(1)->atual))));

        // "Cancelar Item Sem Conferência" of the "Canc. Item" drop-down.
        dialogos
            .ExpectDialog("frmDlgCancelarItem",
                          [](QDialog& dlg) {
                              auto& d = static_cast<roderad::TfrmDlgCancelarItem&>(dlg);
                              Controle<forms::TqvEdit>(d, "edtNumItem")->setFocus();
                              Controle<forms::TqvEdit>(d, "edtNumItem")->selectAll();
                              QTest::keyClicks(Controle<forms::TqvEdit>(d, "edtNumItem"), "3");
                              Controle<QPlainTextEdit>(d, "memMotivo")->setFocus();
                              QTest::keyClicks(Controle<QPlainTextEdit>(d, "memMotivo"), "produto com defeito");
                              QTest::mouseClick(d.btnOk, Qt::LeftButton);
                          })
            .ExpectQuestion("Cancelamento de item", "Tem certeza que deseja realizar esta operação?", ui::mrYes);
        EscolherNoMenu(*Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actCancelarItem"),
                       Controle<QAction>(j, "actCancelarItemSemConferencia"));
        ASSERT_TRUE(dialogos.Done());
        EXPECT_EQ(Item(id, 3, "status || '|' || motivo_cancelamento"), "C|PRODUTO COM DEFEITO");
        EXPECT_EQ(Celula(g, 2, "Status"), "Cancelado");
        EXPECT_EQ(g.model()->index(2, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xCA, 0xCA));
        EXPECT_EQ(Rodape(*j, "lblRodapeQtde"), "5,00") << "the cancelled item leaves the quantity footer";

        // Sorting by a title click: ascending, descending, ascending; "Total" refuses.
        ClicarTitulo(g, "Qtde");
        EXPECT_EQ(Itens(g), (QStringList{"0003", "0001", "0002"}));
        ClicarTitulo(g, "Qtde");
        EXPECT_EQ(Itens(g), (QStringList{"0002", "0001", "0003"}));
        ClicarTitulo(g, "Qtde");
        EXPECT_EQ(Itens(g), (QStringList{"0003", "0001", "0002"}));
        dialogos.ExpectWarning("Não é possivel organizar por este campo.");
        ClicarTitulo(g, "Total");
        ASSERT_TRUE(dialogos.Done());
        EXPECT_EQ(Itens(g), (QStringList{"0003", "0001", "0002"}));
        ClicarTitulo(g, QString::fromUtf8("Nº Item"));
        EXPECT_EQ(Itens(g), (QStringList{"0001", "0002", "0003"}));

        // A double click on the product opens the product search; the chosen
        // product goes into the row, which is saved.
        dialogos.ExpectDialog("frmDlgPesquisaProduto", Pesquisa(Qt::Key_F2, QString::fromStdString(produtos[3])));
        ClicarCelula(g, 0, "Produto", true);
        ASSERT_TRUE(dialogos.Done());
        EXPECT_EQ(Celula(g, 0, "Produto"), QString::fromStdString(produtos[3]));
        EXPECT_EQ(Item(id, 1, "produto_id"), produtos[3]);
        // The ellipsis of the current product cell: left without a choice, nothing changes.
        ClicarCelula(g, 1, "Produto");
        dialogos.ExpectDialog("frmDlgPesquisaProduto", QDialog::Rejected);
        const QRect r = g.visualRect(g.model()->index(1, Coluna(g, "Produto")));
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, QPoint(r.right() - 6, r.center().y()));
        QApplication::processEvents();
        ASSERT_TRUE(dialogos.Done());
        EXPECT_EQ(Item(id, 2, "produto_id"), produtos[1]);

        // The customer's purchase order typed into its cells is saved; a blank is refused as it is typed.
        DigitarCelula(g, 0, "Ped. Compra", "PC 9/X");
        EXPECT_EQ(Item(id, 1, "num_ped_cpr"), "PC9/X");
        DigitarCelula(g, 0, "Item Ped. Compra", "12");
        EXPECT_EQ(Item(id, 1, "num_it_ped_cpr"), "12");
        EXPECT_EQ(Celula(g, 0, "Ped. Compra"), "PC9/X");
        // "Copiar para todos" shows on the purchase-order column only.
        MenuDaCelula(*j, g, 0, QString::fromUtf8("Descrição"));
        EXPECT_FALSE(Controle<QAction>(j, "actCopiarParaTodos")->isVisible());
        Controle<QMenu>(j, "mnuItens")->close();
        MenuDaCelula(*j, g, 0, "Ped. Compra");
        ASSERT_TRUE(Controle<QAction>(j, "actCopiarParaTodos")->isVisible());
        Controle<QAction>(j, "actCopiarParaTodos")->trigger();
        Controle<QMenu>(j, "mnuItens")->close();
        QApplication::processEvents();
        EXPECT_EQ(Celula(g, 1, "Ped. Compra"), "PC9/X");
        EXPECT_EQ(Celula(g, 2, "Ped. Compra"), "PC9/X");
        EXPECT_EQ(Item(id, 2, "num_ped_cpr"), "<null>") << "copying saves nothing";
        // The next change saves them with it.
        DigitarCelula(g, 1, "Item Ped. Compra", "3");
        EXPECT_EQ(Item(id, 2, "num_ped_cpr || '|' || num_it_ped_cpr"), "PC9/X|3");
        EXPECT_EQ(Item(id, 3, "num_ped_cpr"), "PC9/X");

        // Ctrl+Delete: the grid asks first; the deleted row goes with the next save.
        ClicarCelula(g, 1, "Produto");
        dialogos.ExpectMessage(ui::MsgIcon::Question, "Confirmação", "Excluir registro?", ui::mrCancel);
        QTest::keyClick(&g, Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_TRUE(dialogos.Done());
        EXPECT_EQ(g.model()->rowCount(), 3);
        dialogos.ExpectMessage(ui::MsgIcon::Question, "Confirmação", "Excluir registro?", ui::mrOk);
        QTest::keyClick(&g, Qt::Key_Delete, Qt::ControlModifier);
        QApplication::processEvents();
        ASSERT_TRUE(dialogos.Done());
        EXPECT_EQ(Itens(g), (QStringList{"0001", "0003"}));
        DigitarCelula(g, 0, "Item Ped. Compra", "7");
        EXPECT_EQ(Texto("select count(*) from itemspedido where pedido_id = :id", {{"id", id}}), "2");
        EXPECT_EQ(Item(id, 1, "num_it_ped_cpr"), "7");
        // The stored order stays open: "Salvar (F2)" is enabled, "Process. Conf." shows to user 0.
        EXPECT_TRUE(Controle<QAction>(j, "actSalvar")->isEnabled());
        EXPECT_TRUE(Controle<QAction>(j, "actProcessConf")->isVisible());
        Capturar(*j, "Grade-DAV");
    });
    EXPECT_TRUE(dialogos.Done());
}

// The salesperson without the right to delete items: Ctrl+Delete on goods is
// refused after the grid's question; "Process. Conf." never shows to him.
TEST_F(GradeItensProgramaTest, CtrlDeleteOfGoodsWithoutTheRight) {
    const std::vector<std::string> produtos = Produtos(1);
    ASSERT_EQ(produtos.size(), 1u);
    ui::test::ScriptedDialogs dialogos;
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoDAV);
        ASSERT_NE(j, nullptr);
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(ClienteDemo()));
        Lancar(*j, produtos[0], "1");
        ASSERT_TRUE(dialogos.Done());
        const std::int32_t id = Id(*j);
        ASSERT_NE(id, 0);
        EXPECT_FALSE(Controle<QAction>(j, "actProcessConf")->isVisible());
        QTableView& g = *Grade(*j);
        ClicarCelula(g, 0, "Produto");
        dialogos.ExpectMessage(ui::MsgIcon::Question, "Confirmação", "Excluir registro?", ui::mrOk)
            .ExpectMessageContaining(ui::MsgIcon::Error, "Roderad",
                                     "Não é possível excluir uma mercadoria lançada. Por favor, use a opção "
                                     "Cancelar Item.");
        QTest::keyClick(&g, Qt::Key_Delete, Qt::ControlModifier);
        QApplication::processEvents();
        ASSERT_TRUE(dialogos.Done());
        EXPECT_EQ(g.model()->rowCount(), 1);
        EXPECT_EQ(Item(id, 1, "status"), "E");
    });
    EXPECT_TRUE(dialogos.Done());
}

// ---- a row's product changed in a stored DAV -----------------------------------------------

// A product that a posting would refuse, chosen by a double click on a row's
// product in a stored DAV, is refused with the posting's own message (the
// same as the entry bar gives it): the row keeps its product and the
// database its rows, reservations, history, picking queue and stock.
TEST_F(GradeItensProgramaTest, AProductChangeThatAPostingWouldRefuseLeavesTheRowAndTheDatabase) {
    // The product out of stock in the sales sector (the demo's 000099), and
    // one in stock but under a stock count. The shortage alert's purchase
    // request is off: the refusal is what is looked at here.
    const rtl::Variant alerta = Valor("select tipo_alerta_falta_estoque from tabparam");
    Gravar("update tabparam set tipo_alerta_falta_estoque = 0");
    Gravar("update produtos set lbalanco = 'T' where acodproduto = '000034'");
    struct Caso {
        const char* nome;
        const char* produto;
        const char* mensagem;
    };
    const std::vector<Caso> casos = {
        {"out of stock in the sales sector", "000099", "Não há estoque disponível no setor p/ vendas"},
        {"under a stock count", "000034", "Produto em balanço"},
    };
    const std::vector<std::string> produtos = {"000023", "000099", "000034"};
    ui::test::ScriptedDialogs dialogos;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoDAV);
        ASSERT_NE(j, nullptr);
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(ClienteDemo()));
        Lancar(*j, "000023", "2");
        ASSERT_TRUE(dialogos.Done());
        const std::int32_t id = Id(*j);
        ASSERT_NE(id, 0);
        QTableView& g = *Grade(*j);
        ASSERT_EQ(g.model()->rowCount(), 1);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // Posted from the entry bar, the product is refused with this message.
            dialogos.ExpectExceptionBox(c.mensagem);
            Lancar(*j, c.produto, "2");
            ASSERT_TRUE(dialogos.Done());
            ASSERT_EQ(g.model()->rowCount(), 1);
            const std::string antes = EstadoGravado(id, produtos);
            EXPECT_NE(antes.find("reservations 000023=2"), std::string::npos) << antes;

            // Chosen for the row by a double click: the same message.
            dialogos.ExpectDialog("frmDlgPesquisaProduto", Pesquisa(Qt::Key_F2, QString::fromUtf8(c.produto)))
                .ExpectExceptionBox(c.mensagem);
            ClicarCelula(g, 0, "Produto", true);
            ASSERT_TRUE(dialogos.Done());
            EXPECT_EQ(Celula(g, 0, "Produto"), "000023");
            EXPECT_EQ(Celula(g, 0, QString::fromUtf8("Descrição")).trimmed(), "PRODUTO 000023");
            EXPECT_EQ(j->Editor().Documento().LocalizarItem(1)->atual.PRODUTO_ID, "000023");
            EXPECT_EQ(EstadoGravado(id, produtos), antes);
            Capturar(*j, std::string("Grade-troca-recusada-") + c.produto);
            // A later save writes nothing of the refused product either.
            DigitarCelula(g, 0, "Ped. Compra", "PC1");
            EXPECT_EQ(Item(id, 1, "produto_id || '|' || num_ped_cpr"), "000023|PC1");
        }
    });
    Gravar("update produtos set lbalanco = 'F' where acodproduto = '000034'");
    Gravar("update tabparam set tipo_alerta_falta_estoque = :a", {{"a", alerta}});
    EXPECT_TRUE(dialogos.Done());
}

// A product chosen by a double click on a row's product in a stored DAV is
// taken as a cancellation of the old product and a posting of the new one
// would take it: once saved, the reservation has moved from the old product
// to the new one (the stock of each with it), the history says what changed,
// and the picking queue drops the old product and picks the new one.
TEST_F(GradeItensProgramaTest, AProductChangedByDoubleClickMovesTheReservationTheHistoryAndThePickingQueue) {
    const std::vector<std::string> produtos = {"000023", "000012", "000034"};
    ui::test::ScriptedDialogs dialogos;
    std::int32_t id = 0;
    std::string antes;
    std::int32_t filaAntes = 0;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoDAV);
        ASSERT_NE(j, nullptr);
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(ClienteDemo()));
        Lancar(*j, "000023", "2");
        Lancar(*j, "000012", "1");
        ASSERT_TRUE(dialogos.Done());
        id = Id(*j);
        ASSERT_NE(id, 0);
        antes = EstadoGravado(id, produtos);
        filaAntes = Valor("select coalesce(max(id), 0) from tbl_itens_separacao where pedido_id = :id", {{"id", id}})
                        .AsInteger();
        QTableView& g = *Grade(*j);
        dialogos.ExpectDialog("frmDlgPesquisaProduto", Pesquisa(Qt::Key_F2, "000034"));
        ClicarCelula(g, 0, "Produto", true);
        ASSERT_TRUE(dialogos.Done());
        EXPECT_EQ(Celula(g, 0, "Produto"), "000034");
        EXPECT_EQ(Celula(g, 0, QString::fromUtf8("Descrição")).trimmed(), "PRODUTO 000034");
        Capturar(*j, "Grade-troca-aceita");
    });
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(id, 0);
    const db::NamedValues p = {{"id", id}};
    EXPECT_EQ(Texto("select list(item_id || ':' || produto_id || ':' || qtde, ',') from (select * from itemspedido "
                    "where pedido_id = :id order by item_id)",
                    p),
              "1:000034:2.0000,2:000012:1.0000");
    // The reservation moved: the old product's stock is back, the new one's reserved.
    EXPECT_EQ(Texto("select list(acodproduto || '=' || quant, ',') from (select * from estoq_reserv where pedido_id = "
                    ":id order by acodproduto)",
                    p),
              "000012=1.0000,000034=2.0000");
    auto estoque = [](const std::string& estado, const std::string& produto) {
        const std::string marca = "\nstock " + produto + " ";
        const std::size_t k = estado.find(marca);
        if (k == std::string::npos) return std::pair<double, double>{-1, -1};
        const std::string v = estado.substr(k + marca.size(), estado.find('\n', k + 1) - k - marca.size());
        return std::pair<double, double>{std::stod(v.substr(0, v.find('/'))), std::stod(v.substr(v.find('/') + 1))};
    };
    const std::string depois = EstadoGravado(id, produtos);
    SCOPED_TRACE(antes + "\n--\n" + depois);
    EXPECT_DOUBLE_EQ(estoque(depois, "000023").first, estoque(antes, "000023").first + 2);
    EXPECT_DOUBLE_EQ(estoque(depois, "000023").second, estoque(antes, "000023").second - 2);
    EXPECT_DOUBLE_EQ(estoque(depois, "000034").first, estoque(antes, "000034").first - 2);
    EXPECT_DOUBLE_EQ(estoque(depois, "000034").second, estoque(antes, "000034").second + 2);
    EXPECT_EQ(estoque(depois, "000012"), estoque(antes, "000012"));
    // One history line names both products.
    EXPECT_EQ(Texto("select count(*) from roderad_hist where pedido_id = :id and observacoes = 'ALTERAÇÃO DO ITEM "
                    "001: PRODUTO ALTERADO DE 000023 PARA 000034'",
                    p),
              "1");
    // The picking queue: the old product's removal, then the new one's inclusion, for the row.
    EXPECT_EQ(Texto("select list(item_id || '|' || acodproduto || '|' || qtde || '|' || tipo || '|' || op_type || "
                    "'|' || status || '|' || processado, ',') from (select * from tbl_itens_separacao where "
                    "pedido_id = :id and id > :desde order by id)",
                    {{"id", id}, {"desde", filaAntes}}),
              "1|000023|2.0000|E|D|E|F,1|000034|2.0000|S|I|E|F");
}

// ---- a stored order ------------------------------------------------------------------------

// A stored order with a row merged from another order: the grid shows the
// stored columns, refuses Ctrl+Delete on the merged row, and the grid's menu
// lists the merged orders in their own dialog.
TEST_F(GradeItensProgramaTest, AMergedOrderShowsItsRowsAndItsOrders) {
    const std::int32_t id = DAVAberto(2);
    ASSERT_NE(id, 0);
    // Two other orders merged into it; its second item came from the first.
    std::vector<std::int32_t> origens;
    for (const char* status : {"C", "P"})
        origens.push_back(Valor("select first 1 id from roderad where tipo = 'V' and status = :s and id <> :id order "
                                "by id",
                                {{"s", status}, {"id", id}})
                              .AsInteger());
    for (std::int32_t o : origens)
        Gravar(
            "insert into roderad_unificados (id, pedido_id, pedido_id_orig) values (gen_id(roderad_unificados_idgen, "
            "1), :id, :o)",
            {{"id", id}, {"o", o}});
    const std::int32_t mesclado =
        Valor(
            "select min(item_id) from itemspedido where pedido_id = :id and status = 'E' and item_id > (select "
            "min(item_id) from itemspedido where pedido_id = :id2 and status = 'E')",
            {{"id", id}, {"id2", id}})
            .AsInteger();
    Gravar("update itemspedido set id_pedido_orig = 1, num_ped_cpr = 'PC-77' where pedido_id = :id and item_id = :i",
           {{"id", id}, {"i", mesclado}});
    ui::test::ScriptedDialogs dialogos;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = AbrirDAV(dialogos, principal, id);
        ASSERT_TRUE(dialogos.Done());
        ASSERT_NE(j, nullptr);
        QTableView& g = *Grade(*j);
        int linha = -1;
        for (int l = 0; l < g.model()->rowCount(); ++l)
            if (Celula(g, l, QString::fromUtf8("Nº Item")).toInt() == mesclado) linha = l;
        ASSERT_GE(linha, 0);
        const std::string produto = Item(id, mesclado, "produto_id");
        EXPECT_EQ(Celula(g, linha, "Ped. Compra"), "PC-77");
        EXPECT_EQ(Celula(g, linha, "Marca"),
                  QString::fromStdString(
                      Texto("select coalesce(marca, '') from produtos where acodproduto = :p", {{"p", produto}})));
        EXPECT_EQ(Celula(g, linha, "Status"), "Regular/Emitido");
        EXPECT_EQ(g.model()->index(linha, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xDD, 0xDD, 0xFF))
            << "a merged row is light blue";
        ClicarCelula(g, linha, "Produto");
        dialogos.ExpectWarning("Não é possivel excluir um produto que pertenca a outro pedido!");
        QTest::keyClick(&g, Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_TRUE(dialogos.Done());
        EXPECT_EQ(Item(id, mesclado, "status"), "E");

        // "Listagem de Roderad Participantes": the orders' number, issue date and value.
        QStringList linhas;
        dialogos.ExpectDialog("frmDlgRoderadParticipantes", [&linhas](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Roderad Unificados");
            EXPECT_NE(d.findChild<QLabel*>("lblListagem"), nullptr);
            auto* t = d.findChild<QTableWidget*>("grdPedidos");
            if (t)
                for (int l = 0; l < t->rowCount(); ++l)
                    linhas << t->item(l, 0)->text() + " " + t->item(l, 1)->text() + " " + t->item(l, 2)->text();
            Capturar(d, "TfrmDlgRoderadParticipantes");
            QTest::mouseClick(d.findChild<forms::TqvButton*>("btnOk"), Qt::LeftButton);
        });
        MenuDaCelula(*j, g, 0, "Produto");
        Controle<QAction>(j, "actParticipantes")->trigger();
        Controle<QMenu>(j, "mnuItens")->close();
        ASSERT_TRUE(dialogos.Done());
        QStringList esperadas;
        for (std::int32_t o : origens)
            esperadas << QString::fromStdString(
                Texto("select lpad(numero, 10, '0') from roderad where id = :id", {{"id", o}}) + " " +
                rtl::FormatDateTime("dd/mm/yyyy",
                                    Valor("select dataemissao from roderad where id = :id", {{"id", o}}).AsDateTime()) +
                " " +
                rtl::FormatFloat("##,##0.00",
                                 Valor("select valorpedido from roderad where id = :id", {{"id", o}}).AsDouble()));
        linhas.sort();
        esperadas.sort();
        EXPECT_EQ(linhas, esperadas);
    });
    EXPECT_TRUE(dialogos.Done());
}

// ---- the picking list ----------------------------------------------------------------------

// "Sep. Merc." on a DAV being keyed in asks to finalise it; Yes finalises it,
// keeps the window open and prints the complete picking list; the partial
// list of its drop-down lists only the item added since.
TEST_F(GradeItensProgramaTest, PickingListsFromSepMerc) {
    const std::vector<std::string> produtos = Produtos(3);
    ASSERT_EQ(produtos.size(), 3u);
    auto impressoras = std::make_shared<TImpressoras>();
    const auto anterior = devices::SetPrinterSystem(impressoras);
    Gravar("update tabparam set modelo_romaneio_separacao = 1");
    ui::test::ScriptedDialogs dialogos;
    std::int32_t id = 0;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoDAV);
        ASSERT_NE(j, nullptr);
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(ClienteDemo()));
        Lancar(*j, produtos[0], "2");
        Lancar(*j, produtos[1], "1");
        ASSERT_TRUE(dialogos.Done());
        id = Id(*j);
        ASSERT_NE(id, 0);
        ASSERT_TRUE(Controle<QAction>(j, "actSepMerc")->isVisible());
        // No, the default button (Enter's answer), is said in words: never a key that did nothing.
        for (int vez = 1; vez <= 2; ++vez) {
            SCOPED_TRACE(vez);
            PerguntaFinalizarParaRomaneio(dialogos, ui::mrNo);
            dialogos.ExpectMessage(ui::MsgIcon::Information, "Romaneio de separação",
                                   "O romaneio de separação não foi impresso: o pedido continua em andamento. Para "
                                   "imprimi-lo, finalize o pedido.");
            ClicarBotao(*Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actSepMerc"));
            ASSERT_TRUE(dialogos.Done());
            EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", id}}), "A");
            EXPECT_TRUE(impressoras->Trabalhos().empty());
        }

        PerguntaFinalizarParaRomaneio(dialogos, ui::mrYes);
        ClicarBotao(*Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actSepMerc"));
        ASSERT_TRUE(dialogos.Done());
        EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", id}}), "P");
        EXPECT_NE(Texto("select dh_ult_imp_rom from roderad where id = :id", {{"id", id}}), "<null>");
        EXPECT_EQ(Controle<QMdiArea>(principal, "mdiArea")->subWindowList().size(), 1) << "the window stays open";
        ASSERT_EQ(impressoras->Trabalhos().size(), 1u);
        for (const std::string& p : {produtos[0], produtos[1]})
            EXPECT_NE(impressoras->Trabalhos()[0].find(p), std::string::npos) << p << " is on the complete list";

        // An item added later: the partial list holds it alone.
        Lancar(*j, produtos[2], "1");
        ASSERT_TRUE(dialogos.Done());
        EscolherNoMenu(*Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actSepMerc"),
                       Controle<QAction>(j, "actRomaneioParcial"));
        ASSERT_TRUE(dialogos.Done());
        ASSERT_EQ(impressoras->Trabalhos().size(), 2u);
        EXPECT_NE(impressoras->Trabalhos()[1].find(produtos[2]), std::string::npos);
        EXPECT_EQ(impressoras->Trabalhos()[1].find(produtos[0]), std::string::npos);
        EscolherNoMenu(*Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actSepMerc"),
                       Controle<QAction>(j, "actRomaneioCompleto"));
        ASSERT_EQ(impressoras->Trabalhos().size(), 3u);
        for (const std::string& p : produtos)
            EXPECT_NE(impressoras->Trabalhos()[2].find(p), std::string::npos) << p << " is on the complete list";
    });
    devices::SetPrinterSystem(anterior);
    EXPECT_TRUE(dialogos.Done());
}

// A counter DAV marked "Entrega em Domicílio" (F12) with the customer's
// address copied (Ctrl+E): its picking list names the home delivery, never
// "Balcao", and prints the delivery address the order stored.
TEST_F(GradeItensProgramaTest, PickingListOfAHomeDeliveryNamesItAndPrintsItsAddress) {
    const std::vector<std::string> produtos = Produtos(1);
    ASSERT_EQ(produtos.size(), 1u);
    auto impressoras = std::make_shared<TImpressoras>();
    const auto anterior = devices::SetPrinterSystem(impressoras);
    Gravar("update tabparam set modelo_romaneio_separacao = 1");
    ui::test::ScriptedDialogs dialogos;
    std::int32_t id = 0;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoDAV);
        ASSERT_NE(j, nullptr);
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(ClienteDemo()));
        // Ctrl+E goes to the delivery type, Ctrl+E again copies the customer's first address.
        Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_E, Qt::ControlModifier);
        Tecla(nullptr, Qt::Key_E, Qt::ControlModifier);
        ASSERT_FALSE(j->Editor().Documento().Cabecalho().AENDERECO.empty());
        Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F12);
        ASSERT_TRUE(Controle<QCheckBox>(j, "chkDomicilio")->isChecked());
        Lancar(*j, produtos[0], "1");
        ASSERT_TRUE(dialogos.Done());
        id = Id(*j);
        ASSERT_NE(id, 0);
        PerguntaFinalizarParaRomaneio(dialogos, ui::mrYes);
        ClicarBotao(*Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actSepMerc"));
        ASSERT_TRUE(dialogos.Done());
    });
    devices::SetPrinterSystem(anterior);
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(id, 0);
    const db::NamedValues p{{"id", id}};
    ASSERT_EQ(Texto("select tipo_entrega || '|' || domicilio from roderad where id = :id", p), "B|T");
    const std::string rua = rtl::Trim(
        Texto("select e.aendereco from roderad r join enderecos e on e.id = r.end_entrega_id where r.id = :id", p));
    const std::string bairro = rtl::Trim(
        Texto("select e.abairro from roderad r join enderecos e on e.id = r.end_entrega_id where r.id = :id", p));
    ASSERT_FALSE(rua.empty()) << "the order stored its delivery address";
    ASSERT_EQ(impressoras->Trabalhos().size(), 1u);
    const std::string impresso = impressoras->Trabalhos()[0];
    EXPECT_NE(impresso.find("Tipo de Entrega: Entrega em Domicilio"), std::string::npos) << impresso;
    EXPECT_EQ(impresso.find("Balcao"), std::string::npos) << impresso;
    EXPECT_NE(impresso.find("| Endere\xe7o de Entrega: " + rtl::Utf8ToCp1252(rua)), std::string::npos) << impresso;
    EXPECT_NE(impresso.find(rtl::Utf8ToCp1252(bairro)), std::string::npos) << impresso;
}

// The local print server for one test: the program's stations see none
// otherwise (ProgramaTest), here they reach the scheduler and the test's
// queues. The client library keeps the server it found, so it is told again.
class TServidorImpressao {
public:
    TServidorImpressao() : anterior_(qgetenv("CUPS_SERVER")) {
        qunsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
    }
    ~TServidorImpressao() {
        qputenv("CUPS_SERVER", anterior_);
        cupsSetServer(nullptr);
    }
    TServidorImpressao(const TServidorImpressao&) = delete;
    TServidorImpressao& operator=(const TServidorImpressao&) = delete;

private:
    QByteArray anterior_;
};

// The station settings the demo setup (scripts/demo-config) writes for a
// station that has none, with documents going to `fila`, as the order tests'
// further settings: the keys of "Miscelaneas" first (the section those
// settings begin), then the other sections but the two this suite's station
// writes itself (the database and the station number).
std::string ConfiguracaoDemo(const std::string& fila) {
    QTemporaryDir pasta;
    const std::string ini = pasta.filePath("bv_config.ini").toStdString();
    const std::string saida = testsupport::ShellOutput(
        "env -u RODERAD_DB_USER -u RODERAD_DB_PASSWORD bash '" RODERAD_FONTES "/scripts/demo-config' '" + ini +
        "' /tmp/demo.fdb '" + fila + "' 2>&1");
    EXPECT_EQ(saida, "");
    std::ifstream entrada(ini);
    std::string linha, secao, miscelaneas, outras;
    while (std::getline(entrada, linha)) {
        if (!linha.empty() && linha.front() == '[') {
            secao = linha;
            if (secao == "[Data Location]" || secao == "[Estacao]" || secao == "[Miscelaneas]") continue;
        }
        if (secao == "[Miscelaneas]")
            miscelaneas += linha + "\n";
        else if (secao != "[Data Location]" && secao != "[Estacao]")
            outras += linha + "\n";
    }
    return miscelaneas + outras;
}

// On a queue that writes PDF files, as the demo's "PDF" queue, the company's
// picking-list model (1: dot-matrix text sent raw) is refused in words from
// "Sep. Merc." and from its drop-down: nothing reaches the printer and the
// order is not stamped, so its items stay on the next list.
TEST_F(GradeItensProgramaTest, PickingListOnAPdfQueueSaysItCannotPrintRawText) {
    TServidorImpressao servidor;
    testsupport::FakeCupsQueue fila(testsupport::FakeCupsQueue::Driver::PdfWriter);
    const std::vector<std::string> produtos = Produtos(2);
    ASSERT_EQ(produtos.size(), 2u);
    Gravar("update tabparam set modelo_romaneio_separacao = 1");
    const std::string motivo = "A impressora " + fila.Name() +
                               " grava arquivos PDF e não imprime o texto de impressora matricial ou de bobina "
                               "enviado a ela. Escolha outra impressora ou um modelo de impressão em página.";
    ui::test::ScriptedDialogs dialogos;
    std::int32_t id = 0;
    Executar(
        "0", "admin123", dialogos,
        [&](TfrmMain& principal) {
            TfrmPedido* j = NovoComItens(principal, E::LancamentoDAV, produtos);
            ASSERT_NE(j, nullptr);
            ASSERT_TRUE(dialogos.Done());
            ASSERT_EQ(Grade(*j)->model()->rowCount(), 2);
            id = Id(*j);
            ASSERT_NE(id, 0);
            PerguntaFinalizarParaRomaneio(dialogos, ui::mrYes);
            dialogos.ExpectExceptionBox(motivo);
            ClicarBotao(*Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actSepMerc"));
            ASSERT_TRUE(dialogos.Done());
            EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", id}}), "P");
            EXPECT_EQ(Texto("select dh_ult_imp_rom from roderad where id = :id", {{"id", id}}), "<null>");

            dialogos.ExpectExceptionBox(motivo);
            EscolherNoMenu(*Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actSepMerc"),
                           Controle<QAction>(j, "actRomaneioCompleto"));
            ASSERT_TRUE(dialogos.Done());
            EXPECT_EQ(Texto("select dh_ult_imp_rom from roderad where id = :id", {{"id", id}}), "<null>");
        },
        "[ImpressoraRomaneioSep]\nNome_Imp_Padrao=" + fila.Name() + "\n");
    EXPECT_TRUE(dialogos.Done());
    EXPECT_FALSE(fila.NextJob(std::chrono::seconds(2)).has_value()) << "nothing was sent to the PDF queue";
}

// The demo station's settings as the demo setup writes them, the company's
// model being the dot-matrix one: "Sep. Merc." finalises the DAV and prints
// its complete list in the full-page form on the station's queue, a PDF document (which a PDF queue writes as
// it is) listing the order's goods, and stamps the order.
TEST_F(GradeItensProgramaTest, DemoStationPrintsPickingListsAsPdfDocuments) {
    TServidorImpressao servidor;
    testsupport::FakeCupsQueue fila;  // the document reaches the device as it was sent
    const std::vector<std::string> produtos = Produtos(2);
    ASSERT_EQ(produtos.size(), 2u);
    Gravar("update tabparam set modelo_romaneio_separacao = 1");
    const std::string demo = ConfiguracaoDemo(fila.Name());
    ASSERT_NE(demo.find("[ImpressoraRomaneioSep]\nNome_Imp_Padrao=" + fila.Name() + "\n"), std::string::npos) << demo;
    const std::int32_t id = RomaneioDemo(produtos, demo);
    EXPECT_NE(Texto("select dh_ult_imp_rom from roderad where id = :id", {{"id", id}}), "<null>");
    const std::optional<std::string> trabalho = fila.NextJob();
    ASSERT_TRUE(trabalho.has_value());
    EXPECT_EQ(trabalho->rfind("%PDF-", 0), 0u) << "a PDF document, not printer text";
    QTemporaryDir pasta;
    const std::string arquivo = pasta.filePath("romaneio.pdf").toStdString();
    std::ofstream(arquivo, std::ios::binary) << *trabalho;
    const std::string texto = testsupport::ShellOutput("pdftotext -layout '" + arquivo + "' -");
    for (const std::string& p : produtos) EXPECT_NE(texto.find(p), std::string::npos) << p << " is listed\n" << texto;
    if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
        std::filesystem::copy_file(arquivo, (capturas + "/RomaneioDemo.pdf").toStdString(),
                                   std::filesystem::copy_options::overwrite_existing);
    EXPECT_FALSE(fila.NextJob(std::chrono::seconds(1)).has_value()) << "one job";
}

// The demo's "PDF" queue writes what it prints as a PDF whose text can be
// read: a picking list printed by the demo station on a queue made as that
// queue is made (scripts/cups-up, the CUPS-PDF driver) reaches its device as
// the PostScript the cups-pdf writer takes, and that PostScript, turned into
// a PDF with the writer's own Ghostscript call, gives back the list's words
// and the order's products to pdftotext, its fonts none of them Type 3.
TEST_F(GradeItensProgramaTest, DemoPdfQueueWritesPickingListsWithTheirText) {
    TServidorImpressao servidor;
    testsupport::FakeCupsQueue fila(testsupport::FakeCupsQueue::Driver::PdfWriter);
    const std::vector<std::string> produtos = Produtos(2);
    ASSERT_EQ(produtos.size(), 2u);
    const std::string demo = ConfiguracaoDemo(fila.Name());
    const std::int32_t id = RomaneioDemo(produtos, demo);
    const std::optional<std::string> trabalho = fila.NextJob();
    ASSERT_TRUE(trabalho.has_value());
    ASSERT_EQ(trabalho->rfind("%!PS", 0), 0u) << "PostScript, as the cups-pdf writer takes it";
    QTemporaryDir pasta;
    const std::string ps = pasta.filePath("romaneio.ps").toStdString();
    const std::string pdf = pasta.filePath("romaneio.pdf").toStdString();
    std::ofstream(ps, std::ios::binary) << *trabalho;
    // The cups-pdf writer's Ghostscript call (GSCall of /etc/cups/cups-pdf.conf).
    const std::string gs = testsupport::ShellOutput(
        "gs -q -dCompatibilityLevel=1.4 -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile='" + pdf +
        "' -dAutoRotatePages=/PageByPage -dAutoFilterColorImages=false -dColorImageFilter=/FlateEncode "
        "-dPDFSETTINGS=/prepress -c -f '" +
        ps + "' 2>&1");
    EXPECT_EQ(gs, "");
    const std::string texto = testsupport::ShellOutput("pdftotext -layout '" + pdf + "' -");
    SCOPED_TRACE("pdftotext read:\n" + texto.substr(0, 3000));
    for (const std::string& p : produtos) EXPECT_NE(texto.find(p), std::string::npos) << p << " is listed";
    EXPECT_NE(texto.find("ROMANEIO DE SEPARAÇÃO DE MERCADORIAS"), std::string::npos);
    EXPECT_NE(texto.find(std::to_string(Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger())),
              std::string::npos)
        << "the order's number";
    const std::string fontes = testsupport::ShellOutput("pdffonts '" + pdf + "'");
    EXPECT_EQ(fontes.find("Type 3"), std::string::npos) << fontes;
    if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
        std::filesystem::copy_file(pdf, (capturas + "/RomaneioFilaPdf.pdf").toStdString(),
                                   std::filesystem::copy_options::overwrite_existing);
}

// The demo station printing its DAVs in the A5 model: a DAV for the demo's
// branch customer with product 000012, finalised, opened and printed with
// "Imprimir (F4)", reaches the station's queue as a PDF whose text holds the
// customer's whole name, the column titles and the product's whole reference.
TEST_F(GradeItensProgramaTest, DemoStationPrintsAnA5DavWithItsColumnsWhole) {
    TServidorImpressao servidor;
    testsupport::FakeCupsQueue fila;  // the document reaches the device as it was sent
    const std::string nome = Texto("select anome from cliente where acodcliente = 2501");
    ASSERT_EQ(nome, "BREVANTO AUTO PECAS LTDA");
    ASSERT_EQ(Texto("select areferencia from produtos where acodproduto = '000012'"), "REF-000012");
    ui::test::ScriptedDialogs dialogos;
    std::int32_t id = 0;
    Executar(
        "0", "admin123", dialogos,
        [&](TfrmMain& principal) {
            TfrmPedido* j = Novo(principal, E::LancamentoDAV);
            ASSERT_NE(j, nullptr);
            DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), "2501");
            DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), "000012");
            Digitar(Controle<QLineEdit>(j, "edtQtde"), "1");
            Tecla(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);
            ASSERT_EQ(Grade(*j)->model()->rowCount(), 1);
            id = Id(*j);
            ASSERT_NE(id, 0);
            dialogos
                .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?",
                                ui::mrYes)
                .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido",
                                         "Operação realizada com sucesso, anote o Nº do Pedido");
            Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
            ASSERT_TRUE(dialogos.Done());
            ASSERT_EQ(Texto("select status from roderad where id = :id", {{"id", id}}), "P");
            // Paid in two instalments of the credit method: each prints with its own letter.
            const double total = Valor("select valorpedido from roderad where id = :id", {{"id", id}}).AsDouble();
            Gravar("update roderad set formapgto = '03', nvalor_ent = 0 where id = :id", {{"id", id}});
            const double primeira = std::floor(total * 50) / 100;
            Gravar(
                "insert into roderad_cheques (pedido_id, acodempresa, data, valor) values (:id, '01', "
                "current_date + 30, :valor)",
                {{"id", id}, {"valor", primeira}});
            Gravar(
                "insert into roderad_cheques (pedido_id, acodempresa, data, valor) values (:id, '01', "
                "current_date + 60, :valor)",
                {{"id", id}, {"valor", total - primeira}});
            principal.AbrirPedidoNaJanela('V', id, true);
            QApplication::processEvents();
            TfrmPedido* aberto = JanelaAtiva(principal);
            ASSERT_NE(aberto, nullptr);
            ASSERT_EQ(Id(*aberto), id);
            ClicarBotao(*Controle<QToolBar>(aberto, "ToolBar"), Controle<QAction>(aberto, "actImprimir"));
            EXPECT_TRUE(dialogos.Done());
        },
        "UsarModeloPedidoLocal=1\nModeloPedido=1\n" + ConfiguracaoDemo(fila.Name()));
    EXPECT_TRUE(dialogos.Done());
    const std::optional<std::string> trabalho = fila.NextJob();
    ASSERT_TRUE(trabalho.has_value());
    ASSERT_EQ(trabalho->rfind("%PDF-", 0), 0u) << "a PDF document";
    QTemporaryDir pasta;
    const std::string arquivo = pasta.filePath("dav.pdf").toStdString();
    std::ofstream(arquivo, std::ios::binary) << *trabalho;
    const std::string texto = testsupport::ShellOutput("pdftotext -layout '" + arquivo + "' -");
    EXPECT_NE(texto.find("Nº DAV - PEDIDO"), std::string::npos) << texto;
    EXPECT_NE(texto.find("002501 - " + nome), std::string::npos) << texto;
    for (const char* t : {"Referência", "Desc%", "SubTotal", "REF-000012"})
        EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
    // The two instalments, each under its own number: the letter is printed.
    const std::string parcela =
        rtl::Format("P%.10d/", Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger());
    for (const char* letra : {"A", "B"})
        EXPECT_NE(texto.find(parcela + letra), std::string::npos) << parcela << letra << "\n" << texto;
    if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
        std::filesystem::copy_file(arquivo, (capturas + "/DavA5Demo.pdf").toStdString(),
                                   std::filesystem::copy_options::overwrite_existing);
    EXPECT_FALSE(fila.NextJob(std::chrono::seconds(1)).has_value()) << "one job";
}

// ---- the WMS goods checking ----------------------------------------------------------------

// A small WMS: every request answered, the inbound checkings it opens
// reported finished.
class TWmsFalso {
public:
    TWmsFalso()
        : server_(
              [this](const FakeHttpRequest& q) {
                  if (aoReceber) aoReceber(q);
                  FakeHttpReply r;
                  r.Headers.emplace_back("Content-Type", "application/json");
                  constexpr const char* kData =
                      "\"createdAt\":\"2024-03-05 14:07:09\",\"updatedAt\":\"2024-03-05 14:07:09\"";
                  if (q.Method == "POST" && recusarEnvios) {
                      r.Status = 500;
                      r.Body = "{\"message\":\"falha do servidor\"}";
                      return r;
                  }
                  if (q.Method == "POST" && q.Target.rfind("/api/v1/order-checkings", 0) == 0) {
                      r.Status = 201;
                      r.Body = "{\"data\":{\"id\":\"c" + std::to_string(++conferencias_) + "\"}}";
                  } else if (q.Method == "GET" && q.Target.rfind("/api/v1/order-checkings/", 0) == 0) {
                      if (aoConsultar && (r.Status = aoConsultar()) != 200) {
                          r.Body = "{\"message\":\"falha do servidor\"}";
                          return r;
                      }
                      std::string c = q.Target.substr(std::string("/api/v1/order-checkings/").size());
                      c = c.substr(0, c.find('?'));
                      r.Body = "{\"data\":{\"id\":\"" + c + "\"," + kData + ",\"status\":\"FINISHED\",\"order\":{" +
                               kData + ",\"orderDate\":\"2024-03-05 14:07:09\"}}}";
                  } else {
                      r.Body = "{}";
                  }
                  return r;
              },
              true) {}
    std::string Url() const { return server_.BaseUrl() + "/"; }
    // Runs on the server's thread for each query of an entry checking, while
    // the program waits for the answer; gives the status to answer (200: the
    // checking finished). Set before the program runs.
    std::function<int()> aoConsultar;
    // Runs on the server's thread first for every request, while the program
    // waits for the answer. Set before the program runs.
    std::function<void(const FakeHttpRequest&)> aoReceber;
    // Every request that sends something is refused.
    std::atomic<bool> recusarEnvios{false};
    std::vector<std::string> Pedidos() const {
        std::vector<std::string> r;
        for (const FakeHttpRequest& q : server_.Requests())
            r.push_back(q.Method + " " + q.Target.substr(0, q.Target.find('?')));
        return r;
    }

private:
    std::atomic<int> conferencias_{0};
    // It speaks TLS: the program sends the WMS key only over https.
    testsupport::ConfiarNaAutoridadeDeTeste autoridade_;
    FakeHttpServer server_;
};

// With the WMS goods checking on, user 0 opens a stored DAV that was sent to
// the WMS: the ordinary cancellation leaves the item waiting for its entry
// checking, "Process. Conf." sends it, and "Verificar Conferências de
// Entrada" finds it finished and cancels it for good.
TEST_F(GradeItensProgramaTest, ProcessConfAndEntryChecksAtTheWms) {
    TWmsFalso wms;
    const std::int32_t id = DAVAberto(2);
    ASSERT_NE(id, 0);
    Gravar("update roderad set order_id_wms = 'W1' where id = :id", {{"id", id}});
    Gravar(
        "update tabparam set tem_integracao_wms = 'T', tem_conferencia_mercadorias_wms = 'T', end_point_wms = :u, "
        "api_key_wms = 'chave'",
        {{"u", wms.Url()}});
    const std::int32_t item =
        Valor("select min(item_id) from itemspedido where pedido_id = :id and status = 'E'", {{"id", id}}).AsInteger();
    ui::test::ScriptedDialogs dialogos;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = AbrirDAV(dialogos, principal, id);
        ASSERT_TRUE(dialogos.Done());
        ASSERT_NE(j, nullptr);
        const std::vector<std::string> ao_abrir = wms.Pedidos();
        EXPECT_NE(std::find_if(ao_abrir.begin(), ao_abrir.end(),
                               [](const std::string& p) { return p.find("/lock") != std::string::npos; }),
                  ao_abrir.end())
            << "opening a sent DAV locks its checking on the WMS";
        ASSERT_TRUE(Controle<QAction>(j, "actProcessConf")->isVisible());
        ASSERT_TRUE(Controle<QAction>(j, "actVerificarConferencias")->isVisible());

        // The ordinary cancellation ("Cancelar Item", the button's own click).
        dialogos
            .ExpectDialog("frmDlgCancelarItem",
                          [item](QDialog& dlg) {
                              auto& d = static_cast<roderad::TfrmDlgCancelarItem&>(dlg);
                              Controle<forms::TqvEdit>(d, "edtNumItem")->setFocus();
                              Controle<forms::TqvEdit>(d, "edtNumItem")->selectAll();
                              QTest::keyClicks(Controle<forms::TqvEdit>(d, "edtNumItem"), QString::number(item));
                              Controle<QPlainTextEdit>(d, "memMotivo")->setFocus();
                              QTest::keyClicks(Controle<QPlainTextEdit>(d, "memMotivo"), "cliente desistiu");
                              QTest::mouseClick(d.btnOk, Qt::LeftButton);
                          })
            .ExpectQuestion("Cancelamento de item", "Tem certeza que deseja realizar esta operação?", ui::mrYes);
        ClicarBotao(*Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actCancelarItem"));
        ASSERT_TRUE(dialogos.Done());
        EXPECT_EQ(Item(id, item, "status"), "F");
        EXPECT_EQ(Texto("select count(*) from tbl_itens_separacao where pedido_id = :id and item_id = :i and "
                        "status = 'F' and processado = 'F'",
                        {{"id", id}, {"i", item}}),
                  "1");

        // "Process. Conf." sends the waiting item's entry checking.
        ClicarBotao(*Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actProcessConf"));
        ASSERT_TRUE(dialogos.Done());
        EXPECT_EQ(Item(id, item, "conferencia_id_ent_wms"), "c1");
        EXPECT_EQ(
            Texto("select count(*) from tbl_itens_separacao where pedido_id = :id and processado = 'F'", {{"id", id}}),
            "0");

        // "Verificar Conferências de Entrada": finished, the item is cancelled for good.
        dialogos.ExpectMessage(ui::MsgIcon::Information, "Processo de cancelamento de itens",
                               "Existe(m) 1 item(ns) em processo de cancelamento...\r\nQtde de itens conferidos: "
                               "1\r\nQtde de itens não conferidos: 0");
        EscolherNoMenu(*Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actCancelarItem"),
                       Controle<QAction>(j, "actVerificarConferencias"));
        ASSERT_TRUE(dialogos.Done());
        EXPECT_EQ(Item(id, item, "status"), "C");
        QTableView& g = *Grade(*j);
        for (int l = 0; l < g.model()->rowCount(); ++l) {
            if (Celula(g, l, QString::fromUtf8("Nº Item")).toInt() == item) {
                EXPECT_EQ(Celula(g, l, "Status"), "Cancelado");
            }
        }
        const std::vector<std::string> pedidos = wms.Pedidos();
        EXPECT_NE(std::find(pedidos.begin(), pedidos.end(), "POST /api/v1/order-checkings"), pedidos.end());
        EXPECT_NE(std::find(pedidos.begin(), pedidos.end(), "GET /api/v1/order-checkings/c1"), pedidos.end());
    });
    EXPECT_TRUE(dialogos.Done());
    // The window let go released the lock it held.
    const std::vector<std::string> pedidos = wms.Pedidos();
    ASSERT_FALSE(pedidos.empty());
    EXPECT_NE(pedidos.back().find("/unlock"), std::string::npos) << pedidos.back();
}

// A DAV sent to the WMS, opened while the WMS takes its time over the order's
// lock: the program goes on processing its window's events meanwhile, and the
// status window says that it waits for the WMS; the DAV opens once the WMS
// answered.
TEST_F(GradeItensProgramaTest, OpeningAnOrderWhileTheWmsIsSlowKeepsTheWindowAnsweringAndNamesTheWms) {
    TWmsFalso wms;
    const std::int32_t id = DAVAberto(2);
    ASSERT_NE(id, 0);
    Gravar("update roderad set order_id_wms = 'W1' where id = :id", {{"id", id}});
    Gravar(
        "update tabparam set tem_integracao_wms = 'T', tem_conferencia_mercadorias_wms = 'T', end_point_wms = :u, "
        "api_key_wms = 'chave'",
        {{"u", wms.Url()}});
    // Seen from the server's thread while the program waits for the lock.
    std::atomic<int> bloqueios{0};
    std::atomic<bool> respondeu{false}, respondeuNaEspera{false};
    std::mutex trava;
    std::string statusNaEspera;
    wms.aoReceber = [&](const FakeHttpRequest& q) {
        if (q.Target.find("/lock") == std::string::npos) return;
        ++bloqueios;
        respondeu = false;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                std::lock_guard<std::mutex> g(trava);
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* st = qobject_cast<forms::TfrmDlgStatus*>(w); st && st->isVisible())
                        statusNaEspera = st->Label1->text().toStdString();
                respondeu = true;
            },
            Qt::QueuedConnection);
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!respondeu && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        respondeuNaEspera = respondeu.load();
    };
    ui::test::ScriptedDialogs dialogos;
    bool abriu = false;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = AbrirDAV(dialogos, principal, id);
        abriu = j != nullptr;
    });
    EXPECT_TRUE(abriu) << "the DAV did not open";
    EXPECT_GE(bloqueios.load(), 1) << "the WMS was not asked for the order's lock";
    EXPECT_TRUE(respondeuNaEspera) << "the program processed no event while it waited for the WMS";
    std::lock_guard<std::mutex> g(trava);
    EXPECT_EQ(statusNaEspera, "Aguardando a resposta do servidor WMS (Separação e Conferência)...");
}

// "Verificar Conferências de Entrada" holds the item grid frozen (no
// painting, no keys or clicks) under the hourglass while it asks the WMS, and
// lets both go afterwards, also when the WMS fails.
TEST_F(GradeItensProgramaTest, EntryChecksFreezeTheGridUnderTheHourglass) {
    struct Caso {
        const char* nome;
        int resposta;        // the WMS's status for the query
        const char* status;  // the item's stored status afterwards
    };
    for (const Caso& caso : {Caso{"finished", 200, "C"}, Caso{"the WMS fails", 500, "F"}}) {
        SCOPED_TRACE(caso.nome);
        TWmsFalso wms;
        const std::int32_t id = DAVAberto(2);
        ASSERT_NE(id, 0);
        const std::int32_t item =
            Valor("select min(item_id) from itemspedido where pedido_id = :id and status = 'E'", {{"id", id}})
                .AsInteger();
        Gravar("update roderad set order_id_wms = 'W1' where id = :id", {{"id", id}});
        Gravar(
            "update itemspedido set status = 'F', conferencia_id_ent_wms = 'c9' where pedido_id = :id and "
            "item_id = :i",
            {{"id", id}, {"i", item}});
        Gravar(
            "update tabparam set tem_integracao_wms = 'T', tem_conferencia_mercadorias_wms = 'T', end_point_wms = :u, "
            "api_key_wms = 'chave'",
            {{"u", wms.Url()}});
        // The items cancelled before count as in process too.
        const std::string emProcesso =
            Texto("select count(*) from itemspedido where pedido_id = :id and status in ('F', 'C')", {{"id", id}});
        // What the window shows while the WMS is asked, seen from the server's
        // thread: the program's thread is blocked in the call then.
        std::atomic<QWidget*> grade{nullptr};
        std::atomic<int> consultas{0}, congelada{0}, ampulheta{0};
        wms.aoConsultar = [&] {
            ++consultas;
            if (QWidget* g = grade.load(); g && !g->updatesEnabled()) ++congelada;
            if (const QCursor* c = QApplication::overrideCursor(); c && c->shape() == Qt::WaitCursor) ++ampulheta;
            return caso.resposta;
        };
        ui::test::ScriptedDialogs dialogos;
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = AbrirDAV(dialogos, principal, id);
            ASSERT_TRUE(dialogos.Done());
            ASSERT_NE(j, nullptr);
            QTableView& g = *Grade(*j);
            grade = &g;
            // The current cell is on the second row.
            ClicarCelula(g, 1, QString::fromUtf8("Descrição"));
            const QString itemAtual = Celula(g, 1, QString::fromUtf8("Nº Item"));
            if (caso.resposta == 200)
                dialogos.ExpectMessage(ui::MsgIcon::Information, "Processo de cancelamento de itens",
                                       "Existe(m) " + emProcesso +
                                           " item(ns) em processo de cancelamento...\r\nQtde de itens "
                                           "conferidos: 1\r\nQtde de itens não conferidos: 0");
            else
                dialogos.ExpectMessage(ui::MsgIcon::Error, "Roderad", "falha do servidor.");
            EscolherNoMenu(*Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actCancelarItem"),
                           Controle<QAction>(j, "actVerificarConferencias"));
            ASSERT_TRUE(dialogos.Done());
            EXPECT_EQ(consultas.load(), 1);
            EXPECT_EQ(congelada.load(), 1) << "the grid is frozen while the WMS is asked";
            EXPECT_EQ(ampulheta.load(), 1) << "the hourglass shows while the WMS is asked";
            // Let go afterwards: the grid paints and takes keys, the cursor is the usual one.
            EXPECT_TRUE(g.updatesEnabled());
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(Item(id, item, "status"), caso.status);
            EXPECT_EQ(Celula(g, g.currentIndex().row(), QString::fromUtf8("Nº Item")), itemAtual)
                << "the current row stays on its item";
            g.setFocus();
            const int linha = g.currentIndex().row();
            QTest::keyClick(&g, linha == 0 ? Qt::Key_Down : Qt::Key_Up);
            EXPECT_NE(g.currentIndex().row(), linha) << "the grid takes keys again";
            grade = nullptr;
        });
        EXPECT_TRUE(dialogos.Done());
        Gravar("update itemspedido set status = 'C' where pedido_id = :id and item_id = :i", {{"id", id}, {"i", item}});
        Gravar("update roderad set order_id_wms = null where id = :id", {{"id", id}});
        Gravar("update tabparam set tem_integracao_wms = 'F', tem_conferencia_mercadorias_wms = 'F'");
    }
}

// ---- the fixed column ------------------------------------------------------------------------

// The grid's first column ("Nº Item") stays in sight while the others scroll
// sideways, by the scroll bar and by the keyboard, which still walks every
// cell without leaving one under it; its title sorts like the grid's.
TEST_F(GradeItensProgramaTest, TheItemNumberStaysWhileTheOtherColumnsScroll) {
    const std::vector<std::string> produtos = Produtos(3);
    ASSERT_EQ(produtos.size(), 3u);
    ui::test::ScriptedDialogs dialogos;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoComItens(principal, E::LancamentoDAV, produtos);
        ASSERT_NE(j, nullptr);
        ASSERT_TRUE(dialogos.Done());
        QTableView& g = *Grade(*j);
        auto* fixa = g.findChild<QTableView*>("dbgItemsColunaFixa");
        ASSERT_NE(fixa, nullptr);
        ASSERT_EQ(g.model()->rowCount(), 3);
        EXPECT_EQ(fixa->model(), g.model());
        EXPECT_EQ(fixa->selectionModel(), g.selectionModel());
        for (int c = 0; c < g.model()->columnCount(); ++c) EXPECT_EQ(fixa->isColumnHidden(c), c != 0) << "column " << c;
        const int largura = g.columnWidth(0);
        ASSERT_GT(g.horizontalScrollBar()->maximum(), 0) << "the columns are wider than the grid";

        // The fixed column's cells are shown where the grid's first column starts.
        auto conferirFixa = [&](const std::string& quando) {
            SCOPED_TRACE(quando);
            EXPECT_TRUE(fixa->isVisible());
            EXPECT_EQ(fixa->geometry().left(), g.viewport()->geometry().left());
            EXPECT_EQ(fixa->columnWidth(0), largura);
            for (int l = 0; l < 3; ++l) {
                const QRect r = fixa->visualRect(fixa->model()->index(l, 0));
                EXPECT_TRUE(fixa->viewport()->rect().contains(r.center())) << "row " << l;
                EXPECT_EQ(r.top(), g.visualRect(g.model()->index(l, 1)).top()) << "row " << l;
            }
        };
        conferirFixa("at the start");

        // The scroll bar to its end: the grid's own first column is gone, the fixed one is not.
        g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum());
        QApplication::processEvents();
        EXPECT_LT(g.visualRect(g.model()->index(0, 0)).right(), 0);
        conferirFixa("scrolled to the end");
        Capturar(*j, "Grade-coluna-fixa");
        // The footers of the columns scrolled away do not show under the fixed one.
        for (const char* nome : {"lblRodapeQtde", "lblRodapeDescrServ"}) {
            auto* rodape = j->findChild<QLabel*>(nome);
            ASSERT_NE(rodape, nullptr) << nome;
            if (rodape->isVisible()) {
                EXPECT_GE(rodape->mapToGlobal(QPoint(0, 0)).x(), fixa->mapToGlobal(QPoint(largura, 0)).x()) << nome;
            }
        }
        EXPECT_EQ(fixa->model()->index(0, 0).data().toString(), Celula(g, 0, QString::fromUtf8("Nº Item")));

        // The keyboard from the first cell to the last and back, every cell in sight.
        ClicarCelula(g, 0, "Produto");
        ASSERT_TRUE(g.hasFocus());
        auto conferirAtual = [&](const std::string& quando) {
            const QRect r = g.visualRect(g.currentIndex());
            if (g.currentIndex().column() == 0) return;
            EXPECT_GE(r.left(), largura) << quando << ": column " << g.currentIndex().column()
                                         << " under the fixed one";
            EXPECT_LE(r.right(), g.viewport()->width()) << quando << ": column " << g.currentIndex().column();
        };
        QTest::keyClick(&g, Qt::Key_End);
        EXPECT_EQ(g.currentIndex().column(), Coluna(g, "Status"));
        EXPECT_GT(g.horizontalScrollBar()->value(), 0);
        conferirAtual("End");
        conferirFixa("after End");
        for (int k = 0; k < 40 && g.currentIndex().column() > Coluna(g, "Produto"); ++k) {
            QTest::keyClick(&g, Qt::Key_Left);
            conferirAtual("Left");
        }
        EXPECT_EQ(g.currentIndex().column(), Coluna(g, "Produto"));
        EXPECT_EQ(g.horizontalScrollBar()->value(), 0);
        QTest::keyClick(&g, Qt::Key_Left);
        EXPECT_EQ(g.currentIndex().column(), 0);
        for (int k = 0; k < 3; ++k) {
            QTest::keyClick(&g, Qt::Key_Right);
            conferirAtual("Right");
        }
        EXPECT_EQ(g.currentIndex().column(), Coluna(g, QString::fromUtf8("Descrição")));
        // Down and up move the row in both views: they share the current cell.
        QTest::keyClick(&g, Qt::Key_Down);
        EXPECT_EQ(g.currentIndex().row(), 1);
        EXPECT_EQ(fixa->currentIndex().row(), 1);

        // A click on a fixed cell makes it current in the grid, which keeps the focus.
        QTest::mouseClick(fixa->viewport(), Qt::LeftButton, {}, fixa->visualRect(fixa->model()->index(2, 0)).center());
        QApplication::processEvents();
        EXPECT_EQ(g.currentIndex().row(), 2);
        EXPECT_EQ(g.currentIndex().column(), 0);
        EXPECT_TRUE(g.hasFocus());

        // Its title sorts the rows like the grid's own title, one way then the other.
        QHeaderView* titulo = fixa->horizontalHeader();
        QTest::mouseClick(titulo->viewport(), Qt::LeftButton, {}, QPoint(largura / 2, titulo->height() / 2));
        QApplication::processEvents();
        const QStringList uma = Itens(g);
        QTest::mouseClick(titulo->viewport(), Qt::LeftButton, {}, QPoint(largura / 2, titulo->height() / 2));
        QApplication::processEvents();
        QStringList outra = Itens(g);
        std::reverse(outra.begin(), outra.end());
        EXPECT_EQ(uma, outra);
        EXPECT_EQ(fixa->model()->index(0, 0).data().toString(), Itens(g).front());
        ASSERT_TRUE(dialogos.Done());
    });
    EXPECT_TRUE(dialogos.Done());
}

// ---- finalising with F8 ----------------------------------------------------------------------

// F8 asks the finalisation's question; No leaves the order open in its window,
// Yes finalises it (status, history line) and closes the window.
TEST_F(GradeItensProgramaTest, F8AsksThenFinalisesAndCloses) {
    const std::vector<std::string> produtos = Produtos(1);
    ASSERT_EQ(produtos.size(), 1u);
    struct Caso {
        const char* nome;
        E entrada;
    };
    for (const Caso& caso : {Caso{"DAV", E::LancamentoDAV}, Caso{"pre-sale", E::LancamentoPV}}) {
        SCOPED_TRACE(caso.nome);
        ui::test::ScriptedDialogs dialogos;
        std::int32_t id = 0;
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = NovoComItens(principal, caso.entrada, produtos);
            ASSERT_NE(j, nullptr);
            ASSERT_TRUE(dialogos.Done());
            id = Id(*j);
            ASSERT_NE(id, 0);
            const db::NamedValues p = {{"id", id}};
            const char* pergunta = "Confirma o fechamento da janela de lançamento de pedido?";

            dialogos.ExpectQuestion("Finalizar Pedido", pergunta, ui::mrNo);
            Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
            ASSERT_TRUE(dialogos.Done());
            EXPECT_EQ(Controle<QMdiArea>(principal, "mdiArea")->subWindowList().size(), 1) << "No keeps the window";
            EXPECT_EQ(Texto("select status from roderad where id = :id", p), "A");
            EXPECT_EQ(Texto("select count(*) from roderad_hist where pedido_id = :id and observacoes = 'PEDIDO "
                            "FINALIZADO'",
                            p),
                      "0");

            dialogos.ExpectQuestion("Finalizar Pedido", pergunta, ui::mrYes)
                .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
            Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
            QApplication::processEvents();
            ASSERT_TRUE(dialogos.Done());
            EXPECT_TRUE(Controle<QMdiArea>(principal, "mdiArea")->subWindowList().isEmpty())
                << "finalising closes the window";
            EXPECT_EQ(Texto("select status from roderad where id = :id", p), "P");
            EXPECT_EQ(Texto("select count(*) from roderad_hist where pedido_id = :id and observacoes = 'PEDIDO "
                            "FINALIZADO'",
                            p),
                      "1");
        });
        EXPECT_TRUE(dialogos.Done());
    }
}

// With the WMS goods checking on and the WMS refusing what it is sent, F8 still
// finalises it (status, history line), shows the refusal and keeps the window
// open without the print offers; the queue rows wait for "Process. Conf.".
TEST_F(GradeItensProgramaTest, F8WithTheWmsRefusingSaysSoAndTheListSendsItAgain) {
    const std::vector<std::string> produtos = Produtos(1);
    ASSERT_EQ(produtos.size(), 1u);
    TWmsFalso wms;
    wms.recusarEnvios = true;
    Gravar(
        "update tabparam set tem_integracao_wms = 'T', tem_conferencia_mercadorias_wms = 'T', end_point_wms = :u, "
        "api_key_wms = 'chave'",
        {{"u", wms.Url()}});
    ui::test::ScriptedDialogs dialogos;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoComItens(principal, E::LancamentoDAV, produtos);
        ASSERT_NE(j, nullptr);
        ASSERT_TRUE(dialogos.Done());
        const std::int32_t id = Id(*j);
        ASSERT_NE(id, 0);
        const db::NamedValues p = {{"id", id}};
        // Finalised: one box says the WMS did not take it and where it is sent again.
        dialogos
            .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?", ui::mrYes)
            .ExpectMessageContaining(ui::MsgIcon::Warning, "Serviços externos",
                                     "- Conferência de mercadorias (WMS): NÃO FEITO. Ocorreu um erro tentando "
                                     "processar as conferências do Roderad/OS. Erro: falha do servidor")
            .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
        QApplication::processEvents();
        ASSERT_TRUE(dialogos.Done());
        EXPECT_EQ(Texto("select status from roderad where id = :id", p), "P");
        EXPECT_EQ(
            Texto("select count(*) from roderad_hist where pedido_id = :id and observacoes = 'PEDIDO FINALIZADO'", p),
            "1");
        EXPECT_NE(Texto("select count(*) from tbl_itens_separacao where pedido_id = :id and processado = 'F'", p), "0");

        // The DAV list sends again what the WMS did not take (and says in
        // words that it still refuses).
        const std::size_t antes = wms.Pedidos().size();
        dialogos
            .ExpectDialog("frmListaRoderad",
                          [&](QDialog& d) {
                              auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
                              if (!EscolherLinha(lista, id)) {
                                  ADD_FAILURE() << "the DAV is in the list";
                                  return d.reject();
                              }
                              QPushButton* b = Controle<QPushButton>(lista, "btnProcessarConferenciasEntrada");
                              EXPECT_TRUE(b->isVisible() && b->isEnabled()) << "the failed send is offered again";
                              QTest::mouseClick(b, Qt::LeftButton);
                              if (d.isVisible()) d.reject();
                          })
            .ExpectMessageContaining(ui::MsgIcon::Error, "Roderad", "falha do servidor");
        principal.Acao(roderad::TEntradaMenu::AbrirDAV)->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(dialogos.Done());
        EXPECT_GT(wms.Pedidos().size(), antes) << "the WMS was asked again";
        EXPECT_NE(Texto("select count(*) from tbl_itens_separacao where pedido_id = :id and processado = 'F'", p), "0");
    });
    EXPECT_TRUE(dialogos.Done());
    const std::vector<std::string> pedidos = wms.Pedidos();
    EXPECT_NE(
        std::find_if(pedidos.begin(), pedidos.end(), [](const std::string& q) { return q.rfind("POST ", 0) == 0; }),
        pedidos.end())
        << "the order was sent";
}

// ---- the quote -----------------------------------------------------------------------------

// A quote of a consumer with a delivery address: the substitute code and the
// delivery term go into the grid, the term is changed in its cell (366 is
// refused), F8 declined opens the commercial conditions, and saving sends the
// quote to the delivery platform (a fake server).
TEST_F(GradeItensProgramaTest, TheQuoteForm) {
    const std::vector<std::string> produtos = Produtos(1);
    ASSERT_EQ(produtos.size(), 1u);
    std::vector<FakeHttpRequest> envios;
    std::mutex m;
    // It speaks TLS: the program sends the platform's key only over https.
    testsupport::ConfiarNaAutoridadeDeTeste autoridade;
    testsupport::FakeHttpsServer rendiva([&](const FakeHttpRequest& q) {
        {
            std::lock_guard<std::mutex> trava(m);
            envios.push_back(q);
        }
        FakeHttpReply r;
        r.Headers = {{"Content-Type", "application/json"}};
        r.Body = "{\"resultCode\":0,\"transaction_id\":4321,\"resultMsg\":\"OK\"}";
        return r;
    });
    Gravar("update tabparam set tem_integracao_rendiva = 'T', end_point_rendiva = :u, api_key_rendiva = 'chave'",
           {{"u", rendiva.BaseUrl() + "/"}});
    ui::test::ScriptedDialogs dialogos;
    std::int32_t id = 0;
    Executar(
        "0", "admin123", dialogos,
        [&](TfrmMain& principal) {
            TfrmPedido* j = Novo(principal, E::LancamentoOrcamento);
            ASSERT_NE(j, nullptr);
            Digitar(Controle<QLineEdit>(j, "dbeNomeCliente"), "CONSUMIDOR DO ORCAMENTO");
            DigitarETab(Controle<QLineEdit>(j, "dbeVendedor"), "1");
            // The delivery address of a consumer, with "+" of the delivery page.
            Controle<QTabWidget>(j, "pgcEntrega")->setCurrentIndex(0);
            dialogos
                .ExpectDialog("frmDlgCadEnderecos",
                              [](QDialog& d) {
                                  auto& dlg = static_cast<roderad::TfrmDlgCadEnderecos&>(d);
                                  Controle<QLineEdit>(dlg, "edtDescricao")->setText("CASA");
                                  dlg.cdsEndereco().FieldByName("ACEP").SetAsString("60325000");
                                  dlg.cdsEndereco().FieldByName("NNUMERO").SetAsInteger(15);
                                  dlg.btnOk->click();
                              })
                .ExpectMessage(ui::MsgIcon::Information, "Cadastro de endereços", "Endereço adicionado com sucesso");
            QTest::mouseClick(j->findChild<QToolButton*>("spdAdicionarEndereco"), Qt::LeftButton);
            ASSERT_TRUE(dialogos.Done());
            DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras(produtos[0]));
            Digitar(Controle<QLineEdit>(j, "edtQtde"), "2");
            Digitar(Controle<QLineEdit>(j, "edtPrazoEntrega"), "5");
            Digitar(Controle<QLineEdit>(j, "edtCodSubst"), "CLI-77");
            Tecla(Controle<QLineEdit>(j, "edtCodSubst"), Qt::Key_Return);
            ASSERT_TRUE(dialogos.Done());
            id = Id(*j);
            ASSERT_NE(id, 0);
            QTableView& g = *Grade(*j);
            ASSERT_EQ(g.model()->rowCount(), 1);
            EXPECT_EQ(Celula(g, 0, QString::fromUtf8("Cód. Substituido")), "CLI-77");
            EXPECT_EQ(Celula(g, 0, "Prazo Entrega"), "5 Dias");
            EXPECT_EQ(Item(id, 1, "prazo_entrega || '|' || cod_substituido"), "5|CLI-77");
            // The delivery term of the row, typed into its cell.
            DigitarCelula(g, 0, "Prazo Entrega", "10");
            EXPECT_EQ(Item(id, 1, "prazo_entrega"), "10");
            EXPECT_EQ(Celula(g, 0, "Prazo Entrega"), "10 Dias");
            dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad",
                                             "Valor inválido. Deve estar entre 0 (Imediata) e 365 (Dias).");
            DigitarCelula(g, 0, "Prazo Entrega", "366");
            ASSERT_TRUE(dialogos.Done());
            EXPECT_EQ(Item(id, 1, "prazo_entrega"), "10");

            // F8 on the carrier page: "Salvar (F8)" first; declined, the conditions open.
            Controle<QTabWidget>(j, "pgcEntrega")->setCurrentIndex(1);
            dialogos.ExpectQuestion("Salvar orçamento", "Confirma o fechamento da janela de lançamento de orçamento?",
                                    ui::mrNo);
            Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
            Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
            ASSERT_TRUE(dialogos.Done());
            EXPECT_TRUE(Controle<QFrame>(j, "pnlCondComerc")->isVisible());
            EXPECT_TRUE(Controle<QPlainTextEdit>(j, "memCondicoes")->hasFocus());
            Capturar(*j, "Grade-orcamento");
            QTest::mouseClick(Controle<QPushButton>(j, "btnOKCondComerc"), Qt::LeftButton);

            // Saved: the quote goes to the delivery platform.
            dialogos
                .ExpectQuestion("Salvar orçamento", "Confirma o fechamento da janela de lançamento de orçamento?",
                                ui::mrYes)
                .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Orçamento", "anote o Nº do Orçamento")
                .ExpectMessage(ui::MsgIcon::Information, "Controle de entregas",
                               "Operação realizada com sucesso. Transação No.: 4321");
            Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
            Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
            QApplication::processEvents();
            ASSERT_TRUE(dialogos.Done());

            // Opened again, the row says its delivery term as it said when posted.
            principal.AbrirPedidoNaJanela('O', id, true);
            QApplication::processEvents();
            TfrmPedido* aberto = Ativa<TfrmPedido>(principal);
            ASSERT_NE(aberto, nullptr);
            ASSERT_EQ(Id(*aberto), id);
            ASSERT_EQ(Grade(*aberto)->model()->rowCount(), 1);
            EXPECT_EQ(Celula(*Grade(*aberto), 0, "Prazo Entrega"), "10 Dias");
            aberto->Encerrar();
        },
        "EnviarOrcamentoRendiva=1\n");
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(id, 0);
    EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", id}}), "P");
    EXPECT_EQ(Texto("select rendiva_transacao_id from roderad where id = :id", {{"id", id}}), "4321");
    std::lock_guard<std::mutex> trava(m);
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_EQ(envios[0].Target, "/orders/delivery/new/");
}

// "Cancelar Item" proposes the item of the grid's current row, never item 0.
TEST_F(GradeItensProgramaTest, CancellingAnItemProposesTheCurrentRow) {
    const std::int32_t id = DAVAberto(2);
    ASSERT_NE(id, 0);
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> propostos;
    QStringList itens;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = AbrirDAV(dialogos, principal, id);
        ASSERT_TRUE(dialogos.Done());
        ASSERT_NE(j, nullptr);
        QTableView& g = *Grade(*j);
        ASSERT_GE(g.model()->rowCount(), 2);
        itens = Itens(g);
        for (int linha : {1, 0}) {
            ClicarCelula(g, linha, QString::fromUtf8("Descrição"));
            dialogos.ExpectDialog("frmDlgCancelarItem", [&](QDialog& d) {
                propostos.push_back(Controle<forms::TqvEdit>(d, "edtNumItem")->Text());
                d.reject();
            });
            ClicarBotao(*Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actCancelarItem"));
            ASSERT_TRUE(dialogos.Done());
        }
    });
    EXPECT_TRUE(dialogos.Done());
    ASSERT_GE(itens.size(), 2);
    const auto numero = [](const QString& item) { return std::to_string(item.toInt()); };
    EXPECT_EQ(propostos, (std::vector<std::string>{numero(itens[1]), numero(itens[0])}));
}

// A product code typed into a row's "Produto" cell and Enter changes the
// row's product as one picked in the search does; a code that names no
// product is refused in words and the row keeps its product.
TEST_F(GradeItensProgramaTest, AProductCodeTypedIntoTheGridChangesTheRowsProduct) {
    const std::int32_t id = DAVAberto(2);
    ASSERT_NE(id, 0);
    const std::int32_t item =
        Valor("select min(item_id) from itemspedido where pedido_id = :id and status = 'E'", {{"id", id}}).AsInteger();
    std::string novo;
    for (const std::string& p : Produtos(8))
        if (Texto("select count(*) from itemspedido where pedido_id = :id and produto_id = :p",
                  {{"id", id}, {"p", p}}) == "0") {
            novo = p;
            break;
        }
    ASSERT_FALSE(novo.empty());
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = AbrirDAV(dialogos, principal, id);
        ASSERT_TRUE(dialogos.Done());
        ASSERT_NE(j, nullptr);
        QTableView& g = *Grade(*j);
        int linha = -1;
        for (int l = 0; l < g.model()->rowCount(); ++l)
            if (Celula(g, l, QString::fromUtf8("Nº Item")).toInt() == item) linha = l;
        ASSERT_GE(linha, 0);
        // Typed over the cell: the first key opens its box.
        auto digitar = [&](const QString& codigo) {
            ClicarCelula(g, linha, "Produto");
            QTest::keyClicks(&g, codigo.left(1));
            auto* caixa = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            if (!caixa || !g.isAncestorOf(caixa)) return falhas.push_back("the product cell opens its box");
            QTest::keyClicks(caixa, codigo.mid(1));
            QTest::keyClick(caixa, Qt::Key_Return);
            QApplication::processEvents();
        };
        dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad", "Produto não cadastrado. Código: ZZ9999");
        digitar("zz9999");
        if (!dialogos.Done()) falhas.push_back("an unknown code is refused in words");
        if (Celula(g, linha, "Produto").toStdString() == "ZZ9999") falhas.push_back("the refused code stays out");
        digitar(QString::fromStdString(novo));
        if (Celula(g, linha, "Produto").toStdString() != novo)
            falhas.push_back("the row shows " + Celula(g, linha, "Produto").toStdString() + ", not " + novo);
    });
    Conferir(falhas, dialogos);
    EXPECT_EQ(Item(id, item, "produto_id"), novo) << "the row's new product is stored";
}

}  // namespace
}  // namespace grade_itens_teste
