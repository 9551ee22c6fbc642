#include "ui/RegraTexto.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>
#include <memory>

#include "support/ui/GestosTexto.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogs.h"

namespace {

using ui::TextoDaCaixa;

// The rule on its own: plain forms, line breaks of a one-line box, capitals.
TEST(RegraTexto, TheTextABoxTakes) {
    const struct {
        const char* nome;
        QString texto;
        bool umaLinha, maiusculas;
        QString fica, recusados;
    } casos[] = {
        {"typographic quotes and dashes",
         QString::fromUtf8("O’BRIEN — “CASA” ‘X’"),
         true,
         false,
         QString::fromUtf8("O'BRIEN - \"CASA\" 'X'"),
         {}},
        {"latin-1 stays", QString::fromUtf8("ação ÿ ß"), true, false, QString::fromUtf8("ação ÿ ß"), {}},
        {"line breaks and tabs of a one-line box",
         "CARLOS\r\nEDUARDO\nLIMA\tME\rX",
         true,
         false,
         "CARLOS EDUARDO LIMA ME X",
         {}},
        {"a memo keeps its line breaks", "linha 1\r\nlinha\t2\n", false, false, "linha 1\r\nlinha\t2\n", {}},
        {"capitals, latin-1's",
         QString::fromUtf8("joão d’ávila ÿ ß"),
         true,
         true,
         QString::fromUtf8("JOÃO D'ÁVILA ÿ ß"),
         {}},
        {"no plain form", QString::fromUtf8("R€ 5™ €"), true, false, "R 5 ", QString::fromUtf8("€™")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const ui::TTextoDaCaixa r = TextoDaCaixa(c.texto, c.umaLinha, c.maiusculas);
        EXPECT_EQ(r.texto, c.fica);
        EXPECT_EQ(r.recusados, c.recusados);
    }
}

// The application's filter holds every box, whatever made it: Ctrl+V, a typed
// key and the box's own "Colar" reach it through the rule; a refused
// character is said in words naming the box, which keeps what it had.
class RegraTextoFiltro : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        filtro_ = std::make_unique<ui::TRegraTexto>();
        qApp->installEventFilter(filtro_.get());
        auto* g = new QGridLayout(&janela);
        auto* rotulo = new QLabel("&Nome:", &janela);
        nome = new QLineEdit(&janela);
        rotulo->setBuddy(nome);
        g->addWidget(rotulo, 0, 0);
        g->addWidget(nome, 0, 1);
        maiusculas = new QLineEdit(&janela);
        ui::EscreverMaiusculas(maiusculas);
        g->addWidget(maiusculas, 1, 1);
        memo = new QPlainTextEdit(&janela);
        memo->setPlaceholderText("Observações");
        g->addWidget(memo, 2, 1);
        janela.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    }
    void TearDown() override { qApp->removeEventFilter(filtro_.get()); }
    // Keys typing each character (beyond ASCII too), as a keyboard sends them.
    static void Teclar(QWidget* caixa, const QString& texto) {
        caixa->setFocus();
        for (const QChar c : texto) {
            QKeyEvent aperta(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(caixa, &aperta);
            QKeyEvent solta(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(caixa, &solta);
        }
    }
    static void Colar(QWidget* caixa, const QString& texto) {
        QApplication::clipboard()->setText(texto);
        caixa->setFocus();
        QTest::keyClick(caixa, Qt::Key_V, Qt::ControlModifier);
    }
    QWidget janela;
    QLineEdit* nome = nullptr;
    QLineEdit* maiusculas = nullptr;
    QPlainTextEdit* memo = nullptr;

private:
    std::unique_ptr<ui::TRegraTexto> filtro_;
};

TEST_F(RegraTextoFiltro, PastedAndTypedTextsGoThroughTheRule) {
    ui::test::ScriptedDialogs dialogos;
    Colar(nome, QString::fromUtf8("O’BRIEN —\r\n“CASA”"));
    EXPECT_EQ(nome->text(), "O'BRIEN - \"CASA\"");
    EXPECT_TRUE(nome->isModified());
    Colar(maiusculas, QString::fromUtf8("joão\tda silva"));
    EXPECT_EQ(maiusculas->text(), QString::fromUtf8("JOÃO DA SILVA"));
    Teclar(maiusculas, QString::fromUtf8(" é"));
    EXPECT_EQ(maiusculas->text(), QString::fromUtf8("JOÃO DA SILVA É"));
    Colar(memo, QString::fromUtf8("linha ‘um’\nlinha – dois"));
    EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("linha 'um'\nlinha - dois"));
    // A text the rule leaves as it is goes in by the box's own paste.
    nome->clear();
    Colar(nome, "ANA");
    EXPECT_EQ(nome->text(), "ANA");
}

// Another door of a paste: the box's own menu ("Colar").
TEST_F(RegraTextoFiltro, TheBoxsMenuPastesThroughTheRuleToo) {
    ui::test::ScriptedDialogs dialogos;
    QApplication::clipboard()->setText(QString::fromUtf8("ana\r\nd’ávila"));
    nome->setFocus();
    QContextMenuEvent menuEvento(QContextMenuEvent::Mouse, QPoint(5, 5), nome->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(nome, &menuEvento);
    QMenu* menu = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) menu = m;
    ASSERT_NE(menu, nullptr);
    QAction* colar = nullptr;
    const QString atalho = "\t" + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* a : menu->actions())
        if (a->text().endsWith(atalho)) colar = a;
    ASSERT_NE(colar, nullptr);
    colar->trigger();
    menu->close();
    EXPECT_EQ(nome->text(), QString::fromUtf8("ana d'ávila"));
}

