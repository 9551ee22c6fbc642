/*
 * Tests TBVDatabaseManager in two parts: comparing the database's version with the program's, and
 * the one-time preparation that gives sectors a twin with its own stock. The version tests write a
 * version to tabparam, set the program's with DefinirVersaoPrograma and look at the error or the
 * log. The preparation tests fill sectors, products and stock, run PrepararControlePorSetor and
 * read the tables back. A row with code 8 in correcoes_db marks the work as done, and the later
 * tests turn on that marker: a repeated run, a failure halfway and two stations at once.
 */
#include "brevanto/uVersaoBD.h"

#include <gtest/gtest.h>

#include <future>

#include "ConexaoTeste.h"
#include "ConfigTeste.h"
#include "brevanto/dmConnection.h"
#include "brevanto/uConfig.h"
#include "db/Firebird.h"
#include "demo/DemoConfig.h"

namespace brevanto {
namespace {

// Config and the program version are globals that the code under test reads, so the fixture sets
// them up and clears them around each test.
class VersaoBDTest : public teste::ConexaoTest {
public:
    static void SetUpTestSuite() {
        // This static function hides the base class's, so the base must be called by hand; it has
        // to come first, because the lines below already use the database.
        teste::ConexaoTest::SetUpTestSuite();
        auto d = Db().Connect();
        teste::GarantirTabelasVizinhas(*d);
        // VersaoBanco only updates tabparam, so a row has to exist before the tests start.
        ExecutarFora(
            "insert into tabparam (acodempresa, prazo_validade_orc, ver_major, ver_minor, ver_build) values "
            "('01', 10, 8, 1, 11)");
    }

protected:
    void SetUp() override {
        auto [usuario, senha] = teste::Credenciais();
        // The local configuration has to be in place before TConfig is created and loaded.
        teste::UsarConfigLocal(pasta_, "[Data Location]\nuser_name=" + usuario + "\npassword=" + senha + "\n");
        Config = std::make_unique<TConfig>(BancoPadrao(), TransacaoPadrao());
        Config->Carregar();
    }
    void TearDown() override {
        Config.reset();
        // Without this a version set by one test would still be in force for the next.
        DefinirVersaoPrograma(std::nullopt);
        LiberarLocalConfig();
        ArquivoConfigLocal.clear();
    }
    static void VersaoBanco(int major, int minor, int build) {
        // There is no where clause: the version is set on whatever rows tabparam holds.
        ExecutarFora("update tabparam set ver_major = " + std::to_string(major) +
                     ", ver_minor = " + std::to_string(minor) + ", ver_build = " + std::to_string(build));
    }

