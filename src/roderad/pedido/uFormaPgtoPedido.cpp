/*
 * Decides which payment methods an order may use, and what happens to the order when one is
 * chosen. The free functions choose and run the list query, pick the starting item, and judge the
 * down payment and the instalments without changing the order. TRegrasFormaPgto carries one
 * window's list and index. Carregar fills them, Entrar remembers the index, and ConfirmarFormaPgto
 * compares the two, writes the method to the editor and then asks for passwords, renegotiation and
 * the credit check. Since the editor already has the new method while those steps run, a refusal
 * has to put the earlier one back. Carregar itself moves the index and leaves the editor's method
 * alone.
 */
#include "uFormaPgtoPedido.h"

#include <cmath>

#include "brevanto/uExceptionsApp.h"
#include "db/Firebird.h"
#include "rtl/Exceptions.h"
#include "ui/DialogService.h"

namespace roderad {
namespace {
// Amounts this close count as equal, so rounding noise in doubles does not refuse an order, while
// a difference of one cent (0.01) is still caught.
constexpr double kTolFormaPgtoPedido = 0.0001;
}

// The leading digits are read in base 10, so "08" gives 8 and matches "8". An empty, non-numeric
// or overflowing code makes stoi throw and ends as 0, the same value as "00".
int TItemFormaPgto::Valor() const {
    try {
        return std::stoi(codigo);
    } catch (...) {
        return 0;
    }
}

// The tests run from the most specific case down, and their order matters: a status of "C" or "B"
// wins even when the customer has an own list. The four texts do not share the same parameters:
// :flags is in the first two and :cliente_id in the second alone, so whoever binds them must look
// first.
std::string SqlFormasPgto(const std::string& status, bool usarFPCliente, bool temCliente) {
    // The status is searched as a substring of the literal. The empty test is needed because
    // find("") returns 0, which would send an order without status into this branch.
    if (!status.empty() && std::string("'C','B'").find(status) != std::string::npos)
        return "select fp.codigo, fp.descricao\n"
               "from formas_pgto fp\n"
               "where fp.linativo = 'F' and (bin_and(fp.flags, :flags) = 0 or fp.codigo = '82')\n"
               "order by fp.codigo";
    // The union drops methods that several branches return. "00" is left out of the first two
    // branches, so it appears when the customer's own list has it, through the third. The
    // customer's default method comes in without a flags test, and "82" is offered by the last
    // branch whatever the customer's list holds, as long as it is active.
    if (usarFPCliente && temCliente)
        // The third branch keeps to this customer's list and to active
        // methods, like the others.
        return "select\n"
               " fp.codigo, fp.descricao\n"
               "from\n"
               " formas_pgto fp\n"
               " inner join cliente_formas_pgto cf on (fp.codigo = cf.pgto_id)\n"
               " inner join cliente cl on (cl.acodcliente = cf.cliente_id)\n"
               "where\n"
               " cf.cliente_id = :cliente_id and\n"
               " fp.linativo = 'F' and\n"
               " bin_and(fp.flags, :flags) = 0 and \n"
               " fp.codigo <> '00' \n"
               "union\n"
               "select\n"
               " fp2.codigo, fp2.descricao\n"
               "from\n"
               " formas_pgto fp2\n"
               " inner join cliente cl2 on (cl2.pagamento = fp2.codigo)\n"
               "where\n"
               " cl2.acodcliente = :cliente_id and\n"
               " fp2.linativo = 'F' and\n"
               " fp2.codigo <> '00' \n"
               "union\n"
               "select\n"
               " fp3.codigo, fp3.descricao\n"
               "from\n"
               " formas_pgto fp3\n"
               " inner join cliente_formas_pgto cf on (fp3.codigo = cf.pgto_id)\n"
               " inner join cliente cl on (cl.acodcliente = cf.cliente_id)\n"
               "where\n"
               " cf.cliente_id = :cliente_id and\n"
               " fp3.linativo = 'F' and\n"
               " (fp3.codigo in ('00','82') or\n"
               " bin_and(fp3.flags, 128) <> 0)\n"
               "union\n"
               "select\n"
               "  fp4.codigo, fp4.descricao\n"
               "from\n"
               "  formas_pgto fp4\n"
               "where\n"
               "  fp4.codigo = '82' and fp4.linativo = 'F'\n"
               "order by 1";
    // Both bracketed conditions must hold, and "82" is excused from the first alone. With flags 4
    // a method is listed; with flags 6 it is dropped because bit 2 is set, unless its code is
    // "82"; with flags 0 it is dropped by the second condition.
    if (!temCliente)
        return "select fp.codigo, fp.descricao\n"
               "from formas_pgto fp\n"
               "where (fp.linativo = 'F') and ((bin_and(fp.flags, 2) = 0) or (fp.codigo = '82')) and \n"
               "((bin_and(fp.flags, 4) <> 0) or (bin_and(fp.flags, 128) <> 0))\n"
               "order by fp.codigo";
    // Reached with a customer present and the own lists switched off. The mask is written into the
    // text here, with the same value that ListarFormasPgto binds to :flags elsewhere.
    return "select fp.codigo, fp.descricao\n"
           "from formas_pgto fp\n"
           "where fp.linativo = 'F' and (bin_and(fp.flags, 2) = 0 or fp.codigo = '82')\n"
           "order by fp.codigo";
}

std::vector<TItemFormaPgto> ListarFormasPgto(db::Database& banco, db::Transaction& tx, const std::string& status,
                                             bool usarFPCliente, std::optional<std::int32_t> cliente) {
    // The connection's cached statement: the list is read at every leave of
    // the customer code, prepared once per transaction.
    db::Statement& st = banco.CachedStatement(tx, SqlFormasPgto(status, usarFPCliente, cliente.has_value()));
    // Parameters are set after checking that the chosen text has them. The 0 for a missing
    // customer is a formality: :cliente_id is in the text only when there is one.
    if (st.FindParam("flags") >= 0) st.SetParam("flags", 2);
    if (st.FindParam("cliente_id") >= 0) st.SetParam("cliente_id", cliente.value_or(0));
    st.Open();
    std::vector<TItemFormaPgto> lista;
    while (st.Fetch()) lista.push_back({st.AsString(0), st.AsString(1)});
    // The statement belongs to the connection's cache and outlives this call, so its cursor is
    // closed here instead of by a destructor.
    st.Close();
    return lista;
}

// Codes are compared as integers, so with items "00", "01", "08" a stored "8" or "08" gives index
// 2. While loading, a method missing from the list gives -1 and not the first item, so that a
// stored order is not shown with a method it does not have. Carregar also passes true for
// `carregando` merely to get this search.
int IndiceInicialFormaPgto(const std::vector<TItemFormaPgto>& lista, bool carregando, const std::string& formaPgto) {
    if (lista.empty()) return -1;
    if (carregando) {
        TItemFormaPgto procurado{formaPgto, {}};
        for (size_t k = 0; k < lista.size(); ++k)
            if (lista[k].Valor() == procurado.Valor()) return static_cast<int>(k);
        return -1;
    }
    return 0;
}

// Without own lists, without a customer, or for "00", the answer is yes with no query run.
// Otherwise the code must be in the customer's list or be its default method. The codes are
// compared as text here, unlike the list search by integer. A missing customer row or a null
// default means not available.
bool FormaPgtoDisponivelCliente(db::Database& banco, db::Transaction& tx, bool usarFPCliente,
                                std::optional<std::int32_t> cliente, const std::string& codigo) {
    if (!usarFPCliente || !cliente || codigo == "00") return true;
    db::Statement st(banco, tx,
                     "select cf.pgto_id \n"
                     "from cliente_formas_pgto cf \n"
                     "where cf.cliente_id = :cliente_id \n"
                     "and cf.pgto_id = :cod_forma_pgto ");
    st.SetParam("cliente_id", *cliente);
    st.SetParam("cod_forma_pgto", codigo);
    st.Open();
    if (st.Fetch()) return true;
    db::Statement padrao(banco, tx, "select pagamento from cliente where acodcliente = :cliente_id");
    padrao.SetParam("cliente_id", *cliente);
    padrao.Open();
    return padrao.Fetch() && !padrao.IsNull(0) && padrao.AsString(0) == codigo;
}

// The difference is signed, so a smaller down payment passes, as does one equal to the total. For
// a net total of 100.00, 100.00005 is accepted and 100.01 is refused.
void ValidarValorEntrada(double valorEntrada, double valorLiquido) {
    if (valorEntrada - valorLiquido > kTolFormaPgtoPedido)
        throw app::EValidationError("O valor da entrada não pode ser superior ao valor do pedido");
}

// The order of the tests decides the outcome: cheque codes are asked about before the amounts are
// looked at, and "02" passes whatever the amounts are. For other codes the instalments must cover
// the order less the down payment: 1000 with 200 down needs 800. A sum of zero does not pass this
// test, even when the down payment covers the whole order, and goes on to the question or the
// stop.
TResultadoParcelas ConferirParcelas(const std::string& codigo, bool aVista, bool parcelasConferem,
                                    double valorParcelado, double valorPedido, double valorEntrada,
                                    bool permiteChequesZero) {
    if (codigo == "00" || aVista || parcelasConferem) return TResultadoParcelas::Aceitas;
    if (codigo == "01" || codigo == "08") return TResultadoParcelas::PerguntarCheques;
    if (codigo == "02") return TResultadoParcelas::Aceitas;
    if (std::fabs(valorParcelado) > kTolFormaPgtoPedido &&
        std::fabs(valorParcelado - (valorPedido - valorEntrada)) <= kTolFormaPgtoPedido)
        return TResultadoParcelas::Aceitas;
    return permiteChequesZero ? TResultadoParcelas::PerguntarDuplicatas : TResultadoParcelas::AvisarEParar;
}

bool VerificarParcelas(const std::string& codigo, bool aVista, bool parcelasConferem, double valorParcelado,
                       double valorPedido, double valorEntrada, bool permiteChequesZero) {
    switch (ConferirParcelas(codigo, aVista, parcelasConferem, valorParcelado, valorPedido, valorEntrada,
                             permiteChequesZero)) {
        case TResultadoParcelas::Aceitas:
            return true;
        case TResultadoParcelas::PerguntarCheques:
            return ui::ConfirmarSimNao("ATENÇÃO! Os cheques ainda não foram gerados corretamente. Confirma?", "Alerta");
        case TResultadoParcelas::AvisarEParar:
            ui::MostrarAviso(
                "ATENÇÃO! As Duplicatas/Boletos/Cartão ainda não foram geradas corretamente. \rPara continuar a "
                "finalização será necessário gerar as parcelas corretamente.");
            return false;
        case TResultadoParcelas::PerguntarDuplicatas:
            return ui::ConfirmarSimNao(
                "ATENÇÃO! As duplicatas/Boletos/Cartão ainda não foram gerados corretamente. Confirma?", "Alerta");
    }
    // All four results return inside the switch; this line gives the function a value on the path
    // after it, and stops the save.
    return false;
}

}  // namespace roderad

