/*
 * Covers the salesperson data object: filtered lists and lookups, the move of passwords from MD5
 * digests to the current hash, and the account created along with a new salesperson. Four rows
 * differing in type, inactive flag and company are seeded once for the suite. Password cases read
 * the column through separate SQL, so they see what was stored and not just what the object holds.
 */
#include "brevanto/dmVendedores.h"

#include <gtest/gtest.h>

#include "PessoasTeste.h"
#include "brevanto/dmContas.h"
#include "brevanto/uSenhas.h"
#include "ov_api/uCryptService.h"

using namespace brevanto;

namespace {

class VendedoresTest : public teste::PessoasTest {
public:
    static void SetUpTestSuite() {
        PrepararPessoas();
        auto vendedor = [](int codigo, const char* tipo, const char* inativo, const char* empresa) {
            ExecutarFora(std::string("insert into VENDEDORES (ACODVENDEDOR, ATIPO_VENDEDOR, ANOME, INATIVO, "
                                     "ACODEMPRESA) values (") +
                         std::to_string(codigo) + ", '" + tipo + "', 'V" + std::to_string(codigo) + "', '" + inativo +
                         "', '" + empresa + "')");
        };
        // Code 1 is the plain case; 2 is inactive, 3 has type C and 4 is in company 02, so each
        // filter leaves out a known row.
        vendedor(1, "V", "F", "01");
        vendedor(2, "V", "T", "01");
        vendedor(3, "C", "F", "01");
        vendedor(4, "V", "F", "02");
        ExecutarFora("set generator VENDEDORES_IDGEN to 10");
    }
};

}  // namespace

TEST_F(VendedoresTest, ListsAndLookups) {
    TVendedores v(BancoPadrao(), TransacaoPadrao());
    struct Caso {
        std::int32_t opcoes;
        int linhas;
    };
    // Option 1 keeps type V (codes 1 and 2), option 2 type C (code 3), and 4 drops the inactive,
    // so 1 | 4 leaves only code 1. Both types together, or -1, give 1, 2 and 3. Code 4 is out each
    // time because of its company.
    for (const Caso& c : {Caso{-1, 3}, Caso{1, 2}, Caso{1 | 4, 1}, Caso{2, 1}, Caso{1 | 2, 3}}) {
        v.AbrirLista("ACODVENDEDOR", c.opcoes);
        EXPECT_EQ(v.RecordCount(), c.linhas) << c.opcoes;
    }
    EXPECT_TRUE(v.Existe(rtl::Variant(4))) << "any company";
    // Localizar stays within the current company, while Existe above finds the same code.
    EXPECT_FALSE(v.Localizar(rtl::Variant(4)));
    ASSERT_TRUE(v.Localizar(rtl::Variant(3)));
    EXPECT_EQ(v.GetAtipo_Vendedor(), "C");
    EXPECT_FALSE(v.GetInativo());
    std::string nome;
    // The code is passed as text, and the inactive V2 is still found.
    EXPECT_TRUE(TVendedores::LocalizarNomeVendedor(Connection->Database(), Connection->Transaction(), "2", nome));
    EXPECT_EQ(nome, "V2");
}

