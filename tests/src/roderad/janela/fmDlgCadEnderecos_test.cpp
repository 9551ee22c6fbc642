// The delivery-address dialog offscreen on the process-wide connection: a CEP
// fills the address, Ok registers it and hands the id back, a refusal keeps
// the dialog open.
#include "db/ClientDataSet.h"
#include "db/Field.h"
#include "db/Firebird.h"

#include "roderad/janela/fmDlgCadEnderecos.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "brevanto/dmCEPS.h"
#include "forms/frEndereco.h"
#include "forms/qvButton.h"
#include "roderad/pedido/uCadEnderecos.h"
#include "src/brevanto/ConexaoTeste.h"
#include "support/ui/Controle.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/dmImageLists.h"

using ui::test::Controle;

namespace roderad::teste {
namespace {

// Runs the address dialog on the shared connection, with one known postal code in the database and
// the web look-up replaced by SemWeb.
class DlgCadEnderecosTest : public brevanto::teste::ConexaoTest {
public:
    static void SetUpTestSuite() {
        // The city and the postal code share the municipality code 2611606. The street is stored
        // in two parts, "RUA" and "DO SOL", which the dialog joins to "RUA DO SOL".
        PrepararBanco({
            "insert into cidade (cidade_cod_ibge, cidade_descricao, uf_cod_ibge) values ('2611606', 'RECIFE', 26)",
            "insert into ceps_ce (acep, tipo, alogradouro, nome_bairro, nome_cidade, auf, cod_municipio) "
            "values ('50000000', 'RUA', 'DO SOL', 'CENTRO', 'RECIFE', 'PE', '2611606')",
        });
    }
    // No postal-code web service in these tests.
    static TfrmDlgCadEnderecos::TConsultaCep SemWeb() {
        // A null result means the web found nothing, so the address can only come from the row
        // inserted above.
        return [](const std::string&) { return std::shared_ptr<core::ICepInfo>(); };
    }

protected:
    void SetUp() override {
        // The application object comes first, as Qt needs it before widgets or pixmaps are made.
        ui::test::EnsureApplication();
        ui::TImageLists::Criar();
    }
};

TEST_F(DlgCadEnderecosTest, CepPreencheEOkDevolveOId) {
    ui::test::ScriptedDialogs caixas;
    std::string rua, cidade, municipio;
    // The handler runs while Cadastrar is inside the dialog. The dialog's data is copied into
    // outer variables, so it can be checked after the dialog is gone.
    caixas.ExpectDialog("frmDlgCadEnderecos", [&](QDialog& d) {
        auto& dlg = static_cast<TfrmDlgCadEnderecos&>(d);
        EXPECT_EQ(dlg.windowTitle().toStdString(), "Cadastro de endereços");
        Controle<QLineEdit>(dlg, "edtDescricao")->setText("CASA DA PRAIA");
        // Setting the field is enough to start the look-up, and the next lines already read the
        // filled address.
        dlg.cdsEndereco().FieldByName("ACEP").SetAsString("50000000");
        rua = dlg.cdsEndereco().FieldByName("AENDERECO").AsString();
        cidade = dlg.cdsEndereco().FieldByName("ACIDADE").AsString();
        municipio = dlg.cdsEndereco().FieldByName("COD_MUNICIPIO").AsString();
        // Zero is accepted as a house number and must reach the table as 0, not as null or a
        // refusal.
        dlg.cdsEndereco().FieldByName("NNUMERO").SetAsInteger(0);
        if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
            dlg.grab().save(capturas + "/TfrmDlgCadEnderecos.png");
        dlg.btnOk->click();
    });
    caixas.ExpectMessage(ui::MsgIcon::Information, "Cadastro de endereços", "Endereço adicionado com sucesso");
    // Starting at 0 shows that the id checked below was really handed back by Cadastrar.
    std::int32_t id = 0;
    EXPECT_TRUE(TfrmDlgCadEnderecos::Cadastrar(brevanto::Connection->Database(), brevanto::Connection->Transaction(),
                                               std::nullopt, id, SemWeb()));
    EXPECT_EQ(rua, "RUA DO SOL");
    EXPECT_EQ(cidade, "RECIFE");
    EXPECT_EQ(municipio, "2611606");
    // The query below needs a valid id, so the test stops here without one.
    ASSERT_GT(id, 0);
    // Written in the process-wide transaction, which the order commits.
    db::Statement st(brevanto::Connection->Database(), brevanto::Connection->Transaction(),
                     "select aendereco, nnumero, cod_pais from enderecos where id = :id");
    st.SetParam("id", id);
    st.Open();
    ASSERT_TRUE(st.Fetch());
    EXPECT_EQ(st.AsString(0), "RUA DO SOL");
    EXPECT_EQ(st.AsInteger(1), 0);
    // The test never enters a country code, yet the stored row carries 1058.
    EXPECT_EQ(st.AsString(2), "1058");
}

TEST_F(DlgCadEnderecosTest, RecusaMantemODialogoAberto) {
    ui::test::ScriptedDialogs caixas;
    // It starts as false, so the test also fails if the handler never runs.
    bool aberto = false;
    caixas.ExpectDialog("frmDlgCadEnderecos", [&](QDialog& d) {
        auto& dlg = static_cast<TfrmDlgCadEnderecos&>(d);
        dlg.show();
        Controle<QLineEdit>(dlg, "edtDescricao")->setText("LAR");
        dlg.btnOk->click();
        // Right after the refused Ok the result must not be mrOk.
        aberto = dlg.result() != ui::mrOk;
        // The refusal left the dialog running, so it is closed here; otherwise Cadastrar would not
        // return.
        d.done(ui::mrCancel);
    });
    caixas.ExpectExceptionBox("Informe um nome válido para o local e tente novamente.");
    std::int32_t id = 0;
    EXPECT_FALSE(TfrmDlgCadEnderecos::Cadastrar(brevanto::Connection->Database(), brevanto::Connection->Transaction(),
                                                std::nullopt, id, SemWeb()));
    EXPECT_TRUE(aberto);
}

}  // namespace
}  // namespace roderad::teste
