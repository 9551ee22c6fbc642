#pragma once
// Drawing helpers of the program's own controls: the gradient fill of the
// buttons and panels, with the band arithmetic kept apart so it is tested
// without a screen. Colours are 0xRRGGBB.
#include <cstdint>
#include <vector>

class QPainter;
class QRect;

namespace forms {

struct TGradientBand {
    int start = 0;  // from the rectangle's top (or left)
    int length = 0;
    std::uint32_t color = 0;
};

// MulDiv: a * b / c rounded to the nearest integer, halves away from zero; c = 0 gives -1.
int MulDiv(int a, int b, int c);

// The bands FillGradient paints over `extent` pixels (the rectangle's height for
// directions 0 and 1, its width for 2 and 3): directions 0 and 2 run from
// `startColor` to `endColor`, 1 and 3 back; the last band fills the rest.
std::vector<TGradientBand> FillGradientBands(int extent, std::uint32_t startColor, std::uint32_t endColor,
                                             int direction, int colors);

// Fills the rectangle with colour bands (directions 0 to 3); an empty rectangle
// draws nothing; fewer than 2 colours fill it with the start colour.
void FillGradient(QPainter& canvas, const QRect& rect, std::uint32_t startColor, std::uint32_t endColor, int direction,
                  int colors);

// The bands of the gradient panel over `extent` pixels: `steps` bands of
// extent / steps pixels (ends rounded half to even), coloured from colorA to
// colorB. Fewer than 2 steps: one band of colorA.
std::vector<TGradientBand> GradientPanelBands(int extent, std::uint32_t colorA, std::uint32_t colorB, int steps);

int IntMax(int a, int b);
int IntMin(int a, int b);
int RectHeight(const QRect& r);
int RectWidth(const QRect& r);

}  // namespace forms
