// The order window's posting with several stations on one database, through
// the program's own start: the last units of a product posted at the same
// moment by stations in processes of their own (each stored item has its
// whole reservation; a station that lost the unit is told so and stores
// nothing of it), the last unit finalised in several DAVs at once (one is
// finalised with it, the others are refused and stay open), "Corrige
// Reservados" run while a station posts (each order ends reserved once), and
// a save whose commit went through while the next transaction could not start
// (the window keeps the order it stored).
#include "PedidoProgramaBase.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QToolBar>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "forms/fmCorrigeReservasRoderadAberto.h"
#include "purchasing_telas/fmCadSolicitacoesComprasSimplificado.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "rtl/Format.h"
#include "support/ui/Controle.h"

namespace pedido_teste {
namespace {

using ui::test::Controle;

class ReservasPedidoProgramaTest : public PedidoProgramaTest {
protected:
    static std::vector<std::string> Partes(const std::string& texto, char separador) {
        std::vector<std::string> r;
        std::stringstream in(texto);
        for (std::string parte; std::getline(in, parte, separador);) r.push_back(parte);
        return r;
    }
    // A new DAV of the demo customer with one unit of the product posted (the
    // post saves it).
    static TfrmPedido* NovoDAVCom(TfrmMain& principal, const std::string& produto) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return nullptr;
        DigitarETab(Controle<QLineEdit>(*j, "dbeCliente"), QString::number(ClienteDemo()));
        Lancar(*j, produto, "1");
        return j;
    }
    // The product typed in the entry bar with its quantity, not posted yet.
    static void DigitarProduto(TfrmPedido& j, const std::string& produto, const QString& qtde) {
        DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras(produto));
        Digitar(Controle<QLineEdit>(j, "edtQtde"), qtde);
    }
    static std::string SemEstoque(const std::string& produto) {
        return "Não há estoque disponível no setor p/ vendas.\r\nProduto: " + produto;
    }
    // A file of the test's own that another process creates to say go on.
    static std::string Arquivo(const std::string& nome) {
        const std::string caminho =
            (std::filesystem::temp_directory_path() / ("roderad-" + nome + "-" + std::to_string(::getpid()))).string();
        std::filesystem::remove(caminho);
        return caminho;
    }
    // Waits (the window's events going on) until the file exists; whether it does.
    static bool AguardarArquivo(const std::string& caminho) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!std::filesystem::exists(caminho) && std::chrono::steady_clock::now() < limite) QTest::qWait(2);
        return std::filesystem::exists(caminho);
    }
    // The goods items of the order and what each holds reserved, "product=qtde/reserved", in the items' order.
    static std::string ItensEReservas(std::int32_t id) {
        return Texto(
            "select list(p || '=' || cast(q as integer) || '/' || cast(r as integer), ',') from (select i.produto_id "
            "p, sum(i.qtde) q, (select coalesce(sum(e.quant), 0) from estoq_reserv e where e.pedido_id = i.pedido_id "
            "and e.acodproduto = i.produto_id) r from itemspedido i where i.pedido_id = :id and i.status = 'E' group "
            "by i.pedido_id, "
            "i.produto_id order by min(i.item_id))",
            {{"id", id}});
    }
    // A product's stock over its sectors: current plus reserved, reserved,
    // and what the orders hold reserved.
    struct TEstoqueProduto {
        double total = 0, reservado = 0, dosPedidos = 0;
    };
    static TEstoqueProduto EstoqueDoProduto(const std::string& produto) {
        const db::NamedValues v = {{"p", produto}};
        auto numero = [&](const std::string& sql) {
            const rtl::Variant r = Valor(sql, v);
            return r.IsNull() ? 0.0 : r.AsDouble();
        };
        return {numero("select sum(nestoqatual + nestoqreserv) from produtos_estoque where acodproduto = :p"),
                numero("select sum(nestoqreserv) from produtos_estoque where acodproduto = :p"),
                numero("select sum(quant) from estoq_reserv where acodproduto = :p")};
    }
    // "Corrige Reservados" run once from the menu by the administrator: what
    // its dialog says it changed. A demo document the sector cannot cover is
    // reported; not checked here.
    std::string CorrigirReservados() {
        ui::test::ScriptedDialogs dialogos;
        std::string alteracoes;
        EXPECT_EQ(Rodar(
                      dialogos,
                      [&](TfrmMain& principal) {
                          dialogos.ExpectDialog("frmCorrigeReservasRoderadAberto", [&](QDialog& d) {
                              auto& dlg = static_cast<forms::TfrmCorrigeReservasRoderadAberto&>(d);
                              dialogos.ExpectMessageContaining(ui::MsgIcon::Warning, "Aviso",
                                                               "não puderam ser reservados");
                              QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
                              dialogos.Service().script.clear();
                              alteracoes = dlg.memAlteracoes->toPlainText().toStdString();
                              QTest::mouseClick(dlg.btnCancela, Qt::LeftButton);
                          });
                          Menu(principal, roderad::TEntradaMenu::CorrigeReservados);
                      },
                      "0", "admin123"),
                  0);
        EXPECT_TRUE(dialogos.Done());
        return alteracoes;
    }
};

