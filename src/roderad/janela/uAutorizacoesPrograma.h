#pragma once
// The rights and authorisations of the running program: the logged user's own
// rights answer at once; an authorisation is asked in the authorisation
// dialog; the supervisor's password (for a user who is not a supervisor) in
// the password prompt listing the supervisors and cash supervisors of the
// database, whose passwords the users object checks. Shared by the order
// windows and the order lists.
#include <memory>

#include "roderad/pedido/uAmbienteEditorPedido.h"

namespace brevanto {
class TConnection;
class TTentativasSenha;
class TUsuarios;
}  // namespace brevanto

namespace roderad {

// On the connection's users and the logged user's rights (none: no right held,
// not a supervisor); every password goes through `tentativas` (none: the
// program's guard).
std::shared_ptr<IAutorizacoesPedido> AutorizacoesDoPrograma(brevanto::TConnection* conexao,
                                                            brevanto::TUsuarios* usuarios,
                                                            brevanto::TTentativasSenha* tentativas);

}  // namespace roderad
