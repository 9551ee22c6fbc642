/*
 * A scripted mail server that serves one connection at a time on its own thread and answers each
 * command as the options say. Each conversation fills one FakeSmtpSession, which the test reads as
 * a copy through Sessions(). HandleConnection holds the whole dialogue: greeting, optional TLS,
 * login, envelope and message, with the login state kept in a local variable. When a write, read,
 * pause or handshake fails, the connection is given up and what was recorded so far stays.
 */
#include "support/net/FakeSmtpServer.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cctype>
#include <cstdio>

#include "support/net/TestTls.h"

namespace testsupport {
namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string StripLineBreak(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// The address between < and > of "MAIL FROM:<a@b> SIZE=10".
std::string AngleAddress(const std::string& arg) {
    // For "FROM:<a@b> SIZE=10" the brackets are at 5 and 9, so the 3 characters from position 6
    // are returned. Without a pair of brackets the argument comes back whole.
    auto lt = arg.find('<');
    auto gt = arg.find('>', lt == std::string::npos ? 0 : lt);
    if (lt == std::string::npos || gt == std::string::npos) return arg;
    return arg.substr(lt + 1, gt - lt - 1);
}

// Gives 32 lower-case digits for the 16-byte digest. The caller compares them as text, so the
// letter case matters.
std::string HmacMd5Hex(const std::string& key, const std::string& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_md5(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), out, &len);
    std::string hex;
    char buf[3];
    for (unsigned i = 0; i < len; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", out[i]);
        hex += buf;
    }
    return hex;
}

}  // namespace

std::string FakeBase64Encode(const std::string& data) {
    // Four characters for every three bytes begun, plus one for the NUL that EVP_EncodeBlock
    // writes: 5 bytes need 8 + 1, and the resize then drops the NUL.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    out.resize(n);
    return out;
}

// Undecodable text gives "", the same as empty input, so a malformed login answer simply fails to
// match the credentials instead of raising an error.
std::string FakeBase64Decode(const std::string& text) {
    std::string t;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) t += c;
    if (t.empty()) return {};
    std::string out(3 * t.size() / 4 + 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(t.data()), static_cast<int>(t.size()));
    if (n < 0) return {};
    size_t pad = 0;
    // EVP_DecodeBlock counts padding as decoded zero bytes: "YQ==" returns 3, and taking off the 2
    // padding signs leaves the single byte "a".
    if (t.size() >= 1 && t[t.size() - 1] == '=') ++pad;
    if (t.size() >= 2 && t[t.size() - 2] == '=') ++pad;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

// The port is read from options_ because the parameter has been moved from; this needs options_ to
// be declared before listener_, as members are initialised in declaration order.
FakeSmtpServer::FakeSmtpServer(FakeSmtpOptions options) : options_(std::move(options)), listener_(options_.Port) {
    // The context is made before the thread starts, so the first handshake does not have to build
    // it.
    if (options_.Tls != FakeSmtpTls::None) TestServerTlsContext();
    thread_ = std::thread([this] { Serve(); });
}

FakeSmtpServer::~FakeSmtpServer() {
    stop_ = true;
    thread_.join();
}

std::vector<FakeSmtpSession> FakeSmtpServer::Sessions() const {
    std::lock_guard<std::mutex> lock(lock_);
    return sessions_;
}

void FakeSmtpServer::Serve() {
    for (;;) {
        int fd = listener_.Accept(stop_);
        if (fd < 0) return;
        // Counted before anything else, so connections closed at once under CloseOnConnect are
        // included although they add no session.
        ++connections_;
        HandleConnection(fd);
    }
}

// WhileSlow runs before the pause, on the server's thread, and only when there is a delay. A false
// result means the caller must give up the connection.
bool FakeSmtpServer::Slow(FakeConnection& c, int milliseconds) {
    if (milliseconds <= 0) return true;
    if (options_.WhileSlow) options_.WhileSlow();
    return c.Pause(milliseconds);
}

