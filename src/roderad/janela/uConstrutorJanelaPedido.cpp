// TConstrutorJanelaPedido: builds the order window's own controls and applies
// its look.
#include "uConstrutorJanelaPedido.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "brevanto/dmConnection.h"
#include "db/Firebird.h"
#include "fmPedidoAuxiliares.h"
#include "fmPedidoControles.h"
#include "frCondicoesPedido.h"
#include "frGruposPedido.h"
#include "frIntermediadorPedido.h"
#include "frItensPedido.h"
#include "frTotaisPedido.h"
#include "frTransportadoraPedido.h"
#include "roderad/pedido/uCabecalhoPedido.h"
#include "roderad/pedido/uDocumentoPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uEntregaPedido.h"
#include "roderad/pedido/uFormulariosPedido.h"
#include "uAcoesItensJanelaPedido.h"
#include "uAmbienteJanelaPedido.h"
#include "uBarraJanelaPedido.h"
#include "uCabecalhoJanelaPedido.h"
#include "uEntradaJanelaPedido.h"
#include "uEntregaJanelaPedido.h"
#include "uExibicaoJanelaPedido.h"
#include "uFormaPgtoJanelaPedido.h"
#include "uFotosJanelaPedido.h"
#include "uLimitesJanelaPedido.h"
#include "uMenuItensJanelaPedido.h"
#include "uTotaisJanelaPedido.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/LimiteCaixa.h"
#include "ui/SelectOnEntry.h"
#include "ui/dmImageLists.h"

namespace roderad {

using namespace tela_pedido;

TConstrutorJanelaPedido::TConstrutorJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor,
                                                 const TAmbienteJanelaPedido& ambiente, const bool& mostrando,
                                                 TAreas areas, TServicos servicos)
    : janela_(janela),
      c_(controles),
      editor_(editor),
      ambiente_(ambiente),
      mostrando_(mostrando),
      areas_(areas),
      servicos_(std::move(servicos)) {}

QToolBar* TConstrutorJanelaPedido::CriarBarraFerramentas() {
    c_.ToolBar = new QToolBar(&janela_);
    c_.ToolBar->setObjectName("ToolBar");
    auto acao = [this](const char* nome, const char* texto) {
        QAction* a = NovaAcao(c_.ToolBar, nome, texto, &janela_);
        c_.ToolBar->addAction(a);
        return a;
    };
    // An action that runs one of the window's handlers.
    auto acaoDaJanela = [this, &acao](const char* nome, const char* texto, const std::function<void()>& f) {
        QAction* a = acao(nome, texto);
        QObject::connect(a, &QAction::triggered, &janela_, [f] { ui::CallHandler([&] { f(); }); });
        return a;
    };
    // An action that runs one of the tool-bar object's steps.
    auto acaoDaBarra = [this, &acao](const char* nome, const char* texto, void (TBarraJanelaPedido::*f)()) {
        QAction* a = acao(nome, texto);
        TBarraJanelaPedido* barra = &areas_.barra;
        QObject::connect(a, &QAction::triggered, &janela_,
                         [barra, f] { ui::CallHandler([barra, f] { (barra->*f)(); }); });
        return a;
    };
    c_.actNew = acaoDaBarra("actNew", "Novo (F10)", &TBarraJanelaPedido::ExecutarNovo);
    c_.actAbrir = acaoDaBarra("actAbrir", "Abrir (F11)", &TBarraJanelaPedido::ExecutarAbrir);
    c_.actImprimir = acaoDaBarra("actImprimir", "Imprimir (F4)", &TBarraJanelaPedido::Imprimir);
    c_.actFinaliza = acaoDaJanela("actFinaliza", "Finaliza (F8)", servicos_.finalizar);
    c_.actEtiqueta = acaoDaBarra("actEtiqueta", "Etiqueta", &TBarraJanelaPedido::ImprimirEtiqueta);
    areas_.acoesItens.Criar();
    c_.actSitCliente = acaoDaBarra("actSitCliente", "Sit. Cliente", &TBarraJanelaPedido::ExecutarSitCliente);
    c_.actEmail = c_.ToolBar->addAction("E-mail");
    c_.actEmail->setObjectName("actEmail");
    c_.actAprovar = acaoDaBarra("actAprovar", "Aprovar", &TBarraJanelaPedido::ExecutarAprovar);
    c_.actEstoqueLojas = acao("actEstoqueLojas", "Consultar estoque das lojas");
    TFotosJanelaPedido* fotos = &areas_.fotos;
    QObject::connect(c_.actEstoqueLojas, &QAction::triggered, &janela_,
                     [fotos] { ui::CallHandler([fotos] { fotos->ExecutarEstoqueLojas(); }); });
    c_.actEstoqueLojas->setIconText("Est. Lojas");
    c_.actFotos = acao("actFotos", "Visualizar Fotos");
    QObject::connect(c_.actFotos, &QAction::triggered, &janela_,
                     [fotos] { ui::CallHandler([fotos] { fotos->ExecutarFotos(); }); });
    c_.actFotos->setIconText("Fotos");
    c_.actInfoPedido = acaoDaBarra("actInfoPedido", "Informações", &TBarraJanelaPedido::ExecutarInfoPedido);
    c_.actMesclar = acaoDaBarra("actMesclar", "Mesclar", &TBarraJanelaPedido::ExecutarMesclar);
    c_.actMesclar->setEnabled(false);
    QObject::connect(c_.actEmail, &QAction::triggered, &janela_, [this] {
        ui::CallHandler([this] {
            if (ambiente_.enviarEmail) ambiente_.enviarEmail(editor_);
        });
    });
    c_.actCalculadora = acaoDaBarra("actCalculadora", "Calc. (Alt+C)", &TBarraJanelaPedido::ExecutarCalculadora);
    c_.actCancelar = acaoDaJanela("actCancelar", "Cancelar", servicos_.cancelar);
    c_.actFecha = acaoDaJanela("actFecha", "Fechar", servicos_.fechar);
    IconesDaBarra();
    return c_.ToolBar;
}

