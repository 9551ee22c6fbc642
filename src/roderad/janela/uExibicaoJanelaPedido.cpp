// TExibicaoJanelaPedido: what the order window shows of its editor.
#include "uExibicaoJanelaPedido.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <string>

#include "fmPedidoAuxiliares.h"
#include "fmPedidoControles.h"
#include "forms/frProductThumbnailsView.h"
#include "frCondicoesPedido.h"
#include "frGruposPedido.h"
#include "frItensPedido.h"
#include "frParcelasPedido.h"
#include "frTotaisPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uFormulariosPedido.h"
#include "roderad/pedido/uMesclagemJanelaPedido.h"
#include "rtl/Format.h"
#include "uAcoesItensJanelaPedido.h"
#include "uAmbienteJanelaPedido.h"
#include "uCabecalhoJanelaPedido.h"
#include "uEntregaJanelaPedido.h"
#include "uMenuItensJanelaPedido.h"
#include "uParcelasJanelaPedido.h"
#include "uSenhaVendedorJanelaPedido.h"
#include "uTotaisJanelaPedido.h"
#include "ui/SelectOnEntry.h"

namespace roderad {

using namespace tela_pedido;

TExibicaoJanelaPedido::TExibicaoJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor,
                                             const TAmbienteJanelaPedido& ambiente, bool& mostrando, TAreas areas)
    : janela_(janela), c_(controles), editor_(editor), ambiente_(ambiente), mostrando_(mostrando), areas_(areas) {}

void TExibicaoJanelaPedido::Mostrar() {
    PreencherCabecalho();
    MostrarEntrada();
    MostrarItens();
    MostrarTotais();
    MostrarLimites();
    c_.barraStatus->MostrarSenha(editor_.Parametros().usarSenhaParaVendedor, areas_.senhaVendedor.Exigida());
    const bool alterar = editor_.PodeAlterar() && !editor_.Documento().SomenteLeitura();
    c_.btnLancar->setEnabled(c_.btnLancar->isEnabled() && alterar);
    // A read-only window holds nothing to discard.
    c_.actCancelar->setEnabled((editor_.Documento().CabecalhoEmEdicao() || editor_.Estado().FNovoDocumento) &&
                               !editor_.Documento().SomenteLeitura());
    c_.actAprovar->setEnabled(!editor_.Estado().FNovoDocumento && editor_.Documento().Cabecalho().STATUS == "P");
    areas_.parcelas.Mostrar();
    AtualizarAcoes();
    SincronizarRotulos();
}

void TExibicaoJanelaPedido::MostrarCabecalho() {
    PreencherCabecalho();
    AtualizarAcoes();
}

void TExibicaoJanelaPedido::GuardarTitulo() { tituloBase_ = janela_.windowTitle().toStdString(); }

