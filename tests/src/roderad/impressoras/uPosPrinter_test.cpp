// The tag markup: tagged texts and the bytes each model makes of them.
#include "roderad/impressoras/uPosPrinter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "devices/OutputFile.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "roderad/impressoras/uPosPrinterModelos.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "support/roderad/PosPrinterTestSupport.h"

namespace {

using namespace roderad;
using roderad::test::H;
using roderad::test::Hex;
using roderad::test::TMemoryPrintingDevice;

// The values are the model indexes CriarPosPrinter takes, so their order cannot change freely. A
// plain enum is used because they are passed as int.
enum { DARUMA = 0, ELGIN = 1, BEMATECH = 2, NITERE = 3 };

// A printer of the model on a memory device, with its start-up bytes taken away.
struct Impressora {
    // Shared with the printer, so the test can read and clear the bytes the printer writes.
    std::shared_ptr<TMemoryPrintingDevice> dispositivo = std::make_shared<TMemoryPrintingDevice>();
    std::shared_ptr<IPosPrinter> impressora;
    std::string inicio;
    // The device is opened first because creating the printer already writes its start-up bytes.
    // Those are kept in inicio and then cleared, so later comparisons see the text's own bytes.
    explicit Impressora(int modelo) {
        dispositivo->Open();
        impressora = CriarPosPrinter(modelo, dispositivo);
        inicio = dispositivo->bytes;
        dispositivo->bytes.clear();
    }
    // Returns what this text alone produced, since earlier bytes are cleared first. The printer
    // itself is not reset, so a code table chosen in one call still holds in the next. When the
    // text raises, dispositivo->bytes shows what had been sent until then.
    std::string Imprimir(const std::string& texto) {
        dispositivo->bytes.clear();
        impressora->ImprimirTexto(texto);
        return dispositivo->bytes;
    }
};

struct Caso {
    const char* nome;
    int modelo;
    std::string texto;
    std::string esperado;
};

// The settings sent before a barcode without attributes: height 50 (32 in hexadecimal), module
// width 2, then the font and the position of the readable text. The cases with attributes change
// exactly these bytes: h=70 gives 1D 68 46 and mw=3 gives 1D 77 03.
const std::string kBarrasPadrao = H("1D 68 32 1D 77 02 1D 66 01 1D 48 30");

TEST(PosPrinterTags, TaggedTextGivesTheModelsBytes) {
    // A QR code is a chain of commands: model, module size, error level, store the data, print,
    // then a form feed. The store command's length counts three bytes besides the data, so the two
    // UTF-8 bytes of é give 05 00.
    const std::string qrE = H("1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 30") +
                            H("1D 28 6B 05 00 31 50 30 C3 A9 1D 28 6B 03 00 31 51 30 0C");
    // Markup that is not recognised prints as its own text, and some recognised tags produce
    // nothing. Lengths count the code-set prefix: "{A" plus the 13 characters of DAV0000001234 is
    // 15, or 0F, and 1234 in set C is "{C", 0C, 22, which is 4. A line spacing of 280 keeps its
    // low byte, 280 - 256 = 24, or 18 in hexadecimal.
    const Caso casos[] = {
        {"unknown tag prints as text", ELGIN, "<x>", "<x>"},
        {"simple tags are case-sensitive", ELGIN, "<AC><ac>", "<AC>" + H("1B 61 31")},
        {"bold", ELGIN, "<n>Oi</n>", H("1B 45 31") + "Oi" + H("1B 45 30")},
        {"italic and expanded removed on the base set", ELGIN, "<i>a</i><e>b</e>", "ab"},
        {"every base simple tag", ELGIN, "<ae><ad><bp><gui><fa><fb><u></u><c></c><s></s><nul><rs>",
         H("1B 61 30 1B 61 32 07 1D 56 31 1B 4D 30 1B 4D 31 1B 2D 31 1B 2D 30 1B 0F 12 1B 47 31 1B 47 30 00 1B 40")},
        {"closing bmp is removed", ELGIN, "a</bmp>b", "ab"},
        {"closing tag that is no simple tag", ELGIN, "</ac></x>", "</ac></x>"},
        {"lone closing of a paired element", ELGIN, "</code128>", "</code128>"},
        {"text in Windows-1252", ELGIN, "ação €", H("61 E7 E3 6F 20 80")},
        {"character without a Windows-1252 byte", ELGIN, "漢<n>", "?" + H("1B 45 31")},
        {"a tag does not span lines", ELGIN, "<n\r\n>", "<n\r\n>"},
        {"a second < starts the tag", ELGIN, "<<n>", "<" + H("1B 45 31")},
        {"plain set and bmp tags print as text", ELGIN, "<set><bmp>", "<set><bmp>"},
        {"code-set C packing", ELGIN, "<code128>1234</code128>", kBarrasPadrao + H("1D 6B 49 04 7B 43 0C 22")},
        {"document barcode", ELGIN, "<ac><code128 cs=\"A\" h=70>DAV0000001234</code128>",
         H("1B 61 31 1D 68 46 1D 77 02 1D 66 01 1D 48 30 1D 6B 49 0F") + "{ADAV0000001234"},
        {"barcode attributes", ELGIN, "<code128 charset=\"B\" height=80 mw=3 tp=\"AB\" ff=\"A\">x-1</code128>",
         H("1D 68 50 1D 77 03 1D 66 00 1D 48 33 1D 6B 49 05") + "{Bx-1"},
        {"hyphen not admitted in a paired element's value", ELGIN, "<code128 cs=\"A-B\">1</code128>",
         "<code128 cs=\"A-B\">1</code128>"},
        {"paired element without its closing tag", ELGIN, "<code128>12", "<code128>12"},
        {"paired element across lines", ELGIN, "<qrcode>a\nb</qrcode>", "<qrcode>a\nb</qrcode>"},
        {"EAN13", ELGIN, "<EAN13>7891234567895</EAN13>", kBarrasPadrao + H("1D 6B 43 0D") + "7891234567895"},
        {"code39 takes the function-B byte", ELGIN, "<code39>AB-1</code39>", kBarrasPadrao + H("1D 6B 45 04") + "AB-1"},
        {"line spacing", ELGIN, "<set ls=24>", H("1B 33 18")},
        {"line spacing keeps the low byte", ELGIN, "<set line_spacing=280>", H("1B 33 18")},
        {"guillotine attribute is removed", ELGIN, "a<set gui=\"f\">b", "ab"},
        {"set with an unknown attribute", ELGIN, "<set xx=1>", "<set xx=1>"},
        {"left margin is not admitted", ELGIN, "<set lm=5>", "<set lm=5>"},
        {"print-area width is not admitted", ELGIN, "<set paw=5>", "<set paw=5>"},
        {"admission is a substring test", ELGIN, "<set s=1>", ""},
        {"code table by name", ELGIN, "<set cp=\"tcvn-3\">", H("1D F9 07 1E")},
        {"code table names are case-sensitive", ELGIN, "<set cp=\"PC850\">", H("1D F9 07 00")},
        {"spacing and code table together", ELGIN, "<set ls=30 code_page=\"wpc1252\">", H("1B 33 1E 1D F9 07 10")},
        {"stored picture", ELGIN, "<bmp i=3 x=2>", H("1D 28 4C 06 00 30 45 30 33 02 01")},
        {"stored picture with unknown attribute", ELGIN, "<bmp z=1>", "<bmp z=1>"},
        {"qrcode content in UTF-8", ELGIN, "<qrcode>é</qrcode>", qrE},
        {"qrcode content is not scanned", ELGIN, "<qrcode><n></qrcode>",
         H("1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 30 1D 28 6B 06 00 31 50 30") +
             "<n>" + H("1D 28 6B 03 00 31 51 30 0C")},
        {"qrcode attributes", ELGIN, "<qrcode m=1 ms=6 ecl=3>A</qrcode>",
         H("1D 28 6B 04 00 31 41 31 00 1D 28 6B 03 00 31 43 06 1D 28 6B 03 00 31 45 33 1D 28 6B 04 00 31 50 30") + "A" +
             H("1D 28 6B 03 00 31 51 30 0C")},
        {"picture element with attributes", ELGIN, "<im x=1>a.bmp</im>", "<im x=1>a.bmp</im>"},

        {"DARUMA centre", DARUMA, "<ac>", H("1B 6A 31")},
        {"DARUMA styles", DARUMA, "<n>a</n><i>b</i><e>c</e><fa><fb><gui>",
         H("1B 45") + "a" + H("1B 46 1B 34 31") + "b" + H("1B 34 30 1B 57 31") + "c" +
             H("1B 57 30 1B 21 01 1B 21 00 1B 6D")},
        {"DARUMA QR", DARUMA, "<qrcode ms=5 ecl=2>abc</qrcode>", H("1B 81 05 00 05") + "Qabc"},
        {"DARUMA QR level L", DARUMA, "<qrcode>é</qrcode>", H("1B 81 04 00 04 30 C3 A9")},

        {"BEMATECH styles", BEMATECH, "<n>a</n><i></i><s></s><u></u><c></c><fa><fb><gui>",
         H("1B 45") + "a" + H("1B 46 1B 34 1B 35 1B 2D 01 1B 2D 00 1B 0F 1B 48 1B 4D 00 1B 4D 01 1B 77")},
        {"BEMATECH expanded ends with 14", BEMATECH, "<e>x</e>", H("1B 0E") + "x" + H("14")},
        {"BEMATECH code128 loses {C", BEMATECH, "<code128>1234</code128>",
         H("1D 68 32 1D 77 02 1D 48 00 1D 66 01 1D 6B 84 00 00 1D 48 00 1D 6B 49 04") + "1234" + H("00")},
        {"BEMATECH EAN13 in the NUL-terminated form", BEMATECH, "<EAN13 tp=\"B\">789123456789</EAN13>",
         H("1D 68 32 1D 77 02 1D 48 02 1D 66 01 1D 6B 84 00 00 1D 48 02 1D 6B 02") + "789123456789" + H("00")},
        {"BEMATECH code39 wrapped in asterisks", BEMATECH, "<code39>AB</code39>",
         H("1D 68 32 1D 77 02 1D 48 00 1D 66 01 1D 6B 84 00 00 1D 48 00 1D 6B 45 04") + "*AB*" + H("00")},
        {"BEMATECH code tables", BEMATECH, "<set cp=\"utf-8\"><set cp=\"pc864\"><set cp=\"wpc1252\">",
         H("1D F9 07 08 1D F9 07 16 1D F9 07 00")},
        {"BEMATECH QR of 26 bytes at level L takes version 2", BEMATECH, "<qrcode>ABCDEFGHIJKLMNOPQRSTUVWXYZ</qrcode>",
         H("1D 6B 51 00 08 02 01 1A 00") + "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"BEMATECH QR of 25 bytes at level L takes version 1", BEMATECH,
         "<qrcode ecl=0 ms=3>ABCDEFGHIJKLMNOPQRSTUVWXY</qrcode>",
         H("1D 6B 51 00 06 01 01 19 00") + "ABCDEFGHIJKLMNOPQRSTUVWXY"},
        {"BEMATECH QR of 11 bytes at level H takes version 2", BEMATECH, "<qrcode ecl=3>ABCDEFGHIJK</qrcode>",
         H("1D 6B 51 03 08 02 01 0B 00") + "ABCDEFGHIJK"},

        {"NITERE code table", NITERE, "<set cp=\"wpc1252\"><set cp=\"pc850\">", H("1B 74 10 1B 74 02")},
        {"NITERE QR module size at least 2", NITERE, "<qrcode ms=1>ab</qrcode>",
         H("1D 28 6B 03 00 31 41 00 1D 28 6B 03 00 31 42 02 1D 28 6B 03 00 31 43 00 1D 28 6B 03 00 31 45 01") +
             H("1D 28 6B 05 00 31 50 31") + "ab" + H("1D 28 6B 03 00 31 51 31")},
        {"NITERE QR model 1 and level", NITERE, "<qrcode m=1 ms=5 ecl=2>a</qrcode>",
         H("1D 28 6B 03 00 31 41 01 1D 28 6B 03 00 31 42 05 1D 28 6B 03 00 31 43 00 1D 28 6B 03 00 31 45 03") +
             H("1D 28 6B 04 00 31 50 31") + "a" + H("1D 28 6B 03 00 31 51 31")},
        {"NITERE simple tags are the base set", NITERE, "<ac><n></n><e>", H("1B 61 31 1B 45 31 1B 45 30")},
    };
    // Each case gets a printer of its own, because a code table or style chosen by one case would
    // otherwise carry over to the next.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Impressora p(c.modelo);
        std::string obtido;
        // An unexpected exception ends the test here, since there would be no bytes to compare.
        ASSERT_NO_THROW(obtido = p.Imprimir(c.texto));
        EXPECT_EQ(Hex(obtido), Hex(c.esperado));
    }
}

