/*
 * Carries out the work the delivery pages have in common: changing the order header, refreshing
 * the page afterwards, asking for a supplier and moving the focus. A change goes through Alterar,
 * which puts the header into editing, runs the page's callable on it, shows the page again and
 * emits Alterado. Box texts are set through DefinirTexto, which respects a "digitando" mark kept
 * as a property on the box itself. DigitacaoAoSair arranges for typing to set that mark, and until
 * FimDigitacao clears it DefinirTexto does not replace the typed text.
 */
#include "brevanto/dmConnection.h"
#include "roderad/pedido/uDocumentoPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uEntregaPedido.h"

#include "frPainelEntregaPedido.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include "rtl/Format.h"
#include "ui/LimiteCaixa.h"

namespace roderad {

TPainelEntregaPedido::TPainelEntregaPedido(TEditorPedido& editor, const TAmbienteEntregaPedido& ambiente,
                                           QWidget* parent)
    : QWidget(parent), editor_(editor), ambiente_(ambiente) {}

bool TPainelEntregaPedido::TeclaF3(QWidget*) { return false; }

QComboBox* TPainelEntregaPedido::CriarLista(QWidget* pai, const char* nome, const std::vector<TOpcaoEntrega>& opcoes,
                                            int caracteres, int caracteresLista) {
    auto* lista = new QComboBox(pai);
    lista->setObjectName(nome);
    for (const TOpcaoEntrega& o : opcoes)
        lista->addItem(QString::fromStdString(o.texto), QString::fromStdString(o.codigo));
    lista->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lista->setMinimumContentsLength(caracteres);
    // The drop-down is a widget of its own, so its width is set apart from the box, in pixels
    // estimated from the font's average character width.
    if (caracteresLista > 0) lista->view()->setMinimumWidth(lista->fontMetrics().averageCharWidth() * caracteresLista);
    return lista;
}

QLabel* TPainelEntregaPedido::Rotulo(const char* texto, QWidget* caixa) {
    auto* l = new QLabel(QString::fromUtf8(texto), this);
    l->setBuddy(caixa);
    return l;
}

TPedidoCabecalho& TPainelEntregaPedido::Cabecalho() { return editor_.Documento().Cabecalho(); }

void TPainelEntregaPedido::Editar() { editor_.Documento().EditarCabecalho(); }

void TPainelEntregaPedido::Alterar(const std::function<void(TPedidoCabecalho& cabecalho)>& alteracao) {
    Editar();
    try {
        alteracao(Cabecalho());
    } catch (...) {
        // The callable may have changed some fields before it raised, and nothing is rolled back
        // here, so the page and the window are refreshed before the error passes on.
        Mostrar();
        Q_EMIT Alterado();
        throw;
    }
    Mostrar();
    Q_EMIT Alterado();
}

std::optional<std::int32_t> TPainelEntregaPedido::PesquisarFornecedor(bool transportadores) {
    // The permission is checked before the search is looked for. A missing permission callback
    // counts as not allowed.
    VerificarPermissaoPesquisaFornecedor(editor_.Estado().FNovoDocumento && !Cabecalho().ID,
                                         ambiente_.podeConsultarFornecedores && ambiente_.podeConsultarFornecedores());
    if (!ambiente_.pesquisarFornecedor) return std::nullopt;
    return ambiente_.pesquisarFornecedor(transportadores);
}

bool TPainelEntregaPedido::PodeEditar() const { return editor_.PodeAlterar() && !editor_.Documento().SomenteLeitura(); }

void TPainelEntregaPedido::MostrarPagina() {
    // The page is the child of the page control's stack that holds this panel.
    for (QWidget* w = this; w && w->parentWidget(); w = w->parentWidget()) {
        auto* pilha = qobject_cast<QStackedWidget*>(w->parentWidget());
        // A stack that does not belong to a QTabWidget is passed over and the climb goes on, so a
        // panel inside a nested stack still finds its page.
        if (!pilha) continue;
        if (auto* paginas = qobject_cast<QTabWidget*>(pilha->parentWidget())) {
            paginas->setCurrentWidget(w);
            return;
        }
    }
}

void TPainelEntregaPedido::FocarCaixa(QWidget* caixa) {
    // The page comes to the front even when the box is missing or disabled; only the focus is left
    // out then.
    MostrarPagina();
    if (!caixa || !caixa->isEnabled()) return;
    caixa->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(caixa)) e->selectAll();
}

db::Database* TPainelEntregaPedido::Banco() const {
    return ambiente_.conexao ? &ambiente_.conexao->Database() : nullptr;
}

db::Transaction* TPainelEntregaPedido::Transacao() const {
    return ambiente_.conexao ? &ambiente_.conexao->Transaction() : nullptr;
}

std::optional<double> TPainelEntregaPedido::Numero(const QLineEdit* caixa) { return ui::NumeroDaCaixa(caixa); }

std::optional<std::int32_t> TPainelEntregaPedido::Codigo(const QLineEdit* caixa) {
    int v = 0;
    // " 15 " gives 15; "0", "-3" and an empty box give no code.
    if (!rtl::TryStrToInt(caixa->text().trimmed().toStdString(), v) || v <= 0) return std::nullopt;
    return v;
}

void TPainelEntregaPedido::DefinirTexto(QLineEdit* caixa, const std::string& texto) {
    if (Digitando(caixa)) return;
    const QString q = QString::fromStdString(texto);
    // An equal text is not set again, because setText would move the cursor and drop the
    // selection.
    if (caixa->text() == q) return;
    const QSignalBlocker bloqueio(caixa);
    caixa->setText(q);
}

namespace {
constexpr char kDigitando[] = "digitando";
}

void TPainelEntregaPedido::DigitacaoAoSair(QLineEdit* caixa) {
    // textEdited comes only from the user's editing, not from setText, so showing the order does
    // not mark the box.
    connect(caixa, &QLineEdit::textEdited, this, [caixa] { caixa->setProperty(kDigitando, true); });
}

bool TPainelEntregaPedido::Digitando(const QLineEdit* caixa) { return caixa->property(kDigitando).toBool(); }

void TPainelEntregaPedido::FimDigitacao(QLineEdit* caixa) { caixa->setProperty(kDigitando, false); }

}  // namespace roderad
