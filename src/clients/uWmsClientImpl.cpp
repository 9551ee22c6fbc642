/*
 * Client of the WMS service for products, product images, orders and order checkings. An operation
 * builds its path, lets TMapper write the JSON body where there is one, and sends it through
 * Enviar, which logs, calls aoRequisitar_, runs the exchange and turns a status outside 200-299
 * into an exception. Dados then takes the "data" member out of the answer and TMapper turns it
 * into a struct, with dates moved from UTC to the mapper's zone. Login takes its own path, because
 * it judges the answer by its content. The constructor prepares the log, address, key and HTTP
 * options that the operations share.
 */
#include "uWmsClientImpl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>

#include "net/Http.h"
#include "net/Json.h"
#include "net/Mime.h"
#include "net/NetErrors.h"
#include "net/TextoPar.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "ov_api/uUtils.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uWmsUtils.h"

namespace wms {

using Json = TMapper::Json;

namespace {

constexpr const char* kForaDoAr = "O servidor WMS (Fotos, Separação e Conferência) está fora do ar";
constexpr const char* kErroOperacao = "Ocorreu um erro executando a operação";
constexpr const char* kErroPatch = "Ocorreu um erro executando a operação PATCH";
// Limit applied by UploadProductImages: entries after the seventh are left out without an error.
// UploadProductImage does not compare its number with it.
constexpr int kMaxImagens = 7;

// Texto ends in a call to this function with no return after it, so it must keep throwing on every
// path.
[[noreturn]] void Forma(const std::string& onde, const std::string& esperado) {
    throw net::EJSONParseError(
        rtl::Format("O WMS respondeu num formato inesperado: %s deveria ser %s", onde, esperado));
}

// Mappers call this before reading members. On a value that is not an object, find yields end()
// and every member would read as absent, so a list could pass for a login answer with empty
// tokens. The same reference comes back, which lets CreateOrder wrap it around an argument.
const Json& Objeto(const Json& j, const char* nome) {
    if (!j.is_object()) Forma(nome, "um objeto");
    return j;
}

// The text of a member: a string as it is, a number or boolean as its JSON
// text, absent or null as "".
std::string Texto(const Json& j, const char* nome) {
    auto it = j.find(nome);
    if (it == j.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number() || it->is_boolean()) return it->dump();
    // Objects and lists end up here, since they have no plain text form.
    Forma(nome, "um texto");
}

// Absent or null counts as 0, but a number sent as a string, such as "2.5" in quotes, is refused.
double Numero(const Json& j, const char* nome) {
    auto it = j.find(nome);
    if (it == j.end() || it->is_null()) return 0;
    if (!it->is_number()) Forma(nome, "um número");
    return it->get<double>();
}

// Reads a required date: absent, null and blank all raise the same error, because Texto turns the
// first two into "". Use DataOpcional where the service may leave the date out.
rtl::TDateTime Data(const Json& j, const char* nome, std::string_view zona) {
    const std::string texto = Texto(j, nome);
    if (rtl::Trim(texto).empty())
        throw net::EJSONParseError(rtl::Format("O WMS respondeu sem a data em %s", std::string(nome)));
    rtl::TDateTime d = 0;
    try {
        d = WmsTextToDateTime(texto);
    } catch (const rtl::EConvertError&) {
        // The conversion error is replaced by one that names the member; the offending text is cut
        // to 40 bytes so a long value cannot flood the message.
        throw net::EJSONParseError(
            rtl::Format("O WMS respondeu uma data inválida em %s: \"%s\"", std::string(nome), texto.substr(0, 40)));
    }
    // The parsed date is taken as UTC and converted here, so the callers store local time and must
    // not convert it again.
    return UtcToLocal(d, zona);
}

// Only an absent or null member gives no date. An empty string goes on to Data and raises.
std::optional<rtl::TDateTime> DataOpcional(const Json& j, const char* nome, std::string_view zona) {
    auto it = j.find(nome);
    if (it == j.end() || it->is_null()) return std::nullopt;
    return Data(j, nome, zona);
}

// Keeps "not sent" apart from "sent empty": null gives no value, while "" gives an empty text.
std::optional<std::string> TextoOpcional(const Json& j, const char* nome) {
    auto it = j.find(nome);
    if (it == j.end() || it->is_null()) return std::nullopt;
    return Texto(j, nome);
}

// The result refers into j, or to a shared empty object that lives as long as the program, so it
// must not outlive j. An absent member reads as an object without members; a list or a text
// raises.
const Json& Membro(const Json& j, const char* nome) {
    static const Json vazio = Json::object();
    auto it = j.find(nome);
    if (it == j.end() || it->is_null()) return vazio;
    if (!it->is_object()) Forma(nome, "um objeto");
    return *it;
}

// A JSON list with one object per element, each filled in by preencher.
template <class C, class F>
Json ListaDeObjetos(const C& elementos, F preencher) {
    // Starting from an array makes an empty input come out as [] and not as null.
    Json lista = Json::array();
    for (const auto& i : elementos) {
        Json e = Json::object();
        preencher(e, i);
        lista.push_back(std::move(e));
    }
    return lista;
}

// The customer members shared by the order's create and update bodies.
template <class R>
void CamposDoCliente(Json& j, const R& r) {
    j["customerExternalId"] = r.customerExternalId;
    j["customerName"] = r.customerName;
    j["sellerName"] = r.sellerName;
    j["deliveryType"] = r.deliveryType;
}

// Compares the type without its parameters and case: "Application/JSON; charset=utf-8" matches.
// Without a ";" find returns npos and substr takes the whole text.
bool TipoJson(const std::string& contentType) {
    std::string t = rtl::Trim(contentType.substr(0, contentType.find(';')));
    for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return t == "application/json";
}

// A string is taken without its quotes; dump would keep them and the escapes.
std::string TextoDeElemento(const Json& e) { return e.is_string() ? e.get<std::string>() : e.dump(); }

// Whether a "webserver.ssl.options" key asked for less than verified TLS 1.2
// has been logged in this run.
std::atomic<bool> tlsAvisado{false};

// Creates the log file owner-only (or narrows an existing one) before the
// logger first writes to it.
void PrepararArquivoLog(const std::string& arquivo) {
    // O_EXCL makes the open succeed only for a new file, which then has its narrow mode from the
    // first moment and gets the UTF-8 mark exactly once. An existing file fails the open and goes
    // on to chmod, its content untouched.
    int fd = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        static constexpr char kBom[] = "\xEF\xBB\xBF";
        ssize_t escrito = ::write(fd, kBom, 3);
        (void)escrito;
        ::close(fd);
        return;
    }
    ::chmod(arquivo.c_str(), 0600);
}

std::shared_ptr<core::ILogger> CriarLoggerWms() {
    const std::string arquivo = ArquivoLogWms();
    PrepararArquivoLog(arquivo);
    // The level comes from the program's "logger.conf" (ERROR when it says nothing).
    std::string nivel = "ERROR";
    const std::string conf = core::GetExeDir() + "logger.conf";
    if (rtl::FileExists(conf)) {
        try {
            auto lido = core::TConfiguration::Create();
            lido->LoadFromFile(conf);
            nivel = lido->GetStringDef("level", nivel);
            // The converted level is not used. The call is here so that a name it refuses by an
            // exception falls back to ERROR below, before the logger is configured with it.
            core::StrToLogLevel(nivel);
        } catch (const std::exception&) {
            // Needed because nivel may already hold the refused text from the file.
            nivel = "ERROR";
        }
    }
    auto config = core::TConfiguration::Create();
    config->SetString("level", nivel);
    config->SetString("appender", "FileAppender");
    config->SetString("appender.FileAppender.FileName", arquivo);
    return std::make_shared<core::TLogger>(config);
}

}  // namespace

