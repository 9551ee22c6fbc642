// Opening a stored 50-item order into the order window, beside the bare
// statements in the same run.
//
//   whole opening  AbrirJanelaPedido(id): the order's type read, the per-order
//                  lock taken (committed), the header with its delivery address
//                  and the 50 items read, the editor loaded (totals), and the
//                  window built and filled (header, entry bar, item grid with
//                  its footer, totals, pages, status bar)
//   load steps     the same road up to the window: AbrirDAVPorId(id) (lock and
//                  its commit, header, items, instalments, payment methods,
//                  totals)
//   window         the window built and filled from the opened order; beside
//                  it, the same and then drawn once into a picture (what the
//                  first showing adds: styles, layout, painting), for reference
//   bare           the statements through the bare client API, each prepared
//                  once: the type; then the lock update and its commit, the
//                  header, the items, the instalments with the merged orders
//                  and the payment-method list (the load steps' floor); then
//                  the order's payment method
//   Targets: the whole opening's median under 50 ms; the load steps' median at
//   most 1.5 x the bare statements' (the type read aside, which the load steps
//   do not make). The window has no bare counterpart: its figure is printed
//   beside, with the whole opening's ratio to all the bare statements.
//
// The window is not shown (offscreen platform) and is freed without its closing
// steps; the lock is released between runs, untimed.
//
// Usage: bench_janela_pedido [runs (default 30)]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
#include "roderad/uAutorizacoesPedido.h"
#include "roderad/uBloqueioPedido.h"
#include "roderad/uEditorPedido.h"
#include "roderad/uFabricaPedidos.h"
#include "roderad/uFormaPgtoPedido.h"
#include "roderad/uProdutosPedido.h"
#include "roderad/uSalvamentoPedido.h"
#include "rtl/Format.h"
#include "support/BareFirebird.h"
#include "support/BenchDatabase.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

#include "roderad/fmPedido.h"
#include "roderad/uJanelaPedido.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>

using namespace benchsupport;

