/*
 * Checks the building of mail messages, from the encodings of body, attachments and headers up to
 * the complete message text. One test compares a whole message byte for byte; the others take the
 * encoders, the address parser and formatter, the dates and the generated identifiers one at a
 * time. Two helpers support them: one undoes quoted-printable for a round trip, the other splits
 * output at CR LF so that line lengths and line starts can be checked. The date test changes the
 * time zone of the process and must put it back before it ends.
 */
#include "net/Mime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"

namespace {

using namespace net;

// Reverses the encoding in one pass: "=" before CR LF is a soft break and yields nothing, "="
// before two other characters is a hexadecimal byte ("a=3Db" gives "a=b"), and the rest is copied.
// The soft break has to be tested first, since CR LF is not a hexadecimal number and std::stoi
// would throw on it.
std::string DecodeQuotedPrintable(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '=' && i + 2 < s.size() && s[i + 1] == '\r' && s[i + 2] == '\n') {
            i += 2;
        } else if (s[i] == '=' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Returns the pieces without their CR LF. The text after the last break is always added, so a text
// ending in CR LF gives a final empty line and an empty text gives one empty line.
std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t p; (p = s.find("\r\n", start)) != std::string::npos; start = p + 2)
        lines.push_back(s.substr(start, p - start));
    lines.push_back(s.substr(start));
    return lines;
}

TEST(Mime, BuildsTheWholeMessageByteForByte) {
    TMimeMessage m;
    m.From = {"Loja Exemplo", "vendas@loja.test"};
    // An empty name gives the bare address, and a name with accents becomes an encoded word. The
    // expected header also folds after the comma, the next line starting with a space.
    m.To = {{"", "cliente@exemplo.test"}, {"João da Silva", "joao@exemplo.test"}};
    m.Subject = "Pedido 123";
    m.Date = "Thu, 14 Dec 2023 08:17:00 -0300";
    m.MessageId = "<abc@loja.test>";
    m.Boundary = "=_Part_0001";
    // The bare "\n" must come out as CR LF in the body.
    m.HtmlBody = "<p>Olá, segue o orçamento.</p>\n<p>Obrigado</p>";
    m.Attachments.push_back({"orcamento.pdf", "application/pdf", "%PDF-1.4", {{"Content-ID", "<AnexoNro0>"}}});
    // The explicit length is needed because the data starts with a zero byte: built from the
    // literal alone, the string would be empty. The three bytes encode to "AAEC".
    m.Attachments.push_back(
        {"dados.bin", "application/octet-stream", std::string("\x00\x01\x02", 3), {{"Content-ID", "<AnexoNro1>"}}});

    const std::string expected =
        "From: Loja Exemplo <vendas@loja.test>\r\n"
        "To: cliente@exemplo.test,\r\n =?UTF-8?B?Sm/Do28gZGEgU2lsdmE=?= <joao@exemplo.test>\r\n"
        "Subject: Pedido 123\r\n"
        "Date: Thu, 14 Dec 2023 08:17:00 -0300\r\n"
        "Message-ID: <abc@loja.test>\r\n"
        "MIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"=_Part_0001\"\r\n"
        "\r\n"
        "--=_Part_0001\r\n"
        "Content-Type: text/html; charset=utf-8\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "\r\n"
        "<p>Ol=C3=A1, segue o or=C3=A7amento.</p>\r\n"
        "<p>Obrigado</p>\r\n"
        "--=_Part_0001\r\n"
        "Content-Type: application/pdf; name=\"orcamento.pdf\"\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment; filename=\"orcamento.pdf\"\r\n"
        "Content-ID: <AnexoNro0>\r\n"
        "\r\n"
        "JVBERi0xLjQ=\r\n"
        "--=_Part_0001\r\n"
        "Content-Type: application/octet-stream; name=\"dados.bin\"\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment; filename=\"dados.bin\"\r\n"
        "Content-ID: <AnexoNro1>\r\n"
        "\r\n"
        "AAEC\r\n"
        "--=_Part_0001--\r\n";
    EXPECT_EQ(BuildMime(m), expected);
}

TEST(Mime, HeaderLineBreaksCannotInjectHeaders) {
    TMimeMessage m;
    m.From = {"", "a@b.test"};
    m.To = {{"", "c@d.test"}};
    m.Subject = "Oi\r\nBcc: intruso@x.test";
    m.Date = "D";
    m.Boundary = "B";
    const std::string text = BuildMime(m);
    // CR and LF each turn into a space, hence the two spaces, and the rest stays part of the
    // subject.
    EXPECT_NE(text.find("Subject: Oi  Bcc: intruso@x.test\r\n"), std::string::npos);
    // rfind with position 0 matches only at the start of the line, so "Bcc:" inside the subject is
    // accepted.
    for (const auto& line : Lines(text)) EXPECT_NE(line.rfind("Bcc:", 0), 0u) << line;
    EXPECT_EQ(text.find("Message-ID"), std::string::npos);  // omitted when not given
}

