// Writing a new 50-item order: the program's figure beside the same statements
// run through the bare Firebird client API in the same run.
//
//   program   TRoderad (header, then its 50 lines through the items object,
//             each row with its digest), the order's history lines and
//             picking-queue rows (TBaseRoderad::RegistrarHistorico,
//             RegistrarFilaSeparacao), the reservations of the whole order
//             (TBaseProdutos::ReservarPeloPedido), then the commit
//   bare      the same statements, each prepared once: the id, the header
//             insert, the history and queue inserts, the 50 line inserts with
//             their history and queue rows, the reservation statements (the
//             item list, then per item the sector update, the product update
//             and the reservation row), then the commit; the next order runs
//             in a new transaction, as the program's does (its process-wide
//             transaction is renewed when it commits retaining)
//
// Targets: program median under 100 ms and at most 1.5 x the bare median.
// Usage: bench_pedido [orders per side (default 60)]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "brevanto/dmBaseProdutos.h"
#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/dmRoderad.h"
#include "brevanto/dmRoderad_Items.h"
#include "brevanto/uConsultaFactory.h"
#include "brevanto/uContextoProdutos.h"
#include "brevanto/uObjetosGlobais.h"
#include "compartilhado/uEstoque.h"
#include "db/Firebird.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "support/BareFirebird.h"
#include "support/BareReserva.h"
#include "support/BenchDatabase.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

using namespace benchsupport;

namespace {

// Sets the seeded products, the lines per order on both sides and the count checked before
// reserving. Changing it also means changing the literal 500 both sides use as the order value (50
// lines x 10,00) and the "50 items" in the error text.
constexpr int kItens = 50;

// The number is zero-padded to five digits, so Produto(7) gives "B00007". Seeding and both writers
// build codes here, so they agree.
std::string Produto(int i) { return rtl::Format("B%.5d", i); }

// The bare side: every statement prepared once; one call writes one order.
struct PedidoBare {
    // Must stay the first member: the statements below are initialised from it, in declaration
    // order. It is a reference, so the connection has to outlive this struct.
    BareConnection& b;
    BareStmt gen{b, "select gen_id(RODERAD_IDGEN,1) from rdb$database "};
    BareStmt cab{b,
                 "insert into RODERAD (ID, NUMERO, TIPO, STATUS, ACODEMPRESA, ESTACAO_ID, ACODUSUARIO, CLIENTE_ID, "
                 "NOMECLIENTE, DATAEMISSAO, FORMAPGTO, VALORPEDIDO, LFATURADO, LIMPRESSO, MD5) values (?, ?, ?, ?, "
                 "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"};
    // An insert from a select: it writes one row if pedidos shows the order and none otherwise. A
    // null second parameter makes coalesce fall back to the order's own status, and the cast gives
    // that parameter a type.
    BareStmt hist{b,
                  "insert into roderad_hist\r\n(pedido_id, data_hora, observacoes, status, usuario_id)\r\nselect "
                  "id, current_timestamp, ?, coalesce(cast(? as char(1)), status), ?\r\nfrom pedidos where id = ?"};
    // The column processado is the literal 'F' and takes no parameter, so index 6 binds status,
    // the eighth column.
    BareStmt fila{b,
                  "insert into tbl_itens_separacao \r\n(pedido_id, item_id, acodproduto, qtde, tipo, op_type, "
                  "processado, status)\r\nvalues (?, ?, ?, ?, ?, ?, 'F', ?)"};
    BareStmt item{b,
                  "insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, ACODEMPRESA, PRODUTO_ID, DESCRICAO, QTDE, VALORUNIT, "
                  "STATUS, DATAINCLUSAO, MD5) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"};
    BareReserva reserva{b};

    // Adds one history line as user 1, keeping the order's current status. The header must already
    // be inserted: without it the select finds no row, the statement still succeeds, and only the
    // row count reveals that nothing was written.
    void Historico(int id, const std::string& texto) {
        hist.Texto(0, texto);
        hist.Nulo(1);
        hist.Numero(2, 1);
        hist.Numero(3, id);
        if (hist.ExecutarContando() != 1) throw std::runtime_error("bare history refused");
    }

