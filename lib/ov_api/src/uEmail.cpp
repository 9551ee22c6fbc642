/*
 * Sends an HTML e-mail with optional attachments through an SMTP account. EnviarEmail validates
 * the input, builds the whole MIME text in memory and only then opens the SMTP transfer, so an
 * unreadable attachment stops the message before the server is contacted. Hooks for the clock,
 * boundary, message id, connectivity test and success notice, along with the timeouts and CA file,
 * come from one process-wide environment guarded by a mutex. Each send works on its own copy of
 * that environment, and an unset hook falls back to a built-in behaviour.
 */
#include "uEmail.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <vector>

#include "net/Mime.h"
#include "net/NetErrors.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "uExceptions.h"
#include "uLogger.h"

namespace core {
namespace {

std::mutex& EnvironmentLock() {
    static std::mutex m;
    return m;
}

// The reference is to the shared object itself, so callers must hold EnvironmentLock() while they
// use it.
TEmailEnvironment& Environment() {
    static TEmailEnvironment environment;
    return environment;
}

std::string Trim(const std::string& s) {
    // The unsigned casts keep UTF-8 bytes of 128 and above from comparing as negative and being
    // trimmed; control characters such as tabs and line breaks do go.
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

std::string ReadAttachment(const std::string& fileName) {
    std::error_code ec;
    std::ifstream in;
    // The error_code overload does not throw, so a missing path, a directory and a failed open all
    // end in the same EInOutError below.
    if (std::filesystem::is_regular_file(fileName, ec)) in.open(fileName, std::ios::binary);
    if (!in.is_open()) throw rtl::EInOutError(rtl::Format("Não foi possível ler o arquivo anexo \"%s\"", fileName));
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw rtl::EInOutError(rtl::Format("Não foi possível ler o arquivo anexo \"%s\"", fileName));
    return data;
}

// The extension compared exactly: "FOTO.JPG" keeps the default type.
std::string ContentTypeOf(const std::string& fileName) {
    const std::string ext = std::filesystem::path(fileName).extension().string();
    if (ext == ".jpg") return "image/jpeg";
    if (ext == ".pdf") return "application/pdf";
    if (ext == ".png") return "image/png";
    return "application/octet-stream";
}

}  // namespace

// Looks only at local interfaces: one that is up, running, not loopback and has an IPv4 or IPv6
// address is enough. No remote host is contacted.
bool IsInternetConnected() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool connected = false;
    for (ifaddrs* i = list; i && !connected; i = i->ifa_next) {
        // getifaddrs may report an interface with a null address, so this test must come before
        // sa_family is read.
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
        if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING)) continue;
        const int family = i->ifa_addr->sa_family;
        connected = family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    return connected;
}

net::TSmtpTls ModoTlsEmail(bool usarTls, std::int32_t porta) {
    if (!usarTls) return net::TSmtpTls::None;
    // With TLS wanted, port 465 encrypts from the first byte, while another port such as 587
    // starts plain and upgrades.
    return porta == 465 ? net::TSmtpTls::Implicit : net::TSmtpTls::StartTls;
}

net::TSmtpTls ModoTlsEmail(const TSMTPData& conta) {
    // Authentication alone turns TLS on: UsarTLS false with RequerAutenticacao true on port 587
    // gives StartTls.
    return ModoTlsEmail(conta.UsarTLS || conta.RequerAutenticacao, conta.Porta);
}

void SetEmailEnvironment(TEmailEnvironment environment) {
    std::lock_guard<std::mutex> lock(EnvironmentLock());
    Environment() = std::move(environment);
}

TEmailEnvironment GetEmailEnvironment() {
    std::lock_guard<std::mutex> lock(EnvironmentLock());
    // Returns a copy, so the lock is already released when a sender calls the hooks.
    return Environment();
}

