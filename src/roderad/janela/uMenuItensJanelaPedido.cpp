// TMenuItensJanelaPedido: the order window's item-grid menu.
#include "uMenuItensJanelaPedido.h"

#include <QAction>
#include <QMenu>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "brevanto/dmConnection.h"
#include "brevanto/uExceptionsApp.h"
#include "db/ClientDataSet.h"
#include "db/Firebird.h"
#include "fmDlgObterNumOrcamento.h"
#include "fmDlgRoderadParticipantes.h"
#include "fmPedidoAuxiliares.h"
#include "fmPedidoControles.h"
#include "forms/fmDlgExportarGrade.h"
#include "forms/mxDCDBGridExport.h"
#include "frItensPedido.h"
#include "roderad/pedido/uCabecalhoPedido.h"
#include "roderad/pedido/uCarregarItensOrcamento.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uFormulariosPedido.h"
#include "roderad/pedido/uItensEmLotePedido.h"
#include "rtl/DateTime.h"
#include "rtl/StrUtils.h"
#include "uAmbienteJanelaPedido.h"
#include "ui/DBGridModel.h"
#include "ui/DialogService.h"
#include "ui/StatusWindow.h"
#include "ui/dmImageLists.h"

namespace roderad {

using namespace tela_pedido;

// The window, its controls, the editor and the surroundings are held by reference, so they must
// outlive this object; only the two callbacks are moved in and owned. itens_ stays null here, and
// the other methods that touch the grid rely on Criar having set it.
TMenuItensJanelaPedido::TMenuItensJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor,
                                               const TAmbienteJanelaPedido& ambiente, TServicos servicos)
    : janela_(janela), c_(controles), editor_(editor), ambiente_(ambiente), servicos_(std::move(servicos)) {}

// Runs before Atualizar and before any entry: it stores the grid in itens_ and fills the action
// pointers of c_, which Atualizar uses without a null check. The menu is a child of the grid and
// is deleted with it.
void TMenuItensJanelaPedido::Criar(TfmeItensPedido& itens) {
    itens_ = &itens;
    c_.mnuItens = new QMenu(itens_);
    c_.mnuItens->setObjectName("mnuItens");
    // Makes one entry and ties its click to a method. f is captured by value because the parameter
    // is gone by the time the user clicks. The window is the connection's context object, so
    // clicks stop reaching this object once the window is destroyed. The call goes through
    // ui::CallHandler because the methods report refusals and failures by throwing, and an
    // exception must not pass through Qt's signal code.
    auto item = [this](const char* nome, const char* texto, void (TMenuItensJanelaPedido::*f)()) {
        QAction* a = NovaAcao(c_.mnuItens, nome, texto, &janela_);
        QObject::connect(a, &QAction::triggered, &janela_, [this, f] { ui::CallHandler([&] { (this->*f)(); }); });
        c_.mnuItens->addAction(a);
        return a;
    };
    c_.actCarregarOrcamento = item("actCarregarOrcamento", "Carregar itens de um orçamento",
                                   &TMenuItensJanelaPedido::ExecutarCarregarOrcamento);
    c_.actCopiarParaTodos =
        item("actCopiarParaTodos", "Copiar para todos", &TMenuItensJanelaPedido::ExecutarCopiarParaTodos);
    c_.actParticipantes =
        item("actParticipantes", "Listagem de Roderad Participantes", &TMenuItensJanelaPedido::ExecutarParticipantes);
    c_.mnuItens->addSeparator();
    c_.actExportar = item("actExportar", "Exportar", &TMenuItensJanelaPedido::ExecutarExportar);
    // The list is indexed only when it has icons; with an empty one the entry keeps its text
    // alone.
    if (const auto& icones = IconesPedido(); !icones.empty())
        c_.actExportar->setIcon(icones[ui::TImageLists::ipdExportar]);
    // The state is refreshed before the popup because it also depends on the grid's current
    // column, which can change while the order stays the same.
    QObject::connect(itens_, &TfmeItensPedido::menuSolicitado, &janela_, [this](const QPoint& ponto) {
        servicos_.atualizarAcoes();
        c_.mnuItens->popup(ponto);
    });
}

