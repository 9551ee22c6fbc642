/*
 * Checks the helpers shared by several search dialogs: the stored form of the last search, the
 * grid layout text, the ordering toggle, and the SQL clauses for salespeople, users, orders and
 * simple code and description tables. The clause builders return separate parts, and the where
 * list is mostly compared whole, so the order of the conditions matters as well as their text. Bad
 * input must end in an exception before any query text is returned.
 */
#include "forms/uPesquisaRegras.h"

#include <gtest/gtest.h>

#include "ov_api/uExceptions.h"
#include "rtl/Exceptions.h"

using namespace forms;

TEST(PesquisaRegras, NamesOfTheLastSearchAndTheLayoutFile) {
    // The key loses "frm" from the form name, while the layout file loses "frmDlg" and gains
    // ".col". Changing either rule would leave searches and layouts already saved out of reach.
    EXPECT_EQ(ChaveUltimaPesquisa("frmDlgPesquisaCliente"), "Pesquisas.DlgPesquisaCliente");
    EXPECT_EQ(ArquivoLayoutGrade("frmDlgPesquisaCliente"), "PesquisaCliente.col");
}

TEST(PesquisaRegras, LastSearchRoundTripsAndDecodesTheStoredForm) {
    // "campo=0\r\nvalor=MARIA\r\n"
    EXPECT_EQ(CodificarUltimaPesquisa(0, "MARIA"), "Y2FtcG89MA0KdmFsb3I9TUFSSUENCg==");
    auto r = DecodificarUltimaPesquisa("Y2FtcG89MA0KdmFsb3I9TUFSSUENCg==");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->campo, 0);
    EXPECT_EQ(r->valor, "MARIA");

    // The added length makes the encoded text far longer than one short line, and the percent
    // sign, accents and quote must come back unchanged.
    std::string longo(120, 'X');
    auto l = DecodificarUltimaPesquisa(CodificarUltimaPesquisa(2, "%JOÃO D'ÁVILA" + longo));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->campo, 2);
    EXPECT_EQ(l->valor, "%JOÃO D'ÁVILA" + longo);
}

TEST(PesquisaRegras, LastSearchFallbacks) {
    // An unusable text gives no result at all, while a readable one with a missing or bad field
    // number still keeps its value and falls back to field 1.
    struct Case {
        std::string stored;
        bool decodes;
        int campo;
        std::string valor;
    } cases[] = {
        {"dmFsb3I9QQ0K", true, 1, "A"},              // "valor=A\r\n": no campo -> 1
        {"Y2FtcG89eA0KdmFsb3I9Qg0K", true, 1, "B"},  // "campo=x": not a number -> 1
        {"", false, 0, ""},                          // nothing stored
        {"!!!not base64", false, 0, ""},
        {"aGVsbG8=", false, 0, ""},  // "hello": no name=value line
    };
    for (const auto& c : cases) {
        auto r = DecodificarUltimaPesquisa(c.stored);
        // Stops here on a mismatch; the result is read below only when there is one.
        ASSERT_EQ(r.has_value(), c.decodes) << c.stored;
        if (!r) continue;
        EXPECT_EQ(r->campo, c.campo) << c.stored;
        EXPECT_EQ(r->valor, c.valor) << c.stored;
    }
}

TEST(PesquisaRegras, LayoutFileKeepsOrderWidthsTitlesAndVisibility) {
    std::vector<TColunaLayout> cols = {{"ANOME", "Nome", 40, true}, {"ACODVENDEDOR", "Cód.", 8, false}};
    std::string text = TextoLayoutGrade(cols);
    // Field names match without regard to case. The second ANOME line is ignored, so the width
    // stays 40 and not 1, and the order comes from the text, not from the list of known fields.
    auto back = LerLayoutGrade(text + "INTRUSO=5;1;X\nANOME=1;1;dup\n", {"acodvendedor", "anome"});
    ASSERT_EQ(back.size(), 2u) << "unknown and repeated fields are dropped";
    EXPECT_EQ(back[0].fieldName, "ANOME");
    EXPECT_EQ(back[0].width, 40);
    EXPECT_EQ(back[0].title, "Nome");
    EXPECT_FALSE(back[1].visible);
}

