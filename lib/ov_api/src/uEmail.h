#pragma once
// Sending one HTML e-mail, with optional file attachments, through the SMTP
// server of one of the company's accounts.
//
// The message text is built here (multipart/mixed: the HTML body in UTF-8,
// then one part per attachment carrying "Content-ID: <AnexoNro<i>>") and sent
// over SMTP. With TLS, port 465 speaks TLS from the first byte and any other
// port uses STARTTLS; either way the server's certificate is verified and a
// server that cannot do TLS makes the send fail (net::ETlsError) instead of
// going on in clear. Authentication uses the best mechanism the server offers.
//
// A login never travels in clear, whoever calls: an account that asks for
// authentication is used only over TLS, also when its TLS flag is off (STARTTLS,
// or TLS from the first byte on port 465). When such an account's server does
// not offer TLS the send fails with net::ETlsUnavailable
// MsgServidorSemConexaoSegura before any login; a certificate that is not
// trusted stays the network layer's "Falha na conexão segura (TLS)..." error.
#include <cstdint>
#include <functional>
#include <string>

#include "net/Smtp.h"
#include "rtl/StringList.h"

namespace core {

// One SMTP account, copied by value.
struct TSMTPData {
    std::string Host;
    std::int32_t Porta = 0;
    std::string EmailRemetente;
    std::string NomeRemetente;
    std::string Usuario;
    std::string Senha;
    bool UsarTLS = false;
    std::string Reservado;  // kept with the account; the sender does not read it
    bool RequerAutenticacao = false;
};

inline constexpr const char* MsgServidorSemConexaoSegura =
    "O servidor de e-mail não oferece conexão segura. Verifique a conta de e-mail";

// Whether the computer has a network connection: an interface other than the
// loopback that is up, running and has an address.
bool IsInternetConnected();

// Sends the message. Recipients: one address or several separated by commas
// (display names allowed). Attachments: one full file name per line, or none.
// A blank recipients text sends nothing. No SMTP host raises EValidationError
// "Servidor de e-mail (SMTP) não configurado"; no connection raises the
// run time's base exception "Não conectado à internet"; an attachment that
// cannot be read raises rtl::EInOutError; network and server failures are the
// errors of net/NetErrors.h (net::ESmtpUnconfirmed when the whole message
// went and the server never answered its end: it may have been delivered). Nothing touches the network before the whole
// message is built. On success, when asked, shows "Email enviado com
// sucesso" with the caption "Enviar email".
void EnviarEmail(const TSMTPData& conta, const std::string& destinatarios, const std::string& assunto,
                 const std::string& corpoHtml, const rtl::TStringList* anexos, bool mostrarMensagem);
// The same, in the argument order of the windows that send documents.
void EnviarEmail(const TSMTPData& conta, const std::string& destinatarios, const std::string& assunto,
                 bool mostrarMensagem, const rtl::TStringList* anexos, const std::string& corpoHtml);

// How an account's TLS flag and port choose the TLS mode.
net::TSmtpTls ModoTlsEmail(bool usarTls, std::int32_t porta);
// The TLS mode an account is sent with: its own, or TLS when it asks for
// authentication without it.
net::TSmtpTls ModoTlsEmail(const TSMTPData& conta);

// What the sender takes from its surroundings. Tests fix the varying parts;
// the screens layer installs its information box.
struct TEmailEnvironment {
    // IsInternetConnected when empty.
    std::function<bool()> InternetConnected;
    // The success box (text, caption); when empty the text goes to the standard output.
    std::function<void(const std::string& text, const std::string& caption)> ShowInformation;
    // A fresh MIME boundary, the Date header and the Message-ID for a sender
    // address; random ones and the machine's clock when empty.
    std::function<std::string()> NewBoundary;
    std::function<std::string()> CurrentDate;
    std::function<std::string(const std::string& sender)> NewMessageId;
    // PEM file of the authorities trusted for the server's certificate; empty: the system's.
    std::string CaFile;
    long ConnectTimeoutMs = 10000;      // connecting, TLS and the greeting
    long ResponseTimeoutMs = 60000;     // each answer of the server
    long FinalReplyTimeoutMs = 600000;  // the answer to the message's end (net::TSmtpOptions)
};
void SetEmailEnvironment(TEmailEnvironment environment);
TEmailEnvironment GetEmailEnvironment();

}  // namespace core
