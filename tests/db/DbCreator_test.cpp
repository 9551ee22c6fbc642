#include "dbcreate/DbCreator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "db/Firebird.h"
#include "dbcreate/DemoData.h"
#include "demo/DemoFechamento.h"
#include "ov_api/uInscricaoEstadual.h"
#include "support/TestDatabase.h"

namespace {

namespace fs = std::filesystem;

class SchemaTest : public testsupport::DatabaseTest {};

TEST_F(SchemaTest, DatabaseSpeaksIso8859_1) {
    auto d = Db().Connect();
    db::Transaction tx(*d);
    db::Statement q(*d, tx, "select trim(RDB$CHARACTER_SET_NAME) from RDB$DATABASE");
    q.Open();
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.AsString(0), "ISO8859_1");
}

// PEDIDOS is RODERAD under a second name: rows written through either are the same rows.
TEST_F(SchemaTest, PedidosViewIsTheOrderTable) {
    auto d = Db().Connect();
    db::Transaction tx(*d);
    db::Statement ins(*d, tx,
                      "insert into PEDIDOS (NUMERO, TIPO, STATUS, NOMECLIENTE, VALORPEDIDO) "
                      "values (:n, 'P', 'A', :nome, :v) returning ID");
    ins.SetParam("n", 77);
    ins.SetParam("nome", "Conceição");
    ins.SetParam("v", rtl::Currency::FromRaw(123450));  // 12,345 is kept as 12,35
    ins.Execute();
    const std::int64_t id = ins.AsInt64(0);
    EXPECT_GT(id, 0);  // the trigger takes it from RODERAD_IDGEN

    db::Statement upd(*d, tx, "update RODERAD set STATUS = 'F' where ID = :id");
    upd.SetParam("id", id);
    upd.Execute();
    EXPECT_EQ(upd.RowsAffected(), 1);

    db::Statement q(*d, tx, "select STATUS, NOMECLIENTE, VALORPEDIDO, MODIFY from PEDIDOS where ID = :id");
    q.SetParam("id", id);
    q.Open();
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.AsString(0), "F");
    EXPECT_EQ(q.AsString(1), "Conceição");
    EXPECT_EQ(q.AsCurrency(2).raw, 123500);
    EXPECT_EQ(q.AsInteger(3), 0);

    db::Statement del(*d, tx, "delete from PEDIDOS where ID = :id");
    del.SetParam("id", id);
    del.Execute();
    EXPECT_EQ(del.RowsAffected(), 1);
    EXPECT_GT(db::GenId(*d, tx, "roderad_idgen", 0), 0);
    tx.Rollback();
}

// Every column of RODERAD is visible through PEDIDOS.
TEST_F(SchemaTest, PedidosHasEveryColumnOfRoderad) {
    auto d = Db().Connect();
    db::Transaction tx(*d);
    auto columns = [&](const char* rel) {
        db::Statement q(*d, tx,
                        "select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :r "
                        "order by RDB$FIELD_NAME");
        q.SetParam("r", rel);
        q.Open();
        std::vector<std::string> out;
        while (q.Fetch()) out.push_back(q.AsString(0));
        return out;
    };
    auto t = columns("RODERAD");
    EXPECT_FALSE(t.empty());
    EXPECT_EQ(columns("PEDIDOS"), t);
}

TEST_F(SchemaTest, DemoDataFillsTheOrdersByScale) {
    auto d = Db().Connect();
    dbcreate::GenerateDemoData(*d, 1);
    db::Transaction tx(*d);
    db::Statement q(*d, tx, "select count(*), count(distinct TIPO), min(ID) from PEDIDOS");
    q.Open();
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.AsInteger(0), 200);
    EXPECT_EQ(q.AsInteger(1), 5);
    EXPECT_GT(q.AsInteger(2), 0);
    q.Close();
    db::Statement c(*d, tx,
                    "select (select count(*) from solicitacoes_compras), (select count(*) from "
                    "solicitacoes_compras_hist), (select count(*) from unidades_medida), (select max(valor) from "
                    "tbl_sequencias where nome = 'SOLICITACOES_COMPRAS'), (select count(*) from cotacao_itens i where "
                    "not exists (select 1 from cotacao c where c.row_id = i.cotacao_id)) from rdb$database");
    c.Open();
    ASSERT_TRUE(c.Fetch());
    EXPECT_EQ(c.AsInteger(0), 40);
    EXPECT_EQ(c.AsInteger(1), 40);
    EXPECT_EQ(c.AsInteger(2), 6);
    EXPECT_EQ(c.AsInteger(3), 40);
    EXPECT_EQ(c.AsInteger(4), 0);
}

