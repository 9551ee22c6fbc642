/*
 * Checks the sheet of six content labels at two levels: as the page model that Prepare returns,
 * with items looked up by band and control name, and as an exported PDF measured with command line
 * tools. The tests fill in the first label and rely on the report to copy its texts to the others.
 * The trade name and logo come from the company row in the database, which the suite changes, so a
 * test that alters that table further has to put it back.
 */
#include "roderad/documentos/qrEtiquetaConteudoGabinete.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "report/Render.h"
#include "src/brevanto/PessoasTeste.h"
#include "support/roderad/ContextoTeste.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

namespace roderad {
namespace {

// Runs a shell command and returns what it wrote to standard output. If the command cannot be
// started or prints nothing the result is empty, which the callers see as text not found.
std::string Saida(const std::string& comando) {
    std::string r;
    if (FILE* p = popen(comando.c_str(), "r")) {
        // Output is gathered in blocks of up to 4096 bytes and appended by the count read, so its
        // length does not matter and no terminator is needed.
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.append(buf, n);
        pclose(p);
    }
    return r;
}

class ContentLabelsTest : public brevanto::teste::PessoasTest {
public:
    static void SetUpTestSuite() {
        PrepararPessoas();
        // A known trade name gives the label tests a fixed text to compare with.
        ExecutarFora("update CADEMP set ANOMEFANTASIA = 'LOJA FANTASIA'");
    }

protected:
    void SetUp() override { ui::test::EnsureApplication(); }
    // Call this before Prepare. It fills in label 1, which has index 0 in Etiquetas although its
    // printed controls end in 1.
    static void Preparar(TqrEtiquetaConteudoGabinete& r) {
        // The strings band prints once per item, so a single item gives one band and one page.
        r.QRStringsBand1.Items = {"1"};
        r.Etiquetas[0].qrmConfiguracao->Lines = {"PLACA MAE", "MEMORIA 8GB"};
        r.Etiquetas[0].qrlData_Numero->Caption = TqrEtiquetaConteudoGabinete::TextoDataNumero(1234, "05/03/2024");
    }
};

// The number is padded with zeros to six places, so 1234 gives 001234, and zero still prints as
// 000000 instead of being left out.
TEST_F(ContentLabelsTest, NumberLineUsesTheDegreeSignAndSixDigits) {
    EXPECT_EQ(TqrEtiquetaConteudoGabinete::TextoDataNumero(1234, "05/03/2024"),
              "N\u00B0 Pedido: 001234 - Data: 05/03/2024");
    EXPECT_EQ(TqrEtiquetaConteudoGabinete::TextoDataNumero(0, "01/01/2025"),
              "N\u00B0 Pedido: 000000 - Data: 01/01/2025");
}

// The sheet is checked label by label through the digit at the end of the control names. The memo
// yields one item per line of text, hence two items for the two lines.
TEST_F(ContentLabelsTest, EveryEnabledLabelGetsTheFirstLabelsTexts) {
    TqrEtiquetaConteudoGabinete r(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()));
    Preparar(r);
    auto m = r.Prepare();
    ASSERT_EQ(m->PageCount(), 1);
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        const std::string n = std::to_string(i);
        const auto num = m->ItemsOf(1, "QRStringsBand1", "qrlData_Numero" + n);
        ASSERT_EQ(num.size(), 1u);
        EXPECT_EQ(num[0]->Text, "N\u00B0 Pedido: 001234 - Data: 05/03/2024");
        EXPECT_EQ(m->ItemsOf(1, "QRStringsBand1", "qrdbEmpresa" + n).front()->Text, "LOJA FANTASIA");
        EXPECT_EQ(m->ItemsOf(1, "QRStringsBand1", "qrmConfiguracao" + n).size(), 2u);
    }
}

