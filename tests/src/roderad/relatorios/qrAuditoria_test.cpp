/*
 * Checks the stock audit report against a small set of movements whose balances can be worked out
 * by hand. The suite inserts two products once: P1, with few movements in two sectors, and P2,
 * with enough in one sector to pass a page. Each test creates the report for a product and period,
 * lets Prepare lay out the pages and reads the printed texts back by band and control through
 * Textos. The clock is fixed because the end of an open period and the comparison with the current
 * stock depend on today's date. The last test prints for real, to a fake printer queue.
 */
#include "roderad/relatorios/qrAuditoria.h"

#include <gtest/gtest.h>

#include <memory>

#include "brevanto/uConfig.h"
#include "brevanto/uLocalConfig.h"
#include "devices/Printers.h"
#include "ov_api/uExceptions.h"
#include "rtl/Format.h"
#include "src/brevanto/ConfigTeste.h"
#include "src/brevanto/PessoasTeste.h"
#include "support/devices/FakeCupsQueue.h"
#include "support/roderad/ContextoTeste.h"
#include "support/ui/QtTestApp.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>

namespace roderad {
namespace {

using brevanto::Config;

class AuditoriaTest : public brevanto::teste::PessoasTest {
public:
    static void SetUpTestSuite() {
        PrepararPessoas();
        ExecutarFora("insert into TABPARAM (ACODEMPRESA) values ('01')");
        ExecutarFora("insert into setores_emp (id, nome, acodempresa, sigla) values (1, 'LOJA', '01', 'LJ')");
        ExecutarFora("insert into setores_emp (id, nome, acodempresa, sigla) values (2, 'DEPOSITO', '01', 'DP')");
        ExecutarFora("insert into usuarios (acodusuario, anomeusuario) values (7, 'MARIA')");
        for (const char* p : {"P1", "P2"})
            ExecutarFora(
                rtl::Format("insert into produtos (acodproduto, acodempresa, adescricao, aunidade, "
                            "areferencia) values ('%s', '01', 'PRODUTO %s', 'UN', 'REF-%s')",
                            p, p, p));
        // P1: the store sector ends at 10 (current 8, reserved 1: one missing);
        // the warehouse at 3.
        Movimento("P1", 1, "2026-01-01 08:00:00", "I", "10");
        Movimento("P1", 1, "2026-02-01 09:00:00", "E", "3", "0");  // price still to be marked
        // Exits are stored with a negative quantity, so a balance is a plain sum: 10 + 3 - 3 = 10
        // for this sector and 4 - 1 = 3 for the other.
        Movimento("P1", 1, "2026-02-10 10:00:00", "S", "-3");
        Movimento("P1", 2, "2026-01-05 08:00:00", "I", "4");
        Movimento("P1", 2, "2026-02-15 11:00:00", "S", "-1");
        ExecutarFora(
            "insert into produtos_estoque (acodempresa, acodproduto, setor_id, nestoqatual, nestoqreserv, "
            "nestoqbloq) values ('01', 'P1', 1, 8, 1, 0)");
        ExecutarFora(
            "insert into produtos_estoque (acodempresa, acodproduto, setor_id, nestoqatual, nestoqreserv, "
            "nestoqbloq) values ('01', 'P1', 2, 3, 0, 0)");
        // P2: one sector whose movements fill more than a page.
        Movimento("P2", 1, "2026-01-01 08:00:00", "I", "100");
        // The times rise steadily, so the order of the movements is certain: i / 30 moves the day,
        // (i % 30) / 6 the hour and i % 6 the minutes in tens. The last one, i = 89, falls on
        // 2026-01-04 at 12:50. Each third movement is an exit of 2 and the others are entries of
        // 1.5.
        for (int i = 0; i < 90; ++i)
            Movimento("P2", 1, rtl::Format("2026-01-%.2d %.2d:%.2d:00", 2 + i / 30, 8 + (i % 30) / 6, (i % 6) * 10),
                      i % 3 == 0 ? "S" : "E", i % 3 == 0 ? "-2" : "1.5");
        // Equal to what the movements add up to, 100 + 60 x 1.5 - 30 x 2 = 130, so this product
        // shows no difference.
        ExecutarFora(
            "insert into produtos_estoque (acodempresa, acodproduto, setor_id, nestoqatual, nestoqreserv, "
            "nestoqbloq) values ('01', 'P2', 1, 130, 0, 0)");
    }

protected:
    // The quantity is SQL text and carries its own sign, which has to agree with the type. A sale
    // price of "0" marks an entry whose price is still to be set; the default of 10 keeps the
    // other movements out of that case.
    static void Movimento(const std::string& produto, int setor, const std::string& quando, const char* tipo,
                          const char* qtde, const char* precoVenda = "10") {
        ExecutarFora(
            rtl::Format("insert into movestoq (dimplantacao, acodempresa, acodproduto, nqtdemov, "
                        "aobservacao, acodusuario, atipomov, setor_id, preco_venda) values ('%s', '01', "
                        "'%s', %s, 'mov %s', 7, '%s', %d, %s)",
                        quando, produto, qtde, tipo, tipo, setor, precoVenda));
    }
    void SetUp() override {
        ui::test::EnsureApplication();
        Config = std::make_unique<brevanto::TConfig>(BancoPadrao(), TransacaoPadrao());
        Config->Carregar();
        // This date is both the end of a period left open and the "today" that decides whether the
        // comparison is printed.
        rtl::SetClock([] { return rtl::EncodeDateTime(2026, 2, 20, 14, 0, 0, 0); });
    }
    void TearDown() override {
        rtl::SetClock({});
        Config.reset();
        PessoasTest::TearDown();
    }
    // Collects the texts in page order. Pages count from 1, so 0 is free to mean all of them.
    static std::vector<std::string> Textos(const report::TPageModel& m, const std::string& banda,
                                           const std::string& controle, int pagina = 0) {
        std::vector<std::string> r;
        for (int p = 1; p <= m.PageCount(); ++p)
            if (pagina == 0 || p == pagina)
                for (const auto* i : m.ItemsOf(p, banda, controle)) r.push_back(i->Text);
        return r;
    }
    using V = std::vector<std::string>;
};

TEST_F(AuditoriaTest, SinceImplantationTwoSectorsWithTotalsAndComparison) {
    // With both dates null and the last argument true the period runs from the product's first
    // movement, 01/01/26, to the clock's day, 20/02/26.
    auto r = TqrAuditoria::Criar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), rtl::Variant::Null(),
                                 rtl::Variant::Null(), "P1", "01", true);
    auto m = r->Prepare();
    ASSERT_EQ(m->PageCount(), 1);
    EXPECT_EQ(Textos(*m, "ChildBand1", "qrlPeriodo"), V{"Período de 01/01/26 a 20/02/26"});
    EXPECT_EQ(Textos(*m, "QRBand1", "qrlTitulo"), V{"AUDITORIA DO ESTOQUE (ANALITICO)"});
    // The sectors come in the order of their ids; by name DEPOSITO would be first.
    EXPECT_EQ(Textos(*m, "qrgSetor", "qrdbNomeSetor"), (V{"LOJA", "DEPOSITO"}));
    EXPECT_EQ(Textos(*m, "qrgSetor", "qrlEstoqInicial"), (V{"0UN", "0UN"}));
    // The running balance starts again with each sector: 10, 13, 10 for the first and 4, 3 for the
    // second.
    EXPECT_EQ(Textos(*m, "qrbDetail", "qrdbSaldo"), (V{"10", "13", "10", "4", "3"}));
    EXPECT_EQ(Textos(*m, "qrbDetail", "qrdbEntrada"), (V{"10", "3", "0", "4", "0"}));
    // Exits print as positive numbers in a column of their own, though they are stored as
    // negative.
    EXPECT_EQ(Textos(*m, "qrbDetail", "qrdbSaida"), (V{"0", "0", "3", "0", "1"}));
    EXPECT_EQ(Textos(*m, "qrbDetail", "qrdbUsuario"), (V{"MARIA", "MARIA", "MARIA", "MARIA", "MARIA"}));
    EXPECT_EQ(Textos(*m, "qrbDetail", "qrdbData").front(), "01/01/2026 08:00:00");
    EXPECT_EQ(Textos(*m, "qrbSumario", "qrlTotalEntradas"), (V{"13 UN", "4 UN"}));
    EXPECT_EQ(Textos(*m, "qrbSumario", "qrlTotalSaidas"), (V{"3 UN", "1 UN"}));
    EXPECT_EQ(Textos(*m, "qrbSumario", "qrlTotalEsperado"), (V{"10 UN", "3 UN"}));
    EXPECT_EQ(Textos(*m, "qrbComparativo", "qrlEsperado"), (V{"10 UN", "3 UN"}));
    EXPECT_EQ(Textos(*m, "qrbComparativo", "qrlAtual"), (V{"8 UN", "3 UN"}));
    EXPECT_EQ(Textos(*m, "qrbComparativo", "qrlReservado"), (V{"1 UN", "0 UN"}));
    // The difference is expected less current less reserved: 10 - 8 - 1 = 1 in the store and 3 - 3
    // - 0 = 0 in the warehouse.
    EXPECT_EQ(Textos(*m, "qrbComparativo", "qrlDiferenca"), (V{"1 UN", "0 UN"}));

