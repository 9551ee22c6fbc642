#pragma once
// The gestures that bring a text into a box from elsewhere, as the system
// delivers them, for the tests of what a text box takes (ui/RegraTexto.h):
//
// - Soltar: a drop. The drag enters the box, moves over it and is dropped;
//   the answer the source would get comes back (taken or not, and how).
// - TRegraComSelecao: a middle click pastes the system's selection (X11's
//   primary selection). The platform the tests run on (offscreen) has none,
//   so this filter holds the rule for middle clicks only, reading a
//   selection the test sets the way the program's filter reads the system's
//   where there is one; install it on the application around the click.
//   Every other event is left to the program's own filter.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPoint>
#include <QString>
#include <QTextEdit>
#include <QWidget>
#include <optional>

#include "ui/RegraTexto.h"

namespace ui::test {

// Where a box's mouse and drops arrive: a memo's viewport, or the box.
inline QWidget* AlvoDoMouse(QWidget* caixa) {
    if (auto* pt = qobject_cast<QPlainTextEdit*>(caixa)) return pt->viewport();
    if (auto* te = qobject_cast<QTextEdit*>(caixa)) return te->viewport();
    return caixa;
}

struct TSoltura {
    bool entrou = false;  // the box took the drag in (a box that takes no drops does not)
    bool aceita = false;  // the drop was taken
    Qt::DropAction acao = Qt::IgnoreAction;
};

// Drops `texto` on the box at `ponto` (in the coordinates of the box, or of
// a memo's viewport).
inline TSoltura Soltar(QWidget* caixa, const QString& texto, QPoint ponto, Qt::DropAction acao = Qt::CopyAction) {
    QWidget* alvo = AlvoDoMouse(caixa);
    QMimeData dados;
    dados.setText(texto);
    const Qt::DropActions acoes = Qt::CopyAction | Qt::MoveAction;
    TSoltura r;
    QDragEnterEvent entra(ponto, acoes, &dados, Qt::LeftButton, Qt::NoModifier);
    entra.setDropAction(acao);
    QApplication::sendEvent(alvo, &entra);
    r.entrou = entra.isAccepted();
    if (!r.entrou) return r;
    QDragMoveEvent move(ponto, acoes, &dados, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(acao);
    QApplication::sendEvent(alvo, &move);
    QDropEvent solta(QPointF(ponto), acoes, &dados, Qt::LeftButton, Qt::NoModifier);
    solta.setDropAction(acao);
    QApplication::sendEvent(alvo, &solta);
    r.aceita = solta.isAccepted();
    r.acao = r.aceita ? solta.dropAction() : Qt::IgnoreAction;
    return r;
}

class TRegraComSelecao : public ui::TRegraTexto {
public:
    std::optional<QString> selecao;

    bool eventFilter(QObject* destino, QEvent* evento) override {
        if (evento->type() != QEvent::MouseButtonRelease) return false;
        if (static_cast<QMouseEvent*>(evento)->button() != Qt::MiddleButton) return false;
        return ui::TRegraTexto::eventFilter(destino, evento);
    }

protected:
    std::optional<QString> Selecao() const override { return selecao; }
};

}  // namespace ui::test
