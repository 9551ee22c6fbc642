/*
 * Exercises the product data object against the test database. Tests start from emptied tables,
 * plant rows with SQL helpers, then let the object open or edit them and read the outcome from its
 * fields or from the table. Novo chains Append, the field values and Gravar, so defaults, code
 * generation, validation and digest run in one pass. Options come from the shared
 * ContextoProdutos, set anew in SetUp, and from a station ini file. The WMS is a fake that records
 * its calls, registered globally and taken out in TearDown.
 */
#include "brevanto/dmBaseProdutos.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "ProdutosTeste.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uMD5Registro.h"
#include "brevanto/uTabelaPrecos.h"
#include "brevanto/uWmsServicosIntf.h"
#include "db/ClientDataSet.h"
#include "ov_api/uBundle.h"
#include "ov_api/uCriteria.h"
#include "ov_api/uExceptions.h"

using namespace brevanto;
using namespace brevanto::teste;
using rtl::Variant;

namespace {

// The WMS service as the products object sees it, recording the calls.
struct FakeWms : IWmsConferenciaMercadoriasServicos {
    // Each call is kept as one text, its name and arguments joined by bars, so a single comparison
    // covers the arguments and their order. An empty argument shows as two bars in a row.
    std::vector<std::string> chamadas;
    // While this holds a text, ObterOuCriarProduto throws it before recording anything, so a
    // refused creation leaves chamadas as it was and hands back no id.
    std::string erro;
    bool VerificarConferenciaEntrada(const std::string&) override { return false; }
    void ObterOuCriarProduto(const std::string& codigo, const std::string& descricao, std::string& productId,
                             const std::string& codBarras, const std::string& referencia) override {
        if (!erro.empty()) throw core::EValidationError(erro);
        chamadas.push_back("criar|" + codigo + "|" + descricao + "|" + codBarras + "|" + referencia);
        productId = "wms-" + codigo;
    }
    void AtualizarProduto(const std::string& productId, const std::string& codigo, const std::string& codBarras,
                          const std::string& referencia, const std::string& descricao) override {
        chamadas.push_back("atualizar|" + productId + "|" + codigo + "|" + codBarras + "|" + referencia + "|" +
                           descricao);
    }
};

class BaseProdutosTest : public ProdutosTest {
protected:
    void SetUp() override {
        ContextoPadrao();
        // The order runs from the tables that refer to products down to produtos and then
        // tabela_ncm, so that no row is deleted while another may still point to it.
        for (const char* t :
             {"itemspedido", "roderad", "notas_items", "produtos_estoque", "movestoq", "produtos", "tabela_ncm"})
            ExecutarFora(std::string("delete from ") + t);
        // With no products left and the generator at 0, the first generated code is 1, which the
        // tests on codes count on.
        ExecutarFora("set generator produtos_cod_idgen to 0");
        Connection->Transaction().CommitRetaining();
        // ReleLinha has the row read again after it is saved. The test on new products relies on
        // this when it expects an id right after Gravar.
        produtos = std::make_unique<TBaseProdutos>(BancoPadrao(), TransacaoPadrao(), false, false,
                                                   TBaseProdutos::TAposGravar::ReleLinha);
    }
    void TearDown() override {
        // The object works on the default transaction, so it is released before that transaction
        // is rolled back.
        produtos.reset();
        Connection->Transaction().RollbackRetaining();
        // The registration is global and may hold a lambda that captured the finished test's
        // locals by reference, so it must not remain for the next test.
        RegistrarWmsConferenciaMercadoriasServicos(nullptr);
    }

    // A new product through the object, with the fields given.
    void Novo(const std::vector<std::pair<std::string, Variant>>& campos) {
        produtos->Append();
        // Set before the given fields, so a caller can override the description but need not
        // supply one.
        produtos->FieldByName("ADESCRICAO").SetAsString("PARAFUSO");
        for (const auto& [nome, valor] : campos) produtos->FieldByName(nome).SetValue(valor);
        // When Gravar refuses the record this throws with the insertion still pending, and the
        // caller has to Cancel before going on.
        produtos->Gravar();
    }

    // Runs f and returns the message of the exception it threw, or an empty text if it threw none.
    // Comparing the result with "" therefore asserts success.
    template <typename F>
    static std::string Erro(F f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }

