#pragma once
// TfrmPedido: the order window. It shows the order being keyed in (header,
// entry bar, item grid with its footer of totals, the delivery and note pages
// and the status bar) and binds every control to the widget-free editor
// (TEditorPedido): the handlers copy what the user typed into the editor, run
// its operation and show what it answers. The five document forms are the
// policies of uFormulariosPedido.h; the window reads its look from them.
//
// The window composes panels that keep their boxes private (fr*Pedido.h):
// the customer's broker and kind of document, the item grid, the totals, the
// instalments, the customer's limits, the stock, the quote's conditions, the
// delivery, carrier and intermediary pages and the status bar. Its own
// controls are private too (fmPedidoControles.h); tests reach a control by
// its object name. What the user does in each area is an object the window
// owns (u*JanelaPedido.h): the header, the payment-method box, the entry bar,
// the totals and discounts, the instalments, the delivery side, the
// salesperson password, the tool bar's actions on the whole order and its
// item actions, the item grid's menu, and the photos and store stock; what
// the window shows of the editor is one more (TExibicaoJanelaPedido), and
// its own controls are built and given their look by another
// (TConstrutorJanelaPedido). The window keeps its life cycle (opening,
// finalising, closing), its key table and the composition.
//
// Keys (previewed by the window, and ahead of the main window's shortcuts):
// F3 searches by the focused field, F4 prints, F6 goes to the customer code,
// F7 to the product code, F8 finalises, F10 opens a new document, F11 the DAV
// list, F12 toggles home delivery (where the station offers it), Alt+C the
// calculator, Alt+D goes to the down payment, Alt+F3 in the quantity lists the
// product's open purchase orders, Alt+V unlocks the salesperson with the
// supervisor's password; Ctrl+D unlocks the subtotal discount, Ctrl+Shift+D
// and Ctrl+Shift+V ask it in percent and in value, Ctrl+Shift+C takes off the
// cents, Ctrl+Alt+D unlocks the unit discount, Ctrl+A the payment-term
// surcharge, Ctrl+I cancels an item, Ctrl+E goes to the delivery type and
// walks through the registered addresses (on the carrier page: the carrier
// code), Ctrl+T chooses the price table and Ctrl+F unlocks the payment method.
// Enter on "Lançar" or in the entry bar's boxes posts the item; elsewhere it
// moves to the next field when the company asks for it. With the salesperson
// password in use, an application-wide input filter gives the idle time that
// makes the password required again.
//
// Closing ("Fechar", the title bar's close button, Alt+F4, the main window's
// "Sair") first asks about pending changes and an item typed and not posted,
// then finalises an editable order with items that was not finalised, then
// releases the per-order lock; inside the main window the window's document
// window closes with it. An order cancelled or settled meanwhile elsewhere
// closes without being finalised. A read-only order shows every box
// read-only. The surroundings must give the finalisation. User-interface
// thread only.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "roderad/pedido/uFormulariosPedido.h"
#include "uAmbienteJanelaPedido.h"

class QKeyEvent;

namespace roderad {

class TEditorPedido;
class TCabecalhoJanelaPedido;
class TTotaisJanelaPedido;
class TEntradaJanelaPedido;
class TAcoesItensJanelaPedido;
class TFotosJanelaPedido;
class TMenuItensJanelaPedido;
class TParcelasJanelaPedido;
class TFormaPgtoJanelaPedido;
class TEntregaJanelaPedido;
class TFechamentoJanelaPedido;
class TFinalizacaoJanelaPedido;
class TBarraJanelaPedido;
class TSenhaVendedorJanelaPedido;
class TExibicaoJanelaPedido;
class TConstrutorJanelaPedido;
class TCreditoPedido;
struct TControlesPedido;
struct TItemFormaPgto;

class TfrmPedido : public QWidget {
    Q_OBJECT
public:
    // A stored order comes with the payment-method list of its opening (the
    // list, the order's method in it, whether the instalment panel shows);
    // without it the window loads the list itself.
    TfrmPedido(TAmbienteJanelaPedido ambiente, std::unique_ptr<TEditorPedido> editor, const std::string& titulo,
               QWidget* parent = nullptr, const std::vector<TItemFormaPgto>* formasPgto = nullptr,
               int indiceFormaPgto = -1, bool painelParcelas = false);
    ~TfrmPedido() override;

    TEditorPedido& Editor() { return *editor_; }
    const TFormularioPedido& Formulario() const { return *formulario_; }

