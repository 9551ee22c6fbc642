/*
 * Recompresses, resizes and checks JPEG pictures through libjpeg. The two file operations decode
 * the source into a Picture held in memory and encode it to the destination, with Stretch in
 * between when the size changes; the check decodes from memory and keeps no pixels. A fatal
 * libjpeg error reaches OnError, which jumps back to the setjmp of the function at work; that
 * function frees the codec and returns false, and only then does C++ code raise EJPEG or answer
 * false.
 */
#include "uJpeg.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uExceptions.h"

namespace core {

namespace {

constexpr int kQualidadePadrao = 90;
constexpr long kLadoMaximo = 65500;
constexpr std::size_t kMaxPixelBytes = std::size_t(1) << 30;

// pub must stay the first member: libjpeg knows only its address, and OnError casts that back to
// the whole ErrorMgr.
struct ErrorMgr {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return, and its default one ends the process. The text
// is formatted before the jump, while cinfo is still alive.
void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorMgr*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void OnOutput(j_common_ptr) {}  // warnings are not shown

// Rows run from top to bottom, each width * components bytes without padding. The colour space
// travels with the pixels so that a grey picture is encoded again as grey.
struct Picture {
    int width = 0;
    int height = 0;
    int components = 0;
    J_COLOR_SPACE space = JCS_UNKNOWN;
    std::vector<unsigned char> pixels;
};

// Decoding and encoding run here with plain C state only, so that a longjmp
// out of libjpeg leaves nothing of ours half built; the caller raises.
bool DecodeC(const unsigned char* data, unsigned long size, Picture* pic, char* message) {
    jpeg_decompress_struct cinfo;
    ErrorMgr err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.output_message = OnOutput;
    err.message[0] = '\0';
    // Set before the first libjpeg call, since any of them may jump here.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The output size and component count are read only after jpeg_start_decompress, which settles
    // them.
    pic->width = static_cast<int>(cinfo.output_width);
    pic->height = static_cast<int>(cinfo.output_height);
    pic->components = cinfo.output_components;
    pic->space = cinfo.out_color_space;
    const std::size_t stride = std::size_t(pic->width) * std::size_t(pic->components);
    // Refuses a huge picture before its buffer is allocated: 20000 x 20000 x 3 is 1,200,000,000
    // bytes, above the limit of 1,073,741,824.
    if (stride * std::size_t(pic->height) > kMaxPixelBytes) {
        jpeg_destroy_decompress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", "Imagem grande demais");
        return false;
    }
    pic->pixels.resize(stride * std::size_t(pic->height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pic->pixels.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool EncodeC(const Picture* pic, int quality, unsigned char** out, unsigned long* outSize, char* message) {
    jpeg_compress_struct cinfo;
    ErrorMgr err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.output_message = OnOutput;
    err.message[0] = '\0';
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // With a null *out, libjpeg allocates the buffer itself and enlarges it as needed; Encode
    // frees it.
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = static_cast<JDIMENSION>(pic->width);
    cinfo.image_height = static_cast<JDIMENSION>(pic->height);
    cinfo.input_components = pic->components;
    cinfo.in_color_space = pic->space;
    // The order matters: the defaults depend on in_color_space, and they set a quality of their
    // own that the next call replaces.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = std::size_t(pic->width) * std::size_t(pic->components);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(pic->pixels.data()) + stride * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// Reads the whole picture, line by line, into one line's buffer (libjpeg's own memory, freed
// with the decompressor, so a longjmp leaks nothing).
bool CheckC(const unsigned char* data, unsigned long size, int maxSide) {
    jpeg_decompress_struct cinfo;
    ErrorMgr err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.output_message = OnOutput;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    // The sides are checked from the header alone, before any decoding work is spent on an
    // oversized picture.
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || cinfo.image_width < 1 || cinfo.image_height < 1 ||
        cinfo.image_width > static_cast<JDIMENSION>(maxSide) || cinfo.image_height > static_cast<JDIMENSION>(maxSide)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    JSAMPARRAY row =
        (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                   cinfo.output_width * static_cast<JDIMENSION>(cinfo.output_components), 1);
    while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, row, 1);
    // Finishing reads on to the end marker, so a missing one still counts as a warning below.
    // OnOutput silences the warnings, but libjpeg goes on counting them.
    jpeg_finish_decompress(&cinfo);
    // A cut or damaged stream decodes with warnings (grey lines): no picture.
    const bool inteira = err.pub.num_warnings == 0;
    jpeg_destroy_decompress(&cinfo);
    return inteira;
}

Picture Decode(const std::string& fileName) {
    const std::string bytes = rtl::ReadFileBytes(fileName);
    Picture pic;
    char message[JMSG_LENGTH_MAX] = {0};
    if (!DecodeC(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()), &pic,
                 message))
        throw EJPEG(rtl::Format("JPEG error: %s (%s)", message, fileName));
    return pic;
}

// The file is written only after the encoding succeeded, so a failed one leaves an existing
// destination untouched.
void Encode(const Picture& pic, int quality, const std::string& fileName) {
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    char message[JMSG_LENGTH_MAX] = {0};
    const bool ok = EncodeC(&pic, quality, &out, &outSize, message);
    std::string bytes;
    if (ok) bytes.assign(reinterpret_cast<const char*>(out), outSize);
    std::free(out);
    if (!ok) throw EJPEG(rtl::Format("JPEG error: %s (%s)", message, fileName));
    rtl::WriteFileBytes(fileName, bytes);
}

// Round half to even of n * percent / 100, in integers.
long Scale(long n, long percent) {
    // 25 at 50 percent gives 1250, so q = 12 and r = 50, and the even 12 stays; 27 gives 1350, and
    // the odd 13 goes up to 14.
    const long long num = static_cast<long long>(n) * percent;
    long long q = num / 100, r = num % 100;
    if (r > 50 || (r == 50 && (q % 2) != 0)) ++q;
    return static_cast<long>(q);
}

// Bilinear resampling (area-averaging when shrinking by more than half would be
// sharper, but photos here are thumbnails and previews).
Picture Stretch(const Picture& src, int width, int height) {
    Picture dst;
    dst.width = width;
    dst.height = height;
    dst.components = src.components;
    dst.space = src.space;
    const int c = src.components;
    dst.pixels.resize(std::size_t(width) * std::size_t(height) * std::size_t(c));
    const double sx = double(src.width) / width, sy = double(src.height) / height;
    for (int y = 0; y < height; ++y) {
        // Maps pixel centres, not corners. Shrinking 4 rows to 2 puts row 0 at 0.5, halfway
        // between source rows 0 and 1; enlarging 2 to 4 gives -0.25, held at 0.
        double fy = (y + 0.5) * sy - 0.5;
        if (fy < 0) fy = 0;
        int y0 = static_cast<int>(fy);
        if (y0 > src.height - 1) y0 = src.height - 1;
        // On the last source row both neighbours are the same row, so nothing is read past the
        // end.
        const int y1 = y0 + 1 < src.height ? y0 + 1 : y0;
        const double wy = fy - y0;
        for (int x = 0; x < width; ++x) {
            double fx = (x + 0.5) * sx - 0.5;
            if (fx < 0) fx = 0;
            int x0 = static_cast<int>(fx);
            if (x0 > src.width - 1) x0 = src.width - 1;
            const int x1 = x0 + 1 < src.width ? x0 + 1 : x0;
            const double wx = fx - x0;
            for (int k = 0; k < c; ++k) {
                auto at = [&](int yy, int xx) {
                    return double(
                        src.pixels[(std::size_t(yy) * std::size_t(src.width) + std::size_t(xx)) * std::size_t(c) +
                                   std::size_t(k)]);
                };
                // The four weights add up to 1, so the result stays within 0 to 255 and needs no
                // clamping.
                const double v = at(y0, x0) * (1 - wx) * (1 - wy) + at(y0, x1) * wx * (1 - wy) +
                                 at(y1, x0) * (1 - wx) * wy + at(y1, x1) * wx * wy;
                dst.pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(c) + std::size_t(k)] =
                    static_cast<unsigned char>(std::lround(v));
            }
        }
    }
    return dst;
}

}  // namespace

void ComprimirJpeg(const std::string& origem, const std::string& destino, int qualidade) {
    if (qualidade < 0 || qualidade > 100) throw EArgumentoInvalido("Taxa de compressão inválida");
    const Picture pic = Decode(origem);
    Encode(pic, qualidade, destino);
}

// The limits can be checked only after decoding, since the new sides derive from the source's. A
// zero or negative percentage gives sides below 1 and is refused here.
void RedimensionarJpeg(const std::string& origem, const std::string& destino, int percentual) {
    const Picture pic = Decode(origem);
    const long width = Scale(pic.width, percentual), height = Scale(pic.height, percentual);
    if (width < 1 || height < 1 || width > kLadoMaximo || height > kLadoMaximo)
        throw EArgumentoInvalido("Percentual de redimensionamento inválido");
    Encode(Stretch(pic, static_cast<int>(width), static_cast<int>(height)), kQualidadePadrao, destino);
}

// A ladoMaximo below 1 is refused here because CheckC casts it to an unsigned type, where a
// negative limit would become a huge one.
bool JpegValido(std::string_view bytes, int ladoMaximo) {
    if (bytes.size() < 4 || ladoMaximo < 1) return false;
    return CheckC(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()),
                  ladoMaximo);
}

}  // namespace core
