/*
 * Supplies the order editor's credit rules with customer data and answers its credit questions. A
 * set of callable sources reads the account, the open orders and the financial situation over a
 * connection, and sources the caller already filled take precedence over these. The credit object
 * hands most of them, with the order's current state, to the shared rules, and reads the account
 * and open balance itself when asked whether credit covers a value. Linking stores this object in
 * the editor's hooks, so control starts in the editor, passes through the object to the rules and
 * comes back as a result, a question or updated limit labels.
 */
#include "uCreditoPedido.h"

#include <utility>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/dmClientes.h"
#include "brevanto/dmConnection.h"
#include "brevanto/dmContas.h"
#include "brevanto/uConfig.h"
#include "roderad/janela/fmDlgMSGSituacaoFinanceira.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uFormulariosPedido.h"

namespace roderad {

TConfigCredito TConfigCredito::Padrao(brevanto::TConfig* config) {
    TConfigCredito c;
    if (config) {
        // The array counts from 0 and the parameters from 1: situacoes[0] takes Situacao(1) and
        // situacoes[4] takes Situacao(5).
        for (std::size_t k = 0; k < c.situacoes.size(); ++k) c.situacoes[k] = config->Situacao(static_cast<int>(k) + 1);
        c.diasAtrasoContas = config->DiasAtrasoContas();
    }
    return c;
}

// Each source captures a pointer to the connection, so the connection must outlive every copy of
// the returned sources. Database and transaction are asked for again at each call.
TFontesCredito FontesCreditoBanco(brevanto::TConnection& conexao, const TConfigCredito& config) {
    TFontesCredito f;
    brevanto::TConnection* c = &conexao;
    f.conta = [c](std::int32_t cliente) -> std::optional<TContaCliente> {
        brevanto::TContas contas(&c->Database(), &c->Transaction());
        // A customer without an account gives no value, which callers can tell apart from an
        // account whose limit is zero.
        if (!contas.AbrirPorCliente(rtl::Variant(cliente))) return std::nullopt;
        TContaCliente conta;
        conta.limite = contas.GetLimite().ToDouble();
        conta.saldoDisponivel = contas.GetSaldoDisponivel().ToDouble();
        conta.bloqueada = contas.GetBloqueada();
        conta.motivo = contas.GetMotivo();
        conta.checkLimite = contas.GetCheck_Limite();
        return conta;
    };
    f.qtdePedidosEmAberto = [c](std::int32_t cliente) {
        return brevanto::TBaseRoderad::GetQtdeRoderadEmAberto(c->Database(), c->Transaction(), rtl::Variant(cliente));
    };
    f.valorPedidosEmAberto = [c](std::int32_t cliente) {
        return brevanto::TBaseRoderad::GetValorEmAberto(c->Database(), c->Transaction(), rtl::Variant(cliente));
    };
    f.saldoEmAberto = [c](std::int32_t cliente, std::optional<std::int32_t> pedido) {
        // An order not stored yet leaves out no order (-1 matches none).
        return brevanto::TBaseRoderad::GetSaldoEmAberto(c->Database(), c->Transaction(), rtl::Variant(cliente),
                                                        pedido.value_or(-1));
    };
    // The category names are copied into the source, so it does not depend on config staying
    // alive, and parameters changed later do not reach it.
    f.situacao = [c, nomes = config.situacoes](std::int32_t cliente) {
        TSituacaoCliente s;
        brevanto::TClientes clientes(&c->Database(), &c->Transaction());
        // A customer that is not found gets the default-constructed situation, with no names
        // filled in.
        if (!clientes.Localizar(rtl::Variant(cliente))) return s;
        brevanto::TSituacaoCliente lida;
        s.boa = clientes.VerificarSituacao(0, lida);
        s.diasAtraso = lida.DiasAtraso;
        s.titulosAtraso = lida.EmAtraso;
        s.titulosProtesto = lida.EmProtesto;
        s.titulosAdvogado = lida.EmAdvogado;
        s.titulosDevolvidos = lida.Devolvidos;
        // Slot and name share an index: k = 0 pairs Slots[0] with the name read from Situacao(1).
        for (std::size_t k = 0; k < 5; ++k) {
            s.situacao[k] = lida.Slots[k];
            s.descSituacao[k] = nomes[k];
        }
        return s;
    };
    f.confirmarSituacao = [dias = config.diasAtrasoContas](const TSituacaoCliente& s) {
        return TfrmDlgMSGSituacaoFinanceira::Confirmar(&s, dias);
    };
    return f;
}

// A full set of connection sources is built first, which only creates the callables and reads
// nothing; then just the empty ones are moved across.
void CompletarFontesCredito(TFontesCredito& fontes, brevanto::TConnection& conexao, const TConfigCredito& config) {
    TFontesCredito banco = FontesCreditoBanco(conexao, config);
    if (!fontes.conta) fontes.conta = std::move(banco.conta);
    if (!fontes.qtdePedidosEmAberto) fontes.qtdePedidosEmAberto = std::move(banco.qtdePedidosEmAberto);
    if (!fontes.valorPedidosEmAberto) fontes.valorPedidosEmAberto = std::move(banco.valorPedidosEmAberto);
    if (!fontes.saldoEmAberto) fontes.saldoEmAberto = std::move(banco.saldoEmAberto);
    if (!fontes.situacao) fontes.situacao = std::move(banco.situacao);
    if (!fontes.confirmarSituacao) fontes.confirmarSituacao = std::move(banco.confirmarSituacao);
}

TCreditoPedido::TCreditoPedido(TEditorPedido& editor, TFontesCredito fontes, std::function<void()> focarCliente,
                               TLimitesCliente& limites)
    : editor_(editor), fontes_(std::move(fontes)), focarCliente_(std::move(focarCliente)), limites_(limites) {}

// Built anew for each check, so a customer or payment method changed in between is seen. The
// sources are copied, not moved, because later checks need them again.
TAmbienteCredito TCreditoPedido::Ambiente() const {
    TAmbienteCredito a;
    a.controlarCredito = editor_.Parametros().controlarCredito;
    a.cliente = editor_.Documento().Cabecalho().CLIENTE_ID;
    a.formaPgtoAVista = editor_.PagamentoAVista();
    a.conta = fontes_.conta;
    a.qtdePedidosEmAberto = fontes_.qtdePedidosEmAberto;
    a.valorPedidosEmAberto = fontes_.valorPedidosEmAberto;
    a.situacao = fontes_.situacao;
    a.confirmarSituacao = fontes_.confirmarSituacao;
    a.autorizacoes = editor_.Ambiente().autorizacoes;
    a.focarCliente = focarCliente_;
    TEditorPedido* editor = &editor_;
    // Captures the editor itself rather than this object, so the callback depends only on the
    // editor's lifetime.
    a.anotarAutorizacao = [editor](const std::string& opcao, const std::string& texto) {
        editor->LogSysTemp().Adicionar(opcao, texto);
    };
    return a;
}

bool TCreditoPedido::VerificarSituacao(bool apenasLimites) {
    return VerificarSituacaoCliente(Ambiente(), apenasLimites, limites_);
}

void TCreditoPedido::VerificarLimite(double valor) {
    const bool excedido = editor_.Formulario().LimiteCreditoExcedido(editor_.Lancamento(), valor);
    if (!excedido) return;
    // The rights object is required only once the limit is exceeded; an order within its limit
    // returns before this point.
    if (!editor_.Ambiente().autorizacoes) throw std::logic_error("TCreditoPedido: no rights object");
    VerificarLimiteCredito(true, editor_.PagamentoAVista(), *editor_.Ambiente().autorizacoes, focarCliente_);
}

// No customer, no account source or no account found all answer false. An account that does not
// check its limit answers true before the open balance is read.
bool TCreditoPedido::CreditoSuficiente(double valor) {
    const std::optional<std::int32_t> cliente = editor_.Documento().Cabecalho().CLIENTE_ID;
    if (!cliente) return false;
    std::optional<TContaCliente> conta = fontes_.conta ? fontes_.conta(*cliente) : std::nullopt;
    if (!conta) return false;
    if (!conta->checkLimite) return true;
    // Passing this order's own id keeps its stored value from being counted twice, once in the
    // balance and again in valor. Without a balance source, nothing counts as open.
    const double emAberto =
        fontes_.saldoEmAberto ? fontes_.saldoEmAberto(*cliente, editor_.Documento().Cabecalho().ID) : 0.0;
    // The namespace must be written out, since inside the class the plain name finds this method
    // instead of the free function.
    return roderad::CreditoSuficiente(conta, emAberto, valor);
}

void TCreditoPedido::ConsultarSituacao() { ConsultarSituacaoCliente(Ambiente(), limites_); }

std::shared_ptr<TCreditoPedido> LigarCreditoPedido(TEditorPedido& editor, TFontesCredito fontes,
                                                   std::function<void()> focarCliente, TLimitesCliente& limites) {
    // The object refers to the editor without owning it, so storing the shared pointer in the
    // editor's hooks does not by itself form an ownership cycle.
    auto credito = std::make_shared<TCreditoPedido>(editor, std::move(fontes), std::move(focarCliente), limites);
    TAmbienteEditorPedido& a = editor.Ambiente();
    a.verificarLimiteCredito = [credito](double valor) { credito->VerificarLimite(valor); };
    a.creditoSuficiente = [credito](double valor) { return credito->CreditoSuficiente(valor); };
    // The result is dropped: this hook runs the check with apenasLimites set, for its effect on
    // the limit labels.
    a.verificarSituacaoCliente = [credito] { credito->VerificarSituacao(true); };
    return credito;
}

}  // namespace roderad
