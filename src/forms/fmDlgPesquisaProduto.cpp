// TfrmDlgPesquisaProduto: the product search.
#include "fmDlgPesquisaProduto.h"
#include "brevanto/dmConnection.h"
#include "brevanto/dmProdutos.h"
#include "brevanto/qvIBQuery.h"
#include "db/ClientDataSet.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

#include "CustomEdit.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/dmUsuarios.h"
#include "brevanto/uConfig.h"
#include "brevanto/uContextoProdutos.h"
#include "brevanto/uLocalConfig.h"
#include "db/Field.h"
#include "db/Firebird.h"
#include "fmDlgConfiguracoesPesquisaProduto.h"
#include "fmDlgEstatisticaProduto.h"
#include "fmDlgProductImageView.h"
#include "frEstoqueLojas.h"
#include "frProductThumbnailsView.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "ov_api/uPermissoes.h"
#include "qvButton.h"
#include "rtl/DateTime.h"
#include "rtl/StrUtils.h"
#include "ui/DialogService.h"
#include "ui/RegraTexto.h"

namespace forms {

namespace {

// Runs the product search: it builds the SQL from the chosen field, the typed text and the
// options, and shows the result with details, photos and a second grid of similar products. The
// database, user rights and settings arrive in one environment structure, normally filled by
// Padrao. Moving the cursor in the result empties the similar products and restarts timers that
// load them and the photos once the cursor rests. gradeSemelhantesAtiva_ records which grid is in
// charge, and DataSetSelecionado uses it to decide whose row the actions and the returned bundle
// refer to.
QColor Rgb(const TCorRgb& c) { return QColor(c.r, c.g, c.b); }

// The base class is built from this reference before the constructor body runs, so a missing
// connection has to be caught here, ahead of the dereference.
db::Database& BancoDaPesquisa(const TAmbientePesquisaProduto& a) {
    if (!a.banco) throw rtl::Exception("A conexão com o banco de dados foi encerrada");
    return *a.banco;
}

// Paints the result cells with the colours of the product rows.
class TDelegateProduto : public QStyledItemDelegate {
public:
    TDelegateProduto(const TfrmDlgPesquisaProduto& dlg, QObject* parent) : QStyledItemDelegate(parent), dlg_(dlg) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Selected rows keep the selection colours, and the row's values are not even read for
        // them.
        if (option->state & QStyle::State_Selected) return;
        const TEstiloCelula e = dlg_.EstiloCelula(index.row(), index.column());
        if (e.temFundo) option->backgroundBrush = QBrush(Rgb(e.fundo));
        switch (e.fonte) {
            case TCorFonte::Vermelha:
                option->palette.setColor(QPalette::Text, Qt::red);
                break;
            case TCorFonte::Azul:
                option->palette.setColor(QPalette::Text, Qt::blue);
                break;
            case TCorFonte::AzulMarinho:
                option->palette.setColor(QPalette::Text, QColor(0, 0, 128));
                break;
            default:
                break;
        }
        if (e.negrito) option->font.setBold(true);
    }

private:
    const TfrmDlgPesquisaProduto& dlg_;
};

// Price fields that DefinirFormatos shows with two decimals. It skips names the result does not
// have, so the list may hold more columns than a given statement selects.
const std::vector<std::string> kFormatoPreco{"NPRECOVENDALIQ",   "NPRECOVENDA",      "NPRECO_A",      "NPRECO_B",
                                             "NPRECOATACADO_AV", "NPRECOATACADO_AP", "NPRECO_VV_IPI", "NPRECO_VP_IPI",
                                             "NPRECO_A_IPI",     "NPRECO_B_IPI",     "NPRECO_AV_IPI", "NPRECO_AP_IPI"};

}  // namespace

namespace {
// A local static is created on first use, so SetAuditoriaEstoque works even when called during the
// static initialisation of another source file, where a namespace-level object might not exist
// yet.
TAuditoriaEstoque& AuditoriaInstalada() {
    static TAuditoriaEstoque auditoria;
    return auditoria;
}
}  // namespace

// Padrao copies the installed function into the environment it returns, so a later installation
// affects just the environments built after it.
void SetAuditoriaEstoque(TAuditoriaEstoque auditoria) { AuditoriaInstalada() = std::move(auditoria); }

// Gathers the environment from the program's global objects. Globals that may be null are tested,
// and when one is missing its fields keep the structure's own defaults. The settings and the
// database are stored as plain pointers without ownership, so both must outlive the dialogs that
// use the result.
TAmbientePesquisaProduto TAmbientePesquisaProduto::Padrao() {
    TAmbientePesquisaProduto a;
    a.configLocal = &brevanto::LocalConfig();
    a.usarCodBarras = a.configLocal->UsarCodBarras();
    if (brevanto::Config) {
        brevanto::TConfig& c = *brevanto::Config;
        a.referenciaOuCodigo = c.ReferenciaOuCodigo();
        a.qtdeDigCodProduto = c.QtdeDigCodProduto();
        a.codCliente = c.CodCliente();
        a.permiteEmissaoRomaneio = c.PermiteEmissaoRomaneio();
        a.exibirPrecosAB = c.ExibirPrecosAB();
        a.exibirPrecosAtacado = c.ExibirPrecosAtacado();
    }
    a.destacarSemEstoque = brevanto::TConfig::DestacarProdutoSemEstoque();
    if (brevanto::Usuarios) {
        a.supervisor = brevanto::Usuarios->GetLSupervisor();
        // The right to see these prices is kept apart from the configuration's exibirPrecosAB;
        // ConfigurarExibicaoPrecos passes both on to VisibilidadePrecos.
        a.podeVerPrecosAB = core::HasPermission(brevanto::Usuarios->Permissoes(), "VER_PRC_AB_PSQ");
        a.podeVerPrecosAtacado = core::HasPermission(brevanto::Usuarios->Permissoes(), "VER_PRC_ATC_PSQ");
        a.podeAuditar = core::HasPermission(brevanto::Usuarios->Permissoes(), "RAUDITORIA");
    }
    if (brevanto::Empresas) a.codEmpresa = rtl::VarToStr(brevanto::Empresas->GetCodigo());
    a.auditoria = AuditoriaInstalada();
    if (brevanto::Config) {
        a.usaFotosServidorWms = brevanto::Config->UsaFotosServidorWms();
        a.temIntegracaoWms = brevanto::Config->TemIntegracaoWms();
        a.codIdentServidorFotos = brevanto::Config->CodIdentServidorFotos();
        a.temEndPointWms = !brevanto::Config->EndPointWms().empty();
    }
    if (brevanto::Empresas) a.equiparadaIndustria = brevanto::Empresas->GetEquiparada_Industria();
    if (brevanto::Connection) {
        a.banco = &brevanto::Connection->Database();
        // The lambda holds the raw connection pointer as it is now: it must not be called after
        // that connection is gone, and it does not follow a later replacement of the global.
        a.criarSessao = [c = brevanto::Connection.get()] { return c->CriarSessao(); };
    }
    // Stored as a function, as are the statistics below, so the value is looked up when it is
    // needed and not when the environment is built.
    a.empresaProdutos = [] { return brevanto::EmpresaProdutos(); };
    a.estatisticas = [] { return TfrmDlgEstatisticaProduto::AmbientePadrao(); };
    a.fotos = TAmbienteProductImageView::Padrao();
    return a;
}

