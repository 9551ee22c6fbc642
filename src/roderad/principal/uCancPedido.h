#pragma once
// Cancelling and reversing a DAV by its number (the rules of TfrmCancPedido,
// apart from the window).
//
// The order is found by number among the current company's DAVs only (or by
// the id of the row the user picked) and changed through the order
// business object, in the database and transaction the surroundings give (the
// program's Padrao gives the context's connection and its default
// transaction): committed keeping its context when the
// change went through, rolled back keeping its context otherwise. Two stations
// changing the same order at once: the business object lets one through and
// refuses the other, whose transaction is rolled back.
//
// An order that a live order window holds (its lock, on this or another
// station) is neither cancelled nor reversed from here (nor reopened or
// cancelled from the order lists): the refusal names it and the station,
// before anything is asked. The lock of a program that is gone is freed by
// itself, logged, once the step's right was checked; one the server cannot
// speak for is offered to be freed with a supervisor's password, in a
// transaction of its own, before the step goes on (uBloqueioPedido.h).
//
// Reversing deletes the order's unsettled receivables, so it needs the
// reversal right the order lists use ("P_ESTO_PEDI", or a user who holds it
// authorises, which is logged) and a confirmation first.
//
// After a committed cancellation or reversal the order's delivery on the
// delivery platform and its goods checking on the WMS are cancelled as well,
// when the company uses them; a failure there leaves the committed change as
// it is and reaches the user.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/Colunas.h"

#include "roderad/pedido/uAmbienteEditorPedido.h"
#include "roderad/pedido/uContextoPrograma.h"
#include "roderad/pedido/uServicosExternosPedido.h"

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace brevanto {
class IConnectionSession;
}

namespace roderad {

struct TAmbienteCancPedido {
    // Where the order is changed (both required: an operation without them
    // raises before touching anything).
    db::Database* database = nullptr;
    db::Transaction* transacao = nullptr;
    // The session the outside services run on.
    std::shared_ptr<brevanto::IConnectionSession> sessao;
    // Company parameters.
    std::int32_t codCliente = 0;
    bool integracaoRendiva = false;
    bool conferenciaWms = false;
    std::string endPointWms;
    std::string apiKeyWms;
    // Rights and authorisations of the logged user.
    std::shared_ptr<IAutorizacoesPedido> autorizacoes;
    // A system-log line of type "08" (authorisations).
    std::function<void(const std::string& texto)> gravarLogAutorizacao;

    // The program's own: the context's connection, configuration and logged
    // user, and the authorisation dialog.
    static TAmbienteCancPedido Padrao(const TContextoPrograma& contexto);
};

class TCancPedido {
public:
    explicit TCancPedido(TAmbienteCancPedido ambiente);

    // Reversal is not offered to customer personalization 3.
    bool PermiteEstorno() const;

    // Cancels the DAV with this number and commits; returns its id. The DAV
    // is the one of this id when the user picked it (pedidoId not 0), else the
    // current company's DAV with the number. No such DAV raises
    // core::ERecNotFoundError "Pedido não encontrado"; the business object's
    // refusals go on unchanged (rolled back). 0 when an order window holds it
    // and its lock was not freed (nothing changed).
    std::int32_t Cancelar(std::int32_t numero, std::int32_t pedidoId = 0);
    // Reverses the DAV with this number back to open and commits; returns its
    // id, or 0 when the user did not confirm or an order window holds it and
    // its lock was not freed (nothing changed). Asks "Confirma o estorno do
    // pedido?" and then, without the right, for an authorisation (refused:
    // core::ESecurityError "Acesso negado!").
    // An open DAV whose reversal left an outside service's cancellation
    // undone (a delivery the platform took and did not see cancelled, an
    // order the WMS has and did not cancel) is not reversed again: asked
    // whether to ask those services again (with the reversal right), it
    // returns its id for CancelarServicosExternos, and EstornoRepetido says so.
    std::int32_t Estornar(std::int32_t numero, std::int32_t pedidoId = 0);
    bool EstornoRepetido() const { return repetido_; }
    // Before anything is asked about a step on the order (`acao`:
    // "cancelado", "estornado", "reaberto"): raises core::EValidationError
    // with the refusal naming the station when a live window holds it (on
    // this or another station). A lock a window of this program had to leave
    // is given back first when its row is free. Nothing else is done.
    void RecusarSeAbertoEmJanela(std::int32_t id, const std::string& acao);
    // Before the step, once its right was checked, in the surroundings'
    // transaction and before anything is written there: true when no window
    // holds the order. A live window's lock is refused as
    // RecusarSeAbertoEmJanela refuses; the lock of a program that is gone is
    // freed by itself (LiberarBloqueioEncerrado, logged). Only a lock the
    // server cannot speak for asks whether to free it (caption "Pedido
    // bloqueado"): No gives false; Yes asks for the supervisor's password
    // (refused: core::EOperacaoInvalida "Acesso negado"), frees the lock
    // (LiberarBloqueioPedido), says so and gives true.
    bool LiberarPedidoEmJanela(std::int32_t id, const std::string& acao);
    // The delivery platform's and the WMS's side of a cancelled or reversed
    // order, each only when the company uses it, each asked whatever the
    // other answered; what each did, in the order asked. Shows nothing.
    std::vector<TPassoExterno> CancelarServicosExternos(std::int32_t pedidoId);
    // True when the company uses an outside service a cancellation is told to.
    static bool TemServicosExternos(const TAmbienteCancPedido& a) { return a.integracaoRendiva || a.conferenciaWms; }
    // The one box after a cancellation or reversal (`inicio`: what was done
    // here), with what each outside service did and, when one failed, how to
    // ask it again from the order list.
    static void InformarCancelamento(const std::string& titulo, const std::string& inicio,
                                     const std::vector<TPassoExterno>& passos);
    // The same after a reversal: what failed is asked again with "Estornar
    // Pedido" of "Cancelar DAV" (the list's "Cancelar" would cancel the sale).
    static void InformarEstorno(const std::string& titulo, const std::string& inicio,
                                const std::vector<TPassoExterno>& passos);

    // The database the orders are read in; core::EOperacaoInvalida without one.
    db::Database& Banco() const;
    // What the order number column stores (none without a database).
    db::TTamanhoColuna ColunaNumero() const;

private:
    // Whether an outside service the company uses still has to be told of
    // the order's cancellation or reversal.
    bool CancelamentoExternoPendente(std::int32_t id);

    TAmbienteCancPedido a_;
    bool repetido_ = false;
};

}  // namespace roderad
