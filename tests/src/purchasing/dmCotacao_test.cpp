/*
 * Checks the quotation class TCotacao against a test database, first through its static queries
 * and then as an object whose header, lines and suppliers are edited and saved together. Two
 * fixtures insert their master rows once per suite; the individual tests then add quotations,
 * requests or units. Statements run through Connection share its transaction with the object under
 * test, while the helpers ending in Fora are used to prepare rows and to look at results from
 * outside it. The object tests follow one path: create a quotation automatically, open it by
 * number, edit its datasets, call Gravar, then compare the tables, the system log and the change
 * log.
 */
#include "purchasing/dmCotacao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "ConexaoTeste.h"
#include "brevanto/uConfig.h"
#include "brevanto/uContextoProdutos.h"
#include "brevanto/uObjetosGlobais.h"
#include "brevanto/uPessoasAmbiente.h"
#include "db/Field.h"
#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace brevanto {
namespace {

// Fixture for the static queries of TCotacao. Its master rows stay for the whole suite, and what a
// test adds goes through Executar into Connection's transaction, so the rollback in TearDown is
// enough to separate the tests.
class CotacaoConsultasTest : public teste::ConexaoTest {
protected:
    // Runs once before the first test of the suite. The two products are opposites: 000123 has
    // last supplier 1, who is complete, and class 7; 000555 has last supplier 2, who lacks a CNPJ,
    // and class 8.
    static void SetUpTestSuite() {
        PrepararBanco({});
        // Suppliers: 1 complete, 2 without CNPJ, 3 without e-mail, 4 complete.
        ExecutarFora(
            "insert into fornecedor (acodfornecedor, acgc, aemail, acodempresa) values "
            "(1, '11.111.111/0001-11', 'a@x.com', '01')");
        ExecutarFora(
            "insert into fornecedor (acodfornecedor, acgc, aemail, acodempresa) values (2, null, 'b@x.com', '01')");
        ExecutarFora(
            "insert into fornecedor (acodfornecedor, acgc, aemail, acodempresa) values "
            "(3, '33.333.333/0001-33', null, '01')");
        ExecutarFora(
            "insert into fornecedor (acodfornecedor, acgc, aemail, acodempresa) values "
            "(4, '44.444.444/0001-44', 'd@x.com', '01')");
        ExecutarFora(
            "insert into produtos (id, acodproduto, acodempresa, adescricao, icodforn, aclasse) values "
            "(1, '000123', '01', 'PARAFUSO', 1, 7)");
        ExecutarFora(
            "insert into produtos (id, acodproduto, acodempresa, adescricao, icodforn, aclasse) values "
            "(2, '000555', '01', 'ARRUELA', 2, 8)");
        // Class 7 gets suppliers 4, 1 and 3, of which 3 has no e-mail, so a search by class for
        // 000123 must give 1 and 4. Class 8 holds just supplier 2, without CNPJ, so the same
        // search for 000555 must come back empty.
        ExecutarFora("insert into fornecedores_classes (id, fornecedor_id, classe_id) values (1, 4, 7)");
        ExecutarFora("insert into fornecedores_classes (id, fornecedor_id, classe_id) values (2, 1, 7)");
        ExecutarFora("insert into fornecedores_classes (id, fornecedor_id, classe_id) values (3, 3, 7)");
        ExecutarFora("insert into fornecedores_classes (id, fornecedor_id, classe_id) values (4, 2, 8)");
    }
    // Makes 01 the current company. The open quotation lookup takes no company argument, so the
    // tests depend on this provider to tell company 01 from 02.
    void SetUp() override {
        SetProvedorEmpresaAtual({[] { return std::string("01"); }, [] { return std::string("SP"); }});
    }
    // Drops the rows the test wrote with Executar. Without the rollback, quotations and requests
    // would leak into later tests, some of which begin by expecting zero.
    void TearDown() override {
        Connection->Transaction().RollbackRetaining();
        SetProvedorEmpresaAtual({});
    }
    // Uses the same transaction that the tests pass to TCotacao, so the rows are seen by its
    // queries without a commit and vanish with the rollback in TearDown.
    static void Executar(const std::string& sql) {
        db::Statement st(Connection->Database(), Connection->Transaction(), sql);
        st.Execute();
    }
};

// Plain TEST without a fixture: it compares SQL text and needs no connection.
TEST(CotacaoTextos, RegrasDeFornecedoresCandidatos) {
    // Rules run from 1 to 7; the neighbours 0 and 8 give an empty text instead of an error.
    EXPECT_EQ(TCotacao::SQLFornecedoresAutomaticos(0), "");
    EXPECT_EQ(TCotacao::SQLFornecedoresAutomaticos(8), "");
    EXPECT_EQ(TCotacao::SQLFornecedoresAutomaticos(1),
              "select\r\n icodforn acodfornecedor\r\nfrom\r\n produtos p\r\n"
              " inner join fornecedor f on (p.icodforn = f.acodfornecedor)\r\n"
              "where acodproduto = :acodproduto and f.acgc is not null and f.aemail is not null");
    // Rule 3 joins the last supplier with the rows of produtos_fornecedores. The second half of
    // the union does not test CNPJ or e-mail, which is why the outer select joins fornecedor again
    // and repeats the filter; without it an incomplete supplier could enter through that half.
    EXPECT_EQ(TCotacao::SQLFornecedoresAutomaticos(3),
              "with forn as\r\n  (select\r\n   p.icodforn acodfornecedor\r\n  from\r\n   produtos p\r\n"
              "   inner join fornecedor f on (p.icodforn = f.acodfornecedor)\r\n"
              "   where acodproduto = :acodproduto and f.acgc is not null and f.aemail is not null\r\n"
              "  union\r\n  select\r\n   pf.acodfornecedor\r\n  from\r\n   produtos p\r\n"
              "   inner join produtos_fornecedores pf on (p.acodproduto = pf.acodproduto)\r\n"
              "  where p.acodproduto = :acodproduto \r\n  )\r\n"
              "select distinct fn.* from forn fn inner join fornecedor f on (fn.acodfornecedor = f.acodfornecedor) "
              "where f.acgc is not null and f.aemail is not null");
    // Whatever the rule, the text must keep the :acodproduto parameter and the CNPJ and e-mail
    // filter. The loop looks for their presence, not for the branch in which they stand.
    for (int regra = 1; regra <= 7; ++regra) {
        SCOPED_TRACE(regra);
        const std::string sql = TCotacao::SQLFornecedoresAutomaticos(regra);
        EXPECT_NE(sql.find(":acodproduto"), std::string::npos);
        EXPECT_NE(sql.find("f.acgc is not null and f.aemail is not null"), std::string::npos);
    }
}

TEST_F(CotacaoConsultasTest, CandidatosSoComCnpjEEmailECadaUmUmaVez) {
    // An empty esperado means no candidates and no exception: that is the expected answer for rule
    // 0, for a blank product code and for a product whose suppliers are all incomplete.
    struct Caso {
        const char* nome;
        const char* produto;
        int regra;
        std::vector<std::int32_t> esperado;
    } casos[] = {
        {"regra 0", "000123", 0, {}},
        {"codigo em branco", " ", 1, {}},
        {"ultimo fornecedor", "000123", 1, {1}},
        {"ultimo fornecedor sem CNPJ", "000555", 1, {}},
        {"classe", "000123", 4, {1, 4}},
        {"classe sem candidatos validos", "000555", 4, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto achados =
            TCotacao::FornecedoresAutomaticos(c.produto, c.regra, Connection->Database(), Connection->Transaction());
        // Sorted because the rule texts compared above have no order by, so the order of the
        // result is not part of what is checked.
        std::sort(achados.begin(), achados.end());
        EXPECT_EQ(achados, c.esperado);
    }
    // Last supplier and class together: supplier 1 comes from both sources and is proposed once.
    auto uniao = TCotacao::FornecedoresAutomaticos("000123", 5, Connection->Database(), Connection->Transaction());
    std::sort(uniao.begin(), uniao.end());
    EXPECT_EQ(uniao, (std::vector<std::int32_t>{1, 4}));
}

// Four quotations are added step by step: number 3 open in company 02, then 9 with status E, 5
// with status A and 1 with status F in company 01. The answer must be 5, since 3 belongs elsewhere
// and 1 is finished although it is the lowest.
TEST_F(CotacaoConsultasTest, CotacaoAbertaDaEmpresaAtualMenorNumeroPrimeiro) {
    // With no open quotation the result is 0, which therefore serves as the value for none.
    EXPECT_EQ(TCotacao::ObterCotacaoAberta(Connection->Database(), Connection->Transaction()), 0);
    Executar(
        "insert into cotacao (row_id, codigo, status, acodempresa, data_termino) values (1, 3, 'A', '02', "
        "'2026-12-31')");
    EXPECT_EQ(TCotacao::ObterCotacaoAberta(Connection->Database(), Connection->Transaction()), 0)
        << "another company's quotation is not this one's";
    // Status E counts as open just as A does. This row has a lower row_id than number 5, so
    // picking the first stored row would give 9 and fail the check below.
    Executar(
        "insert into cotacao (row_id, codigo, status, acodempresa, data_termino) values (2, 9, 'E', '01', "
        "'2026-12-31')");
    Executar(
        "insert into cotacao (row_id, codigo, status, acodempresa, data_termino) values (3, 5, 'A', '01', "
        "'2026-12-31')");
    Executar(
        "insert into cotacao (row_id, codigo, status, acodempresa, data_termino) values (4, 1, 'F', '01', "
        "'2026-12-31')");
    EXPECT_EQ(TCotacao::ObterCotacaoAberta(Connection->Database(), Connection->Transaction()), 5);

    EXPECT_FALSE(TCotacao::ProdutoEmCotacaoAberta("000123", Connection->Database(), Connection->Transaction()));
    // cotacao_id refers to row_id, not to codigo: 4 is the finished quotation number 1.
    Executar(
        "insert into cotacao_itens (row_id, cotacao_id, num_item, acodproduto, qtde) values (10, 4, 1, '000123', 1)");
    EXPECT_FALSE(TCotacao::ProdutoEmCotacaoAberta("000123", Connection->Database(), Connection->Transaction()))
        << "a finished quotation is not open";
    // Here cotacao_id 2 is quotation number 9 with status E, so a line in it is enough to make the
    // product count as being quoted.
    Executar(
        "insert into cotacao_itens (row_id, cotacao_id, num_item, acodproduto, qtde) values (11, 2, 1, '000123', 1)");
    EXPECT_TRUE(TCotacao::ProdutoEmCotacaoAberta("000123", Connection->Database(), Connection->Transaction()));
}

TEST_F(CotacaoConsultasTest, QuantidadeDasSolicitacoesAbertasAprovadas) {
    // Without requests the sum must be 0, not a null that fails to convert.
    EXPECT_EQ(TCotacao::QtdeSolicitacoesAprovadas("000123", Connection->Database(), Connection->Transaction()), 0);
    int id = 0;
    // Each text holds status, status_aprov and qtde. The first two rows are open and approved and
    // give 2.5 + 1 = 3.5; the row of 10 is already in process and the row of 20 is not approved.
    // Distinct amounts make a wrongly included row visible in the total.
    for (const char* linha : {"'A', 'A', 2.5", "'A', 'A', 1", "'P', 'A', 10", "'A', 'N', 20"}) {
        const std::string n = std::to_string(++id);
        Executar(
            "insert into solicitacoes_compras (id, codigo, status, status_aprov, qtde, codigo_produto, "
            "acodempresa) values (" +
            n + ", " + n + ", " + linha + ", '000123', '01')");
    }
    EXPECT_DOUBLE_EQ(TCotacao::QtdeSolicitacoesAprovadas("000123", Connection->Database(), Connection->Transaction()),
                     3.5);
}

// A quotation line asks for the same goods as its request: a quantity in one
// unit of the product restated in another through the units' factors (the
// product's own unit holds one); a unit without a factor, or an amount the
// other unit cannot state to the thousandth, is refused naming the product.
TEST_F(CotacaoConsultasTest, QuantidadeNaUnidadeDaCotacaoSaoOsMesmosBens) {
    Executar(
        "insert into produtos (id, acodproduto, acodempresa, adescricao, aunidade, areferencia) values "
        "(901, '000901', '01', 'PORCA', 'UN', 'REF901')");
    Executar(
        "insert into produtos (id, acodproduto, acodempresa, adescricao, aunidade, areferencia) values "
        "(902, '000902', '01', 'PINO', 'UN', 'REF902')");
    // CX must be inserted first, because UnidadeCompra is expected to return the first unit by id.
    // DZ is registered with factor 0, which has to be treated like having no factor at all.
    for (const char* u : {"'CX', 12", "'PC', 6", "'DZ', 0"})
        Executar(std::string("insert into produtos_unidades (acodproduto, unidade, fator_conv) values ('000901', ") +
                 u + ")");
    db::Database& banco = Connection->Database();
    db::Transaction& tx = Connection->Transaction();
    EXPECT_EQ(TCotacao::UnidadeCompra("000901", banco, tx), "CX") << "the first by id";
    // The product's own unit UN is not used as a substitute: without a row in produtos_unidades
    // the purchase unit is empty.
    EXPECT_EQ(TCotacao::UnidadeCompra("000902", banco, tx), "") << "none";
    const std::string produto = "Produto: 000901 (REF901) - PORCA\r\nDetalhes: ";
    // An empty recusa marks a conversion that must succeed with esperado; otherwise recusa is the
    // full text of the refusal and esperado is not looked at.
    struct Caso {
        double qtde;
        const char* de;
        const char* para;
        double esperado;
        std::string recusa;
    };
    // The amount is multiplied by the factor of the source unit and divided by that of the target:
    // 4 PC are 4 x 6 / 12 = 2 CX, 6 UN are 6 / 12 = 0.5 CX, and 1 CX is 12 UN. The unit "cx "
    // shows that case and trailing blanks do not matter. 2 UN would be 0.1666... CX, which three
    // decimals cannot state, so it is refused.
    const Caso casos[] = {
        {2, "CX", "CX", 2, ""},
        {4, "PC", "CX", 2, ""},
        {24, "UN", "CX", 2, ""},
        {6, "UN", "CX", 0.5, ""},
        {1, "CX", "UN", 12, ""},
        {2, "cx ", "CX", 2, ""},
        {2, "UN", "CX", 0,
         produto +
             "A cotação pede o produto em CX (fator 12): a quantidade solicitada, 2 UN (fator 1), não corresponde a "
             "uma quantidade exata de CX. Informe a quantidade em CX."},
        {1, "KG", "CX", 0,
         produto +
             "A unidade KG não tem fator de conversão no cadastro do produto; a quantidade solicitada em KG não pode "
             "ser pedida em CX na cotação."},
        {1, "DZ", "CX", 0,
         produto +
             "A unidade DZ não tem fator de conversão no cadastro do produto; a quantidade solicitada em DZ não pode "
             "ser pedida em CX na cotação."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.qtde) + " " + c.de + " -> " + c.para);
        if (c.recusa.empty()) {
            EXPECT_DOUBLE_EQ(TCotacao::QtdeNaUnidade("000901", c.qtde, c.de, c.para, banco, tx), c.esperado);
            continue;
        }
        // ADD_FAILURE records the failure and goes on, so a missing refusal in one case does not
        // hide the cases after it.
        try {
            TCotacao::QtdeNaUnidade("000901", c.qtde, c.de, c.para, banco, tx);
            ADD_FAILURE() << "refused";
        } catch (const core::EValidationError& e) {
            EXPECT_EQ(std::string(e.what()), c.recusa);
        }
    }
}

// The settings enter through the constructor, so a new object is built for both values: sector
// 1001 when permiteEmissaoRomaneio is set and sector 1 otherwise.
TEST_F(CotacaoConsultasTest, SetorDoEstoqueSegueOsAjustes) {
    for (const bool romaneio : {false, true}) {
        SCOPED_TRACE(romaneio);
        TConfigCompras ajustes;
        ajustes.permiteEmissaoRomaneio = romaneio;
        TCotacao cot(&Connection->Database(), &Connection->Transaction(), ajustes);
        EXPECT_EQ(cot.SetorEstoque(), romaneio ? 1001 : 1);
    }
}

// The quotation as a business object: rows written, history, system log and
// the change-log entries after each write.
class CotacaoObjetoTest : public teste::ConexaoTest {
protected:
    static void SetUpTestSuite() {
        PrepararBanco({});
        // Company 01 adds suppliers automatically by rule 3 and gives a quotation 10 days. The
        // expected suppliers and the expected end date in the tests below follow from these two
        // numbers.
        ExecutarFora(
            "insert into tabparam (acodempresa, tipo_inc_forn_auto_cotacao, dias_validade_cotacao) values "
            "('01', 3, 10)");
        // User 1 is a supervisor and user 2 is not; tests switch between them through usuario_.
        ExecutarFora("insert into usuarios (acodusuario, anomeusuario, tipo, lsupervisor) values (1, 'ANA', 'U', 'T')");
        ExecutarFora(
            "insert into usuarios (acodusuario, anomeusuario, tipo, lsupervisor) values (2, 'BETO', 'U', 'F')");
        // 1 and 4 complete, 2 without CNPJ, 3 without e-mail.
        const char* const fornecedores[] = {
            "(1, '11111111000111', 'a@x.com', '01', 'J', '1058', 'FORN UM', 'UM LTDA')",
            "(2, null, 'b@x.com', '01', 'J', '1058', 'FORN DOIS', 'DOIS LTDA')",
            "(3, '33333333000133', null, '01', 'J', '1058', 'FORN TRES', 'TRES LTDA')",
            "(4, '44444444000144', 'd@x.com', '01', 'J', '1058', 'FORN QUATRO', 'QUATRO LTDA')"};
        for (const char* f : fornecedores)
            ExecutarFora(
                std::string("insert into fornecedor (acodfornecedor, acgc, aemail, acodempresa, atipo, cod_pais, "
                            "afantasia, arazaosocial) values ") +
                f);
        // The products cover the cases of a line: 000123, 000124 and 000127 can be quoted, 000125
        // has a null unidade and thus no purchase unit, and 000126 has tipo 2 and is refused as
        // not being merchandise.
        struct Produto {
            int id;
            const char* codigo;
            const char* descricao;
            int forn;
            const char* tipo;
            const char* unidade;
        };
        const Produto produtos[] = {{1, "000123", "PARAFUSO", 1, "1", "UN"},
                                    {2, "000124", "PORCA", 4, "1", "CX"},
                                    {3, "000125", "ARRUELA", 1, "1", nullptr},
                                    {4, "000126", "MAO DE OBRA", 1, "2", "UN"},
                                    {5, "000127", "PREGO", 1, "1", "KG"}};
        for (const Produto& p : produtos) {
            ExecutarFora(rtl::Format(
                "insert into produtos (id, acodproduto, acodempresa, adescricao, areferencia, icodforn, tipoproduto) "
                "values (%d, '%s', '01', '%s', 'REF%d', %d, '%s')",
                p.id, p.codigo, p.descricao, p.id, p.forn, p.tipo));
            ExecutarFora(rtl::Format(
                "insert into produtos_estoque (acodempresa, acodproduto, setor_id, nestoqatual) values ('01', '%s', "
                "1, 5)",
                p.codigo));
            if (p.unidade)
                ExecutarFora(rtl::Format("insert into produtos_unidades (acodproduto, unidade) values ('%s', '%s')",
                                         p.codigo, p.unidade));
        }
        // Supplier 4 is a valid addition, 2 is dropped for lack of a CNPJ, and 1 repeats the last
        // supplier of 000123. Rule 3 must therefore end with 1 and 4, once each.
        ExecutarFora("insert into produtos_fornecedores (acodproduto, acodfornecedor) values ('000123', 4)");
        ExecutarFora("insert into produtos_fornecedores (acodproduto, acodfornecedor) values ('000123', 2)");
        ExecutarFora("insert into produtos_fornecedores (acodproduto, acodfornecedor) values ('000123', 1)");
    }
    // Installs the global providers that the object reads while it works: company, product
    // context, logged user, configuration and message display. TearDown has to undo each of them,
    // since they outlive the fixture.
    void SetUp() override {
        SetProvedorEmpresaAtual({[] { return std::string("01"); }, [] { return std::string("SP"); }});
        ContextoProdutos().CodEmpresa = std::string("01");
        usuario_ = 1;
        // The function reads usuario_ when it is called, so a test changes the logged user by
        // assigning the field, even with a quotation already open. It captures this and must be
        // removed before the fixture is destroyed.
        SetProvedorUsuarioLogado([this] { return usuario_; });
        Config = std::make_unique<TConfig>(BancoPadrao(), TransacaoPadrao());
        Config->Carregar();
        // The company parameters of the database, as the program gives them.
        ajustes_ = TConfigCompras::Padrao();
        mensagens_.clear();
        // Messages are collected as "title: text" so that tests can compare them and none waits
        // for a person.
        pessoas::SetMostrarMensagem([this](const std::string& texto, const std::string& titulo,
                                           pessoas::TIconeMensagem) { mensagens_.push_back(titulo + ": " + texto); });
        // Each test starts from no quotation at all.
        for (const char* t :
             {"tbl_lorvane_log", "cotacao_forn", "cotacao_itens", "cotacao", "solicitacoes_compras_hist",
              "solicitacoes_compras", "log_sys", "cotacao_trava", "tbl_sequencias"})
            ExecutarFora(std::string("delete from ") + t);
    }
    // The rollback removes what is still pending. Quotations created automatically are already
    // committed, so they survive it, and that is why SetUp empties the tables before the next
    // test.
    void TearDown() override {
        Connection->Transaction().RollbackRetaining();
        pessoas::SetMostrarMensagem({});
        ContextoProdutos().CodEmpresa.reset();
        SetProvedorUsuarioLogado({});
        Config.reset();
        SetProvedorEmpresaAtual({});
    }
    // Renders a result set as one text, with | between columns and a line break between rows, so a
    // whole table can be compared at once. It reads in Connection's transaction and thus sees
    // unsaved commits too. Values are formatted by VarToStr: 2.5 appears as 2,5 and a date as
    // 20/12/2026. No rows give an empty text.
    static std::string Linhas(const std::string& sql) {
        db::Statement st(Connection->Database(), Connection->Transaction(), sql);
        st.Open();
        std::string out;
        while (st.Fetch()) {
            if (!out.empty()) out += "\n";
            for (int i = 0; i < st.ColumnCount(); ++i) out += (i ? "|" : "") + rtl::VarToStr(st.Value(i));
        }
        return out;
    }
    static void Executar(const std::string& sql) {
        db::Statement st(Connection->Database(), Connection->Transaction(), sql);
        st.Execute();
    }
    // The number of the one quotation there is.
    static int Numero() { return ValorPadrao("select max(codigo) from cotacao").AsInteger(); }
    // The change-log entries in the order they were written.
    static std::string Log() { return Linhas("select tablename, op_type, log_data from tbl_lorvane_log order by id"); }

