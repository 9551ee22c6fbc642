// TEntradaJanelaPedido: the order window's entry bar.
#include "uEntradaJanelaPedido.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "brevanto/uExceptionsApp.h"
#include "fmPedidoAuxiliares.h"
#include "fmPedidoControles.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uFormulariosPedido.h"
#include "rtl/StrUtils.h"
#include "ui/FocusExit.h"

namespace roderad {

using namespace tela_pedido;

TEntradaJanelaPedido::TEntradaJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor,
                                           TServicos servicos)
    : janela_(janela),
      c_(controles),
      editor_(editor),
      formulario_(editor.Formulario()),
      servicos_(std::move(servicos)) {}

void TEntradaJanelaPedido::IrParaParcelas(QWidget& caixa) {
    indoParaParcelas_ = true;
    caixa.setFocus(Qt::TabFocusReason);
    indoParaParcelas_ = false;
}

void TEntradaJanelaPedido::LigarCaixas() {
    ui::SetOnEnter(c_.edtCodigoProduto, [this] { editor_.Entrada().EntrarCodigoProduto(); });
    ui::SetOnExit(c_.edtCodigoProduto, [this] { SairCodigoProduto(); });
    QObject::connect(c_.edtCodigoProduto, &QLineEdit::textEdited, &janela_, [this](const QString& t) {
        if (t.trimmed().isEmpty()) EsquecerProduto();
    });
    ui::SetOnExit(c_.edtQtde, [this] { SairQuantidade(); });
    ui::SetOnEnter(c_.edtValorUnit, [this] {
        LerEntrada();
        editor_.Entrada().EntrarPrecoUnitario();
        servicos_.mostrarEntrada();
    });
    ui::SetOnExit(c_.edtValorUnit, [this] { SairPrecoUnitario(); });
    ui::SetOnExit(c_.edtPrazoEntrega, [this] { LerPrazoEntrega(); });
}

void TEntradaJanelaPedido::SairCodigoProduto() {
    LerEntrada();
    QWidget* transportador = janela_.findChild<QWidget*>("edtTransportador");
    editor_.TransportadorFocavel() = transportador && transportador->isVisible() && transportador->isEnabled();
    editor_.BancoFocavel() = servicos_.bancoFocavel();
    // Leaving an empty code looks nothing up; it leaves the entry bar.
    if (rtl::Trim(editor_.Entrada().Campos().codigo).empty()) {
        EsquecerProduto();
        editor_.Foco() = editor_.TransportadorFocavel() ? TCampoPedido::Transportador
                         : editor_.BancoFocavel()       ? TCampoPedido::Banco
                                                        : TCampoPedido::Nenhum;
        SairEntradaVazia();
        return;
    }
    // Where the lookup sends the focus, this lookup says (not one before it).
    editor_.Foco() = TCampoPedido::Nenhum;
    try {
        editor_.Entrada().SairCodigoProduto();
    } catch (...) {
        servicos_.mostrarEntrada();
        throw;
    }
    servicos_.mostrar();
    if (editor_.Entrada().Campos().descrServVisivel) c_.edtDescrServ->setFocus();
    SairEntradaVazia();
    // The photos of a product whose code was typed (a product chosen in the search brings none).
    if (editor_.Entrada().Campos().miniaturas && editor_.Entrada().Campos().produto)
        servicos_.carregarMiniaturas(editor_.Entrada().Campos().produto->productId);
}

// The code box emptied: the entry bar no longer shows the product it held
// (its description, price, unit, discount, stock and note).
void TEntradaJanelaPedido::EsquecerProduto() {
    TEntradaItem& e = editor_.Entrada().Campos();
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
    servicos_.mostrarEntrada();
}

void TEntradaJanelaPedido::SairEntradaVazia() {
    const TCampoPedido foco = editor_.Foco();
    if (foco != TCampoPedido::Transportador && foco != TCampoPedido::Banco) {
        if (foco != TCampoPedido::Nenhum) servicos_.focarCampoDoEditor();
        return;
    }
    // The jump is for going on with the keyboard into the rest of the entry
    // bar: a click elsewhere, going back, or Enter on "0" towards the
    // instalments keep their way.
    QWidget* destino = QApplication::focusWidget();
    const bool naBarra = destino == c_.edtDescricao || destino == c_.edtDescrServ || destino == c_.edtQtde ||
                         destino == c_.edtUnidade || destino == c_.edtValorUnit || destino == c_.edtDesconto ||
                         destino == c_.edtPercIPI || destino == c_.edtPrazoEntrega || destino == c_.edtCodSubst ||
                         destino == c_.btnLancar;
    if (indoParaParcelas_ || !naBarra || QApplication::mouseButtons() != Qt::NoButton) {
        editor_.Foco() = TCampoPedido::Nenhum;
        return;
    }
    servicos_.focarCampoDoEditor();
}

