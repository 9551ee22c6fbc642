#pragma once
// The order window's own controls: the tool bar with its actions, the header,
// the entry bar, the photos beside the grid, the footer and the pages below,
// and the panels it composes. The panels (fr*Pedido.h) keep their own boxes. Internal to the window's
// parts (fmPedido*.cpp); tests reach a control by its object name.

class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QWidget;

namespace forms {
class TfmeEstoqueLojas;
class TfmeProductThumbnailsView;
}  // namespace forms

namespace roderad {

class TfmeItensPedido;
class TfmeLimitesPedido;
class TfmeEstoquePedido;
class TBarraStatusPedido;
class TfmeCondicoesPedido;

struct TControlesPedido {
    QToolBar* ToolBar = nullptr;
    QAction *actNew = nullptr, *actAbrir = nullptr, *actImprimir = nullptr, *actFinaliza = nullptr,
            *actCancelar = nullptr, *actFecha = nullptr, *actCalculadora = nullptr, *actEtiqueta = nullptr,
            *actCancelarItem = nullptr, *actAprovar = nullptr, *actSitCliente = nullptr, *actEmail = nullptr,
            *actEstoqueLojas = nullptr, *actFotos = nullptr, *actInfoPedido = nullptr, *actMesclar = nullptr;
    // "Salvar (F2)" (no action of its own), the entries of "Canc. Item" and of
    // "Sep. Merc.", and "Process. Conf.".
    QAction *actSalvar = nullptr, *actCancelarItemMenu = nullptr, *actCancelarItemSemConferencia = nullptr,
            *actVerificarConferencias = nullptr, *actSepMerc = nullptr, *actRomaneioCompleto = nullptr,
            *actRomaneioParcial = nullptr, *actProcessConf = nullptr;
    QMenu* mnuItens = nullptr;
    QAction *actCarregarOrcamento = nullptr, *actCopiarParaTodos = nullptr, *actParticipantes = nullptr,
            *actExportar = nullptr;
    QLabel* lblCliente = nullptr;
    QLineEdit* dbeCliente = nullptr;
    QLineEdit* dbeNomeCliente = nullptr;
    QLineEdit* dbeVendedor = nullptr;
    QComboBox* dlcbVendedor = nullptr;  // the salesperson by nickname
    QAction* actMudaVendedor = nullptr;
    QAction* actCriticaDescTotal = nullptr;  // RemoverDescontos; no key, on no menu
    QLabel* lblFormaPgto = nullptr;
    QComboBox* cboFormasPgto = nullptr;
    QLabel* lblIndPres = nullptr;
    QComboBox* cboIndPres = nullptr;
    QCheckBox* chkDomicilio = nullptr;
    QLineEdit* dbeValidade = nullptr;
    QComboBox* rgTipoImpressao = nullptr;
    QLabel* lblProduto = nullptr;
    QLineEdit* edtCodigoProduto = nullptr;
    QToolButton* spdFindProduto = nullptr;  // the product search
    QLineEdit* edtDescricao = nullptr;
    QLineEdit* edtDescrServ = nullptr;
    QLineEdit* edtQtde = nullptr;
    QLineEdit* edtUnidade = nullptr;
    QLineEdit* edtValorUnit = nullptr;
    QLabel* lblDesconto = nullptr;
    QLineEdit* edtDesconto = nullptr;
    QLineEdit* edtPercIPI = nullptr;
    QLineEdit* edtPrazoEntrega = nullptr;
    QLineEdit* edtCodSubst = nullptr;
    QPushButton* btnLancar = nullptr;
    forms::TfmeProductThumbnailsView* fmeThumbnails = nullptr;
    QAction* mnuClearCache = nullptr;  // "Limpar cache" (the thumbnails' menu)
    QLabel* lblRodapeTotal = nullptr;
    QLabel* lblQtdeItens = nullptr;
    QTabWidget* pgcEntrega = nullptr;
    QPushButton* btnCondComerc = nullptr;  // quotes only
    QWidget* tsEstoqueLojas = nullptr;
    forms::TfmeEstoqueLojas* fmeEstoqueLojas = nullptr;  // made on the first query
    QWidget* tsObservacao = nullptr;
    QPlainTextEdit* memObservacao = nullptr;  // made when its page is first shown
    QTimer* tmrProtecaoSenhaVendedor = nullptr;
    // The panels.
    TfmeItensPedido* fmeItens = nullptr;      // the item grid
    TfmeLimitesPedido* fmeLimites = nullptr;  // the customer's limits
    TfmeEstoquePedido* fmeEstoque = nullptr;  // the stock of the product entered
    TBarraStatusPedido* barraStatus = nullptr;
    TfmeCondicoesPedido* fmeCondicoes = nullptr;  // quotes only
};

// The header's boxes on their grid: the customer and the salesperson; the
// payment method, the presence indicator and home delivery; the quote's days
// of validity and kind of printing.
QGridLayout* CriarCabecalho(TControlesPedido& c, QWidget* dono);
// The entry bar, each label above its box: the product (with its search), the
// description, the service's description, quantity, unit, unit price,
// discount, IPI, the quote's delivery term and substitute code, "Lançar".
QGridLayout* CriarBarraEntrada(TControlesPedido& c, QWidget* dono);
// The footer under the item grid: the item count and "Total:".
QHBoxLayout* CriarRodape(TControlesPedido& c, QWidget* dono);

}  // namespace roderad
