// Sending an order's delivery to the delivery platform: the program's figure
// beside the same work done bare in the same run, against a fake platform on
// 127.0.0.1 that answers at once.
//
//   program   TRendivaServicos::EnviarEntrega on the default session: the
//             order, address and customer read, the request object built and
//             posted through TRendivaClient, the transaction id stored, the
//             history line written, the commit
//   bare      the same statements through the bare Firebird client API (each
//             prepared once: the read, the id update, the history insert, the
//             commit, the next order in a new transaction as the program's
//             renewed default transaction does) plus one bare libcurl POST of the same body
//             with the same headers
//
// Targets: program median under 50 ms and at most 1.3 x the bare median.
// Usage: bench_rendiva [orders per side (default 60)]
#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/uConfig.h"
#include "brevanto/uObjetosGlobais.h"
#include "clients/uRendivaServicos.h"
#include "db/Firebird.h"
#include "rtl/Format.h"
#include "support/BareFirebird.h"
#include "support/BenchDatabase.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"
#include "support/net/FakeHttpServer.h"

using namespace benchsupport;

namespace {

// Both sides use this one key. Preparar stores it in tabparam for the program, and EntregaBare
// sends it as x-api-key, so a change here reaches both.
const char* const kChave = "chave-bench";

// The statement the service reads the order with (parameters as "?").
const char* const kSqlLeitura =
    "select p.id as pedido_id, p.status as pedido_status, ed.aendereco, ed.acidade, ed.abairro, ed.nnumero, ed.auf, "
    "ed.aponto_referencia, ed.acep, p.cliente_id as cod_cliente, p.nomecliente as nome_cliente, c.acgc as cpf_cnpj, "
    "c.afone as fone_cliente, c.aemail as email_cliente, p.dataemissao, p.numero, p.observacao as obs_entrega, case "
    "p.tipo when 'V' then 'DAV' when 'P' then 'PV' when 'S' then 'DAVOS' when 'O' then 'DAVORC' end as "
    "desc_tipo_ped, p.numero as num_pedido, rendiva_transacao_id, rendiva_transacao_canc_id\r\nfrom roderad p\r\n"
    "inner join enderecos ed on (p.end_entrega_id = ed.id)\r\nleft join cliente c on (p.cliente_id = "
    "c.acodcliente)\r\nwhere p.id = ? ";

// Write callback for libcurl. The data has no terminating zero, so the length is passed
// explicitly. Returning fewer bytes than were offered would make curl_easy_perform fail, so the
// full count is returned even though nobody parses the reply.
size_t Acumular(char* data, size_t size, size_t count, void* p) {
    static_cast<std::string*>(p)->append(data, size * count);
    return size * count;
}

// Holds everything the bare side reuses from one order to the next: three prepared statements, one
// curl handle and one header list. The statements are initialised from b, so b has to stay
// declared above them. main calls Begin on the connection before building this object and declares
// it after the connection, so it is destroyed first.
struct EntregaBare {
    BareConnection& b;
    BareStmt leitura{b, kSqlLeitura};
    // Parameter 0 is the transaction id and parameter 1 the order id. The benchmark inserts its
    // orders through roderad and updates them here in pedidos under the same ids.
    BareStmt atualizacao{b, "update pedidos set rendiva_transacao_id = ? where id = ?"};
    // The row is built by selecting from pedidos, so an unknown order id inserts nothing instead
    // of failing. Enviar relies on that when it checks the count. A null status parameter would
    // fall back to the order's own status through the coalesce.
    BareStmt hist{b,
                  "insert into roderad_hist\r\n(pedido_id, data_hora, observacoes, status, usuario_id)\r\nselect "
                  "id, current_timestamp, ?, coalesce(cast(? as char(1)), status), ?\r\nfrom pedidos where id = ?"};
    // One handle serves every send, which lets libcurl reuse an open connection where the server
    // allows it, so a new connection need not be charged to each order.
    CURL* curl = curl_easy_init();
    // Owned here and released in the destructor. libcurl keeps only the pointer it is given, so
    // the list must live as long as any transfer that uses it.
    curl_slist* cabecalhos = nullptr;

