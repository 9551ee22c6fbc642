/*
 * Checks TStringList from the outside: positional edits, name and value lines, the text, comma and
 * delimited forms, sorted insertion and searching, custom sorting, and file input and output.
 * Lists are filled by hand, through ListOf or from text, and most checks then compare the Items()
 * vector, so order and duplicates count as much as content. Settings such as Delimiter, Dups or
 * case sensitivity are changed midway in several tests, so the later steps depend on the earlier
 * ones. The file tests share a fixture that gives each test its own temporary directory.
 */
#include "rtl/StringList.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"
#include "rtl/StrUtils.h"

namespace {

using namespace rtl;
using Items = std::vector<std::string>;

// Goes through Add on an unsorted list, so the items keep the given order, duplicates included.
TStringList ListOf(const Items& items) {
    TStringList l;
    for (const auto& s : items) l.Add(s);
    return l;
}

TEST(StringList, AddInsertDeleteAndBounds) {
    TStringList l;
    EXPECT_EQ(l.Add("b"), 0u);
    EXPECT_EQ(l.Add("b"), 1u);  // unsorted lists keep duplicates whatever Dups says
    l.Insert(0, "a");
    // An index equal to the count is valid and appends: the list holds three items here, so 3 is
    // the end. Further down, Insert(5) on three items throws.
    l.Insert(3, "c");
    EXPECT_EQ(l.Items(), (Items{"a", "b", "b", "c"}));
    l.Delete(1);
    l.Exchange(0, 2);
    EXPECT_EQ(l.Items(), (Items{"c", "b", "a"}));
    // The target index refers to the list after the item has been taken out: "c" leaves 0, the
    // rest is b, a, and "c" lands at 2.
    l.Move(0, 2);
    EXPECT_EQ(l.Items(), (Items{"b", "a", "c"}));
    l.SetStrings(1, "x");
    EXPECT_EQ(l[1], "x");
    EXPECT_THROW(l[3], EStringListError);
    EXPECT_THROW(l.Delete(3), EStringListError);
    EXPECT_THROW(l.Insert(5, "z"), EStringListError);
    try {
        (void)l[7];
    } catch (const EStringListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (7)");
    }
}

TEST(StringList, NamesAndValues) {
    // The line without a separator keeps its place among the others, which is why "Vazio" is found
    // at index 3.
    TStringList l(std::string_view("Host=srv01\r\nPorta=3050\r\nsem separador\r\nVazio=\r\nUrl=a=b"));
    EXPECT_EQ(l.Values("host"), "srv01");  // names without regard to case
    EXPECT_EQ(l.Values("Porta"), "3050");
    // The first separator ends the name; later ones belong to the value.
    EXPECT_EQ(l.Values("Url"), "a=b");
    EXPECT_EQ(l.Values("nada"), "");
    EXPECT_EQ(l.Values("sem separador"), "");
    EXPECT_EQ(l.IndexOfName("VAZIO"), 3);
    EXPECT_EQ(l.Names(0), "Host");
    EXPECT_EQ(l.Names(2), "");
    EXPECT_EQ(l.ValueFromIndex(4), "a=b");
    EXPECT_EQ(l.ValueFromIndex(2), "");

    // The whole line is rewritten with the caller's spelling of the name, so "Porta" turns into
    // "PORTA" at the same index.
    l.SetValue("PORTA", "3051");
    EXPECT_EQ(l[1], "PORTA=3051");
    l.SetValue("Novo", "1");
    EXPECT_EQ(l[l.Count() - 1], "Novo=1");
    // An empty value removes the line, whereas "Vazio=" read from text stays in the list.
    l.SetValue("host", "");
    EXPECT_EQ(l.IndexOfName("Host"), -1);

    // The separator is applied at lookup time, so it can change on a filled list.
    l.NameValueSeparator = ':';
    l.Add("k:v");
    EXPECT_EQ(l.Values("K"), "v");

    // Case sensitivity governs name lookup as well as item lookup.
    l.SetCaseSensitive(true);
    EXPECT_EQ(l.Values("K"), "");
    EXPECT_EQ(l.Values("k"), "v");
}

TEST(StringList, Text) {
    struct Case {
        const char* text;
        Items items;
    };
    // CRLF, LF and a lone CR each end a line. A break at the very end adds no further item, so
    // "\r\n" gives one empty item while "" gives none.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},     {"a\nb", {"a", "b"}}, {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}}, {"\r\n", {""}},       {"", {}},
    };
    for (const auto& c : cases) {
        TStringList l;
        l.SetText(c.text);
        EXPECT_EQ(l.Items(), c.items) << c.text;
    }
    // The last item gets its line break too, which is what lets a trailing empty item survive
    // reading back.
    EXPECT_EQ(ListOf({"a", "", "b"}).Text(), "a\r\n\r\nb\r\n");
    EXPECT_EQ(TStringList().Text(), "");
    TStringList unix = ListOf({"a", "b"});
    unix.LineBreak = "\n";
    EXPECT_EQ(unix.Text(), "a\nb\n");
}

