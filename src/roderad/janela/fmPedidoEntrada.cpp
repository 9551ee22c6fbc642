// TfrmPedido, part: the entry bar (product, quantity, price, posting), the
// keys of the window, the salesperson password and the input monitor behind
// its timeout.
#include "brevanto/dmConnection.h"
#include "db/ClientDataSet.h"
#include "db/Firebird.h"
#include "db/Run.h"

#include "fmPedido.h"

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
#include "roderad/uBloqueioPedido.h"
#include "roderad/uCabecalhoPedido.h"
#include "roderad/uCarregarItensOrcamento.h"
#include "roderad/uEditorPedido.h"
#include "roderad/uEntregaPedido.h"
#include "roderad/uFormaPgtoPedido.h"
#include "roderad/uItensEmLotePedido.h"
#include "roderad/uMesclagemJanelaPedido.h"
#include "roderad/uValoresPedido.h"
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
#include "frClientePedido.h"
#include "frItensPedido.h"
#include "frTotaisPedido.h"

namespace roderad {

using namespace tela_pedido;

// ---- input monitor ------------------------------------------------------------------------------------

std::int64_t UltimaEntradaMs() { return Monitor()->ultima; }

void InstalarMonitorEntrada(std::function<std::int64_t()> relogioMs) {
    Monitor()->relogio = std::move(relogioMs);
    Monitor()->ultima = Monitor()->Agora();
}

// ---- entry bar ---------------------------------------------------------------------------------------

void TfrmPedido::SairCodigoProduto() {
    LerEntrada();
    QWidget* transportador = findChild<QWidget*>("edtTransportador");
    editor_->TransportadorFocavel() = transportador && transportador->isVisible() && transportador->isEnabled();
    editor_->BancoFocavel() = dlcbBanco && dlcbBanco->isVisible() && dlcbBanco->isEnabled();
    // Leaving an empty code looks nothing up; it leaves the entry bar.
    if (rtl::Trim(editor_->Entrada().Campos().codigo).empty()) {
        EsquecerProduto();
        editor_->Foco() = editor_->TransportadorFocavel() ? TCampoPedido::Transportador
                          : editor_->BancoFocavel()       ? TCampoPedido::Banco
                                                          : TCampoPedido::Nenhum;
        SairEntradaVazia();
        return;
    }
    // Where the lookup sends the focus, this lookup says (not one before it).
    editor_->Foco() = TCampoPedido::Nenhum;
    try {
        editor_->Entrada().SairCodigoProduto();
    } catch (...) {
        MostrarEntrada();
        throw;
    }
    Mostrar();
    if (editor_->Entrada().Campos().descrServVisivel) edtDescrServ->setFocus();
    SairEntradaVazia();
    // The photos of a product whose code was typed (a product chosen in the search brings none).
    if (editor_->Entrada().Campos().miniaturas && editor_->Entrada().Campos().produto)
        CarregarMiniaturas(editor_->Entrada().Campos().produto->productId);
}

// The code box emptied: the entry bar no longer shows the product it held
// (its description, price, unit, discount, stock and note).
void TfrmPedido::EsquecerProduto() {
    TEntradaItem& e = editor_->Entrada().Campos();
    e.codigo.clear();
    e.produto.reset();
    e.descricao.clear();
    e.descrServ.clear();
    e.descrServVisivel = false;
    e.unidade.clear();
    e.valorUnit = 0;
    e.desconto = 0;
    e.percIPI = 0;
    e.estoqueTotal = e.estoqueTotalReserv = e.estoqueDispVendas = e.estoqueDispVendasReserv = 0;
    e.lancarHabilitado = false;
    e.miniaturas = false;
    e.painel[0].clear();
    e.painel[1].clear();
    MostrarEntrada();
}

void TfrmPedido::SairEntradaVazia() {
    const TCampoPedido foco = editor_->Foco();
    if (foco != TCampoPedido::Transportador && foco != TCampoPedido::Banco) {
        if (foco != TCampoPedido::Nenhum) FocarCampoDoEditor();
        return;
    }
    // The jump is for going on with the keyboard into the rest of the entry
    // bar: a click elsewhere, going back, or Enter on "0" towards the
    // instalments keep their way.
    QWidget* destino = QApplication::focusWidget();
    const bool naBarra = destino == edtDescricao || destino == edtDescrServ || destino == edtQtde ||
                         destino == edtUnidade || destino == edtValorUnit || destino == edtDesconto ||
                         destino == edtPercIPI || destino == edtPrazoEntrega || destino == edtCodSubst ||
                         destino == btnLancar;
    if (indoParaParcelas_ || !naBarra || QApplication::mouseButtons() != Qt::NoButton) {
        editor_->Foco() = TCampoPedido::Nenhum;
        return;
    }
    FocarCampoDoEditor();
}

void TfrmPedido::SairQuantidade() {
    LerEntrada();
    editor_->Entrada().SairQuantidade();
    MostrarEntrada();
}

void TfrmPedido::SairPrecoUnitario() {
    LerEntrada();
    editor_->Entrada().SairPrecoUnitario();
    MostrarEntrada();
}

void TfrmPedido::Lancar() {
    if (editor_->Documento().SomenteLeitura())
        throw app::EValidationError("Não é possivel adicionar itens. Pedido somente leitura");
    // Every posted item saves the header: an approved quote refuses it.
    formulario_->AntesGravarCabecalho(editor_->Documento().Cabecalho(), editor_->Estado().FFechando);
    LerEntrada();
    if (editor_->Entrada().Campos().produto) {
        TFormularioPedido::TEntradaValidacao v;
        v.valorUnit = editor_->Entrada().Campos().valorUnit;
        v.qtde = editor_->Entrada().Campos().qtde;
        v.desconto = editor_->Entrada().Campos().desconto;
        v.unidade = editor_->Entrada().Campos().unidade;
        v.codigo = editor_->Entrada().Campos().codigo;
        v.focar = [this](const char* campo) { Focar(campo); };
        formulario_->ValidarItem(v, *editor_->Entrada().Campos().produto);
    }
    // The quote's delivery term and substitute code go with the item; a term
    // out of its range stops the posting at its box.
    const std::int32_t prazo = formulario_->Tipo() == "O" ? LerPrazoEntrega() : 0;
    const std::string subst = Texto(edtCodSubst);
    const std::int32_t antes = editor_->Documento().MaiorItemId();
    try {
        editor_->Lancamento().Lancar();
    } catch (...) {
        // A failed post keeps what was typed (the editor keeps its entry); a
        // save refused for a delivery box shows that box.
        Mostrar();
        FocarEntrega();
        throw;
    }
    if (formulario_->Tipo() == "O") {
        for (auto& l : editor_->Documento().LinhasItens())
            if (!l.Excluida() && l.atual.ITEM_ID > antes && (prazo != 0 || !subst.empty())) {
                l.atual.PRAZO_ENTREGA = prazo;
                l.atual.DESC_PRAZO_ENTREGA = TEditorItens::DescricaoPrazoEntrega(prazo);
                l.atual.COD_SUBSTITUIDO = subst;
                l.MarcarAlterada();
                editor_->Salvar();
            }
        edtPrazoEntrega->setText("0");
        edtCodSubst->clear();
    }
    Mostrar();
    edtCodigoProduto->setFocus();
}

std::int32_t TfrmPedido::LerPrazoEntrega() {
    try {
        return TEditorItens::PrazoEntregaDigitado(Texto(edtPrazoEntrega));
    } catch (...) {
        edtPrazoEntrega->setFocus();
        edtPrazoEntrega->selectAll();
        throw;
    }
}

// ---- keys --------------------------------------------------------------------------------------------

bool TfrmPedido::PodeAlterar() const { return editor_->PodeAlterar(); }

bool TfrmPedido::TeclaDaJanela(const QKeyEvent& key) {
    const auto mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int k = key.key();
    if (mods == Qt::NoModifier)
        return k == Qt::Key_F3 || k == Qt::Key_F4 || k == Qt::Key_F6 || k == Qt::Key_F7 || k == Qt::Key_F8 ||
               k == Qt::Key_F10 || k == Qt::Key_F11 || k == Qt::Key_F12;
    if (mods == Qt::AltModifier && (k == Qt::Key_D || k == Qt::Key_V || k == Qt::Key_F3)) return true;
    if (mods == Qt::ControlModifier)
        return k == Qt::Key_D || k == Qt::Key_A || k == Qt::Key_I || k == Qt::Key_E || k == Qt::Key_T || k == Qt::Key_F;
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) return k == Qt::Key_D || k == Qt::Key_V || k == Qt::Key_C;
    if (mods == (Qt::ControlModifier | Qt::AltModifier)) return k == Qt::Key_D;
    if (mods == Qt::AltModifier) return k == Qt::Key_C;
    return false;
}

