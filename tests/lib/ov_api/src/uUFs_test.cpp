#include "ov_api/uUFs.h"

#include <gtest/gtest.h>

#include <set>

using namespace core;

TEST(TUFs, SiglasListTheStatesInTableOrder) {
    EXPECT_EQ(TUFs::GetSiglas(), "AC,AL,AP,AM,BA,CE,DF,ES,GO,MA,MT,MS,MG,PA,PB,PR,PE,PI,RJ,RN,RS,RO,RR,SC,SP,SE,TO");
}

TEST(TUFs, TableHoldsTheTwentySevenStatesWithDistinctCodes) {
    const auto& ufs = TUFs::GetUFs();
    ASSERT_EQ(ufs.size(), 27u);
    std::set<std::string> siglas;
    std::set<int> codigos;
    for (const auto& uf : ufs) {
        siglas.insert(uf.Sigla);
        codigos.insert(uf.CodigoIBGE);
    }
    EXPECT_EQ(siglas.size(), 27u);
    EXPECT_EQ(codigos.size(), 27u);

    EXPECT_EQ(ufs[2].Sigla, "AP");
    EXPECT_EQ(ufs[2].Nome, "AMAPÁ");
    EXPECT_EQ(ufs[2].Regiao, "N");
    EXPECT_EQ(ufs[2].CodigoIBGE, 16);
    EXPECT_EQ(ufs[24].Nome, "SÃO PAULO");
    EXPECT_EQ(ufs[24].Regiao, "SE");
    EXPECT_EQ(ufs[6].Regiao, "CO");  // DF
}

TEST(TUFs, GetCodigoUF) {
    struct Caso {
        const char* sigla;
        int codigo;
    } casos[] = {{"EX", 99}, {"SP", 35}, {"CE", 23}, {"DF", 53}, {"TO", 17},
                 {"sp", -1}, {"", -1},   {"XX", -1}, {"S", -1},  {" SP", -1}};
    for (const auto& c : casos) EXPECT_EQ(TUFs::GetCodigoUF(c.sigla), c.codigo) << c.sigla;
}

TEST(TUFs, GetUFPorCodigoCopiesTheRecordOrLeavesItUntouched) {
    TUFRec uf;
    ASSERT_TRUE(TUFs::GetUFPorCodigo(23, uf));
    EXPECT_EQ(uf.Sigla, "CE");
    EXPECT_EQ(uf.Nome, "CEARÁ");
    EXPECT_EQ(uf.Regiao, "NE");
    EXPECT_EQ(uf.CodigoIBGE, 23);

    TUFRec intacto{"X", "YY", "NENHUM", 7};
    EXPECT_FALSE(TUFs::GetUFPorCodigo(99, intacto));
    EXPECT_EQ(intacto.Sigla, "YY");
    EXPECT_EQ(intacto.Nome, "NENHUM");
    EXPECT_EQ(intacto.CodigoIBGE, 7);
}

TEST(SiglaUFParaCodigo, StatesAndAuthoriserCodes) {
    struct Caso {
        const char* sigla;
        const char* codigo;
    } casos[] = {
        {"AC", "12"}, {"AL", "27"}, {"AP", "16"}, {"AM", "13"}, {"BA", "29"}, {"CE", "23"}, {"DF", "53"}, {"ES", "32"},
        {"GO", "52"}, {"MA", "21"}, {"MT", "51"}, {"MS", "50"}, {"MG", "31"}, {"PA", "15"}, {"PB", "25"}, {"PR", "41"},
        {"PE", "26"}, {"PI", "22"}, {"RJ", "33"}, {"RN", "24"}, {"RS", "43"}, {"RO", "11"}, {"RR", "14"}, {"SC", "42"},
        {"SP", "35"}, {"SE", "28"}, {"TO", "17"}, {"VC", "91"}, {"VN", "91"}, {"AN", "91"}, {"CN", "91"}, {"VR", "43"},
        {"ce", ""},   {"EX", ""},   {"", ""},     {"CE ", ""},  {"XX", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(SiglaUFParaCodigo(c.sigla), c.codigo) << c.sigla;
}