    explicit EntregaBare(BareConnection& bare) : b(bare) {
        cabecalhos = curl_slist_append(cabecalhos, "Content-Type: application/json");
        cabecalhos = curl_slist_append(cabecalhos, (std::string("x-api-key: ") + kChave).c_str());
        // A header name with nothing after the colon tells libcurl to leave that header out.
        // Otherwise it may send "Expect: 100-continue" with larger bodies and wait for an answer,
        // which would distort the timing.
        cabecalhos = curl_slist_append(cabecalhos, "Expect:");
    }
    ~EntregaBare() {
        curl_slist_free_all(cabecalhos);
        curl_easy_cleanup(curl);
    }

    // Does one order's work in sequence: read, POST, id update, history insert, commit. The id
    // only drives the database work, because the body is the one the program just posted for its
    // own order. Failures are thrown as std::runtime_error and nothing in main catches them, so a
    // broken round ends the run instead of producing a figure.
    void Enviar(int id, const std::string& url, const std::string& corpo) {
        leitura.Numero(0, id);
        // The address is an inner join, so an order whose end_entrega_id matches no row in
        // enderecos counts as zero rows here, just like a missing order.
        if (leitura.Consultar() != 1) throw std::runtime_error("bare read found no order");
        std::string resposta;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cabecalhos);
        // libcurl does not copy this buffer. corpo belongs to the caller and outlives the
        // curl_easy_perform below, and the size that follows spares libcurl from measuring the
        // text.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, corpo.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(corpo.size()));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Acumular);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &resposta);
        // Only transfer failures are caught. An HTTP error status still returns CURLE_OK, since
        // CURLOPT_FAILONERROR is not set.
        if (curl_easy_perform(curl) != CURLE_OK) throw std::runtime_error("bare POST failed");
        // The reply is not parsed, so the order's own id stands in for the transaction id. The
        // update costs the same whichever number it stores.
        atualizacao.Numero(0, id);
        atualizacao.Numero(1, id);
        atualizacao.Executar();
        hist.Texto(0, rtl::Format("ENTREGA ENVIADA PARA A PLATAFORMA RENDIVA (TRANSAÇÃO No.: %d)", id));
        hist.Texto(1, "P");
        // User 1 is also what main's SetProvedorUsuarioLogado callback returns for the program's
        // side.
        hist.Numero(2, 1);
        hist.Numero(3, id);
        if (hist.ExecutarContando() != 1) throw std::runtime_error("bare history refused");
        // Committed, and the next order in a new transaction: what the
        // program's process-wide transaction does when it commits retaining.
        b.tra->commit(&b.st);
        // The committed transaction cannot be used again, so the pointer is replaced at once. The
        // prepared statements carry on under the new one, and after the last order an empty
        // transaction is left open.
        b.tra = b.Start();
    }
};

