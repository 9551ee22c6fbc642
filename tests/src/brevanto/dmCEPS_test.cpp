/*
 * Checks how TCEPS finds a postal code: in the CEPS table first, then through a web lookup passed
 * to its constructor, whose answer must pass several checks before it is stored. The fixture seeds
 * two cities, one district and one code for the whole suite and supplies a fake lookup that counts
 * its calls, so the count tells whether a result came from the table or from the service. The last
 * test turns to TCidades and TRegioes, which match municipalities with their states and validate a
 * field on assignment.
 */
#include "brevanto/dmCEPS.h"

#include <gtest/gtest.h>

#include "ConfigTeste.h"
#include "PessoasTeste.h"
#include "brevanto/dmCidades.h"
#include "brevanto/dmRegioes.h"
#include "ov_api/uConsultaCep.h"
#include "ov_api/uExceptions.h"

using namespace brevanto;

namespace {

// The district is fixed to Meireles, which the fixture does not seed, so a stored answer has to
// bring its own district.
std::shared_ptr<core::ICepInfo> Resposta(const std::string& cep, const std::string& rua, const std::string& uf,
                                         const std::string& ibge, const std::string& cidade = "Fortaleza") {
    auto info = std::make_shared<core::TCepInfo>();
    info->SetCEP(cep);
    info->SetLogradouro(rua);
    info->SetBairro("Meireles");
    info->SetLocalidade(cidade);
    info->SetUF(uf);
    info->SetIBGE(ibge);
    return info;
}

// SetUpTestSuite runs once, so the tests share its rows, and a test that commits a row has to
// remove it. The counter and the reply start fresh because gtest builds a new fixture for each
// test.
class CEPSTest : public teste::PessoasTest {
public:
    static void SetUpTestSuite() {
        PrepararPessoas();
        ExecutarFora(
            "insert into CIDADE (ID, CIDADE_COD_IBGE, CIDADE_DESCRICAO, UF_COD_IBGE) values (1, '2304400', "
            "'FORTALEZA', 23)");
        ExecutarFora(
            "insert into CIDADE (ID, CIDADE_COD_IBGE, CIDADE_DESCRICAO, UF_COD_IBGE) values (2, '3550308', "
            "'SAO PAULO', 35)");
        ExecutarFora(
            "insert into BAIRRO (BAIRRO_ID, BAIRRO_DESCRICAO, CIDADE_COD_IBGE) values (1, 'CENTRO', '2304400')");
        // The rows above use the fixed ids 1 and 2. Moving the generators to 10 keeps keys drawn
        // later from colliding with them.
        ExecutarFora("set generator BAIRRO_IDGEN to 10");
        ExecutarFora("set generator CIDADES_GEN to 10");
        ExecutarFora(
            "insert into CEPS (ACEP, ALOGRADOURO, AUF, BAIRRO_ID, CIDADE_ID, TIPO_ID) values ('60060000', "
            "'SENADOR POMPEU', 'CE', 1, 1, 20)");
    }

protected:
    // The web lookup the objects under test use: counts its calls and answers
    // with `resposta`.
    TCEPS::TConsultaCep Consulta() {
        // The reply is looked up at call time, so a test may change `resposta` after it has built
        // its TCEPS. The lambda holds the fixture's `this`, which outlives the TCEPS objects
        // because they are locals of the test bodies. An empty `resposta` gives a null answer.
        return [this](const std::string& cep) {
            ++chamadas;
            return resposta ? resposta(cep) : nullptr;
        };
    }
    int chamadas = 0;
    std::function<std::shared_ptr<core::ICepInfo>(const std::string&)> resposta;
};

}  // namespace

