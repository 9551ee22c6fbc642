/*
 * Moves a product's stock between the available, reserved, blocked and initial columns of
 * produtos_estoque (a row per sector) and produtos (the totals), and keeps the history in
 * movestoq. A typical move changes the sector's row through a guarded update, then the total or a
 * mirrored sector in an overridable step, then writes the movement line; a refused update throws
 * before the later steps. The fiscal and physical strategy overrides those steps to keep sector n
 * and sector n + 1000 in step. The work runs in the caller's transaction, on statements cached by
 * their text, and nothing here commits.
 */
#include "uEstoque.h"

#include <algorithm>
#include <cmath>

#include "brevanto/uLocalConfig.h"
#include "brevanto/uLogSistema.h"
#include "db/Firebird.h"
#include "ov_api/uCriteria.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace compartilhado {

using brevanto::EAssertionFailed;
using brevanto::teAtual;
using brevanto::teBloqueado;
using brevanto::teInicial;
using brevanto::teReservado;
using rtl::Format;
using rtl::Variant;

namespace {

// Quantities are doubles, and sums such as 0.1 + 0.2 miss their exact value, so differences up to
// 0.0001 count as zero. With it, -0.00005 is neither negative nor positive.
constexpr double kTolerancia = 0.0001;
// Ten times finer than kTolerancia; it decides whether a reservation is large enough to deserve a
// new row in estoq_reserv.
constexpr double kToleranciaReserva = 0.00001;

// The three tests do not overlap: at exactly 0.0001 Positivo is false and Zero is true. A NaN
// fails all three.
bool Negativo(double q) { return q < -kTolerancia; }
bool Positivo(double q) { return q > kTolerancia; }
bool Zero(double q) { return std::fabs(q) <= kTolerancia; }

// Variants of the call traces: their text, Null as "NULL".
std::string TextoVariant(const Variant& v) { return v.IsNull() || v.IsEmpty() ? "NULL" : rtl::VarToStr(v); }
const char* TextoBool(bool b) { return b ? "True" : "False"; }
// An unassigned Variant becomes an SQL null, so the optional fields a caller leaves out of a
// movement are stored as null.
Variant Nulo(const Variant& v) { return v.IsEmpty() ? Variant::Null() : v; }
Variant Data(rtl::TDateTime d) { return Variant::FromDate(d); }

// A traced call on the process-wide logger: opened now, closed at scope end.
class TChamada {
public:
    // The shared pointer is kept, so Leave reaches the same logger that got Enter even if the
    // process-wide one is replaced in between.
    explicit TChamada(const std::string& texto) : logger_(core::GetLogger()) { logger_->Enter(texto); }
    // Runs on exceptions as well, which keeps Enter and Leave paired. A throw from Leave is
    // swallowed because one escaping a destructor would end the program.
    ~TChamada() {
        try {
            logger_->Leave();
        } catch (...) {
        }
    }
    TChamada(const TChamada&) = delete;
    TChamada& operator=(const TChamada&) = delete;

private:
    std::shared_ptr<core::ILogger> logger_;
};

// "/* <operation> */" followed by the statement.
std::string Comentado(const char* operacao, const std::string& sql) {
    // The comment is also part of the text that Sql uses as its cache key, so two operations with
    // the same SQL keep separate statements.
    return std::string("/* ") + operacao + " */\n" + sql;
}

// An operation made all-or-nothing inside the caller's transaction: a savepoint
// now, released on success, rolled back to when the operation fails.
class TPontoSalvamento {
public:
    // A savepoint needs an open transaction, so one is started when the caller has none. It stays
    // open after this object is gone, and ending it is left to the caller.
    TPontoSalvamento(db::Database& database, db::Transaction& transaction, const char* nome)
        : database_(database), transaction_(transaction), nome_(nome) {
        if (!transaction_.InTransaction()) transaction_.Start();
        database_.ExecuteImmediate(transaction_, "savepoint " + nome_);
    }
    // Must be the last step of the protected work. ativo_ is cleared after the release, so a
    // release that throws still leads to the rollback in the destructor.
    void Liberar() {
        database_.ExecuteImmediate(transaction_, "release savepoint " + nome_ + " only");
        ativo_ = false;
    }
    // With ativo_ still set the work failed or left early: its writes are undone back to the
    // savepoint, while earlier writes of the caller's transaction stay. Errors are swallowed
    // because another exception may be on its way, and that one must reach the caller.
    ~TPontoSalvamento() {
        if (!ativo_) return;
        try {
            database_.ExecuteImmediate(transaction_, "rollback to savepoint " + nome_);
            database_.ExecuteImmediate(transaction_, "release savepoint " + nome_ + " only");
        } catch (...) {
        }
    }
    TPontoSalvamento(const TPontoSalvamento&) = delete;
    TPontoSalvamento& operator=(const TPontoSalvamento&) = delete;

private:
    db::Database& database_;
    db::Transaction& transaction_;
    // Joined into the SQL text, since a savepoint name cannot be a parameter; it has to be a fixed
    // identifier.
    std::string nome_;
    bool ativo_ = true;
};

}  // namespace

// ============================================================ TEstrategiaEstoque

TEstrategiaEstoque::TEstrategiaEstoque(db::Database& database, db::Transaction& transaction)
    : database_(database), transaction_(transaction) {}

TEstrategiaEstoque::~TEstrategiaEstoque() = default;

// Column names cannot be bound as parameters, so callers format the result into the SQL text; it
// comes from this fixed list. teAtual and unlisted values give nestoqatual.
const char* TEstrategiaEstoque::NomeColunaEstoque(TTipoEstoque tipo) {
    switch (tipo) {
        case teReservado:
            return "nestoqreserv";
        case teBloqueado:
            return "nestoqbloq";
        case teInicial:
            return "nestoqinicial";
        default:
            return "nestoqatual";
    }
}

// Returns the statement kept for this exact text, made on first use and handed back closed and
// with its parameters cleared. The map holds pointers, so the reference survives later insertions,
// but a second call with the same text resets the statement. Rows must therefore be read out, and
// parameters set anew, around calls that may run the same query.
db::Statement& TEstrategiaEstoque::Sql(const std::string& texto) {
    auto& st = statements_[texto];
    if (!st) {
        st = std::make_unique<db::Statement>(database_, transaction_, texto);
        st->SetCountRows(true);  // the guards read how many rows each write changed
    }
    if (st->Active()) st->Close();
    st->ClearParams();
    return *st;
}

// The row count is the success test of the guarded writes: 0 means the WHERE clause, guard
// included, matched no row.
std::int64_t TEstrategiaEstoque::Executar(db::Statement& st) {
    st.Execute();
    return st.RowsAffected();
}

// Copies the whole result and closes the cursor before returning. Callers can then loop over the
// copy and run further statements, even with the same text, without disturbing an open read.
std::vector<std::vector<Variant>> TEstrategiaEstoque::Consultar(db::Statement& st) {
    std::vector<std::vector<Variant>> linhas;
    st.Open();
    const int n = st.ColumnCount();
    while (st.Fetch()) {
        std::vector<Variant> linha;
        linha.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) linha.push_back(st.Value(i));
        linhas.push_back(std::move(linha));
    }
    st.Close();
    return linhas;
}

// Gives the first column of the first row. No row and a null value both come back as Null, so a
// missing record looks like an empty one; the stock queries turn both into 0.
Variant TEstrategiaEstoque::ValorUnico(db::Statement& st) {
    st.Open();
    Variant v = st.Fetch() ? st.Value(0) : Variant::Null();
    st.Close();
    return v;
}

namespace {
db::Statement& Com(db::Statement& st, db::NamedValues valores) {
    for (const db::NamedValue& v : valores) st.SetParam(v.name, v.value);
    return st;
}
}  // namespace

std::int64_t TEstrategiaEstoque::Executar(const std::string& texto, db::NamedValues valores) {
    return Executar(Com(Sql(texto), valores));
}

Variant TEstrategiaEstoque::ValorUnico(const std::string& texto, db::NamedValues valores) {
    return ValorUnico(Com(Sql(texto), valores));
}

// Builds and runs one update: with a sector it addresses that sector's row of produtos_estoque,
// without one the product's total in produtos. The guard goes into the WHERE clause, so check and
// write are one statement and no other station can take the stock between them. A result of 0
// means either no such row or a refused guard, and the caller decides whether that is an error.
std::int64_t TEstrategiaEstoque::MoverEstoque(const char* operacao, const std::string& atribuicoes,
                                              const std::string& guarda, const std::string& produto,
                                              const std::string& empresa, std::optional<int> setor,
                                              db::NamedValues valores) {
    const std::string texto = std::string("update ") + (setor ? "produtos_estoque" : "produtos") + " set " +
                              atribuicoes + " where (acodempresa = :acodempresa) and (acodproduto = :acodproduto)" +
                              (setor ? " and (setor_id = :setor_id)" : "") + guarda;
    db::Statement& st = Com(Sql(Comentado(operacao, texto)), valores);
    st.SetParam("acodempresa", empresa);
    st.SetParam("acodproduto", produto);
    if (setor) st.SetParam("setor_id", *setor);
    return Executar(st);
}

// Adds quant to one column of the product's total; a negative quant takes stock out. With validar,
// a withdrawal is refused when the column holds less than is asked, while an entry needs no guard.
// The exception covers a missing product and a refused guard alike.
void TEstrategiaEstoque::_BaixaEstoqueProdutos(const std::string& produto, const std::string& empresa, double quant,
                                               TTipoEstoque tipo, bool validar) {
    TChamada chamada(Format("TEstrategiaEstoque._BaixaEstoqueProdutosEstoque('%s', '%s', %g, %d, %s)", produto, empresa,
                            quant, static_cast<int>(tipo), TextoBool(validar)));
    const char* coluna = NomeColunaEstoque(tipo);
    // For quant = -5 the clause reads column >= -(-5), so at least 5 must be there. A quant
    // between -0.0001 and 0 counts as zero and gets no guard.
    const std::string guarda = Negativo(quant) && validar ? Format(" and (%s >= -:quant)", coluna) : "";
    if (MoverEstoque("TEstrategiaEstoque._BaixaEstoqueProdutos()", Format("%0:s = %0:s + :quant", coluna), guarda,
                     produto, empresa, std::nullopt, {{"quant", quant}}) == 0)
        throw rtl::Exception(Format(
            "Não foi possível atualizar o estoque do produto %s. Produto não encontrado ou quantidade insuficiente",
            produto));
}

