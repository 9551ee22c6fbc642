// One order at two stations, as two clerks meet it: each station is a copy of
// the program in a process of its own on one database (the test's program
// and a second one started by the test), driven by keys and clicks. A window
// whose order another station changed, finalised or cancelled saves nothing
// over it, says so in Portuguese and closes; a merge another station
// concluded first names the order it made and leaves the window as before.
// The quote's validity box takes no more than it shows.
#include "PedidoProgramaBase.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolBar>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "forms/frPeriodo.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/janela/fmWizard_EscolheRoderad.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "support/ui/Controle.h"

using ui::test::Controle;

namespace pedido_teste {
namespace {

constexpr const char* kAlterado =
    "Este pedido foi alterado em outra estação depois que esta janela o abriu. Nada desta janela foi gravado: as "
    "alterações não salvas serão descartadas e a janela será fechada. Abra o pedido novamente para ver como ele está "
    "gravado.";
constexpr const char* kCancelado =
    "Este pedido foi cancelado fora desta janela. As alterações não salvas serão descartadas.";

class EstacoesPedidoProgramaTest : public PedidoProgramaTest {
public:
    static void SetUpTestSuite() {
        PedidoProgramaTest::SetUpTestSuite();
        if (!ProcessoDoPrograma()) Gravar("update tabparam set usarsenhaparavendedor = 'F', prazo_validade_orc = 10");
    }

protected:
    // The second station: the program of the process this test started,
    // logged on as the administrator, which opens the order over the first
    // station's lock ("Sim"), and then either posts the product or finalises
    // the order; "feito" tells the test's side it committed.
    static void SegundaEstacao() {
        const std::vector<std::string> caso = rtl::SplitString(CasoDoPrograma(), "|");
        ui::test::ScriptedDialogs dialogos;
        const int codigo = RodarComPedidos(
            dialogos, "0", "admin123", "[Miscelaneas]\nImp_Ped_Finalizar=-1\n", [&](TfrmMain& principal) {
                if (caso.size() != 3) return Avisar("falha caso " + CasoDoPrograma());
                const std::int32_t id = std::stoi(caso[1]);
                if (caso[0] == "mesclar") {
                    TfrmPedido* j = NovoDAV(principal);
                    if (!j) return Avisar("falha janela");
                    DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(id));
                    Mesclar(*j, dialogos, {});
                    if (j->Editor().Documento().QtdeItens() == 0 || Id(*j) == 0) return Avisar("falha mesclagem");
                    return Avisar(dialogos.Done() ? "feito" : "falha dialogos");
                }
                dialogos.ExpectQuestion("Pedido bloqueado",
                                        "Acesso negado! \r\nNão é possível abrir mais de uma instância do pedido."
                                        "\r\nDeseja abrí-lo mesmo assim?",
                                        ui::mrYes);
                principal.AbrirPedidoNaJanela('V', id, false);
                QApplication::processEvents();
                TfrmPedido* j = JanelaAtiva(principal);
                if (!j || Id(*j) != id) return Avisar("falha janela");
                if (caso[0] == "lancar") {
                    Lancar(*j, caso[2]);
                } else {
                    dialogos
                        .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?",
                                        ui::mrYes)
                        .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
                    Clicar(Controle<QToolBar>(j, "ToolBar")->widgetForAction(Controle<QAction>(j, "actFinaliza")));
                }
                Avisar(dialogos.Done() ? "feito" : "falha dialogos");
            });
        FinalizarProcessoDoPrograma(dialogos, codigo);
    }

    // "Mesclar" in the window: the wizard for the customer's orders waiting
    // to be merged today, walked to its last page, where `antesDeConcluir`
    // runs, and "Concluir".
    static void Mesclar(TfrmPedido& j, ui::test::ScriptedDialogs& dialogos, std::function<void()> antesDeConcluir) {
        dialogos.ExpectDialog("frmWizard_EscolheRoderad", [antesDeConcluir](QDialog& d) {
            auto& w = static_cast<roderad::TfrmWizard_EscolheRoderad&>(d);
            auto* periodo = Controle<forms::TfmePeriodo>(w, "fmePeriodo");
            periodo->SetInicio(rtl::Variant::FromDate(rtl::Now() - 1));
            periodo->SetFim(rtl::Variant::FromDate(rtl::Now() + 1));
            for (int k = 0; k < 10 && !w.EhUltimaPagina(); ++k) w.ProximaPagina();
            if (antesDeConcluir) antesDeConcluir();
            QTest::mouseClick(w.btnAvancar, Qt::LeftButton);
        });
        Controle<QAction>(&j, "actMesclar")->trigger();
        QApplication::processEvents();
    }

