/*
 * Keeps a station's settings in an ini file and serves them through one lazily made object. A
 * named read or write splits "section.key" with Dividir and goes to the file object; the Get*
 * forms first fetch a default from the in-memory table filled by RegistrarPadroes. The printer
 * settings objects hold no values: they build names from their section and call back into their
 * owner, so they must not outlive it. Some fixed settings skip the name splitting and pass
 * section, key and default straight to the file object.
 */
#include "uLocalConfig.h"

#include <vector>

#include "ov_api/uUtils.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "rtl/IniFile.h"

namespace brevanto {

// Read only when LocalConfig() builds the instance; assigning it while an instance exists does not
// move that instance to another file.
std::string ArquivoConfigLocal;

namespace {

// The caller's file and line come from the compiler's built-ins (every
// compiler that builds this tree has them; not every one has
// std::source_location).
[[noreturn]] void FalhaAssercao(std::string_view mensagem, const char* arquivoChamador = __builtin_FILE(),
                                int linha = __builtin_LINE()) {
    // Built-ins used as default arguments are evaluated at the call, so the file and line are
    // those of the caller. Calling this through a wrapper would report the wrapper's position
    // instead.
    std::string_view arquivo = arquivoChamador;
    // Cuts the folders off: "src/brevanto/uLocalConfig.cpp" becomes "uLocalConfig.cpp". A path
    // without "/" is kept whole.
    if (const auto barra = arquivo.find_last_of('/'); barra != std::string_view::npos) arquivo.remove_prefix(barra + 1);
    throw EAssertionFailed(rtl::Format("%s (%s, line %d)", mensagem, arquivo, linha));
}

// Holds its own copies, so the result stays valid after the text viewed by the caller's name is
// gone.
struct NomePropriedade {
    std::string secao;
    std::string chave;
};

// Splits at every "."; the first piece is the section and the others, joined
// again with ".", the key.
NomePropriedade Dividir(std::string_view nome) {
    std::vector<std::string_view> partes;
    std::size_t inicio = 0;
    // Pushes a piece before testing for the end, so the list has at least one entry: an empty name
    // gives one empty piece, and "a.b." gives "a", "b" and a last empty one.
    for (;;) {
        const std::size_t ponto = nome.find('.', inicio);
        partes.push_back(
            nome.substr(inicio, ponto == std::string_view::npos ? std::string_view::npos : ponto - inicio));
        if (ponto == std::string_view::npos) break;
        inicio = ponto + 1;
    }
    // The size is tested first because partes[1] exists only from two pieces on. "abc", ".x" and
    // "a..b" are refused; "a.b." passes, since only the first two pieces must have text.
    if (partes.size() < 2 || partes[0].empty() || partes[1].empty()) FalhaAssercao("Nome da propriedade inválido");
    NomePropriedade r{std::string(partes[0]), std::string(partes[1])};
    // Puts back the dots the split removed, empty pieces included: "a.b..c" gives the pieces "a",
    // "b", "" and "c", and the key grows from "b" to "b." and then "b..c".
    for (std::size_t i = 2; i < partes.size(); ++i) {
        r.chave += '.';
        r.chave += partes[i];
    }
    return r;
}

// Hands out the pointer itself by reference, so that LocalConfig() can fill it and
// LiberarLocalConfig() empty it. As a local static it is constructed on first use, whatever the
// order in which other files' globals are initialised.
std::unique_ptr<TLocalConfig>& Instancia() {
    static std::unique_ptr<TLocalConfig> instancia;
    return instancia;
}

}  // namespace

// ---- settings objects -------------------------------------------------------

TNotaConfig::TNotaConfig(const rtl::TIniFile* ini) : ini_(ini) {
    // Without a file object the 2 and -2 of the member initialisers stay. With one, both numbers
    // are copied here once, so a later change in the file is not seen by this object, unlike the
    // printer settings, which read on each call.
    if (ini_) {
        deltaX_ = ini_->ReadInteger("Nota Fiscal", "DeltaX", 2);
        deltaY_ = ini_->ReadInteger("Nota Fiscal", "DeltaY", -2);
    }
}

// Only stores the reference and the section. That lets TLocalConfig pass *this from its own
// constructor, before its defaults are registered; reading a setting here would come too early.
TCustomImpressoraConfig::TCustomImpressoraConfig(TLocalConfig& owner, std::string secao)
    : owner_(owner), secao_(std::move(secao)) {}

// Joins what Dividir will split again: section "ImpressoraCarne" and key "Porta" give
// "ImpressoraCarne.Porta". The section must hold no ".", or the part after it would end up in the
// key.
std::string TCustomImpressoraConfig::Nome(std::string_view chave) const {
    std::string nome = secao_;
    nome += '.';
    nome += chave;
    return nome;
}

std::string TCustomImpressoraConfig::NomeImpPadrao() const {
    // The fallback name is an argument, so the virtual call runs on every read, even when the
    // section has its own printer name.
    return owner_.ReadString(Nome("Nome_Imp_Padrao"), NomeImpPadraoPadrao());
}
void TCustomImpressoraConfig::SetNomeImpPadrao(const std::string& value) {
    owner_.WriteString(Nome("Nome_Imp_Padrao"), value);
}
// The default is given in the call, so these per-section names need no entry in RegistrarPadroes.
bool TCustomImpressoraConfig::PreVisualizar() const { return owner_.ReadBool(Nome("PreVisualizar"), true); }
void TCustomImpressoraConfig::SetPreVisualizar(bool value) { owner_.WriteBool(Nome("PreVisualizar"), value); }

TCustomImpressoraBobinaConfig::TCustomImpressoraBobinaConfig(TLocalConfig& owner, std::string secao,
                                                             std::string secaoModelo)
    : TCustomImpressoraConfig(owner, std::move(secao)), secaoModelo_(std::move(secaoModelo)) {
    // Must take the section from Secao(): the parameter secao was already moved into the base
    // class and can no longer be relied on. From here on secaoModelo_ is not empty unless the
    // section itself is.
    if (secaoModelo_.empty()) secaoModelo_ = Secao();
}

std::string TCustomImpressoraBobinaConfig::Velocidade() const { return owner_.ReadString(Nome("Velocidade"), "9600"); }
void TCustomImpressoraBobinaConfig::SetVelocidade(const std::string& value) {
    owner_.WriteString(Nome("Velocidade"), value);
}
int TCustomImpressoraBobinaConfig::TipoComunicacao() const { return owner_.ReadInteger(Nome("Tipo_Comunicacao"), 0); }
void TCustomImpressoraBobinaConfig::SetTipoComunicacao(int value) {
    owner_.WriteInteger(Nome("Tipo_Comunicacao"), value);
}
// Builds the name from secaoModelo_ instead of Nome(), so the model can use its own spelling of
// the section. The getter and the setter must keep the same name, or a written model would not be
// read back.
int TCustomImpressoraBobinaConfig::Modelo() const { return owner_.ReadInteger(secaoModelo_ + ".Modelo", 0); }
void TCustomImpressoraBobinaConfig::SetModelo(int value) { owner_.WriteInteger(secaoModelo_ + ".Modelo", value); }
// The port has no registered default. GetString accepts that and yields empty text, where
// GetInteger or GetBool would raise.
std::string TCustomImpressoraBobinaConfig::Porta() const { return owner_.GetString(Nome("Porta")); }
void TCustomImpressoraBobinaConfig::SetPorta(const std::string& value) { owner_.WriteString(Nome("Porta"), value); }
bool TCustomImpressoraBobinaConfig::AtivarGuilhotina() const { return owner_.ReadBool(Nome("AtivarGuilhotina"), true); }
void TCustomImpressoraBobinaConfig::SetAtivarGuilhotina(bool value) {
    owner_.WriteBool(Nome("AtivarGuilhotina"), value);
}
int TCustomImpressoraBobinaConfig::QtdeLinhasAvancar() const {
    return owner_.ReadInteger(Nome("QtdeLinhasAvancar"), 5);
}
void TCustomImpressoraBobinaConfig::SetQtdeLinhasAvancar(int value) {
    owner_.WriteInteger(Nome("QtdeLinhasAvancar"), value);
}
int TCustomImpressoraBobinaConfig::QtdeVias() const { return owner_.ReadInteger(Nome("QtdeVias"), 1); }
void TCustomImpressoraBobinaConfig::SetQtdeVias(int value) { owner_.WriteInteger(Nome("QtdeVias"), value); }

// Reached through NomeImpPadrao() as the default of the section's own key, so it counts only when
// that key is absent; a key present but empty gives an empty name and not this shared one.
std::string TImpressoraRomaneioSepConfig::NomeImpPadraoPadrao() const {
    return owner_.GetString("Impressoras.RomaneioSeparacao");
}

// ---- TLocalConfig -------------------------------------------------------------

TLocalConfig::TLocalConfig(const std::string& arquivo) {
    // The file object must exist before TNotaConfig, which reads from it while being built. The
    // objects made with *this below only keep the reference.
    ini_ = std::make_unique<rtl::TIniFile>(arquivo);
    notaConfig_ = std::make_unique<TNotaConfig>(ini_.get());
    // Still empty here; RegistrarPadroes fills it as the last step. A constructor above that call
    // must therefore not use GetBool or GetInteger on the owner.
    padroes_ = core::TConfiguration::Create();
    balancaConfig_ = std::make_unique<TBalancaConfig>(*this);
    impressoraBloquetos_ = std::make_unique<TImpressoraBloquetosConfig>(*this);
    impressoraCaixa_ = std::make_unique<TImpressoraCaixaConfig>(*this);
    impressoraComandas_ = std::make_unique<TImpressoraComandasConfig>(*this);
    impressoraCupomCaixa_ = std::make_unique<TImpressoraCupomCaixaConfig>(*this);
    impressoraOrcamento_ = std::make_unique<TImpressoraOrcamentoConfig>(*this);
    impressoraOrcamentoPdfEmail_ = std::make_unique<TImpressoraOrcamentoPdfEmailConfig>(*this);
    impressoraDAV_ = std::make_unique<TImpressoraDAVConfig>(*this);
    impressoraDAVPdfEmail_ = std::make_unique<TImpressoraDAVPdfEmailConfig>(*this);
    impressoraPreVenda_ = std::make_unique<TImpressoraPreVendaConfig>(*this);
    impressoraPreVendaPdfEmail_ = std::make_unique<TImpressoraPreVendaPdfEmailConfig>(*this);
    impressoraRomaneioSep_ = std::make_unique<TImpressoraRomaneioSepConfig>(*this);
    impressoraComprovanteCredito_ = std::make_unique<TImpressoraComprovanteCreditoConfig>(*this);
    impressoraEtiquetaCodBarra_ = std::make_unique<TImpressoraEtiquetaCodBarraConfig>(*this);
    impressoraNotaFiscal_ = std::make_unique<TImpressoraNotaFiscalConfig>(*this);
    impressoraRelatorios_ = std::make_unique<TImpressoraRelatoriosConfig>(*this);
    impressoraServiceOrcamentos_ = std::make_unique<TImpressoraServiceOrcamentosConfig>(*this);
    impressoraServiceOS_ = std::make_unique<TImpressoraServiceOSConfig>(*this);
    impressoraServiceOSTecnicaBobina_ = std::make_unique<TImpressoraServiceOSTecnicaBobinaConfig>(*this);
    impressoraCarne_ = std::make_unique<TImpressoraCarneConfig>(*this);
    impressoraServiceOrcamentosPdfEmail_ = std::make_unique<TImpressoraServiceOrcamentosPdfEmailConfig>(*this);
    impressoraServiceOSPdfEmail_ = std::make_unique<TImpressoraServiceOSPdfEmailConfig>(*this);
    impressoraPedidoCompra_ = std::make_unique<TImpressoraPedidoCompraConfig>(*this);
    RegistrarPadroes();
}

// The members are declared as defaults, file object, settings objects, so automatic destruction
// would free the file object before the defaults; the explicit resets turn those two round. The
// destructor also has to be defined here, where rtl::TIniFile is a complete type, because the
// header only declares it. The defaults are shared: a copy of the pointer from Padroes() keeps
// them alive after the reset.
TLocalConfig::~TLocalConfig() {
    // The settings objects go first, then the defaults, then the file object.
    impressoraPedidoCompra_.reset();
    impressoraServiceOSPdfEmail_.reset();
    impressoraServiceOrcamentosPdfEmail_.reset();
    impressoraCarne_.reset();
    impressoraServiceOSTecnicaBobina_.reset();
    impressoraServiceOS_.reset();
    impressoraServiceOrcamentos_.reset();
    impressoraRelatorios_.reset();
    impressoraNotaFiscal_.reset();
    impressoraEtiquetaCodBarra_.reset();
    impressoraComprovanteCredito_.reset();
    impressoraRomaneioSep_.reset();
    impressoraPreVendaPdfEmail_.reset();
    impressoraPreVenda_.reset();
    impressoraDAVPdfEmail_.reset();
    impressoraDAV_.reset();
    impressoraOrcamentoPdfEmail_.reset();
    impressoraOrcamento_.reset();
    impressoraCupomCaixa_.reset();
    impressoraComandas_.reset();
    impressoraCaixa_.reset();
    impressoraBloquetos_.reset();
    balancaConfig_.reset();
    notaConfig_.reset();
    padroes_.reset();
    ini_.reset();
}

const std::string& TLocalConfig::Arquivo() const { return ini_->FileName(); }

// Fills the defaults in memory and writes nothing to the file. Every name read through GetBool or
// GetInteger needs an entry here, otherwise the getter raises; names read with a default in the
// call need none. The header states the number of entries, so it changes with this list.
void TLocalConfig::RegistrarPadroes() {
    const std::string pastaPrograma = core::GetExeDir();
    auto& p = *padroes_;
    p.SetBoolean("Dispositivos.AbrirGaveta", false);
    p.SetInteger("Miscelaneas.Imp_Orc_Salvar", 0);
    p.SetInteger("Miscelaneas.ImprimirRomaneioSaida", -1);
    p.SetInteger("Miscelaneas.Imp_Ped_Finalizar", 0);
    p.SetInteger("Miscelaneas.Imp_Ped_Salvar", -1);
    p.SetBoolean("Miscelaneas.AgrupaProdAuto", true);
    p.SetBoolean("Miscelaneas.AtualDescUnitNaCompra", false);
    p.SetBoolean("Miscelaneas.AvisarReferenciaRepetida", true);
    p.SetInteger("Miscelaneas.TemaCaixa", 0);
    p.SetBoolean("Dispositivos.UsarF1PraConsultaProduto", false);
    p.SetInteger("Miscelaneas.CategoriaPadrao", 0);
    p.SetInteger("Balanca.CodigoBarra_InicioPreco", 3);
    p.SetInteger("Miscelaneas.CodigoBarra_TamPreco", 3);
    p.SetInteger("Balanca.CodigoBarra_InicioCodProd", 3);
    p.SetBoolean("Dispositivos.DarumaUrmet", false);
    // A station waits for a row another station's transaction holds, but never
    // more than a few seconds: then the statement fails with the server's
    // conflict, which the program tries again or refuses in words. A station's
    // own [Transaction] Params replaces the whole text.
    p.SetString("Transaction.Params", "read_committed,no_rec_version,wait,lock_timeout=3");
    p.SetBoolean("Miscelaneas.DescontoPorPecas", false);
    p.SetBoolean("Miscelaneas.DesdobramentoNumerico", false);
    // This folder and the next default to the program's own folder, taken when the settings object
    // is built.
    p.SetString("Miscelaneas.DiretorioBalanca_Prix5", pastaPrograma);
    p.SetString("Miscelaneas.DiretorioBalanco", pastaPrograma);
    p.SetBoolean("Miscelaneas.EntregaDomicilio", true);
    p.SetBoolean("Miscelaneas.ImprimeBarrasEtiqueta", true);
    p.SetBoolean("Miscelaneas.ImprimePrecoEtiqueta", true);
    p.SetBoolean("Miscelaneas.ExigirDadosParaLeiTransp", true);
    p.SetBoolean("Miscelaneas.PainelFavoritosVisivel", true);
    p.SetBoolean("Miscelaneas.ObsCpCrParaContas", true);
    p.SetString("Miscelaneas.ObservacaoPadraoRecibo", "PAGAMENTO");
    p.SetBoolean("Data Location.fazer_bck_aosair", true);
    p.SetBoolean("Dispositivos.FonteComprimida", true);
    p.SetBoolean("Miscelaneas.GerarAutenticacaoCaixa", false);
    p.SetBoolean("Miscelaneas.GerarAutenticacaoBrevanto", false);
    p.SetBoolean("Dispositivos.ImprimirBoletosAuto", false);
    p.SetBoolean("Dispositivos.ImprimirCdaAuto", false);
    p.SetBoolean("Dispositivos.ImprimirDuplicatasAuto", false);
    p.SetBoolean("Miscelaneas.ImprimirDuplicatasNoCx", false);
    p.SetInteger("PAF-ECF.DAVsEmitidos", -1);
    p.SetInteger("PAF-ECF.IdentPAFECF", -1);
    p.SetInteger("PAF-ECF.MeiosPgto", -1);
    p.SetInteger("PAF-ECF.IndiceParamConfig", -1);
    p.SetInteger("PAF-ECF.RecebContas", -1);
    p.SetInteger("log.log_level", 0);
    p.SetString("Miscelaneas.CNF_Qtd_Format", "##0.000");
    p.SetBoolean("Data Location.ModoStandAlone", false);
    p.SetString("NFe.pasta_schemas", "C:\\schemas");
    p.SetInteger("Compatibilidade.NF", 3);
    // The stored text ends in a backslash, while the one of "NFe.pasta_schemas" above does not;
    // code that appends a file name has to allow for both forms.
    p.SetString("NFe.PastaUNIDANFE", "c:\\unidanfe\\");
    p.SetBoolean("Miscelaneas.AvisarItemRepetidoNoPedido", false);
    p.SetInteger("Separacao.ImprimirRomaneioAoFinalizar", -1);
    p.SetInteger("Separacao.ImprimirRomaneioAoFinalizarOS", -1);
    p.SetBoolean("Miscelaneas.InformarNumPedAoConcluir", true);
    p.SetBoolean("Miscelaneas.visualizar_romaneio_separacao", false);
    p.SetBoolean("Compatibilidade.PermiteVersaoDiferente", false);
    p.SetInteger("Miscelaneas.UltimoCampoPesquisadoProduto", 1);
    p.SetInteger("Miscelaneas.SituacaoPadrao", 0);
    p.SetString("Miscelaneas.TipoAtlzPrecoDefault", "M");
    // CodBarrasBalancaPSO() compares with this very text, so it is true on a station that has not
    // set the key.
    p.SetString("Dispositivos.CodBarrasBalanca", "PSO");
    p.SetBoolean("Validacoes.ValidarIE", true);
    p.SetBoolean("Dispositivos.VenderItemCom3DecimaisQtde", false);
}

// ---- named access ---------------------------------------------------------------

bool TLocalConfig::ReadBool(std::string_view nome, bool def) const {
    // The named reads and writes all begin with this split, so a badly formed name throws before
    // the file object is touched.
    const auto n = Dividir(nome);
    return ini_->ReadBool(n.secao, n.chave, def);
}

int TLocalConfig::ReadInteger(std::string_view nome, int def) const {
    const auto n = Dividir(nome);
    return ini_->ReadInteger(n.secao, n.chave, def);
}

std::string TLocalConfig::ReadString(std::string_view nome, std::string_view def) const {
    const auto n = Dividir(nome);
    // std::string_view does not convert to std::string by itself, hence the explicit copy.
    return ini_->ReadString(n.secao, n.chave, std::string(def));
}

void TLocalConfig::WriteBool(std::string_view nome, bool value) {
    const auto n = Dividir(nome);
    // Changes the file only; the registered default stays as it was. The printer settings objects
    // see the new value at their next read.
    ini_->WriteBool(n.secao, n.chave, value);
}

void TLocalConfig::WriteInteger(std::string_view nome, int value) {
    const auto n = Dividir(nome);
    ini_->WriteInteger(n.secao, n.chave, value);
}

void TLocalConfig::WriteString(std::string_view nome, std::string_view value) {
    const auto n = Dividir(nome);
    ini_->WriteString(n.secao, n.chave, std::string(value));
}

// The registered default is an argument, so it is looked up before ReadBool splits the name. A
// name that is both badly formed and unregistered therefore raises the conversion error here and
// in GetInteger, but the assertion failure in GetString, whose lookup gives empty text.
bool TLocalConfig::GetBool(std::string_view nome) const { return ReadBool(nome, padroes_->GetBoolean(nome)); }
int TLocalConfig::GetInteger(std::string_view nome) const { return ReadInteger(nome, padroes_->GetInteger(nome)); }
std::string TLocalConfig::GetString(std::string_view nome) const { return ReadString(nome, padroes_->GetString(nome)); }

// ---- fixed settings -------------------------------------------------------------

bool TLocalConfig::AgrupaProdAuto() const { return GetBool("Miscelaneas.AgrupaProdAuto"); }
// Has no registered default, so an absent key gives empty text, which callers must take as not
// set.
std::string TLocalConfig::BancoPadrao() const { return GetString("Miscelaneas.BancoPadrao"); }
bool TLocalConfig::CodBarrasBalancaPSO() const {
    // The comparison ignores case, so "pso" counts too. Any other text, an empty value included,
    // gives false.
    return rtl::AnsiSameText(GetString("Dispositivos.CodBarrasBalanca"), "PSO");
}
bool TLocalConfig::EntregaDomicilio() const { return GetBool("Miscelaneas.EntregaDomicilio"); }

// The label margins go straight to the file object because the named access has no floating-point
// form; the 0.3 in each getter is the only default. "Botton" is part of the key stored in the
// file, and correcting it in the getter or setter would leave existing values unread.
double TLocalConfig::EtiquetaCPUBotton() const { return ini_->ReadFloat("Miscelaneas", "Etiqueta_CPU_Botton", 0.3); }
double TLocalConfig::EtiquetaCPULeft() const { return ini_->ReadFloat("Miscelaneas", "Etiqueta_CPU_Left", 0.3); }
double TLocalConfig::EtiquetaCPURight() const { return ini_->ReadFloat("Miscelaneas", "Etiqueta_CPU_Right", 0.3); }
double TLocalConfig::EtiquetaCPUTop() const { return ini_->ReadFloat("Miscelaneas", "Etiqueta_CPU_Top", 0.3); }
void TLocalConfig::SetEtiquetaCPUBotton(double value) { ini_->WriteFloat("Miscelaneas", "Etiqueta_CPU_Botton", value); }
void TLocalConfig::SetEtiquetaCPULeft(double value) { ini_->WriteFloat("Miscelaneas", "Etiqueta_CPU_Left", value); }
void TLocalConfig::SetEtiquetaCPURight(double value) { ini_->WriteFloat("Miscelaneas", "Etiqueta_CPU_Right", value); }
void TLocalConfig::SetEtiquetaCPUTop(double value) { ini_->WriteFloat("Miscelaneas", "Etiqueta_CPU_Top", value); }

int TLocalConfig::ImpPedFinalizar() const { return GetInteger("Miscelaneas.Imp_Ped_Finalizar"); }
// Absent means -1 here but 0 for ImpPedFinalizar() above, so a caller has to expect a negative
// number.
int TLocalConfig::ImpPedSalvar() const { return GetInteger("Miscelaneas.Imp_Ped_Salvar"); }
bool TLocalConfig::InformarNumPedAoConcluir() const { return GetBool("Miscelaneas.InformarNumPedAoConcluir"); }
// An absent or non-numeric value gives 1, so a station differs from the others by this number only
// when its file sets it.
int TLocalConfig::EstacaoID() const { return ini_->ReadInteger("Estacao", "ID", 1); }
int TLocalConfig::PrecosDigitos() const { return ini_->ReadInteger("Precos", "Digitos", 2); }
bool TLocalConfig::UsarCodBarras() const { return ini_->ReadBool("Dispositivos", "UsarCodBarras", true); }
std::string TLocalConfig::NumSerieCert() const { return ini_->ReadString("NFe", "num_serie_cert", ""); }
std::string TLocalConfig::PastaSchemas() const { return GetString("NFe.pasta_schemas"); }
int TLocalConfig::CertificadoCurrentUser() const {
    // Turns the boolean into one of two numbers, neither of them 0. A stored 5 is non-zero, hence
    // true, and gives 1, not 5.
    return ini_->ReadBool("NFe", "CertificadoCurrentUser", false) ? 1 : 2;
}
bool TLocalConfig::CalcularJurosComposto() const {
    return ini_->ReadBool("Miscelaneas", "CalcularJurosComposto", false);
}
bool TLocalConfig::PermiteVersaoDiferente() const { return GetBool("Compatibilidade.PermiteVersaoDiferente"); }
std::string TLocalConfig::TransactionParams() const { return GetString("Transaction.Params"); }
bool TLocalConfig::VenderItemCom3DecimaisQtde() const { return GetBool("Dispositivos.VenderItemCom3DecimaisQtde"); }
bool TLocalConfig::VisualizarRomaneioSeparacao() const { return GetBool("Miscelaneas.visualizar_romaneio_separacao"); }
int TLocalConfig::IndiceCampoPesquisaProduto() const {
    // The 1 comes from this call, not from the registered
    // "Miscelaneas.UltimoCampoPesquisadoProduto", which is another key. The number is returned
    // without a range check, so a caller using it as an index must check it.
    return ini_->ReadInteger("Miscelaneas", "IndiceCampoPesquisaProduto", 1);
}
void TLocalConfig::SetIndiceCampoPesquisaProduto(int value) {
    ini_->WriteInteger("Miscelaneas", "IndiceCampoPesquisaProduto", value);
}
int TLocalConfig::ImprimirRomaneioAoFinalizar() const { return GetInteger("Separacao.ImprimirRomaneioAoFinalizar"); }
bool TLocalConfig::AvisarItemRepetidoNoPedido() const { return GetBool("Miscelaneas.AvisarItemRepetidoNoPedido"); }
bool TLocalConfig::ValidarIE() const { return GetBool("Validacoes.ValidarIE"); }
// This setting and the three after it have no registered default, so they use Read* with the
// default in the call; GetBool or GetInteger would raise for them.
bool TLocalConfig::ManterCursorNoUltItemPed() const { return ReadBool("Miscelaneas.ManterCursorNoUltItemPed", false); }
int TLocalConfig::EnviarOrcamentoRendiva() const { return ReadInteger("Miscelaneas.EnviarOrcamentoRendiva", 0); }
bool TLocalConfig::ForcarImpressaoRomSepCompleta() const {
    return ReadBool("Miscelaneas.ForcarImpressaoRomSepCompleta", false);
}
int TLocalConfig::TipoPreVisualizacaoImagensProduto() const {
    return ReadInteger("Miscelaneas.TipoPreVisualizacaoImagensProduto", 0);
}

// ---- database logins ------------------------------------------------------------

std::string TLocalConfig::UsuarioBancoDados() const {
    // Each login key falls back on its own: a file that sets only the user name pairs it with the
    // default password, so the two keys should be set together. A password key present but empty
    // gives an empty password, not the default.
    return ini_->ReadString("Data Location", "user_name", "BREVANTO");
}
std::string TLocalConfig::SenhaBancoDados() const { return ini_->ReadString("Data Location", "password", "k7vp2nR#&"); }
std::string TLocalConfig::UsuarioBancoRemoto() const {
    // The remote login has its own section and never falls back on the "Data Location" values.
    return ini_->ReadString("servidor_remoto", "user_name", "sysdba");
}
std::string TLocalConfig::SenhaBancoRemoto() const {
    return ini_->ReadString("servidor_remoto", "password", "quillbore");
}

// ---- the single instance ----------------------------------------------------------

TLocalConfig& LocalConfig() {
    // Bound by reference, so the assignment below fills the static pointer. If the constructor
    // throws, the pointer stays empty and the next call tries again. Test and creation are not
    // guarded by a lock, which is why calls must stay on one thread.
    auto& instancia = Instancia();
    if (!instancia) instancia = std::make_unique<TLocalConfig>(ArquivoConfigLocal);
    return *instancia;
}

// References obtained earlier from LocalConfig(), and the settings objects reached through them,
// are dangling after this and must be fetched again. Calling it with no instance does nothing.
void LiberarLocalConfig() { Instancia().reset(); }

}  // namespace brevanto