    std::unique_ptr<TBaseProdutos> produtos;
};

}  // namespace

TEST_F(BaseProdutosTest, OpensTheCurrentCompanysProductsByCodeBarcodeAndReference) {
    InserirProduto("123", "1", 10, "7891234567895", "REF-A");
    // The helper places its arguments inside SQL text, so the quotes are doubled here; the code
    // actually stored is O'X.
    InserirProduto("O''X", "1", 10, "789", "REF''B");
    InserirProduto("555", "1", 10, {}, {}, "02");
    EXPECT_TRUE(produtos->Localizar(Variant(" 123 ")));
    EXPECT_EQ(produtos->GetADescricao(), "PRODUTO 123");
    EXPECT_TRUE(produtos->AbrirPorCodigoBarras("7891234567895 "));
    EXPECT_EQ(produtos->GetACodProduto(), "123");
    EXPECT_TRUE(produtos->AbrirPorReferencia("REF-A"));
    // Texts with quotes are values, not SQL.
    EXPECT_TRUE(produtos->AbrirPorCodigo("O'X"));
    EXPECT_TRUE(produtos->AbrirPorReferencia("REF'B"));
    // Another company's product is not opened, but it exists.
    EXPECT_FALSE(produtos->Localizar(Variant("555")));
    EXPECT_TRUE(produtos->Existe(Variant("555")));
    EXPECT_FALSE(produtos->Existe(Variant("556")));
    // The list keeps to the current company: 123 and O'X count, 555 of company 02 does not. In
    // descending order a letter comes before a digit, so O'X is the first row.
    EXPECT_TRUE(produtos->AbrirLista("p.acodproduto desc"));
    EXPECT_EQ(produtos->RecordCount(), 2);
    EXPECT_EQ(produtos->GetACodProduto(), "O'X");
}

TEST_F(BaseProdutosTest, PesquisarCountsAndOpensWhatTheCriteriaSelects) {
    InserirProduto("201", "1", 5);
    InserirProduto("202", "1", 50);
    InserirProduto("203", "1", 50, {}, {}, "02");
    auto criteria = core::CriteriaFactory().NewCriteria();
    // The comparison is strict and the price is the only condition: 201 at 5 is left out, 202 and
    // 203 at 50 are taken, which makes the total 2.
    criteria->Add(core::Restricoes().Gt("nprecovenda", 10));
    criteria->AddOrder(core::Ordens().Desc("acodempresa"));
    std::int32_t total = 0;
    EXPECT_TRUE(produtos->Pesquisar(criteria, total));
    EXPECT_EQ(total, 2);
    EXPECT_EQ(produtos->RecordCount(), 2);  // both companies: the criteria names none
    EXPECT_EQ(produtos->FieldByName("ACODEMPRESA").AsString(), "02");
}

