#pragma once
// Approving a quote (type "O", status "P" or "A") into a new DAV or pre-sale,
// apart from the dialog: the look-up and its refusals, the validity rule, the
// estimate over the quote's items, the checks before approving, the
// supervisor authorisations for an expired quote and for keeping its old
// prices, the new order with its items and picking-queue rows, and the quote
// marked approved ("D").
//
// Everything runs in the transaction given (the process-wide default one in
// the program). Aprovar commits it keeping its context when the approval
// stands and rolls it back (context kept) on any failure, so a failure leaves
// no order, no queue row and the quote unchanged.
//
// The dialog shows the quote as it read it when it opened; the approval
// acts on the quote as it is stored when "Aprovar" is pressed. After the
// questions (authorisations, the stock question), in the transaction that
// makes the new order, the quote row is read again with a lock held until
// the commit ("select ... with lock"), and its items and values with it. When
// another station changed it since the dialog read it (its change counter,
// modify, or any item or value the new order is made from), nothing is made:
// "O orçamento foi alterado em outra estação...", and the clerk reopens the
// approval to see it as stored. Otherwise the new order is made from exactly
// what is stored then: its items, values, surcharge, freight and payment
// method are the quote's, and a save of the quote that comes after waits for
// the lock and then finds it approved (the save refuses to change an approved
// quote). A row another station's transaction holds at that moment (its
// save, or its approval, not committed yet) ends the wait in conflict: "O
// orçamento está sendo alterado em outra estação neste momento...", or, when
// the other station has committed meanwhile, the refusal of what it did.
//
// Two stations approving the same quote at once: the first locks and claims
// the row (changed to "D" only from "P" or "A"); the station that comes
// second meets the first one's lock and, once the first has committed, gets
// "O orçamento Nº ... já foi aprovado em outra estação", with its own work
// rolled back: one new order only, and the quote is changed once.
//
// A quote that already became an order (a DAV or pre-sale not cancelled whose
// pedido_id_orig is the quote) is never approved again, whatever status it
// holds: the look-up and the claim refuse it with "O orçamento Nº ... já foi
// aprovado e gerou o DAV Nº ...", the claim in its own statement.
//
// The new order keeps the bounds every save holds (uValoresPedido: a
// quantity, a unit price, an item's and the order's value) with the prices
// chosen, the quote's or the catalogue's: checked before any question and
// again under the lock, before anything is written; past them, the approval
// is refused in words naming the bound and what passes it, and nothing is
// approved or made.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rtl/DateTime.h"
#include "uAmbienteEditorPedido.h"

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

// Expired when now is later than the end of the day (23:59:59.999) of the
// issue date plus the validity in days.
bool OrcamentoVencido(std::int32_t validade, rtl::TDateTime dataEmissao, rtl::TDateTime agora);
// The end of the validity day.
rtl::TDateTime DataValidadeOrcamento(std::int32_t validade, rtl::TDateTime dataEmissao);
// "Dentro do prazo" or "Vencido à %d dias" (whole days past the validity date plus 1).
std::string SituacaoValidadeOrcamento(std::int32_t validade, rtl::TDateTime dataEmissao, rtl::TDateTime agora);

enum class TTipoPedidoAprovacao { PreVenda = 0, DAV = 1 };           // cboTipoPedido
enum class TTipoPrecoAprovacao { DoOrcamento = 0, Atualizado = 1 };  // cboTipoPrecoOrcamento

struct TItemOrcamento {
    std::int32_t itemId = 0;
    std::string produto;
    double qtde = 0;
    double valorUnit = 0;
    double desconto = 0;            // percentage
    std::string acrescimoDesconto;  // "D": discount, otherwise surcharge
    double percIpi = 0;
    std::string status;
    std::string descrServico;
};

