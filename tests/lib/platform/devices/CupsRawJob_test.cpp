// Raw jobs through the machine's CUPS scheduler into a queue served by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

}  // namespace