#include "ov_api/uExceptions.h"
#include "roderad/pedido/uAmbienteEditorPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace roderad {

// The editor is kept by reference and has to outlive this object. Its `autorizacoes` must be set
// before a method is confirmed, because it is used without a null test, whereas the callbacks in
// `ambiente` are tested before each call.
TRegrasFormaPgto::TRegrasFormaPgto(TEditorPedido& editor, TAmbienteFormaPgto ambiente)
    : editor_(editor), ambiente_(std::move(ambiente)) {}

// The index is settled in steps, each able to replace the one before: the starting item, then the
// order's present method, then, with own lists and a customer, the customer's default or the first
// item. While loading, the function returns before that last step, so the stored method stays
// selected and the instalment panel is untouched.
void TRegrasFormaPgto::Carregar(std::vector<TItemFormaPgto> itens) {
    lista = std::move(itens);
    const std::string& atual = editor_.Documento().Cabecalho().FORMAPGTO;
    indice = IndiceInicialFormaPgto(lista, editor_.Estado().FCarregando, atual);
    // Refilling the list keeps the method the order has when the new list
    // still offers it: the method changes only when the user chooses another.
    if (!editor_.Estado().FCarregando && !rtl::Trim(atual).empty())
        if (const int k = IndiceInicialFormaPgto(lista, true, atual); k >= 0) indice = k;
    focarLista = false;
    if (!ambiente_.usarFPCliente || !editor_.Documento().Cabecalho().CLIENTE_ID || editor_.Estado().FCarregando) return;
    const std::string padrao =
        ambiente_.pagamentoPadraoCliente ? rtl::Trim(ambiente_.pagamentoPadraoCliente()) : std::string();
    painelParcelas = false;
    if (!padrao.empty()) {
        const TItemFormaPgto alvo{padrao, {}};
        // When the default method is not in the list, the index settled above stays.
        for (std::size_t k = 0; k < lista.size(); ++k)
            if (lista[k].Valor() == alvo.Valor()) indice = static_cast<int>(k);
        std::optional<TFormaPgtoPedido> forma = ambiente_.forma ? ambiente_.forma(padrao) : std::nullopt;
        // A method that is not registered counts as not cash, so the panel shows for it.
        painelParcelas = !(forma && forma->aVista);
    } else {
        indice = lista.empty() ? -1 : 0;
    }
    focarLista = true;
}