// Sits beside the executable, so that directory must be writable for the log to be created.
std::string ArquivoLogWms() { return core::GetExeDir() + "wms.log"; }

// Encodes one value, not a whole address: separators are escaped too, so "A/1" becomes "A%2F1" and
// stays a single path segment. "%" is escaped as well, so a text must pass through here only once;
// "a%20b" would become "a%2520b".
std::string CodificarUrl(std::string_view texto) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(texto.size());
    for (unsigned char ch : texto) {
        if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += kHex[ch >> 4];
            out += kHex[ch & 15];
        }
    }
    return out;
}

// ============================================================ TMapper

Json TMapper::LoginRequestToJson(const TWmsLoginRequest& r) {
    Json j = Json::object();
    j["login"] = r.login;
    j["password"] = r.password;
    return j;
}

// The date 0 is a dummy, and the converted result is dropped. An empty zone skips the check.
TMapper::TMapper(std::string zona) : zona_(std::move(zona)) {
    if (!zona_.empty()) UtcToLocal(0, zona_);  // an unknown name is refused now
}

// Missing tokens come out as empty texts, not as an error; only a value that is not an object is
// refused.
TWmsLoginResponse TMapper::JsonToLoginResponse(const Json& j) {
    Objeto(j, "data");
    TWmsLoginResponse r;
    r.token = Texto(j, "token");
    r.refreshToken = Texto(j, "refreshToken");
    return r;
}

Json TMapper::CreateProductRequestToJson(const TWmsCreateProductRequest& r) {
    Json j = Json::object();
    j["sku"] = r.sku;
    j["name"] = r.name;
    j["partNumber"] = r.partNumber;
    j["gtin14"] = r.gtin14;
    return j;
}

// Writes only the fields that are set, so an unset one is missing from the body rather than null.
// A field set to "" is sent as "", and a request with nothing set gives {}.
Json TMapper::UpdateProductRequestToJson(const TWmsUpdateProductRequest& r) {
    Json j = Json::object();
    if (r.sku) j["sku"] = *r.sku;
    if (r.name) j["name"] = *r.name;
    if (r.partNumber) j["partNumber"] = *r.partNumber;
    if (r.gtin14) j["gtin14"] = *r.gtin14;
    return j;
}

// Both dates are required: an answer without createdAt or updatedAt is refused, while the other
// members fall back to "".
TWmsProduct TMapper::JsonToProduct(const Json& j) const {
    Objeto(j, "product");
    TWmsProduct p;
    p.id = Texto(j, "id");
    p.createdAt = Data(j, "createdAt", zona_);
    p.updatedAt = Data(j, "updatedAt", zona_);
    p.sku = Texto(j, "sku");
    p.name = Texto(j, "name");
    p.partNumber = Texto(j, "partNumber");
    p.gtin14 = Texto(j, "gtin14");
    return p;
}

