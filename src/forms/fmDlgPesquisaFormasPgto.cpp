// TfrmDlgPesquisaFormasPgto: the payment-method lookup.
#include "fmDlgPesquisaFormasPgto.h"
#include "brevanto/qvIBQuery.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableView>

#include "CustomEdit.h"
#include "brevanto/dmUsuarios.h"
#include "db/Field.h"
#include "uPesquisaClientesRegras.h"
#include "ui/DialogService.h"

namespace forms {

// Runs the payment-method lookup on top of the shared code-and-description dialog. The static
// entry point opens the dialog on the default database, waits for Ok and copies the chosen row
// into a bundle. The typing rule and the SQL clauses are both picked by the index of the field
// combo box, so the two helpers behind them must agree on that numbering.
TfrmDlgPesquisaFormasPgto::TfrmDlgPesquisaFormasPgto(QWidget* parent)
    : TfrmDlgPesquisaFormasPgto(BancoPadrao(), parent) {}

TfrmDlgPesquisaFormasPgto::TfrmDlgPesquisaFormasPgto(db::Database& banco, QWidget* parent)
    : TfrmDlgPesquisaCodDesc("frmDlgPesquisaFormasPgto", banco, parent) {
    setWindowTitle("Pesquisa de formas de pagamento");
    // Called from this constructor's body, where virtual calls reach this class's overrides; from
    // inside the base constructor they would not.
    IniciarCodDesc();
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

void TfrmDlgPesquisaFormasPgto::ConfigurarCampo() {
    const TRegraDigitacao r = DigitacaoPesquisaFormasPgto(cboCampo->currentIndex());
    edtWhat->SetAcceptChars(r.acceptChars);
    edtWhat->SetOptions(r.options);
    edtWhat->SetMaxLength(r.maxLength);
}

void TfrmDlgPesquisaFormasPgto::MontarSQL() {
    AplicarClausulas(SqlPesquisaFormasPgto(brevanto::UsuarioLogado(), cboCampo->currentIndex(), edtWhat->Text()));
}

bool TfrmDlgPesquisaFormasPgto::Pesquisar(std::shared_ptr<core::IBundle>& resultado) {
    resultado = core::TBundle::Create();
    TfrmDlgPesquisaFormasPgto dlg;
    // Ok is not enough by itself: without a result row there is no field to read, so the bundle
    // stays empty and the call returns false.
    if (ui::ExecDialog(dlg) != ui::mrOk || !dlg.TemResultado()) return false;
    resultado->SetString("codigo", dlg.Query1().FieldByName("CODIGO").AsString());
    resultado->SetString("descricao", dlg.Query1().FieldByName("DESCRICAO").AsString());
    return true;
}

}  // namespace forms
