/*
 * Decides, for each entry of the main menu, its caption, its shortcut, whether it is shown and
 * enabled, and whether the user may go through it. The answers come from one context, which holds
 * the company's switches, the client and user codes, and callbacks for rights, authorisation and
 * the log. Estado only reads that context, so a menu can be drawn from it without asking anyone
 * anything. VerificarAcesso belongs before the chosen action runs: it starts from Estado and may
 * then ask for an authorisation, and it refuses by raising. Captions and shortcuts are fixed and
 * depend on no context.
 */
#include "uMenuPrincipal.h"

#include "brevanto/uPersonalizacao.h"
#include "ov_api/uExceptions.h"
#include "rtl/Format.h"

namespace roderad {

namespace pz = brevanto::personalizacao;
using E = TEntradaMenu;

namespace {

// One text for the refusals raised here, so the user is not told whether a company switch, a
// missing right or a declined authorisation stopped him.
constexpr const char* kAcessoNegado = "Acesso negado!";

// Both pointers refer to string literals, so a definition can be returned by value and read at any
// time. An empty atalho means the entry has no shortcut.
struct TDefinicao {
    const char* titulo;
    const char* atalho;
};

// The "&" in a caption marks the letter that selects the entry from the keyboard, so it is part of
// the text and not a typing slip. The switch has no default, which lets a compiler that checks
// enum switches point out an entry added without a caption.
TDefinicao Definicao(E e) {
    switch (e) {
        case E::LancamentoDAV:
            return {"Lançamento de DAV's ", "F10"};
        case E::AbrirDAV:
            return {"&Abrir DAV", "F11"};
        case E::LancamentoPV:
            return {"Lançamento de PV", "F5"};
        case E::AbrirPV:
            return {"Abrir PV", "F6"};
        case E::LancamentoOrcamento:
            return {"Lançamento de &Orçamento", "Ctrl+F10"};
        case E::AbrirOrcamento:
            return {"A&brir Orcamento", "Ctrl+F11"};
        case E::LancamentoServico:
            return {"Lançamento de Serviços", "Ctrl+F5"};
        case E::AbrirServico:
            return {"Abrir Serviços", "Ctrl+F6"};
        case E::LancamentoDAT:
            return {"Lançamento de DAT", ""};
        case E::AbrirDAT:
            return {"Abrir DAT", ""};
        case E::Garantia:
            return {"Garantia", ""};
        case E::CancelarDAV:
            return {"Ca&ncelar DAV", ""};
        case E::CorrigeReservados:
            return {"Corrige Reservados", ""};
        case E::CadastroClientes:
            return {"Cadastro de Clientes", ""};
        case E::CadastroClientesSimplificado:
            return {"Cadastro de Clientes (Simplificado)", ""};
        case E::SolicitacaoCompra:
            return {"Solicitação de Compra", ""};
        case E::EliminarPendencias:
            return {"&Eliminar Pendências", ""};
        case E::Sair:
            return {"Sai&r", "Alt+F4"};
        case E::ConsultaClientes:
            return {"Consulta de Clientes", ""};
        case E::ConsultaProdutos:
            return {"Consulta de Produtos", "Ctrl+F3"};
        case E::LancarHistorico:
            return {"Lançar Histórico do Pedido", ""};
        case E::VerHistorico:
            return {"Ver Historico do Pedido", ""};
        case E::IniciarSeparacao:
            return {"Iniciar Separação", ""};
        case E::FinalizarSeparacao:
            return {"Finalizar Separação", ""};
        case E::IniciarConferencia:
            return {"Iniciar Conferência", ""};
        case E::FinalizarConferencia:
            return {"Finalizar Conferência", ""};
        case E::ResumoListagem:
            return {"Resumo de Roderad - Listagem", ""};
        case E::ResumoPorProduto:
            return {"Resumo de Roderad - Por Produto ", ""};
        case E::ResumoPorStatus:
            return {"Resumo de Roderad - Por Status", ""};
        case E::FaturaComissoes:
            return {"Fatura de comissões", ""};
        case E::Etiquetas:
            return {"Etiquetas", ""};
        case E::ConfiguracaoImpressora:
            return {"Configuração da impressora para relatórios", ""};
        case E::AlterarSenhaVendedor:
            return {"Alterar senha do vendedor", ""};
        case E::ConfiguracoesPedido:
            return {"Configurações do pedido", ""};
        case E::LadoALado:
            return {"Lado a Lado", ""};
        case E::EmCascata:
            return {"Em Cascata", ""};
        case E::OrganizarIcones:
            return {"Organizar Ícones", ""};
        case E::MinimizarTodas:
            return {"Minimizar Todas", ""};
        case E::SobreSistema:
            return {"&Sobre o Sistema...", ""};
        case E::SairMenu:
            return {"&Sair", ""};
        // Not an entry of the menu: it leaves the switch and gets the empty caption and shortcut
        // below, as a value outside the enum would.
        case E::Quantidade_:
            break;
    }
    return {"", ""};
}

}  // namespace

// The context is held by value, so a switch the caller changes later in its own copy is not seen
// by these rules.
TRegrasMenuPrincipal::TRegrasMenuPrincipal(TContextoMenu contexto) : contexto_(std::move(contexto)) {}

// Without a rights callback the answer is no, so an incomplete context closes the entries that
// need a right instead of opening them.
bool TRegrasMenuPrincipal::Tem(const std::string& chave) const {
    return contexto_.temPermissao && contexto_.temPermissao(chave);
}

// The first value is visibility, the second whether the entry can be chosen. Launch entries need
// the company switch and the right: with permiteFzDAV on but no P_FAZER_DAV, LancamentoDAV gives
// {true, false}, shown but disabled.
TEstadoEntrada TRegrasMenuPrincipal::Estado(TEntradaMenu entrada) const {
    const TContextoMenu& c = contexto_;
    switch (entrada) {
        case E::LancamentoDAV:
            return {c.permiteFzDAV, c.permiteFzDAV && Tem("P_FAZER_DAV")};
        // Enabled whatever the rights, because a user without P_ABRIR_DAV may still get in by an
        // authorisation, which VerificarAcesso asks for. Tying this value to the right would
        // refuse him before that question. The other opening entries follow the same pattern.
        case E::AbrirDAV:
            return {c.permiteFzDAV, true};
        case E::LancamentoPV:
            return {c.permiteFzPreVendas, c.permiteFzPreVendas && Tem("P_FAZER_PV")};
        case E::AbrirPV:
            return {c.permiteFzPreVendas, true};
        case E::LancamentoOrcamento:
            return {c.permiteFzDAV, c.permiteFzDAV && Tem("P_FAZER_ORC")};
        case E::AbrirOrcamento:
            return {c.permiteFzDAV, true};
        // The braces are required: without them the later case labels would jump past the
        // initialisation of the local, which C++ does not allow.
        case E::LancamentoServico: {
            const bool servicos = pz::OfereceServicos(c.codCliente);
            return {servicos, servicos && Tem("P_FAZER_OS")};
        }
        case E::AbrirServico:
            return {pz::OfereceServicos(c.codCliente), true};
        case E::Garantia: {
            const bool garantia = pz::OfereceGarantia(c.codCliente);
            return {garantia, garantia && Tem("P_LAN_GARANTIA")};
        }
        case E::CancelarDAV:
            return {!pz::OcultaCancelarDAV(c.codCliente), true};
        case E::CorrigeReservados:
            // Shown to user code 0 alone.
            return {c.codUsuario == 0, true};
        case E::CadastroClientes:
            return {true, Tem("CLIENTES")};
        // Hidden: nothing in the program offers the deletion of every open order.
        case E::EliminarPendencias:
            return {false, Tem("P_ELIM_PEND")};
        case E::ConsultaClientes:
            return {true, Tem("P_CONS_CLIE")};
        case E::ConsultaProdutos:
            return {true, Tem("P_CONS_PROD")};
        case E::LancarHistorico:
            return {true, Tem("LAN_HIST_PED")};
        case E::VerHistorico:
            return {true, Tem("REL_HIST_PED")};
        case E::IniciarSeparacao:
        case E::FinalizarSeparacao:
        case E::IniciarConferencia:
        case E::FinalizarConferencia:
            // The order follow-up dialog these open is not part of this
            // system: the entries stay hidden, also where the company
            // controls separation.
            return {false, true};
        case E::ResumoListagem:
            return {true, Tem("P_RESU_PED1")};
        case E::ResumoPorProduto:
            return {true, Tem("P_RESU_PED3")};
        case E::ResumoPorStatus:
            return {true, Tem("P_PEDIDO_STATUS")};
        case E::Etiquetas:
            return {pz::OfereceEtiquetasConteudo(c.codCliente), true};
        case E::AlterarSenhaVendedor:
            return {c.usarSenhaParaVendedor, true};
        // Entries without a case, such as LancamentoDAT or Sair, are shown and enabled for
        // everybody. A new entry that depends on a right or a switch therefore needs its own case
        // above.
        default:
            return {true, true};
    }
}

// A user who holds the key passes at once and nothing is logged. Otherwise the authorisation
// callback must accept, and it fills in the code and name of whoever authorised. textoLog has to
// take exactly those two values in that order: with "%.3d-%s", code 7 is written as 007 before the
// name.
void TRegrasMenuPrincipal::ExigirChaveOuAutorizacao(const std::string& chave, const std::string& textoLog) const {
    if (Tem(chave)) return;
    int codigo = 0;
    std::string nome;
    // A missing callback counts as a refusal. The raise comes before the log line, so only granted
    // authorisations are recorded.
    if (!contexto_.autorizar || !contexto_.autorizar(chave, codigo, nome)) throw core::EValidationError(kAcessoNegado);
    if (contexto_.gravarLog) contexto_.gravarLog(rtl::Format(textoLog, codigo, nome), 8);
}

// Returns normally when access is granted and raises EValidationError otherwise. It can ask for an
// authorisation and write to the log, so call it once per choice and not to refresh the menu.
void TRegrasMenuPrincipal::VerificarAcesso(TEntradaMenu entrada) const {
    const TContextoMenu& c = contexto_;
    // A disabled entry cannot be chosen; its shortcut must not reach it either.
    if (!Estado(entrada).habilitado) throw core::EValidationError(kAcessoNegado);
    switch (entrada) {
        case E::AbrirDAV:
            // Estado reports the opening entries as enabled even where the company does not use
            // them, so the switch is tested again here. It comes before the key, so that nobody is
            // asked to authorise a screen the company does not have.
            if (!c.permiteFzDAV) throw core::EValidationError(kAcessoNegado);
            ExigirChaveOuAutorizacao("P_ABRIR_DAV", "Autorizado acesso a tela de abertura de DAV por %.3d-%s");
            break;
        case E::AbrirPV:
            if (!c.permiteFzPreVendas) throw core::EValidationError(kAcessoNegado);
            ExigirChaveOuAutorizacao("P_ABRIR_PV", "Autorizado acesso a tela de abertura de pré-venda por %.3d-%s");
            break;
        case E::AbrirOrcamento:
            if (!c.permiteFzDAV) throw core::EValidationError(kAcessoNegado);
            ExigirChaveOuAutorizacao("P_ABRIR_ORC", "Autorizado acesso a tela de abertura do orçamento por %.3d-%s");
            break;
        case E::AbrirServico:
            if (!pz::OfereceServicos(c.codCliente)) throw core::EValidationError(kAcessoNegado);
            ExigirChaveOuAutorizacao("P_ABRIR_OS", "Autorizado acesso a tela de abertura de serviço por %.3d-%s");
            break;
        // Estado leaves this entry enabled in every case, so both conditions are settled here.
        // With permiteFzDAV off, even a holder of P_CANC_PEDI is refused.
        case E::CancelarDAV:
            if (!c.permiteFzDAV) throw core::EValidationError(kAcessoNegado);
            ExigirChaveOuAutorizacao("P_CANC_PEDI", "Autorizado acesso a opção de cancelamento do DAV/PV por %.3d-%s");
            break;
        // For the remaining entries the enabled check above is the whole test, and no
        // authorisation can stand in for a missing right.
        default:
            break;
    }
}

// Static, as is Atalho, so the texts can be read before any context exists. The "&" marks and
// trailing spaces are returned as they stand.
std::string TRegrasMenuPrincipal::Titulo(TEntradaMenu entrada) { return Definicao(entrada).titulo; }
std::string TRegrasMenuPrincipal::Atalho(TEntradaMenu entrada) { return Definicao(entrada).atalho; }

}  // namespace roderad
