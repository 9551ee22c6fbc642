/*
 * Shows a modal window that collects one purchase request, stores it and sends it to quotation.
 * Executar builds the window, Preparar fills it from the caller's bundle, and Enviar gives the ok
 * result once all its steps have passed. The chosen type decides whether the product is looked up
 * by its code or described by hand, and produtoCarregado_ records whether a lookup succeeded. The
 * last stored request is kept in idGravado_ and dadosGravados_, so a repeated send can go on with
 * it instead of storing it again. All reads and writes use the database and transaction of the
 * ambiente given.
 */
#include "fmCadSolicitacoesComprasSimplificado.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "brevanto/dmBaseProdutos.h"
#include "db/Colunas.h"
#include "db/Firebird.h"
#include "forms/CustomEdit.h"
#include "forms/fmDlgPesquisaProduto.h"
#include "forms/qvButton.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uPermissoes.h"
#include "purchasing/uEnvioSolicitacaoCompra.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "ui/CaixaDataCalendario.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/LimiteCaixa.h"
#include "ui/dmImageLists.h"

namespace purchasing_telas {

namespace {

// Called before the two pointers are dereferenced for a lookup or a send. The constructor and
// LimitarCaixas test them on their own and skip their reads instead of raising.
void ExigirBanco(const brevanto::TAmbienteCompras& a) {
    if (!a.database || !a.transacao) throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
}

const char* const kInfoPadrao =
    "Atenção! \r\nEsse item atingiu o estoque mínimo. Deseja realizar uma solicitação de compra?";

// Milliseconds are carried over too, so an end of day such as 23:59:59.999 does not lose its last
// fraction.
QDateTime ParaQt(rtl::TDateTime t) {
    int a, m, d, h, n, s, z;
    rtl::DecodeDateTime(t, a, m, d, h, n, s, z);
    return QDateTime(QDate(a, m, d), QTime(h, n, s, z));
}

// Adds the whole days and the fraction of the day: noon contributes 0.5. The date must be valid,
// which Enviar checks before it converts.
rtl::TDateTime DeQt(const QDateTime& q) {
    return rtl::EncodeDate(q.date().year(), q.date().month(), q.date().day()) +
           rtl::EncodeTime(q.time().hour(), q.time().minute(), q.time().second(), q.time().msec());
}

std::string Texto(const QString& s) { return s.toStdString(); }

}  // namespace

// Builds the boxes first, then fills the starting values and lists, and connects the handlers
// last, so the filling does not set them off. It also works without a connection: the unit list
// then holds just "UN" and the boxes keep their fixed lengths.
TfrmCadSolicitacoesComprasSimplificado::TfrmCadSolicitacoesComprasSimplificado(brevanto::TAmbienteCompras ambiente,
                                                                               QWidget* parent)
    : TfrmDlgOkCancelHelpApp(parent), ambiente_(ambiente) {
    setObjectName("frmCadSolicitacoesComprasSimplificado");
    setWindowTitle(QString::fromUtf8("Solicitação de Compra"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    btnAjuda->hide();
    btnOk->setText(QString::fromUtf8("&Sim"));
    btnOk->setToolTip(QString::fromUtf8("Clique aqui ou pressione [Ctrl+Enter]"));
    btnCancela->setText(QString::fromUtf8("&Não"));
    btnCancela->setToolTip(QString::fromUtf8("Clique aqui ou pressione [Esc]"));

    auto* raiz = new QVBoxLayout(pnlConteudo);
    lblInfo = new QLabel(QString::fromUtf8(kInfoPadrao), pnlConteudo);
    lblInfo->setObjectName("lblInfo");
    lblInfo->setWordWrap(true);
    raiz->addWidget(lblInfo);

    // A max of 0 sets no length here; LimitarCaixas later applies the sizes of the columns.
    auto edit = [](QWidget* pai, const char* nome, int max, bool maiusculas) {
        auto* e = new forms::TqvEdit(pai);
        e->setObjectName(nome);
        if (max > 0) e->setMaxLength(max);
        if (maiusculas)
            QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
                // setText moves the cursor to the end, so the position is kept and put back;
                // otherwise typing in the middle of a word would jump. The textEdited signal comes
                // from the user's typing and not from setText, so the handler does not call
                // itself.
                const int pos = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(pos);
            });
        return e;
    };
    // What is typed stays as typed: an impossible date is refused in words,
    // never turned into another one.
    auto dataHora = [](QWidget* pai, const char* nome) {
        auto* e = new ui::TCaixaDataCalendario(QDateTime(), pai);
        e->setObjectName(nome);
        // The Tab key passes over the date boxes; they take the focus by a click, or from Enviar
        // when a date is invalid.
        e->setFocusPolicy(Qt::ClickFocus);
        return e;
    };

    auto* grpSolicitacao = new QGroupBox(QString::fromUtf8("Dados da Solicitação de Compra"), pnlConteudo);
    auto* f1 = new QFormLayout(grpSolicitacao);
    edtDescricao = edit(grpSolicitacao, "edtDescricao", 100, true);
    f1->addRow(QString::fromUtf8("Descrição"), edtDescricao);
    edtDhNecessidade = dataHora(grpSolicitacao, "edtDhNecessidade");
    f1->addRow(QString::fromUtf8("Data/Hora Necessidade"), edtDhNecessidade);
    edtDhLimite = dataHora(grpSolicitacao, "edtDhLimite");
    f1->addRow(QString::fromUtf8("Data/Hora Limite"), edtDhLimite);
    cboTipo = new QComboBox(grpSolicitacao);
    cboTipo->setObjectName("cboTipo");
    f1->addRow(QString::fromUtf8("Tipo"), cboTipo);
    edtNomeSolicitador = edit(grpSolicitacao, "edtNomeSolicitador", 45, true);
    f1->addRow(QString::fromUtf8("Solicitador"), edtNomeSolicitador);
    raiz->addWidget(grpSolicitacao);

    auto* grpProduto = new QGroupBox(QString::fromUtf8("Dados do Produto"), pnlConteudo);
    auto* f2 = new QFormLayout(grpProduto);
    auto* linhaCodigo = new QHBoxLayout();
    edtCodProduto = edit(grpProduto, "edtCodProduto", 14, true);
    spdFindProduto = new QToolButton(grpProduto);
    spdFindProduto->setObjectName("spdFindProduto");
    QImage figura;
    if (ui::ImageLists() && ui::ImageLists()->ImagesDaBarra.GetBitmap(24, figura))
        spdFindProduto->setIcon(QIcon(QPixmap::fromImage(figura)));
    linhaCodigo->addWidget(edtCodProduto);
    linhaCodigo->addWidget(spdFindProduto);
    f2->addRow(QString::fromUtf8("Código"), linhaCodigo);
    edtReferencia = edit(grpProduto, "edtReferencia", 100, true);
    f2->addRow(QString::fromUtf8("Referência"), edtReferencia);
    edtCodBarras = edit(grpProduto, "edtCodBarras", 14, true);
    f2->addRow(QString::fromUtf8("Código de Barras"), edtCodBarras);
    edtDescricaoProduto = edit(grpProduto, "edtDescricaoProduto", 0, true);
    f2->addRow(QString::fromUtf8("Descrição"), edtDescricaoProduto);
    cboUnidade = new QComboBox(grpProduto);
    cboUnidade->setObjectName("cboUnidade");
    f2->addRow(QString::fromUtf8("Unidade"), cboUnidade);
    memDetalhesProduto = new QPlainTextEdit(grpProduto);
    memDetalhesProduto->setObjectName("memDetalhesProduto");
    f2->addRow(QString::fromUtf8("Detalhes"), memDetalhesProduto);
    edtQtde = edit(grpProduto, "edtQtde", 0, false);
    edtQtde->SetEditStyle(ui::esFloat);
    edtQtde->SetAlignment(Qt::AlignRight);
    edtQtde->SetAsFloat(0);
    f2->addRow(QString::fromUtf8("Qtde"), edtQtde);
    raiz->addWidget(grpProduto);

    auto* grpObs = new QGroupBox(QString::fromUtf8("Observações Gerais"), pnlConteudo);
    auto* f3 = new QVBoxLayout(grpObs);
    memObservacoes = new QPlainTextEdit(grpObs);
    memObservacoes->setObjectName("memObservacoes");
    f3->addWidget(new QLabel(QString::fromUtf8("Observações"), grpObs));
    f3->addWidget(memObservacoes);
    raiz->addWidget(grpObs);

    tmrAlerta = new QTimer(this);
    tmrAlerta->setObjectName("tmrAlerta");
    tmrAlerta->setInterval(500);
    connect(tmrAlerta, &QTimer::timeout, this, [this] { AlertaTimer(); });

    produto_ = std::make_unique<brevanto::TBaseProdutos>(ambiente_.database, ambiente_.transacao, false, false);

    // Creation: need date the end of today, limit the end of tomorrow.
    const rtl::TDateTime fimHoje = std::floor(rtl::Now()) + (86399999.0 / 86400000.0);
    edtDhNecessidade->setDateTime(ParaQt(fimHoje));
    edtDhLimite->setDateTime(ParaQt(fimHoje + 1));
    for (const char* t : {"Rotineira", "Emergencial", "Nova"}) cboTipo->addItem(t);
    SelecionarTipo(0);
    // With a configured number of digits the code box takes whole numbers. TipoAlterado sets the
    // same style again when the user comes back from the type "Nova", which switches it to general
    // text.
    if (DigitosCodigo() > 0) {
        edtCodProduto->SetEditStyle(ui::esInteger);
        edtCodProduto->SetDecimalPlaces(DigitosCodigo());
    }
    cboUnidade->clear();
    if (ambiente_.database && ambiente_.transacao) {
        db::Statement st(*ambiente_.database, *ambiente_.transacao,
                         "select um.* from unidades_medida um order by um.unidade ");
        st.Open();
        const int col = st.ColumnIndex("unidade");
        while (st.Fetch()) cboUnidade->addItem(QString::fromStdString(rtl::Trim(st.AsString(col))));
    }
    LimitarCaixas();
    // Covers both an empty table and a missing connection, so there is a unit to choose in either
    // case.
    if (cboUnidade->count() == 0) cboUnidade->addItem("UN");
    if (const int i = cboUnidade->findText("UN"); i >= 0) cboUnidade->setCurrentIndex(i);
    btnCancela->setEnabled(!ambiente_.forcarEnvio);

    // Connected after the first fill, because adding an item to an empty combo box changes its
    // index and would run TipoAlterado too early.
    connect(cboTipo, &QComboBox::currentIndexChanged, this, [this](int) { TipoAlterado(); });
    edtCodProduto->OnExit = [this](forms::TqvCustomEdit&) { CodProdutoExit(); };
    edtCodProduto->OnKeyDown = [this](forms::TqvCustomEdit&, int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_F3) {
            key = 0;
            ui::CallHandler([this] { PesquisarProduto(); });
        }
    };
    connect(spdFindProduto, &QToolButton::clicked, this, [this] { ui::CallHandler([this] { PesquisarProduto(); }); });
    // Leaving the box, once its date is taken (a day picked in its calendar too).
    ui::SetOnExit(edtDhNecessidade, [this] { DhNecessidadeExit(); });
    // The button does not close the window by itself. Enviar sets the result at its end, so a
    // refusal or an unconfirmed question leaves the window open with what was typed.
    btnOk->SetModalResult(ui::mrNone);
    btnOk->OnClick = [this](forms::TqvButton&) { ui::CallHandler([this] { Enviar(); }); };
    edtDescricao->setFocus();
}