    // Runs the second station with the case and waits for it to end; a
    // failure said, or none when it did what it was told.
    static std::string RodarSegundaEstacao(const std::string& caso) {
        TProcessoPrograma estacao(caso);
        const auto linha = estacao.Linha("", std::chrono::seconds(150));
        const auto fim = estacao.Terminar(std::chrono::seconds(60));
        if (!linha || *linha != "feito")
            return "the second station: " + linha.value_or("no answer") + "\n" + estacao.Saida();
        if (fim != 0) return "the second station ended with an error\n" + estacao.Saida();
        return {};
    }

    // Whether the window is still among the main window's open windows.
    static bool Aberta(TfrmMain& principal, const QPointer<TfrmPedido>& j) {
        if (!j) return false;
        for (QMdiSubWindow* s : Controle<QMdiArea>(principal, "mdiArea")->subWindowList())
            if (s->widget() == j.data()) return true;
        return false;
    }
    static std::int32_t Inteiro(const std::string& sql, std::int32_t id) {
        return Valor(sql, {{"id", id}}).AsInteger();
    }
    // What is stored of the order: status, value, change counter, the items'
    // products and the history's finalisations.
    static std::string Gravado(std::int32_t id) {
        return Texto("select trim(status) || '|' || valorpedido || '|' || modify from roderad where id = :id",
                     {{"id", id}}) +
               "|" +
               Texto(
                   "select list(produto_id || ':' || status, ',') from (select produto_id, status from itemspedido "
                   "where pedido_id = :id order by item_id)",
                   {{"id", id}}) +
               "|" +
               std::to_string(Inteiro(
                   "select count(*) from roderad_hist where pedido_id = :id and observacoes = 'PEDIDO FINALIZADO'",
                   id));
    }
};

// A window whose order another station posted into or finalised since it read
// it writes nothing over it: F8, a posted item and "Fechar" each tell the
// clerk in Portuguese (never a constraint's English) and the window closes.
// The order stays as the other station stored it, finalised once.
TEST_F(EstacoesPedidoProgramaTest, AWindowWhoseOrderAnotherStationChangedWritesNothingAndCloses) {
    if (ProcessoDoPrograma()) SegundaEstacao();
    struct Caso {
        const char* nome;
        const char* outraEstacao;  // "lancar" or "finalizar"
        const char* estaEstacao;   // "F8", "lancar" or "fechar"
    };
    const Caso casos[] = {
        {"F8 over another station's item", "lancar", "F8"},
        {"an item over another station's item", "lancar", "lancar"},
        {"Fechar over another station's item", "lancar", "fechar"},
        {"F8 over another station's finalisation", "finalizar", "F8"},
        {"an item over another station's finalisation", "finalizar", "lancar"},
    };
    const std::int32_t cliente = ClienteDemo();
    const std::vector<std::string> produtos = Produtos(4);
    ASSERT_EQ(produtos.size(), 4u);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        std::int32_t id = 0;
        std::string outraEstacao, depois;
        bool fechada = false;
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = NovoDAV(principal);
            if (!j) return falhas.push_back("no DAV window");
            DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(cliente));
            Tecla(Controle<QLineEdit>(j, "dbeCliente"), Qt::Key_F7);
            Lancar(*j, produtos[0]);
            Lancar(*j, produtos[1]);
            id = Id(*j);
            if (id == 0 || j->Editor().Documento().QtdeItens() != 2) return falhas.push_back("two items posted");
            // The other station, while this window holds the order.
            if (const std::string f =
                    RodarSegundaEstacao(std::string(caso.outraEstacao) + "|" + std::to_string(id) + "|" + produtos[2]);
                !f.empty())
                return falhas.push_back(f);
            outraEstacao = Gravado(id);
            QPointer<TfrmPedido> janela(j);
            const std::string acao = caso.estaEstacao;
            if (acao == "F8") {
                dialogos
                    .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?",
                                    ui::mrYes)
                    .ExpectExceptionBox(kAlterado);
                Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
            } else if (acao == "lancar") {
                dialogos.ExpectExceptionBox(kAlterado);
                Lancar(*j, produtos[3]);
            } else {
                dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar", kAlterado);
                Clicar(Controle<QToolBar>(j, "ToolBar")->widgetForAction(Controle<QAction>(j, "actFecha")));
            }
            QApplication::processEvents();
            fechada = !Aberta(principal, janela);
            depois = Gravado(id);
        });
        Conferir(falhas, dialogos);
        ASSERT_NE(id, 0);
        EXPECT_TRUE(fechada) << "the window closes";
        EXPECT_EQ(depois, outraEstacao) << "nothing of this window is written over the other station's order";
        const bool finalizada = std::string(caso.outraEstacao) == "finalizar";
        ASSERT_FALSE(outraEstacao.empty());
        EXPECT_EQ(outraEstacao.substr(outraEstacao.size() - 1), finalizada ? "1" : "0")
            << "one finalisation in the history: " << outraEstacao;
        EXPECT_EQ(Inteiro("select count(*) from itemspedido where pedido_id = :id", id), finalizada ? 2 : 3);
        EXPECT_EQ(Valor("select count(*) from itemspedido where pedido_id = :id and produto_id = :p",
                        {{"id", id}, {"p", produtos[3]}})
                      .AsInteger(),
                  0);
    }
}

