/*
 * Finds an order by type and number, reads its customer's name and writes history notes, in a
 * transaction it borrows. The methods that take a number resolve it through IdPedido and hand over
 * to those that take an id. The transaction is started when idle; reading leaves it open, while
 * writing ends it with a retaining commit or rollback, which also covers other work pending in it.
 */
#include "uLancHistPed.h"

#include "ov_api/uExceptions.h"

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
    // The result is the position in TiposHistorico: "V" gives 1. An empty or longer text such as
    // "PV" matches nothing.
    for (std::size_t i = 0; i < tipos.size(); ++i)
        if (letra.size() == 1 && letra[0] == tipos[i].letra) return static_cast<int>(i);
    return std::nullopt;
}

TLancHistPed::TLancHistPed(db::Database& database, db::Transaction& transacao)
    : database_(database), transacao_(transacao) {}

std::optional<std::int32_t> TLancHistPed::IdPedido(char tipo, std::int32_t numero) {
    db::Transaction& tx = Transacao();
    if (!tx.InTransaction()) tx.Start();
    return brevanto::TBaseRoderad::IdPorNumero(std::string(1, tipo), numero, Database(), tx);
}

std::optional<std::string> TLancHistPed::NomeCliente(char tipo, std::int32_t numero) {
    const std::optional<std::int32_t> id = IdPedido(tipo, numero);
    if (!id) return std::nullopt;
    return NomeClientePorId(*id);
}

std::optional<std::string> TLancHistPed::NomeClientePorId(std::int32_t pedidoId) {
    db::Transaction& tx = Transacao();
    if (!tx.InTransaction()) tx.Start();
    db::Statement st(Database(), tx, "select nomecliente from pedidos where id = :id");
    st.SetParam("id", rtl::Variant(pedidoId));
    st.Open();
    if (!st.Fetch()) return std::nullopt;
    // A null name gives an empty string, so the caller can tell it from a missing order.
    return st.IsNull(0) ? std::string() : rtl::Trim(st.AsString(0));
}

void TLancHistPed::Lancar(char tipo, std::int32_t numero, const std::string& nota, std::int32_t usuario) {
    const std::optional<std::int32_t> id = IdPedido(tipo, numero);
    if (!id) throw core::ERecNotFoundError("Pedido/OS não encontrado");
    LancarPorId(*id, nota, usuario);
}

void TLancHistPed::LancarPorId(std::int32_t pedidoId, const std::string& nota, std::int32_t usuario) {
    db::Transaction& tx = Transacao();
    if (!tx.InTransaction()) tx.Start();
    try {
        brevanto::TBaseRoderad::RegistrarHistorico(true, "", pedidoId, nota, "", usuario, Database(), tx);
        tx.CommitRetaining();
    } catch (...) {
        try {
            tx.RollbackRetaining();
        } catch (...) {  // the first error is the one that matters
        }
        // The inner handler has finished by now, so this raises the first error again, not one
        // from the rollback.
        throw;
    }
}

}  // namespace roderad
