/*
 * Turns a stored quote (tipo 'O') into a new order or pre-sale within one database transaction.
 * AbrirOrcamento or AbrirOrcamentoPorId must come first: they load the quote into orcamento_,
 * which the estimate, the validation and the approval all work from. Aprovar checks limits and
 * data, asks for permissions, locks and rereads the quote, marks it approved, copies it with its
 * items, reserves the stock and commits. An error once the permission step has begun rolls
 * everything back. A successful approval empties orcamento_, so the next one needs a new opening.
 */
#include "uAprovarOrcamento.h"

#include <cmath>
#include <map>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uEstoqueIntf.h"
#include "brevanto/uExceptionsApp.h"
#include "brevanto/uObjetosGlobais.h"
#include "brevanto/uPersonalizacao.h"
#include "brevanto/uPortaoPedido.h"
#include "brevanto/uSequencias.h"
#include "db/DatabaseError.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "db/TransactionScope.h"
#include "ov_api/uMoney.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Variant.h"
#include "uValoresPedido.h"
#include "ui/DialogService.h"

namespace roderad {

namespace {

// A null column becomes an empty text here and zero in Numero and Inteiro, so the loaded structs
// do not tell null from a stored blank or zero.
std::string Texto(const rtl::Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : v.AsString(); }
double Numero(const rtl::Variant& v) { return v.IsNull() || v.IsEmpty() ? 0.0 : v.AsDouble(); }
std::int32_t Inteiro(const rtl::Variant& v) { return v.IsNull() || v.IsEmpty() ? 0 : v.AsInteger(); }
// The way back from Inteiro: an id of zero or less means "none" and is written as null instead of
// as a reference to row 0.
rtl::Variant IdOuNulo(std::int32_t v) { return v > 0 ? rtl::Variant(v) : rtl::Variant::Null(); }

// The format pads the number with zeros to ten digits: quote 123 shows as 0000000123.
const char* const kJaAprovado = "O orçamento Nº %.10d já foi aprovado em outra estação";
const char* const kNaoAprovavel = "Não é possível aprovar um orçamento que não esteja aguardando pagamento ou aberto";
const char* const kAlterado =
    "O orçamento foi alterado em outra estação depois que esta aprovação o leu. Nada foi aprovado e nenhum pedido foi "
    "gerado: feche a aprovação e abra-a novamente para ver o orçamento como está gravado antes de aprová-lo.";
const char* const kSendoAlterado =
    "O orçamento está sendo alterado em outra estação neste momento. Nada foi aprovado e nenhum pedido foi gerado: "
    "feche a aprovação e abra-a novamente para ver o orçamento como ficou gravado antes de aprová-lo.";

// A quote that already became an order is not approved again, whatever
// status a window or a reversal left on it.
void RecusarOrcamentoJaAprovado(db::Database& banco, db::Transaction& tx, std::int32_t orcamentoId,
                                std::int32_t numero) {
    if (const std::optional<TPedidoDoOrcamento> p = PedidoGerado(banco, tx, orcamentoId))
        throw app::EValidationError(rtl::Format("O orçamento Nº %.10d já foi aprovado e gerou o %s Nº %.10d.", numero,
                                                brevanto::TBaseRoderad::SiglaDoTipo(p->tipo), p->numero));
}

// Whether two readings of a quote hold the same items and the same values
// the new order is made from (its status and change counter aside).
bool MesmoConteudo(const TOrcamentoAprovacao& a, const TOrcamentoAprovacao& b) {
    // Both read from the same columns: equal values read equal.
    auto igual = [](double x, double y) { return std::fabs(x - y) < 0.00005; };
    // Ids, texts and dates must match exactly, while amounts may differ by less than half of
    // 0.0001. The names, the customer's class and the service descriptions stay out of the
    // comparison. The item count is tested here too, which keeps the indexing of b.itens below
    // within its bounds.
    if (a.id != b.id || a.clienteId != b.clienteId || a.formaPgto != b.formaPgto || a.validade != b.validade ||
        a.dataEmissao != b.dataEmissao || a.vendedorId != b.vendedorId || a.corretorId != b.corretorId ||
        !igual(a.valorPedido, b.valorPedido) || !igual(a.frete, b.frete) ||
        !igual(a.descontoSubtotal, b.descontoSubtotal) || !igual(a.acrescimo, b.acrescimo) ||
        !igual(a.entrada, b.entrada) || a.itens.size() != b.itens.size())
        return false;
    // Items are compared by position, which works because Ler reads both lists ordered by item_id.
    for (std::size_t k = 0; k < a.itens.size(); ++k) {
        const TItemOrcamento& x = a.itens[k];
        const TItemOrcamento& y = b.itens[k];
        if (x.itemId != y.itemId || x.produto != y.produto || x.status != y.status ||
            x.acrescimoDesconto != y.acrescimoDesconto || !igual(x.qtde, y.qtde) || !igual(x.valorUnit, y.valorUnit) ||
            !igual(x.desconto, y.desconto) || !igual(x.percIpi, y.percIpi))
            return false;
    }
    return true;
}

}  // namespace

// Finds the order made from a quote through pedido_id_orig, the link GerarPedido writes. Cancelled
// orders do not count, so a quote whose order was cancelled is not blocked by this test. With
// several live orders the one with the lowest id is returned; none gives an empty result.
std::optional<TPedidoDoOrcamento> PedidoGerado(db::Database& banco, db::Transaction& tx, std::int32_t orcamentoId) {
    db::Statement st(banco, tx,
                     "select first 1 tipo, numero from roderad where pedido_id_orig = :id and status <> 'C' "
                     "order by id");
    st.SetParam("id", orcamentoId);
    st.Open();
    std::optional<TPedidoDoOrcamento> r;
    if (st.Fetch()) r = TPedidoDoOrcamento{Texto(st.Value(0)), Inteiro(st.Value(1))};
    st.Close();
    return r;
}

// The quote is good through the last millisecond of its final day, whatever the time of issue.
// Issued on day 100 at noon (100.5) with validade 5: 100 + 5 + 1 less one millisecond, which is
// the end of day 105.
rtl::TDateTime DataValidadeOrcamento(std::int32_t validade, rtl::TDateTime dataEmissao) {
    return rtl::DateOf(dataEmissao) + validade + 1 - 1.0 / rtl::MSecsPerDay;
}

// The limit itself still counts as valid, since the comparison is strict.
bool OrcamentoVencido(std::int32_t validade, rtl::TDateTime dataEmissao, rtl::TDateTime agora) {
    return agora > DataValidadeOrcamento(validade, dataEmissao);
}

// Days late are started days, counted from the end of validity. If that is the end of day 105,
// noon of day 106 is about 0.5 past it: floor gives 0, plus 1 is 1 day; noon of day 107 gives 2.
std::string SituacaoValidadeOrcamento(std::int32_t validade, rtl::TDateTime dataEmissao, rtl::TDateTime agora) {
    if (!OrcamentoVencido(validade, dataEmissao, agora)) return "Dentro do prazo";
    const int dias = static_cast<int>(std::floor(agora - DataValidadeOrcamento(validade, dataEmissao))) + 1;
    return rtl::Format("Vencido à %d dias", dias);
}

TAprovacaoOrcamento::TAprovacaoOrcamento(db::Database& banco, db::Transaction& tx, TAmbienteAprovacao ambiente)
    : banco_(banco), tx_(tx), ambiente_(std::move(ambiente)) {
    // The clock can be injected. Expiry, the approval stamps and the new order's issue date all
    // take their time from it, so a fixed clock fixes them together.
    if (!ambiente_.agora) ambiente_.agora = [] { return rtl::Now(); };
}

// The returned reference points into orcamento_: its contents change with the next opening and are
// gone after a successful Aprovar. Without a company in the surroundings the number is searched
// across all companies.
const TOrcamentoAprovacao& TAprovacaoOrcamento::AbrirOrcamento(std::int32_t numero) {
    // Numbers are counted per company and type: the company's quote with it,
    // the most recent one when the number was given twice.
    return Carregar(ambiente_.empresa.empty() ? "r.tipo = 'O' and r.numero = :numero"
                                              : "r.tipo = 'O' and r.numero = :numero and r.acodempresa = :empresa",
                    numero);
}

// The id goes in through the parameter called :numero, because Ler binds its key under that one
// name for every condition.
const TOrcamentoAprovacao& TAprovacaoOrcamento::AbrirOrcamentoPorId(std::int32_t id) {
    return Carregar("r.tipo = 'O' and r.id = :numero", id);
}

// Reads a quote and its items without touching orcamento_, which lets TravarOrcamento compare a
// new reading with the one on hand. The condition is pasted into the SQL text, so it must be a
// fixed string of this code; values go in as parameters. It must name its key :numero. Without tx
// the object's own transaction is used; no matching row gives an empty result.
std::optional<TOrcamentoAprovacao> TAprovacaoOrcamento::Ler(const char* condicao, std::int32_t chave,
                                                            db::Transaction* tx) const {
    db::Transaction& transacao = tx ? *tx : tx_;
    TOrcamentoAprovacao o;
    {
        db::Statement st(banco_, transacao,
                         std::string("select first 1 r.id, r.numero, r.status, r.cliente_id, r.nomecliente, "
                                     "r.dataemissao, r.validade, r.formapgto, r.valorpedido, r.vr_frete, "
                                     "r.vendedor_id, r.corretor_id, c.classe_abc, c.anome, r.nvalordesc, "
                                     "r.nvaloracres, r.nvalor_ent, coalesce(r.modify, 0) from roderad r left join "
                                     "cliente c on (c.acodcliente = r.cliente_id) where ") +
                             condicao + " order by r.id desc");
        st.SetParam("numero", chave);
        // The company is bound just for conditions that name it; the search by id does not.
        if (std::string(condicao).find(":empresa") != std::string::npos) st.SetParam("empresa", ambiente_.empresa);
        st.Open();
        if (!st.Fetch()) {
            st.Close();
            return std::nullopt;
        }
        o.id = Inteiro(st.Value(0));
        o.numero = Inteiro(st.Value(1));
        o.status = Texto(st.Value(2));
        o.clienteId = Inteiro(st.Value(3));
        o.nomeCliente = Texto(st.Value(4));
        // The name written on the quote wins; the customer register's name (column 13) fills in
        // when the quote has none. The columns are read by position, so a change to the select
        // list must be followed in these indexes.
        if (o.nomeCliente.empty()) o.nomeCliente = Texto(st.Value(13));
        o.dataEmissao = st.Value(5).IsNull() ? 0 : st.Value(5).AsDateTime();
        o.validade = Inteiro(st.Value(6));
        o.formaPgto = Texto(st.Value(7));
        o.valorPedido = Numero(st.Value(8));
        o.frete = Numero(st.Value(9));
        o.vendedorId = Inteiro(st.Value(10));
        o.corretorId = Inteiro(st.Value(11));
        o.classeCliente = Texto(st.Value(12));
        o.descontoSubtotal = Numero(st.Value(14));
        o.acrescimo = Numero(st.Value(15));
        o.entrada = Numero(st.Value(16));
        o.modify = Inteiro(st.Value(17));
        st.Close();
    }
    // The order by item_id matters beyond display: MesmoConteudo pairs the items of two readings
    // by position. Cancelled items are loaded as well, and each later step skips them by status.
    db::Statement st(banco_, transacao,
                     "select item_id, produto_id, qtde, valorunit, desconto, acrescimo_desconto, npercipi, status, "
                     "descr_servico from itemspedido where pedido_id = :id order by item_id");
    st.SetParam("id", o.id);
    st.Open();
    while (st.Fetch()) {
        TItemOrcamento i;
        i.itemId = Inteiro(st.Value(0));
        i.produto = Texto(st.Value(1));
        i.qtde = Numero(st.Value(2));
        i.valorUnit = Numero(st.Value(3));
        i.desconto = Numero(st.Value(4));
        i.acrescimoDesconto = Texto(st.Value(5));
        i.percIpi = Numero(st.Value(6));
        i.status = Texto(st.Value(7));
        i.descrServico = Texto(st.Value(8));
        o.itens.push_back(std::move(i));
    }
    st.Close();
    return o;
}

// Empties orcamento_ before reading and fills it after the last check, so a failed opening leaves
// no quote loaded and a later Aprovar is refused instead of working on the previous quote.
const TOrcamentoAprovacao& TAprovacaoOrcamento::Carregar(const char* condicao, std::int32_t chave) {
    orcamento_.reset();
    std::optional<TOrcamentoAprovacao> o = Ler(condicao, chave);
    if (!o) throw app::EValidationError("Orçamento não cadastrado");
    if (o->status != "P" && o->status != "A") throw app::EValidationError(kNaoAprovavel);
    // The status alone is not enough: a quote can be back at 'P' or 'A' while an order made from
    // it is still live.
    RecusarOrcamentoJaAprovado(banco_, tx_, o->id, o->numero);
    orcamento_ = std::move(o);
    return *orcamento_;
}

bool TAprovacaoOrcamento::Vencido() const {
    return orcamento_ && OrcamentoVencido(orcamento_->validade, orcamento_->dataEmissao, ambiente_.agora());
}

// With no quote loaded, or a code that is not in the table, existe stays false and the text
// remains "Não cadastrada". An inactive method still has existe true, which lets ValidarAprovacao
// give it a message of its own.
TFormaPgtoOrcamento TAprovacaoOrcamento::FormaPgto() const {
    TFormaPgtoOrcamento f;
    f.texto = "Não cadastrada";
    if (!orcamento_) return f;
    db::Statement st(banco_, tx_, "select codigo, descricao, linativo, a_vista from formas_pgto where codigo = :c");
    st.SetParam("c", orcamento_->formaPgto);
    st.Open();
    if (st.Fetch()) {
        f.existe = true;
        f.inativa = Texto(st.Value(2)) == "T";
        f.aVista = Texto(st.Value(3)) == "T";
        f.texto = rtl::Format(f.inativa ? "%s-%s (Inativa)" : "%s-%s", Texto(st.Value(0)).c_str(),
                              Texto(st.Value(1)).c_str());
    }
    st.Close();
    return f;
}

// Looks up salespeople and brokers alike, as both are kept in vendedores. An empty result means
// there is no such row; a row with a null name gives an empty text and still counts as registered.
std::optional<std::string> TAprovacaoOrcamento::NomeVendedor(std::int32_t codigo) const {
    if (codigo <= 0) return std::nullopt;
    db::Statement st(banco_, tx_, "select anome from vendedores where acodvendedor = :c");
    st.SetParam("c", codigo);
    st.Open();
    std::optional<std::string> r;
    if (st.Fetch()) r = Texto(st.Value(0));
    st.Close();
    return r;
}

// Prices a product as the catalogue holds it now, for the quote's payment method and customer
// class. It queries the database on each call, so two calls can differ if prices change between
// them. A product that is not found gives 0.
double TAprovacaoOrcamento::PrecoPelaClasseDoCliente(const std::string& produto) const {
    double venda = 0, liquido = 0, precoA = 0, precoB = 0;
    {
        db::Statement st(banco_, tx_,
                         "select nprecovenda, nprecovendaliq, npreco_a, npreco_b from produtos "
                         "where acodproduto = :p");
        st.SetParam("p", produto);
        st.Open();
        if (st.Fetch()) {
            venda = Numero(st.Value(0));
            liquido = Numero(st.Value(1));
            precoA = Numero(st.Value(2));
            precoB = Numero(st.Value(3));
        }
        st.Close();
    }
    // The cash price needs both a cash payment method and the precoAvAuto setting; otherwise the
    // normal retail price is the base.
    double preco = FormaPgto().aVista && ambiente_.precoAvAuto ? liquido : venda;
    if (orcamento_ && orcamento_->clienteId > 0) {
        const std::string& classe = orcamento_->classeCliente;
        // A class price replaces the base, the cash price included. When the class price is zero,
        // it falls back to the retail price unless compatPrecos keeps the zero. With venda 10,
        // liquido 9 and npreco_b 0, a class B customer paying cash gets 10, or 0 under
        // compatPrecos.
        auto porClasse = [&](double p) { return std::fabs(p) > 0.0001 || ambiente_.compatPrecos ? p : venda; };
        if (classe == "B")
            preco = porClasse(precoB);
        else if (classe == "A")
            preco = porClasse(precoA);
    }
    return preco;
}

// Cuts or rounds to two decimals, with ties going to the even digit: 0.375 gives 0.37 truncated
// and 0.38 rounded, while 0.125 gives 0.12 both ways.
double TAprovacaoOrcamento::Arredondar2(double v, bool truncar) const {
    return static_cast<double>(truncar ? core::TruncateTo(-2, static_cast<long double>(v))
                                       : core::RoundHalfEven(2, static_cast<long double>(v)));
}

// Refuses an approval whose order would pass a document limit, before that order exists. It must
// build the same lines and totals as GerarPedido, so a change to the amounts there has to be made
// here too. It reads orcamento_ without testing it: a quote must be loaded.
void TAprovacaoOrcamento::VerificarLimites(TTipoPrecoAprovacao preco) const {
    // The items as GerarPedido writes them, and the totals it writes.
    std::vector<TItemPedidoLinha> itens;
    for (const TItemOrcamento& i : orcamento_->itens) {
        if (i.status == "C") continue;
        TItemPedidoLinha l;
        l.ITEM_ID = i.itemId;
        l.PRODUTO_ID = i.produto;
        l.QTDE = i.qtde;
        l.VALORUNIT = preco == TTipoPrecoAprovacao::Atualizado ? PrecoPelaClasseDoCliente(i.produto) : i.valorUnit;
        l.DESCONTO = i.desconto;
        l.ACRESCIMO_DESCONTO = i.acrescimoDesconto;
        l.NPERCIPI = i.percIpi;
        l.STATUS = i.status;
        // The discount value is truncated whatever truncarValores says, as GerarPedido does when
        // it stores it: 3 x 9.99 at 5% is 1.4985 and becomes 1.49, not 1.50.
        l.VR_DESCONTO = Arredondar2(i.qtde * l.VALORUNIT * i.desconto / 100.0, true);
        itens.push_back(std::move(l));
    }
    TRegrasValores regras;
    // Translates the two truncation flags into the codes the shared rules expect, so
    // LimiteDocumento works with the same rounding as the estimate.
    regras.metodoArred = ambiente_.truncarValores ? "T" : "";
    regras.metodoCalcVrICMS = ambiente_.truncarIpi ? 1 : 0;
    const TEstimativaOrcamento e = CalcularEstimativa(preco);
    const auto limite = LimiteDocumento(regras, itens, e.valorBruto, e.total);
    if (!limite) return;
    throw app::EValidationError(rtl::Format(
        "Não é possível aprovar o orçamento Nº %.10d %s: o pedido gerado passaria do limite de um pedido. %s Nada foi "
        "aprovado e nenhum pedido foi gerado.",
        orcamento_->numero,
        preco == TTipoPrecoAprovacao::Atualizado ? "com os preços atualizados" : "com os preços do orçamento",
        DescricaoLimite(*limite)));
}

// Recomputes the totals from the items instead of trusting the quote's stored ones, because
// updated prices change them. For 2 units at 10.00 with a 10% discount and 5% IPI: gross 20.00,
// discount 2.00, IPI base 18.00, IPI 0.90, total 18.90 before freight and the order's own discount
// and surcharge. With no quote loaded, the struct comes back as initialised.
TEstimativaOrcamento TAprovacaoOrcamento::CalcularEstimativa(TTipoPrecoAprovacao preco) const {
    TEstimativaOrcamento e;
    if (!orcamento_) return e;
    for (const TItemOrcamento& i : orcamento_->itens) {
        if (i.status == "C") continue;
        const double unit =
            preco == TTipoPrecoAprovacao::Atualizado ? PrecoPelaClasseDoCliente(i.produto) : i.valorUnit;
        const double linha = Arredondar2(i.qtde * unit, ambiente_.truncarValores);
        e.valorBruto += linha;
        const double ajuste = Arredondar2(i.qtde * unit * i.desconto / 100.0, true);
        double baseIpi = linha;
        // A percentage is a discount when marked "D"; any other mark adds it as a surcharge. The
        // discount lowers the IPI base, while a surcharge leaves the base at the plain line value.
        if (i.acrescimoDesconto == "D") {
            e.descontosItens += ajuste;
            baseIpi = Arredondar2(linha * (1 - i.desconto / 100.0), ambiente_.truncarValores);
        } else {
            e.acrescimosItens += ajuste;
        }
        e.ipi += Arredondar2(i.percIpi * baseIpi / 100.0, ambiente_.truncarIpi);
    }
    // The sum is rounded once at the end, to the even digit on ties, even where the lines were
    // truncated. Starting with a long double makes the whole chain run in that precision.
    e.total = static_cast<double>(core::RoundHalfEven(2, static_cast<long double>(e.valorBruto) - e.descontosItens +
                                                             e.acrescimosItens + orcamento_->frete + e.ipi -
                                                             orcamento_->descontoSubtotal + orcamento_->acrescimo));
    return e;
}

// Checks what does not depend on the price choice, from the cheapest test to the stock. A customer
// is demanded for a DAV but not for a pre-sale. The broker is checked just when the settings
// require one; otherwise the given code goes into the order as it came.
void TAprovacaoOrcamento::ValidarAprovacao(TTipoPedidoAprovacao tipo, std::int32_t vendedorId,
                                           std::int32_t corretorId) const {
    if (!orcamento_) throw app::EValidationError("Informe um orçamento válido e tente novamente");
    if (orcamento_->clienteId <= 0 && tipo == TTipoPedidoAprovacao::DAV)
        throw app::EValidationError(
            "Não é possível criar um pedido (DAV) de um orçamento sem cliente. Verifique e tente novamente");
    const TFormaPgtoOrcamento f = FormaPgto();
    if (!f.existe)
        throw app::EValidationError(
            rtl::Format("Erro: Forma de pagamento do orçamento inválida. (Código: %s)", orcamento_->formaPgto.c_str()));
    if (f.inativa)
        throw app::EValidationError(
            rtl::Format("Erro: Forma de pagamento do orçamento inativa. (Código: %s)", orcamento_->formaPgto.c_str()));
    if (!NomeVendedor(vendedorId)) throw app::EValidationError("Informe um vendedor válido e tente novamente");
    if (ambiente_.exigirCorretor && !NomeVendedor(corretorId))
        throw app::EValidationError("Informe um corretor válido e tente novamente");
    ValidarItens();
}

// Without a way to open products none of these checks run. They cover items with status "E"; the
// others are neither counted nor checked.
void TAprovacaoOrcamento::ValidarItens() const {
    if (!ambiente_.abrirProduto) return;
    // The stock is asked once per product, for all the order will hold of it.
    std::map<std::string, double> quantidades;
    for (const TItemOrcamento& i : orcamento_->itens)
        if (i.status == "E") quantidades[i.produto] += i.qtde;
    for (const TItemOrcamento& i : orcamento_->itens) {
        const auto q = quantidades.find(i.produto);
        if (i.status != "E" || q == quantidades.end()) continue;
        const double qtde = q->second;
        // Removing the product makes its later lines skip the check. Lines of 3 and 4 units of one
        // product are tested once, against 7. The quantity is copied first, since erasing
        // invalidates the iterator.
        quantidades.erase(q);
        const std::optional<TProdutoPedido> p = ambiente_.abrirProduto(i.produto);
        // A product that cannot be opened is passed over, not refused.
        if (!p) continue;
        if (p->emBalanco) throw app::EValidationError("Produto em balanço");
        if (!ambiente_.equiparadaIndustria && p->tipoProduto == brevanto::TTiposProduto::MercadoriaComIPI())
            throw app::EValidationError(
                rtl::Format("Empresa não habilitada a vender produtos com destaque de IPI. Item: %s-%s", i.produto,
                            i.descrServico));
        // Services, types outside stock control and companies that sell without stock need no
        // balance. The 0.0001 margin keeps floating-point residue in the summed quantities from
        // refusing an exact match.
        if (!p->ControlaEstoque() || !p->tipoEstocavel || ambiente_.venderSemEstoque ||
            p->estoqueAtual >= qtde - 0.0001)
            continue;
        // Every personalization but 10 refuses outright. Under 10 the clerk may go on, but needs
        // both a yes and the supervisor's password; a missing password callback counts as a
        // refusal. Aprovar has written nothing at this stage, so aborting leaves nothing to undo.
        if (ambiente_.codCliente != 10)
            throw app::EValidationError("Não há estoque disponível no setor p/ vendas.\r\nProduto: " + i.produto);
        if (ui::ShowMessageBox("Não há estoque disponível no setor p/ vendas.\rDeseja Continuar assim mesmo?",
                               "Lançamento de pedidos", ui::MsgIcon::Information, ui::mbYesNo, ui::mrNo) != ui::mrYes)
            rtl::Abort();
        if (!ambiente_.solicitarSenhaSupervisor || !ambiente_.solicitarSenhaSupervisor()) rtl::Abort();
    }
}

// Obtains another user's consent for a right the logged user lacks. No callback, a refusal and a
// cancelled prompt all end in the same error. The log text is itself a format string and must take
// the authoriser's code, the name and the quote number, in that order.
void TAprovacaoOrcamento::Autorizar(const std::string& chave, const std::string& pergunta, const std::string& recusa,
                                    const std::string& log) {
    std::optional<TAutorizacao> a;
    if (ambiente_.autorizar) a = ambiente_.autorizar(chave, pergunta);
    if (!a) throw app::EValidationError(recusa);
    if (ambiente_.gravarLog)
        ambiente_.gravarLog(rtl::Format(log.c_str(), a->codigo, a->nome.c_str(), orcamento_->numero), 8);
}

// Runs the whole approval. Questions to the user come before TravarOrcamento, so no row stays
// locked while somebody types a password, and the quote is reread under the lock because it may
// have changed meanwhile. Without a loaded quote the limit check is skipped and ValidarAprovacao
// gives the error.
TResultadoAprovacao TAprovacaoOrcamento::Aprovar(TTipoPedidoAprovacao tipo, std::int32_t vendedorId,
                                                 std::int32_t corretorId, TTipoPrecoAprovacao preco) {
    // The bounds first: no question (stock, authorisations) for an order that cannot be made.
    if (orcamento_) VerificarLimites(preco);
    ValidarAprovacao(tipo, vendedorId, corretorId);
    // A missing permission callback counts as lacking the right, which leads to the authorisation
    // prompt.
    auto tem = [this](const char* chave) { return ambiente_.temPermissao && ambiente_.temPermissao(chave); };
    TResultadoAprovacao r;
    try {
        // Both rights matter for an expired quote alone. Approving it with updated prices needs
        // the first; keeping the quote's old prices needs the second as well.
        if (Vencido()) {
            if (!tem("APRV_ORC_F_VAL"))
                Autorizar("APRV_ORC_F_VAL",
                          "Você não tem permissão para aprovar um orçamento fora da validade.\r\nPara continuar, "
                          "digite as credenciais de quem tenha",
                          "Acesso negado! Você não tem permissão para aprovar um orçamento fora da validade",
                          "Autorizado aprovação de DAV-ORCAMENTO fora do prazo de validade por %.3d-%s. Nº Orc.: = "
                          "%.10d");
            if (preco == TTipoPrecoAprovacao::DoOrcamento && !tem("APRV_ORC_PR_DES"))
                Autorizar("APRV_ORC_PR_DES",
                          "Você não tem permissão para aprovar um orçamento com preços desatualizados.\r\nPara "
                          "continuar, digite as credenciais de quem tenha",
                          "Acesso negado! Você não tem permissão para aprovar um orçamento com preços desatualizados",
                          "Autorizado aprovação de DAV-ORCAMENTO com preços desatualizados por %.3d-%s. Nº Orc.: = "
                          "%.10d");
        }
        // After every question: the quote as stored now, locked until the
        // commit, and claimed before anything else is written, so a second
        // station stops here instead of after creating an order.
        TravarOrcamento();
        // The prices chosen as the catalogue holds them now, before anything is written.
        VerificarLimites(preco);
        MarcarAprovado();
        r = GerarPedido(tipo, vendedorId, corretorId, preco);
        // The claim on the quote, the new order, its items, picking rows and reservations become
        // visible to other stations together. The retaining commit leaves the transaction usable
        // for the next quote.
        tx_.CommitRetaining();
    } catch (...) {
        // Also reached when an authorisation is refused. orcamento_ stays loaded, so the caller
        // can try again without opening the quote anew.
        tx_.RollbackRetaining();
        throw;
    }
    // Emptied after the commit, so a second call on the same object is refused instead of
    // approving again.
    orcamento_.reset();
    return r;
}

// Takes the quote's row for this transaction and proves it is still what the user saw. Either it
// returns with orcamento_ replaced by the copy read under the lock, or it throws. The conflict
// branch never continues the approval: it just looks for the most precise reason to report.
void TAprovacaoOrcamento::TravarOrcamento() {
    const std::int32_t id = orcamento_->id;
    try {
        db::ReadValue(banco_, tx_, "select id from roderad where id = :id with lock", {{"id", id}});
    } catch (const db::EDatabaseError& e) {
        // Another station's save or approval holds the row, or changed it
        // and committed while this one waited: what is committed now, read
        // without waiting again (the wait for the row is spent once), in a
        // transaction that reads the last committed version past a held row.
        if (!e.IsUpdateConflict()) throw;
        // A second, read-only transaction, since the approval's own one has just met the conflict.
        db::Transaction leitura(banco_, {"read_committed", "rec_version", "nowait", "read"});
        db::TransactionScope escopo(leitura);
        std::optional<TOrcamentoAprovacao> gravado;
        try {
            gravado = Ler("r.tipo = 'O' and r.id = :numero", id, &leitura);
        } catch (const db::EDatabaseError& f) {
            if (!f.IsUpdateConflict()) throw;
        }
        // Throws the specific reason if the committed row shows one: approved, in another status,
        // or with other contents. If it still equals the reading on hand, the other station has
        // not committed yet and the general message below applies.
        if (gravado) RecusarAlterado(*gravado, &leitura);
        throw app::EValidationError(kSendoAlterado);
    }
    // Every write of the quote's items or values holds its row: read under
    // the lock, they are those the new order is made from.
    std::optional<TOrcamentoAprovacao> atual = Ler("r.tipo = 'O' and r.id = :numero", id);
    if (!atual) throw app::EValidationError("Orçamento não cadastrado");
    RecusarAlterado(*atual);
    // The gate, on the row this transaction holds now.
    brevanto::ExigirEtapa(brevanto::TEtapaPedido::Aprovar, atual->id, banco_, tx_);
    // The contents match, yet the fresh copy matters: the customer's class is not part of the
    // comparison and decides the price under updated prices.
    orcamento_ = std::move(atual);
}

// Compares a new reading with the one in orcamento_, most telling reason first: already approved,
// not approvable, order already made, then changed. The change counter and the contents are both
// tested, so a change that left the counter alone is still noticed when it touches the compared
// values.
void TAprovacaoOrcamento::RecusarAlterado(const TOrcamentoAprovacao& gravado, db::Transaction* tx) const {
    const TOrcamentoAprovacao& lido = *orcamento_;
    if (gravado.status == "D") throw app::EValidationError(rtl::Format(kJaAprovado, lido.numero));
    if (gravado.status != "P" && gravado.status != "A") throw app::EValidationError(kNaoAprovavel);
    RecusarOrcamentoJaAprovado(banco_, tx ? *tx : tx_, lido.id, lido.numero);
    if (gravado.modify != lido.modify || !MesmoConteudo(lido, gravado)) throw app::EValidationError(kAlterado);
}

void TAprovacaoOrcamento::MarcarAprovado() {
    // The gate again, on the row this transaction holds: what is approved is
    // what it answered for.
    brevanto::ExigirEtapa(brevanto::TEtapaPedido::Aprovar, orcamento_->id, banco_, tx_);
    // Stays zero when the update meets a conflict, so a held row and a row that no longer
    // qualifies take the same refusal path below.
    std::int64_t linhas = 0;
    try {
        // Claimed only while it waits and no order came from it yet.
        db::Statement st(banco_, tx_,
                         "update roderad q set status = 'D', data_aceite = :agora, data_conclusao = :agora "
                         "where q.id = :id and q.tipo = 'O' and q.status in ('P', 'A') and not exists (select 1 "
                         "from roderad d where d.pedido_id_orig = q.id and d.status <> 'C')");
        st.SetParam("agora", rtl::Variant::FromDate(ambiente_.agora()));
        st.SetParam("id", orcamento_->id);
        st.Execute();
        linhas = st.RowsAffected();
    } catch (const db::EDatabaseError& e) {
        // Another station holds or has changed the quote row.
        if (!e.IsUpdateConflict()) throw;
    }
    // One updated row means this station won the claim. The conditions sit inside the update
    // itself, so testing and claiming are a single step.
    if (linhas == 1) return;
    // Still waiting, yet refused: an order already came from it.
    const rtl::Variant status =
        db::ReadValue(banco_, tx_, "select status from roderad where id = :id", {{"id", orcamento_->id}});
    const std::string s = Texto(status);
    if (s == "P" || s == "A") RecusarOrcamentoJaAprovado(banco_, tx_, orcamento_->id, orcamento_->numero);
    // Reached for every status other than 'P' or 'A', and also when the row still waits but no
    // live order is visible; each case ends the approval.
    throw app::EValidationError(rtl::Format(kJaAprovado, orcamento_->numero));
}

// Adds one row to the picking queue. Called without an item and with an empty product it writes
// nulls for both: that is the row GerarPedido adds for the order as a whole.
void TAprovacaoOrcamento::InserirItemSeparacao(std::int32_t pedidoId, std::optional<std::int32_t> itemId,
                                               const std::string& produto, double qtde, const std::string& opType,
                                               const std::string& status) {
    db::Statement st(banco_, tx_,
                     "insert into tbl_itens_separacao "
                     "(pedido_id, item_id, acodproduto, qtde, tipo, op_type, status) "
                     "values "
                     "(:pedido_id, :item_id, :acodproduto, :qtde, :tipo, :op_type, :status)");
    st.SetParam("pedido_id", pedidoId);
    st.SetParam("item_id", itemId ? rtl::Variant(*itemId) : rtl::Variant::Null());
    st.SetParam("acodproduto", produto.empty() ? rtl::Variant::Null() : rtl::Variant(produto));
    st.SetParam("qtde", qtde);
    st.SetParam("tipo", "S");
    st.SetParam("op_type", opType);
    st.SetParam("status", status);
    st.Execute();
}

// A preview that reserves nothing: another station may take the number first, and the order gets
// its real one in GerarPedido. A last number of 41 gives 42; a company without a row gives 1,
// because max over no rows is null and coalesce turns it into 0.
std::int32_t TAprovacaoOrcamento::ProximoNumero(TTipoPedidoAprovacao tipo) const {
    // The column is one of two fixed names, as GerarPedido advances it.
    const rtl::Variant v = db::ReadValue(
        banco_, tx_,
        tipo == TTipoPedidoAprovacao::DAV
            ? "select coalesce(max(ult_pedido_venda), 0) + 1 from ultimos_numeros where acodempresa = :empresa"
            : "select coalesce(max(ult_pre_venda), 0) + 1 from ultimos_numeros where acodempresa = :empresa",
        {{"empresa", brevanto::CodigoEmpresaAtual()}});
    return v.IsNull() ? 1 : v.AsInteger();
}

// Writes the new order from the quote in orcamento_, which Aprovar has locked and claimed by now.
// It does not commit: an exception at any point here leaves the undoing to Aprovar's rollback.
TResultadoAprovacao TAprovacaoOrcamento::GerarPedido(TTipoPedidoAprovacao tipo, std::int32_t vendedorId,
                                                     std::int32_t corretorId, TTipoPrecoAprovacao preco) {
    const TOrcamentoAprovacao& o = *orcamento_;
    TResultadoAprovacao r;
    r.tipo = tipo == TTipoPedidoAprovacao::DAV ? "V" : "P";
    r.numero = brevanto::TSequencias(banco_, tx_)
                   .ProximoNumero(tipo == TTipoPedidoAprovacao::DAV ? "ult_pedido_venda" : "ult_pre_venda", 1);
    // One time is taken for the whole order, so its issue date and the inclusion date of its items
    // are identical.
    r.dataEmissao = ambiente_.agora();
    {
        // A Firebird generator works outside transactions: an approval that fails later does not
        // give the id back, and gaps in the ids are normal.
        db::Statement st(banco_, tx_, "select gen_id(roderad_idgen, 1) from rdb$database");
        st.Open();
        st.Fetch();
        r.pedidoId = Inteiro(st.Value(0));
        st.Close();
    }
    {
        // Copies the quote's header within the database. The gross, IPI, item discount and total
        // copied here are provisional, as the update after the items replaces them; freight and
        // the order's own discount and surcharge stay as copied. Writing q.id into pedido_id_orig
        // is what makes PedidoGerado recognise the quote as used.
        db::Statement st(
            banco_, tx_,
            "insert into roderad (id, tipo, numero, status, dataemissao, lfaturado, lfaturado_servicos, estacao_id, "
            "validade, pedido_id_orig, vendedor_id, corretor_id, cliente_id, nomecliente, nvalorcredito, nvalor_ent, "
            "valorpedido, vr_frete, nvaloripi, nvaloracres, nvalordesc, vr_troco_para, nvalorbruto, nvalordescit, "
            "percentualacrescimo, percentualdesconto, tiponota, observacao, acodempresa, acodnatope, peso_liq, "
            "peso_bruto, transp_id, volume, especie_nota, tipo_frete, formapgto, status_atend, "
            "condicoes_comercializacao, acodusuario, obs_ret, end_entrega_id, ind_pres, ind_intermed, acodintermed, "
            "bloqueado, acodbanco, faturado, domicilio, limpresso, flag_impressao, tipo_entrega, tipo_venda, "
            "cod_tabela_preco, modify) "
            "select :id, :tipo, :numero, 'A', :agora, 'F', 'F', :estacao, 0, q.id, :vendedor, :corretor, "
            "q.cliente_id, q.nomecliente, q.nvalorcredito, q.nvalor_ent, q.valorpedido, q.vr_frete, q.nvaloripi, "
            "q.nvaloracres, q.nvalordesc, q.vr_troco_para, q.nvalorbruto, q.nvalordescit, q.percentualacrescimo, "
            "q.percentualdesconto, q.tiponota, q.observacao, q.acodempresa, q.acodnatope, q.peso_liq, q.peso_bruto, "
            "q.transp_id, q.volume, q.especie_nota, q.tipo_frete, q.formapgto, q.status_atend, "
            "q.condicoes_comercializacao, q.acodusuario, q.obs_ret, q.end_entrega_id, q.ind_pres, q.ind_intermed, "
            "q.acodintermed, 'F', :banco, 'F', 'F', 'F', 'N', 'B', 'V', 'VP', 0 from roderad q where q.id = "
            ":orig");
        st.SetParam("id", r.pedidoId);
        st.SetParam("tipo", r.tipo);
        st.SetParam("numero", r.numero);
        st.SetParam("agora", rtl::Variant::FromDate(r.dataEmissao));
        st.SetParam("estacao", IdOuNulo(ambiente_.estacaoId));
        st.SetParam("vendedor", IdOuNulo(vendedorId));
        st.SetParam("corretor", IdOuNulo(corretorId));
        st.SetParam("orig", o.id);
        // What the copy leaves out is what a new order keyed in the window starts with. The new
        // order starts unlocked: a lock a window holds on the quote is that window's, not the order's.
        st.SetParam("banco", ambiente_.bancoPadrao.empty() ? std::string("001") : ambiente_.bancoPadrao);
        st.Execute();
    }
    // The order's own picking row, marked "N"; the goods follow one by one with "I" in the loop.
    InserirItemSeparacao(r.pedidoId, std::nullopt, "", 0, "N", "E");

    // The items and the totals follow the same price choice, so they agree.
    for (const TItemOrcamento& i : o.itens) {
        // Cancelled items stay behind, and the others keep their item_id, so the new order's
        // numbering can have gaps.
        if (i.status == "C") continue;
        const double unit =
            preco == TTipoPrecoAprovacao::Atualizado ? PrecoPelaClasseDoCliente(i.produto) : i.valorUnit;
        const double vrDesconto = Arredondar2(i.qtde * unit * i.desconto / 100.0, true);
        // The select brings over the item's remaining columns; just the unit price, discount
        // value, date and order id are new. This is why the item is found by the quote's id
        // together with item_id.
        db::Statement st(
            banco_, tx_,
            "insert into itemspedido (pedido_id, item_id, produto_id, qtde, valorunit, desconto, acodempresa, "
            "quant_atend, npercipi, descricao, descr_servico, status, acrescimo_desconto, prazo_entrega, aunidade, "
            "nunid_trans, aposicaoaliquota, alegendaaliquota, qtde_decimais_qtde, qtde_decimais_valorunit, "
            "mecanico_id, datainclusao, vr_desconto) "
            "select :pedido, i.item_id, i.produto_id, i.qtde, :unit, i.desconto, i.acodempresa, i.quant_atend, "
            "i.npercipi, i.descricao, i.descr_servico, i.status, i.acrescimo_desconto, i.prazo_entrega, i.aunidade, "
            "i.nunid_trans, i.aposicaoaliquota, i.alegendaaliquota, i.qtde_decimais_qtde, i.qtde_decimais_valorunit, "
            "i.mecanico_id, :agora, :vr_desconto from itemspedido i where i.pedido_id = :orig and i.item_id = :item");
        st.SetParam("pedido", r.pedidoId);
        st.SetParam("unit", unit);
        st.SetParam("agora", rtl::Variant::FromDate(r.dataEmissao));
        st.SetParam("vr_desconto", vrDesconto);
        st.SetParam("orig", o.id);
        st.SetParam("item", i.itemId);
        st.Execute();
        // Services do not go to the picking queue.
        bool servico = false;
        {
            db::Statement p(banco_, tx_, "select tipoproduto from produtos where acodproduto = :p");
            p.SetParam("p", i.produto);
            p.Open();
            if (p.Fetch()) servico = brevanto::TTiposProduto::EhServico(Texto(p.Value(0)));
            p.Close();
        }
        // A product missing from the catalogue is not known to be a service, so it goes to the
        // queue like goods.
        if (!servico) InserirItemSeparacao(r.pedidoId, i.itemId, i.produto, i.qtde, "I", i.status);
    }

    // Worked out from the same items and price choice as the rows just written, with the method
    // VerificarLimites used, so the header agrees with its items and with the limits already
    // checked.
    const TEstimativaOrcamento e = CalcularEstimativa(preco);
    {
        db::Statement st(banco_, tx_,
                         "update roderad set nvalorbruto = :bruto, nvaloripi = :ipi, nvalordescit = :descit, "
                         "valorpedido = :valor where id = :id");
        st.SetParam("bruto", e.valorBruto);
        st.SetParam("ipi", e.ipi);
        st.SetParam("descit", e.descontosItens);
        st.SetParam("valor", e.total);
        st.SetParam("id", r.pedidoId);
        st.Execute();
    }
    r.valor = e.total;
    // Comes last because the reservation is given nothing but the order's id and the items must
    // already be stored. Without the callback the order is made with no reservation.
    if (ambiente_.refazerReservas) RefazerReservas(r.pedidoId);
    return r;
}

// Reserves the new order's stock and turns stock failures into messages for the clerk. A shortage
// names the product; a conflict names it when known, and otherwise speaks of the quote's products
// in general.
void TAprovacaoOrcamento::RefazerReservas(std::int32_t pedidoId) {
    // A refusal here ends the approval before its commit: the caller rolls
    // back, so no order is made and the quote stays as it was.
    try {
        ambiente_.refazerReservas(pedidoId);
        VerificarReservasCompletas(pedidoId);
    } catch (const brevanto::EEstoqueInsuficiente& e) {
        throw app::EValidationError("Não há estoque disponível no setor p/ vendas.\r\nProduto: " + e.Produto());
    } catch (const brevanto::EConflitoEstoque& e) {
        throw app::EValidationError(
            e.Produto().empty()
                ? std::string("O estoque dos produtos deste orçamento está sendo movimentado por outra estação neste "
                              "momento. Tente novamente.")
                : rtl::Format("O estoque do produto %s está sendo movimentado por outra estação neste momento. "
                              "Tente novamente.",
                              e.Produto()));
    } catch (const db::EDatabaseError& e) {
        // Update conflicts alone are worth a "try again"; any other database error goes on
        // unchanged.
        if (!e.IsUpdateConflict()) throw;
        throw app::EValidationError(
            "O estoque dos produtos deste orçamento está sendo movimentado por outra estação neste momento. Tente "
            "novamente.");
    }
}

// Where the items' stock is checked (as ValidarItens checks it), each product
// of goods is reserved whole in the new order: the stock read before may have
// been taken by another station since, and the guarded reservation then took
// only what was left. Only the new order's own rows are read.
void TAprovacaoOrcamento::VerificarReservasCompletas(std::int32_t pedidoId) const {
    // Nothing to verify where a partial reservation is acceptable: no product lookup, selling
    // without stock allowed, or a personalization that reserves without checking.
    if (!ambiente_.abrirProduto || ambiente_.venderSemEstoque ||
        brevanto::personalizacao::ReservaSemValidarEstoque(ambiente_.codCliente))
        return;
    std::map<std::string, double> quantidades;
    for (const TItemOrcamento& i : orcamento_->itens)
        if (i.status == "E") quantidades[i.produto] += i.qtde;
    // Works on the sum per product, since the reservation is read per product as well, and skips
    // the products ValidarItens exempts from stock.
    for (const auto& [codigo, qtde] : quantidades) {
        const std::optional<TProdutoPedido> p = ambiente_.abrirProduto(codigo);
        if (!p || !p->ControlaEstoque() || !p->tipoEstocavel) continue;
        const rtl::Variant reservado =
            db::ReadValue(banco_, tx_, "select sum(quant) from estoq_reserv where pedido_id = :id and acodproduto = :p",
                          {{"id", pedidoId}, {"p", codigo}});
        // No reservation rows make the sum null, which counts as zero. With 7 units needed and 5
        // reserved, 5 is below 6.9999 and the exception goes to RefazerReservas, which turns it
        // into the no-stock message.
        if ((reservado.IsNull() ? 0.0 : reservado.AsDouble()) < qtde - 0.0001)
            throw brevanto::EEstoqueInsuficiente("Estoque insuficiente para a reserva", codigo);
    }
}

}  // namespace roderad
