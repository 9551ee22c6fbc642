#pragma once
// The permission catalog: every permission key of the suite with its
// description, in a fixed order. A user's rights are copies of catalog
// entries, so a key that is not in the catalog can never be granted.
#include <memory>

#include "ov_api/uPermissoes.h"

namespace brevanto {

// A new list with one entry per catalog row, in catalog order, each with its
// key, its description and the rights mask 0; the caller owns the list.
// Eight keys stand twice, each time with its own description; a lookup by key
// finds the first, a walk over the list meets both.
std::unique_ptr<core::TPermissoes> CriarCatalogoPermissoes();

}  // namespace brevanto
