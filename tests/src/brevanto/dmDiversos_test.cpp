// Workstations, product classes, fiscal document types, the service validator
// and customer groups.
#include <gtest/gtest.h>

#include "PessoasTeste.h"
#include "brevanto/dmEstacoes.h"
#include "brevanto/dmGruposClientes.h"
#include "brevanto/dmProdClasses.h"
#include "brevanto/dmTiposNota.h"
#include "brevanto/uExceptionsApp.h"
#include "brevanto/uServicoValidador.h"
#include "ov_api/uExceptions.h"

using namespace brevanto;

namespace {

class DiversosTest : public teste::PessoasTest {
public:
    static void SetUpTestSuite() {
        PrepararPessoas();
        ExecutarFora("insert into ESTACOES (ID, SETOR_ID) values (1, 1)");
        // Station 2 exists but has no sector, and station 3 is never inserted. Together they give
        // the two different refusals of the station check.
        ExecutarFora("insert into ESTACOES (ID, SETOR_ID) values (2, null)");
        ExecutarFora(
            "insert into CLASSES (ACODCLASSE, ADESCRICAO, NDESCONTO_MAX, NDESCONTO_MAX_AP) values (1, 'MOTOR', "
            "7.5, 3)");
        // Ids are inserted out of order, and the purchase type has the lowest one. The default
        // sale type is expected to be 3, so neither the first row inserted (4) nor the lowest id
        // of all types (1) would pass.
        ExecutarFora("insert into TIPOS_NOTA (ID, ADESCRICAO, ATIPO) values (4, 'VENDA B', '01')");
        ExecutarFora("insert into TIPOS_NOTA (ID, ADESCRICAO, ATIPO) values (3, 'VENDA A', '01')");
        ExecutarFora("insert into TIPOS_NOTA (ID, ADESCRICAO, ATIPO) values (1, 'COMPRA', '02')");
    }
};

}  // namespace

TEST_F(DiversosTest, StationCheck) {
    EXPECT_NO_THROW(TEstacoes::ValidarEstacao(Connection->Database(), Connection->Transaction(), 1));
    // Both refusals use the same exception type, so the message is what tells a station without a
    // sector from an unregistered one. ADD_FAILURE catches the case where nothing is thrown.
    try {
        TEstacoes::ValidarEstacao(Connection->Database(), Connection->Transaction(), 2);
        ADD_FAILURE();
    } catch (const core::EOperacaoInvalida& e) {
        EXPECT_STREQ(e.what(), "Não é possível continuar. A estação não está ligada a um setor");
    }
    try {
        TEstacoes::ValidarEstacao(Connection->Database(), Connection->Transaction(), 3);
        ADD_FAILURE();
    } catch (const core::EOperacaoInvalida& e) {
        EXPECT_STREQ(e.what(), "Não é possível continuar. A estação não está registrada no sistema");
    }
    TEstacoes estacoes(BancoPadrao(), TransacaoPadrao());
    EXPECT_TRUE(estacoes.Localizar(rtl::Variant(2)));
    // Shows how Localizar works: it puts the key as a condition in the query's WhereList, here in
    // the first entry.
    EXPECT_EQ(estacoes.qryDados.WhereList[0], "(id = 2)");
    EXPECT_TRUE(estacoes.Existe(rtl::Variant(1)));
}

TEST_F(DiversosTest, ProductClassesAndFiscalTypes) {
    TProdClasses classes(BancoPadrao(), TransacaoPadrao());
    EXPECT_FALSE(classes.Localizar(rtl::Variant("")));
    ASSERT_TRUE(classes.Localizar(rtl::Variant(1)));
    EXPECT_DOUBLE_EQ(classes.DescontoMax(), 7.5);
    EXPECT_DOUBLE_EQ(classes.DescontoMaxAP(), 3);
    EXPECT_EQ(classes.GetDescricao(), "MOTOR");
    classes.Append();
    EXPECT_EQ(classes.FieldByName("acodempresa").AsString(), "01");
    // The range is checked as the value is assigned, not when the record is saved, so 100.5 fails
    // at once. Cancel then drops the appended record, which is never written.
    EXPECT_THROW(classes.FieldByName("ndesconto_max").SetValue(rtl::Variant(100.5)), core::EValidationError);
    classes.Cancel();
    EXPECT_EQ(TTiposNota::TipoNotaVendaPadrao(Connection->Database(), Connection->Transaction()), 3);
    TTiposNota tipos(BancoPadrao(), TransacaoPadrao());
    EXPECT_TRUE(tipos.Localizar(rtl::Variant(4)));
    EXPECT_EQ(tipos.GetDescricao(), "VENDA B");
}

TEST_F(DiversosTest, ServicePercentages) {
    // Pointers are compared: repeated calls must return one shared validator, whether or not the
    // argument is given.
    EXPECT_EQ(ServicoValidador(true), ServicoValidador(true));
    TServicoValidador* v = ServicoValidador();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(ServicoValidador(true), v);
    struct Caso {
        rtl::Variant valor;
        bool obrigatorio;
        bool aceito;
    };
    // Both limits belong to the range, so 0 and 100 pass while 100.01 and -0.01 fail. The second
    // value says whether an entry is required, and it decides the two null cases: null passes when
    // optional and fails when required.
    const Caso casos[] = {{rtl::Variant(0.0), true, true},      {rtl::Variant(100.0), true, true},
                          {rtl::Variant(100.01), false, false}, {rtl::Variant(-0.01), false, false},
                          {rtl::Variant::Null(), false, true},  {rtl::Variant::Null(), true, false}};
    for (const Caso& c : casos) {
        bool aceito = true;
        try {
            v->ValidarPercentual(c.valor, c.obrigatorio);
        } catch (const app::EValidationError&) {
            aceito = false;
        }
        EXPECT_EQ(aceito, c.aceito) << rtl::VarToStr(c.valor) << " " << c.obrigatorio;
    }
}

TEST_F(DiversosTest, CustomerGroups) {
    TGruposClientes grupos(BancoPadrao(), TransacaoPadrao());
    grupos.Append();
    grupos.FieldByName("descricao").SetAsString("OFICINAS");
    grupos.Gravar();
    // The test sets only the description, so a code that is not null after Gravar was assigned
    // during the insert or save. The same code is then used for both lookups.
    const rtl::Variant codigo = grupos.FieldByName("codigo").Value();
    ASSERT_FALSE(codigo.IsNull());
    EXPECT_TRUE(grupos.Localizar(codigo));
    std::string descricao;
    // The static lookup needs no open TGruposClientes: it returns whether the group was found and
    // writes the text to the last argument.
    EXPECT_TRUE(TGruposClientes::ObterDescricaoGrupoCliente(Connection->Database(), Connection->Transaction(), codigo,
                                                            descricao));
    EXPECT_EQ(descricao, "OFICINAS");
}
