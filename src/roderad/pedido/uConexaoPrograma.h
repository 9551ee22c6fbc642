#pragma once
// For the surroundings' Padrao builders: where the program's own work runs.
#include "brevanto/dmConnection.h"

namespace roderad {

// The program's connection's database and default transaction; both left as
// they are (null) while the program is not connected.
inline void NaConexaoDoPrograma(db::Database*& database, db::Transaction*& transacao) {
    if (!brevanto::Connection) return;
    database = &brevanto::Connection->Database();
    transacao = &brevanto::Connection->Transaction();
}

}  // namespace roderad
