/*
 * Builds a small shop in a fresh database and lets tests add orders to it and read back the
 * effect. Set-up makes the connection first, since the company list, the context and the seed rows
 * all depend on it. The write helpers commit on a second attachment, so their rows stay for the
 * later tests of the suite, while work in the default transaction is rolled back after each test.
 * CriarPedido writes the order and calls Reservar for its items; the stock readers then show the
 * committed result.
 */
#pragma once
// Shared by the tests of the order, receivable, store-credit and fiscal-
// document units: a fresh database with the process-wide Connection, the
// current company "01" and logged user 7, a station bound to sector 1,
// customers, products with stock in sector 1, and helpers that write orders
// (with items, reservations, receivables and payments) as another station
// would, committed.
#include <string>
#include <vector>

#include "ConexaoTeste.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/dmUsuarios.h"
#include "brevanto/uAmbientePedidos.h"
#include "brevanto/uContextoProdutos.h"
#include "brevanto/uObjetosGlobais.h"
#include "compartilhado/uEstoque.h"
#include "ov_api/uSqlLiteral.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace brevanto::teste {

// Used for both the logged-user provider and the product context, so the two agree.
constexpr int kUsuarioTeste = 7;

struct TItemTeste {
    std::string produto;
    double qtde;
    double valor;
    // CriarPedido reserves stock only for items with status "E".
    std::string status = "E";
};

// The defaults describe an order that CriarPedido can write as it stands: customer 1 and payment
// method "03" are both seeded by the suite. Zero in id or numero means that CriarPedido picks the
// value.
struct TPedidoTeste {
    int id = 0;
    int numero = 0;
    std::string tipo = "V";
    std::string status = "P";
    int clienteId = 1;
    std::string formaPgto = "03";
    bool faturado = false;
    std::vector<TItemTeste> itens{};
    // Reserve the items' quantities in sector 1 (consistent stock rows).
    bool reservar = true;
    // Receivables (status, amount paid), one per entry, document "<id>/<n>".
    std::vector<std::pair<std::string, double>> titulos{};
    // Payments (payment-method code, amount).
    std::vector<std::pair<std::string, double>> pagamentos{};
};

// The static ExecutarFora and ValorFora hide the base versions, which connect on each call, and
// use one shared attachment instead. AlteravelFora is inherited unchanged and still opens its own.
class PedidosTest : public ConexaoTest {
public:
    static void SetUpTestSuite() {
        PrepararBanco({});
        compartilhado::TEstoqueFactory::Registrar();
        // Committed before the list is opened below, so that the company is there to be read.
        ExecutarFora(
            "insert into cademp (acodemp, arazaosocial, auf, acidade) values ('01', 'LOJA UM', 'CE', "
            "'FORTALEZA')");
        Empresas = std::make_unique<TEmpresas>(BancoPadrao(), TransacaoPadrao());
        Empresas->AbrirLista("", -1);
        InstalarProvedorEmpresaAtual();
        SetProvedorUsuarioLogado([] { return kUsuarioTeste; });
        ContextoProdutos().CodEmpresa = "01";
        ContextoProdutos().CodUsuario = kUsuarioTeste;
        // Starts from fresh defaults, so that values changed by an earlier suite in the same
        // process do not carry over.
        ambiente::ValoresPadrao() = ambiente::TValoresPadrao{};
        // Station 1 has a sector and station 2 has none, which gives tests both cases. CriarPedido
        // writes its orders for station 1.
        ExecutarFora("insert into estacoes (id, acodempresa, setor_id) values (1, '01', 1)");
        ExecutarFora("insert into estacoes (id, acodempresa, setor_id) values (2, '01', null)");
        // The two customers differ in their tax number: the first fills only acpf, the second only
        // acgc. Both names have accented letters.
        ExecutarFora(
            "insert into cliente (acodcliente, acodempresa, anome, acpf) values (1, '01', 'JOÃO DA SILVA', "
            "'52998224725')");
        ExecutarFora(
            "insert into cliente (acodcliente, acodempresa, anome, acgc) values (2, '01', 'COMÉRCIO AÇÃO LTDA', "
            "'11222333000181')");
        ExecutarFora(
            "insert into formas_pgto (codigo, descricao, flags, a_vista, tipo_doc) values ('03', "
            "'CREDIARIO', 9, 'F', 'C')");
        ExecutarFora(
            "insert into formas_pgto (codigo, descricao, flags, a_vista, tipo_doc) values ('05', "
            "'A FATURAR', 1, 'F', 'F')");
        // Stock changes committed by one test are not undone for the next, so tests that check
        // exact quantities need products of their own among these sixty.
        for (int i = 1; i <= 60; ++i) CriarProduto(Produto(i), 100);
    }
    static void TearDownTestSuite() {
        // The order matters: the second attachment closes before the base tears the database down,
        // and Empresas goes before the connection whose database and transaction it was given.
        Outra().reset();
        ContextoProdutos().CodEmpresa.reset();
        ContextoProdutos().CodUsuario.reset();
        Empresas.reset();
        InstalarProvedorEmpresaAtual();
        InstalarProvedorUsuarioLogado();
        ConexaoTest::TearDownTestSuite();
    }

