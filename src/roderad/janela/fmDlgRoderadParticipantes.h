#pragma once
// TfrmDlgRoderadParticipantes ("Roderad Unificados"): the orders merged into
// the order of the window, one row each with its number, issue date and
// value, under "Listagem de pedidos:" and over an OK button. Modal; reads
// nothing of its own.
#include <vector>

#include "forms/fmDlgGeneric.h"
#include "roderad/pedido/uDocumentoPedido.h"

class QLabel;
class QTableWidget;

namespace forms {
class TqvButton;
}

namespace roderad {

class TfrmDlgRoderadParticipantes : public forms::TfrmDlgGeneric {
    Q_OBJECT
public:
    explicit TfrmDlgRoderadParticipantes(const std::vector<TPedidoUnificado>& pedidos, QWidget* parent = nullptr);

private:
    QLabel* lblListagem = nullptr;
    QTableWidget* grdPedidos = nullptr;
    forms::TqvButton* btnOk = nullptr;

public:
    static void Executar(const std::vector<TPedidoUnificado>& pedidos);
};

}  // namespace roderad
