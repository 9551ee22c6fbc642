/*
 * Builds the ERecNotFoundError message from record kind and key, kind first.
 */
#include "uExceptions.h"

#include "rtl/Format.h"

namespace core {

ERecNotFoundError::ERecNotFoundError(const std::string& kind, const std::string& key)
    : EAplicacaoLocalError(rtl::Format("%s não cadastrado(a) (%s)", kind, key)) {}

}  // namespace core
