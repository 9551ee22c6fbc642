/*
 * Drives the NF-e controller against a scripted component and checks what goes out and what comes
 * back. A test queues an answer under an operation's name, calls the controller, then reads the
 * requests the fake recorded, the copies on disk, the filled results or the exception raised. The
 * answer has to be queued before the call that consumes it, and the fake's record is shared state,
 * so the fixture resets it. The clock and time zone are fixed too, which lets stamps and dates be
 * compared as plain text. A second group of helpers uses libxml2 and OpenSSL, apart from the
 * controller's own code, to validate the produced documents against the schemas and to verify
 * their signatures.
 */
#include "clients/uNFe_Controlador.h"

#include <gtest/gtest.h>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "clients/uNFe_Util.h"
#include "clients/uXmlDocumento.h"
#include "nfecore/NfeCore.h"
#include "ov_api/uBundle.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "support/ui/ScriptedDialogService.h"

namespace nfe {
namespace {

namespace fs = std::filesystem;
using nfecore::TChamada;

// These strings and the XML texts below are built from one another at namespace scope. Objects in
// one translation unit are initialised in order of definition, so kNS, kDecl and kChave have to
// stay above the strings that use them.
const std::string kNS = "http://www.portalfiscal.inf.br/nfe";
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
// Serves two purposes: the expected text of a written Signature element, and the namespace by
// which Assinaturas recognises one.
const std::string kDsig = "http://www.w3.org/2000/09/xmldsig#";
// The fixture's frozen clock, 2024-05-10 10:00:00.123, as the controller writes it at the head of
// a copy's file name: date, T, then hour, minute, second and milliseconds without separators.
// Change the clock in SetUp and this has to change with it.
const std::string kCarimbo = "20240510T100000123";
// A 44-digit access key that agrees with kNFeCompleta: state 23, year and month 2405, CNPJ
// 12345678000199, model 55, series 001, number 000000010, emission type 1, code 00000010 and check
// digit 7. A change to one of those fields in the invoice needs the same change here.
const std::string kChave = "23240512345678000199550010000000101000000107";

// Each use reaches the component's control object again instead of keeping a copy, so answers and
// versions set here are what the controller under test meets.
nfecore::IControleFake& Fake() { return *nfecore_controle(); }

// Binary mode keeps the bytes as written, so a copy can be compared exactly with the text sent or
// received. A file that cannot be opened gives an empty string, which then shows up as a failed
// comparison in the test.
std::string Ler(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// An event answer has two levels: the batch's code outside and the event's code inside retEvento.
// ("128", "135", ...) is a batch that was processed with its event registered. The batch's motive
// is fixed as "Motivo do lote" while the event's is a parameter, so a test can tell from the
// message which level the controller read.
std::string RetEvento(const std::string& cStatLote, const std::string& cStatEvento, const std::string& motivoEvento) {
    return "<retEnvEvento versao=\"1.00\" xmlns=\"" + kNS +
           "\"><idLote>1</idLote><tpAmb>2</tpAmb><verAplic>SVRS"
           "</verAplic><cOrgao>23</cOrgao><cStat>" +
           cStatLote +
           "</cStat><xMotivo>Motivo do lote</xMotivo>"
           "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>EV1</verAplic><cStat>" +
           cStatEvento + "</cStat><xMotivo>" + motivoEvento +
           "</xMotivo><nProt>323240000000001</nProt></infEvento></retEvento>"
           "</retEnvEvento>";
}

// The motive is derived from the code, "Motivo 105" for 105, so a test can foresee it. The
// protocolo argument is inserted as raw XML after the motive; left empty, the answer is that of a
// batch with no protocol yet.
std::string RetRecibo(const std::string& cStat, const std::string& protocolo = "") {
    return "<retConsReciNFe versao=\"4.00\" xmlns=\"" + kNS +
           "\"><tpAmb>2</tpAmb><verAplic>AP1</verAplic><nRec>123"
           "</nRec><cStat>" +
           cStat + "</cStat><xMotivo>Motivo " + cStat + "</xMotivo>" + protocolo + "</retConsReciNFe>";
}

// Carries no xmlns of its own and takes the namespace of the answer it is placed in. Its verAplic,
// AP2, differs from the AP1 of RetRecibo, so a result shows whether it was filled from the
// protocol or from the envelope.
std::string ProtNFe(const std::string& cStat) {
    return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>AP2</verAplic><chNFe>" + kChave +
           "</chNFe><nProt>123456789012345</nProt><cStat>" + cStat +
           "</cStat><xMotivo>Autorizado o uso da NF-e"
           "</xMotivo></infProt></protNFe>";
}

// The least a signature needs: an infNFe with an Id to refer to. It serves the tests of signing,
// wrapping and sending; those that validate against the schemas use kNFeCompleta, which has the
// remaining groups.
const std::string kNFe = "<NFe xmlns=\"" + kNS + "\"><infNFe Id=\"NFe" + kChave +
                         "\" versao=\"4.00\"><ide><nNF>10</nNF></ide></infNFe></NFe>";

// ------------------------------------------------------------ published schemas
//
// The NF-e 4.00 schemas (PL_009) kept as test data; each is compiled once.

struct LiberarDoc {
    // Lets DocPtr release a document on each early return of the functions below. unique_ptr does
    // not call the deleter on a null pointer, so a failed parse needs no special case.
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, LiberarDoc>;

// Called by libxml2 once for each error found; dados is the string that Validar handed over
// together with this function. Messages are appended one after the other with their line, so a
// document with several errors reports them together.
void JuntarErro(void* dados, xmlErrorPtr e) {
    auto* texto = static_cast<std::string*>(dados);
    if (e && e->message) *texto += "linha " + std::to_string(e->line) + ": " + e->message;
}

// A cache of compiled schemas keyed by file name, since compiling the NF-e schemas costs far more
// than validating a document. The map owns the schemas and the destructor frees them. The one
// instance in use is the static in EsquemasNFe.
class Esquemas {
public:
    // Entries can be null where a schema did not compile; xmlSchemaFree accepts null, so they need
    // no test here.
    ~Esquemas() {
        for (auto& [nome, e] : esquemas_) xmlSchemaFree(e);
    }
    // Empty when the document is valid; otherwise the validator's messages.
    std::string Validar(const std::string& xml, const std::string& arquivo) {
        // A schema that does not compile is reported as text, just like an invalid document. A
        // test expecting an empty string therefore fails with the file's name instead of passing
        // unnoticed.
        xmlSchema* esquema = Esquema(arquivo);
        if (!esquema) return "esquema não compilado: " + arquivo;
        // NONET keeps the parser off the network, so the result does not depend on the machine's
        // connection. NOERROR and NOWARNING silence libxml2's own printing, as the returned text
        // already reports the failure.
        DocPtr doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        if (!doc) return "documento mal formado";
        xmlSchemaValidCtxt* v = xmlSchemaNewValidCtxt(esquema);
        std::string erros;
        // The collector is set on this validation context alone, not globally, so errors of other
        // libxml2 uses in the same process do not land in erros. It has to be set before the
        // validation runs.
        xmlSchemaSetValidStructuredErrors(v, JuntarErro, &erros);
        const int r = xmlSchemaValidateDoc(v, doc.get());
        xmlSchemaFreeValidCtxt(v);
        // A non-zero result without a message, such as an internal error of the validator, still
        // has to yield a non-empty text, because callers take an empty one to mean valid.
        if (r != 0 && erros.empty()) erros = "inválido (" + std::to_string(r) + ")";
        return erros;
    }

private:
    // Compiles on the first request and answers from the map afterwards. A failure is stored as
    // null as well, so a broken schema is tried once and then reported at each use. The returned
    // pointer stays owned by the map.
    xmlSchema* Esquema(const std::string& arquivo) {
        auto it = esquemas_.find(arquivo);
        if (it != esquemas_.end()) return it->second;
        const std::string caminho = std::string(NFE_SCHEMAS) + "/" + arquivo;
        xmlSchemaParserCtxt* p = xmlSchemaNewParserCtxt(caminho.c_str());
        xmlSchema* e = p ? xmlSchemaParse(p) : nullptr;
        // The parser context is needed only while compiling; the schema it produced outlives it
        // and goes into the map.
        if (p) xmlSchemaFreeParserCtxt(p);
        esquemas_[arquivo] = e;
        return e;
    }
    std::map<std::string, xmlSchema*> esquemas_;
};

// Built at the first call and kept until the process ends, so tests that validate against the same
// file share one compiled schema.
Esquemas& EsquemasNFe() {
    static Esquemas e;
    return e;
}

// ------------------------------------------------------------ signatures
//
// Checks every enveloped signature of a document on its own: placed as the
// last child of the signed element's parent, right after it (or after the
// infNFeSupl that follows infNFe); the digest of the element its Reference
// names, in canonical form, matches; and the signature value verifies over
// the canonical SignedInfo with the key of the certificate in KeyInfo.

xmlNode* ElementoFilho(xmlNode* pai, const char* nome) {
    // Compares local names only, without looking at the namespace. A null parent gives null, which
    // lets VerificarAssinaturas nest these calls: if KeyInfo is absent, the searches for X509Data
    // and X509Certificate inside it also end in null, and TextoDe turns that into an empty text.
    for (xmlNode* c = pai ? pai->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && std::string(nome) == reinterpret_cast<const char*>(c->name)) return c;
    return nullptr;
}

// libxml2 hands back an allocated string, so the content is copied into s before it is freed. A
// null node reads as empty, which makes a missing element fail the comparison that follows instead
// of crashing the test.
std::string TextoDe(xmlNode* n) {
    if (!n) return {};
    xmlChar* v = xmlNodeGetContent(n);
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

// A missing node and a missing attribute both read as empty. In the Reference test of
// VerificarAssinaturas an absent URI is then compared with "#" plus the Id, which is never empty,
// so the absence counts as a mismatch.
std::string AtributoDe(xmlNode* n, const char* nome) {
    xmlChar* v = n ? xmlGetProp(n, reinterpret_cast<const xmlChar*>(nome)) : nullptr;
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

// The visibility callback of the canonicaliser: a node is kept when raiz is the node itself or one
// of its ancestors. A namespace declaration is a different structure passed as a node and has no
// parent field to follow, so the walk starts at the element that carries it.
int SubArvore(void* raiz, xmlNode* no, xmlNode* pai) {
    const xmlNode* n = no->type == XML_NAMESPACE_DECL ? pai : no;
    for (; n; n = n->parent)
        if (n == raiz) return 1;
    return 0;
}

// Gives the inclusive canonical form, without comments, of one element inside its document.
// Working in place matters: a namespace declared on an ancestor, such as the xmlns on NFe, is
// written on infNFe in the output and so takes part in the digest. Canonicalising a detached copy
// could give other bytes.
std::string Canonico(xmlDoc* doc, xmlNode* n) {
    xmlOutputBuffer* saida = xmlAllocOutputBuffer(nullptr);
    const int r = xmlC14NExecute(doc, SubArvore, n, XML_C14N_1_0, nullptr, 0, saida);
    std::string s = r < 0 ? std::string()
                          : std::string(reinterpret_cast<const char*>(xmlOutputBufferGetContent(saida)),
                                        xmlOutputBufferGetSize(saida));
    // The content has been copied by now; closing the buffer frees it. A failed canonicalisation
    // leaves s empty, whose digest does not match the one in the document.
    xmlOutputBufferClose(saida);
    return s;
}

// EVP_DecodeBlock returns three bytes for each four characters and counts the padding as zero
// bytes, so one byte is dropped for each trailing "=". "TQ==" decodes to 3 bytes, and removing two
// leaves the single byte "M". Text that is not Base64 gives an empty string.
std::string DeBase64(const std::string& b64) {
    std::string s(b64.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(s.data()),
                                  reinterpret_cast<const unsigned char*>(b64.data()), static_cast<int>(b64.size()));
    if (n < 0) return {};
    s.resize(static_cast<std::size_t>(n));
    for (auto i = b64.rbegin(); i != b64.rend() && *i == '='; ++i) s.pop_back();
    return s;
}

// The buffer holds four characters for each started group of three bytes, plus the terminator that
// EVP_EncodeBlock writes. For SHA-1's 20 bytes that is 4 * 7 + 1 = 29, cut back to the 28
// characters of the encoded digest.
std::string Sha1Base64(const std::string& dados) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(dados.data(), dados.size(), md, &n, EVP_sha1(), nullptr);
    std::string s(4 * ((n + 2) / 3) + 1, '\0');
    s.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(s.data()), md, n)));
    return s;
}

// Collects signatures depth first, in document order, walking siblings by the loop and children by
// recursion. The name has to come with the XML signature namespace; an element merely called
// Signature is searched like another one. The inside of a signature that was found is not
// searched.
void Assinaturas(xmlNode* n, std::vector<xmlNode*>& r) {
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (std::string("Signature") == reinterpret_cast<const char*>(n->name) && n->ns &&
            kDsig == reinterpret_cast<const char*>(n->ns->href))
            r.push_back(n);
        else
            Assinaturas(n->children, r);
    }
}

// Empty when every signature of the document checks; otherwise why not.
std::string VerificarAssinaturas(const std::string& xml, std::size_t esperadas) {
    DocPtr doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) return "documento mal formado";
    std::vector<xmlNode*> assinaturas;
    Assinaturas(xmlDocGetRootElement(doc.get()), assinaturas);
    // The count is compared before the signatures are examined. Without it a document with no
    // signature would run through the loop zero times and come out as correct.
    if (assinaturas.size() != esperadas) return std::to_string(assinaturas.size()) + " assinaturas";
    for (xmlNode* sig : assinaturas) {
        // The element siblings decide the position, so whitespace or text between elements does
        // not matter. In an NF-e the order may be infNFe, infNFeSupl, Signature; stepping back
        // over infNFeSupl leaves antes on the element that was signed. With nothing before the
        // signature, nome is empty and is refused.
        xmlNode* antes = xmlPreviousElementSibling(sig);
        if (xmlNextElementSibling(sig)) return "a assinatura não é o último filho";
        if (antes && std::string("infNFeSupl") == reinterpret_cast<const char*>(antes->name))
            antes = xmlPreviousElementSibling(antes);
        const std::string nome = antes ? reinterpret_cast<const char*>(antes->name) : "";
        if (nome != "infNFe" && nome != "infEvento" && nome != "infInut")
            return "a assinatura não segue o elemento assinado: " + nome;
        xmlNode* signedInfo = ElementoFilho(sig, "SignedInfo");
        xmlNode* referencia = ElementoFilho(signedInfo, "Reference");
        // Ties the signature to the element right before it. A signature copied from another
        // document would have a valid value of its own, but its URI would name a different Id.
        if (AtributoDe(referencia, "URI") != "#" + AtributoDe(antes, "Id")) return "Reference URI não é o Id";
        // The signature stands beside the signed element and not inside it, so the digest covers
        // that element's whole subtree with nothing to take out first.
        if (Sha1Base64(Canonico(doc.get(), antes)) != TextoDe(ElementoFilho(referencia, "DigestValue")))
            return "DigestValue não confere";
        const std::string der = DeBase64(
            TextoDe(ElementoFilho(ElementoFilho(ElementoFilho(sig, "KeyInfo"), "X509Data"), "X509Certificate")));
        // d2i_X509 moves the pointer it receives past the bytes it read. It gets p, a separate
        // pointer, and der keeps owning the buffer, so der has to live until the certificate is
        // parsed.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
        std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &p, static_cast<long>(der.size())),
                                                         X509_free);
        if (!cert) return "certificado ilegível";
        const std::string valor = DeBase64(TextoDe(ElementoFilho(sig, "SignatureValue")));
        // The signature value covers SignedInfo, which in turn holds the digest of the signed
        // element. SignedInfo is canonicalised within the document as well, so it carries the
        // namespace declared on its Signature parent.
        const std::string assinado = Canonico(doc.get(), signedInfo);
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        // The second call runs only if the first one succeeded. Success is exactly 1: a mismatch
        // gives 0 and an error may give a negative number, so testing for non-zero would accept
        // errors.
        if (EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, X509_get0_pubkey(cert.get())) != 1 ||
            EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(valor.data()), valor.size(),
                             reinterpret_cast<const unsigned char*>(assinado.data()), assinado.size()) != 1)
            return "SignatureValue não confere";
    }
    return {};
}