// The base is initialised before ambiente_, so BancoDaPesquisa still reads the whole parameter,
// and just afterwards it is moved into the member. The body must therefore use ambiente_, since
// ambiente has been moved from.
TfrmDlgPesquisaProduto::TfrmDlgPesquisaProduto(TAmbientePesquisaProduto ambiente, QWidget* parent)
    : TfrmDlgPesquisa("frmDlgPesquisaProduto", BancoDaPesquisa(ambiente), parent), ambiente_(std::move(ambiente)) {
    setWindowTitle("Pesquisa de Produtos");
    // Fits a 1366x768 screen above the task bar; the result grid keeps ten rows.
    resize(1160, 700);
    SetCampos(CamposPesquisaProduto());

    using ui::TColumnAlignment;
    SetColunas({{"ACODPRODUTO", "Código", 10, true, TColumnAlignment::Default, ""},
                {"AREFERENCIA", "Referência", 14, true, TColumnAlignment::Default, ""},
                {"ADESCRICAO", "Descrição", 40, true, TColumnAlignment::Default, ""},
                {"NESTOQATUAL_DISP_VENDAS", "Estoq. Disp.", 13, true, TColumnAlignment::Default, ",0.####"},
                {"NPRECOVENDA", "Preço Venda", 14, true, TColumnAlignment::Right, ",0.00"},
                {"NESTOQBLOQ", "Ag. Marc. Prç.", 15, true, TColumnAlignment::Default, ""},
                {"AUNIDADE", "Un.", 4, true, TColumnAlignment::Default, ""},
                {"ACODBARRAS", "Cód. Barras", 14, true, TColumnAlignment::Default, ""},
                {"MARCA_ID", "Cód. Marca", 12, true, TColumnAlignment::Default, "000000"},
                {"DESCR_MARCA", "Descrição Marca", 20, true, TColumnAlignment::Default, ""},
                {"NOME_FABRICANTE", "Fabricante", 25, true, TColumnAlignment::Default, ""},
                {"QTDE_SOLICITADA", "Qtde Solicitada", 14, true, TColumnAlignment::Default, ""},
                {"DESC_CLASSE", "Grupo", 20, true, TColumnAlignment::Default, ""},
                {"DESC_SUBCLASSE", "Subgrupo", 20, true, TColumnAlignment::Default, ""}});
    // Position of NESTOQBLOQ in the list above, counted from zero: code 0, reference 1,
    // description 2, available stock 3, price 4, blocked 5. A column inserted before it shifts the
    // number.
    colunaBloqueado_ = 5;
    DBGrid1->setItemDelegate(new TDelegateProduto(*this, DBGrid1));

    // Options row under the search row.
    auto* opcoesLinha = new QWidget(pnlConteudo);
    auto* ol = new QHBoxLayout(opcoesLinha);
    ol->setContentsMargins(0, 0, 0, 0);
    chkIncluirReferenciasAdicionais = new QCheckBox("Pesquisar também nas referências adicionais", opcoesLinha);
    chkIncluirReferenciasAdicionais->setObjectName("chkIncluirReferenciasAdicionais");
    chkOcultarSemEstoque = new QCheckBox("Ocultar Produtos Sem &Estoque", opcoesLinha);
    chkOcultarSemEstoque->setObjectName("chkOcultarSemEstoque");
    // Pesquisar shows the box when its caller passes ppOcultarSemEstoque. Until then it stays
    // unchecked, and MontarSQL reads it as off.
    chkOcultarSemEstoque->setVisible(false);
    auto* lblAplicacao = new QLabel("&Aplicação / Observação (Alt + A):", opcoesLinha);
    edtAplicacao = new TqvEdit(opcoesLinha);
    edtAplicacao->setObjectName("edtAplicacao");
    ui::EscreverMaiusculas(edtAplicacao);  // a paste too
    // Raises the typed key to a capital. For a to z, 'c' - 'a' + 'A' gives 'C'; the Latin-1
    // letters from 0xE0 to 0xFE lose 0x20, so 0xE7 (ç) becomes 0xC7 (Ç). 0xF7 is left out because
    // it is the division sign, and the subtraction would turn it into the multiplication sign
    // 0xD7.
    edtAplicacao->OnKeyPress = [](TqvCustomEdit&, char32_t& key) {
        if (key >= 'a' && key <= 'z')
            key = key - 'a' + 'A';
        else if (key >= 0xE0 && key <= 0xFE && key != 0xF7)
            key -= 0x20;
    };
    // While this box is in use, Enter has to start a search and not confirm the current row, so
    // the default moves from Ok to Pesquisar.
    edtAplicacao->OnEnter = [this](TqvCustomEdit&) {
        btnPesquisar->SetDefault(true);
        btnOk->SetDefault(false);
    };
    // An edit repeats the switch, in case Ok became the default while the focus stayed in this
    // box.
    edtAplicacao->OnChange = edtAplicacao->OnEnter;
    lblAplicacao->setBuddy(edtAplicacao);
    btnConfiguracao = new TqvButton("&Configuração", opcoesLinha);
    btnConfiguracao->setObjectName("btnConfiguracao");
    // With mrNone a click opens the settings and leaves the search dialog running.
    btnConfiguracao->SetModalResult(ui::mrNone);
    btnConfiguracao->setMinimumWidth(110);
    btnConfiguracao->OnClick = [this](TqvButton&) { TfrmDlgConfiguracoesPesquisaProduto::Configurar(ConfigLocal()); };
    ol->addWidget(chkIncluirReferenciasAdicionais);
    ol->addWidget(chkOcultarSemEstoque);
    auto* aplicacaoLinha = new QWidget(pnlConteudo);
    auto* al = new QHBoxLayout(aplicacaoLinha);
    al->setContentsMargins(0, 0, 0, 0);
    al->addWidget(lblAplicacao);
    al->addWidget(edtAplicacao);
    al->addWidget(btnConfiguracao);
    edtAplicacao->setMinimumWidth(200);
    // The check boxes on the row of "Contar registros" and the navigator; the
    // application box over the search box, right of its caption.
    layContar->insertWidget(layContar->indexOf(chkContarRegistros) + 1, opcoesLinha, 1);
    layBusca->addWidget(aplicacaoLinha, 0, 1, 1, 2, Qt::AlignRight);

    // Typing in the search box clears the application box.
    auto baseChange = edtWhat->OnChange;
    // The saved base handler runs first, since the assignment would otherwise lose it. The test
    // for text avoids a needless change event in the application box, whose own handler moves the
    // default button.
    edtWhat->OnChange = [this, baseChange](TqvCustomEdit& e) {
        if (baseChange) baseChange(e);
        if (!edtAplicacao->Text().empty()) edtAplicacao->SetText("");
    };

    // Detail panel: columns of caption and box, six rows high.
    auto* grade = new QWidget(pnlDetalhe);
    auto* gl = new QGridLayout(grade);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setHorizontalSpacing(6);
    gl->setVerticalSpacing(2);
    // One cell of the detail panel. Besides being displayed, rotulo is the key by which
    // ExibirTotaisEstoque and ConfigurarExibicaoPrecos find the cell, so a caption changed here
    // has to be changed there too.
    struct D {
        const char* rotulo;
        const char* campo;
        int linha;
        int coluna;
    };
    // Column 0 stops at row 3 because rows 4 and 5 are taken by the notes cell added after the
    // loop.
    const D detalhes[] = {
        {"Código:", "ACODPRODUTO", 0, 0},
        {"Descrição:", "ADESCRICAO", 1, 0},
        {"Código de Barras", "ACODBARRAS", 2, 0},
        {"Referência:", "AREFERENCIA", 3, 0},
        {"Un.", "AUNIDADE", 0, 1},
        {"Localização:", "ALOCALIZACAO", 1, 1},
        {"Fabricante:", "NOME_FABRICANTE", 2, 1},
        {"Marca:", "MARCA", 3, 1},
        {"Ult. Compra", "DULTIMACOMPRA", 4, 1},
        {"Ult. Atlz Preço", "DULT_ATLZ_PRECO", 5, 1},
        {"Disp. Total", "NESTOQATUAL", 0, 2},
        {"Disp Vda", "NESTOQATUAL_DISP_VENDAS", 1, 2},
        {"Ag. Marc.", "NESTOQBLOQ", 2, 2},
        {"Ag. Cheg.", "QTDE_AG_CHEGADA", 3, 2},
        {"IPI %", "NIPI_VENDA", 5, 2},
        {"Pr. Varejo AV", "NPRECOVENDALIQ", 0, 3},
        {"Pr. Varejo AP", "NPRECOVENDA", 1, 3},
        {"Pr. A", "NPRECO_A", 2, 3},
        {"Pr. B", "NPRECO_B", 3, 3},
        {"Pr. Atacado AV", "NPRECOATACADO_AV", 4, 3},
        {"Pr. Atacado AP", "NPRECOATACADO_AP", 5, 3},
        {"Pr. Vr AV + IPI", "NPRECO_VV_IPI", 0, 4},
        {"Pr. Vr AP + IPI", "NPRECO_VP_IPI", 1, 4},
        {"Pr. A + IPI", "NPRECO_A_IPI", 2, 4},
        {"Pr. B + IPI", "NPRECO_B_IPI", 3, 4},
        {"Pr. At AV + IPI", "NPRECO_AV_IPI", 4, 4},
        {"Pr. At AP + IPI", "NPRECO_AP_IPI", 5, 4},
    };
    // The cast holds just as long as the base gives pnlDetalhe a QFormLayout; nothing checks it at
    // run time.
    auto* form = static_cast<QFormLayout*>(pnlDetalhe->layout());
    for (const D& d : detalhes) {
        QLabel* box = AdicionarCampoDetalhe(d.rotulo, d.campo);
        // AdicionarCampoDetalhe registers the box with the base and puts it in the form; takeRow
        // then lifts caption and box out without deleting them. The two layout items now belong to
        // this code. Deleting them leaves their widgets alive, but the label pointer has to be
        // fetched first.
        auto taken = form->takeRow(box);
        QWidget* label = taken.labelItem ? taken.labelItem->widget() : nullptr;
        delete taken.labelItem;
        delete taken.fieldItem;
        auto* celula = new QWidget(grade);
        auto* cl = new QHBoxLayout(celula);
        cl->setContentsMargins(0, 0, 0, 0);
        if (label) {
            label->setParent(celula);
            label->setMinimumWidth(90);
            cl->addWidget(label);
        }
        box->setParent(celula);
        box->setMinimumWidth(d.coluna == 0 ? 240 : d.coluna == 1 ? 120 : 80);
        if (std::string(d.campo) == "NESTOQBLOQ")
            box->setStyleSheet(
                "QLabel { background-color: rgb(153, 153, 153); border: 1px solid gray; padding: 1px; }");
        cl->addWidget(box, 1);
        // Cells go on the even grid columns, so coluna 3 lands on grid column 6. The notes cell
        // spans grid columns 0 and 1.
        gl->addWidget(celula, d.linha, d.coluna * 2);
        // The cell is stored and not the box, so hiding it takes the caption away too.
        rotulos_.emplace_back(d.rotulo, celula);
    }
    {
        QLabel* box = AdicionarCampoDetalhe("Aplicação / Observações gerais:", "AOBSERVACAO");
        auto taken = form->takeRow(box);
        QWidget* label = taken.labelItem ? taken.labelItem->widget() : nullptr;
        delete taken.labelItem;
        delete taken.fieldItem;
        auto* celula = new QWidget(grade);
        auto* cl = new QVBoxLayout(celula);
        cl->setContentsMargins(0, 0, 0, 0);
        if (label) {
            label->setParent(celula);
            cl->addWidget(label);
        }
        box->setParent(celula);
        box->setWordWrap(true);
        box->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        box->setMinimumHeight(22);
        cl->addWidget(box, 1);
        // Under the code, description, bar code and reference.
        gl->addWidget(celula, 4, 0, 2, 2);
        rotulos_.emplace_back("Aplicação / Observações gerais:", celula);
    }
    form->addRow(grade);
    // Placed beside the similar products' caption below.
    lblEstatisticas = new QLabel("Tecle CTRL-F12 para Visualizar as Estatísticas do Produto", pnlDetalhe);
    lblEstatisticas->setObjectName("lblEstatisticas");

    // Grid pop-up: products with stock only.
    auto* menu = new QMenu(DBGrid1);
    mnuExibirApenasProdutosComEstoque = menu->addAction("Exibir apenas produtos com estoque");
    mnuExibirApenasProdutosComEstoque->setCheckable(true);
    connect(mnuExibirApenasProdutosComEstoque, &QAction::triggered, this,
            [this] { ui::CallHandler([this] { AlternarApenasComEstoque(); }); });
    // The side actions, on the pop-up menus of both grids; their keys are
    // handled by the dialog itself.
    auto acoesLaterais = [this](QMenu* m, QAction*& auditoria, QAction*& estoque, QAction*& fotos) {
        auditoria = m->addAction("Auditoria");
        estoque = m->addAction("Consultar estoque das lojas");
        estoque->setShortcut(QKeySequence(Qt::ALT | Qt::Key_E));
        fotos = m->addAction("Atualizar Fotos");
        fotos->setShortcut(QKeySequence(Qt::Key_F10));
        connect(auditoria, &QAction::triggered, this, [this] { ui::CallHandler([this] { Auditoria(); }); });
        connect(estoque, &QAction::triggered, this, [this] { ui::CallHandler([this] { ConsultarEstoqueLojas(); }); });
        connect(fotos, &QAction::triggered, this, [this] { ui::CallHandler([this] { AtualizarFotos(); }); });
        // The entries are enabled or disabled just before a menu opens, which saves following each
        // change of the result and of the active grid.
        connect(m, &QMenu::aboutToShow, this, [this] { AtualizarMenus(); });
    };
    menu->addSeparator();
    acoesLaterais(menu, mnuAuditoria, mnuConsultarEstoqueLojas, mnuAtualizarFotos);
    mnuAuditoria->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(DBGrid1->viewport()->mapToGlobal(p)); });

    // Stock must exceed 0.0001 to pass, so a floating-point residue counts as none: 0.00005 -
    // 0.0001 is negative and the row is dropped, while 0.5 stays. The filter has no effect until
    // AlternarApenasComEstoque switches Filtered on.
    Query1().OnFilterRecord = [](db::TDataSet& ds, bool& accept) {
        accept = ds.FieldByName("NESTOQATUAL").AsFloat() - 0.0001 > 0;
    };
    // Marks the statement so it can be recognised on the server.
    Query1().BeforeOpen = [](db::TDataSet& ds) {
        auto& q = static_cast<db::TIBQuery&>(ds);
        const std::string sql = q.SQLText();
        // Searching with rfind from position 0 looks at the start of the text alone. A statement
        // that already begins with the marker is left as it is, so opening it again does not add a
        // second one.
        if (sql.rfind(kMarcaSqlPesquisaProduto, 0) != 0) q.SetSQLText(kMarcaSqlPesquisaProduto + sql);
    };
    Query1().AfterOpen = [this](db::TDataSet&) {
        DefinirFormatos();
        // Taken once per opening, so that the rows of one result measure the age of their price
        // against the same moment in LinhaProduto.
        agora_ = rtl::Now();
    };
    Query1().AfterClose = [](db::TDataSet& ds) {
        // Closing the result ends the dialog's transaction (and its projection rows).
        db::Transaction* t = static_cast<db::TIBQuery&>(ds).GetTransaction();
        if (t && t->InTransaction()) t->Rollback();
    };

    btnAjuda->OnClick = [](TqvButton&) {
        ui::ShowMessageBox(LegendaCoresPesquisaProduto(), ui::ApplicationTitle(), ui::MsgIcon::None, ui::mbOk);
    };
    auto basePesquisar = btnPesquisar->OnClick;
    // Wraps the base's click handler: the similar products of the old result go first, then the
    // base handler runs, and the text of field 2 is cleared last, when the search has already used
    // it.
    btnPesquisar->OnClick = [this, basePesquisar](TqvButton& b) {
        EsvaziarSemelhantes();
        if (basePesquisar) basePesquisar(b);
        // Ready for the next scan.
        if (cboCampo->currentIndex() == 2) edtWhat->SetText("");
    };

    // Similar products.
    semelhantes_ = std::make_unique<db::TClientDataSet>("cdsSemelhantes");
    {
        db::TClientDataSet& c = *semelhantes_;
        c.AddField("pai", db::ftString, 14);
        c.AddField("filho", db::ftString, 14);
        c.AddField("filho_matriz", db::ftString, 14);
        c.AddField("areferencia", db::ftString, 32);
        c.AddField("adescricao", db::ftString, 45);
        for (const char* f : {"nprecovenda", "nipi_venda", "vr_ipi", "nprecovenda_ipi", "nestoqatual"})
            c.AddField(f, db::ftFloat);
        c.AddField("fabricante", db::ftString, 45);
        c.AddField("unidade", db::ftString, 6);
        c.AddField("marca", db::ftString, 60);
        c.AddField("qtde_solicitada", db::ftFloat);
        c.AddField("acodbarras", db::ftString, 14);
        c.AddField("aobservacao", db::ftMemo);
        c.AddField("tipoproduto", db::ftString, 1);
        c.AddField("alocalizacao", db::ftString, 20);
        c.AddField("e_tabela", db::ftString, 1);
        c.AddField("product_id", db::ftString, 36);
        c.AddField("media", db::ftFloat);
        c.AddField("qtde_ag_chegada", db::ftFloat);
        c.AddField("dias_limite_venda_prod_desat", db::ftInteger);
        c.AddField("ordem_estoque", db::ftFloat);  // minus the stock: the list reads from the largest down
        // The fields have to be defined before this call, which creates the in-memory table from
        // them and opens it empty.
        c.CreateDataSet();
    }
    gridSemelhantes_ = std::make_unique<ui::TDBGridModel>();
    gridSemelhantes_->SetColumns({{"FILHO", "Código", 10, true, TColumnAlignment::Default, ""},
                                  {"AREFERENCIA", "Referência", 14, true, TColumnAlignment::Default, ""},
                                  {"ADESCRICAO", "Descrição", 40, true, TColumnAlignment::Default, ""},
                                  {"NESTOQATUAL", "Estoq. Disp.", 11, true, TColumnAlignment::Default, ""},
                                  {"MEDIA", "Méd 4m", 8, true, TColumnAlignment::Default, ""},
                                  {"QTDE_AG_CHEGADA", "Ag. Cheg", 8, true, TColumnAlignment::Default, ""},
                                  {"UNIDADE", "UN", 4, true, TColumnAlignment::Default, ""},
                                  {"NPRECOVENDA", "Preço Venda", 12, true, TColumnAlignment::Right, ",0.00"},
                                  {"NIPI_VENDA", "%IPI", 6, true, TColumnAlignment::Default, ""},
                                  {"VR_IPI", "Vr. IPI", 8, true, TColumnAlignment::Right, ",0.00"},
                                  {"NPRECOVENDA_IPI", "Pr Vda + IPI", 12, true, TColumnAlignment::Right, ",0.00"},
                                  {"MARCA", "Marca", 20, true, TColumnAlignment::Default, ""},
                                  {"FABRICANTE", "Fabricante", 25, true, TColumnAlignment::Default, ""},
                                  {"ALOCALIZACAO", "Localização", 12, true, TColumnAlignment::Default, ""},
                                  {"QTDE_SOLICITADA", "Qtde Solicitada", 14, true, TColumnAlignment::Default, ""}});
    gridSemelhantes_->SetDataSet(semelhantes_.get());
    auto* pnlSemelhantes = new QWidget(pnlConteudo);
    auto* linhaSemelhantes = new QHBoxLayout();
    linhaSemelhantes->setContentsMargins(0, 0, 0, 0);
    auto* sl = new QVBoxLayout(pnlSemelhantes);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(1);
    {
        auto* legendas = new QHBoxLayout();
        legendas->setContentsMargins(0, 0, 0, 0);
        legendas->addWidget(new QLabel("(Alt+S) selecionar os semelhantes", pnlSemelhantes));
        legendas->addStretch(1);
        lblEstatisticas->setParent(pnlSemelhantes);
        legendas->addWidget(lblEstatisticas);
        sl->addLayout(legendas);
    }
    dbgSemelhantes = new QTableView(pnlSemelhantes);
    dbgSemelhantes->setObjectName("dbgSemelhantes");
    dbgSemelhantes->setModel(gridSemelhantes_.get());
    dbgSemelhantes->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgSemelhantes->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgSemelhantes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgSemelhantes->verticalHeader()->setDefaultSectionSize(20);
    dbgSemelhantes->horizontalHeader()->setSectionsMovable(true);
    dbgSemelhantes->setMaximumHeight(80);
    // The similar products keep their column layout in a file of their own.
    CarregarLayoutGrade(*gridSemelhantes_, ArquivoLayoutSemelhantes());
    // Through this filter, and the same one on DBGrid1 below, eventFilter sees the focus arrive
    // and tells EntrarGrade which grid is in charge.
    dbgSemelhantes->installEventFilter(this);
    sl->addWidget(dbgSemelhantes);
    {
        auto* menuSemelhantes = new QMenu(dbgSemelhantes);
        acoesLaterais(menuSemelhantes, mnuAuditoriaSemelhantes, mnuConsultarEstoqueLojasSemelhantes,
                      mnuAtualizarFotosSemelhantes);
        dbgSemelhantes->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(dbgSemelhantes, &QWidget::customContextMenuRequested, this, [this, menuSemelhantes](const QPoint& p) {
            menuSemelhantes->popup(dbgSemelhantes->viewport()->mapToGlobal(p));
        });
    }
    fmeThumbnails = new TfmeProductThumbnailsView(ConfigLocal(), pnlConteudo);
    fmeThumbnails->OnClicarFoto = [this](int foto) { ui::CallHandler([this, foto] { VisualizarFotos(foto); }); };
    {
        auto* menuFotos = new QMenu(fmeThumbnails);
        QAction* limpar = menuFotos->addAction("Limpar cache");
        connect(limpar, &QAction::triggered, this, [this] { ui::CallHandler([this] { LimparCacheFotos(); }); });
        fmeThumbnails->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(fmeThumbnails, &QWidget::customContextMenuRequested, this,
                [this, menuFotos](const QPoint& p) { menuFotos->popup(fmeThumbnails->mapToGlobal(p)); });
    }
    {
        // The similar products over the product's details, the photos beside both.
        auto* vl = static_cast<QVBoxLayout*>(pnlConteudo->layout());
        auto* esquerda = new QVBoxLayout();
        esquerda->setContentsMargins(0, 0, 0, 0);
        esquerda->addWidget(pnlSemelhantes);
        // The panel leaves the old layout before entering the new one, and the position of DBGrid1
        // is looked up after that, when the removal has already shifted the indexes.
        vl->removeWidget(pnlDetalhe);
        esquerda->addWidget(pnlDetalhe);
        linhaSemelhantes->addLayout(esquerda, 1);
        linhaSemelhantes->addWidget(fmeThumbnails, 0, Qt::AlignTop);
        vl->insertLayout(vl->indexOf(DBGrid1) + 1, linhaSemelhantes);
    }
    tmrLoadImages = new QTimer(this);
    // At least 200 ms whatever is configured: a stored 50 gives 200, a stored 1000 stays 1000, and
    // a missing key gives 500. The wait keeps fast cursor moves from loading photos for the rows
    // passed over.
    tmrLoadImages->setInterval(
        std::max(200, ConfigLocal().ReadInteger("Miscelaneas.TempoCarregamentoFotosPesquisaProdutos", 500)));
    connect(tmrLoadImages, &QTimer::timeout, this, [this] { ui::CallHandler([this] { CarregarImagens(); }); });
    // While the result grid is in charge, the photos belong to its row, so row changes in this
    // list, such as those caused by filling it, must not reset them.
    connect(gridSemelhantes_.get(), &ui::TDBGridModel::currentRowChanged, this, [this](int) {
        if (gradeSemelhantesAtiva_) {
            fmeThumbnails->Limpar();
            tmrLoadImages->start();
        }
    });
    // A double click on a row counts as Ok; with an empty list it does nothing.
    connect(dbgSemelhantes, &QTableView::doubleClicked, this, [this](const QModelIndex&) {
        if (!semelhantes_->IsEmpty()) SetModalResult(ui::mrOk);
    });
    connect(dbgSemelhantes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                // An invalid index means there is no current row, and it is not passed on to the
                // model.
                if (now.isValid()) gridSemelhantes_->SetCurrentRow(now.row());
            });
    DBGrid1->installEventFilter(this);
    // This timer repeats each second until stopped: by CarregarSemelhantes after a load or an
    // error, or by the next cursor move. The delay keeps quick scrolling from querying the similar
    // products of each row passed.
    tmrCarregarSemelhantes = new QTimer(this);
    tmrCarregarSemelhantes->setInterval(1000);
    connect(tmrCarregarSemelhantes, &QTimer::timeout, this, [this] { CarregarSemelhantes(); });
    // The list is emptied before the cursor moves, so that the old product's similar items are not
    // left beside the new row while the timer waits.
    Query1().BeforeScroll = [this](db::TDataSet&) {
        tmrCarregarSemelhantes->stop();
        EsvaziarSemelhantes();
    };
    Query1().AfterScroll = [this](db::TDataSet&) {
        // Starting a QTimer that already runs begins its interval again, so the load waits until
        // the cursor has rested for the full time.
        tmrCarregarSemelhantes->start();
        fmeThumbnails->Limpar();
        // With the similar products in charge, the photos follow that grid, whose own row handler
        // starts this timer.
        if (!gradeSemelhantesAtiva_) tmrLoadImages->start();
    };

    // Works on rotulos_, so it has to come after the detail cells have been created.
    ConfigurarExibicaoPrecos();
    chkIncluirReferenciasAdicionais->setChecked(ConfigLocal().ReadBool("Miscelaneas.PesquisarRefAdicDefault", false));
    // ConfigurarCampo enables it for field 3. The check mark read from the settings is kept while
    // the box is disabled.
    chkIncluirReferenciasAdicionais->setEnabled(false);
    cboCampo->setCurrentIndex(1);
}

