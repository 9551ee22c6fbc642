// The common report header and footer: a listing of about 250 pages on
// TqrCustomListagem (company header with its data read from the database,
// footer with the maker's line, version and page number), laid out and
// written to PDF, beside the same column header, detail and summary bands on
// the bare engine in the same run.
//
// Target: the listing with header and footer at most 1.10 x the bare engine.
// Usage: bench_relatorio_cabecalho [rows (default 13250, about 250 pages)] [runs (default 5)]
#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/uLocalConfig.h"
#include "db/ClientDataSet.h"
#include "db/Field.h"
#include "db/Firebird.h"
#include "dbcreate/DbCreator.h"
#include "roderad/ContextoTeste.h"
#include "roderad/relatorios/qrGenerico.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "report/QuickRep.h"
#include "report/Render.h"

using namespace brevanto;

namespace {

// The order matters: Colunas treats positions 4 and 5 as the numeric columns, and Dados must
// create a field under each of these names.
const char* const kCampos[6] = {"ID", "CODIGO", "NOME", "MARCA", "QTDE", "VALOR"};

// Builds the rows in memory from the row index alone, so each run lays out identical text. For i =
// 40 the row is ID 41, CODIGO P100040, MARCA "Marca 3" (40 % 37), QTDE 5 (1 + 40 % 9) and VALOR
// 50.25.
std::unique_ptr<db::TClientDataSet> Dados(int linhas) {
    auto ds = std::make_unique<db::TClientDataSet>("cdsListagem");
    ds->AddField("ID", db::ftInteger);
    ds->AddField("CODIGO", db::ftString, 14);
    ds->AddField("NOME", db::ftString, 40);
    ds->AddField("MARCA", db::ftString, 20);
    ds->AddField("QTDE", db::ftFloat);
    ds->AddField("VALOR", db::ftFloat);
    ds->CreateDataSet();
    for (int i = 0; i < linhas; ++i) {
        ds->Append();
        ds->FieldByName("ID").SetAsInteger(i + 1);
        ds->FieldByName("CODIGO").SetAsString("P" + std::to_string(100000 + i));
        ds->FieldByName("NOME").SetAsString("Produto de teste número " + std::to_string(i + 1));
        ds->FieldByName("MARCA").SetAsString("Marca " + std::to_string(i % 37));
        ds->FieldByName("QTDE").SetAsFloat(1 + i % 9);
        ds->FieldByName("VALOR").SetAsFloat(10.25 + i % 100);
        ds->Post();
    }
    // Folds the appended rows into the base data, so they no longer stand in the change log as
    // pending inserts.
    ds->MergeChangeLog();
    return ds;
}

// The listing's own bands: column titles, a detail of six data texts.
void Colunas(report::TQRBand& cabecalho, report::TQRBand& detalhe, db::TDataSet& ds) {
    // Columns start 115 apart and the data texts are 110 wide, which leaves a gap of 5; the last
    // one starts at 575 and ends at 685.
    for (int i = 0; i < 6; ++i) {
        auto& l = cabecalho.Add<report::TQRLabel>(std::string("lbl") + kCampos[i]);
        l.Caption = kCampos[i];
        l.Left = i * 115;
        auto& d = detalhe.Add<report::TQRDBText>(std::string("db") + kCampos[i]);
        // Only the address is kept, so the dataset must outlive the report that holds these bands.
        d.DataSet = &ds;
        d.DataField = kCampos[i];
        d.Left = i * 115;
        d.Width = 110;
        // QTDE and VALOR, the two float fields.
        if (i >= 4) {
            d.Mask = "##,##0.00";
            d.Alignment = report::TAlignment::Right;
        }
    }
}

// The same bands on the bare engine: A4 in millimetres, the margins of the header base.
struct Nua {
    report::TQuickRep rep{"qrNua"};
    // Takes its columns from the same Colunas call as the listing, so the two reports differ in
    // their header and footer and not in their detail.
    explicit Nua(db::TDataSet& ds) {
        rep.Units = report::TQRUnit::MM;
        rep.Page.LeftMargin = rep.Page.RightMargin = 10;
        rep.Page.TopMargin = 5;
        rep.Page.BottomMargin = 15;
        rep.Font.Name = "Arial";
        rep.Font.Size = 10;
        rep.DataSet = &ds;
        auto& col = rep.AddBand("qrbColumnHeader", report::TQRBandType::ColumnHeader);
        col.Height = 20;
        col.Frame.DrawBottom = true;
        col.Color = report::RGB(200, 200, 200);
        auto& det = rep.AddBand("qrbDetail", report::TQRBandType::Detail);
        det.Height = 17;
        Colunas(col, det, ds);
        auto& sum = rep.AddBand("qrbSummary", report::TQRBandType::Summary);
        sum.Height = 22;
        auto& fim = sum.Add<report::TQRLabel>("qrlFim");
        fim.Caption = "******* FIM *******";
        // The header base's page header and footer take this much of every page.
        auto& topo = rep.AddBand("QRBand1", report::TQRBandType::PageHeader);
        // This band and the footer below get a height but no controls: the space is lost on every
        // page while nothing is printed in it.
        topo.Height = 102;
        auto& pe = rep.AddBand("QRBand4", report::TQRBandType::PageFooter);
        pe.Height = 22;
    }
};

// Times layout and PDF writing together and hands the page count back through paginas. The result
// is computed before m is destroyed, so releasing the pages is not in the figure.
double Medir(report::TQuickRep& r, const std::string& pdf, int& paginas) {
    const auto t0 = benchsupport::Clock::now();
    const auto m = r.Prepare();
    report::WritePdf(*m, pdf);
    paginas = m->PageCount();
    return benchsupport::MsSince(t0);
}

}  // namespace

