/*
 * Checks that TCodDescBizObj reads and writes its description through the ADESCRICAO column, by
 * loading a row, editing it and saving it.
 */
#include "brevanto/uCodDescBizObj.h"

#include <gtest/gtest.h>

#include "BizObjTeste.h"

using namespace brevanto;

namespace {

class CodDescBizObjTest : public teste::ConexaoTest {
public:
    static void SetUpTestSuite() {
        PrepararBanco({teste::kTabelaPessoas});
        ExecutarFora("insert into T_PESSOA (ID, ADESCRICAO) values (1, 'Parafuso')");
    }
};

}  // namespace

TEST_F(CodDescBizObjTest, DescricaoIsTheADescricaoColumn) {
    teste::TModuloPessoa<TCodDescBizObj> m(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(m.Localizar(1));
    EXPECT_EQ(m.GetDescricao(), "Parafuso");
    m.Edit();
    m.SetDescricao("Porca sextavada");
    m.Gravar();
    // Queries the table itself, so the check covers the saved row and not just the object's value.
    EXPECT_EQ(ValorPadrao("select ADESCRICAO from T_PESSOA where ID = 1").AsString(), "Porca sextavada");
}