// Defined here, where TBaseProdutos is a complete type, as deleting the object held in produto_
// needs it.
TfrmCadSolicitacoesComprasSimplificado::~TfrmCadSolicitacoesComprasSimplificado() = default;

// Every box takes at most what the request's column it fills can store; the
// quantity no more digits than an order item's quantity (a purchase order's
// items are order items).
void TfrmCadSolicitacoesComprasSimplificado::LimitarCaixas() {
    // Without a connection the column sizes cannot be read, and the lengths set in the constructor
    // remain.
    if (!ambiente_.database || !ambiente_.transacao) return;
    db::Database& banco = *ambiente_.database;
    db::Transaction& tx = *ambiente_.transacao;
    auto coluna = [&](const char* nome) { return db::TamanhoColuna(banco, tx, "SOLICITACOES_COMPRAS", nome); };
    const std::pair<QLineEdit*, const char*> caixas[] = {{edtDescricao, "DESCRICAO"},
                                                         {edtNomeSolicitador, "NOME_SOLICITADOR"},
                                                         {edtCodProduto, "CODIGO_PRODUTO"},
                                                         {edtReferencia, "REFERENCIA_PRODUTO"},
                                                         {edtCodBarras, "COD_BARRAS_PRODUTO"},
                                                         {edtDescricaoProduto, "DESCRICAO_PRODUTO"},
                                                         {edtQtde, "QTDE"}};
    for (const auto& [caixa, nome] : caixas) ui::LimitarCaixa(caixa, coluna(nome));
    ui::LimitarCaixa(edtQtde, db::TamanhoColuna(banco, tx, "ITEMSPEDIDO", "QTDE"));
    ui::LimitarTexto(memDetalhesProduto, coluna("DETALHES_PRODUTO").caracteres);
    ui::LimitarTexto(memObservacoes, coluna("OBSERVACOES").caracteres);
}

