// What every text box of the program takes, through the program's own start:
// the windows and dialogs of the main menu (the lists, the registrations, the
// order window with an item, the reports' parameters) are opened as a clerk
// opens them, every text input in them is found (QLineEdit, QPlainTextEdit,
// QTextEdit, the text editor of every editable grid cell) and a table of
// texts is brought into each, pasted, dropped and middle-clicked: none keeps
// a character the database (ISO8859_1) cannot hold, a one-line box keeps no
// line break or tab, a box that writes capitals as it is typed writes a paste
// in capitals, a character without a plain form is refused in words. No box
// is named here: one added later is held the same way.
#include "db/Firebird.h"
#include "db/Run.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "JanelasProgramaBase.h"
#include "PedidoProgramaBase.h"
#include "brevanto/dmClientesMD.h"
#include "forms/fmCadClientes.h"
#include "forms/fmDlgCadClienteSimplificado.h"
#include "forms/frEndereco.h"
#include "forms/qvButton.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmMain.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "support/ui/Controle.h"
#include "support/ui/GestosTexto.h"
#include "support/ui/ScriptedDialogService.h"

namespace {

using E = roderad::TEntradaMenu;
using pedido_teste::TfrmMain;
using pedido_teste::TfrmPedido;

// What a clerk pastes: typographic quotes and dashes, a line break and a tab.
const QString kColado = QString::fromUtf8("o’brien —\r\n“casa”\tme");
// What a one-line box takes of it, and a memo.
const QString kUmaLinha = QString::fromUtf8("o'brien - \"casa\" me");
const QString kMemo = QString::fromUtf8("o'brien -\r\n\"casa\"\tme");
// A character with no plain form in Latin-1.
const QString kSemForma = QString::fromUtf8("LOJA € 10");

// How a text is brought into a box: pasted over its whole text (Ctrl+V),
// dropped into it, or middle-clicked into it (the selection's paste; the
// platform of the tests has no selection, see support/ui/GestosTexto.h).
enum class TGesto { Colado, Solto, Clicado };
constexpr struct {
    TGesto gesto;
    const char* nome;
} kGestos[] = {{TGesto::Colado, "pasted"}, {TGesto::Solto, "dropped"}, {TGesto::Clicado, "middle-clicked"}};

bool MinusculaLatin1(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7);
}

QString SemQuebras(QString t) {
    t.remove(QChar('\r'));
    t.remove(QChar('\n'));
    t.remove(QChar(0x2029));
    return t;
}

class TextosProgramaTest : public pedido_teste::PedidoProgramaTest {
protected:
    struct TInventario {
        int caixas = 0;
        int grades = 0;
        int soltas = 0;  // boxes that took a drop
        std::set<std::string> janelas;
        std::vector<std::string> falhas;
    };