    // Id handed out as the logged user; SetUp puts it back to 1, the supervisor.
    int usuario_ = 1;
    // Messages shown during the test, in order, each with its title in front.
    std::vector<std::string> mensagens_;
    TConfigCompras ajustes_;
};

// With no quotation open, a single call must create the header, the line and the supplier rows and
// commit them. Later calls must find that same quotation again.
TEST_F(CotacaoObjetoTest, AutomaticaCriaACotacaoComLinhaECandidatosEDepoisUsaAMesma) {
    TCotacao cot(&Connection->Database(), &Connection->Transaction(), ajustes_);
    cot.IncluirItemCotacaoAutomatica("000123", "JOAO", "URGENTE", 2.5);
    EXPECT_EQ(ValorFora("select count(*) from cotacao").AsInteger(), 1) << "committed";
    // The number is 1 because SetUp emptied both cotacao and tbl_sequencias.
    EXPECT_EQ(Linhas("select codigo, descricao, status, acodempresa, ganhadores_definidos from cotacao"),
              "1|COTAÇÃO INICIADA AUTOMATICAMENTE|A|01|F");
    const rtl::TDateTime termino = ValorFora("select data_termino from cotacao").AsDateTime();
    // A TDateTime counts days in its whole part, so the casts drop the time of day and leave today
    // plus the 10 days of dias_validade_cotacao.
    EXPECT_EQ(static_cast<int>(termino), static_cast<int>(rtl::Date()) + 10);
    EXPECT_EQ(Linhas("select num_item, acodproduto, adescricao, areferencia, aunidade, qtde, solicitador, aobservacao "
                     "from cotacao_itens"),
              "1|000123|PARAFUSO|REF1|UN|2,5|JOAO|URGENTE");
    // Rule 3: the last supplier and the product's suppliers, each once, only with CNPJ and e-mail.
    EXPECT_EQ(Linhas("select cod_fornecedor from cotacao_forn order by cod_fornecedor"), "1\n4");

    // The row ids are generated, so they are read back to build the expected log entries.
    const std::string cotacaoId = Linhas("select row_id from cotacao");
    const std::string itemId = Linhas("select row_id from cotacao_itens");
    const std::string log = Log();
    EXPECT_NE(log.find("COTACAO|I|{\"cotacao_id\":" + cotacaoId +
                       ",\"status\":\"A\",\"num_cotacao\":1,"
                       "\"descricao\":\"COTA\\u00c7\\u00c3O INICIADA AUTOMATICAMENTE\""),
              std::string::npos)
        << log;
    // The log states the quantity as a whole number with halves going to the even side: 2.5
    // becomes 2, while the table keeps 2,5.
    EXPECT_NE(log.find("COTACAO_ITENS|I|{\"cotacao_item_id\":" + itemId + ",\"cotacao_id\":" + cotacaoId +
                       ",\"num_cotacao\":1,\"num_item\":\"1\",\"acodproduto\":\"000123\",\"qtde\":2,"
                       "\"aunidade\":\"UN\",\"aobservacao\":\"URGENTE\"}"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\"cotacao_item_id\":" + itemId +
                       ",\"num_cotacao\":1,\"num_item\":\"1\",\"acgc\":"
                       "\"11111111000111\"}"),
              std::string::npos)
        << log;
    // The entries follow the structure of the quotation: header, line, then one for supplier 1 and
    // one for supplier 4.
    EXPECT_EQ(Linhas("select tablename, op_type from tbl_lorvane_log order by id"),
              "COTACAO|I\nCOTACAO_ITENS|I\nCOTACAO_FORN|I\nCOTACAO_FORN|I");

    // A second product: the same quotation, line 2.
    cot.IncluirItemCotacaoAutomatica("000124", "JOAO", "", 1);
    EXPECT_EQ(Linhas("select c.codigo, ci.num_item, ci.acodproduto from cotacao_itens ci join cotacao c on "
                     "(c.row_id = ci.cotacao_id) order by ci.num_item"),
              "1|1|000123\n1|2|000124");
    // The product already quoted: nothing changes, no entry.
    const std::string antes = Log();
    cot.IncluirItemCotacaoAutomatica("000123", "MARIA", "", 9);
    EXPECT_EQ(Log(), antes);
    EXPECT_EQ(Linhas("select qtde from cotacao_itens where acodproduto = '000123'"), "2,5");
}

TEST_F(CotacaoObjetoTest, AutomaticaRecusaServicoEProdutoDesconhecidoSemGravarNada) {
    TCotacao cot(&Connection->Database(), &Connection->Transaction(), ajustes_);
    struct Caso {
        const char* produto;
        const char* mensagem;
    } casos[] = {{"000126",
                  "O item informado não pode ser adicionado à cotação, pois não é uma mercadoria. Código do produto: "
                  "000126"},
                 {"999999", "Não é possível incluir item para na cotação. Produto não cadastrado: 999999"}};
    // The same object serves both cases, so it must remain usable after the first refusal.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.produto);
        try {
            cot.IncluirItemCotacaoAutomatica(c.produto, "JOAO", "", 1);
            ADD_FAILURE() << "accepted";
        } catch (const core::ERecNotFoundError& e) {
            EXPECT_EQ(std::string(e.what()), c.mensagem);
        }
        // Two views are needed: the outside one would miss a header left uncommitted, and the
        // inside one shows that the refusal also cleaned its own transaction.
        EXPECT_EQ(ValorFora("select count(*) from cotacao").AsInteger(), 0);
        EXPECT_EQ(ValorPadrao("select count(*) from cotacao").AsInteger(), 0) << "rolled back";
    }
}

