/*
 * Checks TIniFile by comparing the exact bytes it leaves on disk with literal text, along with the
 * values it reads back. The tests share a fixture that gives them a fresh temporary folder, where
 * file_ names a path that does not exist until Put, a write call or ForceDirectories creates it.
 * Put and Contents bypass TIniFile, so they can plant foreign line endings, malformed values and
 * other encodings, and show what was really written. Several tests build one TIniFile and then
 * replace the file beneath it, which works only because reads go back to the disk.
 */
#include "rtl/IniFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/StrUtils.h"

namespace {

using namespace rtl;
using Items = std::vector<std::string>;

class IniFileTest : public ::testing::Test {
protected:
    // mkdtemp overwrites the X characters in place, so the template must be a writable array and
    // not a pointer to a literal. A failed ASSERT here makes the test body be skipped.
    void SetUp() override {
        char tmpl[] = "/tmp/inifile_testXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        file_ = dir_ + "/RODERAD.ini";
    }
    // Removes the whole tree, because a test may leave a folder at file_ instead of a file.
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    void Put(const std::string& bytes) { WriteFileBytes(file_, bytes); }
    std::string Contents() const { return ReadFileBytes(file_); }

    std::string dir_;
    std::string file_;
};

TEST_F(IniFileTest, WritesCreateTheFileWithSectionsAtTheEnd) {
    TIniFile ini(file_);
    ini.WriteString("Geral", "Host", "srv01");
    ini.WriteInteger("Geral", "Porta", 3050);
    ini.WriteString("Caixa", "Numero", "2");
    // Sections appear in the order they were first written, and each line ends in CRLF, including
    // the last.
    EXPECT_EQ(Contents(), "[Geral]\r\nHost=srv01\r\nPorta=3050\r\n[Caixa]\r\nNumero=2\r\n");
    EXPECT_EQ(ini.ReadString("Geral", "Host", ""), "srv01");
    EXPECT_EQ(ini.ReadInteger("Geral", "Porta", 0), 3050);
    // Rewriting a key replaces its line in place.
    ini.WriteString("Geral", "Host", "srv02");
    EXPECT_EQ(Contents(), "[Geral]\r\nHost=srv02\r\nPorta=3050\r\n[Caixa]\r\nNumero=2\r\n");
}

TEST_F(IniFileTest, CommentsBlankLinesAndOtherKeysAreKept) {
    // The input uses bare LF while the expected result has CRLF throughout, so one write
    // normalises the breaks of the whole file. Untouched lines otherwise keep their text, such as
    // the spaces in "Host = srv01".
    Put("; settings of the station\n"
        "[Geral]\n"
        "; database host\n"
        "Host = srv01\n"
        "\n"
        "[Impressora]\n"
        "Porta=COM1\n"
        ";Velocidade=9600\n");
    TIniFile ini(file_);
    // A new key goes after the last line of its section that is not blank. Usuario therefore lands
    // before the empty line that separates the sections, and Modelo lands after the commented-out
    // Velocidade.
    ini.WriteString("Geral", "Usuario", "CAIXA");
    ini.WriteString("Impressora", "Modelo", "MP-4200");
    ini.WriteString("Novo", "X", "1");
    EXPECT_EQ(Contents(),
              "; settings of the station\r\n"
              "[Geral]\r\n"
              "; database host\r\n"
              "Host = srv01\r\n"
              "Usuario=CAIXA\r\n"
              "\r\n"
              "[Impressora]\r\n"
              "Porta=COM1\r\n"
              ";Velocidade=9600\r\n"
              "Modelo=MP-4200\r\n"
              "[Novo]\r\n"
              "X=1\r\n");
    // A commented-out key is not a key.
    EXPECT_EQ(ini.ReadString("Impressora", "Velocidade", "def"), "def");
    EXPECT_FALSE(ini.ValueExists("Impressora", ";Velocidade"));
}

TEST_F(IniFileTest, SectionsAndKeysIgnoreCase) {
    // The accented name shows that case folding goes beyond ASCII: "seção" has to find "[SEÇÃO]".
    Put("[Geral]\r\nHost=srv01\r\n[SEÇÃO]\r\nChave=1\r\n");
    TIniFile ini(file_);
    EXPECT_EQ(ini.ReadString("GERAL", "host", ""), "srv01");
    EXPECT_EQ(ini.ReadString("seção", "CHAVE", ""), "1");
    ini.WriteString("geral", "HOST", "srv02");
    // The line keeps its own spelling of the key; no second key or section appears.
    EXPECT_EQ(Contents(), "[Geral]\r\nHost=srv02\r\n[SEÇÃO]\r\nChave=1\r\n");
}

TEST_F(IniFileTest, ValuesAreTrimmedAndUnquoted) {
    // Only a matching pair of quotes is removed, after trimming: b keeps the blank inside its
    // quotes and d keeps its lone quote. The first "=" splits the line, so f yields "a=b".
    Put("[S]\n  a  =  x y  \nb=\"quoted \"\nc='q'\nd=\"x\ne=\nf=a=b\n=orphan\nsolto\n");
    TIniFile ini(file_);
    struct Case {
        const char* key;
        const char* want;
    };
    // An empty value still counts as present, so e gives "" and not the default. A line without
    // "=" is not a key, so solto gives "def".
    const Case cases[] = {
        {"a", "x y"}, {"b", "quoted "}, {"c", "q"}, {"d", "\"x"}, {"e", ""}, {"f", "a=b"}, {"solto", "def"},
    };
    for (const auto& c : cases) EXPECT_EQ(ini.ReadString("S", c.key, "def"), c.want) << c.key;
    // The listing leaves out both malformed lines: "=orphan", which has no key name, and "solto",
    // which has no "=".
    TStringList keys;
    ini.ReadSection("S", keys);
    EXPECT_EQ(keys.Items(), (Items{"a", "b", "c", "d", "e", "f"}));
}

TEST_F(IniFileTest, Integers) {
    struct Case {
        const char* text;
        int want;
    };
    // The default is -1, so a row expecting -1 means the text was rejected. Both "0x" and "$"
    // introduce hexadecimal: 0x1F is 1*16+15 = 31 and $10 is 16. A bare prefix, trailing letters,
    // a decimal comma and a number too large for int give the default, not a partial or wrapped
    // result.
    const Case cases[] = {
        {"10", 10},  {"-5", -5}, {" 0x1F ", 31}, {"0X1f", 31}, {"$10", 16},         {"0x", -1},
        {"abc", -1}, {"", -1},   {"1,5", -1},    {"12a", -1},  {"99999999999", -1}, {"007", 7},
    };
    TIniFile ini(file_);
    for (const auto& c : cases) {
        Put(std::string("[N]\r\nv=") + c.text + "\r\n");
        EXPECT_EQ(ini.ReadInteger("N", "v", -1), c.want) << c.text;
    }
    EXPECT_EQ(ini.ReadInteger("N", "missing", 42), 42);
    ini.WriteInteger("N", "v", -123);
    EXPECT_EQ(Contents(), "[N]\r\nv=-123\r\n");
}

TEST_F(IniFileTest, Booleans) {
    struct Case {
        const char* text;
        bool def;
        bool want;
    };
    // The value is read as an integer and anything other than zero is true. Text that is not a
    // number gives the default, which is why "abc" appears with both defaults, and why even "True"
    // yields false when the default is false.
    const Case cases[] = {
        {"1", false, true},   {"0", true, false},  {"2", false, true},    {"-1", false, true},
        {"0x0", true, false}, {"abc", true, true}, {"abc", false, false}, {"True", false, false},
    };
    TIniFile ini(file_);
    for (const auto& c : cases) {
        Put(std::string("[B]\r\nv=") + c.text + "\r\n");
        EXPECT_EQ(ini.ReadBool("B", "v", c.def), c.want) << c.text;
    }
    EXPECT_TRUE(ini.ReadBool("B", "missing", true));
    // The last row left v=True in the file; the write replaces that line and w is appended after
    // it.
    ini.WriteBool("B", "v", true);
    ini.WriteBool("B", "w", false);
    EXPECT_EQ(Contents(), "[B]\r\nv=1\r\nw=0\r\n");
}

TEST_F(IniFileTest, Floats) {
    TIniFile ini(file_);
    ini.WriteFloat("F", "v", 2.5);
    // Floats are stored with a decimal comma. ReadFloat expects the same form, so "1.25" in the
    // table below is rejected and gives the default.
    EXPECT_EQ(ini.ReadString("F", "v", ""), "2,5");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("F", "v", 0), 2.5);
    struct Case {
        const char* text;
        double want;
    };
    const Case cases[] = {{"1,25", 1.25}, {"-3", -3}, {"1.25", -1}, {"x", -1}, {"", -1}};
    for (const auto& c : cases) {
        Put(std::string("[F]\r\nv=") + c.text + "\r\n");
        EXPECT_DOUBLE_EQ(ini.ReadFloat("F", "v", -1), c.want) << c.text;
    }
}

