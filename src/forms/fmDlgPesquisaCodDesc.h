#pragma once
// TfrmDlgPesquisaCodDesc: the search of a code-and-description table (fields
// "Código" and "Descrição", "Descrição" chosen at creation); a descendant
// names the code column, the description column and the table.
// TfrmDlgPesquisaClasse: the product-class search ("Pesquisa Grupo de Produto").
#include "fmDlgPesquisa.h"

#include "ov_api/uBundle.h"

namespace forms {

class TfrmDlgPesquisaCodDesc : public TfrmDlgPesquisa {
    Q_OBJECT
public:
    TfrmDlgPesquisaCodDesc(const std::string& formName, db::Database& banco, QWidget* parent = nullptr);

    virtual std::string CampoCodigo() = 0;
    virtual std::string CampoDescricao() = 0;
    virtual std::string Tabela() = 0;

    void MontarSQL() override;

protected:
    // Declares the grid's two columns (called by the descendant's constructor).
    void IniciarCodDesc();
};

class TfrmDlgPesquisaClasse : public TfrmDlgPesquisaCodDesc {
    Q_OBJECT
public:
    // The search on `banco` (it outlives the dialog).
    explicit TfrmDlgPesquisaClasse(db::Database& banco, QWidget* parent = nullptr);
    // The same on the program's database (BancoPadrao).
    explicit TfrmDlgPesquisaClasse(QWidget* parent = nullptr);
    std::string CampoCodigo() override { return "acodclasse"; }
    std::string CampoDescricao() override { return "adescricao"; }
    std::string Tabela() override { return "classes"; }
    void ConfigurarCampo() override;

    // A new bundle in every case; on Ok "codigo", "nome" and "descricao".
    static bool Pesquisar(std::shared_ptr<core::IBundle>& resultado);
};

}  // namespace forms
