#include "clients/uXmlDocumento.h"

#include <gtest/gtest.h>

#include <string>

#include "clients/uNFe_Util.h"

namespace nfe {
namespace {

// The classic "billion laughs": 569 bytes that expand into about 3 GB of "lol".
std::string BilhaoDeRisadas() {
    std::string s =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n <!ELEMENT lolz (#PCDATA)>\n"
        " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n";
    for (int i = 2; i <= 9; ++i) {
        const std::string ant = "&lol" + std::to_string(i - 1) + ";";
        s += " <!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) s += ant;
        s += "\">\n";
    }
    return s + "]>\n<lolz>&lol9;</lolz>";
}

TEST(TXmlDocumentoTest, DocumentsThatDeclareEntitiesAreRefusedUnexpanded) {
    const std::string risadas = BilhaoDeRisadas();
    ASSERT_LT(risadas.size(), 1000u);
    const std::string casos[] = {
        risadas,
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]><r/>",
        "<!DOCTYPE r [<!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"u.bin\" NDATA n>]><r/>",
        "<!DOCTYPE r [<!ENTITY x \"inofensivo\">]><r>sem referencia</r>",
    };
    for (const std::string& xml : casos) {
        SCOPED_TRACE(xml.substr(0, 60));
        try {
            TXmlDocumento d(xml);
            ADD_FAILURE() << "accepted: " << d.Texto("").size() << " characters";
        } catch (const EnfeXmlError& e) {
            EXPECT_STREQ(e.what(), "XML inválido: o documento declara entidades");
            EXPECT_EQ(e.Xml(), xml);
        }
    }
}

TEST(TXmlDocumentoTest, ParsesWithTheDefaultLimitsAndWithoutLoadingAnything) {
    // An external DTD is not loaded, so nothing of the file reaches the text.
    TXmlDocumento externo("<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r>x</r>");
    EXPECT_EQ(externo.Texto(""), "x");
    // The predefined entities and character references are plain text.
    TXmlDocumento comum("<r><a>a&amp;b&lt;&#231;&#xE3;</a></r>");
    EXPECT_EQ(comum.Texto("a"), "a&b<\xC3\xA7\xC3\xA3");

    std::string fundo;
    for (int i = 0; i < 300; ++i) fundo += "<a>";
    for (int i = 0; i < 300; ++i) fundo += "</a>";
    const std::string casos[] = {
        "<r>" + std::string(11'000'000, 'a') + "</r>",  // a text node above the default 10 MB
        fundo,                                          // deeper than the default 256 levels
        "<r>&naodeclarada;</r>",
    };
    for (const std::string& xml : casos) {
        SCOPED_TRACE(xml.substr(0, 20));
        EXPECT_THROW(TXmlDocumento d(xml), EnfeXmlError);
    }
}

}  // namespace
}  // namespace nfe
