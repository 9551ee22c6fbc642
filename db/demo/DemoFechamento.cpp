/*
 * Brings accounts, counters and generators in line with the rows already in the database. Accounts
 * are added for customers lacking one; counters are then raised per company by a merge whose SQL
 * is built from a table of order types, and by a second table of code queries. Generators are
 * found by reading the source of the insert triggers. Counters and generators are only moved
 * forward, so a value already ahead is kept. The generator step comes last because the account
 * insert may use up keys too.
 */
#include "demo/DemoFechamento.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <regex>
#include <string>

#include "db/Firebird.h"
#include "rtl/StrUtils.h"

namespace dbcreate::demo {

namespace {

struct TTipoContador {
    const char* tipo;
    const char* coluna;
};
// Feeds both the merge and ColunaContadorTipo, so a new order type needs just one row here. The
// column name goes into the SQL as it stands and must exist in ULTIMOS_NUMEROS.
const TTipoContador kTiposContador[] = {{"V", "ULT_PEDIDO_VENDA"},
                                        {"P", "ULT_PRE_VENDA"},
                                        {"O", "ULT_PEDIDO_ORCAMENTO"},
                                        {"S", "ULT_PEDIDO_OS"},
                                        {"T", "ULT_DAT"}};

// Code counters and the tables whose codes they follow.
struct TContadorCodigo {
    const char* coluna;
    const char* consulta;
};
const TContadorCodigo kContadoresCodigo[] = {
    {"ULT_CLIENTE", "select max(ACODCLIENTE) from CLIENTE"},
    {"ULT_FORNECEDOR", "select max(ACODFORNECEDOR) from FORNECEDOR"},
    {"ULT_VENDEDOR", "select max(ACODVENDEDOR) from VENDEDORES"},
    {"ULT_USUARIO", "select max(ACODUSUARIO) from USUARIOS"},
    {"ULT_CLASSE", "select max(ACODCLASSE) from CLASSES"},
    {"ULT_ESTACAO", "select max(ID) from ESTACOES"},
    {"ULT_SETOR", "select max(ID) from SETORES_EMP"},
};

void Executar(db::Database& d, db::Transaction& tx, const std::string& sql) {
    db::Statement st(d, tx, sql);
    st.Execute();
}

// Reads the first column of the first row. Both no row and null give 0, which is what max() on an
// empty table comes to.
std::int64_t Inteiro(db::Database& d, db::Transaction& tx, const std::string& sql) {
    db::Statement st(d, tx, sql);
    st.Open();
    std::int64_t v = 0;
    if (st.Fetch() && !st.Value(0).IsNull()) v = st.AsInt64(0);
    st.Close();
    return v;
}

// Names taken from the system tables: letters, digits, "_" and "$" only.
bool NomeSimples(const std::string& nome) {
    // These names are joined into SQL without quotes, so one holding a space or another sign would
    // break the statement. An empty name fails too.
    return !nome.empty() && std::all_of(nome.begin(), nome.end(),
                                        [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '$'; });
}

// Customers that already have an account are skipped, so a second run adds nothing. Two open
// receivables, 300 with 100 paid and 200 unpaid, give a balance of 400; without receivables it is
// 0.
void ContasClientes(db::Database& d, db::Transaction& tx) {
    Executar(d, tx,
             "insert into CONTAS (NOME, NUMERO, SALDO, SALDOINICIAL, DATACRIACAO, DATA_ULT_MOV, TIPO, "
             "PERMITE_SALDO_NEGAT, CLIENTE_ID, LIMITE, CHECK_LIMITE, BLOQUEADA, ACODEMPRESA) "
             "select substring(c.ANOME from 1 for 60), c.ACODCLIENTE, coalesce((select sum(cr.VALOR_NOMINAL - "
             "coalesce(cr.VALOR_PAGO, 0)) from CONTASRECEBER cr where cr.CLIENTE_ID = c.ACODCLIENTE and cr.STATUS = "
             "'A'), 0), 0, cast(coalesce(c.DCADASTRO, current_date) as timestamp), current_timestamp, 'D', 'F', "
             "c.ACODCLIENTE, "
             "coalesce(c.NLIMITECREDITO, 0), 'T', 'F', coalesce(c.ACODEMPRESA, '01') from CLIENTE c where not exists "
             "(select 1 from CONTAS ct where ct.CLIENTE_ID = c.ACODCLIENTE)");
}

void ContadoresDocumentos(db::Database& d, db::Transaction& tx) {
    std::string maximos, atualizar, colunas, valores;
    for (const TTipoContador& t : kTiposContador) {
        const std::string c = t.coluna;
        // For "V" this adds a column giving the highest NUMERO among rows of TIPO 'V', or 0 when
        // the company has none.
        maximos += ", coalesce(max(case when TIPO = '" + std::string(t.tipo) + "' then NUMERO end), 0) " + c;
        // maxvalue yields null if an argument is null, hence the coalesce. A counter at 120 with a
        // highest number of 95 stays at 120.
        atualizar +=
            std::string(atualizar.empty() ? "" : ", ") + c + " = maxvalue(coalesce(u." + c + ", 0), r." + c + ")";
        colunas += ", " + c;
        valores += ", r." + c;
    }
    Executar(d, tx,
             "merge into ULTIMOS_NUMEROS u using (select ACODEMPRESA" + maximos +
                 " from RODERAD where ACODEMPRESA is not null group by ACODEMPRESA) r on u.ACODEMPRESA = "
                 "r.ACODEMPRESA when matched then update set " +
                 atualizar + " when not matched then insert (ACODEMPRESA" + colunas + ") values (r.ACODEMPRESA" +
                 valores + ")");
    // Runs after the merge so that company rows just inserted are reached. The update has no where
    // clause: each company gets the same highest code.
    for (const TContadorCodigo& c : kContadoresCodigo) {
        const std::int64_t maior = Inteiro(d, tx, c.consulta);
        Executar(d, tx,
                 "update ULTIMOS_NUMEROS set " + std::string(c.coluna) + " = maxvalue(coalesce(" + c.coluna + ", 0), " +
                     std::to_string(maior) + ")");
    }
}

void Geradores(db::Database& d, db::Transaction& tx) {
    for (const TGeradorChave& g : GeradoresDeChave(d, tx)) {
        const std::int64_t maior = Inteiro(d, tx, "select max(" + g.coluna + ") from " + g.tabela);
        // A step of 0 reads the generator without moving it. One that is level with or ahead of
        // the highest key is left alone.
        if (db::GenId(d, tx, g.gerador, 0) < maior)
            Executar(d, tx, "set generator " + g.gerador + " to " + std::to_string(maior));
    }
}

}  // namespace

std::string ColunaContadorTipo(const std::string& tipo) {
    for (const TTipoContador& t : kTiposContador)
        if (tipo == t.tipo) return t.coluna;
    return {};
}

// A trigger line such as "new.ID = gen_id(GEN_X, 1)" on table T yields T, ID and GEN_X. Trigger
// type 1 is before insert; system and inactive triggers are left out. Keys drawn in another way,
// such as with "next value for", do not match.
std::vector<TGeradorChave> GeradoresDeChave(db::Database& d, db::Transaction& tx) {
    // "NEW.<column> = GEN_ID(<generator>, ...)" in a before-insert trigger.
    static const std::regex kAtribuicao(R"(new\s*\.\s*(\w+)\s*=\s*gen_id\s*\(\s*(\w+)\s*,)", std::regex::icase);
    std::vector<TGeradorChave> r;
    db::Statement st(d, tx,
                     "select trim(RDB$RELATION_NAME), RDB$TRIGGER_SOURCE from RDB$TRIGGERS where RDB$TRIGGER_TYPE = 1 "
                     "and coalesce(RDB$SYSTEM_FLAG, 0) = 0 and coalesce(RDB$TRIGGER_INACTIVE, 0) = 0 and "
                     "RDB$RELATION_NAME is not null");
    st.Open();
    while (st.Fetch()) {
        const std::string tabela = rtl::UpperCase(st.AsString(0));
        // A trigger without source becomes an empty text, in which the pattern finds nothing.
        const std::string fonte = st.Value(1).IsNull() ? std::string() : st.AsString(1);
        // Goes through each match, since one trigger may fill several columns.
        for (std::sregex_iterator it(fonte.begin(), fonte.end(), kAtribuicao), fim; it != fim; ++it) {
            TGeradorChave g{tabela, rtl::UpperCase((*it)[1].str()), rtl::UpperCase((*it)[2].str())};
            if (NomeSimples(g.tabela) && NomeSimples(g.coluna) && NomeSimples(g.gerador)) r.push_back(std::move(g));
        }
    }
    st.Close();
    return r;
}

void GenerateFechamento(db::Database& database, db::Transaction& tx, int) {
    ContasClientes(database, tx);
    ContadoresDocumentos(database, tx);
    Geradores(database, tx);
}

}  // namespace dbcreate::demo
