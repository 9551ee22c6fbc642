#include "fmDlgStatus.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "qvButton.h"
#include "qvCtrls.h"
#include "ui/QtMainThread.h"

namespace forms {
namespace {

// The open status windows: the application owns them until Fechar.
std::vector<std::unique_ptr<TfrmDlgStatus>>& OpenWindows() {
    static auto* open = new std::vector<std::unique_ptr<TfrmDlgStatus>>;
    return *open;
}

class Provider final : public ui::IStatusWindowProvider {
public:
    ui::IStatusWindow* Exibir(const std::string& mensagem, bool mostrarProgresso, int maximo,
                              ui::StatusCancelHandler onCancel) override {
        return TfrmDlgStatus::Exibir(mensagem, mostrarProgresso, maximo, std::move(onCancel));
    }
    void Fechar(ui::IStatusWindow* window) override { TfrmDlgStatus::Fechar(dynamic_cast<TfrmDlgStatus*>(window)); }
    void OcultarTodas() override {
        for (const auto& w : OpenWindows()) w->hide();
    }
};

}  // namespace

TfrmDlgStatus::TfrmDlgStatus(QWidget* parent) : TfrmDlgGeneric(parent) {
    setObjectName("frmDlgStatus");
    // A notice above the windows that never takes the activation: the window
    // the clerk works in keeps its focus (and its boxes their focus-exit
    // rules) while the work it started runs.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(376, 147);

    pnlTopo = new QFrame(this);
    pnlTopo->setObjectName("pnlTopo");
    pnlTopo->setGeometry(0, 0, 376, 34);
    pnlTopo->setFrameShape(QFrame::Panel);
    pnlTopo->setFrameShadow(QFrame::Sunken);
    pnlTopo->setAutoFillBackground(true);
    QPalette top = pnlTopo->palette();
    top.setColor(QPalette::Window, QColor(106, 175, 232));
    pnlTopo->setPalette(top);
    lblTitulo = new TqvLabel(QString::fromUtf8("Brevanto 12.0 - Sistema de Automação Comercial"), pnlTopo);
    lblTitulo->setObjectName("lblTitulo");
    QFont f("Tahoma");
    f.setPointSize(9);
    f.setBold(true);
    lblTitulo->setFont(f);
    lblTitulo->SetTransparent(true);
    lblTitulo->SetFontColor(Qt::white);
    lblTitulo->SetShadowDepth(1);
    lblTitulo->SetShadowColor(QColor(43, 57, 83));
    lblTitulo->move(8, (34 - lblTitulo->height()) / 2);

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(4, 36, 368, 84);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, 120, 376, 2);

    pbStatus = new QProgressBar(this);
    pbStatus->setObjectName("pbStatus");
    pbStatus->setGeometry(4, 125, 365, 17);
    pbStatus->setRange(0, 100);
    pbStatus->setValue(0);
    pbStatus->hide();

    btnCancelar = new TqvButton("Interromper", this);
    btnCancelar->setObjectName("btnCancelar");
    btnCancelar->setGeometry(376 - 4 - 75, 147 - 25 - 1, 75, 25);
    btnCancelar->hide();
    btnCancelar->OnClick = [this](TqvButton&) {
        if (aoCancelarEspera_) {
            // Called once: the wait ends, and the button says so meanwhile.
            auto aoCancelar = std::move(aoCancelarEspera_);
            aoCancelarEspera_ = nullptr;
            btnCancelar->setEnabled(false);
            aoCancelar();
        } else if (onCancel_) {
            onCancel_(*this);
        }
    };
}

TfrmDlgStatus::~TfrmDlgStatus() {
    ui::AceitarEntradaNaEspera(btnCancelar, false);
    ui::EncerrarEtapaJanela(this);
}

void TfrmDlgStatus::OferecerCancelar(std::function<void()> aoCancelar) {
    aoCancelarEspera_ = std::move(aoCancelar);
    ArrumarBotao();
}

void TfrmDlgStatus::ArrumarBotao() {
    const bool espera = static_cast<bool>(aoCancelarEspera_);
    btnCancelar->setText(espera ? "Cancelar" : "Interromper");
    btnCancelar->setEnabled(true);
    btnCancelar->setVisible(espera || onCancel_);
    pbStatus->setFixedWidth(espera || onCancel_ ? 290 : 365);
    ui::AceitarEntradaNaEspera(btnCancelar, espera);
    if (isVisible()) repaint();
}

TfrmDlgStatus* TfrmDlgStatus::Exibir(const std::string& mensagem, bool mostrarProgresso, int maximo,
                                     ui::StatusCancelHandler onCancel) {
    auto window = std::make_unique<TfrmDlgStatus>();
    TfrmDlgStatus* w = window.get();
    OpenWindows().push_back(std::move(window));
    w->onCancel_ = std::move(onCancel);
    if (w->onCancel_) {
        w->btnCancelar->show();
        w->pbStatus->setFixedWidth(290);
        w->pbStatus->setMaximum(maximo);
    }
    if (mostrarProgresso) w->pbStatus->show();
    w->SetMensagem(mensagem);
    w->show();
    w->MostrarJa();
    ui::IniciarEtapaJanela(w);
    return w;
}

void TfrmDlgStatus::MostrarJa() {
    // The caller blocks right after this (a send, a long query) and the event
    // loop does not run meanwhile: the window system must have mapped the
    // window before it is painted, or the paint is lost and the screen shows
    // nothing until the work ends. Neither the user's input nor timers run
    // here, so nothing can be clicked and no timed work starts in the middle
    // of the caller's; the wait is bounded for a window system that never
    // exposes the window.
    constexpr QEventLoop::ProcessEventsFlags kSemUsuarioNemTimers =
        QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers;
    QWindow* janela = windowHandle();
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEsperaExposicaoMs);
    while (janela && !janela->isExposed() && std::chrono::steady_clock::now() < limite) {
        QCoreApplication::processEvents(kSemUsuarioNemTimers);
        if (!janela->isExposed()) QThread::msleep(5);
    }
    // Painted and handed to the screen at once.
    repaint();
}

void TfrmDlgStatus::Fechar(TfrmDlgStatus* window) {
    if (!window) return;
    ui::EncerrarEtapaJanela(window);
    window->hide();
    auto& open = OpenWindows();
    open.erase(std::remove_if(open.begin(), open.end(), [window](const auto& w) { return w.get() == window; }),
               open.end());
}

void TfrmDlgStatus::Instalar() { ui::SetStatusWindowProvider(std::make_shared<Provider>()); }

void TfrmDlgStatus::SetMensagem(const std::string& text) {
    Label1->setText(QString::fromStdString(text));
    Label1->repaint();
}

}  // namespace forms