// The same sum as _BaixaEstoqueProdutos, on the row of one sector. It leaves the total in produtos
// alone, so the caller has to see to that, or the total drifts away from the sectors.
void TEstrategiaEstoque::_BaixaEstoqueProdutosEstoque(const std::string& produto, const std::string& empresa,
                                                      double quant, int setor, TTipoEstoque tipo, bool validar) {
    TChamada chamada(Format("TEstrategiaEstoque._BaixaEstoqueProdutosEstoque('%s', '%s', %g, %d, %d, %s)", produto,
                            empresa, quant, setor, static_cast<int>(tipo), TextoBool(validar)));
    const char* coluna = NomeColunaEstoque(tipo);
    const std::string guarda = Negativo(quant) && validar ? Format(" and (%s >= -:quant)", coluna) : "";
    if (MoverEstoque("TEstrategiaEstoque._BaixaEstoqueProdutosEstoque()", Format("%0:s = %0:s + :quant", coluna),
                     guarda, produto, empresa, setor, {{"quant", quant}}) == 0)
        throw rtl::Exception(Format(
            "Não foi possível atualizar o estoque do produto %s. Produto não encontrado no setor %d ou quantidade "
            "insuficiente",
            produto, setor));
}

void TEstrategiaEstoque::_InsereMovEstoque(const std::string& produto, const std::string& empresa, int setor,
                                           rtl::TDateTime data, const std::string& tipoMov, double quant,
                                           const Variant& cliente, const Variant& numNota, const Variant& fornecedor,
                                           const Variant& devolucaoId, const std::string& observacao, int usuario,
                                           bool ajuste) {
    // The record is filled by position, so these arguments must follow the order in which
    // TMovimentoEstoque declares its fields. Swapping two Variants, such as cliente and
    // fornecedor, would still compile and store them in the wrong columns.
    _InsereMovEstoque(TMovimentoEstoque{produto, empresa, setor, data, tipoMov, quant, cliente, numNota, fornecedor,
                                        devolucaoId, observacao, usuario, ajuste});
}

// Writes one line of history and touches no stock column; callers change the columns themselves.
// quant keeps its sign, so a withdrawal of 5 is stored as -5 with type S, and queries that add up
// withdrawals have to reverse it.
void TEstrategiaEstoque::_InsereMovEstoque(const TMovimentoEstoque& m) {
    // The binding names the record's fields one for one, so adding a field to TMovimentoEstoque
    // stops compilation here until the insert has been considered.
    const auto& [produto, empresa, setor, data, tipoMov, quant, cliente, numNota, fornecedor, devolucaoId, observacao,
                 usuario, ajuste] = m;
    TChamada chamada(Format("TEstrategiaEstoque._InsereMovEstoque('%s', '%s', %d, '%s', %g, %s, %s, %s, '%s', %d)",
                            produto, empresa, setor, rtl::FormatDateTime("dd/mm/yyyy", data), quant,
                            TextoVariant(cliente), TextoVariant(numNota), TextoVariant(fornecedor), observacao,
                            usuario));
    // The balance after the move is not stored: estoqueatual goes in as a literal 0, and
    // GetEstoqueDoDiaNoSetor works a balance out from the initial line plus the movements.
    auto& st = Sql(Comentado(
        "TEstrategiaEstoque._InsereMovEstoque()",
        "insert into movestoq (dimplantacao, acodempresa, acodproduto, nqtdemov, aobservacao, acodusuario, "
        "acodcliente, acodfornecedor, anumnota, atipomov, estoqueatual, setor_id, devolucao_id, ajuste) values "
        "(:dimplantacao, :acodempresa, :acodproduto, :nqtdemov, :aobservacao, :acodusuario, :acodcliente, "
        ":acodfornecedor, :anumnota, :atipomov, 0, :setor_id, :devolucao_id, :ajuste)"));
    st.SetParam("dimplantacao", Data(data));
    st.SetParam("acodempresa", empresa);
    st.SetParam("acodproduto", produto);
    st.SetParam("nqtdemov", quant);
    st.SetParam("aobservacao", observacao);
    st.SetParam("acodusuario", usuario);
    st.SetParam("acodcliente", Nulo(cliente));
    st.SetParam("acodfornecedor", Nulo(fornecedor));
    st.SetParam("anumnota", Nulo(numNota));
    st.SetParam("atipomov", tipoMov);
    st.SetParam("setor_id", setor);
    st.SetParam("devolucao_id", Nulo(devolucaoId));
    st.SetParam("ajuste", ajuste ? "T" : "F");
    if (Executar(st) == 0)
        throw rtl::Exception(Format("Não foi possível gerar movimentação do estoque do produto '%s'", produto));
}

void TEstrategiaEstoque::InicializarSeNecessario(const std::string& produto, const std::string& empresa, int setor,
                                                 rtl::TDateTime data, double quant, int usuario) {
    // A sector that is already initialised is left as it is. Without the test a second run would
    // overwrite its current stock with quant and zero the reserved and blocked columns. DateOf
    // drops the time of day, so the initial line carries the bare date.
    if (!EstoqueInicializado(produto, empresa, setor))
        _InicializeEstoque(produto, empresa, quant, rtl::DateOf(data), setor, usuario);
}

// ======================================================= TEstrategiaEstoquePadrao

int TEstrategiaEstoquePadrao::GetSetorPadrao() { return 1; }

// Entries above the tolerance are E and the rest are S, a quantity of zero included: 2.5 gives E,
// -2.5 and 0 give S.
std::string TEstrategiaEstoquePadrao::TipoMovimento(double quant) { return Positivo(quant) ? "E" : "S"; }

// ---- available stock ----

void TEstrategiaEstoquePadrao::BaixarDisponivel(const std::string& produto, const std::string& empresa, double quant,
                                                int setor, bool validar) {
    TChamada chamada(Format("TEstrategiaEstoquePadrao.BaixarDisponivel('%s', '%s', %g, %d, %s)", produto, empresa,
                            quant, setor, TextoBool(validar)));
    // The sector goes first because its update carries the guard: a refusal throws before the
    // total or a mirrored sector is touched. The next call is the overridable step that brings
    // those into line.
    _BaixaEstoqueProdutosEstoque(produto, empresa, quant, setor, teAtual, validar);
    AposBaixarDisponivel(produto, empresa, quant, setor, teAtual);
}

void TEstrategiaEstoquePadrao::AposBaixarDisponivel(const std::string& produto, const std::string& empresa,
                                                    double quant, int, TTipoEstoque tipo) {
    // Adds the same quant to the total without a guard, since the sector's update has already
    // decided whether the move may happen. Taking 3 from a sector thus lowers the sector and the
    // total by 3.
    _BaixaEstoqueProdutos(produto, empresa, quant, tipo, false);
}

void TEstrategiaEstoquePadrao::Movimentar(const std::string& produto, const std::string& empresa, rtl::TDateTime data,
                                          double quant, int setor, bool validar, const Variant& cliente,
                                          const Variant& numNota, const Variant& fornecedor, const Variant& devolucaoId,
                                          const std::string& observacao, int usuario, bool doReservado, int pedidoId) {
    // validar has no effect when the goods come out of reserved stock, and pedidoId matters on
    // that path alone, where it finds the order's reservation.
    if (doReservado)
        BaixarReservado(produto, empresa, quant, setor, pedidoId);
    else
        BaixarDisponivel(produto, empresa, quant, setor, validar);
    // Written after the columns, so a refused withdrawal leaves no line in the history.
    _InsereMovEstoque({.produto = produto,
                       .empresa = empresa,
                       .setor = setor,
                       .data = data,
                       .tipoMov = TipoMovimento(quant),
                       .quant = quant,
                       .cliente = cliente,
                       .numNota = numNota,
                       .fornecedor = fornecedor,
                       .devolucaoId = devolucaoId,
                       .observacao = observacao,
                       .usuario = usuario});
}

void TEstrategiaEstoquePadrao::AjustarEstoque(const std::string& produto, const std::string& empresa,
                                              rtl::TDateTime data, double quant, int setor,
                                              const std::string& observacao, int usuario) {
    // A correction is guarded whatever the caller wants: taking out more than nestoqatual holds
    // throws. The ajuste mark sets its line apart from ordinary moves with the same E or S type.
    BaixarDisponivel(produto, empresa, quant, setor, true);
    _InsereMovEstoque({.produto = produto,
                       .empresa = empresa,
                       .setor = setor,
                       .data = data,
                       .tipoMov = TipoMovimento(quant),
                       .quant = quant,
                       .observacao = observacao,
                       .usuario = usuario,
                       .ajuste = true});
}

// Takes an order's items out of available stock, with one move for each product: lines of the same
// product are added up first, so lines of 2 and 3 give a single move of -5. Product types 2 and 3
// are left out by the query, and an order with no matching items causes no move.
void TEstrategiaEstoquePadrao::BaixarEstoqueDoPedido(int pedidoId, bool validar, int usuario) {
    auto& ped = Sql(Comentado("TEstrategiaEstoquePadrao.BaixarEstoqueDoPedido()",
                              "select p.numero, p.acodempresa from pedidos p where p.id = :pedido_id"));
    ped.SetParam("pedido_id", pedidoId);
    const auto cab = Consultar(ped);
    const Variant numero = cab.empty() ? Variant::Null() : cab[0][0];
    const std::string empresa = cab.empty() ? std::string() : rtl::VarToStr(cab[0][1]);
    // The order number is padded to six digits, so 123 ends the text as 000123; a null number
    // shows as 000000.
    const std::string observacao =
        "FINAL. OF. PED. Nº " + rtl::FormatFloat("000000", numero.IsNull() ? 0 : numero.AsDouble());

    auto& itens = Sql(Comentado(
        "TEstrategiaEstoquePadrao.BaixarEstoqueDoPedido()",
        "select ip.produto_id, sum(ip.qtde) as soma from itemspedido ip inner join produtos p on (ip.produto_id = "
        "p.acodproduto) where ip.pedido_id = :pedido_id and p.tipoproduto not in ('2','3') group by ip.produto_id"));
    itens.SetParam("pedido_id", pedidoId);
    const auto linhas = Consultar(itens);
    const int setor = GetSetorPadrao();
    for (const auto& l : linhas) {
        const double soma = l[1].IsNull() ? 0.0 : l[1].AsDouble();
        // doReservado is false, so the stock comes from nestoqatual, and pedidoId goes along
        // without effect. With validar, a product short of stock throws while the moves of earlier
        // products are already in the transaction, so the caller has to roll it back.
        Movimentar(rtl::VarToStr(l[0]), empresa, rtl::Now(), -soma, setor, validar, Variant::Null(), Variant::Null(),
                   Variant::Null(), Variant::Null(), observacao, usuario, false, pedidoId);
    }
}

