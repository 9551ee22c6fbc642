/*
 * Checks permissions as bit masks, first on a single entry and then through a list searched by
 * key. The same question is put to the entry, to the list's methods and to the helpers that take a
 * list pointer, and the answers must agree. A missing key or a null list grants nothing.
 */
#include "ov_api/uPermissoes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ov_api/uExceptions.h"

using core::HasPermission;
using core::IPermissao;
using core::TPermissao;
using core::TPermissoes;

namespace {

// Each right is a separate power of two, so rights combine by addition: 40 is 32 + 8, access and
// consult. Changing a value here would change the meaning of masks already built from these
// numbers.
TEST(Permissao, FlagsAreTheRightsBits) {
    EXPECT_EQ(TPermissao::FlagIncluir(), 1);
    EXPECT_EQ(TPermissao::FlagAlterar(), 2);
    EXPECT_EQ(TPermissao::FlagExcluir(), 4);
    EXPECT_EQ(TPermissao::FlagConsultar(), 8);
    EXPECT_EQ(TPermissao::FlagImprimir(), 16);
    EXPECT_EQ(TPermissao::FlagAcessar(), 32);
}

// The expected answers are in alphabetical order, not bit order, so a new case must be filled in
// by field and not by reading the mask from its lowest bit.
struct MaskCase {
    int mask;
    bool acessar, alterar, consultar, excluir, incluir, imprimir;
};

class PermissaoMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(PermissaoMask, EachTestReadsItsBit) {
    const auto& c = GetParam();
    auto p = TPermissao::Create("P_FAZER_DAV", "Fazer DAV", c.mask);
    EXPECT_EQ(p->PodeAcessar(), c.acessar);
    EXPECT_EQ(p->PodeAlterar(), c.alterar);
    EXPECT_EQ(p->PodeConsultar(), c.consultar);
    EXPECT_EQ(p->PodeExcluir(), c.excluir);
    EXPECT_EQ(p->PodeIncluir(), c.incluir);
    EXPECT_EQ(p->PodeImprimir(), c.imprimir);