// A complete NF-e 4.00 as an issuer's system hands it to the controller
// (unsigned): one item of a Simples Nacional issuer, homologation.
const std::string kNFeCompleta =
    "<NFe xmlns=\"" + kNS + "\"><infNFe Id=\"NFe" + kChave +
    "\" versao=\"4.00\"><ide><cUF>23</cUF><cNF>00000010</cNF><natOp>VENDA DE MERCADORIA</natOp><mod>55</mod>"
    "<serie>1</serie><nNF>10</nNF><dhEmi>2024-05-10T10:00:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest>"
    "<cMunFG>2304400</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>7</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe>"
    "<indFinal>1</indFinal><indPres>1</indPres><procEmi>0</procEmi><verProc>1.0</verProc></ide><emit>"
    "<CNPJ>12345678000199</CNPJ><xNome>LOJA DE TESTE LTDA</xNome><enderEmit><xLgr>RUA DAS ACACIAS</xLgr>"
    "<nro>120</nro><xBairro>CENTRO</xBairro><cMun>2304400</cMun><xMun>FORTALEZA</xMun><UF>CE</UF>"
    "<CEP>60000000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais></enderEmit><IE>061234567</IE><CRT>1</CRT>"
    "</emit><dest><CPF>52998224725</CPF><xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"
    "</xNome><indIEDest>9</indIEDest></dest><det nItem=\"1\"><prod><cProd>P0001</cProd><cEAN>SEM GTIN</cEAN>"
    "<xProd>PRODUTO DE TESTE</xProd><NCM>84715010</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom>"
    "<vUnCom>10.00</vUnCom><vProd>10.00</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib>"
    "<qTrib>1.0000</qTrib><vUnTrib>10.00</vUnTrib><indTot>1</indTot></prod><imposto><ICMS><ICMSSN102>"
    "<orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS><PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS>"
    "<COFINSNT><CST>07</CST></COFINSNT></COFINS></imposto></det><total><ICMSTot><vBC>0.00</vBC>"
    "<vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST>"
    "<vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><vProd>10.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg>"
    "<vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS>"
    "<vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>10.00</vNF></ICMSTot></total><transp>"
    "<modFrete>9</modFrete></transp><pag><detPag><tPag>01</tPag><vPag>10.00</vPag></detPag></pag></infNFe></NFe>";

