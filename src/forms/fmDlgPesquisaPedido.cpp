// TfrmDlgPesquisaPedido: the order search of one document type.
#include "fmDlgPesquisaPedido.h"
#include "brevanto/qvIBQuery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStyledItemDelegate>
#include <QTableView>

#include "CustomEdit.h"
#include "brevanto/dmBaseRoderad.h"
#include "brevanto/uAmbientePedidos.h"
#include "db/Field.h"
#include "ui/DialogService.h"

namespace forms {

namespace {

// Rows in status "C" white on $8080FF, "B" red text, "P" green text.
class TCoresStatus final : public QStyledItemDelegate {
public:
    // The dialog is both the Qt parent, which deletes the delegate along with itself, and the
    // source of the row data, so the stored reference stays valid while the delegate can paint.
    TCoresStatus(TfrmDlgPesquisaPedido& dlg) : QStyledItemDelegate(&dlg), dlg_(dlg) {}
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        db::TField* f = dlg_.Query1().Active() ? dlg_.Query1().FindField("STATUS") : nullptr;
        // Without a STATUS field, or on a selected row, the base style stands, so the selection
        // colours are not painted over.
        if (!f || (option->state & QStyle::State_Selected)) return;
        // Read by grid row number, since painting visits rows the cursor is not on. Null becomes
        // an empty text, which matches none of the cases below.
        std::string status = dlg_.Query1().PeekValue(index.row(), *f).IsNull()
                                 ? std::string()
                                 : rtl::VarToStr(dlg_.Query1().PeekValue(index.row(), *f));
        if (status == "C") {
            // The $8080FF named above is in blue-green-red order, so its bytes turn around here:
            // red FF, green 80, blue 80.
            option->backgroundBrush = QColor(0xFF, 0x80, 0x80);
            option->palette.setColor(QPalette::Text, Qt::white);
        } else if (status == "B") {
            option->palette.setColor(QPalette::Text, Qt::red);
        } else if (status == "P") {
            option->palette.setColor(QPalette::Text, QColor(0, 128, 0));
        }
    }

private:
    TfrmDlgPesquisaPedido& dlg_;
};

}  // namespace

TfrmDlgPesquisaPedido::TfrmDlgPesquisaPedido(QWidget* parent, char tipo)
    : TfrmDlgPesquisaPedido(BancoPadrao(), parent, tipo) {}

TfrmDlgPesquisaPedido::TfrmDlgPesquisaPedido(db::Database& banco, QWidget* parent, char tipo)
    : TfrmDlgPesquisa("frmDlgPesquisaPedido", banco, parent), TipoPedido(tipo) {
    setWindowTitle("Pesquisa Roderad");
    SetCampos({"Numero", "Nome Cliente", "Data Emissão"});
    cboCampo->setCurrentIndex(0);
    chkContarRegistros->hide();
    // Persistent fields: the query's columns and the computed status text.
    Query1().AddField("NUMERO", db::ftInteger);
    // Money with two decimals, in the grid and in the detail box.
    Query1().AddField("VALORPEDIDO", db::ftBCD, 2).SetDisplayFormat("##,###,##0.00");
    Query1().AddField("NOMECLIENTE", db::ftString, 60);
    Query1().AddField("DATAEMISSAO", db::ftDateTime);
    Query1().AddField("STATUS", db::ftFixedChar, 1);
    Query1().AddField("ID", db::ftInteger);
    Query1().AddField("DESCRICAO_STATUS", db::ftString, 30, db::fkCalculated);
    // The text is worked out from the one-letter STATUS, so the SQL does not have to bring it. For
    // the same reason the database cannot sort by it, which AlternarOrdenacao takes care of.
    Query1().OnCalcFields = [](db::TDataSet& ds) {
        ds.FieldByName("DESCRICAO_STATUS")
            .SetAsString(brevanto::TBaseRoderad::DescricaoDoStatus(ds.FieldByName("STATUS").AsString(), false));
    };
    SetColunas({{"NUMERO", "Número", 10, true, ui::TColumnAlignment::Default, "0000000000"},
                {"NOMECLIENTE", "Nome Cliente", 35, true, ui::TColumnAlignment::Default, ""},
                {"DATAEMISSAO", "Emissão", 10, true, ui::TColumnAlignment::Default, "dd/mm/yyyy"},
                {"VALORPEDIDO", "Valor", 12, true, ui::TColumnAlignment::Right, "##,###,##0.00"},
                {"DESCRICAO_STATUS", "Status", 15, true, ui::TColumnAlignment::Default, ""}});
    AdicionarCampoDetalhe("Número: ", "NUMERO");
    AdicionarCampoDetalhe("Nome Cliente:", "NOMECLIENTE");
    AdicionarCampoDetalhe("Data Emissão: ", "DATAEMISSAO");
    AdicionarCampoDetalhe("Valor Pedido: ", "VALORPEDIDO");
    AdicionarCampoDetalhe("Status: ", "DESCRICAO_STATUS");
    DBGrid1->setItemDelegate(new TCoresStatus(*this));
}

