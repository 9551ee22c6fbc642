/*
 * Gives the widget-free delivery code its screens and its connection. A progress window is wrapped
 * in an object whose lifetime is the window's, and the finalisation receives callbacks that use it
 * while handing over a delivery. A separate step completes the delivery pages' environment with
 * company data, searches and permissions, leaving alone what was already given.
 */
#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/dmUsuarios.h"
#include "brevanto/uAmbientePedidos.h"
#include "brevanto/uRendivaServicosIntf.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uFinalizacaoPedido.h"

#include "uEntregaPedidoQt.h"

#include "fmDlgShowInfo.h"
#include "forms/fmDlgPesquisaForn.h"
#include "forms/fmDlgStatus.h"
#include "ov_api/uBundle.h"
#include "ov_api/uPermissoes.h"
#include "uAmbienteEntregaPedido.h"

namespace roderad {
namespace {

// Ties the window to the object's lifetime, so it also closes when an exception ends the hand-off.
class TJanelaProgressoQt final : public IJanelaProgresso {
public:
    explicit TJanelaProgressoQt(const std::string& mensagem)
        : janela_(forms::TfrmDlgStatus::Exibir(mensagem, true, 100)) {}
    ~TJanelaProgressoQt() override { forms::TfrmDlgStatus::Fechar(janela_); }
    // Not copyable: two copies would each close the same window.
    TJanelaProgressoQt(const TJanelaProgressoQt&) = delete;
    TJanelaProgressoQt& operator=(const TJanelaProgressoQt&) = delete;
    void Mensagem(const std::string& texto) override {
        if (janela_) janela_->SetMensagem(texto);
    }
    forms::TfrmDlgStatus* janela_;
};

}  // namespace

std::unique_ptr<IJanelaProgresso> AbrirJanelaProgresso(const std::string& mensagem) {
    return std::make_unique<TJanelaProgressoQt>(mensagem);
}

void LigarEntregaNaFinalizacao(TAmbienteFinalizacao& finalizacao, TEditorPedido& editor,
                               brevanto::TConnection& conexao) {
    // The callbacks keep these pointers, so the connection and the editor must outlive the
    // finalisation's use of them.
    brevanto::TConnection* k = &conexao;
    TEditorPedido* e = &editor;
    finalizacao.verificarIntermediador = [k, e] {
        VerificarIntermediador(
            k->Database(), k->Transaction(), e->Documento().Cabecalho(), [e](const std::string& onde) {
                e->Foco() =
                    onde == "indicador" ? TCampoPedido::IndicadorIntermediador : TCampoPedido::CodigoIntermediador;
            });
    };
    finalizacao.enviarEntregaPlataforma = [k](std::int32_t pedidoId, std::int64_t& transacao) {
        // A new service for each hand-off, released when the call returns.
        std::shared_ptr<brevanto::IRendivaServicos> servico = brevanto::CriarRendivaServicos(k->SessaoPadrao());
        return EnviarEntregaComProgresso(*servico, pedidoId, AbrirJanelaProgresso, transacao);
    };
}

// Safe to repeat, since filled fields are skipped; the pointers given are kept by the callbacks
// and must stay valid.
void CompletarAmbienteEntrega(TAmbienteEntregaPedido& a, brevanto::TConnection* conexao, brevanto::TEmpresas* empresas,
                              brevanto::TUsuarios* usuarios) {
    if (!a.conexao) a.conexao = conexao;
    if (a.empresa.empty()) a.empresa = brevanto::ambiente::EmpresaAtual();
    // State and city are taken as a pair, only when both are empty: a given state with no city is
    // not mixed with the company's city.
    if (a.ufEmpresa.empty() && a.cidadeEmpresa.empty() && empresas) {
        a.ufEmpresa = empresas->GetUF();
        a.cidadeEmpresa = empresas->GetCidade();
    }
    if (!a.pesquisarFornecedor)
        a.pesquisarFornecedor = [](bool transportadores) -> std::optional<std::int32_t> {
            std::shared_ptr<core::IBundle> r;
            const bool ok = transportadores
                                ? forms::TfrmDlgPesquisaForn::PesquisarComTexto(r, OpcoesPesquisaTransportador(), false)
                                : forms::TfrmDlgPesquisaForn::Pesquisar(r);
            if (!ok || !r) return std::nullopt;
            // A result without "codigo" yields 0, unlike a cancelled search, which yields nullopt.
            return static_cast<std::int32_t>(r->GetIntegerDef("codigo", 0));
        };
    if (!a.podeConsultarFornecedores)
        a.podeConsultarFornecedores = [usuarios] {
            // Permissions are read at each call, so a change applies without refilling; with no
            // users module the answer is no.
            return usuarios && core::TPermissoes::PodeConsultar(&usuarios->Permissoes(), "FORNECEDORES");
        };
    if (!a.mostrarInfo)
        a.mostrarInfo = [](const std::string& titulo, const std::string& texto) {
            TfrmDlgShowInfo::Exibir(titulo, texto);
        };
}

}  // namespace roderad
