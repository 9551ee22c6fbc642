#pragma once
// For the order program's tests: the context the running program would hand
// its parts, made of the business objects the test's fixture set up (a test
// that needs none gets null members, as a program not yet connected would).
#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/dmUsuarios.h"
#include "brevanto/uConfig.h"
#include "roderad/pedido/uContextoPrograma.h"

namespace roderad::teste {

inline TContextoPrograma ContextoDoTeste() {
    TContextoPrograma c;
    c.config = brevanto::Config.get();
    c.conexao = brevanto::Connection.get();
    c.usuarios = brevanto::Usuarios.get();
    c.empresas = brevanto::Empresas.get();
    return c;
}

}  // namespace roderad::teste