void FakeSmtpServer::HandleConnection(int fd) {
    FakeConnection c(fd, stop_);
    if (options_.CloseOnConnect) return;
    size_t index;
    {
        // The session is added before the greeting, so a client that never says a word still
        // appears. It is referred to by index, which stays valid when the vector grows and moves
        // its elements.
        std::lock_guard<std::mutex> lock(lock_);
        sessions_.emplace_back();
        index = sessions_.size() - 1;
    }
    if (!options_.Greet) {
        // Keeps the connection open and silent, in short pauses, until Pause reports that waiting
        // is over.
        while (c.Pause(50)) {
        }
        return;
    }
    // With implicit TLS the handshake comes before the greeting; with STARTTLS it waits for the
    // client's command.
    if (options_.Tls == FakeSmtpTls::Implicit && !c.StartTls(TestServerTlsContext())) return;
    if (!Slow(c, options_.GreetingDelayMs)) return;
    if (!c.Write("220 fake.test ESMTP ready\r\n")) return;

    bool authenticated = false;
    std::string line;
    while (c.ReadLine(line)) {
        std::string cmd = StripLineBreak(line);
        // "mail FROM:<a@b>" gives the verb "MAIL" and the argument "FROM:<a@b>"; a line without a
        // space is all verb.
        std::string verb = Upper(cmd.substr(0, cmd.find(' ')));
        std::string arg = cmd.find(' ') == std::string::npos ? "" : cmd.substr(cmd.find(' ') + 1);
        if (verb.rfind("MAIL", 0) == 0 || verb.rfind("RCPT", 0) == 0) verb = verb.substr(0, 4);
        // Recorded before the command is judged, so refused and unknown commands are listed too.
        Update(index, [&](FakeSmtpSession& s) { s.Verbs.push_back(verb); });

        if (verb == "EHLO" || verb == "HELO") {
            // "250-" marks a line with more to follow and "250 " the last one, so the 8BITMIME
            // line must stay at the end.
            std::string answer = "250-fake.test\r\n";
            if (options_.Tls == FakeSmtpTls::StartTls && !c.IsTls()) answer += "250-STARTTLS\r\n";
            if (!options_.AuthMechanisms.empty()) {
                answer += "250-AUTH";
                for (const auto& m : options_.AuthMechanisms) answer += " " + m;
                answer += "\r\n";
            }
            answer += "250 8BITMIME\r\n";
            if (!c.Write(answer)) return;
        } else if (verb == "STARTTLS") {
            if (options_.Tls != FakeSmtpTls::StartTls || c.IsTls()) {
                if (!c.Write("502 5.5.1 Not available\r\n")) return;
                continue;
            }
            if (!c.Write("220 2.0.0 Ready to start TLS\r\n")) return;
            if (!c.StartTls(TestServerTlsContext())) return;
            // A login made in the clear does not carry over into the encrypted session; the client
            // has to authenticate again.
            authenticated = false;
        } else if (verb == "AUTH") {
            std::string mech = Upper(arg.substr(0, arg.find(' ')));
            std::string initial = arg.find(' ') == std::string::npos ? "" : arg.substr(arg.find(' ') + 1);
            bool offered = false;
            for (const auto& m : options_.AuthMechanisms)
                if (Upper(m) == mech) offered = true;
            if (!offered) {
                // A mechanism not on offer leaves the session's login fields as they were.
                if (!c.Write("504 5.5.4 Unrecognized authentication type\r\n")) return;
                continue;
            }
            std::string user, password;
            bool ok = false;
            // Sends one 334 challenge and stores the client's next line, still in base64. False
            // means the connection failed, and the callers then return.
            auto ask = [&](const std::string& prompt, std::string& answer) {
                if (!c.Write("334 " + prompt + "\r\n")) return false;
                std::string l;
                if (!c.ReadLine(l)) return false;
                answer = StripLineBreak(l);
                return true;
            };
            if (mech == "PLAIN") {
                std::string resp = initial;
                // PLAIN may send its credentials along with the command; if not, an empty
                // challenge asks for them.
                if (resp.empty() && !ask("", resp)) return;
                std::string raw = FakeBase64Decode(resp);
                // The decoded text is identity, NUL, user, NUL, password. With an empty identity,
                // user "ana" and password "pw", the NULs are at 0 and 4; the identity is not
                // checked.
                auto z1 = raw.find('\0');
                auto z2 = raw.find('\0', z1 + 1);
                if (z1 != std::string::npos && z2 != std::string::npos) {
                    user = raw.substr(z1 + 1, z2 - z1 - 1);
                    password = raw.substr(z2 + 1);
                    ok = user == options_.User && password == options_.Password;
                }
            } else if (mech == "LOGIN") {
                // Some clients send the user name with the AUTH command, in which case only the
                // password is asked for.
                std::string u = initial, p;
                if (u.empty() && !ask(FakeBase64Encode("Username:"), u)) return;
                if (!ask(FakeBase64Encode("Password:"), p)) return;
                user = FakeBase64Decode(u);
                password = FakeBase64Decode(p);
                ok = user == options_.User && password == options_.Password;
            } else if (mech == "CRAM-MD5") {
                const std::string challenge = "<1896.697170952@fake.test>";
                std::string resp;
                if (!ask(FakeBase64Encode(challenge), resp)) return;
                std::string raw = FakeBase64Decode(resp);
                // The last space is the separator, since the digest has none while a user name
                // might.
                auto sp = raw.rfind(' ');
                if (sp != std::string::npos) {
                    user = raw.substr(0, sp);
                    ok = user == options_.User && raw.substr(sp + 1) == HmacMd5Hex(options_.Password, challenge);
                }
            }
            const bool tls = c.IsTls();
            // Failed attempts are recorded as well, with the user name tried but not the password.
            // A later attempt overwrites the earlier one.
            Update(index, [&](FakeSmtpSession& s) {
                s.AuthMechanism = mech;
                s.AuthUser = user;
                s.AuthAccepted = ok;
                s.TlsAtAuth = tls;
            });
            // A failed attempt also cancels an earlier successful login on this connection.
            authenticated = ok;
            if (!c.Write(ok ? "235 2.7.0 Authentication successful\r\n"
                            : "535 5.7.8 Authentication credentials invalid\r\n"))
                return;
        } else if (verb == "MAIL") {
            // An empty list of mechanisms means the server needs no login.
            if (!options_.AuthMechanisms.empty() && !authenticated) {
                if (!c.Write("530 5.7.0 Authentication required\r\n")) return;
                continue;
            }
            const bool tls = c.IsTls();
            std::string from = AngleAddress(arg);
            Update(index, [&](FakeSmtpSession& s) {
                s.MailFrom = from;
                s.TlsAtMail = tls;
            });
            if (!c.Write("250 2.1.0 Ok\r\n")) return;
        } else if (verb == "RCPT") {
            std::string to = AngleAddress(arg);
            // The match is exact, letter case included. A refused address is left out of
            // Recipients and the conversation goes on, so the client can still send to the others.
            if (!options_.RejectRecipient.empty() && to == options_.RejectRecipient) {
                if (!c.Write("550 5.1.1 <" + to + ">: Recipient address rejected: User unknown\r\n")) return;
                continue;
            }
            Update(index, [&](FakeSmtpSession& s) { s.Recipients.push_back(to); });
            if (!c.Write("250 2.1.5 Ok\r\n")) return;
        } else if (verb == "DATA") {
            if (!c.Write("354 End data with <CR><LF>.<CR><LF>\r\n")) return;
            std::string data, l;
            for (;;) {
                if (!c.ReadLine(l)) return;
                if (l == ".\r\n" || l == ".\n") break;
                // Undoes the sender's dot stuffing: a line sent as "..a" is stored as ".a". The
                // end test comes first, so a lone dot is never taken for text.
                if (!l.empty() && l[0] == '.') l.erase(0, 1);
                // Line breaks are kept as received, so a test can check them.
                data += l;
            }
            const bool delivered = !options_.RejectMessage;
            // Stored before the delay and the reply, so a test can see the message while its
            // client still waits. Delivered tells what the server decided, not that the client
            // heard it.
            Update(index, [&](FakeSmtpSession& s) {
                s.Data = data;
                s.Delivered = delivered;
            });
            if (!Slow(c, options_.DataReplyDelayMs)) return;
            if (!c.Write(delivered ? "250 2.0.0 Ok: queued as 12345\r\n" : "554 5.7.1 Message rejected as spam\r\n"))
                return;
        } else if (verb == "RSET" || verb == "NOOP") {
            // Only acknowledged: the recorded envelope and the login stay as they are.
            if (!c.Write("250 2.0.0 Ok\r\n")) return;
        } else if (verb == "QUIT") {
            c.Write("221 2.0.0 Bye\r\n");
            return;
        } else {
            // An unknown command does not end the conversation; the loop reads the next one.
            if (!c.Write("502 5.5.2 Command not recognized\r\n")) return;
        }
    }
}

}  // namespace testsupport
