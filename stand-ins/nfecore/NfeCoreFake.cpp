// The stand-in electronic-invoice component: a scripted fake service.
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "nfecore/NfeCore.h"

namespace nfecore {

namespace {

// ------------------------------------------------------------ signing
//
// An enveloped XML-DSig signature as the NF-e schemas require it: RSA-SHA1
// over the inclusive canonical form (C14N 1.0) of SignedInfo, one Reference
// to the signed element by its Id with the enveloped-signature and C14N
// transforms and a SHA-1 digest, and the certificate in KeyInfo. The key and
// a self-signed certificate are made once per process: the stand-in has no
// certificate store.

constexpr const char* kDsig = "http://www.w3.org/2000/09/xmldsig#";
// Names the canonicalization both of SignedInfo and of the signed element; it has to agree with
// the XML_C14N_1_0 mode used in Canonico, or the digest would not match the declared method.
constexpr const char* kC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";

// Key and certificate that belong together. The struct has no destructor, so copies share the key,
// which stays allocated for the life of the process.
struct Credencial {
    EVP_PKEY* chave = nullptr;
    std::string certificado;  // DER, base64
};

std::string Base64(const unsigned char* dados, std::size_t n) {
    // Four characters per started group of three bytes, plus the zero that EVP_EncodeBlock
    // appends. For a 20-byte digest that is 4 * 7 + 1 = 29; the call returns 28 and the resize
    // drops the zero.
    std::string s(4 * ((n + 2) / 3) + 1, '\0');
    const int t = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(s.data()), dados, static_cast<int>(n));
    s.resize(static_cast<std::size_t>(t));
    return s;
}

// Creates the credential on first use, under the language's guarantee that a static local is
// initialized once even with several threads. If creation throws, the static stays uninitialized
// and the next call tries again.
const Credencial& CredencialDoProcesso() {
    static const Credencial c = [] {
        Credencial r;
        r.chave = EVP_RSA_gen(2048);
        X509* x = X509_new();
        if (!r.chave || !x) throw ENfeCoreComponente("Falha ao criar o certificado de assinatura");
        // X.509 versions are encoded from zero, so 2 means version 3.
        X509_set_version(x, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
        X509_gmtime_adj(X509_getm_notBefore(x), 0);
        // Valid for 365 days counted from the moment of creation.
        X509_gmtime_adj(X509_getm_notAfter(x), 365L * 24 * 3600);
        X509_set_pubkey(x, r.chave);
        X509_NAME* nome = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("NFE STAND-IN:12345678000199"), -1, -1, 0);
        // Issuer equal to subject, signed with the certificate's own key, makes it self-signed.
        // The subject must be complete by now, since its name is copied.
        X509_set_issuer_name(x, nome);
        // Signing comes last among the settings, because the signature covers the fields set
        // above.
        X509_sign(x, r.chave, EVP_sha256());
        // The first i2d_X509 call, with null, only measures the DER form; the second writes it.
        const int n = i2d_X509(x, nullptr);
        std::string der(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
        // i2d_X509 advances the pointer it is given past the data, so a separate p is passed and
        // der keeps the start.
        unsigned char* p = reinterpret_cast<unsigned char*>(der.data());
        i2d_X509(x, &p);
        X509_free(x);
        r.certificado = Base64(reinterpret_cast<const unsigned char*>(der.data()), der.size());
        return r;
    }();
    return c;
}

// Lets std::unique_ptr release a libxml2 document on every exit, including exceptions; it needs
// xmlFreeDoc rather than delete.
struct LiberarDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// Searches n, its following siblings and their descendants in document order. It compares the
// local name, so a prefixed "nfe:infNFe" is found as "infNFe". Returns null when nothing matches.
xmlNode* PrimeiroElemento(xmlNode* n, const std::string& nome) {
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (nome == reinterpret_cast<const char*>(n->name)) return n;
        // Children are searched before the next sibling, which makes the result the first match in
        // document order.
        if (xmlNode* f = PrimeiroElemento(n->children, nome)) return f;
    }
    return nullptr;
}

// Rebuilds the name as it stands in the text, prefix included, because AssinarDocumento looks for
// closing tags in the raw XML.
std::string NomeQualificado(const xmlNode* n) {
    std::string s = reinterpret_cast<const char*>(n->name);
    if (n->ns && n->ns->prefix) s = reinterpret_cast<const char*>(n->ns->prefix) + (":" + s);
    return s;
}

// Visible: the element, its attributes and namespaces in scope, and
// everything below it.
int DentroDe(void* raiz, xmlNode* no, xmlNode* pai) {
    // libxml2 passes a namespace declaration as a node with no usable parent link, so the walk
    // upwards starts at the element it belongs to.
    const xmlNode* n = no->type == XML_NAMESPACE_DECL ? pai : no;
    for (; n; n = n->parent)
        if (n == raiz) return 1;
    return 0;
}

// The inclusive canonical form (without comments) of the element.
std::string Canonico(xmlDoc* doc, xmlNode* elemento) {
    // With no encoder the buffer holds UTF-8, the encoding that canonical XML requires.
    xmlOutputBuffer* saida = xmlAllocOutputBuffer(nullptr);
    if (!saida) throw ENfeCoreComponente("Memória insuficiente");
    const int r = xmlC14NExecute(doc, DentroDe, elemento, XML_C14N_1_0, nullptr, 0, saida);
    std::string s;
    if (r >= 0)
        s.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(saida)), xmlOutputBufferGetSize(saida));
    // The text has been copied by now, since closing frees the buffer. Closing before the error
    // check releases it on failure too.
    xmlOutputBufferClose(saida);
    if (r < 0) throw ENfeCoreComponente("Falha na canonicalização do elemento assinado");
    return s;
}

