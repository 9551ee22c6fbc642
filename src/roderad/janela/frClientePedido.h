#pragma once
// TfmeClientePedido: what the order's customer brings beside its code and
// name in the order window's header: the broker ("corretor": code and name,
// F3 searches it), the kind of fiscal document (NF or CF), the store credit
// the customer's CPF or CNPJ holds ("Crédito Disponivel:") and the blinking
// warning of a customer without an NF-e e-mail ("Atenção, o E-mail do cliente
// não foi informado!").
//
// The window shows the order in it and reads what the clerk changed; leaving
// the broker code and choosing a kind of document run the window's handlers
// given in the On... members (an exception in the broker's handler keeps the
// focus in its box). User-interface thread only.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace roderad {

class TfmeClientePedido : public QWidget {
    Q_OBJECT
public:
    explicit TfmeClientePedido(QWidget* parent = nullptr);

    // The broker's code ("00000") and name.
    void MostrarCorretor(std::optional<std::int32_t> codigo, const std::string& nome);
    // The broker code as typed (none when the box is blank).
    std::optional<std::int32_t> CorretorDigitado() const;
    bool CorretorComFoco() const;
    void FocarCorretor();

    // "N" shows "NF", "C" shows "CF", anything else neither.
    void MostrarTipoNota(const std::string& letra);
    void HabilitarTipoNota(bool habilitado);

    // The warning on (blinking: its visibility toggles every second) or off (hidden).
    void AvisarEmail(bool ligado);
    bool AvisoEmailLigado() const;
    // The warning's label: the panel's row has no room for its whole text, so
    // the window places it (the panel still shows, hides and blinks it).
    QLabel* AvisoEmail() const;

    void MostrarCredito(double valor);

    // Leaving the broker code box; choosing "NF" or "CF" (its letra "N" or "C").
    std::function<void()> OnSairCorretor;
    std::function<void(const std::string& letra)> OnEscolherTipoNota;

private:
    QLineEdit* edtCodCorretor_ = nullptr;
    QLineEdit* edtNomeCorretor_ = nullptr;
    QComboBox* cboTipoNota_ = nullptr;
    QLineEdit* edtVrCreditoDisponivel_ = nullptr;
    QLabel* lblAvisoEmail_ = nullptr;
    QTimer* Timer1_ = nullptr;
};

}  // namespace roderad