TEST_F(IniFileTest, DatesAndDateTimes) {
    TIniFile ini(file_);
    const TDateTime d = EncodeDate(2023, 12, 25);
    const TDateTime dt = EncodeDateTime(2023, 12, 25, 14, 30, 5, 0);
    ini.WriteDate("D", "dia", d);
    ini.WriteDateTime("D", "momento", dt);
    EXPECT_EQ(ini.ReadString("D", "dia", ""), "25/12/2023");
    EXPECT_EQ(ini.ReadString("D", "momento", ""), "25/12/2023 14:30:05");
    EXPECT_DOUBLE_EQ(ini.ReadDate("D", "dia", 0), d);
    // The time of day is a fraction of a day and may not survive the text form bit for bit. The
    // tolerance of 1e-9 day is about 0.09 milliseconds, while the pure date above is compared as a
    // double without such slack.
    EXPECT_NEAR(ini.ReadDateTime("D", "momento", 0), dt, 1e-9);
    ini.WriteString("D", "ruim", "32/13/2023");
    // Day 32 and month 13 do not exist, so the default comes back and nothing is thrown. Each call
    // has its own default, so a result cannot come from another call.
    EXPECT_DOUBLE_EQ(ini.ReadDate("D", "ruim", 1.0), 1.0);
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("D", "ruim", 2.0), 2.0);
    EXPECT_DOUBLE_EQ(ini.ReadDate("D", "nada", 3.0), 3.0);
}

