// TfrmDlgPesquisaPedidoVenda: the order search over a set of document types.
#include "fmDlgPesquisaPedidoVenda.h"
#include "brevanto/qvIBQuery.h"
#include "brevanto/uAmbientePedidos.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QTableView>

#include "db/Colunas.h"
#include "db/DatabaseError.h"
#include "db/Field.h"
#include "forms/CustomEdit.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "rtl/StrUtils.h"
#include "uPesquisaPedidoVendaRegras.h"
#include "ui/DialogService.h"

namespace roderad {

TfrmDlgPesquisaPedidoVenda::TfrmDlgPesquisaPedidoVenda(QWidget* parent) : forms::TfrmDlgPesquisaPedido(parent, 'V') {
    setObjectName("frmDlgPesquisaPedidoVenda");
    setWindowTitle("Pesquisa Roderad");
    // The position of each label is the field index that ConfigurarCampo() and MontarSQL() read
    // from the combo, so the order must match the Campo... constants.
    SetCampos({"Numero", "Nome Cliente", "Data Emissão", "Data Conclusão"});
    cboCampo->setCurrentIndex(CampoNomeCliente);
    // The callback reads Tipos each time it runs, not when it is set here, so it sees the value
    // Pesquisar() assigns after construction.
    Query1().OnCalcFields = [this](db::TDataSet& ds) {
        // Quotes alone: a quote in "P" awaits approval.
        const std::string status = ds.FieldByName("STATUS").AsString();
        // The test is for equality, not for a bit: "P" reads "Aguardando aprovação" only when
        // Tipos is exactly the quote bit. With quotes and another type together, the general
        // status description is used.
        ds.FieldByName("DESCRICAO_STATUS")
            .SetAsString(Tipos == TipoBitOrcamentoPedido && rtl::Trim(status) == "P"
                             ? std::string("Aguardando aprovação")
                             : DescricaoStatusPesquisaPedidoVenda(status));
    };
    // A change of field starts a new search text.
    connect(cboCampo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) { edtWhat->clear(); });
    // Called directly so that the limits of the preselected name field hold from the start.
    ConfigurarCampo();
}

// Turns the filters, the chosen field and the typed text into clauses through
// SqlPesquisaPedidoVenda(), hands them to the base class, rebuilds the query and then binds the
// values by name.
void TfrmDlgPesquisaPedidoVenda::MontarSQL() {
    const TSqlPesquisaPedidoVenda q =
        SqlPesquisaPedidoVenda(Tipos, FiltroFaturado, FiltroStatus, cboCampo->currentIndex(), edtWhat->Text(),
                               brevanto::ambiente::EmpresaAtual());
    // Read before the clauses are replaced, so the ordering in force can be handed back when the
    // rules set none (definirOrdem false).
    const std::string ordemAnterior = Ordenacao();
    forms::TClausulasPesquisa c;
    c.selectList = q.selectList;
    c.from = q.from;
    c.where = q.where;
    c.orderBy = q.definirOrdem ? q.orderBy : ordemAnterior;
    AplicarClausulas(c);
    // The parameters exist once the text names them; their values stay when the
    // text is rebuilt with another ordering.
    Query1().OrderByClause = Ordenacao();
    Query1().RebuildSQL();
    for (const auto& [nome, valor] : q.parametros) Query1().ParamByName(nome).SetValue(valor);
}

void TfrmDlgPesquisaPedidoVenda::ConfigurarCampo() {
    // Each call starts from the general settings, so the restrictions of the field chosen before,
    // such as the 10 characters of a date, do not carry over.
    edtWhat->SetEditStyle(ui::esGeneral);
    edtWhat->SetOptions(ui::kDefaultFilterOptions);
    edtWhat->SetAcceptChars("");
    edtWhat->setMaxLength(32767);
    switch (cboCampo->currentIndex()) {
        case CampoNumero:
            edtWhat->SetOptions(ui::foNumeric);
            edtWhat->SetMaxLength(6);
            break;
        // Without a database or a transaction, or when Texto() is false for the column, the name
        // keeps the general limit set above.
        case CampoNomeCliente:
            // A name takes at most what its column holds.
            if (db::Database* banco = Query1().GetDatabase(); banco && Query1().GetTransaction())
                if (const db::TTamanhoColuna coluna =
                        db::TamanhoColuna(*banco, *Query1().GetTransaction(), "RODERAD", "NOMECLIENTE");
                    coluna.Texto())
                    edtWhat->SetMaxLength(coluna.caracteres);
            break;
        case CampoDataEmissao:
        case CampoDataConclusao:
            // Digits plus the "/" accepted below: a full date such as dd/mm/yyyy takes 2 + 1 + 2 +
            // 1 + 4 = 10 characters.
            edtWhat->SetOptions(ui::foNumeric | ui::foChar);
            edtWhat->SetAcceptChars("/");
            edtWhat->SetMaxLength(10);
            break;
        default:
            break;
    }
}

