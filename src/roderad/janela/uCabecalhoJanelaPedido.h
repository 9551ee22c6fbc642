#pragma once
// TCabecalhoJanelaPedido: the order window's header as the user works it: the
// customer code and name, the salesperson code and list (with the
// supervisor's unlocking, Alt+V), the broker, the kind of document, the store
// credit and the e-mail warning. It owns the customer panel
// (TfmeClientePedido) and the customer step (TRegrasCliente), binds the
// header's boxes to the editor and shows the order's header fields back.
//
// The window keeps the boxes' layout (fmPedidoControles.h) and gives what it
// shares: whether it is filling its boxes (their handlers then do nothing),
// its full refresh and the header's refresh. While the customer box is being
// left, the customer's record read first serves every later step of that
// exit. User-interface thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QGridLayout;
class QWidget;

namespace roderad {

class TEditorPedido;
class TFormularioPedido;
class TRegrasCliente;
class TfmeClientePedido;
struct TAmbienteJanelaPedido;
struct TClienteCadastro;
struct TControlesPedido;

class TCabecalhoJanelaPedido {
public:
    // What the header asks of its window.
    struct TServicos {
        std::function<void()> mostrar;           // every box from the editor
        std::function<void()> mostrarCabecalho;  // the header's boxes from the editor
    };

    // `mostrando` is the window's flag of its boxes being filled.
    TCabecalhoJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor,
                           const TAmbienteJanelaPedido& ambiente, const bool& mostrando, TServicos servicos);
    ~TCabecalhoJanelaPedido();

    // The customer panel in the header's grid, the salesperson list and the Alt+V action.
    void Criar(QGridLayout* cabecalho);
    // The boxes' entry and exit handlers of the customer and the salesperson.
    void LigarCaixas();
    // The editor's checks of a salesperson and a broker given before an item is
    // posted (the box takes the focus when it is missing), unless the surroundings gave them.
    void LigarVerificacoes();
    // The customer step, made by the window with its own surroundings.
    void DefinirRegras(std::unique_ptr<TRegrasCliente> regras);
    TRegrasCliente& Regras() { return *cliente_; }
    TfmeClientePedido& Painel() { return *fmeCliente_; }
    // Whether the user may choose the salesperson (no salesperson code of his
    // own, or the key "PED_OUTROS_VEND").
    void PermitirVendedor(bool permitido) { vendedorPermitido_ = permitido; }

    // The customer's record (the surroundings' look-up).
    std::optional<TClienteCadastro> ClienteCadastrado(std::int32_t codigo);
    void SairCliente();
    void SairVendedor();
    // The broker's box has the focus.
    bool CorretorComFoco() const;
    void PesquisarCorretor();
    // The broker, the kind of document, the store credit and the salesperson's lock.
    void MostrarClientePedido();

private:
    void AplicarRegrasCliente();
    // Writes a broker into the order after its check (ValidarCorretor), with its name.
    void DefinirCorretor(std::optional<std::int32_t> codigo);
    void SairCorretor();
    void EscolherTipoNota(const std::string& letra);
    // The warning of a customer without an NF-e e-mail, after the kind of document.
    void AvisarEmailCliente();
    void EscolherVendedor(int indice);
    // Alt+V: the salesperson unlocked by the supervisor.
    void ExecutarMudaVendedor();
    // The salesperson code and list as the user's right, the customer's lock
    // and the supervisor's unlocking allow.
    void HabilitarVendedor();
    bool PodeAlterar() const;

    QWidget& janela_;
    TControlesPedido& c_;
    TEditorPedido& editor_;
    const TAmbienteJanelaPedido& ambiente_;
    const TFormularioPedido& formulario_;
    const bool& mostrando_;
    TServicos servicos_;
    TfmeClientePedido* fmeCliente_ = nullptr;
    std::unique_ptr<TRegrasCliente> cliente_;
    bool vendedorPermitido_ = true;
    bool vendedorLiberado_ = false;  // a supervisor unlocked it (Alt+V)
    // The record read during one exit of the customer box (ClienteCadastrado).
    bool lembrandoCliente_ = false;
    std::optional<std::int32_t> clienteLidoCodigo_;
    std::shared_ptr<const TClienteCadastro> clienteLido_;
};

}  // namespace roderad
