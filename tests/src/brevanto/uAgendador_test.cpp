/*
 * Exercises the scheduled checks, the notices they store in usuarios_notificacoes, and the remote
 * database module. The notice tests share a fixture that creates the columns they need, fixes the
 * logged-in user and empties the notice table before each test. They then call
 * GravarNotificacaoTarefa or run a concrete task, and read the table back with SQL. The remote
 * module test takes its input from a local configuration file written to a temporary folder, and
 * needs no connection.
 */
#include "brevanto/uAgendador.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ConexaoTeste.h"
#include "ConfigTeste.h"
#include "brevanto/dmRemoto.h"
#include "brevanto/uObjetosGlobais.h"
#include "rtl/DateTime.h"

namespace brevanto {
namespace {

TEST(Agendador, TheFiveChecksAreRegisteredInOrderAndNoSchedulerExists) {
    RegistrarTarefasAgendador();  // a second call changes nothing
    const auto nomes = core::RegisteredTaskClassNames();
    const std::vector<std::string> esperados = {"TSK_PRD_001", "TSK_PRD_002", "TSK_PRD_003", "TSK_PRD_004",
                                                "TSK_FIN_001"};
    // Looks for the five names as one unbroken run, so tasks registered before or after them do no
    // harm, while a changed order or a name in between fails.
    auto inicio = std::search(nomes.begin(), nomes.end(), esperados.begin(), esperados.end());
    EXPECT_NE(inicio, nomes.end());
    // The search above would also succeed if the list were registered twice; counting one name
    // rules that out.
    EXPECT_EQ(std::count(nomes.begin(), nomes.end(), "TSK_PRD_001"), 1);
    EXPECT_EQ(GetScheduler(true), nullptr);
}

class NotificacoesTest : public teste::ConexaoTest {
public:
    static void SetUpTestSuite() {
        teste::ConexaoTest::SetUpTestSuite();
        auto d = Db().Connect();
        teste::GarantirTabela(*d, "NOTAS", {{"AG_MARC_PRECOS", "char(1)"}});
        teste::GarantirTabela(*d, "CONTASPAGAR", {{"DATA_VENCTO", "timestamp"}, {"STATUS", "char(1)"}});
    }

protected:
    void SetUp() override {
        // This 9 comes back as usuario_id at the start of the row expected in the first test.
        SetProvedorUsuarioLogado([] { return 9; });
        ExecutarFora("delete from usuarios_notificacoes");
    }
    // The provider outlives the fixture, so an empty function replaces it and user 9 does not
    // reach later tests.
    void TearDown() override { SetProvedorUsuarioLogado({}); }
    static std::string Fora(const std::string& sql) { return ValorFora(sql).AsString(); }