// The demo database as a newcomer gets it: made once for the suite, read by each test.
class DemoDataTest : public testsupport::DatabaseTest {
protected:
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        auto d = Db().Connect();
        dbcreate::GenerateDemoData(*d, 1);
    }
    void SetUp() override {
        d_ = Db().Connect();
        tx_ = std::make_unique<db::Transaction>(*d_);
    }
    void TearDown() override {
        tx_.reset();
        d_.reset();
    }
    // Every row of a query, each as its columns' texts ("" for Null).
    std::vector<std::vector<std::string>> Linhas(const std::string& sql) {
        db::Statement q(*d_, *tx_, sql);
        q.Open();
        std::vector<std::vector<std::string>> r;
        while (q.Fetch()) {
            std::vector<std::string> linha;
            for (int i = 0; i < q.ColumnCount(); ++i) linha.push_back(q.Value(i).IsNull() ? "" : q.AsString(i));
            r.push_back(std::move(linha));
        }
        return r;
    }
    std::int64_t Inteiro(const std::string& sql) {
        db::Statement q(*d_, *tx_, sql);
        q.Open();
        EXPECT_TRUE(q.Fetch()) << sql;
        return q.Value(0).IsNull() ? 0 : q.AsInt64(0);
    }

    std::unique_ptr<db::Database> d_;
    std::unique_ptr<db::Transaction> tx_;
};

// The next number of each document type of each company follows every number
// the demo gave: the first document keyed gets a number no other one has.
TEST_F(DemoDataTest, EachCompanysDocumentCountersStandAtItsHighestNumberOfEachType) {
    const auto maximos = Linhas(
        "select acodempresa, tipo, max(numero) from roderad group by acodempresa, tipo order by acodempresa, tipo");
    ASSERT_EQ(maximos.size(), 5u) << "DAV, pre-sale, quote, service order and DAT";
    for (const auto& m : maximos) {
        const std::string coluna = dbcreate::demo::ColunaContadorTipo(m[1]);
        ASSERT_FALSE(coluna.empty()) << "type " << m[1];
        db::Statement q(*d_, *tx_, "select " + coluna + " from ultimos_numeros where acodempresa = :e");
        q.SetParam("e", m[0]);
        q.Open();
        ASSERT_TRUE(q.Fetch()) << "company " << m[0];
        EXPECT_EQ(q.AsInt64(0), std::stoll(m[2])) << coluna << " of company " << m[0];
    }
    // The code counters follow the codes.
    EXPECT_EQ(Inteiro("select ult_cliente from ultimos_numeros where acodempresa = '01'"),
              Inteiro("select max(acodcliente) from cliente"));
    EXPECT_EQ(Inteiro("select ult_vendedor from ultimos_numeros where acodempresa = '01'"),
              Inteiro("select max(acodvendedor) from vendedores"));
}

// A new row of any table keyed by its insert trigger gets a key no demo row has.
TEST_F(DemoDataTest, EveryKeyGeneratorStandsPastItsTablesKeys) {
    const auto geradores = dbcreate::demo::GeradoresDeChave(*d_, *tx_);
    auto tem = [&](const char* tabela, const char* gerador) {
        return std::any_of(geradores.begin(), geradores.end(),
                           [&](const auto& g) { return g.tabela == tabela && g.gerador == gerador; });
    };
    EXPECT_TRUE(tem("RODERAD", "RODERAD_IDGEN"));
    EXPECT_TRUE(tem("CONTAS", "CONTASIDGEN"));
    EXPECT_TRUE(tem("CLIENTE", "CLIENTES_IDGEN"));
    EXPECT_GT(geradores.size(), 30u);
    for (const auto& g : geradores)
        EXPECT_GE(db::GenId(*d_, *tx_, g.gerador, 0), Inteiro("select max(" + g.coluna + ") from " + g.tabela))
            << g.gerador << " for " << g.tabela << "." << g.coluna;
    // Product codes are drawn by the program from their own generator.
    EXPECT_GE(db::GenId(*d_, *tx_, "produtos_cod_idgen", 0),
              Inteiro("select max(cast(acodproduto as integer)) from produtos"));
}

