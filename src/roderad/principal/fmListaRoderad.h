#pragma once
// TfrmListaRoderad: the modal list in which a user picks one stored order of
// one document type to open it (for editing or read-only) and from which the
// row actions run (cancel, reverse, delivery platform, entry conferences,
// picking lists, history, reservations; quote approval in the quote list).
// The base lists DAVs; TfrmListaPreVendas, TfrmListaOrcamentos,
// TfrmListaServicos and TfrmListaDAT list the other types. The rules are
// TListaRoderad's (uListaRoderad.h); the window searches again every time it
// becomes active.
//
// The reports and dialogs the context menu reaches that live in other units
// (order history and reservation reports, picking lists, the e-mail of the
// document, quote approval) come through the TServicosLista it is given
// (SetServicos); without one an entry says it is not available. The history entries need the rights the main menu
// asks for them ("REL_HIST_PED", "LAN_HIST_PED").
#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uJanelasPedido.h"
#include "uListaRoderad.h"

class QAbstractTableModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;

namespace ui {
class TCaixaDataCalendario;
}

namespace roderad {

class TModeloLista;

class TfrmListaRoderad : public QDialog {
    Q_OBJECT
public:
    TfrmListaRoderad(char tipo, TAmbienteListaRoderad ambiente, QWidget* parent = nullptr);
    // The DAVs, on the surroundings Padrao builds of the context (as the
    // descendants' constructors for their types).
    explicit TfrmListaRoderad(const TContextoPrograma& contexto, QWidget* parent = nullptr);
    ~TfrmListaRoderad() override;

    // The DAV list with those row actions: true on Ok with the chosen id and
    // whether read-only.
    static bool Selecionar(const TContextoPrograma& contexto, std::int32_t& id, bool& somenteLeitura,
                           const TServicosLista& servicos);

    // The row actions that live in other units.
    void SetServicos(TServicosLista servicos) { servicos_ = std::move(servicos); }

    TListaRoderad& Regras() { return regras_; }
    const std::vector<TLinhaLista>& Linhas() const { return linhas_; }
    // The current row (none on an empty list).
    const TLinhaLista* LinhaAtual() const;
    void SelecionarLinha(int indice);
    std::int32_t IdSelecionado() const { return regras_.IdSelecionado(); }
    bool SomenteLeitura() const { return regras_.SomenteLeitura(); }

    // "Pesq&uisar": the first rows are shown at once; the others are read a
    // batch at a time afterwards (when the window is idle, or at once when the
    // grid scrolls to the end). A search that fails (a refused password, the
    // server's error) raises one Portuguese message and leaves the list as it
    // was; the window's activation does not repeat it while the filter boxes
    // hold what they held.
    void btnAtualizarClick();
    // Whether rows of the last search are still to be read.
    bool LendoLinhas() const { return cursor_ != nullptr; }
    // Reads every row still to come.
    void BuscarTodas();
    void cboCampoChange();
    void actAbrirExecute();
    void actAbrirSomenteLeituraExecute();
    void actCancelarExecute();
    void actEstornarExecute();
    void actEnviarParaRendivaExecute();
    void actProcessarConferenciasEntradaExecute();
    void mnuRoderadHistClick();
    void mnuLancHistPedClick();
    void actListarReservasExecute();
    // The current row's picking list: every item, or only those added since
    // the last list; nothing for a row whose status has no list to print.
    // Ctrl+R prints the full list, or the partial one from the grid, where
    // Ctrl+Alt+R prints the full one.
    void ImprimirRomaneioSeparacao(bool todosItens);
    void dbgResultadosDblClick();
    // A click on a cell (the e-mail and approval columns act).
    void dbgResultadosCellClick(int coluna);
    // Enables the buttons for the current row.
    void AtualizarAcoes();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QComboBox* cboCampo = nullptr;
    QLineEdit* edtPedido_Id = nullptr;
    QWidget* fmePeriodo1 = nullptr;
    ui::TCaixaDataCalendario* dtpInicio = nullptr;
    ui::TCaixaDataCalendario* dtpFim = nullptr;
    QLineEdit* edtNome = nullptr;
    QComboBox* cboStatus = nullptr;
    QLineEdit* edtObservacao = nullptr;
    QPushButton* btnAtualizar = nullptr;
    QTableView* dbgResultados = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnEditar = nullptr;
    QPushButton* btnEstornar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnProcessarConferenciasEntrada = nullptr;
    QPushButton* btnEnviarRendiva = nullptr;
    QPushButton* btnFechar = nullptr;
    QLabel* pnlStatus[2] = {};
    QMenu* mnuGrade = nullptr;
    // The context menu's row actions, enabled as their buttons are.
    QAction* mnuVisualizar = nullptr;
    QAction* mnuEditar = nullptr;
    QAction* mnuEstornar = nullptr;
    QAction* mnuEnviarRendiva = nullptr;
    QAction* mnuCancelar = nullptr;
    QAction* mnuAprovarOrcamento = nullptr;
    QAction* actImprimirRomaneioSeparacaoCompleto = nullptr;
    QAction* actImprimirRomaneioSeparacaoParcial = nullptr;

    void Montar();
    // Enter: searches from the filter boxes, opens the row from the grid,
    // presses a focused button; elsewhere it moves to the next control.
    void TeclaEnter();
    void Abrir(bool somenteLeitura);
    // The filter the boxes hold; with a date box whose text is no date (its
    // own check says "Data inválida" when it is left) the focus goes there and
    // the silent abort is raised.
    TFiltroLista Filtro() const;
    // What the filter boxes hold, as typed.
    QStringList TextosFiltro() const;

    // Approves the quote of that id, then shows what was stored.
    void AprovarOrcamento(std::int32_t id);
    void BuscarMais(int maximo);
    void MostrarQuantidade();

    TListaRoderad regras_;
    TServicosLista servicos_;
    std::vector<TLinhaLista> linhas_;
    std::unique_ptr<TCursorLista> cursor_;
    QTimer* continuar_ = nullptr;
    std::int32_t idProcurado_ = 0;
    std::unique_ptr<TModeloLista> modelo_;
    QWidget* filtros_[5] = {};
    bool pesquisando_ = false;
    // The boxes' texts of the last search, when it failed.
    std::optional<QStringList> pesquisaRecusada_;
};

class TfrmListaPreVendas : public TfrmListaRoderad {
    Q_OBJECT
public:
    explicit TfrmListaPreVendas(const TContextoPrograma& contexto, QWidget* parent = nullptr);
    static bool Selecionar(const TContextoPrograma& contexto, std::int32_t& id, bool& somenteLeitura,
                           const TServicosLista& servicos);
};

class TfrmListaOrcamentos : public TfrmListaRoderad {
    Q_OBJECT
public:
    explicit TfrmListaOrcamentos(const TContextoPrograma& contexto, QWidget* parent = nullptr);
    static bool Selecionar(const TContextoPrograma& contexto, std::int32_t& id, const TServicosLista& servicos);
};

class TfrmListaServicos : public TfrmListaRoderad {
    Q_OBJECT
public:
    explicit TfrmListaServicos(const TContextoPrograma& contexto, QWidget* parent = nullptr);
};

class TfrmListaDAT : public TfrmListaRoderad {
    Q_OBJECT
public:
    explicit TfrmListaDAT(const TContextoPrograma& contexto, QWidget* parent = nullptr);
    static bool Selecionar(const TContextoPrograma& contexto, std::int32_t& id, const TServicosLista& servicos);
};

}  // namespace roderad
