#pragma once
// A Letter sheet of six content labels (three rows of two), each with the
// company's logo and trade name, the order number and date, a heading and the
// configuration text. Only label 1 is filled by the caller; the band copies
// its memo and number line into labels 2 to 6 before it prints. A disabled
// label prints nothing, so its position stays blank.
#include <array>
#include <string>

#include "roderad/relatorios/qrGenerico.h"

namespace roderad {

class TqrEtiquetaConteudoGabinete : public TqrGenerico {
public:
    explicit TqrEtiquetaConteudoGabinete(TAmbienteRelatorio ambiente);
    ~TqrEtiquetaConteudoGabinete() override;

    struct TEtiqueta {
        report::TQRDBImage* qriLogo = nullptr;
        report::TQRDBText* qrdbEmpresa = nullptr;
        report::TQRLabel* qrlData_Numero = nullptr;
        report::TQRShape* qrsLinhaEtiqueta = nullptr;
        report::TQRLabel* qrlConfiguracao = nullptr;
        report::TQRMemo* qrmConfiguracao = nullptr;
    };

    report::TQRStringsBand& QRStringsBand1;
    // Labels 1 to 6 at indexes 0 to 5.
    std::array<TEtiqueta, 6> Etiquetas;

    void HabilitarEtiqueta1(bool habilitada) { HabilitarEtiqueta(1, habilitada); }
    void HabilitarEtiqueta2(bool habilitada) { HabilitarEtiqueta(2, habilitada); }
    void HabilitarEtiqueta3(bool habilitada) { HabilitarEtiqueta(3, habilitada); }
    void HabilitarEtiqueta4(bool habilitada) { HabilitarEtiqueta(4, habilitada); }
    void HabilitarEtiqueta5(bool habilitada) { HabilitarEtiqueta(5, habilitada); }
    void HabilitarEtiqueta6(bool habilitada) { HabilitarEtiqueta(6, habilitada); }
    // Label 1 to 6.
    void HabilitarEtiqueta(int numero, bool habilitada);

    // "N° Pedido: " + the number as six digits + " - Data: " + the date (dd/mm/yyyy).
    static std::string TextoDataNumero(int numero, const std::string& data);
};

}  // namespace roderad
