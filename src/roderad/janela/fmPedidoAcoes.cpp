// TfrmPedido, part: the further buttons (stock across stores, photos,
// customer situation, order information, merging, quotes, copy to all,
// participants, export).
#include "brevanto/dmConnection.h"
#include "db/ClientDataSet.h"
#include "db/Firebird.h"
#include "db/Run.h"

#include "fmPedido.h"
#include "fmPedidoControles.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "brevanto/uExceptionsApp.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uProductImagesIntf.h"
#include "fmDlgAprovarOrcamento.h"
#include "fmDlgCadEnderecos.h"
#include "fmDlgInfoPedidoOS.h"
#include "fmDlgObterNumOrcamento.h"
#include "fmWizard_EscolheRoderad.h"
#include "forms/fmDlgExportarGrade.h"
#include "forms/fmDlgProductImageView.h"
#include "forms/frEstoqueLojas.h"
#include "forms/frProductThumbnailsView.h"
#include "forms/mxDCDBGridExport.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "roderad/uBloqueioPedido.h"
#include "roderad/uCabecalhoPedido.h"
#include "roderad/uCarregarItensOrcamento.h"
#include "roderad/uEditorPedido.h"
#include "roderad/uEntregaPedido.h"
#include "roderad/uFormaPgtoPedido.h"
#include "roderad/uItensEmLotePedido.h"
#include "roderad/uMesclagemJanelaPedido.h"
#include "roderad/uValoresPedido.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uCreditoPedido.h"
#include "uDialogosPedidoQt.h"
#include "ui/DBGridModel.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/KeyPreview.h"
#include "ui/SelectOnEntry.h"
#include "ui/dmImageLists.h"

#include "fmDlgRoderadParticipantes.h"
#include "fmPedidoAuxiliares.h"
#include "frItensPedido.h"
#include "uAcoesItensJanelaPedido.h"
#include "ui/StatusWindow.h"

