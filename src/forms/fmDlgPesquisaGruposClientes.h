#pragma once
// TfrmDlgPesquisaGruposClientes: the customer-group lookup ("Pesquisa de
// grupos de clientes") over grupos_clientes.
#include "fmDlgPesquisaCodDesc.h"

namespace forms {

class TfrmDlgPesquisaGruposClientes : public TfrmDlgPesquisaCodDesc {
    Q_OBJECT
public:
    // The search on `banco` (it outlives the dialog).
    explicit TfrmDlgPesquisaGruposClientes(db::Database& banco, QWidget* parent = nullptr);
    // The same on the program's database (BancoPadrao).
    explicit TfrmDlgPesquisaGruposClientes(QWidget* parent = nullptr);
    std::string CampoCodigo() override { return "codigo"; }
    std::string CampoDescricao() override { return "descricao"; }
    std::string Tabela() override { return "grupos_clientes"; }

    // A new bundle in every case; on Ok "codigo" (integer) and "descricao".
    static bool Pesquisar(std::shared_ptr<core::IBundle>& resultado);
};

}  // namespace forms
