#pragma once
// Company parameters: TConfig, the business object over the first row of
// TABPARAM (one getter per column the program reads, a few computed answers,
// the three SMTP accounts, the electronic-invoice settings and the station's
// overrides of the print and e-mail model numbers).
//
// One TConfig is created and loaded (Carregar) by the start-up and kept in
// Config until the program ends. Between Carregar and the end of the run the
// getters read the row as it was loaded, except ControlarCredito,
// CriarControladorNFe and SetCodCliente, which refresh it.
//
// A getter whose column the parameter row lacks fails with the dataset's
// field-not-found error naming the column; nothing is cached or defaulted.
//
// Secrets: the e-mail passwords (TEmailAccount::SenhaEmail) and the API keys
// (ApiKeyRendiva, ApiKeyWms) are read for the services that need them and are
// never logged or shown.
//
// User-interface thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "db/Firebird.h"
#include "db/Query.h"
#include "rtl/Variant.h"
#include "uBizObj.h"

namespace core {
struct TSMTPData;
}
namespace ui {
class IEditStyle;
}

namespace brevanto {

class TConfig;

// One SMTP account of the parameters. The kind chooses the columns: stem +
// "_nfe" (1, electronic invoice), "_boleto" (2) or "_geral" (any other; the
// program passes 0).
class TEmailAccount {
public:
    TEmailAccount(TConfig& owner, int tipo) : owner_(owner), tipo_(tipo) {}
    int Tipo() const { return tipo_; }
    // The column of the stem for this account's kind.
    std::string Coluna(std::string_view radical) const;

    std::string Email() const;
    bool RequerAutenticacao() const;
    // Above 0: a secured connection.
    int TipoCriptografia() const;
    // Secret: never log or show it.
    std::string SenhaEmail() const;
    std::string SmtpServer() const;
    std::string NomeAmigavelEmail() const;
    int SmtpServerPort() const;
    std::string UsuarioEmail() const;

private:
    TConfig& owner_;
    int tipo_;
};

class TNFCeConfig {
public:
    explicit TNFCeConfig(TConfig& owner) : owner_(owner) {}
    // "nfce_ambiente": the environment of consumer electronic invoices.
    int Ambiente() const;

private:
    TConfig& owner_;
};

// The electronic-invoice 4.00 controller of the service clients, as the
// parameters set it up.
class INFeControlador400 {
public:
    virtual ~INFeControlador400() = default;
    virtual void SetGravarXmlWS(bool gravar) = 0;
    virtual void SetPastaXmlWS(const std::string& pasta) = 0;
};
// What the controller is made from.
struct TParametrosControladorNFe {
    int Ambiente = 0;
    // 1: the current user's certificate store; 2: the machine's.
    int RepositorioCertificado = 2;
    std::string NumSerieCertificado;
    // The authority's state code ("VN", "VR" or the company's state).
    std::string UFAutorizador;
    std::string UFEmpresa;
    std::string PastaSchemas;
};
using TCriadorControladorNFe =
    std::function<std::shared_ptr<INFeControlador400>(const TParametrosControladorNFe& parametros)>;
// Installed by the electronic-invoice client; returns the previous maker.
TCriadorControladorNFe SetCriadorControladorNFe(TCriadorControladorNFe criador);

class TConfig : public TBizObj {
public:
    // On the given database and transaction.
    TConfig(db::Database* database, db::Transaction* transaction);
    ~TConfig() override;

    // ---- components
    // "SELECT *\nFROM TABPARAM"; cached updates written through
    // Tab_ParamUpdateRecord.
    db::TIBQuery Tab_Param;
    // read_committed, rec_version, nowait: used only by SetCodCliente.
    db::Transaction IBTransaction1;

    // ---- operations
    // Closes and reopens Tab_Param; the row's "app_config" text, when the
    // column exists, is merged into ConfiguracaoAplicacao() (pairs separated by ";").
    void Carregar();
    // Stores the customer-personalization number of the current company in its
    // own transaction (committed keeping the context; rolled back on error),
    // then refreshes Tab_Param.
    void SetCodCliente(int numero);
    // Fills the record from the account of the kind (0 general, 1 electronic
    // invoice, 2 boleto; any other kind leaves it untouched), always through the
    // process-wide Config. Reservado is left as it was.
    static void ObterDadosSMTP(int tipo, core::TSMTPData& dados);
    // Prepares the order window's product-code edit (process-wide Config).
    static void ConfigurarEditCodProduto(ui::IEditStyle& edit);
    // Creates the electronic-invoice 4.00 controller from the parameters.
    void CriarControladorNFe(std::shared_ptr<INFeControlador400>& controlador);
    // Posts an edited row and writes it (Tab_ParamUpdateRecord); no commit.
    void Gravar();

