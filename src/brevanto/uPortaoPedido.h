#pragma once
// The one place that decides whether a step may act on an order: cancel,
// reverse, reopen for editing, approve, finalise, merge, the WMS send and
// cancel, the delivery platform's send and cancel, printing and mailing, and
// the warehouse's steps: the start and end of the picking and of the
// conference, and the delivery's conclusion.
//
// Its rule is one table, the stored statuses each step may act on (kEtapas);
// every other status refuses the step in words that say what the order is now
// and where: "O orçamento Nº ... foi aprovado (DAV Nº ...) e não pode ser
// cancelado.", "O DAV Nº ... foi cancelado na estação 2 e não pode ser
// reaberto.". The station is the one whose step last changed the order's
// status (RODERAD.ESTACAO_STATUS, kept by the database on every status change
// from the attachment's station in MON_ATTACHMENTS).
//
// Transactions: ExigirEtapa runs in the transaction of the step it guards,
// after every question the step asked: it reads the order's row again with a
// lock ("select ... with lock") held until that transaction ends, so what the
// step then writes acts on exactly the status read, and a second station's
// step on the same order waits for (or conflicts with) this one and then meets
// what it did. A row another transaction holds at that moment refuses in
// words ("... está sendo alterado em outra estação neste momento ...").
// ConsultarEtapa reads without a lock, for the refusal a step gives before it
// asks anything (no row is held while a person answers).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ov_api/uExceptions.h"

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace brevanto {

enum class TEtapaPedido {
    Cancelar,
    Estornar,
    Reabrir,
    Aprovar,
    Finalizar,
    Mesclar,
    EnviarWms,
    CancelarWms,
    EnviarEntrega,
    CancelarEntrega,
    Imprimir,
    EnviarEmail,
    IniciarSeparacao,
    ConcluirSeparacao,
    IniciarConferencia,
    ConcluirConferencia,
    ConcluirProcesso,
};

// The refusal of a row another transaction holds at the moment of asking.
class EPedidoEmUsoNaPorta : public core::EValidationError {
public:
    using EValidationError::EValidationError;
    const char* ClassName() const noexcept override { return "EPedidoEmUsoNaPorta"; }
};

// One row of the gate's table.
struct TRegraEtapa {
    TEtapaPedido etapa;
    // What the refusal says the order cannot be ("cancelado", "reaberto"...),
    // in the masculine; the feminine types change its first word's ending.
    const char* participio;
    // The stored statuses the step acts on, one letter each.
    const char* permitidos;
};

// The gate's table: every step, once.
extern const std::array<TRegraEtapa, 17> kEtapas;

// The order as the gate read it.
struct TPedidoNaPorta {
    std::int32_t id = 0;
    std::string tipo;
    std::int32_t numero = 0;
    std::string status;
    std::int32_t modify = 0;
    // The station whose step last changed the status; none when unknown.
    std::optional<std::int32_t> estacaoStatus;
    // For an approved quote: the order made from it (its type and number).
    std::optional<std::pair<std::string, std::int32_t>> pedidoGerado;
};

const TRegraEtapa& RegraDaEtapa(TEtapaPedido etapa);
// Whether the table lets the step act on an order in this stored status.
bool EtapaPermitida(TEtapaPedido etapa, std::string_view status);
// Every status the refusals say in words, one letter each.
std::string StatusComSituacao();
// The words of the refusal of the step for the order as read.
std::string RecusaDaEtapa(TEtapaPedido etapa, const TPedidoNaPorta& pedido);

// The order's row read again with a lock in `transacao`; refused in words
// (core::EValidationError) when the table does not let the step act on its
// stored status, or when another transaction holds the row. Returns what was
// read, for the step to act on. An order that is not there: "Pedido não
// encontrado" (core::ERecNotFoundError).
TPedidoNaPorta ExigirEtapa(TEtapaPedido etapa, std::int32_t pedidoId, db::Database& banco, db::Transaction& transacao);
// The same check on the row as stored, without a lock: for a step's refusal
// before it asks anything.
TPedidoNaPorta ConsultarEtapa(TEtapaPedido etapa, std::int32_t pedidoId, db::Database& banco,
                              db::Transaction& transacao);

}  // namespace brevanto
