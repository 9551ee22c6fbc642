/*
 * Connects the order editor's dialog slots to the Qt forms, so the editor reaches its dialogs only
 * through callables. Each slot is tested separately, so a partly filled struct gets just its gaps
 * filled. Both product searches come from one factory and differ only in the result field they
 * return.
 */
#include "uDialogosPedidoQt.h"

#include "fmDlgCancelarItem.h"
#include "fmDlgSelecionaTabelaPrecos.h"
#include "forms/fmDlgPesquisaProduto.h"
#include "forms/qvDialogs.h"
#include "ov_api/uBundle.h"
#include "roderad/pedido/uEditorPedido.h"

namespace roderad {

void PreencherDialogosPedido(TDialogosPedido& dialogos, bool somenteVazios) {
    // With somenteVazios false the first test already holds and a filled slot is replaced.
    if (!somenteVazios || !dialogos.cancelarItem)
        dialogos.cancelarItem = [](std::int32_t& item, std::string& motivo, std::int32_t maiorItem, bool exigirMotivo) {
            return TfrmDlgCancelarItem::Executar(item, motivo, maiorItem, exigirMotivo);
        };
    if (!somenteVazios || !dialogos.selecionarTabelaPrecos)
        dialogos.selecionarTabelaPrecos = [](int& ordinal) { return TfrmDlgSelecionaTabelaPrecos::Executar(ordinal); };
    if (!somenteVazios || !dialogos.obterNumero)
        dialogos.obterNumero = [](const std::string& caption, const std::string& prompt, double& valor, int casas) {
            return forms::ObterNumero(caption, prompt, valor, casas);
        };
    // The product search of the entry bar (the "ident") and of the item grid (the "codigo").
    auto pesquisa = [](const char* chave) {
        // Captures the bare pointer, so chave must outlive the slot; the string literals passed
        // below do.
        return [chave]() -> std::optional<std::string> {
            std::shared_ptr<core::IBundle> resultado;
            if (!forms::TfrmDlgPesquisaProduto::Pesquisar(resultado, 0x02 + 0x08 + 0x20) || !resultado)
                return std::nullopt;
            const std::string valor = resultado->GetStringDef(chave, "");
            // A missing or blank field counts as no choice, so the caller never receives an empty
            // code.
            if (valor.empty()) return std::nullopt;
            return valor;
        };
    };
    if (!somenteVazios || !dialogos.pesquisarProduto) dialogos.pesquisarProduto = pesquisa("ident");
    if (!somenteVazios || !dialogos.pesquisarCodigoProduto) dialogos.pesquisarCodigoProduto = pesquisa("codigo");
}

}  // namespace roderad
