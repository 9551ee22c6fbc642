#pragma once
// Two read-only groups of the order window's top, beside the header and the
// entry bar:
// - TfmeLimitesPedido, "INFORMAÇÕES DE LIMITE DO CLIENTE": the customer's
//   limit for instalment purchases, the partial limit left, the open orders
//   (count and value) and the limit left, a balance at or below zero in red;
// - TfmeEstoquePedido, "INFO. DE ESTOQUE": the product being entered's total
//   stock and the stock available for sale, each also with the reserved
//   quantity.
// And the window's status bar (TBarraStatusPedido): the salesperson
// password's lock, the product's note and the price table.
// User-interface thread only.
#include <QGroupBox>
#include <QStatusBar>

#include <string>

class QLabel;
class QLineEdit;

namespace roderad {

struct TEntradaItem;
struct TLimitesCliente;

class TfmeLimitesPedido : public QGroupBox {
    Q_OBJECT
public:
    explicit TfmeLimitesPedido(QWidget* parent);
    void Mostrar(const TLimitesCliente& limites);

private:
    QLabel* lblLimiteTotal_ = nullptr;
    QLabel* lblLimiteParcial_ = nullptr;
    QLabel* lblQtdPedPendentes_ = nullptr;
    QLabel* lblVrPedPendentes_ = nullptr;
    QLabel* lblLimiteDisponivel_ = nullptr;
};

class TfmeEstoquePedido : public QGroupBox {
    Q_OBJECT
public:
    explicit TfmeEstoquePedido(QWidget* parent);
    // The stock of the product being entered.
    void Mostrar(const TEntradaItem& entrada);

private:
    QLineEdit* edtEstoqueTotal_ = nullptr;
    QLineEdit* edtEstoqueTotalReserv_ = nullptr;
    QLineEdit* edtEstoqueDispVendas_ = nullptr;
    QLineEdit* edtEstoqueDispVendasReserv_ = nullptr;
};

class TBarraStatusPedido : public QStatusBar {
    Q_OBJECT
public:
    explicit TBarraStatusPedido(QWidget* parent);
    // The lock: closed while the salesperson password is required, open
    // after it was given, nothing without the password.
    void MostrarSenha(bool usada, bool exigida);
    // The product's note and the price table of the entry bar.
    void MostrarPaineis(const std::string& observacao, const std::string& tabelaPreco);

private:
    QLabel* pnlSenha_ = nullptr;
    QLabel* pnlObservacao_ = nullptr;
    QLabel* pnlTabelaPreco_ = nullptr;
};

}  // namespace roderad
