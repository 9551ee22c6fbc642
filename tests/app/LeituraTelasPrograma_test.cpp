// What a clerk reads on the screens, through the program's own start on a
// 1366x768 screen: the order window's delivery, carrier and intermediary
// pages show every box whole beside the instalment panel of a card or credit
// payment; texts and values are not cut by their boxes; read-only boxes look
// read-only; dialogs fit the screen.
#include "db/Firebird.h"
#include "db/Run.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "PedidoProgramaBase.h"
#include "forms/fmDlgPesquisa.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmMain.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"

using ui::test::Controle;

namespace {

using pedido_teste::TfrmMain;
using pedido_teste::TfrmPedido;

// A company customer with a broker and without an NF-e e-mail (its DAV is
// an NF and shows the e-mail warning), with a long fantasy name.
constexpr std::int32_t kCliente = 20;
constexpr const char* kFantasia = "AUTO PECAS E FERRAGENS RAFAEL BEZERRA VIEIRA ME";

class LeituraTelasProgramaTest : public pedido_teste::PedidoProgramaTest {
public:
    static void SetUpTestSuite() {
        ProgramaTest::SetUpTestSuite();
        Gravar("update tabparam set emite_nfe = 'T', usarsenhaparavendedor = 'F'");
        Gravar("update cliente set corretor_id = 6, email_nfe = null, aapelido = :f where acodcliente = :c",
               {{"c", kCliente}, {"f", std::string(kFantasia)}});
        // A service the clerk describes.
        Gravar("update produtos set tipoproduto = '3' where acodproduto = '000021'");
        // The store's method of own deliveries, paid in cash to its deliverer.
        Gravar(
            "insert into formas_pgto (codigo, descricao, flags, a_vista, is_cash, permite_troco, tipo_doc, "
            "nprzmedmin, nprzmedmax) values ('82', 'DELIVERY', 5, 'T', 'T', 'T', 'O', 0, 0)");
    }

protected:
    // A new quote for a consumer typed by name, salesperson 1.
    static TfrmPedido* OrcamentoDeConsumidor(TfrmMain& principal) {
        Menu(principal, roderad::TEntradaMenu::LancamentoOrcamento);
        TfrmPedido* j = JanelaAtiva(principal);
        if (!j) return nullptr;
        Digitar(Controle<QLineEdit>(j, "dbeNomeCliente"), "CONSUMIDOR DO ORCAMENTO");
        DigitarETab(Controle<QLineEdit>(j, "dbeVendedor"), "1");
        return j;
    }
    // Why the text a box shows does not fit its room ("" when it does): a
    // line box's text area, a list's text field, a label's width.
    static std::string Cortado(QWidget* w) {
        if (!w) return "no such box";
        QString texto;
        int largura = 0;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            texto = e->text();
            QStyleOptionFrame op;
            op.initFrom(e);
            op.rect = e->rect();
            op.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &op, e) : 0;
            const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &op, e);
            // The box keeps two pixels each side and the cursor's width.
            largura = r.width() - e->textMargins().left() - e->textMargins().right() - 2 * 2 - 1;
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            texto = c->currentText();
            QStyleOptionComboBox op;
            op.initFrom(c);
            op.editable = c->isEditable();
            op.frame = c->hasFrame();
            op.subControls = QStyle::SC_All;
            largura = c->style()->subControlRect(QStyle::CC_ComboBox, &op, QStyle::SC_ComboBoxEditField, c).width();
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            texto = l->text().remove(QChar('&'));
            largura = l->contentsRect().width() - 2 * l->margin() - l->indent();
        } else {
            return "not a box with a text";
        }
        if (!w->isVisible()) return "\"" + texto.toStdString() + "\" is not shown";
        const int precisa = w->fontMetrics().horizontalAdvance(texto);
        if (precisa <= largura) return "";
        return "\"" + texto.toStdString() + "\" needs " + std::to_string(precisa) + " px, has " +
               std::to_string(largura);
    }
    // Whether the widget lies wholly inside each of its parents and its window
    // wholly on the screen.
    static bool Inteira(QWidget& w) {
        for (QWidget* pai = w.parentWidget(); pai; pai = pai->parentWidget())
            if (!pai->rect().contains(QRect(w.mapTo(pai, QPoint(0, 0)), w.size()))) return false;
        QWidget* janela = w.window();
        return janela->screen() && janela->screen()->geometry().contains(janela->frameGeometry());
    }
    // The boxes of a page a clerk reads or types into that are not whole on
    // the screen without scrolling: each lies wholly inside the page's
    // visible area and nothing of it is covered or clipped.
    static std::vector<std::string> CaixasCortadas(QWidget& pagina) {
        std::vector<std::string> cortadas;
        QWidget* vista = &pagina;
        if (auto* rolagem = qobject_cast<QAbstractScrollArea*>(&pagina)) vista = rolagem->viewport();
        const QRect area(QPoint(0, 0), vista->size());
        for (QWidget* w : pagina.findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QToolButton*>(w) &&
                !qobject_cast<QCheckBox*>(w) && !qobject_cast<QLabel*>(w))
                continue;
            if (qobject_cast<QLineEdit*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())) continue;
            if (w->objectName().startsWith("qt_")) continue;
            const QRect r(w->mapTo(vista, QPoint(0, 0)), w->size());
            const QRegion visivel = w->visibleRegion();
            if (!area.contains(r) || visivel != QRegion(w->rect())) {
                const QString nome =
                    w->objectName().isEmpty()
                        ? QString("%1 \"%2\"")
                              .arg(w->metaObject()->className(),
                                   qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text() : QString())
                        : w->objectName();
                cortadas.push_back(QString("%1 at %2,%3 %4x%5 in %6x%7")
                                       .arg(nome)
                                       .arg(r.x())
                                       .arg(r.y())
                                       .arg(r.width())
                                       .arg(r.height())
                                       .arg(area.width())
                                       .arg(area.height())
                                       .toStdString());
            }
        }
        return cortadas;
    }
};

