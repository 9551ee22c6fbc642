// Printing devices: the active-flag rules, files that append, a serial line on
// a pseudo-terminal and raw jobs on a CUPS queue served by the test.
#include "roderad/impressoras/uPrintingDevice.h"

#include <gtest/gtest.h>

#include <cups/cups.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <string>

#include "brevanto/uLocalConfig.h"
#include "devices/OutputFile.h"
#include "devices/Printers.h"
#include "devices/SerialPort.h"
#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"
#include "support/devices/FakeCupsQueue.h"
#include "support/roderad/PosPrinterTestSupport.h"

namespace {

using namespace roderad;
using roderad::test::TMemoryPrintingDevice;

using roderad::test::LerArquivo;

// Waits set short for the whole file.
class Esperas : public ::testing::Test {
protected:
    // Replaces the waits alone; the rest of the environment keeps its default values. The serial
    // tests pass the result to each device they build.
    static TAmbienteDispositivo Curtas() {
        TAmbienteDispositivo a;
        a.esperas = {0, 300, 0};
        return a;
    }
};

// A pseudo-terminal pair: the slave's path is the port, the test reads the master.
struct Pty {
    int master = -1, slave = -1;
    std::string caminho;
    // Throws when no pair can be had, and the destructor does not run then, so no descriptor of -1
    // is closed. The master is made non-blocking so that a read with nothing waiting returns at
    // once instead of hanging the test. The slave stays open for the object's life: tests read the
    // line's settings through it, and on Linux the master would report an error once the last
    // slave descriptor closed.
    Pty() {
        char nome[256] = {};
        if (::openpty(&master, &slave, nome, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
        caminho = nome;
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    ~Pty() {
        ::close(master);
        ::close(slave);
    }
    // Collects output until at least n bytes have come, and may return more, as one read takes up
    // to 4096. The wait `ms` applies to each poll, not to the whole call. On a timeout or an error
    // it returns what it has, so the caller's comparison fails instead of blocking.
    std::string Ler(std::size_t n, int ms = 2000) {
        std::string s;
        while (s.size() < n) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0) break;
            char buf[4096];
            const ssize_t r = ::read(master, buf, sizeof buf);
            if (r <= 0) break;
            s.append(buf, static_cast<std::size_t>(r));
        }
        return s;
    }
};

TEST(PrintingDevice, ActiveFlagRules) {
    TMemoryPrintingDevice d;
    // EXPECT_THROW checks the type alone, so the inner handler compares the text and rethrows for
    // the outer check.
    EXPECT_THROW(
        {
            try {
                d.Write("x");
            } catch (const core::EOperacaoInvalida& e) {
                EXPECT_STREQ(e.what(), "Device is not active");
                throw;
            }
        },
        core::EOperacaoInvalida);
    EXPECT_THROW(d.Close(), core::EOperacaoInvalida);
    d.Open();
    try {
        d.Open();
        ADD_FAILURE();
    } catch (const core::EOperacaoInvalida& e) {
        EXPECT_STREQ(e.what(), "Device is already active");
    }
    d.Close();
    EXPECT_NO_THROW(d.Open());
    // The refused second Open is not counted: the two are the first opening and the one after
    // Close. Likewise the Close refused before the first opening is missing from the one closing.
    EXPECT_EQ(d.aberturas, 2);
    EXPECT_EQ(d.fechamentos, 1);
}

TEST(PrintingDevice, WriteStreamWritesBlocksOf1000AndALastShortOne) {
    TMemoryPrintingDevice d;
    std::istringstream vazio("");
    // Even with nothing to send, an inactive device refuses the stream.
    EXPECT_THROW(d.WriteStream(vazio), core::EOperacaoInvalida);
    d.Open();
    std::istringstream s(std::string(2000, 'a'));
    // Moves the read position to 1; without the rewind 1999 bytes would arrive instead of 2000.
    s.get();  // the stream is rewound first
    d.WriteStream(s);
    // Copying ends at the first block shorter than 1000, and that block is written even when
    // empty: 2000 bytes give 1000, 1000 and then 0.
    EXPECT_EQ(d.escritas, (std::vector<std::size_t>{1000, 1000, 0}));
    EXPECT_EQ(d.bytes.size(), 2000u);
}

TEST(PrintingDevice, SettingTexts) {
    const std::pair<const char*, int> paridades[] = {{"N", 0}, {"E", 1}, {"O", 2}, {"M", 3}, {"S", 4}};
    for (const auto& [t, v] : paridades) EXPECT_EQ(StrToParidade(t), v) << t;
    // The match is exact: lower case, an empty text, a doubled letter and an unknown letter are
    // all refused.
    for (const char* t : {"n", "", "NN", "X"}) {
        try {
            StrToParidade(t);
            ADD_FAILURE() << t;
        } catch (const core::EArgumentoInvalido& e) {
            EXPECT_STREQ(e.what(), "Paridade inválida");
        }
    }
    EXPECT_EQ(StrToStopBits("1"), 0);
    EXPECT_EQ(StrToStopBits("1.5"), 1);
    EXPECT_EQ(StrToStopBits("2"), 2);
    // The decimal separator must be a point, and "0" is refused although 0 is the code that "1"
    // yields.
    for (const char* t : {"1,5", "0", ""}) {
        try {
            StrToStopBits(t);
            ADD_FAILURE() << t;
        } catch (const core::EArgumentoInvalido& e) {
            EXPECT_STREQ(e.what(), "StopBit inválido");
        }
    }
    EXPECT_EQ(NomeTipoDispositivo(0), "SERIAL");
    EXPECT_EQ(NomeTipoDispositivo(1), "SPOOLER");
    EXPECT_EQ(NomeTipoDispositivo(2), "FILE");
    // A code outside 0 to 2, on either side, gives an empty name instead of raising.
    EXPECT_EQ(NomeTipoDispositivo(3), "");
    EXPECT_EQ(NomeTipoDispositivo(-1), "");
}

TEST(PrintingDevice, PassThroughRefusesMoreThan255Bytes) {
    try {
        // 256 is the smallest length over the limit.
        EnviarPassthru(std::string(256, 'x'));
        ADD_FAILURE();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "A string passada é maior que o tamanho máximo permitido");
    }
}

TEST(FilePrintingDevice, JobsAreAppendedAndTheFileIsHeldWhileOpen) {
    QTemporaryDir dir;
    const std::string nome = dir.filePath("saida.prn").toStdString();
    TFilePrintingDevice a(nome);
    a.Open();
    a.Write("um");
    // A second writer is refused while the first holds the file.
    TFilePrintingDevice b(nome);
    // The file already exists here, so the failure is an open error; the missing folder in the
    // next test gives a create error instead.
    EXPECT_THROW(b.Open(), devices::EFOpenError);
    EXPECT_FALSE(b.Active());
    a.Close();
    b.Open();
    // The length is given because the text ends in a zero byte, which a plain literal would lose:
    // 4 letters and the zero make 5.
    b.Write(std::string("dois\0", 5));
    b.Close();
    // 2 bytes from the first job and 5 from the second make 7, so the second opening neither
    // truncated the file nor dropped the zero.
    EXPECT_EQ(LerArquivo(nome), std::string("umdois\0", 7));
}

TEST(FilePrintingDevice, AFileThatCannotBeCreated) {
    TFilePrintingDevice d("/nao/existe/saida.prn");
    try {
        d.Open();
        ADD_FAILURE();
    } catch (const devices::EFCreateError& e) {
        EXPECT_NE(std::string(e.what()).find("/nao/existe/saida.prn"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(d.Active());
}

TEST(SerialPortName, ComPortsAndStationMappings) {
    // COMn becomes ttyS(n-1), whatever the case of the letters. COM0 would lead to -1, so it comes
    // back unchanged, as does a path.
    EXPECT_EQ(CaminhoPortaSerial("COM1", nullptr), "/dev/ttyS0");
    EXPECT_EQ(CaminhoPortaSerial("com10", nullptr), "/dev/ttyS9");
    EXPECT_EQ(CaminhoPortaSerial("/dev/ttyUSB0", nullptr), "/dev/ttyUSB0");
    EXPECT_EQ(CaminhoPortaSerial("COM0", nullptr), "COM0");
    QTemporaryDir dir;
    // Declared after the folder, so it is destroyed before the folder is removed.
    brevanto::TLocalConfig estacao(dir.filePath("bv_config.ini").toStdString());
    // A station mapping wins over the numbering rule; COM2, which has no entry, still falls back
    // to ttyS1.
    estacao.WriteString("PortasSeriais.COM3", "/dev/ttyUSB1");
    EXPECT_EQ(CaminhoPortaSerial("COM3", &estacao), "/dev/ttyUSB1");
    EXPECT_EQ(CaminhoPortaSerial("COM2", &estacao), "/dev/ttyS1");
    // Without station settings nothing is mapped.
    EXPECT_EQ(CaminhoPortaSerial("COM3", nullptr), "/dev/ttyS2");
}

using SerialPrintingDevice = Esperas;

TEST_F(SerialPrintingDevice, SetsTheLineAndSendsTheBytes) {
    Pty pty;
    // A pseudo-terminal keeps speed, stop bits and flow control, but always
    // reads back 8 bits without parity, so those two are not checked here.
    TSerialPrintingDevice d(pty.caminho, 19200, 8, 0, 2, 1, Curtas());
    d.Open();
    termios tio{};
    // The slave descriptor and the path the device opened are the same terminal, so the settings
    // made by Open show here.
    ASSERT_EQ(::tcgetattr(pty.slave, &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), B19200);
    EXPECT_TRUE(tio.c_cflag & CSTOPB);
    EXPECT_TRUE(tio.c_iflag & IXON);
    EXPECT_FALSE(tio.c_oflag & OPOST);  // raw: "\n" is not made "\r\n"
    // Ten bytes that line processing could alter or cut short: an escape, a newline, a zero and
    // 0xff among plain letters.
    const std::string bytes = std::string("\x1b@linha\n\0\xff", 10);
    d.Write(bytes);
    EXPECT_EQ(pty.Ler(bytes.size()), bytes);
    d.Close();
}

TEST_F(SerialPrintingDevice, EightNoneOneWithoutFlowControl) {
    Pty pty;
    TSerialPrintingDevice d(pty.caminho, 9600, 8, 0, 0, 0, Curtas());
    d.Open();
    termios tio{};
    ASSERT_EQ(::tcgetattr(pty.slave, &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), B9600);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(tio.c_cflag & PARENB);
    EXPECT_FALSE(tio.c_cflag & CSTOPB);
    EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF));
    d.Close();
}

TEST_F(SerialPrintingDevice, APrinterThatStopsReadingRaisesNamingThePort) {
    Pty pty;
    TSerialPrintingDevice d(pty.caminho, 9600, 8, 0, 0, 0, Curtas());
    d.Open();
    try {
        // 4 << 20 is 4,194,304 bytes, and nothing reads the master, so the write cannot finish.
        d.Write(std::string(4 << 20, 'x'));  // far more than the line's buffers hold
        ADD_FAILURE() << "no error";
    } catch (const devices::EPrinter& e) {
        EXPECT_EQ(std::string(e.what()),
                  "A impressora não respondeu na porta " + pty.caminho + ". Verifique a conexão e tente novamente");
    }
    // Called outside the try, so a raise here fails the test: a device must still close after a
    // failed write.
    d.Close();
    EXPECT_FALSE(d.Active());
}

TEST_F(SerialPrintingDevice, AMissingDeviceNodeRaisesNamingThePort) {
    TSerialPrintingDevice d("/dev/ttyNaoExiste9", 9600, 8, 0, 0, 0, Curtas());
    try {
        d.Open();
        ADD_FAILURE();
    } catch (const devices::ESerialError& e) {
        EXPECT_NE(std::string(e.what()).find("/dev/ttyNaoExiste9"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(d.Active());
}

TEST_F(SerialPrintingDevice, AFileThatIsNoTerminalIsRefused) {
    QTemporaryDir dir;
    const std::string nome = dir.filePath("x").toStdString();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Open meets it.
    std::ofstream(nome) << "x";
    TSerialPrintingDevice d(nome, 9600, 8, 0, 0, 0, Curtas());
    EXPECT_THROW(d.Open(), devices::ESerialError);
}

class SpoolerPrintingDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed clock makes the job title predictable, since the title is built from the time.
        rtl::SetClock([] { return rtl::EncodeDateTime(2024, 1, 31, 15, 45, 0, 0); });
    }
    // Removes the fixed clock so that later tests in the process do not inherit it.
    void TearDown() override { rtl::SetClock({}); }

    // The title of the queue's last job.
    static std::string TituloUltimoTrabalho(const std::string& fila) {
        // Asks for the jobs of all users, finished ones included, as the job may be done by the
        // time of the query. The highest id marks the newest, whatever the list's order. With no
        // jobs the title is empty.
        cups_job_t* jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, fila.c_str(), 0, CUPS_WHICHJOBS_ALL);
        std::string titulo;
        int maior = -1;
        for (int i = 0; i < n; ++i)
            if (jobs[i].id > maior) {
                maior = jobs[i].id;
                // A std::string must not be built from a null pointer, hence the empty text for a
                // job without a title.
                titulo = jobs[i].title ? jobs[i].title : "";
            }
        cupsFreeJobs(n, jobs);
        return titulo;
    }
};

TEST_F(SpoolerPrintingDevice, SendsOneRawJobNamedAfterTheClock) {
    testsupport::FakeCupsQueue fila;
    TSpoolerPrintingDevice d(fila.Name());
    d.Open();
    d.Write("\x1b@");
    d.Write(std::string("ol\xe1\0", 4));
    d.Close();
    const auto job = fila.NextJob();
    // Stops the test here if no job came, since the next line dereferences the optional.
    ASSERT_TRUE(job.has_value());
    // Both writes arrive joined in a single job, 2 + 4 = 6 bytes, with the zero kept.
    EXPECT_EQ(*job, std::string("\x1b@ol\xe1\0", 6));
    EXPECT_EQ(TituloUltimoTrabalho(fila.Name()), "doc20240131154500");
}

TEST_F(SpoolerPrintingDevice, AnEmptyOrUnknownPrinterIsInvalid) {
    for (const char* nome : {"", "roderad_fila_que_nao_existe"}) {
        SCOPED_TRACE(nome);
        TSpoolerPrintingDevice d(nome);
        try {
            d.Open();
            ADD_FAILURE();
        } catch (const devices::EPrinter& e) {
            EXPECT_STREQ(e.what(), "Impressora inválida");
        }
        EXPECT_FALSE(d.Active());
    }
}

TEST_F(SpoolerPrintingDevice, AStoppedOrRefusingQueueRaisesNamingIt) {
    testsupport::FakeCupsQueue parada;
    parada.Stop();
    testsupport::FakeCupsQueue recusando;
    recusando.Reject();
    for (const std::string& nome : {parada.Name(), recusando.Name()}) {
        SCOPED_TRACE(nome);
        TSpoolerPrintingDevice d(nome);
        try {
            d.Open();
            ADD_FAILURE();
        } catch (const devices::EPrinter& e) {
            EXPECT_NE(std::string(e.what()).find(nome), std::string::npos) << e.what();
        }
        EXPECT_FALSE(d.Active());
    }
    // The refused Open leaves no job waiting in the stopped queue, which would otherwise print
    // once it was started again.
    EXPECT_EQ(parada.PendingJobs(), 0u);
}

}  // namespace
