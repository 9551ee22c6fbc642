#pragma once
// TfrmDlgProductImageView ("Detalhes do Produto"): one product's data and its
// photos in full size. Seven photo slots on the left, the chosen photo large
// in the middle with a zoom under the mouse, and the product's code,
// reference, barcode, description, price, application text and photo-server
// id on the right. Always closes with Cancel.
//
// Mostrar first links the product with the photo server: it finds the
// product there (or creates it) and stores the server's id in the product row
// (produtos.product_id) on the connection of its surroundings, committing
// that connection's default transaction with the context kept. The photos are then fetched
// through the process-wide product-image providers, on their worker threads;
// they arrive on the user-interface thread one by one.
#include <array>
#include <functional>
#include <string>

#include <QPixmap>

#include "brevanto/uProductImagesIntf.h"
#include "fmDlgGeneric.h"

class QFrame;
class QLabel;
class QScrollArea;

namespace brevanto {
class TConnection;
}

namespace forms {

// What the viewer reads of the program (tests build their own).
struct TAmbienteProductImageView {
    // The photo server's address (TConfig.EndPointWms); blank: not configured.
    std::string endPointWms;
    // The connection holding the product rows, where the photo server's id is
    // stored; none: the id is not stored.
    brevanto::TConnection* conexao = nullptr;

    // The program's surroundings: the process-wide TConfig and connection.
    static TAmbienteProductImageView Padrao();
};

class TfrmDlgProductImageView : public TfrmDlgGeneric {
    Q_OBJECT
public:
    TfrmDlgProductImageView(TAmbienteProductImageView ambiente, const brevanto::TProductImageData& dados,
                            int fotoInicial, QWidget* parent = nullptr);
    ~TfrmDlgProductImageView() override;

    // Links the product with the photo server, shows the window modally with
    // photo fotoInicial large as soon as it arrives; true when it closed with
    // Ok (never: the window closes with Cancel).
    static bool Mostrar(const TAmbienteProductImageView& ambiente, const brevanto::TProductImageData& dados,
                        int fotoInicial);
    // The same in the program's surroundings (TAmbienteProductImageView::Padrao).
    static bool Mostrar(const brevanto::TProductImageData& dados, int fotoInicial);

    std::array<QLabel*, 7> imgThumbnail{};
    std::array<QFrame*, 7> shpThumbnail{};
    QLabel* ImgFull = nullptr;
    QLabel* lblImgFull = nullptr;
    QScrollArea* scbImgZoom = nullptr;
    QLabel* imgFullZoom = nullptr;
    QLabel* lblAplicacaoProduto = nullptr;
    QLabel* lblTituloAplicacao = nullptr;
    QLabel* lblCodRefProduto = nullptr;
    QLabel* lblDescricaoProduto = nullptr;
    QLabel* lblCodBarrasProduto = nullptr;
    QLabel* lblVrUnitario = nullptr;
    QLabel* lblProductId = nullptr;

    const brevanto::TProductImageData& Dados() const { return dados_; }
    // Whether photo n (1 to 7) has arrived.
    bool Carregada(int n) const { return n >= 1 && n <= 7 && carregada_[static_cast<std::size_t>(n - 1)]; }
    // The slot shown large (0: none yet).
    int FotoMostrada() const { return mostrada_; }
    bool Zoom() const { return zoom_; }
    // Shows photo n large; a slot whose photo has not arrived does nothing.
    void MostrarFoto(int n);

    // The text of the last desktop alert of the viewer ("" when none).
    static std::string UltimoAlerta();

protected:
    void showEvent(QShowEvent* event) override;
    bool FormKeyDown(QKeyEvent& key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CarregarFotos();
    void Chegou(const brevanto::TProductImage& imagem);
    void ClicarImagem();
    void MoverMouse(const QPoint& pos);
    void SairImagem();
    void AplicarZoom();

    TAmbienteProductImageView ambiente_;
    brevanto::TProductImageData dados_;
    int fotoInicial_ = 1;
    bool configurado_ = false;
    bool mostrado_ = false;
    std::array<bool, 7> carregada_{};
    std::array<QPixmap, 7> fotos_{};
    int mostrada_ = 0;
    bool zoom_ = false;
};

// Shows a small movable, closable alert window in a corner of the screen with
// a heading; the photo screens use it for the photo server's messages. Shown
// while a modal window is open, it belongs to that window (so it can be
// closed while that window is open, and goes with it).
void MostrarAlertaDesktop(const std::string& titulo, const std::string& texto);

// A notice that needs no answer, said once per run: written to the log and
// shown for a while in the status bar of the program's main window, never in
// a window of its own (so never over a modal window). Later calls with the
// same text say nothing.
void AvisarUmaVez(const std::string& titulo, const std::string& texto);

}  // namespace forms