int main(int argc, char** argv) {
    const int linhas = argc > 1 ? std::atoi(argv[1]) : 13250;
    const int execucoes = argc > 2 ? std::atoi(argv[2]) : 5;
    // Must come before the QApplication, which picks its platform plugin on construction;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The process id keeps simultaneous runs out of each other's folder.
    const auto pasta = std::filesystem::temp_directory_path() / ("bench_cabecalho_" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    ArquivoConfigLocal = (pasta / "bv_config.ini").string();
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // connection is created.
    std::ofstream(ArquivoConfigLocal) << "[Data Location]\nservername=localhost\n";

    testsupport::TestDatabase banco("bench_cabecalho");
    const dbcreate::Credentials cred = dbcreate::Credentials::FromEnvironment();
    Connection = std::make_unique<TConnection>(cred.user, cred.password);
    Connection->SetDatabaseName(banco.Name());
    Connection->Conectar();
    {
        // The company row goes in through a second connection and is committed before AbrirLista,
        // since another transaction cannot see uncommitted rows.
        auto d = banco.Connect();
        db::Transaction tx(*d);
        tx.Start();
        d->ExecuteImmediate(tx,
                            "insert into CADEMP (ACODEMP, ARAZAOSOCIAL, ANOMEFANTASIA, AENDERECO, ABAIRRO, ACIDADE, "
                            "AUF, AFONE, AEMAIL, ACGC) values ('01', 'LOJA UM LTDA', 'LOJA UM', 'RUA DAS FLORES', "
                            "'CENTRO', 'FORTALEZA', 'CE', '8532221111', 'loja@exemplo.com', '11222333000181')");
        tx.Commit();
    }
    // Empresas receives pointers into Connection, which therefore has to exist first and be
    // released last.
    Empresas = std::make_unique<TEmpresas>(&brevanto::Connection->Database(), &brevanto::Connection->Transaction());
    Empresas->AbrirLista("", -1);

    auto ds = Dados(linhas);
    roderad::TqrCustomListagem listagem(roderad::TAmbienteRelatorio::Padrao(roderad::teste::ContextoDoTeste()));
    listagem.Titulo = "Listagem de produtos";
    listagem.DataSet = ds.get();
    Colunas(listagem.qrbColumnHeader, listagem.qrbDetail, *ds);
    Nua nua(*ds);

    const std::string pdfProg = (pasta / "cabecalho.pdf").string();
    const std::string pdfNua = (pasta / "nua.pdf").string();
    std::vector<double> prog, bare;
    int paginasProg = 0, paginasNua = 0;
    // One extra round is run and dropped: the default 5 gives six rounds, five of them kept. Both
    // reports run in each round, so a slow spell of the machine tends to touch both medians.
    for (int i = 0; i < execucoes + 1; ++i) {
        const double p = Medir(listagem, pdfProg, paginasProg);
        const double b = Medir(nua.rep, pdfNua, paginasNua);
        if (i == 0) continue;  // warm-up
        prog.push_back(p);
        bare.push_back(b);
    }
    std::printf("listing: %d rows, %d pages with the common header (%d on the bare engine)\n", linhas, paginasProg,
                paginasNua);
    // The limit of 1e9 ms leaves the ratio as the deciding one: with a bare median of 400 ms, the
    // listing may take up to 440 ms.
    const bool ok = benchsupport::ReportBesideFloor("Header+footer: ", benchsupport::Median(prog),
                                                    benchsupport::Median(bare), 1e9, 1.10);
    // Released by hand in this order because both are globals and would otherwise outlive main's
    // locals, including the test database.
    Empresas.reset();
    Connection.reset();
    std::filesystem::remove_all(pasta);
    return ok ? 0 : 1;
}
