#pragma once
// TfrmDlgPesquisaProduto: the product search ("Pesquisa de Produtos"). The
// salesperson finds one product by code, description, barcode, reference,
// observation, brand, manufacturer, group or subgroup, sees its prices and
// stock, and hands it back as a bundle. The quantities on pending purchase
// orders are summed per product by the search itself (a left join on the
// grouped items); closing the result rolls the dialog's read-only transaction
// back, so nothing is ever committed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fmDlgPesquisa.h"
#include "uPesquisaProdutoRegras.h"

class QAction;
class QTimer;
class QCheckBox;
class QLabel;

namespace core {
class IBundle;
}
namespace db {
class TClientDataSet;
}

namespace brevanto {
struct TProductImageData;
}

namespace forms {

class TfmeProductThumbnailsView;

// What the product search reads of the company, the station and the logged user.
struct TAmbientePesquisaProduto {
    bool referenciaOuCodigo = false;
    bool usarCodBarras = false;
    int qtdeDigCodProduto = 0;
    int codCliente = 0;
    bool permiteEmissaoRomaneio = false;
    bool destacarSemEstoque = true;
    bool supervisor = false;
    bool equiparadaIndustria = false;
    bool exibirPrecosAB = true;
    bool exibirPrecosAtacado = true;
    bool podeVerPrecosAB = false;       // "VER_PRC_AB_PSQ"
    bool podeVerPrecosAtacado = false;  // "VER_PRC_ATC_PSQ"
    bool usaFotosServidorWms = false;
    int codIdentServidorFotos = 0;
    bool temEndPointWms = false;
};

class TfrmDlgPesquisaProduto : public TfrmDlgPesquisa {
    Q_OBJECT
public:
    // The queries run on `banco` (default: the process-wide connection's database).
    explicit TfrmDlgPesquisaProduto(QWidget* parent = nullptr, db::Database* banco = nullptr);
    ~TfrmDlgPesquisaProduto() override;

    int Opcoes = 0;

    QCheckBox* chkIncluirReferenciasAdicionais = nullptr;
    QCheckBox* chkOcultarSemEstoque = nullptr;  // "Ocultar Produtos Sem &Estoque"
    TqvEdit* edtAplicacao = nullptr;
    TqvButton* btnConfiguracao = nullptr;
    QAction* mnuExibirApenasProdutosComEstoque = nullptr;
    QLabel* lblEstatisticas = nullptr;

    // Similar products of the product under the cursor, loaded once the
    // cursor has rested on it for a second.
    QTableView* dbgSemelhantes = nullptr;
    QTimer* tmrCarregarSemelhantes = nullptr;
    // Photos of the selected product, loaded once the cursor has rested.
    TfmeProductThumbnailsView* fmeThumbnails = nullptr;
    QTimer* tmrLoadImages = nullptr;
    void CarregarImagens();
    // A click on thumbnail n, or "Visualizar Fotos" (Ctrl+Shift+F) for photo 1:
    // the photo viewer on the selected product (none: ERecNotFoundError).
    void VisualizarFotos(int foto);
    // "Atualizar Fotos" (F10) and "Limpar cache" of the thumbnails.
    void AtualizarFotos();
    void LimparCacheFotos();
    db::TClientDataSet& cdsSemelhantes() { return *semelhantes_; }
    ui::TDBGridModel& GridSemelhantes() { return *gridSemelhantes_; }
    // True while the similar-products grid holds the selection.
    bool GradeSemelhantesAtiva() const { return gradeSemelhantesAtiva_; }
    // Loads the similar products now (what the timer does).
    void CarregarSemelhantes();
    // Alt+S: switches between the result grid and the similar-products grid.
    void MudarDeGrid();

    // ---- overrides of the search base
    void MontarSQL() override;
    void ConfigurarCampo() override;
    void ExecutarPesquisa() override;
    void CarregarUltimaPesquisa() override;

    // ---- new virtual operations
    virtual void ExibirTotaisEstoque(int opcoes);
    virtual void ConfigurarExibicaoPrecos();
    // A new bundle in every case; true only when the dialog closed with Ok
    // ("ident", "codigo", "referencia", "codigo_barras", "descricao",
    // "estoque", "preco", "localizacao").
    static bool Pesquisar(std::shared_ptr<core::IBundle>& resultado, int opcoes);

    // The look of a result cell in the plain state (row of the grid model).
    TEstiloCelula EstiloCelula(int linha, int coluna) const;
    // Whether a labelled detail box ("Pr. A", "IPI %"...) is shown.
    bool DetalheVisivel(const std::string& rotulo) const;
    // Ctrl+F12 in either grid: the statistics of the selected product.
    void MostrarEstatisticas();
    // "Consultar estoque das lojas" (Alt+E) for the product under the cursor.
    void ConsultarEstoqueLojas();
    // Toggles the local filter "products with stock".
    void AlternarApenasComEstoque();

    // Where the dialogs read the company, station and user (tests); default:
    // the process-wide configuration, station settings and logged user.
    using TFonteAmbiente = std::function<TAmbientePesquisaProduto()>;
    static void SetFonteAmbiente(TFonteAmbiente fonte);
    static TAmbientePesquisaProduto Ambiente();

protected:
    bool FormKeyDown(QKeyEvent& key) override;
    void showEvent(QShowEvent* event) override;

private:
    void AdicionarDetalhe(const std::string& rotulo, const std::string& campo);
    void DefinirFormatos();
    void CalcularEstilos();
    void PreencherResultado(core::IBundle& r);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void EntrarGrade(bool semelhantes);
    void EsvaziarSemelhantes();
    // The row handed back and used by the side actions: the similar product
    // when that grid is active and not empty, else the result's current row.
    db::TDataSet* DataSetSelecionado();
    brevanto::TProductImageData DadosImagem();

    std::unique_ptr<db::TClientDataSet> semelhantes_;
    std::unique_ptr<ui::TDBGridModel> gridSemelhantes_;
    bool gradeSemelhantesAtiva_ = false;
    TAmbientePesquisaProduto ambiente_;
    std::vector<std::pair<std::string, QWidget*>> rotulos_;  // caption -> its row (label + box)
    std::vector<TLinhaProduto> linhas_;                      // per grid row, for the colours
    int colunaBloqueado_ = -1;
    bool primeiraExibicao_ = true;
};

}  // namespace forms
