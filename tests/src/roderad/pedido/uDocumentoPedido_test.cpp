// The order document's rows after a save: every row keeps its values as they
// were written as its original, whatever changed them since it was loaded.
#include "roderad/pedido/uDocumentoPedido.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace roderad {
namespace {

TItemPedidoLinha Item(std::int32_t id) {
    TItemPedidoLinha i;
    i.PEDIDO_ID = 7;
    i.ITEM_ID = id;
    i.PRODUTO_ID = "00000" + std::to_string(id);
    i.ADESCRICAO = "PRODUTO " + std::to_string(id);
    i.QTDE = 2;
    i.VALORUNIT = 10.5;
    i.DULTIMACOMPRA = 45000.5;
    return i;
}

// A loaded row changed in place without being marked (as the save gives
// every row the order's id, or a window its in-memory values): once the save
// is confirmed, its original holds the new value, to the sign of a zero; and
// discarding a later change brings that value back.
TEST(DocumentoPedido, ConfirmarGravacaoDaACadaLinhaOsValoresAtuais) {
    const struct {
        const char* nome;
        std::function<void(TItemPedidoLinha&)> mudar;
        std::function<bool(const TItemPedidoLinha&, const TItemPedidoLinha&)> igual;
    } casos[] = {
        {"a text", [](TItemPedidoLinha& i) { i.ADESCRICAO = "OUTRA"; },
         [](const TItemPedidoLinha& a, const TItemPedidoLinha& b) { return a.ADESCRICAO == b.ADESCRICAO; }},
        {"a number", [](TItemPedidoLinha& i) { i.VALORUNIT = 11; },
         [](const TItemPedidoLinha& a, const TItemPedidoLinha& b) { return a.VALORUNIT == b.VALORUNIT; }},
        {"zero for minus zero", [](TItemPedidoLinha& i) { i.DESCONTO = -0.0; },
         [](const TItemPedidoLinha& a, const TItemPedidoLinha& b) {
             return std::signbit(a.DESCONTO) == std::signbit(b.DESCONTO) && a.DESCONTO == b.DESCONTO;
         }},
        {"the order's id", [](TItemPedidoLinha& i) { i.PEDIDO_ID = 8; },
         [](const TItemPedidoLinha& a, const TItemPedidoLinha& b) { return a.PEDIDO_ID == b.PEDIDO_ID; }},
        {"a date cleared", [](TItemPedidoLinha& i) { i.DULTIMACOMPRA.reset(); },
         [](const TItemPedidoLinha& a, const TItemPedidoLinha& b) { return a.DULTIMACOMPRA == b.DULTIMACOMPRA; }},
        {"a whole number", [](TItemPedidoLinha& i) { i.QTDE_DECIMAIS_QTDE = 3; },
         [](const TItemPedidoLinha& a, const TItemPedidoLinha& b) {
             return a.QTDE_DECIMAIS_QTDE == b.QTDE_DECIMAIS_QTDE;
         }},
        {"an in-memory value", [](TItemPedidoLinha& i) { i.DescontoMax = 12.5; },
         [](const TItemPedidoLinha& a, const TItemPedidoLinha& b) { return a.DescontoMax == b.DescontoMax; }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TDocumentoPedido d;
        d.Carregar(TPedidoCabecalho{}, {Item(1), Item(2), Item(3)}, {}, {});
        c.mudar(d.LinhasItens()[1].atual);
        d.LinhasItens()[2].atual.QTDE = 5;
        d.LinhasItens()[2].MarcarAlterada();
        d.ConfirmarGravacao();
        for (const auto& l : d.LinhasItens()) {
            ASSERT_TRUE(l.original.has_value());
            EXPECT_EQ(l.estado, TEstadoLinha::Inalterada);
        }
        const TItemPedidoLinha gravado = d.LinhasItens()[1].atual;
        EXPECT_TRUE(c.igual(*d.LinhasItens()[1].original, gravado));
        EXPECT_EQ(d.LinhasItens()[2].original->QTDE, 5);
        // A change after the save, discarded: the row reads as saved.
        d.LinhasItens()[1].atual = Item(9);
        d.LinhasItens()[1].MarcarAlterada();
        d.DescartarPendentes();
        EXPECT_TRUE(c.igual(d.LinhasItens()[1].atual, gravado));
    }
}

}  // namespace
}  // namespace roderad
