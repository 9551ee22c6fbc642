/*
 * Runs the dialog that sends a product to a purchase request, checking both its refusals and what
 * ends up in the database. A scripted handler, matched by the dialog's object name, stands in for
 * the person: it inspects the controls and closes the window with Yes or No, which becomes the
 * boolean result of Executar or ExecutarParametros. The outcome is then read with ValorFora, which
 * sees committed data, so a count of zero means nothing was saved for good. The last test builds
 * the dialog directly and looks at its buttons without running it.
 */
#include "purchasing_telas/fmDlgEnviarItemSolicitacaoCompra.h"

#include <QLabel>

#include "TelasComprasTeste.h"
#include "forms/CustomEdit.h"
#include "forms/qvButton.h"
#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"

namespace purchasing_telas {
namespace {

class EnviarItemTest : public teste::TelasComprasTest {};

TEST_F(EnviarItemTest, ProdutoDesconhecidoRecusadoAntesDeMostrar) {
    ui::test::ScriptedDialogs dialogs;
    try {
        // No dialog is scripted here, because the unknown product code has to raise the exception
        // before a window is opened.
        TfrmDlgEnviarItemSolicitacaoCompra::Executar(Ambiente(), "999999", "", "", 1);
        ADD_FAILURE() << "accepted";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "O código do produto informado é inválido. Não será possível adicionar o item a solicitação de "
                  "compras");
    }
}

TEST_F(EnviarItemTest, NaoNaoGravaNada) {
    ui::test::ScriptedDialogs dialogs;
    // Closing with mrNo makes Executar return false, and neither the request nor its quotation may
    // be written.
    dialogs.ExpectDialog("frmDlgEnviarItemSolicitacaoCompra", [](QDialog& d) { d.done(ui::mrNo); });
    EXPECT_FALSE(TfrmDlgEnviarItemSolicitacaoCompra::Executar(Ambiente(), "000555", "", "", 2));
    EXPECT_EQ(ValorFora("select count(*) from solicitacoes_compras").AsInteger(), 0);
}

TEST_F(EnviarItemTest, SimCriaSolicitacaoRotineiraComOUsuarioLogadoEDatasFixas) {
    ui::test::ScriptedDialogs dialogs;
    // Taken before the dialog runs, so the dates saved later can be measured against it.
    const rtl::TDateTime antes = rtl::Now();
    dialogs.ExpectDialog("frmDlgEnviarItemSolicitacaoCompra", [](QDialog& d) {
        // The cast is unchecked; it holds because the handler is tied to the name of this dialog
        // class.
        auto& dlg = static_cast<TfrmDlgEnviarItemSolicitacaoCompra&>(d);
        EXPECT_EQ(dlg.edtCodigo->Text(), "000555");
        EXPECT_EQ(dlg.edtReferencia->Text(), "AR-5");
        EXPECT_EQ(dlg.edtNomeSolicitador->text().toStdString(), "MARIA") << "the logged user without a name";
        EXPECT_TRUE(dlg.edtCodigo->isReadOnly());
        EXPECT_FALSE(dlg.edtQtde->isVisible());
        EXPECT_EQ(dlg.lblInfo->text().toStdString(), "Falta estoque");
        d.done(ui::mrYes);
    });
    // No quantity and no requester are set, so the defaults show: quantity 1 and the logged user
    // MARIA.
    auto p = Parametros();
    p->SetString("produto_codigo", "000555");
    p->SetString("msg", "Falta estoque");
    EXPECT_TRUE(TfrmDlgEnviarItemSolicitacaoCompra::ExecutarParametros(Ambiente(), p));
    // The second group joins four columns: tipo R, origem L, status P and status_aprov A. The
    // request is thus already approved and passed on to quotation when the call returns.
    EXPECT_EQ(ValorFora("select descricao || '|' || tipo || origem || status || status_aprov || '|' || "
                        "nome_solicitador || '|' || unidade_produto || '|' || qtde from solicitacoes_compras")
                  .AsString(),
              "SOLICITAÇÃO DE COMPRA ROTINEIRA: 000555-ARRUELA|RLPA|MARIA|CX|1.000")
        << "quantity 1 when the caller gives none; the product's own unit";
    // Dates are held as days in a double, so the differences read directly as 3 and 5 days. The
    // tolerance of 0.01 day is about 14 minutes, which covers the time the test itself takes.
    const double necessidade = ValorFora("select dh_necessidade from solicitacoes_compras").AsDateTime();
    const double limite = ValorFora("select dh_limite from solicitacoes_compras").AsDateTime();
    EXPECT_NEAR(necessidade - antes, 3.0, 0.01);
    EXPECT_NEAR(limite - antes, 5.0, 0.01);
    EXPECT_EQ(ValorFora("select count(*) from solicitacoes_compras_eventos where tipo = '000005'").AsInteger(), 1);
    EXPECT_EQ(ValorFora("select status from cotacao").AsString(), "E");
}

TEST_F(EnviarItemTest, SolicitanteSemNomeEOUsuarioDoAmbiente) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgEnviarItemSolicitacaoCompra", [](QDialog& d) {
        auto& dlg = static_cast<TfrmDlgEnviarItemSolicitacaoCompra&>(d);
        EXPECT_EQ(dlg.edtNomeSolicitador->text().toStdString(), "JOSE");
        d.done(ui::mrNo);
    });
    // Only this local copy gets the other user. The name shown must follow it and become JOSE, not
    // the user logged in to the program.
    brevanto::TAmbienteCompras ambiente = Ambiente();
    ambiente.usuario = 22;  // the program's logged user is MARIA
    EXPECT_FALSE(TfrmDlgEnviarItemSolicitacaoCompra::Executar(ambiente, "000555", "", "", 1));
}

TEST_F(EnviarItemTest, SemBancoRecusaAntesDeMostrar) {
    ui::test::ScriptedDialogs dialogs;
    try {
        TfrmDlgEnviarItemSolicitacaoCompra::Executar(brevanto::TAmbienteCompras{}, "000555", "", "", 1);
        ADD_FAILURE() << "accepted";
    } catch (const core::EOperacaoInvalida& e) {
        EXPECT_EQ(std::string(e.what()), "Sem conexão com o banco de dados");
    }
}

TEST_F(EnviarItemTest, EnvioForcadoSoPermiteSim) {
    // Comes first so that the environment read on the next line already carries the forced
    // setting.
    ForcarEnvio();
    TfrmDlgEnviarItemSolicitacaoCompra dlg(Ambiente().forcarEnvio);
    EXPECT_FALSE(dlg.btnCancela->isEnabled());
    EXPECT_TRUE(dlg.btnOk->isEnabled());
}

}  // namespace
}  // namespace purchasing_telas
