/*
 * Checks TClientes: opening customers within the current company, defaults for new ones, and the
 * rules applied on the way to the database. Some refusals come before the post and leave the row
 * open in insert state; duplicate documents are refused while changes are applied, with a message
 * to the user and an EAbort. A save also writes a digest and copies changes to the linked
 * supplier. Further tests cover creating a supplier, overdue accounts and the credit account, and
 * the last one checks generated demo documents without the fixture.
 */
#include "brevanto/dmClientes.h"

#include <gtest/gtest.h>

#include "PessoasTeste.h"
#include "brevanto/dmFornecedores.h"
#include "brevanto/uMD5Registro.h"
#include "demo/DemoPessoas.h"
#include "ov_api/uCryptService.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uNumDoc.h"
#include "rtl/DateTime.h"

#include <set>

using namespace brevanto;

namespace {

// Salesperson 1 is an active V, 2 is a C and 3 is an inactive V. Customers 10 and 11 belong to
// company 01 and differ in person type and registration type; 12 belongs to company 02. The tests
// rely on these differences.
class ClientesTest : public teste::PessoasTest {
public:
    static void SetUpTestSuite() {
        PrepararPessoas();
        ExecutarFora(
            "insert into VENDEDORES (ACODVENDEDOR, ATIPO_VENDEDOR, ANOME, INATIVO, ACODEMPRESA) values "
            "(1, 'V', 'VENDEDOR', 'F', '01')");
        ExecutarFora(
            "insert into VENDEDORES (ACODVENDEDOR, ATIPO_VENDEDOR, ANOME, INATIVO, ACODEMPRESA) values "
            "(2, 'C', 'CORRETOR', 'F', '01')");
        ExecutarFora(
            "insert into VENDEDORES (ACODVENDEDOR, ATIPO_VENDEDOR, ANOME, INATIVO, ACODEMPRESA) values "
            "(3, 'V', 'INATIVO', 'T', '01')");
        ExecutarFora(
            "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ANOME, ATIPO, TIPO_CADASTRO, ACPF, NNUMERO, "
            "NNUMERO2) values (10, '01', 'ANA CLIENTE', 'F', 'N', '52998224725', 0, 0)");
        ExecutarFora(
            "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ANOME, ATIPO, TIPO_CADASTRO, ACGC, ACGF, NNUMERO, "
            "NNUMERO2) values (11, '01', 'EMPRESA CLIENTE', 'J', 'C', '11222333000181', '123', 0, 0)");
        ExecutarFora(
            "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ANOME, ATIPO, TIPO_CADASTRO, NNUMERO, NNUMERO2) "
            "values (12, '02', 'OUTRA EMPRESA', 'F', 'N', 0, 0)");
        // Seeded and hand-inserted customers use codes below 100, leaving those from 101 on to the
        // generator.
        ExecutarFora("set generator CLIENTES_IDGEN to 100");
    }

protected:
    // A new customer with the required numbers.
    static void Novo(TClientes& c, const std::string& nome) {
        // Append itself supplies the numbers, since tests that use this helper save without
        // setting them. The row is left in insert state, so the caller has to save or cancel it.
        c.Append();
        c.SetNome(nome);
    }
};

}  // namespace

