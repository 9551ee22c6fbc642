#include "fmCancPedido.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "forms/CustomEdit.h"
#include "forms/fmDlgPesquisaPedido.h"
#include "forms/qvIconeBusca.h"
#include "ov_api/uArquivos.h"
#include "ov_api/uExceptions.h"
#include "rtl/Exceptions.h"
#include "ui/DialogService.h"
#include "ui/LimiteCaixa.h"

namespace roderad {

TfrmCancPedido::TfrmCancPedido(TAmbienteCancPedido ambiente, QWidget* parent)
    : QDialog(parent), regras_(std::move(ambiente)) {
    setObjectName("frmCancPedido");
    setAttribute(Qt::WA_DeleteOnClose, false);
    std::string titulo;
    try {
        titulo = core::FormatarVersaoArquivo(QCoreApplication::applicationFilePath().toStdString(),
                                             "Brevanto %d.%d - Sistema de Automação Comercial");
    } catch (const std::exception&) {
        titulo = "Brevanto - Sistema de Automação Comercial";
    }
    setWindowTitle(QString::fromStdString(titulo));

    auto* layout = new QVBoxLayout(this);
    // A dialog border: the window keeps the size its content asks for.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* cabecalho = new QLabel("Cancelamento/Estorno de Pedido", this);
    cabecalho->setObjectName("lblTitulo");
    cabecalho->setStyleSheet(
        "QLabel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #038CD6, stop:1 white);"
        " font-weight: bold; font-size: 14pt; padding: 8px; }");
    // The caption is read whole in the title bar (its buttons and the icon
    // take about a hundred pixels more): the fixed-size window is at least as
    // wide. The window manager draws the bar in a font of its own, often bold
    // and larger than the program's: the caption is measured in the bold
    // title-bar font of at least 12 points.
    QFont fonteTitulo = QApplication::font("QMdiSubWindowTitleBar");
    fonteTitulo.setBold(true);
    if (fonteTitulo.pointSizeF() < 12) fonteTitulo.setPointSizeF(12);
    cabecalho->setMinimumWidth(QFontMetrics(fonteTitulo).horizontalAdvance(windowTitle()) + 110 -
                               layout->contentsMargins().left() - layout->contentsMargins().right());
    layout->addWidget(cabecalho);

    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel("No do Pedido:", this));
    edtPedido = new forms::TqvEdit(this);
    edtPedido->setObjectName("edtPedido");
    edtPedido->SetEditStyle(ui::esInteger);
    edtPedido->SetOptions(ui::foNumeric);
    // No more digits than an order number has: a longer one is no DAV's.
    ui::LimitarCaixa(edtPedido, regras_.ColunaNumero());
    linha->addWidget(edtPedido);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setIcon(forms::IconeBusca());
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    linha->addWidget(SpeedButton1);
    linha->addStretch();
    layout->addLayout(linha);

    lblAviso = new QLabel(
        "ATENÇÃO! Ao estornar o Pedido ele voltará para status em ABERTO e todos os cheques, duplicatas ou boletos "
        "deste Pedido serão excluídos.",
        this);
    lblAviso->setObjectName("lblAviso");
    lblAviso->setWordWrap(true);
    layout->addWidget(lblAviso);

    auto* botoes = new QHBoxLayout;
    btnCancelar = new QPushButton("Cancelar Pedido", this);
    btnCancelar->setObjectName("btnCancelar");
    btnEstornar = new QPushButton("Estornar Pedido", this);
    btnEstornar->setObjectName("btnEstornar");
    btnFechar = new QPushButton("Fechar", this);
    btnFechar->setObjectName("btnFechar");
    for (QPushButton* b : {btnCancelar, btnEstornar, btnFechar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addLayout(botoes);
    btnEstornar->setVisible(regras_.PermiteEstorno());

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { ui::CallHandler([this] { SpeedButton1Click(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { ui::CallHandler([this] { btnCancelarClick(); }); });
    connect(btnEstornar, &QPushButton::clicked, this, [this] { ui::CallHandler([this] { btnEstornarClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, [this] { btnFecharClick(); });
}

// The box's text is checked before it is read: one it refuses (letters, more
// digits than an order number has) is refused in words, never read as
// another order's number.
std::int32_t TfrmCancPedido::Numero() const {
    edtPedido->Conferir();
    return static_cast<std::int32_t>(edtPedido->GetAsInteger());
}

std::int32_t TfrmCancPedido::PedidoEscolhido() const {
    return escolhido_.id != 0 && escolhido_.numero == Numero() ? escolhido_.id : 0;
}

void TfrmCancPedido::SpeedButton1Click() {
    int numero = 0, id = 0;
    if (forms::TfrmDlgPesquisaPedido::Pesquisar(regras_.Banco(), 'V', numero, id, -1)) {
        escolhido_ = {id, numero};
        edtPedido->SetAsInteger(numero);
    }
}

void TfrmCancPedido::btnCancelarClick() {
    std::int32_t id = 0;
    try {
        id = regras_.Cancelar(Numero(), PedidoEscolhido());
    } catch (const core::ERecNotFoundError&) {
        edtPedido->setFocus();
        throw;
    } catch (const rtl::EConvertError&) {
        edtPedido->setFocus();
        throw;
    }
    if (id == 0) return;
    TCancPedido::InformarCancelamento(ui::ApplicationTitle(), "O Pedido foi cancelado com sucesso!",
                                      regras_.CancelarServicosExternos(id));
}

void TfrmCancPedido::btnEstornarClick() {
    std::int32_t id = 0;
    try {
        id = regras_.Estornar(Numero(), PedidoEscolhido());
    } catch (const core::ERecNotFoundError&) {
        edtPedido->setFocus();
        throw;
    } catch (const rtl::EConvertError&) {
        edtPedido->setFocus();
        throw;
    }
    if (id == 0) return;
    TCancPedido::InformarEstorno(
        ui::ApplicationTitle(),
        regras_.EstornoRepetido() ? "O pedido já estava estornado." : "O Pedido foi estornado com sucesso!",
        regras_.CancelarServicosExternos(id));
}

void TfrmCancPedido::btnFecharClick() { close(); }

void TfrmCancPedido::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        ui::CallHandler([this] { SpeedButton1Click(); });
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace roderad