TEST_F(BaseProdutosTest, ScannedCodes) {
    InserirProduto("1234", "1", 4.0, "1234");
    InserirProduto("9999", "1", 0.0, "9999");
    InserirProduto("7890", "1", 3.0, "7891000100103", "REF9");
    const std::string ini =
        (std::filesystem::temp_directory_path() / ("produtos_bv_config_" + std::to_string(::getpid()) + ".ini"))
            .string();
    // Writes the ini, points the configuration at it and drops the settings already loaded, so
    // that they are read again. The stream is a temporary, closed at the end of its statement, so
    // the text is on disk before anyone reads it.
    auto estacao = [&](const std::string& texto) {
        std::ofstream(ini) << texto;
        ArquivoConfigLocal = ini;
        LiberarLocalConfig();
    };
    bool etiqueta = false;
    double quantidade = -1;
    // Price labels: 10,00 for a product at 4,00 gives 2,5.
    estacao("[Dispositivos]\nUsarCodBarras=1\nCodBarrasBalanca=Outra\n");
    // In 2123400010003 the 2 introduces a label, 1234 is the product and 0001000 the price in
    // cents, 10.00. Divided by the unit price of 4.00 this gives 2.5. The final 3 takes no part in
    // the price.
    EXPECT_TRUE(produtos->LocalizarPorCodigoBarras("2123400010003", etiqueta, quantidade));
    EXPECT_TRUE(etiqueta);
    EXPECT_DOUBLE_EQ(quantidade, 2.5);
    EXPECT_TRUE(produtos->LocalizarPorCodigoBarras("2999900010003", etiqueta, quantidade));
    EXPECT_DOUBLE_EQ(quantidade, 0);  // price 0: no quantity
    EXPECT_FALSE(produtos->LocalizarPorCodigoBarras("2000100010003", etiqueta, quantidade));
    EXPECT_DOUBLE_EQ(quantidade, 0);
    // Weight labels leave the quantity as it was.
    estacao("[Dispositivos]\nUsarCodBarras=1\nCodBarrasBalanca=PSO\n");
    // Preset to a value other than 0, so that an argument left alone can be told from one that was
    // reset.
    quantidade = 7;
    EXPECT_TRUE(produtos->LocalizarPorCodigoBarras("2123400125003", etiqueta, quantidade));
    EXPECT_DOUBLE_EQ(quantidade, 7);
    // Any other code is a barcode.
    EXPECT_TRUE(produtos->LocalizarPorCodigoBarras("7891000100103", etiqueta, quantidade));
    EXPECT_FALSE(etiqueta);
    EXPECT_EQ(produtos->GetACodProduto(), "7890");
    // Without barcodes: the reference, or the code.
    estacao("[Dispositivos]\nUsarCodBarras=0\n");
    // With the flag on, the reference REF9 is accepted. With it off the text must be a code, so
    // 7890 is found and REF9 no longer is.
    ContextoProdutos().ReferenciaOuCodigo = true;
    EXPECT_TRUE(produtos->LocalizarPorCodigoBarras("REF9", etiqueta, quantidade));
    ContextoProdutos().ReferenciaOuCodigo = false;
    EXPECT_TRUE(produtos->LocalizarPorCodigoBarras("7890", etiqueta, quantidade));
    EXPECT_FALSE(produtos->LocalizarPorCodigoBarras("REF9", etiqueta, quantidade));
    std::filesystem::remove(ini);
    LiberarLocalConfig();
}

TEST_F(BaseProdutosTest, NewProductTakesTheDefaultsAndTheNextCode) {
    ContextoProdutos().QtdeDigCodProduto = 6;
    Novo({});
    EXPECT_EQ(produtos->GetACodProduto(), "000001");
    EXPECT_EQ(produtos->GetACodBarras(), "000001");  // no barcode: the code
    EXPECT_EQ(produtos->GetAUnidade(), "UN");
    EXPECT_EQ(produtos->GetALegendaAliquota(), "F");
    EXPECT_EQ(produtos->GetTipoproduto(), "1");
    EXPECT_EQ(produtos->FieldByName("LSAINALISTADEPRECOS").AsString(), "T");
    EXPECT_DOUBLE_EQ(produtos->FieldByName("NFATORREDUCAO").AsFloat(), 1);
    EXPECT_GT(produtos->GetID(), 0) << "the new row is read back with its id";
    // The digest stored with the row must equal one computed from the record as read back, with
    // its defaults and generated code included.
    EXPECT_EQ(ValorPadrao("select md5 from produtos where acodproduto = '000001'").AsString(),
              TMD5Registro::Produtos(produtos->DataSet()));

    // The greatest stored code decides, not a count continued from 000001: 123 plus one gives
    // 000124.
    InserirProduto("000123");
    Novo({});
    EXPECT_EQ(produtos->GetACodProduto(), "000124");
}

TEST_F(BaseProdutosTest, NextCodeIsTheNumericMaximum) {
    InserirProduto("9");
    InserirProduto("10");
    // As texts, 9 sorts after 10 and ABC after both. Taken as numbers, with ABC left out, the
    // greatest is 10 and the next is 11. The configured width of 1 is a minimum and does not cut
    // 11 short.
    InserirProduto("ABC");
    ContextoProdutos().QtdeDigCodProduto = 1;
    EXPECT_EQ(produtos->ProximoCodigoLivre(), "11");
    Novo({{"ACODBARRAS", Variant("B1")}});
    EXPECT_EQ(produtos->GetACodProduto(), "11");
}

