// The WMS client and the goods-checking service: the program's figures beside
// bare floors measured in the same run, against the fake WMS on 127.0.0.1
// (which answers at once and closes every connection).
//
//   1. GetProductBySku through TWmsClient (address, headers, JSON answer read
//      into the product record) beside a bare libcurl GET of the same address
//      with the same headers whose answer is read into the same record bare
//      (parsed with nlohmann-json, the five texts taken, the two UTC times
//      turned into local days with sscanf, timegm and localtime_r), as the
//      client does.  Target: at most 1.3 x the floor.
//   2. ProcessarConferencias of a new 50-item order (a fresh service on a
//      session of its own, committed) beside the same statements run through
//      the bare Firebird client API, each prepared once, plus the same HTTP
//      requests made with bare libcurl (50 product look-ups, each answer read
//      into the product record as in 1. and its id stored, the look-up of the
//      order number, the order's creation).  Targets: median under 200 ms and
//      at most 1.5 x the floor.
//
// In both, which side goes first alternates from one run to the next (in 2.
// the side that runs right after the new orders are committed is slowed).
//
// Usage: bench_wms [requests per side (default 300)] [orders per side (default 30)]
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/uAmbientePedidos.h"
#include "brevanto/uObjetosGlobais.h"
#include "clients/uWmsClientImpl.h"
#include "clients/uWmsServicos.h"
#include "db/Firebird.h"
#include "ov_api/uBundle.h"
#include "rtl/Format.h"
#include "support/BareFirebird.h"
#include "support/BenchDatabase.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"
#include "support/net/FakeHttpServer.h"

using namespace benchsupport;

namespace {

// Each order carries this many items and the catalogue holds exactly as many products, so one
// order makes both sides perform 50 look-ups.
constexpr int kItens = 50;
constexpr const char* kChave = "chave-de-bancada";
// Holds the two fields without a comma at either end; the reply that splices it in supplies the
// commas on both sides.
constexpr const char* kData = "\"createdAt\":\"2024-03-05 14:07:09\",\"updatedAt\":\"2024-03-05 14:07:09\"";

// Pads the number to five digits, so 1 gives "W00001" and 50 gives "W00050". The product rows, the
// order items and the requests must all build the code here, or the look-ups would ask for
// products the database does not hold.
std::string Produto(int i) { return rtl::Format("W%.5d", i); }

testsupport::FakeHttpReply Json(int status, std::string corpo) {
    testsupport::FakeHttpReply r;
    r.Status = status;
    r.Body = std::move(corpo);
    r.Headers.emplace_back("Content-Type", "application/json");
    return r;
}

// The fake WMS: every product exists, no order is known by number, orders
// are created with the id "o1".
testsupport::FakeHttpReply Wms(const testsupport::FakeHttpRequest& q) {
    const std::string& t = q.Target;
    if (q.Method == "GET" && t.rfind("/api/v1/products?sku=", 0) == 0) {
        // Everything after "sku=" is echoed back as both the sku and, behind "id-", the id. Asking
        // for W00001 answers with id "id-W00001", which lets the callers check that they got the
        // product they asked for.
        const std::string sku = t.substr(std::strlen("/api/v1/products?sku="));
        return Json(200, "{\"data\":[{\"id\":\"id-" + sku + "\"," + kData + ",\"sku\":\"" + sku +
                             "\",\"name\":\"PRODUTO\",\"partNumber\":\"\",\"gtin14\":\"\"}]}");
    }
    if (q.Method == "GET" && t.rfind("/api/v1/orders/by-number/", 0) == 0)
        return Json(404, "{\"message\":\"Pedido não encontrado\"}");
    // The target is compared whole, with the trailing "?". A creation request sent without it
    // would fall through to the empty 200 answer below and get no id.
    if (q.Method == "POST" && t == "/api/v1/orders?") return Json(201, "{\"data\":{\"id\":\"o1\"}}");
    return Json(200, "{}");
}

// ---------------------------------------------------------------- bare HTTP

size_t Escrever(char* d, size_t s, size_t n, void* p) {
    // libcurl may deliver one answer in several pieces, so each piece is appended. Returning any
    // count other than s * n would make libcurl abort the transfer with a write error.
    static_cast<std::string*>(p)->append(d, s * n);
    return s * n;
}

// One easy handle and two fixed header lists serve all requests of the floor. libcurl keeps only a
// pointer to a header list, so both lists live as long as the object.
struct BareHttp {
    CURL* h = curl_easy_init();
    curl_slist* getHeaders = nullptr;
    curl_slist* postHeaders = nullptr;
    // The body of the latest answer. The next call of Pedir clears it, so a caller reads it first,
    // and must not pass this same string as the body to post.
    std::string corpo;
    BareHttp() {
        getHeaders = curl_slist_append(getHeaders, (std::string("x-api-key: ") + kChave).c_str());
        // A name with nothing after the colon tells libcurl to leave that header out, so no
        // request waits for a "100 Continue".
        getHeaders = curl_slist_append(getHeaders, "Expect:");
        postHeaders = curl_slist_append(postHeaders, (std::string("x-api-key: ") + kChave).c_str());
        postHeaders = curl_slist_append(postHeaders, "Content-Type: application/json");
        postHeaders = curl_slist_append(postHeaders, "Expect:");
    }
    ~BareHttp() {
        curl_slist_free_all(getHeaders);
        curl_slist_free_all(postHeaders);
        curl_easy_cleanup(h);
    }
    // Sends a POST when a body is given and a GET when the pointer is null, leaves the answer in
    // corpo and returns the HTTP status. Only a failed transfer throws: a 404 is returned like any
    // other status, which the order-number look-up relies on.
    long Pedir(const std::string& url, const std::string* post) {
        corpo.clear();
        // Reset forgets the options of the previous request, so a GET after a POST does not
        // inherit its method or body. All options are therefore set again below.
        curl_easy_reset(h);
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_USERAGENT, wms::kWmsUserAgent);
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, post ? postHeaders : getHeaders);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Escrever);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &corpo);
        if (post) {
            curl_easy_setopt(h, CURLOPT_POST, 1L);
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(post->size()));
            // libcurl does not copy these bytes; the caller's string has to stay unchanged until
            // the transfer ends, which it does because the transfer runs before this method
            // returns.
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, post->c_str());
        }
        if (curl_easy_perform(h) != CURLE_OK) throw std::runtime_error("bare request failed");
        long code = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }
};

