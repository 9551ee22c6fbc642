// TEditorPedido, part: discounts and surcharges.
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

// ---- discounts and surcharges ------------------------------------------------------------------

double TEditorPedido::DescontoMaximoClasse(bool aVista, const TProdutoPedido& produto) const {
    if (!produto.classe) return 0;
    return aVista ? produto.descMaxClasse : produto.descMaxClasseAP;
}

double TEditorPedido::DescontoMaximo(const std::string& codigo, bool precoAPrazo, double quantidade, bool definirPreco,
                                     bool abrirProduto, TItemPedidoLinha* linha) {
    if (abrirProduto) {
        if (const std::optional<TProdutoPedido> aberto = ambiente_.produtos->Abrir(codigo))
            return DescontoMaximoProduto(*aberto, precoAPrazo, quantidade, definirPreco, linha);
    }
    const TProdutoPedido& produto = ProdutoAtual();
    return DescontoMaximoCalculado(produto, quantidade, produto.tabela[1]);
}

double TEditorPedido::DescontoMaximoProduto(const TProdutoPedido& produto, bool precoAPrazo, double quantidade,
                                            bool definirPreco, TItemPedidoLinha* linha) {
    long double r = 0;
    if (definirPreco) {
        const double w = produto.qtdeAtacado;
        if (w != 0 && quantidade >= w)
            r = precoAPrazo ? produto.tabela[5] : produto.tabela[4];
        else
            r = precoAPrazo ? produto.tabela[1] : produto.tabela[0];
        if (cliente_ && cliente_->classeAbc == "A") r = produto.tabela[2];
        if (cliente_ && cliente_->classeAbc == "B") r = produto.tabela[3];
        if (linha) linha->VALORUNIT = static_cast<double>(r);
    }
    return DescontoMaximoCalculado(produto, quantidade, r);
}

double TEditorPedido::DescontoMaximoCalculado(const TProdutoPedido& produto, double quantidade, long double r) const {
    const TParametrosPedido& par = ambiente_.parametros;
    const double limiteClasse = DescontoMaximoClasse(PagamentoAVista(), produto);
    const double limitePgto = formaPgto_ ? formaPgto_->descontoMax : 0;
    double limiteEmpresa = par.maiorDescUnit;
    if (std::fabs(par.maiorDescUnit) <= kTol)
        limiteEmpresa = par.maiorDescGlobal;
    else if (std::fabs(par.maiorDescGlobal) > kTol)
        limiteEmpresa = std::min(par.maiorDescUnit, par.maiorDescGlobal);
    double resultado = brevanto::TDesconto::GetMenorDescontoMaximo(produto.descontoProprio, limiteClasse, limitePgto,
                                                                   limiteEmpresa, quantidade, produto.qtdeAtacado);
    if (cliente_) {
        if (cliente_->classeAbc == "A" && static_cast<long double>(produto.tabela[2]) == r) resultado = 0;
        if (cliente_->classeAbc == "B" && static_cast<long double>(produto.tabela[3]) == r) resultado = 0;
    }
    return resultado;
}

double TEditorPedido::ValorDescontoMaximoPedido() {
    long double soma = 0;
    const TRegrasValores regras = Regras();
    for (auto& linha : documento_.LinhasItens()) {
        if (linha.Excluida() || linha.atual.STATUS != "E") continue;
        double m = DescontoMaximo(linha.atual.PRODUTO_ID, false, linha.atual.QTDE, false, true);
        if (m < 0) m = 0;
        soma =
            core::RoundHalfEven(4, soma + ValorBrutoItem(regras, linha.atual) * static_cast<long double>(m) / 100.0L);
    }
    return static_cast<double>(soma);
}

void TEditorPedido::HabilitarDescontoSubtotal() {
    const int pers = ambiente_.parametros.codCliente;
    if ((pers == 4 || pers == 23) && cliente_ && cliente_->classeAbc == "A" &&
        !ambiente_.autorizacoes->SolicitarSenhaSupervisor("Desconto no subtotal para cliente da classe A"))
        throw app::EValidationError("Não é possível dar desconto para esse tipo de cliente");
    totais.tipoDescontoHabilitado = true;
    totais.tipoDesconto = 0;
    AtualizarDescontoSubtotal();
    totais.descontoSubtotalHabilitado = true;
    foco = TCampoPedido::DescontoSubtotal;
}

void TEditorPedido::BloquearDescontoSubtotal() {
    totais.descontoSubtotalHabilitado = false;
    totais.tipoDescontoHabilitado = false;
}