// The start-up bytes are what the constructor of Impressora set aside. BEMATECH sends one more
// command before the common reset.
TEST(PosPrinterTags, EveryModelStartsWithItsReset) {
    EXPECT_EQ(Hex(Impressora(DARUMA).inicio), Hex(H("1B 40")));
    EXPECT_EQ(Hex(Impressora(ELGIN).inicio), Hex(H("1B 40")));
    EXPECT_EQ(Hex(Impressora(BEMATECH).inicio), Hex(H("1D F9 20 00 1B 40")));
    EXPECT_EQ(Hex(Impressora(NITERE).inicio), Hex(H("1B 40")));
}

struct CasoErro {
    const char* nome;
    int modelo;
    std::string texto;
    std::string mensagem;
};

TEST(PosPrinterTags, MarkupErrorsRaiseBeforeAnyByteIsSent) {
    // Some limits are met by one: 254 characters plus the two of "{A" make 256, over the 255 that
    // a one-byte length can hold, and 4297 characters are one more than the largest QR version
    // takes at level L. The code set C error names the pair that failed, a4, and not the whole
    // content.
    const CasoErro casos[] = {
        {"EAN13 with 11 digits", ELGIN, "ok<EAN13>12345678901</EAN13>",
         "Conteúdo inválido para geração do código de barras"},
        {"UPCA with a letter", ELGIN, "<UPCA>1234567890A</UPCA>", "Conteúdo inválido para geração do código de barras"},
        {"code39 lower case", BEMATECH, "<code39>ab</code39>", "Conteúdo inválido para geração do código de barras"},
        {"code128 beyond 7-bit", ELGIN, "<code128 cs=\"B\">é</code128>",
         "Conteúdo inválido para geração do código de barras"},
        {"code93 tag has no content", ELGIN, "<code93 h=40>", "Conteúdo inválido para geração do código de barras"},
        {"barcode name that is no type", ELGIN, "<de3 h=1>", "Tipo de código de barras inválido"},
        {"barcode content over 255 bytes", ELGIN, "<code128 cs=\"A\">" + std::string(254, 'X') + "</code128>",
         "Conteúdo inválido para geração do código de barras"},
        {"bad code-set C pair", ELGIN, "<code128>12a4</code128>", "'a4' is not a valid integer value"},
        {"QR beyond the largest version", BEMATECH, "<qrcode>" + std::string(4297, 'A') + "</qrcode>",
         "A quantidade de caracteres é maior que a capacidade do QRCode"},
    };
    for (const CasoErro& c : casos) {
        SCOPED_TRACE(c.nome);
        Impressora p(c.modelo);
        try {
            // A valid text goes first, so the error is met by a printer already in use, and its
            // bytes are cleared before the text under test.
            p.impressora->ImprimirTexto("antes");
            p.dispositivo->bytes.clear();
            p.impressora->ImprimirTexto(c.texto);
            ADD_FAILURE() << "no error";
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.mensagem);
        }
        // The first case has a valid "ok" before the bad barcode, so an empty device shows that
        // conversion finishes before anything is sent.
        EXPECT_EQ(p.dispositivo->bytes, "");
    }
}

