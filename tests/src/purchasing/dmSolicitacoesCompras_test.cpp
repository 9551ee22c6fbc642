/*
 * Runs TSolicitacoesCompras, the purchase-request dataset, against a test database and checks both
 * what it returns and what it leaves in the tables. Some tests work through the dataset, in the
 * order Append or Edit, setters, Gravar, and then Localizar to read the stored row back. Others
 * call the static operations that approve a request, put it in process or write its history and
 * events, passing the database and transaction explicitly. Products and users are loaded once for
 * the suite and shared, while requests and their numbering are cleared after each test. Expected
 * texts are compared literally, so a changed message in the class breaks the matching test here.
 */
#include "purchasing/dmSolicitacoesCompras.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ConexaoTeste.h"
#include "brevanto/uObjetosGlobais.h"
#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"

namespace brevanto {
namespace {

class SolicitacoesComprasTest : public teste::ConexaoTest {
protected:
    // The product rows differ on purpose: 000123 and 000999 have neither reference nor units,
    // while 000555 has both, so the test of the filled-in line uses 000555.
    static void SetUpTestSuite() {
        PrepararBanco({});
        ExecutarFora(
            "insert into produtos (id, acodproduto, acodempresa, adescricao) values (1, '000123', '01', "
            "'PARAFUSO')");
        ExecutarFora(
            "insert into produtos (id, acodproduto, acodempresa, adescricao, areferencia) values (2, "
            "'000555', '01', 'ARRUELA', 'AR-5')");
        ExecutarFora(
            "insert into produtos (id, acodproduto, acodempresa, adescricao) values (3, '000999', '01', "
            "'PORCA')");
        // CX is the unit expected to be proposed for 000555, and UN the second one offered.
        ExecutarFora("insert into produtos_unidades (id, acodproduto, unidade) values (1, '000555', 'CX')");
        ExecutarFora("insert into produtos_unidades (id, acodproduto, unidade) values (2, '000555', 'UN')");
        // The three users stand for three outcomes: 21 is accepted, 22 is refused as inactive
        // (inativo 'T'), and 23 is refused because its tipo is 'G' and not 'U'.
        ExecutarFora("insert into usuarios (acodusuario, anomeusuario, tipo, inativo) values (21, 'MARIA', 'U', 'F')");
        ExecutarFora("insert into usuarios (acodusuario, anomeusuario, tipo, inativo) values (22, 'JOSE', 'U', 'T')");
        ExecutarFora("insert into usuarios (acodusuario, anomeusuario, tipo, inativo) values (23, 'CAIXA', 'G', 'F')");
    }
    void SetUp() override {
        // The logged user must be one of the suite's rows: the tests expect usuario_id 21 and the
        // name MARIA on what they save.
        SetProvedorUsuarioLogado([] { return 21; });
        SetProvedorEmpresaAtual({[] { return std::string("01"); }, [] { return std::string("SP"); }});
    }
    void TearDown() override {
        // The rollback comes first, so that nothing a test left pending on the shared connection
        // is still open when the tables are emptied.
        Connection->Transaction().RollbackRetaining();
        // Empty providers replace the lambdas of SetUp, so no later fixture inherits this user or
        // company by accident.
        SetProvedorUsuarioLogado({});
        SetProvedorEmpresaAtual({});
        // History and events go before the requests they belong to. tbl_sequencias is emptied as
        // well, because tests expect numbering to begin at 1 again; products and users stay, since
        // SetUpTestSuite loads them once.
        for (const char* t : {"solicitacoes_compras_hist", "solicitacoes_compras_eventos", "solicitacoes_compras",
                              "tbl_sequencias", "log_sys"})
            ExecutarFora(std::string("delete from ") + t);
    }
    // Gives the history texts of one request as a single string, oldest first and parted by '|',
    // so one comparison checks number, order and wording of the rows. It reads in the shared
    // transaction and therefore sees rows not yet committed there.
    static std::string Historico(std::int32_t id) {
        // The inner select fixes the order by id; list() just joins the rows as they reach it.
        db::Statement st(Connection->Database(), Connection->Transaction(),
                         "select list(observacoes, '|') from (select observacoes from solicitacoes_compras_hist "
                         "where solicitacao_compra_id = :id order by id)");
        st.SetParam("id", rtl::Variant(id));
        st.Open();
        st.Fetch();
        return st.AsString(0);
    }
    // Returns the first column of the first row. The result of Fetch is not looked at, so the
    // query must yield a row, as a plain count(*) does even on an empty table.
    static std::int64_t Contar(const std::string& sql) {
        db::Statement st(Connection->Database(), Connection->Transaction(), sql);
        st.Open();
        st.Fetch();
        return st.AsInt64(0);
    }
    // A new request of the product, saved; its id.
    static std::int32_t NovaSolicitacao(TSolicitacoesCompras& sc, const std::string& produto = "000123") {
        sc.Append();
        sc.SetDescricao("Reposição");
        // The product code is set before description and unit because setting it fills those
        // fields; the setters that follow then overwrite them. A request for 000999 thus carries
        // the description PARAFUSO, not PORCA.
        sc.SetCodigoProduto(produto);
        sc.SetDescricaoProduto("PARAFUSO");
        sc.SetUnidadeProduto("UN");
        sc.Gravar();
        return sc.GetId();
    }
    // Inserts a request by plain SQL, past the class, so a test can start from a chosen status,
    // approval and number. No history or event row comes with it, which lets tests count those
    // rows from zero. The values are pasted into the statement, so they must not contain quotes.
    static std::int32_t InserirFora(const std::string& status, const std::string& aprov, int codigo,
                                    const std::string& produto) {
        // The counter is static and outlives the test: ids run 1001, 1002 and so on, and an id is
        // not reused after TearDown deletes its row.
        static int proximo = 1000;
        const int id = ++proximo;
        ExecutarFora(
            "insert into solicitacoes_compras (id, codigo, status, status_aprov, codigo_produto, "
            "descricao_produto, acodempresa) values (" +
            std::to_string(id) + ", " + std::to_string(codigo) + ", '" + status + "', '" + aprov + "', '" + produto +
            "', 'PARAFUSO', '01')");
        return id;
    }
};

// The letter is matched without regard to case or surrounding blanks (" r " gives Rotineira), and
// an unknown or empty letter gives an empty text instead of an error. The same letter differs by
// function: R is a type, an origin and an approval state.
TEST(SolicitacoesComprasTextos, LetrasETextos) {
    struct Caso {
        std::string (*f)(const std::string&);
        const char* letra;
        const char* texto;
    } casos[] = {
        {&TSolicitacoesCompras::DescricaoTipo, " r ", "Rotineira"},
        {&TSolicitacoesCompras::DescricaoTipo, "E", "Emergencial"},
        {&TSolicitacoesCompras::DescricaoTipo, "N", "Nova"},
        {&TSolicitacoesCompras::DescricaoTipo, "X", ""},
        {&TSolicitacoesCompras::DescricaoOrigem, "r", "Ordem de Serviço"},
        {&TSolicitacoesCompras::DescricaoOrigem, "V", "Pedido (Pré-Venda)"},
        {&TSolicitacoesCompras::DescricaoStatus, "p", "Em processo"},
        {&TSolicitacoesCompras::DescricaoStatus, "", ""},
        {&TSolicitacoesCompras::DescricaoStatusAprovacao, "R", "Recusada"},
        {&TSolicitacoesCompras::DescricaoStatusAprovacao, "A", "Aprovada"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.letra);
        EXPECT_EQ(c.f(c.letra), c.texto);
    }
}

// Pads with zeros up to the length in the last argument: "123" with 6 becomes "000123". Either
// flag set to true, or a length of 0, returns the code unchanged. When padding applies, a code
// that is not a number, such as "12A", throws.
TEST(SolicitacoesComprasTextos, CodigoDoProdutoComZeros) {
    EXPECT_EQ(TSolicitacoesCompras::FormatarCodigoProduto("123", false, false, 6), "000123");
    EXPECT_EQ(TSolicitacoesCompras::FormatarCodigoProduto("123", true, false, 6), "123");
    EXPECT_EQ(TSolicitacoesCompras::FormatarCodigoProduto("123", false, true, 6), "123");
    EXPECT_EQ(TSolicitacoesCompras::FormatarCodigoProduto("123", false, false, 0), "123");
    EXPECT_ANY_THROW(TSolicitacoesCompras::FormatarCodigoProduto("12A", false, false, 6));
}

TEST_F(SolicitacoesComprasTest, ListaConsultaComOrigemEmMinusculas) {
    TSolicitacoesCompras sc(&Connection->Database(), &Connection->Transaction(), TConfigCompras{});
    const std::string sql = sc.SQLLista();
    // The list spells the origin with a small 's', unlike DescricaoOrigem, which gives "Ordem de
    // Serviço"; the two texts are separate and must not be merged unnoticed.
    EXPECT_NE(sql.find("when 'R' then 'Ordem de serviço'"), std::string::npos);
    EXPECT_NE(sql.find("left join classes cl on (prd.aclasse = cl.acodclasse)"), std::string::npos);
    // With no request stored, opening the list returns false; the next test gets true once two
    // exist.
    EXPECT_FALSE(sc.AbrirLista("", -1));
}

TEST_F(SolicitacoesComprasTest, NovaSolicitacaoGravaNumeroEHistorico) {
    TSolicitacoesCompras sc(&Connection->Database(), &Connection->Transaction(), TConfigCompras{});
    const std::int32_t id = NovaSolicitacao(sc);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(sc.Localizar(rtl::Variant(id)));
    EXPECT_EQ(sc.FieldByName("codigo").AsInteger(), 1);
    // NovaSolicitacao sets no status, approval or type, so A, P and R are the defaults the class
    // itself gives to a new request.
    EXPECT_EQ(sc.GetStatus(), "A");
    EXPECT_EQ(sc.GetStatusAprov(), "P");
    EXPECT_EQ(sc.GetTipo(), "R");
    EXPECT_EQ(sc.GetNomeSolicitador(), "MARIA");
    EXPECT_EQ(sc.FieldByName("usuario_id").AsInteger(), 21);
    EXPECT_EQ(sc.FieldByName("desc_origem").AsString(), "Livre");
    EXPECT_EQ(Historico(id), "Solicitação criada. Tipo: Rotineira");
    EXPECT_EQ(Contar("select count(*) from solicitacoes_compras_hist where status = 'A' and usuario_id = 21"), 1);
    // The second request of the company takes the next number.
    TSolicitacoesCompras outra(&Connection->Database(), &Connection->Transaction(), TConfigCompras{});
    const std::int32_t id2 = NovaSolicitacao(outra, "000999");
    ASSERT_TRUE(outra.Localizar(rtl::Variant(id2)));
    EXPECT_EQ(outra.FieldByName("codigo").AsInteger(), 2);
    EXPECT_TRUE(sc.AbrirLista("", -1));
    EXPECT_EQ(sc.RecordCount(), 2);
}

TEST_F(SolicitacoesComprasTest, ProdutoPreencheALinhaEUsuarioEVerificado) {
    TSolicitacoesCompras sc(&Connection->Database(), &Connection->Transaction(), TConfigCompras{});
    sc.Append();
    // The code is checked in the setter, not at Gravar, and a refused one leaves the field null.
    EXPECT_THROW(sc.SetCodigoProduto("424242"), core::EValidationError);
    EXPECT_TRUE(sc.FieldByName("codigo_produto").IsNull());
    sc.SetCodigoProduto("000555");
    EXPECT_EQ(sc.FieldByName("descricao_produto").AsString(), "ARRUELA");
    EXPECT_EQ(sc.FieldByName("referencia_produto").AsString(), "AR-5");
    EXPECT_EQ(sc.FieldByName("unidade_produto").AsString(), "CX");
    EXPECT_EQ(sc.UnidadesProduto(), (std::vector<std::string>{"CX", "UN"}));
    // An empty code is not an error: it clears what the previous product had filled in,
    // description and unit included.
    sc.SetCodigoProduto("");
    EXPECT_TRUE(sc.FieldByName("descricao_produto").IsNull());
    EXPECT_TRUE(sc.FieldByName("unidade_produto").IsNull());

    struct {
        int usuario;
        const char* erro;
    } casos[] = {{99, "Usuário não cadastrado e/ou inválido."},
                 {22, "Usuário inativo. Escolha outro e tente novamente."},
                 {23, "O código informado não corresponde a um usuário. Verifique e tente novamente."}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.usuario);
        try {
            sc.FieldByName("usuario_id").SetValue(rtl::Variant(c.usuario));
            // Reached only when the assignment did not throw, so a user accepted by mistake fails
            // the test.
            ADD_FAILURE() << "accepted";
        } catch (const core::EValidationError& e) {
            EXPECT_EQ(std::string(e.what()), c.erro);
        }
    }
    // After three refusals the field still holds the logged user, given to it when the row was
    // appended.
    EXPECT_EQ(sc.FieldByName("usuario_id").AsInteger(), 21);
    sc.SetTipo("E");
    EXPECT_EQ(sc.FieldByName("desc_tipo").AsString(), "Emergencial");
    // A new product without a code: every registered unit is offered.
    ExecutarFora("insert into unidades_medida (unidade) values ('PC')");
    ExecutarFora("insert into unidades_medida (unidade) values ('KG')");
    // The product code was cleared above, so with type N the units come from unidades_medida and
    // not from the product. They were inserted as PC, KG and are expected sorted as KG, PC.
    sc.SetTipo("N");
    EXPECT_EQ(sc.UnidadesProduto(), (std::vector<std::string>{"KG", "PC"}));
    // TearDown does not empty this table, so the test removes its own rows.
    ExecutarFora("delete from unidades_medida");
    sc.SetStatus("P");
    EXPECT_EQ(sc.FieldByName("desc_status").AsString(), "Em processo");
    sc.Cancel();
}

TEST_F(SolicitacoesComprasTest, NumerosDePedidoVerificadosPeloTipoDoPedido) {
    // Numbers repeat between order types: 77 is id 501 with tipo 'V' and id 503 with tipo 'C'. A
    // lookup by number alone could not tell them apart.
    ExecutarFora("insert into roderad (id, numero, tipo, status, acodempresa) values (501, 77, 'V', 'A', '01')");
    ExecutarFora("insert into roderad (id, numero, tipo, status, acodempresa) values (502, 78, 'V', 'C', '01')");
    ExecutarFora("insert into roderad (id, numero, tipo, status, acodempresa) values (503, 77, 'C', 'A', '01')");
    TSolicitacoesCompras sc(&Connection->Database(), &Connection->Transaction(), TConfigCompras{});
    sc.Append();
    // Type and origin are set before the number, because the number is checked against the orders
    // at the moment it is assigned.
    sc.FieldByName("tipo_pedido").SetAsString("V");
    sc.SetOrigem("P");
    sc.FieldByName("num_ped_os").SetValue(rtl::Variant(77));
    EXPECT_EQ(sc.FieldByName("pedido_id").AsInteger(), 501);
    // Order 78 is registered but has status 'C', and it is refused just like 79, which has no row.
    EXPECT_THROW(sc.FieldByName("num_ped_os").SetValue(rtl::Variant(78)), core::EValidationError);
    try {
        sc.FieldByName("num_ped_os").SetValue(rtl::Variant(79));
        ADD_FAILURE();
    } catch (const core::EValidationError& e) {
        EXPECT_EQ(std::string(e.what()), "Pedido não cadastrado e/ou inválido.");
    }
    // The same number 77 now leads to 503, since this field looks among orders of tipo 'C'.
    sc.FieldByName("num_pedido_compra").SetValue(rtl::Variant(77));
    EXPECT_EQ(sc.FieldByName("pedido_compra_id").AsInteger(), 503);
    // A null number is accepted and takes the stored order id away with it.
    sc.FieldByName("num_pedido_compra").SetValue(rtl::Variant::Null());
    EXPECT_TRUE(sc.FieldByName("pedido_compra_id").IsNull());
    sc.Cancel();
    ExecutarFora("delete from roderad");
}

TEST_F(SolicitacoesComprasTest, AlteracoesGravamUmHistoricoComUmaLinhaPorColuna) {
    TSolicitacoesCompras sc(&Connection->Database(), &Connection->Transaction(), TConfigCompras{});
    const std::int32_t id = NovaSolicitacao(sc);
    ASSERT_TRUE(sc.Localizar(rtl::Variant(id)));
    sc.Edit();
    // No quantity was given when the request was created; the expected "De 1 para 2" shows that it
    // starts at 1.
    sc.SetQtde(2);
    sc.SetUnidadeProduto("CX");
    sc.Gravar();
    // One save writes one history row with a line per changed column, each ended by CR LF. The
    // lines come in the class's own order, unit before quantity, although the quantity was set
    // first.
    EXPECT_EQ(Historico(id),
              "Solicitação criada. Tipo: Rotineira|"
              "Unidade do produto alterada: De UN para CX\r\nQuantidade do produto alterada: De 1 para 2\r\n");
    // A change of nothing the history follows writes no row.
    sc.Edit();
    sc.SetObservacoes("ligar antes");
    sc.Gravar();
    // The two rows are the creation and the first change; the edit of the remarks added none.
    EXPECT_EQ(Contar("select count(*) from solicitacoes_compras_hist"), 2);
}

TEST_F(SolicitacoesComprasTest, QuantidadeDeSolicitacaoEmProcessoRecusada) {
    TSolicitacoesCompras sc(&Connection->Database(), &Connection->Transaction(), TConfigCompras{});
    const std::int32_t id = NovaSolicitacao(sc);
    // This static call changes the row in the table, not in sc, so Localizar has to follow it for
    // the dataset to see the new status.
    TSolicitacoesCompras::ColocarEmProcesso(id, "cotação", Connection->Database(), Connection->Transaction());
    ASSERT_TRUE(sc.Localizar(rtl::Variant(id)));
    sc.Edit();
    sc.SetQtde(5);
    // The refusal arrives as EAbort, and its reason is read from UltimoErro().
    EXPECT_THROW(sc.Gravar(), rtl::EAbort);
    EXPECT_EQ(sc.UltimoErro(),
              "Não é possível alterar a quantidade de uma solicitação de compra que não esteja em aberto");
    // A refused save keeps the edit pending in the dataset, while the stored quantity is still 1.
    EXPECT_TRUE(sc.TemAlteracoes());
    EXPECT_EQ(Contar("select cast(qtde as integer) from solicitacoes_compras"), 1);
}

TEST_F(SolicitacoesComprasTest, OutroProdutoJaSolicitadoRecusado) {
    // This open request, number 7 for 000555, is what the product change below collides with; the
    // message shows its number padded to nine digits.
    const std::int32_t outra = InserirFora("A", "P", 7, "000555");
    (void)outra;
    TSolicitacoesCompras sc(&Connection->Database(), &Connection->Transaction(), TConfigCompras{});
    const std::int32_t id = NovaSolicitacao(sc);
    ASSERT_TRUE(sc.Localizar(rtl::Variant(id)));
    sc.Edit();
    sc.SetCodigoProduto("000555");
    EXPECT_THROW(sc.Gravar(), rtl::EAbort);
    EXPECT_EQ(sc.UltimoErro(), "Já existe uma solicitação de compra em andamento pra este produto. Código: 000000007");
}

TEST_F(SolicitacoesComprasTest, ExcluirDeixaLinhaNoLogDoSistema) {
    TSolicitacoesCompras sc(&Connection->Database(), &Connection->Transaction(), TConfigCompras{});
    const std::int32_t id = NovaSolicitacao(sc);
    ASSERT_TRUE(sc.Localizar(rtl::Variant(id)));
    sc.Delete();
    // Delete marks the row and Gravar carries it through; the log text is built from number,
    // description and product, which must be taken before the row is gone.
    sc.Gravar();
    EXPECT_EQ(Contar("select count(*) from solicitacoes_compras"), 0);
    EXPECT_EQ(Contar("select count(*) from log_sys where tipo = '03' and observacoes = "
                     "'Solicitação de compra excluída: 000000001-Reposição, Produto: 000123-PARAFUSO'"),
              1);
}

// Each case holds a request that cannot be approved and the message expected. The pair F and R
// shows the order of the checks: the request is finished and refused, and "já foi recusada" wins,
// so the approval state is tested before the status. The last case passes those checks and fails
// because product 999 is not registered.
TEST_F(SolicitacoesComprasTest, AprovacaoRecusadaNaOrdemDasVerificacoes) {
    struct Caso {
        const char* status;
        const char* aprov;
        const char* produto;
        const char* mensagem;
    } casos[] = {
        {"A", "A", "000123", "A solicitação de compra No.: 000000012, já foi aprovada\r\nProduto: 000123-PARAFUSO"},
        {"F", "R", "000123", "A solicitação de compra No.: 000000012, já foi recusada\r\nProduto: 000123-PARAFUSO"},
        {"F", "P", "000123", "A solicitação de compra No.: 000000012, já foi finalizada\r\nProduto: 000123-PARAFUSO"},
        {"C", "P", "000123",
         "A solicitação de compra No.: 000000012, encontra-se cancelada\r\nProduto: 000123-PARAFUSO"},
        {"A", "P", "999", "Produto: 999, não informado e/ou é inválido. Verifique e tente novamente"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        const std::int32_t id = InserirFora(c.status, c.aprov, 12, c.produto);
        try {
            TSolicitacoesCompras::AprovarSolicitacao(id, "", Connection->Database(), Connection->Transaction());
            ADD_FAILURE() << "approved";
        } catch (const core::ERecNotFoundError& e) {
            EXPECT_EQ(std::string(e.what()), c.mensagem);
        }
    }
    // None of the refused approvals may leave an event behind.
    EXPECT_EQ(Contar("select count(*) from solicitacoes_compras_eventos"), 0);
    EXPECT_THROW(TSolicitacoesCompras::ValidarAprovacao(-5, Connection->Database(), Connection->Transaction()),
                 core::ERecNotFoundError);
}

TEST_F(SolicitacoesComprasTest, AprovarGravaStatusEventoEHistorico) {
    const std::int32_t id = InserirFora("A", "P", 3, "000123");
    // The reason is appended as given: its two leading blanks survive after the colon and blank,
    // which makes three in the expected history.
    TSolicitacoesCompras::AprovarSolicitacao(id, "  urgente", Connection->Database(), Connection->Transaction());
    // Approval changes status_aprov from P to A and leaves the status itself at A.
    EXPECT_EQ(Contar("select count(*) from solicitacoes_compras where status = 'A' and status_aprov = 'A'"), 1);
    EXPECT_EQ(Contar("select count(*) from solicitacoes_compras_eventos where tipo = '000005' and sequencial = 1 "
                     "and descricao = 'Solicitação de compra aprovada' and status = 'A' and status_aprov = 'A' "
                     "and acodempresa = '01'"),
              1);
    EXPECT_EQ(Historico(id), "Solicitação de compra aprovada:   urgente");
    // Further events of the request are numbered on.
    TSolicitacoesCompras::GravarEvento(id, "000001", "x", Connection->Database(), Connection->Transaction());
    TSolicitacoesCompras::GravarEvento(id, "000002", "y", Connection->Database(), Connection->Transaction());
    db::Statement st(Connection->Database(), Connection->Transaction(),
                     "select list(sequencial, ',') from (select sequencial from solicitacoes_compras_eventos order by "
                     "id)");
    st.Open();
    st.Fetch();
    EXPECT_EQ(st.AsString(0), "1,2,3");
}

TEST_F(SolicitacoesComprasTest, EventosSimultaneosNaoRepetemOSequencial) {
    const std::int32_t id = InserirFora("A", "A", 8, "000123");
    auto a = Db().Connect();
    auto b = Db().Connect();
    // With nowait a conflicting write fails at once instead of blocking, so the waiting has to
    // come from GravarEvento's own retry. read_committed lets that retry see the first station's
    // row once it is committed and take the next number.
    db::Transaction ta(*a, {"read_committed", "rec_version", "nowait"});
    db::Transaction tb(*b, {"read_committed", "rec_version", "nowait"});
    ta.Start();
    tb.Start();
    TSolicitacoesCompras::GravarEvento(id, "000001", "estação A", *a, ta);
    // The other station writes while the first has not committed yet; it
    // numbers again once the first commits.
    std::thread outra([&] { TSolicitacoesCompras::GravarEvento(id, "000002", "estação B", *b, tb); });
    // The pause gives the thread time to run into the uncommitted row. If it starts later than
    // that, it simply finds number 1 committed and the result is the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The commit must come before join(): the thread cannot get its number while this transaction
    // is open.
    ta.Commit();
    outra.join();
    tb.Commit();
    // Sequence and type are joined per row, so 1 with 000001 reads 1000001 and 2 with 000002 reads
    // 2000002.
    EXPECT_EQ(ValorFora("select list(sequencial || tipo, ',') from (select sequencial, tipo from "
                        "solicitacoes_compras_eventos order by sequencial)")
                  .AsString(),
              "1000001,2000002");
}

TEST_F(SolicitacoesComprasTest, HistoricoEEventoDeSolicitacaoInexistente) {
    EXPECT_THROW(
        TSolicitacoesCompras::GravarHistorico(-1, "x", "", -1, Connection->Database(), Connection->Transaction()),
        core::ERecNotFoundError);
    EXPECT_THROW(
        TSolicitacoesCompras::GravarEvento(-1, "000005", "x", Connection->Database(), Connection->Transaction()),
        core::ERecNotFoundError);
    EXPECT_EQ(Contar("select count(*) from solicitacoes_compras_hist"), 0);
}

TEST_F(SolicitacoesComprasTest, ColocarEmProcessoEExistencias) {
    const std::int32_t id = InserirFora("A", "A", 4, "000123");
    EXPECT_TRUE(
        TSolicitacoesCompras::ExisteSolicitacaoAberta("000123", Connection->Database(), Connection->Transaction()));
    EXPECT_FALSE(
        TSolicitacoesCompras::ExisteSolicitacaoEmProcesso("000123", Connection->Database(), Connection->Transaction()));
    // Moving the request from A to P makes the two existence checks swap their answers: a request
    // in process no longer counts as open.
    TSolicitacoesCompras::ColocarEmProcesso(id, "cotação 5", Connection->Database(), Connection->Transaction());
    EXPECT_FALSE(
        TSolicitacoesCompras::ExisteSolicitacaoAberta("000123", Connection->Database(), Connection->Transaction()));
    EXPECT_TRUE(
        TSolicitacoesCompras::ExisteSolicitacaoEmProcesso("000123", Connection->Database(), Connection->Transaction()));
    EXPECT_EQ(Historico(id), "Solicitação de compra em processo: Motivo: cotação 5");
    EXPECT_EQ(Contar("select count(*) from solicitacoes_compras_hist where status = 'P' and usuario_id = 21"), 1);
    // An unknown request changes nothing and leaves no history.
    TSolicitacoesCompras::ColocarEmProcesso(-3, "x", Connection->Database(), Connection->Transaction());
    EXPECT_EQ(Contar("select count(*) from solicitacoes_compras_hist"), 1);
}

}  // namespace
}  // namespace brevanto
