/*
 * Checks how a print model is chosen and how its print loop runs, without a real printer. The
 * factories are asked for models by number, and the types or error texts are compared. The loop is
 * watched through a model that writes down each step, while a fake printer system decides how long
 * the machine seems to have no printer. That fake is installed globally for each test and the
 * former one is put back afterwards. The last test compares the bytes that set up a dot matrix
 * printer.
 */
#include "roderad/documentos/uImpressorRoderad.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/Printers.h"
#include "roderad/documentos/uModelosBobinaTermica.h"
#include "roderad/documentos/uModelosImpressaoPedido.h"
#include "rtl/Exceptions.h"
#include "support/roderad/ContextoTeste.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

namespace roderad {
namespace {

// The surroundings the running program's models get.
TAmbienteImpressaoPedido DoPrograma() { return TAmbienteImpressaoPedido::Padrao(teste::ContextoDoTeste()); }

// Printers that appear after a given number of listings.
struct Impressoras : devices::IPrinterSystem {
    // Counts the calls to PrinterNames; DefaultPrinter reads this count but does not raise it.
    int listagens = 0;
    // Number of first listings that come back empty. With 1, the first listing finds nothing and
    // the second finds "Laser"; with 0, the printer is there from the first listing.
    int vaziasAte = 0;
    std::vector<std::string> PrinterNames() override {
        ++listagens;
        return listagens <= vaziasAte ? std::vector<std::string>{} : std::vector<std::string>{"Laser"};
    }
    // Follows the latest listing, so the default printer and the list agree once PrinterNames has
    // been called.
    std::string DefaultPrinter() override { return listagens <= vaziasAte ? "" : "Laser"; }
    // Throwing makes a test fail loudly if a model tries to send raw data, which these tests do
    // not expect.
    std::unique_ptr<devices::IRawPrintJob> StartRawJob(const std::string&, const std::string&) override {
        throw devices::EPrinter("sem trabalhos brutos");
    }
};

// A model that records the steps of the print loop.
class ModeloRegistrado : public TCustomImpressorRoderad {
public:
    // The steps go to a vector owned by the test, which must be declared before the model so that
    // it outlives it. falhar makes the document step throw, and pdf makes the model say that its
    // output does not go to a system printer.
    explicit ModeloRegistrado(std::vector<std::string>& passos, bool falhar = false, bool pdf = false)
        : TCustomImpressorRoderad(nullptr, TAmbienteImpressaoPedido{}), passos_(passos), falhar_(falhar), pdf_(pdf) {}
    void ObterTamanhoRodape(int& a, int& l) override { a = l = 0; }

protected:
    void IniciarImpressao() override { passos_.push_back("Iniciar"); }
    void PrepararImpressao() override { passos_.push_back("Preparar"); }
    void ImprimirDocumento(bool v, bool g, const std::string& a) override {
        // The two flags become letters or dashes: true, false and "x.pdf" are recorded as
        // "Documento v- x.pdf". The step is noted before the throw, so a failed attempt shows in
        // the list as well.
        passos_.push_back(std::string("Documento ") + (v ? "v" : "-") + (g ? "g" : "-") + " " + a);
        if (falhar_) throw rtl::Exception("falha no modelo");
    }
    void RestaurarImpressora() override { passos_.push_back("Restaurar"); }
    void FinalizarImpressao() override { passos_.push_back("Finalizar"); }
    void CancelarImpressao() override { passos_.push_back("Cancelar"); }
    // This answer decides whether the loop looks for an installed printer before it starts.
    bool SaidaEmImpressoraDoSistema(bool, bool) override { return !pdf_; }

private:
    std::vector<std::string>& passos_;
    bool falhar_, pdf_;
};

class ImpressorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        impressoras_ = std::make_shared<Impressoras>();
        // SetPrinterSystem hands back the system it replaces, which TearDown needs to restore. The
        // fixture keeps its own pointer to the fake so that a test can set vaziasAte after
        // installation.
        anterior_ = devices::SetPrinterSystem(impressoras_);
    }
    void TearDown() override { devices::SetPrinterSystem(anterior_); }
    std::shared_ptr<Impressoras> impressoras_;
    std::shared_ptr<devices::IPrinterSystem> anterior_;
};

