// Connects the order windows to the running program.
#include "brevanto/dmConnection.h"
#include "brevanto/dmUsuarios.h"
#include "brevanto/uAmbientePedidos.h"
#include "brevanto/uConfig.h"
#include "brevanto/uRomaneioSeparacaoIntf.h"
#include "roderad/uConferenciaWmsPedido.h"
#include "roderad/uEditorPedido.h"
#include "roderad/uEnvioEmailPedido.h"
#include "roderad/uFinalizacaoPedido.h"
#include "roderad/uSaidaDocumentosRoderad.h"

#include "uProgramaPedidos.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSettings>
#include <memory>
#include <string>

#include "fmListaRoderad.h"
#include "fmMain.h"
#include "forms/fmDlgPesquisaProduto.h"
#include "roderad/fmDlgAprovarOrcamento.h"
#include "roderad/fmPedido.h"
#include "roderad/qrAuditoria.h"
#include "roderad/qrReservasPorPedidoDeVenda.h"
#include "roderad/qrRoderadHist.h"
#include "roderad/uEntregaPedidoQt.h"
#include "roderad/uJanelaPedido.h"
#include "roderad/uRomaneioSeparacao.h"
#include "rtl/Exceptions.h"
#include "uJanelasPedido.h"
#include "ui/StatusWindow.h"