void TEditorPedido::SairDescontoSubtotal() {
    if (totais.descontoSubtotal < -kTol) {
        foco = TCampoPedido::DescontoSubtotal;
        throw app::EValidationError("Desconto inválido");
    }
    AplicarDescontoSubtotal();
}

void TEditorPedido::AplicarDescontoSubtotal() {
    const TParametrosPedido& par = ambiente_.parametros;
    auto& autorizacoes = *ambiente_.autorizacoes;
    if (par.codCliente == 29 && !autorizacoes.SolicitarSenhaSupervisor("Desconto no subtotal do pedido")) {
        totais.descontoSubtotal = 0;
        return;
    }
    if (totais.valorLiquido > kTol) {
        const double v = totais.descontoSubtotal;
        totais.descontoSubtotal = 0;
        RecalcularValorLiquido();
        totais.descontoSubtotal = v;
        const double bruto = totais.valorPedido;
        const double p = totais.tipoDesconto == 1 ? (bruto != 0 ? v / bruto * 100.0 : 0) : v;
        if (p > 0.001 && FormaPgtoAFaturar()) {
            totais.descontoSubtotal = 0;
            throw app::ESecurityPolicyError("Não é permitido descontos em pedidos a faturar");
        }
        double x = 0;
        bool extra = p > par.maiorDescGlobal + kTol;
        if (!extra) {
            x = ValorDescontoMaximoPedido();
            extra = std::fabs(x) > kTol && bruto * p / 100.0 > x + kTol;
        }
        if (extra) {
            const std::int32_t numero = documento_.Cabecalho().NUMERO;
            if (autorizacoes.TemPermissao("AUT_DESC_EXTRA")) {
                RegistrarAutorizacaoLog(rtl::Format(
                    "Usuário com permissão para aplicar descontos extras no %s por %.3d-%s. Nº DAV = %.10d.", Sigla(),
                    ambiente_.usuarioCodigo, ambiente_.usuarioNome, numero));
            } else {
                auto quem = autorizacoes.Autorizar("AUT_DESC_EXTRA",
                                                   "Você não tem permissão para dar descontos extras.\r\nPara "
                                                   "continuar, digite as credenciais de quem tenha.");
                if (!quem) {
                    if (std::fabs(x) <= kTol) x = ValorDescontoMaximoPedido();
                    totais.descontoSubtotal = 0;
                    foco = TCampoPedido::DescontoSubtotal;
                    throw app::EValidationError(rtl::Format(
                        "Desconto maior que o máximo permitido. Esta negociação não é autorizada\r\nDesconto Máximo "
                        "Permitido: %.2f%%",
                        bruto != 0 ? x / bruto * 100.0 : 0.0));
                }
                RegistrarAutorizacaoLog(rtl::Format("Autorizado descontos extras no %s por %.3d-%s. Nº DAV = %.10d.",
                                                    Sigla(), quem->codigo, quem->nome, numero));
            }
        }
        if (par.equiparadaIndustria || par.recalcDescUnitNoDescSubTotal) {
            RatearDescontoSubtotal();
            totais.descontoSubtotal = 0;
        }
    }
    BloquearDescontoSubtotal();
    AtualizarTotais();
    RecalcularValorLiquido();
}

void TEditorPedido::RatearDescontoSubtotal() {
    const double campo = totais.descontoSubtotal;
    const double bruto = totais.valorPedido;
    const double p = totais.tipoDesconto == 1 ? (bruto != 0 ? campo / bruto * 100.0 : 0) : campo;
    std::vector<TDocumentoPedido::TLinhaItem*> linhas;
    for (auto& l : documento_.LinhasItens())
        if (!l.Excluida() && l.atual.STATUS == "E") linhas.push_back(&l);
    std::stable_sort(linhas.begin(), linhas.end(),
                     [](const auto* a, const auto* b) { return a->atual.VALORUNIT < b->atual.VALORUNIT; });
    for (auto* l : linhas) {
        l->atual.DESCONTO = p;
        CalcularValorDescontoItem(l->atual);
        l->MarcarAlterada();
    }
    if (totais.tipoDesconto == 1 && !linhas.empty()) {
        long double soma = 0;
        for (std::size_t k = 0; k + 1 < linhas.size(); ++k) soma += linhas[k]->atual.VR_DESCONTO;
        TItemPedidoLinha& ultima = linhas.back()->atual;
        ultima.VR_DESCONTO = static_cast<double>(core::RoundHalfEven(2, campo - soma));
        if (std::fabs(ultima.VR_DESCONTO) > kTol && ultima.QTDE != 0 && ultima.VALORUNIT != 0)
            ultima.DESCONTO = ultima.VR_DESCONTO / ultima.QTDE / ultima.VALORUNIT * 100.0;
    }
}

