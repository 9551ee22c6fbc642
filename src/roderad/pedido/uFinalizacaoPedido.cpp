#include "uFinalizacaoPedido.h"

#include <cmath>
#include <utility>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/dmConnection.h"
#include "brevanto/uPortaoPedido.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "ov_api/uExceptions.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uAprovarOrcamento.h"
#include "uConferenciaWmsPedido.h"
#include "uEditorPedido.h"
#include "uEnvioEmailPedido.h"
#include "uFabricaPedidos.h"
#include "uSalvamentoPedido.h"
#include "uServicosExternosPedido.h"
#include "ui/DialogService.h"

namespace roderad {

namespace {

constexpr double kTolFinalizacaoPedido = 0.0001;

// The statuses that forbid changing an order.
void RecusarStatus(const std::string& status) {
    if (status == "C") throw core::EValidationError("Não é possível alterar um pedido já cancelado");
    if (status == "B") throw core::EValidationError("Não é possível alterar um pedido que não esteja em aberto");
    if (status == "X") throw core::EValidationError("O pedido está sendo baixado no caixa neste momento");
}

}  // namespace

TFinalizacaoPedido::TFinalizacaoPedido(TEditorPedido& editor, TAmbienteFinalizacao ambiente)
    : editor_(editor), ambiente_(std::move(ambiente)) {
    if (!ambiente_.salvamento)
        ambiente_.salvamento = std::dynamic_pointer_cast<TSalvamentoPedido>(editor_.Ambiente().salvamento);
}

TFinalizacaoPedido::~TFinalizacaoPedido() = default;

std::int32_t TFinalizacaoPedido::IdPedido() const { return editor_.Documento().Cabecalho().ID.value_or(0); }

std::string TFinalizacaoPedido::StatusAtual() const {
    const TPedidoCabecalho& c = editor_.Documento().Cabecalho();
    if (!c.ID || !ambiente_.conexao) return c.STATUS;
    db::Statement& st = db::Open(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(),
                                 "select status from pedidos where id = :id ", {{"id", *c.ID}});
    std::string status = c.STATUS;
    if (st.Fetch()) {
        const rtl::Variant v = st.Value(0);
        status = v.IsNull() ? std::string() : v.AsString();
    }
    st.Close();
    return status;
}

std::string TFinalizacaoPedido::DefinirStatusFinalizacao() const {
    const std::string tipo = editor_.Formulario().Tipo();
    if (tipo == "V" || tipo == "T") return editor_.Parametros().controlaSeparacao ? "S" : "P";
    // An approved quote keeps "D": the status stored, never the one the window read.
    if (tipo == "O") return StatusAtual() == "D" ? "D" : "P";
    return "P";
}

bool TFinalizacaoPedido::ConfirmarFinalizacao() {
    if (editor_.Formulario().Orcamento())
        return ui::ConfirmarSimNao("Confirma o fechamento da janela de lançamento de orçamento?", "Salvar orçamento");
    return ui::ConfirmarSimNao("Confirma o fechamento da janela de lançamento de pedido?", "Finalizar Pedido");
}

bool TFinalizacaoPedido::Finalizar() {
    TDocumentoPedido& documento = editor_.Documento();
    TPedidoCabecalho& c = documento.Cabecalho();
    const TParametrosPedido& p = editor_.Parametros();
    FSemFinalizarAoFechar = false;
    if (!ambiente_.conexao || !ambiente_.salvamento)
        throw core::EOperationError("Finalização do pedido sem conexão com o banco de dados");
    // 1. The status gate.
    if (editor_.PodeAlterar()) {
        RecusarStatus(StatusAtual());
    } else {
        if (editor_.Estado().FFechando) return false;
        if (c.ID) {
            RecusarStatus(StatusAtual());
            return false;
        }
    }
    // The totals the finalisation stores, computed again now: a change to an
    // amount the clerk or a supervisor gave (a reopened order's surcharge,
    // which its method's interest takes the place of) is said before any
    // check weighs the payments against them and before anything is written.
    editor_.RecalcularTotais(editor_.Formulario().Orcamento() ? "a finalização do orçamento"
                                                              : "a finalização do pedido");
    // 2. Personalization 17's warranty check shows its own message.
    if (p.codCliente == 17 &&
        !TSalvamentoPedido::VerificarGarantia(editor_, ambiente_.conexao->Database(), ambiente_.conexao->Transaction()))
        return false;
    // 3.
    if (!documento.SomenteLeitura())
        TSalvamentoPedido::Validar(editor_, ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), true);
    // While the window closes, an order whose payments do not add up is not
    // finalised, and the window closes: an open order stays open, saying so,
    // for its instalments to be made; an order stored finalised stays as
    // stored (what this window changed of its payments was dropped or
    // reopened it when saved).
    if (editor_.Estado().FFechando && TSalvamentoPedido::StatusFinalizado(DefinirStatusFinalizacao())) {
        if (const auto divergencia =
                TSalvamentoPedido::DivergenciaPagamentos(editor_, editor_.Totais().Painel().valorLiquido)) {
            if (!TSalvamentoPedido::StatusFinalizado(StatusAtual()))
                ui::ShowMessageBox(
                    rtl::Format("%s Nº %.6d não foi finalizado e ficou em aberto: %s",
                                std::string(editor_.Formulario().Orcamento() ? "O orçamento" : "O pedido"), c.NUMERO,
                                *divergencia),
                    "Fechar", ui::MsgIcon::Warning, ui::mbOk);
            FSemFinalizarAoFechar = true;
            return false;
        }
    }
    // 4. The average term against the payment method's maximum (a cash
    // method keeps no instalments to weigh).
    if (const auto& forma = editor_.FormaPgto();
        forma && !editor_.PagamentoAVista() &&
        editor_.Parcelas().PrazoMedio() - forma->prazoMedMax > kTolFinalizacaoPedido) {
        std::string nome;
        if (!editor_.Ambiente().autorizacoes ||
            !SolicitarSenhaSupervisor(*editor_.Ambiente().autorizacoes,
                                      "Prazo médio acima do máximo da forma de pagamento", nome))
            throw core::EValidationError("Prazo médio não autorizado");
        editor_.LogSysTemp().Adicionar(
            "PrazoMedio", rtl::Format("Opção (Prazo Médio): prazo maior que o permitido autorizado por: (%s)", nome));
    }
    // 5. The instalments and the down payment against the net total.
    if (p.codCliente != 1 && p.codCliente != 7 && editor_.Pedido().GetCodigoFormaPgto() != "00") {
        const double parcelas = editor_.Parcelas().TotalParcelas();
        if (parcelas + c.NVALOR_ENT - editor_.Totais().Painel().valorLiquido > kTolFinalizacaoPedido) {
            if (std::fabs(parcelas) > kTolFinalizacaoPedido)
                throw core::EValidationError(
                    "O valor das parcelas mais o valor da entrada não estão conferindo com o "
                    "valor total do pedido");
            if (!ui::ConfirmarSimNao("Atenção! O valor das parcelas mais o valor da entrada não estão conferindo com "
                                     "o valor total do pedido. Confirma?",
                                     "Finalizar"))
                return false;
        }
    }
    // What the user had, given back when the apply fails.
    const TLinha<TPedidoCabecalho> cabecalhoAntes = documento.LinhaCabecalho();
    const std::vector<TDocumentoPedido::TLinhaParcela> parcelasAntes = documento.LinhasParcelas();
    // 6.
    editor_.Foco() = TCampoPedido::CodigoProduto;
    documento.EditarCabecalho();
    try {
        // 7. A cash payment method leaves no instalments.
        if (editor_.PagamentoAVista()) documento.ExcluirParcelas();
        // 8.
        if (ambiente_.verificarIntermediador) ambiente_.verificarIntermediador();
        // 9.
        TSalvamentoPedido::PrepararCabecalho(editor_, true);
        c.STATUS = DefinirStatusFinalizacao();
        c.MODIFY += 1;
        if (ambiente_.antesGravarCabecalho) ambiente_.antesGravarCabecalho();
        // The exchange credit is asked here, while nothing is locked or
        // written; its write-off goes with the finalisation's rows.
        std::function<void(db::Transaction&)> baixarCreditoTroca;
        if (ambiente_.baixarCreditoTroca && c.CLIENTE_ID)
            baixarCreditoTroca = ambiente_.baixarCreditoTroca(*c.CLIENTE_ID, c.NVALORCREDITO);
        // 10.
        ambiente_.salvamento->AplicarFinalizacao(editor_, [&](db::Transaction& tx) {
            // The gate, on the stored row this transaction holds now.
            if (c.ID)
                brevanto::ExigirEtapa(brevanto::TEtapaPedido::Finalizar, *c.ID, ambiente_.conexao->Database(), tx);
            if (baixarCreditoTroca) baixarCreditoTroca(tx);
        });
    } catch (...) {
        const std::optional<std::int32_t> id = c.ID;
        const std::int32_t numero = c.NUMERO;
        documento.LinhaCabecalho() = cabecalhoAntes;
        documento.LinhasParcelas() = parcelasAntes;
        // The save gave the document back its id and number as they were.
        c.ID = id;
        c.NUMERO = numero;
        throw;
    }
    // The finalisation is committed: later saves of this window say so, even
    // when a step after it fails.
    editor_.Estado().FFinalizado = true;
    AposFinalizar();
    return true;
}

