#pragma once
// Reserving an order's stock through the bare client API: the statements the
// program runs, prepared once on a bare connection.
#include <string>
#include <vector>

#include "BareFirebird.h"

namespace benchsupport {

struct BareReserva {
    explicit BareReserva(BareConnection& b);

    // The product codes of the order's items that take a reservation.
    std::vector<std::string> Itens(int pedido);
    // Per product, one unit of company "01": the sector update (which must
    // change one row), the product update and the reservation row, increased
    // or inserted.
    void Reservar(int pedido, const std::vector<std::string>& codigos);

    BareConnection& b;
    BareStmt itens, pe, pr, up, ins;
};

}  // namespace benchsupport
