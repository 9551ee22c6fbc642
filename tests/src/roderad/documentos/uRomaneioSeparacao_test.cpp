// Picking lists on a fresh database: the item queries (texts and rows), the
// stamp in a session of its own, the print entry with its models, the
// full-page and A5 forms through the page model and PDF, the dot-matrix text
// and its raw job on a CUPS queue, and the thermal-roll text on a file device.
#include "roderad/documentos/uRomaneioSeparacao.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <optional>

#include "brevanto/uConfig.h"
#include "src/brevanto/PedidosTeste.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <list>
#include <set>
#include <thread>

#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include "brevanto/uLocalConfig.h"
#include "brevanto/uRomaneioSeparacaoIntf.h"
#include "devices/Printers.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "report/QuickRep.h"
#include "roderad/documentos/qrRomaneioSeparacao.h"
#include "roderad/documentos/uRomaneioSeparacaoBobinaTermica.h"
#include "roderad/documentos/uRomaneioSeparacaoMatricial.h"
#include "roderad/impressoras/uPosPrinterModelos.h"
#include "roderad/impressoras/uPrintingDevice.h"
#include "rtl/CodePage.h"
#include "rtl/StrUtils.h"
#include "support/devices/FakeCupsQueue.h"
#include "support/roderad/ContextoTeste.h"
#include "support/roderad/PosPrinterTestSupport.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

namespace roderad {
namespace {

using brevanto::Config;

// 10/03/2025 09:15:30 on the station's clock.
const rtl::TDateTime kAgora = rtl::EncodeDateTime(2025, 3, 10, 9, 15, 30, 0);

// A printer system with no printer at all.
class SemImpressoras : public devices::IPrinterSystem {
public:
    // An empty list is what makes the print entry ask whether to try again.
    std::vector<std::string> PrinterNames() override { return {}; }
    std::string DefaultPrinter() override { return {}; }
    std::unique_ptr<devices::IRawPrintJob> StartRawJob(const std::string&, const std::string&) override {
        // A caller that gets here went past the check for installed printers, so the call fails
        // instead of handing out a job.
        throw devices::EPrinter("sem impressora");
    }
};

// Replaces the preview window: it counts the calls and keeps the pages, and returns at once, so a
// previewed print runs through without anybody closing a window.
class PreviewContadoRomaneio : public report::TQRPreviewInterface {
public:
    int chamadas = 0;
    std::shared_ptr<report::TPageModel> paginas;
    // Counted through ShowModal, so chamadas covers both ways of opening the preview.
    void Show(report::TQRPrinter& p) override { ShowModal(p); }
    void ShowModal(report::TQRPrinter& p) override {
        ++chamadas;
        paginas = p.Pages();
    }
};

// Common ground of the picking-list tests. The suite's set-up fills the company, seller, makers
// and products once. Each test then gets its own settings file, a fixed clock and company
// parameters at their base values, and TearDown takes the global hooks away again.
class RomaneioTest : public brevanto::teste::PedidosTest {
public:
    // The program's surroundings as the fixture set them (its connection,
    // configuration and station settings).
    static TAmbienteRomaneioSeparacao Ambiente() {
        return TAmbienteRomaneioSeparacao::Padrao(teste::ContextoDoTeste());
    }
    static db::Database& Banco() { return brevanto::Connection->Database(); }
    static void SetUpTestSuite() {
        PedidosTest::SetUpTestSuite();
        // Definir changes this table with an update that inserts nothing, so there has to be a row
        // for it to find.
        if (ValorFora("select count(*) from tabparam").AsInteger() == 0)
            ExecutarFora("insert into tabparam (acodempresa) values ('01')");
        ExecutarFora(
            "update cademp set anomefantasia = 'LOJA FANTASIA', acgc = '12345678000195', acgf = "
            "'061234567', aendereco = 'RUA DAS FLORES', nnumero = 120, abairro = 'CENTRO' where acodemp = "
            "'01'");
        // Opened after the update of cademp, so the list holds the name, address and numbers just
        // written.
        brevanto::Empresas->AbrirLista("", -1);
        // PedidoPadrao gives its orders to this seller, whom the lists print as 005-MARIA
        // VENDEDORA.
        ExecutarFora("insert into vendedores (acodvendedor, anome) values (5, 'MARIA VENDEDORA')");
        ExecutarFora(
            "insert into fornecedor (acodfornecedor, arazaosocial, afantasia) values (1, 'FABRICA A', "
            "'ALFA')");
        ExecutarFora(
            "insert into fornecedor (acodfornecedor, arazaosocial, afantasia) values (2, 'FABRICA B', "
            "'BETA')");
        // Products 1 to 5 with reference, location, brand, unit, weights.
        const char* locais[] = {"E-03", "A-01", "C-09", "B-07", "D-02"};
        // References run against the product numbers (product 1 gets REF5, product 5 gets REF1)
        // and the locations are shuffled, so ordering by code, by reference and by location gives
        // three different lists.
        for (int i = 1; i <= 5; ++i)
            ExecutarFora(
                rtl::Format("update produtos set areferencia = 'REF%d', alocalizacao = '%s', marca = "
                            "'MARCA%d', aunidade = 'UN', npeso_bruto = 1.75, npeso_liq = 1.5, "
                            "fabricante_id = %d where acodproduto = '%s'",
                            6 - i, locais[i - 1], i, i % 2 + 1, Produto(i)));
        // Types '3' and '2' are the ones the item queries filter out through tipoproduto.
        CriarProduto("SERV1", 0, "3");
        CriarProduto("SERV2", 0, "2");
        ExecutarFora("update cliente set afone = '8533221100' where acodcliente = 1");
    }

protected:
    void SetUp() override {
        // The reports and dialogs are built on Qt, which needs its application object to exist
        // first.
        ui::test::EnsureApplication();
        // The process number keeps test programs that run at the same time from sharing one
        // settings file.
        arquivoIni_ =
            (std::filesystem::temp_directory_path() / ("romaneio_" + std::to_string(::getpid()) + ".ini")).string();
        // Opening for output creates the file or empties one left by an earlier process with the
        // same number.
        std::ofstream(arquivoIni_).close();
        anterior_ = brevanto::ArquivoConfigLocal;
        brevanto::ArquivoConfigLocal = arquivoIni_;
        // Released after the path is switched, so the next LocalConfig() works on this test's
        // file.
        brevanto::LiberarLocalConfig();
        // With the clock fixed, stamps and printed dates can be compared with exact values.
        rtl::SetClock([] { return kAgora; });
        // The base state: model 0, no grouping, order 0 (by product code) and no personalisation.
        // A test that needs something else calls Definir again.
        Definir(0, false, 0, 0);
    }
    void TearDown() override {
        rtl::SetClock({});
        // The preview interface and the printer system are global; left in place, they would serve
        // the tests that follow.
        report::SetPreviewInterface(nullptr);
        devices::SetPrinterSystem(nullptr);
        // Released while the path still names this test's file, before the old path returns and
        // the file is deleted.
        brevanto::LiberarLocalConfig();
        brevanto::ArquivoConfigLocal = anterior_;
        std::filesystem::remove(arquivoIni_);
        Config.reset();
        // A test may end with the program's transaction still open, as the one on pending changes
        // does. The rollback drops those changes and the row locks they hold, which could block
        // the next test.
        if (brevanto::Connection->Transaction().InTransaction()) brevanto::Connection->Transaction().Rollback();
    }

    // Company parameters: model, grouping, item order, personalisation.
    static void Definir(int modelo, bool agrupar, int ordem, int codCliente) {
        // There is no where clause: each row of tabparam receives the same values.
        ExecutarFora(
            rtl::Format("update tabparam set modelo_romaneio_separacao = %d, agrupar_itens_rom_sep = "
                        "'%s', tipo_ordem_rom_sep = %d, cod_cliente = %d",
                        modelo, agrupar ? "T" : "F", ordem, codCliente));
        // The program reads its parameters from this object and not from the table, so a change in
        // tabparam counts only once Config has been built and loaded again.
        Config = std::make_unique<brevanto::TConfig>(BancoPadrao(), TransacaoPadrao());
        Config->Carregar();
    }

    // An order of products 1 to 5 (quantities 2, 1, 3, 1, 4), a service, a
    // cancelled item, an item with an open purchase request and one whose
    // request is closed; items entered on 01/03/2025 08:00.
    static int PedidoPadrao(int clienteId = 1) {
        brevanto::teste::TPedidoTeste p;
        p.clienteId = clienteId;
        p.reservar = false;
        // The "C" marks the cancelled item, while the queries take only status 'E'. The six goods
        // that remain add up to 13 units (2 + 1 + 3 + 1 + 4 + 2), the volume total on the thermal
        // list.
        p.itens = {{Produto(1), 2, 10},      {Produto(2), 1, 10}, {Produto(3), 3, 10},
                   {Produto(4), 1, 10},      {Produto(5), 4, 10}, {"SERV1", 1, 10},
                   {Produto(6), 1, 10, "C"}, {Produto(7), 1, 10}, {Produto(8), 2, 10}};
        const int id = CriarPedido(p);
        // The delivery type 'B' is what the lists print as "Balcao (Entrega imediata)".
        ExecutarFora(rtl::Format("update roderad set vendedor_id = 5, tipo_entrega = 'B' where id = %d", id));
        // Nine days before kAgora, so a stamp at kAgora is later than each item and a partial list
        // made after it is empty.
        ExecutarFora(
            rtl::Format("update itemspedido set datainclusao = '2025-03-01 08:00:00' where pedido_id = %d", id));
        // Status 'A' is one the queries join on, and a joined request takes its item off the list.
        ExecutarFora(
            rtl::Format("insert into solicitacoes_compras (id, pedido_id, codigo_produto, status) values "
                        "(gen_id(gen_solicitacoes_compras_id, 1), %d, '%s', 'A')",
                        id, Produto(7)));
        // Status 'F' does not meet the join condition, so sc.status stays null and the item is
        // listed.
        ExecutarFora(
            rtl::Format("insert into solicitacoes_compras (id, pedido_id, codigo_produto, status) values "
                        "(gen_id(gen_solicitacoes_compras_id, 1), %d, '%s', 'F')",
                        id, Produto(8)));
        return id;
    }
    // Null until a list of the order has been stamped, which is how the tests tell a print that
    // went through from one that failed.
    static rtl::Variant Carimbo(int id) {
        return ValorFora("select dh_ult_imp_rom from roderad where id = " + std::to_string(id));
    }
    // The product codes the query lists, in order.
    static std::vector<std::string> Produtos(TConsultaRomaneio forma, bool agrupado, bool parcial, int ordem, int id,
                                             rtl::TDateTime desde = 0) {
        auto& c = *brevanto::Connection;
        db::TIBQuery q(&c.Database(), &c.Transaction());
        q.SetSQLText(SqlItensRomaneio(forma, agrupado, parcial, ordem));
        q.ParamByName("pedido_id").SetAsInteger(id);
        // The text of a full list has no such parameter, so the time is set only for a partial
        // one.
        if (parcial) q.ParamByName("dh_ult_imp_rom").SetAsDateTime(desde);
        q.Open();
        std::vector<std::string> r;
        // Repeated products are kept, so a caller can find a doubled line by comparing the size of
        // the result.
        for (q.First(); !q.Eof(); q.Next()) r.push_back(q.FieldByName("produto_id").AsString());
        q.Close();
        return r;
    }