TEST_F(ImpressorTest, FactoriesChooseTheModelByNumberAndRefuseTheRest) {
    // Each row pairs a factory with the numbers it accepts and the exact message it gives for the
    // others.
    struct Caso {
        const char* nome;
        std::function<std::unique_ptr<TCustomImpressorRoderad>(int)> criar;
        std::vector<int> aceitos;
        const char* erro;
    } casos[] = {
        {"DAV",
         [](int n) { return TImpressorDAVPedidoFactory::CriarImpressor(DoPrograma(), n, nullptr); },
         {0, 1, 2},
         "Modelo de DAV não suportado"},
        {"pré-venda",
         [](int n) { return TImpressorPreVendaFactory::CriarImpressor(DoPrograma(), n, nullptr); },
         {0, 1, 2},
         "Modelo de pré-venda não suportado"},
        {"orçamento",
         [](int n) { return TImpressorDAVOrcamentoFactory::CriarImpressor(DoPrograma(), n, nullptr); },
         {0, 2, 3, 5, 6},
         "Modelo de Orçamento não suportado"},
        {"OS",
         [](int n) { return TImpressorDAVOSFactory::CriarImpressor(DoPrograma(), n, nullptr); },
         {0},
         "Modelo de ordem de serviço não suportado"},
    };
    for (const auto& c : casos) {
        // The range goes past both ends and through the gaps: for the quotation factory, 1 and 4
        // lie between accepted numbers and must be refused just like -1 and 7.
        for (int n = -1; n <= 7; ++n) {
            SCOPED_TRACE(std::string(c.nome) + " " + std::to_string(n));
            const bool aceito = std::find(c.aceitos.begin(), c.aceitos.end(), n) != c.aceitos.end();
            if (aceito) {
                EXPECT_NE(c.criar(n), nullptr);
            } else {
                // The exception is caught by hand because its message is compared too. Reaching
                // the line after the call means that a number outside the list was accepted.
                try {
                    c.criar(n);
                    ADD_FAILURE() << "aceitou";
                } catch (const rtl::Exception& e) {
                    EXPECT_STREQ(e.what(), c.erro);
                }
            }
        }
    }
}

