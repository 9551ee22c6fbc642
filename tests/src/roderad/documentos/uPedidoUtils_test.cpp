/*
 * Checks how a stored order is read, totalled, turned into an item dataset and e-mail variables,
 * and exported as a PDF or as a print on a receipt roll. The order rows are inserted once and
 * shared by the suite, while the company parameters, the clock, the local configuration path and
 * TMPDIR are set anew before each fixture test. Most tests open an order through Abrir, which
 * takes over the current parameters and file opener, so a test that needs other ones has to set
 * them first. The tests about files list the temporary folder to prove that an export leaves
 * exactly one PDF, or nothing when it fails or prints. The last test exercises the temporary file
 * holder alone, without a database.
 */
#include "roderad/documentos/uPedidoUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PedidoDocumentoTeste.h"
#include "brevanto/uConfig.h"
#include "brevanto/uExceptionsApp.h"
#include "brevanto/uLocalConfig.h"
#include "db/ClientDataSet.h"
#include "devices/Printers.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "roderad/documentos/uModelosImpressaoPedido.h"
#include "roderad/documentos/uSaidaDocumentosRoderad.h"
#include "support/ShellOutput.h"
#include "support/roderad/ContextoTeste.h"
#include "support/ui/QtTestApp.h"

#include <QTemporaryDir>