// With each payment method of the demo, the delivery, carrier and
// intermediary pages of a DAV show every box whole: a card or credit payment
// brings the instalment panel, and the pages keep room for their boxes.
TEST_F(LeituraTelasProgramaTest, DeliveryPagesShowEveryBoxBesideTheInstalments) {
    struct TForma {
        const char* codigo;
        bool parcelas;
    };
    const std::vector<TForma> formas = {{"04", true}, {"03", true}, {"00", false}, {"06", false}};
    const std::vector<QString> paginas = {"Entrega (Ctrl+E)", "Transportadora", "Intermediador"};
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        for (const TForma& forma : formas) {
            TfrmPedido* j = NovoDAV(principal);
            if (!j) return falhas.push_back("no DAV window");
            DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), "4");
            if (!Escolher(Controle<QComboBox>(j, "cboFormasPgto"), forma.codigo))
                return falhas.push_back(std::string(forma.codigo) + " is offered");
            Tecla(Controle<QComboBox>(j, "cboFormasPgto"), Qt::Key_Tab);
            auto* parcelas = j->findChild<QGroupBox*>("pnlCheques");
            if ((parcelas && parcelas->isVisible()) != forma.parcelas)
                falhas.push_back(std::string(forma.codigo) + ": the instalment panel shows " +
                                 (forma.parcelas ? "" : "not ") + "with this method");
            for (const QString& titulo : paginas) {
                if (!Pagina(*j, titulo)) {
                    falhas.push_back("no page " + titulo.toStdString());
                    continue;
                }
                QWidget* pagina = Controle<QTabWidget>(j, "pgcEntrega")->currentWidget();
                Capturar(*j, std::string("DAV-") + forma.codigo + "-" + titulo.left(5).toStdString());
                for (const std::string& c : CaixasCortadas(*pagina))
                    falhas.push_back(std::string(forma.codigo) + " " + titulo.toStdString() + ": " + c);
                // Nothing to scroll: the page holds its boxes.
                if (auto* rolagem = qobject_cast<QAbstractScrollArea*>(pagina))
                    for (QScrollBar* barra : {rolagem->horizontalScrollBar(), rolagem->verticalScrollBar()})
                        if (barra->isVisible())
                            falhas.push_back(std::string(forma.codigo) + " " + titulo.toStdString() +
                                             ": the page scrolls");
                // The page itself is whole inside each of its parents, up to the screen.
                if (!Inteira(*pagina))
                    falhas.push_back(std::string(forma.codigo) + " " + titulo.toStdString() +
                                     ": the page is not whole on the screen");
            }
            j->Encerrar();
            QApplication::processEvents();
        }
    });
    Conferir(falhas, dialogos);
}