void TfrmPedido::EnterLancar() {
    // Leaving the typed box runs its checks; the item is posted only when the
    // focus could leave it.
    btnLancar->setFocus(Qt::OtherFocusReason);
    if (QApplication::focusWidget() != btnLancar) return;
    Lancar();
}

bool TfrmPedido::TeclaControle(int k, Qt::KeyboardModifiers mods) {
    const bool ctrl = mods == Qt::ControlModifier;
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    const bool ctrlAlt = mods == (Qt::ControlModifier | Qt::AltModifier);
    if (!ctrl && !ctrlShift && !ctrlAlt) return false;
    // The discount, cancellation and price actions are enabled only while the order can change.
    const bool alterar = PodeAlterar() && !editor_->Documento().SomenteLeitura();
    auto executar = [this](const std::function<void()>& f) {
        ui::CallHandler([&] {
            try {
                f();
            } catch (...) {
                Mostrar();
                FocarCampoDoEditor();
                throw;
            }
            Mostrar();
            FocarCampoDoEditor();
        });
    };
    if (ctrl && k == Qt::Key_D) {
        if (alterar) executar([this] { editor_->Descontos().HabilitarDescontoSubtotal(); });
    } else if (ctrlShift && k == Qt::Key_D) {
        if (alterar) executar([this] { editor_->Descontos().DescontoPercentual(); });
    } else if (ctrlShift && k == Qt::Key_V) {
        if (alterar) executar([this] { editor_->Descontos().DescontoValor(); });
    } else if (ctrlShift && k == Qt::Key_C) {
        if (alterar) executar([this] { editor_->Descontos().EliminarCentavos(); });
    } else if (ctrlAlt && k == Qt::Key_D) {
        if (alterar)
            executar([this] {
                LerEntrada();
                editor_->Descontos().HabilitarDescontoUnitario();
            });
    } else if (ctrl && k == Qt::Key_A) {
        if (alterar) executar([this] { editor_->Descontos().HabilitarAcrescimo(); });
    } else if (ctrl && k == Qt::Key_I) {
        if (actCancelarItem->isVisible() && actCancelarItem->isEnabled()) actCancelarItem->trigger();
    } else if (ctrl && k == Qt::Key_T) {
        if (alterar) executar([this] { editor_->Itens().SelecionarTabelaPrecos(); });
    } else if (ctrl && k == Qt::Key_E) {
        ui::CallHandler([this] { TeclaCtrlEEntrega(); });
    } else if (ctrl && k == Qt::Key_F) {
        if (alterar)
            executar([this] {
                formaPgto_->HabilitarFormaPgto();
                cboFormasPgto->setEnabled(true);
                cboFormasPgto->setFocus();
            });
    } else {
        return false;
    }
    return true;
}

