#pragma once
// TfmeConfigImpressora: the printer settings of one printing purpose as
// controls: the machine's printer, the receipt-printer model, the
// communication type, serial port and speed, lines to feed, cutter, preview
// and copies. The frame knows nothing of the settings file: the dialog loads
// it (LoadBegin/LoadEnd around the loading) and hears every change through
// OnChange, which fires only outside a load.
#include <QWidget>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace forms {
class TqvCustomEdit;
}

namespace roderad {

class TfmeConfigImpressora : public QWidget {
    Q_OBJECT
public:
    explicit TfmeConfigImpressora(QWidget* parent = nullptr);

    // Any control changed (not while loading).
    std::function<void()> OnChange;

    // Fills the printer list from the machine's printers, sets the lines to
    // feed to 3 and checks the cutter.
    void Carregar();
    // Loading suspends OnChange.
    void LoadBegin() { ++carregando_; }
    void LoadEnd() { --carregando_; }
    bool Carregando() const { return carregando_ > 0; }

    // Generic driver, "Spooler", no port, no speed, 0 lines, cutter and preview
    // off; the printer list is left as it is.
    void Reiniciar();
    // Locks the frame to a plain printer (generic driver, model list disabled,
    // "Spooler" checked and disabled, cutter off) or frees the model list and
    // "Spooler".
    void SetSomenteImpressora(bool somente);
    // Enables and disables the controls for the chosen model (index 0 is the
    // generic driver).
    void AtualizarModelo();

    // 0 for "Serial" checked, 1 otherwise; SetTipoComunicacao checks "Serial"
    // for 0, "Spooler" for 1 and neither for another value.
    int TipoComunicacao() const;
    void SetTipoComunicacao(int tipo);
    // Selects the text when the list holds it; otherwise leaves the list alone.
    static void SelecionarSeListado(QComboBox* combo, const std::string& texto);

    // Shows a stored printer name as it is: selected when installed, as an
    // entry of its own marked "(não instalada)" when not, nothing chosen when
    // empty. ImpressoraEscolhida gives the name back without the mark ("" for
    // none).
    void MostrarImpressora(const std::string& nome);
    std::string ImpressoraEscolhida() const;

    // The printer's caption names the purpose being configured.
    void MostrarFinalidade(const QString& descricao);
    // One more receipt-printer model at the end of the model list.
    void AcrescentarModelo(const QString& descricao);

    // The values as the controls hold them and as they are shown. The model:
    // -1 the generic driver, 0 DARUMA ... (the list's index less one). The
    // communication type: 0 "Serial" checked, 1 "Spooler" checked, -1 neither.
    // Speed and port are selected only when listed.
    int Modelo() const;
    void SetModelo(int modelo);
    int QtdeLinhasAvancar() const;
    void SetQtdeLinhasAvancar(int linhas);
    bool AtivarGuilhotina() const;
    void SetAtivarGuilhotina(bool ativar);
    int TipoComunicacaoMarcado() const;
    std::string Velocidade() const;
    void SetVelocidade(const std::string& velocidade);
    std::string Porta() const;
    void SetPorta(const std::string& porta);
    bool PreVisualizar() const;
    void SetPreVisualizar(bool previsualizar);
    int QtdeVias() const;
    void SetQtdeVias(int vias);
    // Whether the number boxes hold what they can take: a text one refuses
    // (letters, more digits than its column) gives no number to record.
    bool NumerosAceitos() const;
    // For the step that writes the settings: raises rtl::EConvertError with
    // the words refusing a number box's text, the focus put in that box.
    void ConferirNumeros();

private:
    QLabel* lblImpressora = nullptr;
    QComboBox* cboImpPadrao = nullptr;
    QComboBox* cboModeloImpressora = nullptr;
    QRadioButton* radSerial = nullptr;
    QRadioButton* radSpooler = nullptr;
    QComboBox* cboPortaSerial = nullptr;
    QComboBox* cboBaudRateImpressora = nullptr;
    forms::TqvCustomEdit* edtQtdeLinhasAvancar = nullptr;
    QCheckBox* chkAtivarGuilhotina = nullptr;
    QCheckBox* chkPreVisualizar = nullptr;
    forms::TqvCustomEdit* edtQtdeVias = nullptr;

    void Alterado();
    int carregando_ = 0;
};

}  // namespace roderad
