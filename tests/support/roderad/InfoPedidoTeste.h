#pragma once
// A database with one service order and everything its information window
// shows: items (one cancelled), vehicle, a romaneio and two fiscal documents,
// reservations, history and two deliveries; plus an order whose payment
// method is not registered.
#include "support/TestDatabase.h"

namespace roderad::teste {

class InfoPedidoTest : public testsupport::DatabaseTest {
public:
    static void SetUpTestSuite();
};

}  // namespace roderad::teste
