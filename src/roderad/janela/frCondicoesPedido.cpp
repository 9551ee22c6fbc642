// TfmeCondicoesPedido: the quote's commercial conditions.
#include "frCondicoesPedido.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace roderad {

TfmeCondicoesPedido::TfmeCondicoesPedido(QWidget* parent) : QFrame(parent) {
    setObjectName("pnlCondComerc");
    setFrameShape(QFrame::StyledPanel);
    auto* cond = new QVBoxLayout(this);
    cond->addWidget(new QLabel(QString::fromUtf8("Condições de Comercialização"), this));
    memCondicoes_ = new QPlainTextEdit(this);
    memCondicoes_->setObjectName("memCondicoes");
    memCondicoes_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cond->addWidget(memCondicoes_);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(new QLabel("Obs.: Para pular de linha pressione Ctrl+Enter", this));
    baixo->addStretch();
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("btnOKCondComerc");
    connect(ok, &QPushButton::clicked, this, [this] { Abrir(false); });
    baixo->addWidget(ok);
    cond->addLayout(baixo);
    setMaximumHeight(180);
    hide();
    // textChanged also fires when the text is set from code, so mostrando_ keeps the text put in
    // by Mostrar from being reported as the clerk's typing. OnAlterar is tested at each change and
    // may be assigned after construction.
    connect(memCondicoes_, &QPlainTextEdit::textChanged, this, [this] {
        if (!mostrando_ && OnAlterar) OnAlterar(memCondicoes_->toPlainText().toStdString());
    });
}

void TfmeCondicoesPedido::Mostrar(const std::string& condicoes) {
    // setPlainText puts the cursor at the start and drops the undo history. Without this test,
    // typed text that comes back from the order would throw the clerk out of place at every key.
    if (memCondicoes_->toPlainText().toStdString() == condicoes) return;
    mostrando_ = true;
    memCondicoes_->setPlainText(QString::fromStdString(condicoes));
    mostrando_ = false;
}

void TfmeCondicoesPedido::Abrir(bool aberto) {
    setVisible(aberto);
    if (aberto) memCondicoes_->setFocus();
}

void TfmeCondicoesPedido::SomenteLeitura() { memCondicoes_->setReadOnly(true); }

bool TfmeCondicoesPedido::QuebrarLinha() {
    if (!memCondicoes_->hasFocus()) return false;
    // The break goes in at the cursor, replacing any selection, and raises textChanged with
    // mostrando_ false, so it reaches OnAlterar like typed text.
    memCondicoes_->insertPlainText("\n");
    return true;
}

}  // namespace roderad