void TEditorPedido::ReprecificarItens(bool precoAPrazo, bool limparDescontos) {
    for (auto& l : documento_.LinhasItens()) {
        if (l.Excluida()) continue;
        auto produto = ambiente_.produtos->Abrir(l.atual.PRODUTO_ID);
        if (!produto) continue;
        if (precoAPrazo)
            l.atual.VALORUNIT = produto->tabela[1];
        else
            l.atual.VALORUNIT = ambiente_.parametros.codCliente == 29 ? produto->tabela[0] : produto->tabela[4];
        if (limparDescontos) l.atual.DESCONTO = 0;
        if (!estado.FLancandoItem) CalcularValorDescontoItem(l.atual);
        l.MarcarAlterada();
    }
}

void TEditorPedido::AplicarDescontoPorPecas() {
    if (AtualizacaoSuspensa() || !ambiente_.parametros.descontoPorPecas) return;
    const TSomasItens s = SomarItens(Regras(), documento_);
    ReprecificarItens(!(s.qtdeRegular >= ambiente_.parametros.qtdePecasParaDesconto), false);
    AtualizarTotais();
}

void TEditorPedido::RemoverDescontos() {
    totais.valorLiquido = totais.valorPedido;
    ReprecificarItens(true, true);
    AtualizarTotais();
    totais.descontoItems = 0;
    RecalcularValorLiquido();
}

void TEditorPedido::RefazerNegociacao() {
    SuspenderAtualizacao(true);
    try {
        if (documento_.TemItens()) {
            const bool aVista = PagamentoAVista();
            if (aVista) documento_.ExcluirParcelas();
            for (auto& l : documento_.LinhasItens()) {
                if (l.Excluida()) continue;
                TItemPedidoLinha& i = l.atual;
                double n = DescontoMaximo(i.PRODUTO_ID, !aVista, i.QTDE, true, true, &i);
                if (n < 0) n = 0;
                const double novo = i.DescontoMax > kTol ? n * i.DESCONTO / i.DescontoMax : 0;
                if (i.DESCONTO > kTol) {
                    i.DescontoAnt = i.DESCONTO;
                    i.DESCONTO = novo;
                    i.DescontoMax = n;
                }
                CalcularValorDescontoItem(i);
                l.MarcarAlterada();
            }
        }
    } catch (...) {
        SuspenderAtualizacao(false);
        throw;
    }
    SuspenderAtualizacao(false);
    totais.descontoSubtotal = 0;
    AtualizarTotais();
    RecalcularValorLiquido();
}

void TEditorPedido::DescontoPercentual() {
    double v = totais.descontoSubtotal;
    totais.descontoSubtotal = 0;
    foco = TCampoPedido::CodigoProduto;
    if (!dialogos.obterNumero || !dialogos.obterNumero("Desconto", "Percentual de Desconto (%)", v, 2)) return;
    if (v > 100 + kTol) throw app::EValidationError("Desconto Inválido");
    totais.tipoDesconto = 0;
    totais.descontoSubtotal = v;
    AplicarDescontoSubtotal();
    RecalcularValorLiquido();
    FLogSysTemp.Adicionar("actDescontoPercExecute",
                          "Opção (Desconto Sub Total: " + rtl::FormatFloat("##0.00%", v) + ") autorizado por: (" + ")");
}

void TEditorPedido::DescontoValor() {
    double v = totais.descontoSubtotal;
    totais.descontoSubtotal = 0;
    foco = TCampoPedido::CodigoProduto;
    const bool aceito = dialogos.obterNumero && dialogos.obterNumero("Desconto", "Valor do Desconto ($)", v, 2);
    if (aceito) {
        if (v > totais.valorLiquido + kTol) throw app::EValidationError("Desconto inválido");
        totais.descontoSubtotal = 0;
        RecalcularValorLiquido();
        totais.tipoDesconto = 1;
        AtualizarDescontoSubtotal();
        totais.descontoSubtotal = v;
        AplicarDescontoSubtotal();
        AtualizarTotais();
        RecalcularValorLiquido();
    }
    FLogSysTemp.Adicionar(
        "actMudarValorLiqExecute",
        "Opção (Desconto Por Valor no Sub Total: " + rtl::FormatFloat("###,##0.00", v) + ") autorizado por: (" + ")");
}