void TConstrutorJanelaPedido::CriarGradeItens() {
    const TFormularioPedido& formulario = editor_.Formulario();
    {
        TConfigGradeItens grade;
        grade.tipoDocumento = formulario.Tipo();
        grade.ipiVisivel =
            !formulario.Aparencia(ambiente_.config).ipiSempreOculto && editor_.Parametros().equiparadaIndustria;
        grade.personalizacao = ambiente_.config.codCliente;
        c_.fmeItens = new TfmeItensPedido(editor_, grade, &janela_);
    }
    // A change to an item also asks the quote's refusal of an approved quote.
    c_.fmeItens->antesDeAlterar = [this] {
        editor_.Formulario().AntesGravarCabecalho(editor_.Documento().Cabecalho(), editor_.Estado().FFechando);
    };
    TExibicaoJanelaPedido* exibicao = &areas_.exibicao;
    QObject::connect(c_.fmeItens, &TfmeItensPedido::alterado, &janela_, [exibicao] { exibicao->Mostrar(); });
    // Leaving an empty grid lets "Mesclar" be chosen.
    QObject::connect(c_.fmeItens, &TfmeItensPedido::saiu, &janela_, [this] {
        if (!editor_.Documento().TemItens()) c_.actMesclar->setEnabled(true);
    });
    areas_.menuItens.Criar(*c_.fmeItens);
}

QTabWidget* TConstrutorJanelaPedido::CriarPaginas(bool orcamento) {
    c_.pgcEntrega = new QTabWidget(&janela_);
    c_.pgcEntrega->setObjectName("pgcEntrega");
    areas_.entrega.CriarPaginas();
    if (orcamento) {
        c_.btnCondComerc = new QPushButton(QString::fromUtf8("Condições de Comercialização (F8)"), &janela_);
        c_.btnCondComerc->setObjectName("btnCondComerc");
        TExibicaoJanelaPedido* exibicao = &areas_.exibicao;
        QObject::connect(c_.btnCondComerc, &QPushButton::clicked, &janela_,
                         [exibicao] { exibicao->MostrarCondicoes(true); });
        areas_.entrega.Transportadora().AdicionarBotao(c_.btnCondComerc);
    }
    // The carrier's label names the key that reaches it (the quote's Ctrl+E).
    areas_.entrega.Transportadora().DefinirRotulo(
        editor_.Formulario().Aparencia(ambiente_.config).rotuloTransportadora);
    // The note's editor is made when its page is first shown (CriarObservacao).
    c_.tsObservacao = new TPaginaObservacao(c_.pgcEntrega);
    c_.tsObservacao->setObjectName("tsObservacao");
    c_.pgcEntrega->addTab(c_.tsObservacao, QString::fromUtf8("Observação"));
    c_.tsEstoqueLojas = new QWidget(c_.pgcEntrega);
    c_.tsEstoqueLojas->setObjectName("tsEstoqueLojas");
    auto* estoqueLojas = new QVBoxLayout(c_.tsEstoqueLojas);
    estoqueLojas->setContentsMargins(0, 0, 0, 0);
    c_.pgcEntrega->addTab(c_.tsEstoqueLojas, "&Estoque Lojas (Alt+E)");
    // Room for the delivery page: the address frame and, under it, the
    // registered addresses across the page.
    c_.pgcEntrega->setMaximumHeight(192);
    return c_.pgcEntrega;
}