    // Execute stays empty because these tests pass the task straight to GravarNotificacaoTarefa
    // and never run it.
    struct Tarefa : TBrevantoNotificationSimpleTask {
        void Execute() override {}
    } tarefa_;
};

TEST_F(NotificacoesTest, InsertsOnceThenRefreshesTheUnreadNoticeThenInsertsAgainOnceRead) {
    // Firebird's rdb$database holds exactly one row, so this count is 1, and "select 3" from the
    // same table yields a single 3.
    const std::string sql = "select count(*) from rdb$database";
    GravarNotificacaoTarefa(tarefa_, sql, "NTF_T", "Existe(m) %d item(ns)", "Itens pendentes");
    EXPECT_EQ(Fora("select usuario_id || '|' || nome_notif || '|' || assunto || '|' || conteudo || '|' || lido from "
                   "usuarios_notificacoes"),
              "9|NTF_T|Itens pendentes|Existe(m) 1 item(ns)|F");
    // The first notice is still unread (lido 'F'), so its text is replaced: the row count stays 1
    // while the number goes from 1 to 3.
    GravarNotificacaoTarefa(tarefa_, "select 3 from rdb$database", "NTF_T", "Existe(m) %d item(ns)", "Itens pendentes");
    EXPECT_EQ(ValorFora("select count(*) from usuarios_notificacoes").AsInteger(), 1);
    EXPECT_EQ(Fora("select conteudo from usuarios_notificacoes"), "Existe(m) 3 item(ns)");
    // With the notice marked as read there is no unread row to refresh, so the next call inserts a
    // second one. Its count of 0 is still written as a notice.
    ExecutarFora("update usuarios_notificacoes set lido = 'T'");
    GravarNotificacaoTarefa(tarefa_, "select 0 from rdb$database", "NTF_T", "Existe(m) %d item(ns)", "Itens pendentes");
    EXPECT_EQ(ValorFora("select count(*) from usuarios_notificacoes").AsInteger(), 2);
    EXPECT_EQ(Fora("select conteudo from usuarios_notificacoes where lido = 'F'"), "Existe(m) 0 item(ns)");
}

TEST_F(NotificacoesTest, AnErrorWritesNothingAndGoesOn) {
    EXPECT_THROW(GravarNotificacaoTarefa(tarefa_, "select count(*) from tabela_que_nao_existe", "NTF_T", "%d", "s"),
                 db::EDatabaseError);
    // The count query is valid this time; the 30-character notice name is what makes the call
    // fail.
    EXPECT_THROW(GravarNotificacaoTarefa(tarefa_, "select 1 from rdb$database", std::string(30, 'N'), "%d", "s"),
                 db::EDatabaseError);
    EXPECT_EQ(ValorFora("select count(*) from usuarios_notificacoes").AsInteger(), 0);
}

TEST_F(NotificacoesTest, PurchaseNotesAndPayablesDueTodayChecks) {
    ExecutarFora("insert into notas (ag_marc_precos) values ('T')");
    ExecutarFora("insert into notas (ag_marc_precos) values ('T')");
    ExecutarFora("insert into notas (ag_marc_precos) values ('F')");
    // Just this first row counts: the second falls due tomorrow and the third has status 'B',
    // hence "1 títulos" below.
    ExecutarFora("insert into contaspagar (data_vencto, status) values (current_date, 'A')");
    ExecutarFora("insert into contaspagar (data_vencto, status) values (current_date + 1, 'A')");
    ExecutarFora("insert into contaspagar (data_vencto, status) values (current_date, 'B')");

    TChkNFAgMarcPrecoTask notas;
    notas.Execute();
    EXPECT_TRUE(notas.GetData().IsNull());
    EXPECT_EQ(Fora("select assunto || '|' || conteudo from usuarios_notificacoes where nome_notif = 'NTF_NTS_001'"),
              "Existem notas de compra/transferência aguardando marcação de preços|Existe(m) 2 notas de compra "
              "aguardando marcação de preços para liberar o estoque");

    TChkTitulosPagarAbertoTask titulos;
    titulos.Execute();
    EXPECT_EQ(Fora("select conteudo from usuarios_notificacoes where nome_notif = 'NTF_FIN_001'"),
              "Existe(m) 1 títulos a pagar com vencimento para hoje");
}

TEST(Tdm_Remoto, NamesTheRemoteDatabaseFromTheStationAndStaysDisconnected) {
    teste::PastaTemp pasta;
    teste::UsarConfigLocal(pasta, "");
    {
        Tdm_Remoto dm;
        // With an empty configuration, host, path and user fall back to built-in values; host and
        // path are joined by a colon.
        EXPECT_EQ(dm.DbRemoto.DatabaseName(), "localhost:C:\\Ostv\\Data\\Brevanto.gdb");
        EXPECT_FALSE(dm.DbRemoto.Connected());
        EXPECT_EQ(dm.DbRemoto.Param("user_name"), "sysdba");
        EXPECT_EQ(dm.qryPesqRemota.SQLText(),
                  "select nprecovenda, nestoqatual from produtos where acodproduto = :codprod\r\n");
    }
    teste::UsarConfigLocal(pasta,
                           "[servidor_remoto]\nhostname=matriz\nhostpath_database=/dados/b.fdb\nuser_name=LOJA\n");
    // A new module is built after the file changes, so its constructor sees the new values:
    // "matriz" and "/dados/b.fdb" give "matriz:/dados/b.fdb".
    Tdm_Remoto dm;
    EXPECT_EQ(dm.DbRemoto.DatabaseName(), "matriz:/dados/b.fdb");
    EXPECT_EQ(dm.DbRemoto.Param("user_name"), "LOJA");
    // The local configuration and its path are global, so both are reset before the temporary
    // folder goes out of scope.
    LiberarLocalConfig();
    ArquivoConfigLocal.clear();
}

}  // namespace
}  // namespace brevanto
