#pragma once
// Everything the program's start-up sequence (Tdm1, dm1.h) runs, registered in
// one call: the stock strategies of this layer installed as the suite's stock
// factory, the steps of the companies, users, postal codes, customers and
// accounts objects and the station check (uInicializacaoPessoas.h), and the
// steps of the process-wide products object: the products step loads the
// products' copy of the company parameters (the parameters are loaded before
// any object step runs) and makes the object; the sector step sets its stock
// sector to 1.
//
// The main routine calls RegistrarPassosInicializacao once, before it creates
// Tdm1. User-interface thread only.
#include <memory>

namespace brevanto {
class TProdutos;
}

namespace compartilhado {

// The process-wide products object: made by the start-up's products step,
// freed by Tdm1's destruction; null outside a run.
extern std::unique_ptr<brevanto::TProdutos> Produtos;

void RegistrarPassosInicializacao();

}  // namespace compartilhado