Json TMapper::CreateOrderRequestToJson(const TWmsCreateOrderRequest& r) {
    Json j = Json::object();
    j["orderNumber"] = r.orderNumber;
    j["orderDate"] = DateTimeToWmsText(r.orderDate);
    CamposDoCliente(j, r);
    j["items"] = ListaDeObjetos(r.items, [](Json& e, const auto& i) {
        e["itemNumber"] = i.itemNumber;
        e["productSku"] = i.productSku;
        e["quantity"] = i.quantity;
        e["stockUnit"] = i.stockUnit;
    });
    return j;
}

// Each item carries its own operation, under "itemsChanges", where the create body has a plain
// "items" list.
Json TMapper::UpdateOrderRequestToJson(const TWmsUpdateOrderRequest& r) {
    Json j = Json::object();
    CamposDoCliente(j, r);
    j["itemsChanges"] = ListaDeObjetos(r.items, [](Json& e, const auto& i) {
        e["operation"] = i.operation;
        // As a double the number is written with a decimal part: item 3 goes out as 3.0.
        e["itemNumber"] = static_cast<double>(i.itemNumber);
        e["productSku"] = i.productSku;
        e["quantity"] = i.quantity;
        e["stockUnit"] = i.stockUnit;
    });
    return j;
}

TWmsOrder TMapper::JsonToOrder(const Json& j) const {
    Objeto(j, "order");
    TWmsOrder o;
    o.id = Texto(j, "id");
    o.orderNumber = Texto(j, "orderNumber");
    o.createdAt = Data(j, "createdAt", zona_);
    o.updatedAt = Data(j, "updatedAt", zona_);
    o.orderDate = Data(j, "orderDate", zona_);
    o.customerExternalId = Texto(j, "customerExternalId");
    o.customerName = Texto(j, "customerName");
    o.sellerName = Texto(j, "sellerName");
    o.deliveryType = Texto(j, "deliveryType");
    return o;
}

Json TMapper::CreateOrderCheckingRequestToJson(const TWmsCreateOrderCheckingRequest& r) {
    Json j = Json::object();
    j["orderNumber"] = r.orderNumber;
    j["orderCheckingType"] = r.orderCheckingType;
    j["items"] = ListaDeObjetos(r.items, [](Json& e, const auto& i) {
        e["orderItemNumber"] = i.orderItemNumber;
        e["productSku"] = i.productSku;
        e["quantity"] = i.quantity;
        e["stockUnit"] = i.stockUnit;
        e["notes"] = i.notes;
    });
    return j;
}

TWmsCreateOrderCheckingResponse TMapper::JsonToCreateOrderCheckingResponse(const Json& j) {
    Objeto(j, "data");
    return {Texto(j, "id")};
}

// The start, cancel and finish members stay unset while the service sends null for them. createdAt
// and updatedAt are required, both here and in the nested order.
TWmsOrderChecking TMapper::JsonToOrderChecking(const Json& j) const {
    Objeto(j, "orderChecking");
    TWmsOrderChecking c;
    c.id = Texto(j, "id");
    c.createdAt = Data(j, "createdAt", zona_);
    c.updatedAt = Data(j, "updatedAt", zona_);
    c.orderCheckingType = Texto(j, "orderCheckingType");
    c.status = Texto(j, "status");
    c.startedAt = DataOpcional(j, "startedAt", zona_);
    c.startedBy = TextoOpcional(j, "startedBy");
    c.canceledAt = DataOpcional(j, "canceledAt", zona_);
    c.canceledBy = TextoOpcional(j, "canceledBy");
    c.cancelationReason = TextoOpcional(j, "cancelationReason");
    c.finishedAt = DataOpcional(j, "finishedAt", zona_);
    auto itens = j.find("items");
    // No list, or null, leaves the items empty; any other kind of value that is not a list raises.
    if (itens != j.end() && !itens->is_null()) {
        if (!itens->is_array()) Forma("items", "uma lista");
        for (const auto& e : *itens) {
            Objeto(e, "item");
            TWmsOrderCheckingItem i;
            i.id = Texto(e, "id");
            i.quantity = Numero(e, "quantity");
            i.stockUnit = Texto(e, "stockUnit");
            i.checkedQuantity = Numero(e, "checkedQuantity");
            i.notes = Texto(e, "notes");
            // An absent product reaches JsonToProduct as an empty object and is refused there for
            // lack of createdAt, so one such item fails the whole checking.
            i.product = JsonToProduct(Membro(e, "product"));
            c.items.push_back(std::move(i));
        }
    }
    // An absent order likewise becomes an empty object, and the first Data call below raises on
    // it.
    const Json& o = Membro(j, "order");
    c.order.id = Texto(o, "id");
    c.order.createdAt = Data(o, "createdAt", zona_);
    c.order.updatedAt = Data(o, "updatedAt", zona_);
    c.order.orderDate = Data(o, "orderDate", zona_);
    c.order.orderNumber = Texto(o, "orderNumber");
    c.order.customerExternalId = Texto(o, "customerExternalId");
    c.order.customerName = Texto(o, "customerName");
    c.order.sellerName = Texto(o, "sellerName");
    return c;
}

