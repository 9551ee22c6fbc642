// TBarraJanelaPedido: the order window's tool-bar actions about the order as a whole.
#include "uBarraJanelaPedido.h"

#include <QAction>
#include <QDialog>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "brevanto/dmConnection.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "fmDlgInfoPedidoOS.h"
#include "fmPedidoControles.h"
#include "fmWizard_EscolheRoderad.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uFormulariosPedido.h"
#include "roderad/pedido/uMesclagemJanelaPedido.h"
#include "roderad/pedido/uMesclagemPedidos.h"
#include "roderad/pedido/uSalvamentoPedido.h"
#include "rtl/DateTime.h"
#include "rtl/StrUtils.h"
#include "rtl/Variant.h"
#include "uAmbienteJanelaPedido.h"
#include "uCreditoPedido.h"
#include "ui/DialogService.h"

namespace roderad {

// Runs the order window's commands on the editor it shares with the window. Most of them delegate
// to a callback of the surroundings, and an unset callback usually makes the command do nothing;
// order information and the merge choice fall back to dialogs of their own. Merging and approving
// also use the database connection and then refresh the window through the services given here.
// Apart from the services, which are moved in, the constructor keeps references only, so window,
// controls, editor and surroundings must outlive this object.
TBarraJanelaPedido::TBarraJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor,
                                       const TAmbienteJanelaPedido& ambiente, TServicos servicos)
    : janela_(janela), c_(controles), editor_(editor), ambiente_(ambiente), servicos_(std::move(servicos)) {}

void TBarraJanelaPedido::Imprimir() {
    if (ambiente_.imprimir) ambiente_.imprimir(editor_, editor_.Formulario().Tipo());
}

// A negative label type means the form has no label, so nothing is printed; 0 is a valid type.
void TBarraJanelaPedido::ImprimirEtiqueta() {
    const int tipo = editor_.Formulario().TipoEtiqueta();
    if (tipo >= 0 && ambiente_.imprimirEtiqueta)
        ambiente_.imprimirEtiqueta(tipo, editor_.Documento().Cabecalho().NUMERO);
}

void TBarraJanelaPedido::ExecutarSitCliente() {
    // The limits read by the query are shown even when it ends in a warning or an abort.
    try {
        servicos_.credito().ConsultarSituacao();
    } catch (...) {
        servicos_.mostrarLimites();
        throw;
    }
    servicos_.mostrarLimites();
}

// An order without an ID has nothing stored to show, so the command ends silently. The
// surroundings' callback takes precedence over the built-in dialog, which needs the connection.
void TBarraJanelaPedido::ExecutarInfoPedido() {
    const auto id = editor_.Documento().Cabecalho().ID;
    if (!id) return;
    if (ambiente_.infoPedido)
        ambiente_.infoPedido(*id);
    else if (ambiente_.conexao)
        TfrmDlgInfoPedidoOS::Exibir(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), false, *id);
}

void TBarraJanelaPedido::ExecutarMesclar() {
    if (!ambiente_.conexao) return;
    // Runs before any choice is offered, so an exception from it ends the command with the order
    // untouched.
    VerificarMesclagem(editor_, ambiente_.usuarioSupervisor);
    const auto& c = editor_.Documento().Cabecalho();
    std::vector<std::int32_t> pedidos;
    int tipoPreco = static_cast<int>(TTipoPrecoMesclagem::Media);
    bool ok = false;
    // A callback replaces the wizard and fills the same two results, the chosen orders and the
    // price kind, so the steps below don't depend on which one was used.
    if (ambiente_.escolherPedidosMesclagem) {
        ok = ambiente_.escolherPedidosMesclagem(*c.CLIENTE_ID, c.NOMECLIENTE, pedidos, tipoPreco);
    } else {
        TfrmWizard_EscolheRoderad wizard(*c.CLIENTE_ID, c.NOMECLIENTE, ambiente_.conexao->Database(),
                                         ambiente_.conexao->Transaction(), &janela_);
        ok = ui::ExecDialog(wizard) == QDialog::Accepted;
        // Copied even after a cancelled wizard; it is ok, tested below, that keeps those orders
        // from being merged.
        for (const TPedidoAUnificar& p : wizard.Selecionados()) pedidos.push_back(p.id);
        tipoPreco = static_cast<int>(wizard.TipoPreco());
    }
    if (!ok || pedidos.empty()) return;
    // The price kind travels as a plain int, so it is brought back into 0 to 2 before the cast to
    // the enum: a 3 or a -1 becomes Media.
    if (tipoPreco < 0 || tipoPreco > 2) tipoPreco = static_cast<int>(TTipoPrecoMesclagem::Media);
    try {
        MesclarPedidosNoEditor(editor_, ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), pedidos,
                               static_cast<TTipoPrecoMesclagem>(tipoPreco), rtl::Now());
    } catch (...) {
        // The window is refreshed on failure too, so its boxes show what the editor holds after
        // the interrupted merge; the error then goes on to the caller.
        servicos_.mostrar();
        throw;
    }
    servicos_.mostrar();
}