void EnviarEmail(const TSMTPData& conta, const std::string& destinatarios, const std::string& assunto,
                 const std::string& corpoHtml, const rtl::TStringList* anexos, bool mostrarMensagem) {
    if (Trim(destinatarios).empty()) return;
    const std::string host = Trim(conta.Host);
    if (host.empty()) throw EValidationError("Servidor de e-mail (SMTP) não configurado");

    const TEmailEnvironment env = GetEmailEnvironment();
    const bool connected = env.InternetConnected ? env.InternetConnected() : IsInternetConnected();
    if (!connected) throw rtl::Exception("Não conectado à internet");

    net::TMimeMessage m;
    m.From = net::ParseAddress(conta.EmailRemetente);
    // Replaces whatever display name the parsed sender address carried.
    m.From.Name = conta.NomeRemetente;
    m.To = net::ParseAddressList(destinatarios);
    // Text that is not blank but yields no address ends quietly here, without the success notice.
    if (m.To.empty()) return;
    m.Subject = assunto;
    m.HtmlBody = rtl::ToUtf8Lenient(corpoHtml);
    m.Boundary = env.NewBoundary ? env.NewBoundary() : net::NewMimeBoundary();
    m.Date = env.CurrentDate ? env.CurrentDate() : net::MailDate(std::time(nullptr));
    m.MessageId = env.NewMessageId ? env.NewMessageId(m.From.Address) : net::NewMessageId(m.From.Address);
    if (anexos && !Trim(anexos->Text()).empty()) {
        for (std::size_t i = 0; i < anexos->Count(); ++i) {
            const std::string& fileName = (*anexos)[i];
            net::TMimeAttachment a;
            a.FileName = rtl::ToUtf8Lenient(std::filesystem::path(fileName).filename().string());
            a.ContentType = ContentTypeOf(fileName);
            a.Data = ReadAttachment(fileName);
            // Numbering starts at 0 in list order, so the HTML body can show the first attachment
            // as cid:AnexoNro0.
            a.ExtraHeaders = {{"Content-ID", "<AnexoNro" + std::to_string(i) + ">"}};
            m.Attachments.push_back(std::move(a));
        }
    }
    const std::string text = net::BuildMime(m);

    net::TSmtpOptions o;
    o.Host = host;
    o.Port = conta.Porta;
    o.Tls = ModoTlsEmail(conta);
    o.Authenticate = conta.RequerAutenticacao;
    o.UserName = conta.Usuario;
    o.Password = conta.Senha;
    o.CaFile = env.CaFile;
    o.ConnectTimeoutMs = env.ConnectTimeoutMs;
    o.ResponseTimeoutMs = env.ResponseTimeoutMs;
    o.FinalReplyTimeoutMs = env.FinalReplyTimeoutMs;
    std::vector<std::string> recipients;
    for (const auto& a : m.To) recipients.push_back(a.Address);
    try {
        try {
            net::TSmtpClient(o).Send(m.From.Address, recipients, text);
        } catch (const net::ETlsUnavailable& e) {
            // The account did not ask for TLS itself: TLS was required for its login.
            if (conta.UsarTLS) throw;
            // Thrown from inside the inner try's handler, because handlers of the same try do not
            // catch each other's exceptions; the nesting lets the outer one log the detail.
            throw net::ETlsUnavailable(MsgServidorSemConexaoSegura, e.Detalhe());
        }
    } catch (const net::ENetError& e) {
        // The user reads the message; what the transfer library said goes to the log.
        if (!e.Detalhe().empty()) GetLogger()->ErrorFmt("Falha ao enviar e-mail: %s (%s)", {e.what(), e.Detalhe()});
        throw;
    }

    if (mostrarMensagem) {
        if (env.ShowInformation)
            env.ShowInformation("Email enviado com sucesso", "Enviar email");
        else
            std::cout << "Enviar email: Email enviado com sucesso" << std::endl;
    }
}

void EnviarEmail(const TSMTPData& conta, const std::string& destinatarios, const std::string& assunto,
                 bool mostrarMensagem, const rtl::TStringList* anexos, const std::string& corpoHtml) {
    EnviarEmail(conta, destinatarios, assunto, corpoHtml, anexos, mostrarMensagem);
}

}  // namespace core
