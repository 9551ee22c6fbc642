/*
 * Checks the month-end inventory against a Firebird test database, from the generator alone up to
 * the background task that runs it and leaves a notification. Products and orders are loaded once
 * for the suite; the inventory, agenda and notification rows are cleared before each test. Clock,
 * current company and error display are replaced by hooks, so a test picks the month and the
 * company by setting them before it creates a task. Results are read back with plain SQL, apart
 * from the sessions under test.
 */
#include "brevanto/uInventarioMensal.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

#include "ConexaoTeste.h"
#include "ConfigTeste.h"
#include "brevanto/dmConnection.h"
#include "brevanto/uObjetosGlobais.h"
#include "db/Firebird.h"
#include "rtl/DateTime.h"
#include "rtl/MainThread.h"

namespace brevanto {
namespace {

class InventarioMensalTest : public teste::ConexaoTest {
public:
    static void SetUpTestSuite() {
        teste::ConexaoTest::SetUpTestSuite();
        auto d = Db().Connect();
        teste::GarantirTabelasVizinhas(*d);
        // P1 is the product whose sum is checked: 5 in stock, 2 reserved, 1 blocked, and 3 to be
        // invoiced from order 101. The orders that must not count carry 10, 20, 30 and 40, so one
        // that slips in shows in the total; order 102, for instance, would turn 11 into 21. SetUp
        // does not remove these rows.
        for (const char* sql : {
                 "insert into produtos (acodproduto, acodempresa, nestoqatual, nestoqreserv, nestoqbloq, nprecovenda, "
                 "nprecocompra, nprecocusto, nprecocontabil) values ('P1', '01', 5, 2, 1, 10, 6, 7, 8)",
                 "insert into produtos (acodproduto, acodempresa) values ('P2', '01')",
                 "insert into produtos (acodproduto, acodempresa, nestoqatual) values ('P9', '02', 4)",
                 "insert into formas_pgto (codigo, tipo_doc) values ('1', 'F')",
                 "insert into formas_pgto (codigo, tipo_doc) values ('2', 'C')",
                 // A DAV paid "to be invoiced": counts.
                 "insert into roderad (id, tipo, status, acodempresa, formapgto) values (101, 'V', 'A', '01', '1')",
                 "insert into itemspedido (pedido_id, item_id, produto_id, qtde) values (101, 1, 'P1', 3)",
                 // A cancelled pre-sale, a quote, another payment method, another company: do not.
                 "insert into roderad (id, tipo, status, acodempresa, formapgto) values (102, 'P', 'C', '01', '1')",
                 "insert into itemspedido (pedido_id, item_id, produto_id, qtde) values (102, 1, 'P1', 10)",
                 "insert into roderad (id, tipo, status, acodempresa, formapgto) values (103, 'O', 'A', '01', '1')",
                 "insert into itemspedido (pedido_id, item_id, produto_id, qtde) values (103, 1, 'P1', 20)",
                 "insert into roderad (id, tipo, status, acodempresa, formapgto) values (104, 'V', 'A', '01', '2')",
                 "insert into itemspedido (pedido_id, item_id, produto_id, qtde) values (104, 1, 'P1', 30)",
                 "insert into roderad (id, tipo, status, acodempresa, formapgto) values (105, 'V', 'A', '02', '1')",
                 "insert into itemspedido (pedido_id, item_id, produto_id, qtde) values (105, 1, 'P1', 40)",
             })
            ExecutarFora(sql);
    }

protected:
    void SetUp() override {
        empresa_ = "01";
        // The lambda reads empresa_ at the moment it is asked, so a test changes company just by
        // assigning the field.
        SetProvedorEmpresaAtual({[this] { return empresa_; }, {}});
        Relogio(2025, 1, 10);
        rtl::SetShowExceptionHandler([this](const std::exception& e) { mostradas_.push_back(e.what()); });
        for (const char* sql : {"delete from inventarios_items", "delete from inventarios",
                                "delete from agenda_inventario", "delete from usuarios_notificacoes"})
            ExecutarFora(sql);
    }
    // The hooks set in SetUp capture this fixture, so they have to go before it is destroyed; a
    // later call would otherwise reach a dead object.
    void TearDown() override {
        rtl::SetShowExceptionHandler(nullptr);
        rtl::SetClock({});
        SetProvedorEmpresaAtual({});
    }
    // Freezes the clock at 08:30 on the given day; the parts are captured by value because the
    // lambda outlives this call.
    static void Relogio(int ano, int mes, int dia) {
        rtl::SetClock([=] { return rtl::EncodeDateTime(ano, mes, dia, 8, 30, 0, 0); });
    }
    static std::string Fora(const std::string& sql) { return ValorFora(sql).AsString(); }
    static int Contar(const std::string& tabela, const std::string& onde = "1=1") {
        return ValorFora("select count(*) from " + tabela + " where " + onde).AsInteger();
    }
    // Runs the task on a runner of its own and waits for its handlers.
    static std::unique_ptr<TGeracaoInventarioTask> Rodar() {
        // The runner gets a bare pointer while ownership stays with tarefa, which is returned once
        // WaitAll is through, so callers can read its state, data and JSON without racing the run.
        auto tarefa = CriarTarefaGeracaoInventario();
        core::TBackgroundTaskRunner runner;
        runner.Run(tarefa.get(), false);
        runner.WaitAll();
        return tarefa;
    }

