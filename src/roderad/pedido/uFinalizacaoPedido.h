#pragma once
// Finalising, printing and sending an order by e-mail, without widgets: the
// order window's "Finaliza (F8)", "Imprimir (F4)", "Sep. Merc." with its two
// picking-list actions, and "Email" call these operations.
//
// Finalizar checks the order once more (its stored status, Validar, the
// average term against the payment method with a supervisor's override, the
// instalments against the net total), asks its questions (the exchange-credit
// write-off) while nothing is locked or written, sets the status its document
// form prescribes and applies the whole document like a save (TSalvamentoPedido)
// in the connection's default transaction, with the exchange-credit write-off,
// the history line "PEDIDO FINALIZADO", the merged orders cancelled, the
// reservations redone and the finalisation's log lines, committed together
// (context kept). A failure rolls all of it back and leaves the document as
// the user had it, so the finalisation can be tried again. After the commit
// the order goes to the WMS goods checking and to the delivery platform, and
// the document form's own steps run.
//
// Printing, the picking list, the PDF export and the e-mail go through the
// document-output service of the order side (ISaidaDocumentosPedido); a print
// that did not happen neither marks the order printed nor writes
// "PEDIDO IMPRESSO". Questions and messages go through the dialog service.
//
// User-interface thread only; one per order window.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "brevanto/uPortaoPedido.h"
#include "uSaidaDocumentosPedido.h"

namespace brevanto {
class TConnection;
}
namespace db {
class Transaction;
}

namespace roderad {

class TEditorPedido;
class TSalvamentoPedido;
class TConferenciaWmsPedido;

// What finalising takes from the program besides the editor's surroundings.
struct TAmbienteFinalizacao {
    brevanto::TConnection* conexao = nullptr;
    // The save that applies the document (none: the editor's, when it is one).
    std::shared_ptr<TSalvamentoPedido> salvamento;
    std::shared_ptr<ISaidaDocumentosPedido> saida;
    // The WMS goods checking of the window (none: nothing is sent).
    TConferenciaWmsPedido* conferenciaWms = nullptr;
    // The exchange-credit write-off of the customer and the credit the order
    // uses: its question is asked when it is called, before the finalisation
    // locks or writes anything; the step it returns (none: nothing to write
    // off, or the clerk said No) writes it off in the finalisation's
    // transaction, on every try. None: nothing is written off.
    std::function<std::function<void(db::Transaction& tx)>(std::int32_t cliente, double valor)> baixarCreditoTroca;
    // The intermediary checks before applying (raise to refuse). None: pass.
    std::function<void()> verificarIntermediador;
    // The document form's check of the header just before it is written (the
    // quote refuses an approved quote; raise to refuse). None: pass.
    std::function<void()> antesGravarCabecalho;
    // Hands an own delivery to the delivery platform: true with the
    // platform's transaction number when it took it (raises on failure).
    // Shows no box: the finalisation tells every outside step in one.
    std::function<bool(std::int32_t pedidoId, std::int64_t& transacao)> enviarEntregaPlataforma;
    // The document form's own steps after finalising (print and picking-list
    // offers), skipped when finalising for the picking list.
    std::function<void(TEditorPedido& editor)> aposFinalizarDocumento;
    // Called after each picking-list print attempt.
    std::function<void()> aposImprimirRomaneio;
};

// The refusal of printing or mailing the order (`etapa`: Imprimir or
// EnviarEmail) as it is stored now: an approved quote names the order made
// from it; then what the gate refuses. Reads in the connection's transaction,
// no row held.
void RecusarSaidaDocumento(brevanto::TConnection& conexao, std::int32_t id, brevanto::TEtapaPedido etapa);

class TFinalizacaoPedido {
public:
    TFinalizacaoPedido(TEditorPedido& editor, TAmbienteFinalizacao ambiente);
    ~TFinalizacaoPedido();

    // The finalisation (the window calls it after ConfirmarFinalizacao, or
    // while closing). True when the order was finalised; false when a step
    // ended it without doing anything (a status that may not change while
    // closing, the warranty check, a No to the instalment question, an order
    // whose payments do not add up while closing: SemFinalizarAoFechar). Refusals
    // raise core::EValidationError; a failed apply rolls back and raises.
    bool Finalizar();
    // Whether the window closes after a finalisation that returned true.
    bool FecharAposFinalizar() const;
    // "Confirma o fechamento da janela de lançamento de pedido?" (the quote's
    // wording in a quote window); true for Yes.
    bool ConfirmarFinalizacao();
    // The status the document form sets on finalising (a quote stored "D"
    // keeps it, whatever the window holds).
    std::string DefinirStatusFinalizacao() const;
    // The window's status, replaced by the stored one when the order exists.
    std::string StatusAtual() const;
    // The steps after the commit: WMS send, delivery platform, the form's own.
    void AposFinalizar();

    // "Imprimir (F4)": refuses an unfinished order, and an approved quote
    // naming the order made from it; prints, and marks the order printed only
    // when it printed.
    void Imprimir();
    // limpresso "T" and the history line "PEDIDO IMPRESSO", committed.
    void MarcarImpresso(std::int32_t pedidoId);
    // The picking-list actions: errors are shown, not raised; the hook after
    // printing runs in every case.
    void ImprimirRomaneio(bool completo);
    // "Sep. Merc.": an order in progress is finalised first (after asking),
    // keeping the window open; then the complete picking list.
    void SepararMercadorias();
    // Whether some item was added after the last picking-list print.
    bool TemItensSemRomaneio();
    // "Email": refuses an unfinished order; exports the PDF and opens the
    // e-mail dialog with subject, attachment, recipient and body filled.
    void EnviarEmail();

    bool FinalizandoParaRomaneio() const { return FFinalizandoParaRomaneio; }
    // The last Finalizar, run while the window closes, did not finalise the
    // order because its down payment plus its instalments differ from its
    // total: the order stays as stored (an open one after saying so) and the
    // window closes all the same.
    bool SemFinalizarAoFechar() const { return FSemFinalizarAoFechar; }

private:
    std::int32_t IdPedido() const;

    TEditorPedido& editor_;
    TAmbienteFinalizacao ambiente_;
    bool FFinalizandoParaRomaneio = false;
    bool FSemFinalizarAoFechar = false;
};

}  // namespace roderad