// An item posted into an order cancelled outside the window is refused at
// once with the words "Fechar" would say, and the row leaves the screen with
// the window; nothing is stored.
TEST_F(EstacoesPedidoProgramaTest, AnItemPostedIntoAnOrderCancelledElsewhereIsRefusedInWords) {
    const std::int32_t cliente = ClienteDemo();
    const std::vector<std::string> produtos = Produtos(2);
    ASSERT_EQ(produtos.size(), 2u);
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    bool fechada = false;
    int linhasAntes = -1;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falhas.push_back("no DAV window");
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(cliente));
        Tecla(Controle<QLineEdit>(j, "dbeCliente"), Qt::Key_F7);
        Lancar(*j, produtos[0]);
        id = Id(*j);
        if (id == 0) return falhas.push_back("the first item saves the DAV");
        linhasAntes = Grade(*j)->model()->rowCount();
        // Cancelled at another station, which overrode the window's lock.
        Gravar("update roderad set status = 'C', bloqueado = 'F', modify = modify + 1 where id = :id", {{"id", id}});
        QPointer<TfrmPedido> janela(j);
        dialogos.ExpectExceptionBox(kCancelado);
        Lancar(*j, produtos[1]);
        if (Aberta(principal, janela) && Grade(*j)->model()->rowCount() != linhasAntes)
            falhas.push_back("the refused row leaves the grid");
        QApplication::processEvents();
        fechada = !Aberta(principal, janela);
    });
    Conferir(falhas, dialogos);
    ASSERT_NE(id, 0);
    EXPECT_TRUE(fechada) << "the window closes";
    EXPECT_EQ(Inteiro("select count(*) from itemspedido where pedido_id = :id", id), 1);
    EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", id}}), "C");
}

// The same orders merged at two stations: the second "Concluir" stores
// nothing, names the order the first station made, and leaves its window as
// before the merge (no items, no order, "Mesclar" offered again).
TEST_F(EstacoesPedidoProgramaTest, OrdersMergedAtAnotherStationFirstAreNamedAndTheWindowIsAsBefore) {
    if (ProcessoDoPrograma()) SegundaEstacao();
    const std::int32_t cliente = ClienteDemo();
    const std::vector<std::string> produtos = Produtos(2);
    ASSERT_EQ(produtos.size(), 2u);
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::vector<std::int32_t> origens;
    std::int32_t novo = 0;
    int pedidosAntes = -1, pedidosDepois = -2;
    std::string mensagem;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        // Two of the customer's orders waiting to be merged.
        for (const std::string& produto : produtos) {
            TfrmPedido* p = NovoDAV(principal);
            if (!p) return falhas.push_back("no DAV window");
            DigitarETab(Controle<QLineEdit>(p, "dbeCliente"), QString::number(cliente));
            Tecla(Controle<QLineEdit>(p, "dbeCliente"), Qt::Key_F7);
            Lancar(*p, produto);
            if (Id(*p) == 0) return falhas.push_back("the order to merge is saved");
            origens.push_back(Id(*p));
            p->Encerrar();
        }
        for (std::int32_t o : origens)
            Gravar("update roderad set status = 'U', bloqueado = 'F' where id = :id", {{"id", o}});
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falhas.push_back("no merging DAV window");
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(cliente));
        Mesclar(*j, dialogos, [&] {
            // The other station concludes the same merge while this wizard is on its last page.
            if (const std::string f = RodarSegundaEstacao("mesclar|" + std::to_string(cliente) + "|-"); !f.empty())
                return falhas.push_back(f);
            novo = Valor("select pedido_id from roderad_unificados where pedido_id_orig = :id", {{"id", origens[0]}})
                       .AsInteger();
            mensagem = rtl::Format(
                "Estes pedidos já foram mesclados em outra estação, no pedido DAV Nº %.6d. Nada desta mesclagem foi "
                "gravado.",
                Inteiro("select numero from roderad where id = :id", novo));
            dialogos.ExpectExceptionBox(mensagem);
            pedidosAntes = Inteiro("select count(*) from roderad where cliente_id = :id", cliente);
        });
        pedidosDepois = Inteiro("select count(*) from roderad where cliente_id = :id", cliente);
        if (j->Editor().Documento().QtdeItens() != 0 || Grade(*j)->model()->rowCount() != 0)
            falhas.push_back("the window shows no merged item");
        if (Id(*j) != 0) falhas.push_back("the window holds no order");
        if (!Controle<QAction>(j, "actMesclar")->isEnabled()) falhas.push_back("Mesclar is offered again");
    });
    Conferir(falhas, dialogos);
    ASSERT_EQ(origens.size(), 2u);
    ASSERT_NE(novo, 0);
    for (std::int32_t o : origens) {
        EXPECT_EQ(Inteiro("select count(*) from roderad_unificados where pedido_id_orig = :id", o), 1);
        EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", o}}), "C");
    }
    EXPECT_EQ(Inteiro("select count(*) from roderad_unificados where pedido_id = :id", novo), 2);
    EXPECT_EQ(pedidosDepois, pedidosAntes) << "the refused merge stores no order";
}

