/*
 * Builds a company's month-end stock snapshot and reports the outcome.
 * TGeracaoInventarioTask::Execute opens its own connection and session, hands the session to
 * TGeradorInventarios and commits once at the end. The generator works out the previous month,
 * makes sure the year's agenda exists, claims the month, writes the inventory with its items, then
 * completes the month's row; these steps share one transaction, so a failure also releases the
 * claim. The result travels on the task as a JSON object and a number, which
 * AoConcluirGeracaoInventario turns into a notification on the program's own connection.
 */
#include "uInventarioMensal.h"

#include <nlohmann/json.hpp>

#include "db/Firebird.h"
#include "dmConnection.h"
#include "ov_api/uLogger.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uConstantes.h"
#include "uConsultas.h"
#include "uObjetosGlobais.h"

namespace brevanto {

namespace {

// The letter of the payment methods whose documents are to be invoiced.
std::string TipoDocAFaturar() {
    // The name and the letter are matched by index, so both arrays must keep the same order.
    for (std::size_t i = 0; i < NomesTiposDocumento.size(); ++i)
        if (NomesTiposDocumento[i] == "A Faturar") return std::string(TiposDocumento[i]);
    return "F";
}

std::shared_ptr<IConsulta> Consulta(IConnectionSession& sessao, const std::string& sql) {
    std::shared_ptr<IConsulta> q = sessao.CriarConsulta();
    q->SQL().SetText(sql);
    return q;
}

}  // namespace

// ======================= TGeradorInventarios =======================

TGeradorInventarios::TGeradorInventarios(std::shared_ptr<IConnectionSession> sessao, std::string empresa)
    : sessao_(std::move(sessao)), empresa_(std::move(empresa)) {}

// For example, any moment of 15 March 2024 goes to 1 March, back one day to 29 February, then to
// the end of that day. A day in January gives 31 December of the year before.
rtl::TDateTime TGeradorInventarios::DataReferencia(rtl::TDateTime hoje) {
    return rtl::EndOfTheDay(rtl::IncDay(rtl::StartOfTheMonth(hoje), -1));
}

// With a three-letter month and a four-digit year the fixed part takes 30 characters, so only the
// first 10 characters of the date-time text survive the cut.
std::string TGeradorInventarios::Descricao(rtl::TDateTime referencia, rtl::TDateTime agora) {
    const std::string texto =
        rtl::Format("INVENT.(AUTO) DE %s/%d EM: %s",
                    std::string(MesesAbreviados[static_cast<std::size_t>(rtl::MonthOf(referencia) - 1)]),
                    rtl::YearOf(referencia), rtl::DateTimeToStr(agora));
    return rtl::Utf8Copy(texto, 1, 40);
}

// True as soon as the year has a single row, so it does not prove that all twelve months are
// there; ReservarMes copes with a missing one. The count query returns a row even when nothing
// matches.
bool TGeradorInventarios::ExisteAgendaAno(int ano) {
    auto q =
        Consulta(*sessao_, "select count(ano) from agenda_inventario where ano = :ano and acodempresa = :acodempresa");
    q->ParamByName("ano").SetValue(rtl::Variant(ano));
    q->ParamByName("acodempresa").SetValue(rtl::Variant(empresa_));
    q->Open();
    const bool existe = q->Fields()[0].AsInteger() > 0;
    q->Close();
    return existe;
}

namespace {

// Another station starting at the same moment holds or has written the same
// agenda row: its row stands and this one gives way.
bool OutraEstacao(const db::EDatabaseError& erro) { return erro.IsUniqueViolation() || erro.IsUpdateConflict(); }

}  // namespace

// The result of each insert is ignored on purpose: a row refused because another station has it is
// as good as one made here, and the loop goes on with the next month.
void TGeradorInventarios::CriarAgendaAno(int ano) {
    for (int mes = 1; mes <= 12; ++mes) InserirMesAgenda(ano, mes);
}

// The insert does not set bgerado, which is why ReservarMes reads a null there as 'F'.
bool TGeradorInventarios::InserirMesAgenda(int ano, int mes) {
    auto q = Consulta(*sessao_,
                      "insert into agenda_inventario (ano, ames, anomemes, ddatagerado, acodempresa) values (:ano, "
                      ":ames, :anomemes, :ddatagerado, :acodempresa) ");
    q->ParamByName("ano").SetValue(rtl::Variant(ano));
    q->ParamByName("ames").SetValue(rtl::Variant(mes));
    q->ParamByName("anomemes").SetValue(rtl::Variant(std::string(MesesAbreviados[static_cast<std::size_t>(mes - 1)])));
    // The generation date stays null until MarcarMesGerado fills it in.
    q->ParamByName("ddatagerado").SetValue(rtl::Variant::Null());
    q->ParamByName("acodempresa").SetValue(rtl::Variant(empresa_));
    try {
        q->Execute();
    } catch (const db::EDatabaseError& erro) {
        // The failed insert is undone alone; the transaction goes on.
        if (!OutraEstacao(erro)) throw;
        return false;
    }
    return true;
}

// Test and mark are one conditional update, so no other station can slip in between them. One
// changed row means the month is now ours; zero rows means it is either done or absent from the
// agenda, and MesNaAgenda tells the two apart. The claim becomes final only when the caller
// commits, so a rollback frees the month for a later attempt.
bool TGeradorInventarios::ReservarMes(int ano, int mes) {
    auto marcar = [&] {
        auto q = Consulta(*sessao_,
                          "update agenda_inventario set bgerado = 'T' where ano = :ano and ames = :ames and "
                          "acodempresa = :acodempresa and coalesce(bgerado, 'F') <> 'T'");
        q->ParamByName("ano").SetValue(rtl::Variant(ano));
        q->ParamByName("ames").SetValue(rtl::Variant(mes));
        q->ParamByName("acodempresa").SetValue(rtl::Variant(empresa_));
        q->Execute();
        return q->RowsAffected() > 0;
    };
    try {
        if (marcar()) return true;
        if (MesNaAgenda(ano, mes)) return false;  // generated already
        // A month missing from an existing year's agenda is added here.
        return InserirMesAgenda(ano, mes) && marcar();
    } catch (const db::EDatabaseError& erro) {
        // A conflict here means another station is working on the same row, which counts as taken;
        // any other database error goes on to the caller.
        if (!OutraEstacao(erro)) throw;
        return false;
    }
}

bool TGeradorInventarios::MesNaAgenda(int ano, int mes) {
    auto q = Consulta(*sessao_,
                      "select count(*) from agenda_inventario where ano = :ano and ames = :ames and acodempresa = "
                      ":acodempresa");
    q->ParamByName("ano").SetValue(rtl::Variant(ano));
    q->ParamByName("ames").SetValue(rtl::Variant(mes));
    q->ParamByName("acodempresa").SetValue(rtl::Variant(empresa_));
    q->Open();
    const bool existe = q->Fields()[0].AsInteger() > 0;
    q->Close();
    return existe;
}

// A month with no agenda row counts as not generated.
bool TGeradorInventarios::MesGerado(int ano, int mes) {
    auto q = Consulta(*sessao_,
                      "select bgerado from agenda_inventario where ano = :ano and ames = :ames and acodempresa = "
                      ":acodempresa ");
    q->ParamByName("ano").SetValue(rtl::Variant(ano));
    q->ParamByName("ames").SetValue(rtl::Variant(mes));
    q->ParamByName("acodempresa").SetValue(rtl::Variant(empresa_));
    q->Open();
    bool gerado = false;
    if (!q->IsEmpty()) {
        q->First();
        gerado = q->FieldByName("bgerado").AsString() == "T";
    }
    q->Close();
    return gerado;
}

// Completes the row that ReservarMes claimed, adding the reference date and the description. It
// does not check that a row was changed, so the month must already be in the agenda.
void TGeradorInventarios::MarcarMesGerado(int ano, int mes, rtl::TDateTime data, const std::string& observacao) {
    auto q = Consulta(*sessao_,
                      "update agenda_inventario set ddatagerado = :data, aobservacao = :aobservacao, bgerado = 'T' "
                      "where ano = :ano and ames = :ames and acodempresa = :acodempresa");
    q->ParamByName("data").SetValue(rtl::Variant::FromDate(data));
    q->ParamByName("aobservacao").SetValue(rtl::Variant(observacao));
    q->ParamByName("ano").SetValue(rtl::Variant(ano));
    q->ParamByName("ames").SetValue(rtl::Variant(mes));
    q->ParamByName("acodempresa").SetValue(rtl::Variant(empresa_));
    q->Execute();
}

// Works in three steps: the header row, one item per product of the company from its current stock
// figures, then the to-invoice quantities added on top. For example, a product with 10 in
// nestoqatual, 2 reserved and 1 blocked starts with quant 13; open to-invoice items of 4 raise it
// to 17 and set qtde_a_faturar to 4.
std::int32_t TGeradorInventarios::GerarInventario(const std::string& descricao, rtl::TDateTime data) {
    std::int32_t id;
    {
        // A Firebird generator works outside transaction control, so a rollback leaves a gap in
        // the numbers but two stations do not get the same id.
        auto q = Consulta(*sessao_, "select gen_id(inventarios_idgen, 1) from rdb$database");
        q->Open();
        id = q->Fields()[0].AsInteger();
        q->Close();
    }
    {
        auto q = Consulta(*sessao_,
                          "insert into inventarios\r\n(id, acodempresa, descricao, data)\r\nvalues\r\n(:id, "
                          ":acodempresa, :descricao, :data)");
        q->ParamByName("id").SetValue(rtl::Variant(id));
        q->ParamByName("acodempresa").SetValue(rtl::Variant(empresa_));
        q->ParamByName("descricao").SetValue(rtl::Variant(descricao));
        q->ParamByName("data").SetValue(rtl::Variant::FromDate(data));
        q->Execute();
    }
    {
        auto q = Consulta(*sessao_,
                          "insert into inventarios_items\r\n"
                          "(inventario_id, acodempresa, acodproduto, quant, \r\n"
                          " preco_venda, preco_compra, preco_custo, preco_contabil, qtde_inicial, qtde_entrada, "
                          "qtde_saida, qtde_a_faturar, qtde_reservado, qtde_bloqueado)\r\n"
                          "select :id, p.acodempresa, p.acodproduto, (p.nestoqatual + p.nestoqreserv + "
                          "p.nestoqbloq),\r\n"
                          " p.nprecovenda, p.nprecocompra, p.nprecocusto, p.nprecocontabil, 0, 0, 0, 0, "
                          "p.nestoqreserv, p.nestoqbloq\r\n"
                          "from produtos p \r\n"
                          "where (acodempresa = :acodempresa)");
        q->ParamByName("id").SetValue(rtl::Variant(id));
        q->ParamByName("acodempresa").SetValue(rtl::Variant(empresa_));
        q->Execute();
    }
    // The open to-invoice DAV and pre-sale items of the company.
    auto itens = Consulta(*sessao_,
                          "select i.produto_id acodproduto, sum(i.qtde) quant\r\n"
                          "from itemspedido i \r\n"
                          " inner join pedidos p on (p.id = i.pedido_id)\r\n"
                          " inner join formas_pgto fp on (p.formapgto = fp.codigo)\r\n"
                          "where (fp.tipo_doc = '" +
                              TipoDocAFaturar() + "') and (p.tipo in ('" + TTiposRoderad::DAV() + "','" +
                              TTiposRoderad::PreVenda() +
                              "')) and (p.status <> 'C') and (p.acodempresa = :acodempresa)\r\n"
                              "group by i.produto_id");
    itens->ParamByName("acodempresa").SetValue(rtl::Variant(empresa_));
    itens->Open();
    // The query above gives one summed row per product, so each product is updated once. The
    // additions rely on the item insert having set qtde_a_faturar to 0. A product without an
    // inventory item changes no row, and the inventory id keeps earlier inventories untouched.
    auto upd = Consulta(*sessao_,
                        "update inventarios_items set\r\n"
                        " quant = quant + :quant,\r\n"
                        " qtde_a_faturar = qtde_a_faturar + :quant\r\n"
                        "where acodproduto = :acodproduto and inventario_id = :id");
    itens->First();
    while (!itens->Eof()) {
        upd->ParamByName("acodproduto").SetValue(rtl::Variant(itens->FieldByName("acodproduto").AsString()));
        upd->ParamByName("id").SetValue(rtl::Variant(id));
        upd->ParamByName("quant").SetValue(rtl::Variant(itens->FieldByName("quant").AsFloat()));
        upd->Execute();
        itens->Next();
    }
    itens->Close();
    return id;
}

// The clock is read once, so the reference month and the description agree. Year and month come
// from the reference date, not from today: a run on 10 January 2025 works on month 12 of 2024 and
// checks the agenda of 2024.
std::int32_t TGeradorInventarios::GerarInventarioMensal() {
    const rtl::TDateTime agora = rtl::Now();
    const rtl::TDateTime referencia = DataReferencia(agora);
    const int ano = rtl::YearOf(referencia);
    const int mes = rtl::MonthOf(referencia);
    if (!ExisteAgendaAno(ano)) CriarAgendaAno(ano);
    // The month is claimed before anything is written, so of two stations
    // starting at once only one makes the inventory; the other finds the
    // month taken and leaves it.
    if (!ReservarMes(ano, mes)) return -1;
    const std::string descricao = Descricao(referencia, agora);
    // The inventory gets the description in upper case, while the agenda row below keeps it as
    // built.
    const std::int32_t id = GerarInventario(rtl::UpperCase(descricao), referencia);
    MarcarMesGerado(ano, mes, referencia, descricao);
    return id;
}

// ======================= TGeracaoInventarioTask =======================

TGeracaoInventarioTask::TGeracaoInventarioTask(std::string empresa) : empresa_(std::move(empresa)) {}

void TGeracaoInventarioTask::Execute() {
    auto json = std::make_shared<nlohmann::json>(nlohmann::json::object());
    // The task holds this same object from the start, so the fields filled in below, on success or
    // failure, reach whoever reads the task's JSON.
    SetJson(json);
    std::unique_ptr<TConnection> conexao = CriarConexaoDeTrabalho();
    try {
        std::int32_t id;
        {
            // The inner block ends the session and its scope before the connection is closed.
            std::shared_ptr<IConnectionSession> sessao = conexao->CriarSessao(TConnection::ParametrosTransacaoPadrao);
            TEscopoSessao escopo(sessao);
            TGeradorInventarios gerador(sessao, empresa_);
            id = gerador.GerarInventarioMensal();
            // Committed even when the id is -1, so agenda rows added in this run are kept.
            escopo.Commit();
        }
        // Set only after the commit, so data 0 means that the work was stored.
        SetData(rtl::Variant(0));
        // The generator's -1 is a normal outcome, not an error. A real id is padded to six digits
        // in the message: 42 reads "No.: 000042".
        if (id < 0) {
            (*json)["cod_res"] = "002";
            (*json)["msg"] = "Inventário gerado anteriormente";
        } else {
            (*json)["cod_res"] = "000";
            (*json)["msg"] = rtl::Format("Inventário gerado com sucesso. No.: %.6d", id);
        }
    } catch (const rtl::Exception& e) {
        // The failure is recorded on the task before the error goes on to the caller, and the
        // connection is closed on this path as well.
        SetData(rtl::Variant(1));
        (*json)["cod_res"] = "001";
        (*json)["msg"] = std::string(e.what());
        conexao->Desconectar();
        throw;
    }
    conexao->Desconectar();
}

std::unique_ptr<TGeracaoInventarioTask> CriarTarefaGeracaoInventario() {
    auto tarefa = std::make_unique<TGeracaoInventarioTask>(CodigoEmpresaAtual());
    tarefa->SetOnSuccess(AoConcluirGeracaoInventario);
    return tarefa;
}

// The number on the task decides between success and failure, and the JSON code then decides
// whether anything is written. Without JSON content, the number itself becomes the notification's
// text.
void AoConcluirGeracaoInventario(core::TCustomTask& tarefa) {
    if (!Connection || !Connection->Conectado()) {
        core::GetLogger()->Debug("Inventário automático concluído com o sistema sendo finalizado");
        return;
    }
    const rtl::Variant dados = tarefa.GetData();
    const std::shared_ptr<nlohmann::json>& json = tarefa.GetJson();
    // A missing or non-text key gives an empty string, so an incomplete JSON matches no code
    // instead of raising an error.
    auto texto = [](const nlohmann::json& j, const char* chave) {
        return j.contains(chave) && j[chave].is_string() ? j[chave].get<std::string>() : std::string();
    };
    // Each notification in a session of its own on the program's connection,
    // committed by the insert.
    auto inserir = [](const std::string& nome, const std::string& conteudo, const std::string& assunto) {
        std::shared_ptr<IConnectionSession> sessao = Connection->CriarSessao(TConnection::ParametrosTransacaoPadrao);
        TNotificacoesUtils::InserirNotificacao(0, nome, sessao->Transaction(), conteudo, assunto);
    };
    // The null test comes first, so a task that never set its data counts as failed and is not
    // read as a number.
    const bool sucesso = !rtl::VarIsNullOrEmpty(dados) && dados.AsInteger() == 0;
    if (!sucesso) {
        if (json && !json->empty()) {
            // A failure whose JSON carries any other code leaves no notification.
            if (texto(*json, "cod_res") == "001")
                inserir("NTF_INV_001", texto(*json, "msg"), "Erro gerando o inventário");
        } else {
            inserir("NTF_INV_001", rtl::VarToStr(dados), "Erro gerando o inventário");
        }
        return;
    }
    if (json && !json->empty()) {
        if (texto(*json, "cod_res") == "000")
            inserir("NTF_INV_002", texto(*json, "msg"), "Inventário gerado com sucesso");
    } else {
        inserir("NTF_INV_002", rtl::VarToStr(dados), "Inventário gerado com sucesso");
    }
}

// ======================= TNotificacoesUtils =======================

void TNotificacoesUtils::InserirNotificacao(std::int32_t usuarioId, const std::string& nome, db::Transaction& transacao,
                                            const std::string& conteudo, const std::string& assunto) {
    static const char* const kSql =
        "insert into usuarios_notificacoes\r\n(usuario_id, nome_notif, assunto, conteudo)\r\nvalues\r\n(:usuario_id, "
        ":nome_notif, :assunto, :conteudo)";
    // The caller's transaction: this insert and the work before it are
    // committed together, or rolled back together on an error.
    db::Database* banco = transacao.DefaultDatabase();
    // Checked before the scope takes over the transaction, so this error leaves the caller's
    // transaction as it was.
    if (!banco) throw db::EClientError("Database not assigned");
    db::TransactionScope escopo(transacao, db::adoptTransaction);
    db::Statement st(*banco, transacao, kSql);
    st.SetParam("usuario_id", rtl::Variant(usuarioId));
    st.SetParam("nome_notif", rtl::Variant(nome));
    st.SetParam("assunto", rtl::Variant(assunto));
    st.SetParam("conteudo", rtl::Variant(conteudo));
    st.Execute();
    // This ends the caller's transaction too, so work that must stay open needs a transaction of
    // its own.
    escopo.Commit();
}

}  // namespace brevanto