// Fills the empty database in one transaction: company, parameters, customer and address first,
// then the orders that refer to them. Text is spliced into the SQL as literals, so endPoint must
// not contain a single quote.
void Preparar(db::Database& d, int pedidos, const std::string& endPoint) {
    db::Transaction tx(d);
    tx.Start();
    d.ExecuteImmediate(tx,
                       "insert into cademp (acodemp, arazaosocial, acgc, auf, acidade) values ('01', 'LOJA UM', "
                       "'11222333000181', 'CE', 'FORTALEZA')");
    d.ExecuteImmediate(tx,
                       "insert into tabparam (acodempresa, prazo_validade_orc, tem_integracao_rendiva, "
                       "end_point_rendiva, api_key_rendiva) values ('01', 10, 'T', '" +
                           endPoint + "', '" + kChave + "')");
    d.ExecuteImmediate(tx,
                       "insert into cliente (acodcliente, acodempresa, anome, acgc, afone, aemail) values (1, "
                       "'01', 'JOÃO DA SILVA', '52998224725', '85999990000', 'joao@example.com')");
    d.ExecuteImmediate(tx,
                       "insert into enderecos (id, cod_pais, acep, aendereco, acidade, abairro, nnumero, auf, "
                       "aponto_referencia) values (1, '1058', '60000000', 'RUA DAS ACÁCIAS', 'FORTALEZA', "
                       "'CENTRO', 120, 'CE', 'FUNDOS')");
    // The orders differ only in id and numero and share customer 1 and address 1, so it makes no
    // difference to the cost which side gets which ids.
    for (int id = 1; id <= pedidos; ++id)
        d.ExecuteImmediate(tx, rtl::Format("insert into roderad (id, numero, tipo, status, acodempresa, cliente_id, "
                                           "nomecliente, dataemissao, observacao, end_entrega_id) values (%d, %d, "
                                           "'V', 'P', '01', 1, 'JOÃO DA SILVA', current_timestamp, 'Portão azul', 1)",
                                           id, id));
    tx.Commit();
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, so "abc" runs 5 orders per side, as does
    // anything below 5.
    const int pedidos = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
    // The first three rounds run in full but are not recorded. With the default, total is 63: the
    // program sends orders 1 to 63, the bare side 64 to 126, and 60 figures per side are kept.
    const int aquecimento = 3;
    const int total = pedidos + aquecimento;

    // Guards transacao and ultimoCorpo, which the server's handler writes and the loop reads. All
    // three are captured by reference, so they are declared before plataforma and outlive it.
    std::mutex trava;
    int transacao = 0;
    std::string ultimoCorpo;
    testsupport::FakeHttpServer plataforma([&](const testsupport::FakeHttpRequest& q) {
        testsupport::FakeHttpReply r;
        r.Headers = {{"Content-Type", "application/json"}};
        std::lock_guard<std::mutex> g(trava);
        // The loop posts this captured body again on the bare side. It is stored only when the
        // path matches exactly, so the end point given to Preparar has to lead the program to this
        // same path.
        if (q.Target == "/orders/delivery/new/") ultimoCorpo = q.Body;
        r.Body = rtl::Format("{\"resultCode\":0,\"transaction_id\":%d,\"resultMsg\":\"OK\"}", ++transacao);
        return r;
    });
    const std::string url = plataforma.BaseUrl() + "/orders/delivery/new/";

    testsupport::TestDatabase arquivo("bench_rendiva");
    {
        auto d = arquivo.Connect();
        // The program's orders are 1..total, the bare side's total+1..2*total.
        Preparar(*d, 2 * total, plataforma.BaseUrl() + "/");
    }
    // The connection comes first because TEmpresas and TConfig are given pointers to its database
    // and transaction.
    brevanto::Connection =
        std::make_unique<brevanto::TConnection>(ConnectionParam("user_name"), ConnectionParam("password"));
    brevanto::Connection->SetDatabaseName(arquivo.Name());
    brevanto::Connection->Conectar();
    brevanto::Empresas =
        std::make_unique<brevanto::TEmpresas>(&brevanto::Connection->Database(), &brevanto::Connection->Transaction());
    brevanto::Empresas->AbrirLista("", -1);
    brevanto::InstalarProvedorEmpresaAtual();
    brevanto::SetProvedorUsuarioLogado([] { return 1; });
    brevanto::Config =
        std::make_unique<brevanto::TConfig>(&brevanto::Connection->Database(), &brevanto::Connection->Transaction());
    brevanto::Config->Carregar();

    int resultado = 0;
    {
        BareConnection bare(arquivo.Name());
        bare.Begin();
        EntregaBare floor(bare);
        std::vector<double> tp, tb;
        for (int k = 1; k <= total; ++k) {
            // Building and destroying the service object are inside the timed span, so they count
            // against the program.
            auto t0 = Clock::now();
            {
                rendiva::TRendivaServicos servico(brevanto::Connection->SessaoPadrao(),
                                                  rendiva::TAmbienteRendiva::Padrao());
                std::int64_t id = 0;
                if (!servico.EnviarEntrega(k, id)) throw std::runtime_error("program send refused");
            }
            // The time is taken before the body is copied under the lock, so that copy counts for
            // neither side.
            const double p = MsSince(t0);
            std::string corpo;
            {
                std::lock_guard<std::mutex> g(trava);
                corpo = ultimoCorpo;
            }
            t0 = Clock::now();
            floor.Enviar(total + k, url, corpo);
            const double f = MsSince(t0);
            if (k > aquecimento) {
                tp.push_back(p);
                tb.push_back(f);
            }
        }
        std::printf("send an order's delivery to the platform (fake answering at once), %d orders per side\n", pedidos);
        // Both limits are passed here, 50 ms and 1.3 times the floor. A miss ends the program with
        // exit code 2.
        const bool ok = ReportBesideFloor("  ", Median(tp), Median(tb), 50.0, 1.3);
        resultado = ok ? 0 : 2;
    }
    // The block above has already closed the bare connection. Config and Empresas hold pointers
    // into Connection, so they are released before it.
    brevanto::Config.reset();
    brevanto::Empresas.reset();
    brevanto::Connection.reset();
    return resultado;
}