    // ---- booleans
    bool ReferenciaOuCodigo();
    bool TabEnter();
    bool MudarPrecoUnit();
    bool DigitoVerificador();
    bool PermiteChequesZero();
    bool ReservarPedidoNoSalvar();
    bool AuditarAltPrecosProduto();
    bool RecalcDescAoMudarFormaPgtoPed();
    bool VerificarPoliticaDePrecos();
    bool UsarSenhaParaVendedor();
    bool RecalcDescUnitNoDescSubTotal();
    bool EmiteNFe();
    bool GravarXmlWS();
    bool PermiteFzPreVendas();
    bool PermiteFzDAV();
    bool ImprimirEmailNosRelatorios();
    bool PodeCadProdSemNCM();
    bool MostrarObsClientePedido();
    bool VenderSemEstoque();
    bool BloquearContaAutoNDiasAtraso();
    bool CompatPrecos();
    bool PrecoAvAuto();
    bool ImpCaractProdDAV();
    bool AgruparItensRomSep();
    bool PermiteExcluirItemPed();
    bool ExibirPrecosAB();
    bool ExibirPrecosAtacado();
    bool UsarFPCliente();
    bool ReservarOSNoSalvar();
    bool ImprimirCNPJNosRelatorios();
    bool ImprimirRazSclNosRelatorios();
    bool ConverterRedPrecoDescPed();
    bool ExigirCorretorPedido();
    bool ProibirVendaProdDesat();
    // Stock kept per sector with a twin sector 1000 higher.
    bool PermiteEmissaoRomaneio();
    bool DescontoPorPecas();
    bool TemIntegracaoRendiva();
    bool InfEndEntgCupom();
    bool AprovarSolicitCompraAuto();
    bool EnviarSolicCmpAutoCotacao();
    bool TemIntegracaoWms();
    bool TemConferenciaMercadoriasWms();
    bool UsaFotosServidorWms();

    // ---- integers
    int DiasAtrasoContas();
    // The customer-personalization number; what it turns on is named in
    // uPersonalizacao.h (personalizacao::...), never tested bare.
    int CodCliente();
    int Ambiente();
    int ModoEmissaoNFe();
    int MetodoCalcVrICMS();
    int QtdeDigCodProduto();
    int TipoFretePadrao();
    int TipoOrdemRomSep();
    int PrazoValidadeOrc();
    int TipoIncFornAutoCotacao();
    int DiasLimiteVendaProdDesat();
    int DiasValidadeCotacao();
    int QtdePecasParaDesconto();
    int TemaSistema();
    int TipoAlertaFaltaEstoque();
    int CodIdentServidorFotos();
    int ModeloTelaSolicitacaoCompra();

    // ---- floating
    double MaiorDescGlobal();
    double JurosMora();
    double PercMulta();
    double MaiorDescUnit();

    // ---- texts
    std::string ProdutoCoringa();
    std::string PastaXmlWS();
    std::string ComportamentoItensPed();
    std::string MetodoArred();
    std::string EndPointRendiva();
    // Secret.
    std::string ApiKeyRendiva();
    std::string EndPointWms();
    // Secret.
    std::string ApiKeyWms();

    // ---- computed
    // Refreshes the row first unless it is being edited.
    bool ControlarCredito();
    // "ASituacao1".."ASituacao5"; "" for any other index.
    std::string Situacao(int indice);
    // Trimmed.
    std::string CFOVendaDentroEstado();
    std::string UF();
    // 5 when "layout_nfe" is 5; any other raises core::EValidationError
    // "Versao de Layout da NF-e não suportada."
    int LayoutNFe();
    bool TravarVdrCliente();
    bool UsaTabelaPrecos();
    bool UsaConferenciaWms();
    static bool ControlaSeparacao() { return false; }
    static bool PermiteDescontoEmServicos() { return false; }
    static bool DestacarProdutoSemEstoque() { return true; }
    // "1,2,3,7,8,A".
    static std::string TiposProdutoVendaveis();
    // setor_id of the station (LocalConfig().EstacaoID()) in "estacoes"; Null
    // when there is no row.
    rtl::Variant SetorDaEstacao();

    TEmailAccount& ContaEmailGeral() { return *contaGeral_; }
    TEmailAccount& ContaEmailNFe() { return *contaNFe_; }
    TEmailAccount& ContaEmailBoleto() { return *contaBoleto_; }
    TNFCeConfig& NFCeConfig() { return *nfceConfig_; }

    // ---- print and e-mail models (station overrides first)
    int ModeloPedido();
    int ModeloPreVenda();
    int ModeloOrcamento();
    int ModeloOrdemServico();
    int ModeloRomaneioSeparacao();
    int ModeloPedidoEmail();
    int ModeloPreVendaEmail();
    int ModeloOrcamentoEmail();

    // ---- column access (also used by the accounts)
    bool LerBoolean(std::string_view coluna);
    int LerInteiro(std::string_view coluna);
    double LerReal(std::string_view coluna);
    std::string LerTexto(std::string_view coluna);

private:
    void Montar();
    void Tab_ParamBeforePost(db::TDataSet& dataSet);
    void Tab_ParamUpdateRecord(db::TDataSet& dataSet, db::TUpdateKind tipo, db::TUpdateAction& acao);
    int Modelo(std::string_view flagEstacao, std::string_view chaveEstacao, int padraoEstacao, std::string_view coluna);

    std::unique_ptr<TEmailAccount> contaGeral_;
    std::unique_ptr<TEmailAccount> contaNFe_;
    std::unique_ptr<TEmailAccount> contaBoleto_;
    std::unique_ptr<TNFCeConfig> nfceConfig_;
};

// The process-wide company parameters: made and loaded by the start-up, freed
// by it at the end. Null before and after.
extern std::unique_ptr<TConfig> Config;

}  // namespace brevanto
