// The printer settings dialog played by the user, reading back the settings
// file after each step.
#include "roderad/impressoras/fmDlgConfigImpressoras.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>

#include "brevanto/uLocalConfig.h"
#include "forms/CustomEdit.h"
#include "forms/qvButton.h"
#include "ov_api/uExceptions.h"
#include "roderad/impressoras/frConfigImpressora.h"
#include "rtl/IniFile.h"
#include "support/devices/FakeCupsQueue.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/dmImageLists.h"

namespace {

using namespace roderad;

constexpr int kRelatorios = 0;
constexpr int kDAV = 8;

class ConfigImpressorasTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        ui::TImageLists::Criar();
        config = std::make_unique<brevanto::TLocalConfig>(arquivo);
    }
    std::unique_ptr<TfrmDlgConfigImpressoras> Abrir() {
        auto d = std::make_unique<TfrmDlgConfigImpressoras>(*config);
        EXPECT_TRUE(ui::test::ShowActive(*d));
        return d;
    }
    std::string Ler(const char* secao, const char* chave) const {
        return rtl::TIniFile(arquivo).ReadString(secao, chave, "<ausente>");
    }

    testsupport::FakeCupsQueue fila;
    QTemporaryDir dir;
    std::string arquivo = dir.filePath("bv_config.ini").toStdString();
    std::unique_ptr<brevanto::TLocalConfig> config;
    ui::test::ScriptedDialogs dialogs;
};

TEST_F(ConfigImpressorasTest, OpensWithNoPurposeAndTheMachinesPrinters) {
    auto d = Abrir();
    auto& f = *d->fmeConfigImpressora;
    EXPECT_EQ(d->windowTitle().toStdString(), "Configuração de Impressoras");
    EXPECT_EQ(d->cboFinalidade->count(), 19);
    EXPECT_EQ(d->cboFinalidade->currentIndex(), -1);
    EXPECT_EQ(f.lblImpressora->text().toStdString(), "Impressora Padrão Para ");
    EXPECT_GE(f.cboImpPadrao->findText(QString::fromStdString(fila.Name())), 0);
    EXPECT_EQ(f.edtQtdeLinhasAvancar->GetAsInteger(), 3);
    EXPECT_TRUE(f.chkAtivarGuilhotina->isChecked());
    ASSERT_EQ(f.cboModeloImpressora->count(), 5);
    EXPECT_EQ(f.cboModeloImpressora->itemText(4).toStdString(), "Nitere Térmica");
    EXPECT_EQ(f.cboPortaSerial->itemText(19).toStdString(), "COM20");
    EXPECT_EQ(f.cboBaudRateImpressora->itemText(11).toStdString(), "115200");
    if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
        d->grab().save(capturas + "/TfrmDlgConfigImpressoras.png");
    // Changing a control with no purpose chosen writes nothing.
    f.chkPreVisualizar->setChecked(true);
    EXPECT_EQ(Ler("ImpressoraRoderad", "Modelo"), "<ausente>");
}

