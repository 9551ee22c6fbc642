// The whole start-up sequence with every step the program registers, on a
// fresh database filled with the demo data.
#include "compartilhado/uInicializacaoSistema.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "brevanto/dm1.h"
#include "brevanto/dmCEPS.h"
#include "brevanto/dmClientes.h"
#include "brevanto/dmConnection.h"
#include "brevanto/dmContas.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/dmProdutos.h"
#include "brevanto/dmUsuarios.h"
#include "brevanto/uConfig.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uContextoProdutos.h"
#include "brevanto/uEstoqueIntf.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uObjetosGlobais.h"
#include "brevanto/uVersaoBD.h"
#include "db/Firebird.h"
#include "dbcreate/DemoData.h"
#include "demo/DemoConfig.h"
#include "ov_api/uBackgroundTasks.h"
#include "rtl/MainThread.h"
#include "src/brevanto/ConexaoTeste.h"
#include "src/brevanto/ConfigTeste.h"

using namespace brevanto;

namespace {

// Each test builds a Tdm1, whose constructor runs the registered start-up steps and whose
// destructor frees what they made. The demo database is shared by the tests of the suite, while
// the registry of steps, the global objects and the message callbacks belong to the process, so
// SetUp and TearDown put those back by hand. A test that changes a further global has to restore
// it in TearDown too.
class InicializacaoSistemaTest : public testsupport::DatabaseTest {
public:
    // Runs once for the suite, so rows written by one test are still there for the next. The base
    // call comes first because Db() needs the database it creates.
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        auto d = Db().Connect();
        dbcreate::GenerateDemoData(*d, 1);
        // Parameters whose copy in the products' context differs from an empty row's.
        Fora("update tabparam set lvendersemestoque = 'T' where acodempresa = '01'");
    }

protected:
    // The ini file comes first, then the version and the callbacks, and last the globals a
    // previous suite may have left set. All of it has to be in place before a test constructs
    // Tdm1.
    void SetUp() override {
        EscreverConfig("");
        // Gives the program the same major, minor and build as the demo database, with 0 in the
        // third place, so that the two versions agree.
        DefinirVersaoPrograma(TVersaoPrograma{static_cast<std::uint16_t>(dbcreate::demo::VersaoBancoDemoMajor),
                                              static_cast<std::uint16_t>(dbcreate::demo::VersaoBancoDemoMinor), 0,
                                              static_cast<std::uint16_t>(dbcreate::demo::VersaoBancoDemoBuild)});
        // The callbacks collect messages in erros_ instead of showing them. The second puts its
        // second argument in front, as "c: t", and the third adds "Erro: ". They hold a pointer to
        // this fixture, so TearDown has to replace them before it is destroyed.
        SetServicosInicializacao({
            [this](const std::exception& e) { erros_.push_back(e.what()); },
            [this](const std::string& t, const std::string& c) { erros_.push_back(c + ": " + t); },
            [this](const std::string& t) { erros_.push_back("Erro: " + t); },
            {},
            {},
        });
        rtl::SetShowExceptionHandler([this](const std::exception& e) { erros_.push_back(e.what()); });
        RemoverPassosInicializacao();
        SetEstoqueFactory(nullptr);
        ContextoProdutos() = TContextoProdutos{};
        InicializacaoConcluida = false;
        MonAttachmentId = 0;
    }
    // Background work is awaited before dm_ goes, since it may still use the objects that dm_
    // frees. The callbacks are replaced after dm_.reset(), so messages raised during shutdown
    // still reach a live erros_.
    void TearDown() override {
        core::BackgroundTaskRunner()->WaitAll();
        dm_.reset();
        RemoverPassosInicializacao();
        SetEstoqueFactory(nullptr);
        SetVerificadorSenhaUsuario({});
        SetProvedorEmpresaAtual({});
        SetProvedorUsuarioLogado({});
        ContextoProdutos() = TContextoProdutos{};
        SetServicosInicializacao({});
        rtl::SetShowExceptionHandler(nullptr);
        // An empty optional withdraws the version set in SetUp, so other suites do not inherit it.
        DefinirVersaoPrograma(std::nullopt);
        LiberarLocalConfig();
        ArquivoConfigLocal.clear();
        ServidorBancoDados.clear();
        CaminhoBancoDados.clear();
        InicializacaoConcluida = false;
    }

