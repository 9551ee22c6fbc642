#pragma once
// The credit control of an order window: where the customer's account, its
// open orders and its financial situation come from, and the wiring of the
// editor's credit steps (the limit question when an item or a payment change
// goes beyond the limit, whether the credit covers a value, the limit labels
// after an item) and of the payment-method step's situation check to the
// rules of uCabecalhoPedido. The window connects them when it is made, so the
// checks run whichever way the window was reached.
//
// Every read runs in the transaction the sources were made over; nothing here
// commits. User-interface thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "roderad/pedido/uCabecalhoPedido.h"

namespace brevanto {
class TConfig;
class TConnection;
}  // namespace brevanto

namespace roderad {

class TEditorPedido;

// Where the credit checks read the customer (each one may be left empty: no
// account, nothing open, a good situation, "&Não" at the situation dialog).
struct TFontesCredito {
    std::function<std::optional<TContaCliente>(std::int32_t cliente)> conta;
    std::function<int(std::int32_t cliente)> qtdePedidosEmAberto;
    std::function<double(std::int32_t cliente)> valorPedidosEmAberto;
    // The open balance of the customer's other credit orders, leaving out
    // the order of that id (none: a new order).
    std::function<double(std::int32_t cliente, std::optional<std::int32_t> pedido)> saldoEmAberto;
    std::function<TSituacaoCliente(std::int32_t cliente)> situacao;
    // The situation dialog: true on "&Sim".
    std::function<bool(const TSituacaoCliente&)> confirmarSituacao;
};

// The company's settings the situation sources show.
struct TConfigCredito {
    // TConfig's Situacao(1) .. Situacao(5): the category names.
    std::array<std::string, 5> situacoes;
    // TConfig's DiasAtrasoContas: the days the situation dialog names.
    int diasAtrasoContas = 0;

    // The company parameters' values as they are now (empty names and 0
    // without parameters).
    static TConfigCredito Padrao(brevanto::TConfig* config);
};

// The sources over a connection, each read in its database and default
// transaction: the customer's account (TContas), its open orders
// (TBaseRoderad), the situation procedure with the company's category names;
// and the situation dialog TfrmDlgMSGSituacaoFinanceira.
TFontesCredito FontesCreditoBanco(brevanto::TConnection& conexao, const TConfigCredito& config);
// Fills every source left empty from FontesCreditoBanco.
void CompletarFontesCredito(TFontesCredito& fontes, brevanto::TConnection& conexao, const TConfigCredito& config);

// The credit control of one order window's editor.
class TCreditoPedido {
public:
    // `limites`: where the limit labels of the window are kept (must outlive
    // this object); `focarCliente` moves the focus to the customer code.
    TCreditoPedido(TEditorPedido& editor, TFontesCredito fontes, std::function<void()> focarCliente,
                   TLimitesCliente& limites);

    // The surroundings of the rules for the editor's order as it is now.
    TAmbienteCredito Ambiente() const;
    // The credit-control check (VerificarSituacaoCliente) into the limit labels.
    bool VerificarSituacao(bool apenasLimites);
    // The credit-limit question for a value.
    void VerificarLimite(double valor);
    // Whether the customer's credit covers the value beyond its other open orders.
    bool CreditoSuficiente(double valor);
    // The situation query of "Sit. Cliente".
    void ConsultarSituacao();

private:
    TEditorPedido& editor_;
    TFontesCredito fontes_;
    std::function<void()> focarCliente_;
    TLimitesCliente& limites_;
};

// Makes the credit control of the editor and connects the editor's hooks
// verificarLimiteCredito, creditoSuficiente and verificarSituacaoCliente (the
// limit labels) to it; the hooks keep it alive. Returns it for the window's
// own steps (the payment method's situation check, "Sit. Cliente").
std::shared_ptr<TCreditoPedido> LigarCreditoPedido(TEditorPedido& editor, TFontesCredito fontes,
                                                   std::function<void()> focarCliente, TLimitesCliente& limites);

}  // namespace roderad