// ============================================================ TWmsClient

namespace {

// The "data" member of an answer body (null when absent).
Json Dados(const std::string& corpo) {
    // Refuses a text that is not JSON, or nested deeper than any answer of
    // the service, before it is walked.
    if (rtl::Trim(corpo).empty()) throw net::EJSONParseError("O WMS não respondeu nada");
    // Parsed with the library's default type because that is what ParseJson returns; the
    // conversion to Json waits until the member is known.
    nlohmann::json j;
    try {
        j = net::ParseJson(corpo);
    } catch (const net::EJSONParseError&) {
        if (net::JsonAninhadoAlemDe(corpo)) throw;  // said in its own words
        // The parser's own text is not for the clerk.
        throw net::EJSONParseError("O WMS respondeu algo que não é JSON válido");
    }
    // A bare list or text at the top level is refused even if it is valid JSON, since the payload
    // has to sit under "data".
    if (!j.is_object()) Forma("a resposta", "um objeto");
    // Only the member taken is turned into the client's kind of value.
    auto it = j.find("data");
    // The null given for an absent member is judged by the callers: Lista reads it as no elements,
    // PrimeiroProduto as not found, and the mappers' Objeto check refuses it.
    return it == j.end() ? Json() : Json(*it);
}

// One exchange; a transport failure reads as the server being down.
net::THttpResponse Executar(net::THttpClient& http, const char* metodo, const std::string& url,
                            const std::string& corpo, const net::THttpHeaders& cabecalhos) {
    // Only these three transport errors are reworded; any other exception passes through
    // unchanged. Shared by Enviar and Login, and the status is left for them to judge.
    try {
        return http.Execute(metodo, url, corpo, cabecalhos);
    } catch (const net::ESocketError&) {
        throw rtl::Exception(kForaDoAr);
    } catch (const net::EConnectTimeout&) {
        throw rtl::Exception(kForaDoAr);
    } catch (const net::EReadTimeout&) {
        throw rtl::Exception(kForaDoAr);
    }
}

// Maps each element of "data" in order. A "data" that is absent or not a list gives an empty
// vector, but an element that mapear refuses raises and the whole list is lost.
template <class T, class F>
std::vector<T> Lista(const std::string& corpo, F mapear) {
    std::vector<T> lista;
    Json d = Dados(corpo);
    if (!d.is_array()) return lista;
    lista.reserve(d.size());
    for (const auto& e : d) lista.push_back(mapear(e));
    return lista;
}

}  // namespace

// The mapper is built before the body runs, so an unknown zone fails before the log file is
// touched. The logger comes next because the address check already writes to it. A null
// configuration leaves the settings empty and therefore ends in the missing address error.
TWmsClient::TWmsClient(const std::shared_ptr<core::IBundle>& configuracao, std::string zona)
    : configuracao_(core::TConfiguration::Create()), mapper_(std::move(zona)) {
    if (configuracao) configuracao_->Assign(configuracao);
    logger_ = CriarLoggerWms();
    if (!configuracao_->ContainsKey("server.end_point")) {
        logger_->Error("Erro: ApiEndPoint não informado");
        throw core::EValidationError("Informe um endereço web válido nas configurações do sistema e tente novamente");
    }
    base_ = configuracao_->GetString("server.end_point");
    if (!base_.empty() && base_.back() == '/') base_.pop_back();
    if (!configuracao_->ContainsKey("server.api_key"))
        throw core::EValidationError("O token de acesso (api_key), não foi informado. Verifique e tente novamente");
    apiKey_ = configuracao_->GetString("server.api_key");

    net::THttpOptions o;
    o.UserAgent = kWmsUserAgent;
    o.Headers = {{"x-api-key", apiKey_}};
    o.ConnectTimeoutMs = 3000;
    o.ReadTimeoutMs = configuracao_->GetIntegerDef("server.read_timeout", 30000);
    // Zero or a negative setting falls back to 30 seconds and does not mean waiting without limit.
    if (o.ReadTimeoutMs <= 0) o.ReadTimeoutMs = 30000;
    // A peer that dribbles its answer is bounded too: the whole request within that time.
    o.TotalTimeoutMs = o.ReadTimeoutMs;
    // The key goes only over TLS: a plain address is refused in words.
    o.SomenteHttps = true;
    o.ConfiguracaoEndereco = "O endereço do servidor WMS nos parâmetros da empresa (end_point_wms)";
    // A 3xx answer is therefore not followed, and Enviar treats it as a failing status.
    o.FollowRedirects = false;
    // Error answers must come back as responses: Enviar reads the server's message from their
    // body, and Login ignores the status altogether.
    o.RaiseOnErrorStatus = false;
    o.AcceptCompressed = false;
    o.CaFile = configuracao_->GetStringDef("webserver.ssl.ca_file", "");
    http_ = std::make_unique<net::THttpClient>(std::move(o));

    // TLS is always verified TLS 1.2 or later; older settings are noted once.
    const std::string versao = configuracao_->GetStringDef("webserver.ssl.options.version", "sslvSSLv2");
    const std::string modo = configuracao_->GetStringDef("webserver.ssl.options.mode", "sslmUnassigned");
    const bool versaoMenor = versao != "sslvTLSv1_2";
    const bool modoOutro = modo != "sslmUnassigned" && modo != "sslmClient";
    // A missing version setting counts as an older one through its default above. exchange returns
    // the previous value, so among several clients, even on different threads, only the first one
    // logs; && keeps the flag untouched when there is nothing to report.
    if ((versaoMenor || modoOutro) && !tlsAvisado.exchange(true))
        logger_->WarnFmt(
            "Configuração TLS ignorada (versão %s, modo %s): usando TLS 1.2 ou superior com verificação do servidor",
            {versao, modo});
}

