// Raw jobs through the machine's CUPS scheduler into a queue served by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "devices/PrinterState.h"
#include "devices/Printers.h"
#include "support/devices/FakeCupsQueue.h"

namespace {

using namespace devices;

TEST(CupsRawJob, BytesReachTheDeviceUnchanged) {
    testsupport::FakeCupsQueue fila;
    const auto nomes = CupsPrinterSystem()->PrinterNames();
    EXPECT_NE(std::find(nomes.begin(), nomes.end(), fila.Name()), nomes.end());

    std::string bytes = "\x1b@linha\r\n";
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    auto job = CupsPrinterSystem()->StartRawJob(fila.Name(), "teste");
    job->Write(bytes.substr(0, 100));
    job->Write(bytes.substr(100));
    job->Finish();
    const auto recebido = fila.NextJob();
    ASSERT_TRUE(recebido.has_value());
    EXPECT_EQ(*recebido, bytes);
}

TEST(CupsRawJob, AQueueRefusingJobsRaisesEPrinterNamingIt) {
    testsupport::FakeCupsQueue fila;
    fila.Reject();
    try {
        auto job = CupsPrinterSystem()->StartRawJob(fila.Name(), "teste");
        FAIL() << "no error";
    } catch (const EPrinter& e) {
        EXPECT_NE(std::string(e.what()).find(fila.Name()), std::string::npos) << e.what();
    }
}

// A queue that writes PDF files would turn printer text into an empty page:
// the job is refused before anything is sent, with a sentence naming the
// queue, and its device gets nothing; the program's printer object reports
// the same and is left without a job.
TEST(CupsRawJob, AQueueWritingPdfFilesRefusesRawText) {
    testsupport::FakeCupsQueue fila(testsupport::FakeCupsQueue::Driver::PdfWriter);
    const std::string esperado = "A impressora " + fila.Name() +
                                 " grava arquivos PDF e não imprime o texto de impressora matricial ou de bobina "
                                 "enviado a ela. Escolha outra impressora ou um modelo de impressão em página.";
    EXPECT_EQ(MotivoFilaSemTextoBruto(fila.Name()), esperado);
    try {
        auto job = CupsPrinterSystem()->StartRawJob(fila.Name(), "teste");
        FAIL() << "no error";
    } catch (const EPrinter& e) {
        EXPECT_EQ(std::string(e.what()), esperado);
    }

    const auto anterior = SetPrinterSystem(CupsPrinterSystem());
    // Other test processes add and remove queues of their own meanwhile, so a
    // position read from the list may name another queue, or none, when it
    // is set: it is read again until it names this one.
    bool escolhida = false;
    for (int tentativa = 0; tentativa < 20 && !escolhida; ++tentativa) {
        const auto nomes = Printer().Printers();
        const auto it = std::find(nomes.begin(), nomes.end(), fila.Name());
        ASSERT_NE(it, nomes.end());
        try {
            Printer().SetPrinterIndex(static_cast<int>(it - nomes.begin()));
            escolhida = Printer().PrinterName() == fila.Name();
        } catch (const EPrinter&) {
        }
    }
    ASSERT_TRUE(escolhida);
    EXPECT_THROW(Printer().BeginDoc(), EPrinter);
    EXPECT_FALSE(Printer().Printing());
    Printer().SetPrinterIndex(-1);
    SetPrinterSystem(anterior);
    EXPECT_FALSE(fila.NextJob(std::chrono::seconds(2)).has_value()) << "nothing reached the device";
}

// A raw queue, and a name no queue has, give no reason to refuse raw text.
TEST(CupsRawJob, RawQueuesTakeRawText) {
    testsupport::FakeCupsQueue fila;
    EXPECT_EQ(MotivoFilaSemTextoBruto(fila.Name()), "");
    EXPECT_EQ(MotivoFilaSemTextoBruto(fila.Name() + "_inexistente"), "");
}

}  // namespace
