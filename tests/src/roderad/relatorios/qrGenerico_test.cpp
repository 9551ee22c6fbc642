/*
 * Runs the generic report form, the company header report and the listing report against a test
 * database and checks the laid-out pages item by item. The fixture writes the company row and the
 * settings row, rebuilds the global Config from them, and then lets the test create a report, call
 * Prepare() and look up drawn items by page, band and control. Tests that call Prepare()
 * themselves close the read-only transaction with FinalizarTransacaoRO(), while the Visualizar()
 * and Imprimir() paths are checked to end it on their own. The database rows are shared by the
 * whole suite, so a change to them lasts until something writes them back.
 */
#include "roderad/relatorios/qrGenerico.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <filesystem>
#include <memory>

#include "brevanto/uConfig.h"
#include "devices/Printers.h"
#include "src/brevanto/PessoasTeste.h"
#include "support/roderad/ContextoTeste.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

namespace roderad {
namespace {

using brevanto::Config;
using brevanto::Connection;
using brevanto::Empresas;

// A preview that only counts its calls (or fails when asked to).
class PreviewContadoGenerico : public report::TQRPreviewInterface {
public:
    int chamadas = 0;
    // Switched between runs by the transaction test, so one registered preview can succeed in one
    // case and throw in the next.
    bool falhar = false;
    void Show(report::TQRPrinter& p) override { ShowModal(p); }
    void ShowModal(report::TQRPrinter&) override {
        ++chamadas;
        if (falhar) throw rtl::Exception("preview falhou");
    }
};

// Encodes an 8 by 8 red square as PNG in memory and returns the raw bytes for GLOGOTIPO. It has to
// be a real picture, because bytes that do not decode are printed as no logo.
std::string PngPequeno() {
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    // The length is passed explicitly because PNG data contains zero bytes; a string built from
    // the pointer alone would end at the first one.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// SetUp() resets only the three settings and the logo. A test that changes other company columns
// or adds companies has to undo that itself.
class ReportBasesTest : public brevanto::teste::PessoasTest {
public:
    static void SetUpTestSuite() {
        PrepararPessoas();
        // An update changes nothing when its row is absent, so company '01' must exist before this
        // runs.
        ExecutarFora(
            "update CADEMP set ANOMEFANTASIA = 'LOJA FANTASIA', ACGC = '12345678000195', "
            "AENDERECO = 'RUA DAS FLORES', NNUMERO = 120, ABAIRRO = 'CENTRO', AFONE = '8533334444', "
            "AEMAIL = 'loja@um.com.br' where ACODEMP = '01'");
        // Definir() only updates TABPARAM, so without a row there the settings would have nowhere
        // to go.
        ExecutarFora("insert into TABPARAM (ACODEMPRESA) values ('01')");
    }

protected:
    // Starts each test with all three settings off and no logo, so a test switches on only what it
    // examines.
    void SetUp() override {
        ui::test::EnsureApplication();
        Definir("F", "F", "F");
        Logo({});
    }
    // Config was constructed from BancoPadrao() and TransacaoPadrao(), so it is released before
    // the base class tears down.
    void TearDown() override {
        Config.reset();
        PessoasTest::TearDown();
    }
    // Writes the three flags, 'T' or 'F', and reloads the program's configuration from them. The
    // values are pasted into the SQL text, so they must not contain a quote.
    static void Definir(const char* email, const char* cnpj, const char* razao) {
        ExecutarFora(std::string("update TABPARAM set IMPRIMIR_EMAIL_NOS_RELATORIOS = '") + email +
                     "', IMPRIMIR_CNPJ_NOS_RELATORIOS = '" + cnpj + "', IMPRIMIR_RAZ_SCL_NOS_RELATORIOS = '" + razao +
                     "'");
        // Replacing the pointer destroys the previous TConfig, so nothing may keep a reference to
        // it across this call.
        Config = std::make_unique<brevanto::TConfig>(BancoPadrao(), TransacaoPadrao());
        Config->Carregar();
    }
    // Stores the bytes as the logo of company '01', or null when the string is empty. The commit
    // is needed because an uncommitted change would be invisible to the report's own transaction.
    static void Logo(const std::string& bytes) {
        auto d = Db().Connect();
        // With nowait a lock conflict raises an error at once instead of leaving the test hanging.
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        db::Statement st(*d, tx, "update CADEMP set GLOGOTIPO = :logo where ACODEMP = '01'");
        // Bound as a parameter because picture bytes can include zeros and quotes, which a literal
        // inside the SQL text could not carry.
        st.SetParam("logo", bytes.empty() ? rtl::Variant::Null() : rtl::Variant(bytes));
        st.Execute();
        tx.Commit();
    }
    // Transactions the process-wide attachment holds on the server.
    static std::int64_t TransacoesNoServidor() {
        // The monitoring table covers other attachments too, so the count is narrowed to the one
        // the global Connection uses. Other transactions may be open on it, which is why callers
        // compare against an earlier count.
        const std::int64_t id = Connection->Database().AttachmentId();
        return std::stoll(rtl::VarToStr(
            ValorFora("select count(*) from MON$TRANSACTIONS where MON$ATTACHMENT_ID = " + std::to_string(id))));
    }
    // Builds a header report that is ready to run. The query must return at least one row, because
    // a header report without rows produces no page to look at.
    static std::unique_ptr<TqrGenHeader> Relatorio() {
        auto r = std::make_unique<TqrGenHeader>(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()));
        r->qryDados.SetSQLText("select ACODEMP from CADEMP order by ACODEMP");
        r->Titulo = "RELATORIO DE TESTE";
        return r;
    }
    // Searches page 1, first in the header band QRBand1 and then in the footer band QRBand4. The
    // "<nada>" result keeps a control that drew nothing apart from one that drew an empty text.
    static std::string Texto(const report::TPageModel& m, const std::string& controle) {
        auto itens = m.ItemsOf(1, "QRBand1", controle);
        if (itens.empty()) itens = m.ItemsOf(1, "QRBand4", controle);
        return itens.empty() ? std::string("<nada>") : itens.front()->Text;
    }
};

TEST_F(ReportBasesTest, GenericFormIsLetterInInchesWithHalfInchMarginsAndPrintsWhenEmpty) {
    TqrGenerico r(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()));
    EXPECT_EQ(r.Page.PaperSize, report::TQRPaperSize::Letter);
    EXPECT_EQ(r.Units, report::TQRUnit::Inches);
    // Half an inch is 12.7 mm. The margin is held in the form's own unit, so both sides are
    // compared in pixels.
    EXPECT_NEAR(r.UnitToPx(r.Page.LeftMargin), 12.7 * report::kPxPerMM, 0.01);
    EXPECT_TRUE(r.PrintIfEmpty);
    EXPECT_EQ(r.Font.Name, "Arial");
    // The generic form queries on the connection's shared transaction, unlike the header report,
    // whose query runs on its own IBTransactionRO.
    EXPECT_EQ(r.qryDados.GetTransaction(), &Connection->Transaction());
}

TEST_F(ReportBasesTest, HeaderWithoutLogoStartsTheTextBlockAtTheLogosPlace) {
    auto r = Relatorio();
    // Taken from the picture control before Prepare(), because without a logo the text block moves
    // to this offset.
    const double logoX = r->QRDBImage1.Left;
    auto m = r->Prepare();
    ASSERT_EQ(m->PageCount(), 1);
    EXPECT_TRUE(m->ItemsOf(1, "QRBand1", "QRDBImage1").empty());
    const auto nome = m->ItemsOf(1, "QRBand1", "QRDBText5");
    ASSERT_EQ(nome.size(), 1u);
    EXPECT_EQ(nome[0]->Text, "LOJA FANTASIA");
    // Drawn items carry page coordinates while Left is counted from the margin, so the margin is
    // added to each expected position.
    const double margem = r->UnitToPx(r->Page.LeftMargin);
    EXPECT_NEAR(nome[0]->X, margem + logoX, 0.5);
    EXPECT_NEAR(m->ItemsOf(1, "QRBand1", "QRLabel6").front()->X, margem + logoX, 0.5);
    // The e-mail setting is off.
    EXPECT_TRUE(m->ItemsOf(1, "QRBand1", "qrdbEmail").empty());
    // A second run does not shift the block again.
    auto m2 = r->Prepare();
    EXPECT_NEAR(m2->ItemsOf(1, "QRBand1", "QRDBText5").front()->X, margem + logoX, 0.5);
    r->FinalizarTransacaoRO();
}

TEST_F(ReportBasesTest, HeaderWithLogoPrintsThePictureAndTheTextBesideIt) {
    Logo(PngPequeno());
    Definir("T", "F", "F");
    auto r = Relatorio();
    // With a logo the text keeps its designed place, so the expectation comes from the text
    // control itself and not from the picture.
    const double textoX = r->QRDBText5.Left;
    auto m = r->Prepare();
    const double margem = r->UnitToPx(r->Page.LeftMargin);
    ASSERT_EQ(m->ItemsOf(1, "QRBand1", "QRDBImage1").size(), 1u);
    EXPECT_NEAR(m->ItemsOf(1, "QRBand1", "QRDBText5").front()->X, margem + textoX, 0.5);
    EXPECT_EQ(Texto(*m, "qrdbEmail"), "loja@um.com.br");
    r->FinalizarTransacaoRO();
}

TEST_F(ReportBasesTest, LogoThatIsNoPicturePrintsAsNoLogo) {
    // The column is not null here, so the report has to find out that the bytes do not decode and
    // then move the text just as it does for a missing logo.
    Logo("isto nao e uma imagem");
    auto r = Relatorio();
    const double logoX = r->QRDBImage1.Left;
    auto m = r->Prepare();
    EXPECT_TRUE(m->ItemsOf(1, "QRBand1", "QRDBImage1").empty());
    EXPECT_NEAR(m->ItemsOf(1, "QRBand1", "QRDBText5").front()->X, r->UnitToPx(r->Page.LeftMargin) + logoX, 0.5);
    r->FinalizarTransacaoRO();
}

TEST_F(ReportBasesTest, NameLineFollowsTheTwoCompanySettings) {
    struct Caso {
        const char* nome;
        const char* cnpj;
        const char* razao;
        const char* esperado;
    };
    // The flags act independently: razao swaps LOJA FANTASIA for LOJA UM, and cnpj appends the
    // company number. The stored digits 12345678000195 come out as 12.345.678/0001-95.
    const Caso casos[] = {
        {"nenhuma", "F", "F", "LOJA FANTASIA"},
        {"razao", "F", "T", "LOJA UM"},
        {"cnpj", "T", "F", "LOJA FANTASIA - 12.345.678/0001-95"},
        {"ambas", "T", "T", "LOJA UM - 12.345.678/0001-95"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Has to precede Relatorio(), which takes the report's surroundings from Padrao() at the
        // moment it is called.
        Definir("F", c.cnpj, c.razao);
        auto r = Relatorio();
        auto m = r->Prepare();
        EXPECT_EQ(Texto(*m, "QRDBText5"), c.esperado);
        r->FinalizarTransacaoRO();
    }
}

// The header prints the company and follows the settings its surroundings
// give, whatever the program's configuration says.
TEST_F(ReportBasesTest, HeaderFollowsTheCompanyAndSettingsOfItsSurroundings) {
    struct Caso {
        const char* nome;
        bool empresa;
        bool razao;
        bool cnpj;
        const char* esperado;
    };
    const Caso casos[] = {
        {"sem empresa", false, true, true, ""},
        {"razao e cnpj", true, true, true, "LOJA UM - 12.345.678/0001-95"},
        {"fantasia", true, false, false, "LOJA FANTASIA"},
    };
    // With the program's settings all off, a legal name or company number on the page can only
    // come from the values put into a.cabecalho.
    Definir("F", "F", "F");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TAmbienteRelatorio a = TAmbienteRelatorio::Padrao(teste::ContextoDoTeste());
        // Without a company source the name line must stay empty even though both flags are on in
        // that case.
        a.cabecalho.empresas = c.empresa ? Empresas.get() : nullptr;
        a.cabecalho.imprimirRazaoSocial = c.razao;
        a.cabecalho.imprimirCNPJ = c.cnpj;
        auto r = std::make_unique<TqrGenHeader>(a);
        r->qryDados.SetSQLText("select ACODEMP from CADEMP order by ACODEMP");
        auto m = r->Prepare();
        const std::string nome = Texto(*m, "QRDBText5");
        // A control without text may be missing from the page or present with an empty text, and
        // both count as empty here.
        EXPECT_EQ(nome == "<nada>" ? std::string() : nome, c.esperado);
        r->FinalizarTransacaoRO();
    }
}

TEST_F(ReportBasesTest, AddressIsBuiltFromItsPieces) {
    struct Caso {
        const char* nome;
        const char* sql;
        const char* esperado;
    };
    // An empty district and a null city vanish together with their separators, giving "RUA DAS
    // FLORES, 120, CE". The state behaves differently: when it is empty the separator before it
    // stays, so the last case ends in a comma and a space.
    const Caso casos[] = {
        {"completo", "ABAIRRO = 'CENTRO', ACIDADE = 'FORTALEZA', AUF = 'CE'",
         "RUA DAS FLORES, 120, CENTRO, FORTALEZA, CE"},
        {"sem bairro e cidade", "ABAIRRO = '', ACIDADE = null, AUF = 'CE'", "RUA DAS FLORES, 120, CE"},
        {"sem estado", "ABAIRRO = 'CENTRO', ACIDADE = 'FORTALEZA', AUF = ''",
         "RUA DAS FLORES, 120, CENTRO, FORTALEZA, "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutarFora(std::string("update CADEMP set ") + c.sql + " where ACODEMP = '01'");
        auto r = Relatorio();
        auto m = r->Prepare();
        EXPECT_EQ(Texto(*m, "QRDBText4"), c.esperado);
        r->FinalizarTransacaoRO();
    }
    // SetUp() does not touch the address columns, so later tests would otherwise see the last
    // case's values.
    ExecutarFora("update CADEMP set ABAIRRO = 'CENTRO', ACIDADE = 'FORTALEZA', AUF = 'CE' where ACODEMP = '01'");
}

TEST_F(ReportBasesTest, TitleFooterAndDateLabelPlacement) {
    auto r = Relatorio();
    // The clock is replaced so that the year looked for does not depend on the day the test runs.
    r->Relogio = [] { return std::chrono::system_clock::from_time_t(1956528000); };  // 2032-01-01
    r->VersaoSistema = "1.2.3.4";
    auto m = r->Prepare();
    EXPECT_EQ(Texto(*m, "qrlTitulo"), "RELATORIO DE TESTE");
    EXPECT_EQ(Texto(*m, "qrlVersaoSistema"), "Brevanto 1.2.3.4");
    EXPECT_NE(Texto(*m, "QRLabel15").find("2032"), std::string::npos);
    EXPECT_EQ(Texto(*m, "QRLabel2"), "Página:");
    EXPECT_EQ(Texto(*m, "QRSysData2"), "1");
    const auto* rotulo = m->ItemsOf(1, "QRBand1", "QRLabel3").front();
    const auto* data = m->ItemsOf(1, "QRBand1", "QRSysData1").front();
    EXPECT_EQ(rotulo->Text, "Data/Hora:");
    // The gap runs from the caption's right edge, X plus W, to the start of the date, and must be
    // 3 mm within one pixel.
    EXPECT_NEAR(data->X - (rotulo->X + rotulo->W), 3 * report::kPxPerMM, 1.0);
    // Goes through all header and footer texts of the page, so a control in another font fails
    // here and is named in the message.
    for (const auto& item : m->Pages[0].Items) {
        if (item.Kind == report::TDrawKind::Text && (item.Band == "QRBand1" || item.Band == "QRBand4")) {
            EXPECT_EQ(item.Font.Name, "Courier New") << item.Control;
        }
    }
    r->FinalizarTransacaoRO();
}

// The page number and its caption stand together at the footer's right edge
// on portrait and landscape paper alike, and the pages (the print job and the
// PDF) are titled after the report unless it named them itself.
TEST_F(ReportBasesTest, FooterPageNumberAtTheRightOnEveryOrientationAndPagesTitled) {
    for (const auto orientacao : {report::TQROrientation::Portrait, report::TQROrientation::Landscape}) {
        SCOPED_TRACE(orientacao == report::TQROrientation::Portrait ? "portrait" : "landscape");
        auto r = Relatorio();
        r->Page.Orientation = orientacao;
        auto m = r->Prepare();
        // Right edge of the printable area, computed from the report's current paper so that one
        // check serves both orientations.
        const double direita = r->Paper().WidthPx() - r->UnitToPx(r->Page.RightMargin);
        const auto* rotulo = m->ItemsOf(1, "QRBand4", "QRLabel2").front();
        const auto* numero = m->ItemsOf(1, "QRBand4", "QRSysData2").front();
        EXPECT_EQ(rotulo->Text, "Página:");
        EXPECT_NEAR(numero->X + numero->W, direita, 0.5);
        // The number's visible text starts at its box's right edge minus the measured text width.
        // The caption must end before that point, with half a pixel of tolerance.
        EXPECT_LT(rotulo->X + rotulo->W, numero->X + numero->W - report::TextWidth(numero->Font, numero->Text) + 0.5);
        // Keeps the caption near the right edge; one left at the far left would satisfy the check
        // above.
        EXPECT_GT(rotulo->X, direita - 120);
        EXPECT_EQ(m->Title, "RELATORIO DE TESTE");
        r->FinalizarTransacaoRO();
    }
    auto r = Relatorio();
    // An explicit ReportTitle wins over Titulo, which names the pages only when this is not set.
    r->ReportTitle = "Resumo de Roderad - Listagem";
    EXPECT_EQ(r->Prepare()->Title, "Resumo de Roderad - Listagem");
    r->FinalizarTransacaoRO();
}

TEST_F(ReportBasesTest, UnassignedTitlePrintsEmpty) {
    // Built by hand because Relatorio() would assign a title.
    auto r = std::make_unique<TqrGenHeader>(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()));
    r->qryDados.SetSQLText("select ACODEMP from CADEMP");
    auto m = r->Prepare();
    const auto itens = m->ItemsOf(1, "QRBand1", "qrlTitulo");
    EXPECT_TRUE(itens.empty() || itens.front()->Text.empty());
    r->FinalizarTransacaoRO();
}

TEST_F(ReportBasesTest, HeaderReportPrintsNothingWhenItsQueryIsEmpty) {
    auto r = std::make_unique<TqrGenHeader>(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()));
    // A valid query with no rows. The generic form prints when empty, but the header report must
    // give no page at all, not even one with its header.
    r->qryDados.SetSQLText("select ACODEMP from CADEMP where 1 = 0");
    auto m = r->Prepare();
    EXPECT_EQ(m->PageCount(), 0);
    r->FinalizarTransacaoRO();
}

