/*
 * Passes raw bytes to the shared printer after a length check; the kept value is atomic, so
 * threads can set and read it without a lock.
 */
#include "devices/Passthru.h"

#include <atomic>

#include "devices/Printers.h"
#include "rtl/Exceptions.h"

namespace devices {

namespace {
std::atomic<int> valorPassthru{0};
}

void ReiniciarPassthru(int valor) { valorPassthru = valor; }

int ValorPassthru() { return valorPassthru; }

void EnviarPassthru(std::string_view texto) {
    if (texto.size() > TamanhoMaximoPassthru)
        throw rtl::Exception("A string passada é maior que o tamanho máximo permitido");
    Printer().PassThrough(texto);
}

}  // namespace devices
