#pragma once
// The rules of the order lists (TfrmListaRoderad and its descendants), apart
// from the window: the list's query with its restrictions and filters (every
// typed value a bound parameter), who sees which orders, what opening a row
// checks, asks, authorises and logs, and the row actions (cancel, reverse,
// entry conferences).
//
// Where things run: the list is read and the status re-read in the
// surroundings' transaction (the connection's default one in the program); a
// reversal changes the order there and commits keeping its context (rolled
// back keeping it on failure); a cancellation runs in a session of its own,
// committed before the delivery platform and the WMS are told. The status is
// read again from the database before any decision, so an order another
// station changed after the list was loaded is judged by its current status;
// two stations cancelling the same order: the business object lets one through
// and refuses the other.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rtl/DateTime.h"
#include "rtl/Variant.h"
#include "uCancPedido.h"

namespace db {
class Database;
}

namespace roderad {

struct TAmbienteListaRoderad {
    // Connection, company parameters, rights, authorisations and the log.
    TAmbienteCancPedido base;
    // The logged user's code and salesperson code (none: the user has none).
    std::int32_t codUsuario = 0;
    std::optional<std::int32_t> codVendedor;
    // The company whose orders are listed (numbers are counted per company and
    // type); empty: every company's.
    std::string empresa;
    // The program's own: TAmbienteCancPedido::Padrao, the logged user and his
    // salesperson code (the context's users object) and the current company.
    static TAmbienteListaRoderad Padrao(const TContextoPrograma& contexto);
};

struct TLinhaLista {
    std::int32_t id = 0;
    std::int32_t numero = 0;
    std::string nomeCliente;
    rtl::TDateTime dataEmissao = 0;
    std::string status;
    std::string apelido;
    double valorPedido = 0;
    std::string formaPgto;
    std::optional<std::int32_t> clienteId;
    std::string observacao;
    bool faturado = false;
    std::string descPgto;
    std::string tipo;
    std::optional<std::int32_t> pedidoIdUnificado;  // this order is a merge's result
    std::optional<std::int32_t> pedidoIdOrigem;     // this order was merged into another
    std::optional<std::int64_t> rendivaTransacaoId;
    std::int32_t conferenciasPendentes = 0;
    // 1 while the order's WMS queue holds a row not processed yet (a send that failed).
    std::int32_t filaWmsPendente = 0;

    std::string DescStatus() const;
    std::string DescStatusFat() const { return faturado ? "Faturado" : "Ag. Faturamento"; }
};

// The filter chosen under "Pesquisar por:".
enum class TCampoFiltro { Numero = 0, Data = 1, Nome = 2, Status = 3, Observacao = 4 };
struct TFiltroLista {
    TCampoFiltro campo = TCampoFiltro::Data;
    std::int32_t numero = 0;
    rtl::TDateTime inicio = 0;
    rtl::TDateTime fim = 0;
    std::string nome;
    // 0 "Todos", 1 "Aberto", 2 "Baixado", 3 "Cancelado", 4 "Aguardando Pagamento", 5 "Aguardando Análise".
    int status = 0;
    std::string observacao;
};

// The query text and its bound values.
struct TConsultaLista {
    std::string sql;
    std::vector<std::pair<std::string, rtl::Variant>> parametros;
};

// An open search of a list: its rows a batch at a time, in the list's order,
// from a cursor on a read-only, read-committed transaction of its own, so the
// first rows can be shown while the rest are still to be read, and no commit of
// the program's transaction can close the cursor meanwhile. The transaction
// ends with the last row or with the object.
class TCursorLista {
public:
    TCursorLista(db::Database& banco, const TConsultaLista& consulta);
    ~TCursorLista();
    TCursorLista(const TCursorLista&) = delete;
    TCursorLista& operator=(const TCursorLista&) = delete;

