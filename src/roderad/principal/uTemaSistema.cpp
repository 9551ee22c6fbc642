/*
 * Reads one number from the parameter table over a short-lived connection that is opened, used and
 * closed within a single call. The object only stores the connection data and the failure handler,
 * so building it touches no database and each read connects anew.
 */
#include "uTemaSistema.h"

#include "brevanto/uConstantes.h"
#include "brevanto/uLocalConfig.h"
#include "db/Firebird.h"

namespace roderad {

TTemaSistema::TTemaSistema(std::string banco, std::vector<std::string> parametros,
                           std::function<void(const std::exception&)> aoFalhar)
    : banco_(std::move(banco)), parametros_(std::move(parametros)), aoFalhar_(std::move(aoFalhar)) {}

TTemaSistema TTemaSistema::DaEstacao(std::function<void(const std::exception&)> aoFalhar) {
    const brevanto::TLocalConfig& config = brevanto::LocalConfig();
    return TTemaSistema(
        brevanto::ServidorBancoDados + brevanto::CaminhoBancoDados,
        {"user_name=" + config.UsuarioBancoDados(), "password=" + config.SenhaBancoDados(), "lc_ctype=ISO8859_1"},
        std::move(aoFalhar));
}

int TTemaSistema::ObterTema() {
    try {
        db::Database banco(banco_, parametros_);
        banco.Connect();
        // The transaction rolls back in its destructor unless it reached the commit.
        db::Transaction tx(banco, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        int tema = 0;
        {
            // The inner block destroys the statement before the transaction it runs on is
            // committed.
            db::Statement st(banco, tx, "select tema_sistema from tabparam");
            st.Open();
            if (st.Fetch()) {
                const rtl::Variant valor = st.Value(0);
                if (!valor.IsNull() && !valor.IsEmpty()) tema = valor.AsInteger();
            }
            st.Close();
        }
        tx.Commit();
        return tema;
    } catch (const std::exception& e) {
        // By now unwinding has destroyed the transaction and the connection, so the handler runs
        // with neither open. Without a handler the error is dropped and only the 0 remains.
        if (aoFalhar_) aoFalhar_(e);
        return 0;
    }
}

}  // namespace roderad
