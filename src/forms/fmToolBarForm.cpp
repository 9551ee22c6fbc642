// TfrmToolBarForm: the base of the row-by-row registration windows.
#include "brevanto/dmConnection.h"
#include "db/ConexaoPerdida.h"
#include "db/DataSet.h"
#include "db/Field.h"
#include "db/Firebird.h"
#include "db/Query.h"
#include "rtl/Variant.h"

#include "fmToolBarForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "brevanto/uGravacaoImediata.h"
#include "fmDlgGeneric.h"
#include "ov_api/uLogger.h"
#include "qvIconeBusca.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "ui/DialogService.h"
#include "ui/RegraTexto.h"

namespace forms {

namespace {

// Applies a key filter to the key presses of one edit box.
class TFiltroTeclaFilter final : public QObject {
public:
    // The edit box is passed as parent, so the filter is freed together with the box it watches.
    TFiltroTeclaFilter(QObject* parent, TFiltroTecla filtro) : QObject(parent), filtro_(filtro) {}
    // Returning false lets the key go on to the box unchanged, and returning true swallows it.
    // FiltrarTecla decides: 0 rejects the key with a beep, the same character lets it pass, and a
    // different one is sent in its place.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(event);
        const QString t = k->text();
        // Presses without text, such as arrows, and Ctrl or Alt combinations are not typing, so
        // shortcuts like Ctrl+C keep working in a filtered box.
        if (t.isEmpty() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
        const char32_t original = t.toUcs4().value(0);
        const char32_t key = FiltrarTecla(filtro_, original);
        if (key == 0) {
            QApplication::beep();
            return true;
        }
        if (key == original) return false;
        // The event cannot be given a new text, so a second press with the converted character is
        // sent and the first is swallowed. The new press comes through this filter again: a filter
        // turning "a" into "A" must return "A" for "A", otherwise this would call itself without
        // end.
        QKeyEvent changed(QEvent::KeyPress, k->key(), k->modifiers(), QString::fromUcs4(&key, 1));
        QApplication::sendEvent(watched, &changed);
        return true;
    }

private:
    TFiltroTecla filtro_;
};

}  // namespace

// Builds the title band, the toolbar and the empty pnlConteudo that derived screens fill, then
// connects the actions and starts the state refresh. Virtual calls made from here reach this
// class's own versions, not the overrides of a derived screen.
TfrmToolBarForm::TfrmToolBarForm(QWidget* parent) : QWidget(parent) {
    // The form deletes itself once a close is accepted, so it must be created with new and not be
    // used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    // The white form: a style rule names the class with its namespace.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("forms--TfrmToolBarForm { background: white; }");
    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    setPalette(branco);
    resize(784, 491);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlTituloDaJanela = new QLabel(this);
    pnlTituloDaJanela->setObjectName("pnlTituloDaJanela");
    pnlTituloDaJanela->setFixedHeight(31);
    pnlTituloDaJanela->setStyleSheet(
        "QLabel { background-color: rgb(87, 108, 147); color: rgb(248, 248, 248); font-weight: bold; padding-left: "
        "6px; }");
    layout->addWidget(pnlTituloDaJanela);
    MainToolBar = new QToolBar("Botões", this);
    MainToolBar->setObjectName("MainToolBar");
    MainToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    MainToolBar->setStyleSheet(
        "QToolBar { background-color: rgb(195, 195, 195); } QToolButton { min-width: 56px; min-height: 36px; }"
        " QToolButton:disabled { color: rgb(128, 128, 128); }");
    layout->addWidget(MainToolBar);
    pnlConteudo = new QWidget(this);
    layout->addWidget(pnlConteudo, 1);

    // Pictures from ImagesDaBarra, disabled ones from ImagesDaBarraDisabled.
    MainToolBar->setIconSize(QSize(16, 16));
    // Creates one toolbar action and stores it in the given member. The buttons appear in the
    // order of these calls, and the picture number stays readable in the ImageIndex property.
    auto acao = [&](QAction*& a, const char* nome, const char* caption, int imagem, const char* hint) {
        a = MainToolBar->addAction(IconeDaBarra(imagem), QString::fromUtf8(caption));
        a->setObjectName(nome);
        a->setToolTip(QString::fromUtf8(hint));
        a->setProperty("ImageIndex", imagem);
    };
    // The window's icon in the main window: the registration's "Incluir" picture.
    setWindowIcon(IconeDaBarra(49));
    acao(tbVoltar, "tbVoltar", "Voltar", 55, "Volta p/ a tela anterior");
    acao(tbAvancar, "tbAvancar", "Avançar", 56, "Avança p/ a próxima tela");
    acao(tbIncluir, "tbIncluir", "&Incluir", 49, "Inclui um novo registro");
    acao(tbSalvar, "tbSalvar", "&Gravar", 63, "Salva as alterações feitas");
    acao(tbCopiar, "tbCopiar", "Copiar", 62, "Copia os dados");
    acao(tbColar, "tbColar", "Colar", 66, "Cola os dados copiados");
    acao(tbExcluir, "tbExcluir", "E&xcluir", 65, "Exclui o registro atual");
    acao(tbCancelar, "tbCancelar", "Ca&ncelar", 58, "Cancela as alterações feitas");
    acao(tbLocalizar, "tbLocalizar", "Localizar", 64, "");
    // Hidden here and connected to nothing; a screen that wants it has to show it and connect it.
    tbLocalizar->setVisible(false);
    acao(tbImprimir, "tbImprimir", "Im&primir", 68, "Clique aqui para imprimir");
    acao(tbFechar, "tbFechar", "Fechar", 60, "Fecha esta tela");
    acao(tbAjuda, "tbAjuda", "Ajuda", 57, "Abre a ajuda do sistema");

    // The hook is looked up at each click, so it may be set after construction; while it is empty
    // the button does nothing.
    connect(tbVoltar, &QAction::triggered, this, [this] {
        if (OnVoltar) OnVoltar();
    });
    connect(tbAvancar, &QAction::triggered, this, [this] {
        if (OnAvancar) OnAvancar();
    });
    // The record actions run inside ui::CallHandler because they can throw, and an exception must
    // not escape into Qt's event dispatch.
    connect(tbIncluir, &QAction::triggered, this, [this] { ui::CallHandler([this] { Incluir(); }); });
    connect(tbSalvar, &QAction::triggered, this, [this] { ui::CallHandler([this] { Gravar(); }); });
    connect(tbCopiar, &QAction::triggered, this, [this] { ui::CallHandler([this] { CopiarRegistro(); }); });
    connect(tbColar, &QAction::triggered, this, [this] { ui::CallHandler([this] { Colar(); }); });
    connect(tbExcluir, &QAction::triggered, this, [this] { ui::CallHandler([this] { Excluir(); }); });
    connect(tbCancelar, &QAction::triggered, this, [this] { ui::CallHandler([this] { Cancelar(); }); });
    // In the main window the form closes with the frame that holds it, so no
    // empty frame is left behind (its close check still runs first).
    connect(tbFechar, &QAction::triggered, this, [this] { FecharJanela(); });
    connect(tbAjuda, &QAction::triggered, this, [this] {
        if (OnAjuda) OnAjuda();
    });

    qApp->installEventFilter(this);  // the form sees keys before its controls
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] { AtualizarAcoes(); });
    // The dataset can change state without a button being used, for example when typing starts an
    // edit. Checking four times a second brings the buttons back in step within about 250 ms.
    timer_->start(250);
    AtualizarAcoes();
}

