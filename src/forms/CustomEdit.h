#pragma once
// TqvCustomEdit: the single-line edit of every form. It knows the kind of value
// it holds (EditStyle): typing into a text box lets through only the
// characters its options allow; a number box keeps what is typed, as a paste,
// and refuses in words what it cannot take (Recusa, Conferir); while
// focused it shows the value in a plain editable form, otherwise in a display
// form (thousands separators, currency symbol, percent sign, zero-filled
// integers, a fixed date format); forms read and write the value through the
// typed accessors. TqvEdit is the control placed on forms, TNumEdit a
// ready-made decimal edit.
//
// Its enter and exit handling runs through ui::SetOnEnter/SetOnExit: set
// OnEnter and OnExit here, never those of the ui layer for this widget.
#include <QLineEdit>
#include <cstdint>
#include <functional>
#include <string>

#include "CustomEditRules.h"
#include "rtl/DateTime.h"

namespace forms {

class TqvCustomEdit : public QLineEdit, public ui::IEditStyle {
    Q_OBJECT
public:
    explicit TqvCustomEdit(QWidget* parent = nullptr);
    ~TqvCustomEdit() override;

    // ---- settings
    TEditType EditStyle() const { return settings_.editStyle; }
    // A new style: esFloat and esCurrency align right; esCurrency with 0 decimal
    // places takes 2. Then the current face is written again.
    void SetEditStyle(TEditType style) override;
    int DecimalPlaces() const { return settings_.decimalPlaces; }
    void SetDecimalPlaces(int places) override;  // 0 to 18
    bool DisplaySymbol() const { return settings_.displaySymbol; }
    void SetDisplaySymbol(bool display);
    const std::string& DateFormat() const { return settings_.dateFormat; }
    // A date box takes at most the characters its format writes.
    void SetDateFormat(const std::string& format);
    bool ActiveFocus() const { return activeFocus_; }
    void SetActiveFocus(bool active) { activeFocus_ = active; }
    const std::string& AcceptChars() const { return settings_.acceptChars; }
    void SetAcceptChars(const std::string& chars) { settings_.acceptChars = chars; }
    TFilterEditOptions Options() const { return settings_.options; }
    void SetOptions(TFilterEditOptions options) override { settings_.options = options; }
    Qt::Alignment Alignment() const { return alignment(); }
    void SetAlignment(Qt::Alignment alignment);
    void SetMaxLength(int length) override { setMaxLength(length); }
    // Whether a number box takes a negative number (TqvEditSettings::negativo).
    void SetNegativo(bool negativo) { settings_.negativo = negativo; }
    const TqvEditSettings& Settings() const { return settings_; }

    // ---- the value
    double GetAsFloat() const;
    std::int64_t GetAsInteger() const;
    // Raises rtl::EConvertError when the text is no valid date and time.
    rtl::TDateTime GetAsDateTime() const;
    bool IsEmpty() const;
    void SetAsFloat(double value);
    void SetAsInteger(std::int64_t value);
    void SetAsDateTime(rtl::TDateTime value);
    // The text itself (UTF-8); writing it does not reformat it.
    std::string Text() const;
    void SetText(const std::string& text);

    // ---- events (exceptions leaving them reach the application-wide handler;
    // one leaving OnExit keeps the focus in the edit)
    std::function<void(TqvCustomEdit& sender)> OnEnter;
    std::function<void(TqvCustomEdit& sender)> OnExit;
    std::function<void(TqvCustomEdit& sender)> OnChange;
    // Before the control handles a key; set key to 0 to consume it.
    std::function<void(TqvCustomEdit& sender, int& key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
    // A typed character after the filter (0 when the filter refused it); the
    // handler may change or clear it.
    std::function<void(TqvCustomEdit& sender, char32_t& key)> OnKeyPress;

    // The current face: the edit form while focused (with ActiveFocus), else the display form.
    void UpdateDisplay();
    // The words refusing what the box holds, as leaving it refuses them: a
    // number that reads as no number, a text typed or pasted since the box
    // was entered that it cannot take as it is (TqvEditRules::TextError:
    // letters, a fraction in an integer box, more decimals than it shows),
    // or more digits than its kind or its column take
    // (ui::RecusaDosLimites: "'1234567890' tem mais de 9 dígitos"), naming
    // the box as the screen does (ui::RecusaNomeada: "... para o campo
    // 'Qtde'."); empty when it takes it.
    std::string Recusa() const;
    // The check leaving the box runs, for a step that reads its value
    // without leaving it (a button, a key of the form): a text the box
    // refuses puts the focus in it (the text kept as it is) and raises
    // rtl::EConvertError with the words of Recusa. The value accessors read
    // whatever the text holds; a step reads them after this check, so that
    // a text the box refuses never becomes a cut or wrapped number.
    void Conferir();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void ShowEditText();
    void ShowDisplayText();
    void DoEnter();
    void DoExit();

private:
    void LimitarAoFormatoData();
    void LimitarDigitos();
    TqvEditSettings settings_;
    bool activeFocus_ = true;
    // The comma the text holds was typed as a full stop (TqvEditRules::FilterKey);
    // any change not made by a typed key forgets it.
    bool commaFromStop_ = false;
    // The full stop the text holds was a comma typed as a full stop (FilterKey).
    bool stopFromComma_ = false;
    bool typing_ = false;
    // The text the box showed when it was entered: what the program wrote.
    std::string textOnEnter_;
    // The text was typed or pasted since the program last wrote it (SetText).
    bool editado_ = false;
    bool MantemDigitado() const;
};

// The edit placed on forms; edits of one parent with the same non-zero
// GroupIndex share font, colours and frame.
class TqvEdit : public TqvCustomEdit {
    Q_OBJECT
public:
    explicit TqvEdit(QWidget* parent = nullptr);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    // Sends this edit's look to the edits of its group.
    void BroadcastGroupLook();

protected:
    void changeEvent(QEvent* event) override;

private:
    void TakeLook(const TqvEdit& from);
    int groupIndex_ = 0;
    bool applyingLook_ = false;
};

// A decimal edit: esFloat with 2 decimal places.
class TNumEdit : public TqvCustomEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr);
    int Decimals() const { return DecimalPlaces(); }
    void SetDecimals(int decimals) { SetDecimalPlaces(decimals); }
};

}  // namespace forms
