// Purchasing, beside the same statements run bare through the Firebird OO API
// in the same run (prepared once, every row fetched):
//   1. the list of 10,000 purchase requests opened through
//      TSolicitacoesCompras.AbrirLista against the list statement alone;
//      targets: under 1 s and at most 1.5 times the bare select;
//   2. IncluirItemCotacaoAutomatica of a new product into an open quotation
//      of 300 lines (two suppliers each), candidate rule 3, committed; the
//      floor runs the statements that call runs (the open quotation read with
//      its lines, each line's suppliers and the registered units of measure,
//      which the object reads on every opening, before and after, the product
//      reads, the candidate rule, the inserts of the line, its suppliers and
//      the change-log entries, the commit); targets: median under 200 ms and
//      at most 2 times the floor.
// Each figure is the median of its rounds; the first round warms the cache; the
// quotation's two sides take turns at going first.
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "brevanto/dmConnection.h"
#include "brevanto/uConfig.h"
#include "brevanto/uContextoProdutos.h"
#include "brevanto/uObjetosGlobais.h"
#include "db/Firebird.h"
#include "purchasing/dmCotacao.h"
#include "purchasing/dmSolicitacoesCompras.h"
#include "support/BareFirebird.h"
#include "support/BenchDatabase.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

namespace {

// The counts are tied to the seeding below: products 000001 to 000300 fill the quotation, and the
// rounds add products from 000301 on. The sample counts leave out the warm-up round, so the loops
// run 12 and 22 times and keep 11 and 21 figures.
constexpr int kSolicitacoes = 10000;
constexpr int kLinhas = 300;
constexpr int kAmostrasLista = 11;
constexpr int kAmostrasCotacao = 21;

// Runs one statement in a transaction of its own and commits it, so that the program's connection
// and the bare one can both see the result. With nowait, a row held by another transaction raises
// an error at once instead of blocking the run.
void Executar(db::Database& d, const std::string& sql) {
    db::Transaction tx(d, {"read_committed", "rec_version", "nowait"});
    tx.Start();
    // Built without text, because parameter checking has to be off before SetSQL receives a block
    // holding names such as :i and :c.
    db::Statement st(d, tx);
    st.SetParamCheck(false);  // the block's own variables are not parameters
    st.SetSQL(sql);
    st.Execute();
    tx.Commit();
}

// Pads the number to six digits, so 301 gives "000301". This must stay equal to the lpad(i, 6,
// '0') of the seeding blocks, or the rounds would ask for products that do not exist.
std::string Produto(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "%06d", i);
    return b;
}

