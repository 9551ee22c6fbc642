#pragma once
// Shared by the tests of the configuration, numbering, system log, start-up and
// inventory units: a temporary station folder with its "bv_config.ini", the
// tables of other areas that these units read (made when the schema does not
// have them yet, with the columns used here), a log catcher, and a snapshot of
// every table's row count (to prove a refused start-up changed nothing).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "brevanto/uLocalConfig.h"
#include "db/Firebird.h"
#include "ov_api/uLogger.h"
#include "rtl/StrUtils.h"
#include "support/TestDatabase.h"

namespace brevanto::teste {

class PastaTemp {
public:
    PastaTemp() {
        char tmpl[] = "/tmp/roderad_cfg_test_XXXXXX";
        path_ = ::mkdtemp(tmpl);
    }
    ~PastaTemp() { std::filesystem::remove_all(path_); }
    PastaTemp(const PastaTemp&) = delete;
    PastaTemp& operator=(const PastaTemp&) = delete;
    const std::string& Caminho() const { return path_; }
    std::string Arquivo(const std::string& nome) const { return path_ + "/" + nome; }

    void Escrever(const std::string& nome, const std::string& texto) const {
        std::ofstream out(Arquivo(nome), std::ios::binary);
        out << texto;
    }
    std::string Ler(const std::string& nome) const {
        std::ifstream in(Arquivo(nome), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string path_;
};

// The station settings on a file of the folder: LocalConfig() reads it from now on.
inline void UsarConfigLocal(const PastaTemp& pasta, const std::string& texto) {
    pasta.Escrever("bv_config.ini", texto);
    LiberarLocalConfig();
    ArquivoConfigLocal = pasta.Arquivo("bv_config.ini");
}

inline void ExecutarDDL(db::Database& banco, const std::string& sql) {
    db::Transaction tx(banco);
    tx.Start();
    banco.ExecuteImmediate(tx, sql);
    tx.Commit();
}

inline bool ExisteRelacao(db::Database& banco, const std::string& nome) {
    db::Transaction tx(banco);
    db::Statement st(banco, tx, "select count(*) from rdb$relations where rdb$relation_name = :n");
    st.SetParam("n", rtl::UpperCase(nome));
    st.Open();
    const bool existe = st.Fetch() && st.AsInteger(0) > 0;
    st.Close();
    tx.Commit();
    return existe;
}

inline bool ExisteColuna(db::Database& banco, const std::string& tabela, const std::string& coluna) {
    db::Transaction tx(banco);
    db::Statement st(banco, tx,
                     "select count(*) from rdb$relation_fields where rdb$relation_name = :t and rdb$field_name = :c");
    st.SetParam("t", rtl::UpperCase(tabela));
    st.SetParam("c", rtl::UpperCase(coluna));
    st.Open();
    const bool existe = st.Fetch() && st.AsInteger(0) > 0;
    st.Close();
    tx.Commit();
    return existe;
}

// Creates the table when the schema has none; then adds each column it lacks.
inline void GarantirTabela(db::Database& banco, const std::string& tabela,
                           const std::vector<std::pair<std::string, std::string>>& colunas) {
    if (!ExisteRelacao(banco, tabela)) {
        std::string ddl = "create table " + tabela + " (";
        for (std::size_t i = 0; i < colunas.size(); ++i)
            ddl += (i ? ", " : "") + colunas[i].first + " " + colunas[i].second;
        ExecutarDDL(banco, ddl + ")");
        return;
    }
    for (const auto& [coluna, tipo] : colunas)
        if (!ExisteColuna(banco, tabela, coluna)) {
            std::string t = tipo;
            const auto pk = t.find(" primary key");
            if (pk != std::string::npos) t.erase(pk);
            ExecutarDDL(banco, "alter table " + tabela + " add " + coluna + " " + t);
        }
}

// The tables of other areas that the configuration units read: stations,
// products, orders with their items, payment methods.
inline void GarantirTabelasVizinhas(db::Database& banco) {
    GarantirTabela(banco, "ESTACOES",
                   {{"ID", "integer not null primary key"}, {"SETOR_ID", "integer"}, {"ULT_CUPOM_NF", "integer"}});
    // Codes of companies are two-character texts ("01").
    GarantirTabela(banco, "PRODUTOS",
                   {{"ACODPRODUTO", "varchar(20) not null primary key"},
                    {"ACODEMPRESA", "varchar(2)"},
                    {"TIPOPRODUTO", "char(1)"},
                    {"NESTOQATUAL", "numeric(15,4) default 0"},
                    {"NESTOQRESERV", "numeric(15,4) default 0"},
                    {"NESTOQBLOQ", "numeric(15,4) default 0"},
                    {"NPRECOVENDA", "numeric(15,4) default 0"},
                    {"NPRECOCOMPRA", "numeric(15,4) default 0"},
                    {"NPRECOCUSTO", "numeric(15,4) default 0"},
                    {"NPRECOCONTABIL", "numeric(15,4) default 0"}});
    GarantirTabela(banco, "FORMAS_PGTO", {{"CODIGO", "varchar(2) not null primary key"}, {"TIPO_DOC", "char(1)"}});
    GarantirTabela(
        banco, "ITEMSPEDIDO",
        {{"PEDIDO_ID", "integer"}, {"ITEM_ID", "integer"}, {"PRODUTO_ID", "varchar(20)"}, {"QTDE", "numeric(15,4)"}});
    if (!ExisteColuna(banco, "RODERAD", "FORMAPGTO")) {
        ExecutarDDL(banco, "alter table RODERAD add FORMAPGTO varchar(2)");
        // The view's "*" was expanded when it was made.
        ExecutarDDL(banco, "recreate view PEDIDOS as select * from RODERAD");
    }
}

// Every user table's row count.
inline std::map<std::string, std::int64_t> ContarLinhas(db::Database& banco) {
    std::map<std::string, std::int64_t> contagem;
    db::Transaction tx(banco, {"read_committed", "rec_version", "nowait"});
    std::vector<std::string> tabelas;
    {
        db::Statement st(banco, tx,
                         "select trim(rdb$relation_name) from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
                         "and rdb$view_blr is null");
        st.Open();
        while (st.Fetch()) tabelas.push_back(st.AsString(0));
        st.Close();
    }
    for (const std::string& t : tabelas) {
        db::Statement st(banco, tx, "select count(*) from " + t);
        st.Open();
        st.Fetch();
        contagem[t] = st.AsInt64(0);
        st.Close();
    }
    tx.Commit();
    return contagem;
}

// Catches the process-wide logger's entries ("LEVEL message") while it lives,
// at level ALL.
class CapturaLog : public core::TCustomAppender {
public:
    CapturaLog() { SetThreshold(core::LogLevel::All); }
    void Configure(const std::shared_ptr<core::IConfiguration>&) override {}
    std::vector<std::string> Linhas() {
        std::lock_guard<std::mutex> g(m_);
        return linhas_;
    }
    bool Contem(const std::string& linha) {
        for (const std::string& l : Linhas())
            if (l == linha) return true;
        return false;
    }

protected:
    void DoAppend(const core::ILoggingEvent& e) override {
        std::lock_guard<std::mutex> g(m_);
        linhas_.push_back(core::LogLevelToStr(e.GetLevel()) + " " + e.GetMessage());
    }

private:
    std::mutex m_;
    std::vector<std::string> linhas_;
};

class LogCapturado {
public:
    LogCapturado() : captura_(std::make_shared<CapturaLog>()) {
        auto logger = core::GetLogger();
        nivel_ = logger->GetLevel();
        logger->SetLevel(core::LogLevel::All);
        logger->GetAppenders().Add(captura_);
    }
    ~LogCapturado() {
        auto logger = core::GetLogger();
        logger->GetAppenders().Remove(captura_);
        logger->SetLevel(nivel_);
    }
    CapturaLog& operator*() { return *captura_; }
    CapturaLog* operator->() { return captura_.get(); }

private:
    std::shared_ptr<CapturaLog> captura_;
    core::TLogLevel nivel_;
};

}  // namespace brevanto::teste