// Gives each test its own folders, a reset component, and a fixed clock and time zone. Tests get
// controllers from Novo, which are wired to this object: their pauses go to esperas_, so a
// controller must not outlive the fixture. dialogs_ holds the messages a test expects on screen,
// to be announced before the call that shows them.
class ControladorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Fake().Reiniciar();
        // The process number and the test's name keep runs in parallel from sharing a folder.
        // Process numbers are reused, so whatever an earlier run left under the same name is
        // removed before the folders are created.
        base_ = fs::temp_directory_path() / ("nfe-ctl-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base_);
        fs::create_directories(base_ / "schemas");
        fs::create_directories(base_ / "xml");
        // The value is copied before setenv, which may invalidate the pointer getenv returned. The
        // flag tells a variable that was set but empty from one that did not exist, since TearDown
        // restores the two differently.
        if (const char* a = std::getenv("TZ")) tzAnterior_ = a, tinhaTz_ = true;
        // In POSIX notation BRT3 is a zone three hours behind UTC with no daylight saving. The
        // requests therefore show -03:00 wherever the tests run. tzset makes the C library take up
        // the new value.
        setenv("TZ", "BRT3", 1);
        tzset();
        rtl::SetClock([] { return rtl::EncodeDateTime(2024, 5, 10, 10, 0, 0, 123); });
    }
    // Clock and zone belong to the whole process, so they are put back for the tests that follow.
    // tzset comes after the variable is restored, otherwise the library would keep using the
    // fixture's zone.
    void TearDown() override {
        rtl::SetClock({});
        if (tinhaTz_)
            setenv("TZ", tzAnterior_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        fs::remove_all(base_);
    }

    // A valid set of parameters that tests spoil one field at a time. Ambiente 2 appears in the
    // requests as tpAmb 2, and the state CE as code 23. The spaces around the serial number are
    // deliberate, to exercise its trimming.
    brevanto::TParametrosControladorNFe Parametros() const {
        brevanto::TParametrosControladorNFe p;
        p.Ambiente = 2;
        p.RepositorioCertificado = 1;
        p.NumSerieCertificado = "  5A3F9C  ";
        p.UFAutorizador = "CE";
        p.UFEmpresa = "CE";
        p.PastaSchemas = (base_ / "schemas").string();
        return p;
    }
    // The pause function only records the milliseconds asked for, so tests of polling run without
    // waiting and can still compare the sequence of pauses. With gravar false the controller keeps
    // no copies of the XML.
    std::unique_ptr<TNFe_Controlador400> Novo(bool gravar = true) {
        auto c = std::make_unique<TNFe_Controlador400>(Parametros(), NFECORE_CAMINHO);
        c->SetEspera([this](int ms) { esperas_.push_back(ms); });
        c->SetGravarXml(gravar);
        c->SetPastaXml((base_ / "xml").string());
        return c;
    }
    // Filters the record by operation and keeps the order of the calls, so index 1 is the second
    // call of that operation, whatever ran in between. The result is a copy and remains usable
    // after the fake is reset.
    static std::vector<TChamada> Chamadas(const std::string& operacao) {
        std::vector<TChamada> r;
        for (const TChamada& c : Fake().Chamadas())
            if (c.Operacao == operacao) r.push_back(c);
        return r;
    }
    std::string Arquivo(const std::string& nome) const { return Ler(base_ / "xml" / nome); }
    std::vector<std::string> Arquivos() const {
        std::vector<std::string> r;
        for (const auto& e : fs::directory_iterator(base_ / "xml")) r.push_back(e.path().filename().string());
        // A directory iterator gives names in no defined order; sorting lets tests compare the
        // whole list with a literal one.
        std::sort(r.begin(), r.end());
        return r;
    }

    fs::path base_;
    std::vector<int> esperas_;
    ui::test::ScriptedDialogs dialogs_;

private:
    std::string tzAnterior_;
    bool tinhaTz_ = false;
};

// The first three cases spoil two settings at once and expect the message of the earlier one,
// which fixes the order: schemas folder, serial number, issuer's state, authority's state. With a
// bad folder and an empty serial, for example, it is the folder that is reported. The component's
// file and version cases follow, with valid parameters.
TEST_F(ControladorTest, ConstructionChecksInOrder) {
    struct Caso {
        const char* nome;
        std::function<void(brevanto::TParametrosControladorNFe&, std::string&)> mudar;
        const char* mensagem;
    } casos[] = {
        {"schemas",
         [](auto& p, auto&) {
             p.PastaSchemas = "/nao/existe";
             p.NumSerieCertificado = "";
         },
         "Pasta de Schemas inválida"},
        {"serial",
         [](auto& p, auto&) {
             p.NumSerieCertificado = "   ";
             p.UFEmpresa = "";
         },
         "Número de Série do certificado não definido"},
        {"issuer",
         [](auto& p, auto&) {
             p.UFEmpresa = " ";
             p.UFAutorizador = "";
         },
         "UF do Emitente inválida"},
        {"authority", [](auto& p, auto&) { p.UFAutorizador = " "; }, "UF da SEFAZ inválida"},
        {"missing file", [](auto&, auto& c) { c = "/nao/existe/Ostravel.nfe.core.so"; },
         "Erro: Arquivo não localizado: Ostravel.nfe.core.so. Verifique e tente novamente"},
        {"relative path", [](auto&, auto& c) { c = fs::path(c).filename().string(); },
         "Erro: Arquivo não localizado: Ostravel.nfe.core.so. Verifique e tente novamente"},
        {"old version", [](auto&, auto&) { Fake().SetVersao("3.9.9.99"); },
         "Versão da Ostravel.nfe.core.dll não suportada. Por favor atualize-a para versão 4.0.0.12 ou superior"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The reset comes before mudar, because the version case scripts the fake itself and a
        // later reset could undo that.
        Fake().Reiniciar();
        auto p = Parametros();
        std::string caminho = NFECORE_CAMINHO;
        c.mudar(p, caminho);
        try {
            TNFe_Controlador400 ctl(p, caminho);
            ADD_FAILURE() << "no exception";
        } catch (const EnfeCoreError& e) {
            EXPECT_STREQ(e.what(), c.mensagem);
        }
    }
    Fake().Reiniciar();
    Fake().SetVersao("4.0.0.0");
    EXPECT_NO_THROW(TNFe_Controlador400(Parametros(), NFECORE_CAMINHO));
}

TEST_F(ControladorTest, StatusRequestServiceAndCopies) {
    auto c = Novo();
    // The motive has accented letters on purpose: the saved answer is compared with this text byte
    // for byte, so a conversion of encoding on the way to the file would show.
    const std::string resposta = "<retConsStatServ versao=\"4.00\" xmlns=\"" + kNS +
                                 "\"><tpAmb>2</tpAmb><cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo>"
                                 "</retConsStatServ>";
    Fake().Responder("StatusServico", resposta);
    TDocumentoResposta doc;
    c->ConsultarStatusServico(doc);
    EXPECT_EQ(doc->Texto("cStat"), "107");
    const std::string pedido = kDecl + "<consStatServ versao=\"4.00\" xmlns=\"" + kNS +
                               "\"><tpAmb>2</tpAmb><cUF>23</cUF><xServ>STATUS</xServ></consStatServ>";
    auto envio = Chamadas("StatusServico");
    ASSERT_EQ(envio.size(), 1u);
    EXPECT_EQ(envio[0].Versao, "4.00");
    EXPECT_EQ(envio[0].Xml, pedido);
    auto fabrica = Chamadas("CriarServicoAutorizador");
    ASSERT_EQ(fabrica.size(), 1u);
    EXPECT_EQ(fabrica[0].Argumentos, (std::vector<std::string>{"5", "2", "CE", "23", "1"}));
    EXPECT_EQ(Chamadas("SetCodigoLayout")[0].Argumentos[0], "5");
    EXPECT_EQ(Chamadas("SetPastaSchemas")[0].Argumentos[0], (base_ / "schemas").string());
    // The list is exact, so an extra file would fail it as well as a missing one. Sorting puts the
    // request's copy, -ped-sta, before the answer's, -sta.
    EXPECT_EQ(Arquivos(), (std::vector<std::string>{kCarimbo + "-ped-sta.xml", kCarimbo + "-sta.xml"}));
    EXPECT_EQ(Arquivo(kCarimbo + "-ped-sta.xml"), pedido);
    EXPECT_EQ(Arquivo(kCarimbo + "-sta.xml"), resposta);
    // The certificate serial is trimmed and handed to the signer only.
    auto d = Novo(false);
    Fake().Responder("StatusServico", resposta);
    d->ConsultarStatusServico(doc);
    EXPECT_EQ(Arquivos().size(), 2u);
}

// The copy of the request is written before the request is sent. With a folder that does not exist
// the write raises and the queued answer stays unused, so no request leaves without its copy.
// Moving the write after the send would break this.
TEST_F(ControladorTest, ACopyThatCannotBeWrittenEndsTheOperationBeforeSending) {
    auto c = Novo();
    c->SetPastaXml((base_ / "nao-existe").string());
    Fake().Responder("StatusServico", "<r/>");
    TDocumentoResposta doc;
    EXPECT_THROW(c->ConsultarStatusServico(doc), rtl::EInOutError);
    EXPECT_TRUE(Chamadas("StatusServico").empty());
}

TEST_F(ControladorTest, ReceiptNumberIsPaddedInTheRequestButNotInTheFileNames) {
    auto c = Novo();
    Fake().Responder("ConsultarRecibo", RetRecibo("105"));
    TDocumentoResposta doc;
    c->ConsultarRecibo("123", doc);
    // In the document the receipt is filled with zeros to 15 digits, so 123 gets twelve in front.
    // The file names keep the number as the caller gave it.
    EXPECT_EQ(Chamadas("ConsultarRecibo")[0].Xml, kDecl + "<consReciNFe versao=\"4.00\" xmlns=\"" + kNS +
                                                      "\"><tpAmb>2</tpAmb><nRec>000000000000123</nRec></consReciNFe>");
    EXPECT_EQ(Arquivos(), (std::vector<std::string>{kCarimbo + "-123-ped-rec.xml", kCarimbo + "-123-rec.xml"}));
}

// The tag is chosen from the document's length: 14 digits go out as CNPJ and 11 as CPF. The third
// case fixes what happens with another length: "123" goes out as CPF, unpadded and without being
// refused.
TEST_F(ControladorTest, SituationRegistryAndGtinRequests) {
    auto c = Novo();
    struct Caso {
        const char* documento;
        const char* tag;
    } casos[] = {{"12345678901", "CPF"}, {"12345678000199", "CNPJ"}, {"123", "CPF"}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.documento);
        Fake().Reiniciar();
        Fake().Responder("ConsultarCadastro", "<retConsCad/>");
        TDocumentoResposta doc;
        c->ConsultarCadastro(k.documento, doc);
        auto envio = Chamadas("ConsultarCadastro");
        ASSERT_EQ(envio.size(), 1u);
        // Two versions are at play in the registry query: the service is called as 3.10 while the
        // document declares 2.00. They are set apart from each other, so one must not be derived
        // from the other.
        EXPECT_EQ(envio[0].Versao, "3.10");
        EXPECT_EQ(envio[0].Xml, kDecl + "<ConsCad versao=\"2.00\" xmlns=\"" + kNS +
                                    "\"><infCons><xServ>CONS-CAD</xServ><UF>CE</UF><" + k.tag + ">" + k.documento +
                                    "</" + k.tag + "></infCons></ConsCad>");
    }
    Fake().Responder("ConsultarSituacao", "<retConsSitNFe/>");
    Fake().Responder("ConsultarGTIN", "<retConsGTIN/>");
    TDocumentoResposta doc;
    c->ConsultarSituacao(kChave, doc);
    c->ConsultarGTIN("7891234567895", doc);
    EXPECT_EQ(Chamadas("ConsultarSituacao")[0].Xml, kDecl + "<consSitNFe versao=\"4.00\" xmlns=\"" + kNS +
                                                        "\"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chNFe>" + kChave +
                                                        "</chNFe></consSitNFe>");
    EXPECT_EQ(Chamadas("ConsultarGTIN")[0].Versao, "1.00");
    EXPECT_EQ(Chamadas("ConsultarGTIN")[0].Xml,
              kDecl + "<consGTIN versao=\"1.00\" xmlns=\"" + kNS + "\"><GTIN>7891234567895</GTIN></consGTIN>");
    EXPECT_TRUE(fs::exists(base_ / "xml" / (kCarimbo + "-" + kChave + "-ped-sit.xml")));
    EXPECT_TRUE(fs::exists(base_ / "xml" / (kCarimbo + "-7891234567895-ret-cons-gtin.xml")));
}

