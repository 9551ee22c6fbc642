// TfrmPedido, part: the life cycle: the tool-bar actions (print, new, open,
// cancel, close), finalising and closing.
#include "brevanto/dmConnection.h"
#include "db/ClientDataSet.h"
#include "db/Firebird.h"
#include "db/Run.h"

#include "fmPedido.h"
#include "fmPedidoControles.h"
#include "uBarraJanelaPedido.h"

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

void TfrmPedido::ExecutarNovo() {
    const std::string tipo = formulario_->TipoNovoDocumento();
    if (editor_->Ambiente().autorizacoes)
        VerificarAcessoNovoDocumento(tipo, ambiente_.config, *editor_->Ambiente().autorizacoes);
    if (ambiente_.abrirNovoPedido) ambiente_.abrirNovoPedido(tipo);
}

void TfrmPedido::ExecutarAbrir() {
    // The authorisation is logged at once, as the main menu's is.
    if (editor_->Ambiente().autorizacoes)
        VerificarAcessoAbrirDAV(ambiente_.config, *editor_->Ambiente().autorizacoes,
                                ambiente_.gravarLogProprio ? ambiente_.gravarLogProprio : ambiente_.gravarLog);
    if (ambiente_.abrirListaDAV) ambiente_.abrirListaDAV();
}

void TfrmPedido::ExecutarCalculadora() {
    if (ambiente_.programaCalculadora.empty()) {
        ui::ShowMessageBox("Nenhuma calculadora foi configurada nesta estação.", "Calculadora",
                           ui::MsgIcon::Information, ui::mbOk);
        return;
    }
    if (!ambiente_.iniciarProcesso || !ambiente_.iniciarProcesso(ambiente_.programaCalculadora))
        ui::MostrarAviso("Não foi possível iniciar a calculadora: " + ambiente_.programaCalculadora);
}

void TfrmPedido::ExecutarCancelar() {
    if (!ui::ConfirmarSimNao("Quer realmente cancelar?", "Confirme")) return;
    editor_->DescartarPedido();
    fechamentoAprovado_ = true;  // nothing to finalise on the way out
    Mostrar();
    FecharJanela();
}

void TfrmPedido::ExecutarFecha() {
    if (!ConfirmarFechamento()) return;
    // The window's own closing steps follow without asking again.
    QPointer<TfrmPedido> janela(this);
    perguntouFechamento_ = true;
    FecharJanela();
    // Still open: its closing steps refused (the finalisation failed).
    if (janela) {
        perguntouFechamento_ = false;
        editor_->Estado().FFechando = finalizacao_.FFechando = false;
    }
}

std::string TfrmPedido::StatusArmazenado() {
    const auto id = editor_->Documento().Cabecalho().ID;
    if (!id || !ambiente_.conexao) return {};
    const rtl::Variant v = db::ReadValue(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(),
                                         "select status from pedidos where id = :id", {{"id", *id}});
    return v.IsNull() ? std::string() : rtl::Trim(v.AsString());
}

