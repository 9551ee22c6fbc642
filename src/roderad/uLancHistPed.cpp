/*
 * Finds the customer name of an order by document type and number, and adds a history note to that
 * order. Both operations use the transaction given to the constructor and start it when it isn't
 * running. The lookup leaves it open, while the note ends with a retaining commit or, on an error,
 * a retaining rollback.
 */
#include "uLancHistPed.h"

#include "brevanto/dmBaseRoderad.h"
#include "db/Firebird.h"
#include "rtl/StrUtils.h"

namespace roderad {

const std::vector<TTipoHistorico>& TiposHistorico() {
    static const std::vector<TTipoHistorico> tipos = {
        {"PV (Pré-venda)", 'P'},
        {"DAV (Documento Auxiliar de Venda)", 'V'},
        {"DAV-ORC (Orçamento)", 'O'},
        {"DAT (Documento Auxiliar de Transferência)", 'T'},
    };
    return tipos;
}

std::optional<int> IndiceTipoHistorico(const std::string& letra) {
    const auto& tipos = TiposHistorico();
    // Text that isn't exactly one character matches nothing. "O" gives index 2, "PV" gives
    // nullopt.
    for (std::size_t i = 0; i < tipos.size(); ++i)
        if (letra.size() == 1 && letra[0] == tipos[i].letra) return static_cast<int>(i);
    return std::nullopt;
}

TLancHistPed::TLancHistPed(db::Database& database, db::Transaction& transacao)
    : database_(database), transacao_(transacao) {}

std::optional<std::string> TLancHistPed::NomeCliente(char tipo, std::int32_t numero) {
    db::Transaction& tx = Transacao();
    if (!tx.InTransaction()) tx.Start();
    db::Statement st(Database(), tx, "select nomecliente from pedidos where numero = :numero and tipo = :tipo");
    st.SetParam("numero", rtl::Variant(numero));
    st.SetParam("tipo", rtl::Variant(std::string(1, tipo)));
    st.Open();
    if (!st.Fetch()) return std::nullopt;
    // An empty string means the order exists without a name; nullopt means there is no such order.
    return st.IsNull(0) ? std::string() : rtl::Trim(st.AsString(0));
}

void TLancHistPed::Lancar(char tipo, std::int32_t numero, const std::string& nota, std::int32_t usuario) {
    db::Transaction& tx = Transacao();
    if (!tx.InTransaction()) tx.Start();
    try {
        brevanto::TBaseRoderad::RegistrarHistorico(false, std::string(1, tipo), numero, nota, "", usuario, Database(),
                                                   tx);
        // This commits everything pending on the transaction, not only the note.
        tx.CommitRetaining();
    } catch (...) {
        try {
            tx.RollbackRetaining();
        } catch (...) {  // the first error is the one that matters
        }
        throw;
    }
}

}  // namespace roderad
