#pragma once
// What the order window takes from the program (TAmbienteJanelaPedido): the
// editor's surroundings, the forms' settings, the finalisation, printing,
// searches and dialogs it calls. uJanelaPedido.h sets it and fills what is left
// empty from the program; the window (fmPedido.h) only reads it.
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "roderad/pedido/uAmbienteEditorPedido.h"
#include "roderad/pedido/uFormulariosPedido.h"
#include "uAmbienteEntregaPedido.h"
#include "uCreditoPedido.h"

class QWidget;

namespace brevanto {
class TConnection;
struct TProductImageData;
}  // namespace brevanto
namespace forms {
class TmxDCDBGridExport;
}

namespace roderad {

class TEditorPedido;
class TfrmPedido;
class TConferenciaWmsPedido;
class TFinalizacaoPedido;
struct TClienteCadastro;
struct TFormaPgtoPedido;
struct TItemFormaPgto;

// One entry of a look-up list: the key stored in the order and the text shown.
struct TItemLista {
    std::string chave;
    std::string texto;
};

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
    // line and reservations, the steps after it): one object for each
    // finalisation, asked for the confirmation and for whether the window
    // closes afterwards. The window hands in its document form's own steps
    // after finalising; the surroundings add the connection, the document
    // output and the outside services. Required: left empty, the surroundings
    // give the finalisation on the program's connection; a window is never
    // built without one.
    std::function<std::shared_ptr<TFinalizacaoPedido>(TEditorPedido& editor,
                                                      std::function<void(TEditorPedido&)> aposFinalizarDocumento)>
        criarFinalizacao;
    // Printing the document through the document output, the picking list and
    // the content labels; sending a quote to the delivery platform.
    std::function<void(TEditorPedido& editor, const std::string& tipo)> imprimir;
    std::function<void(std::int32_t pedidoId, bool completo)> imprimirRomaneio;
    // "Sep. Merc." (TFinalizacaoPedido::SepararMercadorias: an order in
    // progress is finalised first, after asking) and its two picking-list
    // entries (TFinalizacaoPedido::ImprimirRomaneio, which shows its errors).
    // The second left empty: imprimirRomaneio with the errors shown.
    std::function<void(TEditorPedido& editor, const TFormularioPedido& formulario)> separarMercadorias;
    std::function<void(TEditorPedido& editor, bool completo)> imprimirRomaneioPedido;
    std::function<void(int tipoEtiqueta, std::int32_t numero)> imprimirEtiqueta;
    std::function<bool(std::int32_t pedidoId, std::int64_t& transacao)> enviarRendiva;
    // The customer step: a customer by code, the quick registration, the searches.
    std::function<std::optional<TClienteCadastro>(std::int32_t codigo)> localizarCliente;
    std::function<std::optional<std::pair<std::int32_t, std::string>>()> cadastrarCliente;
    std::function<std::optional<std::int32_t>()> pesquisarCliente;
    std::function<std::optional<std::int32_t>()> pesquisarVendedor;
    // A salesperson's name by code (empty when none or not registered).
    std::function<std::string(std::optional<std::int32_t> codigo)> nomeVendedor;
    // The broker: the search of brokers, the check of a typed code (raises the
    // refusal) and its name ("" when none or not registered).
    std::function<std::optional<std::int32_t>()> pesquisarCorretor;
    std::function<void(std::optional<std::int32_t> codigo)> validarCorretor;
    std::function<std::string(std::optional<std::int32_t> codigo)> nomeCorretor;
    // The salesperson list of the salesperson box (active salespeople by
    // nickname) and the bank list of the instalment panel (by description).
    std::function<std::vector<TItemLista>()> listarVendedores;
    std::function<std::vector<TItemLista>()> listarBancos;
    // The modal "Tipo de Venda" dialog (personalization 10): the chosen index,
    // 0 "Varejo" or 1 "Revenda".
    std::function<int()> escolherTipoVenda;
    // Company parameters of the customer step: the customer's notes shown when
    // chosen, the salesperson locked to the customer's, the company issuing
    // NF-e (the missing e-mail warning), the price policy that keeps the
    // customer of an order with items. Left empty: read from the company
    // parameters.
    std::optional<bool> mostrarObsClientePedido, travarVdrCliente, emiteNFe, verificarPoliticaDePrecos;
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
    // Whether changing the payment method of an order with item discounts asks
    // to redo the negotiation of prices and discounts. Left empty: read from
    // the company parameters.
    std::optional<bool> recalcDescAoMudarFormaPgtoPed;
    std::function<std::shared_ptr<TConferenciaWmsPedido>()> criarConferenciaWms;

    // The window's further buttons and item-grid menu. Each left empty opens
    // the program's own window or dialog.
    // "Informações": the order information window for the order id (left
    // empty: the window on the connection, without the Rendiva integration's
    // boxes).
    std::function<void(std::int32_t pedidoId)> infoPedido;
    // "Visualizar Fotos": the photo viewer at the photo given.
    std::function<void(const brevanto::TProductImageData& dados, int foto)> visualizarFotos;
    int codIdentServidorFotos = 0;  // which identifier the photo server knows products by
    // "Consultar estoque das lojas": asks the store-stock page for a product
    // code (empty: the page's own frame).
    std::function<void(const std::string& codigo)> consultarEstoqueLojas;
    // "Aprovar": the quote approval for the quote number (empty: the approval
    // dialog over the program's objects).
    std::function<void(std::int32_t numero)> aprovarOrcamento;
    // "+": registers or finds a delivery address; true with its id (left
    // empty: the address dialog on the connection).
    std::function<bool(std::optional<std::int32_t> cliente, std::int32_t& id)> cadastrarEndereco;
    // "Carregar itens de um orçamento": the quote number asked; false when cancelled.
    std::function<bool(std::int32_t& numero)> obterNumOrcamento;
    // "Mesclar": the merging wizard for the customer; true on Ok with the
    // chosen orders and the price choice.
    std::function<bool(std::int32_t cliente, const std::string& nome, std::vector<std::int32_t>& pedidos,
                       int& tipoPreco)>
        escolherPedidosMesclagem;
    // "Exportar": the format and file chosen and the grid written; false when cancelled.
    std::function<bool(forms::TmxDCDBGridExport& exportador)> exportarGrade;
    // The instalment-entry mode kept for the user ("TipoLancamentoCheques");
    // empty: mode 0, nothing kept.
    std::function<int()> lerTipoLancamentoCheques;
    std::function<void(int modo)> gravarTipoLancamentoCheques;
    // Where the credit checks of the header read the customer; what is left
    // empty reads the connection (FontesCreditoBanco).
    TFontesCredito fontesCredito;
    // "E-mail": sends the stored order's document by e-mail (none: the action
    // does nothing).
    std::function<void(TEditorPedido& editor)> enviarEmail;
    // "Novo": a window with a new document of the type (filled with
    // TJanelasPedidoPrograma::AbrirNovo; none: the action opens nothing).
    std::function<void(const std::string& tipo)> abrirNovoPedido;
    // The delivery side's look-ups, searches and dialogs (what is left empty
    // comes from the program; the window's connection and "+" when unset).
    TAmbienteEntregaPedido entrega;
};

}  // namespace roderad
