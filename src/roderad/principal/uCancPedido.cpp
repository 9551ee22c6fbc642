/*
 * Loads a DAV, deals with its window lock, lets the order object change it and commits. Each way
 * out of Cancelar and Estornar that does not reach Commit, by return or by exception, leaves the
 * change to be rolled back. The outside services are a second step: the caller hands the returned
 * id to CancelarServicosExternos after the commit, and the resulting steps to one of the Informar
 * functions. Estornar also has a path that changes nothing and returns the id only so that this
 * second step can run again. The members share the database, transaction, rights and company
 * settings held in a_.
 */
#include "uCancPedido.h"

#include <utility>

#include "brevanto/dmConnection.h"
#include "brevanto/dmRoderad.h"
#include "brevanto/dmUsuarios.h"
#include "brevanto/uAmbientePedidos.h"
#include "brevanto/uConfig.h"
#include "brevanto/uRendivaServicosIntf.h"
#include "brevanto/uWmsServicosIntf.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "forms/fmDlgAutorizacao.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uPermissoes.h"
#include "roderad/janela/uAutorizacoesPrograma.h"
#include "roderad/pedido/uBloqueioPedido.h"
#include "roderad/pedido/uFabricaPedidos.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uTrabalhoRetendo.h"
#include "ui/DialogService.h"