namespace roderad {

namespace {

// The WMS operations with the company's WMS server, their progress in the
// status window.
TAmbienteConferenciaWms AmbienteWms() {
    TAmbienteConferenciaWms a;
    a.conexao = brevanto::Connection.get();
    a.endPointWms = brevanto::ambiente::EndPointWms();
    a.apiKeyWms = brevanto::ambiente::ApiKeyWms();
    auto janela = std::make_shared<ui::IStatusWindow*>(nullptr);
    a.abrirProgresso = [janela](const std::string& mensagem) {
        ui::FecharStatus(*janela);
        *janela = ui::ExibirStatus(mensagem);
    };
    a.fecharProgresso = [janela] {
        ui::FecharStatus(*janela);
        *janela = nullptr;
    };
    a.mostrarProgresso = [janela](const std::string& mensagem) {
        if (*janela) (*janela)->SetMensagem(mensagem);
    };
    return a;
}

// One finalisation's surroundings: the process-wide connection, the editor's
// own save, the program's document output, a WMS goods checking and the
// delivery steps.
TAmbienteFinalizacao AmbienteFinalizacao(const std::shared_ptr<ISaidaDocumentosPedido>& saida,
                                         TConferenciaWmsPedido& conferencia, TEditorPedido& editor) {
    TAmbienteFinalizacao a;
    a.conexao = brevanto::Connection.get();
    a.saida = saida;
    a.conferenciaWms = &conferencia;
    // The intermediary check before the order is written, and the hand-off of
    // an own delivery to the delivery platform after.
    if (a.conexao) LigarEntregaNaFinalizacao(a, editor, *a.conexao);
    return a;
}

}  // namespace

void InstalarPedidosPrograma(TfrmMain& principal) {
    RegistrarRomaneioSeparacao();
    auto saida = std::make_shared<TSaidaDocumentosRoderad>();

    TAmbienteJanelaPedido a;
    a.config = LerConfigFormularios();
    if (brevanto::Config) a.tabEnter = brevanto::Config->TabEnter();
    a.usuarioSupervisor = brevanto::Usuarios && brevanto::Usuarios->GetLSupervisor();
    QPointer<TfrmMain> janelaPrincipal(&principal);
    // An order window opens maximised in the main window's area, with the
    // program's order picture as its icon.
    a.mostrarJanela = [janelaPrincipal](QWidget* janela) {
        if (!janelaPrincipal) {
            janela->showMaximized();
            return;
        }
        QMdiSubWindow* sub = janelaPrincipal->AdicionarJanela(janela);
        if (!sub) return;
        if (!janela->windowIcon().isNull()) sub->setWindowIcon(janela->windowIcon());
        sub->showMaximized();
    };
    a.finalizar = [saida](TEditorPedido& editor, const TFormularioPedido&) {
        TConferenciaWmsPedido conferencia(AmbienteWms());
        TFinalizacaoPedido finalizacao(editor, AmbienteFinalizacao(saida, conferencia, editor));
        // A finalisation that stopped on its own (a No, the warranty check)
        // leaves the window as it was, without the after-steps.
        if (!finalizacao.Finalizar()) rtl::Abort();
    };
    a.imprimir = [saida](TEditorPedido& editor, const std::string&) {
        TConferenciaWmsPedido conferencia(AmbienteWms());
        TFinalizacaoPedido(editor, AmbienteFinalizacao(saida, conferencia, editor)).Imprimir();
    };
    a.imprimirRomaneio = [](std::int32_t pedidoId, bool completo) {
        brevanto::ImprimirRomaneioSeparacao(pedidoId, completo);
    };
    // "Abrir (F11)" shows the main window's DAV list.
    a.abrirListaDAV = [janelaPrincipal] {
        if (!janelaPrincipal) return;
        if (QAction* abrir = janelaPrincipal->Acao(TEntradaMenu::AbrirDAV)) abrir->trigger();
    };
    a.criarConferenciaWms = [] { return std::make_shared<TConferenciaWmsPedido>(AmbienteWms()); };
    if (brevanto::Config) a.codIdentServidorFotos = brevanto::Config->CodIdentServidorFotos();
    // The instalment-entry mode is kept per user ("TipoLancamentoCheques" in
    // the user's own settings of the program), read when a window opens and
    // written when it closes.
    a.lerTipoLancamentoCheques = [] {
        return QSettings("Ostravel", "Roderad").value("TipoLancamentoCheques", 0).toInt();
    };
    a.gravarTipoLancamentoCheques = [](int modo) {
        QSettings("Ostravel", "Roderad").setValue("TipoLancamentoCheques", modo);
    };
    a.enviarEmail = [saida](TEditorPedido& editor) {
        TConferenciaWmsPedido conferencia(AmbienteWms());
        TFinalizacaoPedido(editor, AmbienteFinalizacao(saida, conferencia, editor)).EnviarEmail();
    };
    SetAmbienteJanelaPedido(std::move(a));

    TJanelasPedido janelas;
    janelas.novo = [](char tipo, bool garantia) { AbrirJanelaNovoPedido(std::string(1, tipo), garantia); };
    janelas.abrir = [](char, std::int32_t id, bool somenteLeitura) { AbrirJanelaPedido(id, somenteLeitura); };
    SetJanelasPedido(std::move(janelas));

    TServicosLista servicos;
    servicos.romaneio = [](std::int32_t pedidoId, bool todosItens) {
        brevanto::ImprimirRomaneioSeparacao(pedidoId, todosItens);
    };
    servicos.historico = [](std::int32_t pedidoId) {
        TqrRoderadHist::ExecutarPorId(TAmbienteRelatorio::Padrao(), pedidoId);
    };
    servicos.reservas = [](const std::string& tipo, std::int32_t numero) {
        TqrReservasPorPedidoDeVenda::Executar(TAmbienteRelatorio::Padrao(), tipo, numero,
                                              brevanto::Config && brevanto::Config->ReservarPedidoNoSalvar());
    };
    servicos.aprovarOrcamento = [](std::int32_t pedidoId) { TfrmDlgAprovarOrcamento::ExecutarPorId(pedidoId); };
    servicos.enviarEmail = [saida](std::int32_t pedidoId) { EnviarPedidoPorEmail(*saida, pedidoId); };
    SetServicosLista(std::move(servicos));

    // The product search's "Auditoria".
    forms::SetAuditoriaEstoque([](const std::string& codProduto, const std::string& codEmpresa) {
        ExibirAuditoriaEstoque(TAmbienteRelatorio::Padrao(), codProduto, codEmpresa);
    });
}

}  // namespace roderad
