// TEditorPedido, part: the entry bar: the product look-up and the unit price.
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

namespace roderad {

using namespace editor_pedido;

// ---- entry bar: lookup and unit price ---------------------------------------------------

bool TEditorPedido::FiltrarTeclaCodigo(char& tecla) {
    const unsigned char c = static_cast<unsigned char>(tecla);
    if (c < 32) return true;
    if (tecla >= 'a' && tecla <= 'z') tecla = static_cast<char>(tecla - 'a' + 'A');
    const unsigned char u = static_cast<unsigned char>(tecla);
    return (u >= 45 && u <= 57) || (u >= 'A' && u <= 'Z');
}

std::string TEditorPedido::CodigoDigitado() const { return Trim(entrada.codigo); }

void TEditorPedido::MostrarTabelaPreco(int ordinal) { entrada.painel[2] = NomeTabela(ordinal); }

void TEditorPedido::LimparEntradaItem() {
    entrada.codigo.clear();
    entrada.descricao.clear();
    entrada.valorUnit = 0;
    entrada.desconto = 0;
    entrada.qtde = 1;
    parcelas_.Painel().dataCheque = rtl::Date();
    parcelas_.Painel().valorCheque = 0;
    entrada.estoqueTotal = entrada.estoqueTotalReserv = entrada.estoqueDispVendas = entrada.estoqueDispVendasReserv = 0;
    entrada.painel[0].clear();
    entrada.miniaturas = false;
}

void TEditorPedido::SairCodigoProduto() {
    entrada.lancarHabilitado = false;
    bool etiqueta = false;
    double qtdeEtiqueta = 0;
    std::optional<TProdutoPedido> produto =
        ambiente_.produtos ? ambiente_.produtos->LocalizarPorCodigoBarras(CodigoDigitado(), etiqueta, qtdeEtiqueta)
                           : std::nullopt;
    entrada.qtdeCasas = produto && produto->vendaFrac ? 3 : 0;
    if (produto) {
        entrada.lancarHabilitado = true;
        if (produto->inativo) {
            foco = TCampoPedido::CodigoProduto;
            throw app::EValidationError("Produto inativo");
        }
        entrada.miniaturas = estado.FEntradaCodigoProduto && !Trim(produto->productId).empty();
        entrada.produto = produto;
        CarregarProduto(*produto, etiqueta, qtdeEtiqueta);
        if (ambiente_.parametros.usarCodBarras) {
            if (etiqueta) {
                Lancar();
                foco = TCampoPedido::CodigoProduto;
            } else {
                entrada.qtde = 1;
            }
        }
        return;
    }
    entrada.produto.reset();
    entrada.descricao = "PRODUTO NAO CADASTRADO";
    entrada.painel[0].clear();
    entrada.estoqueTotal = entrada.estoqueTotalReserv = entrada.estoqueDispVendas = entrada.estoqueDispVendasReserv = 0;
    int numero = 0;
    const std::string codigo = entrada.codigo;
    bool temNumero = !codigo.empty() && rtl::TryStrToInt(Trim(codigo), numero) && numero != 0;
    if (temNumero) {
        ui::MostrarAviso("Produto não cadastrado");
        if (ambiente_.parametros.codCliente == 7) foco = TCampoPedido::CodigoProduto;
    } else if (transportadorFocavel) {
        foco = TCampoPedido::Transportador;
    } else if (bancoFocavel) {
        foco = TCampoPedido::Banco;
    }
}

long double TEditorPedido::RegraClasse(const TProdutoPedido& produto, long double preco, int& ordinal) const {
    if (!cliente_) return preco;
    const bool compat = ambiente_.parametros.compatPrecos;
    auto aplicar = [&](int ordinalClasse) {
        if (std::fabs(produto.tabela[ordinalClasse]) > 1e-12 || compat) {
            ordinal = ordinalClasse;
            return static_cast<long double>(produto.tabela[ordinalClasse]);
        }
        ordinal = 1;
        return static_cast<long double>(produto.tabela[1]);
    };
    if (cliente_->classeAbc == "A") return aplicar(2);
    if (cliente_->classeAbc == "B") return aplicar(3);
    return preco;
}

long double TEditorPedido::PrecoDoProduto(const TProdutoPedido& produto, double quantidade, bool porQuantidade,
                                          int& ordinal) const {
    const bool aVista = PagamentoAVista() && ambiente_.parametros.precoAvAuto;
    const double w = produto.qtdeAtacado;
    if (porQuantidade && quantidade >= w - kTol && w > kTol)
        ordinal = aVista ? 4 : 5;
    else
        ordinal = aVista ? 0 : 1;
    return RegraClasse(produto, produto.tabela[ordinal], ordinal);
}

void TEditorPedido::CarregarProduto(const TProdutoPedido& produto, bool etiqueta, double qtdeEtiqueta) {
    const TParametrosPedido& par = ambiente_.parametros;
    auto& autorizacoes = *ambiente_.autorizacoes;
    // 1. service description
    if (produto.IsServico()) {
        entrada.descrServVisivel = true;
        const auto* linha = documento_.LocalizarItemProduto(produto.codigo, 0);
        entrada.descrServ = linha ? linha->atual.DESCR_SERVICO : produto.descricao;
        foco = TCampoPedido::DescrServ;
    } else {
        entrada.descrServVisivel = false;
    }
    // 2. the discount field
    bool habilitado = (produto.ControlaEstoque() || (produto.IsServico() && kPermiteDescontoEmServicos)) &&
                      autorizacoes.TemPermissao("DARDESCUNIT");
    if (par.codCliente == 4 || par.codCliente == 23)
        habilitado = habilitado && cliente_ && cliente_->classeAbc != "A" && autorizacoes.TemPermissao("DARDESCUNIT");
    entrada.descontoHabilitado = habilitado;
    // 3.
    entrada.descricao = produto.descricao;
    entrada.unidade = produto.unidade;
    entrada.percIPI = produto.ipiVenda;
    // 4.
    double q = etiqueta ? qtdeEtiqueta : 1;
    double d = 0;
    long double p = 0;
    bool reaproveitado = false;
    int ordinal = -1;
    if (par.usaTabelaPrecos) {
        p = produto.GetPreco(estado.FTabelaPreco);
    } else {
        auto* linha = documento_.LocalizarItemProduto(produto.codigo, 1);
        if (!linha) linha = documento_.LocalizarItemProduto(produto.codigo, 2);
        if (linha) {
            q = linha->atual.QTDE;
            d = linha->atual.DESCONTO;
            p = linha->atual.VALORUNIT;
            reaproveitado = true;
            if (par.codCliente == 29 && produto.fatorConvUnidade > kTol)
                q = static_cast<double>(core::RoundHalfEven(3, linha->atual.QTDE / produto.fatorConvUnidade));
        } else {
            p = PrecoDoProduto(produto, q, false, ordinal);
            MostrarTabelaPreco(ordinal);
        }
    }
    // 7. personalization 10: the product's own price
    if (par.codCliente == 10) {
        if (estado.FTipoVenda == 1) {
            p = produto.precos[2];
            MostrarTabelaPreco(2);
        } else {
            p = produto.precos[1];
            MostrarTabelaPreco(1);
        }
    }
    // 8. the customer's surcharge
    if (cliente_ && cliente_->percAcrescimo > 0.001 && !reaproveitado) p = p + p * cliente_->percAcrescimo / 100.0L;
    // 9.
    estado.FPrecoCarregado = p;
    entrada.valorUnit = static_cast<double>(p);
    entrada.qtde = q;
    entrada.desconto = d;
    // 10.-12.
    entrada.painel[1] = produto.observacao;
    entrada.estoqueTotal = produto.nestoqatual;
    entrada.estoqueTotalReserv = produto.nestoqreserv;
    entrada.estoqueDispVendas = produto.estoqueAtual;
    entrada.estoqueDispVendasReserv = produto.estoqueReservado;
    const std::string data =
        produto.ultAtlzPreco > 0 ? rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", produto.ultAtlzPreco) : std::string();
    entrada.rodapeDescrServ = Trim(data).empty() ? std::string() : "Data ult. atlz preço: " + data;
}

void TEditorPedido::SairQuantidade() {
    if (formulario_->PrecoPorQuantidade()) DefinirPrecoUnitario();
}

void TEditorPedido::DefinirPrecoUnitario() {
    if (!entrada.produto) return;
    const TProdutoPedido& produto = *entrada.produto;
    long double p;
    if (!ambiente_.parametros.usaTabelaPrecos) {
        int ordinal = -1;
        p = PrecoDoProduto(produto, entrada.qtde, true, ordinal);
        MostrarTabelaPreco(ordinal);
    } else {
        p = produto.GetPreco(estado.FTabelaPreco);
    }
    entrada.valorUnit = static_cast<double>(p);
    if (!cliente_ || cliente_->percAcrescimo <= 0.001)
        estado.FPrecoCarregado = entrada.valorUnit;
    else
        estado.FPrecoCarregado =
            static_cast<long double>(entrada.valorUnit) * cliente_->percAcrescimo / 100.0L + entrada.valorUnit;
    entrada.valorUnit = static_cast<double>(estado.FPrecoCarregado);
}

void TEditorPedido::RestaurarPrecoCarregado(bool focar) {
    entrada.valorUnit = static_cast<double>(estado.FPrecoCarregado);
    if (focar) foco = TCampoPedido::ValorUnit;
}

bool TEditorPedido::PrecoReduzido() const { return entrada.valorUnit < estado.FPrecoCarregado - kTol; }

void TEditorPedido::SairPrecoUnitario() { ValidarPrecoUnitario(); }

void TEditorPedido::ValidarPrecoUnitario() {
    if (!PrecoReduzido()) return;
    const TParametrosPedido& par = ambiente_.parametros;
    auto& autorizacoes = *ambiente_.autorizacoes;
    const long double b = estado.FPrecoCarregado;
    const long double v = entrada.valorUnit;
    // A user with the right lowers the price on his own authority.
    std::string supervisor = ambiente_.usuarioNome;
    if (!autorizacoes.TemPermissao("PRC_PRA_MENOS")) {
        auto nome = autorizacoes.SolicitarSenhaSupervisor("Preço de venda abaixo do preço do produto");
        if (!nome) {
            RestaurarPrecoCarregado(true);
            throw app::ESecurityPolicyError("Alteração do preço de venda pra menos não autorizada");
        }
        supervisor = *nome;
    }
    const long double c = b > 0 ? (b - v) / b * 100.0L : 0;
    if (c > par.maiorDescUnit + kTol) {
        entrada.desconto = par.converterRedPrecoDescPed ? static_cast<double>(c) : 0;
        auto nome = autorizacoes.SolicitarSenhaSupervisor("Desconto unitário acima do máximo permitido");
        if (!nome) {
            entrada.desconto = 0;
            throw app::ESecurityPolicyError(
                par.converterRedPrecoDescPed ? "Não é possível alterar preço pra menos"
                                             : "O valor informado representa um desconto maior que o máximo permitido");
        }
        supervisor = *nome;
    } else {
        entrada.desconto = par.converterRedPrecoDescPed ? static_cast<double>(c) : 0;
    }
    FLogSysTemp.Adicionar("AlterarPrecoPraMenos",
                          "Preco Unitário (" + Trim(entrada.codigo) + "-" + Trim(entrada.descricao) +
                              ") alterado pra menos, de: R$ " + rtl::FormatFloat("###,###,#0.00", b) + " para R$ " +
                              rtl::FormatFloat("0.00", v) + ", autorizado por: (" + supervisor + ")");
    if (par.converterRedPrecoDescPed) RestaurarPrecoCarregado(false);
}

void TEditorPedido::MostrarDescontoMaximo() {
    if (!entrada.produto) return;
    const double m = descontos_.DescontoMaximo(entrada.produto->codigo, false, entrada.qtde, false, true);
    ui::ShowMessageBox(rtl::Format("Qtde Atacado: %f\r\nDesc Máx: %.3f", entrada.produto->qtdeAtacado, m), "",
                       ui::MsgIcon::Information, ui::mbOk);
}

void TEditorPedido::MostrarRoderadCompraAbertos(const std::string& codigo) {
    const std::vector<TCompraAberta> compras = ambiente_.produtos->ListarComprasAbertas(codigo);
    if (compras.empty()) {
        ui::ShowMessageBox("Não há pedidos de compra aberto que contenha este produto", "", ui::MsgIcon::Information,
                           ui::mbOk);
        rtl::Abort();
    }
    std::string texto = " Ped. N°        Qtde  Dt Emissao  Prev. Cheg   Fornecedor               \r\r";
    long double total = 0;
    for (const auto& c : compras) {
        const std::string previsao = c.prazoEntrega
                                         ? rtl::FormatDateTime("dd/mm/yy", std::floor(c.dataEmissao + *c.prazoEntrega))
                                         : "--/--/----";
        texto +=
            rtl::Format(" %-6.6s  %10.2n  %10.10s  %10.10s  %4.4d-%-25.25s\r", rtl::Format("%.6d", c.numero), c.qtde,
                        rtl::FormatDateTime("dd/mm/yy", c.dataEmissao), previsao, c.fornecedor, c.fantasia);
        total += c.qtde;
    }
    texto += "\r" + rtl::Format(" TOTAL: %10.2n \r", static_cast<double>(total));
    ui::ShowMessageBox(texto, "", ui::MsgIcon::Information, ui::mbOk);
}

void TEditorPedido::PesquisarProduto() {
    if (!dialogos.pesquisarProduto) return;
    auto codigo = dialogos.pesquisarProduto();
    if (!codigo) return;
    entrada.codigo = *codigo;
    estado.FEntradaCodigoProduto = false;
    try {
        SairCodigoProduto();
    } catch (...) {
        estado.FEntradaCodigoProduto = true;
        throw;
    }
    estado.FEntradaCodigoProduto = true;
    foco = TCampoPedido::Qtde;
}

}  // namespace roderad
