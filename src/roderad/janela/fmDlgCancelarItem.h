#pragma once
// TfrmDlgCancelarItem ("Cancelar Item"): asks for the number of the order item
// to cancel and, when one is required, the reason (10 to 80 characters, typed
// letters in upper case). Ok runs the checks of TRegrasCancelarItem and keeps
// the dialog open after a refusal or a "No" to the confirmation.
#include <cstdint>
#include <string>

#include "forms/fmDlgOkCancelHelpApp.h"

class QLabel;
class QPlainTextEdit;

namespace forms {
class TqvEdit;
}

namespace roderad {

class TfrmDlgCancelarItem : public forms::TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    explicit TfrmDlgCancelarItem(QWidget* parent = nullptr);

private:
    QLabel* lblNumItem = nullptr;
    forms::TqvEdit* edtNumItem = nullptr;
    QLabel* lblMotivo = nullptr;
    QPlainTextEdit* memMotivo = nullptr;

public:
    std::int32_t MaiorItem() const { return maiorItem_; }
    void SetMaiorItem(std::int32_t maiorItem) { maiorItem_ = maiorItem; }
    bool ExigirMotivo() const { return exigirMotivo_; }
    // Shows or hides the reason controls and sizes the dialog for them.
    void SetExigirMotivo(bool exigir);

    // The typed item number and the reason (empty when none is required).
    std::int32_t Item() const;
    std::string Motivo() const;

    // Shows the dialog; on Ok the item number and the reason.
    static bool Executar(std::int32_t& item, std::string& motivo, std::int32_t maiorItem, bool exigirMotivo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OkClick();
    std::int32_t maiorItem_ = 0;
    bool exigirMotivo_ = true;
};

}  // namespace roderad
