// The text print-job viewer.
#include "brevanto/uConfig.h"

#include "fmDlgVisualizaRelatorio.h"

#include <QAction>
#include <QFileDialog>
#include <QFont>
#include <QFontMetricsF>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <filesystem>
#include <iostream>
#include <utility>

#include "forms/qvButton.h"
#include "ov_api/uEmail.h"
#include "ov_api/uExceptions.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "ui/DialogService.h"
#include "ui/DialogoArquivo.h"
#include "ui/StatusWindow.h"

namespace roderad {

namespace {

// AplicarOpcoes shows one of these two texts under the editor, according to the special characters
// bit. They hold UTF-8 and are converted with QString::fromUtf8 there.
const char* const kAvisoExibindo =
    "ATENCÃO! Os caracteres especiais (espaços em branco, quebra de linha, TAB, etc) estão sendo exibidos. Para "
    "ocultá-los, clique com o botão direito sobre o editor e desmarque a opção <Exibir caracteres especiais>";
const char* const kAvisoOcultos =
    "ATENCÃO! Os caracteres especiais (espaços em branco, quebra de linha, TAB, etc) não estão sendo exibidos. Para "
    "mostrá-los, clique com o botão direito sobre o editor e marque a opção <Exibir caracteres especiais>";

// Strings in this unit hold UTF-8. Windows-1252 appears just in the file bytes, converted in
// CarregarArquivo and Salvar.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Asks for one text through the dialog service; false when cancelled.
bool PerguntarTexto(QWidget* pai, const char* nome, const QString& titulo, const QString& rotulo, std::string& valor) {
    // valor is both the text first offered and the answer. A cancel leaves it untouched, while OK
    // on an empty field returns true with an empty valor, so callers must expect that.
    QInputDialog dlg(pai);
    dlg.setObjectName(nome);
    dlg.setWindowTitle(titulo);
    dlg.setLabelText(rotulo);
    dlg.setTextValue(Q(valor));
    if (ui::ExecDialog(dlg) != ui::mrOk) return false;
    valor = dlg.textValue().toStdString();
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------

void TImpressoraTextoPagina::Imprimir(QPrinter& impressora, const std::vector<std::string>& linhas,
                                      const std::string& titulo) {
    // Name and orientation belong to the job and have to be set before begin starts it. Portrait
    // set here also overrides an orientation chosen in the print dialog.
    impressora.setDocName(Q(titulo));
    impressora.setPageOrientation(QPageLayout::Portrait);
    QPainter p;
    if (!p.begin(&impressora)) throw rtl::Exception("Erro iniciando trabalho de impressão");
    // The printable area in device pixels, margins excluded, the same unit the painter and the
    // metrics below use.
    const QRectF area = impressora.pageLayout().paintRectPixels(impressora.resolution());
    QFont fonte("Liberation Mono");
    fonte.setStyleHint(QFont::Monospace);
    fonte.setPointSizeF(10);
    // The font is scaled so that the page's width holds 119 columns, and the
    // rows so that a page holds the 90 lines it is given.
    {
        QFontMetricsF m(fonte, &impressora);
        // Measures 119 columns at 10 points and scales by the ratio: if they take 5000 pixels and
        // the area is 4000 wide, the size becomes 10 * 4000 / 5000 = 8 points. The check avoids a
        // division by zero when the font gives no width.
        const double largura = m.horizontalAdvance(QString(kColunas, QLatin1Char('M')));
        if (largura > 0) fonte.setPointSizeF(10 * area.width() / largura);
    }
    p.setFont(fonte);
    // Measured again because the metrics in the block above belong to the 10-point font, not to
    // the scaled one.
    const QFontMetricsF m(fonte, &impressora);
    const double coluna = m.horizontalAdvance(QLatin1Char('M'));
    // The row height comes from the page and not from the font, so 90 rows fill the area exactly:
    // 9000 pixels give rows of 100.
    const double altura = area.height() / kLinhasPorPagina;
    int linhaPagina = 0;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const int numero = static_cast<int>(i) + 1;
        if (NovaPaginaAntes(numero)) {
            if (!impressora.newPage()) {
                p.end();
                throw rtl::Exception("Erro ao iniciar nova página de impressão");
            }
            // Rows restart at the top of the new page. The line number does not, as it decides
            // where the next break falls.
            linhaPagina = 0;
        }
        // drawText takes the baseline, not the top of the text, so the ascent is added to keep the
        // first row inside the area. Column 4 means three columns of indent: with columns 10
        // pixels wide the text starts at 30, and 116 characters fit up to the right edge.
        const double y = linhaPagina * altura + m.ascent();
        p.drawText(QPointF((kColunaInicial - 1) * coluna, y), Q(linhas[i]));
        ++linhaPagina;
    }
    if (!p.end()) throw rtl::Exception("Erro finalizando trabalho de impressão");
}

// ---------------------------------------------------------------------------

TfrmDlgVisualizaRelatorio::TfrmDlgVisualizaRelatorio(QWidget* parent) : forms::TfrmDlgOkCancelHelpApp(parent) {
    // The base dialog brings the content panel, the button row and the Ok, cancel and help
    // buttons; this adds the editor, the notice, the position bar, two more buttons and the popup
    // menu. Widgets get a Qt parent, which deletes them.
    setObjectName("frmDlgVisualizaRelatorio");
    SetRedimensionavel(true);
    setSizeGripEnabled(true);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(900, 600);

    auto* layout = new QVBoxLayout(pnlConteudo);
    layout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(pnlConteudo);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Set after setReadOnly, which chooses interaction flags of its own. The keyboard flag gives
    // the read-only text a movable caret, which the position label and the search start depend on.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    QFont fonte("Liberation Mono");
    fonte.setStyleHint(QFont::Monospace);
    fonte.setPointSize(9);
    Memo1->setFont(fonte);
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
    Memo1->setPalette(pal);
    // Makes the editor emit customContextMenuRequested, handled below with popEditorMenu, instead
    // of opening its standard menu.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(Memo1, 1);

    lblAvisoCaractEspec = new QLabel(pnlConteudo);
    lblAvisoCaractEspec->setObjectName("lblAvisoCaractEspec");
    lblAvisoCaractEspec->setWordWrap(true);
    layout->addWidget(lblAvisoCaractEspec);

    StatusBar1 = new QStatusBar(pnlConteudo);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    lblPosicao = new QLabel(StatusBar1);
    lblPosicao->setObjectName("lblPosicao");
    StatusBar1->addWidget(lblPosicao);
    layout->addWidget(StatusBar1);

    // Ok closes (default and cancel); "Imprimir" keeps the dialog open.
    btnOk->SetDefault(true);
    btnOk->SetCancel(true);
    btnCancela->SetCaption("Imprimir");
    btnCancela->SetCancel(false);
    btnCancela->SetModalResult(ui::mrNone);
    btnCancela->OnClick = [this](forms::TqvButton&) { Imprimir(); };
    btnCancela->hide();
    btnAjuda->hide();
    btnSalvar = new forms::TqvButton("Salvar (F2)", this);
    btnSalvar->setObjectName("btnSalvar");
    btnSalvar->OnClick = [this](forms::TqvButton&) { Salvar(); };
    btnSalvar->hide();
    btnEnviarEmail = new forms::TqvButton("Enviar Email", this);
    btnEnviarEmail->setObjectName("btnEnviarEmail");
    btnEnviarEmail->OnClick = [this](forms::TqvButton&) { EnviarEmail(); };
    btnEnviarEmail->hide();
    // Both go in at index 1, so the second insertion pushes the save button right and the e-mail
    // button ends up before it. AplicarOpcoes later moves the save button again.
    layoutBotoes->insertWidget(1, btnSalvar);
    layoutBotoes->insertWidget(1, btnEnviarEmail);

    popEditorMenu = new QMenu(this);
    popEditorMenu->setObjectName("popEditorMenu");
    mnuExibirCaractEspeciais = popEditorMenu->addAction("Exibir caracteres &especiais");
    mnuExibirCaractEspeciais->setObjectName("mnuExibirCaractEspeciais");
    mnuExibirCaractEspeciais->setCheckable(true);
    actLocalizar = popEditorMenu->addAction("&Localizar...");
    actLocalizar->setObjectName("actLocalizar");
    actLocalizar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    actLocalizarProximo = popEditorMenu->addAction("Localizar &proximo");
    actLocalizarProximo->setObjectName("actLocalizarProximo");
    actLocalizarProximo->setShortcut(QKeySequence(Qt::Key_F3));
    for (QAction* a : {actLocalizar, actLocalizarProximo}) {
        // Adding the actions to the dialog itself lets their shortcuts work while the popup menu
        // is closed.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(mnuExibirCaractEspeciais, &QAction::triggered, this,
            [this](bool marcado) { AlternarCaracteresEspeciais(marcado); });
    connect(actLocalizar, &QAction::triggered, this, [this] { ui::CallHandler([this] { Localizar(); }); });
    connect(actLocalizarProximo, &QAction::triggered, this, [this] { LocalizarProximo(); });
    connect(Memo1, &QPlainTextEdit::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The check mark is taken from opcoes_ again before the menu opens, so it shows the
        // current state.
        mnuExibirCaractEspeciais->setChecked((opcoes_ & opCaracteresEspeciais) != 0);
        popEditorMenu->popup(Memo1->mapToGlobal(pos));
    });
    connect(Memo1, &QPlainTextEdit::cursorPositionChanged, this, [this] { AtualizarPosicao(); });
    // The caption may carry a star for a modified document, so it is rebuilt when that state
    // changes.
    connect(Memo1, &QPlainTextEdit::modificationChanged, this, [this](bool) { AplicarOpcoes(); });

