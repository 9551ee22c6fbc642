/*
 * Builds the start-up splash windows and hands them to the start-up code through the
 * brevanto::ISplash interface. InstalarSplash registers a maker function; when that is called with
 * a theme number it creates a TSplashQt, which owns the matching form and passes each text on to
 * one of its labels. InstalarSplash has to run before the first splash is requested, or these
 * windows are not used.
 */
#include "fmSplash.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "brevanto/uSplash.h"

namespace forms {

TSplashForm::TSplashForm(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("SplashForm");
    setFixedSize(480, 300);
    setAutoFillBackground(true);
    setStyleSheet("QWidget#SplashForm { background-color: rgb(43, 57, 53); } QLabel { color: rgb(242, 242, 242); }");
    auto* layout = new QVBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Image1, 1);
    lblApp = new QLabel(this);
    lblApp->setObjectName("lblApp");
    QFont f = lblApp->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    lblApp->setFont(f);
    lblApp->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblApp);
    lblMensagens = new QLabel("Carregando", this);
    lblMensagens->setObjectName("lblMensagens");
    layout->addWidget(lblMensagens);
    lblVersion = new QLabel(QString::fromUtf8("Versão:"), this);
    lblVersion->setObjectName("lblVersion");
    lblVersion->setAlignment(Qt::AlignRight);
    layout->addWidget(lblVersion);
}

TfrmSplashDaziRoruv::TfrmSplashDaziRoruv(QWidget* parent) : TSplashForm(parent) {
    auto* linha = new QHBoxLayout();
    img1 = new QLabel(this);
    img2 = new QLabel(this);
    img3 = new QLabel(this);
    for (QLabel* l : {img1, img2, img3}) linha->addWidget(l);
    // Relies on the base constructor having set a QVBoxLayout with Image1 at position 0, so index
    // 1 puts the three pictures between Image1 and lblApp.
    static_cast<QVBoxLayout*>(layout())->insertLayout(1, linha);
}

namespace {

class TSplashQt final : public brevanto::ISplash {
public:
    explicit TSplashQt(int tema)
        : form_(tema == 1 ? std::make_unique<TfrmSplashDaziRoruv>() : std::make_unique<TSplashForm>()) {}
    void Show() override {
        form_->show();
        // Paints at once, because start-up work may keep the event loop from running; Set does the
        // same after each text.
        form_->repaint();
    }
    void Hide() override { form_->hide(); }
    void SetAppName(const std::string& texto) override { Set(form_->lblApp, texto); }
    void SetStatus(const std::string& texto) override { Set(form_->lblMensagens, texto); }
    void SetVersion(const std::string& texto) override { Set(form_->lblVersion, texto); }

private:
    void Set(QLabel* l, const std::string& texto) {
        l->setText(QString::fromStdString(texto));
        l->repaint();
    }
    std::unique_ptr<TSplashForm> form_;
};

}  // namespace

void InstalarSplash() {
    brevanto::SetCriadorSplash(
        [](int tema) -> std::unique_ptr<brevanto::ISplash> { return std::make_unique<TSplashQt>(tema); });
}

}  // namespace forms
