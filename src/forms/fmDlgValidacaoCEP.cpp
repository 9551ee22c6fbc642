// TfrmDlgValidacaoCEP: the postal-code confirmation dialog.
#include "db/Firebird.h"

#include "fmDlgValidacaoCEP.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/DialogService.h"

namespace forms {

// Only builds the controls inside pnlConteudo, the panel the base dialog provides. The tick box
// starts unticked, so marking the CEP takes a deliberate click.
TfrmDlgValidacaoCEP::TfrmDlgValidacaoCEP(const std::string& cep, const std::string& uf, QWidget* parent)
    : TfrmDlgOkCancelHelpApp(parent), cep_(cep) {
    setObjectName("frmDlgValidacaoCEP");
    setWindowTitle(QString::fromUtf8("Validação de CEP"));
    auto* layout = new QVBoxLayout(pnlConteudo);
    auto* aviso =
        new QLabel(QString::fromUtf8("Atenção, a CEP informado não foi validado pelo nosso sistema."), pnlConteudo);
    aviso->setStyleSheet("QLabel { font-weight: bold; }");
    layout->addWidget(aviso);
    auto* motivos =
        new QLabel(QString::fromUtf8("Possíveis motivos:\n\n1o. O CEP informado é inválido realmente.\n"
                                     "2o. O CEP foi criado recentemente e ainda não consta em nosso validador."),
                   pnlConteudo);
    layout->addWidget(motivos);
    lblCEP = new QLabel(QString::fromStdString("CEP: " + cep), pnlConteudo);
    lblCEP->setObjectName("lblCEP");
    lblUF = new QLabel(QString::fromStdString("UF: " + uf), pnlConteudo);
    lblUF->setObjectName("lblUF");
    layout->addWidget(lblCEP);
    layout->addWidget(lblUF);
    chkNaoAvisar = new QCheckBox(
        QString::fromUtf8("Não me avisar novamente sobre erros com esse CEP. O CEP está correto."), pnlConteudo);
    chkNaoAvisar->setObjectName("chkNaoAvisar");
    layout->addWidget(chkNaoAvisar);
}

// Runs the dialog modally and turns its result into two answers. Ok without the tick returns true
// and leaves the database alone; Cancel returns false even when the box was ticked; Ok with the
// tick also runs the update.
bool TfrmDlgValidacaoCEP::Validar(db::Database& banco, const std::string& cep, const std::string& uf, bool& naoAvisar) {
    TfrmDlgValidacaoCEP dlg(cep, uf);
    const bool ok = ui::ExecDialog(dlg) == ui::mrOk;
    // Only a confirmed dialog lets the CEP through.
    naoAvisar = ok && dlg.chkNaoAvisar->isChecked();
    // The CEP is marked only when the user confirmed it is correct.
    if (!naoAvisar) return ok;
    // The update has a transaction of its own, so its commit does not touch work the caller has
    // open. With "wait", a row locked by another transaction makes this one wait instead of
    // failing at once.
    db::Transaction tx(banco, {"read_committed", "rec_version", "wait"});
    tx.Start();
    db::Statement st(banco, tx, "update ceps set aviso_desativado = 'T' where acep = :acep");
    st.SetParam("acep", rtl::Variant(cep));
    st.Execute();
    tx.Commit();
    // naoAvisar can only be true after Ok, so the result here is true as well.
    return true;
}

}  // namespace forms
