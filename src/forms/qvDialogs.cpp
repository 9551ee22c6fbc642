#include "qvDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "CustomEdit.h"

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
    QObject::connect(btnOk, &QPushButton::clicked, &form, [&form] { form.done(ui::mrOk); });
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
