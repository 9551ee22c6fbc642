// Stand-in of the Bematech signing library: genkkey fills the two key texts
// that the fiscal files are signed with (from the values "chave1" and "chave2"
// that a test sets; "falhar" = "1" makes it answer 0).
#include <cstring>

#include "StandIn.h"

using namespace standin;

OV_EXPORTA int genkkey(char* chave1, char* chave2) {
    auto r = Chamada("genkkey", {});
    if (r) return r->retorno;
    if (Valor("falhar") == "1") return 0;
    Preencher(chave1, Valor("chave1", "CHAVE-PUBLICA-TESTE"), 256);
    Preencher(chave2, Valor("chave2", "CHAVE-PRIVADA-TESTE"), 256);
    return 1;
}
