/*
 * Runs the main data module's whole start-up against a real test database and checks what it
 * shows, logs, writes and frees. The fixture writes a settings file pointing at that database and
 * replaces the error, message, termination and splash hooks with functions that collect into its
 * own lists; constructing the module then runs the sequence. Results are read through separate
 * short connections, so only committed rows count. Connection, Config, the clock and the
 * registered steps are process-wide, so TearDown resets them, while the database lasts for the
 * suite and tests that change its parameters put them back.
 */
#include "brevanto/dm1.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "ConexaoTeste.h"
#include "ConfigTeste.h"
#include "brevanto/dmConnection.h"
#include "brevanto/uConfig.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uConsultas.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uObjetosGlobais.h"
#include "brevanto/uSplash.h"
#include "brevanto/uVersaoBD.h"
#include "ov_api/uBackgroundTasks.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uPermissoes.h"
#include "rtl/DateTime.h"
#include "rtl/MainThread.h"

namespace brevanto {
namespace {

// The machine's clock, whatever rtl::SetClock installed.
rtl::TDateTime AgoraReal() {
    // Reads the system clock directly because the clock installed by a test calls this function;
    // going through rtl's clock would make it call itself. The milliseconds become a fraction of a
    // day added to the Unix epoch: 43,200,000 ms add 0.5.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return rtl::UtcToLocal(rtl::UnixToDateTime(0) + static_cast<double>(ms) / rtl::MSecsPerDay);
}

// Writes through pointers into the fixture, so the texts are still there after the splash is
// freed. The fixture must outlive it, which FreeSplash in TearDown ensures.
struct SplashFalso : ISplash {
    std::vector<std::string>* status;
    std::string* versao;
    SplashFalso(std::vector<std::string>* s, std::string* v) : status(s), versao(v) {}
    void Show() override {}
    void Hide() override {}
    void SetAppName(const std::string&) override {}
    void SetStatus(const std::string& t) override { status->push_back(t); }
    void SetVersion(const std::string& t) override { *versao = t; }
};

class InicializacaoTest : public testsupport::DatabaseTest {
public:
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        Fora(
            "insert into tabparam (acodempresa, prazo_validade_orc, ver_major, ver_minor, ver_build) values ('01', 10, "
            "1, 0, 7)");
        // Works whether or not the schema already holds a row for SP; the start is later expected
        // to read 18 from it.
        Fora("update or insert into regioes (auf, nicmsvenda) values ('SP', 18) matching (auf)");
    }

protected:
    void SetUp() override {
        auto [usuario, senha] = teste::Credenciais();
        usuario_ = usuario;
        senha_ = senha;
        // Needs the credentials stored just above, since it writes them into the file.
        EscreverConfig("");
        DefinirVersaoPrograma(TVersaoPrograma{1, 0, 3, 7});
        // The hooks go by position: exceptions, titled boxes, error boxes and the request to end
        // the program. Titled boxes are kept as "title: text" and error boxes as "Erro: text", so
        // one list keeps the order of both.
        SetServicosInicializacao({
            [this](const std::exception& e) { erros_.push_back(e.what()); },
            [this](const std::string& t, const std::string& c) { caixas_.push_back(c + ": " + t); },
            [this](const std::string& t) { caixas_.push_back("Erro: " + t); },
            [this] { terminou_ = true; },
            {},
        });
        // Must be installed before CreateSplash, which would otherwise not get the recording
        // splash.
        SetCriadorSplash([this](int) { return std::make_unique<SplashFalso>(&status_, &versaoSplash_); });
        CreateSplash(0);
        // Feeds the same list as the start-up hook, so a size of one also shows that an error was
        // not reported through both ways.
        rtl::SetShowExceptionHandler([this](const std::exception& e) { erros_.push_back(e.what()); });
        InicializacaoConcluida = false;
        MonAttachmentId = 0;
    }
    void TearDown() override {
        // Background tasks must finish before the module, the settings and the hooks they may use
        // are taken away.
        core::BackgroundTaskRunner()->WaitAll();
        // Freed while the fixture's hooks are still installed and its lists alive, because the
        // release functions of the steps write into them.
        dm_.reset();
        FreeSplash();
        SetCriadorSplash({});
        SetServicosInicializacao({});
        rtl::SetShowExceptionHandler(nullptr);
        RemoverPassosInicializacao();
        // The "Empresas" step may have installed a provider; left in place, it would give the next
        // test a current company it did not ask for.
        SetProvedorEmpresaAtual({});
        DefinirVersaoPrograma(std::nullopt);
        rtl::SetClock({});
        LiberarLocalConfig();
        ArquivoConfigLocal.clear();
        ServidorBancoDados.clear();
        CaminhoBancoDados.clear();
        InicializacaoConcluida = false;
    }

