/*
 * Gives the rest of the program typed access to the settings row of TABPARAM, and mixes in station
 * settings and per-customer rules where a value depends on them. Carregar opens the row, the
 * getters read it through the four Ler functions, and Gravar posts and applies edits held in the
 * cache. The e-mail accounts and the NFC-e settings are thin views that read the same row through
 * their owner. The customer code is the exception on the write side: it is updated directly in a
 * transaction owned by the object, after which the row is reread.
 */
#include "uConfig.h"

#include <filesystem>

#include "ov_api/uEmail.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uString.h"
#include "ov_api/uUtils.h"
#include "rtl/EditStyle.h"
#include "rtl/StrUtils.h"
#include "uConstantes.h"
#include "uConsultas.h"
#include "uLocalConfig.h"
#include "uObjetosGlobais.h"
#include "uPersonalizacao.h"
#include "uTableDataUpdater.h"

namespace brevanto {

// ObterDadosSMTP and ConfigurarEditCodProduto dereference this pointer, so it must be filled
// before either is called.
std::unique_ptr<TConfig> Config;

namespace {

// A function-local static is built on first use, so a maker can be registered during start-up
// whatever the initialisation order of the source files.
TCriadorControladorNFe& CriadorControladorNFe() {
    static TCriadorControladorNFe c;
    return c;
}

// The text from the first "?" on cut off.
void CortarNaInterrogacao(db::TDataSet& ds, std::string_view coluna) {
    db::TField* f = ds.FindField(coluna);
    // A table without the column, or a null value, is left as it is.
    if (!f || f->IsNull()) return;
    const std::string v = f->AsString();
    const auto pos = v.find('?');
    // The field is written only when a "?" is found: "abc?p=1" becomes "abc", and "abc" is not
    // touched.
    if (pos != std::string::npos) f->SetAsString(v.substr(0, pos));
}

}  // namespace

// Swaps the maker and hands back the previous one, so a caller can put it back later. Passing an
// empty maker makes CriarControladorNFe raise its "não está disponível" error.
TCriadorControladorNFe SetCriadorControladorNFe(TCriadorControladorNFe criador) {
    TCriadorControladorNFe anterior = std::move(CriadorControladorNFe());
    CriadorControladorNFe() = std::move(criador);
    return anterior;
}

// ======================= TEmailAccount =======================

std::string TEmailAccount::Coluna(std::string_view radical) const {
    // The account type picks the column suffix: "email" becomes "email_nfe" for type 1,
    // "email_boleto" for type 2 and "email_geral" for 0 or any other number.
    const char* sufixo = tipo_ == 1 ? "_nfe" : tipo_ == 2 ? "_boleto" : "_geral";
    return std::string(radical) + sufixo;
}

// The account getters hold no values of their own; each call reads the owner's current row, so a
// reload shows up here at once.
std::string TEmailAccount::Email() const { return owner_.LerTexto(Coluna("email")); }
bool TEmailAccount::RequerAutenticacao() const { return owner_.LerBoolean(Coluna("requer_autenticacao")); }
int TEmailAccount::TipoCriptografia() const { return owner_.LerInteiro(Coluna("tipocriptografia")); }
std::string TEmailAccount::SenhaEmail() const { return owner_.LerTexto(Coluna("senhaemail")); }
std::string TEmailAccount::SmtpServer() const { return owner_.LerTexto(Coluna("smtpserver")); }
std::string TEmailAccount::NomeAmigavelEmail() const { return owner_.LerTexto(Coluna("nome_amigavel_email")); }
int TEmailAccount::SmtpServerPort() const { return owner_.LerInteiro(Coluna("smtpserverport")); }
std::string TEmailAccount::UsuarioEmail() const { return owner_.LerTexto(Coluna("usuarioemail")); }

int TNFCeConfig::Ambiente() const { return owner_.LerInteiro("nfce_ambiente"); }

// ======================= TConfig =======================

TConfig::TConfig(db::Database* database, db::Transaction* transaction)
    : TBizObj(database, transaction), Tab_Param("Tab_Param") {
    Montar();
}

// The account and NFC-e views refer back to this object, so they are released first. SetCodCliente
// ends with a retaining commit, which keeps the transaction open, so the rollback here closes what
// is left. Errors are swallowed because an exception leaving a destructor would end the program.
TConfig::~TConfig() {
    nfceConfig_.reset();
    contaBoleto_.reset();
    contaNFe_.reset();
    contaGeral_.reset();
    try {
        if (IBTransaction1.InTransaction()) IBTransaction1.Rollback();
    } catch (...) {
    }
}

void TConfig::Montar() {
    RegistrarQuery(Tab_Param);
    if (Database()) IBTransaction1.SetDatabase(*Database());
    // With read_committed and rec_version a read gets the latest committed version of a row even
    // while another transaction is changing it; with nowait a lock conflict fails at once instead
    // of blocking the user.
    IBTransaction1.SetParams({"read_committed", "rec_version", "nowait"});
    Tab_Param.SetSQLText("SELECT *\nFROM TABPARAM");
    // Posted changes stay in memory until Gravar applies them.
    Tab_Param.SetCachedUpdates(true);
    // Both handlers capture this, so the object must stay at the same address for as long as the
    // dataset can call them.
    Tab_Param.BeforePost = [this](db::TDataSet& ds) { Tab_ParamBeforePost(ds); };
    Tab_Param.OnUpdateRecord = [this](db::TDataSet& ds, db::TUpdateKind k, db::TUpdateAction& a) {
        Tab_ParamUpdateRecord(ds, k, a);
    };
    contaGeral_ = std::make_unique<TEmailAccount>(*this, 0);
    contaNFe_ = std::make_unique<TEmailAccount>(*this, 1);
    contaBoleto_ = std::make_unique<TEmailAccount>(*this, 2);
    nfceConfig_ = std::make_unique<TNFCeConfig>(*this);
}

// Runs on each Post, so the two values are already cut when the row enters the update cache.
void TConfig::Tab_ParamBeforePost(db::TDataSet& dataSet) {
    CortarNaInterrogacao(dataSet, "nfce_ws_cons_prod");
    CortarNaInterrogacao(dataSet, "nfce_ws_cons_hom");
}

// Called while Gravar applies the cached changes; the shared updater does the writing and also
// receives acao.
void TConfig::Tab_ParamUpdateRecord(db::TDataSet& dataSet, db::TUpdateKind tipo, db::TUpdateAction& acao) {
    TTableDataUpdater::UpdateRecord("TABPARAM", dataSet, tipo, acao, rtl::Variant("ACODEMPRESA"), "UPDATED");
}

void TConfig::Carregar() {
    // Closing first makes Open run the SELECT again instead of keeping the rows already loaded.
    Tab_Param.Close();
    Tab_Param.Open();
    // FindField rather than FieldByName, so a table without this column still loads and the
    // application settings stay as they were.
    if (db::TField* f = Tab_Param.FindField("app_config")) {
        const std::string texto = f->AsString();
        ConfiguracaoAplicacao()->SetDelimitedText(texto);
    }
}

void TConfig::Gravar() {
    // An edit in progress is not in the cache yet, so it must be posted before ApplyUpdates or it
    // would be missed. Post also triggers the cut in Tab_ParamBeforePost.
    if (core::IsDataSetEditing(Tab_Param)) Tab_Param.Post();
    Tab_Param.ApplyUpdates();
}

// Writes the code straight to the table for the current company, past the dataset and its cache,
// so the change is stored without calling Gravar.
void TConfig::SetCodCliente(int numero) {
    // The retaining commit and rollback below leave the transaction active, so a second call finds
    // it open and must not start it again.
    if (!IBTransaction1.InTransaction()) IBTransaction1.Start();
    try {
        db::Statement IBSQL2(*Database(), IBTransaction1,
                             "update tabparam set cod_cliente = :cod_cliente where acodempresa = :acodempresa");
        IBSQL2.SetParam("acodempresa", rtl::Variant(CodigoEmpresaAtual()));
        IBSQL2.SetParam("cod_cliente", rtl::Variant(numero));
        IBSQL2.Execute();
        IBTransaction1.CommitRetaining();
    } catch (...) {
        // A failure of the rollback itself is dropped so that the throw below passes on the
        // original error.
        try {
            IBTransaction1.RollbackRetaining();
        } catch (...) {
        }
        throw;
    }
    // The update went around the dataset, so the row is reread for CodCliente to return the new
    // number. After a failure this step is not reached.
    Tab_Param.Refresh();
}

void TConfig::ObterDadosSMTP(int tipo, core::TSMTPData& dados) {
    TConfig& cfg = *Config;
    TEmailAccount* conta = tipo == 0   ? &cfg.ContaEmailGeral()
                           : tipo == 1 ? &cfg.ContaEmailNFe()
                           : tipo == 2 ? &cfg.ContaEmailBoleto()
                                       : nullptr;
    // For a type other than 0, 1 or 2 the caller's dados keep whatever they held, with no error
    // raised.
    if (!conta) return;
    dados.NomeRemetente = conta->NomeAmigavelEmail();
    dados.Host = conta->SmtpServer();
    dados.Porta = conta->SmtpServerPort();
    dados.EmailRemetente = conta->Email();
    dados.Usuario = conta->UsuarioEmail();
    dados.Senha = conta->SenhaEmail();
    // Any value above zero switches TLS on, so 1 and 2 have the same effect here.
    dados.UsarTLS = conta->TipoCriptografia() > 0;
    dados.RequerAutenticacao = conta->RequerAutenticacao();
}

// Starts from free alphanumeric entry and narrows it by configuration. The order of the tests
// matters: searching by reference wins over bar codes, and bar codes win over the fixed digit
// count.
void TConfig::ConfigurarEditCodProduto(ui::IEditStyle& edit) {
    TConfig& cfg = *Config;
    edit.SetDecimalPlaces(0);
    edit.SetEditStyle(ui::esGeneral);
    edit.SetOptions(ui::foAlpha | ui::foNumeric | ui::foChar);
    if (cfg.ReferenciaOuCodigo()) {
        edit.SetMaxLength(100);
        return;
    }
    // With bar codes in use the general style set above stays and no maximum length is set here.
    if (LocalConfig().UsarCodBarras()) return;
    edit.SetMaxLength(14);
    const int digitos = cfg.QtdeDigCodProduto();
    // A count of 6 allows only digits and at most 6 of them; zero or less keeps the alphanumeric
    // entry of up to 14 characters.
    if (digitos > 0) {
        edit.SetDecimalPlaces(digitos);
        edit.SetEditStyle(ui::esInteger);
        edit.SetOptions(ui::foNumeric);
        edit.SetMaxLength(digitos);
    }
}

// Collects and checks all parameters before the maker is called, so a failed check leaves the
// caller's controlador unchanged.
void TConfig::CriarControladorNFe(std::shared_ptr<INFeControlador400>& controlador) {
    // Rereads the row so that the controller is built from the stored settings and not from those
    // loaded earlier.
    Tab_Param.Refresh();
    TParametrosControladorNFe p;
    const int modo = ModoEmissaoNFe();
    // Emission modes 5 and 6 replace the state with "VN" and "VR"; in other modes the configured
    // state authorises.
    p.UFAutorizador = modo == 5 ? "VN" : modo == 6 ? "VR" : UF();
    const bool gravarXml = GravarXmlWS();
    const std::string pastaXml = PastaXmlWS();
    if (gravarXml) {
        std::error_code ec;
        // The folder matters only when XML saving is on. The error-code overload returns false
        // instead of throwing, so an unreadable path ends in the same validation message as a
        // missing one.
        if (rtl::Trim(pastaXml).empty() || !std::filesystem::is_directory(pastaXml, ec))
            throw core::EValidationError(
                "A pasta de armazenamento dos XMLs de comunicação da NF-e com a SEFAZ é inválida. Verifique "
                "nas configurações e tente novamente");
    }
    // Called only for its check: it raises an error when the configured layout is not supported,
    // and the result is not needed.
    LayoutNFe();
    p.Ambiente = Ambiente();
    p.RepositorioCertificado = LocalConfig().CertificadoCurrentUser();
    p.NumSerieCertificado = LocalConfig().NumSerieCert();
    p.UFEmpresa = UFEmpresaAtual();
    p.PastaSchemas = LocalConfig().PastaSchemas();
    if (!CriadorControladorNFe())
        throw core::EOperationError("O componente da NF-e não está disponível nesta instalação");
    // A registered maker has to return a controller, because the setters run on it right away.
    controlador = CriadorControladorNFe()(p);
    controlador->SetGravarXmlWS(gravarXml);
    controlador->SetPastaXmlWS(pastaXml);
}

// ---- column access ----------------------------------------------------------------

bool TConfig::LerBoolean(std::string_view coluna) {
    const rtl::Variant v = Tab_Param.FieldByName(coluna).Value();
    switch (v.Type()) {
        case rtl::VarType::Empty:
        case rtl::VarType::Null:
            return false;
        case rtl::VarType::String: {
            // Flags are the texts "T" and "F".
            const std::string& s = v.RawString();
            // Only the first letter counts, in either case: "T", "true" and "Yes" are true, while
            // "F", "1" and an empty text are false.
            return !s.empty() && (s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y');
        }
        default:
            // Columns of other types, such as numbers, follow the variant's own conversion.
            return v.AsBoolean();
    }
}

int TConfig::LerInteiro(std::string_view coluna) { return Tab_Param.FieldByName(coluna).AsInteger(); }

double TConfig::LerReal(std::string_view coluna) { return Tab_Param.FieldByName(coluna).AsFloat(); }

std::string TConfig::LerTexto(std::string_view coluna) { return Tab_Param.FieldByName(coluna).AsString(); }

// ---- booleans ----------------------------------------------------------------------

bool TConfig::ReferenciaOuCodigo() { return LerBoolean("LREFERENCIAOUCODIGO"); }
// These getters cache nothing, so a value changed by Carregar or a refresh is seen on the next
// call.
bool TConfig::TabEnter() { return LerBoolean("LTab_Enter"); }
bool TConfig::MudarPrecoUnit() { return LerBoolean("LMudarPrecoUnit"); }
bool TConfig::DigitoVerificador() { return LerBoolean("LDIGITO_VERIFICADOR"); }
bool TConfig::PermiteChequesZero() { return LerBoolean("Permite_Cheques_Zero"); }
bool TConfig::ReservarPedidoNoSalvar() { return LerBoolean("Reservar_Pedido_No_Salvar"); }
bool TConfig::AuditarAltPrecosProduto() { return LerBoolean("Auditar_Alt_Precos_Produto"); }
bool TConfig::RecalcDescAoMudarFormaPgtoPed() { return LerBoolean("RecalcDescAoMudarFormaPGTO_PED"); }
bool TConfig::VerificarPoliticaDePrecos() { return LerBoolean("VerificarPoliticaDePrecos"); }
bool TConfig::UsarSenhaParaVendedor() { return LerBoolean("UsarSenhaParaVendedor"); }
bool TConfig::RecalcDescUnitNoDescSubTotal() { return LerBoolean("RecalcDescUnitNoDescSubTotal"); }
bool TConfig::EmiteNFe() { return LerBoolean("emite_nfe"); }
bool TConfig::GravarXmlWS() { return LerBoolean("gravar_xml_ws"); }
bool TConfig::PermiteFzPreVendas() { return LerBoolean("permite_fz_pre_vendas"); }
bool TConfig::PermiteFzDAV() { return LerBoolean("permite_fz_dav"); }
bool TConfig::ImprimirEmailNosRelatorios() { return LerBoolean("Imprimir_Email_Nos_Relatorios"); }
bool TConfig::PodeCadProdSemNCM() { return LerBoolean("pode_cad_prod_sem_ncm"); }
bool TConfig::MostrarObsClientePedido() { return LerBoolean("MOSTRAR_OBS_CLIENTE_PEDIDO"); }
bool TConfig::VenderSemEstoque() { return LerBoolean("lvendersemestoque"); }
bool TConfig::BloquearContaAutoNDiasAtraso() { return LerBoolean("BloquearContaAutoNDiasAtraso"); }
bool TConfig::CompatPrecos() { return LerBoolean("compat_precos"); }
bool TConfig::PrecoAvAuto() { return LerBoolean("preco_av_auto"); }
bool TConfig::ImpCaractProdDAV() { return LerBoolean("imp_caract_prod_dav"); }
bool TConfig::AgruparItensRomSep() { return LerBoolean("agrupar_itens_rom_sep"); }
bool TConfig::PermiteExcluirItemPed() { return LerBoolean("permite_excluir_item_ped"); }
bool TConfig::ExibirPrecosAB() { return LerBoolean("exibir_precos_ab"); }
bool TConfig::ExibirPrecosAtacado() { return LerBoolean("exibir_precos_atacado"); }
bool TConfig::UsarFPCliente() { return LerBoolean("usar_fp_cliente"); }
bool TConfig::ReservarOSNoSalvar() { return LerBoolean("reservar_os_no_salvar"); }
bool TConfig::ImprimirCNPJNosRelatorios() { return LerBoolean("imprimir_cnpj_nos_relatorios"); }
bool TConfig::ImprimirRazSclNosRelatorios() { return LerBoolean("imprimir_raz_scl_nos_relatorios"); }
bool TConfig::ConverterRedPrecoDescPed() { return LerBoolean("converter_red_preco_desc_ped"); }
bool TConfig::ExigirCorretorPedido() { return LerBoolean("exigir_corretor_pedido"); }
bool TConfig::ProibirVendaProdDesat() { return LerBoolean("proibir_venda_prod_desat"); }
bool TConfig::PermiteEmissaoRomaneio() { return LerBoolean("permite_emissao_romaneio"); }
bool TConfig::DescontoPorPecas() { return LerBoolean("desconto_por_pecas"); }
bool TConfig::TemIntegracaoRendiva() { return LerBoolean("tem_integracao_rendiva"); }
bool TConfig::InfEndEntgCupom() { return LerBoolean("inf_end_entg_cupom"); }
bool TConfig::AprovarSolicitCompraAuto() { return LerBoolean("aprovar_solicit_compra_auto"); }
bool TConfig::EnviarSolicCmpAutoCotacao() { return LerBoolean("enviar_solic_cmp_auto_cotacao"); }
bool TConfig::TemIntegracaoWms() { return LerBoolean("tem_integracao_wms"); }
bool TConfig::TemConferenciaMercadoriasWms() { return LerBoolean("tem_conferencia_mercadorias_wms"); }
bool TConfig::UsaFotosServidorWms() { return LerBoolean("usa_fotos_servidor_wms"); }

// ---- integers ------------------------------------------------------------------------

int TConfig::DiasAtrasoContas() { return LerInteiro("dias_atraso_contas"); }
// Stored by SetCodCliente; TravarVdrCliente and UsaTabelaPrecos pass it to the customer-specific
// rules.
int TConfig::CodCliente() { return LerInteiro("cod_cliente"); }
int TConfig::Ambiente() { return LerInteiro("ambiente"); }
int TConfig::ModoEmissaoNFe() { return LerInteiro("modo_emissao_nfe"); }
int TConfig::MetodoCalcVrICMS() { return LerInteiro("metodo_calc_vr_icms"); }
int TConfig::QtdeDigCodProduto() { return LerInteiro("QtdeDigCodProduto"); }
int TConfig::TipoFretePadrao() { return LerInteiro("tipo_frete_padrao"); }
int TConfig::TipoOrdemRomSep() { return LerInteiro("tipo_ordem_rom_sep"); }
int TConfig::PrazoValidadeOrc() { return LerInteiro("prazo_validade_orc"); }
int TConfig::TipoIncFornAutoCotacao() { return LerInteiro("tipo_inc_forn_auto_cotacao"); }
int TConfig::DiasLimiteVendaProdDesat() { return LerInteiro("dias_limite_venda_prod_desat"); }
int TConfig::DiasValidadeCotacao() { return LerInteiro("dias_validade_cotacao"); }
int TConfig::QtdePecasParaDesconto() { return LerInteiro("qtde_pecas_para_desconto"); }
int TConfig::TemaSistema() { return LerInteiro("tema_sistema"); }
int TConfig::TipoAlertaFaltaEstoque() { return LerInteiro("tipo_alerta_falta_estoque"); }
int TConfig::CodIdentServidorFotos() { return LerInteiro("cod_ident_servidor_fotos"); }
int TConfig::ModeloTelaSolicitacaoCompra() { return LerInteiro("modelo_tela_solicitacao_compra"); }

// ---- floating ----------------------------------------------------------------------------

double TConfig::MaiorDescGlobal() { return LerReal("NMaiorDescGlobal"); }
double TConfig::JurosMora() { return LerReal("NJurosMora"); }
double TConfig::PercMulta() { return LerReal("NPercMulta"); }
double TConfig::MaiorDescUnit() { return LerReal("NMaiorDescUnit"); }

// ---- texts -------------------------------------------------------------------------------

std::string TConfig::ProdutoCoringa() { return LerTexto("produto_coringa"); }
std::string TConfig::PastaXmlWS() { return LerTexto("pasta_xml_ws"); }
std::string TConfig::ComportamentoItensPed() { return LerTexto("comportamento_itens_ped"); }
std::string TConfig::MetodoArred() { return LerTexto("metodo_arred"); }
std::string TConfig::EndPointRendiva() { return LerTexto("end_point_rendiva"); }
std::string TConfig::ApiKeyRendiva() { return LerTexto("api_key_rendiva"); }
std::string TConfig::EndPointWms() { return LerTexto("end_point_wms"); }
std::string TConfig::ApiKeyWms() { return LerTexto("api_key_wms"); }

// ---- computed -------------------------------------------------------------------------------

bool TConfig::ControlarCredito() {
    // Rereads the row on each call so that a change stored elsewhere can take effect without a
    // reload. During an edit the refresh is skipped, to leave the unsaved values alone.
    if (!core::IsDataSetEditing(Tab_Param)) Tab_Param.Refresh();
    return LerBoolean("controlar_credito");
}

std::string TConfig::Situacao(int indice) {
    // The columns are numbered 1 to 5: index 2 reads "ASituacao2", while 0 or 6 gives an empty
    // text without touching the row.
    if (indice < 1 || indice > 5) return {};
    return LerTexto("ASituacao" + std::to_string(indice));
}

std::string TConfig::CFOVendaDentroEstado() { return rtl::Trim(LerTexto("CFOVenda_DentroEstado")); }

std::string TConfig::UF() { return LerTexto("uf"); }

int TConfig::LayoutNFe() {
    // Callers get 5 or an exception, so they need no check of their own.
    if (LerInteiro("layout_nfe") == 5) return 5;
    throw core::EValidationError("Versao de Layout da NF-e não suportada.");
}

bool TConfig::TravarVdrCliente() {
    // The stored flag can only switch the rule on: when it is false, the customer-specific rule
    // still decides.
    if (LerBoolean("travar_vdr_cliente")) return true;
    return personalizacao::TravaVendedorDoCliente(CodCliente());
}

bool TConfig::UsaTabelaPrecos() {
    return LerBoolean("usa_tabela_precos") || personalizacao::UsaTabelaPrecos(CodCliente());
}

// Both flags are required; the conference flag has no effect while the integration is off.
bool TConfig::UsaConferenciaWms() { return TemIntegracaoWms() && TemConferenciaMercadoriasWms(); }

// The list is fixed in code and does not depend on the parameter row; a new sellable type has to
// be added here.
std::string TConfig::TiposProdutoVendaveis() {
    core::TConjuntoStrings tipos(',');
    tipos.Add(TTiposProduto::MercadoriaRevenda());
    tipos.Add(TTiposProduto::ServicoComICMS());
    tipos.Add(TTiposProduto::ServicoSemICMS());
    tipos.Add(TTiposProduto::MercadoriaComIPI());
    tipos.Add(TTiposProduto::MercadoriaInformatica());
    tipos.Add(TTiposProduto::ProdutoAcabado());
    return tipos.AsText(false);
}

// Queries the database on each call, using the station number from the local configuration.
rtl::Variant TConfig::SetorDaEstacao() {
    std::shared_ptr<IConsulta> q = std::make_shared<TConsulta>(Database(), Transaction());
    q->SQL().SetText("select setor_id from estacoes where id = :id");
    q->ParamByName("id").SetValue(rtl::Variant(LocalConfig().EstacaoID()));
    q->Open();
    // A station without a row gives Null, as does a row with a null sector. The value is copied
    // out before the query is closed.
    rtl::Variant setor = q->IsEmpty() ? rtl::Variant::Null() : q->FieldByName("setor_id").Value();
    q->Close();
    return setor;
}

// ---- models ------------------------------------------------------------------------------------

int TConfig::Modelo(std::string_view flagEstacao, std::string_view chaveEstacao, int padraoEstacao,
                    std::string_view coluna) {
    // The station flag decides the source. When it is on, the local number is used, or
    // padraoEstacao if the key is absent, and the table column is not consulted; when it is off or
    // absent, the column applies to the station.
    if (LocalConfig().ReadBool(flagEstacao, false)) return LocalConfig().ReadInteger(chaveEstacao, padraoEstacao);
    return LerInteiro(coluna);
}

// Orders and pre-sales share one station flag, so turning it on makes both take their local
// numbers; with no local number stored, the model is 0.
int TConfig::ModeloPedido() {
    return Modelo("Miscelaneas.UsarModeloPedidoLocal", "Miscelaneas.ModeloPedido", 0, "modelo_pedido");
}
int TConfig::ModeloPreVenda() {
    return Modelo("Miscelaneas.UsarModeloPedidoLocal", "Miscelaneas.ModeloPreVenda", 0, "modelo_pre_venda");
}
int TConfig::ModeloOrcamento() {
    return Modelo("Miscelaneas.UsarModeloOrcamentoLocal", "Miscelaneas.ModeloOrcamento", 0, "modelo_orcamento");
}
int TConfig::ModeloOrdemServico() {
    return Modelo("Miscelaneas.UsarModeloDAVOSLocal", "Miscelaneas.ModeloDAVOS", 0, "modelo_ordem_servico");
}
// The local default is 1 here, where the other models use 0.
int TConfig::ModeloRomaneioSeparacao() {
    return Modelo("Miscelaneas.UsarModeloRomaneioSeparacaoLocal", "Miscelaneas.ModeloRomaneioSeparacao", 1,
                  "modelo_romaneio_separacao");
}
int TConfig::ModeloPedidoEmail() {
    return Modelo("Miscelaneas.UsarModeloPedidoEmailLocal", "Miscelaneas.ModeloPedidoEmail", 0, "modelo_pedido_email");
}
int TConfig::ModeloPreVendaEmail() {
    return Modelo("Miscelaneas.UsarModeloPedidoEmailLocal", "Miscelaneas.ModeloPreVendaEmail", 0,
                  "modelo_pre_venda_email");
}
// Reads the same station flag and number as ModeloOrcamento; only the fallback column differs.
int TConfig::ModeloOrcamentoEmail() {
    return Modelo("Miscelaneas.UsarModeloOrcamentoLocal", "Miscelaneas.ModeloOrcamento", 0, "modelo_orcamento_email");
}

}  // namespace brevanto
