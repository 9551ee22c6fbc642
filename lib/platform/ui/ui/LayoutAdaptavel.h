#pragma once
// A layout of two parts that puts the side part at the right of the main part
// while the width allows both (the main part at its minimum width, the side
// part at its preferred width), and under it otherwise, so a window keeps its
// side panels beside its boxes when maximised and still narrows to half a
// screen (tiled windows) without a scroll bar. The main part takes the rest of
// the width; the side part its preferred size, at the top right (beside) or
// the top left (under). Its height follows its width (height-for-width).
//
//     auto* topo = new ui::TLayoutAdaptavel;
//     topo->SetPrincipal(camposLayout);
//     topo->SetLateral(gruposLayout);
//     raiz->addLayout(topo);
#include <QLayout>
#include <memory>

namespace ui {

class TLayoutAdaptavel final : public QLayout {
public:
    explicit TLayoutAdaptavel(QWidget* pai = nullptr);
    ~TLayoutAdaptavel() override;

    // Each takes the layout it is given (null empties the place).
    void SetPrincipal(QLayout* principal);
    void SetLateral(QLayout* lateral);
    // Whether the side part stands beside the main part at that width.
    bool LadoALado(int largura) const;

    // QLayout
    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largura) const override;
    void setGeometry(const QRect& area) override;

private:
    int Espaco() const;
    static int Altura(QLayoutItem* item, int largura);
    std::unique_ptr<QLayoutItem> principal_;
    std::unique_ptr<QLayoutItem> lateral_;
};

}  // namespace ui
