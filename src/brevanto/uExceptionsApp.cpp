/*
 * Copies account items field by field through a virtual Assign, the derived version extending the
 * base one.
 */
#include "uExceptionsApp.h"

namespace app {

void TContaItemGen::Assign(const TContaItemGen& source) {
    if (&source == this) return;
    Documento = source.Documento;
    Texto = source.Texto;
    Valores = source.Valores;
    DataEmissao = source.DataEmissao;
    DataVencimento = source.DataVencimento;
    Valor = source.Valor;
    ValorGeral = source.ValorGeral;
}

void TCRItem::Assign(const TContaItemGen& source) {
    TContaItemGen::Assign(source);
    // From a plain TContaItemGen source, Numero and ValorCR keep their previous values.
    if (const auto* item = dynamic_cast<const TCRItem*>(&source)) {
        Numero = item->Numero;
        ValorCR = item->ValorCR;
    }
}

}  // namespace app
