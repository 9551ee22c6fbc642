#include "brevanto/uTentativasSenha.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/Firebird.h"
#include "db/Run.h"
#include "support/support/TestDatabase.h"

namespace brevanto {
namespace {

class TentativasSenhaTest : public testsupport::DatabaseTest {
protected:
    // One station's program: its attachment and its guard, counting in the
    // database; its waits and system-log rows recorded.
    struct TEstacao {
        std::unique_ptr<db::Database> banco = Db().Connect();
        std::vector<int> esperas;
        std::vector<std::string> log;
        TTentativasSenha guarda{[this](int ms) { esperas.push_back(ms); },
                                [this](const std::string& texto, std::optional<std::int32_t>) { log.push_back(texto); },
                                std::make_shared<TContagemFalhasBanco>([this] { return banco.get(); })};
    };
    static int Linhas() {
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        const int n = db::ReadValue(*d, tx, "select count(*) from senhas_falhas").AsInteger();
        tx.Commit();
        return n;
    }
};

const TContaSenha kAdmin{TContaSenha::TTipo::Usuario, 0, "ADMINISTRADOR"};
const TContaSenha kVendedor0{TContaSenha::TTipo::Vendedor, 0, "CARLOS"};

bool Errada() { return false; }
bool Certa() { return true; }

// The count of an account is the database's: a program started again, and
// another station at once, meet it, and a right password at either clears it
// for both; a salesperson with the same code keeps a count of his own.
TEST_F(TentativasSenhaTest, TheCountIsSharedByStationsAndOutlivesTheProgram) {
    auto estacao1 = std::make_unique<TEstacao>();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(estacao1->guarda.Conferir(kAdmin, "Senha do Supervisor", Errada));
    EXPECT_EQ(estacao1->esperas, (std::vector<int>{1000}));
    EXPECT_EQ(estacao1->log.back(),
              "Senha incorreta em \"Senha do Supervisor\": usuário 000-ADMINISTRADOR, 3 tentativa(s) errada(s) "
              "seguida(s)");
    estacao1.reset();  // the program ends

    TEstacao estacao2;
    EXPECT_EQ(estacao2.guarda.Falhas(kAdmin), 3);
    EXPECT_EQ(estacao2.guarda.Falhas(kVendedor0), 0);
    EXPECT_FALSE(estacao2.guarda.Conferir(kAdmin, "Acesso ao Sistema", Errada));
    EXPECT_EQ(estacao2.esperas, (std::vector<int>{2000})) << "the next try waits longer at another station";
    EXPECT_EQ(estacao2.log, (std::vector<std::string>{"Senha incorreta em \"Acesso ao Sistema\": usuário "
                                                      "000-ADMINISTRADOR, 4 tentativa(s) errada(s) seguida(s)"}));

    TEstacao estacao1b;  // started again, while station 2 runs
    EXPECT_FALSE(estacao1b.guarda.Conferir(kVendedor0, "Digite a senha", Errada));
    EXPECT_TRUE(estacao1b.esperas.empty()) << "the salesperson 0 is not the user 0";
    EXPECT_FALSE(estacao1b.guarda.Conferir(kAdmin, "Autorizar operação", Errada));
    EXPECT_EQ(estacao1b.esperas, (std::vector<int>{4000}));
    EXPECT_EQ(estacao2.guarda.Falhas(kAdmin), 5);

    EXPECT_TRUE(estacao2.guarda.Conferir(kAdmin, "Senha do Supervisor", Certa));
    EXPECT_EQ(estacao2.esperas.back(), 8000) << "the right password waits as well";
    EXPECT_EQ(estacao1b.guarda.Falhas(kAdmin), 0) << "the right one clears the count for every station";
    EXPECT_EQ(estacao1b.guarda.Falhas(kVendedor0), 1);
    EXPECT_EQ(Linhas(), 1);
}

}  // namespace
}  // namespace brevanto