void TEstrategiaEstoquePadrao::TransferirEntreSetores(const std::string& produto, const std::string& empresa,
                                                      int origem, int destino, double quant, int usuario,
                                                      const std::string& observacao, bool doReservado) {
    // Both sectors are checked before the first move, so a destination that was not initialised
    // cannot leave the quantity taken from the origin and put nowhere.
    for (int setor : {origem, destino})
        if (!EstoqueInicializado(produto, empresa, setor))
            throw core::EValidationError(Format("Estoque %d não inicializado", setor));
    // The two moves cancel out in the product's total: transferring 4 adds -4 and then +4 to
    // produtos. validar is false, so the origin gets no guard. With pedidoId 0 no row of
    // estoq_reserv is touched, even when doReservado moves the reserved columns.
    Movimentar(produto, empresa, rtl::Now(), -quant, origem, false, Variant::Null(), Variant::Null(), Variant::Null(),
               Variant::Null(), observacao, usuario, doReservado, 0);
    Movimentar(produto, empresa, rtl::Now(), quant, destino, false, Variant::Null(), Variant::Null(), Variant::Null(),
               Variant::Null(), observacao, usuario, doReservado, 0);
}

// ---- blocked stock ----

void TEstrategiaEstoquePadrao::MovimentarBloqueado(const std::string& produto, const std::string& empresa, int setor,
                                                   rtl::TDateTime data, double quant, const std::string& tipoMov,
                                                   const Variant& numNota, const Variant& fornecedor,
                                                   const std::string& observacao, int usuario, bool totais) {
    // Moves the blocked column by a signed quant, and the caller supplies the movement type that
    // fits the sign. totais is false when a mirrored sector repeats a move whose total was already
    // counted; counting it again would double the product's blocked stock.
    _BaixaEstoqueProdutosEstoque(produto, empresa, quant, setor, teBloqueado, false);
    if (totais) _BaixaEstoqueProdutos(produto, empresa, quant, teBloqueado, false);
    _InsereMovEstoque({.produto = produto,
                       .empresa = empresa,
                       .setor = setor,
                       .data = data,
                       .tipoMov = tipoMov,
                       .quant = quant,
                       .numNota = numNota,
                       .fornecedor = fornecedor,
                       .observacao = observacao,
                       .usuario = usuario});
}

void TEstrategiaEstoquePadrao::EntradaEstoqueBloqueado(const std::string& produto, const std::string& empresa,
                                                       int setor, rtl::TDateTime data, double quant,
                                                       const Variant& numNota, const Variant& fornecedor,
                                                       const std::string& observacao, int usuario) {
    // Entries and exits both take a positive amount, and the method chosen gives the direction. A
    // value such as -0.00005 lies within the tolerance and is let through.
    if (Negativo(quant)) throw core::EArgumentoInvalido("Quantidade inválida");
    MovimentarBloqueado(produto, empresa, setor, data, quant, "E", numNota, fornecedor, observacao, usuario, true);
}

void TEstrategiaEstoquePadrao::SaidaEstoqueBloqueado(const std::string& produto, const std::string& empresa, int setor,
                                                     rtl::TDateTime data, double quant, const Variant& numNota,
                                                     const Variant& fornecedor, const std::string& observacao,
                                                     int usuario) {
    if (Negativo(quant)) throw core::EArgumentoInvalido("Quantidade inválida");
    // An exit of 5 goes on as -5, so the one addition in MovimentarBloqueado serves both
    // directions.
    MovimentarBloqueado(produto, empresa, setor, data, -quant, "S", numNota, fornecedor, observacao, usuario, true);
}

void TEstrategiaEstoquePadrao::DisponibilizarEstoque(const std::string& produto, const std::string& empresa,
                                                     double quant, int setor) {
    // Turns blocked stock into available stock, first in the sector and then in the total, by an
    // update that lowers one column and raises the other. With 10 blocked, releasing 4 leaves 6
    // blocked and adds 4 to available. No movement line is written here, as
    // EntradaEstoqueBloqueado already recorded the goods as an E line when they came in.
    const char* const op = "TEstrategiaEstoquePadrao.DisponibilizarEstoque()";
    const char* const disponibilizar = "nestoqbloq = nestoqbloq - :quant, nestoqatual = nestoqatual + :quant";
    const char* const guarda = " and (nestoqbloq >= :quant)";
    if (MoverEstoque(op, disponibilizar, guarda, produto, empresa, setor, {{"quant", quant}}) == 0)
        throw rtl::Exception(
            Format("Não foi possível disponibilizar a quantidade solicitada do produto %s no setor %d porque não há "
                   "quantidade suficiente no estoque \"Ag. marcação de preços\" ou o registro não foi encontrado",
                   produto, setor));
    // The total is stored apart from the sectors and can differ from them, so it gets the same
    // guard. By now the sector's row has changed, so after this exception the transaction must not
    // be committed as it stands.
    if (MoverEstoque(op, disponibilizar, guarda, produto, empresa, std::nullopt, {{"quant", quant}}) == 0)
        throw rtl::Exception(Format(
            "Não foi possível disponibilizar a quantidade solicitada do produto %s porque não há quantidade "
            "suficiente no estoque \"Ag. marcação de preços\" ou o registro não foi encontrado. Tente sincronizar "
            "os estoques usando a ferramenta especial pra isso no menu Ferramentas",
            produto));
}

// ---- reservations ----

void TEstrategiaEstoquePadrao::ReservarNoSetor(const std::string& produto, const std::string& empresa, double quant,
                                               int setor, int pedidoId, bool validar) {
    // Positive ids are orders and negative ones requisitions (see ReservarPeloPedido); zero is
    // neither and is refused before a write.
    if (pedidoId == 0) throw EAssertionFailed("Pedido_ID não pode ser zero");
    try {
        ReservarNoSetorSemConflito(produto, empresa, quant, setor, pedidoId, validar);
    } catch (const db::EDatabaseError& e) {
        // A clash with another transaction over the same row gets a type of its own that names the
        // product, so callers can tell it from other database errors, which are passed on
        // unchanged.
        if (e.IsUpdateConflict()) throw EConflitoEstoque(e.what(), produto);
        throw;
    }
}

// Moves quant from available to reserved in the sector, repeats it on the total and then notes in
// estoq_reserv which order holds it. A negative quant runs the same sums backwards and gives stock
// back.
void TEstrategiaEstoquePadrao::ReservarNoSetorSemConflito(const std::string& produto, const std::string& empresa,
                                                          double quant, int setor, int pedidoId, bool validar) {
    const char* const op = "TEstrategiaEstoquePadrao._Reservar()";
    const std::string guarda = validar ? " and (nestoqatual >= :quant)" : "";
    const char* const reservar = "nestoqatual = nestoqatual - :quant, nestoqreserv = nestoqreserv + :quant";
    // With 10 available and 2 reserved, reserving 4 leaves 6 and 6. The sum of the two columns
    // does not change, since reserved goods have not left the stock.
    if (MoverEstoque(op, reservar, guarda, produto, empresa, setor, {{"quant", quant}}) == 0)
        throw EEstoqueInsuficiente(
            Format(
                "Não foi possível reservar a quantidade solicitada do produto %s no setor %d pedido id %d porque não "
                "há quantidade suficiente no estoque ou o registro não foi encontrado",
                produto, setor, pedidoId),
            produto);
    MoverEstoque(op, reservar, guarda, produto, empresa, std::nullopt, {{"quant", quant}});
    // Requisitions, with their negative ids, move the columns but get no row in estoq_reserv.
    if (pedidoId < 1) return;
    const db::NamedValues reserva = {
        {"quant", quant}, {"acodempresa", empresa}, {"acodproduto", produto}, {"pedido_id", pedidoId}};
    // Adds to the order's existing row first and goes on to insert one when the update matched
    // nothing, so later reservations add up in the same row: 3 and then 2 give 5. An amount within
    // kToleranciaReserva does not get a new row and ends here.
    if (Executar(Comentado(op,
                           "update estoq_reserv set quant = quant + :quant where (acodempresa = :acodempresa) and "
                           "(acodproduto = :acodproduto) and (pedido_id = :pedido_id)"),
                 reserva) > 0 ||
        std::fabs(quant) <= kToleranciaReserva)
        return;
    // Selecting from pedidos fills sestacao from the order and inserts nothing when the order does
    // not exist; that zero count is what raises the error.
    if (Executar(Comentado(op,
                           "insert into estoq_reserv (acodempresa, acodproduto, sestacao, quant, pedido_id) select "
                           ":acodempresa, :acodproduto, p.estacao_id, :quant, p.id from pedidos p where p.id = "
                           ":pedido_id"),
                 reserva) == 0)
        throw rtl::Exception("_Reservar: Não foi possível inserir registro na tabela ESTOQ_RESERV");
}

void TEstrategiaEstoquePadrao::_Reservar(const std::string& produto, const std::string& empresa, double quant,
                                         int setor, int pedidoId, bool validar) {
    try {
        ReservarNoSetor(produto, empresa, quant, setor, pedidoId, validar);
    } catch (const std::exception& e) {
        // The same text for every failure; a refusal of the guard and a
        // conflict with another station keep their kind.
        const std::string texto = Format("Ocorreu um erro tentando reservar o estoque do produto %s pedido id %d\r\n%s",
                                         produto, pedidoId, e.what());
        // The kind has to survive the rewording: ReservarAteODisponivel catches
        // EEstoqueInsuficiente and tries again with less, and a plain EEstoqueError in its place
        // would stop the reservation of the whole order.
        if (dynamic_cast<const EEstoqueInsuficiente*>(&e)) throw EEstoqueInsuficiente(texto, produto);
        if (dynamic_cast<const EConflitoEstoque*>(&e)) throw EConflitoEstoque(texto, produto);
        throw EEstoqueError(texto);
    }
}

