// The whole main-window menu of the running program, chosen by the
// administrator as a user would: every shown entry opens what it stands for
// (its dialog, its document window, its report parameters), and none answers
// that it is not available. Each window is photographed at 1366x768.
#include "JanelasProgramaBase.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <map>
#include <set>

#include "roderad/principal/uMenuPrincipal.h"
#include "roderad/relatorios/fmDlgParamRelFaturaComissoes.h"

namespace janelas_teste {
namespace {

using E = roderad::TEntradaMenu;

class MenuProgramaTest : public ProgramaJanelasTest {};

// Walks the entry enumeration by number up to Quantidade_, so an entry added before that mark is
// tried without touching the loop. The window-arrangement entries then run on two open windows,
// and Sair goes last because it ends the program the other steps need.
TEST_F(MenuProgramaTest, EveryShownEntryOpensWhatItStandsFor) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::set<E> abertas;
    std::vector<std::string> vistas;
    Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
        Capturar(principal, "TfrmMain");
        for (int i = 0; i < static_cast<int>(E::Quantidade_); ++i) {
            const E e = static_cast<E>(i);
            QAction* acao = principal.Acao(e);
            // A hidden or disabled entry is passed over without a failure here; the fixed list
            // after the run catches the ones that must open.
            if (!acao || !acao->isVisible() || !acao->isEnabled()) continue;
            const std::string titulo = roderad::TRegrasMenuPrincipal::Titulo(e);
            vistas.push_back(titulo);
            auto it = OQueAbre().find(e);
            if (it == OQueAbre().end()) continue;  // window arrangement and "Sair": below
            const TAbre abre = it->second;
            if (abre.dialogo) {
                bool aberto = false;
                // Registered before the trigger, because the dialog is answered while trigger() is
                // still running; reject() is what lets that call return.
                dialogos.ExpectDialog(abre.dialogo, [&aberto, abre](QDialog& d) {
                    aberto = true;
                    // Only raises a small dialog to the minimum for its picture: 150x80 becomes
                    // 200x100, while 640x480 stays as it is.
                    d.resize(std::max(d.width(), 200), std::max(d.height(), 100));
                    Capturar(d, QString("menu_") + abre.dialogo);
                    d.reject();
                });
                acao->trigger();
                QApplication::processEvents();
                // The unmet handler holds a reference to `aberto`, which ends with this pass, so
                // it must not stay in the script for a later dialog.
                if (!aberto) {
                    falhas.push_back(titulo + ": no " + abre.dialogo);
                    // Forget the unmet expectation by answering it here.
                    dialogos.Service().script.clear();
                } else {
                    abertas.insert(e);
                }
            } else {
                // Counted afresh for each entry, so a window that an earlier entry left open does
                // not upset the comparison.
                const auto antes = ui::test::Controle<QMdiArea>(principal, "mdiArea")->subWindowList().size();
                acao->trigger();
                QApplication::processEvents();
                const QList<QMdiSubWindow*> lista = ui::test::Controle<QMdiArea>(principal, "mdiArea")->subWindowList();
                // The size is tested first: antes + 1 is at least 1, so back() is reached only on
                // a list that has a window. The list is in creation order, which makes its last
                // element the new one.
                if (lista.size() != antes + 1 || lista.back()->widget()->objectName() != abre.janela) {
                    falhas.push_back(titulo + ": no " + abre.janela);
                    continue;
                }
                abertas.insert(e);
                lista.back()->showMaximized();
                // The entry's number keeps the pictures apart when two entries open the same kind
                // of window.
                Capturar(principal, QString("menu_") + abre.janela + "_" + QString::number(i));
                lista.back()->close();
                QApplication::processEvents();
                if (ui::test::Controle<QMdiArea>(principal, "mdiArea")->subWindowList().size() != antes)
                    falhas.push_back(titulo + ": its empty window did not close");
            }
        }
        // The window entries with two document windows open.
        principal.Acao(E::LancamentoDAV)->trigger();
        principal.Acao(E::LancamentoOrcamento)->trigger();
        QApplication::processEvents();
        principal.Acao(E::LadoALado)->trigger();
        Capturar(principal, "menu_LadoALado");
        principal.Acao(E::EmCascata)->trigger();
        principal.Acao(E::MinimizarTodas)->trigger();
        // Lets the window state changes settle before isMinimized() is read.
        QApplication::processEvents();
        for (QMdiSubWindow* s : ui::test::Controle<QMdiArea>(principal, "mdiArea")->subWindowList())
            if (!s->isMinimized()) falhas.push_back("Minimizar Todas left a window shown");
        // Comes after MinimizarTodas so that there are minimised windows to arrange.
        principal.Acao(E::OrganizarIcones)->trigger();
        Capturar(principal, "menu_MinimizarTodas");
        // The loop runs over a list returned by value, so closing a window does not change what is
        // being walked.
        for (QMdiSubWindow* s : ui::test::Controle<QMdiArea>(principal, "mdiArea")->subWindowList()) s->close();
        QApplication::processEvents();
        if (!ui::test::Controle<QMdiArea>(principal, "mdiArea")->subWindowList().isEmpty())
            falhas.push_back("the minimised windows did not close");
        principal.Acao(E::Sair)->trigger();
        QApplication::processEvents();
        if (principal.isVisible()) falhas.push_back("Sair did not end the program");
    });
    // Failures are gathered as text during the run and reported here, so one broken entry does not
    // keep the rest from being tried.
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    // Read after the run, so it also covers prompts raised by the arrangement entries and Sair.
    for (const std::string& s : dialogos.Shown()) EXPECT_EQ(s.find("não está disponível"), std::string::npos) << s;
    // The entries every installation shows.
    for (E e : {E::LancamentoDAV,       E::AbrirDAV,
                E::LancamentoDAT,       E::AbrirDAT,
                E::CancelarDAV,         E::CorrigeReservados,
                E::CadastroClientes,    E::CadastroClientesSimplificado,
                E::SolicitacaoCompra,   E::ConsultaClientes,
                E::ConsultaProdutos,    E::LancarHistorico,
                E::VerHistorico,        E::ResumoListagem,
                E::ResumoPorProduto,    E::ResumoPorStatus,
                E::FaturaComissoes,     E::ConfiguracaoImpressora,
                E::ConfiguracoesPedido, E::SobreSistema})
        EXPECT_TRUE(abertas.count(e)) << roderad::TRegrasMenuPrincipal::Titulo(e);
    // Titles are noted before the lookup in OQueAbre(), so shown entries with nothing to open
    // count here too.
    EXPECT_GE(vistas.size(), 25u);
}

// A salesperson without a salesperson code of his own on "Fatura de
// comissões" is told so; one with it gets the report held to his invoices.
TEST_F(MenuProgramaTest, CommissionInvoicesOpenForTheSalespersonsOwnInvoices) {
    ui::test::ScriptedDialogs dialogos;
    // Stays -1 if the dialog never opens, which the final check tells apart from a dialog opened
    // with another code.
    int restrito = -1;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        dialogos.ExpectDialog("frmDlgParamRelFaturaComissoes", [&restrito](QDialog& d) {
            // The cast relies on the dialog expected by that name being of this class; the value
            // is copied out while the dialog still exists.
            restrito = static_cast<roderad::TfrmDlgParamRelFaturaComissoes&>(d).VendedorRestrito;
            d.reject();
        });
        principal.Acao(E::FaturaComissoes)->trigger();
    });
    EXPECT_EQ(restrito, 1) << "the demo salesperson's own code";
}

}  // namespace
}  // namespace janelas_teste
