#pragma once
// The byte form of a variant: a little-endian type word (the original run
// time's variant type code, with 0x2000 added for arrays) followed by the
// payload. Bundles keep it as Base64; the JSON form of query criteria too.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "rtl/Exceptions.h"
#include "rtl/Variant.h"

namespace core {

// The bytes ended before the value did, or a length or count in them cannot be right.
class EReadError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "EReadError"; }
};

class TVarSerialization {
public:
    // Type codes of the format.
    static constexpr std::uint16_t varSmallint = 2;
    static constexpr std::uint16_t varInteger = 3;
    static constexpr std::uint16_t varSingle = 4;
    static constexpr std::uint16_t varDouble = 5;
    static constexpr std::uint16_t varCurrency = 6;
    static constexpr std::uint16_t varDate = 7;
    static constexpr std::uint16_t varOleStr = 8;
    static constexpr std::uint16_t varError = 10;
    static constexpr std::uint16_t varBoolean = 11;
    static constexpr std::uint16_t varVariant = 12;
    static constexpr std::uint16_t varShortInt = 16;
    static constexpr std::uint16_t varByte = 17;
    static constexpr std::uint16_t varWord = 18;
    static constexpr std::uint16_t varLongWord = 19;
    static constexpr std::uint16_t varInt64 = 20;
    static constexpr std::uint16_t varString = 256;
    static constexpr std::uint16_t varArray = 0x2000;
    static constexpr std::uint16_t varTypeMask = 0x0FFF;

    // Unassigned raises "Variant não atribuída. Impossível serializar"; Null gives "".
    static std::string Serialize(const rtl::Variant& v);
    // "" gives Unassigned. Bad bytes raise "Invalid streamed variant type" or
    // EReadError; nothing is allocated beyond what the bytes hold.
    static rtl::Variant Deserialize(std::string_view bytes);

    static void WriteVariant(std::ostream& stream, const rtl::Variant& v);
    static rtl::Variant ReadVariant(std::istream& stream);
    static void WriteSimple(std::ostream& stream, const rtl::Variant& v);
    static void WriteArray(std::ostream& stream, const rtl::Variant& v);
    static rtl::Variant ReadSimple(std::istream& stream, std::uint16_t code);
    static rtl::Variant ReadArray(std::istream& stream, std::uint16_t elementCode);

    // A code of the table above (not 12, not an array).
    static bool IsSimpleType(std::uint16_t code);
    // Raises "Invalid streamed variant type" for a code outside the table.
    static void CheckType(std::uint16_t code);
    // Payload size of a fixed-size code; 0 for the texts and unknown codes.
    static int TypeSize(std::uint16_t code);

private:
    static rtl::Variant ReadVariantAt(std::istream& stream, int depth);
    static rtl::Variant ReadArrayAt(std::istream& stream, std::uint16_t elementCode, int depth);
    static void WriteArrayAt(std::ostream& stream, const rtl::Variant& v, int depth);
};

}  // namespace core