namespace roderad {

using namespace tela_pedido;

// ---- further buttons ---------------------------------------------------------------------------------

void TfrmPedido::AtualizarAcoes() {
    const auto& doc = editor_->Documento();
    const bool alterar = PodeAlterar() && !doc.SomenteLeitura();
    c_->actInfoPedido->setEnabled(doc.Cabecalho().ID.has_value());
    c_->actMesclar->setEnabled(alterar && MesclagemHabilitada(*editor_));
    c_->actFotos->setEnabled(doc.TemItens() || editor_->Entrada().Campos().produto.has_value());
    c_->actCarregarOrcamento->setEnabled(alterar && !doc.TemItens());
    // "Copiar para todos" shows on the customer's purchase-order column only.
    c_->actCopiarParaTodos->setVisible(rtl::LowerCase(fmeItens_->CampoAtual()) == "num_ped_cpr");
    c_->actCopiarParaTodos->setEnabled(alterar && doc.TemItens());
    c_->actExportar->setEnabled(doc.TemItens());
    c_->actCriticaDescTotal->setEnabled(alterar);
    acoesItens_->Atualizar();
}

std::string TfrmPedido::ProdutoParaConsulta(bool& daGrade, bool linhaSemEntrada) {
    daGrade = fmeItens_->TemFoco() ||
              (linhaSemEntrada && !editor_->Entrada().Campos().produto && fmeItens_->QtdeLinhas() > 0);
    if (!daGrade)
        return editor_->Entrada().Campos().produto ? editor_->Entrada().Campos().produto->codigo : std::string();
    const auto* item = editor_->Documento().LocalizarItem(fmeItens_->ItemAtual());
    return item ? item->atual.PRODUTO_ID : std::string();
}

void TfrmPedido::ExecutarEstoqueLojas() {
    bool daGrade = false;
    const std::string codigo = ProdutoParaConsulta(daGrade, true);
    if (daGrade && codigo.empty()) {
        ui::ShowMessageBox("Não foi selecionado nenhum item para realizar a consulta do estoque nas lojas",
                           "Consultar estoque das lojas", ui::MsgIcon::Information, ui::mbOk);
        return;
    }
    if (codigo.empty()) throw app::EValidationError("Informe um produto válido e tente novamente");
    ConsultarEstoqueLojas(codigo);
}

void TfrmPedido::ConsultarEstoqueLojas(const std::string& codigo) {
    {
        // Showing the page here asks nothing more of it.
        const QSignalBlocker bloqueio(c_->pgcEntrega);
        c_->pgcEntrega->setCurrentWidget(c_->tsEstoqueLojas);
    }
    if (ambiente_.consultarEstoqueLojas) {
        ambiente_.consultarEstoqueLojas(codigo);
        return;
    }
    // The frame (and its model, which asks the other stores) is made on the first query.
    if (!c_->fmeEstoqueLojas) {
        c_->fmeEstoqueLojas =
            new forms::TfmeEstoqueLojas(c_->tsEstoqueLojas, forms::TfmeEstoqueLojas::TDisposicao::Lateral);
        c_->tsEstoqueLojas->layout()->addWidget(c_->fmeEstoqueLojas);
    }
    c_->fmeEstoqueLojas->ConsultarProduto(codigo);
}

void TfrmPedido::ExecutarFotos() {
    bool daGrade = false;
    const std::string codigo = ProdutoParaConsulta(daGrade);
    if (daGrade && codigo.empty()) return;
    if (!daGrade && !editor_->Entrada().Campos().produto)
        throw app::EValidationError("Informe um produto válido e tente novamente");
    const brevanto::TProductImageData d = DadosImagemProduto();
    // The grid item's product no longer found: its fields came back empty.
    if (daGrade && d.codigo.empty()) throw core::ERecNotFoundError("Erro: Produto não encontrado.");
    if (ambiente_.visualizarFotos)
        ambiente_.visualizarFotos(d, 1);
    else
        forms::TfrmDlgProductImageView::Mostrar(d, 1);
}

void TfrmPedido::ExecutarSitCliente() {
    // The limits read by the query are shown even when it ends in a warning or an abort.
    try {
        credito_->ConsultarSituacao();
    } catch (...) {
        MostrarLimites();
        throw;
    }
    MostrarLimites();
}

void TfrmPedido::RestaurarCursorMiniaturas() {
    if (!cursorMiniaturas_) return;
    cursorMiniaturas_ = false;
    QApplication::restoreOverrideCursor();
}

brevanto::TProductImageData TfrmPedido::DadosImagemProduto() {
    brevanto::TProductImageData d;
    d.codIdentServidorFotos = ambiente_.codIdentServidorFotos;
    bool daGrade = false;
    const std::string codigo = ProdutoParaConsulta(daGrade);
    std::optional<TProdutoPedido> produto;
    if (daGrade) {
        if (!codigo.empty() && editor_->Ambiente().produtos) produto = editor_->Ambiente().produtos->Abrir(codigo);
    } else {
        produto = editor_->Entrada().Campos().produto;
    }
    if (!produto) return d;  // every field left empty
    d.codigo = produto->codigo;
    d.descricao = produto->descricao;
    d.referencia = produto->referencia;
    d.codigoBarras = produto->codBarras;
    d.preco = produto->precos[1];
    d.aplicacao = produto->observacao;
    d.productId = produto->productId;
    return d;
}

void TfrmPedido::CarregarMiniaturas(const std::string& productId) {
    RestaurarCursorMiniaturas();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorMiniaturas_ = true;
    struct Restaurar {
        TfrmPedido* janela;
        ~Restaurar() { janela->RestaurarCursorMiniaturas(); }
    } restaurar{this};
    c_->fmeThumbnails->Limpar();
    if (rtl::Trim(productId).empty()) return;
    c_->fmeThumbnails->CarregarFotos(DadosImagemProduto(), editor_->Parametros().usaConferenciaWms);
}

void TfrmPedido::MostrarFotosItem(int foto) {
    const brevanto::TProductImageData d = DadosImagemProduto();
    if (rtl::Trim(d.codigo).empty()) throw app::ERecNotFoundError("Informe um item válido e tente novamente");
    if (ambiente_.visualizarFotos)
        ambiente_.visualizarFotos(d, foto);
    else
        forms::TfrmDlgProductImageView::Mostrar(d, foto);
}

void TfrmPedido::LimparCacheFotos() {
    c_->fmeThumbnails->LimparCache(DadosImagemProduto(), editor_->Parametros().usaConferenciaWms);
}

void TfrmPedido::ExecutarInfoPedido() {
    const auto id = editor_->Documento().Cabecalho().ID;
    if (!id) return;
    if (ambiente_.infoPedido)
        ambiente_.infoPedido(*id);
    else if (ambiente_.conexao)
        TfrmDlgInfoPedidoOS::Exibir(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), false, *id);
}

void TfrmPedido::ExecutarMesclar() {
    if (!ambiente_.conexao) return;
    VerificarMesclagem(*editor_, ambiente_.usuarioSupervisor);
    const auto& c = editor_->Documento().Cabecalho();
    std::vector<std::int32_t> pedidos;
    int tipoPreco = static_cast<int>(TTipoPrecoMesclagem::Media);
    bool ok = false;
    if (ambiente_.escolherPedidosMesclagem) {
        ok = ambiente_.escolherPedidosMesclagem(*c.CLIENTE_ID, c.NOMECLIENTE, pedidos, tipoPreco);
    } else {
        TfrmWizard_EscolheRoderad wizard(*c.CLIENTE_ID, c.NOMECLIENTE, ambiente_.conexao->Database(),
                                         ambiente_.conexao->Transaction(), this);
        ok = ui::ExecDialog(wizard) == QDialog::Accepted;
        for (const TPedidoAUnificar& p : wizard.Selecionados()) pedidos.push_back(p.id);
        tipoPreco = static_cast<int>(wizard.TipoPreco());
    }
    if (!ok || pedidos.empty()) return;
    if (tipoPreco < 0 || tipoPreco > 2) tipoPreco = static_cast<int>(TTipoPrecoMesclagem::Media);
    try {
        MesclarPedidosNoEditor(*editor_, ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), pedidos,
                               static_cast<TTipoPrecoMesclagem>(tipoPreco), rtl::Now());
    } catch (...) {
        Mostrar();
        throw;
    }
    Mostrar();
}