    std::string empresa_;
    // Texts of the exceptions passed to the show handler; a run that merely skips must leave it
    // empty.
    std::vector<std::string> mostradas_;
};

TEST_F(InventarioMensalTest, ReferenceDateAndDescription) {
    const rtl::TDateTime agora = rtl::EncodeDateTime(2025, 1, 10, 8, 30, 0, 0);
    // The reference date is the last millisecond of the month before the given moment, so
    // 10/01/2025 gives 31/12/2024 and the year steps back too.
    const rtl::TDateTime ref = TGeradorInventarios::DataReferencia(agora);
    EXPECT_EQ(rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", ref), "31/12/2024 23:59:59.999");
    // Midnight on the first is the tight case: 01/03/2024 must fall back to 29 February in a leap
    // year.
    EXPECT_EQ(rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz",
                                  TGeradorInventarios::DataReferencia(rtl::EncodeDate(2024, 3, 1))),
              "29/02/2024 23:59:59.999");
    EXPECT_EQ(TGeradorInventarios::Descricao(ref, agora), "INVENT.(AUTO) DE DEZ/2024 EM: 10/01/2025");
}

TEST_F(InventarioMensalTest, GeneratesThePreviousMonthOnceWithTheStockAndTheToInvoiceItems) {
    auto sessao = Connection->CriarSessao();
    // Both calls run in one transaction, so the second sees the first one's mark before anything
    // is committed and returns -1 in place of an id.
    sessao->StartTransaction();
    TGeradorInventarios gerador(sessao, "01");
    const std::int32_t id = gerador.GerarInventarioMensal();
    ASSERT_GT(id, 0);
    EXPECT_EQ(gerador.GerarInventarioMensal(), -1);  // the month is marked
    // Committed here because the checks below do not read through sessao.
    sessao->Commit();

    // Year 2024's agenda, December marked with the description as cut, not upper-cased.
    EXPECT_EQ(Contar("agenda_inventario", "ano = 2024 and acodempresa = '01'"), 12);
    EXPECT_EQ(Fora("select list(anomemes, ',') from (select anomemes from agenda_inventario where ano = 2024 order "
                   "by ames)"),
              "JAN,FEV,MAR,ABR,MAI,JUN,JUL,AGO,SET,OUT,NOV,DEZ");
    EXPECT_EQ(Contar("agenda_inventario", "bgerado = 'T'"), 1);
    EXPECT_EQ(Fora("select aobservacao from agenda_inventario where ano = 2024 and ames = 12"),
              "INVENT.(AUTO) DE DEZ/2024 EM: 10/01/2025");
    // The stored moment is the reference date, not the clock's 10/01/2025 08:30.
    EXPECT_EQ(rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss",
                                  ValorFora("select ddatagerado from agenda_inventario where ames = 12").AsDateTime()),
              "31/12/2024 23:59:59");

