/*
 * Fills the test database once for the whole suite with two orders and the rows that hang on them.
 * Order 201 is the full one, with items, a vehicle, invoices, reserved stock, history and a
 * delivery; order 202 has only its header and a delivery. The rows are shared by the suite's
 * tests, so a change one of them commits is seen by those that run later.
 */
#include "support/roderad/InfoPedidoTeste.h"

#include "db/Firebird.h"

namespace roderad::teste {

// Static, so it hides the base class's function of the same name. GoogleTest calls only this one,
// and the base's preparation has to be called by hand before Db() is used.
void InfoPedidoTest::SetUpTestSuite() {
    testsupport::DatabaseTest::SetUpTestSuite();
    auto d = Db().Connect();
    // One transaction covers all the inserts, so other connections see either none of the rows or
    // the whole set.
    db::Transaction tx(*d);
    // The ids are written out because rows refer to each other by them: invoice 903 belongs to
    // order 201, and its item names mechanic 3. The header value of 201, 1234.5, is far from its
    // items' 2 x 10 and 1 x 100, which shows where a figure was read. Order 202 names payment form
    // 99, which is not inserted here. Delivery 1 lasts 1 h 5 min 9 s; delivery 2 lasts 5 days and
    // 5 hours, or 125 hours, and has no courier. A new row needs an id not yet used in its table.
    for (const char* sql : {
             "insert into formas_pgto (codigo, descricao) values ('02', 'DUPLICATA')",
             "insert into produtos (acodproduto, acodempresa, tipoproduto, adescricao, aunidade, acodbarras, "
             "areferencia) values ('P1', '01', '0', 'PARAFUSO', 'UN', '789', 'REF1')",
             "insert into produtos (acodproduto, acodempresa, tipoproduto, adescricao, aunidade) "
             "values ('S1', '01', '2', 'MAO DE OBRA', 'HR')",
             "insert into roderad (id, tipo, status, numero, acodempresa, formapgto, cliente_id, nomecliente, "
             "lfaturado, lfaturado_servicos, tipo_entrega, placa, valorpedido, dataemissao) values (201, 'S', "
             "'A', 77, '01', '02', 5, 'JOSE', 'T', 'F', 'E', 'ABC1234', 1234.5, '2026-03-04 05:06:07')",
             "insert into roderad (id, tipo, status, numero, acodempresa, formapgto) "
             "values (202, 'V', 'B', 78, '01', '99')",
             "insert into itemspedido (pedido_id, item_id, produto_id, qtde, valorunit, vr_desconto, status) "
             "values (201, 1, 'P1', 2, 10, 1, 'E')",
             "insert into itemspedido (pedido_id, item_id, produto_id, qtde, valorunit, vr_desconto, status, "
             "mecanico_id, servico_terc) values (201, 2, 'S1', 1, 100, 0, 'C', 3, 'T')",
             "insert into mecanicos (acodmecanico, anome) values (3, 'CARLOS')",
             "insert into veiculos_tipos (id, adescricao) values (1, 'CARRO')",
             "insert into veiculos (placa, tipo_id, modelo, ano, num_chassi, tipo_combustivel, descr_veiculo, "
             "cor, observacoes) values ('ABC1234', 1, 'GOL', 2010, 'CH1', 'G', 'GOL BRANCO', 'BRANCO', 'OBS')",
             "insert into notas (id, pedido_id, modelo, documento, astatus, especie, tipo, dvenda, "
             "valor_contabil, acodcliente, anomecliente, chave_acesso) values (901, 201, '55', 1001, 'T', 'NFE', "
             "'S', '2026-03-05 10:00:00', 20, 5, 'JOSE', '2626')",
             "insert into notas (id, pedido_id, modelo, documento, astatus, especie, tipo, dvenda, "
             "valor_contabil, acodcliente, anomecliente) values (902, 201, '65', 1002, 'F', 'NFCE', 'S', "
             "'2026-03-06 10:00:00', 5, 5, 'JOSE')",
             "insert into notas (id, pedido_id, modelo, documento, astatus, especie, tipo, dvenda, "
             "valor_contabil, acodcliente, anomecliente) values (903, 201, '00', 1003, 'T', 'ROM', 'S', "
             "'2026-03-07 10:00:00', 100, 5, 'JOSE')",
             "insert into notas_items (id, nota_id, item_id, acodproduto, nqtde, npreco, nvalordesc, astatus) "
             "values (1, 901, 1, 'P1', 2, 10, 1, 'E')",
             "insert into notas_items (id, nota_id, item_id, acodproduto, nqtde, npreco, nvalordesc, astatus) "
             "values (2, 902, 1, 'S1', 1, 5, 0, 'E')",
             "insert into notas_items (id, nota_id, item_id, acodproduto, nqtde, npreco, nvalordesc, astatus, "
             "mecanico_id) values (3, 903, 1, 'S1', 1, 100, 0, 'C', 3)",
             "insert into estoq_reserv (acodempresa, acodproduto, pedido_id, quant) values ('01', 'P1', 201, 2)",
             "insert into usuarios (acodusuario, anomeusuario) values (7, 'MARIA')",
             "insert into roderad_hist (row_id, pedido_id, data_hora, observacoes, status, usuario_id) "
             "values (1, 201, '2026-03-04 05:06:07', 'PEDIDO CRIADO', 'A', 7)",
             "insert into roderad_hist (row_id, pedido_id, data_hora, observacoes, status, usuario_id) "
             "values (2, 201, '2026-03-04 06:00:00', 'AGUARDANDO', 'Z', 7)",
             "insert into estacoes (id, nome_desc) values (4, 'CAIXA 4')",
             "insert into entregadores (acodentregador, anome) values (9, 'MOTOBOY')",
             "insert into entregas (id, numero, caixa_id, entregador_id, status, pedido_id, dh_saida, "
             "dh_conclusao, vr_troco, rendiva_transacao_id) values (1, 12, 4, 9, 'F', 201, "
             "'2026-01-01 10:00:00', '2026-01-01 11:05:09', 7.5, 555)",
             "insert into entregas (id, numero, caixa_id, status, pedido_id, dh_saida, dh_conclusao) values "
             "(2, 13, 4, 'E', 202, '2026-01-01 00:00:00', '2026-01-06 05:00:00')",
         })
        d->ExecuteImmediate(tx, sql);
    // Without this the rows would stay invisible to the connections the tests open.
    tx.Commit();
}

}  // namespace roderad::teste
