#pragma once
// TfrmDlgAprovarOrcamento ("Aprovar orçamento"): the modal dialog in which a
// user picks an open or awaiting quote, sees its customer, dates, validity,
// payment method and value, chooses the kind of document to create, the
// salesperson and broker and the prices, sees the estimate and approves it.
// "Novo número" shows the number the new order would take, read from the
// counter each time a quote is shown or the kind changes (another station may
// take numbers meanwhile; the order's own number is given when it is made),
// and after an approval the number it was made with.
// The dialog shows the quote as it read it; "Aprovar" makes the order from
// the quote as stored at that moment, or refuses in words when another
// station changed it since ("O orçamento foi alterado em outra estação..."):
// the dialog keeps showing what it read, and the clerk closes and reopens it
// to see the quote as stored.
// The rules are TAprovacaoOrcamento's (uAprovarOrcamento.h); the approval runs
// in the database and transaction the surroundings give (the program's
// Padrao: the connection it is handed and its default transaction).
#include <QDialog>
#include <functional>
#include <memory>

#include "roderad/pedido/uAprovarOrcamento.h"
#include "roderad/pedido/uContextoPrograma.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace roderad {

// What the dialog takes from the program.
struct TAmbienteDlgAprovarOrcamento {
    // Where the quote is read and approved (both required: the dialog raises
    // core::EOperacaoInvalida without them).
    db::Database* banco = nullptr;
    db::Transaction* tx = nullptr;
    TAmbienteAprovacao aprovacao;
    // Sends the new order to the WMS goods checking; empty: not used.
    std::function<void(std::int32_t pedidoId)> enviarWms;
    // The program's surroundings (its connection, the logged user's rights,
    // the company parameters).
    static TAmbienteDlgAprovarOrcamento Padrao(const TContextoPrograma& contexto);
};

class TfrmDlgAprovarOrcamento : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDlgAprovarOrcamento(TAmbienteDlgAprovarOrcamento ambiente, QWidget* parent = nullptr);
    ~TfrmDlgAprovarOrcamento() override;

    // Shows the dialog modally; a number above 0 is looked up at once (the
    // company's quote with it).
    static void Executar(const TContextoPrograma& contexto, std::int32_t numero);
    // Shows the dialog modally with the quote of this id loaded (a list's row).
    static void ExecutarPorId(const TContextoPrograma& contexto, std::int32_t id);
    // Loads the quote of this id, as a pick in the search does.
    void EscolherOrcamento(std::int32_t id);

private:
    QLineEdit* edtNumOrcamento = nullptr;
    QToolButton* btnPesqOrcamento = nullptr;
    QLineEdit* edtCodCliente = nullptr;
    QLineEdit* edtNomeCliente = nullptr;
    QLineEdit* edtDataEmissao = nullptr;
    QLineEdit* edtValidade = nullptr;
    QLineEdit* edtDataValidade = nullptr;
    QLineEdit* edtSituacaoValidade = nullptr;
    QLineEdit* edtFormaPgto = nullptr;
    QLineEdit* edtValorOrcamento = nullptr;
    QComboBox* cboTipoPedido = nullptr;
    QLineEdit* edtNumPedido = nullptr;
    QLineEdit* edtDataPedido = nullptr;
    QLineEdit* edtVendedor = nullptr;
    QLineEdit* edtNomeVendedor = nullptr;
    QLineEdit* edtCorretor = nullptr;
    QLineEdit* edtNomeCorretor = nullptr;
    QComboBox* cboTipoPrecoOrcamento = nullptr;
    QLineEdit* edtValorEstimado = nullptr;
    QPushButton* btnAprovar = nullptr;
    QPushButton* btnCancela = nullptr;

public:
    void edtNumOrcamentoExit();
    void edtVendedorExit();
    void edtCorretorExit();
    void cboTipoPrecoOrcamentoChange();
    void btnAprovarClick();
    void LimparCampos();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PesquisarOrcamento();
    void PesquisarVendedor(QLineEdit* campo, int tipo);
    void MostrarVendedor(QLineEdit* campo, QLineEdit* nome);
    // "Novo número": the number the order of the chosen kind would take, read now.
    void MostrarProximoNumero();

    TAmbienteDlgAprovarOrcamento ambiente_;
    std::unique_ptr<TAprovacaoOrcamento> regras_;
    // The quote the user picked (search or list) and its number.
    struct {
        std::int32_t id = 0;
        std::int32_t numero = 0;
    } escolhido_;
};

}  // namespace roderad
