#pragma once
// JPEG recompression and scaling (product and customer photos).
#include <string>
#include <string_view>

#include "rtl/Exceptions.h"

namespace core {

// A JPEG picture could not be read or written; the message is libjpeg's.
class EJPEG : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "EJPEG"; }
};

// Decodes the source and encodes it again at `qualidade` (0..100) into the
// target, which may be the source itself. A quality outside 0..100 raises
// EArgumentoInvalido "Taxa de compressão inválida"; a file that cannot be read
// or written raises rtl::EInOutError, a picture that cannot be decoded EJPEG.
void ComprimirJpeg(const std::string& origem, const std::string& destino, int qualidade);

// Writes the source scaled to `percentual` per cent (width and height each
// rounded half to even) into the target at the default quality (90). A scale
// that leaves no pixel, or more than the JPEG limit of 65500 per side, raises
// EArgumentoInvalido "Percentual de redimensionamento inválido".
void RedimensionarJpeg(const std::string& origem, const std::string& destino, int percentual);

// True when the bytes are a JPEG picture libjpeg decodes to its last line, at
// most ladoMaximo pixels wide and high (decoded one line at a time, so a
// picture never takes more memory than one of its lines).
bool JpegValido(std::string_view bytes, int ladoMaximo);

}  // namespace core