// The quote's "Dias Valid." takes at most the four digits it shows: "ab9999999"
// typed is kept as typed (letters too, as pasted) and refused in words on
// leaving, and so is "9999999", the box keeping the focus; 9999 typed then is
// stored as shown. A validity beyond the box, as
// an earlier program may have stored it, is refused in words when the quote is
// saved.
TEST_F(EstacoesPedidoProgramaTest, TheQuoteValidityBoxHoldsWhatItShows) {
    const std::int32_t cliente = ClienteDemo();
    const std::vector<std::string> produtos = Produtos(2);
    ASSERT_EQ(produtos.size(), 2u);
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    QString mostrado;
    bool cabe = false;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        Menu(principal, roderad::TEntradaMenu::LancamentoOrcamento);
        TfrmPedido* j = JanelaAtiva(principal);
        if (!j) return falhas.push_back("no quote window");
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(cliente));
        QLineEdit* validade = Controle<QLineEdit>(j, "dbeValidade");
        for (const auto& [texto, recusa] :
             {std::pair<QString, std::string>{"ab9999999",
                                              "'ab9999999' não é um número válido para o campo 'Dias Valid.'."},
              {"9999999", "'9999999' tem mais de 4 dígitos para o campo 'Dias Valid.'."}}) {
            dialogos.ExpectExceptionBox(recusa);
            DigitarETab(validade, texto);
            if (!dialogos.Done()) falhas.push_back(texto.toStdString() + " is refused in words where typed");
            if (!validade->hasFocus()) falhas.push_back("the refused validity keeps the focus, not " + Foco());
            if (validade->text() != texto) falhas.push_back("the box keeps " + texto.toStdString());
        }
        Digitar(validade, "9999");
        mostrado = validade->text();
        cabe = validade->fontMetrics().horizontalAdvance(mostrado) < validade->contentsRect().width();
        if (j->Editor().Documento().Cabecalho().VALIDADE != 9999)
            falhas.push_back("the quote takes what the box shows");
        Tecla(Controle<QLineEdit>(j, "dbeCliente"), Qt::Key_F7);
        Lancar(*j, produtos[0]);
        id = Id(*j);
        if (id == 0) return falhas.push_back("the first item saves the quote");
        if (Inteiro("select validade from roderad where id = :id", id) != 9999)
            falhas.push_back("the stored validity is the one shown");

        // Stored beyond the box by an earlier program: the next save says so.
        Gravar("update roderad set validade = 9999999 where id = :id", {{"id", id}});
        j->Encerrar();
        principal.AbrirPedidoNaJanela('O', id, false);
        QApplication::processEvents();
        TfrmPedido* r = JanelaAtiva(principal);
        if (!r || Id(*r) != id) return falhas.push_back("the quote opens again");
        dialogos.ExpectExceptionBox(
            "A validade de 9999999 dias não é aceita: informe em \"Dias Valid.\" de 0 a 9999 dias.");
        Tecla(Controle<QLineEdit>(r, "dbeCliente"), Qt::Key_F7);
        Lancar(*r, produtos[1]);
    });
    Conferir(falhas, dialogos);
    EXPECT_EQ(mostrado.toStdString(), "9999");
    EXPECT_TRUE(cabe) << "the box shows the whole of what it holds";
    ASSERT_NE(id, 0);
    EXPECT_EQ(Inteiro("select count(*) from itemspedido where pedido_id = :id", id), 1);
}

}  // namespace
}  // namespace pedido_teste