TEST_F(ControladorTest, VoidingSignsInfInutAndRaisesFromTheTableOnRefusal) {
    auto c = Novo();
    const std::string aceito = "<retInutNFe versao=\"4.00\" xmlns=\"" + kNS +
                               "\"><infInut><tpAmb>2</tpAmb><cStat>102</cStat></infInut></retInutNFe>";
    Fake().Responder("Inutilizar", aceito);
    std::string pedido, resposta;
    c->InutilizarNumeracao(23, "12345678000199", 2024, 1, 10, 12, "Numeração pulada", pedido, resposta, "55");
    // The Id joins state, two-digit year, CNPJ, model, series in three digits, and the first and
    // last number in nine digits each: 2024 gives 24, series 1 gives 001 and 10 gives 000000010.
    // Inside the document the same values are written without padding.
    const std::string id =
        std::string("ID") + "23" + "24" + "12345678000199" + "55" + "001" + "000000010" + "000000012";
    EXPECT_NE(pedido.find("<infInut Id=\"" + id +
                          "\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>23</cUF>"
                          "<ano>24</ano><CNPJ>12345678000199</CNPJ><mod>55</mod><serie>1</serie><nNFIni>10</nNFIni>"
                          "<nNFFin>12</nNFFin><xJust>Numeração pulada</xJust></infInut><Signature xmlns=\"" +
                          kDsig + "\">"),
              std::string::npos)
        << pedido;
    // In the signed request xmlns stands before versao, the reverse of the unsigned requests in
    // the other tests. The comparison is of text, so the order counts.
    EXPECT_EQ(pedido.rfind(kDecl + "<inutNFe xmlns=\"" + kNS + "\" versao=\"4.00\">", 0), 0u);
    // For the signing call the fake records the name of the element to sign, not a document.
    EXPECT_EQ(Chamadas("Assinar")[0].Xml, "infInut");
    EXPECT_EQ(resposta, aceito);
    EXPECT_EQ(Chamadas("Inutilizar")[0].Xml, pedido);
    // The file name resembles the Id but is not the same: it has the state's letters and the year
    // in full, CE and 2024, where the Id has 23 and 24.
    EXPECT_TRUE(fs::exists(
        base_ / "xml" /
        (kCarimbo + "-CE" + "2024" + "12345678000199" + "55" + "001" + "000000010" + "000000012" + "-ped-inu.xml")));

    // This answer has a code but no motive, so the sentence in the exception can only come from
    // the controller's own table of codes. The exception keeps the signed request, not the answer.
    Fake().Responder("Inutilizar", "<retInutNFe><infInut><tpAmb>2</tpAmb><cStat>241</cStat></infInut></retInutNFe>");
    try {
        c->InutilizarNumeracao(23, "12345678000199", 2024, 1, 10, 12, "x", pedido, resposta, "55");
        FAIL();
    } catch (const ENfeException& e) {
        EXPECT_EQ(e.Codigo(), 241);
        EXPECT_STREQ(e.what(), "Erro: 241-Rejeição: Um número da faixa já foi utilizado\r\nAmbiente: 2");
        EXPECT_EQ(e.Xml(), pedido);
    }
}

TEST_F(ControladorTest, CorrectionLetterSendsOneLineBatchAndFillsTheResult) {
    auto c = Novo();
    Fake().Responder("EnviarEvento", RetEvento("128", "135", "Evento registrado e vinculado a NF-e"));
    // A registered event is announced on screen with the event's motive, so the dialog is expected
    // before the call is made.
    dialogs_.ExpectMessage(ui::MsgIcon::None, ui::ApplicationTitle(), "Evento registrado e vinculado a NF-e");
    TnfeRetornoEvento r;
    std::string pedido;
    TDocumentoResposta doc;
    // The text exercises the cleaning: accents are dropped, the tab and the double space become
    // one space each, and # becomes a dot, giving Correcao: valor do "frete" .2. The sequence "2"
    // becomes 02 in the event's Id but stays 2 in nSeqEvento, and batch 7 is padded to 15 digits
    // in idLote.
    c->CartaCorrecao(kChave, "12345678000199", "2", "Correção:\tvalor  do \"frete\" #2", 7, r, pedido, doc);
    EXPECT_EQ(r.CStat, "135");
    EXPECT_EQ(r.NumProtocolo, "323240000000001");
    EXPECT_EQ(r.Ambiente, 2);
    EXPECT_EQ(r.VerAplic, "EV1");
    EXPECT_EQ(r.XmlEvento.rfind("<retEvento", 0), 0u);
    auto envio = Chamadas("EnviarEvento");
    ASSERT_EQ(envio.size(), 1u);
    EXPECT_EQ(envio[0].Versao, "1.00");
    EXPECT_EQ(envio[0].Xml, pedido);
    // The batch has to be a single line, even though the caller's text and the signature could
    // bring line breaks with them.
    EXPECT_EQ(pedido.find('\n'), std::string::npos);
    // Only the beginning is compared, up to the first words of the fixed conditions text. The
    // quotes are plain here although the request was built with &quot;: the two are the same XML,
    // and the signed document is written out afresh.
    const std::string inicio = kDecl + "<envEvento versao=\"1.00\" xmlns=\"" + kNS +
                               "\"><idLote>000000000000007</idLote><evento xmlns=\"" + kNS +
                               "\" versao=\"1.00\"><infEvento Id=\"ID110110" + kChave +
                               "02\"><cOrgao>23</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000199</CNPJ><chNFe>" + kChave +
                               "</chNFe><dhEvento>2024-05-10T10:00:00-03:00</dhEvento><tpEvento>110110</tpEvento>"
                               "<nSeqEvento>2</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
                               "<descEvento>Carta de Correcao</descEvento><xCorrecao>Correcao: valor do \"frete"
                               "\" .2</xCorrecao><xCondUso>A Carta de Correcao e disciplinada";
    // The signed request itself carries the cleaned text as built.
    EXPECT_NE(Chamadas("CarregarXml")[0].Xml.find("<xCorrecao>Correcao: valor do &quot;frete&quot; .2</xCorrecao>"),
              std::string::npos);
    EXPECT_EQ(pedido.substr(0, inicio.size()), inicio);
    EXPECT_NE(pedido.find("</xCondUso></detEvento></infEvento><Signature xmlns=\"" + kDsig + "\">"), std::string::npos);
    // After the access key the file name takes the batch number in five digits, 00007, not the
    // fifteen used in idLote.
    EXPECT_TRUE(fs::exists(base_ / "xml" / (kCarimbo + "-" + kChave + "00007-env-evt-cc.xml")));
    EXPECT_TRUE(fs::exists(base_ / "xml" / (kCarimbo + "-" + kChave + "00007-ret-evt-cc.xml")));
}

