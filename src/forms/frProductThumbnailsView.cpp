#include "frProductThumbnailsView.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPushButton>
#include <QVBoxLayout>

#include "brevanto/uLocalConfig.h"
#include "ov_api/uLogger.h"

namespace forms {

namespace {

std::string Aparado(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The "no photo" picture of a side, drawn once and then taken from the
// application's pixmap cache (every frame and every clearing shows the same one).
QPixmap ImagemIndisponivel(int lado) {
    const QString chave = QStringLiteral("fmeThumbnails/indisponivel/%1").arg(lado);
    QPixmap p;
    if (QPixmapCache::find(chave, &p)) return p;
    p = QPixmap(lado, lado);
    p.fill(QColor(235, 235, 235));
    {
        QPainter g(&p);
        g.setPen(QColor(150, 150, 150));
        g.drawRect(0, 0, lado - 1, lado - 1);
        g.drawText(p.rect(), Qt::AlignCenter | Qt::TextWordWrap, QString::fromUtf8("Imagem\nindisponível"));
    }
    QPixmapCache::insert(chave, p);
    return p;
}

struct CursorEspera {
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TfmeProductThumbnailsView::TfmeProductThumbnailsView(brevanto::TLocalConfig& config, QWidget* parent)
    : QWidget(parent) {
    setObjectName("fmeThumbnails");
    unica_ = config.TipoPreVisualizacaoImagensProduto() == 0;
    // One sheet for the four frames and their pictures, which take it as they are
    // made (a sheet per child would restyle each of them again).
    setStyleSheet("QFrame { border: 1px solid rgb(180, 180, 180); border-radius: 6px; } QLabel { border: none; }");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        auto* moldura = new QFrame(this);
        auto* ml = new QVBoxLayout(moldura);
        ml->setContentsMargins(4, 4, 4, 4);
        auto* img = new QLabel(moldura);
        img->setObjectName(QString("imgThumbnail%1").arg(i + 1));
        img->setAlignment(Qt::AlignCenter);
        img->setCursor(Qt::PointingHandCursor);
        img->installEventFilter(this);
        ml->addWidget(img);
        imgThumbnail[i] = img;
        if (unica_ && i == 0) {
            moldura->setFixedSize(174, 174);
            img->setFixedSize(165, 165);
        } else {
            img->setFixedSize(100, 100);
        }
        if (unica_ && i > 0) moldura->hide();
        layout->addWidget(moldura);
    }
    layout->addStretch(1);
    Limpar();
}

TfmeProductThumbnailsView::~TfmeProductThumbnailsView() { delete alerta_.data(); }

void TfmeProductThumbnailsView::Limpar() {
    for (int i = 0; i < 4; ++i) {
        imgThumbnail[i]->setPixmap(ImagemIndisponivel(imgThumbnail[i]->width()));
        temFoto_[i] = false;
    }
}

bool TfmeProductThumbnailsView::TemFoto(int slot) const { return slot >= 1 && slot <= 4 && temFoto_[slot - 1]; }

void TfmeProductThumbnailsView::CarregarFotos(const brevanto::TProductImageData& dados, bool usarServidor) {
    dados_ = dados;
    if (Aparado(dados.productId).empty()) return;
    Limpar();
    std::unique_ptr<brevanto::IProductImagesProvider> provider =
        brevanto::ProductImagesProviderFactory().CriarProvider(true, usarServidor);
    provider->SetOnImagem(
        [this](brevanto::IProductImagesProvider&, const brevanto::TProductImage& imagem) { Chegou(imagem); });
    provider->SetOnErro([this](brevanto::IProductImagesProvider&, const std::exception& e) {
        core::GetLogger()->Warn(std::string("Fotos do produto: ") + e.what());
        if (dynamic_cast<const brevanto::EServidorFotosInacessivel*>(&e))
            MostrarAlerta(
                "Não foi possível contatar o servidor de fotos. Este provavelmente está fora do ar ou "
                "inacessível");
        else
            MostrarAlerta(std::string("Ocorreu um erro consultando a foto\r\n") + e.what());
    });
    provider->Carregar(dados.productId, unica_);
    // Releasing the provider waits for its fetches; the handlers go first so a
    // fetch ending during the wait reaches only this call's frame.
}

void TfmeProductThumbnailsView::Chegou(const brevanto::TProductImage& imagem) {
    if (imagem.indice >= 1 && imagem.indice <= 4) {
        QPixmap p;
        QLabel* img = imgThumbnail[imagem.indice - 1];
        if (p.loadFromData(reinterpret_cast<const uchar*>(imagem.jpeg.data()), static_cast<uint>(imagem.jpeg.size()))) {
            img->setPixmap(p.scaled(img->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            temFoto_[imagem.indice - 1] = true;
        } else {
            core::GetLogger()->Warn("Fotos do produto: imagem " + std::to_string(imagem.indice) + " ilegível");
        }
    }
    if (onFotosCarregadas_) onFotosCarregadas_(*this);
}

void TfmeProductThumbnailsView::LimparCache(const brevanto::TProductImageData& dados, bool usarServidor) {
    if (Aparado(dados.productId).empty()) {
        MostrarAlerta("Não existem fotos em cache vinculadas ao produto");
        return;
    }
    CursorEspera espera;
    brevanto::ProductImagesProviderFactory().LimparCacheProduto(dados.productId);
    CarregarFotos(dados, usarServidor);
}

void TfmeProductThumbnailsView::MostrarAlerta(const std::string& texto) {
    ultimoAlerta_ = texto;
    if (!alerta_) {
        // A window of the frame's own window (a search dialog is modal: a
        // window of its own would take no click while the dialog is open).
        alerta_ = new QFrame(window(), Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        alerta_->setObjectName("alertaFotos");
        // The pictures arrive while the clerk goes on typing: the alert shows
        // beside the window and leaves the keyboard where it was, so the next
        // Enter still posts the item instead of closing the alert (the window
        // system honours this; a click still reaches its "Fechar").
        alerta_->setAttribute(Qt::WA_ShowWithoutActivating);
        alerta_->setWindowTitle("Fotos do produto");
        alerta_->resize(480, 120);
        auto* l = new QVBoxLayout(alerta_);
        alertaTexto_ = new QLabel(alerta_);
        alertaTexto_->setWordWrap(true);
        l->addWidget(alertaTexto_, 1);
        auto* fechar = new QPushButton("Fechar", alerta_);
        connect(fechar, &QPushButton::clicked, alerta_, &QWidget::hide);
        l->addWidget(fechar, 0, Qt::AlignRight);
    }
    alertaTexto_->setText(QString::fromStdString(texto));
    alerta_->show();
}

bool TfmeProductThumbnailsView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 4; ++i)
            if (watched == imgThumbnail[i]) {
                if (OnClicarFoto) OnClicarFoto(i + 1);
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace forms
