#pragma once
// TfrmWizard: the base of step-by-step dialogs. The pages of PageControl1 are
// the steps, walked with "< Voltar" and "Avançar >"; on the last page the
// forward button reads "Concluir" and finishes. The result is Ok only through
// Concluir.
#include <functional>

#include "fmDlgGeneric.h"

class QFrame;
class QTabWidget;

namespace forms {

class TqvButton;

class TfrmWizard : public TfrmDlgGeneric {
    Q_OBJECT
public:
    explicit TfrmWizard(QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QFrame* Panel1 = nullptr;
    TqvButton* btnVoltar = nullptr;
    TqvButton* btnAvancar = nullptr;
    TqvButton* btnCancelar = nullptr;

    // Called before every page change with the direction (true forward), the
    // current page index and the new one, which the handler may change.
    std::function<void(bool forward, int current, int& next)> OnMudarPagina;

    virtual void ProximaPagina();
    virtual void PaginaAnterior();
    virtual void Cancelar();
    virtual void AntesDeConcluir() {}
    virtual void Concluir();
    virtual bool EhUltimaPagina() const;

protected:
    void showEvent(QShowEvent* event) override;
    void AtualizarBotaoAvancar();
};

}  // namespace forms
