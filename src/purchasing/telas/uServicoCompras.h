#pragma once
// Purchasing as the order window reaches it (brevanto::IServicoCompras): the
// request existence tests, the two purchase-request screens and the automatic
// quotation, all on the database, settings and user of the surroundings the
// service is made with. RegistrarServicoCompras installs its maker; the
// program calls it at start-up.
#include <functional>
#include <memory>

#include "purchasing/uAmbienteCompras.h"

namespace brevanto {
class IServicoCompras;
}

namespace purchasing_telas {

// The surroundings of the services, read again at each of their operations.
using TFonteAmbienteCompras = std::function<brevanto::TAmbienteCompras()>;

// A service on these surroundings.
std::shared_ptr<brevanto::IServicoCompras> CriarServicoCompras(brevanto::TAmbienteCompras ambiente);

// Installs the maker: each service works on the surroundings the source gives
// when an operation runs.
void RegistrarServicoCompras(TFonteAmbienteCompras fonte);
// The program's own: each service on brevanto::TAmbienteCompras::Padrao().
void RegistrarServicoCompras();

}  // namespace purchasing_telas
