// The print entry: settings bundle -> device and model -> bytes, end to end.
#include "roderad/impressoras/uPosPrinterModelos.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "brevanto/uLocalConfig.h"
#include "devices/OutputFile.h"
#include "devices/Printers.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "roderad/impressoras/uPrintingDevice.h"
#include "support/devices/FakeCupsQueue.h"
#include "support/roderad/PosPrinterTestSupport.h"

namespace {

using namespace roderad;
using roderad::test::H;
using roderad::test::Hex;

using roderad::test::LerArquivo;

// The tests build a settings bundle, print through the one entry function and look at what reached
// the device. That device is a file in a temporary folder, a pseudo-terminal or a fake print
// queue.
class ImprimirTexto : public ::testing::Test {
protected:
    // Short waits and, when given, the station settings that map serial ports.
    static TAmbienteDispositivo Curtas(const brevanto::TLocalConfig* portas = nullptr) {
        // The port map is a plain pointer to the caller's object, which must live through the
        // print call. It is null for tests that need no serial port.
        TAmbienteDispositivo a;
        a.portasSeriais = portas;
        a.esperas = {0, 300, 0};
        return a;
    }

    std::shared_ptr<core::IConfiguration> Arquivo(const std::string& modelo) {
        auto c = core::TConfiguration::Create();
        c->SetString("device.type", "FILE");
        c->SetString("device.file.filename", arquivo_);
        // An empty name leaves the key out of the bundle instead of storing an empty text, which
        // is how the default model is reached.
        if (!modelo.empty()) c->SetString("printer.escpos.model", modelo);
        return c;
    }
    // The file is free again: the device was closed.
    bool ArquivoLivre() {
        // Opening the file again fails while someone else holds it. Any other exception passes
        // through and fails the test.
        devices::TOutputFile f;
        try {
            f.Open(arquivo_);
            return true;
        } catch (const devices::EFOpenError&) {
            return false;
        }
    }