void TConstrutorJanelaPedido::LigarCaixas() {
    // Focus exits run the editor's rules.
    areas_.entrada.LigarCaixas();
    areas_.cabecalho.LigarCaixas();
    areas_.formaPgto.LigarCaixas(janela_);
    // In a quote, a typed substitute code makes Enter post the item.
    ui::SetOnEnter(c_.edtCodSubst, [this] { c_.btnLancar->setDefault(true); });
    ui::SetOnExit(c_.edtCodSubst, [this] { c_.btnLancar->setDefault(false); });
    QObject::connect(c_.pgcEntrega, &QTabWidget::currentChanged, &janela_, [this] {
        if (c_.pgcEntrega->currentWidget() == c_.tsObservacao) CriarObservacao();
        // The store-stock page shown by a click or Alt+E: the selected item's
        // product, or the one being entered; nothing to ask leaves it as it is.
        if (c_.pgcEntrega->currentWidget() == c_.tsEstoqueLojas) areas_.fotos.PaginaEstoqueMostrada();
    });
    // The validity follows each key while the box holds a number it takes; a
    // text it refuses (refused in words when the box is left) gives the quote
    // back the validity it held when the box was entered, never a number read
    // out of part of the text.
    auto validadeAoEntrar = std::make_shared<std::int32_t>(0);
    ui::SetOnEnter(c_.dbeValidade,
                   [this, validadeAoEntrar] { *validadeAoEntrar = editor_.Documento().Cabecalho().VALIDADE; });
    QObject::connect(c_.dbeValidade, &QLineEdit::textEdited, &janela_, [this, validadeAoEntrar] {
        editor_.Documento().Cabecalho().VALIDADE = ui::RecusaDoNumero(c_.dbeValidade).empty()
                                                       ? static_cast<std::int32_t>(Numero(c_.dbeValidade))
                                                       : *validadeAoEntrar;
    });
    QObject::connect(c_.rgTipoImpressao, &QComboBox::activated, &janela_, [this](int i) {
        static const char* const letras[] = {"N", "R", "C", "X"};
        if (i >= 0 && i < 4) editor_.Documento().Cabecalho().FLAG_IMPRESSAO = letras[i];
    });
    QObject::connect(c_.chkDomicilio, &QCheckBox::toggled, &janela_, [this](bool marcado) {
        if (mostrando_) return;
        editor_.Documento().EditarCabecalho();
        editor_.Documento().Cabecalho().DOMICILIO = marcado ? "T" : "F";
    });
    // The presence indicator is the order's; it sets the intermediary indicator.
    QObject::connect(c_.cboIndPres, &QComboBox::activated, &janela_, [this](int i) {
        if (mostrando_ || i < 0) return;
        auto& c = editor_.Documento().Cabecalho();
        const std::string v = c_.cboIndPres->itemData(i).toString().toStdString();
        if (c.IND_PRES != v) {
            editor_.Documento().EditarCabecalho();
            c.IND_PRES = v;
            AplicarIndicadorPresenca(c);
            areas_.entrega.Mostrar();
        }
    });
    // Numeric boxes take numbers only.
    SoNumeros(c_.dbeCliente, 0);
    SoNumeros(c_.dbeVendedor, 0);
    SoNumeros(c_.edtQtde, 3);
    SoNumeros(c_.edtValorUnit, 4);
    SoNumeros(c_.edtDesconto, 3);
    SoNumeros(c_.edtPrazoEntrega, 0);
    SoNumeros(c_.dbeValidade, 0);
    // The validity box takes no more digits than it shows.
    ui::LimitarInteiros(c_.dbeValidade, kDigitosValidade);
    // Entered by any means, a number box selects its value: what is typed replaces it.
    for (QLineEdit* e : {c_.edtQtde, c_.edtValorUnit, c_.edtDesconto, c_.edtPrazoEntrega}) ui::SelectAllOnEntry(e);
}