void TEstrategiaEstoquePadrao::BaixarReservadoNoSetor(const std::string& produto, const std::string& empresa,
                                                      double quant, int setorReservado, int setor, int pedidoId) {
    // quant is negative for goods that leave: -3 lowers the reserved column by 3. setorReservado
    // is where the reservation sits and setor is the sector the goods move in; they differ when a
    // mirrored sector holds the reservations, and the closing step needs the latter.
    _BaixaEstoqueProdutosEstoque(produto, empresa, quant, setorReservado, teReservado, false);
    if (pedidoId > 0) {
        auto logger = core::GetLogger();
        logger->Debug("Eliminando a reserva do produto...");
        auto& st = Sql(Comentado("TEstrategiaEstoquePadrao.BaixarReservado()",
                                 "update estoq_reserv set quant = quant - :quant where (acodempresa = :acodempresa) "
                                 "and (acodproduto = :acodproduto) and (pedido_id = :pedido_id)"));
        // The order's row is lowered by the plain amount, so -3 takes 3 off it. A reservation used
        // up in full stays behind as a row with 0. A missing row is an error, since goods cannot
        // leave a reservation that was not made.
        st.SetParam("quant", std::fabs(quant));
        st.SetParam("acodempresa", empresa);
        st.SetParam("acodproduto", produto);
        st.SetParam("pedido_id", pedidoId);
        if (Executar(st) == 0)
            throw rtl::Exception("Não foi possível baixar os reservados porque o registro não foi encontrado");
        logger->Debug("Reserva eliminada com sucesso");
    }
    // Runs once the reservation has been found, and updates the total and whatever else the
    // strategy keeps in step.
    AposBaixarReservado(produto, empresa, quant, setor, pedidoId);
}

void TEstrategiaEstoquePadrao::BaixarReservado(const std::string& produto, const std::string& empresa, double quant,
                                               int setor, int pedidoId) {
    TChamada chamada(Format("TEstrategiaEstoquePadrao.BaixarReservado('%s', '%s', %g, %d, %d)", produto, empresa, quant,
                            setor, pedidoId));
    BaixarReservadoNoSetor(produto, empresa, quant, setor, setor, pedidoId);
}

void TEstrategiaEstoquePadrao::AposBaixarReservado(const std::string& produto, const std::string& empresa, double quant,
                                                   int, int) {
    // The total's reserved column follows the sector. Available stock needs no change, because
    // reserving had already taken the quantity out of it.
    _BaixaEstoqueProdutos(produto, empresa, quant, teReservado, false);
}

void TEstrategiaEstoquePadrao::ReservarPeloPedido(int pedidoId, bool validar, bool limitarDisponivel) {
    if (pedidoId == 0) throw EAssertionFailed("pPedidoId não pode ser zero");
    const std::string status = "'P','S','O','F','R','U','B'";
    std::string sql;
    // The limit applies to orders; a requisition goes through _Reservar with its full quantities,
    // guarded or not as validar says.
    const bool limitar = limitarDisponivel && pedidoId > 0;
    // Limited, each item is reserved by guarded writes whatever validar says
    // (ReservarAteODisponivel): at most what the sector holds at the moment
    // of the write, never from an earlier read, so the sector's current stock
    // never goes below zero. The statement reads no stock row, so it never
    // waits for another station's rows of other products.
    if (pedidoId < 0) {
        // The query supplies a constant status E, so requisition items pass the same filter as
        // order items below.
        sql =
            "select i.acodproduto, r.acodempresa, i.qtde_atendida quant, 'E' status from requisicoes_items i "
            "inner join requisicoes r on (i.requisicao_id = r.id) inner join produtos p on (i.acodproduto = "
            "p.acodproduto) where (r.id = :pedido_id) and p.tipoproduto not in ('2','3')";
    } else {
        // The order itself must have lfaturado F and one of the listed status letters. Otherwise
        // the query gives no rows and nothing is reserved, without an error.
        sql =
            "select i.produto_id acodproduto, p.acodempresa, i.qtde quant, i.status from itemspedido i inner join "
            "pedidos p on (i.pedido_id = p.id) inner join produtos prd on (i.produto_id = prd.acodproduto) where "
            "(p.id = :pedido_id) and (p.lfaturado = 'F') and (prd.tipoproduto not in ('2','3')) and (p.status in "
            "('A'," +
            status + "))";
    }
    const int setor = GetSetorPadrao();
    auto& st = Sql(Comentado("TEstrategiaEstoquePadrao.ReservarPeloPedido()", sql));
    st.SetParam("pedido_id", pedidoId);
    st.Open();
    const int cProduto = st.ColumnIndex("acodproduto");
    const int cEmpresa = st.ColumnIndex("acodempresa");
    const int cStatus = st.ColumnIndex("status");
    const int cQuant = st.ColumnIndex("quant");
    struct Item {
        std::string produto, empresa;
        double quant;
    };
    std::vector<Item> itens;
    while (st.Fetch()) {
        const double quant = st.AsDouble(cQuant);
        // Items whose status is not E are skipped, as are zero quantities. A negative quantity
        // passes when there is no limit and then gives stock back; under the limit it is skipped,
        // as there is nothing to cap.
        if (Zero(quant) || (limitar && quant < 0) || rtl::Trim(st.AsString(cStatus)) != "E") continue;
        itens.push_back({rtl::Trim(st.AsString(cProduto)), rtl::Trim(st.AsString(cEmpresa)), quant});
    }
    st.Close();
    for (const Item& i : itens) {
        if (limitar)
            ReservarAteODisponivel(i.produto, i.empresa, i.quant, setor, pedidoId);
        else
            _Reservar(i.produto, i.empresa, i.quant, setor, pedidoId, validar);
    }
}

void TEstrategiaEstoquePadrao::ReservarAteODisponivel(const std::string& produto, const std::string& empresa,
                                                      double quant, int setor, int pedidoId) {
    // A refusal lowers quant to what the sector has now: asked for 10 with 4 left, the first try
    // is refused, quant becomes 4 and the second reserves 4. No stock, or no row for the sector,
    // reads as 0 and ends quietly without a reservation. Update conflicts are not caught here and
    // go straight to the caller.
    for (int tentativa = 0; tentativa < 5; ++tentativa) {
        try {
            _Reservar(produto, empresa, quant, setor, pedidoId, true);
            return;
        } catch (const EEstoqueInsuficiente&) {
            // Not that much left (another station, or an earlier item of the
            // same product, took it): what is left now, if anything.
            quant = std::min(quant, GetEstoqueSetor(produto, empresa, Variant(setor), teAtual));
            if (quant <= kTolerancia) return;
        }
    }
    // Five refusals in a row mean the stock kept falling between the read and the write; reporting
    // a conflict keeps the loop from running on.
    throw EConflitoEstoque(Format("O estoque do produto %s mudou a cada tentativa de reservá-lo", produto), produto);
}

void TEstrategiaEstoquePadrao::CancelarReservasDoPedido(const std::string& empresa, int pedidoId) {
    const char* const op = "TEstrategiaEstoquePadrao.CancelarReservasDoPedido()";
    try {
        // All or nothing: a reservation that cannot be given back stops the
        // operation with every reservation of the order still in place.
        TPontoSalvamento ponto(Database(), Transaction(), "CANCELAR_RESERVAS_PEDIDO");
        auto& sel = Sql(Comentado(op,
                                  "select pedido_id, acodproduto, quant from estoq_reserv where (acodempresa = "
                                  ":acodempresa) and (pedido_id = :pedido_id)"));
        sel.SetParam("acodempresa", empresa);
        sel.SetParam("pedido_id", pedidoId);
        const auto linhas = Consultar(sel);
        const int setor = GetSetorPadrao();
        // The stored reservation, not the order's items, says how much goes back: a row of 3 adds
        // 3 to available and takes 3 from reserved, in the sector and in the total. The sector is
        // the default one, which is also where ReservarPeloPedido reserves.
        for (const auto& l : linhas) {
            const std::string produto = rtl::VarToStr(l[1]);
            const double quant = l[2].IsNull() ? 0.0 : l[2].AsDouble();
            try {
                auto& pe = Sql(Comentado(op,
                                         "update produtos_estoque set nestoqatual = nestoqatual + :quant, "
                                         "nestoqreserv = nestoqreserv - :quant where (acodempresa = :acodempresa) "
                                         "and (acodproduto = :acodproduto) and (setor_id = :setor_id)"));
                pe.SetParam("quant", quant);
                pe.SetParam("acodempresa", empresa);
                pe.SetParam("acodproduto", produto);
                pe.SetParam("setor_id", setor);
                if (Executar(pe) == 0)
                    throw rtl::Exception(
                        "CancelarReservasDoPedido: Não foi possível atualizar a tabela PRODUTOS_ESTOQUE");
                auto& p = Sql(Comentado(op,
                                        "update produtos set nestoqatual = nestoqatual + :quant, nestoqreserv = "
                                        "nestoqreserv - :quant where (acodempresa = :acodempresa) and (acodproduto = "
                                        ":acodproduto)"));
                p.SetParam("quant", quant);
                p.SetParam("acodempresa", empresa);
                p.SetParam("acodproduto", produto);
                if (Executar(p) == 0)
                    throw rtl::Exception("CancelarReservasDoPedido: Não foi possível atualizar a tabela PRODUTOS");
            } catch (const db::EDatabaseError& e) {
                const std::string texto = e.what();
                // Converted here, while the product is known; the outer handler for database
                // errors no longer has it and reports an empty product.
                if (e.IsUpdateConflict()) throw EConflitoEstoque(texto, produto);
                // The constraint is recognised by its name inside the message text, so renaming
                // one in the database would let the plain database message through instead of the
                // readable one.
                if (e.SqlCode() == -297) {
                    if (texto.find("CHK_PRODUTOS_EST_RESERV") != std::string::npos ||
                        texto.find("CHK_PRODUTOS_ESTOQUE_RESERV") != std::string::npos)
                        throw EEstoqueError(
                            Format("Houve uma tentativa de retirar do ESTOQUE RESERVADO do produto %s uma quantidade "
                                   "superior à quantidade disponível",
                                   produto));
                    if (texto.find("CHK_PRODUTOS_ESTOQ_RESERV") != std::string::npos)
                        throw EEstoqueError(
                            Format("Houve uma tentativa de retirar do ESTOQUE RESERVADO do produto %s uma quantidade "
                                   "superior à quantidade disponível ou atribuir um valor desconhecido",
                                   produto));
                }
                throw;
            }
        }
        auto& del = Sql(Comentado(op,
                                  "delete from estoq_reserv where (acodempresa = :acodempresa) and (pedido_id = "
                                  ":pedido_id)"));
        del.SetParam("acodempresa", empresa);
        del.SetParam("pedido_id", pedidoId);
        // Removes the rows that were just given back, so a second cancellation finds none and
        // changes nothing. It has to follow the loop and precede Liberar, or a failure could part
        // the rows from the columns.
        Executar(del);
        ponto.Liberar();
    } catch (const EConflitoEstoque& e) {
        // When these handlers run, unwinding has already destroyed ponto and so rolled back to the
        // savepoint. They put the same opening on the text and keep a conflict apart from other
        // failures.
        throw EConflitoEstoque(std::string("Ocorreu um erro tentando cancelar as reservas do pedido.\r\n") + e.what(),
                               e.Produto());
    } catch (const db::EDatabaseError& e) {
        const std::string texto =
            std::string("Ocorreu um erro tentando cancelar as reservas do pedido.\r\n") + e.what();
        if (e.IsUpdateConflict()) throw EConflitoEstoque(texto, std::string());
        throw EEstoqueError(texto);
    } catch (const std::exception& e) {
        throw EEstoqueError(std::string("Ocorreu um erro tentando cancelar as reservas do pedido.\r\n") + e.what());
    }
}

