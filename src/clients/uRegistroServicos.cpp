#include "uRegistroServicos.h"

#include "uBvAppServerClient.h"
#include "uRendivaServicos.h"
#include "uWmsServicos.h"

namespace clients {

void RegistrarServicosClientes() {
    rendiva::RegistrarRendivaServicosPadrao();
    wms::RegistrarServicosWms();
    lojas::RegistrarServicosEstoqueLojas();
}

}  // namespace clients
