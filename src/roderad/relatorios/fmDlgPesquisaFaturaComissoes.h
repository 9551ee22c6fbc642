#pragma once
// "Pesquisa de fatura comissões": the commission invoices by number,
// salesperson code or salesperson name, open ones only and without the
// instalment invoices unless the two boxes ask for them (both remembered for
// the station). A user restricted to one salesperson sees only that
// salesperson's invoices.
#include "forms/fmDlgPesquisa.h"
#include "ov_api/uBundle.h"

class QCheckBox;

namespace brevanto {
class TLocalConfig;
}

namespace roderad {

class TfrmDlgPesquisaFaturaComissoes : public forms::TfrmDlgPesquisa {
    Q_OBJECT
public:
    // Searches that database; the two boxes are read from and kept in those
    // station settings.
    TfrmDlgPesquisaFaturaComissoes(db::Database& banco, brevanto::TLocalConfig& config, QWidget* parent = nullptr);
    ~TfrmDlgPesquisaFaturaComissoes() override;

private:
    QCheckBox* chkExibirFechadas = nullptr;
    QCheckBox* chkExibirParcelamento = nullptr;

public:
    // Above 0: only this salesperson's invoices.
    int VendedorRestrito = 0;

    void MontarSQL() override;
    void ConfigurarCampo() override;

    // On OK true, with "numero" (text) and "id" (integer) of the chosen invoice.
    static bool Pesquisar(db::Database& banco, brevanto::TLocalConfig& config,
                          std::shared_ptr<core::IBundle>& resultado, int vendedorRestrito = 0);

private:
    brevanto::TLocalConfig& config_;
};

}  // namespace roderad
