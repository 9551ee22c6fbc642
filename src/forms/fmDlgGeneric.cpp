/*
 * Base dialog behaviour: modal results, keyboard handling and the size and position given at first
 * show. Keys reach FormKeyDown either through the installed preview or through keyPressEvent,
 * depending on one flag, and what it leaves goes to the default or cancel button. The first show
 * fits the window once; after that a non-resizable dialog changes size only through Redimensionar
 * or when its layout needs more room.
 */
#include "fmDlgGeneric.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <algorithm>
#include <mutex>

#include "qvButton.h"
#include "ui/DialogService.h"
#include "ui/KeyPreview.h"

namespace forms {
namespace {

std::mutex sourceLock;
std::function<bool()>& Source() {
    // Allocated once and not deleted, so it stays usable while other static objects are destroyed
    // at exit.
    static auto* source = new std::function<bool()>;
    return *source;
}

bool IsMemoOrGrid(const QWidget* w) {
    return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QAbstractItemView*>(w);
}

}  // namespace

TfrmDlgGeneric::TfrmDlgGeneric(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

void TfrmDlgGeneric::SetModalResult(int r) {
    // Inside a click, or for mrNone, the value is only stored; done would close the dialog while
    // the click handler is still running.
    if (TqvButton::InClick(this) || r == ui::mrNone)
        setResult(r);
    else
        done(r);
}

void TfrmDlgGeneric::SetKeyPreview(bool preview) {
    keyPreview_ = preview;
    // The handlers are installed once at most. Turning the preview off leaves them in place, and
    // they then answer false because they test keyPreview_ on each key.
    if (preview && !previewInstalled_) {
        previewInstalled_ = true;
        ui::InstallKeyPreview(
            this, [this](QKeyEvent& key) { return keyPreview_ && FormKeyDown(key); },
            [this](const QKeyEvent& key) { return keyPreview_ && FormOwnsKey(key); });
    }
}

void TfrmDlgGeneric::SetTabEnterSource(std::function<bool()> source) {
    std::lock_guard<std::mutex> guard(sourceLock);
    Source() = std::move(source);
}

bool TfrmDlgGeneric::TabEnter() {
    std::function<bool()> source;
    {
        std::lock_guard<std::mutex> guard(sourceLock);
        // Copied under the lock and called outside it, so a source that itself calls
        // SetTabEnterSource does not deadlock on the non-recursive mutex.
        source = Source();
    }
    return source && source();
}

void TfrmDlgGeneric::reject() { done(ui::mrCancel); }

void TfrmDlgGeneric::showEvent(QShowEvent* event) {
    // Runs on the first show only; later shows keep the size and position the dialog has by then.
    if (!ajustado_) {
        ajustado_ = true;
        QSize tamanho = size().expandedTo(minimumSizeHint());
        // The caption is read whole in the title bar (its buttons and the
        // icon take about a hundred pixels more).
        const QFont fonteTitulo = QApplication::font("QMdiSubWindowTitleBar");
        const int titulo = QFontMetrics(fonteTitulo).horizontalAdvance(windowTitle()) + 110;
        // A caption 300 pixels wide asks for 410, so a 350-pixel dialog widens to 410 unless its
        // maximum width is smaller.
        tamanho.setWidth(std::min(std::max(tamanho.width(), titulo), maximumWidth()));
        // The whole dialog, its buttons too, stands on the screen.
        const QScreen* tela = screen();
        const QRect livre = tela ? tela->availableGeometry() : QRect();
        if (tela) tamanho = tamanho.boundedTo(livre.size() - QSize(8, 32));
        if (tamanho != size()) resize(tamanho);
        if (tela && isWindow()) {
            // Its title bar stands on the screen too: the frame's when the
            // window has one already, else the style's title-bar height.
            const int barra = std::max(geometry().top() - frameGeometry().top(),
                                       style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
            const int topo = livre.top() + barra;
            // std::clamp needs its lower bound not above the upper one; the inner max guarantees
            // that when the dialog is wider than the free area, and the left edge then wins.
            const int x = std::clamp(pos().x(), livre.left(), std::max(livre.left(), livre.right() - tamanho.width()));
            // With a free area from 0 to 1039, a 30-pixel bar and a dialog 500 high, y is kept
            // between 30 and 511 (1039 - 500 - 28).
            const int y = std::clamp(pos().y(), topo, std::max(topo, livre.bottom() - tamanho.height() - 28));
            if (x != pos().x() || y != pos().y()) move(x, y);
        }
        if (!redimensionavel_) {
            setSizeGripEnabled(false);
            // Must follow the resize above, since it freezes whatever size the dialog has now.
            setFixedSize(size());
        }
    }
    QDialog::showEvent(event);
}

void TfrmDlgGeneric::Redimensionar(const QSize& tamanho) {
    // Once fixed, minimum and maximum size are equal and a plain resize would have no effect, so
    // the limits themselves are moved.
    if (Fixado())
        setFixedSize(tamanho);
    else
        resize(tamanho);
}

bool TfrmDlgGeneric::event(QEvent* event) {
    const bool tratado = QDialog::event(event);
    // Content that needs more room than the kept size (a part shown later)
    // makes the dialog grow rather than be squeezed.
    if (event->type() == QEvent::LayoutRequest && Fixado() && layout()) {
        const QSize minimo = layout()->totalMinimumSize();
        // Grows only in the direction that lacks room and never shrinks: 400x300 with a minimum of
        // 420x280 becomes 420x300.
        if (minimo.width() > width() || minimo.height() > height()) setFixedSize(size().expandedTo(minimo));
    }
    return tratado;
}

bool TfrmDlgGeneric::FormOwnsKey(const QKeyEvent&) const { return false; }

bool TfrmDlgGeneric::FormKeyDown(QKeyEvent& key) {
    // The setting is read only for a plain Enter, so other keys do not call the source.
    if (!ui::IsPlainEnter(key) || !TabEnter()) return false;
    QWidget* focus = QApplication::focusWidget();
    // Returning false leaves Enter to the memo or grid, which needs it for its own editing or
    // navigation.
    if (focus && IsMemoOrGrid(focus)) return false;
    focusNextChild();
    return true;
}

void TfrmDlgGeneric::keyPressEvent(QKeyEvent* event) {
    // With the preview on, FormKeyDown has its turn there before the focused control; calling it
    // here as well would handle the same key twice.
    if (!keyPreview_) {
        bool consumed = false;
        ui::CallHandler([&] { consumed = FormKeyDown(*event); });
        if (consumed) return;
    }
    if (ui::IsPlainEnter(*event)) {
        if (TqvButton* b = TqvButton::FindDefault(this)) {
            b->Click();
            return;
        }
        QDialog::keyPressEvent(event);  // a QPushButton default, if any
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (TqvButton* b = TqvButton::FindCancel(this)) b->Click();
        // Returns even without a cancel button, because QDialog's own handling of Escape would
        // reject the dialog.
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace forms
