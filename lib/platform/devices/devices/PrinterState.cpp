/*
 * Both queries look up the queue by name with CUPS, read its options and turn them into a sentence
 * to show the user, where an empty string means no objection. They differ on an unknown queue: the
 * first reports it, the second returns empty.
 */
#include "devices/PrinterState.h"

#include <cups/cups.h>

#include <cctype>
#include <cstring>
#include <string_view>

namespace devices {

std::string MotivoFilaIndisponivel(const std::string& printer) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (!dest) return "A impressora " + printer + " não foi encontrada";
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const char* message = cupsGetOption("printer-state-message", dest->num_options, dest->options);
    std::string motivo;
    // In IPP, printer-state 5 means stopped. This test goes first, so a queue that is both stopped
    // and refusing jobs is reported as stopped.
    if (state && std::strcmp(state, "5") == 0)
        motivo = "A impressora " + printer + " está parada";
    else if (accepting && std::strcmp(accepting, "false") == 0)
        motivo = "A impressora " + printer + " não está aceitando trabalhos";
    if (!motivo.empty() && message && *message) motivo += " (" + std::string(message) + ")";
    // The option strings belong to dest, so the sentence must be complete before this call.
    cupsFreeDests(1, dest);
    return motivo;
}

namespace {

// Case-insensitive search that tries each start position: "cups-pdf" is found in "Generic CUPS-PDF
// Printer" at i = 8. The cast to unsigned char is needed because tolower is undefined for negative
// values, which accented bytes can give.
bool ContemSemCaixa(std::string_view texto, std::string_view parte) {
    if (parte.size() > texto.size()) return false;
    for (std::size_t i = 0; i + parte.size() <= texto.size(); ++i) {
        std::size_t j = 0;
        while (j < parte.size() && std::tolower(static_cast<unsigned char>(texto[i + j])) ==
                                       std::tolower(static_cast<unsigned char>(parte[j])))
            ++j;
        if (j == parte.size()) return true;
    }
    return false;
}

}  // namespace

std::string MotivoFilaSemTextoBruto(const std::string& printer) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (!dest) return {};
    const char* uri = cupsGetOption("device-uri", dest->num_options, dest->options);
    const char* modelo = cupsGetOption("printer-make-and-model", dest->num_options, dest->options);
    const bool gravaPdf =
        (uri && std::strncmp(uri, "cups-pdf:", 9) == 0) || (modelo && ContemSemCaixa(modelo, "cups-pdf"));
    cupsFreeDests(1, dest);
    if (!gravaPdf) return {};
    return "A impressora " + printer +
           " grava arquivos PDF e não imprime o texto de impressora matricial ou de bobina enviado a ela. Escolha "
           "outra impressora ou um modelo de impressão em página.";
}

}  // namespace devices
