// TfrmPedido, part: the keys of the window (the entry bar itself:
// uEntradaJanelaPedido.h), the salesperson password and the input monitor
// behind its timeout.
#include "brevanto/dmConnection.h"
#include "db/ClientDataSet.h"
#include "db/Firebird.h"
#include "db/Run.h"

#include "fmPedido.h"
#include "fmPedidoControles.h"
#include "uExibicaoJanelaPedido.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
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
#include <QTextEdit>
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
#include "roderad/pedido/uBloqueioPedido.h"
#include "roderad/pedido/uCabecalhoPedido.h"
#include "roderad/pedido/uCarregarItensOrcamento.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uEntregaPedido.h"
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
#include "frClientePedido.h"
#include "frCondicoesPedido.h"
#include "frItensPedido.h"
#include "frParcelasPedido.h"
#include "frTotaisPedido.h"
#include "uAcoesItensJanelaPedido.h"
#include "uBarraJanelaPedido.h"
#include "uCabecalhoJanelaPedido.h"
#include "uEntradaJanelaPedido.h"
#include "uEntregaJanelaPedido.h"
#include "uFormaPgtoJanelaPedido.h"
#include "uParcelasJanelaPedido.h"
#include "uSenhaVendedorJanelaPedido.h"
#include "uTotaisJanelaPedido.h"

namespace roderad {

using namespace tela_pedido;

void TfrmPedido::Lancar() { entrada_->Lancar(); }

// ---- keys --------------------------------------------------------------------------------------------

bool TfrmPedido::PodeAlterar() const { return editor_->PodeAlterar(); }

bool TfrmPedido::TeclaDaJanela(const QKeyEvent& key) {
    const auto mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int k = key.key();
    if (mods == Qt::NoModifier)
        return k == Qt::Key_F2 || k == Qt::Key_F3 || k == Qt::Key_F4 || k == Qt::Key_F6 || k == Qt::Key_F7 ||
               k == Qt::Key_F8 || k == Qt::Key_F10 || k == Qt::Key_F11 || k == Qt::Key_F12;
    if (mods == Qt::AltModifier && (k == Qt::Key_D || k == Qt::Key_V || k == Qt::Key_F3)) return true;
    if (mods == Qt::ControlModifier)
        return k == Qt::Key_D || k == Qt::Key_A || k == Qt::Key_I || k == Qt::Key_E || k == Qt::Key_T || k == Qt::Key_F;
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) return k == Qt::Key_D || k == Qt::Key_V || k == Qt::Key_C;
    if (mods == (Qt::ControlModifier | Qt::AltModifier)) return k == Qt::Key_D;
    if (mods == Qt::AltModifier) return k == Qt::Key_C;
    return false;
}

namespace {

// Ctrl+A in a box that takes typing (a line, a number, a spin box, an
// editable list, a text area; the item grid's cell being edited too) selects
// its text, the desktop's habit: true when the focus is in such a box.
// Elsewhere (the item grid, a button, a box that only shows) the key is the
// window's.
bool SelecionarTextoDaCaixa(QWidget* w) {
    if (!w || !w->isEnabled()) return false;
    if (auto* caixa = qobject_cast<QLineEdit*>(w)) {
        if (caixa->isReadOnly()) return false;
        caixa->selectAll();
        return true;
    }
    if (auto* numero = qobject_cast<QAbstractSpinBox*>(w)) {
        if (numero->isReadOnly()) return false;
        numero->selectAll();
        return true;
    }
    if (auto* lista = qobject_cast<QComboBox*>(w)) {
        if (!lista->isEditable() || !lista->lineEdit() || lista->lineEdit()->isReadOnly()) return false;
        lista->lineEdit()->selectAll();
        return true;
    }
    if (auto* texto = qobject_cast<QPlainTextEdit*>(w)) {
        if (texto->isReadOnly()) return false;
        texto->selectAll();
        return true;
    }
    if (auto* texto = qobject_cast<QTextEdit*>(w)) {
        if (texto->isReadOnly()) return false;
        texto->selectAll();
        return true;
    }
    return false;
}

}  // namespace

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
                exibicao_->Mostrar();
                exibicao_->FocarCampoDoEditor();
                throw;
            }
            exibicao_->Mostrar();
            exibicao_->FocarCampoDoEditor();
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
                entrada_->LerEntrada();
                editor_->Descontos().HabilitarDescontoUnitario();
            });
    } else if (ctrl && k == Qt::Key_A && SelecionarTextoDaCaixa(QApplication::focusWidget())) {
        // In a box the clerk types into, Ctrl+A selected its text: the digits
        // typed next replace it and never become a surcharge.
    } else if (ctrl && k == Qt::Key_A) {
        // The surcharge, where the focus is in no box that takes typing (the
        // item grid, a button).
        if (alterar) executar([this] { editor_->Descontos().HabilitarAcrescimo(); });
    } else if (ctrl && k == Qt::Key_I) {
        if (c_->actCancelarItem->isVisible() && c_->actCancelarItem->isEnabled()) c_->actCancelarItem->trigger();
    } else if (ctrl && k == Qt::Key_T) {
        if (alterar) executar([this] { editor_->Itens().SelecionarTabelaPrecos(); });
    } else if (ctrl && k == Qt::Key_E) {
        ui::CallHandler([this] { entrega_->TeclaCtrlE(); });
    } else if (ctrl && k == Qt::Key_F) {
        if (alterar)
            executar([this] {
                formaPgto_->Regras().HabilitarFormaPgto();
                c_->cboFormasPgto->setEnabled(true);
                c_->cboFormasPgto->setFocus();
            });
    } else {
        return false;
    }
    return true;
}