struct TOrcamentoAprovacao {
    std::int32_t id = 0;
    std::int32_t numero = 0;
    std::string status;
    std::int32_t clienteId = 0;  // 0: none
    std::string nomeCliente;
    std::string classeCliente;
    rtl::TDateTime dataEmissao = 0;
    std::int32_t validade = 0;
    std::string formaPgto;
    double valorPedido = 0;
    double frete = 0;
    double descontoSubtotal = 0;  // nvalordesc: the discount on the subtotal, a value
    double acrescimo = 0;         // nvaloracres: the payment-term surcharge, a value
    double entrada = 0;           // nvalor_ent: the down payment
    std::int32_t vendedorId = 0;
    std::int32_t corretorId = 0;
    std::int32_t modify = 0;            // the change counter as read
    std::vector<TItemOrcamento> itens;  // every item, cancelled ones too
};

// The payment method of the quote as the dialog shows it.
struct TFormaPgtoOrcamento {
    bool existe = false;
    bool inativa = false;
    bool aVista = false;
    std::string texto;  // "%s-%s", "%s-%s (Inativa)" or "Não cadastrada"
};

// The new order's values: its total is the items' gross value less their
// discounts plus their surcharges, plus the quote's freight and IPI, less the
// quote's subtotal discount and plus its surcharge, which the new order
// carries as the customer was quoted them.
struct TEstimativaOrcamento {
    double valorBruto = 0;
    double descontosItens = 0;
    double total = 0;
    double ipi = 0;
    double acrescimosItens = 0;
};

// What the approval needs of the program, injected so a test builds it.
struct TAmbienteAprovacao {
    std::function<bool(const std::string& chave)> temPermissao;
    std::function<std::optional<TAutorizacao>(const std::string& chave, const std::string& mensagem)> autorizar;
    // System-log line (type 8), written in the transaction given.
    std::function<void(const std::string& texto, int tipo)> gravarLog;
    std::function<rtl::TDateTime()> agora;
    std::int32_t estacaoId = 0;
    // The company whose quotes are looked up by number (empty: any company).
    std::string empresa;
    bool exigirCorretor = false;  // TConfig.ExigirCorretorPedido
    bool precoAvAuto = false;     // TConfig.PrecoAvAuto
    bool compatPrecos = false;    // TConfig.CompatPrecos
    bool truncarValores = false;  // TConfig.MetodoArred = "T"
    bool truncarIpi = false;      // TConfig.MetodoCalcVrICMS = 1
    // The reservations of the new order (cancelled and redone), when the
    // program reserves on saving; empty: none.
    std::function<void(std::int32_t pedidoId)> refazerReservas;
    // The checks the order window makes of an item before posting it, run on
    // each regular item of the quote: a product in a stock count, goods with
    // IPI at a company not equivalent to an industry, not enough stock in the
    // sales sector (under personalization 10 asked as the window asks, with
    // the supervisor's password). abrirProduto reads the product as the
    // window does (empty: the items are not checked).
    std::function<std::optional<TProdutoPedido>(const std::string& codigo)> abrirProduto;
    bool equiparadaIndustria = false;
    bool venderSemEstoque = false;  // TConfig.VenderSemEstoque
    int codCliente = 0;             // TConfig.CodCliente
    std::function<bool()> solicitarSenhaSupervisor;
    // The new order's bank, as a new order keyed in the window gets it.
    std::string bancoPadrao = "001";
};

struct TResultadoAprovacao {
    std::int32_t pedidoId = 0;
    std::int32_t numero = 0;
    std::string tipo;  // "V" or "P"
    rtl::TDateTime dataEmissao = 0;
    double valor = 0;
};

class TAprovacaoOrcamento {
public:
    TAprovacaoOrcamento(db::Database& banco, db::Transaction& tx, TAmbienteAprovacao ambiente);

    // The quote by number among the company's quotes (the most recent one
    // when a number was given twice): "Orçamento não cadastrado" when there
    // is none; "Não é possível aprovar um orçamento que não esteja aguardando
    // pagamento ou aberto" for a status other than "P" or "A". Both raise
    // app::EValidationError and leave no quote loaded.
    const TOrcamentoAprovacao& AbrirOrcamento(std::int32_t numero);
    // The same for the quote a user picked in a list or search (its id).
    const TOrcamentoAprovacao& AbrirOrcamentoPorId(std::int32_t id);
    bool Carregado() const { return orcamento_.has_value(); }
    const TOrcamentoAprovacao& Orcamento() const { return *orcamento_; }
    void LimparCampos() { orcamento_.reset(); }
    bool Vencido() const;