TEST_F(BaseProdutosTest, CodesWithCheckDigit) {
    // Weights 2, 3, 4 run from the last digit leftwards and the digit is the sum modulo 11. For
    // 123: 3*2 + 2*3 + 1*4 = 16, remainder 5. For 12: 2*2 + 1*3 = 7.
    EXPECT_EQ(CalcularDigitoVerificador("123"), "5");
    EXPECT_EQ(CalcularDigitoVerificador("12"), "7");
    EXPECT_EQ(CalcularDigitoVerificador("19"), "0");  // 9*2 + 1*3 = 21: remainder 10 gives 0
    // Every generated code draws the next value, so the calls below get 12, 13, 14 and 15 in turn
    // and their order matters. The first becomes 127 with its digit, then 0127 at width 4.
    ExecutarFora("set generator produtos_cod_idgen to 11");
    ContextoProdutos().QtdeDigCodProduto = 4;
    EXPECT_EQ(produtos->GerarCodigo(true), "0127");
    ContextoProdutos().QtdeDigCodProduto = 0;
    EXPECT_EQ(produtos->GerarCodigo(true), "139");  // 13 and its digit
    ContextoProdutos().QtdeDigCodProduto = 5;
    EXPECT_EQ(produtos->GerarCodigo(false), "00014");
    ContextoProdutos().DigitoVerificador = true;
    Novo({});
    EXPECT_EQ(produtos->GetACodProduto(), "00152");  // 15 and its digit 2
}

TEST_F(BaseProdutosTest, ValidationRefusesBrokenTaxDataAndCodes) {
    ExecutarFora("insert into tabela_ncm (codigo, descricao) values ('84713012', 'PORTATEIS')");
    // This entry has a wrong length but does exist, so the refusal of X5 comes from the format
    // rule and not from a code missing in the table.
    ExecutarFora("insert into tabela_ncm (codigo, descricao) values ('8471', 'INVALIDO')");
    InserirProduto("300", "1", 10, "789300");
    struct Caso {
        std::vector<std::pair<std::string, Variant>> campos;
        std::string mensagem;
    };
    // Each row pairs the fields of a product with the exact message expected. X1 is exempt yet has
    // a rate, X2 is taxed without one, X3 joins tax substitution with a CST of full taxation, and
    // the leading blank of X8 does not hide the duplicate of 789300.
    const Caso casos[] = {
        {{{"ACODPRODUTO", Variant("X1")}, {"ALEGENDAALIQUOTA", Variant("I")}, {"NICMSVENDA", Variant(17.0)}},
         "A alíquota ICMS venda do produto 'X1' está incompatível com o tipo de tributação I(Isento). Verifique no "
         "cadastro de produtos, na aba Parâmetros tributários e de Custo."},
        {{{"ACODPRODUTO", Variant("X2")}, {"ALEGENDAALIQUOTA", Variant("T")}},
         "A alíquota ICMS venda do produto 'X2' está incompatível com o tipo de tributação T(Tributado). Verifique no "
         "cadastro de produtos, na aba Parâmetros tributários e de Custo."},
        {{{"ACODPRODUTO", Variant("X3")}, {"ALEGENDAALIQUOTA", Variant("F")}, {"ASITUACAOTRIB", Variant("000")}},
         "O CST do produto 'X3' não está compatível com o tipo de tributação escolhido.Verifique no cadastro de "
         "produtos, na aba Parâmetros tributários e de Custo. O CST está 00(Tributado integralmente) e o tipo de "
         "tributação F(Substituição tributária)"},
        {{{"ACODPRODUTO", Variant("X4")}, {"CLASS_FISCAL", Variant("84713099")}},
         "Erro: O NCM digitado não está cadastrado ou não existe"},
        {{{"ACODPRODUTO", Variant("X5")}, {"CLASS_FISCAL", Variant("8471")}},
         "Código do NCM inválido.\r\nFormatos válidos: 99, 99999999 ou 99999999-9 para importados"},
        {{{"ACODPRODUTO", Variant("X6")}, {"CEST", Variant("123")}},
         "Código Especificador da Substituição Tributária (CEST) inválido, o tamanho deve ser 7 dígitos"},
        {{{"ACODPRODUTO", Variant("X7")}, {"CEST", Variant("12A4567")}},
         "Código Especificador da Substituição Tributária (CEST) inválido, só serão permitidos números"},
        {{{"ACODPRODUTO", Variant("X8")}, {"ACODBARRAS", Variant(" 789300")}},
         "Já existe um produto cadastrado com esse mesmo código de barras."},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(Erro([&] { Novo(c.campos); }), c.mensagem);
        // The refused record is still pending in the dataset and must be dropped before the next
        // case appends its own.
        produtos->Cancel();
    }
    // A valid product passes every rule.
    EXPECT_EQ(Erro([&] {
                  Novo({{"ACODPRODUTO", Variant("X9")},
                        {"ALEGENDAALIQUOTA", Variant("T")},
                        {"APOSICAOALIQUOTA", Variant("01")},
                        {"ASITUACAOTRIB", Variant("000")},
                        {"CLASS_FISCAL", Variant("84713012")},
                        {"CEST", Variant("1234567")}});
              }),
              "");
    // Companies of the normal tax regime must give the NCM code.
    ContextoProdutos().CRT = "3";
    EXPECT_NE(Erro([&] {
                  Novo({{"ACODPRODUTO", Variant("X10")}});
              }).find("é necessário informar o código NCM"),
              std::string::npos);
    produtos->Cancel();
}