    std::string arquivoIni_;
    std::string anterior_;
};

// ---------------------------------------------------------------------------
// Item queries

TEST(RomaneioConsultas, GroupedFullPageQueryIsTheTextLineByLine) {
    // Blanks at the line ends and the \r\n breaks are part of the comparison. The quant_ant column
    // adds the listed quantity back to the present stock.
    const std::string esperado =
        "select ip.produto_id, p.areferencia, \r\n"
        "  substring(p.adescricao from 1 for 33) adescricao, p.alocalizacao, p.aunidade, \r\n"
        "  f.afantasia, p.nestoqatual, p.nestoquemin, p.nestoquemax, p.marca, sc.status sc_status, sum(ip.qtde) "
        "sum_qtde, \r\n"
        "  (p.nestoqatual + sum(ip.qtde)) quant_ant, p.nestoqatual saldo, \r\n"
        "  sum(ip.qtde * p.npeso_bruto) peso_bruto, sum(ip.qtde * p.npeso_liq) peso_liquido \r\n"
        "from itemspedido ip\r\n"
        "  inner join produtos p on (ip.produto_id = p.acodproduto)\r\n"
        "  inner join pedidos pd on (ip.pedido_id = pd.id)\r\n"
        "  left join fornecedor f on (p.fabricante_id = f.acodfornecedor)\r\n"
        "  left join vendedores v on (pd.vendedor_id = v.acodvendedor)\r\n"
        "  left join solicitacoes_compras sc on (ip.pedido_id = sc.pedido_id and ip.produto_id = sc.codigo_produto "
        "and sc.status in ('A','P'))\r\n"
        "where ip.status = 'E' and \r\n"
        " p.tipoproduto not in ('3','2') and /* somente os produtos */\r\n"
        " ((sc.status not in ('A','P')) or (sc.status is null))  and \r\n"
        " pd.id = :pedido_id\r\n"
        " and ip.datainclusao > :dh_ult_imp_rom \r\n"
        "group by ip.produto_id, p.areferencia, p.adescricao, p.alocalizacao,  \r\n"
        "  p.aunidade, f.afantasia, p.nestoqatual, p.nestoquemin, p.nestoquemax, p.marca, sc.status\r\n"
        "order by p.alocalizacao";
    // Order 4 asks for the order of entry, but a grouped line stands for several items and has no
    // item_id of its own, so the query falls back to the location.
    EXPECT_EQ(SqlItensRomaneio(TConsultaRomaneio::Formulario, true, true, 4), esperado);
}

TEST(RomaneioConsultas, ItemByItemFullPageQueryIsTheTextLineByLine) {
    const std::vector<std::string> l = LinhasConsultaItensRomaneio(TConsultaRomaneio::Formulario, false, true, 4);
    // The joined query x sums all listed entries of a product, so quant_ant counts the whole
    // product on each of its lines. With a stock of 100 and entries of 2 and 3, both lines show
    // 105. For this reason the time line has to appear twice, once inside x and once outside.
    const std::vector<std::string> esperado = {
        "select ip.item_id, ip.produto_id, p.areferencia,",
        "  substring(p.adescricao from 1 for 33) adescricao, p.alocalizacao, p.aunidade,",
        "  f.afantasia, p.nestoqatual, p.nestoqatual, p.nestoquemin, p.nestoquemax, p.marca, ",
        "  sc.status sc_status, ip.qtde sum_qtde, p.nestoqatual saldo, ",
        "  ip.qtde * p.npeso_bruto peso_bruto, ip.qtde * p.npeso_liq peso_liquido,",
        "  (p.nestoqatual + x.qtd_tot_item) quant_ant",
        "from itemspedido ip",
        "  inner join produtos p on (ip.produto_id = p.acodproduto)",
        "  inner join pedidos pd on (ip.pedido_id = pd.id)",
        "  left join fornecedor f on (p.fabricante_id = f.acodfornecedor)",
        "  left join vendedores v on (pd.vendedor_id = v.acodvendedor)",
        "  left join solicitacoes_compras sc on (ip.pedido_id = sc.pedido_id and ip.produto_id = sc.codigo_produto "
        "and sc.status in ('A','P')) ",
        "  inner join (select i.produto_id acodproduto, sum(i.qtde) qtd_tot_item",
        "    from itemspedido i inner join produtos pr on (i.produto_id = pr.acodproduto)",
        "      inner join pedidos ped on (i.pedido_id = ped.id)",
        "      left join fornecedor fn on (pr.fabricante_id = fn.acodfornecedor)",
        "      left join vendedores vd on (ped.vendedor_id = vd.acodvendedor)",
        "    where i.status = 'E' and ped.id = :pedido_id and ",
        "      pr.tipoproduto not in ('3','2') /* somente os produtos */",
        " and i.datainclusao > :dh_ult_imp_rom",
        "    group by 1) x on (ip.produto_id = x.acodproduto)",
        "where ip.status = 'E' ",
        " and ((sc.status not in ('A','P')) or (sc.status is null)) ",
        " and ip.datainclusao > :dh_ult_imp_rom",
        " and pd.id = :pedido_id",
        "order by ip.item_id",
    };
    EXPECT_EQ(l, esperado);
    // A full list has neither time line.
    const std::string completo = SqlItensRomaneio(TConsultaRomaneio::Formulario, false, false, 4);
    EXPECT_EQ(completo.find("dh_ult_imp_rom"), std::string::npos);
}

TEST(RomaneioConsultas, OrderLineByItemOrderAndGrouping) {
    // Values 0 to 5 name an order. The others, here 9 and -1, end at the location, and so does 4
    // when items are grouped.
    const struct {
        int ordem;
        bool agrupado;
        const char* esperado;
    } casos[] = {
        {0, false, "order by ip.produto_id"},  {1, false, "order by p.adescricao"},
        {2, false, "order by p.areferencia"},  {3, false, "order by p.alocalizacao"},
        {4, false, "order by ip.item_id"},     {4, true, "order by p.alocalizacao"},
        {5, false, "order by f.afantasia"},    {9, false, "order by p.alocalizacao"},
        {-1, true, "order by p.alocalizacao"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.ordem) + (c.agrupado ? " agrupado" : ""));
        EXPECT_EQ(OrdemItensRomaneio(c.ordem, c.agrupado), c.esperado);
        // The full-page forms put it on a line of its own; the text models
        // append it to the last line.
        EXPECT_EQ(LinhasConsultaItensRomaneio(TConsultaRomaneio::Formulario, c.agrupado, false, c.ordem).back(),
                  c.esperado);
        const std::string ultima =
            LinhasConsultaItensRomaneio(TConsultaRomaneio::BobinaTermica, c.agrupado, false, c.ordem).back();
        // Cuts one character more than the order text, so the blank that separates it from the
        // text before it is checked too.
        EXPECT_EQ(ultima.substr(ultima.size() - std::string(c.esperado).size() - 1), std::string(" ") + c.esperado);
    }
    // 5 is the last value taken as it is; 6 becomes 3, the order by location.
    EXPECT_EQ(NormalizarOrdemRomaneio(6), 3);
    EXPECT_EQ(NormalizarOrdemRomaneio(5), 5);
}

TEST(RomaneioConsultas, ThermalQueryReadsTheWholeDescription) {
    for (bool agrupado : {false, true}) {
        // The full-page query cuts the description to 33 characters. The roll works out the room
        // for it line by line, so its query has to deliver the whole text.
        const std::string s = SqlItensRomaneio(TConsultaRomaneio::BobinaTermica, agrupado, false, 0);
        EXPECT_EQ(s.find("substring"), std::string::npos);
        EXPECT_NE(s.find("  p.adescricao, p.alocalizacao"), std::string::npos);
    }
}

TEST_F(RomaneioTest, EveryQueryFormListsTheSameGoodsInEveryOrder) {
    const int id = PedidoPadrao();
    // Services, cancelled items and the item with an open purchase request are
    // left out; the item whose request is closed is listed once.
    const std::set<std::string> esperado = {Produto(1), Produto(2), Produto(3), Produto(4), Produto(5), Produto(8)};
    // Three forms, with and without grouping, in six orders: 36 texts that have to run on the
    // database and agree on the goods.
    for (TConsultaRomaneio forma :
         {TConsultaRomaneio::Formulario, TConsultaRomaneio::Matricial, TConsultaRomaneio::BobinaTermica}) {
        for (bool agrupado : {false, true}) {
            for (int ordem = 0; ordem <= 5; ++ordem) {
                SCOPED_TRACE(std::to_string(static_cast<int>(forma)) + (agrupado ? " agrupado " : " ") +
                             std::to_string(ordem));
                const auto lista = Produtos(forma, agrupado, false, ordem, id);
                // The set compares the goods whatever their order. The size check after it finds a
                // product listed twice, which the set would hide.
                EXPECT_EQ(std::set<std::string>(lista.begin(), lista.end()), esperado);
                EXPECT_EQ(lista.size(), esperado.size());
            }
        }
    }
    // By location: A-01 (2), B-07 (4), C-09 (3), D-02 (5), E-03 (1), then the
    // product without location first (nulls first in ascending order).
    const auto porLocal = Produtos(TConsultaRomaneio::Formulario, true, false, 4, id);
    EXPECT_EQ(porLocal,
              (std::vector<std::string>{Produto(8), Produto(2), Produto(4), Produto(3), Produto(5), Produto(1)}));
    // Without grouping, order 4 is the order of entry, so the first and the last listed item of
    // the order stand at the ends.
    const auto porEntrada = Produtos(TConsultaRomaneio::Formulario, false, false, 4, id);
    EXPECT_EQ(porEntrada.front(), Produto(1));
    EXPECT_EQ(porEntrada.back(), Produto(8));
}

TEST_F(RomaneioTest, GroupedQuerySumsEqualProductsAndTheirWeights) {
    brevanto::teste::TPedidoTeste p;
    p.reservar = false;
    // Product 1 is entered twice, 2 and 3 units, and has to come out as one line of 5.
    p.itens = {{Produto(1), 2, 10}, {Produto(1), 3, 10}, {Produto(2), 1, 10}};
    const int id = CriarPedido(p);
    auto& c = *brevanto::Connection;
    db::TIBQuery q(&c.Database(), &c.Transaction());
    q.SetSQLText(SqlItensRomaneio(TConsultaRomaneio::Formulario, true, false, 0));
    q.ParamByName("pedido_id").SetAsInteger(id);
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("produto_id").AsString(), Produto(1));
    EXPECT_DOUBLE_EQ(q.FieldByName("sum_qtde").AsFloat(), 5);
    EXPECT_DOUBLE_EQ(q.FieldByName("peso_bruto").AsFloat(), 5 * 1.75);
    // The 5 units of the order added to a stock of 100.
    EXPECT_DOUBLE_EQ(q.FieldByName("quant_ant").AsFloat(), 105);
    q.Next();
    EXPECT_EQ(q.FieldByName("produto_id").AsString(), Produto(2));
    q.Next();
    EXPECT_TRUE(q.Eof());
}

