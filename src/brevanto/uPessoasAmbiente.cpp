/*
 * Gathers the database, logging and message helpers that the person business objects share. Valor
 * reads one value in the caller's transaction and Contar builds on it, while Executar runs
 * statements that change rows; committing is left to the caller. The company parameters come from
 * Config when it is loaded and from TABPARAM otherwise. Messages, reconcile errors included, pass
 * through one mutex-guarded handler, with the logger as the fallback.
 */
#include "uPessoasAmbiente.h"

#include <mutex>

#include "db/ClientDataSet.h"
#include "db/Field.h"
#include "db/Firebird.h"
#include "ov_api/uLogger.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uConfig.h"
#include "uLocalConfig.h"
#include "uLogSistema.h"

namespace brevanto::pessoas {

bool Flag(const db::TField& campo) {
    const rtl::Variant v = campo.Value();
    if (v.IsNull() || v.IsEmpty()) return false;
    if (v.Type() == rtl::VarType::Boolean) return v.AsBoolean();
    // Only the first character decides and nothing is trimmed: "True" counts as true, while " T",
    // "1" and "S" count as false.
    const std::string texto = rtl::VarToStr(v);
    return !texto.empty() && (texto[0] == 'T' || texto[0] == 't');
}

void SetFlag(db::TField& campo, bool valor) {
    if (campo.DataType() == db::ftBoolean)
        campo.SetValue(rtl::Variant(valor));
    else
        campo.SetAsString(valor ? "T" : "F");
}

namespace {

void Vincular(db::Statement& st, const db::TParamValues& parametros) {
    for (const auto& [nome, valor] : parametros) st.SetParam(nome, valor);
}

}  // namespace

rtl::Variant Valor(db::Database& database, db::Transaction& transacao, const std::string& sql,
                   const db::TParamValues& parametros) {
    db::Statement st(database, transacao, sql);
    Vincular(st, parametros);
    st.Open();
    // A missing row and a Null column both give Null, so callers cannot tell them apart. The value
    // is taken before Close ends the cursor.
    rtl::Variant v = st.Fetch() ? st.Value(0) : rtl::Variant::Null();
    st.Close();
    return v;
}

std::int64_t Contar(db::Database& database, db::Transaction& transacao, const std::string& sql,
                    const db::TParamValues& parametros) {
    const rtl::Variant v = Valor(database, transacao, sql, parametros);
    if (v.IsNull() || v.IsEmpty()) return 0;
    return v.AsInt64();
}

std::int64_t Executar(db::Database& database, db::Transaction& transacao, const std::string& sql,
                      const db::TParamValues& parametros) {
    db::Statement st(database, transacao, sql);
    Vincular(st, parametros);
    st.Execute();
    const std::int64_t n = st.RowsAffected();
    // Close is called only when the execution left the statement active; the row count has been
    // read by then.
    if (st.Active()) st.Close();
    return n;
}

std::int32_t CodCliente(db::Database& database, db::Transaction& transacao) {
    // A loaded Config wins over the table, so a change made directly in TABPARAM shows here only
    // once Config reflects it.
    if (Config) return Config->CodCliente();
    return static_cast<std::int32_t>(Contar(database, transacao, "select first 1 cod_cliente from tabparam"));
}

std::int32_t DiasAtrasoContas(db::Database& database, db::Transaction& transacao) {
    if (Config) return Config->DiasAtrasoContas();
    return static_cast<std::int32_t>(Contar(database, transacao, "select first 1 dias_atraso_contas from tabparam"));
}

std::int32_t EstacaoLocal() {
    try {
        return LocalConfig().EstacaoID();
    } catch (...) {
        return 1;
    }
}

void LogEvento(db::Database& database, db::Transaction& transacao, int tipo, const std::string& texto,
               std::int32_t usuario) {
    // The cast keeps the low 8 bits, so tipo must lie between 0 and 255: 256 would be logged as
    // type 0.
    TSysEventLogger(database, transacao).LogEventForUser(static_cast<std::uint8_t>(tipo), texto, usuario);
}

namespace {

std::mutex& MutexMensagem() {
    static std::mutex m;
    return m;
}

TMostrarMensagem& HandlerMensagem() {
    static TMostrarMensagem handler;
    return handler;
}

}  // namespace

void SetMostrarMensagem(TMostrarMensagem handler) {
    std::lock_guard<std::mutex> lock(MutexMensagem());
    HandlerMensagem() = std::move(handler);
}

void MostrarMensagem(const std::string& texto, const std::string& titulo, TIconeMensagem icone) {
    TMostrarMensagem handler;
    {
        std::lock_guard<std::mutex> lock(MutexMensagem());
        // The handler is copied under the lock and called outside it, so a box left open does not
        // block other threads and the handler may itself show a message or install another
        // handler.
        handler = HandlerMensagem();
    }
    if (handler) {
        handler(texto, titulo, icone);
        return;
    }
    core::GetLogger()->Warn(titulo + ": " + texto);
}

void MostrarAviso(const std::string& texto) { MostrarMensagem(texto, "Aviso", TIconeMensagem::Aviso); }

void InstalarErroAplicacao(db::TClientDataSet& cds) {
    // The lambda captures nothing, so it stays valid after the object that installed it is gone.
    // It replaces any reconcile handler the dataset had.
    cds.OnReconcileError = [](db::TClientDataSet&, db::TDataSet&, db::EReconcileError& e, db::TUpdateKind,
                              db::TReconcileAction& acao) {
        MostrarMensagem(e.what(), "Erro aplicando alterações", TIconeMensagem::Erro);
        acao = db::raAbort;
    };
}

}  // namespace brevanto::pessoas
