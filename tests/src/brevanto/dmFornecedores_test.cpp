/*
 * Checks TFornecedores: filters by registration type, refusal of duplicate documents, the nested
 * contacts and classes, and the side effects of saving on accounts, customers and the log. Four
 * suppliers are seeded once, chosen to differ in type, document and customer link. The tests edit
 * the supplier and its nested datasets in memory, and a single Gravar on the supplier writes
 * everything. Problems surface in two ways, as exceptions or as messages, so MensagensCapturadas
 * is set up before the step that may show one.
 */
#include "brevanto/dmFornecedores.h"

#include <gtest/gtest.h>

#include "PessoasTeste.h"

using namespace brevanto;

namespace {

class FornecedoresTest : public teste::PessoasTest {
public:
    static void SetUpTestSuite() {
        PrepararPessoas();
        // The document, IE and customer arguments go into the SQL as they are, so texts must bring
        // their own quotes and null can be passed bare. The type and person arguments are quoted
        // here.
        auto fornecedor = [](int codigo, const char* tipo, const char* pessoa, const char* cnpj, const char* ie,
                             const char* cliente) {
            ExecutarFora(
                std::string("insert into FORNECEDOR (ACODFORNECEDOR, ATIPOCADASTRO, ATIPO, ARAZAOSOCIAL, ACGC, "
                            "ACGF, CLIENTE_ID, ACODEMPRESA, COD_PAIS) values (") +
                std::to_string(codigo) + ", '" + tipo + "', '" + pessoa + "', 'FORN " + std::to_string(codigo) + "', " +
                cnpj + ", " + ie + ", " + cliente + ", '01', '1058')");
        };
        fornecedor(1, "F", "J", "'11222333000181'", "'100'", "null");
        fornecedor(2, "T", "J", "'06990590000123'", "null", "null");
        fornecedor(3, "R", "J", "null", "null", "null");
        // The one supplier tied to a customer; the renaming test needs this link to customer 20.
        fornecedor(4, "F", "J", "'45723174000110'", "null", "20");
        ExecutarFora(
            "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ANOME, NNUMERO, NNUMERO2) values (20, '01', 'FORN "
            "4', 0, 0)");
        ExecutarFora("insert into CLASSES (ACODCLASSE, ADESCRICAO) values (1, 'MOTOR')");
        ExecutarFora("insert into CLASSES (ACODCLASSE, ADESCRICAO) values (2, 'FREIOS')");
        // Moves the generator past the codes 1 to 4 set by hand, so that new suppliers do not
        // collide with them.
        ExecutarFora("set generator FORNECEDORES_IDGEN to 10");
    }
};

}  // namespace

TEST_F(FornecedoresTest, TypeFiltersOfLocalizarAndAbrirLista) {
    TFornecedores f(BancoPadrao(), TransacaoPadrao());
    EXPECT_TRUE(f.Localizar(rtl::Variant(1)));
    // The filter also applies to a lookup by key: supplier 1 has type F and is no longer found,
    // while supplier 2 with type T still is.
    f.TiposCadastro = 8;
    EXPECT_FALSE(f.Localizar(rtl::Variant(1)));
    EXPECT_TRUE(f.Localizar(rtl::Variant(2)));
    std::string nome;
    EXPECT_TRUE(
        TFornecedores::LocalizarNomeTransportadora(Connection->Database(), Connection->Transaction(), "2", nome));
    EXPECT_FALSE(
        TFornecedores::LocalizarNomeTransportadora(Connection->Database(), Connection->Transaction(), "1", nome));
    // -1 and 63, which has the six lowest bits set, must both list the four suppliers.
    for (std::int32_t opcoes : {-1, 63}) {
        f.AbrirLista("f.acodfornecedor", opcoes);
        EXPECT_EQ(f.DataSet().RecordCount(), 4) << opcoes;
    }
    f.AbrirLista("f.acodfornecedor", 32);
    EXPECT_EQ(f.DataSet().RecordCount(), 2);
    EXPECT_TRUE(f.LocalizarPorDocumento("06990590000123"));
    EXPECT_FALSE(f.LocalizarPorDocumento("x' or '1'='1"));
    // A supplier that does not exist gives 0 days, not an error.
    EXPECT_EQ(TFornecedores::DiasAtualizacaoPrecos(Connection->Database(), Connection->Transaction(), rtl::Variant(99)),
              0);
}

