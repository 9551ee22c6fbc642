#pragma once
// The temporary password of "Esqueci minha senha" (table SENHAS_PROVISORIAS):
// what is mailed to a user is stored apart from his password, as its salted
// hash (TSenhas), valid for HorasValidade hours. The request changes nothing
// else: the user's own password keeps working. The temporary one opens the
// logon once: that logon makes it the user's password and deletes it. It goes
// as well when the user logs on with his own password (Descartar) or his
// password is changed by any path (the database's trigger USUARIOS_AU_SENHA),
// and a new request replaces it. The password itself is never stored, logged
// or shown.
//
// Requests are counted per user (table SENHAS_PEDIDOS): at most
// TLimitesSenhaProvisoria::pedidos in any TLimitesSenhaProvisoria::minutos;
// beyond, the request is refused in words (ELimitePedidosSenha) and nothing
// is written.
//
// The hash is stored before the mail goes, so a mail the server takes always
// has its password stored; when the server refuses the mail, the caller
// deletes it again (Descartar with that password). A mail whose fate is
// unknown (the server never answered its end) keeps it: it may have arrived.
//
// Every operation runs in the transaction it is given and commits nothing.
// Two stations asking for the same user at once: the second finds the first's
// row held and is refused in words (ESenhaProvisoriaOcupada), or waits for it
// as its transaction says and then is refused the same way. Two stations using
// the same temporary password at once: the second waits for the first's row
// (its transaction's lock timeout) and then finds none.
#include <cstdint>
#include <string_view>

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace brevanto {

// How many requests a user may make, in how many minutes.
struct TLimitesSenhaProvisoria {
    int pedidos = 3;
    int minutos = 60;
};

// The user made as many requests as the limit lets in its time.
class ELimitePedidosSenha : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "ELimitePedidosSenha"; }
};

// Another transaction is writing that user's temporary password right now.
class ESenhaProvisoriaOcupada : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "ESenhaProvisoriaOcupada"; }
};

class TSenhasProvisorias {
public:
    TSenhasProvisorias() = delete;

    // How long a mailed temporary password opens the logon.
    static constexpr int HorasValidade = 24;

    // A request for the user: counted, and refused (ELimitePedidosSenha,
    // nothing written) when the user already made `limites.pedidos` in the
    // last `limites.minutos`; otherwise the hash of his new temporary password
    // is stored, valid from now on for HorasValidade hours, in place of any
    // pending one. Until when it is valid (the database's clock).
    static rtl::TDateTime Gravar(db::Database& banco, db::Transaction& transacao, std::int32_t usuario,
                                 std::string_view senha, const TLimitesSenhaProvisoria& limites = {});
    // Whether the password is the user's pending temporary one, still valid.
    // When it is, it becomes the user's password (the hash moves to
    // USUARIOS.ASENHA) and the pending one goes.
    static bool Usar(db::Database& banco, db::Transaction& transacao, std::int32_t usuario, std::string_view senha);
    // The user's pending temporary password goes, when it is that one (a mail
    // the server refused); any other stays.
    static void Descartar(db::Database& banco, db::Transaction& transacao, std::int32_t usuario,
                          std::string_view senha);
    // Whatever temporary password the user has pending goes (he logged on
    // with his own); true when there was one.
    static bool Descartar(db::Database& banco, db::Transaction& transacao, std::int32_t usuario);
};

}  // namespace brevanto