void TConstrutorJanelaPedido::LimitarCaixas() {
    if (ambiente_.conexao)
        LimitarCaixasPedido(janela_, editor_.Parametros(), ambiente_.conexao->Database(),
                            ambiente_.conexao->Transaction());
}

void TConstrutorJanelaPedido::CriarObservacao() {
    if (c_.memObservacao) return;
    c_.memObservacao = new QPlainTextEdit(c_.tsObservacao);
    c_.memObservacao->setObjectName("memObservacao");
    c_.memObservacao->setPlainText(Q(editor_.Documento().Cabecalho().OBSERVACAO));
    c_.tsObservacao->layout()->addWidget(c_.memObservacao);
    // Its place in the focus chain: after the delivery and carrier pages' controls.
    QWidget::setTabOrder(
        c_.btnCondComerc ? static_cast<QWidget*>(c_.btnCondComerc) : areas_.entrega.Intermediador().UltimoCampo(),
        c_.memObservacao);
    // The box takes no more than its column holds (cut before the change below reads it).
    LimitarCaixas();
    QObject::connect(c_.memObservacao, &QPlainTextEdit::textChanged, &janela_, [this] {
        if (!mostrando_) editor_.Documento().Cabecalho().OBSERVACAO = c_.memObservacao->toPlainText().toStdString();
    });
    if (c_.tsObservacao->isVisible()) c_.memObservacao->show();
}

