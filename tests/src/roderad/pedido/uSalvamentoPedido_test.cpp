// The save of an order on a fresh database: the rows it leaves (header, items,
// history, lock, picking queue, shared addresses, system-log lines), the
// checks that refuse it, a failed save that keeps the user's entries and
// consumes no number, and two stations saving at once.
#include "roderad/pedido/uSalvamentoPedido.h"

#include "brevanto/dmRoderad.h"

#include <gtest/gtest.h>

#include "brevanto/uEstoqueIntf.h"
#include "brevanto/uSequencias.h"
#include "compartilhado/uEstoque.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "ov_api/uExceptions.h"
#include "roderad/pedido/uFabricaPedidos.h"
#include "roderad/pedido/uProdutosPedido.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "src/brevanto/ProdutosTeste.h"
#include "support/roderad/EditorTeste.h"

namespace roderad::teste {
namespace {

class SalvamentoPedidoTest : public brevanto::teste::ProdutosTest {
protected:
    static void SetUpTestSuite() {
        ProdutosTest::SetUpTestSuite();
        InserirProduto("7890", "1", 10.0);
        InserirProduto("S100", "2", 50.0);
        InserirProduto("7891", "1", 12.0);
        InserirProduto("S101", "2", 60.0);
    }
    void SetUp() override {
        rtl::SetClock([] { return rtl::EncodeDateTime(2026, 3, 10, 10, 0, 0, 0); });
    }
    void TearDown() override { rtl::SetClock({}); }

