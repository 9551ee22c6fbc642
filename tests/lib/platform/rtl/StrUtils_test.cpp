/*
 * Pins down the string, path, file and program-name helpers, mostly through tables of input and
 * expected output. Text is held as UTF-8 bytes, so many rows use accented letters to show which
 * helpers work on ASCII alone and which understand whole characters. The file tests work in a
 * temporary folder of their own. The program name and TMPDIR belong to the whole process, so the
 * tests that change them restore them before they end.
 */
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"
#include "rtl/ProgramName.h"

namespace {

using namespace rtl;

TEST(StrUtils, TrimRemovesBlanksAndControls) {
    struct Case {
        const char* s;
        const char* both;
        const char* left;
        const char* right;
    };
    // Trimming removes control characters as well as blanks, hence the \x01 row. Bytes above 0x7F
    // are kept, so "ação " loses only its final space.
    const Case cases[] = {
        {"  a b  ", "a b", "a b  ", "  a b"},
        {"\t\r\n x \x01", "x", "x \x01", "\t\r\n x"},
        {"", "", "", ""},
        {"   ", "", "", ""},
        {"ação ", "ação", "ação ", "ação"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trim(c.s), c.both);
        EXPECT_EQ(TrimLeft(c.s), c.left);
        EXPECT_EQ(TrimRight(c.s), c.right);
    }
}

TEST(StrUtils, CaseAndComparison) {
    EXPECT_EQ(UpperCase("abc ação"), "ABC AçãO");  // ASCII letters only
    EXPECT_EQ(LowerCase("ABC AÇÃO"), "abc aÇÃo");
    // The comparisons are expected to return exactly -1, 0 or 1, not just a sign. When one text is
    // a prefix of the other, the longer one is greater.
    EXPECT_EQ(CompareText("abc", "ABD"), -1);
    EXPECT_EQ(CompareText("ABC", "abc"), 0);
    EXPECT_EQ(CompareText("b", "A"), 1);
    EXPECT_EQ(CompareText("ab", "a"), 1);
    // By byte value "B" (0x42) sorts before "a" (0x61); CompareText above puts "b" after "A".
    EXPECT_EQ(CompareStr("B", "a"), -1);
    EXPECT_TRUE(SameText("Pedido", "PEDIDO"));
    EXPECT_FALSE(SameStr("Pedido", "PEDIDO"));
}

TEST(StrUtils, PosAndCopyAreOneBasedAndClipped) {
    // Positions count from 1, which leaves 0 free to mean "not found". An empty search text, a
    // start of 0 and a start past the end also give 0.
    EXPECT_EQ(Pos("b", "abcb"), 2u);
    EXPECT_EQ(Pos("b", "abcb", 3), 4u);
    EXPECT_EQ(Pos("x", "abc"), 0u);
    EXPECT_EQ(Pos("", "abc"), 0u);
    EXPECT_EQ(Pos("a", "abc", 0), 0u);
    EXPECT_EQ(Pos("a", "abc", 9), 0u);
    EXPECT_EQ(Pos("abcd", "abc"), 0u);

    struct Case {
        const char* s;
        std::size_t i, n;
        const char* want;
    };
    // Index 0 is treated as 1, and a count past the end is clipped. The row with the largest
    // size_t guards against overflow: adding the count 5 to that index would wrap round to 4 and
    // look like a valid end.
    const Case cases[] = {
        {"abcdef", 2, 3, "bcd"}, {"abcdef", 1, 100, "abcdef"}, {"abcdef", 0, 2, "ab"}, {"abcdef", 6, 1, "f"},
        {"abcdef", 7, 1, ""},    {"abcdef", 3, 0, ""},         {"", 1, 1, ""},         {"abc", std::size_t(-1), 5, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Copy(c.s, c.i, c.n), c.want) << c.s << " " << c.i;
    EXPECT_EQ(LeftStr("abc", 2), "ab");
    EXPECT_EQ(LeftStr("abc", 9), "abc");
    EXPECT_EQ(RightStr("abc", 2), "bc");
    EXPECT_EQ(RightStr("abc", 9), "abc");
}

TEST(StrUtils, StringReplace) {
    struct Case {
        const char* s;
        const char* from;
        const char* to;
        unsigned flags;
        const char* want;
    };
    // The search resumes after each match, so "aaa" with "aa" to "b" gives "ba": one match, then
    // the leftover "a". An empty search text matches nothing and leaves the input unchanged.
    // Ignoring case also covers accented letters.
    const Case cases[] = {
        {"a-b-c", "-", "+", rfReplaceAll, "a+b+c"},
        {"a-b-c", "-", "+", rfNone, "a+b-c"},
        {"aXbxc", "x", "", rfReplaceAll, "aXbc"},
        {"aXbxc", "x", "", rfReplaceAll | rfIgnoreCase, "abc"},
        {"AÇÃO ação", "ação", "x", rfReplaceAll | rfIgnoreCase, "x x"},
        {"aaa", "aa", "b", rfReplaceAll, "ba"},
        {"abc", "", "x", rfReplaceAll, "abc"},
        {"'x'", "'", "''", rfReplaceAll, "''x''"},  // replaced text is not searched again
    };
    for (const auto& c : cases) EXPECT_EQ(StringReplace(c.s, c.from, c.to, c.flags), c.want) << c.s;
}

TEST(StrUtils, StartsEndsContains) {
    EXPECT_TRUE(StartsStr("ab", "abc"));
    EXPECT_FALSE(StartsStr("AB", "abc"));
    EXPECT_TRUE(StartsText("AB", "abc"));
    // The Text variants fold accented letters too, unlike UpperCase and LowerCase.
    EXPECT_TRUE(StartsText("ÇA", "çasa"));
    EXPECT_FALSE(StartsText("abcd", "abc"));
    EXPECT_TRUE(EndsStr("bc", "abc"));
    EXPECT_TRUE(EndsText("BC", "abc"));
    EXPECT_FALSE(EndsText("zabc", "abc"));
    EXPECT_TRUE(ContainsStr("abc", "b"));
    EXPECT_FALSE(ContainsStr("abc", "B"));
    EXPECT_TRUE(ContainsText("São Paulo", "SÃO"));
    // An empty prefix counts as present, although Pos reports an empty text as not found.
    EXPECT_TRUE(StartsStr("", "abc"));
}

TEST(StrUtils, Quoting) {
    // A quote inside the text is doubled, so the closing quote can be told from one that belongs
    // to the value.
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(QuotedStr(""), "''");
    EXPECT_EQ(QuotedStr("a\"b", '"'), "\"a\"\"b\"");

    struct Case {
        const char* s;
        const char* want;
    };
    // Inside the quotes a doubled quote stands for one, and a single quote ends the value. Text
    // that does not begin with the quote is returned as it is.
    const Case cases[] = {
        {"'it''s'", "it's"},
        {"'abc'", "abc"},
        {"abc", "abc"},
        {"''", ""},
        {"'abc", "'abc"},  // not closed: unchanged
        {"'a'b", "a"},     // text after the closing quote is dropped
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AnsiDequotedStr(c.s), c.want) << c.s;
    EXPECT_EQ(AnsiDequotedStr("\"a\"\"b\"", '"'), "a\"b");
}

TEST(StrUtils, Misc) {
    EXPECT_EQ(DupeString("ab", 3), "ababab");
    EXPECT_EQ(DupeString("ab", 0), "");
    // Reversal goes by character: ç and ã take two bytes each, and reversing the bytes would break
    // them.
    EXPECT_EQ(ReverseString("ação"), "oãça");
    // Each character of the second argument is a separator of its own, and neighbouring separators
    // give an empty item.
    EXPECT_EQ(SplitString("a,b;;c", ",;"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(SplitString("a,", ","), (std::vector<std::string>{"a", ""}));
    // Empty input gives no items at all, whereas "a," above gives a trailing empty one.
    EXPECT_TRUE(SplitString("", ",").empty());
    EXPECT_EQ(JoinStrings({"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(JoinStrings({}, ", "), "");
    EXPECT_EQ(OnlyDigits("12.345.678/0001-90"), "12345678000190");
    EXPECT_TRUE(IsDigits("0123"));
    EXPECT_FALSE(IsDigits(""));
    EXPECT_FALSE(IsDigits("12a"));
    EXPECT_TRUE(IsAscii(""));
    // The explicit length of 4 keeps the embedded zero byte, which would otherwise end the text
    // after "a". 0x7F is the last ASCII value.
    EXPECT_TRUE(IsAscii(std::string("a\0~\x7F", 4)));
    EXPECT_FALSE(IsAscii("ação"));
    EXPECT_FALSE(IsAscii("abc\x80"));
    EXPECT_FALSE(IsAscii("\xFF"));
    // A byte past 0x7F anywhere in or after runs of eight.
    for (std::size_t at = 0; at <= 40; ++at) {
        // Inserting one byte makes 41: five runs of eight and one left over. The position moves
        // through all of them, so a check that works in blocks cannot miss its tail. 0x80 and 0xFF
        // are the two ends of the range outside ASCII.
        std::string text(40, 'a');
        EXPECT_TRUE(IsAscii(text));
        text.insert(at, 1, '\x80');
        EXPECT_FALSE(IsAscii(text)) << at;
        text[at] = '\xFF';
        EXPECT_FALSE(IsAscii(text)) << at;
    }
    // LF, CRLF and a lone CR each count as one break, so an existing CRLF is not doubled.
    EXPECT_EQ(AdjustLineBreaks("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(AdjustLineBreaks("a\r\n\nb", "\n"), "a\n\nb");
}

TEST(StrUtils, Paths) {
    struct Case {
        const char* f;
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    };
    // Both slash and backslash separate folders. The folder loses its trailing separator except at
    // the root, where "/" stays. The extension starts at the last dot of the name alone, so the
    // dot in "/a.b/c" does not count.
    const Case cases[] = {
        {"/opt/app/pedido.ini", "/opt/app/", "/opt/app", "pedido.ini", ".ini"},
        {"pedido.ini", "", "", "pedido.ini", ".ini"},
        {"/pedido", "/", "/", "pedido", ""},
        {"C:\\App\\x.tar.gz", "C:\\App\\", "C:\\App", "x.tar.gz", ".gz"},
        {"/a.b/c", "/a.b/", "/a.b", "c", ""},
        {"/a/", "/a/", "/a", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.f), c.path) << c.f;
        EXPECT_EQ(ExtractFileDir(c.f), c.dir) << c.f;
        EXPECT_EQ(ExtractFileName(c.f), c.name) << c.f;
        EXPECT_EQ(ExtractFileExt(c.f), c.ext) << c.f;
    }
    EXPECT_EQ(ChangeFileExt("/a/prog.exe", ".ini"), "/a/prog.ini");
    // With no extension to replace, the new one is appended; the dot in the folder name is left
    // alone.
    EXPECT_EQ(ChangeFileExt("/a.b/prog", ".ini"), "/a.b/prog.ini");
    EXPECT_EQ(ChangeFileExt("prog.x", ""), "prog");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
    // An empty path stays empty, because adding a slash would turn a relative path into the root.
    // In the same way the root keeps its only slash below.
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
}

// Gives each test an empty folder of its own, removed afterwards with all that was created in it.
class StrUtilsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/strutils_testXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string dir_;
};

TEST_F(StrUtilsFiles, ReadWriteAndDirectories) {
    const std::string f = dir_ + "/a/b/c/data.bin";
    EXPECT_FALSE(FileExists(f));
    EXPECT_EQ(FileSizeOf(f), -1);
    // WriteFileBytes needs an existing folder, so the three missing levels are created first.
    ASSERT_TRUE(ForceDirectories(ExtractFileDir(f)));
    EXPECT_TRUE(DirectoryExists(dir_ + "/a/b/c"));
    EXPECT_FALSE(FileExists(dir_ + "/a/b/c"));  // a folder is not a file
    // The zero byte and 0xFF show that content passes through as raw bytes, neither cut short nor
    // converted.
    const std::string bytes("x\0y\xFF", 4);
    WriteFileBytes(f, bytes);
    EXPECT_TRUE(FileExists(f));
    EXPECT_EQ(FileSizeOf(f), 4);
    EXPECT_EQ(ReadFileBytes(f), bytes);
    EXPECT_TRUE(DeleteFile(f));
    EXPECT_FALSE(FileExists(f));
    // Deleting a file that is already gone reports false and does not throw.
    EXPECT_FALSE(DeleteFile(f));
}

TEST_F(StrUtilsFiles, ErrorsNameTheFile) {
    const std::string missing = dir_ + "/none.txt";
    try {
        ReadFileBytes(missing);
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    const std::string bad = dir_ + "/no/such/dir/out.txt";
    try {
        // The missing folders are not created on the way; the write fails, and the message must
        // contain the full path.
        WriteFileBytes(bad, "x");
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
    }
}

TEST(StrUtilsSystem, ProgramAndMachine) {
    const std::string real = ProgramFileName();
    EXPECT_FALSE(real.empty());
    SetProgramFileName("/opt/loja/RODERAD");
    EXPECT_EQ(ProgramFileName(), "/opt/loja/RODERAD");
    // An empty name drops the override and brings back the name found at the start, which later
    // tests depend on.
    SetProgramFileName("");
    EXPECT_EQ(ProgramFileName(), real);
    EXPECT_FALSE(ComputerName().empty());
    EXPECT_EQ(CurrentProcessId(), static_cast<std::uint32_t>(getpid()));
}

// The shared name is the current name; a change gives a new one and leaves
// the one handed out before as it was.
TEST(StrUtilsSystem, SharedProgramName) {
    const std::string real = ProgramFileName();
    const auto first = SharedProgramFileName();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, real);
    // Compares the handles themselves, not the text they point to.
    EXPECT_EQ(SharedProgramFileName(), first);  // unchanged name: the same text
    SetProgramFileName("/opt/loja/RODERAD");
    const auto changed = SharedProgramFileName();
    EXPECT_EQ(*changed, "/opt/loja/RODERAD");
    EXPECT_EQ(*first, real);
    SetProgramFileName("");
    EXPECT_EQ(*SharedProgramFileName(), real);
    // The handle taken during the override keeps its text even after the name has gone back.
    EXPECT_EQ(*changed, "/opt/loja/RODERAD");
}

TEST(StrUtilsSystem, TempDirectoryFollowsTmpdir) {
    const char* old = std::getenv("TMPDIR");
    // The value is copied at once, because the pointer from getenv may no longer be valid after
    // setenv.
    const std::string saved = old ? old : "";
    setenv("TMPDIR", "/var/tmp", 1);
    // The variable is read again on each call, and a closing slash is added when it is missing.
    EXPECT_EQ(GetTempDirectory(), "/var/tmp/");
    unsetenv("TMPDIR");
    EXPECT_EQ(GetTempDirectory(), "/tmp/");
    // If TMPDIR was not set before, the unsetenv above has already restored that state.
    if (old) setenv("TMPDIR", saved.c_str(), 1);
}

}  // namespace
