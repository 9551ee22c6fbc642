/*
 * Looks up the address of a postal code over HTTP and turns the JSON answer into a TCepInfo. The
 * service settings sit in one shared object behind a mutex; ConsultarCep checks its input, copies
 * the settings, sends the request and reads the answer. A null result means that the service gave
 * no address, while failures come out as exceptions.
 */
#include "uConsultaCep.h"

#include <algorithm>
#include <mutex>

#include "net/Http.h"
#include "net/Json.h"
#include "rtl/CodePage.h"
#include "uExceptions.h"

namespace core {
namespace {

std::mutex& SettingsLock() {
    static std::mutex m;
    return m;
}

// Callers must hold SettingsLock() while they use the reference; the setter and the getter below
// do.
TCepServiceSettings& Settings() {
    static TCepServiceSettings settings;
    return settings;
}

// A text member; absent or null gives "", other values their JSON text.
std::string Text(const nlohmann::json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

// An answer without "erro" counts as found.
bool IsErro(const nlohmann::json& obj) {
    auto it = obj.find("erro");
    if (it == obj.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    // Some versions of the service write the flag as the text "true".
    return it->is_string() && it->get<std::string>() == "true";
}

}  // namespace

void SetCepServiceSettings(TCepServiceSettings settings) {
    std::lock_guard<std::mutex> lock(SettingsLock());
    Settings() = std::move(settings);
}

TCepServiceSettings GetCepServiceSettings() {
    std::lock_guard<std::mutex> lock(SettingsLock());
    return Settings();
}

std::shared_ptr<ICepInfo> ConsultarCep(const std::string& cep) {
    if (cep.size() != 8 || !std::all_of(cep.begin(), cep.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw EValidationError("CEP inválido");
    // Working on a copy keeps the lock free during the request, and a change made meanwhile
    // applies from the next look-up.
    const TCepServiceSettings settings = GetCepServiceSettings();
    // Trailing slashes go, since the path added below begins with one; an address of slashes alone
    // ends up empty and is refused.
    std::string base = settings.BaseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (base.empty()) throw EValidationError("Endereço do serviço de consulta de CEP não configurado");

    net::THttpOptions o;
    o.Accept = "application/vnd.discogs.v2.plaintext+json";
    o.UserAgent = "Mozilla/3.0 (compatible; Indy Library)";
    o.ContentType = "application/json; charset=utf-8";
    o.Headers = {{"Content-Encoding", "utf-8"}};
    o.FollowRedirects = true;
    o.ConnectTimeoutMs = settings.ConnectTimeoutMs;
    o.ReadTimeoutMs = settings.ReadTimeoutMs;
    o.TotalTimeoutMs = settings.TotalTimeoutMs;
    o.CaFile = settings.CaFile;
    o.RaiseOnErrorStatus = true;
    net::THttpClient client(o);
    const net::THttpResponse response = client.Get(base + "/ws/" + cep + "/json");
    if (response.StatusCode != 200) return nullptr;

    const nlohmann::json obj = net::ParseJsonObject(rtl::ToUtf8Lenient(response.Body));
    if (IsErro(obj)) return nullptr;
    auto info = std::make_shared<TCepInfo>();
    // The code is the one asked for, not the one in the answer.
    info->SetCEP(cep);
    info->SetLogradouro(Text(obj, "logradouro"));
    info->SetBairro(Text(obj, "bairro"));
    info->SetLocalidade(Text(obj, "localidade"));
    info->SetUF(Text(obj, "uf"));
    info->SetIBGE(Text(obj, "ibge"));
    info->SetComplemento(Text(obj, "complemento"));
    return info;
}

}  // namespace core
