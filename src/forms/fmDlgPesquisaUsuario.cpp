// TfrmDlgPesquisaUsuario: the user search.
#include "fmDlgPesquisaUsuario.h"
#include "brevanto/qvIBQuery.h"

#include <QComboBox>

#include "CustomEdit.h"
#include "db/Field.h"
#include "ui/DialogService.h"

namespace forms {

// Lets the user pick one user row and hands its code and name back in a bundle. Pesquisar runs the
// dialog modally; meanwhile MontarSQL turns Opcoes, the selected field and the typed text into the
// query's clauses, and ConfigurarCampo fits the text box to that field.
TfrmDlgPesquisaUsuario::TfrmDlgPesquisaUsuario(QWidget* parent) : TfrmDlgPesquisaUsuario(BancoPadrao(), parent) {}

TfrmDlgPesquisaUsuario::TfrmDlgPesquisaUsuario(db::Database& banco, QWidget* parent)
    : TfrmDlgPesquisaPessoa("frmDlgPesquisaUsuario", banco, parent) {
    setWindowTitle("Pesquisa Usuario");
    SetColunas({{"ACODUSUARIO", "Cód.", 6, true, ui::TColumnAlignment::Default, ""},
                {"ANOMEUSUARIO", "Nome", 35, true, ui::TColumnAlignment::Default, ""}});
    AdicionarCampoDetalhe("Código:", "ACODUSUARIO");
    AdicionarCampoDetalhe("Nome:", "ANOMEUSUARIO");
}

void TfrmDlgPesquisaUsuario::MontarSQL() {
    AplicarClausulas(SqlPesquisaUsuario(Opcoes, cboCampo->currentIndex(), edtWhat->Text()));
}

void TfrmDlgPesquisaUsuario::ConfigurarCampo() {
    edtWhat->SetAcceptChars("");
    // Index 0 takes a numeric code of up to 10 characters; other indexes take text of up to 30.
    if (cboCampo->currentIndex() == 0) {
        edtWhat->SetOptions(ui::foNumeric);
        edtWhat->SetMaxLength(10);
    } else {
        edtWhat->SetOptions(ui::kDefaultFilterOptions);
        edtWhat->SetMaxLength(30);
    }
}

bool TfrmDlgPesquisaUsuario::Pesquisar(std::shared_ptr<core::IBundle>& resultado, int opcoes) {
    resultado = core::TBundle::Create();
    TfrmDlgPesquisaUsuario dlg;
    dlg.Opcoes = opcoes;
    // Ok alone is not enough, as the list may have no row to read. On false the new bundle stays
    // without "codigo" and "nome".
    if (ui::ExecDialog(dlg) != ui::mrOk || !dlg.TemResultado()) return false;
    resultado->SetInteger("codigo", dlg.Query1().FieldByName("ACODUSUARIO").AsInteger());
    resultado->SetString("nome", dlg.Query1().FieldByName("ANOMEUSUARIO").AsString());
    return true;
}

}  // namespace forms
