// The printer settings dialog played by the user, reading back the settings
// file after each step.
#include "roderad/impressoras/fmDlgConfigImpressoras.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "brevanto/uLocalConfig.h"
#include "forms/CustomEdit.h"
#include "forms/qvButton.h"
#include "ov_api/uExceptions.h"
#include "roderad/impressoras/frConfigImpressora.h"
#include "rtl/IniFile.h"
#include "support/devices/FakeCupsQueue.h"
#include "support/ui/Controle.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/dmImageLists.h"

namespace {

using namespace roderad;
using ui::test::Controle;

// Positions in cboFinalidade, not values of the settings file. Position 0 edits the section
// ImpressoraRelatorios and position 8 edits ImpressoraRoderad; the tests below also use 10 for
// ImpressoraPreVenda and 18 for ImpressoraCarne. Reordering the purposes means changing all four.
constexpr int kRelatorios = 0;
constexpr int kDAV = 8;

// Each test gets a new fixture, so it starts with an empty folder and a settings file nobody has
// written yet. The tests drive the dialog through its controls, then compare the file through Ler,
// which does not go through the configuration object the dialog was given. The dialogs are locals
// of the test bodies, so they are destroyed before the configuration they received.
class ConfigImpressorasTest : public ::testing::Test {
protected:
    // The application object must exist before any widget is built, and the image lists are
    // created before the first dialog.
    void SetUp() override {
        ui::test::EnsureApplication();
        ui::TImageLists::Criar();
        config = std::make_unique<brevanto::TLocalConfig>(arquivo);
    }
    // Each call builds a new dialog on the same configuration, so a second call in a test shows
    // what the first dialog stored. The check is an EXPECT because the ASSERT macros return
    // without a value and cannot be used in a function that returns one.
    std::unique_ptr<TfrmDlgConfigImpressoras> Abrir() {
        auto d = std::make_unique<TfrmDlgConfigImpressoras>(*config);
        EXPECT_TRUE(ui::test::ShowActive(*d));
        return d;
    }
    // A new TIniFile on each call reads what is on disk at that moment. The default "<ausente>"
    // tells a key that was never written from one written as an empty text.
    std::string Ler(const char* secao, const char* chave) const {
        return rtl::TIniFile(arquivo).ReadString(secao, chave, "<ausente>");
    }

