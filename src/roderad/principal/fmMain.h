#pragma once
// TfrmMain: the program's main window. One multiple-document area holds every
// document window; the main menu opens the order windows, lists, searches,
// reports and dialogs; the status bar shows the hint under the mouse, the
// operator, the company, the program's version and the station.
//
// The shown and enabled state of each menu entry, and the gate an entry
// passes when chosen, are TRegrasMenuPrincipal's (uMenuPrincipal.h). What an
// entry does is an action of TAcoesMenu: the window fills in the ones its own
// layer reaches (AcoesPadrao), the main routine adds the order windows and
// what lives above this layer. An entry without an action says so in a box.
// An error of an action goes to the application's error handler; the silent
// abort ends it quietly.
//
// Also here: the about box TfrmDlgSobreSistema and the two small shared dialog
// entry points (AbrirConfiguracaoImpressoras, PesquisarPedidoNumeroClienteStatus).
//
// User-interface thread only.
#include <QDialog>
#include <QList>
#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "roderad/pedido/uContextoPrograma.h"
#include "uJanelasPedido.h"
#include "uMenuPrincipal.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace roderad {

using TAcoesMenu = std::map<TEntradaMenu, std::function<void()>>;

// A main-menu entry that opens an order window: a new document of the type,
// or (abrir) a stored one chosen in the type's list, which reads the business
// objects of the context. The main window binds it to its own order windows
// and lists' actions (pedidos); unbound it says the order window is not
// available.
struct TEntradaPedido {
    TEntradaPedido(const TContextoPrograma& contexto, char tipoDocumento, bool deGarantia = false,
                   bool abrirGravado = false)
        : programa(contexto), tipo(tipoDocumento), garantia(deGarantia), abrir(abrirGravado) {}
    void operator()() const;

    TContextoPrograma programa;
    char tipo;
    bool garantia;
    bool abrir;
    std::shared_ptr<const TPedidosMenu> pedidos;
};

// What the status bar shows.
struct TDadosStatus {
    std::string nomeUsuario;
    std::string empresa;  // "%s (%s)" with the legal and short names, or the legal name
    std::string versao;
    int estacao = 0;
    // The program was built as a pre-release: the test-version warning shows.
    bool versaoTestes = false;
};

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    TfrmMain(TContextoMenu contexto, TDadosStatus status, TAcoesMenu acoes, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The program's surroundings from the business objects it was handed: the
    // company parameters, the logged user and his rights, the authorisation
    // dialog, the system log and the deletion of the open orders.
    static TContextoMenu ContextoDoPrograma(const TContextoPrograma& programa);
    static TDadosStatus StatusDoPrograma(const TContextoPrograma& programa);
    // The actions of the windows this layer reaches, over the business objects
    // handed in; the order-history report (document type letter, the chosen
    // order's id) is TqrRoderadHist's preview unless another one is given.
    using TRelatorioHistorico = std::function<void(char tipo, std::int32_t pedidoId)>;
    static TAcoesMenu AcoesPadrao(const TContextoPrograma& programa, TRelatorioHistorico relatorioHistorico = {});
    // "%s (%s)" with the legal and the short name when the short name is not blank.
    static std::string TextoEmpresa(const std::string& razaoSocial, const std::string& sigla);
    // Whether the program file's version information carries the pre-release
    // flag; false for a file without version information or unreadable.
    static bool VersaoDeTestes(const std::string& arquivoPrograma);

    QAction* Acao(TEntradaMenu entrada) const;
    // Runs the entry as the menu does (gate, then action; errors to the handler).
    void Executar(TEntradaMenu entrada);
    // Adds a document window to the document area, the redraw frozen meanwhile.
    QMdiSubWindow* AdicionarJanela(QWidget* janela);
    // The document windows open in the document area, in the order they were opened.
    QList<QWidget*> JanelasAbertas() const;
    const TRegrasMenuPrincipal& Regras() const { return regras_; }

    // The order windows the menu's order entries (AcoesPadrao's) and the
    // functions below open, and the row actions of the lists they show; none
    // given: the entries say the order window is not available.
    void SetPedidos(TPedidosMenu pedidos);
    void NovoPedidoNaJanela(char tipo, bool garantia);
    void AbrirPedidoNaJanela(char tipo, std::int32_t id, bool somenteLeitura);

    // The deletion of every open order ("&Eliminar Pendências"): asks, closes
    // every document window, then deletes through the surroundings' hook.
    void EliminarPendencias();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    // Keeps the test-version warning the size of the document area.
    bool eventFilter(QObject* objeto, QEvent* event) override;

private:
    QMdiArea* mdiArea = nullptr;
    QLabel* lblVersaoTestes = nullptr;
    QLabel* pnlStatus[6] = {};

    void MontarMenus();
    void MontarStatus(const TDadosStatus& status);
    void AtualizarJanelas(QMenu* menu);
    void AplicarEstados();

    TRegrasMenuPrincipal regras_;
    TAcoesMenu acoes_;
    std::shared_ptr<TPedidosMenu> pedidos_ = std::make_shared<TPedidosMenu>();
    std::map<TEntradaMenu, QAction*> itens_;
    bool versaoTestes_ = false;
};

// The about box: borderless, centred, closed by a click anywhere or its "x".
class TfrmDlgSobreSistema : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDlgSobreSistema(const std::string& versao, int ano, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* lblVersao = nullptr;
    QLabel* lblDireitos = nullptr;
};

// The order of the type the user chooses in its list (its id; 0 when none was
// chosen), and whether it is to be opened read-only. The list reads the
// business objects of the context; its row actions are `servicos`.
std::int32_t SelecionarPedido(const TContextoPrograma& contexto, char tipo, bool& somenteLeitura,
                              const TServicosLista& servicos);
// The printer-settings dialog, modal.
void AbrirConfiguracaoImpressoras();
// The order search for DAVs of any status: true with the chosen row's number,
// customer name and status.
bool PesquisarPedidoNumeroClienteStatus(std::int32_t& numero, std::string& nomeCliente, std::string& status);

}  // namespace roderad