void TEditorPedido::EliminarCentavos() {
    long double s = 0;
    for (const auto& l : documento_.LinhasItens()) {
        if (l.Excluida() || l.atual.STATUS != "E") continue;
        const double m = DescontoMaximo(l.atual.PRODUTO_ID, false, l.atual.QTDE, false, true);
        s += core::RoundHalfEven(2, m * (static_cast<long double>(l.atual.QTDE) * l.atual.VALORUNIT) / 100.0L);
    }
    const long double n = totais.valorLiquido;
    const long double c = core::RoundHalfEven(2, n - std::trunc(n));
    const long double g = totais.valorPedido;
    auto aplicar = [&](long double valor) {
        foco = TCampoPedido::CodigoProduto;
        totais.tipoDesconto = 1;
        AtualizarDescontoSubtotal();
        totais.descontoSubtotal = static_cast<double>(valor);
        RecalcularValorLiquido();
    };
    if (g - s > n - c + kTol) {
        const int resposta = ui::ConfirmarSimNaoCancelar(
            "O desconto dado será maior do que o permitido. Deseja continuar?\r\nCaso contrário, será dado o maior "
            "desconto possível",
            "Atenção");
        if (resposta == ui::mrYes) {
            if (!ambiente_.autorizacoes->SolicitarSenhaSupervisor("Desconto maior do que o permitido"))
                throw app::ESecurityPolicyError("Operação não autorizada");
            foco = TCampoPedido::CodigoProduto;
            totais.tipoDesconto = 1;
            AtualizarDescontoSubtotal();
            totais.descontoSubtotal = static_cast<double>(core::RoundHalfEven(2, totais.descontoSubtotal + c));
            RecalcularValorLiquido();
        } else if (resposta == ui::mrNo) {
            const long double h = n - (g - s);
            if (h < 0)
                throw app::EValidationError(
                    "Não foi possível dar o desconto pois o valor líquido já é menor do que o permitido");
            aplicar(core::RoundHalfEven(2, h));
        }
        return;
    }
    foco = TCampoPedido::CodigoProduto;
    totais.tipoDesconto = 1;
    AtualizarDescontoSubtotal();
    totais.descontoSubtotal = static_cast<double>(core::RoundHalfEven(2, totais.descontoSubtotal + c));
    RecalcularValorLiquido();
}

void TEditorPedido::HabilitarDescontoUnitario() {
    if (!entrada.descontoHabilitado) {
        if (!entrada.produto) throw app::ERecNotFoundError("Informe um produto/serviço válido e tente novamente");
        auto& autorizacoes = *ambiente_.autorizacoes;
        const TProdutoPedido& p = *entrada.produto;
        const std::int32_t numero = documento_.Cabecalho().NUMERO;
        if (autorizacoes.TemPermissao("DARDESCUNIT")) {
            RegistrarAutorizacaoLog(rtl::Format(
                "Usuário com permissão para acessar o desconto unitário para o item %s-%s no %s por %.3d-%s. Nº DAV = "
                "%.10d.",
                p.codigo, p.descricao, Sigla(), ambiente_.usuarioCodigo, ambiente_.usuarioNome, numero));
        } else {
            auto quem = autorizacoes.Autorizar("DARDESCUNIT",
                                               "Você não tem permissão para dar desconto unitário.\r\nPara continuar, "
                                               "digite as credenciais de quem tenha.");
            if (!quem) {
                entrada.desconto = 0;
                throw app::ESecurityPolicyError(
                    rtl::Format("Acesso ao desconto unitário não autorizado para o item %s-%s", p.codigo, p.descricao));
            }
            RegistrarAutorizacaoLog(
                rtl::Format("Autorizado acesso ao desconto unitário do item %s-%s do %s por %.3d-%s. Nº DAV = %.10d.",
                            p.codigo, p.descricao, Sigla(), quem->codigo, quem->nome, numero));
        }
    }
    entrada.descontoHabilitado = true;
    foco = TCampoPedido::Desconto;
}

void TEditorPedido::HabilitarAcrescimo() {
    auto nome = ambiente_.autorizacoes->SolicitarSenhaSupervisor("Acréscimo no pedido");
    if (!nome) return;
    totais.acrescimoHabilitado = true;
    totais.prazoMedio = 0;
    foco = TCampoPedido::Acrescimo;
    AcrescimoManual() = true;
    FLogSysTemp.Adicionar("actHabilitaAcrescimoExecute", "Acrescimo no Sub Total de: (" +
                                                             rtl::FormatFloat("#,##0.00", totais.acrescimo) +
                                                             "), autorizado por: (" + *nome + ")");
}

void TEditorPedido::SairAcrescimoItens() {
    if (totais.acrescimoItems < 0) {
        foco = TCampoPedido::Acrescimo;
        throw app::EValidationError("Acréscimo inválido");
    }
}

void TEditorPedido::SairAcrescimo() {
    totais.acrescimoHabilitado = false;
    RecalcularValorLiquido();
}

}  // namespace roderad
