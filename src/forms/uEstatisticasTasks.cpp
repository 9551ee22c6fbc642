/*
 * Runs the product statistics queries, each as a task that ends with one JSON payload. Execute
 * supplies the frame, a connection, a session and a commit, and calls the task's Consultar inside
 * it. Consultar prepares its SQL, lets Vincular fill in company and product, adds parameters of
 * its own where the text has them, fetches and hands the result to SetJson. Tasks of like shape
 * share a helper: LinhasEstatisticas turns rows into objects, UltimoPedido reads one date and sum,
 * Medias reads four months and their average. The helpers depend on column positions or names, so
 * a SQL text and its reader must change together.
 */
#include "uEstatisticasTasks.h"

#include <nlohmann/json.hpp>

#include "brevanto/dmConnection.h"
#include "db/Firebird.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace forms {

using nlohmann::json;

// Firebird transaction options, one per line. With read_committed and rec_version a query reads
// the latest committed version of a row even while another transaction is changing it; nowait
// makes a lock conflict fail at once instead of holding up the worker thread, and read refuses
// writes.
const char* const TCustomTaskEstatistica::ParametrosTransacao = "read_committed\r\nrec_version\r\nnowait\r\nread";

TCustomTaskEstatistica::TCustomTaskEstatistica(TCriarConexaoEstatistica criarConexao, std::string empresa,
                                               std::string produto)
    : criarConexao_(std::move(criarConexao)), empresa_(std::move(empresa)), produto_(std::move(produto)) {}

void TCustomTaskEstatistica::Execute() {
    // The connection is closed when it goes out of scope, also on an error;
    // the session scope rolls back whatever did not reach the commit.
    if (!criarConexao_) throw rtl::Exception("A conexão com o banco de dados foi encerrada");
    // Calling an empty std::function would throw std::bad_function_call, so the test above comes
    // first and gives the user a readable message instead.
    std::unique_ptr<brevanto::TConnection> conexao = criarConexao_();
    {
        // The inner block makes the session end before Desconectar runs; without it the scope
        // would outlive the disconnect and finish its transaction on a closed connection.
        brevanto::TEscopoSessao escopo(conexao->CriarSessao(ParametrosTransacao));
        Consultar(escopo->Database(), escopo->Transaction());
        // Reached only when Consultar returns normally. An exception skips the commit and leaves
        // the rollback to the scope's destructor.
        escopo.Commit();
    }
    conexao->Desconectar();
}

