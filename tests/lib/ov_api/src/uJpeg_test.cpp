/*
 * Recompresses and resizes small JPEG files and checks the results by file size and by the
 * dimensions in the header. libjpeg is used directly to create the sources and to read the results
 * back, so the code under test does not vouch for itself. Each test works in a temporary directory
 * that is filled before it and removed after it.
 */
#include "ov_api/uJpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <jpeglib.h>

#include "ov_api/uExceptions.h"
#include "rtl/Exceptions.h"

namespace {

namespace fs = std::filesystem;
using namespace core;

// Writes a colour gradient of the given size as a JPEG file.
void WriteJpeg(const std::string& path, int width, int height, int quality) {
    // The order of the libjpeg calls matters: the error manager goes in before the create call,
    // the colour space is set before the defaults that depend on it, and the quality after them,
    // since the defaults set the quantisation tables anew.
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(width * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<unsigned char>(x * 255 / width);
            row[x * 3 + 1] = static_cast<unsigned char>(cinfo.next_scanline * 255 / height);
            // The exclusive or changes from pixel to pixel (x = 5 in row 3 gives 6), which adds
            // fine detail to the two smooth gradients.
            row[x * 3 + 2] = static_cast<unsigned char>((x ^ cinfo.next_scanline) & 0xFF);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    // Finishing writes out the remaining data, so the file may be closed only after it.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
}

struct Size {
    int width = 0, height = 0;
};

// Reads just the header, without decoding pixels, and gives 0 x 0 when the file cannot be opened.
// libjpeg's standard error handler ends the process on a fatal error, so pass it real JPEG files
// only.
Size ReadSize(const std::string& path) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    Size s{static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height)};
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return s;
}

class uJpeg : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep runs in parallel out of each other's directories.
        dir = fs::temp_directory_path() / ("uJpeg_test_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        src = (dir / "foto.jpg").string();
        WriteJpeg(src, 64, 48, 100);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const char* name) const { return (dir / name).string(); }
    fs::path dir;
    std::string src;
};

TEST_F(uJpeg, ComprimirJpegRecompressesAtTheQuality) {
    ComprimirJpeg(src, Path("q10.jpg"), 10);
    ComprimirJpeg(src, Path("q95.jpg"), 95);
    const Size s = ReadSize(Path("q10.jpg"));
    EXPECT_EQ(s.width, 64);
    EXPECT_EQ(s.height, 48);
    EXPECT_LT(fs::file_size(Path("q10.jpg")), fs::file_size(Path("q95.jpg")));
    // 0 and 100 are the ends of the accepted range; -1 and 101 are refused in a later test.
    ComprimirJpeg(src, Path("q0.jpg"), 0);
    ComprimirJpeg(src, Path("q100.jpg"), 100);
    EXPECT_EQ(ReadSize(Path("q0.jpg")).width, 64);
}

TEST_F(uJpeg, ComprimirJpegInPlace) {
    const auto before = fs::file_size(src);
    // Source and destination are the same path, so the picture has to be read before its file is
    // overwritten.
    ComprimirJpeg(src, src, 20);
    EXPECT_LT(fs::file_size(src), before);
    EXPECT_EQ(ReadSize(src).height, 48);
}

TEST_F(uJpeg, QualityOutsideTheRangeIsRefused) {
    for (int q : {-1, 101, 1000}) {
        try {
            ComprimirJpeg(src, Path("x.jpg"), q);
            FAIL() << q;
        } catch (const EArgumentoInvalido& e) {
            EXPECT_STREQ(e.what(), "Taxa de compressão inválida");
        }
    }
    // A refused quality must not leave a destination file behind.
    EXPECT_FALSE(fs::exists(Path("x.jpg")));
}

TEST_F(uJpeg, RedimensionarJpegScalesEachSideHalfToEven) {
    struct Case {
        int percent, width, height;
    };
    // 64 x 48: 50 % is 32 x 24; 125 % is 80 x 60; 1 % is 0,64 x 0,48 -> 1 x 0 (refused below).
    for (const Case& c : {Case{50, 32, 24}, Case{125, 80, 60}, Case{100, 64, 48}, Case{3, 2, 1}}) {
        // For 3 %, 64 gives 1.92 and so 2, while 48 gives 1.44 and so 1.
        RedimensionarJpeg(src, Path("r.jpg"), c.percent);
        const Size s = ReadSize(Path("r.jpg"));
        EXPECT_EQ(s.width, c.width) << c.percent;
        EXPECT_EQ(s.height, c.height) << c.percent;
    }
    WriteJpeg(Path("dez.jpg"), 10, 10, 90);
    // The two halves together fix the rounding: rounding up would turn 2.5 into 3, and cutting off
    // would turn 1.5 into 1.
    RedimensionarJpeg(Path("dez.jpg"), Path("r25.jpg"), 25);  // 2,5 -> 2
    EXPECT_EQ(ReadSize(Path("r25.jpg")).width, 2);
    RedimensionarJpeg(Path("dez.jpg"), Path("r15.jpg"), 15);  // 1,5 -> 2
    EXPECT_EQ(ReadSize(Path("r15.jpg")).width, 2);
    for (int p : {0, -10, 1}) EXPECT_THROW(RedimensionarJpeg(src, Path("nada.jpg"), p), EArgumentoInvalido) << p;
}

TEST_F(uJpeg, BadSources) {
    EXPECT_THROW(ComprimirJpeg(Path("nao_existe.jpg"), Path("x.jpg"), 50), rtl::EInOutError);
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next line reads it.
    std::ofstream(Path("texto.jpg")) << "isto nao e um jpeg";
    EXPECT_THROW(ComprimirJpeg(Path("texto.jpg"), Path("x.jpg"), 50), EJPEG);
    EXPECT_THROW(RedimensionarJpeg(Path("texto.jpg"), Path("x.jpg"), 50), EJPEG);
    // A truncated picture is refused too, never a crash.
    std::string bytes;
    {
        std::ifstream in(src, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(Path("metade.jpg"), std::ios::binary) << bytes.substr(0, 200);
    EXPECT_THROW(ComprimirJpeg(Path("metade.jpg"), Path("x.jpg"), 50), EJPEG);
}

}  // namespace