// What a clerk reads in the order window is whole in its box: the e-mail
// warning, the broker's name, the delivery street, the
// intermediary's name and CPF/CNPJ, the presence indicator of a read-only
// order; boxes nothing can be typed into look read-only; the order's history
// shows its rows.
TEST_F(LeituraTelasProgramaTest, TheOrderWindowShowsItsTextsWhole) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    auto conferir = [&](const std::string& onde, QWidget* w) {
        const std::string c = Cortado(w);
        if (!c.empty()) falhas.push_back(onde + ": " + c);
    };
    std::int32_t id = 0;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falhas.push_back("no DAV window");
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(kCliente));
        QApplication::processEvents();
        auto* aviso = j->findChild<QLabel*>("lblAvisoEmail");
        for (int k = 0; k < 30 && aviso && !aviso->isVisible(); ++k) QTest::qWait(100);
        Capturar(*j, "Leitura-DAV-cabecalho");
        conferir("the e-mail warning", aviso);
        conferir("the broker's name", j->findChild<QLineEdit*>("edtNomeCorretor"));
        // Boxes nothing is typed into, in the window's colour as a read-only order's boxes.
        const QColor fundo = j->palette().color(QPalette::Window);
        for (const char* nome : {"edtPesoBruto", "edtPesoLiq", "edtVrCreditoDisponivel"}) {
            auto* e = j->findChild<QLineEdit*>(nome);
            if (!e || !e->isReadOnly() || e->palette().color(QPalette::Base) != fundo)
                falhas.push_back(std::string(nome) + " looks read-only");
        }

        // Own delivery: the customer's registered address, and its street.
        Pagina(*j, "Entrega (Ctrl+E)");
        if (!Escolher(Controle<QComboBox>(j, "cboTipoEntrega"), "Entrega")) falhas.push_back("own delivery is offered");
        Tecla(Controle<QComboBox>(j, "cboTipoEntrega"), Qt::Key_Tab);
        conferir("the delivery street", j->findChild<QLineEdit*>("edtEndereco"));
        Capturar(*j, "Leitura-DAV-entrega");
        // Back to the counter, so the item needs no delivery method.
        Escolher(Controle<QComboBox>(j, "cboTipoEntrega"), QString::fromUtf8("Balcão"));
        Tecla(Controle<QComboBox>(j, "cboTipoEntrega"), Qt::Key_Tab);

        // Intermediary 1, by its code.
        Pagina(*j, "Intermediador");
        auto* intermediador = j->findChild<QLineEdit*>("edtCodIntermed");
        if (intermediador && intermediador->isEnabled() && !intermediador->isReadOnly()) {
            DigitarETab(intermediador, "1");
            conferir("the intermediary's name", j->findChild<QLineEdit*>("edtNomeIntermed"));
            conferir("the intermediary's CPF/CNPJ", j->findChild<QLineEdit*>("edtCpfCnpjIntermed"));
        } else {
            falhas.push_back("the intermediary's code is typed");
        }
        Capturar(*j, "Leitura-DAV-intermediador");

        // The first item saves the DAV; its history shows in "Informações".
        Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
        DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras(Produtos(1).at(0)));
        Tecla(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);
        id = Id(*j);
        if (id == 0) return falhas.push_back("the item saves the DAV (focus on " + Foco() + ")");
        dialogos.ExpectDialog("frmDlgInfoPedidoOS", [&](QDialog& d) {
            auto* paginas = d.findChild<QTabWidget*>();
            for (int i = 0; paginas && i < paginas->count(); ++i)
                if (paginas->tabText(i).remove(QChar('&')) == QString::fromUtf8("Histórico"))
                    paginas->setCurrentIndex(i);
            QApplication::processEvents();
            Capturar(d, "Leitura-Informacoes-Historico");
            // The order's number with its ten digits, as every other window shows it.
            const std::string numero =
                rtl::Format("%.10d", Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger());
            if (auto* caixa = d.findChild<QLineEdit*>("edt_pedido_numero"); !caixa)
                falhas.push_back("the information shows the order's number");
            else if (caixa->text().toStdString() != numero)
                falhas.push_back("the information's number " + caixa->text().toStdString() + ", not " + numero);
            auto* grade = d.findChild<QTableView*>("dbgHistorico");
            const int linhas = grade ? grade->viewport()->height() / grade->verticalHeader()->defaultSectionSize() : 0;
            if (linhas < 5)
                falhas.push_back("the history grid shows " + std::to_string(linhas) + " rows, not 5 or more");
            d.reject();
        });
        Controle<QAction>(j, "actInfoPedido")->trigger();
        QApplication::processEvents();
        j->Encerrar();
        QApplication::processEvents();

        // Opened read-only, the presence indicator reads whole.
        principal.AbrirPedidoNaJanela('V', id, true);
        QApplication::processEvents();
        TfrmPedido* leitura = JanelaAtiva(principal);
        if (!leitura) return falhas.push_back("the DAV opens read-only");
        Capturar(*leitura, "Leitura-DAV-somente-leitura");
        conferir("the read-only presence indicator", leitura->findChild<QComboBox*>("cboIndPres"));
        conferir("the read-only broker's name", leitura->findChild<QLineEdit*>("edtNomeCorretor"));
        leitura->Encerrar();
    });
    Conferir(falhas, dialogos);
}

