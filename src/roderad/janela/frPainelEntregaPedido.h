#pragma once
// TPainelEntregaPedido: what the pages of the order window's delivery side
// (delivery address, carrier and freight, intermediary) share. A page shows
// the header of the order the editor holds and writes what the clerk changes
// back into it, running the delivery rules of uEntregaPedido.h; it tells the
// window through Alterado that the order changed, so the window shows it again
// (totals, actions). Its boxes are private; tests find them by object name.
//
// A page takes no input while the order may not change (a status that does
// not allow it, or a read-only order). User-interface thread only; the editor
// and the surroundings outlive the page.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "uAmbienteEntregaPedido.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

class TEditorPedido;
struct TOpcaoEntrega;
struct TPedidoCabecalho;

class TPainelEntregaPedido : public QWidget {
    Q_OBJECT
public:
    TPainelEntregaPedido(TEditorPedido& editor, const TAmbienteEntregaPedido& ambiente, QWidget* parent);

    // Shows the order's values again (and runs the rules of a value that
    // changed elsewhere, such as a carrier copied from the customer).
    virtual void Mostrar() = 0;
    // Writes what was typed into a box still being edited (before a save).
    virtual void GravarPendentes() {}
    // F3 with the focus on `foco`: the search of one of this page's boxes.
    // False when the box is not this page's.
    virtual bool TeclaF3(QWidget* foco);

    // A list of fixed options: each caption shown with its code as the item's
    // data; the box as wide as `caracteres` characters, its drop-down as wide
    // as `caracteresLista` (0: the box's width).
    static QComboBox* CriarLista(QWidget* pai, const char* nome, const std::vector<TOpcaoEntrega>& opcoes,
                                 int caracteres, int caracteresLista = 0);

Q_SIGNALS:
    // A value of the order changed on this page.
    void Alterado();

protected:
    TPedidoCabecalho& Cabecalho();
    // The order header is being changed (it is saved with the order).
    void Editar();
    // A change of the clerk: the header goes into editing, the change runs,
    // and the page shows the order again and tells the window, also when the
    // change refuses (its error passes on).
    void Alterar(const std::function<void(TPedidoCabecalho& cabecalho)>& alteracao);
    // The supplier search of the carrier or intermediary box: unless the
    // order is still being inserted, the user must be allowed to view the
    // suppliers. The chosen code; none when nothing was chosen.
    std::optional<std::int32_t> PesquisarFornecedor(bool transportadores);
    // Whether the order takes changes now.
    bool PodeEditar() const;
    // Shows the page of the window's page control that holds this panel.
    void MostrarPagina();
    // Shows the page and puts the focus on the box (its text selected).
    void FocarCaixa(QWidget* caixa);
    // The connection's database and default transaction (none without a connection).
    db::Database* Banco() const;
    db::Transaction* Transacao() const;
    // A box's value as a number with "," before the decimals (none when empty).
    static std::optional<double> Numero(const QLineEdit* caixa);
    static std::optional<std::int32_t> Codigo(const QLineEdit* caixa);
    // Sets a box's text without running its handlers; a box being typed in
    // (see DigitacaoAoSair) keeps what is typed.
    static void DefinirTexto(QLineEdit* caixa, const std::string& texto);
    // A caption naming a box (its buddy).
    QLabel* Rotulo(const char* texto, QWidget* caixa);
    // A box whose typing reaches the order when it is left: from the first
    // typed key until FimDigitacao, showing the order leaves its text alone.
    void DigitacaoAoSair(QLineEdit* caixa);
    static bool Digitando(const QLineEdit* caixa);
    static void FimDigitacao(QLineEdit* caixa);

    TEditorPedido& editor_;
    const TAmbienteEntregaPedido& ambiente_;
    // On while the page shows the order (its handlers write nothing then).
    bool mostrando_ = false;
};

}  // namespace roderad
