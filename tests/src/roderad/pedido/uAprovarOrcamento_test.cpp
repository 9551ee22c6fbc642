// Quote approval apart from the dialog: the validity rule, the look-up and
// checks, the new order with its items and picking-queue rows, the
// authorisations for an expired quote, two stations approving the same
// quote at once, and an approval against another station's change of the
// quote, in either order.
#include "roderad/pedido/uAprovarOrcamento.h"
#include "src/brevanto/PedidosTeste.h"

#include <gtest/gtest.h>

#include <functional>

#include "brevanto/uExceptionsApp.h"
#include "compartilhado/uEstoque.h"
#include "db/DatabaseError.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "rtl/Exceptions.h"
#include "support/ui/ScriptedDialogs.h"

namespace roderad {
namespace {

using brevanto::teste::TItemTeste;
using brevanto::teste::TPedidoTeste;

TEST(AprovarOrcamento, ValidityEndsAtTheEndOfTheLastDay) {
    const rtl::TDateTime emissao = rtl::EncodeDateTime(2024, 3, 1, 10, 30, 0, 0);
    struct Caso {
        const char* nome;
        rtl::TDateTime agora;
        const char* situacao;
    };
    for (const Caso& c :
         {Caso{"last day, 23:00", rtl::EncodeDateTime(2024, 3, 11, 23, 0, 0, 0), "Dentro do prazo"},
          Caso{"last millisecond", rtl::EncodeDateTime(2024, 3, 11, 23, 59, 59, 998), "Dentro do prazo"},
          Caso{"next morning", rtl::EncodeDateTime(2024, 3, 12, 8, 0, 0, 0), "Vencido à 1 dias"},
          Caso{"three days later", rtl::EncodeDateTime(2024, 3, 14, 8, 0, 0, 0), "Vencido à 3 dias"}}) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(SituacaoValidadeOrcamento(10, emissao, c.agora), c.situacao);
        EXPECT_EQ(OrcamentoVencido(10, emissao, c.agora), std::string(c.situacao) != "Dentro do prazo");
    }
}

class AprovarOrcamentoTest : public brevanto::teste::PedidosTest {
public:
    static void SetUpTestSuite() {
        PedidosTest::SetUpTestSuite();
        ExecutarFora("insert into vendedores (acodvendedor, anome) values (5, 'MARIA VENDEDORA')");
        ExecutarFora(
            "insert into formas_pgto (codigo, descricao, flags, a_vista, tipo_doc, linativo) values ('09', "
            "'CHEQUE ANTIGO', 1, 'F', 'C', 'T')");
        ExecutarFora("update produtos set nprecovenda = 20, npreco_b = 18 where acodproduto = 'P0001'");
        ExecutarFora("update produtos set nprecovenda = 7 where acodproduto = 'P0002'");
        ExecutarFora("update produtos set tipoproduto = '2' where acodproduto = 'P0003'");
        ExecutarFora("update cliente set classe_abc = 'B' where acodcliente = 2");
    }

    // A quote issued on 5 March 2024 with 10 days of validity.
    int Orcamento(int cliente = 1,
                  std::vector<TItemTeste> itens = {{"P0001", 2, 10.0}, {"P0002", 1, 5.0, "C"}, {"P0003", 1, 30.0}},
                  const std::string& forma = "03", const std::string& status = "A") {
        TPedidoTeste p;
        p.tipo = "O";
        p.status = status;
        p.clienteId = cliente;
        p.formaPgto = forma;
        p.itens = std::move(itens);
        p.reservar = false;
        const int id = CriarPedido(p);
        ExecutarFora(rtl::Format("update roderad set validade = 10, vr_frete = 4 where id = %d", id));
        if (cliente == 0) ExecutarFora(rtl::Format("update roderad set cliente_id = null where id = %d", id));
        return id;
    }
    static int Numero(int id) { return Contar(rtl::Format("select numero from roderad where id = %d", id)); }

    TAmbienteAprovacao Ambiente(rtl::TDateTime agora = rtl::EncodeDateTime(2024, 3, 10, 9, 0, 0, 0)) {
        TAmbienteAprovacao a;
        a.agora = [agora] { return agora; };
        a.estacaoId = 1;
        a.temPermissao = [this](const std::string& chave) {
            return std::find(permissoes.begin(), permissoes.end(), chave) != permissoes.end();
        };
        a.autorizar = [this](const std::string& chave, const std::string& mensagem) -> std::optional<TAutorizacao> {
            pedidos.push_back(chave + "|" + mensagem);
            if (!autorizar) return std::nullopt;
            return TAutorizacao{12, "SUPERVISOR"};
        };
        a.gravarLog = [this](const std::string& texto, int tipo) {
            logs.push_back(std::to_string(tipo) + " " + texto);
        };
        return a;
    }
    db::Database& Banco() { return brevanto::Connection->Database(); }
    db::Transaction& Tx() { return brevanto::Connection->Transaction(); }

