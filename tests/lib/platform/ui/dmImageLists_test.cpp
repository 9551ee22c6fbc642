/*
 * Checks the picture lists of ui::TImageLists: how many pictures each holds and at what size, how
 * a picture reaches a caller's QImage, what colours the themed pictures have, and that the order
 * of first use does not change a picture. The first four tests build their own TImageLists on the
 * stack. The last works on the process-wide instance, which it expects to be absent at the start
 * and leaves absent again.
 */
#include "ui/dmImageLists.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

namespace {

TEST(TImageLists, ListsHaveTheirCountsAndSizes) {
    ui::TImageLists lists;
    struct Case {
        // A reference, so the table compares the lists inside the local object itself, which has
        // to outlive the table.
        const ui::TImageList& list;
        int count, width, height;
    } cases[] = {
        {lists.NavigatorImages, 6, 30, 20},        {lists.NavigatorHotImages, 5, 30, 20},
        {lists.ImagesDaBarra, 73, 16, 16},         {lists.imgMainMenu, 101, 16, 16},
        {lists.ImagesDaBarraDisabled, 69, 16, 16}, {lists.imgMainMenuDisabled, 101, 16, 16},
        {lists.ilProdutosComposicao, 7, 16, 16},   {lists.imgSemFotoUsuario, 1, 150, 150},
        {lists.imgIconesPreview, 14, 16, 16},      {lists.imgIconesPedido, 20, 16, 16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.list.Count(), c.count) << c.list.Name();
        EXPECT_EQ(c.list.Width(), c.width) << c.list.Name();
        EXPECT_EQ(c.list.Height(), c.height) << c.list.Name();
    }
}

TEST(TImageLists, GetBitmapSizesTheImageAndDrawsThePicture) {
    ui::TImageLists lists;
    // It starts at 10 by 10 in another format, so the size check below shows that GetBitmap
    // replaces the caller's image instead of drawing within its old bounds.
    QImage photo(10, 10, QImage::Format_RGB32);
    ASSERT_TRUE(lists.imgSemFotoUsuario.GetBitmap(0, photo));
    EXPECT_EQ(photo.size(), QSize(150, 150));
    EXPECT_NE(photo.pixel(75, 50), photo.pixel(2, 2));  // a figure on a background

    QImage glyph;
    EXPECT_TRUE(lists.ObterImagemDaBarra(24, glyph));
    EXPECT_EQ(glyph.size(), QSize(16, 16));
    QImage untouched(3, 3, QImage::Format_RGB32);
    // The bar holds 73 pictures, numbered 0 to 72, so 73 is the first index past the end and -1
    // the last before the start. Both must return false and leave the caller's 3 by 3 image alone.
    EXPECT_FALSE(lists.ObterImagemDaBarra(73, untouched));
    EXPECT_FALSE(lists.ObterImagemDaBarra(-1, untouched));
    EXPECT_EQ(untouched.size(), QSize(3, 3));
}

// Every picture of the theme table comes from the installed icon theme: the
// file exists, and the list holds it tinted with the row's colour (disabled
// lists in grey).
TEST(TImageLists, NamedPicturesComeFromTheIconTheme) {
    ui::TImageLists lists;
    struct Lista {
        const char* nome;
        const ui::TImageList* lista;
        // Null for a list that has no grey twin; the grey check is then skipped.
        const ui::TImageList* desabilitada;
    } listas[] = {
        {"ImagesDaBarra", &lists.ImagesDaBarra, &lists.ImagesDaBarraDisabled},
        {"imgMainMenu", &lists.imgMainMenu, &lists.imgMainMenuDisabled},
        {"NavigatorImages", &lists.NavigatorImages, nullptr},
        {"NavigatorHotImages", &lists.NavigatorHotImages, nullptr},
        {"imgIconesPreview", &lists.imgIconesPreview, nullptr},
        {"imgIconesPedido", &lists.imgIconesPedido, nullptr},
    };
    // With an empty table the loop below would run no check and the test would still pass.
    ASSERT_FALSE(ui::FigurasDoTema().empty());
    for (const ui::TFiguraDoTema& f : ui::FigurasDoTema()) {
        SCOPED_TRACE(std::string(f.lista) + " " + std::to_string(f.indice) + " " + f.icone);
        const std::string arquivo = ui::ArquivoDoIconeDoTema(f.icone, 16);
        ASSERT_FALSE(arquivo.empty()) << "the icon theme (adwaita-icon-theme) lacks the icon";
        QImage icone;
        ASSERT_TRUE(icone.load(QString::fromStdString(arquivo)));
        const Lista* l = nullptr;
        for (const Lista& x : listas)
            if (std::string(x.nome) == f.lista) l = &x;
        // The pointer stays null when no name matches, and the assertion stops the test before it
        // is dereferenced.
        ASSERT_NE(l, nullptr) << "a list the table names";
        QImage figura;
        ASSERT_TRUE(l->lista->GetBitmap(f.indice, figura));
        figura = figura.convertToFormat(QImage::Format_ARGB32);
        int opacos = 0;
        for (int y = 0; y < figura.height(); ++y)
            for (int x = 0; x < figura.width(); ++x) {
                const QRgb p = figura.pixel(x, y);
                // Only fully opaque pixels are compared. A partly transparent one is rounded when
                // stored premultiplied: a channel of 200 at alpha 100 becomes 78 and comes back as
                // 199, which would not equal the row's colour.
                if (qAlpha(p) < 255) continue;
                ++opacos;
                EXPECT_EQ(p & 0xFFFFFFu, f.cor) << x << "," << y;
            }
        EXPECT_GT(opacos, 10) << "a picture, not an empty square";
        // The disabled bar list holds 69 pictures against 73 in the enabled one, so indices 69 to
        // 72 have no grey picture to read.
        if (l->desabilitada && f.indice < l->desabilitada->Count()) {
            QImage cinza;
            ASSERT_TRUE(l->desabilitada->GetBitmap(f.indice, cinza));
            cinza = cinza.convertToFormat(QImage::Format_ARGB32);
            bool algum = false;
            for (int y = 0; y < cinza.height(); ++y)
                for (int x = 0; x < cinza.width(); ++x) {
                    const QRgb p = cinza.pixel(x, y);
                    // Partly transparent pixels do count here: equal channels stay equal when
                    // scaled by the same alpha.
                    if (qAlpha(p) == 0) continue;
                    algum = true;
                    EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << "grey";
                }
            EXPECT_TRUE(algum);
        }
    }
}

// Pictures are drawn when first asked for: whichever list or picture is asked
// for first, each picture comes out the same, and one set by SetPicture before
// its first use stays as set.
TEST(TImageLists, APictureIsTheSameWhicheverIsDrawnFirst) {
    ui::TImageLists emOrdem, aoContrario;
    auto listas = [](ui::TImageLists& l) {
        // The order matters further down: position 2 is ImagesDaBarra, the list that
        // ObterImagemDaBarra is compared with.
        return std::vector<const ui::TImageList*>{
            &l.NavigatorImages,       &l.NavigatorHotImages,  &l.ImagesDaBarra,        &l.imgMainMenu,
            &l.ImagesDaBarraDisabled, &l.imgMainMenuDisabled, &l.ilProdutosComposicao, &l.imgSemFotoUsuario,
            &l.imgIconesPreview,      &l.imgIconesPedido};
    };
    const auto a = listas(emOrdem);
    const auto b = listas(aoContrario);
    std::vector<std::vector<QImage>> primeiras(a.size()), segundas(b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int j = 0; j < a[i]->Count(); ++j) {
            QImage img;
            ASSERT_TRUE(a[i]->GetBitmap(j, img));
            primeiras[i].push_back(img);
        }
    // The test comes before the decrement, so with ten lists i runs from 9 down to 0 and the
    // unsigned index is never used after wrapping.
    for (std::size_t i = b.size(); i-- > 0;) {
        // Sized beforehand because the pictures arrive last to first; appending them would store
        // them reversed.
        segundas[i].resize(static_cast<std::size_t>(b[i]->Count()));
        for (int j = b[i]->Count(); j-- > 0;) ASSERT_TRUE(b[i]->GetBitmap(j, segundas[i][static_cast<std::size_t>(j)]));
    }
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int j = 0; j < a[i]->Count(); ++j) {
            const QImage& x = primeiras[i][static_cast<std::size_t>(j)];
            EXPECT_EQ(x.size(), QSize(a[i]->Width(), a[i]->Height())) << a[i]->Name() << " " << j;
            EXPECT_EQ(x.format(), QImage::Format_ARGB32_Premultiplied) << a[i]->Name() << " " << j;
            EXPECT_TRUE(x == segundas[i][static_cast<std::size_t>(j)]) << a[i]->Name() << " " << j;
        }
    // A picture asked for twice is the same, and the copy handed out is the caller's.
    QImage uma, outra;
    ASSERT_TRUE(emOrdem.ObterImagemDaBarra(ui::TImageLists::ibPesquisar, uma));
    // If the list still shared these pixels with the caller, the second reading would come back
    // red.
    uma.fill(Qt::red);
    ASSERT_TRUE(emOrdem.ObterImagemDaBarra(ui::TImageLists::ibPesquisar, outra));
    EXPECT_TRUE(outra == primeiras[2][ui::TImageLists::ibPesquisar]);