TEST_F(RegraTextoFiltro, ACharacterWithoutAPlainFormIsRefusedInWordsNamingTheBox) {
    ui::test::ScriptedDialogs dialogos;
    nome->setText("ANA");
    dialogos.ExpectError(
        "O campo \"Nome\" não aceita \"€\": o banco de dados não grava esse caractere. Troque-o por outro.");
    Colar(nome, QString::fromUtf8("LOJA € 10"));
    EXPECT_EQ(nome->text(), "ANA");
    dialogos.ExpectError(
        "O campo \"Observações\" não aceita \"€\", \"™\": o banco de dados não grava esses caracteres. Troque-os por "
        "outros.");
    Colar(memo, QString::fromUtf8("€ ™"));
    EXPECT_EQ(memo->toPlainText(), "");
    // A key typing it, the same.
    dialogos.ExpectError(
        "O campo \"Nome\" não aceita \"€\": o banco de dados não grava esse caractere. Troque-o por outro.");
    nome->setFocus();
    Teclar(nome, QString::fromUtf8("€"));
    EXPECT_EQ(nome->text(), "ANA");
}

// What a clerk drags or middle-clicks in from another program: a dash, a
// typographic apostrophe and quotes, a tab and a line break.
const QString kTrazido = QString::fromUtf8("Ana—O’Neil\tSilva\n“x”");

// A drop is held by the rule like a paste, and lands where it was dropped:
// the source is told the text was taken.
TEST_F(RegraTextoFiltro, DroppedTextsGoThroughTheRule) {
    ui::test::ScriptedDialogs dialogos;
    const struct {
        const char* nome;
        QWidget* caixa;
        QString tinha, solto, fica;
    } casos[] = {
        {"a line", nome, "", kTrazido, "Ana-O'Neil Silva \"x\""},
        {"a line, dropped before its text", nome, "FIM", kTrazido, "Ana-O'Neil Silva \"x\"FIM"},
        {"a line in capitals", maiusculas, "", kTrazido, "ANA-O'NEIL SILVA \"X\""},
        {"a memo, dropped before its text", memo, "fim", kTrazido, "Ana-O'Neil\tSilva\n\"x\"fim"},
        {"a text the rule leaves as it is", nome, "FIM", "ANA ", "ANA FIM"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (auto* le = qobject_cast<QLineEdit*>(c.caixa)) {
            le->setText(c.tinha);
            le->setCursorPosition(static_cast<int>(c.tinha.size()));
        } else {
            memo->setPlainText(c.tinha);
            memo->moveCursor(QTextCursor::End);
        }
        const ui::test::TSoltura r = ui::test::Soltar(c.caixa, c.solto, QPoint(1, 1));
        const QString fica = c.caixa == memo ? memo->toPlainText() : static_cast<QLineEdit*>(c.caixa)->text();
        EXPECT_EQ(fica.toStdString(), c.fica.toStdString());
        EXPECT_TRUE(r.aceita);
        EXPECT_EQ(r.acao, Qt::CopyAction);
    }
}

// A dropped text holding a character without a plain form is refused in
// words; the box keeps what it had and the source is told it was not taken,
// so a move keeps the text where it came from.
TEST_F(RegraTextoFiltro, ARefusedDropIsNotTakenFromItsSource) {
    ui::test::ScriptedDialogs dialogos;
    for (QWidget* caixa : {static_cast<QWidget*>(nome), static_cast<QWidget*>(memo)}) {
        SCOPED_TRACE(caixa == memo ? "memo" : "line");
        nome->setText("ANA");
        memo->setPlainText("ana");
        dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Erro", "não aceita \"€\"");
        const ui::test::TSoltura r =
            ui::test::Soltar(caixa, QString::fromUtf8("LOJA € 10"), QPoint(1, 1), Qt::MoveAction);
        EXPECT_TRUE(dialogos.Done());
        EXPECT_EQ(nome->text(), "ANA");
        EXPECT_EQ(memo->toPlainText(), "ana");
        EXPECT_FALSE(r.aceita);
    }
}