// The dialogs and windows around the order: "Cadastro de endereços" shows no
// country and marks its required fields; a bound box of "Cadastro de
// Clientes" shows a long value from its start; "Estatísticas do Produto"
// stands whole on the screen, title bar included.
TEST_F(LeituraTelasProgramaTest, DialogsStandWholeAndSayWhatTheyAsk) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        // A consumer's quote: "+" of the delivery page registers an address.
        TfrmPedido* j = OrcamentoDeConsumidor(principal);
        if (!j) return falhas.push_back("no quote window");
        Controle<QTabWidget>(j, "pgcEntrega")->setCurrentIndex(0);
        dialogos.ExpectDialog("frmDlgCadEnderecos", [&](QDialog& d) {
            Capturar(d, "Leitura-CadEnderecos");
            QStringList rotulos;
            for (QLabel* l : d.findChildren<QLabel*>()) {
                if (!l->isVisible()) continue;
                rotulos << l->text();
                if (l->text().startsWith(QString::fromUtf8("País"))) falhas.push_back("\"País\" shows without a box");
                if (l->buddy() && !l->buddy()->isVisible())
                    falhas.push_back("the label " + l->text().toStdString() + " shows without its box");
            }
            for (const char* r : {"CEP*:", "Cidade*:", "UF*:", "Logradouro*:", "Bairro*:", "Número*:", "Tipo*:",
                                  "Nome Local*:", "* Preenchimento obrigatório"})
                if (!rotulos.contains(QString::fromUtf8(r))) falhas.push_back(std::string("no label ") + r);
            d.reject();
        });
        QTest::mouseClick(j->findChild<QToolButton*>("spdAdicionarEndereco"), Qt::LeftButton);
        QApplication::processEvents();
        j->Encerrar();
        QApplication::processEvents();

        // "Cadastro de Clientes": the fantasy name read from its start.
        Menu(principal, roderad::TEntradaMenu::CadastroClientes);
        QMdiSubWindow* sub = Controle<QMdiArea>(principal, "mdiArea")->activeSubWindow();
        if (!sub) return falhas.push_back("no Cadastro de Clientes");
        if (auto* codigo = sub->widget()->findChild<QLineEdit*>("edtCodigo")) {
            DigitarETab(codigo, QString::number(kCliente));
            auto* fantasia = sub->widget()->findChild<QLineEdit*>("edtFantasia");
            if (!fantasia || fantasia->text() != QString::fromUtf8(kFantasia))
                falhas.push_back("the customer's fantasy name shows");
            else if (fantasia->cursorPosition() != 0)
                falhas.push_back("the fantasy name is read from its start, not from position " +
                                 std::to_string(fantasia->cursorPosition()));
            Capturar(principal, "Leitura-CadClientes-fantasia");
        } else {
            falhas.push_back("no customer code box");
        }
        sub->close();
        QApplication::processEvents();

        // "Estatísticas do Produto" (Ctrl+F12 in the product search): on the screen, title bar included.
        dialogos.ExpectDialog("frmDlgPesquisaProduto", [&](QDialog& d) {
            auto& p = static_cast<forms::TfrmDlgPesquisa&>(d);
            p.edtWhat->setFocus();
            p.edtWhat->selectAll();
            QTest::keyClicks(p.edtWhat, "PRODUTO");
            QTest::mouseClick(p.btnPesquisar, Qt::LeftButton);
            QApplication::processEvents();
            p.DBGrid1->setFocus();
            dialogos.ExpectDialog("frmDlgEstatisticaProduto", [&](QDialog& e) {
                Capturar(e, "Leitura-Estatisticas");
                const QRect livre = e.screen()->availableGeometry();
                const int barra = e.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &e);
                const QRect r = e.frameGeometry();
                if (r.top() - (e.geometry().top() == r.top() ? barra : 0) < livre.top() || !livre.contains(r))
                    falhas.push_back(
                        "Estatísticas do Produto stands on the screen with its title bar, not at " +
                        QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString());
                e.reject();
            });
            QTest::keyClick(p.DBGrid1, Qt::Key_F12, Qt::ControlModifier);
            d.reject();
        });
        Menu(principal, roderad::TEntradaMenu::ConsultaProdutos);
    });
    Conferir(falhas, dialogos);
}