TfrmDlgPesquisaProduto::~TfrmDlgPesquisaProduto() {
    // The similar products' layout as the user left it (the base keeps the result grid's).
    if (larguraSemelhantes_) {
        // An exception must not leave a destructor, so a failed save is given up and the rest of
        // the shutdown still runs. larguraSemelhantes_ is set at the first show, so a dialog that
        // was not shown does not overwrite the stored layout.
        try {
            SalvarLayoutGrade(*gridSemelhantes_, *dbgSemelhantes, ArquivoLayoutSemelhantes());
        } catch (...) {
        }
    }
    // The base closes the result after this part of the dialog is gone.
    tmrCarregarSemelhantes->stop();
    tmrLoadImages->stop();
    // Some of these handlers use timers and members that no longer exist when the base closes the
    // query, so they are detached. AfterClose is set again, without captures, because the
    // transaction still has to be rolled back at that point.
    Query1().BeforeScroll = nullptr;
    Query1().AfterScroll = nullptr;
    Query1().BeforeOpen = nullptr;
    Query1().AfterOpen = nullptr;
    Query1().OnFilterRecord = nullptr;
    Query1().AfterClose = [](db::TDataSet& ds) {
        db::Transaction* t = static_cast<db::TIBQuery&>(ds).GetTransaction();
        if (t && t->InTransaction()) t->Rollback();
    };
}