// SHA-1 yields 20 bytes, hence a text of 28 characters.
std::string Sha1Base64(const std::string& dados) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!EVP_Digest(dados.data(), dados.size(), md, &n, EVP_sha1(), nullptr))
        throw ENfeCoreComponente("Falha no cálculo do resumo");
    return Base64(md, n);
}

std::string AssinarRsaSha1(const std::string& dados) {
    const Credencial& c = CredencialDoProcesso();
    // Owned by a unique_ptr so that the throws below also release the context.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::size_t n = 0;
    // The null output in EVP_DigestSign only asks for the signature size, stored in n.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, c.chave) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) != 1)
        throw ENfeCoreComponente("Falha na assinatura");
    std::string sig(n, '\0');
    // Produces the signature and sets n to its real length. With the 2048-bit key that is 256
    // bytes, or 344 characters in Base64.
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &n,
                       reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) != 1)
        throw ENfeCoreComponente("Falha na assinatura");
    return Base64(reinterpret_cast<const unsigned char*>(sig.data()), n);
}

// SignedInfo as written, with `xmlns` the declaration it carries in its
// canonical form (it inherits the namespace of Signature).
std::string SignedInfo(const std::string& uri, const std::string& digest, bool canonico) {
    // Canonical XML has no self-closing tags: the signed form spells out "<Transform
    // ...></Transform>", while the embedded form uses "/>".
    const auto vazio = [canonico](const std::string& nome, const std::string& algoritmo) {
        return "<" + nome + " Algorithm=\"" + algoritmo + "\"" + (canonico ? "></" + nome + ">" : "/>");
    };
    // Both forms must differ only in the xmlns and the empty tags. A verifier canonicalizes the
    // embedded form and has to arrive at exactly the bytes that were signed, so a change in
    // spacing or order has to reach both.
    return std::string("<SignedInfo") + (canonico ? std::string(" xmlns=\"") + kDsig + "\"" : "") + ">" +
           vazio("CanonicalizationMethod", kC14N) + vazio("SignatureMethod", std::string(kDsig) + "rsa-sha1") +
           "<Reference URI=\"" + uri + "\"><Transforms>" +
           vazio("Transform", std::string(kDsig) + "enveloped-signature") + vazio("Transform", kC14N) +
           "</Transforms>" + vazio("DigestMethod", std::string(kDsig) + "sha1") + "<DigestValue>" + digest +
           "</DigestValue></Reference></SignedInfo>";
}