TEST_F(CEPSTest, KnownCodeIsReadWithItsDistrictAndCity) {
    TCEPS ceps(BancoPadrao(), TransacaoPadrao(), Consulta());
    ASSERT_TRUE(ceps.Localizar(rtl::Variant("60060000")));
    // The seeded ALOGRADOURO has no RUA; the full form puts the street type in front of it.
    EXPECT_EQ(ceps.GetLogradouroCompleto(), "RUA SENADOR POMPEU");
    EXPECT_EQ(ceps.GetBairro_Descricao(), "CENTRO");
    EXPECT_EQ(ceps.GetCidade_Descricao(), "FORTALEZA");
    EXPECT_EQ(ceps.GetCidade_Cod_Ibge(), "2304400");
    EXPECT_EQ(chamadas, 0);
    EXPECT_TRUE(ceps.Existe(rtl::Variant("60060000")));
    EXPECT_FALSE(TCEPS::AvisoDesativado(Connection->Database(), Connection->Transaction(), "60060000"));
}

TEST_F(CEPSTest, UnknownCodeIsFetchedCheckedAndStoredForEveryStation) {
    resposta = [](const std::string& cep) { return Resposta(cep, "Avenida Rua Nova", "ce", "2304400"); };
    TCEPS ceps(BancoPadrao(), TransacaoPadrao(), Consulta());
    ASSERT_TRUE(ceps.Localizar(rtl::Variant("60175000")));
    EXPECT_EQ(chamadas, 1);
    // The answer is normalised before it is stored: upper case, with street words shortened even
    // inside the name, so "Avenida Rua Nova" becomes "AV. R. NOVA". The full form adds no second
    // type in front.
    EXPECT_EQ(ceps.GetALogradouro(), "AV. R. NOVA");
    EXPECT_EQ(ceps.GetLogradouroCompleto(), "AV. R. NOVA");
    EXPECT_EQ(ceps.GetBairro_Descricao(), "MEIRELES");
    EXPECT_EQ(ceps.GetCidade_Cod_Ibge(), "2304400");
    EXPECT_EQ(ValorFora("select alogradouro from ceps where acep = '60175000'").AsString(), "AV. R. NOVA")
        << "committed by its own transaction";
    ASSERT_TRUE(ceps.Localizar(rtl::Variant("60175000")));
    EXPECT_EQ(chamadas, 1) << "found in the table now";
    // The row is committed, so it would otherwise stay in the table for the rest of the suite.
    ExecutarFora("delete from ceps where acep = '60175000'");
}

TEST_F(CEPSTest, AnswersThatDoNotHoldAreNotStored) {
    struct Caso {
        const char* cep;
        const char* uf;
        const char* ibge;
        const char* rua;
    };
    const std::string longa(120, 'A');  // outlives the table that points at it
    // In the first row SP and 3550308 agree with each other, and it is the code 60175001 that does
    // not fit them. In the fifth, the space after \x01 ends the escape; "\x01A" would be read as
    // the single character 0x1A.
    const Caso casos[] = {
        {"60175001", "SP", "3550308", "RUA A"},        // code outside the state's range
        {"60175002", "CE", "3550308", "RUA A"},        // municipality of another state
        {"60175003", "CE", "23044", "RUA A"},          // municipality code too short
        {"60175004", "C", "2304400", "RUA A"},         // state letters
        {"60175005", "CE", "2304400", "RUA\x01 A"},    // control character
        {"60175006", "CE", "2304400", longa.c_str()},  // too long
    };
    for (const Caso& c : casos) {
        const std::string rua = c.rua;
        // The lambda refers to this pass's `rua` and `c`, so it may be called only within the
        // pass; the next one replaces it.
        resposta = [&](const std::string& cep) { return Resposta(cep, rua, c.uf, c.ibge); };
        TCEPS ceps(BancoPadrao(), TransacaoPadrao(), Consulta());
        EXPECT_FALSE(ceps.Localizar(rtl::Variant(c.cep))) << c.cep;
        EXPECT_EQ(ValorFora(std::string("select count(*) from ceps where acep = '") + c.cep + "'").AsInteger(), 0);
    }
}