TEST_F(CotacaoObjetoTest, ChecagensDaLinhaComOProdutoNaMensagem) {
    TCotacao cot(&Connection->Database(), &Connection->Transaction(), ajustes_);
    cot.IncluirItemCotacaoAutomatica("000123", "JOAO", "", 1);
    // The automatic inclusion works on the database; opening by number loads the header, lines and
    // suppliers into the datasets edited below.
    ASSERT_TRUE(cot.AbrirPorCodigo(Numero()));
    // Cleared so that the final check speaks of the refusals in this test: they must arrive as
    // exceptions and not as messages.
    mensagens_.clear();

    // A product without a purchase unit.
    cot.cdsItens.Append();
    cot.cdsItens.FieldByName("acodproduto").SetAsString("000125");
    try {
        cot.cdsItens.Post();
        ADD_FAILURE() << "posted";
    } catch (const core::EValidationError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Produto: 000125 (REF3) - ARRUELA\r\nDetalhes: A unidade de compra no cadastro do produto deve ser "
                  "informada.");
    }
    // A refused Post leaves the new row in the dataset, so it has to be cancelled before the next
    // Append.
    cot.cdsItens.Cancel();

    // Quantity zero is refused by the field.
    cot.cdsItens.Append();
    cot.cdsItens.FieldByName("acodproduto").SetAsString("000124");
    // The value is refused on assignment, before any Post, unlike the missing purchase unit above,
    // which shows up on posting.
    EXPECT_THROW(cot.cdsItens.FieldByName("qtde").SetValue(rtl::Variant(0.0)), core::EValidationError);
    cot.cdsItens.Cancel();

    // An unknown product code is refused by the field.
    cot.cdsItens.Append();
    EXPECT_THROW(cot.cdsItens.FieldByName("acodproduto").SetAsString("999999"), core::EValidationError);
    cot.cdsItens.Cancel();

    // The product already has a line: the cursor goes to it, in edit.
    cot.cdsItens.Append();
    cot.cdsItens.FieldByName("acodproduto").SetAsString("000123");
    try {
        cot.cdsItens.Post();
        ADD_FAILURE() << "posted";
    } catch (const core::EValidationError& e) {
        EXPECT_EQ(std::string(e.what()), "Produto: 000123 (REF1) - PARAFUSO\r\nDetalhes: Já consta na cotação.");
    }
    EXPECT_EQ(cot.cdsItens.State(), db::dsEdit);
    EXPECT_EQ(cot.cdsItens.RecordCount(), 1);
    EXPECT_EQ(cot.cdsItens.FieldByName("num_item").AsInteger(), 1);
    EXPECT_TRUE(mensagens_.empty());
}

