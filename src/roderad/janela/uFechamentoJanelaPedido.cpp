// TFechamentoJanelaPedido: the question of closing the order window.
#include "uFechamentoJanelaPedido.h"

#include <QLineEdit>

#include "brevanto/dmConnection.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "fmPedidoAuxiliares.h"
#include "fmPedidoControles.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uFormulariosPedido.h"
#include "roderad/pedido/uSalvamentoPedido.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uAmbienteJanelaPedido.h"
#include "ui/DialogService.h"

namespace roderad {

using namespace tela_pedido;

TFechamentoJanelaPedido::TFechamentoJanelaPedido(TControlesPedido& controles, TEditorPedido& editor,
                                                 const TAmbienteJanelaPedido& ambiente, TServicos servicos)
    : c_(controles), editor_(editor), ambiente_(ambiente), servicos_(std::move(servicos)) {}

std::string TFechamentoJanelaPedido::StatusArmazenado() {
    const auto id = editor_.Documento().Cabecalho().ID;
    if (!id || !ambiente_.conexao) return {};
    const rtl::Variant v = db::ReadValue(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(),
                                         "select status from pedidos where id = :id", {{"id", *id}});
    return v.IsNull() ? std::string() : rtl::Trim(v.AsString());
}

bool TFechamentoJanelaPedido::DescartarSeAlteradoFora(bool itemDigitado) {
    auto& doc = editor_.Documento();
    const auto& c = doc.Cabecalho();
    // An order cancelled, settled or being settled at the till since this
    // window opened it changes no more: what is pending is dropped, saying so,
    // and the window closes without finalising it.
    const std::string armazenado = StatusArmazenado();
    if (armazenado == "C" || armazenado == "B" || armazenado == "X") {
        if (editor_.AlteracoesPendentes() || itemDigitado)
            ui::ShowMessageBox(rtl::Format("%s As alterações não salvas serão descartadas.",
                                           armazenado == "C"   ? "Este pedido foi cancelado fora desta janela."
                                           : armazenado == "B" ? "Este pedido já foi baixado no caixa."
                                                               : "Este pedido está sendo baixado no caixa."),
                               "Fechar", ui::MsgIcon::Warning, ui::mbOk);
        editor_.DesfazerAlteracoes();
        Desfeito();
        aprovado_ = true;
        servicos_.mostrar();
        return true;
    }
    // An order another station changed since this window read it is neither
    // saved nor finalised from here: what is pending is dropped, saying so.
    if (ambiente_.conexao && !doc.SomenteLeitura()) {
        const std::string alteracao = TSalvamentoPedido::AlteracaoForaDaJanela(editor_, ambiente_.conexao->Database(),
                                                                               ambiente_.conexao->Transaction());
        if (!alteracao.empty()) {
            ui::ShowMessageBox(alteracao, "Fechar", ui::MsgIcon::Warning, ui::mbOk);
            editor_.Documento().DescartarPendentes();
            editor_.DesfazerAlteracoes();
            Desfeito();
            aprovado_ = true;
            servicos_.mostrar();
            return true;
        }
    }
    // An approved quote is never written again (its save refuses any change,
    // and its finalisation): what this window holds of it that is not stored
    // is dropped, saying so, and the window closes without finalising it. (A
    // window that read the quote before its approval was told above.)
    if (editor_.Formulario().Orcamento() && armazenado == "D" && !doc.SomenteLeitura()) {
        if (editor_.AlteracoesPendentes() || itemDigitado)
            ui::ShowMessageBox(rtl::Format("O orçamento Nº %.6d está aprovado e não pode mais ser alterado. As "
                                           "alterações não salvas serão descartadas.",
                                           c.NUMERO),
                               "Fechar", ui::MsgIcon::Warning, ui::mbOk);
        editor_.DesfazerAlteracoes();
        aprovado_ = true;
        servicos_.mostrar();
        return true;
    }
    return false;
}

bool TFechamentoJanelaPedido::Confirmar() {
    auto& doc = editor_.Documento();
    const auto& c = doc.Cabecalho();
    const bool itemDigitado = !doc.SomenteLeitura() && !rtl::Trim(Texto(c_.edtCodigoProduto)).empty();
    if (DescartarSeAlteradoFora(itemDigitado)) return true;
    // A new document never saved, without a customer, without items and
    // without a product typed in the entry bar holds nothing to keep.
    const bool vazio = editor_.Estado().FNovoDocumento && !c.ID && !c.CLIENTE_ID && !doc.TemItens() && !itemDigitado;
    const bool pendente = (editor_.AlteracoesPendentes() && !vazio) || itemDigitado;
    if (pendente && !doc.SomenteLeitura()) {
        if (c.LFATURADO == "T") {
            if (ui::ShowMessageBox("Não é possível alterar pedido faturado, as alterações serão canceladas. Confirma "
                                   "o fechamento da janela?",
                                   "Fechar", ui::MsgIcon::Warning, ui::mbYesNo) != ui::mrYes)
                return false;
            editor_.DesfazerAlteracoes();
            Desfeito();
        } else {
            // A stored document stays stored whatever the answer: the question
            // says what "Não" drops, and that the closing then finalises the
            // document as stored (an order reopened from its list too).
            std::string pergunta = "Deseja salvar as alterações realizadas?";
            if (c.ID && c.NUMERO) {
                const bool orcamento = editor_.Formulario().Tipo() == "O";
                pergunta += rtl::Format(
                    "\r\n\r\n%s Nº %.6d já está gravado e continuará gravado: \"Não\" descarta apenas as "
                    "alterações ainda não salvas.",
                    orcamento ? "O orçamento" : "O pedido", c.NUMERO);
                if (!editor_.Estado().FFinalizado && editor_.PodeAlterar())
                    pergunta += rtl::Format(" Ao fechar, %s é finalizado como estiver gravado.",
                                            orcamento ? "o orçamento" : "o pedido");
            }
            const int r = ui::ShowMessageBox(pergunta, "Fechar", ui::MsgIcon::Warning, ui::mbYesNoCancel);
            if (r == ui::mrCancel) return false;
            if (r == ui::mrYes) {
                // The item typed and not posted is posted (which saves the order).
                if (itemDigitado) LancarItemDigitado();
                editor_.Estado().FFechando = true;
                try {
                    if (editor_.AlteracoesPendentes()) editor_.Salvar();
                } catch (...) {
                    editor_.Estado().FFechando = false;
                    servicos_.mostrar();
                    if (servicos_.focarRecusa) servicos_.focarRecusa();
                    throw;
                }
            } else {
                // Nothing of the changes not saved is stored afterwards: the
                // closing finalises the document as it is stored.
                editor_.DesfazerAlteracoes();
                Desfeito();
                // Read again after the answer: an order another station
                // changed, cancelled or approved while the question was open
                // is not finalised from here, and the window closes, as said.
                if (DescartarSeAlteradoFora(itemDigitado)) return true;
            }
            servicos_.mostrar();
        }
    }
    editor_.Estado().FFechando = true;
    return true;
}

void TFechamentoJanelaPedido::Desfeito() {
    if (servicos_.desfeito) servicos_.desfeito();
}

void TFechamentoJanelaPedido::LancarSeDigitado() {
    if (editor_.Documento().SomenteLeitura() || rtl::Trim(Texto(c_.edtCodigoProduto)).empty()) return;
    LancarItemDigitado();
}

void TFechamentoJanelaPedido::LancarItemDigitado() {
    // A code typed without leaving its box is looked up first (the entry
    // still holds the product of the item posted before it).
    if (!editor_.Entrada().Campos().produto || c_.edtCodigoProduto->hasFocus()) servicos_.sairCodigoProduto();
    servicos_.lancar();
}

}  // namespace roderad
