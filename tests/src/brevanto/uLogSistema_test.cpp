/*
 * Checks the system log, two small text helpers and the raw printing of a text file. The log tests
 * write through the default transaction, an own one or a given one, then read back twice:
 * ValorFora sees only committed rows, while ValorPadrao also sees what the default transaction
 * holds. The print tests swap in a fake printer system that keeps each job, so piece sizes, chosen
 * printer and outcome can be compared. User, clock, local configuration and printer system are
 * global, so each fixture sets them up and puts them back.
 */
#include "brevanto/uLogSistema.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConexaoTeste.h"
#include "ConfigTeste.h"
#include "brevanto/uObjetosGlobais.h"
#include "db/Firebird.h"
#include "devices/Passthru.h"
#include "devices/Printers.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"

namespace brevanto {
namespace {

// Fixes the three values a log row takes from its surroundings: station 12 from the configuration,
// user 21 and the clock at 2024-05-06 07:08:09. The expected columns below follow from these.
class LogSistemaTest : public teste::ConexaoTest {
protected:
    void SetUp() override {
        teste::UsarConfigLocal(pasta_, "[Estacao]\nID=12\n");
        SetProvedorUsuarioLogado([] { return 21; });
        rtl::SetClock([] { return rtl::EncodeDateTime(2024, 5, 6, 7, 8, 9, 0); });
    }
    // The rollback comes first, to drop rows the default transaction still holds uncommitted. Rows
    // already committed survive it, so the final delete removes them; otherwise the next test's
    // counts would not start from zero.
    void TearDown() override {
        Connection->Transaction().RollbackRetaining();
        rtl::SetClock({});
        SetProvedorUsuarioLogado({});
        LiberarSysEventLogger();
        LiberarLocalConfig();
        ArquivoConfigLocal.clear();
        ExecutarFora("delete from log_sys");
    }
    static std::string Fora(const std::string& sql) { return ValorFora(sql).AsString(); }

