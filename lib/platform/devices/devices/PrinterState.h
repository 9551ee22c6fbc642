#pragma once
// Whether a CUPS queue can take a job now. A stopped queue accepts jobs and
// holds them, so a receipt would silently wait there: callers that print at
// once ask first and report the queue's state instead.
#include <string>

namespace devices {

// Empty when the queue exists, is not stopped and accepts jobs; otherwise a
// Portuguese sentence naming the queue and saying what is wrong (with the
// queue's own state message when it has one).
std::string MotivoFilaIndisponivel(const std::string& printer);

// Empty when raw bytes sent to the queue reach a printer as they are (or when
// the queue is not found: creating the job reports that); otherwise a
// Portuguese sentence naming the queue. A queue that writes PDF files (the
// cups-pdf device, or a CUPS-PDF driver on another device) reads whatever it
// gets as PostScript, so dot-matrix or receipt text sent to it raw comes out
// as an empty page.
std::string MotivoFilaSemTextoBruto(const std::string& printer);

}  // namespace devices
