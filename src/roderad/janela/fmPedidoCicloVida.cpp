// TfrmPedido, part: the life cycle: the tool-bar actions (print, new, open,
// cancel, close), finalising and closing.
#include "brevanto/dmConnection.h"
#include "db/ClientDataSet.h"
#include "db/ConexaoPerdida.h"
#include "db/Firebird.h"
#include "db/Run.h"

#include "fmPedido.h"
#include "fmPedidoControles.h"
#include "uBarraJanelaPedido.h"
#include "uExibicaoJanelaPedido.h"
#include "uFechamentoJanelaPedido.h"
#include "uFinalizacaoJanelaPedido.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "brevanto/uExceptionsApp.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uProductImagesIntf.h"
#include "fmDlgAprovarOrcamento.h"
#include "fmDlgCadEnderecos.h"
#include "fmDlgInfoPedidoOS.h"
#include "fmDlgObterNumOrcamento.h"
#include "fmWizard_EscolheRoderad.h"
#include "forms/fmDlgExportarGrade.h"
#include "forms/fmDlgProductImageView.h"
#include "forms/frEstoqueLojas.h"
#include "forms/frProductThumbnailsView.h"
#include "forms/mxDCDBGridExport.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "roderad/pedido/uBloqueioPedido.h"
#include "roderad/pedido/uCabecalhoPedido.h"
#include "roderad/pedido/uCarregarItensOrcamento.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uEntregaPedido.h"
#include "roderad/pedido/uFinalizacaoPedido.h"
#include "roderad/pedido/uFormaPgtoPedido.h"
#include "roderad/pedido/uItensEmLotePedido.h"
#include "roderad/pedido/uMesclagemJanelaPedido.h"
#include "roderad/pedido/uValoresPedido.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uCreditoPedido.h"
#include "uDialogosPedidoQt.h"
#include "ui/DBGridModel.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/KeyPreview.h"
#include "ui/LimiteCaixa.h"
#include "ui/SelectOnEntry.h"
#include "ui/dmImageLists.h"

#include "fmPedidoAuxiliares.h"
#include "frCondicoesPedido.h"
#include "frTotaisPedido.h"
#include "uAcoesItensJanelaPedido.h"
#include "uCabecalhoJanelaPedido.h"
#include "uEntradaJanelaPedido.h"
#include "uEntregaJanelaPedido.h"
#include "uFormaPgtoJanelaPedido.h"