TEST_F(ConfigImpressorasTest, AFullPurposeLoadsWithoutWritingAndOkWritesWhatChanged) {
    auto d = Abrir();
    auto& f = *d->fmeConfigImpressora;
    d->cboFinalidade->setCurrentIndex(kDAV);
    EXPECT_EQ(f.lblImpressora->text().toStdString(), "Impressora Padrão Para DAV - Roderad");
    // The defaults: DARUMA on serial at 9600, 5 lines, cutter, preview.
    EXPECT_EQ(f.cboModeloImpressora->currentIndex(), 1);
    EXPECT_TRUE(f.cboModeloImpressora->isEnabled());
    EXPECT_TRUE(f.radSerial->isChecked());
    EXPECT_FALSE(f.radSpooler->isChecked());
    EXPECT_EQ(f.cboBaudRateImpressora->currentText().toStdString(), "9600");
    EXPECT_EQ(f.cboPortaSerial->currentIndex(), -1);
    EXPECT_EQ(f.edtQtdeLinhasAvancar->GetAsInteger(), 5);
    EXPECT_FALSE(f.chkPreVisualizar->isEnabled());
    EXPECT_EQ(Ler("ImpressoraRoderad", "Modelo"), "<ausente>");

    // Changes are kept until Ok: nothing is written meanwhile.
    f.cboModeloImpressora->setCurrentIndex(2);
    EXPECT_EQ(Ler("ImpressoraRoderad", "Modelo"), "<ausente>");
    f.cboPortaSerial->setCurrentText("COM3");
    f.radSpooler->click();
    EXPECT_FALSE(f.radSerial->isChecked());
    f.cboModeloImpressora->setCurrentIndex(0);  // the generic driver
    EXPECT_FALSE(f.edtQtdeVias->isEnabled());
    EXPECT_TRUE(f.chkPreVisualizar->isEnabled());
    EXPECT_FALSE(f.cboPortaSerial->isEnabled());
    // Another purpose and back: the changes are shown as they were left.
    d->cboFinalidade->setCurrentIndex(kRelatorios);
    d->cboFinalidade->setCurrentIndex(kDAV);
    EXPECT_EQ(f.cboModeloImpressora->currentIndex(), 0);
    EXPECT_TRUE(f.radSpooler->isChecked());
    EXPECT_EQ(Ler("ImpressoraRoderad", "Modelo"), "<ausente>");

    d->btnOk->Click();
    EXPECT_FALSE(d->isVisible());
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

TEST_F(ConfigImpressorasTest, CancelWritesNothing) {
    auto d = Abrir();
    auto& f = *d->fmeConfigImpressora;
    d->cboFinalidade->setCurrentIndex(kDAV);
    f.cboModeloImpressora->setCurrentIndex(2);
    f.edtQtdeVias->SetAsInteger(4);
    d->btnCancela->Click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(Ler("ImpressoraRoderad", "Modelo"), "<ausente>");
    EXPECT_EQ(Ler("ImpressoraRoderad", "QtdeVias"), "<ausente>");
}

TEST_F(ConfigImpressorasTest, AStoredTypeTwoShowsNeitherAndStaysUntilChosen) {
    config->WriteInteger("ImpressoraPreVenda.Tipo_Comunicacao", 2);
    config->WriteInteger("ImpressoraPreVenda.Modelo", 3);
    auto d = Abrir();
    auto& f = *d->fmeConfigImpressora;
    d->cboFinalidade->setCurrentIndex(10);
    EXPECT_FALSE(f.radSerial->isChecked());
    EXPECT_FALSE(f.radSpooler->isChecked());
    EXPECT_EQ(f.cboModeloImpressora->currentIndex(), 4);
    EXPECT_EQ(Ler("ImpressoraPreVenda", "Tipo_Comunicacao"), "2");
    f.chkAtivarGuilhotina->setChecked(false);
    d->btnOk->Click();
    EXPECT_EQ(Ler("ImpressoraPreVenda", "Tipo_Comunicacao"), "2");
    EXPECT_EQ(Ler("ImpressoraPreVenda", "AtivarGuilhotina"), "0");
    EXPECT_EQ(Ler("ImpressoraPreVenda", "Modelo"), "3");
    // Choosing "Spooler" stores it.
    d = Abrir();
    d->cboFinalidade->setCurrentIndex(10);
    d->fmeConfigImpressora->radSpooler->click();
    d->btnOk->Click();
    EXPECT_EQ(Ler("ImpressoraPreVenda", "Tipo_Comunicacao"), "1");
}

TEST_F(ConfigImpressorasTest, APrinterOnlyPurposeIsLockedAndKeepsNameAndPreview) {
    config->WriteBool("ImpressoraRelatorios.PreVisualizar", false);
    auto d = Abrir();
    auto& f = *d->fmeConfigImpressora;
    d->cboFinalidade->setCurrentIndex(kRelatorios);
    EXPECT_EQ(f.cboModeloImpressora->currentIndex(), 0);
    EXPECT_FALSE(f.cboModeloImpressora->isEnabled());
    EXPECT_TRUE(f.radSpooler->isChecked());
    EXPECT_FALSE(f.radSpooler->isEnabled());
    EXPECT_FALSE(f.chkAtivarGuilhotina->isChecked());
    EXPECT_FALSE(f.chkPreVisualizar->isChecked());
    f.cboImpPadrao->setCurrentText(QString::fromStdString(fila.Name()));
    f.chkPreVisualizar->setChecked(true);
    // Back to a full purpose: the model list and "Spooler" are free again.
    d->cboFinalidade->setCurrentIndex(kDAV);
    EXPECT_TRUE(f.cboModeloImpressora->isEnabled());
    EXPECT_TRUE(f.radSpooler->isEnabled());
    d->btnOk->Click();
    EXPECT_EQ(Ler("ImpressoraRelatorios", "Nome_Imp_Padrao"), fila.Name());
    EXPECT_EQ(Ler("ImpressoraRelatorios", "PreVisualizar"), "1");
    EXPECT_EQ(Ler("ImpressoraRelatorios", "Modelo"), "<ausente>");
    EXPECT_EQ(Ler("ImpressoraRelatorios", "QtdeVias"), "<ausente>");
}

TEST_F(ConfigImpressorasTest, AStoredPrinterThatIsNotInstalledIsShownAsItIsAndKept) {
    config->WriteString("ImpressoraRoderad.Nome_Imp_Padrao", "impressora_que_nao_existe");
    auto d = Abrir();
    auto& f = *d->fmeConfigImpressora;
    const int instaladas = f.cboImpPadrao->count();
    d->cboFinalidade->setCurrentIndex(kDAV);
    EXPECT_EQ(f.cboImpPadrao->currentText().toStdString(), "impressora_que_nao_existe (não instalada)");
    EXPECT_EQ(f.ImpressoraEscolhida(), "impressora_que_nao_existe");
    // Another value of the purpose changed: the printer stays as configured.
    f.chkAtivarGuilhotina->setChecked(false);
    // A purpose without a printer shows none chosen, and the missing one
    // is no longer offered.
    d->cboFinalidade->setCurrentIndex(kRelatorios);
    EXPECT_EQ(f.cboImpPadrao->currentIndex(), -1);
    EXPECT_EQ(f.cboImpPadrao->count(), instaladas);
    d->btnOk->Click();
    EXPECT_EQ(Ler("ImpressoraRoderad", "Nome_Imp_Padrao"), "impressora_que_nao_existe");
    EXPECT_EQ(Ler("ImpressoraRoderad", "AtivarGuilhotina"), "0");
    EXPECT_EQ(Ler("ImpressoraRelatorios", "Nome_Imp_Padrao"), "<ausente>");

    // Choosing an installed printer stores it.
    d = Abrir();
    d->cboFinalidade->setCurrentIndex(kDAV);
    auto& g = *d->fmeConfigImpressora;
    g.cboImpPadrao->setCurrentIndex(g.cboImpPadrao->findText(QString::fromStdString(fila.Name())));
    d->btnOk->Click();
    EXPECT_EQ(Ler("ImpressoraRoderad", "Nome_Imp_Padrao"), fila.Name());
}

TEST_F(ConfigImpressorasTest, OkChecksCopiesAndLines) {
    auto d = Abrir();
    auto& f = *d->fmeConfigImpressora;
    d->cboFinalidade->setCurrentIndex(kDAV);
    f.edtQtdeVias->SetAsInteger(4);
    dialogs.ExpectExceptionBox("Erro: Informe um valor entre 1 e 3 para quantidade de vias e tente novamente");
    d->btnOk->Click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(Ler("ImpressoraRoderad", "QtdeVias"), "<ausente>") << "a refused value is not stored";
    f.edtQtdeVias->SetAsInteger(3);
    f.edtQtdeLinhasAvancar->SetAsInteger(21);
    dialogs.ExpectExceptionBox(
        "Erro: Informe um valor entre 0 e 20 para quantidade de linhas à avançar e tente novamente");
    d->btnOk->Click();
    EXPECT_TRUE(d->isVisible());
    f.edtQtdeLinhasAvancar->SetAsInteger(20);
    d->btnOk->Click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), ui::mrOk);
    EXPECT_EQ(Ler("ImpressoraRoderad", "QtdeVias"), "3");
    EXPECT_EQ(Ler("ImpressoraRoderad", "QtdeLinhasAvancar"), "20");
}

TEST_F(ConfigImpressorasTest, ExecutarShowsTheDialogOnTheStationSettings) {
    const std::string anterior = brevanto::ArquivoConfigLocal;
    brevanto::ArquivoConfigLocal = arquivo;
    brevanto::LiberarLocalConfig();
    dialogs.ExpectDialog("frmDlgConfigImpressoras", [](QDialog& dlg) {
        auto& d = static_cast<TfrmDlgConfigImpressoras&>(dlg);
        d.cboFinalidade->setCurrentIndex(18);
        d.fmeConfigImpressora->cboModeloImpressora->setCurrentIndex(3);
        d.btnOk->Click();
    });
    TfrmDlgConfigImpressoras::Executar();
    EXPECT_EQ(Ler("ImpressoraCarne", "Modelo"), "2");
    brevanto::LiberarLocalConfig();
    brevanto::ArquivoConfigLocal = anterior;
}

TEST(ConfigImpressorasRegras, ValuesOutsideTheRangesAreRefused) {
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