// Salespeople have names, the demo salesperson user is tied to an active
// salesperson who holds open DAVs (his own list is not empty), and the
// orders' history names him.
TEST_F(DemoDataTest, SalespeopleHaveNamesAndTheSalespersonUserIsTiedToOne) {
    EXPECT_EQ(Inteiro("select count(*) from vendedores where coalesce(trim(aapelido), '') = '' or "
                      "coalesce(trim(anome), '') = ''"),
              0);
    const auto usuarios = Linhas(
        "select u.acodusuario, u.cod_vendedor, v.aapelido from usuarios u left join vendedores v on v.acodvendedor = "
        "u.cod_vendedor and v.atipo_vendedor = 'V' and v.inativo = 'F' where u.tipo = 'U' and u.lvendedor = 'T'");
    ASSERT_FALSE(usuarios.empty());
    for (const auto& u : usuarios) EXPECT_FALSE(u[2].empty()) << "user " << u[0] << " has no active salesperson";
    const std::int64_t vendedor = Inteiro("select cod_vendedor from usuarios where anomeusuario = 'VENDEDOR'");
    ASSERT_GT(vendedor, 0);
    EXPECT_GT(Inteiro("select count(*) from roderad where tipo = 'V' and status in ('A', 'I') and vendedor_id = " +
                      std::to_string(vendedor)),
              0);
    // His group opens DAVs; seeing every order is not his.
    EXPECT_EQ(Inteiro("select count(*) from tabperm p join usuarios_grupos g on g.grupo_id = p.acodusuario join "
                      "usuarios u on u.acodusuario = g.usuario_id where u.anomeusuario = 'VENDEDOR' and "
                      "p.acodprograma = 'P_ABRIR_DAV' and p.lacessar = 'T'"),
              1);
    EXPECT_EQ(Inteiro("select count(*) from tabperm p join usuarios_grupos g on g.grupo_id = p.acodusuario join "
                      "usuarios u on u.acodusuario = g.usuario_id where u.anomeusuario = 'VENDEDOR' and "
                      "p.acodprograma = 'P_VER_TODOS_F11'"),
              0);
    const auto apelido =
        Linhas("select trim(aapelido) from vendedores where acodvendedor = " + std::to_string(vendedor));
    ASSERT_EQ(apelido.size(), 1u);
    char linha[64];
    std::snprintf(linha, sizeof linha, "VENDEDOR: %.3lld-%s", static_cast<long long>(vendedor), apelido[0][0].c_str());
    EXPECT_EQ(Inteiro("select count(*) from roderad_hist where observacoes containing 'VENDEDOR: ' and observacoes "
                      "not containing '" +
                      std::string(linha) + "'"),
              0);
    // No order and no customer points at a salesperson who cannot sell.
    EXPECT_EQ(Inteiro("select count(*) from roderad r where not exists (select 1 from vendedores v where "
                      "v.acodvendedor = r.vendedor_id and v.atipo_vendedor = 'V' and v.inativo = 'F')"),
              0);
    EXPECT_EQ(Inteiro("select count(*) from cliente c where not exists (select 1 from vendedores v where "
                      "v.acodvendedor = c.vendedor_id and v.atipo_vendedor = 'V' and v.inativo = 'F')"),
              0);
}

// Every customer has one account, so its credit situation can be looked up:
// the limit is its credit limit, the balance its open receivables.
TEST_F(DemoDataTest, EveryCustomerHasAnAccountWithItsLimitAndOpenReceivables) {
    EXPECT_EQ(Inteiro("select count(*) from cliente c where (select count(*) from contas ct where ct.cliente_id = "
                      "c.acodcliente) <> 1"),
              0);
    EXPECT_EQ(Inteiro("select count(*) from contas ct join cliente c on c.acodcliente = ct.cliente_id where "
                      "ct.limite <> c.nlimitecredito or ct.check_limite <> 'T' or ct.bloqueada <> 'F' or ct.saldo <> "
                      "coalesce((select sum(cr.valor_nominal - coalesce(cr.valor_pago, 0)) from contasreceber cr "
                      "where cr.cliente_id = c.acodcliente and cr.status = 'A'), 0)"),
              0);
    EXPECT_GT(Inteiro("select count(*) from contas where cliente_id is not null and saldo > 0"), 0)
        << "some customers owe";
}