TEST_F(ClientesTest, OpenOperationsKeepToTheCurrentCompany) {
    TClientes c(BancoPadrao(), TransacaoPadrao());
    EXPECT_TRUE(c.Localizar(rtl::Variant(10)));
    EXPECT_EQ(c.qryDados.WhereList[0], "c.ACODEMPRESA= '01'");
    EXPECT_EQ(c.qryDados.WhereList[1], "c.ACODCLIENTE= 10");
    EXPECT_FALSE(c.Localizar(rtl::Variant(12))) << "another company";
    EXPECT_TRUE(c.Existe(rtl::Variant(12))) << "any company";
    // The key ends up in the text of the condition, as WhereList[1] shows, so anything but a plain
    // number has to raise before the query is built.
    EXPECT_THROW(c.Localizar(rtl::Variant("10 or 1=1")), core::EArgumentoInvalido);

    struct Caso {
        std::int32_t opcoes;
        int linhas;
    };
    // The options act as bits: 1 and 2 select one customer each and 3 selects both. 7 adds bit 4
    // but still gives two, and -1 has all bits set. The counts require 10 and 11 to be the only
    // customers of company 01 at this point.
    for (const Caso& caso : {Caso{-1, 2}, Caso{7, 2}, Caso{4, 1}, Caso{1, 1}, Caso{2, 1}, Caso{3, 2}}) {
        c.AbrirLista("anome", caso.opcoes);
        EXPECT_EQ(c.DataSet().RecordCount(), caso.linhas) << caso.opcoes;
    }
    EXPECT_TRUE(c.AbrirPorCodigo(11, "C"));
    // Each letter of the second argument becomes one quoted item of the list, so "NQ" gives ('N',
    // 'Q'). Customer 11 is of type C and drops out.
    EXPECT_FALSE(c.AbrirPorCodigo(11, "NQ"));
    EXPECT_EQ(c.qryDados.WhereList[2], "c.tipo_cadastro in ('N', 'Q')");
    std::string nome;
    EXPECT_TRUE(TClientes::LocalizarNomeCliente(Connection->Database(), Connection->Transaction(), "11", nome));
    EXPECT_EQ(nome, "EMPRESA CLIENTE");
    // Customer 10 exists in the current company but has type N; the name search accepts 11, whose
    // type is C.
    EXPECT_FALSE(TClientes::LocalizarNomeCliente(Connection->Database(), Connection->Transaction(), "10", nome))
        << "agreements only";
}

TEST_F(ClientesTest, NewCustomerDefaultsAndTheNumberRule) {
    TClientes c(BancoPadrao(), TransacaoPadrao());
    Novo(c, "SEM NUMERO");
    EXPECT_EQ(c.FieldByName("tipo_cadastro").AsString(), "N");
    EXPECT_EQ(c.FieldByName("cod_pais").AsString(), "1058");
    EXPECT_EQ(c.FieldByName("dia_pgto").AsInteger(), 10);
    EXPECT_EQ(c.FieldByName("acodempresa").AsString(), "01");
    // The field's own check is removed so that the missing number reaches the check made on
    // saving.
    c.FieldByName("nnumero").OnValidate = nullptr;
    c.FieldByName("nnumero").Clear();
    c.FieldByName("nnumero2").Clear();
    EXPECT_THROW(c.Gravar(), core::EValidationError);
    c.FieldByName("nnumero").SetAsInteger(-1);
    c.FieldByName("nnumero2").SetAsInteger(0);
    EXPECT_THROW(c.Gravar(), core::EValidationError);
    // Zero counts as a number, while null and -1 are refused.
    c.FieldByName("nnumero").SetAsInteger(0);
    c.Gravar();
    // 101 is the first value after the generator's 100, so the two refused saves used none up. It
    // also requires that no earlier test has saved a new customer; running the tests in another
    // order could change it.
    EXPECT_EQ(c.GetCodigo().AsInteger(), 101) << "the code comes from the generator";
}

TEST_F(ClientesTest, BeforePostRefusals) {
    struct Caso {
        const char* campo;
        rtl::Variant valor;
        const char* mensagem;
    };
    // Both documents have the right length but wrong check digits: 123456789 needs 09, and
    // 112223330001 needs 81. Salesperson 99 does not exist, and the last two rows swap the kinds
    // of 1 and 2.
    const Caso casos[] = {
        {"acpf", rtl::Variant("12345678900"), "CPF inválido. Corrija e tente novamente."},
        {"acgc", rtl::Variant("11222333000100"), "CNPJ inválido. Corrija e tente novamente."},
        {"vendedor_id", rtl::Variant(99), "Vendedor não cadastrado. Verifique e tente novamente"},
        {"vendedor_id", rtl::Variant(2),
         "O código informado no campo VENDEDOR corresponde a um corretor. Verifique e tente novamente"},
        {"corretor_id", rtl::Variant(1),
         "O código informado no campo CORRETOR corresponde a um vendedor. Verifique e tente novamente"},
    };
    for (const Caso& caso : casos) {
        // A new object for each case keeps a refused row from reaching the next one.
        TClientes c(BancoPadrao(), TransacaoPadrao());
        Novo(c, "RECUSADO");
        c.FieldByName(caso.campo).SetValue(caso.valor);
        // The exception is caught by hand because its text is compared too; EXPECT_THROW would
        // check only the type.
        try {
            c.Gravar();
            ADD_FAILURE() << caso.campo << " accepted";
        } catch (const core::EValidationError& e) {
            EXPECT_STREQ(e.what(), caso.mensagem);
        }
        EXPECT_EQ(c.DataSet().State(), db::dsInsert) << "the row stays in edit";
        c.Cancel();
    }
}