// The product record read bare from a GetProductBySku answer.
struct ProdutoNu {
    std::string id, sku, name, partNumber, gtin14;
    double createdAt = 0, updatedAt = 0;
};

// A field that is absent or is not a string reads as an empty text instead of raising.
std::string TextoNu(const nlohmann::json& j, const char* nome) {
    auto it = j.find(nome);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// "yyyy-mm-dd hh:nn:ss" in UTC to local days since 30/12/1899.
double DataNua(const nlohmann::json& j, const char* nome) {
    std::tm t{};
    // All six numbers must be read. A missing field arrives here as an empty text, matches none of
    // them and raises.
    if (std::sscanf(TextoNu(j, nome).c_str(), "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
                    &t.tm_min, &t.tm_sec) != 6)
        throw std::runtime_error("bare: bad date");
    // struct tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    const std::time_t instante = ::timegm(&t);
    std::tm local{};
    ::localtime_r(&instante, &local);
    // Adding the zone's offset in seconds before dividing gives local time, and 25569 is the
    // number of days from 30/12/1899 to 01/01/1970. For 2024-03-05 14:07:09 UTC the instant is day
    // 19787.5883 since 1970, so the result is 45356.5883 in a UTC zone and 45356.4633 three hours
    // west of it.
    return (static_cast<double>(instante) + static_cast<double>(local.tm_gmtoff)) / 86400.0 + 25569.0;
}

ProdutoNu LerProdutoNu(const std::string& corpo) {
    const nlohmann::json j = nlohmann::json::parse(corpo);
    auto d = j.find("data");
    // The answer wraps the product in an array. An empty one means no match and raises; otherwise
    // the first element is taken.
    if (d == j.end() || !d->is_array() || d->empty()) throw std::runtime_error("bare: no product");
    const nlohmann::json& e = d->front();
    ProdutoNu p;
    p.id = TextoNu(e, "id");
    p.createdAt = DataNua(e, "createdAt");
    p.updatedAt = DataNua(e, "updatedAt");
    p.sku = TextoNu(e, "sku");
    p.name = TextoNu(e, "name");
    p.partNumber = TextoNu(e, "partNumber");
    p.gtin14 = TextoNu(e, "gtin14");
    return p;
}

// ---------------------------------------------------------------- bare SQL

// The program's statement with each ":name" turned into "?".
std::string Posicional(const wms::sql::TLinhas& linhas) {
    std::string texto;
    for (const auto& l : linhas) texto += l + "\r\n";
    std::string out;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        // Only a colon directly followed by a letter starts a parameter; other colons are copied.
        // The name's letters, digits and underscores are skipped, so "id = :pedido_id" becomes "id
        // = ?". A name used twice yields two "?", and each position then needs a value of its own.
        if (texto[i] == ':' && i + 1 < texto.size() && std::isalpha(static_cast<unsigned char>(texto[i + 1]))) {
            out += '?';
            while (i + 1 < texto.size() &&
                   (std::isalnum(static_cast<unsigned char>(texto[i + 1])) || texto[i + 1] == '_'))
                ++i;
        } else {
            out += texto[i];
        }
    }
    return out;
}

