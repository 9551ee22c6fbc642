/*
 * Settles which handler catches which exception in the app, app::my and core families, and which
 * fields Assign carries from one account item to another. Inheritance is checked twice: by
 * static_assert while compiling, then by throwing each case of a table and catching it with five
 * handler types in turn. The Assign tests fill one item, copy it into a fresh one and compare the
 * fields. The tests share no state, so their order does not matter.
 */
#include "brevanto/uExceptionsApp.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "ov_api/uExceptions.h"

namespace {

// Same-named classes of the three families are distinct types.
static_assert(!std::is_same_v<app::EValidationError, core::EValidationError>);
static_assert(!std::is_same_v<app::EValidationError, app::my::EValidationError>);
static_assert(!std::is_same_v<app::ERecNotFoundError, core::ERecNotFoundError>);
// app::EBVApplicationError is the root for validation errors and, by way of EBVDatabaseError, for
// record-not-found errors, so one handler for the root takes both.
static_assert(std::is_base_of_v<app::EBVApplicationError, app::EValidationError>);
static_assert(std::is_base_of_v<app::EBVDatabaseError, app::ERecNotFoundError>);
static_assert(std::is_base_of_v<app::EBVApplicationError, app::EBVDatabaseError>);
// ESecurityPolicyError stays outside that root: a handler for application errors lets it pass,
// which the table below shows again at run time.
static_assert(!std::is_base_of_v<app::EBVApplicationError, app::ESecurityPolicyError>);
static_assert(!std::is_base_of_v<app::EBVApplicationError, app::my::EValidationError>);
static_assert(std::is_base_of_v<app::my::EMyApplicationError, app::my::EValidationError>);
static_assert(!std::is_base_of_v<core::EAplicacaoLocalError, app::EValidationError>);

// raise is called six times per case: once for each of the five probes and once more to read the
// class name and text.
struct Case {
    std::function<void()> raise;
    const char* className;
    // Which handlers catch it.
    bool byApplication, byAppValidation, byAppDatabase, byMyApplication, byCore;
};

TEST(ExceptionsApp, EachHandlerCatchesOnlyTheClassItMeans) {
    const std::vector<Case> cases = {
        {[] { throw app::EValidationError("Produto inativo"); }, "EValidationError", true, true, false, false, false},
        {[] { throw app::ERecNotFoundError("Não foi possível encontrar o pedido"); }, "ERecNotFoundError", true, false,
         true, false, false},
        {[] { throw app::ESecurityPolicyError("Alteração do preço de venda pra menos não autorizada"); },
         "ESecurityPolicyError", false, false, false, false, false},
        {[] { throw app::my::EValidationError("Código de cliente não encontrado"); }, "EValidationError", false, false,
         false, true, false},
        {[] { throw core::EValidationError("x"); }, "EValidationError", false, false, false, false, true},
    };
    for (const auto& c : cases) {
        bool byApplication = false, byAppValidation = false, byAppDatabase = false, byMyApplication = false,
             byCore = false;
        std::string message, className;
        // The tag carries the handler type as a std::type_identity value, so no exception object
        // has to be built to name it. The handler for E stands before the one for rtl::Exception
        // because handlers are tried in order; the other way round the base would take the
        // exception and flag would stay false.
        auto probe = [&](auto& flag, auto tag) {
            using E = typename decltype(tag)::type;
            try {
                c.raise();
            } catch (const E&) {
                flag = true;
            } catch (const rtl::Exception& e) {
                message = e.Message();
                className = e.ClassName();
            }
        };
        probe(byApplication, std::type_identity<app::EBVApplicationError>{});
        probe(byAppValidation, std::type_identity<app::EValidationError>{});
        probe(byAppDatabase, std::type_identity<app::EBVDatabaseError>{});
        probe(byMyApplication, std::type_identity<app::my::EMyApplicationError>{});
        probe(byCore, std::type_identity<core::EAplicacaoLocalError>{});
        // A probe that matches leaves message and className untouched, so one more throw, caught
        // by the base alone, fills them for each case.
        try {
            c.raise();
        } catch (const rtl::Exception& e) {
            className = e.ClassName();
            message = e.Message();
        }
        EXPECT_EQ(className, c.className);
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(byApplication, c.byApplication) << message;
        EXPECT_EQ(byAppValidation, c.byAppValidation) << message;
        EXPECT_EQ(byAppDatabase, c.byAppDatabase) << message;
        EXPECT_EQ(byMyApplication, c.byMyApplication) << message;
        EXPECT_EQ(byCore, c.byCore) << message;
    }
}

TEST(ContaItemGen, AssignCopiesEveryField) {
    app::TContaItemGen a;
    a.Documento = "CH 000123";
    a.Texto = "Banco 341";
    a.Valores = {rtl::Variant(1), rtl::Variant("x"), rtl::Variant::Null(), rtl::Variant(2.5), rtl::Variant(true)};
    // The two dates differ, so an Assign that swapped them would fail below.
    a.DataEmissao = 45000;
    a.DataVencimento = 45030;
    a.Valor = rtl::Currency::FromRaw(1234567);
    a.ValorGeral = rtl::Variant("g");
    app::TContaItemGen b;
    b.Assign(a);
    EXPECT_EQ(b.Documento, a.Documento);
    EXPECT_EQ(b.Texto, a.Texto);
    for (std::size_t i = 0; i < a.Valores.size(); ++i) EXPECT_TRUE(b.Valores[i] == a.Valores[i]) << i;
    EXPECT_EQ(b.DataEmissao, a.DataEmissao);
    EXPECT_EQ(b.DataVencimento, a.DataVencimento);
    EXPECT_EQ(b.Valor.raw, a.Valor.raw);
    EXPECT_TRUE(b.ValorGeral == a.ValorGeral);
}

TEST(CRItem, AssignAddsItsOwnFieldsFromAReceivableItem) {
    app::TCRItem a;
    a.Documento = "CH 1";
    a.Valor = rtl::Currency::FromInt(50);
    a.Numero = 7;
    a.ValorCR = rtl::Variant("cr");

    app::TCRItem b;
    b.Assign(a);
    EXPECT_EQ(b.Documento, "CH 1");
    // Currency keeps four decimals in raw, so FromInt(50) is held as 50 * 10000 = 500000.
    EXPECT_EQ(b.Valor.raw, 500000);
    EXPECT_EQ(b.Numero, 7);
    EXPECT_TRUE(b.ValorCR == rtl::Variant("cr"));

    // From a general item only the general fields change.
    app::TContaItemGen g;
    g.Documento = "DUP 9";
    // The general item has no Numero or ValorCR to give, so 7 and "cr" must survive from the first
    // Assign while Documento goes from "CH 1" to "DUP 9".
    b.Assign(g);
    EXPECT_EQ(b.Documento, "DUP 9");
    EXPECT_EQ(b.Numero, 7);
    EXPECT_TRUE(b.ValorCR == rtl::Variant("cr"));
}

}  // namespace
