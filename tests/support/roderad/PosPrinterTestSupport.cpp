/*
 * Turns hexadecimal text into raw bytes and bytes back into readable text, and loads a whole file
 * unchanged; the functions keep no state between calls.
 */
#include "support/roderad/PosPrinterTestSupport.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace roderad::test {

// "1B 61 31" -> the three bytes; blanks separate bytes.
std::string H(std::string_view hex) {
    std::string out;
    unsigned v = 0;
    int digitos = 0;
    for (char c : hex) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        // Skipping does not end a byte: digits pair up across blanks, so "1 B6 1" gives 1B 61.
        if (d < 0) continue;
        v = v * 16 + static_cast<unsigned>(d);
        if (++digitos == 2) {
            out.push_back(static_cast<char>(v));
            v = 0;
            digitos = 0;
        }
    }
    // An unpaired last digit is dropped: "1B 6" gives only 1B.
    return out;
}

// The bytes as "1B 61 31 'O' 'i'": printable ASCII quoted, for readable failures.
std::string Hex(std::string_view bytes) {
    std::string s;
    char buf[8];
    // Unsigned, since a negative char would widen and print 9B as FFFFFF9B.
    for (unsigned char c : bytes) {
        if (!s.empty()) s += ' ';
        // From 0x21, so a space shows as 20 and not as a quoted blank.
        if (c >= 0x21 && c < 0x7F) {
            s += '\'';
            s += static_cast<char>(c);
            s += '\'';
        } else {
            std::snprintf(buf, sizeof buf, "%02X", c);
            s += buf;
        }
    }
    return s;
}

std::string LerArquivo(const std::string& nome) {
    std::ifstream f(nome, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace roderad::test
