#pragma once
// The screens of the delivery hand-off: the progress window "Enviando a
// entrega..." (TfrmDlgStatus, 0 to 100, no cancel button) behind the
// widget-free progress interface.
#include <memory>
#include <string>

#include "roderad/uEntregaPedido.h"

namespace roderad {

// Shows the progress window at once; it closes when the object goes.
std::unique_ptr<IJanelaProgresso> AbrirJanelaProgresso(const std::string& mensagem);

}  // namespace roderad
