#include "uSalvamentoPedido.h"

#include "brevanto/dmConnection.h"
#include "brevanto/dmRoderad.h"
#include "brevanto/dmRoderad_Items.h"
#include "brevanto/uSequencias.h"
#include "db/Firebird.h"
#include "uEditorPedido.h"

namespace roderad {

namespace {

rtl::Variant Opcional(const std::optional<std::int32_t>& v) { return v ? rtl::Variant(*v) : rtl::Variant::Null(); }

void EscreverCabecalho(brevanto::TRoderad& pedido, const TPedidoCabecalho& c) {
    pedido.SetID(*c.ID);
    pedido.SetNUMERO(c.NUMERO);
    pedido.SetTipo(c.TIPO);
    pedido.SetStatus(c.STATUS);
    pedido.SetAcodempresa(c.ACODEMPRESA);
    pedido.SetEstacao_ID(c.ESTACAO_ID);
    pedido.SetAcodusuario(c.ACODUSUARIO.value_or(0));
    pedido.SetCliente_ID(Opcional(c.CLIENTE_ID));
    pedido.SetNomeCliente(c.NOMECLIENTE);
    pedido.SetVendedor_id(Opcional(c.VENDEDOR_ID));
    if (c.DATAEMISSAO) pedido.SetDataemissao(*c.DATAEMISSAO);
    pedido.SetFormaPgto(c.FORMAPGTO);
    pedido.SetValorPedido(c.VALORPEDIDO);
    pedido.SetNvalorbruto(c.NVALORBRUTO);
    pedido.SetNvalordescit(c.NVALORDESCIT);
    pedido.SetNvalordesc(c.NVALORDESC);
    pedido.SetPercentualDesconto(c.PERCENTUALDESCONTO);
    pedido.SetNVALORACRES(c.NVALORACRES);
    pedido.SetNValor_Ent(c.NVALOR_ENT);
    pedido.SetVr_Frete(c.VR_FRETE);
    pedido.SetNvaloripi(c.NVALORIPI);
    pedido.SetPESO_BRUTO(c.PESO_BRUTO);
    pedido.SetPESO_LIQ(c.PESO_LIQ);
    pedido.SetLfaturado(c.LFATURADO == "T");
    pedido.FieldByName("limpresso").SetAsString(c.LIMPRESSO.empty() ? "F" : c.LIMPRESSO);
    pedido.FieldByName("cod_tabela_preco").SetAsString(c.COD_TABELA_PRECO);
    pedido.FieldByName("tipo_entrega").SetAsString(c.TIPO_ENTREGA);
}

void EscreverItem(brevanto::TRoderad_Items& itens, const TItemPedidoLinha& i, std::int32_t pedidoId) {
    itens.SetPedido_ID(pedidoId);
    itens.SetItem_ID(i.ITEM_ID);
    itens.SetAcodempresa(i.ACODEMPRESA);
    itens.SetProduto_ID(i.PRODUTO_ID);
    itens.SetDescr_Servico(i.DESCR_SERVICO);
    itens.SetQtde(i.QTDE);
    itens.SetValorUnit(i.VALORUNIT);
    itens.SetDesconto(i.DESCONTO);
    itens.SetVr_desconto(i.VR_DESCONTO);
    itens.SetAcrescimo_desconto(i.ACRESCIMO_DESCONTO);
    itens.SetQuant_atend(i.QUANT_ATEND);
    itens.SetNpercipi(i.NPERCIPI);
    itens.SetDatainclusao(i.DATAINCLUSAO);
    itens.SetStatus(i.STATUS);
    itens.SetAunidade(i.AUNIDADE);
    itens.SetAposicaoaliquota(i.APOSICAOALIQUOTA);
    itens.SetAlegendaaliquota(i.ALEGENDAALIQUOTA);
    itens.SetQtde_decimais_qtde(i.QTDE_DECIMAIS_QTDE);
    itens.SetQtde_decimais_valorunit(i.QTDE_DECIMAIS_VALORUNIT);
    itens.SetPrazo_entrega(i.PRAZO_ENTREGA);
    itens.FieldByName("motivo_cancelamento").SetAsString(i.MOTIVO_CANCELAMENTO);
}

}  // namespace

TSalvamentoPedido::TSalvamentoPedido(brevanto::TConnection& conexao) : conexao_(conexao) {}

TSalvamentoPedido::~TSalvamentoPedido() = default;

void TSalvamentoPedido::Salvar(TEditorPedido& editor) {
    TDocumentoPedido& documento = editor.Documento();
    TPedidoCabecalho& c = documento.Cabecalho();
    editor.TransferirTotaisCabecalho();
    const std::optional<std::int32_t> idAntes = c.ID;
    const std::int32_t numeroAntes = c.NUMERO;
    db::Database& database = conexao_.Database();
    db::Transaction& transacao = conexao_.Transaction();
    try {
        if (!pedido_) pedido_ = std::make_unique<brevanto::TRoderad>(&database, &transacao);
        brevanto::TRoderad& pedido = *pedido_;
        const bool novo = !c.ID;
        if (novo) {
            c.ID = conexao_.GenId("roderad_idgen", 1);
            c.NUMERO = brevanto::TSequencias(database, transacao).ProximoNumero(editor.Politica().ColunaNumero(), 1);
            pedido.Append();
            EscreverCabecalho(pedido, c);
            pedido.Gravar();
        } else if (documento.LinhaCabecalho().estado != TEstadoLinha::Inalterada) {
            // The object stays on the order it wrote last: reopened only for another order.
            if ((pedido.Vazio() || pedido.GetID() != *c.ID) && !pedido.Localizar(*c.ID))
                throw rtl::Exception("Pedido/OS não encontrado");
            pedido.Edit();
            EscreverCabecalho(pedido, c);
            pedido.Gravar();
        }
        brevanto::TRoderad_Items& itens = pedido.Items();
        for (auto& linha : documento.LinhasItens()) {
            switch (linha.estado) {
                case TEstadoLinha::Inalterada: break;
                case TEstadoLinha::Inserida:
                    itens.Append();
                    EscreverItem(itens, linha.atual, *c.ID);
                    itens.Gravar();
                    break;
                case TEstadoLinha::Modificada:
                    if (!itens.AbrirPorPedido(*c.ID, linha.atual.ITEM_ID))
                        throw rtl::Exception("Item do pedido não encontrado");
                    itens.Edit();
                    EscreverItem(itens, linha.atual, *c.ID);
                    itens.Gravar();
                    break;
                case TEstadoLinha::Excluida:
                    if (itens.AbrirPorPedido(*c.ID, linha.atual.ITEM_ID)) {
                        itens.Delete();
                        itens.Gravar();
                    }
                    break;
            }
        }
        transacao.CommitRetaining();
    } catch (...) {
        transacao.RollbackRetaining();
        c.ID = idAntes;
        c.NUMERO = numeroAntes;
        throw;
    }
    for (auto& linha : documento.LinhasItens()) linha.atual.PEDIDO_ID = c.ID;
    documento.ConfirmarGravacao();
}

}  // namespace roderad
