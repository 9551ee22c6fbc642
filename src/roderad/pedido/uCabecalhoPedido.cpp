/*
 * Checks the order header as its customer, salesperson or broker changes, either by raising a
 * validation error or silent abort that stops the caller, or by answering with a value. The free
 * functions keep no state: they take the account, situation and permissions through callbacks or
 * read the tables in the caller's transaction. TRegrasCliente adds the customer box on top:
 * entering it stores the current code, and leaving it compares, looks up, refuses or applies the
 * new one to the editor's order. The entry step must therefore run before the leave step, since a
 * refusal puts back the code stored there.
 */
#include "uCabecalhoPedido.h"

#include <cmath>
#include <memory>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/uExceptionsApp.h"
#include "db/Firebird.h"
#include "roderad/pedido/uAmbienteEditorPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "ui/DialogService.h"

namespace roderad {
namespace {

// Money threshold shared by the limit labels, the credit test and the exchange credit. Values at
// or below it count as nothing left, so a balance of exactly 0.00 is treated like a negative one.
constexpr double kTolCabecalho = 0.0001;

// Salespeople and brokers share the VENDEDORES table and differ by tipo, so one record serves
// both.
struct TVendedorLido {
    bool inativo = false;
    std::string tipo, nome;
};

// An empty result means no row has the code. An inactive person is still returned, so each caller
// decides whether that matters.
std::optional<TVendedorLido> LerVendedor(db::Database& banco, db::Transaction& tx, std::int32_t codigo) {
    db::Statement st(banco, tx, "SELECT INATIVO, ATIPO_VENDEDOR, ANOME FROM VENDEDORES WHERE ACODVENDEDOR = :codigo");
    st.SetParam("codigo", codigo);
    st.Open();
    if (!st.Fetch()) return std::nullopt;
    TVendedorLido v;
    v.inativo = st.AsString(0) == "T";
    v.tipo = st.AsString(1);
    v.nome = st.AsString(2);
    return v;
}

// The order of the tests decides the message: an inactive broker typed as salesperson is reported
// as inactive, not as the wrong type. An empty code skips the query and gets the same message as
// an unregistered one.
void Validar(db::Database& banco, db::Transaction& tx, std::optional<std::int32_t> codigo, const char* tipo,
             const char* naoCadastrado, const char* inativo, const char* outroTipo) {
    std::optional<TVendedorLido> v;
    if (codigo) v = LerVendedor(banco, tx, *codigo);
    if (!v) throw app::EValidationError(naoCadastrado);
    if (v->inativo) throw app::EValidationError(inativo);
    if (v->tipo != tipo) throw app::EValidationError(outroTipo);
}

// Runs a step whose errors must first put the focus on the customer code.
template <class F>
void ComFocoNoCliente(const TAmbienteCredito& a, F&& passo) {
    // Catching everything and rethrowing with a bare throw keeps the original exception type, so a
    // validation error, a silent abort or a database error reaches the caller unchanged after the
    // focus has moved.
    try {
        passo();
    } catch (...) {
        if (a.focarCliente) a.focarCliente();
        throw;
    }
}

// The exchanges that make up a customer's credit: open, with entry items.
constexpr const char* kFiltroTrocas = "WHERE T.CLIENTE_ID = :pCLIENTE AND STATUS = 'A' AND I.TIPO = 'E'";

}  // namespace

void ValidarVendedor(db::Database& banco, db::Transaction& tx, std::optional<std::int32_t> codigo) {
    Validar(banco, tx, codigo, "V", "Vendedor não cadastrado e/ou é inválido.",
            "Vendedor inativo, escolha outro e tente novamente.",
            "O código informado não corresponde a um vendedor, verifique e tente novamente.");
}

void ValidarCorretor(db::Database& banco, db::Transaction& tx, std::optional<std::int32_t> codigo) {
    if (!codigo) return;
    Validar(banco, tx, codigo, "C", "Corretor não cadastrado e/ou é inválido.",
            "Corretor inativo, escolha outro e tente novamente.",
            "O código informado não corresponde a um corretor. Verifique e tente novamente.");
}

// Reads the name by code alone, checking neither type nor inactivity, so an order that already
// carries a broker made inactive since still shows the name. ValidarCorretor is the one that
// refuses.
std::string NomeCorretor(db::Database& banco, db::Transaction& tx, std::optional<std::int32_t> codigo) {
    if (!codigo) return {};
    auto v = LerVendedor(banco, tx, *codigo);
    return v ? v->nome : std::string();
}

void VerificarVendedorInformado(std::optional<std::int32_t> vendedor) {
    if (!vendedor) throw app::EValidationError("Escolha o vendedor antes de efetuar o lançamento");
}

void VerificarCorretorInformado(std::optional<std::int32_t> corretor) {
    if (!corretor) throw app::EValidationError("Escolha o corretor e tente novamente");
}

// The comparison is exact: a lowercase "n" or an empty string raises too, and as a plain
// rtl::Exception rather than a validation error.
std::string DefinirTipoNota(const std::string& letra) {
    if (letra != "C" && letra != "N") throw rtl::Exception("Tipo de nota inválido!");
    return letra;
}

// With 10 days late and 7 allowed the answer is 3; with 5 late and 7 allowed the difference of -2
// becomes 0, so callers never get a negative count.
int DiasAtrasoExcedido(int diasAtraso, int diasAtrasoContas) {
    int d = diasAtraso - diasAtrasoContas;
    return d < 1 ? 0 : d;
}

std::string TextoSituacaoCliente(const TSituacaoCliente& s) {
    std::string t = rtl::Format(
        "O Cliente não está em boa situação com a empresa:\r\nDias de Atraso: %d\r\nTitulos em Atraso: %d\r\n"
        "Titulos em Protesto: %d\r\nTitulos em Advogado: %d\r\nCheques Devolvidos: %d \r\n",
        s.diasAtraso, s.titulosAtraso, s.titulosProtesto, s.titulosAdvogado, s.titulosDevolvidos);
    // Each description is paired with the count at the same index. The line break goes before
    // every pair but the first, because the fixed text above already ends in one.
    for (int k = 0; k < 5; ++k) {
        if (k > 0) t += "\r\n";
        t += s.descSituacao[k] + rtl::Format(": %d ", s.situacao[k]);
    }
    return t;
}

// False comes back only when credit control is on and no customer is given. With control off the
// answer is true and limites stays untouched, so true does not mean the labels were filled.
bool VerificarSituacaoCliente(const TAmbienteCredito& a, bool apenasLimites, TLimitesCliente& limites) {
    if (!a.controlarCredito) return true;
    if (!a.cliente) return false;
    const std::int32_t cliente = *a.cliente;
    // A callback that is not set counts as a customer without an account.
    std::optional<TContaCliente> conta = a.conta ? a.conta(cliente) : std::nullopt;
    if (!conta) {
        // Without an account only a credit sale is refused. Cash sales and calls that just want
        // the limits pass, leaving limites as the caller gave it.
        if (!apenasLimites && !a.formaPgtoAVista)
            ComFocoNoCliente(a, [] { throw app::EValidationError("Falta aprovar o crédito do cliente"); });
        return true;
    }
    const int qtde = a.qtdePedidosEmAberto ? a.qtdePedidosEmAberto(cliente) : 0;
    const double valor = a.valorPedidosEmAberto ? a.valorPedidosEmAberto(cliente) : 0.0;
    // The balance still has to cover the open orders: 500.00 available with 120.00 pending leaves
    // 380.00.
    const double disponivel = conta->saldoDisponivel - valor;
    limites.limiteTotal = rtl::FormatFloat(",0.00", conta->limite);
    limites.limiteParcial = rtl::FormatFloat(",0.00", conta->saldoDisponivel);
    limites.qtdPedPendentes = rtl::Format("%d", qtde);
    limites.vrPedPendentes = rtl::FormatFloat(",0.00", valor);
    limites.limiteDisponivel = rtl::FormatFloat(",0.00", disponivel);
    // Uses <=, so a balance that is exactly used up is flagged as well.
    limites.parcialNegativo = conta->saldoDisponivel <= kTolCabecalho;
    limites.disponivelNegativo = disponivel <= kTolCabecalho;
    // The limits are written before any refusal below can raise, so the caller has them even when
    // the customer is refused.
    if (apenasLimites) return true;

    // A return inside this step ends only the step, and the function then answers true. The
    // prompts run inside it too, so an error raised by one of them also moves the focus first.
    ComFocoNoCliente(a, [&] {
        if (conta->bloqueada) {
            // A blocked account stops a credit sale outright, with no supervisor override, while a
            // cash sale goes on after the warning.
            if (!a.formaPgtoAVista) throw app::EValidationError("Conta bloqueada.\r\nMotivo: " + conta->motivo);
            ui::MostrarAviso("Este cliente está com pendências em aberto.\r\nMotivo: " + conta->motivo +
                             "\r\nAvise a gerência");
        }
        if (a.formaPgtoAVista) return;
        // Without a situation callback the default record applies, whose boa is true, so the check
        // passes.
        TSituacaoCliente s = a.situacao ? a.situacao(cliente) : TSituacaoCliente{};
        if (s.boa) return;
        // The user must first confirm the situation dialog, then a supervisor must give the
        // password. A missing callback or authorisation service counts as a refusal at either
        // stage.
        if (!a.confirmarSituacao || !a.confirmarSituacao(s)) throw app::EValidationError("Acesso negado");
        std::optional<std::string> supervisor =
            a.autorizacoes
                ? a.autorizacoes->SolicitarSenhaSupervisor("Venda a prazo para cliente com pendências financeiras")
                : std::nullopt;
        if (!supervisor) throw app::EValidationError("Acesso negado");
        if (a.anotarAutorizacao)
            a.anotarAutorizacao(
                "Check_ContaCliente",
                "Opção (Checa conta cliente inadimplente). Venda autorizada por: (" + *supervisor + ")");
    });
    return true;
}

// Runs even when controlarCredito is off, and sets only the total and partial limits; the
// pending-order labels keep what they had.
void ConsultarSituacaoCliente(const TAmbienteCredito& a, TLimitesCliente& limites) {
    if (!a.cliente) {
        if (a.focarCliente) a.focarCliente();
        throw app::EValidationError("Informe o cliente");
    }
    std::optional<TContaCliente> conta = a.conta ? a.conta(*a.cliente) : std::nullopt;
    if (!conta) {
        ui::ShowMessageBox("Falta aprovar o crédito do cliente", "Aviso", ui::MsgIcon::Error, ui::mbOk);
        rtl::Abort();
    }
    limites.limiteTotal = rtl::FormatFloat(",0.00", conta->limite);
    limites.limiteParcial = rtl::FormatFloat(",0.00", conta->saldoDisponivel);
    // A blocked account and a bad situation each show their own warning, one after the other. The
    // flag keeps the good-standing message for when neither appeared.
    bool avisou = false;
    if (conta->bloqueada) {
        ui::MostrarAviso("Conta bloqueada.\r\nMotivo: " + conta->motivo);
        avisou = true;
    }
    TSituacaoCliente s = a.situacao ? a.situacao(*a.cliente) : TSituacaoCliente{};
    if (!s.boa) {
        ui::MostrarAviso(TextoSituacaoCliente(s));
        avisou = true;
    }
    if (!avisou)
        ui::ShowMessageBox("Este cliente está em boa situação!", ui::ApplicationTitle(), ui::MsgIcon::None, ui::mbOk);
}

std::optional<bool> AvisoEmailCliente(bool tipoNotaNF, bool clienteEncontrado, const std::string& emailNfe,
                                      bool emiteNFe) {
    if (!clienteEncontrado) return std::nullopt;
    return emiteNFe && tipoNotaNF && rtl::Trim(emailNfe).empty();
}

void VerificarPoliticaPrecosCliente(bool verificarPoliticaDePrecos, std::optional<std::int32_t> anterior,
                                    std::optional<std::int32_t> novo, int qtdeItens) {
    // Two empty codes compare equal, so a consumer order left as it is passes, while going from no
    // code to a code counts as a change.
    if (!verificarPoliticaDePrecos || anterior == novo || qtdeItens <= 0) return;
    throw app::EValidationError(
        "Atenção! Devido a política de preços, não é possível alterar o cliente se já tiver items lançados");
}

bool CreditoSuficiente(const std::optional<TContaCliente>& conta, double saldoEmAberto, double valor) {
    if (!conta) return false;
    // An account whose limit is not checked covers any value, whatever its balance.
    if (!conta->checkLimite) return true;
    // The order must leave something over: with 100.00 available and 60.00 open, an order of 39.99
    // passes, but one of 40.00 leaves 0.00 and does not.
    return conta->saldoDisponivel - (saldoEmAberto + valor) > kTolCabecalho;
}

void VerificarLimiteCredito(bool excedido, bool formaPgtoAVista, IAutorizacoesPedido& autorizacoes,
                            const std::function<void()>& focarCliente) {
    if (!excedido) return;
    bool continuar = ui::ShowMessageBox(
                         "O limite do cliente para compras a prazo foi ultrapassado. Verifique os pedidos "
                         "pendentes. Deseja continuar mesmo assim?",
                         "Aviso", ui::MsgIcon::Warning, ui::mbYes | ui::mbNo) == ui::mrYes;
    // The supervisor is asked only after a Yes, on a credit sale, when the user lacks the
    // permission. A cash sale needs just the Yes.
    if (continuar && !formaPgtoAVista && !autorizacoes.TemPermissao("P_VEND_SEMSALDO"))
        continuar = autorizacoes.SolicitarSenhaSupervisor("Venda acima do limite de crédito do cliente").has_value();
    if (!continuar) {
        if (focarCliente) focarCliente();
        rtl::Abort();
    }
}

std::optional<double> CreditoTroca(db::Database& banco, db::Transaction& tx, std::int32_t cliente) {
    db::Statement st(banco, tx,
                     std::string("SELECT SUM(QUANT*PRECO) VALOR_CREDITO FROM TROCAS T "
                                 "INNER JOIN TROCAS_ITEMS I ON (T.ID = I.TROCA_ID)") +
                         kFiltroTrocas);
    st.SetParam("pCLIENTE", cliente);
    st.Open();
    // SUM without GROUP BY returns one row even when nothing matches, with NULL in it, so the NULL
    // test is what detects a customer without credit.
    if (!st.Fetch() || st.IsNull(0)) return std::nullopt;
    return st.AsDouble(0);
}

bool ConfirmarBaixaCreditoTroca(db::Database& banco, db::Transaction& tx, bool modoTroca, std::int32_t cliente,
                                double valor) {
    if (!modoTroca) return false;
    // Tests whether an exchange credit exists, not whether it covers valor. An order that uses no
    // credit is not asked about.
    if (!CreditoTroca(banco, tx, cliente) || valor <= kTolCabecalho) return false;
    return ui::ConfirmarSimNao("Deseja baixar o crédito da troca?", "Efetuar Troca");
}

int BaixarCreditoTroca(db::Database& banco, db::Transaction& tx, std::int32_t cliente) {
    // Only the exchanges the credit was summed from: the customer's open ones
    // with entry items. Exchanges already written off or without entries stay.
    db::Statement st(banco, tx,
                     "UPDATE TROCAS SET STATUS = 'B' "
                     "WHERE CLIENTE_ID = :pCLIENTE AND STATUS = 'A' AND EXISTS (SELECT 1 FROM TROCAS_ITEMS I "
                     "WHERE I.TROCA_ID = TROCAS.ID AND I.TIPO = 'E')");
    st.SetParam("pCLIENTE", cliente);
    st.Execute();
    // Counts exchanges, not items: EXISTS makes an exchange with three entry items count once.
    return static_cast<int>(st.RowsAffected());
}

bool VerificarVendedorGarantia(db::Database& banco, db::Transaction& tx, IAutorizacoesPedido& autorizacoes,
                               bool garantia, std::optional<std::int32_t> vendedor) {
    // Only warranty orders are checked: an ordinary order of a user without
    // the warranty right is not stopped.
    if (!garantia) return true;
    if (!autorizacoes.TemPermissao("P_LAN_GARANTIA")) {
        ui::MostrarAviso("Você não tem permissao para alterar garantia!");
        return false;
    }
    db::Statement st(banco, tx, "select vendedor_garantia from tabparam");
    st.Open();
    std::optional<std::int32_t> vendedorGarantia;
    // No parameter row or a NULL parameter leaves this empty, and every warranty order is then
    // refused below.
    if (st.Fetch() && !st.IsNull(0)) vendedorGarantia = st.AsInteger(0);
    // A warranty order is made by the warranty salesperson of the company.
    if (!vendedorGarantia || !vendedor || *vendedor != *vendedorGarantia) {
        ui::MostrarAviso("O vendedor selecionado e inválido para este tipo de pedido");
        return false;
    }
    return true;
}

}  // namespace roderad

