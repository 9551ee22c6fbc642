#pragma once
// TfrmDlgEstatisticaProduto: one product's general data, prices and, on six
// pages, purchases against sales, price history, consumption, stock,
// characteristics and last purchases and sales.
//
// The heavy figures come from the background tasks of uEstatisticasTasks,
// started together on the dialog's own runner, so the window opens at once and
// each panel fills in when its task ends (its success handler, on the
// user-interface thread). The product data and the three stock lists are read
// on the connection of the dialog's surroundings and its default transaction;
// each task opens its own connection through the surroundings' maker.
//
// Closing waits for the running tasks while processing messages, so late
// success handlers still fill the panels; destroying the dialog waits for any
// task still left and lets no handler touch it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "fmDlgOkCancelHelpApp.h"
#include "uEstatisticasTasks.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QWidget;

namespace core {
class TBackgroundTaskRunner;
class TCustomTask;
}  // namespace core

namespace forms {

// What the dialog reads of the program: the current company, the logged
// user's rights and the database.
struct TAmbienteEstatisticaProduto {
    std::string empresa;
    std::function<bool(const std::string& chave)> temPermissao;
    // The connection of the product data and the stock lists; none: reloading
    // raises "A conexão com o banco de dados foi encerrada".
    brevanto::TConnection* conexao = nullptr;
    // Each background task's own connection.
    TCriarConexaoEstatistica novaConexao;
};

class TfrmDlgEstatisticaProduto : public TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    TfrmDlgEstatisticaProduto(QWidget* parent, TAmbienteEstatisticaProduto ambiente);
    ~TfrmDlgEstatisticaProduto() override;

    // Creates the dialog for the product, shows it modally and frees it.
    static void Mostrar(const TAmbienteEstatisticaProduto& ambiente, const std::string& produto);
    // The same in the program's surroundings (AmbientePadrao).
    static void Mostrar(const std::string& produto);
    // The program's surroundings: the product company, the logged user, the
    // process-wide connection and work connections made from it.
    static TAmbienteEstatisticaProduto AmbientePadrao();

    void SetCodigoProduto(const std::string& produto) { produto_ = produto; }

    // ---- the dialog's operations
    virtual void CarregarDados();
    virtual std::string CodigoProduto() const { return produto_; }
    virtual void MarcarCarregando();
    virtual void IniciarTarefas();
    virtual void Limpar();
    virtual void Recarregar();

    core::TBackgroundTaskRunner& Runner() { return *runner_; }
    // Loads counted in the current cycle and loads it waits for.
    int Carregados() const { return carregados_; }
    int Esperados() const { return esperados_; }
    // Tasks started by the last IniciarTarefas.
    int TarefasIniciadas() const { return tarefasIniciadas_; }

    QTabWidget* pgcPrincipal = nullptr;
    QWidget* tsComprasVendas = nullptr;    // F2
    QWidget* tsHistPrecos = nullptr;       // F3
    QWidget* tsConsumo = nullptr;          // F4
    QWidget* tsEstoque = nullptr;          // F5
    QWidget* tsCaracteristicas = nullptr;  // F6
    QWidget* tsUltimas = nullptr;          // F7
    QProgressBar* Gauge1 = nullptr;
    QLabel* lblInfoLoad = nullptr;

    // Product data boxes by column name (acodproduto, adescricao, nprecocusto...).
    QLineEdit* Campo(const std::string& coluna) const;
    // Boxes the tasks fill: "ped_compra_data", "ped_compra_qtde", "nf_entrada_data"...,
    // "mv_1".."mv_4", "mv_media", "mc_1".."mc_4", "mc_media".
    QLineEdit* Caixa(const std::string& nome) const;
    QLabel* RotuloMes(const std::string& nome) const;  // "mv_1".."mc_4"
    QTextEdit* memCaracteristicas = nullptr;
    QTableWidget* grdHistCompras = nullptr;
    QTableWidget* grdHistVendas = nullptr;
    QTableWidget* grdEstoqueSetor = nullptr;
    QTableWidget* grdReservas = nullptr;
    QTableWidget* grdAguardandoChegada = nullptr;
    // Footers: "TOTAL" and the sums of the three quantities of the stock per
    // sector; the sum of "Qtde" of the stock awaiting arrival.
    QTableWidget* grdEstoqueSetorRodape = nullptr;
    QTableWidget* grdAguardandoChegadaRodape = nullptr;

    // The charts' series as (label, value) points, for the screen and tests.
    using TPontos = std::vector<std::pair<std::string, double>>;
    TPontos Serie(const std::string& nome) const;

    // The twelve-value consumption chart and its moving average, from the
    // stock-exits payload {"<previous year>": [...], "<current year>": [...]}.
    struct TConsumo {
        double anoPassado[12] = {};
        double anoCorrente[12] = {};
        std::vector<double> media;  // 13 points
    };
    static TConsumo CalcularConsumo(const nlohmann::json& payload, int anoCorrente);

    // Closing waits for the running tasks, processing messages meanwhile.
    void done(int r) override;

protected:
    bool FormKeyDown(QKeyEvent& key) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Graficos;
    void ContarCarga();
    void Concluir(const std::vector<QWidget*>& alvos);
    void AoHistorico(core::TCustomTask& t, bool compras);
    void AoUltimoPedido(core::TCustomTask& t, bool compra);
    void AoMedias(core::TCustomTask& t, bool vendas);
    void AoComprasVendas(core::TCustomTask& t);
    void AoHistPrecos(core::TCustomTask& t);
    void AoMovEstoque(core::TCustomTask& t);
    void AbrirListasEstoque();
    std::vector<QWidget*> Placeholders() const;

    TAmbienteEstatisticaProduto ambiente_;
    std::string produto_;
    std::unique_ptr<core::TBackgroundTaskRunner> runner_;
    std::shared_ptr<bool> vivo_;
    std::unique_ptr<Graficos> graficos_;
    int carregados_ = 0;
    int esperados_ = 0;
    int tarefasIniciadas_ = 0;
    int ciclos_ = 0;
    bool primeiraExibicao_ = true;
    std::string unidade_;
};

}  // namespace forms
