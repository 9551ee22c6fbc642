// Operations on all item rows: copying a column to every item and the
// quantity in the stock unit.
#include "roderad/pedido/uItensEmLotePedido.h"

#include <gtest/gtest.h>

#include "ov_api/uExceptions.h"
#include "support/roderad/EditorTeste.h"

namespace roderad::teste {
namespace {

// Item 2 is the source row. Its value must reach items 1 and 3, and the returned count of 3
// includes the source itself.
TEST_F(EditorTest, CopyingAColumnToEveryItemShowsProgressAndDoesNotSave) {
    Criar();
    Lancar("1001", 1);
    Lancar("1002", 2);
    produtos->Adicionar(Produto("1003", 5.0));
    Lancar("1003", 3);
    // Posting the items has already saved, so the count is taken here and compared after the copy,
    // instead of being expected to be zero.
    const int salvos = salvamento->vezes;
    editor->Documento().LocalizarItem(2)->atual.PRAZO_ENTREGA = 15;
    std::vector<std::string> textos;
    // The column name is given in lower case and still finds PRAZO_ENTREGA.
    const int n = CopiarValorParaTodos(*editor, 2, "prazo_entrega", [&](const std::string& t) { textos.push_back(t); });
    EXPECT_EQ(n, 3);
    for (std::int32_t id : {1, 2, 3}) EXPECT_EQ(Item(id).PRAZO_ENTREGA, 15) << "item " << id;
    EXPECT_EQ(textos, (std::vector<std::string>{"Processando...", "Processando... 1/3", "Processando... 2/3",
                                                "Processando... 3/3"}));
    EXPECT_EQ(salvamento->vezes, salvos) << "the next save writes the changes";
    EXPECT_FALSE(editor->Estado().FCopiandoParaTodos);
    // VALORUNIT may not be copied to all items. The flag is checked again afterwards because an
    // exception must not leave the editor marked as copying.
    EXPECT_THROW(CopiarValorParaTodos(*editor, 2, "VALORUNIT"), core::EValidationError);
    EXPECT_FALSE(editor->Estado().FCopiandoParaTodos);
}

TEST(ItensEmLotePedido, QuantityInTheStockUnit) {
    const TFatorConversao fator = [](const std::string& produto, const std::string& unidade) -> std::optional<double> {
        if (produto == "1001" && unidade == "DZ") return 12.0;
        return std::nullopt;
    };
    struct Caso {
        const char* nome;
        int personalizacao;
        const char* unidade;
        double qtde, esperado;
    };
    // The quantity is divided by the factor: 30 / 12 = 2.5, and 1 / 12 = 0.0833 becomes 0.083. It
    // comes back unchanged when the unit has no factor, and also under personalization 4 although
    // DZ has one.
    for (const Caso& c :
         {Caso{"factor 12", 29, "DZ", 30, 2.5}, Caso{"rounded to 3 decimals", 29, "DZ", 1, 0.083},
          Caso{"no conversion row", 29, "CX", 30, 30}, Caso{"other personalization", 4, "DZ", 30, 30}}) {
        SCOPED_TRACE(c.nome);
        EXPECT_DOUBLE_EQ(QuantidadeNaUnidadeEstoque(c.personalizacao, fator, "1001", c.unidade, c.qtde), c.esperado);
    }
}

}  // namespace
}  // namespace roderad::teste