// Stations in processes of their own, each with a DAV holding one item, post
// the same product at one moment while its sales sector holds fewer units than
// there are stations: exactly as many posts succeed as there are units, the
// others are told in Portuguese that there is no stock and store nothing of
// the item (no row, no history line, no picking-queue row, and the row leaves
// their screen); every stored item of the open DAVs has its whole reservation
// and the sector's stock ends at zero, never below.
TEST_F(ReservasPedidoProgramaTest, UltimasUnidadesPostadasPorVariasEstacoesAoMesmoTempo) {
    constexpr int kEstacoes = 3;
    constexpr int kUnidades = 2;
    if (ProcessoDoPrograma()) {
        // "<product of the DAV>|<product contested>|<file that says go>"
        const std::vector<std::string> caso = Partes(CasoDoPrograma(), '|');
        ui::test::ScriptedDialogs dialogos;
        FinalizarProcessoDoPrograma(
            dialogos,
            RodarComPedidos(dialogos, "1", "1234", "[Miscelaneas]\nImp_Ped_Finalizar=-1\n", [&](TfrmMain& principal) {
                ASSERT_EQ(caso.size(), 3u);
                TfrmPedido* j = NovoDAVCom(principal, caso[0]);
                ASSERT_NE(j, nullptr);
                const std::int32_t id = Id(*j);
                DigitarProduto(*j, caso[1], "1");
                Avisar("pronto " + std::to_string(id));
                const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(1);
                while (!std::filesystem::exists(caso[2]) && std::chrono::steady_clock::now() < limite) QTest::qWait(2);
                // The refusal, shown only to a station that lost the unit.
                dialogos.ExpectExceptionBox(SemEstoque(caso[1]));
                Tecla(Controle<QLineEdit>(*j, "edtQtde"), Qt::Key_Return);
                const bool recusado = dialogos.Done();
                dialogos.Service().script.clear();
                int linhas = 0;
                for (const auto& l : j->Editor().Documento().LinhasItens())
                    if (!l.Excluida() && l.atual.PRODUTO_ID == caso[1]) ++linhas;
                Avisar("resultado " + std::to_string(Id(*j)) + " " + (recusado ? "recusado " : "aceito ") +
                       std::to_string(linhas));
            }));
    }

    // Each station's DAV holds a product of its own; the last one is contested.
    const std::vector<std::string> produtos = Produtos(kEstacoes + 1);
    ASSERT_EQ(produtos.size(), static_cast<std::size_t>(kEstacoes + 1));
    const std::string& produto = produtos.back();
    Gravar("update produtos_estoque set nestoqatual = :n where acodproduto = :p and setor_id = 1",
           {{"n", kUnidades}, {"p", produto}});
    // No shortage alert (its purchase request) for the few units left.
    Gravar("update produtos set nestoquemin = 0, npontoressup = 0 where acodproduto = :p", {{"p", produto}});
    const double reservadoAntes =
        Valor("select nestoqreserv from produtos_estoque where acodproduto = :p and setor_id = 1", {{"p", produto}})
            .AsDouble();
    const std::string sinal =
        (std::filesystem::temp_directory_path() / ("roderad-reservas-" + std::to_string(::getpid()))).string();
    std::filesystem::remove(sinal);

    // The stations start one after the other (each writes the settings beside
    // the program) and each keys its DAV in; then all post at once.
    std::vector<std::unique_ptr<TProcessoPrograma>> estacoes;
    std::vector<std::int32_t> pedidos;
    for (int i = 0; i < kEstacoes; ++i) {
        estacoes.push_back(
            std::make_unique<TProcessoPrograma>(produtos[static_cast<std::size_t>(i)] + "|" + produto + "|" + sinal));
        const std::optional<std::string> pronto = estacoes.back()->Linha("pronto ", std::chrono::seconds(90));
        ASSERT_TRUE(pronto) << "station " << i << " did not get ready:\n" << estacoes.back()->Saida();
        pedidos.push_back(std::stoi(*pronto));
        ASSERT_NE(pedidos.back(), 0) << estacoes.back()->Saida();
    }
    std::ofstream(sinal) << "1";

    int aceitos = 0;
    std::map<std::int32_t, bool> recusados;
    for (int i = 0; i < kEstacoes; ++i) {
        TProcessoPrograma& estacao = *estacoes[static_cast<std::size_t>(i)];
        const std::optional<std::string> resultado = estacao.Linha("resultado ", std::chrono::seconds(60));
        ASSERT_TRUE(resultado) << "station " << i << " did not post:\n" << estacao.Saida();
        EXPECT_EQ(estacao.Terminar(std::chrono::seconds(60)), std::optional<int>(0)) << estacao.Saida();
        EXPECT_EQ(estacao.Saida().find("Failure"), std::string::npos) << estacao.Saida();
        const std::vector<std::string> r = Partes(*resultado, ' ');
        ASSERT_EQ(r.size(), 3u) << *resultado;
        const std::int32_t id = std::stoi(r[0]);
        EXPECT_EQ(id, pedidos[static_cast<std::size_t>(i)]) << "the station kept its DAV";
        const bool recusado = r[1] == "recusado";
        recusados[id] = recusado;
        if (!recusado) ++aceitos;
        EXPECT_EQ(r[2], recusado ? "0" : "1") << "the product's rows on the station's screen";
    }
    std::filesystem::remove(sinal);
    EXPECT_EQ(aceitos, kUnidades);

    for (const auto& [id, recusado] : recusados) {
        SCOPED_TRACE("DAV id " + std::to_string(id) + (recusado ? " (refused)" : " (accepted)"));
        const db::NamedValues v = {{"id", id}, {"p", produto}};
        EXPECT_EQ(Valor("select count(*) from itemspedido where pedido_id = :id and produto_id = :p", v).AsInteger(),
                  recusado ? 0 : 1);
        EXPECT_EQ(
            Valor("select count(*) from tbl_itens_separacao where pedido_id = :id and acodproduto = :p", v).AsInteger(),
            recusado ? 0 : 1);
        EXPECT_EQ(Valor("select count(*) from roderad_hist where pedido_id = :id and observacoes containing :p", v)
                      .AsInteger(),
                  recusado ? 0 : 1);
        // Every goods item of the open DAV is reserved whole.
        EXPECT_EQ(Texto("select list(i.produto_id || '=' || i.qtde || '/' || coalesce(e.quant, 0), ',') from "
                        "itemspedido i left join estoq_reserv e on e.pedido_id = i.pedido_id and e.acodproduto = "
                        "i.produto_id where i.pedido_id = :id and i.status = 'E' and coalesce(e.quant, 0) <> i.qtde",
                        {{"id", id}}),
                  "<null>");
    }
    EXPECT_DOUBLE_EQ(
        Valor("select nestoqatual from produtos_estoque where acodproduto = :p and setor_id = 1", {{"p", produto}})
            .AsDouble(),
        0);
    EXPECT_DOUBLE_EQ(
        Valor("select nestoqreserv from produtos_estoque where acodproduto = :p and setor_id = 1", {{"p", produto}})
            .AsDouble(),
        reservadoAntes + kUnidades);
}

