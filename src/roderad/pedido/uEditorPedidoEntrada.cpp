// TEditorEntrada, the editor's part for the entry bar: the product look-up and the unit price.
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
#include "db/DatabaseError.h"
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

// ---- entry bar: lookup and unit price ---------------------------------------------------

bool TEditorEntrada::FiltrarTeclaCodigo(char& tecla) {
    // The cast to unsigned keeps bytes above 127 from turning negative and passing as control
    // keys. Codes below 32, such as Backspace (8) and Enter (13), go through unchanged.
    const unsigned char c = static_cast<unsigned char>(tecla);
    if (c < 32) return true;
    // The key is changed through the reference, so the caller receives the capital: 'b' comes back
    // as 'B'.
    if (tecla >= 'a' && tecla <= 'z') tecla = static_cast<char>(tecla - 'a' + 'A');
    const unsigned char u = static_cast<unsigned char>(tecla);
    // 45 to 57 covers '-', '.', '/' and the ten digits; a space (32) or an accented letter is
    // refused.
    return (u >= 45 && u <= 57) || (u >= 'A' && u <= 'Z');
}

// The flag marks a code typed in the field itself. SairCodigoProduto reads it to decide on the
// thumbnails, and PesquisarProduto lowers it while it runs the same look-up.
void TEditorEntrada::EntrarCodigoProduto() { e_.estado_.FEntradaCodigoProduto = true; }

std::string TEditorEntrada::CodigoDigitado() const { return Trim(campos_.codigo); }

void TEditorEntrada::MostrarTabelaPreco(int ordinal) {
    // A document priced at transfer price names no sales price table.
    campos_.painel[2] = e_.itens_.PrecosDeVenda() ? NomeTabela(ordinal) : std::string();
}

// Brings the bar back to its resting values. The quantity rests at 1, not 0, and the cheque fields
// of the instalment panel go back to today's date and zero along with it.
void TEditorEntrada::LimparEntradaItem() {
    campos_.codigo.clear();
    campos_.descricao.clear();
    campos_.valorUnit = 0;
    campos_.desconto = 0;
    campos_.qtde = 1;
    e_.parcelas_.Painel().dataCheque = rtl::Date();
    e_.parcelas_.Painel().valorCheque = 0;
    campos_.estoqueTotal = campos_.estoqueTotalReserv = campos_.estoqueDispVendas = campos_.estoqueDispVendasReserv = 0;
    campos_.painel[0].clear();
    campos_.miniaturas = false;
}

// Runs the look-up when the code field is left. A product found is stored and handed to
// CarregarProduto, and a quantity label may launch the item at once; a product not found clears
// the bar and moves the focus on.
void TEditorEntrada::SairCodigoProduto() {
    // Switched off before the look-up, so that an exception from the database leaves launching
    // disabled.
    campos_.lancarHabilitado = false;
    bool etiqueta = false;
    double qtdeEtiqueta = 0;
    std::optional<TProdutoPedido> produto;
    try {
        if (e_.ambiente_.produtos)
            produto = e_.ambiente_.produtos->LocalizarPorCodigoBarras(CodigoDigitado(), etiqueta, qtdeEtiqueta);
    } catch (const db::EDatabaseError& e) {
        // The product and its stock are read in the station's transaction,
        // which waits a few seconds at most for a row another station's
        // transaction holds (a save moving the product's stock); then the
        // server's conflict ends the look-up.
        if (!e.IsUpdateConflict()) throw;
        // The focus is set before the throw, since nothing after the throw runs.
        e_.foco_ = TCampoPedido::CodigoProduto;
        throw app::EValidationError(rtl::Format(
            "O estoque do produto %s está sendo movimentado por outra estação neste momento. Tente novamente.",
            CodigoDigitado()));
    }
    // Three decimals only for a product sold in fractions; a whole-unit product and a failed
    // look-up both get none.
    campos_.qtdeCasas = produto && produto->vendaFrac ? 3 : 0;
    if (produto) {
        campos_.lancarHabilitado = true;
        if (produto->inativo) {
            e_.foco_ = TCampoPedido::CodigoProduto;
            throw app::EValidationError("Produto inativo");
        }
        // Thumbnails need both a code typed by hand and a product with a non-blank productId; a
        // code picked in the search dialog shows none.
        campos_.miniaturas = e_.estado_.FEntradaCodigoProduto && !Trim(produto->productId).empty();
        campos_.produto = produto;
        CarregarProduto(*produto, etiqueta, qtdeEtiqueta);
        // In bar code mode a label that carries its quantity is launched straight away and the
        // focus returns for the next code. Any other code starts at quantity 1, replacing the
        // quantity CarregarProduto may have taken from an item already in the document.
        if (e_.ambiente_.parametros.usarCodBarras) {
            if (etiqueta) {
                e_.lancamento_.Lancar();
                e_.foco_ = TCampoPedido::CodigoProduto;
            } else {
                campos_.qtde = 1;
            }
        }
        return;
    }
    campos_.produto.reset();
    campos_.descricao = "PRODUTO NAO CADASTRADO";
    campos_.painel[0].clear();
    campos_.estoqueTotal = campos_.estoqueTotalReserv = campos_.estoqueDispVendas = campos_.estoqueDispVendasReserv = 0;
    int numero = 0;
    const std::string codigo = campos_.codigo;
    // An empty code, "0" or one with letters does not count as a number: no warning is shown and
    // the focus goes on to the carrier or, failing that, the bank.
    bool temNumero = !codigo.empty() && rtl::TryStrToInt(Trim(codigo), numero) && numero != 0;
    if (temNumero) {
        ui::MostrarAviso("Produto não cadastrado");
        if (e_.ambiente_.parametros.codCliente == 7) e_.foco_ = TCampoPedido::CodigoProduto;
    } else if (e_.transportadorFocavel_) {
        e_.foco_ = TCampoPedido::Transportador;
    } else if (e_.bancoFocavel_) {
        e_.foco_ = TCampoPedido::Banco;
    }
}