TEST_F(BaseProdutosTest, FieldRules) {
    produtos->AbrirLista("");
    produtos->Append();
    db::TField& cst = produtos->FieldByName("ASITUACAOTRIB");
    // The first digit and the last two are judged apart: 560 passes with a 5 in front, 900 fails
    // on the 9 although 000 is accepted, and 011 fails on its 11.
    for (const char* bom : {"", "000", "560", "090"}) EXPECT_EQ(Erro([&] { cst.SetAsString(bom); }), "") << bom;
    for (const char* ruim : {"900", "011", "0", "0A0"})
        EXPECT_EQ(Erro([&] { cst.SetAsString(ruim); }), "Código CST ICMS inválido") << ruim;
    EXPECT_EQ(Erro([&] { produtos->FieldByName("CST_IPI").SetAsString("53"); }), "");
    EXPECT_EQ(Erro([&] { produtos->FieldByName("CST_IPI").SetAsString("01"); }), "Código CST IPI inválido");
    for (double v : {0.0, 1.01, -1.0})
        EXPECT_EQ(Erro([&] { produtos->FieldByName("NFATORREDUCAO").SetAsFloat(v); }),
                  "Fator de redução inválido. Deve ser maior que 0(zero) e menor ou igual a 1(um)");
    EXPECT_EQ(Erro([&] { produtos->FieldByName("NFATORREDUCAO_COMPRA").SetAsFloat(0.5); }), "");
    // SetText cleans what it is given: outer blanks are cut, and a text made only of blanks is
    // stored as Null.
    produtos->FieldByName("ADESCRICAO").SetText("  TRIM  ");
    EXPECT_EQ(produtos->GetADescricao(), "TRIM");
    produtos->FieldByName("AREFERENCIA").SetText("   ");
    EXPECT_TRUE(produtos->FieldByName("AREFERENCIA").IsNull());
    // NOUTROS comes off both margins, 30 - 5 = 25 and 20 - 5 = 15. They are read before any
    // saving, so they follow the fields as these change.
    produtos->FieldByName("NLUCRO").SetAsFloat(30);
    produtos->FieldByName("NLUCRO2").SetAsFloat(20);
    produtos->FieldByName("NOUTROS").SetAsFloat(5);
    EXPECT_DOUBLE_EQ(produtos->FieldByName("NLUCRO_VV").AsFloat(), 25);
    EXPECT_DOUBLE_EQ(produtos->FieldByName("NLUCRO_AV").AsFloat(), 15);
    produtos->Cancel();
}