TEST_F(FornecedoresTest, SameCnpjAndIeIsRefusedOnlyForTheSameRegistrationType) {
    teste::MensagensCapturadas mensagens;
    TFornecedores f(BancoPadrao(), TransacaoPadrao());
    // Both rounds repeat the CNPJ and IE of supplier 1, which has type F. Type B is therefore
    // saved and type F refused.
    for (const char* tipo : {"B", "F"}) {
        f.Append();
        f.SetNome(std::string("NOVO ") + tipo);
        f.SetATipoCadastro(tipo);
        f.FieldByName("acgc").SetAsString("11222333000181");
        f.FieldByName("acgf").SetAsString("100");
        if (std::string(tipo) == "B") {
            EXPECT_NO_THROW(f.Gravar());
            // The account name is F/ plus the code with leading zeros; code 11, for example, gives
            // F/0011.
            EXPECT_EQ(
                ValorPadrao("select nome from contas where fornecedor_id = " + f.GetCodigo().AsString()).AsString(),
                "F/" + std::string(f.GetCodigo().AsInteger() < 1000 ? "00" : "") + f.GetCodigo().AsString())
                << "a new supplier gets its account";
        } else {
            // The reason is shown as a message and the exception only stops the operation, so the
            // text is looked for among the captured messages.
            EXPECT_THROW(f.Gravar(), rtl::EAbort);
            // Must stop the test here, since back() on an empty vector is undefined.
            ASSERT_FALSE(mensagens.textos.empty());
            EXPECT_EQ(mensagens.textos.back(),
                      "Erro aplicando alterações: Já existe um registro com o mesmo CNPJ e IE. "
                      "Verifique e tente novamente");
            // Drops the refused row, which would otherwise stay pending in the object.
            f.CancelUpdates();
        }
    }
}

TEST_F(FornecedoresTest, ContactsTakeProvisionalIdsThenTheGeneratorsAndClassesAreChecked) {
    teste::MensagensCapturadas mensagens;
    TFornecedores f(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(f.Localizar(rtl::Variant(1)));
    f.cdsContatos.Append();
    // A provisional number that lasts until Gravar, when the database id replaces it.
    EXPECT_EQ(f.cdsContatos.FieldByName("id").AsInteger(), 1);
    f.cdsContatos.FieldByName("nome").SetAsString("CONTATO");
    f.cdsContatos.Post();

    f.cdsClasses.Append();
    f.cdsClasses.FieldByName("classe_id").SetAsInteger(1);
    EXPECT_EQ(f.cdsClasses.FieldByName("desc_classe").AsString(), "MOTOR");
    f.cdsClasses.Post();
    f.cdsClasses.Append();
    // A repeated class raises an exception, whereas the unknown class 99 below only warns. In both
    // cases the field ends up null.
    EXPECT_THROW(f.cdsClasses.FieldByName("classe_id").SetAsInteger(1), rtl::Exception);
    EXPECT_TRUE(f.cdsClasses.FieldByName("classe_id").IsNull());
    f.cdsClasses.FieldByName("classe_id").SetAsInteger(99);
    EXPECT_TRUE(f.cdsClasses.FieldByName("classe_id").IsNull());
    EXPECT_EQ(mensagens.textos, std::vector<std::string>{"Aviso: Classe não cadastrada!"});
    // Discards the row left without a class, so that Gravar writes just class 1.
    f.cdsClasses.Cancel();

    f.Gravar();
    const int id = ValorPadrao("select id from fornecedores_contatos where fornecedor_id = 1").AsInteger();
    EXPECT_GT(id, 0);
    // The open dataset must take over the stored id, or later edits would refer to a row that does
    // not exist.
    EXPECT_EQ(f.cdsContatos.FieldByName("id").AsInteger(), id) << "the final id came back";
    EXPECT_EQ(
        ValorPadrao("select count(*) from fornecedores_classes where fornecedor_id = 1 and classe_id = 1").AsInteger(),
        1);
}

TEST_F(FornecedoresTest, RenamingASupplierMadeFromACustomerRenamesTheCustomerAndDeletingIsLogged) {
    TFornecedores f(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(f.Localizar(rtl::Variant(4)));
    f.Edit();
    f.SetRazaoSocial("RENOMEADO");
    f.Gravar();
    EXPECT_EQ(ValorPadrao("select anome from cliente where acodcliente = 20").AsString(), "RENOMEADO");

    // Supplier 2 has no customer, so there is nothing to rename and the save must still succeed.
    ASSERT_TRUE(f.Localizar(rtl::Variant(2)));
    f.Edit();
    f.SetRazaoSocial("SEM CLIENTE");
    EXPECT_NO_THROW(f.Gravar());

    // The query at the end has no filter, so older log lines have to go first.
    ExecutarPadrao("delete from log_sys");
    ASSERT_TRUE(f.Localizar(rtl::Variant(3)));
    f.Delete();
    f.Gravar();
    // Supplier 3 has neither document, so the labels are followed by nothing; its code is padded
    // to five digits.
    EXPECT_EQ(ValorPadrao("select tipo || '|' || observacoes from log_sys").AsString(),
              "03|Fornecedor Excluído: 00003-FORN 3 CNPJ:  IE:  Fone: ");
}