    // An itemId of 0 stands for the order as a whole: item and product are then bound as null and
    // produto is ignored. Real lines are numbered from 1, so 0 is free for this.
    void Fila(int id, int itemId, const std::string& produto, double qtde, const char* tipo, const char* op) {
        fila.Numero(0, id);
        if (itemId)
            fila.Numero(1, itemId);
        else
            fila.Nulo(1);
        if (itemId)
            fila.Texto(2, produto);
        else
            fila.Nulo(2);
        fila.Numero(3, qtde);
        fila.Texto(4, tipo);
        fila.Texto(5, op);
        fila.Texto(6, "E");
        fila.Executar();
    }

    // Writes one whole order and leaves a fresh transaction open for the next call. It expects a
    // transaction to be active already, since it starts one only after its own commit.
    void Escrever() {
        gen.Consultar();
        long long idl;
        // The 64-bit generator value is copied out of the raw row buffer at the offset the output
        // metadata gives. memcpy avoids reading a long long through a pointer that may not be
        // aligned for it.
        std::memcpy(&idl, gen.outBuf.data() + gen.out->getOffset(&b.st, 0), sizeof idl);
        const int id = static_cast<int>(idl);
        cab.Numero(0, id);
        cab.Numero(1, id);
        cab.Texto(2, "V");
        cab.Texto(3, "A");
        cab.Texto(4, "01");
        cab.Numero(5, 1);
        cab.Numero(6, 1);
        cab.Numero(7, 1);
        cab.Texto(8, "CLIENTE DE BANCADA");
        cab.Momento(9, 2024, 3, 5, 14, 7, 9);
        cab.Texto(10, "03");
        // Equals the sum of the lines below: 50 x 1 x 10,00.
        cab.Numero(11, 500);
        cab.Texto(12, "F");
        cab.Texto(13, "F");
        // A constant of digest length. The bare side computes no digest, so that work counts only
        // in the program's time.
        cab.Texto(14, "0123456789ABCDEF0123456789ABCDEF");
        cab.Executar();
        Historico(id, "LANÇAMENTO DE PEDIDO INICIADO");
        Fila(id, 0, {}, 0, "S", "N");
        for (int i = 1; i <= kItens; ++i) {
            item.Numero(0, id);
            item.Numero(1, i);
            item.Texto(2, "01");
            item.Texto(3, Produto(i));
            item.Texto(4, "PRODUTO " + Produto(i));
            item.Numero(5, 1);
            item.Numero(6, 10);
            item.Texto(7, "E");
            item.Momento(8, 2024, 3, 5, 14, 7, 9);
            item.Texto(9, "0123456789ABCDEF0123456789ABCDEF");
            item.Executar();
            // For i = 7 the text is "INCL. ITEM 007: B00007 1 UN x 10,00 + 0,00 = 10,00", the same
            // as on the program's side.
            Historico(id, rtl::Format("INCL. ITEM %.3d: %s 1 UN x 10,00 + 0,00 = 10,00", i, Produto(i)));
            Fila(id, i, Produto(i), 1, "S", "I");
        }
        // Read back inside the still open transaction, so it sees the lines just inserted. A wrong
        // count stops the run, because reserving fewer items would make the floor look faster than
        // it is.
        const std::vector<std::string> codigos = reserva.Itens(id);
        if (codigos.size() != kItens) throw std::runtime_error("bare: the order has not 50 items");
        reserva.Reservar(id, codigos);
        // Committed, and the next order in a new transaction: what the program's
        // process-wide transaction does when it commits retaining.
        b.tra->commit(&b.st);
        // The committed transaction cannot be used again, so it is replaced here, inside the timed
        // call.
        b.tra = b.Start();
    }
};

// ---------------------------------------------------------------- the program's side

struct PedidoPrograma {
    // Both objects take the address of the global connection's database and transaction.
    // Connection must therefore exist before this struct is built and outlive it. They are built
    // once and reused for every order, as the bare statements are.
    brevanto::TRoderad pedido{&brevanto::Connection->Database(), &brevanto::Connection->Transaction()};
    brevanto::TBaseProdutos produtos{&brevanto::Connection->Database(), &brevanto::Connection->Transaction(), false,
                                     false, brevanto::TBaseProdutos::TAposGravar::ReleLinha};

