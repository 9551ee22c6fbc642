#include "ui/TextoInteiro.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "support/ui/QtTestApp.h"

namespace {

// A box and a framed label 110 pixels wide, right-aligned, as the order
// window shows its totals: a value too wide for them is shown whole in a
// smaller type, a value that fits (again) in the box's own type.
TEST(TextoInteiro, AValueTooWideIsShownWholeInASmallerType) {
    ui::test::EnsureApplication();
    QWidget janela;
    auto* layout = new QVBoxLayout(&janela);
    auto* caixa = new QLineEdit(&janela);
    auto* rotulo = new QLabel(&janela);
    rotulo->setFrameShape(QFrame::Panel);
    for (QWidget* w : {static_cast<QWidget*>(caixa), static_cast<QWidget*>(rotulo)}) {
        w->setFixedWidth(110);
        layout->addWidget(w);
    }
    caixa->setAlignment(Qt::AlignRight);
    rotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont negrito = caixa->font();
    negrito.setBold(true);
    caixa->setFont(negrito);
    ui::MostrarTextoInteiro(caixa);
    ui::MostrarTextoInteiro(rotulo);
    ASSERT_TRUE(ui::test::ShowActive(janela));
    const double tamanho = caixa->font().pointSizeF();
    const struct {
        const char* texto;
        bool menor;
    } casos[] = {{"1,00", false}, {"3.799.999.999.962,00", true}, {"99.999.999.999,00", true}, {"95,00", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        caixa->setText(c.texto);
        rotulo->setText(c.texto);
        rotulo->repaint();
        EXPECT_EQ(caixa->text(), c.texto);
        EXPECT_TRUE(ui::TextoCabe(caixa, caixa->font(), caixa->text()));
        EXPECT_TRUE(ui::TextoCabe(rotulo, rotulo->font(), rotulo->text()));
        EXPECT_EQ(caixa->font().pointSizeF() < tamanho, c.menor);
        EXPECT_EQ(rotulo->font().pointSizeF() < tamanho, c.menor);
        // A box keeps its own bold type, only smaller.
        EXPECT_TRUE(caixa->font().bold());
        // The smaller type is the largest one that fits.
        if (c.menor) {
            QFont maior = caixa->font();
            maior.setPointSizeF(maior.pointSizeF() + 0.5);
            EXPECT_FALSE(ui::TextoCabe(caixa, maior, caixa->text()));
        }
    }
}

}  // namespace