    std::vector<std::string> permissoes, pedidos, logs;
    bool autorizar = true;
};

template <class F>
std::string Mensagem(F&& f) {
    try {
        f();
    } catch (const app::EValidationError& e) {
        return e.what();
    }
    return "(no refusal)";
}

TEST_F(AprovarOrcamentoTest, LookUpRefusesWhatIsNotAnOpenQuote) {
    const int dav = CriarPedido({.tipo = "V", .status = "A", .reservar = false});
    const int aprovado = Orcamento(1, {}, "03", "D");
    TAprovacaoOrcamento ap(Banco(), Tx(), Ambiente());
    EXPECT_EQ(Mensagem([&] { ap.AbrirOrcamento(Numero(dav)); }), "Orçamento não cadastrado");
    EXPECT_EQ(Mensagem([&] { ap.AbrirOrcamento(Numero(aprovado)); }),
              "Não é possível aprovar um orçamento que não esteja aguardando pagamento ou aberto");
    EXPECT_FALSE(ap.Carregado());
}

TEST_F(AprovarOrcamentoTest, ChecksBeforeApproving) {
    TAprovacaoOrcamento ap(Banco(), Tx(), Ambiente());
    EXPECT_EQ(Mensagem([&] { ap.ValidarAprovacao(TTipoPedidoAprovacao::DAV, 5, 0); }),
              "Informe um orçamento válido e tente novamente");
    ap.AbrirOrcamento(Numero(Orcamento(0)));
    EXPECT_EQ(Mensagem([&] { ap.ValidarAprovacao(TTipoPedidoAprovacao::DAV, 5, 0); }),
              "Não é possível criar um pedido (DAV) de um orçamento sem cliente. Verifique e tente novamente");
    EXPECT_NO_THROW(ap.ValidarAprovacao(TTipoPedidoAprovacao::PreVenda, 5, 0)) << "a pre-sale needs no customer";
    EXPECT_EQ(Mensagem([&] { ap.ValidarAprovacao(TTipoPedidoAprovacao::PreVenda, 6, 0); }),
              "Informe um vendedor válido e tente novamente");
    ap.AbrirOrcamento(Numero(Orcamento(1, {}, "77")));
    EXPECT_EQ(Mensagem([&] { ap.ValidarAprovacao(TTipoPedidoAprovacao::DAV, 5, 0); }),
              "Erro: Forma de pagamento do orçamento inválida. (Código: 77)");
    EXPECT_EQ(ap.FormaPgto().texto, "Não cadastrada");
    ap.AbrirOrcamento(Numero(Orcamento(1, {}, "09")));
    EXPECT_EQ(Mensagem([&] { ap.ValidarAprovacao(TTipoPedidoAprovacao::DAV, 5, 0); }),
              "Erro: Forma de pagamento do orçamento inativa. (Código: 09)");
    EXPECT_EQ(ap.FormaPgto().texto, "09-CHEQUE ANTIGO (Inativa)");
}

// The quote's regular items pass the checks the order window makes before
// posting an item: a product in a stock count, goods with IPI at a company
// not equivalent to an industry, and the sales sector's stock for all the
// quote holds of a product (a cancelled item counts for nothing); under
// personalization 10 a short stock is asked about, as the window asks.
TEST_F(AprovarOrcamentoTest, TheItemsPassTheOrderWindowsChecks) {
    const int numero = Numero(Orcamento(1, {{"P0001", 2, 10.0}, {"P0001", 3, 10.0}, {"P0002", 9, 5.0, "C"}}));
    struct Caso {
        const char* nome;
        std::function<void(TProdutoPedido&)> produto;  // P0001 as the window reads it
        std::function<void(TAmbienteAprovacao&)> ambiente;
        int resposta;        // to personalization 10's question (0: none asked)
        std::string recusa;  // empty: passes
    };
    const auto estoque = [](double q) { return [q](TProdutoPedido& p) { p.estoqueAtual = q; }; };
    const auto nada = [](TAmbienteAprovacao&) {};
    const auto supervisor = [](TAmbienteAprovacao& a) {
        a.codCliente = 10;
        a.solicitarSenhaSupervisor = [] { return true; };
    };
    const std::string semEstoque = "Não há estoque disponível no setor p/ vendas.\r\nProduto: P0001";
    const Caso casos[] = {
        {"stock for both items", estoque(5), nada, 0, ""},
        {"stock for one item", estoque(4), nada, 0, semEstoque},
        {"the company sells without stock", estoque(0), [](TAmbienteAprovacao& a) { a.venderSemEstoque = true; }, 0,
         ""},
        {"a service keeps no stock", [](TProdutoPedido& p) { p.tipoProduto = "2"; }, nada, 0, ""},
        {"in a stock count", [](TProdutoPedido& p) { p.estoqueAtual = 5, p.emBalanco = true; }, nada, 0,
         "Produto em balanço"},
        {"goods with IPI", [](TProdutoPedido& p) { p.estoqueAtual = 5, p.tipoProduto = "7"; }, nada, 0,
         "Empresa não habilitada a vender produtos com destaque de IPI. Item: P0001-"},
        {"goods with IPI at an industry", [](TProdutoPedido& p) { p.estoqueAtual = 5, p.tipoProduto = "7"; },
         [](TAmbienteAprovacao& a) { a.equiparadaIndustria = true; }, 0, ""},
        {"personalization 10, Yes and the supervisor", estoque(4), supervisor, ui::mrYes, ""},
        {"personalization 10, No", estoque(4), supervisor, ui::mrNo, "(silent abort)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::test::ScriptedDialogs dialogos;
        if (c.resposta)
            dialogos.ExpectMessage(ui::MsgIcon::Information, "Lançamento de pedidos",
                                   "Não há estoque disponível no setor p/ vendas.\rDeseja Continuar assim mesmo?",
                                   c.resposta);
        TAmbienteAprovacao a = Ambiente();
        a.abrirProduto = [&c](const std::string& codigo) -> std::optional<TProdutoPedido> {
            TProdutoPedido p;
            p.codigo = codigo;
            p.tipoProduto = "1";
            if (codigo == "P0001") c.produto(p);  // P0002, cancelled, has no stock at all
            return p;
        };
        c.ambiente(a);
        TAprovacaoOrcamento ap(Banco(), Tx(), std::move(a));
        ap.AbrirOrcamento(numero);
        std::string r;
        try {
            r = Mensagem([&] { ap.ValidarAprovacao(TTipoPedidoAprovacao::DAV, 5, 0); });
        } catch (const rtl::EAbort&) {
            r = "(silent abort)";
        }
        EXPECT_EQ(r, c.recusa.empty() ? "(no refusal)" : c.recusa);
        EXPECT_TRUE(dialogos.Done());
    }
}

TEST_F(AprovarOrcamentoTest, ApprovingCreatesTheOrderAndMarksTheQuote) {
    const int orc = Orcamento();
    TAmbienteAprovacao a = Ambiente();
    a.bancoPadrao = "237";  // the station's bank
    TAprovacaoOrcamento ap(Banco(), Tx(), std::move(a));
    ap.AbrirOrcamento(Numero(orc));
    EXPECT_FALSE(ap.Vencido());
    const TResultadoAprovacao r = ap.Aprovar(TTipoPedidoAprovacao::DAV, 5, 0, TTipoPrecoAprovacao::DoOrcamento);
    EXPECT_EQ(r.tipo, "V");
    EXPECT_GT(r.numero, 0);
    EXPECT_NEAR(r.valor, 2 * 10.0 + 30.0 + 4.0, 1e-9) << "cancelled item left out, freight added";
    EXPECT_FALSE(ap.Carregado()) << "fields cleared";
    // Committed: another station sees it.
    EXPECT_EQ(Texto(rtl::Format("select status from roderad where id = %d", orc)), "D");
    EXPECT_EQ(
        Texto(rtl::Format("select tipo || status || pedido_id_orig || '/' || vendedor_id from roderad where id = %d",
                          r.pedidoId)),
        rtl::Format("VA%d/5", orc));
    // What the quote does not give is what a new order keyed in the window starts with.
    EXPECT_EQ(Texto(rtl::Format("select acodbanco || faturado || domicilio || limpresso || flag_impressao || "
                                "tipo_entrega || tipo_venda || cod_tabela_preco || modify from roderad where id = %d",
                                r.pedidoId)),
              "237FFFNBVVP0");
    EXPECT_EQ(Contar(rtl::Format("select count(*) from itemspedido where pedido_id = %d", r.pedidoId)), 2);
    EXPECT_EQ(Texto(rtl::Format("select list(coalesce(acodproduto, '-') || ':' || op_type || status, ',') from "
                                "(select acodproduto, op_type, status from tbl_itens_separacao where pedido_id = %d "
                                "order by id)",
                                r.pedidoId)),
              "-:NE,P0001:IE")
        << "the order's row and its goods, not the service";
    // Approving twice is impossible.
    EXPECT_EQ(Mensagem([&] { ap.AbrirOrcamento(Numero(orc)); }),
              "Não é possível aprovar um orçamento que não esteja aguardando pagamento ou aberto");
}

TEST_F(AprovarOrcamentoTest, UpdatedPricesFollowTheCustomerClass) {
    const int orc = Orcamento(2, {{"P0001", 2, 10.0}, {"P0002", 1, 5.0}});
    TAprovacaoOrcamento ap(Banco(), Tx(), Ambiente());
    ap.AbrirOrcamento(Numero(orc));
    EXPECT_NEAR(ap.PrecoPelaClasseDoCliente("P0001"), 18, 1e-9) << "price B";
    EXPECT_NEAR(ap.PrecoPelaClasseDoCliente("P0002"), 7, 1e-9) << "no price B: the normal price";
    const TEstimativaOrcamento e = ap.CalcularEstimativa(TTipoPrecoAprovacao::Atualizado);
    EXPECT_NEAR(e.valorBruto, 43, 1e-9);
    EXPECT_NEAR(e.total, 47, 1e-9);
    const TResultadoAprovacao r = ap.Aprovar(TTipoPedidoAprovacao::PreVenda, 5, 0, TTipoPrecoAprovacao::Atualizado);
    EXPECT_EQ(r.tipo, "P");
    EXPECT_NEAR(ValorFora(rtl::Format("select sum(qtde * valorunit) from itemspedido where pedido_id = %d", r.pedidoId))
                    .AsDouble(),
                43, 1e-9)
        << "the items agree with the totals";
}

TEST_F(AprovarOrcamentoTest, ExpiredQuoteWithItsOwnPricesAsksOneAuthorisation) {
    permissoes = {"APRV_ORC_F_VAL"};
    const int orc = Orcamento();
    TAprovacaoOrcamento ap(Banco(), Tx(), Ambiente(rtl::EncodeDateTime(2024, 3, 16, 8, 0, 0, 0)));
    ap.AbrirOrcamento(Numero(orc));
    EXPECT_TRUE(ap.Vencido());
    ap.Aprovar(TTipoPedidoAprovacao::DAV, 5, 0, TTipoPrecoAprovacao::DoOrcamento);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0],
              "APRV_ORC_PR_DES|Você não tem permissão para aprovar um orçamento com preços "
              "desatualizados.\r\nPara continuar, digite as credenciais de quem tenha");
    EXPECT_EQ(logs, std::vector<std::string>{rtl::Format("8 Autorizado aprovação de DAV-ORCAMENTO com preços "
                                                         "desatualizados por 012-SUPERVISOR. Nº Orc.: = %.10d",
                                                         Numero(orc))});
}