namespace roderad {

TRegrasCliente::TRegrasCliente(TEditorPedido& editor, TAmbienteCliente ambiente)
    : editor_(editor), ambiente_(std::move(ambiente)) {}

void TRegrasCliente::EntrarCodigoCliente() {
    // SairCodigoCliente compares with this value and restores it on a refusal, but never updates
    // it, so it has to be captured at each entry.
    FClienteAnterior = editor_.Documento().Cabecalho().CLIENTE_ID;
    mesclarHabilitado = false;
}

bool TRegrasCliente::EntrarNomeCliente() {
    auto& c = editor_.Documento().Cabecalho();
    const std::string nome = rtl::Trim(c.NOMECLIENTE);
    // True needs an empty customer code and a name that is blank or the consumer word in any
    // letter case. A name typed by hand, such as "Maria", gives false and is kept.
    if (c.CLIENTE_ID || !(nome.empty() || rtl::SameText(nome, "CONSUMIDOR"))) return false;
    if (nome.empty()) {
        c.NOMECLIENTE = "CONSUMIDOR";
        editor_.Documento().EditarCabecalho();
    }
    return true;
}

// Never returns. SairCodigoCliente relies on that, placing no return after its calls.
void TRegrasCliente::Falhar(const std::string& mensagem) {
    if (ambiente_.focarCliente) ambiente_.focarCliente();
    throw app::EValidationError(mensagem);
}

void TRegrasCliente::SairCodigoCliente() {
    TEstadoPedido& estado = editor_.Estado();
    // While an order is being loaded, the code changes without the user choosing a customer, so
    // none of the rules may run.
    if (estado.FCarregando) return;
    auto& cab = editor_.Documento().Cabecalho();
    const std::optional<std::int32_t> codigo = cab.CLIENTE_ID;
    nomeEditavel = false;
    formasPgtoHabilitadas = true;

    const bool mudou = codigo != FClienteAnterior;
    if (editor_.Documento().TemItens()) {
        if (mudou) {
            // A registered customer cannot be swapped once there are items; only a consumer order,
            // which had no code, may gain one. The old code goes back before Falhar moves the
            // focus, so whatever the focus triggers already sees it.
            if (FClienteAnterior) {
                cab.CLIENTE_ID = FClienteAnterior;
                Falhar("Não é possível alterar o cliente de um pedido em andamento");
            }
            // From here the previous code was empty and the code differs from it, so a customer
            // has been entered on a consumer order. That takes the user's own permission or
            // someone else's authorisation, and both are logged.
            IAutorizacoesPedido& aut = *editor_.Ambiente().autorizacoes;
            const std::string sigla = brevanto::TBaseRoderad::SiglaDoTipo(cab.TIPO);
            auto log = [&](const std::string& texto) {
                if (editor_.Ambiente().gravarLogSistema) editor_.Ambiente().gravarLogSistema(texto, 8);
            };
            if (aut.TemPermissao("ALT_CLI_PED_CSM")) {
                // The precision pads with zeros: user 7 is written as 007 and order 1234 as
                // 0000001234.
                log(rtl::Format("Usuário com permissão para alterar cliente consumidor %.3d-%s. Pedido No.: %s%.10d.",
                                editor_.Ambiente().usuarioCodigo, editor_.Ambiente().usuarioNome, sigla, cab.NUMERO));
            } else {
                auto quem = aut.Autorizar("ALT_CLI_PED_CSM",
                                          "Você não tem permissão para alterar o cliente.\r\nPara continuar, "
                                          "solicite a autorização de quem tenha.");
                if (!quem) {
                    // The order stays a consumer order.
                    cab.CLIENTE_ID.reset();
                    throw app::EValidationError("Alteração de cliente consumidor não autorizada");
                }
                log(rtl::Format("Autorizado alteração de cliente consumidor por %.3d-%s. Pedido: %s%.10d.",
                                quem->codigo, quem->nome, sigla, cab.NUMERO));
            }
            if (ambiente_.atualizarPrecos) ambiente_.atualizarPrecos();
        } else {
            editor_.Entrada().LimparEntradaItem();
        }
    }

    // Clears the labels of the previous customer; this step does not fill them again.
    limites = TLimitesCliente{};
    FTipoVenda = 0;
    if (editor_.Parametros().codCliente == 10 && ambiente_.escolherTipoVenda)
        FTipoVenda = ambiente_.escolherTipoVenda();
    // While the window closes, the change rules above still apply, but the lookup, its messages
    // and the header updates are skipped.
    if (estado.FFechando) return;
    adicionarEnderecoHabilitado = true;

    // -1 means the payment list was not reloaded in this step, which keeps it apart from a
    // reloaded list that came back empty (0), the only case warned about at the end.
    int formas = -1;
    if (codigo) {
        std::optional<TClienteCadastro> c = ambiente_.localizar ? ambiente_.localizar(*codigo) : std::nullopt;
        // A refused customer leaves the order with the code it had before.
        auto recusar = [&](const char* mensagem) {
            cab.CLIENTE_ID = FClienteAnterior;
            Falhar(mensagem);
        };
        // recusar always raises, so the lines after this block can read the customer found.
        if (!c) {
            creditoDisponivel = 0;
            recusar("Cliente não cadastrado");
        }
        if (c->inativo) recusar("Atenção! O cliente selecionado está inativo");
        if (c->bloqueado) recusar("Atenção! O cliente selecionado está bloqueado. Contate a gerência");
        if (ambiente_.carregarFormasPgto) formas = ambiente_.carregarFormasPgto();
        adicionarEnderecoHabilitado = false;
        // The note appears only when the code changed, so passing through the box again does not
        // repeat it.
        if (mudou && ambiente_.mostrarObsClientePedido && !rtl::Trim(c->observacoes).empty())
            ui::ShowMessageBox("Atenção! No cadastro do cliente consta a seguinte observação: \r\n" + c->observacoes,
                               "Observação do cliente", ui::MsgIcon::Information, ui::mbOk);
        ClienteEncontrado(*c);
    } else {
        creditoDisponivel = 0;
        if (mudou && ambiente_.carregarFormasPgto) formas = ambiente_.carregarFormasPgto();
        if (rtl::Trim(cab.NOMECLIENTE).empty()) cab.NOMECLIENTE = "CONSUMIDOR";
        if (editor_.Parametros().codCliente == 2) vendedorHabilitado = true;
        // An order with no payment method chosen yet passes; one with a method that is not cash
        // needs a registered customer.
        if (editor_.FormaPgto() && !editor_.PagamentoAVista())
            Falhar("Para pagamento a prazo é necessário informar o cliente");
        cab.TIPONOTA = "C";
        editor_.Documento().EditarCabecalho();
    }

    // This warns without raising, so the customer already applied to the order stays. The early
    // return leaves mesclarHabilitado as it was, which is false since the box was entered.
    if (ambiente_.usarFPCliente && formas == 0) {
        ui::ShowMessageBox(
            "Formas de Pagamento do cliente ainda não definidas. Por favor, entre em contato com o "
            "setor financeiro e solicite a atualização do cadastro",
            "Aviso", ui::MsgIcon::Error, ui::mbOk);
        if (ambiente_.focarCliente) ambiente_.focarCliente();
        return;
    }
    mesclarHabilitado = editor_.FormaPgto() && !editor_.Documento().TemItens() && !editor_.FormaPgtoAFaturar();
}

void TRegrasCliente::ClienteEncontrado(const TClienteCadastro& c) {
    auto& cab = editor_.Documento().Cabecalho();
    const int personalizacao = editor_.Parametros().codCliente;
    // Under these two settings, a class "A" customer gets no unit discount even from a user who
    // has the permission. Under the others the flag is not touched.
    if (personalizacao == 4 || personalizacao == 23)
        descontoUnitHabilitado = c.classeAbc != "A" && editor_.Ambiente().autorizacoes->TemPermissao("DARDESCUNIT");
    tipoNotaHabilitado = true;
    // The customer's name always replaces the typed one; carrier, salesperson
    // and broker fill only what is still empty.
    TClientePedido cliente;
    // Starts from the editor's current customer so that fields not set here keep their values.
    if (editor_.Cliente()) cliente = *editor_.Cliente();
    cliente.codigo = c.codigo;
    cliente.nome = c.nome;
    cliente.classeAbc = c.classeAbc;
    editor_.DefinirCliente(cliente);
    if (!cab.TRANSP_ID) cab.TRANSP_ID = c.transportadoraId;
    if (!cab.VENDEDOR_ID) cab.VENDEDOR_ID = c.vendedorId;
    if (!cab.CORRETOR_ID) cab.CORRETOR_ID = c.corretorId;
    // Must come after the salesperson is filled in above: with the lock on, the box stays open
    // only if neither the order nor the customer's record supplied one.
    vendedorHabilitado = ambiente_.travarVdrCliente ? !cab.VENDEDOR_ID.has_value() : true;
    // A blank acgf gives "C" and a filled one "N", replacing the type the order had.
    cab.TIPONOTA = DefinirTipoNota(rtl::Trim(c.acgf).empty() ? "C" : "N");
    // Type "A" selects price table 2 and "B" table 3; any other type leaves the current table in
    // force.
    if (c.tipoCadastro == "A" || c.tipoCadastro == "B") {
        editor_.Estado().FTabelaPreco = c.tipoCadastro == "A" ? 2 : 3;
        editor_.Entrada().MostrarTabelaPreco(editor_.Estado().FTabelaPreco);
    }
    // The CPF wins when both documents are filled; the CNPJ is used only when the CPF is blank.
    const std::string documento = rtl::Trim(c.acpf).empty() ? rtl::Trim(c.acgc) : rtl::Trim(c.acpf);
    if (!documento.empty() && ambiente_.saldoCredito) creditoDisponivel = ambiente_.saldoCredito(documento);
    editor_.Documento().EditarCabecalho();
}

}  // namespace roderad