std::string TfrmDlgPesquisaProduto::ArquivoLayoutSemelhantes() const {
    return ArquivoLayoutNaPasta(objectName().toStdString() + "Semelhantes");
}

void TfrmDlgPesquisaProduto::MontarSQL() {
    // Conditions left from the previous search are removed first, or they would still narrow this
    // one.
    Query1().WhereList.Clear();
    TFiltroPesquisaProduto f;
    f.opcoes = Opcoes;
    f.campo = cboCampo->currentIndex();
    f.texto = edtWhat->Text();
    f.incluirReferenciasAdicionais = chkIncluirReferenciasAdicionais->isChecked();
    f.ocultarSemEstoque = chkOcultarSemEstoque->isChecked();
    f.aplicacao = edtAplicacao->Text();
    f.codCliente = ambiente_.codCliente;
    f.permiteEmissaoRomaneio = ambiente_.permiteEmissaoRomaneio;
    TClausulasPesquisa q = SqlPesquisaProduto(f);
    // The order is not part of the filter: it comes from the column the user clicked or from the
    // default that ExecutarPesquisa sets.
    q.orderBy = Ordenacao();
    AplicarClausulas(q);
}

void TfrmDlgPesquisaProduto::ConfigurarCampo() {
    const int campo = cboCampo->currentIndex();
    const TConfigCampoProduto c =
        ConfigCampoProduto(campo, ambiente_.referenciaOuCodigo, ambiente_.usarCodBarras, ambiente_.qtdeDigCodProduto);
    // The general defaults go in first and the digits-only option replaces them where the field
    // asks for it. A maxLength of zero or less leaves the limit of the box as it was.
    edtWhat->SetAcceptChars("");
    edtWhat->SetOptions(ui::kDefaultFilterOptions);
    if (c.apenasDigitos) edtWhat->SetOptions(ui::foNumeric);
    if (c.maxLength > 0) edtWhat->SetMaxLength(c.maxLength);
    chkIncluirReferenciasAdicionais->setEnabled(campo == 3);
}

