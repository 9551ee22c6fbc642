/*
 * Tests TConfig, which answers settings from a loaded tabparam row, with some answers overridden
 * by the station's local configuration file. The suite inserts one parameter row and one station;
 * SetUp then supplies the file and the current company before loading. Tests change the row
 * through Alterar, which also reloads it, or write from outside without reloading to see which
 * getters refresh. Because the row outlives each test, several tests put their values back at the
 * end. Small fakes stand in for the edit control and the invoice controller and record what
 * TConfig passes to them.
 */
#include "brevanto/uConfig.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ConexaoTeste.h"
#include "ConfigTeste.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uObjetosGlobais.h"
#include "ov_api/uEmail.h"
#include "ov_api/uExceptions.h"
#include "rtl/EditStyle.h"
#include "rtl/Exceptions.h"

namespace brevanto {
namespace {

class ConfigTest : public teste::ConexaoTest {
public:
    static void SetUpTestSuite() {
        teste::ConexaoTest::SetUpTestSuite();
        auto d = Db().Connect();
        teste::GarantirTabelasVizinhas(*d);
        // The values are chosen to tell columns apart: ambiente is 2 but nfce_ambiente 1, and the
        // two mail accounts differ in host, port and encryption. The spaces around 5102 are there
        // to be trimmed.
        ExecutarFora(
            "insert into tabparam (acodempresa, prazo_validade_orc, cod_cliente, lreferenciaoucodigo, ltab_enter, "
            "qtdedigcodproduto, nmaiordescglobal, produto_coringa, asituacao1, asituacao5, cfovenda_dentroestado, uf, "
            "layout_nfe, emite_nfe, ambiente, nfce_ambiente, tipocriptografia_boleto, smtpserver_boleto, "
            "smtpserverport_boleto, email_boleto, usuarioemail_boleto, senhaemail_boleto, nome_amigavel_email_boleto, "
            "requer_autenticacao_boleto, smtpserver_geral, tipocriptografia_geral, smtpserverport_geral, "
            "controlar_credito, modelo_orcamento, modelo_orcamento_email, modelo_pre_venda, app_config) values "
            "('01', 10, 0, 'F', 'T', 0, 12.5, 'CORINGA', 'Normal', 'Judicial', ' 5102 ', 'SP', 5, 'T', 2, 1, 0, "
            "'smtp.boleto', 587, 'boleto@loja', 'usr', 'segredo', 'Boletos', 'T', 'smtp.geral', 1, 465, 'F', 3, 4, 9, "
            "'roderad.forcar_envio_solicitacao_compras=True;produtos.marca_requerida=True')");
        // Station 3 matches the ID in the file SetUp writes; its sector 7 is what SetorDaEstacao
        // must find.
        ExecutarFora("insert into estacoes (id, setor_id) values (3, 7)");
    }

protected:
    void SetUp() override {
        teste::UsarConfigLocal(pasta_, "[Estacao]\nID=3\n");
        // The company has to be known before Carregar, since '01' selects the parameter row to
        // load.
        SetProvedorEmpresaAtual({[] { return std::string("01"); }, [] { return std::string("SP"); }});
        Config = std::make_unique<TConfig>(BancoPadrao(), TransacaoPadrao());
        Config->Carregar();
    }
    void TearDown() override {
        Config.reset();
        // The application configuration is process-wide: leave it as it was.
        ConfiguracaoAplicacao()->Clear();
        SetProvedorEmpresaAtual({});
        LiberarLocalConfig();
        ArquivoConfigLocal.clear();
    }
    // Changes the parameter row from another attachment and reloads.
    void Alterar(const std::string& set) {
        ExecutarFora("update tabparam set " + set + " where acodempresa = '01'");
        // Needed because most getters answer from the row already in memory and would otherwise
        // still show the old values.
        Config->Carregar();
    }

