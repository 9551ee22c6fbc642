/*
 * Checks the pure text-building rules behind the order search, with no window or database
 * involved. Type bits, an invoiced filter, status bits, a search field and the typed text go in;
 * select list, table, conditions, ordering and bound parameters come out. The first two tests look
 * at the two halves of that result, SQL text and parameter values, and the third at input that
 * must throw. The remaining tests cover the window caption, the status descriptions and the
 * toggling of the status ordering.
 */
#include "roderad/janela/uPesquisaPedidoVendaRegras.h"

#include <gtest/gtest.h>

#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"

namespace roderad {
namespace {

using Lista = std::vector<std::string>;

TEST(SqlPesquisaPedidoVenda, FiltersAndFieldsBuildTheConditionsAndOrdering) {
    struct Caso {
        const char* nome;
        // For faturado, -1 expects lfaturado = 'F' and 1 expects 'T'; 0 and 7 add no condition. A
        // status of -1 adds none either.
        int tipos, faturado, status, campo;
        std::string texto;
        // Compared as a whole vector, so the order of the conditions counts: type, invoiced,
        // status, then the typed text.
        Lista where;
        // False means the search leaves the current ordering alone; orderBy is then not compared.
        bool definirOrdem;
        std::string orderBy;
    };
    // Status 31 lists all four letters, while 95 drops the condition altogether. Status 16 matches
    // no letter and must give "1 = 0"; without it the search would return every status. The
    // varchar(11) in the name case is the 10 characters of "D'AVILA --" plus one for the "%"
    // appended to the parameter.
    const Caso casos[] = {
        {"quote approval: quotes not invoiced in C, A, P or B",
         TipoBitOrcamentoPedido,
         -1,
         31,
         CampoNumero,
         "",
         {"tipo in ('O')", "lfaturado = 'F'", "status in ('C','A','P','B')"},
         true,
         "numero desc"},
        {"every type in the fixed order, purchase bit ignored",
         255,
         0,
         -1,
         CampoNumero,
         "",
         {"tipo in ('V','T','P','S','O','R','X')"},
         true,
         "numero desc"},
        {"invoiced only, 95 means every status",
         TipoBitDAV | TipoBitPreVenda,
         1,
         95,
         CampoNumero,
         "",
         {"tipo in ('V','P')", "lfaturado = 'T'"},
         true,
         "numero desc"},
        {"no type: no type condition", 0, 7, 9, CampoNumero, "", {"status in ('C','A')"}, true, "numero desc"},
        {"a number orders by number",
         TipoBitDAV,
         0,
         -1,
         CampoNumero,
         "123",
         {"tipo in ('V')", "numero = :numero"},
         true,
         "numero"},
        {"a name is a bound parameter",
         TipoBitDAV,
         0,
         -1,
         CampoNomeCliente,
         "D'AVILA --",
         {"tipo in ('V')", "nomecliente like cast(:nomecliente as varchar(11) character set ISO8859_1)"},
         true,
         "nomecliente, numero desc"},
        {"an empty name keeps the ordering", TipoBitDAV, 0, -1, CampoNomeCliente, "", {"tipo in ('V')"}, false, ""},
        {"emission date",
         TipoBitDAV,
         0,
         -1,
         CampoDataEmissao,
         "05/03/2024",
         {"tipo in ('V')", "dataemissao between :data_inicio and :data_fim"},
         true,
         "dataemissao, numero desc"},
        {"completion date, empty box",
         TipoBitDAV,
         0,
         -1,
         CampoDataConclusao,
         "",
         {"tipo in ('V')"},
         true,
         "dataconclusao, numero desc"},
        {"status bits naming no status find nothing",
         TipoBitDAV,
         0,
         16,
         CampoNumero,
         "",
         {"tipo in ('V')", "1 = 0"},
         true,
         "numero desc"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const TSqlPesquisaPedidoVenda q = SqlPesquisaPedidoVenda(c.tipos, c.faturado, c.status, c.campo, c.texto);
        EXPECT_EQ(q.selectList, "id, numero, valorpedido, nomecliente, dataemissao, status");
        EXPECT_EQ(q.from, "roderad");
        EXPECT_EQ(q.where, c.where);
        EXPECT_EQ(q.definirOrdem, c.definirOrdem);
        if (c.definirOrdem) {
            EXPECT_EQ(q.orderBy, c.orderBy);
        }
        // Typed text may reach the SQL only through a parameter, so the quote and the "--" in the
        // name cannot alter the statement.
        for (const std::string& w : q.where) EXPECT_EQ(w.find("AVILA"), std::string::npos) << w;
    }
}

TEST(SqlPesquisaPedidoVenda, TypedValuesGoInAsParameters) {
    auto numero = SqlPesquisaPedidoVenda(TipoBitDAV, 0, -1, CampoNumero, "000123");
    // ASSERT stops the test here, since the lines below index into parametros.
    ASSERT_EQ(numero.parametros.size(), 1u);
    EXPECT_EQ(numero.parametros[0].first, "numero");
    EXPECT_EQ(numero.parametros[0].second.AsInteger(), 123);

    auto nome = SqlPesquisaPedidoVenda(TipoBitDAV, 0, -1, CampoNomeCliente, "D'AVILA");
    ASSERT_EQ(nome.parametros.size(), 1u);
    EXPECT_EQ(nome.parametros[0].first, "nomecliente");
    // The "%" is added at the end only, so the name is matched from its beginning.
    EXPECT_EQ(rtl::VarToStr(nome.parametros[0].second), "D'AVILA%");

    auto data = SqlPesquisaPedidoVenda(TipoBitDAV, 0, -1, CampoDataConclusao, "05/03/2024");
    ASSERT_EQ(data.parametros.size(), 2u);
    const rtl::TDateTime dia = rtl::EncodeDate(2024, 3, 5);
    EXPECT_EQ(data.parametros[0].first, "data_inicio");
    EXPECT_DOUBLE_EQ(data.parametros[0].second.AsDateTime(), dia);
    EXPECT_EQ(data.parametros[1].first, "data_fim");
    // "between" includes both ends, so the upper bound must fall inside the last second of 5
    // March: midnight of the 6th would bring in the next day's orders.
    EXPECT_LT(data.parametros[1].second.AsDateTime(), dia + 1);
    EXPECT_GT(data.parametros[1].second.AsDateTime(), dia + 1 - rtl::OneSecond);
}

TEST(SqlPesquisaPedidoVenda, BadInputIsRefused) {
    // 4 is not a searchable field and has its own exception type; for the malformed number and the
    // impossible date any exception will do.
    EXPECT_THROW(SqlPesquisaPedidoVenda(TipoBitDAV, 0, -1, 4, "x"), core::EOperacaoInvalida);
    EXPECT_ANY_THROW(SqlPesquisaPedidoVenda(TipoBitDAV, 0, -1, CampoNumero, "12a"));
    EXPECT_ANY_THROW(SqlPesquisaPedidoVenda(TipoBitDAV, 0, -1, CampoDataEmissao, "31/02/2024"));
}

TEST(PesquisaPedidoVendaTextos, CaptionFollowsTheFirstTypeOfTheSet) {
    struct Caso {
        int tipos;
        const char* titulo;
    };
    // Precedence is fixed, not additive: DAV wins over DAT, and DAT over the pre-sale. An empty
    // set returns the caption passed in as the second argument.
    const Caso casos[] = {
        {TipoBitDAV | TipoBitDAT, "Pesquisa de Roderad - DAV"},
        {TipoBitDAT | TipoBitPreVenda, "Pesquisa de Roderad - DAT"},
        {TipoBitPreVenda, "Pesquisa de Roderad - Pré Venda"},
        {TipoBitOSPedido, "Pesquisa de Roderad - OS (Roderad)"},
        {TipoBitOrcamentoPedido, "Pesquisa de Roderad - Orçamento (Roderad)"},
        {TipoBitOSService | TipoBitOrcamentoService, "Pesquisa de Roderad - OS (Service)"},
        {TipoBitOrcamentoService, "Pesquisa de Roderad - Orçamento (Service)"},
        {0, "Pesquisa Roderad"},
    };
    for (const Caso& c : casos) EXPECT_EQ(TituloPesquisaPedidoVenda(c.tipos, "Pesquisa Roderad"), c.titulo) << c.tipos;
}

TEST(PesquisaPedidoVendaTextos, StatusTextAndStatusOrdering) {
    EXPECT_EQ(DescricaoStatusPesquisaPedidoVenda("A"), "Aberto");
    EXPECT_EQ(DescricaoStatusPesquisaPedidoVenda("B"), "Baixado");
    EXPECT_EQ(DescricaoStatusPesquisaPedidoVenda("C"), "Cancelado");
    EXPECT_EQ(DescricaoStatusPesquisaPedidoVenda("P"), "Finalizado");
    // An unknown status code gives an empty text instead of an error.
    EXPECT_EQ(DescricaoStatusPesquisaPedidoVenda("X"), "");
    // Any other ordering first becomes ascending status; from there each call flips the direction.
    EXPECT_EQ(AlternarOrdemStatus("numero desc"), "status");
    EXPECT_EQ(AlternarOrdemStatus("status"), "status desc");
    EXPECT_EQ(AlternarOrdemStatus("status desc"), "status");
}

}  // namespace
}  // namespace roderad
