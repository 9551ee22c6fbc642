/*
 * Checks how JSON text is parsed and refused, and the nesting limit applied to it. Malformed text,
 * and valid JSON whose root is not an object where one is required, raise the same exception type.
 * The depth cases run one table through both the depth check alone and the parser, so that the two
 * must agree on what is refused.
 */
#include "net/Json.h"

#include <gtest/gtest.h>

#include "net/NetErrors.h"

namespace {

TEST(Json, ParsesObjectsAndRefusesOtherTexts) {
    auto obj = net::ParseJsonObject("{\"cep\":\"01001000\",\"erro\":false,\"n\":1}");
    EXPECT_EQ(obj["cep"], "01001000");
    EXPECT_EQ(net::ParseJson("[1,2]").size(), 2u);
    // The last text holds a complete object followed by extra characters: a valid start is not
    // enough.
    for (const char* bad : {"", "{", "{\"a\":}", "<html>erro</html>", "{\"a\":1}lixo"})
        EXPECT_THROW(net::ParseJson(bad), net::EJSONParseError) << bad;
    for (const char* notObject : {"[]", "\"texto\"", "42", "null"})
        EXPECT_THROW(net::ParseJsonObject(notObject), net::EJSONParseError) << notObject;
}

TEST(Json, NestingDeeperThanTheLimitIsRefusedBeforeParsing) {
    const auto aninhado = [](int niveis, char abre, char fecha) {
        return std::string(static_cast<std::size_t>(niveis), abre) +
               std::string(static_cast<std::size_t>(niveis), fecha);
    };
    // Only the refused cases go on to the parser, so an accepted text need not be otherwise
    // meaningful there.
    struct Caso {
        const char* nome;
        std::string texto;
        bool recusado;
    } casos[] = {
        {"64 arrays", aninhado(64, '[', ']'), false},
        {"65 arrays", aninhado(65, '[', ']'), true},
        {"100000 arrays", aninhado(100000, '[', ']'), true},
        {"100000 unclosed", std::string(100000, '['), true},
        {"65 objects",
         [] {
             // 64 opened objects plus the innermost "{}" make 65 levels, one above the limit.
             std::string s;
             for (int i = 0; i < 64; ++i) s += "{\"a\":";
             return s + "{}" + std::string(64, '}');
         }(),
         true},
        {"brackets inside strings do not count", "[\"" + aninhado(100, '[', '{') + "\\\"]]]\"]", false},
        {"closers never go below zero", "[]]]]" + aninhado(64, '[', ']'), false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        EXPECT_EQ(net::JsonAninhadoAlemDe(k.texto), k.recusado);
        if (k.recusado) {
            try {
                net::ParseJson(k.texto);
                ADD_FAILURE() << "parsed";
            } catch (const net::EJSONParseError& e) {
                // The exact text matters: "100000 unclosed" is also a syntax error, and only the
                // message shows that the depth check refused it.
                EXPECT_STREQ(e.what(), "Resposta JSON inválida: mais de 64 níveis de aninhamento");
            }
        }
    }
    EXPECT_EQ(net::ParseJson(aninhado(64, '[', ']')).size(), 1u);
    EXPECT_TRUE(net::JsonAninhadoAlemDe("[[[]]]", 2));
    // Four arrays open here but never more than two at once: depth counts, not the number of
    // brackets.
    EXPECT_FALSE(net::JsonAninhadoAlemDe("[[]][[]]", 2));
}

}  // namespace
