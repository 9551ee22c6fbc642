#include "qvDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "CustomEdit.h"
#include "rtl/Exceptions.h"
#include "ui/DialogService.h"

namespace forms {

bool ObterNumero(const std::string& caption, const std::string& prompt, double& value, int decimalPlaces) {
    QDialog form(QApplication::activeWindow());
    form.setObjectName("frmObterNumero");
    form.setWindowTitle(QString::fromStdString(caption));
    form.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                        Qt::WindowContextHelpButtonHint);
    form.setFont(QFont("Tahoma", 8));

    auto* lbl = new QLabel(QString::fromStdString(prompt), &form);
    lbl->setObjectName("lblPrompt");
    lbl->move(8, 12);
    lbl->adjustSize();

    auto* edt = new TqvEdit(&form);
    edt->setObjectName("edtValor");
    edt->SetEditStyle(esFloat);
    edt->SetDecimalPlaces(decimalPlaces);
    edt->setGeometry(lbl->x() + lbl->width() + 8, 8, 75, 21);
    edt->SetAsFloat(value);

    const int widen = lbl->width();
    auto* btnOk = new QPushButton("Ok", &form);
    btnOk->setObjectName("btnOk");
    btnOk->setGeometry(108 + widen, 8, 75, 25);
    btnOk->setDefault(true);
    auto* btnCancel = new QPushButton("Cancelar", &form);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(108 + widen, 40, 75, 25);
    btnCancel->setAutoDefault(false);
    // Ok takes only a number the box can take: one it cannot ("1,23.56", a
    // pasted "12,3456") is refused in words, and the prompt stays open on
    // it with the text for correction. A click on a button leaves the box
    // only through Ok's check (Tab reaches them; leaving checks the box too).
    btnOk->setFocusPolicy(Qt::TabFocus);
    btnCancel->setFocusPolicy(Qt::TabFocus);
    QObject::connect(btnOk, &QPushButton::clicked, &form, [&form, edt] {
        if (const std::string recusa = edt->Recusa(); !recusa.empty()) {
            ui::CallHandler([&] { throw rtl::EConvertError(recusa); });
            edt->setFocus(Qt::OtherFocusReason);
            return;
        }
        form.done(ui::mrOk);
    });
    QObject::connect(btnCancel, &QPushButton::clicked, &form, [&form] { form.done(ui::mrCancel); });
    QWidget::setTabOrder(edt, btnOk);
    QWidget::setTabOrder(btnOk, btnCancel);
    form.setFixedSize(189 + widen, 74);
    edt->setFocus();

    if (ui::ExecDialog(form) != ui::mrOk) return false;
    value = edt->GetAsFloat();
    return true;
}

bool ObterNumero(const std::string& caption, const std::string& prompt, double& value, double, double,
                 int decimalPlaces) {
    return ObterNumero(caption, prompt, value, decimalPlaces);
}

}  // namespace forms
