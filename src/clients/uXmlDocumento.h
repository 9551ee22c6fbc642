#pragma once
// TXmlDocumento: a parsed XML document (libxml2 underneath, kept out of this
// header). Read-only helpers for what the electronic-invoice client reads of
// the authorities' answers: texts by a path of element names under the root,
// the XML text of an element (namespaces it uses declared on it) and the
// root's name and attributes. Element names are compared without prefix.
#include <memory>
#include <string>
#include <string_view>

namespace nfe {

class TXmlDocumento {
public:
    // Parses the UTF-8 text; raises EnfeXmlError (with the text kept) when it
    // is not well-formed XML, goes beyond the parser's default limits (a text
    // node over 10 MB, elements nested over 256 levels) or declares an entity
    // ("XML inválido: o documento declara entidades"). Nothing is loaded from
    // outside the text: no DTD, no external entity.
    explicit TXmlDocumento(std::string_view texto);
    ~TXmlDocumento();
    TXmlDocumento(const TXmlDocumento&) = delete;
    TXmlDocumento& operator=(const TXmlDocumento&) = delete;

    // The root element's local name.
    std::string NomeRaiz() const;
    // An attribute of the root element; empty when absent.
    std::string AtributoRaiz(std::string_view nome) const;
    // An attribute of the element at `caminho`; empty when either is absent.
    std::string Atributo(std::string_view caminho, std::string_view nome) const;
    // True when the element at `caminho` ("infInut/cStat", relative to the
    // root; empty for the root itself) exists.
    bool Existe(std::string_view caminho) const;
    // The text content of the element at `caminho`; empty when it is missing.
    std::string Texto(std::string_view caminho) const;
    // The XML text of the element at `caminho` (no declaration); empty when
    // missing. `ns`, when given, also requires the element's namespace.
    std::string Xml(std::string_view caminho, std::string_view ns = {}) const;
    // The whole document as it was given.
    const std::string& Original() const { return original_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string original_;
};

// A parsed document of an answer's text (text that is not valid UTF-8 is read
// as Windows-1252); EnfeXmlError when it is not XML.
std::shared_ptr<TXmlDocumento> CarregarXmlNFe(const std::string& xml);

}  // namespace nfe
