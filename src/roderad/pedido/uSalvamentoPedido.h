#pragma once
// The save that every posted item triggers: the header row, the item rows,
// the instalment rows and the merged-order rows of the order document written
// in the connection's default transaction, committed keeping the context. A
// new order takes its id from generator roderad_idgen and its number from its
// type's counter of ultimos_numeros in the same transaction; new instalments
// and merged-order rows take theirs from roderad_cheques_idgen and
// roderad_unificados_idgen. Only what changed is written (inserted, modified
// and deleted rows); the digests come from the business objects, over the
// final values of the row. A failure rolls the transaction back (keeping the
// context), gives the document back its header, ids and number as they were
// before the try and leaves every row pending, so the save can be retried; a
// retry (the save's own after a stock conflict, or the clerk's) computes the
// header's columns again from the document, so it writes what the first try
// would have written.
//
// What the header says of its items holds on every path that writes it: its
// gross value and item discounts are the sums over its live items (status
// "E"), and its total is the live items' net value less the subtotal discount
// plus the surcharge and the freight, to a cent; a save that would store
// another header is refused in words and writes nothing. So is a save whose
// live items or order pass the bounds of uValoresPedido (a quantity, a unit
// price, an item's or the order's value).
//
// Once finalised, what the customer pays adds up (DivergenciaPagamentos): a
// save whose changes (the total, the down payment, the method, an
// instalment) leave a finalised order's down payment plus instalments
// different from its total (an item posted or cancelled after the picking
// list, instalments cleared in a reopened order) stores it open ("A")
// instead, with a history line saying why, and the window learns it is no
// longer finalised; a finalisation that would store it so is refused in words.
//
// Around the rows the save writes, in the same transaction: the checks of
// Validar (the stored status read once and shared with the stored-order
// checks), the header's checks (negative values, own delivery and payment
// "82", a complete delivery address), the change counter, the de-duplicated
// delivery address (GravarEnderecoEntrega), the order-history lines
// (roderad_hist), the per-order lock of a new order, the picking-queue rows
// (tbl_itens_separacao; none for a quote), the automatic cancellation of the
// orders merged into this one and the system-log lines of the authorised
// options. The log lines commit or roll back with the order, so a failed save
// leaves no line claiming it was saved; the notes stay in the editor for the
// retry. Only the order's own columns are written.
//
// Questions: every question of a save (the instalment check of Validar, the
// credit-limit question of a changed payment method with its supervisor's
// password) is asked before the save locks or writes anything, so no box
// waits on the clerk while the save's transaction holds a row; a try again
// after a conflict asks nothing again, the first try's answers standing for
// the same document. Where no question can come (an item being posted without
// a change of payment method, a try again), the save's one read of the stored
// row is the one that locks it. What the finalisation asks it asks before it calls
// AplicarFinalizacao.
//
// A stored quote's row is read with a lock: one approved ("D") is never
// written again, so it and the DAV made from it agree on everything the
// approval copied. A save that would write any row of it (a header column, an
// item, an instalment, its finalisation), whatever path it comes by (a post,
// F2, F8, "Fechar" › "Sim", the window's closing) is refused in words and
// nothing is written: "Não é permitido alterar um orçamento aprovado.", or,
// when the window read the quote before it was approved, as a change made
// outside the window (EPedidoAlteradoForaDaJanela: "Este orçamento foi
// aprovado fora desta janela…", and the window drops what it holds).
//
// A merged order is cancelled by one guarded statement that changes it only
// while it still waits to be merged (status "U"): a later save finds it
// cancelled and leaves it, and a source order settled meanwhile by another
// station is not touched.
//
// Every save of a stored order, the finalisation's included, first compares
// in its transaction the order's change counter (modify) with the one this
// document read or wrote last, and locks the row (select ... with lock) until
// the commit: when another station changed the order meanwhile, or cancelled
// it, or is writing it at this moment, nothing is written and the save raises
// EPedidoAlteradoForaDaJanela. A row held at this moment is tried again a
// few times after a short wait first (the reservation repair holds an
// order's row while it rebuilds its reservations; another station's save
// has changed the counter by then). So of two stations finalising one order
// at once, one stores it (one "PEDIDO FINALIZADO") and the other is refused. A
// save that writes any row of a stored order writes its header too, so its
// counter goes up with every change another station may hold a copy of.
//
// Two stations saving their first order at once: the counter row of
// ultimos_numeros is updated by both, the second waits for or conflicts with
// the first and its save fails and rolls back (its number is not consumed);
// the retry takes the next number.
//
// Reservations: an item the save posts or changes is stored only together
// with its whole reservation, in the save's transaction (where the company
// checks the stock: not when it sells without stock, nor under
// personalizations 4 and 10; and when the surroundings give the products).
// A save that leaves the order in a status that holds stock (a finalisation,
// a finalised order saved again, every save where the company reserves on
// saving) stores it only with every live goods item reserved whole, whenever
// the item was posted, or is refused naming the product: of two stations
// finalising orders that hold the last unit, one is refused and its order
// stays open.
// Every reservation is guarded in its own statement, so the sector's current
// stock never goes below zero and, of two stations posting the last unit at
// once, one is refused: EReservaRecusada with the stock message, and nothing
// of that save stays. A stock row another station's transaction holds is
// tried again a few times after a short wait; when it stays held,
// EReservaRecusada says that another station is moving the product's stock.
//
// Once the commit has returned, the document keeps what it committed even
// when starting the next transaction then fails (the next statement starts
// it), so the next save neither inserts the order again nor loses its number.
#include "ov_api/uExceptions.h"
#include "uAmbienteEditorPedido.h"
#include "uDocumentoPedido.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace brevanto {
class TConnection;
class TRoderad;
}  // namespace brevanto

