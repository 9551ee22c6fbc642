#pragma once
// A report whose body is a list of text lines composed in full by the
// descendant before printing (MontarTexto) and printed one line per band in a
// fixed-pitch font, under the common header.
//
// Inline tags in a line set its band: "<h>" a light grey background, "<b>"
// bold type, "<h1>" the heading size (TamanhoFonteTitulo instead of
// TamanhoFonte), "<c=N>" / "<c=$HEX>" the text colour (blue, green, red bytes
// from high to low). Every tag is removed from the printed text.
#include <memory>
#include <string>

#include "qrGenerico.h"

namespace core {
class IPeriodo;
}

namespace roderad {

class TqrCustomRelatorioTextual : public TqrGenHeader {
public:
    explicit TqrCustomRelatorioTextual(TAmbienteRelatorio ambiente);
    ~TqrCustomRelatorioTextual() override;

    int TamanhoFonteTitulo = 10;
    int LinhaAtual = 0;
    int TamanhoFonte = 8;
    // Optional period printed under the header.
    std::shared_ptr<core::IPeriodo> Periodo;

    void SetTamanhoFonte(int valor) { TamanhoFonte = valor; }
    void SetTamanhoFonteTitulo(int valor) { TamanhoFonteTitulo = valor; }

    report::TQRChildBand& qrbInfoComplementar;
    report::TQRLabel& qrlPeriodo;
    report::TQRStringsBand& qrsStringsBand;
    report::TQRExpr& qrxString;
    report::TQRBand& qrbSummary;
    report::TQRLabel& qrlFim;

    // The line without its tags.
    static std::string TextoSemMarcas(const std::string& linha);
    // The band height for a line (current height when the table has none).
    double AlturaLinha(const std::string& linha, double alturaAtual) const;

protected:
    // Appends the report's lines to qrsStringsBand.Items.
    virtual void MontarTexto() = 0;
    void qrGenericoBeforePrint(bool& imprimir) override;

private:
    void qrsStringsBandBeforePrint();
};

}  // namespace roderad