    // The station settings of the test's database, plus the given lines.
    void EscreverConfig(const std::string& mais, const std::string& senha = {}) {
        // The loaded settings are dropped first, so that the next reading comes from the file
        // about to be written. The extra lines go last and can therefore open a section of their
        // own, and an empty password means the real one.
        LiberarLocalConfig();
        pasta_.Escrever("bv_config.ini", "[Data Location]\nservername=localhost\nbrevanto=" + Db().Path() +
                                             "\nuser_name=" + usuario_ +
                                             "\npassword=" + (senha.empty() ? senha_ : senha) + "\n" + mais);
        LerLocalizacaoDados(pasta_.Caminho());
    }
    // Commits on its own connection, as another station would. With nowait, a row locked by the
    // module's open transaction raises an error at once instead of hanging the test.
    static std::int64_t Fora(const std::string& sql) {
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        db::Statement st(*d, tx, sql);
        st.Execute();
        const auto n = st.RowsAffected();
        tx.Commit();
        return n;
    }
    // Gives the first column of the first row, or Null when the statement returns no row.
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
    // Gives row counts by table name, so comparing two results detects inserted and deleted rows
    // but not changed values.
    static std::map<std::string, std::int64_t> Linhas() {
        auto d = Db().Connect();
        return teste::ContarLinhas(*d);
    }
    // Creates the main data module: the start-up sequence runs.
    void Iniciar() { dm_ = std::make_unique<Tdm1>(); }
    // Registers every step, each noting its run and its release.
    void RegistrarTodosOsPassos() {
        const std::pair<TPassoInicializacao, const char*> passos[] = {
            {TPassoInicializacao::Empresas, "Empresas"},
            {TPassoInicializacao::Usuarios, "Usuarios"},
            {TPassoInicializacao::CEPS, "CEPS"},
            {TPassoInicializacao::Clientes, "Clientes"},
            {TPassoInicializacao::Produtos, "Produtos"},
            {TPassoInicializacao::Contas, "Contas"},
            {TPassoInicializacao::ValidarEstacao, "ValidarEstacao"},
            {TPassoInicializacao::SetorProdutos, "SetorProdutos"},
        };
        for (const auto& [passo, nome] : passos) {
            const std::string n = nome;
            // These two steps only check or set something and create no object, so they get no
            // release function and a full start records six releases, not eight.
            const bool temLiberar =
                passo != TPassoInicializacao::ValidarEstacao && passo != TPassoInicializacao::SetorProdutos;
            // The release note gets "+config" when Config still exists at that moment, which lets
            // a test check the order of freeing against the parameters.
            RegistrarPassoInicializacao(
                passo,
                [this, n](Tdm1&) {
                    passos_.push_back(n);
                    // This step also supplies company "01" in state SP, which the later steps of
                    // the start need for the sales tax rate and the automatic inventory.
                    if (n == "Empresas")
                        SetProvedorEmpresaAtual({[] { return std::string("01"); }, [] { return std::string("SP"); }});
                },
                temLiberar ? std::function<void()>([this, n] { liberados_.push_back(n + (Config ? "+config" : "")); })
                           : std::function<void()>());
        }
    }
    // The refused start-ups leave every table as it was but the run's row.
    void ConferirBancoInalterado(std::map<std::string, std::int64_t> antes) {
        // The run's row is committed even when the start is refused, so exactly one more is
        // expected there. That table is then removed from both maps, and the rest must be equal.
        auto depois = Linhas();
        EXPECT_EQ(depois["MON_ATTACHMENTS"], antes["MON_ATTACHMENTS"] + 1);
        antes.erase("MON_ATTACHMENTS");
        depois.erase("MON_ATTACHMENTS");
        EXPECT_EQ(depois, antes);
    }
    void ConferirRecusa(const std::string& mensagem) {
        EXPECT_FALSE(InicializacaoConcluida);
        // A failed ASSERT leaves only this helper, not the calling test, but it keeps the next
        // line from reading an empty list.
        ASSERT_EQ(erros_.size(), 1u);
        EXPECT_EQ(erros_[0], mensagem);
        EXPECT_EQ(Config, nullptr);  // the sequence stopped before the parameters, or freed them
        EXPECT_TRUE(passos_.empty());
    }

