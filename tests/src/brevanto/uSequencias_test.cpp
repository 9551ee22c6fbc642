/*
 * Checks the counters behind document numbers, kept per company, per fiscal model with series and
 * environment, per station, per lot and by name. Most tests draw numbers through seq_ inside the
 * fixture's open transaction, which TearDown rolls back, so they leave no counters behind. The
 * current company comes from a callback that reads empresa_, so a test changes company by
 * assigning that field. The last tests build separate stations, with their own connections and
 * real commits, to show that a held counter gives a clear error and that no number is handed out
 * twice.
 */
#include "brevanto/uSequencias.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "ConexaoTeste.h"
#include "ConfigTeste.h"
#include "brevanto/uConfig.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uObjetosGlobais.h"
#include "db/Firebird.h"
#include "ov_api/uExceptions.h"
#include "rtl/Exceptions.h"

namespace brevanto {
namespace {

class SequenciasTest : public teste::ConexaoTest {
public:
    // Hides the base class's static function of the same name, so that one must be called here,
    // and first. The rows written through ExecutarFora are outside the fixture's transaction and
    // serve the whole suite.
    static void SetUpTestSuite() {
        teste::ConexaoTest::SetUpTestSuite();
        auto d = Db().Connect();
        teste::GarantirTabelasVizinhas(*d);
        // The two environments differ on purpose: 2 for NF-e and MDF-e, 1 for NFC-e, so a counter
        // that used the wrong one would land in a row the tests do not look at.
        ExecutarFora(
            "insert into tabparam (acodempresa, prazo_validade_orc, ambiente, nfce_ambiente) values ('01', 10, 2, 1)");
        // Station 4 starts with a null counter, which StationReceiptCounter expects to read as 0.
        ExecutarFora("insert into estacoes (id, ult_cupom_nf) values (4, null)");
    }

protected:
    // The company callback is set before the configuration is loaded. It captures this and is
    // evaluated at each call, so a later change to empresa_ takes effect without building seq_
    // again.
    void SetUp() override {
        empresa_ = "01";
        SetProvedorEmpresaAtual({[this] { return empresa_; }, {}});
        Config = std::make_unique<TConfig>(BancoPadrao(), TransacaoPadrao());
        Config->Carregar();
        seq_ = TSequencias::CreateComTransacao(Connection->Database(), Connection->Transaction());
    }
    // The rollback undoes the counters so that the next test again starts from the first number.
    // The callback is replaced last because it points into this fixture, which is about to be
    // destroyed.
    void TearDown() override {
        Connection->Transaction().RollbackRetaining();
        seq_.reset();
        Config.reset();
        SetProvedorEmpresaAtual({});
    }
    // Reads inside the fixture's own transaction, so it sees rows that are not committed;
    // ValorFora sees them only after a commit.
    static int Padrao(const std::string& sql) { return ValorPadrao(sql).AsInteger(); }

