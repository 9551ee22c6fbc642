/*
 * Runs libcurl transfers under limits of their own and turns failures into the program's
 * exceptions. TransferMonitor is installed on a handle before Perform; libcurl's callbacks then
 * feed it with traffic and ask it whether to go on. Perform uses the blocking call, or on the main
 * thread with a wait hook a multi-handle loop that keeps the screen alive. When a transfer fails,
 * RaiseTransferError combines the result code with what the monitor recorded, so it needs the same
 * monitor and a handle that still exists.
 */
#include "net/CurlSupport.h"

#include <cctype>
#include <mutex>
#include <new>

#include "net/NetErrors.h"
#include "rtl/EtapaExterna.h"
#include "rtl/Format.h"
#include "rtl/MainThread.h"

namespace net::detail {

// call_once leaves the flag unset when the function throws, so a failed start is tried again on
// the next call.
void EnsureCurlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw ENetError("Não foi possível iniciar a biblioteca de comunicação");
    });
}

CurlHandle::CurlHandle() {
    // Has to come before curl_easy_init, which would otherwise do the global start itself, outside
    // the once flag.
    EnsureCurlGlobalInit();
    h_ = curl_easy_init();
    if (!h_) throw std::bad_alloc();
}

CurlHandle::~CurlHandle() { curl_easy_cleanup(h_); }

// libcurl keeps the plain address of this object, so the monitor must stay in place for as long as
// the handle may run a transfer. The total limit counts from this call and not from Perform.
void TransferMonitor::Install(CURL* h) {
    h_ = h;
    last_ = start_ = std::chrono::steady_clock::now();
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);  // feeds the debug callback; nothing is printed
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &TransferMonitor::OnDebug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
    // Progress calls are off by default; without this line OnProgress would never run and its
    // limits would have no effect.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &TransferMonitor::OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
}

bool TransferMonitor::Connected() const {
    if (connected_) return true;
    // Asks libcurl as well, because a connection may have been made without a byte having passed
    // through OnDebug.
    curl_off_t connectTime = 0;
    return h_ && curl_easy_getinfo(h_, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK && connectTime > 0;
}

void TransferMonitor::Touch() { last_ = std::chrono::steady_clock::now(); }

int TransferMonitor::OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* p) {
    auto* self = static_cast<TransferMonitor*>(p);
    switch (type) {
        case CURLINFO_HEADER_IN:
            // Only what the server says is kept; what we send (credentials
            // included) is never looked at.
            for (size_t i = 0; i < size; ++i) {
                // Data may arrive cut anywhere, so an unfinished line waits in partial_ for the
                // next call. Beyond 4096 characters the rest of a line is dropped up to its line
                // feed.
                char c = data[i];
                if (c == '\n') {
                    if (!self->partial_.empty() && self->partial_.back() == '\r') self->partial_.pop_back();
                    self->lastLine_ = std::move(self->partial_);
                    self->partial_.clear();
                    const std::string& l = self->lastLine_;
                    // Keeps the last reply whose text begins with a 4xx or 5xx code: "550 No such
                    // user" is kept, "250 OK" is not, and neither is "HTTP/1.1 404", which does
                    // not begin with a digit.
                    if (l.size() >= 3 && (l[0] == '4' || l[0] == '5') &&
                        std::isdigit(static_cast<unsigned char>(l[1])) &&
                        std::isdigit(static_cast<unsigned char>(l[2])))
                        self->lastError_ = l;
                    if (self->onLine_) self->onLine_(l);
                } else if (self->partial_.size() < 4096) {
                    self->partial_.push_back(c);
                }
            }
            // Header lines are traffic too, so they also restart the silence clock.
            [[fallthrough]];
        case CURLINFO_DATA_IN:
        case CURLINFO_SSL_DATA_IN:
        case CURLINFO_HEADER_OUT:
        case CURLINFO_DATA_OUT:
        case CURLINFO_SSL_DATA_OUT:
            // Bytes in either direction prove that the connection exists. libcurl's own
            // informational texts go to the default case and do not count as activity.
            self->connected_ = true;
            self->Touch();
            break;
        default:
            break;
    }
    return 0;
}

// The flags are only ever set here, so an ended step stays ended for this monitor. A cancellation
// is looked at before an expired time.
bool TransferMonitor::StepEnded() {
    if (rtl::EtapaExternaCancelada())
        cancelled_ = true;
    else if (rtl::EtapaExternaEsgotada())
        stepTimedOut_ = true;
    return cancelled_ || stepTimedOut_;
}