TEST(StringList, CommaTextWrite) {
    struct Case {
        Items items;
        const char* text;
    };
    // Blanks, control characters, commas and quotes force quoting, and an inner quote is doubled.
    // A single empty item is written as a pair of quotes, since plain empty text stands for a list
    // with no items.
    const Case cases[] = {
        {{"a", "b", "c"}, "a,b,c"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"a,b", "c"}, "\"a,b\",c"},
        {{"say \"hi\"", "x"}, "\"say \"\"hi\"\"\",x"},
        {{"a", "", "b"}, "a,,b"},
        {{""}, "\"\""},
        {{"", ""}, ","},
        {{}, ""},
        {{"tab\there"}, "\"tab\there\""},
        {{"ação"}, "ação"},
    };
    for (const auto& c : cases) EXPECT_EQ(ListOf(c.items).CommaText(), c.text) << c.text;
}

TEST(StringList, CommaTextRead) {
    struct Case {
        const char* text;
        Items items;
    };
    // Blanks around an item are dropped, but a comma at either end still yields an empty item. A
    // missing closing quote takes the rest of the text, and text straight after a closing quote
    // starts a new item.
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a b c", {"a", "b", "c"}},  // blanks split too
        {"  a ,  b  ", {"a", "b"}},
        {"\"a b\",c", {"a b", "c"}},
        {"\"a \"\"q\"\" b\",c", {"a \"q\" b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"\"\"", {""}},
        {"", {}},
        {"\"unclosed", {"unclosed"}},
        {"\"a\"b,c", {"a", "b", "c"}},
        {"ação,é", {"ação", "é"}},
    };
    for (const auto& c : cases) {
        TStringList l;
        l.SetCommaText(c.text);
        EXPECT_EQ(l.Items(), c.items) << c.text;
    }
}

TEST(StringList, DelimitedTextAndStrictDelimiter) {
    TStringList l;
    l.Delimiter = ';';
    l.QuoteChar = '\'';
    l.SetDelimitedText("a b;'c;d';x,y");
    EXPECT_EQ(l.Items(), (Items{"a", "b", "c;d", "x,y"}));
    EXPECT_EQ(l.DelimitedText(), "a;b;'c;d';x,y");
    // CommaText always uses ',' and '"'.
    EXPECT_EQ(l.CommaText(), "a,b,c;d,\"x,y\"");

    TStringList s;
    // With StrictDelimiter the blanks are ordinary characters: they neither split nor get trimmed,
    // and need no quotes when written.
    s.StrictDelimiter = true;
    s.Delimiter = '|';
    s.SetDelimitedText(" a b | c|");
    EXPECT_EQ(s.Items(), (Items{" a b ", " c", ""}));
    EXPECT_EQ(s.DelimitedText(), " a b | c|");
    s.Clear();
    s.Add("x|y");
    s.Add("q\"");
    // The second item holds q and a quote: opening quote, q, the doubled quote, closing quote.
    EXPECT_EQ(s.DelimitedText(), "\"x|y\"|\"q\"\"\"");
    // Round trip through the text.
    TStringList back;
    back.StrictDelimiter = true;
    back.Delimiter = '|';
    back.SetDelimitedText(s.DelimitedText());
    EXPECT_EQ(back.Items(), s.Items());
}

TEST(StringList, SortedFindAndDuplicates) {
    TStringList l;
    l.SetSorted(true);
    for (const char* s : {"pera", "Banana", "abacaxi", "Água", "uva"}) l.Add(s);
    // "Água" sorts between "abacaxi" and "Banana", which a plain byte comparison of UTF-8 would
    // not give.
    EXPECT_EQ(l.Items(), (Items{"abacaxi", "Água", "Banana", "pera", "uva"}));
    std::size_t at = 99;
    EXPECT_TRUE(l.Find("BANANA", at));
    EXPECT_EQ(at, 2u);
    // On a miss, the index is where the item would be inserted: "laranja" belongs after "Banana"
    // at 2, so 3.
    EXPECT_FALSE(l.Find("laranja", at));
    EXPECT_EQ(at, 3u);
    EXPECT_EQ(l.IndexOf("UVA"), 4);
    EXPECT_EQ(l.IndexOf("kiwi"), -1);

    // Ignore: the existing index comes back and nothing is added.
    EXPECT_EQ(l.Add("PERA"), 3u);
    EXPECT_EQ(l.Count(), 5u);

    l.Dups = Duplicates::Accept;
    EXPECT_EQ(l.Add("PERA"), 3u);
    EXPECT_EQ(l.Count(), 6u);

    l.Dups = Duplicates::Error;
    try {
        l.Add("uva");
        FAIL() << "no exception";
    } catch (const EStringListError& e) {
        EXPECT_STREQ(e.what(), "String list does not allow duplicates");
    }
    // The refused item must leave the list as it was.
    EXPECT_EQ(l.Count(), 6u);

    // A caller-chosen position could break the order that Find relies on, so a sorted list refuses
    // both calls.
    EXPECT_THROW(l.Insert(0, "x"), EStringListError);
    EXPECT_THROW(l.SetStrings(0, "x"), EStringListError);
}

