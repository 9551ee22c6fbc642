#include "fmDlgCancelarItem.h"

#include <QFont>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

#include <string>

#include "forms/CustomEdit.h"
#include "forms/qvButton.h"
#include "roderad/pedido/uRegrasCancelarItem.h"
#include "ui/DialogService.h"
#include "ui/LimiteCaixa.h"

namespace roderad {

TfrmDlgCancelarItem::TfrmDlgCancelarItem(QWidget* parent) : forms::TfrmDlgOkCancelHelpApp(parent) {
    setObjectName("frmDlgCancelarItem");
    setWindowTitle("Cancelar Item");
    auto* g = new QGridLayout(pnlConteudo);
    lblNumItem = new QLabel(QString::fromUtf8("Informe o Nº Item:"), pnlConteudo);
    lblNumItem->setObjectName("lblNumItem");
    g->addWidget(lblNumItem, 0, 0);
    edtNumItem = new forms::TqvEdit(pnlConteudo);
    edtNumItem->setObjectName("edtNumItem");
    edtNumItem->SetEditStyle(forms::esInteger);
    // No item has a negative number: "-2" is refused when the box is left.
    edtNumItem->SetNegativo(false);
    edtNumItem->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // An item number has at most three digits: a fourth typed stays in the
    // box and Ok refuses it in words (Item), never cut to another item's.
    ui::LimitarCaixa(edtNumItem, db::TTamanhoColuna{db::ftInteger, 0, 3, 0});
    edtNumItem->SetText("000");
    edtNumItem->setFixedWidth(50);
    g->addWidget(edtNumItem, 0, 1, Qt::AlignLeft);
    lblMotivo = new QLabel("Informe o Motivo:", pnlConteudo);
    lblMotivo->setObjectName("lblMotivo");
    g->addWidget(lblMotivo, 1, 0, 1, 2);
    memMotivo = new QPlainTextEdit(pnlConteudo);
    memMotivo->setObjectName("memMotivo");
    QFont fonte("Courier New");
    fonte.setStyleHint(QFont::Monospace);
    memMotivo->setFont(fonte);
    memMotivo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memMotivo->setTabChangesFocus(false);
    memMotivo->clear();
    memMotivo->installEventFilter(this);
    g->addWidget(memMotivo, 2, 0, 1, 2);
    g->setColumnStretch(1, 1);
    g->setRowStretch(2, 1);
    setTabOrder(edtNumItem, memMotivo);
    setTabOrder(memMotivo, btnOk);

    // Ok closes only once the checks pass.
    btnOk->SetModalResult(ui::mrNone);
    btnOk->OnClick = [this](forms::TqvButton&) { ui::CallHandler([this] { OkClick(); }); };
    SetExigirMotivo(true);
    edtNumItem->setFocus();
}

void TfrmDlgCancelarItem::SetExigirMotivo(bool exigir) {
    exigirMotivo_ = exigir;
    lblMotivo->setVisible(exigir);
    memMotivo->setVisible(exigir);
    if (exigir)
        resize(448, 168);
    else
        resize(224, 134);
}

// A text the box refuses (letters, more digits than it takes) is refused in
// words, never read as another item's number.
std::int32_t TfrmDlgCancelarItem::Item() const {
    edtNumItem->Conferir();
    return static_cast<std::int32_t>(edtNumItem->GetAsInteger());
}

std::string TfrmDlgCancelarItem::Motivo() const {
    return exigirMotivo_ ? memMotivo->toPlainText().toStdString() : std::string();
}

void TfrmDlgCancelarItem::OkClick() {
    SetModalResult(ui::mrNone);
    if (TRegrasCancelarItem(maiorItem_, exigirMotivo_).Confirmar(Item(), Motivo())) SetModalResult(ui::mrOk);
}

// Every character typed in the reason goes in upper case.
bool TfrmDlgCancelarItem::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memMotivo && event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        const QString texto = tecla->text();
        if (!texto.isEmpty() && texto.at(0).isPrint() &&
            !(tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            const QString maiusculo = QString::fromStdString(TRegrasCancelarItem::MotivoDigitado(texto.toStdString()));
            if (maiusculo != texto) {
                memMotivo->insertPlainText(maiusculo);
                return true;
            }
        }
    }
    return forms::TfrmDlgOkCancelHelpApp::eventFilter(watched, event);
}

bool TfrmDlgCancelarItem::Executar(std::int32_t& item, std::string& motivo, std::int32_t maiorItem, bool exigirMotivo) {
    TfrmDlgCancelarItem dlg;
    dlg.SetMaiorItem(maiorItem);
    // The item proposed (the grid's current row), or an empty box: never item 0.
    dlg.edtNumItem->SetText(item > 0 ? std::to_string(item) : std::string());
    dlg.SetExigirMotivo(exigirMotivo);
    if (ui::ExecDialog(dlg) != ui::mrOk) return false;
    item = dlg.Item();
    motivo = dlg.Motivo();
    return true;
}

}  // namespace roderad