// A service's description is upper case as typed, and stored so; a consumer's
// name left blank is told at once.
TEST_F(LeituraTelasProgramaTest, TheServiceDescriptionIsUpperCaseAndABlankNameIsTold) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falhas.push_back("no DAV window");
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), "4");
        Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
        DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras("000021"));
        auto* servico = Controle<QLineEdit>(j, "edtDescrServ");
        if (!servico->isVisible()) return falhas.push_back("a service shows its description box");
        Digitar(servico, "troca de oleo");
        if (servico->text() != "TROCA DE OLEO")
            falhas.push_back("the service's description is upper case: " + servico->text().toStdString());
        Tecla(servico, Qt::Key_Tab);
        Tecla(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);
        id = Id(*j);
        if (id == 0) return falhas.push_back("the service saves the DAV (focus on " + Foco() + ")");
        j->Encerrar();
        QApplication::processEvents();

        // A consumer's quote whose name is emptied.
        Menu(principal, roderad::TEntradaMenu::LancamentoOrcamento);
        TfrmPedido* o = JanelaAtiva(principal);
        if (!o) return falhas.push_back("no quote window");
        auto* nome = Controle<QLineEdit>(o, "dbeNomeCliente");
        nome->setFocus(Qt::TabFocusReason);
        nome->selectAll();
        QTest::keyClick(nome, Qt::Key_Backspace);
        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Aviso", "Nome de cliente inválido.");
        Tecla(nome, Qt::Key_Tab);
        if (!dialogos.Done()) falhas.push_back("a blank consumer name is told on leaving the box");
    });
    Conferir(falhas, dialogos);
    ASSERT_NE(id, 0);
    EXPECT_EQ(Texto("select trim(descr_servico) from itemspedido where pedido_id = :id", {{"id", id}}),
              "TROCA DE OLEO");
}

// The status windows shown while the program works, with their messages.
class TJanelasStatus : public QObject {
public:
    QStringList mensagens;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->objectName() == "frmDlgStatus")
            if (auto* l = o->findChild<QLabel*>("Label1")) mensagens << l->text();
        return false;
    }
};

// A consumer's quote with an item gets a registered customer: the prices are
// worked out again under "Aguarde! Atualizando a política de preços...".
TEST_F(LeituraTelasProgramaTest, RepricingForANewCustomerShowsItsStatusWindow) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    TJanelasStatus status;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = OrcamentoDeConsumidor(principal);
        if (!j) return falhas.push_back("no quote window");
        DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras(Produtos(1).at(0)));
        Tecla(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);
        if (!j->Editor().Documento().TemItens())
            return falhas.push_back("the quote takes its item (focus on " + Foco() + ")");
        QApplication::instance()->installEventFilter(&status);
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), "4");
        QApplication::instance()->removeEventFilter(&status);
        if (j->Editor().Documento().Cabecalho().CLIENTE_ID != 4) falhas.push_back("the quote takes customer 4");
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(status.mensagens.contains(QString::fromUtf8("Aguarde! Atualizando a política de preços...")))
        << status.mensagens.join(" | ").toStdString() << " / " << rtl::JoinStrings(dialogos.Shown(), " | ");
}

