/*
 * Numbers documents by reading and updating counter rows through the database and transaction
 * given to the constructor. An advance on a counter table runs in a fixed order: make sure the row
 * exists where that is supported, add the increment with one update, then select the value back.
 * The update comes before the select because it takes the row, so the value read is the one this
 * transaction has just written. Lot numbers go through a stored procedure instead, and the methods
 * that take a fiscal model only choose which counter to use. Methods without an environment
 * parameter take the environment from the global Config at the moment of the call.
 */
#include "uSequencias.h"

#include <algorithm>

#include "db/Firebird.h"
#include "ov_api/uExceptions.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uConfig.h"
#include "uConstantes.h"
#include "uConsultas.h"
#include "uObjetosGlobais.h"

namespace brevanto {

namespace {

// Whitelist for names that are written into SQL text, where a bound parameter cannot stand for a
// column. Entries are in lower case, matching what Coluna returns. A new counter column has to be
// added here, and the array size of 30 changed in the header too, before ProximoNumero accepts it.
constexpr std::array<std::string_view, 30> kColunas = {"ult_categoria",     "ult_classe",
                                                       "ult_cliente",       "ult_estacao",
                                                       "ult_fatura",        "ult_form_nf",
                                                       "ult_fornecedor",    "ult_nota",
                                                       "ult_pedido_compra", "ult_pedido_venda",
                                                       "ult_produto",       "ult_romaneio",
                                                       "ult_selo_fiscal",   "ult_setor",
                                                       "ult_subclasse",     "ult_usuario",
                                                       "ult_vendedor",      "ult_cupom",
                                                       "ult_nfe",           "ult_num_lote",
                                                       "ult_prop_veiculo",  "ult_veiculo",
                                                       "ult_cond_veiculo",  "ult_mdfe",
                                                       "ult_pedido_os",     "ult_pedido_orcamento",
                                                       "ult_service_os",    "ult_service_orcamento",
                                                       "ult_pre_venda",     "ult_dat"};

// Creates a company's row with 28 counters at 0. The columns ult_pre_venda and ult_dat are
// accepted as counters but not listed here, so they start at the table's default; if that is Null,
// the coalesce in ProximoNumero still makes the first advance count from 0. The column list and
// the zeros must stay equal in number.
const char* const kInsertUltimosNumeros =
    "insert into ultimos_numeros \r\n(acodempresa, ult_categoria, ult_classe, ult_cliente, ult_estacao, ult_fatura, "
    "ult_form_nf,\r\nult_fornecedor, ult_nota, ult_pedido_compra, ult_pedido_venda, ult_produto, "
    "ult_romaneio,\r\nult_selo_fiscal, ult_setor, ult_subclasse, ult_usuario, ult_vendedor, ult_cupom, "
    "ult_nfe,\r\nult_num_lote, ult_prop_veiculo, ult_veiculo, ult_cond_veiculo, ult_mdfe, \r\nult_pedido_os, "
    "ult_pedido_orcamento, ult_service_os, ult_service_orcamento)\r\nvalues \r\n(:acodempresa, 0, 0, 0, 0, 0, "
    "0,\r\n0, 0, 0, 0, 0, 0,\r\n0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, \r\n0, 0, 0, 0, 0)";

// The column checked against the fixed list, in lower case.
std::string Coluna(const std::string& coluna) {
    // Must run before the name reaches any statement text, since this check is what keeps
    // arbitrary text out of the SQL. The methods taking a column name call Coluna first, or go
    // through ProximoNumero, which does.
    if (!ColunaContadorValida(coluna)) throw core::EArgumentoInvalido("Contador inválido: " + coluna);
    std::string c = coluna;
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for non-ASCII letters.
    std::transform(c.begin(), c.end(), c.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return c;
}

// A lock conflict on a counter's row, said plainly; the server's codes stay.
[[noreturn]] void ContadorEmUso(const db::EDatabaseError& e, const std::string& contador) {
    // Throws the same exception type with the three code values copied from the original, so a
    // caller that tests the codes still recognises the conflict; only the message changes. Being
    // noreturn, it lets the catch blocks call it without a throw of their own after it.
    throw db::EDatabaseError("Não foi possível obter o próximo número (" + contador +
                                 "): outra estação está usando o mesmo contador neste momento. Tente novamente.",
                             e.SqlCode(), e.GdsCode(), e.GdsCodes());
}

// Company code for the lot sequences. Null, an empty Variant and an empty string all become "1";
// any other value is used as its text, so 7 gives "7".
std::string EmpresaTexto(const rtl::Variant& empresa) {
    if (rtl::VarIsNullOrEmpty(empresa)) return "1";
    const std::string s = empresa.AsString();
    return s.empty() ? std::string("1") : s;
}

}  // namespace

const std::array<std::string_view, 30>& ColunasContador() { return kColunas; }

bool ColunaContadorValida(std::string_view coluna) {
    // The comparison ignores letter case, so "ULT_NOTA" passes here and Coluna then turns it into
    // "ult_nota".
    return std::any_of(kColunas.begin(), kColunas.end(), [&](std::string_view c) { return rtl::SameText(c, coluna); });
}

// Describes one electronic counter, so that ProximoEletronico and DefinirEletronico can serve
// three tables with the same statements. The table and column names go into the SQL text unchecked
// and must therefore come from constants such as kNFe. The last field is the error text used when
// DefinirEletronico updates no row.
struct TContadorEletronico {
    const char* tabela;
    const char* contador;
    const char* falhaDefinir;
};

// ======================= TSequencias =======================

TSequencias::TSequencias(db::Database& database, db::Transaction& transaction)
    : database_(database), transaction_(transaction) {}

// Callers receive the interface type, which has no MDF-e methods of its own; through it that
// counter is reached with the methods that take a fiscal model.
std::shared_ptr<ISequencias> TSequencias::CreateComTransacao(db::Database& database, db::Transaction& transaction) {
    return std::make_shared<TSequencias>(database, transaction);
}

namespace {

// Each statement gets its own query object on the caller's transaction. The text is set here, so
// callers bind parameters by name afterwards.
std::shared_ptr<IConsulta> Consulta(db::Database& database, db::Transaction& transaction, const std::string& sql) {
    std::shared_ptr<IConsulta> q = std::make_shared<TConsulta>(&database, &transaction);
    q->SQL().SetText(sql);
    return q;
}

// The first column of the first row as an integer; 0 for Null or no row.
std::int32_t PrimeiroInteiro(IConsulta& q) {
    // For a count(*) query a result of 0 means that no row matched. For a counter column, 0 can
    // mean a stored 0, a Null or a missing row, and the caller cannot tell these apart.
    q.Open();
    std::int32_t valor = 0;
    if (!q.IsEmpty()) {
        q.First();
        const rtl::Variant v = q.Fields()[0].Value();
        if (!rtl::VarIsNullOrEmpty(v)) valor = v.AsInteger();
    }
    q.Close();
    return valor;
}

// PrimeiroInteiro of a query on a counter's row. Under no_rec_version a
// read waits for a row another station's transaction changed; the wait ends
// (nowait, lock timeout) in the server's conflict: the counter is in use.
std::int32_t LerContador(IConsulta& q, const std::string& contador) {
    try {
        return PrimeiroInteiro(q);
    } catch (const db::EDatabaseError& e) {
        // Only a lock conflict is reworded; any other database error goes on unchanged to the
        // caller.
        if (e.IsUpdateConflict()) ContadorEmUso(e, contador);
        throw;
    }
}

// NF-e and NFC-e use the same column name in different tables, which is why the conflict messages
// of the electronic counters name the table and not the column.
const TContadorEletronico kNFe{"ultimos_numeros_nfe", "num_nota", "Falha ao atualizar o número do NF-e"};
const TContadorEletronico kNFCe{"ultimos_numeros_nfce", "num_nota", "Falha ao atualizar o número da nota"};
const TContadorEletronico kMDFe{"ultimos_numeros_mdfe", "num_doc", "Falha ao atualizar o número do MDF-e"};

// Read from Config on each call and not stored, so a changed setting applies from the next call.
// The MDF-e methods use this environment too; NFC-e has its own below.
std::uint8_t AmbienteNFe() { return static_cast<std::uint8_t>(Config->Ambiente()); }
std::uint8_t AmbienteNFCe() { return static_cast<std::uint8_t>(Config->NFCeConfig().Ambiente()); }

}  // namespace

// Returns the counter's value after the increment. With 41 stored, an increment of 1 stores and
// returns 42; an increment of 3 stores and returns 44, the last of the block 42 to 44. With 0 or
// less nothing is added and 41 comes back, though a missing company row is still inserted.
std::int32_t TSequencias::ProximoNumero(const std::string& colunaPedida, std::int32_t incremento) {
    const std::string coluna = Coluna(colunaPedida);
    const std::string empresa = CodigoEmpresaAtual();
    {
        auto q =
            Consulta(database_, transaction_, "select count(*) from ultimos_numeros where acodempresa = :acodempresa");
        q->ParamByName("acodempresa").SetValue(rtl::Variant(empresa));
        // The count only avoids a needless insert. Another station can insert the same company
        // between the count and the insert, so the handler below has to accept a unique violation.
        if (LerContador(*q, coluna) == 0) {
            auto ins = Consulta(database_, transaction_, kInsertUltimosNumeros);
            ins->ParamByName("acodempresa").SetValue(rtl::Variant(empresa));
            try {
                ins->Execute();
            } catch (const db::EDatabaseError& e) {
                // Another station made the row meanwhile (and committed): use it.
                if (!e.IsUniqueViolation()) {
                    // A conflict here means the other station's insert has not been settled yet,
                    // so the caller is told to try again. A unique violation skips this block and
                    // execution goes on to the update.
                    if (e.IsUpdateConflict()) ContadorEmUso(e, coluna);
                    throw;
                }
            }
        }
    }
    if (incremento > 0) {
        // The addition is done by the server in a single update, not read, added and written back
        // here, so two stations cannot both add to the same old value. The column name fills both
        // %0:s places, and coalesce turns Null plus 1 into 1.
        auto q = Consulta(database_, transaction_,
                          rtl::Format("update ultimos_numeros set %0:s = coalesce(%0:s, 0) + %1:d where acodempresa = "
                                      ":acodempresa",
                                      coluna, incremento));
        q->ParamByName("acodempresa").SetValue(rtl::Variant(empresa));
        try {
            q->Execute();
        } catch (const db::EDatabaseError& e) {
            if (e.IsUpdateConflict()) ContadorEmUso(e, coluna);
            throw;
        }
        // No row changed means no number was taken. Without this check the select below would
        // return 0 or an old value as if it were new.
        if (q->RowsAffected() == 0) throw rtl::Exception("Falha ao gerar número da nota");
    }
    // Runs in the same transaction as the update, so it sees the increment before any commit.
    auto q = Consulta(database_, transaction_,
                      rtl::Format("select %s from ultimos_numeros where acodempresa = :acodempresa", coluna));
    q->ParamByName("acodempresa").SetValue(rtl::Variant(empresa));
    return LerContador(*q, coluna);
}

// The series is ignored: these counters have one value per company, so every series of a column
// shares it.
std::int32_t TSequencias::ProximoNumeroSerie(const std::string& coluna, std::int32_t, std::int32_t incremento) {
    return ProximoNumero(coluna, incremento);
}

// Compare and set in one statement. TrocarNumero(coluna, 41, 42) puts the counter back to 41 only
// while it still holds 42; if another document has already moved it to 43, nothing changes and no
// error is raised. A Null counter never matches, because SQL equality with Null is not true.
void TSequencias::TrocarNumero(const std::string& colunaPedida, std::int32_t novo, std::int32_t esperado) {
    const std::string coluna = Coluna(colunaPedida);
    auto q = Consulta(database_, transaction_,
                      rtl::Format("update ultimos_numeros set %0:s = %1:d where acodempresa = :acodempresa and %0:s = "
                                  "%2:d",
                                  coluna, novo, esperado));
    q->ParamByName("acodempresa").SetValue(rtl::Variant(CodigoEmpresaAtual()));
    q->Execute();
}

// Overwrites the counter whatever it holds. The value is the last number used, not the next: after
// setting 100, an advance by 1 returns 101. It only updates, so the company row must already
// exist; ProximoNumero is the method that creates it.
void TSequencias::DefinirNumero(const std::string& colunaPedida, std::int32_t valor) {
    const std::string coluna = Coluna(colunaPedida);
    auto q =
        Consulta(database_, transaction_,
                 rtl::Format("update ultimos_numeros set %s = %d where acodempresa = :acodempresa", coluna, valor));
    q->ParamByName("acodempresa").SetValue(rtl::Variant(CodigoEmpresaAtual()));
    q->Execute();
}

// Here the stored procedure does the reading and advancing, and is queried like a table. The
// sequence name is bound as a parameter, so unlike a column name it needs no whitelist.
// DefinirLote calls this with an increment of 0.
std::int32_t TSequencias::ObterValorSequencia(const std::string& nome, const std::string& empresa,
                                              std::int32_t incremento) {
    auto q = Consulta(database_, transaction_, "select * from obter_valor_sequencia(:acodempresa, :nome, :incremento)");
    q->ParamByName("acodempresa").SetValue(rtl::Variant(empresa));
    q->ParamByName("nome").SetValue(rtl::Variant(nome));
    q->ParamByName("incremento").SetValue(rtl::Variant(incremento));
    try {
        // The conflict is caught around Open because that is where the procedure's query is
        // started.
        q->Open();
    } catch (const db::EDatabaseError& e) {
        if (e.IsUpdateConflict()) ContadorEmUso(e, nome);
        throw;
    }
    // Stays 0 when the procedure returns no row.
    std::int32_t valor = 0;
    if (!q->IsEmpty()) {
        q->First();
        valor = q->FieldByName("valor").AsInteger();
    }
    q->Close();
    return valor;
}

// ---- electronic documents ------------------------------------------------------------

std::int32_t TSequencias::ProximoEletronico(const TContadorEletronico& c, std::int32_t serie, std::uint8_t ambiente,
                                            std::int32_t incremento) {
    // Both values together identify the counter row, so each series counts separately in each
    // environment. They are kept as Variants because up to four statements bind them. The cast
    // matters because std::uint8_t is normally a character type, and the Variant should hold a
    // number.
    const rtl::Variant amb{int(ambiente)}, ser{serie};
    {
        auto q = Consulta(
            database_, transaction_,
            rtl::Format("select count(*) from %s where ambiente = :ambiente and num_serie = :num_serie", c.tabela));
        q->ParamByName("ambiente").SetValue(amb);
        q->ParamByName("num_serie").SetValue(ser);
        // A series used for the first time gets a row at 0, so an advance by 1 then returns 1. The
        // row is inserted even when the increment is 0 or less.
        if (LerContador(*q, c.tabela) == 0) {
            auto ins =
                Consulta(database_, transaction_,
                         rtl::Format("insert into %0:s \r\n(ambiente, num_serie, %1:s)\r\nvalues \r\n(:ambiente, "
                                     ":num_serie, :%1:s)",
                                     c.tabela, c.contador));
            ins->ParamByName("ambiente").SetValue(amb);
            ins->ParamByName("num_serie").SetValue(ser);
            // The parameter carries the column's own name, as the statement text builds it from
            // the same field.
            ins->ParamByName(c.contador).SetValue(rtl::Variant(0));
            try {
                ins->Execute();
            } catch (const db::EDatabaseError& e) {
                // A unique violation means another station created the row first; it is ignored
                // and the update below works on that row.
                if (!e.IsUniqueViolation()) {
                    if (e.IsUpdateConflict()) ContadorEmUso(e, c.tabela);
                    throw;
                }
            }
        }
    }
    // Same order as in ProximoNumero: the update takes the row, the select afterwards returns the
    // new value. The table and column come from the descriptor, while the increment is bound.
    if (incremento > 0) {
        auto q =
            Consulta(database_, transaction_,
                     rtl::Format("update %0:s set %1:s = coalesce(%1:s, 0) + :incremento where ambiente = :ambiente "
                                 "and num_serie = :num_serie",
                                 c.tabela, c.contador));
        q->ParamByName("incremento").SetValue(rtl::Variant(incremento));
        q->ParamByName("ambiente").SetValue(amb);
        q->ParamByName("num_serie").SetValue(ser);
        try {
            q->Execute();
        } catch (const db::EDatabaseError& e) {
            if (e.IsUpdateConflict()) ContadorEmUso(e, c.tabela);
            throw;
        }
        // Stops here when no counter row was changed, so that the select cannot pass off an
        // unadvanced value as a new number.
        if (q->RowsAffected() == 0) throw rtl::Exception("Falha ao gerar número da nota");
    }
    auto q = Consulta(
        database_, transaction_,
        rtl::Format("select %s from %s where ambiente = :ambiente and num_serie = :num_serie", c.contador, c.tabela));
    q->ParamByName("ambiente").SetValue(amb);
    q->ParamByName("num_serie").SetValue(ser);
    return LerContador(*q, c.tabela);
}

// Stores an absolute value, creating the row if the environment and series have none. After
// storing 500, ProximoEletronico with an increment of 1 returns 501.
void TSequencias::DefinirEletronico(const TContadorEletronico& c, std::int32_t serie, std::uint8_t ambiente,
                                    std::int32_t valor) {
    const rtl::Variant amb{int(ambiente)}, ser{serie};
    auto cnt = Consulta(
        database_, transaction_,
        rtl::Format("select count(*) from %s where ambiente = :ambiente and num_serie = :num_serie", c.tabela));
    cnt->ParamByName("ambiente").SetValue(amb);
    cnt->ParamByName("num_serie").SetValue(ser);
    // Decides between update and insert. In the insert branch the row starts directly at the
    // requested value, with no step through 0.
    if (PrimeiroInteiro(*cnt) > 0) {
        auto q =
            Consulta(database_, transaction_,
                     rtl::Format("update %0:s set %1:s = :%1:s where ambiente = :ambiente and num_serie = :num_serie",
                                 c.tabela, c.contador));
        q->ParamByName(c.contador).SetValue(rtl::Variant(valor));
        q->ParamByName("ambiente").SetValue(amb);
        q->ParamByName("num_serie").SetValue(ser);
        q->Execute();
        // The row was counted a moment ago but the update did not reach it, so the value was not
        // stored; the descriptor's own message is raised.
        if (q->RowsAffected() == 0) throw rtl::Exception(c.falhaDefinir);
    } else {
        auto ins = Consulta(database_, transaction_,
                            rtl::Format("insert into %0:s \r\n(ambiente, num_serie, %1:s)\r\nvalues \r\n(:ambiente, "
                                        ":num_serie, :%1:s)",
                                        c.tabela, c.contador));
        ins->ParamByName("ambiente").SetValue(amb);
        ins->ParamByName("num_serie").SetValue(ser);
        ins->ParamByName(c.contador).SetValue(rtl::Variant(valor));
        ins->Execute();
    }
}

std::int32_t TSequencias::ProximoNumeroNFeAmbiente(std::int32_t serie, std::uint8_t ambiente, std::int32_t incremento) {
    return ProximoEletronico(kNFe, serie, ambiente, incremento);
}
std::int32_t TSequencias::ProximoNumeroNFe(std::int32_t serie, std::int32_t incremento) {
    return ProximoNumeroNFeAmbiente(serie, AmbienteNFe(), incremento);
}
std::int32_t TSequencias::ProximoNumeroNFCeAmbiente(std::int32_t serie, std::uint8_t ambiente,
                                                    std::int32_t incremento) {
    return ProximoEletronico(kNFCe, serie, ambiente, incremento);
}
std::int32_t TSequencias::ProximoNumeroNFCe(std::int32_t serie, std::int32_t incremento) {
    return ProximoNumeroNFCeAmbiente(serie, AmbienteNFCe(), incremento);
}
std::int32_t TSequencias::ProximoNumeroMDFeAmbiente(std::int32_t serie, std::uint8_t ambiente,
                                                    std::int32_t incremento) {
    return ProximoEletronico(kMDFe, serie, ambiente, incremento);
}
std::int32_t TSequencias::ProximoNumeroMDFe(std::int32_t serie, std::int32_t incremento) {
    // MDF-e has no environment setting of its own here and follows the NF-e one.
    return ProximoNumeroMDFeAmbiente(serie, AmbienteNFe(), incremento);
}
void TSequencias::DefinirNumeroNFeAmbiente(std::int32_t serie, std::uint8_t ambiente, std::int32_t valor) {
    DefinirEletronico(kNFe, serie, ambiente, valor);
}
void TSequencias::DefinirNumeroNFCeAmbiente(std::int32_t serie, std::uint8_t ambiente, std::int32_t valor) {
    DefinirEletronico(kNFCe, serie, ambiente, valor);
}
void TSequencias::DefinirNumeroMDFeAmbiente(std::int32_t serie, std::uint8_t ambiente, std::int32_t valor) {
    DefinirEletronico(kMDFe, serie, ambiente, valor);
}
void TSequencias::DefinirNumeroNFe(std::int32_t serie, std::int32_t valor) {
    DefinirNumeroNFeAmbiente(serie, AmbienteNFe(), valor);
}
void TSequencias::DefinirNumeroNFCe(std::int32_t serie, std::int32_t valor) {
    DefinirNumeroNFCeAmbiente(serie, AmbienteNFCe(), valor);
}
void TSequencias::DefinirNumeroMDFe(std::int32_t serie, std::int32_t valor) {
    DefinirNumeroMDFeAmbiente(serie, AmbienteNFe(), valor);
}

// ---- by fiscal model -------------------------------------------------------------------

std::int32_t TSequencias::ProximoNumeroPorModeloAmbiente(const std::string& modelo, std::int32_t serie,
                                                         std::uint8_t ambiente, std::int32_t incremento) {
    // The first three models use per-company columns and ignore both series and environment. The
    // last three use the electronic tables, where both select the row. An unknown model raises an
    // exception before any statement runs.
    if (modelo == TModelosDocFiscal::Romaneio()) return ProximoNumero("ult_romaneio", incremento);
    if (modelo == TModelosDocFiscal::NFModelo1()) return ProximoNumero("ult_nota", incremento);
    if (modelo == TModelosDocFiscal::CupomFiscal()) return ProximoNumero("ult_cupom", incremento);
    if (modelo == TModelosDocFiscal::NFe()) return ProximoNumeroNFeAmbiente(serie, ambiente, incremento);
    if (modelo == TModelosDocFiscal::NFCe()) return ProximoNumeroNFCeAmbiente(serie, ambiente, incremento);
    if (modelo == TModelosDocFiscal::MDFe()) return ProximoNumeroMDFeAmbiente(serie, ambiente, incremento);
    throw core::EOperacaoInvalida("Sequencia p/ o Modelo de NF " + modelo + " não implementado");
}

std::int32_t TSequencias::ProximoNumeroPorModelo(const std::string& modelo, std::int32_t serie,
                                                 std::int32_t incremento) {
    // These models do not use the environment, so 0 is passed as a filler and Config is not
    // consulted. The grouping must agree with ProximoNumeroPorModeloAmbiente: a model added there
    // also needs a branch here, or it ends in the exception below.
    if (modelo == TModelosDocFiscal::Romaneio() || modelo == TModelosDocFiscal::NFModelo1() ||
        modelo == TModelosDocFiscal::CupomFiscal())
        return ProximoNumeroPorModeloAmbiente(modelo, serie, 0, incremento);
    if (modelo == TModelosDocFiscal::NFe() || modelo == TModelosDocFiscal::MDFe())
        return ProximoNumeroPorModeloAmbiente(modelo, serie, AmbienteNFe(), incremento);
    if (modelo == TModelosDocFiscal::NFCe())
        return ProximoNumeroPorModeloAmbiente(modelo, serie, AmbienteNFCe(), incremento);
    throw core::EOperacaoInvalida("Sequencia p/ o Modelo de NF " + modelo + " não implementado");
}

void TSequencias::DefinirNumeroPorModeloAmbiente(const std::string& modelo, std::int32_t serie, std::uint8_t ambiente,
                                                 std::int32_t valor) {
    // Mirrors the choice made in ProximoNumeroPorModeloAmbiente. Both must map a model to the same
    // counter, otherwise a value set here would not affect the numbers handed out later.
    if (modelo == TModelosDocFiscal::Romaneio()) return DefinirNumero("ult_romaneio", valor);
    if (modelo == TModelosDocFiscal::NFModelo1()) return DefinirNumero("ult_nota", valor);
    if (modelo == TModelosDocFiscal::CupomFiscal()) return DefinirNumero("ult_cupom", valor);
    if (modelo == TModelosDocFiscal::NFe()) return DefinirNumeroNFeAmbiente(serie, ambiente, valor);
    if (modelo == TModelosDocFiscal::NFCe()) return DefinirNumeroNFCeAmbiente(serie, ambiente, valor);
    if (modelo == TModelosDocFiscal::MDFe()) return DefinirNumeroMDFeAmbiente(serie, ambiente, valor);
    throw core::EOperacaoInvalida("Sequencia p/ o Modelo de Documento " + modelo + " não implementado");
}

void TSequencias::DefinirNumeroPorModelo(const std::string& modelo, std::int32_t serie, std::int32_t valor) {
    // Same grouping as in ProximoNumeroPorModelo, with 0 as the unused environment.
    if (modelo == TModelosDocFiscal::Romaneio() || modelo == TModelosDocFiscal::NFModelo1() ||
        modelo == TModelosDocFiscal::CupomFiscal())
        return DefinirNumeroPorModeloAmbiente(modelo, serie, 0, valor);
    if (modelo == TModelosDocFiscal::NFe() || modelo == TModelosDocFiscal::MDFe())
        return DefinirNumeroPorModeloAmbiente(modelo, serie, AmbienteNFe(), valor);
    if (modelo == TModelosDocFiscal::NFCe())
        return DefinirNumeroPorModeloAmbiente(modelo, serie, AmbienteNFCe(), valor);
    throw core::EOperacaoInvalida("Sequencia p/ o Modelo de Documento " + modelo + " não implementado");
}

// ---- station receipts ------------------------------------------------------------------

std::int32_t TSequencias::ProximoCupomEstacao(std::int32_t estacao, std::int32_t incremento) {
    // The counter is a column of the station's own record, so no row is created here. An unknown
    // station raises an exception when advancing, but gives 0 when only read with an increment of
    // 0 or less.
    if (incremento > 0) {
        auto q =
            Consulta(database_, transaction_,
                     rtl::Format("update estacoes set ult_cupom_nf = coalesce(ult_cupom_nf, 0) + %d where id = :id",
                                 incremento));
        q->ParamByName("id").SetValue(rtl::Variant(estacao));
        try {
            q->Execute();
        } catch (const db::EDatabaseError& e) {
            if (e.IsUpdateConflict()) ContadorEmUso(e, "ult_cupom_nf");
            throw;
        }
        if (q->RowsAffected() == 0) throw rtl::Exception("Falha ao gerar número da nota");
    }
    auto q = Consulta(database_, transaction_, "select ult_cupom_nf from estacoes where id = :id");
    q->ParamByName("id").SetValue(rtl::Variant(estacao));
    return PrimeiroInteiro(*q);
}

// ---- lots -------------------------------------------------------------------------------

std::int32_t TSequencias::ProximoLoteNFe(const rtl::Variant& empresa, std::int32_t incremento) {
    // A missing company counts as company "1". DefinirLoteNFe uses the same sequence name and the
    // same company rule, so the two work on one counter; the NFC-e and MDF-e pairs below do
    // likewise.
    return ObterValorSequencia("ult_num_lote_nfe", EmpresaTexto(empresa), incremento);
}
std::int32_t TSequencias::ProximoLoteNFCe(const rtl::Variant& empresa, std::int32_t incremento) {
    return ObterValorSequencia("ult_num_lote_nfce", EmpresaTexto(empresa), incremento);
}
std::int32_t TSequencias::ProximoLoteMDFe(const rtl::Variant& empresa, std::int32_t incremento) {
    return ObterValorSequencia("ult_num_lote_mdfe", EmpresaTexto(empresa), incremento);
}

std::int32_t TSequencias::DefinirLote(const std::string& nome, const rtl::Variant& empresa, std::int32_t valor,
                                      const std::string& mensagem) {
    // Resolved once and used in all the statements, so that the update and the read back concern
    // the same company even when it defaults to "1".
    const std::string codEmpresa = EmpresaTexto(empresa);
    // The sequence name is one of the three fixed ones.
    const std::int32_t atual = ObterValorSequencia(nome, codEmpresa, 0);
    // A value of 0 or less writes nothing, and the method then just returns the current number.
    // With 120 the row is set to 120 and 120 is read back.
    if (valor > 0) {
        auto q = Consulta(database_, transaction_,
                          rtl::Format("update tbl_sequencias set valor = %d where nome = '%s' and acodempresa = "
                                      ":acodempresa",
                                      valor, nome));
        q->ParamByName("acodempresa").SetValue(rtl::Variant(codEmpresa));
        q->Execute();
        // The update creates no row, so a sequence missing for this company ends here with the
        // caller's message.
        if (q->RowsAffected() == 0) throw rtl::Exception(mensagem);
    }
    // Read back for the company the value was written for.
    auto q = Consulta(
        database_, transaction_,
        rtl::Format("select valor from tbl_sequencias where nome = '%s' and acodempresa = :acodempresa", nome));
    q->ParamByName("acodempresa").SetValue(rtl::Variant(codEmpresa));
    q->Open();
    // The value obtained from the procedure is the fallback when the table has no row for this
    // company or holds Null.
    std::int32_t resultado = atual;
    if (!q->IsEmpty()) {
        q->First();
        const rtl::Variant v = q->FieldByName("valor").Value();
        if (!rtl::VarIsNullOrEmpty(v)) resultado = v.AsInteger();
    }
    q->Close();
    return resultado;
}

// The sequence name is a literal because DefinirLote puts it into SQL text between quotes; keep it
// so in these three methods.
std::int32_t TSequencias::DefinirLoteNFe(const rtl::Variant& empresa, std::int32_t valor) {
    return DefinirLote("ult_num_lote_nfe", empresa, valor, "Falha ao gerar número do lote da NF-e");
}
std::int32_t TSequencias::DefinirLoteNFCe(const rtl::Variant& empresa, std::int32_t valor) {
    return DefinirLote("ult_num_lote_nfce", empresa, valor, "Falha ao gerar número do lote da NFC-e");
}
std::int32_t TSequencias::DefinirLoteMDFe(const rtl::Variant& empresa, std::int32_t valor) {
    return DefinirLote("ult_num_lote_mdfe", empresa, valor, "Falha ao gerar número do lote da MDF-e");
}

}  // namespace brevanto
