#pragma once
// What the parts of the order editor (uEditorPedido*.cpp) share: the
// tolerance of quantity and value comparisons, the rule on discounts for
// services and the names of the price tables. Internal to the editor: no
// other unit includes this.
#include "rtl/StrUtils.h"

namespace roderad::editor_pedido {

inline constexpr double kTol = 0.0001;
// Discounts on services are never offered.
inline constexpr bool kPermiteDescontoEmServicos = false;

using rtl::Trim;

inline const char* NomeTabela(int ordinal) {
    switch (ordinal) {
        case 0:
            return "Preço de venda varejo AV";
        case 1:
            return "Preço de venda varejo AP";
        case 2:
            return "Preço de venda cliente A";
        case 3:
            return "Preço de venda cliente B";
        case 4:
            return "Preço de venda atacado AV";
        case 5:
            return "Preço de venda atacado AP";
        default:
            return "";
    }
}

}  // namespace roderad::editor_pedido