TEST_F(RomaneioTest, PartialListTakesOnlyItemsEnteredAfterTheLastList) {
    const int id = PedidoPadrao();
    // Only product 3 is moved to 05/03; the other items keep their entry on 01/03.
    ExecutarFora(
        rtl::Format("update itemspedido set datainclusao = '2025-03-05 10:00:00' where pedido_id = %d and "
                    "produto_id = '%s'",
                    id, Produto(3)));
    // Lies between the two entry dates, so the cut leaves product 3 alone.
    const rtl::TDateTime ultima = rtl::EncodeDateTime(2025, 3, 2, 0, 0, 0, 0);
    for (TConsultaRomaneio forma :
         {TConsultaRomaneio::Formulario, TConsultaRomaneio::Matricial, TConsultaRomaneio::BobinaTermica}) {
        for (bool agrupado : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(forma)) + (agrupado ? " agrupado" : ""));
            EXPECT_EQ(Produtos(forma, agrupado, true, 0, id, ultima), std::vector<std::string>{Produto(3)});
            // A null time reads as zero: every item.
            EXPECT_EQ(Produtos(forma, agrupado, true, 0, id, 0).size(), 6u);
        }
    }
}

// ---------------------------------------------------------------------------
// Stamp and entry

TEST_F(RomaneioTest, StampCommitsAloneAndLeavesTheCallersPendingChanges) {
    // Two orders are needed: one is stamped while the other carries the caller's uncommitted
    // change. On a single row the stamp would run into the caller's lock.
    const int id = PedidoPadrao();
    const int outro = PedidoPadrao();
    // Runs in the program's own transaction, which is left open on purpose.
    ExecutarPadrao("update roderad set nomecliente = 'PENDENTE' where id = " + std::to_string(outro));
    CarimbarRomaneio(Banco(), id, kAgora);
    const rtl::Variant v = Carimbo(id);
    ASSERT_FALSE(v.IsNull());
    // SameDateTime allows for the rounding a time may take on its way through the database.
    EXPECT_TRUE(rtl::SameDateTime(v.AsDateTime(), kAgora));
    // The pending change is still the caller's: not committed, still there.
    EXPECT_EQ(Texto("select nomecliente from roderad where id = " + std::to_string(outro)), "CLIENTE 1");
    EXPECT_TRUE(brevanto::Connection->Transaction().InTransaction());
    // Read inside the caller's transaction, which still sees its own change although the check
    // above found the old name outside.
    EXPECT_EQ(rtl::VarToStr(db::ReadValue(brevanto::Connection->Database(), brevanto::Connection->Transaction(),
                                          "select nomecliente from roderad where id = :id", {{"id", outro}})),
              "PENDENTE");
}

TEST_F(RomaneioTest, FailingStampRollsBackAndReachesTheCaller) {
    const int id = PedidoPadrao();
    // Another station holds the order row: the stamp's nowait update fails.
    db::Transaction tx(BancoFora(), {"read_committed", "rec_version", "nowait"});
    // The update is not committed, so the row stays locked until tx is rolled back.
    db::Statement st(BancoFora(), tx, "update roderad set nomecliente = 'TRAVADO' where id = " + std::to_string(id));
    st.Execute();
    EXPECT_ANY_THROW(CarimbarRomaneio(Banco(), id, kAgora));
    // Lets go of the row, so nothing but a leftover of the failed stamp could stop the second one.
    tx.Rollback();
    EXPECT_TRUE(Carimbo(id).IsNull());
    // The session's transaction was rolled back: the stamp works now.
    CarimbarRomaneio(Banco(), id, kAgora);
    EXPECT_FALSE(Carimbo(id).IsNull());
}

TEST_F(RomaneioTest, FactoryRefusesUnknownModels) {
    // Models 0 to 3 exist; -1 and 4 are the values right beside that range.
    for (int modelo : {-1, 4, 9}) {
        SCOPED_TRACE(modelo);
        try {
            TImpressorRomaneioSeparacaoFactory::Criar(Ambiente(), modelo, 1, true, 0, "B");
            FAIL() << "sem erro";
        } catch (const rtl::Exception& e) {
            EXPECT_STREQ(e.what(), "Modelo de romaneio de separação não suportado");
        }
    }
    // The temporary model lives until the end of the whole expression, so the pointer from get()
    // is still valid when it is compared.
    EXPECT_NE(dynamic_cast<TRomaneioSeparacaoA5*>(
                  TImpressorRomaneioSeparacaoFactory::Criar(Ambiente(), 2, 1, true, 0, "").get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TRomaneioSeparacaoBobinaTermica*>(
                  TImpressorRomaneioSeparacaoFactory::Criar(Ambiente(), 3, 1, true, 0, "").get()),
              nullptr);
}

TEST_F(RomaneioTest, ModelsTakeTheirSettingsFromTheSurroundingsGiven) {
    // The copy is given values that differ from the parameters and station settings, so a model
    // that read those directly would fail the checks.
    TAmbienteRomaneioSeparacao a = Ambiente();
    a.agrupado = !a.agrupado;
    a.codCliente = 33;
    a.visualizar = true;
    const auto m = TImpressorRomaneioSeparacaoFactory::Criar(a, 0, 1, true, 0, "B");
    EXPECT_EQ(m->Agrupado(), a.agrupado);
    EXPECT_EQ(m->CodCliente(), 33);
    EXPECT_TRUE(m->Visualizar());

    // Without a database nothing is read, printed or stamped.
    const int id = PedidoPadrao();
    // Only the database is taken away, so both refusals come from its absence.
    TAmbienteRomaneioSeparacao semBanco = a;
    semBanco.database = nullptr;
    EXPECT_THROW(TImpressorRomaneioSeparacaoFactory::Criar(semBanco, 0, id, true, 0, "B"), core::EOperacaoInvalida);
    EXPECT_THROW(ImprimirRomaneioSeparacao(semBanco, id, true), core::EOperacaoInvalida);
    EXPECT_TRUE(Carimbo(id).IsNull());
}

TEST_F(RomaneioTest, NoPrinterAndNoEndsSilentlyWithoutStamp) {
    const int id = PedidoPadrao();
    devices::SetPrinterSystem(std::make_shared<SemImpressoras>());
    // The answers are used in order: Yes makes the program look for printers again and ask a
    // second time, No ends the attempt.
    ui::test::ScriptedDialogs dialogs;
    dialogs
        .ExpectQuestion("Erro de impressão", "Não há nenhuma impressora instalada. Deseja tentar novamente?", ui::mrYes)
        .ExpectQuestion("Erro de impressão", "Não há nenhuma impressora instalada. Deseja tentar novamente?", ui::mrNo);
    // EAbort ends the operation without a message of its own; the question was the only thing the
    // user saw.
    EXPECT_THROW(ImprimirRomaneioSeparacao(Ambiente(), id, true), rtl::EAbort);
    EXPECT_TRUE(Carimbo(id).IsNull());
}

TEST_F(RomaneioTest, PreviewedFullPageListIsStampedAndAnEmptyPartialListIsNot) {
    const int id = PedidoPadrao();
    // Sends the list to the preview instead of the printer. It is written before Ambiente() is
    // called for the print below.
    brevanto::LocalConfig().WriteBool("Miscelaneas.visualizar_romaneio_separacao", true);
    testsupport::FakeCupsQueue fila;
    // The queue is set although a preview prints nothing, so the count of pending jobs at the end
    // can show that nothing was sent.
    brevanto::LocalConfig().ImpressoraRomaneioSepConfig().SetNomeImpPadrao(fila.Name());
    auto preview = std::make_shared<PreviewContadoRomaneio>();
    report::SetPreviewInterface(preview);
    ImprimirRomaneioSeparacao(Ambiente(), id, true);
    EXPECT_EQ(preview->chamadas, 1);
    // Asserted before the value is read as a time, since a null stamp has no time to compare.
    ASSERT_FALSE(Carimbo(id).IsNull());
    EXPECT_TRUE(rtl::SameDateTime(Carimbo(id).AsDateTime(), kAgora));

    // Nothing added since: the warning, the silent abort, the stamp unchanged.
    rtl::SetClock([] { return kAgora + 1; });
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectWarning("Não há registros neste período");
    // The false asks for a partial list. The items date from 01/03 and the stamp from 10/03, so
    // none is left.
    EXPECT_THROW(ImprimirRomaneioSeparacao(Ambiente(), id, false), rtl::EAbort);
    // The clock now reads one day later, so a stamp written by the aborted print would differ from
    // kAgora.
    EXPECT_TRUE(rtl::SameDateTime(Carimbo(id).AsDateTime(), kAgora));
    EXPECT_EQ(preview->chamadas, 1);
    EXPECT_EQ(fila.PendingJobs(), 0u);
}

TEST_F(RomaneioTest, PrintedA5ListGoesToThePickingListPrinterAndIsStamped) {
    Definir(2, true, 0, 0);
    const int id = PedidoPadrao();
    testsupport::FakeCupsQueue fila;
    brevanto::LocalConfig().ImpressoraRomaneioSepConfig().SetNomeImpPadrao(fila.Name());
    ImprimirRomaneioSeparacao(Ambiente(), id, true);
    // The A5 form reaches the queue as a PDF document, unlike the dot-matrix list, which is sent
    // as raw bytes.
    const auto job = fila.NextJob();
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->substr(0, 5), "%PDF-");
    EXPECT_TRUE(rtl::SameDateTime(Carimbo(id).AsDateTime(), kAgora));
}