// Reads one text column from a raw row buffer, with the offsets taken from the statement's output
// metadata. A null column gives an empty text.
std::string Varchar(const unsigned char* linha, const BareStmt& s, unsigned col) {
    const unsigned off = s.out->getOffset(&s.b.st, col);
    if (*reinterpret_cast<const short*>(linha + s.out->getNullOffset(&s.b.st, col))) return {};
    if (s.out->getType(&s.b.st, col) == SQL_VARYING) {
        // A VARCHAR is stored as a two-byte length followed by the bytes; memcpy reads that length
        // without assuming that the buffer is aligned for it.
        unsigned short n;
        std::memcpy(&n, linha + off, 2);
        return std::string(reinterpret_cast<const char*>(linha + off + 2), n);
    }
    // A fixed CHAR fills its declared length with blanks, so they are cut from the end: "UN    "
    // becomes "UN".
    std::string v(reinterpret_cast<const char*>(linha + off), s.out->getLength(&s.b.st, col));
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
}

// The floor of the second measurement: the statements and requests of sending one order, without
// the program's layers. The statements are built once with the object, so their preparation stays
// outside the timed calls of Enviar.
struct EnvioBare {
    EnvioBare(BareConnection& bare, std::string endereco) : b(bare), base(std::move(endereco)) {}
    // Members are initialised in the order of declaration, so the connection has to stand before
    // the statements that are built on it. It is only referenced and must outlive this object.
    BareConnection& b;
    std::string base;
    BareHttp http;
    BareStmt pares{b, Posicional(wms::sql::ProcessarConferencias())};
    BareStmt cab{b, Posicional(wms::sql::CabecalhoEnvio())};
    BareStmt cabAtualizacao{b, Posicional(wms::sql::CabecalhoAtualizacao())};
    BareStmt itens{b, Posicional(wms::sql::ItensEnvio())};
    BareStmt produto{b, "update produtos p set p.product_id = ? where acodproduto = ?\r\n"};
    BareStmt marca{b, Posicional(wms::sql::MarcarSeparacao(false))};
    BareStmt marcaCab{b, Posicional(wms::sql::MarcarSeparacao(true))};
    BareStmt alteracoes{b, Posicional(wms::sql::AlteracoesEnvio())};
    BareStmt atualiza{b, Posicional(wms::sql::AtualizarEnvio())};
    // The four values are the note, the status, the user and the order id. A null status falls
    // back to the order's own through coalesce. As the row comes from a select on pedidos, an
    // unknown order id inserts nothing.
    BareStmt hist{b,
                  "insert into roderad_hist\r\n(pedido_id, data_hora, observacoes, status, usuario_id)\r\nselect "
                  "id, current_timestamp, ?, coalesce(cast(? as char(1)), status), ?\r\nfrom pedidos where id = ?"};