// Class A takes table 2 and class B table 3, whatever cash or wholesale table was chosen before.
// Without a customer, or with another class, price and ordinal come back as they were passed.
long double TEditorEntrada::RegraClasse(const TProdutoPedido& produto, long double preco, int& ordinal) const {
    if (!e_.cliente_) return preco;
    const bool compat = e_.ambiente_.parametros.compatPrecos;
    auto aplicar = [&](int ordinalClasse) {
        // An empty class table falls back to table 1 unless compatPrecos is on. With tabela[2] = 0
        // and tabela[1] = 50, a class A customer pays 50 under ordinal 1; with compatPrecos he
        // gets 0 under ordinal 2.
        if (std::fabs(produto.tabela[ordinalClasse]) > 1e-12 || compat) {
            ordinal = ordinalClasse;
            return static_cast<long double>(produto.tabela[ordinalClasse]);
        }
        ordinal = 1;
        return static_cast<long double>(produto.tabela[1]);
    };
    if (e_.cliente_->classeAbc == "A") return aplicar(2);
    if (e_.cliente_->classeAbc == "B") return aplicar(3);
    return preco;
}

long double TEditorEntrada::PrecoDoProduto(const TProdutoPedido& produto, double quantidade, bool porQuantidade,
                                           int& ordinal) const {
    // The cash tables (0 and 4) apply only when the payment is in cash and precoAvAuto is on;
    // otherwise 1 and 5 are used.
    const bool aVista = e_.PagamentoAVista() && e_.ambiente_.parametros.precoAvAuto;
    const double w = produto.qtdeAtacado;
    // With qtdeAtacado 10, a quantity of 10 already gets the wholesale table. The test on w leaves
    // out products with no wholesale quantity, since with w = 0 every quantity would qualify.
    if (porQuantidade && quantidade >= w - kTol && w > kTol)
        ordinal = aVista ? 4 : 5;
    else
        ordinal = aVista ? 0 : 1;
    return RegraClasse(produto, produto.tabela[ordinal], ordinal);
}

