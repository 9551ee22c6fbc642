#pragma once
// TfrmDlgPesquisaForn: the supplier search ("Pesquisa Fornecedor, Fabricante,
// Representante..."): one row of the suppliers, manufacturers, carriers,
// representatives and salespeople table, within the registration types and
// activity its options allow. Inactive rows are drawn in red.
#include <memory>

#include "fmDlgPesquisa.h"
#include "ov_api/uBundle.h"

namespace forms {

class TDelegateLinhaVermelha;

class TfrmDlgPesquisaForn : public TfrmDlgPesquisaPessoa {
    Q_OBJECT
public:
    // The search on `banco` (it outlives the dialog).
    explicit TfrmDlgPesquisaForn(db::Database& banco, QWidget* parent = nullptr);
    // The same on the program's database (BancoPadrao).
    explicit TfrmDlgPesquisaForn(QWidget* parent = nullptr);
    ~TfrmDlgPesquisaForn() override;

    std::shared_ptr<core::IConfiguration> Opcoes() { return opcoes_; }

    void MontarSQL() override;
    void ConfigurarCampo() override;
    bool LinhaVermelha(int row) const;

    // Each sets resultado to a new bundle first; on Ok on a row "codigo",
    // "nome", "tipo", "cpf_cnpj" and "ie".
    static bool Pesquisar(std::shared_ptr<core::IBundle>& resultado);
    static bool PesquisarComOpcoes(std::shared_ptr<core::IBundle>& resultado,
                                   const std::shared_ptr<core::IConfiguration>& opcoes);
    static bool PesquisarComTexto(std::shared_ptr<core::IBundle>& resultado, const std::string& texto,
                                  bool partirDoPadrao);

private:
    std::shared_ptr<core::IConfiguration> opcoes_;
};

}  // namespace forms
