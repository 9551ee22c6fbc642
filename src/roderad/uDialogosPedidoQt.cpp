/*
 * Connects two callbacks of the order editor to modal Qt forms; item, reason and ordinal travel by
 * reference, so whatever Executar writes reaches the editor directly.
 */
#include "uDialogosPedidoQt.h"

#include "fmDlgCancelarItem.h"
#include "fmDlgSelecionaTabelaPrecos.h"
#include "uEditorPedido.h"

namespace roderad {

void PreencherDialogosPedido(TDialogosPedido& dialogos) {
    dialogos.cancelarItem = [](std::int32_t& item, std::string& motivo, std::int32_t maiorItem, bool exigirMotivo) {
        return TfrmDlgCancelarItem::Executar(item, motivo, maiorItem, exigirMotivo);
    };
    dialogos.selecionarTabelaPrecos = [](int& ordinal) { return TfrmDlgSelecionaTabelaPrecos::Executar(ordinal); };
}

}  // namespace roderad