// Where the company reserves at the finalisation (open DAVs hold no stock),
// stations that each keyed the last free unit of a product into a DAV of their
// own finalise at one moment: one DAV is finalised with the unit reserved,
// the others are refused with the stock message naming the product and stay
// open with nothing reserved, and the sector's stock ends at zero, never
// below. The same where the company reserves on saving, for DAVs stored
// before it did (they hold no stock): a save that stores an order in a status
// that holds stock reserves every goods item whole or stores nothing.
TEST_F(ReservasPedidoProgramaTest, UltimaUnidadeFinalizadaEmVariasEstacoesAoMesmoTempo) {
    if (ProcessoDoPrograma()) {
        // "<DAV id>|<product>|<file that says go>"
        const std::vector<std::string> caso = Partes(CasoDoPrograma(), '|');
        ui::test::ScriptedDialogs dialogos;
        FinalizarProcessoDoPrograma(
            dialogos,
            RodarComPedidos(
                dialogos, "0", "admin123", "[Miscelaneas]\nImp_Ped_Finalizar=-1\nInformarNumPedAoConcluir=0\n",
                [&](TfrmMain& principal) {
                    ASSERT_EQ(caso.size(), 3u);
                    const std::int32_t id = std::stoi(caso[0]);
                    principal.AbrirPedidoNaJanela('V', id, false);
                    QApplication::processEvents();
                    QPointer<TfrmPedido> j = JanelaAtiva(principal);
                    ASSERT_TRUE(j && Id(*j) == id);
                    Avisar("pronto");
                    ASSERT_TRUE(AguardarArquivo(caso[2]));
                    // The refusal, shown only to a station that lost the unit.
                    dialogos
                        .ExpectQuestion("Finalizar Pedido",
                                        "Confirma o fechamento da janela de lançamento de "
                                        "pedido?",
                                        ui::mrYes)
                        .ExpectExceptionBox(SemEstoque(caso[1]));
                    Clicar(Controle<QToolBar>(j, "ToolBar")->widgetForAction(Controle<QAction>(j, "actFinaliza")));
                    QApplication::processEvents();
                    const std::size_t resta = dialogos.Service().script.size();
                    dialogos.Service().script.clear();
                    Avisar(std::string("resultado ") + (resta == 0 ? "recusado" : resta == 1 ? "finalizado" : "falha"));
                }));
    }

    constexpr int kEstacoes = 3;
    const std::string configuracao = Texto("select reservar_pedido_no_salvar from tabparam");
    struct Caso {
        const char* nome;
        const char* reservarNoSalvar;
    };
    const Caso casos[] = {
        {"reserved at the finalisation", "F"},
        {"reserved on saving, DAVs stored before", "T"},
    };
    const std::int32_t cliente = ClienteDemo();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const std::vector<std::string> produtos = Produtos(1);
        ASSERT_EQ(produtos.size(), 1u);
        const std::string& produto = produtos[0];
        const db::NamedValues doProduto = {{"p", produto}};
        Gravar("update produtos_estoque set nestoqatual = 1 where acodproduto = :p and setor_id = 1", doProduto);
        Gravar("update produtos set nestoquemin = 0, npontoressup = 0 where acodproduto = :p", doProduto);
        const double reservadoAntes =
            Valor("select nestoqreserv from produtos_estoque where acodproduto = :p and setor_id = 1", doProduto)
                .AsDouble();

        // The clerks key the DAVs in while open DAVs hold no stock: each is
        // shown the unit free.
        Gravar("update tabparam set reservar_pedido_no_salvar = 'F'");
        std::vector<std::int32_t> pedidos;
        {
            ui::test::ScriptedDialogs dialogos;
            Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
                for (int i = 0; i < kEstacoes; ++i) {
                    TfrmPedido* j = NovoDAV(principal);
                    ASSERT_NE(j, nullptr);
                    DigitarETab(Controle<QLineEdit>(*j, "dbeCliente"), QString::number(cliente));
                    Lancar(*j, produto, "1");
                    pedidos.push_back(Id(*j));
                }
            });
            EXPECT_TRUE(dialogos.Done());
        }
        ASSERT_EQ(pedidos.size(), static_cast<std::size_t>(kEstacoes));
        for (const std::int32_t id : pedidos) {
            ASSERT_NE(id, 0);
            ASSERT_EQ(ItensEReservas(id), produto + "=1/0");
            Gravar("update roderad set bloqueado = 'F' where id = :id", {{"id", id}});
        }
        Gravar("update tabparam set reservar_pedido_no_salvar = :v", {{"v", std::string(caso.reservarNoSalvar)}});

        const std::string sinal = Arquivo("finalizar");
        std::vector<std::unique_ptr<TProcessoPrograma>> estacoes;
        for (int i = 0; i < kEstacoes; ++i) {
            estacoes.push_back(std::make_unique<TProcessoPrograma>(
                std::to_string(pedidos[static_cast<std::size_t>(i)]) + "|" + produto + "|" + sinal));
            ASSERT_TRUE(estacoes.back()->Linha("pronto", std::chrono::seconds(90)))
                << "station " << i << " did not get ready:\n"
                << estacoes.back()->Saida();
        }
        std::ofstream(sinal) << "1";

        int finalizados = 0;
        for (int i = 0; i < kEstacoes; ++i) {
            TProcessoPrograma& estacao = *estacoes[static_cast<std::size_t>(i)];
            const std::int32_t id = pedidos[static_cast<std::size_t>(i)];
            SCOPED_TRACE("DAV id " + std::to_string(id));
            const std::optional<std::string> resultado = estacao.Linha("resultado ", std::chrono::seconds(60));
            ASSERT_TRUE(resultado) << "station " << i << " did not finalise:\n" << estacao.Saida();
            EXPECT_EQ(estacao.Terminar(std::chrono::seconds(60)), std::optional<int>(0)) << estacao.Saida();
            EXPECT_EQ(estacao.Saida().find("Failure"), std::string::npos) << estacao.Saida();
            ASSERT_NE(*resultado, "falha") << estacao.Saida();
            const bool finalizado = *resultado == "finalizado";
            if (finalizado) ++finalizados;
            EXPECT_EQ(Texto("select trim(status) from roderad where id = :id", {{"id", id}}), finalizado ? "P" : "A");
            EXPECT_EQ(Valor("select count(*) from roderad_hist where pedido_id = :id and observacoes = 'PEDIDO "
                            "FINALIZADO'",
                            {{"id", id}})
                          .AsInteger(),
                      finalizado ? 1 : 0);
            EXPECT_EQ(ItensEReservas(id), produto + (finalizado ? "=1/1" : "=1/0"));
        }
        std::filesystem::remove(sinal);
        EXPECT_EQ(finalizados, 1);
        EXPECT_DOUBLE_EQ(
            Valor("select nestoqatual from produtos_estoque where acodproduto = :p and setor_id = 1", doProduto)
                .AsDouble(),
            0);
        EXPECT_DOUBLE_EQ(
            Valor("select nestoqreserv from produtos_estoque where acodproduto = :p and setor_id = 1", doProduto)
                .AsDouble(),
            reservadoAntes + 1);
    }
    Gravar("update tabparam set reservar_pedido_no_salvar = :v", {{"v", configuracao}});
}