TEST_F(RomaneioTest, TheServiceCallsTheRegisteredEntry) {
    // The entry is global. The empty function unregisters it for the first check, and the former
    // one is kept to be put back at the end.
    auto anterior = brevanto::SetImprimirRomaneioSeparacao({});
    EXPECT_THROW(brevanto::ImprimirRomaneioSeparacao(1, true), core::EOperacaoInvalida);
    // Model 9 is refused by the real entry.
    Definir(9, false, 0, 0);
    RegistrarRomaneioSeparacao(teste::ContextoDoTeste());
    EXPECT_TRUE(brevanto::RomaneioSeparacaoRegistrado());
    // An error from the model factory shows that the service reached the real entry, with no
    // printer needed for it.
    EXPECT_THROW(brevanto::ImprimirRomaneioSeparacao(PedidoPadrao(), true), rtl::Exception);
    brevanto::SetImprimirRomaneioSeparacao(anterior);
}

// ---------------------------------------------------------------------------
// Full-page and A5 forms

class FormularioRomaneio : public RomaneioTest {
protected:
    // Builds the model and hands its report to the caller. The model itself is gone when Montar
    // returns, so the report has to stand on its own. The item order comes from Config, so Definir
    // has to be called first.
    std::unique_ptr<TqrRomaneioSeparacao> Montar(bool a5, int id, bool todos = true) {
        if (a5) {
            TRomaneioSeparacaoA5 m(Ambiente(), id, todos, false, "B", Config->TipoOrdemRomSep());
            return m.MontarRelatorio();
        }
        TRomaneioSeparacaoPadrao m(Ambiente(), id, todos, false, "B", Config->TipoOrdemRomSep());
        return m.MontarRelatorio();
    }
    // Collects the background rectangles of the item lines on the first page, in the order drawn.
    // They are the rectangles of the detail band that carry no control name.
    static std::vector<const report::TDrawItem*> Faixas(const report::TPageModel& m) {
        std::vector<const report::TDrawItem*> r;
        for (const auto& it : m.Pages[0].Items)
            if (it.Band == "qrbDetail" && it.Control.empty() && it.Kind == report::TDrawKind::Rect) r.push_back(&it);
        return r;
    }
    // Gives the text of the n-th drawing of a control, counted from 0 through all pages, or
    // "<nada>" when there are not that many, which then shows in the failed comparison.
    static std::string Texto(const report::TPageModel& m, const std::string& banda, const std::string& controle,
                             std::size_t n = 0) {
        for (int p = 1; p <= m.PageCount(); ++p) {
            const auto itens = m.ItemsOf(p, banda, controle);
            if (itens.size() > n) return itens[n]->Text;
            // Takes off the drawings on the page just passed: with 3 on page 1, n = 4 becomes 1 on
            // page 2.
            n -= itens.size();
        }
        return "<nada>";
    }
    // The report as a PDF read back as text (its layout kept), the file removed.
    static std::string TextoDoPdf(TqrRomaneioSeparacao& r) {
        const std::string pdf =
            (std::filesystem::temp_directory_path() / ("romaneio_" + std::to_string(::getpid()) + ".pdf")).string();
        r.ExportToPdf(pdf);
        // The final "-" sends the text to standard output, where popen reads it. If the tool
        // cannot run, the text stays empty and the searches in it fail.
        const std::string cmd = "pdftotext -layout '" + pdf + "' -";
        std::string texto;
        if (FILE* f = ::popen(cmd.c_str(), "r")) {
            char buf[4096];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) texto.append(buf, n);
            ::pclose(f);
        }
        std::filesystem::remove(pdf);
        return texto;
    }
};

TEST_F(FormularioRomaneio, PageSizesAndFormVariants) {
    const int id = PedidoPadrao();
    {
        auto r = Montar(false, id);
        EXPECT_EQ(r->Page.Orientation, report::TQROrientation::Landscape);
        EXPECT_EQ(r->Page.PaperSize, report::TQRPaperSize::A4);
        EXPECT_EQ(r->Units, report::TQRUnit::MM);
        EXPECT_DOUBLE_EQ(r->Page.LeftMargin, 10);
        EXPECT_DOUBLE_EQ(r->Page.TopMargin, 5);
        EXPECT_DOUBLE_EQ(r->Page.BottomMargin, 15);
        EXPECT_EQ(dynamic_cast<TqrRomaneioSeparacaoMarevista*>(r.get()), nullptr);
        EXPECT_EQ(r->ColumnHeaderBand1.FindControl("qrlFabricante"), nullptr);
        // Each report built by Montar in these tests is ended this way by its caller, once the
        // test has finished with it.
        r->FinalizarTransacaoRO();
    }
    {
        auto r = Montar(true, id);
        EXPECT_EQ(r->Page.PaperSize, report::TQRPaperSize::Custom);
        // 210 by 148 mm is A5 lying on its side. The width is already the longer side, so the
        // orientation stays portrait.
        EXPECT_DOUBLE_EQ(r->Page.Width, 210);
        EXPECT_DOUBLE_EQ(r->Page.Length, 148);
        EXPECT_EQ(r->Page.Orientation, report::TQROrientation::Portrait);
        r->FinalizarTransacaoRO();
    }
    // Personalisation 33 selects a form class of its own for the full page, with a column for the
    // maker.
    Definir(0, false, 0, 33);
    {
        auto r = Montar(false, id);
        EXPECT_NE(dynamic_cast<TqrRomaneioSeparacaoMarevista*>(r.get()), nullptr);
        EXPECT_NE(r->ColumnHeaderBand1.FindControl("qrlFabricante"), nullptr);
        r->FinalizarTransacaoRO();
        // The A5 model ignores the personalisation.
        auto a5 = Montar(true, id);
        EXPECT_NE(dynamic_cast<TqrRomaneioSeparacaoA5*>(a5.get()), nullptr);
        a5->FinalizarTransacaoRO();
    }
}

TEST_F(FormularioRomaneio, LinesAlternateCountAndSumTheirWeights) {
    brevanto::teste::TPedidoTeste p;
    p.reservar = false;
    // Six units in three lines, the base of the weight totals: 6 x 1,75 = 10,500 and 6 x 1,5 =
    // 9,000.
    p.itens = {{Produto(1), 2, 10}, {Produto(2), 1, 10}, {Produto(3), 3, 10}};
    const int id = CriarPedido(p);
    ExecutarFora("update produtos set npeso_bruto = 1.75, npeso_liq = 1.5 where acodproduto in ('" + Produto(1) +
                 "','" + Produto(2) + "','" + Produto(3) + "')");
    auto r = Montar(false, id);
    auto m = r->Prepare();
    // Faixas looks at the first page only, so all lines have to stand there.
    ASSERT_EQ(m->PageCount(), 1);
    const auto faixas = Faixas(*m);
    ASSERT_EQ(faixas.size(), 3u);
    // White, grey, white: the shading starts with white and changes with each line.
    EXPECT_EQ(faixas[0]->BrushColor, report::clWhite);
    EXPECT_EQ(faixas[1]->BrushColor, report::RGB(0xE2, 0xE2, 0xE2));
    EXPECT_EQ(faixas[2]->BrushColor, report::clWhite);
    // Counts the lines, not the units: 3 for an order of 6 units.
    EXPECT_EQ(Texto(*m, "ChildBand1", "qrlCount"), "Qtde itens: 3");
    // 2 units of 1,75 kg: 3,5000 for the line, 1,7500 a unit.
    EXPECT_EQ(Texto(*m, "qrbDetail", "qrdbPesoBruto"), "3,5000");
    EXPECT_EQ(Texto(*m, "qrbDetail", "qrdbPesoBrutoUn"), "1,7500");
    EXPECT_EQ(Texto(*m, "qrbDetail", "qrdbPesoLiqUn"), "1,5000");
    EXPECT_EQ(Texto(*m, "ChildBand1", "qrlSumPesoBruto"), "10,500 Kg");
    EXPECT_EQ(Texto(*m, "ChildBand1", "qrlSumPesoLiq"), "9,000 Kg");
    EXPECT_EQ(Texto(*m, "SummaryBand1", "qrlFim"), "******* FIM *******");
    EXPECT_EQ(Texto(*m, "QRBand1", "qrlTitulo"), "ROMANEIO DE SEPARAÇÃO DE MERCADORIAS");
    // Stock columns only for the personalisation 33.
    EXPECT_TRUE(m->ItemsOf(1, "ColumnHeaderBand1", "qrlQtAnt").empty());
    EXPECT_TRUE(m->ItemsOf(1, "qrbDetail", "qrdbSaldo").empty());
    // A second run starts the counters again.
    auto m2 = r->Prepare();
    EXPECT_EQ(Texto(*m2, "ChildBand1", "qrlCount"), "Qtde itens: 3");
    r->FinalizarTransacaoRO();

    Definir(0, false, 0, 33);
    auto r33 = Montar(false, id);
    auto m33 = r33->Prepare();
    EXPECT_EQ(Texto(*m33, "ColumnHeaderBand1", "qrlQtAnt"), "Qt Ant");
    EXPECT_FALSE(m33->ItemsOf(1, "qrbDetail", "qrdbSaldo").empty());
    r33->FinalizarTransacaoRO();
}

TEST_F(FormularioRomaneio, UnitWeightOfAZeroQuantityIsEmpty) {
    EXPECT_EQ(TqrRomaneioSeparacao::PesoUnitario(3.5, 2), "1,7500");
    // A weight divided by a quantity of zero has no value, so the cell stays empty instead of
    // showing the result of the division.
    EXPECT_EQ(TqrRomaneioSeparacao::PesoUnitario(3.5, 0), "");
}

