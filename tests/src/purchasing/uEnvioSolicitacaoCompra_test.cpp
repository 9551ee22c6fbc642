/*
 * Tests the path of a purchase request: its data is validated, the request is saved and perhaps
 * approved, and it is then sent to quotation. These are separate functions, and they receive the
 * database, the transaction and, apart from validation, the settings as arguments, so the tests
 * vary these to prove that the given ones are used. The suite fills the master data once, while
 * the rows made by a test are deleted after it. ValorFora shows committed data, and ValorPadrao
 * also shows what is pending on the default transaction.
 */
#include "purchasing/uEnvioSolicitacaoCompra.h"

#include <gtest/gtest.h>

#include "ConexaoTeste.h"
#include "brevanto/uConfig.h"
#include "brevanto/uContextoProdutos.h"
#include "brevanto/uObjetosGlobais.h"
#include "brevanto/uPessoasAmbiente.h"
#include "db/Firebird.h"
#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"

namespace brevanto {
namespace {

class EnvioSolicitacaoTest : public teste::ConexaoTest {
protected:
    // Runs once for the whole suite. TearDown leaves these master tables alone, so a test that
    // commits a change to them would affect the tests after it.
    static void SetUpTestSuite() {
        PrepararBanco({});
        // The two 'T' values turn on automatic approval and automatic sending to quotation, which
        // the tests using ajustes_ rely on.
        ExecutarFora(
            "insert into tabparam (acodempresa, tipo_inc_forn_auto_cotacao, dias_validade_cotacao, "
            "aprovar_solicit_compra_auto, enviar_solic_cmp_auto_cotacao) values ('01', 1, 5, 'T', 'T')");
        ExecutarFora("insert into usuarios (acodusuario, anomeusuario, tipo, inativo) values (21, 'MARIA', 'U', 'F')");
        ExecutarFora(
            "insert into fornecedor (acodfornecedor, acgc, aemail, acodempresa, atipo, cod_pais, afantasia) values "
            "(1, '11111111000111', 'a@x.com', '01', 'J', '1058', 'FORN UM')");
        ExecutarFora(
            "insert into produtos (id, acodproduto, acodempresa, adescricao, areferencia, icodforn) values (1, "
            "'000555', '01', 'ARRUELA', 'AR-5', 1)");
        ExecutarFora(
            "insert into produtos_estoque (acodempresa, acodproduto, setor_id, nestoqatual) values ('01', '000555', "
            "1, 0)");
        // The product's own unit is CX, which is not among the units registered below. A saved
        // request showing CX therefore took it from the product and not from the request data.
        ExecutarFora("insert into produtos_unidades (id, acodproduto, unidade) values (1, '000555', 'CX')");
        ExecutarFora("insert into unidades_medida (unidade, descricao) values ('UN', 'UNIDADE')");
        ExecutarFora("insert into unidades_medida (unidade, descricao) values ('KG', 'QUILO')");
    }
    void SetUp() override {
        // User 21 is MARIA from the master data. The providers are global, so TearDown replaces
        // them with empty ones.
        SetProvedorUsuarioLogado([] { return 21; });
        SetProvedorEmpresaAtual({[] { return std::string("01"); }, [] { return std::string("SP"); }});
        ContextoProdutos().CodEmpresa = std::string("01");
        // Rebuilt for each test and loaded before ajustes_ is taken from Padrao(), so the settings
        // reflect the company row inserted above.
        Config = std::make_unique<TConfig>(BancoPadrao(), TransacaoPadrao());
        Config->Carregar();
        // The company parameters of the database, as the program gives them.
        ajustes_ = TConfigCompras::Padrao();
    }
    void TearDown() override {
        // Done first, so that pending changes on the default transaction are dropped and do not
        // stand in the way of the deletes, which run outside it.
        Connection->Transaction().RollbackRetaining();
        Config.reset();
        ContextoProdutos().CodEmpresa.reset();
        SetProvedorUsuarioLogado({});
        SetProvedorEmpresaAtual({});
        // Detail tables come before cotacao and solicitacoes_compras, the order that foreign keys
        // between them would call for. Keep it when adding a table, and add one here if a test
        // starts to commit rows to it.
        for (const char* t : {"tbl_lorvane_log", "cotacao_forn", "cotacao_itens", "cotacao", "cotacao_trava",
                              "solicitacoes_compras_hist", "solicitacoes_compras_eventos", "solicitacoes_compras",
                              "tbl_sequencias", "log_sys"})
            ExecutarFora(std::string("delete from ") + t);
    }
    // Gives data that passes the checks when a product is known. Tests change just the fields they
    // are about, so a refusal can be traced to that change. The need date lies one day before the
    // limit, and manterUnidade stays at its default.
    static TDadosSolicitacaoCompra Valida() {
        TDadosSolicitacaoCompra d;
        d.descricao = "REPOSICAO";
        d.dhNecessidade = rtl::EncodeDate(2026, 12, 14);
        d.dhLimite = rtl::EncodeDate(2026, 12, 15);
        d.nomeSolicitador = "JOAO";
        d.tipo = "R";
        d.unidade = "UN";
        d.qtde = 2;
        d.codigoProduto = "000555";
        return d;
    }
    // Company settings with approval and quotation switched on; tests hand them over explicitly.
    TConfigCompras ajustes_;
};

TEST_F(EnvioSolicitacaoTest, ChecagensNaOrdemComSeusTextos) {
    // Each row breaks one rule of otherwise valid data. Some sit close to a limit: "ABCDE" has 5
    // characters where 6 are needed, the limit date falls one day before the need date, and 0.0005
    // counts as no quantity although it is above zero.
    struct Caso {
        const char* nome;
        void (*mudar)(TDadosSolicitacaoCompra&);
        // Passed as the second argument of the validation, saying whether the request has a
        // registered product. Type R with false is refused for that reason alone.
        bool produto;
        const char* mensagem;
    } casos[] = {
        {"descricao de 5", [](TDadosSolicitacaoCompra& d) { d.descricao = "ABCDE"; }, true,
         "Informe uma descrição com no mínimo 6 caracteres e tente novamente"},
        {"limite antes da necessidade", [](TDadosSolicitacaoCompra& d) { d.dhLimite = d.dhNecessidade - 1; }, true,
         "A data da necessidade não pode ser maior que a data limite"},
        {"sem tipo", [](TDadosSolicitacaoCompra& d) { d.tipo = ""; }, true,
         "O tipo de solicitação não foi informado. Verifique e tente novamente"},
        {"nova sem descricao do produto",
         [](TDadosSolicitacaoCompra& d) {
             // Type N needs no registered product but must describe the new one; four characters
             // are not enough.
             d.tipo = "N";
             d.descricaoProduto = "ABCD";
         },
         false, "Para solicitação de um produto novo é necessário informar a descrição"},
        {"rotineira sem produto", [](TDadosSolicitacaoCompra&) {}, false,
         "Para solicitação rotineira ou emergencial é necessário informar um produto cadastrado"},
        {"unidade desconhecida", [](TDadosSolicitacaoCompra& d) { d.unidade = "XX"; }, true,
         "Unidade de medida não cadastrada"},
        {"quantidade zero", [](TDadosSolicitacaoCompra& d) { d.qtde = 0.0005; }, true,
         "Informe uma quantidade válida e tente novamente"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh copy per row, so that the changes of one case do not carry over to the next.
        TDadosSolicitacaoCompra d = Valida();
        c.mudar(d);
        try {
            ValidarDadosSolicitacao(d, c.produto, Connection->Database(), Connection->Transaction());
            ADD_FAILURE() << "accepted";
        } catch (const core::EValidationError& e) {
            EXPECT_EQ(std::string(e.what()), c.mensagem);
        }
    }
    // Six characters is the shortest description accepted, the other side of the first case above.
    TDadosSolicitacaoCompra seis = Valida();
    seis.descricao = "ABCDEF";
    EXPECT_NO_THROW(ValidarDadosSolicitacao(seis, true, Connection->Database(), Connection->Transaction()));
}

TEST_F(EnvioSolicitacaoTest, RotineiraAprovadaEEnviadaACotacaoQueVaiParaE) {
    TDadosSolicitacaoCompra d = Valida();
    d.unidade = "KG";
    // Keeps KG from being replaced by the product's own unit CX.
    d.manterUnidade = true;
    // Saving also approves, as ajustes_ asks for it, and commits, since ValorFora finds the row at
    // once. The joined value AAKG is status A, approval A and unit KG.
    const std::int32_t id = GravarSolicitacaoCompra(d, ajustes_, Connection->Database(), Connection->Transaction());
    EXPECT_EQ(ValorFora("select status || status_aprov || unidade_produto from solicitacoes_compras where id = " +
                        std::to_string(id))
                  .AsString(),
              "AAKG")
        << "approved, committed, the chosen unit kept";
    EXPECT_EQ(ValorFora("select count(*) from solicitacoes_compras_eventos where tipo = '000005'").AsInteger(), 1);

    // Sending is a second step after saving, and true means a quotation was made. It also moves
    // the request from status A to P, so both records change together.
    EXPECT_TRUE(EnviarSolicitacaoParaCotacao(d.tipo, d.codigoProduto, d.nomeSolicitador, d.observacoes, d.qtde,
                                             ajustes_, Connection->Database(), Connection->Transaction()));
    EXPECT_EQ(ValorFora("select status from cotacao").AsString(), "E") << "committed with the quotation step";
    EXPECT_EQ(ValorFora("select acodproduto from cotacao_itens").AsString(), "000555");
    EXPECT_EQ(ValorFora("select status from solicitacoes_compras").AsString(), "P");

    // Approving again for the same request adds no second approval event.
    AprovarSolicitacaoAutomatica(id, "R", ajustes_, Connection->Database(), Connection->Transaction());
    EXPECT_EQ(ValorFora("select count(*) from solicitacoes_compras_eventos where tipo = '000005'").AsInteger(), 1);
}

// Even with automatic approval on, a request for a new product keeps approval P.
TEST_F(EnvioSolicitacaoTest, NovaFicaPendenteENaoVaiParaCotacao) {
    TDadosSolicitacaoCompra d = Valida();
    d.tipo = "N";
    d.codigoProduto.clear();
    d.descricaoProduto = "PRODUTO NOVO";
    const std::int32_t id = GravarSolicitacaoCompra(d, ajustes_, Connection->Database(), Connection->Transaction());
    EXPECT_EQ(ValorFora("select status_aprov from solicitacoes_compras where id = " + std::to_string(id)).AsString(),
              "P");
    // Type N without a product code is not an error here: the call returns false and creates no
    // quotation.
    EXPECT_FALSE(EnviarSolicitacaoParaCotacao(d.tipo, d.codigoProduto, d.nomeSolicitador, d.observacoes, d.qtde,
                                              ajustes_, Connection->Database(), Connection->Transaction()));
    EXPECT_EQ(ValorFora("select count(*) from cotacao").AsInteger(), 0);
}

TEST_F(EnvioSolicitacaoTest, SemManterAUnidadeOProdutoTrazASua) {
    TDadosSolicitacaoCompra d = Valida();
    // The data asks for UN, but without manterUnidade the saved request gets CX from the product.
    const std::int32_t id = GravarSolicitacaoCompra(d, ajustes_, Connection->Database(), Connection->Transaction());
    EXPECT_EQ(ValorFora("select unidade_produto from solicitacoes_compras where id = " + std::to_string(id)).AsString(),
              "CX");
}

TEST_F(EnvioSolicitacaoTest, OsAjustesDadosValemMaisQueOsParametrosDaEmpresa) {
    // The company approves and quotes automatically; the settings given do neither.
    const TConfigCompras nenhum;
    TDadosSolicitacaoCompra d = Valida();
    const std::int32_t id = GravarSolicitacaoCompra(d, nenhum, Connection->Database(), Connection->Transaction());
    // AP is status A with approval still P, so the request was saved but not approved.
    EXPECT_EQ(ValorFora("select status || status_aprov from solicitacoes_compras where id = " + std::to_string(id))
                  .AsString(),
              "AP");
    EXPECT_EQ(ValorFora("select count(*) from solicitacoes_compras_eventos").AsInteger(), 0);
    // Calling the approval directly changes nothing either, because it follows the settings it is
    // given.
    AprovarSolicitacaoAutomatica(id, "R", nenhum, Connection->Database(), Connection->Transaction());
    EXPECT_EQ(ValorFora("select status_aprov from solicitacoes_compras").AsString(), "P");
    EXPECT_FALSE(EnviarSolicitacaoParaCotacao(d.tipo, d.codigoProduto, d.nomeSolicitador, d.observacoes, d.qtde, nenhum,
                                              Connection->Database(), Connection->Transaction()));
    EXPECT_EQ(ValorFora("select count(*) from cotacao").AsInteger(), 0);
}

TEST_F(EnvioSolicitacaoTest, ChecagemEGravacaoNaTransacaoDada) {
    // A unit pending in the process-wide transaction is not seen from another one.
    {
        // Executed but not committed, so unit ZZ exists for the default transaction alone.
        db::Statement st(Connection->Database(), Connection->Transaction(),
                         "insert into unidades_medida (unidade, descricao) values ('ZZ', 'PENDENTE')");
        st.Execute();
    }
    auto outra = teste::NovaConexao(Db().Name());
    TDadosSolicitacaoCompra d = Valida();
    d.unidade = "ZZ";
    // The same data passes here and fails on the other connection below, which shows that the unit
    // is looked up in the transaction given.
    EXPECT_NO_THROW(ValidarDadosSolicitacao(d, true, Connection->Database(), Connection->Transaction()));
    try {
        ValidarDadosSolicitacao(d, true, outra->Database(), outra->Transaction());
        ADD_FAILURE() << "accepted";
    } catch (const core::EValidationError& e) {
        EXPECT_EQ(std::string(e.what()), "Unidade de medida não cadastrada");
    }

    // Written and committed on the other connection; the process-wide work stays pending.
    d.unidade = "UN";
    // The commit made by saving applies to the other connection's transaction.
    const std::int32_t id = GravarSolicitacaoCompra(d, ajustes_, outra->Database(), outra->Transaction());
    EXPECT_EQ(ValorFora("select status_aprov from solicitacoes_compras where id = " + std::to_string(id)).AsString(),
              "A");
    // Zero outside and one inside show that ZZ is still pending, neither committed nor rolled back
    // by the save. The rollback in TearDown then removes it; unidades_medida is not among the
    // tables cleared there.
    EXPECT_EQ(ValorFora("select count(*) from unidades_medida where unidade = 'ZZ'").AsInteger(), 0);
    EXPECT_EQ(ValorPadrao("select count(*) from unidades_medida where unidade = 'ZZ'").AsInteger(), 1);
}

}  // namespace
}  // namespace brevanto
