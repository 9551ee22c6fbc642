#pragma once
// The process-wide validator of the percentage fields of service items.
#include "rtl/Variant.h"

namespace db {
class TField;
}

namespace brevanto {

class TServicoValidador {
public:
    // A null value raises app::EValidationError "O percentual deve ser
    // preenchido com um valor entre 0 e 100" when required and passes
    // otherwise; a value outside 0..100 (both ends allowed) raises
    // app::EValidationError "Percentual fora da faixa: 0..100".
    void ValidarPercentual(const rtl::Variant& valor, bool obrigatorio) const;
};

// The process-wide validator, made on first use; with `somenteAtual` only the
// current one (null before the first use).
TServicoValidador* ServicoValidador(bool somenteAtual = false);
// ValidarPercentual of the field's value, required.
void ValidarValorServico(db::TField& campo);

}  // namespace brevanto
