/*
 * A combo box that shows the texts of items_ while its value is the entry of values_ at the same
 * position. SetItems, SetValues and SetStyle refill the list through Reload, which then selects
 * value_ again. loading_ is set while the list is refilled or a value is selected, so those moves
 * do not run OnChange.
 */
#include "qvDBCtrls.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>
#include <algorithm>

#include "ui/DialogService.h"

namespace forms {

TqvDbValueCombobox::TqvDbValueCombobox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (loading_) return;
        if (OnChange) ui::CallHandler([this] { OnChange(*this); });
    });
    connect(this, &QComboBox::editTextChanged, this, [this](const QString&) {
        if (loading_ || !isEditable()) return;
        if (OnChange) ui::CallHandler([this] { OnChange(*this); });
    });
}

void TqvDbValueCombobox::SetItems(const std::vector<std::string>& items) {
    items_ = items;
    Reload();
}

void TqvDbValueCombobox::SetValues(const std::vector<std::string>& values) {
    values_ = values;
    Reload();
}

void TqvDbValueCombobox::SetStyle(TComboBoxStyle style) {
    style_ = style;
    setEditable(style == csDropDown || style == csSimple);
    Reload();
}

void TqvDbValueCombobox::Reload() {
    loading_ = true;
    clear();
    for (const auto& item : items_) addItem(QString::fromStdString(item));
    loading_ = false;
    // Looks the value up again in the new lists, so items and values can be set in either order.
    SetValue(value_);
}

// With items "Yes", "No" and values "1", "0", a typed "No" gives index 1 and so "0"; "no" matches
// nothing and gives an empty string.
std::string TqvDbValueCombobox::Value() const {
    int index = -1;
    if (isEditable()) {
        std::string typed = currentText().toStdString();
        auto it = std::find(items_.begin(), items_.end(), typed);
        if (it != items_.end()) index = static_cast<int>(it - items_.begin());
    } else {
        index = currentIndex();
    }
    if (index < 0 || index >= static_cast<int>(values_.size())) return "";
    return values_[static_cast<std::size_t>(index)];
}

void TqvDbValueCombobox::SetValue(const std::string& value) {
    // Kept even when not found, for a later Reload or Escape; a choice by the user does not change
    // it.
    value_ = value;
    auto it = std::find(values_.begin(), values_.end(), value);
    int index = it == values_.end() ? -1 : static_cast<int>(it - values_.begin());
    // With more values than items, a value past the last item selects nothing.
    if (index >= count()) index = -1;
    loading_ = true;
    setCurrentIndex(index);
    if (index < 0 && isEditable()) setEditText(QString());
    loading_ = false;
}

void TqvDbValueCombobox::showPopup() {
    if (readOnly_) return;
    QComboBox::showPopup();
}

void TqvDbValueCombobox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Goes back to the last value given to SetValue, without running OnChange.
        SetValue(value_);
        if (isEditable() && lineEdit()) lineEdit()->selectAll();
        event->accept();
        return;
    }
    // The Tab keys pass so that the focus can still leave.
    if (readOnly_ && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TqvDbValueCombobox::wheelEvent(QWheelEvent* event) {
    if (readOnly_) {
        event->accept();
        return;
    }
    QComboBox::wheelEvent(event);
}

}  // namespace forms