// The bare side of one automatic addition: the statements the object runs, in
// the same order, on prepared statements.
struct InclusaoNua {
    // Held by reference, so the connection must outlive this object. Its status object and its
    // transaction are also used directly, for metadata offsets and for the commit.
    benchsupport::BareConnection& b;
    benchsupport::BareStmt emCotacao, trava, aberta, cotacao, linhas, fornecedores, unidades, produto, existe, busca,
        pedidas, regra3, fornecedor, numero, vinculo, insItem, insForn, insLog, savepoint, release;
    // Prepares every statement up front, which keeps preparation out of the timed calls.
    // Statements borrowed from TCotacao have each :name replaced by ?, so their values are bound
    // by position in the text. The pattern matches only lower-case letters and underscores: a name
    // with a digit, such as :a1, would become ?1 and break the statement.
    explicit InclusaoNua(benchsupport::BareConnection& nua)
        : b(nua),
          emCotacao(nua,
                    "select count(*) from cotacao c inner join cotacao_itens ci on (c.row_id = ci.cotacao_id) where "
                    "c.status in ('A','E') and ci.acodproduto = ?"),
          trava(nua,
                "update or insert into cotacao_trava (acodempresa, dh_ult_uso) values (?, current_timestamp) "
                "matching (acodempresa)"),
          aberta(nua,
                 "select first 1 c.codigo from cotacao c where c.status in ('A','E') and c.acodempresa = ? order by "
                 "c.codigo"),
          cotacao(nua, "select c.row_id cotacao_id, c.* from cotacao c where c.acodempresa = ? and c.codigo = ?"),
          linhas(nua, std::regex_replace(brevanto::TCotacao::SQLItens(), std::regex(":[a-z_]+"), "?")),
          fornecedores(nua, std::regex_replace(brevanto::TCotacao::SQLFornecedores(), std::regex(":[a-z_]+"), "?")),
          unidades(nua, "select * from unidades_medida u"),
          produto(nua, "select p.* from produtos p where p.acodempresa = ? and p.acodproduto = ?"),
          existe(nua, "select count(*) from produtos where acodproduto = ?"),
          busca(nua,
                "with p as (select p.acodproduto, p.adescricao, p.areferencia, p.acodbarras, p.icodforn, "
                "p.nestoqatual, e.nestoqatual nestoqatual_disp_vendas, p.nestoquemin, p.nestoquemax, p.icodforn "
                "cod_ult_forn, f.arazaosocial nome_ult_forn, p.dultimacompra data_ult_compra, p.nprecocompra "
                "preco_ult_compra, coalesce(m.descricao, p.marca) desc_marca from produtos p inner join "
                "produtos_estoque e on (p.acodproduto = e.acodproduto) left join fornecedor f on (p.icodforn = "
                "f.acodfornecedor) left join marcas m on (p.marca_id = m.id) where p.acodproduto = ? and "
                "e.setor_id = ? and p.acodempresa = ?) select first 1 p.*, pu.unidade aunidade from p left join "
                "produtos_unidades pu on (p.acodproduto = pu.acodproduto)"),
          pedidas(nua,
                  "select sum(sc.qtde) qtde from solicitacoes_compras sc where sc.codigo_produto = ? and sc.status = "
                  "'A' and sc.status_aprov = 'A'"),
          regra3(nua,
                 std::regex_replace(brevanto::TCotacao::SQLFornecedoresAutomaticos(3), std::regex(":[a-z_]+"), "?")),
          fornecedor(nua,
                     "select f.arazaosocial, f.afantasia, f.afone, coalesce(f.acgc, f.acpf) cpf_cnpj, f.atipo, "
                     "f.aemail, f.cod_pais from fornecedor f where f.acodfornecedor = ? and f.acodempresa = ?"),
          numero(nua, "select codigo from cotacao where row_id = ?"),
          vinculo(nua,
                  "select sc.id, sc.status, i.pedido_id from solicitacoes_compras sc left join "
                  "itemspedido_solicitacoes i on (sc.id = i.solicitacao_compra_id) left join pedidos p on "
                  "(i.pedido_id = p.id) where sc.codigo_produto = ? and sc.status in ('A','P') and sc.status_aprov "
                  "= 'A' and (i.pedido_id is null or p.status = 'C')"),
          insItem(nua,
                  "insert into cotacao_itens (row_id, cotacao_id, num_item, acodproduto, adescricao, areferencia, "
                  "aunidade, qtde, solicitador) values (gen_id(gen_tbl_cotacao_itens_id, 1), ?, ?, ?, ?, ?, ?, ?, "
                  "?) returning row_id"),
          insForn(nua,
                  "insert into cotacao_forn (row_id, cod_fornecedor, cotacao_item_id) values "
                  "(gen_id(gen_tbl_cotacao_forn_id, 1), ?, ?)"),
          insLog(nua,
                 "insert into tbl_lorvane_log (dh_event, tablename, op_type, log_data) values (current_timestamp, "
                 "'COTACAO_ITENS', 'I', cast(? as varchar(8000)))"),
          savepoint(nua, "savepoint COTACAO_GRAVACAO"),
          release(nua, "release savepoint COTACAO_GRAVACAO only") {}

    // Reads the quotation the way one opening does: header, lines, the suppliers of each line,
    // then the units. With 300 lines that makes 1 + 1 + 300 + 1 = 303 statement runs.
    void LerCotacao(int numeroCotacao, int cotacaoId) {
        cotacao.Texto(0, "01");
        cotacao.Numero(1, numeroCotacao);
        cotacao.Consultar();
        linhas.Numero(0, 1);
        linhas.Numero(1, cotacaoId);
        std::vector<int> ids;
        // The first output column of the line query is taken as an int and used as the key of the
        // supplier query, so the borrowed select must keep an integer line key in that place.
        const unsigned col = 0;
        linhas.Consultar([&](const unsigned char* buf) {
            ids.push_back(*reinterpret_cast<const int*>(buf + linhas.out->getOffset(&b.st, col)));
        });
        // The keys are gathered first and the suppliers read after the line query has finished,
        // one run for each line; a single join would be cheaper than what the floor stands for.
        for (int id : ids) {
            fornecedores.Numero(0, id);
            fornecedores.Consultar();
        }
        unidades.Consultar();
    }

