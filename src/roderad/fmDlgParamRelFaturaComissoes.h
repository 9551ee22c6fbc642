#pragma once
// "Relatório de fatura comissões": chooses between a cash-sales invoice (by
// number) and a salesperson's instalment invoice (by salesperson) and prints
// it; OK keeps the dialog open. A user restricted to one salesperson
// (VendedorRestrito) may print only that salesperson's invoices, in both branches.
#include <functional>
#include <string>

#include "forms/fmDlgOkCancelHelpApp.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace brevanto {
class TLocalConfig;
}
namespace db {
class Database;
}

namespace roderad {

class TfrmDlgParamRelFaturaComissoes : public forms::TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    // The invoices are looked up in that database; the invoice search keeps
    // its boxes in those station settings.
    TfrmDlgParamRelFaturaComissoes(db::Database& banco, brevanto::TLocalConfig& config, QWidget* parent = nullptr);
    ~TfrmDlgParamRelFaturaComissoes() override;

    QRadioButton* rbtVista = nullptr;
    QRadioButton* rbtParcelada = nullptr;
    QLineEdit* edtNumero = nullptr;
    QToolButton* btnPesquisarFatura = nullptr;
    QLineEdit* edtVendedor = nullptr;
    QToolButton* btnPesquisarVendedor = nullptr;
    QLineEdit* edtNomeVendedor = nullptr;

    // The salesperson whose invoices alone may be shown (0: none).
    int VendedorRestrito = 0;

    // Whether the reports print the instalment projection (the openers set
    // the customer personalisation's).
    bool DemonstrativoParcelas = false;
    // What OK runs; by default the two reports' class operations on the
    // dialog's database (tests look here).
    std::function<void(const std::string& numero)> ImprimirFaturaVista;
    std::function<void(int vendedor)> ImprimirFaturaParcelada;

    // Enables the number or the salesperson by the chosen kind.
    void AtualizarHabilitacao();
    // Shows the typed salesperson's name (cleared for 0 or less).
    void edtVendedorExit();
    void PesquisarFatura();
    void PesquisarVendedor();
    void btnOkClick();

    // The main window's entries, on the program's connection: a supervisor
    // (any invoice, the number given when not blank) and a salesperson (held
    // to their own invoices).
    static void ExecutarFatura(const std::string& numero);
    static void ExecutarVendedor(int vendedor);

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    db::Database& banco_;
    brevanto::TLocalConfig& config_;
};

}  // namespace roderad
