/*
 * Parses XML with libxml2 and answers queries on the resulting tree. The constructor either leaves
 * a well-formed document with a root in Impl or throws, so the query methods work on a complete
 * tree. They find their element through Impl::Achar, which walks a path of names down from the
 * root, and return copies as std::string. Xml hands the element it finds to XmlDoNo, which writes
 * it out as text that stands on its own.
 */
#include "uXmlDocumento.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>

#include "rtl/CodePage.h"
#include "uNFe_Util.h"

namespace nfe {

namespace {

struct LiberarDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, LiberarDoc>;

// The type test matters because libxml2 gives text and comment nodes names too. The prefix is held
// apart in the node's namespace, so the comparison sees the local name.
bool MesmoNome(const xmlNode* n, std::string_view nome) {
    return n->type == XML_ELEMENT_NODE && n->name && nome == reinterpret_cast<const char*>(n->name);
}

xmlNode* Filho(xmlNode* pai, std::string_view nome) {
    for (xmlNode* c = pai ? pai->children : nullptr; c; c = c->next)
        if (MesmoNome(c, nome)) return c;
    return nullptr;
}

}  // namespace

struct TXmlDocumento::Impl {
    DocPtr doc;

    xmlNode* Raiz() const { return doc ? xmlDocGetRootElement(doc.get()) : nullptr; }

