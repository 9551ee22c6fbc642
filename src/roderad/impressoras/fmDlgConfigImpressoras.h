#pragma once
// TfrmDlgConfigImpressoras ("Configuração de Impressoras"): the station's
// printers per printing purpose. Choosing a purpose loads its section of the
// station settings into the frame; changes are kept per purpose until "OK",
// which checks copies (1 to 3) and lines to feed (0 to 20) of every changed
// purpose (staying open on the first one refused, shown) and then writes
// what was changed of each; "Cancelar" writes nothing. The printer list holds
// the machine's printers (CUPS queues); a stored printer that is not
// installed is shown by its name, marked "(não instalada)", and an empty one
// as none chosen.
#include <map>
#include <string>
#include <vector>

#include "forms/fmDlgOkCancelHelpApp.h"

class QComboBox;
class QLabel;

namespace brevanto {
class TLocalConfig;
class TCustomImpressoraConfig;
}  // namespace brevanto

namespace roderad {

class TfmeConfigImpressora;

// ---- the rules, apart from the widgets ------------------------------------------

struct TFinalidadeImpressora {
    const char* descricao;
    bool completa;  // false: printer name and preview only
};
// The 19 purposes in the list's order.
const std::vector<TFinalidadeImpressora>& FinalidadesImpressora();
// The station's settings object of the purpose.
brevanto::TCustomImpressoraConfig& ConfigDaFinalidade(brevanto::TLocalConfig& config, int finalidade);

// What the frame shows of one purpose.
struct TValoresImpressora {
    std::string nomeImpressora;
    int modelo = -1;  // -1 generic driver, 0 DARUMA ... 3 NITERE
    int qtdeLinhasAvancar = 0;
    bool ativarGuilhotina = false;
    int tipoComunicacao = 1;  // 0 serial, 1 spooler, -1 neither chosen (written as 1)
    std::string velocidade;
    std::string porta;
    bool preVisualizar = false;
    int qtdeVias = 1;
};
// Writes the purpose's settings: name and preview, and for a full purpose all the others.
void GravarFinalidade(brevanto::TLocalConfig& config, int finalidade, const TValoresImpressora& v);
// Writes only the settings whose value differs from what was shown when the
// purpose was loaded (a printer missing for a moment stays configured when
// another value of the purpose changes).
void GravarFinalidade(brevanto::TLocalConfig& config, int finalidade, const TValoresImpressora& v,
                      const TValoresImpressora& carregados);
// core::EValidationError for copies outside 1..3 or lines outside 0..20.
void ValidarValores(const TValoresImpressora& v);

// ---- the dialog ----------------------------------------------------------------------

class TfrmDlgConfigImpressoras : public forms::TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    explicit TfrmDlgConfigImpressoras(brevanto::TLocalConfig& config, QWidget* parent = nullptr);

    // The frame's values now.
    TValoresImpressora Valores() const;

    // Creates the dialog on the station's settings, shows it modally and frees it.
    static void Executar();

private:
    QComboBox* cboFinalidade = nullptr;
    TfmeConfigImpressora* fmeConfigImpressora = nullptr;
    QLabel* lblAviso = nullptr;

    void FinalidadeAlterada();
    void Gravar();
    void OkClick();

    brevanto::TLocalConfig& config_;
    bool carregando_ = false;
    // The purposes changed since the dialog opened, written on Ok.
    std::map<int, TValoresImpressora> pendentes_;
    // Each purpose's values as first shown, against which Ok writes only the changes.
    std::map<int, TValoresImpressora> carregados_;
};

}  // namespace roderad
