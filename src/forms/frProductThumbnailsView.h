#pragma once
// TfmeProductThumbnailsView: up to four small photos of one product, fetched
// in the background from the local image cache or the photo server. A click
// on a picture is the host's business (OnClicarFoto). Messages about the photo
// server appear in a small movable alert window.
#include <functional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "brevanto/uProductImagesIntf.h"

class QFrame;
class QLabel;

namespace brevanto {
class TLocalConfig;
}

namespace forms {

class TfmeProductThumbnailsView : public QWidget {
    Q_OBJECT
public:
    // The kind of preview (one picture or four) is the station setting of `config`.
    explicit TfmeProductThumbnailsView(brevanto::TLocalConfig& config, QWidget* parent = nullptr);
    ~TfmeProductThumbnailsView() override;

    QLabel* imgThumbnail[4] = {};

    void Limpar();
    void CarregarFotos(const brevanto::TProductImageData& dados, bool usarServidor);
    void LimparCache(const brevanto::TProductImageData& dados, bool usarServidor);
    void SetOnFotosCarregadas(std::function<void(TfmeProductThumbnailsView&)> handler) {
        onFotosCarregadas_ = std::move(handler);
    }
    std::function<void(int slot)> OnClicarFoto;

    bool PreVisualizacaoUnica() const { return unica_; }
    // Whether a slot shows a photo (false: the unavailable picture).
    bool TemFoto(int slot) const;
    // The text of the alert shown last ("" when none).
    std::string UltimoAlerta() const { return ultimoAlerta_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MostrarAlerta(const std::string& texto);
    void Chegou(const brevanto::TProductImage& imagem);

    brevanto::TProductImageData dados_;
    bool unica_ = false;
    bool temFoto_[4] = {};
    std::function<void(TfmeProductThumbnailsView&)> onFotosCarregadas_;
    std::string ultimoAlerta_;
    QPointer<QFrame> alerta_;
    QLabel* alertaTexto_ = nullptr;
};

}  // namespace forms