    ui::TImageLists posta;
    QImage vermelha(8, 8, QImage::Format_RGB32);
    vermelha.fill(Qt::red);
    ASSERT_TRUE(posta.imgIconesPedido.SetPicture(ui::TImageLists::ipdNovo, vermelha));
    QImage lida;
    ASSERT_TRUE(posta.imgIconesPedido.GetBitmap(ui::TImageLists::ipdNovo, lida));
    EXPECT_EQ(lida.size(), QSize(16, 16));
    // An 8 by 8 picture left at its own size in the corner would cover only 0 to 7, so red at (8,
    // 8) shows it was not simply put there.
    EXPECT_EQ(lida.pixel(8, 8), qRgb(255, 0, 0));
}

TEST(TImageLists, TheProcessWideInstanceLivesFromCriarToLiberar) {
    EXPECT_EQ(ui::ImageLists(), nullptr);
    ui::TImageLists::Criar();
    ui::TImageLists* first = ui::ImageLists();
    ASSERT_NE(first, nullptr);
    // A second Criar keeps the existing object and is not counted: the single Liberar below ends
    // the instance.
    ui::TImageLists::Criar();
    EXPECT_EQ(ui::ImageLists(), first);
    ui::TImageLists::Liberar();
    EXPECT_EQ(ui::ImageLists(), nullptr);
}

}  // namespace