// "Corrige Reservados" run while a station posts into its DAV (the company
// reserves on saving, so the DAV holds stock and is among the orders
// rebuilt): the station posts after every reservation was thrown away and
// before the DAV was rebuilt. The DAV ends with each goods item reserved once,
// no order holds more than its items, and each product's sector stock still
// adds up (current plus reserved as before, reserved as the orders hold).
TEST_F(ReservasPedidoProgramaTest, CorrigeReservadosEnquantoUmaEstacaoLanca) {
    if (ProcessoDoPrograma()) {
        // "estacao|<products>|<go>|<posted>" or "correcao|<go>|<posted>"
        const std::vector<std::string> caso = Partes(CasoDoPrograma(), '|');
        ui::test::ScriptedDialogs dialogos;
        if (!caso.empty() && caso[0] == "estacao") {
            FinalizarProcessoDoPrograma(
                dialogos, RodarComPedidos(
                              dialogos, "1", "1234", "[Miscelaneas]\nImp_Ped_Finalizar=-1\n", [&](TfrmMain& principal) {
                                  ASSERT_EQ(caso.size(), 4u);
                                  const std::vector<std::string> produtos = Partes(caso[1], ',');
                                  ASSERT_EQ(produtos.size(), 3u);
                                  TfrmPedido* j = NovoDAVCom(principal, produtos[0]);
                                  ASSERT_NE(j, nullptr);
                                  Lancar(*j, produtos[1], "1");
                                  Avisar("pronto " + std::to_string(Id(*j)));
                                  ASSERT_TRUE(AguardarArquivo(caso[2]));
                                  Lancar(*j, produtos[2], "1");
                                  std::ofstream(caso[3]) << "1";
                                  Avisar("resultado " + std::to_string(j->Editor().Documento().QtdeItens()));
                              }));
        }
        FinalizarProcessoDoPrograma(
            dialogos,
            Rodar(
                dialogos,
                [&](TfrmMain& principal) {
                    ASSERT_EQ(caso.size(), 3u);
                    std::string status;
                    bool aguardou = false;
                    dialogos.ExpectDialog("frmCorrigeReservasRoderadAberto", [&](QDialog& d) {
                        auto& dlg = static_cast<forms::TfrmCorrigeReservasRoderadAberto&>(d);
                        dlg.show();
                        // Once the first document was rebuilt (every reservation
                        // thrown away before), the station posts; the repair goes
                        // on once it did.
                        QObject::connect(dlg.Gauge1, &QProgressBar::valueChanged, [&](int valor) {
                            if (aguardou || valor <= 0) return;
                            aguardou = true;
                            std::ofstream(caso[1]) << "1";
                            const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(1);
                            while (!std::filesystem::exists(caso[2]) && std::chrono::steady_clock::now() < limite)
                                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        });
                        // A demo document the sector cannot cover is reported; noted, not checked here.
                        dialogos.ExpectMessageContaining(ui::MsgIcon::Warning, "Aviso", "não puderam ser reservados");
                        QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
                        dialogos.Service().script.clear();
                        status = dlg.Status();
                        QTest::mouseClick(dlg.btnCancela, Qt::LeftButton);
                    });
                    Menu(principal, roderad::TEntradaMenu::CorrigeReservados);
                    Avisar(std::string("resultado ") + (aguardou ? "aguardou" : "direto") + "|" + status);
                },
                "0", "admin123"));
    }

    const std::vector<std::string> produtos = Produtos(3);
    ASSERT_EQ(produtos.size(), 3u);
    for (const std::string& p : produtos) {
        Gravar("update produtos_estoque set nestoqatual = 100 where acodproduto = :p and setor_id = 1", {{"p", p}});
        Gravar("update produtos set nestoquemin = 0, npontoressup = 0 where acodproduto = :p", {{"p", p}});
    }
    const std::string configuracao = Texto("select reservar_pedido_no_salvar from tabparam");
    Gravar("update tabparam set reservar_pedido_no_salvar = 'T'");
    // The stock as the repair leaves it, before the station comes in.
    CorrigirReservados();
    std::map<std::string, TEstoqueProduto> antes;
    for (const std::string& p : produtos) antes[p] = EstoqueDoProduto(p);

    const std::string vai = Arquivo("corrige-vai"), lancado = Arquivo("corrige-lancado");
    TProcessoPrograma estacao("estacao|" + produtos[0] + "," + produtos[1] + "," + produtos[2] + "|" + vai + "|" +
                              lancado);
    const std::optional<std::string> pronto = estacao.Linha("pronto ", std::chrono::seconds(90));
    ASSERT_TRUE(pronto) << estacao.Saida();
    const std::int32_t id = std::stoi(*pronto);
    ASSERT_NE(id, 0) << estacao.Saida();
    EXPECT_EQ(ItensEReservas(id), produtos[0] + "=1/1," + produtos[1] + "=1/1");
    const std::string numero =
        rtl::Format("DAV %.6d", Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger());

    TProcessoPrograma correcao("correcao|" + vai + "|" + lancado);
    const std::optional<std::string> corrigido = correcao.Linha("resultado ", std::chrono::seconds(120));
    ASSERT_TRUE(corrigido) << correcao.Saida();
    EXPECT_EQ(correcao.Terminar(std::chrono::seconds(60)), std::optional<int>(0)) << correcao.Saida();
    EXPECT_EQ(correcao.Saida().find("Failure"), std::string::npos) << correcao.Saida();
    const std::optional<std::string> lancou = estacao.Linha("resultado ", std::chrono::seconds(60));
    ASSERT_TRUE(lancou) << estacao.Saida();
    EXPECT_EQ(*lancou, "3");
    EXPECT_EQ(estacao.Terminar(std::chrono::seconds(60)), std::optional<int>(0)) << estacao.Saida();
    EXPECT_EQ(estacao.Saida().find("Failure"), std::string::npos) << estacao.Saida();
    std::filesystem::remove(vai);
    std::filesystem::remove(lancado);
    EXPECT_EQ(corrigido->rfind("aguardou|", 0), 0u) << "the station posted while the repair ran: " << *corrigido;
    EXPECT_EQ(corrigido->find(numero), std::string::npos) << *corrigido;

    EXPECT_EQ(ItensEReservas(id), produtos[0] + "=1/1," + produtos[1] + "=1/1," + produtos[2] + "=1/1");
    // No order holds more than its live goods items.
    EXPECT_EQ(Texto("select list(e.pedido_id || ':' || e.acodproduto, ',') from estoq_reserv e where e.quant > "
                    "(select coalesce(sum(i.qtde), 0) from itemspedido i where i.pedido_id = e.pedido_id and "
                    "i.produto_id = e.acodproduto and i.status = 'E')"),
              "<null>");
    for (const std::string& p : produtos) {
        SCOPED_TRACE(p);
        const TEstoqueProduto d = EstoqueDoProduto(p);
        EXPECT_NEAR(d.total, antes[p].total, 1e-6) << "current plus reserved as before";
        EXPECT_NEAR(d.reservado, d.dosPedidos, 1e-6) << "the sector's reserved is what the orders hold";
    }
    Gravar("update tabparam set reservar_pedido_no_salvar = :v", {{"v", configuracao}});
}

