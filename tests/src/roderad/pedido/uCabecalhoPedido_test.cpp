// The customer side of the order header without a screen: salesperson and
// broker checks on a real database, the credit-control check with its prompts,
// the credit-limit question, the exchange-credit write-off and the warranty
// salesperson.
#include "roderad/pedido/uCabecalhoPedido.h"

#include <gtest/gtest.h>

#include <set>

#include "brevanto/uExceptionsApp.h"
#include "db/Firebird.h"
#include "roderad/pedido/uAmbienteEditorPedido.h"
#include "rtl/Exceptions.h"
#include "support/TestDatabase.h"
#include "support/ui/ScriptedDialogs.h"

namespace roderad::teste {
namespace {

using ui::test::ScriptedDialogs;

class TAutorizacoesFake : public IAutorizacoesPedido {
public:
    std::set<std::string> chaves;
    std::optional<std::string> supervisor;  // none: the supervisor refuses
    int pedidosSupervisor = 0;
    bool TemPermissao(const std::string& chave) override { return chaves.count(chave) > 0; }
    std::optional<TAutorizacao> Autorizar(const std::string&, const std::string&) override { return std::nullopt; }
    // What the last request said it authorises.
    std::string motivo;
    // The reason and the counter are stored before the answer goes back, so a refused request is
    // counted as well as a granted one.
    std::optional<std::string> SolicitarSenhaSupervisor(const std::string& m) override {
        motivo = m;
        ++pedidosSupervisor;
        return supervisor;
    }
};

// Runs against a real database. The salespeople are inserted once for the suite, then each test
// works on its own connection and transaction; no test commits that transaction.
class CabecalhoBancoTest : public testsupport::DatabaseTest {
protected:
    // Hides the base set-up of the same name, so it has to call it explicitly, before Db() is
    // used.
    static void SetUpTestSuite() {
        testsupport::DatabaseTest::SetUpTestSuite();
        auto d = Db().Connect();
        db::Transaction tx(*d);
        // One row for each mix of type (V or C) and INATIVO (F or T). Tests refer to these rows by
        // code, and 99 has to stay unregistered.
        for (const char* sql : {
                 "INSERT INTO VENDEDORES (ACODVENDEDOR, ATIPO_VENDEDOR, ANOME, INATIVO) VALUES (1, 'V', 'ANA', 'F')",
                 "INSERT INTO VENDEDORES (ACODVENDEDOR, ATIPO_VENDEDOR, ANOME, INATIVO) VALUES (2, 'V', 'BIA', 'T')",
                 "INSERT INTO VENDEDORES (ACODVENDEDOR, ATIPO_VENDEDOR, ANOME, INATIVO) VALUES (3, 'C', 'CAIO', 'F')",
                 "INSERT INTO VENDEDORES (ACODVENDEDOR, ATIPO_VENDEDOR, ANOME, INATIVO) VALUES (4, 'C', 'DANI', 'T')",
             })
            d->ExecuteImmediate(tx, sql);
        // The tests read through other connections, which see these rows only once they are
        // committed.
        tx.Commit();
    }
    void SetUp() override {
        banco = Db().Connect();
        tx = std::make_unique<db::Transaction>(*banco);
    }
    // The transaction was built on the connection, so it is released first.
    void TearDown() override {
        tx.reset();
        banco.reset();
    }
    void Sql(const std::string& sql) { banco->ExecuteImmediate(*tx, sql); }
    // Gives the first column of the first row, or -1 when no row comes back, which keeps an empty
    // result apart from a count of 0.
    int Contar(const std::string& sql) {
        db::Statement st(*banco, *tx, sql);
        st.Open();
        return st.Fetch() ? st.AsInteger(0) : -1;
    }

