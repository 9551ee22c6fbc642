/*
 * Checks the address part shared by person-like data objects, using a small test module over a
 * table of two people. It covers the one-line address, the accessors and their columns, and what
 * happens when the query leaves a column out. Localizar has to position the object before an
 * address is read.
 */
#include "brevanto/uAddrBizObj.h"

#include <gtest/gtest.h>

#include "BizObjTeste.h"

using namespace brevanto;

namespace {

using TEnderecoTeste = teste::TModuloPessoa<TAddrBizObj>;

class AddrBizObjTest : public teste::ConexaoTest {
public:
    static void SetUpTestSuite() {
        PrepararBanco({teste::kTabelaPessoas});
        ExecutarFora("insert into T_PESSOA (ID, NOME, AENDERECO, NNUMERO) values (1, 'Ana', 'Rua das Flores', 120)");
        // No number is given, so the column stays null and the address must end without a comma.
        ExecutarFora("insert into T_PESSOA (ID, NOME, AENDERECO) values (2, 'Bia', 'Av. Brasil')");
    }
};

}  // namespace

TEST_F(AddrBizObjTest, EnderecoCompleto) {
    TEnderecoTeste m(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(m.Localizar(1));
    EXPECT_EQ(m.EnderecoCompleto(), "Rua das Flores, 120");
    ASSERT_TRUE(m.Localizar(2));
    EXPECT_EQ(m.EnderecoCompleto(), "Av. Brasil") << "no number: the street alone";
}

TEST_F(AddrBizObjTest, AccessorsReadAndWriteTheirColumns) {
    using Set = void (TAddrBizObj::*)(const std::string&);
    using Get = std::string (TAddrBizObj::*)();
    // Pairs a column with pointers to its setter and getter, so a single loop can check all the
    // text accessors.
    struct Caso {
        const char* coluna;
        Set set;
        Get get;
    };
    const Caso casos[] = {
        {"AENDERECO", &TAddrBizObj::SetEndereco, &TAddrBizObj::GetEndereco},
        {"ABAIRRO", &TAddrBizObj::SetBairro, &TAddrBizObj::GetBairro},
        {"ACIDADE", &TAddrBizObj::SetCidade, &TAddrBizObj::GetCidade},
        {"AUF", &TAddrBizObj::SetUF, &TAddrBizObj::GetUF},
        {"ACEP", &TAddrBizObj::SetCEP, &TAddrBizObj::GetCEP},
        {"AFONE", &TAddrBizObj::SetFone, &TAddrBizObj::GetFone},
        {"AEMAIL", &TAddrBizObj::SetEmail, &TAddrBizObj::GetEmail},
        {"ASITE", &TAddrBizObj::SetSite, &TAddrBizObj::GetSite},
        {"COD_MUNICIPIO", &TAddrBizObj::SetCodMunicipio, &TAddrBizObj::GetCodMunicipio},
        {"COD_PAIS", &TAddrBizObj::SetCodPais, &TAddrBizObj::GetCodPais},
        {"APONTO_REFERENCIA", &TAddrBizObj::SetPontoReferencia, &TAddrBizObj::GetPontoReferencia},
    };
    TEnderecoTeste m(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(m.Localizar(1));
    m.Edit();
    for (const Caso& c : casos) {
        // The first two letters of the column name serve as the value: AENDERECO gives "AE", which
        // the full address below relies on.
        const std::string valor = std::string(c.coluna).substr(0, 2);
        (m.*c.set)(valor);
        // Reading the column directly catches a setter and getter that agree with each other but
        // use the wrong column.
        EXPECT_EQ(m.FieldByName(c.coluna).AsString(), valor) << c.coluna;
        EXPECT_EQ((m.*c.get)(), valor) << c.coluna;
    }
    m.SetNumero(77);
    EXPECT_EQ(m.GetNumero(), 77);
    EXPECT_EQ(m.EnderecoCompleto(), "AE, 77");
    // Drops the edits, so the row keeps its seeded address.
    m.Cancel();
}

TEST_F(AddrBizObjTest, MissingColumnRaisesFieldNotFound) {
    TEnderecoTeste m(BancoPadrao(), TransacaoPadrao());
    // Leaves the address columns out of the query. Localizar still succeeds, because a column is
    // looked up only when its accessor is called.
    m.qryDados.SelectList = "ID, NOME";
    ASSERT_TRUE(m.Localizar(1));
    EXPECT_THROW(m.GetBairro(), db::EDatabaseError);
}
