#pragma once
// Digests used for stored data (row digests, salesperson and order passwords).
#include <string>
#include <string_view>

namespace core {

class TCryptService {
public:
    // MD5 of the text as 32 upper-case hexadecimal digits. Every character
    // outside 7-bit ASCII is hashed as one "?" (one per character, not per
    // UTF-8 byte), so "ação" and "a??o" have the same digest. Never fails.
    static std::string MD5(std::string_view text);
};

}  // namespace core
