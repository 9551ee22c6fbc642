/*
 * Checks the text and the printer bytes that the thermal-roll order models produce. A test fills
 * an order in memory, hands the model a pointer to it and compares what MontarTexto returns, cut
 * into lines by Linhas, with the expected lines. Where the bytes themselves matter, TModeloArquivo
 * sends the printer's output to a file that is read back after Imprimir. The fixture freezes the
 * clock, because the printed date and time come from it, and lets it go again in TearDown. An
 * order must outlive the model that points to it, and a test that replaces shared settings has to
 * put them back.
 */
#include "roderad/documentos/uModelosBobinaTermica.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "PedidoDocumentoTeste.h"
#include "brevanto/uConfig.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "roderad/impressoras/uPosPrinterModelos.h"
#include "roderad/impressoras/uPrintingDevice.h"
#include "rtl/CodePage.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"
#include "support/roderad/ContextoTeste.h"
#include "support/roderad/PosPrinterTestSupport.h"
#include "support/ui/QtTestApp.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

namespace roderad {
namespace {

using test::TPedidoMemoria;

// The program's surroundings with the device waits set short.
TAmbienteImpressaoPedido AmbienteCurto() {
    TAmbienteImpressaoPedido a = TAmbienteImpressaoPedido::Padrao(teste::ContextoDoTeste());
    a.esperas = {0, 300, 0};
    return a;
}

// A thermal DAV whose printer is a file (and whose copy count the test sets).
class TModeloArquivo : public TModeloDAVBobinaTermica {
public:
    // The order goes to the base model as a plain pointer and is read when the text is made, so it
    // has to live at least as long as the model.
    TModeloArquivo(IPedido* p, std::string arquivo, int vias)
        : TModeloDAVBobinaTermica(p, AmbienteCurto()), arquivo_(std::move(arquivo)), vias_(vias) {}
    // Starts from the settings the base model would use and overrides the keys for the device, its
    // file, the printer model and the number of copies. Imprimir gets its settings through this
    // override, so the bytes land in arquivo_ and no printer has to be attached.
    std::shared_ptr<core::IConfiguration> ObterConfiguracao() override {
        auto c = TModeloDAVBobinaTermica::ObterConfiguracao();
        c->SetString("device.type", "FILE");
        c->SetString("device.file.filename", arquivo_);
        c->SetString("printer.escpos.model", "ELGIN");
        c->SetInteger("impressao.qtde_vias", vias_);
        return c;
    }
    using TCustomModeloBobinaTermica::ImprimirDocumento;

private:
    std::string arquivo_;
    int vias_;
};

// Cuts the text at each CR LF. A closing CR LF adds no extra element, so "a\r\n\r\n" gives "a" and
// one empty line; this is why the empty strings at the end of an expected list stand for the lines
// fed. Text after the last CR LF is kept as a last line.
std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> r;
    std::size_t i = 0;
    while (i < texto.size()) {
        const std::size_t f = texto.find("\r\n", i);
        if (f == std::string::npos) {
            r.push_back(texto.substr(i));
            break;
        }
        r.push_back(texto.substr(i, f - i));
        i = f + 2;
    }
    return r;
}

class BobinaTermicaTest : public test::DocumentosTest {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        // The printed "Data/Hora" line is compared to the second, so the time has to stand still:
        // 4 May 2026, 13:07:09.
        rtl::SetClock([] { return rtl::EncodeDateTime(2026, 5, 4, 13, 7, 9, 0); });
    }
    void TearDown() override {
        // An empty function takes the frozen clock away before the base class cleans up, so the
        // fixed time does not leak into later tests.
        rtl::SetClock({});
        DocumentosTest::TearDown();
    }
    // Settings for MontarTexto: the number of lines fed after the document and whether the cutter
    // tag follows them. The defaults give three empty lines and no cut.
    static std::shared_ptr<core::IConfiguration> Config(int avancar = 3, bool guilhotina = false) {
        auto c = core::TConfiguration::Create();
        c->SetInteger("impressao.qtde_linhas_avancar", avancar);
        c->SetBoolean("impressao.ativar_guilhotina", guilhotina);
        return c;
    }
};

