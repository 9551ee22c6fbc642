#pragma once
// "Relatório de fatura comissões": chooses between a cash-sales invoice (by
// number) and a salesperson's instalment invoice (by salesperson) and prints
// it; OK keeps the dialog open. A user restricted to one salesperson
// (VendedorRestrito) may print only that salesperson's invoices, in both branches.
#include <functional>
#include <string>

#include "forms/fmDlgOkCancelHelpApp.h"
#include "qrGenerico.h"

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

// What the main window's entries open the dialog with.
struct TAmbienteParamRelFaturaComissoes {
    // The invoices' database and the reports' header.
    TAmbienteRelatorio relatorio;
    // The station settings the invoice search keeps its boxes in (required).
    brevanto::TLocalConfig* config = nullptr;
    // The customer personalisation's choice of the instalment projection.
    bool demonstrativoParcelas = false;

    // The program's own: TAmbienteRelatorio::Padrao, the station settings and
    // the customer personalisation of the context's configuration.
    static TAmbienteParamRelFaturaComissoes Padrao(const TContextoPrograma& contexto);
};

class TfrmDlgParamRelFaturaComissoes : public forms::TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    // The invoices are looked up in the surroundings' database (without one:
    // core::EOperacaoInvalida "Sem conexão com o banco de dados") and the
    // reports print on those surroundings; the invoice search keeps its boxes
    // in those station settings.
    TfrmDlgParamRelFaturaComissoes(TAmbienteRelatorio relatorio, brevanto::TLocalConfig& config,
                                   QWidget* parent = nullptr);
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
    // dialog's surroundings (tests look here).
    std::function<void(const std::string& numero)> ImprimirFaturaVista;
    std::function<void(int vendedor)> ImprimirFaturaParcelada;

    // Enables the number or the salesperson by the chosen kind.
    void AtualizarHabilitacao();
    // Shows the typed salesperson's name (cleared for 0 or less).
    void edtVendedorExit();
    void PesquisarFatura();
    void PesquisarVendedor();
    void btnOkClick();

    // The main window's entries, on those surroundings: a supervisor (any
    // invoice, the number given when not blank) and a salesperson (held to
    // their own invoices).
    static void ExecutarFatura(const TAmbienteParamRelFaturaComissoes& ambiente, const std::string& numero);
    static void ExecutarVendedor(const TAmbienteParamRelFaturaComissoes& ambiente, int vendedor);

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    TAmbienteRelatorio relatorio_;
    db::Database& banco_;
    brevanto::TLocalConfig& config_;
};

}  // namespace roderad
