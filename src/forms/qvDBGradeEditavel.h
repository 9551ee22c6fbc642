#pragma once
// TDBGradeEditavel: the data-aware grid model whose cells the user edits.
// Editing a cell moves the dataset to its row, puts it into editing (after
// AntesDeEditar, which the host uses to put the master record into editing)
// and writes the text in capitals; a column named as a check box shows and
// stores "T" ticked, "F" clear. The row is posted when the cursor leaves it or
// the host posts it.
//
// A cell follows the rules of the program's boxes: a date that does not exist
// is refused in words ("Data inválida") and the cell keeps what it held; a
// number cell (InstalarEditoresGrade) takes keys as a currency box does ("."
// becomes the decimal comma, letters are refused), so what it shows, in the
// field's display format, is what is stored.
#include <functional>
#include <set>
#include <string>

#include "ui/DBGridModel.h"

#include <QModelIndex>

class QAbstractItemView;
class QEvent;
class QWidget;

namespace forms {

class TDBGradeEditavel : public ui::TDBGridModel {
    Q_OBJECT
public:
    explicit TDBGradeEditavel(QObject* parent = nullptr) : ui::TDBGridModel(parent) {}

    void SetColunasCheck(std::set<std::string> campos) { checks_ = std::move(campos); }
    // Whether typed text is stored in capitals (the default).
    void SetMaiusculas(bool maiusculas) { maiusculas_ = maiusculas; }
    std::function<void()> AntesDeEditar;

    // A row being inserted is shown below the stored ones until it is posted.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    void AtualizarLinhas();

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    bool Check(int coluna) const;
    bool LinhaNova(int row) const;
    std::set<std::string> checks_;
    bool maiusculas_ = true;
};

// Gives the grid's number cells the editor of the program's number boxes
// (TqvEdit); the other cells keep the plain text editor. A number cell
// refuses in words what it cannot take as it is, typed or pasted
// (RecusarCelula).
void InstalarEditoresGrade(QAbstractItemView* grade);
// For the event filter of a cell editor's delegate: leaving the cell (Enter,
// Tab, Backtab, the focus going to another box of its window) with a text
// `recusa` refuses (its words; empty: none) shows the words and keeps the
// cell open on the text, the focus back in it, for the clerk to correct it
// or give it up with Escape; nothing is written. True when it refused (the
// event is taken).
bool RecusarCelula(QWidget* editor, QEvent* evento, const std::function<std::string()>& recusa);
// The cell a view's open editor edits; invalid when the view no longer holds it.
QModelIndex CelulaDoEditor(const QWidget* editor);

}  // namespace forms