    TPermissoes lista;
    lista.Add(p);
    // HasPermission reads the access bit, not the mere presence of the key: with mask 16 the entry
    // is found, yet the answer is false.
    EXPECT_EQ(lista.HasPermission("P_FAZER_DAV"), c.acessar);
    EXPECT_EQ(HasPermission(lista, "P_FAZER_DAV"), c.acessar);
    EXPECT_EQ(HasPermission(&lista, "P_FAZER_DAV"), c.acessar);
    EXPECT_EQ(lista.PodeAlterar("P_FAZER_DAV"), c.alterar);
    EXPECT_EQ(lista.PodeConsultar("P_FAZER_DAV"), c.consultar);
    EXPECT_EQ(lista.PodeExcluir("P_FAZER_DAV"), c.excluir);
    EXPECT_EQ(lista.PodeIncluir("P_FAZER_DAV"), c.incluir);
    EXPECT_EQ(TPermissoes::PodeConsultar(&lista, "P_FAZER_DAV"), c.consultar);
    EXPECT_EQ(TPermissoes::PodeIncluir(&lista, "P_FAZER_DAV"), c.incluir);
    EXPECT_EQ(TPermissoes::PodeAlterar(&lista, "P_FAZER_DAV"), c.alterar);
    EXPECT_EQ(TPermissoes::PodeExcluir(&lista, "P_FAZER_DAV"), c.excluir);
}

// Mask 7 is 1 + 2 + 4, so include, alter and exclude are granted without access; no right implies
// another.
INSTANTIATE_TEST_SUITE_P(Masks, PermissaoMask,
                         ::testing::Values(MaskCase{0, false, false, false, false, false, false},
                                           MaskCase{40, true, false, true, false, false, false},
                                           MaskCase{63, true, true, true, true, true, true},
                                           MaskCase{16, false, false, false, false, false, true},
                                           MaskCase{7, false, true, false, true, true, false}));

TEST(Permissoes, AbsentKeyAndNoListGrantNothing) {
    TPermissoes lista;
    lista.Add(TPermissao::Create("CLIENTES", "Clientes", 63));
    EXPECT_EQ(lista.Find("PRODUTOS"), nullptr);
    EXPECT_FALSE(lista.HasPermission("PRODUTOS"));
    EXPECT_FALSE(lista.PodeAlterar("PRODUTOS"));
    EXPECT_FALSE(lista.PodeConsultar("PRODUTOS"));
    EXPECT_FALSE(lista.PodeExcluir("PRODUTOS"));
    EXPECT_FALSE(lista.PodeIncluir("PRODUTOS"));
    // A null list is a valid argument for the pointer forms and means no rights, so callers need
    // no test of their own.
    EXPECT_FALSE(HasPermission(nullptr, "CLIENTES"));
    EXPECT_FALSE(TPermissoes::PodeConsultar(nullptr, "CLIENTES"));
}

TEST(Permissoes, KeysAreCaseSensitiveAndTheFirstEntryCounts) {
    TPermissoes lista;
    // Add returns the index of the new entry and accepts a repeated key. Find stops at the first
    // match, so the entry with 0 hides the later one with 32, which stays reachable by index.
    EXPECT_EQ(lista.Add(TPermissao::Create("AUT_DESC_EXTRA", "Primeira", 0)), 0);
    EXPECT_EQ(lista.Add(TPermissao::Create("AUT_DESC_EXTRA", "Segunda", 32)), 1);
    EXPECT_EQ(lista.Add(TPermissao::Create("aut_desc_extra", "Minúsculas", 32)), 2);
    EXPECT_EQ(lista.Count(), 3);
    EXPECT_FALSE(lista.HasPermission("AUT_DESC_EXTRA"));
    EXPECT_EQ(lista.Find("AUT_DESC_EXTRA")->GetDescricao(), "Primeira");
    EXPECT_TRUE(lista.HasPermission("aut_desc_extra"));
    EXPECT_FALSE(lista.HasPermission("Aut_Desc_Extra"));
    EXPECT_EQ(lista.GetItem(1)->GetDescricao(), "Segunda");
    // With three entries the valid indexes are 0 to 2; both sides of that range raise.
    EXPECT_THROW(lista.GetItem(3), core::EArgumentoInvalido);
    EXPECT_THROW(lista.GetItem(-1), core::EArgumentoInvalido);
}

TEST(Permissao, CloneIsIndependent) {
    auto p = TPermissao::Create("P_ABRIR_DAV", "Abrir DAV", 40);
    auto c = p->Clone();
    // The change is made on the copy, so a mask shared between the two would show as 0 in the
    // original.
    c->SetDireitos(0);
    EXPECT_EQ(p->GetDireitos(), 40);
    EXPECT_EQ(c->GetDireitos(), 0);
    EXPECT_EQ(c->GetChave(), "P_ABRIR_DAV");
    EXPECT_EQ(c->GetDescricao(), "Abrir DAV");
}

TEST(Permissoes, ConcurrentAddAndFind) {
    TPermissoes lista;
    // The threads only set this flag, and the expectation runs once they have ended; it is atomic
    // because several may write it at once.
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop goes on changing it; the list
        // and the flag are shared by reference and must outlive the threads.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                const std::string key = "K" + std::to_string(t) + "_" + std::to_string(i);
                lista.Add(TPermissao::Create(key, key, 32));
                // Keys differ by thread and index, so a thread must find its own entry right after
                // adding it, whatever the others are adding.
                if (!lista.HasPermission(key)) failed = true;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_FALSE(failed);
    // 4 threads times 500 entries: a lower count would mean that an insertion was lost.
    EXPECT_EQ(lista.Count(), 2000);
}

}  // namespace
