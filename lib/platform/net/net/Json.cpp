/*
 * Turns JSON text into values in two stages, first counting bracket depth in a flat scan and then
 * parsing, with failures of either stage raised as EJSONParseError.
 */
#include "net/Json.h"

#include <string>

#include "net/NetErrors.h"

namespace net {

// With a limit of 2, "[[1]]" passes and "[[[" returns true at the third bracket, without reading
// on.
bool JsonAninhadoAlemDe(std::string_view text, int limite) {
    int nivel = 0;
    bool emTexto = false;
    bool escape = false;
    for (const char c : text) {
        if (emTexto) {
            // The character after a backslash is skipped, so the quote in "a\"[" does not end the
            // string and its bracket is not counted.
            if (escape)
                escape = false;
            else if (c == '\\')
                escape = true;
            else if (c == '"')
                emTexto = false;
            continue;
        }
        switch (c) {
            case '"':
                emTexto = true;
                break;
            case '[':
            case '{':
                if (++nivel > limite) return true;
                break;
            case ']':
            case '}':
                // Stray closers do not take the level below zero, which would let later openers
                // exceed the limit; the parser reports them.
                if (nivel > 0) --nivel;
                break;
            default:
                break;
        }
    }
    return false;
}

nlohmann::json ParseJson(std::string_view text) {
    if (JsonAninhadoAlemDe(text))
        throw EJSONParseError("Resposta JSON inválida: mais de " + std::to_string(kProfundidadeMaximaJson) +
                              " níveis de aninhamento");
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw EJSONParseError(std::string("Resposta JSON inválida: ") + e.what());
    }
}

nlohmann::json ParseJsonObject(std::string_view text) {
    nlohmann::json value = ParseJson(text);
    if (!value.is_object()) throw EJSONParseError("Resposta JSON inválida: não é um objeto JSON");
    return value;
}

}  // namespace net