    // Another station's attachment, kept for the suite (opening one per
    // statement is slow); each statement runs in a transaction of its own.
    static std::unique_ptr<db::Database>& Outra() {
        // The static outlives the suite, hence the reset at tear-down. Returning a reference lets
        // the callers fill and empty it.
        static std::unique_ptr<db::Database> banco;
        return banco;
    }
    static db::Database& BancoFora() {
        // Connects on first use, and again after a reset, so a later suite gets an attachment to
        // its own database.
        if (!Outra()) Outra() = Db().Connect();
        return *Outra();
    }
    static std::int64_t ExecutarFora(const std::string& sql) {
        // With nowait, a row held by the default transaction raises a conflict at once. Waiting
        // would hang the test, because the same thread has to end that other transaction.
        db::Transaction tx(BancoFora(), {"read_committed", "rec_version", "nowait"});
        db::Statement st(BancoFora(), tx, sql);
        st.Execute();
        const std::int64_t n = st.RowsAffected();
        tx.Commit();
        return n;
    }
    static rtl::Variant ValorFora(const std::string& sql) {
        // With rec_version, a row that has a pending change in another transaction reads as its
        // last committed version instead of raising a conflict.
        db::Transaction tx(BancoFora(), {"read_committed", "rec_version", "nowait"});
        db::Statement st(BancoFora(), tx, sql);
        st.Open();
        rtl::Variant v = st.Fetch() ? st.Value(0) : rtl::Variant::Null();
        st.Close();
        tx.Commit();
        return v;
    }

    // A statement in the process-wide default transaction (not committed).
    static std::int64_t ExecutarPadrao(const std::string& sql) {
        // Rows changed here stay locked until the default transaction ends, so ExecutarFora on the
        // same row fails meanwhile.
        db::Statement st(Connection->Database(), Connection->Transaction(), sql);
        st.Execute();
        return st.RowsAffected();
    }

    // Pads to four digits: 7 gives "P0007".
    static std::string Produto(int i) { return rtl::Format("P%.4d", i); }

    // Writes the same quantity to the product row, the sector 1 row and an opening movement, so
    // that the three agree. The quantity is cut to a whole number: 2.5 is stored as 2. The id
    // counter runs on across suites in one process.
    static void CriarProduto(const std::string& codigo, double estoque, const std::string& tipo = "1") {
        static int id = 0;
        ++id;
        ExecutarFora(
            rtl::Format("insert into produtos (id, acodproduto, acodempresa, adescricao, tipoproduto, "
                        "nestoqatual, nestoqreserv) values (%d, '%s', '01', 'PRODUTO %s', '%s', %d, 0)",
                        id, codigo, codigo, tipo, static_cast<int>(estoque)));
        ExecutarFora(
            rtl::Format("insert into produtos_estoque (acodempresa, acodproduto, setor_id, nestoqatual, "
                        "nestoqreserv) values ('01', '%s', 1, %d, 0)",
                        codigo, static_cast<int>(estoque)));
        ExecutarFora(
            rtl::Format("insert into movestoq (dimplantacao, acodempresa, acodproduto, nqtdemov, aobservacao, "
                        "acodusuario, atipomov, estoqueatual, setor_id, ajuste) values (timestamp '2024-01-01 "
                        "08:00:00', '01', '%s', %d, 'Estoque Inicial', 0, 'I', 0, 1, 'F')",
                        codigo, static_cast<int>(estoque)));
    }

