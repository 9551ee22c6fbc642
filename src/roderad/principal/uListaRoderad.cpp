#include "uListaRoderad.h"

#include "brevanto/uAmbientePedidos.h"

#include <utility>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/dmConnection.h"
#include "brevanto/dmRoderad.h"
#include "brevanto/dmUsuarios.h"
#include "brevanto/uWmsServicosIntf.h"
#include "db/Firebird.h"
#include "db/TransactionScope.h"
#include "forms/uPesquisaRegras.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "roderad/pedido/uBloqueioPedido.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uTrabalhoRetendo.h"
#include "ui/DialogService.h"

namespace roderad {

namespace {

// One row per order: the merging and merged-order references and the count of
// items awaiting the WMS entry conference are read per row (the merging order
// has one reference row per merged order, and the merged order at most one),
// so no duplicate rows need removing and the server can walk the orders in
// number order, handing out the first rows at once.
constexpr const char* kSqlLista =
    "select p.id, p.numero, p.nomecliente, p.dataemissao, \n"
    " p.status, v.aapelido, p.valorpedido, p.formapgto, p.cliente_id, \n"
    " p.acodbanco, \n"
    " (select first 1 pu.pedido_id from roderad_unificados pu where pu.pedido_id = p.id) pedido_id, \n"
    " (select first 1 pu2.pedido_id_orig from roderad_unificados pu2 where pu2.pedido_id_orig = p.id) "
    "pedido_id_orig, \n"
    " p.observacao, p.lfaturado, \n"
    " f.descricao desc_pgto, p.tipo, p.rendiva_transacao_id, p.rendiva_transacao_canc_id, \n"
    " 'T' enviar_email, 'T' aprovar_orcamento, \n"
    " (select cast(count(*) as integer) from itemspedido i where i.pedido_id = p.id \n"
    "   and i.conferencia_id_ent_wms is not null and i.status = 'F') conf_ent_pend, \n"
    " iif(exists(select 1 from tbl_itens_separacao isp where isp.pedido_id = p.id \n"
    "   and isp.processado = 'F'), 1, 0) fila_wms_pend \n"
    "from \n"
    " pedidos p left join vendedores v on (p.vendedor_id = v.acodvendedor) \n"
    " left join formas_pgto f on (p.formapgto = f.codigo) \n";

std::string Texto(const rtl::Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : v.AsString(); }

// "%" appended when the text holds none (the like restriction of the lists).
std::string Like(const std::string& texto) {
    const std::string t = rtl::AnsiUpperCase(texto);
    return t.find('%') == std::string::npos ? t + "%" : t;
}

}  // namespace

std::string TLinhaLista::DescStatus() const {
    return brevanto::TBaseRoderad::DescricaoDoStatus(status, tipo == "O" || tipo == "X");
}

TAmbienteListaRoderad TAmbienteListaRoderad::Padrao(const TContextoPrograma& contexto) {
    TAmbienteListaRoderad a;
    a.base = TAmbienteCancPedido::Padrao(contexto);
    a.codUsuario = brevanto::UsuarioLogado();
    a.empresa = brevanto::ambiente::EmpresaAtual();
    if (brevanto::TUsuarios* usuarios = contexto.usuarios) {
        const rtl::Variant v = usuarios->GetCod_Vendedor();
        if (!v.IsNull() && !v.IsEmpty()) a.codVendedor = v.AsInteger();
    }
    return a;
}

TListaRoderad::TListaRoderad(char tipo, TAmbienteListaRoderad ambiente) : tipo_(tipo), a_(std::move(ambiente)) {
    verTodos_ = Tem("P_VER_TODOS_F11");
}

bool TListaRoderad::Tem(const std::string& chave) const {
    return a_.base.autorizacoes && a_.base.autorizacoes->TemPermissao(chave);
}

db::Database& TListaRoderad::Banco() const {
    if (!a_.base.database) throw core::EOperacaoInvalida("Lista de pedidos sem banco de dados");
    return *a_.base.database;
}
db::Transaction& TListaRoderad::Transacao() const {
    if (!a_.base.transacao) throw core::EOperacaoInvalida("Lista de pedidos sem transação");
    return *a_.base.transacao;
}

TConsultaLista TListaRoderad::MontarConsulta(const TFiltroLista& filtro) {
    TConsultaLista c;
    std::vector<std::string> condicoes;
    auto param = [&c](const std::string& nome, rtl::Variant valor) {
        c.parametros.emplace_back(nome, std::move(valor));
        return ":" + nome;
    };
    // 1. Only the user's own salesperson's orders, unless he may see the others'.
    if (!Tem("PED_OUTROS_VEND")) {
        if (a_.codVendedor)
            condicoes.push_back("p.vendedor_id = " + param("vendedor", *a_.codVendedor));
        else
            condicoes.push_back("p.vendedor_id is null and 1 = 0");  // no salesperson: no order
    }
    // 2. The list's own restrictions (a password given during this search
    // widens only the next one).
    const bool verTodosAntes = verTodos_;
    if (!Orcamentos() && !verTodosAntes) condicoes.push_back("p.status in ('A', 'I')");
    condicoes.push_back("p.tipo = " + param("tipo", std::string(1, tipo_)));
    if (!a_.empresa.empty()) condicoes.push_back("p.acodempresa = " + param("empresa", a_.empresa));
    // 3. The chosen filter.
    switch (filtro.campo) {
        case TCampoFiltro::Numero:
            condicoes.push_back("p.numero = " + param("numero", filtro.numero));
            break;
        case TCampoFiltro::Data:
            condicoes.push_back(
                "p.dataemissao between " + param("inicio", rtl::Variant::FromDate(rtl::DateOf(filtro.inicio))) +
                " and " + param("fim", rtl::Variant::FromDate(rtl::DateOf(filtro.fim) + 1 - 1.0 / rtl::MSecsPerDay)));
            break;
        case TCampoFiltro::Nome: {
            const std::string padrao = Like(filtro.nome);
            condicoes.push_back("p.nomecliente like " + forms::ParametroLike(param("nome", padrao), padrao));
            break;
        }
        case TCampoFiltro::Observacao: {
            const std::string padrao = Like(filtro.observacao);
            condicoes.push_back("p.observacao like " + forms::ParametroLike(param("observacao", padrao), padrao));
            break;
        }
        case TCampoFiltro::Status: {
            static const char* const kStatus[] = {"", "A", "B", "C", "P", "I"};
            if (filtro.status < 0 || filtro.status > 5)
                throw core::EValidationError("O status selecionado é inválido.");
            if (Orcamentos() || verTodosAntes) {
                if (filtro.status != 0) condicoes.push_back("p.status = " + param("status", kStatus[filtro.status]));
            } else if (filtro.status != 1 && filtro.status != 5) {
                std::optional<std::string> senha;
                if (a_.base.autorizacoes)
                    senha =
                        a_.base.autorizacoes->SolicitarSenhaSupervisor("Ver na lista os pedidos de todos os status");
                verTodos_ = senha.has_value();
                if (!verTodos_) throw core::EValidationError("Acesso negado");
            }
            break;
        }
    }
    c.sql = kSqlLista;
    std::string onde;
    for (const std::string& cond : condicoes) onde += (onde.empty() ? "" : " and ") + cond;
    if (!onde.empty()) c.sql += "where " + onde + "\n";
    c.sql += "order by p.numero";
    return c;
}

namespace {

// The current row into `l`, each value read as its field takes it (texts
// straight into the field's own string, no Variant in between).
void LerLinha(db::Statement& st, TLinhaLista& l) {
    auto opcional = [&st](int c) { return st.IsNull(c) ? std::nullopt : std::optional<std::int32_t>(st.AsInteger(c)); };
    l.id = st.AsInteger(0);
    l.numero = st.AsInteger(1);  // Null: 0
    st.ReadString(2, l.nomeCliente);
    l.dataEmissao = st.AsDateTime(3);  // Null: 0
    st.ReadString(4, l.status);
    st.ReadString(5, l.apelido);
    // Through a Variant: the fixed-point value becomes a double as everywhere else.
    l.valorPedido = st.IsNull(6) ? 0 : st.Value(6).AsDouble();
    st.ReadString(7, l.formaPgto);
    l.clienteId = opcional(8);
    l.pedidoIdUnificado = opcional(10);
    l.pedidoIdOrigem = opcional(11);
    st.ReadString(12, l.observacao);
    std::string faturado;
    st.ReadString(13, faturado);
    l.faturado = faturado == "T";
    st.ReadString(14, l.descPgto);
    st.ReadString(15, l.tipo);
    if (!st.IsNull(16)) l.rendivaTransacaoId = st.AsInt64(16);
    l.conferenciasPendentes = st.AsInteger(20);  // Null: 0
    l.filaWmsPendente = st.AsInteger(21);
}

}  // namespace

std::vector<TLinhaLista> TListaRoderad::Pesquisar(const TFiltroLista& filtro) {
    const TConsultaLista c = MontarConsulta(filtro);
    std::vector<TLinhaLista> linhas;
    db::Transaction& tx = Transacao();
    if (!tx.InTransaction()) tx.Start();
    db::Statement st(Banco(), tx, c.sql);
    for (const auto& [nome, valor] : c.parametros) st.SetParam(nome, valor);
    st.Open();
    while (st.Fetch()) LerLinha(st, linhas.emplace_back());
    st.Close();
    return linhas;
}

std::unique_ptr<TCursorLista> TListaRoderad::Abrir(const TFiltroLista& filtro) {
    return std::make_unique<TCursorLista>(Banco(), MontarConsulta(filtro));
}

struct TCursorLista::TDados {
    db::Transaction tx;
    db::Statement st;
    TDados(db::Database& banco, const std::string& sql)
        : tx(banco, {"read_committed", "rec_version", "nowait", "read"}), st(banco, tx, sql) {}
};

TCursorLista::TCursorLista(db::Database& banco, const TConsultaLista& consulta)
    : d_(std::make_unique<TDados>(banco, consulta.sql)) {
    d_->tx.Start();
    for (const auto& [nome, valor] : consulta.parametros) d_->st.SetParam(nome, valor);
    d_->st.Open();
}

TCursorLista::~TCursorLista() = default;

int TCursorLista::Buscar(std::vector<TLinhaLista>& linhas, int maximo) {
    int lidas = 0;
    while (!fim_ && (maximo < 0 || lidas < maximo)) {
        if (!d_->st.Fetch()) {
            fim_ = true;
            d_->st.Close();
            d_->tx.Commit();
            break;
        }
        TLinhaLista& linha = linhas.emplace_back();
        try {
            LerLinha(d_->st, linha);
        } catch (...) {
            linhas.pop_back();  // no half-read row
            throw;
        }
        ++lidas;
    }
    return lidas;
}

std::string TListaRoderad::StatusAtual(const TLinhaLista& linha) {
    db::Transaction& tx = Transacao();
    if (!tx.InTransaction()) tx.Start();
    db::Statement st(Banco(), tx, "select status from pedidos where id = :id ");
    st.SetParam("id", linha.id);
    st.Open();
    std::string status = linha.status;
    if (st.Fetch()) status = Texto(st.Value(0));
    st.Close();
    return status;
}

std::string TListaRoderad::ChaveVisualizacao(const std::string& tipo) {
    if (tipo == "P") return "P_VISUAL_PV";
    if (tipo == "V") return "P_VISUAL_DAV";
    if (tipo == "O") return "P_VISUAL_ORC";
    if (tipo == "S") return "P_VISUAL_OS";
    if (tipo == "T") return "P_VISUAL_DAT";
    return "";
}

bool TListaRoderad::PodeVisualizarTipo(const TLinhaLista& linha) {
    const std::string chave = ChaveVisualizacao(linha.tipo);
    return !chave.empty() && Tem(chave);
}

bool TListaRoderad::PodeImprimirRomaneio(const std::string& status) {
    for (const char* s : {"U", "P", "S", "O", "F", "R", "X"})
        if (status == s) return true;
    return false;
}

void TListaRoderad::ExigirAutorizacao(const std::string& chave, const std::string& formato, const TLinhaLista& linha,
                                      bool comSigla) {
    std::optional<TAutorizacao> aut;
    if (a_.base.autorizacoes && !chave.empty()) aut = a_.base.autorizacoes->Autorizar(chave, "");
    if (!aut) throw core::EValidationError("Acesso negado!");
    if (!a_.base.gravarLogAutorizacao) return;
    if (comSigla)
        a_.base.gravarLogAutorizacao(rtl::Format(formato, brevanto::TBaseRoderad::SiglaDoTipo(linha.tipo), aut->codigo,
                                                 aut->nome, linha.numero));
    else
        a_.base.gravarLogAutorizacao(rtl::Format(formato, aut->codigo, aut->nome, linha.numero));
}

bool TListaRoderad::AbrirSelecionado(const TLinhaLista& linha, bool somenteLeitura,
                                     const std::function<void()>& atualizar) {
    somenteLeitura_ = somenteLeitura;
    if (Orcamentos()) {
        // The quote list opens any row; its window checks the viewing right
        // before it opens the quote.
        idSelecionado_ = linha.id;
        return true;
    }
    const std::string status = StatusAtual(linha);
    const std::string chave = ChaveVisualizacao(linha.tipo);
    if (status == "C") {
        if (atualizar) atualizar();
        throw core::EValidationError("Não é possível abrir um pedido já cancelado");
    }
    if (status == "P" && !somenteLeitura) {
        // A finalised order an order window holds is not reversed under it:
        // that window would store over the reversal, and an opening stopped
        // at the lock would leave the order reopened with no window. A
        // supervisor frees the lock a window that never closed left.
        TCancPedido cancelamento(a_.base);
        cancelamento.RecusarSeAbertoEmJanela(linha.id, "reaberto");
        // The question names the order it reverses.
        if (ui::ShowMessageBox(rtl::Format("Não é possível abrir um pedido que esteja finalizado para alteração. "
                                           "Deseja reabrir o %s Nº %.10d agora?",
                                           brevanto::TBaseRoderad::SiglaDoTipo(linha.tipo), linha.numero),
                               "Proteção de dados", ui::MsgIcon::Warning, ui::mbYes | ui::mbNo) != ui::mrYes)
            return false;
        if (!Tem("P_ESTO_PEDI"))
            ExigirAutorizacao("P_ESTO_PEDI", "Autorizado estorno para edição (%s) por %.3d-%s. Nº DAV = %.10d", linha,
                              true);
        // The right checked, the lock a window left: freed by itself when its
        // program is gone, else offered to a supervisor.
        if (!cancelamento.LiberarPedidoEmJanela(linha.id, "reaberto")) return false;
        EstornarSelecionado(linha, "reaberto");
    } else if (status == "P") {
        if (!PodeVisualizarTipo(linha))
            ExigirAutorizacao(chave, "Autorizado abertura para visualização (%s) por %.3d-%s. Nº = %.10d", linha, true);
    } else if (status != "B") {
        if (status == "X") {
            if (atualizar) atualizar();
            throw core::EValidationError("O pedido está sendo baixado no caixa neste momento");
        }
        if (!PodeVisualizarTipo(linha))
            ExigirAutorizacao(chave, "Autorizado abertura para edição (%s) por %.3d-%s. Nº DAV = %.10d", linha, true);
    }
    idSelecionado_ = linha.id;
    return true;
}

void TListaRoderad::EstornarSelecionado(const TLinhaLista& linha, const std::string& acao) {
    TTrabalhoRetendo trabalho(Transacao());
    {
        auto pedido = std::make_unique<brevanto::TRoderad>(&Banco(), &Transacao());
        if (!pedido->Localizar(linha.id)) throw core::ERecNotFoundError("Pedido não encontrado");
        // A window that opened it after the question meets this change.
        ExigirPedidoSemJanela(Banco(), Transacao(), linha.id, acao);
        // A reopening acts on a finalised order only: one another station
        // cancelled or reopened after the question is refused in words.
        pedido->Estornar(false,
                         acao == "reaberto" ? brevanto::TEtapaPedido::Reabrir : brevanto::TEtapaPedido::Estornar);
    }
    trabalho.Commit();
}

bool TListaRoderad::Cancelar(const TLinhaLista& linha) {
    // What refuses comes before the question: the stored status, then a
    // live order window that holds the order. The right comes before
    // anything about a lock a window left (freed by itself when its program
    // is gone, else offered to a supervisor).
    const std::string status = StatusAtual(linha);
    if (status == "C") return RepetirCancelamentoExterno(linha);
    if (status == "B") throw core::EValidationError("Não é possível cancelar um pedido já baixado");
    if (status == "X")
        throw core::EValidationError("Não é possível cancelar um pedido que esta sendo baixado no caixa");
    // What the gate refuses as stored now (an approved quote) before the question.
    brevanto::ConsultarEtapa(brevanto::TEtapaPedido::Cancelar, linha.id, Banco(), Transacao());
    TCancPedido cancelamento(a_.base);
    cancelamento.RecusarSeAbertoEmJanela(linha.id, "cancelado");
    if (ui::ShowMessageBox("Deseja realmente cancelar o pedido? Esta operação não poderá ser desfeita",
                           "Cancelar Pedido", ui::MsgIcon::Warning, ui::mbYes | ui::mbNo, ui::mrNo) != ui::mrYes)
        return false;
    if (!Tem("P_CANC_PEDI"))
        ExigirAutorizacao("P_CANC_PEDI", "Autorizado cancelamento do DAV-ORC por %.3d-%s. Nº DAV = %.10d", linha,
                          false);
    if (!cancelamento.LiberarPedidoEmJanela(linha.id, "cancelado")) return false;

    // The cancellation in a session of its own, committed before the outside services are told.
    {
        db::Transaction tx(Banco(), {"read_committed", "rec_version", "nowait"});
        db::TransactionScope trabalho(tx);
        // Never under an order window that holds it.
        ExigirPedidoSemJanela(Banco(), tx, linha.id, "cancelado");
        brevanto::TBaseRoderad::CancelarPedido(linha.id, false, Banco(), tx);
        trabalho.Commit();
    }
    TCancPedido::InformarCancelamento("Cancelar Pedido", "O Pedido foi cancelado com sucesso!",
                                      cancelamento.CancelarServicosExternos(linha.id));
    return true;
}

bool TListaRoderad::RepetirCancelamentoExterno(const TLinhaLista& linha) {
    // A cancelled order whose cancellation an outside service did not take is
    // told to them again; with no such service there is nothing left to do.
    TCancPedido cancelamento(a_.base);
    if (!TCancPedido::TemServicosExternos(a_.base)) throw core::EValidationError("O pedido já está cancelado");
    if (!Tem("P_CANC_PEDI"))
        ExigirAutorizacao("P_CANC_PEDI", "Autorizado cancelamento do DAV-ORC por %.3d-%s. Nº DAV = %.10d", linha,
                          false);
    if (ui::ShowMessageBox("O pedido já está cancelado. Deseja pedir novamente o cancelamento aos serviços externos "
                           "(plataforma de entregas e conferência de mercadorias)?",
                           "Cancelar Pedido", ui::MsgIcon::Question, ui::mbYes | ui::mbNo, ui::mrNo) != ui::mrYes)
        return false;
    TCancPedido::InformarCancelamento("Cancelar Pedido", "O pedido já estava cancelado.",
                                      cancelamento.CancelarServicosExternos(linha.id));
    return true;
}

bool TListaRoderad::Estornar(const TLinhaLista& linha) {
    const std::string status = StatusAtual(linha);
    if (status != "C" && status != "P" && status != "Y")
        throw core::EValidationError(
            "Não é possível estornar uma ordem de serviço que não esteja cancelada ou aguardando pagamento");
    // Never under a live order window that holds it, refused before the
    // question; a lock a window left only once the right is there.
    TCancPedido cancelamento(a_.base);
    cancelamento.RecusarSeAbertoEmJanela(linha.id, "estornado");
    if (ui::ShowMessageBox("Confirma o estorno do pedido?", "Estornar", ui::MsgIcon::Warning, ui::mbYes | ui::mbNo) !=
        ui::mrYes)
        return false;
    if (!Tem("P_ESTO_PEDI"))
        ExigirAutorizacao("P_ESTO_PEDI", "Autorizado estorno do DAV-ORC por %.3d-%s. Nº DAV = %.10d", linha, false);
    if (!cancelamento.LiberarPedidoEmJanela(linha.id, "estornado")) return false;
    EstornarSelecionado(linha, "estornado");
    return true;
}

void TListaRoderad::ProcessarConferenciasEntrada(const TLinhaLista& linha) {
    // What the WMS did not take yet (a send that failed) goes first: the
    // order's queue, as the order window's "Process. Conf." sends it.
    // A cancelled order sends nothing but its cancellation: what its queue
    // still holds is not sent (refused in words when it is all there is).
    if (linha.filaWmsPendente > 0 && linha.conferenciasPendentes < 1)
        brevanto::ConsultarEtapa(brevanto::TEtapaPedido::EnviarWms, linha.id, Banco(), Transacao());
    if (linha.filaWmsPendente > 0 && brevanto::EtapaPermitida(brevanto::TEtapaPedido::EnviarWms, StatusAtual(linha))) {
        auto configuracao = core::TConfiguration::Create();
        configuracao->SetString("server.end_point", a_.base.endPointWms);
        configuracao->SetString("server.api_key", a_.base.apiKeyWms);
        // The service commits each step it finished; what a failed request
        // left written is rolled back, never left pending on the session.
        TTrabalhoRetendo trabalho(a_.base.sessao->Transaction());
        auto servico = brevanto::CriarWmsConferenciaMercadoriasServicos(a_.base.sessao, configuracao);
        servico->ProcessarConferencias(linha.id);
        trabalho.Commit();
        if (linha.conferenciasPendentes < 1) {
            ui::ShowMessageBox("Pedido enviado para a conferência de mercadorias (WMS).",
                               "Processo conferência de entrada", ui::MsgIcon::Information, ui::mbOk);
            return;
        }
    }
    std::int32_t conferidos = 0, aguardando = 0;
    if (!brevanto::TBaseRoderad::CancelarItensConferenciaWMS(a_.base.sessao, a_.base.endPointWms, a_.base.apiKeyWms,
                                                             linha.id, conferidos, aguardando))
        return;
    if (conferidos > 0 || aguardando > 0)
        ui::ShowMessageBox(rtl::Format("Processo concluído...\r\nQtde de itens conferidos: %d\r\nQtde de itens "
                                       "aguardando conferência: %d",
                                       conferidos, aguardando),
                           "Processo conferência de entrada", ui::MsgIcon::Information, ui::mbOk);
}

}  // namespace roderad