TEST_F(BaseProdutosTest, ChangingTheTypeOrDeletingLinkedProducts) {
    InserirProduto("400");
    InserirProduto("401");
    InserirPedido(1, {{"400", 1}});
    ASSERT_TRUE(produtos->Localizar(Variant("400")));
    produtos->Edit();
    produtos->FieldByName("TIPOPRODUTO").SetAsString("7");  // goods to goods: always allowed
    produtos->Gravar();
    produtos->Edit();
    // Going from goods to a service is refused because an order refers to product 400. The same
    // change passes for 401, which nothing refers to yet.
    produtos->FieldByName("TIPOPRODUTO").SetAsString("2");
    EXPECT_EQ(Erro([&] { produtos->Gravar(); }),
              "Não é possível mudar o tipo do produto se o mesmo tiver vinculado a pedidos, serviços e/ou documentos "
              "fiscais");
    produtos->Cancel();
    ASSERT_TRUE(produtos->Localizar(Variant("401")));
    produtos->Edit();
    produtos->FieldByName("TIPOPRODUTO").SetAsString("2");
    produtos->Gravar();
    EXPECT_EQ(ValorPadrao("select tipoproduto from produtos where acodproduto = '401'").AsString(), "2");

    ExecutarFora("insert into notas (id, acodempresa) values (77, '01')");
    ExecutarFora("insert into notas_items (nota_id, item_id, acodproduto) values (77, 1, '401')");
    EXPECT_EQ(Erro([&] { produtos->Delete(); }), "Não é possível excluir um produto com movimentação fiscal");
    // Items go before their invoice. SetUp does not empty notas, so invoice 77 has to be removed
    // here.
    ExecutarFora("delete from notas_items");
    ExecutarFora("delete from notas");
}

TEST_F(BaseProdutosTest, PricesPerPriceTable) {
    InserirProduto("500", "1", 100);
    ASSERT_TRUE(produtos->Localizar(Variant("500")));
    struct Caso {
        int tabela;
        double preco;
    };
    for (const Caso& c : {Caso{0, 90}, Caso{1, 100}, Caso{2, 80}, Caso{3, 70}, Caso{4, 60}, Caso{5, 50}, Caso{9, 100}})
        EXPECT_DOUBLE_EQ(produtos->GetPreco(c.tabela), c.preco) << c.tabela;
    EXPECT_DOUBLE_EQ(produtos->GetTabelaPrecos()->GetPrecoA(), 80);
}

TEST_F(BaseProdutosTest, DigestFollowsItsFields) {
    InserirProduto("600", "1", 10);
    ASSERT_TRUE(produtos->Localizar(Variant("600")));
    const std::string antes = produtos->GetMD5();
    EXPECT_EQ(antes.size(), 32u);
    produtos->Edit();
    produtos->FieldByName("MARCA").SetAsString("OUTRA");
    // MARCA is not part of the digest, while the price is. GetMD5 already differs before Gravar,
    // so it works on the current field values and not on the stored column.
    EXPECT_EQ(produtos->GetMD5(), antes);
    produtos->FieldByName("NPRECOVENDA").SetAsFloat(11);
    EXPECT_NE(produtos->GetMD5(), antes);
    produtos->Gravar();
    EXPECT_EQ(ValorPadrao("select md5 from produtos where acodproduto = '600'").AsString(), produtos->GetMD5());
}