    // The station settings of the test's database, plus the given lines.
    void EscreverConfig(const std::string& mais) {
        // Rewrites the whole ini file. The loaded settings are dropped first so the new text is
        // read afresh. The extra lines land after the [Data Location] keys, so they must open a
        // section of their own or they would join that one.
        auto [usuario, senha] = teste::Credenciais();
        LiberarLocalConfig();
        pasta_.Escrever("bv_config.ini", "[Data Location]\nservername=localhost\nbrevanto=" + Db().Path() +
                                             "\nuser_name=" + usuario + "\npassword=" + senha + "\n" + mais);
        LerLocalizacaoDados(pasta_.Caminho());
    }
    // Runs one statement on a connection of its own and commits it, which makes the change visible
    // to the connection the program opens.
    static void Fora(const std::string& sql) {
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        db::Statement st(*d, tx, sql);
        st.Execute();
        tx.Commit();
    }
    // Reads the first column of the first row over a separate connection, so it sees committed
    // data and nothing still pending in the program. Null comes back both for a null column and
    // for no row at all.
    static rtl::Variant Valor(const std::string& sql) {
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        db::Statement st(*d, tx, sql);
        st.Open();
        rtl::Variant v = st.Fetch() ? st.Value(0) : rtl::Variant::Null();
        st.Close();
        tx.Commit();
        return v;
    }
    std::string Erros() const {
        std::string s;
        for (const std::string& e : erros_) s += e + "\n";
        return s;
    }
    // Every process-wide object the steps make, and the stock factory.
    static void ConferirObjetosLiberados() {
        EXPECT_EQ(Empresas, nullptr);
        EXPECT_EQ(Usuarios, nullptr);
        EXPECT_EQ(CEPS, nullptr);
        EXPECT_EQ(Clientes, nullptr);
        EXPECT_EQ(compartilhado::Produtos, nullptr);
        EXPECT_EQ(ProcessoContas(), nullptr);
        EXPECT_EQ(Config, nullptr);
        EXPECT_EQ(Connection, nullptr);
    }

    teste::PastaTemp pasta_;
    // Constructing it is the act under test; resetting it is the shutdown under test.
    std::unique_ptr<Tdm1> dm_;
    std::vector<std::string> erros_;
};

