/*
 * Runs the cancellation checks in order (item number, reason, final question) and stops at the
 * first refusal, so one box shows at a time.
 */
#include "uRegrasCancelarItem.h"

#include <QString>

#include "rtl/Format.h"
#include "ui/DialogService.h"

namespace roderad {

std::string TRegrasCancelarItem::MotivoDigitado(const std::string& texto) {
    // Going through QString upper-cases accented letters too: "ação" becomes "AÇÃO", which a
    // byte-wise conversion of UTF-8 would miss.
    return QString::fromStdString(texto).toUpper().toStdString();
}

bool TRegrasCancelarItem::Confirmar(std::int32_t item, const std::string& motivo) const {
    // With maiorItem_ at 0 every number is refused.
    if (item < 1 || item > maiorItem_) {
        ui::ShowMessageBox(rtl::Format("O número do item deve ser um número entre %d e %d", 1, maiorItem_),
                           "Cancelar item", ui::MsgIcon::Warning, ui::mbOk);
        return false;
    }
    if (exigirMotivo_) {
        // Characters, not UTF-8 bytes; line breaks count.
        const auto tamanho = QString::fromStdString(motivo).size();
        // Both limits are accepted: 10 and 80 pass, 9 and 81 do not.
        if (tamanho < 10 || tamanho > 80) {
            ui::ShowMessageBox("Informe um motivo entre 10 e 80 caracteres e tente novamente", "Cancelar item",
                               ui::MsgIcon::Warning, ui::mbOk);
            return false;
        }
    }
    return ui::ShowMessageBox("Tem certeza que deseja realizar esta operação?", "Cancelamento de item",
                              ui::MsgIcon::Question, ui::mbYesNo, ui::mrNo) == ui::mrYes;
}

}  // namespace roderad