TEST_F(IniFileTest, MissingFileReadsAsEmptyAndIsNotCreated) {
    TIniFile ini(file_);
    EXPECT_EQ(ini.ReadString("S", "k", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("S", "k", 7), 7);
    EXPECT_FALSE(ini.SectionExists("S"));
    TStringList l;
    // The stale entry proves that ReadSections empties the list even when it finds no sections to
    // add.
    l.Add("stale");
    ini.ReadSections(l);
    EXPECT_TRUE(l.Empty());
    // Removing from a missing file must be a no-op; writing back an empty result would create the
    // file.
    ini.EraseSection("S");
    ini.DeleteKey("S", "k");
    EXPECT_FALSE(FileExists(file_));
}

TEST_F(IniFileTest, ErrorsNameTheFile) {
    const std::string unwritable = dir_ + "/no/such/dir/x.ini";
    TIniFile bad(unwritable);
    // Only the write fails, because the parent folders do not exist and TIniFile does not create
    // them.
    EXPECT_EQ(bad.ReadString("S", "k", "def"), "def");  // reading a missing file is fine
    try {
        bad.WriteString("S", "k", "v");
        FAIL() << "no exception";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + unwritable);
    }
    // A folder in the file's place can be neither read nor written.
    ASSERT_TRUE(ForceDirectories(file_));
    TIniFile folder(file_);
    try {
        // Unlike a missing file, a path that exists but cannot be read raises an exception and
        // does not fall back to the default.
        folder.ReadString("S", "k", "");
        FAIL() << "no exception";
    } catch (const EIniFileException& e) {
        EXPECT_NE(std::string(e.what()).find(file_), std::string::npos) << e.what();
    }
    EXPECT_THROW(folder.WriteBool("S", "k", true), EIniFileException);
}