    // Replays one addition from the first check to the reading after the commit. Values stay bound
    // between runs, which is why emCotacao, numero and insLog are run again without being given
    // their parameters anew. numItem only fills num_item; nothing here works it out from the lines
    // read.
    void Incluir(const std::string& codigo, int numeroCotacao, int cotacaoId, int numItem) {
        emCotacao.Texto(0, codigo);
        emCotacao.Consultar();
        trava.Texto(0, "01");
        // Writing the company's row holds it against other writers until the commit, so additions
        // for one company take turns.
        trava.Executar();
        // The count is taken again once the row is held, since the first one says nothing about a
        // line added while the lock was being obtained.
        emCotacao.Consultar();
        aberta.Texto(0, "01");
        aberta.Consultar();
        LerCotacao(numeroCotacao, cotacaoId);
        produto.Texto(0, "01");
        produto.Texto(1, codigo);
        produto.Consultar();
        existe.Texto(0, codigo);
        existe.Consultar();
        busca.Texto(0, codigo);
        // This is the sector, and 1 matches the produtos_estoque rows of the seeding. The inner
        // join on that table would return no product for a sector without a stock row.
        busca.Numero(1, 1);
        busca.Texto(2, "01");
        busca.Consultar();
        pedidas.Texto(0, codigo);
        pedidas.Consultar();
        regra3.Texto(0, codigo);
        regra3.Texto(1, codigo);
        regra3.Consultar();
        // The supplier codes are fixed and not taken from the rows of regra3. They match the
        // seeding, where each product has supplier 1 in icodforn and supplier 2 in
        // produtos_fornecedores; a change there needs the same change here and in the insert loop
        // below.
        for (int f = 1; f <= 2; ++f) {
            fornecedor.Numero(0, f);
            fornecedor.Texto(1, "01");
            fornecedor.Consultar();
        }
        // The savepoint encloses the inserts and is released before the commit, so the same name
        // can be set again on the next call.
        savepoint.Executar();
        numero.Numero(0, cotacaoId);
        numero.Consultar();
        vinculo.Texto(0, codigo);
        vinculo.Consultar();
        insItem.Numero(0, cotacaoId);
        insItem.Numero(1, numItem);
        insItem.Texto(2, codigo);
        insItem.Texto(3, "PRODUTO " + codigo);
        insItem.Texto(4, "REF" + codigo);
        insItem.Texto(5, "UN");
        insItem.Numero(6, 1);
        insItem.Texto(7, "BENCH");
        insItem.Executar();
        // The insert returns the new row_id in its output buffer, at the offset the metadata gives
        // for column 0. The supplier rows need it as their cotacao_item_id.
        const int itemId = *reinterpret_cast<const int*>(insItem.outBuf.data() + insItem.out->getOffset(&b.st, 0));
        numero.Consultar();
        // The text is bound once and serves all four log entries: the line, its two suppliers and
        // the closing one. The entries are there for their cost, so their content does not vary.
        insLog.Texto(0, "{\"cotacao_item_id\":" + std::to_string(itemId) + "}");
        insLog.Executar();
        for (int f = 1; f <= 2; ++f) {
            insForn.Numero(0, f);
            insForn.Numero(1, itemId);
            insForn.Executar();
            numero.Consultar();
            insLog.Executar();
        }
        numero.Consultar();
        insLog.Executar();
        release.Executar();
        // Commits but keeps the transaction usable for the prepared statements. The new line has
        // to be committed here, because the cleanup deletes it from another transaction.
        b.tra->commitRetaining(&b.st);
        LerCotacao(numeroCotacao, cotacaoId);
    }
};

}  // namespace

int Medir();

// Exit codes: 0 when both targets are met, 1 when one is missed, 2 when an error stops the run or
// the quotation ends up with the wrong number of lines.
int main() {
    try {
        return Medir();
    } catch (const Firebird::FbException& e) {
        char texto[1024];
        Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        std::fprintf(stderr, "bare client error: %s\n", texto);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
    }
    return 2;
}

