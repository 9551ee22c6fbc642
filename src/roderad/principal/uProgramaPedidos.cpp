// Connects the order windows to the running program.
#include "brevanto/dmConnection.h"
#include "brevanto/dmUsuarios.h"
#include "brevanto/uAmbientePedidos.h"
#include "brevanto/uConfig.h"
#include "brevanto/uRendivaServicosIntf.h"
#include "brevanto/uRomaneioSeparacaoIntf.h"
#include "roderad/documentos/uSaidaDocumentosRoderad.h"
#include "roderad/pedido/uCabecalhoPedido.h"
#include "roderad/pedido/uConferenciaWmsPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uEnvioEmailPedido.h"
#include "roderad/pedido/uFinalizacaoPedido.h"

#include "uProgramaPedidos.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSettings>
#include <memory>
#include <optional>
#include <string>

#include "fmListaRoderad.h"
#include "fmMain.h"
#include "forms/fmDlgPesquisaProduto.h"
#include "ov_api/uExceptions.h"
#include "roderad/documentos/uRomaneioSeparacao.h"
#include "roderad/janela/fmDlgAprovarOrcamento.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/janela/uEntregaPedidoQt.h"
#include "roderad/janela/uJanelaPedido.h"
#include "roderad/relatorios/qrAuditoria.h"
#include "roderad/relatorios/qrReservasPorPedidoDeVenda.h"
#include "roderad/relatorios/qrRoderadHist.h"
#include "rtl/Exceptions.h"
#include "ui/StatusWindow.h"