    teste::PastaTemp pasta_;
    std::string usuario_, senha_;
    std::unique_ptr<Tdm1> dm_;
    // In order of arrival: exceptions shown, message boxes, splash status lines, steps run and
    // steps released.
    std::vector<std::string> erros_, caixas_, status_, passos_, liberados_;
    std::string versaoSplash_;
    bool terminou_ = false;
};

// ---- the settings file ------------------------------------------------------------------

TEST_F(InicializacaoTest, AMissingSettingsFileStopsTheStart) {
    const auto antes = Linhas();
    teste::PastaTemp vazia;
    // A marker value: finding it unchanged after the exception shows that a failed reading does
    // not touch the stored path.
    ArquivoConfigLocal = "anterior";
    try {
        LerLocalizacaoDados(vazia.Caminho());
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Arquivo de configurações (bv_config.ini) não encontrado");
    }
    EXPECT_EQ(ArquivoConfigLocal, "anterior");
    EXPECT_EQ(Linhas(), antes);
}

TEST_F(InicializacaoTest, AnEmptyServerNameIsWrittenBackAndUsedInThisRun) {
    teste::PastaTemp p;
    // The server name is empty and the main database path is missing, so both the default and the
    // writing back of keys are exercised.
    p.Escrever("bv_config.ini", "[Data Location]\nservername=\nbrevanto_ceps=/dados/ceps.fdb\n");
    ASSERT_TRUE(LerLocalizacaoDados(p.Caminho()));
    EXPECT_EQ(ArquivoConfigLocal, p.Arquivo("bv_config.ini"));
    // The colon is part of the stored server name, so server and path can simply be joined. The
    // postal code database has no server of its own here and gets localhost too.
    EXPECT_EQ(ServidorBancoDados, "localhost:");
    EXPECT_EQ(CaminhoBancoDados, "");
    EXPECT_EQ(ServidorBancoDadosCeps, "localhost:");
    EXPECT_EQ(CaminhoBancoDadosCeps, "/dados/ceps.fdb");
    const std::string texto = p.Ler("bv_config.ini");
    EXPECT_NE(texto.find("servername=localhost"), std::string::npos) << texto;
    // The text "brevanto=" does not occur inside "brevanto_ceps=", so this finds only the key that
    // was added.
    EXPECT_NE(texto.find("brevanto="), std::string::npos) << texto;

    // With both servers named, each keeps its own: "srv:" joined to "/d/b.fdb" gives the full
    // "srv:/d/b.fdb".
    p.Escrever("bv_config.ini", "[Data Location]\nservername=srv\nservernameceps=ceps\nbrevanto=/d/b.fdb\n");
    LerLocalizacaoDados(p.Caminho());
    EXPECT_EQ(ServidorBancoDados + CaminhoBancoDados, "srv:/d/b.fdb");
    EXPECT_EQ(ServidorBancoDadosCeps, "ceps:");
}

// ---- the whole sequence ---------------------------------------------------------------------

TEST_F(InicializacaoTest, RunsEveryStepInOrderUpToTheLogonAndClosesTheRunAtTheEnd) {
    RegistrarTodosOsPassos();
    teste::LogCapturado log;
    Iniciar();
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(erros_.empty()) << erros_.front();
    EXPECT_TRUE(InicializacaoConcluida);
    EXPECT_FALSE(dm_->TerminacaoSolicitada());
    EXPECT_EQ(passos_, (std::vector<std::string>{"Empresas", "Usuarios", "CEPS", "Clientes", "Produtos", "Contas",
                                                 "ValidarEstacao", "SetorProdutos"}));
    // The preparation message is absent because stock per sector is switched off in tabparam.
    EXPECT_EQ(status_, (std::vector<std::string>{
                           "Conectando ao Banco de Dados... Aguarde.", "Configurando os parametros do sistema...",
                           "Checando versão do Banco de Dados...", "Ajustando parametros da Empresa...",
                           "Configurando Usuário...", "Configurando outros aspectos do sistema...Aguarde.",
                           "Verificando inventário automático..."}));
    // The splash shows all four parts, unlike the database check, which uses three.
    EXPECT_EQ(versaoSplash_, "1.0.3.7");
    ASSERT_TRUE(Connection);
    EXPECT_TRUE(Connection->Conectado());
    ASSERT_TRUE(Config);
    EXPECT_EQ(Config->PrazoValidadeOrc(), 10);
    // SP comes from the provider installed by the "Empresas" step, and 18 from the row seeded for
    // that state.
    EXPECT_EQ(UFEmpresaInicializacao, "SP");
    EXPECT_DOUBLE_EQ(AliquotaICMSVendaUF, 18);

    // The run's row.
    const std::string id = std::to_string(MonAttachmentId);
    // SetUp set this to 0, so a positive value means that this start stored its own row.
    ASSERT_GT(MonAttachmentId, 0);
    EXPECT_EQ(Valor("select mon_remote_process from mon_attachments where mon_attachment_id = " + id).AsString(),
              ArquivoPrograma());
    EXPECT_EQ(
        Valor("select mon_remote_process_version from mon_attachments where mon_attachment_id = " + id).AsString(),
        std::filesystem::path(ArquivoPrograma()).stem().string() + "_1.0.3.7");
    EXPECT_EQ(Valor("select mon_remote_pid from mon_attachments where mon_attachment_id = " + id).AsInteger(),
              static_cast<int>(::getpid()));
    EXPECT_EQ(Valor("select mon_remote_address from mon_attachments where mon_attachment_id = " + id).AsString(),
              core::GetLocalComputerName());
    // No user has logged on at this point, so the name is still Null.
    EXPECT_TRUE(Valor("select mon_username from mon_attachments where mon_attachment_id = " + id).IsNull());
    EXPECT_FALSE(
        Valor("select mon_attachment_timestamp from mon_attachments where mon_attachment_id = " + id).IsNull());
    EXPECT_TRUE(Valor("select mon_detachment_timestamp from mon_attachments where mon_attachment_id = " + id).IsNull());
    {
        // The process-wide connection knows its row (triggers stamp rows with it).
        std::shared_ptr<IConsulta> ctx = Connection->SessaoPadrao()->CriarConsulta();
        // Session variables belong to one attachment, so this has to be asked through Connection
        // itself; Valor opens another attachment and would not see the value.
        ctx->SQL().SetText("select rdb$get_context('USER_SESSION', 'MON_ATTACHMENT_ID') from rdb$database");
        ctx->Open();
        EXPECT_EQ(ctx->Fields()[0].AsString(), id);
        ctx->Close();
    }

    // The log: the start, the steps, the end; never the database password.
    EXPECT_TRUE(log->Contem("INFO Inicialização do sistema iniciada"));
    EXPECT_TRUE(log->Contem("DEBUG Inicialização: Conectando ao banco de dados \"localhost:" + Db().Path() + "\""));
    EXPECT_TRUE(
        log->Contem("DEBUG Inicialização: Verificando versão do banco de dados. PermiteVersaoDiferente = False"));
    EXPECT_TRUE(log->Contem("DEBUG Inicialização: Configurando o setor..."));
    EXPECT_TRUE(log->Contem("INFO Inicialização concluída com sucesso"));
    // Every captured line is searched, because the connection step handles the password and an
    // error text could carry it along.
    for (const std::string& l : log->Linhas()) EXPECT_EQ(l.find(senha_), std::string::npos) << l;

    // The month-end inventory ran on its own connection and left its notice.
    core::BackgroundTaskRunner()->WaitAll();
    // Read only after WaitAll, since the task commits on its own connection at a time the test
    // does not control.
    EXPECT_EQ(Valor("select count(*) from inventarios").AsInteger(), 1);
    EXPECT_EQ(Valor("select nome_notif from usuarios_notificacoes").AsString(), "NTF_INV_002");

    dm_.reset();
    // Release runs in the reverse order of creation, so an object goes before those it was built
    // upon. Config is still there for the first five and gone when "Empresas" is released.
    EXPECT_EQ(liberados_, (std::vector<std::string>{"Contas+config", "Produtos+config", "Clientes+config",
                                                    "CEPS+config", "Usuarios+config", "Empresas"}));
    EXPECT_EQ(Connection, nullptr);
    EXPECT_EQ(Config, nullptr);
    // The same column was Null while the module lived; freeing the module stamps the end of the
    // run.
    EXPECT_FALSE(
        Valor("select mon_detachment_timestamp from mon_attachments where mon_attachment_id = " + id).IsNull());
    // The database is shared by the suite and other tests count these tables, so the rows of this
    // run are removed.
    Fora("delete from usuarios_notificacoes");
    Fora("delete from inventarios");
    Fora("delete from agenda_inventario");
}

TEST_F(InicializacaoTest, TheStationsLoginAndTransactionParametersAreUsed) {
    EscreverConfig("[Transaction]\nParams=read_committed,rec_version,nowait\n");
    Iniciar();
    ASSERT_TRUE(InicializacaoConcluida) << (erros_.empty() ? "" : erros_.front());
    // The comma-separated line of the file arrives as separate parameters, in the same order.
    EXPECT_EQ(Connection->Transaction().Params(),
              (std::vector<std::string>{"read_committed", "rec_version", "nowait"}));
    // The old module must be gone before the next Iniciar: the assignment there builds the new
    // module first and destroys the old one afterwards, which would clear the new process-wide
    // Connection.
    dm_.reset();

    // A wrong password in the station settings: the connection is refused, and
    // the password shows nowhere.
    EscreverConfig("", "senha-errada-7351");
    // SetUp runs once per test, so a second start within a test needs its flag and lists cleared
    // by hand.
    InicializacaoConcluida = false;
    erros_.clear();
    teste::LogCapturado log;
    Iniciar();
    EXPECT_FALSE(InicializacaoConcluida);
    ASSERT_EQ(erros_.size(), 1u);
    EXPECT_EQ(erros_[0].find("senha-errada-7351"), std::string::npos);
    for (const std::string& l : log->Linhas()) EXPECT_EQ(l.find("senha-errada-7351"), std::string::npos) << l;
    dm_.reset();  // no exit stamp, no error
    // Still one error: freeing a module that never connected adds no message.
    EXPECT_EQ(erros_.size(), 1u);
    EXPECT_EQ(Connection, nullptr);
}

// ---- refusals: the system's message, the database unchanged but for the run's row ----

TEST_F(InicializacaoTest, StationClockOneMinuteOrMoreAwayFromTheServersIsRefused) {
    struct Caso {
        // The offsets stay clear of the 60-second limit because station and server clocks are read
        // at slightly different moments. ClockMessage checks the exact limit with fixed times.
        int segundos;
        bool aceito;
    } casos[] = {{50, true}, {-50, true}, {61, false}, {-61, false}, {3600, false}};
    RegistrarTodosOsPassos();
    for (const Caso& c : casos) {
        erros_.clear();
        passos_.clear();
        InicializacaoConcluida = false;
        const auto antes = Linhas();
        // The offset is added to the real clock, so the station keeps running at normal speed,
        // only ahead or behind by c.segundos.
        rtl::SetClock([s = c.segundos] { return rtl::IncSecond(AgoraReal(), s); });
        Iniciar();
        EXPECT_EQ(InicializacaoConcluida, c.aceito) << c.segundos;
        if (!c.aceito) {
            ASSERT_EQ(erros_.size(), 1u) << c.segundos;
            // rfind with position 0 tests for a prefix. The times in the middle change with each
            // run, so only the fixed text before and after them is compared.
            EXPECT_EQ(erros_[0].rfind("A data/hora da estação não coincide com a do servidor (Servidor: ", 0), 0u)
                << erros_[0];
            EXPECT_NE(erros_[0].find(").\r\nCorrija a data/hora do sistema e tente novamente"), std::string::npos);
            EXPECT_EQ(Config, nullptr);
            EXPECT_TRUE(passos_.empty());
            ConferirBancoInalterado(antes);
        }
        // An accepted start queues the inventory task, which has to end before the module is freed
        // and its rows are deleted. For a refused start the deletes find nothing.
        core::BackgroundTaskRunner()->WaitAll();
        dm_.reset();
        Fora("delete from usuarios_notificacoes");
        Fora("delete from inventarios");
        Fora("delete from agenda_inventario");
    }
}

TEST_F(InicializacaoTest, ClockMessage) {
    const rtl::TDateTime servidor = rtl::EncodeDateTime(2025, 2, 3, 10, 0, 0, 0);
    // The limit lies between 59 and 60 seconds: 59 ahead passes, while 60 behind, 09:59:00 against
    // 10:00:00, is refused. The direction does not matter, as the other clock test shows.
    EXPECT_NO_THROW(Tdm1::VerificarHoraEstacao(servidor, rtl::IncSecond(servidor, 59)));
    try {
        Tdm1::VerificarHoraEstacao(servidor, rtl::IncSecond(servidor, -60));
        FAIL();
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(),
                     "A data/hora da estação não coincide com a do servidor (Servidor: 03/02/2025 10:00:00, Local: "
                     "03/02/2025 09:59:00).\r\nCorrija a data/hora do sistema e tente novamente");
    }
}