    static QString TextoDa(QWidget* caixa) {
        if (auto* le = qobject_cast<QLineEdit*>(caixa)) return le->text();
        if (auto* pt = qobject_cast<QPlainTextEdit*>(caixa)) return pt->toPlainText();
        if (auto* te = qobject_cast<QTextEdit*>(caixa)) return te->toPlainText();
        return {};
    }
    static void Restaurar(QWidget* caixa, const QString& t) {
        if (auto* le = qobject_cast<QLineEdit*>(caixa)) le->setText(t);
        if (auto* pt = qobject_cast<QPlainTextEdit*>(caixa)) pt->setPlainText(t);
        if (auto* te = qobject_cast<QTextEdit*>(caixa)) te->setPlainText(t);
    }
    static void SelecionarTudo(QWidget* caixa) {
        caixa->setFocus(Qt::OtherFocusReason);
        if (auto* le = qobject_cast<QLineEdit*>(caixa)) le->selectAll();
        if (auto* pt = qobject_cast<QPlainTextEdit*>(caixa)) pt->selectAll();
        if (auto* te = qobject_cast<QTextEdit*>(caixa)) te->selectAll();
    }
    static void Colar(QWidget* caixa, const QString& texto) {
        QApplication::clipboard()->setText(texto);
        SelecionarTudo(caixa);
        QApplication::processEvents();
        QTest::keyClick(caixa, Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
    }
    // The box as a gesture finds it: its whole text selected for a paste,
    // empty for a drop or a middle click (they put the text where they are).
    static void Preparar(TGesto gesto, QWidget* caixa) {
        if (gesto != TGesto::Colado) Restaurar(caixa, {});
        SelecionarTudo(caixa);
        QApplication::processEvents();
    }
    // Brings the text into the box, at its start, by the gesture.
    struct TTrazido {
        bool tomou = true;         // false: the box takes no such gesture (it takes no drops)
        bool soltaAceita = false;  // a drop: its source was told the text was taken
    };
    static TTrazido Trazer(TGesto gesto, QWidget* caixa, const QString& texto) {
        const QPoint inicio(1, 1);
        TTrazido r;
        switch (gesto) {
            case TGesto::Colado:
                Colar(caixa, texto);
                break;
            case TGesto::Solto: {
                const ui::test::TSoltura s = ui::test::Soltar(caixa, texto, inicio);
                r.tomou = s.entrou;
                r.soltaAceita = s.aceita;
                break;
            }
            case TGesto::Clicado: {
                ui::test::TRegraComSelecao regra;
                regra.selecao = texto;
                qApp->installEventFilter(&regra);
                QTest::mouseClick(ui::test::AlvoDoMouse(caixa), Qt::MiddleButton, Qt::NoModifier, inicio);
                qApp->removeEventFilter(&regra);
                break;
            }
        }
        QApplication::processEvents();
        return r;
    }
    // A box a clerk can type into: enabled, editable, no password, no spin
    // box's own number line.
    static bool TomaTexto(QWidget* caixa) {
        if (!caixa->isEnabled()) return false;
        if (auto* le = qobject_cast<QLineEdit*>(caixa))
            return !le->isReadOnly() && le->echoMode() == QLineEdit::Normal &&
                   !qobject_cast<QAbstractSpinBox*>(le->parentWidget());
        if (auto* pt = qobject_cast<QPlainTextEdit*>(caixa)) return !pt->isReadOnly();
        if (auto* te = qobject_cast<QTextEdit*>(caixa)) return !te->isReadOnly();
        return false;
    }

    // The table of texts through one box, brought in by each gesture.
    static void Conferir(QWidget* caixa, const std::string& onde, ui::test::ScriptedDialogs& dialogos,
                         TInventario& inv) {
        if (!TomaTexto(caixa)) return;
        ++inv.caixas;
        const std::string nome =
            onde + "/" +
            (caixa->objectName().isEmpty() && caixa->parentWidget() ? caixa->parentWidget()->objectName()
                                                                    : caixa->objectName())
                .toStdString();
        const bool umaLinha = qobject_cast<QLineEdit*>(caixa) != nullptr;
        const QString antes = TextoDa(caixa);
        // Does it write capitals as it is typed? (A box that takes no letter
        // typed does not tell.)
        SelecionarTudo(caixa);
        QApplication::processEvents();
        QTest::keyClicks(caixa, "a");
        const bool maiusculas = TextoDa(caixa) == "A";
        const bool minusculas = TextoDa(caixa) == "a";
        Restaurar(caixa, antes);

        for (const auto& g : kGestos) {
            const std::string comoNome = nome + " (" + g.nome + ")";
            Preparar(g.gesto, caixa);
            if (!Trazer(g.gesto, caixa, kColado).tomou) {
                Restaurar(caixa, antes);
                continue;
            }
            if (g.gesto == TGesto::Solto) ++inv.soltas;
            const QString fica = TextoDa(caixa);
            for (const QChar c : fica)
                if (c.unicode() > 0xFF) {
                    inv.falhas.push_back(comoNome + ": keeps '" + QString(c).toStdString() + "' (" +
                                         fica.toStdString() + ")");
                    break;
                }
            if (umaLinha && (fica.contains('\n') || fica.contains('\r') || fica.contains('\t')))
                inv.falhas.push_back(comoNome + ": keeps a line break or a tab in one line");
            if (maiusculas && std::any_of(fica.begin(), fica.end(), MinusculaLatin1))
                inv.falhas.push_back(comoNome + ": writes capitals as typed, not as brought in: " + fica.toStdString());
            // A box with no rule of its own (no validator, no mask) holds the rule's text whole.
            auto* le = qobject_cast<QLineEdit*>(caixa);
            QString esperado = umaLinha ? kUmaLinha : kMemo;
            if (maiusculas) esperado = esperado.toUpper();
            const Qt::CaseSensitivity caso = maiusculas || minusculas ? Qt::CaseSensitive : Qt::CaseInsensitive;
            if (le && !le->validator() && le->inputMask().isEmpty() &&
                fica.compare(esperado.left(le->maxLength()), caso) != 0)
                inv.falhas.push_back(comoNome + ": '" + fica.toStdString() + "' instead of '" +
                                     esperado.left(le->maxLength()).toStdString() + "'");
            if (!le && !SemQuebras(esperado).startsWith(SemQuebras(fica), caso))
                inv.falhas.push_back(comoNome + ": '" + fica.toStdString() + "' instead of '" + esperado.toStdString() +
                                     "'");
            Restaurar(caixa, antes);

            // A character without a plain form: refused in words, the box as it was.
            Preparar(g.gesto, caixa);
            const QString inicial = TextoDa(caixa);
            dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Erro", "não aceita \"€\"");
            const TTrazido recusado = Trazer(g.gesto, caixa, kSemForma);
            if (!dialogos.Service().script.empty()) {
                dialogos.Service().script.clear();
                inv.falhas.push_back(comoNome + ": '€' brought in without a word");
            }
            // A move would delete the text where it came from.
            if (recusado.soltaAceita) inv.falhas.push_back(comoNome + ": a refused drop is taken from its source");
            if (TextoDa(caixa) != inicial)
                inv.falhas.push_back(comoNome + ": changed by a refused text: " + TextoDa(caixa).toStdString());
            Restaurar(caixa, antes);
        }
    }

