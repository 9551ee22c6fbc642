#pragma once
// TfmeTotaisPedido: the totals panel of the order window. It shows the totals
// the editor computed (gross value, item discounts and surcharges, services,
// IPI, subtotal discount with its kind, average term with the payment-term
// surcharge, net value) and takes what the clerk types into its three boxes
// that accept input: the subtotal discount, the payment-term surcharge (each
// while the window unlocks it) and the down payment "Valor Entra&da (Alt+D):".
//
// The window shows values with Mostrar and MostrarValorEntrada and reads the
// typed ones back; a value wider than its box is shown whole in a smaller
// type (ui::MostrarTextoInteiro), never cut at its left; leaving a box runs the window's handler given in the On...
// members (an exception there keeps the focus in the box, as every focus-exit
// handler does); entering the subtotal discount, whatever brought the focus
// there, emits entrouDescontoSubtotal. A box being typed into keeps its text
// when the panel is shown again. User-interface thread only.
#include <QWidget>

#include <functional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace roderad {

struct TPainelTotais;

class TfmeTotaisPedido : public QWidget {
    Q_OBJECT
public:
    // The boxes a rule may send the focus to.
    enum class TCampo { DescontoSubtotal, TipoDesconto, Acrescimo, ValorEntrada };

    explicit TfmeTotaisPedido(QWidget* parent = nullptr);

    void Mostrar(const TPainelTotais& totais);
    // The order's down payment (NVALOR_ENT).
    void MostrarValorEntrada(double valor);
    // The values typed into the boxes that take input.
    double DescontoSubtotal() const;
    double Acrescimo() const;
    double AcrescimoItens() const;
    double ValorEntrada() const;
    // The IPI value and its label hidden (a company not treated as an
    // industry); the rows below move up.
    void OcultarIPI(bool ocultar);
    void Focar(TCampo campo);
    bool ComFoco(TCampo campo) const;

    // Leaving the subtotal discount, the payment-term surcharge, the hidden item
    // surcharge and the down payment; choosing the discount kind; leaving the
    // kind for anything but the subtotal discount.
    std::function<void()> OnSairDescontoSubtotal, OnSairAcrescimo, OnSairAcrescimoItens, OnSairValorEntrada;
    std::function<void(int indice)> OnEscolherTipoDesconto;
    std::function<void()> OnSairTipoDesconto;

Q_SIGNALS:
    // The subtotal-discount box took the focus (Tab, a click or the window).
    void entrouDescontoSubtotal();

private:
    QLineEdit* Caixa(const char* nome, int largura);
    QWidget* Widget(TCampo campo) const;

    QGridLayout* grade_ = nullptr;
    QLineEdit* edtValorPedido_ = nullptr;
    QLineEdit* edtDescontoItems_ = nullptr;
    QLineEdit* edtAcrescimoItems_ = nullptr;
    QLineEdit* edtVrServicos_ = nullptr;
    QLineEdit* edtVrIPI_ = nullptr;
    QLabel* lblVrIPI_ = nullptr;
    QLineEdit* edtSubtotal_ = nullptr;
    QComboBox* cboTipoDesconto_ = nullptr;
    QLineEdit* edtDescontoSubtotal_ = nullptr;
    QLineEdit* edtPrzMedioTotal_ = nullptr;
    QLineEdit* edtAcrescimo_ = nullptr;
    QLineEdit* edtValorLiquido_ = nullptr;
    QLineEdit* edtValorEntrada_ = nullptr;
};

}  // namespace roderad
