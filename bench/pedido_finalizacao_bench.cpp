// Finalising a 50-item DAV (without printing), beside the same statements run
// through the bare Firebird client API in the same run.
//
//   program   TFinalizacaoPedido::Finalizar on an order window's editor whose
//             50 items were saved (untimed): the stored status, Validar, the
//             average term, the header's values and status, the apply of the
//             header row with its digest (TSalvamentoPedido), the history
//             line "PEDIDO FINALIZADO", the reservations given back and taken
//             again for the whole order (TBaseProdutos), the finalisation's
//             system-log line, then the commit
//   bare      the same statements, each prepared once: the status read twice
//             (window status, stored-order checks), the header update, the
//             history insert, the order's reservations read, the reservation
//             statements (the item list, then per item the sector update, the
//             product update and the reservation row), the log insert, then
//             the commit
//
// Targets: program median under 100 ms and at most 1.5 x the bare median.
// Usage: bench_pedido_finalizacao [orders per side (default 30)]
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
#include "brevanto/uContextoProdutos.h"
#include "brevanto/uObjetosGlobais.h"
#include "compartilhado/uEstoque.h"
#include "db/Firebird.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uFabricaPedidos.h"
#include "roderad/pedido/uFinalizacaoPedido.h"
#include "roderad/pedido/uSalvamentoPedido.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "support/BareFirebird.h"
#include "support/BareReserva.h"
#include "support/BenchDatabase.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

using namespace benchsupport;

