// What "Não" to closing an order window keeps, as a clerk meets it in the
// running program: a DAV or a pre-sale, new or finalised and reopened from
// its list, whose payment method was changed and not saved, closed by
// "Fechar", the main window's "Sair", the window's own close button or left
// with Escape: nothing of the change is stored, and the closing finalises
// the order as it is stored, as its question says. And a surcharge a
// supervisor typed stays through a change of payment method. Keys and
// clicks through the program's own start, every prompt scripted, the
// database read back after each step.
#include "db/Firebird.h"
#include "db/Run.h"
#include "roderad/pedido/uEditorPedido.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "PedidoProgramaBase.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmListaRoderad.h"
#include "roderad/principal/fmMain.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"

using ui::test::Controle;

namespace {

using pedido_teste::TfrmMain;
using pedido_teste::TfrmPedido;
using E = roderad::TEntradaMenu;

class DescarteFechamentoProgramaTest : public pedido_teste::PedidoProgramaTest {
public:
    static void SetUpTestSuite() {
        ProgramaTest::SetUpTestSuite();
        Gravar("update tabparam set usarsenhaparavendedor = 'F'");
        // The counters go on from the demo's documents, so a number names one document.
        Gravar(
            "update ultimos_numeros set ult_pedido_venda = (select coalesce(max(numero), 0) from roderad where tipo "
            "= 'V')");
    }

protected:
    static QLineEdit* Linha(TfrmPedido& j, const char* nome) { return Controle<QLineEdit>(j, nome); }
    static std::string Armazenado(const std::string& sql, std::int32_t id) {
        return rtl::Trim(Texto(sql, {{"id", id}}));
    }
    static int Contagem(const std::string& sql, std::int32_t id) { return Valor(sql, {{"id", id}}).AsInteger(); }
    // The stored total and surcharge, "valorpedido|nvaloracres".
    static std::string Valores(std::int32_t id) {
        return rtl::Format("%.2f|%.2f",
                           Valor("select valorpedido from roderad where id = :id", {{"id", id}}).AsDouble(),
                           Valor("select nvaloracres from roderad where id = :id", {{"id", id}}).AsDouble());
    }
    // The payment method of that code chosen in its list and left with Tab.
    static bool Forma(TfrmPedido& j, const QString& codigo) {
        if (!Escolher(Controle<QComboBox>(j, "cboFormasPgto"), codigo)) return false;
        Tecla(Controle<QComboBox>(j, "cboFormasPgto"), Qt::Key_Tab);
        return j.Editor().Documento().Cabecalho().FORMAPGTO == codigo.toStdString();
    }
    // F8 in the product box, its question answered Yes and its number box.
    static void F8(ui::test::ScriptedDialogs& dialogos, TfrmPedido& j) {
        dialogos
            .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?", ui::mrYes)
            .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
        Linha(j, "edtCodigoProduto")->setFocus();
        Tecla(nullptr, Qt::Key_F8);
    }
    // The list of the menu entry, the order's row, "Editar", and "Sim" to
    // reopening it: the order's window.
    static TfrmPedido* Reabrir(ui::test::ScriptedDialogs& dialogos, TfrmMain& principal, E abrir, std::int32_t id,
                               std::vector<std::string>& falhas) {
        dialogos.ExpectDialog("frmListaRoderad", [&dialogos, &falhas, id](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            if (!EscolherLinha(lista, id)) {
                falhas.push_back("the order is in its list");
                return d.reject();
            }
            dialogos.ExpectMessageContaining(ui::MsgIcon::Warning, "Proteção de dados",
                                             "Não é possível abrir um pedido que esteja finalizado para "
                                             "alteração. Deseja reabrir o ",
                                             ui::mrYes);
            QTest::mouseClick(Controle<QPushButton>(lista, "btnEditar"), Qt::LeftButton);
            if (d.isVisible()) d.reject();
        });
        principal.Acao(abrir)->trigger();
        QApplication::processEvents();
        TfrmPedido* j = JanelaAtiva(principal);
        if (!j || Id(*j) != id) {
            falhas.push_back("Editar opens the order's window");
            return nullptr;
        }
        return j;
    }
    // A new order of the menu entry for the demo customer with two units of
    // a product, saved by its post (and finalised with F8 and reopened from
    // its list when `reaberto`): its window, its id in `id`.
    static TfrmPedido* Pedido(ui::test::ScriptedDialogs& dialogos, TfrmMain& principal, E novo, E abrir, bool reaberto,
                              std::int32_t& id, std::vector<std::string>& falhas) {
        Menu(principal, novo);
        TfrmPedido* j = JanelaAtiva(principal);
        if (!j) {
            falhas.push_back("no window for a new order");
            return nullptr;
        }
        DigitarETab(Linha(*j, "dbeCliente"), QString::number(ClienteDemo()));
        Lancar(*j, Produtos(1).at(0), "2");
        id = Id(*j);
        if (id == 0) {
            falhas.push_back("the first item saves the order");
            return nullptr;
        }
        if (!Forma(*j, "00")) falhas.push_back("DINHEIRO is chosen");
        Tecla(nullptr, Qt::Key_F2);
        if (!reaberto) return j;
        F8(dialogos, *j);
        if (!dialogos.Done()) falhas.push_back("F8 finalises the order");
        return Reabrir(dialogos, principal, abrir, id, falhas);
    }
    // "Fechar"'s question for a stored order the closing finalises.
    static std::string Pergunta(std::int32_t numero) {
        return rtl::Format(
            "Deseja salvar as alterações realizadas?\r\n\r\nO pedido Nº %.6d já está gravado e continuará gravado: "
            "\"Não\" descarta apenas as alterações ainda não salvas. Ao fechar, o pedido é finalizado como estiver "
            "gravado.",
            numero);
    }
};

// A DAV and a pre-sale, new or finalised and reopened from their lists, on
// cash; PIX chosen and not saved; then each way of closing answered "Não"
// (or Escape, which closes nothing, and the question dismissed): the stored
// order keeps cash, no history line names PIX, and the closing finalised
// the order as stored.
TEST_F(DescarteFechamentoProgramaTest, NoStoresNothingOfAPaymentChangeOnEveryOrderAndEveryClose) {
    enum class Saida { Fechar, Sair, BotaoFechar, Escape };
    struct Tipo {
        const char* nome;
        E novo;
        E abrir;
        bool reaberto;
    };
    const Tipo tipos[] = {{"new DAV", E::LancamentoDAV, E::AbrirDAV, false},
                          {"reopened DAV", E::LancamentoDAV, E::AbrirDAV, true},
                          {"reopened pre-sale", E::LancamentoPV, E::AbrirPV, true}};
    const std::pair<Saida, const char*> saidas[] = {{Saida::Fechar, "Fechar"},
                                                    {Saida::Sair, "Sair"},
                                                    {Saida::BotaoFechar, "the window's close"},
                                                    {Saida::Escape, "Escape"}};
    for (const Tipo& tipo : tipos)
        for (const auto& par : saidas) {
            // Named apart: the lambda below does not capture a structured
            // binding on every compiler.
            const Saida saida = par.first;
            const char* const nomeSaida = par.second;
            SCOPED_TRACE(std::string(tipo.nome) + ", " + nomeSaida);
            ui::test::ScriptedDialogs dialogos;
            std::vector<std::string> falhas;
            std::int32_t id = 0;
            std::string antes;
            int finalizacoesAntes = 0;
            Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
                TfrmPedido* j = Pedido(dialogos, principal, tipo.novo, tipo.abrir, tipo.reaberto, id, falhas);
                if (!j) return;
                antes = Armazenado("select formapgto from roderad where id = :id", id) + "|" + Valores(id);
                finalizacoesAntes = Contagem(
                    "select count(*) from roderad_hist where pedido_id = :id and observacoes like "
                    "'%FINALIZADO%'",
                    id);
                if (!Forma(*j, "06")) return falhas.push_back("PIX is chosen");
                if (Armazenado("select formapgto from roderad where id = :id", id) != "00")
                    falhas.push_back("choosing PIX stores nothing yet");
                const std::int32_t numero = j->Editor().Documento().Cabecalho().NUMERO;
                const QPointer<TfrmPedido> janela(j);
                QMdiArea* area = Controle<QMdiArea>(principal, "mdiArea");
                if (saida != Saida::Escape)
                    dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar", Pergunta(numero), ui::mrNo)
                        .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
                switch (saida) {
                    case Saida::Fechar:
                        Clicar(Controle<QToolBar>(j, "ToolBar")->widgetForAction(Controle<QAction>(j, "actFecha")));
                        break;
                    case Saida::Sair:
                        principal.Acao(E::Sair)->trigger();
                        QApplication::processEvents();
                        return;
                    case Saida::BotaoFechar:
                        area->subWindowList().front()->close();
                        break;
                    case Saida::Escape:
                        // Escape closes nothing and asks nothing; the question
                        // dismissed keeps the window, and stores nothing either.
                        Linha(*j, "edtCodigoProduto")->setFocus();
                        Tecla(nullptr, Qt::Key_Escape);
                        QApplication::processEvents();
                        if (!janela || area->subWindowList().isEmpty()) falhas.push_back("Escape keeps the window");
                        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar", Pergunta(numero), ui::mrCancel);
                        area->subWindowList().front()->close();
                        break;
                }
                QApplication::processEvents();
                if (saida != Saida::Escape && janela && janela->isVisible()) falhas.push_back("the window closes");
            });
            Conferir(falhas, dialogos);
            ASSERT_NE(id, 0);
            EXPECT_EQ(Armazenado("select formapgto from roderad where id = :id", id) + "|" + Valores(id), antes)
                << "the payment method chosen and not saved is not stored";
            EXPECT_EQ(
                Contagem("select count(*) from roderad_hist where pedido_id = :id and observacoes like '%PIX%'", id), 0)
                << "no history line names the method discarded";
            if (saida == Saida::Escape) {
                EXPECT_EQ(Armazenado("select status from roderad where id = :id", id), "A")
                    << "the order stays as stored";
            } else {
                EXPECT_EQ(Armazenado("select status from roderad where id = :id", id), "P")
                    << "the closing finalises the order as stored";
                EXPECT_EQ(Contagem("select count(*) from roderad_hist where pedido_id = :id and observacoes like "
                                   "'%FINALIZADO%'",
                                   id),
                          finalizacoesAntes + 1);
            }
        }
}

