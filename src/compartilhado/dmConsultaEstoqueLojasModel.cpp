/*
 * Shows the stock of one product in this store and in the remote stores. ConsultarProduto reads
 * the local figures and the store list from the database, fills a client dataset with one row per
 * store and starts one background task per remote store. Each answer comes back to Resposta, which
 * completes that store's row, adds to the total and notifies the listeners. Each query has a
 * number in consulta_, so answers to an earlier one are ignored, and pendentes_ counts the answers
 * still to come.
 */
#include "dmConsultaEstoqueLojasModel.h"

// The dataset layer's headers come before the others (names some define as macros).
#include "db/ClientDataSet.h"
#include "db/Field.h"
#include "db/Firebird.h"

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "brevanto/dmConnection.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uContextoProdutos.h"
#include "ov_api/uBackgroundTasks.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "rtl/StrUtils.h"
#include "uConEstoqueLojasTask.h"

namespace compartilhado {

namespace {

using brevanto::ssrConcluido;
using brevanto::ssrConsultando;
using brevanto::ssrInacessivel;

// The status text of a store that answered without a stock figure.
constexpr const char* kSemRespostaValida = "Sem resposta válida";

std::string DescricaoStatus(int status) { return brevanto::TStatusServicoRemoto::Descricao(status); }

struct TLojaRemota {
    int id = 0;
    std::string nome;
    std::string endPoint;
    std::string apiVersion;
    std::string usuario;
    std::string senha;
};

// Looks the column up in Firebird's system table, where unquoted names are stored in upper case.
// This lets LojasRemotas work on databases with or without the column.
bool TemColunaApiVersion(db::Database& banco, db::Transaction& transacao) {
    db::Statement st(banco, transacao,
                     "select 1 from rdb$relation_fields where rdb$relation_name = 'EMPRESAS_END_REMOTO' "
                     "and rdb$field_name = 'API_VERSION'");
    st.Open();
    return st.Fetch();
}

std::vector<TLojaRemota> LojasRemotas(db::Database& banco, db::Transaction& transacao) {
    const bool comVersao = TemColunaApiVersion(banco, transacao);
    // The optional column goes last, so indexes 0 to 4 mean the same in both forms of the query
    // and index 5 is read only when comVersao is true.
    db::Statement st(banco, transacao,
                     std::string("select id, nome, end_point, usuario, senha") + (comVersao ? ", api_version" : "") +
                         " from empresas_end_remoto where inativo = 'F' order by id");
    st.Open();
    std::vector<TLojaRemota> lojas;
    while (st.Fetch()) {
        TLojaRemota l;
        l.id = st.AsInteger(0);
        l.nome = rtl::TrimRight(st.AsString(1));
        l.endPoint = st.IsNull(2) ? std::string() : rtl::Trim(st.AsString(2));
        l.usuario = st.IsNull(3) ? std::string() : rtl::Trim(st.AsString(3));
        l.senha = st.IsNull(4) ? std::string() : rtl::Trim(st.AsString(4));
        if (comVersao && !st.IsNull(5)) l.apiVersion = rtl::Trim(st.AsString(5));
        // Covers a missing column, a null and a blank value alike.
        if (l.apiVersion.empty()) l.apiVersion = "v1";
        lojas.push_back(std::move(l));
    }
    return lojas;
}

}  // namespace

// The database pointers are borrowed from the global connection, which must outlive the model
// using them. They are set only when a connection exists; ConsultarProduto refuses to run without
// both.
TAmbienteConsultaEstoqueLojas TAmbienteConsultaEstoqueLojas::Padrao() {
    TAmbienteConsultaEstoqueLojas a;
    if (brevanto::Connection) {
        a.database = &brevanto::Connection->Database();
        a.transacao = &brevanto::Connection->Transaction();
    }
    a.permiteEmissaoRomaneio = brevanto::ContextoProdutos().PermiteEmissaoRomaneio;
    a.criarCliente = [](std::shared_ptr<core::IConfiguration> configuracao) {
        return CriarBvAppServerClient(std::move(configuracao));
    };
    return a;
}

TConsultaEstoqueLojasModel::TConsultaEstoqueLojasModel(TAmbienteConsultaEstoqueLojas ambiente)
    : ambiente_(ambiente),
      cdsEstoque_(std::make_unique<db::TClientDataSet>("cdsEstoque")),
      runner_(std::make_unique<core::TBackgroundTaskRunner>()) {
    auto& c = *cdsEstoque_;
    c.AddField("id", db::ftInteger);
    c.AddField("nome_empresa", db::ftString, 30);
    c.AddField("nestoqatual", db::ftFloat);
    c.AddField("cod_status", db::ftInteger);
    c.AddField("desc_status", db::ftString, 30);
    c.AddField("nprecovenda", db::ftCurrency);
    c.AddField("dult_atlz_preco", db::ftDateTime).SetDisplayFormat("dd/mm/yyyy");
    c.AddField("dultimacompra", db::ftDateTime).SetDisplayFormat("dd/mm/yyyy");
    // Same width as the limit Resposta applies when it cuts the message.
    c.AddField("motivo", db::ftString, 200);
    c.CreateDataSet();
}

TConsultaEstoqueLojasModel::~TConsultaEstoqueLojasModel() {
    // Set before the runner goes, so an answer delivered during the wait returns at the top of
    // Resposta instead of calling listeners of a model being destroyed.
    destruindo_ = true;
    runner_.reset();  // waits for the running queries; their handlers see destruindo_
}

db::TDataSet& TConsultaEstoqueLojasModel::Dados() { return *cdsEstoque_; }

// A partial sum while the query runs: it grows with each store that answers, and stores that fail
// add nothing.
double TConsultaEstoqueLojasModel::EstoqueTotal() const { return estoqueLocal_ + totalRemoto_; }

// Counts dataset rows, this store's included: two remote stores give 3.
int TConsultaEstoqueLojasModel::QuantidadeLojas() const { return cdsEstoque_->RecordCount(); }

void TConsultaEstoqueLojasModel::Limpar() {
    // Running tasks are not cancelled; changing the number makes Resposta discard their answers.
    ++consulta_;
    pendentes_ = 0;
    consultando_ = false;
    cdsEstoque_->MergeChangeLog();
    cdsEstoque_->EmptyDataSet();
}

void TConsultaEstoqueLojasModel::Alterado() {
    if (onAlteracao_) onAlteracao_(*this);
}

// Starts a new query and returns without waiting for the remote stores. The local reads come first
// and may throw; the dataset is filled only after they succeed.
void TConsultaEstoqueLojasModel::ConsultarProduto(const std::string& codigoProduto) {
    Limpar();
    const unsigned consulta = consulta_;
    consultando_ = true;
    // This store counts as already consulted, so with two remote stores the count goes from 1 to
    // 3.
    consultadas_ = 1;
    totalRemoto_ = 0;
    estoqueLocal_ = 0;
    codigo_ = codigoProduto;
    descricao_.clear();
    referencia_.clear();
    codigoBarras_.clear();

    const bool romaneio = ambiente_.permiteEmissaoRomaneio;
    // The same flag also decides the tipo sent to the remote stores further down, so both must
    // change together.
    const int setor = romaneio ? 1001 : 1;

    // They stay null when the product is not in the local table. That is not an error: the query
    // goes on and the remote stores are still asked.
    rtl::Variant preco = rtl::Variant::Null(), dataPreco = rtl::Variant::Null(), dataCompra = rtl::Variant::Null();
    std::vector<TLojaRemota> lojas;
    try {
        // Without a database the model is left idle, like after any other failed read.
        if (!ambiente_.database || !ambiente_.transacao)
            throw core::EOperationError("Não há conexão com o banco de dados");
        db::Database& banco = *ambiente_.database;
        db::Transaction& transacao = *ambiente_.transacao;
        {
            db::Statement st(banco, transacao,
                             "select adescricao, areferencia, acodbarras, nprecovenda, dult_atlz_preco, dultimacompra "
                             "from produtos where acodproduto = :acodproduto");
            st.SetParam("acodproduto", codigoProduto);
            st.Open();
            if (st.Fetch()) {
                descricao_ = st.IsNull(0) ? std::string() : st.AsString(0);
                referencia_ = st.IsNull(1) ? std::string() : st.AsString(1);
                codigoBarras_ = st.IsNull(2) ? std::string() : st.AsString(2);
                preco = st.Value(3);
                dataPreco = st.Value(4);
                dataCompra = st.Value(5);
            }
        }
        {
            db::Statement st(banco, transacao,
                             "select nestoqatual from produtos_estoque "
                             "where acodproduto = :acodproduto and setor_id = :setor_id");
            st.SetParam("acodproduto", codigoProduto);
            st.SetParam("setor_id", setor);
            st.Open();
            // No row for this sector, or a null quantity, leaves the stock at 0.
            if (st.Fetch() && !st.IsNull(0)) estoqueLocal_ = st.AsDouble(0);
        }
        lojas = LojasRemotas(banco, transacao);
    } catch (...) {
        // No row has been added yet, so a failed read leaves the dataset empty and the model ready
        // for another query.
        consultando_ = false;
        throw;
    }

    auto& c = *cdsEstoque_;
    c.Append();
    // Id 0 marks this store's own row; the remote rows carry their ids from the table.
    c.FieldByName("id").SetAsInteger(0);
    c.FieldByName("nome_empresa").SetAsString("Esta Loja");
    c.FieldByName("nestoqatual").SetAsFloat(estoqueLocal_);
    c.FieldByName("cod_status").SetAsInteger(ssrConcluido);
    c.FieldByName("desc_status").SetAsString(DescricaoStatus(ssrConcluido));
    c.FieldByName("nprecovenda").SetValue(preco);
    c.FieldByName("dult_atlz_preco").SetValue(dataPreco);
    c.FieldByName("dultimacompra").SetValue(dataCompra);
    c.Post();
    // Cleared before the notification, so the listener already sees the query as finished. With no
    // remote stores, neither onInicio_ nor onConcluido_ is called.
    if (lojas.empty()) consultando_ = false;
    Alterado();
    if (lojas.empty()) return;

    // Every store needs an address before any of them is asked.
    for (const auto& l : lojas) {
        // One store without an address stops the whole remote query: with three stores and one
        // blank address, none is asked. This store's row, already posted and notified, remains.
        if (l.endPoint.empty()) {
            consultando_ = false;
            throw core::ERecNotFoundError(
                "Não existe nenhum endereço remoto cadastrado para realizar a consulta.\r\n"
                "Verifique o cadastro de endereços remotos das empresa e tente novamente.");
        }
    }

    const std::string tipo = romaneio ? "F" : "";
    std::vector<std::unique_ptr<core::TCustomTask>> tarefas;
    for (const auto& l : lojas) {
        c.Append();
        c.FieldByName("id").SetAsInteger(l.id);
        c.FieldByName("nome_empresa").SetAsString(l.nome);
        c.FieldByName("nestoqatual").Clear();  // no figure until the store answers
        c.FieldByName("cod_status").SetAsInteger(ssrConsultando);
        c.FieldByName("desc_status").SetAsString(DescricaoStatus(ssrConsultando));
        c.Post();
        auto t = std::make_unique<TCarregarEstoqueLojaTask>(l.id, l.nome, tipo, codigoProduto, l.senha, l.usuario,
                                                            l.apiVersion, l.endPoint, ambiente_.criarCliente);
        // The lambda keeps the number of this query, not the current one, which is what lets
        // Resposta recognise a late answer. Capturing this is possible because the destructor
        // waits for the runner.
        t->SetOnSuccess([this, consulta](core::TCustomTask& sender) { Resposta(sender, consulta); });
        tarefas.push_back(std::move(t));
        ++pendentes_;
    }
    c.First();
    if (onInicio_) onInicio_(*this);
    // The tasks start only after all rows exist and pendentes_ holds the full count. Started
    // inside the loop, a quick first answer could bring the count to 0 and announce the end while
    // other stores were still to be asked.
    runner_->RunAll(std::move(tarefas));
}

void TConsultaEstoqueLojasModel::Resposta(core::TCustomTask& tarefa, unsigned consulta) {
    // Leaves before touching the counters, which by now belong to the newer query; a late answer
    // that lowered pendentes_ would end that one too early.
    if (destruindo_ || consulta != consulta_) return;  // an earlier query's answer
    const nlohmann::json& json = *tarefa.GetJson();
    const int id = json.value("id", -1);
    // Success needs an explicit result of 0; a null or empty result counts as a failure.
    const bool ok = !tarefa.GetData().IsNull() && !tarefa.GetData().IsEmpty() && tarefa.GetData().AsInteger() == 0;

    auto& c = *cdsEstoque_;
    // Locate and Append move the current row, so the position is kept and restored after the Post.
    // Otherwise the selection would jump with each answer.
    const db::TBookmark marca = c.GetBookmark();
    const bool tinhaMarca = c.RecordCount() > 0;
    {
        db::TControlsDisabler semTela(c);
        if (!c.Locate("id", rtl::Variant(id))) {
            c.Append();
            c.FieldByName("id").SetAsInteger(id);
            c.FieldByName("nome_empresa").SetAsString(json.value("nome_empresa", std::string()));
        } else {
            c.Edit();
        }
        // Gives null for a key that is absent or null in the JSON, so the field is left without a
        // value instead of showing 0.
        auto valor = [&](const char* chave) {
            auto it = json.find(chave);
            return it == json.end() || it->is_null() ? rtl::Variant::Null() : rtl::Variant(it->get<double>());
        };
        if (!ok) {
            // A store that gave no figure shows none, and why, never a zero stock.
            const bool semResposta = json.value("cod", std::string()) == "002";
            c.FieldByName("nestoqatual").Clear();
            // Both kinds of failure share this code; only the description differs.
            c.FieldByName("cod_status").SetAsInteger(ssrInacessivel);
            c.FieldByName("desc_status")
                .SetAsString(semResposta ? std::string(kSemRespostaValida) : DescricaoStatus(ssrInacessivel));
            const auto msg = json.find("msg");
            c.FieldByName("motivo").SetAsString(
                rtl::Copy(msg != json.end() && msg->is_string() ? msg->get<std::string>() : std::string(), 1, 200));
        } else {
            const double estoque = json.value("nestoqatual", 0.0);
            totalRemoto_ += estoque;
            c.FieldByName("nestoqatual").SetAsFloat(estoque);
            c.FieldByName("cod_status").SetAsInteger(ssrConcluido);
            c.FieldByName("desc_status").SetAsString(DescricaoStatus(ssrConcluido));
            c.FieldByName("motivo").Clear();
            c.FieldByName("nprecovenda").SetValue(valor("nprecovenda"));
            const rtl::Variant d1 = valor("dult_atlz_preco");
            const rtl::Variant d2 = valor("dultimacompra");
            // Dates arrive as plain numbers and are turned into date variants for the ftDateTime
            // fields; a null passes through as it is.
            c.FieldByName("dult_atlz_preco").SetValue(d1.IsNull() ? d1 : rtl::Variant::FromDate(d1.AsDouble()));
            c.FieldByName("dultimacompra").SetValue(d2.IsNull() ? d2 : rtl::Variant::FromDate(d2.AsDouble()));
        }
        c.Post();
        if (tinhaMarca && c.BookmarkValid(marca)) c.GotoBookmark(marca);
    }
    if (!ok && json.contains("msg") && json["msg"].is_string())
        core::GetLogger()->Warn(json.value("nome_empresa", std::string()) + ": " + json["msg"].get<std::string>());
    // Failed stores are counted too, so the query ends even when some cannot be reached. With
    // three remote stores the last answer takes pendentes_ from 1 to 0 and consultadas_ from 3 to
    // 4. The counters change before Alterado, so listeners see the new state, and onConcluido_
    // comes after the last change notice.
    --pendentes_;
    ++consultadas_;
    consultando_ = pendentes_ != 0;
    Alterado();
    if (pendentes_ == 0 && onConcluido_) onConcluido_(*this);
}

void RegistrarConsultaEstoqueLojasModelPadrao() {
    // Padrao runs each time a model is created, not at registration, so a connection opened in
    // between is picked up.
    brevanto::RegistrarConsultaEstoqueLojasModel([] {
        return std::unique_ptr<brevanto::IConsultaEstoqueLojasModel>(
            new TConsultaEstoqueLojasModel(TAmbienteConsultaEstoqueLojas::Padrao()));
    });
}

}  // namespace compartilhado
