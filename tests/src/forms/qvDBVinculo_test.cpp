#include "forms/qvDBVinculo.h"

#include <gtest/gtest.h>

#include "rtl/Exceptions.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "db/ClientDataSet.h"
#include "forms/qvDBCtrls.h"
#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

namespace {

class VinculoDadosTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        ds.AddField("NOME", db::ftString, 10);
        ds.AddField("CODIGO", db::ftInteger);
        ds.AddField("NASCIMENTO", db::ftDate);
        ds.AddField("OBS", db::ftString, 20);
        ds.CreateDataSet();
        ds.Append();
        ds.FieldByName("NASCIMENTO").SetAsDateTime(rtl::EncodeDate(1990, 3, 15));
        ds.Post();
        auto* layout = new QVBoxLayout(&janela);
        for (QLineEdit** e : {&nome, &codigo, &nascimento, &outra}) {
            *e = new QLineEdit(&janela);
            layout->addWidget(*e);
        }
        obs = new QPlainTextEdit(&janela);
        layout->addWidget(obs);
        vinculo = new forms::TVinculoDados(&janela);
        vinculo->Ligar(nome, "NOME");
        vinculo->Ligar(codigo, "CODIGO");
        vinculo->Ligar(nascimento, "NASCIMENTO");
        vinculo->Ligar(obs, "OBS");
        vinculo->SetDataSet(&ds);
        ASSERT_TRUE(ui::test::ShowActive(janela));
    }
    // The binding lets go of the dataset before its boxes go (as the windows do).
    void TearDown() override {
        if (vinculo) vinculo->SetDataSet(nullptr);
    }
    void Digitar(QLineEdit* e, const QString& texto) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
    }
    db::TClientDataSet ds{"cds"};
    QWidget janela;
    QLineEdit *nome = nullptr, *codigo = nullptr, *nascimento = nullptr, *outra = nullptr;
    QPlainTextEdit* obs = nullptr;
    forms::TVinculoDados* vinculo = nullptr;
};

// Each box takes at most what its field stores: a text box is cut at its
// column; a number box keeps a digit past its column, as typed, and the
// record's write refuses it in words, never cut to another number.
TEST_F(VinculoDadosTest, BoxesTakeWhatTheirFieldsStore) {
    Digitar(nome, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(nome->text(), "ABCDEFGHIJ");
    Digitar(codigo, "12345678901");
    EXPECT_EQ(codigo->text(), "12345678901");
    try {
        vinculo->GravarPendentes();
        ADD_FAILURE() << "a number past its column is refused";
    } catch (const rtl::EConvertError& e) {
        EXPECT_STREQ(e.what(), "'12345678901' tem mais de 9 dígitos");
    }
    Digitar(codigo, "123456789");
    obs->setFocus();
    obs->insertPlainText(QString("x").repeated(30));
    EXPECT_EQ(obs->toPlainText().size(), 20);
    outra->setFocus();
    vinculo->GravarPendentes();
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "ABCDEFGHIJ");
    EXPECT_EQ(ds.FieldByName("CODIGO").AsInteger(), 123456789);
}

// A date that does not exist is refused when its box is left and when the
// record is written; the box keeps it and the field keeps its date.
TEST_F(VinculoDadosTest, ADateThatDoesNotExistIsRefusedAndKept) {
    ui::test::ScriptedDialogs dialogos;
    dialogos.ExpectMessage(ui::MsgIcon::Error, ui::ApplicationTitle(), "Data inválida.");
    Digitar(nascimento, "31/02/2026");
    outra->setFocus();
    EXPECT_TRUE(nascimento->hasFocus());
    EXPECT_EQ(nascimento->text(), "31/02/2026");
    EXPECT_TRUE(ds.State() == db::dsEdit) << "the record is being changed";
    try {
        vinculo->GravarPendentes();
        ADD_FAILURE() << "no exception";
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(), "Data inválida");
    }
    EXPECT_EQ(nascimento->text(), "31/02/2026");
    EXPECT_DOUBLE_EQ(ds.FieldByName("NASCIMENTO").AsDateTime(), rtl::EncodeDate(1990, 3, 15));
    EXPECT_TRUE(dialogos.Done());
    // A real date is written.
    Digitar(nascimento, "28/02/2026");
    outra->setFocus();
    EXPECT_TRUE(outra->hasFocus());
    EXPECT_DOUBLE_EQ(ds.FieldByName("NASCIMENTO").AsDateTime(), rtl::EncodeDate(2026, 2, 28));
}

// Boxes destroyed while the binding still holds its dataset: what the
// dataset does afterwards (a field set, a record written, another row, the
// binding let go) leaves them alone; typing pending in a box that is gone is
// not written, and the boxes still there go on working.
TEST_F(VinculoDadosTest, BoxesDestroyedBeforeTheBindingAreLeftAlone) {
    Digitar(nome, "PENDENTE");  // typed, not yet written: the box is left by its destruction
    EXPECT_TRUE(ds.State() == db::dsEdit);
    delete nome;
    nome = nullptr;
    delete obs;
    obs = nullptr;
    ds.FieldByName("NOME").SetAsString("OUTRO");
    ds.FieldByName("OBS").SetAsString("NOTA");
    Digitar(codigo, "42");
    outra->setFocus();
    ds.Post();
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "OUTRO");
    EXPECT_EQ(ds.FieldByName("OBS").AsString(), "NOTA");
    EXPECT_EQ(ds.FieldByName("CODIGO").AsInteger(), 42);
    ds.Append();
    EXPECT_EQ(codigo->text(), "");
    ds.Cancel();
    EXPECT_EQ(codigo->text(), "42");
    delete codigo;
    codigo = nullptr;
    ds.Close();
    EXPECT_EQ(nascimento->text(), "");
    delete vinculo;  // lets go of the dataset, showing the boxes left once more
    vinculo = nullptr;
}

// A value box that outlives its binding: a choice in it runs the box's own
// handler and reaches neither the binding nor the dataset.
TEST_F(VinculoDadosTest, AValueBoxOutlivingItsBindingRunsOnlyItsOwnHandler) {
    forms::TqvDbValueCombobox tipo(&janela);
    tipo.SetItems({"Física", "Jurídica"});
    tipo.SetValues({"F", "J"});
    int mudancas = 0;
    tipo.OnChange = [&](forms::TqvDbValueCombobox&) { ++mudancas; };
    vinculo->Ligar(&tipo, "OBS");
    tipo.setCurrentIndex(1);
    EXPECT_EQ(ds.FieldByName("OBS").AsString(), "J");
    EXPECT_EQ(mudancas, 1);
    ds.Post();
    delete vinculo;
    vinculo = nullptr;
    tipo.setCurrentIndex(0);
    EXPECT_EQ(mudancas, 2);
    EXPECT_EQ(ds.FieldByName("OBS").AsString(), "J");
    EXPECT_TRUE(ds.State() == db::dsBrowse);
}

}  // namespace
