/*
 * Tests of TNotas, the dataset over the NOTAS table, run against the fixture's real database
 * connection. A note is appended, filled through setters and saved, then read back by a second
 * TNotas, so the values compared come from the table and not from the first object's buffer. The
 * update and insert statements are checked as text and the insert is also run. The last test
 * counts documents of a period over rows that are put in with plain SQL.
 */
#include "clients/dmNotas.h"

#include <gtest/gtest.h>

#include "ov_api/uPeriodo.h"
#include "src/brevanto/PedidosTeste.h"

namespace nfe {
namespace {

using brevanto::Connection;

class TNotasTest : public brevanto::teste::PedidosTest {};

TEST_F(TNotasTest, ANewNoteHasItsFormRangeAtZeroAndKeepsItsXmlColumns) {
    TNotas notas(BancoPadrao(), TransacaoPadrao());
    notas.Localizar(rtl::Variant::Null());
    notas.Append();
    EXPECT_EQ(notas.FieldByName("form_ini").AsInteger(), 0);
    EXPECT_EQ(notas.FieldByName("form_fin").AsInteger(), 0);
    EXPECT_EQ(notas.FieldByName("selo_fin").AsInteger(), 0);
    EXPECT_FALSE(notas.FieldByName("form_ini").IsNull());
    EXPECT_EQ(rtl::Trim(notas.GetAStatus()), "E");  // the fiscal-document defaults come first
    // Accented letters and the ampersand check that the text comes back byte for byte. With 70000
    // more characters it is longer than 65535 bytes, so a 16-bit length could not hold it.
    const std::string nfe = std::string("<NFe><xNome>AÇÃO & CIA</xNome>") + std::string(70000, 'x') + "</NFe>";
    notas.FieldByName("documento").SetAsString("NFE-1");
    notas.SetNfeXml(nfe);
    notas.SetAutXml("<protNFe/>");
    notas.SetCancXml("<procEventoNFe/>");
    notas.SetPedCancXml("<evento/>");
    notas.SetChaveAcesso(rtl::Variant("23240512345678000199550010000000101000000107"));
    notas.SetFormIni(rtl::Variant(5));
    notas.SetFormFin(rtl::Variant(9));
    notas.Gravar();
    Connection->Transaction().CommitRetaining();
    const int id = Contar("select id from notas where documento = 'NFE-1'");
    ASSERT_GT(id, 0);
    EXPECT_EQ(Contar("select form_fin from notas where documento = 'NFE-1'"), 9);

    TNotas lidas(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(lidas.AbrirPorID(id));
    EXPECT_EQ(lidas.GetNfeXml(), nfe);
    EXPECT_EQ(lidas.GetAutXml(), "<protNFe/>");
    EXPECT_EQ(lidas.GetCancXml(), "<procEventoNFe/>");
    EXPECT_EQ(lidas.GetPedCancXml(), "<evento/>");
    EXPECT_EQ(rtl::VarToStr(lidas.GetChaveAcesso()), "23240512345678000199550010000000101000000107");
    INotas& intf = lidas;
    EXPECT_FALSE(intf.IsCancelado());
}

TEST_F(TNotasTest, UpdateStatementsNameEveryListedColumnAndRun) {
    TNotas notas(BancoPadrao(), TransacaoPadrao());
    const auto& colunas = TNotas::ColunasAtualizacao();
    // The count is pinned: a column added to or taken from ColunasAtualizacao() needs this number
    // changed with it.
    ASSERT_EQ(colunas.size(), 106u);
    const std::string modifica = notas.IBUpdateSQL1.ModifySQL().Text();
    const std::string insere = notas.IBUpdateSQL1.InsertSQL().Text();
    // rfind(text, 0) == 0 means "starts with": the search may match at position 0 and nowhere
    // else.
    EXPECT_EQ(modifica.rfind("update NOTAS\r\nset\r\n  ABAIRRO = :ABAIRRO,\r\n  ACEP = :ACEP,", 0), 0u);
    EXPECT_NE(modifica.find("XML_AUX = :XML_AUX\r\nwhere\r\n  ID = :OLD_ID"), std::string::npos);
    EXPECT_EQ(insere.rfind("insert into NOTAS\r\n  (ABAIRRO, ACEP, ", 0), 0u);
    EXPECT_NE(insere.find("VR_SERVICOS, XML_AUX)\r\nvalues\r\n  (:ABAIRRO, :ACEP, "), std::string::npos);
    for (const std::string& c : colunas) {
        SCOPED_TRACE(c);
        // The two leading spaces tie the match to the start of an assignment, so CEP would not be
        // found inside ACEP = :ACEP.
        EXPECT_NE(modifica.find("  " + c + " = :" + c), std::string::npos);
        EXPECT_NE(insere.find(":" + c), std::string::npos);
    }

    // The insert statement as the order window uses it: a new row with its
    // order id, written by the statement itself.
    notas.Localizar(rtl::Variant::Null());
    notas.Append();
    notas.FieldByName("id").SetAsInteger(7001);
    notas.FieldByName("pedido_id").SetAsInteger(55);
    notas.SetNfeXml("<NFe/>");
    // Apply writes the row straight from the field values while the append is still pending.
    // Cancel then drops that append, so the row in the table is the statement's own work. form_ini
    // reads 0 there because the defaults set by Append went along.
    notas.IBUpdateSQL1.Apply(db::ukInsert);
    notas.Cancel();
    Connection->Transaction().CommitRetaining();
    EXPECT_EQ(Contar("select pedido_id from notas where id = 7001"), 55);
    EXPECT_EQ(Texto("select form_ini from notas where id = 7001"), "0");
}

TEST_F(TNotasTest, ContarDocumentosCountsIssuedNFeOfWholeDaysWithTheCfopBound) {
    // Rows 8001 to 8003 are the ones to count over 1 and 2 June. The next three each miss one
    // condition: status D, emitida F, model 65. Row 8007 lies at midnight of 3 June, just past the
    // period, while 8002 at 23:59:59 is still inside it.
    const char* linhas[] = {
        "(8001, '55', 'E', '2024-06-01 00:00', 'T', '5102')", "(8002, '55', 'M', '2024-06-02 23:59:59', 'T', '5405')",
        "(8003, '55', 'T', '2024-06-02 12:00', 'T', '5102')", "(8004, '55', 'D', '2024-06-02', 'T', '5102')",
        "(8005, '55', 'E', '2024-06-02', 'F', '5102')",       "(8006, '65', 'E', '2024-06-02', 'T', '5102')",
        "(8007, '55', 'C', '2024-06-03 00:00', 'T', '5102')",
    };
    for (const char* l : linhas)
        ExecutarFora(std::string("insert into notas (id, modelo, astatus, dvenda, emitida, cfop) values ") + l);
    struct Caso {
        const char* nome;
        int diaIni, diaFim;
        const char* cfop;
        int quantidade;
    } casos[] = {
        {"two days, blank CFOP", 1, 2, "  ", 3},
        {"one day is the whole day", 2, 2, "", 2},
        {"CFOP", 1, 2, "5405", 1},
        {"CFOP with a quote is only a value", 1, 2, "5'--", 0},
        {"empty period", 4, 5, "", 0},
    };
    TNotas notas(BancoPadrao(), TransacaoPadrao());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both ends are dates without a time. For 2 to 2 June the count must still reach 8002 and
        // 8003, hence 2.
        core::TPeriodo periodo(rtl::Variant::FromDate(rtl::EncodeDate(2024, 6, c.diaIni)),
                               rtl::Variant::FromDate(rtl::EncodeDate(2024, 6, c.diaFim)));
        // Starts at -1 so that an expected 0 proves the method wrote the result even when it
        // returns false.
        std::int32_t quantidade = -1;
        EXPECT_EQ(notas.ContarDocumentos(periodo, quantidade, c.cfop), c.quantidade > 0);
        EXPECT_EQ(quantidade, c.quantidade);
        EXPECT_EQ(notas.RecordCount(), c.quantidade);
    }
}

}  // namespace
}  // namespace nfe