void TEntradaJanelaPedido::SairQuantidade() {
    LerEntrada();
    editor_.Entrada().SairQuantidade();
    servicos_.mostrarEntrada();
}

void TEntradaJanelaPedido::SairPrecoUnitario() {
    LerEntrada();
    editor_.Entrada().SairPrecoUnitario();
    servicos_.mostrarEntrada();
}

void TEntradaJanelaPedido::Lancar() {
    if (editor_.Documento().SomenteLeitura())
        throw app::EValidationError("Não é possivel adicionar itens. Pedido somente leitura");
    // Every posted item saves the header: an approved quote refuses it.
    formulario_.AntesGravarCabecalho(editor_.Documento().Cabecalho(), editor_.Estado().FFechando);
    LerEntrada();
    if (editor_.Entrada().Campos().produto) {
        TFormularioPedido::TEntradaValidacao v;
        v.valorUnit = editor_.Entrada().Campos().valorUnit;
        v.qtde = editor_.Entrada().Campos().qtde;
        v.desconto = editor_.Entrada().Campos().desconto;
        v.unidade = editor_.Entrada().Campos().unidade;
        v.codigo = editor_.Entrada().Campos().codigo;
        v.focar = [this](const char* campo) { servicos_.focar(campo); };
        formulario_.ValidarItem(v, *editor_.Entrada().Campos().produto);
    }
    // The quote's delivery term and substitute code go with the item; a term
    // out of its range stops the posting at its box.
    const std::int32_t prazo = formulario_.Tipo() == "O" ? LerPrazoEntrega() : 0;
    const std::string subst = Texto(c_.edtCodSubst);
    const std::int32_t antes = editor_.Documento().MaiorItemId();
    // The box a refusal names, this post says (not a lookup before it).
    editor_.Foco() = TCampoPedido::Nenhum;
    try {
        editor_.Lancamento().Lancar();
    } catch (...) {
        // A failed post keeps what was typed (the editor keeps its entry); a
        // save refused for a delivery box shows that box, a post refused for
        // a box of the entry bar (a quantity or a price past its bound) that box.
        servicos_.mostrar();
        if (!servicos_.focarEntrega() && editor_.Foco() != TCampoPedido::Nenhum) servicos_.focarCampoDoEditor();
        throw;
    }
    if (formulario_.Tipo() == "O") {
        for (auto& l : editor_.Documento().LinhasItens())
            if (!l.Excluida() && l.atual.ITEM_ID > antes && (prazo != 0 || !subst.empty())) {
                l.atual.PRAZO_ENTREGA = prazo;
                l.atual.DESC_PRAZO_ENTREGA = TEditorItens::DescricaoPrazoEntrega(prazo);
                l.atual.COD_SUBSTITUIDO = subst;
                l.MarcarAlterada();
                editor_.Salvar();
            }
        c_.edtPrazoEntrega->setText("0");
        c_.edtCodSubst->clear();
    }
    servicos_.mostrar();
    c_.edtCodigoProduto->setFocus();
}

std::int32_t TEntradaJanelaPedido::LerPrazoEntrega() {
    try {
        return TEditorItens::PrazoEntregaDigitado(Texto(c_.edtPrazoEntrega));
    } catch (...) {
        c_.edtPrazoEntrega->setFocus();
        c_.edtPrazoEntrega->selectAll();
        throw;
    }
}

// Every number box is read before anything is written into the entry: a
// text one of them refuses (Numero) leaves the editor's entry as it was.
void TEntradaJanelaPedido::LerEntrada() {
    const double qtde = Numero(c_.edtQtde);
    const double valorUnit = Numero(c_.edtValorUnit);
    const double desconto = Numero(c_.edtDesconto);
    TEntradaItem& e = editor_.Entrada().Campos();
    e.codigo = Texto(c_.edtCodigoProduto);
    e.descrServ = Texto(c_.edtDescrServ);
    e.qtde = qtde;
    e.valorUnit = valorUnit;
    e.desconto = desconto;
}

void TEntradaJanelaPedido::EnterLancar() {
    // Leaving the typed box runs its checks; the item is posted only when the
    // focus could leave it.
    c_.btnLancar->setFocus(Qt::OtherFocusReason);
    if (QApplication::focusWidget() != c_.btnLancar) return;
    Lancar();
}

}  // namespace roderad