// The order window's save commits, and then the next transaction cannot
// start (the server refuses the start once, through a database trigger of the
// test's own): the window keeps the order it stored, shows nothing, and the
// next post stores its item into the same order instead of a second one.
TEST_F(ReservasPedidoProgramaTest, FalhaAoIniciarATransacaoAposOCommitNaoDuplicaOPedido) {
    // The test's seam: armed, the commit of a transaction that inserted an
    // order makes the next start of a transaction on that attachment fail once.
    struct TCostura {
        TCostura() {
            Ddl({"create sequence teste_armar", "create sequence teste_falhar", "create sequence teste_falhas",
                 "create exception teste_inicio 'Falha simulada no início da transação'",
                 "create trigger teste_pedido_inserido for roderad after insert as declare variable x integer; "
                 "begin if (gen_id(teste_armar, 0) > 0) then x = rdb$set_context('USER_TRANSACTION', "
                 "'TESTE_PEDIDO', '1'); end",
                 "create trigger teste_commit on transaction commit as declare variable x bigint; begin if "
                 "(rdb$get_context('USER_TRANSACTION', 'TESTE_PEDIDO') = '1' and gen_id(teste_armar, 0) > 0) then "
                 "begin x = gen_id(teste_armar, -gen_id(teste_armar, 0)); x = gen_id(teste_falhar, "
                 "current_connection - gen_id(teste_falhar, 0)); end end",
                 "create trigger teste_inicio on transaction start as declare variable x bigint; begin if "
                 "(gen_id(teste_falhar, 0) = current_connection) then begin x = gen_id(teste_falhar, "
                 "-current_connection); x = gen_id(teste_falhas, 1); exception teste_inicio; end end"});
        }
        ~TCostura() {
            Ddl({"drop trigger teste_inicio", "drop trigger teste_commit", "drop trigger teste_pedido_inserido",
                 "drop exception teste_inicio", "drop sequence teste_falhas", "drop sequence teste_falhar",
                 "drop sequence teste_armar"});
        }
        static void Armar() { Ddl({"alter sequence teste_armar restart with 1"}); }
        static std::int64_t Falhas() { return Valor("select gen_id(teste_falhas, 0) from rdb$database").AsInt64(); }
        static void Ddl(const std::vector<std::string>& comandos) {
            auto d = Conectar();
            for (const std::string& c : comandos) {
                db::Transaction tx(*d);
                tx.Start();
                d->ExecuteImmediate(tx, c);
                tx.Commit();
            }
        }
    } costura;

    const std::vector<std::string> produtos = Produtos(2);
    ASSERT_EQ(produtos.size(), 2u);
    const std::int64_t pedidosAntes = Valor("select count(*) from roderad").AsInt64();
    ui::test::ScriptedDialogs dialogos;
    std::int32_t idPrimeiro = 0, idSegundo = 0, numeroPrimeiro = 0, numeroSegundo = 0;
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        ASSERT_NE(j, nullptr);
        DigitarETab(Controle<QLineEdit>(*j, "dbeCliente"), QString::number(ClienteDemo()));
        TCostura::Armar();
        Lancar(*j, produtos[0], "1");
        idPrimeiro = Id(*j);
        numeroPrimeiro = j->Editor().Documento().Cabecalho().NUMERO;
        Lancar(*j, produtos[1], "1");
        idSegundo = Id(*j);
        numeroSegundo = j->Editor().Documento().Cabecalho().NUMERO;
    });
    EXPECT_TRUE(dialogos.Done());
    ASSERT_EQ(TCostura::Falhas(), 1) << "the start after the save's commit did not fail";
    ASSERT_NE(idPrimeiro, 0) << "the window lost the id of the order it stored";
    EXPECT_EQ(idSegundo, idPrimeiro);
    EXPECT_EQ(numeroSegundo, numeroPrimeiro);
    EXPECT_EQ(Valor("select count(*) from roderad").AsInt64(), pedidosAntes + 1);
    EXPECT_EQ(Texto("select list(produto_id, ',') from (select produto_id from itemspedido where pedido_id = :id "
                    "order by item_id)",
                    {{"id", idPrimeiro}}),
              produtos[0] + "," + produtos[1]);
    EXPECT_EQ(Valor("select numero from roderad where id = :id", {{"id", idPrimeiro}}).AsInteger(), numeroPrimeiro);
}

