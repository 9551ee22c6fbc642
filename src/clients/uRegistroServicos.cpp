#include "uRegistroServicos.h"

#include "uRendivaServicos.h"
#include "uWmsServicos.h"

namespace clients {

void RegistrarServicosClientes() {
    rendiva::RegistrarRendivaServicosPadrao();
    wms::RegistrarServicosWms();
}

}  // namespace clients