    // ---- handlers (public so the main window and tests can drive them)
    void Lancar();            // "Lançar": posts the item entered
    void ExecutarFinaliza();  // "Finaliza (F8)": confirmation, finalisation, closing
    void ExecutarFecha();     // "Fechar"
    void ExecutarCancelar();  // "Cancelar"
    // The program ends from outside (a station's shutdown): the order's lock,
    // when this window took it, is released without the closing steps; an item typed and not posted is not
    // saved, and no question is asked. The window is not usable afterwards.
    // Nothing is shown (the program's event loops have ended): what happened
    // is returned, for the log.
    struct TEncerramento {
        std::optional<std::int32_t> id;  // the saved order whose lock it held; none: nothing to release
        bool liberado = false;           // its row reads unlocked afterwards
        std::string erro;                // why not, when it does not
    };
    TEncerramento Encerrar();
    // Runs once as the window closes, before the order's lock is released:
    // the opening's release of the WMS lock, while the main window still
    // shows its progress.
    std::function<void()> aoFecharPedido;
    bool PodeAlterar() const;
    // Whether the window owns the key (it reaches the window ahead of the
    // main window's shortcuts).
    static bool TeclaDaJanela(const QKeyEvent& key);
    // Closes the window: its document window in the main window's area, or
    // itself when it stands alone.
    void FecharJanela();
    // Another station changed or cancelled the order since this window read
    // it: what the window holds is dropped and it closes, without saving or
    // finalising on the way out.
    void DescartarAlteradoForaDaJanela();
    bool TemItensSemRomaneio();
    bool PainelParcelasVisivel() const;
    void AdicionarEndereco();  // "+" of the delivery page
    // Refreshes the enabled state of the actions that depend on the order.
    void AtualizarAcoes();

    // The instalment panel's mode (0 "Calc. &Juros", 1 "Lançar Che&ques", 2 "&Auto").
    int TipoLancamentoCheques() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Lays out the panels and the controls the builder makes.
    void CriarControles();
    // The Ctrl combinations of the discount, cancellation, price-table,
    // delivery and payment actions; true when the key was one of them.
    bool TeclaControle(int tecla, Qt::KeyboardModifiers mods);
    // The defaults of a new order row.
    void NovoRegistro();
    bool TeclaPressionada(QKeyEvent& key);
    void TeclaF3();
    // For a step that saves (F2, F8, "Fechar"): the box being typed in is
    // read as leaving it reads it (ui::LerCaixa), and so is every box of the
    // delivery side; raises the words of a refusal, the focus staying.
    void LerCaixasPendentes();
    // The closing steps: false keeps the window open.
    bool PodeFechar();
    void AoFechar();
    // Runs a step of the closing; a lost connection to the database ends the
    // closing's need of it instead of raising: the clerk is told, once, what
    // was not saved, and the window closes without the database (its lock
    // goes with the lost attachment). True when the connection was lost.
    bool SemConexao(const std::function<void()>& passo);

    // The connection to the database was lost while the window closed.
    bool conexaoPerdida_ = false;

    // The window's own controls (fmPedidoControles.h); the panels keep theirs.
    std::unique_ptr<TControlesPedido> c_;
    TAmbienteJanelaPedido ambiente_;
    std::unique_ptr<TEditorPedido> editor_;
    // The editor's form of the order's document type.
    const TFormularioPedido* formulario_ = nullptr;
    // The header's customer, salesperson, broker and kind of document.
    std::unique_ptr<TCabecalhoJanelaPedido> cabecalho_;
    // The totals panel, the discounts and the down payment.
    std::unique_ptr<TTotaisJanelaPedido> totais_;
    // The entry bar and the posting of its item.
    std::unique_ptr<TEntradaJanelaPedido> entrada_;
    // The item and picking-list actions of the tool bar.
    std::unique_ptr<TAcoesItensJanelaPedido> acoesItens_;
    // The product's photos and store stock.
    std::unique_ptr<TFotosJanelaPedido> fotos_;
    // The item grid's menu.
    std::unique_ptr<TMenuItensJanelaPedido> menuItens_;
    // The instalment panel.
    std::unique_ptr<TParcelasJanelaPedido> parcelas_;
    // The payment-method box.
    std::unique_ptr<TFormaPgtoJanelaPedido> formaPgto_;
    // The delivery, carrier and intermediary pages.
    std::unique_ptr<TEntregaJanelaPedido> entrega_;
    // The tool bar's new, open, calculator, print, label, customer situation,
    // information, merging and the quote's approval.
    std::unique_ptr<TBarraJanelaPedido> barra_;
    // The salesperson password and its idle time.
    std::unique_ptr<TSenhaVendedorJanelaPedido> senhaVendedor_;
    // The customer's credit checks.
    std::shared_ptr<TCreditoPedido> credito_;
    // The finalisation and the document form's steps after it.
    std::unique_ptr<TFinalizacaoJanelaPedido> finalizacao_;
    // The question of closing and whether it was answered.
    std::unique_ptr<TFechamentoJanelaPedido> fechamento_;
    // What the window shows of the editor, and the focus it gives.
    std::unique_ptr<TExibicaoJanelaPedido> exibicao_;
    // The tool bar, the item grid, the pages, the boxes' bindings and the look.
    std::unique_ptr<TConstrutorJanelaPedido> construtor_;
    // Raised while the boxes are being filled: their handlers then do nothing.
    bool mostrando_ = false;
};

}  // namespace roderad