// Changes the type without running TipoAlterado. A caller that needs the product boxes to follow
// must call that itself, as Preparar does.
void TfrmCadSolicitacoesComprasSimplificado::SelecionarTipo(int indice) {
    const QSignalBlocker bloqueio(cboTipo);
    cboTipo->setCurrentIndex(indice);
}

// The code letter is cut from the displayed text: "Rotineira" gives "R", "Emergencial" gives "E"
// and "Nova" gives "N". Rewording an entry would therefore change the letter sent. With nothing
// selected the result is empty.
std::string TfrmCadSolicitacoesComprasSimplificado::TipoLetra() const {
    const std::string t = Texto(cboTipo->currentText());
    return t.empty() ? std::string() : t.substr(0, 1);
}

// The box is white when it is both active and editable, and grey in the other cases. Read-only is
// applied to line edits; other widgets are just enabled or disabled.
void TfrmCadSolicitacoesComprasSimplificado::Destacar(QWidget* w, bool ativo, bool editavel) {
    w->setEnabled(ativo);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(!editavel);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, ativo && editavel ? Qt::white : QColor(Qt::lightGray));
    // A box that only shows its value keeps its text readable on the grey.
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
    w->setPalette(p);
}

// Swaps which boxes are open. For "N" the code is emptied and locked, the loaded product is
// forgotten, and description, reference and barcode are typed by hand. For the other types the
// code is open and those three are filled by CodProdutoExit. Their texts are not cleared here, so
// after a change of type they stay until they are edited or a code is looked up.
void TfrmCadSolicitacoesComprasSimplificado::TipoAlterado() {
    if (TipoLetra() == "N") {
        edtCodProduto->SetEditStyle(ui::esGeneral);
        edtCodProduto->SetText("");
        Destacar(edtCodProduto, false, false);
        spdFindProduto->setEnabled(false);
        produtoCarregado_ = false;
        for (QWidget* w : {static_cast<QWidget*>(edtDescricaoProduto), static_cast<QWidget*>(edtReferencia),
                           static_cast<QWidget*>(edtCodBarras)})
            Destacar(w, true, true);
    } else {
        if (DigitosCodigo() > 0) {
            edtCodProduto->SetEditStyle(ui::esInteger);
            edtCodProduto->SetDecimalPlaces(DigitosCodigo());
        }
        Destacar(edtCodProduto, true, true);
        spdFindProduto->setEnabled(true);
        for (QWidget* w : {static_cast<QWidget*>(edtDescricaoProduto), static_cast<QWidget*>(edtReferencia),
                           static_cast<QWidget*>(edtCodBarras)})
            Destacar(w, false, false);
    }
}

