/*
 * Feeds lines with inline tags to a text report and reads the result back from the page model that
 * Prepare returns: row fill, height, text and font. A small subclass supplies the lines through
 * the MontarTexto hook and counts its calls, while the fixture seeds the company row once and
 * loads the configuration before each test. The tests that call Prepare finish with
 * FinalizarTransacaoRO, also when the run fails.
 */
#include "roderad/relatorios/qrCustomRelatorioTextual.h"

#include <gtest/gtest.h>

#include <vector>

#include "brevanto/uConfig.h"
#include "src/brevanto/PessoasTeste.h"
#include "support/roderad/ContextoTeste.h"
#include "support/ui/QtTestApp.h"

namespace roderad {
namespace {

class RelatorioLinhas : public TqrCustomRelatorioTextual {
public:
    RelatorioLinhas() : TqrCustomRelatorioTextual(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste())) {}

    std::vector<std::string> linhas;
    int montagens = 0;

protected:
    // Appends without clearing first, so the repeat-run test shows that the base empties the band
    // between runs: two lines prepared twice would otherwise leave four items.
    void MontarTexto() override {
        ++montagens;
        for (const auto& l : linhas) qrsStringsBand.Items.push_back(l);
    }
};

class TextualReportTest : public brevanto::teste::PessoasTest {
public:
    static void SetUpTestSuite() {
        PrepararPessoas();
        ExecutarFora("insert into TABPARAM (ACODEMPRESA) values ('01')");
    }

protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        brevanto::Config = std::make_unique<brevanto::TConfig>(BancoPadrao(), TransacaoPadrao());
        brevanto::Config->Carregar();
    }
    void TearDown() override {
        brevanto::Config.reset();
        PessoasTest::TearDown();
    }
    // The strings band's fills and texts, line by line.
    struct Linha {
        report::TColor fundo = report::clNone;
        double altura = 0;
        const report::TDrawItem* texto = nullptr;
    };
    // A rectangle without a control name opens a row, and the qrxString item after it is attached
    // to that row, so a row without text keeps a null pointer. The pointers lead into the model,
    // which must outlive the result. Only the first page is read.
    static std::vector<Linha> Linhas(const report::TPageModel& m) {
        std::vector<Linha> r;
        for (const auto& item : m.Pages[0].Items) {
            if (item.Band != "qrsStringsBand") continue;
            if (item.Control.empty() && item.Kind == report::TDrawKind::Rect) {
                r.push_back({item.BrushColor, item.H, nullptr});
            } else if (item.Control == "qrxString" && !r.empty()) {
                r.back().texto = &item;
            }
        }
        return r;
    }
};

TEST_F(TextualReportTest, TagsSetBandAndFontAndAreRemoved) {
    RelatorioLinhas r;
    // The colour number holds red in its lowest byte, so $FF0000 is blue and 255 is red. In the
    // last line the tag after the text leaves the word red.
    r.linhas = {"<h1><b>TITULO", "<h>cinza", "normal <c=$FF0000>azul", "", "<c=255>vermelho<c=65280>"};
    auto m = r.Prepare();
    ASSERT_EQ(m->PageCount(), 1);
    const auto l = Linhas(*m);
    ASSERT_EQ(l.size(), 5u);
    struct Esperado {
        const char* texto;
        report::TColor fundo;
        double altura;
        bool negrito;
        double tamanho;
        report::TColor cor;
    };
    const Esperado esperado[] = {
        {"TITULO", report::clWhite, 14, true, 10, report::clBlack},
        {"cinza", report::RGB(192, 192, 192), 18, false, 8, report::clBlack},
        {"normal azul", report::clWhite, 18, false, 8, report::RGB(0, 0, 255)},
        {"", report::clWhite, 18, false, 8, report::clBlack},
        {"vermelho", report::clWhite, 18, false, 8, report::RGB(255, 0, 0)},
    };
    for (std::size_t i = 0; i < l.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l[i].fundo, esperado[i].fundo);
        EXPECT_NEAR(l[i].altura, esperado[i].altura, 0.01);
        if (esperado[i].texto[0] == '\0') {
            EXPECT_TRUE(l[i].texto == nullptr || l[i].texto->Text.empty());
            continue;
        }
        ASSERT_NE(l[i].texto, nullptr);
        EXPECT_EQ(l[i].texto->Text, esperado[i].texto);
        EXPECT_EQ(l[i].texto->Font.Bold, esperado[i].negrito);
        EXPECT_EQ(l[i].texto->Font.Size, esperado[i].tamanho);
        EXPECT_EQ(l[i].texto->Font.Color, esperado[i].cor);
    }
    EXPECT_EQ(m->ItemsOf(1, "qrbSummary", "qrlFim").front()->Text, "******* FIM *******");
    r.FinalizarTransacaoRO();
}

TEST_F(TextualReportTest, HeightsFollowTheOtherSize) {
    RelatorioLinhas r;
    r.SetTamanhoFonte(7);
    r.SetTamanhoFonteTitulo(8);
    // A title line is as high as the normal size plus 6 (7 gives 13), a normal line as high as the
    // title size plus 8 (8 gives 16). Further down, a normal size of 20 and a title size of 7 both
    // give back the second argument, 5.
    EXPECT_EQ(r.AlturaLinha("<h1>x", 5), 13);
    EXPECT_EQ(r.AlturaLinha("x", 5), 16);
    r.SetTamanhoFonte(12);
    r.SetTamanhoFonteTitulo(12);
    EXPECT_EQ(r.AlturaLinha("<h1>x", 5), 18);
    EXPECT_EQ(r.AlturaLinha("x", 5), 20);
    r.SetTamanhoFonte(20);
    r.SetTamanhoFonteTitulo(7);
    EXPECT_EQ(r.AlturaLinha("<h1>x", 5), 5);
    EXPECT_EQ(r.AlturaLinha("x", 5), 5);
}

TEST_F(TextualReportTest, LinesAreRebuiltOnEveryRun) {
    RelatorioLinhas r;
    r.linhas = {"a", "b"};
    r.Prepare();
    auto m = r.Prepare();
    EXPECT_EQ(r.montagens, 2);
    EXPECT_EQ(Linhas(*m).size(), 2u);
    EXPECT_EQ(r.qrsStringsBand.Items.size(), 2u);
    r.FinalizarTransacaoRO();
}

TEST_F(TextualReportTest, ColourTagWithLettersAndNoDollarFailsThePrint) {
    RelatorioLinhas r;
    r.linhas = {"<c=ff>x"};
    // Hexadecimal digits need the dollar sign. The failure leaves Prepare as an exception, and the
    // transaction is still ended after it.
    EXPECT_ANY_THROW(r.Prepare());
    r.FinalizarTransacaoRO();
}

}  // namespace
}  // namespace roderad