    // Declared first, so the queue exists before the other members and outlives them; its name is
    // among the printers the dialog lists.
    testsupport::FakeCupsQueue fila;
    QTemporaryDir dir;
    // Members are initialised in declaration order, so dir has to stay above this line.
    std::string arquivo = dir.filePath("bv_config.ini").toStdString();
    std::unique_ptr<brevanto::TLocalConfig> config;
    // Expected message boxes are queued here before the click that raises them, because the box
    // opens and is answered inside that click.
    ui::test::ScriptedDialogs dialogs;
};

TEST_F(ConfigImpressorasTest, OpensWithNoPurposeAndTheMachinesPrinters) {
    auto d = Abrir();
    auto& f = *Controle<TfmeConfigImpressora>(*d, "fmeConfigImpressora");
    EXPECT_EQ(d->windowTitle().toStdString(), "Configuração de Impressoras");
    EXPECT_EQ(Controle<QComboBox>(*d, "cboFinalidade")->count(), 19);
    // With no purpose chosen the label below stops at its fixed beginning, trailing space
    // included; choosing a purpose adds its name after that space.
    EXPECT_EQ(Controle<QComboBox>(*d, "cboFinalidade")->currentIndex(), -1);
    EXPECT_EQ(Controle<QLabel>(f, "lblImpressora")->text().toStdString(), "Impressora Padrão Para ");
    // findText gives -1 for a text that is not listed. The machine may have other queues, so the
    // test asks for the presence of this one and not for a position or a total.
    EXPECT_GE(Controle<QComboBox>(f, "cboImpPadrao")->findText(QString::fromStdString(fila.Name())), 0);
    EXPECT_EQ(Controle<forms::TqvCustomEdit>(f, "edtQtdeLinhasAvancar")->GetAsInteger(), 3);
    EXPECT_TRUE(Controle<QCheckBox>(f, "chkAtivarGuilhotina")->isChecked());
    // Position 0 of this list is the generic driver, and the file stores the position minus one:
    // position 0 is stored as -1, position 3 as 2, and a stored 3 is shown at position 4, the last
    // of the five.
    ASSERT_EQ(Controle<QComboBox>(f, "cboModeloImpressora")->count(), 5);
    EXPECT_EQ(Controle<QComboBox>(f, "cboModeloImpressora")->itemText(4).toStdString(), "Nitere Térmica");
    EXPECT_EQ(Controle<QComboBox>(f, "cboPortaSerial")->itemText(19).toStdString(), "COM20");
    EXPECT_EQ(Controle<QComboBox>(f, "cboBaudRateImpressora")->itemText(11).toStdString(), "115200");
    // A picture of the dialog is saved when the environment variable names a folder. The result of
    // save is not looked at, so a folder that cannot be written does not fail the test.
    if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
        d->grab().save(capturas + "/TfrmDlgConfigImpressoras.png");
    // Changing a control with no purpose chosen writes nothing.
    Controle<QCheckBox>(f, "chkPreVisualizar")->setChecked(true);
    EXPECT_EQ(Ler("ImpressoraRoderad", "Modelo"), "<ausente>");
}

TEST_F(ConfigImpressorasTest, AFullPurposeLoadsWithoutWritingAndOkWritesWhatChanged) {
    auto d = Abrir();
    auto& f = *Controle<TfmeConfigImpressora>(*d, "fmeConfigImpressora");
    Controle<QComboBox>(*d, "cboFinalidade")->setCurrentIndex(kDAV);
    EXPECT_EQ(Controle<QLabel>(f, "lblImpressora")->text().toStdString(), "Impressora Padrão Para DAV - Roderad");
    // The defaults: DARUMA on serial at 9600, 5 lines, cutter, preview.
    EXPECT_EQ(Controle<QComboBox>(f, "cboModeloImpressora")->currentIndex(), 1);
    // The enabled model list is what tells a full purpose from a printer-only one, where the same
    // list is locked.
    EXPECT_TRUE(Controle<QComboBox>(f, "cboModeloImpressora")->isEnabled());
    EXPECT_TRUE(Controle<QRadioButton>(f, "radSerial")->isChecked());
    EXPECT_FALSE(Controle<QRadioButton>(f, "radSpooler")->isChecked());
    EXPECT_EQ(Controle<QComboBox>(f, "cboBaudRateImpressora")->currentText().toStdString(), "9600");
    // No port is stored, so none is shown as chosen, instead of the first entry of the list.
    EXPECT_EQ(Controle<QComboBox>(f, "cboPortaSerial")->currentIndex(), -1);
    EXPECT_EQ(Controle<forms::TqvCustomEdit>(f, "edtQtdeLinhasAvancar")->GetAsInteger(), 5);
    // The preview is locked while a receipt model is chosen and becomes available with the generic
    // driver, as checked further down.
    EXPECT_FALSE(Controle<QCheckBox>(f, "chkPreVisualizar")->isEnabled());
    // Loading a purpose sets the same controls the user would change. That filling must not count
    // as a change, or opening a purpose and pressing Ok would write its defaults.
    EXPECT_EQ(Ler("ImpressoraRoderad", "Modelo"), "<ausente>");

    // Changes are kept until Ok: nothing is written meanwhile.
    Controle<QComboBox>(f, "cboModeloImpressora")->setCurrentIndex(2);
    EXPECT_EQ(Ler("ImpressoraRoderad", "Modelo"), "<ausente>");
    // The port is chosen while serial is still selected. Going to the spooler later disables this
    // list but keeps its value, which is why Ok still writes COM3.
    Controle<QComboBox>(f, "cboPortaSerial")->setCurrentText("COM3");
    // click() emits clicked as a mouse press would, while setChecked would emit toggled alone.
    Controle<QRadioButton>(f, "radSpooler")->click();
    EXPECT_FALSE(Controle<QRadioButton>(f, "radSerial")->isChecked());
    Controle<QComboBox>(f, "cboModeloImpressora")->setCurrentIndex(0);  // the generic driver
    EXPECT_FALSE(Controle<forms::TqvCustomEdit>(f, "edtQtdeVias")->isEnabled());
    EXPECT_TRUE(Controle<QCheckBox>(f, "chkPreVisualizar")->isEnabled());
    EXPECT_FALSE(Controle<QComboBox>(f, "cboPortaSerial")->isEnabled());
    // Another purpose and back: the changes are shown as they were left.
    Controle<QComboBox>(*d, "cboFinalidade")->setCurrentIndex(kRelatorios);
    Controle<QComboBox>(*d, "cboFinalidade")->setCurrentIndex(kDAV);
    // The file still has no such key at this point, so these values can come only from the changes
    // the dialog holds in memory for each purpose.
    EXPECT_EQ(Controle<QComboBox>(f, "cboModeloImpressora")->currentIndex(), 0);
    EXPECT_TRUE(Controle<QRadioButton>(f, "radSpooler")->isChecked());
    EXPECT_EQ(Ler("ImpressoraRoderad", "Modelo"), "<ausente>");

    d->btnOk->Click();
    EXPECT_FALSE(d->isVisible());
    // Position 0, the generic driver, minus one.
    EXPECT_EQ(Ler("ImpressoraRoderad", "Modelo"), "-1");
    EXPECT_EQ(Ler("ImpressoraRoderad", "Tipo_Comunicacao"), "1");
    EXPECT_EQ(Ler("ImpressoraRoderad", "Porta"), "COM3");
    // The receipt model unchecked the preview on the way.
    EXPECT_EQ(Ler("ImpressoraRoderad", "PreVisualizar"), "0");
    // What was shown and left as it was is not written: the settings keep
    // their defaults.
    for (const char* chave : {"QtdeVias", "Velocidade", "QtdeLinhasAvancar", "AtivarGuilhotina", "Nome_Imp_Padrao"})
        EXPECT_EQ(Ler("ImpressoraRoderad", chave), "<ausente>") << chave;
}

// A number typed that its box refuses is refused in words by Ok, the
// dialog staying open and nothing written: a letter typed was dropped ("1a2"
// copies were 12), a digit past the nine a setting holds was dropped as it
// was typed; each key's change recorded the number left, and Ok wrote it.
TEST_F(ConfigImpressorasTest, ANumberItsBoxRefusesIsRefusedByOkAndNothingIsWritten) {
    auto d = Abrir();
    auto& f = *Controle<TfmeConfigImpressora>(*d, "fmeConfigImpressora");
    Controle<QComboBox>(*d, "cboFinalidade")->setCurrentIndex(kDAV);
    // This leaves a valid change pending beside the bad numbers. A refused Ok must hold it back
    // too, which the loop over the keys checks with "Modelo".
    Controle<QComboBox>(f, "cboModeloImpressora")->setCurrentIndex(2);
    // One case has a letter among the digits, the other has ten digits where nine are the limit.
    // Each message quotes the text exactly as typed and names the field.
    const struct {
        const char* caixa;
        const char* digitado;
        const char* recusa;
    } casos[] = {
        {"edtQtdeVias", "1a2", "'1a2' não é um número válido para o campo 'Qtde vias'."},
        {"edtQtdeLinhasAvancar", "1234567890",
         "'1234567890' tem mais de 9 dígitos para o campo 'Qtde linhas avançar'."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caixa);
        auto* caixa = Controle<forms::TqvCustomEdit>(f, c.caixa);
        // A disabled box ignores the keyboard, so the typing below would prove nothing.
        ASSERT_TRUE(caixa->isEnabled());
        caixa->setFocus();
        // Selecting the loaded number first makes the typed text replace it instead of joining it.
        caixa->selectAll();
        // One key event is sent for each character, so the box handles every intermediate text, as
        // with a real user.
        QTest::keyClicks(caixa, c.digitado);
        EXPECT_EQ(caixa->Text(), c.digitado);
        dialogs.ExpectExceptionBox(c.recusa);
        d->btnOk->Click();
        EXPECT_TRUE(dialogs.Done());
        EXPECT_TRUE(d->isVisible());
        // After the refusal the box keeps the typed text and has the focus, so the user can
        // correct it in place.
        EXPECT_EQ(caixa->Text(), c.digitado);
        EXPECT_TRUE(caixa->hasFocus());
        caixa->selectAll();
        // Gives the box a number that passes, 2 being within 1 to 3 copies and 0 to 20 lines.
        // Otherwise this refusal would still stand when the next case presses Ok.
        QTest::keyClicks(caixa, "2");
    }
    for (const char* chave : {"Modelo", "QtdeVias", "QtdeLinhasAvancar"})
        EXPECT_EQ(Ler("ImpressoraRoderad", chave), "<ausente>") << chave;
    d->btnOk->Click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(Ler("ImpressoraRoderad", "QtdeVias"), "2");
    EXPECT_EQ(Ler("ImpressoraRoderad", "QtdeLinhasAvancar"), "2");
}

TEST_F(ConfigImpressorasTest, CancelWritesNothing) {
    auto d = Abrir();
    auto& f = *Controle<TfmeConfigImpressora>(*d, "fmeConfigImpressora");
    Controle<QComboBox>(*d, "cboFinalidade")->setCurrentIndex(kDAV);
    Controle<QComboBox>(f, "cboModeloImpressora")->setCurrentIndex(2);
    // 4 is above the 3 copies that Ok accepts. The dialog still closes, and no message box was
    // queued, so Cancel does not check the values it drops.
    Controle<forms::TqvCustomEdit>(f, "edtQtdeVias")->SetAsInteger(4);
    d->btnCancela->Click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(Ler("ImpressoraRoderad", "Modelo"), "<ausente>");
    EXPECT_EQ(Ler("ImpressoraRoderad", "QtdeVias"), "<ausente>");
}

TEST_F(ConfigImpressorasTest, AStoredTypeTwoShowsNeitherAndStaysUntilChosen) {
    // The part before the dot is the section and the rest is the key, as the reads through Ler
    // show.
    config->WriteInteger("ImpressoraPreVenda.Tipo_Comunicacao", 2);
    config->WriteInteger("ImpressoraPreVenda.Modelo", 3);
    auto d = Abrir();
    auto& f = *Controle<TfmeConfigImpressora>(*d, "fmeConfigImpressora");
    Controle<QComboBox>(*d, "cboFinalidade")->setCurrentIndex(10);
    // The spooler is stored as 1. A 2 matches neither button, so both stay unchecked instead of
    // falling back to the serial default.
    EXPECT_FALSE(Controle<QRadioButton>(f, "radSerial")->isChecked());
    EXPECT_FALSE(Controle<QRadioButton>(f, "radSpooler")->isChecked());
    EXPECT_EQ(Controle<QComboBox>(f, "cboModeloImpressora")->currentIndex(), 4);
    EXPECT_EQ(Ler("ImpressoraPreVenda", "Tipo_Comunicacao"), "2");
    // Changes another value of the purpose, so that Ok has something to write while the unmatched
    // type has to survive.
    Controle<QCheckBox>(f, "chkAtivarGuilhotina")->setChecked(false);
    d->btnOk->Click();
    EXPECT_EQ(Ler("ImpressoraPreVenda", "Tipo_Comunicacao"), "2");
    EXPECT_EQ(Ler("ImpressoraPreVenda", "AtivarGuilhotina"), "0");
    EXPECT_EQ(Ler("ImpressoraPreVenda", "Modelo"), "3");
    // Choosing "Spooler" stores it.
    d = Abrir();
    Controle<QComboBox>(*d, "cboFinalidade")->setCurrentIndex(10);
    // The assignment to d destroyed the first dialog and with it the frame f refers to, so the
    // button is looked up again, starting from the new dialog.
    Controle<QRadioButton>(*d, "radSpooler")->click();
    d->btnOk->Click();
    EXPECT_EQ(Ler("ImpressoraPreVenda", "Tipo_Comunicacao"), "1");
}

TEST_F(ConfigImpressorasTest, APrinterOnlyPurposeIsLockedAndKeepsNameAndPreview) {
    // A stored value that differs from the box state set later makes that later check a real
    // change.
    config->WriteBool("ImpressoraRelatorios.PreVisualizar", false);
    auto d = Abrir();
    auto& f = *Controle<TfmeConfigImpressora>(*d, "fmeConfigImpressora");
    Controle<QComboBox>(*d, "cboFinalidade")->setCurrentIndex(kRelatorios);
    EXPECT_EQ(Controle<QComboBox>(f, "cboModeloImpressora")->currentIndex(), 0);
    // A printer-only purpose is held on the generic driver and the spooler: both are shown as
    // chosen, and neither can be changed.
    EXPECT_FALSE(Controle<QComboBox>(f, "cboModeloImpressora")->isEnabled());
    EXPECT_TRUE(Controle<QRadioButton>(f, "radSpooler")->isChecked());
    EXPECT_FALSE(Controle<QRadioButton>(f, "radSpooler")->isEnabled());
    EXPECT_FALSE(Controle<QCheckBox>(f, "chkAtivarGuilhotina")->isChecked());
    EXPECT_FALSE(Controle<QCheckBox>(f, "chkPreVisualizar")->isChecked());
    Controle<QComboBox>(f, "cboImpPadrao")->setCurrentText(QString::fromStdString(fila.Name()));
    Controle<QCheckBox>(f, "chkPreVisualizar")->setChecked(true);
    // Back to a full purpose: the model list and "Spooler" are free again.
    Controle<QComboBox>(*d, "cboFinalidade")->setCurrentIndex(kDAV);
    EXPECT_TRUE(Controle<QComboBox>(f, "cboModeloImpressora")->isEnabled());
    EXPECT_TRUE(Controle<QRadioButton>(f, "radSpooler")->isEnabled());
    // Ok is pressed while DAV is on screen, yet the report changes are written. It saves the
    // changes of the purposes visited, not just those of the one shown.
    d->btnOk->Click();
    EXPECT_EQ(Ler("ImpressoraRelatorios", "Nome_Imp_Padrao"), fila.Name());
    EXPECT_EQ(Ler("ImpressoraRelatorios", "PreVisualizar"), "1");
    // The locked model and the copies were displayed but not changed, so they leave no key behind.
    EXPECT_EQ(Ler("ImpressoraRelatorios", "Modelo"), "<ausente>");
    EXPECT_EQ(Ler("ImpressoraRelatorios", "QtdeVias"), "<ausente>");
}

TEST_F(ConfigImpressorasTest, AStoredPrinterThatIsNotInstalledIsShownAsItIsAndKept) {
    config->WriteString("ImpressoraRoderad.Nome_Imp_Padrao", "impressora_que_nao_existe");
    auto d = Abrir();
    auto& f = *Controle<TfmeConfigImpressora>(*d, "fmeConfigImpressora");
    // Taken before a purpose is chosen, so it counts the installed printers alone. The stored name
    // adds an entry of its own while its purpose is shown.
    const int instaladas = Controle<QComboBox>(f, "cboImpPadrao")->count();
    Controle<QComboBox>(*d, "cboFinalidade")->setCurrentIndex(kDAV);
    EXPECT_EQ(Controle<QComboBox>(f, "cboImpPadrao")->currentText().toStdString(),
              "impressora_que_nao_existe (não instalada)");
    // The note in brackets belongs to the caption alone. Were it part of the chosen name, it would
    // end up in the settings file.
    EXPECT_EQ(f.ImpressoraEscolhida(), "impressora_que_nao_existe");
    // Another value of the purpose changed: the printer stays as configured.
    Controle<QCheckBox>(f, "chkAtivarGuilhotina")->setChecked(false);
    // A purpose without a printer shows none chosen, and the missing one
    // is no longer offered.
    Controle<QComboBox>(*d, "cboFinalidade")->setCurrentIndex(kRelatorios);
    EXPECT_EQ(Controle<QComboBox>(f, "cboImpPadrao")->currentIndex(), -1);
    EXPECT_EQ(Controle<QComboBox>(f, "cboImpPadrao")->count(), instaladas);
    d->btnOk->Click();
    EXPECT_EQ(Ler("ImpressoraRoderad", "Nome_Imp_Padrao"), "impressora_que_nao_existe");
    EXPECT_EQ(Ler("ImpressoraRoderad", "AtivarGuilhotina"), "0");
    // Looking at a purpose that has no printer is not a change, so not even an empty name is
    // written.
    EXPECT_EQ(Ler("ImpressoraRelatorios", "Nome_Imp_Padrao"), "<ausente>");

    // Choosing an installed printer stores it.
    d = Abrir();
    Controle<QComboBox>(*d, "cboFinalidade")->setCurrentIndex(kDAV);
    // A new reference is needed because f belonged to the dialog just replaced.
    auto& g = *Controle<TfmeConfigImpressora>(*d, "fmeConfigImpressora");
    Controle<QComboBox>(g, "cboImpPadrao")
        ->setCurrentIndex(Controle<QComboBox>(g, "cboImpPadrao")->findText(QString::fromStdString(fila.Name())));
    d->btnOk->Click();
    EXPECT_EQ(Ler("ImpressoraRoderad", "Nome_Imp_Padrao"), fila.Name());
}

TEST_F(ConfigImpressorasTest, OkChecksCopiesAndLines) {
    auto d = Abrir();
    auto& f = *Controle<TfmeConfigImpressora>(*d, "fmeConfigImpressora");
    Controle<QComboBox>(*d, "cboFinalidade")->setCurrentIndex(kDAV);
    // Each refusal is tested one step past the limit and each acceptance on it: 4 then 3 copies,
    // 21 then 20 lines. SetAsInteger skips the keyboard, so it is the range check of Ok that
    // answers here and not the box's own refusal of typed text.
    Controle<forms::TqvCustomEdit>(f, "edtQtdeVias")->SetAsInteger(4);
    dialogs.ExpectExceptionBox("Erro: Informe um valor entre 1 e 3 para quantidade de vias e tente novamente");
    d->btnOk->Click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(Ler("ImpressoraRoderad", "QtdeVias"), "<ausente>") << "a refused value is not stored";
    // Back within range first, so that the next Ok is refused for the lines alone.
    Controle<forms::TqvCustomEdit>(f, "edtQtdeVias")->SetAsInteger(3);
    Controle<forms::TqvCustomEdit>(f, "edtQtdeLinhasAvancar")->SetAsInteger(21);
    dialogs.ExpectExceptionBox(
        "Erro: Informe um valor entre 0 e 20 para quantidade de linhas à avançar e tente novamente");
    d->btnOk->Click();
    EXPECT_TRUE(d->isVisible());
    Controle<forms::TqvCustomEdit>(f, "edtQtdeLinhasAvancar")->SetAsInteger(20);
    d->btnOk->Click();
    EXPECT_FALSE(d->isVisible());
    // The result can be read after closing because the test still owns the dialog.
    EXPECT_EQ(d->result(), ui::mrOk);
    EXPECT_EQ(Ler("ImpressoraRoderad", "QtdeVias"), "3");
    EXPECT_EQ(Ler("ImpressoraRoderad", "QtdeLinhasAvancar"), "20");
}

TEST_F(ConfigImpressorasTest, ExecutarShowsTheDialogOnTheStationSettings) {
    // Executar takes no configuration, so the test points the global path at its own file and
    // releases the shared configuration before the call. Both are undone at the end so that later
    // tests do not inherit this file.
    const std::string anterior = brevanto::ArquivoConfigLocal;
    brevanto::ArquivoConfigLocal = arquivo;
    brevanto::LiberarLocalConfig();
    // The script runs while Executar is showing the dialog, so it is registered beforehand. It is
    // matched by object name and the cast is unchecked, so the name must belong to this dialog
    // type. The Ok inside it lets Executar return.
    dialogs.ExpectDialog("frmDlgConfigImpressoras", [](QDialog& dlg) {
        auto& d = static_cast<TfrmDlgConfigImpressoras&>(dlg);
        Controle<QComboBox>(d, "cboFinalidade")->setCurrentIndex(18);
        Controle<QComboBox>(d, "cboModeloImpressora")->setCurrentIndex(3);
        d.btnOk->Click();
    });
    TfrmDlgConfigImpressoras::Executar();
    // Position 3 of the model list is stored as 2.
    EXPECT_EQ(Ler("ImpressoraCarne", "Modelo"), "2");
    brevanto::LiberarLocalConfig();
    brevanto::ArquivoConfigLocal = anterior;
}

TEST(ConfigImpressorasRegras, ValuesOutsideTheRangesAreRefused) {
    // The two accepted pairs are the corners of the ranges. Each refused pair breaks one limit by
    // one, 0 or 4 copies, -1 or 21 lines, with the other value in range, so neither check can hide
    // behind the other.
    const struct {
        int vias, linhas;
        bool ok;
    } casos[] = {{1, 0, true}, {3, 20, true}, {0, 5, false}, {4, 5, false}, {2, -1, false}, {2, 21, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.vias) + " vias, " + std::to_string(c.linhas) + " linhas");
        TValoresImpressora v;
        v.qtdeVias = c.vias;
        v.qtdeLinhasAvancar = c.linhas;
        if (c.ok)
            EXPECT_NO_THROW(ValidarValores(v));
        else
            EXPECT_THROW(ValidarValores(v), core::EValidationError);
    }
}

}  // namespace