// A middle click pastes the system's selection (X11's primary selection)
// through the rule, where the click was. The platform the tests run on has no
// selection: the filter here reads one the test sets (support/ui/GestosTexto.h).
TEST_F(RegraTextoFiltro, AMiddleClickPastesTheSelectionThroughTheRule) {
    ui::test::ScriptedDialogs dialogos;
    ui::test::TRegraComSelecao regra;
    qApp->installEventFilter(&regra);
    const struct {
        const char* nome;
        QWidget* caixa;
        QString tinha, selecao, fica;
        const char* recusa;
    } casos[] = {
        {"a line, clicked before its text", nome, "FIM", kTrazido, "Ana-O'Neil Silva \"x\"FIM", nullptr},
        {"a line in capitals", maiusculas, "", kTrazido, "ANA-O'NEIL SILVA \"X\"", nullptr},
        {"a memo, clicked before its text", memo, "fim", kTrazido, "Ana-O'Neil\tSilva\n\"x\"fim", nullptr},
        {"refused in a line", nome, "ANA", QString::fromUtf8("LOJA € 10"), "ANA", "não aceita \"€\""},
        {"refused in a memo", memo, "ana", QString::fromUtf8("LOJA € 10"), "ana", "não aceita \"€\""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        regra.selecao = c.selecao;
        if (auto* le = qobject_cast<QLineEdit*>(c.caixa)) {
            le->setText(c.tinha);
            le->setCursorPosition(static_cast<int>(c.tinha.size()));
        } else {
            memo->setPlainText(c.tinha);
            memo->moveCursor(QTextCursor::End);
        }
        if (c.recusa) dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Erro", c.recusa);
        QTest::mouseClick(ui::test::AlvoDoMouse(c.caixa), Qt::MiddleButton, Qt::NoModifier, QPoint(1, 1));
        EXPECT_TRUE(dialogos.Done());
        const QString fica = c.caixa == memo ? memo->toPlainText() : static_cast<QLineEdit*>(c.caixa)->text();
        EXPECT_EQ(fica.toStdString(), c.fica.toStdString());
    }
    qApp->removeEventFilter(&regra);
}

TEST_F(RegraTextoFiltro, ABoxThatTakesNoTypingAndAPasswordAreLeftAlone) {
    ui::test::ScriptedDialogs dialogos;
    nome->setEchoMode(QLineEdit::Password);
    EXPECT_EQ(ui::CaixaDeTexto(nome), nullptr);
    nome->setEchoMode(QLineEdit::Normal);
    nome->setReadOnly(true);
    EXPECT_EQ(ui::CaixaDeTexto(nome), nullptr);
    nome->setReadOnly(false);
    EXPECT_EQ(ui::CaixaDeTexto(nome), nome);
    EXPECT_EQ(ui::CaixaDeTexto(memo->viewport()), memo);
}

}  // namespace