    QTemporaryDir dir_;
    std::string arquivo_ = dir_.filePath("cupom.prn").toStdString();
};

TEST_F(ImprimirTexto, EachModelEndToEndToAFile) {
    // Each expected text is the model's start-up bytes, centring, "Olá" with á as the Windows-1252
    // byte E1, bold on, x, bold off. Elgin switches bold with 1B 45 31 and 1B 45 30, Daruma with
    // 1B 45 and 1B 46. The names come in mixed case because the lookup ignores case.
    const struct {
        const char* modelo;
        std::string esperado;
    } casos[] = {
        {"Elgin", H("1B 40 1B 61 31") + "Ol" + H("E1 1B 45 31") + "x" + H("1B 45 30")},
        {"daruma", H("1B 40 1B 6A 31") + "Ol" + H("E1 1B 45") + "x" + H("1B 46")},
        {"BEMATECH", H("1D F9 20 00 1B 40 1B 61 31") + "Ol" + H("E1 1B 45") + "x" + H("1B 46")},
        {"Nitere", H("1B 40 1B 61 31") + "Ol" + H("E1 1B 45 31") + "x" + H("1B 45 30")},
        {"", H("1B 40 1B 6A 31") + "Ol" + H("E1 1B 45") + "x" + H("1B 46")},  // DARUMA by default
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        // Jobs are appended to an existing file, so the output of the previous case has to go
        // first.
        std::remove(arquivo_.c_str());
        ImprimirTextoPosPrinter(*Arquivo(c.modelo), "<ac>Olá<n>x</n>", Curtas());
        EXPECT_EQ(Hex(LerArquivo(arquivo_)), Hex(c.esperado));
        EXPECT_TRUE(ArquivoLivre());
    }
}

TEST_F(ImprimirTexto, TwoJobsToOneFileAreBothKeptInOrder) {
    ImprimirTextoPosPrinter(*Arquivo("ELGIN"), "um", Curtas());
    ImprimirTextoPosPrinter(*Arquivo("ELGIN"), "dois", Curtas());
    // The second job adds its own reset and text after the first one, and nothing is truncated.
    EXPECT_EQ(LerArquivo(arquivo_), H("1B 40") + "um" + H("1B 40") + "dois");
}

TEST_F(ImprimirTexto, AnUnknownModelRaisesAfterOpeningAndClosesTheDevice) {
    try {
        ImprimirTextoPosPrinter(*Arquivo("XPTO"), "x", Curtas());
        // Reached when no exception came. The try block is used instead of EXPECT_THROW so that
        // the message can be compared too.
        ADD_FAILURE();
    } catch (const core::EArgumentoInvalido& e) {
        EXPECT_STREQ(e.what(), "Modelo de impressora inválido");
    }
    EXPECT_EQ(LerArquivo(arquivo_), "");  // opened (created), nothing written
    EXPECT_TRUE(ArquivoLivre());
}

TEST_F(ImprimirTexto, AMarkupErrorLeavesOnlyTheStartUpBytesAndClosesTheDevice) {
    // The text before the bad barcode is valid but is not sent either: the whole markup is
    // converted before its first byte goes out. Just the start-up bytes, written when the printer
    // is created, are in the file.
    EXPECT_THROW(ImprimirTextoPosPrinter(*Arquivo("BEMATECH"), "antes<EAN13>1</EAN13>", Curtas()),
                 core::EValidationError);
    EXPECT_EQ(Hex(LerArquivo(arquivo_)), Hex(H("1D F9 20 00 1B 40")));
    EXPECT_TRUE(ArquivoLivre());
}

TEST_F(ImprimirTexto, DeviceTypes) {
    // One bundle serves all the cases, and each step overwrites the type or adds a key to it.
    auto c = core::TConfiguration::Create();
    c->SetString("device.type", "impressora");
    try {
        ImprimirTextoPosPrinter(*c, "x", Curtas());
        ADD_FAILURE();
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(), "O tipo de comunicação não foi informado corretamente");
    }
    // Lower case selects the spooler, whose empty printer name is invalid.
    c->SetString("device.type", "spooler");
    try {
        ImprimirTextoPosPrinter(*c, "x", Curtas());
        ADD_FAILURE();
    } catch (const devices::EPrinter& e) {
        // The message comes from the spooler, which proves that the lower-case type was accepted.
        EXPECT_STREQ(e.what(), "Impressora inválida");
    }
    c->SetString("device.type", "SERIAL");
    // The type is valid here, so the error is about the parity value and is an argument error, not
    // a printer error.
    c->SetString("dispositivos.serial.parity", "n");
    EXPECT_THROW(ImprimirTextoPosPrinter(*c, "x", Curtas()), core::EArgumentoInvalido);
}

// An empty bundle prints DARUMA on COM1 at 9600 8N1; the station maps COM1 to a pseudo-terminal.
TEST_F(ImprimirTexto, AnEmptyBundlePrintsOnCom1) {
    int master = -1, slave = -1;
    char nome[256] = {};
    // The slave end plays the serial port under the name returned in nome, and the test reads from
    // the master end what the printer would receive.
    ASSERT_EQ(::openpty(&master, &slave, nome, nullptr, nullptr), 0);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    brevanto::TLocalConfig estacao(dir_.filePath("bv_config.ini").toStdString());
    estacao.WriteString("PortasSeriais.COM1", nome);

    ImprimirTextoPosPrinter(*core::TConfiguration::Create(), "<ac>x", Curtas(&estacao));
    std::string lido;
    // The bytes may arrive in pieces, so reading goes on until nothing comes for half a second or
    // the read gives no data.
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 500) <= 0) break;
        char buf[256];
        const ssize_t r = ::read(master, buf, sizeof buf);
        if (r <= 0) break;
        lido.append(buf, static_cast<std::size_t>(r));
    }
    EXPECT_EQ(Hex(lido), Hex(H("1B 40 1B 6A 31") + "x"));
    termios tio{};
    // The line settings belong to the terminal, not to one handle, so the slave the test kept open
    // still shows what the job set after it closed its own. A clear CSTOPB means one stop bit.
    ASSERT_EQ(::tcgetattr(slave, &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), B9600);
    EXPECT_FALSE(tio.c_cflag & CSTOPB);
    EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF));

    // The same port left unread: the job fails naming COM1 within the wait.
    try {
        // 4 << 20 is 4,194,304 bytes, far more than the terminal buffers. With nobody reading the
        // master the writes stall and the wait runs out.
        ImprimirTextoPosPrinter(*core::TConfiguration::Create(), std::string(4 << 20, 'x'), Curtas(&estacao));
        ADD_FAILURE();
    } catch (const devices::EPrinter& e) {
        EXPECT_STREQ(e.what(), "A impressora não respondeu na porta COM1. Verifique a conexão e tente novamente");
    }

    ::close(master);
    ::close(slave);
}

