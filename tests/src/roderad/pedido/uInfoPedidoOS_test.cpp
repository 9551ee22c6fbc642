// The order information areas read from a real database: header (also with a
// payment method that is not registered), items and their counts, vehicle,
// romaneio and fiscal documents with the first one's items, reservations,
// history and the delivery's elapsed time.
#include "db/ClientDataSet.h"
#include "db/Field.h"
#include "db/Firebird.h"

#include "roderad/pedido/uInfoPedidoOS.h"

#include <gtest/gtest.h>

#include "brevanto/uExceptionsApp.h"
#include "rtl/StrUtils.h"
#include "support/roderad/InfoPedidoTeste.h"

namespace roderad::teste {
namespace {

// Each test gets its own connection, transaction and info object. Orders 201 and 202 and their
// related rows must already be in the database that Db() gives, because the tests check exact
// values against them.
class InfoPedidoOSTest : public InfoPedidoTest {
protected:
    void SetUp() override {
        banco = Db().Connect();
        tx = std::make_unique<db::Transaction>(*banco);
        info = std::make_unique<TInfoPedidoOS>(*banco, *tx);
    }
    // Released in the reverse order of SetUp: info was built on the transaction and the
    // connection, and the transaction on the connection, so neither may go first.
    void TearDown() override {
        info.reset();
        tx.reset();
        banco.reset();
    }
    // CASE texts come back as CHAR, padded with blanks.
    static std::string Texto(db::TDataSet& ds, const char* campo) {
        return rtl::TrimRight(ds.FieldByName(campo).DisplayText());
    }
    // Joins one column over all rows and puts ";" after each value, so a blank still shows:
    // ";CARLOS;" is two rows with the first one empty. It moves the cursor from the first row to
    // the end of the data set.
    static std::string Coluna(db::TDataSet& ds, const char* campo) {
        std::string r;
        for (ds.First(); !ds.Eof(); ds.Next()) r += Texto(ds, campo) + ";";
        return r;
    }
    std::unique_ptr<db::Database> banco;
    std::unique_ptr<db::Transaction> tx;
    std::unique_ptr<TInfoPedidoOS> info;
};

// Compares display texts, not stored values, so the formats are part of what is checked: a number
// padded to ten digits, day/month/year with the time, and 1.234,50 with a point for thousands and
// a comma for cents.
TEST_F(InfoPedidoOSTest, Cabecalho) {
    info->Carregar(201);
    db::TDataSet& p = info->Pedido();
    EXPECT_EQ(Texto(p, "numero"), "0000000077");  // ten digits, as everywhere else
    EXPECT_EQ(Texto(p, "tipo"), "OS (Pedido)");
    EXPECT_EQ(Texto(p, "descr_status"), "Em aberto");
    EXPECT_EQ(Texto(p, "dataemissao"), "04/03/2026 05:06:07");
    EXPECT_EQ(Texto(p, "valorpedido"), "1.234,50");
    EXPECT_EQ(Texto(p, "formapgto"), "02. DUPLICATA");
    EXPECT_EQ(Texto(p, "descr_lfat"), "Sim");
    EXPECT_EQ(Texto(p, "descr_lfat_servicos"), "Não");
    EXPECT_EQ(Texto(p, "descr_tipo_entrega"), "Entrega Própria");
}

// The order must still open when its payment method finds no match: the header row is there with
// its status, and only formapgto is blank. A lookup that dropped unmatched rows would lose the
// whole header.
TEST_F(InfoPedidoOSTest, FormaDePagamentoNaoCadastradaAindaAbre) {
    info->Carregar(202);
    EXPECT_EQ(Texto(info->Pedido(), "descr_status"), "Baixado");
    EXPECT_EQ(Texto(info->Pedido(), "formapgto"), "");
    EXPECT_TRUE(info->Itens().IsEmpty());
    EXPECT_EQ(info->qtdeServicos + info->qtdeProdutos, 0);
    // No documents: both invoicing areas are empty.
    EXPECT_TRUE(info->Romaneio().IsEmpty());
    EXPECT_TRUE(info->DocFiscal().IsEmpty());
    // Accepts both outcomes when there is no fiscal document: the items data set was never opened,
    // or it is open without rows. IsEmpty is asked only when the data set is active.
    EXPECT_FALSE(info->DocFiscalItens().Active() && !info->DocFiscalItens().IsEmpty());
}

// An unknown id must end in a validation error with this exact text, not in an empty header. FAIL
// leaves the test at once, so a load without an error is reported as such.
TEST_F(InfoPedidoOSTest, PedidoInexistente) {
    try {
        info->Carregar(999);
        FAIL() << "no error";
    } catch (const app::EValidationError& e) {
        EXPECT_STREQ(e.what(), "Ocorreu um erro ao tentar localizar os dados. Pedido/OS não localizado");
    }
}

// Item 0001 is goods and item 0002 a cancelled service, yet the counts are one of each: cancelling
// an item does not take it out of qtdeServicos. The subtotal of the cancelled row is also still
// shown.
TEST_F(InfoPedidoOSTest, ItensEContagens) {
    info->Carregar(201);
    db::TDataSet& i = info->Itens();
    EXPECT_EQ(Coluna(i, "item_id"), "0001;0002;");
    EXPECT_EQ(Coluna(i, "tipoproduto"), "Mercadoria;Serviço;");
    EXPECT_EQ(Coluna(i, "descr_status"), "Emitido;Cancelado;");
    EXPECT_EQ(Coluna(i, "subtotal"), "19,00;100,00;");
    EXPECT_EQ(Coluna(i, "nome_mecanico"), ";CARLOS;");
    EXPECT_EQ(Coluna(i, "mecanico_id"), ";0003;");
    EXPECT_EQ(Coluna(i, "e_terceiro"), "Não;Sim;");
    EXPECT_EQ(info->qtdeServicos, 1);
    EXPECT_EQ(info->qtdeProdutos, 1);
}

// One load of order 201 fills all these areas; no further call is made between them.
TEST_F(InfoPedidoOSTest, VeiculoDocumentosReservasEHistorico) {
    info->Carregar(201);
    EXPECT_EQ(Texto(info->Veiculo(), "tipo_veiculo"), "CARRO");
    EXPECT_EQ(Texto(info->Veiculo(), "descr_tipo_combustivel"), "Gasolina");
    EXPECT_EQ(Texto(info->Veiculo(), "num_chassi"), "CH1");

    EXPECT_EQ(Coluna(info->Romaneio(), "documento"), "1003;");
    EXPECT_EQ(Texto(info->Romaneio(), "descr_modelo"), "Romaneio de Serviços");
    EXPECT_EQ(Coluna(info->RomaneioItens(), "descr_status"), "Cancelado;");
    // The mechanic's id has three digits here, while the order's own items show the same column
    // with four, as in 0003.
    EXPECT_EQ(Coluna(info->RomaneioItens(), "mecanico_id"), "003;");

    // Two fiscal documents: the items shown are the first one's.
    db::TDataSet& df = info->DocFiscal();
    EXPECT_EQ(df.RecordCount(), 2);
    // Goes to the first document before its fields are read. The single item expected below, P1,
    // belongs to that document, not to the second one.
    df.First();
    EXPECT_EQ(Texto(df, "descr_modelo"), "NF Eletrônica");
    EXPECT_EQ(Texto(df, "chave_acesso"), "2626");
    EXPECT_EQ(Texto(df, "descr_status"), "Sim");
    EXPECT_EQ(Coluna(info->DocFiscalItens(), "acodproduto"), "P1;");
    EXPECT_EQ(Coluna(info->DocFiscalItens(), "subtotal"), "19,00;");

    EXPECT_EQ(Coluna(info->Reservas(), "adescricao"), "PARAFUSO;");
    EXPECT_EQ(Coluna(info->Reservas(), "quant"), "2;");

    db::TDataSet& h = info->Historico();
    // The second history row shows N/A where the first has a status text, so an event without a
    // description is still listed rather than dropped.
    EXPECT_EQ(Coluna(h, "descr_status"), "Em aberto;N/A;");
    EXPECT_EQ(Coluna(h, "nome_usuario"), "MARIA;MARIA;");
    EXPECT_EQ(Coluna(h, "usuario_id"), "007;007;");
}

// Carregar(201) brings the delivery along with the order. CarregarEntrega can also be called by
// itself with another order id, and then replaces what Entrega() shows.
TEST_F(InfoPedidoOSTest, EntregaETempoDecorrido) {
    info->Carregar(201);
    db::TDataSet& e = info->Entrega();
    EXPECT_EQ(Texto(e, "numero"), "000000012");
    EXPECT_EQ(Texto(e, "nome_estacao"), "CAIXA 4");
    EXPECT_EQ(Texto(e, "nome_entregador"), "MOTOBOY");
    EXPECT_EQ(Texto(e, "descr_status"), "Finalizada");
    EXPECT_EQ(Texto(e, "tempo_decorrido"), "01:05:09");
    EXPECT_EQ(Texto(e, "vr_troco"), "7,50");
    EXPECT_EQ(Texto(e, "rendiva_transacao_id"), "555");
    // 125 hours: the hours are cut to two characters.
    info->CarregarEntrega(202);
    EXPECT_EQ(Texto(info->Entrega(), "tempo_decorrido"), "12:00:00");
    EXPECT_EQ(Texto(info->Entrega(), "descr_status"), "Em andamento");
}

// These are free functions that need no database, so the test stands outside the fixture. Any fuel
// code not in the list, such as X, is described as Outro.
TEST(InfoPedidoOS, CombustivelCoresEOrdenacao) {
    struct {
        const char* codigo;
        const char* descricao;
    } combustiveis[] = {{"A", "Álcool"},    {"G", "Gasolina"}, {"D", "Diesel"}, {"N", "GNV"},
                        {"F", "TotalFlex"}, {"X", "Outro"},    {"", "Outro"}};
    for (const auto& c : combustiveis) {
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(DescricaoCombustivel(c.codigo), c.descricao);
    }
    // The first argument decides before the flag: 0 gives grey even with "T". With 2, the flag "F"
    // gives red and "T" gives blue.
    EXPECT_EQ(CorFaturado(0, "T"), TCorFaturado::Cinza);
    EXPECT_EQ(CorFaturado(2, "T"), TCorFaturado::Azul);
    EXPECT_EQ(CorFaturado(2, ""), TCorFaturado::Azul);
    EXPECT_EQ(CorFaturado(2, "F"), TCorFaturado::Vermelho);
    // Works as a toggle on the current index name. Choosing qtde gives idx_qtde, choosing it again
    // adds $Desc, and a third time goes back to idx_qtde; another column starts with its own
    // ascending name.
    EXPECT_EQ(NomeIndiceOrdenacao("", "qtde"), "idx_qtde");
    EXPECT_EQ(NomeIndiceOrdenacao("idx_qtde", "qtde"), "idx_qtde$Desc");
    EXPECT_EQ(NomeIndiceOrdenacao("idx_qtde$Desc", "qtde"), "idx_qtde");
    EXPECT_EQ(NomeIndiceOrdenacao("idx_qtde", "item_id"), "idx_item_id");
}

}  // namespace
}  // namespace roderad::teste
