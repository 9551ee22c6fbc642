#pragma once
// A certificate authority made for the tests (with the openssl command), a
// server certificate it signed for "localhost" and 127.0.0.1, and an unrelated
// authority that does not vouch for that server.
#include <string>

typedef struct ssl_ctx_st SSL_CTX;

namespace testsupport {

struct TestCertificates {
    std::string Dir;
    std::string CaFile;      // the test authority (PEM)
    std::string ServerCert;  // signed by it
    std::string ServerKey;
    std::string OtherCaFile;  // an authority that did not sign the server's certificate
};

// Made once per process in a fresh temporary folder, removed at exit.
// Raises std::runtime_error when the openssl command fails.
const TestCertificates& TestAuthority();

// A server-side TLS context with the test server certificate (shared, never freed).
SSL_CTX* TestServerTlsContext();

}  // namespace testsupport