TEST(PesquisaRegras, OrderingAlternatesAscDescAsc) {
    // The current ordering and the chosen field are compared without regard to case, and the
    // result takes the spelling of the field just passed: "o.anome" followed by "O.ANOME" gives
    // "O.ANOME DESC".
    std::string o = AlternarOrdenacao("", "o.anome");
    EXPECT_EQ(o, "o.anome");
    o = AlternarOrdenacao(o, "O.ANOME");
    EXPECT_EQ(o, "O.ANOME DESC");
    o = AlternarOrdenacao(o, "o.anome");
    EXPECT_EQ(o, "o.anome");
}

TEST(PesquisaRegras, FieldHint) {
    // Keys are numbered from F2, so the field at index 0 gets F2 and the one at index 1 gets F3.
    EXPECT_EQ(HintCampos({"Codigo", "Nome"}), "Campo de Pesquisa. Use as teclas:\r\n<F2> - Codigo\r\n<F3> - Nome");
}

TEST(PesquisaRegras, SalespersonSearchClauses) {
    // Names are put in upper case for the plain letters only, so joão becomes JOãO, while the
    // nickname keeps its case and has its quote doubled. Text that already starts with a percent
    // sign gets none added. An empty text adds no like condition but still sets the ordering.
    struct Case {
        int opcoes, campo;
        std::string texto;
        std::vector<std::string> where;
        std::string order;
    } cases[] = {
        {3, 1, "joão", {"atipo_vendedor = 'V'", "inativo = 'F'", "o.anome like 'JOãO%'"}, "o.anome"},
        {2, 2, "zé's", {"atipo_vendedor = 'C'", "inativo = 'F'", "o.aapelido like 'zé''s%'"}, "o.aapelido"},
        {7, 0, "12", {"o.acodvendedor = 12"}, "o.acodvendedor"},
        {5, 3, "", {"atipo_vendedor = 'V'"}, "o.acodcorretor"},
        {1, 1, "%SIL%", {"atipo_vendedor = 'V'", "inativo = 'F'", "o.anome like '%SIL%'"}, "o.anome"},
    };
    for (const auto& c : cases) {
        auto q = SqlPesquisaVendedor(c.opcoes, c.campo, c.texto);
        EXPECT_EQ(q.selectList, "o.acodvendedor, o.anome, o.aapelido, o.acodcorretor");
        EXPECT_EQ(q.from, "vendedores o");
        EXPECT_EQ(q.where, c.where) << c.texto;
        EXPECT_EQ(q.orderBy, c.order);
    }
    // A code search takes nothing but a number, and a field beyond the last one is refused with a
    // different exception.
    EXPECT_THROW(SqlPesquisaVendedor(1, 0, "1 or 1=1"), core::EArgumentoInvalido);
    EXPECT_THROW(SqlPesquisaVendedor(1, 4, "x"), core::EOperacaoInvalida);
}

TEST(PesquisaRegras, UserSearchClauses) {
    // Here the accented letter is raised too, giving JOÃO, unlike the salesperson search.
    auto q = SqlPesquisaUsuario(4, 1, "joão");
    EXPECT_EQ(q.where, (std::vector<std::string>{"o.inativo = 'F'", "o.tipo = 'U'", "o.anomeusuario like 'JOÃO%'"}));
    // These options bring in both user types and drop the condition on inactive users. The blanks
    // around the code are removed.
    q = SqlPesquisaUsuario(1 | 4 | 8, 0, " 7 ");
    EXPECT_EQ(q.where, (std::vector<std::string>{"o.tipo = 'G'", "o.tipo = 'U'", "o.acodusuario = 7"}));
    EXPECT_EQ(q.orderBy, "o.acodusuario");
    EXPECT_ANY_THROW(SqlPesquisaUsuario(4, 0, "7'; drop"));
    EXPECT_THROW(SqlPesquisaUsuario(4, 2, ""), core::EOperacaoInvalida);
}

