/*
 * Keeps the delivery data in the order's header and the widgets of the page in step, in both
 * directions. Mostrar copies the header into the widgets, first reading the registered addresses
 * again if the customer or broker is not the one last read. Changes by the clerk go back through
 * AlterarEndereco or Alterar, with Regras() supplying the address rules and their look-ups, while
 * the plain text boxes write their field directly. mostrando_ marks the time when the widgets are
 * being filled, so that handlers ignore it. The CEP, street and change boxes are applied on
 * leaving them, and GravarPendentes applies those still being typed.
 */
#include "roderad/pedido/uDocumentoPedido.h"
#include "roderad/pedido/uEditorPedido.h"

#include "frEntregaPedido.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "forms/frEndereco.h"
#include "forms/qvIconeBusca.h"
#include "ov_api/uBundle.h"
#include "ov_api/uConsultaCep.h"
#include "ov_api/uLogger.h"
#include "rtl/Format.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/LimiteCaixa.h"
#include "ui/MensagensEquipe.h"
#include "ui/StatusWindow.h"
#include "ui/dmImageLists.h"

namespace roderad {

TfmeEntregaPedido::TfmeEntregaPedido(TEditorPedido& editor, const TAmbienteEntregaPedido& ambiente, QWidget* parent)
    : TPainelEntregaPedido(editor, ambiente, parent) {
    setObjectName("fmeEntregaPedido");
    // The delivery type and the change beside the address frame; under both,
    // across the page, the registered addresses, so an entry reads whole.
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 2, 4, 2);
    v->setSpacing(2);
    auto* h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    v->addLayout(h);
    auto* g = new QGridLayout;
    g->setVerticalSpacing(2);
    h->addLayout(g);
    auto botao = [this](const char* nome, const char* texto, const char* dica) {
        auto* b = new QToolButton(this);
        b->setObjectName(nome);
        b->setText(texto);
        b->setToolTip(QString::fromUtf8(dica));
        // Clicking one of these buttons leaves the keyboard focus where it was, so the click does
        // not count as leaving the box in use.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };

    cboTipoEntrega_ = CriarLista(this, "cboTipoEntrega", TiposEntrega(), 16);
    // As wide as its longest type ("Balcão (Entrega imediata)").
    cboTipoEntrega_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    g->addWidget(Rotulo("Tipo de Entrega:", cboTipoEntrega_), 0, 0, 1, 3);
    g->addWidget(cboTipoEntrega_, 1, 0, 1, 3);

    dlcbEnderecos_ = new QComboBox(this);
    dlcbEnderecos_->setObjectName("dlcbEnderecos");
    // The closed box is sized for about ten characters instead of its longest entry, which would
    // stretch the page. The open list gets at least 500 pixels, so an entry can still be read
    // there.
    dlcbEnderecos_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    dlcbEnderecos_->setMinimumContentsLength(10);
    dlcbEnderecos_->view()->setMinimumWidth(500);
    spdMostrarEndereco_ = botao("spdMostrarEndereco", "...", "Mostrar o endereço escolhido");
    spdAdicionarEndereco_ =
        botao("spdAdicionarEndereco", "+",
              "Pressione (F11) para adicionar um novo endereço.\r\nObs.: Opção disponível apenas para clientes não "
              "cadastrados");
    actAdicionarEndereco_ = new QAction(QString::fromUtf8("Adicionar endereço"), dlcbEnderecos_);
    actAdicionarEndereco_->setObjectName("actAdicionarEndereco");
    actAdicionarEndereco_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    // The shortcut works only while the list itself has the focus. With a wider context Shift+Ins
    // would no longer paste in the text boxes of the window.
    actAdicionarEndereco_->setShortcutContext(Qt::WidgetShortcut);
    dlcbEnderecos_->addAction(actAdicionarEndereco_);
    auto* enderecos = new QHBoxLayout;
    enderecos->setContentsMargins(0, 0, 0, 0);
    enderecos->addWidget(Rotulo("Endereços cadastrados:", dlcbEnderecos_));
    enderecos->addWidget(dlcbEnderecos_, 1);
    enderecos->addWidget(spdMostrarEndereco_);
    enderecos->addWidget(spdAdicionarEndereco_);

    edtVrTrocoPara_ = new QLineEdit(this);
    edtVrTrocoPara_->setObjectName("edtVrTrocoPara");
    edtVrTrocoPara_->setMaximumWidth(110);
    edtVrTrocoPara_->setAlignment(Qt::AlignRight);
    ui::SomenteNumeros(edtVrTrocoPara_, 2);
    g->addWidget(Rotulo("Enviar troco para:", edtVrTrocoPara_), 2, 0, 1, 3);
    g->addWidget(edtVrTrocoPara_, 3, 0, 1, 3, Qt::AlignLeft);
    g->setRowStretch(4, 1);

    // The frame exists only with a connection, hence the test before it is placed. It joins the
    // upper row here, and the registered addresses are added to the outer layout after that row,
    // which puts them underneath.
    CriarEndereco();
    if (fmeEndereco1_) h->addWidget(fmeEndereco1_, 1);
    v->addLayout(enderecos);

    // activated is raised by the clerk's choice and not by setCurrentIndex, so showing an order
    // does not run the rules of a type change.
    connect(cboTipoEntrega_, &QComboBox::activated, this,
            [this](int i) { ui::CallHandler([this, i] { SelecionarTipoEntrega(i); }); });
    // The entry is copied on leaving the list and not on each choice, so stepping through it with
    // the arrow keys leaves the order as it was until then.
    ui::SetOnExit(dlcbEnderecos_, [this] { SairEnderecos(); });
    connect(spdMostrarEndereco_, &QToolButton::clicked, this,
            [this] { ui::CallHandler([this] { MostrarEnderecoSelecionado(); }); });
    connect(spdAdicionarEndereco_, &QToolButton::clicked, this,
            [this] { ui::CallHandler([this] { AdicionarEndereco(); }); });
    connect(actAdicionarEndereco_, &QAction::triggered, this,
            [this] { ui::CallHandler([this] { AdicionarEndereco(); }); });
    DigitacaoAoSair(edtVrTrocoPara_);
    ui::SetOnExit(edtVrTrocoPara_, [this] { SairTroco(); });
}

TfmeEntregaPedido::~TfmeEntregaPedido() = default;

// The address frame on the connection's lists, bound to the order's address by hand.
void TfmeEntregaPedido::CriarEndereco() {
    // Without a connection fmeEndereco1_ stays null, so methods that can run in that state test it
    // first. The handlers connected below exist only together with the frame and use it without a
    // test.
    if (!Banco()) return;
    fmeEndereco1_ = new forms::TfmeEndereco(*Banco(), *Transacao(), this);
    forms::TfmeEndereco& f = *fmeEndereco1_;
    f.setObjectName("fmeEndereco1");
    f.SetTitulos("ENDEREÇO DE ENTREGA", "");
    f.lblSubTitulo->hide();
    if (auto* g = qobject_cast<QGridLayout*>(f.layout())) {
        g->setContentsMargins(0, 0, 0, 0);
        g->setVerticalSpacing(1);
    }
    // Every delivery address is in Brazil: no country to choose.
    for (QWidget* w : std::initializer_list<QWidget*>{f.dlcbCodPais, f.edtPais}) w->hide();
    // The caption of the country list is found through its buddy, the widget it labels. Hiding the
    // list alone would leave the caption standing.
    for (QLabel* l : f.findChildren<QLabel*>())
        if (l->buddy() == f.dlcbCodPais) l->hide();
    f.spdFindCEP->setIcon(forms::IconeBusca());
    f.spdFindCEP->setFocusPolicy(Qt::NoFocus);
    // The lists open as wide as their names; the boxes share the page's width.
    for (QComboBox* lista : {f.lkEditUF, f.dlcbCidade}) {
        lista->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        lista->setMinimumContentsLength(6);
        lista->view()->setMinimumWidth(lista->fontMetrics().averageCharWidth() * 30);
    }
    // Only the CEP is taken from the search result. The rest of the address comes from DefinirCep,
    // the same rule that a typed CEP goes through, so both ways give the same address. The inner
    // lambda holds its own copy of the code.
    f.OnCEPSelecionado = [this](forms::TfmeEndereco&, const std::shared_ptr<core::IBundle>& dados) {
        if (!dados) return;
        const std::string cep = dados->GetString("cep");
        AlterarEndereco([this, cep](TPedidoCabecalho& c) { Regras().DefinirCep(c, cep); });
    };
    DigitacaoAoSair(f.edtCEP);
    DigitacaoAoSair(f.edtEndereco);
    ui::SetOnExit(f.edtCEP, [this] { SairCep(); });
    ui::SetOnExit(f.edtEndereco, [this] { SairLogradouro(); });
    // The plain boxes reach the order as they are typed (the frame has put
    // the text in capitals by then).
    auto texto = [this](QLineEdit* caixa, std::string TPedidoCabecalho::*campo) {
        // The member pointer chooses the header field, so one helper serves the three boxes.
        // textEdited is raised by typing and not by setText, so filling a box does not write back.
        // No address rule depends on these fields here, so they skip AlterarEndereco and its
        // redisplay at every key.
        connect(caixa, &QLineEdit::textEdited, this, [this, caixa, campo] {
            if (mostrando_ || !PodeEditar()) return;
            Editar();
            Cabecalho().*campo = caixa->text().toStdString();
        });
    };
    texto(f.edtBairro, &TPedidoCabecalho::ABAIRRO);
    texto(f.edtPontoReferencia, &TPedidoCabecalho::APONTO_REFERENCIA);
    texto(f.edtCod_Municipio, &TPedidoCabecalho::COD_MUNICIPIO);
    connect(f.edtNumero, &QLineEdit::textEdited, this, [this] {
        if (mostrando_ || !PodeEditar()) return;
        Editar();
        // The number the box shows, by the number rule; a text it refuses
        // changes nothing (leaving the box, or a save, refuses it in words).
        if (!ui::RecusaDoNumero(fmeEndereco1_->edtNumero).empty()) return;
        // An emptied box gives 0, which stands for no number: typing 12 stores 12, clearing the
        // box stores 0, and MostrarEndereco shows 0 as an empty box.
        Cabecalho().NNUMERO = static_cast<std::int32_t>(Numero(fmeEndereco1_->edtNumero).value_or(0));
    });
    connect(f.lkEditUF, &QComboBox::activated, this,
            [this](int) { AlterarEndereco([this](TPedidoCabecalho& c) { c.AUF = fmeEndereco1_->UF(); }); });
    connect(f.dlcbCidade, &QComboBox::activated, this, [this](int) { ui::CallHandler([this] { EscolherCidade(); }); });
}

TRegrasEnderecoEntrega TfmeEntregaPedido::Regras() {
    // The rules are built anew at each call, so they take the company's state and city and the
    // carregandoEndereco_ flag as they are at that moment. Without a connection the two look-ups
    // are left unassigned.
    TRegrasEnderecoEntrega::TAmbiente a;
    a.ufEmpresa = ambiente_.ufEmpresa;
    a.cidadeEmpresa = ambiente_.cidadeEmpresa;
    if (Banco()) {
        a.localizarCep = [this](const std::string& cep) {
            // A postal-code service that cannot be reached leaves the CEP
            // unknown: the address is typed as for any unregistered CEP, and
            // the clerk is told why (SairCep).
            auto web = [this](const std::string& codigo) -> std::shared_ptr<core::ICepInfo> {
                try {
                    // The waiting notice lives until the end of the try block. When the look-up
                    // throws, it is destroyed before the handler below runs.
                    ui::TEsperaStatus esperando(
                        rtl::Format("Aguarde. Consultando o CEP %s no serviço de consulta de CEP...", codigo));
                    // A look-up supplied by the surroundings takes precedence over
                    // core::ConsultarCep.
                    return ambiente_.consultaCep ? ambiente_.consultaCep(codigo) : core::ConsultarCep(codigo);
                } catch (const std::exception& e) {
                    // The log keeps the exception's own text, while the clerk gets the wording
                    // from TextoParaEquipe.
                    if (auto logger = core::GetLogger())
                        logger->Warn("Consulta do CEP " + codigo + " no serviço de CEP falhou: " + e.what());
                    falhaConsultaCep_ = ui::TextoParaEquipe(e.what());
                    // An empty falhaConsultaCep_ means that the look-up did not fail, so a failure
                    // without a message needs some text here or SairCep would say nothing.
                    if (falhaConsultaCep_.empty()) falhaConsultaCep_ = "erro desconhecido";
                    return nullptr;
                }
            };
            return LocalizarCep(*Banco(), *Transacao(), cep, web);
        };
        a.codigoCidade = [this](const std::string& cidade) {
            // The state is read from the header when the look-up runs and not when the rules are
            // built. Cities of the same name exist in several states, so the name alone would not
            // settle the code.
            return CodigoIbgeCidade(*Banco(), *Transacao(), cidade, Cabecalho().AUF);
        };
    }
    TRegrasEnderecoEntrega r(std::move(a));
    r.carregandoEndereco = carregandoEndereco_;
    return r;
}

// ---- showing --------------------------------------------------------------------------------------

void TfmeEntregaPedido::Mostrar() {
    const TPedidoCabecalho& c = Cabecalho();
    // A new or opened order, or another customer or broker: the registered addresses again.
    if (!lido_ || c.CLIENTE_ID != clienteLido_ || c.CORRETOR_ID != corretorLido_) LerEnderecos();
    // The list has to be current before this point, because MostrarEnderecoEscolhido searches it
    // below. With no customer in the order and none at the last read, the two empty values compare
    // equal and nothing is read; lido_ is what forces the very first read.
    mostrando_ = true;
    const bool editavel = PodeEditar();
    {
        const QSignalBlocker bloqueio(cboTipoEntrega_);
        // A type code missing from the list gives index -1, and the box then shows no type.
        cboTipoEntrega_->setCurrentIndex(cboTipoEntrega_->findData(QString::fromStdString(c.TIPO_ENTREGA)));
    }
    DefinirTexto(edtVrTrocoPara_, rtl::FormatFloat("#,##0.00", c.VR_TROCO_PARA));
    cboTipoEntrega_->setEnabled(editavel);
    dlcbEnderecos_->setEnabled(editavel);
    edtVrTrocoPara_->setReadOnly(!editavel);
    // Only an order without a registered customer takes a new address here.
    spdAdicionarEndereco_->setEnabled(editavel && !c.CLIENTE_ID);
    actAdicionarEndereco_->setEnabled(editavel && !c.CLIENTE_ID);
    // The flag is a plain bool and not a counter. MostrarEndereco sets and clears it for itself,
    // so it is cleared here instead of being held across that call.
    mostrando_ = false;
    MostrarEnderecoEscolhido();
    MostrarEndereco();
}

void TfmeEntregaPedido::MostrarEnderecoEscolhido() {
    const TPedidoCabecalho& c = Cabecalho();
    auto eh = [&c](const TEnderecoRegistrado& e) {
        // An order without a street matches no entry, even a registered address that is blank as
        // well. The CEP and the city must agree too, since the same street, number and district
        // can occur in two towns.
        return !c.AENDERECO.empty() && e.aendereco == c.AENDERECO && e.nnumero == c.NNUMERO && e.abairro == c.ABAIRRO &&
               e.acidade == c.ACIDADE && e.acep == c.ACEP;
    };
    const int atual = dlcbEnderecos_->currentIndex();
    // An entry that still matches is kept, which matters when two entries hold the same address:
    // with entries 0 and 2 alike and 2 chosen, a search from the start would jump to 0.
    if (atual >= 0 && atual < static_cast<int>(enderecos_.size()) && eh(enderecos_[static_cast<std::size_t>(atual)]))
        return;
    int escolhido = -1;
    for (std::size_t i = 0; i < enderecos_.size() && escolhido < 0; ++i)
        if (eh(enderecos_[i])) escolhido = static_cast<int>(i);
    const QSignalBlocker bloqueio(dlcbEnderecos_);
    // Index -1 empties the box when the order's address is not a registered one. An entry chosen
    // but not yet copied is replaced here as well.
    dlcbEnderecos_->setCurrentIndex(escolhido);
}

void TfmeEntregaPedido::MostrarEndereco() {
    if (!fmeEndereco1_) return;
    const TPedidoCabecalho& c = Cabecalho();
    forms::TfmeEndereco& f = *fmeEndereco1_;
    // The boxes are compared and filled under the flag, which makes AlterarEndereco and the text
    // handlers drop whatever the filling sets off.
    mostrando_ = true;
    auto caixa = [](QLineEdit* e, const std::string& v) { DefinirTexto(e, v); };
    caixa(f.edtCEP, c.ACEP);
    caixa(f.edtEndereco, c.AENDERECO);
    // The number as the box reads it; a text it refuses stays while the
    // clerk is in the box, for leaving it to refuse in words.
    const bool recusado = !ui::RecusaDoNumero(f.edtNumero).empty();
    // The box is rewritten only when its value differs from the order's, so the text being typed
    // is not disturbed. With 12 in the box and 12 in the order nothing happens; with 15 in the
    // order the box becomes 15; with 0 it is emptied. A refused text is replaced only once the
    // focus is elsewhere.
    if ((recusado && !f.edtNumero->hasFocus()) ||
        (!recusado && static_cast<std::int32_t>(Numero(f.edtNumero).value_or(0)) != c.NNUMERO))
        caixa(f.edtNumero, c.NNUMERO > 0 ? std::to_string(c.NNUMERO) : std::string());
    caixa(f.edtBairro, c.ABAIRRO);
    caixa(f.edtCod_Municipio, c.COD_MUNICIPIO);
    caixa(f.edtPontoReferencia, c.APONTO_REFERENCIA);
    // The state first: its cities fill the city list.
    const int uf = f.lkEditUF->findData(QString::fromStdString(c.AUF));
    // This list is set with its signals on, unlike the city list below, because the change of
    // state is what fills the cities. Blocked, the search below would run through the cities of
    // the previous state. The handler that writes AUF listens to activated, which this call does
    // not raise.
    if (f.lkEditUF->currentIndex() != uf) f.lkEditUF->setCurrentIndex(uf);
    // No city in the order, or one that the state's list does not have, gives -1 and an empty box.
    const int cidade = c.ACIDADE.empty() ? -1 : f.dlcbCidade->findData(QString::fromStdString(c.ACIDADE));
    if (f.dlcbCidade->currentIndex() != cidade) {
        const QSignalBlocker bloqueio(f.dlcbCidade);
        f.dlcbCidade->setCurrentIndex(cidade);
    }
    const bool editavel = PodeEditar();
    for (QLineEdit* e : {f.edtCEP, f.edtEndereco, f.edtNumero, f.edtBairro, f.edtCod_Municipio, f.edtPontoReferencia})
        e->setReadOnly(!editavel);
    f.lkEditUF->setEnabled(editavel);
    f.dlcbCidade->setEnabled(editavel);
    f.spdFindCEP->setEnabled(editavel);
    mostrando_ = false;
}

void TfmeEntregaPedido::LerEnderecos() {
    const TPedidoCabecalho& c = Cabecalho();
    // Both comparisons are made before the fields are updated below; afterwards they would find no
    // difference. Each half is then read by itself, so a change of broker does not query the
    // customer's addresses again.
    const bool cliente = !lido_ || c.CLIENTE_ID != clienteLido_;
    const bool corretor = !lido_ || c.CORRETOR_ID != corretorLido_;
    lido_ = true;
    clienteLido_ = c.CLIENTE_ID;
    corretorLido_ = c.CORRETOR_ID;
    std::vector<TEnderecoRegistrado> doCliente, doCorretor;
    // The present list is split so that the half still valid can be reused. Type "C" goes to the
    // customer's half and any other type to the broker's.
    for (const TEnderecoRegistrado& e : enderecos_) (e.tipo == "C" ? doCliente : doCorretor).push_back(e);
    if (cliente) {
        doCliente.clear();
        if (Banco() && c.CLIENTE_ID) doCliente = ListarEnderecosCliente(*Banco(), *Transacao(), *c.CLIENTE_ID);
    }
    if (corretor) {
        doCorretor.clear();
        if (Banco() && c.CORRETOR_ID) doCorretor = ListarEnderecosCorretor(*Banco(), *Transacao(), *c.CORRETOR_ID);
    }
    // The customer's addresses come first and the broker's after them. This is the order of the
    // rows in the box and of the walk with Ctrl+E.
    enderecos_ = std::move(doCliente);
    enderecos_.insert(enderecos_.end(), doCorretor.begin(), doCorretor.end());
    // The old position referred to the previous list, so the walk starts again at the first entry.
    ciclo_.posicao = 0;
    MostrarListaEnderecos();
}

void TfmeEntregaPedido::MostrarListaEnderecos() {
    // Row i of the box is enderecos_[i], and the methods that use currentIndex() rely on it. The
    // rows must therefore be rebuilt whenever the vector changes, and in the same order.
    const QSignalBlocker bloqueio(dlcbEnderecos_);
    dlcbEnderecos_->clear();
    for (const TEnderecoRegistrado& e : enderecos_)
        dlcbEnderecos_->addItem(QString::fromStdString(
            rtl::Format("%s - %s, %d - %s", e.descricao, e.aendereco, static_cast<int>(e.nnumero), e.abairro)));
    // A combo box chooses its first row by itself when rows are added to an empty one. Left that
    // way, merely passing through the list would copy the first address into the order.
    dlcbEnderecos_->setCurrentIndex(-1);
}

// ---- the clerk's changes ----------------------------------------------------------------------------

void TfmeEntregaPedido::AlterarEndereco(const std::function<void(TPedidoCabecalho&)>& alteracao) {
    // A change that arrives while the widgets are being filled, or for an order that may not be
    // edited, is dropped without a message.
    if (mostrando_ || !PodeEditar()) return;
    Alterar(alteracao);
}

void TfmeEntregaPedido::SelecionarTipoEntrega(int indice) {
    if (mostrando_ || indice < 0) return;
    const std::string tipo = cboTipoEntrega_->itemData(indice).toString().toStdString();
    // In both cases Mostrar puts the box back on the order's type. Choosing the same type again
    // does not run the rules, so an address corrected by hand is not replaced.
    if (!PodeEditar() || tipo == Cabecalho().TIPO_ENTREGA) {
        Mostrar();
        return;
    }
    DefinirTipoEntrega(tipo);
}

void TfmeEntregaPedido::DefinirTipoEntrega(const std::string& tipo) {
    const TPedidoCabecalho& c = Cabecalho();
    // Own delivery and carrier start from the registered customer's address.
    std::optional<TRegrasEnderecoEntrega::TEnderecoCliente> endereco;
    // The customer's address is read only for types "E" and "T". For another type, or without a
    // registered customer or a connection, the rules get an empty optional.
    if ((tipo == "E" || tipo == "T") && c.CLIENTE_ID && Banco())
        endereco = TRegrasEnderecoEntrega::LerEnderecoCliente(*Banco(), *Transacao(), *c.CLIENTE_ID);
    // The lambda refers to local variables, so the change has to run before AlterarEndereco
    // returns and must not be stored for later.
    AlterarEndereco(
        [this, &tipo, &endereco](TPedidoCabecalho& cab) { Regras().DefinirTipoEntrega(cab, tipo, endereco); });
    Mostrar();
}

std::vector<std::string> TfmeEntregaPedido::DescricoesEnderecos() const {
    std::vector<std::string> r;
    for (const TEnderecoRegistrado& e : enderecos_) r.push_back(e.descricao);
    return r;
}

void TfmeEntregaPedido::SelecionarEndereco(const std::string& descricao) {
    // The first entry wins when a description occurs twice, and an unknown description leaves the
    // choice as it was. Nothing is copied here, so a Mostrar before the list is left goes back to
    // the order's own address.
    for (std::size_t i = 0; i < enderecos_.size(); ++i)
        if (enderecos_[i].descricao == descricao) {
            const QSignalBlocker bloqueio(dlcbEnderecos_);
            dlcbEnderecos_->setCurrentIndex(static_cast<int>(i));
            return;
        }
}

void TfmeEntregaPedido::SairEnderecos() {
    const int i = dlcbEnderecos_->currentIndex();
    if (i < 0 || i >= static_cast<int>(enderecos_.size())) return;
    // The entry is held by value, so the change does not depend on enderecos_ staying the same
    // while the order is altered and shown again.
    const TEnderecoRegistrado e = enderecos_[static_cast<std::size_t>(i)];
    AlterarEndereco([&e](TPedidoCabecalho& c) { CopiarEnderecoSelecionado(c, e); });
}

void TfmeEntregaPedido::SairCep() {
    if (!fmeEndereco1_) return;
    FimDigitacao(fmeEndereco1_->edtCEP);
    const std::string cep = fmeEndereco1_->edtCEP->text().trimmed().toStdString();
    // An unchanged CEP stops here. Looking it up again on each pass through the box could
    // overwrite a street or district corrected by hand.
    if (cep == Cabecalho().ACEP) return;
    // The reason is cleared before the change and read after it, because the look-up inside
    // DefinirCep is what fills it. A reason left from an earlier CEP would otherwise be reported
    // for this one.
    falhaConsultaCep_.clear();
    AlterarEndereco([this, &cep](TPedidoCabecalho& c) { Regras().DefinirCep(c, cep); });
    if (falhaConsultaCep_.empty()) return;
    // The final dots are taken off the copy because the message adds its own: "sem resposta."
    // becomes "sem resposta" before it is put in.
    std::string motivo = falhaConsultaCep_;
    falhaConsultaCep_.clear();
    while (!motivo.empty() && motivo.back() == '.') motivo.pop_back();
    ui::MostrarAviso(
        rtl::Format("Não foi possível consultar o CEP %s no serviço de consulta de CEP: %s.\r\nDigite o "
                    "endereço de entrega.",
                    cep, motivo));
}

void TfmeEntregaPedido::SairLogradouro() {
    if (!fmeEndereco1_) return;
    FimDigitacao(fmeEndereco1_->edtEndereco);
    const std::string rua = fmeEndereco1_->edtEndereco->text().toStdString();
    // Without this test, passing through an untouched street box would run the street rule, which
    // can put the company's state and city in place of those chosen.
    if (rua == Cabecalho().AENDERECO) return;
    AlterarEndereco([this, &rua](TPedidoCabecalho& c) { Regras().DefinirLogradouro(c, rua); });
}

void TfmeEntregaPedido::EscolherCidade() {
    const std::string cidade = fmeEndereco1_->dlcbCidade->currentData().toString().toStdString();
    AlterarEndereco([this, &cidade](TPedidoCabecalho& c) { Regras().DefinirCidade(c, cidade); });
}

void TfmeEntregaPedido::SairTroco() {
    if (mostrando_ || !PodeEditar()) return;
    FimDigitacao(edtVrTrocoPara_);
    TPedidoCabecalho& c = Cabecalho();
    const std::optional<double> valor = Numero(edtVrTrocoPara_);
    // The value is the same, but the text may not be: Mostrar writes a typed 50 again with its two
    // decimals. An empty optional is not taken as unchanged and goes on to ValidarTrocoPara.
    if (valor && *valor == c.VR_TROCO_PARA) {
        Mostrar();
        return;
    }
    // A refusal shows what the order kept.
    Alterar([this, valor](TPedidoCabecalho& cab) { ValidarTrocoPara(cab, valor, editor_.PagamentoAVista()); });
}

void TfmeEntregaPedido::GravarPendentes() {
    if (!PodeEditar()) return;
    if (fmeEndereco1_) {
        // The CEP goes before the street because its rule can fill in the street; applied second,
        // it could replace a street just typed. Boxes not being typed in are passed over, so their
        // rules do not run at every save.
        if (Digitando(fmeEndereco1_->edtCEP)) SairCep();
        if (Digitando(fmeEndereco1_->edtEndereco)) SairLogradouro();
    }
    if (Digitando(edtVrTrocoPara_)) SairTroco();
}

// ---- Ctrl+E, F3 and the buttons -------------------------------------------------------------------

void TfmeEntregaPedido::CicloEnderecos() {
    MostrarPagina();
    // The first press only brings the focus to the delivery type, and copying starts with the next
    // one. A box that is disabled or not visible cannot take the focus, so the walk does not
    // start.
    if (!cboTipoEntrega_->hasFocus()) {
        if (!cboTipoEntrega_->isEnabled() || !cboTipoEntrega_->isVisible()) return;
        cboTipoEntrega_->setFocus();
        ciclo_.Avancar(Cabecalho(), enderecos_, false);
        return;
    }
    if (enderecos_.empty() || !PodeEditar()) return;
    // The position is noted before Avancar moves it, so that the list can show the entry just
    // copied. A position past the end counts as the first: with three addresses, position 1 gives
    // row 1 and position 3 gives row 0.
    const std::size_t atual = ciclo_.posicao >= enderecos_.size() ? 0 : ciclo_.posicao;
    AlterarEndereco([this](TPedidoCabecalho& c) { ciclo_.Avancar(c, enderecos_, true); });
    const QSignalBlocker bloqueio(dlcbEnderecos_);
    // The row is set by position, since a search by content could stop at an earlier entry with
    // the same address.
    dlcbEnderecos_->setCurrentIndex(static_cast<int>(atual));
}

bool TfmeEntregaPedido::TeclaF3(QWidget* foco) {
    // False tells the caller that the key was not used here, as happens with the focus in any
    // other box.
    if (!fmeEndereco1_ || foco != fmeEndereco1_->edtCEP) return false;
    PesquisarCep();
    return true;
}

void TfmeEntregaPedido::PesquisarCep() {
    if (fmeEndereco1_ && PodeEditar()) fmeEndereco1_->spdFindCEPClick();
}

void TfmeEntregaPedido::AdicionarEndereco() {
    TPedidoCabecalho& c = Cabecalho();
    if (c.CLIENTE_ID || !PodeEditar() || !ambiente_.cadastrarEndereco) return;
    std::int32_t id = 0;
    // The dialog hands back the new address through id. A false result ends the method before the
    // order or the list is touched.
    if (!ambiente_.cadastrarEndereco(std::nullopt, id)) return;
    // The registered-address list is read again.
    lido_ = false;
    // lido_ is cleared before this call because the redisplay that follows the change is what
    // reads the list again.
    Alterar([this, id](TPedidoCabecalho& cab) {
        cab.END_ENTREGA_ID = id;
        // The flag is restored on leaving the lambda, also when the loading throws. Left set, it
        // would make every later Regras() treat the clerk's changes as loading.
        const QScopedValueRollback<bool> carregando(carregandoEndereco_, true);
        if (Banco()) CarregarEnderecoEntrega(*Banco(), *Transacao(), cab);
    });
}

void TfmeEntregaPedido::MostrarEnderecoSelecionado() {
    const int i = dlcbEnderecos_->currentIndex();
    // The lower bound covers -1, the index of a list with nothing chosen.
    if (i < 0 || i >= static_cast<int>(enderecos_.size()) || !ambiente_.mostrarInfo) return;
    const TEnderecoRegistrado& e = enderecos_[static_cast<std::size_t>(i)];
    ambiente_.mostrarInfo("Endereço de Entrega: " + e.descricao, TextoEnderecoRegistrado(e));
}

void TfmeEntregaPedido::FocarEndereco() {
    if (!fmeEndereco1_) return MostrarPagina();
    const TPedidoCabecalho& c = Cabecalho();
    forms::TfmeEndereco& f = *fmeEndereco1_;
    // The focus goes to the first field missing, in the order street, number, district, state,
    // city. With a street but number 0 it is the number box, even if the district is empty too.
    // With all of them filled it is the CEP. The casts give the conditional one common pointer
    // type.
    QWidget* caixa = c.AENDERECO.empty() ? f.edtEndereco
                     : c.NNUMERO == 0    ? f.edtNumero
                     : c.ABAIRRO.empty() ? f.edtBairro
                     : c.AUF.empty()     ? static_cast<QWidget*>(f.lkEditUF)
                     : c.ACIDADE.empty() ? static_cast<QWidget*>(f.dlcbCidade)
                                         : f.edtCEP;
    FocarCaixa(caixa);
}

void TfmeEntregaPedido::FocarTroco() { FocarCaixa(edtVrTrocoPara_); }

}  // namespace roderad