    // The entry whose price is still to be marked prints in red, the others black.
    std::vector<report::TColor> cores;
    for (const auto* i : m->ItemsOf(1, "qrbDetail", "qrdbSaldo")) cores.push_back(i->Font.Color);
    const report::TColor vermelho = report::RGB(255, 0, 0);
    EXPECT_EQ(cores, (std::vector<report::TColor>{report::clBlack, vermelho, report::clBlack, report::clBlack,
                                                  report::clBlack}));
    r->FinalizarTransacaoRO();
}

TEST_F(AuditoriaTest, PeriodEndingYesterdayHasNoComparisonAndStartCarriesTheBalance) {
    // The start carries a time of 17:00, yet the entry made at 09:00 that day still belongs to the
    // period: the opening balance is 10 and not 13. The time of day of the start is thus ignored.
    auto r = TqrAuditoria::Criar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()),
                                 rtl::Variant::FromDate(rtl::EncodeDateTime(2026, 2, 1, 17, 0, 0, 0)),
                                 rtl::Variant::FromDate(rtl::EncodeDate(2026, 2, 19)), "P1", "01", false);
    // The current stock can be compared just with a balance that reaches today. This period ends
    // on the 19th and the clock says the 20th, so the band is off as soon as the report is
    // created.
    EXPECT_FALSE(r->qrbComparativo.Enabled);
    auto m = r->Prepare();
    EXPECT_EQ(Textos(*m, "ChildBand1", "qrlPeriodo"), V{"Período de 01/02/26 a 19/02/26"});
    EXPECT_EQ(Textos(*m, "qrgSetor", "qrlEstoqInicial"), (V{"10UN", "4UN"}));
    // The balance carried in still counts towards the expected total: 10 + 3 - 3 = 10, and 4 - 1 =
    // 3.
    EXPECT_EQ(Textos(*m, "qrbSumario", "qrlTotalEsperado"), (V{"10 UN", "3 UN"}));
    EXPECT_TRUE(Textos(*m, "qrbComparativo", "qrlDiferenca").empty());
    r->FinalizarTransacaoRO();
}