TEST_F(ReportBasesTest, SqlErrorBecomesAWarningAndTheReportGoesOnWithoutRows) {
    ui::test::ScriptedDialogs dialogs;
    // Queued before Prepare(), because the warning appears while the failing query is opened
    // there. Matching the table name shows that the database's own message reaches the user.
    dialogs.ExpectMessageContaining(ui::MsgIcon::Warning, "Aviso", "TABELA_QUE_NAO_EXISTE");
    auto r = std::make_unique<TqrGenHeader>(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()));
    r->qryDados.SetSQLText("select X from TABELA_QUE_NAO_EXISTE");
    auto m = r->Prepare();
    EXPECT_EQ(m->PageCount(), 0);
    r->FinalizarTransacaoRO();
}

// Records, while the footer prints, whether the read-only transaction is
// running on the server; optionally fails the layout there.
struct EspiaTransacao {
    bool ativaDurante = false;
    // A real count is never negative, so a run in which the footer did not print fails the
    // comparison instead of passing by chance.
    std::int64_t noServidorDurante = -1;
    bool falhar = false;
};

TEST_F(ReportBasesTest, ReadOnlyTransactionEndsAfterPreviewPrintAndFailures) {
    // Baseline for the comparisons below, taken before a report exists.
    const std::int64_t antes = TransacoesNoServidor();
    auto preview = std::make_shared<PreviewContadoGenerico>();
    report::SetPreviewInterface(preview);
    struct Caso {
        const char* nome;
        bool previewFalha;
        bool layoutFalha;
        bool imprimir;
    };
    // Both ways out, preview and printing, are combined with failures at different stages.
    // Printing has no successful case because the report is pointed at a printer that does not
    // exist.
    const Caso casos[] = {
        {"preview", false, false, false},
        {"preview que falha", true, false, false},
        {"layout que falha no preview", false, true, false},
        {"impressora inexistente", false, false, true},
        {"layout que falha na impressao", false, true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        preview->falhar = c.previewFalha;
        auto r = Relatorio();
        r->PrinterName = "impressora_que_nao_existe_21";
        EspiaTransacao espia;
        espia.falhar = c.layoutFalha;
        // The replaced handler is kept and called first, so the footer still gets its version
        // text.
        auto original = r->qrlVersaoSistema.OnPrint;
        TqrGenHeader* rel = r.get();
        // The lambda refers to espia by reference, which holds because the layout runs inside
        // Imprimir() or Visualizar() below, within the same loop pass.
        r->qrlVersaoSistema.OnPrint = [&, original, rel](report::TQRPrintable& s, std::string& v) {
            original(s, v);
            espia.ativaDurante = rel->IBTransactionRO.InTransaction();
            espia.noServidorDurante = TransacoesNoServidor();
            if (espia.falhar) throw rtl::Exception("falha no layout");
        };
        if (c.imprimir) {
            // Either the missing printer or the layout failure can arrive here, so the exception
            // type is left open; the state afterwards is what matters.
            EXPECT_ANY_THROW(r->Imprimir());
        } else if (c.previewFalha || c.layoutFalha) {
            EXPECT_THROW(r->Visualizar(), rtl::Exception);
        } else {
            r->Visualizar();
        }
        // This must also hold for the missing printer, so the pages are laid out before the
        // printer error is raised.
        EXPECT_TRUE(espia.ativaDurante);
        // Exactly one more than the baseline, so the report opens a single transaction of its own.
        EXPECT_EQ(espia.noServidorDurante, antes + 1);
        EXPECT_FALSE(r->IBTransactionRO.InTransaction());
        EXPECT_EQ(TransacoesNoServidor(), antes);
    }
    // The registered preview outlives this test unless it is reset, and later reports would go to
    // it.
    report::SetPreviewInterface(nullptr);
}

TEST_F(ReportBasesTest, ReadOnlyTransactionIsReadOnlyConcurrency) {
    auto r = Relatorio();
    // In Firebird, concurrency gives a snapshot, so all queries of the report see the same state
    // of the data, and read forbids writing.
    EXPECT_EQ(r->IBTransactionRO.Params(), (std::vector<std::string>{"concurrency", "nowait", "read"}));
    EXPECT_EQ(r->qryDados.GetTransaction(), &r->IBTransactionRO);
    EXPECT_EQ(r->Page.PaperSize, report::TQRPaperSize::A4);
    EXPECT_EQ(r->Page.TopMargin, 5);
    EXPECT_EQ(r->Page.BottomMargin, 15);
    EXPECT_EQ(r->Page.LeftMargin, 10);
}

// ---------------------------------------------------------------------------

TEST_F(ReportBasesTest, ListingCountsRowsAndAlternatesColours) {
    // Adds companies 03 to 05 to the two already there, for five rows. The matching clause lets
    // the statement run again when a row is left over.
    for (int i = 3; i <= 5; ++i)
        ExecutarFora("update or insert into CADEMP (ACODEMP, ARAZAOSOCIAL, AUF) values ('0" + std::to_string(i) +
                     "', 'LOJA', 'CE') matching (ACODEMP)");
    TqrCustomListagem r(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()));
    r.qryDados.SetSQLText("select ACODEMP from CADEMP order by ACODEMP");
    auto& col = r.qrbDetail.Add<report::TQRDBText>("qrdbCodigo");
    col.DataSet = &r.qryDados;
    col.DataField = "ACODEMP";
    r.LinhasZebradas = true;
    auto m = r.Prepare();
    ASSERT_EQ(m->PageCount(), 1);
    // Row backgrounds are the detail band's rectangles that belong to no control, so the empty
    // control name keeps other rectangles out. One is expected per row, in print order.
    std::vector<report::TColor> cores;
    for (const auto& item : m->Pages[0].Items)
        if (item.Band == "qrbDetail" && item.Control.empty() && item.Kind == report::TDrawKind::Rect)
            cores.push_back(item.BrushColor);
    ASSERT_EQ(cores.size(), 5u);
    // Colouring starts with grey on the first row, and the third row shows that it returns after
    // the white one.
    EXPECT_EQ(cores[0], report::RGB(226, 226, 226));
    EXPECT_EQ(cores[1], report::clWhite);
    EXPECT_EQ(cores[2], report::RGB(226, 226, 226));
    EXPECT_EQ(m->ItemsOf(1, "qrbSummary", "qrlQtdeItens").front()->Text, "Qtde de itens listados: 5");
    EXPECT_EQ(m->ItemsOf(1, "qrbSummary", "qrlFim").front()->Text, "******* FIM *******");
    EXPECT_TRUE(m->ItemsOf(1, "qrbInfoComplementar").empty());
    // A second run counts from zero again.
    auto m2 = r.Prepare();
    EXPECT_EQ(m2->ItemsOf(1, "qrbSummary", "qrlQtdeItens").front()->Text, "Qtde de itens listados: 5");
    r.ExibirQtdeItens = false;
    auto m3 = r.Prepare();
    const auto q = m3->ItemsOf(1, "qrbSummary", "qrlQtdeItens");
    EXPECT_TRUE(q.empty() || q.front()->Text.empty());
    r.FinalizarTransacaoRO();
    // Other tests list the whole of CADEMP, so the added companies must not stay behind.
    ExecutarFora("delete from CADEMP where ACODEMP in ('03', '04', '05')");
}

}  // namespace
}  // namespace roderad
