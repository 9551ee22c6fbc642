/*
 * Runs the life of the order in the window: creating, opening, undoing and saving it, and warning
 * the clerk when a step changes amounts already given. Creating, opening and undoing all change
 * the document and panel first, recompute the totals next and take a snapshot with AceitarValores
 * last; AnunciarValoresAlterados later compares against that snapshot, so taking it early would
 * announce the step's own effects. MotivoValores leaves the reason that the next comparison uses
 * up. Customers and payment methods are remembered by code as they are set, which lets
 * DesfazerAlteracoes bring back the stored ones without a lookup.
 */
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

void TLogSysTemp::Adicionar(const std::string& chave, const std::string& texto, std::function<bool()> vigente,
                            std::function<std::string()> textoGravado) {
    // The three vectors run in parallel, one index per note, so every insertion or replacement
    // must touch all of them. A repeated key keeps its original position and loses its old test
    // and text function, even when the new ones are empty.
    for (std::size_t i = 0; i < itens_.size(); ++i)
        if (itens_[i].first == chave) {
            itens_[i].second = texto;
            vigentes_[i] = std::move(vigente);
            textosGravados_[i] = std::move(textoGravado);
            return;
        }
    itens_.emplace_back(chave, texto);
    vigentes_.push_back(std::move(vigente));
    textosGravados_.push_back(std::move(textoGravado));
}

// Tests and text functions run at this call, not when the note was added, so whatever they capture
// must still be alive then. The text function runs only for a note whose test holds.
std::vector<std::pair<std::string, std::string>> TLogSysTemp::Vigentes() const {
    std::vector<std::pair<std::string, std::string>> r;
    for (std::size_t i = 0; i < itens_.size(); ++i)
        if (!vigentes_[i] || vigentes_[i]())
            r.emplace_back(itens_[i].first, textosGravados_[i] ? textosGravados_[i]() : itens_[i].second);
    return r;
}

// ---- construction and document --------------------------------------------------------

TEditorPedido::TEditorPedido(TAmbienteEditorPedido ambiente, std::unique_ptr<TFormularioPedido> formulario)
    : ambiente_(std::move(ambiente)), formulario_(std::move(formulario)) {
    if (!formulario_) throw core::EArgumentoInvalido("Tipo de documento não informado");
    // The parts were already built with a reference to this editor before the constructor body
    // runs, so their constructors must not use the editor's state; estado_ is declared after them.
    estado_.FOrcamento = formulario_->Orcamento();
}

TEditorPedido::~TEditorPedido() = default;

TRegrasValores TEditorPedido::Regras() const {
    return TRegrasValores{ambiente_.parametros.metodoArred, ambiente_.parametros.metodoCalcVrICMS};
}

// Fills the header completely before handing it to the document, then resets what a previous order
// left in the window. The price table is the one estado_ holds at that moment, 1 in a fresh
// editor.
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
    // Notes still waiting from the previous order would otherwise be written with this one's first
    // save.
    logSysTemp_.Limpar();
    acrescimoManual_ = false;
    acrescimoArmazenado_ = false;
    entrada_.LimparEntradaItem();
    totais_.AtualizarTotais();
    AceitarValores();
}

void TEditorPedido::CarregarDocumento(const TPedidoCabecalho& cabecalho, const std::vector<TItemPedidoLinha>& itens,
                                      const std::vector<TParcelaPedido>& parcelasPedido,
                                      const std::vector<TPedidoUnificado>& unificados) {
    // While this is set AnunciarValoresAlterados returns at once, so the half-loaded amounts are
    // not reported as changes. The catch clears it before rethrowing, otherwise a failed opening
    // would silence the gate for good.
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
        // The tolerance is half of the fourth decimal, far finer than the gate's half cent: a
        // stored 0.0001 counts as a surcharge, while rounding noise around zero does not.
        acrescimoArmazenado_ = std::fabs(cabecalho.NVALORACRES) > 0.00005;
        // Goes in before AtualizarTotais, so the computation starts from this order's surcharge
        // and not from the one the panel still held.
        totais_.Painel().acrescimo = cabecalho.NVALORACRES;
        totais_.AtualizarTotais();
    } catch (...) {
        estado_.FCarregando = false;
        throw;
    }
    estado_.FCarregando = false;
    AceitarValores();
    // The surcharge stored with the order is the order's, however it came
    // (a supervisor's, or a method's interest computed then): a step that
    // changes it says so.
    valoresDados_.acrescimoDado = valoresDados_.acrescimoDado || std::fabs(cabecalho.NVALORACRES) > 0.00005;
}

