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
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "uAmbienteEditorPedido.h"
#include "uFormulariosPedido.h"

class QWidget;

namespace brevanto {
class TConnection;
}

namespace roderad {

class TEditorPedido;
class TfrmPedido;
class TConferenciaWmsPedido;
struct TClienteCadastro;
struct TFormaPgtoPedido;
struct TItemFormaPgto;

struct TAmbienteJanelaPedido {
    brevanto::TConnection* conexao = nullptr;
    // The editor's surroundings for each new window (products, rights, save...).
    std::function<TAmbienteEditorPedido()> criarAmbienteEditor;
    TConfigFormularios config;
    bool tabEnter = false;  // TConfig.TabEnter
    bool usuarioSupervisor = false;
    // A system-log line committed at once (the lock override) and one in the shared transaction.
    std::function<void(const std::string& texto, int tipo)> gravarLogProprio;
    std::function<void(const std::string& texto, int tipo)> gravarLog;
    // A Yes/No question of the opening (locked order).
    std::function<bool(const std::string& texto, const std::string& titulo)> perguntar;

    // The finalisation of the order (status, checks, the save with its history
    // line and reservations). Empty: the form's status and the save.
    std::function<void(TEditorPedido& editor, const TFormularioPedido& formulario)> finalizar;
    // Printing the document through the document output, the picking list and
    // the content labels; sending a quote to the delivery platform.
    std::function<void(TEditorPedido& editor, const std::string& tipo)> imprimir;
    std::function<void(std::int32_t pedidoId, bool completo)> imprimirRomaneio;
    std::function<void(int tipoEtiqueta, std::int32_t numero)> imprimirEtiqueta;
    std::function<bool(std::int32_t pedidoId, std::int32_t& transacao)> enviarRendiva;
    // The customer step: a customer by code, the quick registration, the searches.
    std::function<std::optional<TClienteCadastro>(std::int32_t codigo)> localizarCliente;
    std::function<std::optional<std::pair<std::int32_t, std::string>>()> cadastrarCliente;
    std::function<std::optional<std::int32_t>()> pesquisarCliente;
    std::function<std::optional<std::int32_t>()> pesquisarVendedor;
    // Payment methods: the list for the order and one method by code.
    std::function<std::vector<TItemFormaPgto>(const std::string& status, std::optional<std::int32_t> cliente)>
        listarFormasPgto;
    std::function<std::optional<TFormaPgtoPedido>(const std::string& codigo)> formaPgto;
    // The DAV list of "Abrir (F11)" after its checks.
    std::function<void()> abrirListaDAV;
    // The salesperson's password dialog for a salesperson code: true when
    // confirmed, with the release time in milliseconds.
    std::function<bool(std::optional<std::int32_t> vendedor, int& tempoLiberacaoMs)> senhaVendedor;
    // The calculator: the program named in the station settings, started
    // without a shell; iniciarProcesso answers whether it started.
    std::string programaCalculadora;
    std::function<bool(const std::string& programa)> iniciarProcesso;
    // Milliseconds of a monotonic clock (the idle time of the password protection).
    std::function<std::int64_t()> relogioMs;
    // Shows a new window (the main window puts it in its window area).
    std::function<void(QWidget* janela)> mostrarJanela;

    // Opening a stored order: the store-credit balance of a CPF or CNPJ, the
    // warranty salesperson of the company parameters, whether the payment-method
    // list uses the customer's own methods, and the WMS goods checking made for
    // each window (none: nothing is locked on the WMS). Left empty: read from
    // the process-wide connection and company parameters.
    std::function<double(const std::string& documento)> saldoCredito;
    std::function<std::optional<std::int32_t>()> vendedorGarantia;
    std::optional<bool> usarFPCliente;
    std::function<std::shared_ptr<TConferenciaWmsPedido>()> criarConferenciaWms;
    // "E-mail": sends the stored order's document by e-mail (none: the action
    // does nothing).
    std::function<void(TEditorPedido& editor)> enviarEmail;
};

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
