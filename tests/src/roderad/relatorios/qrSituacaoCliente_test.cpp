/*
 * Checks the customer situation report at two levels: the text lines it builds and the pages
 * printed from them. Most tests give the report a set of rights and a customer code, call Linhas,
 * and pick out a section by its title with Depois or list the titles with Titulos. The rights and
 * the customer code have to be set before Linhas or Prepare, since both the sections and the
 * figures depend on them. Customer 500 has data in the sections, 501 has next to none and 999 does
 * not exist. Tests that call Prepare end the report's transaction themselves.
 */
#include "roderad/relatorios/qrSituacaoCliente.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/uConfig.h"
#include "forms/qvButton.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uPermissoes.h"
#include "rtl/Format.h"
#include "src/brevanto/PessoasTeste.h"
#include "src/roderad/relatorios/SituacaoClienteTeste.h"
#include "support/roderad/ContextoTeste.h"
#include "support/ui/QtTestApp.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest/QTest>

namespace roderad {
namespace {

using brevanto::Config;
using teste::SituacaoClienteTest;
using V = SituacaoClienteTest::V;

// ABA_FINAC_STCLI brings in the title summary, the financial situation and the overdue titles;
// ABA_CP_FP_STCLI brings in the purchases by payment method. The other six sections need neither.
// VER_FONECEL_CLI adds no section: the last two cases lack it and miss only what the other right
// would give.
TEST_F(SituacaoClienteTest, SectionsFollowTheUsersRights) {
    struct Caso {
        const char* nome;
        std::initializer_list<const char*> chaves;
        V titulos;
    };
    // The titles are compared as whole strings, in printing order. The space at the end of "Resumo
    // dos Títulos " is part of the title and must be kept here and in the searches below.
    const V todos = {"Dados do Cliente",
                     "Dados da Conta",
                     "Resumo dos Títulos ",
                     "Situacao Financeira",
                     "Média de Compra (Últimos 4 meses)",
                     "Média de Compras (Maior x Menor)",
                     "Histórico de Compras - Últimas 10 Compras",
                     "Compras por Formas de Pagamento",
                     "Titulos em atraso",
                     "Roderad Pendentes"};
    const Caso casos[] = {
        {"todos", {"ABA_FINAC_STCLI", "ABA_CP_FP_STCLI", "VER_FONECEL_CLI"}, todos},
        {"sem financeiro",
         {"ABA_CP_FP_STCLI"},
         {"Dados do Cliente", "Dados da Conta", "Média de Compra (Últimos 4 meses)", "Média de Compras (Maior x Menor)",
          "Histórico de Compras - Últimas 10 Compras", "Compras por Formas de Pagamento", "Roderad Pendentes"}},
        {"sem compras por forma",
         {"ABA_FINAC_STCLI"},
         {"Dados do Cliente", "Dados da Conta", "Resumo dos Títulos ", "Situacao Financeira",
          "Média de Compra (Últimos 4 meses)", "Média de Compras (Maior x Menor)",
          "Histórico de Compras - Últimas 10 Compras", "Titulos em atraso", "Roderad Pendentes"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The report gets a plain pointer to the rights, so the object must outlive it. Declared
        // before r, it is destroyed after it.
        auto direitos = Direitos(c.chaves);
        TqrSituacaoCliente r(TAmbienteSituacaoCliente::Padrao(teste::ContextoDoTeste()));
        r.Permissoes = direitos.get();
        r.CodCliente = 500;
        const V linhas = r.Linhas();
        EXPECT_EQ(Titulos(linhas), c.titulos);
        // Every section but the first starts with an empty line.
        for (std::size_t i = 1; i < linhas.size(); ++i)
            if (linhas[i].rfind("<h1>", 0) == 0 && linhas[i] != "<h1>Dados do Cliente") {
                // A line that starts with <h1> is a title; rfind with position 0 tests just the
                // start of the line. The loop begins at 1 so that i - 1 always exists.
                EXPECT_EQ(linhas[i - 1], "");
            }
    }
}

// The same customer is read twice, with and without VER_FONECEL_CLI, so the only cause for the
// difference in the phone line is the right.
TEST_F(SituacaoClienteTest, CustomerLinesAndPhonesOnlyWithTheirRight) {
    auto com = Direitos({"VER_FONECEL_CLI"});
    TqrSituacaoCliente r(TAmbienteSituacaoCliente::Padrao(teste::ContextoDoTeste()));
    r.Permissoes = com.get();
    r.CodCliente = 500;
    // Depois gives the lines that follow the title, up to the number asked for. The size is
    // asserted first, because the checks below index into the result.
    const V dados = Depois(r.Linhas(), "Dados do Cliente", 10);
    ASSERT_EQ(dados.size(), 10u);
    EXPECT_EQ(dados[0], "  Cliente      : 000500 - JOAO DA SILVA              Apelido: JOAO");
    EXPECT_EQ(dados[1], "  Endereço     : RUA A, 10, CENTRO - FORTALEZA - CE, 60000000");
    // The widths are part of the layout: an empty fax still takes its 30 columns, so Celular
    // starts at the same place for every customer. The expected text is built with the same kind
    // of format to keep that padding readable.
    EXPECT_EQ(dados[2], rtl::Format("  Fone         : %-30s             Fax: %-30s Celular: %-40s", "8533334444", "",
                                    "85999990000"));
    EXPECT_EQ(dados[4], rtl::Format("  CNPJ         : %-20s     IE: %-20s    CPF: %-20s RG: %-20s ", "", "",
                                    "123.456.789-09", ""));
    // A birth date that is not filled in prints as blanks, not as a zero date.
    EXPECT_EQ(dados[5], rtl::Format("  Data Nasc.   : %-40s   Data Cadastro: %-40s", "", "01/05/2020"));
    EXPECT_EQ(dados[6], rtl::Format("  Tipo         : %-40s   Tipo Cadastro: %-30s Tabela de Preços: %-31s", "Física",
                                    "Normal", "Preço de Varejo"));
    EXPECT_EQ(dados[7], rtl::Format("  Órgão Público: %-40s   Inativo      : %-12s ", "Não", "Não"));
    EXPECT_EQ(dados[8], rtl::Format("  Vendedor     : %-40s   Transportador: %-60s", "00003 - VENDEDOR TRES",
                                    "00009 - TRANSPORTES NOVE"));
    EXPECT_EQ(dados[9], "  Observações  : BOM PAGADOR");

    auto sem = Direitos({});
    TqrSituacaoCliente r2(TAmbienteSituacaoCliente::Padrao(teste::ContextoDoTeste()));
    r2.Permissoes = sem.get();
    r2.CodCliente = 500;
    // Without the right the line stays, with its labels and widths, and only the numbers are
    // blank. The lines after it therefore keep their positions.
    EXPECT_EQ(Depois(r2.Linhas(), "Dados do Cliente", 3)[2],
              rtl::Format("  Fone         : %-30s             Fax: %-30s Celular: %-40s", "", "", ""));
}

TEST_F(SituacaoClienteTest, FiguresOfTheSections) {
    auto direitos = Direitos({"ABA_FINAC_STCLI", "ABA_CP_FP_STCLI"});
    TqrSituacaoCliente r(TAmbienteSituacaoCliente::Padrao(teste::ContextoDoTeste()));
    r.Permissoes = direitos.get();
    r.CodCliente = 500;
    const V l = r.Linhas();
    // Only the first account row.
    EXPECT_EQ(Depois(l, "Dados da Conta", 3)[2],
              rtl::Format("  %-17s %12s %12s %12s %10s %-10s %13s %5s %28s", "CONTA JOAO", "100,00", "1.500,50",
                          "1.400,50", "T", "03/02/2021", "F", "F", ""));
    // The quantities are padded to five digits, and a group without titles still prints, as 00000
    // and 0,00.
    EXPECT_EQ(Depois(l, "Resumo dos Títulos ", 5),
              (V{"<b>                        Qtde        Valor", "                       ----- ------------",
                 rtl::Format("  %-20s %5s %12s", "Pagos em dia:", "00000", "0,00"),
                 rtl::Format("  %-20s %5s %12s", "Pagos com Atraso:", "00001", "30,00"),
                 rtl::Format("  %-20s %5s %12s", "Títulos à Vencer:", "00001", "80,00")}));
    const V situacao = Depois(l, "Situacao Financeira", 3);
    // The first six headings are fixed text up to "Devolvidos" and then come five places for named
    // situations. Here only SPC and SERASA have names; the other three places keep blank headings,
    // and their columns still print 0 below.
    EXPECT_EQ(situacao[0],
              rtl::Format("<b>  %-11s %-11s %-11s %-11s %-11s %-11s %-11s %-11s %-11s %-11s", "Dias Atraso",
                          "Em Atraso", "Em Protesto", "Em Advogado", "Devolvidos", "SPC", "SERASA", "", "", ""));
    EXPECT_EQ(situacao[2], rtl::Format("  %11s %11s %11s %11s %11s %11s %11s %11s %11s %11s", "10", "1", "0", "0", "0",
                                       "1", "0", "0", "0", "0"));
    // The month without purchases counts in the average: (50,00 + 0,00 + 200,00 + 100,00) / 4 =
    // 87,50. Leaving out dez/25 would give 116,67. The months also run across the turn of the
    // year.
    EXPECT_EQ(Depois(l, "Média de Compra (Últimos 4 meses)", 3),
              (V{rtl::Format("<b>  %12s %12s %12s %12s %12s ", "nov/25", "dez/25", "jan/26", "fev/26", "Média"),
                 "  ------------ ------------ ------------ ------------ ------------",
                 rtl::Format("  %12s %12s %12s %12s %12s", "50,00", "0,00", "200,00", "100,00", "87,50")}));
    EXPECT_EQ(Depois(l, "Média de Compras (Maior x Menor)", 3)[2],
              rtl::Format("  %12s %12s %12s %12s", "999,00", "40,00", "277,80", "1.389,00"));
    // The seven lines are two of heading, four documents from the newest (05/02/2026) to the
    // oldest (01/09/2025), and the empty line before the next section. That empty line at index 6
    // is what shows that no fifth document was printed.
    const V historico = Depois(l, "Histórico de Compras - Últimas 10 Compras", 7);
    ASSERT_EQ(historico.size(), 7u);
    EXPECT_EQ(historico[2],
              rtl::Format("  %-10s %-10s %-40s %12s", "1001", "05/02/2026", "NF-e - Nota Fiscal Eletrônica", "100,00"));
    EXPECT_EQ(historico[5],
              rtl::Format("  %-10s %-10s %-40s %12s", "1004", "01/09/2025", "NF-e - Nota Fiscal Eletrônica", "40,00"));
    EXPECT_EQ(historico[6], "");  // the cancelled note is left out
    EXPECT_EQ(Depois(l, "Compras por Formas de Pagamento", 6),
              (V{rtl::Format("<b>  %-30s %12s", "Descrição", "Valor"), "  ------------------------------ ------------",
                 rtl::Format("  %-30s %12s", "CARTAO", "100,00"), rtl::Format("  %-30s %12s", "DINHEIRO", "300,00"),
                 rtl::Format("  %-30s %12s", "", "------------"), rtl::Format("<b>  %-30s %12s", "Total", "300,00")}));
    const V atraso = Depois(l, "Titulos em atraso", 4);
    ASSERT_EQ(atraso.size(), 4u);
    // Only the start of the row is compared; the columns after the customer are not checked here.
    // The precision in %.5d pads with zeros, so customer 500 appears as 00500-JOAO DA SILVA.
    const std::string inicio = rtl::Format("  %-16s %5s %.5d-%-35s", "CR-1", "1/2", 500, "JOAO DA SILVA");
    EXPECT_EQ(atraso[2].substr(0, inicio.size()), inicio);
    EXPECT_EQ(atraso[3], "");
    // Five lines are asked for and four come back: two of heading and the orders 78 and 77. This
    // is the last section, so no empty line follows it, and an order listed twice would make the
    // size 5.
    const V pendentes = Depois(l, "Roderad Pendentes", 5);
    ASSERT_EQ(pendentes.size(), 4u);  // each order once
    // The status text comes from the same function that names the statuses elsewhere, so a change
    // of wording there does not break this row. The number is padded to eleven digits: 78 prints
    // as 00000000078.
    EXPECT_EQ(pendentes[2],
              rtl::Format("  %-4s %.11d %-35s %-13s %10s %12s %-15s %-15s ", "DAV", 78, "JOAO DA SILVA", "TRES",
                          "02/02/2026", "1.234,56", brevanto::TBaseRoderad::DescricaoAbreviadaDoStatus("P"), "CARTAO"));
    EXPECT_EQ(pendentes[3].substr(0, 20), "  ORC  00000000077 J");
}

// The report follows the surroundings it is given, not the program's objects.
TEST_F(SituacaoClienteTest, SurroundingsGivenNameTheSituationsAndLimitTheHistory) {
    auto direitos = Direitos({"ABA_FINAC_STCLI"});
    // Padrao gives a full set of surroundings, and the test replaces only what it checks. The
    // changes are made before the report is built from a, and here the rights go in through a
    // instead of r.Permissoes.
    TAmbienteSituacaoCliente a = TAmbienteSituacaoCliente::Padrao(teste::ContextoDoTeste());
    a.permissoes = direitos.get();
    // Five names fill the five situation columns, so no heading is left blank as it is with the
    // default names.
    a.situacoes = {"UM", "DOIS", "TRES", "QUATRO", "CINCO"};
    a.limiteHistorico = 2;
    TqrSituacaoCliente r(a);
    r.CodCliente = 500;
    const V l = r.Linhas();
    EXPECT_EQ(
        Depois(l, "Situacao Financeira", 1)[0],
        rtl::Format("<b>  %-11s %-11s %-11s %-11s %-11s %-11s %-11s %-11s %-11s %-11s", "Dias Atraso", "Em Atraso",
                    "Em Protesto", "Em Advogado", "Devolvidos", "UM", "DOIS", "TRES", "QUATRO", "CINCO"));
    // The title is the key used to find the section, and it is the same fixed text with a limit of
    // 2. The five lines are two of heading, two documents and the empty line that ends the
    // section.
    const V historico = Depois(l, "Histórico de Compras - Últimas 10 Compras", 5);
    ASSERT_EQ(historico.size(), 5u);
    EXPECT_EQ(historico[2].substr(0, 8), "  1001  ");
    EXPECT_NE(historico[3], "");
    EXPECT_EQ(historico[4], "") << "two documents only";

    // A copy is changed, so a keeps its database. Building the report without a database is
    // accepted; the error comes only when Linhas needs the data.
    TAmbienteSituacaoCliente semBanco = a;
    semBanco.database = nullptr;
    TqrSituacaoCliente r2(semBanco);
    r2.CodCliente = 500;
    EXPECT_THROW(r2.Linhas(), core::EOperacaoInvalida);
}

// This customer has both rights, so what is missing is missing for lack of data. Sections that
// list rows (account, history, payment methods, overdue titles, pending orders) disappear with
// their titles, while those that sum up figures stay and print zeros.
TEST_F(SituacaoClienteTest, CustomerWithoutDataGetsZerosAndNoAccount) {
    auto direitos = Direitos({"ABA_FINAC_STCLI", "ABA_CP_FP_STCLI"});
    TqrSituacaoCliente r(TAmbienteSituacaoCliente::Padrao(teste::ContextoDoTeste()));
    r.Permissoes = direitos.get();
    r.CodCliente = 501;
    const V l = r.Linhas();
    EXPECT_EQ(Titulos(l), (V{"Dados do Cliente", "Resumo dos Títulos ", "Situacao Financeira",
                             "Média de Compra (Últimos 4 meses)", "Média de Compras (Maior x Menor)"}));
    EXPECT_EQ(Depois(l, "Média de Compras (Maior x Menor)", 3)[2],
              rtl::Format("  %12s %12s %12s %12s", "0,00", "0,00", "0,00", "0,00"));
    // The label prints even when there is no address, and no commas or dashes are left over from
    // the empty parts.
    EXPECT_EQ(Depois(l, "Dados do Cliente", 2)[1], "  Endereço     : ");
}

TEST_F(SituacaoClienteTest, UnknownCustomerStopsTheLayout) {
    TqrSituacaoCliente r(TAmbienteSituacaoCliente::Padrao(teste::ContextoDoTeste()));
    r.CodCliente = 999;
    try {
        // The search for the customer happens while the pages are prepared, not when CodCliente is
        // set. The try block is used instead of EXPECT_THROW because the message shown to the user
        // is checked too.
        r.Prepare();
        FAIL() << "sem erro";
    } catch (const core::ERecNotFoundError& e) {
        EXPECT_STREQ(e.what(), "Cliente não localizado ou não cadastrado.");
    }
    // Runs after the caught error as well, so the report's transaction is ended whether or not the
    // layout succeeded.
    r.FinalizarTransacaoRO();
}

TEST_F(SituacaoClienteTest, PrintsTheLinesWithHeadingAndPlainSizes) {
    auto direitos = Direitos({});
    TqrSituacaoCliente r(TAmbienteSituacaoCliente::Padrao(teste::ContextoDoTeste()));
    r.Permissoes = direitos.get();
    r.CodCliente = 500;
    r.Titulo = "SITUAÇÃO DO CLIENTE";
    auto m = r.Prepare();
    ASSERT_GE(m->PageCount(), 1);
    // Every text line of the report prints through the same item, qrxString, so the position in
    // this list is the line's position in the report.
    const auto itens = m->ItemsOf(1, "qrsStringsBand", "qrxString");
    ASSERT_GE(itens.size(), 2u);
    // The <h1> mark that Linhas puts before a title is not printed. It only selects the larger
    // font: 8 for the title against 7 for the plain line after it.
    EXPECT_EQ(itens[0]->Text, "Dados do Cliente");
    EXPECT_EQ(itens[0]->Font.Size, 8);
    EXPECT_EQ(itens[1]->Font.Size, 7);
    EXPECT_EQ(m->ItemsOf(1, "QRBand1", "qrlTitulo").front()->Text, "SITUAÇÃO DO CLIENTE");
    // The customer's record can still be read from the report after Prepare; the check comes
    // before the transaction is ended.
    EXPECT_EQ(r.qryDados.FieldByName("ANOME").AsString(), "JOAO DA SILVA");
    r.FinalizarTransacaoRO();
}

}  // namespace
}  // namespace roderad
