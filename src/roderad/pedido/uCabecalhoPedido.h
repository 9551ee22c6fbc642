#pragma once
// Rules of the order header that concern the customer, the salesperson and the
// broker: their validation, the credit-control check with the customer's
// financial situation, the credit-limit question, the exchange credit and the
// warranty salesperson. Widget-free: the order window calls them on focus exits
// and field changes and shows what they answer; prompts go through the dialog
// service.
//
// The statements run in the transaction the caller passes (the window's
// default transaction); nothing here commits. The exchange-credit write-off is
// committed or rolled back with the order.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

class IAutorizacoesPedido;

// ---- salesperson and broker --------------------------------------------------------------------

// Raises the validation error of a salesperson code that is empty, not
// registered, inactive or not of type "V".
void ValidarVendedor(db::Database& banco, db::Transaction& tx, std::optional<std::int32_t> codigo);
// The same for a broker (type "C"); an empty code passes.
void ValidarCorretor(db::Database& banco, db::Transaction& tx, std::optional<std::int32_t> codigo);
// The broker's name (`anome`) kept beside its code: "" when empty or not registered.
std::string NomeCorretor(db::Database& banco, db::Transaction& tx, std::optional<std::int32_t> codigo);
// "Escolha o vendedor antes de efetuar o lançamento" when empty.
void VerificarVendedorInformado(std::optional<std::int32_t> vendedor);
// "Escolha o corretor e tente novamente" when empty.
void VerificarCorretorInformado(std::optional<std::int32_t> corretor);
// The note-type letter ("N" or "C"); any other raises "Tipo de nota inválido!".
std::string DefinirTipoNota(const std::string& letra);

// ---- the customer's financial situation ---------------------------------------------------------

struct TSituacaoCliente {
    bool boa = true;
    int diasAtraso = 0, titulosAtraso = 0, titulosProtesto = 0, titulosAdvogado = 0, titulosDevolvidos = 0;
    std::array<int, 5> situacao{};
    std::array<std::string, 5> descSituacao;
};

// Days beyond the allowed delay: 0 when the difference is below 1.
int DiasAtrasoExcedido(int diasAtraso, int diasAtrasoContas);
// The warning of the situation query ("Sit. Cliente").
std::string TextoSituacaoCliente(const TSituacaoCliente& s);

// The customer's account as the credit checks read it.
struct TContaCliente {
    double limite = 0;
    double saldoDisponivel = 0;  // limit minus balance
    bool bloqueada = false;
    std::string motivo;
    bool checkLimite = true;
};

// The four limit labels of the order window, already formatted.
struct TLimitesCliente {
    std::string limiteTotal = "0,00", limiteParcial = "0,00", qtdPedPendentes = "0,00", vrPedPendentes = "0,00",
                limiteDisponivel = "0,00";
    bool parcialNegativo = false, disponivelNegativo = false;
};

// What the credit-control check reads and asks, injected.
struct TAmbienteCredito {
    bool controlarCredito = false;
    std::optional<std::int32_t> cliente;
    bool formaPgtoAVista = false;
    std::function<std::optional<TContaCliente>(std::int32_t cliente)> conta;
    std::function<int(std::int32_t cliente)> qtdePedidosEmAberto;
    std::function<double(std::int32_t cliente)> valorPedidosEmAberto;
    std::function<TSituacaoCliente(std::int32_t cliente)> situacao;
    // The situation dialog: true on "&Sim".
    std::function<bool(const TSituacaoCliente&)> confirmarSituacao;
    std::shared_ptr<IAutorizacoesPedido> autorizacoes;
    // Moves the focus to the customer code.
    std::function<void()> focarCliente;
    // Keeps the supervisor's grant in the authorised-option log (option, text).
    std::function<void(const std::string& opcao, const std::string& texto)> anotarAutorizacao;
};

// The credit-control check. Fills `limites` when the account is found; raises
// the refusals after focusing the customer code. True when it ends without error.
bool VerificarSituacaoCliente(const TAmbienteCredito& a, bool apenasLimites, TLimitesCliente& limites);

// Whether the account covers v beyond the customer's other open credit orders.
bool CreditoSuficiente(const std::optional<TContaCliente>& conta, double saldoEmAberto, double valor);

// The credit-limit question when `excedido`: "No" or a refused supervisor ends
// in the silent abort after focusing the customer code.
void VerificarLimiteCredito(bool excedido, bool formaPgtoAVista, IAutorizacoesPedido& autorizacoes,
                            const std::function<void()>& focarCliente);