    teste::PastaTemp pasta_;
};

TEST_F(ConfigTest, GettersReadTheLoadedRowWithFlagsAsTAndF) {
    EXPECT_FALSE(Config->ReferenciaOuCodigo());
    EXPECT_TRUE(Config->TabEnter());
    EXPECT_TRUE(Config->EmiteNFe());
    EXPECT_FALSE(Config->VenderSemEstoque());  // column default 'F'
    EXPECT_EQ(Config->PrazoValidadeOrc(), 10);
    EXPECT_EQ(Config->Ambiente(), 2);
    EXPECT_EQ(Config->NFCeConfig().Ambiente(), 1);
    EXPECT_DOUBLE_EQ(Config->MaiorDescGlobal(), 12.5);
    EXPECT_EQ(Config->ProdutoCoringa(), "CORINGA");
    // Stored as ' 5102 ', so the getter trims both ends.
    EXPECT_EQ(Config->CFOVendaDentroEstado(), "5102");
    EXPECT_EQ(Config->UF(), "SP");
    EXPECT_EQ(Config->LayoutNFe(), 5);
    EXPECT_FALSE(TConfig::ControlaSeparacao());
    EXPECT_FALSE(TConfig::PermiteDescontoEmServicos());
    EXPECT_TRUE(TConfig::DestacarProdutoSemEstoque());
    EXPECT_EQ(TConfig::TiposProdutoVendaveis(), "1,2,3,7,8,A");
}

TEST_F(ConfigTest, AMissingColumnFailsNamingIt) {
    try {
        Config->LerInteiro("coluna_que_nao_existe");
        // FAIL records the failure and returns from the test without throwing, so the catch below
        // sees just what the getter threw.
        FAIL() << "expected an error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("coluna_que_nao_existe"), std::string::npos) << e.what();
    }
}

TEST_F(ConfigTest, SituacaoGivesTheFiveTextsAndEmptyOutside) {
    EXPECT_EQ(Config->Situacao(1), "Normal");
    EXPECT_EQ(Config->Situacao(5), "Judicial");
    // Text 2 was left out of the insert and reads as empty, the same answer as for the numbers 0
    // and 6, which lie outside 1 to 5.
    EXPECT_EQ(Config->Situacao(2), "");
    EXPECT_EQ(Config->Situacao(0), "");
    EXPECT_EQ(Config->Situacao(6), "");
}

TEST_F(ConfigTest, TravarVdrClienteAndUsaTabelaPrecosFollowTheFlagOrThePersonalizationNumber) {
    // The first four cases leave both flags off, so cod_cliente alone decides: 3 and 8 turn on the
    // first answer, 2 turns on both, 4 neither. The last two use 0, so that a true answer can come
    // just from the flag.
    struct Caso {
        const char* travar;
        const char* usaTabela;
        int codCliente;
        bool travarEsperado;
        bool tabelaEsperada;
    } casos[] = {
        {"F", "F", 3, true, false}, {"F", "F", 4, false, false}, {"F", "F", 2, true, true},
        {"F", "F", 8, true, false}, {"T", "F", 0, true, false},  {"F", "T", 0, false, true},
    };
    for (const Caso& c : casos) {
        Alterar(std::string("travar_vdr_cliente = '") + c.travar + "', usa_tabela_precos = '" + c.usaTabela +
                "', cod_cliente = " + std::to_string(c.codCliente));
        EXPECT_EQ(Config->TravarVdrCliente(), c.travarEsperado) << c.travar << " " << c.codCliente;
        EXPECT_EQ(Config->UsaTabelaPrecos(), c.tabelaEsperada) << c.usaTabela << " " << c.codCliente;
    }
    // The row is shared by the whole suite, so the values go back to those the other tests expect.
    Alterar("travar_vdr_cliente = 'F', usa_tabela_precos = 'F', cod_cliente = 0");
}

TEST_F(ConfigTest, LayoutOtherThanFiveIsRefused) {
    Alterar("layout_nfe = 4");
    try {
        Config->LayoutNFe();
        FAIL();
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(), "Versao de Layout da NF-e não suportada.");
    }
    // The getter test expects layout 5, so the refused value must not stay in the row.
    Alterar("layout_nfe = 5");
}

TEST_F(ConfigTest, StationModelOverrides) {
    // Without the station flags the columns answer.
    EXPECT_EQ(Config->ModeloOrcamento(), 3);
    EXPECT_EQ(Config->ModeloOrcamentoEmail(), 4);
    EXPECT_EQ(Config->ModeloPreVenda(), 9);
    EXPECT_EQ(Config->ModeloRomaneioSeparacao(), 1);

    // The file is swapped without calling Carregar, so the station flags are looked up when a
    // getter is called and not when the row is loaded.
    teste::UsarConfigLocal(pasta_,
                           "[Miscelaneas]\nUsarModeloOrcamentoLocal=1\nModeloOrcamento=7\nUsarModeloPedidoLocal=1\n"
                           "UsarModeloRomaneioSeparacaoLocal=1\n");
    EXPECT_EQ(Config->ModeloOrcamento(), 7);
    // The quotation's flag and model also govern the e-mailed quotation: the column holds 4, yet 7
    // is returned.
    EXPECT_EQ(Config->ModeloOrcamentoEmail(), 7);
    // The pre-sale shares the order's flag; no key gives 0 whatever the column holds.
    EXPECT_EQ(Config->ModeloPreVenda(), 0);
    // The flag is on but the file has no model key; here the answer is 1, unlike the 0 of the
    // pre-sale above.
    EXPECT_EQ(Config->ModeloRomaneioSeparacao(), 1);
}

TEST_F(ConfigTest, ObterDadosSMTPFillsFromTheAccountOfTheKind) {
    core::TSMTPData d;
    // A marker: it must survive the call, which shows that the structure is filled field by field
    // and not replaced.
    d.Reservado = "fica";
    // Kind 2 reads the columns ending in _boleto; kind 0, further down, reads those ending in
    // _geral.
    TConfig::ObterDadosSMTP(2, d);
    EXPECT_EQ(d.Host, "smtp.boleto");
    EXPECT_EQ(d.Porta, 587);
    EXPECT_EQ(d.EmailRemetente, "boleto@loja");
    EXPECT_EQ(d.NomeRemetente, "Boletos");
    EXPECT_EQ(d.Usuario, "usr");
    EXPECT_EQ(d.Senha, "segredo");
    EXPECT_FALSE(d.UsarTLS);  // tipocriptografia_boleto 0
    EXPECT_TRUE(d.RequerAutenticacao);
    EXPECT_EQ(d.Reservado, "fica");

    core::TSMTPData g;
    TConfig::ObterDadosSMTP(0, g);
    EXPECT_EQ(g.Host, "smtp.geral");
    EXPECT_EQ(g.Porta, 465);
    // tipocriptografia_geral is 1, in contrast to the 0 of the account above.
    EXPECT_TRUE(g.UsarTLS);

    core::TSMTPData nada;
    nada.Host = "intocado";
    // Kind 7 matches no account, so the structure is left as the caller passed it, neither cleared
    // nor refused.
    TConfig::ObterDadosSMTP(7, nada);
    EXPECT_EQ(nada.Host, "intocado");
    // The column name is built from the base name and the account's suffix: "email" becomes
    // "email_nfe".
    EXPECT_EQ(Config->ContaEmailNFe().Coluna("email"), "email_nfe");
}

// Keeps the last value given to each setter. The starting values differ from what a configured
// edit should hold, so a setter that was not called shows up: casas stays -1 unless
// SetDecimalPlaces runs.
struct EditFalso : ui::IEditStyle {
    ui::TEditType estilo = ui::esCurrency;
    int casas = -1, tamanho = -1;
    ui::TFilterEditOptions opcoes = 0;
    void SetEditStyle(ui::TEditType s) override { estilo = s; }
    void SetDecimalPlaces(int p) override { casas = p; }
    void SetOptions(ui::TFilterEditOptions o) override { opcoes = o; }
    void SetMaxLength(int l) override { tamanho = l; }
};

TEST_F(ConfigTest, ConfigurarEditCodProduto) {
    // With references off, 6 digits give an integer edit of length 6, while 0 digits give a
    // general edit of length 14. With references on, the digit count is ignored and the length is
    // 100. In the last case the file lacks UsarCodBarras, which counts as using barcodes; tamanho
    // stays -1 because no length is set.
    struct Caso {
        const char* refOuCodigo;
        int digitos;
        const char* ini;
        ui::TEditType estilo;
        int casas;
        int tamanho;
        ui::TFilterEditOptions opcoes;
    } casos[] = {
        {"F", 6, "[Dispositivos]\nUsarCodBarras=0\n", ui::esInteger, 6, 6, ui::foNumeric},
        {"F", 0, "[Dispositivos]\nUsarCodBarras=0\n", ui::esGeneral, 0, 14, ui::kDefaultFilterOptions},
        {"T", 6, "[Dispositivos]\nUsarCodBarras=0\n", ui::esGeneral, 0, 100, ui::kDefaultFilterOptions},
        {"F", 6, "", ui::esGeneral, 0, -1, ui::kDefaultFilterOptions},  // barcodes: nothing more
    };
    for (const Caso& c : casos) {
        // The digit count comes from the row and the barcode switch from the station file, so both
        // are replaced before each new edit is configured.
        teste::UsarConfigLocal(pasta_, c.ini);
        Alterar(std::string("lreferenciaoucodigo = '") + c.refOuCodigo +
                "', qtdedigcodproduto = " + std::to_string(c.digitos));
        EditFalso e;
        TConfig::ConfigurarEditCodProduto(e);
        EXPECT_EQ(e.estilo, c.estilo) << c.refOuCodigo << c.digitos << c.ini;
        EXPECT_EQ(e.casas, c.casas);
        EXPECT_EQ(e.tamanho, c.tamanho);
        EXPECT_EQ(e.opcoes, c.opcoes);
    }
    Alterar("lreferenciaoucodigo = 'F', qtdedigcodproduto = 0");
}

TEST_F(ConfigTest, AppConfigPairsAreMergedIntoTheApplicationConfiguration) {
    // SetUp has already loaded the row, so the pairs in app_config, split at the semicolon, are
    // present by now.
    auto& app = *ConfiguracaoAplicacao();
    EXPECT_TRUE(app.GetBooleanDef("roderad.forcar_envio_solicitacao_compras", false));
    EXPECT_TRUE(app.GetBooleanDef("produtos.marca_requerida", false));
    // This key and the next are in no pair. Asking with false here and true there shows that the
    // caller's default is returned for an absent key.
    EXPECT_FALSE(app.GetBooleanDef("produtos.grupo_requerido", false));
    EXPECT_TRUE(app.GetBooleanDef("dav.vr_credito.visivel", true));
}

TEST_F(ConfigTest, ControlarCreditoRefreshesTheRowOtherGettersDoNot) {
    EXPECT_FALSE(Config->ControlarCredito());
    // Written without Carregar, unlike Alterar, so the row in memory goes stale. The order of the
    // checks matters: ControlarCredito rereads the whole row, so the old DiasAtrasoContas has to
    // be read before it.
    ExecutarFora("update tabparam set controlar_credito = 'T', dias_atraso_contas = 9 where acodempresa = '01'");
    EXPECT_EQ(Config->DiasAtrasoContas(), 0);  // still the loaded row
    EXPECT_TRUE(Config->ControlarCredito());
    EXPECT_EQ(Config->DiasAtrasoContas(), 9);  // refreshed by ControlarCredito
    Alterar("controlar_credito = 'F', dias_atraso_contas = 0");
}

TEST_F(ConfigTest, QueryStringsOfTheConsumerInvoiceServicesAreCutAtTheQuestionMark) {
    Config->Tab_Param.Edit();
    Config->Tab_Param.FieldByName("nfce_ws_cons_hom").SetAsString("https://hom.sefaz/consulta?p=1&q=2");
    // Has no question mark, so it must be saved unchanged.
    Config->Tab_Param.FieldByName("nfce_ws_cons_prod").SetAsString("https://sefaz/consulta");
    // Gravar does the cutting: everything from the question mark on is dropped from the value
    // saved.
    Config->Gravar();
    // ValorFora reads from another attachment, which cannot see the change until it is committed.
    Connection->Transaction().CommitRetaining();
    EXPECT_EQ(ValorFora("select nfce_ws_cons_hom from tabparam").AsString(), "https://hom.sefaz/consulta");
    EXPECT_EQ(ValorFora("select nfce_ws_cons_prod from tabparam").AsString(), "https://sefaz/consulta");
}

TEST_F(ConfigTest, SetCodClienteCommitsForTheCurrentCompanyAndRefreshes) {
    Config->SetCodCliente(6);
    // No commit is made here, so seeing 6 from outside shows that the setter committed by itself;
    // the getter then answers 6 without a Carregar.
    EXPECT_EQ(ValorFora("select cod_cliente from tabparam where acodempresa = '01'").AsInteger(), 6);
    EXPECT_EQ(Config->CodCliente(), 6);
    Config->SetCodCliente(0);
    EXPECT_EQ(Config->CodCliente(), 0);
}

TEST_F(ConfigTest, SetorDaEstacao) {
    EXPECT_EQ(Config->SetorDaEstacao().AsInteger(), 7);
    teste::UsarConfigLocal(pasta_, "[Estacao]\nID=99\n");
    // Station 99 has no row in estacoes, which gives a null value and not an error.
    EXPECT_TRUE(Config->SetorDaEstacao().IsNull());
}

// Records the two XML settings, so the test can see what TConfig applied to the controller after
// creating it.
struct ControladorFalso : INFeControlador400 {
    bool gravar = false;
    std::string pasta;
    void SetGravarXmlWS(bool g) override { gravar = g; }
    void SetPastaXmlWS(const std::string& p) override { pasta = p; }
};

TEST_F(ConfigTest, CriarControladorNFe) {
    TParametrosControladorNFe recebidos;
    // The creator is global. The setter returns the previous one, which is put back at the end
    // because this lambda holds a reference to the local recebidos.
    auto anterior = SetCriadorControladorNFe([&](const TParametrosControladorNFe& p) {
        recebidos = p;
        return std::make_shared<ControladorFalso>();
    });
    // A save-XML flag with a folder that does not exist is refused.
    Alterar("gravar_xml_ws = 'T', pasta_xml_ws = '/nao/existe', modo_emissao_nfe = 5");
    std::shared_ptr<INFeControlador400> c;
    try {
        Config->CriarControladorNFe(c);
        FAIL();
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(),
                     "A pasta de armazenamento dos XMLs de comunicação da NF-e com a SEFAZ é inválida. Verifique nas "
                     "configurações e tente novamente");
    }
    // An existing folder passes the check that has just refused '/nao/existe', and emission mode 6
    // selects "VR" as authorizer.
    Alterar("gravar_xml_ws = 'T', pasta_xml_ws = '" + pasta_.Caminho() + "', modo_emissao_nfe = 6");
    Config->CriarControladorNFe(c);
    ASSERT_TRUE(c);
    EXPECT_EQ(recebidos.UFAutorizador, "VR");
    EXPECT_EQ(recebidos.Ambiente, 2);
    EXPECT_EQ(recebidos.RepositorioCertificado, 2);
    EXPECT_EQ(recebidos.UFEmpresa, "SP");
    // The controller comes back through its interface, so a cast is needed to reach the recorded
    // values.
    auto* falso = dynamic_cast<ControladorFalso*>(c.get());
    EXPECT_TRUE(falso->gravar);
    EXPECT_EQ(falso->pasta, pasta_.Caminho());
    Alterar("gravar_xml_ws = 'F', pasta_xml_ws = null, modo_emissao_nfe = 1");
    Config->CriarControladorNFe(c);
    // Back in mode 1 the authorizer is the company's own state.
    EXPECT_EQ(recebidos.UFAutorizador, "SP");
    SetCriadorControladorNFe(anterior);
}

}  // namespace
}  // namespace brevanto
