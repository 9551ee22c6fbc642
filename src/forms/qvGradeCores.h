#pragma once
// TDelegateLinhaVermelha: draws in red the grid rows that a rule picks (the
// rule reads the row by its index, without moving the dataset's cursor), the
// selected row included; every other row is drawn the standard way.
#include <QStyledItemDelegate>
#include <functional>

namespace forms {

class TDelegateLinhaVermelha : public QStyledItemDelegate {
public:
    TDelegateLinhaVermelha(std::function<bool(int row)> vermelha, QObject* parent)
        : QStyledItemDelegate(parent), vermelha_(std::move(vermelha)) {}
    // Whether the row is drawn in red (tests read it).
    bool Vermelha(int row) const { return vermelha_ && vermelha_(row); }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    std::function<bool(int row)> vermelha_;
};

}  // namespace forms