TEST_F(ContentLabelsTest, OnlyTheTickedLabelPrints) {
    TqrEtiquetaConteudoGabinete r(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()));
    Preparar(r);
    // Label numbers run from 1 to 6 here, unlike the array index; everything but number 4 is
    // switched off.
    for (int i = 1; i <= 6; ++i) r.HabilitarEtiqueta(i, i == 4);
    auto m = r.Prepare();
    ASSERT_EQ(m->PageCount(), 1);
    // Looking at the whole page, and not just at label 4, catches leftovers of the disabled
    // labels. Items without a control name cannot be tied to a label and are skipped.
    for (const auto& item : m->Pages[0].Items) {
        if (item.Control.empty()) continue;
        EXPECT_EQ(item.Control.back(), '4') << item.Control;
    }
    const auto num = m->ItemsOf(1, "QRStringsBand1", "qrlData_Numero4");
    ASSERT_EQ(num.size(), 1u);
    // Label 4 has to stay in its own place on the sheet and not move up into the space of the
    // disabled ones. Positions are given in millimetres and converted to the model's pixels, with
    // half a pixel allowed for rounding.
    EXPECT_NEAR(num[0]->X, 133.3 * report::kPxPerMM, 0.5);
    EXPECT_NEAR(num[0]->Y, 112.2 * report::kPxPerMM, 0.5);
}

TEST_F(ContentLabelsTest, LongConfigurationIsCutAtTheMemosBottom) {
    TqrEtiquetaConteudoGabinete r(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()));
    Preparar(r);
    std::vector<std::string> linhas;
    // Sixty lines are more than the memo can hold, so fewer items than lines must come out.
    for (int i = 0; i < 60; ++i) linhas.push_back("COMPONENTE " + std::to_string(i));
    r.Etiquetas[0].qrmConfiguracao->Lines = linhas;
    // Kept to prove that the long text does not stretch the band, which would push the labels off
    // their places on the sheet.
    const double alturaBanda = r.QRStringsBand1.Height;
    auto m = r.Prepare();
    ASSERT_EQ(m->PageCount(), 1);
    const auto itens = m->ItemsOf(1, "QRStringsBand1", "qrmConfiguracao1");
    ASSERT_FALSE(itens.empty());
    EXPECT_LT(itens.size(), linhas.size());
    // The lower limit is 42.3 + 52.9 = 95.2 mm from the top of the page. A line counts by its
    // bottom edge, so one that would be cut in half must be absent.
    const double fundo = (42.3 + 52.9) * report::kPxPerMM;
    for (const auto* it : itens) EXPECT_LE(it->Y + it->H, fundo + 0.5) << it->Text;
    EXPECT_EQ(r.QRStringsBand1.Height, alturaBanda);
}

// The left edge (pt) of the first word of label 1's number line in the PDF.
double XNumeroEtiqueta1(TqrEtiquetaConteudoGabinete& r, std::string* info) {
    // The file name is fixed, so calls have to follow one another; the file is removed once both
    // tools have read it.
    const std::string pdf = (std::filesystem::temp_directory_path() / "etiquetas_conteudo_21.pdf").string();
    r.ExportToPdf(pdf);
    if (info) *info = Saida("pdfinfo '" + pdf + "'");
    const std::string bbox = Saida("pdftotext -bbox '" + pdf + "' -");
    std::filesystem::remove(pdf);
    // The first match is taken as label 1. From there the inner rfind reaches the tag of "Pedido:"
    // itself, and stepping one character back lets the outer one find the tag before it. Without a
    // match the result is -1, which no expected position comes near.
    const auto p = bbox.find(">Pedido:<");
    if (p == std::string::npos) return -1;
    // The word before "Pedido:" is the "N°".
    const auto palavra = bbox.rfind("<word", bbox.rfind("<word", p) - 1);
    // This value stays at -1 if the tag cannot be parsed, the same answer as for a missing word.
    double xMin = -1;
    std::sscanf(bbox.c_str() + palavra, "<word xMin=\"%lf\"", &xMin);
    return xMin;
}

