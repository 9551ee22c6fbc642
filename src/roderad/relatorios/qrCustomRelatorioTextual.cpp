/*
 * Runs a text report in one cycle per line. Before printing, qrGenericoBeforePrint empties the
 * band's list and lets the descendant fill it again. For each line the band's BeforePrint reads
 * the item at LinhaAtual and turns its tags into colours, font and height, the expression's
 * OnPrint strips the tags from the printed text, and AfterPrint moves LinhaAtual on. The band and
 * the expression are reused for each line, so every attribute a tag can change is set again each
 * time.
 */
#include "qrCustomRelatorioTextual.h"

#include <regex>
#include <utility>

#include "ov_api/uPeriodo.h"
#include "rtl/Format.h"

namespace roderad {

namespace {

const std::regex& MarcaCor() {
    // Group 1 captures the number with its optional $, which is the text CorDaPlataforma's caller
    // converts.
    static const std::regex r("<c=(\\$?[a-fA-F0-9]+)>");
    return r;
}

// The tag must not be empty: find would keep matching at the same place and the loop would not
// end.
void RemoverTodas(std::string& texto, const std::string& marca) {
    for (std::size_t p = texto.find(marca); p != std::string::npos; p = texto.find(marca, p))
        texto.erase(p, marca.size());
}

bool Contem(const std::string& linha, const char* marca) { return linha.find(marca) != std::string::npos; }

// A colour of the platform's encoding (blue, green, red from high to low).
report::TColor CorDaPlataforma(int valor) {
    // $FF0000 gives red 0, green 0 and blue 255, since the lowest byte is the red one.
    const auto v = static_cast<unsigned>(valor);
    return report::RGB(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                       static_cast<int>((v >> 16) & 0xFF));
}

}  // namespace

TqrCustomRelatorioTextual::TqrCustomRelatorioTextual(TAmbienteRelatorio ambiente)
    : TqrGenHeader(std::move(ambiente)),
      qrbInfoComplementar(QRBand1.AddChild("qrbInfoComplementar")),
      qrlPeriodo(qrbInfoComplementar.Add<report::TQRLabel>("qrlPeriodo")),
      qrsStringsBand(AddStringsBand("qrsStringsBand")),
      qrxString(qrsStringsBand.Add<report::TQRExpr>("qrxString")),
      qrbSummary(AddBand("qrbSummary", report::TQRBandType::Summary)),
      qrlFim(qrbSummary.Add<report::TQRLabel>("qrlFim")) {
    Name = "qrCustomRelatorioTextual";
    Font.Size = 8;

    qrbInfoComplementar.Height = 18;
    qrbInfoComplementar.Frame.DrawBottom = true;
    // Setting Periodo does not enable this band; a report that wants the period printed has to do
    // both.
    qrbInfoComplementar.Enabled = false;
    qrlPeriodo.Left = 4;
    qrlPeriodo.Top = 2;
    qrlPeriodo.Font.Size = 8;
    qrlPeriodo.Caption = "Periodo de %s a %s";
    qrlPeriodo.OnPrint = [this](report::TQRPrintable&, std::string& v) {
        if (Periodo) v = core::DescricaoPeriodo(Periodo->GetInicio(), Periodo->GetFim());
    };

    qrsStringsBand.Height = 16;
    qrxString.Left = 2;
    qrxString.Top = 1;
    qrxString.Font.Name = "Courier New";
    qrxString.Font.Size = 8;
    qrxString.Color = report::clNone;  // transparent
    qrxString.OnPrint = [](report::TQRPrintable&, std::string& v) { v = TextoSemMarcas(v); };
    qrsStringsBand.BeforePrint = [this](report::TQRCustomBand&, bool&) { qrsStringsBandBeforePrint(); };
    // Advances even when the band was not printed, so that LinhaAtual stays in step with the
    // items.
    qrsStringsBand.AfterPrint = [this](report::TQRCustomBand&, bool) { ++LinhaAtual; };

    qrbSummary.Height = 20;
    qrbSummary.Frame.DrawTop = true;
    qrbSummary.Color = report::RGB(210, 210, 210);
    qrlFim.Top = 3;
    qrlFim.Caption = "******* FIM *******";
    qrlFim.Alignment = report::TAlignment::Center;
    qrlFim.AlignToBand = true;

    // One row, so that the header's query is never empty and the report always prints.
    qryDados.SetSQLText("select acodempresa from tabparam");
}

TqrCustomRelatorioTextual::~TqrCustomRelatorioTextual() = default;

std::string TqrCustomRelatorioTextual::TextoSemMarcas(const std::string& linha) {
    std::string t = linha;
    RemoverTodas(t, "<h>");
    RemoverTodas(t, "<b>");
    RemoverTodas(t, "<h1>");
    return std::regex_replace(t, MarcaCor(), "");
}

double TqrCustomRelatorioTextual::AlturaLinha(const std::string& linha, double alturaAtual) const {
    // A heading line's height follows the plain size, a plain line's the heading size.
    if (Contem(linha, "<h1>")) {
        switch (TamanhoFonte) {
            case 7:
                return 13;
            case 8:
            case 9:
                return 14;
            case 10:
            case 11:
                return 16;
            case 12:
                return 18;
            default:
                // A size outside the table keeps the band's present height, which an earlier line
                // may have set.
                return alturaAtual;
        }
    }
    switch (TamanhoFonteTitulo) {
        case 8:
        case 9:
            return 16;
        case 10:
        case 11:
            return 18;
        case 12:
            return 20;
        default:
            return alturaAtual;
    }
}

void TqrCustomRelatorioTextual::qrGenericoBeforePrint(bool& imprimir) {
    TqrGenHeader::qrGenericoBeforePrint(imprimir);
    // The counter and the list are cleared before MontarTexto because it appends: a second
    // preparation of the same report would otherwise repeat the old lines.
    LinhaAtual = 0;
    qrsStringsBand.Items.clear();
    MontarTexto();
}

void TqrCustomRelatorioTextual::qrsStringsBandBeforePrint() {
    const auto& itens = qrsStringsBand.Items;
    // An index outside the list gives an empty line with plain formatting instead of a read past
    // the end.
    const std::string linha = (LinhaAtual >= 0 && static_cast<std::size_t>(LinhaAtual) < itens.size())
                                  ? itens[static_cast<std::size_t>(LinhaAtual)]
                                  : std::string();
    qrxString.Font.Color = report::clBlack;
    std::smatch m;
    // Only the first colour tag of the line counts; without one the black set just above stays.
    if (std::regex_search(linha, m, MarcaCor())) qrxString.Font.Color = CorDaPlataforma(rtl::StrToInt(m[1].str()));
    qrsStringsBand.Color = Contem(linha, "<h>") ? report::RGB(192, 192, 192) : report::clWhite;
    qrxString.Font.Bold = Contem(linha, "<b>");
    qrxString.Font.Size = Contem(linha, "<h1>") ? TamanhoFonteTitulo : TamanhoFonte;
    qrsStringsBand.Height = AlturaLinha(linha, qrsStringsBand.Height);
    qrxString.Height = qrsStringsBand.Height - 1;
}

}  // namespace roderad
