/*
 * Exercises cash accounts and the ledger accounts behind customers and suppliers. The fixture
 * seeds two parent ledger accounts, and Conta inserts a cash account with chosen rules, which a
 * TContas object then locates and debits. The tests fix the rounding to cents, the order in which
 * limit, negative balance and blocking rules apply to a debit, and the exact error texts. Ledger
 * accounts are looked up through static methods with a cache that outlives a test, so the test
 * using it clears it at both ends.
 */
#include "brevanto/dmContas.h"

#include <gtest/gtest.h>

#include "PessoasTeste.h"
#include "brevanto/dmContasContabeis.h"
#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"

using namespace brevanto;

namespace {

class ContasTest : public teste::PessoasTest {
public:
    static void SetUpTestSuite() {
        PrepararPessoas();
        ExecutarFora(
            "insert into CONTAS_CONTABEIS (ROW_ID, CODIGO, NOME, CODIGO_CICC) values (1, '1.1.02', "
            "'CLIENTES', '1.1.02')");
        ExecutarFora(
            "insert into CONTAS_CONTABEIS (ROW_ID, CODIGO, NOME, CODIGO_CICC) values (2, '2.1.01', "
            "'FORNECEDORES', '2.1.01')");
        // Rows 1 and 2 were inserted with fixed ids. Moving the generator to 10 keeps the ids of
        // ledger accounts created later from colliding with them.
        ExecutarFora("set generator GEN_CONTAS_CTB_ID to 10");
    }

protected:
    // A committed-in-transaction account with the given rules.
    static int Conta(const std::string& tipo, const std::string& permiteNegativo, const std::string& checar,
                     const std::string& limite, const std::string& saldo, const std::string& vinculo = "null",
                     const std::string& bloqueada = "F") {
        // Static, so the ids run on from 1001 through all tests of the process and no two accounts
        // share one.
        static int proximo = 1000;
        const int id = ++proximo;
        // limite, saldo and vinculo go into the SQL without quotes, so callers pass numeric
        // literals or the word null. The other arguments are quoted here. The reason for blocking
        // is always 'ATRASO', which the blocked account test expects in its message.
        ExecutarPadrao(
            "insert into CONTAS (ID, NOME, TIPO, PERMITE_SALDO_NEGAT, CHECK_LIMITE, LIMITE, SALDO, CLIENTE_ID, "
            "BLOQUEADA, MOTIVO, ACODEMPRESA) values (" +
            std::to_string(id) + ", 'CONTA " + std::to_string(id) + "', '" + tipo + "', '" + permiteNegativo + "', '" +
            checar + "', " + limite + ", " + saldo + ", " + vinculo + ", '" + bloqueada + "', 'ATRASO', '01')");
        return id;
    }
};

// A raw Currency unit is a ten-thousandth, so a cent is 100 raw units: 9000 cents become raw
// 900000, which is 90.00.
rtl::Currency Reais(std::int64_t centavos) { return rtl::Currency::FromRaw(centavos * 100); }

}  // namespace

