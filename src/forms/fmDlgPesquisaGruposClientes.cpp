// TfrmDlgPesquisaGruposClientes: the customer-group lookup.
#include "fmDlgPesquisaGruposClientes.h"
#include "brevanto/qvIBQuery.h"

#include <QHeaderView>
#include <QTableView>

#include "db/Field.h"
#include "ui/DialogService.h"

namespace forms {

// Runs the customer-group lookup and returns the chosen group. The searching is left to the shared
// code-and-description base, which this class supplies with its column and table names; the code
// here sets the title and the header alignment. After Ok on a row the code is copied as an integer
// and the description as text, so readers of the bundle must ask for those types.
TfrmDlgPesquisaGruposClientes::TfrmDlgPesquisaGruposClientes(QWidget* parent)
    : TfrmDlgPesquisaGruposClientes(BancoPadrao(), parent) {}

TfrmDlgPesquisaGruposClientes::TfrmDlgPesquisaGruposClientes(db::Database& banco, QWidget* parent)
    : TfrmDlgPesquisaCodDesc("frmDlgPesquisaGruposClientes", banco, parent) {
    setWindowTitle("Pesquisa de grupos de clientes");
    IniciarCodDesc();
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

bool TfrmDlgPesquisaGruposClientes::Pesquisar(std::shared_ptr<core::IBundle>& resultado) {
    resultado = core::TBundle::Create();
    TfrmDlgPesquisaGruposClientes dlg;
    if (ui::ExecDialog(dlg) != ui::mrOk || !dlg.TemResultado()) return false;
    resultado->SetInteger("codigo", dlg.Query1().FieldByName("CODIGO").AsInteger());
    resultado->SetString("descricao", dlg.Query1().FieldByName("DESCRICAO").AsString());
    return true;
}

}  // namespace forms