// A pre-sale finalised with a surcharge a supervisor typed (Ctrl+A) on cash,
// reopened from its list, its payment method changed to PIX: the window
// keeps the surcharge and its total, and F8 stores them.
TEST_F(DescarteFechamentoProgramaTest, APaymentChangeKeepsTheSupervisorsSurcharge) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    std::string finalizado, aposTroca;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        Menu(principal, E::LancamentoPV);
        TfrmPedido* j = JanelaAtiva(principal);
        if (!j) return falhas.push_back("no pre-sale window");
        DigitarETab(Linha(*j, "dbeCliente"), QString::number(ClienteDemo()));
        Lancar(*j, Produtos(1).at(0), "1");
        id = Id(*j);
        if (id == 0) return falhas.push_back("the item saves the pre-sale");
        if (!Forma(*j, "00")) falhas.push_back("DINHEIRO is chosen");
        Grade(*j)->setFocus();
        Tecla(Grade(*j), Qt::Key_A, Qt::ControlModifier);
        if (!Linha(*j, "edtAcrescimo")->hasFocus()) falhas.push_back("Ctrl+A opens the surcharge");
        DigitarETab(Linha(*j, "edtAcrescimo"), "1,50");
        F8(dialogos, *j);
        if (!dialogos.Done()) return falhas.push_back("F8 finalises the pre-sale");
        finalizado = Valores(id);
        j = Reabrir(dialogos, principal, E::AbrirPV, id, falhas);
        if (!j) return;
        if (!Forma(*j, "06")) return falhas.push_back("PIX is chosen");
        aposTroca = rtl::Format("%.2f|%.2f", j->Editor().Totais().Painel().valorLiquido,
                                j->Editor().Totais().Painel().acrescimo);
        F8(dialogos, *j);
    });
    Conferir(falhas, dialogos);
    ASSERT_NE(id, 0);
    const double itens =
        Valor("select sum(qtde * valorunit) from itemspedido where pedido_id = :id and status = 'E'", {{"id", id}})
            .AsDouble();
    EXPECT_EQ(finalizado, rtl::Format("%.2f|%.2f", itens + 1.5, 1.5)) << "the surcharge is stored";
    EXPECT_EQ(aposTroca, rtl::Format("%.2f|%.2f", itens + 1.5, 1.5)) << "the window keeps it through the change";
    EXPECT_EQ(Armazenado("select formapgto || '|' || status from roderad where id = :id", id) + "|" + Valores(id),
              "06|P|" + finalizado)
        << "F8 stores PIX with the surcharge";
}

}  // namespace