// Signs the first element of that name in the document and places the
// signature as the last child of its parent, after the signed element (and
// after infNFeSupl, which follows infNFe).
std::string AssinarDocumento(const std::string& xml, const std::string& elemento) {
    // The parsed tree serves to find the element and compute its digest; the result is built from
    // the original text. XML_PARSE_NONET keeps the parser off the network.
    std::unique_ptr<xmlDoc, LiberarDoc> doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) throw ENfeCoreComponente("XML inválido para assinatura");
    xmlNode* alvo = PrimeiroElemento(xmlDocGetRootElement(doc.get()), elemento);
    if (!alvo) throw ENfeCoreComponente("Elemento não encontrado para assinatura: " + elemento);
    // The signature becomes a sibling of the signed element, so there must be an enclosing
    // element; the parent of a root is the document node.
    if (!alvo->parent || alvo->parent->type != XML_ELEMENT_NODE)
        throw ENfeCoreComponente("O elemento assinado não pode ser a raiz do documento: " + elemento);
    // xmlGetProp returns a copy that the caller has to free, which happens once uri has taken its
    // text.
    xmlChar* id = xmlGetProp(alvo, reinterpret_cast<const xmlChar*>("Id"));
    if (!id) throw ENfeCoreComponente("Elemento sem o atributo Id: " + elemento);
    const std::string uri = std::string("#") + reinterpret_cast<const char*>(id);
    xmlFree(id);

    // Computed on the element alone; the signature is inserted outside it, so adding it does not
    // alter the digest.
    const std::string digest = Sha1Base64(Canonico(doc.get(), alvo));
    // The canonical form is signed here, and the short form with the same uri and digest is
    // embedded below.
    const std::string valor = AssinarRsaSha1(SignedInfo(uri, digest, true));
    const std::string assinatura =
        std::string("<Signature xmlns=\"") + kDsig + "\">" + SignedInfo(uri, digest, false) + "<SignatureValue>" +
        valor + "</SignatureValue><KeyInfo><X509Data><X509Certificate>" + CredencialDoProcesso().certificado +
        "</X509Certificate></X509Data></KeyInfo></Signature>";

    // Editing the text instead of serializing the tree keeps the rest of the document byte for
    // byte as the caller supplied it.
    const std::string fimAlvo = "</" + NomeQualificado(alvo) + ">";
    const auto pos = xml.find(fimAlvo);
    // Searches from the signed element's end, so the insertion point lies after it: in
    // <NFe><infNFe>...</infNFe></NFe> it is just before </NFe>. A missing first tag passes npos
    // on, so one test covers both failures.
    const auto posPai = pos == std::string::npos ? pos : xml.find("</" + NomeQualificado(alvo->parent) + ">", pos);
    if (posPai == std::string::npos) throw ENfeCoreComponente("Elemento não encontrado para assinatura: " + elemento);
    std::string r = xml;
    r.insert(posPai, assinatura);
    return r;
}

// One scripted outcome: texto is the service's answer or, when falha is set, the exception
// message. usada marks an answer already delivered.
struct Resposta {
    bool falha = false;
    std::string texto;
    bool usada = false;
};

// Holds the script and the call log shared by all the fake objects. Each public method takes the
// mutex itself, so none may call another while holding it.
class Controle final : public IControleFake {
public:
    void Reiniciar() override {
        std::lock_guard l(m_);
        chamadas_.clear();
        respostas_.clear();
        validacoes_.clear();
        // Repeats the initial value of versao_; both places have to change together.
        versao_ = "4.0.0.12";
    }
    void SetVersao(const std::string& versao) override {
        std::lock_guard l(m_);
        versao_ = versao;
    }
    void Responder(const std::string& operacao, const std::string& resposta) override {
        std::lock_guard l(m_);
        respostas_[operacao].push_back({false, resposta, false});
    }
    void Falhar(const std::string& operacao, const std::string& mensagem) override {
        std::lock_guard l(m_);
        // Failures share the queue with normal answers, so a failure followed by a success is
        // played back in that order.
        respostas_[operacao].push_back({true, mensagem, false});
    }
    void Validacao(bool valido, const std::string& erro) override {
        std::lock_guard l(m_);
        validacoes_.emplace_back(valido, erro);
    }
    // Returns a copy, which later calls do not change.
    std::vector<TChamada> Chamadas() override {
        std::lock_guard l(m_);
        return chamadas_;
    }

