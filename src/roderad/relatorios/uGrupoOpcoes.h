#pragma once
// A titled group of exclusive choices laid out in columns, read and set by
// the index of the chosen item (-1 when none), as the report dialogs use.
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <initializer_list>

namespace roderad {

class TGrupoOpcoes : public QGroupBox {
public:
    TGrupoOpcoes(const QString& titulo, std::initializer_list<const char*> itens, int colunas, QWidget* parent)
        : QGroupBox(titulo, parent), grupo_(new QButtonGroup(this)) {
        auto* grade = new QGridLayout(this);
        const int porColuna = colunas > 0 ? static_cast<int>((itens.size() + colunas - 1) / colunas) : 1;
        int i = 0;
        for (const char* texto : itens) {
            auto* b = new QRadioButton(QString::fromUtf8(texto), this);
            grupo_->addButton(b, i);
            grade->addWidget(b, i % porColuna, i / porColuna);
            ++i;
        }
    }
    int ItemIndex() const { return grupo_->checkedId(); }
    void SetItemIndex(int indice) {
        if (QAbstractButton* b = grupo_->button(indice)) b->setChecked(true);
    }
    QRadioButton* Item(int indice) const { return static_cast<QRadioButton*>(grupo_->button(indice)); }

private:
    QButtonGroup* grupo_;
};

}  // namespace roderad