// Separates three ways to refuse. A batch code of 573 raises the batch's motive and still fills
// the result; a processed batch, 128, with a refused event raises the event's motive and leaves
// the result alone; a batch code such as 215 raises the table's text along with its number.
TEST_F(ControladorTest, CorrectionLetterRefusals) {
    auto c = Novo();
    struct Caso {
        const char* nome;
        std::string resposta;
        std::string mensagem;
        int codigo;  // of a table exception; 0 for a message-only one
        bool preenche;
    } casos[] = {
        {"batch refused, listed code", RetEvento("573", "573", "x"), "Motivo do lote", 0, true},
        {"event refused", RetEvento("128", "573", "Rejeição: Duplicidade de Evento"), "Rejeição: Duplicidade de Evento",
         0, false},
        {"batch answered with another code", RetEvento("215", "", ""),
         "Erro: 215-Rejeição: Falha no schema XML\r\nAmbiente: 2", 215, false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        Fake().Responder("EnviarEvento", k.resposta);
        TnfeRetornoEvento r;
        // A marker left in the result before the call. If it is still there afterwards, the
        // controller did not touch the result; if it is empty, the result was cleared and filled
        // from the answer.
        r.NumProtocolo = "antigo";
        std::string pedido;
        TDocumentoResposta doc;
        try {
            c->CartaCorrecao(kChave, "12345678901", "1", "texto", 1, r, pedido, doc);
            ADD_FAILURE() << "accepted";
        } catch (const ENfeException& e) {
            EXPECT_EQ(e.what(), k.mensagem);
            EXPECT_EQ(e.Codigo(), k.codigo);
            // In these refusals the exception keeps the authority's answer, unlike the refusals of
            // voiding and of the batch, where it keeps the request.
            EXPECT_EQ(e.Xml(), k.resposta);
        }
        if (k.preenche) {
            EXPECT_EQ(r.CStat, "573");
            EXPECT_EQ(r.NumProtocolo, "");
        } else {
            EXPECT_EQ(r.NumProtocolo, "antigo");
        }
    }
}

TEST_F(ControladorTest, CancellationUsesTheAuthorityStateAndAcceptsTheListedCodes) {
    auto p = Parametros();
    // Makes the authority differ from the issuer's state. The cancellation has to carry cOrgao 43,
    // which follows from VR; the issuer's CE would give 23.
    p.UFAutorizador = "VR";
    TNFe_Controlador400 c(p, NFECORE_CAMINHO);
    c.SetGravarXml(false);
    Fake().Responder("EnviarEvento", RetEvento("128", "155", "Cancelamento homologado fora de prazo"));
    std::string prot, evento, resposta;
    TDocumentoResposta doc;
    // The justification loses its line break without a space in its place, so "Cliente" and
    // "desistiu" are joined, and the double space is reduced to one. The false near the end asks
    // for no message on screen, which is why no dialog is announced before this call.
    c.CancelarNFe(kChave, "12345678000199", "Cliente\r\ndesistiu  da compra", "323240000000009", 3, prot, evento,
                  resposta, false, doc);
    EXPECT_EQ(prot, "323240000000001");
    EXPECT_EQ(evento.rfind(kDecl + "<evento", 0), 0u);  // the signed evento, not the batch
    EXPECT_NE(evento.find("<cOrgao>43</cOrgao>"), std::string::npos);
    EXPECT_NE(evento.find("Id=\"ID110111" + kChave + "01\""), std::string::npos);
    EXPECT_NE(evento.find("<detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>323240000000009"
                          "</nProt><xJust>Clientedesistiu da compra</xJust></detEvento>"),
              std::string::npos);
    EXPECT_EQ(Chamadas("CriarServicoAutorizador")[0].Argumentos[2], "VR");

    // The same operation with the flag set to true: now the event's motive is shown, so the dialog
    // is announced first. Between them the two calls cover the accepted codes 155 and 135.
    Fake().Responder("EnviarEvento", RetEvento("128", "135", "ok"));
    dialogs_.ExpectMessage(ui::MsgIcon::None, ui::ApplicationTitle(), "ok");
    c.CancelarNFe(kChave, "12345678000199", "x", "1", 3, prot, evento, resposta, true, doc);

    // Two different refusals: first the batch itself is turned down, then the batch is processed
    // but its event comes back without an accepted code. Both have to raise, so the caller cannot
    // take either for a cancelled invoice.
    Fake().Responder("EnviarEvento", RetEvento("215", "", ""));
    EXPECT_THROW(c.CancelarNFe(kChave, "1", "x", "1", 3, prot, evento, resposta, false, doc), ENfeException);
    Fake().Responder("EnviarEvento", RetEvento("128", "", ""));
    EXPECT_THROW(c.CancelarNFe(kChave, "1", "x", "1", 3, prot, evento, resposta, false, doc), ENfeException);
}

TEST_F(ControladorTest, EpecGoesToTheNationalServiceWithAnEarlierIssueTime) {
    auto c = Novo();
    auto dados = core::TBundle::Create();
    dados->SetString("chave_acesso", kChave);
    dados->SetString("cpf_cnpj_emitente", "12345678000199");
    dados->SetString("tp_nf", "1");
    dados->SetString("ie", "061234567");
    // The request carries an issue time 28 minutes and 48 seconds earlier than this one: 10:00:00
    // becomes 09:31:12. That is 1728 seconds, or 0.02 of a day in the unit of these date values.
    dados->SetFloat("dt_emissao", rtl::EncodeDateTime(2024, 5, 10, 10, 0, 0, 0));
    dados->SetString("dest_uf", "SP");
    dados->SetString("dest_cpf_cnpj", "12345678901");
    dados->SetFloat("vr_nf", 1234.5);
    dados->SetFloat("vr_icms", 0);
    // Amounts go out with a dot and two decimals, rounded: 12.345 becomes 12.35, 1234.5 becomes
    // 1234.50 and zero is still written as 0.00.
    dados->SetFloat("vr_icms_st", 12.345);
    Fake().Responder("EnviarEPEC", RetEvento("128", "136", "Evento registrado, mas não vinculado a NF-e"));
    dialogs_.ExpectMessage(ui::MsgIcon::None, ui::ApplicationTitle(), "Evento registrado, mas não vinculado a NF-e");
    TnfeRetornoEnvio r;
    TDocumentoResposta doc;
    c->EnviarEPEC(4, *dados, r, doc);
    auto envio = Chamadas("EnviarEPEC");
    ASSERT_EQ(envio.size(), 1u);
    EXPECT_EQ(envio[0].Versao, "1.00");
    // The event is addressed to the national body, 91, while cOrgaoAutor keeps the issuer's own
    // state, 23. The service is accordingly created through the national factory and not the state
    // authority's.
    EXPECT_NE(envio[0].Xml.find("<cOrgao>91</cOrgao>"), std::string::npos);
    EXPECT_NE(envio[0].Xml.find("<detEvento versao=\"1.00\"><descEvento>EPEC</descEvento><cOrgaoAutor>23</cOrgaoAutor>"
                                "<tpAutor>1</tpAutor><verAplic>1.0</verAplic><dhEmi>2024-05-10T09:31:12-03:00</dhEmi>"
                                "<tpNF>1</tpNF><IE>061234567</IE><dest><UF>SP</UF><CPF>12345678901</CPF>"
                                "<vNF>1234.50</vNF><vICMS>0.00</vICMS><vST>12.35</vST></dest></detEvento>"),
              std::string::npos)
        << envio[0].Xml;
    EXPECT_EQ(Chamadas("CriarServicoNacional").size(), 1u);
    EXPECT_EQ(r.CStat, "136");
    EXPECT_EQ(r.XmlResposta, RetEvento("128", "136", "Evento registrado, mas não vinculado a NF-e"));
    EXPECT_TRUE(fs::exists(base_ / "xml" / (kCarimbo + "-" + kChave + "00004-env-epec.xml")));

    // Without a CPF or CNPJ the recipient is identified by the foreign document, in the same
    // position. The answer to this second call is a refusal, but the request was recorded before
    // it, so its text can still be read at index 1.
    dados->Remove("dest_cpf_cnpj");
    dados->SetString("dest_id_estrangeiro", "AB123");
    Fake().Responder("EnviarEPEC", RetEvento("142", "", ""));
    EXPECT_THROW(c->EnviarEPEC(4, *dados, r, doc), ENfeException);
    EXPECT_NE(Chamadas("EnviarEPEC")[1].Xml.find("<dest><UF>SP</UF><idEstrangeiro>AB123</idEstrangeiro><vNF>"),
              std::string::npos);
}

TEST_F(ControladorTest, AsynchronousBatchSignsExtractsAndWraps) {
    auto c = Novo();
    Fake().Responder("EnviarLote", "<retEnviNFe versao=\"4.00\" xmlns=\"" + kNS +
                                       "\"><tpAmb>2</tpAmb><cStat>103</cStat><infRec><nRec>231000012345678</nRec>"
                                       "</infRec></retEnviNFe>");
    // xml goes in unsigned and comes back as the signed NF-e, so the caller's string is replaced.
    // The checks below read the signature out of it.
    std::string xml = kDecl + kNFe, recibo;
    c->EnviarNFe(kChave, 42, xml, recibo);
    EXPECT_EQ(recibo, "231000012345678");
    EXPECT_NE(xml.find("<Signature"), std::string::npos);
    // The signature follows infNFe, as the last child of NFe.
    const std::string nfeAssinada = kNFe.substr(0, kNFe.size() - std::string("</NFe>").size()) +
                                    xml.substr(xml.find("<Signature"), xml.find("</NFe>") - xml.find("<Signature")) +
                                    "</NFe>";
    // Confirms that the signature begins right after infNFe closes. The expected batch is the
    // original text with this signature placed before the closing NFe tag and with no XML
    // declaration, since a declaration cannot appear inside another document.
    EXPECT_NE(xml.find("</infNFe><Signature xmlns=\"" + kDsig + "\">"), std::string::npos);
    auto envio = Chamadas("EnviarLote");
    ASSERT_EQ(envio.size(), 1u);
    EXPECT_EQ(envio[0].Versao, "4.00");
    EXPECT_EQ(envio[0].Xml, kDecl + "<enviNFe xmlns=\"" + kNS +
                                "\" versao=\"4.00\"><idLote>000000000000042</idLote><indSinc>0</indSinc>" +
                                nfeAssinada + "</enviNFe>");
    for (const std::string& n : {kCarimbo + "-pre-nfe.xml", kCarimbo + "-" + kChave + "-nfe.xml",
                                 kCarimbo + "-000000000000042-env-lot.xml", kCarimbo + "-000000000000042-lot.xml"}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(fs::exists(base_ / "xml" / n));
    }

    // The answer says environment 1 although the controller was configured with 2; the exception
    // has to report what the authority answered. This time the exception keeps the signed NF-e,
    // compared with xml as the call left it.
    Fake().Responder("EnviarLote", "<retEnviNFe><tpAmb>1</tpAmb><cStat>225</cStat></retEnviNFe>");
    xml = kNFe;
    try {
        c->EnviarNFe(kChave, 42, xml, recibo);
        FAIL();
    } catch (const ENfeException& e) {
        EXPECT_EQ(e.Codigo(), 225);
        EXPECT_EQ(e.Ambiente(), 1);
        EXPECT_EQ(e.Xml(), xml);
    }
}

TEST_F(ControladorTest, AnswersThatAreNotXmlRaiseWithTheAnswerKept) {
    auto c = Novo();
    std::string xml = kNFe, recibo;
    // Not XML from its first visible character, unlike the truncated document further down, and
    // each has its own exception class. The leading spaces show that the answer is kept as
    // received, not trimmed.
    Fake().Responder("EnviarLote", "  Erro interno do servidor");
    try {
        c->EnviarNFe(kChave, 1, xml, recibo);
        FAIL();
    } catch (const ENfeRespostaInvalida& e) {
        EXPECT_EQ(e.Resposta(), "  Erro interno do servidor");
    }
    Fake().Responder("EnviarLote", "<retEnviNFe><cStat>103");
    // The variable is filled again because the previous call may have left the signed text in it,
    // and the signing should start from the unsigned invoice.
    xml = kNFe;
    try {
        c->EnviarNFe(kChave, 1, xml, recibo);
        FAIL();
    } catch (const EnfeXmlError& e) {
        EXPECT_EQ(e.Xml(), "<retEnviNFe><cStat>103");
    }
    // A failure raised by the component itself is neither a refusal nor a malformed answer, and it
    // reaches the caller under its own class.
    Fake().Falhar("StatusServico", "Certificado não encontrado");
    TDocumentoResposta doc;
    EXPECT_THROW(c->ConsultarStatusServico(doc), nfecore::ENfeCoreComponente);
}

TEST_F(ControladorTest, SynchronousBatchValidatesBeforeSendingAndReadsTheProtocol) {
    auto c = Novo();
    // The validation comes before the send: with a refusal scripted here, no batch may reach the
    // service. It applies to a single validation, as the next send goes through without a reset.
    Fake().Validacao(false, "Elemento 'xNome' inesperado");
    std::string xml = kNFe;
    TnfeRetornoEnvio r;
    try {
        c->EnviarNFeSincrono(kChave, 5, xml, r);
        FAIL();
    } catch (const EnfeCoreError& e) {
        EXPECT_STREQ(e.what(), "Erro de validação do Lote: Elemento 'xNome' inesperado");
    }
    EXPECT_TRUE(Chamadas("EnviarLote").empty());

    Fake().Responder("EnviarLote", "<retEnviNFe xmlns=\"" + kNS +
                                       "\"><tpAmb>2</tpAmb><cStat>104</cStat><xMotivo>Lote "
                                       "processado</xMotivo>" +
                                       ProtNFe("100") + "</retEnviNFe>");
    xml = kNFe;
    EXPECT_TRUE(c->EnviarNFeSincrono(kChave, 5, xml, r));
    // The synchronous batch asks for synchronous processing.
    EXPECT_NE(Chamadas("EnviarLote")[0].Xml.find("<idLote>000000000000005</idLote><indSinc>1</indSinc><NFe"),
              std::string::npos);
    // The result comes from the protocol inside the answer, not from its envelope: code 100 and
    // not the batch's 104, version AP2. The extracted protocol gains the xmlns it had only
    // inherited, so it can stand as a document by itself.
    EXPECT_EQ(r.CStat, "100");
    EXPECT_EQ(r.NumProtocolo, "123456789012345");
    EXPECT_EQ(r.VerAplic, "AP2");
    EXPECT_EQ(r.XmlProtocolo.rfind("<protNFe xmlns=\"" + kNS + "\" versao=\"4.00\"><infProt>", 0), 0u)
        << r.XmlProtocolo;

    // The batch was processed but the invoice was not authorised: that gives false with no
    // exception. An exception is kept for a batch refused as a whole, as in the case after this
    // one, where the motive in the answer is used for the message.
    Fake().Responder("EnviarLote", "<retEnviNFe><tpAmb>2</tpAmb><cStat>104</cStat>" + ProtNFe("302") + "</retEnviNFe>");
    EXPECT_FALSE(c->EnviarNFeSincrono(kChave, 5, xml, r));
    Fake().Responder("EnviarLote",
                     "<retEnviNFe><tpAmb>2</tpAmb><cStat>225</cStat><xMotivo>Falha no Schema"
                     "</xMotivo></retEnviNFe>");
    try {
        c->EnviarNFeSincrono(kChave, 5, xml, r);
        FAIL();
    } catch (const ENfeException& e) {
        EXPECT_STREQ(e.what(), "Erro: 225-Falha no Schema\r\nAmbiente: 2");
    }
}

// The codes are compared as strings, character by character. "3" shows it: as text it lies between
// "200" and "300" and ends the wait, although as a number it would not. The exact values 200, 300
// and 400 keep waiting, while 215 and 401 end it. Turning the codes into numbers would change
// these results.
TEST_F(ControladorTest, PollingComparesCodesAsTextsAndTimesOut) {
    auto c = Novo(false);
    struct Caso {
        const char* cStat;
        bool fim;  // ends the wait without a protocol
    } casos[] = {{"106", true},  {"215", true},  {"3", true},    {"401", true}, {"999", true},
                 {"105", false}, {"200", false}, {"300", false}, {"400", false}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cStat);
        Fake().Reiniciar();
        esperas_.clear();
        Fake().Responder("ConsultarRecibo", RetRecibo(k.cStat));
        TnfeRetornoEnvio r;
        // A marker again: a wait that ends without a protocol has to clear the old number, so that
        // it is not taken for the protocol of this batch.
        r.NumProtocolo = "x";
        if (k.fim) {
            EXPECT_FALSE(c->AguardarProcessamento("123", 250, 3, r));
            EXPECT_EQ(r.CStat, k.cStat);
            EXPECT_EQ(r.XMotivo, std::string("Motivo ") + k.cStat);
            EXPECT_EQ(r.NumProtocolo, "");
            EXPECT_EQ(Chamadas("ConsultarRecibo").size(), 1u);
        } else {
            try {
                c->AguardarProcessamento("123", 250, 3, r);
                ADD_FAILURE() << "no time-out";
            } catch (const ENfeTimeOutException& e) {
                EXPECT_STREQ(e.what(), "Estouro do limite de tempo aguardando o resultado do processamento");
            }
            EXPECT_EQ(Chamadas("ConsultarRecibo").size(), 3u);
            // Three queries go with four pauses: one of 500 at the start and then the 250 asked
            // for, three times. The last pause is taken even though no further query follows it.
            EXPECT_EQ(esperas_, (std::vector<int>{500, 250, 250, 250}));
        }
    }
    Fake().Reiniciar();
    // Answers queued under one operation are given in order, and a single one is repeated, as the
    // three queries in the loop above show. Here the first query finds the batch still in process
    // and the second finds the protocol, whose own code, 150, is returned instead of the 104
    // around it.
    Fake().Responder("ConsultarRecibo", RetRecibo("105"));
    Fake().Responder("ConsultarRecibo", RetRecibo("104", ProtNFe("150")));
    std::string cStat, nProt, prot;
    EXPECT_TRUE(c->ConsultarProcessamento("123", 10, 5, cStat, nProt, prot));
    EXPECT_EQ(cStat, "150");
    EXPECT_EQ(nProt, "123456789012345");
    EXPECT_EQ(Chamadas("ConsultarRecibo").size(), 2u);
}

