// The commission-invoice search.
#include "fmDlgPesquisaFaturaComissoes.h"
#include "brevanto/qvIBQuery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>

#include "brevanto/uLocalConfig.h"
#include "db/Field.h"
#include "forms/CustomEdit.h"
#include "uFaturaComissoesRegras.h"
#include "ui/DialogService.h"

namespace roderad {

namespace {
// Keys under which the two check boxes are kept in the station settings; the constructor reads
// them and the destructor writes them, so both must use the same text.
constexpr const char* kFechadas = "Miscelaneas.ExibirFaturasVendFechadasNaPesquisa";
constexpr const char* kParcelamento = "Miscelaneas.ExibirFaturasVendDeParcNaPesquisa";
}  // namespace

TfrmDlgPesquisaFaturaComissoes::TfrmDlgPesquisaFaturaComissoes(db::Database& banco, brevanto::TLocalConfig& config,
                                                               QWidget* parent)
    : TfrmDlgPesquisa("frmDlgPesquisaFaturaComissoes", banco, parent), config_(config) {
    setWindowTitle(QString::fromUtf8("Pesquisa de fatura comissões"));
    // The position in this list is what ConfigurarCampo and the SQL builder receive: 0 is the
    // number, 1 the salesperson's code and 2 the name. Reordering the captions means changing both
    // of them.
    SetCampos({"Número", "Código Vendedor", "Nome vendedor"});
    cboCampo->setCurrentIndex(2);
    SetColunas({{"ID", "ID", 6, true, ui::TColumnAlignment::Default, "000000"},
                {"NUMERO", "Número", 12, true, ui::TColumnAlignment::Default, ""},
                {"COD_VEND", "Vend.", 4, true, ui::TColumnAlignment::Default, "000"},
                {"NOME_VEND", "Nome vendedor", 30, true, ui::TColumnAlignment::Default, ""},
                {"STATUS", "St", 2, true, ui::TColumnAlignment::Default, ""},
                {"DT_INI", "Início", 10, true, ui::TColumnAlignment::Default, "dd/mm/yyyy"},
                {"DT_FIN", "Fim", 10, true, ui::TColumnAlignment::Default, "dd/mm/yyyy"},
                {"VALOR", "Valor", 12, true, ui::TColumnAlignment::Default, ",0.00"}});
    auto* caixas = new QHBoxLayout();
    chkExibirFechadas = new QCheckBox("Exibir faturas fechadas", pnlDetalhe);
    chkExibirFechadas->setObjectName("chkExibirFechadas");
    chkExibirParcelamento = new QCheckBox("Exibir faturas de parcelamento", pnlDetalhe);
    chkExibirParcelamento->setObjectName("chkExibirParcelamento");
    caixas->addWidget(chkExibirFechadas);
    caixas->addWidget(chkExibirParcelamento);
    // The detail panel of the search dialogs lays its rows out in a form; the
    // two boxes go in a row of their own under them.
    if (auto* form = qobject_cast<QFormLayout*>(pnlDetalhe->layout()))
        form->addRow(caixas);
    else if (auto* caixa = qobject_cast<QBoxLayout*>(pnlDetalhe->layout()))
        caixa->addLayout(caixas);
    else if (!pnlDetalhe->layout())
        pnlDetalhe->setLayout(caixas);
    else
        delete caixas;
    brevanto::TLocalConfig& cfg = config_;
    // Both boxes start unchecked on a station that has no saved choice yet.
    chkExibirFechadas->setChecked(cfg.ReadBool(kFechadas, false));
    chkExibirParcelamento->setChecked(cfg.ReadBool(kParcelamento, false));
    // Applies the input limits of the name field selected above, so the first search starts with
    // the right ones.
    ConfigurarCampo();
}

// The choices are saved whichever way the dialog was closed, cancelling included. The check boxes
// still exist at this point, because Qt deletes child widgets in the base destructor, which runs
// after this body.
TfrmDlgPesquisaFaturaComissoes::~TfrmDlgPesquisaFaturaComissoes() {
    try {
        brevanto::TLocalConfig& cfg = config_;
        cfg.WriteBool(kFechadas, chkExibirFechadas->isChecked());
        cfg.WriteBool(kParcelamento, chkExibirParcelamento->isChecked());
    } catch (...) {
        // A destructor must not throw; the settings stay as they were.
    }
}

// Sets what the search box accepts for the selected field: the code is numeric with up to 12
// characters, the name takes up to 45 and the number up to 12.
void TfrmDlgPesquisaFaturaComissoes::ConfigurarCampo() {
    edtWhat->SetAcceptChars("");
    if (cboCampo->currentIndex() == 1) {
        edtWhat->SetOptions(ui::foNumeric);
        edtWhat->SetMaxLength(12);
    } else {
        edtWhat->SetOptions(ui::kDefaultFilterOptions);
        edtWhat->SetMaxLength(cboCampo->currentIndex() == 2 ? 45 : 12);
    }
}

// Rebuilds the clauses from the current state of the boxes, so a changed field, text or check box
// counts from the next time this runs.
void TfrmDlgPesquisaFaturaComissoes::MontarSQL() {
    AplicarClausulas(SqlPesquisaFaturaComissoes(cboCampo->currentIndex(), edtWhat->Text(),
                                                chkExibirFechadas->isChecked(), chkExibirParcelamento->isChecked(),
                                                VendedorRestrito));
}

bool TfrmDlgPesquisaFaturaComissoes::Pesquisar(db::Database& banco, brevanto::TLocalConfig& config,
                                               std::shared_ptr<core::IBundle>& resultado, int vendedorRestrito) {
    // The caller's pointer is replaced at once, so after a cancelled search it holds a new bundle
    // without these values.
    resultado = core::TBundle::Create();
    TfrmDlgPesquisaFaturaComissoes dlg(banco, config);
    // Has to be set before the dialog runs, because MontarSQL passes it to the query.
    dlg.VendedorRestrito = vendedorRestrito;
    if (ui::ExecDialog(dlg) != ui::mrOk || !dlg.TemResultado()) return false;
    // The values are taken from the query's current row while the dialog, which provides that
    // query, is still alive.
    resultado->SetString("numero", dlg.Query1().FieldByName("NUMERO").AsString());
    resultado->SetInteger("id", dlg.Query1().FieldByName("ID").AsInteger());
    return true;
}

}  // namespace roderad
