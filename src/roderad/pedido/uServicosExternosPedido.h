#pragma once
// The outside steps of one action of the clerk on an order (the delivery
// platform, the WMS goods checking): each service is asked whatever another
// answered, and one box tells which steps were done and which failed, and
// where a failed one is done again. Widget-free but for the box, which goes
// through the dialog service. User-interface thread.
#include <functional>
#include <string>
#include <vector>

namespace roderad {

// The services as the clerk knows them.
inline constexpr const char* kServicoPlataforma = "Plataforma Rendiva";
inline constexpr const char* kServicoWms = "Conferência de mercadorias (WMS)";

struct TPassoExterno {
    std::string servico;
    bool feito = false;
    // What was done, or why it was not (the service's own words).
    std::string detalhe;
};

// Runs one step: done with the text it returns, or not done with the words
// of what it raised. Only the silent abort passes through.
TPassoExterno ExecutarPassoExterno(const std::string& servico, const std::function<std::string()>& passo);

bool TodosFeitos(const std::vector<TPassoExterno>& passos);

// The box's text: `inicio` (what was done here), a line per outside step, and,
// when one failed, `comoRepetir`.
std::string DescreverPassosExternos(const std::string& inicio, const std::vector<TPassoExterno>& passos,
                                    const std::string& comoRepetir);

// Shows that text in one box: information when every step was done, a
// warning otherwise.
void InformarPassosExternos(const std::string& titulo, const std::string& inicio,
                            const std::vector<TPassoExterno>& passos, const std::string& comoRepetir);

}  // namespace roderad
