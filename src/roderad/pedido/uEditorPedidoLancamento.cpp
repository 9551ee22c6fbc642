// TEditorLancamento, the editor's part for posting an item and the stock-shortage checks.
#include "uEditorPedido.h"

#include <algorithm>
#include <cctype>
#include <cmath>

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
#include "uSalvamentoPedido.h"

namespace roderad {

using namespace editor_pedido;

// ---- posting an item ---------------------------------------------------------------------

const TParametrosPedido& TEditorLancamento::Parametros() const { return e_.Parametros(); }

// FLancandoItem is up exactly while LancarItem runs. It is lowered by hand on both exits, and the
// catch takes any exception, so a refused or cancelled posting also leaves it down before the
// exception goes on to the caller.
void TEditorLancamento::Lancar() {
    e_.estado_.FLancandoItem = true;
    try {
        LancarItem();
    } catch (...) {
        e_.estado_.FLancandoItem = false;
        throw;
    }
    e_.estado_.FLancandoItem = false;
}

// A service, or the product whose code is the parameter produtoCoringa, is described by the text
// typed in the entry; other products use their own description. The typed text may still be blank
// here: InserirItem refuses that case later.
std::string TEditorLancamento::DescricaoItem(const TProdutoPedido& produto) const {
    if (produto.IsServico() || produto.codigo == e_.ambiente_.parametros.produtoCoringa)
        return e_.entrada_.Campos().descrServ;
    return produto.descricao;
}

// The steps run from refusals to changes. Up to step 12 this method writes nothing itself to the
// order, so an exception there leaves the items and instalments as this method found them. A new
// check belongs before step 13, where the instalments are zeroed.
void TEditorLancamento::LancarItem() {
    const TParametrosPedido& par = e_.ambiente_.parametros;
    auto& autorizacoes = *e_.ambiente_.autorizacoes;
    // 1.
    if (e_.documento_.SomenteLeitura())
        throw core::EOperacaoInvalida("Não é possivel adicionar itens. Pedido somente leitura");
    // 2.
    if (e_.formulario_->ExigeVendedor() && e_.ambiente_.verificarVendedorInformado)
        e_.ambiente_.verificarVendedorInformado();
    if (par.exigirCorretorPedido && e_.ambiente_.verificarCorretorInformado) e_.ambiente_.verificarCorretorInformado();
    // 3.
    e_.entrada_.MostrarTabelaPreco(1);
    if (!e_.entrada_.Campos().produto)
        throw app::EValidationError("Não é possivel lancar um produto sem informar o código ou a referencia!");
    // Taken by value, so the whole posting works on the same product even when a later step
    // changes or clears the entry bar.
    const TProdutoPedido produto = *e_.entrada_.Campos().produto;
    e_.formulario_->AntesLancarItem(*this, produto);
    // 4.
    ValidarItem(produto);
    // 5.
    const double d = e_.entrada_.Campos().desconto;
    // With no discount the limit is not looked up and 100 stays. That same 100 is then stored in
    // the row as DescontoMax.
    double m = 100;
    // The entry holds the product already: its tables decide, without reading it again.
    if (std::fabs(d) > kTol)
        m = std::max(0.0, e_.descontos_.DescontoMaximoProduto(produto, false, e_.entrada_.Campos().qtde, false));
    // 6.
    if (d > 0.001 && e_.FormaPgtoAFaturar()) {
        // The entry's discount goes back to 0 before the refusal, so that the clerk can post again
        // at once without it.
        e_.entrada_.Campos().desconto = 0;
        throw app::ESecurityPolicyError("Não é permitido descontos em pedidos a faturar");
    }
    // 7.
    if (d > m + kTol) {
        // Reached with, for example, a discount of 12 where the limit is 10; a discount of exactly
        // 10 passes. The name stays empty when the current user holds the permission, since the
        // authorization log above then names that user.
        std::string autorizador;
        if (autorizacoes.TemPermissao("AUT_DESC_EXTRA")) {
            e_.RegistrarAutorizacaoLog(rtl::Format(
                "Usuário com permissão para aplicar descontos extras no item %s-%s do %s por %.3d-%s. Nº DAV = %s.",
                produto.codigo, Trim(produto.descricao), e_.Sigla(), e_.ambiente_.usuarioCodigo,
                e_.ambiente_.usuarioNome, e_.NumeroParaLog()));
        } else {
            // Another person may grant the discount on the spot. With no one returned the discount
            // is zeroed and the posting ends; otherwise the log and the text below carry the name
            // of whoever granted it, not that of the current user.
            auto quem = autorizacoes.Autorizar("AUT_DESC_EXTRA",
                                               "Você não tem permissão para dar descontos extras.\r\nPara continuar, "
                                               "solicite a autorização de quem tenha.");
            if (!quem) {
                e_.entrada_.Campos().desconto = 0;
                throw app::EValidationError("Desconto unitário não autorizado");
            }
            autorizador = quem->nome;
            e_.RegistrarAutorizacaoLog(
                rtl::Format("Autorizado descontos extras no item %s-%s do %s por %.3d-%s. Nº DAV = %s.", produto.codigo,
                            Trim(produto.descricao), e_.Sigla(), quem->codigo, quem->nome, e_.NumeroParaLog()));
        }
        e_.logSysTemp_.Adicionar("DescontoUnitario" + produto.codigo,
                                 "Desconto Unitário (" + Trim(e_.entrada_.Campos().codigo) + "-" +
                                     Trim(e_.entrada_.Campos().descricao) + "), Valor aplicado: R$ " +
                                     rtl::FormatFloat("###0.00 %", d) + ", autorizado por: (" + autorizador + ")");
    }
    // 8. the item record
    TItemPedido r;
    // Ends with the ITEM_ID of the last row in the list that is not deleted. It does not number
    // the new row: InserirItem takes that number from FUltimoItem.
    for (const auto& l : e_.documento_.LinhasItens())
        if (!l.Excluida()) r.ItemId = l.atual.ITEM_ID;
    r.Descricao = DescricaoItem(produto);
    r.Referencia = produto.referencia;
    r.Unidade = e_.entrada_.Campos().unidade;
    r.SituacaoTrib = produto.situacaoTrib;
    r.TipoProduto = produto.tipoProduto;
    r.CodProduto = produto.codigo;
    r.CodigoDigitado = e_.entrada_.CodigoDigitado();
    r.Qtde = e_.entrada_.Campos().qtde;
    // For this customer code the typed quantity is divided by the conversion factor and kept to 3
    // places: 10 typed with a factor of 4 posts 2.5, and with a factor of 3 posts 3.333. From here
    // on r.Qtde may differ from the entry's quantity, which ValidarItem has already checked.
    if (par.codCliente == 29 && produto.fatorConvUnidade > kTol)
        r.Qtde = static_cast<double>(core::RoundHalfEven(3, e_.entrada_.Campos().qtde / produto.fatorConvUnidade));
    // The form decides how many places the unit price keeps. Ties go to the even digit: with 2
    // places, 1.125 becomes 1.12. The checks below and the row use this rounded price, not the
    // typed one.
    r.ValorUnit = static_cast<double>(
        core::RoundHalfEven(e_.formulario_->CasasValorUnitItem(par.precosDigitos), e_.entrada_.Campos().valorUnit));
    r.Desconto = d;
    r.DUltimaCompra = produto.ultimaCompra;
    r.Fabricante = produto.fabricante;
    r.AcrescimoDesconto = e_.entrada_.Campos().radDesconto ? "D" : "A";
    r.Marca = produto.marca;
    r.PercIPI = e_.entrada_.Campos().percIPI;
    r.PosicaoAliquota = produto.posicaoAliquota;
    r.LegendaAliquota = produto.legendaAliquota;
    // The weights follow the quantity the row will end with. Under "S" InserirItem adds to the
    // existing row, so 3 already posted and 2 more weigh as 5; otherwise the weight is that of
    // this posting alone.
    long double c = r.Qtde;
    if (par.comportamentoItensPed == "S") c += e_.documento_.QtdeLancadaProduto(produto.codigo);
    r.PesoBruto = produto.pesoBruto * c;
    r.PesoLiq = c * produto.pesoLiq;
    r.ClassFiscal = produto.classFiscal;
    r.Localizacao = produto.localizacao;
    // 9.
    double h = r.Qtde;
    // Under "A" the new quantity replaces the one posted, so the sale and stock checks get just
    // the difference: 5 posted and 8 typed gives 3. The result is an absolute value and cannot be
    // negative.
    if (par.comportamentoItensPed == "A") {
        const double lancada = e_.documento_.QtdeLancadaProduto(produto.codigo);
        h = std::max(lancada, r.Qtde) - std::min(lancada, r.Qtde);
    }
    // 10. and 11.
    VerificarVendaEEstoque(produto, d, r.ValorUnit, h);
    // 12.
    r.DescontoMax = m < 0 ? 0 : m;
    r.DescontoAnt = d;
    // 13. (The instalments zeroed are said by the amount gate.)
    e_.MotivoValores("o item lançado");
    // The instalment rows and their dates stay but their values go to 0, because the old shares
    // belong to a total without this item. ParcelasConferem then fails until values are given
    // again.
    e_.parcelas_.ZerarParcelas();
    // 14.
    if (d > kTol) e_.totais_.RetirarDescontoSubtotal("o item lançado com desconto");
    // 15.
    if (par.usarSenhaParaVendedor && e_.ambiente_.solicitarSenhaVendedor && !e_.ambiente_.solicitarSenhaVendedor())
        rtl::Abort();
    // 16.
    InserirItem(r);
    // Reached when InserirItem returns normally, which includes the removal of a row by a zero
    // quantity. When it throws, the down payment and the service text cleared by AposLancarItem
    // are left alone.
    e_.documento_.EditarCabecalho();
    AposLancarItem(r);
}

// Checks what was typed, before any authorization is asked for. The first broken rule wins, so the
// order of the tests decides which message the clerk sees and which box gets the focus.
void TEditorLancamento::ValidarItem(const TProdutoPedido& produto) {
    const TParametrosPedido& par = e_.ambiente_.parametros;
    // Throws on every call, so the code after a failed test does not run. Nenhum leaves the focus
    // where it was.
    auto falha = [this](TCampoPedido campo, const std::string& texto) {
        if (campo != TCampoPedido::Nenhum) e_.foco_ = campo;
        throw app::EValidationError(texto);
    };
    if (e_.entrada_.Campos().valorUnit <= kTol)
        falha(TCampoPedido::ValorUnit, "Não é possivel lancar um produto com valor unit. zerado ou negativo");
    if (e_.entrada_.Campos().qtde < -kTol)
        falha(TCampoPedido::Qtde, "Não é possivel lancar um produto com quantidade negativa");
    // A quantity of zero passes only where the parameter permits removing items: InserirItem reads
    // it as a request to delete the product's row.
    if (std::fabs(e_.entrada_.Campos().qtde) <= kTol && !par.permiteExcluirItemPed)
        falha(TCampoPedido::Qtde, "Não é possivel lancar um produto com quantidade zero");
    // The percentage has no sign of its own and runs from 0 to 99.9, both included. Whether it is
    // a discount or a surcharge comes from radDesconto.
    if (e_.entrada_.Campos().desconto < 0 || e_.entrada_.Campos().desconto > 99.9)
        falha(TCampoPedido::Desconto, "Desconto fora da faixa permitida");
    if (Trim(e_.entrada_.Campos().unidade).empty())
        falha(TCampoPedido::Nenhum, "Não é possivel lancar um produto sem informar a unidade de venda");
    if (e_.entrada_.Campos().codigo.empty())
        falha(TCampoPedido::Nenhum, "Não é possivel lancar um produto sem informar o código ou a referencia!");
    // The quantity, the unit price and the item's value within the order's bounds.
    TItemPedidoLinha item;
    // A temporary row is filled so that LimiteItem judges the typed values by the same rule
    // VerificarLimites later applies to the real row. This pass sees only the typed quantity; the
    // later one also sees any quantity added to an existing row.
    item.QTDE = e_.entrada_.Campos().qtde;
    item.VALORUNIT = e_.entrada_.Campos().valorUnit;
    item.DESCONTO = e_.entrada_.Campos().desconto;
    item.ACRESCIMO_DESCONTO = e_.entrada_.Campos().radDesconto ? "D" : "A";
    // Worked out from the fields set above, so it has to come after them and before LimiteItem
    // receives the row.
    item.VR_DESCONTO = ValorDescontoItem(e_.Regras(), item);
    if (const auto limite = LimiteItem(e_.Regras(), item))
        falha(limite->caixa == TLimiteExcedido::TCaixa::ValorUnit ? TCampoPedido::ValorUnit : TCampoPedido::Qtde,
              limite->mensagem);
    ValidarProduto(produto, e_.entrada_.Campos().qtde, 0);
}

// Checks the product against the order and its packaging, apart from price and discount. With
// itemSubstituido at 0 the product is an addition; any other value is the ITEM_ID of the row it
// takes the place of.
void TEditorLancamento::ValidarProduto(const TProdutoPedido& produto, double quantidade, std::int32_t itemSubstituido) {
    // Only a posting from the entry bar sends the focus to the entry's boxes.
    const bool daEntrada = itemSubstituido == 0;
    auto falha = [this, daEntrada](TCampoPedido campo, const std::string& texto) {
        if (daEntrada) e_.foco_ = campo;
        throw app::EValidationError(texto);
    };
    // A quote may hold a product whose stock has not been initialised; the other rules here apply
    // to quotes as well.
    if (!e_.formulario_->Orcamento() && !produto.estoqueInicializado)
        falha(TCampoPedido::CodigoProduto, "Não é possivel vender um produto com estoque não inicializado");
    if (produto.emBalanco) throw core::EValidationError("Produto em balanço");
    bool mercadorias = false, servicos = false;
    for (const auto& l : e_.documento_.LinhasItens()) {
        // The replaced row does not count, so the single goods row of an order can be exchanged
        // for a service without the two kinds seeming to mix. Deleted rows are left out for the
        // same reason.
        if (l.Excluida() || (itemSubstituido != 0 && l.atual.ITEM_ID == itemSubstituido)) continue;
        const bool servico = l.atual.TIPOPRODUTO == "2" || l.atual.TIPOPRODUTO == "3";
        (servico ? servicos : mercadorias) = true;
    }
    // Refuses an order that already mixes the two kinds and a product that would start the mix. An
    // order without counted rows accepts either kind.
    if ((mercadorias && servicos) || (mercadorias && produto.IsServico()) || (servicos && !produto.IsServico()))
        throw rtl::Exception("Não é possivel lançar produtos e serviços no mesmo pedido");
    if (produto.embalagem <= 0)
        throw app::EValidationError(
            "Quantidade da embalagem no cadastro do produto é inválida! Verifique e tente novamente");
    // In ten-thousandths, so that 0,3 of a package of 0,1 is a whole number of packages.
    const long long q = std::llround(static_cast<long double>(quantidade) * 10000.0L);
    // A package of 1 gives 10000, so a quantity of 2.5 (25000) leaves 5000 and is refused, while 0
    // leaves nothing and passes, as a removal needs. A positive package below 0.00005 still rounds
    // to 0 here, which is why e is tested before the division.
    const long long e = std::llround(static_cast<long double>(produto.embalagem) * 10000.0L);
    if (e == 0 || q % e != 0)
        falha(TCampoPedido::Qtde,
              rtl::Format("Quantidade inválida! Informe uma quantidade que seja múltiplo do conteúdo da embalagem. "
                          "Qtde Embalagem: %.2f",
                          produto.embalagem));
}

void TEditorLancamento::VerificarVendaEEstoque(const TProdutoPedido& produto, double desconto, double valorUnit,
                                               double quantidade) {
    // The form's sale check; a product it refuses for want of stock first
    // offers its purchase request, for the quantity the clerk typed.
    try {
        // Called through the form, so its own sale rule applies. ENaoPodeVenderProduto is the one
        // exception treated here; a price, credit or other refusal goes straight to the caller
        // with no purchase request offered.
        e_.formulario_->ValidarVendaProduto(*this, produto, desconto, valorUnit, quantidade);
    } catch (const ENaoPodeVenderProduto&) {
        // The refusal stands whatever the clerk does with the purchase request: the exception is
        // thrown again afterwards and the item is not posted.
        e_.formulario_->VerificarEstoque(*this, produto, quantidade);
        throw;
    }
    // The shortage alert; a failure of the purchase request lets the clerk go on.
    try {
        e_.formulario_->VerificarEstoque(*this, produto, quantidade);
    } catch (const std::exception& e) {
        // A cancelled operation arrives here as an exception too, and is shown with a fixed text
        // instead of its own. Any answer other than Yes, such as closing the question, ends the
        // posting.
        const std::string mensagem = dynamic_cast<const rtl::EAbort*>(&e) ? std::string("Operation aborted") : e.what();
        if (ui::ShowMessageBox(rtl::Format("Ocorreu um erro ao tentar adicionar o item a cotação.\r\nErro: %s\r\n\r\n"
                                           "Anote o código do item e informe ao responsável para adicionar "
                                           "manualmente.\r\nDeseja adicionar o item ao pedido mesmo assim?",
                                           mensagem),
                               "Cotação", ui::MsgIcon::Error, ui::mbYesNo) != ui::mrYes)
            rtl::Abort();
    }
}

// Goes through the form, so its rule is the one applied. Calling ValidarVendaProdutoPadrao
// directly would pass over whatever the form decides.
void TEditorLancamento::ValidarVendaProduto(const TProdutoPedido& produto, double desconto, double valorUnit,
                                            double quantidade) {
    e_.formulario_->ValidarVendaProduto(*this, produto, desconto, valorUnit, quantidade);
}

// The standard sale rules, in order: product type, age of the price, IPI, stock, credit. The lack
// of stock has its own exception class because VerificarVendaEEstoque offers a purchase request
// for that refusal alone.
void TEditorLancamento::ValidarVendaProdutoPadrao(const TProdutoPedido& produto, double desconto, double valorUnit,
                                                  double quantidade) {
    const TParametrosPedido& par = e_.ambiente_.parametros;
    if (!produto.tipoEstocavel) throw app::EValidationError("Não é possível vender este tipo de produto");
    // The product's own limit of days comes first; zero or less means it has none and the general
    // parameter is used.
    int dias = produto.diasAtualizacaoPrecosFornecedor;
    if (dias <= 0) dias = par.diasLimiteVendaProdDesat;
    // Both dates lose their time of day, so whole days are compared. With a limit of 30, a price
    // updated 30 days ago still sells and one of 31 days is refused.
    if (par.proibirVendaProdDesat &&
        std::floor(rtl::Date()) - std::floor(produto.ultAtlzPreco) > static_cast<double>(dias))
        throw app::EValidationError(rtl::Format(
            "Não é possível vender um produto com preço desatualizado a mais de %d dias. Verifique com o setor "
            "responsável e tente novamente",
            dias));
    if (!par.equiparadaIndustria && produto.tipoProduto == "7")
        throw app::EValidationError("Empresa não habilitada a vender produtos com destaque de IPI");
    // False only when the product controls stock, is stockable, falls short and selling without
    // stock is not allowed. With 5 in stock, 5 passes and 6 does not.
    const bool suficiente = !(produto.ControlaEstoque() && produto.tipoEstocavel &&
                              produto.estoqueAtual < quantidade - kTol && !par.venderSemEstoque);
    if (produto.ControlaEstoque() && !suficiente) {
        // Customer code 10 may sell past the stock, but needs both the clerk's confirmation, where
        // No is the default button, and the supervisor's password. Giving up on either ends the
        // posting silently.
        if (par.codCliente != 10) throw ENaoPodeVenderProduto("Não há estoque disponível no setor p/ vendas");
        if (ui::ShowMessageBox("Não há estoque disponível no setor p/ vendas.\rDeseja Continuar assim mesmo?",
                               "Lançamento de pedidos", ui::MsgIcon::Information, ui::mbYesNo, ui::mrNo) != ui::mrYes)
            rtl::Abort();
        if (!e_.ambiente_.autorizacoes->SolicitarSenhaSupervisor("Venda de produto sem estoque disponível"))
            rtl::Abort();
        // The supervisor's grant covers the stock only: the credit check still runs.
    }
    // The value sent to the credit check is net of the discount: 2 units at 50.00 with 10 percent
    // off is 90.00. Under the "A" rule LancarItem passes the change in quantity, so the change is
    // what gets checked.
    e_.formulario_->VerificarLimiteCredito(*this, quantidade * valorUnit * (1 - desconto / 100.0));
}

// The check is a callback of the environment. Where none is set, no limit is applied.
void TEditorLancamento::VerificarLimiteCreditoPadrao(double valor) {
    if (e_.ambiente_.verificarLimiteCredito) e_.ambiente_.verificarLimiteCredito(valor);
}

// Answers false, without asking for the credit, when credit is not controlled, no customer is
// chosen, the payment is at sight or nothing would be left on credit.
bool TEditorLancamento::LimiteCreditoExcedidoPadrao(double valor) {
    if (!e_.ambiente_.parametros.controlarCredito || !e_.cliente_ || e_.PagamentoAVista()) return false;
    // The amount on credit is the net value less the down payment, plus the new value. With a net
    // value of 100 fully covered by the down payment and a new value of 0, there is no credit to
    // check.
    if (e_.parcelas_.ValorAPrazo() + valor <= kTol) return false;
    // Without the callback the limit counts as not exceeded.
    return e_.ambiente_.creditoSuficiente ? !e_.ambiente_.creditoSuficiente(valor) : false;
}

// Chooses between removing a row, changing the existing one and adding a new one, then fills the
// row, checks it and saves. The row is already in the document when it is checked, because the
// order's total must include it; each failure after that point therefore has to decide whether the
// row is taken back.
void TEditorLancamento::InserirItem(TItemPedido& r) {
    const TParametrosPedido& par = e_.ambiente_.parametros;
    // Looks at the typed quantity, not at r.Qtde, which may have been converted and rounded. A
    // tiny quantity that rounds to 0 is therefore not taken for a removal.
    const bool remocao = std::fabs(e_.entrada_.Campos().qtde) <= 1e-12 && par.permiteExcluirItemPed;
    const TProdutoPedido produto = e_.entrada_.ProdutoAtual();
    if (Trim(e_.entrada_.Campos().descrServ).empty() && (produto.IsServico() || produto.codigo == par.produtoCoringa)) {
        // The product's description is offered in the box, but this attempt still fails:
        // r.Descricao was taken while the text was blank. The clerk edits or accepts the text and
        // posts again.
        e_.entrada_.Campos().descrServ = produto.descricao;
        e_.foco_ = TCampoPedido::DescrServ;
        throw app::EValidationError("Descrição Inválida");
    }
    TDocumentoPedido::TLinhaItem* existente = e_.documento_.LocalizarItemProduto(r.CodProduto, 0);
    const std::string& regra = par.comportamentoItensPed;
    TDocumentoPedido::TLinhaItem* alvo = nullptr;
    bool mesclando = false;
    // Under "N" a repeated product gets a row of its own, so alvo stays null on this branch; the
    // question only gives the clerk a chance to stop.
    if (existente && regra == "N") {
        if (par.avisarItemRepetidoNoPedido) {
            const std::string& s = existente->atual.STATUS;
            // Stays empty for a status other than "E", "C" or "F", and then the item is posted
            // without a question.
            std::string pergunta;
            if (s == "E") pergunta = "Atenção! Este item já consta no pedido. Deseja lançá-lo mesmo assim?";
            if (s == "C")
                pergunta = "Atenção! Este item já consta no pedido e está cancelado. Deseja lançá-lo mesmo assim?";
            if (s == "F")
                pergunta =
                    "Atenção! Este item já consta no pedido e está aguardando conferência de entrada. Deseja "
                    "lançá-lo mesmo assim?";
            if (!pergunta.empty() &&
                ui::ShowMessageBox(pergunta, "Lançar item", ui::MsgIcon::Question, ui::mbYesNo) != ui::mrYes) {
                e_.entrada_.LimparEntradaItem();
                e_.foco_ = TCampoPedido::CodigoProduto;
                rtl::Abort();
            }
        }
    } else if (existente && (regra == "S" || regra == "A")) {
        // A removal needs an existing row and the rule "S" or "A". In other cases the zero
        // quantity goes on to the new-row branch and is refused there. ExcluirItem takes over
        // completely, so none of the filling and checking below runs.
        if (remocao) {
            e_.itens_.ExcluirItem(existente->atual.ITEM_ID);
            return;
        }
        // A row whose status is not "E" is not changed: a second search is made, and if it finds
        // nothing alvo is null and a new row is added.
        alvo = existente->atual.STATUS == "E" ? existente : e_.documento_.LocalizarItemProduto(r.CodProduto, 1);
        mesclando = alvo != nullptr;
    }
    // Holds the row as it was before this posting. It is filled in the branch that leaves nova
    // false, the same condition under which desfazer reads it.
    std::optional<TItemPedidoLinha> anterior;
    TEstadoLinha estadoAnterior = TEstadoLinha::Inserida;
    bool nova = false;
    if (!alvo) {
        if (std::fabs(r.Qtde) <= kTol)
            throw app::EValidationError("Não é possível lançar um novo item com a qtde zero");
        TItemPedidoLinha novo;
        novo.PEDIDO_ID = e_.documento_.Cabecalho().ID;
        novo.ITEM_ID = e_.estado_.FUltimoItem + 1;
        // Starts at 0 because customer code 7 adds to the quantity even on a new row: 0 plus 2
        // gives 2, the same as a replacement.
        novo.QTDE = 0;
        novo.ACODEMPRESA = e_.ambiente_.empresa;
        novo.DATAINCLUSAO = rtl::Now();
        novo.QTDE_DECIMAIS_QTDE = par.venderItemCom3DecimaisQtde ? 3 : 2;
        novo.QTDE_DECIMAIS_VALORUNIT = e_.formulario_->CasasValorUnitItem(par.precosDigitos);
        novo.PRODUTO_ID = r.CodProduto;
        novo.DESC_STATUS = "Regular/Emitido";
        novo.DESC_PRAZO_ENTREGA = "Imediato";
        // The counter and the row move together: desfazer removes the row and steps the counter
        // back, so a refused item leaves no gap in the numbering.
        ++e_.estado_.FUltimoItem;
        alvo = &e_.documento_.AdicionarItem(novo);
        nova = true;
    } else {
        anterior = alvo->atual;
        estadoAnterior = alvo->estado;
    }
    // Kept apart from the row, so that desfazer can look the row up again by number instead of
    // relying on a pointer to something that may have been removed.
    const std::int32_t itemId = alvo->atual.ITEM_ID;
    TItemPedidoLinha& i = alvo->atual;
    // With 3 in the row and 2 typed, "S" gives 5 and "A" gives 2. The fields below are overwritten
    // in both cases, so the latest price and discount apply to the whole quantity, including the
    // part posted earlier.
    if ((mesclando && regra == "S") || par.codCliente == 7)
        i.QTDE = i.QTDE + r.Qtde;
    else
        i.QTDE = r.Qtde;
    i.DULTIMACOMPRA = r.DUltimaCompra;
    i.ADESCRICAO = r.Descricao;
    i.AREFERENCIA = r.Referencia;
    i.AUNIDADE = r.Unidade;
    i.ASITUACAOTRIB = r.SituacaoTrib;
    i.TIPOPRODUTO = r.TipoProduto;
    i.VALORUNIT = r.ValorUnit;
    i.DESCONTO = r.Desconto;
    i.DescontoMax = r.DescontoMax;
    i.DescontoAnt = r.DescontoAnt;
    i.FABRICANTE = r.Fabricante;
    i.ACRESCIMO_DESCONTO = r.AcrescimoDesconto;
    i.PRAZO_ENTREGA = r.PrazoEntrega;
    i.COD_SUBSTITUIDO = r.CodSubstituido;
    i.MARCA = r.Marca;
    i.DESCR_SERVICO = r.Descricao;
    i.NPERCIPI = r.PercIPI;
    i.ALEGENDAALIQUOTA = r.LegendaAliquota;
    // Written with at least two digits: position 5 becomes "05".
    i.APOSICAOALIQUOTA = rtl::Format("%.2d", r.PosicaoAliquota);
    i.NPESO_BRUTO = static_cast<double>(r.PesoBruto);
    i.NPESO_LIQ = static_cast<double>(r.PesoLiq);
    i.CLASS_FISCAL = r.ClassFiscal;
    i.ALOCALIZACAO = r.Localizacao;
    // Depends on the quantity, price and discount set above, and must run before VerificarLimites
    // measures the row.
    e_.itens_.CalcularValorDescontoItem(i);
    // A new row keeps the state it was added with. Marking it as altered would make it look like a
    // change to a row already stored.
    if (!nova) alvo->MarcarAlterada();
    // A row that cannot be posted is put back as it was and the failure reported.
    // (A row the window has discarded meanwhile, with every pending change of
    // an order changed elsewhere, stays as that left it.)
    auto desfazer = [&] {
        if (nova) {
            e_.documento_.ExcluirItem(itemId);
            --e_.estado_.FUltimoItem;
        } else if (auto* l = e_.documento_.LocalizarItem(itemId); l && l->estado != TEstadoLinha::Inalterada) {
            // The state goes back together with the values, so a row that had no pending change
            // does not remain marked as altered.
            l->atual = *anterior;
            l->estado = estadoAnterior;
        }
    };
    try {
        // The percentage check is skipped while the updating of the totals is suspended. The
        // bounds are checked either way, and a failure of either one undoes the row before any
        // save is tried.
        if (!e_.totais_.AtualizacaoSuspensa())
            brevanto::ServicoValidador()->ValidarPercentual(rtl::Variant(i.DESCONTO), true);
        VerificarLimites(i);
    } catch (...) {
        desfazer();
        throw;
    }
    // The row leaves the screen, with the totals and weights it counted in.
    auto retirar = [&] {
        // The undo has to come first: the discount by pieces, the totals and the weights are then
        // worked out from the rows without this posting.
        desfazer();
        e_.descontos_.AplicarDescontoPorPecas();
        e_.totais_.AtualizarTotais();
        TPedidoCabecalho& c = e_.documento_.Cabecalho();
        e_.itens_.CalcularPesos(c.PESO_BRUTO, c.PESO_LIQ);
    };
    // The save that stores the row refused its reservation and stored nothing
    // of it: the row leaves the screen too, the entry keeps what was typed.
    try {
        // The save may discard rows, so alvo and i must not be used after this call; the handlers
        // below reach the row through itemId. The two named exceptions have to be caught before
        // the general handler, which keeps the row in the grid.
        e_.itens_.AposGravarItem();
    } catch (const EReservaRecusada&) {
        retirar();
        throw;
    } catch (const EPedidoNaoAlteravel&) {
        // A rule of the order as stored refused it (an approved quote, an
        // order cancelled, invoiced or merged, another station's change): no
        // later save can store the row, so it leaves the screen and the entry
        // is cleared, and no "Sim" on closing stores it.
        retirar();
        e_.entrada_.LimparEntradaItem();
        throw;
    } catch (...) {
        // Any other failure of the save stored nothing either, but the row
        // stays in the grid as not saved (the next save, F2 or "Sim" at
        // closing, stores it; "Não" discards it): the entry bar no longer
        // holds it, so it is not posted twice.
        e_.entrada_.LimparEntradaItem();
        throw;
    }
}

void TEditorLancamento::VerificarLimites(const TItemPedidoLinha& item) {
    // The row as posted (a quantity added to an item already in the order
    // included), then the order with it: nothing past the bounds reaches the save.
    auto falha = [this](TCampoPedido campo, const std::string& texto) {
        e_.foco_ = campo;
        throw app::EValidationError(texto);
    };
    const TRegrasValores regras = e_.Regras();
    if (const auto limite = LimiteItem(regras, item))
        falha(limite->caixa == TLimiteExcedido::TCaixa::ValorUnit ? TCampoPedido::ValorUnit : TCampoPedido::Qtde,
              limite->mensagem);
    // The new or changed row is already in the document, so these sums include it.
    const TSomasItens s = SomarItens(regras, e_.documento_);
    const TPedidoCabecalho& c = e_.documento_.Cabecalho();
    const long double total = TotalPedido(s, c);
    // The larger of the gross value and the total is tested. A gross of 1000 discounted to 800 is
    // judged as 1000, so a discount cannot hide it; a gross of 900 that additions bring to 1000 is
    // judged as 1000 too.
    if (const auto limite = LimitePedido(std::max(s.valorBruto, static_cast<double>(total))))
        falha(TCampoPedido::Qtde, *limite + " Corrija a \"Qtde\".");
}

// Prepares the entry for the next item. The down payment is dropped because it was given for a
// total that has now changed, and the service text is cleared so it does not pass to the next
// product.
void TEditorLancamento::AposLancarItem(TItemPedido&) {
    e_.documento_.Cabecalho().NVALOR_ENT = 0;
    e_.entrada_.Campos().descrServ.clear();
    e_.entrada_.Campos().descrServVisivel = false;
    if (e_.ambiente_.verificarSituacaoCliente) e_.ambiente_.verificarSituacaoCliente();
    if (e_.ambiente_.parametros.codCliente == 4) e_.entrada_.Campos().rodapeDescrServ.clear();
    e_.foco_ = TCampoPedido::CodigoProduto;
}

// ---- stock shortage ------------------------------------------------------------------------------

double TEditorLancamento::QtdeLancadaProduto(const std::string& codigo) const {
    return e_.documento_.QtdeLancadaProduto(codigo);
}

// Without a product service an empty record is returned, so the caller needs no test of its own.
TCompraPendente TEditorLancamento::ConsultarCompraPendente(const std::string& codigo) {
    return e_.ambiente_.produtos ? e_.ambiente_.produtos->ConsultarCompraPendente(codigo) : TCompraPendente{};
}

void TEditorLancamento::VerificarEstoque(const TProdutoPedido& produto, double quantidade) {
    e_.formulario_->VerificarEstoque(*this, produto, quantidade);
}

// Decides whether the stock left calls for a purchase request and then opens one or adds to the
// quotation. The cheap exits come first: type 0 turns the alert off, and a product with an open
// request or no minimum stock raises none.
void TEditorLancamento::VerificarEstoquePadrao(const TProdutoPedido& produto, double x) {
    const TParametrosPedido& par = e_.ambiente_.parametros;
    const int tipo = par.tipoAlertaFaltaEstoque;
    if (tipo == 0 || !produto.tipoEstocavel || !produto.ControlaEstoque() || produto.codigo == par.produtoCoringa)
        return;
    if (e_.Compras().ExisteSolicitacaoAberta(produto.codigo)) return;
    if (produto.nestoquemin <= 0.001) return;
    // Type 1 warns below the larger of the minimum and npontoressup; the other types warn at or
    // below the minimum. With a minimum of 10, an npontoressup of 15 and 20 in stock, selling 5
    // leaves 15 and no type warns; selling 10 leaves 10 and all of them do.
    const double limite = tipo == 1 ? std::max(produto.nestoquemin, produto.npontoressup) : produto.nestoquemin;
    // The request covers what the order already holds plus this quantity, while the alert below
    // deducts only this quantity from the stock.
    const double q = e_.documento_.QtdeLancadaProduto(produto.codigo) + x;
    const double resto = produto.estoqueAtual - x;
    const bool alerta = tipo == 1 ? resto < limite - 0.001 : resto <= limite + 0.001;
    if (!alerta) return;
    const TCompraPendente pendente = ConsultarCompraPendente(produto.codigo);
    auto bundle = std::make_shared<core::TBundle>();
    bundle->SetBoolean("alerta_vermelho", false);
    const std::string b = rtl::FloatToStr(pendente.quantidade);
    // About one unit takes the singular text and more than that the plural. When nothing is
    // pending and stock remains, no "msg" is set at all.
    if (std::fabs(pendente.quantidade - 1) <= 0.001) {
        bundle->SetBoolean("alerta_vermelho", true);
        bundle->SetString("msg",
                          rtl::Format("Atenção!\r\nJá existe %s %s comprada. (Previsão de entrega: %s)\r\nDeseja "
                                      "realizar uma solicitação de compra?",
                                      b, produto.unidade, pendente.previsao));
    } else if (pendente.quantidade > 0.001) {
        bundle->SetBoolean("alerta_vermelho", true);
        bundle->SetString("msg", rtl::Format("Atenção!\r\nJá existem %s %s compradas. (Previsão de entrega: "
                                             "%s)\r\nDeseja realizar uma solicitação de compra?",
                                             b, produto.unidade, pendente.previsao));
    } else if (produto.estoqueAtual <= 0.001) {
        bundle->SetString("msg",
                          "Atenção!\r\nNão há estoque disponível pra venda deste item.\r\nDeseja realizar uma "
                          "solicitação de compra?");
    }
    const std::string solicitante = e_.ambiente_.nomeVendedor ? e_.ambiente_.nomeVendedor() : std::string();
    const double qtde = produto.nestoquemin > 0 ? q : 1;
    bundle->SetString("nome_solicitador", solicitante);
    bundle->SetString("produto_codigo", produto.codigo);
    bundle->SetFloat("produto_qtde", qtde);
    auto& compras = e_.Compras();
    // A product with a request in process does not open the screen again. It joins the quotation
    // if the parameter says so, and otherwise nothing more happens.
    if (!compras.ExisteSolicitacaoEmProcesso(produto.codigo)) {
        compras.AbrirSolicitacao(par.modeloTelaSolicitacaoCompra, bundle);
    } else if (par.enviarSolicCmpAutoCotacao) {
        // A failure here is only shown, and the posting goes on. One raised by AbrirSolicitacao is
        // not caught here and reaches VerificarVendaEEstoque, which asks the clerk whether to
        // continue.
        try {
            compras.IncluirItemCotacaoAutomatica(produto.codigo, solicitante, "", qtde);
        } catch (const std::exception& e) {
            ui::ShowMessageBox(rtl::Format("Não foi possível adicionar o item à cotação. Solicite ao comprador que "
                                           "adicione manualmente\r\nErro: %s",
                                           e.what()),
                               "Solicitação de compra", ui::MsgIcon::Error, ui::mbOk);
        }
    }
}

}  // namespace roderad
