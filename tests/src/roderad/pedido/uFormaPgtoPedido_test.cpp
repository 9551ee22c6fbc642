// The payment methods an order may use, their availability to a customer, the
// down payment and the instalment check before saving.
#include "roderad/pedido/uFormaPgtoPedido.h"

#include <gtest/gtest.h>

#include "brevanto/uExceptionsApp.h"
#include "db/Firebird.h"
#include "support/TestDatabase.h"
#include "support/ui/ScriptedDialogs.h"

namespace roderad::teste {
namespace {

// Seeds one set of payment methods and customers for the whole suite, then gives each test its own
// connection and transaction. The tests in this fixture only query the seeded rows, so they can
// run in any order. A changed row can shift the expected lists and indexes in several tests at
// once.
class FormasPgtoTest : public testsupport::DatabaseTest {
protected:
    static void SetUpTestSuite() {
        // This static function hides the base one of the same name, so the base setup has to be
        // called explicitly, and before Db() is used here.
        testsupport::DatabaseTest::SetUpTestSuite();
        auto d = Db().Connect();
        // FLAGS values are sums of bits: 129 is 128 + 1, money-like and listable, while 7 is 4 + 2
        // + 1, cash but kept out of lists. The table is emptied first so that the expected lists
        // can be exact.
        db::Transaction tx(*d);
        // flags: 2 kept out of lists, 4 cash, 128 counts as money.
        for (const char* sql : {
                 "DELETE FROM FORMAS_PGTO",
                 "INSERT INTO FORMAS_PGTO (CODIGO, DESCRICAO, FLAGS, LINATIVO) VALUES ('00', 'DINHEIRO', 5, 'F')",
                 "INSERT INTO FORMAS_PGTO (CODIGO, DESCRICAO, FLAGS, LINATIVO) VALUES ('01', 'CHEQUE', 1, 'F')",
                 "INSERT INTO FORMAS_PGTO (CODIGO, DESCRICAO, FLAGS, LINATIVO) VALUES ('02', 'DUPLICATA', 1, 'F')",
                 "INSERT INTO FORMAS_PGTO (CODIGO, DESCRICAO, FLAGS, LINATIVO) VALUES ('03', 'FORA DA LISTA', 3, 'F')",
                 "INSERT INTO FORMAS_PGTO (CODIGO, DESCRICAO, FLAGS, LINATIVO) VALUES ('04', 'INATIVA', 1, 'T')",
                 "INSERT INTO FORMAS_PGTO (CODIGO, DESCRICAO, FLAGS, LINATIVO) VALUES ('05', 'VALE', 129, 'F')",
                 "INSERT INTO FORMAS_PGTO (CODIGO, DESCRICAO, FLAGS, LINATIVO) VALUES ('06', 'VALE INATIVO', 129, 'T')",
                 "INSERT INTO FORMAS_PGTO (CODIGO, DESCRICAO, FLAGS, LINATIVO) VALUES ('10', 'AV FORA', 7, 'F')",
                 "INSERT INTO FORMAS_PGTO (CODIGO, DESCRICAO, FLAGS, LINATIVO) VALUES ('82', 'DELIVERY', 7, 'F')",
                 "INSERT INTO CLIENTE (ACODCLIENTE, ANOME, PAGAMENTO) VALUES (100, 'COM LISTA', '02')",
                 "INSERT INTO CLIENTE (ACODCLIENTE, ANOME) VALUES (200, 'OUTRO')",
                 "INSERT INTO CLIENTE_FORMAS_PGTO (ID, CLIENTE_ID, PGTO_ID) VALUES (9001, 100, '01')",
                 "INSERT INTO CLIENTE_FORMAS_PGTO (ID, CLIENTE_ID, PGTO_ID) VALUES (9002, 100, '03')",
                 "INSERT INTO CLIENTE_FORMAS_PGTO (ID, CLIENTE_ID, PGTO_ID) VALUES (9003, 100, '05')",
                 "INSERT INTO CLIENTE_FORMAS_PGTO (ID, CLIENTE_ID, PGTO_ID) VALUES (9004, 100, '00')",
                 "INSERT INTO CLIENTE_FORMAS_PGTO (ID, CLIENTE_ID, PGTO_ID) VALUES (9005, 100, '06')",
                 "INSERT INTO CLIENTE_FORMAS_PGTO (ID, CLIENTE_ID, PGTO_ID) VALUES (9006, 200, '04')",
                 "INSERT INTO CLIENTE_FORMAS_PGTO (ID, CLIENTE_ID, PGTO_ID) VALUES (9007, 200, '03')",
             })
            d->ExecuteImmediate(tx, sql);
        // Each test reads through a separate connection, which cannot see these rows until they
        // are committed.
        tx.Commit();
    }
    void SetUp() override {
        banco = Db().Connect();
        tx = std::make_unique<db::Transaction>(*banco);
    }
    void TearDown() override {
        // The transaction was built on the connection, so it is released first.
        tx.reset();
        banco.reset();
    }
    // Joins the listed codes with commas in the order returned, so a comparison checks order as
    // well as content. An empty list gives an empty string.
    std::string Codigos(const std::string& status, bool usarFPCliente, std::optional<std::int32_t> cliente) {
        std::string r;
        for (const auto& f : ListarFormasPgto(*banco, *tx, status, usarFPCliente, cliente))
            r += (r.empty() ? "" : ",") + f.codigo;
        return r;
    }
    // Declared before the transaction so that default member destruction, which runs in reverse,
    // also ends the transaction before the connection.
    std::unique_ptr<db::Database> banco;
    std::unique_ptr<db::Transaction> tx;
};

// Methods 03 and 10 drop out through flag 2, 04 and 06 through being inactive. Status B with no
// customer still offers 01 and 02, which the consumer rows lack. For customer 100, 02 comes from
// PAGAMENTO and 82 needs no link row. Customer 200 is linked only to 04 (inactive) and 03 (flag
// 2), which leaves just 82; even 00 is missing there.
TEST_F(FormasPgtoTest, ListaDeFormas) {
    struct {
        const char* nome;
        const char* status;
        bool usarFPCliente;
        std::optional<std::int32_t> cliente;
        const char* codigos;
    } casos[] = {
        {"cancelled order", "C", true, 100, "00,01,02,05,82"},
        {"invoiced order", "B", false, std::nullopt, "00,01,02,05,82"},
        {"consumer: cash and money-like only, 82 despite flag 2", "", false, std::nullopt, "00,05,82"},
        {"consumer with customer lists on", "", true, std::nullopt, "00,05,82"},
        {"customer without customer lists", "", false, 100, "00,01,02,05,82"},
        {"customer's list, default and fixed methods, active only", "", true, 100, "00,01,02,05,82"},
        {"another customer's list is not offered", "", true, 200, "82"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Codigos(c.status, c.usarFPCliente, c.cliente), c.codigos);
    }
}

// The list here is 00,01,02,05,82, so 05 sits at index 3. With the flag off the code is ignored
// and the first entry is chosen; with it on, "5" finds the same entry as "05". An empty list
// yields -1.
TEST_F(FormasPgtoTest, IndiceInicial) {
    auto lista = ListarFormasPgto(*banco, *tx, "", false, 100);
    EXPECT_EQ(IndiceInicialFormaPgto(lista, false, "05"), 0);
    EXPECT_EQ(IndiceInicialFormaPgto(lista, true, "05"), 3);
    EXPECT_EQ(IndiceInicialFormaPgto(lista, true, "5"), 3);
    EXPECT_EQ(IndiceInicialFormaPgto({}, false, ""), -1);
}

// With customer lists on, 02 is refused to customer 200, who has neither a link nor a default for
// it, yet allowed once lists are off. With no customer, even the inactive 04 passes, so this check
// does not replace the filtering done by the listing.
TEST_F(FormasPgtoTest, DisponivelParaOCliente) {
    struct {
        bool usarFPCliente;
        std::optional<std::int32_t> cliente;
        const char* codigo;
        bool disponivel;
    } casos[] = {
        {true, 100, "01", true},                                                               // in the list
        {true, 100, "02", true},                                                               // the customer's default
        {true, 100, "00", true},                                                               // always
        {true, 100, "04", false},         {true, 200, "02", false}, {false, 200, "02", true},  // without customer lists
        {true, std::nullopt, "04", true},
    };
    for (const auto& c : casos) {
        // The 0 only labels the trace; the call below still receives the empty optional.
        SCOPED_TRACE(std::string(c.codigo) + " for " + std::to_string(c.cliente.value_or(0)));
        EXPECT_EQ(FormaPgtoDisponivelCliente(*banco, *tx, c.usarFPCliente, c.cliente, c.codigo), c.disponivel);
    }
}

// The limit is inclusive: a down payment equal to the order passes and one cent more throws.
TEST(FormaPgtoPedido, ValorDeEntrada) {
    EXPECT_NO_THROW(ValidarValorEntrada(100.0, 100.0));
    EXPECT_THROW(ValidarValorEntrada(100.01, 100.0), app::EValidationError);
    // Catches the exception again to compare its text. A missing throw would go unnoticed here,
    // but the type check above already reports it.
    try {
        ValidarValorEntrada(100.01, 100.0);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "O valor da entrada não pode ser superior ao valor do pedido");
    }
}

// Every row uses an order of 100 and a down payment of 20, so instalments must total 80: 80 is
// accepted, 79 stops with a warning. A zero total also stops, unless chequesZero turns it into a
// question. Codes 01 and 08 ask about cheques, and 02 is accepted even with nothing generated.
TEST(FormaPgtoPedido, ConferenciaDasParcelas) {
    using R = TResultadoParcelas;
    struct {
        const char* nome;
        const char* codigo;
        bool aVista, conferem;
        double parcelado;
        bool chequesZero;
        R esperado;
    } casos[] = {
        {"cash code", "00", false, false, 0, false, R::Aceitas},
        {"cash method", "07", true, false, 0, false, R::Aceitas},
        {"instalments add up", "07", false, true, 0, false, R::Aceitas},
        {"cheque", "01", false, false, 0, false, R::PerguntarCheques},
        {"cheque 08", "08", false, false, 0, false, R::PerguntarCheques},
        {"exempt", "02", false, false, 0, false, R::Aceitas},
        {"total equals order less down payment", "07", false, false, 80, false, R::Aceitas},
        {"total differs", "07", false, false, 79, false, R::AvisarEParar},
        {"zero total", "07", false, false, 0, false, R::AvisarEParar},
        {"zero allowed: asked", "07", false, false, 0, true, R::PerguntarDuplicatas},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(ConferirParcelas(c.codigo, c.aVista, c.conferem, c.parcelado, 100, 20, c.chequesZero), c.esperado);
    }
    // From here the outcome is turned into dialogs and a yes or no. Each expected box is scripted
    // before the call that opens it: answering No to the cheque question returns false, and the
    // warning returns false without offering a choice. Code 02 returns true with no box scripted.
    ui::test::ScriptedDialogs caixas;
    caixas.ExpectQuestion("Alerta", "ATENÇÃO! Os cheques ainda não foram gerados corretamente. Confirma?", ui::mrNo);
    EXPECT_FALSE(VerificarParcelas("01", false, false, 0, 100, 0, false));
    caixas.ExpectWarning(
        "ATENÇÃO! As Duplicatas/Boletos/Cartão ainda não foram geradas corretamente. \rPara continuar a finalização "
        "será necessário gerar as parcelas corretamente.");
    EXPECT_FALSE(VerificarParcelas("07", false, false, 0, 100, 0, false));
    EXPECT_TRUE(VerificarParcelas("02", false, false, 0, 100, 0, false));
}

}  // namespace
}  // namespace roderad::teste
