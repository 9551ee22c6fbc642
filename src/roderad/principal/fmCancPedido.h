#pragma once
// TfrmCancPedido: the small modal window in which a user types or searches the
// number of a DAV and cancels it or reverses it to open
// ("Cancelamento/Estorno de Pedido"). The rules are TCancPedido's.
#include <QDialog>

#include "uCancPedido.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace forms {
class TqvEdit;
}

namespace roderad {

class TfrmCancPedido : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCancPedido(TAmbienteCancPedido ambiente, QWidget* parent = nullptr);

    void SpeedButton1Click();
    void btnCancelarClick();
    void btnEstornarClick();
    void btnFecharClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    forms::TqvEdit* edtPedido = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* lblAviso = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnEstornar = nullptr;
    QPushButton* btnFechar = nullptr;

    std::int32_t Numero() const;
    // The id of the DAV picked in the search while the box shows its number; 0 otherwise.
    std::int32_t PedidoEscolhido() const;
    struct {
        std::int32_t id = 0;
        std::int32_t numero = 0;
    } escolhido_;
    TCancPedido regras_;
};

}  // namespace roderad