// The catalogue's price raised while the supervisor authorises an expired
// quote: the quote (100.000 units at 994,30) was within the bounds when the
// approval began, but with the catalogue's prices (1.100,00) its DAV would be
// R$ 110.000.000,00. The check made under the lock refuses it naming the
// item's bound, and nothing is approved or made.
TEST_F(AprovarOrcamentoTest, PricesRaisedDuringTheQuestionsPastTheBoundsApproveNothing) {
    CriarProduto("P0900", 1000000);
    ExecutarFora("update produtos set nprecovenda = 994.30 where acodproduto = 'P0900'");
    const int orc = Orcamento(1, {{"P0900", 100000, 994.30}});
    TAmbienteAprovacao ambiente = Ambiente(rtl::EncodeDateTime(2024, 3, 16, 8, 0, 0, 0));
    ambiente.autorizar = [autorizarAntes = ambiente.autorizar](const std::string& chave, const std::string& mensagem) {
        ExecutarFora("update produtos set nprecovenda = 1100 where acodproduto = 'P0900'");
        return autorizarAntes(chave, mensagem);
    };
    TAprovacaoOrcamento ap(Banco(), Tx(), std::move(ambiente));
    ap.AbrirOrcamento(Numero(orc));
    const int pedidosAntes = Contar("select count(*) from roderad");
    const int itensAntes = Contar("select count(*) from itemspedido");
    const int filaAntes = Contar("select count(*) from tbl_itens_separacao");
    EXPECT_EQ(Mensagem([&] { ap.Aprovar(TTipoPedidoAprovacao::DAV, 5, 0, TTipoPrecoAprovacao::Atualizado); }),
              rtl::Format("Não é possível aprovar o orçamento Nº %.10d com os preços atualizados: o pedido gerado "
                          "passaria do limite de um pedido. Item 0001 (produto P0900): O total máximo de um item é R$ "
                          "99.999.999,99, e a \"Qtde\" vezes o \"Vr Unit\" dá R$ 110.000.000,00. Nada foi aprovado e "
                          "nenhum pedido foi gerado.",
                          Numero(orc)));
    EXPECT_EQ(pedidos.size(), 1u) << "the expired quote's authorisation was asked";
    EXPECT_EQ(Contar("select count(*) from roderad"), pedidosAntes);
    EXPECT_EQ(Contar("select count(*) from itemspedido"), itensAntes);
    EXPECT_EQ(Contar("select count(*) from tbl_itens_separacao"), filaAntes);
    EXPECT_EQ(Texto(rtl::Format("select status from roderad where id = %d", orc)), "A");
}

