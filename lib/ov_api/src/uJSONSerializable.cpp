/*
 * Default JSON operations that leave object and JSON unchanged, for descendants to override.
 */
#include "uJSONSerializable.h"

#include <nlohmann/json.hpp>

namespace core {

void TJSONSerializable::ToJSON(nlohmann::json& /*obj*/) const {}

void TJSONSerializable::FromJSON(const nlohmann::json& /*obj*/) {}

}  // namespace core