// ---- initial stock ----

bool TEstrategiaEstoquePadrao::EstoqueInicializado(const std::string& produto, const std::string& empresa,
                                                   const Variant& setor) {
    std::string sql =
        "select count(*) from movestoq where acodproduto = :acodproduto and acodempresa = :acodempresa and "
        "atipomov = 'I'";
    const bool porSetor = !(setor.IsNull() || setor.IsEmpty());
    if (porSetor) sql += " and setor_id = :setor_id";
    auto& st = Sql(Comentado("TEstrategiaEstoquePadrao._InicializeEstoque()", sql));
    st.SetParam("acodproduto", produto);
    st.SetParam("acodempresa", empresa);
    if (porSetor) st.SetParam("setor_id", setor);
    const Variant n = ValorUnico(st);
    return !n.IsNull() && n.AsInt64() > 0;
}

void TEstrategiaEstoquePadrao::_InicializeEstoque(const std::string& produto, const std::string& empresa, double quant,
                                                  rtl::TDateTime data, int setor, int usuario) {
    if (Negativo(quant)) throw rtl::Exception("Não pode inicializar o estoque com quantidade negativa");
    const char* const op = "TEstrategiaEstoquePadrao._InicializeEstoque()";
    // Sets the sector's row instead of adding to it: available and initial become quant, reserved
    // and blocked go to 0. What the row held before is lost, which is why InicializarSeNecessario
    // and EncerrarBalanco ask EstoqueInicializado first.
    auto& pe = Sql(Comentado(op,
                             "update produtos_estoque set nestoqatual = :quant, nestoqinicial = :quant, "
                             "dencerramento = :data, nestoqreserv = 0, nestoqbloq = 0 where acodproduto = "
                             ":acodproduto and acodempresa = :acodempresa and setor_id = :setor_id"));
    pe.SetParam("quant", quant);
    pe.SetParam("data", Data(data));
    pe.SetParam("acodproduto", produto);
    pe.SetParam("acodempresa", empresa);
    pe.SetParam("setor_id", setor);
    Executar(pe);
    if (EstoqueInicializado(produto, empresa, Variant::Null())) {
        AtualizarTotaisProduto(produto, empresa);
    } else {
        auto& p = Sql(Comentado(op,
                                "update produtos set nestoqatual = :quant, nestoqinicial = :quant, nestoqreserv = 0, "
                                "nestoqbloq = 0 where acodproduto = :acodproduto and acodempresa = :acodempresa"));
        p.SetParam("quant", quant);
        p.SetParam("acodproduto", produto);
        p.SetParam("acodempresa", empresa);
        Executar(p);
    }
    _InsereMovEstoque({.produto = produto,
                       .empresa = empresa,
                       .setor = setor,
                       .data = data,
                       .tipoMov = "I",
                       .quant = quant,
                       .observacao = "Estoque Inicial",
                       .usuario = usuario});
}

void TEstrategiaEstoquePadrao::AtualizarTotaisProduto(const std::string& produto, const std::string& empresa) {
    // Rebuilds the product's four totals from its sector rows, so earlier differences between
    // total and sectors disappear. A product without sector rows gives no group to match and keeps
    // its totals.
    auto& st = Sql(Comentado(
        "TEstrategiaEstoquePadrao._InicializeEstoque()",
        "merge into produtos p using (select acodproduto, acodempresa, sum(nestoqinicial) nestoqinicial, "
        "sum(nestoqatual) nestoqatual, sum(nestoqreserv) nestoqreserv, sum(nestoqbloq) nestoqbloq from "
        "produtos_estoque where acodproduto = :acodproduto and acodempresa = :acodempresa group by 1, 2) e on "
        "(p.acodproduto = e.acodproduto and p.acodempresa = e.acodempresa) when matched then update set "
        "nestoqinicial = e.nestoqinicial, nestoqatual = e.nestoqatual, nestoqreserv = e.nestoqreserv, nestoqbloq = "
        "e.nestoqbloq"));
    st.SetParam("acodproduto", produto);
    st.SetParam("acodempresa", empresa);
    Executar(st);
}

// ---- queries ----

double TEstrategiaEstoquePadrao::GetEstoqueSetor(const std::string& produto, const std::string& empresa,
                                                 const Variant& setores, TTipoEstoque tipo) {
    // setores has three forms: one number reads that sector, an array sums the listed ones, and
    // null sums the product's sectors. No row, or a sum over none, is null and becomes 0, so a
    // missing product looks the same as one without stock.
    const char* coluna = NomeColunaEstoque(tipo);
    std::string sql;
    const bool umSetor = !(setores.IsNull() || setores.IsEmpty() || setores.IsArray());
    if (umSetor) {
        sql = Format(
            "select %s from produtos_estoque where (acodempresa = :acodempresa) and (acodproduto = :acodproduto) "
            "and (setor_id = :setor_id)",
            coluna);
    } else {
        sql = Format(
            "select sum(%s) from produtos_estoque where (acodempresa = :acodempresa) and (acodproduto = "
            ":acodproduto)",
            coluna);
        // The list becomes part of the SQL text instead of a parameter, so a different list makes
        // another cached statement.
        if (setores.IsArray())
            sql += " and " + core::Restricoes().In("setor_id", setores, core::ft::ftInteger)->GetSQL();
    }
    auto& st = Sql(Comentado("TEstrategiaEstoquePadrao.GetEstoqueSetor()", sql));
    st.SetParam("acodempresa", empresa);
    st.SetParam("acodproduto", produto);
    if (umSetor) st.SetParam("setor_id", setores);
    const Variant v = ValorUnico(st);
    return v.IsNull() ? 0.0 : v.AsDouble();
}

double TEstrategiaEstoquePadrao::GetEstoqueAtual(const std::string& produto, const std::string& empresa) {
    // Sector 1 is this strategy's default; the fiscal and physical strategy overrides these
    // readers to use 1001.
    return GetEstoqueSetor(produto, empresa, 1, teAtual);
}

double TEstrategiaEstoquePadrao::GetEstoqueReservado(const std::string& produto, const std::string& empresa) {
    return GetEstoqueSetor(produto, empresa, 1, teReservado);
}

void TEstrategiaEstoquePadrao::GetEstoqueAtualEReservado(const std::string& produto, const std::string& empresa,
                                                         double& atual, double& reservado) {
    LerAtualEReservado(produto, empresa, 1, atual, reservado);
}

void TEstrategiaEstoquePadrao::LerAtualEReservado(const std::string& produto, const std::string& empresa, int setor,
                                                  double& atual, double& reservado) {
    // Both columns are read by one statement, so the pair belongs together; two separate reads
    // could fall on either side of a reservation and count it twice or not at all.
    auto& st = Sql(Comentado("TEstrategiaEstoquePadrao.LerAtualEReservado()",
                             "select nestoqatual, nestoqreserv from produtos_estoque where (acodempresa = "
                             ":acodempresa) and (acodproduto = :acodproduto) and (setor_id = :setor_id)"));
    st.SetParam("acodempresa", empresa);
    st.SetParam("acodproduto", produto);
    st.SetParam("setor_id", setor);
    st.Open();
    const bool linha = st.Fetch();
    const Variant a = linha ? st.Value(0) : Variant::Null();
    const Variant r = linha ? st.Value(1) : Variant::Null();
    st.Close();
    atual = a.IsNull() ? 0.0 : a.AsDouble();
    reservado = r.IsNull() ? 0.0 : r.AsDouble();
}

// ---- initial balance corrections ----

namespace {

void VerificarProdutoExiste(db::Statement& st, const std::string& produto, const std::string& empresa) {
    // The statement comes from the caller, so that the SQL comment names the operation that asked.
    // A count of 0 raises the error before a change is made.
    st.SetParam("acodproduto", produto);
    st.SetParam("acodempresa", empresa);
    st.Open();
    const std::int64_t n = st.Fetch() ? st.AsInt64(0) : 0;
    st.Close();
    if (n == 0) throw core::ERecNotFoundError("Produto não localizado");
}

}  // namespace

