/*
 * Checks TEmpresas against a seeded database: which company is current, how rows are located and
 * listed, how fields are validated, and how saving or deleting a company carries its activity rows
 * along. SetUpTestSuite fills the tables once, then a test builds its own TEmpresas over the
 * standard connection and transaction. Localizar has to come first, because it loads both the
 * company and its nested cdsCnae dataset. Changes stay in those datasets until Gravar, after which
 * ValorPadrao reads the tables back.
 */
#include "brevanto/dmEmpresas.h"

#include <gtest/gtest.h>

#include "PessoasTeste.h"
#include "brevanto/uObjetosGlobais.h"
#include "ov_api/uExceptions.h"

using namespace brevanto;

namespace {

class EmpresasTest : public teste::PessoasTest {
public:
    static void SetUpTestSuite() {
        PrepararPessoas();
        ExecutarFora("insert into CNAE (ID, CODIGO, DESCRICAO) values (1, '4530703', 'PECAS')");
        ExecutarFora("insert into CNAE (ID, CODIGO, DESCRICAO) values (2, '4744099', 'CONSTRUCAO')");
        // Activity 3 is linked to no company here, so the tests can add it without creating a
        // duplicate.
        ExecutarFora("insert into CNAE (ID, CODIGO, DESCRICAO) values (3, '4520001', 'OFICINA')");
        ExecutarFora("insert into EMPRESAS_CNAE (ACODEMP, CNAE_ID, PRINCIPAL) values ('01', 1, 'F')");
        // The main activity has the higher id and is inserted last, so a list ordered by id or by
        // insertion would fail the order test.
        ExecutarFora("insert into EMPRESAS_CNAE (ACODEMP, CNAE_ID, PRINCIPAL) values ('01', 2, 'T')");
    }
};

}  // namespace

TEST_F(EmpresasTest, CurrentCompanyIsTheFirstRowOfTheList) {
    EXPECT_EQ(EmpresaAtual(), "01");
    EXPECT_EQ(UFEmpresaAtual(), "CE");
    EXPECT_EQ(CodigoEmpresaAtual(), "01");
    TEmpresas e(BancoPadrao(), TransacaoPadrao());
    // The text names no column, yet the list must still open with both companies.
    EXPECT_TRUE(e.AbrirLista("qualquer coisa", 3));
    EXPECT_EQ(e.DataSet().RecordCount(), 2);
    EXPECT_TRUE(e.Existe(rtl::Variant("02")));
    // The key contains an apostrophe: the expected answer is a plain false, not an SQL error.
    EXPECT_FALSE(e.Existe(rtl::Variant("9'9")));
    EXPECT_TRUE(e.Localizar(rtl::Variant("02")));
    EXPECT_EQ(e.GetNome(), "LOJA DOIS");
    EXPECT_EQ(e.qryDados.WhereList[0], "ACODEMP = '02'");
    EXPECT_FALSE(e.Localizar(rtl::Variant("0' or '1'='1"))) << "the key is a literal, not SQL";
}

TEST_F(EmpresasTest, MunicipalityCodeMustHaveSevenDigits) {
    TEmpresas e(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(e.Localizar(rtl::Variant("01")));
    e.Edit();
    db::TField& municipio = e.FieldByName("cod_municipio");
    for (const char* invalido : {"230440", "23"}) {
        EXPECT_THROW(municipio.SetAsString(invalido), core::EValidationError) << invalido;
    }
    municipio.SetAsString("2304400");
    EXPECT_EQ(municipio.AsString(), "2304400");
    // Seven digits are required only when there is a value, so an empty text is accepted.
    municipio.SetAsString("");
    EXPECT_TRUE(municipio.AsString().empty());
    e.Cancel();
}

TEST_F(EmpresasTest, ActivitiesListTheMainOneFirstAndTypedCodesAreLookedUp) {
    // Has to exist before the unknown code is typed, so that the warning is captured.
    teste::MensagensCapturadas mensagens;
    TEmpresas e(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(e.Localizar(rtl::Variant("01")));
    ASSERT_EQ(e.cdsCnae.RecordCount(), 2);
    e.cdsCnae.First();
    EXPECT_EQ(e.cdsCnae.FieldByName("codigo").AsString(), "4744099");

    e.cdsCnae.Append();
    e.cdsCnae.FieldByName("codigo").SetAsString("4520001");
    EXPECT_EQ(e.cdsCnae.FieldByName("cnae_id").AsInteger(), 3);
    EXPECT_EQ(e.cdsCnae.FieldByName("descricao").AsString(), "OFICINA");
    // An unknown code raises no exception: it warns once and clears both the id and the typed
    // text, replacing the 3 set above.
    e.cdsCnae.FieldByName("codigo").SetAsString("0000000");
    EXPECT_TRUE(e.cdsCnae.FieldByName("cnae_id").IsNull());
    EXPECT_TRUE(e.cdsCnae.FieldByName("codigo").IsNull());
    EXPECT_EQ(mensagens.textos, std::vector<std::string>{"Aviso: CNAE não cadastrado"});
    e.cdsCnae.Cancel();
}

TEST_F(EmpresasTest, SavingWritesTheNewActivityUnderTheCompany) {
    TEmpresas e(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(e.Localizar(rtl::Variant("02")));
    e.cdsCnae.Append();
    e.cdsCnae.FieldByName("codigo").SetAsString("4520001");
    pessoas::SetFlag(e.cdsCnae.FieldByName("principal"), true);
    e.cdsCnae.Post();
    // The company row itself is unchanged; its Gravar must still write the nested row and give it
    // company '02'.
    e.Gravar();
    EXPECT_EQ(ValorPadrao("select count(*) from empresas_cnae where acodemp = '02' and cnae_id = 3").AsInteger(), 1);
}

TEST_F(EmpresasTest, DeletingACompanyDeletesItsActivitiesAndLogsIt) {
    ExecutarPadrao("insert into CADEMP (ACODEMP, ARAZAOSOCIAL) values ('5', 'LOJA CINCO')");
    ExecutarPadrao("insert into EMPRESAS_CNAE (ACODEMP, CNAE_ID, PRINCIPAL) values ('5', 1, 'T')");
    ExecutarPadrao("insert into EMPRESAS_CNAE (ACODEMP, CNAE_ID, PRINCIPAL) values ('5', 3, 'F')");
    TEmpresas e(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(e.Localizar(rtl::Variant("5")));
    EXPECT_EQ(e.cdsCnae.RecordCount(), 2);
    e.Delete();
    e.Gravar();
    EXPECT_EQ(ValorPadrao("select count(*) from empresas_cnae where acodemp = '5'").AsInteger(), 0);
    EXPECT_EQ(ValorPadrao("select count(*) from cademp where acodemp = '5'").AsInteger(), 0);
    // The key is stored as '5' but logged padded to two digits, as 05.
    EXPECT_EQ(ValorPadrao("select tipo || '|' || observacoes from log_sys where observacoes starting with 'EMPRESA'")
                  .AsString(),
              "03|EMPRESA EXCLUÍDA. CÓDIGO = 05");
}
