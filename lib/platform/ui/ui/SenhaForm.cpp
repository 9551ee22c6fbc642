/*
 * Asks for a user and a password, and closes with mrOk once the stored validator accepts them or
 * with mrCancel otherwise. The caller loads a request with Preparar, or with the setters it uses,
 * before the user presses Ok. Mouse clicks, and the Enter and Escape keys that the event filter
 * turns into clicks, meet in the handlers of the two buttons. OkClick counts refusals in refused_,
 * which SetValidator sets back to zero.
 */
#include "ui/SenhaForm.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/CaixaSenha.h"
#include "ui/DialogService.h"

namespace ui {
namespace {

// Shows the typed password as "*".
class AsteriskStyle : public QProxyStyle {
public:
    // The delay of 0 masks a character as soon as it is typed, also on platforms whose own style
    // shows it for a moment. Hints other than these two go on to the base style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are tested.
bool IsEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

// A push button that shows, when it has the focus, a dotted mark inside its
// edge: the clerk sees which button Enter presses.
class BotaoComFoco : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (!hasFocus()) return;
        QPainter p(this);
        QPen caneta(palette().color(QPalette::ButtonText));
        caneta.setStyle(Qt::DotLine);
        p.setPen(caneta);
        // drawRect with a thin pen draws its right and bottom lines one pixel past the rectangle,
        // hence -5 against 4. On a button 80 wide the lines fall at x = 4 and x = 75, which leaves
        // 4 pixels free on either side.
        p.drawRect(rect().adjusted(4, 4, -5, -5));
    }
};

}  // namespace