void TEstrategiaEstoquePadrao::AlterarSaldoInicial(const std::string& produto, const std::string& empresa,
                                                   double novoSaldo, bool verificarProduto, int setor) {
    const char* const op = "TEstrategiaEstoquePadrao.AlterarSaldoInicial()";
    if (novoSaldo < 0)
        throw core::EArgumentoInvalido(
            Format("Não é possível alterar o saldo inicial do produto \"%s\". Saldo inicial inválido: %f", produto,
                   novoSaldo));
    if (verificarProduto)
        VerificarProdutoExiste(Sql(Comentado(op,
                                             "select count(*) from produtos where acodproduto = :acodproduto and "
                                             "acodempresa = :acodempresa")),
                               produto, empresa);
    auto& mov = Sql(Comentado(op,
                              "select dimplantacao, nqtdemov from movestoq where acodproduto = :acodproduto and "
                              "acodempresa = :acodempresa and atipomov = 'I' and setor_id = :setor_id"));
    mov.SetParam("acodproduto", produto);
    mov.SetParam("acodempresa", empresa);
    mov.SetParam("setor_id", setor);
    const auto linhas = Consultar(mov);
    if (linhas.empty()) {
        const std::string msg = Format("O estoque do produto \"%s\" ainda não foi inicializado", produto);
        core::GetLogger()->Debug(msg);
        throw core::EOperacaoInvalida(msg);
    }
    const Variant dataInicial = linhas[0][0];
    const double antigo = linhas[0][1].IsNull() ? 0.0 : linhas[0][1].AsDouble();
    if (std::fabs(novoSaldo - antigo) <= kTolerancia) return;
    const double diferenca = novoSaldo - antigo;

    auto& upd = Sql(Comentado(op,
                              "update movestoq set nqtdemov = nqtdemov + :quant where acodproduto = :acodproduto and "
                              "acodempresa = :acodempresa and atipomov = 'I' and setor_id = :setor_id"));
    upd.SetParam("quant", diferenca);
    upd.SetParam("acodproduto", produto);
    upd.SetParam("acodempresa", empresa);
    upd.SetParam("setor_id", setor);
    Executar(upd);

    // BaixarDisponivel takes care of the sector and the total together. The initial column has no
    // such combined step, so its sector and total are written one by one. validar is false: a
    // lower initial balance is not refused for lack of available stock.
    BaixarDisponivel(produto, empresa, diferenca, setor, false);
    _BaixaEstoqueProdutosEstoque(produto, empresa, diferenca, setor, teInicial, false);
    _BaixaEstoqueProdutos(produto, empresa, diferenca, teInicial, false);

    // Inventories dated after the initial balance were built on it, so they get the same
    // difference; those on or before its date are left alone. An inventory without the product
    // matches no item, which is not an error.
    auto& inv = Sql(Comentado(op, "select * from inventarios where data > :data and acodempresa = :acodempresa"));
    inv.SetParam("data", dataInicial);
    inv.SetParam("acodempresa", empresa);
    inv.Open();
    const int cId = inv.ColumnIndex("id");
    std::vector<Variant> inventarios;
    while (inv.Fetch()) inventarios.push_back(inv.Value(cId));
    inv.Close();
    for (const Variant& id : inventarios) {
        auto& item = Sql(Comentado(op,
                                   "update inventarios_items set quant = quant + :quant where acodproduto = "
                                   ":acodproduto and inventario_id = :inventario_id"));
        item.SetParam("quant", diferenca);
        item.SetParam("acodproduto", produto);
        item.SetParam("inventario_id", id);
        Executar(item);
    }
    brevanto::TSysEventLogger(Database(), Transaction())
        .LogEventCurrentUser(
            4, Format("Saldo inicial do produto %s alterado de %.4g para %.4g", produto, antigo, novoSaldo));
}

void TEstrategiaEstoquePadrao::AlterarSaldoInicialPeloAtual(const std::string& produto, const std::string& empresa,
                                                            double estoqueAtual, int setor) {
    const char* const op = "TEstrategiaEstoquePadrao.AlterarSaldoInicialPeloAtual()";
    if (estoqueAtual < 0)
        throw core::EArgumentoInvalido(
            Format("Não é possível alterar o saldo inicial do produto \"%s\". Estoque atual inválido: %f", produto,
                   estoqueAtual));
    VerificarProdutoExiste(Sql(Comentado(op,
                                         "select count(*) from produtos where acodproduto = :acodproduto and "
                                         "acodempresa = :acodempresa")),
                           produto, empresa);
    auto& bloq = Sql(Comentado(op,
                               "select pe.nestoqbloq from produtos_estoque pe where (pe.acodproduto = :acodproduto) "
                               "and (pe.setor_id = :setor_id) and (pe.acodempresa = :acodempresa)"));
    bloq.SetParam("acodproduto", produto);
    bloq.SetParam("setor_id", setor);
    bloq.SetParam("acodempresa", empresa);
    const Variant b = ValorUnico(bloq);
    // Entries into blocked stock are recorded as E lines too, so while some is still blocked the
    // movements add up to more than nestoqatual, and the sum below would be off by that amount.
    if (!b.IsNull() && std::fabs(b.AsDouble()) > 0.001)
        throw core::EValidationError(
            "Erro: Não é possível realizar operação quando há estoque bloqueado para o produto. Verifique e tente "
            "novamente");
    auto& mov = Sql(Comentado(
        op,
        "select sum(case when m.atipomov = 'E' then m.nqtdemov else 0 end) qtd_ent, sum(case when m.atipomov = 'S' "
        "then -m.nqtdemov else 0 end) qtd_sai from movestoq m where (m.icontador > ( select "
        "coalesce(max(m.icontador), 0) from movestoq m where m.atipomov = 'I' and m.acodempresa = :acodempresa and "
        "m.setor_id = :setor_id and m.acodproduto = :acodproduto )) and (m.nqtdemov <> 0) and (m.acodproduto = "
        ":acodproduto) and (m.setor_id = :setor_id) and (m.acodempresa = :acodempresa)"));
    mov.SetParam("acodempresa", empresa);
    mov.SetParam("setor_id", setor);
    mov.SetParam("acodproduto", produto);
    const auto linhas = Consultar(mov);
    double entradas = 0, saidas = 0;
    if (!linhas.empty()) {
        entradas = linhas[0][0].IsNull() ? 0.0 : linhas[0][0].AsDouble();
        saidas = linhas[0][1].IsNull() ? 0.0 : linhas[0][1].AsDouble();
    }
    AlterarSaldoInicial(produto, empresa, estoqueAtual + saidas - entradas, true, setor);
}

// ---- stock count ----

void TEstrategiaEstoquePadrao::SetQuantContada(const std::string& produto, const std::string& empresa, int setor,
                                               rtl::TDateTime data, double quant) {
    // Stores the count beside the current stock without changing it; EncerrarBalanco later
    // compares the two and makes the count the new stock.
    auto& st = Sql(Comentado("TEstrategiaEstoquePadrao.SetQuantContada()",
                             "update produtos_estoque set data_cont = :data_cont, quant_cont = :quant_cont where "
                             "(acodproduto = :acodproduto) and (acodempresa = :acodempresa) and (setor_id = "
                             ":setor_id)"));
    st.SetParam("data_cont", Data(data));
    st.SetParam("quant_cont", quant);
    st.SetParam("acodproduto", produto);
    st.SetParam("acodempresa", empresa);
    st.SetParam("setor_id", setor);
    if (Executar(st) == 0)
        throw rtl::Exception(Format("Não foi possível atualizar a quantidade contada do produto %s no setor %s",
                                    produto, std::to_string(setor)));
}

void TEstrategiaEstoquePadrao::CancelarBalanco(const std::string& empresa) {
    const char* const op = "TEstrategiaEstoquePadrao.CancelarBalanco()";
    auto& cnt = Sql(Comentado(op,
                              "select count(*) from produtos p where p.lbalanco = 'T' and acodempresa = "
                              ":acodempresa"));
    cnt.SetParam("acodempresa", empresa);
    const Variant n = ValorUnico(cnt);
    if (n.IsNull() || n.AsInt64() == 0)
        throw core::EValidationError("Operação não pode ser realizada: Não há produtos em balanço");
    // The counts are cleared before the flags, because lbalanco = 'T' is what picks the products;
    // in the other order the merge would find none. Current stock is not touched.
    auto& merge = Sql(
        Comentado(op,
                  "merge into produtos_estoque e using (select acodproduto, acodempresa from produtos where lbalanco = "
                  "'T') p on (p.acodproduto = e.acodproduto and p.acodempresa = e.acodempresa and p.acodempresa = "
                  ":acodempresa) when matched then update set quant_cont = 0, data_cont = NULL"));
    merge.SetParam("acodempresa", empresa);
    Executar(merge);
    auto& upd = Sql(Comentado(op, "update produtos set lbalanco = 'F' where acodempresa = :acodempresa"));
    upd.SetParam("acodempresa", empresa);
    Executar(upd);
}

