/*
 * Tests customer credit accounts: posting, using, reversing, deleting and refunding credit, and
 * the balances that result. Each account has a balance row in creditos and its movements in
 * creditos_lanc, and the two must agree after each operation. TCreditos works in the default
 * transaction, so its writes are read back there with ValorPadrao before anything is committed.
 * The clock is fixed during a test, which makes age limits and day boundaries repeatable.
 */
#include "brevanto/uCreditos.h"

#include <gtest/gtest.h>

#include "PedidosTeste.h"
#include "brevanto/dmConnection.h"
#include "brevanto/uConsultas.h"
#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"

namespace brevanto {
namespace {

using teste::PedidosTest;

constexpr const char* kCpf = "529.982.247-25";       // customer 1
constexpr const char* kCnpj = "11.222.333/0001-81";  // customer 2

class TCreditosTest : public PedidosTest {
protected:
    void SetUp() override {
        // Entries refer to their balance row through credito_id, so they are removed before the
        // rows they belong to.
        ExecutarFora("delete from creditos_lanc");
        ExecutarFora("delete from creditos_autz");
        ExecutarFora("delete from creditos");
        // With now fixed at 5 March 2024, 10:00, an entry dated 31 minutes back is always 09:29 of
        // the same day.
        rtl::SetClock([] { return rtl::EncodeDateTime(2024, 3, 5, 10, 0, 0, 0); });
    }
    void TearDown() override {
        // The clock is global, so the fixed time is taken out again before the base class cleans
        // up.
        rtl::SetClock({});
        PedidosTest::TearDown();
    }
    TCreditos Creditos() { return TCreditos(Connection->Database(), Connection->Transaction()); }
    // The balance row against the sum of its entries, in the default transaction.
    void SaldoIgualSomaDosLancamentos(const std::string& doc) {
        const double saldo = ValorPadrao("select vr_saldo from creditos where cpf_cnpj = '" + doc + "'").AsDouble();
        // Without entries sum gives null; coalesce turns it into 0 so that an empty account can be
        // compared too.
        const double soma = ValorPadrao(
                                "select coalesce(sum(l.valor), 0) from creditos_lanc l join creditos c on c.id = "
                                "l.credito_id where c.cpf_cnpj = '" +
                                doc + "'")
                                .AsDouble();
        EXPECT_DOUBLE_EQ(saldo, soma);
    }
};

TEST_F(TCreditosTest, DocumentsAreKeptAsDigitsAndCheckedBeforeAnything) {
    TCreditos c = Creditos();
    EXPECT_EQ(TCreditos::Normalizar(kCpf), "52998224725");
    // These hold 9, 10 and 12 digits once the punctuation is gone; a CPF has 11 and a CNPJ 14.
    for (const char* ruim : {"123456789", "1234567890", "123.456.789-012"}) {
        try {
            c.GetSaldoAtual(ruim);
            ADD_FAILURE() << ruim;
        } catch (const core::EArgumentoInvalido& e) {
            EXPECT_STREQ(e.what(), "CPF/CNPJ inválido");
        }
    }
    // The length is right here, but the check digits for 111.111.111 are 11, not 12.
    EXPECT_THROW(c.LancarCredito("111.111.111-12", "00", 10, 0, rtl::Now(), {}, {}, {}), core::EArgumentoInvalido);
    try {
        // The check digits of this number are correct, so it passes the document check and fails
        // only when the customer is looked up.
        c.LancarCredito("714.602.380-01", "00", 10, 0, rtl::Now(), {}, {}, {});
        FAIL() << "no error";
    } catch (const core::ERecNotFoundError& e) {
        EXPECT_STREQ(e.what(), "Cliente não cadastrado");
    }
    EXPECT_THROW(c.LancarCredito(kCpf, "00", -1, 0, rtl::Now(), {}, {}, {}), core::EArgumentoInvalido);
}

TEST_F(TCreditosTest, PostingAndUsingCreditKeepTheBalancesAndTheirRefundablePart) {
    TCreditos c = Creditos();
    c.LancarCredito(kCpf, "00", 100, 40, rtl::Now(), {}, {}, {});
    c.LancarCredito(kCpf, "01", 50, 0, rtl::Now(), rtl::Variant(3), {}, {});
    double saldo = 0, ress = 0;
    EXPECT_TRUE(c.GetSaldos(kCpf, saldo, ress));
    EXPECT_DOUBLE_EQ(saldo, 150);
    EXPECT_DOUBLE_EQ(ress, 40);
    EXPECT_DOUBLE_EQ(c.GetSaldoAtualCliente(1), 150);

    // The use of 100 is larger than the refundable 40, so its entry takes off all 40 along with
    // the 100. That leaves a balance of 150 - 100 = 50 with nothing refundable in it.
    const int uso = c.BaixarCredito(kCpf, "10", 100, rtl::Now(), {}, {}, rtl::Variant(55), {});
    EXPECT_DOUBLE_EQ(ValorPadrao(rtl::Format("select valor from creditos_lanc where id = %d", uso)).AsDouble(), -100);
    EXPECT_DOUBLE_EQ(ValorPadrao(rtl::Format("select vr_ressarcivel from creditos_lanc where id = %d", uso)).AsDouble(),
                     -40);
    EXPECT_TRUE(c.GetSaldosCliente(1, saldo, ress));
    EXPECT_DOUBLE_EQ(saldo, 50);
    EXPECT_DOUBLE_EQ(ress, 0);

    // The balance check tolerates a tiny excess: 50.00005 against 50 goes through, while 0.01 from
    // the emptied account is refused.
    EXPECT_NO_THROW(c.BaixarCredito(kCpf, "10", 50.00005, rtl::Now(), {}, {}, {}, {}));
    try {
        c.BaixarCredito(kCpf, "10", 0.01, rtl::Now(), {}, {}, {}, {});
        FAIL() << "no error";
    } catch (const core::EArgumentoInvalido& e) {
        EXPECT_STREQ(e.what(), "Saldo insuficiente para realizar operação");
    }
    SaldoIgualSomaDosLancamentos("52998224725");
    EXPECT_DOUBLE_EQ(c.GetSaldoNaData(kCpf, rtl::EncodeDate(2024, 3, 4)), 0);
    // The movements add up to 150 - 100 - 50.00005, a hair off zero, hence the tolerance. The day
    // before has no entries and must give exactly 0.
    EXPECT_NEAR(c.GetSaldoNaData(kCpf, rtl::EncodeDate(2024, 3, 5)), 0, 0.001);
    // Customer 2 has had no postings, and GetSaldos reports that by returning false.
    EXPECT_FALSE(c.GetSaldos(kCnpj, saldo, ress));
}

TEST_F(TCreditosTest, AnEntryIsReversedOnceAndAReversalIsFinal) {
    TCreditos c = Creditos();
    const int lanc = c.LancarCredito(kCpf, "00", 80, 30, rtl::Now(), {}, {}, {});
    // A reversal is an entry of its own with code 21; the call returns its id, and the original
    // entry stays in place.
    const int estorno = c.EstornarLancamento(lanc, false);
    EXPECT_EQ(rtl::Trim(ValorPadrao(rtl::Format("select cod_op from creditos_lanc where id = %d", estorno)).AsString()),
              "21");
    EXPECT_DOUBLE_EQ(c.GetSaldoAtual(kCpf), 0);
    EXPECT_DOUBLE_EQ(c.GetSaldoRessarcivel(kCpf), 0);
    struct Caso {
        int id;
        const char* mensagem;
    };
    for (const Caso& caso :
         {Caso{lanc, "Este lançamento já foi estornado"}, Caso{estorno, "Um estorno não pode ser estornado"}}) {
        try {
            // Passing true lifts the age limit, so these refusals come from the reversal rules
            // themselves and not from the entry's age.
            c.EstornarLancamento(caso.id, true);
            ADD_FAILURE() << caso.id;
        } catch (const core::EValidationError& e) {
            EXPECT_STREQ(e.what(), caso.mensagem);
        }
    }
    SaldoIgualSomaDosLancamentos("52998224725");
}

TEST_F(TCreditosTest, OnlyRecentEntriesOfThisCompanyAreReversible) {
    TCreditos c = Creditos();
    const int antigo = c.LancarCredito(kCpf, "00", 10, 0, rtl::IncMinute(rtl::Now(), -31), {}, {}, {});
    const int outraEmpresa = c.LancarCredito(kCpf, "00", 10, 0, rtl::Now(), {}, {}, {});
    // The company is changed directly in the table to get an entry that is recent but belongs
    // elsewhere.
    ExecutarPadrao(rtl::Format("update creditos_lanc set acodempresa = '02' where id = %d", outraEmpresa));
    for (int id : {antigo, outraEmpresa}) EXPECT_THROW(c.EstornarLancamento(id, false), core::EValidationError) << id;
    // The flag that lets the old entry through does not help across companies.
    EXPECT_THROW(c.EstornarLancamento(outraEmpresa, true), core::EValidationError);
    EXPECT_NO_THROW(c.EstornarLancamento(antigo, true));
    EXPECT_THROW(c.EstornarLancamento(987654, true), core::ERecNotFoundError);
}

TEST_F(TCreditosTest, DeletingAnEntryTakesItAndItsReversalOutOfTheBalance) {
    TCreditos c = Creditos();
    c.LancarCredito(kCnpj, "00", 100, 20, rtl::Now(), {}, {}, {});
    const int segundo = c.LancarCredito(kCnpj, "00", 30, 5, rtl::Now(), {}, {}, {});
    const int terceiro = c.LancarCredito(kCnpj, "00", 7, 0, rtl::Now(), {}, {}, {});
    c.EstornarLancamento(segundo, false);
    // The entry goes together with its reversal, +30 and -30, so the balance stays at 107.
    // Removing the 7 then leaves 100, and one of the four entries remains.
    c.ExcluirLancamento(segundo);
    c.ExcluirLancamento(terceiro);
    EXPECT_DOUBLE_EQ(c.GetSaldoAtual(kCnpj), 100);
    EXPECT_DOUBLE_EQ(c.GetSaldoRessarcivel(kCnpj), 20);
    EXPECT_EQ(ValorPadrao("select count(*) from creditos_lanc").AsInteger(), 1);
    SaldoIgualSomaDosLancamentos("11222333000181");
}

TEST_F(TCreditosTest, ARefundUsesAnOpenAuthorisationOnce) {
    TCreditos c = Creditos();
    c.LancarCredito(kCpf, "00", 60, 60, rtl::Now(), {}, {}, {});
    ExecutarPadrao(
        "insert into creditos_autz (codigo, cpf_cnpj, valor, status) values ('AUT1', '52998224725', 40, 'A')");
    EXPECT_THROW(c.EfetuarPagamento(kCpf, "NAOHA", "30", 10), core::EValidationError);
    try {
        // The balance of 60 would cover 45; it is the authorised 40 that sets the limit. The
        // refused attempt leaves the authorisation open for the next call.
        c.EfetuarPagamento(kCpf, "AUT1", "30", 45);
        FAIL() << "no error";
    } catch (const core::EArgumentoInvalido& e) {
        EXPECT_STREQ(e.what(), "Valor do ressarcimento é maior que o valor autorizado");
    }
    const int id = c.EfetuarPagamento(kCpf, "AUT1", "30", 40);
    EXPECT_DOUBLE_EQ(c.GetSaldoAtual(kCpf), 20);
    EXPECT_DOUBLE_EQ(c.GetSaldoRessarcivel(kCpf), 60);
    EXPECT_EQ(rtl::Trim(ValorPadrao("select status from creditos_autz where codigo = 'AUT1'").AsString()), "B");
    EXPECT_DOUBLE_EQ(ValorPadrao(rtl::Format("select valor from creditos_lanc where id = %d", id)).AsDouble(), -40);
    try {
        // The balance of 20 would cover this, but the authorisation now has status B and is no
        // longer found.
        c.EfetuarPagamento(kCpf, "AUT1", "30", 10);
        FAIL() << "no error";
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(), "Código de autorização não localizada para o CPF/CNPJ informado");
    }
}

TEST_F(TCreditosTest, TheHistoryIsAnUnopenedQueryOfThePeriod) {
    TCreditos c = Creditos();
    c.LancarCredito(kCpf, "00", 10, 0, rtl::Now(), {}, {}, {});
    // The query comes back with its parameters filled in and is opened by the caller. The end date
    // is stretched to 23:59:59 so that entries made during the last day are included.
    auto h = c.GetHistorico(kCpf, true, rtl::EncodeDate(2024, 3, 1), rtl::EncodeDate(2024, 3, 5));
    EXPECT_EQ(h->SQL()[h->SQL().Count() - 1], "  desc");
    EXPECT_EQ(h->ParamByName("cpf_cnpj").AsString(), "52998224725");
    EXPECT_EQ(rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", h->ParamByName("dt_fin").AsDateTime()), "05/03/2024 23:59:59");
    EXPECT_NO_THROW(h->Open());
}

}  // namespace
}  // namespace brevanto
