/*
 * Tests fiscal documents together with their two detail sets, payments and items. A document is
 * located first, and its payments then open for that document and take its id on Append. Saving a
 * record at either level must also store an MD5 digest. The remaining tests insert rows directly
 * with SQL to check which payments are shown and which documents are counted for a period.
 */
#include "brevanto/dmDocumentosFiscais.h"

#include <gtest/gtest.h>

#include "PedidosTeste.h"
#include "brevanto/uMD5Registro.h"
#include "ov_api/uPeriodo.h"

namespace brevanto {
namespace {

using teste::PedidosTest;

class TDocumentosFiscaisTest : public PedidosTest {};

TEST_F(TDocumentosFiscaisTest, ANewDocumentTakesItsDefaultsItsIdFromTheGeneratorAndItsDigest) {
    TDocumentosFiscais notas(BancoPadrao(), TransacaoPadrao());
    // Locating null opens the data without a current document, so there are no items to show and
    // Append can start a new one.
    notas.Localizar(rtl::Variant::Null());
    EXPECT_TRUE(notas.Items().IsEmpty());
    notas.Append();
    EXPECT_EQ(rtl::Trim(notas.GetAStatus()), "E");
    EXPECT_EQ(notas.GetModelo(), "01");
    EXPECT_EQ(notas.FieldByName("acodempresa").AsString(), "01");
    EXPECT_DOUBLE_EQ(notas.FieldByName("ntotal").AsFloat(), 0);
    notas.FieldByName("documento").SetAsString("000777");
    notas.FieldByName("anomecliente").SetAsString("JOSÉ");
    notas.SetDVenda(rtl::EncodeDate(2024, 3, 5));
    notas.Gravar();
    // Computed from the record as it stands after saving and compared with the md5 column below. A
    // field changed after Gravar had stored its digest would make the two differ.
    const std::string digest = TMD5Registro::Notas(notas.qryDados);
    Connection->Transaction().CommitRetaining();
    const int id = Contar("select id from notas where documento = '000777'");
    EXPECT_GT(id, 0);
    EXPECT_EQ(Texto("select md5 from notas where documento = '000777'"), digest);

    // The payments take nota_id from the located document, so this must come before Append on the
    // details.
    ASSERT_TRUE(notas.Localizar(id));
    notas.Pgtos().Append();
    EXPECT_EQ(notas.Pgtos().FieldByName("nota_id").AsInteger(), id);
    notas.Pgtos().FieldByName("pgto_id").SetAsString("03");
    notas.Pgtos().FieldByName("valor").SetAsFloat(10);
    notas.Pgtos().Gravar();
    notas.Items().Append();
    EXPECT_DOUBLE_EQ(notas.Items().FieldByName("nunid_trans").AsFloat(), 1);
    // Here the document and item numbers are set by hand, unlike the payment above, whose nota_id
    // is already filled in.
    notas.Items().FieldByName("nota_id").SetAsInteger(id);
    notas.Items().FieldByName("item_id").SetAsInteger(1);
    notas.Items().FieldByName("acodproduto").SetAsString(Produto(1));
    notas.Items().Gravar();
    Connection->Transaction().CommitRetaining();
    EXPECT_EQ(Contar(rtl::Format("select count(*) from notas_pgtos where nota_id = %d and md5 is not null", id)), 1);
    EXPECT_EQ(Contar(rtl::Format("select count(*) from notas_items where nota_id = %d and md5 is not null", id)), 1);
}

TEST_F(TDocumentosFiscaisTest, PaymentsOfCode80ShowOnlyWhenAsked) {
    ExecutarFora("insert into notas (id, documento, astatus) values (5001, '5001', 'C')");
    ExecutarFora("insert into notas_pgtos (nota_id, pgto_id, valor) values (5001, '80', 1)");
    ExecutarFora("insert into notas_pgtos (nota_id, pgto_id, valor) values (5001, '03', 2)");
    TDocumentosFiscais notas(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(notas.Localizar(5001));
    // Localizar opened the payments without code 80, leaving only the "03" row. Reopening with
    // true as the last argument shows both.
    EXPECT_EQ(notas.Pgtos().RecordCount(), 1);
    notas.Pgtos().AbrirPorNota(5001, rtl::Variant::Null(), true);
    EXPECT_EQ(notas.Pgtos().RecordCount(), 2);
    EXPECT_TRUE(notas.IsCancelado());
    EXPECT_FALSE(notas.Items().AbrirLista("", -1));
    EXPECT_FALSE(notas.Items().Existe(1));
}

TEST_F(TDocumentosFiscaisTest, ContarDocumentosCountsIssuedElectronicInvoicesOfThePeriod) {
    // Only 6001 and 6002 count. The others each miss a condition: 6003 has status "D", 6004 is not
    // issued, 6005 is model 65, and 6006 is dated after the period. A cancelled document, 6002,
    // still counts.
    const char* linhas[] = {
        "(6001, '55', 'E', '2024-04-01 08:00', 'T', '5102')", "(6002, '55', 'C', '2024-04-30 23:59:59', 'T', '5405')",
        "(6003, '55', 'D', '2024-04-10', 'T', '5102')",       "(6004, '55', 'E', '2024-04-10', 'F', '5102')",
        "(6005, '65', 'E', '2024-04-10', 'T', '5102')",       "(6006, '55', 'T', '2024-05-01', 'T', '5102')",
    };
    for (const char* l : linhas)
        ExecutarFora(std::string("insert into notas (id, modelo, astatus, dvenda, emitida, cfop) values ") + l);
    // The period ends on 30 April without a time, yet 6002 at 23:59:59 that day is expected in the
    // count, so the last day is included in full.
    core::TPeriodo periodo(rtl::Variant::FromDate(rtl::EncodeDate(2024, 4, 1)),
                           rtl::Variant::FromDate(rtl::EncodeDate(2024, 4, 30)));
    TDocumentosFiscais notas(BancoPadrao(), TransacaoPadrao());
    std::int32_t quantidade = 0;
    // A blank code means no filter by cfop, giving 2. With "5405" only 6002 remains, giving 1.
    EXPECT_TRUE(notas.ContarDocumentos(periodo, quantidade, " "));
    EXPECT_EQ(quantidade, 2);
    EXPECT_EQ(notas.RecordCount(), 2);
    EXPECT_TRUE(notas.ContarDocumentos(periodo, quantidade, "5405"));
    EXPECT_EQ(quantidade, 1);
}

}  // namespace
}  // namespace brevanto
