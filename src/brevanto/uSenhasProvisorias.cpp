/*
 * Keeps one pending password hash per user beside a log of request times, and moves the hash into
 * the user's record when it is used. Gravar takes the pending row, counts the log and only then
 * adds to it. Usar and the Descartar that takes a password delete by the hash they checked, so a
 * row replaced in between is left alone. The caller commits, and must roll back when Gravar
 * raises, since the pending row is written before the limit is tested.
 */
#include "uSenhasProvisorias.h"

#include <string>

#include "db/Firebird.h"
#include "db/Run.h"
#include "rtl/Format.h"
#include "uSenhas.h"

namespace brevanto {

namespace {

const char* const kOcupada =
    "Outra estação está pedindo uma senha provisória para este usuário neste momento. Tente novamente em alguns "
    "segundos.";

}  // namespace

rtl::TDateTime TSenhasProvisorias::Gravar(db::Database& banco, db::Transaction& transacao, std::int32_t usuario,
                                          std::string_view senha, const TLimitesSenhaProvisoria& limites) {
    const db::NamedValues chave{{"usuario", rtl::Variant(usuario)}};
    try {
        // The user's pending row first: held from here to the commit, so two
        // stations asking at once do not both count below the limit.
        db::Run(banco, transacao,
                rtl::Format("update or insert into senhas_provisorias (acodusuario, senha, validade) "
                            "values (:usuario, :senha, dateadd(%d hour to current_timestamp)) matching (acodusuario)",
                            HorasValidade),
                {{"usuario", rtl::Variant(usuario)}, {"senha", rtl::Variant(TSenhas::Gerar(senha))}});
        // The negated minutes give the start of the window: with minutos 60 it is the present
        // moment less 60 minutes.
        const std::string janela = rtl::Format("dateadd(%d minute to current_timestamp)", -limites.minutos);
        const rtl::Variant feitos = db::ReadValue(
            banco, transacao,
            "select count(*) from senhas_pedidos where acodusuario = :usuario and momento > " + janela, chave);
        // The present request is not in the log yet, hence >=: with pedidos 3, two earlier
        // requests let this one through and three refuse it.
        if (feitos.AsInteger() >= limites.pedidos) {
            // A place frees up when the oldest request still counted leaves the window: with 60
            // minutes and an oldest request at 10:05:40, that is 11:05:40.
            const rtl::Variant proximo = db::ReadValue(
                banco, transacao,
                rtl::Format("select dateadd(%d minute to min(momento)) from senhas_pedidos where acodusuario = "
                            ":usuario and momento > %s",
                            limites.minutos, janela),
                chave);
            // The time is shown without seconds, so a minute is added: 11:05:40 becomes 11:06:40
            // and reads 11:06, by which time the place is free. Without it the message would say
            // 11:05, still too early.
            throw ELimitePedidosSenha(rtl::Format(
                "Este usuário já pediu %d senhas provisórias em %d minutos, o limite. Um novo pedido poderá ser "
                "feito a partir de %s. Se precisar entrar antes, dirija-se ao Administrador e solicite a alteração "
                "de senha",
                limites.pedidos, limites.minutos,
                rtl::FormatDateTime("dd/mm/yyyy \"às\" hh:nn", proximo.AsDateTime() + rtl::OneMinute)));
        }
        // Logged only after the limit has let it pass, so refused attempts do not push the next
        // allowed time further away.
        db::Run(banco, transacao,
                "insert into senhas_pedidos (id, acodusuario, momento) "
                "values (gen_id(senhas_pedidos_idgen, 1), :usuario, current_timestamp)",
                chave);
        // Requests past the window count no more.
        db::Run(banco, transacao, "delete from senhas_pedidos where acodusuario = :usuario and momento <= " + janela,
                chave);
        return db::ReadValue(banco, transacao, "select validade from senhas_provisorias where acodusuario = :usuario",
                             chave)
            .AsDateTime();
    } catch (const db::EDatabaseError& e) {
        // A conflict comes from a pending row another transaction is changing, a unique violation
        // from two first requests both inserting one. Other database errors go on unchanged.
        if (e.IsUpdateConflict() || e.IsUniqueViolation()) throw ESenhaProvisoriaOcupada(kOcupada);
        throw;
    }
}

bool TSenhasProvisorias::Usar(db::Database& banco, db::Transaction& transacao, std::int32_t usuario,
                              std::string_view senha) {
    // An expired row reads as null here, just like no row at all, and is not deleted by this call.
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
    // This has to follow the delete: changing the password fires the trigger that removes the
    // pending row, so in the other order the delete would count no row and the call would return
    // false.
    db::Run(banco, transacao, "update usuarios set asenha = :senha where acodusuario = :usuario",
            {{"usuario", rtl::Variant(usuario)}, {"senha", armazenada}});
    return true;
}

void TSenhasProvisorias::Descartar(db::Database& banco, db::Transaction& transacao, std::int32_t usuario,
                                   std::string_view senha) {
    // Validity is not tested here, so a matching row goes even after it has expired.
    const rtl::Variant armazenada =
        db::ReadValue(banco, transacao, "select senha from senhas_provisorias where acodusuario = :usuario",
                      {{"usuario", rtl::Variant(usuario)}});
    if (armazenada.IsNull() || !TSenhas::Conferir(senha, armazenada.AsString())) return;
    db::Run(banco, transacao, "delete from senhas_provisorias where acodusuario = :usuario and senha = :senha",
            {{"usuario", rtl::Variant(usuario)}, {"senha", armazenada}});
}

// No password is compared: whichever row the user has goes, expired or not, and the deleted count
// tells whether there was one.
bool TSenhasProvisorias::Descartar(db::Database& banco, db::Transaction& transacao, std::int32_t usuario) {
    return db::Run(banco, transacao, "delete from senhas_provisorias where acodusuario = :usuario",
                   {{"usuario", rtl::Variant(usuario)}}) > 0;
}

}  // namespace brevanto