bool TFinalizacaoPedido::FecharAposFinalizar() const {
    return !editor_.Estado().FFechando && !FFinalizandoParaRomaneio;
}

void TFinalizacaoPedido::AposFinalizar() {
    const TParametrosPedido& p = editor_.Parametros();
    const TPedidoCabecalho& c = editor_.Documento().Cabecalho();
    const std::string tipo = editor_.Formulario().Tipo();
    // The DAV and the pre-sale hand the order to the outside services.
    // Each service is asked whatever the other answered; one box tells the
    // clerk what was done and what is to be done again from the order list.
    if (tipo == "V" || tipo == "P") {
        std::vector<TPassoExterno> passos;
        std::int64_t transacao = 0;
        const bool wms = p.usaConferenciaWms && !editor_.Formulario().Orcamento() && ambiente_.conferenciaWms;
        if (wms)
            passos.push_back(ExecutarPassoExterno(kServicoWms, [&] {
                ambiente_.conferenciaWms->EnviarParaConferenciaWms(IdPedido());
                return std::string("Pedido enviado para a conferência.");
            }));
        if (p.temIntegracaoRendiva && c.TIPO_ENTREGA == "E" && ambiente_.enviarEntregaPlataforma)
            passos.push_back(ExecutarPassoExterno(kServicoPlataforma, [&] {
                if (!ambiente_.enviarEntregaPlataforma(IdPedido(), transacao))
                    throw core::EOperationError("A plataforma não confirmou o recebimento da entrega.");
                return rtl::Format("Entrega enviada. Transação No.: %d", transacao);
            }));
        if (!TodosFeitos(passos))
            InformarPassosExternos(
                "Serviços externos", rtl::Format("O pedido Nº %.6d foi finalizado.", c.NUMERO), passos,
                "O que não foi feito pode ser feito novamente na lista de pedidos: \"Enviar para plataforma "
                "Rendiva\" e \"Processar Conferências de Entrada\".");
        else if (transacao != 0)
            ui::ShowMessageBox(rtl::Format("Operação realizada com sucesso. Transação No.: %d", transacao),
                               "Controle de entregas", ui::MsgIcon::Information, ui::mbOk);
    }
    if (!FFinalizandoParaRomaneio && ambiente_.aposFinalizarDocumento) ambiente_.aposFinalizarDocumento(editor_);
}