// A form inside a QMdiSubWindow has that frame as its parent widget, and closing the frame also
// asks the form's closeEvent. A form standing alone closes directly.
void TfrmToolBarForm::FecharJanela() {
    if (auto* moldura = qobject_cast<QMdiSubWindow*>(parentWidget()))
        moldura->close();
    else
        close();
}

TfrmToolBarForm::~TfrmToolBarForm() = default;

void TfrmToolBarForm::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

// Copies the window title into the band, so SetCaption and a plain setWindowTitle both update it.
void TfrmToolBarForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowTitleChange) pnlTituloDaJanela->setText(windowTitle());
    QWidget::changeEvent(event);
}

// Opens the dataset before sizing the clipboard, so that its fields can be counted. An earlier
// copy is dropped because its values belong to the positions of the old dataset's fields. nullptr
// detaches the form.
void TfrmToolBarForm::SetDataSet(db::TDataSet* ds) {
    dados_ = ds;
    AbrirDados();
    if (dados_) clipboard_.assign(static_cast<std::size_t>(dados_->FieldCount()), rtl::Variant());
    nadaCopiado_ = true;
    AtualizarAcoes();
}

void TfrmToolBarForm::AbrirDados() {
    if (dados_ && !dados_->Active()) dados_->Open();
}