TEST_F(ContasTest, DebitRoundsToCentsAndRefusesNegativeValues) {
    TContas contas(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(contas.Localizar(rtl::Variant(Conta("D", "T", "F", "0", "100"))));
    contas.Debitar(rtl::Currency::FromRaw(100040));  // 10.004
    // 10.004 is rounded to 10.00 before it is subtracted, so 100.00 becomes exactly 90.00.
    EXPECT_EQ(contas.GetSaldo(), Reais(9000));
    EXPECT_THROW(contas.Debitar(rtl::Currency::FromInt(-1)), EContaError);
    // Unlike Debitar, which refuses -1, this call accepts it and takes 1.00 from the balance,
    // 90.00 to 89.00.
    contas.LancarDebito("DEBITO DE TESTE", 7, rtl::Currency::FromInt(-1), rtl::EncodeDate(2024, 5, 1),
                        rtl::Variant("01"), rtl::Variant::Null());
    EXPECT_EQ(contas.GetSaldo(), Reais(8900)) << "the value is made absolute";
    // The history row keeps the sign as it was passed, -1.00, even though the balance was changed
    // by the absolute value.
    EXPECT_EQ(
        ValorPadrao("select operacao || '|' || valor || '|' || acodusuario || '|' || formapgto from historicocontas "
                    "where conta_id = " +
                    rtl::VarToStr(contas.GetID()))
            .AsString(),
        "D|-1.00|7|01");
    // Raw 1250 is 0.1250, halfway between 0.12 and 0.13, and goes to the even 0.12. Raw 1350 is
    // 0.1350 and goes to the even 0.14.
    EXPECT_EQ(TContas::ArredondarCentavos(rtl::Currency::FromRaw(1250)), rtl::Currency::FromRaw(1200)) << "tie to even";
    EXPECT_EQ(TContas::ArredondarCentavos(rtl::Currency::FromRaw(1350)), rtl::Currency::FromRaw(1400));
}

TEST_F(ContasTest, BalanceRules) {
    struct Caso {
        const char* tipo;
        const char* negativo;
        const char* checar;
        const char* limite;
        const char* saldo;
        const char* vinculo;
        std::int64_t debito;
        bool aceito;
    };
    // The last two rows start from a zero balance with a limit of 100: a debit of 99 leaves -99
    // and passes, 101 leaves -101 and is refused. For "G" the same debit from 500 to 499 passes or
    // fails depending only on the link.
    const Caso casos[] = {
        {"C", "T", "T", "100", "150", "null", 10, false},  // 140 is above the limit
        {"C", "T", "T", "100", "150", "null", 160, true},  // a balance at or below 0 is not checked for "C"
        {"C", "F", "F", "0", "50", "null", 60, false},     // no negative balance allowed
        {"G", "T", "T", "10", "500", "null", 1, true},     // "G" unlinked: never checked
        {"G", "T", "T", "10", "500", "10", 1, false},      // linked: checked
        {"D", "T", "T", "100", "0", "null", 99, true},    {"D", "T", "T", "100", "0", "null", 101, false},
    };
    for (const Caso& c : casos) {
        TContas contas(BancoPadrao(), TransacaoPadrao());
        // A new account is made for each row, so a debit accepted in one case cannot change the
        // balance of the next.
        ASSERT_TRUE(contas.Localizar(rtl::Variant(Conta(c.tipo, c.negativo, c.checar, c.limite, c.saldo, c.vinculo))));
        bool aceito = true;
        try {
            contas.Debitar(rtl::Currency::FromInt(c.debito));
        } catch (const EContaError& e) {
            aceito = false;
            // Where a negative balance is allowed, the limit is the only rule in these rows that
            // can refuse the debit, so its text is required. The row with "F" is refused for its
            // negative balance and its message is not checked.
            if (std::string(c.negativo) == "T") {
                EXPECT_NE(std::string(e.what()).find("Operação excede o limite da conta"), std::string::npos)
                    << e.what();
            }
        }
        EXPECT_EQ(aceito, c.aceito) << c.tipo << " " << c.limite << " " << c.saldo << " -" << c.debito;
    }
    TContas contas(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(contas.Localizar(rtl::Variant(Conta("C", "T", "T", "100", "150"))));
    try {
        contas.Debitar(rtl::Currency::FromInt(10));
    } catch (const EContaError& e) {
        // The message quotes the balance before the debit, 150,00, and not the 140,00 it would
        // have led to.
        EXPECT_EQ(std::string(e.what()), "Operação excede o limite da conta CONTA " + rtl::VarToStr(contas.GetID()) +
                                             ". Limite: 100,00. Saldo atual: 150,00");
    }
    // Negative balances are allowed and the limit is not checked, so blocking is the one rule left
    // to refuse this debit.
    ASSERT_TRUE(contas.Localizar(rtl::Variant(Conta("C", "T", "F", "0", "10", "null", "T"))));
    try {
        contas.Debitar(rtl::Currency::FromInt(1));
        ADD_FAILURE();
    } catch (const EContaError& e) {
        EXPECT_STREQ(e.what(), "A conta está bloqueada. Motivo: ATRASO");
    }
}

TEST_F(ContasTest, CreatedAccountKeepsItsCents) {
    TContas contas(BancoPadrao(), TransacaoPadrao());
    contas.CriarConta("CENTAVOS", "77", rtl::EncodeDate(2024, 1, 2), rtl::Currency::FromRaw(123456789), true, true,
                      rtl::Currency::FromRaw(98765432100), true, rtl::Variant::Null());
    EXPECT_EQ(contas.GetNome(), "CENTAVOS");
    EXPECT_EQ(contas.GetSaldo(), rtl::Currency::FromRaw(123456800)) << "12345.6789 rounded by the column to 12345.68";
    EXPECT_EQ(contas.GetLimite(), rtl::Currency::FromRaw(98765432100)) << "9876543.21 exactly";
    EXPECT_EQ(contas.GetTipoConta(), 1);
    EXPECT_TRUE(contas.GetCheck_Limite());
    // A name made of blanks counts as missing and no account is created from it.
    EXPECT_THROW(contas.CriarConta(" ", "", 0, {}, false, false, {}, false, rtl::Variant::Null()), EContaError);
    // An account can be linked once: after supplier 5 is set, linking supplier 6 must fail instead
    // of replacing it.
    contas.VincularFornecedor(rtl::Variant(5));
    EXPECT_EQ(contas.GetVinculo(), 2);
    EXPECT_THROW(contas.VincularFornecedor(rtl::Variant(6)), rtl::Exception);
}

TEST_F(ContasTest, ListOptions) {
    // One unlinked account, one linked to customer 10 and one of type "X". The last two are the
    // kinds that the shorter list must leave out.
    Conta("D", "F", "F", "0", "0");
    Conta("C", "F", "F", "0", "0", "10");
    Conta("X", "F", "F", "0", "0");
    TContas contas(BancoPadrao(), TransacaoPadrao());
    contas.AbrirLista("NOME", 7);
    // Counts are compared with each other, not with fixed numbers, so accounts from other tests do
    // not matter. The first count is stored because the same object is reopened for the second
    // list.
    const int todas = contas.RecordCount();
    contas.AbrirLista("NOME", 15);
    const int livres = contas.RecordCount();
    EXPECT_LT(livres, todas);
    for (contas.First(); !contas.Eof(); contas.Next()) {
        EXPECT_EQ(contas.GetVinculo(), 0);
        EXPECT_NE(contas.FieldByName("TIPO").AsString(), "X");
    }
    // A null key is treated differently by the two calls: opening by customer asserts, while
    // Localizar simply finds nothing.
    EXPECT_THROW(contas.AbrirPorCliente(rtl::Variant::Null()), EAssertionFailed);
    EXPECT_FALSE(contas.Localizar(rtl::Variant::Null()));
}

TEST_F(ContasTest, LedgerAccountsOfParticipantsAreMadeOnce) {
    // The cache is static, so entries left by earlier code could hide what this test reads from
    // the database.
    TContasContabeis::LimparCacheCicc();
    const int primeira = TContasContabeis::ContaCliente(Connection->Database(), Connection->Transaction(), 42);
    const int segunda = TContasContabeis::ContaCliente(Connection->Database(), Connection->Transaction(), 42);
    EXPECT_EQ(primeira, segunda);
    // The code is the parent's code plus the participant's id padded to seven digits: 42 gives
    // "1.1.02.0000042" and the name "C-0000042". The parent id 1 is the customers row seeded by
    // the fixture.
    EXPECT_EQ(ValorPadrao("select codigo || '|' || nome || '|' || tipo || '|' || conta_mae_id from contas_contabeis "
                          "where row_id = " +
                          std::to_string(primeira))
                  .AsString(),
              "1.1.02.0000042|C-0000042|D|1");
    const int fornecedor = TContasContabeis::ContaFornecedor(Connection->Database(), Connection->Transaction(), 7);
    EXPECT_EQ(ValorPadrao("select nome from contas_contabeis where row_id = " + std::to_string(fornecedor)).AsString(),
              "F-0000007");

    EXPECT_EQ(TContasContabeis::IdPorCicc(" 2.1.01", Connection->Database(), Connection->Transaction()), 2)
        << "trimmed for the database";
    // The row no longer carries the code, so a second answer of 2 can come only from the cache.
    // Changing a code in the table therefore does not affect lookups until the cache is cleared.
    ExecutarPadrao("update contas_contabeis set codigo_cicc = 'outro' where row_id = 2");
    EXPECT_EQ(TContasContabeis::IdPorCicc(" 2.1.01", Connection->Database(), Connection->Transaction()), 2)
        << "cached under the code as given";
    EXPECT_THROW(TContasContabeis::IdPorCicc("9.9.99", Connection->Database(), Connection->Transaction()),
                 core::ERecNotFoundError);
    // The cache still maps the old code to row 2, which would mislead later tests in the same
    // process.
    TContasContabeis::LimparCacheCicc();
}
