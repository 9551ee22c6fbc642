#pragma once
// The search buttons' picture: picture 24 of the toolbar images (empty before
// the shared image lists exist).
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "ui/dmImageLists.h"

namespace forms {

inline QIcon IconeBusca() {
    QImage image;
    if (ui::ImageLists() && ui::ImageLists()->ObterImagemDaBarra(ui::TImageLists::ibPesquisar, image))
        return QIcon(QPixmap::fromImage(image));
    return QIcon();
}

}  // namespace forms