TEST_F(CotacaoObjetoTest, SoOSupervisorExcluiLinhasEFornecedores) {
    TCotacao cot(&Connection->Database(), &Connection->Transaction(), ajustes_);
    cot.IncluirItemCotacaoAutomatica("000123", "JOAO", "", 1);
    ASSERT_TRUE(cot.AbrirPorCodigo(Numero()));
    // Changed after the quotation was opened: the right to delete is judged at the moment of each
    // deletion.
    usuario_ = 2;
    EXPECT_THROW(cot.cdsFornecedores.Delete(), rtl::EAbort);
    EXPECT_THROW(cot.cdsItens.Delete(), rtl::EAbort);
    EXPECT_THROW(cot.cdsDados.Delete(), rtl::EAbort) << "the quotation's first line stops the deletion";
    EXPECT_EQ(mensagens_, std::vector<std::string>(
                              3, "Controle de Acesso: Acesso Negado! Somente o supervisor tem acesso a essa opção."));
    EXPECT_EQ(cot.cdsItens.RecordCount(), 1);
    EXPECT_EQ(cot.cdsFornecedores.RecordCount(), 2);

    // The supervisor deletes a supplier row: history in the system log and a change-log entry.
    usuario_ = 1;
    // Returns the whole batch to its stored state after the stopped deletions, so that the
    // supervisor starts from two suppliers again.
    cot.cdsDados.CancelUpdates();
    ASSERT_EQ(cot.cdsFornecedores.RecordCount(), 2);
    cot.cdsFornecedores.First();
    cot.cdsFornecedores.Delete();
    // A deletion in the supplier dataset counts as a pending change of the header dataset, and
    // that is how Gravar, called on the quotation, comes to write it.
    EXPECT_GT(cot.cdsDados.ChangeCount(), 0);
    cot.Gravar();
    EXPECT_EQ(Linhas("select cod_fornecedor from cotacao_forn"), "4");
    // The format %.9d pads with zeros to nine digits, so quotation 1 is searched for as 000000001.
    EXPECT_NE(Linhas("select observacoes from log_sys")
                  .find(rtl::Format("Fornecedor da cotação N°: %.9d, excluído. Fornecedor: 000001-FORN UM", Numero())),
              std::string::npos);
    EXPECT_NE(Log().find("COTACAO_FORN|D|{\"cotacao_forn_id\":"), std::string::npos);
}

