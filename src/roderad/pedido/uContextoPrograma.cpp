// The business layer's objects handed to the order program.
#include "brevanto/dmConnection.h"

#include "uContextoPrograma.h"

namespace roderad {

void NaConexaoDoPrograma(const TContextoPrograma& contexto, db::Database*& database, db::Transaction*& transacao) {
    if (!contexto.conexao) return;
    database = &contexto.conexao->Database();
    transacao = &contexto.conexao->Transaction();
}

}  // namespace roderad
