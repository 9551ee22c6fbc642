#pragma once
// TfrmCorrigeReservasRoderadAberto: the maintenance dialog "Corrige Reservas dos
// Roderad em Aberto". Ok throws away every stock reservation and rebuilds those
// of the open documents through the products object it is given (the
// process-wide one in the program), each document committed on its own; the
// status bar and the gauge follow the work; once it ends, a box below the
// gauge says what it changed (each document and product whose reservation is
// not what it was). Ok does not close the dialog and
// may be pressed again; "Fechar" closes it. An error outside the per-document
// handling reaches the application's error handler and leaves the status text
// as it was.
#include <memory>
#include <string>

#include "fmDlgOkCancelHelp.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QStatusBar;

namespace brevanto {
class TBaseProdutos;
class TCorrigeReservasRoderadAberto;
}  // namespace brevanto

namespace forms {

class TqvGradient;

class TfrmCorrigeReservasRoderadAberto : public TfrmDlgOkCancelHelp {
    Q_OBJECT
public:
    explicit TfrmCorrigeReservasRoderadAberto(brevanto::TBaseProdutos& produtos, QWidget* parent = nullptr);
    ~TfrmCorrigeReservasRoderadAberto() override;

    // The whole repair (Ok).
    void btnOkClick();
    // Re-reserves every document listed by sql ("numero", "id").
    void ReprocessarReservas(const std::string& sql);

    // The text of the status bar's panel.
    std::string Status() const;

    TqvGradient* mggTitulo = nullptr;
    QLabel* lblTitulo = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    // What the last repair changed, document by document.
    QPlainTextEdit* memAlteracoes = nullptr;

private:
    void MostrarStatus(const std::string& texto);
    void MostrarProgresso(int posicao, int maximo);

    std::unique_ptr<brevanto::TCorrigeReservasRoderadAberto> reparo_;
    QLabel* painel_ = nullptr;
};

}  // namespace forms