namespace {

// A statement with :acodempresa and :acodproduto bound where the text has them.
void Vincular(db::Statement& st, const TCustomTaskEstatistica& t) {
    // A negative index means the statement has no such parameter. Asking first lets one helper
    // serve statements that use both, one or neither of them.
    if (st.FindParam("acodempresa") >= 0) st.SetParam("acodempresa", rtl::Variant(t.Empresa()));
    if (st.FindParam("acodproduto") >= 0) st.SetParam("acodproduto", rtl::Variant(t.Produto()));
}

// Every row of the open statement as an object keyed by the lower-case column names.
json LinhasEstatisticas(db::Statement& st) {
    json linhas = json::array();
    // The column list is read once, since it stays the same for all rows of the statement; its
    // order gives the index i used by every read below.
    const std::vector<db::ColumnInfo> colunas = st.Columns();
    while (st.Fetch()) {
        json linha = json::object();
        for (int i = 0; i < static_cast<int>(colunas.size()); ++i) {
            const db::ColumnInfo& c = colunas[static_cast<std::size_t>(i)];
            // An alias wins over the column name, because a computed column such as the net price
            // is known by its alias alone. NPRECO becomes "npreco". Two columns with the same key
            // would leave just the later one in the object, so aliases in the SQL must differ.
            const std::string nome = rtl::LowerCase(c.alias.empty() ? c.name : c.alias);
            // Null is settled before the type switch, so a reader of the JSON can tell a missing
            // value from a real 0 or an empty text.
            if (st.IsNull(i)) {
                linha[nome] = nullptr;
                continue;
            }
            switch (c.type) {
                case db::FieldType::SmallInt:
                case db::FieldType::Integer:
                case db::FieldType::BigInt:
                    linha[nome] = st.AsInt64(i);
                    break;
                // Decimal columns become JSON doubles, so they carry binary floating-point
                // rounding.
                case db::FieldType::Float:
                case db::FieldType::Double:
                case db::FieldType::Numeric:
                    linha[nome] = st.AsDouble(i);
                    break;
                case db::FieldType::Date:
                case db::FieldType::Timestamp:
                    // Dates travel as text and a timestamp loses its time of day here.
                    linha[nome] = rtl::DateToStr(st.AsDateTime(i));
                    break;
                default:
                    // Firebird pads CHAR columns with blanks to their full width; the right trim
                    // removes them, and leading blanks stay.
                    linha[nome] = rtl::TrimRight(st.AsString(i));
                    break;
            }
        }
        linhas.push_back(std::move(linha));
    }
    return linhas;
}

// Short month name, obtained by formatting the first day of that month in a fixed year. Day 1
// exists in every month and the year does not show in the result: 3 gives 1 March 2000 and so the
// short name of March.
std::string NomeMes(int mes) { return rtl::FormatDateTime("mmm", rtl::EncodeDate(2000, mes, 1)); }

// {"dataemissao", "sum_qtde"} of the first row; "" and "0" without one.
void UltimoPedido(TCustomTaskEstatistica& t, db::Database& banco, db::Transaction& tx, const char* sql) {
    // Expects the date in column 0 and the sum in column 1, and reads one row, so the SQL itself
    // must put the newest date first.
    db::Statement st(banco, tx, sql);
    Vincular(st, t);
    st.Open();
    // The defaults are set first, so the payload has both keys even when the product was never
    // ordered. The quantity is text in both cases, "0" or the formatted sum, never a JSON number.
    auto j = std::make_shared<json>(json{{"dataemissao", ""}, {"sum_qtde", "0"}});
    if (st.Fetch()) {
        (*j)["dataemissao"] = st.IsNull(0) ? std::string() : rtl::DateToStr(st.AsDateTime(0));
        (*j)["sum_qtde"] = rtl::FloatToStr(st.AsDouble(1));
    }
    st.Close();
    t.SetJson(std::move(j));
}

// Reads the single row of a monthly average query into m_01 to m_04 and media. The columns are
// found by name, so their order in the SQL is free, but all five aliases must be there. The SQL
// must also have :dt_ini, which is set without asking whether it exists.
void Medias(TCustomTaskEstatistica& t, db::Database& banco, db::Transaction& tx, const char* sql,
            rtl::TDateTime inicio) {
    db::Statement st(banco, tx, sql);
    Vincular(st, t);
    st.SetParam("dt_ini", rtl::Variant::FromDate(inicio));
    st.Open();
    auto j = std::make_shared<json>(json::object());
    // Fetched once, before the loop; fetching inside it would move on to another row for each
    // name. Without a row all five values are 0.
    const bool linha = st.Fetch();
    for (const char* nome : {"m_01", "m_02", "m_03", "m_04", "media"})
        (*j)[nome] = linha ? st.AsDouble(st.ColumnIndex(nome)) : 0.0;
    st.Close();
    t.SetJson(std::move(j));
}

}  // namespace

// Latest 12 purchase items by invoice date. An item of zero quantity gives
// no per-unit extras (Null) instead of a division by zero.
const char* const TCarregarHistComprasTask::SQL =
    "/* Historico de Compras */\r\n"
    "select first 12 i.nqtde, (i.npreco * (1 - i.npercdesc * 0.01)) npreco, "
    "(i.npreco * (1 - i.npercdesc * 0.01) +(i.nvaloripi+i.vr_frete+i.vr_frete_ct)/nullif(i.nqtde, 0)) "
    "vr_unit_ipi_frt,\r\n"
    " (i.npreco * (1 - i.npercdesc * 0.01) "
    "+(i.nvaloripi+i.vr_frete+i.vr_frete_ct+i.vr_icms_st+i.vr_seguro)/nullif(i.nqtde, 0)) "
    "nprecocusto, n.dentsaid, n.documento, f.arazaosocial\r\n"
    "from (\r\n"
    "  select n.id, n.dentsaid, n.documento, n.acodfornecedor\r\n"
    "  from notas n\r\n"
    "    inner join tipos_nota tn on (tn.id = n.tipo_nota_id)\r\n"
    "  where n.astatus in ('E','T','P')\r\n"
    "    and n.acodempresa = :acodempresa\r\n"
    "    and n.tipo = 'E'\r\n"
    "    and tn.atipo = '02'\r\n"
    "  order by n.dentsaid desc\r\n"
    "  ) n\r\n"
    " inner join notas_items i on (i.nota_id = n.id)\r\n"
    " left join fornecedor f on (n.acodfornecedor = f.acodfornecedor)\r\n"
    "where i.acodproduto = :acodproduto and i.astatus = 'E'\r\n"
    "order by n.dentsaid desc, i.id desc\r\n";