    // In the connection's transaction; committed, and the next one started.
    void Enviar(int id) {
        pares.Numero(0, id);
        pares.Consultar();
        cab.Numero(0, id);
        cab.Consultar();
        struct Item {
            int itemId;
            std::string codigo, unidade;
            double qtde;
        };
        // The rows are gathered first because the items are gone through twice: once for the
        // look-ups and the request body, and again to mark the queue.
        std::vector<Item> lista;
        itens.Numero(0, id);
        itens.Consultar([&](const unsigned char* l) {
            int itemId;
            std::memcpy(&itemId, l + itens.out->getOffset(&b.st, 1), 4);
            long long q;
            // Column numbers start at 0. The quantity is a 64-bit integer with four implied
            // decimals, so a raw 10000 is 1.0 and 25000 would be 2.5.
            std::memcpy(&q, l + itens.out->getOffset(&b.st, 10), 8);
            lista.push_back({itemId, Varchar(l, itens, 2), Varchar(l, itens, 6), static_cast<double>(q) / 10000.0});
        });
        std::string corpo = "{\"orderNumber\":\"" + rtl::Format("DAV%.10d", id) +
                            "\",\"orderDate\":\"2024-03-05 14:07:09\",\"customerExternalId\":\"1\",\"customerName\":"
                            "\"CLIENTE DE BANCADA\",\"sellerName\":\"\",\"deliveryType\":\"DELIVERY\",\"items\":[";
        for (const Item& i : lista) {
            // The answer read into the product record, its id stored, as the service does.
            if (http.Pedir(base + "/api/v1/products?sku=" + i.codigo, nullptr) != 200)
                throw std::runtime_error("bare: product look-up failed");
            const ProdutoNu achado = LerProdutoNu(http.corpo);
            produto.Texto(0, achado.id);
            produto.Texto(1, i.codigo);
            produto.Executar();
            // Before the first item the text ends in "[", after each item in "}", so a comma is
            // written only between items.
            if (corpo.back() == '}') corpo += ',';
            corpo += "{\"itemNumber\":" + std::to_string(i.itemId) + ",\"productSku\":\"" + i.codigo +
                     "\",\"quantity\":" + std::to_string(i.qtde) + ",\"stockUnit\":\"" + i.unidade + "\"}";
        }
        corpo += "]}";
        if (http.Pedir(base + "/api/v1/orders/by-number/" + rtl::Format("DAV%.10d", id) + "?", nullptr) != 404)
            throw std::runtime_error("bare: order known");
        http.Pedir(base + "/api/v1/orders?", &corpo);
        // One mark per item with "I", then one for the header with "N": the same op_type values
        // that NovoPedido gave to the queue rows.
        for (const Item& i : lista) {
            marca.Numero(0, id);
            marca.Numero(1, i.itemId);
            marca.Texto(2, "I");
            marca.Executar();
        }
        marcaCab.Numero(0, id);
        marcaCab.Texto(1, "N");
        marcaCab.Executar();
        // commitRetaining makes the work permanent but keeps the transaction handle open, so the
        // statements that follow go on with the same b.tra.
        b.tra->commitRetaining(&b.st);
        alteracoes.Numero(0, id);
        alteracoes.Consultar();
        // The fake WMS gives every created order the id "o1", so it is written here without
        // reading the answer.
        atualiza.Texto(0, "o1");
        atualiza.Numero(1, id);
        atualiza.Executar();
        b.tra->commitRetaining(&b.st);
        hist.Texto(0, "ITENS ENVIADOS PARA CONFERÊNCIA NO SERVIDOR WMS (PEDIDO No.: " + rtl::Format("DAV%.10d", id) +
                          " (Id: o1))");
        hist.Texto(1, "P");
        hist.Numero(2, 1);
        hist.Numero(3, id);
        // Exactly one history row is expected; a count of 0 would mean that the select found no
        // order with this id.
        if (hist.ExecutarContando() != 1) throw std::runtime_error("bare history refused");
        // The queue's "I" pair then finds nothing left to change.
        cabAtualizacao.Numero(0, id);
        if (cabAtualizacao.Consultar() != 0) throw std::runtime_error("bare: changes left");
        // A full commit ends the transaction and uses up its handle, so a new one is started at
        // once for the next call. Both steps fall within the measured time.
        b.tra->commit(&b.st);
        b.tra = b.Start();
    }
};