TEST_F(InicializacaoTest, AMissingQuoteValidityIsRefused) {
    RegistrarTodosOsPassos();
    // Null and 0 both count as not configured and must give the same message.
    for (const char* valor : {"null", "0"}) {
        Fora(std::string("update tabparam set prazo_validade_orc = ") + valor);
        erros_.clear();
        const auto antes = Linhas();
        Iniciar();
        ConferirRecusa(
            "O prazo de validade padrão do orçamento ainda não foi configurado. Por favor, acesse as configurações do "
            "sistema na aba Vendas, configure o prazo de validade do orçamento e tente novamente");
        ConferirBancoInalterado(antes);
        // Frees the refused module before the loop builds the next one, so its clean-up cannot
        // undo the new start.
        dm_.reset();
    }
    // Restores the seeded value; later tests in the suite could not start without it.
    Fora("update tabparam set prazo_validade_orc = 10");
}

TEST_F(InicializacaoTest, ADatabaseOfAnotherVersionIsRefused) {
    RegistrarTodosOsPassos();
    // Only the build differs, 8 against the database's 7, and the message shows the three compared
    // parts, 1.0.7 and 1.0.8.
    DefinirVersaoPrograma(TVersaoPrograma{1, 0, 3, 8});
    const auto antes = Linhas();
    Iniciar();
    EXPECT_FALSE(InicializacaoConcluida);
    ASSERT_EQ(erros_.size(), 1u);
    EXPECT_EQ(erros_[0],
              "ATENÇÃO! A versão do seu Banco de Dados é: 1.0.7 \r\nA sua versão é: 1.0.8.\r\nPara executar o sistema "
              "as duas versões precisam ser iguais.");
    EXPECT_TRUE(passos_.empty());
    ConferirBancoInalterado(antes);
    dm_.reset();
    EXPECT_EQ(Config, nullptr);

    // A station that allows a newer database runs on it.
    EscreverConfig("[Compatibilidade]\nPermiteVersaoDiferente=1\n");
    // Build 6 is older than the database's 7, the direction that the setting permits.
    DefinirVersaoPrograma(TVersaoPrograma{1, 0, 3, 6});
    erros_.clear();
    Iniciar();
    EXPECT_TRUE(InicializacaoConcluida) << (erros_.empty() ? "" : erros_.front());
}

