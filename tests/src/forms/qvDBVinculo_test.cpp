#include "forms/qvDBVinculo.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "db/ClientDataSet.h"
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
    void TearDown() override { vinculo->SetDataSet(nullptr); }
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

// Each box takes at most what its field stores.
TEST_F(VinculoDadosTest, BoxesTakeWhatTheirFieldsStore) {
    Digitar(nome, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(nome->text(), "ABCDEFGHIJ");
    Digitar(codigo, "12345678901");
    EXPECT_EQ(codigo->text(), "123456789");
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
    dialogos.ExpectMessage(ui::MsgIcon::None, "Erro", "Data inválida");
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

}  // namespace