TEST_F(ClientesTest, SalespersonFieldValidation) {
    TClientes c(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(c.Localizar(rtl::Variant(10)));
    db::TField& vendedor = c.FieldByName("vendedor_id");
    // Customer 10 was seeded without a salesperson, and an empty field is accepted.
    EXPECT_NO_THROW(c.ValidarVendedor(vendedor));
    c.Edit();
    // Assigning the value does not raise here; the refusal comes from calling the check. Number 3
    // is of the right kind but inactive.
    vendedor.SetAsInteger(3);
    EXPECT_THROW(c.ValidarVendedor(vendedor), core::EValidationError);
    vendedor.SetAsInteger(2);
    EXPECT_THROW(c.ValidarVendedor(vendedor), core::EValidationError);
    // The same field holding 2 passes as a broker, so the result depends on which check is called,
    // not on the field's name.
    EXPECT_NO_THROW(c.ValidarCorretor(vendedor));
    c.Cancel();
}

TEST_F(ClientesTest, DuplicateDocumentsAreRefusedAcrossCompanies) {
    teste::MensagensCapturadas mensagens;
    // The existing row is in company 02 while the new customer goes into 01, so a search limited
    // to the current company would miss it.
    ExecutarPadrao("insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ANOME, ACPF) values (50, '02', 'X', '11144477735')");
    TClientes c(BancoPadrao(), TransacaoPadrao());
    Novo(c, "MESMO CPF");
    c.FieldByName("acpf").SetAsString("11144477735");
    EXPECT_THROW(c.Gravar(), rtl::EAbort) << "the provider's error box has told the user";
    ASSERT_EQ(mensagens.textos.size(), 1u);
    EXPECT_EQ(mensagens.textos[0], "Erro aplicando alterações: Já existe um registro cadastrado com o mesmo CPF");
    // The refusal came while the changes were being applied, so the pending row has to be
    // discarded with CancelUpdates before the next customer is added.
    c.CancelUpdates();

    Novo(c, "MESMO CNPJ E IE");
    c.FieldByName("atipo").SetAsString("J");
    c.FieldByName("acgc").SetAsString("11222333000181");
    // CNPJ and IE together equal those of seeded customer 11. The same CNPJ with IE 456 is
    // accepted below, so neither repeats alone.
    c.FieldByName("acgf").SetAsString("123");
    EXPECT_THROW(c.Gravar(), rtl::EAbort);
    EXPECT_EQ(mensagens.textos.back(),
              "Erro aplicando alterações: Já existe um registro com o mesmo CNPJ e IE. Verifique e tente novamente");
    c.CancelUpdates();

    Novo(c, "MESMO CNPJ OUTRA IE");
    c.FieldByName("atipo").SetAsString("J");
    c.FieldByName("acgc").SetAsString("11222333000181");
    c.FieldByName("acgf").SetAsString("456");
    EXPECT_NO_THROW(c.Gravar());

    // A change of only the IE checks the other rows with the same CNPJ.
    c.Edit();
    // Only the IE is modified, yet the check must also use the unchanged CNPJ to find customer 11
    // again.
    c.FieldByName("acgf").SetAsString("123");
    EXPECT_THROW(c.Gravar(), rtl::EAbort);
    EXPECT_EQ(mensagens.textos.size(), 3u);
    c.CancelUpdates();
}

TEST_F(ClientesTest, EveryWrittenRowCarriesItsDigest) {
    TClientes c(BancoPadrao(), TransacaoPadrao());
    Novo(c, "JOÃO DIGESTO");
    c.FieldByName("acpf").SetAsString("39053344705");
    c.Gravar();
    const int codigo = c.GetCodigo().AsInteger();
    // The digest covers the prefix followed by the name; the CPF set above plays no part in it.
    const std::string esperado = core::TCryptService::MD5(std::string(PrefixoMD5) + "JOÃO DIGESTO");
    EXPECT_EQ(ValorPadrao("select md5 from cliente where acodcliente = " + std::to_string(codigo)).AsString(),
              esperado);
    // The object shows the stored digest without being opened again.
    EXPECT_EQ(c.GetMD5(), esperado);

    c.Edit();
    c.FieldByName("acgf").SetAsString("999");
    c.Gravar();
    // The IE follows the name in the hashed text. The name was not edited, so hashing just the
    // changed fields would give a different result.
    EXPECT_EQ(ValorPadrao("select md5 from cliente where acodcliente = " + std::to_string(codigo)).AsString(),
              core::TCryptService::MD5(std::string(PrefixoMD5) + "JOÃO DIGESTO" + "999"))
        << "an unchanged field contributes its old value";
}

TEST_F(ClientesTest, RenamingTheCustomerRenamesItsSupplier) {
    ExecutarPadrao(
        "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ANOME, ACGC, NNUMERO, NNUMERO2) values "
        "(60, '01', 'NOME ANTIGO', '45723174000110', 0, 0)");
    // CLIENTE_ID 60 is what ties this supplier to the customer. The phone 111 is there to show
    // that a field not changed on the customer is left alone.
    ExecutarPadrao(
        "insert into FORNECEDOR (ACODFORNECEDOR, ARAZAOSOCIAL, AFONE, CLIENTE_ID, ACODEMPRESA) values "
        "(600, 'NOME ANTIGO', '111', 60, '01')");
    TClientes c(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(c.Localizar(rtl::Variant(60)));
    c.Edit();
    c.SetNome("NOME NOVO");
    c.FieldByName("acidade").SetAsString("CAUCAIA");
    c.Gravar();
    // In SQL, joining with a null gives null, so the comparison also proves that all three columns
    // are filled.
    EXPECT_EQ(ValorPadrao("select arazaosocial || '|' || acidade || '|' || afone from fornecedor where acodfornecedor "
                          "= 600")
                  .AsString(),
              "NOME NOVO|CAUCAIA|111");
}

TEST_F(ClientesTest, CriarFornecedorInsertsAndCommitsOnceThenRefuses) {
    // XX is not a state, so the supplier is expected to take the company's CE. The foreign
    // document AB is expected not to be carried over.
    ExecutarPadrao(
        "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ANOME, ATIPO, ACGC, AUF, NNUMERO, NNUMERO2, "
        "DOC_ESTRANGEIRO) values (70, '01', 'FUTURO FORNECEDOR', 'J', '06990590000123', 'XX', 5, 0, 'AB')");
    TClientes c(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(c.Localizar(rtl::Variant(70)));
    c.CriarFornecedor();
    // Without coalesce, the null document would turn the whole joined text into null.
    EXPECT_EQ(ValorFora("select arazaosocial || '|' || auf || '|' || atipocadastro || '|' || coalesce(doc_estrangeiro, "
                        "'nulo') from fornecedor where cliente_id = 70")
                  .AsString(),
              "FUTURO FORNECEDOR|CE|F|nulo")
        << "committed, with the company's state for an invalid one";
    try {
        c.CriarFornecedor();
        ADD_FAILURE() << "created twice";
    } catch (const core::EOperacaoInvalida& e) {
        // The message is searched in two parts because the supplier's code stands between them;
        // only its leading zero is fixed.
        EXPECT_NE(std::string(e.what()).find("Já existe um fornecedor 0"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("- FUTURO FORNECEDOR referente a este cliente."), std::string::npos);
    }
    ExecutarPadrao(
        "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ANOME, NNUMERO, NNUMERO2) values (71, '01', 'SEM "
        "DOCUMENTO', 0, 0)");
    TClientes semDocumento(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(semDocumento.Localizar(rtl::Variant(71)));
    // Customer 71 has neither CPF nor CNPJ, and without a document no supplier is created.
    EXPECT_THROW(semDocumento.CriarFornecedor(), core::EOperacaoInvalida);
}

TEST_F(ClientesTest, CreditSituationAgainstTheConfiguredDaysOverdue) {
    // The update reports how many rows it changed; zero means there is no parameter row yet, so
    // one is inserted.
    if (ExecutarPadrao("update tabparam set dias_atraso_contas = 5") == 0)
        ExecutarPadrao("insert into tabparam (acodempresa, dias_atraso_contas) values ('01', 5)");
    // Old accounts of customer 10 would affect the days overdue, so the test begins with none, a
    // state that counts as regular.
    ExecutarPadrao("delete from contasreceber where cliente_id = 10");
    TClientes c(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(c.Localizar(rtl::Variant(10)));
    TSituacaoCliente s;
    EXPECT_TRUE(c.VerificarSituacao(0, s));
    ExecutarPadrao(
        "insert into contasreceber (id, cliente_id, status, data_vencto) values (9001, 10, 'A', "
        "current_date - 5)");
    EXPECT_TRUE(c.VerificarSituacao(0, s)) << "exactly the allowed days is still regular";
    EXPECT_EQ(s.DiasAtraso, 5);
    // The limit is inclusive: 5 days overdue against 5 allowed passes, and moving the same account
    // back one day to 6 fails.
    ExecutarPadrao("update contasreceber set data_vencto = current_date - 6 where id = 9001");
    EXPECT_FALSE(c.VerificarSituacao(0, s));
    EXPECT_THROW(c.VerificarSituacao(2, s), core::EArgumentoInvalido);
}

TEST_F(ClientesTest, CreditAccountOfAnotherCustomerIsRefused) {
    // The link is set in both directions: the account names customer 10, and customer 10 names
    // account 900 as its credit account.
    ExecutarPadrao(
        "insert into CONTAS (ID, NOME, TIPO, CLIENTE_ID, ACODEMPRESA) values (900, 'CONTA ANA', 'D', 10, '01')");
    ExecutarPadrao("update cliente set conta_credito_id = 900 where acodcliente = 10");
    TClientes c(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(c.Localizar(rtl::Variant(11)));
    try {
        // Customer 11 is open here, so the account belongs to someone else and the message names
        // its owner. The same account passes once customer 10 is open.
        c.ValidarContaCredito(rtl::Variant(900));
        ADD_FAILURE();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Atenção, esta conta já faz referencia ao cliente: 10-ANA CLIENTE");
    }
    ASSERT_TRUE(c.Localizar(rtl::Variant(10)));
    EXPECT_NO_THROW(c.ValidarContaCredito(rtl::Variant(900)));
    EXPECT_EQ(c.GetContaCliente().AsInteger(), 900);
}

TEST(DemoClientes, DocumentsOfTheDemoCustomersAreValidAndDistinct) {
    std::set<std::string> vistos;
    for (std::int64_t codigo = 1; codigo <= 200; ++codigo) {
        char doc[32];
        dbcreate::demo::DocumentoCliente(codigo, doc, sizeof doc);
        // Every fifth code gets a CNPJ and the others a CPF: 40 and 160 of the 200.
        if (codigo % 5 == 0)
            EXPECT_TRUE(core::TCNPJ::Valido(doc)) << doc;
        else
            EXPECT_TRUE(core::TCPF::Valido(doc)) << doc;
        // Inserting into the set copies the text, so the buffer can be reused; `second` is false
        // when the document has already appeared.
        EXPECT_TRUE(vistos.insert(doc).second) << doc;
    }
}
