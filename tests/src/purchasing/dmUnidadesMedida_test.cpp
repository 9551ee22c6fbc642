/*
 * Checks TUnidadesMedida, the dataset of measurement units, on opening its list, finding a unit by
 * code and counting the rows, with the table emptied after each test.
 */
#include "purchasing/dmUnidadesMedida.h"

#include <gtest/gtest.h>

#include "ConexaoTeste.h"

namespace brevanto {
namespace {

class UnidadesMedidaTest : public teste::ConexaoTest {
protected:
    void TearDown() override {
        Connection->Transaction().RollbackRetaining();
        ExecutarFora("delete from unidades_medida");
    }
};

TEST_F(UnidadesMedidaTest, UmaListaVaziaNaoAbre) {
    TUnidadesMedida um(&Connection->Database(), &Connection->Transaction());
    EXPECT_FALSE(um.AbrirLista("", -1));
}

TEST_F(UnidadesMedidaTest, CodigoComparadoComoDigitado) {
    ExecutarFora("insert into unidades_medida (unidade, descricao) values ('UN', 'Unidade')");
    ExecutarFora("insert into unidades_medida (unidade, descricao) values ('KG', 'Quilo')");
    TUnidadesMedida um(&Connection->Database(), &Connection->Transaction());
    EXPECT_TRUE(um.Existe(rtl::Variant("UN")));
    // Codes are compared exactly: case matters, and quotes in the value are part of it and not SQL
    // syntax.
    EXPECT_FALSE(um.Existe(rtl::Variant("un")));
    EXPECT_FALSE(um.Existe(rtl::Variant("'UN'")));
    ASSERT_TRUE(um.Localizar(rtl::Variant("KG")));
    EXPECT_EQ(um.FieldByName("descricao").AsString(), "Quilo");
    // Localizar narrows the dataset to the one row found; AbrirLista and BuscarTodos below bring
    // back both.
    EXPECT_EQ(um.RecordCount(), 1);
    EXPECT_FALSE(um.Localizar(rtl::Variant("kg")));
    EXPECT_TRUE(um.AbrirLista("", -1));
    EXPECT_EQ(um.BuscarTodos(), 2);
}

}  // namespace
}  // namespace brevanto