    ConfigurarImpressora = [this](QPrinter& impressora) {
        QPrintDialog dlg(&impressora, this);
        dlg.setObjectName("dlgImprimir");
        return ui::ExecDialog(dlg) == ui::mrOk;
    };
    // A cancelled dialog and one without a selected file both give an empty name, which Salvar
    // takes as a cancel. The default suffix completes a name typed without an extension.
    EscolherArquivoSalvar = [this]() -> std::string {
        QFileDialog dlg(this);
        dlg.setObjectName("dlgSave");
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        ui::PrepararDialogoArquivo(dlg);
        dlg.setNameFilters({"Arquivos texto (*.txt)", "Arquivos de relatório (*.prn)"});
        dlg.setDefaultSuffix("txt");
        if (ui::ExecDialog(dlg) != ui::mrOk || dlg.selectedFiles().isEmpty()) return {};
        return dlg.selectedFiles().first().toStdString();
    };

    AplicarOpcoes();
    AtualizarPosicao();
}

TfrmDlgVisualizaRelatorio::~TfrmDlgVisualizaRelatorio() = default;

void TfrmDlgVisualizaRelatorio::Executar(const std::string& arquivo, int margemDireita, int opcoes,
                                         std::function<core::TSMTPData()> contaEmail) {
    // The options go in before the file; CarregarArquivo applies them once more after loading,
    // which brings the file's name into the caption.
    TfrmDlgVisualizaRelatorio dlg;
    dlg.ContaEmail = std::move(contaEmail);
    dlg.SetMargemDireita(margemDireita);
    dlg.SetOpcoes(opcoes);
    dlg.CarregarArquivo(arquivo);
    ui::ExecDialog(dlg);
}

void TfrmDlgVisualizaRelatorio::CarregarArquivo(const std::string& arquivo) {
    // The name is stored even if nothing can be loaded. An empty name, a missing file or a
    // directory returns early and leaves the editor's text as it was; the error_code overload
    // keeps the check from throwing.
    arquivo_ = arquivo;
    std::error_code erro;
    if (arquivo.empty() || !std::filesystem::is_regular_file(arquivo, erro)) return;
    const std::string texto = rtl::Cp1252ToUtf8(rtl::ReadFileBytes(arquivo));
    // Lines end with CR LF, LF or CR; a last line end adds no empty line.
    QString q = Q(texto);
    // CR LF must be replaced before the lone CR, or it would turn into two line breaks.
    // "A\r\nB\rC\n" becomes "A\nB\nC\n" and, after the chop, three lines. Just one final break is
    // dropped, so blank lines at the end beyond it survive.
    q.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    q.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (q.endsWith(QLatin1Char('\n'))) q.chop(1);
    Memo1->setPlainText(q);
    Memo1->document()->setModified(false);
    AplicarOpcoes();
}

void TfrmDlgVisualizaRelatorio::SetOpcoes(int opcoes) {
    opcoes_ = opcoes;
    AplicarOpcoes();
}

void TfrmDlgVisualizaRelatorio::AplicarOpcoes() {
    // Brings the widgets in line with opcoes_ and can be run repeatedly, as it derives the whole
    // state from the bits. With 7 (1 + 2 + 4) both buttons and the special characters show, under
    // the fixed caption.
    const bool imprimir = (opcoes_ & opImprimir) != 0;
    btnCancela->setVisible(imprimir);
    btnSalvar->setVisible((opcoes_ & opSalvar) != 0);
    // Without the print button the save button takes its place.
    layoutBotoes->removeWidget(btnSalvar);
    // Read after the save button has left the layout, since its removal can shift the index. With
    // the print button at 3, the save button goes to 4 when printing is on and to 3 when it is
    // off.
    const int posicao = layoutBotoes->indexOf(btnCancela);
    layoutBotoes->insertWidget(imprimir ? posicao + 1 : posicao, btnSalvar);

    const bool especiais = (opcoes_ & opCaracteresEspeciais) != 0;
    // Works on a copy of the current option and changes two flags, so the remaining text settings
    // of the document are kept.
    QTextOption opcao = Memo1->document()->defaultTextOption();
    QTextOption::Flags flags = opcao.flags();
    flags.setFlag(QTextOption::ShowTabsAndSpaces, especiais);
    flags.setFlag(QTextOption::ShowLineAndParagraphSeparators, especiais);
    opcao.setFlags(flags);
    Memo1->document()->setDefaultTextOption(opcao);
    // setChecked does not emit triggered, the signal the toggle is connected to, so this does not
    // call back into AplicarOpcoes.
    mnuExibirCaractEspeciais->setChecked(especiais);
    lblAvisoCaractEspec->setText(QString::fromUtf8(especiais ? kAvisoExibindo : kAvisoOcultos));

    if (opcoes_ & opNomeArquivo)
        setWindowTitle(QString(Memo1->document()->isModified() ? "*" : "") + Q(arquivo_));
    else
        setWindowTitle("Visualizador de Arquivos");
}

void TfrmDlgVisualizaRelatorio::AlternarCaracteresEspeciais(bool marcado) {
    if (marcado)
        opcoes_ |= opCaracteresEspeciais;
    else
        opcoes_ &= ~opCaracteresEspeciais;
    AplicarOpcoes();
}

void TfrmDlgVisualizaRelatorio::AtualizarPosicao() {
    // A text block is one line of the file, and both counters start at 0, hence the + 1. A tab
    // counts as one column here, whatever width it has on screen.
    const QTextCursor c = Memo1->textCursor();
    lblPosicao->setText(Q(rtl::Format("Linha: %d  Coluna: %d", c.blockNumber() + 1, c.positionInBlock() + 1)));
}

std::vector<std::string> TfrmDlgVisualizaRelatorio::Linhas() const {
    std::vector<std::string> linhas;
    // A Qt document has at least one block, so an empty text gives one empty line and not an empty
    // vector.
    for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next()) linhas.push_back(b.text().toStdString());
    return linhas;
}