// A result other than 0 makes libcurl stop with CURLE_ABORTED_BY_CALLBACK; the flags set here tell
// RaiseTransferError which reason applied.
int TransferMonitor::OnProgress(void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* self = static_cast<TransferMonitor*>(p);
    // Once ended, the transfer stays ended: the library's closing exchange
    // (SMTP's QUIT) gets no new wait.
    if (self->readTimedOut_ || self->hookError_) return 1;
    // Some waits of the library block inside one step (SMTP's answer to the
    // message's end): the screen is painted from here meanwhile, as often as
    // the multi handle's loop paints it (the library calls this far more
    // often while bytes flow). Nothing may leave a callback of the library:
    // what the hook raised ends the transfer.
    auto now = std::chrono::steady_clock::now();
    if (now - self->lastMessages_ >= kPassoMensagens) {
        try {
            rtl::ProcessWaitMessages();
        } catch (...) {
            // Kept here and thrown again by RaiseTransferError, once libcurl's C code is no longer
            // on the stack.
            self->hookError_ = std::current_exception();
            return 1;
        }
        // The clock is read again because handling messages takes time; the limits below then use
        // the present moment.
        self->lastMessages_ = now = std::chrono::steady_clock::now();
    }
    // Asked after the messages were handled, so a cancellation made during them takes effect in
    // this same call.
    if (self->StepEnded()) return 1;  // aborts the transfer
    // The total limit includes the time spent connecting; 0 or less turns it off. It shares
    // readTimedOut_ with the silence limit, so both raise the same EReadTimeout.
    if (self->totalTimeoutMs_ > 0 &&
        std::chrono::duration_cast<std::chrono::milliseconds>(now - self->start_).count() > self->totalTimeoutMs_) {
        self->readTimedOut_ = true;
        return 1;  // aborts the transfer
    }
    if (!self->connected_) {
        curl_off_t connectTime = 0;
        if (curl_easy_getinfo(self->h_, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK && connectTime > 0) {
            self->connected_ = true;
            // Silence is counted from the moment the connection is seen. With a read limit of 30 s
            // and a connection that took 10 s, the server still has the full 30 s to answer.
            self->Touch();
        }
        return 0;  // the connect time-out covers this phase
    }
    if (self->readTimeoutMs_ <= 0) return 0;
    auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(now - self->last_);
    // Whole milliseconds are compared and the limit itself is still allowed: with 30000, a silence
    // of 30000 ms goes on and one of 30001 ms ends the transfer.
    if (silent.count() > self->readTimeoutMs_) {
        self->readTimedOut_ = true;
        return 1;  // aborts the transfer
    }
    return 0;
}

namespace {

// A multi handle with one transfer, removed and cleaned up with the object.
class MultiTransfer {
public:
    MultiTransfer(CURL* h, TransferMonitor& monitor) : h_(h), monitor_(monitor), m_(curl_multi_init()) {
        if (!m_) throw std::bad_alloc();
        if (curl_multi_add_handle(m_, h_) != CURLM_OK) {
            // The destructor does not run for an object whose constructor throws, so the multi
            // handle is released here.
            curl_multi_cleanup(m_);
            throw std::bad_alloc();
        }
    }
    ~MultiTransfer() {
        // The easy handle is only borrowed: it is detached before the multi handle goes, and stays
        // usable for its owner.
        curl_multi_remove_handle(m_, h_);
        curl_multi_cleanup(m_);
    }
    MultiTransfer(const MultiTransfer&) = delete;
    MultiTransfer& operator=(const MultiTransfer&) = delete;

    // Gives the same kind of result as curl_easy_perform. Each turn moves the transfer on, waits
    // up to 50 ms for network activity and then handles the screen's messages. An exception from
    // those messages may leave this function directly, since no libcurl callback is running at
    // that point; the destructor then cleans up.
    CURLcode Run() {
        constexpr int kPassoMs = 50;
        int running = 1;
        while (running) {
            CURLMcode mc = curl_multi_perform(m_, &running);
            // A failure of the multi handle itself has no CURLcode of its own; RaiseTransferError
            // reports this one through its general case.
            if (mc != CURLM_OK) return CURLE_OUT_OF_MEMORY;
            if (!running) break;
            mc = curl_multi_poll(m_, nullptr, 0, kPassoMs, nullptr);
            if (mc != CURLM_OK) return CURLE_OUT_OF_MEMORY;
            rtl::ProcessWaitMessages();
            monitor_.NoteMessagesProcessed();
            // "Cancelar" pressed meanwhile ends the transfer now.
            if (monitor_.StepEnded()) return CURLE_ABORTED_BY_CALLBACK;
        }
        // CURLM_OK says only that the loop worked. The outcome of the transfer comes in its DONE
        // message, and without one the result is treated as a closed connection.
        int restantes = 0;
        while (CURLMsg* msg = curl_multi_info_read(m_, &restantes))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == h_) return msg->data.result;
        return CURLE_GOT_NOTHING;
    }

private:
    CURL* h_;
    TransferMonitor& monitor_;
    CURLM* m_;
};

}  // namespace

