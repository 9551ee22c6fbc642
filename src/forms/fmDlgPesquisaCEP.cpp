// TfrmDlgPesquisaCEP: the postal-code search.
#include "fmDlgPesquisaCEP.h"
#include "brevanto/qvIBQuery.h"
#include "db/Firebird.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>

#include "CustomEdit.h"
#include "db/Field.h"
#include "qvButton.h"
#include "uPesquisaClientesRegras.h"
#include "ui/DialogService.h"

namespace forms {

// Runs a modal address search that can be narrowed to one state and one of its cities. The state
// list is filled once at construction, and picking a state refills the city list. MontarSQL hands
// both choices, the chosen search field and the typed text to the base dialog as query clauses.
// Both list lookups run in the transaction passed in, and it and the database are held by
// reference, so they must outlive the dialog. Pesquisar wraps the whole exchange and copies the
// chosen row into a bundle.
TfrmDlgPesquisaCEP::TfrmDlgPesquisaCEP(db::Database& banco, db::Transaction& transacao, QWidget* parent)
    : TfrmDlgPesquisa("frmDlgPesquisaCEP", banco, parent), banco_(banco), transacao_(transacao) {
    setWindowTitle("Pesquisa CEP");
    resize(600, 520);
    SetCampos({"CEP", "Logradouro"});
    // Index 1 is "Logradouro", so the search starts by street. The same index goes to
    // SqlPesquisaCEP and DigitacaoPesquisaCEP, so the order given to SetCampos must match what
    // they expect.
    cboCampo->setCurrentIndex(1);
    SetColunas({{"ACEP", "CEP", 9, true, ui::TColumnAlignment::Default, ""},
                {"ALOGRADOURO", "Logradouro", 40, true, ui::TColumnAlignment::Default, ""},
                {"NOME_BAIRRO", "Bairro", 20, true, ui::TColumnAlignment::Default, ""}});
    auto* form = static_cast<QFormLayout*>(pnlDetalhe->layout());
    lkEditUF = new QComboBox(pnlDetalhe);
    lkEditUF->setObjectName("lkEditUF");
    lkEditUF->setMaxVisibleItems(16);
    dlcbCidade = new QComboBox(pnlDetalhe);
    dlcbCidade->setObjectName("dlcbCidade");
    form->addRow("UF:", lkEditUF);
    form->addRow("Cidade:", dlcbCidade);
    AdicionarCampoDetalhe("Tipo:", "TIPO");
    AdicionarCampoDetalhe("Logradouro:", "ALOGRADOURO");
    AdicionarCampoDetalhe("Complemento:", "ACOMPLEMENT");
    AdicionarCampoDetalhe("Bairro:", "NOME_BAIRRO");
    AdicionarCampoDetalhe("Cidade:", "NOME_CIDADE");
    AdicionarCampoDetalhe("UF:", "AUF");
    edtWhat->SetText("");

    db::Statement st(banco_, transacao_, "select auf, anomeuf, acoduf from regioes order by auf");
    st.Open();
    while (st.Fetch()) {
        lkEditUF->addItem(
            QString::fromStdString(st.AsString(0)).trimmed() + " - " + QString::fromStdString(st.AsString(1)).trimmed(),
            QString::fromStdString(st.AsString(0)).trimmed());
        // addItem already stored the abbreviation under Qt::UserRole, where currentData() finds it
        // for the search. The numeric code goes one role higher, and CarregarCidades reads it from
        // there.
        lkEditUF->setItemData(lkEditUF->count() - 1, st.AsInteger(2), Qt::UserRole + 1);
    }
    st.Close();
    // QComboBox selects the first item added to an empty list, so the selection is removed to keep
    // the state optional. The signal is connected only afterwards, so filling the list runs no
    // city query.
    lkEditUF->setCurrentIndex(-1);
    connect(lkEditUF, &QComboBox::currentIndexChanged, this, [this](int) { CarregarCidades(); });
    lkEditUF->installEventFilter(this);
    dlcbCidade->installEventFilter(this);
}

void TfrmDlgPesquisaCEP::CarregarCidades() {
    // The old cities go before the state is checked, so deselecting the state leaves an empty city
    // list, not the cities of the previous one.
    dlcbCidade->clear();
    const int uf = lkEditUF->currentIndex();
    if (uf < 0) return;
    db::Statement st(banco_, transacao_,
                     "select cidade_cod_ibge, cidade_descricao \r\nfrom cidade \r\nwhere uf_cod_ibge = :acoduf "
                     "\r\norder by cidade_descricao");
    st.SetParam("acoduf", rtl::Variant(lkEditUF->itemData(uf, Qt::UserRole + 1).toInt()));
    st.Open();
    while (st.Fetch())
        dlcbCidade->addItem(QString::fromStdString(st.AsString(1)).trimmed(),
                            QString::fromStdString(st.AsString(0)).trimmed());
    st.Close();
    dlcbCidade->setCurrentIndex(-1);
}

void TfrmDlgPesquisaCEP::MontarSQL() {
    // With nothing selected, currentData() is an invalid QVariant that converts to an empty
    // string, which is how "no state" or "no city" reaches SqlPesquisaCEP.
    AplicarClausulas(SqlPesquisaCEP(lkEditUF->currentData().toString().toStdString(),
                                    dlcbCidade->currentData().toString().toStdString(), cboCampo->currentIndex(),
                                    edtWhat->Text()));
}

void TfrmDlgPesquisaCEP::ConfigurarCampo() {
    const TRegraDigitacao r = DigitacaoPesquisaCEP(cboCampo->currentIndex());
    edtWhat->SetAcceptChars(r.acceptChars);
    edtWhat->SetOptions(r.options);
    edtWhat->SetMaxLength(r.maxLength);
}

void TfrmDlgPesquisaCEP::AtualizarBotoes() {
    QWidget* ativo = QApplication::focusWidget();
    // Search is the default button while either list has focus. Elsewhere Ok takes over, but only
    // with a result; without one, neither is the default.
    const bool lista = ativo == lkEditUF || ativo == dlcbCidade;
    btnPesquisar->SetDefault(lista);
    btnOk->SetDefault(!lista && TemResultado());
}

bool TfrmDlgPesquisaCEP::eventFilter(QObject* watched, QEvent* event) {
    // The buttons switch as soon as a list gains focus, and the event still goes on to the base
    // class because it is not consumed here.
    if ((watched == lkEditUF || watched == dlcbCidade) && event->type() == QEvent::FocusIn) {
        btnPesquisar->SetDefault(true);
        btnOk->SetDefault(false);
    }
    return TfrmDlgPesquisa::eventFilter(watched, event);
}

void TfrmDlgPesquisaCEP::showEvent(QShowEvent* event) {
    TfrmDlgPesquisa::showEvent(event);
    // Runs after the base handler, so the state list keeps the focus whatever the base has set.
    lkEditUF->setFocus();
}

bool TfrmDlgPesquisaCEP::Pesquisar(db::Database& banco, db::Transaction& transacao,
                                   std::shared_ptr<core::IBundle>& resultado) {
    resultado = core::TBundle::Create();
    TfrmDlgPesquisaCEP dlg(banco, transacao);
    // Ok without a row counts as a cancel: the caller gets false and an empty bundle.
    if (ui::ExecDialog(dlg) != ui::mrOk || !dlg.TemResultado()) return false;
    auto& q = dlg.Query1();
    resultado->SetString("cep", q.FieldByName("ACEP").AsString());
    resultado->SetString("endereco", q.FieldByName("ALOGRADOURO").AsString());
    resultado->SetString("complemento", q.FieldByName("ACOMPLEMENT").AsString());
    resultado->SetString("nome_bairro", q.FieldByName("NOME_BAIRRO").AsString());
    resultado->SetString("nome_cidade", q.FieldByName("NOME_CIDADE").AsString());
    resultado->SetString("cod_ibge", q.FieldByName("CIDADE_COD_IBGE").AsString());
    resultado->SetString("uf", q.FieldByName("AUF").AsString());
    return true;
}

}  // namespace forms
