#pragma once
// TfmeIntermediadorPedido: the intermediary page of the order window
// ("&Intermediador"): the intermediary indicator (cboIndIntermed) and the
// intermediary of a marketplace sale, a supplier of the company: its code with
// the search button and F3, its company name and its CPF, or CNPJ. Indicator
// "0" clears the intermediary; an unknown code is cleared after the error box.
// The finalisation checks what this page holds (VerificarIntermediador).
#include <cstdint>
#include <optional>
#include <string>

#include "frPainelEntregaPedido.h"

class QComboBox;
class QLineEdit;
class QToolButton;

namespace roderad {

class TfmeIntermediadorPedido : public TPainelEntregaPedido {
    Q_OBJECT
public:
    TfmeIntermediadorPedido(TEditorPedido& editor, const TAmbienteEntregaPedido& ambiente, QWidget* parent);

    void Mostrar() override;
    void GravarPendentes() override;
    bool TeclaF3(QWidget* foco) override;

    // The intermediary search (its button).
    void PesquisarIntermediador();
    // The finalisation's refusals: the indicator list or the intermediary code.
    void FocarIndicador();
    void FocarCodigo();
    // The page's last box in the focus chain.
    QWidget* UltimoCampo() const;

private:
    void SairCodigo();
    void DefinirIntermediador(std::optional<std::int32_t> codigo);
    // ACODINTERMED took a value: the intermediary's name and document.
    void AplicarIntermediadorAtual();

    QComboBox* cboIndIntermed_ = nullptr;
    QLineEdit* edtCodIntermed_ = nullptr;
    QToolButton* spdFindIntermed_ = nullptr;
    QLineEdit* edtNomeIntermed_ = nullptr;
    QLineEdit* edtCpfCnpjIntermed_ = nullptr;
    // The intermediary's kind ("J" a company), for the mask of its document.
    std::string tipoIntermediador_;
};

}  // namespace roderad