TEST(StringList, CaseSensitivity) {
    TStringList l = ListOf({"Abc", "abc"});
    EXPECT_EQ(l.IndexOf("ABC"), 0);
    l.SetCaseSensitive(true);
    EXPECT_EQ(l.IndexOf("ABC"), -1);
    EXPECT_EQ(l.IndexOf("abc"), 1);

    TStringList s;
    s.SetCaseSensitive(true);
    s.SetSorted(true);
    s.Dups = Duplicates::Error;
    s.Add("b");
    s.Add("B");
    s.Add("a");
    // "b" and "B" are distinct here, so Duplicates::Error lets both in, lower case first.
    EXPECT_EQ(s.Items(), (Items{"a", "b", "B"}));
    EXPECT_THROW(s.Add("B"), EStringListError);
    // Switching to case-insensitive keeps the list sorted for Find.
    s.SetCaseSensitive(false);
    EXPECT_GE(s.IndexOf("A"), 0);
}

TEST(StringList, SortAndCustomSort) {
    TStringList l = ListOf({"10", "9", "b", "A"});
    l.Sort();
    // Items compare as text, so "10" comes before "9".
    EXPECT_EQ(l.Items(), (Items{"10", "9", "A", "b"}));
    l = ListOf({"10", "9", "100"});
    // The callback gets the list and two indexes, not the strings, and returns a negative, zero or
    // positive number.
    l.CustomSort(
        [](const TStringList& list, std::size_t a, std::size_t b) { return std::stoi(list[a]) - std::stoi(list[b]); });
    EXPECT_EQ(l.Items(), (Items{"9", "10", "100"}));
    // Sorting a list that becomes Sorted orders it at once.
    TStringList u = ListOf({"c", "a", "b"});
    u.SetSorted(true);
    EXPECT_EQ(u.Items(), (Items{"a", "b", "c"}));
}

TEST(StringList, AddStringsToItself) {
    TStringList l = ListOf({"a", "b"});
    // Source and target are the same object, so the copy has to stop at the original two items
    // while the list grows.
    l.AddStrings(l);
    EXPECT_EQ(l.Items(), (Items{"a", "b", "a", "b"}));
}

class StringListFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the template must be a writable
        // array.
        char tmpl[] = "/tmp/stringlist_testXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string dir_;
};

TEST_F(StringListFiles, LoadAndSave) {
    struct Case {
        std::string bytes;
        Items items;
    };
    // The byte order mark is a literal of its own because a hex escape takes every hex digit that
    // follows, and the "a" of "ação" is one.
    const Case cases[] = {
        {"\xEF\xBB\xBF"
         "ação\r\nb\r\n",
         {"ação", "b"}},                      // mark dropped
        {"a\xE7\xE3o\n\x80", {"ação", "€"}},  // not UTF-8: Windows-1252
        {"", {}},
    };
    const std::string f = dir_ + "/list.txt";
    for (const auto& c : cases) {
        WriteFileBytes(f, c.bytes);
        TStringList l;
        l.LoadFromFile(f);
        EXPECT_EQ(l.Items(), c.items);
    }
    TStringList out = ListOf({"ação", "x"});
    out.SaveToFile(f);
    EXPECT_EQ(ReadFileBytes(f), "ação\r\nx\r\n");
    out.SaveToFile(f, true);
    EXPECT_EQ(ReadFileBytes(f),
              "\xEF\xBB\xBF"
              "ação\r\nx\r\n");
}

TEST_F(StringListFiles, ErrorsNameTheFile) {
    TStringList l;
    const std::string missing = dir_ + "/missing.txt";
    try {
        l.LoadFromFile(missing);
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos);
    }
    // The parent directories do not exist, so the file cannot be created.
    const std::string bad = dir_ + "/no/dir/x.txt";
    try {
        l.SaveToFile(bad);
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find(bad), std::string::npos);
    }
}

}  // namespace