TEST(Mime, LongRecipientListsAreFolded) {
    TMimeMessage m;
    m.From = {"", "a@b.test"};
    // Each address has 26 characters; six of them with separators come to over 160, so the header
    // cannot fit on one line of 78.
    for (int i = 0; i < 6; ++i) m.To.push_back({"", "destinatario" + std::to_string(i) + "@exemplo.test"});
    m.Boundary = "B";
    for (const auto& line : Lines(BuildMime(m))) EXPECT_LE(line.size(), 78u) << line;
}

TEST(Mime, QuotedPrintable) {
    // The limit of 76 includes the "=" of a soft break: 77 letters split into 75 plus "=", then
    // two. After 74 letters "=C3" no longer fits, so the break goes before the whole character. A
    // space or tab is encoded only at the end of a line, and lone CR, lone LF and CR LF all become
    // one CR LF.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"abc", "abc"},
        {"a=b", "a=3Db"},
        {"fim ", "fim=20"},
        {"tab\t", "tab=09"},
        {"um\ndois\r\ntres\rquatro", "um\r\ndois\r\ntres\r\nquatro"},
        {"linha \nseguinte", "linha=20\r\nseguinte"},
        {"ção", "=C3=A7=C3=A3o"},
        {std::string(76, 'x'), std::string(76, 'x')},
        {std::string(77, 'x'), std::string(75, 'x') + "=\r\nxx"},
        {std::string(74, 'x') + "é", std::string(74, 'x') + "=\r\n=C3=A9"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::string enc = EncodeQuotedPrintable(c.in);
        EXPECT_EQ(enc, c.out) << c.in;
        for (const auto& line : Lines(enc)) EXPECT_LE(line.size(), 76u);
    }
    // Round trip of a long mixed text: only the line breaks change (to CR LF).
    std::string text;
    // With no line breaks in the text, decoding must return it exactly, including its own "="
    // signs and the final space.
    for (int i = 0; i < 40; ++i) text += "Preço promocional = R$ 10,00; ação válida até sábado. ";
    EXPECT_EQ(DecodeQuotedPrintable(EncodeQuotedPrintable(text)), text);
}

TEST(Mime, Base64) {
    // A line length of 0 means no breaks. With 4, a break comes after four output characters, and
    // none follows the last line.
    struct Case {
        std::string in;
        size_t line;
        std::string out;
    } cases[] = {
        {"", 0, ""},
        {"f", 0, "Zg=="},
        {"fo", 0, "Zm8="},
        {"foo", 0, "Zm9v"},
        {"foobar", 0, "Zm9vYmFy"},
        {"foobar", 4, "Zm9v\r\nYmFy"},
        {std::string("\x00\xff\xfe", 3), 0, "AP/+"},
    };
    for (const auto& c : cases) EXPECT_EQ(EncodeBase64(c.in, c.line), c.out);
    // 57 bytes make exactly one full line of 76 characters; 58 spill onto a second line.
    EXPECT_EQ(EncodeBase64(std::string(57, 'a'), 76).size(), 76u);
    auto two = Lines(EncodeBase64(std::string(58, 'a'), 76));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].size(), 76u);
    EXPECT_EQ(two[1], "YQ==");
}

TEST(Mime, HeaderTextEncoding) {
    EXPECT_EQ(EncodeHeaderText("Pedido 123"), "Pedido 123");
    EXPECT_EQ(EncodeHeaderText("Orçamento"), "=?UTF-8?B?T3LDp2FtZW50bw==?=");
    // Text that looks like an encoded word is encoded too.
    EXPECT_EQ(EncodeHeaderText("=?x?="), "=?UTF-8?B?PT94Pz0=?=");

    // A long text: words of at most 75 characters, each holding whole characters.
    std::string text;
    // Each round adds 7 bytes, 210 in all. A word has 12 characters of framing, which leaves room
    // for 60 base64 characters, or 45 bytes, so several words are needed.
    for (int i = 0; i < 30; ++i) text += "ação ";
    const std::string enc = EncodeHeaderText(text);
    std::string decoded;
    size_t start = 0;
    for (;;) {
        size_t end = enc.find("\r\n ", start);
        std::string word = enc.substr(start, end == std::string::npos ? std::string::npos : end - start);
        ASSERT_LE(word.size(), 75u);
        ASSERT_EQ(word.rfind("=?UTF-8?B?", 0), 0u);
        // Drops the 10 characters of "=?UTF-8?B?" and the 2 of "?=".
        std::string b64 = word.substr(10, word.size() - 12);
        static const std::string table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string piece;
        unsigned v = 0;
        int bits = 0;
        for (char c : b64) {
            if (c == '=') break;
            // Collects 6 bits per character and takes out a byte once 8 are there. For "YQ==", Y
            // is 24 and Q is 16: 12 bits worth 1552, and shifting out the 4 spare bits leaves 97,
            // "a". Older bits pushed off the top of v were already used.
            v = (v << 6) | static_cast<unsigned>(table.find(c));
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                piece += static_cast<char>((v >> bits) & 0xFF);
            }
        }
        // Checked word by word, because a character split between two words would still look right
        // once the pieces were joined.
        EXPECT_TRUE(rtl::IsValidUtf8(piece)) << word;
        decoded += piece;
        if (end == std::string::npos) break;
        // Skips the CR, LF and space of the fold, which are not part of the text.
        start = end + 3;
    }
    EXPECT_EQ(decoded, text);
}