// A password the previous program stored as its MD5 digest works once; the
// row then holds the hash and the digest is refused from then on.
TEST_F(VendedoresTest, AnMD5PasswordIsAcceptedOnceAndStoredAsTheHash) {
    // Besides the usual digest there is one in lower case, since hex letters must compare
    // regardless of case, and one of an empty password, which must be accepted like any other.
    struct Caso {
        int codigo;
        std::string digest;
        const char* senha;
    } casos[] = {
        {20, core::TCryptService::MD5("4321"), "4321"},
        {21, "81dc9bdb52d04dc20036dbd8313ed055", "1234"},  // lower case
        {22, core::TCryptService::MD5(""), ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        ExecutarFora(
            "insert into VENDEDORES (ACODVENDEDOR, ATIPO_VENDEDOR, ANOME, INATIVO, ACODEMPRESA, ASENHA) "
            "values (" +
            std::to_string(c.codigo) + ", 'V', 'ANTIGO', 'F', '01', '" + c.digest + "')");
        const std::string ler = "select asenha from vendedores where acodvendedor = " + std::to_string(c.codigo);
        TVendedores v(BancoPadrao(), TransacaoPadrao());
        ASSERT_TRUE(v.Localizar(rtl::Variant(c.codigo)));
        // Neither refused attempt may rewrite the row; the read two lines down must still give the
        // digest.
        EXPECT_FALSE(v.ConferirSenha("errada"));
        EXPECT_FALSE(v.ConferirSenha(c.digest)) << "the digest is no password";
        EXPECT_EQ(ValorFora(ler).AsString(), c.digest);
        EXPECT_TRUE(v.ConferirSenha(c.senha));
        // The successful check alone replaced the digest; nothing was saved through the object.
        const std::string gravada = ValorFora(ler).AsString();
        EXPECT_TRUE(TSenhas::EhHash(gravada));
        EXPECT_TRUE(TSenhas::Conferir(c.senha, gravada));
        ExecutarFora("update vendedores set asenha = '" + c.digest +
                     "x' where acodvendedor = " + std::to_string(c.codigo));
        ExecutarFora("update vendedores set asenha = '" + TSenhas::Gerar("outra") +
                     "' where acodvendedor = " + std::to_string(c.codigo));
        // Brings the hash of "outra" into the object before the next checks.
        ASSERT_TRUE(v.Localizar(rtl::Variant(c.codigo)));
        EXPECT_FALSE(v.ConferirSenha(c.senha)) << "the old password is gone with its form";
        EXPECT_TRUE(v.ConferirSenha("outra"));
    }
}

TEST_F(VendedoresTest, NewSalespersonGetsAnAccountUnderTheGroupWhenThereIsOne) {
    // The pass without a group must come first, because the second one inserts the group account
    // into the same table.
    for (bool comGrupo : {false, true}) {
        if (comGrupo)
            ExecutarPadrao("insert into CONTAS (ID, NOME, TIPO, ACODEMPRESA) values (500, 'VENDEDORES', 'G', '01')");
        TVendedores v(BancoPadrao(), TransacaoPadrao());
        v.Append();
        EXPECT_EQ(v.GetAtipo_Vendedor(), "V");
        EXPECT_EQ(v.FieldByName("freq_pgto_fatura").AsString(), "I");
        v.SetNome(comGrupo ? "COM GRUPO" : "SEM GRUPO");
        v.SetASenha("1234");
        v.Gravar();
        const rtl::Variant codigo = v.GetCodigo();
        // The test never sets conta_id: saving the salesperson creates the account and links it.
        const rtl::Variant conta = v.FieldByName("conta_id").Value();
        ASSERT_FALSE(conta.IsNull());
        // The coalesce turns a missing group into 0; joining a null would make the whole text
        // null. With a group and code 12 the result is "12|COM GRUPO|500".
        EXPECT_EQ(ValorPadrao("select numero || '|' || nome || '|' || coalesce(grupo_id, 0) from contas where id = " +
                              conta.AsString())
                      .AsString(),
                  codigo.AsString() + "|" + (comGrupo ? "COM GRUPO|500" : "SEM GRUPO|0"))
            << "the account carries the code the row was written with";
        const std::string senha =
            ValorPadrao("select asenha from vendedores where acodvendedor = " + codigo.AsString()).AsString();
        EXPECT_TRUE(TSenhas::Conferir("1234", senha));
        // The object that saved the row can check the password at once, without a new Localizar.
        EXPECT_TRUE(v.ConferirSenha("1234"));
        EXPECT_FALSE(v.ConferirSenha("4321"));
    }
}