    void Registrar(TChamada c) {
        std::lock_guard l(m_);
        chamadas_.push_back(std::move(c));
    }
    std::string Atender(const std::string& operacao, const std::string& versao, const std::string& xml) {
        // Registered before the lock is taken: Registrar locks the same non-recursive mutex and
        // would deadlock below. It also puts a call with no scripted answer in the log.
        Registrar({operacao, versao, xml, {}});
        std::lock_guard l(m_);
        auto& fila = respostas_[operacao];
        if (fila.empty()) throw ENfeCoreComponente("Nenhuma resposta programada para " + operacao);
        // Answers are taken in order; the last one repeats until another is
        // scripted, so a polling loop can be scripted with one answer.
        while (fila.size() > 1 && fila.front().usada) fila.pop_front();
        // With A and B scripted, the first call returns A and removes it; the second returns B and
        // keeps it, marked as used; the third returns B again. Once C is scripted, the loop above
        // discards the used B and the call returns C.
        fila.front().usada = true;
        Resposta r = fila.front();
        if (fila.size() > 1) fila.pop_front();
        if (r.falha) throw ENfeCoreComponente(r.texto);
        return r.texto;
    }
    // Unlike service answers, each scripted validation is used once. With none left the result is
    // valid and erro is not touched.
    bool ProximaValidacao(std::string& erro) {
        std::lock_guard l(m_);
        if (validacoes_.empty()) return true;
        auto [ok, e] = validacoes_.front();
        validacoes_.pop_front();
        erro = e;
        return ok;
    }
    // The pointer refers to versao_ itself, so it must be copied before a SetVersao or Reiniciar
    // changes the string.
    const char* Versao() {
        std::lock_guard l(m_);
        return versao_.c_str();
    }

private:
    std::mutex m_;
    std::vector<TChamada> chamadas_;
    std::map<std::string, std::deque<Resposta>> respostas_;
    std::deque<std::pair<bool, std::string>> validacoes_;
    std::string versao_ = "4.0.0.12";
};

// The single control object: the instance that tests reach through nfecore_controle is the one the
// fake services consult.
Controle& Fake() {
    static Controle c;
    return c;
}

class ArquivoXml final : public IArquivoXml {
public:
    void Assinar(const std::string& elemento, const std::string& numSerie, int repositorio) override {
        // Logged before signing, so a failed attempt is recorded too. The serial number and
        // repository are only logged; the signature uses the process credential.
        Fake().Registrar({"Assinar", {}, elemento, {numSerie, std::to_string(repositorio)}});
        // If signing throws, the assignment does not happen and xml_ keeps the unsigned text.
        xml_ = AssinarDocumento(xml_, elemento);
    }
    bool Validar(std::string& erro) override {
        Fake().Registrar({"Validar", {}, xml_, {}});
        // ProximaValidacao writes erro only when a result was scripted, so an old message has to
        // be cleared first. The verdict comes from the script, not from the content of xml_.
        erro.clear();
        valido_ = Fake().ProximaValidacao(erro);
        return valido_;
    }
    std::string GetXml() override { return xml_; }
    void CarregarXml(const std::string& xml) override {
        Fake().Registrar({"CarregarXml", {}, xml, {}});
        // A minimal test that rejects text without any "<" and keeps the previous XML; malformed
        // markup is noticed only when Assinar parses it.
        if (xml.find('<') == std::string::npos) throw ENfeCoreComponente("XML inválido");
        xml_ = xml;
    }
    void SetPastaSchemas(const std::string& pasta) override { Fake().Registrar({"SetPastaSchemas", {}, {}, {pasta}}); }
    void SetCodigoLayout(int codigo) override {
        Fake().Registrar({"SetCodigoLayout", {}, {}, {std::to_string(codigo)}});
    }
    bool EhValido() override { return valido_; }

private:
    std::string xml_;
    // True until the first Validar, then the result of the latest one.
    bool valido_ = true;
};

