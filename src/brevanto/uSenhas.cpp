/*
 * Turns passwords into self-describing hash texts and checks passwords against them. Montar writes
 * the scheme, iterations, salt and hash that Ler takes apart again, so a check derives with the
 * values stored in the text and not with the current constants. Conferir handles hashes and blank
 * texts, ConferirFormaAntiga the older forms, and ConferirEMigrar joins the two on a database row,
 * replacing an old form once its password has matched.
 */
#include "uSenhas.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "db/Firebird.h"
#include "ov_api/uCryptService.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/Variant.h"

namespace brevanto {

namespace {

constexpr std::string_view kEsquema = "pbkdf2-sha256";
constexpr int kTamanhoHash = 32;
constexpr int kTamanhoSal = 16;

std::string Hex(const unsigned char* dados, std::size_t n) {
    static const char digitos[] = "0123456789abcdef";
    std::string texto;
    texto.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        // High half first: byte 63 gives 3 and then 15, written "3f"; DeHex reads it back as 3 *
        // 16 + 15.
        texto += digitos[dados[i] >> 4];
        texto += digitos[dados[i] & 15];
    }
    return texto;
}

// On a bad character saida keeps the bytes decoded so far, so it may be used only after true. An
// empty text succeeds with no bytes, which is why Ler tests the salt for emptiness itself.
bool DeHex(std::string_view texto, std::vector<unsigned char>& saida) {
    if (texto.size() % 2 != 0) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    saida.clear();
    for (std::size_t i = 0; i < texto.size(); i += 2) {
        const int a = nibble(texto[i]), b = nibble(texto[i + 1]);
        if (a < 0 || b < 0) return false;
        saida.push_back(static_cast<unsigned char>(a * 16 + b));
    }
    return true;
}

std::vector<unsigned char> Derivar(std::string_view senha, const std::vector<unsigned char>& sal, int iteracoes) {
    std::vector<unsigned char> hash(kTamanhoHash);
    // Any result but 1 raises, so the zero-filled buffer is never returned as a hash.
    if (PKCS5_PBKDF2_HMAC(senha.data(), static_cast<int>(senha.size()), sal.data(), static_cast<int>(sal.size()),
                          iteracoes, EVP_sha256(), kTamanhoHash, hash.data()) != 1)
        throw core::EOperationError("Não foi possível calcular o hash da senha");
    return hash;
}

struct THashLido {
    int iteracoes = 0;
    std::vector<unsigned char> sal, hash;
};

bool Ler(std::string_view texto, THashLido& lido) {
    const std::vector<std::string> partes = rtl::SplitString(texto, "$");
    if (partes.size() != 4 || partes[0] != kEsquema) return false;
    // At most nine digits keeps the number within 999999999, which fits a 32-bit int, so stoi
    // cannot overflow.
    if (!rtl::IsDigits(partes[1]) || partes[1].size() > 9) return false;
    lido.iteracoes = std::stoi(partes[1]);
    if (lido.iteracoes < 1) return false;
    if (!DeHex(partes[2], lido.sal) || lido.sal.empty()) return false;
    // The exact length matters because Conferir compares kTamanhoHash bytes of this vector without
    // looking at its size.
    if (!DeHex(partes[3], lido.hash) || lido.hash.size() != kTamanhoHash) return false;
    return true;
}

std::string Montar(int iteracoes, const std::vector<unsigned char>& sal, const std::vector<unsigned char>& hash) {
    return std::string(kEsquema) + "$" + std::to_string(iteracoes) + "$" + Hex(sal.data(), sal.size()) + "$" +
           Hex(hash.data(), hash.size());
}

}  // namespace

std::string TSenhas::Gerar(std::string_view senha) {
    std::vector<unsigned char> sal(kTamanhoSal);
    if (RAND_bytes(sal.data(), kTamanhoSal) != 1)
        throw core::EOperationError("Não foi possível calcular o hash da senha");
    return Montar(Iteracoes, sal, Derivar(senha, sal, Iteracoes));
}

std::string TSenhas::GerarComSal(std::string_view senha, std::string_view sal, int iteracoes) {
    const std::vector<unsigned char> bytes(sal.begin(), sal.end());
    return Montar(iteracoes, bytes, Derivar(senha, bytes, iteracoes));
}

bool TSenhas::Conferir(std::string_view senha, std::string_view armazenada) {
    // Must come before Ler, which would refuse a blank text and so lock out a row that has no
    // password. Text made only of spaces counts as blank too.
    if (rtl::Trim(armazenada).empty()) return senha.empty();
    THashLido lido;
    if (!Ler(armazenada, lido)) return false;
    // A text written with 50000 iterations is checked with 50000, so changing Iteracoes affects
    // new hashes only.
    const std::vector<unsigned char> calculado = Derivar(senha, lido.sal, lido.iteracoes);
    return CRYPTO_memcmp(calculado.data(), lido.hash.data(), kTamanhoHash) == 0;
}

bool TSenhas::EhHash(std::string_view armazenada) {
    THashLido lido;
    return Ler(armazenada, lido);
}

namespace {

bool IguaisTempoConstante(std::string_view a, std::string_view b) {
    // The sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both sides.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

bool TSenhas::ConferirFormaAntiga(std::string_view senha, std::string_view armazenada, TFormaAntigaSenha forma) {
    if (rtl::Trim(armazenada).empty() || EhHash(armazenada)) return false;
    switch (forma) {
        case TFormaAntigaSenha::Embaralhada:
            return IguaisTempoConstante(core::ScrambleText(senha), armazenada);
        case TFormaAntigaSenha::MD5:
            // The stored digest may carry surrounding blanks or lower case; the scrambled form
            // above is compared exactly as stored.
            return IguaisTempoConstante(core::TCryptService::MD5(senha), rtl::UpperCase(rtl::Trim(armazenada)));
    }
    return false;
}

bool TSenhas::ConferirEMigrar(db::Database& banco, const char* tabela, const char* colunaChave,
                              const rtl::Variant& chave, std::string_view senha, TFormaAntigaSenha forma) {
    db::Transaction tx(banco, {"read_committed", "rec_version", "wait"});
    tx.Start();
    std::string armazenada;
    {
        db::Statement ler(banco, tx,
                          std::string("select asenha from ") + tabela + " where " + colunaChave + " = :chave");
        ler.SetParam("chave", chave);
        ler.Open();
        if (!ler.Fetch()) return false;
        armazenada = ler.AsString(0);
    }
    // Hashes, blank texts and wrong passwords all end here, with nothing written to the row.
    if (!ConferirFormaAntiga(senha, armazenada, forma)) return Conferir(senha, armazenada);
    // The old text in the where clause makes this a compare-and-set: if the row changed after it
    // was read, no row matches and the newer value is not overwritten. The result is true only
    // when exactly one row took the new hash.
    db::Statement gravar(banco, tx,
                         std::string("update ") + tabela + " set asenha = :nova where " + colunaChave +
                             " = :chave and asenha = :antiga");
    gravar.SetParam("nova", rtl::Variant(Gerar(senha)));
    gravar.SetParam("chave", chave);
    gravar.SetParam("antiga", rtl::Variant(armazenada));
    gravar.Execute();
    const bool migrada = gravar.RowsAffected() == 1;
    tx.Commit();
    return migrada;
}

}  // namespace brevanto