// Only these three statuses close the order to changes; a status not listed here leaves it
// editable, so a new closing status has to be added to the test.
bool TEditorPedido::PodeAlterar() const {
    const std::string& s = documento_.Cabecalho().STATUS;
    return s.empty() || (s != "C" && s != "B" && s != "X");
}

void TEditorPedido::DefinirCliente(std::optional<TClientePedido> cliente) {
    // Remembered before the std::move below empties the argument. An entry with the same code is
    // overwritten, so the list has one entry per customer, with the latest data.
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
    // The fields were written through a reference, so the document is told of the edit afterwards.
    // RestaurarClienteEFormaGravados avoids this call by assigning cliente_ directly.
    documento_.EditarCabecalho();
}

// Works as DefinirCliente does, with the list of methods. Passing none clears the method and
// writes an empty code in the header.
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
    // Zero means the order has no number yet. Others are padded to ten digits: 1234 becomes
    // "0000001234".
    const std::int32_t numero = documento_.Cabecalho().NUMERO;
    return numero ? rtl::Format("%.10d", numero) : std::string("novo");
}

void TEditorPedido::RegistrarAutorizacaoLog(const std::string& texto) {
    if (ambiente_.gravarLogSistema) ambiente_.gravarLogSistema(texto, 8);
}

brevanto::IServicoCompras& TEditorPedido::Compras() {
    // Created on first use and kept in the environment; a service the environment already brought
    // is used as it is.
    if (!ambiente_.compras) ambiente_.compras = brevanto::CriarServicoCompras();
    return *ambiente_.compras;
}

// Unlike DesfazerAlteracoes, this sets the gross value to zero instead of recomputing it from the
// rows, and leaves the remembered customer and payment method alone.
void TEditorPedido::DescartarPedido() {
    estado_.FCancelandoPedido = true;
    // The header's pending changes go back to what was stored.
    documento_.DescartarCabecalho();
    entrada_.LimparEntradaItem();
    totais_.DefinirValorBruto(0);
    estado_.FCancelandoPedido = false;
    // Takes the emptied totals as the new baseline, so the gate does not announce the discard as a
    // lost surcharge or changed instalments.
    AceitarValores();
}

void TEditorPedido::DesfazerAlteracoes() {
    entrada_.LimparEntradaItem();
    // A header never stored: nothing of the order is in the database (no save
    // went through), so every row posted into it goes, and with no item left
    // nothing is finalised or stored on the way out. The header keeps what
    // was typed in it.
    if (!documento_.LinhaCabecalho().original) {
        documento_.DescartarPendentes();
        // No row is left, so item numbering starts over.
        estado_.FUltimoItem = 0;
        totais_.Painel().tipoDesconto = 1;
        totais_.Painel().descontoSubtotal = 0;
        totais_.Painel().acrescimo = 0;
        acrescimoManual_ = false;
        acrescimoArmazenado_ = false;
        totais_.AtualizarTotais();
        AceitarValores();
        return;
    }
    // Must precede the restore below, which reads the customer and payment codes from the header
    // and would otherwise find the discarded ones.
    documento_.DescartarPendentes();
    RestaurarClienteEFormaGravados();
    // NVALORDESC is an amount of money, so the box has to be in "Desconto($)" mode: a stored 10.00
    // left in percentage mode would mean 10%.
    totais_.Painel().tipoDesconto = 1;
    totais_.Painel().descontoSubtotal = documento_.Cabecalho().NVALORDESC;
    // The surcharge as stored, as on opening.
    acrescimoManual_ = false;
    acrescimoArmazenado_ = std::fabs(documento_.Cabecalho().NVALORACRES) > 0.00005;
    totais_.Painel().acrescimo = documento_.Cabecalho().NVALORACRES;
    totais_.AtualizarTotais();
    AceitarValores();
    valoresDados_.acrescimoDado =
        valoresDados_.acrescimoDado || std::fabs(documento_.Cabecalho().NVALORACRES) > 0.00005;
}

