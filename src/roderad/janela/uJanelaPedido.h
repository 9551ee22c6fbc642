#pragma once
// The order window's entry points for the rest of the program, and what the
// window takes from it. TJanelasPedidoPrograma holds the surroundings of the
// order windows, built once where the program starts them (or by a test), and
// opens them: AbrirNovo a new document of a type, Abrir a stored order by id;
// both build the editor (uFabricaPedidos.h) and show the window TfrmPedido
// (fmPedido.h) through mostrarJanela, by default as a top-level window.
//
// Whatever the surroundings leave empty is built, when the first window
// opens, from the business objects the object was handed (the connection,
// company parameters, logged user, company) and the station settings. The object must outlive the windows it opens
// (their "Novo" opens through it). User-interface thread only.
#include <cstdint>
#include <string>

#include "roderad/pedido/uContextoPrograma.h"
#include "uAmbienteJanelaPedido.h"

class QWidget;

namespace roderad {

class TfrmPedido;

// The forms' settings from the company parameters, the logged user, the
// company's record and the station settings.
TConfigFormularios LerConfigFormularios(const TContextoPrograma& contexto);

class TJanelasPedidoPrograma {
public:
    explicit TJanelasPedidoPrograma(const TContextoPrograma& contexto, TAmbienteJanelaPedido ambiente = {});
    TJanelasPedidoPrograma(const TJanelasPedidoPrograma&) = delete;
    TJanelasPedidoPrograma& operator=(const TJanelasPedidoPrograma&) = delete;

    // The surroundings in use, with what was left empty filled from the
    // program's objects.
    TAmbienteJanelaPedido& Ambiente();
    // A window with a new document of the type ("V", "P", "O", "S", "T").
    TfrmPedido* AbrirNovo(const std::string& tipo, bool garantia = false);
    // A window with the stored order of that id, opened by its own type (DAVs
    // and pre-sales take the per-order lock); null when the user gave up at
    // the locked-order question.
    TfrmPedido* Abrir(std::int32_t id, bool somenteLeitura = false);

private:
    TContextoPrograma contexto_;
    TAmbienteJanelaPedido ambiente_;
    bool completado_ = false;
};

}  // namespace roderad
