// The order window's save as a commit computed from the document, through the
// program's own start: stations in processes of their own posting the same
// products at once (saves tried again after stock conflicts store the header
// of what they post: every stored header agrees with its items), and a post
// whose save failed (the window keeps the row pending: F2 saves it, "Não"
// discards it, "Sim" stores it; "Não" on a DAV never stored stores nothing).
#include "PedidoProgramaBase.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "db/Run.h"
#include "rtl/Format.h"
#include "support/ui/Controle.h"

namespace pedido_teste {
namespace {

using ui::test::Controle;

class SalvamentoPedidoProgramaTest : public PedidoProgramaTest {
protected:
    static std::vector<std::string> Partes(const std::string& texto, char separador) {
        std::vector<std::string> r;
        std::stringstream in(texto);
        for (std::string parte; std::getline(in, parte, separador);) r.push_back(parte);
        return r;
    }
    static void Ddl(const std::vector<std::string>& comandos) {
        auto d = Conectar();
        for (const std::string& c : comandos) {
            db::Transaction tx(*d);
            tx.Start();
            d->ExecuteImmediate(tx, c);
            tx.Commit();
        }
    }
    // What the stored header of the order says that its live items do not: its
    // gross value, its item discounts and its total against the sums over the
    // items of status "E" (the items here carry no discount, surcharge nor
    // IPI). Empty when they agree.
    static std::string CabecalhoContraItens(std::int32_t id) {
        return Texto(
            "select 'bruto ' || r.nvalorbruto || ' itens ' || coalesce(i.bruto, 0) || ' desconto dos itens ' || "
            "r.nvalordescit || ' total ' || r.valorpedido || ' desconto ' || r.nvalordesc || ' acrescimo ' || "
            "r.nvaloracres || ' frete ' || coalesce(r.vr_frete, 0) from roderad r left join (select pedido_id, "
            "sum(round(qtde * valorunit, 2)) bruto from itemspedido where status = 'E' group by pedido_id) i on "
            "i.pedido_id = r.id where r.id = :id and (abs(r.nvalorbruto - coalesce(i.bruto, 0)) > 0.005 or "
            "abs(r.nvalordescit) > 0.005 or abs(r.valorpedido - (coalesce(i.bruto, 0) - r.nvalordesc + "
            "r.nvaloracres + coalesce(r.vr_frete, 0))) > 0.005)",
            {{"id", id}});
    }
    // The goods items of status "E" of the order whose reservation is not whole.
    static std::string ReservasIncompletas(std::int32_t id) {
        return Texto(
            "select list(i.produto_id || '=' || i.qtde || '/' || coalesce(e.quant, 0), ',') from (select "
            "produto_id, sum(qtde) qtde from itemspedido where pedido_id = :id and status = 'E' group by "
            "produto_id) i left join (select acodproduto, sum(quant) quant from estoq_reserv where pedido_id = :id "
            "group by acodproduto) e on e.acodproduto = i.produto_id where coalesce(e.quant, 0) <> i.qtde",
            {{"id", id}});
    }
};

// Stations in processes of their own, each with a DAV of its own product and
// of the same products, post one more product, the same, at one moment (each
// post saves and reserves the whole order), while the test holds that
// product's stock row for a moment: the saves meet stock conflicts with it and
// with one another and are tried again. Every station
// stores every item it posted, and every stored DAV's header agrees with its
// items (gross value, item discounts, total) and holds its reservations whole.
TEST_F(SalvamentoPedidoProgramaTest, SalvamentosRepetidosAposConflitoDeEstoqueGravamOCabecalhoDosItens) {
    constexpr int kEstacoes = 4;
    constexpr int kDisputados = 3;
    if (ProcessoDoPrograma()) {
        // "<product of the DAV>|<contested products, by commas>|<file that says go>"
        const std::vector<std::string> caso = Partes(CasoDoPrograma(), '|');
        ui::test::ScriptedDialogs dialogos;
        FinalizarProcessoDoPrograma(
            dialogos,
            RodarComPedidos(dialogos, "1", "1234", "[Miscelaneas]\nImp_Ped_Finalizar=-1\n", [&](TfrmMain& principal) {
                ASSERT_EQ(caso.size(), 3u);
                TfrmPedido* j = NovoDAV(principal);
                ASSERT_NE(j, nullptr);
                DigitarETab(Controle<QLineEdit>(*j, "dbeCliente"), QString::number(ClienteDemo()));
                Lancar(*j, caso[0], "1");
                // Every contested product but the last posted on the way; the
                // last one at the moment all stations post it.
                const std::vector<std::string> disputados = Partes(caso[1], ',');
                for (std::size_t k = 0; k + 1 < disputados.size(); ++k) Lancar(*j, disputados[k], "1");
                DigitarETab(Controle<QLineEdit>(*j, "edtCodigoProduto"), Barras(disputados.back()));
                Digitar(Controle<QLineEdit>(*j, "edtQtde"), "1");
                Avisar("pronto " + std::to_string(Id(*j)));
                const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(1);
                while (!std::filesystem::exists(caso[2]) && std::chrono::steady_clock::now() < limite) QTest::qWait(2);
                Tecla(Controle<QLineEdit>(*j, "edtQtde"), Qt::Key_Return);
                Avisar("resultado " + std::to_string(Id(*j)) + " " +
                       std::to_string(j->Editor().Documento().QtdeItens()) + " " +
                       (j->Editor().Documento().AlteracoesPendentes() ? "pendente" : "gravado"));
            }));
    }

    const std::vector<std::string> produtos = Produtos(kEstacoes + kDisputados);
    ASSERT_EQ(produtos.size(), static_cast<std::size_t>(kEstacoes + kDisputados));
    std::string disputados;
    for (int k = kEstacoes; k < kEstacoes + kDisputados; ++k)
        disputados += (disputados.empty() ? "" : ",") + produtos[static_cast<std::size_t>(k)];
    const std::string sinal =
        (std::filesystem::temp_directory_path() / ("roderad-salvamento-" + std::to_string(::getpid()))).string();
    std::filesystem::remove(sinal);

    std::vector<std::unique_ptr<TProcessoPrograma>> estacoes;
    std::vector<std::int32_t> pedidos;
    for (int i = 0; i < kEstacoes; ++i) {
        estacoes.push_back(std::make_unique<TProcessoPrograma>(produtos[static_cast<std::size_t>(i)] + "|" +
                                                               disputados + "|" + sinal));
        const std::optional<std::string> pronto = estacoes.back()->Linha("pronto ", std::chrono::seconds(90));
        ASSERT_TRUE(pronto) << "station " << i << " did not get ready:\n" << estacoes.back()->Saida();
        pedidos.push_back(std::stoi(*pronto));
        ASSERT_NE(pedidos.back(), 0) << estacoes.back()->Saida();
    }

    // The last contested product's stock row held by another transaction
    // while the stations post it: their saves meet the conflict and are tried
    // again once it is gone.
    // The stations post it as soon as they read the signal; the row is given
    // back after half a second, well within the save's tries.
    {
        auto d = Conectar();
        db::Transaction tx(*d);
        tx.Start();
        db::Run(*d, tx, "update produtos_estoque set nestoqatual = nestoqatual where acodproduto = :p and setor_id = 1",
                {{"p", produtos[kEstacoes + kDisputados - 1]}});
        std::ofstream(sinal) << "1";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        tx.Commit();
    }

    for (int i = 0; i < kEstacoes; ++i) {
        TProcessoPrograma& estacao = *estacoes[static_cast<std::size_t>(i)];
        const std::optional<std::string> resultado = estacao.Linha("resultado ", std::chrono::seconds(90));
        ASSERT_TRUE(resultado) << "station " << i << " did not post:\n" << estacao.Saida();
        EXPECT_EQ(estacao.Terminar(std::chrono::seconds(60)), std::optional<int>(0)) << estacao.Saida();
        EXPECT_EQ(estacao.Saida().find("Failure"), std::string::npos) << estacao.Saida();
        EXPECT_EQ(*resultado, std::to_string(pedidos[static_cast<std::size_t>(i)]) + " " +
                                  std::to_string(1 + kDisputados) + " gravado");
    }
    std::filesystem::remove(sinal);

    for (const std::int32_t id : pedidos) {
        SCOPED_TRACE("DAV id " + std::to_string(id));
        EXPECT_EQ(
            Valor("select count(*) from itemspedido where pedido_id = :id and status = 'E'", {{"id", id}}).AsInteger(),
            1 + kDisputados);
        EXPECT_EQ(CabecalhoContraItens(id), "<null>");
        EXPECT_EQ(ReservasIncompletas(id), "<null>");
    }
}

// A post whose save fails (the cancellation of the order's reservations
// refused by the database, through a trigger of the test's own): the
// database keeps the order as it was, the window keeps the row it posted as
// not saved yet (and the entry bar no longer holds it); then, by case, F2
// saves it, F8 › "Sim" finalises the order with it, "Fechar" › "Sim" saves
// it and finalises, "Fechar" › "Não" discards it and finalises the order as
// stored.
// What is stored has its header agreeing with its items and its reservations
// whole.
TEST_F(SalvamentoPedidoProgramaTest, PostagemQueFalhouFicaPendenteNaJanela) {
    struct TCostura {
        TCostura() {
            Ddl({"create sequence teste_falhar_reserva",
                 "create exception teste_reserva 'Falha simulada ao cancelar a reserva'",
                 "create trigger teste_reserva_excluida for estoq_reserv before delete as begin if "
                 "(gen_id(teste_falhar_reserva, 0) > 0) then exception teste_reserva; end"});
        }
        ~TCostura() {
            Ddl({"drop trigger teste_reserva_excluida", "drop exception teste_reserva",
                 "drop sequence teste_falhar_reserva"});
        }
        static void Armar(bool armada) {
            Ddl({std::string("alter sequence teste_falhar_reserva restart with ") + (armada ? "1" : "0")});
        }
    } costura;

    enum class TFim { F2, F8, FecharSim, FecharNao };
    struct Caso {
        const char* nome;
        TFim fim;
        bool segundoGravado;  // the second item stored in the end
        const char* status;   // the stored status in the end
    };
    const Caso casos[] = {{"F2 saves the pending row", TFim::F2, true, "A"},
                          {"F8 › Sim finalises it with the pending row", TFim::F8, true, "P"},
                          {"Fechar › Sim saves it and finalises", TFim::FecharSim, true, "P"},
                          {"Fechar › Não discards it and finalises the stored order", TFim::FecharNao, false, "P"}};
    const std::vector<std::string> produtos = Produtos(2 * static_cast<int>(std::size(casos)));
    ASSERT_EQ(produtos.size(), 2 * std::size(casos));
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::vector<std::int32_t> ids(std::size(casos), 0);
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        for (std::size_t k = 0; k < std::size(casos); ++k) {
            const Caso& caso = casos[k];
            auto falha = [&](const std::string& texto) { falhas.push_back(std::string(caso.nome) + ": " + texto); };
            const std::string& primeiro = produtos[2 * k];
            const std::string& segundo = produtos[2 * k + 1];
            TfrmPedido* j = NovoDAV(principal);
            if (!j) return falha("no DAV window");
            DigitarETab(Controle<QLineEdit>(*j, "dbeCliente"), QString::number(ClienteDemo()));
            Lancar(*j, primeiro, "1");
            const std::int32_t id = Id(*j);
            ids[k] = id;
            if (id == 0) return falha("the first post stores the DAV");
            const db::NamedValues pa = {{"id", id}};
            const double valorAntes = Valor("select valorpedido from roderad where id = :id", pa).AsDouble();

            TCostura::Armar(true);
            dialogos.ExpectMessageContaining(ui::MsgIcon::Error, ui::ApplicationTitle(),
                                             "Ocorreu um erro tentando cancelar as reservas do pedido");
            Lancar(*j, segundo, "1");
            TCostura::Armar(false);
            if (!dialogos.Done()) falha("the failed save is shown");
            // The database holds the order as before; the window the row typed, not saved.
            if (Valor("select count(*) from itemspedido where pedido_id = :id", pa).AsInteger() != 1 ||
                std::abs(Valor("select valorpedido from roderad where id = :id", pa).AsDouble() - valorAntes) > 0.001)
                falha("the failed post stored nothing");
            if (j->Editor().Documento().QtdeItens() != 2 || Grade(*j)->model()->rowCount() != 2 ||
                !j->Editor().Documento().AlteracoesPendentes())
                falha("the window keeps the posted row as not saved");
            if (!Controle<QLineEdit>(*j, "edtCodigoProduto")->text().trimmed().isEmpty())
                falha("the entry bar no longer holds the row posted");

            switch (caso.fim) {
                case TFim::F2:
                    Tecla(nullptr, Qt::Key_F2);
                    if (j->Editor().Documento().AlteracoesPendentes()) falha("F2 leaves nothing pending");
                    break;
                case TFim::F8:
                    dialogos
                        .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?",
                                        ui::mrYes)
                        .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
                    Tecla(nullptr, Qt::Key_F8);
                    break;
                case TFim::FecharSim:
                case TFim::FecharNao: {
                    const QPointer<TfrmPedido> janela(j);
                    dialogos
                        .ExpectMessage(
                            ui::MsgIcon::Warning, "Fechar",
                            rtl::Format("Deseja salvar as alterações realizadas?\r\n\r\nO pedido Nº %.6d "
                                        "já está gravado e continuará gravado: \"Não\" descarta apenas as "
                                        "alterações ainda não salvas. Ao fechar, o pedido é finalizado como estiver "
                                        "gravado.",
                                        j->Editor().Documento().Cabecalho().NUMERO),
                            caso.fim == TFim::FecharSim ? ui::mrYes : ui::mrNo)
                        .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
                    Clicar(Controle<QToolBar>(j, "ToolBar")->widgetForAction(Controle<QAction>(j, "actFecha")));
                    QApplication::processEvents();
                    if (janela && janela->isVisible()) falha("\"Fechar\" closes the DAV");
                    break;
                }
            }
            if (!dialogos.Done()) falha("every box expected was shown");
        }
    });
    Conferir(falhas, dialogos);
    for (std::size_t k = 0; k < std::size(casos); ++k) {
        const Caso& caso = casos[k];
        SCOPED_TRACE(caso.nome);
        const std::int32_t id = ids[k];
        if (id == 0) continue;
        const db::NamedValues pa = {{"id", id}};
        EXPECT_EQ(Texto("select list(produto_id, ',') from (select produto_id from itemspedido where pedido_id = :id "
                        "order by item_id)",
                        pa),
                  caso.segundoGravado ? produtos[2 * k] + "," + produtos[2 * k + 1] : produtos[2 * k]);
        EXPECT_EQ(Texto("select status from roderad where id = :id", pa), caso.status);
        EXPECT_EQ(CabecalhoContraItens(id), "<null>");
        EXPECT_EQ(ReservasIncompletas(id), "<null>");
        // Nothing reserved for a product the order does not hold.
        EXPECT_EQ(Valor("select count(*) from estoq_reserv e where e.pedido_id = :id and not exists (select 1 from "
                        "itemspedido i where i.pedido_id = e.pedido_id and i.produto_id = e.acodproduto and i.status "
                        "= 'E')",
                        pa)
                      .AsInteger(),
                  0);
    }
}

