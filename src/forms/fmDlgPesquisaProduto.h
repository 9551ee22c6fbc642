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

#include "fmDlgEstatisticaProduto.h"
#include "fmDlgPesquisa.h"
#include "fmDlgProductImageView.h"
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
class IConnectionSession;
class TLocalConfig;
struct TProductImageData;
}  // namespace brevanto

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
    // The WMS integration: only with it (and the photos on) do the
    // thumbnails ask the photo server; otherwise they read the local cache.
    bool temIntegracaoWms = false;
    int codIdentServidorFotos = 0;
    bool temEndPointWms = false;

    // The database of the search queries.
    db::Database* banco = nullptr;
    // The station settings: the last search, the preselected field, the
    // photo delay and the search options the dialog remembers.
    brevanto::TLocalConfig* configLocal = nullptr;
    // A session of its own for loading the similar products (committed once
    // they are loaded); empty: loading them raises "A conexão com o banco de
    // dados foi encerrada".
    std::function<std::shared_ptr<brevanto::IConnectionSession>()> criarSessao;
    // The company whose stock the similar products show, asked when they load.
    std::function<std::string()> empresaProdutos;
    // The surroundings of the statistics dialog, made when it opens.
    std::function<TAmbienteEstatisticaProduto()> estatisticas;
    // The photo viewer's surroundings.
    TAmbienteProductImageView fotos;
    // "Auditoria": the logged user holds "RAUDITORIA"; the company whose
    // stock is audited; the stock-audit report of a product in a company, as
    // the program installs it (SetAuditoriaEstoque; empty: "Auditoria" does
    // nothing after its checks).
    bool podeAuditar = false;
    std::string codEmpresa;
    std::function<void(const std::string& codProduto, const std::string& codEmpresa)> auditoria;

    // The program's surroundings: the process-wide configuration, station
    // settings, logged user, company and connection.
    static TAmbientePesquisaProduto Padrao();
};

// The stock-audit report the product search's "Auditoria" opens, installed
// by the program (the report lives above the common forms). User-interface
// thread only.
using TAuditoriaEstoque = std::function<void(const std::string& codProduto, const std::string& codEmpresa)>;
void SetAuditoriaEstoque(TAuditoriaEstoque auditoria);

class TfrmDlgPesquisaProduto : public TfrmDlgPesquisa {
    Q_OBJECT
public:
    // The dialog in those surroundings (its queries run on ambiente.banco).
    explicit TfrmDlgPesquisaProduto(TAmbientePesquisaProduto ambiente, QWidget* parent = nullptr);
    ~TfrmDlgPesquisaProduto() override;

    int Opcoes = 0;

    QCheckBox* chkIncluirReferenciasAdicionais = nullptr;
    QCheckBox* chkOcultarSemEstoque = nullptr;  // "Ocultar Produtos Sem &Estoque"
    TqvEdit* edtAplicacao = nullptr;
    TqvButton* btnConfiguracao = nullptr;
    QAction* mnuExibirApenasProdutosComEstoque = nullptr;
    // "Auditoria" (Ctrl+F11; Ctrl+Shift+A on the result grid's menu),
    // "Consultar estoque das lojas" and "Atualizar Fotos": the entries of the
    // result grid's pop-up menu, then those of the similar-products grid's.
    QAction* mnuAuditoria = nullptr;
    QAction* mnuConsultarEstoqueLojas = nullptr;
    QAction* mnuAtualizarFotos = nullptr;
    QAction* mnuAuditoriaSemelhantes = nullptr;
    QAction* mnuConsultarEstoqueLojasSemelhantes = nullptr;
    QAction* mnuAtualizarFotosSemelhantes = nullptr;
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
    // The price column orders by the indexed copy of the price (OrdenacaoColunaProduto).
    std::string CampoOrdenacao(int coluna) override;
    void CarregarUltimaPesquisa() override;
    void SalvarUltimaPesquisa() override;
    // The notes box shows the memo's text, not the grid's "(Memo)".
    std::string TextoDetalhe(const std::string& campo, db::TField& f) override;

    // ---- new virtual operations
    virtual void ExibirTotaisEstoque(int opcoes);
    virtual void ConfigurarExibicaoPrecos();
    // A new bundle in every case; true only when the dialog closed with Ok
    // ("ident", "codigo", "referencia", "codigo_barras", "descricao",
    // "estoque", "preco", "localizacao").
    static bool Pesquisar(const TAmbientePesquisaProduto& ambiente, std::shared_ptr<core::IBundle>& resultado,
                          int opcoes);
    // The same in the program's surroundings (TAmbientePesquisaProduto::Padrao).
    static bool Pesquisar(std::shared_ptr<core::IBundle>& resultado, int opcoes);

    // The look of a result cell in the plain state (row of the grid model).
    TEstiloCelula EstiloCelula(int linha, int coluna) const;
    // Whether a labelled detail box ("Pr. A", "IPI %"...) is shown.
    bool DetalheVisivel(const std::string& rotulo) const;
    // Ctrl+F12 in either grid: the statistics of the selected product.
    void MostrarEstatisticas();
    // "Consultar estoque das lojas" (Alt+E) for the product under the cursor.
    void ConsultarEstoqueLojas();
    // "Auditoria" (Ctrl+F11): the stock audit of the selected product in the
    // current company; needs "RAUDITORIA".
    void Auditoria();
    // Toggles the local filter "products with stock".
    void AlternarApenasComEstoque();

    const TAmbientePesquisaProduto& Ambiente() const { return ambiente_; }

protected:
    bool FormKeyDown(QKeyEvent& key) override;
    // "Auditoria" keeps its keys while the dialog is open.
    bool FormOwnsKey(const QKeyEvent& key) const override;
    void showEvent(QShowEvent* event) override;

private:
    // The station settings of the surroundings ("A configuração da estação
    // não foi carregada" without them).
    brevanto::TLocalConfig& ConfigLocal() const;
    void AdicionarDetalhe(const std::string& rotulo, const std::string& campo);
    void DefinirFormatos();
    // What the colours of a result row depend on, read from that row (0-based,
    // as the grid model counts them).
    TLinhaProduto LinhaProduto(int linha) const;
    void PreencherResultado(core::IBundle& r);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void EntrarGrade(bool semelhantes);
    // Enables the pop-up entries for the rows the grids hold.
    void AtualizarMenus();
    void EsvaziarSemelhantes();
    // The row handed back and used by the side actions: the similar product
    // when that grid is active and not empty, else the result's current row.
    db::TDataSet* DataSetSelecionado();
    brevanto::TProductImageData DadosImagem();
    // The similar-products grid's layout file ("PesquisaProdutoSemelhantes.col").
    std::string ArquivoLayoutSemelhantes() const;

    std::unique_ptr<db::TClientDataSet> semelhantes_;
    std::unique_ptr<ui::TDBGridModel> gridSemelhantes_;
    bool gradeSemelhantesAtiva_ = false;
    TAmbientePesquisaProduto ambiente_;
    std::vector<std::pair<std::string, QWidget*>> rotulos_;  // caption -> its row (label + box)
    double agora_ = 0;                                       // when the result opened: the prices' age
    int colunaBloqueado_ = -1;
    bool primeiraExibicao_ = true;
    bool larguraSemelhantes_ = false;  // the similar products' widths applied (their layout is kept then)
};

}  // namespace forms
