#pragma once
// The screens of the delivery hand-off and the finalisation's delivery steps:
// the progress window "Enviando a entrega..." (TfrmDlgStatus, 0 to 100, no
// cancel button) behind the widget-free progress interface, and the
// intermediary check and the hand-off of an own delivery to the delivery
// platform given to a finalisation.
#include <memory>
#include <string>

#include "roderad/pedido/uEntregaPedido.h"

namespace brevanto {
class TConnection;
}

namespace roderad {

class TEditorPedido;
struct TAmbienteFinalizacao;

// Shows the progress window at once; it closes when the object goes.
std::unique_ptr<IJanelaProgresso> AbrirJanelaProgresso(const std::string& mensagem);

// Gives the finalisation of the editor's order its intermediary check (in the
// connection's default transaction; a refusal names the box to focus through
// the editor) and its hand-off of an own delivery to the delivery platform
// (a service made on the connection's default session, with its progress window).
void LigarEntregaNaFinalizacao(TAmbienteFinalizacao& finalizacao, TEditorPedido& editor,
                               brevanto::TConnection& conexao);

}  // namespace roderad
