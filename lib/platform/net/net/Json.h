#pragma once
// Reading JSON answers. Includes the JSON library: include it from sources only.
#include <string_view>

#include <nlohmann/json.hpp>

namespace net {

// The deepest nesting of arrays and objects an answer may have. Real answers
// stay within a few levels; walking, copying or writing out a parsed value
// recurses once per level, so deeper texts are refused before they are parsed.
inline constexpr int kProfundidadeMaximaJson = 64;

// True when the text nests arrays and objects deeper than `limite` levels
// (brackets inside strings do not count). Reads the text once, without
// parsing it; meant for a check before the text is parsed.
bool JsonAninhadoAlemDe(std::string_view text, int limite = kProfundidadeMaximaJson);

// Parses a JSON text; a text that is not JSON raises EJSONParseError
// "Resposta JSON inválida: <parser's reason>", and one nested deeper than
// kProfundidadeMaximaJson raises it with "Resposta JSON inválida: mais de 64
// níveis de aninhamento" before it is parsed.
nlohmann::json ParseJson(std::string_view text);
// As ParseJson, and the value must be an object ("Resposta JSON inválida: não
// é um objeto JSON" otherwise).
nlohmann::json ParseJsonObject(std::string_view text);

}  // namespace net
