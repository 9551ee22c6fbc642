/*
 * Checks TClientesMD, which edits a customer together with its addresses and payment methods.
 * Setting one address field triggers changes in others: a postal code fills the street, district,
 * city and state, while state, city and municipality code keep each other consistent. Post checks
 * the finished address, and Gravar saves the customer with its detail rows. Customer 31 starts
 * without details and serves the editing tests; customer 30 owns three addresses and is the one
 * deleted.
 */
#include "brevanto/dmClientesMD.h"

#include <gtest/gtest.h>

#include "PessoasTeste.h"
#include "brevanto/dmCEPS.h"
#include "ov_api/uExceptions.h"

using namespace brevanto;

namespace {

class ClientesMDTest : public teste::PessoasTest {
public:
    static void SetUpTestSuite() {
        PrepararPessoas();
        ExecutarFora("set generator BAIRRO_IDGEN to 10");
        ExecutarFora("set generator CIDADES_GEN to 10");
        ExecutarFora(
            "insert into CIDADE (ID, CIDADE_COD_IBGE, CIDADE_DESCRICAO, UF_COD_IBGE) values (1, '2304400', "
            "'FORTALEZA', 23)");
        // A second city in the same state lets a test change the city and its code while the state
        // stays CE.
        ExecutarFora(
            "insert into CIDADE (ID, CIDADE_COD_IBGE, CIDADE_DESCRICAO, UF_COD_IBGE) values (2, '2303709', "
            "'CAUCAIA', 23)");
        ExecutarFora(
            "insert into BAIRRO (BAIRRO_ID, BAIRRO_DESCRICAO, CIDADE_COD_IBGE) values (1, 'CENTRO', '2304400')");
        ExecutarFora(
            "insert into CEPS (ACEP, ALOGRADOURO, AUF, BAIRRO_ID, CIDADE_ID, TIPO_ID) values ('60060000', "
            "'SENADOR POMPEU', 'CE', 1, 1, 20)");
        ExecutarFora(
            "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ANOME, NNUMERO, NNUMERO2) values (30, '01', "
            "'COM ENDERECOS', 0, 0)");
        // Ids 1 to 3 stay below the generator value of 100 set further down, so a generated
        // address is recognisable by an id above 100.
        for (int i = 1; i <= 3; ++i)
            ExecutarFora(
                "insert into CLIENTES_ENDERECOS (ID, CLIENTE_ID, TIPO, AENDERECO, ACIDADE, AUF, COD_PAIS) "
                "values (" +
                std::to_string(i) + ", 30, 'R', 'RUA " + std::to_string(i) + "', 'FORTALEZA', 'CE', '1058')");
        ExecutarFora(
            "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ANOME, NNUMERO, NNUMERO2) values (31, '01', "
            "'SEM DETALHES', 0, 0)");
        ExecutarFora("set generator GEN_CLIENTES_ENDERECOS_ID to 100");
        ExecutarFora("set generator CLIENTES_IDGEN to 100");
    }

protected:
    // No postal-code web service in these tests.
    static TCEPS::TConsultaCep SemWeb() {
        // With a null answer from the web, a postal code can only be found in the CEPS table,
        // where this fixture puts just 60060000.
        return [](const std::string&) { return std::shared_ptr<core::ICepInfo>(); };
    }
};

}  // namespace

TEST_F(ClientesMDTest, TypedPostalCodeFillsTheAddressAndItsMunicipalityAtOnce) {
    TClientesMD c(BancoPadrao(), TransacaoPadrao(), SemWeb());
    ASSERT_TRUE(c.Localizar(rtl::Variant(31)));
    c.cdsEnderecos.Append();
    EXPECT_EQ(c.cdsEnderecos.FieldByName("tipo").AsString(), "R");
    // This one assignment sets off the lookup, which writes the street, district, city, state and
    // municipality code. Writing the city would by itself trigger a search for its code, so the
    // order and nesting of these changes matter.
    c.cdsEnderecos.FieldByName("acep").SetAsString("60060000");
    EXPECT_EQ(c.cdsEnderecos.FieldByName("aendereco").AsString(), "RUA SENADOR POMPEU");
    EXPECT_EQ(c.cdsEnderecos.FieldByName("abairro").AsString(), "CENTRO");
    EXPECT_EQ(c.cdsEnderecos.FieldByName("acidade").AsString(), "FORTALEZA");
    EXPECT_EQ(c.cdsEnderecos.FieldByName("auf").AsString(), "CE");
    EXPECT_EQ(c.cdsEnderecos.FieldByName("cod_municipio").AsString(), "2304400")
        << "the city change caused by the lookup does not overwrite it";

    // A new state makes the old city wrong, so the city and its code are emptied together.
    c.cdsEnderecos.FieldByName("auf").SetAsString("SP");
    EXPECT_TRUE(c.cdsEnderecos.FieldByName("acidade").IsNull());
    EXPECT_TRUE(c.cdsEnderecos.FieldByName("cod_municipio").IsNull());

    c.cdsEnderecos.FieldByName("auf").SetAsString("CE");
    c.cdsEnderecos.FieldByName("acidade").SetAsString("CAUCAIA");
    EXPECT_EQ(c.cdsEnderecos.FieldByName("cod_municipio").AsString(), "2303709");
    // The link works both ways: CAUCAIA gave 2303709 above, and typing 2304400 now brings back
    // FORTALEZA.
    c.cdsEnderecos.FieldByName("cod_municipio").SetAsString("2304400");
    EXPECT_EQ(c.cdsEnderecos.FieldByName("acidade").AsString(), "FORTALEZA");
    EXPECT_EQ(c.cdsEnderecos.FieldByName("auf").AsString(), "CE");

    // This code is neither in the table nor known to the web lookup, so the previous street must
    // not remain under it.
    c.cdsEnderecos.FieldByName("acep").SetAsString("99999999");
    EXPECT_TRUE(c.cdsEnderecos.FieldByName("aendereco").IsNull()) << "an unknown code clears the address";
    c.cdsEnderecos.Cancel();
}