TWmsClient::~TWmsClient() = default;

// Every ";" in the query becomes "&", so values must be encoded before they get here: an encoded
// ";" is "%3B" and survives. An empty query still leaves the "?" at the end.
std::string TWmsClient::Endereco(const std::string& caminho, const std::string& consulta) const {
    std::string q = consulta;
    for (char& ch : q)
        if (ch == ';') ch = '&';
    return rtl::Format("%s/%s?%s", base_, caminho, q);
}

// Returns the body of a 2xx answer, which may be empty, and throws for any other status.
// tipoConteudo is used only for Multipart, where it carries the boundary. Bodies of POST and PATCH
// are logged at level All; for an upload only the address is logged.
std::string TWmsClient::Enviar(TRemetente remetente, const std::string& url, const std::string& corpo,
                               const std::string& tipoConteudo) {
    const char* metodo = "POST";
    switch (remetente) {
        case TRemetente::Post:
            logger_->DebugFmt("Realizando requisição POST em: %s", {url});
            logger_->Log(core::LogLevel::All, rtl::Format("Conteúdo: %s", corpo));
            break;
        case TRemetente::Get:
            metodo = "GET";
            logger_->DebugFmt("Realizando requisição GET em: %s", {url});
            break;
        case TRemetente::Delete:
            metodo = "DELETE";
            logger_->DebugFmt("Realizando requisição DELETE em: %s", {url});
            break;
        case TRemetente::Patch:
            metodo = "PATCH";
            logger_->DebugFmt("Realizando requisição PATCH em: %s", {url});
            logger_->Log(core::LogLevel::All, rtl::Format("Conteúdo: %s", corpo));
            break;
        case TRemetente::Multipart:
            logger_->DebugFmt("Realizando requisição Post em: %s, conteúdo: multipart/form-data", {url});
            break;
    }
    net::THttpHeaders cabecalhos;
    if (remetente == TRemetente::Post || remetente == TRemetente::Patch)
        cabecalhos.emplace_back("Content-Type", "application/json");
    else if (remetente == TRemetente::Multipart)
        cabecalhos.emplace_back("Content-Type", tipoConteudo);

    // Called just before the exchange, outside any try, so an exception from it stops the request.
    if (aoRequisitar_) aoRequisitar_();
    const net::THttpResponse resposta = Executar(*http_, metodo, url, corpo, cabecalhos);
    if (resposta.StatusCode >= 200 && resposta.StatusCode <= 299) return resposta.Body;

    // A failing status: the server's message (and detail) when it sent JSON.
    const bool patchOuDelete = remetente == TRemetente::Patch || remetente == TRemetente::Delete;
    // Starting text, kept if the answer is empty, not JSON or without a usable message.
    std::string mensagem = remetente == TRemetente::Patch ? kErroPatch : kErroOperacao;
    if (!resposta.Body.empty() && TipoJson(resposta.Header("Content-Type"))) {
        try {
            Json j = net::ParseJson(resposta.Body);
            if (j.is_object()) {
                // Without a message of its own the fallback text stands.
                const std::string doServidor = Texto(j, "message");
                if (!rtl::Trim(doServidor).empty()) mensagem = doServidor;
                auto d = j.find("detail");
                // A list puts each element on its own line: message "Falha" with detail ["a","b"]
                // gives "Falha", "a" and "b", each followed by CR LF. Other kinds of detail, such
                // as an object, are ignored.
                if (d != j.end() && d->is_array()) {
                    mensagem += "\r\n";
                    for (const auto& e : *d) mensagem += TextoDeElemento(e) + "\r\n";
                } else if (d != j.end() && d->is_string()) {
                    mensagem += "\r\n" + d->get<std::string>();
                    // With a string detail, POST and Multipart messages end without a line break;
                    // the other three get one.
                    if (patchOuDelete || remetente == TRemetente::Get) mensagem += "\r\n";
                }
            }
        } catch (const std::exception&) {
            // Not JSON after all: the fallback text stands.
        }
    }
    // However much the server wrote, the message stays readable.
    mensagem = net::TextoDoPar(mensagem);
    // Throws on every path. Only a plain POST has its status turned into specific types; the same
    // 404 on a GET, or on an image upload, is an EWmsHttpError carrying the code, so callers must
    // catch by operation.
    auto lancar = [&]() {
        if (remetente == TRemetente::Post) {
            switch (resposta.StatusCode) {
                case 422:
                    throw EInvalidOperation(mensagem);
                case 400:
                    throw EInvalidArgument(mensagem);
                case 401:
                case 403:
                    throw core::ESecurityError(mensagem);
                case 404:
                    throw core::ERecNotFoundError(mensagem);
                default:
                    break;
            }
        }
        throw EWmsHttpError(mensagem, resposta.StatusCode);
    };
    // DELETE failures are also logged. The bare throw passes on the original exception with its
    // type and status.
    if (remetente == TRemetente::Delete) {
        try {
            lancar();
        } catch (const std::exception& e) {
            logger_->ErrorFmt("Erro ao executar DELETE: %s", {std::string(e.what())});
            throw;
        }
    }
    lancar();
    // Not reached, since lancar throws; it only completes the function's return type.
    return {};
}