// The prices are worked out by the SQL. With npreco 100, a discount of 10 percent, nqtde 5 and IPI
// plus freight of 10, npreco is 90 and vr_unit_ipi_frt is 90 + 10 / 5 = 92; a further 5 of ICMS-ST
// and insurance makes nprecocusto 93. With nqtde 0 both cost columns are Null as a whole while
// npreco keeps its value.
void TCarregarHistComprasTask::Consultar(db::Database& banco, db::Transaction& tx) {
    db::Statement st(banco, tx, SQL);
    Vincular(st, *this);
    st.Open();
    SetJson(std::make_shared<json>(LinhasEstatisticas(st)));
    st.Close();
}

// The product's items are picked first and then joined to their invoices. The limit of 12 applies
// after the outer ordering by sale date, so the order inside the with clause does not decide which
// rows are kept. Company, status and kind are tested on the invoice, product on the item. The
// customer's name comes out under the key "anome".
const char* const TCarregarHistVendasTask::SQL =
    "/* Historico de Vendas */\r\n"
    "with ni as (\r\n"
    "    select ni.nota_id, ni.nqtde, ni.npreco\r\n"
    "    from notas_items ni\r\n"
    "    where astatus = 'E' and acodproduto = :acodproduto\r\n"
    "    order by id desc\r\n"
    ")\r\n"
    "select first 12 ni.nqtde, ni.npreco, n.dvenda, n.documento, n.anomecliente anome\r\n"
    "from ni\r\n"
    " inner join notas n on (n.id = ni.nota_id)\r\n"
    " inner join tipos_nota tn on (n.tipo_nota_id = tn.id)\r\n"
    "where tn.atipo = '01' and n.astatus in ('E','T') and\r\n"
    " n.tipo = 'S' and n.acodempresa = :acodempresa\r\n"
    "order by n.dvenda desc\r\n";

// The payload is a finished copy of the rows, so the statement can be closed and the connection
// dropped before the handler uses it.
void TCarregarHistVendasTask::Consultar(db::Database& banco, db::Transaction& tx) {
    db::Statement st(banco, tx, SQL);
    Vincular(st, *this);
    st.Open();
    SetJson(std::make_shared<json>(LinhasEstatisticas(st)));
    st.Close();
}

// Groups by issue date, not by order: items of 3 and 5 from two orders with the same dataemissao
// give one row with 8. The inner select keeps orders of type 'C' with status 'P' or 'B' before the
// join, and items with status 'C' are left out of the sum.
const char* const TCarregarDadosUltPedCompraTask::SQL =
    "select first 1 p.dataemissao, sum(ip.qtde) sum_qtde\r\n"
    "from itemspedido ip\r\n"
    "  inner join (select id, dataemissao from pedidos p where p.tipo = 'C' and p.status in ('P','B')) p on (p.id = "
    "ip.pedido_id)\r\n"
    "where ip.produto_id = :acodproduto and ip.status <> 'C' and ip.acodempresa = :acodempresa\r\n"
    "group by 1 \r\n"
    "order by dataemissao desc\r\n";

// The column order of the SQL, date and then sum, is what UltimoPedido reads by position.
void TCarregarDadosUltPedCompraTask::Consultar(db::Database& banco, db::Transaction& tx) {
    UltimoPedido(*this, banco, tx, SQL);
}

