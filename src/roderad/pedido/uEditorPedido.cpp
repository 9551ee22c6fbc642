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

// ---- TLogSysTemp -------------------------------------------------------------------

void TLogSysTemp::Adicionar(const std::string& chave, const std::string& texto, std::function<bool()> vigente) {
    for (std::size_t i = 0; i < itens_.size(); ++i)
        if (itens_[i].first == chave) {
            itens_[i].second = texto;
            vigentes_[i] = std::move(vigente);
            return;
        }
    itens_.emplace_back(chave, texto);
    vigentes_.push_back(std::move(vigente));
}

std::vector<std::pair<std::string, std::string>> TLogSysTemp::Vigentes() const {
    std::vector<std::pair<std::string, std::string>> r;
    for (std::size_t i = 0; i < itens_.size(); ++i)
        if (!vigentes_[i] || vigentes_[i]()) r.push_back(itens_[i]);
    return r;
}

// ---- construction and document --------------------------------------------------------

TEditorPedido::TEditorPedido(TAmbienteEditorPedido ambiente, std::unique_ptr<TFormularioPedido> formulario)
    : ambiente_(std::move(ambiente)), formulario_(std::move(formulario)) {
    if (!formulario_) throw core::EArgumentoInvalido("Tipo de documento não informado");
    estado_.FOrcamento = formulario_->Orcamento();
}

TEditorPedido::~TEditorPedido() = default;

TRegrasValores TEditorPedido::Regras() const {
    return TRegrasValores{ambiente_.parametros.metodoArred, ambiente_.parametros.metodoCalcVrICMS};
}

void TEditorPedido::NovoDocumento(std::int32_t estacao) {
    TPedidoCabecalho c;
    c.TIPO = formulario_->Tipo();
    c.STATUS = "A";
    c.DATAEMISSAO = rtl::Now();
    c.ACODEMPRESA = ambiente_.empresa;
    c.ESTACAO_ID = estacao;
    c.ACODUSUARIO = ambiente_.usuarioCodigo;
    c.TIPO_ENTREGA = "B";
    c.COD_TABELA_PRECO = brevanto::TabelaPrecoToStr(static_cast<brevanto::TTabelaPreco>(estado_.FTabelaPreco));
    documento_.Novo(c);
    estado_.FNovoDocumento = true;
    // Its first save takes the order's lock for this window (a DAT's takes none).
    estado_.FDetemBloqueio = formulario_->BloqueiaAoGravar();
    estado_.FFinalizado = false;
    estado_.FUltimoItem = 0;
    estado_.FChequesLancados.clear();
    logSysTemp_.Limpar();
    acrescimoManual_ = false;
    acrescimoArmazenado_ = false;
    entrada_.LimparEntradaItem();
    totais_.AtualizarTotais();
}

void TEditorPedido::CarregarDocumento(const TPedidoCabecalho& cabecalho, const std::vector<TItemPedidoLinha>& itens,
                                      const std::vector<TParcelaPedido>& parcelasPedido,
                                      const std::vector<TPedidoUnificado>& unificados) {
    estado_.FCarregando = true;
    try {
        documento_.Carregar(cabecalho, itens, parcelasPedido, unificados);
        estado_.FNovoDocumento = false;
        estado_.FDetemBloqueio = false;
        estado_.FUltimoItem = documento_.MaiorItemId();
        estado_.FTabelaPreco = static_cast<int>(brevanto::StrToTabelaPreco(cabecalho.COD_TABELA_PRECO));
        // Opening an order changes none of its stored values: its surcharge
        // stays as it was stored (a hand one while the method carries no
        // interest; the method's interest as it was computed otherwise).
        acrescimoManual_ = false;
        acrescimoArmazenado_ = std::fabs(cabecalho.NVALORACRES) > 0.00005;
        totais_.Painel().acrescimo = cabecalho.NVALORACRES;
        totais_.AtualizarTotais();
    } catch (...) {
        estado_.FCarregando = false;
        throw;
    }
    estado_.FCarregando = false;
}

bool TEditorPedido::PodeAlterar() const {
    const std::string& s = documento_.Cabecalho().STATUS;
    return s.empty() || (s != "C" && s != "B" && s != "X");
}

void TEditorPedido::DefinirCliente(std::optional<TClientePedido> cliente) {
    if (cliente) {
        auto it = std::find_if(clientesDefinidos_.begin(), clientesDefinidos_.end(),
                               [&](const TClientePedido& c) { return c.codigo == cliente->codigo; });
        if (it != clientesDefinidos_.end())
            *it = *cliente;
        else
            clientesDefinidos_.push_back(*cliente);
    }
    cliente_ = std::move(cliente);
    auto& c = documento_.Cabecalho();
    if (cliente_) {
        c.CLIENTE_ID = cliente_->codigo;
        c.NOMECLIENTE = cliente_->nome;
    } else {
        c.CLIENTE_ID.reset();
        c.NOMECLIENTE = "CONSUMIDOR";
    }
    documento_.EditarCabecalho();
}

