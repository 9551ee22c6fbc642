#include "ov_api/uVarSerialization.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Variant.h"

using core::TVarSerialization;
using rtl::Variant;
using rtl::VarType;

namespace {

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int x : b) s.push_back(static_cast<char>(x));
    return s;
}

// --- the fixed byte form ----------------------------------------------------

struct WriteCase {
    const char* name;
    Variant value;
    std::string bytes;
};

class SerializeBytes : public ::testing::TestWithParam<WriteCase> {};

TEST_P(SerializeBytes, WritesTheDocumentedBytes) {
    EXPECT_EQ(TVarSerialization::Serialize(GetParam().value), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SerializeBytes,
    ::testing::Values(WriteCase{"Integer1", Variant(1), Bytes({0x03, 0x00, 0x01, 0x00, 0x00, 0x00})},
                      WriteCase{"IntegerMinus2", Variant(-2), Bytes({0x03, 0x00, 0xFE, 0xFF, 0xFF, 0xFF})},
                      WriteCase{"TextAB", Variant("AB"), Bytes({0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x41, 0x42})},
                      // Texts are stored in the 8-bit code page: "ç" is one byte.
                      WriteCase{"TextAccent", Variant("ç"), Bytes({0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0xE7})},
                      WriteCase{"True", Variant(true), Bytes({0x0B, 0x00, 0xFF})},
                      WriteCase{"False", Variant(false), Bytes({0x0B, 0x00, 0x00})},
                      WriteCase{"Int64", Variant(std::int64_t(0x0102030405060708LL)),
                                Bytes({0x14, 0x00, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01})},
                      WriteCase{"Currency", Variant(rtl::Currency::FromRaw(12500)),
                                Bytes({0x06, 0x00, 0xD4, 0x30, 0, 0, 0, 0, 0, 0})},
                      WriteCase{"Double1", Variant(1.0), Bytes({0x05, 0x00, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
                      WriteCase{"Null", Variant::Null(), std::string()},
                      WriteCase{"ArrayOf1AndX", Variant::Array({Variant(1), Variant("x")}),
                                Bytes({0x0C, 0x20, 0x02, 0, 0, 0, 0x03, 0x00, 0x01, 0, 0, 0, 0x00, 0x01, 0x01, 0, 0, 0,
                                       'x'})}),
    [](const auto& caso) { return std::string(caso.param.name); });

// --- round trips ------------------------------------------------------------

struct RoundTripCase {
    const char* name;
    Variant value;
    Variant expected;
};

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, ReadsBackWhatWasWritten) {
    const Variant back = TVarSerialization::Deserialize(TVarSerialization::Serialize(GetParam().value));
    EXPECT_EQ(back.Type(), GetParam().expected.Type());
    EXPECT_TRUE(back == GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, RoundTrip,
    ::testing::Values(
        RoundTripCase{"Integer", Variant(-123456), Variant(-123456)},
        RoundTripCase{"Int64", Variant(std::int64_t(-9000000000LL)), Variant(std::int64_t(-9000000000LL))},
        RoundTripCase{"Double", Variant(3.25), Variant(3.25)},
        RoundTripCase{"Currency", Variant(rtl::Currency::FromRaw(-98765)), Variant(rtl::Currency::FromRaw(-98765))},
        RoundTripCase{"Date", Variant::FromDate(45356.5), Variant::FromDate(45356.5)},
        RoundTripCase{"True", Variant(true), Variant(true)}, RoundTripCase{"False", Variant(false), Variant(false)},
        RoundTripCase{"Accents", Variant("ação €"), Variant("ação €")},
        // A character the code page cannot hold comes back as "?".
        RoundTripCase{"OutsideCodePage", Variant("ł"), Variant("?")},
        RoundTripCase{"EmptyText", Variant(""), Variant("")},
        RoundTripCase{"Array", Variant::Array({Variant(1), Variant("x")}), Variant::Array({Variant(1), Variant("x")})},
        RoundTripCase{"EmptyArray", Variant::Array({}), Variant::Array({})},
        RoundTripCase{"NestedArray", Variant::Array({Variant::Array({Variant(1), Variant(2.5)}), Variant(true)}),
                      Variant::Array({Variant::Array({Variant(1), Variant(2.5)}), Variant(true)})}),
    [](const auto& caso) { return std::string(caso.param.name); });

TEST(VarSerialization, NullWritesNothingAndEmptyBytesReadAsUnassigned) {
    EXPECT_EQ(TVarSerialization::Serialize(Variant::Null()), "");
    EXPECT_EQ(TVarSerialization::Deserialize("").Type(), VarType::Empty);
}

TEST(VarSerialization, UnassignedCannotBeSerialized) {
    try {
        TVarSerialization::Serialize(Variant());
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Variant não atribuída. Impossível serializar");
    }
}

TEST(VarSerialization, NullInsideAnArrayIsRefused) {
    EXPECT_THROW(TVarSerialization::Serialize(Variant::Array({Variant(1), Variant::Null()})), rtl::Exception);
}

// --- codes the program reads but never writes ----------------------------------

struct ReadCase {
    const char* name;
    std::string bytes;
    Variant expected;
};

class ReadCodes : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadCodes, ReadsEveryCodeOfTheTable) {
    const Variant v = TVarSerialization::Deserialize(GetParam().bytes);
    EXPECT_TRUE(v == GetParam().expected) << rtl::VarToStr(v);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ReadCodes,
    ::testing::Values(
        ReadCase{"Smallint", Bytes({0x02, 0x00, 0xFE, 0xFF}), Variant(-2)},
        ReadCase{"Single", Bytes({0x04, 0x00, 0x00, 0x00, 0xC0, 0x3F}), Variant(1.5)},
        ReadCase{"WideText", Bytes({0x08, 0x00, 0x02, 0, 0, 0, 'o', 'k'}), Variant("ok")},
        ReadCase{"ShortInt", Bytes({0x10, 0x00, 0x80}), Variant(-128)},
        ReadCase{"Byte", Bytes({0x11, 0x00, 0xC8}), Variant(200)},
        ReadCase{"Word", Bytes({0x12, 0x00, 0xFF, 0xFF}), Variant(65535)},
        ReadCase{"LongWord", Bytes({0x13, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}), Variant(std::int64_t(4294967295LL))},
        ReadCase{"BooleanOne", Bytes({0x0B, 0x00, 0x01}), Variant(true)},
        ReadCase{"IntegerArray", Bytes({0x03, 0x20, 0x02, 0, 0, 0, 0x05, 0, 0, 0, 0x06, 0, 0, 0}),
                 Variant::Array({Variant(5), Variant(6)})},
        // Text arrays carry only their count: the texts read back empty.
        ReadCase{"TextArray", Bytes({0x00, 0x21, 0x02, 0, 0, 0}), Variant::Array({Variant(""), Variant("")})}),
    [](const auto& caso) { return std::string(caso.param.name); });

// --- corrupt bytes --------------------------------------------------------------

struct CorruptCase {
    const char* name;
    std::string bytes;
};

class Corrupt : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(Corrupt, RaisesInsteadOfTrustingTheBytes) {
    EXPECT_THROW(TVarSerialization::Deserialize(GetParam().bytes), rtl::Exception);
}

std::string DeepNesting() {
    std::string s;
    for (int i = 0; i < 100000; ++i) s += Bytes({0x0C, 0x20, 0x01, 0, 0, 0});
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Corrupt,
    ::testing::Values(CorruptCase{"UnknownCode", Bytes({0x01, 0x00})},
                      CorruptCase{"VariantCodeAlone", Bytes({0x0C, 0x00})}, CorruptCase{"OneByte", Bytes({0x03})},
                      CorruptCase{"ShortInteger", Bytes({0x03, 0x00, 0x01, 0x00})},
                      CorruptCase{"HugeTextLength", Bytes({0x00, 0x01, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'})},
                      CorruptCase{"NegativeTextLength", Bytes({0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF})},
                      CorruptCase{"HugeVariantArray",
                                  Bytes({0x0C, 0x20, 0xFF, 0xFF, 0xFF, 0x7F, 0x03, 0x00, 1, 0, 0, 0})},
                      CorruptCase{"HugeIntegerArray", Bytes({0x03, 0x20, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0})},
                      CorruptCase{"HugeTextArray", Bytes({0x00, 0x21, 0xFF, 0xFF, 0xFF, 0x7F})},
                      CorruptCase{"NegativeArrayCount", Bytes({0x0C, 0x20, 0xFE, 0xFF, 0xFF, 0xFF})},
                      CorruptCase{"BadArrayElementCode", Bytes({0x01, 0x20, 0x01, 0, 0, 0})},
                      CorruptCase{"DeepNesting", DeepNesting()}),
    [](const auto& caso) { return std::string(caso.param.name); });

TEST(VarSerialization, CheckTypeAndSizes) {
    struct {
        std::uint16_t code;
        bool simple;
        int size;
    } const table[] = {{2, true, 2},   {3, true, 4},  {4, true, 4},  {5, true, 8},  {6, true, 8},
                       {7, true, 8},   {8, true, 0},  {10, true, 4}, {11, true, 1}, {12, false, 0},
                       {16, true, 1},  {17, true, 1}, {18, true, 2}, {19, true, 4}, {20, true, 8},
                       {256, true, 0}, {0, false, 0}, {1, false, 0}, {9, false, 0}, {0x200C, false, 0}};
    for (const auto& row : table) {
        EXPECT_EQ(TVarSerialization::IsSimpleType(row.code), row.simple) << row.code;
        EXPECT_EQ(TVarSerialization::TypeSize(row.code), row.size) << row.code;
        if (row.simple) {
            EXPECT_NO_THROW(TVarSerialization::CheckType(row.code));
        } else {
            EXPECT_THROW(TVarSerialization::CheckType(row.code), rtl::Exception) << row.code;
        }
    }
}

}  // namespace