TEST_F(InicializacaoSistemaTest, EveryStepRunsAndTheProcessWideObjectsAreMadeThenFreed) {
    // Registration must precede the Tdm1 constructor, which runs the steps it finds registered.
    compartilhado::RegistrarPassosInicializacao();
    for (TPassoInicializacao passo :
         {TPassoInicializacao::Empresas, TPassoInicializacao::Usuarios, TPassoInicializacao::CEPS,
          TPassoInicializacao::Clientes, TPassoInicializacao::Produtos, TPassoInicializacao::Contas,
          TPassoInicializacao::ValidarEstacao, TPassoInicializacao::SetorProdutos})
        EXPECT_TRUE(PassoRegistrado(passo)) << static_cast<int>(passo);
    EXPECT_NE(EstoqueFactory(), nullptr);

    dm_ = std::make_unique<Tdm1>();
    ASSERT_TRUE(InicializacaoConcluida) << Erros();
    EXPECT_TRUE(erros_.empty()) << Erros();
    EXPECT_FALSE(dm_->TerminacaoSolicitada());

    // The process-wide objects.
    ASSERT_NE(Connection, nullptr);
    ASSERT_NE(Config, nullptr);
    ASSERT_NE(Empresas, nullptr);
    EXPECT_EQ(EmpresaAtual(), "01");
    EXPECT_EQ(CodigoEmpresaAtual(), "01");
    EXPECT_EQ(UFEmpresaInicializacao, UFEmpresaAtual());
    EXPECT_NE(Usuarios, nullptr);
    EXPECT_NE(CEPS, nullptr);
    EXPECT_NE(Clientes, nullptr);
    EXPECT_NE(ProcessoContas(), nullptr);
    ASSERT_NE(compartilhado::Produtos, nullptr);
    EXPECT_EQ(compartilhado::Produtos->GetSetor().AsInteger(), 1);
    // The products object works on the process-wide connection.
    EXPECT_TRUE(compartilhado::Produtos->Localizar(rtl::Variant("000001")));

    // The products' copy of the company parameters was taken from the loaded row
    // before the object was made (it reads "sell without stock" when made).
    EXPECT_TRUE(ContextoProdutos().VenderSemEstoque);
    EXPECT_FALSE(compartilhado::Produtos->EstoqueObrigatorio());
    EXPECT_EQ(ContextoProdutos().MetodoArred, "N");
    EXPECT_EQ(ContextoProdutos().MetodoArred, Config->MetodoArred());

    // The run's row.
    ASSERT_GT(MonAttachmentId, 0);
    // The id is copied to text now because the same row is read again after dm_ is gone.
    const std::string id = std::to_string(MonAttachmentId);
    EXPECT_EQ(Valor("select mon_remote_process from mon_attachments where mon_attachment_id = " + id).AsString(),
              ArquivoPrograma());
    // No row would also read as null here; the process name compared just before shows that the
    // row exists.
    EXPECT_TRUE(Valor("select mon_detachment_timestamp from mon_attachments where mon_attachment_id = " + id).IsNull());

    core::BackgroundTaskRunner()->WaitAll();
    dm_.reset();
    ConferirObjetosLiberados();
    // The end time is written during the destruction of dm_, so the column that was null above now
    // has a value.
    EXPECT_FALSE(
        Valor("select mon_detachment_timestamp from mon_attachments where mon_attachment_id = " + id).IsNull());
    EXPECT_TRUE(erros_.empty()) << Erros();
}

TEST_F(InicializacaoSistemaTest, AnUnregisteredStationStopsTheStartBeforeTheSectorAndFreesWhatWasMade) {
    // Adds a station section with an ID that the demo data does not have.
    EscreverConfig("[Estacao]\nID=99\n");
    compartilhado::RegistrarPassosInicializacao();
    dm_ = std::make_unique<Tdm1>();
    EXPECT_FALSE(InicializacaoConcluida);
    EXPECT_EQ(erros_, (std::vector<std::string>{"Não é possível continuar. A estação não está registrada no sistema"}));
    // The products step comes before the station check, so its object exists although the start
    // was stopped. The reset below must free it even after this partial start.
    EXPECT_NE(compartilhado::Produtos, nullptr);
    dm_.reset();
    ConferirObjetosLiberados();
}

TEST_F(InicializacaoSistemaTest, TheSectorStepPutsTheProductsOnSectorOneAfterTheStationCheck) {
    compartilhado::RegistrarPassosInicializacao();
    // The station check runs between the products step and the sector step.
    RegistrarPassoInicializacao(TPassoInicializacao::ValidarEstacao, [](Tdm1&) {
        // A failed ASSERT inside the lambda leaves the lambda alone, not the test, which is why
        // the pointer is checked again after the start. Sector 2 is a marker: reading 1 at the end
        // proves that the sector step ran later and overwrote it.
        ASSERT_NE(compartilhado::Produtos, nullptr);
        compartilhado::Produtos->SetSetor(rtl::Variant(2));
    });
    dm_ = std::make_unique<Tdm1>();
    ASSERT_TRUE(InicializacaoConcluida) << Erros();
    ASSERT_NE(compartilhado::Produtos, nullptr);
    EXPECT_EQ(compartilhado::Produtos->GetSetor().AsInteger(), 1);
}

}  // namespace
