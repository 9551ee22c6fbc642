#pragma once
// The picking-list print as a service the order side calls without knowing
// the document-output layer: the program registers the real entry at start-up
// (roderad::RegistrarRomaneioSeparacao); tests may register their own.
// User-interface thread only.
#include <functional>

namespace brevanto {

// Prints the order's picking list (every item, or only those added since the
// last list) and stamps the order; raises on every failure.
using TImprimirRomaneioSeparacao = std::function<void(int pedidoId, bool todosItens)>;

// Installs the entry (an empty one removes it); returns the previous one.
TImprimirRomaneioSeparacao SetImprimirRomaneioSeparacao(TImprimirRomaneioSeparacao entrada);
bool RomaneioSeparacaoRegistrado();

// Calls the installed entry; without one raises core::EOperacaoInvalida
// "Impressão do romaneio de separação não disponível".
void ImprimirRomaneioSeparacao(int pedidoId, bool todosItens);

}  // namespace brevanto