// alterar covers only whether the order can change; the item count comes from the document and the
// column from the grid. "Exportar" ignores alterar, so a read-only order with items can still be
// exported.
void TMenuItensJanelaPedido::Atualizar(bool alterar) {
    const auto& doc = editor_.Documento();
    c_.actCarregarOrcamento->setEnabled(alterar && !doc.TemItens());
    // "Copiar para todos" shows on the customer's purchase-order column only.
    c_.actCopiarParaTodos->setVisible(rtl::LowerCase(itens_->CampoAtual()) == "num_ped_cpr");
    // Column and order are judged separately: on num_ped_cpr the entry is visible, but greyed
    // while the order is empty or cannot change.
    c_.actCopiarParaTodos->setEnabled(alterar && doc.TemItens());
    c_.actExportar->setEnabled(doc.TemItens());
}

// Checks the order's header first, then asks for the quotation number, reads the quotation and
// lets the editor add its items. An order that fails the checks is refused before the user has to
// type a number.
void TMenuItensJanelaPedido::ExecutarCarregarOrcamento() {
    if (!ambiente_.conexao) return;
    const auto& c = editor_.Documento().Cabecalho();
    // An order without a customer passes only when its type is "P".
    if (!c.CLIENTE_ID && editor_.Formulario().Tipo() != "P")
        throw app::EValidationError("Informe um cliente válido e tente novamente.");
    // No result of these two calls is read, so only an exception thrown by them stops the load.
    ValidarVendedor(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), c.VENDEDOR_ID);
    ValidarCorretor(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), c.CORRETOR_ID);
    std::int32_t numero = 0;
    // A function given in the surroundings replaces the dialog, so the load can run without a
    // screen. Either way false means the user gave up, and numero is used only after true.
    const bool ok = ambiente_.obterNumOrcamento
                        ? ambiente_.obterNumOrcamento(numero)
                        : TfrmDlgObterNumOrcamento::Executar(&ambiente_.conexao->Database(), numero);
    if (!ok) return;
    // Read outside the try: if this fails, the editor has not been touched yet and the window
    // needs no refresh.
    const TOrcamentoCarga orcamento = LerOrcamentoParaCarga(ambiente_.conexao->Database(), numero);
    // A load that fails midway may already have changed the order, so the window is redrawn from
    // the editor before the exception goes on to the click's handler.
    try {
        CarregarItensOrcamento(editor_, orcamento, rtl::Now());
    } catch (...) {
        servicos_.mostrar();
        throw;
    }
    servicos_.mostrar();
}

// Copies the current item's value in the current column to the other items through the editor,
// with a status window open meanwhile.
void TMenuItensJanelaPedido::ExecutarCopiarParaTodos() {
    const std::string campo = itens_->CampoAtual();
    const std::int32_t item = itens_->ItemAtual();
    // The conditions are tested again here because the entry's state dates from the last
    // Atualizar. Item 0 means there is no current item to copy from. A failed test returns
    // silently.
    if (rtl::LowerCase(campo) != "num_ped_cpr" || item == 0 || !editor_.PodeAlterar() ||
        editor_.Documento().SomenteLeitura())
        return;
    ui::IStatusWindow* progresso = ui::ExibirStatus("Processando...");
    // Closes the status window on leaving the method, by return or by exception. It is declared
    // outside the try, so mostrar() runs in both paths while the status window is still open.
    struct TFechar {
        ui::IStatusWindow* janela;
        ~TFechar() { ui::FecharStatus(janela); }
    } fechar{progresso};
    try {
        CopiarValorParaTodos(editor_, item, campo, [progresso](const std::string& texto) {
            if (progresso) progresso->SetMensagem(texto);
        });
    } catch (...) {
        servicos_.mostrar();
        throw;
    }
    servicos_.mostrar();
}