// Closes a stock count in a fixed order: list the products, zero their reservations, write the
// differences as movements, make the count the current stock, rebuild the totals and clear the
// flag. The differences need the old nestoqatual and the selections need lbalanco = 'T', so
// neither may be overwritten sooner.
void TEstrategiaEstoquePadrao::EncerrarBalanco(const std::string& empresa, int usuario) {
    // Every statement names the company whose count is closed: the counts of
    // other companies stay as they are.
    const char* const op = "TEstrategiaEstoquePadrao.EncerrarBalanco()";
    auto& sel = Sql(Comentado(op,
                              "select p.acodproduto, p.acodempresa from produtos p where (p.acodempresa = "
                              ":acodempresa) and (p.lbalanco = 'T') and (p.tipoproduto not in ('2','3')) order by "
                              "p.acodproduto, p.acodempresa"));
    sel.SetParam("acodempresa", empresa);
    const auto produtos = Consultar(sel);
    if (produtos.empty()) throw core::EOperacaoInvalida("Operação não pode ser realizada: Não há produtos em balanço");

    // The reservation rows stay but drop to 0, in step with nestoqreserv = 0 further down;
    // otherwise orders would still claim stock that the columns no longer show as reserved.
    auto& reservas = Sql(Comentado(
        op,
        "merge into estoq_reserv d using (select acodproduto, acodempresa from produtos where lbalanco = 'T' and "
        "acodempresa = :acodempresa) s on (d.acodproduto = s.acodproduto and d.acodempresa = s.acodempresa) "
        "when matched then update set quant = 0"));
    reservas.SetParam("acodempresa", empresa);
    Executar(reservas);

    for (const auto& prod : produtos) {
        const std::string produto = rtl::VarToStr(prod[0]);
        auto& setores = Sql(Comentado(op,
                                      "select e.acodproduto, e.setor_id, e.nestoqatual, e.quant_cont quant from "
                                      "produtos_estoque e where (e.acodproduto = :acodproduto) and (e.acodempresa = "
                                      ":acodempresa) order by 2"));
        setores.SetParam("acodproduto", produto);
        setores.SetParam("acodempresa", empresa);
        const auto linhas = Consultar(setores);
        for (const auto& l : linhas) {
            const int setor = l[1].AsInteger();
            const double atual = l[2].IsNull() ? 0.0 : l[2].AsDouble();
            const double contado = l[3].IsNull() ? 0.0 : l[3].AsDouble();
            if (EstoqueInicializado(produto, empresa, setor)) {
                // For 10 on record and 7 counted the difference is -3, stored as an S line; 12
                // counted gives +2 as an E line. The stock columns are not moved here, since the
                // merge after the loop sets them to the count.
                const double diferenca = contado - atual;
                if (!Zero(diferenca))
                    _InsereMovEstoque({.produto = produto,
                                       .empresa = empresa,
                                       .setor = setor,
                                       .data = rtl::Now(),
                                       .tipoMov = TipoMovimento(diferenca),
                                       .quant = diferenca,
                                       .observacao = "AJUSTE DE ESTOQUE (BALANÇO)",
                                       .usuario = usuario,
                                       .ajuste = true});
            } else {
                _InicializeEstoque(produto, empresa, contado, rtl::Now(), setor, usuario);
            }
        }
    }

    // quant_cont is copied and reset in the same update: the assignments read the row's old
    // values, so the count reaches nestoqatual although it is cleared here.
    auto& estoque = Sql(Comentado(
        op,
        "merge into produtos_estoque e using (select acodproduto, acodempresa from produtos where lbalanco = 'T' "
        "and acodempresa = :acodempresa) p on (p.acodproduto = e.acodproduto and p.acodempresa = "
        "e.acodempresa) when matched then update set nestoqatual = e.quant_cont, nestoqreserv = 0, quant_cont = "
        "0, data_cont = NULL"));
    estoque.SetParam("acodempresa", empresa);
    Executar(estoque);
    auto& totais = Sql(Comentado(
        op,
        "merge into produtos p using (select acodproduto, acodempresa, sum(nestoqatual) nestoqatual, "
        "sum(nestoqreserv) nestoqreserv, sum(nestoqbloq) nestoqbloq from produtos_estoque where acodempresa = "
        ":acodempresa group by 1, 2) e on (p.acodproduto = e.acodproduto and p.acodempresa = e.acodempresa and "
        "p.lbalanco = 'T') when matched then update set nestoqatual = e.nestoqatual, nestoqreserv = "
        "e.nestoqreserv, nestoqbloq = e.nestoqbloq"));
    totais.SetParam("acodempresa", empresa);
    Executar(totais);
    // Last, because the merges above pick their products by this flag.
    auto& fim = Sql(Comentado(op, "update produtos set lbalanco = 'F' where acodempresa = :acodempresa"));
    fim.SetParam("acodempresa", empresa);
    Executar(fim);
}

// ---- stock of a sector at the end of a day ----

double TEstrategiaEstoquePadrao::GetEstoqueDoDiaNoSetor(const std::string& produto, const std::string& empresa,
                                                        const Variant& setor, rtl::TDateTime dia) {
    auto& ini = Sql(Comentado("TBaseProdutos.GetEstoqueDoDiaNoSetor() CONTADOR INICIAL",
                              "select max(icontador) from movestoq where (acodempresa = :acodempresa) and "
                              "(acodproduto = :acodproduto) and (setor_id = :setor_id) and (atipomov = 'I')"));
    ini.SetParam("acodempresa", empresa);
    ini.SetParam("acodproduto", produto);
    // A comparison with null is not true in SQL, so a null sector matches no line and the result
    // is 0, not a sum over the sectors.
    ini.SetParam("setor_id", Nulo(setor));
    const Variant c = ValorUnico(ini);
    const std::int64_t contador = c.IsNull() ? 0 : c.AsInt64();

    auto& qi = Sql(Comentado("TBaseProdutos.GetEstoqueDoDiaNoSetor() QTDE INICIAL",
                             "select nqtdemov from movestoq where (acodempresa = :acodempresa) and (acodproduto = "
                             ":acodproduto) and (setor_id = :setor_id) and (icontador = :icont_inicial)"));
    qi.SetParam("acodempresa", empresa);
    qi.SetParam("acodproduto", produto);
    qi.SetParam("setor_id", Nulo(setor));
    qi.SetParam("icont_inicial", contador);
    const Variant vi = ValorUnico(qi);
    const double inicial = vi.IsNull() ? 0.0 : vi.AsDouble();

    // The upper bound of both sums, which leaves the moves of later days out of the balance.
    const Variant fimDoDia = Data(rtl::EndOfTheDay(dia));
    auto& qe = Sql(Comentado("TBaseProdutos.GetEstoqueDoDiaNoSetor() QTDE ENTRADA",
                             "select sum(nqtdemov) from movestoq where (acodempresa = :acodempresa) and (acodproduto = "
                             ":acodproduto) and (icontador > :icont_inicial) and (setor_id = :setor_id) and "
                             "(dimplantacao < :data) and (atipomov = 'E') "));
    qe.SetParam("acodempresa", empresa);
    qe.SetParam("acodproduto", produto);
    qe.SetParam("icont_inicial", contador);
    qe.SetParam("setor_id", Nulo(setor));
    qe.SetParam("data", fimDoDia);
    const Variant ve = ValorUnico(qe);
    const double entradas = ve.IsNull() ? 0.0 : ve.AsDouble();

    auto& qs = Sql(Comentado("TBaseProdutos.GetEstoqueDoDiaNoSetor() QTDE SAIDA",
                             "select sum(nqtdemov) from movestoq where (acodempresa = :acodempresa) and (acodproduto = "
                             ":acodproduto) and (icontador >= :icont_inicial) and (setor_id = :setor_id) and "
                             "(dimplantacao < :data) and (atipomov = 'S') "));
    qs.SetParam("acodempresa", empresa);
    qs.SetParam("acodproduto", produto);
    qs.SetParam("icont_inicial", contador);
    qs.SetParam("setor_id", Nulo(setor));
    qs.SetParam("data", fimDoDia);
    const Variant vs = ValorUnico(qs);
    // S lines are stored negative, so their sum is made positive before it is subtracted: an
    // opening 10, entries of 4 and a withdrawal sum of -3 give 10 + 4 - 3 = 11.
    const double saidas = vs.IsNull() ? 0.0 : std::fabs(vs.AsDouble());
    return inicial + entradas - saidas;
}

// ================================================ TEstrategiaEstoqueFiscalEFisico

bool TEstrategiaEstoqueFiscalEFisico::Espelhado(int setor) {
    // Tells whether moves of a sector are also recorded in sector + 1000. Sectors from 1000 up are
    // themselves the mirrored side, and 2 and 3 are exceptions: 1 gives true, 2 and 1001 give
    // false.
    const int resto = setor % 1000;
    return setor < 1000 && resto != 2 && resto != 3;
}

// Orders are reserved in and taken from 1001, so inherited methods that ask for the default sector
// work on that side without being overridden.
int TEstrategiaEstoqueFiscalEFisico::GetSetorPadrao() { return 1001; }

void TEstrategiaEstoqueFiscalEFisico::AposBaixarDisponivel(const std::string& produto, const std::string& empresa,
                                                           double quant, int setor, TTipoEstoque tipo) {
    // Repeats the move in the mirrored sector: 5 taken from sector 1 also leave 1001 and, once,
    // the total. A move asked for in 1001 itself changes 1001 and the total, and sector 1 keeps
    // its stock. The mirror has no guard of its own, as a guard belongs to the sector that was
    // asked for.
    if (setor <= 1000) _BaixaEstoqueProdutosEstoque(produto, empresa, quant, setor + 1000, tipo, false);
    _BaixaEstoqueProdutos(produto, empresa, quant, tipo, false);
}

void TEstrategiaEstoqueFiscalEFisico::AposBaixarReservado(const std::string& produto, const std::string& empresa,
                                                          double quant, int setor, int) {
    // Reserving changed the 1001 side alone, so the goods leave sector 1's available stock at this
    // point. Reserving 3 takes 1001 from 10 to 7 while sector 1 stays at 10; the withdrawal of -3
    // then brings sector 1 to 7 and clears the reserved 3.
    if (setor < 1000) _BaixaEstoqueProdutosEstoque(produto, empresa, quant, setor, teAtual, false);
    _BaixaEstoqueProdutos(produto, empresa, quant, teReservado, false);
}

void TEstrategiaEstoqueFiscalEFisico::BaixarReservado(const std::string& produto, const std::string& empresa,
                                                      double quant, int setor, int pedidoId) {
    TChamada chamada(Format("TEstrategiaEstoqueFiscalEFisico.BaixarReservado('%s', '%s', %g, %d, %d)", produto, empresa,
                            quant, setor, pedidoId));
    // Reservations sit in the sectors from 1000 up, so a withdrawal from sector 1 lowers the
    // reserved column of 1001, while setor goes on unchanged for AposBaixarReservado.
    BaixarReservadoNoSetor(produto, empresa, quant, setor < 1000 ? setor + 1000 : setor, setor, pedidoId);
}

void TEstrategiaEstoqueFiscalEFisico::InicializarSeNecessario(const std::string& produto, const std::string& empresa,
                                                              int setor, rtl::TDateTime data, double quant,
                                                              int usuario) {
    TEstrategiaEstoquePadrao::InicializarSeNecessario(produto, empresa, setor, data, quant, usuario);
    if (setor < 1000)
        TEstrategiaEstoquePadrao::InicializarSeNecessario(produto, empresa, setor + 1000, data, quant, usuario);
}

void TEstrategiaEstoqueFiscalEFisico::EntradaEstoqueBloqueado(const std::string& produto, const std::string& empresa,
                                                              int setor, rtl::TDateTime data, double quant,
                                                              const Variant& numNota, const Variant& fornecedor,
                                                              const std::string& observacao, int usuario) {
    TEstrategiaEstoquePadrao::EntradaEstoqueBloqueado(produto, empresa, setor, data, quant, numNota, fornecedor,
                                                      observacao, usuario);
    // The base call has already moved the sector and the total. The mirror changes its own row and
    // writes its own line, with totais false so that the total counts the entry once.
    if (Espelhado(setor))
        MovimentarBloqueado(produto, empresa, setor + 1000, data, quant, "E", numNota, fornecedor, observacao, usuario,
                            false);
}