// Loads the product of the typed code and refills the boxes that depend on it. It runs on leaving
// the code box, after a product search and from Preparar. Both outcomes refill the unit list that
// is cleared here, so it does not end up empty.
void TfrmCadSolicitacoesComprasSimplificado::CodProdutoExit() {
    // Decimals are allowed again first, since the product loaded before may have left the box at
    // whole numbers.
    edtQtde->SetEditStyle(ui::esFloat);
    cboUnidade->clear();
    const std::string codigo = rtl::Trim(edtCodProduto->Text());
    // A blank code counts as no product and is not looked up. Enviar relies on this flag to refuse
    // a request whose type is not "N".
    produtoCarregado_ = !codigo.empty() && produto_->AbrirPorCodigo(codigo);
    if (produtoCarregado_) {
        // A product that is not sold in fractions takes whole quantities.
        if (!produto_->GetVenda_Frac()) edtQtde->SetEditStyle(ui::esInteger);
        edtDescricaoProduto->SetText(produto_->GetADescricao());
        edtReferencia->SetText(produto_->GetAReferencia());
        edtCodBarras->SetText(produto_->GetACodBarras());
        ExigirBanco(ambiente_);
        db::Statement st(*ambiente_.database, *ambiente_.transacao,
                         "select * from produtos_unidades pu where pu.acodproduto = :codigo_produto order by pu.id");
        st.SetParam("codigo_produto", rtl::Variant(produto_->GetACodProduto()));
        st.Open();
        const int col = st.ColumnIndex("unidade");
        while (st.Fetch()) cboUnidade->addItem(QString::fromStdString(rtl::Trim(st.AsString(col))));
        // The product's first unit is the one chosen: the quotation asks for
        // the product in it, so request and quotation line state one amount.
        if (cboUnidade->count() == 0) cboUnidade->addItem("UN");
        cboUnidade->setCurrentIndex(0);
        // A quantity typed that the box refuses stays for its own refusal.
        if (edtQtde->Recusa().empty() && edtQtde->GetAsFloat() <= 0) edtQtde->SetAsFloat(1);
    } else {
        // The texts of the product loaded before must not stay beside a code that was not found.
        // The code itself is left in its box to be corrected.
        edtReferencia->SetText("");
        edtCodBarras->SetText("");
        edtDescricaoProduto->SetText("");
        cboUnidade->addItem("UN");
        cboUnidade->setCurrentIndex(0);
        edtQtde->SetAsFloat(1);
    }
}