TEST_F(CotacaoObjetoTest, MudancaDeStatusGravaSoOStatusNoLog) {
    TCotacao cot(&Connection->Database(), &Connection->Transaction(), ajustes_);
    cot.IncluirItemCotacaoAutomatica("000123", "JOAO", "", 1);
    ASSERT_TRUE(cot.AbrirPorCodigo(Numero()));
    // Removes the entries left by the creation, so that the exact comparison below sees just what
    // AlterarStatus writes.
    ExecutarFora("delete from tbl_lorvane_log");
    Connection->Transaction().CommitRetaining();
    cot.AlterarStatus("E");
    EXPECT_EQ(cot.GetStatus(), "E");
    EXPECT_EQ(Linhas("select status from cotacao"), "E");
    const std::string id = Linhas("select row_id from cotacao");
    EXPECT_EQ(Log(), "COTACAO_STATUS|U|{\"cotacao_id\":" + id + ",\"num_cotacao\":" + std::to_string(Numero()) +
                         ",\"status\":\"E\"}");

    // A change of a line's remark only: the quotation's entry and none for the line.
    Connection->Transaction().CommitRetaining();
    ExecutarFora("delete from tbl_lorvane_log");
    cot.cdsItens.Edit();
    cot.cdsItens.FieldByName("aobservacao").SetAsString("OUTRA");
    cot.Gravar();
    const std::string log = Log();
    // Ten characters cover COTACAO|U| with its separators, which tells the header entry from
    // COTACAO_ITENS and COTACAO_STATUS.
    EXPECT_EQ(log.substr(0, 10), "COTACAO|U|") << log;
    EXPECT_EQ(log.find("COTACAO_ITENS"), std::string::npos) << log;

    // A quantity change: the line's entry with the new quantity, halves to even.
    Connection->Transaction().CommitRetaining();
    ExecutarFora("delete from tbl_lorvane_log");
    cot.cdsItens.Edit();
    // 3.5 is logged as 4. Together with 2.5 logged as 2 this fixes the rounding to even: always
    // rounding up would have given 3 there, and truncating would give 3 here.
    cot.cdsItens.FieldByName("qtde").SetValue(rtl::Variant(3.5));
    cot.Gravar();
    EXPECT_NE(Log().find("COTACAO_ITENS|U|"), std::string::npos);
    EXPECT_NE(Log().find("\"qtde\":4,\"aunidade\":\"UN\"}"), std::string::npos) << Log();
}

