#include "roderad/pedido/uDocumentoPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uEntregaPedido.h"

#include "frTransportadoraPedido.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "brevanto/uExceptionsApp.h"
#include "forms/qvIconeBusca.h"
#include "rtl/Format.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/LimiteCaixa.h"
#include "ui/dmImageLists.h"

namespace roderad {

TfmeTransportadoraPedido::TfmeTransportadoraPedido(TEditorPedido& editor, const TAmbienteEntregaPedido& ambiente,
                                                   QWidget* parent)
    : TPainelEntregaPedido(editor, ambiente, parent) {
    setObjectName("fmeTransportadoraPedido");
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(4, 4, 4, 4);
    auto* g = new QGridLayout;
    g->setVerticalSpacing(2);
    layout_->addLayout(g);
    // The window bounds each box by the column it feeds.
    auto caixa = [this](const char* nome, int largura) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        if (largura > 0) e->setMaximumWidth(largura);
        return e;
    };
    edtCodTransportador_ = caixa("edtTransportador", 80);
    ui::SomenteNumeros(edtCodTransportador_, 0);
    spdFindTransportador_ = new QToolButton(this);
    spdFindTransportador_->setObjectName("spdFindTransportador");
    spdFindTransportador_->setText("...");
    spdFindTransportador_->setToolTip(QString::fromUtf8("Pesquisar transportadoras (F3)"));
    spdFindTransportador_->setFocusPolicy(Qt::NoFocus);
    spdFindTransportador_->setIcon(forms::IconeBusca());
    edtNomeTransportador_ = caixa("edtNomeTransportador", 0);
    edtNomeTransportador_->setReadOnly(true);
    edtNomeTransportador_->setFocusPolicy(Qt::NoFocus);
    lblTransportador_ = Rotulo("Transportadora:", edtCodTransportador_);
    lblTransportador_->setObjectName("lblTransportadora");
    g->addWidget(lblTransportador_, 0, 0);
    {
        auto* linha = new QHBoxLayout;
        linha->setContentsMargins(0, 0, 0, 0);
        linha->addWidget(edtCodTransportador_);
        linha->addWidget(spdFindTransportador_);
        linha->addWidget(edtNomeTransportador_, 1);
        g->addLayout(linha, 0, 1, 1, 5);
    }
    cboTipoFrete_ = CriarLista(this, "cboTipoFrete", TiposFrete(), 30, 64);
    g->addWidget(Rotulo("Tipo de Frete:", cboTipoFrete_), 1, 0);
    g->addWidget(cboTipoFrete_, 1, 1, 1, 5);
    // Freight in currency, volumes in whole numbers (as their columns hold them).
    edtVrFrete_ = caixa("edtVrFrete", 100);
    ui::SomenteNumeros(edtVrFrete_, 2);
    edtVrFrete_->setAlignment(Qt::AlignRight);
    edtVolume_ = caixa("edtVolume", 70);
    ui::SomenteNumeros(edtVolume_, 0);
    edtVolume_->setAlignment(Qt::AlignRight);
    edtEspecie_ = caixa("edtEspecie", 110);
    g->addWidget(Rotulo("Valor Frete:", edtVrFrete_), 2, 0);
    g->addWidget(edtVrFrete_, 2, 1);
    g->addWidget(Rotulo("Volumes:", edtVolume_), 2, 2);
    g->addWidget(edtVolume_, 2, 3);
    g->addWidget(Rotulo("Espécie:", edtEspecie_), 2, 4);
    g->addWidget(edtEspecie_, 2, 5);
    edtPesoBruto_ = caixa("edtPesoBruto", 100);
    edtPesoLiq_ = caixa("edtPesoLiq", 100);
    for (QLineEdit* e : {edtPesoBruto_, edtPesoLiq_}) {
        // The save computes the weights from the items.
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
    }
    g->addWidget(Rotulo("Peso Bruto:", edtPesoBruto_), 3, 0);
    g->addWidget(edtPesoBruto_, 3, 1);
    g->addWidget(Rotulo("Peso Líq.:", edtPesoLiq_), 3, 2);
    g->addWidget(edtPesoLiq_, 3, 3);
    g->setColumnStretch(6, 1);
    layout_->addStretch();

    connect(spdFindTransportador_, &QToolButton::clicked, this,
            [this] { ui::CallHandler([this] { PesquisarTransportador(); }); });
    DigitacaoAoSair(edtCodTransportador_);
    DigitacaoAoSair(edtVrFrete_);
    ui::SetOnExit(edtCodTransportador_, [this] { SairTransportador(); });
    ui::SetOnExit(edtVrFrete_, [this] { SairFrete(); });
    connect(cboTipoFrete_, &QComboBox::activated, this, [this](int i) {
        if (mostrando_ || i < 0 || !PodeEditar()) return;
        Editar();
        Cabecalho().TIPO_FRETE = cboTipoFrete_->itemData(i).toString().toStdString();
        Q_EMIT Alterado();
    });
    // The volumes reach the order when the box is left (or a save reads it),
    // read by the number rule: "1.500" is 1500, "-1" refused in words.
    DigitacaoAoSair(edtVolume_);
    ui::SetOnExit(edtVolume_, [this] { SairVolume(); });
    connect(edtEspecie_, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (mostrando_ || !PodeEditar()) return;
        Editar();
        Cabecalho().ESPECIE_NOTA = t.toStdString();
    });
}

