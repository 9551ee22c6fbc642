#pragma once
// TfrmDlgConfiguracoesPesquisaProduto ("Configurações da pesquisa"): the
// station's choice of the field the product search preselects ("Lembrar
// último campo" reopens on the field of the last search) and whether it
// searches the additional references by default, in the station settings
// it is given.
#include "fmDlgOkCancelHelpApp.h"

class QCheckBox;
class QComboBox;

namespace brevanto {
class TLocalConfig;
}

namespace forms {

class TfrmDlgConfiguracoesPesquisaProduto : public TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    explicit TfrmDlgConfiguracoesPesquisaProduto(brevanto::TLocalConfig& config, QWidget* parent = nullptr);

    QComboBox* cboCampo = nullptr;
    QCheckBox* chkPesquisarRefAdicPorDefault = nullptr;

    // Writes the two settings; true when the dialog closed with Ok.
    static bool Configurar(brevanto::TLocalConfig& config);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Gravar();
    brevanto::TLocalConfig& config_;
};

}  // namespace forms