    teste::PastaTemp pasta_;
};

TEST_F(LogSistemaTest, WritesTheRowWithUserStationTypeDateAndTime) {
    GravarLogSistema("Pedido finalizado", 8, true, "<xml/>");
    // The type is stored as two digits, so 8 becomes "08".
    EXPECT_EQ(Fora("select tipo from log_sys"), "08");
    EXPECT_EQ(Fora("select acodusuario from log_sys"), "21");
    EXPECT_EQ(Fora("select sestacao from log_sys"), "12");
    EXPECT_EQ(Fora("select observacoes from log_sys"), "Pedido finalizado");
    EXPECT_EQ(Fora("select arq_xml from log_sys"), "<xml/>");
    EXPECT_EQ(ValorFora("select data from log_sys").AsDateTime(), rtl::EncodeDate(2024, 5, 6));
    EXPECT_EQ(rtl::TimeToStr(ValorFora("select hora from log_sys").AsDateTime()), "07:08:09");
}

TEST_F(LogSistemaTest, TheTextIsCutToItsFirstTwoHundredCharacters) {
    std::string texto;
    // Alternates a one-byte and a two-byte letter: 250 characters in 375 bytes. The first 200
    // characters take 300 bytes, so a cut at 200 bytes would keep too little and split a letter in
    // half.
    for (int i = 0; i < 250; ++i) texto += (i % 2 ? "ç" : "a");
    GravarLogSistema(texto, 3, true);
    const std::string gravado = Fora("select observacoes from log_sys");
    EXPECT_EQ(rtl::Utf8Length(gravado), 200u);
    EXPECT_EQ(gravado, rtl::Utf8Copy(texto, 1, 200));
}

// With false as third argument the row is written in the default transaction. It is counted there
// at once, vanishes with a rollback and reaches other connections only after the commit.
TEST_F(LogSistemaTest, WithoutItsOwnTransactionTheRowFollowsTheCallersCommitOrRollback) {
    GravarLogSistema("na transação padrão", 2, false);
    EXPECT_EQ(ValorFora("select count(*) from log_sys").AsInteger(), 0);
    EXPECT_EQ(ValorPadrao("select count(*) from log_sys").AsInteger(), 1);
    Connection->Transaction().RollbackRetaining();
    EXPECT_EQ(ValorPadrao("select count(*) from log_sys").AsInteger(), 0);
    GravarLogSistema("na transação padrão", 2, false);
    Connection->Transaction().CommitRetaining();
    EXPECT_EQ(ValorFora("select count(*) from log_sys").AsInteger(), 1);
}

// Uses a connection of its own, so the row depends on tx alone and not on the default transaction.
TEST_F(LogSistemaTest, InTheGivenTransaction) {
    auto banco = Db().Connect();
    db::Transaction tx(*banco);
    tx.Start();
    GravarLogSistemaNaTransacao("cancelado", 6, tx, "anexo");
    EXPECT_EQ(ValorFora("select count(*) from log_sys").AsInteger(), 0);
    tx.Commit();
    EXPECT_EQ(Fora("select tipo from log_sys"), "06");
    EXPECT_EQ(Fora("select arq_xml from log_sys"), "anexo");
}

TEST_F(LogSistemaTest, EventLogger) {
    // With true the call only asks for an existing logger, hence null here; with false it creates
    // one when there is none. After that both forms return the same object, until
    // LiberarSysEventLogger in TearDown lets it go.
    EXPECT_EQ(GetSysEventLogger(true), nullptr);
    auto logger = GetSysEventLogger(false);
    ASSERT_TRUE(logger);
    EXPECT_EQ(GetSysEventLogger(true), logger);
    EXPECT_EQ(GetSysEventLogger(false), logger);

    try {
        // A description of blanks and tabs counts as missing. The exception must come before the
        // insert, as the zero count further down confirms.
        logger->LogEvent(3, "  \t ", 5, 6);
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Faltando a descrição do Evento");
    }
    EXPECT_EQ(ValorPadrao("select count(*) from log_sys").AsInteger(), 0);

    // The three calls differ in what they leave to be filled in. The first gives user 5 and
    // station 6, the second gives user 7 and takes station 12 from the configuration, and the
    // third takes both, giving 21 and 12.
    logger->LogEvent(3, "excluído", 5, 6);
    logger->LogEventForUser(4, "alterado", 7);
    logger->LogEventCurrentUser(8, "autorizado");
    // The logger keeps the values of its latest event, including those it filled in itself.
    EXPECT_EQ(logger->Tipo(), 8);
    EXPECT_EQ(logger->Usuario(), 21);
    EXPECT_EQ(logger->Estacao(), 12);
    // In the default transaction, no commit.
    EXPECT_EQ(ValorFora("select count(*) from log_sys").AsInteger(), 0);
    EXPECT_EQ(ValorPadrao("select list(acodusuario || '/' || sestacao || '/' || tipo, ' ') from "
                          "(select * from log_sys order by id)")
                  .AsString(),
              "5/6/03 7/12/04 21/12/08");
}

// The code is matched by exact case: "B" is known, but "b" falls to the same text as an empty or
// unknown code.
TEST(ProcedimentosGerais, DescricaoTipoEntrega) {
    const std::pair<const char*, const char*> casos[] = {
        {"B", "Tipo de Entrega: Balcao (Entrega imediata)"},
        {"R", "Tipo de Entrega: Retirar no balcao depois"},
        {"T", "Tipo de Entrega: Transportadora"},
        {"E", "Tipo de Entrega: Entrega propria"},
        {"", "Tipo de Entrega: Nao Informado"},
        {"b", "Tipo de Entrega: Nao Informado"},
        {"X", "Tipo de Entrega: Nao Informado"},
    };
    for (const auto& [tipo, texto] : casos) EXPECT_EQ(DescricaoTipoEntrega(tipo), texto) << tipo;
}

TEST(ProcedimentosGerais, NaoVazio) {
    EXPECT_FALSE(NaoVazio("   "));
    EXPECT_FALSE(NaoVazio(""));
    EXPECT_FALSE(NaoVazio("\r\n\t "));
    EXPECT_TRUE(NaoVazio(" a "));
}

// ---- raw print of a text file ------------------------------------------------------------

// Records the jobs and every piece written.
struct ImpressorasFalsas : devices::IPrinterSystem {
    // Owned through a pointer in trabalhos, so its address holds when the vector grows and it can
    // still be read after the job object is gone. Clear the list only between jobs, because a live
    // Job points into it.
    struct Trabalho {
        std::string impressora;
        std::vector<std::string> pedacos;
        bool concluido = false;
        bool cancelado = false;
    };
    struct Job : devices::IRawPrintJob {
        Trabalho* t;
        explicit Job(Trabalho* trabalho) : t(trabalho) {}
        // Copies the bytes, since the view may not outlive the call. An empty write is kept as an
        // empty piece, which the size checks rely on.
        void Write(std::string_view b) override { t->pedacos.emplace_back(b); }
        void Finish() override { t->concluido = true; }
        void Cancel() noexcept override { t->cancelado = true; }
    };
    std::vector<std::string> nomes = {"Laser", "Matricial", "Termica"};
    std::string padrao = "Laser";
    std::vector<std::unique_ptr<Trabalho>> trabalhos;

