// The text dialog: caption and read-only text as given.
#include "roderad/janela/fmDlgShowInfo.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "support/ui/Controle.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/dmImageLists.h"

using ui::test::Controle;

namespace roderad::teste {
namespace {

// The callback copies what the dialog shows into locals, and the checks follow once Exibir has
// returned. The sample text has a line break, so the comparison also proves that lines are kept.
TEST(DlgShowInfo, MostraTituloETexto) {
    ui::test::EnsureApplication();
    ui::TImageLists::Criar();
    ui::test::ScriptedDialogs caixas;
    std::string titulo, texto;
    bool somenteLeitura = false;
    // Registered before Exibir, which opens the dialog and runs this callback while it is up.
    caixas.ExpectDialog("frmDlgShowInfo", [&](QDialog& d) {
        auto& dlg = static_cast<TfrmDlgShowInfo&>(d);
        titulo = dlg.windowTitle().toStdString();
        texto = Controle<QPlainTextEdit>(dlg, "memInformacoes")->toPlainText().toStdString();
        somenteLeitura = Controle<QPlainTextEdit>(dlg, "memInformacoes")->isReadOnly();
        if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
            dlg.grab().save(capturas + "/TfrmDlgShowInfo.png");
        // Closes the dialog from inside; until then Exibir does not return.
        d.done(ui::mrOk);
    });
    TfrmDlgShowInfo::Exibir("Endereço de Entrega: Praia", "AV B, 5\nCARMO");
    EXPECT_EQ(titulo, "Endereço de Entrega: Praia");
    EXPECT_EQ(texto, "AV B, 5\nCARMO");
    EXPECT_TRUE(somenteLeitura);
}

}  // namespace
}  // namespace roderad::teste