void TBarraJanelaPedido::ExecutarNovo() {
    const std::string tipo = editor_.Formulario().TipoNovoDocumento();
    // The access check refuses by throwing, which keeps the window from being opened below.
    // Without an authorisations object no check is made.
    if (editor_.Ambiente().autorizacoes)
        VerificarAcessoNovoDocumento(tipo, ambiente_.config, *editor_.Ambiente().autorizacoes);
    if (ambiente_.abrirNovoPedido) ambiente_.abrirNovoPedido(tipo);
}

void TBarraJanelaPedido::ExecutarAbrir() {
    // The authorisation is logged at once, as the main menu's is.
    if (editor_.Ambiente().autorizacoes)
        VerificarAcessoAbrirDAV(ambiente_.config, *editor_.Ambiente().autorizacoes,
                                ambiente_.gravarLogProprio ? ambiente_.gravarLogProprio : ambiente_.gravarLog);
    if (ambiente_.abrirListaDAV) ambiente_.abrirListaDAV();
}

void TBarraJanelaPedido::ExecutarCalculadora() {
    if (ambiente_.programaCalculadora.empty()) {
        ui::ShowMessageBox("Nenhuma calculadora foi configurada nesta estação.", "Calculadora",
                           ui::MsgIcon::Information, ui::mbOk);
        return;
    }
    // A missing launcher and a failed launch give the same warning, which names the configured
    // program.
    if (!ambiente_.iniciarProcesso || !ambiente_.iniciarProcesso(ambiente_.programaCalculadora))
        ui::MostrarAviso("Não foi possível iniciar a calculadora: " + ambiente_.programaCalculadora);
}

void TBarraJanelaPedido::ExecutarAprovar() {
    // The action's enabled state is the rule for approving, and testing it here covers calls that
    // don't come through the action itself.
    if (!c_.actAprovar->isEnabled()) return;
    // A quote approved, changed or cancelled outside this window since it
    // read it is not approved from here: the window says so and closes, as
    // its save would.
    if (ambiente_.conexao && !editor_.Documento().SomenteLeitura()) {
        const std::string alteracao = TSalvamentoPedido::AlteracaoForaDaJanela(editor_, ambiente_.conexao->Database(),
                                                                               ambiente_.conexao->Transaction());
        // An empty text means nothing changed outside. Otherwise the callback runs first, since
        // the throw leaves the method before the approval is reached.
        if (!alteracao.empty()) {
            if (editor_.Ambiente().aoAlterarForaDaJanela) editor_.Ambiente().aoAlterarForaDaJanela();
            throw EPedidoAlteradoForaDaJanela(alteracao);
        }
    }
    const std::int32_t numero = editor_.Documento().Cabecalho().NUMERO;
    if (ambiente_.aprovarOrcamento) ambiente_.aprovarOrcamento(numero);
    // The window takes the status the approval stored (as loaded, not as a
    // change of its own), so closing it never writes back the one it had.
    auto& linha = editor_.Documento().LinhaCabecalho();
    // Reading the status back needs both the connection and a stored ID; without either the window
    // keeps the status it had.
    if (!ambiente_.conexao || !linha.atual.ID) return;
    const rtl::Variant status = db::ReadValue(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(),
                                              "select status from pedidos where id = :id", {{"id", *linha.atual.ID}});
    // A null result leaves the status in the window as it was, and no refresh is made.
    if (status.IsNull()) return;
    linha.atual.STATUS = rtl::Trim(status.AsString());
    // Current and original values get the same trimmed text, so comparing them shows no status
    // change to save. A header without an original has nothing to align.
    if (linha.original) linha.original->STATUS = linha.atual.STATUS;
    if (servicos_.mostrar) servicos_.mostrar();
}

}  // namespace roderad
