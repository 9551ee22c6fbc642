// TEditorItens, the editor's part for the item rows, the sequence after a change and item
// cancellation.
#include "uEditorPedido.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/uComprasIntf.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uDescontos.h"
#include "brevanto/uExceptionsApp.h"
#include "brevanto/uServicoValidador.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uMoney.h"
#include "ov_api/uUtils.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "ui/DialogService.h"

#include "uEditorPedidoInterno.h"

namespace roderad {

using namespace editor_pedido;

// ---- item rows and the sequence after a change ---------------------------------------------------

void TEditorItens::CalcularValorDescontoItem(TItemPedidoLinha& item) const {
    // VR_DESCONTO is derived from the row's other values, so the methods here call this again
    // after they change the price or the percentage.
    item.VR_DESCONTO = ValorDescontoItem(e_.Regras(), item);
}

bool TEditorItens::PrecosDeVenda() const { return !e_.formulario_->PrecoTransferencia(); }

// At sale prices the given price is stored as it comes, so the caller does any rounding. At
// transfer price the given price is ignored and only a new row is priced.
void TEditorItens::DefinirPrecoDeVenda(TItemPedidoLinha& item, const TProdutoPedido& produto, long double precoDeVenda,
                                       bool nova) const {
    if (PrecosDeVenda()) {
        item.VALORUNIT = static_cast<double>(precoDeVenda);
        return;
    }
    // The transfer price is taken from the product and rounded to the decimals the form allows for
    // unit values; a row that is not new keeps what it has.
    if (nova)
        item.VALORUNIT = static_cast<double>(core::RoundHalfEven(
            e_.formulario_->CasasValorUnitItem(e_.ambiente_.parametros.precosDigitos), produto.precoTransferencia));
}

// Common end of an edit to a row: checks the discount percentage, refreshes the status text, marks
// the row changed and then brings the order up to date through AposGravarItem.
void TEditorItens::GravarItem(TDocumentoPedido::TLinhaItem& linha) {
    // A refused percentage stops here, before the row is marked or the order recalculated. The
    // check is skipped while the updating of totals is suspended.
    if (!e_.totais_.AtualizacaoSuspensa())
        brevanto::ServicoValidador()->ValidarPercentual(rtl::Variant(linha.atual.DESCONTO), true);
    // The status shown with the row follows its status (another value leaves it).
    if (std::string d = DescricaoStatusItem(linha.atual.STATUS); !d.empty()) linha.atual.DESC_STATUS = std::move(d);
    // The mark has to come before the next call, which may save the order.
    linha.MarcarAlterada();
    AposGravarItem();
}

// Only live rows with status "E" weigh in, so cancelling a row takes its weight off the order. The
// row weights already include the quantity and are simply added.
void TEditorItens::CalcularPesos(double& bruto, double& liquido) const {
    long double b = 0, l = 0;
    for (const auto& linha : e_.documento_.LinhasItens()) {
        if (linha.Excluida() || linha.atual.STATUS != "E") continue;
        b += linha.atual.NPESO_BRUTO;
        l += linha.atual.NPESO_LIQ;
    }
    bruto = static_cast<double>(b);
    liquido = static_cast<double>(l);
}

namespace {
// Both header weights are rebuilt from the rows and not adjusted by a difference, so the result
// does not depend on which row changed.
void AtualizarPesos(TEditorPedido& editor) {
    double bruto = 0, liquido = 0;
    editor.Itens().CalcularPesos(bruto, liquido);
    editor.Documento().Cabecalho().PESO_BRUTO = bruto;
    editor.Documento().Cabecalho().PESO_LIQ = liquido;
}
}  // namespace

// The order matters: the subtotal discount is withdrawn and the discount by pieces applied before
// the totals are updated, and saving comes after that so that it finds the new totals.
void TEditorItens::AposGravarItem() {
    // During a copy to all rows or a price update nothing below runs for the single row;
    // AtualizarPoliticaPrecos, for one, does its totals and saving once at the end.
    if (e_.estado_.FCopiandoParaTodos || e_.estado_.FAtualizandoPrecos) return;
    AtualizarPesos(e_);
    e_.totais_.RetirarDescontoSubtotal("o item lançado");
    e_.descontos_.AplicarDescontoPorPecas();
    e_.totais_.AtualizarTotais();
    // No save while orders are being merged or the totals are suspended; the entry fields are
    // still cleared afterwards.
    if (!e_.estado_.FMesclando && !e_.totais_.AtualizacaoSuspensa()) e_.Salvar();
    e_.entrada_.LimparEntradaItem();
}

// An unknown item is ignored without an error. The checks come before the row is touched, so a
// refused deletion leaves the order as it was.
void TEditorItens::ExcluirItem(std::int32_t itemId) {
    auto* linha = e_.documento_.LocalizarItem(itemId);
    if (!linha) return;
    if (e_.formulario_->RestringeExclusaoMercadorias()) {
        // Under the form's restriction, goods can be deleted only with the permission and with the
        // WMS conference off. With the conference on, even a user who has the permission has to
        // cancel the item instead.
        const bool livre =
            e_.ambiente_.autorizacoes->TemPermissao("EXCL_ITEM_PED") && !e_.ambiente_.parametros.usaConferenciaWms;
        // Rows of product type "2" or "3" count as services and escape the restriction.
        const bool servico = linha->atual.TIPOPRODUTO == "2" || linha->atual.TIPOPRODUTO == "3";
        if (!livre && !servico)
            throw core::EOperacaoInvalida(
                "Não é possível excluir uma mercadoria lançada. Por favor, use a opção Cancelar Item.");
    }
    // What the smaller total does to the instalments given is said by the amount gate.
    e_.MotivoValores("o item excluído");
    e_.documento_.ExcluirItem(itemId);
    AposExcluirItem();
}

// Goes through the same recalculation as the posting of a row, but neither saves the order nor
// clears the entry fields.
void TEditorItens::AposExcluirItem() {
    AtualizarPesos(e_);
    e_.totais_.RetirarDescontoSubtotal("o item excluído");
    e_.descontos_.AplicarDescontoPorPecas();
    e_.totais_.AtualizarTotais();
}

// Swaps the product of an existing row and keeps its quantity and discount percentage. The new
// price is worked out and tested first; the row's fields are written only when those checks have
// passed.
void TEditorItens::AlterarProdutoDaLinha(std::int32_t itemId, const std::string& codigo) {
    auto* linha = e_.documento_.LocalizarItem(itemId);
    if (!linha) throw app::ERecNotFoundError(rtl::Format("Erro: O item (%.4d) informado não foi localizado.", itemId));
    auto produto = e_.ambiente_.produtos->Abrir(codigo);
    if (!produto) throw app::ERecNotFoundError(rtl::Format("Produto não cadastrado. Código: %s", codigo));
    TItemPedidoLinha& i = linha->atual;
    // The comparison uses the code of the product opened, not the text received. Choosing the same
    // product again changes nothing, so the row's price is not recalculated.
    if (produto->codigo == i.PRODUTO_ID) return;
    int ordinal = -1;
    // A transfer (DAT) takes the new product at its transfer price, as keying it in would.
    const bool transferencia = e_.formulario_->PrecoTransferencia();
    // The price source is picked in this order: transfer price, then the price table in use if
    // tables are enabled, then the product's price for the row's quantity. The ordinal is filled
    // only because the last call asks for it.
    long double p = transferencia ? produto->precoTransferencia
                    : e_.ambiente_.parametros.usaTabelaPrecos
                        ? produto->GetPreco(e_.estado_.FTabelaPreco)
                        : e_.entrada_.PrecoDoProduto(*produto, i.QTDE, true, ordinal);
    // The client's surcharge is a percentage on top of the price: 5 on a price of 200 gives 210.
    // Percentages up to 0.001 count as none, and a transfer price takes no surcharge.
    if (e_.cliente_ && e_.cliente_->percAcrescimo > 0.001 && !transferencia)
        p = p + p * e_.cliente_->percAcrescimo / 100.0L;
    // Rounding comes after the surcharge, so that the final price has the allowed decimals: 10.01
    // plus 5 percent is 10.5105, which at two places becomes 10.51.
    const double valorUnit = static_cast<double>(
        core::RoundHalfEven(e_.formulario_->CasasValorUnitItem(e_.ambiente_.parametros.precosDigitos), p));
    // The row takes the product only as a posting of it would: its stock, sale
    // and shortage checks for the row's quantity, before anything changes.
    e_.lancamento_.ValidarProduto(*produto, i.QTDE, itemId);
    {
        // The row's quantity at the new price stays within an item's bounds.
        TItemPedidoLinha novo = i;
        // The limits are tested on a copy, with its discount value recalculated for the new price,
        // so a refusal leaves the real row untouched.
        novo.VALORUNIT = valorUnit;
        CalcularValorDescontoItem(novo);
        if (const auto limite = LimiteItem(e_.Regras(), novo)) throw app::EValidationError(limite->mensagem);
    }
    // The discount passed is the one the row already has, since that percentage will now apply to
    // the new product and price.
    e_.lancamento_.VerificarVendaEEstoque(*produto, i.DESCONTO, valorUnit, i.QTDE);
    // Writing starts here, after the product, limit and stock checks. What is copied from the
    // product has to be replaced as a whole, or the row would mix data of two products.
    i.PRODUTO_ID = produto->codigo;
    i.VALORUNIT = valorUnit;
    i.ADESCRICAO = produto->descricao;
    i.DESCR_SERVICO = produto->descricao;
    i.AREFERENCIA = produto->referencia;
    i.AUNIDADE = produto->unidade;
    i.ASITUACAOTRIB = produto->situacaoTrib;
    i.TIPOPRODUTO = produto->tipoProduto;
    i.CLASS_FISCAL = produto->classFiscal;
    i.NPERCIPI = produto->ipiVenda;
    i.ALEGENDAALIQUOTA = produto->legendaAliquota;
    // Stored as text with at least two digits: position 3 becomes "03".
    i.APOSICAOALIQUOTA = rtl::Format("%.2d", produto->posicaoAliquota);
    i.FABRICANTE = produto->fabricante;
    i.MARCA = produto->marca;
    i.ALOCALIZACAO = produto->localizacao;
    i.DULTIMACOMPRA = produto->ultimaCompra;
    // The row holds the weight of its whole quantity: 4 units of 2.5 give 10. CalcularPesos relies
    // on this and does not multiply again.
    i.NPESO_BRUTO = i.QTDE * produto->pesoBruto;
    i.NPESO_LIQ = i.QTDE * produto->pesoLiq;
    // Has to follow the new price and precede GravarItem, whose recalculation and possible save
    // use the row as it stands.
    CalcularValorDescontoItem(i);
    GravarItem(*linha);
}

// Only records the order wanted; ItensOrdenados reads it and does the sorting.
void TEditorItens::OrdenarItens(const std::string& campo) {
    std::string n = campo;
    // The unsigned parameter matters: tolower has undefined behaviour for a negative char, which
    // accented bytes can be.
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The total has an entry in CamposItem and can be shown, but ordering by it is refused here.
    if (n == "total") {
        ui::MostrarAviso("Não é possivel organizar por este campo.");
        return;
    }
    // The same field chosen again turns the order around: "qtde" first gives "qtde", then
    // "qtdedesc", then "qtde" again. Another field starts ascending.
    e_.estado_.FIndiceItens = e_.estado_.FIndiceItens != n ? n : n + "desc";
}

namespace {

using TExtratorChave = std::function<TValorCampoItem(const TRegrasValores&, const TItemPedidoLinha&)>;

// Turns a field of any type into one kind of key, so that Menor can compare rows without knowing
// the field's type.
template <typename T>
TValorCampoItem Chave(const T& v) {
    TValorCampoItem c;
    // The branch is settled at compile time, because the cast to double would not compile for a
    // string.
    if constexpr (std::is_same_v<T, std::string>) {
        c.texto = v;
        c.ehTexto = true;
    } else {
        c.numero = static_cast<double>(v);
    }
    return c;
}
// The overload for optional fields. An empty one becomes a key marked null that still tells
// whether the field is text, so a missing value is not mistaken for 0 or a blank text.
template <typename T>
TValorCampoItem Chave(const std::optional<T>& v) {
    if (!v) {
        TValorCampoItem c;
        c.nulo = true;
        c.ehTexto = std::is_same_v<T, std::string>;
        return c;
    }
    return Chave(*v);
}

// Wraps a member pointer in a function with the common signature. The value rules are ignored
// here; they are in the signature for the calculated fields.
template <typename M>
std::pair<std::string, TExtratorChave> Campo(const char* nome, M TItemPedidoLinha::*membro) {
    return {nome, [membro](const TRegrasValores&, const TItemPedidoLinha& i) { return Chave(i.*membro); }};
}
// A calculated field: the value formula of the row.
std::pair<std::string, TExtratorChave> Calculado(const char* nome,
                                                 double (*formula)(const TRegrasValores&, const TItemPedidoLinha&)) {
    return {nome, [formula](const TRegrasValores& r, const TItemPedidoLinha& i) { return Chave(formula(r, i)); }};
}

// Every field of the item row (read, computed by the query or calculated), by
// its name in lower case: what the grid shows and orders by.
const std::vector<std::pair<std::string, TExtratorChave>>& CamposItem() {
    // Built on the first call and shared from then on. The names must be in lower case, because
    // ExtratorDoCampo compares them exactly and its callers pass lower-case names. A field added
    // here can be both read through ValorCampo and used for ordering.
    static const std::vector<std::pair<std::string, TExtratorChave>> campos = {
        Campo("pedido_id", &TItemPedidoLinha::PEDIDO_ID),
        Campo("item_id", &TItemPedidoLinha::ITEM_ID),
        Campo("produto_id", &TItemPedidoLinha::PRODUTO_ID),
        Campo("qtde", &TItemPedidoLinha::QTDE),
        Campo("valorunit", &TItemPedidoLinha::VALORUNIT),
        Campo("desconto", &TItemPedidoLinha::DESCONTO),
        Campo("acodempresa", &TItemPedidoLinha::ACODEMPRESA),
        Campo("quant_atend", &TItemPedidoLinha::QUANT_ATEND),
        Campo("adescricao", &TItemPedidoLinha::ADESCRICAO),
        Campo("aunidade", &TItemPedidoLinha::AUNIDADE),
        Campo("asituacaotrib", &TItemPedidoLinha::ASITUACAOTRIB),
        Campo("tipoproduto", &TItemPedidoLinha::TIPOPRODUTO),
        Campo("dultimacompra", &TItemPedidoLinha::DULTIMACOMPRA),
        Campo("id_pedido_orig", &TItemPedidoLinha::ID_PEDIDO_ORIG),
        Calculado("valorliq", &ValorLiquidoUnitario),
        Campo("descontomax", &TItemPedidoLinha::DescontoMax),
        Campo("fabricante", &TItemPedidoLinha::FABRICANTE),
        Campo("descontoant", &TItemPedidoLinha::DescontoAnt),
        Campo("orcamento_modelo_item_id", &TItemPedidoLinha::ORCAMENTO_MODELO_ITEM_ID),
        Campo("class_fiscal", &TItemPedidoLinha::CLASS_FISCAL),
        Campo("areferencia", &TItemPedidoLinha::AREFERENCIA),
        Campo("alocalizacao", &TItemPedidoLinha::ALOCALIZACAO),
        Campo("lpeca_original", &TItemPedidoLinha::LPECA_ORIGINAL),
        Campo("vr_desconto", &TItemPedidoLinha::VR_DESCONTO),
        Calculado("total", &TotalItem),
        Campo("status", &TItemPedidoLinha::STATUS),
        Campo("acrescimo_desconto", &TItemPedidoLinha::ACRESCIMO_DESCONTO),
        Campo("datainclusao", &TItemPedidoLinha::DATAINCLUSAO),
        Campo("prazo_entrega", &TItemPedidoLinha::PRAZO_ENTREGA),
        Campo("desc_prazo_entrega", &TItemPedidoLinha::DESC_PRAZO_ENTREGA),
        Campo("cod_substituido", &TItemPedidoLinha::COD_SUBSTITUIDO),
        Campo("marca", &TItemPedidoLinha::MARCA),
        Campo("npercipi", &TItemPedidoLinha::NPERCIPI),
        Calculado("vr_ipi", &ValorIPIItem),
        Campo("aposicaoaliquota", &TItemPedidoLinha::APOSICAOALIQUOTA),
        Campo("alegendaaliquota", &TItemPedidoLinha::ALEGENDAALIQUOTA),
        Campo("qtde_decimais_qtde", &TItemPedidoLinha::QTDE_DECIMAIS_QTDE),
        Campo("qtde_decimais_valorunit", &TItemPedidoLinha::QTDE_DECIMAIS_VALORUNIT),
        Campo("solicitar_compra", &TItemPedidoLinha::SOLICITAR_COMPRA),
        Campo("npeso_bruto", &TItemPedidoLinha::NPESO_BRUTO),
        Campo("npeso_liq", &TItemPedidoLinha::NPESO_LIQ),
        Campo("descr_servico", &TItemPedidoLinha::DESCR_SERVICO),
        Campo("num_ped_cpr", &TItemPedidoLinha::NUM_PED_CPR),
        Campo("num_it_ped_cpr", &TItemPedidoLinha::NUM_IT_PED_CPR),
        Campo("motivo_cancelamento", &TItemPedidoLinha::MOTIVO_CANCELAMENTO),
        Campo("desc_status", &TItemPedidoLinha::DESC_STATUS),
        Campo("conferencia_id_ent_wms", &TItemPedidoLinha::CONFERENCIA_ID_ENT_WMS),
    };
    return campos;
}

// The pointer returned stays valid, since the list is static and constant. Null means an unknown
// name, which ItensOrdenados also uses to detect the descending suffix.
const TExtratorChave* ExtratorDoCampo(const std::string& nome) {
    for (const auto& [campo, extrator] : CamposItem())
        if (campo == nome) return &extrator;
    return nullptr;
}

bool Menor(const TValorCampoItem& a, const TValorCampoItem& b) {
    // A null sorts before any value.
    if (a.nulo != b.nulo) return a.nulo;
    // Text is compared byte by byte, so "10" comes before "9" in a text field. Keys of numeric
    // fields carry no text, tie here and are decided by the number.
    if (a.texto != b.texto) return a.texto < b.texto;
    return a.numero < b.numero;
}

}  // namespace

// Accepts the name in any case. For an unknown field it returns false and leaves the output value
// as it was.
bool TEditorItens::ValorCampo(const std::string& campo, const TItemPedidoLinha& item, TValorCampoItem& valor) const {
    const TExtratorChave* extrator = ExtratorDoCampo(rtl::LowerCase(campo));
    if (!extrator) return false;
    valor = (*extrator)(e_.Regras(), item);
    return true;
}

// Returns pointers to the live rows in display order; the document itself is not reordered. The
// pointers refer to the document's own rows, so they must not be kept once rows are added or the
// list is replaced.
std::vector<const TItemPedidoLinha*> TEditorItens::ItensOrdenados() const {
    std::vector<const TItemPedidoLinha*> itens;
    itens.reserve(e_.documento_.LinhasItens().size());
    for (const auto& l : e_.documento_.LinhasItens())
        if (!l.Excluida()) itens.push_back(&l.atual);
    // Before any title click the grid keeps the window's own order: by
    // reference under personalization 7, else by item number.
    std::string indice = e_.estado_.FIndiceItens;
    if (indice.empty()) indice = e_.ambiente_.parametros.codCliente == 7 ? "areferencia" : "item_id";
    const TExtratorChave* chave = ExtratorDoCampo(indice);
    bool desc = false;
    constexpr std::size_t kSufixo = 4;  // "desc"
    // The whole name is tried first, and the suffix is cut only when no field has that name.
    // "qtdedesc" is not a field, so it becomes "qtde" in descending order.
    if (!chave && indice.size() > kSufixo && indice.compare(indice.size() - kSufixo, kSufixo, "desc") == 0) {
        chave = ExtratorDoCampo(indice.substr(0, indice.size() - kSufixo));
        desc = chave != nullptr;
    }
    // An order that names no known field falls back to the item number, ascending.
    if (!chave) chave = ExtratorDoCampo("item_id");
    const TRegrasValores regras = e_.Regras();
    std::vector<std::pair<TValorCampoItem, const TItemPedidoLinha*>> ordenados;
    ordenados.reserve(itens.size());
    // The keys are taken once per row before sorting, so a calculated field is not worked out
    // again at every comparison.
    for (const TItemPedidoLinha* i : itens) ordenados.emplace_back((*chave)(regras, *i), i);
    // A stable sort keeps rows with equal keys in document order. Descending swaps the arguments
    // instead of negating the result, which would break the strict ordering the sort requires;
    // nulls then come last.
    std::stable_sort(ordenados.begin(), ordenados.end(), [desc](const auto& a, const auto& b) {
        return desc ? Menor(b.first, a.first) : Menor(a.first, b.first);
    });
    for (std::size_t k = 0; k < ordenados.size(); ++k) itens[k] = ordenados[k].second;
    return itens;
}

void TEditorItens::ExcluirItemDaGrade(std::int32_t itemId) {
    auto* linha = e_.documento_.LocalizarItem(itemId);
    if (!linha) return;
    // A row that came from another order cannot be deleted from the grid, and the user is told so
    // before any question is asked.
    if (linha->atual.ID_PEDIDO_ORIG) {
        ui::MostrarAviso("Não é possivel excluir um produto que pertenca a outro pedido!");
        return;
    }
    // The grid's own question before it deletes a row.
    if (ui::ShowMessageBox("Excluir registro?", "Confirmação", ui::MsgIcon::Question, ui::mbOkCancel) != ui::mrOk)
        return;
    // The restriction on deleting goods is applied inside this call, so a confirmed deletion can
    // still be refused with an exception.
    ExcluirItem(itemId);
}

// Does nothing when the row does not exist or no search dialog is connected. A search that returns
// no code leaves the row unchanged.
void TEditorItens::PesquisarProdutoNaGrade(std::int32_t itemId) {
    if (!e_.documento_.LocalizarItem(itemId) || !e_.dialogos_.pesquisarCodigoProduto) return;
    const std::optional<std::string> codigo = e_.dialogos_.pesquisarCodigoProduto();
    if (!codigo) return;
    AlterarProdutoDaLinha(itemId, *codigo);
}

// The status outranks the origin: a cancelled row that came from another order gets the cancelled
// colour. The value -1 means that the row has no special colour.
int TEditorItens::CorDaLinha(const TItemPedidoLinha& item) {
    if (item.STATUS == "C") return 0xCACAFF;
    if (item.STATUS == "F") return 0x9FCFFF;
    if (item.ID_PEDIDO_ORIG) return 0xFFDDDD;
    return -1;
}

namespace {

// A delivery term runs from 0 (immediate) to 365 days.
void ValidarPrazoEntrega(std::int64_t dias) {
    if (dias < 0 || dias > 365)
        throw app::EValidationError("Valor inválido. Deve estar entre 0 (Imediata) e 365 (Dias).");
}

}  // namespace

// Blank text means 0, immediate delivery. Text that is not a number is refused with the same range
// message as a number outside the limits.
std::int32_t TEditorItens::PrazoEntregaDigitado(const std::string& texto) {
    const std::string t = Trim(texto);
    if (t.empty()) return 0;
    // A number too long for any integer is out of the range as well.
    std::int64_t dias = -1;
    // Set again after a failed conversion, so that -1 reaches the range check whatever the
    // conversion left in the variable: "abc" is refused this way.
    if (!rtl::TryStrToInt64(t, dias)) dias = -1;
    ValidarPrazoEntrega(dias);
    // The range check has just limited the value to 365, so the narrowing loses nothing.
    return static_cast<std::int32_t>(dias);
}

// Number and description are written together so that they cannot disagree. The term is checked
// before either is changed.
void TEditorItens::DefinirPrazoEntrega(std::int32_t itemId, std::int32_t dias) {
    auto* linha = e_.documento_.LocalizarItem(itemId);
    if (!linha) return;
    ValidarPrazoEntrega(dias);
    linha->atual.PRAZO_ENTREGA = dias;
    linha->atual.DESC_PRAZO_ENTREGA = DescricaoPrazoEntrega(dias);
    GravarItem(*linha);
}

// One and two days are expressed in hours; from 3 on the number itself is used, as in "3 Dias".
std::string TEditorItens::DescricaoPrazoEntrega(std::int32_t dias) {
    switch (dias) {
        case 0:
            return "Imediato";
        case 1:
            return "24 Horas";
        case 2:
            return "48 Horas";
        default:
            return std::to_string(dias) + " Dias";
    }
}

// An unknown status gives an empty text, which GravarItem takes as a sign to leave the row's
// description alone.
std::string TEditorItens::DescricaoStatusItem(const std::string& status) {
    if (status == "E") return "Regular/Emitido";
    if (status == "C") return "Cancelado";
    if (status == "F") return "Ag. Conferência de Entrada";
    return {};
}

// Both texts are checked in full before either is stored, so a bad item number does not leave a
// new order number behind.
void TEditorItens::DefinirPedidoCompraCliente(std::int32_t itemId, const std::string& numero, const std::string& item) {
    auto* linha = e_.documento_.LocalizarItem(itemId);
    if (!linha) return;
    // Only unaccented letters, digits, hyphen, dot and slash pass; the bytes of an accented letter
    // fall outside these ranges. An empty number is accepted.
    for (char c : numero)
        if (!(c == '-' || c == '.' || c == '/' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
              (c >= 'a' && c <= 'z')))
            throw core::EValidationError("Valor informado inválido. Só são permitidos números ou letras.");
    // Digits only, so the conversion further down meets neither a sign nor a letter. An empty item
    // passes and clears the stored one.
    for (char c : item)
        if (c < '0' || c > '9') throw core::EValidationError("Valor informado inválido. Só serão permitidos números.");
    linha->atual.NUM_PED_CPR = numero;
    if (item.empty())
        linha->atual.NUM_IT_PED_CPR.reset();
    else
        linha->atual.NUM_IT_PED_CPR = std::stoi(item);
    GravarItem(*linha);
}

void TEditorItens::SelecionarTabelaPrecos() {
    if (!e_.ambiente_.parametros.usaTabelaPrecos) return;
    // Rows already posted carry prices from before the change, and this method does not reprice
    // them; that is what AtualizarPoliticaPrecos does.
    if (e_.documento_.TemItens())
        throw core::EOperationError("Não é possível selecionar uma tabela de preços se a venda estiver em andamento.");
    // The dialog works on a copy, so the table in use changes only when the choice is confirmed.
    // The display and the header are refreshed in either case.
    int ordinal = e_.estado_.FTabelaPreco;
    if (e_.dialogos_.selecionarTabelaPrecos && e_.dialogos_.selecionarTabelaPrecos(ordinal))
        e_.estado_.FTabelaPreco = ordinal;
    e_.entrada_.MostrarTabelaPreco(e_.estado_.FTabelaPreco);
    e_.documento_.Cabecalho().COD_TABELA_PRECO =
        brevanto::TabelaPrecoToStr(static_cast<brevanto::TTabelaPreco>(e_.estado_.FTabelaPreco));
    e_.documento_.EditarCabecalho();
}

// Reprices the existing rows under the current price policy and clears their discounts. Services
// are left as they are. Either every row is handled or, on an exception during the walk, rows,
// header and table go back to their earlier values.
void TEditorItens::AtualizarPoliticaPrecos() {
    const TParametrosPedido& par = e_.ambiente_.parametros;
    // Everything the walk changes, so that a failure on one row undoes it all.
    const std::vector<TDocumentoPedido::TLinhaItem> itensAntes = e_.documento_.LinhasItens();
    const TLinha<TPedidoCabecalho> cabecalhoAntes = e_.documento_.LinhaCabecalho();
    const bool edicaoAntes = e_.documento_.CabecalhoEmEdicao();
    const int tabelaAntes = e_.estado_.FTabelaPreco;
    // While this is set, AposGravarItem does nothing. Both ways out of the walk must clear it, or
    // later postings would no longer update the totals.
    e_.estado_.FAtualizandoPrecos = true;
    try {
        // A document priced at transfer price names no price table: its rows keep their prices.
        if (par.usaTabelaPrecos && PrecosDeVenda()) {
            // Without a confirmed choice the table becomes 1; the one in use before is not kept.
            int ordinal = e_.estado_.FTabelaPreco;
            if (e_.dialogos_.selecionarTabelaPrecos && e_.dialogos_.selecionarTabelaPrecos(ordinal))
                e_.estado_.FTabelaPreco = ordinal;
            else
                e_.estado_.FTabelaPreco = 1;
            e_.documento_.EditarCabecalho();
            e_.documento_.Cabecalho().COD_TABELA_PRECO =
                brevanto::TabelaPrecoToStr(static_cast<brevanto::TTabelaPreco>(e_.estado_.FTabelaPreco));
        }
        for (auto& linha : e_.documento_.LinhasItens()) {
            if (linha.Excluida()) continue;
            TItemPedidoLinha& i = linha.atual;
            // The product is opened again for its current price. One that no longer exists raises
            // an error, and the handler below then undoes the rows already repriced.
            auto produto = e_.ambiente_.produtos->Abrir(i.PRODUTO_ID);
            if (!produto) throw app::ERecNotFoundError(rtl::Format("Produto não cadastrado. Código: %s", i.PRODUTO_ID));
            if (produto->IsServico()) continue;
            long double p;
            if (par.usaTabelaPrecos) {
                p = produto->GetPreco(e_.estado_.FTabelaPreco);
            } else {
                int ordinal = -1;
                p = e_.entrada_.PrecoDoProduto(*produto, i.QTDE, false, ordinal);
            }
            DefinirPrecoDeVenda(i, *produto, p);
            // Cleared before the next call, so that the discount value is worked out for a
            // percentage of 0.
            i.DESCONTO = 0;
            CalcularValorDescontoItem(i);
            linha.MarcarAlterada();
        }
    } catch (...) {
        // The rows are restored whole, with their change marks, so the ones already walked do not
        // look altered afterwards.
        e_.documento_.LinhasItens() = itensAntes;
        e_.documento_.LinhaCabecalho() = cabecalhoAntes;
        if (!edicaoAntes && e_.documento_.CabecalhoEmEdicao()) {
            // The header goes back as it was; its edit mode stays (harmless).
        }
        e_.estado_.FTabelaPreco = tabelaAntes;
        e_.estado_.FAtualizandoPrecos = false;
        // Rethrown once the state is back, so that the caller learns of the failure; the totals
        // and the save below are not reached.
        throw;
    }
    e_.estado_.FAtualizandoPrecos = false;
    // Totals and saving run once for the whole walk, not once per row, and only after every row
    // has its new price.
    e_.totais_.AtualizarTotais();
    if (!e_.estado_.FMesclando && !e_.totais_.AtualizacaoSuspensa()) e_.Salvar();
    e_.entrada_.LimparEntradaItem();
}

// ---- item cancellation --------------------------------------------------------------------

void TEditorItens::VerificarUltimoItemAtivo() const {
    // Counts the live rows with status "E"; rows cancelled or awaiting conference do not count.
    // With rows "E", "C" and "F" the count is 1 and the cancellation is refused. The check runs
    // before an item is chosen, so it does not depend on which one is meant.
    int regulares = 0;
    for (const auto& l : e_.documento_.LinhasItens())
        if (!l.Excluida() && l.atual.STATUS == "E") ++regulares;
    if (regulares == 1) throw core::EOperacaoInvalida("Não é possível cancelar todos os itens do PV/DAV.");
}

// The normal way to cancel an item. An empty or read-only order is explained in a message, and the
// abort then ends the operation without going further.
void TEditorItens::CancelarItem(std::int32_t sugerido) {
    if (!e_.documento_.TemItens()) {
        ui::ShowMessageBox("Não há itens no pedido", "Cancelar item", ui::MsgIcon::Information, ui::mbOk);
        rtl::Abort();
    }
    if (e_.documento_.SomenteLeitura()) {
        ui::ShowMessageBox("Não é possível executar operação. O pedido encontra-se como [Somente Leitura]",
                           "Cancelar item", ui::MsgIcon::Information, ui::mbOk);
        rtl::Abort();
    }
    // A quotation needs no permission for this; any other document does.
    ExecutarCancelamento(
        "P_CANC_IT_PEDI",
        "Você não tem permissão para cancelar item do pedido. \r\nPara continuar, solicite a autorização",
        !e_.formulario_->Orcamento(), true, sugerido);
}

void TEditorItens::CancelarItemSemConferencia(std::int32_t sugerido) {
    // Has its own permission key, required for quotations too. With the conference turned off in
    // the call, the item becomes "C" at once, even where the WMS conference is in use.
    ExecutarCancelamento("P_CAN_IT_PED_SC",
                         "Você não tem permissão para cancelar item do pedido sem conferência. \r\nPara continuar, "
                         "digite as credenciais de quem tenha",
                         true, false, sugerido);
}

void TEditorItens::ExecutarCancelamento(const std::string& chave, const std::string& mensagem, bool exigeDireito,
                                        bool comConferencia, std::int32_t sugerido) {
    // Refusals come first: the last regular item, then the permission. Nothing is written until
    // the dialog has been confirmed and the chosen row checked.
    VerificarUltimoItemAtivo();
    auto& autorizacoes = *e_.ambiente_.autorizacoes;
    // A user with the right passes without a prompt; otherwise an authorization for the same key
    // is requested, and only its refusal ends in an error.
    if (exigeDireito && !autorizacoes.TemPermissao(chave) && !autorizacoes.Autorizar(chave, mensagem))
        throw core::ESecurityError("Acesso negado");
    std::string novoStatus = "C";
    // The item waits for conference as "F" only when the caller asks for it, the WMS conference is
    // in use, the document is not new and it is not a quotation. In the other cases it goes
    // straight to "C".
    if (comConferencia && e_.ambiente_.parametros.usaConferenciaWms && !e_.estado_.FNovoDocumento &&
        !e_.formulario_->Orcamento())
        novoStatus = "F";
    // A reason is demanded unless the document is a quotation or the parameters allow cancelling
    // without one.
    const bool exigirMotivo = !e_.formulario_->Orcamento() && !e_.ambiente_.parametros.permitirCancelarItemSemMotivo;
    // Starts with the suggested item, but the dialog may replace it, so the row is looked up only
    // after the dialog returns.
    std::int32_t item = sugerido;
    std::string motivo;
    if (!e_.dialogos_.cancelarItem || !e_.dialogos_.cancelarItem(item, motivo, e_.estado_.FUltimoItem, exigirMotivo))
        return;
    auto* linha = e_.documento_.LocalizarItem(item);
    if (!linha) throw app::ERecNotFoundError(rtl::Format("Erro: O item (%.4d) informado não foi localizado.", item));
    if (linha->atual.STATUS == "C")
        throw core::EOperacaoInvalida(rtl::Format("Erro: O item (%.4d) informado já está cancelado.", item));
    // Only a second request for conference is refused. A row already at "F" can still move on to
    // "C", as CancelarItemSemConferencia does.
    if (linha->atual.STATUS == "F" && novoStatus == "F")
        throw core::EOperacaoInvalida(
            rtl::Format("Erro: O item (%.4d) informado já está aguardando conferência.", item));
    linha->atual.STATUS = novoStatus;
    linha->atual.MOTIVO_CANCELAMENTO = motivo;
    // Refreshes the status text and recalculates the order. The row's weight drops out, since
    // neither "C" nor "F" counts in CalcularPesos.
    GravarItem(*linha);
    // An optional callback, run last so that it sees the order with the item already cancelled.
    if (e_.ambiente_.verificarSituacaoCliente) e_.ambiente_.verificarSituacaoCliente();
}

}  // namespace roderad
