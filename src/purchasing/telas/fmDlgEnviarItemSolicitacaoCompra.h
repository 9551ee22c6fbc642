#pragma once
// TfrmDlgEnviarItemSolicitacaoCompra ("Lançamento de item na solicitação de
// compras"): shows a product and, on "Sim", raises a routine purchase request
// for it (needed in 3 days, accepted until 5), approves it and sends it to the
// automatic quotation as the company's parameters ask
// (purchasing/uEnvioSolicitacaoCompra).
#include <memory>
#include <string>

#include "forms/fmDlgOkCancelHelpApp.h"

class QLabel;

namespace core {
class IBundle;
}

namespace forms {
class TqvEdit;
}

namespace purchasing_telas {

class TfrmDlgEnviarItemSolicitacaoCompra : public forms::TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    explicit TfrmDlgEnviarItemSolicitacaoCompra(QWidget* parent = nullptr);

    QLabel* lblInfo = nullptr;
    forms::TqvEdit* edtCodigo = nullptr;
    forms::TqvEdit* edtReferencia = nullptr;
    forms::TqvEdit* edtDescricao = nullptr;
    QLabel* lblQtde = nullptr;
    forms::TqvEdit* edtQtde = nullptr;
    QLabel* edtNomeSolicitador = nullptr;

    // True when "Sim" was chosen (and the request sent).
    static bool Executar(const std::string& codigoProduto, const std::string& solicitador, const std::string& msg,
                         double qtde);
    static bool ExecutarParametros(const std::shared_ptr<core::IBundle>& parametros);
};

}  // namespace purchasing_telas