// ---- steps that go on, and steps that stop ------------------------------------------------------

TEST_F(InicializacaoTest, AFailingRunRowIsShownTheStartGoesOnAndTheProgramIsToldToEnd) {
    Fora("create exception E_TESTE_MON 'monitor recusado'");
    // Makes the insert of the run's row fail inside the database, so the start meets a real
    // database error.
    Fora("create trigger TESTE_MON_BI for mon_attachments before insert as begin exception E_TESTE_MON; end");
    Iniciar();
    // The trigger goes first because it depends on the exception. Both are dropped before the
    // checks, since a failing ASSERT would end the test and leave every later start failing.
    Fora("drop trigger TESTE_MON_BI");
    Fora("drop exception E_TESTE_MON");
    ASSERT_EQ(erros_.size(), 1u);
    // Only a part is searched because the database adds its own text around the message.
    EXPECT_NE(erros_[0].find("monitor recusado"), std::string::npos);
    // The error asks for the end of the program through the hook and the module's flag, yet the
    // sequence still runs to completion.
    EXPECT_TRUE(terminou_);
    EXPECT_TRUE(dm_->TerminacaoSolicitada());
    EXPECT_TRUE(InicializacaoConcluida);
}

TEST_F(InicializacaoTest, DiscountByPiecesMinusOneShowsTheNoticeAndEndsTheProgramAfterTheStart) {
    RegistrarTodosOsPassos();
    Fora("update tabparam set qtde_pecas_para_desconto = -1");
    teste::LogCapturado log;
    Iniciar();
    // Put back before the checks, so a failing ASSERT cannot leave -1 for the next tests.
    Fora("update tabparam set qtde_pecas_para_desconto = 0");
    const std::string aviso =
        "Atenção! a partir da versão 8.1.45.11, as configurações de desconto por peças \r\nserão no banco ao invés do "
        "config.ini, portanto essa configuração deve ser\r\nfeita manualmente por um técnico.\r\nEntre em contato com "
        "a Ostravel";
    ASSERT_EQ(caixas_.size(), 1u);
    // "Aviso" is the box title, placed in front by the fixture's hook; the log line below has the
    // same text without it.
    EXPECT_EQ(caixas_[0], "Aviso: " + aviso);
    EXPECT_TRUE(log->Contem("FATAL " + aviso));
    EXPECT_TRUE(terminou_);
    EXPECT_TRUE(InicializacaoConcluida);
    // The last status shows that the request to end did not cut the sequence short.
    EXPECT_EQ(status_.back(), "Verificando inventário automático...");
    core::BackgroundTaskRunner()->WaitAll();
    EXPECT_EQ(Valor("select count(*) from inventarios").AsInteger(), 1);  // the task was still queued
    Fora("delete from usuarios_notificacoes");
    Fora("delete from inventarios");
    Fora("delete from agenda_inventario");
}