void TEstrategiaEstoqueFiscalEFisico::SaidaEstoqueBloqueado(const std::string& produto, const std::string& empresa,
                                                            int setor, rtl::TDateTime data, double quant,
                                                            const Variant& numNota, const Variant& fornecedor,
                                                            const std::string& observacao, int usuario) {
    TEstrategiaEstoquePadrao::SaidaEstoqueBloqueado(produto, empresa, setor, data, quant, numNota, fornecedor,
                                                    observacao, usuario);
    // The sign is turned here as well, because MovimentarBloqueado is called directly and takes
    // signed quantities.
    if (Espelhado(setor))
        MovimentarBloqueado(produto, empresa, setor + 1000, data, -quant, "S", numNota, fornecedor, observacao, usuario,
                            false);
}

void TEstrategiaEstoqueFiscalEFisico::DisponibilizarEstoque(const std::string& produto, const std::string& empresa,
                                                            double quant, int setor) {
    TEstrategiaEstoquePadrao::DisponibilizarEstoque(produto, empresa, quant, setor);
    // The base call has released the stock in the sector and the total. Sectors from 1000 up have
    // no mirror; for the others just the mirrored row is left to do, and the total must not move
    // again.
    if (setor >= 1000) return;
    auto& st = Sql(Comentado(
        "TEstrategiaEstoqueFiscalEFisico.DisponibilizarEstoque()",
        "update produtos_estoque set nestoqbloq = nestoqbloq - :quant, nestoqatual = nestoqatual + :quant where "
        "(acodempresa = :acodempresa) and (acodproduto = :acodproduto) and (setor_id = :setor_id)"));
    st.SetParam("quant", quant);
    st.SetParam("acodempresa", empresa);
    st.SetParam("acodproduto", produto);
    st.SetParam("setor_id", setor + 1000);
    // This update sets no condition on the quantity, so 0 rows means that the mirrored row does
    // not exist.
    if (Executar(st) == 0)
        throw rtl::Exception(
            Format("Não foi possível disponibilizar a quantidade solicitada do produto %s no setor %d porque não há "
                   "quantidade suficiente no estoque \"Ag. marcação de preços\" ou o registro não foi encontrado",
                   produto, setor + 1000));
}

double TEstrategiaEstoqueFiscalEFisico::GetEstoqueAtual(const std::string& produto, const std::string& empresa) {
    // Read from 1001 because reservations come off that sector as soon as they are made, while
    // sector 1 drops when the reserved goods leave.
    return GetEstoqueSetor(produto, empresa, 1001, teAtual);
}

double TEstrategiaEstoqueFiscalEFisico::GetEstoqueReservado(const std::string& produto, const std::string& empresa) {
    return GetEstoqueSetor(produto, empresa, 1001, teReservado);
}

void TEstrategiaEstoqueFiscalEFisico::GetEstoqueAtualEReservado(const std::string& produto, const std::string& empresa,
                                                                double& atual, double& reservado) {
    LerAtualEReservado(produto, empresa, 1001, atual, reservado);
}

void TEstrategiaEstoqueFiscalEFisico::_InicializeEstoque(const std::string& produto, const std::string& empresa,
                                                         double quant, rtl::TDateTime data, int setor, int usuario) {
    TEstrategiaEstoquePadrao::_InicializeEstoque(produto, empresa, quant, data, setor, usuario);
    const int fiscal = setor + 1000;
    auto& ini = Sql(Comentado("TEstrategiaEstoqueFiscalEFisico._InicializeEstoque()",
                              "update produtos_estoque set nestoqinicial = nestoqinicial + :quant where (acodproduto "
                              "= :acodproduto) and (acodempresa = :acodempresa) and (setor_id = :setor_id)"));
    ini.SetParam("quant", quant);
    ini.SetParam("acodproduto", produto);
    ini.SetParam("acodempresa", empresa);
    ini.SetParam("setor_id", fiscal);
    Executar(ini);
    // Sectors 2 and 3 stop at the initial column: nestoqinicial of the counterpart row has risen,
    // but this block leaves its current stock and history as they are.
    if (Espelhado(setor)) {
        auto& atual = Sql(Comentado("TEstrategiaEstoqueFiscalEFisico._InicializeEstoque()",
                                    "update produtos_estoque set nestoqatual = nestoqatual + :quant where (acodproduto "
                                    "= :acodproduto) and (acodempresa = :acodempresa) and (setor_id = :setor_id)"));
        atual.SetParam("quant", quant);
        atual.SetParam("acodproduto", produto);
        atual.SetParam("acodempresa", empresa);
        atual.SetParam("setor_id", fiscal);
        Executar(atual);
        const std::string tipo = EstoqueInicializado(produto, empresa, fiscal) ? "E" : "I";
        if (!Zero(quant)) {
            auto& mov = Sql(Comentado("TEstrategiaEstoqueRomaneios._InicializeEstoque()",
                                      "insert into movestoq ( dimplantacao, acodempresa, acodproduto, nqtdemov, "
                                      "aobservacao, acodusuario, atipomov, setor_id) values (:data, :acodempresa, "
                                      ":acodproduto, :quant, :aobservacao, :acodusuario, :atipomov, :setor_id)"));
            mov.SetParam("data", Data(data));
            mov.SetParam("acodempresa", empresa);
            mov.SetParam("acodproduto", produto);
            mov.SetParam("quant", quant);
            mov.SetParam("aobservacao", "Estoque Inicial Ref.: Setor " + std::to_string(setor));
            mov.SetParam("acodusuario", usuario);
            mov.SetParam("atipomov", tipo);
            mov.SetParam("setor_id", fiscal);
            Executar(mov);
        }
    }
    // The base call settled the total before the mirrored row changed, so it is summed again now.
    AtualizarTotaisProduto(produto, empresa);
}

void TEstrategiaEstoqueFiscalEFisico::Movimentar(const std::string& produto, const std::string& empresa,
                                                 rtl::TDateTime data, double quant, int setor, bool validar,
                                                 const Variant& cliente, const Variant& numNota,
                                                 const Variant& fornecedor, const Variant& devolucaoId,
                                                 const std::string& observacao, int usuario, bool doReservado,
                                                 int pedidoId) {
    TEstrategiaEstoquePadrao::Movimentar(produto, empresa, data, quant, setor, validar, cliente, numNota, fornecedor,
                                         devolucaoId, observacao, usuario, doReservado, pedidoId);
    // The base call has already changed the stock columns, the mirrored sector's included. What is
    // left is the history line of setor + 1000, with the same type, sign and references.
    if (Espelhado(setor))
        _InsereMovEstoque({.produto = produto,
                           .empresa = empresa,
                           .setor = setor + 1000,
                           .data = data,
                           .tipoMov = TipoMovimento(quant),
                           .quant = quant,
                           .cliente = cliente,
                           .numNota = numNota,
                           .fornecedor = fornecedor,
                           .devolucaoId = devolucaoId,
                           .observacao = observacao,
                           .usuario = usuario});
}

void TEstrategiaEstoqueFiscalEFisico::_Reservar(const std::string& produto, const std::string& empresa, double quant,
                                                int setor, int pedidoId, bool validar) {
    // A request for sector 1 or 1001 reserves in 1001. It goes straight to ReservarNoSetor, so
    // failures keep their own type and text, without the wording the base version puts in front.
    ReservarNoSetor(produto, empresa, quant, setor < 1000 ? setor + 1000 : setor, pedidoId, validar);
}

void TEstrategiaEstoqueFiscalEFisico::AtualizarTotaisProduto(const std::string& produto, const std::string& empresa) {
    // Sums the sectors from 1000 up and leaves the others out. Sectors 1 and 1001 describe the
    // same goods, so adding both would count them twice: 10 in each gives a total of 10, not 20.
    auto& st = Sql(Comentado(
        "TEstrategiaEstoqueFiscalEFisico._InicializeEstoque()",
        "merge into produtos p using (select acodproduto, acodempresa, sum(nestoqinicial) nestoqinicial, "
        "sum(nestoqatual) nestoqatual, sum(nestoqreserv) nestoqreserv, sum(nestoqbloq) nestoqbloq from "
        "produtos_estoque where acodproduto = :acodproduto and acodempresa = :acodempresa and setor_id >= 1000 "
        "group by 1, 2) e on (p.acodproduto = e.acodproduto and p.acodempresa = e.acodempresa) when matched then "
        "update set nestoqinicial = e.nestoqinicial, nestoqatual = e.nestoqatual, nestoqreserv = e.nestoqreserv, "
        "nestoqbloq = e.nestoqbloq"));
    st.SetParam("acodproduto", produto);
    st.SetParam("acodempresa", empresa);
    Executar(st);
}

// ================================================================ TEstoqueFactory

namespace {

// Passes the interface's call on to the static factory, which gives Registrar an object to
// install.
class TEstoqueFactoryInstalada final : public brevanto::IEstoqueFactory {
public:
    std::shared_ptr<IEstoque> CriarEstrategia(db::Database& database, db::Transaction& transaction, bool controla,
                                              bool totais, bool fiscalEFisico) override {
        return TEstoqueFactory::CriarEstrategia(database, transaction, controla, totais, fiscalEFisico);
    }
};

}  // namespace

std::shared_ptr<IEstoque> TEstoqueFactory::CriarEstrategia(db::Database& database, db::Transaction& transaction,
                                                           bool controla, bool totais, bool fiscalEFisico) {
    // Control with totals gives the plain or the mirrored strategy, and control without totals the
    // ExcetoProdutos one. The other cases, no control at all or mirrored sectors without totals,
    // give a null pointer that the caller has to test for.
    if (controla && totais && !fiscalEFisico) return std::make_shared<TEstrategiaEstoquePadrao>(database, transaction);
    if (controla && totais && fiscalEFisico)
        return std::make_shared<TEstrategiaEstoqueFiscalEFisico>(database, transaction);
    if (controla && !totais && !fiscalEFisico)
        return std::make_shared<TEstrategiaEstoqueExcetoProdutos>(database, transaction);
    return nullptr;
}

// Has to run before code asks the registered factory for a strategy.
void TEstoqueFactory::Registrar() { brevanto::SetEstoqueFactory(std::make_shared<TEstoqueFactoryInstalada>()); }

}  // namespace compartilhado
