#pragma once
// TfmeTransportadoraPedido: the carrier page of the order window: the carrier
// (a supplier of registration type "T" of the company: its code with the
// search button and F3, its name in edtNomeTransportador), the freight type
// and value, the volumes and their kind, and the gross and net weights, which
// the save recomputes from the items. A carrier code that is not a carrier is
// cleared after the warning; an inactive one stays and is refused. A freight
// value recomputes the totals and, with no freight type or "9", makes the
// type "1".
#include <cstdint>
#include <optional>

#include "frPainelEntregaPedido.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace roderad {

class TfmeTransportadoraPedido : public TPainelEntregaPedido {
    Q_OBJECT
public:
    TfmeTransportadoraPedido(TEditorPedido& editor, const TAmbienteEntregaPedido& ambiente, QWidget* parent);

    void Mostrar() override;
    void GravarPendentes() override;
    bool TeclaF3(QWidget* foco) override;

    // The carrier search (its button).
    void PesquisarTransportador();
    // Shows the page with the focus on the carrier code.
    void FocarTransportador();
    // The caption of the carrier code (the quote names its Ctrl+E).
    void DefinirRotulo(const std::string& texto);
    // A further button of the page, under its boxes (the quote's conditions).
    void AdicionarBotao(QWidget* botao);

private:
    void SairTransportador();
    void DefinirTransportador(std::optional<std::int32_t> codigo);
    void SairFrete();
    void SairVolume();
    // TRANSP_ID took a value: the carrier's name, or the warning.
    void AplicarTransportadorAtual();

    QLabel* lblTransportador_ = nullptr;
    QLineEdit* edtCodTransportador_ = nullptr;
    QToolButton* spdFindTransportador_ = nullptr;
    QLineEdit* edtNomeTransportador_ = nullptr;
    QComboBox* cboTipoFrete_ = nullptr;
    QLineEdit* edtVrFrete_ = nullptr;
    QLineEdit* edtVolume_ = nullptr;
    QLineEdit* edtEspecie_ = nullptr;
    QLineEdit* edtPesoBruto_ = nullptr;
    QLineEdit* edtPesoLiq_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    // The carrier whose name is shown, and whether anything was shown yet.
    std::optional<std::int32_t> transportadorMostrado_;
    bool mostrou_ = false;
};

}  // namespace roderad