bool TfrmPedido::ConfirmarFechamento() {
    auto& doc = editor_->Documento();
    const auto& c = doc.Cabecalho();
    const bool itemDigitado = !doc.SomenteLeitura() && !rtl::Trim(Texto(c_->edtCodigoProduto)).empty();
    // An order cancelled, settled or being settled at the till since this
    // window opened it changes no more: what is pending is dropped, saying so,
    // and the window closes without finalising it.
    const std::string armazenado = StatusArmazenado();
    if (armazenado == "C" || armazenado == "B" || armazenado == "X") {
        if (doc.AlteracoesPendentes() || itemDigitado)
            ui::ShowMessageBox(rtl::Format("%s As alterações não salvas serão descartadas.",
                                           armazenado == "C"   ? "Este pedido foi cancelado fora desta janela."
                                           : armazenado == "B" ? "Este pedido já foi baixado no caixa."
                                                               : "Este pedido está sendo baixado no caixa."),
                               "Fechar", ui::MsgIcon::Warning, ui::mbOk);
        editor_->DesfazerAlteracoes();
        fechamentoAprovado_ = true;
        Mostrar();
        return true;
    }
    // A new document never saved, without a customer, without items and
    // without a product typed in the entry bar holds nothing to keep.
    const bool vazio = editor_->Estado().FNovoDocumento && !c.ID && !c.CLIENTE_ID && !doc.TemItens() && !itemDigitado;
    const bool pendente = (doc.AlteracoesPendentes() && !vazio) || itemDigitado;
    if (pendente && !doc.SomenteLeitura()) {
        if (c.LFATURADO == "T") {
            if (ui::ShowMessageBox("Não é possível alterar pedido faturado, as alterações serão canceladas. Confirma "
                                   "o fechamento da janela?",
                                   "Fechar", ui::MsgIcon::Warning, ui::mbYesNo) != ui::mrYes)
                return false;
            editor_->DesfazerAlteracoes();
        } else {
            // A stored document stays stored whatever the answer: the question
            // says what "Não" drops.
            std::string pergunta = "Deseja salvar as alterações realizadas?";
            if (c.ID && c.NUMERO)
                pergunta += rtl::Format(
                    "\r\n\r\n%s Nº %.6d já está gravado e continuará gravado: \"Não\" descarta apenas as "
                    "alterações ainda não salvas.",
                    formulario_->Tipo() == "O" ? "O orçamento" : "O pedido", c.NUMERO);
            const int r = ui::ShowMessageBox(pergunta, "Fechar", ui::MsgIcon::Warning, ui::mbYesNoCancel);
            if (r == ui::mrCancel) return false;
            if (r == ui::mrYes) {
                // The item typed and not posted is posted (which saves the order).
                if (itemDigitado) LancarItemDigitado();
                editor_->Estado().FFechando = finalizacao_.FFechando = true;
                try {
                    if (editor_->Documento().AlteracoesPendentes()) editor_->Salvar();
                } catch (...) {
                    editor_->Estado().FFechando = finalizacao_.FFechando = false;
                    Mostrar();
                    throw;
                }
            } else {
                editor_->DesfazerAlteracoes();
            }
            Mostrar();
        }
    }
    editor_->Estado().FFechando = finalizacao_.FFechando = true;
    return true;
}

void TfrmPedido::LancarItemDigitado() {
    // A code typed without leaving its box is looked up first.
    if (!editor_->Entrada().Campos().produto) entrada_->SairCodigoProduto();
    Lancar();
}

// A read-only order: every box shows, none takes input.
void TfrmPedido::AplicarSomenteLeitura() {
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->setReadOnly(true);
    for (QComboBox* c : findChildren<QComboBox*>()) c->setEnabled(false);
    c_->chkDomicilio->setEnabled(false);
    c_->btnLancar->setEnabled(false);
    if (c_->memObservacao) c_->memObservacao->setReadOnly(true);
    if (condicoes_) condicoes_->SomenteLeitura();
    // The boxes a clerk types into show the read-only colour.
    QPalette p = palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->setPalette(p);
}

void TfrmPedido::FecharJanela() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// ---- finalising --------------------------------------------------------------------------------------

bool TfrmPedido::TemItensSemRomaneio() {
    const auto id = editor_->Documento().Cabecalho().ID;
    if (!id || !ambiente_.conexao) return editor_->Documento().TemItens();
    TAmbienteFinalizacao a;
    a.conexao = ambiente_.conexao;
    return TFinalizacaoPedido(*editor_, std::move(a)).TemItensSemRomaneio();
}

std::shared_ptr<TFinalizacaoPedido> TfrmPedido::CriarFinalizacao() {
    return ambiente_.criarFinalizacao(*editor_, [this](TEditorPedido&) { AposFinalizarDocumento(); });
}

void TfrmPedido::Finalizar(TFinalizacaoPedido& finalizacao) {
    entrega_->GravarPendentes();
    formulario_->AntesGravarCabecalho(editor_->Documento().Cabecalho(), editor_->Estado().FFechando);
    finalizacao_.FFechando = editor_->Estado().FFechando;
    falhaAposFinalizar_ = false;
    try {
        // A finalisation that stopped on its own (a No, the warranty check)
        // leaves the window as it was, without the after-steps.
        if (!finalizacao.Finalizar()) rtl::Abort();
    } catch (...) {
        // A refusal of a delivery box (address, change, intermediary) shows it.
        if (!std::exchange(falhaAposFinalizar_, false)) {
            Mostrar();
            entrega_->Focar();
        }
        throw;
    }
    Mostrar();
}