namespace roderad {

using namespace tela_pedido;

// ---- toolbar -----------------------------------------------------------------------------------------

bool TfrmPedido::SemConexao(const std::function<void()>& passo) {
    if (conexaoPerdida_) return true;
    const auto erro = db::PassoSemConexao(passo);
    if (!erro) return false;
    if (const auto logger = core::GetLogger())
        logger->Error(
            rtl::Format("Conexão com o banco de dados perdida ao fechar a janela do pedido: %s", erro->c_str()));
    conexaoPerdida_ = true;
    const auto& c = editor_->Documento().Cabecalho();
    const bool pendente = editor_->AlteracoesPendentes() ||
                          (!editor_->Documento().SomenteLeitura() && !rtl::Trim(Texto(c_->edtCodigoProduto)).empty());
    std::string perdido;
    if (pendente && c.ID && c.NUMERO)
        perdido = rtl::Format(" As alterações do pedido Nº %.6d que não tinham sido salvas foram perdidas.", c.NUMERO);
    else if (pendente)
        perdido = " O pedido em digitação não foi salvo.";
    else if (c.ID && c.NUMERO && editor_->Documento().TemItens() && !editor_->Estado().FFinalizado &&
             !editor_->Documento().SomenteLeitura())
        perdido = rtl::Format(" O pedido Nº %.6d está gravado, mas não foi finalizado.", c.NUMERO);
    ui::ShowMessageBox("A conexão com o banco de dados foi perdida." + perdido +
                           " A janela será fechada; verifique a rede e entre no programa novamente.",
                       "Fechar", ui::MsgIcon::Warning, ui::mbOk);
    editor_->Estado().FDetemBloqueio = false;  // the lock went with the attachment
    fechamento_->Aprovar();
    return true;
}

void TfrmPedido::ExecutarCancelar() {
    if (!ui::ConfirmarSimNao("Quer realmente cancelar?", "Confirme")) return;
    editor_->DescartarPedido();
    fechamento_->Aprovar();  // nothing to finalise on the way out
    exibicao_->Mostrar();
    FecharJanela();
}

void TfrmPedido::LerCaixasPendentes() {
    // A number box is read as leaving it reads it; a code box is checked
    // (its look-up is the step's own: a customer, a product typed).
    auto* foco = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (foco && isAncestorOf(foco)) {
        if (ui::EhCaixaCodigo(foco))
            ui::ConferirCodigo(foco);
        else if (ui::CaixaDeNumero(foco))
            ui::LerCaixa(foco);
    }
    entrega_->GravarPendentes();
}

void TfrmPedido::ExecutarFecha() {
    // What the boxes show is what a "Sim" saves (a new order without a
    // customer or items holds nothing to keep and closes without asking).
    const auto& doc = editor_->Documento();
    const bool algoParaGuardar = doc.Cabecalho().ID || doc.Cabecalho().CLIENTE_ID || doc.TemItens();
    if (!fechamento_->Aprovado() && editor_->PodeAlterar() && !doc.SomenteLeitura() && editor_->AlteracoesPendentes() &&
        algoParaGuardar)
        LerCaixasPendentes();
    bool confirmado = false;
    if (SemConexao([&] { confirmado = fechamento_->Confirmar(); })) {
        FecharJanela();
        return;
    }
    if (!confirmado) return;
    // The window's own closing steps follow without asking again.
    QPointer<TfrmPedido> janela(this);
    fechamento_->DefinirPerguntou(true);
    FecharJanela();
    // Still open: its closing steps refused (the finalisation failed).
    if (janela) {
        fechamento_->DefinirPerguntou(false);
        editor_->Estado().FFechando = false;
    }
}

void TfrmPedido::FecharJanela() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

namespace {

// The window's lock given back in a transaction of its own that does not
// wait: a row another station's transaction holds at this moment (the
// change that refused this window's save) keeps the lock, which the program
// remembers and gives back once the row is free, the next time one of its
// steps meets the order (or an opening over the lock at this program takes
// it over). Nothing is shown: the refusal already said that the window
// closes.
void DevolverBloqueioSemEsperar(brevanto::TConnection& conexao, std::int32_t id) {
    try {
        const std::shared_ptr<brevanto::IConnectionSession> sessao =
            conexao.CriarSessao(brevanto::TConnection::ParametrosTransacaoPadrao);
        TBloqueioPedido(conexao.Database(), sessao->Transaction()).DesbloquearPedido(id);
    } catch (const std::exception& e) {
        DeixarBloqueioPedido(conexao.Database(), id);
        if (const auto logger = core::GetLogger())
            logger->Warn(rtl::Format("O bloqueio do pedido %d fica para ser devolvido depois: %s", id, e.what()));
    }
}

// While a lock the program's windows left is still to go back, it is tried
// again every few seconds by a timer of the main window, which outlives
// the order windows (and goes before the connection does): the lock goes
// back once the row is free, whatever the clerk does meanwhile.
constexpr int kIntervaloBloqueiosDeixadosMs = 5000;

void VigiarBloqueiosDeixados(QWidget* principal, brevanto::TConnection& conexao) {
    if (!principal || !TemBloqueiosDeixados(conexao.Database()) ||
        principal->findChild<QTimer*>("tmrBloqueiosDeixados", Qt::FindDirectChildrenOnly))
        return;
    auto* timer = new QTimer(principal);  // owned by the main window
    timer->setObjectName("tmrBloqueiosDeixados");
    db::Database* database = &conexao.Database();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, database] {
        DevolverBloqueiosDeixados(*database);
        if (!TemBloqueiosDeixados(*database)) timer->deleteLater();
    });
    timer->start(kIntervaloBloqueiosDeixadosMs);
}

}  // namespace

void TfrmPedido::DescartarAlteradoForaDaJanela() {
    editor_->Documento().DescartarPendentes();
    editor_->DesfazerAlteracoes();
    // The lock goes back now, once, so the closing below meets no row.
    if (const auto id = editor_->Documento().Cabecalho().ID;
        ambiente_.conexao && id && editor_->Estado().FDetemBloqueio) {
        DevolverBloqueioSemEsperar(*ambiente_.conexao, *id);
        editor_->Estado().FDetemBloqueio = false;
        if (parentWidget()) VigiarBloqueiosDeixados(window(), *ambiente_.conexao);
    }
    fechamento_->Aprovar();
    exibicao_->Mostrar();
    // Closed once the refusal has reached the clerk and the step that met it has ended.
    QTimer::singleShot(0, this, [this] { FecharJanela(); });
}

