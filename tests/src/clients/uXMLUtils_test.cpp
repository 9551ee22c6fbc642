/*
 * Checks the XML text that the builder writes and the NFe element that is taken out of a larger
 * document. Nodes form a tree under the builder's root, with AddChild returning the new node to
 * fill in, and the rendered string is compared character by character. ExtrairNFe goes the other
 * way: it parses text and returns the NFe element alone, or throws.
 */
#include "clients/uXMLUtils.h"

#include <gtest/gtest.h>

#include "clients/uNFe_Util.h"
#include "ov_api/uExceptions.h"

namespace nfe {
namespace {

TEST(TXmlBuilderTest, RendersOneLineWithDeclarationAttributesInOrderAndSelfClosingEmptyNodes) {
    TXmlBuilder b("1.0", "consStatServ", "utf-8");
    b.Root().AddAttribute("versao", "4.00");
    b.Root().AddAttribute("xmlns", kNamespaceNFe);
    b.Root().AddChild("tpAmb");
    TTagNode& inf = b.Root().AddChild("inf");
    inf.AddAttribute("Id", "a&b");  // attribute values go as given
    inf.AddChild("x", "1");
    EXPECT_EQ(b.GetXml(true),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><consStatServ versao=\"4.00\" "
              "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb/><inf Id=\"a&b\"><x>1</x></inf></consStatServ>");
    // With false the empty tpAmb becomes an opening and closing pair; nodes with content look the
    // same in both modes.
    EXPECT_EQ(b.GetXml(false),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><consStatServ versao=\"4.00\" "
              "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb></tpAmb><inf Id=\"a&b\"><x>1</x></inf>"
              "</consStatServ>");
    EXPECT_EQ(inf.Parent(), &b.Root());
}

TEST(TTagNodeTest, EscapesInOrderOnlyWhenAsked) {
    struct Caso {
        const char* nome;
        const char* texto;
        bool escapar;
        const char* esperado;
    } casos[] = {
        {"ampersand", "A&B", true, "<x>A&amp;B</x>"},
        {"entity escaped again", "&amp;", true, "<x>&amp;amp;</x>"},
        {"all five", "<a href=\"b\">'c'</a>", true, "<x>&lt;a href=&quot;b&quot;&gt;&#39;c&#39;&lt;/a&gt;</x>"},
        {"unescaped", "<y/>", false, "<x><y/></x>"},
    };
    // The ampersand has to be replaced first: done last, it would also change the ampersands that
    // the other replacements had just written. Text that is already escaped is escaped again, so
    // raw text is expected when the flag is true.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TTagNode n("x");
        n.SetText(c.texto, c.escapar);
        std::string s;
        n.Render(s, true);
        EXPECT_EQ(s, c.esperado);
    }
}

TEST(TTagNodeTest, TextComesBeforeChildren) {
    TTagNode n("a");
    n.SetText("t", false);
    n.AddChild("b");
    n.AddAttribute("k", "1");
    // A repeated name adds a second attribute and does not replace the first, so keeping names
    // unique is left to the caller.
    n.AddAttribute("k", "2");
    std::string s;
    n.Render(s, true);
    EXPECT_EQ(s, "<a k=\"1\" k=\"2\">t<b/></a>");
}

const std::string kNFe =
    "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe123\" versao=\"4.00\"><ide><nNF>1</nNF></ide>"
    "</infNFe></NFe>";

TEST(TXMLUtilsTest, ExtrairNFeKeepsTheNamespaceOnTheElementTakenFromABatch) {
    const std::string lote =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
        "versao=\"4.00\"><idLote>000000000000001</idLote><indSinc>1</indSinc>"
        "<NFe><infNFe Id=\"NFe123\" versao=\"4.00\"><ide><nNF>1</nNF></ide></infNFe></NFe></enviNFe>";
    // Inside the batch, NFe inherits xmlns from enviNFe. Taken out, it must declare the namespace
    // itself or it would no longer belong to it.
    EXPECT_EQ(TXMLUtils::ExtrairNFe(lote), kNFe);
    EXPECT_EQ(TXMLUtils::ExtrairNFe("<?xml version=\"1.0\"?>" + kNFe), kNFe);
}

TEST(TXMLUtilsTest, ExtrairNFeRefusesEmptyMalformedAndForeignDocuments) {
    // Blank text counts as not given and raises EValidationError; text that is present but
    // unusable raises EnfeXmlError.
    EXPECT_THROW(TXMLUtils::ExtrairNFe("  \r\n"), core::EValidationError);
    try {
        TXMLUtils::ExtrairNFe("");
        FAIL();
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(), "XML não informado. Verifique e tente novamente");
    }
    EXPECT_THROW(TXMLUtils::ExtrairNFe("<NFe><aberto></NFe>"), EnfeXmlError);
    // An NFe outside the standard's namespace is not the one a batch carries.
    EXPECT_THROW(TXMLUtils::ExtrairNFe("<enviNFe><NFe/></enviNFe>"), EnfeXmlError);
}

}  // namespace
}  // namespace nfe
