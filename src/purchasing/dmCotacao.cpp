/*
 * Keeps purchase quotations on three nested levels (quotation, product lines, candidate
 * suppliers), read by linked queries and edited in client datasets whose events hold the rules.
 * Montar wires them once, Abrir loads rows, and edits stay pending until GravarPendentes sends
 * them inside a savepoint. During that batch the provider calls AntesGravarRegistro and
 * AposGravarRegistro around each record to number quotations, update purchase requests and write
 * logs through the short-lived gravacao_. Gravar leaves the commit to its caller, while
 * IncluirItemCotacaoAutomatica ends the transaction itself. Flags such as carregandoProduto_ and
 * removendoDuplicados_ hold back events caused by the class's own changes.
 */
#include "dmCotacao.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <set>
#include <thread>

#include "brevanto/dmBaseProdutos.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uLogSistema.h"
#include "brevanto/uObjetosGlobais.h"
#include "brevanto/uPessoasAmbiente.h"
#include "brevanto/uSequencias.h"
#include "db/Field.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "dmSolicitacoesCompras.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uCotacaoLog.h"

namespace brevanto {

namespace {

// Joins SQL fragments with a line break between them and none after the last. The break also
// separates words, so a fragment needs no trailing space: "select" followed by "f.aemail" stays
// two words.
std::string Linhas(std::initializer_list<const char*> linhas) {
    std::string out;
    for (const char* l : linhas) {
        if (!out.empty()) out += "\r\n";
        out += l;
    }
    return out;
}

// The last line of the rules that join two sources of suppliers.
const char* const kFinalUniao =
    "select distinct fn.* from forn fn inner join fornecedor f on (fn.acodfornecedor = f.acodfornecedor) "
    "where f.acgc is not null and f.aemail is not null";

// Lets one-letter codes and unit names be compared whatever their case or padding: " a " becomes
// "A".
std::string Letra(const std::string& s) { return rtl::UpperCase(rtl::Trim(s)); }

// A database null and a variant that was never assigned both count as no value. Atual and Alterou
// must tell the two apart and so test IsEmpty themselves.
bool Nulo(const rtl::Variant& v) { return v.IsNull() || v.IsEmpty(); }

// The value being written, else the stored one.
rtl::Variant Atual(db::TDataSet& delta, const char* campo) {
    // An empty NewValue means that the field was not touched, while a null one means that it was
    // cleared. The null is returned as it is, so a cleared field does not fall back to its old
    // value.
    db::TField& f = delta.FieldByName(campo);
    const rtl::Variant nv = f.NewValue();
    return nv.IsEmpty() ? f.OldValue() : nv;
}

// Writing the same value again is not a change: a status set from "A" to "A" gives false.
bool Alterou(db::TDataSet& delta, const char* campo) {
    db::TField& f = delta.FieldByName(campo);
    const rtl::Variant nv = f.NewValue();
    return !nv.IsEmpty() && !(nv == f.OldValue());
}

// A missing value reads as 0, which callers use as "no number" or "no supplier".
std::int32_t Inteiro(const rtl::Variant& v) { return Nulo(v) ? 0 : v.AsInteger(); }

// Columns read with the rows that are never written.
const char* const kNaoGravadosCotacao[] = {"cotacao_id"};
// These come from the tables joined in SQLItens or are an alias of row_id. COTACAO_ITENS has no
// place for them, so a column joined there later must be added here too, or the resolver would try
// to write it.
const char* const kNaoGravadosItens[] = {
    "cotacao_item_id", "icodforn",         "cod_ult_forn", "nome_ult_forn",
    "nestoqatual",     "nestoquemin",      "nestoquemax",  "nestoqatual_disp_vendas",
    "data_ult_compra", "preco_ult_compra", "desc_marca"};
// The same rule for SQLFornecedores: the supplier's own data and the order number are read through
// joins and do not belong to COTACAO_FORN.
const char* const kNaoGravadosFornecedores[] = {"arazaosocial", "afantasia", "afone",
                                                "aemail",       "cpf_cnpj",  "pedido_id"};
// Answers of the quotation service: written only when prices may be changed here.
const char* const kRespostasFornecedor[] = {"vr_unit", "qtde_disponivel", "observacao"};

// GravarPendentes uses this one name to set, roll back and release the savepoint, so the three
// commands must keep sharing it.
const char* const kSavepoint = "COTACAO_GRAVACAO";

}  // namespace

// What one write needs: made before the batch, freed after it.
struct TCotacao::Gravacao {
    // The logger and the purchase requests work on the quotation's own transaction, so a rollback
    // to the savepoint undoes what they wrote together with the rows.
    Gravacao(db::Database& banco, db::Transaction& tx, const TConfigCompras& config)
        : logger(banco, tx), solicitacoes(&banco, &tx, config) {}
    TSysEventLogger logger;
    TEntradaLogCotacao entrada;
    TSolicitacoesCompras solicitacoes;
};

// Only wires the datasets; no rows are read until one of the opening methods runs. Montar comes
// last because it needs every dataset to be built.
TCotacao::TCotacao(db::Database* database, db::Transaction* transaction, TConfigCompras config)
    : TDataSetBizObj(database, transaction),
      qryItens(database, transaction, "qryItens"),
      qryFornecedores(database, transaction, "qryFornecedores"),
      cdsDados("cdsDados"),
      cdsItens("cdsItens"),
      cdsFornecedores("cdsFornecedores"),
      config_(config) {
    Montar();
}

// Closes suppliers, then lines, then the quotation, so that no nested dataset outlives its parent.
// Exceptions are swallowed because one leaving a destructor would end the program.
TCotacao::~TCotacao() {
    try {
        cdsFornecedores.Close();
        cdsItens.Close();
        cdsDados.Close();
    } catch (...) {
    }
}

// The left joins keep a line even when its product, brand or supplier is missing. The stock sector
// is tested in the join and not in the where, so a product without stock in that sector still
// shows, with a null quantity. The alias cotacao_item_id gives row_id the name of the supplier
// query's parameter.
std::string TCotacao::SQLItens() {
    return Linhas({"select",
                   " ci.row_id cotacao_item_id, ci.*, p.icodforn, p.nestoqatual, p.nestoquemin, p.nestoquemax, "
                   "e.nestoqatual nestoqatual_disp_vendas,",
                   " p.icodforn cod_ult_forn, f.arazaosocial nome_ult_forn, p.dultimacompra data_ult_compra, "
                   "p.nprecocompra preco_ult_compra, coalesce(m.descricao, p.marca) desc_marca",
                   "from", " cotacao_itens ci", " left join produtos p on (ci.acodproduto = p.acodproduto)",
                   " left join marcas m on (p.marca_id = m.id)",
                   " left join produtos_estoque e on (p.acodproduto = e.acodproduto and  setor_id = :setor_id)",
                   " left join fornecedor f on (p.icodforn = f.acodfornecedor)", "where ci.cotacao_id = :cotacao_id"});
}

// The order number comes from the line, so the case shows it only on the winning supplier
// (ganhador 'T') and leaves it null on the others.
std::string TCotacao::SQLFornecedores() {
    return Linhas({"select",
                   " cf.*, f.arazaosocial, f.afantasia, f.afone, f.aemail, coalesce(f.acgc, f.acpf) cpf_cnpj, case "
                   "when cf.ganhador = 'T' then i.pedido_id else null end pedido_id",
                   "from", " cotacao_forn cf", " left join fornecedor f on (cf.cod_fornecedor = f.acodfornecedor)",
                   " left join itemspedido i on (cf.cotacao_item_id = i.cotacao_item_id)",
                   "where cf.cotacao_item_id = :cotacao_item_id"});
}

// The stock sector whose quantities are shown. Abrir and CarregarDadosProduto both take it from
// here, so a line shows the figure of the same sector when it is typed and when it is read back.
std::int32_t TCotacao::SetorEstoque() const { return config_.permiteEmissaoRomaneio ? 1001 : 1; }

// Runs once, from the constructor. The handlers capture this and the datasets point at one
// another, so the object has to stay at the address where it was built.
void TCotacao::Montar() {
    qryDados.SelectList = "c.row_id cotacao_id, c.* ";
    qryDados.FromClause = "cotacao c";
    qryItens.SetSQLText(SQLItens());
    // The data sources chain the queries: each line query takes cotacao_id from the current
    // quotation, and each supplier query takes cotacao_item_id from the current line.
    qryItens.SetDataSource(&qryDados);
    qryFornecedores.SetSQLText(SQLFornecedores());
    qryFornecedores.SetDataSource(&qryItens);
    RegistrarQuery(qryItens);
    RegistrarQuery(qryFornecedores);

    cdsDados.SetProvider(&dspDados);
    // Updates and deletes find their row by its key alone, so OnUpdateData has to mark row_id with
    // pfInKey.
    dspDados.UpdateMode = db::upWhereKeyOnly;
    // New rows carry provisional keys until they are written. The generators then supply row_id,
    // and the links below pass it down: the quotation's key to cotacao_id of its lines, a line's
    // key to cotacao_item_id of its suppliers.
    dspDados.SetKeyGenerator(&qryDados, "row_id", "gen_tbl_cotacao_id");
    dspDados.SetKeyGenerator(&qryItens, "row_id", "gen_tbl_cotacao_itens_id");
    dspDados.SetKeyGenerator(&qryFornecedores, "row_id", "gen_tbl_cotacao_forn_id");
    dspDados.SetMasterKeyLink(&qryItens, "cotacao_id", "row_id");
    dspDados.SetMasterKeyLink(&qryFornecedores, "cotacao_item_id", "row_id");

    permitirAlterarPreco_ = config_.permitirAlterarPreco;

    cdsDados.AfterOpen = [this](db::TDataSet&) { PrepararCampos(); };
    cdsDados.OnNewRecord = [this](db::TDataSet& ds) {
        const rtl::TDateTime agora = rtl::Now();
        const int dias = config_.diasValidadeCotacao;
        // The start is cut to midnight while the end keeps the time of day. With 5 days of
        // validity, a quotation begun at 15:30 ends five days later at 15:30.
        ds.FieldByName("datahora").SetValue(rtl::Variant::FromDate(std::floor(agora)));
        ds.FieldByName("data_termino").SetValue(rtl::Variant::FromDate(agora + dias));
        ds.FieldByName("status").SetAsString("A");
        ds.FieldByName("ganhadores_definidos").SetAsString("F");
        ds.FieldByName("acodempresa").SetAsString(CodigoEmpresaAtual());
    };
    // Whole days are compared, so a start at 15:30 and an end at midnight of the same day pass. If
    // either date is missing, nothing is compared.
    cdsDados.BeforePost = [](db::TDataSet& ds) {
        db::TField& inicio = ds.FieldByName("datahora");
        db::TField& fim = ds.FieldByName("data_termino");
        if (!inicio.IsNull() && !fim.IsNull() && std::floor(inicio.AsDateTime()) > std::floor(fim.AsDateTime()))
            throw core::EValidationError(
                "A data do término não pode ser menor que a data de início. Verifique e tente novamente");
    };
    cdsDados.BeforeDelete = [this](db::TDataSet&) {
        // Statuses F and C block the deletion; any other status lets it through.
        if (StatusFechado())
            throw core::EValidationError("Não é possível excluir uma cotação que não esteja em aberto");
        excluindoCotacao_ = true;
        struct Fim {
            bool& b;
            ~Fim() { b = false; }
        } fim{excluindoCotacao_};
        while (cdsFornecedores.Active() && !cdsFornecedores.IsEmpty()) cdsFornecedores.Delete();
        while (cdsItens.Active() && !cdsItens.IsEmpty()) cdsItens.Delete();
    };
    // The open edits are cancelled from the inside out, supplier first and then line, before the
    // quotation's own edit is dropped.
    cdsDados.BeforeCancel = [this](db::TDataSet&) {
        if (cdsFornecedores.Active() && cdsFornecedores.State() != db::dsBrowse) cdsFornecedores.Cancel();
        if (cdsItens.Active() && cdsItens.State() != db::dsBrowse) cdsItens.Cancel();
    };

    cdsItens.OnNewRecord = [this](db::TDataSet& ds) {
        // The provisional key counts down and shares its counter with the supplier rows, so no two
        // pending rows of this object receive the same one. Both row_id and its alias take it, as
        // they hold one value in rows read from the database.
        const rtl::Variant id(--proximoIdProvisorio_);
        ds.FieldByName("row_id").SetValue(id);
        ds.FieldByName("cotacao_item_id").SetValue(id);
        ds.FieldByName("num_item").SetValue(rtl::Variant(maiorNumItem_ + 1));
        ds.FieldByName("qtde").SetValue(rtl::Variant(1.0));
        for (const char* c : {"nestoqatual", "nestoquemin", "nestoquemax", "nestoqatual_disp_vendas"})
            if (db::TField* f = ds.FindField(c)) f->SetValue(rtl::Variant(0.0));
    };
    cdsItens.BeforeInsert = [this](db::TDataSet& ds) {
        // What the other lines hold, read before the new one exists.
        codigosLinhas_.clear();
        maiorNumItem_ = 0;
        // Both results were reset above, so the first line of an empty quotation gets number 1 and
        // meets no repeated code.
        if (!ds.Active() || ds.IsEmpty()) return;
        // The scan moves the cursor, so the current place is kept and restored before the
        // insertion goes on.
        const db::TBookmark marca = ds.GetBookmark();
        ds.First();
        while (!ds.Eof()) {
            // Codes are stored trimmed because LinhaAntesPost looks up the trimmed code of the new
            // line in this set.
            codigosLinhas_.insert(rtl::Trim(ds.FieldByName("acodproduto").AsString()));
            maiorNumItem_ = std::max(maiorNumItem_, Inteiro(ds.FieldByName("num_item").Value()));
            ds.Next();
        }
        ds.GotoBookmark(marca);
    };
    // ExigirSupervisor aborts by exception, so a refused deletion leaves the line where it was.
    cdsItens.BeforeDelete = [this](db::TDataSet&) { ExigirSupervisor(); };
    cdsItens.BeforePost = [this](db::TDataSet& ds) {
        // Cleared before the checks, so a line refused by LinhaAntesPost leaves no mark behind for
        // a later post.
        linhaNova_ = false;
        LinhaAntesPost(ds);
        // The state must be read here: by the time AfterPost runs the dataset has left the insert
        // state, and a new line could no longer be told from an edited one.
        linhaNova_ = ds.State() == db::dsInsert;
    };
    // Candidates go to a new line only: a line posted again after one of its
    // supplier rows was deleted does not get that supplier back.
    cdsItens.AfterPost = [this](db::TDataSet& ds) {
        // The mark is copied and cleared before anything is added, because adding suppliers can
        // post the line again and come back to this handler.
        const bool nova = linhaNova_;
        linhaNova_ = false;
        if (!nova || incluindoFornecedores_ || removendoDuplicados_) return;
        const int regra = config_.tipoIncFornAutoCotacao;
        IncluirFornecedoresAutomaticos(rtl::Trim(ds.FieldByName("acodproduto").AsString()), regra);
    };
    // Moving to another line places the supplier list on the product's icodforn when that supplier
    // is among the candidates. A product without one leaves the list where it is.
    cdsItens.AfterScroll = [this](db::TDataSet& ds) {
        if (!cdsFornecedores.Active() || cdsFornecedores.IsEmpty()) return;
        db::TField* ult = ds.FindField("icodforn");
        if (!ult || ult->IsNull()) return;
        cdsFornecedores.Locate("cod_fornecedor", ult->Value());
    };

    // Only adding a supplier is stopped here when the status is F or C; deleting one is governed
    // by ExigirSupervisor.
    cdsFornecedores.BeforeInsert = [this](db::TDataSet&) {
        if (StatusFechado()) throw core::EValidationError("Não é possível alterar uma cotação finalizada ou cancelada");
    };
    cdsFornecedores.OnNewRecord = [this](db::TDataSet& ds) {
        ds.FieldByName("row_id").SetValue(rtl::Variant(--proximoIdProvisorio_));
        if (db::TField* f = ds.FindField("ganhador")) f->SetAsString("F");
    };
    // cpf_cnpj holds the CNPJ or, failing that, the CPF, so a supplier with either document
    // passes. CarregarFornecedor fills both tested fields when the supplier's code is set, so the
    // code has to come before the post.
    cdsFornecedores.BeforePost = [](db::TDataSet& ds) {
        if (rtl::Trim(ds.FieldByName("cpf_cnpj").AsString()).empty() ||
            rtl::Trim(ds.FieldByName("aemail").AsString()).empty())
            throw core::EValidationError(
                "Não é possível incluir um fornecedor na cotação se este não tiver CNPJ e email cadastrados");
    };
    cdsFornecedores.BeforeDelete = [this](db::TDataSet&) { ExigirSupervisor(); };

    // Each query joins several tables, so the provider has to be told which one takes the changes.
    // A source that is neither the lines nor the suppliers is the quotation.
    dspDados.OnGetTableName = [this](db::TDataSetProvider&, db::TDataSet& ds, std::string& tabela) {
        if (&ds == &qryItens)
            tabela = "COTACAO_ITENS";
        else if (&ds == &qryFornecedores)
            tabela = "COTACAO_FORN";
        else
            tabela = "COTACAO";
    };
    dspDados.OnUpdateData = [this](db::TDataSetProvider&, db::TDataSet& delta) {
        // The delta alone does not say which level it belongs to; its source query does, and that
        // chooses the list of columns to leave out.
        auto* d = dynamic_cast<db::TDeltaDataSet*>(&delta);
        const db::TDataSet* origem = d ? d->Source() : nullptr;
        for (db::TField* f : delta.Fields()) f->SetRequired(false);
        // With no provider flags a column appears neither among the written values nor in the
        // where clause. A column absent from this delta is skipped.
        auto semGravar = [&](const char* c) {
            if (db::TField* f = delta.FindField(c)) f->SetProviderFlags(0);
        };
        if (origem == &qryItens) {
            for (const char* c : kNaoGravadosItens) semGravar(c);
            // The note is written but never used to find the row.
            if (db::TField* f = delta.FindField("aobservacao")) f->SetProviderFlags(db::pfInUpdate);
        } else if (origem == &qryFornecedores) {
            for (const char* c : kNaoGravadosFornecedores) semGravar(c);
            // Without the price permission, changes made here to the suppliers' answers are left
            // out of the statement, so the stored answers stay as they are.
            if (!permitirAlterarPreco_)
                for (const char* c : kRespostasFornecedor) semGravar(c);
        } else {
            for (const char* c : kNaoGravadosCotacao) semGravar(c);
        }
        // Set after the lists above so that row_id keeps its key role on all three levels.
        if (db::TField* f = delta.FindField("row_id"))
            f->SetProviderFlags(db::pfInUpdate | db::pfInWhere | db::pfInKey);
    };
    // Each batch starts with a fresh log entry, fresh helpers and no previous error text. The
    // record handlers use gravacao_ without testing it, so they may run only between this event
    // and the end of the batch.
    dspDados.BeforeApplyUpdates = [this](db::TDataSetProvider&) {
        ultimoErro_.clear();
        gravacao_ = std::make_unique<Gravacao>(*Database(), *Transaction(), config_);
    };
    dspDados.AfterApplyUpdates = [this](db::TDataSetProvider&) { gravacao_.reset(); };
    // This runs before the record's statement, so a new quotation can still receive its number in
    // the delta. The log is written by the handler below, after the statement, and so covers only
    // rows the database accepted.
    dspDados.BeforeUpdateRecord = [this](db::TDataSetProvider& p, db::TDataSet& src, db::TDataSet& delta,
                                         db::TUpdateKind kind, bool& applied) {
        dspDadosBeforeUpdateRecord(p, src, delta, kind, applied);
        AntesGravarRegistro(src, delta, kind);
    };
    dspDados.AfterUpdateRecord = [this](db::TDataSetProvider&, db::TDataSet& src, db::TDataSet& delta,
                                        db::TUpdateKind kind) { AposGravarRegistro(src, delta, kind); };
    dspDados.OnUpdateError = [this](db::TDataSetProvider&, db::TDataSet&, db::EUpdateError& e, db::TUpdateKind,
                                    db::TResolverResponse& resposta) {
        // The text is kept because the abort that follows carries none;
        // IncluirItemCotacaoAutomatica raises it again as a visible error.
        ultimoErro_ = e.what();
        resposta = db::rrAbort;
        pessoas::MostrarMensagem(ultimoErro_, "Erro", pessoas::TIconeMensagem::Erro);
    };
    // Stopping the reconciliation leaves the unsent changes pending in the client dataset, so the
    // user can correct them and save again.
    cdsDados.OnReconcileError = [](db::TClientDataSet&, db::TDataSet&, db::EReconcileError&, db::TUpdateKind,
                                   db::TReconcileAction& acao) { acao = db::raAbort; };
}

// Runs after each opening because the rules sit on the field objects. It goes from the outside in:
// the lines can be linked only through a field of the quotation, and the suppliers only through a
// field of the lines.
void TCotacao::PrepararCampos() {
    if (cdsDados.Active()) {
        if (db::TField* f = cdsDados.FindField("codigo")) {
            // Accepts digits only, so "-5" and "4a" are refused; an empty text passes because it
            // has no character to fail the test. The display format shows 42 as 000042.
            f->OnValidate = [](db::TField& campo) {
                const std::string t = rtl::Trim(campo.AsString());
                if (!std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    throw core::EValidationError(rtl::Format("'%s' is not a valid integer value", t));
            };
            f->SetDisplayFormat("000000");
        }
        if (db::TField* f = cdsDados.FindField("data_termino")) f->SetDisplayFormat("dd/mm/yyyy");
        if (db::TField* f = cdsDados.FindField("datahora")) f->SetDisplayFormat("dd/mm/yyyy");
        struct Rotulo {
            const char* campo;
            const char* texto;
        };
        for (const Rotulo& r : {Rotulo{"codigo", "Código"}, Rotulo{"descricao", "Descrição"},
                                Rotulo{"status", "Status"}, Rotulo{"data_termino", "Data Término"}})
            if (db::TField* f = cdsDados.FindField(r.campo)) f->SetDisplayLabel(r.texto);
        // The field named after the query holds the nested lines. It is linked only when it is not
        // linked yet, since this method runs more than once for one opening.
        if (db::TField* f = cdsDados.FindField("qryItens"); f && cdsItens.DataSetField() != f)
            cdsItens.SetDataSetField(f);
    }
    if (cdsItens.Active()) {
        PrepararCamposItens(cdsItens);
        if (db::TField* f = cdsItens.FindField("qryFornecedores"); f && cdsFornecedores.DataSetField() != f)
            cdsFornecedores.SetDataSetField(f);
    }
    if (cdsFornecedores.Active()) PrepararCamposFornecedores(cdsFornecedores);
    // Abrir prepares the fields again right after the opening and reads the units then.
    if (abrindo_) return;
    // Emptied first, so a second call replaces the list instead of repeating the units.
    unidades_.clear();
    db::Statement& st = db::Open(*Database(), *Transaction(), "select * from unidades_medida u");
    const int col = st.ColumnIndex("unidade");
    while (st.Fetch()) unidades_.push_back(rtl::Trim(st.AsString(col)));
    st.Close();
}

// The required marks are lifted because a line passes through incomplete states while it is typed;
// LinhaAntesPost demands unit and quantity when it is posted.
void TCotacao::PrepararCamposItens(db::TDataSet& ds) {
    for (db::TField* f : ds.Fields()) f->SetRequired(false);
    const int cliente = config_.codCliente;
    // For these customer codes the note column is labelled "Aplicação" instead of "Observação";
    // the field itself is the same.
    const bool aplicacao = cliente == 4 || cliente == 12 || cliente == 15 || cliente == 16 || cliente == 25;
    struct Rotulo {
        const char* campo;
        const char* texto;
    };
    for (const Rotulo& r :
         {Rotulo{"acodproduto", "Código"}, Rotulo{"areferencia", "Referência"}, Rotulo{"acodbarras", "Cód. Barras"},
          Rotulo{"adescricao", "Descrição"}, Rotulo{"aunidade", "UND"}, Rotulo{"qtde", "Qtde"},
          Rotulo{"solicitador", "Solicitador"}, Rotulo{"aobservacao", aplicacao ? "Aplicação" : "Observação"},
          Rotulo{"nestoqatual", "Est. Atual"}, Rotulo{"nestoquemax", "Est. Máximo"},
          Rotulo{"nestoquemin", "Est. Mínimo"}})
        if (db::TField* f = ds.FindField(r.campo)) f->SetDisplayLabel(r.texto);
    if (db::TField* f = ds.FindField("preco_ult_compra")) f->SetDisplayFormat("###,##0.00");
    if (db::TField* f = ds.FindField("data_ult_compra")) f->SetDisplayFormat("dd/mm/yyyy");
    if (db::TField* f = ds.FindField("acodproduto")) {
        // Turns what was typed into a product code according to the station's settings before it
        // is stored, so the lookup below works with the formatted code.
        f->OnSetText = [this](db::TField& campo, const std::string& texto) {
            campo.SetAsString(TSolicitacoesCompras::FormatarCodigoProduto(
                texto, config_.referenciaOuCodigo, config_.usarCodBarras, config_.qtdeDigCodProduto));
        };
    }
    // The user may identify the product by any of the three. Validation refuses an unknown one
    // before the value is taken, and the change handler then fills the other two from the product.
    for (const char* c : {"acodproduto", "areferencia", "acodbarras"}) {
        if (db::TField* f = ds.FindField(c)) {
            f->OnValidate = [this](db::TField& campo) { DoVerificarSeProdutoCadastrado(campo); };
            f->OnChange = [this](db::TField& campo) { CarregarDadosProduto(campo); };
        }
    }
    if (db::TField* f = ds.FindField("aunidade")) {
        f->OnValidate = [](db::TField& campo) {
            // A product without a purchase unit clears it; the line's own check refuses that at post.
            if (campo.IsNull()) return;
            if (rtl::Trim(campo.AsString()).empty()) {
                db::TField* produto = campo.DataSet().FindField("acodproduto");
                throw core::EValidationError(
                    rtl::Format("Unidade de medida (%s) inválida ou não cadastrada. Produto: %s", campo.AsString(),
                                produto ? produto->AsString() : ""));
            }
        };
    }
    if (db::TField* f = ds.FindField("qtde")) {
        f->OnValidate = [](db::TField& campo) {
            // The limit is the one LinhaAntesPost uses: 0.0001 is refused and 0.001 passes. A
            // value set here is tested at once, the post tests whatever the line ends up with.
            if (campo.AsFloat() <= 0.0001) throw core::EValidationError("Quantidade inválida");
        };
    }
}

void TCotacao::PrepararCamposFornecedores(db::TDataSet& ds) {
    for (db::TField* f : ds.Fields()) f->SetRequired(false);
    struct Rotulo {
        const char* campo;
        const char* texto;
    };
    for (const Rotulo& r : {Rotulo{"cod_fornecedor", "Código"}, Rotulo{"vr_unit", "Vr. Unitário"},
                            Rotulo{"qtde_disponivel", "Qtde Disp."}, Rotulo{"observacao", "Observação"},
                            Rotulo{"arazaosocial", "Razão Social"}, Rotulo{"afantasia", "Nome Fantasia"},
                            Rotulo{"afone", "Fone"}, Rotulo{"aemail", "E-Mail"}, Rotulo{"cpf_cnpj", "CPF/CNPJ"}})
        if (db::TField* f = ds.FindField(r.campo)) f->SetDisplayLabel(r.texto);
    // No validation is set on the code: CarregarFornecedor looks it up after the change and clears
    // it again when it is unknown.
    if (db::TField* f = ds.FindField("cod_fornecedor")) {
        f->SetDisplayFormat("000000");
        f->OnChange = [this](db::TField& campo) { CarregarFornecedor(campo); };
    }
    if (db::TField* f = ds.FindField("vr_unit")) f->SetDisplayFormat("###,##0.00");
}

// Statuses F and C count as closed, whatever their case or padding. With no quotation loaded the
// answer is false, so nothing is blocked on that account.
bool TCotacao::StatusFechado() {
    if (!cdsDados.Active() || cdsDados.IsEmpty()) return false;
    const std::string s = Letra(cdsDados.FieldByName("status").AsString());
    return s == "F" || s == "C";
}

// Returns only for a user whose lsupervisor is 'T'; a missing user or a null value is denied.
// Everyone else gets the message and a silent abort, which stops the deletion that asked.
void TCotacao::ExigirSupervisor() {
    // Repeated rows are removed by the program and not by the user, so no right is needed for
    // them.
    if (removendoDuplicados_) return;
    const std::int32_t usuario = CodigoUsuarioLogado();
    const rtl::Variant v =
        pessoas::Valor(*Database(), *Transaction(), "select lsupervisor from usuarios where acodusuario = :acodusuario",
                       {{"acodusuario", rtl::Variant(usuario)}});
    if (!Nulo(v) && Letra(rtl::VarToStr(v)) == "T") return;
    pessoas::MostrarMensagem("Acesso Negado! Somente o supervisor tem acesso a essa opção.", "Controle de Acesso",
                             pessoas::TIconeMensagem::Aviso);
    rtl::Abort();
}

// The last check before a line is posted. The product's code, reference and description go in
// front of each message, so the user knows which line is meant when it comes from a save of the
// whole quotation.
void TCotacao::LinhaAntesPost(db::TDataSet& ds) {
    const std::string codigo = ds.FieldByName("acodproduto").AsString();
    const std::string produto = rtl::Format("Produto: %s (%s) - %s", codigo, ds.FieldByName("areferencia").AsString(),
                                            ds.FieldByName("adescricao").AsString());
    const std::string unidade = rtl::Trim(ds.FieldByName("aunidade").AsString());
    if (unidade.empty())
        throw core::EValidationError(produto +
                                     "\r\nDetalhes: A unidade de compra no cadastro do produto deve ser informada.");
    if (rtl::Utf8Length(unidade) > 6)
        throw core::EValidationError(produto + "\r\nA unidade de compra não pode ter mais que 06(seis) caracteres.");
    if (ds.FieldByName("qtde").AsFloat() <= 0.0001)
        throw core::EValidationError(produto + "\r\nDetalhes: A quantidade informada do produto é inválida.");
    // Only a new line is tested, because a line being edited could find its own code in the set.
    if (ds.State() == db::dsInsert && codigosLinhas_.count(rtl::Trim(codigo))) {
        // The new line is dropped and the existing one opened for editing, so the user can change
        // its quantity. The exception still has to follow, or the post that is under way would go
        // on.
        ds.Cancel();
        if (ds.Locate("acodproduto", rtl::Variant(codigo))) ds.Edit();
        throw core::EValidationError(produto + "\r\nDetalhes: Já consta na cotação.");
    }
}

void TCotacao::DoVerificarSeProdutoCadastrado(db::TField& campo) {
    auto log = core::GetLogger();
    log->Debug("Verificando se o produto está cadastrado...");
    const std::string valor = rtl::Trim(campo.AsString());
    // An empty value passes, because clearing the field is how a line is emptied;
    // CarregarDadosProduto then clears the rest.
    if (!valor.empty()) {
        // The column name is the field's own, one of three fixed names.
        std::string coluna = rtl::LowerCase(campo.FieldName());
        // A column name cannot be bound as a parameter and has to be put into the text, so any
        // other name falls back to acodproduto.
        if (coluna != "acodproduto" && coluna != "areferencia" && coluna != "acodbarras") coluna = "acodproduto";
        const rtl::Variant n =
            db::ReadValue(*Database(), *Transaction(),
                          "select count(*) from produtos \r\n" + rtl::Format("where %s = :codigo", coluna),
                          {{"codigo", rtl::Variant(valor)}});
        if (Nulo(n) || n.AsInt64() <= 0) throw core::EValidationError("Produto não cadastrado");
    }
    log->Debug("Verificação do produto concluída");
}

// Fills the line from the product whose code, reference or bar code has just changed. It runs from
// the OnChange of all three fields and writes to all three itself, so the flag stops those writes
// from starting it again.
void TCotacao::CarregarDadosProduto(db::TField& campo) {
    if (carregandoProduto_) return;
    carregandoProduto_ = true;
    // The guard clears the flag on every way out, including an exception from a field rule.
    // Otherwise no later product would be loaded.
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{carregandoProduto_};
    db::TDataSet& ds = campo.DataSet();
    const std::string valor = rtl::Trim(campo.AsString());
    if (campo.IsNull() || valor.empty()) {
        for (const char* c :
             {"nestoqatual", "nestoqatual_disp_vendas", "nestoquemin", "nestoquemax", "areferencia", "acodbarras",
              "acodproduto", "adescricao", "aunidade", "icodforn", "cod_ult_forn", "nome_ult_forn"})
            if (db::TField* f = ds.FindField(c)) f->SetValue(rtl::Variant::Null());
        return;
    }
    const std::string coluna = rtl::LowerCase(campo.FieldName());
    // The changed field decides which column is compared; the chosen text is one of three
    // constants and the value itself is bound.
    const char* condicao = coluna == "areferencia"  ? "    p.areferencia = :codigo"
                           : coluna == "acodbarras" ? "    p.acodbarras = :codigo"
                                                    : "    p.acodproduto = :codigo";
    // The inner join needs a stock row in the sector, and the company must match, so a product may
    // pass the validation and still give no row here. The units are joined after the product is
    // found, and "first 1" with the order by pu.id keeps a single row.
    const std::string sql = Linhas(
        {"with p as ", " (select",
         "    p.acodproduto, p.adescricao, p.areferencia, p.acodbarras, p.icodforn, p.nestoqatual, e.nestoqatual "
         "nestoqatual_disp_vendas, ",
         "    p.nestoquemin, p.nestoquemax, p.icodforn cod_ult_forn, f.arazaosocial nome_ult_forn, ",
         "    p.dultimacompra data_ult_compra, p.nprecocompra preco_ult_compra, coalesce(m.descricao, p.marca) "
         "desc_marca",
         "  from", "   produtos p", "   inner join produtos_estoque e on (p.acodproduto = e.acodproduto)",
         "   left join fornecedor f on (p.icodforn = f.acodfornecedor)", "   left join marcas m on (p.marca_id = m.id)",
         "  where", condicao, "    and e.setor_id = :setor_id and p.acodempresa = :acodempresa", ")",
         "select first 1 p.*, pu.unidade aunidade from p left join produtos_unidades pu on (p.acodproduto = "
         "pu.acodproduto)",
         // The product's first unit, the one its purchase requests take.
         "order by pu.id"});
    static constexpr const char* kCopiados[] = {"icodforn",         "nestoqatual",   "nestoqatual_disp_vendas",
                                                "nestoquemin",      "nestoquemax",   "areferencia",
                                                "acodbarras",       "acodproduto",   "adescricao",
                                                "cod_ult_forn",     "nome_ult_forn", "data_ult_compra",
                                                "preco_ult_compra", "desc_marca"};
    // The row is read whole before any field changes: the fields' own rules run statements too.
    std::vector<rtl::Variant> valores;
    rtl::Variant unidade;
    {
        db::Statement& st = db::Open(*Database(), *Transaction(), sql,
                                     {{"codigo", rtl::Variant(valor)},
                                      {"setor_id", rtl::Variant(SetorEstoque())},
                                      {"acodempresa", rtl::Variant(CodigoEmpresaAtual())}});
        // With no row the line keeps what it had. If that leaves it without a unit, LinhaAntesPost
        // refuses it.
        if (!st.Fetch()) {
            st.Close();
            return;
        }
        // The values are stored in the order of kCopiados, and the loop below pairs them up by
        // position.
        for (const char* c : kCopiados) valores.push_back(st.Value(c));
        unidade = st.Value("aunidade");
        st.Close();
    }
    // Field values can be set only while the row is being edited, so a line that is merely shown
    // is opened first.
    if (ds.State() == db::dsBrowse) ds.Edit();
    for (std::size_t i = 0; i < std::size(kCopiados); ++i)
        if (db::TField* f = ds.FindField(kCopiados[i])) f->SetValue(valores[i]);
    const double pedida = QtdeSolicitacoesAprovadasEm(valor);
    db::TField& qtde = ds.FieldByName("qtde");
    const double atual = qtde.IsNull() ? 0.0 : qtde.AsFloat();
    // Takes the larger of the two quantities. With 12 approved in the requests, the default of 1
    // becomes 12, while a typed 20 stays 20; without requests pedida is 0 and the quantity does
    // not change.
    qtde.SetValue(rtl::Variant(std::max(pedida, atual)));
    ds.FieldByName("aunidade")
        .SetValue(Nulo(unidade) ? rtl::Variant::Null() : rtl::Variant(rtl::Trim(rtl::VarToStr(unidade))));
}

void TCotacao::CarregarFornecedor(db::TField& campo) {
    // An unknown code is cleared below by writing to the very field whose change brought us here,
    // and the flag stops that write from starting another lookup.
    if (carregandoFornecedor_) return;
    carregandoFornecedor_ = true;
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{carregandoFornecedor_};
    db::TDataSet& ds = campo.DataSet();
    if (campo.IsNull()) return;
    // The supplier's quotation-service login is not read: nothing here uses it.
    db::Statement& st = db::Open(
        *Database(), *Transaction(),
        Linhas({"select ", "f.arazaosocial, f.afantasia, f.afone, coalesce(f.acgc, f.acpf) cpf_cnpj, f.atipo, ",
                "f.aemail, f.cod_pais ", "from fornecedor f ",
                "where f.acodfornecedor = :codigo and f.acodempresa = :acodempresa "}),
        {{"codigo", campo.Value()}, {"acodempresa", rtl::Variant(CodigoEmpresaAtual())}});
    if (!st.Fetch()) {
        st.Close();
        // Clearing the name, document and e-mail with the code leaves nothing of the previous
        // supplier in the row, and BeforePost then refuses the row until a valid supplier is
        // chosen.
        for (const char* c : {"cod_fornecedor", "arazaosocial", "afantasia", "afone", "aemail", "cpf_cnpj"})
            if (db::TField* f = ds.FindField(c)) f->SetValue(rtl::Variant::Null());
        pessoas::MostrarMensagem("Fornecedor não cadastrado!", "Fornecedor", pessoas::TIconeMensagem::Erro);
        return;
    }
    // The row is read whole before any field changes.
    static constexpr const char* kCopiados[] = {"arazaosocial", "afantasia", "aemail", "afone"};
    std::vector<rtl::Variant> valores;
    for (const char* c : kCopiados) valores.push_back(st.Value(c));
    // A supplier whose country code is not 1058 is treated as foreign: its document is set to null
    // below, whatever the supplier's record holds.
    const bool brasil = rtl::Trim(st.AsString(st.ColumnIndex("cod_pais"))) == "1058";
    const bool juridica = Letra(st.AsString(st.ColumnIndex("atipo"))) == "J";
    const rtl::Variant documento = st.Value("cpf_cnpj");
    st.Close();
    auto log = core::GetLogger();
    log->Debug("Carregando dados do participante...");
    if (ds.State() == db::dsBrowse) ds.Edit();
    for (std::size_t i = 0; i < std::size(kCopiados); ++i)
        if (db::TField* f = ds.FindField(kCopiados[i])) f->SetValue(valores[i]);
    if (db::TField* f = ds.FindField("cpf_cnpj")) {
        if (brasil) {
            // The mask shows the punctuation of a CNPJ for a company and of a CPF for anyone else.
            // The 0 in its second part keeps that punctuation out of the stored value.
            f->SetEditMask(juridica ? "##.###.###/####-##;0; " : "###.###.###-##;0; ");
            f->SetValue(documento);
        } else {
            f->SetValue(rtl::Variant::Null());
        }
    }
    log->Debug("Dados do participante carregados com sucesso");
}

// ---- opening ----

bool TCotacao::Abrir(const std::string& where, const rtl::Variant& valor) {
    // The nested datasets are closed first, since they show rows of the quotation that is about to
    // be replaced.
    cdsFornecedores.Close();
    cdsItens.Close();
    bool achou = false;
    {
        // While this is set, the PrepararCampos call made by AfterOpen skips the units, so one
        // opening reads them once.
        abrindo_ = true;
        struct Fim {
            bool& b;
            ~Fim() { b = false; }
        } fim{abrindo_};
        // The company condition is always included, so each opening method sees only the current
        // company's quotations. An empty second condition leaves it as the only filter.
        achou = ReabrirClientePorConsulta(qryDados, cdsDados, {"c.acodempresa = :acodempresa", where}, "", [&] {
            qryDados.ParamByName("acodempresa").SetValue(rtl::Variant(CodigoEmpresaAtual()));
            // A condition such as "c.row_id is null" has no :valor parameter, so a null value must
            // not be bound.
            if (!Nulo(valor)) qryDados.ParamByName("valor").SetValue(valor);
            // The sector is not a column of the quotation, so the link between the queries cannot
            // supply it and it is set by hand.
            qryItens.Params().ParamByName("setor_id").SetValue(rtl::Variant(SetorEstoque()));
        });
    }
    // Stands outside the block above because abrindo_ has to be false again for the units to be
    // read.
    PrepararCampos();
    return achou;
}

// Opens one quotation by its key. A null key loads no stored quotation and leaves the datasets
// open, ready for a new one. Repeated lines and suppliers are taken out before the caller sees the
// rows, and those deletions wait for the next write.
bool TCotacao::Localizar(const rtl::Variant& chave) {
    const bool achou =
        Nulo(chave) ? Abrir("c.row_id is null", chave) : Abrir("c.row_id = :valor", rtl::Variant(chave.AsInteger()));
    RemoverDuplicados();
    return achou && !cdsDados.IsEmpty();
}

// Opens by the number the user sees, not by the key. Repeated rows are left in place here, so a
// caller that minds them calls RemoverDuplicados afterwards.
bool TCotacao::AbrirPorCodigo(std::int32_t codigo) { return Abrir("c.codigo = :valor", rtl::Variant(codigo)); }

// With an empty condition only the company filter remains, so all quotations of the current
// company are loaded.
bool TCotacao::AbrirLista(const std::string&, std::int32_t) { return Abrir("", rtl::Variant()); }

bool TCotacao::Existe(const rtl::Variant& chave) {
    return pessoas::Contar(*Database(), *Transaction(), "select count(*) from cotacao where row_id = :row_id",
                           {{"row_id", rtl::Variant(rtl::VarToStr(chave))}}) > 0;
}

std::string TCotacao::GetStatus() { return cdsDados.FieldByName("status").AsString(); }

// ---- repeated rows ----

void TCotacao::RemoverDuplicados() {
    if (!cdsDados.Active() || cdsDados.IsEmpty()) return;
    // Lets the deletions below pass ExigirSupervisor and keeps AfterPost from adding suppliers
    // meanwhile.
    removendoDuplicados_ = true;
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{removendoDuplicados_};
    auto remover = [](db::TClientDataSet& ds, const char* campo) {
        if (!ds.Active()) return;
        const std::string ordem = ds.IndexFieldNames();
        // Sorting by the field puts equal values next to each other; the previous order is
        // restored at the end.
        ds.SetIndexFieldNames(campo);
        std::set<std::string> vistos;
        ds.First();
        while (!ds.Eof()) {
            const std::string valor = rtl::Trim(ds.FieldByName(campo).AsString());
            if (vistos.count(valor)) {
                // After a deletion the scan starts again with an empty set, so it does not depend
                // on where the cursor lands. With A, A, B the second A goes and the next pass
                // finds A, B. Every restart has one row fewer, so the loop ends.
                ds.Delete();
                vistos.clear();
                ds.First();
                continue;
            }
            vistos.insert(valor);
            ds.Next();
        }
        ds.SetIndexFieldNames(ordem);
        ds.First();
    };
    remover(cdsItens, "acodproduto");
    remover(cdsFornecedores, "cod_fornecedor");
}

// ---- candidate suppliers ----

void TCotacao::IncluirFornecedoresAutomaticos(const std::string& codigoProduto, std::int32_t regra) {
    // Rule 0 turns the automatic suppliers off.
    if (regra == 0 || rtl::Trim(codigoProduto).empty()) return;
    const std::vector<std::int32_t> candidatos =
        FornecedoresAutomaticos(codigoProduto, regra, *Database(), *Transaction());
    if (candidatos.empty()) return;
    // Posting the line at the end runs its AfterPost again; this flag stops that from starting
    // another round.
    incluindoFornecedores_ = true;
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{incluindoFornecedores_};
    // Suppliers already on the line are collected first, so a candidate is never added a second
    // time. A row without a code counts as 0.
    std::set<std::int32_t> existentes;
    if (!cdsFornecedores.IsEmpty()) {
        cdsFornecedores.First();
        while (!cdsFornecedores.Eof()) {
            existentes.insert(Inteiro(cdsFornecedores.FieldByName("cod_fornecedor").Value()));
            cdsFornecedores.Next();
        }
    }
    for (std::int32_t codigo : candidatos) {
        if (existentes.count(codigo)) continue;
        cdsFornecedores.Append();
        // Setting the code runs CarregarFornecedor, which fills in the document and e-mail.
        // BeforePost demands both, so the code must be set before the post.
        cdsFornecedores.FieldByName("cod_fornecedor").SetValue(rtl::Variant(codigo));
        cdsFornecedores.Post();
        existentes.insert(codigo);
    }
    // Adding supplier rows can leave the line itself in edit state, and it is posted so that the
    // caller finds it settled.
    if (cdsItens.State() != db::dsBrowse) cdsItens.Post();
}

// ---- writing ----

std::int32_t TCotacao::NumeroCotacaoDe(std::int32_t cotacaoId) {
    // Reads on the transaction of the batch, so a quotation inserted a moment earlier in the same
    // batch is found too. Gives 0 when the key is unknown.
    return Inteiro(db::ReadValue(*Database(), *Transaction(), "select codigo from cotacao where row_id = :row_id",
                                 {{"row_id", rtl::Variant(cotacaoId)}}));
}

void TCotacao::VincularSolicitacoes(const std::string& produto, std::int32_t numero) {
    // The requests are read whole and the query closed before any is changed, because the changes
    // touch the very status the query selects by. It takes approved requests of the product that
    // belong to no order, or to an order with status 'C'.
    std::vector<std::pair<std::int32_t, std::string>> pedidas;
    {
        db::Statement& st =
            db::Open(*Database(), *Transaction(),
                     Linhas({"select", " sc.id, sc.status, i.pedido_id ", "from ", " solicitacoes_compras sc ",
                             " left join itemspedido_solicitacoes i on (sc.id = i.solicitacao_compra_id)",
                             " left join pedidos p on (i.pedido_id = p.id)", "where ",
                             " sc.codigo_produto = :codigo_produto and ", " sc.status in ('A','P') and ",
                             " sc.status_aprov = 'A' and ", "(i.pedido_id is null or p.status = 'C')"}),
                     {{"codigo_produto", rtl::Variant(produto)}});
        while (st.Fetch()) pedidas.emplace_back(static_cast<std::int32_t>(st.AsInt64(0)), Letra(st.AsString(1)));
        st.Close();
    }
    // The number is padded to nine digits: quotation 42 appears as 000000042.
    const std::string motivo = rtl::Format("Inclusão na cotação No.: %.9d", numero);
    for (const auto& [id, status] : pedidas) {
        // A request still in status 'A' is moved into process. One already in 'P' keeps its status
        // and only gets a history entry naming this quotation.
        if (status == "A")
            TSolicitacoesCompras::ColocarEmProcesso(id, motivo, *Database(), *Transaction());
        else
            TSolicitacoesCompras::GravarHistorico(id, motivo, "P", -1, *Database(), *Transaction());
    }
}

void TCotacao::ReabrirSolicitacoes(const std::string& produto, std::int32_t numero) {
    std::int32_t id = 0;
    std::int64_t registros = 0;
    {
        db::Statement st(
            *Database(), *Transaction(),
            Linhas({"select", " sc.id sc_id, count(*) qtd_reg ", "from ", " cotacao_itens ci ",
                    " inner join cotacao c on (ci.cotacao_id = c.row_id) ",
                    "inner join solicitacoes_compras sc on (ci.acodproduto = sc.codigo_produto) ", "where ",
                    " ci.acodproduto = :acodproduto ", " and c.status in ('A', 'P') ", "group by 1 "}));
        st.SetParam("acodproduto", rtl::Variant(produto));
        st.Open();
        // No row means that no quotation of status A or P holds a requested product with this
        // code, so there is nothing to reopen.
        if (!st.Fetch()) return;
        id = static_cast<std::int32_t>(st.AsInt64(0));
        registros = st.AsInt64(1);
    }
    // Uses the helper of the current batch, so this method may be called only while gravacao_
    // exists.
    TSolicitacoesCompras& sc = gravacao_->solicitacoes;
    if (!sc.Localizar(rtl::Variant(id))) return;
    // The line being removed is still in the table at this point, so a count of 1 means that
    // nothing else holds the request and it goes back to status "A". With a count of 2 the status
    // stays. The history entry below is written in both cases.
    if (registros == 1) {
        sc.cdsDados.Edit();
        sc.SetStatus("A");
        sc.Gravar();
    }
    TSolicitacoesCompras::GravarHistorico(id, rtl::Format("Item removido da cotação No.: %.9d", numero), "", -1,
                                          *Database(), *Transaction());
}

// Does the work that must come before a record's own statement: numbering a new quotation, tying
// requests to a new line, and logging deletions while the rows they refer to can still be read.
void TCotacao::AntesGravarRegistro(db::TDataSet& source, db::TDataSet& delta, db::TUpdateKind kind) {
    if (&source == &qryDados) {
        if (kind == db::ukInsert) {
            // The number is drawn only when the quotation is written and none was given, so one
            // that is cancelled on the screen uses up no number.
            if (Nulo(Atual(delta, "codigo"))) {
                auto seq = TSequencias::CreateComTransacao(*Database(), *Transaction());
                // Set in the delta, so the insert that follows carries the number and the log
                // written after it can read it back.
                delta.FieldByName("codigo").SetNewValue(
                    rtl::Variant(seq->ObterValorSequencia("ult_cotacao", CodigoEmpresaAtual(), 1)));
            }
        } else if (kind == db::ukDelete) {
            GravarLogSistemaNaTransacao(
                rtl::Format("Cotação excluída: N°: %.9d-%s", Inteiro(delta.FieldByName("codigo").OldValue()),
                            rtl::VarToStr(delta.FieldByName("descricao").OldValue())),
                3, *Transaction());
        }
        return;
    }
    if (&source == &qryItens) {
        if (kind == db::ukInsert) {
            // The quotation's number is read from the table, so the quotation must have been
            // written before its lines.
            const std::int32_t numero = NumeroCotacaoDe(Inteiro(Atual(delta, "cotacao_id")));
            VincularSolicitacoes(rtl::Trim(rtl::VarToStr(Atual(delta, "acodproduto"))), numero);
        } else if (kind == db::ukDelete) {
            // A deleted record has no new values, so everything about it is read from the old
            // ones.
            const std::int32_t numero = NumeroCotacaoDe(Inteiro(delta.FieldByName("cotacao_id").OldValue()));
            const std::string produto = rtl::Trim(rtl::VarToStr(delta.FieldByName("acodproduto").OldValue()));
            GravarLogSistemaNaTransacao(
                rtl::Format("Item da cotação N°: %.9d, excluído. Item: %s-%s", numero, produto,
                            rtl::Trim(rtl::VarToStr(delta.FieldByName("adescricao").OldValue()))),
                3, *Transaction());
            // Must come before the line is deleted, because ReabrirSolicitacoes counts this line
            // too.
            ReabrirSolicitacoes(produto, numero);
        }
        return;
    }
    if (&source == &qryFornecedores && kind == db::ukDelete) {
        // The supplier row knows only its line, so the number is found through the line and its
        // quotation. If they are no longer found, the entry shows the number as zeros.
        const rtl::Variant numero =
            pessoas::Valor(*Database(), *Transaction(),
                           "select c.codigo from cotacao_itens ci inner join cotacao c on (ci.cotacao_id = c.row_id) "
                           "where ci.row_id = :row_id",
                           {{"row_id", delta.FieldByName("cotacao_item_id").OldValue()}});
        GravarLogSistemaNaTransacao(
            rtl::Format("Fornecedor da cotação N°: %.9d, excluído. Fornecedor: %.6d-%s", Inteiro(numero),
                        Inteiro(delta.FieldByName("cod_fornecedor").OldValue()),
                        rtl::Trim(rtl::VarToStr(delta.FieldByName("afantasia").OldValue()))),
            3, *Transaction());
    }
}

void TCotacao::AposGravarRegistro(db::TDataSet& source, db::TDataSet& delta, db::TUpdateKind kind) {
    GravarLog(source, delta, kind);
}

// Builds the entry for one written record and stores it through RegistrarLog. New rows are
// described by their new values and deleted ones by their old values, since those are the only
// ones they have.
void TCotacao::GravarLog(db::TDataSet& source, db::TDataSet& delta, db::TUpdateKind kind) {
    TEntradaLogCotacao& e = gravacao_->entrada;
    // One entry object serves the whole batch, so without this the fields of the previous record
    // would appear in the next one.
    e.Limpar();
    db::Database& banco = *Database();
    db::Transaction& tx = *Transaction();
    if (&source == &qryDados) {
        if (kind == db::ukInsert) {
            e.Inteiro("cotacao_id", Atual(delta, "row_id"));
            e.Texto("status", Atual(delta, "status"));
            e.Inteiro("num_cotacao", Atual(delta, "codigo"));
            e.Texto("descricao", Atual(delta, "descricao"));
            e.DataHora("datahora", Atual(delta, "datahora"));
            e.DataHora("data_termino", Atual(delta, "data_termino"));
            RegistrarLog("COTACAO", 'I');
        } else if (kind == db::ukModify) {
            e.Inteiro("cotacao_id", delta.FieldByName("row_id").OldValue());
            e.Inteiro("num_cotacao", Atual(delta, "codigo"));
            // A change of status is logged under its own name and with the status only; the
            // description and dates go into an entry only when the status did not change.
            if (Alterou(delta, "status")) {
                e.Texto("status", Atual(delta, "status"));
                RegistrarLog("COTACAO_STATUS", 'U');
            } else {
                e.Texto("descricao", Atual(delta, "descricao"));
                e.DataHora("datahora", Atual(delta, "datahora"));
                e.DataHora("data_termino", Atual(delta, "data_termino"));
                RegistrarLog("COTACAO", 'U');
            }
        } else {
            e.Inteiro("cotacao_id", delta.FieldByName("row_id").OldValue());
            e.Inteiro("num_cotacao", delta.FieldByName("codigo").OldValue());
            RegistrarLog("COTACAO", 'D');
            // A deletion goes to the system's event log as well, with the current user, in
            // addition to the quotation log.
            gravacao_->logger.LogEventCurrentUser(
                3, rtl::Format("Cotação excluída: %.9d-%s", Inteiro(delta.FieldByName("codigo").OldValue()),
                               rtl::VarToStr(delta.FieldByName("descricao").OldValue())));
        }
        return;
    }
    if (&source == &qryItens) {
        // An edited line is logged only when its quantity changed; a new note alone leaves no
        // entry.
        if (kind == db::ukModify && !Alterou(delta, "qtde")) return;
        const bool novo = kind == db::ukInsert;
        // For an edited line this gives the old value; what has to show the new one, such as the
        // quantity, asks Atual directly.
        auto valor = [&](const char* c) { return novo ? Atual(delta, c) : delta.FieldByName(c).OldValue(); };
        const rtl::Variant cotacaoId = novo ? Atual(delta, "cotacao_id") : delta.FieldByName("cotacao_id").OldValue();
        e.Inteiro("cotacao_item_id", valor("row_id"));
        e.Inteiro("cotacao_id", cotacaoId);
        e.Inteiro("num_cotacao", rtl::Variant(NumeroCotacaoDe(Inteiro(cotacaoId))));
        e.Texto(
            "num_item",
            rtl::Variant(std::to_string(Inteiro(kind == db::ukModify ? Atual(delta, "num_item") : valor("num_item")))));
        if (kind == db::ukDelete) {
            RegistrarLog("COTACAO_ITENS", 'D');
            gravacao_->logger.LogEventCurrentUser(
                3, rtl::Format("Item da cotação excluído: %s-%s",
                               rtl::VarToStr(delta.FieldByName("acodproduto").OldValue()),
                               rtl::VarToStr(delta.FieldByName("adescricao").OldValue())));
            return;
        }
        e.Texto("acodproduto", valor("acodproduto"));
        if (novo) {
            e.Quantidade("qtde", Atual(delta, "qtde"));
            e.Texto("aunidade", Atual(delta, "aunidade"), true);
            e.Texto("aobservacao", Atual(delta, "aobservacao"), true);
            RegistrarLog("COTACAO_ITENS", 'I');
        } else {
            e.Quantidade("qtde", Atual(delta, "qtde"));
            e.Texto("aunidade", delta.FieldByName("aunidade").OldValue(), true);
            RegistrarLog("COTACAO_ITENS", 'U');
        }
        return;
    }
    // Adding and deleting a supplier are logged; a change to its row is not.
    if (&source == &qryFornecedores && kind != db::ukModify) {
        const bool novo = kind == db::ukInsert;
        const rtl::Variant itemId =
            novo ? Atual(delta, "cotacao_item_id") : delta.FieldByName("cotacao_item_id").OldValue();
        db::Statement& st =
            db::Open(banco, tx,
                     "select c.row_id, c.codigo, ci.num_item from cotacao_itens ci inner join cotacao c "
                     "on (ci.cotacao_id = c.row_id) where ci.row_id = :row_id",
                     {{"row_id", itemId}});
        // These stay null when the line is no longer found, and the entry is then written without
        // the quotation's data.
        rtl::Variant cotacaoId = rtl::Variant::Null(), numero = rtl::Variant::Null(), item = rtl::Variant::Null();
        if (st.Fetch()) {
            cotacaoId = st.Value(0);
            numero = st.Value(1);
            item = st.Value(2);
        }
        st.Close();
        e.Inteiro("cotacao_forn_id", novo ? Atual(delta, "row_id") : delta.FieldByName("row_id").OldValue());
        e.Inteiro("cotacao_id", cotacaoId);
        e.Inteiro("cotacao_item_id", itemId);
        e.Inteiro("num_cotacao", numero);
        e.Texto("num_item", Nulo(item) ? item : rtl::Variant(std::to_string(item.AsInteger())));
        e.Texto("acgc", novo ? Atual(delta, "cpf_cnpj") : delta.FieldByName("cpf_cnpj").OldValue());
        RegistrarLog("COTACAO_FORN", novo ? 'I' : 'D');
    }
}

// Sends all pending changes as one unit: either every record is written or none. Returns true when
// there was nothing to send and false when the database refused a record. It never commits, so the
// caller decides the fate of the transaction.
bool TCotacao::GravarPendentes() {
    if (!cdsDados.Active() || cdsDados.ChangeCount() == 0) return true;
    // The savepoint limits the undoing to this batch; what the caller did earlier in the same
    // transaction survives a failure here.
    Comando(std::string("savepoint ") + kSavepoint).Execute();
    int erros = 0;
    try {
        // The 0 allows no errors at all, so the first refused record stops the batch.
        erros = cdsDados.ApplyUpdates(0);
    } catch (...) {
        // An exception can leave ApplyUpdates before AfterApplyUpdates runs, so the helpers of the
        // batch are freed here too.
        gravacao_.reset();
        Comando(std::string("rollback to savepoint ") + kSavepoint).Execute();
        throw;
    }
    gravacao_.reset();
    if (erros != 0) {
        Comando(std::string("rollback to savepoint ") + kSavepoint).Execute();
        return false;
    }
    // Released only after success. The word "only" limits the release to this savepoint; without
    // it Firebird would also release those set after it.
    Comando(std::string("release savepoint ") + kSavepoint + " only").Execute();
    return true;
}

// Keeps one prepared statement per SQL text, so the savepoint and log commands are not built again
// for every record. Old parameters are cleared, and the caller must set all of them. The object
// belongs to the cache, and two callers using the same text share it.
db::Statement& TCotacao::Comando(const std::string& sql) {
    auto& st = comandos_[sql];
    if (!st) st = std::make_unique<db::Statement>(*Database(), *Transaction(), sql);
    st->ClearParams();
    return *st;
}

// The whole entry travels as one JSON parameter, so the caller has to fill gravacao_->entrada
// first.
void TCotacao::RegistrarLog(const std::string& tabela, char operacao) {
    db::Statement& st = Comando(SQLLogCotacao(tabela, operacao));
    st.SetParam("json", rtl::Variant(gravacao_->entrada.Json()));
    st.Execute();
}

// Posts the open edits from the inside out, so that supplier and line are part of the quotation
// when it is sent. A refused record has already been shown by OnUpdateError, so the abort is
// silent.
void TCotacao::Gravar() {
    if (cdsFornecedores.Active() && cdsFornecedores.State() != db::dsBrowse) cdsFornecedores.Post();
    if (cdsItens.Active() && cdsItens.State() != db::dsBrowse) cdsItens.Post();
    if (cdsDados.Active() && cdsDados.State() != db::dsBrowse) cdsDados.Post();
    if (!GravarPendentes()) rtl::Abort();
}

void TCotacao::AlterarStatus(const std::string& status) {
    // Taken before the reloading below, which replaces the current row.
    const rtl::Variant id = cdsDados.FieldByName("row_id").Value();
    // Reloading would throw away unsaved edits, so it happens only when there are none. Pending
    // edits are written together with the new status.
    if (cdsDados.ChangeCount() == 0) Localizar(id);
    cdsDados.Edit();
    cdsDados.FieldByName("status").SetAsString(status);
    cdsDados.Post();
    core::GetLogger()->Debug("Alterado o status da cotação p/ \"" + status + "\"");
    bool gravou = false;
    try {
        // Failures of both kinds, a false result and an exception, end in the one error below,
        // which names the operation instead of the cause.
        gravou = GravarPendentes();
    } catch (const std::exception&) {
        gravou = false;
    }
    if (!gravou) throw core::EOperacaoInvalida("Ocorreu um erro ao tentar atualizar o status da cotação");
    // Reads the quotation again, so the screen shows what the database now holds.
    Localizar(id);
}

void TCotacao::TravarEmpresa() {
    // One row per company; a station that finds it locked waits for the other
    // station's commit (the statement alone fails, the transaction goes on).
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // At least one attempt is made, because the time limit is tested only after a failure. Once 30
    // seconds have passed, the last conflict is thrown to the caller.
    for (;;) {
        try {
            // The row stays locked until the caller's transaction ends, so the automatic additions
            // of one company follow one another and cannot both start a new quotation.
            db::Statement& st = Comando(
                "update or insert into cotacao_trava (acodempresa, dh_ult_uso) "
                "values (:acodempresa, current_timestamp) matching (acodempresa)");
            st.SetParam("acodempresa", rtl::Variant(CodigoEmpresaAtual()));
            st.Execute();
            return;
        } catch (const db::EDatabaseError& e) {
            // Only the other station's lock (or its first insert of the row)
            // is waited for; any other error comes through at once.
            if (!(e.IsUpdateConflict() || e.IsUniqueViolation()) || std::chrono::steady_clock::now() > limite) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

// Adds a requested product to the company's open quotation, or to a new one, without a user at the
// screen. It commits or rolls back the whole transaction, so work the caller left pending in it
// shares the outcome.
void TCotacao::IncluirItemCotacaoAutomatica(const std::string& codigoProduto, const std::string& solicitador,
                                            const std::string& observacao, double qtde, const std::string& unidade) {
    // A cheap test before the lock: a product already quoted leaves at once, with nothing changed
    // and nothing committed.
    if (ProdutoEmCotacaoAberta(codigoProduto, *Database(), *Transaction())) return;
    try {
        TravarEmpresa();
        // Another station may have added it while this one waited.
        if (!ProdutoEmCotacaoAberta(codigoProduto, *Database(), *Transaction())) {
            const std::int32_t n = ObterCotacaoAberta(*Database(), *Transaction());
            if (n < 1) {
                // No quotation has the number -1, so this opens the datasets without a row, and
                // Insert has something to work on.
                AbrirPorCodigo(-1);
                cdsDados.Insert();
                const rtl::TDateTime agora = rtl::Now();
                const int dias = config_.diasValidadeCotacao;
                cdsDados.FieldByName("descricao").SetAsString("COTAÇÃO INICIADA AUTOMATICAMENTE");
                cdsDados.FieldByName("datahora").SetValue(rtl::Variant::FromDate(agora));
                cdsDados.FieldByName("data_termino").SetValue(rtl::Variant::FromDate(agora + dias));
                cdsDados.FieldByName("status").SetAsString("A");
                cdsDados.FieldByName("acodempresa").SetAsString(CodigoEmpresaAtual());
                // The new quotation is posted before any line is added, so the line has a parent
                // row to belong to.
                cdsDados.Post();
            } else {
                AbrirPorCodigo(n);
                RemoverDuplicados();
            }

            // Made at the first use and kept, so a run over many requests does not build it again
            // for each product.
            if (!produtos_) produtos_ = std::make_unique<TBaseProdutos>(Database(), Transaction(), false, false);
            TBaseProdutos& produtos = *produtos_;
            if (!produtos.AbrirPorCodigo(codigoProduto))
                throw core::ERecNotFoundError(rtl::Format(
                    "Não é possível incluir item para na cotação. Produto não cadastrado: %s", codigoProduto));
            if (!produtos.ControlaEstoque())
                throw core::ERecNotFoundError(
                    rtl::Format("O item informado não pode ser adicionado à cotação, pois não é uma mercadoria. "
                                "Código do produto: %s",
                                codigoProduto));

            if (!cdsItens.IsEmpty() && cdsItens.Locate("acodproduto", rtl::Variant(codigoProduto)))
                cdsItens.Edit();
            else
                cdsItens.Append();
            // Setting the code runs CarregarDadosProduto, which fills in the unit and proposes a
            // quantity. It therefore comes before the unit is read below, and the quantity is set
            // last.
            cdsItens.FieldByName("acodproduto").SetAsString(codigoProduto);
            cdsItens.FieldByName("solicitador").SetAsString(solicitador);
            cdsItens.FieldByName("aobservacao").SetAsString(observacao);
            // The line asks for the goods requested, in its own unit (a line
            // without a unit is refused when it is posted).
            const std::string unidadeLinha = rtl::Trim(cdsItens.FieldByName("aunidade").AsString());
            // When the request or the line names no unit there is nothing to convert between, and
            // the quantity is taken as it is.
            const double qtdeLinha =
                rtl::Trim(unidade).empty() || unidadeLinha.empty()
                    ? qtde
                    : QtdeNaUnidade(codigoProduto, qtde, unidade, unidadeLinha, *Database(), *Transaction());
            cdsItens.FieldByName("qtde").SetValue(rtl::Variant(qtdeLinha));
            // For a new line this post also adds the candidate suppliers through AfterPost, which
            // may open the line for editing again; hence the second post.
            cdsItens.Post();
            if (cdsItens.State() != db::dsBrowse) cdsItens.Post();
            if (cdsDados.State() != db::dsBrowse) cdsDados.Post();
            if (!GravarPendentes()) rtl::Abort();
        }
        // Read before the commit, and 0 when this call opened no quotation because another station
        // had added the product first.
        const std::int32_t numero =
            cdsDados.Active() && !cdsDados.IsEmpty() ? Inteiro(cdsDados.FieldByName("codigo").Value()) : 0;
        // Makes the addition permanent and frees the company's row for the stations waiting in
        // TravarEmpresa. It is reached also when nothing was added, so the lock is not kept.
        Transaction()->CommitRetaining();
        // Reloaded so that the datasets hold the stored rows.
        if (numero > 0) AbrirPorCodigo(numero);
    } catch (const rtl::EAbort&) {
        // The rollback undoes the quotation and the line and frees the company's lock; the
        // datasets are then cleared so that a later save does not send the failed rows again.
        Transaction()->RollbackRetaining();
        DescartarPendentes();
        // An abort shows no text of its own, so when the database gave a reason it is raised as an
        // ordinary exception the caller can report.
        if (!ultimoErro_.empty()) throw rtl::Exception(ultimoErro_);
        throw;
    } catch (...) {
        Transaction()->RollbackRetaining();
        DescartarPendentes();
        throw;
    }
}

// Cancels the open edits from the inside out and then drops the posted changes that were not sent.
// Errors are swallowed because this runs while another exception is being handled, and that one
// must reach the caller.
void TCotacao::DescartarPendentes() {
    try {
        if (cdsFornecedores.Active() && cdsFornecedores.State() != db::dsBrowse) cdsFornecedores.Cancel();
        if (cdsItens.Active() && cdsItens.State() != db::dsBrowse) cdsItens.Cancel();
        if (cdsDados.Active() && cdsDados.State() != db::dsBrowse) cdsDados.Cancel();
        if (cdsDados.Active()) cdsDados.CancelUpdates();
    } catch (...) {
    }
}

// ---- queries ----

std::string TCotacao::UnidadeCompra(const std::string& codigoProduto, db::Database& banco, db::Transaction& transacao) {
    // The lowest pu.id wins, the same choice CarregarDadosProduto makes for a line, so both name
    // the same unit. A product without units gives the empty text.
    const rtl::Variant v = db::ReadValue(
        banco, transacao,
        "select first 1 pu.unidade from produtos_unidades pu where pu.acodproduto = :acodproduto order by pu.id",
        {{"acodproduto", rtl::Variant(codigoProduto)}});
    return Nulo(v) ? std::string() : rtl::Trim(rtl::VarToStr(v));
}

double TCotacao::QtdeNaUnidade(const std::string& codigoProduto, double qtde, const std::string& unidadeDe,
                               const std::string& unidadePara, db::Database& banco, db::Transaction& transacao) {
    // Converts through the product's own unit: the factor of the source unit multiplies and that
    // of the target unit divides. It raises an error when a factor is missing or the result is not
    // exact to three decimals, and never rounds a request silently.
    const std::string de = Letra(unidadeDe), para = Letra(unidadePara);
    // The same unit needs no factor and no query, so it works even for a product without units on
    // record.
    if (de == para) return qtde;
    // Starts as the bare code and is replaced by the full label when the product is found, so the
    // errors below can always name it.
    std::string produto = codigoProduto, unidadePropria;
    {
        db::Statement& st = db::Open(banco, transacao,
                                     "select p.acodproduto, p.areferencia, p.adescricao, p.aunidade from produtos p "
                                     "where p.acodproduto = :acodproduto",
                                     {{"acodproduto", rtl::Variant(codigoProduto)}});
        if (st.Fetch()) {
            auto texto = [&st](int c) { return st.IsNull(c) ? std::string() : rtl::Trim(st.AsString(c)); };
            produto = rtl::Format("Produto: %s (%s) - %s", texto(0), texto(1), texto(2));
            unidadePropria = Letra(texto(3));
        }
        st.Close();
    }
    // How many of the product's own unit one of the unit holds.
    auto fator = [&](const std::string& u) -> std::optional<double> {
        const rtl::Variant v =
            db::ReadValue(banco, transacao,
                          "select first 1 pu.fator_conv from produtos_unidades pu where "
                          "pu.acodproduto = :acodproduto and upper(trim(pu.unidade)) = :unidade "
                          "order by pu.id",
                          {{"acodproduto", rtl::Variant(codigoProduto)}, {"unidade", rtl::Variant(u)}});
        // Only a factor above zero is usable, since the target's factor is a divisor. The
        // product's own unit counts as 1 when no factor is stored, but a stored zero or negative
        // one is refused even for that unit.
        if (!Nulo(v) && v.AsDouble() > 0) return v.AsDouble();
        if (Nulo(v) && u == unidadePropria) return 1.0;
        return std::nullopt;
    };
    const std::optional<double> fatorDe = fator(de), fatorPara = fator(para);
    // The source unit is tested before the target, so the message names the first one that lacks a
    // factor.
    for (const auto& [f, u] : {std::pair{fatorDe, de}, std::pair{fatorPara, para}})
        if (!f)
            throw core::EValidationError(rtl::Format(
                "%s\r\nDetalhes: A unidade %s não tem fator de conversão no cadastro do produto; a quantidade "
                "solicitada em %s não pode ser pedida em %s na cotação.",
                produto, u, de, para));
    // Works in thousandths, the smallest step accepted. Five boxes of 12 asked for in single units
    // give 5 * 12 / 1 * 1000 = 60000, which is 60.
    const long double milesimos = static_cast<long double>(qtde) * *fatorDe / *fatorPara * 1000.0L;
    const long double inteiros = std::round(milesimos);
    // The tolerance absorbs only floating-point noise. With a box of 12, 6 units give 500
    // thousandths and pass as 0.5 box, while 10 units give 833.333, are 0.333 away from a whole
    // number and are refused.
    if (std::fabs(milesimos - inteiros) > 1e-6L * std::max(1.0L, std::fabs(milesimos)))
        throw core::EValidationError(rtl::Format(
            "%s\r\nDetalhes: A cotação pede o produto em %s (fator %s): a quantidade solicitada, %s %s (fator %s), "
            "não corresponde a uma quantidade exata de %s. Informe a quantidade em %s.",
            produto, para, rtl::FormatFloat("0.###", *fatorPara), rtl::FormatFloat("0.###", qtde), de,
            rtl::FormatFloat("0.###", *fatorDe), para, para));
    return static_cast<double>(inteiros / 1000.0L);
}

double TCotacao::QtdeSolicitacoesAprovadasEm(const std::string& codigoProduto) {
    return QtdeSolicitacoesAprovadas(codigoProduto, *Database(), *Transaction());
}

std::int32_t TCotacao::ObterCotacaoAberta(db::Database& banco, db::Transaction& transacao) {
    // Only the current company's quotations: the number found is opened
    // within that company afterwards.
    const rtl::Variant v =
        db::ReadValue(banco, transacao,
                      Linhas({"select first 1 c.codigo", "from cotacao c ", "where c.status in ('A','E') ",
                              "and c.acodempresa = :acodempresa ", "order by c.codigo"}),
                      {{"acodempresa", rtl::Variant(CodigoEmpresaAtual())}});
    // 0 stands for "none", and IncluirItemCotacaoAutomatica starts a new quotation for any number
    // below 1. Where several are open, the lowest number is taken.
    if (Nulo(v)) return 0;
    return static_cast<std::int32_t>(v.AsInt64());
}

bool TCotacao::ProdutoEmCotacaoAberta(const std::string& codigoProduto, db::Database& banco,
                                      db::Transaction& transacao) {
    // Uses the same two statuses, A and E, as ObterCotacaoAberta, so both methods agree on what an
    // open quotation is.
    const rtl::Variant v = db::ReadValue(
        banco, transacao,
        Linhas({"select count(*) from cotacao c ", " inner join cotacao_itens ci on (c.row_id = ci.cotacao_id) ",
                " where c.status in ('A','E') ", " and ci.acodproduto = :acodproduto"}),
        {{"acodproduto", rtl::Variant(codigoProduto)}});
    return !Nulo(v) && v.AsInt64() > 0;
}

double TCotacao::QtdeSolicitacoesAprovadas(const std::string& codigoProduto, db::Database& banco,
                                           db::Transaction& transacao) {
    // Requests count only when both status and status_aprov are 'A', so those already in status
    // 'P' are not asked for a second time.
    const rtl::Variant v = db::ReadValue(
        banco, transacao,
        Linhas({"select ", "sum(sc.qtde) qtde ", "from solicitacoes_compras sc ",
                "where sc.codigo_produto = :codigo_produto and", "sc.status = 'A' and ", "sc.status_aprov = 'A' "}),
        {{"codigo_produto", rtl::Variant(codigoProduto)}});
    // The sum over no rows is null, which is returned as 0 so that the caller can compare it with
    // the line's quantity.
    if (Nulo(v)) return 0;
    return v.AsDouble();
}

// Gives the query for one rule. Each returns a single column of supplier codes, takes only
// :acodproduto, and keeps suppliers that have both acgc and aemail. Rule 1 uses the product's
// icodforn, 2 its supplier table, 4 its class and 6 its brand; 3, 5 and 7 join the supplier of
// rule 1 with those of 2, 4 and 6.
std::string TCotacao::SQLFornecedoresAutomaticos(std::int32_t regra) {
    switch (regra) {
        case 1:
            return Linhas({"select", " icodforn acodfornecedor", "from", " produtos p",
                           " inner join fornecedor f on (p.icodforn = f.acodfornecedor)",
                           "where acodproduto = :acodproduto and f.acgc is not null and f.aemail is not null"});
        case 2:
            return Linhas({"select", " pf.acodfornecedor", "from", " produtos p",
                           " inner join produtos_fornecedores pf on (p.acodproduto = pf.acodproduto)",
                           " inner join fornecedor f on (pf.acodfornecedor = f.acodfornecedor)",
                           "where p.acodproduto = :acodproduto and f.acgc is not null and f.aemail is not null"});
        case 3:
            // The union can bring the same supplier from both halves, and the second half does not
            // test the document or e-mail. kFinalUniao does both jobs: it filters and keeps each
            // code once.
            return Linhas({"with forn as", "  (select", "   p.icodforn acodfornecedor", "  from", "   produtos p",
                           "   inner join fornecedor f on (p.icodforn = f.acodfornecedor)",
                           "   where acodproduto = :acodproduto and f.acgc is not null and f.aemail is not null",
                           "  union", "  select", "   pf.acodfornecedor", "  from", "   produtos p",
                           "   inner join produtos_fornecedores pf on (p.acodproduto = pf.acodproduto)",
                           "  where p.acodproduto = :acodproduto ", "  )", kFinalUniao});
        case 4:
            return Linhas({"select", " fc.fornecedor_id acodfornecedor", "from", " produtos p",
                           " inner join fornecedores_classes fc on (p.aclasse = fc.classe_id)",
                           " inner join fornecedor f on (fc.fornecedor_id = f.acodfornecedor)",
                           "where p.acodproduto = :acodproduto and f.acgc is not null and f.aemail is not null"});
        case 5:
            // Neither half is filtered here, so the conditions rest wholly on kFinalUniao; the
            // same holds for rule 7.
            return Linhas({"with forn as", "  (select", "   p.icodforn acodfornecedor", "  from", "   produtos p",
                           "  where p.acodproduto = :acodproduto", "  union", "  select",
                           "   f.fornecedor_id acodfornecedor", "  from", "   produtos p",
                           "   inner join fornecedores_classes f on (p.aclasse = f.classe_id)",
                           "  where p.acodproduto = :acodproduto", "  )", kFinalUniao});
        case 6:
            return Linhas({"select", " mf.cod_fornecedor acodfornecedor", "from", " produtos p",
                           " inner join marcas_fornecedores mf on (p.marca_id = mf.marca_id)",
                           " inner join fornecedor f on (mf.cod_fornecedor = f.acodfornecedor)",
                           "where p.acodproduto = :acodproduto and f.acgc is not null and f.aemail is not null"});
        case 7:
            return Linhas({"with forn as", "  (select", "   p.icodforn acodfornecedor", "  from", "   produtos p",
                           "  where p.acodproduto = :acodproduto", "  union", "  select", "   mf.cod_fornecedor",
                           "  from", "   produtos p",
                           "   inner join marcas_fornecedores mf on (p.marca_id = mf.marca_id)",
                           "  where p.acodproduto = :acodproduto", "  )", kFinalUniao});
        default:
            // An unknown rule gives an empty text, which FornecedoresAutomaticos takes as no
            // candidates and not as an error.
            return {};
    }
}

std::vector<std::int32_t> TCotacao::FornecedoresAutomaticos(const std::string& codigoProduto, std::int32_t regra,
                                                            db::Database& banco, db::Transaction& transacao) {
    // Stays empty for an unknown rule or a blank product code, and no query is run in either case.
    std::vector<std::int32_t> out;
    const std::string sql = SQLFornecedoresAutomaticos(regra);
    if (sql.empty() || rtl::Trim(codigoProduto).empty()) return out;
    db::Statement& st = db::Open(banco, transacao, sql, {{"acodproduto", rtl::Variant(codigoProduto)}});
    while (st.Fetch()) {
        if (st.IsNull(0)) continue;
        const auto codigo = static_cast<std::int32_t>(st.AsInt64(0));
        // The queries of rules 2, 4 and 6 have no distinct, so a supplier listed twice is dropped
        // here. The order in which the query returned the codes is kept.
        if (std::find(out.begin(), out.end(), codigo) == out.end()) out.push_back(codigo);
    }
    st.Close();
    return out;
}

}  // namespace brevanto