TEST_F(AprovarOrcamentoTest, RefusedAuthorisationWritesNothing) {
    autorizar = false;
    const int orc = Orcamento();
    const int antes = Contar("select count(*) from roderad");
    TAprovacaoOrcamento ap(Banco(), Tx(), Ambiente(rtl::EncodeDateTime(2024, 3, 16, 8, 0, 0, 0)));
    ap.AbrirOrcamento(Numero(orc));
    EXPECT_EQ(Mensagem([&] { ap.Aprovar(TTipoPedidoAprovacao::DAV, 5, 0, TTipoPrecoAprovacao::Atualizado); }),
              "Acesso negado! Você não tem permissão para aprovar um orçamento fora da validade");
    EXPECT_EQ(Contar("select count(*) from roderad"), antes);
    EXPECT_EQ(Texto(rtl::Format("select status from roderad where id = %d", orc)), "A");
    EXPECT_TRUE(logs.empty());
    EXPECT_TRUE(ap.Carregado()) << "the dialog stays with the quote loaded";
}

// The product's stock was read as enough, but another order took all but one
// unit before the approval reserved it (2 asked). The reservation's write is
// guarded and takes only what is left; where the stock is checked the
// approval is then refused naming the product and stores nothing (no order,
// the quote still awaiting approval, the unit still free). Where the company
// sells without stock the order is made with what there was, and the sector
// never goes below zero.
TEST_F(AprovarOrcamentoTest, StockTakenAfterItWasReadRefusesTheApprovalWhereStockIsChecked) {
    struct Caso {
        const char* produto;
        bool venderSemEstoque;
        std::string recusa;  // empty: approved
        double reservado, disponivel;
    };
    const Caso casos[] = {
        {"P0040", false, "Não há estoque disponível no setor p/ vendas.\r\nProduto: P0040", 0, 1},
        {"P0041", true, "", 1, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.produto);
        const int orc = Orcamento(1, {{c.produto, 2, 10.0}});
        TAmbienteAprovacao a = Ambiente();
        a.venderSemEstoque = c.venderSemEstoque;
        // The product as read when the approval checked it: plenty.
        a.abrirProduto = [](const std::string& codigo) -> std::optional<TProdutoPedido> {
            TProdutoPedido p;
            p.codigo = codigo;
            p.tipoProduto = "1";
            p.estoqueAtual = 100;
            return p;
        };
        // As the program reserves: the company's setting drops the check.
        a.refazerReservas = [&c, this](std::int32_t id) {
            auto estoque = compartilhado::TEstoqueFactory::CriarEstrategia(Banco(), Tx(), true, true, false);
            estoque->CancelarReservasDoPedido("01", id);
            estoque->ReservarPeloPedido(id, !c.venderSemEstoque, true);
        };
        TAprovacaoOrcamento ap(Banco(), Tx(), std::move(a));
        ap.AbrirOrcamento(Numero(orc));
        // Another order takes all but one unit.
        ExecutarFora(rtl::Format("update produtos_estoque set nestoqatual = 1 where acodproduto = '%s'", c.produto));
        const std::string r =
            Mensagem([&] { ap.Aprovar(TTipoPedidoAprovacao::DAV, 5, 0, TTipoPrecoAprovacao::DoOrcamento); });
        EXPECT_EQ(r, c.recusa.empty() ? "(no refusal)" : c.recusa);
        EXPECT_EQ(Contar(rtl::Format("select count(*) from roderad where pedido_id_orig = %d", orc)),
                  c.recusa.empty() ? 1 : 0);
        EXPECT_EQ(Texto(rtl::Format("select status from roderad where id = %d", orc)), c.recusa.empty() ? "D" : "A");
        EXPECT_DOUBLE_EQ(ValorFora(rtl::Format("select coalesce(sum(quant), 0) from estoq_reserv where acodproduto = "
                                               "'%s'",
                                               c.produto))
                             .AsDouble(),
                         c.reservado);
        EXPECT_DOUBLE_EQ(Disponivel(c.produto), c.disponivel);
        EXPECT_DOUBLE_EQ(Reservado(c.produto), c.reservado);
    }
}

