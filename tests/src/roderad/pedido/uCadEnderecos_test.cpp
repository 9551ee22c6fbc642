// The delivery-address registration rules on a real database: the fields a
// CEP and a city fill, the Ok checks in order and the reuse of an equal row.
#include "roderad/pedido/uCadEnderecos.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "brevanto/dmCEPS.h"
#include "db/Firebird.h"
#include "support/TestDatabase.h"

namespace roderad::teste {
namespace {

// The committed rows are shared by the whole suite, while each test works in a connection and
// transaction of its own. No test commits its transaction, so the rows inserted below are not kept
// through a commit.
class CadEnderecosTest : public testsupport::DatabaseTest {
protected:
    // A static function here hides the base one, and the test framework calls only this one, so
    // the base setup has to be called explicitly, and before Db() is used.
    static void SetUpTestSuite() {
        testsupport::DatabaseTest::SetUpTestSuite();
        auto d = Db().Connect();
        db::Transaction tx(*d);
        // Two cities belong to state 26 and one to state 23, so a test can name a registered city
        // or municipality under the wrong state. Address 700 matches Valido() except that its
        // reference point is NULL.
        for (const char* sql : {
                 "insert into cidade (cidade_cod_ibge, cidade_descricao, uf_cod_ibge) values ('2611606', 'RECIFE', 26)",
                 "insert into cidade (cidade_cod_ibge, cidade_descricao, uf_cod_ibge) values ('2609600', 'OLINDA', 26)",
                 "insert into cidade (cidade_cod_ibge, cidade_descricao, uf_cod_ibge) "
                 "values ('2304400', 'FORTALEZA', 23)",
                 "insert into ceps_ce (acep, tipo, alogradouro, nome_bairro, nome_cidade, auf, cod_municipio) "
                 "values ('50000000', 'RUA', 'DO SOL', 'CENTRO', 'RECIFE', 'PE', '2611606')",
                 "insert into enderecos (id, cod_pais, acep, aendereco, acidade, abairro, nnumero, cod_municipio, "
                 "auf, aponto_referencia) values (700, '1058', '50000000', 'RUA DO SOL', 'RECIFE', 'CENTRO', 10, "
                 "'2611606', 'PE', NULL)",
             })
            d->ExecuteImmediate(tx, sql);
        // The tests read through other connections, which would not see these rows while they were
        // uncommitted.
        tx.Commit();
    }
    void SetUp() override {
        banco = Db().Connect();
        tx = std::make_unique<db::Transaction>(*banco);
    }
    void TearDown() override {
        // The transaction was built on the connection, so it has to go first.
        tx.reset();
        banco.reset();
    }
    // Passes every check as it stands, so a case that changes one field shows the effect of that
    // field alone. The country code and the reference point stay at their defaults.
    static TEnderecoCadastro Valido() {
        TEnderecoCadastro e;
        e.descricao = "CASA";
        e.acep = "50000000";
        e.aendereco = "RUA DO SOL";
        e.acidade = "RECIFE";
        e.abairro = "CENTRO";
        e.auf = "PE";
        e.codMunicipio = "2611606";
        e.nnumero = "10";
        return e;
    }
    std::unique_ptr<db::Database> banco;
    std::unique_ptr<db::Transaction> tx;
};

TEST_F(CadEnderecosTest, CepPreencheOEndereco) {
    // No postal-code web service in these tests: the lookup given answers nothing.
    std::vector<std::string> consultados;
    // Records each code it is asked for and returns a null pointer, which stands for nothing
    // found.
    auto semWeb = [&](const std::string& cep) {
        consultados.push_back(cep);
        return std::shared_ptr<core::ICepInfo>();
    };
    TEnderecoCadastro e;
    e.acep = "50000000";
    AplicarCepCadastro(*banco, *tx, e, semWeb);
    EXPECT_EQ(e.aendereco, "RUA DO SOL");
    EXPECT_EQ(e.abairro, "CENTRO");
    EXPECT_EQ(e.acidade, "RECIFE");
    EXPECT_EQ(e.auf, "PE");
    EXPECT_EQ(e.codMunicipio, "2611606");
    EXPECT_EQ(e.codPais, "1058");
    EXPECT_TRUE(consultados.empty());
    // The same object is used again on purpose: its fields still hold the values of the first
    // code, so the check below proves they are cleared.
    e.acep = "50999999";  // not registered
    AplicarCepCadastro(*banco, *tx, e, semWeb);
    // The joined text is empty only if all six fields are.
    EXPECT_EQ(e.aendereco + e.abairro + e.acidade + e.auf + e.codMunicipio + e.codPais, "");
    EXPECT_EQ(consultados, std::vector<std::string>{"50999999"}) << "the unknown code goes to the lookup given";
}

TEST_F(CadEnderecosTest, CidadeDaOCodigoIbge) {
    TEnderecoCadastro e;
    e.auf = "PE";
    e.acidade = "OLINDA";
    AplicarCidadeCadastro(*banco, *tx, e);
    EXPECT_EQ(e.codMunicipio, "2609600");
    // The code 2609600 is still in the field from the first call, so an unmatched city must clear
    // it and not merely leave it alone.
    e.auf = "CE";  // no OLINDA in that state
    AplicarCidadeCadastro(*banco, *tx, e);
    EXPECT_EQ(e.codMunicipio, "");
}

TEST_F(CadEnderecosTest, ConferenciasDoOk) {
    // Empty erro and campo mean the address is accepted. The change is a plain function pointer,
    // so the lambdas can capture nothing.
    struct Caso {
        const char* nome;
        void (*mudar)(TEnderecoCadastro&);
        const char* erro;
        const char* campo;
    };
    // The name limit counts characters: CASA passes with four, while LÁR is refused though it
    // takes four bytes in UTF-8. Some changes break more than one rule, and the text expected
    // shows which check comes first: state CE also disagrees with municipality 2611606, yet the
    // CEP is reported.
    const Caso casos[] = {
        {"valid", [](TEnderecoCadastro&) {}, "", ""},
        {"name of 3", [](TEnderecoCadastro& e) { e.descricao = "LAR"; },
         "Informe um nome válido para o local e tente novamente.", "descricao"},
        {"name of 3 accented", [](TEnderecoCadastro& e) { e.descricao = "LÁR"; },
         "Informe um nome válido para o local e tente novamente.", "descricao"},
        {"CEP of another state", [](TEnderecoCadastro& e) { e.auf = "CE"; },
         "CEP inválido ou incompativel com a UF informada. Digite-o corretamente.", "cep"},
        {"blank UF", [](TEnderecoCadastro& e) { e.auf = ""; }, "UF não informada. Informe corretamente.", "uf"},
        {"blank city", [](TEnderecoCadastro& e) { e.acidade = ""; },
         "Cidade não informada, verifique e tente novamente", "cidade"},
        {"unknown city", [](TEnderecoCadastro& e) { e.acidade = "ATLANTIDA"; },
         "Cidade inválida, verifique e tente novamente", "cidade"},
        {"unknown municipality", [](TEnderecoCadastro& e) { e.codMunicipio = "2699999"; }, "Município não encontrado.",
         "municipio"},
        {"municipality of another state", [](TEnderecoCadastro& e) { e.codMunicipio = "2304400"; },
         "O município não corresponde a UF informada.", "municipio"},
        {"abroad code skips the municipality", [](TEnderecoCadastro& e) { e.codMunicipio = "9999999"; }, "", ""},
        {"blank district", [](TEnderecoCadastro& e) { e.abairro = " "; }, "Bairro não informado. Informe corretamente.",
         "bairro"},
        {"blank street", [](TEnderecoCadastro& e) { e.aendereco = ""; },
         "Logradouro não informado. Informe corretamente.", "endereco"},
        {"number 0", [](TEnderecoCadastro& e) { e.nnumero = "0"; }, "", ""},
        {"no number", [](TEnderecoCadastro& e) { e.nnumero = ""; },
         "Número do endereço não preenchido. Informe corretamente, preenchendo pelo menos com 0(zero).", "numero"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh copy for each case keeps one change from reaching the next.
        TEnderecoCadastro e = Valido();
        c.mudar(e);
        std::string erro, campo;
        try {
            ValidarEnderecoCadastro(*banco, *tx, e, &campo);
        } catch (const std::exception& ex) {
            erro = ex.what();
        }
        EXPECT_EQ(erro, c.erro);
        EXPECT_EQ(campo, c.campo);
    }
}

TEST_F(CadEnderecosTest, EnderecoIgualEReusadoDiferenteEInserido) {
    // Counts inside the test's own transaction, so it sees rows inserted there and not yet
    // committed.
    auto contar = [&] {
        db::Statement st(*banco, *tx, "select count(*) from enderecos");
        st.Open();
        st.Fetch();
        return st.AsInteger(0);
    };
    const int antes = contar();
    TEnderecoCadastro e = Valido();
    // Row 700 holds NULL as reference point; the dialog's empty text is another address.
    const std::int32_t novo = GravarEnderecoCadastro(*banco, *tx, e);
    EXPECT_NE(novo, 700);
    EXPECT_EQ(contar(), antes + 1);
    // The same address again: the row just made, nothing inserted.
    EXPECT_EQ(GravarEnderecoCadastro(*banco, *tx, e), novo);
    EXPECT_EQ(contar(), antes + 1);
    // Any difference: another row.
    e.apontoReferencia = "ESQUINA";
    // The two earlier calls added one row between them, so this one brings the total to two above
    // the start.
    const std::int32_t outro = GravarEnderecoCadastro(*banco, *tx, e);
    EXPECT_NE(outro, novo);
    EXPECT_EQ(contar(), antes + 2);
    db::Statement st(*banco, *tx, "select cod_pais, nnumero, aponto_referencia from enderecos where id = :id");
    st.SetParam("id", outro);
    st.Open();
    ASSERT_TRUE(st.Fetch());
    // Valido() gives no country code, yet the row is stored with 1058.
    EXPECT_EQ(st.AsString(0), "1058");
    EXPECT_EQ(st.AsInteger(1), 10);
    EXPECT_EQ(st.AsString(2), "ESQUINA");
}

}  // namespace
}  // namespace roderad::teste
