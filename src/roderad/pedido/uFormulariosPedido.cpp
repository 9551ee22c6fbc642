/*
 * Implements how each order document type behaves: its look, the defaults of a new row, its
 * customer and item checks, and what follows a finalisation. Criar turns a type letter into a form
 * object, and callers then work through the base class, whose methods hold the common behaviour or
 * hand the check to the base rules. The form objects keep no state, so everything that changes
 * travels in the arguments: the header row, the after-step flags and the customer surroundings. A
 * refused check leaves by exception, while a printing error in the after-steps of the DAV, quote
 * and service order ends as a warning, because the document is already finalised by then.
 */
#include "uFormulariosPedido.h"

#include <cmath>

#include "brevanto/uExceptionsApp.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "ov_api/uExceptions.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "uAmbienteEditorPedido.h"
#include "uDocumentoPedido.h"
#include "ui/DialogService.h"

namespace roderad {

namespace {

// Strips spaces, tabs and line ends from both ends; text made only of those comes back empty, so
// callers can use it as a blank test. For example " 12\r\n" gives "12".
std::string Aparado(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Callers append the exception's text, so the message has to end ready for it.
constexpr const char* kErroImpressao = "Ocorreu um erro inesperado na impressão.\rInforme a Ostravel: ";

void InformarSucesso(const std::string& texto, const std::string& titulo) {
    ui::ShowMessageBox(texto, titulo, ui::MsgIcon::Information, ui::mbOk);
}

// The empty test is needed because searching for an empty string succeeds at position 0, which
// would count an unset state as one of the two.
bool EstadoSemPergunta(const std::string& uf) {
    // The company's state is searched for in "ES,PB".
    return !uf.empty() && std::string("ES,PB").find(uf) != std::string::npos;
}

}  // namespace

// Looks at the live rows only: one goods row plus one deleted service row gives 1, and a document
// whose rows are all deleted gives 0 like an empty one.
int TipoItensPedido(const TDocumentoPedido& documento) {
    bool mercadorias = false, servicos = false;
    for (const auto& l : documento.LinhasItens()) {
        if (l.Excluida()) continue;
        // Product types "2" and "3" count as services; every other value, blank included, counts
        // as goods.
        const bool servico = l.atual.TIPOPRODUTO == "2" || l.atual.TIPOPRODUTO == "3";
        (servico ? servicos : mercadorias) = true;
    }
    if (mercadorias && servicos) return 3;
    if (servicos) return 2;
    if (mercadorias) return 1;
    return 0;
}

// ---- base ------------------------------------------------------------------------------------------

TAparenciaFormulario TFormularioPedido::Aparencia(const TConfigFormularios& config) const {
    // Starts from the struct's default values. The derived forms call this first and then change
    // single fields, so a default altered here or in the struct reaches each form that does not
    // set that field itself.
    TAparenciaFormulario a;
    a.etiquetaVisivel = config.codCliente == 10 || config.codCliente == 22;
    return a;
}

// Fills the row in memory only. Fields not named here keep what the caller left in them, so the
// row should arrive fresh.
void TFormularioPedido::NovoRegistro(TPedidoCabecalho& c, const TConfigFormularios& config) const {
    c.MODIFY = 0;
    c.TIPONOTA = "C";
    c.STATUS = "A";
    c.NVALOR_ENT = 0;
    // A setting that is empty or only blanks falls back to "5102".
    c.ACODNATOPE = Aparado(config.cfoVendaDentroEstado).empty() ? "5102" : config.cfoVendaDentroEstado;
    c.TIPO_VENDA.clear();
    c.ESTACAO_ID = config.estacaoId;
    c.VENDEDOR_ID = config.vendedorUsuario;
    c.CORRETOR_ID.reset();
    c.TIPO_FRETE = std::to_string(config.tipoFretePadrao);
    c.VR_FRETE = c.VOLUME = c.PESO_LIQ = c.PESO_BRUTO = c.NVALORCREDITO = c.VR_TROCO_PARA = 0;
    c.VALIDADE = 0;
    c.FATURADO = c.DOMICILIO = "F";
    c.NUMERO = 0;
    // Tipo() is virtual, so this shared code stores the letter of the actual form, "O" for a quote
    // for instance.
    c.TIPO = Tipo();
    c.STATUS_ATEND = "A";
    c.ACODBANCO = config.bancoPadrao.empty() ? "001" : config.bancoPadrao;
    c.FLAG_IMPRESSAO = "N";
    c.IND_PRES = "1";
    c.TIPO_ENTREGA = "B";
    c.IND_INTERMED = "0";
    c.COD_TABELA_PRECO = "VP";
}

// The quote overrides this to protect one status; the other forms take "P" whatever the row held
// before.
void TFormularioPedido::DefinirStatusFinalizacao(TPedidoCabecalho& cabecalho) const { cabecalho.STATUS = "P"; }

void TFormularioPedido::AposFinalizar(const TPedidoCabecalho&, int, const TConfigFormularios&, TEstadoFinalizacao&,
                                      TAcoesFinalizacao&) const {}

// Does nothing by default; an override stops the posting by raising an exception.
void TFormularioPedido::AntesLancarItem(IRegrasBasePedido&, const TProdutoPedido&) const {}

// This method and the three after it pass the check on to the base rules unchanged. A form relaxes
// or replaces a check by overriding the method, as the quote does, without touching the rules the
// other forms share.
void TFormularioPedido::ValidarVendaProduto(IRegrasBasePedido& regras, const TProdutoPedido& produto, double desconto,
                                            double valorUnit, double quantidade) const {
    regras.ValidarVendaProdutoPadrao(produto, desconto, valorUnit, quantidade);
}

void TFormularioPedido::VerificarEstoque(IRegrasBasePedido& regras, const TProdutoPedido& produto,
                                         double quantidade) const {
    regras.VerificarEstoquePadrao(produto, quantidade);
}

bool TFormularioPedido::LimiteCreditoExcedido(IRegrasBasePedido& regras, double valor) const {
    return regras.LimiteCreditoExcedidoPadrao(valor);
}

void TFormularioPedido::VerificarLimiteCredito(IRegrasBasePedido& regras, double valor) const {
    regras.VerificarLimiteCreditoPadrao(valor);
}

// Decides in three steps: whether a picking list makes sense now, whether some item still lacks
// one, and whether the settings print it, ask, or leave it.
void TFormularioPedido::OferecerRomaneio(int tipoItens, const TConfigFormularios& config,
                                         const TEstadoFinalizacao& estado, TAcoesFinalizacao& acoes) {
    // Nothing is offered while the window is closing or when the document holds services only (2);
    // a mixed document (3) goes on.
    if (estado.FFechando || tipoItens == 2) return;
    // An empty slot counts as no pending items, so a caller that does not supply it never gets the
    // offer.
    if (!acoes.temItensSemRomaneio || !acoes.temItensSemRomaneio()) return;
    bool imprimir = false;
    // Personalization 33 prints without looking at the setting. For the others 1 prints, 0 asks,
    // and any other value leaves imprimir false.
    if (config.codCliente == 33)
        imprimir = true;
    else if (config.imprimirRomaneioAoFinalizar == 1)
        imprimir = true;
    else if (config.imprimirRomaneioAoFinalizar == 0)
        imprimir = ui::ConfirmarSimNao("Deseja Imprimir o Romaneio de Separação?", "Impressão de Pedido");
    if (imprimir && acoes.imprimirRomaneio) acoes.imprimirRomaneio(config.forcarRomaneioCompleto);
}

// Both pergunta and sucesso are format texts that must take exactly one integer, the document
// number: with "%.6d", number 1234 is shown as 001234.
void TFormularioPedido::OferecerImpressao(std::int32_t numero, const TConfigFormularios& config,
                                          TAcoesFinalizacao& acoes, const std::string& pergunta,
                                          const std::string& tituloPergunta, const std::string& sucesso,
                                          const std::string& tituloSucesso) {
    switch (config.impPedFinalizar) {
        // With 0 the question itself carries the number, so no success message is shown, even when
        // informarNumPedAoConcluir is on.
        case 0:
            if (ui::ConfirmarSimNao(rtl::Format(pergunta, numero), tituloPergunta) && acoes.imprimir) acoes.imprimir();
            break;
        case 1:
            // The message comes before printing, so the user has seen the number even if printing
            // then raises.
            if (config.informarNumPedAoConcluir) InformarSucesso(rtl::Format(sucesso, numero), tituloSucesso);
            if (acoes.imprimir) acoes.imprimir();
            break;
        // Finalises without printing: at most the number is announced.
        case -1:
            if (config.informarNumPedAoConcluir) InformarSucesso(rtl::Format(sucesso, numero), tituloSucesso);
            break;
        default:
            break;
    }
}

// The match is exact and case-sensitive, so "v" or an empty string raises. The caller owns the
// returned form. A new document type needs its line here as well as its class.
std::unique_ptr<TFormularioPedido> TFormularioPedido::Criar(const std::string& tipo) {
    if (tipo == "V") return std::make_unique<TFormularioDAV>();
    if (tipo == "P") return std::make_unique<TFormularioPreVenda>();
    if (tipo == "O") return std::make_unique<TFormularioOrcamento>();
    if (tipo == "S") return std::make_unique<TFormularioServico>();
    if (tipo == "T") return std::make_unique<TFormularioDAT>();
    throw core::EArgumentoInvalido("Tipo de documento inválido: " + tipo);
}

// ---- DAV and pre-sale ------------------------------------------------------------------------------

TAparenciaFormulario TFormularioDAV::Aparencia(const TConfigFormularios& config) const {
    TAparenciaFormulario a = TFormularioPedido::Aparencia(config);
    a.titulo = "Lançamento de DAV (Documento Auxiliar de Venda)";
    return a;
}

// Two paths: a typed code is looked up and refused if that customer has no CPF/CNPJ; a blank code
// leads to an offer to register a customer, whose code and name go into the order header.
void TFormularioDAV::ValidarCliente(db::Database& banco, db::Transaction& tx, const std::string& codigo,
                                    const TConfigFormularios&, TAmbienteClienteFormulario& ambiente,
                                    TPedidoCabecalho& cabecalho) const {
    // Moves the focus before throwing, so the user is back on the customer code once the message
    // closes. It never returns normally, and the code after each call relies on that.
    auto falhar = [&](const char* mensagem) {
        if (ambiente.focarCliente) ambiente.focarCliente();
        throw app::my::EValidationError(mensagem);
    };
    if (!Aparado(codigo).empty()) {
        // Text that does not start with a number converts to 0, and the lookup then runs with code
        // 0.
        const std::int64_t numero = std::strtoll(Aparado(codigo).c_str(), nullptr, 10);
        // nullif turns a blank acgc into null, so coalesce falls through to acpf. Customers whose
        // auf is 'EX' are treated as not found, and so are those with a null auf, since a
        // comparison with null is not true in SQL.
        db::Statement& st = db::Open(banco, tx,
                                     "select coalesce(nullif(trim(acgc), ''), acpf) from cliente "
                                     "where acodcliente = :acodcliente and auf <> 'EX'",
                                     {{"acodcliente", static_cast<std::int32_t>(numero)}});
        const bool achou = st.Fetch();
        // The value is copied out before the statement is closed. A missing row and a null
        // document both give an empty text, which is why achou is tested again below.
        const std::string documento = achou && !st.Value(0).IsNull() ? Aparado(st.Value(0).AsString()) : "";
        st.Close();
        // Only a customer that exists and has no document is refused here. An unknown code passes
        // without a message.
        if (achou && documento.empty()) falhar("Não é possível lançar um DAV para cliente sem CPF/CNPJ");
        return;
    }
    // A blank code is accepted while the focus is on its way to the payment method, so the user is
    // not stopped with the registration question.
    if (ambiente.focoParaFormaPgto) return;
    if (ui::ShowMessageBox("Código de cliente não encontrado.\r\n\r\nDeseja cadastra um novo cliente?", "Confirmação",
                           ui::MsgIcon::Question, ui::mbYesNo) != ui::mrYes)
        falhar("Não é possível lançar um DAV sem informar o cliente");
    std::optional<std::pair<std::int32_t, std::string>> novo;
    if (ambiente.cadastrarCliente) novo = ambiente.cadastrarCliente();
    // novo stays empty when the registration slot is not set or returns nothing. Since falhar
    // throws, the two assignments below run only with a value.
    if (!novo) falhar("Não é possível lançar um DAV sem informar o cliente");
    cabecalho.CLIENTE_ID = novo->first;
    cabecalho.NOMECLIENTE = novo->second;
}

// Runs the printing step at most once per window state, then offers the picking list. It does not
// use OferecerImpressao because two states skip the printing.
void TFormularioDAV::AposFinalizar(const TPedidoCabecalho& cabecalho, int tipoItens, const TConfigFormularios& config,
                                   TEstadoFinalizacao& estado, TAcoesFinalizacao& acoes) const {
    if (acoes.logDebug)
        acoes.logDebug(
            rtl::Format("DAV%.10d Finalizado. Iniciando processo de impressão do DAV", cabecalho.NUMERO) +
            rtl::Format(" {ImpressaoJaSolicitada: %s, Miscelaneas.Imp_Ped_Finalizar: %d, "
                        "Separacao.ImprimirRomaneioAoFinalizar: %d, Miscelaneas.InformarNumPedAoConcluir: %s}",
                        std::string(estado.FImpressaoSolicitada ? "True" : "False"), config.impPedFinalizar,
                        config.imprimirRomaneioAoFinalizar,
                        std::string(config.informarNumPedAoConcluir ? "True" : "False")));
    try {
        // FImpressaoSolicitada guards only the printing step; a later finalisation still reaches
        // the picking-list offer below.
        if (!estado.FImpressaoSolicitada) {
            // Stays true through printing and the picking list, so every way out of this method
            // has to clear it.
            estado.FImprimindo = true;
            const std::string sucesso = "Operação realizada com sucesso, anote o Nº do Pedido: %.6d.";
            switch (config.impPedFinalizar) {
                case -1:
                    if (config.informarNumPedAoConcluir)
                        InformarSucesso(rtl::Format(sucesso, cabecalho.NUMERO), "Finalizar Pedido");
                    break;
                case 0:
                    // For a state in the "ES,PB" list neither the question nor the printing
                    // happens.
                    if (!EstadoSemPergunta(config.uf) &&
                        ui::ConfirmarSimNao(rtl::Format("Deseja Imprimir o Pedido Nº: %.6d?", cabecalho.NUMERO),
                                            "Impressão de Pedido") &&
                        acoes.imprimir)
                        acoes.imprimir();
                    break;
                case 1:
                    if (config.informarNumPedAoConcluir)
                        InformarSucesso(rtl::Format(sucesso, cabecalho.NUMERO), "Finalizar Pedido");
                    // The state list suppresses only the printing here; the success message above
                    // has already been shown.
                    if (!EstadoSemPergunta(config.uf) && acoes.imprimir) acoes.imprimir();
                    break;
                default:
                    break;
            }
            // Set whether or not anything was printed, so a user who declined is not asked again.
            // An exception jumps over it, and the next finalisation then tries the printing again.
            estado.FImpressaoSolicitada = true;
        }
        OferecerRomaneio(tipoItens, config, estado, acoes);
    } catch (const rtl::EAbort&) {
        // An abort is a deliberate, silent stop, so it clears the flag and travels on to the
        // caller instead of becoming the warning below.
        estado.FImprimindo = false;
        throw;
    } catch (const std::exception& e) {
        // Covers the picking list too, since that call sits in the same try block.
        ui::MostrarAviso(std::string(kErroImpressao) + e.what());
    }
    estado.FImprimindo = false;
}

TAparenciaFormulario TFormularioPreVenda::Aparencia(const TConfigFormularios& config) const {
    // Builds on the DAV's look and replaces its caption.
    TAparenciaFormulario a = TFormularioDAV::Aparencia(config);
    a.titulo = "Lançamento de Pré-venda";
    // Colours are in blue-green-red order: 0xF2FCE9 is blue F2, green FC, red E9.
    a.cor = 0xF2FCE9;
    a.presencaVisivel = false;
    a.ipiSempreOculto = true;
    return a;
}

// Collects at most one refusal text; no text means the item may go on. Type "7" is refused for
// everyone, type "A" only under personalization 4.
void TFormularioPreVenda::AntesLancarItem(IRegrasBasePedido& regras, const TProdutoPedido& produto) const {
    std::string texto;
    if (produto.tipoProduto == "7")
        texto = "Produtos sujeitos ao IPI não podem ser vendidos através de um cupom fiscal";
    else if (regras.Parametros().codCliente == 4 && produto.tipoProduto == "A")
        texto = "Produtos industrializados não podem ser vendidos através de um cupom fiscal";
    if (texto.empty()) return;
    ui::ShowMessageBox(texto, "Aviso", ui::MsgIcon::Information, ui::mbOk);
    // Ends the posting without a second message, since the box has already explained the refusal.
    rtl::Abort();
}

// ---- quote ------------------------------------------------------------------------------------------

TAparenciaFormulario TFormularioOrcamento::Aparencia(const TConfigFormularios& config) const {
    TAparenciaFormulario a = TFormularioPedido::Aparencia(config);
    a.titulo = "Lançamento de Orçamento";
    a.cor = 0xE9F0F8;
    a.textoFinaliza = "Salvar (F8)";
    a.presencaVisivel = false;
    a.limiteVisivel = false;
    a.rotuloDesconto = "Dsc%:";
    a.camposOrcamento = true;
    a.aprovarVisivel = true;
    // The quote's picking list only under personalization 39; Ctrl+E goes to the carrier page.
    a.separacaoVisivel = config.codCliente == 39;
    a.rotuloTransportadora = "Transportadora (Ctrl+E):";
    return a;
}

void TFormularioOrcamento::NovoRegistro(TPedidoCabecalho& c, const TConfigFormularios& config) const {
    // The base defaults must come first: they set VALIDADE to 0, which would wipe the quote's own
    // validity if the order were swapped.
    TFormularioPedido::NovoRegistro(c, config);
    c.VALIDADE = config.prazoValidadeOrc;
    c.CONDICOES_COMERCIALIZACAO = config.condicoesOrcamento;
}

void TFormularioOrcamento::DefinirStatusFinalizacao(TPedidoCabecalho& c) const {
    // "D" marks an approved quote, so finalising one again must not send it back to "P".
    if (c.STATUS != "D") c.STATUS = "P";
}

// Replaces the base rule completely: discount and price are ignored, and a lack of stock becomes a
// question instead of going to the shared checks.
void TFormularioOrcamento::ValidarVendaProduto(IRegrasBasePedido&, const TProdutoPedido& produto, double, double,
                                               double quantidade) const {
    if (!produto.tipoEstocavel) throw core::EValidationError("Não é possível vender este tipo de produto");
    // The 0.0001 margin absorbs rounding in the quantity: with 5 in stock, 5.00005 passes silently
    // while 5.001 brings up the question. Any answer but yes aborts the item.
    if (produto.ControlaEstoque() && produto.estoqueAtual < quantidade - 0.0001 &&
        ui::ShowMessageBox("Não há estoque disponível deste item para vendas.\rDeseja Continuar assim mesmo?",
                           "Lançamento de orçamento", ui::MsgIcon::Question, ui::mbYesNo) != ui::mrYes)
        rtl::Abort();
}

void TFormularioOrcamento::AntesGravarCabecalho(const TPedidoCabecalho& c, bool fechando) const {
    // An approved quote may still be written while fechando is true; any other write to it is
    // refused.
    if (c.STATUS == "D" && !fechando) throw core::ESecurityError("Não é permitido alterar um orçamento aprovado.");
}

// Two separate steps, printing and then sending to the delivery platform. A printing error ends as
// a warning and the sending still runs, but an abort during printing leaves the method before it.
void TFormularioOrcamento::AposFinalizar(const TPedidoCabecalho& c, int, const TConfigFormularios& config,
                                         TEstadoFinalizacao& estado, TAcoesFinalizacao& acoes) const {
    // The row's own printed mark decides here, not FImpressaoSolicitada as in the DAV and the
    // service order.
    if (c.LIMPRESSO != "T") {
        estado.FImprimindo = true;
        try {
            OferecerImpressao(c.NUMERO, config, acoes, "Deseja Imprimir o Orçamento Nº: %.6d?",
                              "Impressão de Orçamento",
                              "Operação realizada com sucesso, anote o Nº do Orçamento: %.6d.", "Finalizar Orçamento");
        } catch (const rtl::EAbort&) {
            estado.FImprimindo = false;
            throw;
        } catch (const std::exception& e) {
            ui::MostrarAviso(std::string(kErroImpressao) + e.what());
        }
        estado.FImprimindo = false;
    }
    // A quote that already carries a transaction number is not sent again.
    if (!config.temIntegracaoRendiva || c.RENDIVA_TRANSACAO_ID) return;
    try {
        bool enviar = false;
        // 0 asks the user, 1 sends without asking, and any other value sends nothing.
        if (config.enviarOrcamentoRendiva == 0)
            enviar = ui::ConfirmarSimNao(
                rtl::Format("Deseja enviar o orçamento Nº: %.6d para plataforma Rendiva?", c.NUMERO),
                "Plataforma Rendiva");
        else if (config.enviarOrcamentoRendiva == 1)
            enviar = true;
        std::int64_t transacao = 0;
        // transacao is filled by the call and shown only when it reports true; a false result
        // passes without a message.
        if (enviar && acoes.enviarRendiva && acoes.enviarRendiva(transacao))
            InformarSucesso(rtl::Format("Operação realizada com sucesso. Transação No.: %d", transacao),
                            "Controle de entregas");
    } catch (const rtl::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        ui::MostrarAviso(
            std::string("Ocorreu um erro inesperado ao tentar enviar o orçamento para plataforma Rendiva.\rInforme a "
                        "Ostravel: ") +
            e.what());
    }
}

// ---- service order ----------------------------------------------------------------------------------

TAparenciaFormulario TFormularioServico::Aparencia(const TConfigFormularios& config) const {
    TAparenciaFormulario a = TFormularioPedido::Aparencia(config);
    // The service form sets no caption of its own; the window titles it plainly.
    a.titulo = "Lançamento de Serviço";
    a.cor = 0xBDDBB9;
    a.rotuloProduto = "Serviço (F7):";
    a.estoqueVisivel = false;
    a.cancelarItemVisivel = false;
    // Overrides the base, which would show the label button under personalizations 10 and 22.
    a.etiquetaVisivel = false;
    a.separacaoVisivel = false;  // no picking list for services
    return a;
}

// The checks run in order and the first failure ends them, so the user sees one message at a time.
void TFormularioServico::ValidarItem(const TEntradaValidacao& e, const TProdutoPedido& produto) const {
    // A null campo means no box is to blame, so the focus stays where it is.
    auto falhar = [&](const char* campo, const char* mensagem) {
        if (campo && e.focar) e.focar(campo);
        throw app::EValidationError(mensagem);
    };
    // The limit is 0.0001 and not zero, so 0.00005 is refused as well.
    if (e.valorUnit < 0.0001)
        falhar("valorUnit", "Não é possivel lancar um serviço com valor unit. zerado ou negativo");
    if (e.qtde < 0) falhar("qtde", "Não é possivel lancar um serviço com quantidade negativa");
    // Negative values are already gone at this point; the margin catches a quantity that is zero
    // but for rounding.
    if (std::fabs(e.qtde) < 1e-9) falhar("qtde", "Não é possivel lancar um serviço com quantidade zero");
    // Both ends are allowed: 0 and 99.9 pass, 99.95 does not.
    if (e.desconto < 0 || e.desconto > 99.9) falhar("desconto", "Desconto fora da faixa permitida");
    if (Aparado(e.unidade).empty())
        falhar("unidade", "Não é possivel lancar um serviço sem informar a unidade de venda");
    if (!produto.IsServico()) falhar(nullptr, "Só é permitido lancar serviços nessa opção");
    if (Aparado(e.codigo).empty())
        falhar(nullptr, "Não é possivel lancar um serviço sem informar o código ou a referencia!");
    // Raised as the core exception type, not the app type falhar uses, and without moving the
    // focus; a caller that tells the two apart has to handle both.
    if (produto.emBalanco) throw core::EValidationError("Produto em balanço");
}

// Offers printing once per window state and never a picking list.
void TFormularioServico::AposFinalizar(const TPedidoCabecalho& c, int, const TConfigFormularios& config,
                                       TEstadoFinalizacao& estado, TAcoesFinalizacao& acoes) const {
    if (estado.FImpressaoSolicitada) return;
    estado.FImprimindo = true;
    try {
        OferecerImpressao(c.NUMERO, config, acoes, "Deseja Imprimir o Pedido Nº: %.6d?", "Impressão de Pedido",
                          "Operação realizada com sucesso, anote o Nº do Pedido: %.6d.", "Finalizar Pedido");
        // Reached only when the step ends without an exception, so a failed print can be offered
        // again.
        estado.FImpressaoSolicitada = true;
    } catch (const rtl::EAbort&) {
        estado.FImprimindo = false;
        throw;
    } catch (const std::exception& ex) {
        ui::MostrarAviso(std::string(kErroImpressao) + ex.what());
    }
    estado.FImprimindo = false;
}

// ---- DAT --------------------------------------------------------------------------------------------

TAparenciaFormulario TFormularioDAT::Aparencia(const TConfigFormularios& config) const {
    TAparenciaFormulario a = TFormularioPedido::Aparencia(config);
    a.titulo = "Lançamento de DAT (Documento Auxiliar de Transferência)";
    a.cor = 0xC9DACE;
    a.rotuloCliente = "Destinatário (F6):";
    a.formaPgtoVisivel = false;
    a.presencaVisivel = false;
    a.imprimirVisivel = false;
    a.sitClienteVisivel = false;
    a.emailVisivel = false;
    // Must agree with CasasValorUnitItem, which keeps four decimals for transfer prices; otherwise
    // the box would show a different price from the one stored.
    a.casasPrecoUnitario = 4;
    return a;
}

// Accepts only a company that shares the first eight CNPJ digits with the current one. Unlike the
// DAV's check it never offers a registration, and it leaves the header untouched.
void TFormularioDAT::ValidarCliente(db::Database& banco, db::Transaction& tx, const std::string& codigo,
                                    const TConfigFormularios& config, TAmbienteClienteFormulario& ambiente,
                                    TPedidoCabecalho&) const {
    auto falhar = [&](const char* mensagem) {
        if (ambiente.focarCliente) ambiente.focarCliente();
        throw app::my::EValidationError(mensagem);
    };
    if (Aparado(codigo).empty()) {
        if (!ambiente.focoParaFormaPgto) falhar("Código de cliente não encontrado");
        return;
    }
    const std::int64_t numero = std::strtoll(Aparado(codigo).c_str(), nullptr, 10);
    // Also reads atipo, needed for the company test below, and does not filter on auf as the DAV's
    // query does.
    db::Statement& st = db::Open(banco, tx,
                                 "select coalesce(nullif(trim(acgc), ''), acpf), atipo from cliente "
                                 "where acodcliente = :acodcliente",
                                 {{"acodcliente", static_cast<std::int32_t>(numero)}});
    if (!st.Fetch()) {
        st.Close();
        return;  // the base customer step decides
    }
    // Both columns are copied before Close; nulls become empty texts.
    const std::string documento = st.Value(0).IsNull() ? "" : Aparado(st.Value(0).AsString());
    const std::string tipo = st.Value(1).IsNull() ? "" : Aparado(st.Value(1).AsString());
    st.Close();
    if (documento.empty()) falhar("Não é possível lançar um DAT para destinatário sem CPF/CNPJ");
    // substr accepts a text shorter than eight characters and returns what there is, so the size
    // test below is what refuses an incomplete company CNPJ.
    const std::string base = config.cnpjEmpresa.substr(0, 8);
    // The single way to succeed for a customer that was found: type "J" and equal bases.
    // 12345678000100 and 12345678000200 both give 12345678 and pass.
    if (tipo == "J" && base.size() == 8 && documento.substr(0, 8) == base) return;
    falhar("Só é permitido lançar um DAT para empresas com o mesmo CNPJ base");
}

void TFormularioDAT::AposFinalizar(const TPedidoCabecalho&, int tipoItens, const TConfigFormularios& config,
                                   TEstadoFinalizacao& estado, TAcoesFinalizacao& acoes) const {
    // No try block surrounds this, so an error while printing the picking list reaches the caller
    // instead of becoming a warning.
    OferecerRomaneio(tipoItens, config, estado, acoes);
}

// ---- access checks of "Novo" and "Abrir" -----------------------------------------------------------

void VerificarAcessoNovoDocumento(const std::string& tipo, const TConfigFormularios& config,
                                  IAutorizacoesPedido& autorizacoes) {
    // Stays true for a letter with no branch below, such as "T". In the branches the company
    // setting or personalization comes first, so the user's permission is asked for only when that
    // allows the document. Quotes share the DAV's company setting but have their own permission.
    bool permitido = true;
    if (tipo == "V")
        permitido = config.permiteFzDAV && autorizacoes.TemPermissao("P_FAZER_DAV");
    else if (tipo == "P")
        permitido = config.permiteFzPreVendas && autorizacoes.TemPermissao("P_FAZER_PV");
    else if (tipo == "O")
        permitido = config.permiteFzDAV && autorizacoes.TemPermissao("P_FAZER_ORC");
    else if (tipo == "S")
        permitido = config.codCliente == 4 && autorizacoes.TemPermissao("P_FAZER_OS");
    if (!permitido) throw core::EValidationError("Acesso negado!");
}

void VerificarAcessoAbrirDAV(const TConfigFormularios& config, IAutorizacoesPedido& autorizacoes,
                             const std::function<void(const std::string& texto, int tipo)>& gravarLog) {
    // Tested before the authorisation, so a supervisor cannot override the company setting.
    if (!config.permiteFzDAV) throw core::EValidationError("Acesso negado!");
    // A user with the permission enters directly, and nothing is logged.
    if (autorizacoes.TemPermissao("P_ABRIR_DAV")) return;
    // An empty result means nobody authorised the access, which is refused like a missing
    // permission.
    const std::optional<TAutorizacao> a = autorizacoes.Autorizar("P_ABRIR_DAV", "");
    if (!a) throw core::EValidationError("Acesso negado!");
    // Records who gave the authorisation, with the code padded to three digits: code 7 appears as
    // 007 before the name. Without a log function the access still goes ahead.
    if (gravarLog)
        gravarLog(rtl::Format("Autorizado acesso a tela de abertura de DAV por %.3d-%s", a->codigo, a->nome), 8);
}

}  // namespace roderad
