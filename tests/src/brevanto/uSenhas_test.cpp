/*
 * Checks how TSenhas stores and compares passwords. Gerar makes a salted hash and Conferir accepts
 * only that form, apart from a blank stored text, which stands for no password.
 * ConferirFormaAntiga handles the two older forms and has to be told which one to expect. The
 * tables of cases keep the forms apart in both directions, and the last test ties the demo data's
 * hashes to their passwords.
 */
#include "brevanto/uSenhas.h"

#include <gtest/gtest.h>

#include "demo/DemoPessoas.h"
#include "ov_api/uCryptService.h"
#include "ov_api/uUtils.h"

using namespace brevanto;

TEST(Senhas, HashIsSaltedAndOnlyItsPasswordMatches) {
    // Both hashes must accept the password although they differ, so the salt has to travel inside
    // the stored text: Conferir receives nothing else.
    const std::string a = TSenhas::Gerar("segredo");
    const std::string b = TSenhas::Gerar("segredo");
    EXPECT_NE(a, b) << "a fresh salt every time";
    EXPECT_EQ(a.find("segredo"), std::string::npos);
    EXPECT_LE(a.size(), 160u);
    EXPECT_TRUE(TSenhas::EhHash(a));
    EXPECT_TRUE(TSenhas::Conferir("segredo", a));
    EXPECT_TRUE(TSenhas::Conferir("segredo", b));
    EXPECT_FALSE(TSenhas::Conferir("Segredo", a)) << "case counts";
    EXPECT_FALSE(TSenhas::Conferir("", a));
}

TEST(Senhas, StoredTextsOfOtherFormsMatchNothing) {
    struct Caso {
        const char* armazenada;
        const char* digitada;
        bool confere;
    };
    // Malformed texts must give a plain false; an exception from Conferir would fail the test. A
    // stored text of blanks counts as empty, so it matches an empty typed password and nothing
    // longer.
    const Caso casos[] = {
        {"", "", true},  // never had a password
        {"", "x", false},
        {"   ", "", true},
        {"segredo", "segredo", false},  // a clear text is not a hash
        {"pbkdf2-sha256$0$00$00", "x", false},
        {"pbkdf2-sha256$10$zz$0011", "x", false},
        {"md5$1$00$00", "x", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TSenhas::Conferir(c.digitada, c.armazenada), c.confere) << c.armazenada << " / " << c.digitada;
}

// The forms the previous program stored: users' scrambled text, salespeople's
// MD5 digest. Neither is ever taken for a hash, nor a hash for them.
TEST(Senhas, OldFormsMatchOnlyTheirOwnPassword) {
    struct Caso {
        // Printed when a case fails, since the stored texts alone would not tell which case it
        // was.
        const char* nome;
        std::string armazenada;
        TFormaAntigaSenha forma;
        const char* digitada;
        bool confere;
    };
    const std::string hash = TSenhas::Gerar("segredo");
    // Hex digits match in either case for MD5. A blank stored text matches nothing here, not even
    // an empty password, unlike in Conferir; the digest of the empty text is a stored value like
    // another and does match. The right password under the wrong form is refused too.
    const Caso casos[] = {
        {"scrambled", core::ScrambleText("segredo"), TFormaAntigaSenha::Embaralhada, "segredo", true},
        {"scrambled, wrong", core::ScrambleText("segredo"), TFormaAntigaSenha::Embaralhada, "Segredo", false},
        {"scrambled, accents", core::ScrambleText("ação1"), TFormaAntigaSenha::Embaralhada, "ação1", true},
        {"scrambled, prefix", core::ScrambleText("segredo"), TFormaAntigaSenha::Embaralhada, "segred", false},
        {"scrambled is not MD5", core::ScrambleText("segredo"), TFormaAntigaSenha::MD5, "segredo", false},
        {"clear text", "segredo", TFormaAntigaSenha::Embaralhada, "segredo", false},
        {"MD5 upper", core::TCryptService::MD5("1234"), TFormaAntigaSenha::MD5, "1234", true},
        {"MD5 lower", "81dc9bdb52d04dc20036dbd8313ed055", TFormaAntigaSenha::MD5, "1234", true},
        {"MD5 wrong", core::TCryptService::MD5("1234"), TFormaAntigaSenha::MD5, "12345", false},
        {"MD5 of the empty text", core::TCryptService::MD5(""), TFormaAntigaSenha::MD5, "", true},
        {"blank", "", TFormaAntigaSenha::MD5, "", false},
        {"a hash is no old form", hash, TFormaAntigaSenha::Embaralhada, "segredo", false},
        {"a hash is no old form (MD5)", hash, TFormaAntigaSenha::MD5, "segredo", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TSenhas::ConferirFormaAntiga(c.digitada, c.armazenada, c.forma), c.confere) << c.nome;
    // An old form is never a hash: the hash check refuses it.
    EXPECT_FALSE(TSenhas::Conferir("1234", core::TCryptService::MD5("1234")));
    EXPECT_FALSE(TSenhas::Conferir("segredo", core::ScrambleText("segredo")));
}

TEST(Senhas, DemoPasswordsAreTheDocumentedOnes) {
    EXPECT_TRUE(TSenhas::Conferir("admin123", dbcreate::demo::kHashSenhaAdmin));
    EXPECT_TRUE(TSenhas::Conferir("1234", dbcreate::demo::kHashSenhaDemo));
    // With a given salt the result is repeatable, so the whole text can be compared; Gerar's fresh
    // salt would allow only a check through Conferir.
    EXPECT_EQ(TSenhas::GerarComSal("1234", "BrevantoDemo-001", 120000), dbcreate::demo::kHashSenhaDemo);
    EXPECT_TRUE(TSenhas::Conferir("1234", dbcreate::demo::kHashSenhaCaixa));
    for (const char* h : dbcreate::demo::kHashSenhaVendedores) EXPECT_TRUE(TSenhas::Conferir("1234", h)) << h;
}
