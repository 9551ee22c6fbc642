#pragma once
// TfmeParcelasPedido: the instalment panel of the order window ("Parcelas"),
// shown for a payment method on credit. Three modes of entering the
// instalments ("Calc. &Juros", "Lançar Che&ques", "&Auto"), the bank
// ("Banco:"), the days or count and the due date or days of the next
// instalment with its value and "+", the instalment grid (the value is edited
// in place), "&Limpar", "&Gera Parcelas" and the sum and average term of what
// was entered.
//
// The panel reads and shows the editor's instalment fields (TPainelParcelas)
// and its instalment rows; the window runs the editor's instalment steps
// through the On... members and shows the panel again with Mostrar. Leaving
// the days boxes runs the editor's rule and then OnAlterar, as does a value
// edited in the grid (an exception there keeps the focus in the box). An
// order that takes no change (read-only or settled) greys the modes, "+",
// "&Limpar" and "&Gera Parcelas". The instalment count is a number box of
// the program's rule (at most 999) with its up-down (the arrows beside it,
// or the Up and Down keys, step it by one).
// User-interface thread only; the editor outlives the panel.
#include <QGroupBox>

#include <functional>
#include <vector>

#include "uAmbienteJanelaPedido.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace roderad {

class TEditorPedido;
enum class TCampoPedido;

namespace tela_pedido {
class TModeloParcelas;
}

class TfmeParcelasPedido : public QGroupBox {
    Q_OBJECT
public:
    TfmeParcelasPedido(TEditorPedido& editor, const std::vector<TItemLista>& bancos, QWidget* parent);

    // The mode of the radio buttons: 0 interest, 1 cheques, 2 automatic.
    int Modo() const;
    // A mode's radio button and fields (one outside the three is the first).
    void MostrarModo(int modo);
    // What is typed, into the editor's instalment fields.
    void Ler();
    // The editor's instalment fields, rows and sums; hidden unless `visivel`.
    void Mostrar(bool visivel);
    // The box of an editor's focus target (nullptr: none of this panel's).
    QWidget* Caixa(TCampoPedido campo) const;
    // The first of the days or count boxes that takes the focus (nullptr: none).
    QWidget* CaixaDias() const;
    // "+" is the default button (the date or value box asks for it) and takes a click.
    bool AdicionarPadrao() const;
    // The bank list shows and takes input.
    bool BancoFocavel() const;

    // "+", "&Limpar", "&Gera Parcelas"; a mode chosen; the editor's
    // instalments changed by a box or the grid.
    std::function<void()> OnAdicionar, OnLimpar, OnGerar, OnAlterar;
    std::function<void(int modo)> OnEscolherModo;

private:
    // The order takes changes (not read-only, not settled).
    bool PodeAlterar() const;
    void ExibirModoAutomatico(bool automatico);
    void EscolherBanco(int indice);
    void Alterado();
    // The up-down of the instalment count: one more or one less, within 0 to
    // 999; a text the box refuses is left for the clerk to correct.
    void PassoParcelas(int passo);
    bool eventFilter(QObject* objeto, QEvent* evento) override;

    TEditorPedido& editor_;
    QRadioButton* radCalcular_ = nullptr;
    QRadioButton* radLancar_ = nullptr;
    QRadioButton* radAuto_ = nullptr;
    QComboBox* dlcbBanco_ = nullptr;
    QLabel* lblDiasCheque_ = nullptr;
    QLabel* lblDataCheque_ = nullptr;
    QLineEdit* edtQtdeDiasCheque_ = nullptr;
    QLineEdit* edtQtdeParcelas_ = nullptr;
    QWidget* pnlQtdeParcelas_ = nullptr;  // the count box and its up-down
    QLineEdit* edtDataCheque_ = nullptr;
    QLineEdit* edtDiasAuto_ = nullptr;
    QLineEdit* edtValorCheque_ = nullptr;
    QPushButton* btnAdicionarChq_ = nullptr;
    QTableView* dbgCheques_ = nullptr;
    tela_pedido::TModeloParcelas* modelo_ = nullptr;
    QPushButton* btnLimparCheques_ = nullptr;
    QPushButton* btnGerarParcelas_ = nullptr;
    QLineEdit* edtParcelado_ = nullptr;
    QLineEdit* edtPrzMedio_ = nullptr;
};

}  // namespace roderad
