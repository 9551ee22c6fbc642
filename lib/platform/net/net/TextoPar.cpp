#include "net/TextoPar.h"

#include "rtl/CodePage.h"

namespace net {

std::string TextoDoPar(std::string_view texto) {
    // Nothing to count for a text that cannot be longer.
    if (texto.size() <= kMaxTextoPar) return std::string(texto);
    if (rtl::Utf8Length(texto) <= kMaxTextoPar) return std::string(texto);
    return rtl::Utf8Left(texto, kMaxTextoPar) + "…";
}

}  // namespace net
