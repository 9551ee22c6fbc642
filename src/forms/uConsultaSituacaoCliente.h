#pragma once
// The customer financial-situation window, as the program installs it: the
// customer search (CTRL-F12) and the customer registration ("Situação") open
// it for the chosen customer's code. Without one installed they do nothing.
// User-interface thread only.
#include <functional>

namespace forms {

using TConsultaSituacaoCliente = std::function<void(int codigo)>;

void SetConsultaSituacaoCliente(TConsultaSituacaoCliente consulta);
const TConsultaSituacaoCliente& ConsultaSituacaoCliente();

}  // namespace forms
