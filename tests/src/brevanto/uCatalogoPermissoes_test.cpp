/*
 * Pins the permission catalogue that CriarCatalogoPermissoes builds: its size, the position and
 * text of sample entries, and the keys that occur twice. It also fixes how lookup treats those
 * repeated keys, that no right is granted at the start, and that two catalogues share no entries.
 * Positions in the expected data count from 1, while GetItem counts from 0.
 */
#include "brevanto/uCatalogoPermissoes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using brevanto::CriarCatalogoPermissoes;

namespace {

TEST(CatalogoPermissoes, HoldsTheEntriesInOrder) {
    const auto cat = CriarCatalogoPermissoes();
    // Asserted rather than expected, so a shorter list ends the test before GetItem is called past
    // its end.
    ASSERT_EQ(cat->Count(), 640);
    struct Entry {
        int position;  // 1-based
        std::string key;
        std::string description;
    };
    const std::vector<Entry> entries = {
        {1, "ABRIRCAIXA", "Abrir Caixa"},
        {2, "ALT_AMB_NFE", "ALT_AMB_NFE"},
        {3, "ALT_AMB_MDFE", "ALT_AMB_MDFE"},
        {14, "PRC_PRA_MENOS", "Alterar o preço do produto pra menos na venda"},
        {21, "AUT_DESC_EXTRA", "Autorizar desconto extra (maior que o máximo permitido pelo sistema"},
        {252, "P_FAZER_DAV", "Roderad: Lançar DAV"},
        {276, "PRC_PRA_MENOS", "Alterar preço unitário pra menos"},
        {320, "REL_FAT_ANALITI", "REL_FAT_ANALITI"},
        {321, "REL_HIST_PED", "Relatório de Histórico de Pedido"},
        {409, "VER_FONECEL_CLI", "Permitir visualizar telefone e celular na pesquisa do cliente"},
        {540, "NRELPEDCOMPRA", "Cadastro de Seguradoras"},
        {596, "EXCL_ITEM_PED", "Excluir item do pedido"},
        {639, "CALC_ESTOQ_MIN", "CALC_ESTOQ_MIN"},
        {640, "BX_CFE_SEM_CONF", "Permite baixar cupom sem conferência de entrada"},
    };
    for (const auto& e : entries) {
        // Position 640, the last entry, is read as GetItem(639).
        const auto p = cat->GetItem(e.position - 1);
        EXPECT_EQ(p->GetChave(), e.key) << "entry " << e.position;
        EXPECT_EQ(p->GetDescricao(), e.description) << "entry " << e.position;
    }
}

TEST(CatalogoPermissoes, EightKeysStandTwiceWithTheirOwnDescriptions) {
    const auto cat = CriarCatalogoPermissoes();
    std::map<std::string, std::vector<int>> positions;
    // Collects the 1-based positions of each key; keys with more than one position are kept below.
    // PRC_PRA_MENOS ends up as {14, 276}.
    for (int i = 0; i < cat->Count(); ++i) positions[cat->GetItem(i)->GetChave()].push_back(i + 1);
    std::map<std::string, std::vector<int>> twice;
    for (const auto& [key, at] : positions)
        if (at.size() > 1) twice[key] = at;
    const std::map<std::string, std::vector<int>> expected = {
        {"PRC_PRA_MENOS", {14, 276}},  {"EXPORT_BALANCO", {29, 144}}, {"IMPORT_BALANCO", {30, 169}},
        {"ADM_CARTOES", {32, 530}},    {"REGIOES", {45, 293}},        {"NOTASCOMPRA", {190, 224}},
        {"CAD_INSTR_COB", {210, 424}}, {"NRELPEDCOMPRA", {511, 540}},
    };
    // Comparing whole maps also catches a ninth repeated key, a third occurrence of a known one,
    // or an entry that moved.
    EXPECT_EQ(twice, expected);
    for (const auto& [key, at] : expected)
        EXPECT_NE(cat->GetItem(at[0] - 1)->GetDescricao(), cat->GetItem(at[1] - 1)->GetDescricao()) << key;
}

TEST(CatalogoPermissoes, LookupFindsTheFirstEntryAndGrantsNothing) {
    const auto cat = CriarCatalogoPermissoes();
    ASSERT_TRUE(cat->Find("NRELPEDCOMPRA"));
    // This key stands at 511 and 540. The first test gives 540 another description, so this text
    // shows that Find returned the earlier entry.
    EXPECT_EQ(cat->Find("NRELPEDCOMPRA")->GetDescricao(), "Relatório de Pedido de Compra");
    EXPECT_EQ(cat->Find("REGIOES")->GetDescricao(), "Cadastro de UFs");
    EXPECT_FALSE(cat->Find("NAO_EXISTE"));
    for (int i = 0; i < cat->Count(); ++i) {
        const auto p = cat->GetItem(i);
        EXPECT_EQ(p->GetDireitos(), 0) << p->GetChave();
        EXPECT_FALSE(cat->HasPermission(p->GetChave())) << p->GetChave();
        // Keys may be at most 15 bytes long; VER_FONECEL_CLI uses all 15.
        EXPECT_LE(p->GetChave().size(), 15u) << p->GetChave();
        EXPECT_FALSE(p->GetDescricao().empty()) << p->GetChave();
    }
}

TEST(CatalogoPermissoes, EachCallMakesAnIndependentList) {
    const auto a = CriarCatalogoPermissoes();
    const auto b = CriarCatalogoPermissoes();
    // Find hands back the catalogue's own entry, so setting rights through it changes what
    // HasPermission answers for that catalogue, and for that one alone.
    a->Find("P_FAZER_DAV")->SetDireitos(32);
    EXPECT_TRUE(a->HasPermission("P_FAZER_DAV"));
    EXPECT_FALSE(b->HasPermission("P_FAZER_DAV"));
}

}  // namespace
