/*
 * Places the controls of six order labels on one band at fixed millimetre positions and keeps
 * their texts alike. The constructor creates the controls, keeps pointers to them in Etiquetas and
 * installs two handlers: the report's BeforePrint opens the company query behind logo and trade
 * name, and the band's BeforePrint spreads the number line and the configuration of the first
 * label to the others. The caller therefore has to fill Etiquetas[0] and switch positions on or
 * off before printing starts.
 */
#include "qrEtiquetaConteudoGabinete.h"

#include <utility>

#include "ov_api/uUtils.h"
#include "rtl/Exceptions.h"
#include "ui/DialogService.h"

namespace roderad {

namespace {

double Px(double mm) { return mm * report::kPxPerMM; }

struct Posicao {
    double x, y;
};
// Logo, trade name, number and date, line, heading, configuration (mm, page top left).
constexpr Posicao kPosicoes[6][6] = {
    {{7.7, 16.9}, {26.7, 17.2}, {26.7, 28.3}, {7.7, 32.8}, {35.5, 35.2}, {8.5, 42.3}},
    {{115.1, 16.4}, {134.1, 16.7}, {134.1, 27.8}, {115.1, 32.3}, {142.9, 35.2}, {114.8, 42.3}},
    {{7.7, 101.3}, {27.5, 101.6}, {26.7, 112.7}, {7.7, 117.2}, {33.3, 119.1}, {8.5, 124.9}},
    {{114.3, 100.8}, {133.3, 101.1}, {133.3, 112.2}, {114.3, 116.7}, {142.1, 119.1}, {114.8, 124.9}},
    {{7.7, 187.6}, {26.7, 187.9}, {26.7, 199.0}, {7.7, 203.5}, {33.3, 205.3}, {8.5, 211.4}},
    {{114.3, 187.1}, {133.3, 187.3}, {133.3, 198.4}, {114.3, 202.9}, {142.1, 205.3}, {114.8, 211.4}},
};

report::TFont Tahoma(double tamanho, bool negrito) {
    report::TFont f;
    f.Name = "Tahoma";
    f.Size = tamanho;
    f.Bold = negrito;
    return f;
}

void Colocar(report::TQRPrintable& c, Posicao p, double w, double h) {
    c.Left = Px(p.x);
    c.Top = Px(p.y);
    c.Width = Px(w);
    c.Height = Px(h);
}

}  // namespace

TqrEtiquetaConteudoGabinete::TqrEtiquetaConteudoGabinete(TAmbienteRelatorio ambiente)
    : TqrGenerico(std::move(ambiente)), QRStringsBand1(AddStringsBand("QRStringsBand1")) {
    Name = "qrEtiquetaConteudoGabinete";
    Page.PaperSize = report::TQRPaperSize::Custom;
    Page.Width = 215.9;
    Page.Length = 279.4;
    Page.Orientation = report::TQROrientation::Portrait;
    Units = report::TQRUnit::MM;
    // With no margins the band starts at the paper's edge, which lets kPosicoes hold page
    // coordinates directly.
    Page.TopMargin = Page.BottomMargin = Page.LeftMargin = Page.RightMargin = 0;
    qryDados.SetSQLText("SELECT * FROM CADEMP");
    // The company row feeds the controls only: one print of the band is one sheet.
    DataSet = nullptr;

    // The lowest memos start at 211.4 mm and are 52.9 mm high, so they end at 264.3, inside the
    // band.
    QRStringsBand1.Height = Px(267.0);
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        const auto& pos = kPosicoes[i];
        TEtiqueta& e = Etiquetas[static_cast<std::size_t>(i)];

        e.qriLogo = &QRStringsBand1.Add<report::TQRDBImage>("qriLogo" + n);
        Colocar(*e.qriLogo, pos[0], 17.7, 15.9);
        e.qriLogo->Stretch = true;
        // Bound to the query directly, because the report itself runs without a DataSet.
        e.qriLogo->DataSet = &qryDados;
        e.qriLogo->DataField = "GLOGOTIPO";

        e.qrdbEmpresa = &QRStringsBand1.Add<report::TQRDBText>("qrdbEmpresa" + n);
        Colocar(*e.qrdbEmpresa, pos[1], 75.0, 4.5);
        e.qrdbEmpresa->Font = Tahoma(10, true);
        e.qrdbEmpresa->WordWrap = true;
        e.qrdbEmpresa->AutoSize = false;
        e.qrdbEmpresa->DataSet = &qryDados;
        e.qrdbEmpresa->DataField = "ANOMEFANTASIA";

        e.qrlData_Numero = &QRStringsBand1.Add<report::TQRLabel>("qrlData_Numero" + n);
        Colocar(*e.qrlData_Numero, pos[2], 60.0, 4.5);
        e.qrlData_Numero->Font = Tahoma(8, true);

        e.qrsLinhaEtiqueta = &QRStringsBand1.Add<report::TQRShape>("qrsLinhaEtiqueta" + n);
        Colocar(*e.qrsLinhaEtiqueta, pos[3], 95.0, 0.5);
        e.qrsLinhaEtiqueta->Shape = report::TQRShapeType::HorLine;

        e.qrlConfiguracao = &QRStringsBand1.Add<report::TQRLabel>("qrlConfiguracao" + n);
        Colocar(*e.qrlConfiguracao, pos[4], 50.0, 4.5);
        e.qrlConfiguracao->Font = Tahoma(10, true);
        e.qrlConfiguracao->Caption = " C O N F I G U R A Ç Ã O ";

        e.qrmConfiguracao = &QRStringsBand1.Add<report::TQRMemo>("qrmConfiguracao" + n);
        Colocar(*e.qrmConfiguracao, pos[5], 93.4, 52.9);
        e.qrmConfiguracao->Font = Tahoma(8, false);
        e.qrmConfiguracao->WordWrap = true;
        // The height stays fixed because a growing memo would run into the label below: in the
        // first row it ends at 42.3 + 52.9 = 95.2 mm and the next logo starts at 100.8.
        e.qrmConfiguracao->AutoStretch = false;
    }