    static TAmbienteEditorPedido Ambiente(brevanto::TConnection& conexao) {
        TAmbienteEditorPedido a;
        a.usuarioCodigo = 7;
        a.salvamento = std::make_shared<TSalvamentoPedido>(conexao);
        a.nomeVendedor = [] { return std::string("JOAO"); };
        return a;
    }
    static void Item(TEditorPedido& editor, const std::string& produto, double qtde, const std::string& tipo = "1") {
        TItemPedidoLinha i;
        i.ITEM_ID = editor.Documento().MaiorItemId() + 1;
        i.PRODUTO_ID = produto;
        i.QTDE = qtde;
        i.VALORUNIT = 10;
        i.ACODEMPRESA = "01";
        i.AUNIDADE = "UN";
        i.TIPOPRODUTO = tipo;
        i.DATAINCLUSAO = rtl::Now();
        editor.Documento().AdicionarItem(i);
    }
    static std::unique_ptr<TEditorPedido> Pedido(std::unique_ptr<TEditorPedido> editor) {
        editor->Documento().Cabecalho().NOMECLIENTE = "CONSUMIDOR";
        return editor;
    }
    static std::string Id(TEditorPedido& e) { return std::to_string(*e.Documento().Cabecalho().ID); }
    static std::string Historico(const std::string& id) {
        std::string r;
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        db::Statement st(*d, tx, "select observacoes from roderad_hist where pedido_id = " + id);
        st.Open();
        while (st.Fetch()) r += st.Value(0).AsString() + "|";
        st.Close();
        tx.Commit();
        return r;
    }
};

TEST_F(SalvamentoPedidoTest, CaminhoDeUmDAV) {
    auto editor = Pedido(NovoDAV(Ambiente(*brevanto::Connection), false));
    Item(*editor, "7890", 2);
    Item(*editor, "S100", 1, "2");
    editor->Salvar();
    const std::string id = Id(*editor);
    EXPECT_GT(editor->Documento().Cabecalho().NUMERO, 0);
    EXPECT_EQ(ValorFora("select bloqueado from roderad where id = " + id).AsString(), "T");
    EXPECT_EQ(ValorFora("select acodusuario from roderad where id = " + id).AsInteger(), 7);
    EXPECT_EQ(Contagem("select count(*) from itemspedido where pedido_id = " + id), 2);
    const std::string h = Historico(id);
    EXPECT_NE(h.find("LANÇAMENTO DE PEDIDO INICIADO\r\nFORMA DE PGTO: -\r\nVENDEDOR: 000-|"), std::string::npos) << h;
    EXPECT_NE(h.find("INCL. ITEM 001: 7890 2 UN x 10,00 - 0,00 = 20,00|"), std::string::npos) << h;
    EXPECT_NE(h.find("INCL. ITEM 002: S100"), std::string::npos) << h;
    const std::string fila = " from tbl_itens_separacao where pedido_id = " + id;
    EXPECT_EQ(Contagem("select count(*)" + fila + " and op_type = 'N' and item_id is null and tipo = 'S'"), 1);
    EXPECT_EQ(Contagem("select count(*)" + fila + " and op_type = 'I' and item_id = 1 and qtde = 2"), 1);
    EXPECT_EQ(Contagem("select count(*)" + fila + " and item_id = 2"), 0);  // a service goes to no queue

    // Quantity 2 -> 3 of the goods item.
    auto* linha = editor->Documento().LocalizarItem(1);
    linha->atual.QTDE = 3;
    linha->MarcarAlterada();
    editor->Salvar();
    EXPECT_NE(Historico(id).find("ALTERAÇÃO DO ITEM 001: QTDE ALTERADA DE 2 PARA 3|"), std::string::npos);
    EXPECT_EQ(Contagem("select count(*)" + fila + " and op_type = 'U' and tipo = 'E' and qtde = 3 and status = 'E'"),
              1);

    // Removing both: the goods item's earlier queue rows go, one "D" row comes.
    Item(*editor, "7890", 1);  // an order keeps at least one item
    editor->Documento().ExcluirItem(1);
    editor->Documento().ExcluirItem(2);
    editor->Salvar();
    const std::string h2 = Historico(id);
    EXPECT_NE(h2.find("EXCLUSÃO DO ITEM 001|"), std::string::npos);
    EXPECT_NE(h2.find("EXCLUSÃO DO ITEM 002|"), std::string::npos);
    EXPECT_EQ(Contagem("select count(*)" + fila + " and item_id = 1"), 1);
    EXPECT_EQ(Contagem("select count(*)" + fila + " and item_id = 1 and op_type = 'D' and qtde = 3"), 1);
    EXPECT_EQ(Contagem("select count(*)" + fila + " and item_id = 2"), 0);
    EXPECT_EQ(Contagem("select count(*) from itemspedido where pedido_id = " + id), 1);
}

// A stored row given another product: one history line names both, and the
// picking queue drops the old product and picks the new one (a removal with
// the quantity picked so far, an inclusion with the row's quantity now),
// never an update naming the old product. As for a row removed and a row
// posted, a row not regular gets the removal only, and a service and a quote
// send the warehouse nothing.
TEST_F(SalvamentoPedidoTest, OutroProdutoNaLinhaVaiParaOHistoricoEParaAFila) {
    struct Caso {
        const char* nome;
        bool orcamento;
        const char* de;
        const char* para;
        const char* tipo;  // of both products
        const char* status;
        double qtdeNova;
        std::string fila;  // item|product|qtde|tipo|op_type|status of the rows the change adds
    };
    const Caso casos[] = {
        {"goods", false, "7890", "7891", "1", "E", 2, "1|7890|2|E|D|E,1|7891|2|S|I|E"},
        {"goods, with the quantity changed in the same save", false, "7890", "7891", "1", "E", 5,
         "1|7890|2|E|D|E,1|7891|5|S|I|E"},
        {"a cancelled row", false, "7890", "7891", "1", "C", 2, "1|7890|2|E|D|C"},
        {"a service", false, "S100", "S101", "2", "E", 2, ""},
        {"a quote", true, "7890", "7891", "1", "E", 2, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto a = Ambiente(*brevanto::Connection);
        auto editor = Pedido(c.orcamento ? NovoOrcamento(std::move(a)) : NovoDAV(std::move(a), false));
        Item(*editor, c.de, 2, c.tipo);
        editor->Documento().LocalizarItem(1)->atual.STATUS = c.status;
        editor->Salvar();
        const std::string id = Id(*editor);
        const std::int32_t desde =
            ValorFora("select coalesce(max(id), 0) from tbl_itens_separacao where pedido_id = " + id).AsInteger();
        auto* linha = editor->Documento().LocalizarItem(1);
        linha->atual.PRODUTO_ID = c.para;
        linha->atual.QTDE = c.qtdeNova;
        linha->MarcarAlterada();
        editor->Salvar();
        EXPECT_NE(Historico(id).find(std::string("ALTERAÇÃO DO ITEM 001: PRODUTO ALTERADO DE ") + c.de + " PARA " +
                                     c.para + "|"),
                  std::string::npos)
            << Historico(id);
        const rtl::Variant fila = ValorFora(
            "select list(item_id || '|' || acodproduto || '|' || cast(qtde as integer) || '|' || tipo || '|' || "
            "op_type || '|' || status, ',') from (select * from tbl_itens_separacao where pedido_id = " +
            id + " and id > " + std::to_string(desde) + " order by id)");
        EXPECT_EQ(fila.IsNull() ? std::string() : fila.AsString(), c.fila);
    }
}

TEST_F(SalvamentoPedidoTest, OrcamentoNaoVaiParaAFila) {
    auto editor = Pedido(NovoOrcamento(Ambiente(*brevanto::Connection)));
    Item(*editor, "7890", 2);
    editor->Salvar();
    EXPECT_EQ(Contagem("select count(*) from tbl_itens_separacao where pedido_id = " + Id(*editor)), 0);
    EXPECT_EQ(ValorFora("select tipo from roderad where id = " + Id(*editor)).AsString(), "O");
}

TEST_F(SalvamentoPedidoTest, ValidacoesRecusamSemGravar) {
    struct Caso {
        const char* nome;
        std::function<void(TEditorPedido&)> preparar;
        std::string mensagem;
    } casos[] = {
        {"no customer name", [](TEditorPedido& e) { e.Documento().Cabecalho().NOMECLIENTE = "  "; },
         "Nome de cliente inválido."},
        {"no items", [](TEditorPedido& e) { e.Documento().ExcluirItem(1); },
         "Não é possível gravar um pedido sem itens."},
        {"negative freight", [](TEditorPedido& e) { e.Documento().Cabecalho().VR_FRETE = -1.5; },
         "Valor inválido: -1,50"},
        {"payment 82 without own delivery",
         [](TEditorPedido& e) {
             TFormaPgtoPedido f;
             f.codigo = "82";
             f.aVista = true;
             e.DefinirFormaPgto(f);
         },
         "A forma de pagamento selecionada só é permitida para entrega própria"},
        {"carrier: the whole address",
         [](TEditorPedido& e) {
             auto& c = e.Documento().Cabecalho();
             c.TIPO_ENTREGA = "T";
             c.AENDERECO = "RUA A";
             c.NNUMERO = 1;
         },
         "Informe todos os campos obrigatórios do endereço"},
        {"own delivery: street and number",
         [](TEditorPedido& e) {
             auto& c = e.Documento().Cabecalho();
             c.TIPO_ENTREGA = "E";
             c.AENDERECO = "RUA A";
         },
         "Informe todos os campos obrigatórios do endereço"},
        // The bounds of an order hold whatever path wrote it, not only a post.
        {"a quantity past the bound",
         [](TEditorPedido& e) { e.Documento().LocalizarItem(1)->atual.QTDE = 99999999999; },
         "Item 0001: A quantidade máxima de um item é 1.000.000: corrija a \"Qtde\". Nada foi gravado."},
        {"a unit price past the bound",
         [](TEditorPedido& e) { e.Documento().LocalizarItem(1)->atual.VALORUNIT = 100000000; },
         "Item 0001: O valor unitário máximo de um item é R$ 99.999.999,99: corrija o \"Vr Unit\". Nada foi "
         "gravado."},
        {"an order past the bound by its freight",
         [](TEditorPedido& e) { e.Documento().Cabecalho().VR_FRETE = 99999999.99; },
         "O total máximo de um pedido é R$ 99.999.999,99, e o pedido somaria R$ 100.000.009,99. Nada foi gravado."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto editor = Pedido(NovoDAV(Ambiente(*brevanto::Connection), false));
        Item(*editor, "7890", 1);
        caso.preparar(*editor);
        const auto antes = Contagem("select count(*) from roderad");
        try {
            editor->Salvar();
            ADD_FAILURE() << "saved";
        } catch (const core::EValidationError& e) {
            EXPECT_EQ(std::string(e.what()), caso.mensagem);
        }
        EXPECT_EQ(Contagem("select count(*) from roderad"), antes);
        EXPECT_FALSE(editor->Documento().Cabecalho().ID);
        EXPECT_EQ(editor->Documento().Cabecalho().NUMERO, 0);
    }
    // The stored status decides for a stored order.
    struct Estado {
        const char* status;
        std::string mensagem;
    } estados[] = {{"C", "Este pedido foi cancelado fora desta janela. As alterações não salvas serão descartadas."},
                   {"B", "Este Pedido já foi faturado no caixa!"}};
    for (const auto& estado : estados) {
        SCOPED_TRACE(estado.status);
        auto editor = Pedido(NovoDAV(Ambiente(*brevanto::Connection), false));
        Item(*editor, "7890", 1);
        editor->Salvar();
        editor->Estado().FNovoDocumento = false;
        ExecutarFora(std::string("update roderad set status = '") + estado.status + "' where id = " + Id(*editor));
        editor->Documento().LocalizarItem(1)->atual.QTDE = 5;
        editor->Documento().LocalizarItem(1)->MarcarAlterada();
        try {
            editor->Salvar();
            ADD_FAILURE() << "saved";
        } catch (const core::EValidationError& e) {
            EXPECT_EQ(std::string(e.what()), estado.mensagem);
        }
        EXPECT_DOUBLE_EQ(Real("select qtde from itemspedido where item_id = 1 and pedido_id = " + Id(*editor)), 1);
    }
}

TEST_F(SalvamentoPedidoTest, EnderecoCompartilhado) {
    auto entregar = [&](const std::string& referencia) {
        auto editor = Pedido(NovoDAV(Ambiente(*brevanto::Connection), false));
        auto& c = editor->Documento().Cabecalho();
        c.AUF = "SP";
        c.AENDERECO = "RUA UM";
        c.ACIDADE = "SAO PAULO";
        c.ABAIRRO = "CENTRO";
        c.ACEP = "01001000";
        c.NNUMERO = 10;
        c.COD_MUNICIPIO = "3550308";
        c.APONTO_REFERENCIA = referencia;
        Item(*editor, "7890", 1);
        editor->Salvar();
        return editor;
    };
    auto endereco = [&](TEditorPedido& e) {
        return ValorFora("select end_entrega_id from roderad where id = " + Id(e)).AsInteger();
    };
    auto referencia = [&](std::int32_t id) {
        return ValorFora("select aponto_referencia from enderecos where id = " + std::to_string(id)).AsString();
    };
    auto a = entregar("PERTO DA PRACA");
    auto b = entregar("PERTO DA PRACA");
    auto c = entregar("OUTRA");
    // Equal in every column: one row. Another reference point: a row of its own.
    EXPECT_EQ(endereco(*b), endereco(*a));
    EXPECT_NE(endereco(*c), endereco(*a));
    // Only the reference point of b changes: b points at the row equal to its
    // new address; the row a still points at keeps its own.
    b->Documento().Cabecalho().APONTO_REFERENCIA = "OUTRA";
    b->Documento().LinhaCabecalho().MarcarAlterada();
    b->Salvar();
    EXPECT_EQ(endereco(*b), endereco(*c));
    EXPECT_EQ(referencia(endereco(*a)), "PERTO DA PRACA");
    EXPECT_EQ(Contagem("select count(*) from enderecos where aendereco = 'RUA UM'"), 2);
    EXPECT_EQ(ValorFora("select cod_pais from enderecos where id = " + std::to_string(endereco(*a))).AsString(),
              "1058");
}

// A save the server refuses: nothing stays (no order, no log line), the
// notes and entries stay for the retry, and the retry takes the number the
// failed save did not consume.
TEST_F(SalvamentoPedidoTest, FalhaDesfazTudoENotasFicam) {
    auto editor = Pedido(NovoDAV(Ambiente(*brevanto::Connection), false));
    Item(*editor, "7890", 1);
    editor->LogSysTemp().Adicionar("DescontoUnitario7890", "Desconto autorizado por: ANA");
    // Another order already holds item 1 of the id the next save will take.
    const auto proximoId = ValorFora("select gen_id(roderad_idgen, 0) from rdb$database").AsInteger() + 1;
    ASSERT_EQ(Contagem("select count(*) from roderad where id >= " + std::to_string(proximoId)), 0)
        << Real("select max(id) from roderad");
    const auto logAntes = Contagem("select count(*) from log_sys");
    const double numeroAntes = Real("select max(ult_pedido_venda) from ultimos_numeros");
    ExecutarFora("insert into roderad (id, numero, tipo, status, acodempresa, estacao_id) values (" +
                 std::to_string(proximoId) + ", 99999, 'C', 'A', '01', 1)");
    try {
        editor->Salvar();
        ADD_FAILURE() << "saved";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("PK_RODERAD"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(editor->Documento().Cabecalho().ID);
    EXPECT_EQ(editor->Documento().Cabecalho().NUMERO, 0);
    EXPECT_EQ(editor->LogSysTemp().Itens().size(), 1u);
    EXPECT_EQ(editor->Documento().LocalizarItem(1)->estado, TEstadoLinha::Inserida);
    EXPECT_EQ(Contagem("select count(*) from log_sys"), logAntes);
    EXPECT_DOUBLE_EQ(Real("select max(ult_pedido_venda) from ultimos_numeros"), numeroAntes);
    editor->Salvar();
    EXPECT_EQ(editor->Documento().Cabecalho().NUMERO, static_cast<std::int32_t>(numeroAntes) + 1);
    EXPECT_TRUE(editor->LogSysTemp().Itens().empty());
    EXPECT_EQ(Contagem("select count(*) from log_sys"), logAntes + 1);
    const std::string linha = ValorFora("select first 1 observacoes from log_sys order by id desc").AsString();
    EXPECT_NE(linha.find(rtl::Format(
                  "DAV Nº %.10d Salvo, Cliente: 00000 - CONSUMIDOR, Valor: 10,00 Obs.: Desconto autorizado por: ANA",
                  editor->Documento().Cabecalho().NUMERO)),
              std::string::npos)
        << linha;
}

TEST_F(SalvamentoPedidoTest, ReservasRefeitasQuandoPedidas) {
    struct Caso {
        const char* nome;
        bool orcamento, reservarNoSalvar;
        int codCliente;
        std::vector<std::pair<std::int32_t, bool>> esperado;  // filled with the order id below
    } casos[] = {
        {"off", false, false, 0, {}},
        {"on", false, true, 0, {{0, true}}},
        {"on, personalization 4", false, true, 4, {{0, false}}},
        {"quote", true, true, 0, {}},
    };
    for (auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        std::vector<std::pair<std::int32_t, bool>> chamadas;
        auto a = Ambiente(*brevanto::Connection);
        a.parametros.reservarPedidoNoSalvar = caso.reservarNoSalvar;
        a.parametros.codCliente = caso.codCliente;
        a.refazerReservas = [&](std::int32_t id, bool limitar) { chamadas.emplace_back(id, limitar); };
        auto editor = Pedido(caso.orcamento ? NovoOrcamento(std::move(a)) : NovoDAV(std::move(a), false));
        Item(*editor, "7890", 1);
        editor->Salvar();
        for (auto& e : caso.esperado) e.first = *editor->Documento().Cabecalho().ID;
        EXPECT_EQ(chamadas, caso.esperado);
    }
}

// The reservations as the program makes them, on the station's connection:
// all of the order's given back, then each item reserved as far as the
// sector's current stock goes, guarded in the statement itself; the products
// read as the window reads them.
void ReservasDoPrograma(TAmbienteEditorPedido& a, brevanto::TConnection& conexao) {
    a.parametros.reservarPedidoNoSalvar = true;
    compartilhado::TEstoqueFactory::Registrar();
    a.produtos = std::make_shared<TProdutosPedido>(conexao.Database(), conexao.Transaction());
    a.refazerReservas = [&conexao](std::int32_t id, bool limitar) {
        auto estoque = compartilhado::TEstoqueFactory::CriarEstrategia(conexao.Database(), conexao.Transaction(), true,
                                                                       true, false);
        estoque->CancelarReservasDoPedido("01", id);
        estoque->ReservarPeloPedido(id, true, limitar);
    };
}

// Two stations post the last unit of a product: the first stores its item
// with its reservation; the second, which read the same free unit before the
// first saved, is refused in words by the guard of its reservation and stores
// nothing (no order, no item, no history line, no picking-queue row), its
// entries kept for the clerk. The stock never goes below zero.
TEST_F(SalvamentoPedidoTest, UltimaUnidadeParaUmaSoEstacao) {
    InserirProduto("7892");
    InserirEstoque("7892", 1, 1);
    auto outra = brevanto::teste::NovaConexao(Db().Name());
    auto aA = Ambiente(*brevanto::Connection);
    ReservasDoPrograma(aA, *brevanto::Connection);
    auto aB = Ambiente(*outra);
    ReservasDoPrograma(aB, *outra);
    auto a = Pedido(NovoDAV(std::move(aA), false));
    auto b = Pedido(NovoDAV(std::move(aB), false));
    Item(*a, "7892", 1);
    Item(*b, "7892", 1);
    b->Salvar();
    const auto contar = [] {
        return std::vector<std::int64_t>{
            Contagem("select count(*) from roderad"),      Contagem("select count(*) from itemspedido"),
            Contagem("select count(*) from roderad_hist"), Contagem("select count(*) from tbl_itens_separacao"),
            Contagem("select count(*) from estoq_reserv"), Contagem("select count(*) from log_sys")};
    };
    const auto antes = contar();
    try {
        a->Salvar();
        ADD_FAILURE() << "the second station's save was accepted";
    } catch (const EReservaRecusada& e) {
        EXPECT_STREQ(e.what(), "Não há estoque disponível no setor p/ vendas.\r\nProduto: 7892");
    }
    EXPECT_EQ(contar(), antes);
    EXPECT_FALSE(a->Documento().Cabecalho().ID);
    ASSERT_NE(a->Documento().LocalizarItem(1), nullptr);
    EXPECT_EQ(a->Documento().LocalizarItem(1)->estado, TEstadoLinha::Inserida);
    EXPECT_DOUBLE_EQ(Reserva(*b->Documento().Cabecalho().ID, "7892"), 1);
    EXPECT_DOUBLE_EQ(Setor("7892", 1), 0);
    EXPECT_DOUBLE_EQ(Setor("7892", 1, "nestoqreserv"), 1);
}

// A stock row another station's transaction holds is tried again after a
// short wait. When that station ends its transaction meanwhile, the save goes
// through with the whole reservation; when it keeps the row, the clerk reads
// that another station is moving the product's stock (no English of the
// server), after a bounded number of tries, and nothing of the save stays.
TEST_F(SalvamentoPedidoTest, EstoquePresoPorOutraEstacaoTentadoDeNovo) {
    struct Caso {
        const char* nome;
        int liberarNaTentativa;  // 0: never
        bool gravado;
        int tentativas;
    } casos[] = {
        {"the other station commits during the waits", 3, true, 3},
        {"the other station keeps the row", 0, false, 6},
    };
    InserirProduto("7893");
    InserirEstoque("7893", 1, 5);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto outra = brevanto::teste::NovaConexao(Db().Name());
        db::Run(outra->Database(), outra->Transaction(),
                "update produtos_estoque set nestoqatual = nestoqatual where acodproduto = '7893' and setor_id = 1");
        auto a = Ambiente(*brevanto::Connection);
        ReservasDoPrograma(a, *brevanto::Connection);
        int tentativas = 0;
        a.refazerReservas = [&, reservar = a.refazerReservas](std::int32_t id, bool limitar) {
            if (++tentativas == caso.liberarNaTentativa) outra->Transaction().CommitRetaining();
            reservar(id, limitar);
        };
        auto editor = Pedido(NovoDAV(std::move(a), false));
        Item(*editor, "7893", 2);
        const std::int64_t pedidos = Contagem("select count(*) from roderad");
        const double estoque = Setor("7893", 1);
        if (caso.gravado) {
            editor->Salvar();
            ASSERT_TRUE(editor->Documento().Cabecalho().ID);
            EXPECT_DOUBLE_EQ(Reserva(*editor->Documento().Cabecalho().ID, "7893"), 2);
            EXPECT_DOUBLE_EQ(Setor("7893", 1), estoque - 2);
            EXPECT_EQ(Contagem("select count(*) from roderad"), pedidos + 1);
        } else {
            try {
                editor->Salvar();
                ADD_FAILURE() << "the save was accepted";
            } catch (const EReservaRecusada& e) {
                EXPECT_STREQ(e.what(),
                             "O estoque do produto 7893 está sendo movimentado por outra estação neste momento. "
                             "Tente novamente.");
            }
            EXPECT_FALSE(editor->Documento().Cabecalho().ID);
            EXPECT_EQ(Contagem("select count(*) from roderad"), pedidos);
            EXPECT_DOUBLE_EQ(Setor("7893", 1), estoque);
            outra->Transaction().RollbackRetaining();
        }
        EXPECT_EQ(tentativas, caso.tentativas);
    }
}

// A save tried again after a stock conflict computes the header again from the
// document: the stored order holds the item it posts in its gross value and
// its total, as the first try would have written them; the window's totals
// agree. A save whose header the document does not back (its totals left
// behind its items) is refused in words and writes nothing.
TEST_F(SalvamentoPedidoTest, TentativaRepetidaRecalculaOCabecalho) {
    InserirProduto("7894");
    InserirEstoque("7894", 1, 5);
    InserirProduto("7895");
    InserirEstoque("7895", 1, 5);
    auto outra = brevanto::teste::NovaConexao(Db().Name());
    auto a = Ambiente(*brevanto::Connection);
    ReservasDoPrograma(a, *brevanto::Connection);
    int tentativas = 0;
    a.refazerReservas = [&, reservar = a.refazerReservas](std::int32_t id, bool limitar) {
        if (++tentativas == 2) outra->Transaction().CommitRetaining();
        reservar(id, limitar);
    };
    auto editor = Pedido(NovoDAV(std::move(a), false));
    Item(*editor, "7894", 1);
    editor->Totais().AtualizarTotais();  // as a post does
    editor->Salvar();
    ASSERT_TRUE(editor->Documento().Cabecalho().ID);
    const std::int32_t id = *editor->Documento().Cabecalho().ID;
    auto cabecalho = [&] {
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        db::Statement st(*d, tx, "select valorpedido, nvalorbruto from roderad where id = " + std::to_string(id));
        st.Open();
        EXPECT_TRUE(st.Fetch());
        const std::pair<double, double> r{st.Value(0).AsDouble(), st.Value(1).AsDouble()};
        st.Close();
        tx.Commit();
        return r;
    };
    EXPECT_EQ(cabecalho(), (std::pair<double, double>{10, 10}));

    // The second item's save meets the stock row held by another station on
    // its first try and goes through on the second.
    tentativas = 0;
    db::Run(outra->Database(), outra->Transaction(),
            "update produtos_estoque set nestoqatual = nestoqatual where acodproduto = '7894' and setor_id = 1");
    Item(*editor, "7895", 2);
    editor->Totais().AtualizarTotais();  // as a post does
    editor->Salvar();
    EXPECT_EQ(tentativas, 2);
    EXPECT_EQ(cabecalho(), (std::pair<double, double>{30, 30}));
    EXPECT_DOUBLE_EQ(editor->Documento().Cabecalho().VALORPEDIDO, 30);
    EXPECT_DOUBLE_EQ(Reserva(id, "7895"), 2);

    // A path that writes a header its items do not back (here the
    // finalisation's, without the header prepared): refused, nothing written,
    // the row pending; the next save computes the header and stores it.
    Item(*editor, "7895", 1);
    const std::int64_t itens = Contagem("select count(*) from itemspedido");
    try {
        TSalvamentoPedido(*brevanto::Connection).AplicarFinalizacao(*editor, {});
        ADD_FAILURE() << "a header behind its items was stored";
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(),
                     "O valor bruto (30,00) e o desconto dos itens (0,00) do pedido não conferem com os seus itens, "
                     "que somam 40,00 de valor bruto e 0,00 de desconto. Nada foi gravado.");
    }
    EXPECT_EQ(Contagem("select count(*) from itemspedido"), itens);
    EXPECT_EQ(cabecalho(), (std::pair<double, double>{30, 30}));
    EXPECT_TRUE(editor->Documento().AlteracoesPendentes());
    editor->Salvar();
    EXPECT_EQ(cabecalho(), (std::pair<double, double>{40, 40}));
}

// The credit-limit question of a save that changes a stored order's payment
// method (with the supervisor's password behind it) is asked before the save
// locks or writes anything: while it is open, another station changes the
// order's row at once, its transaction not waiting. A No stores nothing and
// keeps the change for the next save; a save tried again after a stock
// conflict asks once and stores the change once.
TEST_F(SalvamentoPedidoTest, PerguntaDoLimiteAntesDeGravarEUmaVezSo) {
    auto a = Ambiente(*brevanto::Connection);
    a.parametros.reservarPedidoNoSalvar = true;
    int conflitos = 0, reservas = 0;
    a.refazerReservas = [&](std::int32_t, bool) {
        ++reservas;
        if (conflitos == 0) return;
        --conflitos;
        throw brevanto::EConflitoEstoque("lock conflict on no wait transaction", "");
    };
    std::vector<std::string> perguntas;
    bool sim = true;
    TEditorPedido* e = nullptr;
    a.verificarLimiteCredito = [&](double valor) {
        const bool livre = AlteravelFora("update roderad set modify = modify where id = " + Id(*e));
        perguntas.push_back(rtl::FloatToStr(valor) + (livre ? " livre" : " preso"));
        if (!sim) rtl::Abort();
    };
    auto editor = Pedido(NovoDAV(std::move(a), false));
    e = editor.get();
    editor->Documento().Cabecalho().FORMAPGTO = "01";
    Item(*editor, "7890", 3);
    editor->Totais().AtualizarTotais();
    editor->Salvar();
    ASSERT_TRUE(editor->Documento().Cabecalho().ID);
    EXPECT_TRUE(perguntas.empty());
    const std::string id = Id(*editor);
    auto forma = [&] { return rtl::Trim(ValorFora("select formapgto from roderad where id = " + id).AsString()); };
    auto alteracoes = [&] {
        return Contagem("select count(*) from roderad_hist where pedido_id = " + id +
                        " and observacoes starting with 'FORMA DE PGTO ALTERADA'");
    };

    editor->Documento().EditarCabecalho();
    editor->Documento().Cabecalho().FORMAPGTO = "03";
    sim = false;
    EXPECT_THROW(editor->Salvar(), rtl::EAbort);
    EXPECT_EQ(perguntas, (std::vector<std::string>{"30 livre"}));
    EXPECT_EQ(forma(), "01");
    EXPECT_EQ(alteracoes(), 0);
    EXPECT_EQ(editor->Documento().Cabecalho().FORMAPGTO, "03");
    EXPECT_NE(editor->Documento().LinhaCabecalho().estado, TEstadoLinha::Inalterada);

    perguntas.clear();
    sim = true;
    conflitos = 1;
    reservas = 0;
    editor->Salvar();
    EXPECT_EQ(perguntas, (std::vector<std::string>{"30 livre"}));
    EXPECT_EQ(reservas, 2);
    EXPECT_EQ(forma(), "03");
    EXPECT_EQ(alteracoes(), 1);
}

// Two stations saving a first order at the same moment: the one that finds
// the counter taken fails, keeps its entries, and on retry gets the next number.
TEST_F(SalvamentoPedidoTest, DuasEstacoesSalvamAoMesmoTempo) {
    auto outra = brevanto::teste::NovaConexao(Db().Name());
    auto a = Pedido(NovoDAV(Ambiente(*brevanto::Connection), false));
    auto b = Pedido(NovoDAV(Ambiente(*outra), false));
    Item(*a, "7890", 1);
    Item(*b, "7890", 2);
    // Station B is in the middle of its save: it holds the counter.
    brevanto::TSequencias(outra->Database(), outra->Transaction()).ProximoNumero("ult_pedido_venda", 1);
    EXPECT_ANY_THROW(a->Salvar());
    EXPECT_FALSE(a->Documento().Cabecalho().ID);
    b->Salvar();
    a->Salvar();  // the retry
    ASSERT_TRUE(a->Documento().Cabecalho().ID && b->Documento().Cabecalho().ID);
    EXPECT_NE(a->Documento().Cabecalho().NUMERO, b->Documento().Cabecalho().NUMERO);
    EXPECT_EQ(a->Documento().Cabecalho().NUMERO, b->Documento().Cabecalho().NUMERO + 1);
    EXPECT_EQ(Contagem("select count(*) from roderad where numero = " +
                       std::to_string(a->Documento().Cabecalho().NUMERO) + " and tipo = 'V'"),
              1);
}

// Instalment rows take their ids in the save; changed and removed ones are
// written by id. The row's digest covers every column the save wrote.
TEST_F(SalvamentoPedidoTest, ParcelasEDigestoDoPedido) {
    auto a = Ambiente(*brevanto::Connection);
    a.estacaoId = 3;
    auto editor = Pedido(NovoDAV(std::move(a), false));
    editor->Documento().Cabecalho().ESTACAO_ID = 0;  // none yet: the station's
    Item(*editor, "7890", 2);
    for (int dias : {30, 60}) {
        TParcelaPedido p;
        p.ID = editor->Estado().FProximoIdCheque--;
        p.DATA = rtl::Date() + dias;
        p.VALOR = 10;
        editor->Documento().AdicionarParcela(p);
    }
    editor->Salvar();
    const std::string id = Id(*editor);
    EXPECT_EQ(ValorFora("select estacao_id from roderad where id = " + id).AsInteger(), 3);
    EXPECT_EQ(Contagem("select count(*) from roderad_cheques where valor = 10 and pedido_id = " + id), 2);
    auto& parcelas = editor->Documento().LinhasParcelas();
    ASSERT_EQ(parcelas.size(), 2u);
    for (const auto& l : parcelas) {
        EXPECT_GT(l.atual.ID, 0);
        EXPECT_EQ(l.estado, TEstadoLinha::Inalterada);
    }
    parcelas[0].atual.VALOR = 12.5;
    parcelas[0].MarcarAlterada();
    parcelas[1].estado = TEstadoLinha::Excluida;
    editor->Salvar();
    EXPECT_EQ(Contagem("select count(*) from roderad_cheques where pedido_id = " + id), 1);
    EXPECT_DOUBLE_EQ(Real("select valor from roderad_cheques where pedido_id = " + id), 12.5);
    // The stored digest is the digest of the stored row (change counter, sale kind and address included).
    brevanto::TRoderad pedido(&brevanto::Connection->Database(), &brevanto::Connection->Transaction());
    ASSERT_TRUE(pedido.Localizar(*editor->Documento().Cabecalho().ID));
    EXPECT_EQ(pedido.GetMD5(), ValorFora("select md5 from roderad where id = " + id).AsString());
    EXPECT_EQ(ValorFora("select modify from roderad where id = " + id).AsInteger(), 2);
    EXPECT_EQ(ValorFora("select tipo_venda from roderad where id = " + id).AsString(), "V");
}

// The server drops the station's connection in the middle of a save, after
// the rows were sent: nothing of the save is stored, and the document keeps
// the user's entries.
TEST_F(SalvamentoPedidoTest, ConexaoPerdidaNoMeioDoSalvamento) {
    auto estacao = brevanto::teste::NovaConexao(Db().Name());
    const std::int32_t anexo =
        db::ReadValue(estacao->Database(), estacao->Transaction(), "select current_connection from rdb$database")
            .AsInteger();
    auto a = Ambiente(*estacao);
    a.parametros.reservarPedidoNoSalvar = true;
    bool derrubada = false;
    a.refazerReservas = [&](std::int32_t, bool) {
        ExecutarFora("delete from mon$attachments where mon$attachment_id = " + std::to_string(anexo));
        derrubada = true;
    };
    auto editor = Pedido(NovoDAV(std::move(a), false));
    Item(*editor, "7890", 2);
    TParcelaPedido p;
    p.DATA = rtl::Date() + 30;
    p.VALOR = 20;
    editor->Documento().AdicionarParcela(p);
    const auto contar = [] {
        return std::vector<std::int64_t>{
            Contagem("select count(*) from roderad"),         Contagem("select count(*) from itemspedido"),
            Contagem("select count(*) from roderad_hist"),    Contagem("select count(*) from tbl_itens_separacao"),
            Contagem("select count(*) from roderad_cheques"), Contagem("select count(*) from log_sys")};
    };
    const auto antes = contar();
    const double numero = Real("select max(ult_pedido_venda) from ultimos_numeros");
    EXPECT_ANY_THROW(editor->Salvar());
    ASSERT_TRUE(derrubada);
    EXPECT_EQ(contar(), antes);
    EXPECT_DOUBLE_EQ(Real("select max(ult_pedido_venda) from ultimos_numeros"), numero);
    EXPECT_FALSE(editor->Documento().Cabecalho().ID);
    EXPECT_EQ(editor->Documento().LocalizarItem(1)->estado, TEstadoLinha::Inserida);
    EXPECT_EQ(editor->Documento().LinhasParcelas().front().estado, TEstadoLinha::Inserida);
}

// Where the company reserves at the finalisation, a DAV stored open holds no
// stock; its finalisation stores it only with every live goods item reserved
// whole: with one product's stock gone, it is refused naming that product
// (the first short, in the order of the items), stays open and holds nothing.
// Where the company sells without stock the finalisation reserves what there
// is; under personalization 4 it reserves everything without the check.
TEST_F(SalvamentoPedidoTest, FinalizacaoReservaTodosOsItensOuERecusada) {
    struct Caso {
        const char* nome;
        bool venderSemEstoque;
        int codCliente;
        bool finalizado;
        double reservado7914, reservado7915;
    } casos[] = {
        {"stock checked", false, 0, false, 0, 0},
        {"the company sells without stock", true, 0, true, 1, 0},
        {"personalization 4", false, 4, true, 1, 1},
    };
    InserirProduto("7914");
    InserirProduto("7915");
    InserirProduto("7916");
    InserirEstoque("7914", 1, 1);
    InserirEstoque("7915", 1, 0);
    InserirEstoque("7916", 1, 0);
    compartilhado::TEstoqueFactory::Registrar();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ExecutarFora(
            "update produtos_estoque set nestoqatual = iif(acodproduto = '7914', 1, 0), nestoqreserv = 0 where "
            "acodproduto in ('7914', '7915', '7916')");
        ExecutarFora("delete from estoq_reserv where acodproduto in ('7914', '7915', '7916')");
        auto a = Ambiente(*brevanto::Connection);
        a.parametros.reservarPedidoNoSalvar = false;
        a.parametros.venderSemEstoque = caso.venderSemEstoque;
        a.parametros.codCliente = caso.codCliente;
        a.produtos =
            std::make_shared<TProdutosPedido>(brevanto::Connection->Database(), brevanto::Connection->Transaction());
        // As the program reserves: validated unless personalization 4.
        a.refazerReservas = [validar = caso.codCliente != 4](std::int32_t id, bool limitar) {
            auto estoque = compartilhado::TEstoqueFactory::CriarEstrategia(
                brevanto::Connection->Database(), brevanto::Connection->Transaction(), true, true, false);
            estoque->CancelarReservasDoPedido("01", id);
            estoque->ReservarPeloPedido(id, validar, limitar);
        };
        auto salvamento = std::make_shared<TSalvamentoPedido>(*brevanto::Connection);
        a.salvamento = salvamento;
        auto editor = Pedido(NovoDAV(std::move(a), false));
        Item(*editor, "7914", 1);
        Item(*editor, "7915", 1);
        Item(*editor, "7916", 1);
        editor->Salvar();
        ASSERT_TRUE(editor->Documento().Cabecalho().ID);
        const std::string id = Id(*editor);
        EXPECT_EQ(Contagem("select count(*) from estoq_reserv where pedido_id = " + id), 0) << "open, it holds none";
        TDocumentoPedido& documento = editor->Documento();
        documento.EditarCabecalho();
        documento.Cabecalho().STATUS = "P";
        documento.Cabecalho().MODIFY += 1;
        if (caso.finalizado) {
            salvamento->AplicarFinalizacao(*editor, {});
        } else {
            try {
                salvamento->AplicarFinalizacao(*editor, {});
                ADD_FAILURE() << "finalised without the stock";
            } catch (const EReservaRecusada& e) {
                EXPECT_STREQ(e.what(), "Não há estoque disponível no setor p/ vendas.\r\nProduto: 7915");
            }
        }
        EXPECT_EQ(ValorFora("select trim(status) from roderad where id = " + id).AsString(),
                  caso.finalizado ? "P" : "A");
        EXPECT_EQ(Historico(id).find("PEDIDO FINALIZADO") != std::string::npos, caso.finalizado);
        EXPECT_DOUBLE_EQ(Reserva(std::stoi(id), "7914"), caso.reservado7914);
        EXPECT_DOUBLE_EQ(Reserva(std::stoi(id), "7915"), caso.reservado7915);
        EXPECT_DOUBLE_EQ(Setor("7914", 1), 1 - caso.reservado7914);
        EXPECT_DOUBLE_EQ(Setor("7915", 1), -caso.reservado7915);
    }
}

// Personalization 17: a warranty order the warranty check refuses is not saved.
TEST_F(SalvamentoPedidoTest, GarantiaRecusadaNaoSalva) {
    int verificacoes = 0;
    auto a = Ambiente(*brevanto::Connection);
    a.parametros.codCliente = 17;
    a.verificarVendedorGarantia = [&] {
        ++verificacoes;
        return false;
    };
    auto editor = Pedido(NovoDAV(std::move(a), true));
    Item(*editor, "7890", 1);
    const auto antes = Contagem("select count(*) from roderad");
    editor->Salvar();
    EXPECT_EQ(verificacoes, 1);
    EXPECT_EQ(Contagem("select count(*) from roderad"), antes);
    EXPECT_FALSE(editor->Documento().Cabecalho().ID);
}

// The shared trimming keeps accented letters at either end and drops control characters.
TEST(TrimCompartilhado, NomeDoCliente) {
    EXPECT_EQ(rtl::Trim("  JOÃO \t\r\n"), "JOÃO");
    EXPECT_EQ(rtl::Trim("Ávila"), "Ávila");
    EXPECT_EQ(rtl::Trim("ção"), "ção");
    EXPECT_EQ(rtl::Trim(std::string("\x01 7890 \x1f")), "7890");
    EXPECT_EQ(rtl::Trim(" \t "), "");
}

}  // namespace
}  // namespace roderad::teste
