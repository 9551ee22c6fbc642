#include "ui/LayoutAdaptavel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

#include "support/ui/QtTestApp.h"

namespace {

// A block of a fixed size.
QWidget* Bloco(QWidget* pai, int largura, int altura) {
    auto* w = new QWidget(pai);
    w->setFixedSize(largura, altura);
    return w;
}

class LayoutAdaptavelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        auto* raiz = new QVBoxLayout(&janela);
        raiz->setContentsMargins(0, 0, 0, 0);
        raiz->setSpacing(0);
        auto* principal = new QHBoxLayout;
        principal->setContentsMargins(0, 0, 0, 0);
        campos = Bloco(&janela, 400, 50);
        principal->addWidget(campos, 0, Qt::AlignTop);
        auto* lateral = new QHBoxLayout;
        lateral->setContentsMargins(0, 0, 0, 0);
        grupos = Bloco(&janela, 300, 80);
        lateral->addWidget(grupos, 0, Qt::AlignTop);
        topo = new ui::TLayoutAdaptavel;
        topo->setSpacing(6);
        topo->SetPrincipal(principal);
        topo->SetLateral(lateral);
        raiz->addLayout(topo);
        grade = new QWidget(&janela);
        grade->setMinimumSize(100, 100);
        raiz->addWidget(grade, 1);
    }
    void Largura(int largura) {
        janela.resize(largura, 400);
        janela.show();
        QApplication::processEvents();
        janela.layout()->activate();
        QApplication::processEvents();
    }
    QWidget janela;
    ui::TLayoutAdaptavel* topo = nullptr;
    QWidget* campos = nullptr;
    QWidget* grupos = nullptr;
    QWidget* grade = nullptr;
};

// Wide: the side part at the top right, beside the main part; what follows
// starts under the taller of the two.
TEST_F(LayoutAdaptavelTest, BesideWhenTheWidthAllowsBoth) {
    Largura(1000);
    EXPECT_TRUE(topo->LadoALado(1000));
    EXPECT_EQ(grupos->geometry().right(), 999);
    EXPECT_EQ(grupos->geometry().top(), 0);
    EXPECT_EQ(campos->geometry().top(), 0);
    EXPECT_LT(campos->geometry().right(), grupos->geometry().left());
    EXPECT_EQ(grade->geometry().top(), 80);
}

// Narrow: the side part under the main part, and the window narrows to the
// wider of the two.
TEST_F(LayoutAdaptavelTest, UnderWhenNarrow) {
    Largura(500);
    EXPECT_FALSE(topo->LadoALado(500));
    EXPECT_EQ(campos->geometry().top(), 0);
    EXPECT_EQ(grupos->geometry().top(), 56);
    EXPECT_EQ(grupos->geometry().left(), 0);
    EXPECT_EQ(grade->geometry().top(), 136);
    EXPECT_EQ(janela.minimumSizeHint().width(), 400);
}

}  // namespace