// Each method queues under its own name, so a test scripts "EnviarLote" to answer EnviarLote.
// Without a scripted answer the call throws ENfeCoreComponente.
class Autorizador final : public IServicoAutorizador {
public:
    std::string StatusServico(const std::string& v, const std::string& x) override {
        return Fake().Atender("StatusServico", v, x);
    }
    std::string EnviarLote(const std::string& v, const std::string& x) override {
        return Fake().Atender("EnviarLote", v, x);
    }
    std::string ConsultarRecibo(const std::string& v, const std::string& x) override {
        return Fake().Atender("ConsultarRecibo", v, x);
    }
    std::string ConsultarSituacao(const std::string& v, const std::string& x) override {
        return Fake().Atender("ConsultarSituacao", v, x);
    }
    std::string Inutilizar(const std::string& v, const std::string& x) override {
        return Fake().Atender("Inutilizar", v, x);
    }
    std::string ConsultarCadastro(const std::string& v, const std::string& x) override {
        return Fake().Atender("ConsultarCadastro", v, x);
    }
    std::string EnviarEvento(const std::string& v, const std::string& x) override {
        return Fake().Atender("EnviarEvento", v, x);
    }
};

// Works like Autorizador and draws on the same answer table, keyed by method name.
class Nacional final : public IServicoNacional {
public:
    std::string EnviarEPEC(const std::string& v, const std::string& x) override {
        return Fake().Atender("EnviarEPEC", v, x);
    }
    std::string DownloadNFe(const std::string& v, const std::string& x) override {
        return Fake().Atender("DownloadNFe", v, x);
    }
    std::string ConsultarGTIN(const std::string& v, const std::string& x) override {
        return Fake().Atender("ConsultarGTIN", v, x);
    }
};

class Fabrica final : public IFabricaWebServices {
public:
    IServicoAutorizador* CriarServicoAutorizador(int layout, int ambiente, const std::string& uf, int codUF,
                                                 const std::string&, int repositorio) override {
        // The certificate serial is not kept in the record.
        Fake().Registrar({"CriarServicoAutorizador",
                          {},
                          {},
                          {std::to_string(layout), std::to_string(ambiente), uf, std::to_string(codUF),
                           std::to_string(repositorio)}});
        // The factory keeps no reference to the object, so releasing it falls to the caller.
        return new Autorizador;
    }
    IServicoNacional* CriarServicoNacional(int layout, int ambiente, int codUF, const std::string&,
                                           int repositorio) override {
        // Four values are logged here, without the uf text, so codUF is at index 2 and not at
        // index 3 as in CriarServicoAutorizador.
        Fake().Registrar(
            {"CriarServicoNacional",
             {},
             {},
             {std::to_string(layout), std::to_string(ambiente), std::to_string(codUF), std::to_string(repositorio)}});
        return new Nacional;
    }
};

}  // namespace

}  // namespace nfecore

extern "C" {
// C linkage keeps the exported names unmangled, so they can be looked up by plain name in the
// loaded library.
__attribute__((visibility("default"))) const char* nfecore_versao() { return nfecore::Fake().Versao(); }
__attribute__((visibility("default"))) nfecore::IArquivoXml* nfecore_criar_arquivo_xml() {
    return new nfecore::ArquivoXml;
}
__attribute__((visibility("default"))) nfecore::IFabricaWebServices* nfecore_criar_fabrica() {
    return new nfecore::Fabrica;
}
// Returns the address of the shared static object, not a new one as the two creation functions do,
// so the caller must not delete it.
__attribute__((visibility("default"))) nfecore::IControleFake* nfecore_controle() { return &nfecore::Fake(); }
}
