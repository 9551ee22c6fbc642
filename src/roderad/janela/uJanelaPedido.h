#pragma once
// The order window's entry points for the rest of the program, and what the
// window takes from it. The main window calls AbrirJanelaNovoPedido for a new
// document of a type and AbrirJanelaPedido for a stored order by id; both
// build the editor (uFabricaPedidos.h) and show the window TfrmPedido
// (fmPedido.h) through mostrarJanela, by default as a top-level window.
//
// The surroundings are set once (SetAmbienteJanelaPedido); whatever is left
// empty is built from the process-wide connection, company parameters and
// station settings when the first window opens. Tests set their own.
// User-interface thread only.
#include <cstdint>
#include <string>

#include "uAmbienteJanelaPedido.h"

class QWidget;

namespace roderad {

class TfrmPedido;

void SetAmbienteJanelaPedido(TAmbienteJanelaPedido ambiente);
// The forms' settings from the company parameters and station settings.
TConfigFormularios LerConfigFormularios();
// The surroundings in use, with what was left empty filled from the program's
// process-wide objects.
TAmbienteJanelaPedido& AmbienteJanelaPedido();

// A window with a new document of the type ("V", "P", "O", "S", "T").
TfrmPedido* AbrirJanelaNovoPedido(const std::string& tipo, bool garantia = false);
// A window with the stored order of that id, opened by its own type (DAVs
// and pre-sales take the per-order lock); null when the user gave up at the
// locked-order question.
TfrmPedido* AbrirJanelaPedido(std::int32_t id, bool somenteLeitura = false);

}  // namespace roderad
