#pragma once
// TImageLists: the pictures shared by toolbars, menus and search buttons, and
// the stock picture of a person without photo. One process-wide instance,
// created at start-up after the main data module. No QApplication is needed.
// Each picture is drawn on its first use (a window that shows three pictures
// pays for three), then kept.
//
// The pictures the screens name by index come from the Adwaita icon theme
// (Debian package adwaita-icon-theme), mapped in one table (FigurasDoTema):
// its one-colour icons are tinted with the colour of the table's row, and the
// disabled lists hold the same icons in grey. Indexes no screen names, and any
// icon the machine lacks, keep a drawn stand-in.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QImage;

namespace ui {

class TImageList {
public:
    TImageList(std::string name, int count, int width, int height);
    ~TImageList();
    TImageList(const TImageList&) = delete;
    TImageList& operator=(const TImageList&) = delete;

    const std::string& Name() const { return name_; }
    int Count() const;
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Sets the image to the list's size and draws picture `index` into it;
    // false (image untouched) when there is no such picture.
    bool GetBitmap(int index, QImage& image) const;

    // Replaces picture `index` (scaled to the list's size); false when out of range.
    bool SetPicture(int index, const QImage& image);

private:
    friend class TImageLists;
    struct Pictures;
    // Draws picture `index` (any size: it is fitted as SetPicture fits it);
    // without one, a picture is transparent.
    void SetDrawer(std::function<QImage(int index)> drawer);
    std::string name_;
    int width_;
    int height_;
    std::unique_ptr<Pictures> pictures_;
};

class TImageLists {
public:
    // Glyphs of ImagesDaBarra that the screens name.
    enum BarraGlyph : int {
        ibCopiarEndereco = 1,
        ibLimpar = 6,
        ibAbrirArquivo = 7,
        ibPesquisar = 24,
        ibCarregarCadastroReceita = 71,
    };

    TImageLists();
    ~TImageLists();

    TImageList NavigatorImages{"NavigatorImages", 6, 30, 20};
    TImageList NavigatorHotImages{"NavigatorHotImages", 5, 30, 20};
    TImageList ImagesDaBarra{"ImagesDaBarra", 73, 16, 16};
    TImageList imgMainMenu{"imgMainMenu", 101, 16, 16};
    TImageList ImagesDaBarraDisabled{"ImagesDaBarraDisabled", 69, 16, 16};
    TImageList imgMainMenuDisabled{"imgMainMenuDisabled", 101, 16, 16};
    TImageList ilProdutosComposicao{"ilProdutosComposicao", 7, 16, 16};
    TImageList imgSemFotoUsuario{"imgSemFotoUsuario", 1, 150, 150};

    // The report preview's tool bar: one picture per button, left to right.
    enum PreviewGlyph : int {
        ipZoomLargura = 0,
        ipZoom100,
        ipZoomPagina,
        ipZoomMais,
        ipZoomMenos,
        ipPrimeiraPagina,
        ipPaginaAnterior,
        ipProximaPagina,
        ipUltimaPagina,
        ipConfigurarImpressora,
        ipImprimir,
        ipSalvar,
        ipAbrir,
        ipFechar,
        ipQuantidade
    };
    TImageList imgIconesPreview{"imgIconesPreview", ipQuantidade, 16, 16};

    // The order window's tool bar: one picture per button.
    enum PedidoGlyph : int {
        ipdNovo = 0,
        ipdAbrir,
        ipdImprimir,
        ipdFinaliza,
        ipdEtiqueta,
        ipdCancelarItem,
        ipdSitCliente,
        ipdEmail,
        ipdAprovar,
        ipdEstoqueLojas,
        ipdFotos,
        ipdInformacoes,
        ipdMesclar,
        ipdExportar,
        ipdCalculadora,
        ipdCancelar,
        ipdFechar,
        ipdSalvar,
        ipdSeparacao,
        ipdProcessarConferencia,
        ipdQuantidade
    };
    TImageList imgIconesPedido{"imgIconesPedido", ipdQuantidade, 16, 16};

    // Copies picture `index` of ImagesDaBarra into the bitmap; true when copied.
    bool ObterImagemDaBarra(int index, QImage& bitmap) const;

    // The process-wide instance: created by Criar (again: kept), freed by Liberar.
    static void Criar();
    static void Liberar();
};

// The process-wide instance; nullptr before TImageLists::Criar.
TImageLists* ImageLists();

// One row of the theme table: picture `indice` of list `lista` is the theme's
// icon `icone`, tinted `cor` (0xRRGGBB).
struct TFiguraDoTema {
    const char* lista;
    int indice;
    const char* icone;
    unsigned cor;
};
const std::vector<TFiguraDoTema>& FigurasDoTema();

// The file of a theme icon of the given size, looked up under the XDG data
// folders ($XDG_DATA_DIRS, else /usr/local/share and /usr/share); "" when the
// theme is not installed or has no such icon.
std::string ArquivoDoIconeDoTema(const std::string& icone, int tamanho);

}  // namespace ui
