#include "uCryptService.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"

namespace core {

namespace {

// MD5 fetched from the crypto library once, and a digest context per thread
// kept between calls (fetching the algorithm on every digest costs more than
// digesting a row's text).
const EVP_MD* Md5() {
    // Kept to the end of the process (digests may still be made while it ends).
    static const EVP_MD* const md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return md;
}

EVP_MD_CTX* Contexto() {
    thread_local const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    return ctx.get();
}

}  // namespace

std::string TCryptService::MD5(std::string_view text) {
    // The digest is defined over the 8-bit form of the text with everything
    // outside ASCII turned into "?": one "?" per character.
    std::string bytes;
    std::string_view entrada = text;
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 128; })) {
        bytes.reserve(text.size());
        for (char32_t c : rtl::Utf8ToU32(text)) bytes.push_back(c < 128 ? static_cast<char>(c) : '?');
        entrada = bytes;
    }

    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    const EVP_MD* md5 = Md5();
    EVP_MD_CTX* ctx = Contexto();
    if (!md5 || !ctx || EVP_DigestInit_ex(ctx, md5, nullptr) != 1 ||
        EVP_DigestUpdate(ctx, entrada.data(), entrada.size()) != 1 || EVP_DigestFinal_ex(ctx, md, &len) != 1 ||
        len != 16) {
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