void TfrmDlgPesquisaPedido::MontarSQL() {
    // TipoPedido and FiltroStatus are read when the SQL is built, not at construction, so the
    // static Pesquisar can still set the filter on a finished dialog.
    AplicarClausulas(SqlPesquisaPedido(TipoPedido, FiltroStatus, cboCampo->currentIndex(), edtWhat->Text(),
                                       brevanto::ambiente::EmpresaAtual()));
}

void TfrmDlgPesquisaPedido::ConfigurarCampo() {
    // Cleared for every field: otherwise the slash allowed for the date would stay accepted after
    // switching to the number or the name.
    edtWhat->SetAcceptChars("");
    // With no field selected the index is -1, and the options and length of the previous field
    // stay in force.
    switch (cboCampo->currentIndex()) {
        case 0:
            edtWhat->SetOptions(ui::foNumeric);
            edtWhat->SetMaxLength(10);
            break;
        case 1:
            edtWhat->SetOptions(ui::kDefaultFilterOptions);
            edtWhat->SetMaxLength(50);
            break;
        case 2:
            // Digits and the slash cover a date as dd/mm/yyyy, which takes 2 + 1 + 2 + 1 + 4 = 10
            // characters.
            edtWhat->SetOptions(ui::foNumeric);
            edtWhat->SetAcceptChars("/");
            edtWhat->SetMaxLength(10);
            break;
        default:
            break;
    }
}

std::string TfrmDlgPesquisaPedido::CampoOrdenacao(int coluna) {
    std::string campo = TfrmDlgPesquisa::CampoOrdenacao(coluna);
    // The alias is put before the name, so numero becomes o.numero. An empty name has to stay
    // empty, because a bare "o." would look like a real order to the caller.
    return campo.empty() ? campo : "o." + campo;
}

// The status column shows a calculated text, so its clicks sort by the stored o.status instead:
// the first gives ascending, the next descending, the third ascending again, because just an exact
// "o.status" turns into "desc". The order is therefore that of the letters, not of the texts
// shown. Other columns go to the base.
void TfrmDlgPesquisaPedido::AlternarOrdenacao(int coluna) {
    if (coluna >= 0 && coluna < GridModel().VisibleColumnCount() &&
        GridModel().VisibleColumn(coluna).fieldName == "DESCRICAO_STATUS") {
        SetOrdenacao(Ordenacao() == "o.status" ? "o.status desc" : "o.status");
        return;
    }
    TfrmDlgPesquisa::AlternarOrdenacao(coluna);
}

bool TfrmDlgPesquisaPedido::Pesquisar(db::Database& banco, char tipo, int& numero, int filtroStatus) {
    // A throwaway id lets callers that need just the number share the other overload.
    int id = 0;
    return Pesquisar(banco, tipo, numero, id, filtroStatus);
}

// Writes numero and id after Ok on a row; when the search is cancelled, both keep what the caller
// passed in.
bool TfrmDlgPesquisaPedido::Pesquisar(db::Database& banco, char tipo, int& numero, int& id, int filtroStatus) {
    TfrmDlgPesquisaPedido dlg(banco, nullptr, tipo);
    dlg.FiltroStatus = filtroStatus;
    if (ui::ExecDialog(dlg) != ui::mrOk || !dlg.TemResultado()) return false;
    numero = dlg.Query1().FieldByName("NUMERO").AsInteger();
    id = dlg.Query1().FieldByName("ID").AsInteger();
    return true;
}

}  // namespace forms
