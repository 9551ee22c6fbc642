#include "uRegistroServicos.h"

#include "uBvAppServerClient.h"
#include "uProductImagesProviderImpl.h"
#include "uRendivaServicos.h"
#include "uWmsServicos.h"

namespace clients {

void RegistrarServicosClientes() {
    rendiva::RegistrarRendivaServicosPadrao();
    wms::RegistrarServicosWms();
    lojas::RegistrarServicosEstoqueLojas();
    produtoimagens::RegistrarServicosImagens();
}

}  // namespace clients
