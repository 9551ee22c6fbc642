#pragma once
// TfrmDlgObterNumOrcamento ("No. Orçamento"): the small modal dialog that asks
// the number of the quote whose items are loaded into the order being edited,
// and the item grid's "Carregar itens de um orçamento" that uses it.
#include <QDialog>
#include <cstdint>
#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

class TEditorPedido;

class TfrmDlgObterNumOrcamento : public QDialog {
    Q_OBJECT
public:
    // banco: where the number is checked when the field is left (none: not checked).
    explicit TfrmDlgObterNumOrcamento(db::Database* banco, QWidget* parent = nullptr);

    // Shows the dialog through the dialog service; true on OK with the number.
    static bool Executar(db::Database* banco, std::int32_t& numero);

private:
    QLineEdit* edtNumOrcamento = nullptr;
    QToolButton* btnPesquisar = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancela = nullptr;

public:
    std::int32_t Numero() const;
    // Leaving the number: a number that is no stored quote is refused.
    void edtNumOrcamentoExit();
    void btnPesquisarClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    db::Database* banco_;
};

// The item grid's action, enabled only while the order has no items: a
// customer is needed outside pre-sales ("Informe um cliente válido e tente
// novamente."), the salesperson and broker are checked, the number is asked
// (obterNumero) and the quote's items are loaded. Returns how many were.
int actCarregarItensDavOuPVExecute(TEditorPedido& editor, db::Database& banco, db::Transaction& tx,
                                   const std::function<bool(std::int32_t& numero)>& obterNumero);

}  // namespace roderad
