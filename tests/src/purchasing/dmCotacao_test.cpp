#include "purchasing/dmCotacao.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ConexaoTeste.h"
#include "brevanto/uObjetosGlobais.h"

namespace brevanto {
namespace {

class CotacaoConsultasTest : public teste::ConexaoTest {
protected:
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
        ExecutarFora("insert into fornecedores_classes (id, fornecedor_id, classe_id) values (1, 4, 7)");
        ExecutarFora("insert into fornecedores_classes (id, fornecedor_id, classe_id) values (2, 1, 7)");
        ExecutarFora("insert into fornecedores_classes (id, fornecedor_id, classe_id) values (3, 3, 7)");
        ExecutarFora("insert into fornecedores_classes (id, fornecedor_id, classe_id) values (4, 2, 8)");
    }
    void SetUp() override {
        SetProvedorEmpresaAtual({[] { return std::string("01"); }, [] { return std::string("SP"); }});
    }
    void TearDown() override {
        Connection->Transaction().RollbackRetaining();
        SetProvedorEmpresaAtual({});
    }
    static void Executar(const std::string& sql) {
        db::Statement st(Connection->Database(), Connection->Transaction(), sql);
        st.Execute();
    }
};

TEST(CotacaoTextos, RegrasDeFornecedoresCandidatos) {
    EXPECT_EQ(TCotacao::SQLFornecedoresAutomaticos(0), "");
    EXPECT_EQ(TCotacao::SQLFornecedoresAutomaticos(8), "");
    EXPECT_EQ(TCotacao::SQLFornecedoresAutomaticos(1),
              "select\r\n icodforn acodfornecedor\r\nfrom\r\n produtos p\r\n"
              " inner join fornecedor f on (p.icodforn = f.acodfornecedor)\r\n"
              "where acodproduto = :acodproduto and f.acgc is not null and f.aemail is not null");
    EXPECT_EQ(TCotacao::SQLFornecedoresAutomaticos(3),
              "with forn as\r\n  (select\r\n   p.icodforn acodfornecedor\r\n  from\r\n   produtos p\r\n"
              "   inner join fornecedor f on (p.icodforn = f.acodfornecedor)\r\n"
              "   where acodproduto = :acodproduto and f.acgc is not null and f.aemail is not null\r\n"
              "  union\r\n  select\r\n   pf.acodfornecedor\r\n  from\r\n   produtos p\r\n"
              "   inner join produtos_fornecedores pf on (p.acodproduto = pf.acodproduto)\r\n"
              "  where p.acodproduto = :acodproduto \r\n  )\r\n"
              "select distinct fn.* from forn fn inner join fornecedor f on (fn.acodfornecedor = f.acodfornecedor) "
              "where f.acgc is not null and f.aemail is not null");
    for (int regra = 1; regra <= 7; ++regra) {
        SCOPED_TRACE(regra);
        const std::string sql = TCotacao::SQLFornecedoresAutomaticos(regra);
        EXPECT_NE(sql.find(":acodproduto"), std::string::npos);
        EXPECT_NE(sql.find("f.acgc is not null and f.aemail is not null"), std::string::npos);
    }
}

TEST_F(CotacaoConsultasTest, CandidatosSoComCnpjEEmailECadaUmUmaVez) {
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
        auto achados = TCotacao::FornecedoresAutomaticos(c.produto, c.regra);
        std::sort(achados.begin(), achados.end());
        EXPECT_EQ(achados, c.esperado);
    }
    // Last supplier and class together: supplier 1 comes from both sources and is proposed once.
    auto uniao = TCotacao::FornecedoresAutomaticos("000123", 5);
    std::sort(uniao.begin(), uniao.end());
    EXPECT_EQ(uniao, (std::vector<std::int32_t>{1, 4}));
}

TEST_F(CotacaoConsultasTest, CotacaoAbertaDaEmpresaAtualMenorNumeroPrimeiro) {
    EXPECT_EQ(TCotacao::ObterCotacaoAberta(), 0);
    Executar(
        "insert into cotacao (row_id, codigo, status, acodempresa, data_termino) values (1, 3, 'A', '02', "
        "'2026-12-31')");
    EXPECT_EQ(TCotacao::ObterCotacaoAberta(), 0) << "another company's quotation is not this one's";
    Executar(
        "insert into cotacao (row_id, codigo, status, acodempresa, data_termino) values (2, 9, 'E', '01', "
        "'2026-12-31')");
    Executar(
        "insert into cotacao (row_id, codigo, status, acodempresa, data_termino) values (3, 5, 'A', '01', "
        "'2026-12-31')");
    Executar(
        "insert into cotacao (row_id, codigo, status, acodempresa, data_termino) values (4, 1, 'F', '01', "
        "'2026-12-31')");
    EXPECT_EQ(TCotacao::ObterCotacaoAberta(), 5);

    EXPECT_FALSE(TCotacao::ProdutoEmCotacaoAberta("000123"));
    Executar(
        "insert into cotacao_itens (row_id, cotacao_id, num_item, acodproduto, qtde) values (10, 4, 1, '000123', 1)");
    EXPECT_FALSE(TCotacao::ProdutoEmCotacaoAberta("000123")) << "a finished quotation is not open";
    Executar(
        "insert into cotacao_itens (row_id, cotacao_id, num_item, acodproduto, qtde) values (11, 2, 1, '000123', 1)");
    EXPECT_TRUE(TCotacao::ProdutoEmCotacaoAberta("000123"));
}

TEST_F(CotacaoConsultasTest, QuantidadeDasSolicitacoesAbertasAprovadas) {
    EXPECT_EQ(TCotacao::QtdeSolicitacoesAprovadas("000123"), 0);
    int id = 0;
    for (const char* linha : {"'A', 'A', 2.5", "'A', 'A', 1", "'P', 'A', 10", "'A', 'N', 20"}) {
        const std::string n = std::to_string(++id);
        Executar(
            "insert into solicitacoes_compras (id, codigo, status, status_aprov, qtde, codigo_produto, "
            "acodempresa) values (" +
            n + ", " + n + ", " + linha + ", '000123', '01')");
    }
    EXPECT_DOUBLE_EQ(TCotacao::QtdeSolicitacoesAprovadas("000123"), 3.5);
}

}  // namespace
}  // namespace brevanto
