/*
 * Asks a store's server for the stock of one product over HTTP and turns its JSON answer into a
 * TEstoqueSimplificado. The constructor clones the configuration and fixes the HTTP options, login
 * and API version, so later changes to the caller's configuration object do not reach an existing
 * client. ConsultarEstoque then checks the address, builds the URL with Endereco, sends the GET
 * and checks status, JSON shape, the server's own code and the stock figure in that order, raising
 * an exception at the first failure. RegistrarServicosEstoqueLojas makes the client available to
 * the shared stock query.
 */
#include "uBvAppServerClient.h"

#include <cctype>
#include <charconv>
#include <utility>

#include <nlohmann/json.hpp>

#include "compartilhado/dmConsultaEstoqueLojasModel.h"
#include "net/Http.h"
#include "net/Json.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "ov_api/uUtils.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace lojas {

namespace {

// Milliseconds of a time-out key; a missing or non-numeric value gives the default.
long Milissegundos(core::IConfiguration& c, const char* chave, long padrao) {
    // The whole trimmed text must be a non-negative number that fits a long. " 500 " gives 500 and
    // "0" stays 0, while "30s", "-5", "+5" and an overflowing value all give the default.
    const std::string texto = rtl::Trim(c.GetStringDef(chave, ""));
    long v = 0;
    const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), v);
    if (texto.empty() || r.ec != std::errc() || r.ptr != texto.data() + texto.size() || v < 0) return padrao;
    return v;
}

// Encodes byte by byte, so a UTF-8 letter of two bytes becomes two groups, and "A B/1" becomes
// "A%20B%2F1". The loop variable is unsigned because std::isalnum is undefined for negative values
// and the shift must give an index from 0 to 15.
std::string PercentEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string r;
    for (unsigned char ch : s) {
        if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            r += static_cast<char>(ch);
        } else {
            r += '%';
            r += hex[ch >> 4];
            r += hex[ch & 15];
        }
    }
    return r;
}

// Only the text is lowered, so the prefix must be given in lower case. A text shorter than the
// prefix simply compares unequal.
bool ComecaCom(const std::string& s, const char* prefixo) {
    return rtl::LowerCase(s.substr(0, std::char_traits<char>::length(prefixo))) == prefixo;
}

// A missing field and a number sent as text both give 0.0. ConsultarEstoque therefore tests "disp"
// again on the JSON itself, while "reser" and "bloq" keep the zero.
double Numero(const nlohmann::json& dados, const char* chave) {
    auto it = dados.find(chave);
    return it != dados.end() && it->is_number() ? it->get<double>() : 0.0;
}

// A price: a JSON number, else null (a text such as "12,50" is no number).
rtl::Variant Preco(const nlohmann::json& dados, const char* chave) {
    auto it = dados.find(chave);
    return it != dados.end() && it->is_number() ? rtl::Variant(it->get<double>()) : rtl::Variant::Null();
}

// A date: an ISO 8601 text in any of its standard forms ("2026-11-20",
// "2026-11-20T10:00:00", with or without fractions of a second, "Z" or an
// offset such as "-03:00"), in local time; null when absent or unreadable.
rtl::Variant Data(const nlohmann::json& dados, const char* chave) {
    auto it = dados.find(chave);
    if (it == dados.end() || !it->is_string()) return rtl::Variant::Null();
    rtl::TDateTime d = 0;
    if (!rtl::TryISO8601ToDate(rtl::Trim(it->get<std::string>()), d, true)) return rtl::Variant::Null();
    return rtl::Variant::FromDate(d);
}

// Strings are taken without the quotes that dump() would add; other values come as their JSON
// text, so the number 0 gives "0".
std::string Texto(const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

}  // namespace