TEST(PosPrinterTags, QRLevelsOutsideTheTablesAreRefused) {
    // These models look the level up in a table, so 4, one past level 3, has to be refused before
    // it is used as an index.
    for (int modelo : {DARUMA, BEMATECH}) {
        SCOPED_TRACE(modelo);
        Impressora p(modelo);
        EXPECT_THROW(p.Imprimir("<qrcode ecl=4>a</qrcode>"), core::EArgumentoInvalido);
    }
}

TEST(PosPrinterTags, BematechQRLengthIsSplitAt256) {
    Impressora p(BEMATECH);
    const std::string dados(300, 'A');
    // The length goes low byte first: 2C is 44 and 01 counts 256, together 300. The byte 09 is the
    // chosen version.
    const std::string b = p.Imprimir("<qrcode>" + dados + "</qrcode>");
    // 300 = 1 * 256 + 44; level L holds 300 characters from version 7 (224) on: 8 (279) is too small, 9 (335).
    EXPECT_EQ(Hex(b.substr(0, 9)), Hex(H("1D 6B 51 00 08 09 01 2C 01")));
    // The header takes nine bytes, and the data follows unchanged.
    EXPECT_EQ(b.substr(9), dados);
}

// Code set C holds pairs of digits; the last digit of an odd count goes in
// code set B, so the printed number is the number given.
TEST(PosPrinterTags, CodeSetCPrintsTheDigitsGiven) {
    // "12345" becomes "{C", then the pairs 12 and 34 as the bytes 0C and 22, then "{B" and the
    // character 5. A single digit still opens with "{C" although no pair follows. Leading zeros
    // count: "0000000" is three zero pairs and a final 0.
    const struct {
        const char* digitos;
        const char* dados;
    } casos[] = {
        {"1", "7B 43 7B 42 31"},
        {"12", "7B 43 0C"},
        {"123", "7B 43 0C 7B 42 33"},
        {"1234", "7B 43 0C 22"},
        {"12345", "7B 43 0C 22 7B 42 35"},
        {"0000000", "7B 43 00 00 00 7B 42 30"},
        {"99", "7B 43 63"},
        {"0102030405060708091", "7B 43 01 02 03 04 05 06 07 08 09 7B 42 31"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitos);
        Impressora p(ELGIN);
        const std::string dados = H(c.dados);
        std::string esperado = kBarrasPadrao + H("1D 6B 49");
        // The length byte covers the code-set prefixes as well as the digits, so "12345" counts 7.
        // The longest case here has 14 bytes and fits one byte easily.
        esperado += static_cast<char>(dados.size());
        esperado += dados;
        EXPECT_EQ(Hex(p.Imprimir(std::string("<code128>") + c.digitos + "</code128>")), Hex(esperado));
        // The explicit code set C gives the same bytes.
        EXPECT_EQ(Hex(p.Imprimir(std::string("<code128 cs=\"C\">") + c.digitos + "</code128>")), Hex(esperado));
    }
    // Each error names the piece that was being converted: the odd last character, or a pair. A
    // sign or a space is refused even where a lenient integer reader would accept it, as in "-1"
    // and "1 ".
    const struct {
        const char* conteudo;
        const char* mensagem;
    } erros[] = {{"1234a", "'a' is not a valid integer value"},
                 {"-1", "'-1' is not a valid integer value"},
                 {"1 2", "'1 ' is not a valid integer value"}};
    for (const auto& e : erros) {
        SCOPED_TRACE(e.conteudo);
        Impressora p(ELGIN);
        try {
            p.Imprimir(std::string("<code128>") + e.conteudo + "</code128>");
            ADD_FAILURE() << "sem erro";
        } catch (const rtl::Exception& x) {
            EXPECT_STREQ(x.what(), e.mensagem);
        }
        // Imprimir cleared the device before converting, so anything found here would have come
        // from the refused text.
        EXPECT_EQ(p.dispositivo->bytes, "");
    }
}