// ---- finalising --------------------------------------------------------------------------------------

bool TfrmPedido::TemItensSemRomaneio() { return finalizacao_->TemItensSemRomaneio(); }

void TfrmPedido::ExecutarFinaliza() {
    // The header box being typed in runs the checks its exit runs (a customer
    // code typed, a salesperson, a payment method stepped to); a refusal stops here.
    QWidget* foco = QApplication::focusWidget();
    if (foco == c_->dbeCliente)
        cabecalho_->SairCliente();
    else if (foco == c_->dbeVendedor)
        cabecalho_->SairVendedor();
    else if (foco == c_->cboFormasPgto)
        formaPgto_->Selecionar();
    else
        LerCaixasPendentes();
    const std::shared_ptr<TFinalizacaoPedido> finalizacao = finalizacao_->Criar();
    if (!finalizacao->ConfirmarFinalizacao()) return;
    // A product typed and not posted goes into the order first, as on
    // closing: what is finalised, printed and stored is what the window shows.
    fechamento_->LancarSeDigitado();
    finalizacao_->Finalizar(*finalizacao);
    if (finalizacao->FecharAposFinalizar()) FecharJanela();
}

// ---- closing -----------------------------------------------------------------------------------------

bool TfrmPedido::PodeFechar() {
    if (fechamento_->Aprovado()) return true;
    editor_->Estado().FFechando = true;
    bool ok = true;
    if (editor_->Documento().TemItens() && !editor_->Estado().FFinalizado && !editor_->Documento().SomenteLeitura() &&
        PodeAlterar())
        ok = ui::CallHandler([this] { SemConexao([this] { finalizacao_->Finalizar(*finalizacao_->Criar()); }); });
    editor_->Estado().FFechando = false;
    return ok;
}

void TfrmPedido::AoFechar() {
    if (const std::function<void()> f = std::exchange(aoFecharPedido, {})) f();
    // Only the lock this window took goes back: a read-only window or one
    // opened over another window's lock leaves that window's lock alone.
    const auto id = editor_->Documento().Cabecalho().ID;
    if (!ambiente_.conexao) return;
    // Locks the program's windows had to leave go back once their rows are free.
    DevolverBloqueiosDeixados(ambiente_.conexao->Database());
    if (!id || !editor_->Estado().FDetemBloqueio) return;
    TBloqueioPedido(ambiente_.conexao->Database(), ambiente_.conexao->Transaction()).DesbloquearPedido(*id);
    editor_->Estado().FDetemBloqueio = false;
}

TfrmPedido::TEncerramento TfrmPedido::Encerrar() {
    fechamento_->Aprovar();
    c_->actFecha->setEnabled(false);  // nothing is left to ask when it closes
    c_->tmrProtecaoSenhaVendedor->stop();
    TEncerramento r;
    // A window that holds no lock has nothing to give back.
    if (!editor_->Estado().FDetemBloqueio) return r;
    r.id = editor_->Documento().Cabecalho().ID;
    if (!r.id) return r;
    if (!ambiente_.conexao) {
        r.erro = "sem conexão com o banco de dados";
        return r;
    }
    try {
        TBloqueioPedido bloqueio(ambiente_.conexao->Database(), ambiente_.conexao->Transaction());
        bloqueio.DesbloquearPedido(*r.id);
        editor_->Estado().FDetemBloqueio = false;
        r.liberado = bloqueio.PedidoLiberado(*r.id);
        if (!r.liberado) r.erro = "o pedido continua bloqueado ou não existe mais";
    } catch (const std::exception& e) {
        r.erro = e.what();
    }
    return r;
}

void TfrmPedido::closeEvent(QCloseEvent* event) {
    // The title bar's close button, Alt+F4 and the main window's "Sair" ask
    // what "Fechar" asks before the closing steps.
    if (!fechamento_->Aprovado() && !fechamento_->Perguntou()) {
        bool confirmado = false;
        ui::CallHandler([&] {
            if (SemConexao([&] { confirmado = fechamento_->Confirmar(); })) confirmado = true;
        });
        if (!confirmado) {
            editor_->Estado().FFechando = false;
            event->ignore();
            return;
        }
    }
    if (!PodeFechar()) {
        event->ignore();
        return;
    }
    if (!ui::CallHandler([this] { SemConexao([this] { AoFechar(); }); })) {
        event->ignore();
        return;
    }
    fechamento_->Aprovar();
    c_->tmrProtecaoSenhaVendedor->stop();
    event->accept();
}

}  // namespace roderad
