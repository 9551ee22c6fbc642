// TFotosJanelaPedido: the photos and the store stock of a product in the order window.
#include "uFotosJanelaPedido.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QWidget>

#include "brevanto/uExceptionsApp.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uProductImagesIntf.h"
#include "fmPedidoAuxiliares.h"
#include "fmPedidoControles.h"
#include "forms/fmDlgProductImageView.h"
#include "forms/frEstoqueLojas.h"
#include "forms/frProductThumbnailsView.h"
#include "frItensPedido.h"
#include "ov_api/uExceptions.h"
#include "roderad/pedido/uEditorPedido.h"
#include "rtl/StrUtils.h"
#include "uAmbienteJanelaPedido.h"
#include "ui/DialogService.h"

namespace roderad {

using namespace tela_pedido;

// Answers stock and photo requests for one product, chosen anew at each request by
// ProdutoParaConsulta from the grid's current item or the entry bar. Stock requests pass the code
// to ConsultarEstoqueLojas; photo requests build a TProductImageData in DadosImagemProduto and
// hand it to the viewer or the thumbnails. CriarMiniaturas has to run before thumbnails are loaded
// or their cache is cleared, since both use c_.fmeThumbnails without a test. The grid comes
// through a function called at the moment of use, and cursorMiniaturas_ pairs the wait cursor with
// its restoration.
TFotosJanelaPedido::TFotosJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor,
                                       const TAmbienteJanelaPedido& ambiente, std::function<TfmeItensPedido&()> itens)
    : janela_(janela), c_(controles), editor_(editor), ambiente_(ambiente), itens_(std::move(itens)) {}

void TFotosJanelaPedido::PaginaEstoqueMostrada() {
    ui::CallHandler([this] {
        bool daGrade = false;
        const std::string codigo = ProdutoParaConsulta(daGrade, true);
        // An empty code ends quietly here, because the user just turned to the page;
        // ExecutarEstoqueLojas, an explicit command, reports the same case.
        if (!codigo.empty()) ConsultarEstoqueLojas(codigo);
    });
}

std::string TFotosJanelaPedido::ProdutoParaConsulta(bool& daGrade, bool linhaSemEntrada) {
    // With the focus outside the grid, no product in the entry bar and 3 rows in the grid,
    // linhaSemEntrada true gives daGrade true; with it false the entry bar is used and the code
    // comes back empty.
    daGrade =
        itens_().TemFoco() || (linhaSemEntrada && !editor_.Entrada().Campos().produto && itens_().QtdeLinhas() > 0);
    if (!daGrade)
        return editor_.Entrada().Campos().produto ? editor_.Entrada().Campos().produto->codigo : std::string();
    // A current item that the document does not hold gives an empty code while daGrade stays true,
    // which is how callers tell a grid without a selection from an empty entry bar.
    const auto* item = editor_.Documento().LocalizarItem(itens_().ItemAtual());
    return item ? item->atual.PRODUTO_ID : std::string();
}

void TFotosJanelaPedido::ExecutarEstoqueLojas() {
    bool daGrade = false;
    const std::string codigo = ProdutoParaConsulta(daGrade, true);
    if (daGrade && codigo.empty()) {
        ui::ShowMessageBox("Não foi selecionado nenhum item para realizar a consulta do estoque nas lojas",
                           "Consultar estoque das lojas", ui::MsgIcon::Information, ui::mbOk);
        return;
    }
    if (codigo.empty()) throw app::EValidationError("Informe um produto válido e tente novamente");
    ConsultarEstoqueLojas(codigo);
}

void TFotosJanelaPedido::ConsultarEstoqueLojas(const std::string& codigo) {
    {
        // Showing the page here asks nothing more of it.
        const QSignalBlocker bloqueio(c_.pgcEntrega);
        c_.pgcEntrega->setCurrentWidget(c_.tsEstoqueLojas);
    }
    // A query supplied by the surroundings replaces the frame altogether: the page is shown, but
    // fmeEstoqueLojas is not created.
    if (ambiente_.consultarEstoqueLojas) {
        ambiente_.consultarEstoqueLojas(codigo);
        return;
    }
    // The frame (and its model, which asks the other stores) is made on the first query.
    if (!c_.fmeEstoqueLojas) {
        c_.fmeEstoqueLojas =
            new forms::TfmeEstoqueLojas(c_.tsEstoqueLojas, forms::TfmeEstoqueLojas::TDisposicao::Lateral);
        c_.tsEstoqueLojas->layout()->addWidget(c_.fmeEstoqueLojas);
    }
    c_.fmeEstoqueLojas->ConsultarProduto(codigo);
}

void TFotosJanelaPedido::ExecutarFotos() {
    bool daGrade = false;
    // linhaSemEntrada keeps its default of false, so an unfocused grid never supplies the product
    // for the photos, unlike the stock query.
    const std::string codigo = ProdutoParaConsulta(daGrade);
    if (daGrade && codigo.empty()) return;
    if (!daGrade && !editor_.Entrada().Campos().produto)
        throw app::EValidationError("Informe um produto válido e tente novamente");
    const brevanto::TProductImageData d = DadosImagemProduto();
    // The grid item's product no longer found: its fields came back empty.
    if (daGrade && d.codigo.empty()) throw core::ERecNotFoundError("Erro: Produto não encontrado.");
    if (ambiente_.visualizarFotos)
        ambiente_.visualizarFotos(d, 1);
    else
        forms::TfrmDlgProductImageView::Mostrar(d, 1);
}

