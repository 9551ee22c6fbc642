#pragma once
// The payment side of the order header: which payment methods the order may
// use (the list the window fills), whether a method is available to the
// customer, the down payment and the check of the instalments before saving.
// Widget-free; statements run in the transaction passed, nothing commits.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

struct TItemFormaPgto {
    std::string codigo;
    std::string descricao;
    int Valor() const;  // the integer of the code, the list item's value
};

// CarregarFormasPgto's query: a cancelled or invoiced order (status "C" or
// "B") lists every method allowed in lists; with the customer's own lists,
// the customer's methods, its default method and the fixed ones; a consumer
// order, cash methods only; otherwise every method allowed in lists.
std::string SqlFormasPgto(const std::string& status, bool usarFPCliente, bool temCliente);
std::vector<TItemFormaPgto> ListarFormasPgto(db::Database& banco, db::Transaction& tx, const std::string& status,
                                             bool usarFPCliente, std::optional<std::int32_t> cliente);

// The index to select after filling: while an order is loaded, the item of its
// FORMAPGTO; otherwise the first (-1 for an empty list).
int IndiceInicialFormaPgto(const std::vector<TItemFormaPgto>& lista, bool carregando, const std::string& formaPgto);

// FormaPgtoDisponivelCliente.
bool FormaPgtoDisponivelCliente(db::Database& banco, db::Transaction& tx, bool usarFPCliente,
                                std::optional<std::int32_t> cliente, const std::string& codigo);

// PedidoNVALOR_ENTValidate: a down payment above the net total is refused.
void ValidarValorEntrada(double valorEntrada, double valorLiquido);

// VerificarParcelas, after the states that skip it: what the save does.
enum class TResultadoParcelas {
    Aceitas,
    PerguntarCheques,     // "01"/"08": ask; No stops the save
    AvisarEParar,         // warning, then the save stops
    PerguntarDuplicatas,  // ask; No stops the save
};
TResultadoParcelas ConferirParcelas(const std::string& codigo, bool aVista, bool parcelasConferem,
                                    double valorParcelado, double valorPedido, double valorEntrada,
                                    bool permiteChequesZero);
// Runs the check with its prompts; false when the save must stop (the caller
// focuses the instalment days box and ends silently).
bool VerificarParcelas(const std::string& codigo, bool aVista, bool parcelasConferem, double valorParcelado,
                       double valorPedido, double valorEntrada, bool permiteChequesZero);

}  // namespace roderad

#include <functional>

namespace roderad {

class TEditorPedido;
struct TFormaPgtoPedido;

// What accepting a payment method reads and asks outside the order, injected.
struct TAmbienteFormaPgto {
    bool usarFPCliente = false;
    bool recalcDescAoMudarFormaPgtoPed = false;
    bool usuarioSupervisor = false;
    bool orcamento = false;
    // The method of a code (none: not registered).
    std::function<std::optional<TFormaPgtoPedido>(const std::string& codigo)> forma;
    std::function<bool(std::optional<std::int32_t> cliente, const std::string& codigo)> disponivelCliente;
    // The credit-control check (false: refused without an error).
    std::function<bool()> verificarSituacaoCliente;
    // The customer's default payment method ("" when none).
    std::function<std::string()> pagamentoPadraoCliente;
    std::function<void()> focarCliente;
    // The descriptions of the registered delivery addresses, in list order
    // (code "82" selects the first in the address lookup).
    std::function<std::vector<std::string>()> enderecosRegistrados;
    // Writes the delivery type with the rules of its change (code "82" makes
    // it own delivery); none: the type is written alone.
    std::function<void(const std::string& tipo)> definirTipoEntrega;
};

// The payment-method list of the order window: entering keeps the index,
// leaving accepts the chosen method on the editor's order.
class TRegrasFormaPgto {
public:
    TRegrasFormaPgto(TEditorPedido& editor, TAmbienteFormaPgto ambiente);

    // Fills the list (CarregarFormasPgto's rows) and selects the first item
    // or, while loading, the order's method. With the customer's own lists on
    // an order with a customer (not being loaded), the customer's default
    // method is selected when it has one, the instalment panel shows exactly
    // for a method that is not cash, and the list takes the focus.
    void Carregar(std::vector<TItemFormaPgto> itens);
    void Entrar() { FIndiceFormaPgtoAnterior = indice; }
    void ConfirmarFormaPgto();
    // Unlocking the payment-method box.
    void HabilitarFormaPgto();

    std::vector<TItemFormaPgto> lista;
    int indice = -1;
    int FIndiceFormaPgtoAnterior = -1;
    bool FFormaPgtoAlterada = false;
    bool listaHabilitada = true;
    bool painelParcelas = false;
    // Set by Carregar when the list is to take the focus.
    bool focarLista = false;
    // The description selected in the address lookup by code "82" ("": none).
    std::string enderecoSelecionado;

private:
    std::string Texto(int i) const;
    [[noreturn]] void Voltar(const std::string& mensagem);

    TEditorPedido& editor_;
    TAmbienteFormaPgto ambiente_;
};

}  // namespace roderad