TEST_F(ContentLabelsTest, PdfHasLetterPaperAndTheMarginsGiven) {
    // A point is 1/72 inch and an inch is 25.4 mm, so one millimetre is about 2.83 points.
    constexpr double ptPorMM = 72 / 25.4;
    TqrEtiquetaConteudoGabinete semMargem(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()));
    Preparar(semMargem);
    std::string info;
    const double x0 = XNumeroEtiqueta1(semMargem, &info);
    // 612 by 792 points is 8.5 by 11 inches, the Letter size.
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
    // 26.7 mm is about 75.7 points, the place of the text when no margin is set.
    EXPECT_NEAR(x0, 26.7 * ptPorMM, 1.0);

    TqrEtiquetaConteudoGabinete comMargem(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()));
    Preparar(comMargem);
    comMargem.Page.TopMargin = comMargem.Page.BottomMargin = comMargem.Page.RightMargin = 0.3;
    comMargem.Page.LeftMargin = 5;
    const double x5 = XNumeroEtiqueta1(comMargem, nullptr);
    // Comparing the two measurements cancels the label's own offset, so a closer tolerance works:
    // 5 mm must move the text by about 14.2 points. The other margins are set too and must not
    // affect it.
    EXPECT_NEAR(x5 - x0, 5 * ptPorMM, 0.3);
}

// Company data the server cannot deliver (a column whose value fails to
// compute): the error box "Erro" carries the database's text, and the labels
// still print, without the trade name and the logo.
TEST_F(ContentLabelsTest, UnreadableCompanyDataShowsTheErrorAndPrintsWithoutNameAndLogo) {
    // A readable company prints its logo: the case below loses it to the error.
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(logo.save(&buffer, "PNG"));
    // The picture is passed as a hexadecimal literal, so its bytes need no quoting inside the SQL
    // text.
    ExecutarFora("update CADEMP set GLOGOTIPO = x'" + png.toHex().toStdString() + "'");
    // A failed ASSERT returns from the test at once, so the clean-up sits in a destructor, which
    // runs on that path too.
    struct SemLogo {
        ~SemLogo() { ExecutarFora("update CADEMP set GLOGOTIPO = null"); }
    } semLogo;
    {
        TqrEtiquetaConteudoGabinete legivel(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()));
        Preparar(legivel);
        auto ok = legivel.Prepare();
        const auto logos = ok->ItemsOf(1, "QRStringsBand1", "qriLogo1");
        ASSERT_EQ(logos.size(), 1u);
        EXPECT_FALSE(logos[0]->Picture.empty());
    }

    // The difference of the two lengths is zero, so the column divides by zero. It is worked out
    // when a row is read, so adding it succeeds and the error appears when the report fetches the
    // company.
    ExecutarFora("alter table CADEMP add ILEGIVEL computed by (1 / (char_length(ACODEMP) - char_length(ACODEMP)))");
    // Locals are destroyed in reverse order: the report declared below goes first, then the column
    // is dropped, and the logo is cleared last, when the table is readable again.
    struct Restaurar {
        ~Restaurar() { ExecutarFora("alter table CADEMP drop ILEGIVEL"); }
    } restaurar;
    TqrEtiquetaConteudoGabinete r(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()));
    Preparar(r);
    // Declared outside the block so the pages outlive the dialog script, which covers just the
    // Prepare call.
    std::shared_ptr<report::TPageModel> m;
    {
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectMessageContaining(ui::MsgIcon::Error, "Erro", "Divisão por zero");
        m = r.Prepare();
    }
    // The query must be left closed after the failure, yet Prepare still has to return a page.
    EXPECT_FALSE(r.qryDados.Active());
    ASSERT_EQ(m->PageCount(), 1);
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        const std::string n = std::to_string(i);
        // These loops accept both an item with no content and no item at all, since either leaves
        // the place blank.
        for (const auto* item : m->ItemsOf(1, "QRStringsBand1", "qrdbEmpresa" + n)) EXPECT_EQ(item->Text, "");
        for (const auto* item : m->ItemsOf(1, "QRStringsBand1", "qriLogo" + n)) EXPECT_TRUE(item->Picture.empty());
        // The number line and the memo do not depend on the company row, so they must be complete
        // on all six labels.
        const auto num = m->ItemsOf(1, "QRStringsBand1", "qrlData_Numero" + n);
        ASSERT_EQ(num.size(), 1u);
        EXPECT_EQ(num[0]->Text, "N\u00B0 Pedido: 001234 - Data: 05/03/2024");
        EXPECT_EQ(m->ItemsOf(1, "QRStringsBand1", "qrmConfiguracao" + n).size(), 2u);
    }
}

}  // namespace
}  // namespace roderad