TEST_F(AprovarOrcamentoTest, TwoStationsApprovingTheSameQuoteOnlyOneSucceeds) {
    const int orc = Orcamento();
    const std::string jaAprovado = rtl::Format("O orçamento Nº %.10d já foi aprovado em outra estação", Numero(orc));
    // Station B has the quote on screen too, in a connection of its own.
    db::Transaction txB(BancoFora(), {"read_committed", "rec_version", "nowait"});
    txB.Start();
    TAprovacaoOrcamento b(BancoFora(), txB, Ambiente());
    b.AbrirOrcamento(Numero(orc));

    // Station B presses "Aprovar" while station A is between claiming the
    // quote and committing: the row is held, and nothing tells yet what A
    // will store.
    std::string mensagemB;
    TAmbienteAprovacao ambienteA = Ambiente();
    ambienteA.refazerReservas = [&](std::int32_t) {
        mensagemB = Mensagem([&] { b.Aprovar(TTipoPedidoAprovacao::DAV, 5, 0, TTipoPrecoAprovacao::DoOrcamento); });
    };
    TAprovacaoOrcamento a(Banco(), Tx(), ambienteA);
    a.AbrirOrcamento(Numero(orc));
    const TResultadoAprovacao r = a.Aprovar(TTipoPedidoAprovacao::DAV, 5, 0, TTipoPrecoAprovacao::DoOrcamento);
    EXPECT_EQ(mensagemB,
              "O orçamento está sendo alterado em outra estação neste momento. Nada foi aprovado e nenhum pedido foi "
              "gerado: feche a aprovação e abra-a novamente para ver o orçamento como ficou gravado antes de "
              "aprová-lo.");

    // Station B presses "Aprovar" again, after A committed, with the quote
    // still on its screen; then looks it up again.
    EXPECT_EQ(Mensagem([&] { b.Aprovar(TTipoPedidoAprovacao::DAV, 5, 0, TTipoPrecoAprovacao::DoOrcamento); }),
              jaAprovado);
    EXPECT_EQ(Mensagem([&] { b.AbrirOrcamento(Numero(orc)); }),
              "Não é possível aprovar um orçamento que não esteja aguardando pagamento ou aberto");
    EXPECT_EQ(Contar(rtl::Format("select count(*) from roderad where pedido_id_orig = %d", orc)), 1);
    EXPECT_EQ(Contar(rtl::Format("select count(*) from roderad where id = %d and data_aceite is not null", orc)), 1);
    EXPECT_GT(r.pedidoId, 0);
    txB.Rollback();
}

