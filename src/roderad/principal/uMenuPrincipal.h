#pragma once
// The main window's menu rules, apart from the widgets: which entries are shown
// and enabled for the company's parameters, the customer-personalization number
// and the logged user's rights (decided once, when the window is made), and
// the gate an entry passes when it is chosen (a refused one raises
// core::EValidationError "Acesso negado!"; a supervisor's authorisation stands
// in for a missing key where the menu allows it, and is written to the system
// log as a line of type "08" naming the authorising user as "%.3d-%s").
#include <functional>
#include <string>

namespace roderad {

enum class TEntradaMenu {
    // "Arquivo"
    LancamentoDAV,
    AbrirDAV,
    LancamentoPV,
    AbrirPV,
    LancamentoOrcamento,
    AbrirOrcamento,
    LancamentoServico,
    AbrirServico,
    LancamentoDAT,
    AbrirDAT,
    Garantia,
    CancelarDAV,
    CorrigeReservados,
    CadastroClientes,
    CadastroClientesSimplificado,
    SolicitacaoCompra,
    EliminarPendencias,
    Sair,
    // "Consultas"
    ConsultaClientes,
    ConsultaProdutos,
    // "Acompanhamento"
    LancarHistorico,
    VerHistorico,
    IniciarSeparacao,
    FinalizarSeparacao,
    IniciarConferencia,
    FinalizarConferencia,
    // "Relatórios"
    ResumoListagem,
    ResumoPorProduto,
    ResumoPorStatus,
    FaturaComissoes,
    Etiquetas,
    // "Ferramentas"
    ConfiguracaoImpressora,
    AlterarSenhaVendedor,
    ConfiguracoesPedido,
    // "Janelas"
    LadoALado,
    EmCascata,
    OrganizarIcones,
    MinimizarTodas,
    // "Ajuda"
    SobreSistema,
    // The last menu of the bar.
    SairMenu,
    Quantidade_
};

// What the rules read of the program: the company's parameters, the
// personalization number, the logged user and his rights.
struct TContextoMenu {
    bool permiteFzDAV = true;
    bool permiteFzPreVendas = true;
    bool usarSenhaParaVendedor = false;
    bool controlaSeparacao = false;
    int codCliente = 0;
    int codUsuario = 0;
    std::function<bool(const std::string& chave)> temPermissao;
    // A supervisor's authorisation for the key: his code and name out.
    std::function<bool(const std::string& chave, int& codigo, std::string& nome)> autorizar;
    // A system-log line (text, type), committed at once.
    std::function<void(const std::string& texto, int tipo)> gravarLog;
    // Deletes every open order and commits (none: nothing is deleted).
    std::function<void()> eliminarPendencias;
    // Gives back the locks this program's windows had to leave, where their
    // rows are free now (none: nothing is given back).
    std::function<void()> devolverBloqueiosDeixados;
};

struct TEstadoEntrada {
    bool visivel = true;
    bool habilitado = true;
};

class TRegrasMenuPrincipal {
public:
    explicit TRegrasMenuPrincipal(TContextoMenu contexto);

    // The shown and enabled state of the entry.
    TEstadoEntrada Estado(TEntradaMenu entrada) const;
    // The gate of the entry when chosen: returns normally when it may go on,
    // raises core::EValidationError "Acesso negado!" otherwise.
    void VerificarAcesso(TEntradaMenu entrada) const;

    // The caption of the entry (with "&" marks) and its shortcut text ("" for none).
    static std::string Titulo(TEntradaMenu entrada);
    static std::string Atalho(TEntradaMenu entrada);

    const TContextoMenu& Contexto() const { return contexto_; }

private:
    bool Tem(const std::string& chave) const;
    // Key held, or a supervisor authorised it (logged with the text); else refused.
    void ExigirChaveOuAutorizacao(const std::string& chave, const std::string& textoLog) const;

    TContextoMenu contexto_;
};

}  // namespace roderad