void TEditorPedido::DefinirFormaPgto(std::optional<TFormaPgtoPedido> forma) {
    if (forma) {
        auto it = std::find_if(formasDefinidas_.begin(), formasDefinidas_.end(),
                               [&](const TFormaPgtoPedido& f) { return f.codigo == forma->codigo; });
        if (it != formasDefinidas_.end())
            *it = *forma;
        else
            formasDefinidas_.push_back(*forma);
    }
    formaPgto_ = std::move(forma);
    documento_.Cabecalho().FORMAPGTO = formaPgto_ ? formaPgto_->codigo : std::string();
    documento_.EditarCabecalho();
}

std::string TEditorPedido::Sigla() const { return brevanto::TBaseRoderad::SiglaDoTipo(formulario_->Tipo()); }

std::string TEditorPedido::NumeroParaLog() const {
    const std::int32_t numero = documento_.Cabecalho().NUMERO;
    return numero ? rtl::Format("%.10d", numero) : std::string("novo");
}

void TEditorPedido::RegistrarAutorizacaoLog(const std::string& texto) {
    if (ambiente_.gravarLogSistema) ambiente_.gravarLogSistema(texto, 8);
}

brevanto::IServicoCompras& TEditorPedido::Compras() {
    if (!ambiente_.compras) ambiente_.compras = brevanto::CriarServicoCompras();
    return *ambiente_.compras;
}

void TEditorPedido::DescartarPedido() {
    estado_.FCancelandoPedido = true;
    // The header's pending changes go back to what was stored.
    documento_.DescartarCabecalho();
    entrada_.LimparEntradaItem();
    totais_.DefinirValorBruto(0);
    estado_.FCancelandoPedido = false;
}

void TEditorPedido::DesfazerAlteracoes() {
    entrada_.LimparEntradaItem();
    // A header never stored: nothing of the order is in the database (no save
    // went through), so every row posted into it goes, and with no item left
    // nothing is finalised or stored on the way out. The header keeps what
    // was typed in it.
    if (!documento_.LinhaCabecalho().original) {
        documento_.DescartarPendentes();
        estado_.FUltimoItem = 0;
        totais_.Painel().tipoDesconto = 1;
        totais_.Painel().descontoSubtotal = 0;
        totais_.Painel().acrescimo = 0;
        acrescimoManual_ = false;
        acrescimoArmazenado_ = false;
        totais_.AtualizarTotais();
        return;
    }
    documento_.DescartarPendentes();
    RestaurarClienteEFormaGravados();
    totais_.Painel().tipoDesconto = 1;
    totais_.Painel().descontoSubtotal = documento_.Cabecalho().NVALORDESC;
    // The surcharge as stored, as on opening.
    acrescimoManual_ = false;
    acrescimoArmazenado_ = std::fabs(documento_.Cabecalho().NVALORACRES) > 0.00005;
    totais_.Painel().acrescimo = documento_.Cabecalho().NVALORACRES;
    totais_.AtualizarTotais();
}

void TEditorPedido::RestaurarClienteEFormaGravados() {
    const TPedidoCabecalho& c = documento_.Cabecalho();
    // The payment method: the one of the stored code, as this window knew it
    // (the opening and every save set it); the codes compare as numbers.
    auto numero = [](const std::string& codigo) {
        int n = -1;
        return rtl::TryStrToInt(rtl::Trim(codigo), n) ? n : -1;
    };
    if (!formaPgto_ || numero(formaPgto_->codigo) != numero(c.FORMAPGTO)) {
        const auto it = std::find_if(formasDefinidas_.begin(), formasDefinidas_.end(), [&](const TFormaPgtoPedido& f) {
            return numero(f.codigo) == numero(c.FORMAPGTO);
        });
        if (it != formasDefinidas_.end())
            formaPgto_ = *it;
        else if (rtl::Trim(c.FORMAPGTO).empty())
            formaPgto_.reset();
    }
    if (!c.CLIENTE_ID) {
        cliente_.reset();
    } else if (!cliente_ || cliente_->codigo != *c.CLIENTE_ID) {
        const auto it = std::find_if(clientesDefinidos_.begin(), clientesDefinidos_.end(),
                                     [&](const TClientePedido& k) { return k.codigo == *c.CLIENTE_ID; });
        if (it != clientesDefinidos_.end()) cliente_ = *it;
    }
}

bool TEditorPedido::AlteracoesPendentes() {
    if (documento_.AlteracoesPendentes()) return true;
    return !documento_.SomenteLeitura() && PodeAlterar() && totais_.DiferemDoCabecalho();
}

void TEditorPedido::Salvar() {
    if (ambiente_.salvamento) ambiente_.salvamento->Salvar(*this);
}

}  // namespace roderad