void TfrmDlgVisualizaRelatorio::Localizar() {
    // The last search text is offered again. A cancel keeps it, while confirming an empty text
    // clears it and LocalizarProximo then does nothing.
    std::string texto = textoBusca_;
    if (!PerguntarTexto(this, "dlgLocalizar", "Localizar", "Texto a localizar:", texto)) return;
    textoBusca_ = texto;
    LocalizarProximo();
}

void TfrmDlgVisualizaRelatorio::LocalizarProximo() {
    // A hit is selected and the next call goes on after it, so repeated calls walk through the
    // matches. Without a further match the caret stays put; the search does not go back to the
    // top.
    if (textoBusca_.empty()) return;
    // Forward from the caret, without case distinction, anywhere in a word.
    Memo1->find(Q(textoBusca_));
}

bool TfrmDlgVisualizaRelatorio::FormKeyDown(QKeyEvent& key) {
    // The base class sees the key first, and what it handles is not looked at again. The modifiers
    // are compared exactly, so Shift+F3 is not taken as F3.
    if (TfrmDlgOkCancelHelpApp::FormKeyDown(key)) return true;
    if (key.key() == Qt::Key_F2 && key.modifiers() == Qt::NoModifier) {
        ui::CallHandler([this] { Salvar(); });
        return true;
    }
    // The menu's keys also when the window's shortcuts do not reach it.
    if (key.key() == Qt::Key_F3 && key.modifiers() == Qt::NoModifier) {
        LocalizarProximo();
        return true;
    }
    if (key.key() == Qt::Key_L && key.modifiers() == Qt::ControlModifier) {
        ui::CallHandler([this] { Localizar(); });
        return true;
    }
    return false;
}