void TfmeTransportadoraPedido::Mostrar() {
    const TPedidoCabecalho& c = Cabecalho();
    // A carrier set elsewhere (the customer's own) shows its name; so does the
    // carrier of an order just opened.
    if (!mostrou_ || c.TRANSP_ID != transportadorMostrado_) {
        mostrou_ = true;
        ui::CallHandler([this] { AplicarTransportadorAtual(); });
    }
    mostrando_ = true;
    const bool editavel = PodeEditar();
    DefinirTexto(edtCodTransportador_, c.TRANSP_ID ? std::to_string(*c.TRANSP_ID) : std::string());
    DefinirTexto(edtNomeTransportador_, editor_.Pedido().GetNomeTransportador());
    {
        const QSignalBlocker bloqueio(cboTipoFrete_);
        cboTipoFrete_->setCurrentIndex(cboTipoFrete_->findData(QString::fromStdString(c.TIPO_FRETE)));
    }
    DefinirTexto(edtVrFrete_, rtl::FormatFloat("#,##0.00", c.VR_FRETE));
    DefinirTexto(edtVolume_, rtl::FormatFloat("0", c.VOLUME));
    DefinirTexto(edtEspecie_, c.ESPECIE_NOTA);
    DefinirTexto(edtPesoBruto_, rtl::FormatFloat("#,##0.000", c.PESO_BRUTO));
    DefinirTexto(edtPesoLiq_, rtl::FormatFloat("#,##0.000", c.PESO_LIQ));
    for (QLineEdit* e : {edtCodTransportador_, edtVrFrete_, edtVolume_, edtEspecie_}) e->setReadOnly(!editavel);
    cboTipoFrete_->setEnabled(editavel);
    spdFindTransportador_->setEnabled(editavel);
    mostrando_ = false;
}

void TfmeTransportadoraPedido::AplicarTransportadorAtual() {
    TPedidoCabecalho& c = Cabecalho();
    transportadorMostrado_ = c.TRANSP_ID;
    editor_.Pedido().DefinirNomeTransportador({});
    if (!Banco() || !c.TRANSP_ID) return;
    editor_.Pedido().DefinirNomeTransportador(
        AplicarTransportador(*Banco(), *Transacao(), c, ambiente_.empresa, [this] { FocarTransportador(); }));
    // An unknown carrier was cleared.
    transportadorMostrado_ = c.TRANSP_ID;
}

void TfmeTransportadoraPedido::SairTransportador() {
    if (mostrando_ || !PodeEditar()) return;
    // Also when a save reads the box still being typed in: a code too long is refused as read.
    ui::ConferirCodigo(edtCodTransportador_);
    FimDigitacao(edtCodTransportador_);
    const std::optional<std::int32_t> codigo = Codigo(edtCodTransportador_);
    if (codigo != Cabecalho().TRANSP_ID) DefinirTransportador(codigo);
}

void TfmeTransportadoraPedido::DefinirTransportador(std::optional<std::int32_t> codigo) {
    Alterar([this, codigo](TPedidoCabecalho& c) {
        c.TRANSP_ID = codigo;
        AplicarTransportadorAtual();
    });
}

void TfmeTransportadoraPedido::SairFrete() {
    if (mostrando_ || !PodeEditar()) return;
    // Also when a save reads the box still being typed in: a number it cannot read is refused in words.
    ui::ConferirNumero(edtVrFrete_);
    FimDigitacao(edtVrFrete_);
    const double valor = Numero(edtVrFrete_).value_or(0);
    if (valor == Cabecalho().VR_FRETE) {
        Mostrar();
        return;
    }
    // A freight that takes the order past its bounds is refused here, naming
    // the box; the focus and the typing stay for the clerk to correct.
    if (const std::optional<std::string> limite =
            editor_.Totais().LimiteDoTotal(editor_.Totais().Painel().acrescimo, valor))
        throw app::EValidationError("Valor Frete: " + *limite + " Corrija o frete; nada foi alterado.");
    editor_.MotivoValores("o frete digitado");
    Alterar([this, valor](TPedidoCabecalho& c) {
        c.VR_FRETE = valor;
        AplicarFrete(c);
        editor_.Totais().AtualizarTotais();
    });
}

void TfmeTransportadoraPedido::SairVolume() {
    if (mostrando_ || !PodeEditar()) return;
    // Also when a save reads the box still being typed in: a number it cannot read is refused in words.
    ui::ConferirNumero(edtVolume_);
    FimDigitacao(edtVolume_);
    // A whole number (the box refuses a fraction); a blank box is none.
    const double volume = Numero(edtVolume_).value_or(0);
    if (volume == Cabecalho().VOLUME) {
        Mostrar();
        return;
    }
    Alterar([volume](TPedidoCabecalho& c) { c.VOLUME = volume; });
}

void TfmeTransportadoraPedido::GravarPendentes() {
    if (Digitando(edtCodTransportador_)) SairTransportador();
    if (Digitando(edtVrFrete_)) SairFrete();
    if (Digitando(edtVolume_)) SairVolume();
}

void TfmeTransportadoraPedido::PesquisarTransportador() {
    if (!PodeEditar()) return;
    if (const std::optional<std::int32_t> codigo = PesquisarFornecedor(true)) DefinirTransportador(codigo);
}

bool TfmeTransportadoraPedido::TeclaF3(QWidget* foco) {
    if (foco != edtCodTransportador_) return false;
    PesquisarTransportador();
    return true;
}

void TfmeTransportadoraPedido::FocarTransportador() { FocarCaixa(edtCodTransportador_); }

void TfmeTransportadoraPedido::DefinirRotulo(const std::string& texto) {
    lblTransportador_->setText(QString::fromStdString(texto));
}

void TfmeTransportadoraPedido::AdicionarBotao(QWidget* botao) {
    botao->setParent(this);
    layout_->insertWidget(layout_->count() - 1, botao, 0, Qt::AlignLeft);
}

}  // namespace roderad
