#pragma once
// TfrmDlgPesquisaFormasPgto: the payment-method lookup ("Pesquisa de formas de
// pagamento") over formas_pgto. Methods whose flags carry the value 2 are
// listed only to the user of code 0.
#include "fmDlgPesquisaCodDesc.h"

namespace forms {

class TfrmDlgPesquisaFormasPgto : public TfrmDlgPesquisaCodDesc {
    Q_OBJECT
public:
    // The search on `banco` (it outlives the dialog).
    explicit TfrmDlgPesquisaFormasPgto(db::Database& banco, QWidget* parent = nullptr);
    // The same on the program's database (BancoPadrao).
    explicit TfrmDlgPesquisaFormasPgto(QWidget* parent = nullptr);
    std::string CampoCodigo() override { return "codigo"; }
    std::string CampoDescricao() override { return "descricao"; }
    std::string Tabela() override { return "formas_pgto"; }
    void ConfigurarCampo() override;
    void MontarSQL() override;

    // A new bundle in every case; on Ok "codigo" and "descricao", both texts.
    static bool Pesquisar(std::shared_ptr<core::IBundle>& resultado);
};

}  // namespace forms