// The quote as stored with a surcharge, its total its items' (goods 2 x 10,
// a service 30, a cancelled item left out) plus the freight 4 and the
// surcharge 2,50.
int OrcamentoComAcrescimo(AprovarOrcamentoTest& t) {
    const int id = t.Orcamento();
    AprovarOrcamentoTest::ExecutarFora(
        rtl::Format("update roderad set nvaloracres = 2.5, nvalorbruto = 50, valorpedido = 56.5 where id = %d", id));
    return id;
}

// What a quote and the order made from it must agree on: the live items
// (product, quantity, unit price), the total, the surcharge, the freight and
// the payment method.
std::string Conteudo(int id) {
    return AprovarOrcamentoTest::Texto(
        rtl::Format("select (select list(produto_id || ' ' || qtde || ' ' || valorunit, ', ') from (select produto_id, "
                    "qtde, valorunit from itemspedido where pedido_id = r.id and status <> 'C' order by item_id)) || "
                    "' | ' || r.valorpedido || ' ' || r.nvaloracres || ' ' || r.vr_frete || ' ' || r.formapgto from "
                    "roderad r where r.id = %d",
                    id));
}

// Another station's save of the quote, committed: an item posted and the
// total and change counter written with it, as the order window's save does.
void LancarItemEmOutraEstacao(int orcamento) {
    AprovarOrcamentoTest::ExecutarFora(
        rtl::Format("insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, qtde, valorunit, status) "
                    "values (%d, 4, '01', 'P0002', 1, 7, 'E')",
                    orcamento));
    AprovarOrcamentoTest::ExecutarFora(
        rtl::Format("update roderad set nvalorbruto = nvalorbruto + 7, valorpedido = valorpedido + 7, modify = "
                    "coalesce(modify, 0) + 1 where id = %d",
                    orcamento));
}