TEST_F(FormularioRomaneio, OrderMemoAndSignatureBlock) {
    const int id = PedidoPadrao();
    auto r = Montar(false, id);
    ASSERT_EQ(r->qrmDadosDav.Lines.size(), 3u);
    // The customer number is filled to five digits. %-40.40s pads a short name to 40 characters
    // and cuts a longer one there, so the phone starts at the same column.
    EXPECT_EQ(r->qrmDadosDav.Lines[0], rtl::Format("Cliente: 00001-%-40.40s Fone: 8533221100", "CLIENTE 1"));
    // The order number is filled with zeros to ten digits, and the seller's to three.
    EXPECT_EQ(r->qrmDadosDav.Lines[1],
              rtl::Format("DAV: %.10d Data: 05/03/2024 14:07 Vendedor: 005-MARIA VENDEDORA", id));
    EXPECT_EQ(r->qrmDadosDav.Lines[2], "Tipo de Entrega: Balcao (Entrega imediata)");
    auto m = r->Prepare();
    const int ultima = m->PageCount();
    // Looked up on the last page, since the block follows the last item.
    const auto bloco = m->ItemsOf(ultima, "ChildBand1");
    ASSERT_FALSE(bloco.empty());
    // The block stands at the bottom of the page, right above the footer:
    // its top frame line is one band height above the footer's top.
    double linhaTopo = -1;
    for (const auto* it : bloco)
        if (it->Control.empty() && it->Kind == report::TDrawKind::Line) linhaTopo = it->Y;
    const auto rodape = m->ItemsOf(ultima, "QRBand4");
    ASSERT_FALSE(rodape.empty());
    // Starts above any position on a page, so the first footer item replaces it and the smallest Y
    // remains.
    double topoRodape = 1e9;
    for (const auto* it : rodape) topoRodape = std::min(topoRodape, it->Y);
    // The 2.0 leaves room for rounding positions to the page.
    EXPECT_NEAR(linhaTopo, topoRodape - r->ChildBand1.Height, 2.0);
    r->FinalizarTransacaoRO();

    // An order without a customer id shows the typed name.
    brevanto::teste::TPedidoTeste p;
    p.reservar = false;
    p.itens = {{Produto(1), 1, 10}};
    const int semCliente = CriarPedido(p);
    ExecutarFora("update roderad set cliente_id = null, nomecliente = 'BALCÃO' where id = " +
                 std::to_string(semCliente));
    auto r2 = Montar(false, semCliente);
    ASSERT_GE(r2->qrmDadosDav.Lines.size(), 2u);
    // Without a customer record there is neither a number nor a phone, only the name, still padded
    // to 40 characters.
    EXPECT_EQ(r2->qrmDadosDav.Lines[0], rtl::Format("Cliente: %-40.40s", "BALCÃO"));
    EXPECT_EQ(r2->qrmDadosDav.Lines[1].substr(0, 5), "DAV: ");
    r2->FinalizarTransacaoRO();
}

TEST_F(FormularioRomaneio, A5ListThroughPdfText) {
    const int id = PedidoPadrao();
    auto r = Montar(true, id);
    const std::string texto = TextoDoPdf(*r);
    r->FinalizarTransacaoRO();
    // The texts come from different parts of the form: title, column heading, signature block,
    // totals, end mark and, with REF5, the data of product 1.
    for (const char* esperado : {"ROMANEIO DE SEPARAÇÃO DE MERCADORIAS", "Localiz.", "Dt/Hr Ini Sep:", "Ass. Conf",
                                 "Qtde itens: 6", "******* FIM *******", "REF5"}) {
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    }
    // The stock columns belong to personalisation 33 of the full page.
    EXPECT_EQ(texto.find("Qt Ant"), std::string::npos);
}

// Every column of the list, its title and its data, stands inside the frame
// on every form (the last one, "PL UN", ran past it), and its title prints
// whole: the page model's text is the title and the PDF's text holds it.
TEST_F(FormularioRomaneio, EveryColumnPrintsWholeInsideTheFrame) {
    const int id = PedidoPadrao();
    struct TCaso {
        const char* nome;
        bool a5;
        int personalizacao;
    };
    // The personalised case has to stay last: Definir is called only for a number other than 0, so
    // the 33 it sets would still apply to a case after it.
    for (const TCaso& c : {TCaso{"full page", false, 0}, TCaso{"A5", true, 0}, TCaso{"full page 33", false, 33}}) {
        SCOPED_TRACE(c.nome);
        if (c.personalizacao) Definir(0, false, 0, c.personalizacao);
        auto r = Montar(c.a5, id);
        auto m = r->Prepare();
        // The right edge of the frame in pixels: the paper's width less the right margin,
        // converted from the report's unit.
        const double direita = m->Paper.WidthPx() - r->UnitToPx(r->Page.RightMargin);
        int titulos = 0;
        for (const char* banda : {"ColumnHeaderBand1", "qrbDetail"})
            for (const auto* i : m->ItemsOf(1, banda)) {
                // Drawings without a control name belong to the frame and the shading, not to a
                // column.
                if (i->Control.empty()) continue;
                // Half a pixel is allowed for rounding.
                EXPECT_LE(i->X + i->W, direita + 0.5) << banda << " " << i->Control;
                // Data cells are checked against the edge only; the comparison below is for the
                // text of the titles.
                if (i->Kind != report::TDrawKind::Text || std::string(banda) != "ColumnHeaderBand1") continue;
                // The control is looked up by its name so that the drawn text can be compared with
                // its full caption; a title cut to fit would differ.
                const auto* l = dynamic_cast<const report::TQRLabel*>(r->ColumnHeaderBand1.FindControl(i->Control));
                ASSERT_NE(l, nullptr) << i->Control;
                EXPECT_EQ(i->Text, l->Caption) << i->Control;
                ++titulos;
            }
        // Keeps the loop from passing because it found few titles or none.
        EXPECT_GE(titulos, 11);
        EXPECT_EQ(Texto(*m, "ColumnHeaderBand1", "qrlPesoLiqUn"), "PL UN");
        // The page model shows what was meant to be drawn. The PDF text shows that the narrow
        // titles at the right also survive the output.
        const std::string texto = TextoDoPdf(*r);
        for (const char* t : {"PB UN", "PL UN", "PL (Kg)"})
            EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
        r->FinalizarTransacaoRO();
    }
}

}  // namespace
}  // namespace roderad