void TfrmCadSolicitacoesComprasSimplificado::DhNecessidadeExit() {
    // An invalid date cannot be compared, so both boxes stay as they are; Enviar refuses it later.
    if (!edtDhNecessidade->dateTime().isValid() || !edtDhLimite->dateTime().isValid()) return;
    // Moves the limit forward and never the need date back. With a limit of 11 March, a need date
    // of 15 March makes the limit 15 March at the same time, while a need date of 9 March changes
    // nothing.
    if (edtDhNecessidade->dateTime() > edtDhLimite->dateTime()) edtDhLimite->setDateTime(edtDhNecessidade->dateTime());
}

// Switches the text between red and dark red on each tick, twice a second. Preparar sets red
// before starting the timer, so the first tick shows the dark tone.
void TfrmCadSolicitacoesComprasSimplificado::AlertaTimer() {
    QPalette p = lblInfo->palette();
    const QColor atual = p.color(QPalette::WindowText);
    p.setColor(QPalette::WindowText, atual == QColor(Qt::red) ? QColor(128, 0, 0) : QColor(Qt::red));
    lblInfo->setPalette(p);
}

void TfrmCadSolicitacoesComprasSimplificado::PesquisarProduto() {
    // The permission is checked before the dialog opens, so a user without it sees no product
    // list.
    if (!core::TPermissoes::PodeConsultar(ambiente_.permissoes, "PRODUTOS"))
        throw core::ESecurityError("Acesso negado");
    std::shared_ptr<core::IBundle> resultado;
    if (forms::TfrmDlgPesquisaProduto::Pesquisar(resultado, 0x2 | 0x8) && resultado) {
        edtCodProduto->SetText(resultado->GetStringDef("codigo", ""));
        // Putting the text in the box does not load the product, so the exit handler is called
        // directly.
        CodProdutoExit();
    }
}