// Deleted rows are skipped, so an order whose unified rows were all deleted gets the same message
// as one that had none. This test comes first: a new document without such rows gets that message
// and not the one asking to save.
void TMenuItensJanelaPedido::ExecutarParticipantes() {
    std::vector<const TPedidoUnificado*> unificados;
    for (const auto& l : editor_.Documento().LinhasUnificados())
        if (!l.Excluida()) unificados.push_back(&l.atual);
    if (unificados.empty()) {
        ui::ShowMessageBox("Este pedido não é um pedido unificado. ", "Roderad Unificados", ui::MsgIcon::Information,
                           ui::mbOk);
        return;
    }
    if (editor_.Estado().FNovoDocumento) {
        ui::ShowMessageBox("Opção indisponível no momente, salve ou finalize o pedido e tente novamente!",
                           "Roderad Unificados", ui::MsgIcon::Information, ui::mbOk);
        return;
    }
    // The dialog receives copies of the rows, so it does not work on the document's own.
    std::vector<TPedidoUnificado> lista;
    for (const TPedidoUnificado* u : unificados) lista.push_back(*u);
    TfrmDlgRoderadParticipantes::Executar(lista);
}

// The data set, the grid model and the exporter are locals, so whatever runs the export must be
// done with them before it returns.
void TMenuItensJanelaPedido::ExecutarExportar() {
    // The grid's columns as it shows them, in a table of their own read by the grid export.
    const TfmeItensPedido::TConteudo conteudo = itens_->Conteudo();
    db::TClientDataSet dados("Items");
    std::vector<ui::TDBGridColumn> colunas;
    for (std::size_t k = 0; k < conteudo.titulos.size(); ++k) {
        // Fields are named by position, C0, C1 and so on, so repeated or empty titles cannot
        // clash; the title goes only to the grid column.
        const std::string campo = "C" + std::to_string(k);
        // As wide as its title or its longest text, in characters.
        int largura = QString::fromStdString(conteudo.titulos[k]).size();
        // QString counts an accented letter once where std::string would count its UTF-8 bytes:
        // "Preço" is 5, not 6. Each row needs a cell for each title, since linha[k] is not
        // checked.
        for (const std::vector<std::string>& linha : conteudo.linhas)
            largura = std::max(largura, static_cast<int>(QString::fromStdString(linha[k]).size()));
        // Each field is text, so the export gets the values as the grid writes them. The field is
        // at least 1 wide, which matters for a column whose title and cells are all empty.
        dados.AddField(campo, db::ftString, std::max(largura, 1));
        colunas.push_back({campo, conteudo.titulos[k], largura, true, ui::TColumnAlignment::Default, ""});
    }
    // The fields must be complete before the data set is created, and the rows can be added only
    // after it.
    dados.CreateDataSet();
    for (const std::vector<std::string>& linha : conteudo.linhas) {
        dados.Append();
        for (std::size_t k = 0; k < linha.size(); ++k) dados.FieldByName("C" + std::to_string(k)).SetAsString(linha[k]);
        dados.Post();
    }
    // Appending leaves the cursor on the last row; the export is handed the data from the first.
    dados.First();
    ui::TDBGridModel grade;
    grade.SetColumns(colunas);
    grade.SetDataSet(&dados);
    forms::TmxDCDBGridExport exportador;
    exportador.SetDBGrid(&grade);
    exportador.DateFormat = "dd/mm/yyyy";
    exportador.TimeFormat = "hh:nn";
    if (ambiente_.exportarGrade)
        ambiente_.exportarGrade(exportador);
    else
        forms::TfrmDlgExportarGrade::Exportar(exportador, "Itens do pedido");
}

}  // namespace roderad