// Saving a consumer's quote or pre-sale whose name was left blank (by
// posting an item, by finalising with F8, or by closing a saved pre-sale and
// saving its changes) refuses it with the save's words and sends the clerk to
// the payment list; nothing of the blank name is stored.
TEST_F(LeituraTelasProgramaTest, SavingWithABlankNameGoesBackToThePaymentList) {
    enum class TComo { Lancando, F8, Fechando };
    struct TCaso {
        const char* nome;
        roderad::TEntradaMenu menu;
        TComo como;
    };
    for (const TCaso& caso :
         {TCaso{"quote, posting an item", roderad::TEntradaMenu::LancamentoOrcamento, TComo::Lancando},
          TCaso{"pre-sale, posting an item", roderad::TEntradaMenu::LancamentoPV, TComo::Lancando},
          TCaso{"pre-sale, F8", roderad::TEntradaMenu::LancamentoPV, TComo::F8},
          TCaso{"saved pre-sale, closed with its changes saved", roderad::TEntradaMenu::LancamentoPV,
                TComo::Fechando}}) {
        SCOPED_TRACE(caso.nome);
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        std::int32_t id = -1;
        std::string foco;
        const std::int64_t antes = Valor("select count(*) from roderad").AsInt64();
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            Menu(principal, caso.menu);
            QPointer<TfrmPedido> j = JanelaAtiva(principal);
            if (!j) return falhas.push_back("no order window");
            DigitarETab(Controle<QLineEdit>(j, "dbeVendedor"), "1");
            auto* nome = Controle<QLineEdit>(j, "dbeNomeCliente");
            auto* codigo = Controle<QLineEdit>(j, "edtCodigoProduto");
            auto lancar = [&] {
                codigo->setFocus();
                DigitarETab(codigo, Barras(Produtos(1).at(0)));
                Tecla(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);
            };
            if (caso.como == TComo::Fechando) {
                // Saved first under the name the box offers.
                nome->setFocus(Qt::TabFocusReason);
                Tecla(nome, Qt::Key_Tab);
                lancar();
                if (Id(*j) == 0) return falhas.push_back("the pre-sale is saved with its item");
            }
            nome->setFocus(Qt::TabFocusReason);
            nome->selectAll();
            QTest::keyClick(nome, Qt::Key_Backspace);
            dialogos.ExpectMessage(ui::MsgIcon::Warning, "Aviso", "Nome de cliente inválido.");
            Tecla(nome, Qt::Key_Tab);
            if (caso.como == TComo::F8)
                dialogos.ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?",
                                        ui::mrYes);
            if (caso.como == TComo::Fechando)
                dialogos.ExpectMessageContaining(ui::MsgIcon::Warning, "Fechar",
                                                 "Deseja salvar as alterações realizadas?", ui::mrYes);
            dialogos.ExpectExceptionBox("Nome de cliente inválido.");
            if (caso.como == TComo::Lancando) {
                lancar();
            } else if (caso.como == TComo::F8) {
                codigo->setFocus();
                DigitarETab(codigo, Barras(Produtos(1).at(0)));
                Tecla(QApplication::focusWidget(), Qt::Key_F8);
            } else {
                Clicar(Controle<QToolBar>(j, "ToolBar")->widgetForAction(Controle<QAction>(j, "actFecha")));
            }
            QApplication::processEvents();
            if (!j) return falhas.push_back("the window stays open");
            Capturar(*j, std::string("Leitura-nome-vazio-") + caso.nome);
            foco = Foco();
            id = Id(*j);
        });
        for (const std::string& f : falhas) ADD_FAILURE() << f;
        EXPECT_TRUE(dialogos.Done()) << rtl::JoinStrings(dialogos.Shown(), " | ");
        EXPECT_EQ(foco, "cboFormasPgto");
        if (caso.como == TComo::Fechando) {
            ASSERT_GT(id, 0);
            EXPECT_EQ(Texto("select trim(nomecliente) from roderad where id = :id", {{"id", id}}), "CONSUMIDOR");
        } else {
            EXPECT_EQ(id, 0);
            EXPECT_EQ(Valor("select count(*) from roderad").AsInt64(), antes);
        }
    }
}