// ---------------------------------------------------------------- data

void Preparar(db::Database& d) {
    db::Transaction tx(d);
    tx.Start();
    d.ExecuteImmediate(tx, "insert into cademp (acodemp, arazaosocial, auf) values ('01', 'LOJA', 'CE')");
    for (int i = 1; i <= kItens; ++i)
        d.ExecuteImmediate(tx,
                           rtl::Format("insert into produtos (id, acodproduto, acodempresa, adescricao, tipoproduto) "
                                       "values (%d, '%s', '01', 'PRODUTO %s', '1')",
                                       i, Produto(i), Produto(i)));
    tx.Commit();
}

// A new order with its items and picking queue, committed, as the order window leaves it.
int NovoPedido(db::Database& d) {
    // The counter lasts for the whole run, so each call makes an order that has not been sent yet.
    // The first is 101, which the requests name "DAV0000000101".
    static int id = 100;
    ++id;
    db::Transaction tx(d, {"read_committed", "rec_version", "nowait"});
    tx.Start();
    d.ExecuteImmediate(tx,
                       rtl::Format("insert into roderad (id, numero, tipo, status, acodempresa, cliente_id, "
                                   "nomecliente, dataemissao, tipo_entrega, modify) values (%d, %d, 'V', 'P', '01', 1, "
                                   "'CLIENTE DE BANCADA', '2024-03-05 14:07:09', 'E', 0)",
                                   id, id));
    // The queue gets one "N" row for the order as a whole and, in the loop, one "I" row per item.
    // With the order and its items that makes 102 inserts per call.
    d.ExecuteImmediate(tx, rtl::Format("insert into tbl_itens_separacao (pedido_id, qtde, tipo, op_type, processado, "
                                       "status) values (%d, 0, 'S', 'N', 'F', 'E')",
                                       id));
    for (int i = 1; i <= kItens; ++i) {
        d.ExecuteImmediate(tx,
                           rtl::Format("insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, qtde, "
                                       "valorunit, status, aunidade) values (%d, %d, '01', '%s', 1, 10, 'E', 'UN')",
                                       id, i, Produto(i)));
        d.ExecuteImmediate(tx, rtl::Format("insert into tbl_itens_separacao (pedido_id, item_id, acodproduto, qtde, "
                                           "tipo, op_type, processado, status) values (%d, %d, '%s', 1, 'S', 'I', 'F', "
                                           "'E')",
                                           id, i, Produto(i)));
    }
    tx.Commit();
    return id;
}

}  // namespace

