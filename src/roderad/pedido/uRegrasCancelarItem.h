#pragma once
// The checks of the item-cancellation dialog ("Cancelar Item") without its
// widgets: the item number between 1 and the highest one, a reason of 10 to 80
// characters when one is required (typed letters turned to upper case), and
// the confirmation question. The dialog stays open after any refusal.
#include <cstdint>
#include <string>

namespace roderad {

class TRegrasCancelarItem {
public:
    TRegrasCancelarItem(std::int32_t maiorItem, bool exigirMotivo)
        : maiorItem_(maiorItem), exigirMotivo_(exigirMotivo) {}

    bool ExigirMotivo() const { return exigirMotivo_; }
    std::int32_t MaiorItem() const { return maiorItem_; }
    // The reason as the memo keeps it: every typed letter in upper case.
    static std::string MotivoDigitado(const std::string& texto);
    // Ok pressed: true when the dialog may close with Ok. Each refusal shows
    // its box (warning icon, caption "Cancelar item"); the question
    // "Tem certeza que deseja realizar esta operação?" answered No refuses too.
    bool Confirmar(std::int32_t item, const std::string& motivo) const;

private:
    std::int32_t maiorItem_;
    bool exigirMotivo_;
};

}  // namespace roderad
