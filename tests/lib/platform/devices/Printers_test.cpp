/*
 * Tests the shared printer object and the pass-through functions without a device. A fake printer
 * system is installed before each test and records the jobs started on it, so a test drives
 * Printer() and then inspects the printer name, title, bytes and outcome of the job. Because
 * Printer() is state shared by the whole process, the fixture clears the selection and puts the
 * previous system back afterwards. The last test goes to CUPS itself.
 */
#include "devices/Printers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/Passthru.h"
#include "rtl/Exceptions.h"

namespace {

using namespace devices;

// Records the jobs and the bytes written to them.
struct SistemaFalso : IPrinterSystem {
    // Kept apart from Job so that the record can still be inspected after the printer has released
    // the job.
    struct Trabalho {
        std::string impressora, titulo, bytes;
        int escritas = 0;
        bool concluido = false, cancelado = false;
    };
    struct Job : IRawPrintJob {
        // Not owned. The fake holds its records through unique_ptr, so this address stays valid
        // when the vector grows.
        Trabalho* t;
        explicit Job(Trabalho* trabalho) : t(trabalho) {}
        void Write(std::string_view b) override {
            t->bytes.append(b);
            // Counts calls, not bytes, so an empty write shows up here too.
            ++t->escritas;
        }
        void Finish() override { t->concluido = true; }
        void Cancel() noexcept override { t->cancelado = true; }
    };
    std::vector<std::string> nomes{"A", "B"};
    std::string padrao = "B";
    std::vector<std::unique_ptr<Trabalho>> trabalhos;
    std::vector<std::string> PrinterNames() override { return nomes; }
    std::string DefaultPrinter() override { return padrao; }
    std::unique_ptr<IRawPrintJob> StartRawJob(const std::string& p, const std::string& titulo) override {
        trabalhos.push_back(std::make_unique<Trabalho>());
        trabalhos.back()->impressora = p;
        trabalhos.back()->titulo = titulo;
        return std::make_unique<Job>(trabalhos.back().get());
    }
};

class PrintersTest : public ::testing::Test {
protected:
    void SetUp() override {
        sistema_ = std::make_shared<SistemaFalso>();
        anterior_ = SetPrinterSystem(sistema_);
        Printer().SetPrinterIndex(-1);
    }
    // The order matters: choosing a printer raises while a job is open, and a failed assertion may
    // leave one open, so Abort comes first. The selection is cleared before the previous system
    // returns.
    void TearDown() override {
        Printer().Abort();
        Printer().SetPrinterIndex(-1);
        SetPrinterSystem(anterior_);
    }
    std::shared_ptr<SistemaFalso> sistema_;
    std::shared_ptr<IPrinterSystem> anterior_;
};

TEST_F(PrintersTest, ChoosingAPrinterByPosition) {
    TPrinter& p = Printer();
    EXPECT_EQ(p.Printers(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(p.PrinterIndex(), -1);
    EXPECT_EQ(p.PrinterName(), "B");  // the default printer
    p.SetPrinterIndex(0);
    EXPECT_EQ(p.PrinterIndex(), 0);
    EXPECT_EQ(p.PrinterName(), "A");
    try {
        // With two printers the valid positions are 0 and 1, so 2 is the first one refused. The
        // refusal must leave "A" selected.
        p.SetPrinterIndex(2);
        FAIL();
    } catch (const EPrinter& e) {
        EXPECT_STREQ(e.what(), "Índice de impressora fora do intervalo");
    }
    EXPECT_EQ(p.PrinterName(), "A");
}

TEST_F(PrintersTest, ChoosingAPrinterByName) {
    TPrinter& p = Printer();
    EXPECT_TRUE(p.SelectPrinter("A"));
    EXPECT_EQ(p.SelectedPrinter(), "A");
    // Another station's queue added before it: the choice still names "A".
    sistema_->nomes.insert(sistema_->nomes.begin(), "C");
    // The list is now C, A, B, so the position of "A" moved from 0 to 1: the index follows the
    // name.
    EXPECT_EQ(p.PrinterIndex(), 1);
    EXPECT_EQ(p.PrinterName(), "A");
    EXPECT_FALSE(p.SelectPrinter("Z"));
    EXPECT_EQ(p.PrinterName(), "A");
    // An empty name drops the choice and brings back the default printer, "B".
    EXPECT_TRUE(p.SelectPrinter(""));
    EXPECT_EQ(p.SelectedPrinter(), "");
    EXPECT_EQ(p.PrinterName(), "B");
    p.BeginDoc();
    EXPECT_THROW(p.SelectPrinter("A"), EPrinter);
    p.Abort();
}

TEST_F(PrintersTest, ARawJobReceivesThePassThroughBytesUnchanged) {
    TPrinter& p = Printer();
    p.SetPrinterIndex(0);
    p.Title = "relatorio";
    p.BeginDoc();
    EXPECT_THROW(p.BeginDoc(), EPrinter);
    EXPECT_THROW(p.SetPrinterIndex(1), EPrinter);
    ReiniciarPassthru(0);
    // The explicit length is needed because of the embedded NUL; without it the string would stop
    // after two bytes.
    const std::string bytes("\x1b@\0\xff linha\r\n", 11);
    EnviarPassthru(bytes);
    EnviarPassthru("");
    p.EndDoc();
    ASSERT_EQ(sistema_->trabalhos.size(), 1u);
    const auto& t = *sistema_->trabalhos[0];
    EXPECT_EQ(t.impressora, "A");
    EXPECT_EQ(t.titulo, "relatorio");
    EXPECT_EQ(t.bytes, bytes);
    // Matches the two EnviarPassthru calls, the empty one included, although that one adds nothing
    // to the bytes.
    EXPECT_EQ(t.escritas, 2);
    EXPECT_TRUE(t.concluido);
    EXPECT_FALSE(p.Printing());
}

TEST_F(PrintersTest, PassThroughTakesAtMost255Bytes) {
    Printer().BeginDoc();
    EXPECT_NO_THROW(EnviarPassthru(std::string(255, 'x')));
    try {
        EnviarPassthru(std::string(256, 'x'));
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "A string passada é maior que o tamanho máximo permitido");
    }
    Printer().Abort();
    ASSERT_EQ(sistema_->trabalhos.size(), 1u);
    // The 256-byte string is refused whole, not cut to fit, so only the first 255 bytes are
    // recorded.
    EXPECT_EQ(sistema_->trabalhos[0]->bytes.size(), 255u);
    EXPECT_TRUE(sistema_->trabalhos[0]->cancelado);
}

TEST_F(PrintersTest, WithoutAJobNothingCanBeSent) {
    try {
        EnviarPassthru("x");
        FAIL();
    } catch (const EPrinter& e) {
        EXPECT_STREQ(e.what(), "A impressora não está imprimindo");
    }
    EXPECT_THROW(Printer().EndDoc(), EPrinter);
    // With no printer selected and no default either, BeginDoc has nowhere to send the job and
    // must raise.
    sistema_->padrao.clear();
    try {
        Printer().BeginDoc();
        FAIL();
    } catch (const EPrinter& e) {
        EXPECT_STREQ(e.what(), "Não há nenhuma impressora padrão selecionada");
    }
}

// Uses no fixture, since the fake would accept an unknown name; the error must come from starting
// the job, before any write.
TEST(CupsPrinterSystem, AJobOnAPrinterThatDoesNotExistFails) {
    auto cups = CupsPrinterSystem();
    EXPECT_THROW(cups->StartRawJob("impressora_que_nao_existe_roderad", "teste"), EPrinter);
}

}  // namespace