// "Corrige Reservados" run from the menu with the transfers (DATs) of the
// demo that hold goods by their status: after the repair each holds its live
// goods items reserved, as the DAVs do, and the dialog says what it changed.
// Run again it changes nothing and says so; with one DAT's reservation lost
// it gives it back and names the DAT, the product and the quantities.
// Before, the repair threw the DATs' reservations away and rebuilt only the
// DAVs, pre-sales and service orders, saying "Operação concluída com êxito".
TEST_F(ReservasPedidoProgramaTest, CorrigeReservadosRebuildsTheTransfersAndSaysWhatItChanged) {
    const std::string transferencias =
        "select p.id from roderad p where p.tipo = 'T' and p.lfaturado = 'F' and p.status in "
        "('P','S','O','F','R','U','B') and exists (select 1 from itemspedido i join produtos d on (d.acodproduto = "
        "i.produto_id) where i.pedido_id = p.id and i.status = 'E' and d.tipoproduto not in ('2','3'))";
    // A transfer holding goods: a finalised demo DAV of goods made a DAT.
    const rtl::Variant dav = Valor(
        "select min(p.id) from roderad p where p.tipo = 'V' and p.status = 'P' and p.lfaturado = 'F' and exists "
        "(select 1 from itemspedido i join produtos d on (d.acodproduto = i.produto_id) where i.pedido_id = p.id and "
        "i.status = 'E' and d.tipoproduto not in ('2','3'))");
    ASSERT_FALSE(dav.IsNull()) << "the demo has a finalised DAV of goods";
    const std::int32_t dat = dav.AsInteger();
    Gravar(
        "update roderad set tipo = 'T', numero = (select coalesce(max(numero), 0) + 1 from roderad where tipo = "
        "'T') where id = :id",
        {{"id", dat}});
    // The DATs' goods have stock for them.
    Gravar(
        "update produtos_estoque set nestoqatual = nestoqatual + 1000 where setor_id = 1 and acodproduto in "
        "(select i.produto_id from itemspedido i where i.pedido_id in (" +
        transferencias + "))");
    // The DATs' goods items against what each holds reserved, product by product, where they differ.
    const std::string diferencas =
        "select coalesce(list(i.pedido_id || ':' || i.produto_id, ','), '') from (select i.pedido_id, i.produto_id, "
        "sum(i.qtde) q from itemspedido i join produtos d on (d.acodproduto = i.produto_id) where i.status = 'E' and "
        "d.tipoproduto not in ('2','3') and i.pedido_id in (" +
        transferencias +
        ") group by i.pedido_id, i.produto_id) i where i.q <> (select coalesce(sum(e.quant), 0) from estoq_reserv e "
        "where e.pedido_id = i.pedido_id and e.acodproduto = i.produto_id)";
    // One repair from the menu: what the dialog said it changed.
    auto corrigir = [this] { return CorrigirReservados(); };
    const std::string primeira = corrigir();
    EXPECT_EQ(Texto(diferencas), "") << "every DAT holds its goods reserved";
    EXPECT_FALSE(primeira.empty()) << "the dialog says what the repair changed";
    EXPECT_EQ(corrigir(), "Nenhuma reserva foi alterada.") << "run again, nothing changes";

    // One DAT's reservation lost: the repair gives it back and says so.
    const std::string produto =
        Texto("select first 1 acodproduto from estoq_reserv where pedido_id = :id order by acodproduto", {{"id", dat}});
    ASSERT_NE(produto, "<null>");
    const double quant = Valor("select sum(quant) from estoq_reserv where pedido_id = :id and acodproduto = :p",
                               {{"id", dat}, {"p", produto}})
                             .AsDouble();
    Gravar("delete from estoq_reserv where pedido_id = :id and acodproduto = :p", {{"id", dat}, {"p", produto}});
    const std::string nome =
        rtl::Format("DAT %.6d", Valor("select numero from roderad where id = :id", {{"id", dat}}).AsInteger());
    EXPECT_EQ(corrigir(), rtl::Format("Reservas alteradas (1): %s, produto %s: 0,000 → %s.", nome, produto,
                                      rtl::FormatFloat("#,##0.000", quant)));
    EXPECT_EQ(Texto(diferencas), "");
}