TEST_F(CotacaoObjetoTest, UmaEntradaDeLogQueFalhaDesfazAGravacaoInteira) {
    // A quotation without description: its change-log entry cannot be written.
    ExecutarFora(
        "insert into cotacao (row_id, codigo, descricao, status, acodempresa, datahora, data_termino) values "
        "(50, 7, null, 'A', '01', '2026-12-01', '2026-12-20')");
    Connection->Transaction().CommitRetaining();
    TCotacao cot(&Connection->Database(), &Connection->Transaction(), ajustes_);
    // Localizar takes the row_id, here 50, whereas AbrirPorCodigo takes the number, here 7.
    ASSERT_TRUE(cot.Localizar(rtl::Variant(50)));
    // The batch mixes a new line with a changed header date, so the failure has writes in several
    // tables to undo.
    cot.cdsItens.Append();
    cot.cdsItens.FieldByName("acodproduto").SetAsString("000124");
    cot.cdsItens.Post();
    cot.cdsDados.Edit();
    cot.cdsDados.FieldByName("data_termino").SetValue(rtl::Variant::FromDate(rtl::EncodeDate(2026, 12, 30)));
    // The failure reaches the user as one message and the caller as EAbort, with the text kept in
    // UltimoErro.
    EXPECT_THROW(cot.Gravar(), rtl::EAbort);
    EXPECT_FALSE(cot.UltimoErro().empty());
    EXPECT_EQ(mensagens_.size(), 1u);
    EXPECT_GT(cot.cdsDados.ChangeCount(), 0) << "the batch stays pending";
    EXPECT_EQ(ValorPadrao("select count(*) from cotacao_itens").AsInteger(), 0);
    EXPECT_EQ(ValorPadrao("select count(*) from cotacao_forn").AsInteger(), 0);
    EXPECT_EQ(ValorPadrao("select count(*) from tbl_lorvane_log").AsInteger(), 0);
    // Read in Connection's own transaction, before any rollback by the test: the old date shows
    // that Gravar itself undid its writes.
    EXPECT_EQ(Linhas("select data_termino from cotacao"), "20/12/2026");
    EXPECT_EQ(ValorPadrao("select count(*) from solicitacoes_compras_hist").AsInteger(), 0);
}