namespace roderad {
namespace {

// ---------------------------------------------------------------------------
// Dot-matrix list

const std::string kBorda = "+" + std::string(131, '-') + "+";
// Seven columns of 15, 18, 40, 22, 17, 9 and 4 dashes with eight plus signs make 133 characters,
// the same width as kBorda.
const std::string kBordaTabela =
    "+---------------+------------------+----------------------------------------+----------------------+-------------"
    "----+---------+----+";

// Tests of the dot-matrix list. Some read the bytes of MontarTexto directly; others run the whole
// print entry and look at the job, the stamp and the temporary files.
class MatricialRomaneio : public RomaneioTest {
protected:
    // The list's temporary files go to a folder of this test program's own,
    // so other test programs printing at the same time are not counted.
    void SetUp() override {
        // Comes first, so the settings file is placed before TMPDIR is changed.
        RomaneioTest::SetUp();
        const char* antes = std::getenv("TMPDIR");
        // The optional keeps "not set" apart from "set but empty", so TearDown can bring back
        // either state.
        tmpAnterior_ = antes ? std::optional<std::string>(antes) : std::nullopt;
        // Worked out while TMPDIR still has its old value; the folder therefore lies inside the
        // usual one.
        const std::filesystem::path proprio =
            std::filesystem::temp_directory_path() / ("romaneio-teste-" + std::to_string(::getpid()));
        // SetUp runs for each test with the same process number, and an existing folder is no
        // error for this call.
        std::filesystem::create_directories(proprio);
        ::setenv("TMPDIR", proprio.c_str(), 1);
    }
    void TearDown() override {
        if (tmpAnterior_)
            ::setenv("TMPDIR", tmpAnterior_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        // TMPDIR is back before the base class removes its settings file, the reverse of the order
        // in SetUp.
        RomaneioTest::TearDown();
    }
    std::optional<std::string> tmpAnterior_;
    // Splits at \r\n and keeps what follows the last break, even when it is empty: "a\r\n" gives
    // "a" and "".
    static std::vector<std::string> Linhas(const std::string& bytes) {
        std::vector<std::string> r;
        std::size_t pos = 0;
        for (;;) {
            const std::size_t p = bytes.find("\r\n", pos);
            if (p == std::string::npos) {
                r.push_back(bytes.substr(pos));
                return r;
            }
            r.push_back(bytes.substr(pos, p - pos));
            pos = p + 2;
        }
    }
    // Orders one unit each of products 1 to itens. Without a customer id the list leaves out its
    // customer lines, which changes how many items fit on a page.
    static int PedidoGrande(int itens, bool comCliente) {
        brevanto::teste::TPedidoTeste p;
        p.reservar = false;
        for (int i = 1; i <= itens; ++i) p.itens.push_back({Produto(i), 1, 10});
        const int id = CriarPedido(p);
        if (!comCliente) ExecutarFora("update roderad set cliente_id = null where id = " + std::to_string(id));
        return id;
    }
    // Counts the files the printing leaves in the folder TMPDIR names. The fixture's settings file
    // has the same prefix, so .ini files are passed over.
    static int ContarTemporarios() {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
            if (e.path().filename().string().rfind("romaneio_", 0) == 0 && e.path().extension() != ".ini") ++n;
        return n;
    }
};

TEST_F(MatricialRomaneio, TextOfASmallListByteForByte) {
    const int id = PedidoPadrao();
    TRomaneioSeparacaoMatricial m(Ambiente(), id, true, false, "B", 0);
    const std::string bytes = m.MontarTexto();
    ASSERT_GE(bytes.size(), 3u);
    // The list ends with a form feed and two more bytes. They are taken off before the split so
    // that they do not stick to the last line.
    EXPECT_EQ(bytes.substr(bytes.size() - 3), std::string("\x0C\x1B\x12"));
    const auto l = Linhas(bytes.substr(0, bytes.size() - 3));
    ASSERT_EQ(l.size(), 19u);  // 10 header lines, 6 items, border, total, the final piece
    EXPECT_EQ(l[0], kBorda);
    // The blanks fill the line to 133 columns: 2 for the frame, 7 for the name, 99 blanks and 25
    // for the date with the closing frame.
    EXPECT_EQ(l[1], "| " + std::string("LOJA UM") + std::string(99, ' ') + " DATA  : 10/03/25 09:15 |");
    EXPECT_EQ(l[2], "| RUA DAS FLORES" + std::string(92, ' ') + " PAGINA:          00001 |");
    EXPECT_EQ(l[3], "| RELACAO DE MERCADORIAS PARA SEPARACAO" + std::string(42, ' ') + " " + std::string(7, ' ') +
                        "Tipo de Entrega: Balcao (Entrega imediata) |");
    EXPECT_EQ(l[4], kBorda);
    EXPECT_EQ(l[5],
              "| CLIENTE: 00001-CLIENTE 1" + std::string(48, ' ') + " FONE: 8533221100" + std::string(40, ' ') + " |");
    EXPECT_EQ(l[6], rtl::Format("| DAV: %.10d Data: 05/03/2024 14:07 Vendedor: 005-MARIA VENDEDORA", id) +
                        std::string(61, ' ') + " |");
    EXPECT_EQ(l[7], kBordaTabela);
    EXPECT_EQ(l[8],
              "| CODIGO        | REFERENCIA       | DESCRICAO                              | LOCALIZACAO          | "
              "MARCA           | QTDE    | UN |");
    EXPECT_EQ(l[9], kBordaTabela);
    // The quantity is set to the right of its column, the other cells to the left.
    EXPECT_EQ(l[10],
              "| P0001         | REF5             | PRODUTO P0001                          | E-03                 | "
              "MARCA1          |       2 | UN |");
    // The sixth item is product 8, which has no reference, so that cell is blank.
    EXPECT_EQ(l[15].substr(0, 18), "| P0008         | ");
    EXPECT_EQ(l[16], kBordaTabela);
    // The total counts the lines; the same order holds 13 units.
    EXPECT_EQ(l[17], "QTDE ITEMS:  6");
    EXPECT_EQ(l[18], "");
    for (std::size_t i = 0; i <= 16; ++i) EXPECT_EQ(l[i].size(), 133u) << i;
}

TEST_F(MatricialRomaneio, PageBreakCountsTheCustomerLines) {
    // With the customer lines in the header, the first page holds one item less.
    const struct {
        const char* nome;
        bool cliente;
        std::size_t primeiraPagina;
    } casos[] = {{"com cliente", true, 47}, {"sem cliente", false, 48}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Fifty items exceed both page limits, leaving 3 or 2 for the second page.
        const int id = PedidoGrande(50, c.cliente);
        TRomaneioSeparacaoMatricial m(Ambiente(), id, true, false, "B", 0);
        const std::string bytes = m.MontarTexto();
        const std::size_t ff = bytes.find('\x0C');
        ASSERT_NE(ff, std::string::npos);
        const auto pagina1 = Linhas(bytes.substr(0, ff));
        std::size_t itens = 0;
        // Item rows start with a product code such as P0001; headings and borders do not match.
        for (const auto& s : pagina1)
            if (s.rfind("| P0", 0) == 0) ++itens;
        EXPECT_EQ(itens, c.primeiraPagina);
        // The page text ends with \r\n before the form feed, so the last piece is empty and the
        // closing border is the one before it.
        EXPECT_EQ(pagina1[pagina1.size() - 2], kBordaTabela);
        EXPECT_EQ(bytes.find("CLIENTE:") != std::string::npos, c.cliente);
        EXPECT_EQ(bytes.find("| DAV: ") != std::string::npos, c.cliente);
        // The second page starts with a new header numbered 2.
        const std::string resto = bytes.substr(ff + 3);
        EXPECT_EQ(resto.substr(0, 133), kBorda);
        EXPECT_NE(resto.find("PAGINA:          00002 |"), std::string::npos);
        // The total covers both pages and is printed only after the last item.
        EXPECT_NE(resto.find("QTDE ITEMS:  50\r\n\x0C\x1B\x12"), std::string::npos);
    }
}

TEST_F(MatricialRomaneio, TextIsWindows1252AndAnEmptyListStillPrintsItsEnd) {
    const int id = PedidoPadrao();
    ExecutarFora("update roderad set nomecliente = 'JOÃO AÇÚCAR' where id = " + std::to_string(id));
    TRomaneioSeparacaoMatricial m(Ambiente(), id, true, false, "B", 0);
    const std::string bytes = m.MontarTexto();
    // The string is split after \xDA because the letters C and A are hexadecimal digits and would
    // be read as part of the escape.
    EXPECT_NE(bytes.find("JO\xC3O A\xC7\xDA"
                         "CAR"),
              std::string::npos);
    // C3 83 would be the same letter in UTF-8, where Windows-1252 needs the single byte C3.
    EXPECT_EQ(bytes.find("\xC3\x83"), std::string::npos);

    // Nothing since a later time: border, the zero total and the ending.
    CarimbarRomaneio(Banco(), id, kAgora);
    // The items were entered before the stamp just made, so the partial query returns no row.
    TRomaneioSeparacaoMatricial parcial(Ambiente(), id, false, false, "B", 0);
    // The comparison is on the whole text: with no item there is no header either.
    EXPECT_EQ(parcial.MontarTexto(), kBordaTabela + "\r\nQTDE ITEMS:  0\r\n\x0C\x1B\x12");
}

TEST_F(MatricialRomaneio, SetUpSequences) {
    using test::H;
    // The last byte of the longer sequence, 42 in hexadecimal, is the 66 given as the third
    // argument. With 0 in the second call the bytes 1B 43 and the length are left out.
    EXPECT_EQ(TRomaneioSeparacaoMatricial::SequenciaInicializacao(false, true, 66, true),
              H("1B 40 1B 78 00 1B 32 1B 4F 1B 50 0F 1B 43 42"));
    EXPECT_EQ(TRomaneioSeparacaoMatricial::SequenciaInicializacao(true, false, 0, false),
              H("1B 40 1B 30 1B 4F 1B 50 12"));
}

TEST_F(MatricialRomaneio, PrintedListIsOneRawJobOnThePickingListPrinter) {
    Definir(1, false, 0, 0);
    const int id = PedidoPadrao();
    testsupport::FakeCupsQueue fila;
    brevanto::LocalConfig().ImpressoraRomaneioSepConfig().SetNomeImpPadrao(fila.Name());
    // Taken before printing, so the comparison afterwards shows whether the list removed its own
    // file.
    const int temporarios = ContarTemporarios();
    // Built with the same settings and the same fixed clock as the print below, so its text has to
    // be the middle of the job byte for byte.
    TRomaneioSeparacaoMatricial espelho(Ambiente(), id, true, false, "B", 0);
    const std::string texto = espelho.MontarTexto();
    ImprimirRomaneioSeparacao(Ambiente(), id, true);
    const auto job = fila.NextJob();
    ASSERT_TRUE(job.has_value());
    // Set-up bytes, text and closing bytes arrive together as one job.
    EXPECT_EQ(*job, test::H("1B 40 1B 78 00 1B 32 1B 4F 1B 50 0F 1B 43 42") + texto + test::H("1B 50 12"));
    EXPECT_TRUE(rtl::SameDateTime(Carimbo(id).AsDateTime(), kAgora));
    EXPECT_EQ(ContarTemporarios(), temporarios);
}

// Printers other stations remove while this one prints: each reading of the
// list has lost its first name. The jobs are recorded by printer.
class ListaQueEncolhe : public devices::IPrinterSystem {
public:
    // The wanted printer stands last. Its index falls from 3 to 2 to 1 as the names before it go,
    // so an index kept from an earlier reading would point to another printer or past the end.
    std::vector<std::string> nomes{"OUTRA-1", "OUTRA-2", "OUTRA-3", "ROMANEIO"};
    // A list, because each job keeps a pointer to its string here and list elements stay where
    // they are when others are added.
    std::list<std::pair<std::string, std::string>> trabalhos;
    std::vector<std::string> PrinterNames() override {
        std::vector<std::string> agora = nomes;
        // The copy is made first, so each caller sees the list as it was before this removal. The
        // last name is kept.
        if (nomes.size() > 1) nomes.erase(nomes.begin());
        return agora;
    }
    // Not the wanted printer, so a fall back to the default would show in the record.
    std::string DefaultPrinter() override { return "OUTRA-3"; }
    std::unique_ptr<devices::IRawPrintJob> StartRawJob(const std::string& p, const std::string&) override {
        // Writes straight into the record of its printer; finishing or cancelling leaves the bytes
        // as they are.
        struct Job : devices::IRawPrintJob {
            std::string* bytes;
            explicit Job(std::string* b) : bytes(b) {}
            void Write(std::string_view b) override { bytes->append(b); }
            void Finish() override {}
            void Cancel() noexcept override {}
        };
        trabalhos.emplace_back(p, std::string());
        return std::make_unique<Job>(&trabalhos.back().second);
    }
};

TEST_F(MatricialRomaneio, AListChangingWhileTheListPrintsStillReachesThePickingListPrinter) {
    Definir(1, false, 0, 0);
    const int id = PedidoPadrao();
    auto sistema = std::make_shared<ListaQueEncolhe>();
    auto anterior = devices::SetPrinterSystem(sistema);
    brevanto::LocalConfig().ImpressoraRomaneioSepConfig().SetNomeImpPadrao("ROMANEIO");
    // The printer system is global, so it is put back before a failure travels on as well as after
    // a print that went through.
    try {
        ImprimirRomaneioSeparacao(Ambiente(), id, true);
    } catch (...) {
        devices::SetPrinterSystem(anterior);
        throw;
    }
    devices::SetPrinterSystem(anterior);
    // A single job: the text was neither split nor sent to a second printer.
    ASSERT_EQ(sistema->trabalhos.size(), 1u);
    EXPECT_EQ(sistema->trabalhos.front().first, "ROMANEIO");
    EXPECT_FALSE(sistema->trabalhos.front().second.empty());
    EXPECT_TRUE(rtl::SameDateTime(Carimbo(id).AsDateTime(), kAgora));
}

TEST_F(MatricialRomaneio, PreviewShowsTheViewerSendsNothingAndRemovesTheFile) {
    Definir(1, false, 0, 0);
    const int id = PedidoPadrao();
    brevanto::LocalConfig().WriteBool("Miscelaneas.visualizar_romaneio_separacao", true);
    testsupport::FakeCupsQueue fila;
    brevanto::LocalConfig().ImpressoraRomaneioSepConfig().SetNomeImpPadrao(fila.Name());
    const int temporarios = ContarTemporarios();
    std::string visto;
    ui::test::ScriptedDialogs dialogs;
    // Runs while the viewer is open. The text is copied and the file counted here, because both
    // are gone once the dialog closes.
    dialogs.ExpectDialog("frmDlgVisualizaRelatorio", [&](QDialog& d) {
        auto* memo = d.findChild<QPlainTextEdit*>("Memo1");
        ASSERT_NE(memo, nullptr);
        visto = memo->toPlainText().toStdString();
        // One file more than before: the viewer works on a temporary file, which the count after
        // the print expects to be removed.
        EXPECT_EQ(ContarTemporarios(), temporarios + 1);
        d.done(ui::mrOk);
    });
    ImprimirRomaneioSeparacao(Ambiente(), id, true);
    EXPECT_NE(visto.find("RELACAO DE MERCADORIAS PARA SEPARACAO"), std::string::npos);
    EXPECT_EQ(ContarTemporarios(), temporarios);
    // Waits a second and a half for a job that should not come.
    EXPECT_FALSE(fila.NextJob(std::chrono::milliseconds(1500)).has_value());
    // A list shown in the viewer counts as printed for the stamp.
    EXPECT_FALSE(Carimbo(id).IsNull());
}

TEST_F(MatricialRomaneio, PrinterFailureLeavesNoStampAndNoFile) {
    Definir(1, false, 0, 0);
    const int id = PedidoPadrao();
    testsupport::FakeCupsQueue fila;
    // The queue refuses the job, so the failure comes from the printer after the text has been
    // built.
    fila.Reject();
    brevanto::LocalConfig().ImpressoraRomaneioSepConfig().SetNomeImpPadrao(fila.Name());
    const int temporarios = ContarTemporarios();
    EXPECT_THROW(ImprimirRomaneioSeparacao(Ambiente(), id, true), devices::EPrinter);
    // The stamp may follow only a print that succeeded; otherwise the next partial list would
    // leave out goods nobody has picked.
    EXPECT_TRUE(Carimbo(id).IsNull());
    EXPECT_EQ(ContarTemporarios(), temporarios);
    // The global printer has to leave its printing state, or the next print would find it busy.
    EXPECT_FALSE(devices::Printer().Printing());
}

// ---------------------------------------------------------------------------
// Thermal-roll list

class BobinaRomaneio : public RomaneioTest {
protected:
    // Unlike the dot-matrix version, this one adds no empty piece after the last break. It needs a
    // text whose last line also ends with \r\n.
    static std::vector<std::string> Linhas(const std::string& texto) {
        std::vector<std::string> r;
        std::size_t pos = 0;
        while (pos < texto.size()) {
            const std::size_t p = texto.find("\r\n", pos);
            r.push_back(texto.substr(pos, p - pos));
            pos = p + 2;
        }
        return r;
    }
    // Compares whole lines, so tags and padding have to match as well.
    static bool Tem(const std::vector<std::string>& l, const std::string& s) {
        return std::find(l.begin(), l.end(), s) != l.end();
    }
};

TEST_F(BobinaRomaneio, TextOfTheList) {
    const int id = PedidoPadrao();
    TRomaneioSeparacaoBobinaTermica m(Ambiente(), id, true, false, "B", 0);
    const auto l = Linhas(m.MontarTexto());
    const std::string tracos(56, '-');
    // The padding is part of the text: the customer's name is filled to 40 characters (9 + 31
    // blanks) and the seller's to 30 (15 + 15).
    const std::vector<std::string> inicio = {
        "<e><fa><n><ac>LOJA UM<fb><ae>",
        "<e><ac>LOJA FANTASIA",
        "<e><ac>RUA DAS FLORES, 120",
        "<e><ac>CENTRO, FORTALEZA-CE",
        "<e><ac>CNPJ: 12.345.678/0001-95 IE: 061234567",
        "<e><ae>" + tracos + "<fb>",
        "<e><ac><n>MERCADORIAS PARA SEPARACAO<fb><c>",
        "<e><ac><n>Tipo de Entrega: Balcao (Entrega imediata)<fb>",
        "<e><ae>" + tracos,
        "<e><ae>Data/Hora: 10/03/2025 09:15:30",
        "<e><ae>Cliente  : 00001-CLIENTE 1" + std::string(31, ' '),
        "<e><ae>Fone     : 8533221100",
        rtl::Format("<e><ae>DAV/PV   : %.10d - 05/03/2024 14:07", id),
        "<e><ae>Vendedor : 005-MARIA VENDEDORA" + std::string(15, ' '),
        "<ae>" + tracos,
        "<e><ae>* | COD | REF | MARCA | LOCAL | DESC          | QTD | UN",
        "<ae>" + tracos,
        "<e><ae>001 | P0001 | REF5 | MARCA1 ",
        "<e><ae>  E-03 | PRODUTO P0001" + std::string(28, ' ') + " 2  UN",
    };
    // Stops the test before the loop can read past the end of a shorter list.
    ASSERT_GE(l.size(), inicio.size());
    for (std::size_t i = 0; i < inicio.size(); ++i) EXPECT_EQ(l[i], inicio[i]) << i;
    // The item without brand, reference or location; its line number is its item_id.
    EXPECT_TRUE(Tem(l, "<e><ae>009 | P0008 |      |        "));
    EXPECT_TRUE(Tem(l, "<e><ae>Qtde Itens  : 6"));
    // The units of the six goods: 2 + 1 + 3 + 1 + 4 + 2.
    EXPECT_TRUE(Tem(l, "<e><ae>Qtde Volumes: 13"));
    // Products 1 to 5 make 11 units of 1,75 kg, which is 19,25; product 8 adds nothing.
    EXPECT_TRUE(Tem(l, "<e><ae>Peso Bruto  : 19,25 Kg"));
    EXPECT_TRUE(Tem(l, "<e><ac>Assinatura do conferente"));
    // The receiving code belongs to the goods check of the WMS, which is not switched on here.
    EXPECT_FALSE(Tem(l, "<ae><fa><n>   CODIGO DE RECEBIMENTO DAS MERCADORIAS<fb><c>"));
    // The feed: five empty lines, then the cut mode; the cutter is on by default.
    ASSERT_GE(l.size(), 7u);
    const std::vector<std::string> fim(l.end() - 7, l.end());
    EXPECT_EQ(fim, (std::vector<std::string>{"", "", "", "", "", "<set gui=\"f\">", "<gui>"}));
}

TEST_F(BobinaRomaneio, LongDescriptionAndFractionalQuantityGoToTheirOwnLines) {
    brevanto::teste::TPedidoTeste p;
    p.reservar = false;
    p.itens = {{Produto(9), 2.5, 10}};
    const int id = CriarPedido(p);
    ExecutarFora(
        "update produtos set adescricao = 'PARAFUSO SEXTAVADO ZINCADO ACO INOX COM PORCA', alocalizacao = "
        "'CORREDOR 12 PRATELEIRA' where acodproduto = '" +
        Produto(9) + "'");
    TRomaneioSeparacaoBobinaTermica m(Ambiente(), id, true, false, "B", 0);
    // The location takes 22 of the 56 columns, and the two leading blanks with " | " take 5. The
    // description is cut after the 29 that remain, in the middle of "ACO".
    const auto l = Linhas(m.MontarTexto());
    // W = 56 - 22 - 5 = 29 characters of the description.
    EXPECT_TRUE(Tem(l, "<e><ae>  CORREDOR 12 PRATELEIRA | PARAFUSO SEXTAVADO ZINCADO AC"));
    // The description has used up its line, so quantity and unit move to the next one and keep
    // their columns there.
    EXPECT_TRUE(Tem(l, "<e><ae>  " + std::string(41, ' ') + "      2,5    "));
    // The fraction is printed only when there is one; the whole total of the standard order reads
    // 13.
    EXPECT_TRUE(Tem(l, "<e><ae>Qtde Volumes: 2,5"));
}

// Names and product texts that hold tag markup print as their text: the
// bytes are those of the list with harmless texts of the same lengths.
TEST_F(BobinaRomaneio, MarkupInTheDataPrintsAsText) {
    QTemporaryDir dir(QDir::tempPath() + "/bmpXXXXXX");
    // A real picture at the path named in the description: if the tag were obeyed, its image data
    // would show in the bytes.
    QImage figura(8, 8, QImage::Format_RGB32);
    figura.fill(Qt::black);
    const std::string bmp = dir.filePath("f.bmp").toStdString();
    ASSERT_TRUE(figura.save(QString::fromStdString(bmp), "BMP"));
    brevanto::teste::TPedidoTeste p;
    p.reservar = false;
    p.itens = {{Produto(41), 1, 10}};
    const int id = CriarPedido(p);
    struct Campo {
        std::string coluna;
        std::string dado;
        std::string inocente;
    };
    // Both texts of a pair have the same length, so padding and cutting come out alike. The 9
    // added to the path stands for the characters of "<im>" and "</im>".
    const std::vector<Campo> campos = {
        {"nomecliente", "<gui>JOSE<n>", "QQQQQQQQQQQQ"},
        {"adescricao", "<im>" + bmp + "</im>", std::string(rtl::Utf8Length(bmp) + 9, 'Y')},
        {"marca", "<qrcode>X</qrcode>", "JJJJJJJJJJJJJJJJJJ"},
        {"alocalizacao", "<c>", "XXX"},
        {"areferencia", "</n>", "VVVV"},
        {"aunidade", "<", "Z"},
    };
    // Writes one set of texts to the same order and product, builds the list and returns the bytes
    // it produces on a device in memory.
    auto bytes = [&](bool hostil) {
        for (const Campo& c : campos) {
            const std::string valor = "'" + (hostil ? c.dado : c.inocente) + "'";
            // The customer's name is kept on the order, the other texts on the product.
            if (c.coluna == "nomecliente")
                ExecutarFora("update roderad set nomecliente = " + valor + " where id = " + std::to_string(id));
            else
                ExecutarFora("update produtos set " + c.coluna + " = " + valor + " where acodproduto = '" +
                             Produto(41) + "'");
        }
        TRomaneioSeparacaoBobinaTermica m(Ambiente(), id, true, false, "B", 0);
        const std::string texto = m.MontarTexto();
        auto dispositivo = std::make_shared<test::TMemoryPrintingDevice>();
        dispositivo->Open();
        CriarPosPrinter(1, dispositivo)->ImprimirTexto(texto);
        return dispositivo->bytes;
    };
    std::string hostil = bytes(true);
    const std::string inocente = bytes(false);
    // The single "<" has to come last: the other texts contain it, and replacing it earlier would
    // keep them from being found.
    for (const Campo& c : campos) {
        SCOPED_TRACE(c.dado);
        // The markup has to arrive letter for letter. A tag taken as a command would be missing
        // here.
        ASSERT_NE(hostil.find(c.dado), std::string::npos);
        // Once the texts are exchanged, only the bytes around them can still differ.
        hostil = rtl::StringReplace(hostil, c.dado, c.inocente);
    }
    // In hexadecimal a difference in control bytes can be read in the failure message.
    EXPECT_EQ(test::Hex(hostil), test::Hex(inocente));
}

TEST_F(BobinaRomaneio, PersonalisationThirtyLeavesOutBrandTotalsAndSignatures) {
    Definir(3, false, 0, 30);
    brevanto::teste::TPedidoTeste p;
    p.reservar = false;
    p.itens = {{Produto(1), 1, 10}};
    const int id = CriarPedido(p);
    // The customer and phone lines are missing because of this change, not because of the
    // personalisation.
    ExecutarFora("update roderad set cliente_id = null where id = " + std::to_string(id));
    TRomaneioSeparacaoBobinaTermica m(Ambiente(), id, true, false, "B", 0);
    EXPECT_FALSE(m.Configuracao().GetBoolean("modelo.imprimir_marca"));
    const auto l = Linhas(m.MontarTexto());
    // The room of the brand column goes to the description, whose heading is now written out.
    EXPECT_TRUE(Tem(l, "<e><ae>* | COD | REF | LOCAL | DESCRICAO             | QTD | UN"));
    EXPECT_TRUE(Tem(l, "<e><ae>001 | P0001 | REF5 | " + std::string(7, ' ')));
    for (const auto& s : l) {
        EXPECT_EQ(s.find("Qtde Volumes"), std::string::npos);
        EXPECT_EQ(s.find("Assinatura"), std::string::npos);
        EXPECT_EQ(s.find("Cliente  :"), std::string::npos);
        EXPECT_EQ(s.find("Fone     :"), std::string::npos);
    }
}

TEST_F(BobinaRomaneio, CopiesEmptyListAndSettingsBundle) {
    const int id = PedidoPadrao();
    auto& cfg = brevanto::LocalConfig().ImpressoraRomaneioSepConfig();
    // The numbers and names set here have to reach the settings bundle as SERIAL, COM3 and
    // BEMATECH, which the loop checks.
    cfg.SetTipoComunicacao(0);
    cfg.SetPorta("COM3");
    cfg.SetModelo(2);
    // Zero and negative counts still give one copy.
    const struct {
        int vias;
        int impressas;
    } casos[] = {{3, 3}, {1, 1}, {0, 1}, {-2, 1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.vias);
        cfg.SetQtdeVias(c.vias);
        // Built anew in each round, so that it works with the number of copies just set.
        TRomaneioSeparacaoBobinaTermica m(Ambiente(), id, true, false, "B", 0);
        EXPECT_EQ(m.Configuracao().GetString("device.type"), "SERIAL");
        EXPECT_EQ(m.Configuracao().GetString("device.serial.port"), "COM3");
        EXPECT_EQ(m.Configuracao().GetString("printer.escpos.model"), "BEMATECH");
        int impressas = 0;
        // Takes the place of the output, so no device is opened. Imprimir calls it once for each
        // copy.
        m.ImprimirCopia = [&](core::IConfiguration&, const std::string& texto) {
            ++impressas;
            EXPECT_NE(texto.find("MERCADORIAS PARA SEPARACAO"), std::string::npos);
        };
        m.Imprimir();
        EXPECT_EQ(impressas, c.impressas);
    }
    CarimbarRomaneio(Banco(), id, kAgora);
    TRomaneioSeparacaoBobinaTermica vazio(Ambiente(), id, false, false, "B", 0);
    // The error has to come before the first copy. The other models treat an empty list
    // differently: the full page warns and aborts, and the dot-matrix text prints a zero total.
    vazio.ImprimirCopia = [](core::IConfiguration&, const std::string&) { FAIL() << "impressa"; };
    try {
        vazio.Imprimir();
        FAIL() << "sem erro";
    } catch (const core::ERecNotFoundError& e) {
        EXPECT_STREQ(e.what(), "Nenhum registro localizado para impressão");
    }
}

TEST_F(BobinaRomaneio, PrintsOnAFileDeviceInWindows1252) {
    Definir(3, false, 0, 0);
    const int id = PedidoPadrao();
    ExecutarFora("update roderad set nomecliente = 'JOÃO' where id = " + std::to_string(id));
    TAmbienteRomaneioSeparacao ambiente = Ambiente();
    // No waiting is needed for a file, so the three pauses are set to zero.
    ambiente.dispositivo.esperas = {0, 0, 0};
    const std::string arquivo =
        (std::filesystem::temp_directory_path() / ("romaneio_bobina_" + std::to_string(::getpid()) + ".prn")).string();
    // The copies are appended, so a file left from an earlier run would add to the count below.
    std::filesystem::remove(arquivo);
    auto& cfg = brevanto::LocalConfig().ImpressoraRomaneioSepConfig();
    cfg.SetTipoComunicacao(2);
    cfg.SetModelo(1);
    cfg.SetQtdeVias(2);
    TRomaneioSeparacaoBobinaTermica m(ambiente, id, true, false, "B", 0);
    // Set on the model's own bundle after it was built and before Imprimir uses it.
    m.Configuracao().SetString("device.file.filename", arquivo);
    m.Imprimir();
    const std::string bytes = rtl::ReadFileBytes(arquivo);
    std::filesystem::remove(arquivo);
    EXPECT_NE(bytes.find("JO\xC3O"), std::string::npos);
    // Two copies, each a job of its own appended to the file.
    std::size_t n = 0;
    // The search goes on one position after each find, so both headings are counted.
    for (std::size_t p = bytes.find("MERCADORIAS PARA SEPARACAO"); p != std::string::npos;
         p = bytes.find("MERCADORIAS PARA SEPARACAO", p + 1))
        ++n;
    EXPECT_EQ(n, 2u);
    // No tag is left in the output: each one was turned into printer bytes.
    EXPECT_EQ(bytes.find('<'), std::string::npos);
}

TEST_F(BobinaRomaneio, PrintsOnASerialPortOfAPseudoTerminal) {
    Definir(3, false, 0, 0);
    const int id = PedidoPadrao();
    int master = -1, escravo = -1;
    char nome[256] = {};
    // The slave end plays the serial port and its path is put into nome; what the program writes
    // there is read at the master end.
    ASSERT_EQ(::openpty(&master, &escravo, nome, nullptr, nullptr), 0);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    TAmbienteRomaneioSeparacao ambiente = Ambiente();
    ambiente.dispositivo.esperas = {0, 1000, 0};
    // Maps the port name of the settings to the path of the slave end.
    brevanto::LocalConfig().WriteString("PortasSeriais.COM7", nome);
    auto& cfg = brevanto::LocalConfig().ImpressoraRomaneioSepConfig();
    cfg.SetTipoComunicacao(0);
    cfg.SetPorta("COM7");
    cfg.SetModelo(1);
    std::string lido;
    // Written by the test and read by the reader thread, hence atomic. The text in lido belongs to
    // the thread until join returns.
    std::atomic<bool> fim{false};
    // Reads while the list is being printed, since a terminal holds little data and a writer
    // nobody reads from would have to wait.
    std::thread leitor([&] {
        while (!fim) {
            pollfd p{master, POLLIN, 0};
            // The poll gives up after 100 ms, so the thread notices fim even when nothing arrives.
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[4096];
            const ssize_t r = ::read(master, buf, sizeof buf);
            if (r > 0) lido.append(buf, static_cast<std::size_t>(r));
        }
    });
    TRomaneioSeparacaoBobinaTermica m(ambiente, id, true, false, "B", 0);
    EXPECT_NO_THROW(m.Imprimir());
    ::usleep(300000);
    fim = true;
    // After the join only this thread uses the master end and lido, so the rest can be read
    // without a lock.
    leitor.join();
    // Whatever the reader had not taken yet when it stopped (a busy machine).
    for (char buf[4096];;) {
        const ssize_t r = ::read(master, buf, sizeof buf);
        // The master end does not block, so an empty line ends the loop instead of holding it. The
        // slave end is still open here and is closed only afterwards.
        if (r <= 0) break;
        lido.append(buf, static_cast<std::size_t>(r));
    }
    ::close(master);
    ::close(escravo);
    EXPECT_EQ(lido.substr(0, 2), test::H("1B 40"));
    // One text from the top and one from the bottom of the list show that the transfer was not cut
    // short.
    EXPECT_NE(lido.find("MERCADORIAS PARA SEPARACAO"), std::string::npos);
    EXPECT_NE(lido.find("Assinatura do conferente"), std::string::npos);
}

TEST_F(BobinaRomaneio, ReceivingCodeByOrderTypeWhenTheWmsChecksGoods) {
    // Definir does not touch these two columns, so they are set first and enter Config through the
    // reload that follows.
    ExecutarFora("update tabparam set tem_integracao_wms = 'T', tem_conferencia_mercadorias_wms = 'T'");
    Definir(3, false, 0, 0);
    // Without the check switched on in Config the code is not printed and the cases below would
    // mean nothing.
    ASSERT_TRUE(Config->UsaConferenciaWms());
    const int id = PedidoPadrao();
    // The prefix in the barcode and the one in the printed text differ for type "R": SOS against
    // OS. Type "O" has neither.
    const struct {
        const char* tipo;
        const char* barras;
        const char* texto;
    } casos[] = {{"V", "DAV", "DAV"}, {"P", "PV", "PV"}, {"T", "DAT", "DAT"}, {"R", "SOS", "OS"}, {"O", "", ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        ExecutarFora(std::string("update roderad set tipo = '") + c.tipo + "' where id = " + std::to_string(id));
        TRomaneioSeparacaoBobinaTermica m(Ambiente(), id, true, false, "B", 0);
        const auto l = Linhas(m.MontarTexto());
        EXPECT_TRUE(Tem(l, "<ae><fa><n>   CODIGO DE RECEBIMENTO DAS MERCADORIAS<fb><c>"));
        // The prefix and the order number filled to ten digits: order 12 of type "V" gives
        // DAV0000000012.
        const std::string codigo =
            rtl::Format("<ac><code128 cs=\"A\" h=70>%s%.10d</code128>", std::string(c.barras), id);
        // The line has to be there exactly when the type has a prefix. For "O" the heading is
        // printed but no code follows it.
        EXPECT_EQ(Tem(l, codigo), *c.barras != 0);
        EXPECT_EQ(Tem(l, rtl::Format("<ac><fa><n>%s%.10d<c>", std::string(c.texto), id)), *c.texto != 0);
    }
    // Put back by hand, because the next Definir would leave the two columns on and the receiving
    // code would appear in other lists.
    ExecutarFora("update tabparam set tem_integracao_wms = 'F', tem_conferencia_mercadorias_wms = 'F'");
}

}  // namespace
}  // namespace roderad