// Sets the members directly instead of calling DefinirCliente and DefinirFormaPgto, which would
// edit the header again just after its changes were discarded.
void TEditorPedido::RestaurarClienteEFormaGravados() {
    const TPedidoCabecalho& c = documento_.Cabecalho();
    // The payment method: the one of the stored code, as this window knew it
    // (the opening and every save set it); the codes compare as numbers.
    auto numero = [](const std::string& codigo) {
        // "03", " 3" and "3" all give 3. Blank or non-numeric text gives -1.
        int n = -1;
        return rtl::TryStrToInt(rtl::Trim(codigo), n) ? n : -1;
    };
    if (!formaPgto_ || numero(formaPgto_->codigo) != numero(c.FORMAPGTO)) {
        const auto it = std::find_if(formasDefinidas_.begin(), formasDefinidas_.end(), [&](const TFormaPgtoPedido& f) {
            return numero(f.codigo) == numero(c.FORMAPGTO);
        });
        // A method is cleared only when the stored code is blank. A stored code not found among
        // the remembered methods leaves formaPgto_ as it was.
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
        // As with the method, a stored customer not remembered by this window leaves cliente_
        // untouched.
        if (it != clientesDefinidos_.end()) cliente_ = *it;
    }
}

bool TEditorPedido::AlteracoesPendentes() {
    if (documento_.AlteracoesPendentes()) return true;
    // The panel is compared only when the order can still be saved; in a read-only or closed order
    // a difference from the header is not a pending change.
    return !documento_.SomenteLeitura() && PodeAlterar() && totais_.DiferemDoCabecalho();
}

// ---- the amount gate ---------------------------------------------------------------------

TValoresDados TEditorPedido::ValoresDados() const {
    // Builds the snapshot from the live panel and document and changes nothing, so it can be
    // called at any point.
    TValoresDados v;
    v.acrescimoDado = acrescimoManual_ || acrescimoArmazenado_;
    v.acrescimo = totais_.Painel().acrescimo;
    v.entrada = documento_.Cabecalho().NVALOR_ENT;
    long double soma = v.entrada;
    bool positivas = true;
    for (const auto& l : documento_.LinhasParcelas()) {
        if (l.Excluida()) continue;
        v.parcelas.push_back(l.atual.VALOR);
        soma += l.atual.VALOR;
        // An instalment of half a cent or less prevents a match, so zeroed instalments do not
        // count as matching even when the down payment alone covers the total.
        if (l.atual.VALOR <= 0.005) positivas = false;
    }
    // With a down payment of 100.00 and two instalments of 150.00, a net value of 400.00 matches
    // and 400.01 does not. An order without instalments never matches.
    v.conferem = !v.parcelas.empty() && positivas && std::fabs(soma - totais_.Painel().valorLiquido) <= 0.005L;
    return v;
}

// A later call replaces an earlier one, so the last step named before the gate looks is the one
// the clerk reads.
void TEditorPedido::MotivoValores(const std::string& motivo) { motivoValores_ = motivo; }

void TEditorPedido::AceitarValores(TValorDado valor) {
    // The whole snapshot is computed but only the chosen amount is copied, so a change in another
    // amount is still announced at the next look.
    const TValoresDados agora = ValoresDados();
    switch (valor) {
        case TValorDado::Acrescimo:
            // Returns without touching conferem: a new surcharge moves the total, and the gate
            // must still be able to say that the instalments no longer add up to it.
            valoresDados_.acrescimoDado = agora.acrescimoDado;
            valoresDados_.acrescimo = agora.acrescimo;
            return;
        case TValorDado::Entrada:
            valoresDados_.entrada = agora.entrada;
            break;
        case TValorDado::Parcelas:
            valoresDados_.parcelas = agora.parcelas;
            break;
    }
    // The clerk's own payments: whether they add up is the clerk's to see.
    valoresDados_.conferem = agora.conferem;
}

void TEditorPedido::AceitarValores() {
    valoresDados_ = ValoresDados();
    motivoValores_.clear();
}

