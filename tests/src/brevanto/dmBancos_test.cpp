/*
 * Checks that a bank appended through its data object starts with the current company's code and,
 * once saved, is found again by its own code with its values kept.
 */
#include "brevanto/dmBancos.h"

#include <gtest/gtest.h>

#include "PedidosTeste.h"

namespace brevanto {
namespace {

using teste::PedidosTest;

class TBancosTest : public PedidosTest {};

TEST_F(TBancosTest, ABankIsWrittenForTheCurrentCompanyAndFoundByItsCode) {
    TBancos bancos(BancoPadrao(), TransacaoPadrao());
    bancos.Append();
    EXPECT_EQ(bancos.FieldByName("acodempresa").AsString(), "01");
    bancos.FieldByName("acodbanco").SetAsString("001");
    bancos.FieldByName("adescricao").SetAsString("BANCO DO BRASIL");
    bancos.FieldByName("chq_valor_col").SetAsInteger(60);
    bancos.Gravar();
    EXPECT_TRUE(bancos.Localizar("001"));
    EXPECT_EQ(bancos.FieldByName("chq_valor_col").AsInteger(), 60);
    EXPECT_TRUE(bancos.Existe("001"));
    // A quote inside the code must simply match nothing, not break the SQL text.
    EXPECT_FALSE(bancos.Existe("0'1"));
    EXPECT_FALSE(bancos.Localizar("0'1"));
    EXPECT_TRUE(bancos.AbrirLista("adescricao", -1));
}

}  // namespace
}  // namespace brevanto
