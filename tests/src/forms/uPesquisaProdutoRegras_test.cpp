/*
 * Checks the rules behind a product search as plain values: SQL text, search box settings, cell
 * styles and price visibility come from function arguments and are compared directly, without a
 * form or a database. The larger tests keep their cases in a table and run one loop over it, with
 * SCOPED_TRACE telling which row failed. F builds the filter for the SQL cases, and Juntar
 * flattens a list of joins so that one search covers the whole list. The SQL checks look for
 * literal fragments, so a change of spacing, letter case or table alias inside a fragment fails
 * them even when the query means the same.
 */
#include "forms/uPesquisaProdutoRegras.h"

#include <gtest/gtest.h>

#include "ov_api/uExceptions.h"

namespace {

using namespace forms;

// Takes the values in the order the case tables read best, with the rarer switches last. F(0, 3,
// "AB", true) searches field 3 for AB with the additional references included, and leaves stock,
// application and customer at their neutral values.
TFiltroPesquisaProduto F(int opcoes, int campo, std::string texto, bool refAdic = false, bool ocultar = false,
                         std::string aplicacao = "", int codCliente = 0) {
    TFiltroPesquisaProduto f;
    f.opcoes = opcoes;
    f.campo = campo;
    f.texto = std::move(texto);
    f.incluirReferenciasAdicionais = refAdic;
    f.ocultarSemEstoque = ocultar;
    f.aplicacao = std::move(aplicacao);
    f.codCliente = codCliente;
    return f;
}

// Ends every piece with a bar, so {"a", "b"} gives "a|b|". The bar keeps a searched fragment from
// matching across the end of one join and the start of the next.
std::string Juntar(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += x + "|";
    return s;
}

// The sale price orders by its indexed copy in the row; every other column,
// and the price column while it shows price A, by its own field.
TEST(PesquisaProdutoRegras, ThePriceColumnOrdersByTheIndexedCopyOfThePrice) {
    // Options 10, 42 and 7 give the indexed copy, and adding ppPrecoA to 10 is enough to go back
    // to the field itself. The lower-case row shows that the field name is matched without regard
    // to case, and the last row that an empty name stays empty.
    const struct {
        const char* campo;
        int opcoes;
        const char* ordenacao;
    } casos[] = {
        {"NPRECOVENDA", 10, "p.nprecovenda_pesq"},
        {"NPRECOVENDA", 42, "p.nprecovenda_pesq"},
        {"nprecovenda", 7, "p.nprecovenda_pesq"},
        {"NPRECOVENDA", 10 | ppPrecoA, "NPRECOVENDA"},
        {"ADESCRICAO", 10, "ADESCRICAO"},
        {"NPRECO_A", 10, "NPRECO_A"},
        {"", 10, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + std::to_string(c.opcoes));
        EXPECT_EQ(OrdenacaoColunaProduto(c.campo, c.opcoes), c.ordenacao);
    }
}

// Choosing a field changes the kind of a join, not the number of joins. Field 5, for example,
// needs the brand table as an inner join, while field 1 leaves it outer.
TEST(PesquisaProdutoRegras, JoinsAreInnerOnlyForTheChosenFieldAndSortedInnerFirst) {
    struct Caso {
        int campo;
        std::vector<std::string> inner;  // joined tables made inner besides the fixed three
    } casos[] = {
        {0, {}},
        {1, {}},
        {5, {"marcas m"}},
        {6, {"marcas m"}},
        {7, {"fornecedor fb"}},
        {8, {"classes c"}},
        {9, {"subclasses s"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE("campo " + std::to_string(c.campo));
        auto j = JuncoesPesquisaProduto(c.campo, false);
        // Stops the test on a wrong count, since the checks below assume the complete list of
        // nine.
        ASSERT_EQ(j.size(), 9u) << Juntar(j);
        bool viuLeft = false;
        int inners = 0;
        for (std::size_t i = 0; i < j.size(); ++i) {
            const bool inner = j[i].rfind(" inner join ", 0) == 0;
            // The flag stays set from the first outer join on, so an inner join found at any later
            // place fails the next check.
            if (!inner) viuLeft = true;
            EXPECT_FALSE(inner && viuLeft) << "every inner join precedes every left join: " << Juntar(j);
            inners += inner;
            if (i > 0) {
                // Comparing neighbours is enough to prove the whole list sorted. The copies are
                // put in lower case so that capitals in a join do not change its place, and since
                // "inner" sorts before "left", this order also puts the inner joins first.
                std::string a = j[i - 1], b = j[i];
                for (auto& ch : a) ch = static_cast<char>(std::tolower(ch));
                for (auto& ch : b) ch = static_cast<char>(std::tolower(ch));
                EXPECT_LE(a, b);
            }
        }
        // The company parameters and the stock are inner joins; the prices'
        // procedure, which gives one row for every product, an outer one, so
        // that the first rows of a long result come without the procedure
        // run for every matching product first.
        EXPECT_EQ(inners, 2 + static_cast<int>(c.inner.size()));
        EXPECT_NE(Juntar(j).find(" left join sp_get_precos_produto(p.acodproduto) pr on (1=1) "), std::string::npos);
        for (const auto& t : c.inner) {
            bool achou = false;
            // The match must be at the start of the join, and the space after the alias keeps
            // "marcas m" from matching a longer alias that begins with m.
            for (const auto& x : j) achou = achou || x.rfind(" inner join " + t + " ", 0) == 0;
            EXPECT_TRUE(achou) << t;
        }
    }
    // The second argument moves the stock join from sector 1 to sector 1001. The closing
    // parenthesis belongs to the searched text: it makes sure that the number ends there, so 1 and
    // 1001 cannot be confused.
    const auto romaneio = Juntar(JuncoesPesquisaProduto(1, true));
    EXPECT_NE(romaneio.find("e.setor_id = 1001)"), std::string::npos);
    EXPECT_NE(Juntar(JuncoesPesquisaProduto(1, false)).find("e.setor_id = 1)"), std::string::npos);
}

// The typed text becomes a prefix search, PARAF giving 'PARAF%', unless it starts with a percent
// sign: %PARAF stays '%PARAF' with nothing added. Quotes are doubled, so D'AGUA' enters the
// literal as D''AGUA''. Additional references and the application box match anywhere, as in '%AB%'
// and '%FREIO%'. Text made of blanks counts as no text and adds no like condition.
TEST(PesquisaProdutoRegras, ConditionsFollowTheOptionsAndTheField) {
    struct Caso {
        const char* nome;
        TFiltroPesquisaProduto f;
        std::vector<std::string> contem;
        std::vector<std::string> naoContem;
    } casos[] = {
        {"blank text, no options", F(0, 1, "  "), {"(p.linativo = 'F')"}, {"like", "tipoproduto"}},
        {"inactive too", F(ppListarInativos, 1, ""), {}, {"linativo"}},
        {"sale use",
         F(ppUsoVenda, 1, ""),
         {"p.tipoproduto in ('1', '2', '3', '7', '8', 'A')", "p.lsainalistadeprecos = 'T'"},
         {}},
        {"sale use at personalization 4",
         F(ppUsoVenda, 1, "", false, false, "", 4),
         {"p.tipoproduto in ('1', '2', '3', '7', '8', 'A')"},
         {"lsainalistadeprecos"}},
        {"services only", F(ppApenasServicos, 1, ""), {"p.tipoproduto in ('2', '3')"}, {}},
        {"hide without stock", F(0, 1, "", false, true), {"e.nestoqatual > 0"}, {}},
        {"description prefix", F(0, 1, "PARAF"), {"p.adescricao like 'PARAF%'"}, {}},
        {"description anywhere", F(0, 1, "%PARAF"), {"p.adescricao like '%PARAF'"}, {}},
        {"quote in the text", F(0, 1, "D'AGUA' OR 1=1 --"), {"p.adescricao like 'D''AGUA'' OR 1=1 --%'"}, {}},
        {"reference", F(0, 3, "AB"), {"(p.areferencia like 'AB%')"}, {"referencias_adicionais"}},
        {"reference and additional",
         F(0, 3, "AB", true),
         {"((p.areferencia like 'AB%') or (p.referencias_adicionais like '%AB%'))"},
         {}},
        {"brand code", F(0, 5, "12"), {"p.marca_id like '12%'"}, {}},
        {"brand description", F(0, 6, "BOS"), {"p.marca as varchar(30)", "m.descricao as varchar(60)", "'BOS%'"}, {}},
        {"manufacturer", F(0, 7, "ACME"), {"fb.arazaosocial like 'ACME%'"}, {}},
        {"group", F(0, 8, "FER"), {"c.adescricao like 'FER%'"}, {}},
        {"subgroup", F(0, 9, "FER"), {"s.adescricao like 'FER%'"}, {}},
        {"application box", F(0, 1, "", false, false, "FREIO"), {"p.aobservacao as varchar(16000)", "'%FREIO%'"}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto q = SqlPesquisaProduto(c.f);
        // The conditions come joined in a single string, so the fragments are looked for in the
        // first element. An empty list is read as empty text, which lets the row that expects no
        // condition on linativo go through the same loop.
        std::string w = q.where.empty() ? "" : q.where[0];
        EXPECT_LE(q.where.size(), 1u);
        for (const auto& s : c.contem) EXPECT_NE(w.find(s), std::string::npos) << s << " in " << w;
        for (const auto& s : c.naoContem) EXPECT_EQ(w.find(s), std::string::npos) << s << " in " << w;
        EXPECT_TRUE(q.orderBy.empty());
    }
    // Both prices leave the query under the name nprecovenda, so whoever reads the result uses the
    // same field name whichever price was chosen.
    EXPECT_NE(SqlPesquisaProduto(F(0, 1, "")).selectList.find("pr.nprecovenda nprecovenda"), std::string::npos);
    EXPECT_NE(SqlPesquisaProduto(F(ppPrecoA, 1, "")).selectList.find("pr.npreco_a nprecovenda"), std::string::npos);
    // With inactive products listed and no text there is nothing to filter, and the list itself
    // must be empty rather than hold an empty string.
    EXPECT_TRUE(SqlPesquisaProduto(F(ppListarInativos, 1, "")).where.empty());
}

TEST(PesquisaProdutoRegras, SearchBoxPerField) {
    // Field 0 takes digits only when both flags are off and the last argument is 6. The three
    // lines after this one change one of these at a time, and each change lifts the limit.
    EXPECT_EQ(ConfigCampoProduto(0, false, false, 6).apenasDigitos, true);
    EXPECT_EQ(ConfigCampoProduto(0, true, false, 6).apenasDigitos, false);
    EXPECT_EQ(ConfigCampoProduto(0, false, true, 6).apenasDigitos, false);
    EXPECT_EQ(ConfigCampoProduto(0, false, false, 0).apenasDigitos, false);
    // The position in the array is the field number, so a new field needs its length at its own
    // index and a higher loop bound.
    const int tamanhos[] = {14, 45, 14, 100, 10000, 6, 60, 55, 30, 30};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ConfigCampoProduto(i, false, false, 0).maxLength, tamanhos[i]) << i;
    EXPECT_TRUE(ConfigCampoProduto(5, false, false, 0).apenasDigitos);
}

TEST(PesquisaProdutoRegras, InitialFieldAndSupervisorOptions) {
    // The first argument is the configured field and the second the last one used. A valid setting
    // wins over the last field: 1 with 7 gives 1.
    EXPECT_EQ(CampoInicialPesquisaProduto(1, 7), 1);
    EXPECT_EQ(CampoInicialPesquisaProduto(7, 2), 7);
    EXPECT_EQ(CampoInicialPesquisaProduto(-1, 3), 3) << "-1 remembers the last field";
    EXPECT_EQ(CampoInicialPesquisaProduto(42, 3), 1) << "an out-of-range setting falls back to the description";
    // Options 42 turn into 7 only with the flag on and 4 as the last argument. The next two lines
    // break one of these conditions each and get 42 back unchanged.
    EXPECT_EQ(OpcoesEfetivasPesquisaProduto(42, true, 4), 7);
    EXPECT_EQ(OpcoesEfetivasPesquisaProduto(42, true, 1), 42);
    EXPECT_EQ(OpcoesEfetivasPesquisaProduto(42, false, 4), 42);
}

TEST(PesquisaProdutoRegras, CellColoursLaterRulesOverrideEarlierOnes) {
    // A row that earns no style at all: price updated 1 day ago against a limit of 30, and 5 units
    // in stock. Whatever style a case shows therefore comes from what that case changes.
    TLinhaProduto base;
    base.diasDesdeAtualizacaoPreco = 1;
    base.diasLimite = 30;
    base.estoqueDisponivelVendas = 5;
    struct Caso {
        const char* nome;
        TLinhaProduto l;
        int codCliente;
        bool bloqueado;
        TEstiloCelula esperado;
    };
    // Works on a copy of the base row, so the cases do not affect one another.
    auto com = [&](auto f) {
        TLinhaProduto l = base;
        f(l);
        return l;
    };
    // The numbers sit on the edges of the rules. A price 30 days old with a limit of 30 is already
    // stale, and a limit of 0 makes even 0 days stale. An arrival of 2 turns the red of an empty
    // stock blue, while 0.00005 is too little and leaves it red. The promotional row also awaits 3
    // units, yet comes out navy and bold.
    Caso casos[] = {
        {"plain", base, 0, false, {}},
        {"stale price",
         com([](auto& l) { l.diasDesdeAtualizacaoPreco = 30; }),
         0,
         false,
         {true, kCorPrecoDesatualizado}},
        {"no limit means always stale",
         com([](auto& l) {
             l.diasLimite = 0;
             l.diasDesdeAtualizacaoPreco = 0;
         }),
         0,
         false,
         {true, kCorPrecoDesatualizado}},
        {"empty date is very old",
         com([](auto& l) { l.diasDesdeAtualizacaoPreco = 1e9; }),
         0,
         false,
         {true, kCorPrecoDesatualizado}},
        {"no stock", com([](auto& l) { l.estoqueDisponivelVendas = 0; }), 0, false, {false, {}, TCorFonte::Vermelha}},
        {"imported", com([](auto& l) { l.situacaoTributaria = "200"; }), 0, false, {true, kCorImportado}},
        {"imported, blocked column keeps grey",
         com([](auto& l) { l.situacaoTributaria = "200"; }),
         0,
         true,
         {true, kCorBloqueado}},
        {"awaiting arrival beats red",
         com([](auto& l) {
             l.estoqueDisponivelVendas = 0;
             l.qtdeAguardandoChegada = 2;
         }),
         0,
         false,
         {false, {}, TCorFonte::Azul}},
        {"tiny arrival is none",
         com([](auto& l) {
             l.estoqueDisponivelVendas = 0;
             l.qtdeAguardandoChegada = 0.00005;
         }),
         0,
         false,
         {false, {}, TCorFonte::Vermelha}},
        {"finished product bold at 4",
         com([](auto& l) { l.tipoProduto = "A"; }),
         4,
         false,
         {false, {}, TCorFonte::Padrao, true}},
        {"finished product plain elsewhere", com([](auto& l) { l.tipoProduto = "A"; }), 1, false, {}},
        {"promotional",
         com([](auto& l) {
             l.precoDeTabela = true;
             l.qtdeAguardandoChegada = 3;
         }),
         0,
         false,
         {false, {}, TCorFonte::AzulMarinho, true}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TEstiloCelula e = EstiloCelulaProduto(c.l, true, c.codCliente, c.bloqueado);
        EXPECT_EQ(e.temFundo, c.esperado.temFundo);
        // The colour counts only when there is a background; cases without one leave it at its
        // default.
        if (e.temFundo) {
            EXPECT_EQ(e.fundo, c.esperado.fundo);
        }
        EXPECT_EQ(e.fonte, c.esperado.fonte);
        EXPECT_EQ(e.negrito, c.esperado.negrito);
    }
}

TEST(PesquisaProdutoRegras, PriceVisibility) {
    // This call and the next differ only in the second and third arguments, which trade places,
    // and that alone turns ipiAB from hidden to shown.
    auto v = VisibilidadePrecos(false, true, false, true, false);
    EXPECT_FALSE(v.ipi);
    EXPECT_FALSE(v.ipiAB);
    EXPECT_TRUE(v.precosAB);
    v = VisibilidadePrecos(false, false, true, true, false);
    EXPECT_TRUE(v.ipiAB) << "the permission rule names the + IPI boxes too and comes later";
    EXPECT_FALSE(v.ipiAtacado);
    // With the first and the last arguments on, ipi and both wholesale flags show, while ipiAB
    // stays hidden together with the A and B prices.
    v = VisibilidadePrecos(true, false, false, false, true);
    EXPECT_TRUE(v.ipi);
    EXPECT_FALSE(v.precosAB);
    EXPECT_FALSE(v.ipiAB);
    EXPECT_TRUE(v.atacado);
    EXPECT_TRUE(v.ipiAtacado);
}

TEST(PesquisaProdutoRegras, IdentifierAndItsCheck) {
    // The first flag picks the reference and wins when both are on. The second picks the bar code,
    // and with neither the product code is used.
    EXPECT_EQ(IdentificadorProduto(true, true, "1", "R", "B"), "R");
    EXPECT_EQ(IdentificadorProduto(false, true, "1", "R", "B"), "B");
    EXPECT_EQ(IdentificadorProduto(false, false, "1", "R", "B"), "1");
    // Without ppUsoVenda nothing is checked, even with both identifiers missing.
    EXPECT_NO_THROW(ValidarIdentificadorProduto(0, true, true, "", ""));
    try {
        // Blanks count as a missing reference. If nothing is thrown, FAIL records the failure and
        // leaves the test.
        ValidarIdentificadorProduto(ppUsoVenda, true, true, "  ", "");
        FAIL();
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(),
                     "Atenção! O produto selecionado foi cadastrado sem referência, portanto não é possível incluí-lo");
    }
    try {
        ValidarIdentificadorProduto(ppUsoVenda, false, true, "", " ");
        FAIL();
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(
            e.what(),
            "Atenção! O produto selecionado foi cadastrado sem código de barras, portanto não é possível incluí-lo");
    }
    // With both flags off the product is identified by its code, so a missing reference or bar
    // code does not matter.
    EXPECT_NO_THROW(ValidarIdentificadorProduto(ppUsoVenda, false, false, "", ""));
}

}  // namespace