TEST_F(ControladorTest, DownloadFillsTheNoteFromTheProcNFe) {
    auto c = Novo();
    // Three levels are nested here: the answer with 139, the invoice's entry with 140, and procNFe
    // with the document. There is no exit date in it, which is why DataSaidaEntrada has to be null
    // and not a zero date.
    const std::string resposta =
        "<retDistDFeInt xmlns=\"" + kNS +
        "\"><cStat>139</cStat><xMotivo>Pedido de Download processado</xMotivo>"
        "<retNFe><chNFe>" +
        kChave +
        "</chNFe><cStat>140</cStat><xMotivo>Download disponibilizado</xMotivo>"
        "<procNFe><nfeProc versao=\"4.00\"><NFe><infNFe Id=\"NFe" +
        kChave +
        "\"><ide><mod>55</mod><nNF>10</nNF>"
        "<dhEmi>2024-05-09T08:15:00-03:00</dhEmi><tpNF>1</tpNF><tpAmb>2</tpAmb></ide><emit><CNPJ>12345678000199</CNPJ>"
        "<xNome>Loja</xNome></emit><dest><CNPJ>98765432000110</CNPJ><xNome>Cliente</xNome></dest></infNFe></NFe>"
        "</nfeProc></procNFe></retNFe></retDistDFeInt>";
    Fake().Responder("DownloadNFe", resposta);
    TnfeNotaDownload nota;
    TDocumentoResposta doc;
    c->DownloadNFe("12345678000199", kChave, nota, doc);
    EXPECT_EQ(Chamadas("CriarServicoNacional")[0].Argumentos[0], "3");
    EXPECT_EQ(Chamadas("DownloadNFe")[0].Xml, kDecl + "<downloadNFe versao=\"1.00\" xmlns=\"" + kNS +
                                                  "\"><tpAmb>2</tpAmb><xServ>DOWNLOAD NFE</xServ>"
                                                  "<CNPJ>12345678000199</CNPJ><chNFe>" +
                                                  kChave + "</chNFe></downloadNFe>");
    EXPECT_EQ(nota.ChaveAcesso, kChave);
    // The number is filled to nine digits, so 10 is stored as 000000010.
    EXPECT_EQ(nota.Numero, "000000010");
    EXPECT_EQ(nota.Modelo, "55");
    EXPECT_EQ(nota.NomeDestinatario, "Cliente");
    EXPECT_DOUBLE_EQ(nota.DataEmissao.AsDateTime(), rtl::EncodeDateTime(2024, 5, 9, 8, 15, 0, 0));
    EXPECT_TRUE(rtl::VarIsNull(nota.DataSaidaEntrada));
    EXPECT_EQ(Arquivo(kCarimbo + "-ProcNFe.xml"), nota.XmlProcNFe);
    EXPECT_EQ(nota.XmlProcNFe.rfind("<procNFe xmlns=\"" + kNS + "\"><nfeProc", 0), 0u);

    // The request as a whole succeeds with 139 but the entry of the invoice is refused. The inner
    // code decides, and the message is the inner motive.
    Fake().Responder("DownloadNFe",
                     "<r><cStat>139</cStat><retNFe><cStat>632</cStat><xMotivo>Fora de prazo</xMotivo>"
                     "</retNFe></r>");
    try {
        c->DownloadNFe("1", kChave, nota, doc);
        FAIL();
    } catch (const ENfeException& e) {
        EXPECT_STREQ(e.what(), "Fora de prazo");
    }
}

