/*
 * Manages the CONTAS_CONTABEIS table: opens accounts for editing through a client data set, guards
 * their deletion, and finds or creates accounts for other code through static methods. Montar
 * wires the data path, so edits in cdsDados travel through dspDados to the table, and a new row
 * gets its ROW_ID on the way. Lookups by CICC go through BuscarCicc, which fills one map shared by
 * the process under one mutex. ContaFornecedor and ContaCliente use it to find the mother account
 * before they build the child account's code. A cached entry stays until LimparCacheCicc runs, so
 * a change to a cached account needs that call.
 */
#include "dmContasContabeis.h"

#include <map>
#include <mutex>

#include "db/Field.h"
#include "db/Firebird.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uSqlLiteral.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uPessoasAmbiente.h"

namespace brevanto {

namespace {

struct TCicc {
    std::int32_t id = 0;
    std::string codigo;
};

std::mutex& MutexCache() {
    static std::mutex m;
    return m;
}

std::map<std::string, TCicc>& Cache() {
    static std::map<std::string, TCicc> cache;
    return cache;
}

TCicc BuscarCicc(const std::string& cicc, db::Database& database, db::Transaction& transaction) {
    {
        // The lock covers the map lookup and is released before the SQL runs, so a slow query does
        // not hold up other threads. Two threads that miss on the same code both query, and the
        // later store replaces the earlier one.
        std::lock_guard<std::mutex> lock(MutexCache());
        auto it = Cache().find(cicc);
        if (it != Cache().end()) return it->second;
    }
    db::Statement st(database, transaction,
                     "select row_id, codigo from contas_contabeis where codigo_cicc = :codigo_cicc");
    st.SetParam("codigo_cicc", rtl::Variant(rtl::Trim(cicc)));
    st.Open();
    if (!st.Fetch()) {
        st.Close();
        // A code that is not found leaves no cache entry, so the next call queries again and can
        // succeed once the chart has been updated.
        throw core::ERecNotFoundError(
            rtl::Format("Conta correspondente ao CICC %s não foi localizada. Por favor atualize o plano de contas e "
                        "tente novamente",
                        cicc));
    }
    TCicc achado{st.AsInteger(0), st.AsString(1)};
    st.Close();
    std::lock_guard<std::mutex> lock(MutexCache());
    Cache()[cicc] = achado;
    return achado;
}

// Finds or creates the account of one participant under the mother account of `cicc`. The code is
// the mother's code plus the number padded to at least seven digits: under a mother coded 1.1.02,
// number 42 gives 1.1.02.0000042, and the name format "C-%.7d" gives C-0000042. The insert runs in
// the caller's transaction, so the new account lasts only if the caller commits.
std::int32_t ContaParticipante(db::Database& database, db::Transaction& transaction, const char* cicc,
                               const char* formatoNome, const char* tipo, std::int32_t codigo) {
    const TCicc mae = BuscarCicc(cicc, database, transaction);
    const std::string conta = rtl::Format("%s.%.7d", mae.codigo, codigo);
    const rtl::Variant existente = pessoas::Valor(
        database, transaction, rtl::Format("select row_id from %s where codigo = :codigo", "CONTAS_CONTABEIS"),
        {{"codigo", rtl::Variant(conta)}});
    // An account that already has this code is returned as it stands; its name, type and mother
    // are not brought up to date.
    if (!existente.IsNull()) return existente.AsInteger();
    const rtl::Variant novo =
        pessoas::Valor(database, transaction,
                       rtl::Format("insert into %s", "CONTAS_CONTABEIS") +
                           "\r\n(codigo, nome, dt_abertura, tipo, classificacao, conta_mae_id, sistema, invisivel)\r\n"
                           "values\r\n"
                           "(:codigo, :nome, current_date, :tipo, 'A', :conta_mae_id, 'T', 'T') returning row_id",
                       {{"codigo", rtl::Variant(conta)},
                        {"nome", rtl::Variant(rtl::Format(formatoNome, codigo))},
                        {"tipo", rtl::Variant(tipo)},
                        {"conta_mae_id", rtl::Variant(mae.id)}});
    return novo.AsInteger();
}

}  // namespace

TContasContabeis::TContasContabeis(db::Database* database, db::Transaction* transaction)
    : TDataSetBizObj(database, transaction), cdsDados("cdsDados") {
    Montar();
}

TContasContabeis::~TContasContabeis() {
    // An exception that leaves a destructor ends the program, so a failure while closing is
    // dropped here.
    try {
        cdsDados.Close();
    } catch (...) {
    }
}

void TContasContabeis::Montar() {
    qryDados.SelectList = "*";
    qryDados.FromClause = "contas_contabeis";
    cdsDados.SetProvider(&dspDados);
    pessoas::InstalarErroAplicacao(cdsDados);
    dspDados.OnGetTableName = [](db::TDataSetProvider&, db::TDataSet&, std::string& tabela) {
        tabela = "CONTAS_CONTABEIS";
    };
    dspDados.OnUpdateData = [](db::TDataSetProvider&, db::TDataSet& delta) {
        // ROW_ID is marked as key and as part of the WHERE, so that updates and deletes find their
        // row by it.
        if (db::TField* f = delta.FindField("ROW_ID"))
            f->SetProviderFlags(db::pfInUpdate | db::pfInWhere | db::pfInKey);
    };
    dspDados.BeforeUpdateRecord = [this](db::TDataSetProvider& p, db::TDataSet& src, db::TDataSet& delta,
                                         db::TUpdateKind kind, bool& applied) {
        // The inherited handler runs first, for inserts, updates and deletes alike; the id step
        // below is for inserts.
        dspDadosBeforeUpdateRecord(p, src, delta, kind, applied);
        if (kind != db::ukInsert) return;
        db::TField& id = delta.FieldByName("ROW_ID");
        const rtl::Variant v = id.NewValue();
        // An id the caller has already set is kept; the generator is used when the field is null
        // or empty.
        if (v.IsNull() || v.IsEmpty())
            id.SetNewValue(rtl::Variant(db::GenId(*Database(), *Transaction(), "GEN_CONTAS_CTB_ID", 1)));
    };
    // Throwing before the delete keeps the row in cdsDados. Child accounts are checked first, so
    // an account with both children and entries reports the children.
    cdsDados.BeforeDelete = [this](db::TDataSet&) {
        if (TemContasFilhas()) throw core::EOperacaoInvalida("Não será possível exluir. Há contas filhas desta conta");
        if (TemLancamentos())
            throw core::EOperacaoInvalida("Não é possível exluir. Há lançamentos feitos para esta conta");
    };
}

bool TContasContabeis::Localizar(const rtl::Variant& chave) {
    return ReabrirClientePorConsulta(qryDados, cdsDados, {"codigo = " + core::QuotedSqlStr(rtl::VarToStr(chave))}, "");
}

bool TContasContabeis::AbrirLista(const std::string&, std::int32_t) {
    return ReabrirClientePorConsulta(qryDados, cdsDados, {}, "");
}

bool TContasContabeis::Existe(const rtl::Variant& chave) {
    // Matches on row_id, whereas Localizar matches on codigo, so the two methods take different
    // keys.
    return pessoas::Contar(
               *Database(), *Transaction(),
               "select count(*) from contas_contabeis where row_id = " + core::QuotedSqlStr(rtl::VarToStr(chave))) > 0;
}

rtl::Variant TContasContabeis::GetRowId() { return cdsDados.FieldByName("row_id").Value(); }

bool TContasContabeis::TemContasFilhas() {
    // With no current row there is no id to ask about, so the answer is false and GetRowId is not
    // called.
    if (!cdsDados.Active() || cdsDados.IsEmpty()) return false;
    return pessoas::Contar(*Database(), *Transaction(),
                           "select count(*)\r\nfrom contas_contabeis\r\nwhere conta_mae_id = :conta_mae_id",
                           {{"conta_mae_id", GetRowId()}}) > 0;
}

bool TContasContabeis::TemLancamentos() {
    if (!cdsDados.Active() || cdsDados.IsEmpty()) return false;
    // The join accepts the account on either side of an entry, debit or credit, so use on one side
    // is enough to block the deletion.
    return pessoas::Contar(*Database(), *Transaction(),
                           "select count(*)\r\nfrom contas_contabeis cc\r\n"
                           " inner join contas_contabeis_lanc ccl on ((cc.row_id = ccl.conta_deb_id) or (cc.row_id "
                           "= ccl.conta_cred_id))\r\nwhere cc.row_id = :id",
                           {{"id", GetRowId()}}) > 0;
}

std::int32_t TContasContabeis::IdPorCicc(const std::string& cicc, db::Database& database,
                                         db::Transaction& transaction) {
    return BuscarCicc(cicc, database, transaction).id;
}

std::string TContasContabeis::CodigoPorCicc(const std::string& cicc, db::Database& database,
                                            db::Transaction& transaction) {
    return BuscarCicc(cicc, database, transaction).codigo;
}

void TContasContabeis::LimparCacheCicc() {
    // Clearing takes the same mutex as BuscarCicc because the map must not change while another
    // thread reads it. BuscarCicc hands out copies, so values already returned stay valid.
    std::lock_guard<std::mutex> lock(MutexCache());
    Cache().clear();
}

std::int32_t TContasContabeis::ContaFornecedor(db::Database& database, db::Transaction& transaction,
                                               std::int32_t fornecedorId) {
    return ContaParticipante(database, transaction, "2.1.01", "F-%.7d", "C", fornecedorId);
}

std::int32_t TContasContabeis::ContaCliente(db::Database& database, db::Transaction& transaction,
                                            std::int32_t clienteId) {
    return ContaParticipante(database, transaction, "1.1.02", "C-%.7d", "D", clienteId);
}

}  // namespace brevanto