// Every company customer's state registration passes its state's rule, so a
// clerk saving one is not asked about it.
TEST_F(DemoDataTest, EveryCompanyCustomersStateRegistrationPassesItsStatesRule) {
    const auto empresas =
        Linhas("select acodcliente, acgf, auf, ind_ie from cliente where atipo = 'J' order by acodcliente");
    ASSERT_GT(empresas.size(), 500u);
    std::size_t porUf[128] = {};
    for (const auto& e : empresas) {
        SCOPED_TRACE("customer " + e[0] + ", " + e[2] + " " + e[1]);
        EXPECT_EQ(core::ConsisteInscricaoEstadual(e[1].c_str(), e[2].c_str()), 0);
        EXPECT_EQ(e[3], "1") << "a contributor";
        ++porUf[static_cast<unsigned char>(e[2][0])];
    }
    for (char uf : {'C', 'S', 'R', 'P', 'B', 'M'}) EXPECT_GT(porUf[static_cast<unsigned char>(uf)], 0u) << uf;
}

// A transfer (DAT) goes to a company with the same CNPJ base: the demo has one.
TEST_F(DemoDataTest, ACustomerSharesTheCompanysCnpjBase) {
    const auto filiais = Linhas(
        "select c.acodcliente, c.acgc from cliente c join cademp e on e.acodemp = '01' where c.atipo = 'J' and "
        "substring(c.acgc from 1 for 8) = substring(e.acgc from 1 for 8) and c.acgc <> e.acgc");
    ASSERT_EQ(filiais.size(), 1u);
    EXPECT_EQ(filiais[0][1], "11222333000262");
    EXPECT_EQ(std::stoll(filiais[0][0]), Inteiro("select max(acodcliente) from cliente"));
}

// A transfer (DAT) carries its goods at their transfer price: every demo
// product has one, to the cent, below its sales prices (000013: 60% of its
// 49,10).
TEST_F(DemoDataTest, EveryProductHasATransferPriceBelowItsSalesPrices) {
    ASSERT_GT(Inteiro("select count(*) from produtos"), 100);
    EXPECT_EQ(Inteiro("select count(*) from produtos where coalesce(nprecotransf, 0) <= 0 or nprecotransf >= "
                      "nprecovenda or nprecotransf >= npreco_b or nprecotransf >= nprecoatacado_av"),
              0);
    EXPECT_EQ(Inteiro("select count(*) from produtos where acodproduto = '000013' and nprecovenda = 49.1 and "
                      "nprecotransf = 29.46"),
              1);
}

// Keying an out-of-stock product below its minimum offers the purchase
// request's send-item dialog: the alert is on, the dialog model chosen, and
// such products exist without an open request.
TEST_F(DemoDataTest, OutOfStockProductsReachThePurchaseRequestDialog) {
    EXPECT_NE(Inteiro("select tipo_alerta_falta_estoque from tabparam where acodempresa = '01'"), 0);
    EXPECT_NE(Inteiro("select modelo_tela_solicitacao_compra from tabparam where acodempresa = '01'"), 0);
    EXPECT_GT(Inteiro("select count(*) from produtos p where p.tipoproduto = '1' and p.nestoqatual <= 0 and "
                      "p.nestoquemin > 0 and not exists (select 1 from solicitacoes_compras sc where "
                      "sc.codigo_produto = p.acodproduto and sc.status = 'A') and exists (select 1 from "
                      "produtos_estoque e where e.acodproduto = p.acodproduto and e.setor_id = 1 and e.nestoqatual <= "
                      "0)"),
              0);
    EXPECT_EQ(Linhas("select acodproduto from produtos where acodproduto = '000099' and nestoqatual = 0"),
              (std::vector<std::vector<std::string>>{{"000099"}}));
    EXPECT_EQ(Inteiro("select count(*) from produtos where product_id is not null"), 5);
}