// Checks the boxes, gathers their data, then either resumes the stored request or stores a new
// one, and finally sends it to quotation. An exception or an early return skips the last line, so
// the window stays open for another try.
void TfrmCadSolicitacoesComprasSimplificado::Enviar() {
    ExigirBanco(ambiente_);
    // A date box that holds no date sends nothing.
    for (ui::TCaixaDataCalendario* caixa : {edtDhNecessidade, edtDhLimite}) {
        if (caixa->dateTime().isValid()) continue;
        caixa->setFocus();
        ui::MostrarDataInvalida();
        return;
    }
    // A quantity or a product code the box refuses (letters, more digits
    // than its column) is refused in words before anything is read, never
    // sent as another number.
    edtQtde->Conferir();
    edtCodProduto->Conferir();
    brevanto::TDadosSolicitacaoCompra d;
    d.descricao = edtDescricao->Text();
    d.dhNecessidade = DeQt(edtDhNecessidade->dateTime());
    d.dhLimite = DeQt(edtDhLimite->dateTime());
    d.nomeSolicitador = edtNomeSolicitador->Text();
    d.tipo = TipoLetra();
    d.observacoes = Texto(memObservacoes->toPlainText());
    d.unidade = Texto(cboUnidade->currentText());
    d.qtde = edtQtde->GetAsFloat();
    d.codigoProduto = edtCodProduto->Text();
    d.referenciaProduto = edtReferencia->Text();
    d.codBarrasProduto = edtCodBarras->Text();
    d.descricaoProduto = edtDescricaoProduto->Text();
    d.detalhesProduto = Texto(memDetalhesProduto->toPlainText());
    d.manterUnidade = true;
    // True when an earlier send stored the request but did not reach the end, and the window still
    // gives the same data. The validations and the confirmation are then skipped, as they passed
    // before that request was stored. A difference in the compared data leads to the other branch
    // and a new request.
    if (idGravado_ != 0 && d == dadosGravados_) {
        // The stored request as the window still shows it: only its approval
        // and quotation are retried.
        brevanto::AprovarSolicitacaoAutomatica(idGravado_, dadosGravados_.tipo, ambiente_.config, *ambiente_.database,
                                               *ambiente_.transacao);
    } else {
        // Types other than "N" need a product found by its code; "N" describes one by hand and
        // passes without a lookup.
        if (!produtoCarregado_ && d.tipo != "N")
            throw core::EValidationError("Informe um produto válido e tente novamente");
        // The validations come before the question, so the user confirms data that has already
        // passed them.
        brevanto::ValidarDadosSolicitacao(d, produtoCarregado_, *ambiente_.database, *ambiente_.transacao);
        // Another unit than the quotation's: the same goods, or nothing is sent.
        brevanto::ValidarQtdeCotacao(d, ambiente_.config, *ambiente_.database, *ambiente_.transacao);
        if (rtl::Trim(d.nomeSolicitador).empty()) {
            edtNomeSolicitador->setFocus();
            throw core::EValidationError("Informe o nome do solicitante e tente novamente");
        }
        // After a refused quotation the stored request stays as it was: what
        // the window shows now is another request.
        const std::string pergunta = idGravado_ == 0
                                         ? std::string("Confirma o envio da solicitação de compra?")
                                         : rtl::Format(
                                               "A solicitação de compra %d continua gravada como estava. Confirma o "
                                               "envio de uma nova solicitação de compra com os dados da janela?",
                                               idGravado_);
        // Answering no returns before anything is written, and an earlier stored request stays
        // remembered.
        if (!ui::ConfirmarSimNao(pergunta, "Solicitação de Compra")) return;
        // Number and data are remembered together, before the quotation is tried. If the quotation
        // raises, the next Enviar finds them and does not store the request twice. If the storing
        // itself raises, both keep their earlier values.
        idGravado_ = brevanto::GravarSolicitacaoCompra(d, ambiente_.config, *ambiente_.database, *ambiente_.transacao);
        dadosGravados_ = d;
    }
    // The quotation gets the stored request's product, requester and quantity.
    brevanto::EnviarSolicitacaoGravadaParaCotacao(idGravado_, dadosGravados_, ambiente_.config, *ambiente_.database,
                                                  *ambiente_.transacao);
    SetModalResult(ui::mrOk);
}

