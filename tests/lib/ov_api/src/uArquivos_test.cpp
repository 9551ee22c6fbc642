/*
 * Checks file sizes and version lookups on small files made by the tests themselves.
 * ElfWithPackageNote builds the bytes of a library whose note carries JSON, Write stores them in
 * the fixture's directory, and the functions under test then read the version and flags back from
 * that path. The directory is created before each test and deleted after it, so no test sees
 * another's files.
 */
#include "ov_api/uArquivos.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "rtl/Exceptions.h"

namespace {

namespace fs = std::filesystem;
using namespace core;

class uArquivos : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests running at the same time apart; the removal
        // below clears what an earlier run with the same id may have left.
        dir = fs::temp_directory_path() / ("uArquivos_test_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (dir / name).string();
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path dir;
};

// A minimal 64-bit ELF file whose only section is a note block holding one
// package-metadata note ("FDO", type 0xcafe1a7e) with the given JSON.
std::string ElfWithPackageNote(const std::string& json) {
    // Writes the low bytes of v, least significant first: 0xcafe1a7e in 4 bytes becomes 7E 1A FE
    // CA. There is no bounds check, so the string must already reach at + width.
    auto put = [](std::string& b, std::size_t at, std::uint64_t v, int width) {
        for (int i = 0; i < width; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The note header is three 4-byte numbers: the name length (4, with its closing zero), the
    // length of the JSON with its zero, and the type.
    std::string note(12, '\0');
    put(note, 0, 4, 4);
    put(note, 4, json.size() + 1, 4);
    put(note, 8, 0xcafe1a7e, 4);
    // The explicit length keeps the zero after "FDO", which a plain C string would lose.
    note += std::string("FDO\0", 4);
    note += json;
    // This zero is counted in the length stored above; the padding to a multiple of 4 that follows
    // is not.
    note.push_back('\0');
    while (note.size() % 4) note.push_back('\0');

    // The layout is a 64-byte file header, the note, then two section headers of 64 bytes each.
    const std::size_t noteOff = 64, shOff = noteOff + note.size();
    std::string b(shOff + 2 * 64, '\0');
    // After the four magic bytes come 64-bit class, little-endian order and format version 1.
    b[0] = 0x7f, b[1] = 'E', b[2] = 'L', b[3] = 'F', b[4] = 2, b[5] = 1, b[6] = 1;
    put(b, 0x10, 3, 2);     // shared object
    put(b, 0x12, 0x3E, 2);  // x86-64
    put(b, 0x14, 1, 4);
    // The header says where the section table starts, and the next three fields give its own size,
    // the size of one entry and the number of entries.
    put(b, 0x28, shOff, 8);
    put(b, 0x34, 64, 2);
    put(b, 0x3A, 64, 2);
    put(b, 0x3C, 2, 2);
    b.replace(noteOff, note.size(), note);
    const std::size_t sh = shOff + 64;  // section 1; section 0 stays null
    put(b, sh + 4, 7, 4);               // SHT_NOTE
    put(b, sh + 0x18, noteOff, 8);
    put(b, sh + 0x20, note.size(), 8);
    put(b, sh + 0x30, 4, 8);
    return b;
}

TEST_F(uArquivos, TamanhoArquivo) {
    // A missing file gives -1, which differs from the 0 of an empty file or a directory. A mask is
    // accepted too and gives the size of the file it matches.
    EXPECT_EQ(TamanhoArquivo((dir / "nao_existe.txt").string()), -1);
    const std::string five = Write("cinco.txt", "12345");
    EXPECT_EQ(TamanhoArquivo(five), 5);
    Write("vazio.dat", "");
    EXPECT_EQ(TamanhoArquivo((dir / "vazio.dat").string()), 0);
    EXPECT_EQ(TamanhoArquivo((dir / "cin*.txt").string()), 5);
    EXPECT_EQ(TamanhoArquivo((dir / "*.none").string()), -1);
    EXPECT_EQ(TamanhoArquivo(dir.string()), 0);
}

TEST_F(uArquivos, VersionFromThePackageNote) {
    const std::string lib =
        Write("bemafi32.dll", ElfWithPackageNote(R"({"type":"deb","name":"bemafi32","version":"6.1.1.6"})"));
    // Starting at 9, which is none of the expected numbers, shows that all four are really
    // written.
    std::uint16_t major = 9, minor = 9, release = 9, build = 9;
    GetVersaoArquivo(lib, major, minor, release, build);
    EXPECT_EQ(major, 6);
    EXPECT_EQ(minor, 1);
    EXPECT_EQ(release, 1);
    EXPECT_EQ(build, 6);
    std::uint32_t ms = 0, ls = 0;
    GetVersaoArquivoMSLS(lib, ms, ls);
    // Each word packs two numbers, the first in the high 16 bits: 6.1 gives 0x00060001 and 1.6
    // gives 0x00010006.
    EXPECT_EQ(ms, 0x00060001u);
    EXPECT_EQ(ls, 0x00010006u);
    EXPECT_EQ(VersaoArquivo(lib), "6.1.1.6");
    EXPECT_EQ(FormatarVersaoArquivo(lib, "Brevanto %d.%d - Sistema de Automação Comercial"),
              "Brevanto 6.1 - Sistema de Automação Comercial");
    bool debug = true, pre = true, priv = true, special = true;
    EXPECT_TRUE(GetFileVersionFlags(lib, debug, pre, priv, special));
    EXPECT_FALSE(debug || pre || priv || special);
}

TEST_F(uArquivos, ShortVersionsAndFlags) {
    const std::string prog =
        Write("roderad", ElfWithPackageNote(R"({"version":"3.12","prerelease":true,"debug":true})"));
    // Parts missing from the version are filled with zeros.
    EXPECT_EQ(VersaoArquivo(prog), "3.12.0.0");
    // Each flag starts at the opposite of what is expected, so one left untouched fails the test.
    bool debug = false, pre = false, priv = true, special = true;
    EXPECT_TRUE(GetFileVersionFlags(prog, debug, pre, priv, special));
    EXPECT_TRUE(debug);
    EXPECT_TRUE(pre);
    EXPECT_FALSE(priv);
    EXPECT_FALSE(special);
}

TEST_F(uArquivos, FilesWithoutVersionInformation) {
    const std::string text = Write("leiame.txt", "nada aqui");
    const std::string elf = Write("libsemversao.so", ElfWithPackageNote(R"({"type":"deb","name":"x"})"));
    // Plain text, a note without a version and a path that does not exist must all give zeros.
    for (const std::string& file : {text, elf, (dir / "nao_existe").string()}) {
        std::uint16_t major = 9, minor = 9, release = 9, build = 9;
        GetVersaoArquivo(file, major, minor, release, build);
        EXPECT_EQ(major + minor + release + build, 0) << file;
        EXPECT_EQ(VersaoArquivo(file), "0.0.0.0") << file;
    }
    bool debug = true, pre = true, priv = true, special = true;
    EXPECT_FALSE(GetFileVersionFlags(text, debug, pre, priv, special));
    EXPECT_FALSE(debug || pre || priv || special);
    // A note without its version: the resource has no fixed part.
    try {
        GetFileVersionFlags(elf, debug, pre, priv, special);
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Can't read fixed file information");
    }
    // A truncated ELF file reads as one without version information.
    const std::string full = ElfWithPackageNote(R"({"version":"1.2.3.4"})");
    EXPECT_EQ(VersaoArquivo(Write("cortado.so", full.substr(0, full.size() - 40))), "0.0.0.0");
}

TEST_F(uArquivos, BareNameIsLookedUpLikeALibrary) {
    Write("libcomversao.so", ElfWithPackageNote(R"({"version":"2.0.5.1"})"));
    const char* old = std::getenv("LD_LIBRARY_PATH");
    // Copied because setenv may invalidate the pointer from getenv. The pointer itself is tested
    // later only for null, to tell an unset variable from an empty one.
    const std::string saved = old ? old : "";
    ::setenv("LD_LIBRARY_PATH", ("/nao/existe:" + dir.string()).c_str(), 1);
    // A non-fatal check, so the variable is restored below even when it fails. The first directory
    // in the path does not exist and must be passed over.
    EXPECT_EQ(VersaoArquivo("libcomversao.so"), "2.0.5.1");
    if (old)
        ::setenv("LD_LIBRARY_PATH", saved.c_str(), 1);
    else
        ::unsetenv("LD_LIBRARY_PATH");
}

}  // namespace
