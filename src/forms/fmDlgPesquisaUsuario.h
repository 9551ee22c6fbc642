#pragma once
// TfrmDlgPesquisaUsuario: the user search ("Pesquisa Usuario"). Opcoes: 1
// inactive users too; 4 only rows of type "U"; 8 only rows of type "G".
#include "fmDlgPesquisa.h"

#include "ov_api/uBundle.h"

namespace forms {

class TfrmDlgPesquisaUsuario : public TfrmDlgPesquisaPessoa {
    Q_OBJECT
public:
    // The search on `banco` (it outlives the dialog).
    explicit TfrmDlgPesquisaUsuario(db::Database& banco, QWidget* parent = nullptr);
    // The same on the program's database (BancoPadrao).
    explicit TfrmDlgPesquisaUsuario(QWidget* parent = nullptr);

    int Opcoes = 0;

    void MontarSQL() override;
    void ConfigurarCampo() override;

    // A new bundle in every case; on Ok "codigo" (acodusuario) and "nome" (anomeusuario).
    static bool Pesquisar(std::shared_ptr<core::IBundle>& resultado, int opcoes);
};

}  // namespace forms
