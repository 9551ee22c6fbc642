/*
 * Checks the fixed texts of the commission reports: origins, operations, order types and month
 * names. The functions treat an unknown value in different ways, and the tests pin that down:
 * origins and operations raise EValidationError, an order type comes back unchanged and a month
 * gives an empty name.
 */
#include "roderad/relatorios/uComissoes.h"

#include <gtest/gtest.h>

#include "ov_api/uExceptions.h"

namespace roderad {
namespace {

TEST(Comissoes, OriginAndOperationTables) {
    const std::pair<const char*, const char*> origens[] = {{"01", "Vendedor"}, {"02", "Corretor"},
                                                           {"03", "Grupo"},    {"04", "Faixa Desconto"},
                                                           {"05", "Produto"},  {"06", "Global"}};
    for (const auto& [codigo, texto] : origens) EXPECT_EQ(DescricaoOrigemComissao(codigo), texto) << codigo;
    // The code must match exactly. "1" is not taken for "01", "011" is not cut to "01", and 00 and
    // 07 lie just outside the table.
    for (const char* invalido : {"", "00", "07", "1", "AA", "011"}) {
        SCOPED_TRACE(invalido);
        try {
            DescricaoOrigemComissao(invalido);
            // ADD_FAILURE records the missing error and lets the loop go on to the next code,
            // where FAIL would leave the test.
            ADD_FAILURE() << "sem erro";
        } catch (const core::EValidationError& e) {
            EXPECT_STREQ(e.what(), "O código da origem da comissão não foi informada corretamente ou é inválida");
        }
    }
    EXPECT_EQ(DescricaoTipoOperacaoComissao("01"), "Venda");
    EXPECT_EQ(DescricaoTipoOperacaoComissao("02"), "Estorno");
    EXPECT_EQ(DescricaoTipoOperacaoComissao("03"), "Ajuste");
    for (const char* invalido : {"", "04", "1"}) {
        SCOPED_TRACE(invalido);
        try {
            DescricaoTipoOperacaoComissao(invalido);
            ADD_FAILURE() << "sem erro";
        } catch (const core::EValidationError& e) {
            EXPECT_STREQ(e.what(), "O codigo do tipo de operação não foi informado corretamente ou é inválido");
        }
    }
}

TEST(Comissoes, OrderTypesAndMonths) {
    EXPECT_EQ(DescricaoTipoPedidoComissao("V"), "DAV");
    EXPECT_EQ(DescricaoTipoPedidoComissao("P"), "PV");
    EXPECT_EQ(DescricaoTipoPedidoComissao("S"), "DAV-OS");
    EXPECT_EQ(DescricaoTipoPedidoComissao("O"), "DAV-ORC");
    // A type outside the table is no error: its own letter is printed.
    EXPECT_EQ(DescricaoTipoPedidoComissao("T"), "T");
    EXPECT_EQ(NomeMesComissao(1), "Janeiro");
    EXPECT_EQ(NomeMesComissao(3), "Março");
    EXPECT_EQ(NomeMesComissao(12), "Dezembro");
    // One past December gives an empty name instead of an error or a read beyond the table.
    EXPECT_EQ(NomeMesComissao(13), "");
}

}  // namespace
}  // namespace roderad
