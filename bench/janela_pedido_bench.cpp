// Opening a stored 50-item order into the order window, beside the bare
// statements and a plain Qt window in the same run.
//
//   whole opening  TJanelasPedidoPrograma::Abrir(id): the order's type read, the per-order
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
//                  once, with the program's texts: the type; then the lock
//                  update and its commit, the header, the items, the
//                  instalments with the merged orders and the payment-method
//                  list (the load steps' floor); then the order's payment
//                  method. The lock's commit is a commit and a new transaction,
//                  as the program's process-wide transaction does when it
//                  commits retaining (so the server keeps no old row versions
//                  for it).
//   plain window   the whole opening's floor adds to the bare statements a
//                  window of plain Qt classes (QWidget, QToolBar, QLineEdit,
//                  QLabel, QComboBox, QTableView over a minimal table model...)
//                  with the same number, kinds and nesting of widgets and
//                  layouts as the order window, filled with the values it shows
//                  (see JanelaSimples).
//   Targets: the whole opening's median under 50 ms and at most 1.2 x the bare
//   statements plus the plain window; the load steps' median at most 1.5 x the
//   bare statements' (the type read aside, which the load steps do not make).
//
// The windows are not shown (offscreen platform) and are freed untimed, the
// order window without its closing steps; the lock is released between runs,
// untimed.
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
#include "brevanto/dmUsuarios.h"
#include "brevanto/uConfig.h"
#include "brevanto/uContextoProdutos.h"
#include "brevanto/uObjetosGlobais.h"
#include "compartilhado/uEstoque.h"
#include "db/Firebird.h"
#include "roderad/pedido/uAutorizacoesPedido.h"
#include "roderad/pedido/uBloqueioPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uFabricaPedidos.h"
#include "roderad/pedido/uFormaPgtoPedido.h"
#include "roderad/pedido/uProdutosPedido.h"
#include "roderad/pedido/uSalvamentoPedido.h"
#include "rtl/Format.h"
#include "support/BareFirebird.h"
#include "support/BenchDatabase.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

#include "roderad/janela/fmPedido.h"
#include "roderad/janela/uJanelaPedido.h"

#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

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
    "r.condicoes_comercializacao, r.flag_impressao, r.domicilio, e.acep, e.aendereco, e.nnumero, e.abairro, "
    "e.acidade, e.auf, e.cod_municipio, e.aponto_referencia, e.cod_pais, r.ind_pres, r.ind_intermed, "
    "r.acodintermed, r.tipo_frete, r.transp_id, r.acodnatope, r.acodbanco, r.status_atend, r.faturado, "
    "r.domicilio, r.especie_nota, r.volume, r.vr_troco_para, r.nvalorcredito, r.dataconclusao, r.acodfornecedor, "
    "r.acondicao_pgto from roderad r left join enderecos e on e.id = r.end_entrega_id where r.id = ?";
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

// The plain window: a table model that, like the order window's, reads its
// texts when the grid paints (never during the build).
class ModeloSimples final : public QAbstractTableModel {
public:
    ModeloSimples(int linhas, int colunas, QObject* dono)
        : QAbstractTableModel(dono), linhas_(linhas), colunas_(colunas) {}
    int rowCount(const QModelIndex& pai = {}) const override { return pai.isValid() ? 0 : linhas_; }
    int columnCount(const QModelIndex& pai = {}) const override { return pai.isValid() ? 0 : colunas_; }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override {
        if (o == Qt::Horizontal && papel == Qt::DisplayRole) return QString::number(secao);
        return {};
    }
    QVariant data(const QModelIndex& i, int papel) const override {
        if (papel != Qt::DisplayRole) return {};
        return QString::number(i.row() * colunas_ + i.column());
    }

private:
    int linhas_, colunas_;
};