// A null configuration is replaced by a newly created one, so the methods can use configuracao_
// without a null test.
TBvAppServerClient::TBvAppServerClient(std::shared_ptr<core::IConfiguration> configuracao)
    : configuracao_(configuracao ? configuracao->Clone() : core::TConfiguration::Create()) {
    auto& c = *configuracao_;
    net::THttpOptions o;
    o.Accept = "application/json";
    o.UserAgent = "Mozilla/3.0 (compatible; Indy Library)";
    o.ContentType = c.GetStringDef("webserver.request.content_type", "application/json") +
                    "; charset=" + c.GetStringDef("webserver.request.charset", "UTF-8");
    o.ReadTimeoutMs = Milissegundos(c, "webserver.request.read_timeout", 30000);
    o.ConnectTimeoutMs = Milissegundos(c, "webserver.request.connect_timeout", 30000);
    o.FollowRedirects = true;
    // Error statuses come back as ordinary responses, which lets ConsultarEstoque log them and
    // raise its own message.
    o.RaiseOnErrorStatus = false;
    o.CaFile = c.GetStringDef("webserver.ssl.ca_file", "");
    if (rtl::UpperCase(c.GetStringDef("webserver.auth.type", "")) == "BASIC") {
        o.BasicAuth = true;
        o.UserName = c.GetStringDef("webserver.auth.username", "");
        o.Password = c.GetStringDef("webserver.auth.password", "");
    }
    // The default covers a missing key and the next line a blank one, which would otherwise leave
    // an empty segment in the path.
    apiVersion_ = rtl::Trim(c.GetStringDef("server.api_version", "v1"));
    if (apiVersion_.empty()) apiVersion_ = "v1";
    http_ = std::make_unique<net::THttpClient>(std::move(o));
    core::GetLogger()->Debug("Client criado com sucesso");
}

// Destroying http_ needs the complete net::THttpClient type, which is included here.
TBvAppServerClient::~TBvAppServerClient() = default;

