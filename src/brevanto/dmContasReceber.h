#pragma once
// TContasReceber: the receivables (CONTASRECEBER). This program only creates
// them through the suite's other modules; here it reads them, and deletes or
// cancels those an order produced when the order is reversed or cancelled.
//
// A receivable is settled ("baixado") when its status is "B" or an amount was
// paid on it. A settled receivable is never cancelled nor deleted here: it
// keeps the record of the payment, and it stops an order's cancellation.
#include <cstdint>
#include <string>

#include "dmBaseTitulos.h"

namespace brevanto {

class TContasReceber : public TBaseTitulos {
public:
    TContasReceber(db::Database* database, db::Transaction* transaction);

    // The current company's receivable with this id.
    bool Localizar(const rtl::Variant& chave) override;
    // The current company's receivables, ordered by `ordem` (column names).
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    // True when a receivable with this id exists (any company).
    bool Existe(const rtl::Variant& chave) override;

    // Deletes the order's receivables that are not settled, each with a system
    // log line of type 3, in the given database and transaction.
    static void ExcluirTitulosDoPedido(std::int32_t pedidoId, db::Database& banco, db::Transaction& transacao);
    // Cancels the order's open receivables, each with a system log line of
    // type 6 (and a debit of the customer's current account when the company
    // controls credit), in the given database and transaction. A settled
    // receivable stops it (VerificarTitulosBaixados).
    static void CancelarTitulosDoPedido(std::int32_t pedidoId, db::Database& banco, db::Transaction& transacao);
    // Raises core::EValidationError when the order has a settled receivable.
    static void VerificarTitulosBaixados(std::int32_t pedidoId, const std::string& descricaoPedido, db::Database& banco,
                                         db::Transaction& transacao);

private:
    void Montar();
};

}  // namespace brevanto
