// The customer-situation report's lines for a customer with 2,000 notes and
// 500 receivables, composed by the report (every section, for a user with all
// three rights), beside the floor measured in the same run: the same section
// queries run through the bare client API, every row read.
//
// Target: composing the lines at most 1.5 x the bare queries.
// Usage: bench_situacao_cliente [notes (default 2000)] [receivables (default 500)] [runs (default 7)]
#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/uConfig.h"
#include "brevanto/uLocalConfig.h"
#include "db/Firebird.h"
#include "ov_api/uPermissoes.h"
#include "roderad/ContextoTeste.h"
#include "roderad/relatorios/qrSituacaoCliente.h"
#include "support/BareFirebird.h"
#include "support/BenchDatabase.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "rtl/DateTime.h"
#include "rtl/Format.h"

namespace {

// The insert texts in Preparar write this customer's code as a literal 1, so a change here must be
// made there too.
constexpr int kCliente = 1;

// Rows numbered 1..n from the system tables, for inserts in one statement.
std::string Numeros(int n) {
    // The cross join squares the number of system rows to have enough to number. The text ends in
    // its own where clause, so it has to come last in the caller's statement and a caller cannot
    // add a second where. An n of 0 or less yields no rows.
    return rtl::Format(
        "(select row_number() over (order by a.rdb$type_name) n from rdb$types a cross join rdb$types b) where n <= "
        "%d",
        n);
}

// Fills the tables for one customer in a single transaction, using set-based inserts whose values
// are all derived from the row number n. Payment n belongs to note n, and receivable n names note
// n as its venda_id, so titulos above notas would name notes that were not inserted.
void Preparar(testsupport::TestDatabase& banco, int notas, int titulos) {
    auto d = banco.Connect();
    db::Transaction tx(*d);
    tx.Start();
    auto sql = [&](const std::string& s) { d->ExecuteImmediate(tx, s); };
    sql("insert into CADEMP (ACODEMP, ARAZAOSOCIAL, AUF, ACIDADE) values ('01', 'LOJA UM', 'CE', 'FORTALEZA')");
    sql("insert into TABPARAM (ACODEMPRESA, ASITUACAO1, ASITUACAO2) values ('01', 'SPC', 'SERASA')");
    sql("insert into vendedores (acodvendedor, anome, aapelido) values (3, 'VENDEDOR TRES', 'TRES')");
    sql("insert into cliente (acodcliente, anome, aapelido, aendereco, abairro, acidade, auf, afone, acpf, atipo, "
        "vendedor_id, dcadastro) values (1, 'CLIENTE DE TESTE', 'TESTE', 'RUA A', 'CENTRO', 'FORTALEZA', 'CE', "
        "'8533334444', '12345678909', 'F', 3, '2020-01-01')");
    sql("insert into contas (id, nome, saldo, limite, cliente_id) values (1, 'CONTA', 100, 1000, 1)");
    sql("insert into tipos_nota (id, adescricao, atipo) values (1, 'VENDA', '01')");
    sql("insert into formas_pgto (codigo, descricao) values ('01', 'DINHEIRO')");
    sql("insert into formas_pgto (codigo, descricao) values ('02', 'CARTAO')");
    // Sale dates fall on 400 different days ending at 2026-02-20, and values run from 10.5 to
    // 309.5. Every 50th note gets status 'C', which the status filters of the section queries
    // leave out. Note 50, for instance, is a 'C' of 60.5 dated 2026-01-01.
    sql("insert into notas (id, documento, dvenda, astatus, tipo, modelo, acodcliente, tipo_nota_id, valor_contabil, "
        "acodempresa) select n, n, dateadd(-mod(n, 400) day to timestamp '2026-02-20 10:00:00'), case when mod(n, 50) "
        "= 0 then 'C' else 'E' end, 'S', '55', 1, 1, mod(n, 300) + 10.5, '01' from " +
        Numeros(notas));
    // One payment per note, even numbers with '01' and odd with '02'. The value is above zero and
    // no code is '80', so the payment conditions in the section queries hold for every note.
    sql("insert into notas_pgtos (id, nota_id, pgto_id, valor) select n, n, case mod(n, 2) when 0 then '01' else "
        "'02' end, 10 from " +
        Numeros(notas));
    // Due dates run from 100 days before today to 99 after, so the split between overdue and not
    // yet due does not depend on the day of the run. Every third row is paid, within three days
    // either side of its due date; the rest keep a null payment date. Row 3 is due 97 days ago and
    // paid that day, row 6 is paid three days late, and row 1 stays open with status 'A'.
    sql("insert into contasreceber (acodempresa, cliente_id, documento, desdobramento, data_emissao, data_vencto, "
        "data_vencto_real, data_pgto, valor_nominal, valor_pago, status, venda_id) select '01', 1, 'CR-' || n, '1/1', "
        "'2025-01-01', dateadd(mod(n, 200) - 100 day to current_date), dateadd(mod(n, 200) - 100 day to "
        "current_date), case when mod(n, 3) = 0 then dateadd(mod(n, 7) - 3 + mod(n, 200) - 100 day to current_date) "
        "end, 50, case when mod(n, 3) = 0 then 50 else 0 end, case when mod(n, 3) = 0 then 'B' else 'A' end, n from " +
        Numeros(titulos));
    // Always twenty rows, whatever the arguments. The substring picks one status letter in
    // rotation: n = 1 gives 'P', 2 gives 'I' and 3 gives 'A'.
    sql("insert into roderad (id, numero, tipo, status, acodempresa, cliente_id, nomecliente, dataemissao, "
        "valorpedido, vendedor_id, formapgto) select n, n, 'V', substring('API' from mod(n, 3) + 1 for 1), '01', 1, "
        "'CLIENTE DE TESTE', dateadd(-n day to timestamp '2026-02-20 09:00:00'), n * 10, 3, '01' from " +
        Numeros(20));
    // The report and the bare client read through connections of their own, which cannot see these
    // rows until they are committed.
    tx.Commit();
}

// The section queries as the report runs them, with the customer as the one
// positional parameter (each marked "?").
std::vector<std::string> ConsultasDasSecoes(rtl::TDateTime agora) {
    // Holds the last four months as quoted literals, oldest first, so the month query keeps the
    // customer as its one parameter. For a date in February 2026 it is '2025-11', '2025-12',
    // '2026-01', '2026-02'.
    std::vector<std::string> meses;
    for (int i = 0; i < 4; ++i)
        meses.push_back("'" + rtl::FormatDateTime("yyyy-mm", rtl::IncMonth(agora, i - 3)) + "'");
    std::string media = "select ";
    // Runs backwards so that the current month becomes the first column, which is the one "order
    // by 1" refers to.
    for (int i = 3; i >= 0; --i)
        media += "sum(case when substring(n.dvenda from 1 for 7) = " + meses[static_cast<std::size_t>(i)] +
                 " then n.valor_contabil else 0 end), ";
    // The average divides by 4 even when some of the months have no notes.
    media += "(sum(case when substring(n.dvenda from 1 for 7) in (" + meses[3] + ", " + meses[2] + ", " + meses[1] +
             ", " + meses[0] +
             ") then n.valor_contabil else 0 end)) / 4 media from notas n inner join tipos_nota tn on(n.tipo_nota_id "
             "= tn.id) where n.acodcliente = ? and atipo = '01' and n.tipo = 'S' and n.astatus in ('E','T') order "
             "by 1 desc";
    // Each text has exactly one "?". The total by payment form joins the payments, so a note with
    // two payments would add its whole value twice; the total after it uses exists and counts such
    // a note once. With one payment per note in the test data, both cover the same notes.
    return {
        "select c.*, f.arazaosocial, v.anome nome_vendedor from cliente c left join fornecedor f on "
        "(c.transportadora_id = f.acodfornecedor) left join vendedores v on (c.vendedor_id = v.acodvendedor) where "
        "acodcliente = ?",
        "select nome, saldo, limite, (limite - saldo) saldo_disponivel, check_limite, datacriacao, data_ult_mov, "
        "permite_saldo_negat, bloqueada, motivo from contas where cliente_id = ?",
        "select count(*) as qtd, sum(valor_pago) as valor from contasreceber where (cliente_id = ?) and (status = "
        "'B') and (data_vencto_real >= data_pgto)",
        "select count(*) as qtd, sum(valor_pago) as valor from contasreceber where (cliente_id = ?) and (status = "
        "'B') and (data_vencto_real < data_pgto)",
        "select count(*) as qtd, sum(valor_nominal) as valor from contasreceber where (cliente_id = ?) and (status = "
        "'A') and (data_vencto_real >= current_date)",
        "select * from situacao_cliente_cr(?)",
        media,
        "select max(valor_contabil) as maior, min(valor_contabil) as menor, avg(valor_contabil) as media, "
        "sum(valor_contabil) as total from notas n inner join tipos_nota t on (n.tipo_nota_id = t.id) where "
        "(acodcliente = ?) and (t.atipo = '01')",
        "select first 10 n.id, n.documento, n.dvenda, n.valor_contabil, n.modelo, case n.modelo when '01' then 'NF1' "
        "when '55' then 'NF-e' end desc_modelo from notas n left join tipos_nota tn on (n.tipo_nota_id = tn.id) "
        "where n.acodcliente = ? and tn.atipo = '01' and n.astatus not in ('C','M','D') order by n.dvenda desc",
        "select fp.descricao, sum(valor_contabil) as total from formas_pgto fp inner join notas_pgtos np on "
        "(np.pgto_id = fp.codigo) inner join notas n on (n.id = np.nota_id) inner join tipos_nota t on "
        "(n.tipo_nota_id = t.id) where (np.pgto_id <> '80') and (acodcliente = ?) and (t.atipo = '01') and "
        "(n.astatus in ('E','T')) and np.valor > 0 group by descricao",
        "select sum(n.valor_contabil) as total from notas n inner join tipos_nota t on (n.tipo_nota_id = t.id) where "
        "(acodcliente = ?) and (t.atipo = '01') and (n.astatus in ('E','T')) and exists(select 1 from notas_pgtos "
        "np where np.nota_id = n.id and np.pgto_id <> '80' and np.valor > 0)",
        "select cr.id, cr.documento, cr.desdobramento, cr.cliente_id, c.anome nome, cr.data_emissao, cr.data_vencto, "
        "cr.data_pgto, cr.valor_nominal, cr.valor_pago, cr.status, cr.situacao, cr.tipo_doc, ct.adescricao as "
        "categoria, n.documento num_nf, p.numero, venda_id, cr.observacao, cr.nosso_numero, c.anome ||'  '|| "
        "coalesce(c.afone, '') nome_fone, cr.desconto, cr.juros, cr.multa from contasreceber cr left join cliente e "
        "on (cr.emit_chq_id = e.acodcliente) left join categoria ct on (cr.categoria_id = ct.acodcategoria) left "
        "join cliente c on (cr.cliente_id = c.acodcliente) left join notas n on (cr.venda_id = n.id and "
        "cr.acodempresa = n.acodempresa) left join pedidos p on (p.id = cr.pedido_id and n.acodempresa = "
        "p.acodempresa) where cr.cliente_id = ? and cr.status = 'A' and cr.data_vencto < 'today'",
        "select p.id pedido_id, p.numero, p.status, p.nomecliente, p.dataemissao, case p.tipo when 'V' then 'DAV' "
        "when 'P' then 'PV' end desc_tipo, p.status, v.aapelido, p.valorpedido, p.formapgto, p.cliente_id, "
        "p.acodbanco, p.observacao, p.lfaturado, f.descricao desc_pgto, p.tipo from pedidos p left join vendedores v "
        "on (p.vendedor_id = v.acodvendedor) left join formas_pgto f on (p.formapgto = f.codigo) where p.status in "
        "('A', 'P', 'I') and p.cliente_id = ? order by p.dataemissao desc",
    };
}

}  // namespace

