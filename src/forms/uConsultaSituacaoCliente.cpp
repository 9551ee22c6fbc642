/*
 * Keeps one process-wide callback that the setter replaces and the getter hands out by reference,
 * empty until one is installed.
 */
#include "uConsultaSituacaoCliente.h"

#include <utility>

namespace forms {

namespace {
TConsultaSituacaoCliente& Instalada() {
    static TConsultaSituacaoCliente consulta;
    return consulta;
}
}  // namespace

void SetConsultaSituacaoCliente(TConsultaSituacaoCliente consulta) { Instalada() = std::move(consulta); }

const TConsultaSituacaoCliente& ConsultaSituacaoCliente() { return Instalada(); }

}  // namespace forms