bool TfrmPedido::TeclaPressionada(QKeyEvent& key) {
    // A key the window takes for itself is input all the same (the idle time).
    senhaVendedor_->RegistrarEntrada();
    const auto mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    QWidget* foco = QApplication::focusWidget();
    if (ui::IsPlainEnter(key)) {
        // "+" of the instalment panel as the default button adds the instalment.
        if (TfmeParcelasPedido* p = parcelas_->Painel(); p && p->AdicionarPadrao() && p->isVisible()) {
            ui::CallHandler([this] { parcelas_->AdicionarParcela(); });
            return true;
        }
        // Enter on "Lançar" posts the item, as a click does.
        if (foco == c_->btnLancar) {
            if (c_->btnLancar->isEnabled()) ui::CallHandler([this] { Lancar(); });
            return true;
        }
        // In the entry bar's quantity, price and discount boxes Enter posts the
        // item (with the company's Tab-on-Enter, from the discount box only).
        const bool entrada =
            foco == c_->edtDesconto || foco == c_->edtCodSubst ||
            (!ambiente_.tabEnter && (foco == c_->edtQtde || foco == c_->edtValorUnit || foco == c_->edtDescrServ));
        if (entrada && c_->btnLancar->isEnabled()) {
            ui::CallHandler([this] { entrada_->EnterLancar(); });
            return true;
        }
        if (!ambiente_.tabEnter || c_->fmeItens->TemFoco() || c_->btnLancar->isDefault()) return false;
        // "0" in the product code: on to the instalments' days (or count), when the panel shows.
        if (foco == c_->edtCodigoProduto && c_->edtCodigoProduto->text().trimmed() == "0" && parcelas_->Painel()) {
            if (QWidget* parcelas = parcelas_->Painel()->CaixaDias()) {
                entrada_->IrParaParcelas(*parcelas);
                if (auto* e = qobject_cast<QLineEdit*>(parcelas)) e->selectAll();
                return true;
            }
        }
        focusNextChild();
        return true;
    }
    if (mods == Qt::AltModifier && key.key() == Qt::Key_C) {
        barra_->ExecutarCalculadora();
        return true;
    }
    if (mods == Qt::AltModifier && key.key() == Qt::Key_D) {
        totais_->Painel().Focar(TfmeTotaisPedido::TCampo::ValorEntrada);
        return true;
    }
    if (mods == Qt::AltModifier && key.key() == Qt::Key_V) {
        c_->actMudaVendedor->trigger();
        return true;
    }
    // Alt+F3 in the quantity: the open purchase orders of the product entered
    // (its code, also when a bar code or a reference found it), else of the code typed.
    if (mods == Qt::AltModifier && key.key() == Qt::Key_F3) {
        if (foco == c_->edtQtde && PodeAlterar())
            ui::CallHandler([this] {
                const auto& produto = editor_->Entrada().Campos().produto;
                editor_->Entrada().MostrarRoderadCompraAbertos(produto ? produto->codigo : Texto(c_->edtCodigoProduto));
            });
        return true;
    }
    // Ctrl+Enter breaks the line of the commercial conditions, as the panel says.
    if (mods == Qt::ControlModifier && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
        c_->fmeCondicoes && c_->fmeCondicoes->QuebrarLinha())
        return true;
    // The product code's own key filter: letters in upper case, only the
    // characters a code may hold.
    if (foco == c_->edtCodigoProduto && !(mods & (Qt::ControlModifier | Qt::AltModifier)) && key.text().size() == 1) {
        const QChar q = key.text().front();
        if (q.unicode() >= 0x20 && q.unicode() < 0x7F) {
            char c = static_cast<char>(q.unicode());
            if (!TEditorEntrada::FiltrarTeclaCodigo(c)) return true;
            if (c != q.unicode()) {
                c_->edtCodigoProduto->insert(QString(QChar(c)));
                return true;
            }
        } else if (q.unicode() >= 0x7F) {
            return true;  // no accented letters nor signs in a code
        }
    }
    if (TeclaControle(key.key(), mods)) return true;
    if (mods != Qt::NoModifier || QApplication::mouseButtons() != Qt::NoButton) return false;
    const int k = key.key();
    if (k != Qt::Key_F2 && k != Qt::Key_F3 && k != Qt::Key_F4 && k != Qt::Key_F6 && k != Qt::Key_F7 &&
        k != Qt::Key_F8 && k != Qt::Key_F10 && k != Qt::Key_F11 && k != Qt::Key_F12)
        return false;
    // F2 saves wherever the focus is, a grid too (a cell opens its box with
    // a double click or typing): a cell's box being typed in gives its text
    // to the order first, as leaving it does.
    if (k == Qt::Key_F2 && foco && !qobject_cast<QAbstractItemView*>(foco))
        for (QWidget* w = foco->parentWidget(); w && w != this; w = w->parentWidget())
            if (auto* grade = qobject_cast<QAbstractItemView*>(w)) {
                grade->setFocus(Qt::OtherFocusReason);
                break;
            }
    // The quote's own F8, after the window's: the commercial conditions, when
    // their button can take the focus (the carrier page shows).
    auto condicoes = [this] {
        if (c_->btnCondComerc && c_->btnCondComerc->isVisible() && c_->btnCondComerc->isEnabled())
            exibicao_->MostrarCondicoes(true);
    };
    if (!PodeAlterar()) {  // every function key is ignored
        if (k == Qt::Key_F8) condicoes();
        return true;
    }
    const bool pers3 = ambiente_.config.codCliente == 3;
    switch (k) {
        case Qt::Key_F2:
            // The box being typed in is read as the screen shows it, as
            // leaving it reads it, and so is every box of the delivery side;
            // a refusal stops the save, its words shown.
            if (!ui::CallHandler([this] { LerCaixasPendentes(); })) break;
            acoesItens_->Salvar();
            break;
        case Qt::Key_F3:
            TeclaF3();
            break;
        case Qt::Key_F4:
            if (formulario_->Tipo() != "O" && !pers3 && c_->actImprimir->isVisible()) barra_->Imprimir();
            break;
        case Qt::Key_F6:
            // "Cliente (F6):" goes to the customer code.
            if (c_->dbeCliente->isEnabled() && c_->dbeCliente->isVisible()) c_->dbeCliente->setFocus();
            break;
        case Qt::Key_F7:
            if (c_->edtCodigoProduto->isEnabled() && c_->edtCodigoProduto->isVisible())
                c_->edtCodigoProduto->setFocus();
            break;
        case Qt::Key_F8:
            // As its button: nothing while it is greyed (a read-only window).
            if (!pers3 && c_->actFinaliza->isEnabled()) ExecutarFinaliza();
            condicoes();
            break;
        case Qt::Key_F10:
            if (c_->actNew->isEnabled()) barra_->ExecutarNovo();
            break;
        case Qt::Key_F11:
            barra_->ExecutarAbrir();
            break;
        case Qt::Key_F12:
            // Home delivery, where the station offers it, on an order that takes changes.
            if (!pers3 && ambiente_.config.entregaDomicilio && !editor_->Documento().SomenteLeitura()) {
                auto& c = editor_->Documento().Cabecalho();
                editor_->Documento().EditarCabecalho();
                // Assigned as a whole string: GCC 12 sees an overlap in the
                // copy of a literal chosen here that cannot happen (-Wrestrict).
                c.DOMICILIO = c.DOMICILIO == "T" ? std::string("F") : std::string("T");
                exibicao_->MostrarCabecalho();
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
    if (entrega_->TeclaF3(foco)) return;
    if (foco == c_->edtCodigoProduto) {
        editor_->Entrada().PesquisarProduto();
        exibicao_->Mostrar();
        exibicao_->FocarCampoDoEditor();
    } else if (cabecalho_->CorretorComFoco()) {
        cabecalho_->PesquisarCorretor();
    } else if (foco == c_->dbeVendedor) {
        if (ambiente_.pesquisarVendedor)
            if (auto v = ambiente_.pesquisarVendedor()) {
                c_->dbeVendedor->setText(QString::number(*v));
                cabecalho_->SairVendedor();
            }
    } else if (foco == c_->dbeCliente) {
        if (ambiente_.pesquisarCliente)
            if (auto c = ambiente_.pesquisarCliente()) {
                c_->dbeCliente->setText(QString::number(*c));
                cabecalho_->SairCliente();
            }
    } else if (foco == c_->edtQtde || foco == c_->edtDesconto) {
        entrada_->LerEntrada();
        editor_->Entrada().MostrarDescontoMaximo();
    }
}

}  // namespace roderad
