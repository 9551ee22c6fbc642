#include "ui/dmImageLists.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

TEST(TImageLists, ListsHaveTheirCountsAndSizes) {
    ui::TImageLists lists;
    struct Case {
        const ui::TImageList& list;
        int count, width, height;
    } cases[] = {
        {lists.NavigatorImages, 6, 30, 20},     {lists.NavigatorHotImages, 5, 30, 20},
        {lists.ImagesDaBarra, 73, 16, 16},      {lists.imgMainMenu, 101, 16, 16},
        {lists.ImagesDaBarraDisabled, 69, 16, 16}, {lists.imgMainMenuDisabled, 101, 16, 16},
        {lists.ilProdutosComposicao, 7, 16, 16}, {lists.imgSemFotoUsuario, 1, 150, 150},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.list.Count(), c.count) << c.list.Name();
        EXPECT_EQ(c.list.Width(), c.width) << c.list.Name();
        EXPECT_EQ(c.list.Height(), c.height) << c.list.Name();
    }
}

TEST(TImageLists, GetBitmapSizesTheImageAndDrawsThePicture) {
    ui::TImageLists lists;
    QImage photo(10, 10, QImage::Format_RGB32);
    ASSERT_TRUE(lists.imgSemFotoUsuario.GetBitmap(0, photo));
    EXPECT_EQ(photo.size(), QSize(150, 150));
    EXPECT_NE(photo.pixel(75, 50), photo.pixel(2, 2));   // a figure on a background

    QImage glyph;
    EXPECT_TRUE(lists.ObterImagemDaBarra(24, glyph));
    EXPECT_EQ(glyph.size(), QSize(16, 16));
    QImage untouched(3, 3, QImage::Format_RGB32);
    EXPECT_FALSE(lists.ObterImagemDaBarra(73, untouched));
    EXPECT_FALSE(lists.ObterImagemDaBarra(-1, untouched));
    EXPECT_EQ(untouched.size(), QSize(3, 3));
}

TEST(TImageLists, TheProcessWideInstanceLivesFromCriarToLiberar) {
    EXPECT_EQ(ui::ImageLists(), nullptr);
    ui::TImageLists::Criar();
    ui::TImageLists* first = ui::ImageLists();
    ASSERT_NE(first, nullptr);
    ui::TImageLists::Criar();
    EXPECT_EQ(ui::ImageLists(), first);
    ui::TImageLists::Liberar();
    EXPECT_EQ(ui::ImageLists(), nullptr);
}

}  // namespace
