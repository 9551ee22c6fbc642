#pragma once
// Request XML built as a tree of tag nodes and rendered on one line, and the
// NFe element taken out of a document.
//
// Rendering: the declaration <?xml version="V" encoding="E"?>, then the root;
// attributes in the order added as name="value" (values as given, never
// escaped); a node with text renders its text and then its children; a node
// without text or children renders <name/> in self-closing mode, else
// <name></name>. No line breaks or indentation.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nfe {

// The namespace of the published NF-e standard.
inline constexpr const char* kNamespaceNFe = "http://www.portalfiscal.inf.br/nfe";

class TTagNode {
public:
    explicit TTagNode(std::string nome);
    TTagNode(const TTagNode&) = delete;
    TTagNode& operator=(const TTagNode&) = delete;

    // Appends the attribute; a name may repeat.
    void AddAttribute(const std::string& nome, const std::string& valor);
    // With escape, replaces & < > " ' (in that order) by their entities; an
    // entity already in the text is escaped again.
    void SetText(const std::string& texto, bool escapar);
    // Appends the node as the last child and returns it.
    TTagNode& AddChildNode(std::unique_ptr<TTagNode> no);
    // Creates a child, appends it and returns it.
    TTagNode& AddChild(const std::string& nome);
    // Creates a child with the text set with escape.
    TTagNode& AddChild(const std::string& nome, const std::string& texto);

    const std::string& Nome() const { return nome_; }
    const std::string& Texto() const { return texto_; }
    TTagNode* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<TTagNode>>& Children() const { return filhos_; }

    void Render(std::string& saida, bool autoFechar) const;

private:
    std::string nome_;
    std::string texto_;
    std::vector<std::pair<std::string, std::string>> atributos_;
    std::vector<std::unique_ptr<TTagNode>> filhos_;
    TTagNode* parent_ = nullptr;
};

class TXmlBuilder {
public:
    TXmlBuilder(std::string versao, const std::string& raiz, std::string encoding);
    TTagNode& Root() { return *root_; }
    std::string GetXml(bool autoFechar = true) const;

private:
    std::string versao_;
    std::string encoding_;
    std::unique_ptr<TTagNode> root_;
};

class TXMLUtils {
public:
    // The XML text of the NFe element: under an enviNFe root, its child NFe
    // in the standard's namespace; otherwise the root when it is NFe. An empty
    // text raises core::EValidationError "XML não informado. Verifique e tente
    // novamente"; malformed XML or a missing NFe raises EnfeXmlError. The
    // namespace stays declared on the extracted element.
    static std::string ExtrairNFe(const std::string& xml);
};

}  // namespace nfe