TEST_F(AuditoriaTest, SectorOverTwoPagesRepeatsItsHeadingWithThatPagesPreviousQuantity) {
    auto r = TqrAuditoria::Criar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), rtl::Variant::Null(),
                                 rtl::Variant::Null(), "P2", "01", true);
    auto m = r->Prepare();
    // The checks below read page 2, so the test stops here if everything fitted on one page.
    ASSERT_GE(m->PageCount(), 2);
    const V saldos1 = Textos(*m, "qrbDetail", "qrdbSaldo", 1);
    const V anteriores2 = Textos(*m, "qrgSetor", "qrlEstoqInicial", 2);
    ASSERT_EQ(anteriores2.size(), 1u);
    // The heading of page 2 shows the balance after page 1's last movement.
    EXPECT_EQ(anteriores2.front(), saldos1.back() + "UN");
    const V saldos = Textos(*m, "qrbDetail", "qrdbSaldo");
    // The implantation and the 90 movements of the loop, one line each.
    ASSERT_EQ(saldos.size(), 91u);
    // 60 entries of 1,5 and 30 exits of 2 after the implantation of 100.
    EXPECT_EQ(saldos.back(), "130");
    // The implantation counts as an entry: 100 + 90 = 190, and 190 - 60 gives the 130 expected.
    EXPECT_EQ(Textos(*m, "qrbSumario", "qrlTotalEntradas"), V{"190 UN"});
    EXPECT_EQ(Textos(*m, "qrbSumario", "qrlTotalSaidas"), V{"60 UN"});
    EXPECT_EQ(Textos(*m, "qrbSumario", "qrlTotalEsperado"), V{"130 UN"});
    EXPECT_EQ(Textos(*m, "qrbComparativo", "qrlDiferenca"), V{"0 UN"});
    // A second run gives the same pages.
    auto m2 = r->Prepare();
    // The totals must start from zero on each run; if they carried over, this would read 380.
    EXPECT_EQ(Textos(*m2, "qrbSumario", "qrlTotalEntradas"), V{"190 UN"});
    r->FinalizarTransacaoRO();
}

