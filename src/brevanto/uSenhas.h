#pragma once
// Stored passwords of users and salespeople: a salted PBKDF2-HMAC-SHA256 hash,
// written "pbkdf2-sha256$<iterations>$<salt, hex>$<hash, hex>" (at most 160
// characters), compared in constant time. The password itself is never
// stored, logged or shown.
#include <string>
#include <string_view>

namespace brevanto {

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
};

}  // namespace brevanto