// Every goods item of an open document (not a quote) is reserved whole for
// its document, as the document's own save would leave it, and each
// product's figures stay the sums of its sectors' and of its reservations.
TEST_F(DemoDataTest, OpenDocumentsHoldEveryGoodsItemWhole) {
    const char* const abertos = "r.tipo <> 'O' and r.status in ('A', 'P', 'S', 'O', 'F', 'R', 'U')";
    ASSERT_GT(Inteiro(std::string("select count(*) from roderad r where ") + abertos +
                      " and exists (select 1 from "
                      "itemspedido i where i.pedido_id = r.id and i.status = 'E')"),
              50);
    const auto curtos = Linhas(
        std::string("select r.numero, r.tipo, r.status, i.produto_id, sum(i.qtde), coalesce((select sum(e.quant) "
                    "from estoq_reserv e where e.pedido_id = r.id and e.acodproduto = i.produto_id), 0) from "
                    "roderad r join itemspedido i on i.pedido_id = r.id and i.status = 'E' join produtos p on "
                    "p.acodproduto = i.produto_id and p.acodempresa = r.acodempresa where coalesce(p.tipoproduto, "
                    "'1') not in ('2', '3') and ") +
        abertos +
        " group by r.id, r.numero, r.tipo, r.status, i.produto_id having sum(i.qtde) <> coalesce((select "
        "sum(e.quant) from estoq_reserv e where e.pedido_id = r.id and e.acodproduto = i.produto_id), 0)");
    for (const auto& c : curtos)
        ADD_FAILURE() << "document " << c[1] << " " << c[0] << " (" << c[2] << "): product " << c[3] << " holds "
                      << c[5] << " of " << c[4];
    EXPECT_EQ(Inteiro("select count(*) from produtos p where p.tipoproduto = '1' and (p.nestoqatual <> (select "
                      "sum(e.nestoqatual) from produtos_estoque e where e.acodproduto = p.acodproduto) or "
                      "p.nestoqreserv <> (select sum(e.nestoqreserv) from produtos_estoque e where e.acodproduto = "
                      "p.acodproduto) or p.nestoqinicial <> (select sum(e.nestoqinicial) from produtos_estoque e "
                      "where e.acodproduto = p.acodproduto) or p.nestoqreserv <> coalesce((select sum(r.quant) "
                      "from estoq_reserv r where r.acodproduto = p.acodproduto), 0))"),
              0);
    // A sector's stock is its initial stock less what is reserved.
    EXPECT_EQ(Inteiro("select count(*) from produtos_estoque e where e.nestoqatual + e.nestoqreserv <> "
                      "e.nestoqinicial or e.nestoqinicial <> coalesce((select sum(m.nqtdemov) from movestoq m "
                      "where m.acodproduto = e.acodproduto and m.setor_id = e.setor_id), 0)"),
              0);
}

// Every item of the demo's documents carries the description the order
// window, its prints and its lists show (as a posted item stores it): the
// product's own.
TEST_F(DemoDataTest, EveryDocumentItemCarriesItsDescription) {
    ASSERT_GT(Inteiro("select count(*) from itemspedido"), 100);
    EXPECT_EQ(Inteiro("select count(*) from itemspedido i join produtos p on p.acodproduto = i.produto_id where "
                      "coalesce(trim(i.descr_servico), '') <> trim(p.adescricao)"),
              0);
}

TEST(DbCreator, ScriptsAreOrderedAndHashFollowsTheirText) {
    fs::path dir = fs::temp_directory_path() / ("roderad-schema-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto write = [&](const char* name, const char* text) { std::ofstream(dir / name) << text; };
    write("010_b.sql", "B;");
    write("002_a.sql", "A;");
    write("notes.txt", "x");
    write("README.sql", "x");
    auto scripts = dbcreate::SchemaScripts(dir);
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0].filename(), "002_a.sql");
    EXPECT_EQ(scripts[1].filename(), "010_b.sql");
    auto h1 = dbcreate::SchemaHash(dir);
    EXPECT_EQ(dbcreate::SchemaHash(dir), h1);
    write("010_b.sql", "B2;");
    EXPECT_NE(dbcreate::SchemaHash(dir), h1);
    fs::remove_all(dir);
}

TEST(DbCreator, FailedCreationLeavesNoDatabase) {
    fs::path dir = fs::temp_directory_path() / ("roderad-badschema-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "001_bad.sql") << "CREATE TABLE X (A INTEGER);\nCREATE TABLE X (A INTEGER);\n";
    fs::path file = fs::path(testsupport::TestDbDir()) / ("copy-" + std::to_string(::getpid()) + "-bad.fdb");
    auto creds = dbcreate::Credentials::FromEnvironment();
    EXPECT_THROW(dbcreate::CreateDatabase("localhost:" + file.string(), creds, dir), db::EDatabaseError);
    EXPECT_FALSE(fs::exists(file));
    fs::remove_all(dir);
}

}  // namespace
