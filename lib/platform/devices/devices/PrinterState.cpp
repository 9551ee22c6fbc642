#include "devices/PrinterState.h"

#include <cups/cups.h>

#include <cstring>

namespace devices {

std::string MotivoFilaIndisponivel(const std::string& printer) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (!dest) return "A impressora " + printer + " não foi encontrada";
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const char* message = cupsGetOption("printer-state-message", dest->num_options, dest->options);
    std::string motivo;
    if (state && std::strcmp(state, "5") == 0)
        motivo = "A impressora " + printer + " está parada";
    else if (accepting && std::strcmp(accepting, "false") == 0)
        motivo = "A impressora " + printer + " não está aceitando trabalhos";
    if (!motivo.empty() && message && *message) motivo += " (" + std::string(message) + ")";
    cupsFreeDests(1, dest);
    return motivo;
}

}  // namespace devices