// The product search's similar-products grid keeps the column layout the
// user leaves (widths and order, by mouse on its titles) in its own file,
// PesquisaProdutoSemelhantes.col, as the result grid keeps its own, and
// shows it so the next time the search opens.
TEST_F(LeituraTelasProgramaTest, TheSimilarProductsGridKeepsItsColumnLayout) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString antes = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(pasta.path()));
    // The titles in the order shown, and each one's width.
    auto colunas = [](QTableView& g) {
        std::vector<std::pair<std::string, int>> r;
        const QHeaderView* h = g.horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int l = h->logicalIndex(v);
            r.emplace_back(g.model()->headerData(l, Qt::Horizontal).toString().toStdString(), h->sectionSize(l));
        }
        return r;
    };
    auto secao = [](QTableView& g, const QString& titulo) {
        for (int l = 0; l < g.model()->columnCount(); ++l)
            if (g.model()->headerData(l, Qt::Horizontal).toString() == titulo) return l;
        return -1;
    };
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::vector<std::pair<std::string, int>> deixadas, lidas;
    int porCaractere = 0;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        dialogos.ExpectDialog("frmDlgPesquisaProduto", [&](QDialog& d) {
            auto* grade = d.findChild<QTableView*>("dbgSemelhantes");
            if (!grade || !grade->isVisible()) return falhas.push_back("no similar-products grid"), d.reject();
            QHeaderView* h = grade->horizontalHeader();
            porCaractere = grade->fontMetrics().horizontalAdvance(QChar('0'));
            // "Descrição" made wider by dragging its right edge.
            const int descricao = secao(*grade, QString::fromUtf8("Descrição"));
            const int largura = h->sectionSize(descricao);
            QPoint borda(h->sectionViewportPosition(descricao) + largura - 1, h->height() / 2);
            QTest::mousePress(h->viewport(), Qt::LeftButton, {}, borda);
            QTest::mouseMove(h->viewport(), borda + QPoint(60, 0));
            QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, borda + QPoint(60, 0));
            if (h->sectionSize(descricao) <= largura) falhas.push_back("the drag widens Descrição");
            // "Código" dragged after "Descrição".
            const int codigo = secao(*grade, QString::fromUtf8("Código"));
            QPoint de(h->sectionViewportPosition(codigo) + h->sectionSize(codigo) / 2, h->height() / 2);
            QPoint para(h->sectionViewportPosition(descricao) + h->sectionSize(descricao) - 5, h->height() / 2);
            QTest::mousePress(h->viewport(), Qt::LeftButton, {}, de);
            for (int k = 1; k <= 10; ++k) QTest::mouseMove(h->viewport(), de + (para - de) * k / 10);
            QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, para);
            deixadas = colunas(*grade);
            Capturar(d, "Leitura-Semelhantes-alterada");
            d.reject();
        });
        Menu(principal, roderad::TEntradaMenu::ConsultaProdutos);
        QApplication::processEvents();
        dialogos.ExpectDialog("frmDlgPesquisaProduto", [&](QDialog& d) {
            if (auto* grade = d.findChild<QTableView*>("dbgSemelhantes")) lidas = colunas(*grade);
            Capturar(d, "Leitura-Semelhantes-reaberta");
            d.reject();
        });
        Menu(principal, roderad::TEntradaMenu::ConsultaProdutos);
    });
    QFile arquivo(pasta.filePath("PesquisaProdutoSemelhantes.col"));
    const bool gravado = arquivo.open(QIODevice::ReadOnly);
    const QString texto = gravado ? QString::fromLatin1(arquivo.readAll()) : QString();
    QDir::setCurrent(antes);
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_GE(deixadas.size(), 3u);
    // What the user left: Código now after Descrição.
    EXPECT_EQ(deixadas[0].first, "Referência");
    EXPECT_EQ(deixadas[1].first, "Descrição");
    EXPECT_EQ(deixadas[2].first, "Código");
    EXPECT_TRUE(gravado) << "PesquisaProdutoSemelhantes.col is written";
    EXPECT_TRUE(texto.startsWith("[Colunas]")) << texto.toStdString();
    EXPECT_LT(texto.indexOf("ADESCRICAO="), texto.indexOf("FILHO=")) << texto.toStdString();
    // Opened again, the grid shows that order and those widths (kept in characters).
    ASSERT_EQ(lidas.size(), deixadas.size());
    for (std::size_t i = 0; i < lidas.size(); ++i) {
        SCOPED_TRACE(deixadas[i].first);
        EXPECT_EQ(lidas[i].first, deixadas[i].first);
        EXPECT_NEAR(lidas[i].second, deixadas[i].second, porCaractere);
    }
}

// "Cadastro de Clientes" fits the main window's document area, as it opens
// and maximized: nothing of it lies behind a scroll bar, and every box of
// each page is whole.
TEST_F(LeituraTelasProgramaTest, CadastroDeClientesFitsTheDocumentArea) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        Menu(principal, roderad::TEntradaMenu::CadastroClientes);
        auto* area = Controle<QMdiArea>(principal, "mdiArea");
        QMdiSubWindow* sub = area->activeSubWindow();
        if (!sub || sub->widget()->objectName() != "frmCadClientes") return falhas.push_back("no Cadastro de Clientes");
        DigitarETab(sub->widget()->findChild<QLineEdit*>("edtCodigo"), QString::number(kCliente));
        for (const char* estado : {"as opened", "maximized"}) {
            if (std::string(estado) == "maximized") {
                // A double click on its title bar.
                const QPoint titulo(sub->width() / 2, sub->widget()->y() / 2);
                QTest::mouseMove(sub, titulo);
                QTest::mouseDClick(sub, Qt::LeftButton, {}, titulo);
                QApplication::processEvents();
                if (!sub->isMaximized()) falhas.push_back("a double click on the title bar maximizes it");
            }
            QApplication::processEvents();
            const QRect r = sub->geometry();
            if (!QRect(QPoint(0, 0), area->viewport()->size()).contains(r))
                falhas.push_back(std::string(estado) + ": the window, " + std::to_string(r.width()) + "x" +
                                 std::to_string(r.height()) + ", is not whole in the document area of " +
                                 std::to_string(area->viewport()->width()) + "x" +
                                 std::to_string(area->viewport()->height()));
            for (QScrollBar* barra : {area->horizontalScrollBar(), area->verticalScrollBar()})
                if (barra->isVisible()) falhas.push_back(std::string(estado) + ": the document area scrolls");
            auto* paginas = sub->widget()->findChild<QTabWidget*>("PageControl1");
            if (!paginas) return falhas.push_back("no pages");
            for (int i = 0; i < paginas->count(); ++i) {
                if (!paginas->isTabEnabled(i) || !paginas->isTabVisible(i)) continue;
                paginas->setCurrentIndex(i);
                QApplication::processEvents();
                const std::string titulo = paginas->tabText(i).remove(QChar('&')).toStdString();
                Capturar(principal, "Leitura-CadClientes-" + std::string(estado) + "-" + titulo);
                for (const std::string& c : CaixasCortadas(*paginas->currentWidget()))
                    falhas.push_back(std::string(estado) + " " + titulo + ": " + c);
            }
            paginas->setCurrentIndex(0);
        }
        sub->close();
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
}

