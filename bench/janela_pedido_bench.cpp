// Opening a stored 50-item order into the order window, beside the bare
// statements in the same run.
//
//   program   AbrirJanelaPedido(id): the order's type read, the per-order lock
//             taken (committed), the header with its delivery address and the
//             50 items read, the editor loaded (totals), and the window built
//             and filled (header, entry bar, item grid, totals)
//   bare      the same four statements through the bare client API, each
//             prepared once: the type, the lock update and its commit, the
//             header, the items
//   Targets: program median under 50 ms and at most 1.5 x the bare median.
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
    brevanto::Empresas = std::make_unique<brevanto::TEmpresas>();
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

        std::vector<double> tp, tb, te, tw;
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
                delete w;
                bloqueio.DesbloquearPedido(kPedidoId);
                if (k >= 2) {
                    te.push_back(e);
                    tw.push_back(wms);
                }
            }

            t0 = Clock::now();
            tipo.Numero(0, kPedidoId);
            if (tipo.Consultar() != 1) throw std::runtime_error("bare: no order");
            trava.Numero(0, kPedidoId);
            if (trava.ExecutarContando() != 1) throw std::runtime_error("bare: lock not taken");
            bare.tra->commitRetaining(&bare.st);
            cab.Numero(0, kPedidoId);
            cab.Consultar();
            itens.Numero(0, kPedidoId);
            if (itens.Consultar() != kItens) throw std::runtime_error("bare: not 50 items");
            const double f = MsSince(t0);
            solta.Numero(0, kPedidoId);
            solta.ExecutarContando();
            bare.tra->commitRetaining(&bare.st);
            if (k >= 2) {
                tp.push_back(p);
                tb.push_back(f);
            }
        }
        std::printf("open a stored %d-item order into the order window (lock, header, items, window), %d runs\n",
                    kItens, vezes);
        resultado = ReportBesideFloor("  ", Median(tp), Median(tb), 50.0, 1.5) ? 0 : 2;
        std::printf(
            "  of which: order read into the editor (lock, header, items, totals) %.3f ms, window built and "
            "filled %.3f ms\n",
            Median(te), Median(tw));
        roderad::SetAmbienteJanelaPedido({});
    }
    brevanto::Empresas.reset();
    brevanto::Connection.reset();
    return resultado;
}
