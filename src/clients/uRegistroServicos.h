#pragma once
// Installs the makers of the service clients in the interfaces the suite's
// business objects and the order windows call (brevanto::CriarRendivaServicos,
// brevanto::CriarWmsConferenciaMercadoriasServicos, TConfig::CriarControladorNFe). The main routine calls it
// once at start, beside compartilhado::RegistrarPassosInicializacao; the lower
// layers never include this one. User-interface thread only.

namespace clients {

void RegistrarServicosClientes();

}  // namespace clients