    // Declared before tx on purpose: members are destroyed in reverse order, so the transaction
    // goes before its connection here too.
    std::unique_ptr<db::Database> banco;
    std::unique_ptr<db::Transaction> tx;
};

// Runs f and turns its outcome into text: the message of a std::exception, or "" when nothing was
// thrown. An expected "" therefore means the check passed. Any value f returns is dropped, and the
// exception type is lost, so tests that care about the type use EXPECT_THROW.
template <class F>
std::string Erro(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST_F(CabecalhoBancoTest, VendedorECorretor) {
    // Each code goes through both checks. An absent code is refused for the salesperson but
    // accepted for the broker, who is optional here. Inactivity is reported ahead of a wrong type:
    // code 2 is a V, yet the broker check answers that the broker is inactive.
    struct {
        const char* nome;
        std::optional<std::int32_t> codigo;
        const char* vendedor;
        const char* corretor;
    } casos[] = {
        {"empty", std::nullopt, "Vendedor não cadastrado e/ou é inválido.", ""},
        {"not registered", 99, "Vendedor não cadastrado e/ou é inválido.", "Corretor não cadastrado e/ou é inválido."},
        {"active salesperson", 1, "", "O código informado não corresponde a um corretor. Verifique e tente novamente."},
        {"inactive salesperson", 2, "Vendedor inativo, escolha outro e tente novamente.",
         "Corretor inativo, escolha outro e tente novamente."},
        {"active broker", 3, "O código informado não corresponde a um vendedor, verifique e tente novamente.", ""},
        {"inactive broker", 4, "Vendedor inativo, escolha outro e tente novamente.",
         "Corretor inativo, escolha outro e tente novamente."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Erro([&] { ValidarVendedor(*banco, *tx, c.codigo); }), c.vendedor);
        EXPECT_EQ(Erro([&] { ValidarCorretor(*banco, *tx, c.codigo); }), c.corretor);
    }
    // Erro compares only the text, so the exception type is checked separately.
    EXPECT_THROW(ValidarVendedor(*banco, *tx, 99), app::EValidationError);
    EXPECT_EQ(NomeCorretor(*banco, *tx, 3), "CAIO");
    // The name lookup, unlike the checks above, does not throw for an unknown or absent code; it
    // returns an empty name.
    EXPECT_EQ(NomeCorretor(*banco, *tx, 99), "");
    EXPECT_EQ(NomeCorretor(*banco, *tx, std::nullopt), "");
}

TEST(CabecalhoPedido, CamposObrigatoriosETipoNota) {
    EXPECT_EQ(Erro([] { VerificarVendedorInformado(std::nullopt); }),
              "Escolha o vendedor antes de efetuar o lançamento");
    // No database is passed, so this check is only about a code being present, not about it being
    // registered.
    EXPECT_EQ(Erro([] { VerificarVendedorInformado(1); }), "");
    EXPECT_EQ(Erro([] { VerificarCorretorInformado(std::nullopt); }), "Escolha o corretor e tente novamente");
    EXPECT_EQ(DefinirTipoNota("N"), "N");
    EXPECT_EQ(DefinirTipoNota("C"), "C");
    EXPECT_EQ(Erro([] { DefinirTipoNota("X"); }), "Tipo de nota inválido!");
}

TEST(CabecalhoPedido, DiasAtrasoExcedidoETextoDaSituacao) {
    // The result is the days beyond the tolerance, never below zero: 11 against 10 gives 1, while
    // 3 against 10 gives 0 and not -7.
    EXPECT_EQ(DiasAtrasoExcedido(10, 10), 0);
    EXPECT_EQ(DiasAtrasoExcedido(11, 10), 1);
    EXPECT_EQ(DiasAtrasoExcedido(3, 10), 0);
    TSituacaoCliente s;
    s.diasAtraso = 12;
    s.titulosAtraso = 2;
    s.titulosProtesto = 1;
    s.titulosDevolvidos = 3;
    // Counters and descriptions are paired by position, so the 1 here comes out on the SPC line
    // and the zeros on the other four.
    s.situacao = {1, 0, 0, 0, 0};
    s.descSituacao = {"SPC", "SERASA", "COBRANCA", "JURIDICO", "OUTROS"};
    EXPECT_EQ(TextoSituacaoCliente(s),
              "O Cliente não está em boa situação com a empresa:\r\nDias de Atraso: 12\r\nTitulos em Atraso: 2\r\n"
              "Titulos em Protesto: 1\r\nTitulos em Advogado: 0\r\nCheques Devolvidos: 3 \r\n"
              "SPC: 1 \r\nSERASA: 0 \r\nCOBRANCA: 0 \r\nJURIDICO: 0 \r\nOUTROS: 0 ");
}

// ---- credit control ------------------------------------------------------------------------------

class CreditoTest : public ::testing::Test {
protected:
    // The callbacks capture this and read the fixture's fields when called, so a test can change
    // conta, situacao, contaExiste or sim after set-up and the next check sees the new value.
    void SetUp() override {
        // The fixture and the environment share this object, which lets a test change the
        // supervisor's answer later.
        autorizacoes = std::make_shared<TAutorizacoesFake>();
        a.controlarCredito = true;
        a.cliente = 10;
        a.autorizacoes = autorizacoes;
        conta.limite = 1000;
        conta.saldoDisponivel = 300;
        // An empty optional stands for a customer with no account record, which is a different
        // case from a blocked account.
        a.conta = [this](std::int32_t) { return contaExiste ? std::optional<TContaCliente>(conta) : std::nullopt; };
        a.qtdePedidosEmAberto = [](std::int32_t) { return 2; };
        a.valorPedidosEmAberto = [](std::int32_t) { return 1250.5; };
        a.situacao = [this](std::int32_t) { return situacao; };
        a.confirmarSituacao = [this](const TSituacaoCliente&) {
            ++dialogos;
            return sim;
        };
        a.focarCliente = [this] { ++focos; };
        // Both arguments are joined with "|" so that one string comparison covers the pair.
        a.anotarAutorizacao = [this](const std::string& o, const std::string& t) { notas.push_back(o + "|" + t); };
    }
    std::shared_ptr<TAutorizacoesFake> autorizacoes;
    TAmbienteCredito a;
    TContaCliente conta;
    bool contaExiste = true;
    TSituacaoCliente situacao;
    bool sim = true;
    int dialogos = 0, focos = 0;
    std::vector<std::string> notas;
    TLimitesCliente limites;
};

TEST_F(CreditoTest, SemControleOuSemCliente) {
    a.controlarCredito = false;
    EXPECT_TRUE(VerificarSituacaoCliente(a, false, limites));
    EXPECT_EQ(limites.limiteTotal, "0,00");
    a.controlarCredito = true;
    // With credit control on, a missing customer makes the check return false; it does not throw.
    a.cliente.reset();
    EXPECT_FALSE(VerificarSituacaoCliente(a, false, limites));
}

TEST_F(CreditoTest, LimitesPreenchidos) {
    EXPECT_TRUE(VerificarSituacaoCliente(a, true, limites));
    EXPECT_EQ(limites.limiteTotal, "1.000,00");
    EXPECT_EQ(limites.limiteParcial, "300,00");
    EXPECT_EQ(limites.qtdPedPendentes, "2");
    EXPECT_EQ(limites.vrPedPendentes, "1.250,50");
    // The available limit is the balance less the open orders: 300 - 1250.50 = -950.50. The
    // balance itself is positive, so only the second negative flag is set.
    EXPECT_EQ(limites.limiteDisponivel, "-950,50");
    EXPECT_FALSE(limites.parcialNegativo);
    EXPECT_TRUE(limites.disponivelNegativo);
    EXPECT_EQ(dialogos, 0);
}

TEST_F(CreditoTest, ContaAusenteOuBloqueada) {
    ScriptedDialogs caixas;
    contaExiste = false;
    EXPECT_EQ(Erro([&] { VerificarSituacaoCliente(a, false, limites); }), "Falta aprovar o crédito do cliente");
    EXPECT_EQ(focos, 1);
    // Cash payment lets a missing account through, where the same call on credit threw just above.
    a.formaPgtoAVista = true;
    EXPECT_TRUE(VerificarSituacaoCliente(a, false, limites));

    contaExiste = true;
    conta.bloqueada = true;
    conta.motivo = "CHEQUE SEM FUNDO";
    // A blocked account only warns on a cash sale and the check still passes; on credit it throws,
    // with a different text.
    caixas.ExpectWarning("Este cliente está com pendências em aberto.\r\nMotivo: CHEQUE SEM FUNDO\r\nAvise a gerência");
    EXPECT_TRUE(VerificarSituacaoCliente(a, false, limites));
    a.formaPgtoAVista = false;
    EXPECT_EQ(Erro([&] { VerificarSituacaoCliente(a, false, limites); }),
              "Conta bloqueada.\r\nMotivo: CHEQUE SEM FUNDO");
    // One focus for the missing account and one for the blocked one, both on credit. The two cash
    // calls added none.
    EXPECT_EQ(focos, 2);
}

TEST_F(CreditoTest, SituacaoRuimPedeSupervisor) {
    situacao.boa = false;
    // Saying no and being refused by the supervisor end in the same error. Only a granted request
    // leaves a note.
    struct {
        const char* nome;
        bool sim;
        std::optional<std::string> supervisor;
        const char* erro;
        size_t notas;
    } casos[] = {
        {"no", false, std::nullopt, "Acesso negado", 0},
        {"yes, supervisor refuses", true, std::nullopt, "Acesso negado", 0},
        {"yes, supervisor grants", true, std::string("JOAO"), "", 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        sim = c.sim;
        autorizacoes->supervisor = c.supervisor;
        // Notes and focus count are cleared for each case, so the expectations below are per case
        // and not running totals.
        notas.clear();
        focos = 0;
        EXPECT_EQ(Erro([&] { VerificarSituacaoCliente(a, false, limites); }), c.erro);
        EXPECT_EQ(notas.size(), c.notas);
        // *c.erro reads the first character, which is zero for an empty text: focus returns to the
        // customer only when the sale was refused.
        EXPECT_EQ(focos, *c.erro ? 1 : 0);
    }
    // Relies on the granting case being last in the table. The loop clears notas on every pass, so
    // with another case last front() would be called on an empty vector.
    EXPECT_EQ(notas.front(),
              "Check_ContaCliente|Opção (Checa conta cliente inadimplente). Venda autorizada por: (JOAO)");
    // A cash sale does not look at the situation.
    a.formaPgtoAVista = true;
    dialogos = 0;
    EXPECT_TRUE(VerificarSituacaoCliente(a, false, limites));
    EXPECT_EQ(dialogos, 0);
}

TEST_F(CreditoTest, SituacaoDoClienteNoBotao) {
    // Without a customer.
    a.cliente.reset();
    EXPECT_EQ(Erro([&] { ConsultarSituacaoCliente(a, limites); }), "Informe o cliente");
    EXPECT_EQ(focos, 1);
    a.cliente = 10;
    {
        ScriptedDialogs caixas;
        contaExiste = false;
        caixas.ExpectMessage(ui::MsgIcon::Error, "Aviso", "Falta aprovar o crédito do cliente");
        // Here the button shows the message itself and then raises EAbort, whereas
        // VerificarSituacaoCliente throws the same text as the exception's message.
        EXPECT_THROW(ConsultarSituacaoCliente(a, limites), rtl::EAbort);
    }
    contaExiste = true;
    {
        ScriptedDialogs caixas;
        caixas.ExpectMessage(ui::MsgIcon::None, ui::ApplicationTitle(), "Este cliente está em boa situação!");
        ConsultarSituacaoCliente(a, limites);
        EXPECT_EQ(limites.limiteTotal, "1.000,00");
        EXPECT_EQ(limites.limiteParcial, "300,00");
    }
    {
        // Both warnings, the five category lines even with counters of 0.
        ScriptedDialogs caixas;
        conta.bloqueada = true;
        conta.motivo = "ATRASO";
        situacao.boa = false;
        situacao.diasAtraso = 12;
        situacao.titulosDevolvidos = 1;
        situacao.descSituacao = {"SPC", "SERASA", "JURIDICO", "ACORDO", "OUTROS"};
        // The blocked account is reported first, then the situation, and neither stops the call.
        // The expected text is built by the same function whose exact wording is checked in
        // DiasAtrasoExcedidoETextoDaSituacao.
        caixas.ExpectWarning("Conta bloqueada.\r\nMotivo: ATRASO").ExpectWarning(TextoSituacaoCliente(situacao));
        ConsultarSituacaoCliente(a, limites);
    }
    EXPECT_EQ(dialogos, 0);  // the situation dialog is not the button's
}

TEST(CabecalhoPedido, AvisoDeEmailDaNota) {
    // The result has three states: true to warn, false for no warning, and no value when the
    // customer was not found. An e-mail made only of spaces counts as missing.
    struct {
        const char* nome;
        bool nf, encontrado;
        const char* email;
        bool emiteNFe;
        std::optional<bool> aviso;
    } casos[] = {
        {"NF without e-mail", true, true, "", true, true},
        {"NF with blank e-mail", true, true, "  ", true, true},
        {"NF with e-mail", true, true, "a@b.com", true, false},
        {"CF without e-mail", false, true, "", true, false},
        {"company without NF-e", true, true, "", false, false},
        {"customer not found", true, false, "", true, std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(AvisoEmailCliente(c.nf, c.encontrado, c.email, c.emiteNFe), c.aviso);
    }
}

TEST(CabecalhoPedido, PoliticaDePrecosImpedeTrocarCliente) {
    const std::string erro =
        "Atenção! Devido a política de preços, não é possível alterar o cliente se já tiver items lançados";
    EXPECT_EQ(Erro([] { VerificarPoliticaPrecosCliente(true, 1, 2, 1); }), erro);
    // Going from no customer to a customer also counts as a change once there are items.
    EXPECT_EQ(Erro([] { VerificarPoliticaPrecosCliente(true, std::nullopt, 2, 3); }), erro);
    EXPECT_EQ(Erro([] { VerificarPoliticaPrecosCliente(true, 1, 1, 1); }), "");
    EXPECT_EQ(Erro([] { VerificarPoliticaPrecosCliente(true, 1, 2, 0); }), "");
    EXPECT_EQ(Erro([] { VerificarPoliticaPrecosCliente(false, 1, 2, 1); }), "");
}

TEST(CabecalhoPedido, CreditoSuficiente) {
    TContaCliente c;
    c.saldoDisponivel = 500;
    EXPECT_FALSE(CreditoSuficiente(std::nullopt, 0, 1));
    // The two amounts are added and must stay below the balance: 300 + 150 = 450 passes against
    // 500, but 300 + 200 = 500 is refused although it only equals it. A missing account is refused
    // outright.
    EXPECT_TRUE(CreditoSuficiente(c, 300, 150));
    EXPECT_FALSE(CreditoSuficiente(c, 300, 200));
    // With the limit check turned off, the same 500 against 500 passes.
    c.checkLimite = false;
    EXPECT_TRUE(CreditoSuficiente(c, 300, 200));
}

TEST(CabecalhoPedido, PerguntaDoLimiteDeCredito) {
    const std::string texto =
        "O limite do cliente para compras a prazo foi ultrapassado. Verifique os pedidos pendentes. Deseja "
        "continuar mesmo assim?";
    TAutorizacoesFake aut;
    int focos = 0;
    auto focar = [&] { ++focos; };
    VerificarLimiteCredito(false, false, aut, focar);  // within the limit: nothing asked
    {
        ScriptedDialogs caixas;
        caixas.ExpectMessage(ui::MsgIcon::Warning, "Aviso", texto, ui::mrNo);
        // Answering No aborts without going to the supervisor, which is why the count in the next
        // block is 1.
        EXPECT_THROW(VerificarLimiteCredito(true, true, aut, focar), rtl::EAbort);
        EXPECT_EQ(focos, 1);
    }
    {
        ScriptedDialogs caixas;
        caixas.ExpectMessage(ui::MsgIcon::Warning, "Aviso", texto, ui::mrYes);
        // Yes alone is not enough: without the P_VEND_SEMSALDO right the supervisor is asked, and
        // the fake refuses by default.
        EXPECT_THROW(VerificarLimiteCredito(true, false, aut, focar), rtl::EAbort);
        EXPECT_EQ(aut.pedidosSupervisor, 1);
        EXPECT_EQ(aut.motivo, "Venda acima do limite de crédito do cliente");
    }
    {
        ScriptedDialogs caixas;
        caixas.ExpectMessage(ui::MsgIcon::Warning, "Aviso", texto, ui::mrYes);
        aut.chaves.insert("P_VEND_SEMSALDO");
        VerificarLimiteCredito(true, false, aut, focar);
        // Still 1 from the block before: holding the right skips the supervisor.
        EXPECT_EQ(aut.pedidosSupervisor, 1);
    }
}

// ---- exchange credit and warranty ----------------------------------------------------------------

TEST_F(CabecalhoBancoTest, BaixaDoCreditoDeTrocaSoNasTrocasSomadas) {
    Sql("INSERT INTO TROCAS (ID, CLIENTE_ID, STATUS) VALUES (1, 50, 'A')");
    Sql("INSERT INTO TROCAS_ITEMS (TROCA_ID, TIPO, QUANT, PRECO) VALUES (1, 'E', 2, 10)");
    Sql("INSERT INTO TROCAS (ID, CLIENTE_ID, STATUS) VALUES (2, 50, 'A')");  // no entry items
    Sql("INSERT INTO TROCAS_ITEMS (TROCA_ID, TIPO, QUANT, PRECO) VALUES (2, 'S', 1, 5)");
    Sql("INSERT INTO TROCAS (ID, CLIENTE_ID, STATUS) VALUES (3, 50, 'X')");  // another status
    Sql("INSERT INTO TROCAS_ITEMS (TROCA_ID, TIPO, QUANT, PRECO) VALUES (3, 'E', 1, 7)");
    Sql("INSERT INTO TROCAS (ID, CLIENTE_ID, STATUS) VALUES (4, 51, 'A')");  // another customer
    Sql("INSERT INTO TROCAS_ITEMS (TROCA_ID, TIPO, QUANT, PRECO) VALUES (4, 'E', 1, 9)");

    ASSERT_TRUE(CreditoTroca(*banco, *tx, 50).has_value());
    // Only exchange 1 counts: 2 x 10 = 20. The S item of exchange 2, exchange 3 with status X and
    // exchange 4 of customer 51 are all left out.
    EXPECT_DOUBLE_EQ(*CreditoTroca(*banco, *tx, 50), 20.0);
    // No open exchange gives no value, not a credit of 0.
    EXPECT_FALSE(CreditoTroca(*banco, *tx, 52).has_value());

    // Not in exchange mode, or no credit used (or none open): nothing asked.
    EXPECT_FALSE(ConfirmarBaixaCreditoTroca(*banco, *tx, false, 50, 20));
    EXPECT_FALSE(ConfirmarBaixaCreditoTroca(*banco, *tx, true, 50, 0));
    // A credit of 20 is passed in, but customer 52 has no open exchange, so the database decides.
    EXPECT_FALSE(ConfirmarBaixaCreditoTroca(*banco, *tx, true, 52, 20));
    {
        ScriptedDialogs caixas;
        caixas.ExpectQuestion("Efetuar Troca", "Deseja baixar o crédito da troca?", ui::mrNo);
        EXPECT_FALSE(ConfirmarBaixaCreditoTroca(*banco, *tx, true, 50, 20));
    }
    {
        ScriptedDialogs caixas;
        caixas.ExpectQuestion("Efetuar Troca", "Deseja baixar o crédito da troca?", ui::mrYes);
        EXPECT_TRUE(ConfirmarBaixaCreditoTroca(*banco, *tx, true, 50, 20));
    }
    // The question changes nothing; the write-off asks nothing.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM TROCAS WHERE STATUS = 'B'"), 0);
    // Returns how many exchanges were written off. Exchange 2 belongs to the same customer and has
    // status A, but it added nothing to the credit and so stays open.
    EXPECT_EQ(BaixarCreditoTroca(*banco, *tx, 50), 1);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM TROCAS WHERE STATUS = 'B' AND ID = 1"), 1);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM TROCAS WHERE STATUS = 'B'"), 1);
    // Written off already: nothing more.
    EXPECT_EQ(BaixarCreditoTroca(*banco, *tx, 50), 0);
}

TEST_F(CabecalhoBancoTest, VendedorDaGarantia) {
    Sql("UPDATE TABPARAM SET VENDEDOR_GARANTIA = 1");
    // The UPDATE touches nothing when the table is empty, so a row is inserted in that case.
    // Either way the warranty salesperson is 1.
    if (Contar("SELECT COUNT(*) FROM TABPARAM") == 0)
        Sql("INSERT INTO TABPARAM (ACODEMPRESA, VENDEDOR_GARANTIA) VALUES ('01', 1)");
    TAutorizacoesFake aut;
    // An ordinary order passes without the warranty right.
    EXPECT_TRUE(VerificarVendedorGarantia(*banco, *tx, aut, false, 2));
    {
        ScriptedDialogs caixas;
        caixas.ExpectWarning("Você não tem permissao para alterar garantia!");
        // Salesperson 1 is the configured one, so the refusal comes from the missing right alone.
        EXPECT_FALSE(VerificarVendedorGarantia(*banco, *tx, aut, true, 1));
    }
    aut.chaves.insert("P_LAN_GARANTIA");
    EXPECT_TRUE(VerificarVendedorGarantia(*banco, *tx, aut, true, 1));
    {
        ScriptedDialogs caixas;
        caixas.ExpectWarning("O vendedor selecionado e inválido para este tipo de pedido");
        // The right is held now, so what is refused is salesperson 2, who differs from the
        // configured 1.
        EXPECT_FALSE(VerificarVendedorGarantia(*banco, *tx, aut, true, 2));
    }
}

}  // namespace
}  // namespace roderad::teste
