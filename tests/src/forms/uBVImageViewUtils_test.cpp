/*
 * Checks temporary files handed out as owning objects, by looking at path, descriptor and file
 * system. Two are held at a time for each extension to show that their names differ, and leaving
 * the block shows that release deletes the file.
 */
#include "forms/uBVImageViewUtils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "rtl/Exceptions.h"

namespace {

using forms::TBVImageViewUtils;
namespace fs = std::filesystem;

// Each call makes its own new empty file, open, with the extension asked for,
// in the private folder; releasing it deletes the file.
TEST(TBVImageViewUtils, EachCallMakesItsOwnOpenFileInThePrivateFolder) {
    struct stat pasta {};
    ASSERT_EQ(::stat(TBVImageViewUtils::PastaTemporaria().c_str(), &pasta), 0);
    // The mask 0777 drops the file type bits; 0700 gives access to the owner alone.
    EXPECT_EQ(pasta.st_mode & 0777, 0700u);
    // The dot is optional: "png" ends in .png just as ".jpg" ends in .jpg, and an empty extension
    // adds nothing.
    struct Caso {
        const char* extensao;
        const char* fim;
    } casos[] = {{".jpg", ".jpg"}, {"png", ".png"}, {"", ""}};
    std::set<std::string> nomes;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.extensao);
        // Lives outside the block so that the path can still be checked after both objects are
        // gone.
        std::string caminho;
        {
            auto a = TBVImageViewUtils::NomeArquivoTemporario(c.extensao);
            auto b = TBVImageViewUtils::NomeArquivoTemporario(c.extensao);
            caminho = a->Caminho();
            EXPECT_NE(a->Caminho(), b->Caminho());
            EXPECT_EQ(fs::path(caminho).parent_path().string(), TBVImageViewUtils::PastaTemporaria());
            EXPECT_EQ(fs::path(caminho).filename().string().rfind("TMP", 0), 0u);
            EXPECT_EQ(fs::path(caminho).extension().string(), c.fim);
            EXPECT_TRUE(fs::is_regular_file(caminho));
            EXPECT_EQ(fs::file_size(caminho), 0u);
            EXPECT_EQ(::write(a->Descritor(), "abc", 3), 3) << "open for writing";
            EXPECT_EQ(fs::file_size(caminho), 3u);
            nomes.insert(a->Caminho());
            nomes.insert(b->Caminho());
        }
        EXPECT_FALSE(fs::exists(caminho)) << "deleted when released";
    }
    // Three extensions with two files each: no name comes back, even after earlier files were
    // deleted.
    EXPECT_EQ(nomes.size(), 6u);
    // An extension with a path separator could lead out of the folder, so it is refused.
    EXPECT_THROW(TBVImageViewUtils::NomeArquivoTemporario("/../x"), rtl::Exception);
}

}  // namespace
