#include "ui/EsperaSenha.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace ui {

namespace {

// The notice over the waiting window; tells once that it was painted.
class TAvisoEspera final : public QLabel {
public:
    explicit TAvisoEspera(QWidget* janela) : QLabel(janela) {
        setObjectName("lblAguardeSenha");
        setAlignment(Qt::AlignCenter);
        setAutoFillBackground(true);
        setFrameShape(QFrame::Box);
        setMargin(12);
        QFont f = font();
        f.setBold(true);
        setFont(f);
        // Read as plainly as in an enabled window, though its window is not.
        QPalette p = palette();
        for (QPalette::ColorRole papel : {QPalette::WindowText, QPalette::Window, QPalette::Text})
            p.setColor(QPalette::Disabled, papel, p.color(QPalette::Active, papel));
        setPalette(p);
    }
    std::function<void()> aoPintar;

protected:
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        if (!aoPintar) return;
        // After this paint, not inside it.
        QTimer::singleShot(0, this, std::exchange(aoPintar, nullptr));
    }
};

// While the window waits, no key, click or shortcut reaches it (not even the
// filters that read keys before its boxes do), and it is not closed.
class TBloqueio final : public QObject {
public:
    explicit TBloqueio(QWidget* janela) : janela_(janela) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* event) override {
        auto* w = qobject_cast<QWidget*>(objeto);
        if (!w || !janela_ || w->window() != janela_) return false;
        switch (event->type()) {
            case QEvent::Close:
                if (w != janela_) return false;
                event->ignore();
                return true;
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
                return true;
            default:
                return false;
        }
    }

private:
    QPointer<QWidget> janela_;
};

void Posicionar(QLabel& aviso, const QWidget& janela) {
    aviso.adjustSize();
    aviso.move(std::max(0, (janela.width() - aviso.width()) / 2), std::max(0, (janela.height() - aviso.height()) / 2));
}

}  // namespace

std::string TextoEsperaSenha(int milissegundos) {
    const int segundos = std::max(1, (milissegundos + 999) / 1000);
    return "Aguarde " + std::to_string(segundos) + " s…";
}

void EsperarSenha(int milissegundos, const std::function<void(int)>& passar) {
    if (milissegundos <= 0) return;
    QWidget* janela = nullptr;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        janela = QApplication::activeModalWidget();
        if (!janela) janela = QApplication::activeWindow();
    }
    if (!janela) {
        if (passar)
            passar(milissegundos);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(milissegundos));
        return;
    }

    QPointer<QWidget> alvo(janela);
    QPointer<QWidget> foco(QApplication::focusWidget());
    const bool habilitada = janela->isEnabled();
    TBloqueio bloqueio(janela);
    qApp->installEventFilter(&bloqueio);
    janela->setEnabled(false);
    QPointer<TAvisoEspera> aviso(new TAvisoEspera(janela));
    aviso->setText(QString::fromStdString(TextoEsperaSenha(milissegundos)));
    Posicionar(*aviso, *janela);
    aviso->raise();
    aviso->show();

    QEventLoop laco;
    QTimer relogio;
    QElapsedTimer decorrido;
    bool passou = false;
    const auto passarUmaVez = [&] {
        if (!passou) {
            passou = true;
            passar(milissegundos);
        }
        laco.quit();
    };
    if (passar) {
        // The time passes once the notice is on the screen (a window that is
        // never painted lets it pass after a while all the same).
        aviso->aoPintar = passarUmaVez;
        QTimer::singleShot(2000, &laco, passarUmaVez);
    } else {
        decorrido.start();
        relogio.setInterval(100);
        QObject::connect(&relogio, &QTimer::timeout, &laco, [&] {
            const qint64 resta = milissegundos - decorrido.elapsed();
            if (resta <= 0 || !alvo) return laco.quit();
            if (aviso) {
                aviso->setText(QString::fromStdString(TextoEsperaSenha(static_cast<int>(resta))));
                Posicionar(*aviso, *alvo);
            }
        });
        relogio.start();
    }
    // A window closed or gone from elsewhere ends the wait.
    QObject::connect(janela, &QObject::destroyed, &laco, &QEventLoop::quit);
    laco.exec();
    relogio.stop();

    delete aviso.data();
    qApp->removeEventFilter(&bloqueio);
    if (!alvo) return;
    alvo->setEnabled(habilitada);
    if (foco && foco->window() == alvo) foco->setFocus(Qt::OtherFocusReason);
}

}  // namespace ui
