// Delivery data of an order: freight type, presence and intermediary with the
// finalising check on a real database, change for an own delivery and the
// hand-off to the delivery platform.
#include "roderad/pedido/uEntregaPedido.h"

#include <gtest/gtest.h>

#include <vector>

#include "brevanto/uExceptionsApp.h"
#include "brevanto/uRendivaServicosIntf.h"
#include "db/Firebird.h"
#include "roderad/pedido/uDocumentoPedido.h"
#include "support/TestDatabase.h"
#include "support/ui/ScriptedDialogs.h"

namespace roderad::teste {
namespace {

// Runs the callable and turns the outcome into text: the message of a thrown std::exception, or an
// empty string when it returns normally. One comparison can therefore check both that a rule
// refused and with which exact words, and an expected "" means accepted.
template <class F>
std::string ErroEntrega(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// A charge forces a freight type only where none was really chosen. With 10 charged, "9" and the
// empty type both become "1", while an explicit "0" stays. With nothing charged, "9" is left as it
// was.
TEST(EntregaPedido, TipoDeFrete) {
    struct {
        double frete;
        const char* tipo;
        const char* esperado;
    } casos[] = {{10, "9", "1"}, {10, "", "1"}, {10, "0", "0"}, {0, "9", "9"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.frete));
        TPedidoCabecalho cab;
        cab.VR_FRETE = c.frete;
        cab.TIPO_FRETE = c.tipo;
        AplicarFrete(cab);
        EXPECT_EQ(cab.TIPO_FRETE, c.esperado);
    }
}

// The presence code decides the intermediary indicator. "0", "1" and "5" turn it to "0" even if it
// was "1"; "2" and "4" turn it to "1", whatever it was before; "9" leaves the empty indicator
// empty.
TEST(EntregaPedido, IndicadorDePresenca) {
    struct {
        const char* pres;
        const char* antes;
        const char* depois;
    } casos[] = {{"0", "1", "0"}, {"1", "1", "0"}, {"5", "1", "0"}, {"2", "0", "1"}, {"4", "1", "1"}, {"9", "", ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pres);
        TPedidoCabecalho cab;
        cab.IND_PRES = c.pres;
        cab.IND_INTERMED = c.antes;
        // Each case starts with a code present, so that a cleared code can be told from one that
        // was never set.
        cab.ACODINTERMED = 7;
        AplicarIndicadorPresenca(cab);
        EXPECT_EQ(cab.IND_INTERMED, c.depois);
        // The code is dropped exactly when the indicator ends as "0". Presence "9" ends with an
        // empty indicator, which is not "0", so code 7 must survive there.
        EXPECT_EQ(cab.ACODINTERMED.has_value(), std::string(c.depois) != "0");
    }
}

// One header is carried through the whole test and each step builds on the values the previous one
// left, so the steps can't be reordered freely.
TEST(EntregaPedido, TrocoPara) {
    TPedidoCabecalho cab;
    cab.TIPO_ENTREGA = "B";
    // The type is "B", which would itself be refused, yet the messages are about the missing and
    // the negative amount. Those two checks therefore come before the one on the delivery type.
    EXPECT_EQ(ErroEntrega([&] { ValidarTrocoPara(cab, std::nullopt, true); }), "Campo requerido: (Vr Troco Para)");
    EXPECT_EQ(ErroEntrega([&] { ValidarTrocoPara(cab, -1, true); }),
              "Não são permitidos números negativos neste campo: (Vr Troco Para)");
    // An earlier amount is put in place so the next refusal can show its side effect: the header's
    // change amount goes back to 0 as well as the error being raised.
    cab.VR_TROCO_PARA = 5;
    EXPECT_EQ(ErroEntrega([&] { ValidarTrocoPara(cab, 50, true); }),
              "Só é possível informar um valor de envio para troco se o tipo de entrega for 4. Entrega Própria");
    EXPECT_DOUBLE_EQ(cab.VR_TROCO_PARA, 0);
    cab.TIPO_ENTREGA = "E";
    EXPECT_EQ(ErroEntrega([&] { ValidarTrocoPara(cab, 50, false); }),
              "Só é possível informar um valor de envio para troco se houver pagamento em DINHEIRO");
    // A down payment stands in for the cash payment. The same call with false as its last argument
    // was refused a moment ago and is accepted once NVALOR_ENT is 40, and the 50 is then written
    // to the header.
    cab.NVALOR_ENT = 40;
    ValidarTrocoPara(cab, 50, false);
    EXPECT_DOUBLE_EQ(cab.VR_TROCO_PARA, 50);

    // At saving: a change amount not above the down payment is refused.
    cab.FORMAPGTO = "82";
    EXPECT_EQ(ErroEntrega([&] { VerificarTrocoEntrega(cab, true, false, 0); }), "");
    // The comparison is strict: change for 50 passed against a down payment of 40, but against 50
    // it is refused, since equal amounts leave nothing to give back.
    cab.NVALOR_ENT = 50;
    EXPECT_EQ(ErroEntrega([&] { VerificarTrocoEntrega(cab, true, false, 0); }),
              "Informe um valor válido para envio de troco pra DELIVERY");
    // With no change amount the payment method is what gets checked. "00" is refused here, and the
    // same header passes when the last argument is 39 or when the second flag is true.
    cab.VR_TROCO_PARA = 0;
    cab.FORMAPGTO = "00";
    EXPECT_EQ(ErroEntrega([&] { VerificarTrocoEntrega(cab, true, false, 0); }),
              "A forma de pagamento deve ser DELIVERY");
    EXPECT_EQ(ErroEntrega([&] { VerificarTrocoEntrega(cab, true, false, 39); }), "");
    EXPECT_EQ(ErroEntrega([&] { VerificarTrocoEntrega(cab, true, true, 0); }), "");

    // The window is told which box to show before each refusal.
    std::vector<std::string> focos;
    // Collects the box names in the order they are asked for, so the final comparison checks which
    // box goes with which refusal and that each refusal asks for only one.
    auto focar = [&focos](const std::string& onde) { focos.push_back(onde); };
    EXPECT_NE(ErroEntrega([&] { VerificarTrocoEntrega(cab, true, false, 0, focar); }), "");
    // A change of 20 does not exceed the down payment of 50. The payment method is still "00", yet
    // the box asked for is "troco", so a non-zero change amount is judged by its value and not by
    // the method.
    cab.VR_TROCO_PARA = 20;
    EXPECT_NE(ErroEntrega([&] { VerificarTrocoEntrega(cab, true, false, 0, focar); }), "");
    EXPECT_EQ(focos, (std::vector<std::string>{"formapgto", "troco"}));
}

// The intermediary's document as the window shows it.
TEST(EntregaPedido, DocumentoDoIntermediador) {
    // Without a type the number of digits decides: 14 are laid out as a CNPJ, 11 as a CPF, and
    // "123" comes back untouched. A document that already has its punctuation comes out the same,
    // so formatting twice does no harm.
    const struct {
        const char* documento;
        const char* tipo;
        const char* mostrado;
    } casos[] = {
        {"11222333000181", "J", "11.222.333/0001-81"},
        {"11.222.333/0001-81", "J", "11.222.333/0001-81"},
        {"52998224725", "F", "529.982.247-25"},
        {"11222333000181", "", "11.222.333/0001-81"},
        {"52998224725", "", "529.982.247-25"},
        {"123", "", "123"},
        {"", "J", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DocumentoIntermediadorFormatado(c.documento, c.tipo), c.mostrado) << c.documento << " " << c.tipo;
}

// The fixed lists of the delivery side: their codes in order, and the texts staff read.
TEST(EntregaPedido, ListasDaEntrega) {
    // Joins the codes into one string, so a single comparison covers the number of entries, their
    // values and their order.
    auto codigos = [](const std::vector<TOpcaoEntrega>& lista) {
        std::string r;
        for (const TOpcaoEntrega& o : lista) r += o.codigo;
        return r;
    };
    EXPECT_EQ(codigos(TiposEntrega()), "BRTE");
    EXPECT_EQ(codigos(TiposFrete()), "012349");
    EXPECT_EQ(codigos(IndicadoresPresenca()), "0123459");
    EXPECT_EQ(codigos(IndicadoresIntermediador()), "01");
    // These indexes are positions in the list, not codes. Position 3 is "E" in "BRTE", and
    // position 5 of the freight list is code "9", because the codes jump from 4 to 9. In the
    // presence list position 4 happens to be code "4" too.
    EXPECT_EQ(TiposEntrega()[3].texto, "Entrega Própria");
    EXPECT_EQ(IndicadoresPresenca()[4].texto, "Operação com entrega em domicílio");
    EXPECT_EQ(TiposFrete()[5].texto, "9 – Sem Ocorrência de Transporte");
}

// Rows are inserted and committed once for the suite, and each test then works on its own
// connection and transaction. The tests share those rows, so none of them may commit a change to
// one that another test reads.
class EntregaBancoTest : public testsupport::DatabaseTest {
protected:
    // This static method hides the one of the base class, so the base must be called explicitly,
    // and first, since the connection below is opened on what it sets up.
    static void SetUpTestSuite() {
        testsupport::DatabaseTest::SetUpTestSuite();
        auto d = Db().Connect();
        db::Transaction tx(*d);
        // The rows come in contrasting pairs: suppliers 70 and 71 differ in country and document,
        // carriers 72 and 73 in LINATIVO, and two cities share one name under different state
        // codes. Customer 300 has its own address, a second address without a city and one linked
        // row, 500.
        for (const char* sql : {
                 "INSERT INTO FORNECEDOR (ACODFORNECEDOR, ATIPO, ARAZAOSOCIAL, ACGC, COD_PAIS, ACODEMPRESA) "
                 "VALUES (70, 'J', 'MARKETPLACE LTDA', '11.222.333/0001-81', '1058', '01')",
                 "INSERT INTO FORNECEDOR (ACODFORNECEDOR, ATIPO, ARAZAOSOCIAL, ACGC, COD_PAIS, ACODEMPRESA) "
                 "VALUES (71, 'J', 'GLOBAL SHOP', '99', '2496', '01')",
                 "INSERT INTO CLIENTE (ACODCLIENTE, ANOME, AENDERECO, NNUMERO, ABAIRRO, ACIDADE, AUF, ACEP, "
                 "COD_MUNICIPIO, COD_PAIS, AENDERECO2, ABAIRRO2) "
                 "VALUES (300, 'ENTREGA', 'RUA A', 10, 'CENTRO', 'RECIFE', 'PE', '50000000', '2611606', '1058', "
                 "'RUA SEM CIDADE', 'BAIRRO')",
                 "INSERT INTO ENDERECOS (ID, COD_PAIS, ACEP, AENDERECO, ACIDADE, ABAIRRO, NNUMERO, COD_MUNICIPIO, AUF, "
                 "APONTO_REFERENCIA) VALUES (500, '1058', '50100000', 'AV B', 'OLINDA', 'CARMO', 5, '2609600', 'PE', "
                 "'PERTO DA IGREJA')",
                 "INSERT INTO CLIENTE_ENDERECOS (ID, CLIENTE_ID, ENDERECO_ID, DESCRICAO) VALUES (1, 300, 500, 'Praia')",
                 "INSERT INTO VENDEDORES (ACODVENDEDOR, ATIPO_VENDEDOR, ANOME, AENDERECO, NNUMERO, ABAIRRO, ACIDADE, "
                 "AUF) VALUES (80, 'C', 'CORRETOR', 'RUA C', 7, 'BOA VISTA', 'RECIFE', 'PE')",
                 "INSERT INTO FORNECEDOR (ACODFORNECEDOR, ATIPOCADASTRO, ARAZAOSOCIAL, LINATIVO, ACODEMPRESA) "
                 "VALUES (72, 'T', 'TRANSPORTES RAPIDO', 'F', '01')",
                 "INSERT INTO FORNECEDOR (ACODFORNECEDOR, ATIPOCADASTRO, ARAZAOSOCIAL, LINATIVO, ACODEMPRESA) "
                 "VALUES (73, 'T', 'TRANSPORTES PARADO', 'T', '01')",
                 "INSERT INTO CIDADE (ID, CIDADE_COD_IBGE, CIDADE_DESCRICAO, UF_COD_IBGE) VALUES (9001, '2201903', "
                 "'BOM JESUS', 22)",
                 "INSERT INTO CIDADE (ID, CIDADE_COD_IBGE, CIDADE_DESCRICAO, UF_COD_IBGE) VALUES (9002, '4302808', "
                 "'BOM JESUS', 43)",
             })
            d->ExecuteImmediate(tx, sql);
        // The tests read through other connections, which would not see these rows if they stayed
        // uncommitted.
        tx.Commit();
    }
    void SetUp() override {
        banco = Db().Connect();
        tx = std::make_unique<db::Transaction>(*banco);
    }
    void TearDown() override {
        // The transaction was built on this connection, so it has to go before the connection
        // does. The members are declared in the matching order, which gives the same sequence on
        // plain destruction.
        tx.reset();
        banco.reset();
    }
    std::unique_ptr<db::Database> banco;
    std::unique_ptr<db::Transaction> tx;
};

TEST_F(EntregaBancoTest, DadosDoIntermediador) {
    TPedidoCabecalho cab;
    cab.ACODINTERMED = 70;
    // The result is the supplier's person type, the "J" stored in ATIPO, while the name and
    // document go straight into the header.
    EXPECT_EQ(AplicarIntermediador(*banco, *tx, cab, "01"), "J");
    EXPECT_EQ(cab.ANOMEINTERMED, "MARKETPLACE LTDA");
    EXPECT_EQ(cab.CPF_CNPJ_INTERMED, "11.222.333/0001-81");
    // The header still holds supplier 70's data. Supplier 71 has '99' stored as its document, and
    // the header must end with an empty one, neither the '99' nor the CNPJ left from before.
    cab.ACODINTERMED = 71;
    AplicarIntermediador(*banco, *tx, cab, "01");
    EXPECT_EQ(cab.ANOMEINTERMED, "GLOBAL SHOP");
    EXPECT_EQ(cab.CPF_CNPJ_INTERMED, "");
    {
        ui::test::ScriptedDialogs caixas;
        caixas.ExpectMessage(ui::MsgIcon::Error, "Intermediador da transação", "Intermediador não cadastrado");
        // Supplier 70 exists but belongs to company "01". Asked for under "02" it counts as not
        // registered: a message box appears instead of an exception, and the name left by the
        // previous supplier is cleared.
        cab.ACODINTERMED = 70;
        AplicarIntermediador(*banco, *tx, cab, "02");  // another company's
        EXPECT_EQ(cab.ANOMEINTERMED, "");
    }
}

TEST_F(EntregaBancoTest, ConferenciaAoFinalizar) {
    // Each case gives a header, the expected message and the box that should receive focus, with
    // both texts empty for an accepted order. The document judged is the one in the header:
    // supplier 70 has a good CNPJ stored, yet "11.222.333/0001-80" is refused for its last check
    // digit. " ./- " holds no digits and counts as missing.
    struct {
        const char* nome;
        const char* pres;
        const char* intermed;
        std::optional<std::int32_t> codigo;
        const char* doc;
        const char* erro;
        const char* foco;
    } casos[] = {
        {"in person", "1", "", std::nullopt, "", "", ""},
        {"internet without indicator", "2", "", std::nullopt, "",
         "Informe o indicador de intermediador da transação e tente novamente", "indicador"},
        {"empty presence without indicator", "", "", std::nullopt, "",
         "Informe o indicador de intermediador da transação e tente novamente", "indicador"},
        {"no intermediary", "2", "1", std::nullopt, "",
         "Para operações em site ou plataforma de terceiros o intermediador da transação deve ser informado", "codigo"},
        {"not registered", "2", "1", 99, "11.222.333/0001-81",
         "Intermediador da transação não cadastrado e/ou é inválido.", "codigo"},
        {"no document", "2", "1", 71, " ./- ",
         "O CPF/CNPJ do intermediador da transação deve ser informado. Verifique e tente novamente", "codigo"},
        {"bad CPF", "2", "1", 70, "123.456.789-00",
         "O CPF do intermediador da transação é inválido. Verifique e tente novamente", "codigo"},
        {"bad CNPJ", "2", "1", 70, "11.222.333/0001-80",
         "O CNPJ do intermediador da transação é inválido. Verifique e tente novamente", "codigo"},
        {"good CNPJ", "2", "1", 70, "11.222.333/0001-81", "", ""},
        {"another length", "2", "1", 71, "12345", "", ""},
    };
    // Which check digits apply depends on the digit count: 11 digits are tested as a CPF and 14 as
    // a CNPJ, while the five of "12345" are tested as neither and pass.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TPedidoCabecalho cab;
        cab.IND_PRES = c.pres;
        cab.IND_INTERMED = c.intermed;
        cab.ACODINTERMED = c.codigo;
        cab.CPF_CNPJ_INTERMED = c.doc;
        // Declared anew for each case, so an empty value at the end proves that the focus callback
        // was not called for that case.
        std::string foco;
        EXPECT_EQ(
            ErroEntrega([&] { VerificarIntermediador(*banco, *tx, cab, [&](const std::string& o) { foco = o; }); }),
            c.erro);
        EXPECT_EQ(foco, c.foco);
    }
}

TEST_F(EntregaBancoTest, EnderecosRegistrados) {
    auto lista = ListarEnderecosCliente(*banco, *tx, 300);
    std::string nomes;
    // Builds one string of type and description per entry, so the comparison covers the order of
    // the list and also what was left out of it.
    for (const auto& e : lista) nomes += e.tipo + ":" + e.descricao + ";";
    // The billing address has no city: left out.
    EXPECT_EQ(nomes, "C:Praia;C:Principal;");
    auto corretor = ListarEnderecosCorretor(*banco, *tx, 80);
    ASSERT_EQ(corretor.size(), 1u);
    // The agent's row was inserted without a country, but the entry still carries "1058".
    EXPECT_EQ(corretor[0].codPais, "1058");
    EXPECT_EQ(corretor[0].tipo, "T");
    // An unknown agent gives an empty list and no error, so callers can show the result as it is.
    EXPECT_TRUE(ListarEnderecosCorretor(*banco, *tx, 81).empty());

    TPedidoCabecalho cab;
    CopiarEnderecoSelecionado(cab, corretor[0]);
    EXPECT_EQ(cab.AENDERECO, "RUA C");
    EXPECT_EQ(cab.NNUMERO, 7);

    // Loading by id replaces what the selected address had put in the header: "RUA C" gives way to
    // "AV B" of row 500.
    cab.END_ENTREGA_ID = 500;
    CarregarEnderecoEntrega(*banco, *tx, cab);
    EXPECT_EQ(cab.AENDERECO, "AV B");
    EXPECT_EQ(cab.APONTO_REFERENCIA, "PERTO DA IGREJA");
    EXPECT_EQ(cab.COD_PAIS, "1058");
    // An id of 0 means no delivery address. Loading it must blank the fields and not leave "AV B"
    // behind from the row loaded just before.
    cab.END_ENTREGA_ID = 0;
    CarregarEnderecoEntrega(*banco, *tx, cab);
    EXPECT_EQ(cab.AENDERECO, "");
    EXPECT_EQ(cab.COD_PAIS, "");
}

// The registered customer's own address, which own delivery and carrier start from.
TEST_F(EntregaBancoTest, EnderecoDoCliente) {
    const auto e = TRegrasEnderecoEntrega::LerEnderecoCliente(*banco, *tx, 300);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->aendereco, "RUA A");
    EXPECT_EQ(e->nnumero, 10);
    EXPECT_EQ(e->abairro, "CENTRO");
    EXPECT_EQ(e->acidade, "RECIFE");
    EXPECT_EQ(e->auf, "PE");
    EXPECT_EQ(e->acep, "50000000");
    EXPECT_EQ(e->codMunicipio, "2611606");
    // An unknown customer gives an empty optional, which the caller can tell apart from a customer
    // whose address fields are blank.
    EXPECT_FALSE(TRegrasEnderecoEntrega::LerEnderecoCliente(*banco, *tx, 301).has_value());
}

// A city's IBGE code by its name: the one of the state given when two states have it.
TEST_F(EntregaBancoTest, CodigoDaCidade) {
    // The CIDADE rows hold the state as a number, 43 for this one and 22 for the other, while the
    // caller passes its two letters, so the lookup has to relate the two forms.
    EXPECT_EQ(CodigoIbgeCidade(*banco, *tx, "BOM JESUS", "RS"), "4302808");
    EXPECT_EQ(CodigoIbgeCidade(*banco, *tx, "BOM JESUS", "PI"), "2201903");
    // Without a state both rows match, and the test only demands that some code comes back. Which
    // of the two is left open.
    EXPECT_FALSE(CodigoIbgeCidade(*banco, *tx, "BOM JESUS", "").empty());
    // An unknown name and an empty one both give an empty code without an error.
    EXPECT_EQ(CodigoIbgeCidade(*banco, *tx, "CIDADE QUE NAO HA", "PE"), "");
    EXPECT_EQ(CodigoIbgeCidade(*banco, *tx, "", "PE"), "");
}

// Several orders may point at one address row, so saving a changed address must not update that
// row. The header's id is moved to another row with the new content, and the orders still on row
// 500 keep theirs.
TEST_F(EntregaBancoTest, EnderecoAlteradoNaoMudaOsOutrosPedidos) {
    TPedidoCabecalho cab;
    cab.END_ENTREGA_ID = 500;
    CarregarEnderecoEntrega(*banco, *tx, cab);
    // Unchanged: the same row.
    GravarEnderecoEntrega(*banco, *tx, cab);
    EXPECT_EQ(cab.END_ENTREGA_ID, 500);
    // A new reference point: a new row; row 500 keeps its own.
    cab.APONTO_REFERENCIA = "AO LADO DO MERCADO";
    GravarEnderecoEntrega(*banco, *tx, cab);
    // The id is dereferenced on the next line, so the test must stop here if saving left it empty.
    ASSERT_TRUE(cab.END_ENTREGA_ID);
    const std::int32_t nova = *cab.END_ENTREGA_ID;
    EXPECT_NE(nova, 500);
    TPedidoCabecalho outro;
    outro.END_ENTREGA_ID = 500;
    CarregarEnderecoEntrega(*banco, *tx, outro);
    EXPECT_EQ(outro.APONTO_REFERENCIA, "PERTO DA IGREJA");
    // The same change on another order reuses the new row.
    outro.APONTO_REFERENCIA = "AO LADO DO MERCADO";
    GravarEnderecoEntrega(*banco, *tx, outro);
    // Saving looks for a row with the same content before inserting, so equal changes on two
    // orders end on one id and don't pile up duplicates.
    EXPECT_EQ(outro.END_ENTREGA_ID, nova);
}

// There are three outcomes to keep apart: a usable carrier returns its name, an inactive one
// raises an error and keeps the code, and one that doesn't fit shows a warning, clears the code
// and returns an empty name. No code at all returns empty without complaint.
TEST_F(EntregaBancoTest, Transportador) {
    TPedidoCabecalho cab;
    EXPECT_EQ(AplicarTransportador(*banco, *tx, cab, "01"), "");
    cab.TRANSP_ID = 72;
    EXPECT_EQ(AplicarTransportador(*banco, *tx, cab, "01"), "TRANSPORTES RAPIDO");
    // Inactive: refused, the code stays.
    int focos = 0;
    cab.TRANSP_ID = 73;
    EXPECT_EQ(ErroEntrega([&] { AplicarTransportador(*banco, *tx, cab, "01", [&] { ++focos; }); }),
              "Transportador inativo. Verifique e tente novamente");
    EXPECT_EQ(cab.TRANSP_ID, 73);
    EXPECT_EQ(focos, 1);
    // Not a carrier of this company, or not a carrier at all: cleared after the warning.
    for (std::int32_t codigo : {72, 70}) {
        SCOPED_TRACE(codigo);
        ui::test::ScriptedDialogs caixas;
        caixas.ExpectWarning("Transportador Inválido!");
        cab.TRANSP_ID = codigo;
        EXPECT_EQ(AplicarTransportador(*banco, *tx, cab, codigo == 72 ? "02" : "01"), "");
        EXPECT_FALSE(cab.TRANSP_ID);
    }
}

// Either of the two rights is enough; access is denied only when both are missing.
TEST(EntregaPedido, PesquisaDeFornecedoresPedeDireito) {
    EXPECT_EQ(ErroEntrega([] { VerificarPermissaoPesquisaFornecedor(false, false); }), "Acesso negado");
    EXPECT_EQ(ErroEntrega([] { VerificarPermissaoPesquisaFornecedor(true, false); }), "");
    EXPECT_EQ(ErroEntrega([] { VerificarPermissaoPesquisaFornecedor(false, true); }), "");
    EXPECT_EQ(OpcoesPesquisaTransportador(), "ExibirTransportadores=True;");
}

// Exercises the address rules without a database: the CEP lookup, the company's state and city,
// and the city code lookup are all supplied here. The customer's street, district and city differ
// from those of the known CEP, so the result shows where each field came from.
class CascataEnderecoTest : public ::testing::Test {
protected:
    CascataEnderecoTest()
        : regras(TRegrasEnderecoEntrega::TAmbiente{
              [this](const std::string& cep) -> std::optional<TCepEncontrado> {
                  // Every lookup is recorded, hit or miss, which lets a test prove that none took
                  // place. Only "50000000" is known.
                  ceps.push_back(cep);
                  if (cep != "50000000") return std::nullopt;
                  return TCepEncontrado{"RUA DO SOL", "CENTRO", "RECIFE", "2611606", "PE"};
              },
              "CE", "FORTALEZA",
              [](const std::string& cidade) {
                  // Any city other than the company's gets "X", so a code looked up for the wrong
                  // city would stand out in the header.
                  return cidade == "FORTALEZA" ? std::string("2304400") : std::string("X");
              }}) {
        cliente.acep = "50000000";
        cliente.aendereco = "RUA DO CLIENTE";
        cliente.nnumero = 45;
        cliente.abairro = "BAIRRO DO CLIENTE";
        cliente.acidade = "OLINDA";
        cliente.auf = "PE";
        cliente.codMunicipio = "2609600";
        cliente.apontoReferencia = "PERTO DA PRACA";
        cliente.codPais = "1058";
    }
    std::vector<std::string> ceps;
    TRegrasEnderecoEntrega regras;
    TRegrasEnderecoEntrega::TEnderecoCliente cliente;
};

// Where the customer's CEP is registered, its street, district, city, state and city code win over
// the customer's own. The number, the reference point and the country, which the lookup doesn't
// supply, come from the customer.
TEST_F(CascataEnderecoTest, EntregaPropriaComCepCadastrado) {
    TPedidoCabecalho cab;
    regras.DefinirTipoEntrega(cab, "E", cliente);
    EXPECT_EQ(cab.TIPO_ENTREGA, "E");
    EXPECT_EQ(cab.ACEP, "50000000");
    EXPECT_EQ(cab.AENDERECO, "RUA DO SOL");
    EXPECT_EQ(cab.ABAIRRO, "CENTRO");
    EXPECT_EQ(cab.ACIDADE, "RECIFE");
    EXPECT_EQ(cab.AUF, "PE");
    EXPECT_EQ(cab.COD_MUNICIPIO, "2611606");
    EXPECT_EQ(cab.NNUMERO, 45);
    EXPECT_EQ(cab.APONTO_REFERENCIA, "PERTO DA PRACA");
    EXPECT_EQ(cab.COD_PAIS, "1058");
}

// The customer's data fills only what is still empty. The street is set first and brings
// FORTALEZA, CE and 2304400 with it, so OLINDA no longer finds room, while the district and the
// number were still free and are taken from the customer.
TEST_F(CascataEnderecoTest, CepNaoCadastradoFicaComCidadeDaEmpresa) {
    TPedidoCabecalho cab;
    cliente.acep = "50999999";
    regras.DefinirTipoEntrega(cab, "T", cliente);
    // The street rule put the company's city and state; the customer's no longer replace them.
    EXPECT_EQ(cab.AENDERECO, "RUA DO CLIENTE");
    EXPECT_EQ(cab.ACIDADE, "FORTALEZA");
    EXPECT_EQ(cab.AUF, "CE");
    EXPECT_EQ(cab.COD_MUNICIPIO, "2304400");
    EXPECT_EQ(cab.ABAIRRO, "BAIRRO DO CLIENTE");
    EXPECT_EQ(cab.NNUMERO, 45);
}

// Only types "E" and "T" are shown to bring the customer's address. A single blank field, here the
// district, is enough for nothing to be copied, yet the type itself is set in every case.
TEST_F(CascataEnderecoTest, SemEnderecoCompletoOuOutroTipoNadaECopiado) {
    struct {
        const char* nome;
        const char* tipo;
        bool incompleto;
        bool semCliente;
    } casos[] = {{"counter", "B", false, false},
                 {"later pick-up", "R", false, false},
                 {"no district", "E", true, false},
                 {"no customer", "E", false, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Works on a copy, so blanking the district in one case does not spoil the cases after it.
        TRegrasEnderecoEntrega::TEnderecoCliente cli = cliente;
        if (c.incompleto) cli.abairro = "";
        TPedidoCabecalho cab;
        regras.DefinirTipoEntrega(cab, c.tipo, c.semCliente ? std::nullopt : std::optional(cli));
        EXPECT_EQ(cab.TIPO_ENTREGA, c.tipo);
        EXPECT_EQ(cab.ACEP + cab.AENDERECO + cab.ACIDADE, "");
    }
}

// The steps share one header, and what one leaves behind is the starting point of the next.
TEST_F(CascataEnderecoTest, CepRuaECidade) {
    TPedidoCabecalho cab;
    cab.NNUMERO = 9;
    regras.DefinirCep(cab, "50000000");
    EXPECT_EQ(cab.AENDERECO, "RUA DO SOL");
    EXPECT_EQ(cab.NNUMERO, 9);                            // a registered CEP keeps the number
    EXPECT_EQ(cab.ACIDADE + "/" + cab.AUF, "RECIFE/PE");  // the CEP's, not the company's
    // An unregistered CEP clears the six fields.
    regras.DefinirCep(cab, "50999999");
    EXPECT_EQ(cab.AENDERECO + cab.ABAIRRO + cab.ACIDADE + cab.COD_MUNICIPIO + cab.COD_PAIS + cab.AUF, "");
    // An empty one is not looked up.
    ceps.clear();
    regras.DefinirCep(cab, "");
    EXPECT_TRUE(ceps.empty());
    // While an address row is applied the CEP is taken as it is.
    regras.carregandoEndereco = true;
    // "50000000" is a known CEP, so a lookup would replace this street with "RUA DO SOL". The
    // value staying put shows that the flag suspends the whole rule.
    cab.AENDERECO = "AV B";
    regras.DefinirCep(cab, "50000000");
    EXPECT_TRUE(ceps.empty());
    EXPECT_EQ(cab.AENDERECO, "AV B");
    regras.carregandoEndereco = false;
    // A typed street takes the company's state and city; a blank one clears.
    regras.DefinirLogradouro(cab, "RUA NOVA");
    EXPECT_EQ(cab.AUF + "/" + cab.ACIDADE + "/" + cab.COD_MUNICIPIO, "CE/FORTALEZA/2304400");
    // Gives the number and the district values to lose, since the street rule before did not set
    // them.
    cab.NNUMERO = 3;
    cab.ABAIRRO = "X";
    // A street made only of spaces counts as blank, and clearing it takes the number back to 0
    // along with the texts.
    regras.DefinirLogradouro(cab, " ");
    EXPECT_EQ(cab.AUF + cab.ACIDADE + cab.ABAIRRO, "");
    EXPECT_EQ(cab.NNUMERO, 0);
}

// The list has three entries with distinct streets and numbers, so each step can be tied to one
// entry.
TEST(EntregaPedido, CtrlEPercorreOsEnderecos) {
    std::vector<TEnderecoRegistrado> lista(3);
    const char* nomes[] = {"Principal", "Cobrança", "Corretor"};
    for (int k = 0; k < 3; ++k) {
        lista[k].descricao = nomes[k];
        lista[k].aendereco = std::string("RUA ") + nomes[k];
        lista[k].nnumero = k + 1;
    }
    TCicloEnderecos ciclo;
    TPedidoCabecalho cab;
    // With false as the last argument the call neither copies nor moves on: the first call with
    // true below still yields the first entry.
    EXPECT_EQ(ciclo.Avancar(cab, lista, false), "");  // focuses the list
    EXPECT_EQ(cab.AENDERECO, "");
    std::string visitados;
    // Four steps over three entries show the wrap: at k = 3 the index 3 % 3 is 0, so "Principal"
    // comes back with number 1.
    for (int k = 0; k < 4; ++k) {
        visitados += ciclo.Avancar(cab, lista, true) + ";";
        EXPECT_EQ(cab.AENDERECO, lista[k % 3].aendereco);
        EXPECT_EQ(cab.NNUMERO, k % 3 + 1);
    }
    EXPECT_EQ(visitados, "Principal;Cobrança;Corretor;Principal;");
    // An empty list returns an empty name, even though the cycle has already moved along a longer
    // one.
    EXPECT_EQ(ciclo.Avancar(cab, {}, true), "");
}

// Stands in for the delivery platform. It reports through the installed handler while sending, as
// a progress window would need, and sets the transaction id whether or not it accepts.
class TRendivaFake : public brevanto::IRendivaServicos {
public:
    bool aceita = true;
    TMensagemEvent mensagem;
    std::vector<std::int32_t> pedidos;
    void SetOnMensagem(TMensagemEvent handler) override { mensagem = std::move(handler); }
    bool EnviarEntrega(std::int32_t pedidoId, std::int64_t& transacaoId) override {
        pedidos.push_back(pedidoId);
        if (mensagem) mensagem("Enviando pedido");
        transacaoId = 321;
        return aceita;
    }
    bool CancelarEntrega(std::int32_t, std::int64_t&) override { return false; }
};

TEST(EntregaPedido, EnvioAPlataforma) {
    TRendivaFake servico;
    std::vector<std::string> textos;
    auto progresso = [&](const std::string& t) { textos.push_back(t); };
    std::int64_t transacao = 0;
    {
        // The caller tells the clerk: no box here.
        ui::test::ScriptedDialogs caixas;
        EXPECT_TRUE(EnviarEntregaPlataforma(servico, 55, progresso, transacao));
    }
    EXPECT_EQ(transacao, 321);
    EXPECT_EQ(servico.pedidos, std::vector<std::int32_t>{55});
    EXPECT_EQ(textos, std::vector<std::string>{"Enviando pedido"});
    // The handler has to be taken off once sending ends, because it leads to a progress target
    // that lives no longer than the call.
    EXPECT_FALSE(servico.mensagem);  // the progress window is gone
    // A refusal by the platform comes back as false and not as an exception.
    servico.aceita = false;
    EXPECT_FALSE(EnviarEntregaPlataforma(servico, 56, progresso, transacao));
}

// Writes to the log on construction and on destruction, so the log shows how long the window lived
// relative to the messages. It keeps only a reference, so the log must outlive it.
class TJanelaFake : public IJanelaProgresso {
public:
    explicit TJanelaFake(std::vector<std::string>& log) : log_(log) { log_.push_back("aberta"); }
    ~TJanelaFake() override { log_.push_back("fechada"); }
    void Mensagem(const std::string& texto) override { log_.push_back(texto); }

private:
    std::vector<std::string>& log_;
};

TEST(EntregaPedido, JanelaDeProgressoDoEnvio) {
    std::vector<std::string> log;
    // The title is logged before the window is built, which is why it precedes "aberta" in the
    // expected sequence.
    auto abrir = [&](const std::string& titulo) {
        log.push_back(titulo);
        return std::make_unique<TJanelaFake>(log);
    };
    TRendivaFake servico;
    std::int64_t transacao = 0;
    {
        ui::test::ScriptedDialogs caixas;
        EXPECT_TRUE(EnviarEntregaComProgresso(servico, 55, abrir, transacao));
    }
    EXPECT_EQ(transacao, 321);
    EXPECT_EQ(log, (std::vector<std::string>{"Enviando a entrega...", "aberta", "Enviando pedido", "fechada"}));
    // A failing service: the window closes and the error passes on.
    class TFalha : public TRendivaFake {
    public:
        bool EnviarEntrega(std::int32_t, std::int64_t&) override { throw std::runtime_error("sem rede"); }
    } falha;
    // Emptied so that the "fechada" of the successful run can't satisfy the check below.
    log.clear();
    EXPECT_THROW(EnviarEntregaComProgresso(falha, 56, abrir, transacao), std::runtime_error);
    // The last entry shows the window was destroyed while the exception was passing through, so no
    // failure leaves it on the screen.
    EXPECT_EQ(log.back(), "fechada");
}

}  // namespace
}  // namespace roderad::teste
