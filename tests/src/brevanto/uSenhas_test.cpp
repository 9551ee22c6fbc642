#include "uSenhas.h"

#include <gtest/gtest.h>

#include "demo/DemoPessoas.h"

using namespace brevanto;

TEST(Senhas, HashIsSaltedAndOnlyItsPasswordMatches) {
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

TEST(Senhas, DemoPasswordsAreTheDocumentedOnes) {
    EXPECT_TRUE(TSenhas::Conferir("admin123", dbcreate::demo::kHashSenhaAdmin));
    EXPECT_TRUE(TSenhas::Conferir("1234", dbcreate::demo::kHashSenhaDemo));
    EXPECT_EQ(TSenhas::GerarComSal("1234", "BrevantoDemo-001", 120000), dbcreate::demo::kHashSenhaDemo);
}
