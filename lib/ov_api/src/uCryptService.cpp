#include "uCryptService.h"

#include <openssl/evp.h>

#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"

namespace core {

std::string TCryptService::MD5(std::string_view text) {
    // The digest is defined over the 8-bit form of the text with everything
    // outside ASCII turned into "?": one "?" per character.
    std::string bytes;
    bytes.reserve(text.size());
    for (char32_t c : rtl::Utf8ToU32(text)) bytes.push_back(c < 128 ? static_cast<char>(c) : '?');

    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_md5(), nullptr) != 1 || len != 16) {
        // Only a crypto library without MD5 gets here; never hand back a
        // digest that is not one.
        throw rtl::Exception("MD5 indisponível na biblioteca de criptografia");
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(32);
    for (unsigned int i = 0; i < len; ++i) {
        out.push_back(kHex[md[i] >> 4]);
        out.push_back(kHex[md[i] & 0x0F]);
    }
    return out;
}

}  // namespace core