// Text after a code-table tag goes out in the table the printer was told to
// use, on every model; the reset brings back Windows-1252.
TEST(PosPrinterTags, TextFollowsTheCodeTableTheMarkupSelected) {
    // The selecting command and the conversion of the following text must agree. In pc860 ç is 87
    // and ã is 84, while in Windows-1252 ç is E7. A character the current table lacks becomes 3F,
    // the question mark, as ã does in table 0. The table number depends on the model: wpc1252 is
    // 16 on ELGIN, and BEMATECH falls back to 0.
    const Caso casos[] = {
        {"pc860", ELGIN, "<set cp=\"pc860\">ação", H("1D F9 07 03 61 87 84 6F")},
        {"text before the tag stays in Windows-1252", ELGIN, "ç<set cp=\"pc850\">çã", H("E7 1D F9 07 02 87 C6")},
        {"the long attribute name", ELGIN, "<set code_page=\"pc858\">€", H("1D F9 07 13 D5")},
        {"an unknown name selects table 0 (pc437)", ELGIN, "<set cp=\"PC850\">çã", H("1D F9 07 00 87 3F")},
        {"a table without a mapping here takes ASCII only", ELGIN, "<set cp=\"tcvn-3\">aç", H("1D F9 07 1E 61 3F")},
        {"wpc1252 again", ELGIN, "<set cp=\"pc860\">ç<set cp=\"wpc1252\">ç", H("1D F9 07 03 87 1D F9 07 10 E7")},
        {"the reset", ELGIN, "<set cp=\"pc860\"><rs>ç", H("1D F9 07 03 1B 40 E7")},
        {"a set tag without a table keeps the table", ELGIN, "<set cp=\"pc860\"><set ls=24>ç",
         H("1D F9 07 03 1B 33 18 87")},
        {"commands are not translated", ELGIN, "<set cp=\"pc860\"><n>é</n>", H("1D F9 07 03 1B 45 31 82 1B 45 30")},
        {"DARUMA", DARUMA, "<set cp=\"pc860\">ç", H("1D F9 07 03 87")},
        {"NITERE", NITERE, "<set cp=\"pc850\">õ", H("1B 74 02 E4")},
        {"BEMATECH UTF-8", BEMATECH, "<set cp=\"utf-8\">ç", H("1D F9 07 08 C3 A7")},
        {"BEMATECH pc860", BEMATECH, "<set cp=\"pc860\">ç", H("1D F9 07 03 87")},
        {"BEMATECH has no wpc1252: table 0", BEMATECH, "<set cp=\"wpc1252\">ç", H("1D F9 07 00 87")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Impressora p(c.modelo);
        std::string obtido;
        ASSERT_NO_THROW(obtido = p.Imprimir(c.texto));
        EXPECT_EQ(Hex(obtido), Hex(c.esperado));
    }
    // The table holds from one text to the next of the same job.
    Impressora p(ELGIN);
    // Here one printer takes several texts, so the second call depends on the table chosen by the
    // first.
    p.Imprimir("<set cp=\"pc860\">");
    EXPECT_EQ(Hex(p.Imprimir("ç")), Hex(H("87")));
    // 16 is the number of wpc1252 on this model. The step operation changes the conversion of
    // later text too, not just the printer's table.
    p.impressora->DefinirPaginaCodigo(16);
    EXPECT_EQ(Hex(p.Imprimir("ç")), Hex(H("E7")));
}

// The text between two tags, whatever it holds (accents, characters of three
// and four bytes, malformed bytes beside ASCII, the literal "<"), comes out as
// the table's conversion of the whole text.
TEST(PosPrinterTags, TextBetweenTagsIsTheTablesConversionOfTheWholeText) {
    // The sign that TextoLiteral puts in place of each "<" in data; the converter turns it back
    // into "<" without reading a tag.
    const std::string literal(kMenorLiteral);
    // The split literals are needed: a hexadecimal escape takes every hexadecimal digit after it,
    // so "\xC3b" would be read as one longer escape. The texts hold characters cut short, a
    // surrogate, an overlong form and stray bytes. In the fourth one C3 and A7 would form ç if
    // they met, but the literal sign stands between them and must keep them apart.
    const std::string textos[] = {
        "PASTILHA CERÂMICA  Acréscimo: 0,00",
        "ação€–日本🙂 fim",
        "a\xC3"
        "b \xE2\x82 c \xE0\xA0"
        "d \xF0\x9F\x99 e \xED\xA0\x80 f \xC0\xAF g \x80\xFF",
        "\xC3" + literal + "\xA7 " + literal + literal + "x" + literal + "\xE2\x82",
        "só ASCII 0123456789 abcdefghijklmnopqrstuvwxyz",
        "é",
        "\xC3",
    };
    // Each name in the markup is paired with the conversion it must lead to. tcvn-3 has no mapping
    // here, so plain ASCII is expected for it.
    const struct {
        const char* nome;
        rtl::CodePage tabela;
    } tabelas[] = {{"wpc1252", rtl::CodePage::Cp1252},      {"pc860", rtl::CodePage::Cp860},
                   {"pc437", rtl::CodePage::Cp437},         {"katakana", rtl::CodePage::Katakana},
                   {"iso8859-7", rtl::CodePage::Iso8859_7}, {"tcvn-3", rtl::CodePage::Ascii}};
    for (const auto& t : tabelas) {
        for (const std::string& texto : textos) {
            SCOPED_TRACE(std::string(t.nome) + ": " + texto);
            Impressora p(ELGIN);
            p.Imprimir(std::string("<set cp=\"") + t.nome + "\">");
            // The expected bytes are built without the printer: each literal sign becomes "<",
            // then the whole text is converted in one call.
            std::string semLiteral = texto;
            // The replacement is one byte long, so stepping i by one moves past it and the search
            // goes on with the rest of the text.
            for (std::size_t i = 0; (i = semLiteral.find(literal, i)) != std::string::npos; ++i)
                semLiteral.replace(i, literal.size(), "<");
            const std::string esperado = rtl::Utf8ToCodePage(semLiteral, t.tabela);
            // The text is printed twice around a bold tag, which covers both a run that ends at a
            // tag and a run that ends with the text.
            EXPECT_EQ(Hex(p.Imprimir(texto + "<n>" + texto)), Hex(esperado + H("1B 45 31") + esperado));
        }
    }
    // UTF-8 (BEMATECH): text that is not UTF-8 throughout is read as Windows-1252 as a whole.
    for (const std::string& texto : textos) {
        SCOPED_TRACE("utf-8: " + texto);
        Impressora p(BEMATECH);
        p.Imprimir("<set cp=\"utf-8\">");
        std::string semLiteral = texto;
        for (std::size_t i = 0; (i = semLiteral.find(literal, i)) != std::string::npos; ++i)
            semLiteral.replace(i, literal.size(), "<");
        // The text holds no tag, so it is converted as one run. That matters here because one
        // malformed byte changes how all of it is read.
        EXPECT_EQ(Hex(p.Imprimir(texto)), Hex(rtl::Utf8ToCodePage(semLiteral, rtl::CodePage::Utf8)));
    }
}

// Data is text, never markup: a field put into the markup through
// TextoLiteral prints as its own text, whatever tags it holds.
TEST(PosPrinterTags, LiteralDataNeverBecomesCommands) {
    // The picture really exists and can be read. If the <im> element inside the data were obeyed,
    // its raster bytes would appear in the output instead of the tag's text.
    QTemporaryDir dir;
    QImage figura(8, 8, QImage::Format_RGB32);
    figura.fill(Qt::black);
    const std::string bmp = dir.filePath("f.bmp").toStdString();
    ASSERT_TRUE(figura.save(QString::fromStdString(bmp), "BMP"));
    // Besides the tags, control characters cannot get through as commands: ESC and GS come out as
    // question marks, while line ends and tabs are kept. In the last case the data already holds
    // the literal sign, which prints as "<" and still opens no tag.
    const struct {
        std::string dado;
        std::string impresso;
    } casos[] = {
        {"<gui>", "<gui>"},
        {"<cut>", "<cut>"},
        {"<n>NEGRITO</n>", "<n>NEGRITO</n>"},
        {"<b>", "<b>"},
        {"<", "<"},
        {"JOSE <", "JOSE <"},
        {"<<<n>", "<<<n>"},
        {"<im>" + bmp + "</im>", "<im>" + bmp + "</im>"},
        {"<qrcode>x</qrcode>", "<qrcode>x</qrcode>"},
        {"<code128>123</code128>", "<code128>123</code128>"},
        {"<set cp=\"pc860\">ç", "<set cp=\"pc860\">\xE7"},
        {"<rs><bp><nul>", "<rs><bp><nul>"},
        {"</n></c>", "</n></c>"},
        {"A\x1B"
         "iB\x1D"
         "V1",
         "A?iB?V1"},
        {"LINHA 1\r\nLINHA 2\tX", "LINHA 1\r\nLINHA 2\tX"},
        {"AÇÃO", "A\xC7\xC3O"},
        {std::string(kMenorLiteral) + "n>", "<n>"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dado);
        Impressora p(ELGIN);
        // The data sits between real bold tags, so the test also shows that the markup around it
        // keeps working.
        const std::string obtido = p.Imprimir("<n>" + TextoLiteral(c.dado) + "</n>");
        EXPECT_EQ(Hex(obtido), Hex(H("1B 45 31") + c.impresso + H("1B 45 30")));
        // The printer's code table did not change either.
        EXPECT_EQ(Hex(p.Imprimir("ç")), Hex(H("E7")));
    }
    // One character for each "<", so widths and cuts count as before.
    EXPECT_EQ(rtl::Utf8Length(TextoLiteral("<a<")), 3u);
    // Padding may come before or after the replacement: "<n>" has three characters either way and
    // receives two spaces.
    EXPECT_EQ(rtl::Utf8PadRight(TextoLiteral("<n>"), 5), TextoLiteral("<n>  "));
    // In a QR code the literal sign is the "<" it stands for.
    Impressora p(ELGIN);
    // The commands around the content are checked elsewhere, so finding the text somewhere in the
    // bytes is enough.
    EXPECT_NE(p.Imprimir("<qrcode>" + TextoLiteral("a<b") + "</qrcode>").find("a<b"), std::string::npos);
}

// The converter reads each character a bounded number of times: long runs of
// "<" and of unclosed elements come out as their text.
TEST(PosPrinterTags, LongRunsOfOpeningsAreReadOnce) {
    // Large enough for a rescan from each opening to show: a quadratic reader would take about 160
    // billion steps over 400,000 characters. No time is measured; such a reader would simply keep
    // the test running. The divisors 8, 4 and 9 are the lengths of the repeated tags, so each text
    // stays near n characters.
    const std::size_t n = 400000;
    auto repetir = [](const std::string& s, std::size_t vezes) {
        std::string r;
        r.reserve(s.size() * vezes);
        for (std::size_t i = 0; i < vezes; ++i) r += s;
        return r;
    };
    const std::string negrito = H("1B 45 31");
    const struct {
        const char* nome;
        std::string texto;
        std::string esperado;
    } casos[] = {
        {"a run of <", std::string(n, '<'), std::string(n, '<')},
        {"a run of < ending in a tag", std::string(n, '<') + "n>", std::string(n - 1, '<') + negrito},
        {"a run of < before a tag on the next line", std::string(n, '<') + "\n<n>",
         std::string(n, '<') + "\n" + negrito},
        {"unclosed qrcode elements", repetir("<qrcode>", n / 8), repetir("<qrcode>", n / 8)},
        {"qrcode elements closed on the next line", repetir("<qrcode>", n / 8) + "\n</qrcode>",
         repetir("<qrcode>", n / 8) + "\n</qrcode>"},
        {"tags that are not commands", repetir("<xx>", n / 4), repetir("<xx>", n / 4)},
        {"unclosed barcodes before a command", repetir("<code128>", n / 9) + "<n>",
         repetir("<code128>", n / 9) + negrito},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Impressora p(ELGIN);
        const std::string obtido = p.Imprimir(c.texto);
        // Size and equality are checked separately with a plain comparison, because EXPECT_EQ on
        // the texts would print hundreds of thousands of characters on a failure.
        EXPECT_EQ(obtido.size(), c.esperado.size());
        EXPECT_TRUE(obtido == c.esperado);
    }
}

class PosPrinterImagem : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Writes the picture into the fixture's folder and returns its full path. The format argument
    // decides what is written, not the ending of the name.
    std::string Salvar(const QImage& img, const char* nome, const char* formato = "BMP") {
        const QString caminho = dir.filePath(nome);
        EXPECT_TRUE(img.save(caminho, formato));
        return caminho.toStdString();
    }
};

