/*
 * Splits a gradient into solid colour bands by integer arithmetic and paints them as filled
 * rectangles. FillGradient picks the axis, takes its bands from FillGradientBands and shifts them
 * by the rectangle's corner. Both band builders colour through Blend, which relies on MulDiv for
 * rounding. They share out pixels differently: FillGradientBands uses equal bands plus a
 * remainder, GradientPanelBands rounds every edge.
 */
#include "qvGraphUtil.h"

#include <QColor>
#include <QPainter>
#include <QRect>
#include <cmath>
#include <cstdlib>

namespace forms {
namespace {

int Channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Gives `first` at i = 0 and `last` at i = span. The span must not be 0, as MulDiv would then
// return -1; both callers pass at least 1.
std::uint32_t Blend(std::uint32_t first, std::uint32_t last, int i, int span) {
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        int a = Channel(first, shift);
        int b = Channel(last, shift);
        // The difference may be negative: from 255 to 0 at step 1 of 3, MulDiv gives -85 and the
        // channel becomes 170.
        int v = (a + MulDiv(i, b - a, span)) & 0xFF;
        out |= static_cast<std::uint32_t>(v) << shift;
    }
    return out;
}

QColor ToQColor(std::uint32_t c) { return QColor(Channel(c, 16), Channel(c, 8), Channel(c, 0)); }

}  // namespace

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    // The product is taken in 64 bits, since two ints can overflow 32.
    long long num = static_cast<long long>(a) * b;
    long long den = c;
    bool negative = (num < 0) != (den < 0);
    // Doubling both sides adds half the divisor without a fraction: 7 / 2 becomes (14 + 2) / 4 =
    // 4. The sign goes back afterwards, so -7 / 2 gives -4.
    long long q = (std::llabs(num) * 2 + std::llabs(den)) / (std::llabs(den) * 2);
    return static_cast<int>(negative ? -q : q);
}

std::vector<TGradientBand> FillGradientBands(int extent, std::uint32_t startColor, std::uint32_t endColor,
                                             int direction, int colors) {
    std::vector<TGradientBand> bands;
    if (extent <= 0) return bands;
    if (colors < 2) {
        bands.push_back({0, extent, startColor});
        return bands;
    }
    bool backwards = direction == 1 || direction == 3;
    std::uint32_t first = backwards ? endColor : startColor;
    std::uint32_t last = backwards ? startColor : endColor;
    // One pixel still gives c = 2, so size is 0 and only the remainder band below is made, in the
    // last colour.
    int c = IntMax(2, IntMin(colors, extent));
    int size = extent / c;
    if (size > 0)
        for (int i = 0; i < c; ++i) bands.push_back({i * size, size, Blend(first, last, i, c - 1)});
    // Extent 10 with 4 colours makes bands of 2 pixels at 0, 2, 4 and 6, then a remainder of 2 at
    // 8.
    int rest = extent % c;
    if (rest > 0) bands.push_back({extent - rest, rest, last});
    return bands;
}

void FillGradient(QPainter& canvas, const QRect& rect, std::uint32_t startColor, std::uint32_t endColor, int direction,
                  int colors) {
    if (rect.isEmpty()) return;
    bool vertical = direction == 0 || direction == 1;
    int extent = vertical ? rect.height() : rect.width();
    for (const TGradientBand& b : FillGradientBands(extent, startColor, endColor, direction, colors)) {
        QRect band = vertical ? QRect(rect.left(), rect.top() + b.start, rect.width(), b.length)
                              : QRect(rect.left() + b.start, rect.top(), b.length, rect.height());
        canvas.fillRect(band, ToQColor(b.color));
    }
}

std::vector<TGradientBand> GradientPanelBands(int extent, std::uint32_t colorA, std::uint32_t colorB, int steps) {
    std::vector<TGradientBand> bands;
    if (extent <= 0) return bands;
    if (steps < 2) {
        bands.push_back({0, extent, colorA});
        return bands;
    }
    double length = static_cast<double>(extent) / steps;
    // Each band ends on the expression that starts the next, so there are no gaps or overlaps:
    // extent 5 in 2 steps has edges 0, 2 and 5. With more steps than pixels, bands that round to
    // no length are skipped.
    for (int i = 0; i < steps; ++i) {
        int from = static_cast<int>(std::nearbyint(i * length));  // half to even
        int to = static_cast<int>(std::nearbyint((i + 1) * length));
        if (to > from) bands.push_back({from, to - from, Blend(colorA, colorB, i, steps - 1)});
    }
    return bands;
}

int IntMax(int a, int b) { return a > b ? a : b; }
int IntMin(int a, int b) { return a < b ? a : b; }
int RectHeight(const QRect& r) { return r.height(); }
int RectWidth(const QRect& r) { return r.width(); }

}  // namespace forms