// Fills the bar from the product. The order of the price steps matters: the base price is chosen
// first, personalization 10 may replace it, the surcharge comes on top, and only the final value
// is kept as FPrecoCarregado.
void TEditorEntrada::CarregarProduto(const TProdutoPedido& produto, bool etiqueta, double qtdeEtiqueta) {
    const TParametrosPedido& par = e_.ambiente_.parametros;
    auto& autorizacoes = *e_.ambiente_.autorizacoes;
    // 1. service description
    if (produto.IsServico()) {
        campos_.descrServVisivel = true;
        // A service already in the document shows the description stored in its item, so text
        // edited there is not lost to the product's standard one.
        const auto* linha = e_.documento_.LocalizarItemProduto(produto.codigo, 0);
        campos_.descrServ = linha ? linha->atual.DESCR_SERVICO : produto.descricao;
        e_.foco_ = TCampoPedido::DescrServ;
    } else {
        campos_.descrServVisivel = false;
    }
    // 2. the discount field
    bool habilitado = (produto.ControlaEstoque() || (produto.IsServico() && kPermiteDescontoEmServicos)) &&
                      autorizacoes.TemPermissao("DARDESCUNIT");
    // For these two clients the discount also needs a customer on the document, and one outside
    // class A.
    if (par.codCliente == 4 || par.codCliente == 23)
        habilitado =
            habilitado && e_.cliente_ && e_.cliente_->classeAbc != "A" && autorizacoes.TemPermissao("DARDESCUNIT");
    campos_.descontoHabilitado = habilitado;
    // 3.
    campos_.descricao = produto.descricao;
    campos_.unidade = produto.unidade;
    campos_.percIPI = produto.ipiVenda;
    // 4.
    double q = etiqueta ? qtdeEtiqueta : 1;
    double d = 0;
    long double p = 0;
    bool reaproveitado = false;
    int ordinal = -1;
    // A transfer (DAT) carries the goods at the product's transfer price: a
    // product already in it shows its item's values; another one its transfer
    // price, no discount and no price table named. No sales price, customer
    // class or surcharge applies.
    const bool transferencia = e_.formulario_->PrecoTransferencia();
    if (transferencia) {
        if (const auto* linha = e_.documento_.LocalizarItemProduto(produto.codigo, 0)) {
            q = linha->atual.QTDE;
            d = linha->atual.DESCONTO;
            p = linha->atual.VALORUNIT;
        } else {
            p = produto.precoTransferencia;
            campos_.painel[2].clear();
        }
    } else if (par.usaTabelaPrecos) {
        p = produto.GetPreco(e_.estado_.FTabelaPreco);
    } else {
        // An item found with argument 1 takes precedence; 2 is tried only when the first search
        // finds nothing.
        auto* linha = e_.documento_.LocalizarItemProduto(produto.codigo, 1);
        if (!linha) linha = e_.documento_.LocalizarItemProduto(produto.codigo, 2);
        if (linha) {
            q = linha->atual.QTDE;
            d = linha->atual.DESCONTO;
            p = linha->atual.VALORUNIT;
            // Keeps the surcharge below off a price taken from an item. A stored 105 with a 5%
            // surcharge stays 105 instead of growing to 110.25.
            reaproveitado = true;
            // The stored quantity is divided by the conversion factor and rounded to three
            // decimals: 10 with a factor of 3 shows 3.333. The test on the factor prevents a
            // division by zero.
            if (par.codCliente == 29 && produto.fatorConvUnidade > kTol)
                q = static_cast<double>(core::RoundHalfEven(3, linha->atual.QTDE / produto.fatorConvUnidade));
        } else {
            // The quantity is not weighed here, so loading never picks wholesale tables 4 or 5,
            // even for a label with a large quantity. That happens in DefinirPrecoUnitario.
            p = PrecoDoProduto(produto, q, false, ordinal);
            MostrarTabelaPreco(ordinal);
        }
    }
    // 7. personalization 10: the product's own price
    if (par.codCliente == 10 && !transferencia) {
        // Replaces the price from any branch above, a reused item's included, while quantity and
        // discount stay as they were found.
        if (e_.estado_.FTipoVenda == 1) {
            p = produto.precos[2];
            MostrarTabelaPreco(2);
        } else {
            p = produto.precos[1];
            MostrarTabelaPreco(1);
        }
    }
    // 8. the customer's surcharge
    if (e_.cliente_ && e_.cliente_->percAcrescimo > 0.001 && !reaproveitado && !transferencia)
        p = p + p * e_.cliente_->percAcrescimo / 100.0L;
    // 9.
    e_.estado_.FPrecoCarregado = p;
    // The field starts out equal to FPrecoCarregado, the reference PrecoReduzido later measures a
    // typed price against.
    campos_.valorUnit = static_cast<double>(p);
    campos_.qtde = q;
    campos_.desconto = d;
    // 10.-12.
    campos_.painel[1] = produto.observacao;
    campos_.estoqueTotal = produto.nestoqatual;
    campos_.estoqueTotalReserv = produto.nestoqreserv;
    campos_.estoqueDispVendas = produto.estoqueAtual;
    campos_.estoqueDispVendasReserv = produto.estoqueReservado;
    const std::string data =
        produto.ultAtlzPreco > 0 ? rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", produto.ultAtlzPreco) : std::string();
    campos_.rodapeDescrServ = Trim(data).empty() ? std::string() : "Data ult. atlz preço: " + data;
}

