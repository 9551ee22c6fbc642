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
#include <cstdint>
#include <functional>
#include <string>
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
    };

    // The whole repair (the dialog's Ok); the status ends with the outcome of
    // all passes together and the gauge full. Errors outside the per-document
    // handling roll the transaction back (context kept) and are raised.
    TResultado Executar();
    // Re-reserves every document the statement lists ("numero", "id").
    TResultado ReprocessarReservas(const std::string& sql);

    // The three lists of documents.
    static std::string SqlPedidosEPreVendas(bool reservarPedidoNoSalvar);
    static std::string SqlOrdensServico();
    static std::string SqlDocumentosR(bool reservarOSNoSalvar);
    // The status text of a finished pass or repair: success, or how many
    // documents failed and which (kind and number, else the numbers).
    static std::string TextoConclusao(const TResultado& resultado);

    // The status panel's text and the gauge (position, maximum).
    std::function<void(const std::string& texto)> OnStatus;
    std::function<void(std::int32_t posicao, std::int32_t maximo)> OnProgresso;

private:
    void Status(const std::string& texto);
    void Progresso(std::int32_t posicao, std::int32_t maximo);

    TBaseProdutos& produtos_;
};

}  // namespace brevanto
