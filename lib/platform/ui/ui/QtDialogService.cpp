/*
 * Turns dialog requests into modal Qt windows over the active window and gives back the mr codes
 * callers expect. Each method first checks that widgets can be shown and otherwise answers without
 * opening anything. Message boxes are built from one button table, which links the request's flags
 * to captions and results; the result travels on the button itself and is read back after the box
 * closes. The class declares no fields, so nothing is carried from one call to the next.
 */
#include "ui/QtDialogService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <cstdio>

#include "ui/SenhaForm.h"

namespace ui {
namespace {

struct ButtonDef {
    // One bit of the request's button mask.
    unsigned flag;
    int result;
    const char* text;
    QMessageBox::ButtonRole role;
};

// In the order the boxes show them.
const ButtonDef kButtons[] = {
    {mbOk, mrOk, "OK", QMessageBox::AcceptRole},
    {mbYes, mrYes, "Sim", QMessageBox::YesRole},
    {mbNo, mrNo, "Não", QMessageBox::NoRole},
    {mbAbort, mrAbort, "Anular", QMessageBox::RejectRole},
    {mbRetry, mrRetry, "Repetir", QMessageBox::AcceptRole},
    {mbIgnore, mrIgnore, "Ignorar", QMessageBox::AcceptRole},
    {mbCancel, mrCancel, "Cancelar", QMessageBox::RejectRole},
};

// There is no default case, so compilers that check enum switches can report an icon added later;
// a value that matches no case gets no icon.
QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Information:
            return QMessageBox::Information;
        case MsgIcon::Warning:
            return QMessageBox::Warning;
        case MsgIcon::Error:
            return QMessageBox::Critical;
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// The cast also fails for a plain QCoreApplication, under which widgets can't be created.
bool HaveApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

int QtDialogService::ShowMessageBox(const MessageBoxRequest& request) {
    // An empty mask would give a box with no button of ours, so it becomes a single OK.
    unsigned buttons = request.buttons ? request.buttons : unsigned(mbOk);
    if (!HaveApplication()) {
        std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
        std::fflush(stderr);
        return ClosedBoxResult(buttons);
    }
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QString::fromStdString(request.caption));
    box.setText(QString::fromStdString(request.text));
    // Otherwise Qt may take text containing tags for rich text and hide part of it.
    box.setTextFormat(Qt::PlainText);
    box.setIcon(ToQt(request.icon));
    QAbstractButton* first = nullptr;
    QAbstractButton* escape = nullptr;
    QAbstractButton* def = nullptr;
    // Closing the box and pressing its escape button must give the same answer, so the button with
    // this result is looked for in the loop.
    int escapeResult = ClosedBoxResult(buttons);
    for (const ButtonDef& b : kButtons) {
        if (!(buttons & b.flag)) continue;
        QPushButton* button = box.addButton(QString::fromUtf8(b.text), b.role);
        button->setProperty("modalResult", b.result);
        if (!first) first = button;
        if (b.result == escapeResult) escape = button;
        if (b.result == request.defaultButton) def = button;
    }
    box.setEscapeButton(escape);
    // A default that is not among the buttons shown falls back to the first one in table order.
    box.setDefaultButton(qobject_cast<QPushButton*>(def ? def : first));
    // The caption is read whole in the title bar (its buttons and the icon
    // take about a hundred pixels more): the box is never narrower.
    const int titulo =
        QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box.windowTitle()) + 110;
    if (auto* grade = qobject_cast<QGridLayout*>(box.layout()))
        grade->addItem(new QSpacerItem(titulo, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grade->rowCount(), 0, 1,
                       grade->columnCount());
    // On top of every window and the one that takes the keys, from its first paint.
    QTimer::singleShot(0, &box, [&box] {
        // Runs once exec() below starts its event loop; the box is the timer's context, so the
        // call is dropped if the box is gone.
        box.raise();
        box.activateWindow();
    });
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked) return escapeResult;
    return clicked->property("modalResult").toInt();
}

PasswordAnswer QtDialogService::PromptPassword(const PasswordRequest& request) {
    PasswordAnswer answer;
    if (!HaveApplication()) {
        if (!request.users.empty()) answer.user = request.users.front();
        return answer;
    }
    TfrmSenha form(QApplication::activeWindow());
    form.Preparar(request);
    answer.ok = form.exec() == mrOk;
    // Filled in even when the form was cancelled, so callers must look at ok first.
    answer.user = form.UsuarioEscolhido();
    return answer;
}

int QtDialogService::ExecDialog(QDialog& dialog) {
    if (!HaveApplication()) return mrCancel;
    int result = dialog.exec();
    // Qt's Rejected is 0, which is translated to mrCancel; other codes pass through as the dialog
    // set them.
    return result == QDialog::Rejected ? int(mrCancel) : result;
}

}  // namespace ui

// The default service of DialogService.cpp (see there).
extern "C" ui::IDialogService* ov_NovoServicoDialogosQt() { return new ui::QtDialogService; }
