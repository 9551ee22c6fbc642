#pragma once
// TfrmDlgGetNumPedido: "Escolha o documento", the small chooser in which the
// user picks a document type and types or searches a number. "&Ok" hands the
// dialog to the caller's handler and stays open for another document;
// "Cancela" closes it.
#include <functional>
#include <string>

#include "fmDlgPesquisaOrcamento.h"
#include "forms/fmDlgOkCancelHelpApp.h"
#include "uLancHistPed.h"

class QComboBox;
class QLineEdit;
class QToolButton;

namespace forms {
class TqvEdit;
}

namespace roderad {

class TfrmDlgGetNumPedido : public forms::TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    using TOnConfirmar = std::function<void(TfrmDlgGetNumPedido& dialogo)>;

    // tipos: bits 2 "PV (Pré-venda)", 1 "DAV (Documento Auxiliar de Venda)",
    // 16 "DAV-ORC (Orçamento)", 64 "Ordem de serviço (Service)", 128
    // "Orçamento (Service)", 32 "DAT (Documento Auxiliar de Transferência)",
    // listed in that order; the first is chosen.
    // The customer's name is read in this database and transaction; the
    // service documents are searched in the surroundings pesquisaOrcamento.
    TfrmDlgGetNumPedido(QWidget* parent, int tipos, db::Database& database, db::Transaction& transacao,
                        TAmbientePesquisaOrcamento pesquisaOrcamento);

    void SetOnConfirmar(TOnConfirmar handler) { onConfirmar_ = std::move(handler); }
    // The letter of the chosen type ('\0' when the list is empty).
    char TipoSelecionado() const;
    std::int32_t Numero() const;
    // The chosen order's id: the row picked in the search while the type and
    // number stay as picked, else the current company's order of that type
    // and number; 0 when there is none.
    std::int32_t PedidoId();
    void Limpar();

    void edtPedidoExit();
    void btnPesquisarClick();
    void btnOkClick();

private:
    QComboBox* cboTipoPedido = nullptr;
    forms::TqvEdit* edtPedido = nullptr;
    QToolButton* btnPesquisar = nullptr;
    QLineEdit* edtNomeCliente = nullptr;

    TLancHistPed regras_;
    TAmbientePesquisaOrcamento pesquisaOrcamento_;
    TOnConfirmar onConfirmar_;
    struct {
        std::int32_t id = 0;
        std::int32_t numero = 0;
        char tipo = '\0';
    } escolhido_;
};

}  // namespace roderad
