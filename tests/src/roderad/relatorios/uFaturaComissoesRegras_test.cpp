/*
 * Checks the rules behind the commission invoice screens: the SQL conditions of the search and the
 * validation of cash and instalment invoices. The validations return the message to show and get
 * their look-ups as functions, so the tests answer for the sellers and invoices from small
 * in-memory data and need no database. The restrito value runs through all three rules: 0 sets no
 * limit, and another value is the one seller whose invoices may be seen.
 */
#include "roderad/relatorios/uFaturaComissoesRegras.h"

#include <gtest/gtest.h>

#include <map>

#include "ov_api/uExceptions.h"

namespace roderad {
namespace {

// Joins the conditions in the order they were added, so a change of order also fails the
// comparison.
std::string Juntar(const forms::TClausulasPesquisa& q) {
    std::string r;
    for (const auto& w : q.where) r += (r.empty() ? "" : " AND ") + w;
    return r;
}

TEST(FaturaComissoesRegras, SearchConditionsAndQuoting) {
    struct Caso {
        const char* nome;
        int campo;
        const char* texto;
        bool fechadas, parcelamento;
        int restrito;
        const char* where;
        const char* ordem;
    };
    // Each filter is added only when its flag is false: fechadas limits the status to 'A' and
    // parcelamento adds the condition on the number. A quote in the text is doubled ('0''7%'), and
    // spaces around a code are dropped (" 12 " gives 12). With an empty text the name condition is
    // left out, and only the seller's limit remains.
    const Caso casos[] = {
        {"numero", 0, "007-2026", true, true, 0, "f.numero like '007-2026%'", "numero"},
        {"aspas no numero", 0, "0'7", true, true, 0, "f.numero like '0''7%'", "numero"},
        {"codigo", 1, " 12 ", true, true, 0, "f.vendedor_id = 12", "vendedor_id"},
        {"nome com filtros", 2, "ANA", false, false, 0,
         "(cast(v.anome as varchar(45) character set ISO8859_1) collate PT_BR) like 'ANA%' AND f.status = 'A' AND "
         "substr(f.numero, 5, 10) <> 000000",
         "anome"},
        {"restrito", 2, "", true, true, 7, "f.vendedor_id = 7", "anome"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto q = SqlPesquisaFaturaComissoes(c.campo, c.texto, c.fechadas, c.parcelamento, c.restrito);
        EXPECT_EQ(Juntar(q), c.where);
        EXPECT_EQ(q.orderBy, c.ordem);
        EXPECT_EQ(q.from, "comissoes_fatura f inner join vendedores v on (f.vendedor_id = v.acodvendedor) ");
    }
    // The seller code goes into the condition without quotes, so it has to be a number. Any other
    // text raises EArgumentoInvalido before there is any SQL to run.
    EXPECT_THROW(SqlPesquisaFaturaComissoes(1, "1 or 1=1", true, true, 0), core::EArgumentoInvalido);
}

TEST(FaturaComissoesRegras, CashInvoiceChecks) {
    // The second invoice belongs to seller 8 although its number starts with 007. This shows that
    // the owner found by the look-up counts, not just the prefix.
    const std::map<std::string, int> donos = {{"007-202602/A", 7}, {"007-202603/A", 8}};
    // No value means that the invoice does not exist, which the rule must tell apart from an
    // invoice of another seller.
    const TVendedorDaFatura dono = [&](const std::string& n) -> std::optional<int> {
        auto it = donos.find(n);
        if (it == donos.end()) return std::nullopt;
        return it->second;
    };
    struct Caso {
        const char* numero;
        int restrito;
        const char* erro;
    };
    // The number has a three-digit seller, a year with a month, and a suffix, so 07-202602/A and
    // month 13 are refused. For a limited seller the prefix is compared too: 008-202602/A is
    // refused although no such invoice exists, while 007-202604/A, just as absent, passes because
    // its prefix is his own.
    const Caso casos[] = {
        {"007-202602/A", 0, ""},
        {"007-202603/A", 0, ""},
        {"007-202602/A", 7, ""},
        {"008-202602/A", 7, kMsgFaturaOutroVendedor},
        // The prefix says 007 but the invoice belongs to 8.
        {"007-202603/A", 7, kMsgFaturaOutroVendedor},
        {"007-202604/A", 7, ""},  // no such invoice: an empty report
        {"07-202602/A", 0, "Número da fatura inválido. Verifique e tente novamente"},
        {"007-202613/A", 0, "Número da fatura inválido. Verifique e tente novamente"},
        {"", 0, "Número da fatura inválido. Verifique e tente novamente"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.numero) + " / " + std::to_string(c.restrito));
        EXPECT_EQ(ValidarFaturaAVista(c.numero, c.restrito, dono), c.erro);
    }
}

TEST(FaturaComissoesRegras, InstalmentInvoiceChecks) {
    const auto existe = [](int v) { return v == 7 || v == 8; };
    struct Caso {
        const char* codigo;
        int restrito;
        const char* erro;
        int vendedor;
    };
    // Leading zeros do not matter: 008 is seller 8. "000" counts as not filled in, like an empty
    // code, whereas "7a" is an invalid seller and is not read as 7. A limited seller gets the code
    // back only when it is his own.
    const Caso casos[] = {
        {"7", 0, "", 7},
        {"008", 0, "", 8},
        {"", 0, "O código do vendedor não foi informado. Verifique e tente novamente", 0},
        {"000", 0, "O código do vendedor não foi informado. Verifique e tente novamente", 0},
        {"9", 0, "O vendedor informado é inválido. Verifique e tente novamente", 0},
        {"7a", 0, "O vendedor informado é inválido. Verifique e tente novamente", 0},
        {"8", 7, kMsgFaturaOutroVendedor, 0},
        {"7", 7, "", 7},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " / " + std::to_string(c.restrito));
        // Starts at a value that no case expects, so the check below proves that the function sets
        // the seller each time, to 0 when it refuses the code.
        int v = -1;
        EXPECT_EQ(ValidarFaturaParcelada(c.codigo, c.restrito, existe, v), c.erro);
        EXPECT_EQ(v, c.vendedor);
    }
}

}  // namespace
}  // namespace roderad