void TfrmPedido::ExecutarCarregarOrcamento() {
    if (!ambiente_.conexao) return;
    const auto& c = editor_->Documento().Cabecalho();
    if (!c.CLIENTE_ID && formulario_->Tipo() != "P")
        throw app::EValidationError("Informe um cliente válido e tente novamente.");
    ValidarVendedor(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), c.VENDEDOR_ID);
    ValidarCorretor(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), c.CORRETOR_ID);
    std::int32_t numero = 0;
    const bool ok = ambiente_.obterNumOrcamento
                        ? ambiente_.obterNumOrcamento(numero)
                        : TfrmDlgObterNumOrcamento::Executar(&ambiente_.conexao->Database(), numero);
    if (!ok) return;
    const TOrcamentoCarga orcamento = LerOrcamentoParaCarga(ambiente_.conexao->Database(), numero);
    try {
        CarregarItensOrcamento(*editor_, orcamento, rtl::Now());
    } catch (...) {
        Mostrar();
        throw;
    }
    Mostrar();
}

void TfrmPedido::ExecutarCopiarParaTodos() {
    const std::string campo = fmeItens_->CampoAtual();
    const std::int32_t item = fmeItens_->ItemAtual();
    if (rtl::LowerCase(campo) != "num_ped_cpr" || item == 0 || !PodeAlterar() || editor_->Documento().SomenteLeitura())
        return;
    ui::IStatusWindow* progresso = ui::ExibirStatus("Processando...");
    struct TFechar {
        ui::IStatusWindow* janela;
        ~TFechar() { ui::FecharStatus(janela); }
    } fechar{progresso};
    try {
        CopiarValorParaTodos(*editor_, item, campo, [progresso](const std::string& texto) {
            if (progresso) progresso->SetMensagem(texto);
        });
    } catch (...) {
        Mostrar();
        throw;
    }
    Mostrar();
}

void TfrmPedido::ExecutarParticipantes() {
    std::vector<const TPedidoUnificado*> unificados;
    for (const auto& l : editor_->Documento().LinhasUnificados())
        if (!l.Excluida()) unificados.push_back(&l.atual);
    if (unificados.empty()) {
        ui::ShowMessageBox("Este pedido não é um pedido unificado. ", "Roderad Unificados", ui::MsgIcon::Information,
                           ui::mbOk);
        return;
    }
    if (editor_->Estado().FNovoDocumento) {
        ui::ShowMessageBox("Opção indisponível no momente, salve ou finalize o pedido e tente novamente!",
                           "Roderad Unificados", ui::MsgIcon::Information, ui::mbOk);
        return;
    }
    std::vector<TPedidoUnificado> lista;
    for (const TPedidoUnificado* u : unificados) lista.push_back(*u);
    TfrmDlgRoderadParticipantes::Executar(lista);
}

void TfrmPedido::ExecutarExportar() {
    // The grid's columns as it shows them, in a table of their own read by the grid export.
    const TfmeItensPedido::TConteudo conteudo = fmeItens_->Conteudo();
    db::TClientDataSet dados("Items");
    std::vector<ui::TDBGridColumn> colunas;
    for (std::size_t k = 0; k < conteudo.titulos.size(); ++k) {
        const std::string campo = "C" + std::to_string(k);
        // As wide as its title or its longest text, in characters.
        int largura = QString::fromStdString(conteudo.titulos[k]).size();
        for (const std::vector<std::string>& linha : conteudo.linhas)
            largura = std::max(largura, static_cast<int>(QString::fromStdString(linha[k]).size()));
        dados.AddField(campo, db::ftString, std::max(largura, 1));
        colunas.push_back({campo, conteudo.titulos[k], largura, true, ui::TColumnAlignment::Default, ""});
    }
    dados.CreateDataSet();
    for (const std::vector<std::string>& linha : conteudo.linhas) {
        dados.Append();
        for (std::size_t k = 0; k < linha.size(); ++k) dados.FieldByName("C" + std::to_string(k)).SetAsString(linha[k]);
        dados.Post();
    }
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
