#pragma once
// Stored passwords of users and salespeople: a salted PBKDF2-HMAC-SHA256 hash,
// written "pbkdf2-sha256$<iterations>$<salt, hex>$<hash, hex>" (at most 160
// characters), compared in constant time. The password itself is never
// stored, logged or shown.
//
// Rows still holding the form the previous program stored (users: the text
// scrambled by core::ScrambleText; salespeople: the MD5 hexadecimal digest)
// are accepted once with the right password and then hold the hash; the old
// form is never accepted again for that row (ConferirEMigrar).
#include <string>
#include <string_view>

namespace db {
class Database;
}

namespace rtl {
class Variant;
}

namespace brevanto {

// The form the previous program stored a password in.
enum class TFormaAntigaSenha {
    Embaralhada,  // users: core::ScrambleText of the password
    MD5,          // salespeople: core::TCryptService::MD5 of the password (any case)
};

class TSenhas {
public:
    TSenhas() = delete;

    // Iterations of new hashes.
    static constexpr int Iteracoes = 120000;

    // A new hash of the password with a fresh random salt of 16 bytes.
    static std::string Gerar(std::string_view senha);
    // The hash of the password with the given salt and iterations (the demo
    // data and tests; the program always uses Gerar).
    static std::string GerarComSal(std::string_view senha, std::string_view sal, int iteracoes);
    // Whether the password matches the stored text. A blank stored text
    // (a row that never had a password) matches only the empty password; a
    // stored text of any other form matches nothing.
    static bool Conferir(std::string_view senha, std::string_view armazenada);
    // Whether the text has the form of a stored hash.
    static bool EhHash(std::string_view armazenada);

    // Whether the password matches a stored text of the old form (never a
    // hash nor a blank text; constant-time compare).
    static bool ConferirFormaAntiga(std::string_view senha, std::string_view armazenada, TFormaAntigaSenha forma);

    // The check of a row whose stored text is in the old form: in a
    // transaction of its own it reads the row's stored text as committed now;
    // a hash there (another station migrated it) is checked as a hash; an old
    // form that matches is replaced by a new hash, the update guarded by the
    // old text, and committed. True when the password is right.
    // `tabela` and `colunaChave` are fixed names of the caller, never input.
    static bool ConferirEMigrar(db::Database& banco, const char* tabela, const char* colunaChave,
                                const rtl::Variant& chave, std::string_view senha, TFormaAntigaSenha forma);
};

}  // namespace brevanto