void TEditorPedido::AnunciarValoresAlterados() {
    if (estado_.FCarregando) return;
    const TValoresDados antes = valoresDados_;
    const TValoresDados agora = ValoresDados();
    // The baseline moves before the box is shown, so each change is told once and a look taken
    // while the box is open finds nothing new.
    valoresDados_ = agora;
    // A surcharge given stays given while nothing changes it.
    if (antes.acrescimoDado && std::fabs(antes.acrescimo - agora.acrescimo) <= 0.005)
        valoresDados_.acrescimoDado = true;
    const std::string motivo = motivoValores_.empty() ? std::string("a alteração do pedido") : motivoValores_;
    // Cleared even when nothing changed, so an old reason is not blamed for a later change.
    motivoValores_.clear();
    auto reais = [](long double v) { return "R$ " + rtl::FormatFloat("#,##0.00", static_cast<double>(v)); };
    // Half a cent separates real changes from rounding: 10.00 against 10.01 is reported, 10.00
    // against 10.001 is not.
    auto difere = [](long double a, long double b) { return std::fabs(a - b) > 0.005L; };
    auto soma = [](const std::vector<double>& valores) {
        long double s = 0;
        for (double v : valores) s += v;
        return s;
    };
    std::vector<std::string> frases;
    // Only a surcharge someone gave is reported; interest the program computed may change
    // silently.
    if (antes.acrescimoDado && difere(antes.acrescimo, agora.acrescimo))
        frases.push_back(
            agora.acrescimo < antes.acrescimo
                ? rtl::Format("o acréscimo de %s foi retirado (agora %s): dê o acréscimo de novo, se for "
                              "o caso",
                              reais(antes.acrescimo), reais(agora.acrescimo))
                : rtl::Format("o acréscimo de %s passou a %s", reais(antes.acrescimo), reais(agora.acrescimo)));
    if (difere(antes.entrada, agora.entrada))
        frases.push_back(
            agora.entrada < antes.entrada
                ? rtl::Format("a entrada de %s foi retirada (agora %s)", reais(antes.entrada), reais(agora.entrada))
                : rtl::Format("a entrada de %s passou a %s", reais(antes.entrada), reais(agora.entrada)));
    // Sizes are compared first because the loop indexes both lists with the same k; with different
    // sizes it does not run.
    bool parcelasMudaram = antes.parcelas.size() != agora.parcelas.size();
    for (std::size_t k = 0; !parcelasMudaram && k < agora.parcelas.size(); ++k)
        parcelasMudaram = difere(antes.parcelas[k], agora.parcelas[k]);
    if (parcelasMudaram) {
        // all_of is also true for an empty list, which is why the empty case is tested before this
        // one.
        const bool zeradas =
            std::all_of(agora.parcelas.begin(), agora.parcelas.end(), [](double v) { return std::fabs(v) <= 0.005; });
        if (agora.parcelas.empty())
            frases.push_back(rtl::Format("as parcelas (%d, somando %s) foram retiradas",
                                         static_cast<int>(antes.parcelas.size()), reais(soma(antes.parcelas))));
        else if (zeradas)
            frases.push_back(rtl::Format("as parcelas foram zeradas (somavam %s): gere as parcelas de novo",
                                         reais(soma(antes.parcelas))));
        else
            frases.push_back(rtl::Format("as parcelas passaram a somar %s (somavam %s)", reais(soma(agora.parcelas)),
                                         reais(soma(antes.parcelas))));
    } else if (antes.conferem && !agora.conferem && !agora.parcelas.empty()) {
        // Reached when the instalments stayed the same but the total or down payment moved: 100.00
        // plus two of 150.00 matched 400.00, and removing an item left 350.00. Instalments that
        // already failed to match are not reported again.
        frases.push_back(rtl::Format(
            "as parcelas mais a entrada (%s) não conferem mais com o total do pedido (%s): gere as parcelas de novo",
            reais(soma(agora.parcelas) + agora.entrada), reais(totais_.Painel().valorLiquido)));
    }
    if (frases.empty()) return;
    std::string texto = "Com " + motivo + ", ";
    if (frases.size() == 1) {
        texto += frases.front() + ".";
    } else {
        texto += "os valores do pedido mudaram:";
        for (std::size_t k = 0; k < frases.size(); ++k)
            texto += "\r\n- " + frases[k] + (k + 1 < frases.size() ? ";" : ".");
    }
    ui::ShowMessageBox(texto, "Valores do pedido", ui::MsgIcon::Warning, ui::mbOk);
}

void TEditorPedido::RecalcularTotais(const std::string& motivo) {
    // Kept to detect whether the recomputation itself moves the surcharge. Only that opens the
    // gate here; other differences stay against the old baseline until the next look, but if it
    // opens, it reports them all.
    const double acrescimo = totais_.Painel().acrescimo;
    totais_.AtualizarTotais();
    if (std::fabs(totais_.Painel().acrescimo - acrescimo) > 0.005) {
        // A reason left by an earlier step wins over the caller's, since that step is what led to
        // the change.
        if (motivoValores_.empty()) MotivoValores(motivo);
        AnunciarValoresAlterados();
    }
}

void TEditorPedido::Salvar() {
    // Without a save service nothing happens, not even the recomputation or its warning.
    if (!ambiente_.salvamento) return;
    // The save computes the totals again from the document: a change that
    // brings to an amount the clerk gave is said before anything is written.
    RecalcularTotais("o salvamento");
    ambiente_.salvamento->Salvar(*this);
}

}  // namespace roderad