    // Every text input of a window, on each page of its tabs, and the text
    // editor of the first editable cell of each column of its grids.
    static void Inventariar(QWidget& janela, const std::string& onde, ui::test::ScriptedDialogs& dialogos,
                            TInventario& inv) {
        inv.janelas.insert(onde);
        for (QLineEdit* e : janela.findChildren<QLineEdit*>()) Conferir(e, onde, dialogos, inv);
        for (QPlainTextEdit* e : janela.findChildren<QPlainTextEdit*>()) Conferir(e, onde, dialogos, inv);
        for (QTextEdit* e : janela.findChildren<QTextEdit*>()) Conferir(e, onde, dialogos, inv);
        std::set<QAbstractItemView*> vistas;
        auto grades = [&] {
            for (QAbstractItemView* v : janela.findChildren<QAbstractItemView*>()) {
                if (!v->isVisible() || vistas.count(v) || !v->model() || v->model()->rowCount() == 0) continue;
                vistas.insert(v);
                for (int c = 0; c < v->model()->columnCount(); ++c) {
                    const QModelIndex i = v->model()->index(0, c);
                    if (!(v->model()->flags(i) & Qt::ItemIsEditable)) continue;
                    v->setFocus();
                    v->setCurrentIndex(i);
                    v->edit(i);
                    QApplication::processEvents();
                    for (QLineEdit* editor : v->viewport()->findChildren<QLineEdit*>()) {
                        if (!editor->isVisible()) continue;
                        ++inv.grades;
                        Conferir(editor, onde + "/" + v->objectName().toStdString() + "[" + std::to_string(c) + "]",
                                 dialogos, inv);
                        QTest::keyClick(editor, Qt::Key_Escape);
                        QApplication::processEvents();
                    }
                }
            }
        };
        grades();
        for (QTabWidget* t : janela.findChildren<QTabWidget*>()) {
            if (!t->isVisible()) continue;
            const int atual = t->currentIndex();
            for (int i = 0; i < t->count(); ++i) {
                t->setCurrentIndex(i);
                QApplication::processEvents();
                grades();
            }
            t->setCurrentIndex(atual);
        }
    }
};