// Sets up the database and the program's global objects, then times the report and the bare
// queries one after the other in each round and compares the medians. The exit status is 0 when
// the comparison passes and 1 otherwise.
int main(int argc, char** argv) {
    const int notas = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int titulos = argc > 2 ? std::atoi(argv[2]) : 500;
    // Must be at least 1, because the warm-up round is not recorded and the medians would
    // otherwise be taken over empty vectors. Text that is not a number reads as 0.
    const int execucoes = argc > 3 ? std::atoi(argv[3]) : 7;
    // Has to happen before QApplication is constructed, since Qt chooses its platform plugin
    // there. A value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The process id keeps runs going on at the same time out of each other's folder.
    const auto pasta =
        std::filesystem::temp_directory_path() / ("bench_situacao_cliente_" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    brevanto::ArquivoConfigLocal = (pasta / "bv_config.ini").string();
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before later code can read it.
    std::ofstream(brevanto::ArquivoConfigLocal) << "[Data Location]\nservername=localhost\n";

    testsupport::TestDatabase banco("bench_situacao_cliente");
    Preparar(banco, notas, titulos);
    brevanto::Connection = std::make_unique<brevanto::TConnection>(benchsupport::ConnectionParam("user_name"),
                                                                   benchsupport::ConnectionParam("password"));
    brevanto::Connection->SetDatabaseName(banco.Name());
    brevanto::Connection->Conectar();
    // Config and Empresas receive raw pointers to the connection's database and transaction, so
    // the connection must exist first and outlive both.
    brevanto::Config =
        std::make_unique<brevanto::TConfig>(&brevanto::Connection->Database(), &brevanto::Connection->Transaction());
    brevanto::Config->Carregar();
    brevanto::Empresas =
        std::make_unique<brevanto::TEmpresas>(&brevanto::Connection->Database(), &brevanto::Connection->Transaction());
    brevanto::Empresas->AbrirLista("", -1);
    // Attached once, before the rounds, so that the cost of connecting stays out of the floor's
    // figure.
    benchsupport::BareConnection bare(banco.Name());
    bare.Begin();

    // The report is given only a pointer to this list, which therefore has to outlive every report
    // made in the loop.
    core::TPermissoes direitos;
    for (const char* c : {"ABA_FINAC_STCLI", "ABA_CP_FP_STCLI", "VER_FONECEL_CLI"})
        direitos.Add(core::TPermissao::Create(c, "", 32));
    // Built once, so the month literals stay the same in all rounds and composing the texts is not
    // timed.
    const std::vector<std::string> consultas = ConsultasDasSecoes(rtl::Now());

    std::vector<double> programa, piso;
    std::size_t linhas = 0;
    int lidas = 0;
    // One extra round for the warm-up: with the default 7, eight rounds run and seven are
    // recorded.
    for (int rodada = 0; rodada < execucoes + 1; ++rodada) {
        auto t0 = benchsupport::Clock::now();
        {
            // The inner block ends before the clock is read, so creating and destroying the report
            // both count in the program's time.
            roderad::TqrSituacaoCliente r(roderad::TAmbienteSituacaoCliente::Padrao(roderad::teste::ContextoDoTeste()));
            r.Permissoes = &direitos;
            r.CodCliente = kCliente;
            linhas = r.Linhas().size();
        }
        const double tp = benchsupport::MsSince(t0);

        t0 = benchsupport::Clock::now();
        lidas = 0;
        for (const auto& sql : consultas) {
            // The statement object is made anew for each query inside the timed part, so its
            // construction and release belong to the floor.
            benchsupport::BareStmt s(bare, sql);
            // Binds the customer to every input parameter the statement reports, so a text with
            // more than one "?" would get the same value in each.
            for (unsigned i = 0; i < s.in->getCount(&bare.st); ++i) s.Numero(i, kCliente);
            lidas += s.Consultar();
        }
        const double tf = benchsupport::MsSince(t0);
        if (rodada == 0) continue;  // warm-up
        programa.push_back(tp);
        piso.push_back(tf);
    }
    std::printf("customer situation: %d notes, %d receivables, %zu lines composed, %d rows read bare in %zu queries\n",
                notas, titulos, linhas, lidas, consultas.size());
    const bool ok = benchsupport::ReportBesideFloor("Customer report lines: ", benchsupport::Median(programa),
                                                    benchsupport::Median(piso), 1e9, 1.5);
    // Released in reverse order of creation, because Config and Empresas point into the
    // connection. The locals bare and banco go later, when main returns, with bare destroyed
    // before the database object it was attached through.
    brevanto::Empresas.reset();
    brevanto::Config.reset();
    brevanto::Connection.reset();
    std::filesystem::remove_all(pasta);
    return ok ? 0 : 1;
}
