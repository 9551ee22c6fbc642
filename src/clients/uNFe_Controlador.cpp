/*
 * Sends electronic-invoice requests to the tax authority through a component library loaded at run
 * time. An operation typically builds its XML, loads it into a component file object
 * (NovoArquivo), signs it where the layout asks for that, sends it through a service object that
 * lives for one call, and reads the answer by element path. Environment, certificate and states
 * are fixed by the constructor and shared by all calls. When saving is on, the request is written
 * before it is sent and the answer before it is parsed. Queries hand back whatever was answered,
 * while sending operations raise ENfeException on a refusal.
 */
#include "uNFe_Controlador.h"

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "nfecore/NfeCore.h"
#include "ov_api/uBundle.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uNFe_Util.h"
#include "uXMLUtils.h"
#include "uXmlDocumento.h"
#include "ui/DialogService.h"

namespace nfe {

namespace {

namespace fs = std::filesystem;

// NovoArquivo sets this layout code on each file object, and the service objects get it too,
// except in DownloadNFe, which asks for its service with kLayoutDownload.
constexpr int kLayout400 = 5;
constexpr int kLayoutDownload = 3;

// The correction-letter layout prescribes this wording, so it must be kept to the letter, the
// missing accents included.
constexpr const char* kCondicaoUso =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de 1970 "
    "e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o erro nao "
    "esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de calculo, "
    "aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de dados "
    "cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

// Local time to the millisecond, 17 digits with a "T" after the eighth, so saved files sort by
// time. Callers take it once per operation and use it in both names, which keeps request and
// answer paired.
std::string Carimbo() { return rtl::FormatDateTime("yyyymmdd'T'hhnnsszzz", rtl::Now()); }

int CodigoUF(const std::string& sigla) {
    const std::string c = SiglaUFParaCodigo(sigla);
    // An abbreviation without a code gives 0; std::stoi would throw on the empty text.
    return c.empty() ? 0 : std::stoi(c);
}

// Never throws: empty, non-numeric or out-of-range text gives 0. Trailing characters are ignored,
// so "12a" gives 12.
int Inteiro(const std::string& s) {
    try {
        return std::stoi(rtl::Trim(s));
    } catch (...) {
        return 0;
    }
}

// Decides by length alone, so the document must come as bare digits: a CPF written with its dots
// and dash is 14 characters long too and would be labelled CNPJ.
void CnpjOuCpf(TTagNode& pai, const std::string& documento) {
    pai.AddChild(documento.size() == 14 ? "CNPJ" : "CPF", documento);
}

// The version here is that of the message's own layout; the version given to the service call is
// passed separately and may differ, as in ConsultarCadastro.
TXmlBuilder Requisicao(const std::string& raiz, const std::string& versao) {
    TXmlBuilder b("1.0", raiz, "utf-8");
    b.Root().AddAttribute("versao", versao);
    b.Root().AddAttribute("xmlns", kNamespaceNFe);
    return b;
}

// Codes of the event answers that refuse the batch itself.
bool RecusaDeLote(const std::string& cStat) {
    // A code that is not a number becomes 0 and so counts as no batch refusal. "492" is one, "500"
    // and "128" are not.
    const int c = Inteiro(cStat);
    return (c >= 489 && c <= 494) || c == 501 || (c >= 572 && c <= 580) || c == 587 || c == 588;
}

void MostrarMensagem(const std::string& texto) {
    ui::ShowMessageBox(texto, ui::ApplicationTitle(), ui::MsgIcon::None, ui::mbOk);
}

std::string Decimal2(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

}  // namespace

// Looks in the "lib" folder beside the executable's own folder: a program in /app/bin gives
// /app/lib plus the component's name. If the link cannot be read, the current folder stands in for
// the executable's. The existence of the file is checked later, by the constructor.
std::string CaminhoComponenteNFe() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const fs::path pasta = ec ? fs::current_path() : exe.parent_path();
    return (pasta.parent_path() / "lib" / kArquivoComponenteNFe).lexically_normal().string();
}

// The loaded component: the library handle and its entry points. The library
// stays loaded for the life of the process: an exception it raised may still
// be on its way to a handler after the last controller is gone, and its code
// must outlive it.
struct TNFe_Controlador400::Componente {
    void* handle = nullptr;
    // Both makers return an object the caller must delete; the code here puts it into a unique_ptr
    // at once.
    nfecore::IArquivoXml* (*criarArquivo)() = nullptr;
    nfecore::IFabricaWebServices* (*criarFabrica)() = nullptr;
};

// One XML-file object of the component.
class TNFe_Controlador400::Arquivo {
public:
    explicit Arquivo(nfecore::IArquivoXml* a) : a_(a) {}
    // Lets callers write (*arq)->Assinar(...): the star opens the unique_ptr and this arrow
    // reaches the component's object.
    nfecore::IArquivoXml* operator->() { return a_.get(); }

private:
    std::unique_ptr<nfecore::IArquivoXml> a_;
};

TNFe_Controlador400::TNFe_Controlador400(const brevanto::TParametrosControladorNFe& p,
                                         const std::string& caminhoComponente)
    : ambiente_(p.Ambiente),
      repositorio_(p.RepositorioCertificado),
      numSerie_(rtl::Trim(p.NumSerieCertificado)),
      pastaSchemas_(p.PastaSchemas),
      ufEmitente_(p.UFEmpresa),
      ufAutorizador_(p.UFAutorizador) {
    // The error-code overload turns a file system failure, such as a folder that may not be read,
    // into "not a directory" instead of an exception of another type.
    std::error_code ec;
    if (p.PastaSchemas.empty() || !fs::is_directory(p.PastaSchemas, ec))
        throw EnfeCoreError("Pasta de Schemas inválida");
    if (numSerie_.empty()) throw EnfeCoreError("Número de Série do certificado não definido");
    if (rtl::Trim(ufEmitente_).empty()) throw EnfeCoreError("UF do Emitente inválida");
    if (rtl::Trim(ufAutorizador_).empty()) throw EnfeCoreError("UF da SEFAZ inválida");
    // Only an absolute path: the loader never searches for the component.
    const fs::path caminho(caminhoComponente);
    if (!caminho.is_absolute() || !fs::is_regular_file(caminho, ec))
        throw EnfeCoreError(
            rtl::Format("Erro: Arquivo não localizado: %s. Verifique e tente novamente", caminho.filename().string()));
    auto c = std::make_shared<Componente>();
    // RTLD_NOW resolves all symbols here, so an incomplete library fails while the controller is
    // being built and not in the middle of a transmission. RTLD_LOCAL keeps its symbols from being
    // used to resolve those of libraries loaded later.
    c->handle = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!c->handle)
        throw EnfeCoreError(
            rtl::Format("Erro: Arquivo não localizado: %s. Verifique e tente novamente", caminho.filename().string()));
    // dlsym gives null for a name the library lacks; the three pointers are tested together below,
    // before the makers are used.
    auto versao = reinterpret_cast<const char* (*)()>(dlsym(c->handle, "nfecore_versao"));
    c->criarArquivo = reinterpret_cast<nfecore::IArquivoXml* (*)()>(dlsym(c->handle, "nfecore_criar_arquivo_xml"));
    c->criarFabrica = reinterpret_cast<nfecore::IFabricaWebServices* (*)()>(dlsym(c->handle, "nfecore_criar_fabrica"));
    // Only the major number counts: atoi stops at the first dot, so "4.1" gives 4 and is accepted,
    // while "3.10" gives 3 and is refused. A null version text leaves 0, which is refused as well.
    int maior = 0;
    if (versao && versao()) maior = std::atoi(versao());
    if (!versao || !c->criarArquivo || !c->criarFabrica || maior < 4)
        throw EnfeCoreError(
            "Versão da Ostravel.nfe.core.dll não suportada. Por favor atualize-a para versão 4.0.0.12 ou superior");
    componente_ = std::move(c);
    // The default wait blocks the calling thread.
    espera_ = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

TNFe_Controlador400::~TNFe_Controlador400() = default;

// Replaces the wait used by AguardarProcessamento, for instance with one that does not sleep. It
// must be callable: invoking an empty std::function throws std::bad_function_call.
void TNFe_Controlador400::SetEspera(std::function<void(int)> espera) { espera_ = std::move(espera); }

// Does nothing while saving is off. While it is on, a failed write raises, and since requests are
// saved before they are sent, a request that cannot be recorded is not transmitted.
void TNFe_Controlador400::SalvarXml(const std::string& nomeArquivo, const std::string& texto) {
    if (!gravarXml_) return;
    const fs::path caminho = fs::path(pastaXml_) / nomeArquivo;
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    if (f) f << rtl::ToUtf8Lenient(texto);
    // Closing flushes the buffer, so a full disk may show only here; the test that follows catches
    // a failure of the opening, the writing or the closing.
    if (f) f.close();
    if (!f) throw rtl::EInOutError("Não foi possível gravar o arquivo " + caminho.string());
}

// Gives each document a fresh component object with layout and schema folder already set, ready to
// be signed or validated. The layout code is the same for all, even for messages of another
// version such as the registry query's 2.00.
std::unique_ptr<TNFe_Controlador400::Arquivo> TNFe_Controlador400::NovoArquivo(const std::string& xml) {
    auto a = std::make_unique<Arquivo>(componente_->criarArquivo());
    (*a)->CarregarXml(xml);
    (*a)->SetCodigoLayout(kLayout400);
    (*a)->SetPastaSchemas(pastaSchemas_);
    return a;
}

// ------------------------------------------------------------ queries

namespace {

// The common course of the queries. The answer's cStat is not examined, so a refusal comes back as
// an ordinary document and the caller has to judge it.
template <class F>
TDocumentoResposta Consultar(TNFe_Controlador400& c, const std::string& xml, const std::string& arqPedido,
                             const std::string& arqResposta, F enviar) {
    c.SalvarXml(arqPedido, xml);
    const std::string resposta = enviar(xml);
    // Saved before parsing, so that an answer the parser rejects can still be read on disk.
    c.SalvarXml(arqResposta, resposta);
    return CarregarXmlNFe(resposta);
}

}  // namespace

// Builds a factory and a service for this one call and destroys both when it returns or throws, so
// the callback must not keep the reference it is given. The authorising state chooses the service;
// the issuer's state goes along as its numeric code.
std::string TNFe_Controlador400::NoAutorizador(
    const std::function<std::string(nfecore::IServicoAutorizador&)>& chamada) {
    // Declared before the service, so it is destroyed after it.
    std::unique_ptr<nfecore::IFabricaWebServices> f(componente_->criarFabrica());
    std::unique_ptr<nfecore::IServicoAutorizador> s(f->CriarServicoAutorizador(
        kLayout400, ambiente_, ufAutorizador_, CodigoUF(ufEmitente_), numSerie_, repositorio_));
    return chamada(*s);
}

void TNFe_Controlador400::ConsultarStatusServico(TDocumentoResposta& resposta) {
    TXmlBuilder b = Requisicao("consStatServ", "4.00");
    b.Root().AddChild("tpAmb", std::to_string(ambiente_));
    // The state asked about is the issuer's, although NoAutorizador picks the service by the
    // authorising state.
    b.Root().AddChild("cUF", SiglaUFParaCodigo(ufEmitente_));
    b.Root().AddChild("xServ", "STATUS");
    auto arq = NovoArquivo(b.GetXml(true));
    const std::string t = Carimbo();
    // The text sent is the one the component gives back after loading, not the builder's own.
    resposta = Consultar(*this, (*arq)->GetXml(), t + "-ped-sta.xml", t + "-sta.xml", [&](const std::string& x) {
        return NoAutorizador([&](nfecore::IServicoAutorizador& s) { return s.StatusServico("4.00", x); });
    });
}

void TNFe_Controlador400::ConsultarSituacao(const std::string& chave, TDocumentoResposta& resposta) {
    TXmlBuilder b = Requisicao("consSitNFe", "4.00");
    b.Root().AddChild("tpAmb", std::to_string(ambiente_));
    b.Root().AddChild("xServ", "CONSULTAR");
    b.Root().AddChild("chNFe", chave);
    auto arq = NovoArquivo(b.GetXml(true));
    const std::string t = Carimbo();
    resposta = Consultar(
        *this, (*arq)->GetXml(), rtl::Format("%s-%s-ped-sit.xml", t, chave), rtl::Format("%s-%s-sit.xml", t, chave),
        [&](const std::string& x) {
            return NoAutorizador([&](nfecore::IServicoAutorizador& s) { return s.ConsultarSituacao("4.00", x); });
        });
}

void TNFe_Controlador400::ConsultarRecibo(const std::string& recibo, TDocumentoResposta& resposta) {
    TXmlBuilder b = Requisicao("consReciNFe", "4.00");
    b.Root().AddChild("tpAmb", std::to_string(ambiente_));
    std::string nRec = recibo;
    // The layout wants 15 digits: a receipt of 12 gets three leading zeros, and one of 15 or more
    // stays as it is. The file names below use the receipt as it was given.
    if (nRec.size() < 15) nRec.insert(0, 15 - nRec.size(), '0');
    b.Root().AddChild("nRec", nRec);
    auto arq = NovoArquivo(b.GetXml(true));
    const std::string t = Carimbo();
    resposta = Consultar(
        *this, (*arq)->GetXml(), rtl::Format("%s-%s-ped-rec.xml", t, recibo), rtl::Format("%s-%s-rec.xml", t, recibo),
        [&](const std::string& x) {
            return NoAutorizador([&](nfecore::IServicoAutorizador& s) { return s.ConsultarRecibo("4.00", x); });
        });
}

void TNFe_Controlador400::ConsultarCadastro(const std::string& cnpjCpf, TDocumentoResposta& resposta) {
    // The registry query has one published layout, 2.00.
    TXmlBuilder b = Requisicao("ConsCad", "2.00");
    TTagNode& inf = b.Root().AddChild("infCons");
    inf.AddChild("xServ", "CONS-CAD");
    inf.AddChild("UF", ufEmitente_);
    CnpjOuCpf(inf, cnpjCpf);
    auto arq = NovoArquivo(b.GetXml(true));
    const std::string t = Carimbo();
    resposta = Consultar(
        *this, (*arq)->GetXml(), rtl::Format("%s-%s-ped-cad.xml", t, cnpjCpf), rtl::Format("%s-%s-cad.xml", t, cnpjCpf),
        [&](const std::string& x) {
            // 3.10 is the version passed to the service call; the message inside keeps its own
            // 2.00.
            return NoAutorizador([&](nfecore::IServicoAutorizador& s) { return s.ConsultarCadastro("3.10", x); });
        });
}

// Goes to the national service and not to a state's authoriser, hence no NoAutorizador here. The
// message has no tpAmb element; the environment reaches the service through its maker.
void TNFe_Controlador400::ConsultarGTIN(const std::string& gtin, TDocumentoResposta& resposta) {
    TXmlBuilder b = Requisicao("consGTIN", "1.00");
    b.Root().AddChild("GTIN", gtin);
    auto arq = NovoArquivo(b.GetXml(true));
    const std::string t = Carimbo();
    resposta = Consultar(*this, (*arq)->GetXml(), rtl::Format("%s-%s-env-cons-gtin.xml", t, gtin),
                         rtl::Format("%s-%s-ret-cons-gtin.xml", t, gtin), [&](const std::string& x) {
                             std::unique_ptr<nfecore::IFabricaWebServices> f(componente_->criarFabrica());
                             std::unique_ptr<nfecore::IServicoNacional> s(f->CriarServicoNacional(
                                 kLayout400, ambiente_, CodigoUF(ufEmitente_), numSerie_, repositorio_));
                             return s->ConsultarGTIN("1.00", x);
                         });
}

// ------------------------------------------------------------ voiding

void TNFe_Controlador400::InutilizarNumeracao(std::uint8_t codigoUF, const std::string& cnpj, std::uint16_t ano,
                                              int serie, int numeroInicial, int numeroFinal,
                                              const std::string& justificativa, std::string& xmlPedido,
                                              std::string& xmlResposta, const std::string& modelo) {
    // Accepts the year with two or four digits: 2024 and 24 both give 24, and 2005 gives 5,
    // written as "05" below.
    const int ano2 = ano % 100;
    TXmlBuilder b("1.0", "inutNFe", "utf-8");
    b.Root().AddAttribute("xmlns", kNamespaceNFe);
    b.Root().AddAttribute("versao", "4.00");
    TTagNode& inf = b.Root().AddChild("infInut");
    // The Id is "ID" and 41 digits: state 2, year 2, CNPJ 14, model 2, series 3, first and last
    // number 9 each. For state 35, year 24, model 55, series 1 and numbers 10 to 12 it is ID, 35,
    // 24, the CNPJ, 55, 001, 000000010, 000000012. A value wider than its field is not cut and
    // would lengthen the Id.
    inf.AddAttribute("Id", rtl::Format("ID%.2d%s%s%s%.3d%.9d%.9d", static_cast<int>(codigoUF),
                                       rtl::Format("%.2d", ano2), cnpj, modelo, serie, numeroInicial, numeroFinal));
    inf.AddChild("tpAmb", std::to_string(ambiente_));
    inf.AddChild("xServ", "INUTILIZAR");
    inf.AddChild("cUF", std::to_string(codigoUF));
    inf.AddChild("ano", rtl::Format("%.2d", ano2));
    inf.AddChild("CNPJ", cnpj);
    inf.AddChild("mod", modelo);
    // The elements carry the plain numbers, such as "1"; the zero padding belongs to the Id alone.
    inf.AddChild("serie", std::to_string(serie));
    inf.AddChild("nNFIni", std::to_string(numeroInicial));
    inf.AddChild("nNFFin", std::to_string(numeroFinal));
    inf.AddChild("xJust", justificativa);
    // The request must be complete before it is signed: a later change inside infInut would break
    // the signature.
    auto arq = NovoArquivo(b.GetXml(true));
    (*arq)->Assinar("infInut", numSerie_, repositorio_);
    // Set before sending, so the caller holds the signed request even when the transmission fails.
    xmlPedido = (*arq)->GetXml();
    const std::string t = Carimbo();
    const std::string meio = rtl::Format("%s-%s%.4d%s%.2d%.3d%9.9d%9.9d", t, ufEmitente_, static_cast<int>(ano), cnpj,
                                         55, serie, numeroInicial, numeroFinal);
    SalvarXml(meio + "-ped-inu.xml", xmlPedido);
    {
        xmlResposta = NoAutorizador([&](nfecore::IServicoAutorizador& s) { return s.Inutilizar("4.00", xmlPedido); });
    }
    SalvarXml(meio + "-inu.xml", xmlResposta);
    auto doc = CarregarXmlNFe(xmlResposta);
    const std::string cStat = doc->Texto("infInut/cStat");
    // Only 102 counts as success. The exception carries the code, the environment and the signed
    // request; a code that cannot be read goes in as 0.
    if (cStat != "102") throw ENfeException(Inteiro(cStat), Inteiro(doc->Texto("infInut/tpAmb")), xmlPedido);
}

// ------------------------------------------------------------ events

namespace {

// An evento request: infEvento with its Id and the common elements; returns
// the detEvento node through `det`.
TXmlBuilder Evento(const std::string& tpEvento, const std::string& cOrgao, int ambiente, const std::string& documento,
                   const std::string& chave, const std::string& nSeq, TTagNode*& det) {
    TXmlBuilder b("1.0", "evento", "utf-8");
    b.Root().AddAttribute("xmlns", kNamespaceNFe);
    b.Root().AddAttribute("versao", "1.00");
    TTagNode& inf = b.Root().AddChild("infEvento");
    // "ID", the six-digit event type, the access key and the sequence in two digits: with a
    // 44-digit key, 54 characters. Sequence "1" becomes "01" here, while nSeqEvento below keeps
    // the text as given.
    inf.AddAttribute("Id", rtl::Format("ID%s%s%.2d", tpEvento, chave, Inteiro(nSeq)));
    inf.AddChild("cOrgao", cOrgao);
    inf.AddChild("tpAmb", std::to_string(ambiente));
    CnpjOuCpf(inf, documento);
    inf.AddChild("chNFe", chave);
    inf.AddChild("dhEvento", DataHoraEventoNFe());
    inf.AddChild("tpEvento", tpEvento);
    inf.AddChild("nSeqEvento", nSeq);
    inf.AddChild("verEvento", "1.00");
    // Points into the tree of the builder being returned, so the caller may use it only while that
    // builder lives.
    det = &inf.AddChild("detEvento");
    det->AddAttribute("versao", "1.00");
    return b;
}

}  // namespace

// Signs one event, wraps it in a batch of its own, sends it and returns the raw answer. The signed
// event and the batch are handed out before the transmission, so both are available if it fails.
// Judging the answer is left to the three callers.
std::string TNFe_Controlador400::EnviarEvento(const std::string& xmlEvento, std::int64_t idLote, bool nacional,
                                              const std::string& arquivoPedido, const std::string& arquivoResposta,
                                              std::string& xmlAssinado, std::string& lote) {
    auto arq = NovoArquivo(xmlEvento);
    (*arq)->Assinar("infEvento", numSerie_, repositorio_);
    xmlAssinado = (*arq)->GetXml();
    // The batch below opens with its own XML declaration, and a second one inside would not be
    // well formed, so the event is taken from the parsed document instead of pasting the signed
    // text whole.
    const std::string evento = TXmlDocumento(xmlAssinado).Xml("");
    // The batch is joined as text, so the signed event is not rebuilt node by node, which could
    // disturb its signature. The number is padded to 15 digits: 42 becomes 000000000000042.
    lote =
        rtl::Format(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><envEvento versao=\"1.00\" xmlns=\"%s\"><idLote>%.15d</idLote>",
            kNamespaceNFe, idLote) +
        evento + "</envEvento>";
    SalvarXml(arquivoPedido, lote);
    std::string resposta;
    std::unique_ptr<nfecore::IFabricaWebServices> f(componente_->criarFabrica());
    // Only EnviarEPEC takes this way; correction letters and cancellations go to the authorising
    // state's service.
    if (nacional) {
        std::unique_ptr<nfecore::IServicoNacional> s(
            f->CriarServicoNacional(kLayout400, ambiente_, CodigoUF(ufEmitente_), numSerie_, repositorio_));
        resposta = s->EnviarEPEC("1.00", lote);
    } else {
        std::unique_ptr<nfecore::IServicoAutorizador> s(f->CriarServicoAutorizador(
            kLayout400, ambiente_, ufAutorizador_, CodigoUF(ufEmitente_), numSerie_, repositorio_));
        resposta = s->EnviarEvento("1.00", lote);
    }
    SalvarXml(arquivoResposta, resposta);
    return resposta;
}

void TNFe_Controlador400::CartaCorrecao(const std::string& chave, const std::string& cnpjCpfAutor,
                                        const std::string& nSeq, const std::string& correcao, std::int64_t idLote,
                                        TnfeRetornoEvento& retorno, std::string& xmlPedido,
                                        TDocumentoResposta& resposta) {
    TTagNode* det = nullptr;
    // The sequence comes from the caller, because an invoice may receive several correction
    // letters, each with its own number. Cancellation and EPEC always use "1".
    TXmlBuilder b = Evento("110110", SiglaUFParaCodigo(ufEmitente_), ambiente_, cnpjCpfAutor, chave, nSeq, det);
    det->AddChild("descEvento", "Carta de Correcao");
    // Already cleaned (entities included): set as it stands.
    det->AddChild("xCorrecao").SetText(LimparTextoNFe(correcao, true), false);
    det->AddChild("xCondUso", kCondicaoUso);
    const std::string t = Carimbo();
    std::string assinado;
    const std::string texto =
        EnviarEvento(b.GetXml(true), idLote, false, rtl::Format("%s-%s%5.5d-env-evt-cc.xml", t, chave, idLote),
                     rtl::Format("%s-%s%5.5d-ret-evt-cc.xml", t, chave, idLote), assinado, xmlPedido);
    resposta = CarregarXmlNFe(texto);
    const TXmlDocumento& doc = *resposta;
    const std::string cStat = doc.Texto("cStat");
    // 128 says only that the batch was processed. The event inside has its own cStat, and only 135
    // or 136 there means that it was registered.
    if (cStat == "128") {
        const std::string ev = doc.Texto("retEvento/infEvento/cStat");
        if (ev != "135" && ev != "136") throw ENfeException(doc.Texto("retEvento/infEvento/xMotivo"), texto);
        retorno.CStat = ev;
        retorno.XMotivo = doc.Texto("retEvento/infEvento/xMotivo");
        retorno.Ambiente = Inteiro(doc.Texto("retEvento/infEvento/tpAmb"));
        retorno.VerAplic = doc.Texto("retEvento/infEvento/verAplic");
        retorno.NumProtocolo = doc.Texto("retEvento/infEvento/nProt");
        retorno.XmlEvento = doc.Xml("retEvento");
        MostrarMensagem(retorno.XMotivo);
        return;
    }
    // For these codes retorno is filled before the exception, so a caller that catches it can
    // still read the reason. Protocol and event are emptied, lest values of an earlier call be
    // taken for this one's.
    if (RecusaDeLote(cStat)) {
        retorno.CStat = cStat;
        retorno.XMotivo = doc.Texto("xMotivo");
        retorno.Ambiente = Inteiro(doc.Texto("tpAmb"));
        retorno.VerAplic = doc.Texto("verAplic");
        retorno.NumProtocolo.clear();
        retorno.XmlEvento.clear();
        throw ENfeException(retorno.XMotivo, texto);
    }
    // Any other answer to the batch is a refusal too: reported from the table.
    throw ENfeException(Inteiro(cStat), Inteiro(doc.Texto("tpAmb")), texto);
}

void TNFe_Controlador400::CancelarNFe(const std::string& chave, const std::string& cnpjCpfAutor,
                                      const std::string& justificativa, const std::string& protocoloAutorizacao,
                                      std::int64_t idLote, std::string& protocoloCanc, std::string& xmlEvento,
                                      std::string& xmlResposta, bool exibirMensagem, TDocumentoResposta& resposta) {
    TTagNode* det = nullptr;
    // The addressed body is the authorising state's, whereas the correction letter names the
    // issuer's.
    TXmlBuilder b = Evento("110111", SiglaUFParaCodigo(ufAutorizador_), ambiente_, cnpjCpfAutor, chave, "1", det);
    det->AddChild("descEvento", "Cancelamento");
    det->AddChild("nProt", protocoloAutorizacao);
    det->AddChild("xJust").SetText(LimparTextoNFe(justificativa, true), false);
    const std::string t = Carimbo();
    std::string lote;
    // The caller receives the signed event alone through xmlEvento; the batch round it is dropped.
    // CartaCorrecao does the reverse and hands out the batch.
    xmlResposta =
        EnviarEvento(b.GetXml(true), idLote, false, rtl::Format("%s-%s%5.5d-env-evt-canc.xml", t, chave, idLote),
                     rtl::Format("%s-%s%5.5d-ret-evt-canc.xml", t, chave, idLote), xmlEvento, lote);
    resposta = CarregarXmlNFe(xmlResposta);
    const TXmlDocumento& doc = *resposta;
    if (doc.Texto("cStat") != "128") throw ENfeException(doc.Texto("xMotivo"), xmlResposta);
    const std::string ev = doc.Texto("retEvento/infEvento/cStat");
    const std::string aceitos = rtl::Format("%d,%d,%d", 135, 136, 155);
    // The empty code needs its own test: find reports an empty text at position 0, which would
    // pass for an accepted code.
    if (ev.empty() || aceitos.find(ev) == std::string::npos)
        throw ENfeException(doc.Texto("retEvento/infEvento/xMotivo"), xmlResposta);
    protocoloCanc = doc.Texto("retEvento/infEvento/nProt");
    if (exibirMensagem) MostrarMensagem(doc.Texto("retEvento/infEvento/xMotivo"));
}

void TNFe_Controlador400::EnviarEPEC(std::int64_t idLote, core::IBundle& dados, TnfeRetornoEnvio& retorno,
                                     TDocumentoResposta& resposta) {
    const std::string chave = dados.GetString("chave_acesso");
    TTagNode* det = nullptr;
    // 91 is the code of the national environment, which receives this event; the issuer's state
    // goes into cOrgaoAutor instead.
    TXmlBuilder b = Evento("110140", "91", ambiente_, dados.GetString("cpf_cnpj_emitente"), chave, "1", det);
    det->AddChild("descEvento", "EPEC");
    det->AddChild("cOrgaoAutor", SiglaUFParaCodigo(ufEmitente_));
    det->AddChild("tpAutor", "1");
    det->AddChild("verAplic", "1.0");
    // Dates count in days, so 0.02 is 28 minutes and 48 seconds: an invoice dated 14:00:00 is
    // declared as issued at 13:31:12.
    det->AddChild("dhEmi", DataHoraComFuso(dados.GetFloat("dt_emissao") - 0.02));
    det->AddChild("tpNF", dados.GetString("tp_nf"));
    det->AddChild("IE", dados.GetString("ie"));
    // State, document and registration are added only when the bundle has them. A CPF or CNPJ
    // takes precedence over a foreign identification, and with neither the recipient goes without
    // one. The three totals are always written, and the layout places them inside dest.
    TTagNode& dest = det->AddChild("dest");
    if (dados.ContainsKey("dest_uf")) dest.AddChild("UF", dados.GetString("dest_uf"));
    if (dados.ContainsKey("dest_cpf_cnpj"))
        CnpjOuCpf(dest, dados.GetString("dest_cpf_cnpj"));
    else if (dados.ContainsKey("dest_id_estrangeiro"))
        dest.AddChild("idEstrangeiro", dados.GetString("dest_id_estrangeiro"));
    if (dados.ContainsKey("dest_ie")) dest.AddChild("IE", dados.GetString("dest_ie"));
    dest.AddChild("vNF", Decimal2(dados.GetFloat("vr_nf")));
    dest.AddChild("vICMS", Decimal2(dados.GetFloat("vr_icms")));
    dest.AddChild("vST", Decimal2(dados.GetFloat("vr_icms_st")));
    const std::string t = Carimbo();
    std::string assinado, lote;
    const std::string texto =
        EnviarEvento(b.GetXml(true), idLote, true, rtl::Format("%s-%s%5.5d-env-epec.xml", t, chave, idLote),
                     rtl::Format("%s-%s%5.5d-ret-epec.xml", t, chave, idLote), assinado, lote);
    resposta = CarregarXmlNFe(texto);
    const TXmlDocumento& doc = *resposta;
    const std::string cStat = doc.Texto("cStat");
    // Tested before the 128 check, because these refusals also fill retorno; any other code but
    // 128 raises and leaves it untouched.
    if (RecusaDeLote(cStat)) {
        retorno.CStat = cStat;
        retorno.XMotivo = doc.Texto("xMotivo");
        retorno.Ambiente = Inteiro(doc.Texto("tpAmb"));
        retorno.VerAplic = doc.Texto("verAplic");
        retorno.XmlResposta = texto;
        retorno.NumProtocolo.clear();
        retorno.XmlProtocolo.clear();
        throw ENfeException(retorno.XMotivo, texto);
    }
    if (cStat != "128") throw ENfeException(doc.Texto("xMotivo"), texto);
    const std::string ev = doc.Texto("retEvento/infEvento/cStat");
    if (ev != "135" && ev != "136") throw ENfeException(doc.Texto("retEvento/infEvento/xMotivo"), texto);
    // The event's answer takes the place of an authorisation protocol here, so the fields
    // LerProtocolo fills from protNFe are filled from retEvento.
    retorno.CStat = ev;
    retorno.XMotivo = doc.Texto("retEvento/infEvento/xMotivo");
    retorno.Ambiente = Inteiro(doc.Texto("retEvento/infEvento/tpAmb"));
    retorno.VerAplic = doc.Texto("retEvento/infEvento/verAplic");
    retorno.NumProtocolo = doc.Texto("retEvento/infEvento/nProt");
    retorno.XmlProtocolo = doc.Xml("retEvento");
    retorno.XmlResposta = texto;
    MostrarMensagem(retorno.XMotivo);
}

// ------------------------------------------------------------ NF-e batches

void TNFe_Controlador400::AssinarNFe(const std::string& xmlNFe, std::string& xmlAssinado) {
    auto arq = NovoArquivo(xmlNFe);
    (*arq)->Assinar("infNFe", numSerie_, repositorio_);
    xmlAssinado = (*arq)->GetXml();
    // Named by the stamp alone, as the access key is not passed in; the two sending methods save
    // the signed invoice again under its key.
    SalvarXml(rtl::Format("%s-pre-nfe.xml", Carimbo()), xmlAssinado);
}

// Gives only the verdict; the component's error text is discarded. EnviarNFeSincrono validates its
// batch itself and puts that text into its exception.
bool TNFe_Controlador400::ValidarNFe(const std::string& xmlNFe) {
    auto arq = NovoArquivo(xmlNFe);
    std::string erro;
    return (*arq)->Validar(erro);
}

void TNFe_Controlador400::EnviarLote(std::int64_t idLote, const std::string& xmlLote, std::string& xmlResposta) {
    const std::string t = Carimbo();
    SalvarXml(rtl::Format("%s-%15.15d-env-lot.xml", t, idLote), xmlLote);
    {
        xmlResposta = NoAutorizador([&](nfecore::IServicoAutorizador& s) { return s.EnviarLote("4.00", xmlLote); });
    }
    SalvarXml(rtl::Format("%s-%15.15d-lot.xml", t, idLote), xmlResposta);
    const std::string r = rtl::Trim(xmlResposta);
    // Stops an empty answer or plain text before a caller gives it to the XML parser. Only the
    // first character is examined, so markup of another kind passes. The raw answer is already
    // saved and in xmlResposta by now.
    if (r.empty() || r[0] != '<') throw ENfeRespostaInvalida(xmlResposta);
}

namespace {

// The batch of one NF-e. indSinc asks the authority for synchronous (1) or
// asynchronous (0) processing: an asynchronous batch is answered with a
// receipt to query, a synchronous one with the protocol itself.
std::string MontarLote(const std::string& nfe, std::int64_t idLote, bool sincrono) {
    // The invoice is inserted as raw XML, so it must be the bare element without a declaration;
    // both callers pass what ExtrairNFe returns.
    return rtl::Format(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><enviNFe xmlns=\"%s\" versao=\"4.00\">"
               "<idLote>%.15d</idLote><indSinc>%d</indSinc>",
               kNamespaceNFe, idLote, sincrono ? 1 : 0) +
           nfe + "</enviNFe>";
}

}  // namespace

void TNFe_Controlador400::EnviarNFe(const std::string& chave, std::int64_t idLote, std::string& xmlNFe,
                                    std::string& recibo) {
    std::string assinado;
    AssinarNFe(xmlNFe, assinado);
    // The caller's text is replaced by the signed one before sending, so it holds exactly what was
    // transmitted even if an exception follows.
    xmlNFe = assinado;
    SalvarXml(rtl::Format("%s-%s-nfe.xml", Carimbo(), chave), xmlNFe);
    // Loaded twice: first with the signed invoice, then with the batch built round the element
    // extracted from it. GetXml afterwards gives the batch.
    auto arq = NovoArquivo(xmlNFe);
    (*arq)->CarregarXml(MontarLote(TXMLUtils::ExtrairNFe((*arq)->GetXml()), idLote, false));
    std::string texto;
    EnviarLote(idLote, (*arq)->GetXml(), texto);
    auto doc = CarregarXmlNFe(texto);
    const std::string cStat = doc->Texto("cStat");
    // 103 means that the batch was received, not that the invoice is authorised. That is learnt
    // later, by giving the receipt to AguardarProcessamento.
    if (cStat != "103") throw ENfeException(Inteiro(cStat), Inteiro(doc->Texto("tpAmb")), xmlNFe);
    recibo = doc->Texto("infRec/nRec");
}

// Works for a synchronous batch answer and for a receipt query alike, since both carry the
// protocol under protNFe. It leaves XmlResposta untouched.
void TNFe_Controlador400::LerProtocolo(const TXmlDocumento& doc, TnfeRetornoEnvio& retorno) {
    retorno.CStat = doc.Texto("protNFe/infProt/cStat");
    retorno.XMotivo = doc.Texto("protNFe/infProt/xMotivo");
    retorno.NumProtocolo = doc.Texto("protNFe/infProt/nProt");
    retorno.Ambiente = Inteiro(doc.Texto("protNFe/infProt/tpAmb"));
    retorno.VerAplic = doc.Texto("protNFe/infProt/verAplic");
    retorno.XmlProtocolo = doc.Xml("protNFe");
}

// True means that the invoice was authorised, with 100 or 150. False means that it was processed
// but not authorised, and retorno tells why. A refusal of the batch itself raises.
bool TNFe_Controlador400::EnviarNFeSincrono(const std::string& chave, std::int64_t idLote, std::string& xmlNFe,
                                            TnfeRetornoEnvio& retorno) {
    std::string assinado;
    AssinarNFe(xmlNFe, assinado);
    xmlNFe = assinado;
    SalvarXml(rtl::Format("%s-%s-nfe.xml", Carimbo(), chave), xmlNFe);
    std::string lote;
    // Nothing has been sent yet within this block. Its failures all leave as EnfeCoreError, which
    // sets them apart from the refusals raised after the transmission.
    try {
        auto arq = NovoArquivo(xmlNFe);
        (*arq)->CarregarXml(MontarLote(TXMLUtils::ExtrairNFe((*arq)->GetXml()), idLote, true));
        std::string erro;
        if (!(*arq)->Validar(erro)) throw EnfeCoreError(rtl::Format("Erro de validação do Lote: %s", erro));
        lote = (*arq)->GetXml();
    } catch (const EnfeCoreError&) {
        // Passed on as it is; the handler below would otherwise build a new exception from its
        // message alone.
        throw;
    } catch (const std::exception& e) {
        throw EnfeCoreError(e.what());
    }
    std::string texto;
    EnviarLote(idLote, lote, texto);
    auto doc = CarregarXmlNFe(texto);
    const std::string cStat = doc->Texto("cStat");
    // 104 says that the batch was processed; the verdict on the invoice is in the protocol read
    // next.
    if (cStat != "104")
        throw ENfeException(Inteiro(cStat), doc->Texto("xMotivo"), Inteiro(doc->Texto("tpAmb")), xmlNFe);
    LerProtocolo(*doc, retorno);
    return retorno.CStat == "100" || retorno.CStat == "150";
}

bool TNFe_Controlador400::AguardarProcessamento(const std::string& recibo, int intervaloMs, int tentativas,
                                                TnfeRetornoEnvio& retorno) {
    // Gives the authority a moment before the first query. The waits add up to 500 ms plus one
    // interval per attempt, the last included: 3 attempts of 2000 ms make 6500 ms, not counting
    // the queries. With no attempts it raises straight after this wait.
    espera_(500);
    for (int i = 0; i < tentativas; ++i) {
        TDocumentoResposta doc;
        ConsultarRecibo(recibo, doc);
        // For three-digit codes the order as text is the numeric order: "204" and "539" end the
        // wait as refusals. "105", or an empty code, matches neither test, so the loop waits and
        // asks again.
        const std::string c = doc->Texto("cStat");
        // The ranges are compared as texts, as the authority writes them.
        if (c == "106" || (c > "200" && c < "300") || (c > "400" && c <= "999")) {
            // These codes concern the query or the batch, so the reason is taken from the top of
            // the answer and there is no protocol to keep.
            retorno.CStat = c;
            retorno.XMotivo = doc->Texto("xMotivo");
            retorno.Ambiente = Inteiro(doc->Texto("tpAmb"));
            retorno.VerAplic = doc->Texto("verAplic");
            retorno.NumProtocolo.clear();
            retorno.XmlProtocolo.clear();
            return false;
        }
        if (c == "104") {
            LerProtocolo(*doc, retorno);
            return retorno.CStat == "100" || retorno.CStat == "150";
        }
        espera_(intervaloMs);
    }
    // Running out of attempts says nothing about the fate of the batch, which may still be
    // processed; the same receipt can be queried again.
    throw ENfeTimeOutException("Estouro do limite de tempo aguardando o resultado do processamento");
}

bool TNFe_Controlador400::ConsultarProcessamento(const std::string& recibo, int intervaloMs, int tentativas,
                                                 std::string& cStat, std::string& nProt, std::string& xmlProtocolo) {
    TnfeRetornoEnvio r;
    // If this raises, the three output texts keep the values they had.
    const bool ok = AguardarProcessamento(recibo, intervaloMs, tentativas, r);
    cStat = r.CStat;
    nProt = r.NumProtocolo;
    xmlProtocolo = r.XmlProtocolo;
    return ok;
}

// ------------------------------------------------------------ download

void TNFe_Controlador400::DownloadNFe(const std::string& cnpj, const std::string& chave, TnfeNotaDownload& nota,
                                      TDocumentoResposta& resposta) {
    TXmlBuilder b = Requisicao("downloadNFe", "1.00");
    b.Root().AddChild("tpAmb", std::to_string(ambiente_));
    b.Root().AddChild("xServ", "DOWNLOAD NFE");
    b.Root().AddChild("CNPJ", cnpj);
    b.Root().AddChild("chNFe", chave);
    auto arq = NovoArquivo(b.GetXml(true));
    const std::string t = Carimbo();
    const std::string texto = (*arq)->GetXml();
    SalvarXml(t + "-ped-dl.xml", texto);
    std::string r;
    {
        // The block releases the service and its factory before the answer is saved and parsed.
        std::unique_ptr<nfecore::IFabricaWebServices> f(componente_->criarFabrica());
        std::unique_ptr<nfecore::IServicoNacional> s(
            f->CriarServicoNacional(kLayoutDownload, ambiente_, CodigoUF(ufEmitente_), numSerie_, repositorio_));
        r = s->DownloadNFe("1.00", texto);
    }
    SalvarXml(t + "-dl.xml", r);
    resposta = CarregarXmlNFe(r);
    const TXmlDocumento& doc = *resposta;
    // Two levels must agree: 139 for the request as a whole and 140 for the invoice in it. The
    // fields of nota are written only after both tests.
    if (doc.Texto("cStat") != "139") throw ENfeException(doc.Texto("xMotivo"), r);
    if (doc.Texto("retNFe/cStat") != "140") throw ENfeException(doc.Texto("retNFe/xMotivo"), r);
    nota.XmlProcNFe = doc.Xml("retNFe/procNFe");
    SalvarXml(t + "-ProcNFe.xml", nota.XmlProcNFe);
    const std::string inf = "retNFe/procNFe/nfeProc/NFe/infNFe";
    std::string id = doc.Atributo(inf, "Id");
    // The Id attribute is "NFe" followed by the access key; a value without that prefix is kept
    // whole.
    if (id.rfind("NFe", 0) == 0) id.erase(0, 3);
    nota.ChaveAcesso = id;
    // Padded to nine digits: 1234 becomes "000001234", and a number that cannot be read becomes
    // nine zeros.
    nota.Numero = rtl::Format("%.9d", Inteiro(doc.Texto(inf + "/ide/nNF")));
    // An element the invoice lacks, such as an optional exit date, gives a null variant instead of
    // being converted as empty text.
    const auto data = [&](const std::string& c) {
        return doc.Existe(c) ? DataHoraXmlParaVariant(rtl::Variant(doc.Texto(c))) : rtl::Variant::Null();
    };
    nota.DataEmissao = data(inf + "/ide/dhEmi");
    nota.DataSaidaEntrada = data(inf + "/ide/dhSaiEnt");
    nota.Modelo = doc.Texto(inf + "/ide/mod");
    nota.Ambiente = doc.Texto(inf + "/ide/tpAmb");
    nota.TipoNF = doc.Texto(inf + "/ide/tpNF");
    nota.CNPJEmitente = doc.Texto(inf + "/emit/CNPJ");
    nota.NomeEmitente = doc.Texto(inf + "/emit/xNome");
    nota.CNPJDestinatario = doc.Texto(inf + "/dest/CNPJ");
    nota.NomeDestinatario = doc.Texto(inf + "/dest/xNome");
}

void RegistrarCriadorControladorNFe(const std::string& caminhoComponente) {
    // The path is captured by value because the function outlives this call. Each use builds a new
    // controller, so the constructor's checks and errors come then and not at registration.
    brevanto::SetCriadorControladorNFe([caminhoComponente](const brevanto::TParametrosControladorNFe& p) {
        // Handed out as the brevanto interface; TGerenciadorNFe casts it back to INFeControlador
        // for the status query.
        return std::static_pointer_cast<brevanto::INFeControlador400>(
            std::make_shared<TNFe_Controlador400>(p, caminhoComponente));
    });
}

}  // namespace nfe