// "Corrige Reservados" run from the menu with a pending stock requisition
// (its id negative) holding 5 units reserved where its items give 3: the
// dialog names the requisition with the quantities, the requisition holds
// its 3 units and the sector's reserved is what the documents hold; run
// again, the requisition keeps them and nothing changes. Before, the repair
// threw the requisition's reservation away, rebuilt nothing of it and said
// "5,000 → 0,000".
TEST_F(ReservasPedidoProgramaTest, CorrigeReservadosRebuildsAPendingRequisition) {
    const std::string produto = Produtos(1).at(0);
    Gravar("update produtos_estoque set nestoqatual = nestoqatual + 100 where setor_id = 1 and acodproduto = :p",
           {{"p", produto}});
    auto corrigir = [this] { return CorrigirReservados(); };
    corrigir();  // the demo's documents as their items give
    // The requisition, reserved by 2 units more than its items give.
    const TEstoqueProduto antes = EstoqueDoProduto(produto);
    Gravar(
        "insert into requisicoes (id, acodempresa) values (-901, (select first 1 acodempresa from produtos where "
        "acodproduto = :p))",
        {{"p", produto}});
    Gravar("insert into requisicoes_items (requisicao_id, acodproduto, qtde_atendida) values (-901, :p, 3)",
           {{"p", produto}});
    Gravar(
        "insert into estoq_reserv (acodempresa, acodproduto, sestacao, quant, pedido_id) select acodempresa, "
        "acodproduto, 1, 5, -901 from produtos where acodproduto = :p",
        {{"p", produto}});
    for (const char* tabela : {"produtos_estoque", "produtos"})
        Gravar(std::string("update ") + tabela +
                   " set nestoqatual = nestoqatual - 5, nestoqreserv = nestoqreserv + 5 where acodproduto = :p" +
                   (std::string(tabela) == "produtos" ? "" : " and setor_id = 1"),
               {{"p", produto}});
    EXPECT_EQ(corrigir(), rtl::Format("Reservas alteradas (1): Requisição 901, produto %s: 5,000 → 3,000.", produto));
    const std::string reservado = "select coalesce(sum(quant), 0) from estoq_reserv where pedido_id = -901";
    EXPECT_NEAR(Valor(reservado).AsDouble(), 3, 1e-6);
    TEstoqueProduto depois = EstoqueDoProduto(produto);
    EXPECT_NEAR(depois.total, antes.total, 1e-6) << "current plus reserved as before";
    EXPECT_NEAR(depois.reservado, depois.dosPedidos, 1e-6) << "the sector's reserved is what the documents hold";
    EXPECT_NEAR(depois.reservado, antes.reservado + 3, 1e-6);
    EXPECT_EQ(corrigir(), "Nenhuma reserva foi alterada.") << "run again, the requisition keeps its reservation";
    EXPECT_NEAR(Valor(reservado).AsDouble(), 3, 1e-6);
    depois = EstoqueDoProduto(produto);
    EXPECT_NEAR(depois.reservado, antes.reservado + 3, 1e-6);
}