void TExibicaoJanelaPedido::PreencherCabecalho() {
    mostrando_ = true;
    const auto& c = editor_.Documento().Cabecalho();
    const TFormularioPedido& formulario = editor_.Formulario();
    c_.dbeCliente->setText(c.CLIENTE_ID ? QString::number(*c.CLIENTE_ID) : QString());
    c_.dbeNomeCliente->setText(Q(c.NOMECLIENTE));
    // The pre-sale and the quote let the name be typed while no customer is chosen.
    const bool nomeLivre = formulario.Tipo() == "P" || formulario.Tipo() == "O";
    c_.dbeNomeCliente->setReadOnly(!nomeLivre || c.CLIENTE_ID.has_value());
    c_.dbeVendedor->setText(c.VENDEDOR_ID ? Q(rtl::Format("%.5d", *c.VENDEDOR_ID)) : QString());
    // The list shows the salesperson by nickname (none for a code outside it).
    c_.dlcbVendedor->setCurrentIndex(c.VENDEDOR_ID ? c_.dlcbVendedor->findData(QString::number(*c.VENDEDOR_ID)) : -1);
    areas_.cabecalho.MostrarClientePedido();
    if (const int k = c_.cboIndPres->findData(Q(c.IND_PRES)); k >= 0) c_.cboIndPres->setCurrentIndex(k);
    // The document's number, once the first save gave it one.
    if (tituloBase_.empty()) GuardarTitulo();
    if (c.NUMERO > 0 && editor_.Estado().FNovoDocumento)
        janela_.setWindowTitle(Q(tituloBase_ + rtl::Format(" - Nº %.6d", c.NUMERO)));
    c_.chkDomicilio->setChecked(c.DOMICILIO == "T");
    c_.dbeValidade->setText(QString::number(c.VALIDADE));
    const int i = std::string("NRCX").find(c.FLAG_IMPRESSAO.empty() ? 'N' : c.FLAG_IMPRESSAO[0]);
    c_.rgTipoImpressao->setCurrentIndex(i < 0 || i > 3 ? 0 : i);
    if (c_.memObservacao && c_.memObservacao->toPlainText().toStdString() != c.OBSERVACAO)
        c_.memObservacao->setPlainText(Q(c.OBSERVACAO));
    if (c_.fmeCondicoes) c_.fmeCondicoes->Mostrar(c.CONDICOES_COMERCIALIZACAO);
    mostrando_ = false;
    areas_.entrega.Mostrar();
}

void TExibicaoJanelaPedido::MostrarEntrada() {
    const TEntradaItem& e = editor_.Entrada().Campos();
    const int casasPreco = editor_.Formulario().Aparencia(ambiente_.config).casasPrecoUnitario;
    c_.edtCodigoProduto->setText(Q(e.codigo));
    c_.edtDescricao->setText(Q(e.descricao));
    c_.edtDescrServ->setText(Q(e.descrServ));
    DefinirVisivel(c_.edtDescrServ, e.descrServVisivel);
    // A product not sold in fractions takes a whole quantity: leaving the box
    // with a fraction is refused in words, never read as another number.
    ui::SomenteNumeros(c_.edtQtde, e.qtdeCasas, false,
                       e.qtdeCasas == 0 ? "Este produto é vendido em unidades inteiras" : "");
    c_.edtQtde->setText(Valor(e.qtde, e.qtdeCasas));
    c_.edtUnidade->setText(Q(e.unidade));
    // The unit price takes no more decimals than it shows: a digit past them
    // is refused as it is typed, never dropped when the box is left.
    SoNumeros(c_.edtValorUnit, casasPreco);
    c_.edtValorUnit->setText(Valor(e.valorUnit, casasPreco));
    c_.edtDesconto->setText(Valor(e.desconto, 3));
    c_.edtDesconto->setEnabled(e.descontoHabilitado);
    c_.edtPercIPI->setText(Valor(e.percIPI, 3));
    c_.fmeEstoque->Mostrar(e);
    c_.btnLancar->setEnabled(e.lancarHabilitado || e.produto.has_value());
    if (!e.miniaturas) c_.fmeThumbnails->Limpar();
    c_.barraStatus->MostrarPaineis(e.painel[1], e.painel[2]);
    c_.fmeItens->MostrarRodape();  // the product's last price update
    // A number box being entered keeps its value selected.
    for (QLineEdit* n : {c_.edtQtde, c_.edtValorUnit, c_.edtDesconto, c_.edtPrazoEntrega}) ui::SelectAgainIfEntered(n);
}

void TExibicaoJanelaPedido::MostrarLimites() { c_.fmeLimites->Mostrar(areas_.cabecalho.Regras().limites); }

void TExibicaoJanelaPedido::MostrarItens() { c_.fmeItens->Mostrar(); }

