// The dataset layer's headers come before Qt's (names Qt defines as macros).
#include "db/ClientDataSet.h"
#include "db/Field.h"
#include "db/Firebird.h"
#include "fmToolBarForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

namespace {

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

TEST(CadastroRegras, KeyFilters) {
    using forms::FiltrarTecla;
    using F = forms::TFiltroTecla;
    struct Case {
        F f;
        char32_t in, out;
    } cases[] = {
        {F::SomenteNumeros, '5', '5'}, {F::SomenteNumeros, 'a', 0},   {F::SomenteNumeros, 8, 8},
        {F::Fone, '(', '('},           {F::Fone, '+', 0},             {F::Data, '/', '/'},
        {F::Data, '-', 0},             {F::Percentual, '.', ','},     {F::Percentual, ',', ','},
        {F::Palavra, U'ç', U'ç'},      {F::Palavra, ' ', 0},          {F::Referencia, 'a', 'A'},
        {F::Referencia, '@', '@'},     {F::Referencia, U'ç', 0},      {F::Localizacao, ' ', 0},
        {F::Nomes, '&', '&'},          {F::Nomes, '#', 0},            {F::NomesMaiusculos, U'é', U'É'},
        {F::Observacao, U'ã', U'Ã'},   {F::Observacao, '#', '#'},
    };
    for (const auto& c : cases) EXPECT_EQ(FiltrarTecla(c.f, c.in), c.out) << int(c.f) << " " << int(c.in);
}

TEST(CadastroRegras, ErrorMessagesByServerCode) {
    db::EUpdateError fk("violation of FOREIGN KEY", "", -530);
    db::EUpdateError dup("violation of PRIMARY or UNIQUE KEY", "", -803);
    std::runtime_error other("outro erro");
    EXPECT_EQ(forms::MensagemErroExclusao(fk), "Não é possível excluir este registro. Ele está sendo usado em outras tabelas");
    EXPECT_EQ(forms::MensagemErroExclusao(other), "outro erro");
    EXPECT_EQ(forms::MensagemErroGravacao(dup),
              "Há um outro registro com o mesmo código\r\nMens. Orig.: violation of PRIMARY or UNIQUE KEY");
    EXPECT_EQ(forms::MensagemErroGravacao(fk), "violation of FOREIGN KEY");
}

TEST(ToolBarForm, ActionStatesCopyPasteAndCloseCheck) {
    ui::test::EnsureApplication();
    auto ds = Tabela();
    auto* form = new forms::TfrmToolBarForm();
    QPointer<forms::TfrmToolBarForm> guard(form);
    form->SetCaption("Cadastro de Teste");
    EXPECT_EQ(form->pnlTituloDaJanela->text().toStdString(), "Cadastro de Teste");
    form->SetDataSet(ds.get());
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
        dialogs.ExpectQuestion("Colar", "Quer substituir o registro atual?", ui::mrYes);
        form->tbColar->trigger();
    }
    EXPECT_EQ(ds->FieldByName("NOME").AsString(), "ANA");
    {
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectMessage(ui::MsgIcon::Warning, "Fechar", "Há dados ainda não gravados. Quer gravá-los agora?",
                              ui::mrCancel);
        form->close();
    }
    ASSERT_FALSE(guard.isNull()) << "Cancel keeps the window and the record";
    EXPECT_EQ(ds->State(), db::dsInsert);
    {
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectMessage(ui::MsgIcon::Warning, "Fechar", "Há dados ainda não gravados. Quer gravá-los agora?",
                              ui::mrNo);
        form->close();
    }
    EXPECT_EQ(ds->State(), db::dsBrowse);
    EXPECT_EQ(ds->RecordCount(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "a closed window frees itself";
}

TEST(ToolBarForm, CtrlSPostsAndF9Inserts) {
    ui::test::EnsureApplication();
    auto ds = Tabela();
    forms::TfrmToolBarForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    auto* edit = new QLineEdit(form.pnlConteudo);
    (new QVBoxLayout(form.pnlConteudo))->addWidget(edit);
    form.SetDataSet(ds.get());
    ASSERT_TRUE(ui::test::ShowActive(form));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F9);
    EXPECT_EQ(ds->State(), db::dsInsert);
    ds->FieldByName("ID").SetAsInteger(2);
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ds->State(), db::dsBrowse);
    EXPECT_EQ(ds->RecordCount(), 2);
    forms::TfrmToolBarForm::AplicarFiltro(edit, forms::TFiltroTecla::SomenteNumeros);
    QTest::keyClicks(edit, "a1b2");
    EXPECT_EQ(edit->text().toStdString(), "12");
    form.hide();
}