TEST_F(CotacaoObjetoTest, LinhasRepetidasSaoRemovidasAoAbrir) {
    ExecutarFora(
        "insert into cotacao (row_id, codigo, descricao, status, acodempresa, datahora, data_termino) values "
        "(60, 8, 'X', 'A', '01', '2026-12-01', '2026-12-20')");
    for (int i = 1; i <= 3; ++i)
        ExecutarFora(
            rtl::Format("insert into cotacao_itens (row_id, cotacao_id, num_item, acodproduto, aunidade, "
                        "qtde) values (%d, 60, %d, '000123', 'UN', 1)",
                        600 + i, i));
    Connection->Transaction().CommitRetaining();
    TCotacao cot(&Connection->Database(), &Connection->Transaction(), ajustes_);
    ASSERT_TRUE(cot.Localizar(rtl::Variant(60)));
    // Opening already leaves one line in the dataset; Gravar then carries the removal into the
    // table.
    EXPECT_EQ(cot.cdsItens.RecordCount(), 1);
    cot.Gravar();
    EXPECT_EQ(Linhas("select count(*) from cotacao_itens"), "1");
}

TEST_F(CotacaoObjetoTest, LinhaEnviadaColocaASolicitacaoEmProcessoEExcluidaAReabre) {
    ExecutarFora(
        "insert into solicitacoes_compras (id, codigo, status, status_aprov, qtde, codigo_produto, acodempresa) "
        "values (1, 1, 'A', 'A', 4, '000123', '01')");
    Connection->Transaction().CommitRetaining();
    TCotacao cot(&Connection->Database(), &Connection->Transaction(), ajustes_);
    cot.IncluirItemCotacaoAutomatica("000123", "JOAO", "", 1);
    EXPECT_EQ(Linhas("select status from solicitacoes_compras"), "P");
    // The request asks for 4 and the call passes 1; the line must keep the 1.
    EXPECT_EQ(Linhas("select qtde from cotacao_itens"), "1") << "the quantity sent, set after the lookup";
    EXPECT_NE(Linhas("select observacoes from solicitacoes_compras_hist")
                  .find(rtl::Format("Inclusão na cotação No.: %.9d", Numero())),
              std::string::npos);

    // Removing a line reopens its request when the quotation still has status A: the request
    // returns to A with a history note. With status E the request stays in P and no note is
    // written.
    struct Caso {
        const char* statusCotacao;
        const char* statusSolicitacao;
        bool historico;
    } casos[] = {{"E", "P", false}, {"A", "A", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.statusCotacao);
        Executar(std::string("update cotacao set status = '") + c.statusCotacao + "'");
        Executar("update solicitacoes_compras set status = 'P'");
        // Reopened in each pass so that the datasets hold the status just written by the update.
        ASSERT_TRUE(cot.AbrirPorCodigo(Numero()));
        cot.cdsItens.Delete();
        cot.Gravar();
        EXPECT_EQ(Linhas("select status from solicitacoes_compras"), c.statusSolicitacao);
        EXPECT_EQ(Linhas("select observacoes from solicitacoes_compras_hist")
                          .find(rtl::Format("Item removido da cotação No.: %.9d", Numero())) != std::string::npos,
                  c.historico);
        // Brings the deleted line back for the next case and undoes the status updates. This works
        // because Gravar does not commit.
        Connection->Transaction().RollbackRetaining();
    }
}

