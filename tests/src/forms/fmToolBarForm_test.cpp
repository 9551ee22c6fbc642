// The base of the registration windows: key filters, messages, toolbar and title bar.
#include "forms/fmToolBarForm.h"
#include "db/ClientDataSet.h"
#include "db/Field.h"
#include "db/Firebird.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/dmImageLists.h"

namespace {

// Images of different formats never compare equal in Qt, so each side goes through here first.
QImage Argb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

// Saves a picture of the window when RODERAD_CAPTURAS names a folder.
void Capturar(const QImage& imagem, const char* nome) {
    const QString pasta = qEnvironmentVariable("RODERAD_CAPTURAS");
    if (!pasta.isEmpty()) imagem.save(pasta + "/" + nome);
}

// One record, ANA, in a table at rest. MergeChangeLog makes it count as stored data and not as a
// pending insert, so a window opened on it starts with nothing to save.
std::unique_ptr<db::TClientDataSet> Tabela() {
    auto ds = std::make_unique<db::TClientDataSet>("cds");
    ds->AddField("ID", db::ftInteger);
    ds->AddField("NOME", db::ftString, 20);
    ds->CreateDataSet();
    ds->Append();
    ds->FieldByName("ID").SetAsInteger(1);
    ds->FieldByName("NOME").SetAsString("ANA");
    ds->Post();
    ds->MergeChangeLog();
    return ds;
}

}  // namespace

// The filter gets the typed character and returns the one to enter, perhaps changed, or 0 to drop
// the key.
TEST(CadastroRegras, KeyFilters) {
    using forms::FiltrarTecla;
    using F = forms::TFiltroTecla;
    // The value 8 is the backspace character, which a digits-only box must still let through. A
    // percentage turns '.' into ',' so that either key writes the decimal comma. Letters may be
    // raised to capitals, accented ones included: 'é' gives 'É'. The characters are char32_t so
    // that an accented letter is a single value.
    struct Case {
        F f;
        char32_t in, out;
    } cases[] = {
        {F::SomenteNumeros, '5', '5'},
        {F::SomenteNumeros, 'a', 0},
        {F::SomenteNumeros, 8, 8},
        {F::Fone, '(', '('},
        {F::Fone, '+', 0},
        {F::Data, '/', '/'},
        {F::Data, '-', 0},
        {F::Percentual, '.', ','},
        {F::Percentual, ',', ','},
        {F::Percentual, '-', '-'},  // kept, for the field to refuse a negative in words
        {F::Percentual, 'a', 0},
        {F::Palavra, U'ç', U'ç'},
        {F::Palavra, ' ', 0},
        {F::Referencia, 'a', 'A'},
        {F::Referencia, '@', '@'},
        {F::Referencia, U'ç', 0},
        {F::Localizacao, ' ', 0},
        {F::Nomes, '&', '&'},
        {F::Nomes, '#', 0},
        {F::NomesMaiusculos, U'é', U'É'},
        {F::Observacao, U'ã', U'Ã'},
        {F::Observacao, '#', '#'},
    };
    // Filter and character are printed as numbers to tell which row of the table failed.
    for (const auto& c : cases) EXPECT_EQ(FiltrarTecla(c.f, c.in), c.out) << int(c.f) << " " << int(c.in);
}

// Each function rewords only the server code that concerns it: -530, a foreign key violation, on
// deletion, and -803, a duplicate key, on saving. Other errors keep their own text, as the foreign
// key error does on saving. The duplicate message also carries the server's original text on a
// second line.
TEST(CadastroRegras, ErrorMessagesByServerCode) {
    db::EUpdateError fk("violation of FOREIGN KEY", "", -530);
    db::EUpdateError dup("violation of PRIMARY or UNIQUE KEY", "", -803);
    std::runtime_error other("outro erro");
    EXPECT_EQ(forms::MensagemErroExclusao(fk),
              "Não é possível excluir este registro. Ele está sendo usado em outras tabelas");
    EXPECT_EQ(forms::MensagemErroExclusao(other), "outro erro");
    EXPECT_EQ(forms::MensagemErroGravacao(dup),
              "Há um outro registro com o mesmo código\r\nMens. Orig.: violation of PRIMARY or UNIQUE KEY");
    EXPECT_EQ(forms::MensagemErroGravacao(fk), "violation of FOREIGN KEY");
}

