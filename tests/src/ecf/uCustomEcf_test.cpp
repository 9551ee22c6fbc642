/*
 * Exercises the public operations of TCustomECF through a subclass whose overridden hooks record
 * their arguments or return preset values instead of driving a printer. The fixture gives each
 * test a fresh driver with a capturing logger and installs a counting cursor. A test calls a
 * public method, then compares what reached the hook, the log lines, the cursor events and the
 * driver's state. The last two tests need no fixture: they cover the function pointer check and
 * the driver registry.
 */
#include "ecf/uCustomEcf.h"

#include <gtest/gtest.h>

#include "EcfTestSupport.h"
#include "ecf/uBematechEcfImpl.h"

namespace ecf {
namespace {

using test::TCursorContado;
using test::TLogCaptura;

// A driver whose hooks record what they were given.
class TEcfRegistrador : public TCustomECF {
public:
    using TCustomECF::TCustomECF;
    std::vector<std::string> blocos;
    std::vector<int> cancelados;
    // Starts true, and Vender also passes true, so a false here can only have come from the base
    // class through the hook.
    bool ultimoTresCasas = true;
    bool falharVenda = false;
    bool cortador = true;
    std::uint8_t documento = 0;
    // Both closing hooks write to this list, a coupon with the prefix "cupom:" and a report as
    // "relatorio", so a test can tell which kind of document was closed.
    std::vector<std::string> fechados;

protected:
    void DoAbrirCupom(const std::shared_ptr<IConsumidor>&, std::string& COO) override { COO = "000123"; }
    void DoVenderItem(const std::string&, const std::string&, std::uint8_t, int, double, const std::string&, Currency,
                      std::uint8_t, Currency, bool tres) override {
        // Throws before the flag is stored, so a failed sale leaves ultimoTresCasas as the
        // previous sale set it.
        if (falharVenda) throw EECFError(85, "Venda com valor nulo");
        ultimoTresCasas = tres;
    }
    void DoCancelarItem(int item) override { cancelados.push_back(item); }
    void DoCancelarCupom() override {}
    void DoFecharCupom(const std::string& m) override { fechados.push_back("cupom:" + m); }
    void DoEfetuarPagamento(const std::string&, const std::string&, Currency) override {}
    void DoAbrirRelatorioGerencial(int) override {}
    void DoImprimirRelatorioGerencial(const std::string& texto) override { blocos.push_back(texto); }
    void DoFecharRelatorioGerencial() override { fechados.push_back("relatorio"); }
    bool DoPossuiGuilhotina() override { return cortador; }
    void DoAcionarGuilhotina() override {}
    std::uint8_t DoObterDocumentoAberto() override { return documento; }
};

// Only the name varies, because the coupon test uses it to decide whether the consumer counts as
// identified.
class Consumidor final : public IConsumidor {
public:
    explicit Consumidor(std::string nome) : nome_(std::move(nome)) {}
    std::string GetDocumento() const override { return ""; }
    std::string GetNome() const override { return nome_; }
    std::string GetEndereco() const override { return ""; }

private:
    std::string nome_;
};

class CustomEcf : public ::testing::Test {
protected:
    // The cursor is installed through a free function and outlives the fixture, so the previous
    // one is kept and put back in TearDown; otherwise later tests would report to this test's
    // cursor.
    void SetUp() override { cursorAnterior_ = SetCursorEcf(cursor); }
    void TearDown() override { SetCursorEcf(cursorAnterior_); }
    void Vender() { ecf.VenderItem("1", "ITEM", 0, 1, 1.0, "UN", Currency::FromInt(1), 0, Currency{}, true); }
    TLogCaptura log;
    std::shared_ptr<TCursorContado> cursor = std::make_shared<TCursorContado>();
    // Must stay declared after log: members are built in declaration order and this one takes
    // log.logger.
    TEcfRegistrador ecf{nullptr, log.logger};

private:
    std::shared_ptr<ICursorEcf> cursorAnterior_;
};

TEST_F(CustomEcf, EstadoInicial) {
    EXPECT_TRUE(ecf.GetHabilitado());
    EXPECT_EQ(ecf.GetUltimoItem(), 0);
    EXPECT_FALSE(ecf.GetTratarErro());
    EXPECT_FALSE(ecf.GetRepetirComando());
    EXPECT_FALSE(ecf.GetModoTEF());
    ecf.SetValorAuxiliar(42);
    EXPECT_EQ(ecf.GetValorAuxiliar(), 42);
}

TEST_F(CustomEcf, VendaRegistraAntesEDepoisEPassaTresCasasFalso) {
    Vender();
    EXPECT_FALSE(ecf.ultimoTresCasas);
    EXPECT_EQ(ecf.GetUltimoItem(), 1);
    EXPECT_EQ(log.L(), (std::vector<std::string>{"[ECF] Vendendo item", "[ECF] Item vendido com sucesso"}));
    EXPECT_EQ(cursor->eventos, (std::vector<std::string>{"ampulheta", "padrao"}));
}

TEST_F(CustomEcf, VendaQueFalhaNaoContaNemEscreveODepoisEVoltaOCursor) {
    Vender();
    ecf.falharVenda = true;
    // Drops what the successful first sale recorded, so the checks below see only the failing one.
    log.L().clear();
    cursor->eventos.clear();
    EXPECT_THROW(Vender(), EECFError);
    // The count stays at 1 because an item is counted only once the hook has returned without
    // throwing.
    EXPECT_EQ(ecf.GetUltimoItem(), 1);
    EXPECT_EQ(log.L(), (std::vector<std::string>{"[ECF] Vendendo item"}));
    // The cursor goes back to normal even though the exception leaves the sale early.
    EXPECT_EQ(cursor->eventos, (std::vector<std::string>{"ampulheta", "padrao"}));
}

TEST_F(CustomEcf, CancelarUltimoItemNaoBaixaOContador) {
    Vender();
    Vender();
    ecf.CancelarUltimoItem();
    ecf.CancelarUltimoItem();
    // Cancelling does not lower the counter, so after two sales both cancellations send item 2 to
    // the hook.
    EXPECT_EQ(ecf.cancelados, (std::vector<int>{2, 2}));
    EXPECT_EQ(ecf.GetUltimoItem(), 2);
    // Each sale writes two lines, filling indexes 0 to 3, so the first cancellation starts at 4.
    // The item number is padded to three digits.
    EXPECT_EQ(log.L()[4], "[ECF] Cancelando o ultimo item: 002");
    EXPECT_EQ(log.L()[5], "[ECF] Item cancelando com sucesso");
}

TEST_F(CustomEcf, EstadoDoCupom) {
    std::string coo;
    ecf.SetHabilitado(false);
    // A name made only of spaces counts as no consumer, while " Ana " further down counts as one.
    ecf.AbrirCupom(std::make_shared<Consumidor>("   "), coo);
    EXPECT_EQ(coo, "000123");
    EXPECT_FALSE(ecf.GetConsumidorIdentificado());
    EXPECT_FALSE(ecf.GetHabilitado());
    ecf.CancelarCupom();
    // Cancelling enables the driver outright: it was disabled before this coupon opened, yet it
    // ends up enabled. Closing instead restores the saved value.
    EXPECT_TRUE(ecf.GetHabilitado());

    ecf.AbrirCupom(std::make_shared<Consumidor>(" Ana "), coo);
    EXPECT_TRUE(ecf.GetConsumidorIdentificado());
    Vender();
    ecf.FecharCupom("Obrigado");
    EXPECT_TRUE(ecf.GetHabilitado());  // as it was when the coupon began
    EXPECT_EQ(ecf.GetUltimoItem(), 0);
    EXPECT_FALSE(ecf.GetConsumidorIdentificado());

    // A second opening without closing keeps the false value as the one to restore.
    ecf.AbrirCupom(nullptr, coo);
    ecf.AbrirCupom(nullptr, coo);
    ecf.FecharCupom("");
    EXPECT_FALSE(ecf.GetHabilitado());
}

TEST_F(CustomEcf, RelatorioGerencialEmBlocosDeCincoLinhas) {
    struct Caso {
        int linhas;
        std::vector<int> blocos;
    } casos[] = {{12, {5, 5, 2}}, {10, {5, 5}}, {1, {1}}, {0, {}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linhas);
        ecf.blocos.clear();
        std::string texto;
        // Odd lines end in CRLF and even ones in LF, so the input mixes both endings; the expected
        // blocks use CRLF throughout.
        for (int i = 1; i <= c.linhas; ++i) texto += "L" + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
        ecf.ImprimirRelatorioGerencial(texto);
        // An assertion rather than an expectation, since the loop below indexes ecf.blocos by the
        // expected count and would read past its end if fewer blocks arrived.
        ASSERT_EQ(ecf.blocos.size(), c.blocos.size());
        // Runs on across blocks, so the second block must begin with L6; a lost or repeated line
        // at a boundary would show up.
        int linha = 1;
        for (std::size_t b = 0; b < c.blocos.size(); ++b) {
            std::string esperado;
            for (int k = 0; k < c.blocos[b]; ++k) esperado += "L" + std::to_string(linha++) + "\r\n";
            EXPECT_EQ(ecf.blocos[b], esperado);
        }
    }
}

// Percent signs in the caller's text must come out in the log unchanged. If that text were used as
// a format string, "%s" or "%n" would be interpreted instead of printed.
TEST_F(CustomEcf, TextoDoChamadorNuncaEFormato) {
    ecf.EfetuarPagamento("%s%d", "%n", Currency::FromDouble(1234.5));
    ecf.ImprimirRelatorioGerencial("%d %s");
    EXPECT_EQ(log.L()[0], "[ECF] Efetuando pagamento. FP = \"%s%d\"; VR = 1.234,50; DA = \"%n\"");
    // Index 2 because the payment has already written its lines before and after the operation at
    // 0 and 1.
    EXPECT_EQ(log.L()[2], "[ECF] Imprimindo relatório gerencial\r\n%d %s");
}

TEST_F(CustomEcf, IndiceNegativoRecusadoAntesDeQualquerLinha) {
    try {
        ecf.AbrirRelatorioGerencial(-1);
        // Reached only when no exception was thrown, so a missing check cannot pass unnoticed.
        FAIL();
    } catch (const core::EArgumentoInvalido& e) {
        EXPECT_STREQ(e.what(), "Índice do Rel. Gerencial inválido (-1)");
    }
    // The index is checked before the log and the cursor are touched, so a refused call leaves no
    // trace in either. Zero is accepted and logged with two digits.
    EXPECT_TRUE(log.L().empty());
    EXPECT_TRUE(cursor->eventos.empty());
    ecf.AbrirRelatorioGerencial(0);
    EXPECT_EQ(log.L()[0], "[ECF] Abrindo relatório gerencial. IND = 00");
}

TEST_F(CustomEcf, GuilhotinaEDocumentoAbertoSemNadaAFazerNaoRegistram) {
    ecf.cortador = false;
    ecf.AcionarGuilhotina();
    ecf.documento = 0;
    ecf.FecharDocumentoAberto();
    EXPECT_TRUE(log.L().empty());
    // With this value the base class closes through the report hook and not the coupon hook. Only
    // the first and last log lines are checked, which leaves room for lines written by the close
    // in between.
    ecf.documento = 4;
    ecf.FecharDocumentoAberto();
    EXPECT_EQ(ecf.fechados, (std::vector<std::string>{"relatorio"}));
    EXPECT_EQ(log.L().front(), "[ECF] Fechando documento anterior...");
    EXPECT_EQ(log.L().back(), "[ECF] Documento anterior fechado com sucesso");
}

TEST_F(CustomEcf, OperacaoNaoProvidaELevantaErroAbstrato) {
    // TEcfRegistrador overrides no hook for these two operations, so the base class raises the
    // error. Entering and leaving TEF mode needs no override and just switches the flag.
    EXPECT_THROW(ecf.OperacaoReservada("a", "b", 0), rtl::Exception);
    EXPECT_THROW(ecf.ObterGT(), rtl::Exception);
    ecf.EntrarModoTEF();
    EXPECT_TRUE(ecf.GetModoTEF());
    ecf.SairModoTEF();
    EXPECT_FALSE(ecf.GetModoTEF());
}

TEST(CustomEcfFuncao, VerificarFuncao) {
    int x = 0;
    // Any non-null address will do: the pointer is tested, not called.
    EXPECT_NO_THROW(TCustomECF::VerificarFuncao(&x, "f"));
    try {
        TCustomECF::VerificarFuncao(nullptr, "Bematech_FI_X");
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Impossivel carregar função Bematech_FI_X");
    }
}

TEST(EcfFramework, UmRegistroParaOProcessoEDuplicadosMantidos) {
    TEcfFramework& a = GetEcfFramework();
    EXPECT_EQ(&a, &GetEcfFramework());
    // The Bematech unit registered itself when the program started.
    RegistrarBematech();  // the program's start-up may ask again: still listed once
    int bematech = 0;
    // Counts by name instead of checking the list size, so other registered drivers do not affect
    // the result.
    for (auto& d : a.Drivers()) bematech += d.Nome == "TBematechEcf";
    EXPECT_EQ(bematech, 1);
    // A separate registry keeps the test entries out of the process-wide list. It stores the same
    // class twice, which shows that RegistrarDriver does not filter duplicates; a caller wanting a
    // single entry must see to that itself.
    TEcfFramework local;
    TEcfClass classe{"X", nullptr};
    local.RegistrarDriver(classe);
    local.RegistrarDriver(classe);
    EXPECT_EQ(local.Drivers().size(), 2u);
}

}  // namespace
}  // namespace ecf