TEST_F(CotacaoObjetoTest, FornecedoresDatasEStatusFechado) {
    TCotacao cot(&Connection->Database(), &Connection->Transaction(), ajustes_);
    cot.IncluirItemCotacaoAutomatica("000124", "JOAO", "", 1);
    ASSERT_TRUE(cot.AbrirPorCodigo(Numero()));
    ASSERT_EQ(cot.cdsFornecedores.RecordCount(), 1) << "rule 3: the last supplier only";

    // An unknown supplier clears the row and says so, without raising.
    cot.cdsFornecedores.Append();
    cot.cdsFornecedores.FieldByName("cod_fornecedor").SetValue(rtl::Variant(99));
    EXPECT_TRUE(cot.cdsFornecedores.FieldByName("cod_fornecedor").IsNull());
    EXPECT_EQ(mensagens_, std::vector<std::string>{"Fornecedor: Fornecedor não cadastrado!"});
    // A supplier without CNPJ cannot be asked.
    cot.cdsFornecedores.FieldByName("cod_fornecedor").SetValue(rtl::Variant(2));
    try {
        cot.cdsFornecedores.Post();
        ADD_FAILURE() << "posted";
    } catch (const core::EValidationError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Não é possível incluir um fornecedor na cotação se este não tiver CNPJ e email cadastrados");
    }
    // The refused row is still being inserted, so a valid supplier can be put in its place and
    // posted without another Append.
    cot.cdsFornecedores.FieldByName("cod_fornecedor").SetValue(rtl::Variant(1));
    // Supplier 1 has a CNPJ of 14 digits, which the mask punctuates for display; its 0 part keeps
    // the punctuation out of the value.
    EXPECT_EQ(cot.cdsFornecedores.FieldByName("cpf_cnpj").EditMask(), "##.###.###/####-##;0; ");
    cot.cdsFornecedores.Post();

    // The end date before the start is refused.
    cot.cdsDados.Edit();
    cot.cdsDados.FieldByName("data_termino").SetValue(rtl::Variant::FromDate(rtl::Date() - 1));
    // The two dates are compared on Post, so the assignment above goes through.
    EXPECT_THROW(cot.cdsDados.Post(), core::EValidationError);
    cot.cdsDados.Cancel();

    // A finished quotation takes no supplier and cannot be deleted.
    cot.AlterarStatus("F");
    EXPECT_THROW(cot.cdsFornecedores.Append(), core::EValidationError);
    // The logged user is the supervisor, so this refusal comes from the finished status: a
    // validation error and not the EAbort of denied access.
    EXPECT_THROW(cot.cdsDados.Delete(), core::EValidationError);
}

TEST_F(CotacaoObjetoTest, SupervisorExcluiACotacaoInteira) {
    TCotacao cot(&Connection->Database(), &Connection->Transaction(), ajustes_);
    cot.IncluirItemCotacaoAutomatica("000123", "JOAO", "", 1);
    ASSERT_TRUE(cot.AbrirPorCodigo(Numero()));
    // Number and row id are read now because after the deletion there is no row left to take them
    // from.
    const int numero = Numero();
    const std::string id = Linhas("select row_id from cotacao");
    ExecutarFora("delete from tbl_lorvane_log");
    Connection->Transaction().CommitRetaining();
    cot.cdsDados.Delete();
    cot.Gravar();
    EXPECT_EQ(Linhas("select count(*) from cotacao"), "0");
    EXPECT_EQ(Linhas("select count(*) from cotacao_itens"), "0");
    EXPECT_EQ(Linhas("select count(*) from cotacao_forn"), "0");
    // Dependents go first: both suppliers, then the line, and the header last, the reverse of the
    // order seen on creation.
    EXPECT_EQ(Linhas("select tablename, op_type from tbl_lorvane_log order by id"),
              "COTACAO_FORN|D\nCOTACAO_FORN|D\nCOTACAO_ITENS|D\nCOTACAO|D");
    EXPECT_NE(Log().find("COTACAO|D|{\"cotacao_id\":" + id + ",\"num_cotacao\":" + std::to_string(numero) + "}"),
              std::string::npos)
        << Log();
    // Deleting the header leaves two notes that differ in the "N°: " before the number. Neither
    // search text is contained in the other, so both notes must be there.
    const std::string sistema = Linhas("select observacoes from log_sys order by id");
    EXPECT_NE(sistema.find(rtl::Format("Cotação excluída: N°: %.9d-COTAÇÃO INICIADA AUTOMATICAMENTE", numero)),
              std::string::npos)
        << sistema;
    EXPECT_NE(sistema.find(rtl::Format("Cotação excluída: %.9d-COTAÇÃO INICIADA AUTOMATICAMENTE", numero)),
              std::string::npos);
    EXPECT_NE(sistema.find("Item da cotação excluído: 000123-PARAFUSO"), std::string::npos);
}

// Two threads act as stations adding the same products at once. Six calls in total must end in one
// open quotation with three lines, however the two interleave.
TEST_F(CotacaoObjetoTest, DuasEstacoesAoMesmoTempoUmaCotacaoCadaProdutoUmaVez) {
    // Merchandise with a purchase unit, so that a failure here comes from the concurrency and not
    // from a rule about the product.
    const std::vector<std::string> produtos = {"000123", "000124", "000127"};
    std::atomic<int> falhas{0};
    // Station 0 adds the products in list order and station 1 starts from the second: 000124,
    // 000127, 000123. They thus compete for the quotation and meet on the products in different
    // orders. Each has its own connection and its own TCotacao; just the settings and the product
    // list are shared.
    auto estacao = [&](int ordem) {
        try {
            auto conexao = teste::NovaConexao(Db().Name());
            TCotacao cot(&conexao->Database(), &conexao->Transaction(), ajustes_);
            for (std::size_t i = 0; i < produtos.size(); ++i)
                cot.IncluirItemCotacaoAutomatica(produtos[(i + ordem) % produtos.size()], "E", "", 1);
        } catch (const std::exception& e) {
            ++falhas;
            ADD_FAILURE() << e.what();
        }
    };
    std::thread a(estacao, 0), b(estacao, 1);
    // Both threads must finish before the checks, and before the locals they hold by reference go
    // out of scope.
    a.join();
    b.join();
    EXPECT_EQ(falhas.load(), 0);
    EXPECT_EQ(ValorFora("select count(*) from cotacao where status in ('A','E') and acodempresa = '01'").AsInteger(),
              1);
    EXPECT_EQ(Linhas("select acodproduto, count(*) from cotacao_itens group by 1 order by 1"),
              "000123|1\n000124|1\n000127|1");
}

}  // namespace
}  // namespace brevanto
