// Item entry through the order editor, beside the bare statements in the same run.
//
// 1. Posting the 50th item of an order:
//   program   the editor on the products business object and the plain save:
//             the code typed and left (lookup, price list, stock, class and
//             unit data), the quantity left (re-pricing), "Lançar" (checks,
//             the row, weights, totals) and the save it triggers (the stored
//             status, header update and item insert through the order business
//             objects, each row with its digest, the item's history line and
//             picking-queue row, committed)
//   bare      the same statements, each prepared once: the product by bar
//             code with its manufacturer's name (the program's query: the
//             station reads bar codes), its sector stock (current and reserved
//             in one statement, as the program reads them), its price list,
//             and, as the program reads them for every product it looks up,
//             whether its stock was initialised (its opening stock movement)
//             and its purchase-unit conversion; then the save's statements (the
//             stored status, the header update and the item insert with the
//             row counts the save checks, its history line and its
//             picking-queue row) and the commit
//   Targets: program median under 30 ms and at most 1.2 x the bare median.
//
// 2. The totals of a 500-item order recomputed (AtualizarTotais), beside a
//    bare loop summing the same rows' gross values to cents. Target: under 2 ms.
//
// Usage: bench_pedido_editor [orders (default 30)]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/uContextoProdutos.h"
#include "brevanto/uObjetosGlobais.h"
#include "compartilhado/uEstoque.h"
#include "db/Firebird.h"
#include "ov_api/uMoney.h"
#include "roderad/pedido/uAutorizacoesPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uProdutosPedido.h"
#include "roderad/pedido/uSalvamentoPedido.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "support/BareFirebird.h"
#include "support/BenchDatabase.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

using namespace benchsupport;