    TFormaPgtoOrcamento FormaPgto() const;
    // The name of a salesperson (tipo 1) or broker (2); none when missing.
    std::optional<std::string> NomeVendedor(std::int32_t codigo) const;

    // The catalogue price by the quote's payment method and customer class.
    double PrecoPelaClasseDoCliente(const std::string& produto) const;
    TEstimativaOrcamento CalcularEstimativa(TTipoPrecoAprovacao preco) const;

    // The number the next order of the kind would take: the company's
    // counter as it stands now, read in the transaction given (read committed
    // in the program, so the numbers other stations took meanwhile count).
    // Nothing is taken: the number is given when the order is made.
    std::int32_t ProximoNumero(TTipoPedidoAprovacao tipo) const;

    // The checks before approving (each an app::EValidationError; a No to
    // personalization 10's stock question ends through the silent abort).
    void ValidarAprovacao(TTipoPedidoAprovacao tipo, std::int32_t vendedorId, std::int32_t corretorId) const;
    // Checks, authorisations, the quote claimed, the new order created and
    // the transaction committed (see the top of this file).
    TResultadoAprovacao Aprovar(TTipoPedidoAprovacao tipo, std::int32_t vendedorId, std::int32_t corretorId,
                                TTipoPrecoAprovacao preco);

private:
    const TOrcamentoAprovacao& Carregar(const char* condicao, std::int32_t chave);
    // The quote's row and items as stored (none: no such quote), unchecked.
    // In tx, by default the approval's transaction.
    std::optional<TOrcamentoAprovacao> Ler(const char* condicao, std::int32_t chave,
                                           db::Transaction* tx = nullptr) const;
    // The quote row locked until the commit and read again with its items:
    // the quote the dialog read, or a refusal in words (see the top of this file).
    void TravarOrcamento();
    // The refusal in words when the quote as stored is no longer the one
    // read (approved, not awaiting, already an order, or changed).
    void RecusarAlterado(const TOrcamentoAprovacao& gravado, db::Transaction* tx = nullptr) const;
    void Autorizar(const std::string& chave, const std::string& pergunta, const std::string& recusa,
                   const std::string& log);
    void MarcarAprovado();
    TResultadoAprovacao GerarPedido(TTipoPedidoAprovacao tipo, std::int32_t vendedorId, std::int32_t corretorId,
                                    TTipoPrecoAprovacao preco);
    // The new order's reservations through the surroundings; a reservation
    // refused or held by another station ends the approval in words.
    void RefazerReservas(std::int32_t pedidoId);
    void VerificarReservasCompletas(std::int32_t pedidoId) const;
    void InserirItemSeparacao(std::int32_t pedidoId, std::optional<std::int32_t> itemId, const std::string& produto,
                              double qtde, const std::string& opType, const std::string& status);
    double Arredondar2(double v, bool truncar) const;
    // The new order within the bounds of every order (uValoresPedido), its
    // items priced by the choice given: refused in words naming the bound
    // and what passes it otherwise.
    void VerificarLimites(TTipoPrecoAprovacao preco) const;
    void ValidarItens() const;

    db::Database& banco_;
    db::Transaction& tx_;
    TAmbienteAprovacao ambiente_;
    std::optional<TOrcamentoAprovacao> orcamento_;
};

// The order a quote became (a DAV or pre-sale not cancelled), when there is
// one, read in the transaction given.
struct TPedidoDoOrcamento {
    std::string tipo;
    std::int32_t numero = 0;
};
std::optional<TPedidoDoOrcamento> PedidoGerado(db::Database& banco, db::Transaction& tx, std::int32_t orcamentoId);

}  // namespace roderad