// Counts the items of the order that are not cancelled.
const char* const TCarregarDadosUltPedVendaTask::SQL =
    "select first 1 p.dataemissao, sum(ip.qtde) sum_qtde\r\n"
    "from itemspedido ip\r\n"
    "  inner join pedidos p on (p.id = ip.pedido_id)\r\n"
    "where ip.produto_id = :acodproduto and ip.status <> 'C' and ip.acodempresa = :acodempresa and p.tipo in "
    "('V','P','O') and p.status in ('P','B')\r\n"
    "group by 1 \r\n"
    "order by dataemissao desc\r\n";

// Same two columns as the purchase query, so the same reader serves; the difference lies in the
// SQL, which accepts the order types 'V', 'P' and 'O'.
void TCarregarDadosUltPedVendaTask::Consultar(db::Database& banco, db::Transaction& tx) {
    UltimoPedido(*this, banco, tx, SQL);
}

// mes is the distance in calendar months from today, so -1 is last month whatever the day. m_01 is
// the oldest month and m_04 the newest. The average divides by 4 in every case, so a month without
// sales counts as zero: 10, 0, 20 and 10 give 10.
const char* const TCarregarMediaVendasTask::SQL =
    "select\r\n"
    "  sum(iif(n.mes = -1, ni.nqtde, 0)) m_04,\r\n"
    "  sum(iif(n.mes = -2, ni.nqtde, 0)) m_03,\r\n"
    "  sum(iif(n.mes = -3, ni.nqtde, 0)) m_02,\r\n"
    "  sum(iif(n.mes = -4, ni.nqtde, 0)) m_01,\r\n"
    "  (sum(iif(n.mes = -1, ni.nqtde, 0)) + sum(iif(n.mes = -2, ni.nqtde, 0)) + sum(iif(n.mes = -3, ni.nqtde, 0)) + "
    "sum(iif(n.mes = -4, ni.nqtde, 0))) / 4 media\r\n"
    "from notas_items ni\r\n"
    "  inner join (\r\n"
    "    select n.id, n.astatus, n.tipo, n.tipo_nota_id, datediff(month from current_date to dvenda) mes\r\n"
    "    from notas n\r\n"
    "      inner join tipos_nota tn on (tn.id = n.tipo_nota_id)\r\n"
    "    where n.dvenda >= :dt_ini\r\n"
    "      and n.astatus in ('E','T')\r\n"
    "      and n.tipo = 'S'\r\n"
    "      and tn.atipo = '01'\r\n"
    "    order by dvenda\r\n"
    "  ) n on (n.id = ni.nota_id)\r\n"
    "where ni.acodproduto = :acodproduto and ni.acodempresa = :acodempresa and ni.astatus = 'E'\r\n";

// The start date must reach back as far as the oldest month in the SQL, -4. Run on 15 May, it is 1
// January, and m_01 to m_04 are January to April. Sales of May pass the date test but have mes 0,
// which no column adds up.
void TCarregarMediaVendasTask::Consultar(db::Database& banco, db::Transaction& tx) {
    Medias(*this, banco, tx, SQL, rtl::StartOfTheMonth(rtl::IncMonth(rtl::Date(), -4)));
}

// Unlike the sales query, the window includes the current month: m_04 is month 0 and m_01 is month
// -3. That month is still running, yet it weighs a full quarter of the average.
const char* const TCarregarMediaComprasTask::SQL =
    "select\r\n"
    "  sum(iif(n.mes = 0, ni.nqtde, 0)) m_04,\r\n"
    "  sum(iif(n.mes = -1, ni.nqtde, 0)) m_03,\r\n"
    "  sum(iif(n.mes = -2, ni.nqtde, 0)) m_02,\r\n"
    "  sum(iif(n.mes = -3, ni.nqtde, 0)) m_01,\r\n"
    "  (sum(iif(n.mes = 0, ni.nqtde, 0)) + sum(iif(n.mes = -1, ni.nqtde, 0)) + sum(iif(n.mes = -2, ni.nqtde, 0)) + "
    "sum(iif(n.mes = -3, ni.nqtde, 0))) / 4 media\r\n"
    "from notas_items ni\r\n"
    "  inner join (\r\n"
    "    select n.id, n.astatus, n.tipo, n.tipo_nota_id, datediff(month from current_date to dentsaid) mes\r\n"
    "    from notas n\r\n"
    "      inner join tipos_nota tn on (tn.id = n.tipo_nota_id)\r\n"
    "    where n.dentsaid >= :dt_ini\r\n"
    "      and n.astatus in ('E','T','P')\r\n"
    "      and n.tipo = 'E'\r\n"
    "      and tn.atipo = '02'\r\n"
    "    order by dentsaid\r\n"
    "  ) n on (n.id = ni.nota_id)\r\n"
    "where ni.acodproduto = :acodproduto and ni.acodempresa = :acodempresa and ni.astatus = 'E'\r\n";

