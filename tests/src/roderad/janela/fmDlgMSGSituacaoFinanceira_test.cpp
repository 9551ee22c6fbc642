// The financial-situation dialog: boxes filled from the counters, the days
// beyond the allowed delay, the category names, "&Sim" and "&Não".
#include "roderad/janela/fmDlgMSGSituacaoFinanceira.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "brevanto/uExceptionsApp.h"
#include "roderad/pedido/uCabecalhoPedido.h"
#include "support/ui/Controle.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/dmImageLists.h"

using ui::test::Controle;

namespace roderad::teste {
namespace {

// Opens the dialog once per case, compares its boxes with the counters given, and checks that the
// answer becomes the result of Confirmar.
TEST(DlgMSGSituacaoFinanceira, ConfirmaComOsContadores) {
    ui::test::EnsureApplication();
    ui::TImageLists::Criar();
    // With 10 days allowed, a delay of 10 exceeds by 0 and one of 11 by 1. A delay of 3 also shows
    // 0 and not -7. The answers vary too, so both results are covered.
    struct {
        int dias;
        const char* excedido;
        int resposta;
        bool confirma;
    } casos[] = {{10, "0", ui::mrOk, true}, {11, "1", ui::mrCancel, false}, {3, "0", ui::mrOk, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dias);
        TSituacaoCliente s;
        s.boa = false;
        s.diasAtraso = c.dias;
        s.titulosProtesto = 2;
        // Counters and names belong together by position: the fifth pair, 5 and "OUTROS", must
        // appear in edtSituacao5 and lblSituacao5.
        s.situacao = {1, 0, 0, 0, 5};
        s.descSituacao = {"SPC", "SERASA", "JURIDICO", "ACORDO", "OUTROS"};
        ui::test::ScriptedDialogs caixas;
        caixas.ExpectDialog("frmDlgMSGSituacaoFinanceira", [&](QDialog& d) {
            auto& dlg = static_cast<TfrmDlgMSGSituacaoFinanceira&>(d);
            EXPECT_EQ(dlg.windowTitle().toStdString(), "Situação Financeira...");
            EXPECT_EQ(Controle<QLineEdit>(dlg, "edtDiasAtraso")->text().toStdString(), std::to_string(c.dias));
            EXPECT_EQ(Controle<QLineEdit>(dlg, "edtTitulosProtesto")->text().toStdString(), "2");
            EXPECT_EQ(Controle<QLineEdit>(dlg, "edtDiasAtrasadoExcedido")->text().toStdString(), c.excedido);
            EXPECT_EQ(Controle<QLabel>(dlg, "lblSituacao5")->text().toStdString(), "OUTROS");
            EXPECT_EQ(Controle<QLineEdit>(dlg, "edtSituacao5")->text().toStdString(), "5");
            EXPECT_EQ(Controle<QLabel>(dlg, "lblInfoAtrasoUltrapassado")->text().toStdString(),
                      "Dias atrasado acima do permitido (10 dias).");
            if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
                dlg.grab().save(capturas + "/TfrmDlgMSGSituacaoFinanceira.png");
            // Closes with the scripted answer: mrOk makes Confirmar return true, mrCancel false.
            d.done(c.resposta);
        });
        // The 10 is the allowed delay, which also appears in the label's text.
        EXPECT_EQ(TfrmDlgMSGSituacaoFinanceira::Confirmar(&s, 10), c.confirma);
    }
}

TEST(DlgMSGSituacaoFinanceira, SemContadores) {
    ui::test::EnsureApplication();
    ui::test::ScriptedDialogs caixas;  // nothing shows
    // Caught by hand because the message text is checked as well as the type. A null pointer must
    // raise the error before a window opens.
    try {
        TfrmDlgMSGSituacaoFinanceira::Confirmar(nullptr, 10);
        // Reached only if Confirmar returns normally, which would be wrong for a missing
        // situation.
        FAIL() << "no error";
    } catch (const app::EValidationError& e) {
        EXPECT_STREQ(e.what(), "Não foi possível carregar as informações da situação financeira do cliente");
    }
}

}  // namespace
}  // namespace roderad::teste
