#pragma once
// The remote-database module: a database of another server named by the
// station settings ("servidor_remoto.hostname", default "localhost", and
// "servidor_remoto.hostpath_database", default "C:\Ostv\Data\Brevanto.gdb"),
// with a query of a product's price and stock there. The main routine creates
// it after a successful logon; nothing connects it.
//
// The login comes from the station settings ("servidor_remoto.user_name" and
// "servidor_remoto.password", with the historical values as defaults); it is
// never logged or shown.
#include "db/Firebird.h"
#include "db/Query.h"

namespace brevanto {

class Tdm_Remoto {
public:
    // DataModuleCreate: names the database, not connected.
    Tdm_Remoto();
    Tdm_Remoto(const Tdm_Remoto&) = delete;
    Tdm_Remoto& operator=(const Tdm_Remoto&) = delete;

    db::Database DbRemoto;
    db::Transaction IBtrans_Remoto;
    // "select nprecovenda, nestoqatual from produtos where acodproduto = :codprod"
    db::TIBQuery qryPesqRemota;
};

}  // namespace brevanto