// The order window's widgets and layouts, of the same kinds and in the same
// numbers and nesting, built with plain Qt classes and filled with the shown
// values: a tool bar of 16 actions; the header (7 labels, 4 boxes, 3 lists, a
// check box, a group of 9 labels); the entry bar (10 boxes, a button, 10
// labels, a stock group of 2 labels and 4 boxes, 4 framed thumbnails with their
// menu); the 50-row item grid with its menu; the footer (5 labels); 4 pages;
// the totals (7 boxes, a list, 5 labels); the status bar (3 labels); the
// instalment panel (3 radio buttons, 6 boxes, a spin box, 3 buttons, 4 labels,
// a grid). 10 boxes take numbers only.
QWidget* JanelaSimples(int itens) {
    auto* w = new QWidget;
    w->setWindowTitle("Pedido de Venda Nº 000077 ");
    auto* v = new QVBoxLayout(w);
    auto* tb = new QToolBar(w);
    for (const char* t : {"Novo", "Abrir", "Imprimir", "Finalizar", "Etiqueta", "Cancelar item", "Situação", "E-mail",
                          "Aprovar", "Estoque", "Fotos", "Informações", "Mesclar", "Calculadora", "Cancelar", "Fechar"})
        tb->addAction(QString::fromUtf8(t));
    v->addWidget(tb);
    const auto numeros = [](QLineEdit* e) {
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("^[0-9.]*(,[0-9]{0,2})?$"), e));
    };
    const auto caixa = [w](QGridLayout* g, int l, int c, bool leitura = false) {
        auto* e = new QLineEdit(w);
        e->setReadOnly(leitura);
        g->addWidget(e, l, c);
        return e;
    };
    const auto rotulo = [w](QGridLayout* g, int l, int c, const char* t) {
        auto* r = new QLabel(QString::fromUtf8(t), w);
        g->addWidget(r, l, c);
        return r;
    };
    const auto lista = [w](QGridLayout* g, int l, int c, const QStringList& textos) {
        auto* b = new QComboBox(w);
        b->addItems(textos);
        g->addWidget(b, l, c);
        return b;
    };
    // Header.
    auto* g1 = new QGridLayout;
    v->addLayout(g1);
    rotulo(g1, 0, 0, "Cliente");
    auto* cliente = caixa(g1, 0, 1);
    numeros(cliente);
    auto* nome = caixa(g1, 0, 2);
    auto* vendedor = caixa(g1, 0, 3);
    numeros(vendedor);
    rotulo(g1, 0, 4, "")->setText("VENDEDOR");
    rotulo(g1, 1, 0, "Forma de pagamento");
    lista(g1, 1, 1, {"01 - DINHEIRO"});
    rotulo(g1, 1, 2, "Presença");
    lista(g1, 1, 3, {"0", "1", "2", "3", "4", "5", "9"});
    auto* domicilio = new QCheckBox("Domicílio", w);
    g1->addWidget(domicilio, 1, 4);
    auto* validade = caixa(g1, 1, 5);
    numeros(validade);
    lista(g1, 2, 1, {"Pedido", "Orçamento", "Romaneio"});
    auto* hCab = new QHBoxLayout;
    g1->addLayout(hCab, 2, 2);
    for (const char* t : {"Emissão", "05/03/2024", "Vendedor"}) hCab->addWidget(new QLabel(QString::fromUtf8(t), w));
    auto* limite = new QGroupBox("Limite", w);
    auto* gl = new QGridLayout(limite);
    for (int k = 0; k < 9; ++k) gl->addWidget(new QLabel(k % 2 ? "0,00" : "Limite", limite), k / 3, k % 3);
    g1->addWidget(limite, 0, 6, 3, 1);
    // Entry bar.
    auto* g2 = new QGridLayout;
    v->addLayout(g2);
    rotulo(g2, 0, 0, "Código");
    QLineEdit* entrada[10];
    for (int k = 0; k < 10; ++k) entrada[k] = caixa(g2, 1, k, k == 1 || k == 4);
    for (int k : {3, 5, 6, 8}) numeros(entrada[k]);
    rotulo(g2, 0, 5, "Vr Unit");
    g2->addWidget(new QPushButton("Lançar", w), 1, 10);
    for (int k = 0; k < 8; ++k) rotulo(g2, 2, k, "Rótulo");
    // Stock and thumbnails.
    auto* h1 = new QHBoxLayout;
    v->addLayout(h1);
    auto* estoque = new QGroupBox("Estoque", w);
    auto* ge = new QGridLayout(estoque);
    QLineEdit* saldos[4];
    for (int k = 0; k < 4; ++k) {
        saldos[k] = new QLineEdit(estoque);
        ge->addWidget(saldos[k], k / 2, 1 + k % 2);
    }
    ge->addWidget(new QLabel("Total", estoque), 0, 0);
    ge->addWidget(new QLabel("Disponível", estoque), 1, 0);
    h1->addWidget(estoque);
    // The thumbnails: one style sheet for the panel, four framed pictures
    // showing a placeholder drawn once and kept.
    auto* fotos = new QWidget(w);
    fotos->setStyleSheet(
        "QFrame { border: 1px solid rgb(180, 180, 180); border-radius: 6px; } QLabel { border: none; }");
    auto* hf = new QHBoxLayout(fotos);
    static const QPixmap vazia = [] {
        QPixmap p(100, 100);
        p.fill(QColor(235, 235, 235));
        return p;
    }();
    for (int k = 0; k < 4; ++k) {
        auto* f = new QFrame(fotos);
        auto* vf = new QVBoxLayout(f);
        auto* foto = new QLabel(f);
        foto->setFixedSize(100, 100);
        foto->setPixmap(vazia);
        vf->addWidget(foto);
        hf->addWidget(f);
    }
    auto* menuFotos = new QMenu(fotos);
    menuFotos->addAction("Limpar");
    h1->addWidget(fotos);
    // Item grid.
    auto* h2 = new QHBoxLayout;
    v->addLayout(h2);
    auto* grade = new QTableView(w);
    grade->setModel(new ModeloSimples(itens, 8, w));
    auto* menuItens = new QMenu(grade);
    for (const char* t : {"Carregar", "Copiar", "Participantes"}) menuItens->addAction(t);
    menuItens->addSeparator();
    menuItens->addAction("Exportar");
    h2->addWidget(grade);
    // Footer, pages, totals.
    auto* h3 = new QHBoxLayout;
    v->addLayout(h3);
    auto* g3 = new QGridLayout;
    h3->addLayout(g3);
    QLabel* rodape[5];
    for (int k = 0; k < 5; ++k) rodape[k] = rotulo(g3, 0, k, "");
    auto* paginas = new QTabWidget(w);
    for (const char* t : {"Estoque", "Observação", "Outros"}) {
        auto* p = new QWidget;
        new QVBoxLayout(p);
        paginas->addTab(p, QString::fromUtf8(t));
    }
    auto* pEntrega = new QWidget;
    auto* gp = new QGridLayout(pEntrega);
    gp->addWidget(new QLabel("Endereço", pEntrega), 0, 0);
    auto* adicionar = new QToolButton(pEntrega);
    adicionar->setDefaultAction(new QAction("Adicionar", pEntrega));
    gp->addWidget(adicionar, 0, 1);
    gp->addWidget(new QLabel("Entrega", pEntrega), 1, 0);
    paginas->addTab(pEntrega, "Entrega");
    g3->addWidget(paginas, 1, 0, 1, 5);
    QLineEdit* totais[7];
    for (int k = 0; k < 7; ++k) totais[k] = caixa(g3, 2 + k, 1, k != 4 && k != 6);
    numeros(totais[4]);
    numeros(totais[6]);
    lista(g3, 2, 2, {"Valor", "Percentual"});
    for (int k = 0; k < 5; ++k) rotulo(g3, 2 + k, 0, "Total");
    // Status bar.
    auto* barra = new QStatusBar(w);
    QLabel* paineis[3];
    for (auto*& p : paineis) {
        p = new QLabel(w);
        barra->addWidget(p);
    }
    v->addWidget(barra);
    auto* relogio = new QTimer(w);
    relogio->setInterval(1000);
    // Instalments.
    auto* cheques = new QGroupBox("Parcelas", w);
    auto* gc = new QGridLayout(cheques);
    auto* hc1 = new QHBoxLayout;
    auto* hc2 = new QHBoxLayout;
    gc->addLayout(hc1, 0, 0, 1, 4);
    gc->addLayout(hc2, 1, 0, 1, 4);
    auto* grupo = new QButtonGroup(cheques);
    for (const char* t : {"Calcular", "Lançar", "Automático"}) {
        auto* r = new QRadioButton(QString::fromUtf8(t), cheques);
        grupo->addButton(r);
        hc1->addWidget(r);
    }
    QLineEdit* parcelas[6];
    for (auto*& e : parcelas) e = new QLineEdit(cheques);
    numeros(parcelas[0]);
    numeros(parcelas[3]);
    auto* qtde = new QSpinBox(cheques);
    hc2->addWidget(new QLabel("Dias", cheques));
    hc2->addWidget(parcelas[0]);
    hc2->addWidget(qtde);
    hc2->addWidget(new QLabel("Data", cheques));
    for (int k = 1; k < 4; ++k) hc2->addWidget(parcelas[k]);
    gc->addWidget(new QPushButton("Adicionar", cheques), 2, 0);
    auto* gradeCheques = new QTableView(cheques);
    gradeCheques->setModel(new ModeloSimples(0, 3, w));
    gc->addWidget(gradeCheques, 3, 0, 1, 4);
    gc->addWidget(new QPushButton("Limpar", cheques), 4, 0);
    gc->addWidget(new QPushButton("Gerar", cheques), 4, 1);
    gc->addWidget(parcelas[4], 5, 1);
    gc->addWidget(parcelas[5], 5, 3);
    gc->addWidget(new QLabel("Parcelado", cheques), 5, 0);
    gc->addWidget(new QLabel("Prazo", cheques), 5, 2);
    v->addWidget(cheques);
    // Filled: the header, the entry bar's numbers and stock, the footer, the
    // totals and the instalment panel.
    for (int k : {3, 6, 7}) entrada[k]->setText("0,000");
    entrada[5]->setText("0,00");
    for (auto* e : saldos) e->setText("0,000");
    nome->setText("CONSUMIDOR");
    validade->setText("0");
    rodape[0]->setText(QString::number(itens));
    rodape[1]->setText("100,000");
    rodape[2]->setText("1.000,00");
    for (auto* t : totais) t->setText(QLocale::c().toString(1000.0, 'f', 2));
    parcelas[0]->setText("30");
    parcelas[1]->setText("05/03/2024");
    parcelas[2]->setText("30");
    parcelas[3]->setText("0,00");
    parcelas[4]->setText("0,00");
    parcelas[5]->setText("0");
    qtde->setValue(1);
    paineis[2]->setText("Tabela de preços: A vista");
    return w;
}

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
        const roderad::TContextoPrograma contexto{brevanto::Config.get(), brevanto::Connection.get(),
                                                  brevanto::Usuarios.get(), brevanto::Empresas.get()};
        roderad::TJanelasPedidoPrograma programa(contexto, Ambiente(produtos));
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

        std::vector<double> tp, tb, tbl, tbw, te, tw, tg;
        for (int k = 0; k < vezes + 2; ++k) {
            auto t0 = Clock::now();
            roderad::TfrmPedido* janela = programa.Abrir(kPedidoId);
            const double p = MsSince(t0);
            if (!janela || janela->findChild<QTableView*>("dbgItems")->model()->rowCount() != kItens)
                throw std::runtime_error("program: the window does not show the 50 items");
            delete janela;
            bloqueio.DesbloquearPedido(kPedidoId);
            // The same road in its two halves, to show where the time goes.
            {
                roderad::TAmbienteAbertura ab;
                ab.conexao = brevanto::Connection.get();
                auto t1 = Clock::now();
                auto aberto = roderad::AbrirDAVPorId(programa.Ambiente().criarAmbienteEditor(), ab, kPedidoId, false);
                const double e = MsSince(t1);
                t1 = Clock::now();
                auto* w = new roderad::TfrmPedido(programa.Ambiente(), std::move(aberto.editor), "x", nullptr,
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
            bare.tra->commit(&bare.st);
            bare.tra = bare.Start();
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
            const auto t3 = Clock::now();
            QWidget* simples = JanelaSimples(kItens);
            const double fw = MsSince(t3);
            delete simples;
            solta.Numero(0, kPedidoId);
            solta.ExecutarContando();
            bare.tra->commit(&bare.st);
            bare.tra = bare.Start();
            if (k >= 2) {
                tp.push_back(p);
                tb.push_back(f + fw);
                tbl.push_back(fl);
                tbw.push_back(fw);
            }
        }
        std::printf("open a stored %d-item order into the order window (lock, header, items, window), %d runs\n",
                    kItens, vezes);
        const double inteira = Median(tp);
        const bool inteiraOk = inteira < 50.0;
        std::printf("  whole opening   program median %8.3f ms   budget 50 ms   %s\n", inteira,
                    inteiraOk ? "OK" : "OVER TARGET");
        const bool inteiraRazaoOk = ReportBesideFloor("  whole opening  ", inteira, Median(tb), 50.0, 1.2);
        const bool leituraOk = ReportBesideFloor("  load steps     ", Median(te), Median(tbl), 50.0, 1.5);
        std::printf(
            "  window built and filled: median %.3f ms (plain window %.3f ms); built, filled and drawn once: %.3f "
            "ms\n",
            Median(tw), Median(tbw), Median(tg));
        resultado = inteiraOk && inteiraRazaoOk && leituraOk ? 0 : 2;
    }
    brevanto::Empresas.reset();
    brevanto::Connection.reset();
    return resultado;
}
