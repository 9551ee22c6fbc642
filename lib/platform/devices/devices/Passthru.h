#pragma once
// Pass-through output of the report printer: raw bytes written into the job in
// progress on the program's printer (devices::Printer()), one piece of at most
// 255 bytes at a time, as the printer pass-through escape took them.
#include <string_view>

namespace devices {

// The most bytes one piece may hold.
constexpr std::size_t TamanhoMaximoPassthru = 255;

// Resets the pass-through output before a raw job: keeps the value, which
// nothing else reads.
void ReiniciarPassthru(int valor);
// The value given to the last ReiniciarPassthru (0 at start).
int ValorPassthru();

// Sends the bytes unchanged to the job in progress. A piece of 256 bytes or
// more raises the run time's base exception "A string passada é maior que o
// tamanho máximo permitido" and sends nothing; without a job in progress
// EPrinter "A impressora não está imprimindo".
void EnviarPassthru(std::string_view texto);

}  // namespace devices
