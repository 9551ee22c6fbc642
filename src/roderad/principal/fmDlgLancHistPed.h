#pragma once
// TfrmDlgLancHistPed: "Lançamento do Histórico do Pedido", a note added to the
// history of one stored order. "&Ok" writes the note and clears the form for
// the next one; "&Cancela" closes. The rules are TLancHistPed's.
#include <cstdint>
#include <optional>
#include <string>

#include "forms/fmDlgOkCancelHelp.h"
#include "uLancHistPed.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace forms {
class TqvEdit;
}

namespace roderad {

class TfrmDlgLancHistPed : public forms::TfrmDlgOkCancelHelp {
    Q_OBJECT
public:
    // Notes are read and written in this database and transaction.
    TfrmDlgLancHistPed(db::Database& database, db::Transaction& transacao, QWidget* parent = nullptr);

    // Preset with a type letter and a number; a letter the list does not offer
    // leaves no type chosen (Ok then refuses).
    // A list's row also gives its id: the note goes to that order while its
    // type and number stay chosen.
    static void Executar(db::Database& database, db::Transaction& transacao, const std::string& tipo,
                         std::int32_t numero, std::int32_t pedidoId = 0);
    static void ExecutarVazio(db::Database& database, db::Transaction& transacao);
    // Chooses the type and number as Executar does (the window's callers and tests).
    void Preparar(const std::string& tipo, std::int32_t numero, std::int32_t pedidoId = 0);

    void Limpar();
    // The letter of the chosen type ('\0' when none is chosen).
    char TipoSelecionado() const;

    void btnOkClick();
    void edtNumPedidoExit();
    // The number the box holds, checked first (TqvCustomEdit::Conferir).
    std::int32_t NumeroDigitado();
    void spdFindPedidoClick();

private:
    QComboBox* cboTipoPedido = nullptr;
    forms::TqvEdit* edtNumPedido = nullptr;
    QToolButton* spdFindPedido = nullptr;
    QLineEdit* edtNomeCliente = nullptr;
    QPlainTextEdit* memObservacoes = nullptr;

    // The order picked in the search or given by a list row, while the box
    // still shows its type and number.
    std::optional<std::int32_t> PedidoEscolhido(char tipo, std::int32_t numero) const;
    struct {
        std::int32_t id = 0;
        std::int32_t numero = 0;
        char tipo = '\0';
    } escolhido_;
    TLancHistPed regras_;
};

}  // namespace roderad