    // Appends up to `maximo` further rows (all of them when maximo < 0) and
    // returns how many came.
    int Buscar(std::vector<TLinhaLista>& linhas, int maximo);
    bool Fim() const { return fim_; }

private:
    struct TDados;
    std::unique_ptr<TDados> d_;
    bool fim_ = false;
};

class TListaRoderad {
public:
    // tipo: "V" DAV, "P" pre-sale, "O" quote, "S" service order, "T" DAT.
    TListaRoderad(char tipo, TAmbienteListaRoderad ambiente);

    char TipoPedido() const { return tipo_; }
    bool VerTodos() const { return verTodos_; }
    bool SomenteLeitura() const { return somenteLeitura_; }
    std::int32_t IdSelecionado() const { return idSelecionado_; }
    bool Orcamentos() const { return tipo_ == 'O'; }
    const TAmbienteListaRoderad& Ambiente() const { return a_; }

    // The query of a search. A status the user may not list asks for the
    // supervisor's password (its answer is kept for the rest of the list's
    // life; this search still runs limited); refused: "Acesso negado".
    TConsultaLista MontarConsulta(const TFiltroLista& filtro);
    std::vector<TLinhaLista> Pesquisar(const TFiltroLista& filtro);
    // The same search opened for reading a batch at a time (TCursorLista).
    std::unique_ptr<TCursorLista> Abrir(const TFiltroLista& filtro);

    // The row's status read again by id (the listed one when the row is gone).
    std::string StatusAtual(const TLinhaLista& linha);
    bool PodeVisualizarTipo(const TLinhaLista& linha);
    static std::string ChaveVisualizacao(const std::string& tipo);

    // The checks of opening the row; true: IdSelecionado is set and the window
    // closes with Ok; false: the user said No (nothing written). A refusal
    // raises. `atualizar` refreshes the list before the refusals that say so.
    bool AbrirSelecionado(const TLinhaLista& linha, bool somenteLeitura, const std::function<void()>& atualizar = {});
    // Reverses the row's order to open (in the surroundings' transaction);
    // `acao` names the step in the refusal of an order a window took meanwhile.
    void EstornarSelecionado(const TLinhaLista& linha, const std::string& acao);

    // Row actions: what refuses the step (the stored status, an order window
    // that holds the order) comes first; then each asks (No: false, nothing
    // done).
    // A cancelled order offers to ask the outside services again (with the
    // cancel right) what they did not take; without such services it says it
    // is cancelled already.
    bool Cancelar(const TLinhaLista& linha);
    bool Estornar(const TLinhaLista& linha);
    // The entry conferences at the WMS; true when something was shown.
    void ProcessarConferenciasEntrada(const TLinhaLista& linha);

    // Enabling rules of the actions for the row's status.
    static bool PodeEditar(const std::string& status) { return status == "P" || status == "A"; }
    static bool PodeVisualizar(const std::string& status) {
        return status == "P" || status == "A" || status == "B" || status == "X";
    }
    static bool PodeCancelar(const std::string& status) { return status == "P" || status == "A"; }
    // Cancelar on the row: also a cancelled order's, to ask the outside
    // services again what they did not take (`servicosExternos`: the company
    // uses one).
    static bool OferecerCancelar(const std::string& status, bool servicosExternos) {
        return PodeCancelar(status) || (status == "C" && servicosExternos);
    }
    static bool PodeEstornar(const std::string& status) { return status == "C"; }
    static bool PodeAprovar(const TLinhaLista& l) { return (l.status == "A" || l.status == "P") && !l.pedidoIdOrigem; }
    static bool PodeImprimirRomaneio(const std::string& status);

private:
    bool RepetirCancelamentoExterno(const TLinhaLista& linha);
    bool Tem(const std::string& chave) const;
    // The key or an authorisation (logged with the text); refused: "Acesso negado!".
    void ExigirAutorizacao(const std::string& chave, const std::string& formato, const TLinhaLista& linha,
                           bool comSigla);
    db::Database& Banco() const;
    db::Transaction& Transacao() const;

    char tipo_;
    TAmbienteListaRoderad a_;
    bool verTodos_ = false;
    bool somenteLeitura_ = false;
    std::int32_t idSelecionado_ = 0;
};

}  // namespace roderad
