/*
 * Prepares a query on a second database from the station settings, without opening anything. The
 * database gets its login and its "host:path" name first; the transaction and the query are then
 * tied to it, and codprod is left to the caller.
 */
#include "dmRemoto.h"

#include "uLocalConfig.h"

namespace brevanto {

Tdm_Remoto::Tdm_Remoto() : qryPesqRemota("qryPesqRemota") {
    TLocalConfig& cfg = LocalConfig();
    DbRemoto.SetParams({"user_name=" + cfg.UsuarioBancoRemoto(), "password=" + cfg.SenhaBancoRemoto()});
    DbRemoto.SetDatabaseName(cfg.ReadString("servidor_remoto.hostname", "localhost") + ":" +
                             cfg.ReadString("servidor_remoto.hostpath_database", "C:\\Ostv\\Data\\Brevanto.gdb"));
    IBtrans_Remoto.SetDatabase(DbRemoto);
    qryPesqRemota.SetDatabase(&DbRemoto);
    qryPesqRemota.SetTransaction(&IBtrans_Remoto);
    qryPesqRemota.SetSQLText("select nprecovenda, nestoqatual from produtos where acodproduto = :codprod");
}

}  // namespace brevanto