// Station B's approval dialog reads a quote; then station A, on a connection
// of its own, changes it before B presses "Aprovar". B's approval reads the
// quote again under its lock and refuses in words, making nothing: no order,
// no queue row, the quote still awaiting approval as A stored it. Looked up
// again, the quote is approved into an order that holds exactly what is
// stored. A change that left the change counter as it was is refused too.
TEST_F(AprovarOrcamentoTest, AQuoteChangedAfterTheApprovalReadItIsRefusedAndNothingIsMade) {
    const std::string alterado =
        "O orçamento foi alterado em outra estação depois que esta aprovação o leu. Nada foi aprovado e nenhum pedido "
        "foi gerado: feche a aprovação e abra-a novamente para ver o orçamento como está gravado antes de aprová-lo.";
    struct Caso {
        const char* nome;
        std::function<void(int)> alterar;
    };
    const Caso casos[] = {
        {"an item posted and saved", LancarItemEmOutraEstacao},
        {"the freight changed, counter untouched",
         [](int id) {
             ExecutarFora(rtl::Format("update roderad set vr_frete = 9, valorpedido = 61.5 where id = %d", id));
         }},
        {"an item's quantity and price changed, its value and the counter untouched",
         [](int id) {
             ExecutarFora(rtl::Format(
                 "update itemspedido set qtde = 4, valorunit = 5 where pedido_id = %d and item_id = 1", id));
         }},
        {"the surcharge changed, counter up",
         [](int id) {
             ExecutarFora(rtl::Format(
                 "update roderad set nvaloracres = 5, valorpedido = 59, modify = modify + 1 where id = %d", id));
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int orc = OrcamentoComAcrescimo(*this);
        TAprovacaoOrcamento b(Banco(), Tx(), Ambiente());
        b.AbrirOrcamento(Numero(orc));
        c.alterar(orc);
        const std::string gravado = Conteudo(orc);
        EXPECT_EQ(Mensagem([&] { b.Aprovar(TTipoPedidoAprovacao::DAV, 5, 0, TTipoPrecoAprovacao::DoOrcamento); }),
                  alterado);
        EXPECT_EQ(Contar(rtl::Format("select count(*) from roderad where pedido_id_orig = %d", orc)), 0);
        EXPECT_EQ(Texto(rtl::Format("select status from roderad where id = %d", orc)), "A");
        EXPECT_EQ(Conteudo(orc), gravado) << "the quote as the other station stored it";
        EXPECT_EQ(Contar("select count(*) from tbl_itens_separacao s where not exists (select 1 from roderad r where "
                         "r.id = s.pedido_id)"),
                  0);
        // Reopened, it is approved as stored.
        b.AbrirOrcamento(Numero(orc));
        const TResultadoAprovacao r = b.Aprovar(TTipoPedidoAprovacao::DAV, 5, 0, TTipoPrecoAprovacao::DoOrcamento);
        EXPECT_EQ(Conteudo(r.pedidoId), Conteudo(orc));
        EXPECT_EQ(Texto(rtl::Format("select status from roderad where id = %d", orc)), "D");
    }
}

// A quote row another station's save holds (not committed) costs the
// approval one wait for it, as the station's transaction waits (its lock
// timeout), and never a second one to read what is stored: the server's
// count of record waits of the approving attachment grows by one. The
// refusal says the quote is being changed, and nothing is made.
TEST_F(AprovarOrcamentoTest, AQuoteRowAnotherStationHoldsCostsOneWait) {
    const int orc = OrcamentoComAcrescimo(*this);
    // Station B's transaction, as a station's default: it waits, up to a limit.
    db::Transaction txB(Banco(), {"read_committed", "no_rec_version", "wait", "lock_timeout=1"});
    txB.Start();
    const std::int64_t conexaoB = db::ReadValue(Banco(), txB, "select current_connection from rdb$database").AsInt64();
    TAprovacaoOrcamento b(Banco(), txB, Ambiente());
    b.AbrirOrcamento(Numero(orc));
    // The server's count of B's waits for a record, read from another attachment.
    auto esperas = [&] {
        db::Transaction t(BancoFora(), {"read_committed", "rec_version", "nowait", "read"});
        t.Start();
        const std::int64_t n =
            db::ReadValue(BancoFora(), t,
                          "select r.mon$record_waits from mon$attachments a join mon$record_stats r on r.mon$stat_id "
                          "= a.mon$stat_id where a.mon$attachment_id = :c",
                          {{"c", conexaoB}})
                .AsInt64();
        t.Commit();
        return n;
    };
    // A's save: the quote row written, not committed.
    db::Transaction txA(BancoFora(), {"read_committed", "no_rec_version", "nowait"});
    txA.Start();
    db::Run(BancoFora(), txA, "update roderad set modify = coalesce(modify, 0) + 1 where id = :id", {{"id", orc}});
    const std::int64_t antes = esperas();
    EXPECT_EQ(Mensagem([&] { b.Aprovar(TTipoPedidoAprovacao::DAV, 5, 0, TTipoPrecoAprovacao::DoOrcamento); }),
              "O orçamento está sendo alterado em outra estação neste momento. Nada foi aprovado e nenhum pedido foi "
              "gerado: feche a aprovação e abra-a novamente para ver o orçamento como ficou gravado antes de "
              "aprová-lo.");
    EXPECT_EQ(esperas() - antes, 1) << "one wait for the held row";
    txA.Rollback();
    EXPECT_EQ(Contar(rtl::Format("select count(*) from roderad where pedido_id_orig = %d", orc)), 0);
    EXPECT_EQ(Texto(rtl::Format("select status from roderad where id = %d", orc)), "A");
    txB.Rollback();
}

// Both orders of events between an approval (station B) and another
// station's save of the quote (station A), on two connections:
// - A's save holds the quote row, not committed, when B presses "Aprovar": B
//   is refused in words at once and makes nothing; once A committed, B's
//   next press is refused as changed; reopened, the quote is approved as A
//   stored it.
// - B's approval holds the row (claimed, its order being made) when A's save
//   tries to lock it: A meets B's lock and writes nothing; once B committed,
//   the quote is approved and its order holds exactly the quote's items,
//   total, surcharge, freight and payment method.
TEST_F(AprovarOrcamentoTest, AnApprovalAndAnotherStationsSaveOfTheQuoteInEitherOrder) {
    // Station B's transaction: as the station's, without waiting.
    db::Transaction txB(Banco(), {"read_committed", "no_rec_version", "nowait"});
    {
        SCOPED_TRACE("the save first");
        const int orc = OrcamentoComAcrescimo(*this);
        txB.Start();
        TAprovacaoOrcamento b(Banco(), txB, Ambiente());
        b.AbrirOrcamento(Numero(orc));
        {
            // A's save: the row locked and written, not committed yet.
            db::Transaction txA(BancoFora(), {"read_committed", "no_rec_version", "nowait"});
            txA.Start();
            db::ReadValue(BancoFora(), txA, "select status from roderad where id = :id with lock", {{"id", orc}});
            db::Run(BancoFora(), txA,
                    "insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, qtde, valorunit, status) "
                    "values (:id, 4, '01', 'P0002', 1, 7, 'E')",
                    {{"id", orc}});
            db::Run(BancoFora(), txA,
                    "update roderad set nvalorbruto = nvalorbruto + 7, valorpedido = valorpedido + 7, modify = "
                    "coalesce(modify, 0) + 1 where id = :id",
                    {{"id", orc}});
            EXPECT_EQ(
                Mensagem([&] { b.Aprovar(TTipoPedidoAprovacao::DAV, 5, 0, TTipoPrecoAprovacao::DoOrcamento); }),
                "O orçamento está sendo alterado em outra estação neste momento. Nada foi aprovado e nenhum pedido foi "
                "gerado: feche a aprovação e abra-a novamente para ver o orçamento como ficou gravado antes de "
                "aprová-lo.");
            txA.Commit();
        }
        EXPECT_EQ(Contar(rtl::Format("select count(*) from roderad where pedido_id_orig = %d", orc)), 0);
        EXPECT_EQ(Mensagem([&] { b.Aprovar(TTipoPedidoAprovacao::DAV, 5, 0, TTipoPrecoAprovacao::DoOrcamento); }),
                  "O orçamento foi alterado em outra estação depois que esta aprovação o leu. Nada foi aprovado e "
                  "nenhum pedido foi gerado: feche a aprovação e abra-a novamente para ver o orçamento como está "
                  "gravado antes de aprová-lo.");
        EXPECT_EQ(Contar(rtl::Format("select count(*) from roderad where pedido_id_orig = %d", orc)), 0);
        EXPECT_EQ(Texto(rtl::Format("select status from roderad where id = %d", orc)), "A");
        EXPECT_EQ(Conteudo(orc),
                  "P0001 2.0000 10.0000, P0003 1.0000 30.0000, P0002 1.0000 7.0000 | 63.50 2.50 4.00 03");
        b.AbrirOrcamento(Numero(orc));
        const TResultadoAprovacao r = b.Aprovar(TTipoPedidoAprovacao::DAV, 5, 0, TTipoPrecoAprovacao::DoOrcamento);
        EXPECT_EQ(Conteudo(r.pedidoId), Conteudo(orc));
        txB.Commit();
    }
    {
        SCOPED_TRACE("the approval first");
        const int orc = OrcamentoComAcrescimo(*this);
        txB.Start();
        // A's save tries to lock the quote while B's approval makes its order.
        std::string save;
        TAmbienteAprovacao ambiente = Ambiente();
        ambiente.refazerReservas = [&](std::int32_t) {
            db::Transaction txA(BancoFora(), {"read_committed", "no_rec_version", "nowait"});
            txA.Start();
            try {
                db::ReadValue(BancoFora(), txA, "select status from roderad where id = :id with lock", {{"id", orc}});
                save = "locked";
            } catch (const db::EDatabaseError& e) {
                save = e.IsUpdateConflict() ? "conflict" : e.what();
            }
            txA.Rollback();
        };
        TAprovacaoOrcamento b(Banco(), txB, std::move(ambiente));
        b.AbrirOrcamento(Numero(orc));
        const TResultadoAprovacao r = b.Aprovar(TTipoPedidoAprovacao::DAV, 5, 0, TTipoPrecoAprovacao::DoOrcamento);
        EXPECT_EQ(save, "conflict") << "the approval holds the quote row until it commits";
        EXPECT_EQ(Texto(rtl::Format("select status from roderad where id = %d", orc)), "D");
        EXPECT_EQ(Conteudo(orc), "P0001 2.0000 10.0000, P0003 1.0000 30.0000 | 56.50 2.50 4.00 03");
        EXPECT_EQ(Conteudo(r.pedidoId), Conteudo(orc));
        txB.Commit();
    }
}

// A quote that became a DAV is not approved again, whatever status a window
// or a reversal wrote back on it: neither looked up again nor from a dialog
// that had loaded it before; the refusal names the DAV. Once that DAV is
// cancelled the quote may be approved again.
TEST_F(AprovarOrcamentoTest, AQuoteThatBecameAnOrderIsNotApprovedAgain) {
    const int orc = Orcamento();
    TAprovacaoOrcamento antes(Banco(), Tx(), Ambiente());
    antes.AbrirOrcamento(Numero(orc));
    TAprovacaoOrcamento ap(Banco(), Tx(), Ambiente());
    ap.AbrirOrcamento(Numero(orc));
    const TResultadoAprovacao r = ap.Aprovar(TTipoPedidoAprovacao::DAV, 5, 0, TTipoPrecoAprovacao::DoOrcamento);
    const std::string recusa =
        rtl::Format("O orçamento Nº %.10d já foi aprovado e gerou o DAV Nº %.10d.", Numero(orc), r.numero);
    for (const char* status : {"P", "A"}) {
        SCOPED_TRACE(status);
        ExecutarFora(rtl::Format("update roderad set status = '%s' where id = %d", status, orc));
        EXPECT_EQ(Mensagem([&] { ap.AbrirOrcamento(Numero(orc)); }), recusa);
        EXPECT_EQ(Mensagem([&] { antes.Aprovar(TTipoPedidoAprovacao::DAV, 5, 0, TTipoPrecoAprovacao::DoOrcamento); }),
                  recusa);
        EXPECT_EQ(Contar(rtl::Format("select count(*) from roderad where pedido_id_orig = %d", orc)), 1);
        EXPECT_EQ(Texto(rtl::Format("select status from roderad where id = %d", orc)), status);
    }
    ExecutarFora(rtl::Format("update roderad set status = 'C' where id = %d", r.pedidoId));
    ap.AbrirOrcamento(Numero(orc));
    EXPECT_GT(ap.Aprovar(TTipoPedidoAprovacao::PreVenda, 5, 0, TTipoPrecoAprovacao::DoOrcamento).pedidoId, 0);
    EXPECT_EQ(Contar(rtl::Format("select count(*) from roderad where pedido_id_orig = %d and status <> 'C'", orc)), 1);
}

}  // namespace
}  // namespace roderad