int main(int argc, char** argv) {
    // Arguments below the minimum are raised to it, at least 20 requests and 5 orders. A text that
    // is not a number counts as 0 and so gives the minimum too.
    const int requisicoes = argc > 1 ? std::max(20, std::atoi(argv[1])) : 300;
    const int pedidos = argc > 2 ? std::max(5, std::atoi(argv[2])) : 30;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    testsupport::FakeHttpServer servidor(&Wms);
    auto config = core::TConfiguration::Create();
    config->SetString("server.end_point", servidor.BaseUrl());
    config->SetString("server.api_key", kChave);
    int resultado = 0;

    {
        wms::TWmsClient cliente(config, std::string());
        BareHttp bare;
        // The address comes from the client itself, so both sides request exactly the same URL.
        const std::string url = cliente.Endereco("api/v1/products", "sku=" + Produto(1));
        std::vector<double> tp, tb;
        auto programa = [&] {
            const auto t0 = Clock::now();
            // The sku is checked inside the timing on both sides, so a wrong answer stops the run
            // instead of entering the figures, and the check costs both sides alike.
            if (cliente.GetProductBySku(Produto(1)).sku != Produto(1)) throw std::runtime_error("wrong product");
            return MsSince(t0);
        };
        auto nu = [&] {
            const auto t0 = Clock::now();
            if (bare.Pedir(url, nullptr) != 200) throw std::runtime_error("bare GET failed");
            if (LerProdutoNu(bare.corpo).sku != Produto(1)) throw std::runtime_error("bare: wrong product");
            return MsSince(t0);
        };
        for (int k = 0; k < requisicoes + 10; ++k) {
            // Which side goes first alternates.
            double p = 0, f = 0;
            if (k % 2 == 0) {
                p = programa();
                f = nu();
            } else {
                f = nu();
                p = programa();
            }
            // The first ten rounds warm both sides up and are dropped: with 300 requests, 310
            // rounds run and 300 are counted.
            if (k >= 10) {
                tp.push_back(p);
                tb.push_back(f);
            }
        }
        std::printf("GetProductBySku against the fake WMS, %d requests per side\n", requisicoes);
        // A missed target only sets the exit code to 2; the second measurement still runs.
        if (!ReportBesideFloor("  ", MedianMean(tp), MedianMean(tb), 1000.0, 1.3)) resultado = 2;
    }

    testsupport::TestDatabase arquivo("bench_wms");
    {
        auto d = arquivo.Connect();
        Preparar(*d);
    }
    brevanto::Connection =
        std::make_unique<brevanto::TConnection>(ConnectionParam("user_name"), ConnectionParam("password"));
    brevanto::Connection->SetDatabaseName(arquivo.Name());
    brevanto::Connection->Conectar();
    // The program's side works as user 1, the same user id the floor writes into its history row.
    brevanto::SetProvedorUsuarioLogado([] { return 1; });
    {
        auto dados = arquivo.Connect();
        BareConnection bareDb(arquivo.Name());
        // The transaction is started before the floor is built, since building it prepares its
        // statements on this connection.
        bareDb.Begin();
        EnvioBare floor(bareDb, servidor.BaseUrl());
        std::vector<double> tp, tb;
        const int aquecimento = 3;
        for (int k = 0; k < pedidos + aquecimento; ++k) {
            // Both orders are made and committed before either clock starts, so their inserts are
            // in neither figure. Each side gets its own because sending an order changes its rows
            // and queue.
            const int idProg = NovoPedido(*dados);
            const int idBare = NovoPedido(*dados);
            auto programa = [&] {
                const auto t0 = Clock::now();
                {
                    // The session and the service live in an inner block that closes before the
                    // clock is read, so their creation and their release count towards the
                    // program's time.
                    auto sessao = brevanto::Connection->CriarSessao("read_committed\r\nrec_version\r\nnowait");
                    sessao->StartTransaction();
                    wms::TWmsConferenciaMercadoriasServicos servico(sessao, config, std::string());
                    if (!servico.ProcessarConferencias(idProg)) throw std::runtime_error("nothing sent");
                    sessao->Commit();
                }
                return MsSince(t0);
            };
            auto bare = [&] {
                const auto t0 = Clock::now();
                floor.Enviar(idBare);
                return MsSince(t0);
            };
            // Which side goes first alternates: the first follows the new
            // orders' commit straight away.
            double p = 0, f = 0;
            if (k % 2 == 0) {
                p = programa();
                f = bare();
            } else {
                f = bare();
                p = programa();
            }
            if (k >= aquecimento) {
                tp.push_back(p);
                tb.push_back(f);
            }
        }
        std::printf("ProcessarConferencias of a new %d-item order, %d orders per side\n", kItens, pedidos);
        if (!ReportBesideFloor("  ", Median(tp), Median(tb), 200.0, 1.5)) resultado = 2;
    }
    // The global connection is released here, while the test database declared above it in main
    // still exists.
    brevanto::Connection.reset();
    curl_global_cleanup();
    return resultado;
}