TEST_F(BaseProdutosTest, ProviderKeepsTheWmsInformed) {
    auto wms = std::make_shared<FakeWms>();
    std::shared_ptr<core::IBundle> configuracao;
    RegistrarWmsConferenciaMercadoriasServicos(
        [&](const std::shared_ptr<IConnectionSession>& sessao, const std::shared_ptr<core::IBundle>& c) {
            EXPECT_EQ(sessao, nullptr);
            configuracao = c;
            return wms;
        });
    ContextoProdutos().TemIntegracaoWms = true;
    ContextoProdutos().UsaFotosServidorWms = true;
    ContextoProdutos().EndPointWms = "http://127.0.0.1:1/";
    ContextoProdutos().ApiKeyWms = "chave";
    InserirProduto("7");
    InserirProduto("12");

    // Searching for Null opens the dataset without a row, which gives the client dataset its
    // columns and an empty start.
    produtos->Localizar(Variant::Null());
    db::TClientDataSet cds("cdsProdutos");
    cds.SetProvider(&produtos->dspDados);
    cds.Open();
    cds.Append();
    cds.FieldByName("ACODEMPRESA").SetAsString(kEmpresa);
    cds.FieldByName("ADESCRICAO").SetAsString("ARRUELA");
    cds.FieldByName("AREFERENCIA").SetAsString("AR-1");
    cds.FieldByName("AUNIDADE").SetAsString("UN");
    cds.FieldByName("APOSICAOALIQUOTA").SetAsString("00");
    cds.FieldByName("ALEGENDAALIQUOTA").SetAsString("F");
    cds.FieldByName("NPRECOVENDA").SetAsFloat(1);
    // Post only keeps the row on the client. ApplyUpdates sends it through the provider, where the
    // product gets its code, 13 after 7 and 12, takes the same text as barcode, and is created in
    // the WMS.
    cds.Post();
    ASSERT_EQ(cds.ApplyUpdates(0), 0);
    ASSERT_EQ(wms->chamadas.size(), 1u);
    EXPECT_EQ(wms->chamadas[0], "criar|13|ARRUELA|13|AR-1");
    EXPECT_EQ(ValorPadrao("select product_id from produtos where acodproduto = '13'").AsString(), "wms-13");
    EXPECT_EQ(configuracao->GetString("server.end_point"), "http://127.0.0.1:1/");
    EXPECT_EQ(configuracao->GetString("server.api_key"), "chave");

    // A change: the first changed field goes, the others as empty texts.
    ExecutarFora("update produtos set product_id = 'wms-7' where acodproduto = '7'");
    produtos->Localizar(Variant("7"));
    db::TClientDataSet cds2("cdsProduto7");
    cds2.SetProvider(&produtos->dspDados);
    cds2.Open();
    cds2.Edit();
    cds2.FieldByName("AREFERENCIA").SetAsString("NOVA-REF");
    cds2.FieldByName("ACODBARRAS").SetAsString("1112223334445");
    cds2.Post();
    ASSERT_EQ(cds2.ApplyUpdates(0), 0);
    ASSERT_EQ(wms->chamadas.size(), 2u);
    EXPECT_EQ(wms->chamadas[1], "atualizar|wms-7|7||NOVA-REF|");

    // A WMS error stops the apply of that row with the WMS message.
    wms->erro = "Servidor WMS recusou o produto";
    produtos->Localizar(Variant::Null());
    db::TClientDataSet cds3("cdsNovo");
    cds3.SetProvider(&produtos->dspDados);
    cds3.Open();
    cds3.Append();
    cds3.FieldByName("ACODEMPRESA").SetAsString(kEmpresa);
    cds3.FieldByName("ADESCRICAO").SetAsString("PORCA");
    cds3.Post();
    // The fake's exception does not leave ApplyUpdates: it comes back as one counted error, and
    // the product is not inserted.
    EXPECT_EQ(cds3.ApplyUpdates(0), 1);
    EXPECT_EQ(Contagem("select count(*) from produtos where adescricao = 'PORCA'"), 0);
    ContextoPadrao();
}

TEST_F(BaseProdutosTest, StockNeedsAStrategyAndServicesHaveNone) {
    InserirProduto("700", "2");
    ASSERT_TRUE(produtos->Localizar(Variant("700")));
    EXPECT_TRUE(produtos->IsServico());
    EXPECT_DOUBLE_EQ(produtos->GetEstoqueAtual(), 0);
    EXPECT_TRUE(produtos->EstoqueInicializado());
    EXPECT_FALSE(produtos->TemEstoqueSuficiente(1, 1));
    produtos->BaixaEstoque(5);  // nothing for a service
    InserirProduto("701", "4");
    ASSERT_TRUE(produtos->Localizar(Variant("701")));
    EXPECT_FALSE(produtos->TemEstoqueSuficiente(1, 1));  // own use: not a type that is sold
    // An unassigned Variant is refused at once. Null is accepted by the setter and refused only
    // when VerificarSetor needs a sector.
    EXPECT_EQ(Erro([&] { produtos->SetSetor(Variant()); }), "Setor inválido");
    produtos->SetSetor(Variant::Null());
    EXPECT_EQ(Erro([&] { produtos->VerificarSetor(); }), "Setor inválido");
    produtos->Localizar(Variant("NADA"));
    EXPECT_EQ(Erro([&] { produtos->VerificarProduto(); }), "Não é possível executar operação: Produto não encontrado");
}

TEST_F(BaseProdutosTest, Descriptions) {
    EXPECT_EQ(DescricaoLegendaAliquota("S"), "Tributado pelo ISS");
    EXPECT_EQ(DescricaoLegendaAliquota("X"), "(Não suportado)");
    EXPECT_EQ(DescricaoCST("51"), "Diferimento");
    EXPECT_EQ(DescricaoCST("99"), "(Não suportado)");
}