TEST(PesquisaRegras, OrderSearchClauses) {
    // 95 is 91 with 4 added. Instead of a longer list of letters it gives an empty one, which the
    // order search below turns into no status condition at all.
    EXPECT_EQ(LetrasStatus(91), "CAP");
    EXPECT_EQ(LetrasStatus(95), "");
    EXPECT_EQ(LetrasStatus(-1), "");
    EXPECT_EQ(LetrasStatus(4 | 16), "B");

    // With no number typed the highest numbers come first; once one is typed, as 15 below, the
    // order is ascending.
    auto q = SqlPesquisaPedido('V', 91, 0, "");
    EXPECT_EQ(q.where, (std::vector<std::string>{"o.tipo = 'V'", "o.status in ('C', 'A', 'P')"}));
    EXPECT_EQ(q.orderBy, "o.numero desc");
    q = SqlPesquisaPedido('O', 95, 0, "15");
    EXPECT_EQ(q.where, (std::vector<std::string>{"o.tipo = 'O'", "o.numero = 15"}));
    EXPECT_EQ(q.orderBy, "o.numero");
    // An empty name still gives a condition, like '%', and the number serves as the second
    // ordering key.
    q = SqlPesquisaPedido('V', -1, 1, "");
    EXPECT_EQ(q.where, (std::vector<std::string>{"o.tipo = 'V'", "o.nomecliente like '%'"}));
    EXPECT_EQ(q.orderBy, "o.nomecliente, o.numero desc");
    // One day becomes a range up to its last millisecond, so orders issued at any hour of that day
    // are found. An empty date is refused, unlike an empty number or name.
    q = SqlPesquisaPedido('V', -1, 2, "05/03/2024");
    EXPECT_EQ(q.where.back(), "o.dataemissao between '2024-03-05 00:00:00' and '2024-03-05 23:59:59.999'");
    EXPECT_ANY_THROW(SqlPesquisaPedido('V', -1, 2, ""));
    EXPECT_ANY_THROW(SqlPesquisaPedido('V', -1, 2, "31/02/2024"));
}

// A date typed in a search that does not exist is refused in Portuguese, never
// taken for another date.
TEST(PesquisaRegras, ASearchedDateThatDoesNotExistIsRefusedInPortuguese) {
    // Surrounding blanks are ignored, and 29 February is accepted because 2024 is a leap year;
    // 2025 in the list below is not.
    EXPECT_EQ(DataPesquisada(" 29/02/2024 "), rtl::EncodeDate(2024, 2, 29));
    for (const char* texto : {"31/02/2026", "29/02/2025", "", "32/01/2026", "abc"}) {
        SCOPED_TRACE(texto);
        try {
            DataPesquisada(texto);
            ADD_FAILURE() << "taken";
        } catch (const core::EValidationError& e) {
            EXPECT_STREQ(e.what(), "Data inválida");
        }
        // The same text goes through the order search too, so that the builder passes on this
        // error and does not replace it with its own.
        try {
            SqlPesquisaPedido('V', -1, 2, texto);
            ADD_FAILURE() << "taken";
        } catch (const core::EValidationError& e) {
            EXPECT_STREQ(e.what(), "Data inválida");
        }
    }
}

TEST(PesquisaRegras, CodeAndDescriptionClauses) {
    // The first three arguments are the code column, the description column and the table. Field 1
    // searches the description under a Portuguese collation, and field 0 compares the code as a
    // number.
    auto q = SqlPesquisaCodDesc("acodclasse", "adescricao", "classes", 1, "ROSCA");
    EXPECT_EQ(q.selectList, "acodclasse, adescricao");
    EXPECT_EQ(q.where, (std::vector<std::string>{
                           "(cast(adescricao as varchar(100) character set ISO8859_1) collate PT_BR) like 'ROSCA%'"}));
    EXPECT_EQ(q.orderBy, "adescricao");
    q = SqlPesquisaCodDesc("acodclasse", "adescricao", "classes", 0, "3");
    EXPECT_EQ(q.where, (std::vector<std::string>{"acodclasse = 3"}));
    EXPECT_ANY_THROW(SqlPesquisaCodDesc("acodclasse", "adescricao", "classes", 0, "abc"));
}