// Fills the window from the bundle, which must not be null. With a product code the window is tied
// to that product and offers two types; without one it starts as "Nova" with the product described
// by hand.
void TfrmCadSolicitacoesComprasSimplificado::Preparar(const std::shared_ptr<core::IBundle>& p) {
    // This writes to the caller's own bundle, which is shared, so the added quantity is visible
    // there afterwards.
    if (!p->ContainsKey("produto_qtde")) p->SetFloat("produto_qtde", 1);
    tmrAlerta->stop();
    if (p->ContainsKey("alerta_vermelho") && p->GetBoolean("alerta_vermelho")) {
        QPalette pal = lblInfo->palette();
        pal.setColor(QPalette::WindowText, Qt::red);
        lblInfo->setPalette(pal);
        tmrAlerta->start();
    }
    Destacar(edtNomeSolicitador, true, true);
    Destacar(edtCodProduto, true, true);
    {
        // Clearing and filling the list changes its index several times. The signals are blocked
        // so TipoAlterado does not run on these passing states; both paths below call it once the
        // type is final.
        const QSignalBlocker bloqueio(cboTipo);
        cboTipo->clear();
        for (const char* t : {"Rotineira", "Emergencial", "Nova"}) cboTipo->addItem(t);
        cboTipo->setCurrentIndex(0);
    }
    const std::string msg = p->GetStringDef("msg", "");
    if (!rtl::Trim(msg).empty()) lblInfo->setText(QString::fromStdString(msg));
    edtDescricao->SetText("SOLICITAÇÃO PARA REPOSIÇÃO DE ESTOQUE");
    // Set before the product is looked up: CodProdutoExit keeps a positive quantity when the code
    // is found and puts 1 when it is not.
    edtQtde->SetAsFloat(p->GetFloatDef("produto_qtde", 1));
    const std::string solicitador = p->GetStringDef("nome_solicitador", "");
    // A requester given by the caller is locked. Otherwise the box stays open, and Enviar insists
    // on a name.
    if (!rtl::Trim(solicitador).empty()) {
        edtNomeSolicitador->SetText(solicitador);
        Destacar(edtNomeSolicitador, false, false);
    }
    if (p->ContainsKey("produto_codigo") && !rtl::Trim(p->GetString("produto_codigo")).empty()) {
        edtCodProduto->SetText(p->GetString("produto_codigo"));
        CodProdutoExit();
        {
            const QSignalBlocker bloqueio(cboTipo);
            // "Nova" is left out here because the product comes with a code, and that type would
            // empty the code box.
            cboTipo->clear();
            for (const char* t : {"Rotineira", "Emergencial"}) cboTipo->addItem(t);
            cboTipo->setCurrentIndex(0);
        }
        // Must run before the code box and the search button are locked below, because for these
        // types it enables both again.
        TipoAlterado();
        // A product given by the caller stays as given.
        Destacar(edtCodProduto, false, false);
        spdFindProduto->setEnabled(false);
        return;
    }
    // Index 2 is "Nova" in the list filled above. The change is made with signals blocked, so
    // TipoAlterado has to be called explicitly to open the product boxes.
    SelecionarTipo(2);
    TipoAlterado();
    for (auto [chave, e] :
         {std::pair{"produto_descricao", edtDescricaoProduto}, std::pair{"produto_referencia", edtReferencia},
          std::pair{"produto_cod_barras", edtCodBarras}}) {
        const std::string v = p->GetStringDef(chave, "");
        // A missing or blank value leaves the box as it is.
        if (!rtl::Trim(v).empty()) e->SetText(v);
    }
    std::string unidade = p->GetStringDef("produto_unidade", "");
    if (rtl::Trim(unidade).empty()) unidade = "UN";
    // The list still holds the registered units read by the constructor, as no product was looked
    // up on this path. findText compares the whole text with its case, so "un" does not match
    // "UN".
    const int i = cboUnidade->findText(QString::fromStdString(unidade));
    if (i >= 0)
        cboUnidade->setCurrentIndex(i);
    else {
        // A unit that is not in the list is added at its end and chosen: after CX, KG and UN,
        // "ROLO" takes index 3.
        cboUnidade->addItem(QString::fromStdString(unidade));
        cboUnidade->setCurrentIndex(cboUnidade->count() - 1);
    }
}

bool TfrmCadSolicitacoesComprasSimplificado::Executar(const brevanto::TAmbienteCompras& ambiente,
                                                      const std::shared_ptr<core::IBundle>& parametros) {
    TfrmCadSolicitacoesComprasSimplificado frm(ambiente);
    frm.Preparar(parametros);
    // True when Enviar reached its end. False also covers a window closed after a request was
    // stored but its quotation did not go through.
    return ui::ExecDialog(frm) == ui::mrOk;
}

}  // namespace purchasing_telas