// The form is white under its title bar and toolbar; every toolbar button shows
// its picture of the shared toolbar images, a disabled one its disabled picture.
TEST(ToolBarForm, WhiteFormAndToolbarPictures) {
    ui::test::EnsureApplication();
    // The form's buttons take their pictures from these lists, so the lists come first.
    ui::TImageLists::Criar();
    auto ds = Tabela();
    auto* form = new forms::TfrmToolBarForm();
    QPointer<forms::TfrmToolBarForm> guard(form);
    form->SetCaption("Cadastro de Teste");
    form->SetDataSet(ds.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    const QImage imagem = Argb(form->grab().toImage());
    Capturar(imagem, "record-editing-window.png");

    const QPoint meio = form->pnlConteudo->mapTo(form, form->pnlConteudo->rect().center());
    EXPECT_EQ(QColor(imagem.pixel(meio)), QColor(Qt::white)) << "the form is white";
    // Four pixels in from the right end and the top, where the bar's own colour shows and no
    // button is in the way.
    const QPoint barra = form->MainToolBar->mapTo(form, QPoint(form->MainToolBar->width() - 4, 4));
    EXPECT_EQ(QColor(imagem.pixel(barra)), QColor(195, 195, 195));
    const QPoint titulo = form->pnlTituloDaJanela->mapTo(form, QPoint(form->pnlTituloDaJanela->width() - 4, 4));
    EXPECT_EQ(QColor(imagem.pixel(titulo)), QColor(87, 108, 147));

    // The number is the picture's position, the same in the normal and in the disabled list.
    struct Botao {
        QAction* acao;
        int imagem;
    } botoes[] = {
        {form->tbVoltar, 55},    {form->tbAvancar, 56},  {form->tbIncluir, 49}, {form->tbSalvar, 63},
        {form->tbCopiar, 62},    {form->tbColar, 66},    {form->tbExcluir, 65}, {form->tbCancelar, 58},
        {form->tbLocalizar, 64}, {form->tbImprimir, 68}, {form->tbFechar, 60},  {form->tbAjuda, 57},
    };
    const ui::TImageLists& listas = *ui::ImageLists();
    for (const Botao& b : botoes) {
        SCOPED_TRACE(b.acao->objectName().toStdString());
        ASSERT_FALSE(b.acao->icon().isNull()) << "no text-only button";
        QImage normal, desabilitada;
        ASSERT_TRUE(listas.ImagesDaBarra.GetBitmap(b.imagem, normal));
        ASSERT_TRUE(listas.ImagesDaBarraDisabled.GetBitmap(b.imagem, desabilitada));
        // Each mode is asked of the icon by name, so the disabled picture is checked even on a
        // button that is enabled now.
        EXPECT_EQ(Argb(b.acao->icon().pixmap(QSize(16, 16), QIcon::Normal).toImage()), Argb(normal));
        EXPECT_EQ(Argb(b.acao->icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage()), Argb(desabilitada));
    }
    EXPECT_FALSE(form->tbSalvar->isEnabled()) << "shown with its disabled picture";
    // Deleted by hand, while the dataset it shows is still alive.
    delete form;
}

// Follows one window from browsing to a new record, a paste, a close that is cancelled and a close
// that discards. Paste needs two things at once, a copied record and a dataset being edited, so it
// is checked after each step.
TEST(ToolBarForm, ActionStatesCopyPasteAndCloseCheck) {
    ui::test::EnsureApplication();
    auto ds = Tabela();
    auto* form = new forms::TfrmToolBarForm();
    // Turns null when the window is deleted, which is how the end of the test can ask whether it
    // still exists.
    QPointer<forms::TfrmToolBarForm> guard(form);
    form->SetCaption("Cadastro de Teste");
    EXPECT_EQ(form->pnlTituloDaJanela->text().toStdString(), "Cadastro de Teste");
    form->SetDataSet(ds.get());
    // While browsing, a record can be added or deleted but there is nothing to save; Incluir turns
    // this round.
    EXPECT_TRUE(form->tbIncluir->isEnabled());
    EXPECT_FALSE(form->tbSalvar->isEnabled());
    EXPECT_TRUE(form->tbExcluir->isEnabled());
    EXPECT_FALSE(form->tbColar->isEnabled()) << "nothing copied yet";

    form->CopiarRegistro();
    EXPECT_FALSE(form->tbColar->isEnabled()) << "not editing";
    form->Incluir();
    EXPECT_TRUE(form->tbColar->isEnabled());
    EXPECT_TRUE(form->tbSalvar->isEnabled());
    EXPECT_FALSE(form->tbIncluir->isEnabled());
    {
        ui::test::ScriptedDialogs dialogs;
        // The new record would be overwritten, hence the question; yes brings in ANA's name.
        dialogs.ExpectQuestion("Colar", "Quer substituir o registro atual?", ui::mrYes);
        form->tbColar->trigger();
    }
    EXPECT_EQ(ds->FieldByName("NOME").AsString(), "ANA");
    {
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectMessage(ui::MsgIcon::Warning, "Fechar", "Há dados ainda não gravados. Quer gravá-los agora?",
                              ui::mrCancel);
        // The insert is still open, so closing asks first, and the answer Cancel stops the close.
        form->close();
    }
    ASSERT_FALSE(guard.isNull()) << "Cancel keeps the window and the record";
    EXPECT_EQ(ds->State(), db::dsInsert);
    {
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectMessage(ui::MsgIcon::Warning, "Fechar", "Há dados ainda não gravados. Quer gravá-los agora?",
                              ui::mrNo);
        // No drops the unsaved record: the dataset is back to browsing with ANA alone.
        form->close();
    }
    EXPECT_EQ(ds->State(), db::dsBrowse);
    EXPECT_EQ(ds->RecordCount(), 1);
    // A deferred deletion waits for the event loop, which isn't running here, so the pending event
    // is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "a closed window frees itself";
}

// A copy pasted into a new record writes what the clerk keys in, and leaves
// what the new record gets by itself or nobody writes: the key (flagged or
// named by the window), read-only and calculated fields.
TEST(ToolBarForm, PasteLeavesOutTheKeyReadOnlyAndCalculatedFields) {
    ui::test::EnsureApplication();
    auto ds = std::make_unique<db::TClientDataSet>("cds");
    ds->AddField("ID", db::ftInteger);
    ds->AddField("CODIGO", db::ftInteger);
    ds->AddField("NOME", db::ftString, 20);
    ds->AddField("CADASTRO", db::ftString, 10);
    // Its value comes from OnCalcFields, twice CODIGO (70 gives 140), so a paste has nothing to
    // write there.
    ds->AddField("DOBRO", db::ftInteger, 0, db::fkCalculated);
    ds->OnCalcFields = [](db::TDataSet& d) {
        d.FieldByName("DOBRO").SetAsInteger(d.FieldByName("CODIGO").AsInteger() * 2);
    };
    ds->CreateDataSet();
    // Marks ID as the key through its flags, while CODIGO is named to the window further down. The
    // two ways are tested side by side.
    ds->FieldByName("ID").SetProviderFlags(db::pfInUpdate | db::pfInWhere | db::pfInKey);
    ds->Append();
    ds->FieldByName("ID").SetAsInteger(7);
    ds->FieldByName("CODIGO").SetAsInteger(70);
    ds->FieldByName("NOME").SetAsString("ANA");
    ds->FieldByName("CADASTRO").SetAsString("01/01/2020");
    ds->Post();
    // Set only after the record is posted, since the line that fills CADASTRO has to write to it.
    ds->FieldByName("CADASTRO").SetReadOnly(true);
    forms::TfrmToolBarForm form;
    // The form is a local variable, so closing it must not delete it.
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    // Lower case on purpose: the field is called CODIGO, and the names must match whatever their
    // case.
    form.SetCamposChave({"codigo"});
    form.SetDataSet(ds.get());
    form.CopiarRegistro();
    form.Incluir();
    EXPECT_NO_THROW(form.ColarRegistro());
    EXPECT_TRUE(ds->FieldByName("ID").IsNull()) << "the key flagged pfInKey";
    EXPECT_TRUE(ds->FieldByName("CODIGO").IsNull()) << "the key named by the window";
    EXPECT_TRUE(ds->FieldByName("CADASTRO").IsNull()) << "read-only";
    EXPECT_EQ(ds->FieldByName("NOME").AsString(), "ANA");
    // The same rule asked directly, field by field. DOBRO appears only here, as its value is
    // computed and an empty check would say nothing about the paste.
    for (const char* campo : {"ID", "CODIGO", "CADASTRO", "DOBRO"}) {
        SCOPED_TRACE(campo);
        EXPECT_FALSE(form.CampoColavel(ds->FieldByName(campo)));
    }
    EXPECT_TRUE(form.CampoColavel(ds->FieldByName("NOME")));
    // Ends the open insert before the form goes away.
    ds->Cancel();
}

TEST(ToolBarForm, CtrlSPostsAndF9Inserts) {
    ui::test::EnsureApplication();
    auto ds = Tabela();
    forms::TfrmToolBarForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    auto* edit = new QLineEdit(form.pnlConteudo);
    (new QVBoxLayout(form.pnlConteudo))->addWidget(edit);
    form.SetDataSet(ds.get());
    // Key presses act as shortcuts only in an active window.
    ASSERT_TRUE(ui::test::ShowActive(form));
    edit->setFocus();
    // Pressed inside the edit box, so the window's shortcut has to work while a child has the
    // focus.
    QTest::keyClick(edit, Qt::Key_F9);
    EXPECT_EQ(ds->State(), db::dsInsert);
    ds->FieldByName("ID").SetAsInteger(2);
    // Posts the open insert, which makes the second record next to ANA's.
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ds->State(), db::dsBrowse);
    EXPECT_EQ(ds->RecordCount(), 2);
    // From here on the letters are dropped as they are typed, so "a1b2" leaves "12".
    forms::TfrmToolBarForm::AplicarFiltro(edit, forms::TFiltroTecla::SomenteNumeros);
    QTest::keyClicks(edit, "a1b2");
    EXPECT_EQ(edit->text().toStdString(), "12");
    form.hide();
}