TfrmSenha::TfrmSenha(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSenha");
    setWindowTitle(QString::fromUtf8("Solicitação de Senha"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QFont f("Arial");
    f.setPointSize(9);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    pal.setColor(QPalette::Text, QColor(0, 0, 128));
    pal.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    setPalette(pal);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    auto* grid = new QGridLayout(frame);
    auto* lblUsuario = new QLabel(QString::fromUtf8("Usuário/Supervisor:"), frame);
    cboUsuario = new QComboBox(frame);
    cboUsuario->setObjectName("cboUsuario");
    cboUsuario->setEditable(false);
    cboUsuario->setMinimumWidth(160);
    auto* lblSenha = new QLabel("Senha:", frame);
    edtSenha = new QLineEdit(frame);
    edtSenha->setObjectName("edtSenha");
    // Every password a user can set: the same limit as the change of password.
    LimitarCaixaSenha(*edtSenha);
    edtSenha->setEchoMode(QLineEdit::Password);
    auto* style = new AsteriskStyle;
    // QWidget::setStyle does not take ownership of the style, so the box is made its parent and
    // deletes it.
    style->setParent(edtSenha);
    edtSenha->setStyle(style);
    edtSenha->setToolTip("Informe aqui sua senha de acesso");
    lblUsuario->setBuddy(cboUsuario);
    lblSenha->setBuddy(edtSenha);
    grid->addWidget(lblUsuario, 0, 0);
    grid->addWidget(cboUsuario, 0, 1);
    grid->addWidget(lblSenha, 1, 0);
    grid->addWidget(edtSenha, 1, 1);

    btnOk = new BotaoComFoco("Ok", this);
    btnOk->setObjectName("btnOk");
    btnCancela = new BotaoComFoco("Cancela", this);
    btnCancela->setObjectName("btnCancela");
    // Enter and Escape are handled below, not by QDialog's default button.
    btnOk->setAutoDefault(false);
    btnCancela->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancela);

    lblMotivo = new QLabel(this);
    lblMotivo->setObjectName("lblMotivo");
    lblMotivo->setWordWrap(true);
    // Starts from the font the label inherits from the form, so only the weight changes.
    QFont negrito = lblMotivo->font();
    negrito.setBold(true);
    lblMotivo->setFont(negrito);
    lblMotivo->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMotivo);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    // Keeps the form at its size hint: it grows or shrinks when SetMotivo shows or hides the line,
    // and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Enter in the list moves on with focusNextChild, which follows this order, so the password
    // box has to come right after the list.
    setTabOrder(cboUsuario, edtSenha);
    setTabOrder(edtSenha, btnOk);
    setTabOrder(btnOk, btnCancela);

    // The event filter's btnOk->click() also arrives here, so the keyboard and the mouse take the
    // same path.
    connect(btnOk, &QPushButton::clicked, this, [this] { CallHandler([this] { OkClick(); }); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // Keys go to the widget that has the focus, so each of the four needs the filter for Enter and
    // Escape to be seen before the widget's own handling.
    for (QWidget* w : {static_cast<QWidget*>(cboUsuario), static_cast<QWidget*>(edtSenha), static_cast<QWidget*>(btnOk),
                       static_cast<QWidget*>(btnCancela)})
        w->installEventFilter(this);
}

TfrmSenha::~TfrmSenha() = default;

// The text is trimmed first, so one made only of blanks hides the line too; " Desconto " shows as
// "Autorizar: Desconto".
void TfrmSenha::SetMotivo(const std::string& motivo) {
    const QString texto = QString::fromStdString(motivo).trimmed();
    lblMotivo->setText(texto.isEmpty() ? QString() : QString::fromUtf8("Autorizar: ") + texto);
    lblMotivo->setVisible(!texto.isEmpty());
    // The line wraps within the width of the boxes below it.
    lblMotivo->setMaximumWidth(360);
}

// With no users the list stays empty, and the validator then receives "" as the user.
void TfrmSenha::SetUsuarios(const std::vector<std::string>& users) {
    cboUsuario->clear();
    for (const auto& u : users) cboUsuario->addItem(QString::fromStdString(u));
    if (cboUsuario->count() > 0) cboUsuario->setCurrentIndex(0);
}

void TfrmSenha::SetValidator(Validator validator, int maxTries) {
    validator_ = std::move(validator);
    maxTries_ = maxTries;
    // Refusals are counted per validator: a new one starts with its full number of tries.
    refused_ = 0;
}

std::string TfrmSenha::UsuarioEscolhido() const { return cboUsuario->currentText().toStdString(); }

void TfrmSenha::Preparar(const PasswordRequest& request) {
    if (!request.caption.empty()) setWindowTitle(QString::fromStdString(request.caption));
    SetMotivo(request.purpose);
    SetUsuarios(request.users);
    SetValidator(request.validate, request.maxTries);
}

// QDialog calls this for its own Escape handling and for the window's close button, so those ways
// out give the same result as btnCancela.
void TfrmSenha::reject() { done(mrCancel); }

// With maxTries_ at 3, the first two refusals leave the form open and the third closes it with
// mrCancel; with 0 there is no limit. A validator that throws leaves before the count rises, so
// that try is not counted as a refusal.
void TfrmSenha::OkClick() {
    if (!validator_) return;
    if (validator_(UsuarioEscolhido(), edtSenha->text().toStdString())) {
        done(mrOk);
        return;
    }
    ++refused_;
    if (maxTries_ > 0 && refused_ >= maxTries_) {
        done(mrCancel);
        return;
    }
    // The refused password is selected, as the desktop leaves it: the next
    // one typed replaces it instead of being added to it.
    edtSenha->setFocus(Qt::OtherFocusReason);
    edtSenha->selectAll();
}

void TfrmSenha::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The user first, as in the authorisation box: a code typed out of habit
    // does not land in the password, and Enter moves on to it.
    cboUsuario->setFocus(Qt::OtherFocusReason);
}

// Returning true keeps the key from the widget and from QDialog. The press does the work and the
// release is only swallowed, so one stroke acts once.
bool TfrmSenha::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        if (event->type() == QEvent::KeyPress) btnCancela->click();
        return true;
    }
    if (!IsEnter(key)) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        // Enter after the password accepts it at once.
        if (watched == btnOk || watched == edtSenha)
            btnOk->click();
        else if (watched == btnCancela)
            btnCancela->click();
        else
            focusNextChild();
    }
    return true;
}

}  // namespace ui