// Only database errors are logged and replaced by the clerk's message; other exceptions pass
// through unchanged.
void TfrmDlgPesquisaPedidoVenda::ExecutarPesquisa() {
    try {
        forms::TfrmDlgPesquisaPedido::ExecutarPesquisa();
    } catch (const db::EDatabaseError& e) {
        // The server's own words go to the log; the clerk reads one message.
        core::GetLogger()->Error(std::string("Pesquisa de pedidos: ") + e.what());
        throw core::EValidationError(
            "Não foi possível pesquisar os pedidos com o filtro informado. Verifique o filtro e tente novamente.");
    }
}

std::string TfrmDlgPesquisaPedidoVenda::CampoOrdenacao(int coluna) {
    // The query reads one table without an alias.
    return forms::TfrmDlgPesquisa::CampoOrdenacao(coluna);
}

void TfrmDlgPesquisaPedidoVenda::AlternarOrdenacao(int coluna) {
    // DESCRICAO_STATUS is filled in by OnCalcFields, so the server cannot sort by it;
    // AlternarOrdemStatus() derives the next ordering from the current one instead. The range test
    // comes first because VisibleColumn() is asked with the same index; an index out of range goes
    // to the base class.
    if (coluna >= 0 && coluna < GridModel().VisibleColumnCount() &&
        GridModel().VisibleColumn(coluna).fieldName == "DESCRICAO_STATUS") {
        SetOrdenacao(AlternarOrdemStatus(Ordenacao()));
        return;
    }
    forms::TfrmDlgPesquisa::AlternarOrdenacao(coluna);
}

// The base class handles the key first. F2 to F8 without Shift, Ctrl or Alt then empty the search
// text, whatever the base returned. The range test relies on Qt numbering the function keys
// consecutively.
bool TfrmDlgPesquisaPedidoVenda::FormKeyDown(QKeyEvent& key) {
    const bool tratado = forms::TfrmDlgPesquisaPedido::FormKeyDown(key);
    const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::NoModifier && key.key() >= Qt::Key_F2 && key.key() <= Qt::Key_F8) edtWhat->clear();
    return tratado;
}

// The title depends on Tipos, which is set after the constructor has run, so it can only be worked
// out when the dialog is shown.
void TfrmDlgPesquisaPedidoVenda::showEvent(QShowEvent* event) {
    forms::TfrmDlgPesquisaPedido::showEvent(event);
    setWindowTitle(QString::fromStdString(TituloPesquisaPedidoVenda(Tipos, windowTitle().toStdString())));
}

bool TfrmDlgPesquisaPedidoVenda::Pesquisar(int& numero, std::string& nomeCliente, std::string& status, int tipos,
                                           int faturado, int filtroStatus) {
    int id = 0;
    return Pesquisar(numero, id, nomeCliente, status, tipos, faturado, filtroStatus);
}

bool TfrmDlgPesquisaPedidoVenda::Pesquisar(int& numero, int& id, std::string& nomeCliente, std::string& status,
                                           int tipos, int faturado, int filtroStatus) {
    TfrmDlgPesquisaPedidoVenda dlg;
    // The filters must be in place before the dialog runs, because MontarSQL() and showEvent()
    // read them.
    dlg.Tipos = tipos;
    dlg.FiltroFaturado = faturado;
    dlg.FiltroStatus = filtroStatus;
    // The outputs are written only when Ok was pressed and there is a result to read, so on false
    // they keep the caller's values.
    if (ui::ExecDialog(dlg) != ui::mrOk || !dlg.TemResultado()) return false;
    numero = dlg.Query1().FieldByName("NUMERO").AsInteger();
    id = dlg.Query1().FieldByName("ID").AsInteger();
    nomeCliente = dlg.Query1().FieldByName("NOMECLIENTE").AsString();
    status = dlg.Query1().FieldByName("STATUS").AsString();
    return true;
}

}  // namespace roderad