// The document form's steps after the finalisation committed (its print and
// picking-list offers); the finalisation skips them when it finalised for the
// picking list.
void TfrmPedido::AposFinalizarDocumento() {
    TAcoesFinalizacao acoes;
    acoes.imprimir = [this] { barra_->Imprimir(); };
    acoes.imprimirRomaneio = [this](bool completo) { acoesItens_->ImprimirRomaneio(completo); };
    acoes.enviarRendiva = [this](std::int32_t& transacao) {
        return ambiente_.enviarRendiva && editor_->Documento().Cabecalho().ID &&
               ambiente_.enviarRendiva(*editor_->Documento().Cabecalho().ID, transacao);
    };
    acoes.temItensSemRomaneio = [this] { return TemItensSemRomaneio(); };
    acoes.logDebug = [](const std::string& texto) {
        if (auto logger = core::GetLogger()) logger->Debug(texto);
    };
    editor_->Pedido().SetImprimindo(true);
    try {
        formulario_->AposFinalizar(editor_->Documento().Cabecalho(), TipoItensPedido(editor_->Documento()),
                                   ambiente_.config, finalizacao_, acoes);
    } catch (...) {
        editor_->Pedido().SetImprimindo(false);
        falhaAposFinalizar_ = true;
        throw;
    }
    editor_->Pedido().SetImprimindo(false);
}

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
    const std::shared_ptr<TFinalizacaoPedido> finalizacao = CriarFinalizacao();
    if (!finalizacao->ConfirmarFinalizacao()) return;
    Finalizar(*finalizacao);
    if (finalizacao->FecharAposFinalizar()) FecharJanela();
}

// ---- closing -----------------------------------------------------------------------------------------

bool TfrmPedido::PodeFechar() {
    if (fechamentoAprovado_) return true;
    editor_->Estado().FFechando = true;
    bool ok = true;
    if (editor_->Documento().TemItens() && !editor_->Estado().FFinalizado && !editor_->Documento().SomenteLeitura() &&
        PodeAlterar())
        ok = ui::CallHandler([this] { Finalizar(*CriarFinalizacao()); });
    editor_->Estado().FFechando = false;
    return ok;
}

void TfrmPedido::AoFechar() {
    if (const std::function<void()> f = std::exchange(aoFecharPedido, {})) f();
    const auto id = editor_->Documento().Cabecalho().ID;
    if (!ambiente_.conexao || !id) return;
    TBloqueioPedido(ambiente_.conexao->Database(), ambiente_.conexao->Transaction()).DesbloquearPedido(*id);
}

TfrmPedido::TEncerramento TfrmPedido::Encerrar() {
    fechamentoAprovado_ = true;
    c_->actFecha->setEnabled(false);  // nothing is left to ask when it closes
    c_->tmrProtecaoSenhaVendedor->stop();
    TEncerramento r;
    r.id = editor_->Documento().Cabecalho().ID;
    if (!r.id) return r;
    if (!ambiente_.conexao) {
        r.erro = "sem conexão com o banco de dados";
        return r;
    }
    try {
        TBloqueioPedido bloqueio(ambiente_.conexao->Database(), ambiente_.conexao->Transaction());
        bloqueio.DesbloquearPedido(*r.id);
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
    if (!fechamentoAprovado_ && !perguntouFechamento_) {
        bool confirmado = false;
        ui::CallHandler([&] { confirmado = ConfirmarFechamento(); });
        if (!confirmado) {
            editor_->Estado().FFechando = finalizacao_.FFechando = false;
            event->ignore();
            return;
        }
    }
    if (!PodeFechar()) {
        event->ignore();
        return;
    }
    if (!ui::CallHandler([this] { AoFechar(); })) {
        event->ignore();
        return;
    }
    fechamentoAprovado_ = true;
    c_->tmrProtecaoSenhaVendedor->stop();
    event->accept();
}

}  // namespace roderad