void TEditorEntrada::SairQuantidade() {
    if (e_.formulario_->PrecoPorQuantidade()) DefinirPrecoUnitario();
}

// Prices the product again for the quantity now in the bar, this time with the wholesale tables,
// and overwrites any unit price typed before. Without a product it does nothing.
void TEditorEntrada::DefinirPrecoUnitario() {
    if (!campos_.produto) return;
    const TProdutoPedido& produto = *campos_.produto;
    long double p;
    if (!e_.ambiente_.parametros.usaTabelaPrecos) {
        int ordinal = -1;
        p = PrecoDoProduto(produto, campos_.qtde, true, ordinal);
        MostrarTabelaPreco(ordinal);
    } else {
        p = produto.GetPreco(e_.estado_.FTabelaPreco);
    }
    // The field holds the price before surcharge for a moment because the formula below reads it:
    // 100 with 5% gives 100 * 5 / 100 + 100 = 105. The field takes the final value only at the
    // end.
    campos_.valorUnit = static_cast<double>(p);
    if (!e_.cliente_ || e_.cliente_->percAcrescimo <= 0.001)
        e_.estado_.FPrecoCarregado = campos_.valorUnit;
    else
        e_.estado_.FPrecoCarregado =
            static_cast<long double>(campos_.valorUnit) * e_.cliente_->percAcrescimo / 100.0L + campos_.valorUnit;
    campos_.valorUnit = static_cast<double>(e_.estado_.FPrecoCarregado);
}

void TEditorEntrada::RestaurarPrecoCarregado(bool focar) {
    campos_.valorUnit = static_cast<double>(e_.estado_.FPrecoCarregado);
    if (focar) e_.foco_ = TCampoPedido::ValorUnit;
}

// The tolerance keeps a rounding difference between the field and the loaded price from counting
// as a reduction.
bool TEditorEntrada::PrecoReduzido() const { return campos_.valorUnit < e_.estado_.FPrecoCarregado - kTol; }

void TEditorEntrada::SairPrecoUnitario() { ValidarPrecoUnitario(); }

// A price equal to or above the loaded one passes unchecked. A lower one has two gates: the right
// to reduce at all, then the maximum unit discount. Either refusal ends in an exception.
void TEditorEntrada::ValidarPrecoUnitario() {
    if (!PrecoReduzido()) return;
    const TParametrosPedido& par = e_.ambiente_.parametros;
    auto& autorizacoes = *e_.ambiente_.autorizacoes;
    const long double b = e_.estado_.FPrecoCarregado;
    const long double v = campos_.valorUnit;
    // A user with the right lowers the price on his own authority.
    std::string supervisor = e_.ambiente_.usuarioNome;
    if (!autorizacoes.TemPermissao("PRC_PRA_MENOS")) {
        auto nome = autorizacoes.SolicitarSenhaSupervisor("Preço de venda abaixo do preço do produto");
        if (!nome) {
            RestaurarPrecoCarregado(true);
            throw app::ESecurityPolicyError("Alteração do preço de venda pra menos não autorizada");
        }
        supervisor = *nome;
    }
    // The reduction as a percentage of the loaded price: from 200 down to 180 gives 10. A loaded
    // price of zero or less counts as 0%, which avoids the division.
    const long double c = b > 0 ? (b - v) / b * 100.0L : 0;
    // Even a user with the right to lower prices needs a supervisor here, so a user without it can
    // be asked for a password twice.
    if (c > par.maiorDescUnit + kTol) {
        campos_.desconto = par.converterRedPrecoDescPed ? static_cast<double>(c) : 0;
        auto nome = autorizacoes.SolicitarSenhaSupervisor("Desconto unitário acima do máximo permitido");
        if (!nome) {
            campos_.desconto = 0;
            throw app::ESecurityPolicyError(
                par.converterRedPrecoDescPed ? "Não é possível alterar preço pra menos"
                                             : "O valor informado representa um desconto maior que o máximo permitido");
        }
        // The log names whoever approved the larger discount, in place of the name from the first
        // gate.
        supervisor = *nome;
    } else {
        campos_.desconto = par.converterRedPrecoDescPed ? static_cast<double>(c) : 0;
    }
    e_.logSysTemp_.Adicionar("AlterarPrecoPraMenos",
                             "Preco Unitário (" + Trim(campos_.codigo) + "-" + Trim(campos_.descricao) +
                                 ") alterado pra menos, de: R$ " + rtl::FormatFloat("###,###,#0.00", b) + " para R$ " +
                                 rtl::FormatFloat("0.00", v) + ", autorizado por: (" + supervisor + ")");
    // With conversion on, the reduction now lives in the discount, so the price must go back up or
    // it would be deducted twice: 180 typed over 200 ends as 200 with 10%. A second validation
    // then finds no reduction.
    if (par.converterRedPrecoDescPed) RestaurarPrecoCarregado(false);
}