// Calls each operation once or twice to collect the requests, then validates them together.
// Answers are as small as each operation accepts, since only the outgoing text matters. Requests
// are later taken by index from the record, so adding or reordering calls of one operation shifts
// what the table below examines.
TEST_F(ControladorTest, EveryRequestValidatesAgainstThePublishedSchemasWithItsSignatureChecked) {
    auto c = Novo(false);
    TDocumentoResposta doc;
    Fake().Responder("StatusServico", "<retConsStatServ/>");
    c->ConsultarStatusServico(doc);
    Fake().Responder("ConsultarSituacao", "<retConsSitNFe/>");
    c->ConsultarSituacao(kChave, doc);
    Fake().Responder("ConsultarRecibo", RetRecibo("105"));
    c->ConsultarRecibo("123", doc);
    Fake().Responder("ConsultarCadastro", "<retConsCad/>");
    c->ConsultarCadastro("12345678000199", doc);
    c->ConsultarCadastro("52998224725", doc);
    Fake().Responder("ConsultarGTIN", "<retConsGTIN/>");
    c->ConsultarGTIN("7891234567895", doc);
    // A refusal is enough here: the request is recorded before the exception is raised, and it is
    // the request that gets validated.
    Fake().Responder("DownloadNFe", "<r><cStat>139</cStat><retNFe><cStat>632</cStat></retNFe></r>");
    TnfeNotaDownload nota;
    EXPECT_THROW(c->DownloadNFe("12345678000199", kChave, nota, doc), ENfeException);

    std::string inutilizacao, resposta;
    Fake().Responder("Inutilizar", "<retInutNFe><infInut><tpAmb>2</tpAmb><cStat>102</cStat></infInut></retInutNFe>");
    // The justification and the correction text are full sentences, unlike the "x" used elsewhere,
    // because the schemas set a minimum length for them.
    c->InutilizarNumeracao(23, "12345678000199", 2024, 1, 10, 12, "Numeração pulada na emissão", inutilizacao, resposta,
                           "55");

    std::string loteCarta;
    TnfeRetornoEvento evento;
    Fake().Responder("EnviarEvento", RetEvento("128", "135", "Evento registrado"));
    dialogs_.ExpectMessage(ui::MsgIcon::None, ui::ApplicationTitle(), "Evento registrado");
    c->CartaCorrecao(kChave, "12345678000199", "1", "Correção do endereço de entrega do cliente", 7, evento, loteCarta,
                     doc);

    std::string prot, eventoCancelamento;
    Fake().Responder("EnviarEvento", RetEvento("128", "135", "Cancelamento homologado"));
    c->CancelarNFe(kChave, "12345678000199", "Cliente desistiu da compra", "323240000000009", 8, prot,
                   eventoCancelamento, resposta, false, doc);
    // The cancellation hands back the signed event and not the batch around it, so the batch is
    // read from the record. Index 0 is the correction letter sent just before.
    const std::string loteCancelamento = Chamadas("EnviarEvento")[1].Xml;

    auto dados = core::TBundle::Create();
    dados->SetString("chave_acesso", kChave);
    dados->SetString("cpf_cnpj_emitente", "12345678000199");
    dados->SetString("tp_nf", "1");
    dados->SetString("ie", "061234567");
    dados->SetFloat("dt_emissao", rtl::EncodeDateTime(2024, 5, 10, 10, 0, 0, 0));
    dados->SetString("dest_uf", "SP");
    dados->SetString("dest_cpf_cnpj", "52998224725");
    dados->SetFloat("vr_nf", 10);
    dados->SetFloat("vr_icms", 0);
    dados->SetFloat("vr_icms_st", 0);
    TnfeRetornoEnvio retorno;
    Fake().Responder("EnviarEPEC", RetEvento("128", "136", "EPEC registrado"));
    dialogs_.ExpectMessage(ui::MsgIcon::None, ui::ApplicationTitle(), "EPEC registrado");
    c->EnviarEPEC(9, *dados, retorno, doc);

    std::string nfeAssincrona = kDecl + kNFeCompleta, recibo;
    Fake().Responder("EnviarLote", "<retEnviNFe xmlns=\"" + kNS +
                                       "\"><tpAmb>2</tpAmb><cStat>103</cStat><infRec><nRec>231000012345678</nRec>"
                                       "</infRec></retEnviNFe>");
    c->EnviarNFe(kChave, 42, nfeAssincrona, recibo);
    std::string nfeSincrona = kDecl + kNFeCompleta;
    Fake().Responder("EnviarLote", "<retEnviNFe><tpAmb>2</tpAmb><cStat>104</cStat>" + ProtNFe("100") + "</retEnviNFe>");
    EXPECT_TRUE(c->EnviarNFeSincrono(kChave, 43, nfeSincrona, retorno));
    std::string nfeAssinada;
    c->AssinarNFe(kDecl + kNFeCompleta, nfeAssinada);

    // Takes the event out of its batch so that it can be validated as a document on its own. Its
    // signature is checked again in that form, which fails if the extraction changed the
    // namespaces that enter the digest.
    const auto eventoDoLote = [](const std::string& lote) { return TXmlDocumento(lote).Xml("evento"); };
    struct Caso {
        const char* nome;
        std::string xml;
        const char* esquema;
        std::size_t assinaturas;
    } casos[] = {
        {"status", Chamadas("StatusServico")[0].Xml, "consStatServ_v4.00.xsd", 0},
        {"situation", Chamadas("ConsultarSituacao")[0].Xml, "consSitNFe_v4.00.xsd", 0},
        {"receipt", Chamadas("ConsultarRecibo")[0].Xml, "consReciNFe_v4.00.xsd", 0},
        {"registry, CNPJ", Chamadas("ConsultarCadastro")[0].Xml, "consCad_v2.00.xsd", 0},
        {"registry, CPF", Chamadas("ConsultarCadastro")[1].Xml, "consCad_v2.00.xsd", 0},
        {"GTIN", Chamadas("ConsultarGTIN")[0].Xml, "consGTIN_v1.00.xsd", 0},
        {"download", Chamadas("DownloadNFe")[0].Xml, "downloadNFe_v1.00.xsd", 0},
        {"voiding", inutilizacao, "inutNFe_v4.00.xsd", 1},
        {"correction letter batch", loteCarta, "envCCe_v1.00.xsd", 1},
        {"correction letter", eventoDoLote(loteCarta), "CCe_v1.00.xsd", 1},
        {"cancellation batch", loteCancelamento, "envEventoCancNFe_v1.00.xsd", 1},
        {"cancellation", eventoCancelamento, "eventoCancNFe_v1.00.xsd", 1},
        {"EPEC batch", Chamadas("EnviarEPEC")[0].Xml, "envEPEC_v1.00.xsd", 1},
        {"EPEC", eventoDoLote(Chamadas("EnviarEPEC")[0].Xml), "EPEC_v1.00.xsd", 1},
        {"asynchronous batch", Chamadas("EnviarLote")[0].Xml, "enviNFe_v4.00.xsd", 1},
        {"synchronous batch", Chamadas("EnviarLote")[1].Xml, "enviNFe_v4.00.xsd", 1},
        {"signed NF-e", nfeAssinada, "nfe_v4.00.xsd", 1},
        {"signed NF-e handed back by the send", nfeAssincrona, "nfe_v4.00.xsd", 1},
    };
    // Validity and signature are separate tests: the schema accepts a well-formed signature whose
    // digest is wrong, and VerificarAssinaturas does not look at the other fields. Documents with
    // zero expected signatures skip the second one.
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        ASSERT_FALSE(k.xml.empty());
        EXPECT_EQ(EsquemasNFe().Validar(k.xml, k.esquema), "") << k.xml;
        if (k.assinaturas > 0) {
            EXPECT_EQ(VerificarAssinaturas(k.xml, k.assinaturas), "") << k.xml;
        }
    }
}