TEST_F(AuditoriaTest, BlankProductIsRefusedAndUnknownProductPrintsNothing) {
    try {
        // Blanks alone count as no product, and the refusal comes from Criar, before there is a
        // report to prepare.
        TqrAuditoria::Criar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), rtl::Variant::Null(),
                            rtl::Variant::Null(), "  ", "01", true);
        FAIL() << "sem erro";
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(), "O código do produto não foi informado.");
    }
    auto r = TqrAuditoria::Criar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), rtl::Variant::Null(),
                                 rtl::Variant::Null(), "NADA", "01", true);
    // An unknown product is not an error: the report is created and has no pages.
    EXPECT_EQ(r->Prepare()->PageCount(), 0);
    r->FinalizarTransacaoRO();
}

TEST(AuditoriaQuantidade, MaskAndUnit) {
    // Thousands take a point and decimals a comma, with at most three places and no trailing
    // zeros, so 0.1234 becomes 0,123. The last argument puts a space before the unit, and the
    // space stays even when the unit is empty.
    EXPECT_EQ(TqrAuditoria::Quantidade(1234.5, "KG", false), "1.234,5KG");
    EXPECT_EQ(TqrAuditoria::Quantidade(0.1234, "UN", true), "0,123 UN");
    EXPECT_EQ(TqrAuditoria::Quantidade(-2, "", true), "-2 ");
}

// Printed directly (no preview): on the station's report printer, with the
// engine's progress window while it prints.
TEST_F(AuditoriaTest, DirectPrintGoesToTheReportPrinterWithTheProgressWindow) {
    devices::SetPrinterSystem(nullptr);  // the machine's CUPS destinations
    testsupport::FakeCupsQueue fila;
    brevanto::teste::PastaTemp pasta;
    // Saved before UsarConfigLocal replaces it, so that it can be put back.
    const std::string anterior = brevanto::ArquivoConfigLocal;
    brevanto::teste::UsarConfigLocal(pasta, "[ImpressoraRelatorios]\nNome_Imp_Padrao=" + fila.Name() + "\n");
    // A destructor does the restoring because a failed ASSERT leaves the test early. Being
    // declared after pasta, it runs first and releases the settings while their folder is still
    // there.
    struct Restaurar {
        std::string arquivo;
        ~Restaurar() {
            brevanto::LiberarLocalConfig();
            brevanto::ArquivoConfigLocal = arquivo;
        }
    } restaurar{anterior};
    auto janelas = [] {
        std::vector<std::string> r;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "QRProgress" && w->isVisible()) r.push_back(w->windowTitle().toStdString());
        return r;
    };
    // Events first run once the printing has begun: the window is up then.
    std::vector<std::string> durante;
    // The timer fires when events are next processed, which first happens inside Executar, so the
    // windows are listed in the middle of the printing. Asking after the call would find the
    // window already gone.
    QTimer::singleShot(0, [&] { durante = janelas(); });
    TqrAuditoria::Executar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), rtl::Variant::Null(),
                           rtl::Variant::Null(), "P1", "01", true, false);
    EXPECT_EQ(durante.size(), 1u);
    EXPECT_TRUE(janelas().empty()) << "the window goes when printing ends";
    const auto job = fila.NextJob();
    ASSERT_TRUE(job.has_value());
    // The job that reached the queue is a PDF, recognised by its opening bytes.
    EXPECT_EQ(job->substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace roderad