// The situation query of the toolbar button "Sit. Cliente": "Informe o
// cliente" without a customer (after focusing the code); an error box and the
// silent abort without an account; otherwise the limits into `limites` and one
// message: the blocked account, the situation that is not good, or "Este
// cliente está em boa situação!".
void ConsultarSituacaoCliente(const TAmbienteCredito& a, TLimitesCliente& limites);

// Whether the warning "Atenção, o E-mail do cliente não foi
// informado!" (and its blink) is on: note type "NF", the customer's NF-e e-mail
// blank and the company issuing NF-e. None when the customer is not found
// (the warning is left as it is).
std::optional<bool> AvisoEmailCliente(bool tipoNotaNF, bool clienteEncontrado, const std::string& emailNfe,
                                      bool emiteNFe);

// The data-change check of the customer under a price policy: a changed
// customer code on an order with items is refused.
void VerificarPoliticaPrecosCliente(bool verificarPoliticaDePrecos, std::optional<std::int32_t> anterior,
                                    std::optional<std::int32_t> novo, int qtdeItens);

// ---- exchange credit and warranty ----------------------------------------------------------------

// The open exchange credit of a customer (none when it has none).
std::optional<double> CreditoTroca(db::Database& banco, db::Transaction& tx, std::int32_t cliente);
// In exchange mode, with an open exchange credit of the customer and a credit
// used by the order, asks "Deseja baixar o crédito da troca?": true on Yes.
// Only reads in tx, so it is asked before the finalisation writes anything.
bool ConfirmarBaixaCreditoTroca(db::Database& banco, db::Transaction& tx, bool modoTroca, std::int32_t cliente,
                                double valor);
// Writes off, in tx and without asking, the customer's open exchanges whose
// entries made up the credit (one written off meanwhile stays as it is).
// Returns the number of exchanges written off.
int BaixarCreditoTroca(db::Database& banco, db::Transaction& tx, std::int32_t cliente);

// Personalization 17, before saving and finalising: a warranty order needs a
// user with "P_LAN_GARANTIA" and the warranty salesperson of the company
// parameters (`vendedor_garantia`); other orders pass. False after the warning.
bool VerificarVendedorGarantia(db::Database& banco, db::Transaction& tx, IAutorizacoesPedido& autorizacoes,
                               bool garantia, std::optional<std::int32_t> vendedor);

}  // namespace roderad

namespace roderad {

class TEditorPedido;

// A registered customer as the customer step reads it.
struct TClienteCadastro {
    std::int32_t codigo = 0;
    std::string nome, classeAbc, observacoes, acgf, acpf, acgc, tipoCadastro, emailNfe;
    bool inativo = false, bloqueado = false;
    std::optional<std::int32_t> transportadoraId, vendedorId, corretorId;
};

// What the customer step reads and changes outside the order, injected.
struct TAmbienteCliente {
    std::function<std::optional<TClienteCadastro>(std::int32_t codigo)> localizar;
    // The store-credit balance of a CPF or CNPJ.
    std::function<double(const std::string& documento)> saldoCredito;
    // Reloads the payment-method list; answers how many methods it holds.
    std::function<int()> carregarFormasPgto;
    // Refreshes the item prices for the new customer.
    std::function<void()> atualizarPrecos;
    // The modal "Tipo de Venda" dialog (personalization 10): the chosen index.
    std::function<int()> escolherTipoVenda;
    std::function<void()> focarCliente;
    bool mostrarObsClientePedido = false;
    bool travarVdrCliente = false;
    bool usarFPCliente = false;
};

// The customer code box of the order window: entering keeps the code, leaving
// runs the customer step on the editor's order. What the window shows beside
// the order (boxes enabled, the store credit, the limit labels) is kept here.
class TRegrasCliente {
public:
    TRegrasCliente(TEditorPedido& editor, TAmbienteCliente ambiente);

    // Entering the customer code box.
    void EntrarCodigoCliente();
    // Leaving the customer code box: the customer looked up and its rules run.
    void SairCodigoCliente();
    // Entering the name box: a consumer's blank name becomes "CONSUMIDOR" (true: select it all).
    bool EntrarNomeCliente();

    std::optional<std::int32_t> FClienteAnterior;
    int FTipoVenda = 0;
    bool nomeEditavel = true;
    bool formasPgtoHabilitadas = true;
    bool adicionarEnderecoHabilitado = false;
    bool tipoNotaHabilitado = false;
    bool vendedorHabilitado = true;
    bool descontoUnitHabilitado = true;
    bool mesclarHabilitado = false;
    double creditoDisponivel = 0;
    TLimitesCliente limites;

private:
    void ClienteEncontrado(const TClienteCadastro& c);
    void Falhar(const std::string& mensagem);

    TEditorPedido& editor_;
    TAmbienteCliente ambiente_;
};

}  // namespace roderad
