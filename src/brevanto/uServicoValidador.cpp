/*
 * Checks that a percentage lies in 0..100 and shares one validator object, built on first demand
 * under a mutex. The field helper fetches that object and validates the field's value as
 * mandatory.
 */
#include "uServicoValidador.h"

#include <memory>
#include <mutex>

#include "db/Field.h"
#include "uExceptionsApp.h"

namespace brevanto {

namespace {
std::mutex& Mutex() {
    static std::mutex m;
    return m;
}
std::unique_ptr<TServicoValidador>& InstanciaServicoValidador() {
    static std::unique_ptr<TServicoValidador> instancia;
    return instancia;
}
}  // namespace

void TServicoValidador::ValidarPercentual(const rtl::Variant& valor, bool obrigatorio) const {
    // Blank values are settled first, so the conversion below runs only on a filled value.
    if (valor.IsNull() || valor.IsEmpty()) {
        if (obrigatorio) throw app::EValidationError("O percentual deve ser preenchido com um valor entre 0 e 100");
        return;
    }
    const double v = valor.AsDouble();
    if (v < 0 || v > 100) throw app::EValidationError("Percentual fora da faixa: 0..100");
}

TServicoValidador* ServicoValidador(bool somenteAtual) {
    // The lock spans both the test and the creation, so two first callers cannot build two
    // validators.
    std::lock_guard<std::mutex> lock(Mutex());
    if (!InstanciaServicoValidador() && !somenteAtual)
        InstanciaServicoValidador() = std::make_unique<TServicoValidador>();
    return InstanciaServicoValidador().get();
}

void ValidarValorServico(db::TField& campo) { ServicoValidador()->ValidarPercentual(campo.Value(), true); }

}  // namespace brevanto
