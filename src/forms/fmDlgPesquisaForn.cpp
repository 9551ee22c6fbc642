// TfrmDlgPesquisaForn: the supplier search.
#include "fmDlgPesquisaForn.h"
#include "brevanto/qvIBQuery.h"

#include <QComboBox>
#include <QTableView>

#include "CustomEdit.h"
#include "brevanto/uConstantes.h"
#include "db/Field.h"
#include "qvGradeCores.h"
#include "uPesquisaClientesRegras.h"
#include "ui/DialogService.h"

namespace forms {

// Searches the suppliers table and hands the chosen row back in a bundle. The static entry points
// all end in PesquisarComOpcoes, which merges the caller's options into the dialog's own set, runs
// the dialog and copies the row. While it runs, MontarSQL reads those options together with the
// chosen field and the typed text, and the grid's delegate asks LinhaVermelha which rows to draw
// in red. The options have to be merged before the dialog is executed, since they are read when
// the SQL is built.
TfrmDlgPesquisaForn::TfrmDlgPesquisaForn(QWidget* parent) : TfrmDlgPesquisaForn(BancoPadrao(), parent) {}

TfrmDlgPesquisaForn::TfrmDlgPesquisaForn(db::Database& banco, QWidget* parent)
    : TfrmDlgPesquisaPessoa("frmDlgPesquisaForn", banco, parent) {
    opcoes_ = core::TConfiguration::Create();
    // The six flags are present with an explicit false from the start, so a caller may name just
    // the ones it wants on.
    for (const char* k : {"ExibirFornecedores", "ExibirFabricantes", "ExibirTransportadores", "ExibirRepresentantes",
                          "ExibirVendedores", "ExibirInativos"})
        opcoes_->SetBoolean(k, false);
    setWindowTitle("Pesquisa Fornecedor, Fabricante, Representante...");
    resize(720, 520);
    SetCampos(CamposPesquisaForn());
    // Index 1 is the second entry, so the list must have been filled by SetCampos first.
    cboCampo->setCurrentIndex(1);
    using ui::TColumnAlignment;
    SetColunas({{"ACODFORNECEDOR", "Cód.", 7, true, TColumnAlignment::Default, ""},
                {"ARAZAOSOCIAL", "Raz. Social", 35, true, TColumnAlignment::Default, ""},
                {"AFANTASIA", "Nome Fantasia", 20, true, TColumnAlignment::Default, ""},
                {"ATIPO", "Tipo", 4, true, TColumnAlignment::Default, ""},
                {"CPF_CNPJ", "CPF/CNPJ", 18, true, TColumnAlignment::Default, ""},
                {"ACONTATO", "Contato", 15, true, TColumnAlignment::Default, ""},
                {"AFONE", "Fone", 13, true, TColumnAlignment::Default, ""},
                {"ACELULAR", "Celular", 13, true, TColumnAlignment::Default, ""},
                {"DESCR_INATIVO", "Inativo", 6, true, TColumnAlignment::Default, ""},
                {"DESCR_TIPO_CADASTRO", "Tipo de Cadastro", 15, true, TColumnAlignment::Default, ""}});
    AdicionarCampoDetalhe("Código:", "ACODFORNECEDOR");
    AdicionarCampoDetalhe("Raz. Social:", "ARAZAOSOCIAL");
    AdicionarCampoDetalhe("CNPJ/CPF:", "CPF_CNPJ");
    AdicionarCampoDetalhe("Tipo de Pessoa:", "ATIPO");
    AdicionarCampoDetalhe("Fantasia:", "AFANTASIA");
    AdicionarCampoDetalhe("Contato:", "ACONTATO");
    AdicionarCampoDetalhe("Fone:", "AFONE");
    AdicionarCampoDetalhe("Celular:", "ACELULAR");
    AdicionarCampoDetalhe("Tipo de Cadastro", "DESCR_TIPO_CADASTRO");
    // Qt views do not take ownership of an item delegate, so the dialog is given as its parent.
    // The lambda captures this and must not outlive the dialog.
    DBGrid1->setItemDelegate(new TDelegateLinhaVermelha([this](int row) { return LinhaVermelha(row); }, this));
}

TfrmDlgPesquisaForn::~TfrmDlgPesquisaForn() = default;

// Looks up LINATIVO by grid row number, not through the current record, because painting visits
// rows the cursor is not on. A closed query, a row outside the grid, a missing field and a null
// value all give false; just the exact text "T" gives red.
bool TfrmDlgPesquisaForn::LinhaVermelha(int row) const {
    auto* self = const_cast<TfrmDlgPesquisaForn*>(this);
    auto& q = self->Query1();
    if (!q.Active() || row < 0 || row >= self->GridModel().rowCount()) return false;
    db::TField* f = q.FindField("LINATIVO");
    if (!f) return false;
    rtl::Variant v = q.PeekValue(row, *f);
    return !v.IsNull() && !v.IsEmpty() && v.AsString() == "T";
}

void TfrmDlgPesquisaForn::MontarSQL() {
    AplicarClausulas(SqlPesquisaForn(LerOpcoesPesquisaForn(*opcoes_), cboCampo->currentIndex(), edtWhat->Text()));
}

void TfrmDlgPesquisaForn::ConfigurarCampo() {
    // General defaults go in first and the rule of the chosen field then replaces all three, so
    // the rule has the last word.
    edtWhat->SetOptions(ui::kDefaultFilterOptions);
    edtWhat->SetAcceptChars("");
    edtWhat->SetMaxLength(55);
    const TRegraDigitacao r = DigitacaoPesquisaForn(cboCampo->currentIndex());
    edtWhat->SetOptions(r.options);
    edtWhat->SetAcceptChars(r.acceptChars);
    edtWhat->SetMaxLength(r.maxLength);
}

bool TfrmDlgPesquisaForn::PesquisarComOpcoes(std::shared_ptr<core::IBundle>& resultado,
                                             const std::shared_ptr<core::IConfiguration>& opcoes) {
    resultado = core::TBundle::Create();
    TfrmDlgPesquisaForn dlg;
    // A null option set is accepted: the dialog then keeps its own flags, all false.
    if (opcoes) dlg.opcoes_->Merge(opcoes);
    if (ui::ExecDialog(dlg) != ui::mrOk || !dlg.TemResultado()) return false;
    auto& q = dlg.Query1();
    // The code goes back as an integer and the other four values as text. The value "ie" comes
    // from ACGF, which is not a grid column, so the query has to deliver it although it is not
    // displayed there.
    resultado->SetInteger("codigo", q.FieldByName("ACODFORNECEDOR").AsInteger());
    resultado->SetString("nome", q.FieldByName("ARAZAOSOCIAL").AsString());
    resultado->SetString("tipo", q.FieldByName("ATIPO").AsString());
    resultado->SetString("cpf_cnpj", q.FieldByName("CPF_CNPJ").AsString());
    resultado->SetString("ie", q.FieldByName("ACGF").AsString());
    return true;
}

bool TfrmDlgPesquisaForn::Pesquisar(std::shared_ptr<core::IBundle>& resultado) {
    return PesquisarComOpcoes(resultado, brevanto::OpcoesPesquisaFornecedores());
}

bool TfrmDlgPesquisaForn::PesquisarComTexto(std::shared_ptr<core::IBundle>& resultado, const std::string& texto,
                                            bool partirDoPadrao) {
    // Clone gives this search a set of its own, so the text applied next cannot change the object
    // that OpcoesPesquisaFornecedores returned. With partirDoPadrao false it starts from an empty
    // set, and flags missing from texto are left to the dialog's initial false.
    std::shared_ptr<core::IConfiguration> opcoes =
        partirDoPadrao ? brevanto::OpcoesPesquisaFornecedores()->Clone() : core::TConfiguration::Create();
    opcoes->SetDelimitedText(texto);
    return PesquisarComOpcoes(resultado, opcoes);
}

}  // namespace forms