    // A member, so that it outlives TearDown, where the local configuration is released.
    teste::PastaTemp pasta_;
};

TEST_F(VersaoBDTest, ReadsTheDatabaseVersionAndCommits) {
    VersaoBanco(8, 1, 11);
    TBVDatabaseManager m(*Connection);
    // Starting from -1 shows that each output was really written. The database stores only major,
    // minor and build, so the third output, the release, comes back as 0 and the build 11 is the
    // fourth.
    int a = -1, b = -1, c = -1, d = -1;
    m.LerVersaoBanco(a, b, c, d);
    EXPECT_EQ(a, 8);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(d, 11);
    m.LerVersaoBanco(a, b, c, d);  // the session's transaction ended: it starts again
    EXPECT_EQ(d, 11);
}

TEST_F(VersaoBDTest, VersionRules) {
    struct Caso {
        int bMajor, bMinor, bBuild;
        // Written as major, minor, release, build, so the build is the fourth number here but the
        // third in the database's version.
        TVersaoPrograma programa;
        bool permissivo;
        const char* erro;  // nullptr: accepted
    } casos[] = {
        {8, 1, 11, {8, 1, 45, 11}, false, nullptr},
        {8,
         1,
         12,
         {8, 1, 3, 11},
         false,
         "ATENÇÃO! A versão do seu Banco de Dados é: 8.1.12 \r\nA sua versão é: 8.1.11.\r\nPara executar o sistema as "
         "duas versões precisam ser iguais."},
        {8,
         0,
         11,
         {8, 1, 0, 11},
         false,
         "ATENÇÃO! A versão do seu Banco de Dados é: 8.0.11 \r\nA sua versão é: 8.1.11.\r\nPara executar o sistema as "
         "duas versões precisam ser iguais."},
        {8, 2, 1, {8, 1, 7, 50}, true, nullptr},
        {8,
         1,
         49,
         {8, 1, 7, 50},
         true,
         "ATENÇÃO! A versão do seu Banco de Dados é: 8.1.49 \r\nA versão mínima requerida para executar esta versão é: "
         "8.1.50. "},
        {9, 0, 0, {8, 5, 1, 3}, true, nullptr},
        {8, 1, 50, {8, 1, 2, 50}, true, nullptr},
        {7,
         9,
         99,
         {8, 0, 0, 0},
         true,
         "ATENÇÃO! A versão do seu Banco de Dados é: 7.9.99 \r\nA versão mínima requerida para executar esta versão é: "
         "8.0.0. "},
    };
    for (const Caso& c : casos) {
        VersaoBanco(c.bMajor, c.bMinor, c.bBuild);
        // The version is set anew for each case, before the manager checks it.
        DefinirVersaoPrograma(c.programa);
        TBVDatabaseManager m(*Connection);
        if (!c.erro) {
            EXPECT_NO_THROW(m.VerificarVersao(c.permissivo)) << c.bMajor << "." << c.bMinor << "." << c.bBuild;
            continue;
        }
        try {
            m.VerificarVersao(c.permissivo);
            // ADD_FAILURE does not leave the test, so the remaining cases still run after a wrong
            // acceptance.
            ADD_FAILURE() << "accepted " << c.bMajor << "." << c.bMinor << "." << c.bBuild;
        } catch (const EDatabaseWrongVersion& e) {
            EXPECT_STREQ(e.what(), c.erro);
        }
    }
}

// A program file without a version of its own runs as the build's version,
// which is the demo database's: the strict check passes on a new database.
TEST_F(VersaoBDTest, WithoutAFileVersionTheBuildsVersionCountsAndMatchesTheDemoDatabase) {
    // Clears the version set by hand, which makes VersaoPrograma fall back on the build's.
    DefinirVersaoPrograma(std::nullopt);
    const TVersaoPrograma v = VersaoPrograma();
    const TVersaoPrograma c = VersaoCompilacao();
    EXPECT_EQ(v.Major, c.Major);
    EXPECT_EQ(v.Minor, c.Minor);
    EXPECT_EQ(v.Release, c.Release);
    EXPECT_EQ(v.Build, c.Build);
    EXPECT_NE(VersaoProgramaTexto(), "0.0.0.0");
    // The release is left out, since the database has no such part to compare. If the demo
    // constants and the build's version drift apart, the strict check would refuse a newly created
    // demo database, and this is where it shows.
    EXPECT_EQ(c.Major, dbcreate::demo::VersaoBancoDemoMajor);
    EXPECT_EQ(c.Minor, dbcreate::demo::VersaoBancoDemoMinor);
    EXPECT_EQ(c.Build, dbcreate::demo::VersaoBancoDemoBuild);
}

TEST_F(VersaoBDTest, PermissiveLogsAWarningEvenWhenTheVersionsAreEqual) {
    VersaoBanco(8, 1, 11);
    DefinirVersaoPrograma(TVersaoPrograma{8, 1, 0, 11});
    // Capturing has to start before VerificarVersao, or its lines would be missed.
    teste::LogCapturado log;
    TBVDatabaseManager m(*Connection);
    m.VerificarVersao(true);
    EXPECT_TRUE(log->Contem("DEBUG Inicialização: Versão do banco de dados: 8.1.11 Versão do sistema: 8.1.11"));
    EXPECT_TRUE(log->Contem("WARN Sistema com versão diferente da do banco de dados"));
}

// ---- per-sector preparation -------------------------------------------------------------

class PreparacaoSetorTest : public VersaoBDTest {
protected:
    void SetUp() override {
        VersaoBDTest::SetUp();
        // Stock and movements go before the sectors and products they refer to. Emptying
        // correcoes_db matters as much: with marker 8 left from an earlier test, the preparation
        // would do nothing.
        for (const char* sql : {"delete from movestoq", "delete from produtos_estoque", "delete from setores_emp",
                                "delete from correcoes_db", "delete from produtos"})
            ExecutarFora(sql);
        // A twin has its sector's id plus 1000, so sectors 1 and 2 should lead to 1001 and 1002.
        // Sector 11 is there to show that it gets no twin.
        ExecutarFora(
            "insert into setores_emp (id, nome, acodempresa, sigla, tipo) values (1, 'LOJA', '01', 'LJ', '01')");
        ExecutarFora(
            "insert into setores_emp (id, nome, acodempresa, sigla, tipo) values (2, 'DEPOSITO', '01', 'DP', '02')");
        ExecutarFora(
            "insert into setores_emp (id, nome, acodempresa, sigla, tipo) values (11, 'OUTRO', '01', 'OT', '02')");
        // A twin that is already there, with a name, code and type that differ from sector 1's, so
        // that a test can tell whether it was rewritten.
        ExecutarFora(
            "insert into setores_emp (id, nome, acodempresa, sigla, tipo) values (1001, 'VELHO', '01', 'V', '09')");
        // P1 and P3 are type 1 and P2 is type 2; the type decides whether a stock row also gets an
        // initial movement.
        ExecutarFora("insert into produtos (acodproduto, acodempresa, tipoproduto) values ('P1', '01', '1')");
        ExecutarFora("insert into produtos (acodproduto, acodempresa, tipoproduto) values ('P2', '01', '2')");
        ExecutarFora("insert into produtos (acodproduto, acodempresa, tipoproduto) values ('P3', '01', '1')");
        // The three amounts are kept different from zero so that their sum, 5 + 2 + 1 = 8, can be
        // told from the current stock of 5.
        Estoque("P1", 1, 5, 2, 1);
        Estoque("P2", 1, 3, 0, 0);
        Estoque("P3", 2, 4, 0, 0);
        Estoque("P1", 1001, 99, 0, 0);  // a twin that exists already
        Estoque("P1", 11, 7, 0, 0);     // outside sectors 1 to 10
    }
    static void Estoque(const char* produto, int setor, int atual, int reserv, int bloq) {
        // nestoqinicial is always written as 0, so another value found later must come from the
        // preparation.
        ExecutarFora(std::string("insert into produtos_estoque (acodempresa, acodproduto, setor_id, nestoqatual, "
                                 "nestoqreserv, nestoqbloq, nestoqinicial) values ('01', '") +
                     produto + "', " + std::to_string(setor) + ", " + std::to_string(atual) + ", " +
                     std::to_string(reserv) + ", " + std::to_string(bloq) + ", 0)");
    }
    static std::string Fora(const std::string& sql) { return ValorFora(sql).AsString(); }
    // The default condition is true for each row, which keeps the where clause valid when the
    // whole table is counted.
    static int Contar(const std::string& tabela, const std::string& onde = "1=1") {
        return ValorFora("select count(*) from " + tabela + " where " + onde).AsInteger();
    }
};

TEST_F(PreparacaoSetorTest, MakesTheTwinSectorsCopiesTheStockAndWritesTheInitialMovements) {
    std::vector<std::string> progresso;
    TBVDatabaseManager m(*Connection);
    // The empty text at the end tells the listener that the work is over and the message can be
    // cleared.
    m.OnProgresso = [&](TBVDatabaseManager&, const std::string& t) { progresso.push_back(t); };
    m.PrepararControlePorSetor();
    EXPECT_EQ(progresso, (std::vector<std::string>{"Preparando os setores...", ""}));

    // The twin takes the sector's name with " F", its code with "F" and its type, here over the
    // old VELHO, V and 09.
    EXPECT_EQ(Fora("select nome || '|' || sigla || '|' || tipo from setores_emp where id = 1001"), "LOJA F|LJF|01");
    EXPECT_EQ(Fora("select nome || '|' || sigla || '|' || tipo from setores_emp where id = 1002"), "DEPOSITO F|DPF|02");
    EXPECT_EQ(Contar("setores_emp", "id = 1011"), 0);

    // The existing twin is updated; the missing ones are created.
    EXPECT_EQ(Fora("select cast(nestoqatual as integer) || '/' || cast(nestoqreserv as integer) || '/' || "
                   "cast(nestoqbloq as integer) || '/' || cast(nestoqinicial as integer) from produtos_estoque where "
                   "acodproduto = 'P1' and setor_id = 1001"),
              "5/2/1/8");
    // P2's stock is copied and gets an initial amount like the others, although its type gives it
    // no movement below.
    EXPECT_EQ(Fora("select cast(nestoqinicial as integer) from produtos_estoque where acodproduto = 'P2' and "
                   "setor_id = 1001"),
              "3");
    EXPECT_EQ(Fora("select cast(nestoqatual as integer) || '/' || cast(nestoqinicial as integer) from "
                   "produtos_estoque where acodproduto = 'P3' and setor_id = 1002"),
              "4/4");
    EXPECT_EQ(Contar("produtos_estoque", "setor_id = 1011"), 0);

    // One "Estoque Inicial" movement per non-service stock row, for the twin.
    EXPECT_EQ(Contar("movestoq"), 2);
    // P1 moves 8, its current, reserved and blocked stock together, and P3 moves 4. The inner
    // order by keeps the joined text in product order.
    EXPECT_EQ(Fora("select list(acodproduto || ':' || setor_id || ':' || cast(nqtdemov as integer) || ':' || atipomov "
                   "|| ':' || aobservacao, ' ') from (select * from movestoq order by acodproduto)"),
              "P1:1001:8:I:Estoque Inicial P3:1002:4:I:Estoque Inicial");
    EXPECT_EQ(Contar("correcoes_db", "cod_correcao = 8"), 1);

    // Twin stock and its movements agree.
    EXPECT_EQ(
        Contar("produtos_estoque pe",
               "pe.setor_id > 1000 and exists (select 1 from produtos p where p.acodproduto = pe.acodproduto "
               "and p.tipoproduto not in ('2','3')) and pe.nestoqinicial <> (select sum(m.nqtdemov) from movestoq "
               "m where m.acodproduto = pe.acodproduto and m.setor_id = pe.setor_id)"),
        0);

    // Once per database.
    TBVDatabaseManager outra(*Connection);
    // The second run finds the marker and changes nothing; without it the movements would double.
    outra.PrepararControlePorSetor();
    EXPECT_EQ(Contar("movestoq"), 2);
    EXPECT_EQ(Contar("correcoes_db"), 1);
}

TEST_F(PreparacaoSetorTest, PersonalizationSixMakesTheSectorsOnly) {
    ExecutarFora("update tabparam set cod_cliente = 6");
    // SetUp had already loaded the configuration, so the changed cod_cliente is not seen until it
    // is loaded again.
    Config->Carregar();
    TBVDatabaseManager m(*Connection);
    m.PrepararControlePorSetor();
    // tabparam is filled once for the suite, so a 6 left here would change the preparation in
    // later tests. It is put back before the checks.
    ExecutarFora("update tabparam set cod_cliente = 0");
    EXPECT_EQ(Contar("setores_emp", "id = 1002"), 1);
    EXPECT_EQ(Contar("movestoq"), 0);
    // The twin keeps its 99 instead of taking sector 1's 5: the sectors are made, but the stock is
    // not copied.
    EXPECT_EQ(Fora("select cast(nestoqatual as integer) from produtos_estoque where acodproduto = 'P1' and setor_id = "
                   "1001"),
              "99");
    EXPECT_EQ(Contar("produtos_estoque", "setor_id = 1002"), 0);
    EXPECT_EQ(Contar("correcoes_db", "cod_correcao = 8"), 1);
}

TEST_F(PreparacaoSetorTest, AFailingStatementLeavesTheDatabaseAsBefore) {
    ExecutarFora("create exception E_TESTE_MOVESTOQ 'movimento recusado'");
    // The trigger refuses the insert of the movements, which makes the preparation fail partway
    // through.
    ExecutarFora(
        "create trigger TESTE_MOVESTOQ_BI for movestoq before insert as begin exception E_TESTE_MOVESTOQ; end");
    // Counted after the test's own setup and just before the run, so a later difference can come
    // only from the preparation.
    const auto antes = [] {
        auto d = Db().Connect();
        return teste::ContarLinhas(*d);
    }();
    TBVDatabaseManager m(*Connection);
    try {
        m.PrepararControlePorSetor();
        ADD_FAILURE() << "expected the movement insert to fail";
    } catch (const db::EDatabaseError& e) {
        // Looks for the trigger's own text, so that a failure for another reason does not pass as
        // the expected one.
        EXPECT_NE(std::string(e.what()).find("movimento recusado"), std::string::npos) << e.what();
    }
    // Trigger and exception live in the suite's database and would break later tests. The trigger
    // goes first, because the server does not drop an exception still in use.
    ExecutarFora("drop trigger TESTE_MOVESTOQ_BI");
    ExecutarFora("drop exception E_TESTE_MOVESTOQ");
    auto d = Db().Connect();
    EXPECT_EQ(teste::ContarLinhas(*d), antes);
    // Row counts cannot show that an existing row was rewritten; the old name proves that the
    // update of the twin was undone too.
    EXPECT_EQ(Fora("select nome from setores_emp where id = 1001"), "VELHO");
    EXPECT_EQ(Contar("correcoes_db"), 0);
}

TEST_F(PreparacaoSetorTest, ASecondStationPreparingAtTheSameMomentDoesNotRepeatTheWork) {
    // Another station has taken the marker and not committed yet.
    auto outra = Db().Connect();
    db::Transaction tx(*outra, {"read_committed", "rec_version", "nowait"});
    tx.Start();
    db::Statement(*outra, tx, "insert into correcoes_db (cod_correcao) values (8)").Execute();

    // The second station needs its own connection and thread, since its call blocks until the
    // marker's transaction ends.
    auto estacao = std::async(std::launch::async, [] {
        auto conexao = teste::NovaConexao(Db().Name());
        TBVDatabaseManager m(*conexao);
        m.PrepararControlePorSetor();  // waits for the other station
    });
    // The commit may fall before or after the other thread reaches the marker. In both cases that
    // thread ends up finding it committed, so the result does not depend on timing.
    tx.Commit();
    // Waits for the thread and rethrows here an exception raised in it, which would otherwise go
    // unnoticed.
    estacao.get();
    // The first station wrote only the marker, so a movement or a sector 1002 found here could
    // only come from the second one repeating the work.
    EXPECT_EQ(Contar("movestoq"), 0);
    EXPECT_EQ(Contar("setores_emp", "id = 1002"), 0);
    EXPECT_EQ(Contar("correcoes_db"), 1);
}

}  // namespace
}  // namespace brevanto
