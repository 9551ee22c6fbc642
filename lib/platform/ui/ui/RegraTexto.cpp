#include "ui/RegraTexto.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>
#include <functional>
#include <string>

#include "rtl/CodePage.h"
#include "ui/DialogService.h"
#include "ui/LimiteCaixa.h"

namespace ui {

namespace {

constexpr const char* kMaiusculas = "regraTexto.maiusculas";

// Capitals of Latin-1's letters, inside Latin-1 ("ÿ" and "ß" stay).
char32_t MaiusculaLatin1(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    return c;
}

bool QuebraDeLinha(char32_t c) {
    return c == '\n' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool UmaLinha(const QWidget* caixa) { return qobject_cast<const QLineEdit*>(caixa) != nullptr; }

void Recusar(QWidget* caixa, const QString& recusados) { MostrarErro(RecusaDoTexto(caixa, recusados)); }

// Puts the text where the box's own paste would, as an edit of the clerk's.
void Inserir(QWidget* caixa, const QString& texto) {
    if (auto* le = qobject_cast<QLineEdit*>(caixa))
        le->insert(texto);
    else if (auto* pt = qobject_cast<QPlainTextEdit*>(caixa))
        pt->insertPlainText(texto);
    else if (auto* te = qobject_cast<QTextEdit*>(caixa))
        te->insertPlainText(texto);
}

// Puts the box's cursor where `ponto` (in the coordinates of the box, or of
// a memo's viewport) is.
void Posicionar(QWidget* caixa, QPoint ponto) {
    if (auto* le = qobject_cast<QLineEdit*>(caixa))
        le->setCursorPosition(le->cursorPositionAt(ponto));
    else if (auto* pt = qobject_cast<QPlainTextEdit*>(caixa))
        pt->setTextCursor(pt->cursorForPosition(ponto));
    else if (auto* te = qobject_cast<QTextEdit*>(caixa))
        te->setTextCursor(te->cursorForPosition(ponto));
}

// A text offered to the box (pasted): true when the rule took it over
// (refused it in words, or put in its plain form); false when the box's own
// handling takes it as it is.
bool Oferecer(QWidget* caixa, const QString& texto, const std::function<void()>& antes = {}) {
    if (texto.isEmpty()) return false;
    const TTextoDaCaixa r = TextoDaCaixa(texto, UmaLinha(caixa), EscreveMaiusculas(caixa));
    if (!r.recusados.isEmpty()) {
        Recusar(caixa, r.recusados);
        return true;
    }
    if (r.texto == texto) return false;
    if (antes) antes();
    Inserir(caixa, r.texto);
    return true;
}

bool Colar(QWidget* caixa, QClipboard::Mode modo) { return Oferecer(caixa, QGuiApplication::clipboard()->text(modo)); }

// The box's own menu, with "Colar" pasting through the rule, when the rule
// changes what the clipboard holds.
bool MenuDaCaixa(QWidget* caixa, QContextMenuEvent* e) {
    if (caixa->contextMenuPolicy() != Qt::DefaultContextMenu) return false;
    const QString texto = QGuiApplication::clipboard()->text();
    if (texto.isEmpty()) return false;
    const TTextoDaCaixa r = TextoDaCaixa(texto, UmaLinha(caixa), EscreveMaiusculas(caixa));
    if (r.recusados.isEmpty() && r.texto == texto) return false;
    QMenu* menu = nullptr;
    if (auto* le = qobject_cast<QLineEdit*>(caixa))
        menu = le->createStandardContextMenu();
    else if (auto* pt = qobject_cast<QPlainTextEdit*>(caixa))
        menu = pt->createStandardContextMenu(pt->viewport()->mapFromGlobal(e->globalPos()));
    else if (auto* te = qobject_cast<QTextEdit*>(caixa))
        menu = te->createStandardContextMenu(te->viewport()->mapFromGlobal(e->globalPos()));
    if (!menu) return false;
    // The paste entry: named so in a memo's menu; in a line's, the one whose
    // text shows the paste shortcut.
    const QString atalho = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* a : menu->actions()) {
        if (a->objectName() != QLatin1String("edit-paste") && !a->text().endsWith(atalho)) continue;
        // The box's paste (its own, or its text control's) gives way to the rule's.
        QObject::disconnect(a, &QAction::triggered, caixa, nullptr);
        for (QObject* filho : caixa->findChildren<QObject*>())
            QObject::disconnect(a, &QAction::triggered, filho, nullptr);
        QObject::connect(a, &QAction::triggered, caixa, [caixa] { Colar(caixa, QClipboard::Clipboard); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
    return true;
}

}  // namespace

TTextoDaCaixa TextoDaCaixa(const QString& texto, bool umaLinha, bool maiusculas) {
    TTextoDaCaixa r;
    const QList<uint> u = texto.toUcs4();
    std::u32string forma;
    for (qsizetype i = 0; i < u.size(); ++i) {
        const auto c = static_cast<char32_t>(u[i]);
        if (umaLinha && (c == '\r' || c == '\t' || QuebraDeLinha(c))) {
            // CR LF is one line break: one blank.
            if (c == '\r' && i + 1 < u.size() && u[i + 1] == '\n') ++i;
            r.texto += QChar(' ');
            continue;
        }
        if (!umaLinha && (c == 0x2028 || c == 0x2029)) {
            r.texto += QChar('\n');
            continue;
        }
        forma.clear();
        if (!rtl::FormaLatin1(c, forma)) {
            const QString s = QString::fromUcs4(&c, 1);
            if (!r.recusados.contains(s)) r.recusados += s;
            continue;
        }
        for (char32_t f : forma) r.texto += QChar(static_cast<char16_t>(maiusculas ? MaiusculaLatin1(f) : f));
    }
    return r;
}

void EscreverMaiusculas(QWidget* caixa, bool sim) {
    if (caixa) caixa->setProperty(kMaiusculas, sim);
}

bool EscreveMaiusculas(const QWidget* caixa) { return caixa && caixa->property(kMaiusculas).toBool(); }

std::string RecusaDoTexto(const QWidget* caixa, const QString& recusados) {
    QString quais;
    for (const uint c : recusados.toUcs4()) {
        if (!quais.isEmpty()) quais += ", ";
        const auto cp = static_cast<char32_t>(c);
        quais += "\"" + QString::fromUcs4(&cp, 1) + "\"";
    }
    const bool varios = recusados.toUcs4().size() > 1;
    const QString nome = QString::fromStdString(NomeDaCaixa(caixa));
    const QString campo = nome.isEmpty() ? QStringLiteral("Este campo") : QStringLiteral("O campo \"%1\"").arg(nome);
    return (campo + QString::fromUtf8(" não aceita ") + quais +
            QString::fromUtf8(varios ? ": o banco de dados não grava esses caracteres. Troque-os por outros."
                                     : ": o banco de dados não grava esse caractere. Troque-o por outro."))
        .toStdString();
}

QWidget* CaixaDeTexto(QObject* destino) {
    if (!destino || !destino->isWidgetType()) return nullptr;
    auto* w = static_cast<QWidget*>(destino);
    QWidget* caixa = nullptr;
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
        caixa = w;
    else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable())
        caixa = combo->lineEdit();  // the combo hands its keys to its box without a filter
    else if (auto* p = w->parentWidget()) {
        // A memo's mouse and drops reach its viewport.
        if (auto* pt = qobject_cast<QPlainTextEdit*>(p); pt && pt->viewport() == w) caixa = pt;
        if (auto* te = qobject_cast<QTextEdit*>(p); te && te->viewport() == w) caixa = te;
    }
    if (!caixa || !caixa->isEnabled()) return nullptr;
    if (auto* le = qobject_cast<QLineEdit*>(caixa)) {
        if (le->isReadOnly() || le->echoMode() != QLineEdit::Normal) return nullptr;
    } else if (auto* pt = qobject_cast<QPlainTextEdit*>(caixa)) {
        if (pt->isReadOnly()) return nullptr;
    } else if (auto* te = qobject_cast<QTextEdit*>(caixa)) {
        if (te->isReadOnly()) return nullptr;
    }
    return caixa;
}

std::optional<QString> TRegraTexto::Selecao() const {
    QClipboard* c = QGuiApplication::clipboard();
    if (!c->supportsSelection()) return std::nullopt;
    return c->text(QClipboard::Selection);
}

bool TRegraTexto::eventFilter(QObject* destino, QEvent* evento) {
    switch (evento->type()) {
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::Drop:
        case QEvent::ContextMenu:
        case QEvent::MouseButtonRelease:
            break;
        default:
            return false;
    }
    QWidget* caixa = CaixaDeTexto(destino);
    if (!caixa) return false;
    switch (evento->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(evento);
            if (k->matches(QKeySequence::Paste)) return Colar(caixa, QClipboard::Clipboard);
            const QString t = k->text();
            if (t.isEmpty() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
                return false;
            // Enter, Tab, Backspace, Escape: the box's own keys.
            for (const QChar c : t)
                if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
            const TTextoDaCaixa r = TextoDaCaixa(t, UmaLinha(caixa), EscreveMaiusculas(caixa));
            if (!r.recusados.isEmpty()) {
                Recusar(caixa, r.recusados);
                return true;
            }
            if (r.texto == t) return false;
            if (r.texto.isEmpty()) return true;
            QKeyEvent mudado(QEvent::KeyPress, k->key(), k->modifiers(), r.texto, k->isAutoRepeat(),
                             static_cast<quint16>(k->count()));
            QCoreApplication::sendEvent(destino, &mudado);
            return true;
        }
        case QEvent::InputMethod: {
            auto* im = static_cast<QInputMethodEvent*>(evento);
            const QString t = im->commitString();
            if (t.isEmpty()) return false;
            const TTextoDaCaixa r = TextoDaCaixa(t, UmaLinha(caixa), EscreveMaiusculas(caixa));
            if (!r.recusados.isEmpty()) {
                Recusar(caixa, r.recusados);
                return true;
            }
            if (r.texto == t) return false;
            QInputMethodEvent mudado(im->preeditString(), im->attributes());
            mudado.setCommitString(r.texto, im->replacementStart(), im->replacementLength());
            QCoreApplication::sendEvent(destino, &mudado);
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(evento);
            if (!d->mimeData() || !d->mimeData()->hasText()) return false;
            const QString t = d->mimeData()->text();
            const TTextoDaCaixa r = TextoDaCaixa(t, UmaLinha(caixa), EscreveMaiusculas(caixa));
            if (!r.recusados.isEmpty()) {
                // Not taken: the box drops the marks of the drag, and the
                // source is told so (a move keeps its text).
                QDragLeaveEvent sai;
                QCoreApplication::sendEvent(destino, &sai);
                d->setDropAction(Qt::IgnoreAction);
                d->ignore();
                Recusar(caixa, r.recusados);
                return true;
            }
            if (r.texto == t) return false;
            // The box's own drop, of the text in its plain form: it puts it
            // where the drop was, ends the drag's marks and answers the source.
            QMimeData plano;
            plano.setText(r.texto);
            QDropEvent mudado(d->position(), d->possibleActions(), &plano, d->buttons(), d->modifiers());
            mudado.setDropAction(d->dropAction());
            QCoreApplication::sendEvent(destino, &mudado);
            d->setDropAction(mudado.dropAction());
            d->setAccepted(mudado.isAccepted());
            return true;
        }
        case QEvent::ContextMenu:
            return MenuDaCaixa(caixa, static_cast<QContextMenuEvent*>(evento));
        case QEvent::MouseButtonRelease: {
            // The selection's paste of a middle click, where the system has one.
            auto* m = static_cast<QMouseEvent*>(evento);
            if (m->button() != Qt::MiddleButton) return false;
            const std::optional<QString> selecao = Selecao();
            if (!selecao) return false;
            const QPoint ponto = m->position().toPoint();
            return Oferecer(caixa, *selecao, [caixa, ponto] { Posicionar(caixa, ponto); });
        }
        default:
            return false;
    }
}

}  // namespace ui
