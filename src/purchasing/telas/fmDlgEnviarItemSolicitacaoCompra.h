#pragma once
// TfrmDlgEnviarItemSolicitacaoCompra ("Lançamento de item na solicitação de
// compras"): shows a product and, on "Sim", raises a routine purchase request
// for it (needed in 3 days, accepted until 5), approves it and sends it to the
// automatic quotation as the company's parameters ask
// (purchasing/uEnvioSolicitacaoCompra).
#include <memory>
#include <string>

#include "forms/fmDlgOkCancelHelpApp.h"
#include "purchasing/uAmbienteCompras.h"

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
    // forcarEnvio: "Não" is disabled (the setting
    // "roderad.forcar_envio_solicitacao_compras").
    explicit TfrmDlgEnviarItemSolicitacaoCompra(bool forcarEnvio, QWidget* parent = nullptr);

    QLabel* lblInfo = nullptr;
    forms::TqvEdit* edtCodigo = nullptr;
    forms::TqvEdit* edtReferencia = nullptr;
    forms::TqvEdit* edtDescricao = nullptr;
    QLabel* lblQtde = nullptr;
    forms::TqvEdit* edtQtde = nullptr;
    QLabel* edtNomeSolicitador = nullptr;

    // True when "Sim" was chosen (and the request sent). The product and the
    // logged user's name are read, and the request written, where the
    // surroundings say (both required: without them raises before showing
    // anything).
    static bool Executar(const brevanto::TAmbienteCompras& ambiente, const std::string& codigoProduto,
                         const std::string& solicitador, const std::string& msg, double qtde);
    static bool ExecutarParametros(const brevanto::TAmbienteCompras& ambiente,
                                   const std::shared_ptr<core::IBundle>& parametros);
};

}  // namespace purchasing_telas