TEST_F(InicializacaoTest, ARefusedStationStopsTheStartAndTheObjectsMadeAreFreed) {
    RegistrarTodosOsPassos();
    // Registering a step again replaces the earlier function, so "ValidarEstacao" is not noted and
    // this exception is what the sequence meets.
    RegistrarPassoInicializacao(TPassoInicializacao::ValidarEstacao,
                                [](Tdm1&) { throw core::EValidationError("Estação não cadastrada"); });
    Iniciar();
    EXPECT_FALSE(InicializacaoConcluida);
    EXPECT_EQ(erros_, (std::vector<std::string>{"Estação não cadastrada"}));
    EXPECT_EQ(passos_.back(), "Contas");  // the products' sector was not set
    EXPECT_EQ(status_.back(), "Configurando outros aspectos do sistema...Aguarde.");
    dm_.reset();
    // The six steps that create objects had all run before the station was checked, so all six are
    // released although the start failed.
    EXPECT_EQ(liberados_.size(), 6u);
    // The inventory comes after the failing step, so nothing was queued.
    EXPECT_EQ(Valor("select count(*) from inventarios").AsInteger(), 0);
}

TEST_F(InicializacaoTest, PreparesTheDatabaseOnceWhenStockIsKeptPerSector) {
    Fora("update tabparam set permite_emissao_romaneio = 'T'");
    Iniciar();
    // Restored at once, because the other tests expect the status list without the preparation
    // message.
    Fora("update tabparam set permite_emissao_romaneio = 'F'");
    EXPECT_TRUE(InicializacaoConcluida) << (erros_.empty() ? "" : erros_.front());
    EXPECT_NE(
        std::find(status_.begin(), status_.end(), "Preparando o Banco de Dados. Isso pode demorar vários minutos..."),
        status_.end());
    // The preparation leaves one row under correction code 8.
    EXPECT_EQ(Valor("select count(*) from correcoes_db where cod_correcao = 8").AsInteger(), 1);
}

