#pragma once
// Icons from the shared image lists: IconeDaBarra gives picture `index` of
// ImagesDaBarra, with its ImagesDaBarraDisabled picture (when the list has
// one) for the disabled state; IconeBusca is picture 24, the search glyph.
// Both are empty before the shared image lists exist.
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "ui/dmImageLists.h"

namespace forms {

inline QIcon IconeDaBarra(int index) {
    const ui::TImageLists* listas = ui::ImageLists();
    QImage image;
    if (!listas || !listas->ObterImagemDaBarra(index, image)) return QIcon();
    QIcon icone;
    icone.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
    QImage desabilitada;
    if (listas->ImagesDaBarraDisabled.GetBitmap(index, desabilitada))
        icone.addPixmap(QPixmap::fromImage(desabilitada), QIcon::Disabled);
    return icone;
}

inline QIcon IconeBusca() { return IconeDaBarra(ui::TImageLists::ibPesquisar); }

// Picture `index` of NavigatorImages (0 first, 1 prior, 2 next, 3 last, 4
// insert, 5 delete), with its NavigatorHotImages picture under the mouse.
inline QIcon IconeNavegador(int index) {
    const ui::TImageLists* listas = ui::ImageLists();
    QImage image;
    if (!listas || !listas->NavigatorImages.GetBitmap(index, image)) return QIcon();
    QIcon icone;
    icone.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
    QImage quente;
    if (listas->NavigatorHotImages.GetBitmap(index, quente)) icone.addPixmap(QPixmap::fromImage(quente), QIcon::Active);
    return icone;
}

}  // namespace forms