// Three months back instead of four, to match the SQL: run on 15 May, the start is 1 February and
// the columns are February to May.
void TCarregarMediaComprasTask::Consultar(db::Database& banco, db::Transaction& tx) {
    Medias(*this, banco, tx, SQL, rtl::StartOfTheMonth(rtl::IncMonth(rtl::Date(), -3)));
}

// Sales are dated by dvenda and purchases by dentsaid, so each kind has its own select with the
// same columns; atipo then tells them apart in the two sums. Quantities are multiplied by
// nunid_trans before adding, so 3 with a factor of 12 counts as 36. A month with neither kind
// gives no row.
const char* const TCarregarGraficoComprasVendasTask::SQL =
    "with nts as ( \r\n"
    "    select n.id, tn.atipo, extract(year from n.dvenda) ano, extract(month from n.dvenda) mes, "
    "datediff(month from current_date to n.dvenda) m\r\n"
    "    from notas n inner join tipos_nota tn on (tn.id = n.tipo_nota_id)\r\n"
    "    where n.tipo = 'S' and n.astatus in ('E','T') and tn.atipo = '01' and\r\n"
    "      n.dvenda > fn_get_start_of_the_month(dateadd(month, -11, current_date)) and \r\n"
    "      n.acodempresa = :acodempresa\r\n"
    "    union all \r\n"
    "    select n.id, tn.atipo, extract(year from n.dentsaid) ano, extract(month from n.dentsaid) mes, "
    "datediff(month from current_date to n.dentsaid) m\r\n"
    "    from notas n inner join tipos_nota tn on (tn.id = n.tipo_nota_id)\r\n"
    "    where n.tipo = 'E' and n.astatus in ('E','T') and tn.atipo = '02' and\r\n"
    "      n.dentsaid > fn_get_start_of_the_month(dateadd(month, -11, current_date)) and \r\n"
    "      n.acodempresa = :acodempresa\r\n"
    "), ni as ( \r\n"
    "    select ni.nota_id, ni.nqtde * ni.nunid_trans nqtde \r\n"
    "    from notas_items ni\r\n"
    "    where ni.acodproduto = :acodproduto and\r\n"
    "      ni.astatus = 'E' \r\n"
    ")\r\n"
    "select m, ano, mes, sum(iif(atipo = '02', nqtde, 0)) qtde_compras, sum(iif(atipo = '01', nqtde, 0)) qtde_vendas "
    "\r\n"
    "from nts n inner join ni on (n.id = ni.nota_id) \r\n"
    "group by 1, 2, 3 \r\n";

void TCarregarGraficoComprasVendasTask::Consultar(db::Database& banco, db::Transaction& tx) {
    db::Statement st(banco, tx, SQL);
    Vincular(st, *this);
    st.Open();
    auto j = std::make_shared<json>(json::array());
    while (st.Fetch()) {
        // Columns are read by position: 1 is the year, 2 the month, 3 purchases and 4 sales.
        // Column 0, the distance m, is not passed on. Year 2024 and month 3 give the short name of
        // March followed by "/2024".
        j->push_back({{"mes_ano", rtl::Format("%s/%.4d", NomeMes(st.AsInteger(2)), st.AsInteger(1))},
                      {"qtde_compras", st.AsDouble(3)},
                      {"qtde_vendas", st.AsDouble(4)}});
    }
    st.Close();
    SetJson(std::move(j));
}

