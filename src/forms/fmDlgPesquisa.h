#pragma once
// TfrmDlgPesquisa: the base of every search dialog. The user picks a search
// field (cboCampo, F2 to F8), types what to look for (edtWhat), presses
// "Pes&quisar", browses the result grid and confirms one row with "&Ok". The
// base owns the result query (Query1), the count query (Query2) and their own
// read-only transaction, the ordering by column title, the record count, the
// grid layout file and the memory of the last search; a descendant declares the
// fields and grid columns and overrides MontarSQL and ConfigurarCampo. The
// result reads its rows a packet at a time: the first rows show at once
// however many match, and the others are read as the grid scrolls on, the
// cursor moves past them, Ctrl+End or the navigator's last record asks.
#include <memory>
#include <string>
#include <vector>

#include "fmDlgOkCancelHelpApp.h"
#include "uPesquisaRegras.h"
#include "ui/DBGridModel.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QStatusBar;
class QTableView;
class QToolButton;

namespace db {
class Database;
class TDataSet;
class TField;
class Transaction;
}  // namespace db

namespace brevanto {
class TqvIBQuery;
}

namespace forms {

class TqvButton;
class TqvEdit;

class TfrmDlgPesquisa : public TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    // The form name (objectName) names the last-search key and the layout file.
    // The queries run on `banco` (it outlives the dialog).
    TfrmDlgPesquisa(const std::string& formName, db::Database& banco, QWidget* parent = nullptr);
    // The same on the program's database (BancoPadrao).
    explicit TfrmDlgPesquisa(const std::string& formName, QWidget* parent = nullptr);
    // The program's database: the process-wide connection's; raises "A
    // conexão com o banco de dados foi encerrada" without one.
    static db::Database& BancoPadrao();
    ~TfrmDlgPesquisa() override;

    QComboBox* cboCampo = nullptr;
    TqvEdit* edtWhat = nullptr;
    TqvButton* btnPesquisar = nullptr;
    QCheckBox* chkContarRegistros = nullptr;
    QToolButton* btnPrimeiro = nullptr;
    QToolButton* btnAnterior = nullptr;
    QToolButton* btnProximo = nullptr;
    QToolButton* btnUltimo = nullptr;
    QTableView* DBGrid1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QWidget* pnlDetalhe = nullptr;  // below the search row: the descendants' boxes

    brevanto::TqvIBQuery& Query1() { return *query1_; }
    brevanto::TqvIBQuery& Query2() { return *query2_; }
    ui::TDBGridModel& GridModel() { return model_; }

    // ---- virtual operations
    virtual void ValidarPesquisa() {}
    virtual void MontarSQL() {}
    virtual std::string CampoOrdenacao(int coluna);
    virtual void ConfigurarCampo() {}
    virtual void AlternarOrdenacao(int coluna);
    virtual void AtualizarBotoes();
    virtual void ExecutarPesquisa();
    virtual void CarregarUltimaPesquisa();
    virtual void SalvarUltimaPesquisa();
    // The text a detail box shows for the current row's field (its display text).
    virtual std::string TextoDetalhe(const std::string& campo, db::TField& f);

    void MostrarStatus(int painel, const std::string& texto);
    std::string TextoStatus(int painel) const;
    std::string ChaveUltimaPesquisa() const;
    const std::string& Ordenacao() const { return ordenacao_; }
    void SetOrdenacao(const std::string& o) { ordenacao_ = o; }

    // Presses "Pes&quisar" (validation, search, buttons).
    void Pesquisar();
    // Clicking a column title.
    void ClicarTitulo(int coluna);
    // Whether the result has rows.
    bool TemResultado() const;

    // Descendants: the search fields and the grid's columns.
    void SetCampos(const std::vector<std::string>& itens);
    void SetColunas(std::vector<ui::TDBGridColumn> colunas);
    // Fills Query1's clauses (conditions replaced) and the ordering text.
    void AplicarClausulas(const TClausulasPesquisa& q);

    // The folder of the layout files (default: the working folder).
    static void SetPastaLayout(const std::string& pasta);
    std::string ArquivoLayout() const;
    // The layout file of a grid named like a form ("frmDlgPesquisaProdutoSemelhantes"
    // -> "PesquisaProdutoSemelhantes.col"), in the folder of the layout files.
    static std::string ArquivoLayoutNaPasta(const std::string& nomeGrade);

    // A grey read-only box under the search row showing the current row's field.
    QLabel* AdicionarCampoDetalhe(const std::string& rotulo, const std::string& campo);

protected:
    // The search row (captions, field, text, "Pesquisar") and the row of
    // "Contar registros" and the navigator, for searches that add to them.
    QGridLayout* layBusca = nullptr;
    QHBoxLayout* layContar = nullptr;

    bool FormKeyDown(QKeyEvent& key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

    // A grid's layout file, as the result grid keeps its own: read, the
    // model's columns take the file's order, titles, widths (in characters)
    // and visibility (nothing when there is no file); written, the columns in
    // the order the user left them with their widths; applied, each visible
    // column gets its width in characters, never narrower than its title.
    static void CarregarLayoutGrade(ui::TDBGridModel& modelo, const std::string& arquivo);
    static void SalvarLayoutGrade(const ui::TDBGridModel& modelo, const QTableView& grade, const std::string& arquivo);
    static void AplicarLargurasGrade(const ui::TDBGridModel& modelo, QTableView& grade);

private:
    void AbrirQuery1();
    static void FormatarDocumentos(db::TDataSet& resultado);
    void FecharQuery1();
    void SalvarLayout();
    void CarregarLayout();
    void OkClick();
    void AtualizarDetalhes();
    std::vector<std::pair<QLabel*, std::string>> detalhes_;

    std::unique_ptr<db::Transaction> transacao_;
    std::unique_ptr<brevanto::TqvIBQuery> query1_;
    std::unique_ptr<brevanto::TqvIBQuery> query2_;
    ui::TDBGridModel model_;
    std::string ordenacao_;
    std::vector<QLabel*> paineis_;
    bool mostrado_ = false;
    bool layoutCarregado_ = false;
};

// TfrmDlgPesquisaPessoa: fields "Codigo" and "Nome" ("Nome" chosen at
// creation) and the grey read-only boxes "Código:" and "Nome:" of the current row.
class TfrmDlgPesquisaPessoa : public TfrmDlgPesquisa {
    Q_OBJECT
public:
    TfrmDlgPesquisaPessoa(const std::string& formName, db::Database& banco, QWidget* parent = nullptr);
    void ValidarPesquisa() override;
};

}  // namespace forms
