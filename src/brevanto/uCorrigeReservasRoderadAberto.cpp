#include "uCorrigeReservasRoderadAberto.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "db/Firebird.h"
#include "dmBaseProdutos.h"
#include "dmBaseRoderad.h"
#include "ov_api/uLogger.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uContextoProdutos.h"
#include "uEstoqueIntf.h"

namespace brevanto {

namespace {

const char* const kStatusAbertos = "'P','S','O','F','R','U','B'";

// "DAV 000012": the document's kind and number (its number alone when the
// kind cannot be read); a stock requisition's "Requisição 12" (its id is the
// negative one).
std::string NomeDocumento(db::Database& database, db::Transaction& tx, std::int32_t id, std::int32_t numero) {
    if (id < 0) return rtl::Format("Requisição %d", -id);
    std::string sigla;
    try {
        db::Statement st(database, tx, "select tipo from pedidos where id = :id");
        st.SetParam("id", rtl::Variant(id));
        st.Open();
        if (st.Fetch() && !st.IsNull(0)) sigla = TBaseRoderad::SiglaDoTipo(st.AsString(0));
    } catch (const std::exception&) {
        // The number alone still names it.
    }
    const std::string n = rtl::Format("%.6d", numero);
    return sigla.empty() ? n : sigla + " " + n;
}

// The holder of a reservation by its id: "DAT 000005" (kind and number), a
// stock requisition's "Requisição 12" (its id is the negative one).
std::string NomeReserva(db::Database& database, db::Transaction& tx, std::int32_t id) {
    if (id < 0) return rtl::Format("Requisição %d", -id);
    std::int32_t numero = id;
    try {
        db::Statement st(database, tx, "select numero from pedidos where id = :id");
        st.SetParam("id", rtl::Variant(id));
        st.Open();
        if (st.Fetch() && !st.IsNull(0)) numero = st.AsInteger(0);
    } catch (const std::exception&) {
        // The id still names it.
    }
    return NomeDocumento(database, tx, id, numero);
}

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

std::string TCorrigeReservasRoderadAberto::SqlTransferencias(bool reservarPedidoNoSalvar) {
    return std::string("select numero, id from pedidos where status in (") + (reservarPedidoNoSalvar ? "'A', " : "") +
           kStatusAbertos + ") and lfaturado = 'F' and tipo = 'T' ";
}

std::string TCorrigeReservasRoderadAberto::SqlRequisicoes() {
    return "select -r.id numero, r.id from requisicoes r where r.id < 0";
}

std::string TCorrigeReservasRoderadAberto::TextoAlteracoes(const TResultado& r) {
    if (r.alteracoes.empty()) return "Nenhuma reserva foi alterada.";
    constexpr std::size_t kMaximo = 20;
    std::string texto = rtl::Format("Reservas alteradas (%d):", static_cast<int>(r.alteracoes.size()));
    for (std::size_t i = 0; i < r.alteracoes.size() && i < kMaximo; ++i) {
        const TResultado::TAlteracao& a = r.alteracoes[i];
        texto += rtl::Format("%s %s, produto %s: %s → %s", i ? ";" : "", a.documento, a.produto,
                             rtl::FormatFloat("#,##0.000", a.antes), rtl::FormatFloat("#,##0.000", a.depois));
    }
    if (r.alteracoes.size() > kMaximo) texto += "; ...";
    return texto + ".";
}

std::string TCorrigeReservasRoderadAberto::TextoConclusao(const TResultado& r) {
    if (r.falhas == 0) return "Operação concluída com êxito";
    // The first numbers name the documents; a long list ends in "...".
    constexpr std::size_t kMaximo = 20;
    std::vector<std::string> nomes = r.documentosFalhas;
    if (nomes.empty())
        for (std::int32_t n : r.numerosFalhas) nomes.push_back(rtl::Format("%.6d", n));
    std::string numeros;
    for (std::size_t i = 0; i < nomes.size() && i < kMaximo; ++i) numeros += (i ? ", " : "") + nomes[i];
    if (nomes.size() > kMaximo) numeros += ", ...";
    return rtl::Format(
        "Operação concluída com falhas: %d de %d documento(s) não puderam ser reservados (%s). Verifique "
        "o log do sistema",
        r.falhas, r.documentos, numeros);
}

namespace {

// How often an order (or the throw-away) held by another station's
// transaction is tried again, and the wait before the try: 40 ms doubled at
// each try up to about a second, a little more or less so that a station met
// again is not met at the same moment.
constexpr int kTentativas = 8;

void Esperar(int tentativa) {
    const int espera = std::min(40 << (tentativa - 1), 1000) + static_cast<int>(std::rand() % 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(espera));
}

// Whether the failure is a row another station's transaction holds.
bool Conflito(const std::exception& e) {
    if (dynamic_cast<const EConflitoEstoque*>(&e)) return true;
    const auto* erro = dynamic_cast<const db::EDatabaseError*>(&e);
    return erro && erro->IsUpdateConflict();
}

}  // namespace

void TCorrigeReservasRoderadAberto::ReconstruirPedido(const std::string& sql, std::int32_t id) {
    db::Database& database = *produtos_.Database();
    db::Transaction& tx = *produtos_.Transaction();
    if (!tx.InTransaction()) tx.Start();
    // The order's row (a requisition's own row), locked until the commit: a
    // save of this order at another station waits for it, or this rebuild
    // for the save.
    {
        db::Statement st(database, tx,
                         id < 0 ? "select id from requisicoes where id = :id with lock"
                                : "select id from roderad where id = :id with lock");
        st.SetParam("id", rtl::Variant(id));
        st.Open();
        st.Fetch();
        st.Close();
    }
    // Still one of the pass's documents (a station may have invoiced,
    // cancelled or reopened it since the list was read).
    bool listado = false;
    {
        db::Statement st(database, tx, "select count(*) from (" + sql + ") d where d.id = :id");
        st.SetParam("id", rtl::Variant(id));
        st.Open();
        listado = st.Fetch() && st.AsInteger(0) > 0;
        st.Close();
    }
    // What a station reserved for it since the throw-away goes back first.
    produtos_.CancelarReservasDoPedido(id);
    if (listado) produtos_.ReservarPeloPedido(id, true, false);
    if (listado && id < 0) RegistrarReservasRequisicao(id);
    tx.CommitRetaining();
}

void TCorrigeReservasRoderadAberto::RegistrarReservasRequisicao(std::int32_t id) {
    // The reservation of a requisition moves its stock without a row of
    // its own: the rows are written here, from the items the reservation
    // took (the same goods items and attended quantities, per product).
    db::Database& database = *produtos_.Database();
    db::Transaction& tx = *produtos_.Transaction();
    db::Statement st(database, tx,
                     "insert into estoq_reserv (acodempresa, acodproduto, sestacao, quant, pedido_id) select "
                     "r.acodempresa, i.acodproduto, null, sum(i.qtde_atendida), r.id from requisicoes_items i inner "
                     "join requisicoes r on (i.requisicao_id = r.id) inner join produtos p on (i.acodproduto = "
                     "p.acodproduto) where (r.id = :pedido_id) and p.tipoproduto not in ('2','3') and "
                     "abs(i.qtde_atendida) > 0.0001 group by r.acodempresa, i.acodproduto, r.id having "
                     "abs(sum(i.qtde_atendida)) > 0.00001");
    st.SetParam("pedido_id", rtl::Variant(id));
    st.Execute();
}

std::vector<TCorrigeReservasRoderadAberto::TDocumento> TCorrigeReservasRoderadAberto::ListarDocumentos(
    const std::string& sql, int passo) {
    db::Database& database = *produtos_.Database();
    db::Transaction& tx = *produtos_.Transaction();
    std::vector<TDocumento> documentos;
    try {
        if (!tx.InTransaction()) tx.Start();
        db::Statement st(database, tx,
                         "select d.numero, d.id, case when p.status = 'A' then 1 else 0 end aberto, p.dataemissao "
                         "from (" +
                             sql + ") d join pedidos p on (p.id = d.id)");
        st.Open();
        while (st.Fetch()) {
            TDocumento d;
            d.numero = st.AsInteger(0);
            d.id = st.AsInteger(1);
            d.aberto = st.AsInteger(2) != 0;
            d.emissao = st.IsNull(3) ? std::nullopt : std::optional<double>(st.AsDateTime(3));
            d.passo = passo;
            documentos.push_back(d);
        }
        st.Close();
    } catch (...) {
        tx.RollbackRetaining();
        throw;
    }
    return documentos;
}

std::vector<TCorrigeReservasRoderadAberto::TDocumento> TCorrigeReservasRoderadAberto::ListarRequisicoes(
    const std::string& sql, int passo,
    const std::vector<std::pair<std::pair<std::int32_t, std::string>, double>>& antes) {
    // Pending: some product of it held reserved.
    std::map<std::int32_t, double> reservado;
    for (const auto& [chave, q] : antes)
        if (chave.first < 0) reservado[chave.first] += q;
    std::vector<TDocumento> documentos;
    if (reservado.empty()) return documentos;
    db::Database& database = *produtos_.Database();
    db::Transaction& tx = *produtos_.Transaction();
    try {
        if (!tx.InTransaction()) tx.Start();
        db::Statement st(database, tx, sql);
        st.Open();
        while (st.Fetch()) {
            TDocumento d;
            d.numero = st.AsInteger(0);
            d.id = st.AsInteger(1);
            d.passo = passo;
            const auto it = reservado.find(d.id);
            if (it != reservado.end() && it->second > 0.0001) documentos.push_back(d);
        }
        st.Close();
    } catch (...) {
        tx.RollbackRetaining();
        throw;
    }
    return documentos;
}

void TCorrigeReservasRoderadAberto::Ordenar(std::vector<TDocumento>& documentos) {
    // The orders that hold stock by their status first, then the open ones;
    // each group oldest first (by issue date, a document without one after
    // those with one, then by id, the order they were created in).
    std::stable_sort(documentos.begin(), documentos.end(), [](const TDocumento& a, const TDocumento& b) {
        if (a.aberto != b.aberto) return !a.aberto;
        if (a.emissao.has_value() != b.emissao.has_value()) return a.emissao.has_value();
        if (a.emissao && *a.emissao != *b.emissao) return *a.emissao < *b.emissao;
        return a.id < b.id;
    });
}

void TCorrigeReservasRoderadAberto::Reconstruir(const TDocumento& documento, const std::string& sql, TResultado& r) {
    db::Database& database = *produtos_.Database();
    db::Transaction& tx = *produtos_.Transaction();
    ++r.documentos;
    for (int tentativa = 1;; ++tentativa) {
        try {
            ReconstruirPedido(sql, documento.id);
            return;
        } catch (const std::exception& e) {
            tx.RollbackRetaining();
            if (Conflito(e) && tentativa < kTentativas) {
                Esperar(tentativa);
                continue;
            }
            ++r.falhas;
            r.numerosFalhas.push_back(documento.numero);
            core::GetLogger()->Error(
                rtl::Format("Ocorreu um erro reservando estoque do pedido id %d: %s", documento.id, e.what()));
            r.documentosFalhas.push_back(NomeDocumento(database, tx, documento.id, documento.numero));
            return;
        }
    }
}

void TCorrigeReservasRoderadAberto::Concluir() {
    db::Transaction& tx = *produtos_.Transaction();
    try {
        tx.CommitRetaining();
    } catch (...) {
        tx.RollbackRetaining();
        throw;
    }
}

TCorrigeReservasRoderadAberto::TResultado TCorrigeReservasRoderadAberto::ReprocessarReservas(const std::string& sql) {
    std::vector<TDocumento> documentos = ListarDocumentos(sql, 0);
    Ordenar(documentos);
    TResultado r;
    const auto total = static_cast<std::int32_t>(documentos.size());
    for (std::int32_t i = 0; i < total; ++i) {
        Reconstruir(documentos[static_cast<std::size_t>(i)], sql, r);
        Progresso(i + 1, total);
    }
    Concluir();
    return r;
}

void TCorrigeReservasRoderadAberto::DescartarReservas() {
    db::Database& database = *produtos_.Database();
    // A snapshot of its own: the rows it gives back and deletes are those of
    // one moment, and a row a station changed since then is a conflict, not a
    // reservation dropped on one side only.
    for (int tentativa = 1;; ++tentativa) {
        db::Transaction tx(database, {"concurrency", "nowait", "write"});
        try {
            tx.Start();
            for (const char* sql :
                 {"update produtos_estoque set nestoqatual = nestoqatual + nestoqreserv, nestoqreserv = 0 where "
                  "nestoqreserv <> 0",
                  "update produtos set nestoqatual = nestoqatual + nestoqreserv, nestoqreserv = 0 where nestoqreserv "
                  "<> 0",
                  "delete from estoq_reserv"}) {
                db::Statement st(database, tx, sql);
                st.Execute();
            }
            tx.Commit();
            return;
        } catch (const db::EDatabaseError& e) {
            if (tx.InTransaction()) tx.Rollback();
            if (!e.IsUpdateConflict() || tentativa == kTentativas) throw;
            Esperar(tentativa);
        }
    }
}

std::vector<std::pair<std::pair<std::int32_t, std::string>, double>> TCorrigeReservasRoderadAberto::LerReservas() {
    db::Database& database = *produtos_.Database();
    db::Transaction& tx = *produtos_.Transaction();
    if (!tx.InTransaction()) tx.Start();
    std::vector<std::pair<std::pair<std::int32_t, std::string>, double>> reservas;
    db::Statement st(database, tx,
                     "select pedido_id, acodproduto, sum(quant) from estoq_reserv group by pedido_id, acodproduto "
                     "order by pedido_id, acodproduto");
    st.Open();
    while (st.Fetch())
        reservas.push_back({{st.AsInteger(0), rtl::Trim(st.AsString(1))}, st.IsNull(2) ? 0.0 : st.AsDouble(2)});
    st.Close();
    return reservas;
}

TCorrigeReservasRoderadAberto::TResultado TCorrigeReservasRoderadAberto::Executar() {
    db::Transaction& tx = *produtos_.Transaction();
    Status("Processando os pedidos...");
    std::vector<std::pair<std::pair<std::int32_t, std::string>, double>> antes;
    try {
        if (!tx.InTransaction()) tx.Start();
        // What every document holds before the throw-away, for the outcome to
        // say what the repair changed.
        antes = LerReservas();
        tx.CommitRetaining();
        DescartarReservas();
        tx.CommitRetaining();
    } catch (...) {
        tx.RollbackRetaining();
        throw;
    }
    const TContextoProdutos& x = ContextoProdutos();
    // The three passes' documents rebuilt as one list: every order that holds
    // stock by its status (finalised, awaiting payment...) before any open
    // one, so that with less stock than the orders ask an open order never
    // takes the goods of a finalised one; the oldest first within each group.
    // The transfers (DATs) hold their goods as the DAVs do, and are counted with the orders.
    // The stock requisitions that held goods before the throw-away are
    // pending: they are rebuilt from their items with the orders.
    const std::string passos[] = {SqlPedidosEPreVendas(x.ReservarPedidoNoSalvar), SqlOrdensServico(),
                                  SqlDocumentosR(x.ReservarOSNoSalvar), SqlTransferencias(x.ReservarPedidoNoSalvar),
                                  SqlRequisicoes()};
    constexpr int kPassoR = 2, kPassoRequisicoes = 4;
    std::vector<TDocumento> documentos;
    for (int p = 0; p < kPassoRequisicoes; ++p) {
        std::vector<TDocumento> lista = ListarDocumentos(passos[p], p);
        documentos.insert(documentos.end(), lista.begin(), lista.end());
    }
    {
        std::vector<TDocumento> lista = ListarRequisicoes(passos[kPassoRequisicoes], kPassoRequisicoes, antes);
        documentos.insert(documentos.end(), lista.begin(), lista.end());
    }
    Ordenar(documentos);
    // The orders' outcome (the first two passes) is told once the last of
    // their documents is rebuilt; then the service documents' ("R") go on.
    std::size_t ultimoPedido = 0;
    bool haPedidos = false;
    for (std::size_t i = 0; i < documentos.size(); ++i)
        if (documentos[i].passo != kPassoR) {
            ultimoPedido = i;
            haPedidos = true;
        }
    TResultado pedidos, os;
    auto contarPedidos = [&] {
        Status(TextoConclusao(pedidos));
        Status("Processando as OS's...");
    };
    if (!haPedidos) contarPedidos();
    const auto maximo = static_cast<std::int32_t>(documentos.size());
    for (std::size_t i = 0; i < documentos.size(); ++i) {
        const TDocumento& d = documentos[i];
        Reconstruir(d, passos[d.passo], d.passo != kPassoR ? pedidos : os);
        Progresso(static_cast<std::int32_t>(i + 1), maximo);
        if (haPedidos && i == ultimoPedido) contarPedidos();
    }
    Concluir();
    TResultado total = pedidos;
    total.documentos += os.documentos;
    total.falhas += os.falhas;
    total.numerosFalhas.insert(total.numerosFalhas.end(), os.numerosFalhas.begin(), os.numerosFalhas.end());
    total.documentosFalhas.insert(total.documentosFalhas.end(), os.documentosFalhas.begin(), os.documentosFalhas.end());
    // What changed: every document and product whose reserved quantity is
    // not what it held before the throw-away.
    try {
        const auto depois = LerReservas();
        db::Database& database = *produtos_.Database();
        std::map<std::pair<std::int32_t, std::string>, std::pair<double, double>> quantidades;
        for (const auto& [chave, q] : antes) quantidades[chave].first = q;
        for (const auto& [chave, q] : depois) quantidades[chave].second = q;
        for (const auto& [chave, q] : quantidades) {
            if (std::fabs(q.first - q.second) <= 0.0001) continue;
            total.alteracoes.push_back({NomeReserva(database, tx, chave.first), chave.second, q.first, q.second});
        }
        tx.CommitRetaining();
    } catch (...) {
        tx.RollbackRetaining();
        throw;
    }
    // The gauge stays full: the repair went through every document. The
    // status tells the outcome of the whole repair, not of its last pass.
    Progresso(1, 1);
    Status(TextoConclusao(total));
    return total;
}

}  // namespace brevanto