void TExibicaoJanelaPedido::MostrarTotais() {
    const TPainelTotais& t = editor_.Totais().Painel();
    areas_.totais.Painel().Mostrar(t);
    areas_.totais.Painel().MostrarValorEntrada(editor_.Documento().Cabecalho().NVALOR_ENT);
    c_.lblQtdeItens->setText(QString("Itens: %1").arg(t.qtdeItens));
    c_.fmeItens->MostrarRodape();
    c_.lblRodapeTotal->setText(Valor(t.valorLiquido));
    // Every step the window shows passes here: what it changed of an amount
    // the clerk gave is said, the boxes already showing the new values.
    editor_.AnunciarValoresAlterados();
}

void TExibicaoJanelaPedido::MostrarCondicoes(bool visivel) {
    if (c_.fmeCondicoes) c_.fmeCondicoes->Abrir(visivel);
}

void TExibicaoJanelaPedido::AtualizarAcoes() {
    const auto& doc = editor_.Documento();
    const bool alterar = editor_.PodeAlterar() && !doc.SomenteLeitura();
    // A read-only window greys what would change an order: a new one, finalising it.
    c_.actNew->setEnabled(!doc.SomenteLeitura());
    c_.actFinaliza->setEnabled(!doc.SomenteLeitura());
    c_.actInfoPedido->setEnabled(doc.Cabecalho().ID.has_value());
    c_.actMesclar->setEnabled(alterar && MesclagemHabilitada(editor_));
    c_.actFotos->setEnabled(doc.TemItens() || editor_.Entrada().Campos().produto.has_value());
    areas_.menuItens.Atualizar(alterar);
    c_.actCriticaDescTotal->setEnabled(alterar);
    areas_.acoesItens.Atualizar();
}

void TExibicaoJanelaPedido::SincronizarRotulos() {
    for (QLabel* l : janela_.findChildren<QLabel*>())
        if (QWidget* b = l->buddy()) DefinirVisivel(l, !b->isHidden());
}

void TExibicaoJanelaPedido::Focar(const char* campo) {
    const std::string c = campo;
    QWidget* w = c == "qtde"        ? c_.edtQtde
                 : c == "valorUnit" ? c_.edtValorUnit
                 : c == "desconto"  ? c_.edtDesconto
                 : c == "unidade"   ? c_.edtUnidade
                                    : c_.edtCodigoProduto;
    if (w->isEnabled() && w->isVisible()) w->setFocus();
}

void TExibicaoJanelaPedido::FocarCampoDoEditor() {
    // The instalment panel's boxes, else the entry bar's and the totals'.
    TfmeParcelasPedido* parcelas = areas_.parcelas.Painel();
    QWidget* w = parcelas ? parcelas->Caixa(editor_.Foco()) : nullptr;
    switch (w ? TCampoPedido::Nenhum : editor_.Foco()) {
        case TCampoPedido::CodigoProduto:
            w = c_.edtCodigoProduto;
            break;
        case TCampoPedido::DescrServ:
            w = c_.edtDescrServ;
            break;
        case TCampoPedido::Qtde:
            w = c_.edtQtde;
            break;
        case TCampoPedido::ValorUnit:
            w = c_.edtValorUnit;
            break;
        case TCampoPedido::Desconto:
            w = c_.edtDesconto;
            break;
        case TCampoPedido::DescontoSubtotal:
            editor_.Foco() = TCampoPedido::Nenhum;
            areas_.totais.Painel().Focar(TfmeTotaisPedido::TCampo::DescontoSubtotal);
            return;
        case TCampoPedido::Acrescimo:
            editor_.Foco() = TCampoPedido::Nenhum;
            areas_.totais.Painel().Focar(TfmeTotaisPedido::TCampo::Acrescimo);
            return;
        case TCampoPedido::Transportador:
            // The carrier code of the carrier page, when that page shows.
            w = janela_.findChild<QWidget*>("edtTransportador");
            break;
        default:
            break;
    }
    editor_.Foco() = TCampoPedido::Nenhum;
    if (!w || !w->isVisible() || !w->isEnabled()) return;
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
}

}  // namespace roderad