namespace {

constexpr int kItens = 50;
constexpr int kPedidoId = 500;

std::string Produto(int i) { return rtl::Format("E%.5d", i); }

void Preparar(db::Database& d) {
    db::Transaction tx(d);
    tx.Start();
    d.ExecuteImmediate(tx, "insert into cademp (acodemp, arazaosocial, auf) values ('01', 'LOJA', 'CE')");
    d.ExecuteImmediate(tx, "insert into estacoes (id, acodempresa, setor_id) values (1, '01', 1)");
    d.ExecuteImmediate(tx, rtl::Format("insert into roderad (id, numero, tipo, status, acodempresa, estacao_id, "
                                       "nomecliente, dataemissao, formapgto, lfaturado, modify, bloqueado) values "
                                       "(%d, 77, 'V', 'A', '01', 1, 'CONSUMIDOR', timestamp '2024-03-05 14:07:09', "
                                       "'01', 'F', 0, 'F')",
                                       kPedidoId));
    for (int i = 1; i <= kItens; ++i) {
        const std::string p = Produto(i);
        d.ExecuteImmediate(tx, rtl::Format("insert into produtos (id, acodproduto, acodempresa, adescricao, aunidade, "
                                           "tipoproduto, nprecovenda, nestoqatual, nestoqreserv, lbalanco) values "
                                           "(%d, '%s', '01', 'PRODUTO %s', 'UN', '1', 10, 1000, 0, 'F')",
                                           i, p, p));
        d.ExecuteImmediate(tx, rtl::Format("insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, "
                                           "qtde, valorunit, desconto, aunidade, status) values (%d, %d, '01', '%s', "
                                           "%d, 10, 0, 'UN', 'E')",
                                           kPedidoId, i, p, 1 + i % 3));
    }
    tx.Commit();
}

class SemUsuarios : public roderad::IUsuariosAutorizacao {
public:
    std::vector<roderad::TUsuarioAutorizador> Usuarios() override { return {}; }
    bool ConferirSenha(std::int32_t, const std::string&) override { return false; }
};

roderad::TAmbienteJanelaPedido Ambiente(const std::shared_ptr<roderad::TProdutosPedido>& produtos) {
    roderad::TAmbienteJanelaPedido a;
    a.conexao = brevanto::Connection.get();
    a.criarAmbienteEditor = [produtos] {
        roderad::TAmbienteEditorPedido e;
        e.produtos = produtos;
        e.autorizacoes = std::make_shared<roderad::TAutorizacoesPedido>([](const std::string&) { return true; }, true,
                                                                        std::make_shared<SemUsuarios>());
        e.salvamento = std::make_shared<roderad::TSalvamentoPedido>(*brevanto::Connection);
        return e;
    };
    a.listarFormasPgto = [](const std::string&, std::optional<std::int32_t>) {
        return std::vector<roderad::TItemFormaPgto>{{"01", "DINHEIRO"}};
    };
    a.perguntar = [](const std::string&, const std::string&) { return false; };
    a.mostrarJanela = [](QWidget*) {};
    return a;
}

const char* const kCabecalho =
    "select r.id, r.numero, r.tipo, r.status, r.acodempresa, r.estacao_id, r.acodusuario, r.cliente_id, "
    "r.nomecliente, r.vendedor_id, r.corretor_id, r.dataemissao, r.formapgto, r.valorpedido, r.nvalorbruto, "
    "r.nvalordescit, r.nvalordesc, r.percentualdesconto, r.nvaloracres, r.nvalor_ent, r.vr_frete, r.nvaloripi, "
    "r.peso_bruto, r.peso_liq, r.lfaturado, r.limpresso, r.cod_tabela_preco, r.tipo_entrega, r.modify, "
    "r.end_entrega_id, r.tipo_venda, r.percentualacrescimo, r.tiponota, r.observacao, r.validade, "
    "r.condicoes_comercializacao, r.flag_impressao, e.acep, e.aendereco, e.nnumero, e.abairro, e.acidade, e.auf, "
    "e.cod_municipio, e.aponto_referencia, "
    "e.cod_pais from roderad r left join enderecos e on e.id = r.end_entrega_id where r.id = ?";
const char* const kItensSql =
    "select i.item_id, i.produto_id, i.qtde, i.valorunit, i.desconto, i.acodempresa, i.quant_atend, i.aunidade, "
    "i.vr_desconto, i.status, i.acrescimo_desconto, i.datainclusao, i.motivo_cancelamento, i.npercipi, "
    "i.prazo_entrega, i.descr_servico, i.aposicaoaliquota, i.alegendaaliquota, i.qtde_decimais_qtde, "
    "i.qtde_decimais_valorunit, p.adescricao, p.tipoproduto, i.cod_substituido from itemspedido i left join "
    "produtos p on p.acodproduto = i.produto_id and p.acodempresa = i.acodempresa where i.pedido_id = ? and "
    "i.status is distinct from 'X' order by i.item_id";
const char* const kParcelasSql =
    "select 1 as tipo, c.data as ordem, c.id, c.data, cast(c.valor as double precision) as valor, "
    "c.gerado_contasreceb, cast(null as integer) as origem, cast(null as integer) as numero "
    "from roderad_cheques c where c.pedido_id = ? "
    "union all "
    "select 2, cast(null as timestamp), u.id, p.dataemissao, cast(p.valorpedido as double precision), "
    "cast(null as char(1)), u.pedido_id_orig, p.numero "
    "from roderad_unificados u left join roderad p on p.id = u.pedido_id_orig where u.pedido_id = ? "
    "order by 1, 2, 3";
const char* const kFormaPgtoSql =
    "select codigo, descricao, a_vista, cartao, tipo_doc, ndesconto_max, nprzmedmin, nprzmedmax from formas_pgto "
    "where codigo = ?";

}  // namespace