// A new DAV's first post while another transaction holds the order counters
// (a station whose transaction does not wait): the save is refused in words
// and the row stays in the grid unsaved. "Fechar" › "Não" stores nothing:
// no order, no number taken, no reservation, no history line, no
// finalisation and nothing to print.
TEST_F(SalvamentoPedidoProgramaTest, NaoAoFecharUmDAVNuncaGravadoNaoGuardaNada) {
    const std::vector<std::string> produtos = Produtos(1);
    ASSERT_EQ(produtos.size(), 1u);
    const std::string& produto = produtos[0];
    const std::string contagens =
        "select (select count(*) from roderad) || ' ' || (select count(*) from roderad_hist) || ' ' || (select "
        "count(*) from itemspedido) || ' ' || (select coalesce(sum(quant), 0) from estoq_reserv where acodproduto = "
        ":p) || ' ' || (select max(ult_pedido_venda) from ultimos_numeros) from rdb$database";
    const std::string antes = Texto(contagens, {{"p", produto}});
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    auto falha = [&](const std::string& texto) { falhas.push_back(texto); };
    Executar(
        "1", "1234", dialogos,
        [&](TfrmMain& principal) {
            TfrmPedido* j = NovoDAV(principal);
            if (!j) return falha("no DAV window");
            DigitarETab(Controle<QLineEdit>(*j, "dbeCliente"), QString::number(ClienteDemo()));
            {
                // The counters' row held by a transaction of the test's own while the first post saves.
                auto d = Conectar();
                db::Transaction tx(*d);
                tx.Start();
                db::Run(*d, tx, "update ultimos_numeros set ult_pedido_venda = ult_pedido_venda");
                dialogos.ExpectMessageContaining(ui::MsgIcon::Error, ui::ApplicationTitle(),
                                                 "Não foi possível obter o próximo número (ult_pedido_venda)");
                Lancar(*j, produto, "1");
                if (!dialogos.Done()) falha("the refused first post is said in words");
            }
            if (Id(*j) != 0) falha("the refused first post stores no order");
            if (j->Editor().Documento().QtdeItens() != 1 || Grade(*j)->model()->rowCount() != 1)
                falha("the window keeps the posted row as not saved");
            const QPointer<TfrmPedido> janela(j);
            dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar", "Deseja salvar as alterações realizadas?", ui::mrNo);
            Clicar(Controle<QToolBar>(j, "ToolBar")->widgetForAction(Controle<QAction>(j, "actFecha")));
            QApplication::processEvents();
            if (janela && janela->isVisible()) falha("\"Fechar\" › \"Não\" closes the DAV");
        },
        "[Transaction]\nParams=read_committed,rec_version,nowait\n");
    Conferir(falhas, dialogos);
    EXPECT_EQ(Texto(contagens, {{"p", produto}}), antes)
        << "orders, history lines, items, the product's reservations and the DAV counter as before";
}

}  // namespace
}  // namespace pedido_teste