CURLcode Perform(CURL* h, TransferMonitor& monitor, const std::string& hostLabel) {
    // A step already ended asks nothing more of anyone.
    if (monitor.StepEnded()) return CURLE_ABORTED_BY_CALLBACK;
    rtl::TEsperaExterna espera(hostLabel);
    // The loop is needed only where there is a screen to keep alive. With the blocking call the
    // limits still apply, through OnProgress.
    if (!rtl::IsMainThread() || !rtl::HasWaitMessagesHook()) return curl_easy_perform(h);
    MultiTransfer transfer(h, monitor);
    return transfer.Run();
}

std::string HostLabel(const std::string& url) {
    std::string s = url;
    auto scheme = s.find("://");
    if (scheme != std::string::npos) s = s.substr(scheme + 3);
    auto end = s.find_first_of("/?#");
    if (end != std::string::npos) s.resize(end);
    auto at = s.rfind('@');
    if (at != std::string::npos) s = s.substr(at + 1);
    return s;
}

// The error buffer usually describes the actual failure, so it is preferred to the fixed text for
// the code.
std::string CurlDetail(CURLcode code, const char* errorBuffer) {
    if (errorBuffer && *errorBuffer) return errorBuffer;
    return curl_easy_strerror(code);
}

// Always throws, even for CURLE_OK, which would end in the general case; call it only after a
// failure.
void RaiseTransferError(CURLcode code, const char* errorBuffer, const TransferMonitor& monitor,
                        const std::string& host) {
    // Comes first because libcurl reports a failed hook as a mere abort; the caller gets the
    // original exception.
    if (monitor.HookError()) std::rethrow_exception(monitor.HookError());
    const std::string detail = CurlDetail(code, errorBuffer);
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            throw ESocketError(rtl::Format("Não foi possível localizar o servidor %s", host), detail);
        case CURLE_COULDNT_CONNECT:
            throw ESocketError(rtl::Format("Não foi possível conectar ao servidor %s", host), detail);
        case CURLE_OPERATION_TIMEDOUT:
            // libcurl uses one code for both time-outs; whether a connection was made tells
            // waiting for an answer from trying to connect.
            if (monitor.Connected())
                throw EReadTimeout(rtl::Format("Tempo esgotado aguardando resposta do servidor %s", host), detail);
            throw EConnectTimeout(rtl::Format("Tempo esgotado ao conectar ao servidor %s", host), detail);
        case CURLE_ABORTED_BY_CALLBACK:
            // More than one flag may be set, so the order matters: the user's cancellation wins
            // over the step's time, and that over the read limit.
            if (monitor.Cancelled()) throw EEsperaCancelada(rtl::Format(MsgEsperaCancelada, host), detail);
            if (monitor.StepTimedOut()) throw ETempoEtapaEsgotado(rtl::Format(MsgTempoEtapaEsgotado, host), detail);
            if (monitor.ReadTimedOut())
                throw EReadTimeout(rtl::Format("Tempo esgotado aguardando resposta do servidor %s", host), detail);
            throw ENetError(rtl::Format("Comunicação com o servidor %s interrompida", host), detail);
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
            throw ESocketError(rtl::Format("A conexão com o servidor %s foi encerrada", host), detail);
        // The server did not accept the switch to TLS, unlike the cases below, where TLS was
        // attempted and the handshake, a certificate or the local TLS set-up failed.
        case CURLE_USE_SSL_FAILED:
            throw ETlsUnavailable(rtl::Format("O servidor %s não oferece conexão segura (TLS)", host), detail);
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CRL_BADFILE:
            throw ETlsError(rtl::Format("Falha na conexão segura (TLS) com o servidor %s", host), detail);
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            throw ENetError(rtl::Format("Endereço inválido para o servidor %s", host), detail);
        case CURLE_TOO_MANY_REDIRECTS:
            throw ENetError(rtl::Format("O servidor %s redirecionou a requisição vezes demais", host), detail);
        case CURLE_BAD_CONTENT_ENCODING:
            throw ENetError(rtl::Format("Resposta compactada inválida do servidor %s", host), detail);
        case CURLE_WEIRD_SERVER_REPLY:
            throw ENetError(rtl::Format("Resposta inválida do servidor %s", host), detail);
        default:
            throw ENetError(rtl::Format("Erro de comunicação com o servidor %s", host), detail);
    }
}

void SetTlsOptions(CURL* h, const std::string& caFile) {
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to match the host's name; VERIFYPEER alone checks only the chain
    // of issuers.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // This value sets the lowest version accepted, so TLS 1.3 can still be negotiated.
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // Without a file of its own the handle keeps libcurl's default certificate store.
    if (!caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str());
}

}  // namespace net::detail
