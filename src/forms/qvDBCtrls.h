#pragma once
// TqvDbValueCombobox: a combo box that shows captions (Items) while it holds
// codes (Values, same order): the value "F" shows the item of the index of "F"
// in Values; choosing an item gives the code of its index.
#include <QComboBox>
#include <functional>
#include <string>
#include <vector>

namespace forms {

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TqvDbValueCombobox : public QComboBox {
    Q_OBJECT
public:
    explicit TqvDbValueCombobox(QWidget* parent = nullptr);

    const std::vector<std::string>& Items() const { return items_; }
    void SetItems(const std::vector<std::string>& items);  // copies; shows the value again
    const std::vector<std::string>& Values() const { return values_; }
    void SetValues(const std::vector<std::string>& values);
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // The code held: in the list styles the Values entry of the chosen item, in
    // the others that of the item whose caption was typed; "" when there is none.
    std::string Value() const;
    // Shows the item whose code is `value`; a code not in Values shows nothing
    // chosen. Escape puts this value back; new Items or Values show it again.
    void SetValue(const std::string& value);

    // A change made by the user (choosing an item or typing).
    std::function<void(TqvDbValueCombobox& sender)> OnChange;

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Reload();
    std::vector<std::string> items_;
    std::vector<std::string> values_;
    std::string value_;  // the value last set
    TComboBoxStyle style_ = csDropDownList;
    bool readOnly_ = false;
    bool loading_ = false;
};

}  // namespace forms
