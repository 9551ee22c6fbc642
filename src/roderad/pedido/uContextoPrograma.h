#pragma once
// TContextoPrograma: the business layer's objects the order program works
// with (the company parameters, the shared connection, the logged user with
// his rights, the current company), handed in by whoever starts the program's
// parts: the main routine for the running program, the fixture for a test.
// The order libraries reach these objects only through a context they are
// given, never through the business layer's process-wide pointers.
//
// A null member: the program runs without that object (not connected, nobody
// logged on); the builders of default surroundings leave what depends on it
// empty. The objects outlive every context that points at them.
namespace brevanto {
class TConfig;
class TConnection;
class TEmpresas;
class TTentativasSenha;
class TUsuarios;
}  // namespace brevanto

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

struct TContextoPrograma {
    brevanto::TConfig* config = nullptr;
    brevanto::TConnection* conexao = nullptr;
    brevanto::TUsuarios* usuarios = nullptr;
    brevanto::TEmpresas* empresas = nullptr;
    // The guard every password box goes through (null: the program's,
    // brevanto::TentativasSenha).
    brevanto::TTentativasSenha* tentativas = nullptr;
    // The time of one whole operation at the WMS (0: the program's).
    int limiteEtapaWmsMs = 0;
};

// The connection's database and default transaction, where the program's own
// work runs; both left as they are (null) without a connection.
void NaConexaoDoPrograma(const TContextoPrograma& contexto, db::Database*& database, db::Transaction*& transacao);

}  // namespace roderad