TEST_F(PosPrinterImagem, RasterBandsOf24RowsWithTheLuminanceThreshold) {
    // 25 rows need two bands of 24, the second holding a single row of the picture. The two greys,
    // 126 and 128, lie on either side of the black and white limit, and the pure red and green
    // show that the colours are weighted and not averaged.
    QImage img(4, 25, QImage::Format_RGB888);
    img.fill(Qt::white);
    img.setPixelColor(0, 0, QColor(0, 0, 0));         // black
    img.setPixelColor(1, 7, QColor(255, 0, 0));       // luminance 76: black
    img.setPixelColor(2, 8, QColor(0, 255, 0));       // luminance 150: white
    img.setPixelColor(2, 23, QColor(126, 126, 126));  // 126: black
    img.setPixelColor(3, 0, QColor(128, 128, 128));   // 128: white
    img.setPixelColor(3, 24, QColor(0, 0, 0));        // second band, first row
    const std::string arquivo = Salvar(img, "a.bmp");
    Impressora p(ELGIN);
    const std::string b = p.Imprimir("<im>" + arquivo + "</im>");
    // Each band gives its width, 04 00 for four columns, then three bytes per column with the top
    // row in the highest bit. Row 0 of column 0 is 80 00 00, row 7 of column 1 is 01 00 00 and row
    // 23 of column 2 is 00 00 01. Row 24 starts the second band, so it is again an 80. The line
    // spacing is set to 24 before the bands and to 30 after them.
    const std::string esperado = H("1B 33 18") + H("1B 2A 21 04 00") + H("80 00 00 01 00 00 00 00 01 00 00 00") +
                                 "\r\n" + H("1B 2A 21 04 00") + H("00 00 00 00 00 00 00 00 00 80 00 00") + "\r\n" +
                                 H("1B 33 1E");
    EXPECT_EQ(Hex(b), Hex(esperado));
}

