#pragma once
// TfrmCadSolicitacoesComprasSimplificado ("Solicitação de Compra"): one
// purchase request for a registered product ("Rotineira", "Emergencial") or
// for a product not registered yet ("Nova"). "&Sim" checks the input, writes
// and commits the request (approved when the company approves automatically)
// and sends it to the automatic quotation when the company asks for it; the
// rules live in purchasing/uEnvioSolicitacaoCompra. A refused quotation step
// says that the request stays stored. Then "&Sim" with the window as it was
// retries approval and quotation for that stored request, from what it holds;
// with anything changed in the window it is a new request, which the clerk
// confirms in a question that names the stored one as kept unchanged. A
// quotation line is only ever sent for the request just stored. The unit list
// holds the product's units, its first (the quotation's) chosen; a request in
// another unit sends its quotation line the same goods in the quotation's
// unit, or is refused before anything is written.
#include <cstdint>
#include <memory>
#include <string>

#include "forms/fmDlgOkCancelHelpApp.h"
#include "purchasing/uAmbienteCompras.h"
#include "purchasing/uEnvioSolicitacaoCompra.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTimer;
class QToolButton;

namespace core {
class IBundle;
}

namespace brevanto {
class TBaseProdutos;
}

namespace forms {
class TqvEdit;
}

namespace ui {
class TCaixaDataCalendario;
}

namespace purchasing_telas {

class TfrmCadSolicitacoesComprasSimplificado : public forms::TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    // Reads and writes where the surroundings say (without a database the
    // unit list offers only "UN"), lets the product search open only with the
    // user's rights there and follows their settings; the product search
    // itself is the program's own.
    explicit TfrmCadSolicitacoesComprasSimplificado(brevanto::TAmbienteCompras ambiente, QWidget* parent = nullptr);
    ~TfrmCadSolicitacoesComprasSimplificado() override;

    QLabel* lblInfo = nullptr;
    forms::TqvEdit* edtDescricao = nullptr;
    ui::TCaixaDataCalendario* edtDhNecessidade = nullptr;
    ui::TCaixaDataCalendario* edtDhLimite = nullptr;
    QComboBox* cboTipo = nullptr;
    forms::TqvEdit* edtNomeSolicitador = nullptr;
    forms::TqvEdit* edtCodProduto = nullptr;
    QToolButton* spdFindProduto = nullptr;
    forms::TqvEdit* edtReferencia = nullptr;
    forms::TqvEdit* edtCodBarras = nullptr;
    forms::TqvEdit* edtDescricaoProduto = nullptr;
    QComboBox* cboUnidade = nullptr;
    QPlainTextEdit* memDetalhesProduto = nullptr;
    forms::TqvEdit* edtQtde = nullptr;
    QPlainTextEdit* memObservacoes = nullptr;
    QTimer* tmrAlerta = nullptr;

    // Creates, prepares from the bundle and shows the form modally; true when
    // the form closed after sending a request.
    static bool Executar(const brevanto::TAmbienteCompras& ambiente, const std::shared_ptr<core::IBundle>& parametros);
    // What Executar does before showing the form.
    void Preparar(const std::shared_ptr<core::IBundle>& parametros);

    // Reactions (also reached through the controls).
    void TipoAlterado();
    void CodProdutoExit();
    void DhNecessidadeExit();
    void AlertaTimer();
    void PesquisarProduto();
    void Enviar();

    bool ProdutoCarregado() const { return produtoCarregado_; }
    // The request written by this form (0: none yet).
    std::int32_t SolicitacaoGravada() const { return idGravado_; }

private:
    void LimitarCaixas();
    void SelecionarTipo(int indice);
    std::string TipoLetra() const;
    void Destacar(QWidget* w, bool ativo, bool editavel);
    int DigitosCodigo() const { return ambiente_.config.qtdeDigCodProduto; }
    brevanto::TAmbienteCompras ambiente_;
    std::unique_ptr<brevanto::TBaseProdutos> produto_;
    bool produtoCarregado_ = false;
    std::int32_t idGravado_ = 0;
    // What the stored request holds, as the window showed it when it was sent.
    brevanto::TDadosSolicitacaoCompra dadosGravados_;
};

}  // namespace purchasing_telas