// A product of one unit in stock, below its minimum, keyed into a DAV with
// a quantity of 3: the sale is refused for want of stock and the purchase
// request it offers carries the 3 units typed; sent, the request is stored
// with them. Before, the request and its quotation line were of 1 unit
// whatever quantity was typed.
TEST_F(ReservasPedidoProgramaTest, ThePurchaseRequestOfAnItemWithoutStockCarriesTheQuantityTyped) {
    const std::string produto = Produtos(1).at(0);
    Gravar("update produtos_estoque set nestoqatual = 1, nestoqreserv = 0 where acodproduto = :p", {{"p", produto}});
    Gravar(
        "update produtos p set nestoqatual = 1, nestoqreserv = 0, nestoquemin = 5, npontoressup = 0, venda_frac = "
        "'F', aembalagem = 1 where p.acodproduto = :p",
        {{"p", produto}});
    Gravar("delete from solicitacoes_compras where codigo_produto = :p", {{"p", produto}});
    struct TParametros {
        std::string antes;
        TParametros()
            : antes(Texto("select tipo_alerta_falta_estoque || '|' || modelo_tela_solicitacao_compra || '|' || "
                          "coalesce(enviar_solic_cmp_auto_cotacao, 'F') from tabparam")) {
            Gravar(
                "update tabparam set tipo_alerta_falta_estoque = 1, modelo_tela_solicitacao_compra = 0, "
                "enviar_solic_cmp_auto_cotacao = 'F', usarsenhaparavendedor = 'F'");
        }
        ~TParametros() {
            const std::vector<std::string> v = Partes(antes, '|');
            if (v.size() == 3)
                Gravar(
                    "update tabparam set tipo_alerta_falta_estoque = :t, modelo_tela_solicitacao_compra = :m, "
                    "enviar_solic_cmp_auto_cotacao = :e",
                    {{"t", std::stoi(v[0])}, {"m", std::stoi(v[1])}, {"e", v[2]}});
        }
    } parametros;
    const std::int64_t ultima = std::stoll("0" + Texto("select coalesce(max(id), 0) from solicitacoes_compras"));
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    QString qtdeNaSolicitacao;
    EXPECT_EQ(RodarComPedidos(dialogos, "0", "admin123", "[Miscelaneas]\nImp_Ped_Finalizar=-1\n",
                              [&](TfrmMain& principal) {
                                  TfrmPedido* j = NovoDAV(principal);
                                  if (!j) return falhas.push_back("no DAV window");
                                  DigitarETab(Controle<QLineEdit>(*j, "dbeCliente"), QString::number(ClienteDemo()));
                                  dialogos.ExpectDialog("frmCadSolicitacoesComprasSimplificado", [&](QDialog& d) {
                                      auto& s =
                                          static_cast<purchasing_telas::TfrmCadSolicitacoesComprasSimplificado&>(d);
                                      qtdeNaSolicitacao = s.edtQtde->text();
                                      if (s.edtNomeSolicitador->text().trimmed().isEmpty())
                                          Digitar(s.edtNomeSolicitador, "CAIXA TESTE");
                                      dialogos.ExpectQuestion("Solicitação de Compra",
                                                              "Confirma o envio da solicitação de compra?", ui::mrYes);
                                      // The question comes before the refusal of the item, scripted already.
                                      if (dialogos.Service().script.size() == 2)
                                          std::swap(dialogos.Service().script[0], dialogos.Service().script[1]);
                                      Clicar(s.btnOk);
                                      if (d.isVisible()) d.reject();
                                  });
                                  dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad",
                                                                   "Não há estoque disponível no setor p/ vendas");
                                  DigitarProduto(*j, produto, "3");
                                  Tecla(Controle<QLineEdit>(*j, "edtQtde"), Qt::Key_Return);
                                  if (!dialogos.Done()) falhas.push_back("the refusal offers the purchase request");
                                  if (Id(*j) != 0) falhas.push_back("nothing of the refused item is stored");
                              }),
              0);
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(qtdeNaSolicitacao.toStdString().substr(0, 1), "3") << qtdeNaSolicitacao.toStdString();
    EXPECT_EQ(Texto("select list(codigo_produto || ' x' || cast(qtde as integer), '; ') from solicitacoes_compras "
                    "where id > :u",
                    {{"u", ultima}}),
              produto + " x3");
}

}  // namespace
}  // namespace pedido_teste
