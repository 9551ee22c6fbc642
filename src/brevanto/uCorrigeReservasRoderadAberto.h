#pragma once
// The reservation repair behind the dialog "Corrige Reservas dos Roderad em
// Aberto": every stock reservation of the database is given back to the
// available stock, and the reservations of the open documents are rebuilt from
// their items through the products object.
//
// Each document is reserved and committed on its own: a document that cannot be
// reserved (not enough stock, a missing sector row) is logged, only its own
// changes are rolled back, the repair goes on with the next one, and the
// failures are counted and reported with the kind and number of each
// document that failed ("DAV 000012", "PV 000012": the kinds number apart). The throw-away of the old reservations is
// committed before the first document, so a failing document never brings the
// old reservations back next to the rebuilt ones.
//
// Works in the products object's transaction (the process-wide default one in
// the program), committing and rolling back with the context kept.
//
// Stations go on saving orders while the repair runs. The throw-away runs in a
// snapshot transaction of its own: it gives back and deletes the reservations
// of one moment together, and a stock or reservation row a station changed
// since then is a conflict (the throw-away is tried again after a short wait),
// never a reservation dropped from the sector and kept in estoq_reserv or the
// other way round. Each document is then rebuilt in one transaction that
// first locks its order row (as a save of the order does), gives back what it
// holds (a station's save since the throw-away) and reserves its items again:
// a rebuild and a save of the same order never interleave, so the order ends
// with its live items reserved once. A rebuild that meets the row or a stock
// row held by a station is tried again after a short wait; a document still
// held after a few tries is counted among the failures.
//
// Every document that holds goods is rebuilt: DAVs and pre-sales, service
// orders, the service module's documents and the transfers (DATs), whose
// goods a pending transfer keeps off sale, and the stock requisitions (their
// ids are negative, named "Requisição 12") pending when the repair starts:
// those whose reservation rows hold some goods, which get the attended
// quantities of their items reserved again, rows included (a served
// requisition's rows are at zero: it is left without reservation). The outcome says what the repair
// changed: each document and product whose reserved quantity differs from
// what it held before the throw-away (TextoAlteracoes).
//
// With less stock than the documents ask, the order of the rebuilds decides
// who gets the goods: every document that holds stock by its status
// (finalised, awaiting payment, in separation...) is rebuilt before any open
// one ("A"), across the three lists, and within each group the oldest first
// (by issue date, then by id). A repair never takes the last unit from a
// finalised order to give it to an open one; the open one is then among the
// failures.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brevanto {

class TBaseProdutos;

class TCorrigeReservasRoderadAberto {
public:
    explicit TCorrigeReservasRoderadAberto(TBaseProdutos& produtos);

    struct TResultado {
        std::int32_t documentos = 0;              // documents processed
        std::int32_t falhas = 0;                  // documents left without reservations
        std::vector<std::int32_t> numerosFalhas;  // their numbers, in the order met
        // The same documents named by kind and number ("DAV 000012"); the
        // conclusion names them so when the list is filled.
        std::vector<std::string> documentosFalhas;
        // What the whole repair changed (Executar): each document and product
        // whose reserved quantity is not what it held before.
        struct TAlteracao {
            std::string documento;  // "DAT 000005"
            std::string produto;
            double antes = 0, depois = 0;
        };
        std::vector<TAlteracao> alteracoes;
    };

    // The whole repair (the dialog's Ok); the status ends with the outcome of
    // all passes together and the gauge full. Errors outside the per-document
    // handling roll the transaction back (context kept) and are raised.
    TResultado Executar();
    // Re-reserves every document the statement lists ("numero", "id"), those
    // that hold stock by their status first, each group oldest first.
    TResultado ReprocessarReservas(const std::string& sql);

    // The three lists of documents.
    static std::string SqlPedidosEPreVendas(bool reservarPedidoNoSalvar);
    static std::string SqlOrdensServico();
    static std::string SqlDocumentosR(bool reservarOSNoSalvar);
    // The transfers (DATs), held as the DAVs are.
    static std::string SqlTransferencias(bool reservarPedidoNoSalvar);
    // The stock requisitions ("numero" is the id without its minus sign);
    // only the pending ones are rebuilt.
    static std::string SqlRequisicoes();
    // The status text of a finished pass or repair: success, or how many
    // documents failed and which (kind and number, else the numbers).
    static std::string TextoConclusao(const TResultado& resultado);
    // What the repair changed: "Reservas alteradas: DAT 000005, produto
    // 000123: 2,000 → 0,000; ..." (the first ones, a long list ending in
    // "..."), or "Nenhuma reserva foi alterada.".
    static std::string TextoAlteracoes(const TResultado& resultado);

    // The status panel's text and the gauge (position, maximum).
    std::function<void(const std::string& texto)> OnStatus;
    std::function<void(std::int32_t posicao, std::int32_t maximo)> OnProgresso;

private:
    struct TDocumento {
        std::int32_t id = 0, numero = 0;
        bool aberto = false;  // status "A": reserved only by the company's choice
        std::optional<double> emissao;
        int passo = 0;  // which of the lists named it
    };
    // The documents a list names, with what orders them.
    std::vector<TDocumento> ListarDocumentos(const std::string& sql, int passo);
    // The requisitions the statement lists that held goods reserved before
    // the throw-away (`antes`).
    std::vector<TDocumento> ListarRequisicoes(
        const std::string& sql, int passo,
        const std::vector<std::pair<std::pair<std::int32_t, std::string>, double>>& antes);
    static void Ordenar(std::vector<TDocumento>& documentos);
    // One document rebuilt (tried again while another station holds a row it
    // needs), counted in r; a failure is logged and named there.
    void Reconstruir(const TDocumento& documento, const std::string& sql, TResultado& r);
    // The last commit of a pass (rolled back and raised when it fails).
    void Concluir();
    void Status(const std::string& texto);
    // Every reservation given back to the available stock, in a snapshot
    // transaction of its own, committed.
    void DescartarReservas();
    // One document rebuilt and committed: its order row locked, what it holds
    // given back, its items reserved again while the pass `sql` still lists it.
    void ReconstruirPedido(const std::string& sql, std::int32_t id);
    // A requisition's reservation rows (estoq_reserv, its negative id), one
    // per goods product of its items with their attended quantities: the
    // reservation of a requisition records none, the suite's requisition
    // screens do, and the next repair knows it pending by them.
    void RegistrarReservasRequisicao(std::int32_t id);
    void Progresso(std::int32_t posicao, std::int32_t maximo);
    // The reserved quantity of each document and product ("id|product").
    std::vector<std::pair<std::pair<std::int32_t, std::string>, double>> LerReservas();

    TBaseProdutos& produtos_;
};

}  // namespace brevanto
