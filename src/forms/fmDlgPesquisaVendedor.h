#pragma once
// TfrmDlgPesquisaVendedor: the salesperson and broker search
// ("Pesquisa Vendedor/Corretor"). Opcoes: 1 salespeople only, 2 brokers only
// (read only when bit 1 is clear), 4 inactive ones too; 7 lists every kind.
#include "fmDlgPesquisa.h"

#include "ov_api/uBundle.h"

namespace forms {

class TfrmDlgPesquisaVendedor : public TfrmDlgPesquisaPessoa {
    Q_OBJECT
public:
    // The search on `banco` (it outlives the dialog).
    explicit TfrmDlgPesquisaVendedor(db::Database& banco, QWidget* parent = nullptr);
    // The same on the program's database (BancoPadrao).
    explicit TfrmDlgPesquisaVendedor(QWidget* parent = nullptr);

    int Opcoes = 1;

    void MontarSQL() override;
    void ConfigurarCampo() override;

    // The search on that database. On Ok the row's acodvendedor and anome.
    static bool Pesquisar(db::Database& banco, int& codigo, std::string& nome, int opcoes);
    // A new bundle in every case; on Ok "codigo", "codigo_corretor" and "nome".
    static bool PesquisarDados(db::Database& banco, std::shared_ptr<core::IBundle>& resultado, int opcoes);
    // The same on the search's default database (for screens that are given
    // none).
    static bool Pesquisar(int& codigo, std::string& nome, int opcoes);
    static bool PesquisarDados(std::shared_ptr<core::IBundle>& resultado, int opcoes);
};

}  // namespace forms