namespace {

constexpr int kItens = 50;

std::string Produto(int i) { return rtl::Format("E%.5d", i); }

void Preparar(db::Database& d) {
    db::Transaction tx(d);
    tx.Start();
    d.ExecuteImmediate(tx, "insert into cademp (acodemp, arazaosocial, auf) values ('01', 'LOJA', 'CE')");
    d.ExecuteImmediate(tx, "insert into estacoes (id, acodempresa, setor_id) values (1, '01', 1)");
    for (int i = 1; i <= kItens; ++i) {
        const std::string p = Produto(i);
        d.ExecuteImmediate(tx,
                           rtl::Format("insert into produtos (id, acodproduto, acodbarras, acodempresa, adescricao, "
                                       "aunidade, tipoproduto, nprecovenda, nprecovendaliq, npreco_a, npreco_b, "
                                       "nprecoatacado_av, nprecoatacado_ap, nestoqatual, nestoqreserv, lbalanco) "
                                       "values (%d, '%s', '%s', '01', 'PRODUTO %s', 'UN', '1', 10, 9, 8, 7, 6, 5, "
                                       "100000000, 0, 'F')",
                                       i, p, p, p));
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

// The authorising users of the editor: nobody is asked in this run.
class SemUsuarios : public roderad::IUsuariosAutorizacao {
public:
    std::vector<roderad::TUsuarioAutorizador> Usuarios() override { return {}; }
    bool ConferirSenha(std::int32_t, const std::string&) override { return false; }
};

std::unique_ptr<roderad::TEditorPedido> NovoEditor(const std::shared_ptr<roderad::TProdutosPedido>& produtos) {
    roderad::TAmbienteEditorPedido a;
    a.parametros.comportamentoItensPed = "N";
    a.produtos = produtos;
    a.autorizacoes = std::make_shared<roderad::TAutorizacoesPedido>([](const std::string&) { return true; }, true,
                                                                    std::make_shared<SemUsuarios>());
    a.salvamento = std::make_shared<roderad::TSalvamentoPedido>(*brevanto::Connection);
    auto e = std::make_unique<roderad::TEditorPedido>(std::move(a), roderad::TFormularioPedido::Criar("V"));
    e->NovoDocumento();
    e->Documento().Cabecalho().NOMECLIENTE = "CONSUMIDOR";  // the save refuses an order without a name
    return e;
}

void Lancar(roderad::TEditorPedido& e, const std::string& codigo) {
    e.Entrada().EntrarCodigoProduto();
    e.Entrada().Campos().codigo = codigo;
    e.Entrada().SairCodigoProduto();
    e.Entrada().Campos().qtde = 1;
    e.Entrada().SairQuantidade();
    e.Lancamento().Lancar();
}

// The bare side of one post: the lookups, then the statements the save runs
// for an order already stored (the stored status, the header row, the item
// row, its history line and its picking-queue row), committed.
struct PostBare {
    BareConnection& b;
    // The product as the program opens it: by bar code (the station reads bar
    // codes), with its manufacturer's name.
    BareStmt produto{b,
                     "select p.*, f.arazaosocial as fabricante from produtos p left join fornecedor f on "
                     "(p.fabricante_id = f.acodfornecedor) where (p.acodempresa = ?) and (p.acodbarras = ?)"};
    BareStmt inicializado{b,
                          "select count(*) from movestoq where acodproduto = ? and acodempresa = ? and atipomov = 'I' "
                          "and setor_id = ?"};
    BareStmt precos{b, "select * from sp_get_precos_produto(?) t"};
    BareStmt unidade{b, "select * from produtos_unidades where acodproduto = ? and unidade = ?"};
    BareStmt estoque{b,
                     "select nestoqatual, nestoqreserv from produtos_estoque where acodempresa = ? and acodproduto "
                     "= ? and setor_id = ?"};
    BareStmt status{b, "select status, lfaturado from pedidos where id = ?"};
    BareStmt item{b,
                  "insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, ACODEMPRESA, PRODUTO_ID, DESCR_SERVICO, QTDE, "
                  "VALORUNIT, DESCONTO, VR_DESCONTO, ACRESCIMO_DESCONTO, QUANT_ATEND, NPERCIPI, DATAINCLUSAO, "
                  "STATUS, AUNIDADE, APOSICAOALIQUOTA, ALEGENDAALIQUOTA, QTDE_DECIMAIS_QTDE, "
                  "QTDE_DECIMAIS_VALORUNIT, PRAZO_ENTREGA, MD5) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                  "?, ?, ?, ?, ?, ?)"};
    BareStmt cab{b,
                 "update RODERAD set VALORPEDIDO = ?, NVALORBRUTO = ?, PESO_BRUTO = ?, PESO_LIQ = ?, MODIFY = ?, "
                 "MD5 = ? where ID = ?"};
    BareStmt historico{b,
                       "insert into roderad_hist\r\n(pedido_id, data_hora, observacoes, status, usuario_id)\r\n"
                       "select id, current_timestamp, ?, coalesce(cast(? as char(1)), status), ?\r\nfrom pedidos "
                       "where id = ?"};
    BareStmt fila{b,
                  "insert into tbl_itens_separacao \r\n(pedido_id, item_id, acodproduto, qtde, tipo, op_type, "
                  "processado, status)\r\nvalues (?, ?, ?, ?, 'S', 'I', 'F', ?)"};

    void Lancar(int pedidoId, int itemId, const std::string& codigo) {
        produto.Texto(0, "01");
        produto.Texto(1, codigo);
        if (produto.Consultar() != 1) throw std::runtime_error("bare: product not found");
        inicializado.Texto(0, codigo);
        inicializado.Texto(1, "01");
        inicializado.Numero(2, 1);
        inicializado.Consultar();
        estoque.Texto(0, "01");
        estoque.Texto(1, codigo);
        estoque.Numero(2, 1);
        estoque.Consultar();
        precos.Texto(0, codigo);
        precos.Consultar();
        unidade.Texto(0, codigo);
        unidade.Texto(1, "UN");
        unidade.Consultar();
        status.Numero(0, pedidoId);
        if (status.Consultar() != 1) throw std::runtime_error("bare: order not found");
        cab.Numero(0, itemId * 10.0);
        cab.Numero(1, itemId * 10.0);
        cab.Numero(2, 0);
        cab.Numero(3, 0);
        cab.Numero(4, itemId);
        cab.Texto(5, "0123456789ABCDEF0123456789ABCDEF");
        cab.Numero(6, pedidoId);
        if (cab.ExecutarContando() != 1) throw std::runtime_error("bare: header not updated");
        item.Numero(0, pedidoId);
        item.Numero(1, itemId);
        item.Texto(2, "01");
        item.Texto(3, codigo);
        item.Nulo(4);
        item.Numero(5, 1);
        item.Numero(6, 10);
        item.Numero(7, 0);
        item.Numero(8, 0);
        item.Texto(9, "D");
        item.Numero(10, 0);
        item.Numero(11, 0);
        item.Momento(12, 2024, 3, 5, 14, 7, 9);
        item.Texto(13, "E");
        item.Texto(14, "UN");
        item.Texto(15, "01");
        item.Texto(16, "T");
        item.Numero(17, 3);
        item.Numero(18, 2);
        item.Numero(19, 0);
        item.Texto(20, "0123456789ABCDEF0123456789ABCDEF");
        if (item.ExecutarContando() != 1) throw std::runtime_error("bare: item not inserted");
        historico.Texto(0, rtl::Format("INCL. ITEM %.3d: %s 1 UN x 10,00 - 0,00 = 10,00", itemId, codigo));
        historico.Nulo(1);
        historico.Numero(2, 1);
        historico.Numero(3, pedidoId);
        if (historico.ExecutarContando() != 1) throw std::runtime_error("bare: history not written");
        fila.Numero(0, pedidoId);
        fila.Numero(1, itemId);
        fila.Texto(2, codigo);
        fila.Numero(3, 1);
        fila.Texto(4, "E");
        fila.Executar();
        b.tra->commit(&b.st);
        b.tra = b.Start();
    }
};

double TotaisBare(const roderad::TDocumentoPedido& d) {
    long double s = 0;
    for (const auto& l : d.LinhasItens())
        if (!l.Excluida() && l.atual.STATUS == "E")
            s += core::RoundHalfEven(2, static_cast<long double>(l.atual.QTDE) * l.atual.VALORUNIT);
    return static_cast<double>(s);
}

}  // namespace

int main(int argc, char** argv) {
    const int pedidos = argc > 1 ? std::max(5, std::atoi(argv[1])) : 30;
    testsupport::TestDatabase arquivo("bench_pedido_editor");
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
        auto produtos = std::make_shared<roderad::TProdutosPedido>(brevanto::Connection->Database(),
                                                                   brevanto::Connection->Transaction());
        BareConnection bare(arquivo.Name());
        bare.Begin();
        PostBare floor{bare};
        std::vector<double> tp, tb;
        int pedidoBare = 1000000;
        for (int k = 0; k < pedidos + 2; ++k) {
            auto editor = NovoEditor(produtos);
            for (int i = 1; i < kItens; ++i) Lancar(*editor, Produto(i));
            auto t0 = Clock::now();
            Lancar(*editor, Produto(kItens));
            const double p = MsSince(t0);
            if (editor->Documento().QtdeItens() != kItens)
                throw std::runtime_error("program: the order has not 50 items");
            // The bare order: its header and first 49 items written untimed.
            ++pedidoBare;
            {
                BareStmt cab{bare,
                             "insert into RODERAD (ID, NUMERO, TIPO, STATUS, ACODEMPRESA, ESTACAO_ID) values "
                             "(?, ?, 'V', 'A', '01', 1)"};
                cab.Numero(0, pedidoBare);
                cab.Numero(1, pedidoBare);
                cab.Executar();
            }
            for (int i = 1; i < kItens; ++i) floor.Lancar(pedidoBare, i, Produto(i));
            t0 = Clock::now();
            floor.Lancar(pedidoBare, kItens, Produto(kItens));
            const double f = MsSince(t0);
            if (k >= 2) {
                tp.push_back(p);
                tb.push_back(f);
            }
        }
        std::printf("post the %dth item of an order (lookup, price, checks, totals, save), %d orders\n", kItens,
                    pedidos);
        bool ok = ReportBesideFloor("  ", Median(tp), Median(tb), 30.0, 1.2);

        // Totals of a 500-item order, in memory.
        auto editor = NovoEditor(produtos);
        std::vector<roderad::TItemPedidoLinha> itens;
        for (int i = 1; i <= 500; ++i) {
            roderad::TItemPedidoLinha l;
            l.ITEM_ID = i;
            l.PRODUTO_ID = Produto(1 + i % kItens);
            l.QTDE = 1 + i % 7;
            l.VALORUNIT = 3.35 + i * 0.01;
            l.DESCONTO = i % 5;
            l.NPERCIPI = i % 3;
            l.STATUS = i % 50 == 0 ? "C" : "E";
            itens.push_back(l);
        }
        editor->CarregarDocumento(editor->Documento().Cabecalho(), itens, {}, {});
        std::vector<double> sp, sb;
        volatile double sumidouro = 0;
        for (int k = 0; k < 200; ++k) {
            auto t0 = Clock::now();
            editor->Totais().AtualizarTotais();
            sp.push_back(MsSince(t0));
            t0 = Clock::now();
            sumidouro = sumidouro + TotaisBare(editor->Documento());
            sb.push_back(MsSince(t0));
        }
        std::printf("recompute the totals of a 500-item order\n");
        std::printf("  program median %.3f ms   bare gross-value loop %.3f ms   %s\n", Median(sp), Median(sb),
                    Median(sp) < 2.0 ? "OK" : "OVER TARGET");
        ok = ok && Median(sp) < 2.0;
        resultado = ok ? 0 : 2;
    }
    brevanto::Empresas.reset();
    brevanto::Connection.reset();
    return resultado;
}
