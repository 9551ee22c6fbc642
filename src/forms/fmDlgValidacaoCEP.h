#pragma once
// TfrmDlgValidacaoCEP: the postal-code confirmation ("Validação de CEP"),
// shown when a CEP does not pass the validator. The user may tick "do not
// warn again"; Ok with the box ticked marks the CEP as accepted in the CEP
// table of the database it is given (its own transaction, committed at once).
#include <string>

#include "fmDlgOkCancelHelpApp.h"

class QCheckBox;
class QLabel;

namespace db {
class Database;
}

namespace forms {

class TfrmDlgValidacaoCEP : public TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    TfrmDlgValidacaoCEP(const std::string& cep, const std::string& uf, QWidget* parent = nullptr);

    QLabel* lblCEP = nullptr;
    QLabel* lblUF = nullptr;
    QCheckBox* chkNaoAvisar = nullptr;

    // Shows the dialog. naoAvisar: whether the box was ticked when the dialog
    // closed with Ok (Cancel lets nothing through: false). Ok with the box
    // ticked marks the CEP
    // ("update ceps set aviso_desativado = 'T' where acep = :acep"); a database
    // error is rolled back and raised. Returns whether it was closed with Ok.
    static bool Validar(db::Database& banco, const std::string& cep, const std::string& uf, bool& naoAvisar);

private:
    std::string cep_;
};

}  // namespace forms