// The temporary owner returned by the factory lives until the end of the full expression, so the
// raw pointer may be cast and compared here but not kept. The cast would also accept a class
// derived from the one named.
TEST_F(ImpressorTest, FactoriesMakeTheModelsOfTheTable) {
    EXPECT_NE(dynamic_cast<TModeloImpressaoPedidoPadrao*>(
                  TImpressorDAVPedidoFactory::CriarImpressor(DoPrograma(), 0, nullptr).get()),
              nullptr);
    EXPECT_NE(
        dynamic_cast<TModeloDAVPedidoA5*>(TImpressorDAVPedidoFactory::CriarImpressor(DoPrograma(), 1, nullptr).get()),
        nullptr);
    EXPECT_NE(dynamic_cast<TModeloDAVBobinaTermica*>(
                  TImpressorDAVPedidoFactory::CriarImpressor(DoPrograma(), 2, nullptr).get()),
              nullptr);
    EXPECT_NE(
        dynamic_cast<TModeloPreVendaPadrao*>(TImpressorPreVendaFactory::CriarImpressor(DoPrograma(), 0, nullptr).get()),
        nullptr);
    EXPECT_NE(
        dynamic_cast<TModeloPreVendaA5*>(TImpressorPreVendaFactory::CriarImpressor(DoPrograma(), 1, nullptr).get()),
        nullptr);
    EXPECT_NE(dynamic_cast<TModeloPreVendaBobinaTermica*>(
                  TImpressorPreVendaFactory::CriarImpressor(DoPrograma(), 2, nullptr).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TModeloDAVOrcamentoPadrao*>(
                  TImpressorDAVOrcamentoFactory::CriarImpressor(DoPrograma(), 0, nullptr).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TModeloDAVOrcamentoA5*>(
                  TImpressorDAVOrcamentoFactory::CriarImpressor(DoPrograma(), 2, nullptr).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TModeloDAVOrcamentoPelmar*>(
                  TImpressorDAVOrcamentoFactory::CriarImpressor(DoPrograma(), 3, nullptr).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TModeloDAVOrcamentoMarevista*>(
                  TImpressorDAVOrcamentoFactory::CriarImpressor(DoPrograma(), 5, nullptr).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TModeloDAVOrcamentoBobinaTermica*>(
                  TImpressorDAVOrcamentoFactory::CriarImpressor(DoPrograma(), 6, nullptr).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TModeloDAVOSA5*>(TImpressorDAVOSFactory::CriarImpressor(DoPrograma(), 0, nullptr).get()),
              nullptr);
}

TEST_F(ImpressorTest, PrintLoopRunsTheStepsInOrder) {
    std::vector<std::string> passos;
    ModeloRegistrado m(passos);
    // The flags and the file name given to Imprimir have to reach the document step unchanged.
    m.Imprimir(true, false, "x.pdf");
    EXPECT_EQ(passos,
              (std::vector<std::string>{"Iniciar", "Preparar", "Documento v- x.pdf", "Restaurar", "Finalizar"}));
}

TEST_F(ImpressorTest, AnErrorInTheModelCancelsOnceAndReachesTheCaller) {
    std::vector<std::string> passos;
    ModeloRegistrado m(passos, true);
    EXPECT_THROW(m.Imprimir(false, false, ""), rtl::Exception);
    // After the failure the loop goes straight to Cancelar: neither Restaurar nor Finalizar may
    // run, and the exception still has to leave Imprimir.
    EXPECT_EQ(passos, (std::vector<std::string>{"Iniciar", "Preparar", "Documento -- ", "Cancelar"}));
}

TEST_F(ImpressorTest, NoPrinterAnsweredYesAfterInstallingOnePrintsOnce) {
    // The first listing is empty and leads to the question; after the answer yes, the second
    // listing finds "Laser" and printing goes on.
    impressoras_->vaziasAte = 1;
    ui::test::ScriptedDialogs dialogos;
    dialogos.ExpectQuestion("Erro de impressão", "Não há nenhuma impressora instalada. Deseja tentar novamente?",
                            ui::mrYes);
    std::vector<std::string> passos;
    ModeloRegistrado m(passos);
    m.Imprimir(false, false, "");
    // The retry must not repeat the document. The text searched for ends in a space because the
    // file name is empty.
    EXPECT_EQ(std::count(passos.begin(), passos.end(), "Documento -- "), 1);
}

TEST_F(ImpressorTest, NoPrinterAnsweredNoEndsSilentlyWithoutPrinting) {
    // Far more empty listings than the test needs, so no printer turns up while it runs.
    impressoras_->vaziasAte = 100;
    ui::test::ScriptedDialogs dialogos;
    dialogos.ExpectQuestion("Erro de impressão", "Não há nenhuma impressora instalada. Deseja tentar novamente?",
                            ui::mrNo);
    std::vector<std::string> passos;
    ModeloRegistrado m(passos);
    // Refusing ends in EAbort, the exception type for a silent stop. The printer check comes
    // before the first step, so no step is recorded, not even Cancelar.
    EXPECT_THROW(m.Imprimir(false, false, ""), rtl::EAbort);
    EXPECT_TRUE(passos.empty());
}

TEST_F(ImpressorTest, NoPrinterIsNoQuestionForAPdf) {
    impressoras_->vaziasAte = 100;
    ui::test::ScriptedDialogs dialogos;  // any prompt fails the test
    std::vector<std::string> passos;
    ModeloRegistrado m(passos, false, true);
    m.Imprimir(false, true, "a.pdf");
    // The five steps are the full successful loop, so the lack of a printer neither stopped nor
    // shortened it.
    EXPECT_EQ(passos.size(), 5u);
}

TEST_F(ImpressorTest, DotMatrixSetUpBytes) {
    using I = TCustomImpressorRoderad;
    // With the first argument true the result is empty, whatever the other arguments ask for.
    EXPECT_EQ(I::BytesInicializarMatricial(true, true, true, 66, true), "");
    // With 0 as the fourth argument, the three-byte ending seen in the next case is left out.
    EXPECT_EQ(I::BytesInicializarMatricial(false, false, false, 0, false),
              std::string("\x1B\x40\x1B\x32\x1B\x4F\x1B\x50\x12", 9));
    // The length is given because the sequence contains a zero byte, at which a plain C string
    // would end after four bytes. The last byte, hexadecimal 42, is the 66 passed in the call.
    EXPECT_EQ(I::BytesInicializarMatricial(false, true, true, 66, true),
              std::string("\x1B\x40\x1B\x78\x00\x1B\x30\x1B\x4F\x1B\x50\x0F\x1B\x43\x42", 15));
}

}  // namespace
}  // namespace roderad
