#include "uRegistroServicos.h"

#include "uNFe_Controlador.h"
#include "uRendivaServicos.h"
#include "uWmsServicos.h"

namespace clients {

void RegistrarServicosClientes() {
    rendiva::RegistrarRendivaServicosPadrao();
    wms::RegistrarServicosWms();
    nfe::RegistrarCriadorControladorNFe();
}

}  // namespace clients