std::string TWmsClient::Post(const std::string& caminho, const std::string& consulta, const std::string& corpo) {
    return Enviar(TRemetente::Post, Endereco(caminho, consulta), corpo);
}

std::string TWmsClient::Get(const std::string& caminho, const std::string& consulta) {
    return Enviar(TRemetente::Get, Endereco(caminho, consulta), {});
}

// A failure leaves as an exception, so callers get true or nothing.
bool TWmsClient::Delete(const std::string& caminho) {
    Enviar(TRemetente::Delete, Endereco(caminho), {});
    return true;
}

std::string TWmsClient::Patch(const std::string& caminho, const std::string& corpo) {
    return Enviar(TRemetente::Patch, Endereco(caminho), corpo);
}

namespace {
// Fills the single %s of a path with an encoded value: "api/v1/products/%s" with "A/1" gives
// "api/v1/products/A%2F1". Paths with two values call Format and encode each one themselves.
std::string P(const std::string& formato, const std::string& valor) {
    return rtl::Format(formato, CodificarUrl(valor));
}
}  // namespace

// Does not use Enviar, so aoRequisitar_ is not called, the HTTP status is not checked and the
// body, which holds the password, is not logged here. Transport failures still read as the server
// being down.
TWmsLoginResponse TWmsClient::Login(const TWmsLoginRequest& request) {
    const std::string url = base_ + "/api/v1/login";
    const std::string corpo = TMapper::LoginRequestToJson(request).dump();
    logger_->DebugFmt("Realizando requisição POST em: %s", {url});
    const net::THttpResponse resposta = Executar(*http_, "POST", url, corpo, {{"Content-Type", "application/json"}});
    // Judged by its envelope, not by its status.
    Json j;
    try {
        j = net::ParseJson(resposta.Body);
    } catch (const std::exception&) {
        throw rtl::Exception("O servidor de atualizações não retornou os dados esperados");
    }
    if (!j.is_object()) throw rtl::Exception("O servidor de atualizações não retornou os dados esperados");
    auto sc = j.find("statusCode");
    if (sc != j.end() && !sc->is_null()) {
        // The code may come as a number or as text: 0 and "0" both pass, and a text that is not a
        // number becomes -1 and is reported as an error. An absent or null code is accepted too.
        const int codigo = sc->is_number() ? sc->get<int>() : rtl::StrToIntDef(TextoDeElemento(*sc), -1);
        if (codigo != 0)
            throw rtl::Exception(
                rtl::Format("Ocorreu um erro tentando realizar operação: \r\nCódigo: %d \r\nMensagem: %s", codigo,
                            net::TextoDoPar(Texto(j, "message"))));
    }
    auto d = j.find("data");
    if (d != j.end() && d->is_array() && d->empty()) throw rtl::Exception("A lista de objetos retornou vazio");
    // An absent "data" gives empty tokens; null or a filled list is refused by the mapper.
    return TMapper::JsonToLoginResponse(d == j.end() ? Json::object() : *d);
}

TWmsCreateProductResponse TWmsClient::CreateProduct(const TWmsCreateProductRequest& request) {
    return mapper_.JsonToProduct(
        Dados(Post("api/v1/products", {}, TMapper::CreateProductRequestToJson(request).dump())));
}

// The answer's body is dropped, so a caller that needs the stored product has to read it again.
void TWmsClient::UpdateProduct(const std::string& id, const TWmsUpdateProductRequest& request) {
    Patch(P("api/v1/products/%s", id), TMapper::UpdateProductRequestToJson(request).dump());
}

bool TWmsClient::DeleteProduct(const std::string& id) { return Delete(P("api/v1/products/%s", id)); }

TWmsProduct TWmsClient::GetProduct(const std::string& id) {
    return mapper_.JsonToProduct(Dados(Get(P("api/v1/products/%s", id))));
}

TWmsProducts TWmsClient::GetProducts() {
    return Lista<TWmsProduct>(Get("api/v1/products"), [this](const Json& e) { return mapper_.JsonToProduct(e); });
}

// The search answers with a list and the first element wins when several match. No match is raised
// as ERecNotFoundError, whereas a 404 status from the same call is an EWmsHttpError.
TWmsProduct TWmsClient::PrimeiroProduto(const std::string& consulta) {
    Json d = Dados(Get("api/v1/products", consulta));
    if (!d.is_array() || d.empty()) throw core::ERecNotFoundError("Produto não encontrado");
    return mapper_.JsonToProduct(d.front());
}

