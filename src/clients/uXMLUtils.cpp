/*
 * Builds request XML as a tree of owned nodes and turns it into text, and takes the NFe element
 * out of a received document. A TXmlBuilder holds the root; callers grow the tree below Root(),
 * then GetXml writes the declaration and has the root render itself and its descendants.
 * ExtrairNFe works the other way and leaves the parsing to TXmlDocumento.
 */
#include "uXMLUtils.h"

#include "ov_api/uExceptions.h"
#include "rtl/StrUtils.h"
#include "uNFe_Util.h"
#include "uXmlDocumento.h"

namespace nfe {

TTagNode::TTagNode(std::string nome) : nome_(std::move(nome)) {}

void TTagNode::AddAttribute(const std::string& nome, const std::string& valor) { atributos_.emplace_back(nome, valor); }

void TTagNode::SetText(const std::string& texto, bool escapar) {
    if (!escapar) {
        texto_ = texto;
        return;
    }
    // One pass over the input, so an inserted ampersand is not escaped again: a<b becomes a&lt;b,
    // while a&lt;b becomes a&amp;lt;b.
    std::string s;
    s.reserve(texto.size());
    for (char c : texto) {
        switch (c) {
            case '&':
                s += "&amp;";
                break;
            case '<':
                s += "&lt;";
                break;
            case '>':
                s += "&gt;";
                break;
            case '"':
                s += "&quot;";
                break;
            case '\'':
                s += "&#39;";
                break;
            default:
                s += c;
        }
    }
    texto_ = std::move(s);
}

// Takes ownership; the pointer must not be null. The returned reference stays valid as more
// children are added, because the vector moves only the pointers, not the nodes.
TTagNode& TTagNode::AddChildNode(std::unique_ptr<TTagNode> no) {
    no->parent_ = this;
    filhos_.push_back(std::move(no));
    return *filhos_.back();
}

TTagNode& TTagNode::AddChild(const std::string& nome) { return AddChildNode(std::make_unique<TTagNode>(nome)); }

TTagNode& TTagNode::AddChild(const std::string& nome, const std::string& texto) {
    TTagNode& n = AddChild(nome);
    n.SetText(texto, true);
    return n;
}

void TTagNode::Render(std::string& saida, bool autoFechar) const {
    saida += '<';
    saida += nome_;
    for (const auto& [n, v] : atributos_) {
        saida += ' ';
        saida += n;
        saida += "=\"";
        saida += v;
        saida += '"';
    }
    // The short forms apply only when both text and children are missing; attributes do not count.
    if (texto_.empty() && filhos_.empty()) {
        if (autoFechar) {
            saida += "/>";
            return;
        }
        saida += "></" + nome_ + ">";
        return;
    }
    saida += '>';
    saida += texto_;
    for (const auto& f : filhos_) f->Render(saida, autoFechar);
    saida += "</";
    saida += nome_;
    saida += '>';
}

TXmlBuilder::TXmlBuilder(std::string versao, const std::string& raiz, std::string encoding)
    : versao_(std::move(versao)), encoding_(std::move(encoding)), root_(std::make_unique<TTagNode>(raiz)) {}

std::string TXmlBuilder::GetXml(bool autoFechar) const {
    std::string s = "<?xml version=\"" + versao_ + "\" encoding=\"" + encoding_ + "\"?>";
    root_->Render(s, autoFechar);
    return s;
}

std::string TXMLUtils::ExtrairNFe(const std::string& xml) {
    if (rtl::Trim(xml).empty()) throw core::EValidationError("XML não informado. Verifique e tente novamente");
    TXmlDocumento doc(xml);
    std::string nfe;
    if (doc.NomeRaiz() == "enviNFe")
        nfe = doc.Xml("NFe", kNamespaceNFe);
    else if (doc.NomeRaiz() == "NFe")
        nfe = doc.Xml("");
    // Also reached when the root has another name or the NFe under enviNFe is in a different
    // namespace.
    if (nfe.empty()) throw EnfeXmlError("Elemento NFe não encontrado no XML", xml);
    return nfe;
}

}  // namespace nfe
