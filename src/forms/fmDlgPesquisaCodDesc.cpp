// TfrmDlgPesquisaCodDesc and its descendants: the code-and-description searches.
#include "brevanto/qvIBQuery.h"

#include "fmDlgPesquisaCodDesc.h"

#include <QComboBox>

#include "CustomEdit.h"
#include "db/Field.h"
#include "rtl/CodePage.h"
#include "ui/DialogService.h"

namespace forms {

// Searches a lookup table by code or description, with the column and table names supplied by the
// descendant through virtual methods. Those methods are pure here and cannot be called during this
// constructor, so setup has a second step, IniciarCodDesc, which the descendant's constructor must
// call. The same names later feed the query clauses.
TfrmDlgPesquisaCodDesc::TfrmDlgPesquisaCodDesc(const std::string& formName, db::Database& banco, QWidget* parent)
    : TfrmDlgPesquisa(formName, banco, parent) {
    SetCampos({"Código", "Descrição"});
    cboCampo->setCurrentIndex(1);
}

void TfrmDlgPesquisaCodDesc::IniciarCodDesc() {
    SetColunas({{rtl::AnsiUpperCase(CampoCodigo()), "Código", 8, true, ui::TColumnAlignment::Default, ""},
                {rtl::AnsiUpperCase(CampoDescricao()), "Descrição", 40, true, ui::TColumnAlignment::Default, ""}});
    // Applies the typing rule for the initially chosen "Descrição"; ConfigurarCampo is virtual, so
    // it too has to wait for the descendant's constructor.
    ConfigurarCampo();
}

void TfrmDlgPesquisaCodDesc::MontarSQL() {
    AplicarClausulas(
        SqlPesquisaCodDesc(CampoCodigo(), CampoDescricao(), Tabela(), cboCampo->currentIndex(), edtWhat->Text()));
}

TfrmDlgPesquisaClasse::TfrmDlgPesquisaClasse(QWidget* parent) : TfrmDlgPesquisaClasse(BancoPadrao(), parent) {}

TfrmDlgPesquisaClasse::TfrmDlgPesquisaClasse(db::Database& banco, QWidget* parent)
    : TfrmDlgPesquisaCodDesc("frmDlgPesquisaClasse", banco, parent) {
    setWindowTitle("Pesquisa Grupo de Produto");
    IniciarCodDesc();
}

void TfrmDlgPesquisaClasse::ConfigurarCampo() {
    edtWhat->SetAcceptChars("");
    edtWhat->SetMaxLength(100);
    // Index 0 is "Código", which takes numeric input and lowers the limit from 100 to 10.
    if (cboCampo->currentIndex() == 0) {
        edtWhat->SetOptions(ui::foNumeric);
        edtWhat->SetMaxLength(10);
    } else {
        edtWhat->SetOptions(ui::foAlpha | ui::foNumeric | ui::foChar);
    }
}

bool TfrmDlgPesquisaClasse::Pesquisar(std::shared_ptr<core::IBundle>& resultado) {
    resultado = core::TBundle::Create();
    TfrmDlgPesquisaClasse dlg;
    if (ui::ExecDialog(dlg) != ui::mrOk || !dlg.TemResultado()) return false;
    resultado->SetInteger("codigo", dlg.Query1().FieldByName("ACODCLASSE").AsInteger());
    // The description is returned under two keys, so "nome" and "descricao" always carry the same
    // text.
    resultado->SetString("nome", dlg.Query1().FieldByName("ADESCRICAO").AsString());
    resultado->SetString("descricao", dlg.Query1().FieldByName("ADESCRICAO").AsString());
    return true;
}

}  // namespace forms
