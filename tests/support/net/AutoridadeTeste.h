#pragma once
// While an object lives, every HTTP client that names no trusted authorities
// of its own trusts the test authority (support/net/TestTls.h): for a test of
// a client or of the whole program that talks to a fake peer over TLS (the
// clients that send a key refuse a plain address).
//
// Header only: link ov_net and ov_testsupport_net.
#include "net/Http.h"
#include "support/net/TestTls.h"

namespace testsupport {

class ConfiarNaAutoridadeDeTeste {
public:
    ConfiarNaAutoridadeDeTeste() { net::SetArquivoAutoridadesPadrao(TestAuthority().CaFile); }
    ~ConfiarNaAutoridadeDeTeste() { net::SetArquivoAutoridadesPadrao({}); }
    ConfiarNaAutoridadeDeTeste(const ConfiarNaAutoridadeDeTeste&) = delete;
    ConfiarNaAutoridadeDeTeste& operator=(const ConfiarNaAutoridadeDeTeste&) = delete;
};

}  // namespace testsupport