TEST_F(ImprimirTexto, OnACupsQueue) {
    testsupport::FakeCupsQueue fila;
    auto c = core::TConfiguration::Create();
    c->SetString("device.type", "SPOOLER");
    c->SetString("device.spooler.printer", fila.Name());
    c->SetString("printer.escpos.model", "NITERE");
    ImprimirTextoPosPrinter(*c, "<set cp=\"wpc1252\">Olá<gui>", Curtas());
    const auto job = fila.NextJob();
    ASSERT_TRUE(job.has_value());
    // Reset, 1B 74 10 for code table 16, the text with á as E1, and the cut.
    EXPECT_EQ(Hex(*job), Hex(H("1B 40 1B 74 10") + "Ol" + H("E1 1D 56 31")));
}

TEST_F(ImprimirTexto, AMarkupErrorOnACupsQueueStillEndsTheJobWithTheStartUpBytes) {
    testsupport::FakeCupsQueue fila;
    auto c = core::TConfiguration::Create();
    c->SetString("device.type", "SPOOLER");
    c->SetString("device.spooler.printer", fila.Name());
    c->SetString("printer.escpos.model", "ELGIN");
    EXPECT_THROW(ImprimirTextoPosPrinter(*c, "x<UPCA>1</UPCA>", Curtas()), core::EValidationError);
    const auto job = fila.NextJob();
    // The job is dereferenced below, so its absence must end the test here.
    ASSERT_TRUE(job.has_value());
    // The error arises after the start-up bytes were written, and the job is still closed, so the
    // queue receives it with those two bytes.
    EXPECT_EQ(Hex(*job), Hex(H("1B 40")));
}

// The two directions treat bad input differently: an index outside 0 to 3 gives an empty name,
// while an unknown or empty name raises. The indexes are the ones the settings file stores as
// "Modelo".
TEST(ModelosPosPrinter, NamesAndIndexes) {
    EXPECT_EQ(NomeModeloPosPrinter(0), "DARUMA");
    EXPECT_EQ(NomeModeloPosPrinter(1), "ELGIN");
    EXPECT_EQ(NomeModeloPosPrinter(2), "BEMATECH");
    EXPECT_EQ(NomeModeloPosPrinter(3), "NITERE");
    EXPECT_EQ(NomeModeloPosPrinter(4), "");
    EXPECT_EQ(NomeModeloPosPrinter(-1), "");
    EXPECT_EQ(IndiceModeloPosPrinter("bematech"), 2);
    EXPECT_EQ(IndiceModeloPosPrinter("Elgin"), 1);
    EXPECT_THROW(IndiceModeloPosPrinter("XPTO"), core::EArgumentoInvalido);
    EXPECT_THROW(IndiceModeloPosPrinter(""), core::EArgumentoInvalido);
}

}  // namespace
