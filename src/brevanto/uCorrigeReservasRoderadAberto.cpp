#include "uCorrigeReservasRoderadAberto.h"

#include <vector>

#include "db/Firebird.h"
#include "dmBaseProdutos.h"
#include "ov_api/uLogger.h"
#include "rtl/Format.h"
#include "uContextoProdutos.h"

namespace brevanto {

namespace {

const char* const kStatusAbertos = "'P','S','O','F','R','U','B'";

}  // namespace

TCorrigeReservasRoderadAberto::TCorrigeReservasRoderadAberto(TBaseProdutos& produtos) : produtos_(produtos) {}

void TCorrigeReservasRoderadAberto::Status(const std::string& texto) {
    if (OnStatus) OnStatus(texto);
}

void TCorrigeReservasRoderadAberto::Progresso(std::int32_t posicao, std::int32_t maximo) {
    if (OnProgresso) OnProgresso(posicao, maximo);
}

std::string TCorrigeReservasRoderadAberto::SqlPedidosEPreVendas(bool reservarPedidoNoSalvar) {
    return std::string("select numero, id from pedidos where status in (") + (reservarPedidoNoSalvar ? "'A', " : "") +
           kStatusAbertos + ") and lfaturado = 'F' and tipo in ('P','V')";
}

std::string TCorrigeReservasRoderadAberto::SqlOrdensServico() {
    return std::string("select numero, id from pedidos where status in ('A', ") + kStatusAbertos +
           ") and lfaturado = 'F' and tipo = 'S' ";
}

std::string TCorrigeReservasRoderadAberto::SqlDocumentosR(bool reservarOSNoSalvar) {
    return std::string("select numero, id from pedidos where status in (") + (reservarOSNoSalvar ? "'A', " : "") +
           kStatusAbertos + ") and lfaturado = 'F' and tipo = 'R' ";
}

std::string TCorrigeReservasRoderadAberto::TextoConclusao(const TResultado& r) {
    if (r.falhas == 0) return "Operação concluída com êxito";
    std::string numeros;
    for (const std::int32_t n : r.numerosFalhas) numeros += (numeros.empty() ? "" : ", ") + rtl::Format("%.6d", n);
    return rtl::Format(
        "Operação concluída com falhas: %d de %d documento(s) não puderam ser reservados%s. Verifique "
        "o log do sistema",
        r.falhas, r.documentos, numeros.empty() ? std::string() : " (Nº " + numeros + ")");
}

TCorrigeReservasRoderadAberto::TResultado TCorrigeReservasRoderadAberto::ReprocessarReservas(const std::string& sql) {
    db::Database& database = *produtos_.Database();
    db::Transaction& tx = *produtos_.Transaction();
    TResultado r;
    std::vector<std::int32_t> ids, numeros;
    try {
        db::Statement st(database, tx, sql);
        st.Open();
        const int cId = st.ColumnIndex("id");
        const int cNumero = st.ColumnIndex("numero");
        while (st.Fetch()) {
            ids.push_back(st.AsInteger(cId));
            numeros.push_back(st.IsNull(cNumero) ? 0 : st.AsInteger(cNumero));
        }
        st.Close();
    } catch (...) {
        tx.RollbackRetaining();
        throw;
    }
    auto logger = core::GetLogger();
    const auto total = static_cast<std::int32_t>(ids.size());
    for (std::int32_t i = 0; i < total; ++i) {
        const std::int32_t id = ids[static_cast<std::size_t>(i)];
        ++r.documentos;
        try {
            produtos_.ReservarPeloPedido(id, true, false);
            tx.CommitRetaining();
        } catch (const std::exception& e) {
            ++r.falhas;
            r.numerosFalhas.push_back(numeros[static_cast<std::size_t>(i)]);
            logger->Error(rtl::Format("Ocorreu um erro reservando estoque do pedido id %d: %s", id, e.what()));
            tx.RollbackRetaining();
        }
        Progresso(i + 1, total);
    }
    try {
        tx.CommitRetaining();
    } catch (...) {
        tx.RollbackRetaining();
        throw;
    }
    return r;
}

TCorrigeReservasRoderadAberto::TResultado TCorrigeReservasRoderadAberto::Executar() {
    db::Database& database = *produtos_.Database();
    db::Transaction& tx = *produtos_.Transaction();
    Status("Processando os pedidos...");
    try {
        if (!tx.InTransaction()) tx.Start();
        for (const char* sql : {"update produtos_estoque set nestoqatual = nestoqatual + nestoqreserv, nestoqreserv = "
                                "0 where nestoqreserv <> 0",
                                "update produtos set nestoqatual = nestoqatual + nestoqreserv, nestoqreserv = 0 where "
                                "nestoqreserv <> 0",
                                "delete from estoq_reserv"}) {
            db::Statement st(database, tx, sql);
            st.Execute();
        }
        tx.CommitRetaining();
    } catch (...) {
        tx.RollbackRetaining();
        throw;
    }
    const TContextoProdutos& x = ContextoProdutos();
    TResultado total;
    auto somar = [&total](const TResultado& r) {
        total.documentos += r.documentos;
        total.falhas += r.falhas;
        total.numerosFalhas.insert(total.numerosFalhas.end(), r.numerosFalhas.begin(), r.numerosFalhas.end());
    };
    somar(ReprocessarReservas(SqlPedidosEPreVendas(x.ReservarPedidoNoSalvar)));
    somar(ReprocessarReservas(SqlOrdensServico()));
    Status(TextoConclusao(total));
    Status("Processando as OS's...");
    somar(ReprocessarReservas(SqlDocumentosR(x.ReservarOSNoSalvar)));
    // The whole pass: the gauge full and the outcome of every document.
    Progresso(1, 1);
    Status(TextoConclusao(total));
    return total;
}

}  // namespace brevanto
