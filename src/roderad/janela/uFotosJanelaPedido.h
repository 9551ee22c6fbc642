#pragma once
// TFotosJanelaPedido: the photos and the store stock of a product in the
// order window: the thumbnails beside the item grid (loaded for a product
// whose code was typed, under the hourglass until they arrive; a click opens
// the viewer at that photo; "Limpar cache" in their menu), "Visualizar Fotos"
// and "Consultar estoque das lojas" (the store-stock page, its frame made on
// the first query). The product is the grid's current item's when the grid
// has the focus, else the one being entered.
//
// The window gives the item grid (made after this object). User-interface
// thread only.
#include <functional>
#include <string>

class QWidget;

namespace brevanto {
struct TProductImageData;
}

namespace roderad {

class TEditorPedido;
class TfmeItensPedido;
struct TAmbienteJanelaPedido;
struct TControlesPedido;

class TFotosJanelaPedido {
public:
    TFotosJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor,
                       const TAmbienteJanelaPedido& ambiente, std::function<TfmeItensPedido&()> itens);

    // The thumbnails (fmeThumbnails) with their menu.
    void CriarMiniaturas();
    // The product's thumbnails (photo-server product id; blank: none).
    void CarregarMiniaturas(const std::string& productId);
    void ExecutarEstoqueLojas();  // "Consultar estoque das lojas"
    void ExecutarFotos();         // "Visualizar Fotos"
    // The store-stock page just shown: the selected item's product, or the one
    // being entered; nothing to ask leaves it as it is.
    void PaginaEstoqueMostrada();

private:
    // The product of the grid's current item (focused grid) or of the entry bar;
    // with `linhaSemEntrada`, the current item's also when nothing is being
    // entered.
    std::string ProdutoParaConsulta(bool& daGrade, bool linhaSemEntrada = false);
    // Shows the store-stock page and asks its frame for the product.
    void ConsultarEstoqueLojas(const std::string& codigo);
    // The photo data of the grid's current item (focused grid) or of the product entered.
    brevanto::TProductImageData DadosImagemProduto();
    // The photo viewer at the photo given, for the grid's item or the product entered.
    void MostrarFotosItem(int foto);
    void LimparCacheFotos();  // "Limpar cache" of the thumbnails
    void RestaurarCursorMiniaturas();

    QWidget& janela_;
    TControlesPedido& c_;
    TEditorPedido& editor_;
    const TAmbienteJanelaPedido& ambiente_;
    std::function<TfmeItensPedido&()> itens_;
    bool cursorMiniaturas_ = false;  // the hourglass of a thumbnails load is on
};

}  // namespace roderad
