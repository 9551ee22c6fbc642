// The e-mail bodies of order documents as text: the generator of each order
// type, the built-in templates, tags ignoring case, values HTML-escaped,
// template files beside the program (UTF-8 or Windows-1252, unreadable ones).
#include "roderad/pedido/uGeradorEmail.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "roderad/pedido/uEnvioEmailPedido.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/StrUtils.h"

namespace roderad {
namespace {

// A key left out of the map is absent from the bundle, not set to an empty text. Passing {} is how
// the tests reach the defaults of the generators.
std::shared_ptr<core::IBundle> Variaveis(const std::map<std::string, std::string>& valores) {
    auto b = core::TBundle::Create();
    for (const auto& [k, v] : valores) b->SetString(k, v);
    return b;
}

// Each test gets an empty template folder, removed afterwards so that a template written by one
// test cannot change the body seen by the next. The process id in the name keeps test processes
// running at the same time apart.
class GeradorEmailTest : public ::testing::Test {
protected:
    void SetUp() override {
        pasta_ = std::filesystem::temp_directory_path() / ("gerador_email_" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta_);
    }
    void TearDown() override { std::filesystem::remove_all(pasta_); }
    // Writes the bytes unchanged, which the encoding tests rely on when they store text that is
    // not valid UTF-8.
    void Template(const std::string& nome, const std::string& bytes) {
        rtl::WriteFileBytes((pasta_ / nome).string(), bytes);
    }
    // The folder must be set before GerarCorpo, or the generator would look beside the program
    // instead. When the folder has no file for the type, the result is the built-in template.
    std::string Corpo(const std::string& tipo, const std::map<std::string, std::string>& valores) {
        auto g = TGeradorEmailFactory::CriarGerador(tipo, Variaveis(valores));
        g->SetPastaTemplate(pasta_.string());
        std::string html;
        g->GerarCorpo(html);
        return html;
    }
    // The brackets make an empty replacement visible as "[]". The template file stays in the
    // folder after the call, so a later Corpo("V", ...) in the same test still uses it unless the
    // file is removed.
    std::string Tag(const std::string& tag, const std::map<std::string, std::string>& valores) {
        Template(TGeradorEmailDAV::ArquivoTemplate, "[" + tag + "]");
        return Corpo("V", valores);
    }
    std::filesystem::path pasta_;
};

// The names are in capitals on purpose: the customer must come out unchanged, while the company
// must come out as "Loja De Tintas Do Bairro Ltda".
const std::map<std::string, std::string> kPedido = {
    {"Pedido.Tipo", "V"},
    {"Pedido.DescrTipo", "DAV"},
    {"Pedido.DescrComplTipo", "Documento Auxiliar de Venda"},
    {"Pedido.Numero", "1234"},
    {"Pedido.NomeCliente", "JOÃO DA SILVA"},
    {"Pedido.NomeVendedor", "MARIA"},
    {"Cliente.Email", "joao@exemplo.com.br"},
    {"Empresa.Fantasia", "LOJA DE TINTAS DO BAIRRO LTDA"},
    {"Empresa.Telefones", "(11) 3333-4444"},
};

// All six types get the same variables, so the number reads DAV0000001234 even for a purchase
// order: the prefix comes from Pedido.DescrTipo and not from the class of the generator.
TEST_F(GeradorEmailTest, TheFactoryGivesTheGeneratorAndBuiltInTemplateOfEachType) {
    struct Caso {
        const char* tipo;
        // Held by reference because std::type_info cannot be copied.
        const std::type_info& classe;
        const char* titulo;
        const char* numero;  // the paragraph naming the document; none in the sales quote
        const char* empresa;
    };
    const Caso casos[] = {
        {"V", typeid(TGeradorEmailDAV), "<title>Pedido de Venda</title>", "pedido Nº DAV0000001234", "<#nomeEmpresa>"},
        {"P", typeid(TGeradorEmailPreVenda), "<title>Pedido de Venda</title>", "pedido Nº DAV0000001234",
         "<#nomeEmpresa>"},
        {"O", typeid(TGeradorEmailOrcamentoPedido), "<title>Orçamento de venda</title>", nullptr, "<#nomeempresa>"},
        {"R", typeid(TGeradorEmailOrdemServicos), "<title>Ordem de serviços</title>", "OS Nº DAV0000001234",
         "<#nomeEmpresa>"},
        {"X", typeid(TGeradorEmailOrcamentoServicos), "<title>Orçamento de serviços</title>",
         "orçamento Nº DAV0000001234", "<#nomeEmpresa>"},
        {"C", typeid(TGeradorEmailPedidoCompra), "<title>Pedido de Compra</title>", "Pedido de Compra Nº DAV0000001234",
         "<#nomeEmpresa>"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        auto g = TGeradorEmailFactory::CriarGerador(c.tipo, Variaveis(kPedido));
        ASSERT_TRUE(g);
        // typeid applied to a reference to a polymorphic object gives its dynamic type, which is
        // the class the factory actually chose.
        const auto& gerador = *g;
        EXPECT_EQ(typeid(gerador), c.classe);
        g->SetPastaTemplate(pasta_.string());
        std::string html;
        g->GerarCorpo(html);
        EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
        for (const char* trecho : {"<html lang=\"pt\">", "<meta charset=\"UTF-8\">", "#F6F6F6", "max-width: 580px",
                                   "font-size: 14px", "sans-serif", "</html>"})
            EXPECT_NE(html.find(trecho), std::string::npos) << trecho;
        EXPECT_NE(html.find(c.titulo), std::string::npos);
        EXPECT_NE(html.find("<p>Prezado, JOÃO DA SILVA.</p>"), std::string::npos);
        if (c.numero)
            EXPECT_NE(html.find(c.numero), std::string::npos);
        else
            EXPECT_EQ(html.find("DAV0000001234"), std::string::npos);
        // The signature, in order: salesperson, phones, an empty paragraph, the company.
        const std::size_t at = html.find("Atenciosamente,");
        // Each search starts where the previous one matched, so finding all of them proves the
        // order. If one is missing, its npos makes the later searches fail too, and the combined
        // check below catches it.
        const std::size_t vend = html.find("<p>MARIA</p>", at);
        const std::size_t tel = html.find("<p>(11) 3333-4444</p>", vend);
        const std::size_t vazio = html.find("<p>&nbsp;</p>", tel);
        const std::size_t emp = html.find("<p>Loja De Tintas Do Bairro Ltda</p>", vazio);
        EXPECT_TRUE(at != std::string::npos && vend != std::string::npos && tel != std::string::npos &&
                    vazio != std::string::npos && emp != std::string::npos);
        // No tag opening may survive, which shows that the generator resolves all the tags used in
        // the built-in text.
        EXPECT_EQ(html.find("<#"), std::string::npos);
        // The built-in text itself names the company tag as the table writes it.
        const std::string modelo = c.classe == typeid(TGeradorEmailOrcamentoPedido)
                                       ? TGeradorEmailOrcamentoPedido::TemplatePadrao
                                       : TGeradorEmailDAV::TemplatePadrao;
        // The quote template spells the tag nomeempresa and the DAV template nomeEmpresa; both
        // were replaced above because tags ignore case.
        EXPECT_NE(modelo.find(c.empresa), std::string::npos);
    }
}

// Both refusals happen when the generator is created, not when the body is produced, so a caller
// never holds a generator without variables.
TEST_F(GeradorEmailTest, UnknownTypeAndMissingVariablesAreRefused) {
    // A try block is used instead of EXPECT_THROW because the message is checked as well. FAIL is
    // reached only if nothing was thrown.
    try {
        TGeradorEmailFactory::CriarGerador("Z", Variaveis({}));
        FAIL() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Tipo de pedido (Z) não suportado");
    }
    EXPECT_THROW(TGeradorEmailFactory::CriarGerador("", Variaveis({})), rtl::Exception);
    for (const char* tipo : {"V", "P", "O", "R", "X", "C"}) {
        SCOPED_TRACE(tipo);
        try {
            TGeradorEmailFactory::CriarGerador(tipo, nullptr);
            FAIL() << "no error";
        } catch (const core::EValidationError& e) {
            EXPECT_STREQ(e.what(),
                         "Nenhum parametro (Bundle) foi informado para formatação do email. Entre em contato "
                         "com a Ostravel");
        }
    }
}

// Attributes inside a tag are ignored, and an unknown or nameless tag yields nothing: the two
// after the third number leave only their separators, hence the "|||". A tag without its closing
// ">" is not a tag and stays in the text as written.
TEST_F(GeradorEmailTest, TagsIgnoreCaseAndUnknownOnesDisappear) {
    Template(TGeradorEmailDAV::ArquivoTemplate,
             "<p><#NUMEROPEDIDO>|<#numeropedido>|<#NumeroPedido formato=\"x\">|<#Qualquer>|<#>|</p>"
             "<#descricaotipopedido>;<#NOMEVENDEDOR>;<#LinkBrevantoAuto>; sem fim <#nomecliente");
    // The link is expected exactly as the class constant holds it, unlike variable values, which
    // are escaped.
    EXPECT_EQ(Corpo("V", kPedido),
              "<p>DAV0000001234|DAV0000001234|DAV0000001234|||</p>Documento Auxiliar de Venda;MARIA;" +
                  std::string(TCustomGeradorEmail::LinkBrevantoAuto) + "; sem fim <#nomecliente");
}

// Amounts arrive as text with a decimal comma and leave with a thousands point and two decimals:
// "1234,5" becomes "R$ 1.234,50" and "0,456" rounds to "R$ 0,46". Without variables the amounts
// are zero, the number is "Ped" with ten zeros, and the address keeps its punctuation with 0 as
// the house number.
TEST_F(GeradorEmailTest, EachTagWithItsDefaultsAndFormats) {
    struct Caso {
        const char* nome;
        const char* tag;
        std::map<std::string, std::string> valores;
        const char* esperado;
    };
    const Caso casos[] = {
        {"number of a pre-sale",
         "<#numeropedido>",
         {{"Pedido.DescrTipo", "PV"}, {"Pedido.Numero", "1234"}},
         "PV0000001234"},
        {"number without variables", "<#numeropedido>", {}, "Ped0000000000"},
        {"customer without variables", "<#nomecliente>", {}, ""},
        {"logo", "<#Logo>", {}, "<img src=\"logo.jpg\">"},
        {"net value", "<#VrLiquido>", {{"Pedido.VrLiquido", "1234,5"}}, "R$ 1.234,50"},
        {"ST value in another case", "<#vricmsst>", {{"Pedido.VrIcmsST", "0,456"}}, "R$ 0,46"},
        {"values without variables", "<#VrBruto><#VrDesconto><#VrIpi><#VrFrete>", {}, "R$ 0,00R$ 0,00R$ 0,00R$ 0,00"},
        {"delivery address",
         "<#EnderecoEntrega>",
         {{"EnderecoEntrega.Logradouro", "Rua A"},
          {"EnderecoEntrega.Numero", "10"},
          {"EnderecoEntrega.Bairro", "Centro"},
          {"EnderecoEntrega.Municipio", "Campinas"},
          {"EnderecoEntrega.UF", "SP"},
          {"EnderecoEntrega.CEP", "13010-000"}},
         "Rua A, 10<br>Centro<br>Campinas-SP<br>CEP: 13010-000"},
        {"delivery address without variables", "<#EnderecoEntrega>", {}, ", 0<br><br>-<br>CEP: "},
        {"company in proper case",
         "<#NomeEmpresa>",
         {{"Empresa.Fantasia", "LOJA DE TINTAS DO BAIRRO LTDA"}},
         "Loja De Tintas Do Bairro Ltda"},
        {"accented company",
         "<#nomeempresa>",
         {{"Empresa.Fantasia", "AÇOUGUE SÃO JOSÉ-CENTRO"}},
         "Açougue São José-Centro"},
        {"phones in proper case",
         "<#telefones>",
         {{"Empresa.Telefones", "FONE 3333 / ZAP 9999"}},
         "Fone 3333 / Zap 9999"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Tag rewrites the template file on each pass, so the rows do not affect one another.
        EXPECT_EQ(Tag(c.tag, c.valores), std::string("[") + c.esperado + "]");
    }
}

// The proper case as lower case of the whole text, decoded, with each word's
// first character upper-cased on its own.
std::string PrimeirasMaiusculasReferencia(std::string_view texto) {
    std::string saida;
    bool inicio = true;
    // The text is lowered as a whole and then walked by code point, so an accented letter of two
    // bytes counts as one character.
    for (const char32_t c : rtl::Utf8ToU32(rtl::AnsiLowerCase(texto))) {
        const std::string letra = rtl::U32ToUtf8(std::u32string(1, c));
        // inicio starts as true, which capitalises the first character of the text as well as
        // those that follow a separator.
        saida += inicio ? rtl::AnsiUpperCase(letra) : letra;
        // Only these four characters begin a new word: "x.y_z w" becomes "X.Y_Z W". After any
        // other character, such as "&" or "<", the next letter stays in lower case.
        inicio = c == U' ' || c == U'-' || c == U'.' || c == U'_';
    }
    return saida;
}

// The class function is compared with the plain reference above, so for malformed bytes the test
// asks for the same result and not for one particular output. In the list, the literal after \xC3
// is split because the A would otherwise be read as another hex digit, and the text with a NUL
// passes its length of 8 because construction from a plain C string would stop there.
TEST(GeradorEmailMaiusculas, ProperCaseOfEveryLatinLetterAndOfMalformedText) {
    std::vector<std::string> textos = {"",
                                       "LOJA DE TINTAS",
                                       "açougue são josé-centro",
                                       "x.y_z w",
                                       "ŠKODA ŒUVRE ŽITO ŸVES ÿves",
                                       "PREÇO € 10 – ÁGUA 日本 🙂 FIM",
                                       "A\xC3",
                                       "\xC3"
                                       "A B",
                                       "AB\xE0\xA0 CD",
                                       "\xED\xA0\x80 ED",
                                       "\xF4\x90\x80\x80 X",
                                       "\x80\xBF LOJA \xFF\xFE",
                                       "\xC0\xAF OVERLONG",
                                       std::string("NUL\0BYTE", 8)};
    // Every character up to U+017F, at the start of a word and inside one.
    for (char32_t c = 0x20; c <= 0x17F; ++c) {
        const std::string um = rtl::U32ToUtf8(std::u32string(1, c));
        // This places the character at the start of the text, directly after itself, and after
        // another letter. For "a" the text is "aa xa".
        textos.push_back(um + um + " x" + um);
    }
    for (const std::string& t : textos) {
        SCOPED_TRACE(t);
        EXPECT_EQ(TCustomGeradorEmail::PrimeirasMaiusculas(t), PrimeirasMaiusculasReferencia(t));
    }
}

// Escaping applies to the values put in, not to the template or to what the generator adds itself.
// That is why the <br> between address lines remains while a "<" in a street name becomes &lt;.
TEST_F(GeradorEmailTest, ValuesAreEscapedAndOnlyTheGeneratorsMarkupStays) {
    const std::map<std::string, std::string> v = {
        {"Pedido.NomeCliente", "<script>alert('x')</script> & \"Cia\""},
        {"Pedido.NomeVendedor", "Ana <b>"},
        {"Pedido.DescrComplTipo", "A&B"},
        {"Pedido.DescrTipo", "<i>"},
        {"Empresa.Fantasia", "M&M <LOJA>"},
        {"Empresa.Telefones", "\"1\""},
        {"EnderecoEntrega.Logradouro", "<Rua>"},
        {"EnderecoEntrega.Bairro", "B&B"},
        {"EnderecoEntrega.Municipio", "<M>"},
        {"EnderecoEntrega.CEP", "'1'"},
    };
    EXPECT_EQ(Tag("<#NomeCliente>", v), "[&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;Cia&quot;]");
    // In the company name, "&" and "<" do not start a word, so "M&M <LOJA>" is first cased to "M&m
    // <loja>". The type prefix "<i>" is escaped without a change of case and is followed by ten
    // zeros, as no number was given.
    EXPECT_EQ(Tag("<#NomeVendedor>|<#DescricaoTipoPedido>|<#NumeroPedido>|<#NomeEmpresa>|<#Telefones>", v),
              "[Ana &lt;b&gt;|A&amp;B|&lt;i&gt;0000000000|M&amp;m &lt;loja&gt;|&quot;1&quot;]");
    EXPECT_EQ(Tag("<#EnderecoEntrega>", v), "[&lt;Rua&gt;, 0<br>B&amp;B<br>&lt;M&gt;-<br>CEP: &#39;1&#39;]");
    // The built-in body: the template's markup stays, the name is text.
    std::filesystem::remove(pasta_ / TGeradorEmailDAV::ArquivoTemplate);
    // The file that Tag left behind was removed just above, so this body comes from the built-in
    // template.
    const std::string html = Corpo("V", v);
    EXPECT_NE(html.find("<p>Prezado, &lt;script&gt;"), std::string::npos);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
}

// Only the content decides the encoding, with no setting involved. Whichever way the file was
// read, the resulting body is UTF-8.
TEST_F(GeradorEmailTest, TemplateFileBesideTheProgramIsReadAsUtf8OrWindows1252) {
    // Without a file: the built-in template.
    EXPECT_NE(Corpo("V", kPedido).find("<html lang=\"pt\">"), std::string::npos);
    Template(TGeradorEmailDAV::ArquivoTemplate, "Ol\xC3\xA1 <#nomecliente>, pedido <#NumeroPedido>");
    EXPECT_EQ(Corpo("V", kPedido), "Olá JOÃO DA SILVA, pedido DAV0000001234");
    // The byte E1 followed by a space is not valid UTF-8, so the file is taken as Windows-1252,
    // where E1 is "á" and 80 is "€".
    Template(TGeradorEmailDAV::ArquivoTemplate, "Ol\xE1 <#nomecliente> \x80 5");
    EXPECT_EQ(Corpo("V", kPedido), "Olá JOÃO DA SILVA € 5");
    // Each type reads its own file.
    Template(TGeradorEmailPreVenda::ArquivoTemplate, "PV <#numeropedido>");
    EXPECT_EQ(Corpo("P", {{"Pedido.DescrTipo", "PV"}, {"Pedido.Numero", "7"}}), "PV PV0000000007");
    // Files for "V" and "P" now exist in the folder, yet the quote still uses its built-in text
    // because it looks for a file name of its own.
    EXPECT_NE(Corpo("O", kPedido).find("Orçamento de venda"), std::string::npos);
    // The names are written out here instead of taken from the class constants, so renaming a
    // constant makes the test fail. Existing template files are found by these names alone.
    const std::pair<const char*, const char*> arquivos[] = {{"O", "template_email_pedido_orcamento.html"},
                                                            {"R", "template_email_service_os.html"},
                                                            {"X", "template_email_service_orcamento.html"},
                                                            {"C", "template_email_pedido_compra.html"}};
    for (const auto& [tipo, nome] : arquivos) {
        SCOPED_TRACE(tipo);
        Template(nome, std::string("arquivo ") + tipo);
        EXPECT_EQ(Corpo(tipo, kPedido), std::string("arquivo ") + tipo);
    }
}

TEST_F(GeradorEmailTest, WithoutAFolderSetTheTemplateIsLookedForBesideTheProgram) {
    // The program name is global to the process, so it is saved here and put back before the
    // checks; otherwise later tests would look for templates in a folder that TearDown removes.
    const std::string programa = rtl::ProgramFileName();
    Template(TGeradorEmailDAV::ArquivoTemplate, "da pasta <#numeropedido>");
    rtl::SetProgramFileName((pasta_ / "roderad").string());
    // CorpoEmailPedido takes no folder argument, so the program's own folder is the only place it
    // can get this file from.
    const std::string daPasta = CorpoEmailPedido("V", Variaveis(kPedido));
    const std::string pastaGerador = TGeradorEmailFactory::CriarGerador("V", Variaveis(kPedido))->PastaTemplate();
    // Another program name, another folder: the built-in template again.
    rtl::SetProgramFileName((pasta_ / "outra" / "roderad").string());
    const std::string padrao = CorpoEmailPedido("V", Variaveis(kPedido));
    rtl::SetProgramFileName(programa);
    EXPECT_EQ(daPasta, "da pasta DAV0000001234");
    EXPECT_EQ(pastaGerador, pasta_.string() + "/");
    EXPECT_EQ(padrao.rfind("<!DOCTYPE html>", 0), 0u);
}

// The built-in template replaces a missing file only. A path that exists but cannot be read raises
// an error, so a template somebody installed is not silently passed over.
TEST_F(GeradorEmailTest, AnUnreadableTemplateFileIsAnErrorWithoutFallBack) {
    // A folder in the file's place exists and cannot be read as a file.
    std::filesystem::create_directories(pasta_ / TGeradorEmailDAV::ArquivoTemplate);
    EXPECT_THROW(Corpo("V", kPedido), rtl::EInOutError);
}

TEST_F(GeradorEmailTest, TheBodyFromTheVariablesOfTheDocumentOutput) {
    // The document output's operation: the variables as the order gives them.
    const std::string html = CorpoEmailPedido("P", Variaveis({{"Pedido.DescrTipo", "PV"},
                                                              {"Pedido.Numero", "1234"},
                                                              {"Pedido.NomeCliente", "ANA & FILHOS"},
                                                              {"Empresa.Fantasia", "LOJA"}}));
    // The prefix PV comes from the variables again, while the type "P" passed to the function
    // selects the generator.
    EXPECT_NE(html.find("pedido Nº PV0000001234"), std::string::npos);
    EXPECT_NE(html.find("Prezado, ANA &amp; FILHOS."), std::string::npos);
    // The errors of the factory pass through CorpoEmailPedido unchanged: an unknown type gives
    // rtl::Exception and missing variables give EValidationError.
    EXPECT_THROW(CorpoEmailPedido("Q", Variaveis({})), rtl::Exception);
    EXPECT_THROW(CorpoEmailPedido("P", nullptr), core::EValidationError);
    // The subject joins the company name and the document description with " - ". The name keeps
    // its capitals here, whereas the body would show "Loja".
    EXPECT_EQ(AssuntoEmailPedido(*Variaveis({{"Empresa.Fantasia", "LOJA"}, {"Pedido.DescrComplTipo", "Pré-venda"}})),
              "LOJA - Pré-venda");
    // With both variables missing the separator still remains, so the subject is not empty.
    EXPECT_EQ(AssuntoEmailPedido(*Variaveis({})), " - ");
}

}  // namespace
}  // namespace roderad