TEST_F(TextosProgramaTest, EveryTextInputTakesPastedTextsByOneRule) {
    ui::test::ScriptedDialogs dialogos;
    TInventario inv;
    const std::string produto = Produtos(1).at(0);
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        QMdiArea* area = ui::test::Controle<QMdiArea>(principal, "mdiArea");
        for (int n = 0; n < static_cast<int>(E::Quantidade_); ++n) {
            const E e = static_cast<E>(n);
            QAction* acao = principal.Acao(e);
            if (!acao || !acao->isVisible() || !acao->isEnabled()) continue;
            const auto it = janelas_teste::OQueAbre().find(e);
            if (it == janelas_teste::OQueAbre().end()) continue;
            const std::string titulo = roderad::TRegrasMenuPrincipal::Titulo(e);
            if (it->second.dialogo) {
                dialogos.ExpectDialog(it->second.dialogo, [&](QDialog& d) {
                    Inventariar(d, titulo, dialogos, inv);
                    d.reject();
                });
                acao->trigger();
                QApplication::processEvents();
                // A question the dialog asks as it closes is not looked at here.
                dialogos.Service().script.clear();
                continue;
            }
            acao->trigger();
            QApplication::processEvents();
            QMdiSubWindow* s = area->activeSubWindow();
            if (!s) {
                inv.falhas.push_back(titulo + ": no window");
                continue;
            }
            if (auto* pedido = qobject_cast<TfrmPedido*>(s->widget())) {
                // An order of a customer, with an item, so its grid has a row to edit.
                // (A transfer's customer is a store of the company's own.)
                DigitarETab(ui::test::Controle<QLineEdit>(*pedido, "dbeCliente"),
                            e == E::LancamentoDAT ? QString("2501") : QString::number(ClienteDemo()));
                if (e == E::LancamentoDAV) Lancar(*pedido, produto, "1");
                Inventariar(*pedido, titulo, dialogos, inv);
                pedido->Encerrar();
            } else {
                Inventariar(*s->widget(), titulo, dialogos, inv);
                for (QAction* a : s->widget()->findChildren<QAction*>())
                    if (a->objectName() == "tbCancelar" && a->isEnabled()) a->trigger();
                s->close();
            }
            QApplication::processEvents();
            dialogos.Service().script.clear();
        }
    });
    for (const std::string& f : inv.falhas) ADD_FAILURE() << f;
    // The inventory reached the windows a clerk keys texts into.
    for (const char* j : {"Cadastro de Clientes", "Cadastro de Clientes (Simplificado)"})
        EXPECT_TRUE(std::any_of(inv.janelas.begin(), inv.janelas.end(), [j](const std::string& s) {
            return s.find(j) != std::string::npos;
        })) << j;
    EXPECT_GE(inv.caixas, 100);
    EXPECT_GE(inv.grades, 1);
    EXPECT_GE(inv.soltas, 100);
}

