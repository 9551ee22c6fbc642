/*
 * Turns several existing orders into the items of the order open in the editor, then saves it.
 * TMesclagemPedidos gathers the source orders first; their links and items are then added as rows,
 * and the result is measured against the order limits before saving. Copies taken at the start put
 * the editor back when a limit is passed or the orders were already merged. VerificarMesclagem is
 * not called by the merge, so it has to run beforehand.
 */
#include "uMesclagemJanelaPedido.h"

#include <cmath>

#include "brevanto/uExceptionsApp.h"
#include "rtl/Exceptions.h"
#include "uBandeira.h"
#include "uEditorPedido.h"
#include "uSalvamentoPedido.h"
#include "uValoresPedido.h"

namespace roderad {

// Returning normally means that the merge may go on; each refusal is an exception. Without an
// authorisation service, a user who is not a supervisor is refused. The seller and broker checks
// run only when their callbacks are set.
void VerificarMesclagem(TEditorPedido& editor, bool usuarioSupervisor) {
    if (!usuarioSupervisor) {
        auto* aut = editor.Ambiente().autorizacoes.get();
        if (!aut || !aut->SolicitarSenhaSupervisor("Mesclar pedidos"))
            throw app::ESecurityPolicyError("Acesso negado!");
    }
    if (!editor.Documento().Cabecalho().CLIENTE_ID)
        throw app::EValidationError("Escolha um cliente e tente novamente!");
    if (editor.Ambiente().verificarVendedorInformado) editor.Ambiente().verificarVendedorInformado();
    if (editor.Parametros().exigirCorretorPedido && editor.Ambiente().verificarCorretorInformado)
        editor.Ambiente().verificarCorretorInformado();
    if (editor.Documento().TemItens())
        throw app::EValidationError("Não é possivel gerar um pedido apartir de vários se já tiver items lançados!");
}

bool MesclagemHabilitada(TEditorPedido& editor) {
    return editor.FormaPgto() && !editor.Documento().TemItens() && !editor.FormaPgtoAFaturar();
}

int MesclarPedidosNoEditor(TEditorPedido& editor, db::Database& banco, db::Transaction& tx,
                           const std::vector<std::int32_t>& pedidos, TTipoPrecoMesclagem tipoPreco,
                           rtl::TDateTime agora) {
    // Asked before anything changes, so a refusal leaves the editor untouched. EAbort is the
    // exception that ends an operation without an error message.
    if (editor.Parametros().usarSenhaParaVendedor && editor.Ambiente().solicitarSenhaVendedor &&
        !editor.Ambiente().solicitarSenhaVendedor())
        throw rtl::EAbort();
    int adicionados = 0;
    // A merge that is not stored (another station merged these orders first)
    // leaves the window as it was before it.
    auto& documento = editor.Documento();
    // Plain auto makes copies here, not references; the restore depends on that.
    const auto cabecalhoAntes = documento.LinhaCabecalho();
    const auto itensAntes = documento.LinhasItens();
    const auto unificadosAntes = documento.LinhasUnificados();
    const std::int32_t ultimoItemAntes = editor.Estado().FUltimoItem;
    {
        // The inner block ends the flag's life before the limit check and the save.
        TBandeira mesclando(editor.Estado().FMesclando);
        TMesclagemPedidos mesclagem(tipoPreco);
        for (std::int32_t id : pedidos) mesclagem.AdicionarPedido(banco, tx, id);
        auto& doc = editor.Documento();
        for (std::int32_t origem : mesclagem.PedidosVinculados()) {
            // An origin already linked is not linked twice, including one added earlier in this
            // loop. A deleted link does not count.
            bool ja = false;
            for (const auto& l : doc.LinhasUnificados())
                if (!l.Excluida() && l.atual.PEDIDO_ID_ORIG == origem) ja = true;
            if (ja) continue;
            TDocumentoPedido::TLinhaUnificado linha;
            linha.atual.PEDIDO_ID = doc.Cabecalho().ID;
            linha.atual.PEDIDO_ID_ORIG = origem;
            doc.LinhasUnificados().push_back(linha);
        }
        for (const TItemMesclagem& m : mesclagem.Itens()) {
            TItemPedidoLinha i;
            i.PEDIDO_ID = doc.Cabecalho().ID;
            // Takes the higher of the last number used and the highest present: with 7 and 5, the
            // next item is 8, so the number of a removed item is not reused.
            i.ITEM_ID = std::max(editor.Estado().FUltimoItem, doc.MaiorItemId()) + 1;
            i.ID_PEDIDO_ORIG = 1;
            if (m.ultimaCompra) i.DULTIMACOMPRA = m.ultimaCompra;
            i.PRODUTO_ID = m.produto;
            i.ADESCRICAO = m.descricao;
            i.DESCR_SERVICO = m.descrServico;
            i.AREFERENCIA = m.referencia;
            i.AUNIDADE = m.unidade;
            i.APOSICAOALIQUOTA = m.posicaoAliquota;
            i.ALEGENDAALIQUOTA = m.legendaAliquota;
            i.ASITUACAOTRIB = m.situacaoTrib;
            i.TIPOPRODUTO = m.tipoProduto;
            i.VALORUNIT = m.valorUnit;
            i.QTDE = m.qtde;
            i.DESCONTO = m.desconto;
            i.DATAINCLUSAO = agora;
            i.ACODEMPRESA = editor.Ambiente().empresa;
            editor.Itens().CalcularValorDescontoItem(i);
            auto& linha = doc.AdicionarItem(i);
            editor.Estado().FUltimoItem = i.ITEM_ID;
            editor.Itens().GravarItem(linha);
            ++adicionados;
        }
    }
    auto restaurar = [&] {
        documento.LinhaCabecalho() = cabecalhoAntes;
        documento.LinhasItens() = itensAntes;
        documento.LinhasUnificados() = unificadosAntes;
        editor.Estado().FUltimoItem = ultimoItemAntes;
        // The totals derive from the rows, so they are recalculated after the rows are back.
        editor.Totais().AtualizarTotais();
    };
    // The merged order within the bounds every save holds (a merged item sums
    // the quantities of its product): one that would pass them merges nothing.
    if (const auto limite = LimiteDocumentoRecalculado(editor.Regras(), documento, false)) {
        restaurar();
        throw app::EValidationError(
            "Não é possível mesclar estes pedidos: o pedido gerado passaria do limite de um pedido. " +
            DescricaoLimite(*limite) + " Nada foi mesclado.");
    }
    try {
        editor.Documento().EditarCabecalho();
        editor.Salvar();
    } catch (const EPedidosJaMesclados&) {
        // The editor is restored first, and the exception then goes on to tell the caller why
        // nothing was merged.
        restaurar();
        throw;
    }
    return adicionados;
}

}  // namespace roderad
