#pragma once
// The tax authority's result codes (cStat) with their messages (xMotivo), in
// the program's order (not sorted; codes 128 and 135 appear twice).
#include <span>
#include <string_view>

namespace nfe {

struct TnfeMensRetorno {
    int Codigo;
    std::string_view Mensagem;
};

// The 471 rows of the table.
std::span<const TnfeMensRetorno> MensagensRetorno();

}  // namespace nfe