TEST_F(PosPrinterImagem, UnreadablePicturesRaiseBeforeAnyByte) {
    Impressora p(ELGIN);
    EXPECT_THROW(p.Imprimir("x<im>" + dir.filePath("nao-existe.bmp").toStdString() + "</im>"), devices::EFOpenError);
    QImage img(2, 2, QImage::Format_RGB888);
    img.fill(Qt::black);
    // The file is a valid picture, so it is the format that is refused, and with another exception
    // than the one for a file that cannot be opened.
    const std::string png = Salvar(img, "a.png", "PNG");
    EXPECT_THROW(p.Imprimir("x<im>" + png + "</im>"), EInvalidGraphic);
    // The "x" before the picture was not sent either, since the picture is read during conversion.
    EXPECT_EQ(p.dispositivo->bytes, "");
}

TEST(PosPrinterInterface, StepOperationsSendTheLanguagesTags) {
    Impressora p(ELGIN);
    auto& i = *p.impressora;
    // Runs one operation and returns its bytes alone. The printer is shared by the steps, so a
    // setting made in one is still in force in the next.
    auto enviar = [&](auto&& f) {
        p.dispositivo->bytes.clear();
        f();
        return Hex(p.dispositivo->bytes);
    };
    EXPECT_EQ(enviar([&] { i.Alinhar(1); }), Hex(H("1B 61 31")));
    // A value that is no alignment sends nothing and raises nothing.
    EXPECT_EQ(enviar([&] { i.Alinhar(7); }), "");
    // The whole set of styles is sent, not just what was asked for: underline and bold go on, and
    // the remaining style is switched off with 1B 47 30, so no earlier style stays active.
    EXPECT_EQ(enviar([&] { i.DefinirEstilo(EstiloNegrito | EstiloSublinhado); }), Hex(H("1B 2D 31 1B 45 31 1B 47 30")));
    EXPECT_EQ(enviar([&] { i.DefinirFonte(1); }), Hex(H("1B 4D 31")));
    EXPECT_EQ(enviar([&] { i.DefinirEspacamento(24); }), Hex(H("1B 33 18")));
    EXPECT_EQ(enviar([&] { i.DefinirPaginaCodigo(16); }), Hex(H("1D F9 07 10")));
    EXPECT_EQ(enviar([&] { i.Cortar(true); }), Hex(H("1D 56 31")));
    // The line operation adds the carriage return and line feed after the formatted text.
    EXPECT_EQ(enviar([&] { i.ImprimirLinhaFmt("%s=%d", {"a", 5}); }), Hex("a=5\r\n"));
    // The seven digits are sent as given, with 07 as their length; no check digit is added here.
    EXPECT_EQ(enviar([&] { i.ImprimirCodigoBarras(tcbEAN8, "1234567"); }),
              Hex(kBarrasPadrao + H("1D 6B 44 07") + "1234567"));
    // The length is again the data plus three: 1 + 3 = 04 for this text, and 15 + 3 = 18, or 12 in
    // hexadecimal, for the longer one below.
    EXPECT_EQ(
        enviar([&] { i.ImprimirQRCode("a"); }),
        Hex(H("1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 30 1D 28 6B 04 00 31 50 30") +
            "a" + H("1D 28 6B 03 00 31 51 30 0C")));
    // The QR code's text is data: its own closing tag and tags end nothing.
    EXPECT_EQ(
        enviar([&] { i.ImprimirQRCode("a</qrcode><gui>"); }),
        Hex(H("1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 30 1D 28 6B 12 00 31 50 30") +
            "a</qrcode><gui>" + H("1D 28 6B 03 00 31 51 30 0C")));
    Impressora b(BEMATECH);
    b.dispositivo->bytes.clear();
    // On this model table 8 is UTF-8, the same one that cp="utf-8" selects in the markup.
    b.impressora->DefinirPaginaCodigo(8);
    EXPECT_EQ(Hex(b.dispositivo->bytes), Hex(H("1D F9 07 08")));
}

}  // namespace