// Exits are counted from the movement :id onward, so earlier ones are left out even when their
// date is within the range.
const char* const TCarregarGraficoMovEstoqueTask::SQL =
    "select ano, mes, sum(nqtdemov) qtd\r\n"
    "from movestoq\r\n"
    "where icontador >= :id \r\n"
    " and (acodempresa = :acodempresa)\r\n"
    " and (acodproduto = :acodproduto)\r\n"
    " and (atipomov = 'S')\r\n"
    " and (dimplantacao between :dt_ini and :dt_fin)\r\n"
    "group by ano, mes\r\n"
    "order by ano, mes\r\n";

void TCarregarGraficoMovEstoqueTask::Consultar(db::Database& banco, db::Transaction& tx) {
    // Finds the highest icontador among the product's movements of type 'I'. It must run first,
    // because its result is the lower bound of the main query.
    db::Statement ultimo(banco, tx,
                         "select max(icontador)\r\n"
                         "from movestoq\r\n"
                         "where (acodempresa = :acodempresa)\r\n"
                         " and (acodproduto = :acodproduto)\r\n"
                         " and (atipomov = 'I')\r\n");
    Vincular(ultimo, *this);
    ultimo.Open();
    const std::int64_t id = ultimo.Fetch() ? ultimo.AsInt64(0) : 0;

    // Today is read once, so the year and both date limits agree even if midnight passes while the
    // task runs.
    const rtl::TDateTime hoje = rtl::Date();
    const int anoAtual = rtl::YearOf(hoje);
    db::Statement st(banco, tx, SQL);
    Vincular(st, *this);
    st.SetParam("id", rtl::Variant(id));
    // The range opens on 1 January of the previous year: a run in May 2024 starts at 1 January
    // 2023.
    st.SetParam("dt_ini", rtl::Variant::FromDate(rtl::EncodeDate(anoAtual - 1, 1, 1)));
    st.SetParam("dt_fin", rtl::Variant::FromDate(rtl::EndOfTheDay(hoje)));
    st.Open();
    auto j = std::make_shared<json>(json::object());
    // One list per year, filled in month order by the SQL. Both keys are written even when a list
    // is empty, so a reader always finds the two years. A row goes to the previous year only on an
    // exact match; otherwise it goes to the current one.
    json anterior = json::array();
    json atual = json::array();
    while (st.Fetch()) {
        // The sum changes sign, so a March total of -12 becomes {"mes_3": 12}. Each month is an
        // object of its own in the list, and a month without exits has none.
        json item = {{rtl::Format("mes_%d", st.AsInteger(1)), -st.AsDouble(2)}};
        (st.AsInteger(0) == anoAtual - 1 ? anterior : atual).push_back(std::move(item));
    }
    st.Close();
    ultimo.Close();
    (*j)[std::to_string(anoAtual - 1)] = std::move(anterior);
    (*j)[std::to_string(anoAtual)] = std::move(atual);
    SetJson(std::move(j));
}

// The history refers to the product by its id while the task holds its code, hence the join. With
// the time cut off, distinct merges changes of the same day that have equal prices, and the limit
// of 20 counts what is left after that.
const char* const TCarregarGraficoHistPrecosTask::SQL =
    "select first 20 distinct cast(php.data as date) data, php.nprecovenda, php.nprecocompra \r\n"
    "from produtos_hist_precos php inner join produtos p on (php.produto_id = p.id)\r\n"
    "where p.acodproduto = :acodproduto and p.acodempresa = :acodempresa\r\n"
    "order by php.data desc";

// Reads by position, date, sale price and purchase price, and keeps the order of the SQL, so the
// first element is the newest.
void TCarregarGraficoHistPrecosTask::Consultar(db::Database& banco, db::Transaction& tx) {
    db::Statement st(banco, tx, SQL);
    Vincular(st, *this);
    st.Open();
    auto j = std::make_shared<json>(json::array());
    while (st.Fetch()) {
        j->push_back({{"data", rtl::DateToStr(st.AsDateTime(0))},
                      {"nprecovenda", st.AsDouble(1)},
                      {"nprecocompra", st.AsDouble(2)}});
    }
    st.Close();
    SetJson(std::move(j));
}

}  // namespace forms