// EstadoAcoes makes the decisions from the dataset and from whether something was copied. Printing
// follows the same flag as deleting.
void TfrmToolBarForm::AtualizarAcoes() {
    TEstadoAcoes e = EstadoAcoes(dados_, !nadaCopiado_);
    tbIncluir->setEnabled(e.incluir);
    tbSalvar->setEnabled(e.gravar);
    tbCancelar->setEnabled(e.cancelar);
    tbExcluir->setEnabled(e.excluir);
    tbImprimir->setEnabled(e.excluir);
    tbColar->setEnabled(e.colar);
}

void TfrmToolBarForm::Incluir() {
    if (dados_) dados_->Insert();
    AtualizarAcoes();
}

void TfrmToolBarForm::Gravar() {
    // Outside edit and insert there is nothing to post, so saving an unchanged record does
    // nothing.
    if (dados_ && (dados_->State() == db::dsEdit || dados_->State() == db::dsInsert)) dados_->Post();
    AtualizarAcoes();
}

void TfrmToolBarForm::Excluir() {
    if (dados_) dados_->Delete();
    AtualizarAcoes();
}

void TfrmToolBarForm::Cancelar() {
    if (!dados_) return;
    // With cached updates, changes to other rows may be waiting too. They are all discarded and
    // the cursor goes to the first row; without pending ones only the current record's edit is
    // cancelled below.
    if (auto* q = dynamic_cast<db::TIBQuery*>(dados_); q && q->CachedUpdates() && q->UpdatesPending()) {
        q->CancelUpdates();
        q->First();
    }
    dados_->Cancel();
    AtualizarAcoes();
}

void TfrmToolBarForm::CopiarRegistro() {
    if (!dados_) return;
    // The value being typed reaches its field when the focus leaves the control.
    if (QWidget* f = QApplication::focusWidget()) {
        // Moving the focus away and back makes the control hand over its text, while the user
        // stays in the same box.
        focusNextChild();
        f->setFocus();
    }
    clipboard_.assign(static_cast<std::size_t>(dados_->FieldCount()), rtl::Variant());
    for (int i = 0; i < dados_->FieldCount(); ++i)
        clipboard_[static_cast<std::size_t>(i)] = dados_->Fields()[i].Value();
    // From here on AtualizarAcoes can enable "Colar".
    nadaCopiado_ = false;
    AtualizarAcoes();
}

bool TfrmToolBarForm::CampoColavel(const db::TField& campo) const {
    // Leaves out fields a paste cannot or must not write: read-only, not stored in the table,
    // nested datasets, or without a field number.
    if (campo.ReadOnly() || campo.FieldKind() != db::fkData || campo.DataType() == db::ftDataSet || campo.FieldNo() < 0)
        return false;
    if (campo.ProviderFlags() & db::pfInKey) return false;
    for (const std::string& chave : camposChave_)
        if (rtl::SameText(chave, campo.FieldName())) return false;
    return true;
}