namespace roderad {
namespace {

namespace fs = std::filesystem;

using testsupport::ShellOutput;

// Gives bare names without the folder, in whatever order the directory iterator yields them, so a
// comparison with a fixed list is only dependable for zero or one file. A folder that does not
// exist throws instead of giving an empty list.
std::vector<std::string> Arquivos(const std::string& pasta) {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(pasta)) r.push_back(e.path().filename().string());
    return r;
}

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string and no
// error, so a check on the "%PDF-" signature then fails as a plain mismatch.
std::string Conteudo(const std::string& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Stored orders:
//  501 DAV of customer 7 (e-mail fine, CPF with store credit), salesperson,
//      carrier, payment "01", delivery address, three rounding rows, two
//      surcharge rows, a cancelled surcharge row, a removed row, two instalments;
//  502 pre-sale of customer 8 (broken e-mail, NF-e e-mail), payment with a
//      long accented description, one instalment;
//  503 quote without customer, payment code not registered, no items;
//  504 service order; 505 DAV of customer 9 (CNPJ only); 506 DAV of
//  customer 10 (neither document).
class PedidoUtilsTest : public test::DocumentosTest {
public:
    // Runs once for the whole suite, so all tests read the same orders, and a test that changed
    // one of these rows would change what later tests see. TABPARAM is the table that tests may
    // alter, because SetUp resets the columns used here through Parametros.
    static void SetUpTestSuite() {
        // Has to run before the statements below: customers 7 and 8 are only updated there, never
        // inserted, and an update that finds no row changes nothing. Payment code 01, which the
        // tests expect to be called BOLETO, is not inserted in the list either.
        PrepararDocumentos();
        // The rows are laid out so that wrong sorting or filtering shows up. The instalments of
        // 501 carry the later due date under the lower ID, so sorting by ID would swap the summary
        // lines. Item 6 has status C and item 7 status X, which separates rows that are kept but
        // not totalled from rows that vanish altogether.
        for (const char* sql : {
                 "update CLIENTE set AEMAIL = 'compras@cliente.test', EMAIL_NFE = 'nfe@cliente.test' "
                 "where ACODCLIENTE = 7",
                 "update CLIENTE set AEMAIL = 'jose@', EMAIL_NFE = 'nfe@jose.test' where ACODCLIENTE = 8",
                 "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ANOME, ATIPO, ACGC) values (9, '01', "
                 "'SO CNPJ LTDA', 'J', '11444777000161')",
                 "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ANOME, ATIPO) values (10, '01', 'SEM DOC', 'F')",
                 "insert into CREDITOS (ID, CPF_CNPJ, VR_SALDO) values (1, '12345678909', 45.5)",
                 "insert into CREDITOS (ID, CPF_CNPJ, VR_SALDO) values (2, '11444777000161', 12.25)",
                 "insert into VENDEDORES (ACODVENDEDOR, ANOME) values (3, 'ANA VENDEDORA')",
                 "insert into FORNECEDOR (ACODFORNECEDOR, ATIPOCADASTRO, ARAZAOSOCIAL) values (12, 'T', "
                 "'TRANSPORTES RAPIDOS')",
                 "insert into FORMAS_PGTO (CODIGO, DESCRICAO, FLAGS) values ('03', 'CARTÃO DE CRÉDITO', 1)",
                 "insert into PRODUTOS (ACODPRODUTO, ACODEMPRESA, TIPOPRODUTO, ADESCRICAO, AUNIDADE, AREFERENCIA, "
                 "MARCA, ALOCALIZACAO) values ('P1', '01', '0', 'PARAFUSO', 'UN', 'REF-P1', 'ACME', 'A1-03')",
                 "insert into PRODUTOS (ACODPRODUTO, ACODEMPRESA, TIPOPRODUTO, ADESCRICAO, AUNIDADE) values "
                 "('P2', '01', '0', 'PORCA', 'UN')",
                 "insert into RODERAD (ID, TIPO, STATUS, NUMERO, ACODEMPRESA, CLIENTE_ID, NOMECLIENTE, VENDEDOR_ID, "
                 "TRANSP_ID, FORMAPGTO, VALORPEDIDO, NVALORBRUTO, NVALORDESCIT, NVALORDESC, NVALORACRES, "
                 "NVALOR_ENT, VR_FRETE, NVALORIPI, PESO_BRUTO, PESO_LIQ, VOLUME, VALIDADE, "
                 "CONDICOES_COMERCIALIZACAO, FLAG_IMPRESSAO, END_ENTREGA_ID, OBSERVACAO, DATAEMISSAO) values "
                 "(501, 'V', 'F', 4321, '01', 7, 'CLIENTE DO PEDIDO', 3, 12, '01', 100, 110, 10, 2, 1, 5, 7, 3, "
                 "1.5, 1.25, 2, 15, 'PAGAMENTO EM 30 DIAS', '1', 900, 'ENTREGAR CEDO', '2026-03-10 09:30:00')",
                 "insert into RODERAD (ID, TIPO, STATUS, NUMERO, ACODEMPRESA, CLIENTE_ID, NOMECLIENTE, FORMAPGTO, "
                 "VALORPEDIDO) values (502, 'P', 'F', 88, '01', 8, 'JOSE', '03', 50)",
                 "insert into RODERAD (ID, TIPO, STATUS, NUMERO, ACODEMPRESA, NOMECLIENTE, FORMAPGTO) values "
                 "(503, 'O', 'P', 99, '01', 'BALCAO', '77')",
                 "insert into RODERAD (ID, TIPO, STATUS, NUMERO, ACODEMPRESA) values (504, 'S', 'A', 7, '01')",
                 "insert into RODERAD (ID, TIPO, STATUS, NUMERO, ACODEMPRESA, CLIENTE_ID) values (505, 'V', 'F', "
                 "8, '01', 9)",
                 "insert into RODERAD (ID, TIPO, STATUS, NUMERO, ACODEMPRESA, CLIENTE_ID) values (506, 'V', 'F', "
                 "9, '01', 10)",
                 // Rounding rows: 1.5 x 0.25 = 0.375; 0.75 less 50 % = 0.375; IPI 10 % of 3.75 = 0.375.
                 "insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, PRODUTO_ID, ACODEMPRESA, DESCR_SERVICO, AUNIDADE, "
                 "QTDE, VALORUNIT, DESCONTO, VR_DESCONTO, ACRESCIMO_DESCONTO, NPERCIPI, STATUS) values "
                 "(501, 1, 'P1', '01', 'PARAFUSO SEXTAVADO', 'UN', 1.5, 0.25, 0, 0, 'D', 0, 'E')",
                 "insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, PRODUTO_ID, ACODEMPRESA, DESCR_SERVICO, AUNIDADE, "
                 "QTDE, VALORUNIT, DESCONTO, VR_DESCONTO, ACRESCIMO_DESCONTO, NPERCIPI, STATUS) values "
                 "(501, 2, 'P2', '01', 'PORCA COM DESCONTO', 'UN', 1, 0.75, 50, 0.37, 'D', 0, 'E')",
                 "insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, PRODUTO_ID, ACODEMPRESA, DESCR_SERVICO, AUNIDADE, "
                 "QTDE, VALORUNIT, DESCONTO, VR_DESCONTO, ACRESCIMO_DESCONTO, NPERCIPI, STATUS) values "
                 "(501, 3, 'P2', '01', 'PORCA COM IPI', 'UN', 5, 0.75, 0, 0, 'D', 10, 'E')",
                 // Surcharge rows: 2 x 10 plus 10 % = 22; 1 x 5 plus 20 % = 6; a cancelled one.
                 "insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, PRODUTO_ID, ACODEMPRESA, DESCR_SERVICO, AUNIDADE, "
                 "QTDE, VALORUNIT, DESCONTO, VR_DESCONTO, ACRESCIMO_DESCONTO, NPERCIPI, STATUS) values "
                 "(501, 4, 'P2', '01', 'PORCA COM ACRESCIMO', 'UN', 2, 10, 10, 2, 'A', 0, 'E')",
                 "insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, PRODUTO_ID, ACODEMPRESA, DESCR_SERVICO, AUNIDADE, "
                 "QTDE, VALORUNIT, DESCONTO, VR_DESCONTO, ACRESCIMO_DESCONTO, NPERCIPI, STATUS) values "
                 "(501, 5, 'P2', '01', 'ARRUELA COM ACRESCIMO', 'UN', 1, 5, 20, 1, 'A', 0, 'E')",
                 "insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, PRODUTO_ID, ACODEMPRESA, DESCR_SERVICO, AUNIDADE, "
                 "QTDE, VALORUNIT, DESCONTO, VR_DESCONTO, ACRESCIMO_DESCONTO, NPERCIPI, STATUS) values "
                 "(501, 6, 'P2', '01', 'ITEM CANCELADO', 'UN', 1, 100, 50, 50, 'A', 0, 'C')",
                 "insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, PRODUTO_ID, ACODEMPRESA, DESCR_SERVICO, AUNIDADE, "
                 "QTDE, VALORUNIT, STATUS) values (501, 7, 'P2', '01', 'ITEM REMOVIDO', 'UN', 1, 1, 'X')",
                 "insert into RODERAD_CHEQUES (ID, PEDIDO_ID, DATA, VALOR) values (1, 501, '2026-07-10', 1234.5)",
                 "insert into RODERAD_CHEQUES (ID, PEDIDO_ID, DATA, VALOR) values (2, 501, '2026-06-10', 100.5)",
                 "insert into RODERAD_CHEQUES (ID, PEDIDO_ID, DATA, VALOR) values (3, 502, '2026-06-01', 50)",
             })
            ExecutarFora(sql);
    }

protected:
    // Swaps process-wide state (clock, configuration path, TMPDIR), and the earlier path and
    // TMPDIR are kept so that TearDown can put them back. A new global changed here needs its
    // counterpart there, or it leaks into the tests that follow.
    void SetUp() override {
        ui::test::EnsureApplication();
        // The fixed date, 4 May 2026, appears in the instalment summaries as 04/05/2026, even for
        // order 501, whose own issue date is 10 March. Changing it breaks those expected lines.
        rtl::SetClock([] { return rtl::EncodeDateTime(2026, 5, 4, 13, 7, 9, 0); });
        anteriorConfig_ = brevanto::ArquivoConfigLocal;
        // The configuration file sits in dir_ and not in temp_, because the tests compare the
        // complete listing of temp_ and an extra file there would make them fail.
        brevanto::ArquivoConfigLocal = dir_.filePath("bv_config.ini").toStdString();
        brevanto::LiberarLocalConfig();
        ASSERT_TRUE(temp_.isValid());
        const char* t = std::getenv("TMPDIR");
        // An unset TMPDIR is remembered as an empty optional, which differs from a TMPDIR set to
        // an empty string; TearDown restores the two cases differently. The value is copied into a
        // string because the pointer from getenv need not survive the setenv that follows.
        if (t) anteriorTmp_ = t;
        setenv("TMPDIR", temp_.path().toLocal8Bit().constData(), 1);
        // The default opener only records the path, so no viewer starts during a test and abertos_
        // tells whether, and with which file, opening was requested.
        abrir_ = [this](const std::string& a) { abertos_.push_back(a); };
        Parametros("");
    }
    // Undoes SetUp, with the base class last: brevanto::Config was built on BancoPadrao() and
    // TransacaoPadrao(), so it is dropped before the base fixture does its own cleanup.
    void TearDown() override {
        if (anteriorTmp_)
            setenv("TMPDIR", anteriorTmp_->c_str(), 1);
        else
            unsetenv("TMPDIR");
        brevanto::Config.reset();
        brevanto::LiberarLocalConfig();
        brevanto::ArquivoConfigLocal = anteriorConfig_;
        rtl::SetClock({});
        DocumentosTest::TearDown();
    }
    // The company parameters, set and read again.
    static void Parametros(const std::string& atribuicoes) {
        // Returns the tested columns to their defaults first, because the table is shared and
        // values from an earlier test or loop pass would otherwise persist. There is no where
        // clause, so every row of TABPARAM is set.
        ExecutarFora(
            "update TABPARAM set METODO_ARRED = null, METODO_CALC_VR_ICMS = 0, MODELO_PEDIDO_EMAIL = 0, "
            "MODELO_PRE_VENDA_EMAIL = 0, MODELO_ORCAMENTO_EMAIL = 0");
        // The text goes into the statement as it stands, so it must be a valid SET list with its
        // own quotes, for example "METODO_ARRED = 'T', METODO_CALC_VR_ICMS = 1". An empty text
        // leaves just the defaults, as a bare "set" would not be valid SQL.
        if (!atribuicoes.empty()) ExecutarFora("update TABPARAM set " + atribuicoes);
        // A new object is built and loaded because the parameters were changed in the database
        // behind the back of the previous one. Orders opened after this call work with the new
        // values.
        brevanto::Config = std::make_unique<brevanto::TConfig>(BancoPadrao(), TransacaoPadrao());
        brevanto::Config->Carregar();
    }
    // The order on the program's surroundings; a written PDF is opened with abrir_.
    std::unique_ptr<TPedidoUtils> Abrir(std::int32_t id) const {
        TAmbientePedidoUtils a = TAmbientePedidoUtils::Padrao(teste::ContextoDoTeste());
        // The opener is copied at this moment. A test that replaces abrir_ must do so before
        // calling Abrir; an order that is already open keeps the old function.
        a.impressao.abrirArquivo = abrir_;
        return std::make_unique<TPedidoUtils>(std::move(a), id);
    }
    // TMPDIR points at this folder during a test, so it is where the exported PDFs are expected to
    // appear.
    std::string Temp() const { return temp_.path().toStdString(); }

    QTemporaryDir dir_, temp_;
    std::string anteriorConfig_;
    std::optional<std::string> anteriorTmp_;
    // How the surroundings of Abrir open a written PDF (into abertos_).
    TAbrirArquivo abrir_;
    // Paths passed to the opener, in call order. An empty list means that opening was not
    // requested at all.
    std::vector<std::string> abertos_;
};

// Gives nearly every stored column its own value, so that a getter reading the wrong column is
// noticed, then repeats the lookups on an order whose customer, salesperson, carrier and payment
// name cannot be found.
TEST_F(PedidoUtilsTest, HeaderValuesOfTheStoredOrder) {
    auto p = Abrir(501);
    EXPECT_EQ(p->GetId(), 501);
    EXPECT_EQ(p->GetNumero(), 4321);
    EXPECT_EQ(p->GetTipo(), "V");
    EXPECT_EQ(p->GetStatus(), "F");
    ASSERT_TRUE(p->GetDataEmissao());
    EXPECT_EQ(rtl::FormatDateTime("dd/mm/yyyy", *p->GetDataEmissao()), "10/03/2026");
    // The name comes from the order itself, while GetClientes()->nome below comes from the
    // customer record. The two stored names differ on purpose, so mixing up the sources would fail
    // here.
    EXPECT_EQ(p->GetNomeCliente(), "CLIENTE DO PEDIDO");
    ASSERT_NE(p->GetClientes(), nullptr);
    EXPECT_EQ(p->GetClientes()->codigo, 7);
    EXPECT_EQ(p->GetClientes()->nome, "EMPRESA CLIENTE LTDA");
    EXPECT_EQ(p->GetClienteId(), 7);
    EXPECT_EQ(p->GetVendedorId(), 3);
    EXPECT_EQ(p->GetNomeVendedor(), "ANA VENDEDORA");
    EXPECT_EQ(p->GetTransportadorId(), 12);
    EXPECT_EQ(p->GetNomeTransportador(), "TRANSPORTES RAPIDOS");
    EXPECT_EQ(p->GetCodigoFormaPgto(), "01");
    EXPECT_EQ(p->GetDescricaoFormaPgto(), "BOLETO");
    EXPECT_EQ(p->GetObservacao(), "ENTREGAR CEDO");
    EXPECT_EQ(p->GetCondicoesComercializacao(), "PAGAMENTO EM 30 DIAS");
    EXPECT_EQ(p->GetFlagImpressao(), "1");
    EXPECT_EQ(p->GetValidade(), 15);
    EXPECT_EQ(p->GetEnderecoEntregaId(), 900);
    EXPECT_EQ(p->GetVolume(), 2);
    EXPECT_DOUBLE_EQ(p->GetPesoBruto(), 1.5);
    EXPECT_DOUBLE_EQ(p->GetPesoLiquido(), 1.25);
    EXPECT_DOUBLE_EQ(p->GetValorBruto(), 110);
    // The getter names do not line up with the columns: GetValorPedido is expected to match
    // NVALORBRUTO (110), and the stored VALORPEDIDO (100) comes out of GetValorLiquido.
    EXPECT_DOUBLE_EQ(p->GetValorPedido(), 110);
    EXPECT_DOUBLE_EQ(p->GetValorLiquido(), 100);
    EXPECT_DOUBLE_EQ(p->GetValorEntrada(), 5);
    // The two discounts are separate figures: 2 is the stored NVALORDESC, and the 10 on the next
    // line is NVALORDESCIT, the discount on items. The subtotal further down subtracts the 10 and
    // leaves the 2 out.
    EXPECT_DOUBLE_EQ(p->GetValorDesconto(), 2);
    EXPECT_DOUBLE_EQ(p->GetTotalDescontoItens(), 10);
    EXPECT_DOUBLE_EQ(p->GetAcrescimo(), 1);
    EXPECT_DOUBLE_EQ(p->GetValorFrete(), 7);
    EXPECT_DOUBLE_EQ(p->GetValorIPI(), 3);
    EXPECT_FALSE(p->GetImprimindo());
    // The payment code and its description are available although this getter still gives null, so
    // callers cannot use it to find out whether the order has a payment method.
    EXPECT_EQ(p->GetFormasPgto(), nullptr);
    // 100 − 10 + 3 (surcharges) + 7 + 3.
    EXPECT_NEAR(p->GetSubtotal(), 103, 1e-9);
    // The code read from the order stays 01 after this call, so the setter must not be relied on
    // to change what GetCodigoFormaPgto reports.
    p->SetFormaPgto("03");
    EXPECT_EQ(p->GetCodigoFormaPgto(), "01");

    // A quote without customer and with a payment code nobody registered.
    auto q = Abrir(503);
    EXPECT_EQ(q->GetClientes(), nullptr);
    EXPECT_FALSE(q->GetClienteId());
    EXPECT_EQ(q->GetNomeVendedor(), "");
    EXPECT_EQ(q->GetNomeTransportador(), "");
    EXPECT_EQ(q->GetDescricaoFormaPgto(), "***");
    EXPECT_EQ(q->GetQtdeItens(), 0);
    EXPECT_DOUBLE_EQ(q->GetTotalAcrescimoItens(), 0);
}

// The refusal comes while the order object is being constructed, so no half-filled object can
// reach a caller. The e-mail route must refuse the same ID before it creates a file.
TEST_F(PedidoUtilsTest, MissingOrderIsRefusedAndNothingIsWritten) {
    try {
        Abrir(999999);
        FAIL() << "no error";
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(), "Pedido (id.: 999999) não encontrado");
    }
    TSaidaDocumentosRoderad saida(teste::ContextoDoTeste());
    EXPECT_THROW(saida.DocumentoEmail(999999), core::EValidationError);
    EXPECT_TRUE(Arquivos(Temp()).empty());
}

// Order 501 has seven stored rows. The one with status X is left out everywhere, giving 6; of
// those, the one with status C counts as cancelled, giving 1, and 5 remain as issued.
TEST_F(PedidoUtilsTest, ItemCountsKeepCancelledRowsAndLeaveRemovedOnesOut) {
    auto p = Abrir(501);
    EXPECT_EQ(p->GetQtdeItens(), 6);
    EXPECT_EQ(p->GetQtdeItensEmitidos(), 5);
    EXPECT_EQ(p->GetQtdeItensCancelados(), 1);
    std::vector<std::int32_t> ids;
    for (const auto& l : p->GetItems()) ids.push_back(l.atual.ITEM_ID);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
}

// The total is a positive amount: row 4 adds 2 (10 % of 20) and row 5 adds 1 (20 % of 5), giving
// 3. Cancelled row 6 would add another 50 if it were counted.
TEST_F(PedidoUtilsTest, SurchargesOfActiveRowsOnly) {
    auto p = Abrir(501);
    // (20 − 22) + (5 − 6); the cancelled surcharge row does not count.
    EXPECT_NEAR(p->GetTotalAcrescimoItens(), 3, 1e-9);
    const auto& itens = p->GetItems();
    EXPECT_NEAR(p->GetValorLiquidoItem(itens[3].atual), 22, 1e-9);
    EXPECT_NEAR(p->GetValorLiquidoItem(itens[4].atual), 6, 1e-9);
    EXPECT_NEAR(p->GetValorLiquidoItem(itens[1].atual), 0.38, 1e-9);

    // The item dataset: a surcharge adds to the row total and the net unit price.
    db::TClientDataSet& ds = p->ItensDataSet();
    ds.First();
    // MoveBy is relative, so three steps from the first record reach the fourth, item 4. Its total
    // is 2 x 10 plus 10 % = 22, and its net unit price is 22 / 2 = 11.
    ds.MoveBy(3);
    EXPECT_EQ(ds.FieldByName("ITEM_ID").AsInteger(), 4);
    EXPECT_EQ(ds.FieldByName("ACRESCIMO_DESCONTO").AsString(), "A");
    EXPECT_NEAR(ds.FieldByName("TOTAL").AsFloat(), 22, 1e-9);
    EXPECT_NEAR(ds.FieldByName("VALORLIQ").AsFloat(), 11, 1e-9);
}

// Fixes the names, types and order of the dataset's fields as a contract. Inserting, moving or
// retyping a field fails here, even when the values are right.
TEST_F(PedidoUtilsTest, ItemDatasetFieldsInOrderWithTheProductColumns) {
    auto p = Abrir(501);
    db::TClientDataSet& ds = p->ItensDataSet();
    const std::vector<std::pair<std::string, db::TFieldType>> esperados = {{"PEDIDO_ID", db::ftInteger},
                                                                           {"ITEM_ID", db::ftInteger},
                                                                           {"PRODUTO_ID", db::ftString},
                                                                           {"AREFERENCIA", db::ftString},
                                                                           {"DESCR_SERVICO", db::ftString},
                                                                           {"AUNIDADE", db::ftString},
                                                                           {"QTDE", db::ftBCD},
                                                                           {"MARCA", db::ftString},
                                                                           {"ALOCALIZACAO", db::ftString},
                                                                           {"VALORUNIT", db::ftFloat},
                                                                           {"VALORLIQ", db::ftFloat},
                                                                           {"VR_IPI", db::ftFloat},
                                                                           {"DESCONTO", db::ftFloat},
                                                                           {"NPERCIPI", db::ftFloat},
                                                                           {"VR_DESCONTO", db::ftFloat},
                                                                           {"TOTAL", db::ftFloat},
                                                                           {"ACRESCIMO_DESCONTO", db::ftString},
                                                                           {"STATUS", db::ftString}};
    // A fatal check, because the loop indexes the expected list by the dataset's own field count
    // and would run past its end if there were more fields.
    ASSERT_EQ(ds.FieldCount(), static_cast<int>(esperados.size()));
    for (int i = 0; i < ds.FieldCount(); ++i) {
        SCOPED_TRACE(esperados[static_cast<std::size_t>(i)].first);
        EXPECT_EQ(ds.Fields()[i].FieldName(), esperados[static_cast<std::size_t>(i)].first);
        EXPECT_EQ(ds.Fields()[i].DataType(), esperados[static_cast<std::size_t>(i)].second);
    }
    EXPECT_EQ(ds.RecordCount(), 6);
    ds.First();
    EXPECT_EQ(ds.FieldByName("PEDIDO_ID").AsInteger(), 501);
    EXPECT_EQ(ds.FieldByName("PRODUTO_ID").AsString(), "P1");
    EXPECT_EQ(ds.FieldByName("AREFERENCIA").AsString(), "REF-P1");
    EXPECT_EQ(ds.FieldByName("MARCA").AsString(), "ACME");
    EXPECT_EQ(ds.FieldByName("ALOCALIZACAO").AsString(), "A1-03");
    // The description is the one typed on the order row; the product record only says PARAFUSO.
    // Reference, brand and location, in contrast, are taken from the product.
    EXPECT_EQ(ds.FieldByName("DESCR_SERVICO").AsString(), "PARAFUSO SEXTAVADO");
    EXPECT_NEAR(ds.FieldByName("QTDE").AsFloat(), 1.5, 1e-9);
    EXPECT_EQ(ds.FieldByName("STATUS").AsString(), "E");
    // The last record is cancelled item 6, so the dataset keeps cancelled rows and whoever uses it
    // has to look at STATUS to leave them out.
    ds.Last();
    EXPECT_EQ(ds.FieldByName("STATUS").AsString(), "C");
}

// Each expected number belongs to a different row whose exact result is 0.375: total1 is the total
// of row 1, liquido2 the net price of row 2 and ipi3 the tax of row 3. Truncation gives 0.37 and
// rounding 0.38. The third case shows that METODO_ARRED alone does not affect the tax, which
// follows METODO_CALC_VR_ICMS.
TEST_F(PedidoUtilsTest, RowValuesFollowTheCompanyRoundingMethods) {
    struct Caso {
        const char* nome;
        const char* parametros;
        double total1, liquido2, ipi3;
    } casos[] = {
        {"half-even", "", 0.38, 0.38, 0.38},
        {"truncation, IPI truncated", "METODO_ARRED = 'T', METODO_CALC_VR_ICMS = 1", 0.37, 0.37, 0.37},
        {"truncation, IPI half-even", "METODO_ARRED = 'T'", 0.37, 0.37, 0.38},
        {"ABNT rounds half-even, IPI truncated", "METODO_ARRED = 'A', METODO_CALC_VR_ICMS = 1", 0.38, 0.38, 0.37},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Must come before Abrir in each pass, so that the order is opened under this case's rules
        // and not those of the previous one.
        Parametros(c.parametros);
        auto p = Abrir(501);
        db::TClientDataSet& ds = p->ItensDataSet();
        ds.First();
        EXPECT_NEAR(ds.FieldByName("TOTAL").AsFloat(), c.total1, 1e-9);
        ds.Next();
        // The net price is worked out from the 50 % and not from the stored discount of 0.37: 0.75
        // - 0.37 would be 0.38 under every method, whereas the truncating cases expect 0.37.
        EXPECT_NEAR(ds.FieldByName("VALORLIQ").AsFloat(), c.liquido2, 1e-9);
        ds.Next();
        EXPECT_NEAR(ds.FieldByName("VR_IPI").AsFloat(), c.ipi3, 1e-9);
        // The row total leaves the tax out: 5 x 0.75 = 3.75, with no 0.375 added. This amount has
        // no third decimal, so it is the same in all cases.
        EXPECT_NEAR(ds.FieldByName("TOTAL").AsFloat(), 3.75, 1e-9);
    }
}

// The rounding rules and the company come from the surroundings, whatever the
// program's configuration says.
TEST_F(PedidoUtilsTest, RoundingAndCompanyFollowTheSurroundings) {
    // Leaves the program's configuration at half-even, which would give 0.38 for row 1. The 0.37
    // expected below can therefore only come from the values set in the surroundings.
    Parametros("");
    TAmbientePedidoUtils a = TAmbientePedidoUtils::Padrao(teste::ContextoDoTeste());
    a.regras.metodoArred = "T";
    a.regras.metodoCalcVrICMS = 1;
    // Without a company source the variables are still produced, with the company's name and
    // telephones empty, instead of the call failing.
    a.impressao.empresas = nullptr;
    TPedidoUtils p(a, 501);
    db::TClientDataSet& ds = p.ItensDataSet();
    ds.First();
    EXPECT_NEAR(ds.FieldByName("TOTAL").AsFloat(), 0.37, 1e-9);
    const auto b = p.GetVariaveisEmail();
    EXPECT_EQ(b->GetString("Empresa.Fantasia"), "");
    EXPECT_EQ(b->GetString("Empresa.Telefones"), "");

    TAmbientePedidoUtils semBanco;
    // Surroundings left at their defaults are refused as an invalid operation when the order is
    // constructed, not later at the first read.
    EXPECT_THROW(TPedidoUtils(semBanco, 501), core::EOperacaoInvalida);
}

// Checks exact column widths. In layout 1 the number takes 12 characters, then come two spaces,
// the description in 10, the clock's date, the due date and the amount right-aligned in 14. Layout
// 2 widens number and description to 15 and 18; layout 3 uses 6 and 14 with two-digit years. Lines
// are numbered after sorting by due date, so the instalment stored with ID 2 comes first.
TEST_F(PedidoUtilsTest, InstalmentSummaryByLayout) {
    auto p = Abrir(501);
    auto pad = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
    struct Caso {
        int layout;
        std::vector<std::string> linhas;
    } casos[] = {
        {1,
         {"1" + pad(11) + "  BOLETO    04/05/2026 10/06/2026        100,50",
          "2" + pad(11) + "  BOLETO    04/05/2026 10/07/2026      1.234,50"}},
        {2,
         {"1" + pad(14) + "  BOLETO" + pad(12) + "04/05/2026 10/06/2026        100,50",
          "2" + pad(14) + "  BOLETO" + pad(12) + "04/05/2026 10/07/2026      1.234,50"}},
        {3,
         {"1" + pad(5) + "  BOLETO" + pad(8) + "04/05/26 10/06/26        100,50",
          "2" + pad(5) + "  BOLETO" + pad(8) + "04/05/26 10/07/26      1.234,50"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.layout);
        EXPECT_EQ(p->GetResumoCheques(c.layout), c.linhas);
    }
    // The values just outside 1 to 3 are rejected. The exception caught here is
    // app::EValidationError, while the refusals of a missing order or a wrong type are caught as
    // core::EValidationError.
    for (int layout : {0, 4}) {
        try {
            p->GetResumoCheques(layout);
            ADD_FAILURE() << layout;
        } catch (const app::EValidationError& e) {
            EXPECT_STREQ(e.what(), "Tipo de resumo de cheques inválido");
        }
    }
    // A description longer than its column is cut by characters, not bytes.
    auto pv = Abrir(502);
    // The column holds 10 characters, "CARTÃO DE " with its trailing space. In UTF-8 the Ã takes
    // two bytes, so a cut at 10 bytes would lose that space and shift the rest of the line by one.
    EXPECT_EQ(pv->GetResumoCheques(1),
              std::vector<std::string>{"1" + pad(11) + "  CARTÃO DE 04/05/2026 01/06/2026         50,00"});
    // An order without instalments gives an empty list and not an error.
    EXPECT_TRUE(Abrir(503)->GetResumoCheques(2).empty());
}

// The four orders cover the lookup: 501 finds the credit stored under a CPF, 505 has only a CNPJ
// and finds 12.25 under it, 506 has a customer without either document, and 503 has no customer.
// The last two give 0 and must not fail.
TEST_F(PedidoUtilsTest, StoreCreditFromTheCpfElseTheCnpj) {
    struct Caso {
        std::int32_t pedido;
        double credito;
    } casos[] = {{501, 45.5}, {505, 12.25}, {506, 0}, {503, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pedido);
        EXPECT_NEAR(Abrir(c.pedido)->GetCreditoDisponivel(), c.credito, 1e-9);
    }
}

TEST_F(PedidoUtilsTest, EmailVariables) {
    auto b = Abrir(501)->GetVariaveisEmail();
    EXPECT_EQ(b->GetString("Pedido.Tipo"), "V");
    EXPECT_EQ(b->GetString("Pedido.DescrTipo"), "DAV");
    EXPECT_EQ(b->GetString("Pedido.DescrComplTipo"), "DAV (Pedido)");
    EXPECT_EQ(b->GetInteger("Pedido.Numero"), 4321);
    EXPECT_EQ(b->GetString("Pedido.NomeCliente"), "CLIENTE DO PEDIDO");
    EXPECT_EQ(b->GetString("Cliente.Email"), "compras@cliente.test");
    EXPECT_EQ(b->GetString("Pedido.NomeVendedor"), "ANA VENDEDORA");
    EXPECT_EQ(b->GetString("Empresa.Fantasia"), "LOJA FANTASIA");
    EXPECT_EQ(b->GetString("Empresa.Telefones"), "8533334444");
    // The nine variables read above are the complete set, so adding one without extending this
    // test fails here.
    EXPECT_EQ(b->Count(), 9);

    // A broken address gives the NF-e address.
    EXPECT_EQ(Abrir(502)->GetVariaveisEmail()->GetString("Cliente.Email"), "nfe@jose.test");
    EXPECT_EQ(Abrir(502)->GetVariaveisEmail()->GetString("Pedido.DescrTipo"), "PV");
    auto o = Abrir(503)->GetVariaveisEmail();
    EXPECT_EQ(o->GetString("Pedido.DescrTipo"), "DAV-ORC");
    // Order 503 has no customer, so the address is an empty string; whoever sends the mail has to
    // cope with a missing recipient.
    EXPECT_EQ(o->GetString("Cliente.Email"), "");

    // The order side's document output hands the same variables on, with the
    // PDF, from one read of the order.
    TEmailPedido email = TSaidaDocumentosRoderad(teste::ContextoDoTeste()).DocumentoEmail(501);
    // Adopts the file straight away, so that it is deleted at the end of the test even if the
    // fatal check below returns early.
    TArquivoTemporarioPDF anexo(email.anexo);
    EXPECT_TRUE(fs::exists(email.anexo));
    ASSERT_TRUE(email.variaveis);
    core::IBundle& v = *email.variaveis;
    EXPECT_EQ(v.GetString("Empresa.Fantasia"), "LOJA FANTASIA");
    EXPECT_EQ(v.GetString("Pedido.DescrComplTipo"), "DAV (Pedido)");
    EXPECT_EQ(v.GetInteger("Pedido.Numero"), 4321);
    EXPECT_EQ(v.GetString("Cliente.Email"), "compras@cliente.test");
    EXPECT_EQ(v.Count(), 9);
}

// The first argument of the export, false here, decides whether the file is opened afterwards,
// which is why abertos_ must still be empty at the end. Quotes share the DAV prefix with DAV
// orders, and pre-sales use PV_. The number is looked up in the text zero-padded to ten digits, so
// 88 becomes 0000000088.
TEST_F(PedidoUtilsTest, PdfOfEachTypeIsANewOwnerOnlyFileInTheTemporaryFolder) {
    struct Caso {
        std::int32_t pedido;
        const char* prefixo;
        const char* numero;
    } casos[] = {{501, "DAV", "0000004321"}, {502, "PV_", "0000000088"}, {503, "DAV", "0000000099"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pedido);
        auto p = Abrir(c.pedido);
        TArquivoTemporarioPDF pdf = p->ExportarDocumentoPDF(false, true);
        ASSERT_FALSE(pdf.Vazio());
        const fs::path caminho(pdf.Caminho());
        EXPECT_EQ(caminho.parent_path(), fs::path(Temp()));
        const std::string nome = caminho.filename().string();
        EXPECT_EQ(nome.substr(0, 3), c.prefixo);
        EXPECT_EQ(nome.substr(nome.size() - 4), ".pdf");
        struct stat info {};
        ASSERT_EQ(::stat(pdf.Caminho().c_str(), &info), 0);
        // Mode 0600 gives read and write to the owner and nothing to group or others. The document
        // holds customer data and lies in a temporary folder that is usually shared.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(Conteudo(pdf.Caminho()).substr(0, 5), "%PDF-");
        const std::string texto = ShellOutput("pdftotext -layout '" + pdf.Caminho() + "' -");
        EXPECT_NE(texto.find(c.numero), std::string::npos) << texto;
        // Only the PDF itself: no stub file beside it.
        EXPECT_EQ(Arquivos(Temp()), std::vector<std::string>{nome});
        // Deletes the file explicitly inside the loop; besides testing Excluir, this leaves the
        // folder empty for the next pass.
        pdf.Excluir();
        EXPECT_FALSE(fs::exists(caminho));
    }
    EXPECT_TRUE(abertos_.empty());
}

TEST_F(PedidoUtilsTest, PdfHoldsTheActiveItemsAndOpensWhenAsked) {
    auto p = Abrir(501);
    std::string nome;
    // This overload returns the path through its last argument and gives up ownership of the file,
    // so the test has to remove it at the end.
    p->ExportarDocumentoPDF(true, true, nome);
    ASSERT_FALSE(nome.empty());
    EXPECT_EQ(abertos_, std::vector<std::string>{nome});
    const std::string texto = ShellOutput("pdftotext -layout '" + nome + "' -");
    for (const char* t : {"PARAFUSO SEXTAVADO", "PORCA COM ACRESCIMO", "EMPRESA CLIENTE LTDA"})
        EXPECT_NE(texto.find(t), std::string::npos) << t;
    // The cancelled item is present in the item dataset but must not appear in the printed
    // document.
    EXPECT_EQ(texto.find("ITEM CANCELADO"), std::string::npos);
    EXPECT_EQ(texto.find("ITEM REMOVIDO"), std::string::npos);
    // Handed on: the caller owns the file now.
    EXPECT_TRUE(fs::exists(nome));
    fs::remove(nome);
}

// A service order can be opened and read, but it has no document to export. The check has to come
// before the file is created, and the caller's path variable must keep its old value when the call
// throws.
TEST_F(PedidoUtilsTest, TypeIsCheckedBeforeAnyFileIsMade) {
    auto p = Abrir(504);
    try {
        p->ExportarDocumentoPDF(false, true);
        FAIL() << "no error";
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(), "Tipo de pedido inválido");
    }
    std::string nome = "inalterado";
    EXPECT_THROW(p->ExportarDocumentoPDF(false, true, nome), core::EValidationError);
    EXPECT_EQ(nome, "inalterado");
    EXPECT_TRUE(Arquivos(Temp()).empty());
}

// The parameter is valid for the database but matches no known model, so the failure only appears
// when the document is requested. The folder must still be empty afterwards.
TEST_F(PedidoUtilsTest, UnknownEmailModelFailsWithoutLeavingAFile) {
    Parametros("MODELO_PEDIDO_EMAIL = 9");
    EXPECT_THROW(TSaidaDocumentosRoderad(teste::ContextoDoTeste()).DocumentoEmail(501), rtl::Exception);
    EXPECT_TRUE(Arquivos(Temp()).empty());
}

// The opener is replaced before Abrir because the order receives its own copy. It records the path
// before throwing, which lets the test verify that this very file is gone. The output name stays
// empty, so the caller is not left holding the path of a deleted file.
TEST_F(PedidoUtilsTest, AFailureAfterTheFileWasMadeDeletesIt) {
    // The document is written, then opening it fails.
    abrir_ = [this](const std::string& a) {
        abertos_.push_back(a);
        throw rtl::EInOutError("sem visualizador");
    };
    auto p = Abrir(501);
    std::string nome;
    EXPECT_THROW(p->ExportarDocumentoPDF(true, true, nome), rtl::EInOutError);
    ASSERT_EQ(abertos_.size(), 1u);
    EXPECT_FALSE(fs::exists(abertos_.front()));
    EXPECT_TRUE(nome.empty());
    EXPECT_TRUE(Arquivos(Temp()).empty());
}

// A printer system with one receipt printer whose raw jobs are kept.
struct ImpressoraBobina : devices::IPrinterSystem {
    // Keeps a reference to the caller's string, and so does every job it starts. The string must
    // outlive both, and several jobs append to the same text.
    explicit ImpressoraBobina(std::string& saida) : bytes(saida) {}
    struct Trabalho : devices::IRawPrintJob {
        explicit Trabalho(std::string& saida) : bytes(saida) {}
        // Bytes are collected as soon as they are written. Finish and Cancel do nothing, so output
        // of a cancelled job would stay in the string too.
        void Write(std::string_view b) override { bytes.append(b); }
        void Finish() override {}
        void Cancel() noexcept override {}
        std::string& bytes;
    };
    std::vector<std::string> PrinterNames() override { return {"Bobina"}; }
    std::string DefaultPrinter() override { return "Bobina"; }
    std::unique_ptr<devices::IRawPrintJob> StartRawJob(const std::string&, const std::string&) override {
        return std::make_unique<Trabalho>(bytes);
    }
    std::string& bytes;
};

TEST_F(PedidoUtilsTest, ThermalEmailModelPrintsOnTheRollAndLeavesNoFile) {
    Parametros("MODELO_PEDIDO_EMAIL = 2");
    // The receipt route also needs the local printer settings, and the name given below must be
    // the one the substitute printer system reports.
    brevanto::LocalConfig().ImpressoraDAVConfig().SetTipoComunicacao(1);
    brevanto::LocalConfig().ImpressoraDAVConfig().SetNomeImpPadrao("Bobina");
    std::string bytes;
    // The replacement is global and refers to the local string above, so the previous system has
    // to be put back before the test ends.
    auto anterior = devices::SetPrinterSystem(std::make_shared<ImpressoraBobina>(bytes));
    auto p = Abrir(501);
    TArquivoTemporarioPDF pdf;
    // The macro catches an exception and records it as a failure, so the restoring call on the
    // next line runs even when the export throws.
    EXPECT_NO_THROW(pdf = p->ExportarDocumentoPDF(false, true));
    devices::SetPrinterSystem(anterior);
    // An empty holder is the normal result here: the document went to the printer, so there is no
    // file to attach. Callers must test for this before using the path.
    EXPECT_TRUE(pdf.Vazio());
    EXPECT_TRUE(Arquivos(Temp()).empty());
    EXPECT_NE(bytes.find("DAV No.: 0000004321"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("PARAFUSO SEXTAVADO"), std::string::npos);
}

TEST_F(PedidoUtilsTest, ExportThroughTheOrderSideHandsTheFileOn) {
    // The output object and the returned struct are both gone after this statement, yet the file
    // must still exist: it belongs to whoever received the path.
    const std::string nome = TSaidaDocumentosRoderad(teste::ContextoDoTeste()).DocumentoEmail(502).anexo;
    ASSERT_TRUE(fs::exists(nome));
    EXPECT_EQ(fs::path(nome).filename().string().substr(0, 3), "PV_");
    EXPECT_EQ(Conteudo(nome).substr(0, 5), "%PDF-");
    // The send dialog adopts it and it goes with the holder.
    { TArquivoTemporarioPDF anexo(nome); }
    EXPECT_FALSE(fs::exists(nome));
}

// Creates two files with the same prefix in one folder, which must get different names and exist,
// empty, from the moment of creation. Then it follows who deletes each one.
TEST(ArquivoTemporarioTest, CreatedExclusivelyAndDeletedUnlessHandedOn) {
    QTemporaryDir dir;
    const std::string pasta = dir.path().toStdString();
    std::string primeiro, segundo;
    {
        TArquivoTemporarioPDF a = TArquivoTemporarioPDF::Criar(pasta, "DAV", ".pdf");
        TArquivoTemporarioPDF b = TArquivoTemporarioPDF::Criar(pasta, "DAV", ".pdf");
        EXPECT_NE(a.Caminho(), b.Caminho());
        primeiro = a.Caminho();
        segundo = b.Caminho();
        EXPECT_TRUE(fs::exists(primeiro));
        EXPECT_EQ(fs::file_size(primeiro), 0u);
        // Moving passes the file on; the emptied holder deletes nothing.
        TArquivoTemporarioPDF c = std::move(a);
        EXPECT_TRUE(a.Vazio());
        EXPECT_EQ(c.Caminho(), primeiro);
        // Liberar returns the path and empties the holder, so this file survives the end of the
        // block, while the first one is deleted there by c, which took it over.
        EXPECT_EQ(b.Liberar(), segundo);
        EXPECT_TRUE(b.Vazio());
    }
    EXPECT_FALSE(fs::exists(primeiro));
    EXPECT_TRUE(fs::exists(segundo));
    fs::remove(segundo);
    // Missing folders are not created on the way; the call fails with an input/output error.
    EXPECT_THROW(TArquivoTemporarioPDF::Criar(pasta + "/nao/existe", "DAV", ".pdf"), rtl::EInOutError);
}

}  // namespace
}  // namespace roderad