namespace {

// An approved quote became a DAV or pre-sale, which is the document printed
// and sent from then on: refused in words naming it.
void RecusarOrcamentoAprovado(brevanto::TConnection& conexao, std::int32_t id) {
    db::Statement& st = db::Open(conexao.Database(), conexao.Transaction(),
                                 "select tipo, status, numero from pedidos where id = :id", {{"id", id}});
    std::string tipo, status;
    std::int32_t numero = 0;
    if (st.Fetch()) {
        tipo = rtl::Trim(st.AsString(0));
        status = rtl::Trim(st.AsString(1));
        numero = st.AsInteger(2);
    }
    st.Close();
    if (tipo != "O" || status != "D") return;
    const std::string recusa = rtl::Format("O orçamento Nº %.6d já foi aprovado", numero);
    std::string pedido;
    if (const std::optional<TPedidoDoOrcamento> p = PedidoGerado(conexao.Database(), conexao.Transaction(), id))
        pedido = brevanto::TBaseRoderad::SiglaDoTipo(p->tipo) + rtl::Format(" Nº %.6d", p->numero);
    if (pedido.empty())
        throw core::EValidationError(recusa + ". Um orçamento aprovado não é impresso nem enviado por e-mail.");
    throw core::EValidationError(recusa + " e gerou o " + pedido +
                                 ". Um orçamento aprovado não é impresso nem enviado por e-mail: use o " + pedido +
                                 ".");
}

}  // namespace

void RecusarSaidaDocumento(brevanto::TConnection& conexao, std::int32_t id, brevanto::TEtapaPedido etapa) {
    RecusarOrcamentoAprovado(conexao, id);
    brevanto::ConsultarEtapa(etapa, id, conexao.Database(), conexao.Transaction());
}

namespace {

void VerificarDAVFinalizado(brevanto::TConnection& conexao, std::int32_t id, brevanto::TEtapaPedido etapa) {
    RecusarSaidaDocumento(conexao, id, etapa);
    const rtl::Variant n = db::ReadValue(conexao.Database(), conexao.Transaction(),
                                         "select count(*) from pedidos where id = :id \r\n"
                                         "and status in ('B','P','U','E','T','N')",
                                         {{"id", id}});
    if (n.IsNull() || n.AsInteger() <= 0)
        throw core::EValidationError("Não é possível realizar operação se o DAV não tiver finalizado");
}

}  // namespace