    // Writes the order as another station would, committed; returns its id.
    static int CriarPedido(TPedidoTeste p) {
        // The first generated id is 1001. An id given by the test does not advance the counter, so
        // one below 1001 cannot meet a generated one.
        static int proximo = 1000;
        if (p.id == 0) p.id = ++proximo;
        if (p.numero == 0) p.numero = p.id;
        // The total is a fixed 150.5, not the sum of the items. Texts are pasted between quotes,
        // so they must not contain an apostrophe. Each statement commits by itself; a failure
        // further down leaves the earlier rows in place.
        ExecutarFora(rtl::Format(
            "insert into roderad (id, numero, tipo, status, acodempresa, estacao_id, cliente_id, nomecliente, "
            "dataemissao, valorpedido, formapgto, lfaturado, modify) values (%d, %d, '%s', '%s', '01', 1, %d, "
            "'CLIENTE %d', '2024-03-05 14:07:09', 150.5, '%s', '%s', 0)",
            p.id, p.numero, p.tipo, p.status, p.clienteId, p.clienteId, p.formaPgto, p.faturado ? "T" : "F"));
        int item = 0;
        for (const TItemTeste& i : p.itens) {
            ++item;
            ExecutarFora(
                rtl::Format("insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, qtde, "
                            "valorunit, status) values (%d, %d, '01', '%s', %s, %s, '%s')",
                            p.id, item, i.produto, core::SqlNumber(i.qtde), core::SqlNumber(i.valor), i.status));
            // Items with another status are written but leave the stock alone.
            if (p.reservar && i.status == "E") Reservar(p.id, i.produto, i.qtde);
        }
        int n = 0;
        // The nominal value is always 50 and the paid amount loses its decimals. For order 1001, a
        // first entry paying 20.75 becomes document "1001/1" with 20 paid.
        for (const auto& [status, pago] : p.titulos) {
            ++n;
            ExecutarFora(
                rtl::Format("insert into contasreceber (acodempresa, cliente_id, documento, data_emissao, "
                            "data_vencto, valor_nominal, valor_pago, status, pedido_id) values ('01', %d, "
                            "'%d/%d', '2024-03-05', '2024-04-05', 50, %d, '%s', %d)",
                            p.clienteId, p.id, n, static_cast<int>(pago), status, p.id));
        }
        // Amounts are cut to whole numbers here too: 75.9 is stored as 75.
        for (const auto& [forma, valor] : p.pagamentos)
            ExecutarFora(
                rtl::Format("insert into roderad_pgtos (pedido_id, acodempresa, pgto_id, valor) values (%d, "
                            "'01', '%s', %d)",
                            p.id, forma, static_cast<int>(valor)));
        return p.id;
    }

    // A reservation as the stock strategy makes it (committed).
    static void Reservar(int pedidoId, const std::string& produto, double qtde) {
        const std::string q = core::SqlNumber(qtde);
        // Moves the quantity from available to reserved, so their sum stays the same: reserving 3
        // of 100 leaves 97 and 3. Nothing checks that enough is available.
        ExecutarFora("update produtos_estoque set nestoqatual = nestoqatual - " + q +
                     ", nestoqreserv = nestoqreserv + " + q + " where acodproduto = '" + produto +
                     "' and setor_id = 1");
        // The product row gets the same shift, which keeps it in step with the sector row.
        ExecutarFora("update produtos set nestoqatual = nestoqatual - " + q + ", nestoqreserv = nestoqreserv + " + q +
                     " where acodproduto = '" + produto + "'");
        // The stock rows hold only totals; this row ties the quantity to the order.
        ExecutarFora(
            rtl::Format("update or insert into estoq_reserv (acodempresa, acodproduto, sestacao, quant, "
                        "pedido_id) values ('01', '%s', 1, %s, %d) matching (acodempresa, acodproduto, "
                        "pedido_id)",
                        produto, q, pedidoId));
    }

    // Stock of a product in sector 1 and in the product row (committed values).
    static double Disponivel(const std::string& produto) {
        return ValorFora("select nestoqatual from produtos_estoque where setor_id = 1 and acodproduto = '" + produto +
                         "'")
            .AsDouble();
    }
    static double Reservado(const std::string& produto) {
        return ValorFora("select nestoqreserv from produtos_estoque where setor_id = 1 and acodproduto = '" + produto +
                         "'")
            .AsDouble();
    }
    // Matches Reservado as long as the reservations are made through Reservar, which changes both
    // rows by the same amount.
    static double ReservadoTotal(const std::string& produto) {
        return ValorFora("select nestoqreserv from produtos where acodproduto = '" + produto + "'").AsDouble();
    }
    static int Contar(const std::string& sql) { return ValorFora(sql).AsInteger(); }
    // Trimming removes the blanks that pad char columns, so results compare directly with plain
    // literals.
    static std::string Texto(const std::string& sql) { return rtl::Trim(rtl::VarToStr(ValorFora(sql))); }

    // The guard covers a test that dropped or closed the connection. The retaining rollback undoes
    // the work but keeps the transaction context usable for the next test.
    void TearDown() override {
        // Whatever a test left uncommitted in the default transaction goes.
        if (Connection && Connection->Conectado()) Connection->Transaction().RollbackRetaining();
    }
};

}  // namespace brevanto::teste
