/*
 * Calls five registration functions in a fixed sequence and catches nothing, so an exception from
 * one leaves the later ones without their services registered.
 */
#include "uRegistroServicos.h"

#include "uBvAppServerClient.h"
#include "uNFe_Controlador.h"
#include "uProductImagesProviderImpl.h"
#include "uRendivaServicos.h"
#include "uWmsServicos.h"

namespace clients {

void RegistrarServicosClientes() {
    rendiva::RegistrarRendivaServicosPadrao();
    wms::RegistrarServicosWms();
    nfe::RegistrarCriadorControladorNFe();
    lojas::RegistrarServicosEstoqueLojas();
    produtoimagens::RegistrarServicosImagens();
}

}  // namespace clients