TEST_F(BobinaTermicaTest, DocumentOfACustomerWithDeliveryAddressLineByLine) {
    TPedidoMemoria p;
    // Customer 7 and delivery address 900 have to be in the test database: the order holds their
    // numbers, while names, documents and address are looked up.
    p.clienteId = 7;
    p.enderecoEntregaId = 900;
    p.observacao = "ENTREGAR PELA MANHA";
    p.Item(1, "1001", "PARAFUSO SEXTAVADO", 3, 2.5).AREFERENCIA = "PS-10";
    // The "C" marks the item as cancelled. It gets no line of its own, yet "Qtde Itens" below
    // still prints 3.
    p.Item(2, "1002", "PORCA CANCELADA", 1, 1, "C");
    auto& i3 = p.Item(3, "1003", "ARRUELA", 1000, 0.1);
    // The unit column is two characters wide, so "UNID" is expected as "UN".
    i3.AUNIDADE = "UNID";
    // The discount comes off the item's total: 1000 x 0,10 = 100,00, less 10,00, prints 90,00.
    i3.VR_DESCONTO = 10;
    TModeloDAVBobinaTermica m(&p, AmbienteCurto());
    const std::string sep = "<ae>" + std::string(56, '-');
    // An item takes two lines of 56 columns: the description line, and a value line with 15 blanks
    // and 41 characters of figures. Item 3 has no reference, so two blanks stand between its code
    // and its description. The totals are the order's own fields and not a sum of the items: the
    // printed items come to 97,50, while the subtotal is 100,00.
    const std::vector<std::string> esperado = {
        "<fa><n><ac>LOJA UM<fb><ae><c>",
        "<ac>LOJA FANTASIA",
        "<ac>RUA DAS FLORES, 120",
        "<ac>CENTRO, FORTALEZA-CE",
        "<ac>CNPJ: 12.345.678/0001-95 IE: 0612345",
        "<ac>FONE: 8533334444",
        "<ae>--------------------------------------------------------<fa>",
        "<ac><n>DAV No.: 0000000123<fb><c>",
        sep,
        "<ae>Data/Hora   : 04/05/2026 13:07:09",
        "<ae>Data Emissão: 10/03/2026",
        "<ae>Vendedor    : ANA",
        "<ae>Forma Pgto. : A VISTA",
        sep,
        "<ac><fa><n>DADOS DO CLIENTE<fb><c>",
        sep,
        "<ae>000007 - EMPRESA CLIENTE LTDA",
        "<ae>CNPJ: 11.222.333/0001-81, IE: 998877",
        // 56 characters with the "<ae>": the UF wraps and the first line is widened to 55.
        "<ae>Endereço: RUA DA ENTREGA, 0, MEIRELES, FORTALEZA,  ",
        "CE",
        "<ae>Fone: 8599990000",
        sep,
        "<ae>* |COD |REF |DESC | QTD |UN | VR UNIT| VR DESC| VR ITEM ",
        sep,
        "001 1001 PS-10 PARAFUSO SEXTAVADO                       ",
        "               <n>   3,000 UN      2,50     0,00       7,50</n>",
        "003 1003  ARRUELA                                       ",
        "               <n>1000,000 UN      0,10    10,00      90,00</n>",
        sep,
        "<ae>Qtde Itens : 3               Sub Total      :     100,00",
        "<ae>Peso Liq.  : 1,250           Valor Desc. It.:       1,50",
        "<ae>Peso Bruto : 1,500           Valor Desc.    :       5,00",
        "<ae>                             Valor Acres.   :       0,00",
        "<ae>                             Valor Frete    :       0,00",
        "<ae>                             Valor IPI      :       0,00",
        "<ae>                                              ----------",
        "<ae>                             Valor Liquido  :      95,00",
        "<ae>                             Valor Entrada  :      10,00",
        sep,
        "<ac><fa><n>OBSERVACOES    <fb><c>",
        sep,
        "<ae>ENTREGAR PELA MANHA",
        "",
        "",
        "",
    };
    const auto linhas = Linhas(m.MontarTexto(*Config()));
    // The sizes are compared first because the loop below indexes linhas by the positions of
    // esperado.
    ASSERT_EQ(linhas.size(), esperado.size()) << m.MontarTexto(*Config());
    for (std::size_t i = 0; i < esperado.size(); ++i) EXPECT_EQ(linhas[i], esperado[i]) << "linha " << i + 1;
}