// A customer's name pasted with a line break and a typographic apostrophe
// into both registration windows is stored on one line, in capitals, with a
// plain apostrophe: it printed on two lines on the DAV and the lists, and
// "’" was stored as "?"; pasted into the full registration it stayed in
// lower case. The full registration's notes take a paste the same way.
TEST_F(TextosProgramaTest, ACustomersNamePastedIsStoredOnOneLineInCapitals) {
    ui::test::ScriptedDialogs dialogos;
    const std::string simplificado = "O'BRIEN DA SILVA";
    const std::int32_t existente = 3;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        dialogos.ExpectDialog("frmDlgCadClienteSimplificado", [&](QDialog& d) {
            auto& c = static_cast<forms::TfrmDlgCadClienteSimplificado&>(d);
            DigitarETab(c.edtCpfCnpj, "52998224725");
            Colar(c.edtNomeCliente, QString::fromUtf8("o’brien\r\nda silva"));
            Tecla(c.edtNomeCliente, Qt::Key_Tab);
            EXPECT_EQ(c.edtNomeCliente->text().toStdString(), simplificado);
            DigitarETab(c.edtTel, "(85)32221111");
            DigitarETab(c.fmeEndereco1->edtCEP, "60160230");
            DigitarETab(c.fmeEndereco1->edtNumero, "250");
            dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Cadastro de clientes (Simplificado)",
                                             "cadastrado com sucesso!");
            c.btnOk->Click();
        });
        principal.Acao(E::CadastroClientesSimplificado)->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(dialogos.Done());

        principal.Acao(E::CadastroClientes)->trigger();
        QApplication::processEvents();
        forms::TfrmCadClientes* c = nullptr;
        for (QMdiSubWindow* s : ui::test::Controle<QMdiArea>(principal, "mdiArea")->subWindowList())
            if (auto* j = qobject_cast<forms::TfrmCadClientes*>(s->widget())) c = j;
        ASSERT_NE(c, nullptr);
        Digitar(c->edtCodigo, QString::number(existente));
        Tecla(c->edtCodigo, Qt::Key_Tab);
        Colar(c->edtNome, QString::fromUtf8("maria d’ávila\tcosta"));
        EXPECT_EQ(c->edtNome->text(), QString::fromUtf8("MARIA D'ÁVILA COSTA"));
        c->PageControl1->setCurrentIndex(c->PageControl1->indexOf(c->memObservacoes->parentWidget()));
        Colar(c->memObservacoes, QString::fromUtf8("entregar à “tarde”\nligar antes"));
        Tecla(c->memObservacoes, Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(c->Clientes().DataSet().State(), db::dsBrowse) << "saved";
    });
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(Texto("select first 1 anome from cliente where anome starting with :n order by acodcliente desc",
                    {{"n", std::string("O")}}),
              simplificado);
    EXPECT_EQ(Texto("select anome from cliente where acodcliente = :c", {{"c", existente}}), "MARIA D'ÁVILA COSTA");
    EXPECT_EQ(Texto("select observacoes from cliente where acodcliente = :c", {{"c", existente}}),
              "ENTREGAR À \"TARDE\"\nLIGAR ANTES");
}

// A customer's name dragged in from another program, or middle-clicked in
// from the selection, is stored as a paste is: on one line, in capitals,
// every character in its plain form.
TEST_F(TextosProgramaTest, ACustomersNameDroppedOrMiddleClickedIsStoredAsAPasteIs) {
    ui::test::ScriptedDialogs dialogos;
    const QString trazido = QString::fromUtf8("Ana—O’Neil\tSilva\n“x”");
    const std::string guardado = "ANA-O'NEIL SILVA \"X\"";
    const struct {
        const char* nome;
        TGesto gesto;
        std::int32_t cliente;
    } casos[] = {{"dropped", TGesto::Solto, 4}, {"middle-clicked", TGesto::Clicado, 5}};
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        principal.Acao(E::CadastroClientes)->trigger();
        QApplication::processEvents();
        forms::TfrmCadClientes* c = nullptr;
        for (QMdiSubWindow* s : ui::test::Controle<QMdiArea>(principal, "mdiArea")->subWindowList())
            if (auto* j = qobject_cast<forms::TfrmCadClientes*>(s->widget())) c = j;
        ASSERT_NE(c, nullptr);
        for (const auto& caso : casos) {
            SCOPED_TRACE(caso.nome);
            Digitar(c->edtCodigo, QString::number(caso.cliente));
            Tecla(c->edtCodigo, Qt::Key_Tab);
            Preparar(caso.gesto, c->edtNome);
            ASSERT_TRUE(Trazer(caso.gesto, c->edtNome, trazido).tomou);
            EXPECT_EQ(c->edtNome->text().toStdString(), guardado);
            Tecla(c->edtNome, Qt::Key_G, Qt::ControlModifier);
            EXPECT_EQ(c->Clientes().DataSet().State(), db::dsBrowse) << "saved";
        }
    });
    EXPECT_TRUE(dialogos.Done());
    for (const auto& caso : casos)
        EXPECT_EQ(Texto("select anome from cliente where acodcliente = :c", {{"c", caso.cliente}}), guardado)
            << caso.nome;
}

}  // namespace
