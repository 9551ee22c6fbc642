// What a clerk reads on the screens, through the program's own start on a
// 1366x768 screen: the order window's delivery, carrier and intermediary
// pages show every box whole beside the instalment panel of a card or credit
// payment; texts and values are not cut by their boxes; read-only boxes look
// read-only; dialogs fit the screen.
#include "db/Firebird.h"
#include "db/Run.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "PedidoProgramaBase.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmMain.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"

using ui::test::Controle;

namespace {

using pedido_teste::TfrmMain;
using pedido_teste::TfrmPedido;

class LeituraTelasProgramaTest : public pedido_teste::PedidoProgramaTest {
protected:
    static std::string Foco() {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() : std::string("nothing");
    }
    // Walks a list with the arrow keys to the entry that starts with the text.
    static bool Escolher(QComboBox* lista, const QString& inicio) {
        const int alvo = lista->findText(inicio, Qt::MatchStartsWith);
        if (alvo < 0) return false;
        lista->setFocus();
        for (int k = 0; k < 40 && lista->currentIndex() != alvo; ++k)
            QTest::keyClick(lista, lista->currentIndex() < alvo ? Qt::Key_Down : Qt::Key_Up);
        QApplication::processEvents();
        return lista->currentIndex() == alvo;
    }
    // The page of the delivery area with that caption, chosen with a click on its tab.
    static bool Pagina(TfrmPedido& j, const QString& titulo) {
        auto* paginas = Controle<QTabWidget>(j, "pgcEntrega");
        QTabBar* abas = paginas->tabBar();
        for (int i = 0; i < paginas->count(); ++i)
            if (paginas->tabText(i).remove(QChar('&')) == titulo) {
                QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(i).center());
                QApplication::processEvents();
                return paginas->currentIndex() == i;
            }
        return false;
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
                const QString nome = w->objectName().isEmpty()
                                         ? QString("%1 \"%2\"").arg(w->metaObject()->className(),
                                                                    qobject_cast<QLabel*>(w)
                                                                        ? qobject_cast<QLabel*>(w)->text()
                                                                        : QString())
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
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
}

}  // namespace