    // Writes the same order as PedidoBare::Escrever, with the same values in the same sequence,
    // through the business objects. A change to the data on one side has to be made on the other,
    // or the ratio compares different work.
    void Escrever() {
        using brevanto::TBaseRoderad;
        const int id = brevanto::Connection->GenId("roderad_idgen", 1);
        pedido.Append();
        pedido.SetID(id);
        pedido.SetNUMERO(id);
        pedido.SetTipo("V");
        pedido.SetStatus("A");
        pedido.SetAcodempresa("01");
        pedido.SetEstacao_ID(1);
        pedido.SetAcodusuario(1);
        pedido.SetCliente_ID(1);
        pedido.SetNomeCliente("CLIENTE DE BANCADA");
        pedido.SetDataemissao(rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
        pedido.SetFormaPgto("03");
        pedido.SetValorPedido(500);
        pedido.SetLfaturado(false);
        pedido.FieldByName("limpresso").SetAsString("F");
        // The header is saved before the history and queue rows that refer to it by id.
        pedido.Gravar();
        TBaseRoderad::RegistrarHistorico(true, " ", id, "LANÇAMENTO DE PEDIDO INICIADO", "", -1,
                                         brevanto::Connection->Database(), brevanto::Connection->Transaction());
        TBaseRoderad::RegistrarFilaSeparacao(id, rtl::Variant::Null(), rtl::Variant::Null(), 0, "S", "N", "E",
                                             brevanto::Connection->Database(), brevanto::Connection->Transaction());
        brevanto::TRoderad_Items& itens = pedido.Items();
        for (int i = 1; i <= kItens; ++i) {
            itens.Append();
            itens.SetPedido_ID(id);
            itens.SetItem_ID(i);
            itens.SetAcodempresa("01");
            itens.SetProduto_ID(Produto(i));
            itens.SetDescricao("PRODUTO " + Produto(i));
            itens.SetQtde(1);
            itens.SetValorUnit(10);
            itens.SetStatus("E");
            itens.SetDatainclusao(rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
            itens.Gravar();
            TBaseRoderad::RegistrarHistorico(
                true, " ", id, rtl::Format("INCL. ITEM %.3d: %s 1 UN x 10,00 + 0,00 = 10,00", i, Produto(i)), "", -1,
                brevanto::Connection->Database(), brevanto::Connection->Transaction());
            TBaseRoderad::RegistrarFilaSeparacao(id, i, Produto(i), 1, "S", "I", "E", brevanto::Connection->Database(),
                                                 brevanto::Connection->Transaction());
        }
        // Runs after the last line is saved, because it receives only the order id and covers the
        // whole order. It comes before the commit, so rows and reservations are committed
        // together.
        produtos.ReservarPeloPedido(id, true, false);
        brevanto::Connection->Transaction().CommitRetaining();
    }
};

// Seeds one company, one station in sector 1 and the products, in a transaction of its own. The
// rows must be committed before the two measured connections look for them.
void Preparar(db::Database& d) {
    db::Transaction tx(d);
    tx.Start();
    d.ExecuteImmediate(tx, "insert into cademp (acodemp, arazaosocial, auf) values ('01', 'LOJA', 'CE')");
    d.ExecuteImmediate(tx, "insert into estacoes (id, acodempresa, setor_id) values (1, '01', 1)");
    // Each product gets the same 100000000 in its own row, its sector row and its opening
    // movement. An order takes 1 of each product, so the default run of 63 rounds with two orders
    // each asks for 126 and stock never runs short.
    for (int i = 1; i <= kItens; ++i) {
        const std::string p = Produto(i);
        d.ExecuteImmediate(tx,
                           rtl::Format("insert into produtos (id, acodproduto, acodempresa, adescricao, tipoproduto, "
                                       "nestoqatual, nestoqreserv) values (%d, '%s', '01', 'PRODUTO %s', '1', "
                                       "100000000, 0)",
                                       i, p, p));
        d.ExecuteImmediate(tx,
                           rtl::Format("insert into produtos_estoque (acodempresa, acodproduto, setor_id, "
                                       "nestoqatual, nestoqreserv, nestoqinicial) values ('01', '%s', 1, 100000000, "
                                       "0, 100000000)",
                                       p));
        d.ExecuteImmediate(tx, rtl::Format("insert into movestoq (dimplantacao, acodempresa, acodproduto, nqtdemov, "
                                           "aobservacao, acodusuario, atipomov, estoqueatual, setor_id, ajuste) values "
                                           "(timestamp '2024-01-01 08:00:00', '01', '%s', 100000000, 'Estoque "
                                           "Inicial', 0, 'I', 0, 1, 'F')",
                                           p));
    }
    tx.Commit();
}

}  // namespace

// Exits with 0 when the report finds the targets met and with 2 when it does not.
int main(int argc, char** argv) {
    // A non-numeric argument reads as 0 and is raised to 5, as is any smaller number.
    const int pedidos = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
    testsupport::TestDatabase arquivo("bench_pedido");
    {
        auto d = arquivo.Connect();
        Preparar(*d);
    }
    // The process-wide connection and objects, as after the start-up.
    brevanto::Connection = std::make_unique<brevanto::TConnection>(benchsupport::ConnectionParam("user_name"),
                                                                   benchsupport::ConnectionParam("password"));
    // The name has to be set before Conectar, which opens the temporary database seeded above.
    brevanto::Connection->SetDatabaseName(arquivo.Name());
    brevanto::Connection->Conectar();
    brevanto::Empresas =
        std::make_unique<brevanto::TEmpresas>(&brevanto::Connection->Database(), &brevanto::Connection->Transaction());
    brevanto::Empresas->AbrirLista("", -1);
    brevanto::InstalarProvedorEmpresaAtual();
    // User 1 matches the user id the bare side writes in its history rows.
    brevanto::SetProvedorUsuarioLogado([] { return 1; });
    compartilhado::TEstoqueFactory::Registrar();
    brevanto::ContextoProdutos().CodEmpresa = "01";
    brevanto::ContextoProdutos().CodUsuario = 1;

    // Declared outside the block so that it survives it. The block destroys everything that uses
    // the global connection before the resets below.
    int resultado = 0;
    {
        PedidoPrograma programa;
        BareConnection bare(arquivo.Name());
        // Escrever commits the current transaction before starting another, so the first one has
        // to be started here.
        bare.Begin();
        // Declared after bare, hence destroyed first: its statements go before their connection
        // does.
        PedidoBare floor{bare};
        std::vector<double> tp, tb;
        const int aquecimento = 3;
        // The first 3 rounds warm up caches and are not recorded, so 60 orders mean 63 rounds. The
        // sides alternate within a round, so slow spells of the machine tend to affect both.
        for (int k = 0; k < pedidos + aquecimento; ++k) {
            auto t0 = Clock::now();
            programa.Escrever();
            const double p = MsSince(t0);
            t0 = Clock::now();
            // Both sides update stock rows of the same products. Each order is committed before
            // the other side starts, so neither waits on the other's uncommitted changes.
            floor.Escrever();
            const double f = MsSince(t0);
            if (k >= aquecimento) {
                tp.push_back(p);
                tb.push_back(f);
            }
        }
        std::printf("write a new %d-item order (committed), %d orders per side\n", kItens, pedidos);
        const bool ok = ReportBesideFloor("  ", Median(tp), Median(tb), 100.0, 1.5);
        resultado = ok ? 0 : 2;
    }
    // Empresas was built with pointers into Connection, so it is released first.
    brevanto::Empresas.reset();
    brevanto::Connection.reset();
    return resultado;
}