int main(int argc, char** argv) {
    const int vezes = argc > 1 ? std::max(5, std::atoi(argv[1])) : 30;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qargc = 1;
    char nome[] = "bench_janela_pedido";
    char* qargv[] = {nome, nullptr};
    QApplication app(qargc, qargv);

    testsupport::TestDatabase arquivo("bench_janela_pedido");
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
        roderad::SetAmbienteJanelaPedido(Ambiente(produtos));
        roderad::TBloqueioPedido bloqueio(brevanto::Connection->Database(), brevanto::Connection->Transaction());

        BareConnection bare(arquivo.Name());
        bare.Begin();
        BareStmt tipo{bare, "select tipo from roderad where id = ?"};
        BareStmt trava{bare, "update pedidos set bloqueado = 'T' where id = ? and bloqueado is distinct from 'T'"};
        BareStmt solta{bare, "update pedidos set bloqueado = 'F' where id = ?"};
        BareStmt cab{bare, kCabecalho};
        BareStmt itens{bare, kItensSql};
        BareStmt parcelas{bare, kParcelasSql};
        // The list of an order with status "A" and no customer (it takes no parameter).
        BareStmt formas{bare, roderad::SqlFormasPgto("A", false, false)};
        BareStmt forma{bare, kFormaPgtoSql};

        std::vector<double> tp, tb, tbl, te, tw, tg;
        for (int k = 0; k < vezes + 2; ++k) {
            auto t0 = Clock::now();
            roderad::TfrmPedido* janela = roderad::AbrirJanelaPedido(kPedidoId);
            const double p = MsSince(t0);
            if (!janela || janela->dbgItems->model()->rowCount() != kItens)
                throw std::runtime_error("program: the window does not show the 50 items");
            delete janela;
            bloqueio.DesbloquearPedido(kPedidoId);
            // The same road in its two halves, to show where the time goes.
            {
                roderad::TAmbienteAbertura ab;
                ab.conexao = brevanto::Connection.get();
                auto t1 = Clock::now();
                auto aberto =
                    roderad::AbrirDAVPorId(roderad::AmbienteJanelaPedido().criarAmbienteEditor(), ab, kPedidoId, false);
                const double e = MsSince(t1);
                t1 = Clock::now();
                auto* w =
                    new roderad::TfrmPedido(roderad::AmbienteJanelaPedido(), std::move(aberto.editor), "x", nullptr,
                                            &aberto.formasPgto, aberto.indiceFormaPgto, aberto.painelParcelas);
                const double wms = MsSince(t1);
                // What the first showing adds (styles, layout, drawing), drawn into a picture.
                w->grab();
                const double wDesenhada = MsSince(t1);
                delete w;
                bloqueio.DesbloquearPedido(kPedidoId);
                if (k >= 2) {
                    te.push_back(e);
                    tw.push_back(wms);
                    tg.push_back(wDesenhada);
                }
            }

            t0 = Clock::now();
            tipo.Numero(0, kPedidoId);
            if (tipo.Consultar() != 1) throw std::runtime_error("bare: no order");
            const auto t2 = Clock::now();
            trava.Numero(0, kPedidoId);
            if (trava.ExecutarContando() != 1) throw std::runtime_error("bare: lock not taken");
            bare.tra->commitRetaining(&bare.st);
            cab.Numero(0, kPedidoId);
            cab.Consultar();
            itens.Numero(0, kPedidoId);
            if (itens.Consultar() != kItens) throw std::runtime_error("bare: not 50 items");
            parcelas.Numero(0, kPedidoId);
            parcelas.Numero(1, kPedidoId);
            parcelas.Consultar();
            formas.Consultar();
            const double fl = MsSince(t2);
            forma.Texto(0, "01");
            forma.Consultar();
            const double f = MsSince(t0);
            solta.Numero(0, kPedidoId);
            solta.ExecutarContando();
            bare.tra->commitRetaining(&bare.st);
            if (k >= 2) {
                tp.push_back(p);
                tb.push_back(f);
                tbl.push_back(fl);
            }
        }
        std::printf("open a stored %d-item order into the order window (lock, header, items, window), %d runs\n",
                    kItens, vezes);
        const double inteira = Median(tp), nua = Median(tb);
        const bool inteiraOk = inteira < 50.0;
        std::printf(
            "  whole opening   program median %8.3f ms   budget 50 ms   %s   (bare statements %.3f ms, ratio %.2f)\n",
            inteira, inteiraOk ? "OK" : "OVER TARGET", nua, Ratio(inteira, nua));
        const bool leituraOk = ReportBesideFloor("  load steps     ", Median(te), Median(tbl), 50.0, 1.5);
        std::printf(
            "  window built and filled (no bare counterpart): median %.3f ms; built, filled and drawn once: %.3f ms\n",
            Median(tw), Median(tg));
        resultado = inteiraOk && leituraOk ? 0 : 2;
        roderad::SetAmbienteJanelaPedido({});
    }
    brevanto::Empresas.reset();
    brevanto::Connection.reset();
    return resultado;
}