    std::string empresa_;
    std::shared_ptr<ISequencias> seq_;
};

TEST_F(SequenciasTest, ACompanyWithoutARowGetsOneAndItsFirstNumber) {
    empresa_ = "31";
    // The first draw creates the row and the later ones reuse it, also for another column, as the
    // row count of 1 below shows. Column names are accepted in upper case too.
    EXPECT_EQ(seq_->ProximoNumero("ult_romaneio", 1), 1);
    EXPECT_EQ(seq_->ProximoNumero("ult_romaneio", 1), 2);
    EXPECT_EQ(seq_->ProximoNumero("ULT_ROMANEIO", 0), 2);   // only reads
    EXPECT_EQ(seq_->ProximoNumero("ult_romaneio", -3), 2);  // only reads
    EXPECT_EQ(seq_->ProximoNumero("ult_nota", 0), 0);
    EXPECT_EQ(Padrao("select count(*) from ultimos_numeros where acodempresa = '31'"), 1);
    // Nothing here commits: another station sees nothing yet.
    EXPECT_EQ(ValorFora("select count(*) from ultimos_numeros where acodempresa = '31'").AsInteger(), 0);
}

TEST_F(SequenciasTest, NullCountersCountFromZero) {
    empresa_ = "32";
    // The result is ignored. The update below can set counters to null only if company 32 already
    // has its row.
    seq_->ProximoNumero("ult_pre_venda", 0);
    ValorPadrao("select 1 from rdb$database");
    db::Statement(Connection->Database(), Connection->Transaction(),
                  "update ultimos_numeros set ult_pre_venda = null, ult_dat = null where acodempresa = '32'")
        .Execute();
    // In SQL null plus 1 is still null, so a null counter must be taken as 0 first: 0 + 1 gives 1,
    // and 0 + 5 gives 5.
    EXPECT_EQ(seq_->ProximoNumero("ult_pre_venda", 1), 1);
    EXPECT_EQ(seq_->ProximoNumero("ult_dat", 5), 5);
}

TEST_F(SequenciasTest, ColumnNamesOutsideTheCounterListAreRefusedBeforeAnySql) {
    // A column name cannot be bound as an SQL parameter, so it is checked against a fixed list.
    // The cases cover extra SQL text, a real column that is no counter, an empty name and a name
    // with only the right prefix.
    for (const char* nome : {"ult_romaneio = 0, ult_nota", "acodempresa", "ult_romaneio;", "", "ULT_XYZ"}) {
        try {
            seq_->ProximoNumero(nome, 1);
            FAIL() << nome;
        } catch (const core::EArgumentoInvalido& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Contador inválido: ") + nome);
        }
        EXPECT_THROW(seq_->DefinirNumero(nome, 1), core::EArgumentoInvalido);
        EXPECT_THROW(seq_->TrocarNumero(nome, 1, 0), core::EArgumentoInvalido);
    }
    // Adding or removing a counter column means changing this number as well.
    EXPECT_EQ(ColunasContador().size(), 30u);
    for (std::string_view c : ColunasContador()) EXPECT_TRUE(ColunaContadorValida(c)) << c;
}

// The arguments are the new value and then the expected one. With the counter at 10, expecting 9
// changes nothing and raises no error, while expecting 10 sets it to 50. DefinirNumero does not
// compare and may go down: 50 becomes 7, and the next number is 8.
TEST_F(SequenciasTest, TrocarNumeroChangesOnlyWhenTheExpectedValueStillHolds) {
    empresa_ = "33";
    seq_->DefinirNumero("ult_pedido_venda", 0);  // no row: nothing, no error
    seq_->ProximoNumero("ult_pedido_venda", 10);
    seq_->TrocarNumero("ult_pedido_venda", 50, 9);  // expected no longer matches
    EXPECT_EQ(seq_->ProximoNumero("ult_pedido_venda", 0), 10);
    seq_->TrocarNumero("ult_pedido_venda", 50, 10);
    EXPECT_EQ(seq_->ProximoNumero("ult_pedido_venda", 0), 50);
    seq_->DefinirNumero("ult_pedido_venda", 7);
    EXPECT_EQ(seq_->ProximoNumero("ult_pedido_venda", 1), 8);
}

TEST_F(SequenciasTest, ByFiscalModel) {
    empresa_ = "34";
    // Models 00, 01 and 37 use the company's own counters, read back by column name without a
    // series. The steps 1, 2 and 3 differ so that a mixed-up column would show.
    EXPECT_EQ(seq_->ProximoNumeroPorModelo("00", 9, 1), 1);
    EXPECT_EQ(seq_->ProximoNumero("ult_romaneio", 0), 1);
    EXPECT_EQ(seq_->ProximoNumeroPorModelo("01", 9, 2), 2);
    EXPECT_EQ(seq_->ProximoNumero("ult_nota", 0), 2);
    EXPECT_EQ(seq_->ProximoNumeroPorModelo("37", 9, 3), 3);
    EXPECT_EQ(seq_->ProximoNumero("ult_cupom", 0), 3);

    // NFC-e: the configured NFC-e environment (1) and series 1.
    EXPECT_EQ(seq_->ProximoNumeroPorModelo("65", 1, 1), 1);
    EXPECT_EQ(Padrao("select num_nota from ultimos_numeros_nfce where ambiente = 1 and num_serie = 1"), 1);
    // NF-e and MDF-e: the NF-e environment (2).
    EXPECT_EQ(seq_->ProximoNumeroPorModelo("55", 3, 1), 1);
    EXPECT_EQ(Padrao("select num_nota from ultimos_numeros_nfe where ambiente = 2 and num_serie = 3"), 1);
    EXPECT_EQ(seq_->ProximoNumeroPorModelo("58", 3, 4), 4);
    EXPECT_EQ(Padrao("select num_doc from ultimos_numeros_mdfe where ambiente = 2 and num_serie = 3"), 4);
    // Series 3 already stands at 1 in environment 2; getting 1 again, not 2, shows that each
    // environment counts on its own.
    EXPECT_EQ(seq_->ProximoNumeroPorModeloAmbiente("55", 3, 1, 1), 1);

    // Without an environment argument the value goes to the configured NFC-e environment, so the
    // next number of series 1 there is 41.
    seq_->DefinirNumeroPorModelo("65", 1, 40);
    EXPECT_EQ(seq_->ProximoNumeroNFCe(1, 1), 41);
    seq_->DefinirNumeroPorModeloAmbiente("58", 8, 1, 12);  // no row yet: inserted
    EXPECT_EQ(Padrao("select num_doc from ultimos_numeros_mdfe where ambiente = 1 and num_serie = 8"), 12);

    // An unsupported model must raise an error and not return a number. Drawing and setting use
    // slightly different messages, and both are compared in full.
    try {
        seq_->ProximoNumeroPorModelo("59", 1, 1);
        FAIL();
    } catch (const core::EOperacaoInvalida& e) {
        EXPECT_STREQ(e.what(), "Sequencia p/ o Modelo de NF 59 não implementado");
    }
    try {
        seq_->DefinirNumeroPorModelo("59", 1, 1);
        FAIL();
    } catch (const core::EOperacaoInvalida& e) {
        EXPECT_STREQ(e.what(), "Sequencia p/ o Modelo de Documento 59 não implementado");
    }
}

TEST_F(SequenciasTest, ElectronicCountersThatAreNullCountFromZero) {
    // The row uses environment 2, the configured one, because ProximoNumeroNFe takes only the
    // series and the step. It is undone by TearDown.
    db::Statement(Connection->Database(), Connection->Transaction(),
                  "insert into ultimos_numeros_nfe (ambiente, num_serie, num_nota) values (2, 77, null)")
        .Execute();
    EXPECT_EQ(seq_->ProximoNumeroNFe(77, 1), 1);
}

TEST_F(SequenciasTest, StationReceiptCounter) {
    EXPECT_EQ(seq_->ProximoCupomEstacao(4, 0), 0);
    EXPECT_EQ(seq_->ProximoCupomEstacao(4, 1), 1);
    EXPECT_EQ(seq_->ProximoCupomEstacao(4, 2), 3);
    try {
        // Station 404 has no row. Unlike a company's counters, a station's row is not created on
        // demand, so the draw fails.
        seq_->ProximoCupomEstacao(404, 1);
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Falha ao gerar número da nota");
    }
}

TEST_F(SequenciasTest, LotsAndNamedSequences) {
    // A Null or empty company is company "1".
    EXPECT_EQ(seq_->ProximoLoteNFe(rtl::Variant::Null(), 1), 1);
    EXPECT_EQ(seq_->ProximoLoteNFe(rtl::Variant(""), 1), 2);
    // A step of 0 reads the same counter the null and empty companies have just raised to 2. The
    // NFC-e lot below starts at 1 because it is counted apart from the NF-e lot.
    EXPECT_EQ(seq_->ProximoLoteNFe(rtl::Variant(1), 0), 2);
    EXPECT_EQ(seq_->ProximoLoteNFCe(rtl::Variant(1), 1), 1);
    // Name and second argument together choose the sequence: "1" goes to 1 and 2, while "2" starts
    // again at 1.
    EXPECT_EQ(seq_->ObterValorSequencia("SOLICITACOES_COMPRAS", "1", 1), 1);
    EXPECT_EQ(seq_->ObterValorSequencia("SOLICITACOES_COMPRAS", "1", 1), 2);
    EXPECT_EQ(seq_->ObterValorSequencia("SOLICITACOES_COMPRAS", "2", 1), 1);
}

TEST_F(SequenciasTest, ALotIsReadBackForTheCompanyItWasWrittenFor) {
    empresa_ = "01";
    // Company 1 stays at 5 while company 2 goes from 40 to 41, so a lot stored under the current
    // company instead of the given one would be noticed.
    seq_->ProximoLoteMDFe(rtl::Variant(1), 5);
    // Company 2's lot is set while company 1 is the current one.
    EXPECT_EQ(seq_->DefinirLoteMDFe(rtl::Variant(2), 40), 40);
    EXPECT_EQ(seq_->ProximoLoteMDFe(rtl::Variant(1), 0), 5);
    EXPECT_EQ(seq_->ProximoLoteMDFe(rtl::Variant(2), 1), 41);
    // 0 keeps the value.
    EXPECT_EQ(seq_->DefinirLoteMDFe(rtl::Variant(2), 0), 41);
}

// ---- two stations on the same counter ------------------------------------------------

struct Estacao {
    // Members are destroyed in reverse order, so seq and tx go before the connection they were
    // built on. Keep this order.
    std::unique_ptr<db::Database> banco;
    std::unique_ptr<db::Transaction> tx;
    std::shared_ptr<ISequencias> seq;
    // The transaction is created but not started; the test decides when each station begins. A
    // connection per station makes their row locks conflict like those of two machines.
    Estacao(const std::vector<std::string>& parametros) {
        banco = teste::ConexaoTest::Db().Connect();
        tx = std::make_unique<db::Transaction>(*banco, parametros);
        seq = TSequencias::CreateComTransacao(*banco, *tx);
    }
};

TEST_F(SequenciasTest, ASecondStationFailsClearlyWhileTheFirstHoldsTheCounterAndSucceedsOnRetry) {
    // The row is committed beforehand, so the two stations compete for updating one row and not
    // for inserting it.
    ExecutarFora("update or insert into ultimos_numeros (acodempresa) values ('01') matching (acodempresa)");
    Estacao a({"read_committed", "rec_version", "nowait"});
    Estacao b({"read_committed", "rec_version", "nowait"});
    a.tx->Start();
    // From here until the commit, a's uncommitted update holds the row; with nowait, b's draw
    // fails at once.
    const int na = a.seq->ProximoNumero("ult_fatura", 1);
    b.tx->Start();
    try {
        b.seq->ProximoNumero("ult_fatura", 1);
        FAIL() << "expected a lock conflict";
    } catch (const db::EDatabaseError& e) {
        EXPECT_TRUE(e.IsUpdateConflict());
        EXPECT_NE(std::string(e.what()).find("outra estação está usando o mesmo contador"), std::string::npos)
            << e.what();
    }
    a.tx->Commit();
    // Works without a new transaction because read_committed sees what a has committed in the
    // meantime; the number is therefore na + 1.
    const int nb = b.seq->ProximoNumero("ult_fatura", 1);  // retried in the same transaction
    b.tx->Commit();
    EXPECT_EQ(nb, na + 1);
}

// A station with the default transaction parameters waits for a counter
// another station holds only a few seconds: then it is told plainly that the
// counter is in use, and once the other station's transaction ended it gets
// the next number. A station's own parameters replace the default.
TEST_F(SequenciasTest, TheStationDefaultStopsWaitingForAHeldCounterWithinSeconds) {
    ExecutarFora("update or insert into ultimos_numeros (acodempresa) values ('01') matching (acodempresa)");
    const std::string pasta = ::testing::TempDir() + "sequencias-estacao";
    std::filesystem::create_directories(pasta);
    const std::string arquivo = pasta + "/bv_config.ini";
    // With no file present, TLocalConfig returns its default parameters, which are the ones under
    // test.
    std::filesystem::remove(arquivo);
    const std::vector<std::string> padrao = db::Transaction::SplitParams(TLocalConfig(arquivo).TransactionParams());
    // (Without the timeout the wait below would not end.)
    ASSERT_EQ(padrao, (std::vector<std::string>{"read_committed", "no_rec_version", "wait", "lock_timeout=3"}));
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the next TLocalConfig reads it.
    std::ofstream(arquivo, std::ios::binary) << "[Transaction]\r\nParams=read_committed,rec_version,nowait\r\n";
    EXPECT_EQ(db::Transaction::SplitParams(TLocalConfig(arquivo).TransactionParams()),
              (std::vector<std::string>{"read_committed", "rec_version", "nowait"}));
    std::filesystem::remove_all(pasta);

    Estacao a({"read_committed", "rec_version", "nowait"});
    Estacao b(padrao);
    a.tx->Start();
    const int na = a.seq->ProximoNumero("ult_fatura", 1);
    b.tx->Start();
    const auto inicio = std::chrono::steady_clock::now();
    try {
        b.seq->ProximoNumero("ult_fatura", 1);
        ADD_FAILURE() << "expected the counter in use";
    } catch (const db::EDatabaseError& e) {
        EXPECT_TRUE(e.IsUpdateConflict());
        EXPECT_NE(std::string(e.what()).find("Não foi possível obter o próximo número (ult_fatura): outra estação está "
                                             "usando o mesmo contador neste momento. Tente novamente."),
                  std::string::npos)
            << e.what();
    }
    // The lock timeout is 3 seconds; the limit of 10 leaves room for a slow machine and still
    // catches an endless wait.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(10));
    b.tx->Rollback();
    a.tx->Commit();
    b.tx->Start();
    // The attempt that failed used up no number, so b gets the one right after a's.
    EXPECT_EQ(b.seq->ProximoNumero("ult_fatura", 1), na + 1);
    b.tx->Commit();
}

// Many draws from two stations at once: every number is handed out exactly once.
void SorteioConcorrente(const std::vector<std::string>& parametros) {
    // Sets the counter back to 0 on every call, so both callers can expect exactly the numbers 1
    // to 300.
    teste::ConexaoTest::ExecutarFora(
        "update or insert into ultimos_numeros (acodempresa, ult_vendedor) values ('01', 0) matching (acodempresa)");
    constexpr int kPorEstacao = 150;
    auto estacao = [&](std::vector<int>& numeros, int& conflitos) {
        // Built inside the thread's own function, so no connection is shared between threads.
        Estacao e(parametros);
        while (static_cast<int>(numeros.size()) < kPorEstacao) {
            e.tx->Start();
            try {
                // A number is kept only after its commit. After a conflict the rollback takes the
                // increment back and the loop tries again, so conflicts leave no gaps; other
                // database errors leave the loop.
                const int n = e.seq->ProximoNumero("ult_vendedor", 1);
                e.tx->Commit();
                numeros.push_back(n);
            } catch (const db::EDatabaseError& err) {
                if (!err.IsUpdateConflict()) throw;
                ++conflitos;
                e.tx->Rollback();
            }
        }
    };
    std::vector<int> n1, n2;
    int c1 = 0, c2 = 0;
    auto f1 = std::async(std::launch::async, [&] { estacao(n1, c1); });
    auto f2 = std::async(std::launch::async, [&] { estacao(n2, c2); });
    // Waits for the thread and rethrows an exception that ended it, so a failure there also fails
    // the test.
    f1.get();
    f2.get();
    std::set<int> todos(n1.begin(), n1.end());
    todos.insert(n2.begin(), n2.end());
    // 300 distinct numbers with 1 as the smallest and 300 as the largest leave no room for a
    // duplicate or a gap. The lists must also be sorted, as a station never gets a lower number
    // than before.
    EXPECT_EQ(todos.size(), static_cast<std::size_t>(2 * kPorEstacao)) << "a number was handed out twice";
    EXPECT_EQ(*todos.begin(), 1);
    EXPECT_EQ(*todos.rbegin(), 2 * kPorEstacao);
    EXPECT_TRUE(std::is_sorted(n1.begin(), n1.end()));
    EXPECT_TRUE(std::is_sorted(n2.begin(), n2.end()));
}

TEST_F(SequenciasTest, TwoStationsDrawingAtOnceNeverGetTheSameNumberNowait) {
    SorteioConcorrente({"read_committed", "rec_version", "nowait"});
}

TEST_F(SequenciasTest, TwoStationsDrawingAtOnceNeverGetTheSameNumberWait) {
    // The station default: the second waits for the first's commit.
    SorteioConcorrente({"read_committed", "no_rec_version", "wait"});
}

}  // namespace
}  // namespace brevanto