TEST_F(InicializacaoTest, WithoutTheCompaniesObjectTheInventoryWaits) {
    // No step is registered, so no current company is provided and the inventory has nothing to
    // work for.
    Iniciar();
    EXPECT_TRUE(InicializacaoConcluida);
    // Waiting first gives the zero below its meaning: a task that had been queued would have
    // finished by now.
    core::BackgroundTaskRunner()->WaitAll();
    EXPECT_EQ(Valor("select count(*) from agenda_inventario").AsInteger(), 0);
    EXPECT_TRUE(erros_.empty());
}

// ---- the module's handlers ---------------------------------------------------------------------------

TEST_F(InicializacaoTest, PasswordValidationAndPermissionsHandler) {
    Iniciar();
    // Both start with values the handler must overwrite, so an untouched output would fail the
    // checks.
    bool valido = true;
    std::string nome = "x";
    dm_->qvPwdDlgValidate("ANA", "segredo", valido, nome);  // no users object: not valid
    EXPECT_FALSE(valido);
    EXPECT_EQ(nome, "");
    // Fills in the name even when it refuses and compares exactly, so "Segredo" fails where
    // "segredo" passes.
    SetVerificadorSenhaUsuario(
        [](db::Database*, db::Transaction*, const std::string& u, const std::string& s, std::string& n) {
            n = "Ana Souza";
            return u == "ANA" && s == "segredo";
        });
    // Drops anything the first call may have shown, so the list holds only the message for the
    // wrong password.
    caixas_.clear();
    dm_->qvPwdDlgValidate("ANA", "Segredo", valido, nome);
    EXPECT_FALSE(valido);
    EXPECT_EQ(caixas_, (std::vector<std::string>{
                           "Erro: Senha inválida. Por favor, verifique se a tecla CAPS LOCK não está ativada por "
                           "engano e tente novamente"}));
    dm_->qvPwdDlgValidate("ANA", "segredo", valido, nome);
    EXPECT_TRUE(valido);
    EXPECT_EQ(nome, "Ana Souza");
    // The verifier is process-wide and TearDown does not reset it, so the test removes it here.
    SetVerificadorSenhaUsuario({});

    core::TPermissoes permissoes;
    permissoes.Add(core::TPermissao::Create("VER_FONECEL_CLI", "", 32));
    dm_->AplicarPermissoesUsuario(&permissoes);
    EXPECT_TRUE(OpcoesPesquisaClientes()->GetBoolean("ExibirFone"));
    // A null set is treated as having no permissions, which turns the option off again.
    dm_->AplicarPermissoesUsuario(nullptr);
    EXPECT_FALSE(OpcoesPesquisaClientes()->GetBoolean("ExibirFone"));
    OpcoesPesquisaClientes()->Remove("ExibirFone");  // the process-wide set as it was

    erros_.clear();
    // Captured only from here on, so the lines of the start do not disturb the check for an empty
    // log.
    teste::LogCapturado log;
    // EAbort is the silent exception: it is neither shown nor logged, while the ordinary error
    // below is both.
    dm_->ApplicationEvents1Exception(rtl::EAbort());
    EXPECT_TRUE(erros_.empty());
    EXPECT_TRUE(log->Linhas().empty());
    dm_->ApplicationEvents1Exception(core::EOperationError("falhou"));
    EXPECT_EQ(erros_, (std::vector<std::string>{"falhou"}));
    EXPECT_TRUE(log->Contem("ERROR falhou"));
}

}  // namespace
}  // namespace brevanto
