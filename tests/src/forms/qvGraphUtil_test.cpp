/*
 * Checks the rounding division and the colour bands that gradients are painted from. A band is a
 * start, a length and a 0xRRGGBB colour along one axis, so the arithmetic is tested without an
 * image; a single test paints through QPainter and samples pixels inside and outside the
 * rectangle.
 */
#include "forms/qvGraphUtil.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

using forms::TGradientBand;

TEST(MulDiv, RoundsToNearestWithHalvesAwayFromZero) {
    // 3 / 2 = 1.5 goes to 2 and its negative to -2, while 20 / 3 = 6.67 goes to 7.
    EXPECT_EQ(forms::MulDiv(1, 3, 2), 2);
    EXPECT_EQ(forms::MulDiv(-1, 3, 2), -2);
    EXPECT_EQ(forms::MulDiv(2, 10, 3), 7);
    EXPECT_EQ(forms::MulDiv(4, -255, 4), -255);
    // A zero divisor gives -1, a number that an ordinary division can give too.
    EXPECT_EQ(forms::MulDiv(1, 1, 0), -1);
}

TEST(FillGradientBands, SeventeenPixelsWithFiveColoursGiveFiveBandsOfThreeAndARestOfTwo) {
    // 17 / 5 gives 3 whole pixels per band and covers 15; the 2 left over become a sixth band in
    // the end colour.
    auto bands = forms::FillGradientBands(17, 0x000000, 0x0000FF, 0, 5);
    ASSERT_EQ(bands.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(bands[i].start, i * 3);
        EXPECT_EQ(bands[i].length, 3);
    }
    EXPECT_EQ(bands[0].color, 0x000000u);
    EXPECT_EQ(bands[1].color, 0x000040u);  // MulDiv(1, 255, 4) = 64
    EXPECT_EQ(bands[4].color, 0x0000FFu);
    EXPECT_EQ(bands[5].start, 15);
    EXPECT_EQ(bands[5].length, 2);
    EXPECT_EQ(bands[5].color, 0x0000FFu);
}

TEST(FillGradientBands, DirectionsOneAndThreeRunBackwards) {
    // 10 / 2 leaves no rest, so there are just two bands, and the second colour comes first.
    auto bands = forms::FillGradientBands(10, 0xFF0000, 0x0000FF, 3, 2);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0].color, 0x0000FFu);
    EXPECT_EQ(bands[1].color, 0xFF0000u);
}

TEST(FillGradientBands, EdgeCases) {
    EXPECT_TRUE(forms::FillGradientBands(0, 1, 2, 0, 5).empty());
    auto one = forms::FillGradientBands(8, 0x123456, 0x654321, 0, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].color, 0x123456u);
    EXPECT_EQ(one[0].length, 8);
    auto tiny = forms::FillGradientBands(1, 0x000000, 0xFFFFFF, 0, 10);  // 2 bands of 0 pixels
    // Bands without pixels are left out; only the rest remains, in the end colour.
    ASSERT_EQ(tiny.size(), 1u);
    EXPECT_EQ(tiny[0].color, 0xFFFFFFu);
}

TEST(FillGradient, PaintsTheBandsIntoTheRectangle) {
    QImage image(20, 17, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // The rectangle covers columns 2 to 11, so 1 and 12 are its nearest neighbours outside. Row 4
    // lies in the second band (3 to 5) and row 16 in the rest.
    forms::FillGradient(p, QRect(2, 0, 10, 17), 0x000000, 0x0000FF, 0, 5);
    p.end();
    EXPECT_EQ(image.pixel(5, 0) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(image.pixel(5, 4) & 0xFFFFFF, 0x000040u);
    EXPECT_EQ(image.pixel(5, 16) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(image.pixel(1, 5) & 0xFFFFFF, 0xFFFFFFu);  // outside the rectangle
    EXPECT_EQ(image.pixel(12, 5) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(GradientPanelBands, StepsOfEqualLengthFromColorAToColorB) {
    auto bands = forms::GradientPanelBands(80, 0x0000FF, 0x000000, 64);
    ASSERT_EQ(bands.size(), 64u);
    // 80 / 64 = 1.25 pixels, so the bands cannot all be equally long; their sum shows that
    // rounding the starts leaves no gap at the end.
    int covered = 0;
    for (const auto& b : bands) covered += b.length;
    EXPECT_EQ(covered, 80);
    EXPECT_EQ(bands.front().color, 0x0000FFu);
    EXPECT_EQ(bands.back().color, 0x000000u);
    EXPECT_EQ(bands[1].start, 1);  // round(1.25) = 1
    EXPECT_EQ(bands[2].start, 2);  // round(2.5) = 2, half to even
    EXPECT_EQ(bands[3].start, 4);  // round(3.75)
    auto flat = forms::GradientPanelBands(10, 0xABCDEF, 0, 1);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0].color, 0xABCDEFu);
}

}  // namespace
