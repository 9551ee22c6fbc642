/*
 * Turns deliveries and cancellations into JSON, posts them and judges the replies. An order is a
 * tree: ToJSON on the top object passes down through the destination to place, contacts and
 * customer, each filling the node its parent hands it, and FromJSON rebuilds the tree along the
 * same path. Both public send methods end in Enviar, which serializes, posts, parses and leaves
 * the business verdict to VerificarResposta. The API key and the time limits are fixed when the
 * client is constructed, while the end point is looked up at each request.
 */
#include "uRendivaClient.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include <nlohmann/json.hpp>

#include "net/Http.h"
#include "net/Json.h"
#include "net/NetErrors.h"
#include "net/TextoPar.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace rendiva {

namespace {

using nlohmann::json;

// Reads leniently: a key that is absent or null, or a parent that is not an object, gives empty
// text. Other types come back as their JSON text, so a house number sent as 120 reads as "120".
// Strings are handled first because dump() would leave quotes around them.
std::string Texto(const json& obj, const char* chave) {
    if (!obj.is_object()) return {};
    auto it = obj.find(chave);
    if (it == obj.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

// Gives a reference into obj, or to one shared empty object when the key is absent or holds
// another type. The static object keeps that reference valid after the return; the other lives
// only as long as obj.
const json& Objeto(const json& obj, const char* chave) {
    static const json vazio = json::object();
    if (!obj.is_object()) return vazio;
    auto it = obj.find(chave);
    return it != obj.end() && it->is_object() ? *it : vazio;
}

// Reads exactly n digits from the zero-based pos. For "2024-03-15 08:05:09", pos 5 and n 2 take
// '0' and then '3', giving 3. Text too short for the span raises before any character is read.
int Digitos(const std::string& texto, std::size_t pos, std::size_t n) {
    if (texto.size() < pos + n) throw rtl::EConvertError(rtl::Format("'%s' não é uma data e hora válida", texto));
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        // std::isdigit is undefined for negative values, which a plain char can hold for accented
        // letters, hence the cast.
        const unsigned char c = static_cast<unsigned char>(texto[i]);
        if (!std::isdigit(c)) throw rtl::EConvertError(rtl::Format("'%s' não é uma data e hora válida", texto));
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

// ---- dates ------------------------------------------------------------------------------

std::string DataHoraParaTexto(rtl::TDateTime valor) {
    // ms is filled because the call asks for it and then dropped, so a time of 42.900 seconds is
    // written as 42, not rounded up.
    int ano, mes, dia, hora, minuto, segundo, ms;
    rtl::DecodeDateTime(valor, ano, mes, dia, hora, minuto, segundo, ms);
    return rtl::Format("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", ano, mes, dia, hora, minuto, segundo);
}

// The separators are not looked at and anything after the nineteenth character is ignored:
// "2024-03-15T08:05:09Z" gives the same value as the form with a space. Empty text raises.
rtl::TDateTime TextoParaDataHora(const std::string& texto) {
    const int ano = Digitos(texto, 0, 4), mes = Digitos(texto, 5, 2), dia = Digitos(texto, 8, 2);
    const int hora = Digitos(texto, 11, 2), minuto = Digitos(texto, 14, 2), segundo = Digitos(texto, 17, 2);
    return rtl::EncodeDateTime(ano, mes, dia, hora, minuto, segundo, 0);
}

std::int64_t InteiroDaResposta(const json& resposta, const char* chave, std::int64_t padrao) {
    if (!resposta.is_object()) return padrao;
    auto it = resposta.find(chave);
    if (it == resposta.end() || it->is_null()) return padrao;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_number_unsigned()) {
        const auto u = it->get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
    }
    // Text must be a whole number once trimmed: " 42 " gives 42 with pos 2 equal to the size,
    // while "42a" stops at pos 2 of 3 and is refused.
    if (it->is_string()) {
        const std::string s = rtl::Trim(it->get<std::string>());
        std::size_t pos = 0;
        try {
            // stoll throws on empty or non-numeric text and on values beyond 64 bits. The catch
            // swallows both, so that control reaches the throw below and callers have a single
            // exception type to handle.
            const long long v = std::stoll(s, &pos);
            if (pos == s.size()) return v;
        } catch (const std::exception&) {
        }
    }
    // Fractions, booleans, arrays and objects end here too: 1.5 is refused rather than cut to 1.
    throw rtl::EConvertError(rtl::Format("'%s' não é um valor inteiro válido", it->dump()));
}

// ---- request objects --------------------------------------------------------------------

void TDeliveryPlace::ToJSON(json& obj) const {
    obj["street"] = street_;
    obj["number"] = number_;
    obj["complement"] = complement_;
    obj["neighborhood"] = neighborhood_;
    obj["city"] = city_;
    obj["state"] = state_;
    obj["postalCode"] = postalCode_;
}

// Every field is overwritten, so a key missing from obj clears the old value instead of keeping
// it. The keys must stay the same as those in ToJSON for a round trip to work.
void TDeliveryPlace::FromJSON(const json& obj) {
    street_ = Texto(obj, "street");
    number_ = Texto(obj, "number");
    complement_ = Texto(obj, "complement");
    neighborhood_ = Texto(obj, "neighborhood");
    city_ = Texto(obj, "city");
    state_ = Texto(obj, "state");
    postalCode_ = Texto(obj, "postalCode");
}

void TContact::ToJSON(json& obj) const {
    obj["name"] = name_;
    obj["cellPhoneNumber"] = cellPhoneNumber_;
    obj["email"] = email_;
}

void TContact::FromJSON(const json& obj) {
    name_ = Texto(obj, "name");
    cellPhoneNumber_ = Texto(obj, "cellPhoneNumber");
    email_ = Texto(obj, "email");
}

// limite is exclusive and chosen by the caller. With three contacts, access and deletion pass 3
// and accept 0 to 2, while Insert passes 4 so that index 3 can append.
void TContacts::Verificar(int index, std::size_t limite) const {
    if (index < 0 || static_cast<std::size_t>(index) >= limite)
        throw rtl::EArgumentException(rtl::Format("Índice da lista fora dos limites (%d)", index));
}

std::shared_ptr<IContact> TContacts::Get(int index) const {
    Verificar(index, items_.size());
    return items_[static_cast<std::size_t>(index)];
}

void TContacts::Put(int index, std::shared_ptr<IContact> item) {
    Verificar(index, items_.size());
    items_[static_cast<std::size_t>(index)] = std::move(item);
}

// Only ever asks for more room: zero and negative values are ignored, and reserve neither shrinks
// the vector nor changes the number of contacts.
void TContacts::SetCapacity(int value) {
    if (value > 0) items_.reserve(static_cast<std::size_t>(value));
}

// Growing the list fills the new places with null pointers, which Get then returns and ToJSON has
// to allow for. Shrinking drops contacts from the end.
void TContacts::SetCount(int value) {
    if (value < 0) throw rtl::EArgumentException(rtl::Format("Quantidade inválida (%d)", value));
    items_.resize(static_cast<std::size_t>(value));
}

void TContacts::Delete(int index) {
    Verificar(index, items_.size());
    items_.erase(items_.begin() + index);
}

// Both indexes are checked before anything moves, so a bad second index leaves the list as it was.
void TContacts::Exchange(int index1, int index2) {
    Verificar(index1, items_.size());
    Verificar(index2, items_.size());
    std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
}

std::shared_ptr<IContact> TContacts::First() const { return Get(0); }

// On an empty list this asks for index -1, which Verificar refuses; First is refused in the same
// way with index 0.
std::shared_ptr<IContact> TContacts::Last() const { return Get(GetCount() - 1); }

// Compares pointers, not contents: two contacts with equal fields are different items. The first
// match wins, and a null pointer finds the first empty place.
int TContacts::IndexOf(const std::shared_ptr<IContact>& item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TContacts::Add(std::shared_ptr<IContact> item) {
    items_.push_back(std::move(item));
    return GetCount() - 1;
}

void TContacts::Insert(int index, std::shared_ptr<IContact> item) {
    Verificar(index, items_.size() + 1);
    items_.insert(items_.begin() + index, std::move(item));
}

// Takes out only the first occurrence and returns the index it had, or -1 when the item is not in
// the list.
int TContacts::Remove(const std::shared_ptr<IContact>& item) {
    const int i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
}

void TContacts::ToJSON(json& array) const {
    for (const auto& contato : items_) {
        json obj = json::object();
        // An empty place still yields {}, so the array keeps one element per position.
        if (contato) contato->ToJSON(obj);
        array.push_back(std::move(obj));
    }
}

void TContacts::FromJSON(const json& array) {
    // Clearing comes before the type check, so input that is not an array leaves an empty list,
    // not the former contacts. An element that is not an object becomes a contact with empty
    // fields.
    items_.clear();
    if (!array.is_array()) return;
    for (const json& elemento : array) {
        auto contato = std::make_shared<TContact>();
        contato->FromJSON(elemento);
        items_.push_back(std::move(contato));
    }
}

// Empty fields are written as "" rather than left out, so the thirteen keys are present in every
// customer object.
void TCustomer::ToJSON(json& obj) const {
    obj["customerCode"] = customerCode_;
    obj["CPF_CNPJ"] = cpfCnpj_;
    obj["razaoSocial"] = razaoSocial_;
    obj["fantasia"] = fantasia_;
    obj["street"] = street_;
    obj["number"] = number_;
    obj["complement"] = complement_;
    obj["neighborhood"] = neighborhood_;
    obj["city"] = city_;
    obj["state"] = state_;
    obj["postalCode"] = postalCode_;
    obj["phoneNumber"] = phoneNumber_;
    obj["email"] = email_;
}

void TCustomer::FromJSON(const json& obj) {
    customerCode_ = Texto(obj, "customerCode");
    cpfCnpj_ = Texto(obj, "CPF_CNPJ");
    razaoSocial_ = Texto(obj, "razaoSocial");
    fantasia_ = Texto(obj, "fantasia");
    street_ = Texto(obj, "street");
    number_ = Texto(obj, "number");
    complement_ = Texto(obj, "complement");
    neighborhood_ = Texto(obj, "neighborhood");
    city_ = Texto(obj, "city");
    state_ = Texto(obj, "state");
    postalCode_ = Texto(obj, "postalCode");
    phoneNumber_ = Texto(obj, "phoneNumber");
    email_ = Texto(obj, "email");
}

TDestination::TDestination()
    : deliveryPlace_(std::make_shared<TDeliveryPlace>()),
      contacts_(std::make_shared<TContacts>()),
      customer_(std::make_shared<TCustomer>()) {}

void TDestination::ToJSON(json& obj) const {
    obj["customerInstructions"] = customerInstructions_;
    // Each part gets its empty object or array first, because the setters accept null: a missing
    // part is then sent as {} or [], and an empty contact list as [] instead of null.
    obj["deliveryPlace"] = json::object();
    if (deliveryPlace_) deliveryPlace_->ToJSON(obj["deliveryPlace"]);
    obj["contacts"] = json::array();
    if (contacts_) contacts_->ToJSON(obj["contacts"]);
    obj["customer"] = json::object();
    if (customer_) customer_->ToJSON(obj["customer"]);
}

// Parts already held are refilled in place, so anyone sharing those pointers sees the new values;
// null ones are created first. Absent sections are passed on as an empty object or array, which
// clears what the part held before.
void TDestination::FromJSON(const json& obj) {
    customerInstructions_ = Texto(obj, "customerInstructions");
    if (!deliveryPlace_) deliveryPlace_ = std::make_shared<TDeliveryPlace>();
    deliveryPlace_->FromJSON(Objeto(obj, "deliveryPlace"));
    if (!contacts_) contacts_ = std::make_shared<TContacts>();
    static const json semContatos = json::array();
    const json* contatos = &semContatos;
    if (obj.is_object()) {
        auto it = obj.find("contacts");
        if (it != obj.end() && it->is_array()) contatos = &*it;
    }
    contacts_->FromJSON(*contatos);
    if (!customer_) customer_ = std::make_shared<TCustomer>();
    customer_->FromJSON(Objeto(obj, "customer"));
}

TOrder::TOrder() : destination_(std::make_shared<TDestination>()) {}

void TOrder::ToJSON(json& obj) const {
    obj["storeCNPJ"] = storeCNPJ_;
    obj["orderNumber"] = orderNumber_;
    obj["orderPlacedDateTime"] = DataHoraParaTexto(orderPlacedDateTime_);
    obj["destination"] = json::object();
    if (destination_) destination_->ToJSON(obj["destination"]);
}

// The date is required here, unlike the other fields: when missing it arrives as empty text and
// the conversion raises. By then the store and order number have already been replaced, while the
// destination is still the old one.
void TOrder::FromJSON(const json& obj) {
    storeCNPJ_ = Texto(obj, "storeCNPJ");
    orderNumber_ = Texto(obj, "orderNumber");
    orderPlacedDateTime_ = TextoParaDataHora(Texto(obj, "orderPlacedDateTime"));
    if (!destination_) destination_ = std::make_shared<TDestination>();
    destination_->FromJSON(Objeto(obj, "destination"));
}

void TOrderCanceled::ToJSON(json& obj) const {
    obj["storeCNPJ"] = storeCNPJ_;
    obj["orderNumber"] = orderNumber_;
    obj["cancelDate"] = DataHoraParaTexto(cancelDate_);
    obj["canceledBy"] = canceledBy_;
}

void TOrderCanceled::FromJSON(const json& obj) {
    storeCNPJ_ = Texto(obj, "storeCNPJ");
    orderNumber_ = Texto(obj, "orderNumber");
    cancelDate_ = TextoParaDataHora(Texto(obj, "cancelDate"));
    // An absent or null code becomes 0 and the text "7" reads as 7; text that is no number raises,
    // with the other fields already set.
    canceledBy_ = static_cast<std::int32_t>(InteiroDaResposta(obj, "canceledBy", 0));
}

// ---- client -----------------------------------------------------------------------------

TRendivaClient::TRendivaClient(const std::shared_ptr<core::IConfiguration>& configuracao) {
    // Working on an own copy keeps later changes by the caller out of this client. A null
    // configuration leaves the copy empty and so fails the key check below.
    configuracao_ = core::TConfiguration::Create();
    if (configuracao) configuracao_->Assign(configuracao);
    if (!configuracao_->ContainsKey("server.api_key"))
        throw core::EValidationError("O token de acesso (api_key), não foi informado. Verifique e tente novamente");

    net::THttpOptions opcoes;
    opcoes.UserAgent = UserAgent;
    opcoes.ContentType = "application/json";
    opcoes.Headers.emplace_back("x-api-key", configuracao_->GetString("server.api_key"));
    opcoes.ConnectTimeoutMs = configuracao_->GetIntegerDef("server.connect_timeout", ConnectTimeoutPadraoMs);
    opcoes.TotalTimeoutMs = configuracao_->GetIntegerDef("server.timeout", TimeoutPadraoMs);
    // Both limits share one value, so raising server.timeout also lengthens the wait for a slow
    // reply; a separate, shorter read limit would cut it off first.
    opcoes.ReadTimeoutMs = opcoes.TotalTimeoutMs;
    // A redirected POST would be sent again (or turned into a GET): an answer
    // of 3xx is an error like any other status outside 200-299.
    opcoes.FollowRedirects = false;
    opcoes.AcceptCompressed = true;
    opcoes.CaFile = configuracao_->GetStringDef("webserver.ssl.ca_file", "");
    // The key goes only over TLS: a plain address is refused in words.
    opcoes.SomenteHttps = true;
    opcoes.ConfiguracaoEndereco = "O endereço do serviço Rendiva nos parâmetros da empresa (end_point_rendiva)";
    // The options are moved away here, so every setting has to be in place before this line.
    SetHttpClient(std::make_unique<net::THttpClient>(std::move(opcoes)));
}

TRendivaClient::~TRendivaClient() = default;

// The handler needs both the switch and a target, since calling an empty std::function throws. It
// runs in the middle of Enviar, and an exception from it ends the request there, even after the
// POST has gone out.
void TRendivaClient::Log(const std::string& texto) {
    if (logAtivo_ && onLog_) onLog_(texto);
    core::GetLogger()->Debug(texto);
}

// A reply without "resultCode", or with null in it, counts as accepted, and so does "0" given as
// text. Any other number, or a value that cannot be read as an integer, raises.
bool TRendivaClient::VerificarResposta(const clients::TJsonResposta& resposta) {
    if (!resposta || !resposta->is_object()) throw rtl::Exception("O serviço Rendiva não retornou os dados esperados");
    if (resposta->contains("resultCode")) {
        // Starts as true so that a failed conversion, which skips the assignment, is treated as a
        // refusal.
        bool erro = true;
        try {
            erro = InteiroDaResposta(*resposta, "resultCode", 0) != 0;
        } catch (const rtl::EConvertError&) {
            // A result code that is not a number is no acceptance.
        }
        if (erro) {
            // The transaction number only enriches the message: if it cannot be read it stays 0,
            // so that the platform's own error text still reaches the user.
            std::int64_t transacao = 0;
            try {
                transacao = InteiroDaResposta(*resposta, "transaction_id", 0);
            } catch (const rtl::EConvertError&) {
            }
            throw rtl::Exception(rtl::Format("O Rendiva retornou a(s) seguinte(s) mensagem(ns) de erro: \r\n%d: %s",
                                             transacao, net::TextoDoPar(Texto(*resposta, "resultMsg"))));
        }
    }
    return true;
}

clients::TJsonResposta TRendivaClient::EnviarEntrega(const std::shared_ptr<IDeliveryOrder>& pedido) {
    if (!pedido) throw core::EArgumentoInvalido("Pedido de entrega não informado");
    return Enviar(*pedido, "/orders/delivery/new/", "O Servidor retornou o seguinte erro: %d-%s");
}

clients::TJsonResposta TRendivaClient::CancelarEntrega(const std::shared_ptr<IOrderCanceled>& cancelamento) {
    if (!cancelamento) throw core::EArgumentoInvalido("Cancelamento de entrega não informado");
    return Enviar(*cancelamento, "/orders/delivery/canceled/", "O servidor retornou o seguinte erro: %d-%s");
}

// mensagemErroStatus is a format text that must take the status number first and the status text
// second, as %d and %s.
clients::TJsonResposta TRendivaClient::Enviar(const core::IJSONSerializable& objeto, const std::string& caminho,
                                              const char* mensagemErroStatus) {
    if (!configuracao_->ContainsKey("server.end_point")) {
        Log("Erro: ApiEndPoint não informado");
        throw core::EValidationError("Informe um endereço web válido nas configurações do sistema e tente novamente");
    }
    std::string endPoint = configuracao_->GetString("server.end_point");
    json obj = json::object();
    objeto.ToJSON(obj);
    // Compact output with accents kept as UTF-8. The replace handler puts a substitution character
    // where a field holds invalid UTF-8; the default handler would throw and the order could not
    // be sent.
    const std::string corpo = obj.dump(-1, ' ', false, json::error_handler_t::replace);
    // The paths begin with "/", so "base/" would otherwise give "base//orders". The empty check
    // guards back(), which is undefined on an empty string.
    if (!endPoint.empty() && endPoint.back() == '/') endPoint.pop_back();
    const std::string url = endPoint + caminho;

    // The body carries the customer's personal data: only its size is logged.
    Log(rtl::Format("Realizando requisição POST em: %s, conteúdo: %d bytes", url, static_cast<int>(corpo.size())));
    const net::THttpResponse resposta = HttpClient()->Post(url, corpo);
    Log(rtl::Format("Resposta de %s: %d-%s, %d bytes", url, resposta.StatusCode, resposta.StatusText,
                    static_cast<int>(resposta.Body.size())));

    // Stays null for a body that is not JSON or is not an object. The verdict waits until the
    // status has been examined, so that a 502 with an HTML page is reported as 502 and not as bad
    // data.
    clients::TJsonResposta dados;
    try {
        // The platform's messages are not always UTF-8 (Latin-1 has been seen):
        // an answer is read whatever the encoding of its texts.
        json r = net::ParseJson(rtl::ToUtf8Lenient(resposta.Body));
        if (r.is_object()) dados = std::make_shared<json>(std::move(r));
    } catch (const net::EJSONParseError&) {
        // Not JSON: no object.
    }
    // The status outranks the body: a 500 raises with its status even when the reply carries a
    // "resultCode".
    if (resposta.StatusCode < 200 || resposta.StatusCode > 299) {
        Log(rtl::Format("Erro: %d-%s", resposta.StatusCode, resposta.StatusText));
        throw rtl::Exception(rtl::Format(mensagemErroStatus, resposta.StatusCode, resposta.StatusText));
    }
    // Raises on null as well, which is why the pointer returned below always holds an object.
    VerificarResposta(dados);
    return dados;
}

}  // namespace rendiva
