// TEditorPedido, part: the item rows, the sequence after a change and item
// cancellation.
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

// ---- item rows and the sequence after a change ---------------------------------------------------

void TEditorPedido::CalcularValorDescontoItem(TItemPedidoLinha& item) const {
    item.VR_DESCONTO = ValorDescontoItem(Regras(), item);
}

void TEditorPedido::GravarItem(TDocumentoPedido::TLinhaItem& linha) {
    if (!AtualizacaoSuspensa())
        brevanto::ServicoValidador()->ValidarPercentual(rtl::Variant(linha.atual.DESCONTO), true);
    linha.MarcarAlterada();
    AposGravarItem();
}

void TEditorPedido::CalcularPesos(double& bruto, double& liquido) const {
    long double b = 0, l = 0;
    for (const auto& linha : documento_.LinhasItens()) {
        if (linha.Excluida() || linha.atual.STATUS != "E") continue;
        b += linha.atual.NPESO_BRUTO;
        l += linha.atual.NPESO_LIQ;
    }
    bruto = static_cast<double>(b);
    liquido = static_cast<double>(l);
}

namespace {
void AtualizarPesos(TEditorPedido& editor) {
    double bruto = 0, liquido = 0;
    editor.CalcularPesos(bruto, liquido);
    editor.Documento().Cabecalho().PESO_BRUTO = bruto;
    editor.Documento().Cabecalho().PESO_LIQ = liquido;
}
}  // namespace

void TEditorPedido::AposGravarItem() {
    if (estado.FCopiandoParaTodos || estado.FAtualizandoPrecos) return;
    AtualizarPesos(*this);
    totais.descontoSubtotal = 0;
    AplicarDescontoPorPecas();
    AtualizarTotais();
    if (!estado.FMesclando && !AtualizacaoSuspensa()) Salvar();
    LimparEntradaItem();
}

void TEditorPedido::ExcluirItem(std::int32_t itemId) {
    auto* linha = documento_.LocalizarItem(itemId);
    if (!linha) return;
    if (politica_->RestringeExclusaoMercadorias()) {
        const bool livre =
            ambiente_.autorizacoes->TemPermissao("EXCL_ITEM_PED") && !ambiente_.parametros.usaConferenciaWms;
        const bool servico = linha->atual.TIPOPRODUTO == "2" || linha->atual.TIPOPRODUTO == "3";
        if (!livre && !servico)
            throw core::EOperacaoInvalida(
                "Não é possível excluir uma mercadoria lançada. Por favor, use a opção Cancelar Item.");
    }
    documento_.ExcluirItem(itemId);
    AposExcluirItem();
}

void TEditorPedido::AposExcluirItem() {
    AtualizarPesos(*this);
    totais.descontoSubtotal = 0;
    AplicarDescontoPorPecas();
    AtualizarTotais();
}

void TEditorPedido::AlterarProdutoDaLinha(std::int32_t itemId, const std::string& codigo) {
    auto* linha = documento_.LocalizarItem(itemId);
    if (!linha) throw app::ERecNotFoundError(rtl::Format("Erro: O item (%.4d) informado não foi localizado.", itemId));
    auto produto = ambiente_.produtos->Abrir(codigo);
    if (!produto) throw app::ERecNotFoundError(rtl::Format("Produto não cadastrado. Código: %s", codigo));
    TItemPedidoLinha& i = linha->atual;
    int ordinal = -1;
    long double p = ambiente_.parametros.usaTabelaPrecos ? produto->GetPreco(estado.FTabelaPreco)
                                                         : PrecoDoProduto(*produto, i.QTDE, true, ordinal);
    if (cliente_ && cliente_->percAcrescimo > 0.001) p = p + p * cliente_->percAcrescimo / 100.0L;
    i.PRODUTO_ID = produto->codigo;
    i.VALORUNIT = static_cast<double>(core::RoundHalfEven(ambiente_.parametros.precosDigitos, p));
    i.ADESCRICAO = produto->descricao;
    i.DESCR_SERVICO = produto->descricao;
    i.AREFERENCIA = produto->referencia;
    i.AUNIDADE = produto->unidade;
    i.ASITUACAOTRIB = produto->situacaoTrib;
    i.TIPOPRODUTO = produto->tipoProduto;
    i.CLASS_FISCAL = produto->classFiscal;
    i.NPERCIPI = produto->ipiVenda;
    i.ALEGENDAALIQUOTA = produto->legendaAliquota;
    i.APOSICAOALIQUOTA = rtl::Format("%.2d", produto->posicaoAliquota);
    i.FABRICANTE = produto->fabricante;
    i.MARCA = produto->marca;
    i.ALOCALIZACAO = produto->localizacao;
    i.DULTIMACOMPRA = produto->ultimaCompra;
    i.NPESO_BRUTO = i.QTDE * produto->pesoBruto;
    i.NPESO_LIQ = i.QTDE * produto->pesoLiq;
    CalcularValorDescontoItem(i);
    GravarItem(*linha);
}

