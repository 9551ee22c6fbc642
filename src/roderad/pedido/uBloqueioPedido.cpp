#include "uBloqueioPedido.h"

#include "brevanto/dmBaseRoderad.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "ov_api/uExceptions.h"
#include "rtl/Format.h"

namespace roderad {

std::string TextoDocumento(const std::string& tipo, std::int32_t numero) {
    return rtl::Format("%s%.10d", brevanto::TBaseRoderad::SiglaDoTipo(tipo), numero);
}

std::string RecusaPedidoEmJanela(const std::string& documento, const std::string& acao) {
    return rtl::Format(
        "O %s está aberto em uma janela de lançamento de pedidos (bloqueado) e não pode ser %s agora.\r\nFeche o "
        "pedido nessa janela e tente novamente.",
        documento, acao);
}

void ExigirPedidoSemJanela(db::Database& database, db::Transaction& transacao, std::int32_t id) {
    if (db::Run(database, transacao,
                "update pedidos set bloqueado = 'F' where id = :id and bloqueado is distinct from 'T'",
                {{"id", id}}) == 1)
        return;
    db::Statement& st = db::Open(database, transacao, "select tipo, numero from pedidos where id = :id", {{"id", id}});
    if (!st.Fetch()) {
        st.Close();
        return;
    }
    const rtl::Variant tipo = st.Value(0);
    const rtl::Variant numero = st.Value(1);
    st.Close();
    throw core::EValidationError(
        RecusaPedidoEmJanela(
            TextoDocumento(tipo.IsNull() ? std::string() : tipo.AsString(), numero.IsNull() ? 0 : numero.AsInteger()),
            "cancelado") +
        " Se nenhuma janela o tem aberto, abra-o (com a senha do supervisor) e feche-o para liberar o bloqueio.");
}

std::int64_t TBloqueioPedido::Executar(const std::string& sql, std::int32_t id) {
    try {
        const std::int64_t n = db::Run(database_, transacao_, sql, {{"id", id}});
        transacao_.CommitRetaining();
        return n;
    } catch (...) {
        try {
            transacao_.RollbackRetaining();
        } catch (...) {
        }
        throw;
    }
}

bool TBloqueioPedido::BloquearPedido(std::int32_t id) {
    return Executar("update pedidos set bloqueado = 'T' where id = :id and bloqueado is distinct from 'T'", id) == 1;
}

void TBloqueioPedido::DesbloquearPedido(std::int32_t id) {
    Executar("update pedidos set bloqueado = 'F' where id = :id", id);
}

bool TBloqueioPedido::LerBloqueioPedido(std::int32_t id, std::string& documento) {
    db::Statement& st =
        db::Open(database_, transacao_, "select bloqueado, tipo, numero from pedidos where id = :id", {{"id", id}});
    if (!st.Fetch()) {
        st.Close();
        return false;
    }
    const rtl::Variant bloqueado = st.Value(0);
    const rtl::Variant tipo = st.Value(1);
    const rtl::Variant numero = st.Value(2);
    st.Close();
    documento =
        TextoDocumento(tipo.IsNull() ? std::string() : tipo.AsString(), numero.IsNull() ? 0 : numero.AsInteger());
    return !bloqueado.IsNull() && bloqueado.AsString() == "T";
}

bool TBloqueioPedido::PedidoLiberado(std::int32_t id) {
    db::Statement& st = db::Open(database_, transacao_, "select bloqueado from pedidos where id = :id", {{"id", id}});
    const bool achou = st.Fetch();
    const rtl::Variant bloqueado = achou ? st.Value(0) : rtl::Variant::Null();
    st.Close();
    return achou && (bloqueado.IsNull() || bloqueado.AsString() != "T");
}

}  // namespace roderad