void TFinalizacaoPedido::Imprimir() {
    if (!ambiente_.conexao || !ambiente_.saida) throw core::EOperationError("Impressão do pedido não disponível");
    const std::int32_t id = IdPedido();
    VerificarDAVFinalizado(*ambiente_.conexao, id, brevanto::TEtapaPedido::Imprimir);
    editor_.Pedido().SetImprimindo(true);
    bool impresso = false;
    try {
        impresso = ambiente_.saida->Imprimir(editor_);
    } catch (...) {
        editor_.Pedido().SetImprimindo(false);
        throw;
    }
    editor_.Pedido().SetImprimindo(false);
    // A print that did not happen leaves the order as it was.
    if (impresso) MarcarImpresso(id);
}

void TFinalizacaoPedido::MarcarImpresso(std::int32_t pedidoId) {
    db::Transaction& tx = ambiente_.conexao->Transaction();
    try {
        // The print is recorded on what the order is now, under its lock.
        brevanto::ExigirEtapa(brevanto::TEtapaPedido::Imprimir, pedidoId, ambiente_.conexao->Database(), tx);
        db::Run(ambiente_.conexao->Database(), tx, "update pedidos set limpresso = 'T' where id = :id",
                {{"id", pedidoId}});
        brevanto::TBaseRoderad::RegistrarHistorico(true, editor_.Documento().Cabecalho().TIPO, pedidoId,
                                                   "PEDIDO IMPRESSO", std::string(), editor_.Ambiente().usuarioCodigo,
                                                   ambiente_.conexao->Database(), tx);
        tx.CommitRetaining();
    } catch (...) {
        try {
            tx.RollbackRetaining();
        } catch (...) {
        }
        throw;
    }
    editor_.Documento().Cabecalho().LIMPRESSO.assign(1, 'T');
}

void TFinalizacaoPedido::ImprimirRomaneio(bool completo) {
    try {
        if (!ambiente_.saida) throw core::EOperationError("Impressão do romaneio não disponível");
        ambiente_.saida->ImprimirRomaneio(IdPedido(), completo);
    } catch (const rtl::EAbort&) {
    } catch (const std::exception& e) {
        ui::ShowExceptionBox(e);
    }
    if (ambiente_.aposImprimirRomaneio) ambiente_.aposImprimirRomaneio();
}

void TFinalizacaoPedido::SepararMercadorias() {
    if (!editor_.Estado().FFinalizado && !editor_.Documento().SomenteLeitura()) {
        if (ui::ShowMessageBox("Não é possível imprimir o romaneio de separação de um pedido em andamento. Deseja "
                               "finalizá-lo agora?",
                               "Romaneio de separação", ui::MsgIcon::Question, ui::mbYesNo, ui::mrNo) != ui::mrYes) {
            // No (the default, Enter's answer) is said, so it never reads as a key that did nothing.
            ui::ShowMessageBox(
                "O romaneio de separação não foi impresso: o pedido continua em andamento. Para "
                "imprimi-lo, finalize o pedido.",
                "Romaneio de separação", ui::MsgIcon::Information, ui::mbOk);
            rtl::Abort();
        }
        FFinalizandoParaRomaneio = true;
        try {
            Finalizar();
        } catch (...) {
            FFinalizandoParaRomaneio = false;
            throw;
        }
        FFinalizandoParaRomaneio = false;
    }
    ImprimirRomaneio(true);
}

bool TFinalizacaoPedido::TemItensSemRomaneio() {
    db::Statement& st = db::Open(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(),
                                 "select i.datainclusao, p.dh_ult_imp_rom "
                                 "from pedidos p inner join itemspedido i on (p.id = i.pedido_id) where id = :id",
                                 {{"id", IdPedido()}});
    bool r = false;
    while (!r && st.Fetch()) {
        // An empty time counts as the earliest possible.
        const rtl::Variant inclusao = st.Value(0);
        const rtl::Variant impressao = st.Value(1);
        const double i = inclusao.IsNull() ? -1e300 : static_cast<double>(inclusao.AsDateTime());
        const double u = impressao.IsNull() ? -1e300 : static_cast<double>(impressao.AsDateTime());
        r = !(u >= i);
    }
    st.Close();
    return r;
}

void TFinalizacaoPedido::EnviarEmail() {
    if (!ambiente_.conexao || !ambiente_.saida) throw core::EOperationError("Envio por e-mail não disponível");
    const std::int32_t id = IdPedido();
    VerificarDAVFinalizado(*ambiente_.conexao, id, brevanto::TEtapaPedido::EnviarEmail);
    // The order is finished: its instalments are sent as they were stored.
    EnviarPedidoPorEmail(*ambiente_.saida, id, editor_.Documento().Cabecalho().TIPO);
}

}  // namespace roderad
