/*
 * Shows a small dialog that loads two product search settings from a TLocalConfig when it is built
 * and writes them back when Ok is clicked. The dialog keeps only a reference to that config, so
 * the config must outlive it. Closing it any other way writes nothing here.
 */
#include "fmDlgConfiguracoesPesquisaProduto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

#include "brevanto/uLocalConfig.h"
#include "qvButton.h"
#include "uPesquisaProdutoRegras.h"
#include "ui/DialogService.h"

namespace forms {

TfrmDlgConfiguracoesPesquisaProduto::TfrmDlgConfiguracoesPesquisaProduto(brevanto::TLocalConfig& config,
                                                                         QWidget* parent)
    : TfrmDlgOkCancelHelpApp(parent), config_(config) {
    setObjectName("frmDlgConfiguracoesPesquisaProduto");
    setWindowTitle("Configurações da pesquisa");
    auto* form = new QFormLayout(pnlConteudo);
    cboCampo = new QComboBox(pnlConteudo);
    cboCampo->setObjectName("cboCampo");
    cboCampo->setToolTip("Escolha o campo a pesquisar");
    cboCampo->addItem("Lembrar último campo");
    for (const auto& c : CamposPesquisaProduto()) cboCampo->addItem(QString::fromStdString(c));
    auto* lbl = new QLabel("&Campo de pesquisa:", pnlConteudo);
    lbl->setBuddy(cboCampo);
    form->addRow(lbl, cboCampo);
    chkPesquisarRefAdicPorDefault = new QCheckBox("Pesquisar nas referências adicionais por padrão", pnlConteudo);
    chkPesquisarRefAdicPorDefault->setObjectName("chkPesquisarRefAdicPorDefault");
    form->addRow(chkPesquisarRefAdicPorDefault);

    // The combo has one extra item at the top, so stored index -1 selects item 0 ("Lembrar último
    // campo") and stored 0 selects item 1. An index outside the list falls back to item 2, the
    // second search field.
    const int indice = config_.IndiceCampoPesquisaProduto() + 1;
    cboCampo->setCurrentIndex(indice >= 0 && indice < cboCampo->count() ? indice : 2);
    chkPesquisarRefAdicPorDefault->setChecked(config_.ReadBool("Miscelaneas.PesquisarRefAdicDefault", false));

    // The handler closes the dialog itself, after Gravar: if writing throws, the dialog stays
    // open.
    btnOk->SetModalResult(ui::mrNone);
    btnOk->OnClick = [this](TqvButton&) {
        Gravar();
        SetModalResult(ui::mrOk);
    };
}

void TfrmDlgConfiguracoesPesquisaProduto::showEvent(QShowEvent* event) {
    TfrmDlgOkCancelHelpApp::showEvent(event);
    cboCampo->setFocus();
}

// Undoes the shift made on loading: item 0 is stored as -1, item 3 as 2.
void TfrmDlgConfiguracoesPesquisaProduto::Gravar() {
    config_.SetIndiceCampoPesquisaProduto(cboCampo->currentIndex() - 1);
    config_.WriteBool("Miscelaneas.PesquisarRefAdicDefault", chkPesquisarRefAdicPorDefault->isChecked());
}

bool TfrmDlgConfiguracoesPesquisaProduto::Configurar(brevanto::TLocalConfig& config) {
    TfrmDlgConfiguracoesPesquisaProduto dlg(config);
    return ui::ExecDialog(dlg) == ui::mrOk;
}

}  // namespace forms
