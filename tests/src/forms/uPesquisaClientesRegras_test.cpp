/*
 * Checks the functions that turn the choices made in a search box into pieces of SQL, without
 * running any query. A builder takes a field number and the typed text, with options, place or
 * user where they apply, and returns the select list, the conditions and the ordering. Conditions
 * are compared as exact text, so brackets, spacing and the order of the parts are fixed by these
 * tests too. The same field numbers select the typing limits of the box.
 */
#include "forms/uPesquisaClientesRegras.h"

#include <gtest/gtest.h>

#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"

namespace {

using forms::TClausulasPesquisa;
using forms::TOpcoesPesquisaCliente;

// Gives the first condition entry, or blank when there is none, so a search without conditions can
// be compared like any other.
std::string Where(const TClausulasPesquisa& q) { return q.where.empty() ? std::string() : q.where.at(0); }

// All four types are shown and inactive clients stay at their default, which is hidden. Only the
// right to see phones varies.
TOpcoesPesquisaCliente Padrao(bool fone = true) {
    TOpcoesPesquisaCliente o;
    o.exibirClientes = o.exibirConvenios = o.exibirClientesDeCheque = o.exibirAdmCartao = true;
    o.exibirFone = fone;
    return o;
}

// The code is compared for equality, while the other fields match the start of the text. A field
// that covers two columns joins them with or inside its own brackets, so the condition on inactive
// clients still applies to both.
TEST(PesquisaClienteRegras, EachFieldBuildsItsConditionAndOrdering) {
    struct Caso {
        const char* nome;
        int campo;
        const char* texto;
        const char* where;
        const char* ordem;
    } casos[] = {
        {"code", 0, "42", "(o.acodcliente = 42) and (o.linativo = 'F')", "o.acodcliente"},
        {"name", 1, "MARIA", "((o.anome like 'MARIA%') or (o.aapelido like 'MARIA%')) and (o.linativo = 'F')",
         "o.anome"},
        {"document", 2, "123", "((o.acpf like '123%') or (o.acgc like '123%')) and (o.linativo = 'F')", "o.anome"},
        {"phone", 3, "8599", "((o.acelular like '8599%') or (o.afone like '8599%')) and (o.linativo = 'F')", "o.afone"},
        {"address", 4, "RUA",
         "(coalesce(trim(cast(o.aendereco as varchar(50) character set ISO8859_1) collate PT_BR), "
         "'') like 'RUA%') and (o.linativo = 'F')",
         "o.aendereco"},
        {"contact", 5, "ANA",
         "(coalesce(trim(cast(o.acontato as varchar(30) character set ISO8859_1) collate PT_BR), "
         "'') like 'ANA%') and (o.linativo = 'F')",
         "o.acontato"},
        {"blank text lists everything allowed", 1, "   ", "(o.linativo = 'F')", "o.anome"},
        {"a quote stays inside the literal", 1, "D'ARC",
         "((o.anome like 'D''ARC%') or (o.aapelido like 'D''ARC%')) and "
         "(o.linativo = 'F')",
         "o.anome"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const TClausulasPesquisa q = forms::SqlPesquisaCliente(Padrao(), c.campo, c.texto);
        EXPECT_EQ(Where(q), c.where);
        EXPECT_EQ(q.orderBy, c.ordem);
        // Where returns only the first entry, so a second one would go unnoticed without this
        // check.
        EXPECT_LE(q.where.size(), 1u) << "the criteria go in as one entry";
    }
}

TEST(PesquisaClienteRegras, AdvancedSearchSpreadsTheWordsOverTwelveTexts) {
    // The space between the words becomes a wildcard: both words must occur in the same column,
    // ALFA before BETA.
    const std::string w = Where(forms::SqlPesquisaCliente(Padrao(), 6, "ALFA BETA"));
    std::size_t n = 0;
    // Counts the occurrences by searching again from one position after the last hit.
    for (std::size_t p = w.find("like '%ALFA%BETA%'"); p != std::string::npos; p = w.find("like '%ALFA%BETA%'", p + 1))
        ++n;
    EXPECT_EQ(n, 12u) << w;
    // A search limited to position 0, so this checks how the condition begins.
    EXPECT_EQ(w.rfind("((o.anome like '%ALFA%BETA%') or (o.aapelido like", 0), 0u);

    const std::string semFone = Where(forms::SqlPesquisaCliente(Padrao(false), 6, "ALFA"));
    EXPECT_EQ(semFone.find("o.afone"), std::string::npos) << "no phone searched without the right";
    EXPECT_EQ(semFone.find("o.acelular"), std::string::npos);
}

TEST(PesquisaClienteRegras, PhonesNeedTheRight) {
    // Searching by phone without the right is refused outright, not answered with an empty list.
    EXPECT_THROW(forms::SqlPesquisaCliente(Padrao(false), 3, "8599"), core::ESecurityError);
    const auto q = forms::SqlPesquisaCliente(Padrao(false), 1, "A");
    // The column keeps its name but holds null, so the result has an afone column with or without
    // the right.
    EXPECT_NE(q.selectList.find("cast(null as varchar(20)) afone"), std::string::npos);
    EXPECT_EQ(q.selectList.find("o.afone"), std::string::npos);
    EXPECT_NE(forms::SqlPesquisaCliente(Padrao(true), 1, "A").selectList.find("o.afone"), std::string::npos);
}

TEST(PesquisaClienteRegras, TypeAndInactiveOptions) {
    struct Caso {
        const char* nome;
        TOpcoesPesquisaCliente opcoes;
        const char* where;
    };
    TOpcoesPesquisaCliente soConvenios;
    soConvenios.exibirConvenios = true;
    TOpcoesPesquisaCliente chequeEAdm;
    chequeEAdm.exibirClientesDeCheque = chequeEAdm.exibirAdmCartao = true;
    chequeEAdm.exibirClientesInativos = true;
    // No type is chosen here, and the builder treats this like choosing all four: it adds no type
    // condition.
    TOpcoesPesquisaCliente nenhum;
    const Caso casos[] = {
        {"all four types: no type condition", Padrao(), "(o.linativo = 'F')"},
        {"agreements only", soConvenios, "(o.tipo_cadastro in ('C')) and (o.linativo = 'F')"},
        {"cheque and card, inactive too", chequeEAdm, "(o.tipo_cadastro in ('Q','A'))"},
        {"no type key: every type", nenhum, "(o.linativo = 'F')"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Where(forms::SqlPesquisaCliente(c.opcoes, 1, "")), c.where);
    }
}

TEST(PesquisaClienteRegras, BadFieldsAndCodes) {
    // Field 6, the search over several texts, is the last valid one for clients.
    EXPECT_THROW(forms::SqlPesquisaCliente(Padrao(), 7, "X"), core::EOperacaoInvalida);
    // The code goes into the condition without quotes, so text that is not a number has to throw.
    EXPECT_THROW(forms::SqlPesquisaCliente(Padrao(), 0, "1 or 1=1"), std::exception);
}

TEST(PesquisaClienteRegras, MinimumCharactersAndTypingRules) {
    EXPECT_EQ(forms::RecusaTextoCurto("AB", 3), "Digite ao menos 3 caracteres do que deseja pesquisar");
    EXPECT_EQ(forms::RecusaTextoCurto("ABC", 3), "");
    EXPECT_EQ(forms::RecusaTextoCurto("ÇÃO", 3), "") << "characters, not bytes";
    // A minimum of zero or less turns the check off, even for blank text.
    EXPECT_EQ(forms::RecusaTextoCurto("", 0), "");
    EXPECT_EQ(forms::RecusaTextoCurto("", -1), "");
    // The code box takes digits only, at most ten of them.
    EXPECT_EQ(forms::DigitacaoPesquisaCliente(0).maxLength, 10);
    EXPECT_EQ(forms::DigitacaoPesquisaCliente(0).options, ui::foNumeric);
    // The document box also lets the wildcard be typed.
    EXPECT_EQ(forms::DigitacaoPesquisaCliente(2).acceptChars, "%");
    EXPECT_EQ(forms::DigitacaoPesquisaCliente(2).maxLength, 14);
    EXPECT_EQ(forms::DigitacaoPesquisaCliente(6).maxLength, 60);
    // Telefone and Contato: the lengths of their columns.
    EXPECT_EQ(forms::DigitacaoPesquisaCliente(3).maxLength, 20);
    EXPECT_EQ(forms::DigitacaoPesquisaCliente(5).maxLength, 30);
    EXPECT_EQ(forms::DigitacaoPesquisaCliente(1).maxLength, 60);
    EXPECT_EQ(forms::DigitacaoPesquisaCliente(6).options, ui::kDefaultFilterOptions);
}

TEST(PesquisaClienteRegras, OptionsAreReadFromTheBundle) {
    auto b = core::TConfiguration::Create();
    b->SetDelimitedText("ExibirConvenios=True;ExibirFone=False;");
    const auto o = forms::LerOpcoesPesquisaCliente(*b);
    EXPECT_TRUE(o.exibirConvenios);
    EXPECT_FALSE(o.exibirFone);
    // ExibirClientes is not in the text above, and a missing key reads as false.
    EXPECT_FALSE(o.exibirClientes);
}

TEST(PesquisaFornRegras, FieldsTypesAndInactive) {
    forms::TOpcoesPesquisaForn todos;
    todos.exibirFornecedores = todos.exibirFabricantes = todos.exibirTransportadores = todos.exibirRepresentantes =
        todos.exibirVendedores = true;
    forms::TOpcoesPesquisaForn transp;
    transp.exibirTransportadores = true;
    // Inactive suppliers are included, so the expected condition holds the types alone, without
    // the linativo part.
    forms::TOpcoesPesquisaForn fabRepInat;
    fabRepInat.exibirFabricantes = fabRepInat.exibirRepresentantes = fabRepInat.exibirInativos = true;
    struct Caso {
        const char* nome;
        forms::TOpcoesPesquisaForn op;
        int campo;
        const char* texto;
        const char* where;
        const char* ordem;
    } casos[] = {
        {"default: no type condition", todos, 1, "acme", "(o.arazaosocial like 'ACME%') and (o.linativo = 'F')",
         "o.arazaosocial"},
        {"carriers only", transp, 0, "7",
         "(o.acodfornecedor = 7) and (o.atipocadastro in ('T')) and (o.linativo = 'F')", "o.acodfornecedor"},
        {"types in the order F, B, R, T, V", fabRepInat, 2, "", "(o.atipocadastro in ('B','R'))", "o.afantasia"},
        {"document: one or group, ordered by the shown document", todos, 3, "123",
         "((o.acpf like '123%') or (o.acgc like '123%')) and (o.linativo = 'F')", "5"},
    };
    // The typed text is put in capitals, so acme searches for ACME. An ordering of 5 sorts by the
    // fifth column of the select list, since the document shown can come from either of two
    // columns.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto q = forms::SqlPesquisaForn(c.op, c.campo, c.texto);
        EXPECT_EQ(Where(q), c.where);
        EXPECT_EQ(q.orderBy, c.ordem);
    }
    // Suppliers have fields 0 to 3 only, so 4 throws here although the client search accepts it.
    EXPECT_THROW(forms::SqlPesquisaForn(todos, 4, ""), core::EOperacaoInvalida);
}

TEST(PesquisaCEPRegras, StateCityAndFields) {
    // Blank text adds no condition, which leaves the state alone.
    EXPECT_EQ(Where(forms::SqlPesquisaCEP("CE", "", 1, "")), "(o.auf like 'CE%')");
    EXPECT_EQ(forms::SqlPesquisaCEP("CE", "", 1, "").orderBy, "o.alogradouro");
    // The city is matched by its code, not its name, and is joined to the typed text with and.
    EXPECT_EQ(Where(forms::SqlPesquisaCEP("", "2304400", 0, "600")),
              "(cd.cidade_cod_ibge like '2304400%') and (o.acep like '600%')");
    // Text that brings its own wildcard is used as typed, with none added at the end, whereas 600
    // above became 600%.
    EXPECT_EQ(Where(forms::SqlPesquisaCEP("", "", 1, "%centro")), "(o.alogradouro like '%CENTRO')");
    EXPECT_EQ(forms::SqlPesquisaCEP("", "", 0, "").orderBy, "o.acep");
    EXPECT_EQ(forms::DigitacaoPesquisaCEP(0).maxLength, 8);
}

TEST(PesquisaFormasPgtoRegras, UserZeroSeesEveryMethod) {
    // Keeps the methods whose flags lack the bit of value 2: flags 5 pass, since 5 and 2 share no
    // bit, and flags 3 do not. User 0 gets no such condition.
    EXPECT_EQ(Where(forms::SqlPesquisaFormasPgto(5, 1, "")), "(bin_and(flags, 2) = 0)");
    // With blank text the list is ordered by code even though the description field is chosen. The
    // ordering by description needs some text, as the last search below shows.
    EXPECT_EQ(forms::SqlPesquisaFormasPgto(5, 1, "").orderBy, "codigo");
    EXPECT_EQ(Where(forms::SqlPesquisaFormasPgto(0, 1, "")), "");
    // The code is compared whole and in quotes, so its leading zero counts.
    EXPECT_EQ(Where(forms::SqlPesquisaFormasPgto(0, 0, "01")), "(codigo = '01')");
    // Here the typed text keeps its case, unlike in the supplier and address searches.
    EXPECT_EQ(Where(forms::SqlPesquisaFormasPgto(0, 1, "din")),
              "((cast(descricao as varchar(100) character set ISO8859_1) collate PT_BR) like 'din%')");
    EXPECT_EQ(forms::SqlPesquisaFormasPgto(0, 1, "din").orderBy, "descricao");
    EXPECT_EQ(forms::DigitacaoPesquisaFormasPgto(0).maxLength, 2);
}

}  // namespace