bool TfrmPedido::TeclaPressionada(QKeyEvent& key) {
    // A key the window takes for itself is input all the same (the idle time).
    Monitor()->ultima = Monitor()->Agora();
    const auto mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    QWidget* foco = QApplication::focusWidget();
    if (ui::IsPlainEnter(key)) {
        // "+" of the instalment panel as the default button adds the instalment.
        if (pnlCheques && btnAdicionarChq->isDefault() && pnlCheques->isVisible()) {
            ui::CallHandler([this] { AdicionarParcela(); });
            return true;
        }
        // Enter on "Lançar" posts the item, as a click does.
        if (foco == btnLancar) {
            if (btnLancar->isEnabled()) ui::CallHandler([this] { Lancar(); });
            return true;
        }
        // In the entry bar's quantity, price and discount boxes Enter posts the
        // item (with the company's Tab-on-Enter, from the discount box only).
        const bool entrada = foco == edtDesconto || foco == edtCodSubst ||
                             (!ambiente_.tabEnter && (foco == edtQtde || foco == edtValorUnit || foco == edtDescrServ));
        if (entrada && btnLancar->isEnabled()) {
            ui::CallHandler([this] { EnterLancar(); });
            return true;
        }
        if (!ambiente_.tabEnter || fmeItens_->TemFoco() || btnLancar->isDefault()) return false;
        // "0" in the product code: on to the instalments' days (or count), when the panel shows.
        if (foco == edtCodigoProduto && edtCodigoProduto->text().trimmed() == "0" && pnlCheques) {
            QWidget* parcelas = nullptr;
            for (QWidget* w : std::initializer_list<QWidget*>{edtQtdeDiasCheque, edtQtdeParcelas})
                if (!parcelas && w->isVisible() && w->isEnabled()) parcelas = w;
            if (parcelas) {
                indoParaParcelas_ = true;
                parcelas->setFocus(Qt::TabFocusReason);
                indoParaParcelas_ = false;
                if (auto* e = qobject_cast<QLineEdit*>(parcelas)) e->selectAll();
                return true;
            }
        }
        focusNextChild();
        return true;
    }
    if (mods == Qt::AltModifier && key.key() == Qt::Key_C) {
        ExecutarCalculadora();
        return true;
    }
    if (mods == Qt::AltModifier && key.key() == Qt::Key_D) {
        fmeTotais_->Focar(TfmeTotaisPedido::TCampo::ValorEntrada);
        return true;
    }
    if (mods == Qt::AltModifier && key.key() == Qt::Key_V) {
        actMudaVendedor->trigger();
        return true;
    }
    // Alt+F3 in the quantity: the open purchase orders of the product entered
    // (its code, also when a bar code or a reference found it), else of the code typed.
    if (mods == Qt::AltModifier && key.key() == Qt::Key_F3) {
        if (foco == edtQtde && PodeAlterar())
            ui::CallHandler([this] {
                const auto& produto = editor_->Entrada().Campos().produto;
                editor_->Entrada().MostrarRoderadCompraAbertos(produto ? produto->codigo : Texto(edtCodigoProduto));
            });
        return true;
    }
    // Ctrl+Enter breaks the line of the commercial conditions, as the panel says.
    if (mods == Qt::ControlModifier && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && memCondicoes &&
        memCondicoes->hasFocus()) {
        memCondicoes->insertPlainText("\n");
        return true;
    }
    // The product code's own key filter: letters in upper case, only the
    // characters a code may hold.
    if (foco == edtCodigoProduto && !(mods & (Qt::ControlModifier | Qt::AltModifier)) && key.text().size() == 1) {
        const QChar q = key.text().front();
        if (q.unicode() >= 0x20 && q.unicode() < 0x7F) {
            char c = static_cast<char>(q.unicode());
            if (!TEditorEntrada::FiltrarTeclaCodigo(c)) return true;
            if (c != q.unicode()) {
                edtCodigoProduto->insert(QString(QChar(c)));
                return true;
            }
        } else if (q.unicode() >= 0x7F) {
            return true;  // no accented letters nor signs in a code
        }
    }
    if (TeclaControle(key.key(), mods)) return true;
    if (mods != Qt::NoModifier || QApplication::mouseButtons() != Qt::NoButton) return false;
    const int k = key.key();
    if (k != Qt::Key_F3 && k != Qt::Key_F4 && k != Qt::Key_F6 && k != Qt::Key_F7 && k != Qt::Key_F8 &&
        k != Qt::Key_F10 && k != Qt::Key_F11 && k != Qt::Key_F12)
        return false;
    // The quote's own F8, after the window's: the commercial conditions, when
    // their button can take the focus (the carrier page shows).
    auto condicoes = [this] {
        if (btnCondComerc && btnCondComerc->isVisible() && btnCondComerc->isEnabled()) MostrarCondicoes(true);
    };
    if (!PodeAlterar()) {  // every function key is ignored
        if (k == Qt::Key_F8) condicoes();
        return true;
    }
    const bool pers3 = ambiente_.config.codCliente == 3;
    switch (k) {
        case Qt::Key_F3:
            TeclaF3();
            break;
        case Qt::Key_F4:
            if (formulario_->Tipo() != "O" && !pers3 && actImprimir->isVisible()) Imprimir();
            break;
        case Qt::Key_F6:
            // "Cliente (F6):" goes to the customer code.
            if (dbeCliente->isEnabled() && dbeCliente->isVisible()) dbeCliente->setFocus();
            break;
        case Qt::Key_F7:
            if (edtCodigoProduto->isEnabled() && edtCodigoProduto->isVisible()) edtCodigoProduto->setFocus();
            break;
        case Qt::Key_F8:
            if (!pers3) ExecutarFinaliza();
            condicoes();
            break;
        case Qt::Key_F10:
            ExecutarNovo();
            break;
        case Qt::Key_F11:
            ExecutarAbrir();
            break;
        case Qt::Key_F12:
            // Home delivery, where the station offers it, on an order that takes changes.
            if (!pers3 && ambiente_.config.entregaDomicilio && !editor_->Documento().SomenteLeitura()) {
                auto& c = editor_->Documento().Cabecalho();
                editor_->Documento().EditarCabecalho();
                // Assigned as a whole string: GCC 12 sees an overlap in the
                // copy of a literal chosen here that cannot happen (-Wrestrict).
                c.DOMICILIO = c.DOMICILIO == "T" ? std::string("F") : std::string("T");
                MostrarCabecalho();
            }
            break;
        default:
            break;
    }
    return true;
}