// The value is encoded before it joins the query, so a "&" or ";" in a code cannot start another
// parameter.
TWmsProduct TWmsClient::GetProductBySku(const std::string& sku) { return PrimeiroProduto("sku=" + CodificarUrl(sku)); }

TWmsProduct TWmsClient::GetProductByPartNumber(const std::string& partNumber) {
    return PrimeiroProduto("partNumber=" + CodificarUrl(partNumber));
}

TWmsProduct TWmsClient::GetProductByGtin14(const std::string& gtin14) {
    return PrimeiroProduto("gtin14=" + CodificarUrl(gtin14));
}

// Returns the JSON text of "data", not image bytes. width is sent only for a thumbnail and is
// otherwise ignored.
std::string TWmsClient::GetProductImage(const std::string& id, int imageNumber, const std::string& format, int width,
                                        bool thumbnail) {
    const std::string caminho = rtl::Format("api/v1/products/%s/images/%d", CodificarUrl(id), imageNumber);
    const std::string consulta = thumbnail ? rtl::Format("format=%s&width=%d", CodificarUrl(format), width)
                                           : rtl::Format("format=%s", CodificarUrl(format));
    Json d = Dados(Get(caminho, consulta));
    // An answer without "data" comes back as the text {} and not as an error; a list or a plain
    // value raises.
    if (d.is_null()) d = Json::object();
    if (!d.is_object()) Forma("data", "um objeto");
    return d.dump();
}

std::string TWmsClient::CreateOrder(const TWmsCreateOrderRequest& request) {
    Json d = Dados(Post("api/v1/orders", {}, TMapper::CreateOrderRequestToJson(request).dump()));
    // An answer without an id gives an empty text, so the caller should not take the return as
    // proof of an id.
    return Texto(Objeto(d, "data"), "id");
}

void TWmsClient::DeleteOrder(const std::string& id) { Delete(P("api/v1/orders/%s", id)); }

TWmsGetOrdersResponse TWmsClient::GetOrders() {
    return Lista<TWmsOrder>(Get("api/v1/orders"), [this](const Json& e) { return mapper_.JsonToOrder(e); });
}

TWmsOrder TWmsClient::GetOrder(const std::string& id) {
    return mapper_.JsonToOrder(Dados(Get(P("api/v1/orders/%s", id))));
}

TWmsOrder TWmsClient::GetOrderByNumber(const std::string& orderNumber) {
    return mapper_.JsonToOrder(Dados(Get(P("api/v1/orders/by-number/%s", orderNumber))));
}

bool TWmsClient::UpdateOrder(const std::string& id, const TWmsUpdateOrderRequest& request) {
    Patch(P("api/v1/orders/%s", id), TMapper::UpdateOrderRequestToJson(request).dump());
    return true;
}

bool TWmsClient::UpdateOrderByNumber(const std::string& orderNumber, const TWmsUpdateOrderRequest& request) {
    Patch(P("api/v1/orders/by-number/%s", orderNumber), TMapper::UpdateOrderRequestToJson(request).dump());
    return true;
}

// The order calls below carry everything in the path, with empty query and body. Their answer is
// dropped; only a failing status matters, raised with the types Enviar uses for POST.
void TWmsClient::LockOrder(const std::string& id) { Post(P("api/v1/orders/%s/lock", id), {}, {}); }
void TWmsClient::LockOrderByNumber(const std::string& n) { Post(P("api/v1/orders/by-number/%s/lock", n), {}, {}); }
void TWmsClient::UnlockOrder(const std::string& id) { Post(P("api/v1/orders/%s/unlock", id), {}, {}); }
void TWmsClient::UnlockOrderByNumber(const std::string& n) { Post(P("api/v1/orders/by-number/%s/unlock", n), {}, {}); }
void TWmsClient::CancelOrder(const std::string& id) { Post(P("api/v1/orders/%s/cancel", id), {}, {}); }
void TWmsClient::CancelOrderByNumber(const std::string& n) { Post(P("api/v1/orders/by-number/%s/cancel", n), {}, {}); }

TWmsCreateOrderCheckingResponse TWmsClient::CreateOrderChecking(const TWmsCreateOrderCheckingRequest& request) {
    Json d = Dados(Post("api/v1/order-checkings", {}, TMapper::CreateOrderCheckingRequestToJson(request).dump()));
    return TMapper::JsonToCreateOrderCheckingResponse(d);
}

// Sends the same request as DeleteOrder.
void TWmsClient::RemoveOrder(const std::string& id) { Delete(P("api/v1/orders/%s", id)); }

TWmsGetOrdersCheckingsResponse TWmsClient::GetOrderCheckings(const std::string& query) {
    // Each name and value is encoded; "&" or ";" still join the pairs.
    std::string consulta;
    std::size_t inicio = 0;
    // "a=x y;;b=c=d" becomes "a=x%20y&b=c%3Dd": empty pairs are skipped, and only the first "=" of
    // a pair separates, later ones being part of the value. The values must arrive unencoded, or
    // their "%" is escaped again.
    while (inicio <= query.size()) {
        std::size_t fim = query.find_first_of("&;", inicio);
        if (fim == std::string::npos) fim = query.size();
        const std::string par = query.substr(inicio, fim - inicio);
        if (!par.empty()) {
            if (!consulta.empty()) consulta += '&';
            const auto igual = par.find('=');
            consulta += igual == std::string::npos
                            ? CodificarUrl(par)
                            : CodificarUrl(par.substr(0, igual)) + "=" + CodificarUrl(par.substr(igual + 1));
        }
        // When no separator is left fim is the query's size, so this step goes past it and ends
        // the loop.
        inicio = fim + 1;
    }
    return Lista<TWmsOrderChecking>(Get("api/v1/orders-checkings", consulta),
                                    [this](const Json& e) { return mapper_.JsonToOrderChecking(e); });
}