namespace {

// Measures what the program's own layers add to finalising an order, by timing both sides in turn
// against one scratch database. Preparar seeds the stock, DAVSalvo builds and saves a fresh order
// through the editor, and FinalizacaoBare writes and then finalises a like order with prepared
// statements. Each round in main times one finalisation per side and leaves the saving outside
// both clocks. The global Connection must be open before DAVSalvo runs, because the saving object
// is built on it. The two medians decide the exit code.
constexpr int kItens = 50;

// Pads the number to five digits, so 7 gives F00007. The seeding, the program's items and the bare
// items all take their codes from here, which keeps them on the same products.
std::string Produto(int i) { return rtl::Format("F%.5d", i); }

// Stock starts at 100000000 with nothing reserved. Each order asks for one unit of each product,
// so even thousands of rounds cannot run short and change the path being timed.
void Preparar(db::Database& d) {
    db::Transaction tx(d);
    tx.Start();
    d.ExecuteImmediate(tx, "insert into cademp (acodemp, arazaosocial, auf) values ('01', 'LOJA', 'CE')");
    d.ExecuteImmediate(tx, "insert into estacoes (id, acodempresa, setor_id) values (1, '01', 1)");
    for (int i = 1; i <= kItens; ++i) {
        const std::string p = Produto(i);
        d.ExecuteImmediate(tx,
                           rtl::Format("insert into produtos (id, acodproduto, acodempresa, adescricao, tipoproduto, "
                                       "nestoqatual, nestoqreserv) values (%d, '%s', '01', 'PRODUTO %s', '1', "
                                       "100000000, 0)",
                                       i, p, p));
        // Sector 1 is the one the station row above points to, and its balance equals the
        // product's own. The opening movement below carries the same quantity, so the three tables
        // agree from the start.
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
    // The other connections see these rows only once they are committed.
    tx.Commit();
}

// A new DAV with its 50 items, saved as after its last post.
std::unique_ptr<roderad::TEditorPedido> DAVSalvo(brevanto::TBaseProdutos& produtos) {
    roderad::TAmbienteEditorPedido a;
    a.usuarioCodigo = 1;
    a.salvamento = std::make_shared<roderad::TSalvamentoPedido>(*brevanto::Connection);
    // The callback keeps a reference to produtos, which must therefore outlive the editor. It
    // gives the order's old reservations back before taking new ones, so a repeat for the same id
    // does not start on top of its own earlier quantities.
    a.refazerReservas = [&produtos](std::int32_t id, bool limitar) {
        produtos.CancelarReservasDoPedido(id);
        produtos.ReservarPeloPedido(id, true, limitar);
    };
    auto e = roderad::NovoDAV(std::move(a), false);
    e->Documento().Cabecalho().NOMECLIENTE = "CLIENTE DE BANCADA";
    roderad::TFormaPgtoPedido dinheiro;
    dinheiro.codigo = "00";
    dinheiro.descricao = "DINHEIRO";
    dinheiro.aVista = true;
    e->DefinirFormaPgto(dinheiro);
    // Fifty lines of 1 x 10 make a total of 500, the value that the bare statements write as a
    // literal. A change to quantity, price or kItens has to be carried over to the bare side.
    for (int i = 1; i <= kItens; ++i) {
        roderad::TItemPedidoLinha l;
        l.ITEM_ID = i;
        l.PRODUTO_ID = Produto(i);
        l.ACODEMPRESA = "01";
        l.QTDE = 1;
        l.VALORUNIT = 10;
        l.AUNIDADE = "UN";
        l.TIPOPRODUTO = "1";
        l.DATAINCLUSAO = rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
        e->Documento().AdicionarItem(l);
    }
    // The totals are brought up to date after the last item and before Salvar, so that the saved
    // order covers all 50 lines.
    e->Totais().AtualizarTotais();
    e->Salvar();
    return e;
}

// The bare side: a stored 50-item order (written untimed), then the statements
// of its finalisation.
struct FinalizacaoBare {
    BareConnection& b;
    BareStmt cab{b,
                 "insert into RODERAD (ID, NUMERO, TIPO, STATUS, ACODEMPRESA, ESTACAO_ID, NOMECLIENTE, FORMAPGTO, "
                 "VALORPEDIDO, LFATURADO, LIMPRESSO) values (?, ?, 'V', 'A', '01', 1, 'CLIENTE DE BANCADA', '00', "
                 "500, 'F', 'F')"};
    BareStmt item{b,
                  "insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, ACODEMPRESA, PRODUTO_ID, QTDE, VALORUNIT, STATUS) "
                  "values (?, ?, '01', ?, 1, 10, 'E')"};
    // The writes go to RODERAD and the reads to pedidos, so Finalizar relies on an id inserted
    // into the one being found in the other.
    BareStmt status{b, "select status from pedidos where id = ? "};
    BareStmt armazenado{b, "select status, lfaturado from pedidos where id = ?"};
    BareStmt final{b,
                   "update RODERAD set STATUS = ?, VALORPEDIDO = ?, NVALORBRUTO = ?, MODIFY = ?, ACODUSUARIO = ?, "
                   "MD5 = ? where ID = ?"};
    // Being an insert from a select, it adds one row when the order exists and none when it does
    // not, which is what the count check in Finalizar tests. A null status would fall back to the
    // stored one.
    BareStmt hist{b,
                  "insert into roderad_hist\r\n(pedido_id, data_hora, observacoes, status, usuario_id)\r\nselect "
                  "id, current_timestamp, ?, coalesce(cast(? as char(1)), status), ?\r\nfrom pedidos where id = ?"};
    BareStmt reservas{b,
                      "select pedido_id, acodproduto, quant from estoq_reserv where (acodempresa = ?) and "
                      "(pedido_id = ?)"};
    BareStmt log{b,
                 "insert into log_sys \r\n(id, data, hora, observacoes, acodusuario, tipo, sestacao, arq_xml)\r\n"
                 "values\r\n(gen_id(log_sys_idgen, 1), cast(? as timestamp), cast(? as timestamp), ?, ?, ?, ?, "
                 "null)"};
    BareReserva reserva{b};

    // Writes the header and its items and commits them, so that the timed part starts in a new
    // transaction. It must run once per id before Finalizar.
    void Gravar(int id) {
        cab.Numero(0, id);
        cab.Numero(1, id);
        cab.Executar();
        for (int i = 1; i <= kItens; ++i) {
            item.Numero(0, id);
            item.Numero(1, i);
            item.Texto(2, Produto(i));
            item.Executar();
        }
        b.tra->commit(&b.st);
        // A committed transaction cannot be used again, so b.tra has to be replaced before the
        // next statement runs. The prepared statements stay valid across the change.
        b.tra = b.Start();
    }

    // Runs the statements in the order the program needs them. The checks throw, so a round that
    // touched no row cannot pass for a fast one.
    void Finalizar(int id) {
        status.Numero(0, id);
        if (status.Consultar() != 1) throw std::runtime_error("bare: order not found");
        armazenado.Numero(0, id);
        armazenado.Consultar();
        final.Texto(0, "P");
        final.Numero(1, 500);
        final.Numero(2, 500);
        final.Numero(3, 2);
        final.Numero(4, 1);
        // The digest is a fixed text, so the bare time includes storing it but not computing it.
        final.Texto(5, "0123456789ABCDEF0123456789ABCDEF");
        final.Numero(6, id);
        if (final.ExecutarContando() != 1) throw std::runtime_error("bare: header not updated");
        hist.Texto(0, "PEDIDO FINALIZADO");
        hist.Texto(1, "P");
        hist.Numero(2, 1);
        hist.Numero(3, id);
        if (hist.ExecutarContando() != 1) throw std::runtime_error("bare: history refused");
        reservas.Texto(0, "01");
        reservas.Numero(1, id);
        // The row count is not checked here, since Gravar inserts no reservations of its own.
        reservas.Consultar();
        const std::vector<std::string> codigos = reserva.Itens(id);
        if (codigos.size() != kItens) throw std::runtime_error("bare: the order has not 50 items");
        reserva.Reservar(id, codigos);
        // The first value is the day at midnight and the second the same day with its time. With
        // %.10d below, order 1000001 is logged as 0001000001.
        log.Momento(0, 2024, 3, 5, 0, 0, 0);
        log.Momento(1, 2024, 3, 5, 14, 7, 9);
        log.Texto(2, rtl::Format("DAV Nº %.10d Finalizado, Cliente: 00000 - CLIENTE DE BANCADA, Valor: 500,00", id));
        log.Numero(3, 1);
        log.Texto(4, "02");
        log.Numero(5, 1);
        log.Executar();
        b.tra->commit(&b.st);
        // Starting the next transaction falls inside the timed span, together with the commit.
        b.tra = b.Start();
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to the minimum of 5.
    const int pedidos = argc > 1 ? std::max(5, std::atoi(argv[1])) : 30;
    testsupport::TestDatabase arquivo("bench_pedido_finalizacao");
    {
        auto d = arquivo.Connect();
        Preparar(*d);
    }
    brevanto::Connection = std::make_unique<brevanto::TConnection>(benchsupport::ConnectionParam("user_name"),
                                                                   benchsupport::ConnectionParam("password"));
    brevanto::Connection->SetDatabaseName(arquivo.Name());
    brevanto::Connection->Conectar();
    brevanto::Empresas =
        std::make_unique<brevanto::TEmpresas>(&brevanto::Connection->Database(), &brevanto::Connection->Transaction());
    brevanto::Empresas->AbrirLista("", -1);
    brevanto::InstalarProvedorEmpresaAtual();
    brevanto::SetProvedorUsuarioLogado([] { return 1; });
    compartilhado::TEstoqueFactory::Registrar();
    brevanto::ContextoProdutos().CodEmpresa = "01";
    brevanto::ContextoProdutos().CodUsuario = 1;

    int resultado = 0;
    {
        brevanto::TBaseProdutos produtos(&brevanto::Connection->Database(), &brevanto::Connection->Transaction(), false,
                                         false, brevanto::TBaseProdutos::TAposGravar::ReleLinha);
        // The bare side has its own attachment to the same database. Both sides update the same
        // products, so each must commit before the other's turn or their updates would collide.
        BareConnection bare(arquivo.Name());
        bare.Begin();
        FinalizacaoBare floor{bare};
        std::vector<double> tp, tb;
        // The high base keeps the bare ids apart from those of the program's orders.
        int pedidoBare = 1000000;
        // The first two rounds warm up the caches and are dropped below, so 30 orders mean 32
        // rounds and 30 samples per side.
        for (int k = 0; k < pedidos + 2; ++k) {
            auto editor = DAVSalvo(produtos);
            roderad::TAmbienteFinalizacao f;
            f.conexao = brevanto::Connection.get();
            roderad::TFinalizacaoPedido finalizacao(*editor, f);
            auto t0 = Clock::now();
            if (!finalizacao.Finalizar()) throw std::runtime_error("program: not finalised");
            const double p = MsSince(t0);
            if (editor->Documento().Cabecalho().STATUS != "P") throw std::runtime_error("program: status not P");

            ++pedidoBare;
            floor.Gravar(pedidoBare);
            t0 = Clock::now();
            floor.Finalizar(pedidoBare);
            const double b = MsSince(t0);
            if (k >= 2) {
                tp.push_back(p);
                tb.push_back(b);
            }
        }
        std::printf("finalise a %d-item DAV (checks, apply, history, reservations, log, commit), %d orders\n", kItens,
                    pedidos);
        // With a bare median of 40 ms, for example, the ratio allows the program 60 ms, well
        // before the 100 ms limit counts.
        resultado = ReportBesideFloor("  ", Median(tp), Median(tb), 100.0, 1.5) ? 0 : 2;
    }
    // Empresas holds pointers into Connection, so it goes first.
    brevanto::Empresas.reset();
    brevanto::Connection.reset();
    return resultado;
}