// Closes the earlier result, makes sure there is an order, then lets the base build and open the
// statement. If that throws, there may be no open result whose closing would end the transaction,
// so it is rolled back here and the exception goes on to the caller.
void TfrmDlgPesquisaProduto::ExecutarPesquisa() {
    brevanto::TqvIBQuery& q = Query1();
    if (q.Active()) q.Close();  // rolls the transaction back (AfterClose)
    db::Transaction* t = q.GetTransaction();
    try {
        // The description is the order until another one has been chosen; an order already set
        // survives a new search.
        if (Ordenacao().empty()) SetOrdenacao("p.adescricao");
        // Builds the statement and opens it.
        TfrmDlgPesquisa::ExecutarPesquisa();
    } catch (...) {
        if (t->InTransaction()) t->Rollback();
        throw;
    }
}

// The base supplies the column's field name, and OrdenacaoColunaProduto turns it into the SQL
// order, which may depend on the options of this search.
std::string TfrmDlgPesquisaProduto::CampoOrdenacao(int coluna) {
    return OrdenacaoColunaProduto(TfrmDlgPesquisa::CampoOrdenacao(coluna), Opcoes);
}

std::string TfrmDlgPesquisaProduto::TextoDetalhe(const std::string& campo, db::TField& f) {
    // The notes take the field's whole text through AsString; the other fields keep the base's
    // formatting.
    if (campo == "AOBSERVACAO") return f.AsString();
    return TfrmDlgPesquisa::TextoDetalhe(campo, f);
}

// A const method can return a writable object here because the dialog just points to the settings.
// The constructor already calls it, so a dialog without settings fails while being built and not
// at its first save.
brevanto::TLocalConfig& TfrmDlgPesquisaProduto::ConfigLocal() const {
    if (!ambiente_.configLocal) throw rtl::Exception("A configuração da estação não foi carregada");
    return *ambiente_.configLocal;
}

void TfrmDlgPesquisaProduto::SalvarUltimaPesquisa() {
    // Field and text are stored together in one string that DecodificarUltimaPesquisa takes apart
    // again, so the two formats have to change together.
    ConfigLocal().WriteString(ChaveUltimaPesquisa(),
                              CodificarUltimaPesquisa(cboCampo->currentIndex(), edtWhat->Text()));
}

// Restores the last field and text. The stored field is a proposal, since
// CampoInicialPesquisaProduto also receives the configured one. If nothing can be decoded, a
// configured field is combined with 1 as the fallback; if the configured index is -1 as well, the
// combo box stays as it is.
void TfrmDlgPesquisaProduto::CarregarUltimaPesquisa() {
    const std::string texto = ConfigLocal().ReadString(ChaveUltimaPesquisa(), "");
    const int configurado = ConfigLocal().IndiceCampoPesquisaProduto();
    auto r = DecodificarUltimaPesquisa(texto);
    {
        // Keeps the change of index from setting off the handlers connected to the combo box, as a
        // choice by the user would.
        QSignalBlocker block(cboCampo);
        if (r) {
            cboCampo->setCurrentIndex(CampoInicialPesquisaProduto(configurado, r->campo));
            edtWhat->SetText(r->valor);
        } else if (configurado != -1) {
            cboCampo->setCurrentIndex(CampoInicialPesquisaProduto(configurado, 1));
        }
    }
    edtWhat->selectAll();
}

void TfrmDlgPesquisaProduto::ExibirTotaisEstoque(int opcoes) {
    // Tests a single bit, since opcoes may combine several flags; without that bit both totals are
    // hidden.
    const bool v = (opcoes & ppExibirTotaisEstoque) != 0;
    for (auto& [rotulo, celula] : rotulos_)
        if (rotulo == "Disp. Total" || rotulo == "Disp Vda") celula->setVisible(v);
}

