/*
 * Reads a stored quote into a plain structure and then posts its items into the order open in the
 * editor. LerOrcamentoParaCarga does the reading and keeps no transaction open afterwards;
 * CarregarItensOrcamento works from that copy. It first passes a chain of permission, validity and
 * credit gates, then builds all rows on a trial copy of the document, and only then posts them one
 * by one. The trial and the posting share one row builder, so both work with the same prices. The
 * choice made for an expired quote decides whether prices come from the quote or from the
 * product's record.
 */
#include "uCarregarItensOrcamento.h"

#include <cmath>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/uExceptionsApp.h"
#include "db/Firebird.h"
#include "ov_api/uExceptions.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Variant.h"
#include "uAprovarOrcamento.h"
#include "uBandeira.h"
#include "uEditorPedido.h"
#include "uFormulariosPedido.h"
#include "uValoresPedido.h"
#include "ui/DialogService.h"

namespace roderad {

namespace {

// A NULL column becomes empty text here and 0 in the numeric twin below, so the item reader needs
// no null test for these fields.
std::string TextoCarregarItensOrcamento(const rtl::Variant& v) {
    return v.IsNull() || v.IsEmpty() ? std::string() : v.AsString();
}
double NumeroCarregarItensOrcamento(const rtl::Variant& v) { return v.IsNull() || v.IsEmpty() ? 0.0 : v.AsDouble(); }

const char* const kCaption = "Carregar itens do orçamento";

// Asks the holder of the key; a grant writes the system-log line (type 8)
// with the window's document short name, the authorising user and the
// quote's number. False when refused or when nobody can authorise.
bool Autorizar(TEditorPedido& editor, const std::string& chave, const std::string& mensagem, const char* log,
               std::int32_t numero) {
    auto& a = editor.Ambiente();
    // Stays empty both when no authorisation service is set and when the request is refused; the
    // caller sees the same false for either.
    std::optional<TAutorizacao> aut;
    if (a.autorizacoes) aut = a.autorizacoes->Autorizar(chave, mensagem);
    if (!aut) return false;
    if (a.gravarLogSistema) {
        // The log text passed in must take its arguments in this order: short name, user code,
        // user name, quote number. With %.3d and %.10d, user 7 and quote 1234 are written as 007
        // and 0000001234.
        const std::string sigla = brevanto::TBaseRoderad::SiglaDoTipo(editor.Formulario().Tipo());
        a.gravarLogSistema(rtl::Format(log, sigla.c_str(), aut->codigo, aut->nome.c_str(), numero), 8);
    }
    return true;
}

// The logged user's right, or else an authorisation of its holder; refused
// ends silently.
void ExigirPermissao(TEditorPedido& editor, const std::string& chave, const std::string& mensagem,
                     std::int32_t numero) {
    auto& a = editor.Ambiente();
    // A user who holds the right passes without a prompt and without a log line. With no
    // authorisation service, Autorizar returns false and the load is aborted.
    if (a.autorizacoes && a.autorizacoes->TemPermissao(chave)) return;
    if (!Autorizar(editor, chave, mensagem, "Autorizado carregamento de itens do %s por %.3d-%s. Nº DAV = %.10d",
                   numero))
        rtl::Abort();
}

}  // namespace

TOrcamentoCarga LerOrcamentoParaCarga(db::Database& banco, std::int32_t numero) {
    // In Firebird these options read the latest committed version of each row, do not wait for
    // other transactions' locks and forbid writing, so reading a quote does not hold up other
    // stations.
    db::Transaction tx(banco, {"read_committed", "rec_version", "nowait", "read"});
    tx.Start();
    TOrcamentoCarga o;
    {
        db::Statement st(banco, tx,
                         "select id, numero, cliente_id, dataemissao, validade, valorpedido from roderad "
                         "where tipo = 'O' and numero = :numero");
        st.SetParam("numero", numero);
        st.Open();
        if (!st.Fetch()) throw core::ERecNotFoundError("Erro: Orçamento não encontrado.");
        o.id = st.Value(0).AsInteger();
        o.numero = st.Value(1).AsInteger();
        // A quote without a customer leaves the optional empty, which CarregarItensOrcamento
        // treats as a divergent customer.
        if (!st.Value(2).IsNull()) o.clienteId = st.Value(2).AsInteger();
        o.dataEmissao = st.Value(3).IsNull() ? 0 : st.Value(3).AsDateTime();
        o.validade = st.Value(4).IsNull() ? 0 : st.Value(4).AsInteger();
        o.valorPedido = NumeroCarregarItensOrcamento(st.Value(5));
        st.Close();
    }
    // Cancelled items are read too; the skip on status "C" is made by the load, which can then
    // tell that nothing was left to post.
    db::Statement st(banco, tx,
                     "select item_id, produto_id, qtde, valorunit, desconto, descricao, descr_servico, status, "
                     "npercipi, num_ped_cpr, num_it_ped_cpr from itemspedido where pedido_id = :id order by item_id");
    st.SetParam("id", o.id);
    st.Open();
    while (st.Fetch()) {
        TItemPedidoLinha i;
        i.ITEM_ID = st.Value(0).AsInteger();
        i.PRODUTO_ID = TextoCarregarItensOrcamento(st.Value(1));
        i.QTDE = NumeroCarregarItensOrcamento(st.Value(2));
        i.VALORUNIT = NumeroCarregarItensOrcamento(st.Value(3));
        i.DESCONTO = NumeroCarregarItensOrcamento(st.Value(4));
        i.ADESCRICAO = TextoCarregarItensOrcamento(st.Value(5));
        i.DESCR_SERVICO = TextoCarregarItensOrcamento(st.Value(6));
        i.STATUS = TextoCarregarItensOrcamento(st.Value(7));
        i.NPERCIPI = NumeroCarregarItensOrcamento(st.Value(8));
        i.NUM_PED_CPR = TextoCarregarItensOrcamento(st.Value(9));
        if (!st.Value(10).IsNull()) i.NUM_IT_PED_CPR = st.Value(10).AsInteger();
        o.itens.push_back(std::move(i));
    }
    st.Close();
    tx.Commit();
    return o;
}

// Starts from the cash price, when the payment is cash and precoAvAuto is on, or else from the
// normal price; a customer of class A or B then overrides that choice. With prices 90, 100, 0 and
// 80, class B gets 80 with ordinal 3. Customers of other classes, or no customer, keep the
// starting price.
double PrecoPelaClasseDoCliente(const TEditorPedido& editor, const TProdutoPedido& produto, int& ordinal) {
    const TParametrosPedido& par = editor.Parametros();
    double preco = 0;
    if (editor.PagamentoAVista() && par.precoAvAuto) {
        preco = produto.precos[0];
        ordinal = 0;
    } else {
        preco = produto.precos[1];
        ordinal = 1;
    }
    if (const auto& cliente = editor.Cliente()) {
        auto porClasse = [&](double p, int kind) {
            // A class price of practically zero counts as not filled and falls back to the normal
            // price, not to the cash one: in the example above class A gets 100 with ordinal 1,
            // even on a cash order. With compatPrecos on, the class price is taken even when zero.
            if (std::fabs(p) > 0.0001 || par.compatPrecos) {
                preco = p;
                ordinal = kind;
            } else {
                preco = produto.precos[1];
                ordinal = 1;
            }
        };
        if (cliente->classeAbc == "B")
            porClasse(produto.precos[3], 3);
        else if (cliente->classeAbc == "A")
            porClasse(produto.precos[2], 2);
    }
    return preco;
}

int CarregarItensOrcamento(TEditorPedido& editor, const TOrcamentoCarga& o, rtl::TDateTime agora) {
    auto& a = editor.Ambiente();
    // The seller's password is asked only when the parameter is on and the window supplies a
    // prompt; a failed prompt ends the load silently.
    if (editor.Parametros().usarSenhaParaVendedor && a.solicitarSenhaVendedor && !a.solicitarSenhaVendedor())
        rtl::Abort();
    ExigirPermissao(editor, "CARR_IT_ORC_DAV",
                    "Você não tem permissão para carregar itens de um orçamento.\r\nPara continuar, digite as "
                    "credenciais de quem tenha",
                    o.numero);
    const std::optional<std::int32_t> clienteJanela = editor.Documento().Cabecalho().CLIENTE_ID;
    // The empty test comes first because two empty optionals compare equal: a quote without a
    // customer loaded into an order without one would otherwise skip this permission.
    if (!o.clienteId || o.clienteId != clienteJanela)
        ExigirPermissao(editor, "CARR_IT_ORC_QC",
                        "Você não tem permissão para carregar itens de um orçamento com cliente divergente.\r\nPara "
                        "continuar, digite as credenciais de quem tenha",
                        o.numero);

    bool precosDoCadastro = false;
    if (OrcamentoVencido(o.validade, o.dataEmissao, agora)) {
        // An expired quote has three ways on. A user with the right just confirms, a supervisor's
        // grant is logged, and after a refusal the user may still go on with catalogue prices. The
        // first two keep the quote's own prices.
        if (a.autorizacoes && a.autorizacoes->TemPermissao("CARR_DAV_F_VAL")) {
            if (ui::ShowMessageBox("Orçamento fora do prazo de validade!\r\nDeseja carregá-lo mesmo assim?", kCaption,
                                   ui::MsgIcon::Question, ui::mbYesNo, ui::mrNo) != ui::mrYes)
                rtl::Abort();
        } else if (!Autorizar(editor, "CARR_DAV_F_VAL",
                              "Você não tem permissão para carregar um orçamento fora da validade.\r\nPara continuar, "
                              "digite as credenciais de quem tenha",
                              "Autorizado carregamento de %s fora do prazo de validade por %.3d-%s. Nº DAV = %.10d",
                              o.numero)) {
            if (ui::ShowMessageBox("O carregamento do orçamento fora do prazo não foi autorizado!\r\nDeseja "
                                   "carregá-lo com o preço do cadastro do produto?",
                                   kCaption, ui::MsgIcon::Question, ui::mbYesNo, ui::mrNo) != ui::mrYes)
                rtl::Abort();
            precosDoCadastro = true;
        }
    }
    // The same credit-limit test as an item posted: only with credit control
    // on, a customer and a payment method that is not cash.
    if (editor.Formulario().LimiteCreditoExcedido(editor.Lancamento(), o.valorPedido))
        throw app::EValidationError("O valor do orçamento ultrapassa o limite de crédito do cliente!");

    // The order's row of a quote's item, priced as the load posts it; ordinal: the price kind shown.
    auto montar = [&](const TItemPedidoLinha& q, const TProdutoPedido& produto, int& ordinal) {
        // Descriptions, quantity, discount and purchase-order references come from the quote,
        // while unit, tax data, maker and location come from the product as it is now.
        TItemPedidoLinha i;
        i.PEDIDO_ID = editor.Documento().Cabecalho().ID;
        i.ITEM_ID = q.ITEM_ID;
        i.PRODUTO_ID = q.PRODUTO_ID;
        i.QTDE = q.QTDE;
        long double preco = q.VALORUNIT;
        ordinal = 1;
        // The catalogue price replaces the quote's only after a refused authorisation and only in
        // a document that uses sales prices; otherwise ordinal stays 1.
        if (precosDoCadastro && editor.Itens().PrecosDeVenda())
            preco = PrecoPelaClasseDoCliente(editor, produto, ordinal);
        // The quote's price is a sales price: a document priced at transfer price takes its own.
        editor.Itens().DefinirPrecoDeVenda(i, produto, preco, true);
        i.QTDE_DECIMAIS_VALORUNIT = editor.Formulario().CasasValorUnitItem(editor.Parametros().precosDigitos);
        i.DESCONTO = q.DESCONTO;
        i.ADESCRICAO = q.ADESCRICAO;
        i.DESCR_SERVICO = q.DESCR_SERVICO;
        i.STATUS = q.STATUS;
        i.NPERCIPI = q.NPERCIPI;
        i.NUM_PED_CPR = q.NUM_PED_CPR;
        i.NUM_IT_PED_CPR = q.NUM_IT_PED_CPR;
        i.AUNIDADE = produto.unidade;
        i.TIPOPRODUTO = produto.tipoProduto;
        i.ASITUACAOTRIB = produto.situacaoTrib;
        i.AREFERENCIA = produto.referencia;
        i.FABRICANTE = produto.fabricante;
        i.CLASS_FISCAL = produto.classFiscal;
        i.ALOCALIZACAO = produto.localizacao;
        i.APOSICAOALIQUOTA = std::to_string(produto.posicaoAliquota);
        i.ALEGENDAALIQUOTA = produto.legendaAliquota;
        if (produto.ultimaCompra) i.DULTIMACOMPRA = produto.ultimaCompra;
        // ACRESCIMO_DESCONTO keeps its "D" (discount) default.
        i.DATAINCLUSAO = agora;
        i.ACODEMPRESA = a.empresa;
        // Comes last because the discount value needs the price, quantity and discount already set
        // in the row.
        editor.Itens().CalcularValorDescontoItem(i);
        return i;
    };

    // The order with every item of the quote, priced as the load posts them,
    // within the bounds every save holds before the first item is posted (each
    // post saves): a load that would pass one posts nothing. The posting
    // drops a subtotal discount, so the total is counted without it.
    {
        // Works on a copy, so the editor's document is unchanged if a limit is passed. The items
        // already in the order are in the copy and count towards the limit together with the
        // quote's.
        TDocumentoPedido prova = editor.Documento();
        for (const TItemPedidoLinha& q : o.itens) {
            if (q.STATUS == "C") continue;
            std::optional<TProdutoPedido> produto;
            if (a.produtos) produto = a.produtos->Abrir(q.PRODUTO_ID);
            if (!produto) continue;  // refused in words when the posting reaches it
            int ordinal = 1;
            prova.AdicionarItem(montar(q, *produto, ordinal));
        }
        if (const auto limite = LimiteDocumentoRecalculado(editor.Regras(), prova, true))
            throw app::EValidationError(
                rtl::Format("Não é possível carregar os itens do orçamento Nº %.10d: o pedido passaria do limite de um "
                            "pedido. %s Nenhum item foi carregado.",
                            o.numero, DescricaoLimite(*limite)));
    }

    int copiados = 0;
    {
        // Lives until the end of this block, so the empty-load message and the clearing of the
        // instalments also run within its scope, and an exception on an item ends it too.
        TBandeira carregando(editor.Estado().FCarregandoItens);
        for (const TItemPedidoLinha& q : o.itens) {
            if (q.STATUS == "C") continue;
            std::optional<TProdutoPedido> produto;
            if (a.produtos) produto = a.produtos->Abrir(q.PRODUTO_ID);
            if (!produto) throw core::ERecNotFoundError("Erro: Produto não encontrado.");
            // Shows the normal price table while the item is checked; the call after montar
            // changes it only when a catalogue price was taken.
            editor.Entrada().MostrarTabelaPreco(1);
            // Tests the quote's price, not the one montar will choose, so an item stored at zero
            // is refused even when catalogue prices are in use. A price of exactly 0.0001 is
            // refused, 0.01 passes.
            if (q.VALORUNIT <= 0.0001)
                throw app::EValidationError("Não é possivel lançar um produto com valor unitário zerado");
            if (q.QTDE <= 0.0001)
                throw app::EValidationError("Não é possivel lancar um produto com quantidade menor ou igual a zero");
            // Both ends are allowed: 0 and 99.9 pass, 100 is refused.
            if (q.DESCONTO < 0 || q.DESCONTO > 99.9) throw app::EValidationError("Desconto fora da faixa permitida");
            // Skipped when the editor's own document is a quote, as FOrcamento tells.
            if (!editor.Estado().FOrcamento && !produto->estoqueInicializado)
                throw app::EValidationError("Não é possivel vender um produto com estoque não inicializado");
            if (produto->emBalanco) throw core::EValidationError("Produto em balanço");
            editor.Lancamento().ValidarVendaProduto(*produto, q.DESCONTO, q.VALORUNIT, q.QTDE);
            editor.Lancamento().VerificarEstoque(*produto, q.QTDE);

            int ordinal = 1;
            const TItemPedidoLinha i = montar(q, *produto, ordinal);
            if (precosDoCadastro && editor.Itens().PrecosDeVenda()) editor.Entrada().MostrarTabelaPreco(ordinal);
            // Keep the reference: GravarItem must receive the row held by the document, not the
            // local i it was made from.
            auto& linha = editor.Documento().AdicionarItem(i);
            // Only ever raised: with the last item at 3, loading items 2 and 5 leaves it at 3 and
            // then 5.
            if (i.ITEM_ID > editor.Estado().FUltimoItem) editor.Estado().FUltimoItem = i.ITEM_ID;
            editor.Itens().GravarItem(linha);
            ++copiados;
        }
        // Reached with zero for a quote without items as well as for one whose items are all
        // cancelled; any other obstacle has thrown by now.
        if (copiados == 0)
            ui::ShowMessageBox(
                "Não foi possível carregar os itens do orçamento, provavelmente todos os itens estão "
                "cancelados.",
                kCaption, ui::MsgIcon::Warning, ui::mbOk);
        // Done once after the loop, and also when nothing was posted.
        editor.Parcelas().ZerarParcelas();
    }
    return copiados;
}

}  // namespace roderad