namespace roderad {

namespace {

// The WMS operations with the company's WMS server, their progress in the
// status window.
TAmbienteConferenciaWms AmbienteWms(const TContextoPrograma& contexto) {
    TAmbienteConferenciaWms a;
    a.conexao = contexto.conexao;
    a.endPointWms = brevanto::ambiente::EndPointWms();
    a.apiKeyWms = brevanto::ambiente::ApiKeyWms();
    if (contexto.limiteEtapaWmsMs > 0) a.limiteEtapaMs = contexto.limiteEtapaWmsMs;
    auto janela = std::make_shared<ui::IStatusWindow*>(nullptr);
    a.abrirProgresso = [janela](const std::string& mensagem) {
        ui::FecharStatus(*janela);
        *janela = ui::ExibirStatus(mensagem);
    };
    a.fecharProgresso = [janela] {
        ui::FecharStatus(*janela);
        *janela = nullptr;
    };
    a.mostrarProgresso = [janela](const std::string& mensagem) {
        if (*janela) (*janela)->SetMensagem(mensagem);
    };
    return a;
}

// The quote's hand-off to the delivery platform, on the connection's default
// session, with its progress in the status window "Enviando a entrega...";
// true with the platform's transaction number when it took the quote.
bool EnviarOrcamentoRendiva(brevanto::TConnection& conexao, std::int32_t pedidoId, std::int64_t& transacao) {
    auto servico = brevanto::CriarRendivaServicos(conexao.SessaoPadrao());
    ui::IStatusWindow* janela = ui::ExibirStatus("Enviando a entrega...", true, 100);
    struct TFechar {
        ui::IStatusWindow* janela;
        ~TFechar() { ui::FecharStatus(janela); }
    } fechar{janela};
    servico->SetOnMensagem([janela](const std::string& texto) {
        if (janela) janela->SetMensagem(texto);
    });
    return servico->EnviarEntrega(pedidoId, transacao);
}

// One finalisation's surroundings: the context's connection, the editor's
// own save, the program's document output, a WMS goods checking, the delivery
// steps and, in exchange mode, the exchange-credit write-off.
TAmbienteFinalizacao AmbienteFinalizacao(const TContextoPrograma& contexto,
                                         const std::shared_ptr<ISaidaDocumentosPedido>& saida,
                                         TConferenciaWmsPedido& conferencia, TEditorPedido& editor, bool modoTroca) {
    TAmbienteFinalizacao a;
    a.conexao = contexto.conexao;
    a.saida = saida;
    a.conferenciaWms = &conferencia;
    if (modoTroca && a.conexao)
        a.baixarCreditoTroca = [conexao = a.conexao](std::int32_t cliente,
                                                     double valor) -> std::function<void(db::Transaction&)> {
            if (!ConfirmarBaixaCreditoTroca(conexao->Database(), conexao->Transaction(), true, cliente, valor))
                return {};
            return [conexao, cliente](db::Transaction& tx) { BaixarCreditoTroca(conexao->Database(), tx, cliente); };
        };
    // The intermediary check before the order is written, and the hand-off of
    // an own delivery to the delivery platform after.
    if (a.conexao) LigarEntregaNaFinalizacao(a, editor, *a.conexao);
    return a;
}

}  // namespace

void InstalarPedidosPrograma(TfrmMain& principal, const TContextoPrograma& contexto, bool modoTroca) {
    RegistrarRomaneioSeparacao(contexto);
    auto saida = std::make_shared<TSaidaDocumentosRoderad>(contexto);

    // The order lists' row actions that live in other units.
    TServicosLista servicos;
    servicos.romaneio = [](std::int32_t pedidoId, bool todosItens) {
        brevanto::ImprimirRomaneioSeparacao(pedidoId, todosItens);
    };
    servicos.historico = [contexto](std::int32_t pedidoId) {
        TqrRoderadHist::ExecutarPorId(TAmbienteRelatorio::Padrao(contexto), pedidoId);
    };
    const bool reservarNoSalvar = contexto.config && contexto.config->ReservarPedidoNoSalvar();
    servicos.reservas = [contexto, reservarNoSalvar](std::int32_t pedidoId) {
        TqrReservasPorPedidoDeVenda::Executar(TAmbienteRelatorio::Padrao(contexto), pedidoId, reservarNoSalvar);
    };
    servicos.aprovarOrcamento = [contexto](std::int32_t pedidoId) {
        TfrmDlgAprovarOrcamento::ExecutarPorId(contexto, pedidoId);
    };
    // The list's e-mail cell refuses what the order window refuses (an
    // approved quote, a cancelled order), as the order is stored now.
    servicos.enviarEmail = [saida, contexto](std::int32_t pedidoId) {
        if (contexto.conexao) RecusarSaidaDocumento(*contexto.conexao, pedidoId, brevanto::TEtapaPedido::EnviarEmail);
        EnviarPedidoPorEmail(*saida, pedidoId);
    };

    TAmbienteJanelaPedido a;
    a.config = LerConfigFormularios(contexto);
    if (contexto.config) a.tabEnter = contexto.config->TabEnter();
    a.usuarioSupervisor = contexto.usuarios && contexto.usuarios->GetLSupervisor();
    QPointer<TfrmMain> janelaPrincipal(&principal);
    // An order window opens maximised in the main window's area, with the
    // program's order picture as its icon.
    a.mostrarJanela = [janelaPrincipal](QWidget* janela) {
        if (!janelaPrincipal) {
            janela->showMaximized();
            return;
        }
        QMdiSubWindow* sub = janelaPrincipal->AdicionarJanela(janela);
        if (!sub) return;
        if (!janela->windowIcon().isNull()) sub->setWindowIcon(janela->windowIcon());
        sub->showMaximized();
    };
    a.criarFinalizacao = [contexto, saida, modoTroca](TEditorPedido& editor,
                                                      std::function<void(TEditorPedido&)> aposFinalizarDocumento) {
        // The WMS goods checking the order is handed to lives as long as the
        // finalisation that hands it over.
        struct TFinalizacaoPrograma {
            explicit TFinalizacaoPrograma(TAmbienteConferenciaWms wms) : conferencia(std::move(wms)) {}
            TConferenciaWmsPedido conferencia;
            std::optional<TFinalizacaoPedido> finalizacao;
        };
        auto p = std::make_shared<TFinalizacaoPrograma>(AmbienteWms(contexto));
        TAmbienteFinalizacao f = AmbienteFinalizacao(contexto, saida, p->conferencia, editor, modoTroca);
        f.aposFinalizarDocumento = std::move(aposFinalizarDocumento);
        p->finalizacao.emplace(editor, std::move(f));
        return std::shared_ptr<TFinalizacaoPedido>(p, &*p->finalizacao);
    };
    a.imprimir = [contexto, saida, modoTroca](TEditorPedido& editor, const std::string&) {
        TConferenciaWmsPedido conferencia(AmbienteWms(contexto));
        TFinalizacaoPedido(editor, AmbienteFinalizacao(contexto, saida, conferencia, editor, modoTroca)).Imprimir();
    };
    a.imprimirRomaneio = [](std::int32_t pedidoId, bool completo) {
        brevanto::ImprimirRomaneioSeparacao(pedidoId, completo);
    };
    // "Sep. Merc." finalises an order in progress like "Finaliza (F8)" (the
    // form's check of the header included) and prints the complete picking list.
    a.separarMercadorias = [contexto, saida, modoTroca](TEditorPedido& editor, const TFormularioPedido& formulario) {
        TConferenciaWmsPedido conferencia(AmbienteWms(contexto));
        TAmbienteFinalizacao f = AmbienteFinalizacao(contexto, saida, conferencia, editor, modoTroca);
        f.antesGravarCabecalho = [&editor, &formulario] {
            formulario.AntesGravarCabecalho(editor.Documento().Cabecalho(), editor.Estado().FFechando);
        };
        TFinalizacaoPedido(editor, std::move(f)).SepararMercadorias();
    };
    a.imprimirRomaneioPedido = [contexto, saida, modoTroca](TEditorPedido& editor, bool completo) {
        TConferenciaWmsPedido conferencia(AmbienteWms(contexto));
        TFinalizacaoPedido(editor, AmbienteFinalizacao(contexto, saida, conferencia, editor, modoTroca))
            .ImprimirRomaneio(completo);
    };
    a.enviarRendiva = [conexao = contexto.conexao](std::int32_t pedidoId, std::int64_t& transacao) {
        if (!conexao) throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
        return EnviarOrcamentoRendiva(*conexao, pedidoId, transacao);
    };
    // "Abrir (F11)" shows the DAV list as the main window's entry does; the
    // window has checked the right already, so nothing is asked twice.
    a.abrirListaDAV = [contexto, janelaPrincipal, servicos] {
        bool somenteLeitura = false;
        const std::int32_t id = SelecionarPedido(contexto, 'V', somenteLeitura, servicos);
        if (id != 0 && janelaPrincipal) janelaPrincipal->AbrirPedidoNaJanela('V', id, somenteLeitura);
    };
    a.criarConferenciaWms = [contexto] { return std::make_shared<TConferenciaWmsPedido>(AmbienteWms(contexto)); };
    if (contexto.config) a.codIdentServidorFotos = contexto.config->CodIdentServidorFotos();
    // The instalment-entry mode is kept per user ("TipoLancamentoCheques" in
    // the user's own settings of the program), read when a window opens and
    // written when it closes.
    a.lerTipoLancamentoCheques = [] {
        return QSettings("Ostravel", "Roderad").value("TipoLancamentoCheques", 0).toInt();
    };
    a.gravarTipoLancamentoCheques = [](int modo) {
        QSettings("Ostravel", "Roderad").setValue("TipoLancamentoCheques", modo);
    };
    a.enviarEmail = [contexto, saida, modoTroca](TEditorPedido& editor) {
        TConferenciaWmsPedido conferencia(AmbienteWms(contexto));
        TFinalizacaoPedido(editor, AmbienteFinalizacao(contexto, saida, conferencia, editor, modoTroca)).EnviarEmail();
    };
    // The order windows' surroundings, built once here and kept by the main
    // window's ways of opening them.
    auto programa = std::make_shared<TJanelasPedidoPrograma>(contexto, std::move(a));

    TJanelasPedido janelas;
    janelas.novo = [programa](char tipo, bool garantia) { programa->AbrirNovo(std::string(1, tipo), garantia); };
    janelas.abrir = [programa](char, std::int32_t id, bool somenteLeitura) { programa->Abrir(id, somenteLeitura); };
    principal.SetPedidos({std::move(janelas), std::move(servicos)});

    // The product search's "Auditoria".
    forms::SetAuditoriaEstoque([contexto](const std::string& codProduto, const std::string& codEmpresa) {
        ExibirAuditoriaEstoque(TAmbienteRelatorio::Padrao(contexto), codProduto, codEmpresa);
    });
}

}  // namespace roderad