void TfrmToolBarForm::ColarRegistro() {
    if (!dados_) return;
    // Colando() reports true while the values are written, so field handlers can tell a paste from
    // typing. The flag is cleared on the error path as well, or the form would seem to be pasting
    // forever.
    colando_ = true;
    try {
        // Values match by position, and the second limit guards against a clipboard shorter than
        // the field list. With 10 fields and 8 copied values, the last two fields keep what they
        // have.
        for (int i = 0; i < dados_->FieldCount() && i < static_cast<int>(clipboard_.size()); ++i) {
            db::TField& campo = dados_->Fields()[i];
            if (CampoColavel(campo)) campo.SetValue(clipboard_[static_cast<std::size_t>(i)]);
        }
    } catch (...) {
        colando_ = false;
        throw;
    }
    colando_ = false;
}

void TfrmToolBarForm::Colar() {
    if (!ui::ConfirmarSimNao("Quer substituir o registro atual?", "Colar")) return;
    ColarRegistro();
}

void TfrmToolBarForm::AplicarFiltro(QWidget* edit, TFiltroTecla filtro) {
    if (!edit) return;
    // Each call adds another filter and does not replace an earlier one, so bind a box only once.
    edit->installEventFilter(new TFiltroTeclaFilter(edit, filtro));
    // A box whose keys become capitals takes a paste in capitals too.
    switch (filtro) {
        case TFiltroTecla::Referencia:
        case TFiltroTecla::Localizacao:
        case TFiltroTecla::NomesMaiusculos:
        case TFiltroTecla::Observacao:
            ui::EscreverMaiusculas(edit);
            break;
        default:
            break;
    }
}

// Installed on the application, so it sees the key presses of the whole program, and every open
// form has its own. The checks up to the focus test narrow this to keys aimed at a control inside
// this form; true means the key was used up here.
bool TfrmToolBarForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != window() || !isAncestorOf(target)) return false;
    QWidget* focus = QApplication::focusWidget();
    // Qt offers an ignored key to the parent widgets in turn, and each offer passes here again.
    // Acting only when the target holds the focus keeps one press from saving or inserting twice.
    if (focus && focus != target) return false;  // only the first delivery
    auto* k = static_cast<QKeyEvent*>(event);
    // The keypad flag is masked out, so Enter on the numeric pad counts as unmodified too.
    const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::ControlModifier && (k->key() == Qt::Key_G || k->key() == Qt::Key_S)) {
        // Going through the action keeps the rules of the button, including its error handling.
        // The key is swallowed even while the action is disabled, so it does not reach the edit
        // box.
        if (tbSalvar->isEnabled()) tbSalvar->trigger();
        return true;
    }
    if (mods == Qt::NoModifier && k->key() == Qt::Key_F9) {
        if (tbIncluir->isEnabled()) tbIncluir->trigger();
        return true;
    }
    // Enter acts as Tab only when TabEnter() is on. Multi-line editors and tables are left out
    // because they need Enter for themselves.
    if (mods == Qt::NoModifier && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
        TfrmDlgGeneric::TabEnter() && !qobject_cast<QPlainTextEdit*>(focus) && !qobject_cast<QTextEdit*>(focus) &&
        !qobject_cast<QTableView*>(focus)) {
        focusNextChild();
        return true;
    }
    return false;
}

bool TfrmToolBarForm::SemConexao(const std::function<void()>& passo) {
    // Once the connection is lost, the step is not even tried and no second message appears.
    if (conexaoPerdida_) return true;
    const auto erro = db::PassoSemConexao(passo);
    if (!erro) return false;
    if (const auto logger = core::GetLogger())
        logger->Error(rtl::Format("Conexão com o banco de dados perdida ao fechar a janela \"%s\": %s",
                                  windowTitle().toStdString(), erro->c_str()));
    // Set before the message box, which runs its own event loop: a close arriving while the box is
    // open then skips the unsaved-data question.
    conexaoPerdida_ = true;
    ui::ShowMessageBox(rtl::Format("A conexão com o banco de dados foi perdida. As alterações de \"%s\" que não "
                                   "tinham sido gravadas foram perdidas. A janela será fechada; verifique a rede e "
                                   "entre no programa novamente.",
                                   windowTitle().toStdString()),
                       "Fechar", ui::MsgIcon::Warning, ui::mbOk);
    return true;
}

