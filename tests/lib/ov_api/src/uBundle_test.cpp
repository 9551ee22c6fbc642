/*
 * Checks the name=value store TBundle, its configuration counterpart TConfiguration and the prefix
 * views that Subset returns. Text enters through setters, streams, files or delimited text and
 * becomes one line per pair; many tests then compare GetText, which ends lines with CR LF, so
 * spelling, order and line count are checked together. A subset keeps no text pairs of its own:
 * reads and writes go to the parent configuration with the prefix and a dot in front. The last
 * tests share bundles between threads and count on each call leaving the content whole.
 */
#include "ov_api/uBundle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ov_api/uExceptions.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/StrUtils.h"

using core::IBundle;
using core::IConfiguration;
using core::TBundle;
using core::TConfiguration;

namespace {

// Goes through the stream loader, so the literal is parsed like a loaded file: names and values
// are trimmed.
std::shared_ptr<IBundle> BundleOf(const std::string& text) {
    auto b = TBundle::Create();
    std::istringstream in(text);
    b->LoadFromStream(in);
    return b;
}

std::shared_ptr<IConfiguration> ConfigOf(const std::string& text) {
    auto c = TConfiguration::Create();
    std::istringstream in(text);
    c->LoadFromStream(in);
    return c;
}

class TempDir {
public:
    TempDir() {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char tmpl[] = "/tmp/bundle_test_XXXXXX";
        path_ = ::mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// --- keys and values ---------------------------------------------------------------

TEST(Bundle, SetReplacesLinesWithoutRegardToCase) {
    auto b = TBundle::Create();
    b->SetString("a", "1");
    EXPECT_EQ(b->GetText(), "a=1\r\n");
    b->SetString("A", "2");
    EXPECT_EQ(b->GetText(), "A=2\r\n");
    b->SetString("ação", "x");
    b->SetString("AÇÃO", "y");
    EXPECT_EQ(b->Count(), 2);
    EXPECT_EQ(b->GetString("Ação"), "y");
}

// A name is found as AnsiSameText compares it: ASCII names without regard to
// case, accented ones through the collation (the accent counts, its case does not).
TEST(Bundle, NamesAreFoundAsTheCollationComparesThem) {
    core::TqvStringList l;
    for (const char* linha : {"sem separador", "Ação=1", "host2=2", " PRECO =3", "=4", "x y=5", "e=6", "Host=7", "K=8",
                              "Dispositivos.CodBarrasBalanca=9", "Miscelaneas.Operação=10"})
        l.Add(linha);
    // Besides case and accent variants these include near misses: "Hos" and "Hostt" lie one letter
    // either side of "Host", and " Host" has a blank that the lookup does not trim.
    const char* const nomes[] = {"Host",
                                 "HOST",
                                 "host2",
                                 "Ação",
                                 "AÇÃO",
                                 "acao",
                                 "Preço",
                                 "preco",
                                 "é",
                                 "e",
                                 "E",
                                 "",
                                 "x y",
                                 "X Y",
                                 "K",
                                 "k",
                                 "Hos",
                                 "Hostt",
                                 " Host",
                                 "dispositivos.codbarrasbalanca",
                                 "Dispositivos.CodBarrasBalanç",
                                 "MISCELANEAS.OPERAÇÃO",
                                 "Miscelaneas.Operacao"};
    for (const char* nome : nomes) {
        int esperado = -1;
        for (std::size_t i = 0; i < l.Count() && esperado < 0; ++i) {
            const std::string& s = l[i];
            const std::size_t p = s.find('=');
            if (p != std::string::npos && rtl::AnsiSameText(rtl::Trim(s.substr(0, p)), nome))
                esperado = static_cast<int>(i);
        }
        EXPECT_EQ(l.IndexOfName(nome), esperado) << nome;
    }
    EXPECT_EQ(l.IndexOfName("host"), 7);
    EXPECT_EQ(l.IndexOfName("AÇÃO"), 1);
    EXPECT_EQ(l.IndexOfName("acao"), -1);
    EXPECT_EQ(l.IndexOfName("preco"), 3);
    EXPECT_EQ(l.IndexOfName("DISPOSITIVOS.CODBARRASBALANCA"), 9);
    EXPECT_EQ(l.IndexOfName("miscelaneas.operação"), 10);
}

TEST(Bundle, NamesAndValuesAreTrimmed) {
    auto b = BundleOf("  nome = João \r\n");
    EXPECT_EQ(b->GetString("nome"), "João");
    EXPECT_EQ(b->KeyAt(0), "nome");
    EXPECT_TRUE(b->ContainsKey("NOME"));
    // The key asked for is not trimmed.
    EXPECT_FALSE(b->ContainsKey(" nome"));
}

TEST(Bundle, FurtherEqualSignsBelongToTheValue) {
    // The name ends at the first '='; later ones, as in a query string, stay in the value.
    auto b = BundleOf("url=http://x/?a=1&b=2\r\n");
    EXPECT_EQ(b->GetString("url"), "http://x/?a=1&b=2");
}

TEST(Bundle, EmptyValueKeepsItsLine) {
    auto b = TBundle::Create();
    b->SetString("x", "");
    EXPECT_EQ(b->GetText(), "x=\r\n");
    EXPECT_TRUE(b->ContainsKey("x"));
    EXPECT_EQ(b->GetStringDef("x", "d"), "");
    EXPECT_EQ(b->GetStringDef("y", "d"), "d");
    EXPECT_EQ(b->GetValue("y", std::string_view("d")), "d");
}

struct TypedCase {
    const char* text;  // the bundle's content
    int intDef;        // GetIntegerDef("k", 7)
    bool intRaises;    // GetInteger("k")
    double floatDef;   // GetFloatDef("k", -1)
    int boolDef;       // GetBooleanDef("k", false): 0/1, -1 not checked
};

class TypedGetters : public ::testing::TestWithParam<TypedCase> {};

// Runs once per row, checking that the Def getters and GetValue agree and that the plain integer
// getter raises where they fall back.
TEST_P(TypedGetters, ConvertOrFallBack) {
    const auto& c = GetParam();
    auto b = BundleOf(c.text);
    EXPECT_EQ(b->GetIntegerDef("k", 7), c.intDef);
    EXPECT_EQ(b->GetValue("k", 7), c.intDef);
    if (c.intRaises) {
        EXPECT_THROW(b->GetInteger("k"), rtl::EConvertError);
    } else {
        EXPECT_EQ(b->GetInteger("k"), c.intDef);
    }
    EXPECT_DOUBLE_EQ(b->GetFloatDef("k", -1), c.floatDef);
    EXPECT_DOUBLE_EQ(b->GetValue("k", -1.0), c.floatDef);
    if (c.boolDef >= 0) {
        EXPECT_EQ(b->GetBooleanDef("k", false), c.boolDef != 0);
    }
}

// An absent key behaves like an unreadable value: "other=1" gives the same results as "k=abc". In
// "k=2,5" the comma is the decimal separator, so the float is 2.5, but the integer getters do not
// round: GetInteger raises and GetIntegerDef returns 7.
INSTANTIATE_TEST_SUITE_P(
    Values, TypedGetters,
    ::testing::Values(TypedCase{"k=42\r\n", 42, false, 42.0, 1}, TypedCase{"k=abc\r\n", 7, true, -1.0, 0},
                      TypedCase{"k=\r\n", 7, true, -1.0, 0}, TypedCase{"other=1\r\n", 7, true, -1.0, 0},
                      TypedCase{"k=0\r\n", 0, false, 0.0, 0}, TypedCase{"k=2,5\r\n", 7, true, 2.5, -1}));

TEST(Bundle, BooleansAndFloatsUseTheProgramsFormats) {
    auto b = TBundle::Create();
    b->SetBoolean("f", true);
    b->SetBoolean("g", false);
    b->SetFloat("x", 1234.5);
    b->SetInteger("n", -12);
    EXPECT_EQ(b->GetText(), "f=True\r\ng=False\r\nx=1234,5\r\nn=-12\r\n");
    EXPECT_TRUE(b->GetBoolean("f"));
    EXPECT_FALSE(b->GetBoolean("g"));
    EXPECT_DOUBLE_EQ(b->GetFloat("x"), 1234.5);
    EXPECT_EQ(b->GetInteger("n"), -12);
    // Words are read without regard to case and a number is read as a boolean as well; other text,
    // such as "talvez", raises, and so does an absent key.
    for (const char* t : {"true", "TRUE", "1"}) {
        b->SetString("t", t);
        EXPECT_TRUE(b->GetBoolean("t")) << t;
    }
    b->SetString("t", "talvez");
    EXPECT_THROW(b->GetBoolean("t"), rtl::EConvertError);
    EXPECT_THROW(b->GetBoolean("absent"), rtl::EConvertError);
}

TEST(Bundle, RemoveAndClear) {
    auto b = BundleOf("a=1\r\nb=2\r\nc=3\r\n");
    b->Remove("B");
    EXPECT_EQ(b->GetText(), "a=1\r\nc=3\r\n");
    b->Remove("zz");
    EXPECT_EQ(b->Count(), 2);
    b->Clear();
    EXPECT_EQ(b->Count(), 0);
    // An index outside the list gives an empty string instead of raising, both past the end and
    // below zero.
    EXPECT_EQ(b->KeyAt(0), "");
    EXPECT_EQ(b->KeyAt(-1), "");
}

// --- variants ---------------------------------------------------------------------

TEST(Bundle, VariantsAreStoredAsBase64OnOneLine) {
    auto b = TBundle::Create();
    b->SetVariant("v", rtl::Variant(1));
    EXPECT_EQ(b->GetText(), "v=AwABAAAA\r\n");
    EXPECT_TRUE(b->GetVariant("v") == rtl::Variant(1));
    EXPECT_EQ(b->GetVariant("absent").Type(), rtl::VarType::Empty);

    // Long enough for encoders that wrap their output to insert line breaks; those must not
    // appear, since a saved bundle would be read back with the value split over several lines.
    const std::string longText(200, 'x');
    b->SetVariant("t", rtl::Variant(longText));
    EXPECT_EQ(b->Count(), 2);
    EXPECT_EQ(b->GetString("t").find_first_of("\r\n"), std::string::npos);
    EXPECT_TRUE(b->GetVariant("t") == rtl::Variant(longText));
}

TEST(Bundle, VariantReadSkipsCharactersOutsideTheAlphabet) {
    auto b = TBundle::Create();
    // The line break and the blank are ignored, so this decodes to the same variant as the
    // unbroken text in the previous test.
    b->SetString("v", "AwAB\r\nAA AA");
    EXPECT_TRUE(b->GetVariant("v") == rtl::Variant(1));
    b->SetString("e", "");
    EXPECT_EQ(b->GetVariant("e").Type(), rtl::VarType::Empty);
    b->SetString("bad", "AQA=");  // type word 1: not a stored type
    EXPECT_THROW(b->GetVariant("bad"), rtl::Exception);
}

TEST(Bundle, UnassignedVariantStoresNothing) {
    auto b = TBundle::Create();
    EXPECT_THROW(b->SetVariant("v", rtl::Variant()), rtl::Exception);
    EXPECT_FALSE(b->ContainsKey("v"));
}

// --- delimited text ---------------------------------------------------------------------

TEST(Bundle, SetDelimitedTextAddsPairsAndSkipsEmptyNames) {
    auto b = BundleOf("keep=yes\r\nb=old\r\n");
    // Split at ';', this yields "a=1", " b = 2", an empty entry, "=3" and a last empty entry. Only
    // the first two have names; b replaces the old value and keep is untouched, so three lines
    // remain.
    b->SetDelimitedText("a=1; b = 2;;=3;");
    EXPECT_EQ(b->GetString("a"), "1");
    EXPECT_EQ(b->GetString("b"), "2");
    EXPECT_EQ(b->GetString("keep"), "yes");
    EXPECT_EQ(b->Count(), 3);
}

TEST(Bundle, SetDelimitedTextOfBlankTextDoesNothing) {
    auto b = BundleOf("a=1\r\n");
    b->SetDelimitedText("");
    b->SetDelimitedText("   \r\n ");
    EXPECT_EQ(b->GetText(), "a=1\r\n");
}

TEST(Bundle, SetDelimitedTextReadsQuotedEntriesAndLineBreaks) {
    auto b = TBundle::Create();
    // Quotes protect the ';' inside them, so "msg=a;b" stays one entry. A doubled quote inside a
    // quoted entry stands for one quote, and the line break after x=1 separates entries just as
    // ';' does.
    b->SetDelimitedText("\"msg=a;b\";x=1\r\ny=2;\"q=say \"\"hi\"\"\"");
    EXPECT_EQ(b->GetString("msg"), "a;b");
    EXPECT_EQ(b->GetString("x"), "1");
    EXPECT_EQ(b->GetString("y"), "2");
    EXPECT_EQ(b->GetString("q"), "say \"hi\"");
}

TEST(Bundle, SetDelimitedTextWithANulStopsThere) {
    auto b = TBundle::Create();
    // The length 11 is needed because the constructor would otherwise stop at the NUL itself:
    // seven characters before it, the NUL, and three after.
    b->SetDelimitedText(std::string("a=1;b=2\0c=3", 11));
    EXPECT_EQ(b->GetString("b"), "2");
    EXPECT_FALSE(b->ContainsKey("c"));
}

// --- merge, assign, clone ------------------------------------------------------------------

TEST(Bundle, MergeCopiesEveryPairExactly) {
    auto src = TBundle::Create();
    // Separators, line breaks and quotes in values show that pairs are copied directly; passing
    // them through delimited text would split or unquote them.
    src->SetString("msg", "a;b");
    src->SetString("multi", "line1\r\nline2");
    src->SetString("quoted", "\"x\"");
    src->SetString("shared", "new");
    auto dst = BundleOf("shared=old\r\nmine=1\r\n");
    dst->Merge(src);
    EXPECT_EQ(dst->GetString("msg"), "a;b");
    EXPECT_EQ(dst->GetString("multi"), "line1\r\nline2");
    EXPECT_EQ(dst->GetString("quoted"), "\"x\"");
    EXPECT_EQ(dst->GetString("SHARED"), "new");
    EXPECT_EQ(dst->GetString("mine"), "1");
    // Four source pairs plus two existing ones, less the shared name: 4 + 2 - 1 = 5.
    EXPECT_EQ(dst->Count(), 5);
    // The source is left as it was.
    EXPECT_EQ(src->Count(), 4);
}

TEST(Bundle, AssignReplacesTheContentExactly) {
    auto src = TBundle::Create();
    src->SetString("msg", "a;b");
    src->SetString("multi", "x\ny");
    auto dst = BundleOf("old=1\r\n");
    dst->Assign(src);
    EXPECT_FALSE(dst->ContainsKey("old"));
    EXPECT_EQ(dst->GetString("msg"), "a;b");
    EXPECT_EQ(dst->GetString("multi"), "x\ny");
    EXPECT_EQ(dst->Count(), 2);
    // Clearing the target before reading the source would lose everything here.
    dst->Assign(dst);  // assigning to itself keeps the content
    EXPECT_EQ(dst->Count(), 2);
}

TEST(Bundle, CloneIsIndependentAndExact) {
    auto c = ConfigOf("a=1\r\nb=2\r\nc=3\r\n");
    c->SetString("d", "x;y\r\nz");
    auto copy = c->Clone();
    EXPECT_EQ(copy->GetText(), c->GetText());
    EXPECT_EQ(copy->GetString("d"), "x;y\r\nz");
    copy->SetString("a", "changed");
    copy->Remove("b");
    EXPECT_EQ(c->GetString("a"), "1");
    EXPECT_TRUE(c->ContainsKey("b"));
    // A clone is a full configuration.
    EXPECT_EQ(copy->Subset("a")->GetString(""), "changed");
}

// --- files and streams ------------------------------------------------------------

TEST(Bundle, SaveAndLoadFile) {
    TempDir dir;
    auto b = TBundle::Create();
    b->SetString("nome", "João");
    b->SetInteger("n", 5);
    b->SaveToFile(dir.File("b.txt"));
    EXPECT_EQ(rtl::ReadFileBytes(dir.File("b.txt")), "nome=João\r\nn=5\r\n");
    auto back = TBundle::Create();
    // Must vanish on loading: the file replaces the content and is not merged into it.
    back->SetString("gone", "1");
    back->LoadFromFile(dir.File("b.txt"));
    EXPECT_EQ(back->GetText(), "nome=João\r\nn=5\r\n");
}

TEST(Bundle, LoadAcceptsByteOrderMarkAnd8BitFiles) {
    TempDir dir;
    // Without removing the mark, the first name would include it and "level" would not be found.
    // LF and a lone CR both end a line here.
    rtl::WriteFileBytes(dir.File("bom.conf"), "\xEF\xBB\xBFlevel=DEBUG\nx=1\r");
    auto b = TBundle::Create();
    b->LoadFromFile(dir.File("bom.conf"));
    EXPECT_EQ(b->GetString("level"), "DEBUG");
    EXPECT_EQ(b->GetString("x"), "1");
    // The byte E3 followed by 'o' is not valid UTF-8, so the file is read in the 8-bit code page,
    // where E3 is ã.
    rtl::WriteFileBytes(dir.File("ansi.conf"), "nome=Jo\xE3o\r\n");
    b->LoadFromFile(dir.File("ansi.conf"));
    EXPECT_EQ(b->GetString("nome"), "João");
}

TEST(Bundle, LoadOfAMissingFileRaisesAndKeepsTheContent) {
    auto b = BundleOf("a=1\r\n");
    // The old content survives, so the loader must not clear it until the file has been opened.
    EXPECT_THROW(b->LoadFromFile("/nonexistent/dir/file.conf"), rtl::Exception);
    EXPECT_EQ(b->GetString("a"), "1");
}

// --- subsets -------------------------------------------------------------------------

TEST(Subset, ReadsAndWritesUnderThePrefix) {
    auto c = ConfigOf("appender=FileAppender\r\nappender.FileAppender.FileName=x.log\r\n");
    auto s = c->Subset("appender.FileAppender");
    EXPECT_EQ(s->GetString("FileName"), "x.log");
    EXPECT_EQ(s->Count(), 1);
    EXPECT_EQ(s->KeyAt(0), "FileName");
    EXPECT_EQ(s->KeyAt(1), "");
    std::ostringstream out;
    s->SaveToStream(out);
    EXPECT_EQ(out.str(), "FileName=x.log\r\n");
    EXPECT_EQ(s->GetText(), "FileName=x.log\r\n");

    // Written straight into the configuration under the full name, as the next check on c shows;
    // Remove works the same way.
    s->SetInteger("MaxFileSize", 5);
    EXPECT_EQ(c->GetString("appender.FileAppender.MaxFileSize"), "5");
    EXPECT_EQ(s->GetIntegerDef("MaxFileSize", 10), 5);
    EXPECT_EQ(s->GetIntegerDef("Missing", 10), 10);
    EXPECT_TRUE(s->ContainsKey("maxfilesize"));
    s->Remove("MaxFileSize");
    EXPECT_FALSE(c->ContainsKey("appender.FileAppender.MaxFileSize"));
}

TEST(Subset, ClearRemovesOnlyTheKeysUnderThePrefix) {
    auto c = ConfigOf(
        "appender=FileAppender\r\nappender.FileAppender.FileName=x.log\r\n"
        "APPENDER.fileappender.Layout=SimpleLayout\r\nappender.FileAppenderX=1\r\nother=2\r\n");
    auto s = c->Subset("appender.FileAppender");
    // The prefix is compared with its dot and without regard to case: the
    // "APPENDER.fileappender.Layout" line goes, while "appender.FileAppenderX" stays because an X
    // stands where the dot would be.
    s->Clear();
    EXPECT_EQ(c->GetText(), "appender=FileAppender\r\nappender.FileAppenderX=1\r\nother=2\r\n");
}

TEST(Subset, PrefixIsMatchedWithoutRegardToCaseEverywhere) {
    auto c = ConfigOf("APPENDER.FileAppender.x=1\r\nappender.fileappender.y=2\r\n");
    auto s = c->Subset("appender.FileAppender");
    EXPECT_EQ(s->Count(), 2);
    EXPECT_EQ(s->KeyAt(0), "x");
    EXPECT_EQ(s->KeyAt(1), "y");
    EXPECT_EQ(s->GetString("X"), "1");
    EXPECT_EQ(s->GetText(), "x=1\r\ny=2\r\n");
}

TEST(Subset, LoadAndDelimitedTextGoUnderThePrefixAndKeepOtherKeys) {
    auto c = ConfigOf("p.keep=1\r\nq=2\r\n");
    auto s = c->Subset("p");
    std::istringstream in("a=1\r\n\r\n b = 2 \r\nnot a pair\r\n");
    // On a subset, loading adds to what is there, whereas loading a whole bundle replaces it;
    // p.keep therefore survives.
    s->LoadFromStream(in);
    s->SetDelimitedText("c=3;d=4");
    EXPECT_EQ(c->GetString("p.a"), "1");
    EXPECT_EQ(c->GetString("p.b"), "2");
    EXPECT_EQ(c->GetString("p.c"), "3");
    EXPECT_EQ(c->GetString("p.d"), "4");
    EXPECT_EQ(c->GetString("p.keep"), "1");
    EXPECT_EQ(c->GetString("q"), "2");
    // Lines without a name add nothing (no bare "p=" key).
    EXPECT_FALSE(c->ContainsKey("p"));
}

TEST(Subset, MergeAssignAndCloneWorkThroughThePrefix) {
    auto c = ConfigOf("s.a=1\r\nz=9\r\n");
    auto s = c->Subset("s");
    auto src = TBundle::Create();
    src->SetString("b", "x;y");
    s->Merge(src);
    EXPECT_EQ(c->GetString("s.b"), "x;y");

    auto copy = s->Clone();
    // A subset's clone holds its own copies under short names, so changing it no longer reaches c.
    EXPECT_EQ(copy->GetText(), "a=1\r\nb=x;y\r\n");
    copy->SetString("a", "changed");
    EXPECT_EQ(c->GetString("s.a"), "1");

    // A bundle merged from a subset receives the keys without the prefix.
    auto plain = TBundle::Create();
    plain->Merge(s);
    EXPECT_EQ(plain->GetText(), "a=1\r\nb=x;y\r\n");
}

TEST(Subset, SubsetOfASubset) {
    auto c = ConfigOf("a.b.c=1\r\n");
    auto ab = c->Subset("a")->Subset("b");
    EXPECT_EQ(ab->GetString("c"), "1");
    ab->SetString("d", "2");
    EXPECT_EQ(c->GetString("a.b.d"), "2");
    EXPECT_EQ(ab->Count(), 2);
}

TEST(Subset, VariantsStayInTheSubsetObject) {
    auto c = TConfiguration::Create();
    auto s = c->Subset("p");
    // Unlike text values, a variant is not written through to the configuration; it can be read
    // back from this subset object.
    s->SetVariant("v", rtl::Variant(7));
    EXPECT_TRUE(s->GetVariant("v") == rtl::Variant(7));
    EXPECT_FALSE(c->ContainsKey("p.v"));
}

TEST(Subset, EmptyKeyIsThePrefixItself) {
    auto c = ConfigOf("p=root\r\np.x=1\r\n");
    auto s = c->Subset("p");
    // An empty key is not turned into "p."; it addresses the name "p". Count leaves that line out
    // and sees just p.x.
    EXPECT_EQ(s->GetString(""), "root");
    EXPECT_EQ(s->Count(), 1);
}

// --- concurrency ----------------------------------------------------------------------

TEST(BundleConcurrency, ManyThreadsOnOneBundle) {
    auto c = TConfiguration::Create();
    auto s = c->Subset("sub");
    constexpr int kThreads = 8;
    constexpr int kKeys = 200;
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            try {
                for (int i = 0; i < kKeys; ++i) {
                    // The thread number makes each key unique, so a value read back wrong means
                    // that threads disturbed one another.
                    const std::string key = "t" + std::to_string(t) + "_" + std::to_string(i);
                    c->SetInteger(key, i);
                    if (c->GetInteger(key) != i) failed = true;
                    s->SetString(key, "v");
                    (void)s->Count();
                    (void)c->KeyAt(i);
                    (void)c->GetText();
                    if (i % 50 == 0) (void)c->Clone();
                    auto other = TBundle::Create();
                    other->SetString("m" + std::to_string(t), std::to_string(i));
                    c->Merge(other);
                }
            } catch (...) {
                // Recorded here because an exception leaving a std::thread function would
                // terminate the whole program.
                failed = true;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_FALSE(failed);
    EXPECT_EQ(s->Count(), kThreads * kKeys);
    // 1600 keys written directly, 1600 under "sub." and one "m" key per thread, overwritten on
    // each pass: 8 * 200 * 2 + 8 = 3208.
    EXPECT_EQ(c->Count(), kThreads * kKeys * 2 + kThreads);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(c->GetInteger("m" + std::to_string(t)), kKeys - 1);
}

TEST(BundleConcurrency, CrossMergeDoesNotDeadlock) {
    auto a = BundleOf("a=1\r\n");
    auto b = BundleOf("b=2\r\n");
    // The two threads use the bundles in opposite roles. If a call kept its own lock while waiting
    // for the other bundle's, each thread could hold what the other needs and the joins would
    // never return.
    std::thread t1([&] {
        for (int i = 0; i < 2000; ++i) a->Merge(b);
    });
    std::thread t2([&] {
        for (int i = 0; i < 2000; ++i) b->Assign(a);
    });
    t1.join();
    t2.join();
    // Whatever the interleaving, both end whole: a keeps its own key and b is a copy of a.
    EXPECT_TRUE(a->ContainsKey("a"));
    EXPECT_TRUE(b->ContainsKey("a"));
}

}  // namespace