// Sets the price cells by caption from five switches: the retail prices with IPI share theirs with
// the IPI percentage, while A/B and wholesale have separate ones with and without IPI. A caption
// not named here keeps its state, so "Pr. Varejo AV" and "Pr. Varejo AP" are not touched.
void TfrmDlgPesquisaProduto::ConfigurarExibicaoPrecos() {
    const TVisibilidadePrecos v =
        VisibilidadePrecos(ambiente_.equiparadaIndustria, ambiente_.exibirPrecosAB, ambiente_.podeVerPrecosAB,
                           ambiente_.exibirPrecosAtacado, ambiente_.podeVerPrecosAtacado);
    for (auto& [rotulo, celula] : rotulos_) {
        if (rotulo == "IPI %" || rotulo == "Pr. Vr AV + IPI" || rotulo == "Pr. Vr AP + IPI")
            celula->setVisible(v.ipi);
        else if (rotulo == "Pr. A" || rotulo == "Pr. B")
            celula->setVisible(v.precosAB);
        else if (rotulo == "Pr. A + IPI" || rotulo == "Pr. B + IPI")
            celula->setVisible(v.ipiAB);
        else if (rotulo == "Pr. Atacado AV" || rotulo == "Pr. Atacado AP")
            celula->setVisible(v.atacado);
        else if (rotulo == "Pr. At AV + IPI" || rotulo == "Pr. At AP + IPI")
            celula->setVisible(v.ipiAtacado);
    }
}

// isHidden tells whether the cell itself was hidden; isVisible would also be false for a visible
// cell while the dialog is not on screen. An unknown caption gives false.
bool TfrmDlgPesquisaProduto::DetalheVisivel(const std::string& rotulo) const {
    for (const auto& [r, celula] : rotulos_)
        if (r == rotulo) return !celula->isHidden();
    return false;
}

// Runs after each opening, when the fields of the result exist. FindField returns null for a
// column the statement does not have, and that format is skipped. As an example, MARCA_ID 42 is
// shown as 000042.
void TfrmDlgPesquisaProduto::DefinirFormatos() {
    for (const auto& nome : kFormatoPreco)
        if (db::TField* f = Query1().FindField(nome)) f->SetDisplayFormat(",0.00");
    if (db::TField* f = Query1().FindField("NESTOQATUAL")) f->SetDisplayFormat(",0.####");
    if (db::TField* f = Query1().FindField("MARCA_ID")) f->SetDisplayFormat("000000");
}

TLinhaProduto TfrmDlgPesquisaProduto::LinhaProduto(int linha) const {
    // Read when the row is painted: the rows of a long result come as the grid needs them.
    auto& q = const_cast<TfrmDlgPesquisaProduto*>(this)->Query1();
    // Reads by grid row without relying on the current record. FieldByName, unlike the FindField
    // in DefinirFormatos, insists on the field, so the statement must select the columns named
    // below.
    auto valor = [&q, linha](const char* campo) { return q.PeekValue(linha, q.FieldByName(campo)); };
    // Null and empty both count as 0, so the style rules receive a plain number.
    auto numero = [&valor](const char* campo) {
        const rtl::Variant v = valor(campo);
        return v.IsNull() || v.IsEmpty() ? 0.0 : v.AsDouble();
    };
    auto texto = [&valor](const char* campo) {
        const rtl::Variant v = valor(campo);
        return v.IsNull() || v.IsEmpty() ? std::string() : v.AsString();
    };
    TLinhaProduto l;
    const rtl::Variant dt = valor("DULT_ATLZ_PRECO");
    // Dates count in days, so the difference is an age in days: 10.75 becomes 10 full days.
    // Without a date the member keeps the structure's own default.
    if (!dt.IsNull() && !dt.IsEmpty()) l.diasDesdeAtualizacaoPreco = std::floor(agora_ - dt.AsDateTime());
    const rtl::Variant lim = valor("DIAS_LIMITE_VENDA_PROD_DESAT");
    l.diasLimite = lim.IsNull() || lim.IsEmpty() ? 0 : lim.AsInteger();
    l.estoqueDisponivelVendas = numero("NESTOQATUAL_DISP_VENDAS");
    l.situacaoTributaria = texto("ASITUACAOTRIB");
    l.qtdeAguardandoChegada = numero("QTDE_AG_CHEGADA");
    l.tipoProduto = texto("TIPOPRODUTO");
    l.precoDeTabela = texto("E_TABELA") == "T";
    return l;
}

// Gives the style of one cell to TDelegateProduto. A row outside the grid or a closed query yields
// an empty style, because a repaint can arrive while the result is changing. The blocked-stock
// column is recognised by its field name among the visible columns, so hiding or reordering
// columns does not break the test.
TEstiloCelula TfrmDlgPesquisaProduto::EstiloCelula(int linha, int coluna) const {
    ui::TDBGridModel& m = const_cast<TfrmDlgPesquisaProduto*>(this)->GridModel();
    if (linha < 0 || linha >= m.rowCount() || !const_cast<TfrmDlgPesquisaProduto*>(this)->Query1().Active()) return {};
    const bool bloqueado =
        coluna >= 0 && coluna < m.VisibleColumnCount() && m.VisibleColumn(coluna).fieldName == "NESTOQBLOQ";
    return EstiloCelulaProduto(LinhaProduto(linha), ambiente_.destacarSemEstoque, ambiente_.codCliente, bloqueado);
}

void TfrmDlgPesquisaProduto::ConsultarEstoqueLojas() {
    if (!TemResultado()) {
        ui::ShowMessageBox("Escolha um produto para consultar o estoque das lojas", "Consulta de estoque",
                           ui::MsgIcon::Information, ui::mbOk);
        return;
    }
    // Cannot be null here: TemResultado held above, so DataSetSelecionado returns either the
    // similar products or the main query. The code is called FILHO in the first and ACODPRODUTO in
    // the second, and comparing the pointer tells which name to use.
    db::TDataSet* d = DataSetSelecionado();
    TfrmDlgConEstoqueLojas::Consultar(d->FieldByName(d == semelhantes_.get() ? "FILHO" : "ACODPRODUTO").AsString());
}

void TfrmDlgPesquisaProduto::Auditoria() {
    // The right is tested here because the menus and the keys both lead to this method;
    // AtualizarMenus looks at the rows and not at the rights.
    if (!ambiente_.podeAuditar) throw core::ESecurityError("Acesso negado");
    db::TDataSet* d = DataSetSelecionado();
    if (!d) {
        ui::ShowMessageBox("Escolha um produto para ver a auditoria", "Auditoria do Produto", ui::MsgIcon::Information,
                           ui::mbOk);
        return;
    }
    const std::string codigo = d->FieldByName(d == semelhantes_.get() ? "FILHO" : "ACODPRODUTO").AsString();
    // With no audit function installed, the request ends here without a message.
    if (ambiente_.auditoria) ambiente_.auditoria(codigo, ambiente_.codEmpresa);
}

void TfrmDlgPesquisaProduto::AtualizarMenus() {
    // "Auditoria" and the stores' stock need rows in the result; the photos
    // rows in the active grid.
    const bool resultado = TemResultado();
    // An empty list of similar products disables the photo entries even if the main result has
    // rows, which matches the test in AtualizarFotos.
    const bool ativa = gradeSemelhantesAtiva_ ? !semelhantes_->IsEmpty() : resultado;
    for (QAction* a :
         {mnuAuditoria, mnuConsultarEstoqueLojas, mnuAuditoriaSemelhantes, mnuConsultarEstoqueLojasSemelhantes})
        a->setEnabled(resultado);
    for (QAction* a : {mnuAtualizarFotos, mnuAtualizarFotosSemelhantes}) a->setEnabled(ativa);
}

void TfrmDlgPesquisaProduto::MostrarEstatisticas() {
    db::TDataSet* d = DataSetSelecionado();
    if (!d) {
        ui::ShowMessageBox("Escolha um produto para ver as estatísticas", "Estatísticas do Produto",
                           ui::MsgIcon::Information, ui::mbOk);
        return;
    }
    // Without a factory in the environment, a default-constructed one is passed on.
    TfrmDlgEstatisticaProduto::Mostrar(
        ambiente_.estatisticas ? ambiente_.estatisticas() : TAmbienteEstatisticaProduto{},
        d->FieldByName(d == semelhantes_.get() ? "FILHO" : "ACODPRODUTO").AsString());
}