// An index outside the list, such as the -1 held before anything was selected, gives an empty
// text, so messages and log lines can be built without checking it first.
std::string TRegrasFormaPgto::Texto(int i) const {
    return i >= 0 && i < static_cast<int>(lista.size()) ? lista[i].descricao : std::string();
}

// Puts back the index noted by Entrar and the method that goes with it, then raises. Because it
// does not return, a call to it also ends ConfirmarFormaPgto, and the steps below the call are not
// reached.
void TRegrasFormaPgto::Voltar(const std::string& mensagem) {
    indice = FIndiceFormaPgtoAnterior;
    if (indice >= 0 && indice < static_cast<int>(lista.size()) && ambiente_.forma)
        editor_.DefinirFormaPgto(ambiente_.forma(lista[indice].codigo));
    throw core::ESecurityError(mensagem);
}

void TRegrasFormaPgto::HabilitarFormaPgto() {
    auto supervisor = editor_.Ambiente().autorizacoes->SolicitarSenhaSupervisor("Alterar a forma de pagamento");
    if (!supervisor) throw core::ESecurityError("Alteração de forma de pagamento não permitida.");
    // ConfirmarFormaPgto looks for this option name in the log: its presence is what makes a later
    // change of method be logged there as well. No condition is attached to this entry, unlike the
    // ones added there.
    editor_.LogSysTemp().Adicionar(
        "actHabilitaFormaPgto", "Permissão para alteração da forma de pagamento autorizado por: (" + *supervisor + ")");
    listaHabilitada = true;
}