    // Reopens the query so that a repeated print reads the company row again. A failure is shown
    // to the user and the print flag is left as it was, so this handler does not cancel the sheet.
    BeforePrint = [this](report::TQuickRep&, bool&) {
        if (qryDados.SQL().Empty()) return;
        try {
            if (qryDados.Active()) qryDados.Close();
            qryDados.Open();
        } catch (const rtl::Exception& e) {
            ui::MostrarErro(e.what());
        }
    };
    // Copying waits until print time, when label 1 has its final text; anything written straight
    // into labels 2 to 6 is overwritten. Enabled plays no part here, so label 1 can be switched
    // off and still be the source.
    QRStringsBand1.BeforePrint = [this](report::TQRCustomBand&, bool&) {
        const TEtiqueta& primeira = Etiquetas[0];
        for (std::size_t i = 1; i < Etiquetas.size(); ++i) {
            Etiquetas[i].qrmConfiguracao->Lines = primeira.qrmConfiguracao->Lines;
            Etiquetas[i].qrlData_Numero->Caption = primeira.qrlData_Numero->Caption;
        }
    };
}

TqrEtiquetaConteudoGabinete::~TqrEtiquetaConteudoGabinete() = default;

// The controls of a label share no container, so they are switched one by one; a control added to
// TEtiqueta has to be added here too. Numbers outside 1 to 6 are ignored.
void TqrEtiquetaConteudoGabinete::HabilitarEtiqueta(int numero, bool habilitada) {
    if (numero < 1 || numero > 6) return;
    TEtiqueta& e = Etiquetas[static_cast<std::size_t>(numero - 1)];
    e.qrsLinhaEtiqueta->Enabled = habilitada;
    e.qrdbEmpresa->Enabled = habilitada;
    e.qriLogo->Enabled = habilitada;
    e.qrlConfiguracao->Enabled = habilitada;
    e.qrmConfiguracao->Enabled = habilitada;
    e.qrlData_Numero->Enabled = habilitada;
}

// The date goes in exactly as given; only the number is formatted, so 123 becomes 000123.
std::string TqrEtiquetaConteudoGabinete::TextoDataNumero(int numero, const std::string& data) {
    return std::string("N\u00B0 Pedido: ") + core::StrZero(numero, 6) + " - Data: " + data;
}

}  // namespace roderad