// The delivery address is read in the database the surroundings give; without
// one the text is refused rather than printed without the address.
TEST_F(BobinaTermicaTest, TheDeliveryAddressIsReadInTheDatabaseTheSurroundingsGive) {
    TPedidoMemoria p;
    p.clienteId = 7;
    p.enderecoEntregaId = 900;
    p.Item(1, "1001", "PARAFUSO SEXTAVADO", 3, 2.5);
    TAmbienteImpressaoPedido semBanco = AmbienteCurto();
    semBanco.database = nullptr;
    // The model is built outside EXPECT_THROW, so the refusal has to come from MontarTexto and not
    // from the constructor.
    TModeloDAVBobinaTermica m(&p, semBanco);
    EXPECT_THROW(m.MontarTexto(*Config()), core::EOperacaoInvalida);
}

// The first line holds the item number and a blank, which leaves 52 of the 56 columns for the
// description; up to three more lines of 56 follow. That makes 52 + 3 x 56 = 220 characters, so
// the 230-character text loses its last ten.
TEST_F(BobinaTermicaTest, DescriptionLengthsDecideTheLines) {
    std::string d220;
    // The letters run through the alphabet, so the neighbouring pieces of the text differ and a
    // piece cut at the wrong place shows up.
    for (int i = 0; i < 220; ++i) d220 += static_cast<char>('A' + i % 26);
    struct Caso {
        const char* nome;
        std::string descricao;
        std::vector<std::string> linhas;
    } casos[] = {
        {"52 caracteres", std::string(52, 'X'), {"001 " + std::string(52, 'X')}},
        {"53 caracteres", std::string(53, 'Y'), {"001 " + std::string(52, 'Y'), "Y" + std::string(55, ' ')}},
        {"220 caracteres",
         d220,
         {"001 " + d220.substr(0, 52), d220.substr(52, 56), d220.substr(108, 56), d220.substr(164, 56)}},
        {"230 caracteres: o resto não sai",
         d220 + "0123456789",
         {"001 " + d220.substr(0, 52), d220.substr(52, 56), d220.substr(108, 56), d220.substr(164, 56)}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TPedidoMemoria p;
        // With this flag neither code nor reference is printed, so the description starts right
        // after "001 ".
        p.flag = "X";
        p.Item(1, "1", c.descricao, 1, 1);
        TModeloDAVBobinaTermica m(&p, AmbienteCurto());
        const auto linhas = Linhas(m.MontarTexto(*Config()));
        std::size_t i = 0;
        while (i < linhas.size() && linhas[i].rfind("<ae>* |DESC", 0) != 0) ++i;
        // The title line is at i, the separator at i + 1, the description from i + 2 and the value
        // line right after it. The check keeps these indexes inside the list, also when the title
        // line was not found.
        ASSERT_LT(i + 2 + c.linhas.size(), linhas.size());
        for (std::size_t k = 0; k < c.linhas.size(); ++k) EXPECT_EQ(linhas[i + 2 + k], c.linhas[k]) << k;
        // The value line begins with 15 blanks and the tag, 18 characters in all. Finding it here
        // shows that the description took no further line.
        EXPECT_EQ(linhas[i + 2 + c.linhas.size()].substr(0, 18), std::string(15, ' ') + "<n>");
    }
}

// Every value an order can hold prints whole on the roll and its lines keep
// the roll's 56 columns: a number wider than its column takes the room from
// the blanks before it (the item line's indent, the blanks before a caption).
TEST_F(BobinaTermicaTest, TheLargestValuesPrintWholeWithinTheRollsColumns) {
    TPedidoMemoria p;
    p.flag = "X";
    // The total is 99.990.000,00. The quantity takes 11 columns instead of 8 and the total 14
    // instead of 11, so the figures grow from 41 to 47 columns and the indent shrinks from 15 to
    // 9.
    p.Item(1, "1", "PARAFUSO", 1000000, 99.99);
    // Here the price grows by 4 columns and the discount by 5, which leaves 6 of the 15 blanks.
    // The discount equals the price, so the item's total is 0,00.
    p.Item(2, "2", "ARRUELA", 1, 99999999.99).VR_DESCONTO = 99999999.99;
    p.valorPedido = p.valorLiquido = p.valorEntrada = p.desconto = p.descontoItens = p.acrescimo = p.frete = p.ipi =
        99999999.99;
    TModeloDAVBobinaTermica m(&p, AmbienteCurto());
    const auto linhas = Linhas(m.MontarTexto(*Config()));
    auto tem = [&](const std::string& linha) { return std::find(linhas.begin(), linhas.end(), linha) != linhas.end(); };
    // A totals line: its left column three blanks short, the caption after its six blanks.
    auto total = [](const std::string& esquerda, const char* rotulo) {
        // The widths add up to the roll: 19 + 7 + 16 for the caption + 14 for the value = 56. The
        // left text must not be longer than 19 characters, because the subtraction is unsigned.
        return "<ae>" + esquerda + std::string(19 - esquerda.size(), ' ') + "       " + rotulo + " 99.999.999,99";
    };
    for (const std::string& esperada : {
             std::string(8, ' ') + " <n>1000000,000 UN     99,99     0,00 99.990.000,00</n>",
             std::string(5, ' ') + " <n>   1,000 UN 99.999.999,99 99.999.999,99       0,00</n>",
             total("Qtde Itens : 2", "Sub Total      :"),
             total("Peso Liq.  : 1,250", "Valor Desc. It.:"),
             total("", "Valor Liquido  :"),
             total("", "Valor Entrada  :"),
         })
        EXPECT_TRUE(tem(esperada)) << esperada << "\n" << m.MontarTexto(*Config());
    // No line runs past the roll's width (the markup's tags print nothing).
    for (const std::string& l : linhas) {
        std::string impresso;
        bool marca = false;
        // The order of the three tests matters: the mark is set before the character is copied and
        // cleared after it, so both angle brackets are dropped along with the tag's name.
        for (const char ch : l) {
            if (ch == '<') marca = true;
            if (!marca) impresso += ch;
            if (ch == '>') marca = false;
        }
        // The length is counted in characters and not in bytes, since an accented letter takes two
        // bytes in UTF-8 but one column on the roll.
        EXPECT_LE(rtl::Utf8Length(impresso), 56u) << l;
    }
}

TEST_F(BobinaTermicaTest, ItemHeaderAndDescriptionByIdentifierFlag) {
    struct Caso {
        const char* flag;
        const char* cabecalho;
        const char* linha;
    } casos[] = {
        {"R", "<ae>* |COD |DESC    |QTD | UN | VR UNIT | VR DESC | VR ITEM ", "001 1001 TUBO"},
        {"C", "<ae>* |REF |DESC    |QTD | UN | VR UNIT | VR DESC | VR ITEM ", "001 REF9 TUBO"},
        {"X", "<ae>* |DESC         |QTD | UN | VR UNIT | VR DESC | VR ITEM ", "001 TUBO"},
        {"", "<ae>* |COD |REF |DESC | QTD |UN | VR UNIT| VR DESC| VR ITEM ", "001 1001 REF9 TUBO"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.flag);
        TPedidoMemoria p;
        p.flag = c.flag;
        // The blanks around the description are there to be trimmed; the expected lines hold the
        // bare word.
        p.Item(1, "1001", "  TUBO  ", 1, 1).AREFERENCIA = "REF9";
        TModeloDAVBobinaTermica m(&p, AmbienteCurto());
        const std::string texto = m.MontarTexto(*Config());
        EXPECT_NE(texto.find(std::string(c.cabecalho) + "\r\n"), std::string::npos);
        // The padding brings the line to 56 columns: "001 TUBO" has 8 characters, so 52 - (8 - 4)
        // = 48 blanks follow.
        EXPECT_NE(texto.find(std::string(c.linha) + std::string(52 - (std::strlen(c.linha) - 4), ' ') + "\r\n"),
                  std::string::npos);
    }
}

TEST_F(BobinaTermicaTest, NumberLineByTypeAndValidityOfQuotes) {
    struct Caso {
        const char* tipo;
        const char* linha;
    } casos[] = {{"O", "<ac><n>ORÇAMENTO No.: 0000000123<fb><c>"},
                 {"V", "<ac><n>DAV No.: 0000000123<fb><c>"},
                 {"P", "<ac><n>PRE-VENDA No.: 0000000123<fb><c>"},
                 {"R", "<ac><n>PEDIDO No.: 0000000123<fb><c>"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        TPedidoMemoria p;
        p.tipo = c.tipo;
        // The quote model is used for each type, which shows that the number line follows the
        // order's type and not the model's class.
        TModeloDAVOrcamentoBobinaTermica m(&p, AmbienteCurto());
        const std::string texto = m.MontarTexto(*Config());
        EXPECT_NE(texto.find(std::string(c.linha) + "\r\n"), std::string::npos);
        // Both sides are truth values: the validity line must be there for type "O" and must be
        // missing for the other types.
        EXPECT_EQ(texto.find("<ae>Validade    : 15 Dia(s)\r\n") != std::string::npos, std::string(c.tipo) == "O");
    }
}

TEST_F(BobinaTermicaTest, CustomerNotFoundPrintsTheTypedNameAndCustomerAddressIsTheFallback) {
    TPedidoMemoria p;
    // No customer has this number. The text searched for starts at a line break, so the typed name
    // must stand alone, without a number before it, and no address line may appear.
    p.clienteId = 999;
    TModeloDAVBobinaTermica m(&p, AmbienteCurto());
    std::string texto = m.MontarTexto(*Config());
    EXPECT_NE(texto.find("\r\n<ae>CLIENTE DIGITADO\r\n"), std::string::npos);
    EXPECT_EQ(texto.find("Endereço"), std::string::npos);

    // The same model is used again after the order has changed, so MontarTexto has to read the
    // order anew on each call. Customer 8 is a person: CPF and RG take the place of CNPJ and IE.
    p.clienteId = 8;
    p.enderecoEntregaId = 12345;  // no longer exists: the customer's own address
    texto = m.MontarTexto(*Config());
    EXPECT_NE(texto.find("\r\n<ae>000008 - JOSE DA SILVA\r\n<ae>CPF: 123.456.789-09, RG: 2002\r\n"
                         "<ae>Endereço: RUA A, 0, CAUCAIA, CE\r\n"),
              std::string::npos)
        << texto;
}

TEST_F(BobinaTermicaTest, ObservationAndConditionsWrapAndFeedsAndCutterFollow) {
    TPedidoMemoria p;
    // The 81 characters break at the blank. The first line is then widened with 11 blanks to 55
    // characters, the "<ae>" counted in.
    p.observacao = std::string(40, 'a') + " " + std::string(40, 'b');
    p.condicoes = "PAGAMENTO EM 30 DIAS";
    TModeloDAVBobinaTermica m(&p, AmbienteCurto());
    // Two lines are fed and the cutter tag comes after them, so the paper has moved on before it
    // is cut.
    const auto linhas = Linhas(m.MontarTexto(*Config(2, true)));
    const std::string sep = "<ae>" + std::string(56, '-');
    const std::vector<std::string> fim = {sep,
                                          "<ac><fa><n>OBSERVACOES    <fb><c>",
                                          sep,
                                          "<ae>" + std::string(40, 'a') + std::string(11, ' '),
                                          std::string(40, 'b'),
                                          sep,
                                          "<ac><fa><n>CONDICOES DE COMERCIALIZACAO    <fb><c>",
                                          sep,
                                          "<ae>PAGAMENTO EM 30 DIAS",
                                          "",
                                          "",
                                          "<gui>"};
    // The end of the document is compared, counted back from its last line; the subtraction below
    // is unsigned and needs at least this many lines.
    ASSERT_GE(linhas.size(), fim.size());
    for (std::size_t i = 0; i < fim.size(); ++i) EXPECT_EQ(linhas[linhas.size() - fim.size() + i], fim[i]) << i;
}

TEST_F(BobinaTermicaTest, ReceivingCodeFollowsTheTextsWhenGoodsCheckingIsUsed) {
    ExecutarFora("update TABPARAM set TEM_INTEGRACAO_WMS = 'T', TEM_CONFERENCIA_MERCADORIAS_WMS = 'T'");
    // The parameters are read into the global object by Carregar, so the table has to be updated
    // before this and the object has to be ready before the first text is made.
    brevanto::Config = std::make_unique<brevanto::TConfig>(BancoPadrao(), TransacaoPadrao());
    brevanto::Config->Carregar();
    const std::string sep = "<ae>" + std::string(56, '-');
    // fim is the end of the document without the empty lines. After the conditions a separator
    // comes before the block's title, while after an observation alone the title follows at once.
    // A quote gets the title and the separator but no code.
    struct Caso {
        const char* nome;
        const char* tipo;
        bool observacao, condicoes;
        std::vector<std::string> fim;
    } casos[] = {
        {"DAV com os dois textos",
         "V",
         true,
         true,
         {"<ae>COND", sep, "<ae><fa><n>   CODIGO DE RECEBIMENTO DAS MERCADORIAS<fb><c>", sep,
          "<ac><code128 cs=\"A\" h=70>DAV0000000123</code128>", "<ac><fa><n>DAV0000000123<c>"}},
        {"pré-venda só com a observação",
         "P",
         true,
         false,
         {"<ae>OBS", "<ae><fa><n>   CODIGO DE RECEBIMENTO DAS MERCADORIAS<fb><c>", sep,
          "<ac><code128 cs=\"A\" h=70>PV0000000123</code128>", "<ac><fa><n>PV0000000123<c>"}},
        {"ordem de serviço",
         "R",
         false,
         false,
         {sep, "<ae><fa><n>   CODIGO DE RECEBIMENTO DAS MERCADORIAS<fb><c>", sep,
          "<ac><code128 cs=\"A\" h=70>SOS0000000123</code128>", "<ac><fa><n>OS0000000123<c>"}},
        {"orçamento: sem código",
         "O",
         false,
         false,
         {sep, "<ae><fa><n>   CODIGO DE RECEBIMENTO DAS MERCADORIAS<fb><c>", sep}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TPedidoMemoria p;
        p.tipo = c.tipo;
        if (c.observacao) p.observacao = "OBS";
        if (c.condicoes) p.condicoes = "COND";
        TModeloDAVBobinaTermica m(&p, AmbienteCurto());
        const auto linhas = Linhas(m.MontarTexto(*Config(3)));
        // The block, then 3 + 3 empty lines.
        ASSERT_GE(linhas.size(), c.fim.size() + 6);
        for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(linhas[linhas.size() - 1 - i], "") << i;
        // With a block of 6 lines, the comparison starts 12 lines before the end.
        const std::size_t inicio = linhas.size() - 6 - c.fim.size();
        for (std::size_t i = 0; i < c.fim.size(); ++i) EXPECT_EQ(linhas[inicio + i], c.fim[i]) << i;
    }
    // Puts both parameters back and drops the global object, so that the tests that follow do not
    // print this block.
    ExecutarFora("update TABPARAM set TEM_INTEGRACAO_WMS = 'F', TEM_CONFERENCIA_MERCADORIAS_WMS = 'F'");
    brevanto::Config.reset();
}

// Each part is trimmed and blank ones are left out along with their comma. The postal code is
// passed in but not printed. The reference goes in brackets after a blank, which is why a
// reference on its own starts with that blank.
TEST_F(BobinaTermicaTest, AddressLineJoinsTheNonBlankParts) {
    struct Caso {
        const char* nome;
        std::string e, b, c, uf, cep, ref, esperado;
    } casos[] = {
        {"tudo", " RUA X, 10 ", " CENTRO ", " CRATO ", "CE", "63100000", " IGREJA ",
         "RUA X, 10, CENTRO, CRATO, CE (IGREJA)"},
        {"sem bairro nem referência", "RUA X", "  ", "CRATO", "CE", "", "", "RUA X, CRATO, CE"},
        {"vazio", "", "", "", " ", "1", "", ""},
        {"só a referência", "", "", "", "", "", "POSTO", " (POSTO)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(TCustomModeloBobinaTermica::MontarEndereco(c.e, c.b, c.c, c.uf, c.cep, c.ref), c.esperado);
    }
}

TEST_F(BobinaTermicaTest, CopiesPrintTheSameBytesOnTheDeviceAndNeverLessThanOne) {
    QTemporaryDir dir;
    // A setting of 0 still prints one copy. Each round writes a file of its own, so no bytes of
    // the other round are read.
    for (int vias : {2, 0}) {
        SCOPED_TRACE(vias);
        const std::string arquivo = dir.filePath(QString("bobina%1.prn").arg(vias)).toStdString();
        TPedidoMemoria p;
        p.Item(1, "1", "ITEM", 1, 1);
        TModeloArquivo m(&p, arquivo, vias);
        // The roll model is asked for a preview and a PDF and still prints to its device; the path
        // given must not come into being.
        m.Imprimir(true, true, "/nao/deve/existir.pdf");
        std::ifstream f(arquivo, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        const std::string bytes = ss.str();
        ASSERT_FALSE(bytes.empty());
        // With two copies this is the first half of the bytes, and the whole must equal that half
        // twice. With 0 the divisor becomes 1, which avoids a division by zero.
        const std::string umaVia = bytes.substr(0, bytes.size() / (vias < 1 ? 1 : vias));
        if (vias == 2) {
            EXPECT_EQ(bytes, umaVia + umaVia);
        }
        EXPECT_NE(umaVia.find("DAV No.: 0000000123"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists("/nao/deve/existir.pdf"));
    }
}

// Returns the bytes as they are. A file that cannot be opened gives an empty string and no error,
// so callers check for that.
std::string LerArquivo(const std::string& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Names, descriptions and observations that hold tag markup print as their
// text: the bytes are those of a document with harmless texts of the same
// lengths in their places, and nothing else.
TEST_F(BobinaTermicaTest, MarkupInTheDataPrintsAsText) {
    // The path becomes part of the observation and is later searched for unbroken in the bytes, so
    // it has to stay short enough for one line of the roll.
    QTemporaryDir dir(QDir::tempPath() + "/bmpXXXXXX");
    QImage figura(8, 8, QImage::Format_RGB32);
    figura.fill(Qt::black);
    const std::string bmp = dir.filePath("f.bmp").toStdString();
    // The picture has to exist: with no file behind it, an "<im>" tag that was obeyed could go
    // unnoticed.
    ASSERT_TRUE(figura.save(QString::fromStdString(bmp), "BMP"));

    struct Campo {
        std::string dado;      // what the field holds
        std::string impresso;  // its bytes on the roll
        std::string inocente;  // a harmless text of the same length
    };
    // The position in this list ties a text to its field, as campo(i) below uses it. The escape
    // character at the end of one entry is expected on paper as "?".
    const std::vector<Campo> campos = {
        {"<gui>JOSE<n>", "<gui>JOSE<n>", "QQQQQQQQQQQQ"},
        {"<b>ANA <", "<b>ANA <", "WWWWWWWW"},
        {"<rs><set cp=\"pc860\">", "<rs><set cp=\"pc860\">", "KKKKKKKKKKKKKKKKKKKKK"},
        {"<im>" + bmp + "</im>", "<im>" + bmp + "</im>", std::string(rtl::Utf8Length(bmp) + 9, 'Y')},
        {"<qrcode>X</qrcode><cut>", "<qrcode>X</qrcode><cut>", "JJJJJJJJJJJJJJJJJJJJJJJ"},
        {"</n>", "</n>", "VVVV"},
        {"<c>", "<c>", "XXX"},
        {"<code128>123</code128>\x1B", "<code128>123</code128>?", "HHHHHHHHHHHHHHHHHHHHHHH"},
        {"<", "<", "Z"},
    };
    // Prints the same order twice over with different texts. Since a harmless text is as long as
    // the one it replaces, padding and line breaks fall in the same places and the two outputs can
    // be compared byte by byte.
    auto imprimir = [&](bool hostil, const std::string& arquivo) {
        auto campo = [&](std::size_t i) { return hostil ? campos[i].dado : campos[i].inocente; };
        TPedidoMemoria p;
        p.nomeCliente = campo(0);
        p.vendedor = campo(1);
        p.formaPgto = campo(2);
        p.observacao = campo(3);
        auto& item = p.Item(1, campo(5), campo(4), 2, 3);
        item.AREFERENCIA = campo(6);
        item.AUNIDADE = campo(8);
        p.condicoes = campo(7);
        TModeloArquivo m(&p, arquivo, 1);
        m.Imprimir(false, false, "");
        return LerArquivo(arquivo);
    };
    std::string hostil = imprimir(true, dir.filePath("hostil.prn").toStdString());
    const std::string inocente = imprimir(false, dir.filePath("inocente.prn").toStdString());
    // Two empty files would be equal too, so an output must be there before the comparison counts.
    ASSERT_FALSE(inocente.empty());
    // Every field's text is in the bytes as it stands (the "<" last: the others hold it).
    for (const Campo& c : campos) {
        SCOPED_TRACE(c.dado);
        const std::size_t pos = hostil.find(c.impresso);
        ASSERT_NE(pos, std::string::npos);
        hostil = rtl::StringReplace(hostil, c.impresso, c.inocente);
    }
    // Once the texts are swapped nothing may differ, so no tag in the data added a command of its
    // own. Hex keeps control bytes readable when the test fails.
    EXPECT_EQ(test::Hex(hostil), test::Hex(inocente));
}

TEST_F(BobinaTermicaTest, FooterSizeIsZero) {
    std::vector<std::unique_ptr<TCustomImpressorRoderad>> modelos;
    // The number picks the roll model from each factory. The order is null, so the footer size
    // must be available without one.
    modelos.push_back(TImpressorDAVPedidoFactory::CriarImpressor(
        TAmbienteImpressaoPedido::Padrao(teste::ContextoDoTeste()), 2, nullptr));
    modelos.push_back(TImpressorPreVendaFactory::CriarImpressor(
        TAmbienteImpressaoPedido::Padrao(teste::ContextoDoTeste()), 2, nullptr));
    modelos.push_back(TImpressorDAVOrcamentoFactory::CriarImpressor(
        TAmbienteImpressaoPedido::Padrao(teste::ContextoDoTeste()), 6, nullptr));
    for (auto& m : modelos) {
        // Starting at -1 shows that the zeros are written by the call.
        int a = -1, l = -1;
        m->ObterTamanhoRodape(a, l);
        EXPECT_EQ(a, 0);
        EXPECT_EQ(l, 0);
    }
}

}  // namespace
}  // namespace roderad