TEST_F(ControladorTest, TheSchemasAndTheSignatureCheckRefuseWhatTheyShould) {
    // The checks above are only worth what they refuse: a registry query of
    // the old version, a signature inside the signed element, a changed
    // signed text.
    auto c = Novo(false);
    std::string assinada;
    c->AssinarNFe(kDecl + kNFeCompleta, assinada);
    // Replaces the first occurrence and fails the test if there is none. Without that, a pattern
    // that no longer matches would leave the document unchanged and the refusal expected below
    // would be blamed on the checks.
    const auto trocar = [](std::string s, const std::string& de, const std::string& para) {
        const auto p = s.find(de);
        EXPECT_NE(p, std::string::npos) << de;
        if (p != std::string::npos) s.replace(p, de.size(), para);
        return s;
    };
    const std::string assinatura =
        assinada.substr(assinada.find("<Signature"), assinada.find("</NFe>") - assinada.find("<Signature"));
    // The signature is first cut out and then put back before the closing infNFe tag, so the
    // document has the same content with the signature one level too deep. Both the schema and the
    // position test have to refuse it.
    const std::string dentro = trocar(trocar(assinada, assinatura, ""), "</infNFe>", assinatura + "</infNFe>");
    EXPECT_NE(EsquemasNFe().Validar(dentro, "nfe_v4.00.xsd"), "");
    EXPECT_NE(VerificarAssinaturas(dentro, 1), "");
    // One cent more in the total changes the canonical text of infNFe, so its digest no longer
    // matches. The altered digest in the next case is reported in the same way, because the digest
    // is compared before the signature value.
    EXPECT_EQ(VerificarAssinaturas(trocar(assinada, "<vNF>10.00</vNF>", "<vNF>10.01</vNF>"), 1),
              "DigestValue não confere");
    EXPECT_EQ(VerificarAssinaturas(trocar(assinada, "<DigestValue>", "<DigestValue>AAAA"), 1),
              "DigestValue não confere");
    EXPECT_EQ(VerificarAssinaturas(kDecl + kNFeCompleta, 1), "0 assinaturas");
    EXPECT_NE(EsquemasNFe().Validar(kDecl + "<ConsCad versao=\"4.00\" xmlns=\"" + kNS +
                                        "\"><infCons><xServ>CONS-CAD</xServ><UF>CE</UF><CNPJ>12345678000199</CNPJ>"
                                        "</infCons></ConsCad>",
                                    "consCad_v2.00.xsd"),
              "");
    EXPECT_NE(EsquemasNFe().Validar(kDecl + kNFeCompleta, "nfe_v4.00.xsd"), "");  // unsigned
}

TEST_F(ControladorTest, HostileAnswersAreRefusedUnexpanded) {
    // 569 bytes that would expand into 3 GB through nested entities.
    std::string risadas = "<?xml version=\"1.0\"?><!DOCTYPE retConsStatServ [<!ENTITY l0 \"lol\">";
    // Each entity repeats the previous one ten times, so l1 stands for ten "lol" and l9 for 10 to
    // the ninth, at three bytes each. The answer has to be refused for declaring entities, before
    // any of them is expanded.
    for (int i = 1; i <= 9; ++i) {
        risadas += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) risadas += "&l" + std::to_string(i - 1) + ";";
        risadas += "\">";
    }
    risadas += "]><retConsStatServ><cStat>&l9;</cStat></retConsStatServ>";
    auto c = Novo(false);
    Fake().Responder("StatusServico", risadas);
    TDocumentoResposta doc;
    try {
        c->ConsultarStatusServico(doc);
        FAIL() << "accepted";
    } catch (const EnfeXmlError& e) {
        EXPECT_STREQ(e.what(), "XML inválido: o documento declara entidades");
        // The exception keeps the answer as it arrived, with the entity references still in it,
        // and the caller's document stays null.
        EXPECT_EQ(e.Xml(), risadas);
    }
    EXPECT_EQ(doc, nullptr);
}

TEST_F(ControladorTest, TheMakerOfTheConfigurationBuildsThisController) {
    EXPECT_TRUE(fs::path(CaminhoComponenteNFe()).is_absolute());
    RegistrarCriadorControladorNFe(NFECORE_CAMINHO);
    // Setting an empty maker returns the one registered just before and at the same time removes
    // it, so the registration does not reach other tests in this process.
    const brevanto::TCriadorControladorNFe criador = brevanto::SetCriadorControladorNFe({});
    ASSERT_TRUE(criador);
    // The maker returns the general interface; the cast confirms that the object behind it also
    // offers INFeControlador, through which the copies of the XML are configured.
    auto c = std::dynamic_pointer_cast<INFeControlador>(criador(Parametros()));
    ASSERT_TRUE(c);
    c->SetGravarXmlWS(true);
    c->SetPastaXmlWS("/tmp/xml");
    EXPECT_TRUE(c->GetGravarXml());
    EXPECT_EQ(c->GetPastaXml(), "/tmp/xml");
    auto p = Parametros();
    p.UFEmpresa = "";
    // The checks of the constructor also hold through the maker, and their exception passes to
    // whoever asked for the controller instead of becoming a null pointer.
    EXPECT_THROW(criador(p), EnfeCoreError);
}

}  // namespace
}  // namespace nfe
