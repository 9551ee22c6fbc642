/*
 * Builds the common frame of the reports in three layers: page defaults, then a company header and
 * footer with a read-only transaction, then the bands of a listing with a row counter. A run
 * starts in Visualizar or Imprimir; the BeforePrint event calls the virtual qrGenericoBeforePrint,
 * which binds the company data, lays out the header and finally opens qryDados. The transaction is
 * ended after printing, after the preview, on an exception and in the destructor. Texts that
 * depend on report fields are worked out in OnPrint handlers, so a descendant may set those fields
 * after construction.
 */
#include "qrGenerico.h"

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <ctime>
#include <utility>

#include "brevanto/dmEmpresas.h"
#include "brevanto/uConfig.h"
#include "brevanto/uUtilitariosImpressao.h"
#include "ov_api/uArquivos.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uFormatador.h"
#include "ov_api/uLogger.h"
#include "roderad/pedido/uContextoPrograma.h"
#include "rtl/Exceptions.h"
#include "rtl/StrUtils.h"
#include "ui/DialogService.h"

namespace roderad {

namespace {

report::TFont FonteGenerico(double tamanho, bool negrito = false) {
    report::TFont f;
    f.Name = "Courier New";
    f.Size = tamanho;
    f.Bold = negrito;
    return f;
}

// Width of the band area of a report: the paper less the side margins.
double LarguraBanda(report::TQuickRep& r) {
    // Both margins are converted with the report's current Units, so the page and its units must
    // be set before calling. A4 portrait with 10 mm side margins leaves 190 mm, returned in
    // pixels.
    return r.Paper().WidthPx() - r.UnitToPx(r.Page.LeftMargin) - r.UnitToPx(r.Page.RightMargin);
}

}  // namespace

// ---------------------------------------------------------------------------

TCabecalhoRelatorio TCabecalhoRelatorio::Padrao(const TContextoPrograma& contexto) {
    TCabecalhoRelatorio c;
    c.empresas = contexto.empresas;
    // With no configuration the three print flags keep the defaults of the struct; empresas may
    // also stay null, which the header handlers check for.
    if (brevanto::TConfig* config = contexto.config) {
        c.imprimirRazaoSocial = config->ImprimirRazSclNosRelatorios();
        c.imprimirCNPJ = config->ImprimirCNPJNosRelatorios();
        c.imprimirEmail = config->ImprimirEmailNosRelatorios();
    }
    return c;
}

TAmbienteRelatorio TAmbienteRelatorio::Padrao(const TContextoPrograma& contexto) {
    TAmbienteRelatorio a;
    NaConexaoDoPrograma(contexto, a.database, a.transacao);
    a.cabecalho = TCabecalhoRelatorio::Padrao(contexto);
    return a;
}

db::Database& TAmbienteRelatorio::Banco() const {
    // Gives callers a reference they need not test. The report itself can be built without a
    // database and receive one later through UsarBanco.
    if (!database) throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
    return *database;
}

// ---------------------------------------------------------------------------

TqrGenerico::TqrGenerico(TAmbienteRelatorio ambiente)
    : report::TQuickRep("qrGenerico"),
      ambiente_(std::move(ambiente)),
      qryDados(ambiente_.database, ambiente_.transacao, "qryDados") {
    // These are fallbacks that TqrGenHeader partly replaces (A4, millimetres, no printing when
    // empty). qryDados is initialised from ambiente_, not from the parameter, which has been moved
    // from by then; ambiente_ must therefore stay declared before it.
    Page.PaperSize = report::TQRPaperSize::Letter;
    Page.Orientation = report::TQROrientation::Portrait;
    Units = report::TQRUnit::Inches;
    Page.TopMargin = Page.BottomMargin = Page.LeftMargin = Page.RightMargin = 0.5;  // 12.7 mm
    Font = report::TFont{};
    Font.Name = "Arial";
    Font.Size = 10;
    FirstPageHeader = true;
    LastPageFooter = true;
    PrintIfEmpty = true;
    DataSet = &qryDados;
}

TqrGenerico::~TqrGenerico() = default;

// ---------------------------------------------------------------------------

TqrGenHeader::TqrGenHeader(TAmbienteRelatorio ambiente)
    : TqrGenerico(std::move(ambiente)),
      IBTransactionRO(),
      QRBand1(AddBand("QRBand1", report::TQRBandType::PageHeader)),
      QRLabel3(QRBand1.Add<report::TQRLabel>("QRLabel3")),
      QRSysData1(QRBand1.Add<report::TQRSysData>("QRSysData1")),
      qrlTitulo(QRBand1.Add<report::TQRLabel>("qrlTitulo")),
      QRDBImage1(QRBand1.Add<report::TQRDBImage>("QRDBImage1")),
      QRDBText5(QRBand1.Add<report::TQRDBText>("QRDBText5")),
      QRDBText4(QRBand1.Add<report::TQRDBText>("QRDBText4")),
      QRLabel6(QRBand1.Add<report::TQRLabel>("QRLabel6")),
      QRDBText6(QRBand1.Add<report::TQRDBText>("QRDBText6")),
      qrdbEmail(QRBand1.Add<report::TQRDBText>("qrdbEmail")),
      QRBand4(AddBand("QRBand4", report::TQRBandType::PageFooter)),
      QRLabel15(QRBand4.Add<report::TQRLabel>("QRLabel15")),
      QRLabel2(QRBand4.Add<report::TQRLabel>("QRLabel2")),
      QRSysData2(QRBand4.Add<report::TQRSysData>("QRSysData2")),
      qrlVersaoSistema(QRBand4.Add<report::TQRLabel>("qrlVersaoSistema")) {
    Name = "qrGenHeader";
    Page.PaperSize = report::TQRPaperSize::A4;
    Page.Orientation = report::TQROrientation::Portrait;
    Units = report::TQRUnit::MM;
    Page.LeftMargin = Page.RightMargin = 10;
    Page.TopMargin = Page.BottomMargin = 0;
    PrintIfEmpty = false;

    // Without a database the transaction is left unattached here; UsarBanco attaches it and the
    // registered queries later.
    if (ambiente_.database) IBTransactionRO.SetDatabase(*ambiente_.database);
    // Snapshot isolation: the queries of one run see the same state of the data, even if other
    // users commit between the opening of one query and the next.
    IBTransactionRO.SetParams({"concurrency", "nowait", "read"});
    // Takes qryDados off the transaction it got in the base constructor and puts it on the
    // report's own.
    UsarTransacaoRO(qryDados);

    // Taken after page size, margins and units are set. It serves the first layout;
    // qrGenericoBeforePrint measures again, since a descendant may change paper or orientation.
    const double largura = LarguraBanda(*this);

    // Page header.
    QRBand1.Height = 102;
    QRBand1.Frame.All();
    // Sets position and size as well as the font: left, top, width, height in pixels, then the
    // font size.
    auto fonte = [](report::TQRPrintable& c, double l, double t, double w, double h, double tamanho,
                    bool negrito = false) {
        c.Left = l;
        c.Top = t;
        c.Width = w;
        c.Height = h;
        c.Font = FonteGenerico(tamanho, negrito);
    };
    fonte(QRDBImage1, 4, 4, 90, 72, 10);
    QRDBImage1.Stretch = true;
    // Just the field name is set here; the DataSet of the image and of the company texts is
    // assigned in qrGenericoBeforePrint.
    QRDBImage1.DataField = "GLOGOTIPO";
    fonte(QRDBText5, 100, 4, 420, 17, 10, true);
    QRDBText5.DataField = "ANOMEFANTASIA";
    fonte(QRDBText4, 100, 22, 480, 14, 8);
    QRDBText4.DataField = "AENDERECO";
    fonte(QRLabel6, 100, 37, 40, 14, 8);
    QRLabel6.Caption = "Fone:";
    fonte(QRDBText6, 136, 37, 200, 14, 8);
    QRDBText6.DataField = "AFone";
    fonte(qrdbEmail, 100, 52, 300, 13, 7);
    qrdbEmail.DataField = "AEMAIL";
    fonte(QRSysData1, largura - 130, 4, 126, 14, 8);
    QRSysData1.Data = report::TQRSysDataType::DateTime;
    QRSysData1.Alignment = report::TAlignment::Right;
    fonte(QRLabel3, largura - 200, 4, 66, 14, 8);
    QRLabel3.Caption = "Data/Hora:";
    fonte(qrlTitulo, 0, 80, largura, 17, 10, true);
    qrlTitulo.Caption = "qrlTitulo";
    qrlTitulo.Alignment = report::TAlignment::Center;
    qrlTitulo.AlignToBand = true;
    // Replaces the placeholder caption with Titulo as it stands at print time.
    qrlTitulo.OnPrint = [this](report::TQRPrintable&, std::string& v) { v = Titulo; };

    // Page footer.
    QRBand4.Height = 22;
    QRBand4.Frame.DrawTop = true;
    QRBand4.AlignToBottom = true;
    fonte(QRLabel15, 2, 4, 300, 13, 7);
    QRLabel15.Caption = "QRLabel15";
    QRLabel15.OnPrint = [this](report::TQRPrintable&, std::string& v) {
        // The year comes from the report's clock, Relogio, so a substituted clock also governs
        // this line. tm_year counts from 1900: 124 gives 2024.
        const std::time_t t = std::chrono::system_clock::to_time_t(Relogio());
        std::tm partes{};
        localtime_r(&t, &partes);
        v = LinhaFabricante(partes.tm_year + 1900);
    };
    fonte(qrlVersaoSistema, 320, 4, 200, 13, 7);
    qrlVersaoSistema.OnPrint = [this](report::TQRPrintable&, std::string& v) { v = "Brevanto " + VersaoSistema; };
    fonte(QRSysData2, largura - 40, 4, 38, 14, 8);
    QRSysData2.Data = report::TQRSysDataType::PageNumber;
    QRSysData2.Alignment = report::TAlignment::Right;
    QRSysData2.AlignToBand = true;
    fonte(QRLabel2, largura - 100, 4, 50, 14, 8);
    QRLabel2.Caption = "Página:";
    QRLabel2.Alignment = report::TAlignment::Right;

    // v arrives holding the field's text, the trade name. The legal name replaces it, while the
    // CNPJ is appended to whichever name is there: 11222333000144 is added as " -
    // 11.222.333/0001-44". With no company object the text is left alone.
    QRDBText5.OnPrint = [this](report::TQRPrintable&, std::string& v) {
        const TCabecalhoRelatorio& c = ambiente_.cabecalho;
        if (!c.empresas) return;
        if (c.imprimirRazaoSocial) v = c.empresas->GetRazaoSocial();
        if (c.imprimirCNPJ) v += " - " + core::FormatMaskText("99.999.999/9999-99;0; ", c.empresas->GetCGC());
    };
    // Joins the non-blank parts, for example "Rua A, 10, Centro, Campinas, SP". When all four are
    // blank, v keeps the text of the AENDERECO field.
    QRDBText4.OnPrint = [this](report::TQRPrintable&, std::string& v) {
        if (!ambiente_.cabecalho.empresas) return;
        auto& e = *ambiente_.cabecalho.empresas;
        std::string endereco;
        if (!rtl::Trim(e.GetEndereco()).empty()) endereco += e.EnderecoCompleto() + ", ";
        if (!rtl::Trim(e.GetBairro()).empty()) endereco += e.GetBairro() + ", ";
        if (!rtl::Trim(e.GetCidade()).empty()) endereco += e.GetCidade() + ", ";
        if (!rtl::Trim(e.GetUF()).empty()) endereco += e.GetUF();
        if (!rtl::Trim(endereco).empty()) v = endereco;
    };

    // The lambda runs at print time, when the object is fully built, so the call reaches the
    // override of the descendant; a direct call in this constructor would not.
    BeforePrint = [this](report::TQuickRep&, bool& imprimir) { qrGenericoBeforePrint(imprimir); };
    // Both events may occur in one run; the later one finds no active transaction and does
    // nothing.
    AfterPrint = [this](report::TQuickRep&) { FinalizarTransacaoRO(); };
    AfterPreview = [this](report::TQuickRep&) { FinalizarTransacaoRO(); };

    brevanto::ConfigurarImpressoraRelatorio(*this);
    // applicationFilePath needs an existing QCoreApplication, so reports must be created after it.
    VersaoSistema = core::VersaoArquivo(QCoreApplication::applicationFilePath().toStdString());
}

TqrGenHeader::~TqrGenHeader() {
    // A destructor is noexcept by default: a commit error leaving it would terminate the program.
    try {
        FinalizarTransacaoRO();
    } catch (...) {
        // The transaction is rolled back with its object.
    }
}

// Call this for every further query that a descendant wants read in the report's transaction. The
// list holds bare addresses, without duplicates, so a registered query must still exist whenever
// UsarBanco runs. If the transaction has no database yet, the query keeps its own.
void TqrGenHeader::UsarTransacaoRO(db::TIBQuery& consulta) {
    if (db::Database* banco = IBTransactionRO.DefaultDatabase()) consulta.SetDatabase(banco);
    consulta.SetTransaction(&IBTransactionRO);
    if (std::find(consultasRO_.begin(), consultasRO_.end(), &consulta) == consultasRO_.end())
        consultasRO_.push_back(&consulta);
}

// Moves the environment, the transaction and the registered queries together; a query left out of
// the list would stay on the previous database.
void TqrGenHeader::UsarBanco(db::Database& banco) {
    ambiente_.database = &banco;
    IBTransactionRO.SetDatabase(banco);
    qryDados.SetDatabase(&banco);
    for (db::TIBQuery* consulta : consultasRO_) consulta->SetDatabase(&banco);
}

std::string TqrGenHeader::LinhaFabricante(int ano) {
    return "Ostravel Sistemas - " + std::to_string(ano) + " - Todos os direitos reservados";
}

void TqrGenHeader::FinalizarTransacaoRO() {
    // The test makes repeated calls harmless, which matters because the events, Visualizar,
    // Imprimir and the destructor all end up here.
    if (IBTransactionRO.InTransaction()) IBTransactionRO.Commit();
}

void TqrGenHeader::Visualizar() {
    try {
        PreviewModal();
    } catch (...) {
        // A second error while ending the transaction is swallowed so that the rethrow below
        // delivers the original one. After a successful preview, by contrast, a commit error does
        // reach the caller.
        try {
            FinalizarTransacaoRO();
        } catch (...) {
        }
        throw;
    }
    FinalizarTransacaoRO();
}

void TqrGenHeader::Imprimir() {
    try {
        Print();
    } catch (...) {
        // Same rule as in Visualizar: the printing error takes precedence over a commit error.
        try {
            FinalizarTransacaoRO();
        } catch (...) {
        }
        throw;
    }
    FinalizarTransacaoRO();
}

void TqrGenHeader::AbrirDados() {
    // A report without a main query leaves the SQL empty and is not an error.
    if (qryDados.SQL().Empty()) return;
    try {
        qryDados.Open();
    } catch (const rtl::Exception& e) {
        // An rtl::Exception becomes a warning and does not stop the run, so code running after
        // this call can't assume that qryDados is open. Other exceptions pass through.
        ui::MostrarAviso(e.what());
    }
}

// Runs before every print, possibly several times on one object, so whatever it changes must be
// repeatable. The query opens inside this call: an override must have SQL and parameters ready
// before calling the base.
void TqrGenHeader::qrGenericoBeforePrint(bool&) {
    // The text block back at its design place before it is shifted again.
    if (deslocamentoAplicado_ != 0) {
        // Without this, a run that finds a logo after one that found none would print the texts
        // over the image.
        for (report::TQRPrintable* c :
             {static_cast<report::TQRPrintable*>(&qrdbEmail), static_cast<report::TQRPrintable*>(&QRLabel6),
              static_cast<report::TQRPrintable*>(&QRDBText5), static_cast<report::TQRPrintable*>(&QRDBText4),
              static_cast<report::TQRPrintable*>(&QRDBText6)})
            c->Left += deslocamentoAplicado_;
        deslocamentoAplicado_ = 0;
    }

    db::TDataSet* dados = nullptr;
    if (brevanto::TEmpresas* empresas = ambiente_.cabecalho.empresas) {
        // The company data is refreshed first, so the header shows the current record even if the
        // program loaded it long ago.
        empresas->Refresh();
        dados = &empresas->DataSet();
    }
    // With no company object this clears the binding, so no dataset from an earlier run remains.
    qrdbEmail.DataSet = QRDBText4.DataSet = QRDBText5.DataSet = QRDBText6.DataSet = dados;
    QRDBImage1.DataSet = dados;

    bool temLogo = false;
    if (dados) {
        if (db::TField* f = dados->FindField("GLOGOTIPO"); f && !f->IsNull()) {
            const std::string bytes = f->AsString();
            if (!bytes.empty()) {
                // The image is decoded here merely to learn whether it is readable; the printed
                // one comes from QRDBImage1 and its field. An unreadable logo is logged and then
                // treated like a missing one.
                QImage imagem;
                if (imagem.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
                    temLogo = true;
                else
                    core::GetLogger()->Warn("O logotipo da empresa não é uma imagem legível; o relatório sai sem ele");
            }
        }
    }
    const bool email = ambiente_.cabecalho.imprimirEmail;
    QRDBImage1.Enabled = temLogo;
    qrdbEmail.Enabled = email;
    if (!temLogo) {
        // Closes the gap left by the missing logo. With the constructor's layout the shift is 100
        // - 4 = 96, so the name moves from 100 to 4 and the phone number from 136 to 40. The
        // amount is kept for the next run to undo.
        deslocamentoAplicado_ = QRDBText5.Left - QRDBImage1.Left;
        for (report::TQRPrintable* c :
             {static_cast<report::TQRPrintable*>(&qrdbEmail), static_cast<report::TQRPrintable*>(&QRLabel6),
              static_cast<report::TQRPrintable*>(&QRDBText5), static_cast<report::TQRPrintable*>(&QRDBText4),
              static_cast<report::TQRPrintable*>(&QRDBText6)})
            c->Left -= deslocamentoAplicado_;
    }

    // The date and time print right-aligned to the band: "Data/Hora:" ends 3
    // units left of where they start.
    const double largura = LarguraBanda(*this);
    // The sample has the 19 characters of a full date and time; in the fixed-pitch font set by the
    // constructor any such value has the same width.
    const double larguraData = report::TextWidth(QRSysData1.Font, "00/00/0000 00:00:00");
    QRSysData1.Width = larguraData;
    QRSysData1.Left = largura - larguraData;
    QRSysData1.AutoSize = false;
    // Measured before Left is set below, because the caption is placed by its right edge.
    QRLabel3.Width = report::TextWidth(QRLabel3.Font, QRLabel3.Caption);
    QRLabel3.AutoSize = false;
    QRLabel3.Left = QRSysData1.Left - UnitToPx(3) - QRLabel3.Width;
    // The page number and its caption stand at the right of the footer on
    // whatever paper and orientation the report chose.
    QRSysData2.Left = largura - 40;
    QRLabel2.Left = largura - 100;

    // The print job and the PDF are titled after the report unless the
    // report named them itself.
    if (ReportTitle.empty()) ReportTitle = Titulo;

    // Comes last, once header and titles are settled.
    AbrirDados();
}

// ---------------------------------------------------------------------------

TqrCustomListagem::TqrCustomListagem(TAmbienteRelatorio ambiente)
    : TqrGenHeader(std::move(ambiente)),
      qrbColumnHeader(AddBand("qrbColumnHeader", report::TQRBandType::ColumnHeader)),
      qrbDetail(AddBand("qrbDetail", report::TQRBandType::Detail)),
      qrbSummary(AddBand("qrbSummary", report::TQRBandType::Summary)),
      qrlQtdeItens(qrbSummary.Add<report::TQRLabel>("qrlQtdeItens")),
      qrlFim(qrbSummary.Add<report::TQRLabel>("qrlFim")),
      qrbInfoComplementar(QRBand1.AddChild("qrbInfoComplementar")) {
    Name = "qrCustomListagem";
    qrbColumnHeader.Height = 20;
    qrbColumnHeader.Frame.DrawBottom = true;
    qrbColumnHeader.Color = report::RGB(200, 200, 200);
    qrbDetail.Height = 17;
    qrbSummary.Height = 22;
    qrbSummary.Frame.DrawTop = qrbSummary.Frame.DrawBottom = true;
    qrbSummary.Color = report::RGB(210, 210, 210);
    qrlQtdeItens.Left = 4;
    qrlQtdeItens.Top = 4;
    // Read when the summary prints, after the detail rows, so the counter then holds the full
    // count. With ExibirQtdeItens off the label prints empty.
    qrlQtdeItens.OnPrint = [this](report::TQRPrintable&, std::string& v) {
        v = ExibirQtdeItens ? "Qtde de itens listados: " + std::to_string(ContadorItens) : std::string();
    };
    qrlFim.Top = 4;
    qrlFim.Caption = "******* FIM *******";
    qrlFim.Alignment = report::TAlignment::Center;
    qrlFim.AlignToBand = true;
    qrbInfoComplementar.Height = 20;
    qrbInfoComplementar.Frame.DrawBottom = true;
    // Hangs below the page header and stays off until a descendant enables it.
    qrbInfoComplementar.Enabled = false;

    // The counter goes up before the colour is chosen, so row 1 is grey, row 2 white, and so on. A
    // descendant that assigns its own handler here replaces both the count and the stripes.
    qrbDetail.BeforePrint = [this](report::TQRCustomBand& banda, bool&) {
        ++ContadorItens;
        if (LinhasZebradas) banda.Color = (ContadorItens % 2 == 1) ? report::RGB(226, 226, 226) : report::clWhite;
    };
    LinhasZebradas = false;
    ExibirQtdeItens = true;
}

TqrCustomListagem::~TqrCustomListagem() = default;

void TqrCustomListagem::qrGenericoBeforePrint(bool& imprimir) {
    TqrGenHeader::qrGenericoBeforePrint(imprimir);
    // Every run counts from zero; otherwise a 30-row listing printed twice from the same object
    // would report 60 items the second time.
    ContadorItens = 0;
}

}  // namespace roderad
