#include "uSenhasProvisorias.h"

#include <string>

#include "db/Firebird.h"
#include "db/Run.h"
#include "rtl/Format.h"
#include "uSenhas.h"

namespace brevanto {

void TSenhasProvisorias::Gravar(db::Database& banco, db::Transaction& transacao, std::int32_t usuario,
                                std::string_view senha) {
    db::Run(banco, transacao,
            rtl::Format("update or insert into senhas_provisorias (acodusuario, senha, validade) "
                        "values (:usuario, :senha, dateadd(%d hour to current_timestamp)) matching (acodusuario)",
                        HorasValidade),
            {{"usuario", rtl::Variant(usuario)}, {"senha", rtl::Variant(TSenhas::Gerar(senha))}});
}

bool TSenhasProvisorias::Usar(db::Database& banco, db::Transaction& transacao, std::int32_t usuario,
                              std::string_view senha) {
    const rtl::Variant armazenada = db::ReadValue(
        banco, transacao,
        "select senha from senhas_provisorias where acodusuario = :usuario and validade > current_timestamp",
        {{"usuario", rtl::Variant(usuario)}});
    if (armazenada.IsNull() || !TSenhas::Conferir(senha, armazenada.AsString())) return false;
    // Still that one (not replaced by another request meanwhile): it goes, and
    // its hash is the user's password from now on.
    if (db::Run(banco, transacao, "delete from senhas_provisorias where acodusuario = :usuario and senha = :senha",
                {{"usuario", rtl::Variant(usuario)}, {"senha", armazenada}}) != 1)
        return false;
    db::Run(banco, transacao, "update usuarios set asenha = :senha where acodusuario = :usuario",
            {{"usuario", rtl::Variant(usuario)}, {"senha", armazenada}});
    return true;
}

}  // namespace brevanto