void TConstrutorJanelaPedido::IconesDaBarra() {
    const std::vector<QIcon>& icones = IconesPedido();
    if (icones.empty()) {
        // Before the shared lists exist the buttons show their texts.
        c_.ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return;
    }
    const std::pair<QAction*, int> figuras[] = {
        {c_.actNew, ui::TImageLists::ipdNovo},
        {c_.actAbrir, ui::TImageLists::ipdAbrir},
        {c_.actSalvar, ui::TImageLists::ipdSalvar},
        {c_.actImprimir, ui::TImageLists::ipdImprimir},
        {c_.actFinaliza, ui::TImageLists::ipdFinaliza},
        {c_.actEtiqueta, ui::TImageLists::ipdEtiqueta},
        {c_.actCancelarItem, ui::TImageLists::ipdCancelarItem},
        {c_.actSepMerc, ui::TImageLists::ipdSeparacao},
        {c_.actProcessConf, ui::TImageLists::ipdProcessarConferencia},
        {c_.actSitCliente, ui::TImageLists::ipdSitCliente},
        {c_.actEmail, ui::TImageLists::ipdEmail},
        {c_.actAprovar, ui::TImageLists::ipdAprovar},
        {c_.actEstoqueLojas, ui::TImageLists::ipdEstoqueLojas},
        {c_.actFotos, ui::TImageLists::ipdFotos},
        {c_.actInfoPedido, ui::TImageLists::ipdInformacoes},
        {c_.actMesclar, ui::TImageLists::ipdMesclar},
        {c_.actCalculadora, ui::TImageLists::ipdCalculadora},
        {c_.actCancelar, ui::TImageLists::ipdCancelar},
        {c_.actFecha, ui::TImageLists::ipdFechar},
    };
    for (const auto& [acao, figura] : figuras) {
        acao->setIcon(icones[static_cast<std::size_t>(figura)]);
        acao->setProperty("ImageIndex", figura);
        acao->setToolTip(acao->text());
    }
    // The window's own icon: the order picture, not the toolkit's.
    janela_.setWindowIcon(icones[static_cast<std::size_t>(ui::TImageLists::ipdNovo)]);
    c_.ToolBar->setIconSize(QSize(16, 16));
    // Every button fits a 1366-pixel screen, "Fechar" included.
    c_.ToolBar->layout()->setSpacing(0);
    c_.ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

void TConstrutorJanelaPedido::AplicarAparencia() {
    const TAparenciaFormulario a = editor_.Formulario().Aparencia(ambiente_.config);
    janela_.setWindowTitle(Q(a.titulo));
    // Under personalization 17 a warranty order is painted money green.
    constexpr int kVerdeDinheiro = 0xC0DCC0;
    const int cor = ambiente_.config.codCliente == 17 && editor_.Estado().FGarantia ? kVerdeDinheiro : a.cor;
    if (cor >= 0) {
        janela_.setAutoFillBackground(true);
        QPalette p = janela_.palette();
        p.setColor(QPalette::Window, QColor(tela_pedido::Cor(cor)));
        janela_.setPalette(p);
        for (int i = 0; i < c_.pgcEntrega->count(); ++i) c_.pgcEntrega->widget(i)->setPalette(p);
    }
    // Boxes that only show a value (none takes the focus) look read-only: the
    // window's colour, as every box of a read-only order.
    for (QLineEdit* e : janela_.findChildren<QLineEdit*>())
        if (e->isReadOnly() && e->focusPolicy() == Qt::NoFocus) {
            QPalette p = e->palette();
            p.setColor(QPalette::Base, janela_.palette().color(QPalette::Window));
            e->setPalette(p);
        }
    c_.lblProduto->setText(Q(a.rotuloProduto));
    c_.lblCliente->setText(Q(a.rotuloCliente));
    c_.lblDesconto->setText(Q(a.rotuloDesconto));
    c_.actFinaliza->setText(Q(a.textoFinaliza));
    DefinirVisivel(c_.lblFormaPgto, a.formaPgtoVisivel);
    DefinirVisivel(c_.cboFormasPgto, a.formaPgtoVisivel);
    DefinirVisivel(c_.lblIndPres, a.presencaVisivel);
    DefinirVisivel(c_.cboIndPres, a.presencaVisivel);
    c_.actImprimir->setVisible(a.imprimirVisivel);
    c_.actSitCliente->setVisible(a.sitClienteVisivel);
    c_.actEmail->setVisible(a.emailVisivel);
    DefinirVisivel(c_.fmeEstoque, a.estoqueVisivel);
    c_.actCancelarItem->setVisible(a.cancelarItemVisivel);
    DefinirVisivel(c_.fmeLimites, a.limiteVisivel);
    c_.actEtiqueta->setVisible(a.etiquetaVisivel);
    c_.actAprovar->setVisible(a.aprovarVisivel);
    c_.actSepMerc->setVisible(a.separacaoVisivel);
    const bool ipi = !a.ipiSempreOculto && editor_.Parametros().equiparadaIndustria;
    DefinirVisivel(c_.edtPercIPI, ipi);
    areas_.totais.Painel().OcultarIPI(!ipi);
    for (QWidget* w :
         std::initializer_list<QWidget*>{c_.dbeValidade, c_.rgTipoImpressao, c_.edtPrazoEntrega, c_.edtCodSubst})
        DefinirVisivel(w, a.camposOrcamento);
    if (c_.btnCondComerc) DefinirVisivel(c_.btnCondComerc, a.camposOrcamento);
    if (c_.fmeCondicoes) c_.fmeCondicoes->hide();
    if (a.camposOrcamento) c_.pgcEntrega->setCurrentIndex(1);
    c_.edtValorUnit->setEnabled(editor_.Parametros().mudarPrecoUnit);
    DefinirVisivel(c_.chkDomicilio, ambiente_.config.entregaDomicilio);
}

void TConstrutorJanelaPedido::AplicarSomenteLeitura() {
    for (QLineEdit* e : janela_.findChildren<QLineEdit*>()) e->setReadOnly(true);
    for (QComboBox* c : janela_.findChildren<QComboBox*>()) c->setEnabled(false);
    c_.chkDomicilio->setEnabled(false);
    c_.btnLancar->setEnabled(false);
    if (c_.memObservacao) c_.memObservacao->setReadOnly(true);
    if (c_.fmeCondicoes) c_.fmeCondicoes->SomenteLeitura();
    // The boxes a clerk types into show the read-only colour.
    QPalette p = janela_.palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    for (QLineEdit* e : janela_.findChildren<QLineEdit*>()) e->setPalette(p);
}

}  // namespace roderad
