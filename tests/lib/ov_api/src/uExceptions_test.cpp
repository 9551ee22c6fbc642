/*
 * Pins down the exception family: the inheritance tree is settled at compile time, while message
 * texts, class names and error codes are checked by raising the types at run time. The
 * fiscal-printer error stands apart with a numeric code, so a handler for the family base does not
 * catch it.
 */
#include "ov_api/uExceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

namespace {

using namespace core;

// std::is_base_of_v also holds for a private base, so these lines prove kinship only. That a
// handler can really catch the types through the base is shown by the run-time test further down.
static_assert(std::is_base_of_v<rtl::Exception, EAplicacaoLocalError>);
static_assert(std::is_base_of_v<EAplicacaoLocalError, EValidationError>);
static_assert(std::is_base_of_v<EAplicacaoLocalError, ESecurityError>);
static_assert(std::is_base_of_v<EAplicacaoLocalError, EOperationError>);
static_assert(std::is_base_of_v<EAplicacaoLocalError, ERecNotFoundError>);
static_assert(std::is_base_of_v<EAplicacaoLocalError, EOperacaoInvalida>);
static_assert(std::is_base_of_v<EAplicacaoLocalError, EArgumentoInvalido>);
// The fiscal-printer error is not a member of the family.
static_assert(std::is_base_of_v<rtl::Exception, EECFError>);
static_assert(!std::is_base_of_v<EAplicacaoLocalError, EECFError>);

// With two arguments the text is built from kind and key; with one, the argument is the whole
// message.
TEST(uExceptions, RecNotFoundFormatsKindThenKey) {
    ERecNotFoundError e("Cliente", "123");
    EXPECT_STREQ(e.what(), "Cliente não cadastrado(a) (123)");
    ERecNotFoundError plain("Pedido não encontrado");
    EXPECT_STREQ(plain.what(), "Pedido não encontrado");
}

TEST(uExceptions, ClassNamesAndCatchByFamily) {
    struct Case {
        std::function<void()> raise;
        const char* className;
    };
    const Case cases[] = {
        {[] { throw EValidationError("v"); }, "EValidationError"},
        {[] { throw ESecurityError("s"); }, "ESecurityError"},
        {[] { throw EOperationError("o"); }, "EOperationError"},
        {[] { throw ERecNotFoundError("Produto", "9"); }, "ERecNotFoundError"},
        {[] { throw EOperacaoInvalida("i"); }, "EOperacaoInvalida"},
        {[] { throw EArgumentoInvalido("a"); }, "EArgumentoInvalido"},
        {[] { throw EAplicacaoLocalError("base"); }, "EAplicacaoLocalError"},
    };
    // FAIL leaves the test at the first case that raises nothing. An exception outside the family
    // would slip past the handler and be reported by the test framework.
    for (const auto& c : cases) {
        try {
            c.raise();
            FAIL() << "nothing raised";
        } catch (const EAplicacaoLocalError& e) {
            EXPECT_STREQ(e.ClassName(), c.className);
        }
    }
}

TEST(uExceptions, EcfErrorCarriesItsCode) {
    EECFError plain("Impressora Desligada");
    // Without a code the error reports 0, and SetCodigo can replace the code later.
    EXPECT_EQ(plain.Codigo(), 0);
    EECFError coded(-5, "Erro ao abrir a porta de comunicação");
    EXPECT_EQ(coded.Codigo(), -5);
    EXPECT_STREQ(coded.what(), "Erro ao abrir a porta de comunicação");
    coded.SetCodigo(218);
    EXPECT_EQ(coded.Codigo(), 218);
    EXPECT_STREQ(coded.ClassName(), "EECFError");
}

}  // namespace