TEST_F(IniFileTest, EveryReadSeesTheFileAsItIsNow) {
    TIniFile a(file_);
    TIniFile b(file_);
    a.WriteString("S", "x", "1");
    EXPECT_EQ(b.ReadString("S", "x", ""), "1");
    // The second object's write must keep x=1, which it did not write itself, so a write starts
    // from the file's current content and not from a private copy.
    b.WriteString("S", "y", "2");
    EXPECT_EQ(a.ReadString("S", "y", ""), "2");
    EXPECT_EQ(Contents(), "[S]\r\nx=1\r\ny=2\r\n");
    // Another program changes the file.
    Put("[S]\nx=3\n");
    EXPECT_EQ(a.ReadString("S", "x", ""), "3");
    EXPECT_FALSE(a.ValueExists("S", "y"));
}

TEST_F(IniFileTest, EncodingIsKept) {
    // Windows-1252 (not valid UTF-8): read as such, written back as such.
    Put("[Loja]\r\nNome=Pe\xE7"
        "as & Cia\r\n");
    TIniFile ini(file_);
    EXPECT_EQ(ini.ReadString("Loja", "Nome", ""), "Peças & Cia");
    // The new text is converted to the encoding of the file: ã becomes the byte E3 and € becomes
    // 80.
    ini.WriteString("Loja", "Cidade", "São João €");
    EXPECT_EQ(Contents(),
              "[Loja]\r\nNome=Pe\xE7"
              "as & Cia\r\nCidade=S\xE3o Jo\xE3o \x80\r\n");

    // UTF-8 with a byte-order mark stays so.
    Put("\xEF\xBB\xBF[Loja]\r\nNome=Peças\r\n");
    EXPECT_EQ(ini.ReadString("loja", "nome", ""), "Peças");
    ini.WriteString("Loja", "Cidade", "São");
    EXPECT_EQ(Contents(), "\xEF\xBB\xBF[Loja]\r\nNome=Peças\r\nCidade=São\r\n");

    // A new file is UTF-8.
    DeleteFile(file_);
    // The same object handled a file with a byte-order mark just before, yet the new file has
    // none, so the encoding is not remembered between files.
    ini.WriteString("Loja", "Nome", "Ação");
    EXPECT_EQ(Contents(), "[Loja]\r\nNome=Ação\r\n");
}

TEST_F(IniFileTest, SectionListingAndRemoval) {
    Put("[A]\r\nx=1\r\ny = 2\r\n[Vazia]\r\n; only a comment\r\n[B]\r\nz=3\r\n[a]\r\nw=4\r\n");
    TIniFile ini(file_);
    TStringList sections;
    ini.ReadSections(sections);
    // [A] and [a] are one section to the reader: it is listed once, in its first spelling. Vazia
    // is listed although it has no keys.
    EXPECT_EQ(sections.Items(), (Items{"A", "Vazia", "B"}));
    TStringList values;
    ini.ReadSectionValues("a", values);
    // Only the first of the duplicate blocks is read, so w=4 is absent. The values are rebuilt as
    // key=value, which turns "y = 2" into "y=2".
    EXPECT_EQ(values.Items(), (Items{"x=1", "y=2"}));
    EXPECT_TRUE(ini.SectionExists("b"));
    EXPECT_FALSE(ini.SectionExists("Vazia"));  // a section without keys does not count
    EXPECT_TRUE(ini.ValueExists("A", "Y"));
    EXPECT_FALSE(ini.ValueExists("A", "z"));

    ini.DeleteKey("A", "X");
    EXPECT_FALSE(ini.ValueExists("A", "x"));
    // Erasing removes every block of that name, so the later [a] with w=4 goes too.
    ini.EraseSection("A");
    EXPECT_EQ(Contents(), "[Vazia]\r\n; only a comment\r\n[B]\r\nz=3\r\n");
    // Nothing to remove: the file is left as it is.
    ini.DeleteKey("B", "none");
    ini.EraseSection("none");
    EXPECT_EQ(Contents(), "[Vazia]\r\n; only a comment\r\n[B]\r\nz=3\r\n");
}

TEST_F(IniFileTest, LineBreaksInAValueCannotAddKeys) {
    TIniFile ini(file_);
    ini.WriteString("S", "msg", "linha 1\r\n[Outra]\nk=v");
    // Each CR and each LF becomes one space, so the CRLF leaves two spaces and the single LF
    // leaves one.
    EXPECT_EQ(ini.ReadString("S", "msg", ""), "linha 1  [Outra] k=v");
    EXPECT_FALSE(ini.SectionExists("Outra"));
}

}  // namespace
