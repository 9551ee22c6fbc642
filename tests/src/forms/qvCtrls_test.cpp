/*
 * Exercises the label, hyperlink label and gradient widgets through their setters and events, then
 * reads back geometry, state or grabbed pixels. Expected label sizes are built from the caption
 * measured in the label's own font plus fixed extras, so they hold for whatever font the machine
 * has. The drawing tests grab the widget into an image and search or sample its colours instead of
 * comparing stored pictures.
 */
#include "forms/qvCtrls.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QFontMetrics>
#include <QImage>

#include "support/ui/QtTestApp.h"

namespace {

// The square of 1 << 20 pixels is so large that it never limits the result. The tab and mnemonic
// flags make a tab or an ampersand marker count as it would when drawn with them; the expected
// sizes hold only while the label measures its caption the same way.
QSize TextSize(const forms::TqvLabel& label) {
    QFontMetrics fm(label.font());
    QRect r =
        fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::TextExpandTabs | Qt::TextShowMnemonic, label.Caption());
    return r.size();
}

TEST(TqvLabel, AutoSizeAddsTheShadowInItsDirection) {
    // Extra size at depth 2: only a shadow going right widens the label and only one going down
    // makes it taller, so down-right adds 2 and 2 while up-left adds nothing.
    struct Case {
        forms::TDirection direction;
        int extraWidth, extraHeight;
    } cases[] = {{forms::drDownRight, 2, 2}, {forms::drDown, 0, 2},    {forms::drRight, 2, 0},
                 {forms::drUpLeft, 0, 0},    {forms::drUpRight, 2, 0}, {forms::drDownLeft, 0, 2}};
    for (const auto& c : cases) {
        forms::TqvLabel label("Código:");
        QSize text = TextSize(label);
        label.SetShadowDirection(c.direction);
        label.SetShadowDepth(2);
        EXPECT_EQ(label.size(), QSize(text.width() + c.extraWidth, text.height() + c.extraHeight)) << c.direction;
    }
}

TEST(TqvLabel, AutoSizeCountsOffsetsAndTheBorder) {
    forms::TqvLabel label("Texto");
    QSize text = TextSize(label);
    label.SetOffsetX(3);
    label.SetOffsetY(1);
    label.SetBorderStyle(forms::bsSingle);
    // The single border accounts for the 4 in each dimension, next to the offsets of 3 across and
    // 1 down.
    EXPECT_EQ(label.size(), QSize(text.width() + 4 + 3, text.height() + 4 + 1));
}

TEST(TqvLabel, RightAlignedAutoSizeKeepsTheRightEdge) {
    QWidget parent;
    forms::TqvLabel label("Curto", &parent);
    label.SetTextAlignment(Qt::AlignRight);
    label.move(100, 10);
    // QRect::right() is x + width - 1, so it is compared with its own earlier value; to keep it,
    // the longer caption has to push x below 100.
    int right = label.geometry().right();
    label.SetCaption("Um texto bem mais longo");
    EXPECT_EQ(label.geometry().right(), right);
    EXPECT_LT(label.x(), 100);
}

TEST(TqvLabel, DrawsTheShadowAndThenTheText) {
    forms::TqvLabel label("W");
    QFont f = label.font();
    // Bold strokes at 30 pixels leave solid areas; in small text antialiasing could blend the
    // pixels past the thresholds below.
    f.setPixelSize(30);
    f.setBold(true);
    label.setFont(f);
    label.SetColor(Qt::white);
    label.SetFontColor(Qt::black);
    label.SetShadowColor(Qt::red);
    label.SetShadowDepth(4);
    QImage image = label.grab().toImage();
    bool red = false, black = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            // Thresholds rather than exact colours, since antialiased edges mix text, shadow and
            // background.
            red = red || (c.red() > 200 && c.green() < 60 && c.blue() < 60);
            black = black || (c.red() < 40 && c.green() < 40 && c.blue() < 40);
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(black);
    label.setEnabled(false);
    // The shadow depth is still 4, yet a disabled label draws no shadow: not one nearly red pixel
    // may remain.
    label.SetDisabledColor(Qt::blue);
    image = label.grab().toImage();
    bool blue = false, stillRed = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            blue = blue || (c.blue() > 200 && c.red() < 60 && c.green() < 60);
            stillRed = stillRed || (c.red() > 200 && c.green() < 60 && c.blue() < 60);
        }
    EXPECT_TRUE(blue);
    EXPECT_FALSE(stillRed);
}

TEST(TqvHyperLabel, TakesTheSelectedColourAndUnderlineWhileTheMouseIsOver) {
    forms::TqvHyperLabel label("link");
    std::vector<std::string> log;
    label.OnMouseEnter = [&](forms::TqvCustomLabel&) { log.push_back("enter"); };
    label.OnMouseLeave = [&](forms::TqvCustomLabel&) { log.push_back("leave"); };
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    // Sent straight to the widget, so the real pointer's place does not matter; sendEvent returns
    // after the handler has run.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&label, &enter);
    EXPECT_EQ(label.FontColor(), QColor(0, 0, 255));
    EXPECT_TRUE(label.font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    // An invalid QColor means no font colour of its own, and leaving brings back that state, not
    // some concrete colour.
    EXPECT_FALSE(label.FontColor().isValid());
    EXPECT_FALSE(label.font().underline());
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "leave"}));

    label.setEnabled(false);
    EXPECT_NE(label.cursor().shape(), Qt::PointingHandCursor);
    QApplication::sendEvent(&label, &enter);
    EXPECT_FALSE(label.font().underline());  // disabled: no highlight
}

TEST(TqvGradient, PaintsFromColorAToColorB) {
    forms::TqvGradient g;
    EXPECT_EQ(g.size(), QSize(150, 80));
    QImage vertical = g.grab().toImage();
    EXPECT_EQ(vertical.pixelColor(10, 0), QColor(0, 0, 255));
    EXPECT_EQ(vertical.pixelColor(10, 79), QColor(0, 0, 0));
    g.SetOrientation(forms::goHorizontal);
    g.SetColorA(Qt::white);
    // 100 steps over 150 columns come to 1.5 pixels each, and the last column must still show the
    // exact end colour.
    g.SetSteps(100);
    QImage horizontal = g.grab().toImage();
    EXPECT_EQ(horizontal.pixelColor(0, 40), QColor(255, 255, 255));
    EXPECT_EQ(horizontal.pixelColor(149, 40), QColor(0, 0, 0));
}

}  // namespace
