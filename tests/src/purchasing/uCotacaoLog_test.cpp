/*
 * Checks how quotation log entries are turned into JSON and stored. An entry collects typed fields
 * in call order, Json() renders them, and GravarLogCotacao inserts the result with the table name
 * and operation letter, leaving the commit to its caller. The pure formatting tests need no
 * database, while the last one uses a connection to show when the row becomes visible. Dates
 * depend on the time zone of the process, so those tests switch TZ for a while.
 */
#include "purchasing/uCotacaoLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "ConexaoTeste.h"
#include "rtl/Exceptions.h"

namespace brevanto {
namespace {

// Runs the body with TZ set to the zone, then restores it.
template <class F>
void NoFuso(const char* fuso, F&& corpo) {
    const char* antes = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards antes is only
    // tested for null, which tells an unset TZ from an empty one.
    const std::string salvo = antes ? antes : "";
    setenv("TZ", fuso, 1);
    // Makes the C library take up the new TZ value; it is called again after the old one is put
    // back.
    tzset();
    corpo();
    if (antes)
        setenv("TZ", salvo.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(CotacaoLogJson, ChavesNaOrdemEEscapes) {
    TEntradaLogCotacao e;
    e.Inteiro("cotacao_item_id", rtl::Variant(7));
    e.Texto("num_item", rtl::Variant("1"));
    e.Texto("acodproduto", rtl::Variant("000123"));
    e.Quantidade("qtde", rtl::Variant::Null());
    e.Texto("aobservacao", rtl::Variant("Aplicação ç"), true);
    EXPECT_EQ(
        e.Json(),
        R"({"cotacao_item_id":7,"num_item":"1","acodproduto":"000123","qtde":null,"aobservacao":"Aplica\u00e7\u00e3o \u00e7"})");
    e.Limpar();
    EXPECT_EQ(e.Json(), "{}");
    // Unlike a quantity, a text or a date given as null is refused with a conversion error.
    EXPECT_THROW(e.Texto("descricao", rtl::Variant::Null()), rtl::EConvertError);
    EXPECT_THROW(e.DataHora("datahora", rtl::Variant::Null()), rtl::EConvertError);
}

// Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, 0.5 gives 0 and -1.5 gives -2.
// Other values go to the nearest integer.
TEST(CotacaoLogJson, QuantidadeArredondadaAoParMaisProximo) {
    struct {
        double qtde;
        std::int64_t log;
    } casos[] = {{2.5, 2}, {3.5, 4}, {2.4, 2}, {2.6, 3}, {0.5, 0}, {-1.5, -2}, {10.0, 10}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.qtde);
        EXPECT_EQ(QuantidadeLogCotacao(c.qtde), c.log);
    }
}

TEST(CotacaoLogJson, DatasComMilissegundosEDeslocamento) {
    const rtl::TDateTime termino = rtl::EncodeDate(2026, 12, 20);
    // The offset is in minutes: -180 is written as -03:00 and 330 (5 * 60 + 30) as +05:30. Zero is
    // written as Z, not +00:00.
    EXPECT_EQ(DataHoraLogCotacao(termino, -180), "2026-12-20T00:00:00.000-03:00");
    EXPECT_EQ(DataHoraLogCotacao(rtl::EncodeDateTime(2026, 1, 2, 3, 4, 5, 67), 330), "2026-01-02T03:04:05.067+05:30");
    EXPECT_EQ(DataHoraLogCotacao(termino, 0), "2026-12-20T00:00:00.000Z");
    // The entry is given no offset and takes it from the process zone, which is three hours behind
    // UTC on this December date.
    NoFuso("America/Sao_Paulo", [&] {
        TEntradaLogCotacao e;
        e.DataHora("data_termino", rtl::Variant::FromDate(termino));
        EXPECT_EQ(e.Json(), R"({"data_termino":"2026-12-20T00:00:00.000-03:00"})");
    });
    NoFuso("UTC", [&] {
        TEntradaLogCotacao e;
        e.DataHora("data_termino", rtl::Variant::FromDate(termino));
        EXPECT_EQ(e.Json(), R"({"data_termino":"2026-12-20T00:00:00.000Z"})");
    });
}

TEST(CotacaoLogJson, TextosDosComandos) {
    // Table name and operation letter are placed in the SQL as literals, while the JSON stays a
    // parameter. The line breaks are CRLF and belong to the expected text.
    EXPECT_EQ(SQLLogCotacao("COTACAO_STATUS", 'U'),
              "insert into tbl_lorvane_log\r\n(dh_event, tablename, op_type, log_data)\r\nvalues\r\n"
              "(current_timestamp, 'COTACAO_STATUS', 'U', :json);");
    EXPECT_EQ(SQLLogCotacao("COTACAO_FORN", 'D'),
              "insert into tbl_lorvane_log\r\n(dh_event, tablename, op_type, log_data)\r\nvalues\r\n"
              "(current_timestamp, 'COTACAO_FORN', 'D', :json);");
}

class CotacaoLogBancoTest : public teste::ConexaoTest {};

TEST_F(CotacaoLogBancoTest, EntradaGravadaNaTransacao) {
    TEntradaLogCotacao e;
    e.Inteiro("cotacao_id", rtl::Variant(3));
    e.Inteiro("num_cotacao", rtl::Variant(9));
    e.Texto("status", rtl::Variant("E"));
    GravarLogCotacao(Connection->Database(), Connection->Transaction(), "COTACAO_STATUS", 'U', e);
    // Not visible to another station until committed.
    EXPECT_EQ(ValorFora("select count(*) from tbl_lorvane_log").AsInteger(), 0);
    // Commits the row but keeps the transaction usable on the shared connection.
    Connection->Transaction().CommitRetaining();
    // The three columns are joined without a separator, so the U after COTACAO_STATUS is the
    // operation letter.
    EXPECT_EQ(
        ValorFora("select tablename || op_type || log_data from tbl_lorvane_log where dh_event is not null").AsString(),
        R"(COTACAO_STATUSU{"cotacao_id":3,"num_cotacao":9,"status":"E"})");
}

}  // namespace
}  // namespace brevanto
