/*
 * Keeps a credit balance per CPF/CNPJ in table creditos and the signed entries behind it in
 * creditos_lanc. Granting, using, paying out, reversing and deleting each change both tables, so
 * vr_saldo keeps matching the sum of the entries. The document is first reduced to its digits, the
 * checks run next, and only then are the balance and history written. No method here commits or
 * rolls back: the work happens in the transaction given to the constructor, and since a failure
 * can come after some rows were written, the caller must roll back on an exception. The read
 * methods take the stored balance, except the balance at a date, which is summed from the entries.
 */
#include "uCreditos.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "db/Firebird.h"
#include "db/Run.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "ov_api/uNumDoc.h"
#include "ov_api/uString.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "uAmbientePedidos.h"
#include "uConsultas.h"

namespace brevanto {

namespace {

// Slack for comparing amounts held as doubles: a difference of up to 0.0001 counts as equal, so
// rounding noise does not refuse an operation for the full balance.
constexpr double kTolerancia = 0.0001;

// A DEBUG line of the log; a text given as a function is built only when the
// log takes DEBUG lines, so the balance reads format nothing at the usual levels.
template <class Texto>
void Debug(Texto&& texto) {
    const std::shared_ptr<core::ILogger> log = core::GetLogger();
    // A missing logger is accepted and simply silences the line. Levels are ordered, so anything
    // below Debug returns before the text is built.
    if (!log || log->GetLevel() < core::LogLevel::Debug) return;
    // Decided at compile time, because a plain string cannot be called and a lambda cannot be
    // logged as text.
    if constexpr (std::is_invocable_v<Texto>)
        log->Debug(texto());
    else
        log->Debug(texto);
}

// Zero passes, and so does noise such as -0.00005; -0.01 is refused. Callers pass the amount
// unsigned and the methods apply the minus sign themselves, so a negative amount would turn a use
// into a grant.
void RecusarNegativo(double valor) {
    if (valor < -kTolerancia) throw core::EArgumentoInvalido("Valor inválido");
}

// Optional links (return, advance, receipt, note, order) reach the table as null when the caller
// gives an empty value.
rtl::Variant NuloSeVazio(const rtl::Variant& v) { return rtl::VarIsNullOrEmpty(v) ? rtl::Variant::Null() : v; }

// The reversal of an entry and a deletion use the entry's row as it is now.
struct TLancamento {
    std::int32_t id = 0;
    std::int32_t creditoId = 0;
    // "21" marks a reversal, even when the link to the reversed entry is null.
    std::string codOp;
    std::string empresa;
    rtl::TDateTime dhLanc = 0;
    // Signed: positive for a grant, negative for a use or a payment. A reversal therefore only has
    // to negate it.
    double valor = 0;
    // The part of the amount that moved vr_ressarcivel, with the same sign convention as valor.
    double ressarcivel = 0;
    bool estorno = false;  // a reversal of another entry
};

// The one value of a single-column select with one parameter; 0 when no row.
// Runs on the connection's cached statement, so a balance read again and
// again in one transaction is prepared once.
double LerSaldo(db::Database& database, db::Transaction& transacao, const char* sql, const char* param,
                const rtl::Variant& valor) {
    // No row and a null column both come back as 0, so a caller cannot tell "no credit record"
    // from "nothing left". GetSaldos and GetSaldosCliente report that difference in their result.
    const rtl::Variant saldo = db::ReadValue(database, transacao, sql, {{param, valor}});
    return saldo.IsNull() ? 0.0 : saldo.AsDouble();
}

}  // namespace

// Connection and transaction come from the caller, so several operations on this object can be
// committed or undone as one unit.
TCreditos::TCreditos(db::Database& database, db::Transaction& transacao) : database_(database), transacao_(transacao) {}

std::shared_ptr<ICreditos> TCreditos::Create(db::Database& database, db::Transaction& transacao) {
    return std::make_shared<TCreditos>(database, transacao);
}

// The punctuation has to go before the length is tested: a CPF written with dots and dash has 14
// characters, the length of a bare CNPJ, but only 11 digits. Only the length is checked here;
// LancarCredito also checks that the number is valid. The queries on creditos compare with this
// digits-only form.
std::string TCreditos::Normalizar(const std::string& cpfCnpj) {
    const std::string digitos = core::TString::FilterChars(cpfCnpj, "0123456789", true);
    if (digitos.size() != 11 && digitos.size() != 14) throw core::EArgumentoInvalido("CPF/CNPJ inválido");
    return digitos;
}

// A Firebird generator works outside transaction control: two stations get different ids, and an
// id drawn before a rollback is not given back, so gaps in the numbering are normal.
std::int32_t TCreditos::NovoLancamentoId() {
    return static_cast<std::int32_t>(db::GenId(database_, transacao_, "gen_creditos_lanc_id", 1));
}

// Adds signed deltas inside the update itself, so the sum starts from the row's value and not from
// one read earlier by the program. With a balance of 100 and a refundable part of 30, the deltas
// -50 and -30 leave 50 and 0. It creates no row: the credit record must already exist.
void TCreditos::MoverSaldo(std::int32_t creditoId, double valor, double ressarcivel) {
    db::Run(database_, transacao_,
            "update creditos set vr_saldo = vr_saldo + :valor, vr_ressarcivel = vr_ressarcivel + :vr_ressarcivel "
            "where id = :id",
            {{"valor", valor}, {"vr_ressarcivel", ressarcivel}, {"id", creditoId}});
}

// Writes one history row with the columns common to all entries plus those of the operation in
// proprias, and returns its id. It does not touch the balance; each caller must move that by the
// same signed amount, or the history and vr_saldo drift apart.
std::int32_t TCreditos::InserirLancamento(std::int32_t creditoId, const std::string& codOp, rtl::TDateTime dhLanc,
                                          double valor, db::NamedValues proprias) {
    // The column names are this unit's own; only the values are bound.
    std::string colunas = "id, credito_id, cod_op, acodempresa, dh_lanc, valor";
    std::string valores = ":id, :credito_id, :cod_op, :acodempresa, :dh_lanc, :valor";
    // Each extra name goes into both lists, so columns and parameters stay paired: autz_id adds ",
    // autz_id" to one and ", :autz_id" to the other.
    for (const db::NamedValue& c : proprias) {
        colunas += ", " + std::string(c.name);
        valores += ", :" + std::string(c.name);
    }
    const std::int32_t id = NovoLancamentoId();
    db::Statement& ins =
        db::Bind(database_, transacao_, "insert into creditos_lanc\r\n(" + colunas + ")\r\nvalues\r\n(" + valores + ")",
                 {{"id", id},
                  {"credito_id", creditoId},
                  {"cod_op", codOp},
                  {"acodempresa", ambiente::EmpresaAtual()},
                  {"dh_lanc", rtl::Variant::FromDate(dhLanc)},
                  {"valor", valor}});
    // The operation's own values are bound after the common ones and before the execute, since the
    // statement text already names their parameters.
    for (const db::NamedValue& c : proprias) ins.SetParam(c.name, c.value);
    ins.Execute();
    return id;
}

// Grants credit to a registered client: the first grant creates the document's balance row, later
// ones add to it, and both write a history entry whose id is returned. The checks come before any
// write, so a refused grant leaves the tables as they were.
std::int32_t TCreditos::LancarCredito(const std::string& cpfCnpj, const std::string& codOp, double valor,
                                      double valorRessarcivel, rtl::TDateTime dataHora, const rtl::Variant& devolucaoId,
                                      const rtl::Variant& adiantamentoId, const rtl::Variant& recebimentoId) {
    Debug([&] { return rtl::Format("Lançando crédito p/ CPF %s. VR=%.2m", cpfCnpj, valor); });
    const std::string doc = Normalizar(cpfCnpj);
    RecusarNegativo(valor);
    // The length tells the two kinds apart after Normalizar, and each has its own validity rule.
    if (doc.size() == 11 && !core::TCPF::Valido(doc)) throw core::EArgumentoInvalido("CPF inválido");
    if (doc.size() == 14 && !core::TCNPJ::Valido(doc)) throw core::EArgumentoInvalido("CNPJ inválido");
    {
        // The same digits are looked for as CPF and as CNPJ; a document that matches no client
        // gets no credit.
        db::Statement st(database_, transacao_, "select * from cliente where acpf = :cpf_cnpj or acgc = :cpf_cnpj");
        st.SetParam("cpf_cnpj", doc);
        st.Open();
        if (!st.Fetch()) throw core::ERecNotFoundError("Cliente não cadastrado");
    }
    const rtl::Variant existente =
        db::ReadValue(database_, transacao_, "select id from creditos where cpf_cnpj = :cpf_cnpj", {{"cpf_cnpj", doc}});
    // 0 stands for "no balance row yet" and selects the insert below.
    std::int32_t creditoId = rtl::VarIsNullOrEmpty(existente) ? 0 : existente.AsInteger();
    if (creditoId == 0) {
        Debug("Lançando crédito (inserindo...)");
        creditoId = static_cast<std::int32_t>(db::GenId(database_, transacao_, "gen_creditos_id", 1));
        // The new row starts with the granted amounts already in it, so MoverSaldo must not run in
        // this branch or the first grant would count twice.
        db::Run(database_, transacao_,
                "insert into creditos\r\n(id, cpf_cnpj, vr_saldo, vr_ressarcivel)\r\nvalues\r\n(:id, :cpf_cnpj, "
                ":vr_saldo, :vr_ressarcivel)",
                {{"id", creditoId}, {"cpf_cnpj", doc}, {"vr_saldo", valor}, {"vr_ressarcivel", valorRessarcivel}});
    } else {
        Debug("Lançando crédito (atualizando...)");
        MoverSaldo(creditoId, valor, valorRessarcivel);
    }
    Debug([&] { return rtl::Format("Crédito lançado com sucesso. Id=%d", creditoId); });
    Debug("Efetuando lançamento no histórico...");
    // The entry carries the same two amounts that went into the balance, which is what lets a
    // later reversal or deletion take out exactly what came in.
    const std::int32_t id = InserirLancamento(creditoId, codOp, dataHora, valor,
                                              {{"vr_ressarcivel", valorRessarcivel},
                                               {"devolucao_id", NuloSeVazio(devolucaoId)},
                                               {"adiantamento_id", NuloSeVazio(adiantamentoId)},
                                               {"recebimento_id", NuloSeVazio(recebimentoId)}});
    Debug("Histórico lançado com sucesso");
    return id;
}

// Uses credit: checks the balance, works out how much of the amount comes from the refundable
// part, writes a negative entry and lowers the balance. Returns the id of the entry.
std::int32_t TCreditos::BaixarCredito(const std::string& cpfCnpj, const std::string& codOp, double valor,
                                      rtl::TDateTime dataHora, const rtl::Variant& notaId,
                                      const rtl::Variant& ressarcimentoId, const rtl::Variant& pedidoId,
                                      const rtl::Variant& recebimentoId) {
    Debug([&] { return rtl::Format("Baixando o crédito. CPF=%s", cpfCnpj); });
    const std::string doc = Normalizar(cpfCnpj);
    RecusarNegativo(valor);
    // With a balance of 50, a use of 50.00005 passes and 50.01 is refused. GetSaldoAtual gives 0
    // for a document without a record, so a real amount already stops here; the "no credit" error
    // below is met only by amounts within the tolerance, such as 0.
    if (valor - GetSaldoAtual(doc) > kTolerancia)
        throw core::EArgumentoInvalido("Saldo insuficiente para realizar operação");
    std::int32_t creditoId = 0;
    {
        db::Statement st(database_, transacao_, "select id from creditos where cpf_cnpj = :cpf_cnpj");
        st.SetParam("cpf_cnpj", doc);
        st.Open();
        if (!st.Fetch()) throw rtl::Exception("Não há nenhum crédito para o CPF/CNPJ informado");
        creditoId = st.AsInteger(0);
    }
    // A use takes the refundable part first, but no more than is there. With 30 refundable, a use
    // of 50 takes 30 of it and a use of 20 takes 20, leaving 10. It has to be read before
    // MoverSaldo changes that column.
    const double ressarcivel = std::min(valor, GetSaldoRessarcivel(doc));
    const std::int32_t id = InserirLancamento(creditoId, codOp, dataHora, -valor,
                                              {{"vr_ressarcivel", -ressarcivel},
                                               {"nota_id", NuloSeVazio(notaId)},
                                               {"ressarcimento_id", NuloSeVazio(ressarcimentoId)},
                                               {"pedido_id", NuloSeVazio(pedidoId)},
                                               {"recebimento_id", NuloSeVazio(recebimentoId)}});
    MoverSaldo(creditoId, -valor, -ressarcivel);
    Debug("Crédito baixado com sucesso");
    return id;
}

// Pays credit out against an authorisation code. The code must exist, belong to this document and
// still be in status 'A'; the amount must fit both the authorisation and the balance. The
// authorisation is then closed, the balance lowered and a negative entry written with the
// authorisation's id.
std::int32_t TCreditos::EfetuarPagamento(const std::string& cpfCnpj, const std::string& codigoAutorizacao,
                                         const std::string& codOp, double valor) {
    Debug([&] { return rtl::Format("Efetuando pagamento p/ CPF %s CA %s", cpfCnpj, codigoAutorizacao); });
    const std::string doc = Normalizar(cpfCnpj);
    RecusarNegativo(valor);
    {
        // Looks the code up by itself, whatever its document or status, so an unknown code gets
        // its own message before the stricter search below.
        db::Statement st(database_, transacao_,
                         "select a.*, c.vr_saldo saldo from creditos_autz a inner join creditos c on (a.cpf_cnpj = "
                         "c.cpf_cnpj) where codigo = :codigo");
        st.SetParam("codigo", codigoAutorizacao);
        st.Open();
        if (!st.Fetch()) throw core::EValidationError("Codigo de autorização inexistente");
        if (valor - st.AsDouble(st.ColumnIndex("saldo")) > kTolerancia)
            throw core::EValidationError(
                rtl::Format("Valor do ressarcimento não pode exceder a %.2m", st.AsDouble(st.ColumnIndex("valor"))));
    }
    Debug("Localizando autorização...");
    std::int32_t autzId = 0;
    {
        // Status 'A' is what makes a code usable once: the update further down sets 'B', and a
        // second payment with the same code finds no row here.
        db::Statement st(database_, transacao_,
                         "select * from creditos_autz where cpf_cnpj = :cpf_cnpj and codigo = :codigo and status = "
                         "'A'");
        st.SetParam("cpf_cnpj", doc);
        st.SetParam("codigo", codigoAutorizacao);
        st.Open();
        if (!st.Fetch()) throw core::EValidationError("Código de autorização não localizada para o CPF/CNPJ informado");
        Debug("Localizado com sucesso");
        // Paying less than authorised is accepted: 60 against an authorisation of 100 passes.
        if (valor - st.AsDouble(st.ColumnIndex("valor")) > kTolerancia)
            throw core::EArgumentoInvalido("Valor do ressarcimento é maior que o valor autorizado");
        autzId = st.AsInteger(st.ColumnIndex("id"));
    }
    Debug("Baixando autorização...");
    {
        // Closes the authorisation as a whole, even after a partial payment. It is written before
        // the balance is checked again, so an error from there on must be rolled back by the
        // caller or the code stays spent.
        db::Statement upd(database_, transacao_,
                          "update creditos_autz set status = 'B', dh_baixa = current_timestamp where id = :id");
        upd.SetParam("id", autzId);
        upd.Execute();
    }
    Debug("Autorização baixada com sucesso");
    std::int32_t creditoId = 0;
    {
        db::Statement st(database_, transacao_, "select id, vr_saldo from creditos where cpf_cnpj = :cpf_cnpj");
        st.SetParam("cpf_cnpj", doc);
        st.Open();
        if (!st.Fetch()) throw core::ERecNotFoundError("Não há nenhum crédito para o CPF/CNPJ informado");
        // Checks the balance of the document given by the caller; column 1 is vr_saldo in this
        // select.
        if (valor - st.AsDouble(1) > kTolerancia)
            throw core::EArgumentoInvalido("Valor do ressarcimento é maior que o crédito disponível");
        creditoId = st.AsInteger(0);
    }
    Debug("Atualizando o valor do crédito...");
    db::Run(database_, transacao_, "update creditos set vr_saldo = vr_saldo - :valor where id = :id",
            {{"valor", valor}, {"id", creditoId}});
    Debug("Crédito atualizado com sucesso");
    Debug("Efetuado lançamento no histórico...");
    const std::int32_t id = InserirLancamento(creditoId, codOp, rtl::Now(), -valor, {{"autz_id", autzId}});
    Debug("Pagamento efetuado com sucesso");
    return id;
}

// Undoes an entry by adding its mirror image and leaves the original in the history. An entry of
// -50 with a refundable part of -30 gets a reversal of +50 and +30, and the balance rises by the
// same amounts. With forcar the 30-minute limit is lifted, but the other checks still apply.
std::int32_t TCreditos::EstornarLancamento(std::int32_t lancamentoId, bool forcar) {
    Debug([&] { return rtl::Format("Estornando lançamento: ID=%d", lancamentoId); });
    TLancamento l;
    {
        db::Statement st(database_, transacao_,
                         "select c.vr_saldo, l.vr_ressarcivel, l.*\r\nfrom creditos c\r\n inner join creditos_lanc l "
                         "on (c.id = l.credito_id)\r\nwhere l.id = :id");
        st.SetParam("id", lancamentoId);
        st.Open();
        if (!st.Fetch()) throw core::ERecNotFoundError("Não há nenhum crédito para o CPF/CNPJ informado");
        l.id = lancamentoId;
        l.creditoId = st.AsInteger(st.ColumnIndex("credito_id"));
        l.codOp = st.AsString(st.ColumnIndex("cod_op"));
        l.empresa = st.AsString(st.ColumnIndex("acodempresa"));
        l.dhLanc = st.AsDateTime(st.ColumnIndex("dh_lanc"));
        l.valor = st.AsDouble(st.ColumnIndex("valor"));
        // Read by position because vr_ressarcivel occurs twice in the result, once named in the
        // select and once through l.*; position 1 is the entry's own column.
        l.ressarcivel = st.AsDouble(1);
        l.estorno = !st.IsNull(st.ColumnIndex("lanc_estornado_id")) || l.codOp == "21";
    }
    // A reversal is final, and an entry is reversed once: the balance stays the
    // sum of the entries.
    if (l.estorno) throw core::EValidationError("Um estorno não pode ser estornado");
    {
        // Gives the plain message in the usual case. A reversal another station has not committed
        // yet may not be counted here, which is why the insert below handles that failure as well.
        db::Statement st(database_, transacao_, "select count(*) from creditos_lanc where lanc_estornado_id = :id");
        st.SetParam("id", lancamentoId);
        st.Open();
        st.Fetch();
        if (st.AsInteger(0) > 0) throw core::EValidationError("Este lançamento já foi estornado");
    }
    // Without forcar, an entry more than 30 minutes old stays as it is.
    if (!forcar && rtl::MinutesBetween(rtl::Now(), l.dhLanc) > 30)
        throw core::EValidationError("O lançamento não é estornável");
    // The reversal row is written under the current company, so only that company's own entries
    // may be reversed, even with forcar.
    if (l.empresa != ambiente::EmpresaAtual()) throw core::EValidationError("O lançamento não é estornável");

    // The reversal row first: its unique reference to the entry refuses a second
    // reversal made by another station at the same time.
    std::int32_t id = 0;
    try {
        id = InserirLancamento(l.creditoId, "21", rtl::Now(), -l.valor,
                               {{"vr_ressarcivel", -l.ressarcivel}, {"lanc_estornado_id", lancamentoId}});
    } catch (const db::EDatabaseError& e) {
        // Losing the race to another station, as a duplicate key or as an update conflict, is told
        // to the user in the same words as the check above.
        if (e.IsUniqueViolation() || e.IsUpdateConflict())
            throw core::EValidationError("Este lançamento já foi estornado");
        // Other database errors go up unchanged, so they are not mistaken for a repeated reversal.
        throw;
    }
    // Runs only once the reversal row was accepted, so a refused reversal never reaches the
    // balance.
    MoverSaldo(l.creditoId, -l.valor, -l.ressarcivel);
    Debug("Lançamento estornado com sucesso");
    return id;
}

// Removes an entry together with its reversal and takes their net amount out of the balance. A
// grant of 100 alone lowers the balance by 100; with its reversal of -100 the net is 0 and the
// balance stays.
void TCreditos::ExcluirLancamento(std::int32_t lancamentoId) {
    Debug([&] { return rtl::Format("Excluindo lançamento: ID=%d", lancamentoId); });
    // The entry and its reversal leave the balance with their amounts.
    std::int32_t creditoId = 0;
    double valor = 0, ressarcivel = 0;
    {
        // The sums must be read before the deletes, while the rows still exist. An entry and its
        // reversal share the same credito_id, so the grouping gives one row. EfetuarPagamento
        // inserts entries without vr_ressarcivel; coalesce counts a null there as 0.
        db::Statement st(database_, transacao_,
                         "select credito_id, sum(valor), sum(coalesce(vr_ressarcivel, 0)) from creditos_lanc where id "
                         "= :id or lanc_estornado_id = :id group by credito_id");
        st.SetParam("id", lancamentoId);
        st.Open();
        if (st.Fetch()) {
            creditoId = st.AsInteger(0);
            valor = st.AsDouble(1);
            ressarcivel = st.AsDouble(2);
        }
    }
    // The reversal goes first because it refers to the entry, so it is never left pointing at a
    // deleted row.
    db::Run(database_, transacao_, "delete from creditos_lanc where lanc_estornado_id = :id", {{"id", lancamentoId}});
    db::Run(database_, transacao_, "delete from creditos_lanc where id = :id", {{"id", lancamentoId}});
    // An id that matched no entry leaves creditoId at 0, and then there is no balance to move.
    if (creditoId != 0) MoverSaldo(creditoId, -valor, -ressarcivel);
    Debug("Lançamento excluído com sucesso");
}

// Reads the stored balance, not the history; a document without a credit record has 0.
double TCreditos::GetSaldoAtual(const std::string& cpfCnpj) {
    const std::string doc = Normalizar(cpfCnpj);
    Debug([&] { return rtl::Format("Obtendo saldo do CPF/CNPJ: %s", doc); });
    const double saldo = LerSaldo(database_, transacao_, "select vr_saldo from creditos where cpf_cnpj = :cpf_cnpj",
                                  "cpf_cnpj", rtl::Variant(doc));
    Debug("Saldo obtido com sucesso");
    return saldo;
}

// Finds the credit through the client's code. The join uses the CPF and falls back to the CNPJ
// when the CPF is empty or null, so a client with both filled in is looked up by CPF only.
double TCreditos::GetSaldoAtualCliente(const rtl::Variant& clienteId) {
    Debug([&] { return rtl::Format("Obtendo saldo do cliente: %s", rtl::VarToStr(clienteId)); });
    const double saldo = LerSaldo(database_, transacao_,
                                  "select vr_saldo from creditos cc inner join cliente c on (cc.cpf_cnpj = "
                                  "coalesce(nullif(c.acpf, ''), c.acgc)) where c.acodcliente = :acodcliente",
                                  "acodcliente", clienteId);
    Debug("Saldo obtido com sucesso");
    return saldo;
}

// The part of the balance that may be refunded; BaixarCredito uses it to split an amount, so 0 for
// a missing record means nothing is taken from it.
double TCreditos::GetSaldoRessarcivel(const std::string& cpfCnpj) {
    const std::string doc = Normalizar(cpfCnpj);
    Debug([&] { return rtl::Format("Obtendo saldo ressarcível do CPF/CNPJ: %s", doc); });
    const double saldo =
        LerSaldo(database_, transacao_, "select vr_ressarcivel from creditos where cpf_cnpj = :cpf_cnpj", "cpf_cnpj",
                 rtl::Variant(doc));
    Debug("Saldo ressarcível obtido com sucesso");
    return saldo;
}

// Uses the same CPF-before-CNPJ match as GetSaldoAtualCliente, so both read the same credit row
// for a client.
double TCreditos::GetSaldoRessarcivelCliente(const rtl::Variant& clienteId) {
    Debug([&] { return rtl::Format("Obtendo saldo ressarcível do cliente: %s", rtl::VarToStr(clienteId)); });
    const double saldo = LerSaldo(database_, transacao_,
                                  "select vr_ressarcivel from creditos cc inner join cliente c on (cc.cpf_cnpj = "
                                  "coalesce(nullif(c.acpf, ''), c.acgc)) where c.acodcliente = :acodcliente",
                                  "acodcliente", clienteId);
    Debug("Saldo ressarcivel obtido com sucesso");
    return saldo;
}

// The stored balance knows only the present, so the balance at a past date is rebuilt by adding
// the signed entries up to it: +100 and -30 before the date and -20 after it give 70.
double TCreditos::GetSaldoNaData(const std::string& cpfCnpj, rtl::TDateTime data) {
    const std::string doc = Normalizar(cpfCnpj);
    Debug([&] { return rtl::Format("Obtendo saldo do CPF/CNPJ %s na data %s", doc, rtl::DateToStr(data)); });
    db::Statement st(database_, transacao_,
                     "select sum(l.valor) from creditos c inner join creditos_lanc l on (c.id = l.credito_id) where "
                     "cpf_cnpj = :cpf_cnpj and dh_lanc <= :dh_lanc");
    st.SetParam("cpf_cnpj", doc);
    // The whole day counts: an entry made at 18:00 is included even when the date given is that
    // day's midnight.
    st.SetParam("dh_lanc", rtl::Variant::FromDate(rtl::EndOfTheDay(data)));
    st.Open();
    // A sum over no entries still returns one row, holding null, so both a failed fetch and a null
    // have to become 0.
    const double saldo = st.Fetch() && !st.IsNull(0) ? st.AsDouble(0) : 0.0;
    Debug("Saldo obtido com sucesso");
    return saldo;
}

// Gives both balances from one read, so they belong to the same state of the row. The result says
// whether a credit record exists; without one both outputs are set to 0, so the caller's old
// values do not survive.
bool TCreditos::GetSaldosCliente(const rtl::Variant& clienteId, double& saldo, double& ressarcivel) {
    Debug([&] { return rtl::Format("Obtendo saldos do cliente: %s", rtl::VarToStr(clienteId)); });
    db::Statement st(database_, transacao_,
                     "select vr_saldo, vr_ressarcivel from creditos cc inner join cliente c on (cc.cpf_cnpj = "
                     "coalesce(nullif(c.acpf, ''), c.acgc)) where c.acodcliente = :acodcliente");
    st.SetParam("acodcliente", clienteId);
    st.Open();
    const bool achou = st.Fetch();
    saldo = achou ? st.AsDouble(0) : 0.0;
    ressarcivel = achou ? st.AsDouble(1) : 0.0;
    Debug("Saldo obtido com sucesso");
    return achou;
}

// The same pair looked up by document; false means there is no record, while true with 0 means the
// credit is used up.
bool TCreditos::GetSaldos(const std::string& cpfCnpj, double& saldo, double& ressarcivel) {
    const std::string doc = Normalizar(cpfCnpj);
    Debug([&] { return rtl::Format("Obtendo saldos do CPF/CNPJ: %s", doc); });
    db::Statement st(database_, transacao_, "select vr_saldo, vr_ressarcivel from creditos where cpf_cnpj = :cpf_cnpj");
    st.SetParam("cpf_cnpj", doc);
    st.Open();
    const bool achou = st.Fetch();
    saldo = achou ? st.AsDouble(0) : 0.0;
    ressarcivel = achou ? st.AsDouble(1) : 0.0;
    Debug("Saldo obtido com sucesso");
    return achou;
}

// Builds the history query for one document and period and returns it with its parameters set; it
// is not opened here. It works on this object's connection and transaction, so it also sees
// entries not yet committed in that transaction.
std::shared_ptr<IConsulta> TCreditos::GetHistorico(const std::string& cpfCnpj, bool decrescente,
                                                   rtl::TDateTime dataInicial, rtl::TDateTime dataFinal) {
    Debug([&] { return rtl::Format("Obtendo histórico dos créditos do cliente: %s", cpfCnpj); });
    const std::string doc = Normalizar(cpfCnpj);
    auto consulta = std::make_shared<TConsulta>(&database_, &transacao_);
    db::TSQLStrings& sql = consulta->SQL();
    sql.BeginUpdate();
    sql.Clear();
    // The inner join on mon_attachments supplies the user of each entry and leaves out entries
    // without a matching row there. An operation code missing from the case gets a null
    // description. "order by" must stay the last line, because the descending option is appended
    // to it. Sorting by id gives the order of creation, which can differ from dh_lanc since
    // callers may pass their own date.
    for (const char* linha :
         {"select cl.id,", "  cl.dh_lanc, cl.acodempresa, cl.cod_op,", "  case cl.cod_op ",
          "    when '00' then '00-Lançamento'", "    when '01' then '01-Lanç. Avulso'", "    when '10' then '10-Uso'",
          "    when '20' then '20-Estorno'", "    when '21' then '21-Estorno Lanç.'",
          "    when '30' then '30-Ressarcimento'", "    when '31' then '31-Ressarc. Avulso'", "  end desc_op, ",
          "  cl.valor, a.cod_usuario acodusuario, cl.lanc_estornado_id", "from creditos_lanc cl",
          "  inner join creditos cc on (cl.credito_id = cc.id)",
          "  inner join mon_attachments a on (cl.attachment_id = a.mon_attachment_id)", "where cc.cpf_cnpj = :cpf_cnpj",
          "  and cl.dh_lanc between :dt_ini and :dt_fin", "order by cl.id"})
        sql.Add(linha);
    if (decrescente) sql.Add("  desc");
    sql.EndUpdate();
    consulta->ParamByName("cpf_cnpj").SetAsString(doc);
    // The period covers whole days, from the start of the first to the end of the last, whatever
    // times the caller's dates carry.
    consulta->ParamByName("dt_ini").SetAsDateTime(rtl::DateOf(dataInicial));
    consulta->ParamByName("dt_fin").SetAsDateTime(rtl::EndOfTheDay(dataFinal));
    Debug([&] { return rtl::Format("Histórico dos créditos do cliente obtido com sucesso: %s", cpfCnpj); });
    return consulta;
}

}  // namespace brevanto