void TEditorPedido::OrdenarItens(const std::string& campo) {
    std::string n = campo;
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (n == "total") {
        ui::MostrarAviso("Não é possivel organizar por este campo.");
        return;
    }
    estado.FIndiceItens = estado.FIndiceItens != n ? n : n + "desc";
}

std::vector<const TItemPedidoLinha*> TEditorPedido::ItensOrdenados() const {
    std::vector<const TItemPedidoLinha*> itens;
    itens.reserve(documento_.LinhasItens().size());
    for (const auto& l : documento_.LinhasItens())
        if (!l.Excluida()) itens.push_back(&l.atual);
    std::string indice = estado.FIndiceItens;
    bool desc = false;
    if (indice.size() > 4 && indice.compare(indice.size() - 4, 4, "desc") == 0 && indice != "adescricao") {
        desc = true;
        indice.resize(indice.size() - 4);
    }
    // The key column, chosen once: a number, a text, or else the item number.
    double TItemPedidoLinha::*numero = nullptr;
    std::string TItemPedidoLinha::*texto = nullptr;
    if (indice == "qtde")
        numero = &TItemPedidoLinha::QTDE;
    else if (indice == "valorunit")
        numero = &TItemPedidoLinha::VALORUNIT;
    else if (indice == "desconto")
        numero = &TItemPedidoLinha::DESCONTO;
    else if (indice == "vr_desconto")
        numero = &TItemPedidoLinha::VR_DESCONTO;
    else if (indice == "produto_id")
        texto = &TItemPedidoLinha::PRODUTO_ID;
    else if (indice == "areferencia")
        texto = &TItemPedidoLinha::AREFERENCIA;
    else if (indice == "adescricao")
        texto = &TItemPedidoLinha::ADESCRICAO;
    else if (indice == "descr_servico")
        texto = &TItemPedidoLinha::DESCR_SERVICO;
    else if (indice == "aunidade")
        texto = &TItemPedidoLinha::AUNIDADE;
    else if (indice == "status")
        texto = &TItemPedidoLinha::STATUS;
    auto menor = [&](const TItemPedidoLinha* a, const TItemPedidoLinha* b) {
        if (texto) return a->*texto < b->*texto;
        if (numero) return a->*numero < b->*numero;
        return a->ITEM_ID < b->ITEM_ID;
    };
    std::stable_sort(itens.begin(), itens.end(), [&](const TItemPedidoLinha* a, const TItemPedidoLinha* b) {
        return desc ? menor(b, a) : menor(a, b);
    });
    return itens;
}

void TEditorPedido::ExcluirItemDaGrade(std::int32_t itemId) {
    auto* linha = documento_.LocalizarItem(itemId);
    if (!linha) return;
    if (linha->atual.ID_PEDIDO_ORIG) {
        ui::MostrarAviso("Não é possivel excluir um produto que pertenca a outro pedido!");
        return;
    }
    ExcluirItem(itemId);
}