void TEditorEntrada::MostrarDescontoMaximo() {
    if (!campos_.produto) return;
    const double m = e_.descontos_.DescontoMaximo(campos_.produto->codigo, false, campos_.qtde, false, true);
    ui::ShowMessageBox(rtl::Format("Qtde Atacado: %f\r\nDesc Máx: %.3f", campos_.produto->qtdeAtacado, m), "",
                       ui::MsgIcon::Information, ui::mbOk);
}

void TEditorEntrada::MostrarRoderadCompraAbertos(const std::string& codigo) {
    const std::vector<TCompraAberta> compras = e_.ambiente_.produtos->ListarComprasAbertas(codigo);
    if (compras.empty()) {
        ui::ShowMessageBox("Não há pedidos de compra aberto que contenha este produto", "", ui::MsgIcon::Information,
                           ui::mbOk);
        rtl::Abort();
    }
    std::string texto = " Ped. N°        Qtde  Dt Emissao  Prev. Cheg   Fornecedor               \r\r";
    long double total = 0;
    for (const auto& c : compras) {
        // Expected arrival is the issue date plus the delivery term in days, with floor dropping
        // the time of day: 45000.75 + 10 becomes 45010. An order without a term shows dashes.
        const std::string previsao = c.prazoEntrega
                                         ? rtl::FormatDateTime("dd/mm/yy", std::floor(c.dataEmissao + *c.prazoEntrega))
                                         : "--/--/----";
        // The widths here line up with the heading above, so the two change together. A supplier
        // name is cut at 25 characters.
        texto +=
            rtl::Format(" %-6.6s  %10.2n  %10.10s  %10.10s  %4.4d-%-25.25s\r", rtl::Format("%.6d", c.numero), c.qtde,
                        rtl::FormatDateTime("dd/mm/yy", c.dataEmissao), previsao, c.fornecedor, c.fantasia);
        total += c.qtde;
    }
    texto += "\r" + rtl::Format(" TOTAL: %10.2n \r", static_cast<double>(total));
    ui::ShowMessageBox(texto, "", ui::MsgIcon::Information, ui::mbOk);
}

// Puts the chosen code through the same path as a typed one. A missing dialog or a cancelled
// search leaves the bar untouched.
void TEditorEntrada::PesquisarProduto() {
    if (!e_.dialogos_.pesquisarProduto) return;
    auto codigo = e_.dialogos_.pesquisarProduto();
    if (!codigo) return;
    campos_.codigo = *codigo;
    e_.estado_.FEntradaCodigoProduto = false;
    try {
        SairCodigoProduto();
    } catch (...) {
        // Raised again on failure too; otherwise the flag would stay down until the code field is
        // next entered.
        e_.estado_.FEntradaCodigoProduto = true;
        throw;
    }
    e_.estado_.FEntradaCodigoProduto = true;
    // Comes after SairCodigoProduto so that it overrides the focus set there, such as the service
    // description.
    e_.foco_ = TCampoPedido::Qtde;
}

// With no product loaded the caller gets a shared empty one, so no null check is needed. Otherwise
// the reference points into campos_.produto and must not be kept across another look-up.
const TProdutoPedido& TEditorEntrada::ProdutoAtual() const {
    static const TProdutoPedido vazio;
    return campos_.produto ? *campos_.produto : vazio;
}

}  // namespace roderad
