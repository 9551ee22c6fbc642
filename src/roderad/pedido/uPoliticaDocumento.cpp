/*
 * Supplies the item-entry rules that vary by document type, behind one interface used by the order
 * editor. Criar picks the policy from the type letter; the base methods pass each check back to
 * the editor's standard version, so a type overrides only what differs. The policies hold no
 * state, and refuse an item by raising an exception or by a silent abort after a message box.
 */
#include "uPoliticaDocumento.h"

#include "brevanto/uExceptionsApp.h"
#include "ov_api/uExceptions.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "uEditorPedido.h"
#include "ui/DialogService.h"

namespace roderad {

void TPoliticaDocumento::AntesLancarItem(TEditorPedido&, const TProdutoPedido&) {}

void TPoliticaDocumento::ValidarItem(TEditorPedido& editor, const TProdutoPedido& produto) {
    editor.ValidarItemPadrao(produto);
}

void TPoliticaDocumento::ValidarVendaProduto(TEditorPedido& editor, const TProdutoPedido& produto, double desconto,
                                             double valorUnit, double quantidade) {
    editor.ValidarVendaProdutoPadrao(produto, desconto, valorUnit, quantidade);
}

void TPoliticaDocumento::VerificarEstoque(TEditorPedido& editor, const TProdutoPedido& produto, double quantidade) {
    editor.VerificarEstoquePadrao(produto, quantidade);
}

bool TPoliticaDocumento::LimiteCreditoExcedido(TEditorPedido& editor, double valor) {
    return editor.LimiteCreditoExcedidoPadrao(valor);
}

void TPoliticaDocumento::VerificarLimiteCredito(TEditorPedido& editor, double valor) {
    editor.VerificarLimiteCreditoPadrao(valor);
}

// The letter is compared exactly, so a lower-case or empty type raises too.
std::unique_ptr<TPoliticaDocumento> TPoliticaDocumento::Criar(const std::string& tipo) {
    if (tipo == "V") return std::make_unique<TPoliticaDAV>();
    if (tipo == "P") return std::make_unique<TPoliticaPreVenda>();
    if (tipo == "O") return std::make_unique<TPoliticaOrcamento>();
    if (tipo == "S") return std::make_unique<TPoliticaServico>();
    if (tipo == "T") return std::make_unique<TPoliticaDAT>();
    throw core::EArgumentoInvalido(rtl::Format("Tipo de documento inválido: %s", tipo));
}

// Runs before anything is posted. Type "7" is refused for every company, type "A" only when
// codCliente is 4.
void TPoliticaPreVenda::AntesLancarItem(TEditorPedido& editor, const TProdutoPedido& produto) {
    std::string texto;
    if (produto.tipoProduto == "7")
        texto = "Produtos sujeitos ao IPI não podem ser vendidos através de um cupom fiscal";
    else if (editor.Parametros().codCliente == 4 && produto.tipoProduto == "A")
        texto = "Produtos industrializados não podem ser vendidos através de um cupom fiscal";
    if (texto.empty()) return;
    ui::ShowMessageBox(texto, "Aviso", ui::MsgIcon::Information, ui::mbOk);
    // The user has already seen the reason, so the abort stops the posting without a second
    // message.
    rtl::Abort();
}

// Replaces the standard check completely; discount and unit price are not looked at.
void TPoliticaOrcamento::ValidarVendaProduto(TEditorPedido&, const TProdutoPedido& produto, double, double,
                                             double quantidade) {
    if (!produto.tipoEstocavel) throw core::EValidationError("Não é possível vender este tipo de produto");
    // The tolerance absorbs rounding: with a stock of 5, a quantity of 5.00005 passes without a
    // question and 5.01 asks. The box opens only when the stock is short, and any answer but yes
    // aborts.
    if (produto.ControlaEstoque() && produto.estoqueAtual < quantidade - 0.0001 &&
        ui::ShowMessageBox("Não há estoque disponível deste item para vendas.\rDeseja Continuar assim mesmo?",
                           "Lançamento de orçamento", ui::MsgIcon::Question, ui::mbYesNo) != ui::mrYes)
        rtl::Abort();
}

}  // namespace roderad