namespace roderad {

// A save refused by a rule of the order as the database holds it: an
// approved quote, an order cancelled, invoiced or being settled at the till,
// merged, or changed at another station. Nothing of the save was written,
// and trying again cannot store what it carried: a posted row it refused
// leaves the window's grid.
class EPedidoNaoAlteravel : public core::EValidationError {
public:
    using core::EValidationError::EValidationError;
};

// The stored order is no longer the one the window read: another station
// changed, cancelled or is writing it. Nothing of the save was written.
class EPedidoAlteradoForaDaJanela : public EPedidoNaoAlteravel {
public:
    using EPedidoNaoAlteravel::EPedidoNaoAlteravel;
};

// An order being merged into this one was merged into another order by
// another station (or is being merged there now). Nothing of the save was
// written.
class EPedidosJaMesclados : public EPedidoNaoAlteravel {
public:
    using EPedidoNaoAlteravel::EPedidoNaoAlteravel;
};

// A save refused because the reservation of its items could not be made: the
// message, in Portuguese, says why. Nothing of the save was stored.
class EReservaRecusada : public core::EValidationError {
public:
    using core::EValidationError::EValidationError;
    const char* ClassName() const noexcept override { return "EReservaRecusada"; }
};

class TSalvamentoPedido : public ISalvamentoPedido {
public:
    explicit TSalvamentoPedido(brevanto::TConnection& conexao);
    ~TSalvamentoPedido() override;
    void Salvar(TEditorPedido& editor) override;

    // Applies the document like a save, as the finalisation does: the status
    // already set by the caller, `antes` run in the transaction before the
    // rows are written, the line "PEDIDO FINALIZADO", every merged order
    // cancelled, the reservations redone (not for a quote) and the
    // finalisation's log lines; committed keeping the context. A failure rolls
    // back, restores the document and raises again.
    void AplicarFinalizacao(TEditorPedido& editor, const std::function<void(db::Transaction&)>& antes);

    // The checks before a save (finalizando false) or a finalisation, in their
    // order; raises core::EValidationError. Reads the stored status in tx. The
    // instalment check may ask (through the dialog service) and a No ends
    // through the silent abort.
    static void Validar(TEditorPedido& editor, db::Database& database, db::Transaction& tx, bool finalizando);
    // Personalization 17's warranty check before a save or a finalisation: the
    // surroundings' check, else the header's (a warranty order needs the
    // right and the warranty salesperson). False after its warning.
    static bool VerificarGarantia(TEditorPedido& editor, db::Database& database, db::Transaction& tx);
    // What another station did to the stored order since the editor read it,
    // as the clerk reads it (empty: nothing; a new order: nothing). Reads in
    // tx without locking.
    static std::string AlteracaoForaDaJanela(TEditorPedido& editor, db::Database& database, db::Transaction& tx);
    // Once finalised (any status but open "A", cancelled "C", an approved
    // quote "D" and "U", waiting for the merge that invoices it), an order's
    // down payment plus its instalments equal its net total `total`. Nothing
    // when they do or when nothing binds the order to instalments: no method
    // known, a cash method, a method invoiced by a merge, personalizations 1
    // and 7 (which keep no instalment check) and, while the order has no
    // instalment at all, the methods the finalisation lets go on the clerk's
    // word (cheques "01"/"08", "02", any method where the company allows
    // finalising without instalments). Else the sentence saying what differs.
    static std::optional<std::string> DivergenciaPagamentos(TEditorPedido& editor, double total);
    // Whether the status is one of a finalised order, as the rule above reads it.
    static bool StatusFinalizado(const std::string& status);
    // PercentualAcrescimo: the surcharge as a percentage of the gross value,
    // rounded to 3 decimals; 0 unless positive.
    static double PercentualAcrescimo(double acrescimo, double valorBruto);
    // The header's computed columns as a save sets them (weights, payment
    // method, totals computed again from the rows, station, user, sale kind, percentages; the issue date of
    // a new order).
    static void PrepararCabecalho(TEditorPedido& editor, bool finalizando);
    // The authorised-option notes (and, when finalising, the finalisation
    // line) as system-log lines of type "02" in tx; empties nothing.
    static void RegistrarLog(TEditorPedido& editor, db::Transaction& tx, bool finalizando);
    // The delivery address of the header when it or its reference point
    // changed (always for a new order): the id of a stored address row equal
    // in every column, or of a new one inserted in tx (GravarEnderecoEntrega).
    // A row other orders point at is never rewritten. An empty address keeps
    // the id the header has.
    static std::optional<std::int32_t> GravarEndereco(db::Database& database, db::Transaction& tx,
                                                      brevanto::TConnection& conexao, const TPedidoCabecalho& atual,
                                                      const TPedidoCabecalho* anterior);

private:
    struct TOpcoes;
    void Aplicar(TEditorPedido& editor, const TOpcoes& opcoes);
    void AplicarNaTransacao(TEditorPedido& editor, const TOpcoes& opcoes);
    // Aplicar, tried again whole a few times after a short wait while another
    // station holds a stock row it needs; then EReservaRecusada.
    void AplicarComRetentativas(TEditorPedido& editor, TOpcoes opcoes);

    brevanto::TConnection& conexao_;
    // Kept from one save to the next, so its statements stay prepared.
    std::unique_ptr<brevanto::TRoderad> pedido_;
};

}  // namespace roderad