    // For "infInut/cStat" the first round descends to infInut and leaves "cStat", the second
    // descends to cStat and leaves nothing, which ends the loop. Each level takes the first child
    // with the name and does not go back: if the first infInut has no cStat, the result is null
    // even when a second one has it. An empty path gives the root.
    xmlNode* Achar(std::string_view caminho) const {
        xmlNode* n = Raiz();
        while (n && !caminho.empty()) {
            const auto barra = caminho.find('/');
            const std::string_view parte = caminho.substr(0, barra);
            n = Filho(n, parte);
            caminho = barra == std::string_view::npos ? std::string_view{} : caminho.substr(barra + 1);
        }
        return n;
    }
};

// Answers come from outside: they are parsed with the parser's default size
// and depth limits, without loading a DTD, without substituting entities and
// without network access, and a document that declares an entity is refused
// as soon as the declaration is read, before anything refers to it.
namespace {

struct LiberarContexto {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

constexpr const char* kDeclaraEntidades = "XML inválido: o documento declara entidades";

// Records the refusal through _private, where the constructor put the address of its flag, and
// stops the parser. The flag is what tells this case from an ordinary syntax error.
void RecusarEntidade(void* dados) {
    auto* ctxt = static_cast<xmlParserCtxt*>(dados);
    *static_cast<bool*>(ctxt->_private) = true;
    xmlStopParser(ctxt);
}

void DeclaracaoDeEntidade(void* dados, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    RecusarEntidade(dados);
}

void DeclaracaoDeEntidadeNaoAnalisada(void* dados, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) {
    RecusarEntidade(dados);
}

}  // namespace

TXmlDocumento::TXmlDocumento(std::string_view texto) : impl_(std::make_unique<Impl>()), original_(texto) {
    std::unique_ptr<xmlParserCtxt, LiberarContexto> ctxt(xmlNewParserCtxt());
    if (!ctxt || !ctxt->sax) throw EnfeXmlError("XML inválido: memória insuficiente", original_);
    bool declaraEntidades = false;
    ctxt->_private = &declaraEntidades;
    ctxt->sax->entityDecl = DeclaracaoDeEntidade;
    ctxt->sax->unparsedEntityDecl = DeclaracaoDeEntidadeNaoAnalisada;
    // The encoding passed here takes precedence over the one in the XML declaration, so text
    // already converted to UTF-8 is read correctly even if it still declares another encoding.
    impl_->doc.reset(xmlCtxtReadMemory(ctxt.get(), original_.data(), static_cast<int>(original_.size()), nullptr,
                                       "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // Tested before the general check below, which would otherwise report the stopped parse with a
    // generic message.
    if (declaraEntidades) {
        impl_->doc.reset();
        throw EnfeXmlError(kDeclaraEntidades, original_);
    }
    if (!impl_->doc || !impl_->Raiz() || !ctxt->wellFormed) {
        impl_->doc.reset();
        const xmlError* e = xmlCtxtGetLastError(ctxt.get());
        // The message is copied while the context that owns it is still alive; libxml2 ends its
        // messages with a line break, which is cut off below.
        std::string motivo = e && e->message ? e->message : "documento vazio";
        while (!motivo.empty() && (motivo.back() == '\n' || motivo.back() == '\r')) motivo.pop_back();
        throw EnfeXmlError("XML inválido: " + motivo, original_);
    }
}

TXmlDocumento::~TXmlDocumento() = default;

std::string TXmlDocumento::NomeRaiz() const {
    const xmlNode* r = impl_->Raiz();
    return r && r->name ? reinterpret_cast<const char*>(r->name) : "";
}

std::string TXmlDocumento::AtributoRaiz(std::string_view nome) const { return Atributo({}, nome); }

std::string TXmlDocumento::Atributo(std::string_view caminho, std::string_view nome) const {
    xmlNode* r = impl_->Achar(caminho);
    if (!r) return {};
    // libxml2 needs a terminated string, which a string_view does not guarantee.
    const std::string n(nome);
    xmlChar* v = xmlGetProp(r, reinterpret_cast<const xmlChar*>(n.c_str()));
    if (!v) return {};
    std::string s = reinterpret_cast<const char*>(v);
    xmlFree(v);
    return s;
}

bool TXmlDocumento::Existe(std::string_view caminho) const { return impl_->Achar(caminho) != nullptr; }

// Joins the text of the element and all its descendants. A missing element and an empty one both
// give an empty string; Existe tells them apart.
std::string TXmlDocumento::Texto(std::string_view caminho) const {
    xmlNode* n = impl_->Achar(caminho);
    if (!n) return {};
    xmlChar* v = xmlNodeGetContent(n);
    if (!v) return {};
    std::string s = reinterpret_cast<const char*>(v);
    xmlFree(v);
    return s;
}

std::string XmlDoNo(void* no);

std::string TXmlDocumento::Xml(std::string_view caminho, std::string_view ns) const {
    xmlNode* n = impl_->Achar(caminho);
    if (!n) return {};
    // Compares the namespace URI, not the prefix, so the same element written with or without a
    // prefix matches. An element in no namespace fails the test.
    if (!ns.empty() && !(n->ns && n->ns->href && ns == reinterpret_cast<const char*>(n->ns->href))) return {};
    return XmlDoNo(n);
}

// The element's XML text with every namespace it uses declared on it: the
// element is copied into a document of its own, which reconciles them.
std::string XmlDoNo(void* no) {
    xmlNode* original = static_cast<xmlNode*>(no);
    if (original->doc && xmlDocGetRootElement(original->doc) == original) {
        // The root already declares every namespace it uses.
        xmlBuffer* buf = xmlBufferCreate();
        xmlNodeDump(buf, original->doc, original, 0, 0);
        std::string s(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<size_t>(xmlBufferLength(buf)));
        xmlBufferFree(buf);
        return s;
    }
    // An inner element may use a namespace declared on an ancestor, and dumping it in place would
    // lose that declaration. The copy belongs to the new document, which frees it, and the parsed
    // tree stays unchanged.
    DocPtr copia(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    xmlNode* n = xmlDocCopyNode(static_cast<xmlNode*>(no), copia.get(), 1);
    if (!n) throw EnfeXmlError("Falha ao copiar o elemento XML", "");
    xmlDocSetRootElement(copia.get(), n);
    xmlBuffer* buf = xmlBufferCreate();
    xmlNodeDump(buf, copia.get(), n, 0, 0);
    std::string s(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<size_t>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return s;
}

std::shared_ptr<TXmlDocumento> CarregarXmlNFe(const std::string& xml) {
    return std::make_shared<TXmlDocumento>(rtl::ToUtf8Lenient(xml));
}

}  // namespace nfe