// Asks about unsaved data only while a record is being edited or inserted. Yes saves and closes,
// No discards the edit and closes, and any other answer keeps the window open.
void TfrmToolBarForm::closeEvent(QCloseEvent* event) {
    // Once the connection is lost, nothing is asked again: the window goes.
    if (!conexaoPerdida_ && dados_ && (dados_->State() == db::dsEdit || dados_->State() == db::dsInsert)) {
        switch (ui::ShowMessageBox("Há dados ainda não gravados. Quer gravá-los agora?", "Fechar", ui::MsgIcon::Warning,
                                   ui::mbYesNoCancel)) {
            case ui::mrYes:
                // Two outcomes of Yes keep the window open: the handler reports failure, or the
                // record is still being edited afterwards. A lost connection is the exception,
                // since SemConexao has told the user and the window may go.
                if (!ui::CallHandler([this] { SemConexao([this] { Gravar(); }); }) ||
                    (!conexaoPerdida_ && dados_ &&
                     (dados_->State() == db::dsEdit || dados_->State() == db::dsInsert))) {
                    event->ignore();
                    return;
                }
                break;
            case ui::mrNo:
                dados_->Cancel();
                break;
            default:
                event->ignore();
                return;
        }
    }
    // Reached only when the close goes ahead, so a refused close leaves the refresh running.
    timer_->stop();
    event->accept();
}

// ---- TfrmCadDataSet

TfrmCadDataSet::TfrmCadDataSet(brevanto::TConnection& conexao, QWidget* parent) : TfrmToolBarForm(parent) {
    // The query works on the connection's shared database and transaction, so the connection must
    // outlive this window. The dataset is not attached here; SetDataSet does that.
    tblDados_ = std::make_unique<db::TIBQuery>(&conexao.Database(), &conexao.Transaction(), "tblDados");
    actPesquisa = new QAction(this);
    actPesquisa->setShortcut(QKeySequence(Qt::Key_F3));
    addAction(actPesquisa);
    db::TIBQuery& t = *tblDados_;
    t.BeforeDelete = [](db::TDataSet&) {
        // A refusal leaves through rtl::Abort, which stops the delete before it reaches the table.
        if (!ui::ConfirmarSimNao("Quer realmente excluí-lo dos arquivos?", "Confirme")) rtl::Abort();
    };
    brevanto::GravarAoAlterar(t, conexao.Transaction());
    t.OnDeleteError = [](db::TDataSet&, db::EDatabaseError& e, db::TDataAction& action) {
        ui::MostrarAviso(MensagemErroExclusao(e));
        // The user has already seen the message, so the operation is aborted rather than failed
        // with the same error.
        action = db::daAbort;
    };
    t.OnPostError = [](db::TDataSet&, db::EDatabaseError& e, db::TDataAction& action) {
        // A lost connection goes on to the window, which closes saying what
        // was not saved.
        if (db::ConexaoPerdida(e)) {
            // daFail lets the error travel on, so that SemConexao can recognise it when the save
            // was started by closing the window.
            action = db::daFail;
            return;
        }
        ui::MostrarAviso(MensagemErroGravacao(e));
        action = db::daAbort;
    };
    // Shared by the four events below. ControleNaoEditando is read at each event, so a screen may
    // set it after construction; nullptr means there is no control to switch.
    auto estado = [this](db::TDataSet& ds) {
        if (ControleNaoEditando)
            ControleNaoEditando->setEnabled(!(ds.State() == db::dsEdit || ds.State() == db::dsInsert));
    };
    t.AfterEdit = estado;
    t.AfterInsert = estado;
    t.AfterCancel = estado;
    t.AfterScroll = estado;
}

// Detaches the base class from the query before tblDados_ is freed, because the base part is
// destroyed later and would otherwise hold a dangling pointer.
TfrmCadDataSet::~TfrmCadDataSet() { SetDataSet(nullptr); }

}  // namespace forms
