// TfrmDlgPesquisaVendedor: the salesperson and broker search.
#include "fmDlgPesquisaVendedor.h"
#include "brevanto/qvIBQuery.h"

#include <QComboBox>

#include "CustomEdit.h"
#include "db/Field.h"
#include "ui/DialogService.h"

namespace forms {

// Lets the user pick one salesperson or broker and returns the row chosen. The four static entry
// points differ in the database used and in the form of the result, and end in two local functions
// that run the dialog and read its current row. MontarSQL and ConfigurarCampo both depend on the
// order of the search fields set in the constructor.
TfrmDlgPesquisaVendedor::TfrmDlgPesquisaVendedor(QWidget* parent) : TfrmDlgPesquisaVendedor(BancoPadrao(), parent) {}

TfrmDlgPesquisaVendedor::TfrmDlgPesquisaVendedor(db::Database& banco, QWidget* parent)
    : TfrmDlgPesquisaPessoa("frmDlgPesquisaVendedor", banco, parent) {
    setWindowTitle("Pesquisa Vendedor/Corretor");
    // The positions matter: ConfigurarCampo and SqlPesquisaVendedor receive the index, not the
    // caption, so a change of order here must be made there too.
    SetCampos({"Codigo", "Nome", "Apelido", "Corretor"});
    // Starts on "Nome"; the list has to be filled first for index 1 to exist.
    cboCampo->setCurrentIndex(1);
    SetColunas({{"ACODVENDEDOR", "Cód.", 6, true, ui::TColumnAlignment::Default, ""},
                {"ANOME", "Nome", 35, true, ui::TColumnAlignment::Default, ""},
                {"AAPELIDO", "Apelido", 20, true, ui::TColumnAlignment::Default, ""},
                {"ACODCORRETOR", "Cod. Corretor", 8, true, ui::TColumnAlignment::Default, ""}});
    AdicionarCampoDetalhe("Código:", "ACODVENDEDOR");
    AdicionarCampoDetalhe("Nome:", "ANOME");
    AdicionarCampoDetalhe("Apelido:", "AAPELIDO");
    AdicionarCampoDetalhe("Cód Corretor:", "ACODCORRETOR");
}

void TfrmDlgPesquisaVendedor::MontarSQL() {
    AplicarClausulas(SqlPesquisaVendedor(Opcoes, cboCampo->currentIndex(), edtWhat->Text()));
}

void TfrmDlgPesquisaVendedor::ConfigurarCampo() {
    edtWhat->SetAcceptChars("");
    switch (cboCampo->currentIndex()) {
        case 0:
        // "Codigo" (0) and "Corretor" (3) are both searched as numbers.
        case 3:
            edtWhat->SetOptions(ui::foNumeric);
            edtWhat->SetMaxLength(10);
            break;
        case 1:
            edtWhat->SetOptions(ui::kDefaultFilterOptions);
            edtWhat->SetMaxLength(45);
            break;
        case 2:
            edtWhat->SetOptions(ui::kDefaultFilterOptions);
            edtWhat->SetMaxLength(30);
            break;
        // With nothing selected (index -1) the options and length of the last field stay.
        default:
            break;
    }
}

namespace {

bool PesquisarEm(db::Database& banco, int& codigo, std::string& nome, int opcoes) {
    TfrmDlgPesquisaVendedor dlg(banco);
    // Set before the dialog runs because MontarSQL reads it; otherwise the default of 1 would
    // apply.
    dlg.Opcoes = opcoes;
    // On false codigo and nome keep the values the caller gave them.
    if (ui::ExecDialog(dlg) != ui::mrOk || !dlg.TemResultado()) return false;
    codigo = dlg.Query1().FieldByName("ACODVENDEDOR").AsInteger();
    nome = dlg.Query1().FieldByName("ANOME").AsString();
    return true;
}

bool PesquisarDadosEm(db::Database& banco, std::shared_ptr<core::IBundle>& resultado, int opcoes) {
    // Replaced before the dialog opens, so a cancelled search leaves no data of an earlier one in
    // the caller's bundle.
    resultado = core::TBundle::Create();
    TfrmDlgPesquisaVendedor dlg(banco);
    dlg.Opcoes = opcoes;
    if (ui::ExecDialog(dlg) != ui::mrOk || !dlg.TemResultado()) return false;
    resultado->SetInteger("codigo", dlg.Query1().FieldByName("ACODVENDEDOR").AsInteger());
    // The broker's code goes out as a string, while "codigo" is an integer; readers of the bundle
    // must ask for the matching type.
    resultado->SetString("codigo_corretor", dlg.Query1().FieldByName("ACODCORRETOR").AsString());
    resultado->SetString("nome", dlg.Query1().FieldByName("ANOME").AsString());
    return true;
}

}  // namespace

bool TfrmDlgPesquisaVendedor::Pesquisar(db::Database& banco, int& codigo, std::string& nome, int opcoes) {
    return PesquisarEm(banco, codigo, nome, opcoes);
}

bool TfrmDlgPesquisaVendedor::PesquisarDados(db::Database& banco, std::shared_ptr<core::IBundle>& resultado,
                                             int opcoes) {
    return PesquisarDadosEm(banco, resultado, opcoes);
}

bool TfrmDlgPesquisaVendedor::Pesquisar(int& codigo, std::string& nome, int opcoes) {
    return PesquisarEm(BancoPadrao(), codigo, nome, opcoes);
}

bool TfrmDlgPesquisaVendedor::PesquisarDados(std::shared_ptr<core::IBundle>& resultado, int opcoes) {
    return PesquisarDadosEm(BancoPadrao(), resultado, opcoes);
}

}  // namespace forms