    std::vector<std::string> PrinterNames() override { return nomes; }
    std::string DefaultPrinter() override { return padrao; }
    std::unique_ptr<devices::IRawPrintJob> StartRawJob(const std::string& p, const std::string&) override {
        trabalhos.push_back(std::make_unique<Trabalho>());
        trabalhos.back()->impressora = p;
        return std::make_unique<Job>(trabalhos.back().get());
    }
};

class ImprimirArquivoTextoTest : public ::testing::Test {
protected:
    void SetUp() override {
        impressoras_ = std::make_shared<ImpressorasFalsas>();
        // Keeps the system that was installed before, so that TearDown can put it back.
        anterior_ = devices::SetPrinterSystem(impressoras_);
        devices::Printer().SetPrinterIndex(-1);
        teste::UsarConfigLocal(pasta_, "");
    }
    void TearDown() override {
        // Aborts while the fake system is still installed, so a job left open by a failed test
        // ends there and not in the restored system.
        devices::Printer().Abort();
        devices::Printer().SetPrinterIndex(-1);
        devices::SetPrinterSystem(anterior_);
        LiberarLocalConfig();
        ArquivoConfigLocal.clear();
    }
    // Reuses one file name, so each call replaces the content of the call before.
    std::string Arquivo(const std::string& conteudo) {
        pasta_.Escrever("relatorio.txt", conteudo);
        return pasta_.Arquivo("relatorio.txt");
    }
    // The size check does not stop the test, but at(0) throws when there is no job, so an empty
    // list is never dereferenced.
    ImpressorasFalsas::Trabalho& Unico() {
        EXPECT_EQ(impressoras_->trabalhos.size(), 1u);
        return *impressoras_->trabalhos.at(0);
    }

