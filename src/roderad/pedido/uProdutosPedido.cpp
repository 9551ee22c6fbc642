/*
 * Looks up products for the order window and copies what item entry needs into one plain
 * TProdutoPedido. A lookup by barcode or by code positions the shared products object, and Ler
 * then reads that object together with the price list, class, unit and supplier data. The lookup
 * must therefore succeed before Ler runs, and the next lookup moves the same object, while records
 * already returned keep their values. Two separate queries report purchases of a product still to
 * arrive, without touching that shared position.
 */
#include "uProdutosPedido.h"

#include "brevanto/dmFornecedores.h"
#include "brevanto/dmProdClasses.h"
#include "brevanto/dmProdutos.h"
#include "brevanto/dmProdutosUnidades.h"
#include "brevanto/uTabelaPrecos.h"
#include "db/Firebird.h"
#include "rtl/StrUtils.h"

namespace roderad {

namespace {
using rtl::Trim;
}  // namespace

// The helpers are created once and reused for every lookup, all on the same database and
// transaction, which must outlive this object.
TProdutosPedido::TProdutosPedido(db::Database& database, db::Transaction& transaction)
    : database_(database),
      transaction_(transaction),
      produtos_(std::make_unique<brevanto::TProdutos>(&database, &transaction, false, false)),
      classes_(std::make_unique<brevanto::TProdClasses>(&database, &transaction)),
      unidades_(std::make_unique<brevanto::TProdutosUnidades>(&database, &transaction)),
      tabela_(std::make_unique<brevanto::TTabelaPrecos>(database, transaction)) {}

// Defined here, where the included headers make the brevanto classes complete, as unique_ptr needs
// in order to delete them.
TProdutosPedido::~TProdutosPedido() = default;

std::optional<TProdutoPedido> TProdutosPedido::LocalizarPorCodigoBarras(const std::string& codigo, bool& etiqueta,
                                                                        double& quantidade) {
    etiqueta = false;
    // A weight label leaves the products object's quantity untouched: the weight
    // is read here from the label (characters 6 to 9 the integer part, 10 to 12
    // the thousandths).
    constexpr double kSemQuantidade = -1;
    // A marker that no real quantity uses, so "left untouched" can be told apart from a quantity
    // of 0 set by the lookup.
    quantidade = kSemQuantidade;
    if (!produtos_->LocalizarPorCodigoBarras(codigo, etiqueta, quantidade)) {
        quantidade = 0;
        return std::nullopt;
    }
    if (etiqueta && quantidade == kSemQuantidade) {
        const std::string c = Trim(codigo);
        // Label 2123400012505 holds "0001" and "250" at these positions, giving 1 + 250 / 1000 =
        // 1.25. A code shorter than 12 characters gives 0, as the substrings would be incomplete.
        quantidade = c.size() >= 12 ? std::stoi(c.substr(5, 4)) + std::stoi(c.substr(9, 3)) / 1000.0 : 0;
    }
    // Keeps the marker from reaching the caller, who would take -1 for a quantity.
    if (quantidade == kSemQuantidade) quantidade = 0;
    return Ler();
}

std::optional<TProdutoPedido> TProdutosPedido::Abrir(const std::string& codigo) {
    if (!produtos_->AbrirPorCodigo(codigo)) return std::nullopt;
    return Ler();
}

// Reads the product on which produtos_ is positioned; call it only after a successful lookup.
// Optional data that is missing leaves the record's defaults in place instead of failing.
TProdutoPedido TProdutosPedido::Ler() {
    brevanto::TProdutos& p = *produtos_;
    TProdutoPedido r;
    r.codigo = p.GetACodProduto();
    r.descricao = p.GetADescricao();
    r.referencia = p.GetAReferencia();
    r.codBarras = p.GetACodBarras();
    r.unidade = p.GetAUnidade();
    r.localizacao = p.GetALocalizacao();
    r.legendaAliquota = p.GetALegendaAliquota();
    r.situacaoTrib = p.GetAsituacaotrib();
    r.tipoProduto = p.GetTipoproduto();
    r.classFiscal = p.GetClass_Fiscal();
    r.fabricante = p.GetFabricante();
    r.marca = p.GetMarca();
    r.observacao = p.GetAobservacao();
    r.obsComplementar = p.GetAobs_Complementar();
    r.productId = p.GetProduct_ID();
    r.posicaoAliquota = p.GetAposicaoaliquota();
    r.inativo = p.GetLinativo();
    r.vendaFrac = p.GetVenda_Frac();
    r.tipoEstocavel = p.IsTipoEstocavel();
    r.estoqueInicializado = p.EstoqueInicializado();
    // The check answers by raising, so the exception is turned into a flag and the rest of the
    // product is still read. Whoever uses the record decides what the flag forbids.
    try {
        p.VerificarBalanco();
    } catch (const std::exception&) {
        r.emBalanco = true;
    }
    p.GetEstoqueAtualEReservado(r.estoqueAtual, r.estoqueReservado);
    r.nestoqatual = p.GetNestoqatual();
    r.nestoqreserv = p.GetNestoqreserv();
    r.nestoquemin = p.GetNestoquemin();
    r.npontoressup = p.GetNpontoressup();
    r.qtdeAtacado = p.GetNQtdeAtacado();
    r.embalagem = p.GetAEmbalagem();
    r.descontoProprio = p.GetNoutros();
    r.pesoBruto = p.GetNpeso_Bruto();
    r.pesoLiq = p.GetNpeso_Liq();
    r.ipiVenda = p.GetNipi_Venda();
    r.precoTransferencia = p.GetNprecotransf();
    // Left unset when the product has no purchase date, so it can't be mistaken for day zero.
    const rtl::Variant compra = p.GetDultimacompra();
    if (!compra.IsNull() && !compra.IsEmpty()) r.ultimaCompra = compra.AsDouble();
    r.ultAtlzPreco = p.GetDult_Atlz_Preco();
    for (int k = 0; k < 6; ++k) r.precos[k] = p.GetPreco(k);
    // The price list of the stored procedure, on a statement prepared once.
    brevanto::TTabelaPrecos& lista = *tabela_;
    // The product must be set before the prices are asked for. The positions in tabela are fixed
    // by this sequence, and code that indexes the array depends on it.
    lista.SetProduto(r.codigo);
    r.tabela[0] = lista.GetPrecoVendaLiq();
    r.tabela[1] = lista.GetPrecoVenda();
    r.tabela[2] = lista.GetPrecoA();
    r.tabela[3] = lista.GetPrecoB();
    r.tabela[4] = lista.GetPrecoAtacadoAV();
    r.tabela[5] = lista.GetPrecoAtacadoAP();
    // The class code is kept even when its row is not found; only the two discount limits then
    // stay at their defaults.
    const rtl::Variant classe = p.GetAClasse();
    if (!classe.IsNull() && !classe.IsEmpty() && !classe.AsString().empty()) {
        r.classe = classe.AsString();
        if (classes_->Localizar(classe)) {
            r.descMaxClasse = classes_->DescontoMax();
            r.descMaxClasseAP = classes_->DescontoMaxAP();
        }
    }
    if (p.GetICodForn() > 0)
        r.diasAtualizacaoPrecosFornecedor =
            brevanto::TFornecedores::DiasAtualizacaoPrecos(database_, transaction_, p.GetICodForn());
    // Without a unit, or without a conversion row for this product and unit, the factor keeps its
    // default.
    if (!r.unidade.empty() && unidades_->AbrirPorProduto(r.codigo, r.unidade))
        r.fatorConvUnidade = unidades_->GetFator_Conv();
    return r;
}

// Quantities are converted before they are summed: 3 packs with nunid_trans 12 count as 36. The
// forecast text comes from the days between today and the delivery date: three days past gives "3
// dia(s) de atraso", the same day "Hoje", five days ahead "5 dia(s)". With nothing pending the
// result keeps its defaults.
TCompraPendente TProdutosPedido::ConsultarCompraPendente(const std::string& codigo) {
    TCompraPendente r;
    db::Statement st(database_, transaction_,
                     "with roderad_pend as ("
                     "  select ip.produto_id, p.data_entrega, sum(ip.qtde * ip.nunid_trans) quant "
                     "  from pedidos p "
                     "    inner join itemspedido ip on (p.id = ip.pedido_id) "
                     "  where p.tipo = 'C' and p.status in ('A', 'P') and ip.status = 'E' "
                     "  group by 1, 2 "
                     ") "
                     "select "
                     "  pp.data_entrega, "
                     "  case "
                     "   when datediff(day from current_date to pp.data_entrega) < 0 then abs(datediff(day from "
                     "current_date to pp.data_entrega)) || ' dia(s) de atraso' "
                     "   when datediff(day from current_date to pp.data_entrega) = 0 then 'Hoje' "
                     "   when datediff(day from current_date to pp.data_entrega) > 0 then datediff(day from "
                     "current_date to pp.data_entrega) || ' dia(s)' end prev_entrega, "
                     "   coalesce(pp.quant, 0) quant "
                     "from produtos p inner join roderad_pend pp on (p.acodproduto = pp.produto_id) "
                     "where p.acodproduto = :codigo");
    st.SetParam("codigo", codigo);
    st.Open();
    if (st.Fetch()) {
        r.quantidade = st.AsDouble(st.ColumnIndex("quant"));
        const int c = st.ColumnIndex("prev_entrega");
        // A purchase without a delivery date matches no branch of the case and yields null, so the
        // forecast stays unset while the quantity is still reported.
        if (!st.IsNull(c)) r.previsao = st.AsString(c);
    }
    st.Close();
    return r;
}

// Returns what is still to be delivered, oldest issue first: 10 ordered with 4 attended gives 6,
// and a fully attended item drops out. The inner join leaves out purchases whose supplier row does
// not exist.
std::vector<TCompraAberta> TProdutosPedido::ListarComprasAbertas(const std::string& codigo) {
    std::vector<TCompraAberta> r;
    db::Statement st(database_, transaction_,
                     "select  p.numero, (ip.qtde - ip.quant_atend) qtde,  p.dataemissao, f.prz_entrg, "
                     "f.acodfornecedor, f.afantasia from pedidos p  inner join itemspedido ip on(p.id = ip.pedido_id) "
                     " inner join fornecedor f on(f.acodfornecedor = p.acodfornecedor) where  ip.produto_id = "
                     ":acodproduto and p.tipo = 'C' and  ip.quant_atend < ip.qtde and p.status not in ('B','C') "
                     "order by p.dataemissao ");
    st.SetParam("acodproduto", codigo);
    st.Open();
    while (st.Fetch()) {
        TCompraAberta c;
        c.numero = st.AsInteger(0);
        c.qtde = st.AsDouble(1);
        c.dataEmissao = st.IsNull(2) ? 0 : st.AsDateTime(2);
        // Stays unset when the supplier has no delivery term, which keeps it distinct from a term
        // of 0.
        if (!st.IsNull(3)) c.prazoEntrega = st.AsInteger(3);
        c.fornecedor = st.IsNull(4) ? 0 : st.AsInteger(4);
        c.fantasia = st.IsNull(5) ? std::string() : st.AsString(5);
        r.push_back(c);
    }
    st.Close();
    return r;
}

}  // namespace roderad