// Releases the stock index before deleting the rows; CarregarSemelhantes sets it again when the
// new ones are in. Merging the change log afterwards keeps the deleted rows from staying recorded
// as pending changes.
void TfrmDlgPesquisaProduto::EsvaziarSemelhantes() {
    if (semelhantes_->Active() && !semelhantes_->IsEmpty()) {
        semelhantes_->SetIndexFieldNames("");
        semelhantes_->EmptyDataSet();
        semelhantes_->MergeChangeLog();
    }
}

// Loads the similar products of the current row in a session of its own, apart from the dialog's
// transaction, which stays open for the result. The timer calls it directly and not through
// ui::CallHandler, so it has to catch and show its own errors.
void TfrmDlgPesquisaProduto::CarregarSemelhantes() {
    if (!TemResultado()) return;  // the timer keeps running without effect
    try {
        if (!ambiente_.criarSessao) throw rtl::Exception("A conexão com o banco de dados foi encerrada");
        std::shared_ptr<brevanto::IConnectionSession> sessao = ambiente_.criarSessao();
        std::shared_ptr<core::IBundle> opcoes;
        // For codCliente 4 the options stay null; other values send a bundle with the price-list
        // flag set.
        if (ambiente_.codCliente != 4) {
            opcoes = core::TBundle::Create();
            opcoes->SetBoolean("apenas_sai_lista_precos", true);
        }
        {
            // The inner block ends the life of produtos, which works on the session's database and
            // transaction, before that session is committed.
            brevanto::TProdutos produtos(&sessao->Database(), &sessao->Transaction(), false, false);
            produtos.ProjetarItensPedidoCompra(*semelhantes_, Query1().FieldByName("ACODPRODUTO").AsString(), sessao,
                                               opcoes,
                                               ambiente_.empresaProdutos ? ambiente_.empresaProdutos() : std::string());
        }
        if (sessao->Transaction().InTransaction()) sessao->Commit();
        // Without this stop the same list would be loaded again a second later.
        tmrCarregarSemelhantes->stop();
        // Largest stock first.
        db::TClientDataSet& c = *semelhantes_;
        c.DisableControls();
        // The index has to be off while the sort key is written, or a posted row could move under
        // the loop. The stock is stored negated: 5, 20 and 0 become -5, -20 and 0, so the
        // ascending index set after the loop lists 20, 5, 0.
        c.SetIndexFieldNames("");
        for (c.First(); !c.Eof(); c.Next()) {
            c.Edit();
            c.FieldByName("ordem_estoque").SetAsFloat(-c.FieldByName("nestoqatual").AsFloat());
            c.Post();
        }
        c.MergeChangeLog();
        c.SetIndexFieldNames("ordem_estoque");
        c.First();
        c.EnableControls();
    } catch (const std::exception& e) {
        // Reported once: the next move of the cursor tries again.
        tmrCarregarSemelhantes->stop();
        core::GetLogger()->Warn(std::string("Produtos semelhantes: ") + e.what());
        ui::ShowExceptionBox(e);
    }
}

// Changes to the other grid if that one has rows; otherwise the focus stays where it is.
// EntrarGrade is called besides setFocus so that the state changes even when Qt sends no focus
// event at once, as in a window that is not active.
void TfrmDlgPesquisaProduto::MudarDeGrid() {
    tmrLoadImages->start();
    if (!gradeSemelhantesAtiva_) {
        if (semelhantes_->Active() && !semelhantes_->IsEmpty()) {
            dbgSemelhantes->setFocus();
            EntrarGrade(true);
        }
    } else if (TemResultado()) {
        DBGrid1->setFocus();
        EntrarGrade(false);
    }
}

brevanto::TProductImageData TfrmDlgPesquisaProduto::DadosImagem() {
    brevanto::TProductImageData d;
    db::TDataSet* ds = DataSetSelecionado();
    // When the similar products are in charge but empty, DataSetSelecionado falls back to the main
    // result. That row is not the one in charge, so an empty structure goes back, and callers
    // recognise it by its empty codigo.
    if (!ds || (gradeSemelhantesAtiva_ && ds != semelhantes_.get())) return d;
    const bool semelhante = ds == semelhantes_.get();
    d.codigo = ds->FieldByName(semelhante ? "FILHO" : "ACODPRODUTO").AsString();
    d.descricao = ds->FieldByName("ADESCRICAO").AsString();
    d.referencia = ds->FieldByName("AREFERENCIA").AsString();
    d.codigoBarras = ds->FieldByName("ACODBARRAS").AsString();
    d.preco = ds->FieldByName("NPRECOVENDA").AsFloat();
    d.aplicacao = ds->FieldByName("AOBSERVACAO").AsString();
    d.codIdentServidorFotos = ambiente_.codIdentServidorFotos;
    d.productId = ds->FieldByName("PRODUCT_ID").AsString();
    return d;
}

void TfrmDlgPesquisaProduto::CarregarImagens() {
    if (!ambiente_.usaFotosServidorWms) return;
    // The timer would repeat, so it is stopped by hand; the next cursor move starts it again.
    tmrLoadImages->stop();
    fmeThumbnails->Limpar();
    const brevanto::TProductImageData d = DadosImagem();
    if (!d.codigo.empty()) fmeThumbnails->CarregarFotos(d, ambiente_.temIntegracaoWms && ambiente_.usaFotosServidorWms);
}

void TfrmDlgPesquisaProduto::VisualizarFotos(int foto) {
    const brevanto::TProductImageData d = DadosImagem();
    // A code made of blanks counts as none, so the viewer is not opened without a product.
    if (rtl::Trim(d.codigo).empty()) throw core::ERecNotFoundError("Informe um item válido e tente novamente");
    TfrmDlgProductImageView::Mostrar(ambiente_.fotos, d, foto);
}

// Loads nothing itself: it starts the timer, and CarregarImagens then works on whatever row is
// current when the interval ends.
void TfrmDlgPesquisaProduto::AtualizarFotos() {
    const bool temLinhas = gradeSemelhantesAtiva_ ? !semelhantes_->IsEmpty() : TemResultado();
    if (temLinhas) tmrLoadImages->start();
}

void TfrmDlgPesquisaProduto::LimparCacheFotos() {
    if (!ambiente_.usaFotosServidorWms) return;
    fmeThumbnails->LimparCache(DadosImagem(), ambiente_.temEndPointWms);
}

// The single place where gradeSemelhantesAtiva_ changes, so the flag and the colours of the two
// grids stay in step. Entering the similar products makes Ok the default, so Enter takes the row;
// eventFilter removes that default when the focus leaves them.
void TfrmDlgPesquisaProduto::EntrarGrade(bool semelhantes) {
    gradeSemelhantesAtiva_ = semelhantes;
    const char* ativa =
        "QTableView { background-color: white; } QHeaderView::section { color: white; "
        "background-color: rgb(0, 134, 198); }";
    const char* inativa = "QTableView { background-color: rgb(221, 221, 221); }";
    dbgSemelhantes->setStyleSheet(semelhantes ? ativa : inativa);
    DBGrid1->setStyleSheet(semelhantes ? inativa : ativa);
    if (semelhantes) {
        btnOk->SetDefault(true);
        btnPesquisar->SetDefault(false);
    }
}

// Just observes the focus: the event goes on to the base in each case, so the grids still receive
// it unless the base holds it back.
bool TfrmDlgPesquisaProduto::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == dbgSemelhantes)
            EntrarGrade(true);
        else if (watched == DBGrid1)
            EntrarGrade(false);
    } else if (watched == dbgSemelhantes && event->type() == QEvent::FocusOut) {
        btnOk->SetDefault(false);
    }
    return TfrmDlgPesquisa::eventFilter(watched, event);
}

void TfrmDlgPesquisaProduto::AlternarApenasComEstoque() {
    // The mark is taken from the opposite of the present filter state and not from Qt's own
    // toggle, so the two cannot drift apart. With Filtered false the entry becomes checked and the
    // next line switches the filter on.
    mnuExibirApenasProdutosComEstoque->setChecked(!Query1().Filtered());
    Query1().SetFiltered(mnuExibirApenasProdutosComEstoque->isChecked());
    DBGrid1->viewport()->update();
}