// Drops one trailing slash from the base so the path does not start with two. Version "v1", code
// "ab 1" and type "x" give "/api/v1/lojas/1/estoque/AB%201?tipo=x" followed by the fixed
// parameters. The variable parts are encoded one by one, so a slash or "&" inside a code cannot
// split the URL.
std::string TBvAppServerClient::Endereco(const std::string& endPoint, const std::string& apiVersion,
                                         const std::string& codigoProduto, const std::string& tipo) {
    std::string base = endPoint;
    if (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/api/" + PercentEncode(apiVersion) + "/lojas/1/estoque/" +
           PercentEncode(rtl::UpperCase(codigoProduto)) + "?tipo=" + PercentEncode(tipo) +
           "&formato=simplificado&filtros=apenasDispVenda";
}

// The fields of estoque are filled before the server's code and the stock figure are checked, so
// its values count only when the method returns without an exception.
void TBvAppServerClient::ConsultarEstoque(const std::string& codigoProduto, const std::string& tipo,
                                          compartilhado::TEstoqueSimplificado& estoque) {
    auto log = core::GetLogger();
    log->Debug("Consultando o estoque da loja");
    // This catches only a missing key. An address that is present but blank is refused by the
    // https test below.
    if (!configuracao_->ContainsKey("server.end_point")) {
        log->Error("Erro: ApiEndPoint não informado");
        throw core::EValidationError("Informe um endereço web válido nas configurações do sistema e tente novamente");
    }
    const std::string endPoint = rtl::Trim(configuracao_->GetString("server.end_point"));
    // The store's login goes only over a verified TLS connection.
    if (!ComecaCom(endPoint, "https://")) {
        log->Warn("Erro: o endereço do servidor da loja não usa conexão segura (https)");
        throw core::EValidationError(
            "O endereço do servidor da loja não usa conexão segura (https); a consulta não foi feita");
    }
    const std::string url = Endereco(endPoint, apiVersion_, codigoProduto, tipo);
    log->DebugFmt("Realizando requisição GET em: %s", {url});
    const net::THttpResponse r = http_->Get(url);
    // The body may carry the store's data: only its size is logged.
    log->DebugFmt("Resultado da requisição: (%d) %d bytes", {r.StatusCode, static_cast<int>(r.Body.size())});
    if (r.StatusCode < 200 || r.StatusCode > 299) {
        log->ErrorFmt("Erro: %d-%s", {r.StatusCode, r.StatusText});
        throw rtl::Exception(rtl::Format("O Servidor retornou o seguinte erro: %d-%s", r.StatusCode, r.StatusText));
    }
    // An answer nested deeper than any real one is refused before it is read.
    const nlohmann::json json = net::JsonAninhadoAlemDe(r.Body) ? nlohmann::json(nlohmann::json::value_t::discarded)
                                                                : nlohmann::json::parse(r.Body, nullptr, false);
    // With exceptions turned off, parse() gives a discarded value for malformed text. That case,
    // an array and a bare value are all refused alike.
    const bool temJson = !json.is_discarded() && json.is_object();
    // Points into json, so it is valid only within this method. It stays null when "data" is
    // missing or is not an object.
    const nlohmann::json* dados = nullptr;
    if (temJson) {
        auto it = json.find("data");
        if (it != json.end() && it->is_object()) {
            dados = &*it;
            const nlohmann::json& d = *it;
            estoque.precoVendaVarejoAP = Preco(d, "precoVendaVarejoAP");
            estoque.dtUltAtlzPreco = Data(d, "dtUltAtlzPreco");
            estoque.dtUltCompra = Data(d, "dtUltCompra");
            estoque.disp = Numero(d, "disp");
            estoque.reser = Numero(d, "reser");
            estoque.bloq = Numero(d, "bloq");
        }
    }
    if (!temJson) {
        log->Error("O servidor não retornou os dados esperados");
        throw rtl::Exception("O servidor não retornou os dados esperados");
    }
    // An answer without "code" passes; one with it must read exactly "000", so the number 0 is
    // taken as an error. This test precedes those on the stock data so that the server's own
    // message is reported first.
    auto code = json.find("code");
    if (code != json.end() && Texto(*code) != "000") {
        // The contains() test is needed because operator[] on a const JSON object must not be used
        // with a missing key.
        const std::string msg = json.contains("msg") ? Texto(json["msg"]) : std::string();
        const std::string texto =
            rtl::Format("O servidor retornou a(s) seguinte(s) mensagem(ns) de erro: \r\n%s: %s", Texto(*code), msg);
        log->Error(texto);
        throw rtl::Exception(texto);
    }
    // No stock figure is no answer: never read as a zero stock (the caller
    // logs the refusal with the store it asked).
    if (!dados || dados->empty()) {
        throw compartilhado::ERespostaLojaInvalida("A loja respondeu sem os dados do estoque");
    }
    // A numeric 0 is a valid stock and passes. A missing or null figure and one of another type
    // raise different messages.
    auto disp = dados->find("disp");
    if (disp == dados->end() || disp->is_null()) {
        throw compartilhado::ERespostaLojaInvalida("A loja respondeu sem a quantidade em estoque");
    }
    if (!disp->is_number()) {
        // The refused value is quoted only up to 40 bytes, which keeps a long text or nested
        // object out of the message.
        const std::string valor = Texto(*disp);
        throw compartilhado::ERespostaLojaInvalida(
            "A loja respondeu a quantidade em estoque num formato que não é um número" +
            (valor.size() <= 40 ? ": " + valor : std::string()));
    }
}

// Each call of the registered maker builds a new client with its own configuration clone and HTTP
// options.
void RegistrarServicosEstoqueLojas() {
    compartilhado::RegistrarBvAppServerClient([](std::shared_ptr<core::IConfiguration> c) {
        return std::unique_ptr<compartilhado::IBvAppServerClient>(new TBvAppServerClient(std::move(c)));
    });
    compartilhado::RegistrarConsultaEstoqueLojasModelPadrao();
}

}  // namespace lojas
