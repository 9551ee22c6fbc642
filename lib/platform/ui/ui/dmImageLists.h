#pragma once
// TImageLists: the pictures shared by toolbars, menus and search buttons, and
// the stock picture of a person without photo. One process-wide instance,
// created at start-up after the main data module. The pictures are drawn in
// memory (no QApplication needed).
#include <memory>
#include <string>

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

    // Copies picture `index` of ImagesDaBarra into the bitmap; true when copied.
    bool ObterImagemDaBarra(int index, QImage& bitmap) const;

    // The process-wide instance: created by Criar (again: kept), freed by Liberar.
    static void Criar();
    static void Liberar();
};

// The process-wide instance; nullptr before TImageLists::Criar.
TImageLists* ImageLists();

}  // namespace ui