namespace {

// Keeps each logged message in memory in the order it came, so that the test can read the log
// without a file.
class MemoriaLog : public core::TCustomAppender {
public:
    // The appender has no settings to take, so the bundle is ignored.
    void Configure(const std::shared_ptr<core::IConfiguration>&) override {}
    std::vector<std::string> linhas;

protected:
    void DoAppend(const core::ILoggingEvent& e) override { linhas.push_back(e.GetMessage()); }
};

TEST(PosPrinterLog, TheLogHoldsTheCountAndADigestNotTheReceipt) {
    auto logger = core::GetLogger();
    // The logger is shared by the whole process, so its level is kept here and put back before the
    // checks.
    const auto nivel = logger->GetLevel();
    logger->SetLevel(core::LogLevel::Debug);
    auto memoria = std::make_shared<MemoriaLog>();
    // With the threshold at All the appender drops nothing itself, and the logger's own level
    // decides what arrives.
    memoria->SetThreshold(core::LogLevel::All);
    logger->GetAppenders().Add(memoria);
    {
        // The printer is created after the appender is added, so messages from its creation would
        // be caught as well.
        Impressora p(ELGIN);
        p.impressora->ImprimirTexto("CPF 123.456.789-00");
    }
    // The appender and the level are undone before the checks, because a failing ASSERT leaves the
    // function at once and would leave both changed for later tests.
    logger->GetAppenders().Remove(memoria);
    logger->SetLevel(nivel);
    ASSERT_FALSE(memoria->linhas.empty());
    const std::string& ultima = memoria->linhas.back();
    // rfind limited to position 0 is a test for how the text begins. The 18 bytes are the
    // characters of the text alone, without the start-up bytes. The digest after the prefix is not
    // compared.
    EXPECT_EQ(ultima.rfind("Texto enviado p/ impressora: 18 bytes, sha256 ", 0), 0u) << ultima;
    // Each captured line is searched, not just the last one, so the printed text must not appear
    // in an earlier message either.
    for (const auto& l : memoria->linhas) EXPECT_EQ(l.find("123.456"), std::string::npos) << l;
}

}  // namespace