namespace {
// Ctrl+F11 anywhere; Ctrl+Shift+A, the result grid's menu entry, in that grid.
bool TeclaAuditoria(const QKeyEvent& key, bool naGrade) {
    // The mask drops other modifier bits, such as the one for the numeric keypad, which would
    // otherwise spoil the comparisons by equality.
    const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    return (mods == Qt::ControlModifier && key.key() == Qt::Key_F11) ||
           (naGrade && mods == (Qt::ControlModifier | Qt::ShiftModifier) && key.key() == Qt::Key_A);
}
}  // namespace

bool TfrmDlgPesquisaProduto::FormOwnsKey(const QKeyEvent& key) const {
    // Uses the same test as FormKeyDown, focus included, so that a key claimed here is also one
    // that is handled there.
    return TeclaAuditoria(key, DBGrid1->hasFocus()) || TfrmDlgPesquisa::FormOwnsKey(key);
}

bool TfrmDlgPesquisaProduto::FormKeyDown(QKeyEvent& key) {
    const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // The function keys have consecutive codes, so the distance from F2 is the field index: F2
    // gives 0, F5 gives 3 and F9 gives 7. Pesquisar becomes the default so that Enter then
    // searches in the new field.
    if (mods == Qt::NoModifier && key.key() >= Qt::Key_F2 && key.key() <= Qt::Key_F9) {
        cboCampo->setCurrentIndex(key.key() - Qt::Key_F2);
        btnPesquisar->SetDefault(true);
        btnOk->SetDefault(false);
        return true;
    }
    if (mods == Qt::AltModifier && key.key() == Qt::Key_A) {
        if (edtAplicacao->hasFocus())
            edtWhat->setFocus();
        else
            edtAplicacao->setFocus();
        return true;
    }
    if (mods == Qt::AltModifier && key.key() == Qt::Key_S) {
        MudarDeGrid();
        return true;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key.key() == Qt::Key_F) {
        ui::CallHandler([this] { VisualizarFotos(1); });
        return true;
    }
    if (mods == Qt::NoModifier && key.key() == Qt::Key_F10) {
        ui::CallHandler([this] { AtualizarFotos(); });
        return true;
    }
    // Unlike most keys here, this one needs the focus in a grid; elsewhere it falls through to the
    // base.
    if (mods == Qt::ControlModifier && key.key() == Qt::Key_F12 &&
        (DBGrid1->hasFocus() || dbgSemelhantes->hasFocus())) {
        ui::CallHandler([this] { MostrarEstatisticas(); });
        return true;
    }
    if (mods == Qt::AltModifier && key.key() == Qt::Key_E) {
        ui::CallHandler([this] { ConsultarEstoqueLojas(); });
        return true;
    }
    if (TeclaAuditoria(key, DBGrid1->hasFocus())) {
        ui::CallHandler([this] { Auditoria(); });
        return true;
    }
    if (edtAplicacao->hasFocus() && (key.key() == Qt::Key_PageUp || key.key() == Qt::Key_PageDown ||
                                     key.key() == Qt::Key_Up || key.key() == Qt::Key_Down)) {
        // The same moves as from the search box.
        edtWhat->setFocus();
        return TfrmDlgPesquisa::FormKeyDown(key);
    }
    return TfrmDlgPesquisa::FormKeyDown(key);
}

void TfrmDlgPesquisaProduto::showEvent(QShowEvent* event) {
    TfrmDlgPesquisa::showEvent(event);
    if (!primeiraExibicao_) return;
    // The rest belongs to the first show. Repeated on a later one, it would put the stored widths
    // back over those the user has set and open the tip again.
    primeiraExibicao_ = false;
    AplicarLargurasGrade(*gridSemelhantes_, *dbgSemelhantes);
    // Tells the destructor that the widths have been applied and may be saved.
    larguraSemelhantes_ = true;
    // Pesquisar sets Opcoes after construction, so the constructor could not apply it yet.
    ExibirTotaisEstoque(Opcoes);
    cboCampo->setToolTip(QString::fromStdString(LegendaTeclasPesquisaProduto()));
    QToolTip::showText(cboCampo->mapToGlobal(QPoint(2, 2)), cboCampo->toolTip(), cboCampo);
}

// The one answer to which row the user means. The similar products count while they are in charge,
// open and not empty; otherwise it is the main result, or null when that has no row. The dialog
// keeps ownership, so the pointer must not be used after it is gone.
db::TDataSet* TfrmDlgPesquisaProduto::DataSetSelecionado() {
    if (gradeSemelhantesAtiva_ && semelhantes_->Active() && !semelhantes_->IsEmpty()) return semelhantes_.get();
    return TemResultado() ? &Query1() : nullptr;
}

// Needs a selected row: the pointer is dereferenced without a test, and Pesquisar checks it before
// calling. The code has a different field name in each dataset, while the other values are read
// under the same names from both.
void TfrmDlgPesquisaProduto::PreencherResultado(core::IBundle& r) {
    db::TDataSet& q = *DataSetSelecionado();
    const bool semelhante = &q == semelhantes_.get();
    const std::string codigo = q.FieldByName(semelhante ? "FILHO" : "ACODPRODUTO").AsString();
    const std::string referencia = q.FieldByName("AREFERENCIA").AsString();
    const std::string barras = q.FieldByName("ACODBARRAS").AsString();
    r.SetString("ident", IdentificadorProduto(ambiente_.referenciaOuCodigo, ambiente_.usarCodBarras, codigo, referencia,
                                              barras));
    r.SetString("codigo", codigo);
    r.SetString("referencia", referencia);
    r.SetString("codigo_barras", barras);
    r.SetString("descricao", q.FieldByName("ADESCRICAO").AsString());
    r.SetFloat("estoque", q.FieldByName("NESTOQATUAL").AsFloat());
    r.SetFloat("preco", q.FieldByName("NPRECOVENDA").AsFloat());
    r.SetString("localizacao", q.FieldByName("ALOCALIZACAO").AsString());
}

bool TfrmDlgPesquisaProduto::Pesquisar(std::shared_ptr<core::IBundle>& resultado, int opcoes) {
    return Pesquisar(TAmbientePesquisaProduto::Padrao(), resultado, opcoes);
}

bool TfrmDlgPesquisaProduto::Pesquisar(const TAmbientePesquisaProduto& ambiente,
                                       std::shared_ptr<core::IBundle>& resultado, int opcoes) {
    resultado = core::TBundle::Create();
    TfrmDlgPesquisaProduto dlg(ambiente);
    // The search uses the options as adjusted for the user and the customer code, while the check
    // box and the identifier validation below go by the caller's own opcoes.
    dlg.Opcoes = OpcoesEfetivasPesquisaProduto(opcoes, dlg.ambiente_.supervisor, dlg.ambiente_.codCliente);
    if (opcoes & ppOcultarSemEstoque) {
        dlg.chkOcultarSemEstoque->setVisible(true);
        dlg.chkOcultarSemEstoque->setChecked(dlg.ConfigLocal().ReadBool("Miscelaneas.OcultarEstoqueZero", false));
    }
    // Ok without a selected row counts as a cancelled search, which also keeps PreencherResultado
    // from dereferencing null.
    const bool ok = ui::ExecDialog(dlg) == ui::mrOk && dlg.DataSetSelecionado();
    if (ok) {
        dlg.PreencherResultado(*resultado);
        // Has to follow PreencherResultado, because it works on the reference and bar code read
        // back from the bundle.
        ValidarIdentificadorProduto(opcoes, dlg.ambiente_.referenciaOuCodigo, dlg.ambiente_.usarCodBarras,
                                    resultado->GetString("referencia"), resultado->GetString("codigo_barras"));
    }
    // The state of the box is remembered after Ok and after a cancel alike, but just when the
    // caller asked for the box; otherwise its hidden, unchecked state would replace the user's
    // setting.
    if (opcoes & ppOcultarSemEstoque)
        dlg.ConfigLocal().WriteBool("Miscelaneas.OcultarEstoqueZero", dlg.chkOcultarSemEstoque->isChecked());
    return ok;
}

}  // namespace forms