// Seeds a database, sets up the program's global objects on it, then measures the list and the
// quotation. Each measurement has its own block, so its objects are gone before the globals they
// point into are reset.
int Medir() {
    testsupport::TestDatabase banco("bench-compras");
    auto d = banco.Connect();
    // The 3 stored here is the candidate rule for the program's side; the bare side names the same
    // rule in SQLFornecedoresAutomaticos(3). Both must change together.
    Executar(*d,
             "insert into tabparam (acodempresa, tipo_inc_forn_auto_cotacao, dias_validade_cotacao) values ('01', 3, "
             "10)");
    Executar(*d, "insert into usuarios (acodusuario, anomeusuario, tipo, lsupervisor) values (1, 'ANA', 'U', 'T')");
    for (int f = 1; f <= 2; ++f)
        Executar(*d,
                 "insert into fornecedor (acodfornecedor, acgc, aemail, acodempresa, atipo, cod_pais, afantasia) "
                 "values (" +
                     std::to_string(f) + ", '1111111100011" + std::to_string(f) + "', 'f" + std::to_string(f) +
                     "@x.com', '01', 'J', '1058', 'FORN " + std::to_string(f) + "')");
    // Makes 300 + 21 + 5 = 326 products. The rounds use 000301 to 000322, one new product each,
    // which leaves four spare.
    Executar(*d, "execute block as declare i integer = 0; declare c varchar(14); begin while (i < " +
                     std::to_string(kLinhas + kAmostrasCotacao + 5) +
                     ") do begin i = i + 1; c = lpad(i, 6, '0'); insert into produtos (id, acodproduto, acodempresa, "
                     "adescricao, areferencia, icodforn, tipoproduto) values (:i, :c, '01', 'PRODUTO ' || :c, 'REF' || "
                     ":c, 1, '1'); insert into produtos_estoque (acodempresa, acodproduto, setor_id) values ('01', :c, "
                     "1); insert into produtos_unidades (acodproduto, unidade) values (:c, 'UN'); insert into "
                     "produtos_fornecedores (acodproduto, acodfornecedor) values (:c, 2); end end");
    Executar(*d,
             "insert into cotacao (row_id, codigo, descricao, status, acodempresa, datahora, data_termino) values "
             "(1, 1, 'BENCH', 'A', '01', current_timestamp, current_date + 10)");
    Executar(*d, "insert into tbl_sequencias (nome, acodempresa, valor) values ('ult_cotacao', '01', 1)");
    Executar(*d, "set generator gen_tbl_cotacao_id to 1");
    Executar(*d,
             "execute block as declare i integer = 0; begin while (i < " + std::to_string(kLinhas) +
                 ") do begin i = i + 1; insert into cotacao_itens (row_id, cotacao_id, num_item, acodproduto, "
                 "adescricao, aunidade, qtde) values (:i, 1, :i, lpad(:i, 6, '0'), 'PRODUTO', 'UN', 1); insert into "
                 "cotacao_forn (row_id, cod_fornecedor, cotacao_item_id) values (:i * 2, 1, :i); insert into "
                 "cotacao_forn (row_id, cod_fornecedor, cotacao_item_id) values (:i * 2 + 1, 2, :i); end end");
    // Moves the generators far beyond the keys written by hand, so the first line added gets
    // 100001 and cannot collide with a seeded one.
    Executar(*d, "set generator gen_tbl_cotacao_itens_id to 100000");
    Executar(*d, "set generator gen_tbl_cotacao_forn_id to 100000");
    // Request 1 falls on product 000002, request 299 on 000300 and request 300 on 000001. The
    // products added in the rounds have no requests, so pedidas sums nothing and vinculo returns
    // no row for them.
    Executar(*d, "execute block as declare i integer = 0; begin while (i < " + std::to_string(kSolicitacoes) +
                     ") do begin i = i + 1; insert into solicitacoes_compras (id, codigo, descricao, dh_criacao, tipo, "
                     "origem, status, status_aprov, codigo_produto, descricao_produto, qtde, usuario_id, acodempresa, "
                     "nome_solicitador) values (:i, :i, 'SOLICITACAO ' || :i, current_timestamp, 'R', 'L', 'A', 'P', "
                     "lpad(mod(:i, 300) + 1, 6, '0'), 'PRODUTO', 2, 1, '01', 'ANA'); end end");

    brevanto::Connection = std::make_unique<brevanto::TConnection>(benchsupport::ConnectionParam("user_name"),
                                                                   benchsupport::ConnectionParam("password"));
    brevanto::Connection->SetDatabaseName(banco.Name());
    brevanto::Connection->Conectar();
    // Company 01 and user 1 must agree with the seeded rows and with the "01" bound on the bare
    // side, or the two sides would read different data.
    brevanto::SetProvedorEmpresaAtual({[] { return std::string("01"); }, [] { return std::string("SP"); }});
    brevanto::SetProvedorUsuarioLogado([] { return 1; });
    brevanto::ContextoProdutos().CodEmpresa = std::string("01");
    brevanto::Config =
        std::make_unique<brevanto::TConfig>(&brevanto::Connection->Database(), &brevanto::Connection->Transaction());
    brevanto::Config->Carregar();

    bool ok = true;
    {
        brevanto::TSolicitacoesCompras sc(&brevanto::Connection->Database(), &brevanto::Connection->Transaction(),
                                          brevanto::TConfigCompras::Padrao());
        // Opened once before the timing, so that qryDados holds the text the bare statement is
        // made from.
        sc.AbrirLista("", -1);
        benchsupport::BareConnection nua(banco.Name());
        nua.Begin();
        const std::string sqlNua = std::regex_replace(sc.qryDados.SQLText(), std::regex(":[a-z_]+"), "?");
        benchsupport::BareStmt st(nua, sqlNua);
        st.Texto(0, "01");
        std::vector<double> programa, floor;
        int linhas = 0, linhasNuas = 0;
        for (int i = 0; i < kAmostrasLista + 1; ++i) {
            auto t0 = benchsupport::Clock::now();
            linhasNuas = st.Consultar();
            const double f = benchsupport::MsSince(t0);
            t0 = benchsupport::Clock::now();
            sc.AbrirLista("", -1);
            const double p = benchsupport::MsSince(t0);
            linhas = sc.cdsDados.RecordCount();
            if (i == 0) continue;
            floor.push_back(f);
            programa.push_back(p);
        }
        // The counts are only printed and do not affect the result; if they differ, the two sides
        // did not read the same rows and the ratio means little.
        std::printf("purchase requests listed: %d (bare: %d)\n", linhas, linhasNuas);
        ok = benchsupport::ReportBesideFloor("purchase-request list, AbrirLista: ", benchsupport::Median(programa),
                                             benchsupport::Median(floor), 1000.0, 1.5) &&
             ok;
    }
    {
        brevanto::TCotacao cot(&brevanto::Connection->Database(), &brevanto::Connection->Transaction(),
                               brevanto::TConfigCompras::Padrao());
        benchsupport::BareConnection nua(banco.Name());
        nua.Begin();
        InclusaoNua bare(nua);
        // Takes the product out of the quotation again, so each side starts from 300 lines.
        // Supplier rows go first, because they are found through the line, and after its deletion
        // the subselect would match nothing. The log is emptied whole to keep it from growing over
        // the rounds.
        auto limpar = [&](const std::string& codigo) {
            Executar(*d,
                     "delete from cotacao_forn where cotacao_item_id in (select row_id from cotacao_itens where "
                     "acodproduto = '" +
                         codigo + "')");
            Executar(*d, "delete from cotacao_itens where acodproduto = '" + codigo + "'");
            Executar(*d, "delete from tbl_lorvane_log");
        };
        std::vector<double> programa, floor;
        for (int i = 0; i < kAmostrasCotacao + 1; ++i) {
            const std::string codigo = Produto(kLinhas + 1 + i);
            double f = 0;
            double p = 0;
            auto medirFloor = [&] {
                const auto t0 = benchsupport::Clock::now();
                bare.Incluir(codigo, 1, 1, kLinhas + 1);
                // The time is taken before the cleanup, which belongs to neither side.
                f = benchsupport::MsSince(t0);
                limpar(codigo);
            };
            // The two sides take turns at going first.
            if (i % 2 == 0) medirFloor();
            const auto t0 = benchsupport::Clock::now();
            cot.IncluirItemCotacaoAutomatica(codigo, "BENCH", "", 1);
            p = benchsupport::MsSince(t0);
            // 301 lines are expected: the seeded 300 and the new one. Any other count means the
            // addition did not happen or an earlier round left a line behind, and the timing would
            // be worthless.
            if (cot.cdsItens.RecordCount() != kLinhas + 1) {
                std::fprintf(stderr, "the quotation holds %d lines\n", cot.cdsItens.RecordCount());
                return 2;
            }
            // Must come before the bare side of the odd rounds, which would otherwise find the
            // product already in the quotation.
            limpar(codigo);
            if (i % 2 == 1) medirFloor();
            if (i == 0) continue;
            floor.push_back(f);
            programa.push_back(p);
        }
        // The report stands to the left of && so that it is printed even when the list has already
        // missed its target.
        ok = benchsupport::ReportBesideFloor("automatic quotation, 300 lines, rule 3: ", benchsupport::Median(programa),
                                             benchsupport::Median(floor), 200.0, 2.0) &&
             ok;
    }
    // Config was built on the connection's database and transaction, so it goes first; both go
    // before banco leaves scope.
    brevanto::Config.reset();
    brevanto::Connection.reset();
    return ok ? 0 : 1;
}