TEST(Mime, AddressLists) {
    // Commas inside quotes do not separate addresses, backslash-escaped quotes lose their
    // backslash, and empty entries between or after commas are skipped, so an empty text gives an
    // empty list.
    struct Case {
        std::string text;
        std::vector<TMailAddress> expected;
    } cases[] = {
        {"a@b.test", {{"", "a@b.test"}}},
        {" a@b.test , c@d.test ", {{"", "a@b.test"}, {"", "c@d.test"}}},
        {"Fulano <f@x.test>", {{"Fulano", "f@x.test"}}},
        {"\"Silva, João\" <js@x.test>, b@y.test", {{"Silva, João", "js@x.test"}, {"", "b@y.test"}}},
        {"\"Aspas \\\"internas\\\"\" <q@x.test>", {{"Aspas \"internas\"", "q@x.test"}}},
        {"a@b.test,,", {{"", "a@b.test"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        auto got = ParseAddressList(c.text);
        ASSERT_EQ(got.size(), c.expected.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Name, c.expected[i].Name) << c.text;
            EXPECT_EQ(got[i].Address, c.expected[i].Address) << c.text;
        }
    }
    // Among these are an empty part on either side of "@", a second "@", an unclosed "<" or quote,
    // text left after ">", and a line break that would otherwise reach the mail commands.
    for (const char* bad : {"sem-arroba", "@x.test", "a@", "a b@x.test", "a@b@c", "Nome <a@x.test", "a@x.test>\r\nRCPT",
                            "x <a@x.test> sobra", "\"aberto <a@x.test>"})
        EXPECT_THROW(ParseAddressList(bad), rtl::EArgumentException) << bad;
}

TEST(Mime, AddressHeaderForm) {
    EXPECT_EQ(FormatAddress({"", "a@b.test"}), "a@b.test");
    EXPECT_EQ(FormatAddress({"Loja", "a@b.test"}), "Loja <a@b.test>");
    // Without the quotes, the comma in the name would read as the end of an address.
    EXPECT_EQ(FormatAddress({"Silva, J.", "a@b.test"}), "\"Silva, J.\" <a@b.test>");
    EXPECT_EQ(FormatAddress({"Conceição", "a@b.test"}), "=?UTF-8?B?Q29uY2Vpw6fDo28=?= <a@b.test>");
}

TEST(Mime, DatesInTheMachineTimeZone) {
    const char* old = std::getenv("TZ");
    // Copied at once, since setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    // In this notation a positive number lies west of Greenwich, so "BRT3" gives -0300 and time 0
    // falls at 21:00 on the previous day.
    setenv("TZ", "BRT3", 1);
    tzset();
    EXPECT_EQ(MailDate(0), "Wed, 31 Dec 1969 21:00:00 -0300");
    EXPECT_EQ(MailDate(1702552620), "Thu, 14 Dec 2023 08:17:00 -0300");
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(MailDate(1702552620), "Thu, 14 Dec 2023 11:17:00 +0000");
    // An unset TZ differs from an empty one, so it is removed rather than set to "". The tzset
    // that follows makes the C library take up the restored zone for later tests.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Mime, FreshBoundariesAndMessageIds) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        std::string b = NewMimeBoundary();
        // "=_" cannot occur in quoted-printable or base64 output, so a boundary starting this way
        // cannot be mistaken for encoded content.
        EXPECT_EQ(b.rfind("=_Part_", 0), 0u);
        // insert reports false for a value already in the set, which catches a repeat among the
        // 20.
        EXPECT_TRUE(seen.insert(b).second);
    }
    std::string id = NewMessageId("vendas@loja.test");
    EXPECT_EQ(id.front(), '<');
    EXPECT_NE(id.find("@loja.test>"), std::string::npos);
    // The same sender twice must still give two different identifiers.
    EXPECT_NE(NewMessageId("x@y"), NewMessageId("x@y"));
}

}  // namespace
