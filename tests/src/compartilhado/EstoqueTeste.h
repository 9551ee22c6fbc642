#pragma once
// The products fixture over the real stock strategies: the strategies are
// registered for the suite, and every test starts with no product, stock row,
// movement, order, requisition or reservation.
#include <string>

#include "compartilhado/uEstoque.h"
#include "src/brevanto/ProdutosTeste.h"

namespace brevanto::teste {

class EstoqueTest : public ProdutosTest {
protected:
    static void SetUpTestSuite() {
        ProdutosTest::SetUpTestSuite();
        compartilhado::TEstoqueFactory::Registrar();
    }
    static void TearDownTestSuite() {
        SetEstoqueFactory(nullptr);
        ProdutosTest::TearDownTestSuite();
    }
    void SetUp() override {
        ContextoPadrao();
        for (const char* t : {"estoq_reserv", "movestoq", "produtos_estoque", "itemspedido", "roderad",
                              "requisicoes_items", "requisicoes", "produtos"})
            ExecutarFora(std::string("delete from ") + t);
        Connection->Transaction().CommitRetaining();
    }
};

}  // namespace brevanto::teste