// Call Entrar before the user can move the index, since a change is recognised by comparing with
// the index it stored: entering at 0 and leaving at 2 is a change, returning to 0 is not. An index
// outside the list ends the call with nothing touched.
void TRegrasFormaPgto::ConfirmarFormaPgto() {
    if (indice < 0 || indice >= static_cast<int>(lista.size())) return;
    const std::string codigo = lista[indice].codigo;
    std::optional<TFormaPgtoPedido> forma = ambiente_.forma ? ambiente_.forma(codigo) : std::nullopt;
    editor_.DefinirFormaPgto(forma);
    FFormaPgtoAlterada = !editor_.Estado().FCarregando && indice != FIndiceFormaPgtoAnterior;
    if (FFormaPgtoAlterada) editor_.MotivoValores("a troca da forma de pagamento");
    IAutorizacoesPedido& aut = *editor_.Ambiente().autorizacoes;

    if (FFormaPgtoAlterada) {
        // The change is logged by the save that stores it: one discarded
        // ("Não" on closing) or replaced by another before then names nothing.
        TEditorPedido* editor = &editor_;
        // The predicate is kept by the log and runs after this function has ended, so it holds the
        // code by value and a pointer to the editor, and no local by reference.
        auto vigente = [editor, codigo] { return editor->FormaPgto() && editor->FormaPgto()->codigo == codigo; };
        // The password is asked when the customer's own lists are off and the user is not a
        // supervisor. In the other cases the change goes ahead without one.
        if (!ambiente_.usarFPCliente && !ambiente_.usuarioSupervisor) {
            auto supervisor = aut.SolicitarSenhaSupervisor(rtl::Format("Alterar a forma de pagamento de %s para %s",
                                                                       Texto(FIndiceFormaPgtoAnterior), Texto(indice)));
            if (!supervisor) Voltar("Alteração de forma de pagamento não permitida.");
            editor_.LogSysTemp().Adicionar(
                "actHabilitaFormaPgto",
                "Permissão para alteração da forma de pagamento autorizado por: (" + *supervisor + ")", vigente);
        }
        // The change itself is logged when an authorisation is in the log, from just above or from
        // HabilitarFormaPgto. The break must directly follow the addition: it keeps the line from
        // being added twice and ends the loop before it steps through a log that has just grown.
        for (const auto& [opcao, texto] : editor_.LogSysTemp().Itens())
            if (opcao == "actHabilitaFormaPgto") {
                editor_.LogSysTemp().Adicionar("cboFormasPgtoExit",
                                               rtl::Format("Forma de pagamento alterada de %s para %s",
                                                           Texto(FIndiceFormaPgtoAnterior), Texto(indice)),
                                               vigente);
                break;
            }
        // Renegotiation is offered only if there are items with a discount above 0.001. Yes redoes
        // it; No needs a supervisor to keep the old prices; any other answer takes the change
        // back.
        if (ambiente_.recalcDescAoMudarFormaPgtoPed && editor_.Documento().TemItens() &&
            editor_.Totais().Painel().descontoItems > 0.001) {
            const char* caption = "Mudar forma de pagamento";
            int r = ui::ShowMessageBox("Deseja refazer toda a negociação de preço e desconto?", caption,
                                       ui::MsgIcon::Question, ui::mbYesNoCancel, ui::mrCancel);
            if (r == ui::mrYes) {
                editor_.Descontos().RefazerNegociacao();
            } else if (r == ui::mrNo) {
                if (!aut.SolicitarSenhaSupervisor(
                        "Manter a negociação de preço e desconto na nova forma de pagamento")) {
                    // With the password refused, the old negotiation cannot stay. The user either
                    // gives up the new method, or keeps it and has prices and discounts redone,
                    // which is then reported by raising.
                    if (ui::ConfirmarSimNao("Deseja desistir da alteração da forma de pagamento?", caption))
                        Voltar("Alteração de forma de pagamento cancelada.");
                    editor_.Descontos().RefazerNegociacao();
                    // The change stands with the negotiation redone: leaving
                    // the list again does not take it for a new change.
                    FIndiceFormaPgtoAnterior = indice;
                    throw app::ESecurityPolicyError(
                        "Negociação anterior não autorizada! Os preço e descontos foram redefinidos.");
                }
            } else {
                Voltar("Alteração de forma de pagamento cancelada.");
            }
        }
    }

    auto& cab = editor_.Documento().Cabecalho();
    if (cab.CLIENTE_ID && ambiente_.disponivelCliente && !ambiente_.disponivelCliente(cab.CLIENTE_ID, codigo)) {
        ui::MostrarAviso("Forma de pagamento não disponível para este cliente");
        // With the list empty and the index at -1, confirming again returns at the first test
        // until Carregar fills the list.
        lista.clear();
        indice = -1;
        if (ambiente_.focarCliente) ambiente_.focarCliente();
        return;
    }

    // The credit check runs for every credit method, wherever the focus went.
    auto verificarCredito = [&] {
        // Two kinds of refusal are handled apart: a false result just moves the focus to the
        // customer, while an exception restores the earlier method, or none if the earlier index
        // is outside the list, and is raised again unchanged.
        try {
            if (ambiente_.verificarSituacaoCliente && !ambiente_.verificarSituacaoCliente() && ambiente_.focarCliente)
                ambiente_.focarCliente();
        } catch (...) {
            // A refused credit leaves the order with the method it had before.
            if (FFormaPgtoAlterada) {
                indice = FIndiceFormaPgtoAnterior;
                const bool valido = indice >= 0 && indice < static_cast<int>(lista.size());
                editor_.DefinirFormaPgto(valido && ambiente_.forma ? ambiente_.forma(lista[indice].codigo)
                                                                   : std::nullopt);
            }
            throw;
        }
    };
    // A code with no registered method is treated as credit: the panel shows and the credit check
    // runs.
    const bool aVista = forma && forma->aVista;
    painelParcelas = !aVista;
    if (!aVista) {
        verificarCredito();
    } else if (!(forma && forma->cartao) && codigo != "00") {
        // Cash methods are checked too, except cards and "00". Without a customer there is nobody
        // to check, so an order sends the focus to the customer field, while a quote still runs
        // the check.
        if (!cab.CLIENTE_ID && !ambiente_.orcamento) {
            if (ambiente_.focarCliente) ambiente_.focarCliente();
        } else {
            verificarCredito();
        }
    }
    // A cash method leaves no instalments and no average term behind.
    if (aVista && !editor_.Estado().FCarregando) editor_.Parcelas().DescartarParcelas();

    // A customer with a default method locks the list again for ordinary users after each
    // confirmation; HabilitarFormaPgto is what unlocks it.
    if (!ambiente_.usuarioSupervisor && ambiente_.pagamentoPadraoCliente &&
        !rtl::Trim(ambiente_.pagamentoPadraoCliente()).empty())
        listaHabilitada = false;
    // This has to come before the delivery type is set, because both branches below write it only
    // while the header is being edited.
    if (FFormaPgtoAlterada) editor_.Documento().EditarCabecalho();
    if (codigo == "82") {
        if (editor_.Documento().CabecalhoEmEdicao() && cab.TIPO_ENTREGA != "E") {
            if (ambiente_.definirTipoEntrega)
                ambiente_.definirTipoEntrega("E");
            else
                cab.TIPO_ENTREGA = "E";
        }
        // The first registered address is just proposed through enderecoSelecionado; the header's
        // own address is not written here, and one already filled in is left alone.
        if (ambiente_.enderecosRegistrados && cab.AENDERECO.empty()) {
            const std::vector<std::string> enderecos = ambiente_.enderecosRegistrados();
            if (!enderecos.empty()) enderecoSelecionado = enderecos.front();
        }
    } else if (editor_.Documento().CabecalhoEmEdicao() && !editor_.Estado().FCarregando &&
               rtl::Trim(cab.TIPO_ENTREGA).empty()) {
        // A blank delivery type gets "B" for the other methods. Loading is excluded so that
        // opening a stored order does not alter it.
        cab.TIPO_ENTREGA = "B";
    }
}

}  // namespace roderad
