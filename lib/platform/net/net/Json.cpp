#include "net/Json.h"

#include "net/NetErrors.h"

namespace net {

nlohmann::json ParseJson(std::string_view text) {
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
