#pragma once
// Purchasing as the order window reaches it (brevanto::IServicoCompras): the
// request existence tests, the two purchase-request screens and the automatic
// quotation. RegistrarServicoCompras() installs its maker; the program calls it
// at start-up.
namespace purchasing_telas {

void RegistrarServicoCompras();

}  // namespace purchasing_telas
