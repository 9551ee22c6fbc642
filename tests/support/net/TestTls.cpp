/*
 * Builds throwaway certificates with the openssl command line and loads the server's into an
 * OpenSSL context. TestServerTlsContext calls TestAuthority, so either may be called first. Both
 * do their work on the first call and hand out the same object afterwards; a first call that
 * throws is tried again by the next one.
 */
#include "support/net/TestTls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>

namespace testsupport {
namespace {

// The command's output is discarded, so the exception names the command to run by hand.
void Run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("test certificate command failed: " + command);
}

// Keeps spaces and $ literal for the shell; s must not contain a single quote itself.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

void MakeAuthority(const std::string& dir, const std::string& name, const std::string& subject) {
    Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " +
        Quote(dir + "/" + name + ".key") + " -out " + Quote(dir + "/" + name + ".pem") + " -days 2 -subj " +
        Quote(subject) +
        " -addext 'basicConstraints=critical,CA:TRUE' -addext 'keyUsage=critical,keyCertSign,cRLSign'");
}

struct Holder {
    TestCertificates certs;
    ~Holder() {
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        if (!certs.Dir.empty()) std::filesystem::remove_all(certs.Dir, ec);
    }
};

}  // namespace

const TestCertificates& TestAuthority() {
    static Holder holder;
    static std::once_flag once;
    std::call_once(once, [] {
        // mkdtemp replaces the X's in place, so tmpl holds the real folder name afterwards.
        std::string tmpl = (std::filesystem::temp_directory_path() / "roderad-tls-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        const std::string d = tmpl;
        MakeAuthority(d, "ca", "/CN=Roderad Test Authority");
        MakeAuthority(d, "other", "/CN=Unrelated Test Authority");
        Run("openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " +
            Quote(d + "/server.key") + " -out " + Quote(d + "/server.csr") + " -subj /CN=localhost");
        {
            // The block closes the stream, so the extensions are on disk before openssl reads
            // them. Clients match the host against subjectAltName, hence both the name and the
            // address.
            std::ofstream ext(d + "/server.ext");
            ext << "subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                   "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n";
        }
        Run("openssl x509 -req -in " + Quote(d + "/server.csr") + " -CA " + Quote(d + "/ca.pem") + " -CAkey " +
            Quote(d + "/ca.key") + " -CAcreateserial -out " + Quote(d + "/server.pem") + " -days 2 -extfile " +
            Quote(d + "/server.ext"));
        holder.certs = {d, d + "/ca.pem", d + "/server.pem", d + "/server.key", d + "/other.pem"};
    });
    return holder.certs;
}

SSL_CTX* TestServerTlsContext() {
    static SSL_CTX* ctx = [] {
        const TestCertificates& c = TestAuthority();
        SSL_CTX* x = SSL_CTX_new(TLS_server_method());
        // The certificate goes in before the key, so that OpenSSL can refuse a key that does not
        // belong to it.
        if (!x || SSL_CTX_use_certificate_chain_file(x, c.ServerCert.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(x, c.ServerKey.c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("cannot load the test server certificate");
        SSL_CTX_set_min_proto_version(x, TLS1_2_VERSION);
        return x;
    }();
    return ctx;
}

}  // namespace testsupport