void TfrmPedido::TeclaF3() {
    QWidget* foco = QApplication::focusWidget();
    // The CEP, the carrier and the intermediary of the delivery side.
    if (TeclaF3Entrega(foco)) return;
    if (foco == edtCodigoProduto) {
        editor_->Entrada().PesquisarProduto();
        Mostrar();
        FocarCampoDoEditor();
    } else if (fmeCliente_->CorretorComFoco()) {
        PesquisarCorretor();
    } else if (foco == dbeVendedor) {
        if (ambiente_.pesquisarVendedor)
            if (auto v = ambiente_.pesquisarVendedor()) {
                dbeVendedor->setText(QString::number(*v));
                SairVendedor();
            }
    } else if (foco == dbeCliente) {
        if (ambiente_.pesquisarCliente)
            if (auto c = ambiente_.pesquisarCliente()) {
                dbeCliente->setText(QString::number(*c));
                SairCliente();
            }
    } else if (foco == edtQtde || foco == edtDesconto) {
        LerEntrada();
        editor_->Entrada().MostrarDescontoMaximo();
    }
}

// ---- salesperson password ----------------------------------------------------------------------------

bool TfrmPedido::SenhaVendedorExigida() const { return editor_->Estado().FSenhaVendedorExigida; }

bool TfrmPedido::SolicitarSenhaVendedor() {
    if (!editor_->Estado().FSenhaVendedorExigida) return true;
    tmrProtecaoSenhaVendedor->stop();
    int tempo = 0;
    const bool ok =
        ambiente_.senhaVendedor && ambiente_.senhaVendedor(editor_->Documento().Cabecalho().VENDEDOR_ID, tempo);
    if (ok) {
        tempoLiberacaoSenha_ = tempo;
        if (tempo > 0) {
            editor_->Estado().FSenhaVendedorExigida = false;
            InstalarMonitorEntrada(ambiente_.relogioMs);
            tmrProtecaoSenhaVendedor->start();
        }
    }
    Mostrar();
    return ok;
}

void TfrmPedido::TimerProtecaoSenha() {
    const std::int64_t agora = ambiente_.relogioMs ? ambiente_.relogioMs() : Monitor()->Agora();
    const std::int64_t ociosoSeg = (agora - UltimaEntradaMs()) / 1000;
    if (ociosoSeg >= tempoLiberacaoSenha_ / 1000) {
        editor_->Estado().FSenhaVendedorExigida = true;
        tmrProtecaoSenhaVendedor->stop();
    }
    Mostrar();
}

}  // namespace roderad