int TEditorPedido::CorDaLinha(const TItemPedidoLinha& item) {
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

std::int32_t TEditorPedido::PrazoEntregaDigitado(const std::string& texto) {
    const std::string t = Trim(texto);
    if (t.empty()) return 0;
    // A number too long for any integer is out of the range as well.
    std::int64_t dias = -1;
    if (!rtl::TryStrToInt64(t, dias)) dias = -1;
    ValidarPrazoEntrega(dias);
    return static_cast<std::int32_t>(dias);
}

void TEditorPedido::DefinirPrazoEntrega(std::int32_t itemId, std::int32_t dias) {
    auto* linha = documento_.LocalizarItem(itemId);
    if (!linha) return;
    ValidarPrazoEntrega(dias);
    linha->atual.PRAZO_ENTREGA = dias;
    switch (dias) {
        case 0:
            linha->atual.DESC_PRAZO_ENTREGA = "Imediato";
            break;
        case 1:
            linha->atual.DESC_PRAZO_ENTREGA = "24 Horas";
            break;
        case 2:
            linha->atual.DESC_PRAZO_ENTREGA = "48 Horas";
            break;
        default:
            linha->atual.DESC_PRAZO_ENTREGA = std::to_string(dias) + " Dias";
    }
    GravarItem(*linha);
}

void TEditorPedido::DefinirPedidoCompraCliente(std::int32_t itemId, const std::string& numero,
                                               const std::string& item) {
    auto* linha = documento_.LocalizarItem(itemId);
    if (!linha) return;
    for (char c : numero)
        if (!(c == '-' || c == '.' || c == '/' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
              (c >= 'a' && c <= 'z')))
            throw core::EValidationError("Valor informado inválido. Só são permitidos números ou letras.");
    for (char c : item)
        if (c < '0' || c > '9') throw core::EValidationError("Valor informado inválido. Só serão permitidos números.");
    linha->atual.NUM_PED_CPR = numero;
    if (item.empty())
        linha->atual.NUM_IT_PED_CPR.reset();
    else
        linha->atual.NUM_IT_PED_CPR = std::stoi(item);
    GravarItem(*linha);
}

void TEditorPedido::SelecionarTabelaPrecos() {
    if (!ambiente_.parametros.usaTabelaPrecos) return;
    if (documento_.TemItens())
        throw core::EOperationError("Não é possível selecionar uma tabela de preços se a venda estiver em andamento.");
    int ordinal = estado.FTabelaPreco;
    if (dialogos.selecionarTabelaPrecos && dialogos.selecionarTabelaPrecos(ordinal)) estado.FTabelaPreco = ordinal;
    MostrarTabelaPreco(estado.FTabelaPreco);
    documento_.Cabecalho().COD_TABELA_PRECO =
        brevanto::TabelaPrecoToStr(static_cast<brevanto::TTabelaPreco>(estado.FTabelaPreco));
    documento_.EditarCabecalho();
}

void TEditorPedido::AtualizarPoliticaPrecos() {
    const TParametrosPedido& par = ambiente_.parametros;
    // Everything the walk changes, so that a failure on one row undoes it all.
    const std::vector<TDocumentoPedido::TLinhaItem> itensAntes = documento_.LinhasItens();
    const TLinha<TPedidoCabecalho> cabecalhoAntes = documento_.LinhaCabecalho();
    const bool edicaoAntes = documento_.CabecalhoEmEdicao();
    const int tabelaAntes = estado.FTabelaPreco;
    estado.FAtualizandoPrecos = true;
    try {
        if (par.usaTabelaPrecos) {
            int ordinal = estado.FTabelaPreco;
            if (dialogos.selecionarTabelaPrecos && dialogos.selecionarTabelaPrecos(ordinal))
                estado.FTabelaPreco = ordinal;
            else
                estado.FTabelaPreco = 1;
            documento_.EditarCabecalho();
            documento_.Cabecalho().COD_TABELA_PRECO =
                brevanto::TabelaPrecoToStr(static_cast<brevanto::TTabelaPreco>(estado.FTabelaPreco));
        }
        for (auto& linha : documento_.LinhasItens()) {
            if (linha.Excluida()) continue;
            TItemPedidoLinha& i = linha.atual;
            auto produto = ambiente_.produtos->Abrir(i.PRODUTO_ID);
            if (!produto) throw app::ERecNotFoundError(rtl::Format("Produto não cadastrado. Código: %s", i.PRODUTO_ID));
            if (produto->IsServico()) continue;
            long double p;
            if (par.usaTabelaPrecos) {
                p = produto->GetPreco(estado.FTabelaPreco);
            } else {
                int ordinal = -1;
                p = PrecoDoProduto(*produto, i.QTDE, false, ordinal);
            }
            i.VALORUNIT = static_cast<double>(p);
            i.DESCONTO = 0;
            CalcularValorDescontoItem(i);
            linha.MarcarAlterada();
        }
    } catch (...) {
        documento_.LinhasItens() = itensAntes;
        documento_.LinhaCabecalho() = cabecalhoAntes;
        if (!edicaoAntes && documento_.CabecalhoEmEdicao()) {
            // The header goes back as it was; its edit mode stays (harmless).
        }
        estado.FTabelaPreco = tabelaAntes;
        estado.FAtualizandoPrecos = false;
        throw;
    }
    estado.FAtualizandoPrecos = false;
    AtualizarTotais();
    if (!estado.FMesclando && !AtualizacaoSuspensa()) Salvar();
    LimparEntradaItem();
}

// ---- item cancellation --------------------------------------------------------------------

void TEditorPedido::VerificarUltimoItemAtivo() const {
    int regulares = 0;
    for (const auto& l : documento_.LinhasItens())
        if (!l.Excluida() && l.atual.STATUS == "E") ++regulares;
    if (regulares == 1) throw core::EOperacaoInvalida("Não é possível cancelar todos os itens do PV/DAV.");
}

void TEditorPedido::CancelarItem() {
    if (!documento_.TemItens()) {
        ui::ShowMessageBox("Não há itens no pedido", "Cancelar item", ui::MsgIcon::Information, ui::mbOk);
        rtl::Abort();
    }
    if (documento_.SomenteLeitura()) {
        ui::ShowMessageBox("Não é possível executar operação. O pedido encontra-se como [Somente Leitura]",
                           "Cancelar item", ui::MsgIcon::Information, ui::mbOk);
        rtl::Abort();
    }
    ExecutarCancelamento(
        "P_CANC_IT_PEDI",
        "Você não tem permissão para cancelar item do pedido. \r\nPara continuar, solicite a autorização",
        !politica_->Orcamento(), true);
}

void TEditorPedido::CancelarItemSemConferencia() {
    ExecutarCancelamento("P_CAN_IT_PED_SC",
                         "Você não tem permissão para cancelar item do pedido sem conferência. \r\nPara continuar, "
                         "digite as credenciais de quem tenha",
                         true, false);
}

void TEditorPedido::ExecutarCancelamento(const std::string& chave, const std::string& mensagem, bool exigeDireito,
                                         bool comConferencia) {
    VerificarUltimoItemAtivo();
    auto& autorizacoes = *ambiente_.autorizacoes;
    if (exigeDireito && !autorizacoes.TemPermissao(chave) && !autorizacoes.Autorizar(chave, mensagem))
        throw core::ESecurityError("Acesso negado");
    std::string novoStatus = "C";
    if (comConferencia && ambiente_.parametros.usaConferenciaWms && !estado.FNovoDocumento && !politica_->Orcamento())
        novoStatus = "F";
    const bool exigirMotivo = !politica_->Orcamento() && !ambiente_.parametros.permitirCancelarItemSemMotivo;
    std::int32_t item = 0;
    std::string motivo;
    if (!dialogos.cancelarItem || !dialogos.cancelarItem(item, motivo, estado.FUltimoItem, exigirMotivo)) return;
    auto* linha = documento_.LocalizarItem(item);
    if (!linha) throw app::ERecNotFoundError(rtl::Format("Erro: O item (%.4d) informado não foi localizado.", item));
    if (linha->atual.STATUS == "C")
        throw core::EOperacaoInvalida(rtl::Format("Erro: O item (%.4d) informado já está cancelado.", item));
    if (linha->atual.STATUS == "F" && novoStatus == "F")
        throw core::EOperacaoInvalida(
            rtl::Format("Erro: O item (%.4d) informado já está aguardando conferência.", item));
    linha->atual.STATUS = novoStatus;
    linha->atual.DESC_STATUS = novoStatus == "C" ? "Cancelado" : "Ag. Conferência de Entrada";
    linha->atual.MOTIVO_CANCELAMENTO = motivo;
    GravarItem(*linha);
    if (ambiente_.verificarSituacaoCliente) ambiente_.verificarSituacaoCliente();
}

}  // namespace roderad