namespace roderad {

namespace {

// Checks the two pointers together, so a caller that has passed through here may dereference
// a.database as well as the transaction it gets back.
db::Transaction& TransacaoDe(const TAmbienteCancPedido& a) {
    if (!a.database || !a.transacao)
        throw core::EOperacaoInvalida("Cancelamento de pedido sem banco de dados ou transação");
    return *a.transacao;
}

std::unique_ptr<brevanto::TRoderad> NovoPedido(const TAmbienteCancPedido& a) {
    return std::make_unique<brevanto::TRoderad>(a.database, a.transacao);
}

// The DAV the user picked (its id), or the company's DAV with the number.
void AbrirDav(brevanto::TRoderad& pedido, std::int32_t numero, std::int32_t pedidoId) {
    // An id picked from a list is checked again against type and number. If the user typed 120 and
    // the row of that id now holds 121, or is not of type "V", it is refused just like a missing
    // row.
    if (pedidoId != 0) {
        if (!pedido.Localizar(rtl::Variant(pedidoId)) || rtl::Trim(pedido.GetTipo()) != "V" ||
            pedido.GetNUMERO() != numero)
            throw core::ERecNotFoundError("Pedido não encontrado");
        return;
    }
    if (!pedido.AbrirPorNumero(numero, brevanto::TBaseRoderad::BitDAV))
        throw core::ERecNotFoundError("Pedido não encontrado");
}

}  // namespace

TAmbienteCancPedido TAmbienteCancPedido::Padrao(const TContextoPrograma& contexto) {
    TAmbienteCancPedido a;
    // Both pointers are still null when handed over; should they stay null, the operations raise
    // in TransacaoDe before touching an order.
    NaConexaoDoPrograma(contexto, a.database, a.transacao);
    if (contexto.conexao) a.sessao = contexto.conexao->SessaoPadrao();
    a.codCliente = brevanto::ambiente::CodCliente();
    // Without a configuration both flags keep their default of false, so no outside service is
    // called and none counts as pending.
    if (brevanto::TConfig* config = contexto.config) {
        a.integracaoRendiva = config->TemIntegracaoRendiva();
        a.conferenciaWms = config->UsaConferenciaWms();
    }
    a.endPointWms = brevanto::ambiente::EndPointWms();
    a.apiKeyWms = brevanto::ambiente::ApiKeyWms();
    a.autorizacoes = AutorizacoesDoPrograma(contexto.conexao, contexto.usuarios, contexto.tentativas);
    a.gravarLogAutorizacao = [](const std::string& texto) { brevanto::ambiente::GravarLogSistema(texto, 8, true); };
    return a;
}

TCancPedido::TCancPedido(TAmbienteCancPedido ambiente) : a_(std::move(ambiente)) {}

// Estornar does not consult this itself; it is for the caller that decides whether to offer the
// step.
bool TCancPedido::PermiteEstorno() const { return a_.codCliente != 3; }

db::TTamanhoColuna TCancPedido::ColunaNumero() const {
    // Unlike in Banco, a missing database or transaction is no error here: the caller gets an
    // empty size.
    if (!a_.database || !a_.transacao) return {};
    return db::TamanhoColuna(*a_.database, *a_.transacao, "RODERAD", "NUMERO");
}

db::Database& TCancPedido::Banco() const {
    // Called only for its check, the returned transaction is dropped. Banco therefore also raises
    // when there is a database but no transaction.
    TransacaoDe(a_);
    return *a_.database;
}

std::int32_t TCancPedido::Cancelar(std::int32_t numero, std::int32_t pedidoId) {
    // The guard exists before the order is read, so a refusal further down or a return of 0 never
    // reaches Commit.
    TTrabalhoRetendo trabalho(TransacaoDe(a_));
    std::int32_t id = 0;
    {
        // The order object lives only in this block and is gone before the commit, which is why
        // its id is copied to a variable outside.
        auto pedido = NovoPedido(a_);
        AbrirDav(*pedido, numero, pedidoId);
        id = pedido->GetID();
        // Never under an order window that holds it.
        if (!LiberarPedidoEmJanela(id, "cancelado")) return 0;
        // Checked once more right before the change, since another window may have taken the order
        // while the questions of LiberarPedidoEmJanela stood on the screen.
        ExigirPedidoSemJanela(*a_.database, *a_.transacao, id, "cancelado");
        pedido->Cancelar();
    }
    trabalho.Commit();
    return id;
}

std::int32_t TCancPedido::Estornar(std::int32_t numero, std::int32_t pedidoId) {
    TTrabalhoRetendo trabalho(TransacaoDe(a_));
    std::int32_t id = 0;
    // Cleared at the start, so that the answer of an earlier call on the same object does not
    // survive. EstornoRepetido thus speaks of the latest call only.
    repetido_ = false;
    {
        auto pedido = NovoPedido(a_);
        AbrirDav(*pedido, numero, pedidoId);
        id = pedido->GetID();
        // Reversed already, an outside service not told: asked again, nothing reversed.
        if (rtl::Trim(pedido->GetStatus()) == "A" && CancelamentoExternoPendente(id)) {
            if (ui::ShowMessageBox("O pedido já está estornado. Deseja pedir novamente o cancelamento aos serviços "
                                   "externos (plataforma de entregas e conferência de mercadorias)?",
                                   "Estornar", ui::MsgIcon::Question, ui::mbYes | ui::mbNo, ui::mrNo) != ui::mrYes)
                return 0;
            // Even asking the services again needs the reversal right. With no rights object aut
            // stays empty, so its absence denies the step instead of letting it through.
            if (!a_.autorizacoes || !a_.autorizacoes->TemPermissao("P_ESTO_PEDI")) {
                std::optional<TAutorizacao> aut;
                if (a_.autorizacoes) aut = a_.autorizacoes->Autorizar("P_ESTO_PEDI", "");
                if (!aut) throw core::ESecurityError("Acesso negado!");
            }
            // This path has only read, so it returns without Commit. The flag lets the caller tell
            // the returned id from that of a fresh reversal.
            repetido_ = true;
            return id;
        }
        // Never under an order window that holds it: that window would store
        // over the reversal. An open order is not reversed at all, which the
        // reversal says in its own words.
        const bool emAberto = rtl::Trim(pedido->GetStatus()) == "A";
        // An early refusal for live windows only. Locks of ended programs or of unknown state pass
        // here and are dealt with below, after the confirmation and the right.
        if (!emAberto) RecusarSeAbertoEmJanela(id, "estornado");
        if (!ui::ConfirmarSimNao("Confirma o estorno do pedido?", "Estornar")) return 0;
        if (!a_.autorizacoes || !a_.autorizacoes->TemPermissao("P_ESTO_PEDI")) {
            std::optional<TAutorizacao> aut;
            if (a_.autorizacoes) aut = a_.autorizacoes->Autorizar("P_ESTO_PEDI", "");
            if (!aut) throw core::ESecurityError("Acesso negado!");
            // Reached only when somebody authorised the step; a user who holds the right leaves no
            // such line. The numbers are padded with zeros: code 7 and DAV 1234 appear as 007 and
            // 0000001234.
            if (a_.gravarLogAutorizacao)
                a_.gravarLogAutorizacao(rtl::Format("Autorizado estorno do DAV-ORC por %.3d-%s. Nº DAV = %.10d",
                                                    aut->codigo, aut->nome.c_str(), numero));
        }
        // The lock a window left, only once the right is there.
        if (!emAberto && !LiberarPedidoEmJanela(id, "estornado")) return 0;
        // The same last check as in Cancelar, here after a confirmation and perhaps two password
        // dialogs.
        if (!emAberto) ExigirPedidoSemJanela(*a_.database, *a_.transacao, id, "estornado");
        pedido->Estornar(false);
    }
    trabalho.Commit();
    return id;
}

void TCancPedido::RecusarSeAbertoEmJanela(std::int32_t id, const std::string& acao) {
    db::Transaction& tx = TransacaoDe(a_);
    // A lock a window of this program had to leave goes back first, when its row is free now.
    DevolverBloqueioDeixado(*a_.database, id);
    // Read after the give-back above, so a lock returned just now no longer counts against the
    // order.
    const TBloqueioAtual atual = LerBloqueioAtual(*a_.database, tx, id);
    // A lock of this same connection is refused too, as it belongs to a live window of this
    // program. The other states pass silently and are left to LiberarPedidoEmJanela.
    if (atual.dono == TDonoBloqueio::OutraViva || atual.dono == TDonoBloqueio::EstaConexao)
        throw core::EValidationError(RecusaPedidoEmJanelaViva(atual, acao));
}

bool TCancPedido::LiberarPedidoEmJanela(std::int32_t id, const std::string& acao) {
    db::Transaction& tx = TransacaoDe(a_);
    // A lock a window of this program had to leave goes back first, when its row is free now.
    DevolverBloqueioDeixado(*a_.database, id);
    TBloqueioAtual atual = LerBloqueioAtual(*a_.database, tx, id);
    // The lock of a program that is gone goes back by itself, logged; one
    // another window took meanwhile is read again.
    if (atual.dono == TDonoBloqueio::Encerrada) {
        // True ends the matter. False means the lock was not freed as it had been read, so the new
        // state goes through the switch below.
        if (LiberarBloqueioEncerrado(*a_.database, atual)) return true;
        atual = LerBloqueioAtual(*a_.database, tx, id);
    }
    // Encerrada can arrive here only from the second reading. It is then treated like Desconhecido
    // and put to the user, not tried a second time.
    switch (atual.dono) {
        case TDonoBloqueio::Livre:
            return true;
        case TDonoBloqueio::OutraViva:
        case TDonoBloqueio::EstaConexao:
            // A live window's: never freed, nor offered to be.
            throw core::EValidationError(RecusaPedidoEmJanelaViva(atual, acao));
        case TDonoBloqueio::Encerrada:
        case TDonoBloqueio::Desconhecido:
            break;
    }
    // What the server cannot speak for: a supervisor who knows no window
    // holds it frees it.
    if (ui::ShowMessageBox(PerguntaLiberarBloqueio(atual.documento, acao), "Pedido bloqueado", ui::MsgIcon::Warning,
                           ui::mbYes | ui::mbNo, ui::mrNo) != ui::mrYes)
        return false;
    std::string nome;
    // Without a rights object no password can be checked, so the request is refused. The name
    // obtained here goes on to LiberarBloqueioPedido.
    if (!a_.autorizacoes ||
        !SolicitarSenhaSupervisor(*a_.autorizacoes, "Liberar o bloqueio do pedido aberto em uma janela", nome))
        throw core::EOperacaoInvalida("Acesso negado");
    // Freed in a transaction of its own, so nothing waits on the answer
    // below; a window that closed meanwhile left nothing to free.
    LiberarBloqueioPedido(*a_.database, id, nome);
    ui::ShowMessageBox(rtl::Format("O bloqueio do %s foi liberado.", atual.documento), "Pedido bloqueado",
                       ui::MsgIcon::Information, ui::mbOk);
    return true;
}

std::vector<TPassoExterno> TCancPedido::CancelarServicosExternos(std::int32_t pedidoId) {
    // Each lambda either returns the text of its success or raises, and ExecutarPassoExterno makes
    // a step of both outcomes. With both services in use the platform is element 0 and the WMS
    // element 1; with only one in use, that one is element 0.
    std::vector<TPassoExterno> passos;
    if (a_.integracaoRendiva)
        passos.push_back(ExecutarPassoExterno(kServicoPlataforma, [&] {
            auto servico = brevanto::CriarRendivaServicos(a_.sessao);
            std::int64_t transacaoCanc = -1;
            try {
                // A plain false is turned into an exception, so the step counts as failed and no
                // transaction number is reported.
                if (!servico->CancelarEntrega(pedidoId, transacaoCanc))
                    throw core::EOperationError("A plataforma não confirmou o cancelamento da entrega.");
            } catch (const core::EValidationError& e) {
                // Asked again after an earlier cancellation that was confirmed.
                if (std::string(e.what()).find("já encontra-se cancelada") == std::string::npos) throw;
                // Counts as success, because the delivery is already in the wanted state. The case
                // is known only by the fragment of the message tested above, accent included;
                // other validation errors are raised again.
                return std::string("A entrega já estava cancelada na plataforma.");
            }
            return rtl::Format("Entrega cancelada. Transação de Cancelamento No.: %d", transacaoCanc);
        }));
    if (a_.conferenciaWms)
        passos.push_back(ExecutarPassoExterno(kServicoWms, [&] {
            auto configuracao = core::TConfiguration::Create();
            configuracao->SetString("server.end_point", a_.endPointWms);
            configuracao->SetString("server.api_key", a_.apiKeyWms);
            auto servico = brevanto::CriarWmsConferenciaMercadoriasServicos(a_.sessao, configuracao);
            servico->CancelarPedidoWms(pedidoId);
            return std::string("Pedido cancelado no WMS.");
        }));
    return passos;
}

bool TCancPedido::CancelamentoExternoPendente(std::int32_t id) {
    // Leaving here also keeps the query valid: with neither service in use the condition would be
    // empty and the text would end in "and ()".
    if (!TemServicosExternos(a_)) return false;
    std::string condicao;
    // A service is pending when it gave the order an id but no cancellation is recorded. With both
    // in use the two tests are joined by "or", and the outer parentheses in the query keep both
    // tied to the one order id.
    if (a_.integracaoRendiva) condicao = "(rendiva_transacao_id is not null and rendiva_transacao_canc_id is null)";
    if (a_.conferenciaWms)
        condicao += std::string(condicao.empty() ? "" : " or ") + "(order_id_wms is not null and dh_canc_wms is null)";
    const rtl::Variant n =
        db::ReadValue(*a_.database, TransacaoDe(a_),
                      "select count(*) from roderad where id = :id and (" + condicao + ")", {{"id", id}});
    return !n.IsNull() && n.AsInteger() > 0;
}

void TCancPedido::InformarEstorno(const std::string& titulo, const std::string& inicio,
                                  const std::vector<TPassoExterno>& passos) {
    // Only the closing hint differs from InformarCancelamento. Both hints quote captions of the
    // interface, so a renamed button or window has to be changed here too.
    InformarPassosExternos(titulo, inicio, passos,
                           "O que não foi feito pode ser pedido novamente: em \"Cancelar DAV\", informe o número do "
                           "pedido e use \"Estornar Pedido\".");
}

void TCancPedido::InformarCancelamento(const std::string& titulo, const std::string& inicio,
                                       const std::vector<TPassoExterno>& passos) {
    InformarPassosExternos(titulo, inicio, passos,
                           "O que não foi feito pode ser pedido novamente: selecione o pedido na lista de pedidos "
                           "e use \"Cancelar\".");
}

}  // namespace roderad