TEST_F(CEPSTest, OnlyCodesOfEightDigitsReachTheServiceAndOnlyWhenAllowed) {
    // A usable reply is ready, so a refusal with zero calls proves that the code was stopped
    // before the service was asked.
    resposta = [](const std::string& cep) { return Resposta(cep, "RUA X", "CE", "2304400"); };
    TCEPS ceps(BancoPadrao(), TransacaoPadrao(), Consulta());
    EXPECT_FALSE(ceps.Localizar(rtl::Variant("601750000")));
    EXPECT_FALSE(ceps.Localizar(rtl::Variant("6017500")));
    // Eight characters but only seven digits: length alone does not qualify.
    EXPECT_FALSE(ceps.Localizar(rtl::Variant("6017500'")));
    EXPECT_EQ(chamadas, 0);

    teste::PastaTemp pasta;
    pasta.Escrever("bv_config.ini", "[miscelaneas]\nconsultar_cep_auto=0\n");
    // The path is a global, so it is saved here and put back below. LiberarLocalConfig follows
    // each change of it.
    const std::string antes = ArquivoConfigLocal;
    ArquivoConfigLocal = pasta.Arquivo("bv_config.ini");
    LiberarLocalConfig();
    // An ASSERT failing here would leave the test before the path is restored.
    EXPECT_FALSE(ceps.Localizar(rtl::Variant("60175099")));
    EXPECT_EQ(chamadas, 0);
    ArquivoConfigLocal = antes;
    LiberarLocalConfig();

    resposta = nullptr;  // the service does not know the code
    EXPECT_FALSE(ceps.Localizar(rtl::Variant("60175098")));
    EXPECT_EQ(chamadas, 1);
}

TEST_F(CEPSTest, CitiesAndStates) {
    TCidades cidades(BancoPadrao(), TransacaoPadrao());
    EXPECT_FALSE(cidades.Localizar(rtl::Variant("")));
    // An empty key still gives a complete condition, and the lookup finds no row.
    EXPECT_EQ(cidades.qryDados.WhereList[0], "id is null");
    EXPECT_TRUE(cidades.AbrirPorCodigoIBGE("3550308"));
    EXPECT_EQ(cidades.GetUf_Cod_Ibge(), 35);
    // 9999999 with state 99, and an empty code, pass although neither is seeded here as a city.
    EXPECT_NO_THROW(TCidades::ValidarMunicipio(Connection->Database(), Connection->Transaction(), "9999999", 99));
    EXPECT_NO_THROW(TCidades::ValidarMunicipio(Connection->Database(), Connection->Transaction(), "", 23));
    EXPECT_NO_THROW(TCidades::ValidarMunicipio(Connection->Database(), Connection->Transaction(), "2304400", 23));
    try {
        // The first two digits of a municipality code are its state: 3550308 belongs to 35, so it
        // is refused for 23.
        TCidades::ValidarMunicipio(Connection->Database(), Connection->Transaction(), "3550308", 23);
        ADD_FAILURE();
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(), "O município não corresponde a UF informada");
    }
    EXPECT_THROW(TCidades::ValidarMunicipio(Connection->Database(), Connection->Transaction(), "1234567", 23),
                 core::EValidationError);
    EXPECT_TRUE(TCidades::MunicipioPertenceUF(Connection->Database(), Connection->Transaction(), "fortaleza", "CE"));
    EXPECT_FALSE(TCidades::MunicipioPertenceUF(Connection->Database(), Connection->Transaction(), "FORTALEZA", "SP"));
    EXPECT_FALSE(TCidades::MunicipioPertenceUF(Connection->Database(), Connection->Transaction(), "", "CE"));
    EXPECT_FALSE(TCidades::MunicipioPertenceUF(Connection->Database(), Connection->Transaction(), "FORTALEZA", "ZZ"));

    TRegioes regioes(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(regioes.Localizar(rtl::Variant("CE")));
    EXPECT_EQ(regioes.GetACodUF().AsString(), "23");
    EXPECT_TRUE(regioes.Existe(rtl::Variant("EX")));
    regioes.Edit();
    // The refusal comes on assignment, before any Post. Cancel then abandons the edit.
    EXPECT_THROW(regioes.FieldByName("nicmsvenda").SetValue(rtl::Variant(101.0)), core::EValidationError);
    regioes.Cancel();
}
