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
    // The first numbers name the documents; a long list ends in "...".
    constexpr std::size_t kMaximo = 20;
    std::string numeros;
    for (std::size_t i = 0; i < r.numerosFalhas.size() && i < kMaximo; ++i)
        numeros += (i ? ", " : "") + rtl::Format("%.6d", r.numerosFalhas[i]);
    if (r.numerosFalhas.size() > kMaximo) numeros += ", ...";
    return rtl::Format(
        "Operação concluída com falhas: %d de %d documento(s) não puderam ser reservados (%s). Verifique "
        "o log do sistema",
        r.falhas, r.documentos, numeros);
}

TCorrigeReservasRoderadAberto::TResultado TCorrigeReservasRoderadAberto::ReprocessarReservas(const std::string& sql) {
    db::Database& database = *produtos_.Database();
    db::Transaction& tx = *produtos_.Transaction();
    TResultado r;
    std::vector<std::pair<std::int32_t, std::int32_t>> documentos;  // id, number
    try {
        db::Statement st(database, tx, sql);
        st.Open();
        const int cId = st.ColumnIndex("id"), cNumero = st.ColumnIndex("numero");
        while (st.Fetch()) documentos.emplace_back(st.AsInteger(cId), st.AsInteger(cNumero));
        st.Close();
    } catch (...) {
        tx.RollbackRetaining();
        throw;
    }
    auto logger = core::GetLogger();
    const auto total = static_cast<std::int32_t>(documentos.size());
    for (std::int32_t i = 0; i < total; ++i) {
        const auto [id, numero] = documentos[static_cast<std::size_t>(i)];
        ++r.documentos;
        try {
            produtos_.ReservarPeloPedido(id, true, false);
            tx.CommitRetaining();
        } catch (const std::exception& e) {
            ++r.falhas;
            r.numerosFalhas.push_back(numero);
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
    auto somar = [](TResultado& a, const TResultado& r) {
        a.documentos += r.documentos;
        a.falhas += r.falhas;
        a.numerosFalhas.insert(a.numerosFalhas.end(), r.numerosFalhas.begin(), r.numerosFalhas.end());
    };
    TResultado pedidos = ReprocessarReservas(SqlPedidosEPreVendas(x.ReservarPedidoNoSalvar));
    somar(pedidos, ReprocessarReservas(SqlOrdensServico()));
    somar(total, pedidos);
    Status(TextoConclusao(pedidos));
    Status("Processando as OS's...");
    somar(total, ReprocessarReservas(SqlDocumentosR(x.ReservarOSNoSalvar)));
    // The gauge stays full: the repair went through every document. The
    // status tells the outcome of the whole repair, not of its last pass.
    Progresso(1, 1);
    Status(TextoConclusao(total));
    return total;
}

}  // namespace brevanto