void TFotosJanelaPedido::RestaurarCursorMiniaturas() {
    // Qt keeps override cursors on a stack, so a restore without a matching set could remove one
    // that other code put there. The flag lets this be called repeatedly with one restore per
    // load.
    if (!cursorMiniaturas_) return;
    cursorMiniaturas_ = false;
    QApplication::restoreOverrideCursor();
}

brevanto::TProductImageData TFotosJanelaPedido::DadosImagemProduto() {
    brevanto::TProductImageData d;
    d.codIdentServidorFotos = ambiente_.codIdentServidorFotos;
    bool daGrade = false;
    const std::string codigo = ProdutoParaConsulta(daGrade);
    std::optional<TProdutoPedido> produto;
    if (daGrade) {
        // A grid item holds just the product's code, so the product is read again through it; the
        // entry bar already has the whole product. Without a products object, or with an empty
        // code, produto stays unset.
        if (!codigo.empty() && editor_.Ambiente().produtos) produto = editor_.Ambiente().produtos->Abrir(codigo);
    } else {
        produto = editor_.Entrada().Campos().produto;
    }
    if (!produto) return d;  // every field left empty
    d.codigo = produto->codigo;
    d.descricao = produto->descricao;
    d.referencia = produto->referencia;
    d.codigoBarras = produto->codBarras;
    d.preco = produto->precos[1];
    d.aplicacao = produto->observacao;
    d.productId = produto->productId;
    return d;
}

void TFotosJanelaPedido::CarregarMiniaturas(const std::string& productId) {
    // A previous load's cursor is taken off first, so two loads in a row leave one override on the
    // stack and not two.
    RestaurarCursorMiniaturas();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorMiniaturas_ = true;
    // The destructor restores the cursor on the early return and on an exception too. If the
    // loaded callback has already done so, the cleared flag makes this second call do nothing.
    struct Restaurar {
        TFotosJanelaPedido* fotos;
        ~Restaurar() { fotos->RestaurarCursorMiniaturas(); }
    } restaurar{this};
    // Clearing comes before the blank test, so a product without an id does not keep the previous
    // product's photos beside it.
    c_.fmeThumbnails->Limpar();
    if (rtl::Trim(productId).empty()) return;
    // productId decides just whether to load; the product sent to the thumbnails is the one
    // DadosImagemProduto picks by focus.
    c_.fmeThumbnails->CarregarFotos(DadosImagemProduto(), editor_.Parametros().usaConferenciaWms);
}

void TFotosJanelaPedido::MostrarFotosItem(int foto) {
    const brevanto::TProductImageData d = DadosImagemProduto();
    if (rtl::Trim(d.codigo).empty()) throw app::ERecNotFoundError("Informe um item válido e tente novamente");
    if (ambiente_.visualizarFotos)
        ambiente_.visualizarFotos(d, foto);
    else
        forms::TfrmDlgProductImageView::Mostrar(d, foto);
}

void TFotosJanelaPedido::LimparCacheFotos() {
    // The product data and the WMS setting are obtained the same way as for loading in
    // CarregarMiniaturas.
    c_.fmeThumbnails->LimparCache(DadosImagemProduto(), editor_.Parametros().usaConferenciaWms);
}

// The product's photos beside the item grid, with "Limpar cache" in their menu.
void TFotosJanelaPedido::CriarMiniaturas() {
    c_.fmeThumbnails = new forms::TfmeProductThumbnailsView(brevanto::LocalConfig(), &janela_);
    c_.fmeThumbnails->setObjectName("fmeThumbnails");
    // This callback and the menu's connections capture this object, so it has to remain alive for
    // as long as the thumbnails can call it.
    c_.fmeThumbnails->OnClicarFoto = [this](int foto) { ui::CallHandler([this, foto] { MostrarFotosItem(foto); }); };
    // The default cursor comes back once the photos have arrived.
    c_.fmeThumbnails->SetOnFotosCarregadas([this](forms::TfmeProductThumbnailsView&) { RestaurarCursorMiniaturas(); });
    {
        auto* menuFotos = new QMenu(c_.fmeThumbnails);
        c_.mnuClearCache = menuFotos->addAction("Limpar cache");
        c_.mnuClearCache->setObjectName("mnuClearCache");
        QObject::connect(c_.mnuClearCache, &QAction::triggered, &janela_,
                         [this] { ui::CallHandler([this] { LimparCacheFotos(); }); });
        c_.fmeThumbnails->setContextMenuPolicy(Qt::CustomContextMenu);
        // The requested position is relative to the thumbnails, while popup expects screen
        // coordinates, hence the mapping.
        QObject::connect(c_.fmeThumbnails, &QWidget::customContextMenuRequested, &janela_,
                         [this, menuFotos](const QPoint& p) { menuFotos->popup(c_.fmeThumbnails->mapToGlobal(p)); });
    }
}

}  // namespace roderad