// Own delivery for the demo customers with the longest street and with the
// longest registered-address entry: the entry chosen in "Endereços
// cadastrados" reads whole, and so do the street of "Endereço de Entrega" and
// the delivery type; the saved DAV holds that street.
TEST_F(LeituraTelasProgramaTest, TheDeliveryPageShowsTheRegisteredAddressAndItsStreetWhole) {
    const std::string clienteComum =
        "coalesce(bloqueado, 'F') <> 'T' and coalesce(linativo, 'F') <> 'T' and coalesce(auf, '') <> 'EX' and "
        "(acpf is not null or acgc is not null) and abairro is not null and acidade is not null";
    struct TCaso {
        const char* nome;
        std::string ordem;
    };
    const std::vector<TCaso> casos = {
        {"the longest street", "char_length(aendereco) desc, acodcliente desc"},
        {"the longest entry",
         "char_length(aendereco) + char_length(abairro) + char_length(nnumero) desc, "
         "acodcliente desc"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const std::int32_t cliente =
            Valor("select first 1 acodcliente from cliente where " + clienteComum + " order by " + caso.ordem)
                .AsInteger();
        const std::string rua = Texto("select aendereco from cliente where acodcliente = :c", {{"c", cliente}});
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        std::int32_t id = 0;
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = NovoDAV(principal);
            if (!j) return falhas.push_back("no DAV window");
            DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(cliente));
            auto* formas = Controle<QComboBox>(j, "cboFormasPgto");
            if (!Escolher(formas, "82")) return falhas.push_back("the delivery payment is offered");
            Tecla(formas, Qt::Key_Tab);
            Pagina(*j, "Entrega (Ctrl+E)");
            auto* tipo = Controle<QComboBox>(j, "cboTipoEntrega");
            if (!Escolher(tipo, QString::fromUtf8("Balcão (Entrega imediata)")))
                falhas.push_back("the counter is offered");
            else if (const std::string c = Cortado(tipo); !c.empty())
                falhas.push_back("the delivery type: " + c);
            if (!Escolher(tipo, "Entrega")) return falhas.push_back("own delivery is offered");
            Tecla(tipo, Qt::Key_Tab);
            auto* lista = Controle<QComboBox>(j, "dlcbEnderecos");
            if (!Escolher(lista, "Principal")) return falhas.push_back("the registered address is listed");
            Tecla(lista, Qt::Key_Tab);
            QApplication::processEvents();
            Capturar(*j, std::string("Leitura-DAV-endereco-") + caso.nome);
            for (auto [onde, caixa] : {std::pair<const char*, QWidget*>{"the registered address", lista},
                                       {"the delivery street", j->findChild<QLineEdit*>("edtEndereco")}})
                if (const std::string c = Cortado(caixa); !c.empty()) falhas.push_back(std::string(onde) + ": " + c);
            auto* codigo = Controle<QLineEdit>(j, "edtCodigoProduto");
            codigo->setFocus();
            DigitarETab(codigo, Barras(Produtos(1).at(0)));
            Tecla(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);
            id = Id(*j);
            if (id == 0) falhas.push_back("the item saves the DAV (focus on " + Foco() + ")");
            j->Encerrar();
        });
        for (const std::string& f : falhas) ADD_FAILURE() << f;
        EXPECT_TRUE(dialogos.Done()) << rtl::JoinStrings(dialogos.Shown(), " | ");
        ASSERT_NE(id, 0);
        EXPECT_EQ(Texto("select r.tipo_entrega || '|' || e.aendereco from roderad r join enderecos e on e.id = "
                        "r.end_entrega_id where r.id = :id",
                        {{"id", id}}),
                  "E|" + rua);
    }
}

}  // namespace
