/*
 * Turns a variant into a byte stream and back. A value is a 16-bit type code and its payload; a
 * text puts a 32-bit byte count before its bytes, and an array a 32-bit element count before its
 * elements. Serialize passes through WriteVariant to WriteSimple or WriteArray, and Deserialize
 * through ReadVariant to the matching readers; nested arrays recurse with a depth that both sides
 * limit. The reader accepts more type codes than the writer produces. Nothing in the stream marks
 * a format version, so both sides must change together.
 */
#include "uVarSerialization.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include "rtl/CodePage.h"

namespace core {

namespace {

constexpr const char* kInvalidType = "Invalid streamed variant type";
constexpr const char* kReadError = "Stream read error";
// Arrays inside arrays deeper than this are refused rather than recursed into.
constexpr int kMaxDepthVarSerialization = 64;

// Callers name T outright, so the width of a field is set by the format and not by the type of the
// argument.
template <class T>
void WriteRaw(std::ostream& s, T value) {
    unsigned char buf[sizeof(T)];
    std::memcpy(buf, &value, sizeof(T));  // little-endian machine: in-memory order is the format's
    s.write(reinterpret_cast<const char*>(buf), sizeof(T));
}

template <class T>
T ReadRaw(std::istream& s) {
    unsigned char buf[sizeof(T)];
    s.read(reinterpret_cast<char*>(buf), sizeof(T));
    // gcount tells how many bytes really arrived; a value cut off by the end of the stream is an
    // error and never a half-filled number.
    if (s.gcount() != static_cast<std::streamsize>(sizeof(T))) throw EReadError(kReadError);
    T value;
    std::memcpy(&value, buf, sizeof(T));
    return value;
}

// Reads exactly n bytes, growing the buffer only as the bytes arrive, so a
// corrupt length field cannot make us allocate what it claims.
std::string ReadBytes(std::istream& s, std::int32_t n) {
    if (n < 0) throw EReadError(kReadError);
    std::string out;
    const std::size_t total = static_cast<std::size_t>(n);
    while (out.size() < total) {
        // Takes at most 64 KiB at a time: a length of 150000 is read as 65536, 65536 and 18928
        // bytes. If the stream ends early, no more than one piece was reserved in vain.
        const std::size_t chunk = std::min<std::size_t>(total - out.size(), 64 * 1024);
        const std::size_t old = out.size();
        out.resize(old + chunk);
        s.read(out.data() + old, static_cast<std::streamsize>(chunk));
        if (s.gcount() != static_cast<std::streamsize>(chunk)) throw EReadError(kReadError);
    }
    return out;
}

// Gives the code the writer stores. Empty and Null get 0 and 1, which CheckType refuses, so they
// cannot be written as simple values.
std::uint16_t TypeCodeOf(const rtl::Variant& v) {
    switch (v.Type()) {
        case rtl::VarType::Empty:
            return 0;
        case rtl::VarType::Null:
            return 1;
        case rtl::VarType::Integer:
            return TVarSerialization::varInteger;
        case rtl::VarType::Int64:
            return TVarSerialization::varInt64;
        case rtl::VarType::Double:
            return TVarSerialization::varDouble;
        case rtl::VarType::Currency:
            return TVarSerialization::varCurrency;
        case rtl::VarType::Date:
            return TVarSerialization::varDate;
        case rtl::VarType::Boolean:
            return TVarSerialization::varBoolean;
        case rtl::VarType::String:
            return TVarSerialization::varString;
        case rtl::VarType::Array:
            // Arrays are always written as arrays of variants, so each element carries its own
            // code and types may be mixed.
            return TVarSerialization::varArray | TVarSerialization::varVariant;
    }
    return 0;
}

// One fixed-size value of the given code, read from its payload bytes.
rtl::Variant ReadFixed(std::istream& s, std::uint16_t code) {
    switch (code) {
        case TVarSerialization::varSmallint:
            return rtl::Variant(static_cast<int>(ReadRaw<std::int16_t>(s)));
        case TVarSerialization::varInteger:
            return rtl::Variant(static_cast<int>(ReadRaw<std::int32_t>(s)));
        case TVarSerialization::varSingle:
            return rtl::Variant(static_cast<double>(ReadRaw<float>(s)));
        case TVarSerialization::varDouble:
            return rtl::Variant(ReadRaw<double>(s));
        case TVarSerialization::varCurrency:
            return rtl::Variant(rtl::Currency::FromRaw(ReadRaw<std::int64_t>(s)));
        case TVarSerialization::varDate:
            return rtl::Variant::FromDate(ReadRaw<double>(s));
        case TVarSerialization::varError:
            return rtl::Variant(static_cast<int>(ReadRaw<std::int32_t>(s)));
        case TVarSerialization::varBoolean:
            // The writer stores 0xFF for true, but any byte other than zero is accepted.
            return rtl::Variant(ReadRaw<std::uint8_t>(s) != 0);
        case TVarSerialization::varShortInt:
            return rtl::Variant(static_cast<int>(ReadRaw<std::int8_t>(s)));
        case TVarSerialization::varByte:
            return rtl::Variant(static_cast<int>(ReadRaw<std::uint8_t>(s)));
        case TVarSerialization::varWord:
            return rtl::Variant(static_cast<int>(ReadRaw<std::uint16_t>(s)));
        case TVarSerialization::varLongWord:
            // Unsigned 32-bit values can exceed the range of int, hence the 64-bit integer.
            return rtl::Variant(static_cast<std::int64_t>(ReadRaw<std::uint32_t>(s)));
        case TVarSerialization::varInt64:
            return rtl::Variant(ReadRaw<std::int64_t>(s));
        // Text codes pass CheckType but have no fixed size, so callers must deal with them before
        // coming here.
        default:
            throw rtl::Exception(kInvalidType);
    }
}

}  // namespace

// Lists the codes that may stand without the array flag. A code added here also needs a branch in
// ReadFixed or ReadSimple, and a size in TypeSize if it is fixed.
bool TVarSerialization::IsSimpleType(std::uint16_t code) {
    switch (code) {
        case varSmallint:
        case varInteger:
        case varSingle:
        case varDouble:
        case varCurrency:
        case varDate:
        case varOleStr:
        case varError:
        case varBoolean:
        case varShortInt:
        case varByte:
        case varWord:
        case varLongWord:
        case varInt64:
        case varString:
            return true;
        default:
            return false;
    }
}

void TVarSerialization::CheckType(std::uint16_t code) {
    if (!IsSimpleType(code)) throw rtl::Exception(kInvalidType);
}

// Payload bytes without the type code; these must agree with the widths ReadFixed reads. Zero
// means a text, whose length varies, or an unknown code.
int TVarSerialization::TypeSize(std::uint16_t code) {
    switch (code) {
        case varShortInt:
        case varByte:
        case varBoolean:
            return 1;
        case varSmallint:
        case varWord:
            return 2;
        case varInteger:
        case varSingle:
        case varError:
        case varLongWord:
            return 4;
        case varDouble:
        case varCurrency:
        case varDate:
        case varInt64:
            return 8;
        default:
            return 0;
    }
}

std::string TVarSerialization::Serialize(const rtl::Variant& v) {
    // Only an unassigned variant is refused; Null passes and gives an empty result, because
    // WriteVariant writes nothing for it.
    if (v.IsEmpty()) throw rtl::Exception("Variant não atribuída. Impossível serializar");
    std::ostringstream out(std::ios::binary);
    WriteVariant(out, v);
    return std::move(out).str();
}

rtl::Variant TVarSerialization::Deserialize(std::string_view bytes) {
    // No bytes is what Serialize gives for Null, so Null comes back as unassigned.
    if (bytes.empty()) return rtl::Unassigned();
    std::istringstream in(std::string(bytes), std::ios::binary);
    // Reads one value from the start; bytes after it are ignored.
    return ReadVariant(in);
}

void TVarSerialization::WriteVariant(std::ostream& stream, const rtl::Variant& v) {
    if (v.IsNull() || v.IsEmpty()) return;
    if (v.IsArray()) {
        WriteArray(stream, v);
    } else {
        WriteSimple(stream, v);
    }
}

void TVarSerialization::WriteSimple(std::ostream& stream, const rtl::Variant& v) {
    const std::uint16_t code = TypeCodeOf(v);
    // Checked before the first write, so a refused value leaves the stream as it was.
    CheckType(code);
    WriteRaw<std::uint16_t>(stream, code);
    switch (code) {
        case varInteger:
            WriteRaw<std::int32_t>(stream, v.AsInteger());
            break;
        case varInt64:
            WriteRaw<std::int64_t>(stream, v.AsInt64());
            break;
        case varDouble:
            WriteRaw<double>(stream, v.AsDouble());
            break;
        case varCurrency:
            WriteRaw<std::int64_t>(stream, v.AsCurrency().raw);
            // The raw integer is stored, so the amount does not pass through floating point and
            // cannot be rounded.
            break;
        case varDate:
            WriteRaw<double>(stream, v.AsDateTime());
            break;
        case varBoolean:
            WriteRaw<std::uint8_t>(stream, v.AsBoolean() ? 0xFF : 0x00);
            break;
        case varString: {
            // The stored form is the 8-bit code page's; characters it cannot hold become "?".
            const std::string bytes = rtl::Utf8ToCp1252(v.AsString());
            // Counts the converted bytes, not the UTF-8 ones: "ção" has five bytes in UTF-8 and
            // three here.
            WriteRaw<std::int32_t>(stream, static_cast<std::int32_t>(bytes.size()));
            stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            break;
        }
        default:
            throw rtl::Exception(kInvalidType);
    }
}

void TVarSerialization::WriteArray(std::ostream& stream, const rtl::Variant& v) { WriteArrayAt(stream, v, 0); }

void TVarSerialization::WriteArrayAt(std::ostream& stream, const rtl::Variant& v, int depth) {
    // The outermost array has depth 0, so 65 levels fit. The reader has the same limit, which
    // keeps whatever is written readable.
    if (depth > kMaxDepthVarSerialization) throw rtl::Exception(kInvalidType);
    const auto& items = v.AsArray();
    // The flag and the element code share one word; ReadVariantAt separates them again.
    WriteRaw<std::uint16_t>(stream, varArray | varVariant);
    WriteRaw<std::int32_t>(stream, static_cast<std::int32_t>(items.size()));
    for (const auto& item : items) {
        if (item.IsArray()) {
            WriteArrayAt(stream, item, depth + 1);
        } else {
            // Goes straight to WriteSimple, not WriteVariant, which would silently skip a Null and
            // leave fewer elements than the count promises. An empty or Null element therefore
            // raises, after the elements before it are already in the stream.
            WriteSimple(stream, item);
        }
    }
}

rtl::Variant TVarSerialization::ReadVariant(std::istream& stream) { return ReadVariantAt(stream, 0); }

rtl::Variant TVarSerialization::ReadVariantAt(std::istream& stream, int depth) {
    const auto word = ReadRaw<std::uint16_t>(stream);
    // The flag selects the array reader, and the mask leaves only the element code.
    if (word & varArray) return ReadArrayAt(stream, static_cast<std::uint16_t>(word & varTypeMask), depth);
    return ReadSimple(stream, word);
}

rtl::Variant TVarSerialization::ReadSimple(std::istream& stream, std::uint16_t code) {
    CheckType(code);
    // Both text codes are read alike, as a byte count and code page 1252 bytes.
    if (code == varOleStr || code == varString) {
        const auto n = ReadRaw<std::int32_t>(stream);
        return rtl::Variant(rtl::Cp1252ToUtf8(ReadBytes(stream, n)));
    }
    return ReadFixed(stream, code);
}

// For a caller that has already consumed the type word; reading starts at the element count.
rtl::Variant TVarSerialization::ReadArray(std::istream& stream, std::uint16_t elementCode) {
    return ReadArrayAt(stream, elementCode, 0);
}

rtl::Variant TVarSerialization::ReadArrayAt(std::istream& stream, std::uint16_t elementCode, int depth) {
    if (depth > kMaxDepthVarSerialization) throw rtl::Exception(kInvalidType);
    // varVariant is no simple type but is the usual element code, so it is let through apart.
    if (elementCode != varVariant) CheckType(elementCode);
    const auto count = ReadRaw<std::int32_t>(stream);
    if (count < 0) throw EReadError(kReadError);
    // Elements are appended as they are read: a count larger than the bytes
    // can hold ends in a read error, not in a huge allocation.
    std::vector<rtl::Variant> items;
    // Text must be handled before the last branch, since ReadFixed raises on its codes.
    if (elementCode == varOleStr || elementCode == varString) {
        // Text arrays carry their count only; each element reads back empty.
        // Bound the count by something real: such arrays are never written by
        // this program, and an absurd count is corruption.
        if (count > 65536) throw EReadError(kReadError);
        items.assign(static_cast<std::size_t>(count), rtl::Variant(std::string()));
    } else if (elementCode == varVariant) {
        // Each element starts with its own type word and may be an array itself, hence the deeper
        // level.
        for (std::int32_t i = 0; i < count; ++i) items.push_back(ReadVariantAt(stream, depth + 1));
    } else {
        // Elements of one fixed type follow each other without codes: three of varSmallint take
        // six bytes.
        for (std::int32_t i = 0; i < count; ++i) items.push_back(ReadFixed(stream, elementCode));
    }
    return rtl::Variant::Array(std::move(items));
}

}  // namespace core
