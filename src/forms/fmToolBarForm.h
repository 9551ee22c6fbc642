#pragma once
// TfrmToolBarForm: the base of the registration windows that edit one table
// row by row (multiple-document children of the main window): the coloured
// title bar, the toolbar of record actions, the key shortcuts, the close check
// for unsaved data, the record clipboard and the key filters the screens bind
// to their edit boxes (uCadastroRegras.h). TfrmCadDataSet adds the table with
// commit-on-write and the program's delete and write error messages.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "uCadastroRegras.h"

class QAction;
class QLabel;
class QToolBar;
class QTimer;

namespace db {
class TDataSet;
class TField;
class TIBQuery;
}  // namespace db

namespace rtl {
class Variant;
}

namespace brevanto {
class TConnection;
}

namespace forms {

class TfrmToolBarForm : public QWidget {
    Q_OBJECT
public:
    explicit TfrmToolBarForm(QWidget* parent = nullptr);
    ~TfrmToolBarForm() override;

    QLabel* pnlTituloDaJanela = nullptr;
    QToolBar* MainToolBar = nullptr;
    QWidget* pnlConteudo = nullptr;
    QAction* tbVoltar = nullptr;
    QAction* tbAvancar = nullptr;
    QAction* tbIncluir = nullptr;
    QAction* tbSalvar = nullptr;
    QAction* tbCopiar = nullptr;
    QAction* tbColar = nullptr;
    QAction* tbExcluir = nullptr;
    QAction* tbCancelar = nullptr;
    QAction* tbLocalizar = nullptr;
    QAction* tbImprimir = nullptr;
    QAction* tbFechar = nullptr;
    QAction* tbAjuda = nullptr;

    // Closes the form, with the main window's frame that holds it when there
    // is one (the close check for unsaved data runs first).
    void FecharJanela();

    // The edited dataset (DSDados); not owned.
    void SetDataSet(db::TDataSet* ds);
    db::TDataSet* DataSet() const { return dados_; }
    void SetCaption(const std::string& caption);

    // ---- virtual operations
    virtual void AntesDeExcluir() {}
    virtual void Gancho2() {}
    virtual void Gancho3() {}
    virtual void CopiarRegistro();
    // Writes the copied values into the current record, field by field of the
    // same position, except what a new record gets by itself or nobody writes:
    // the record's key (fields flagged pfInKey and those named with
    // SetCamposChave), read-only fields, calculated and lookup fields and
    // nested detail datasets. So a copy pasted into a new record saves as a
    // record of its own.
    virtual void ColarRegistro();
    // The key fields of the edited dataset beyond those flagged pfInKey
    // (names, case ignored).
    void SetCamposChave(std::vector<std::string> campos) { camposChave_ = std::move(campos); }
    // Whether a paste writes this field (see ColarRegistro).
    bool CampoColavel(const db::TField& campo) const;
    virtual void AbrirDados();

    // Re-evaluates the actions' states (also done continuously while shown).
    virtual void AtualizarAcoes();
    bool NadaCopiado() const { return nadaCopiado_; }
    bool Colando() const { return colando_; }

    // The actions.
    void Incluir();
    // The window's save: "Gravar", Ctrl+G and the close question's "Sim"
    // (a window with a save of its own overrides it).
    virtual void Gravar();
    void Excluir();
    void Cancelar();
    void Colar();

    // Binds a key filter to a line edit's typing.
    static void AplicarFiltro(QWidget* edit, TFiltroTecla filtro);

    // Moving between open windows (the main window installs them).
    std::function<void()> OnVoltar, OnAvancar, OnAjuda;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The close check for unsaved data; on a lost connection (SemConexao)
    // the window closes without the database.
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Runs a step of the window's closing that needs the database. When the
    // connection to it is lost (db::ConexaoPerdida), the clerk is told once,
    // in words, that the window's changes not yet saved were lost, and the
    // window closes without asking again. True when the connection was lost
    // (now or before); other errors go on to the caller.
    bool SemConexao(const std::function<void()>& passo);

private:
    bool conexaoPerdida_ = false;
    db::TDataSet* dados_ = nullptr;
    std::vector<rtl::Variant> clipboard_;
    std::vector<std::string> camposChave_;
    bool nadaCopiado_ = true;
    bool colando_ = false;
    QTimer* timer_ = nullptr;
};

class TfrmCadDataSet : public TfrmToolBarForm {
    Q_OBJECT
public:
    // The table on the connection and its default transaction; each write
    // is committed at once (brevanto::GravarAoAlterar).
    explicit TfrmCadDataSet(brevanto::TConnection& conexao, QWidget* parent = nullptr);
    ~TfrmCadDataSet() override;

    db::TIBQuery& tblDados() { return *tblDados_; }
    QAction* actPesquisa = nullptr;
    // When set, enabled only while the dataset is not being edited.
    QWidget* ControleNaoEditando = nullptr;

    void AntesDeExcluir() override {}
    void Gancho2() override {}
    void Gancho3() override {}

private:
    std::unique_ptr<db::TIBQuery> tblDados_;
};

}  // namespace forms