TWmsOrderChecking TWmsClient::GetOrderChecking(const std::string& id) {
    return mapper_.JsonToOrderChecking(Dados(Get(P("api/v1/order-checkings/%s", id))));
}

void TWmsClient::StartOrderChecking(const std::string& id) { Post(P("api/v1/order-checkings/%s/start", id), {}, {}); }
void TWmsClient::CancelOrderChecking(const std::string& id) { Post(P("api/v1/order-checkings/%s/cancel", id), {}, {}); }
void TWmsClient::RestartOrderChecking(const std::string& id) {
    Post(P("api/v1/order-checkings/%s/restart", id), {}, {});
}

// Both ids are encoded separately, so a "/" in either cannot shift the segments of the path.
void TWmsClient::RestartOrderCheckingItem(const std::string& id, const std::string& itemId) {
    Post(rtl::Format("api/v1/order-checkings/%s/items/%s/restart", CodificarUrl(id), CodificarUrl(itemId)), {}, {});
}

void TWmsClient::CheckOrderCheckingItem(const std::string& id, const std::string& itemId, double checkedQuantity) {
    // The quantity as the program's general decimal text ("2,5").
    const std::string quantidade = rtl::FloatToStr(checkedQuantity);
    // The comma is escaped like any other separator, so "2,5" travels as "2%2C5".
    Post(rtl::Format("api/v1/order-checkings/%s/items/%s/check", CodificarUrl(id), CodificarUrl(itemId)),
         "checkedQuantity=" + CodificarUrl(quantidade), {});
}

void TWmsClient::FinishOrderChecking(const std::string& id) { Post(P("api/v1/order-checkings/%s/finish", id), {}, {}); }

// Reads the whole file into memory and sends it as a multipart form with one part, named "file".
// The boundary in the body must be the one given in the content type, so both come from the same
// variable.
void TWmsClient::EnviarImagem(const std::string& id, const std::string& fileName, int imageNumber) {
    const std::string dados = rtl::ReadFileBytes(fileName);
    const std::string fronteira = net::NewMimeBoundary();
    std::string nome = rtl::ExtractFileName(fileName);
    // Quotes and line breaks would end the quoted file name or its header line early, so each
    // becomes "_".
    for (char& ch : nome)
        if (ch == '"' || ch == '\r' || ch == '\n') ch = '_';
    std::string corpo;
    corpo.reserve(dados.size() + 256);
    corpo += "--" + fronteira + "\r\n";
    corpo += "Content-Disposition: form-data; name=\"file\"; filename=\"" + nome + "\"\r\n";
    corpo += "Content-Type: application/octet-stream\r\n\r\n";
    corpo += dados;
    // The CR LF before the boundary belongs to the delimiter, not to the file, and the two closing
    // dashes mark the end of the form.
    corpo += "\r\n--" + fronteira + "--\r\n";
    Enviar(TRemetente::Multipart, Endereco(rtl::Format("api/v1/products/%s/images/%d", CodificarUrl(id), imageNumber)),
           corpo, "multipart/form-data; boundary=" + fronteira);
}

// The image number follows the position in the list, not the count of files sent: if the second of
// three files is missing, the others go up as 1 and 3. A failed upload raises and stops the loop,
// leaving the earlier images on the server.
void TWmsClient::UploadProductImages(const std::string& id, const std::vector<std::string>& fileNames) {
    const int n = std::min<int>(static_cast<int>(fileNames.size()), kMaxImagens);
    for (int i = 0; i < n; ++i)
        if (rtl::FileExists(fileNames[i])) EnviarImagem(id, fileNames[i], i + 1);
}

// A missing file is skipped silently, so a normal return does not prove that an image was sent.
void TWmsClient::UploadProductImage(const std::string& id, const std::string& fileName, int imageNumber) {
    if (rtl::FileExists(fileName)) EnviarImagem(id, fileName, imageNumber);
}

bool TWmsClient::DeleteProductImage(const std::string& id, int imageNumber) {
    return Delete(rtl::Format("api/v1/products/%s/images/%d", CodificarUrl(id), imageNumber));
}

bool TWmsClient::DeleteProductImages(const std::string& id) { return Delete(P("api/v1/products/%s/images", id)); }

// The service takes this change as a GET, so repeating or caching the call is not harmless as it
// is for the reads. The answer's body is ignored.
void TWmsClient::RenameProductImage(const std::string& id, int fromNumber, int toNumber) {
    Get(rtl::Format("api/v1/products/%s/images/rename/%d/%d", CodificarUrl(id), fromNumber, toNumber));
}

}  // namespace wms