TEST_F(ClientesMDTest, AddressBeforePostChecksCityAndCountry) {
    TClientesMD c(BancoPadrao(), TransacaoPadrao(), SemWeb());
    ASSERT_TRUE(c.Localizar(rtl::Variant(31)));
    c.cdsEnderecos.Append();
    c.cdsEnderecos.FieldByName("auf").SetAsString("SP");
    c.cdsEnderecos.FieldByName("acidade").SetAsString("FORTALEZA");
    // FORTALEZA is seeded under state 23, not SP, so Post raises. The row stays open, and the
    // lines below correct it instead of appending another.
    EXPECT_THROW(c.cdsEnderecos.Post(), core::EValidationError);
    // The state has to be set before the city, because changing the state clears the city.
    c.cdsEnderecos.FieldByName("auf").SetAsString("CE");
    c.cdsEnderecos.FieldByName("acidade").SetAsString("FORTALEZA");
    c.cdsEnderecos.FieldByName("cod_pais").SetAsString("0000");
    EXPECT_THROW(c.cdsEnderecos.Post(), core::EValidationError);
    c.cdsEnderecos.FieldByName("cod_pais").SetAsString("1058");
    c.cdsEnderecos.Post();
    c.Gravar();
    EXPECT_EQ(ValorPadrao("select count(*) from clientes_enderecos where cliente_id = 31 and id > 100").AsInteger(), 1)
        << "the new address took its id from the generator and its customer";
}

TEST_F(ClientesMDTest, PaymentMethodCodesAndTheCompanysMethods) {
    TClientesMD c(BancoPadrao(), TransacaoPadrao(), SemWeb());
    ASSERT_TRUE(c.Localizar(rtl::Variant(31)));
    c.cdsFormasPgto.Append();
    // SetText takes the value as typed: "5" is padded to the two-digit code "05", and empty text
    // becomes null rather than an empty code.
    c.cdsFormasPgto.FieldByName("pgto_id").SetText("5");
    EXPECT_EQ(c.cdsFormasPgto.FieldByName("pgto_id").AsString(), "05");
    c.cdsFormasPgto.FieldByName("pgto_id").SetText("");
    EXPECT_TRUE(c.cdsFormasPgto.FieldByName("pgto_id").IsNull());
    // The unfinished row is dropped so that it does not count among the loaded methods.
    c.cdsFormasPgto.Cancel();

    c.CarregarFormasPgto();
    const int primeira = c.cdsFormasPgto.RecordCount();
    // The expected methods are active, have the bit of value 2 clear in flags, and are either
    // a_vista or cartao. Flags 1 and 4 pass the bit test; 2 and 3 do not.
    const int esperadas = ValorPadrao(
                              "select count(*) from formas_pgto where linativo = 'F' and "
                              "bin_and(flags, 2) = 0 and (a_vista = 'T' or cartao = 'T')")
                              .AsInteger();
    EXPECT_EQ(primeira, esperadas);
    c.CarregarFormasPgto();
    EXPECT_EQ(c.cdsFormasPgto.RecordCount(), primeira) << "nothing is added the second time";
    // With no eligible method there is no first row whose description could be read.
    if (primeira > 0) {
        c.cdsFormasPgto.First();
        EXPECT_FALSE(c.cdsFormasPgto.FieldByName("descricao").AsString().empty());
    }
}

TEST_F(ClientesMDTest, DeletingACustomerDeletesItsAddresses) {
    TClientesMD c(BancoPadrao(), TransacaoPadrao(), SemWeb());
    ASSERT_TRUE(c.Localizar(rtl::Variant(30)));
    // Confirms that the three seeded addresses are loaded as details, so the zero count after the
    // deletion means something.
    EXPECT_EQ(c.cdsEnderecos.RecordCount(), 3);
    c.Delete();
    c.Gravar();
    EXPECT_EQ(ValorPadrao("select count(*) from clientes_enderecos where cliente_id = 30").AsInteger(), 0);
    EXPECT_EQ(ValorPadrao("select count(*) from cliente where acodcliente = 30").AsInteger(), 0);
}