    teste::PastaTemp pasta_;
    std::shared_ptr<ImpressorasFalsas> impressoras_;
    std::shared_ptr<devices::IPrinterSystem> anterior_;
};

TEST_F(ImprimirArquivoTextoTest, AFileOfOneBlockGoesInPiecesOf255ThenAnEmptyPiece) {
    std::string conteudo(4096, '\0');
    // Since 7 is odd, the steps run through all 256 byte values, 16 times over. Line ends and
    // control bytes are therefore included, and any text conversion would show in the comparison.
    for (std::size_t i = 0; i < conteudo.size(); ++i) conteudo[i] = static_cast<char>(i * 7 % 256);
    // Starts from a value other than 0, so the final check proves that printing itself brought it
    // to 0.
    devices::ReiniciarPassthru(5);
    ImprimirArquivoTexto(Arquivo(conteudo), "Matricial");
    auto& t = Unico();
    EXPECT_EQ(t.impressora, "Matricial");
    // 4096 bytes make 16 pieces of 255 (4080 bytes) and one of 16. The full block is followed by a
    // read that finds nothing, which is still written as an empty piece, giving 18.
    ASSERT_EQ(t.pedacos.size(), 18u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(t.pedacos[i].size(), 255u);
    EXPECT_EQ(t.pedacos[16].size(), 16u);
    EXPECT_EQ(t.pedacos[17].size(), 0u);
    std::string junto;
    for (const auto& p : t.pedacos) junto += p;
    EXPECT_EQ(junto, conteudo);  // bytes unchanged
    EXPECT_TRUE(t.concluido);
    EXPECT_FALSE(t.cancelado);
    EXPECT_EQ(devices::ValorPassthru(), 0);
}

// Splitting restarts with each block of 4096: for 4097 bytes the first block ends in a piece of 16
// and the last byte goes alone, not as a piece of 17. An empty file still writes one empty piece.
TEST_F(ImprimirArquivoTextoTest, PiecesPerFileSize) {
    const std::pair<std::size_t, std::vector<std::size_t>> casos[] = {
        {0, {0}},
        {255, {255}},
        {256, {255, 1}},
        {300, {255, 45}},
        {4097, {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 16, 1}},
    };
    for (const auto& [tamanho, esperado] : casos) {
        impressoras_->trabalhos.clear();
        ImprimirArquivoTexto(Arquivo(std::string(tamanho, 'x')), "Laser");
        std::vector<std::size_t> tamanhos;
        for (const auto& p : Unico().pedacos) tamanhos.push_back(p.size());
        EXPECT_EQ(tamanhos, esperado) << tamanho;
    }
}

// Starts with an empty configuration, so the default printer is used; then the configured one
// wins, and last the named one wins over both. Jobs pile up here, so the newest is read with
// back().
TEST_F(ImprimirArquivoTextoTest, ThePrinterIsTheNamedOneElseTheStationsReportPrinterElseTheDefault) {
    ImprimirArquivoTexto(Arquivo("a"));
    EXPECT_EQ(impressoras_->trabalhos.back()->impressora, "Laser");
    teste::UsarConfigLocal(pasta_, "[ImpressoraRelatorios]\nNome_Imp_Padrao=Termica\n");
    ImprimirArquivoTexto(Arquivo("a"));
    EXPECT_EQ(impressoras_->trabalhos.back()->impressora, "Termica");
    ImprimirArquivoTexto(Arquivo("a"), "Matricial");
    EXPECT_EQ(impressoras_->trabalhos.back()->impressora, "Matricial");
}

TEST_F(ImprimirArquivoTextoTest, APrinterNotInTheListIsRefusedBeforeAnythingIsPrinted) {
    // "laser" differs from the listed "Laser" only in case and is refused too.
    for (const char* nome : {"Inexistente", "laser"}) {
        try {
            ImprimirArquivoTexto(Arquivo("a"), nome);
            FAIL() << nome;
        } catch (const devices::EPrinter& e) {
            EXPECT_STREQ(e.what(), "Impressora p/ relatórios não definida ou inválida");
        }
    }
    impressoras_->padrao.clear();  // no default printer, no station printer
    EXPECT_THROW(ImprimirArquivoTexto(Arquivo("a")), devices::EPrinter);
    EXPECT_TRUE(impressoras_->trabalhos.empty());
}

// The job is started before the file is opened, so even a missing file leaves one job behind, and
// it must be cancelled rather than finished.
TEST_F(ImprimirArquivoTextoTest, AReadErrorIsAnErrorAndTheJobIsDropped) {
    // A folder opens but cannot be read.
    EXPECT_THROW(ImprimirArquivoTexto(pasta_.Caminho(), "Laser"), rtl::EInOutError);
    EXPECT_TRUE(Unico().cancelado);
    EXPECT_FALSE(Unico().concluido);
    EXPECT_FALSE(devices::Printer().Printing());

    impressoras_->trabalhos.clear();
    EXPECT_THROW(ImprimirArquivoTexto(pasta_.Arquivo("nao_existe.txt"), "Laser"), rtl::EInOutError);
    EXPECT_TRUE(Unico().cancelado);
}

}  // namespace
}  // namespace brevanto
