/*
 * Feeds net::TextoDoPar a table of named inputs and compares each result with the expected text:
 * input of up to 300 characters comes back unchanged, and longer input comes back as its first 300
 * characters followed by an ellipsis.
 */
#include "net/TextoPar.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextoPar, APeersTextIsCutToAReadableLengthCountingCharacters) {
    const std::string a300(300, 'a');
    std::string acentos;
    // "é" takes two bytes in UTF-8, so these 400 characters are 800 bytes; a limit counted in
    // bytes would keep 150 of them instead of 300.
    for (int i = 0; i < 400; ++i) acentos += "é";
    std::string acentos300;
    for (int i = 0; i < 300; ++i) acentos300 += "é";
    const struct {
        const char* nome;
        std::string texto;
        std::string esperado;
    } casos[] = {
        {"empty", "", ""},
        {"short", "Falha", "Falha"},
        {"exactly the limit", a300, a300},
        {"one more", a300 + "b", a300 + "…"},
        {"two megabytes", std::string(2 * 1024 * 1024, 'z'), std::string(300, 'z') + "…"},
        {"300 accented characters stay whole", acentos300, acentos300},
        {"accented characters are never cut in half", acentos, acentos300 + "…"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(net::TextoDoPar(c.texto), c.esperado);
    }
}

}  // namespace