void TfrmDlgVisualizaRelatorio::Salvar() {
    // An unset callback counts as a cancel, like an empty name.
    const std::string destino = EscolherArquivoSalvar ? EscolherArquivoSalvar() : std::string();
    if (destino.empty()) return;
    std::string bytes;
    // The last line gets its line end too, matching the one CarregarArquivo drops: lines A and B
    // are written as "A\r\nB\r\n" and load as two lines again.
    for (const std::string& l : Linhas()) {
        bytes += rtl::Utf8ToCp1252(l);
        bytes += "\r\n";
    }
    rtl::WriteFileBytes(destino, bytes);
}

void TfrmDlgVisualizaRelatorio::Imprimir() {
    try {
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setDocName("Relatorio");
        // Without a callback the job goes straight to the printer as constructed. The lines are
        // collected after the setup is accepted.
        if (ConfigurarImpressora && !ConfigurarImpressora(impressora)) return;
        TImpressoraTextoPagina::Imprimir(impressora, Linhas(), "Relatorio");
    } catch (const std::exception& e) {
        // The job is dropped; the user sees why and the dialog stays open.
        ui::MostrarErro(e.what());
    }
}

core::TSMTPData ContaEmailGeral(brevanto::TConfig& config) {
    // Copies the settings as they are at the time of the call. TLS is on when the encryption type
    // is 1 or the account authenticates, so an account that authenticates with another type still
    // gets it.
    brevanto::TEmailAccount& c = config.ContaEmailGeral();
    core::TSMTPData conta;
    conta.Host = c.SmtpServer();
    conta.Porta = c.SmtpServerPort();
    conta.EmailRemetente = c.Email();
    conta.Usuario = c.UsuarioEmail();
    conta.Senha = c.SenhaEmail();
    conta.RequerAutenticacao = c.RequerAutenticacao();
    // The password goes only over verified TLS.
    conta.UsarTLS = c.TipoCriptografia() == 1 || conta.RequerAutenticacao;
    return conta;
}

void TfrmDlgVisualizaRelatorio::EnviarEmail() {
    if (!ContaEmail) throw core::EOperacaoInvalida("Nenhuma conta de e-mail configurada para o envio");
    // The account is fetched for this send and before the recipient is asked, so a failure to get
    // it shows up first.
    const core::TSMTPData conta = ContaEmail();
    std::string destinatario;
    if (!PerguntarTexto(this, "dlgDestinatario", "Destinatário", "Enviar por email", destinatario)) return;
    {
        // The waiting window is gone before the answer shows.
        ui::TEsperaStatus enviando("Aguarde. Enviando e-mail...");
        // If sending throws, the scope still removes the waiting window and the success message
        // below is skipped.
        core::EnviarEmail(conta, destinatario, "Relacionamento com o Cliente", false, nullptr,
                          Memo1->toPlainText().toStdString());
    }
    // The success message goes to the environment's callback when one is set, otherwise to
    // standard output.
    const core::TEmailEnvironment env = core::GetEmailEnvironment();
    if (env.ShowInformation)
        env.ShowInformation("Email enviado com sucesso", "Enviar email");
    else
        std::cout << "Enviar email: Email enviado com sucesso" << std::endl;
}

}  // namespace roderad
