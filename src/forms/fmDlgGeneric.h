#pragma once
// TfrmDlgGeneric: the plain dialog every dialog of the program derives from.
// Keys: Enter presses the focused or the Default TqvButton, Escape the Cancel
// one (without one Escape does nothing); with the company's TabEnter setting,
// Enter moves to the next control instead, except in a memo or a grid. Closing
// the window gives mrCancel. When first shown, the dialog is made wide enough
// for its caption and no larger than the screen's free area.
#include <QDialog>
#include <functional>

namespace forms {

class TfrmDlgGeneric : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDlgGeneric(QWidget* parent = nullptr);

    // The result the dialog closes with; setting one other than mrNone closes it
    // (inside a button's click: when the click is over, unless set back).
    int ModalResult() const { return result(); }
    void SetModalResult(int result);

    // The form sees keys before its controls (its key handler runs first).
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool preview);

    // Where TabEnter is read (the company parameters); unset: false.
    static void SetTabEnterSource(std::function<bool()> source);
    static bool TabEnter();

    void reject() override;

    // Whether the user may resize the dialog (off by default); set it before
    // the dialog is first shown.
    bool Redimensionavel() const { return redimensionavel_; }
    void SetRedimensionavel(bool redimensionavel) { redimensionavel_ = redimensionavel; }

protected:
    // Gives the dialog a new size, which it keeps when it is not resizable.
    void Redimensionar(const QSize& tamanho);
    bool event(QEvent* event) override;
    // The form's key handling; true when it consumed the key.
    virtual bool FormKeyDown(QKeyEvent& key);
    // Keys that stay the form's while one of its controls has the focus (with
    // the key preview on), even where the main window or the application has
    // a shortcut on them.
    virtual bool FormOwnsKey(const QKeyEvent& key) const;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool ajustado_ = false;
    bool redimensionavel_ = false;
    // Shown once, and keeping that size.
    bool Fixado() const { return ajustado_ && !redimensionavel_; }
    bool keyPreview_ = false;
    bool previewInstalled_ = false;
};

}  // namespace forms