    EXPECT_EQ(Fora("select descricao from inventarios where id = " + std::to_string(id)),
              "INVENT.(AUTO) DE DEZ/2024 EM: 10/01/2025");
    EXPECT_EQ(Contar("inventarios_items", "inventario_id = " + std::to_string(id)), 2);  // company 1's products
    // quant is the sum of its parts: 5 in stock + 3 to be invoiced + 2 reserved + 1 blocked = 11.
    // The 8 at the end is nprecocontabil; purchase and cost prices are 6 and 7, so a value taken
    // from the wrong column would show.
    EXPECT_EQ(Fora("select cast(quant as integer) || '/' || cast(qtde_a_faturar as integer) || '/' || "
                   "cast(qtde_reservado as integer) || '/' || cast(qtde_bloqueado as integer) || '/' || "
                   "cast(preco_venda as integer) || '/' || cast(preco_contabil as integer) from inventarios_items "
                   "where acodproduto = 'P1'"),
              "11/3/2/1/10/8");
    // P2 was inserted with no stock figures; it still gets its line, with a quantity of 0.
    EXPECT_EQ(Fora("select cast(quant as integer) from inventarios_items where acodproduto = 'P2'"), "0");
}

TEST_F(InventarioMensalTest, TheTaskLeavesANotificationAfterAGenerationAndNothingTheSecondTime) {
    auto tarefa = Rodar();
    EXPECT_EQ(tarefa->GetState(), core::TaskState::Finished);
    EXPECT_EQ(tarefa->GetData().AsInteger(), 0);
    ASSERT_TRUE(tarefa->GetJson());
    EXPECT_EQ((*tarefa->GetJson())["cod_res"], "000");
    // SetUp emptied the table, so the highest id is that of the one inventory made. The %.6d below
    // pads it: 42 would read 000042.
    const int id = ValorFora("select max(id) from inventarios").AsInteger();
    const std::string msg = rtl::Format("Inventário gerado com sucesso. No.: %.6d", id);
    EXPECT_EQ((*tarefa->GetJson())["msg"], msg);
    EXPECT_EQ(Contar("usuarios_notificacoes"), 1);
    EXPECT_EQ(Fora("select usuario_id || '|' || nome_notif || '|' || assunto || '|' || conteudo || '|' || lido from "
                   "usuarios_notificacoes"),
              "0|NTF_INV_002|Inventário gerado com sucesso|" + msg + "|F");

    // Finding the month already done is not a failure: the code is "002", nothing goes to the show
    // handler, and the notification and inventory counts stay at 1.
    auto segunda = Rodar();
    EXPECT_EQ((*segunda->GetJson())["cod_res"], "002");
    EXPECT_EQ((*segunda->GetJson())["msg"], "Inventário gerado anteriormente");
    EXPECT_EQ(Contar("usuarios_notificacoes"), 1);
    EXPECT_EQ(Contar("inventarios"), 1);
    EXPECT_TRUE(mostradas_.empty());
}

TEST_F(InventarioMensalTest, EachCompanyGetsItsOwnMonthEndInventory) {
    Rodar();
    empresa_ = "02";
    Rodar();
    EXPECT_EQ(Contar("inventarios"), 2);
    // The mark is kept per company: the one set for 01 must not make the run for 02 skip.
    EXPECT_EQ(Contar("agenda_inventario", "bgerado = 'T'"), 2);
    EXPECT_EQ(Fora("select cast(quant as integer) from inventarios_items where acodempresa = '02' and acodproduto = "
                   "'P9'"),
              "4");
}

// Two stations starting together in a new month: the one that comes second,
// with the first still uncommitted or already committed, makes nothing and
// fails on nothing.
TEST_F(InventarioMensalTest, TwoStartsTogetherMakeOneInventoryAndNoError) {
    for (const bool primeiraConfirmadaAntes : {false, true}) {
        SCOPED_TRACE(primeiraConfirmadaAntes ? "first committed before the second runs" : "first still open");
        // Both rounds run inside one test, so the rows of the first are cleared by hand before the
        // second.
        SetUp();
        auto conexaoA = Connection->CriarNovaConexao();
        auto conexaoB = Connection->CriarNovaConexao();
        auto sessaoA = conexaoA->CriarSessao();
        auto sessaoB = conexaoB->CriarSessao();
        sessaoA->StartTransaction();
        sessaoB->StartTransaction();
        TGeradorInventarios a(sessaoA, "01"), b(sessaoB, "01");
        EXPECT_GT(a.GerarInventarioMensal(), 0);
        // In the round with the first still open, sessaoA commits only after b is through, on this
        // same thread. An endless wait in b for a's rows would hang the test, so b has to end any
        // wait by itself and report -1.
        if (primeiraConfirmadaAntes) sessaoA->Commit();
        // Starts at 0, which is neither a valid id nor the -1 of a skipped run, so a throw that
        // leaves it unset fails the next check as well.
        std::int32_t idB = 0;
        EXPECT_NO_THROW(idB = b.GerarInventarioMensal());
        EXPECT_EQ(idB, -1);
        sessaoB->Commit();
        if (!primeiraConfirmadaAntes) sessaoA->Commit();
        conexaoA->Desconectar();
        conexaoB->Desconectar();
        EXPECT_EQ(Contar("inventarios"), 1);
        EXPECT_EQ(Contar("agenda_inventario", "ano = 2024 and acodempresa = '01'"), 12);
        EXPECT_EQ(Contar("agenda_inventario", "bgerado = 'T' and ames = 12"), 1);
    }
}

// The start-up task of two stations at the same moment, each on a connection
// of its own, in several new months.
TEST_F(InventarioMensalTest, TwoStartUpTasksAtOnceOneMakesTheInventoryTheOtherSkips) {
    for (int mes = 1; mes <= 6; ++mes) {
        SCOPED_TRACE(mes);
        // Each turn moves to a month not yet done: mes 1 asks for December 2025, mes 2 for January
        // 2026.
        Relogio(2026, mes, 1);
        auto t1 = CriarTarefaGeracaoInventario();
        auto t2 = CriarTarefaGeracaoInventario();
        {
            core::TBackgroundTaskRunner runner;
            runner.Run(t1.get(), false);
            runner.Run(t2.get(), false);
            runner.WaitAll();
        }
        std::vector<std::string> codigos;
        for (auto* t : {t1.get(), t2.get()}) {
            EXPECT_EQ(t->GetState(), core::TaskState::Finished);
            ASSERT_TRUE(t->GetJson());
            codigos.push_back((*t->GetJson())["cod_res"].get<std::string>());
        }
        // Which task wins is left to timing, so the codes are sorted and only the pair is
        // compared.
        std::sort(codigos.begin(), codigos.end());
        EXPECT_EQ(codigos, (std::vector<std::string>{"000", "002"}));
        EXPECT_EQ(Contar("inventarios", "extract(month from data) = " + std::to_string(mes == 1 ? 12 : mes - 1)), 1);
    }
    // December 2025 to May 2026 makes six inventories with one notification each; the six skipped
    // runs add none.
    EXPECT_EQ(Contar("inventarios"), 6);
    EXPECT_EQ(Contar("usuarios_notificacoes"), 6);
    EXPECT_TRUE(mostradas_.empty());
}

TEST_F(InventarioMensalTest, ADatabaseErrorLeavesNothingAndIsShown) {
    ExecutarFora("create exception E_TESTE_INV 'item recusado'");
    ExecutarFora(
        "create trigger TESTE_INV_ITEMS_BI for inventarios_items before insert as begin exception E_TESTE_INV; end");
    Relogio(2025, 3, 2);  // a year with an agenda still to make
    auto tarefa = Rodar();
    // Dropped before the checks, since a failed ASSERT leaves the test at once and the trigger
    // would then break the tests that follow. The trigger goes first because it still uses the
    // exception.
    ExecutarFora("drop trigger TESTE_INV_ITEMS_BI");
    ExecutarFora("drop exception E_TESTE_INV");

    EXPECT_EQ(tarefa->GetState(), core::TaskState::Failed);
    EXPECT_EQ(tarefa->GetData().AsInteger(), 1);
    EXPECT_EQ((*tarefa->GetJson())["cod_res"], "001");
    EXPECT_NE((*tarefa->GetJson())["msg"].get<std::string>().find("item recusado"), std::string::npos);
    ASSERT_EQ(mostradas_.size(), 1u);
    EXPECT_NE(mostradas_[0].find("item recusado"), std::string::npos);
    // The agenda rows and the inventory header are undone together with the refused item, so the
    // month is not left marked as done.
    EXPECT_EQ(Contar("agenda_inventario"), 0);
    EXPECT_EQ(Contar("inventarios"), 0);
    EXPECT_EQ(Contar("usuarios_notificacoes"), 0);
}

TEST_F(InventarioMensalTest, SuccessHandlerWithoutJson) {
    // The handler is called directly on a task that never ran. With no JSON to take a message
    // from, the content becomes the task's data as text, here "0".
    TGeracaoInventarioTask t("01");
    t.SetData(rtl::Variant(0));
    AoConcluirGeracaoInventario(t);
    EXPECT_EQ(Fora("select nome_notif || '|' || conteudo from usuarios_notificacoes"), "NTF_INV_002|0");
}

TEST_F(InventarioMensalTest, InserirNotificacaoInAGivenTransactionCommitsItOrRollsItBack) {
    auto banco = Db().Connect();
    db::Transaction tx(*banco);
    tx.Start();
    // The call ends the transaction it is given, by a commit on success, so the caller has to call
    // Start again before more work.
    TNotificacoesUtils::InserirNotificacao(5, "NTF_X", tx, "conteúdo", "assunto");
    EXPECT_FALSE(tx.InTransaction());
    EXPECT_EQ(Contar("usuarios_notificacoes", "usuario_id = 5"), 1);

    tx.Start();
    // This row is pending in the same transaction; the final count of 0 shows that a failed call
    // undoes the caller's earlier work too.
    db::Statement(*banco, tx, "insert into usuarios_notificacoes (usuario_id, nome_notif) values (6, 'ANTES')")
        .Execute();
    // The 40-character name makes the database refuse the insert, and the error still reaches the
    // caller although the transaction is rolled back.
    EXPECT_THROW(TNotificacoesUtils::InserirNotificacao(6, std::string(40, 'N'), tx, "c", "a"), db::EDatabaseError);
    EXPECT_FALSE(tx.InTransaction());
    EXPECT_EQ(Contar("usuarios_notificacoes", "usuario_id = 6"), 0);
}

}  // namespace
}  // namespace brevanto
