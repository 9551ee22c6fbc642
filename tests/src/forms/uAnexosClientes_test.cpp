/*
 * Checks the rules for client attachments: which subjects are accepted, which files are
 * recompressed or opened, and how a stored name becomes a temporary file. A stored name is cut
 * down to its base name before it is written, so its folders have no say in where the file lands.
 */
#include "forms/uAnexosClientes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST(AnexosClientes, SubjectRules) {
    // An empty recusa means the subject is accepted. Spaces at the ends do not count, so "  ABCD
    // " is refused as four characters while five pass, and a repeated subject is found whatever
    // its case.
    struct Caso {
        const char* assunto;
        const char* recusa;
    } casos[] = {
        {"  ABCD  ", "Informe um assunto/descrição válido e tente novamente."},
        {"ABCDE", ""},
        {"Contrato", "Já existe um anexo com este mesmo assunto/descrição, informe outro e tente novamente."},
        {"CONTRATO", "Já existe um anexo com este mesmo assunto/descrição, informe outro e tente novamente."},
        {"Contrato 2", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.assunto);
        EXPECT_EQ(forms::RecusaAssunto(c.assunto, {"contrato", "RG FRENTE"}), c.recusa);
    }
}

TEST(AnexosClientes, WhichFilesAreRecompressedAndOpened) {
    EXPECT_TRUE(forms::RecomprimirAnexo("/home/x/foto.jpg"));
    EXPECT_TRUE(forms::RecomprimirAnexo("foto.jpeg"));
    EXPECT_FALSE(forms::RecomprimirAnexo("FOTO.JPG")) << "a capitalised extension is stored unchanged";
    EXPECT_FALSE(forms::RecomprimirAnexo("doc.pdf"));
    EXPECT_FALSE(forms::RecomprimirAnexo("x.jp"));
    for (const char* ok : {"a.pdf", "b.JPG", "c.xlsx", "d.txt", "e.xml", "f.csv", "g.docx"}) {
        SCOPED_TRACE(ok);
        EXPECT_TRUE(forms::PodeAbrirAnexo(ok));
    }
    // The last extension decides, so x.pdf.sh counts as a script, and a name without an extension
    // is refused too.
    for (const char* nao : {"setup.exe", "run.sh", "app.desktop", "x.pdf.sh", "noext", "../../etc/passwd"}) {
        SCOPED_TRACE(nao);
        EXPECT_FALSE(forms::PodeAbrirAnexo(nao));
    }
}

TEST(AnexosClientes, StoredNamesAreWrittenByTheirBaseNameInAPrivateFolder) {
    // A backslash separates folders here as well, which std::filesystem does not do on POSIX
    // systems.
    EXPECT_EQ(forms::NomeBaseAnexo("C:\\Users\\ana\\contrato.pdf"), "contrato.pdf");
    EXPECT_EQ(forms::NomeBaseAnexo("../../home/ana/.bashrc/../x.txt"), "x.txt");
    // ".." names a folder and no file, so nothing is left of it.
    EXPECT_EQ(forms::NomeBaseAnexo(".."), "");
    const std::string p = forms::GravarAnexoTemporario("../../tmp/evil/contrato.txt", "abc");
    EXPECT_EQ(std::filesystem::path(p).filename(), "contrato.txt");
    const auto pasta = std::filesystem::path(p).parent_path();
    EXPECT_NE(pasta, std::filesystem::temp_directory_path()) << "a folder of its own";
    EXPECT_EQ(std::filesystem::status(pasta).permissions() & std::filesystem::perms::others_all,
              std::filesystem::perms::none);
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "abc");
    // The same base name gives the same path, so a path handed out earlier now leads to the new
    // content.
    EXPECT_EQ(forms::GravarAnexoTemporario("contrato.txt", "de"), p) << "replaces the file of that name";
    // The refusal comes from the writing function itself, not only from the check made before
    // opening.
    EXPECT_THROW(forms::GravarAnexoTemporario("virus.exe", "MZ"), std::exception);
    EXPECT_THROW(forms::GravarAnexoTemporario("launcher.desktop", "[Desktop Entry]"), std::exception);
}

}  // namespace
