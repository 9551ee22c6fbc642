#pragma once
// The temporary password of "Esqueci minha senha" (table SENHAS_PROVISORIAS):
// what is mailed to a user is stored apart from his password, as its salted
// hash (TSenhas), valid for HorasValidade hours. The request changes nothing
// else: the user's own password keeps working. The logon that uses the
// temporary one makes it the user's password and deletes it; a new request
// replaces only the pending one. The password itself is never stored, logged
// or shown.
//
// Both operations run in the transaction they are given and commit nothing.
// Two stations using the same temporary password at once: the second waits
// for the first's row (its transaction's lock timeout) and then finds none.
#include <cstdint>
#include <string_view>

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace brevanto {

class TSenhasProvisorias {
public:
    TSenhasProvisorias() = delete;

    // How long a mailed temporary password opens the logon.
    static constexpr int HorasValidade = 24;

    // Stores the hash of the user's temporary password, valid from now on for
    // HorasValidade hours, in place of any pending one.
    static void Gravar(db::Database& banco, db::Transaction& transacao, std::int32_t usuario, std::string_view senha);
    // Whether the password is the user's pending temporary one, still valid.
    // When it is, it becomes the user's password (the hash moves to
    // USUARIOS.ASENHA) and the pending one goes.
    static bool Usar(db::Database& banco, db::Transaction& transacao, std::int32_t usuario, std::string_view senha);
};

}  // namespace brevanto
