#pragma once
// Reading JSON answers. Includes the JSON library: include it from sources only.
#include <string_view>

#include <nlohmann/json.hpp>

namespace net {

// Parses a JSON text; a text that is not JSON raises EJSONParseError
// "Resposta JSON inválida: <parser's reason>".
nlohmann::json ParseJson(std::string_view text);
// As ParseJson, and the value must be an object ("Resposta JSON inválida: não
// é um objeto JSON" otherwise).
nlohmann::json ParseJsonObject(std::string_view text);

}  // namespace net
