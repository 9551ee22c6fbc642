/*
 * Pins down how a Variant picks its type from a C++ value, converts to every other type, compares
 * and reports failure. Most tests walk a table of source values and expected results, then check
 * the errors through ErrorOf, which returns the message for comparison. Two kinds of failure are
 * kept apart throughout: EConvertError for text that cannot be read as the target, and
 * EVariantTypeCastError for a type or range that does not fit. Text follows Brazilian conventions,
 * with a decimal comma, dots between thousands and the day before the month.
 */
#include "rtl/Variant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/Exceptions.h"

using namespace rtl;

namespace {

// The message of the exception of type E that f raises, or a marker.
template <class E, class F>
std::string ErrorOf(F f) {
    // E is caught ahead of std::exception, since handlers are tried in order. Any other standard
    // exception comes back with a prefix, so comparing the message also checks the exception type.
    try {
        f();
    } catch (const E& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("(other error) ") + e.what();
    }
    return "(no error)";
}

// The date and time parts are single digits, so missing zero padding shows in the text tests, and
// day and month differ, so swapping them shows too.
const TDateTime kMorning = EncodeDateTime(2024, 1, 5, 9, 7, 3, 0);

}  // namespace

TEST(Variant, UnassignedIsNotNull) {
    const Variant empty;
    const Variant null = Variant::Null();
    EXPECT_EQ(empty.Type(), VarType::Empty);
    EXPECT_EQ(null.Type(), VarType::Null);
    EXPECT_TRUE(VarIsEmpty(empty));
    EXPECT_FALSE(VarIsNull(empty));
    EXPECT_TRUE(VarIsNull(null));
    EXPECT_FALSE(VarIsEmpty(null));
    EXPECT_TRUE(VarIsClear(Unassigned()));
    EXPECT_TRUE(VarIsNullOrEmpty(empty));
    EXPECT_TRUE(VarIsNullOrEmpty(null));
    // Zero and the empty string are real values, not absent ones.
    EXPECT_FALSE(VarIsNullOrEmpty(Variant(0)));
    EXPECT_FALSE(VarIsNullOrEmpty(Variant("")));
    EXPECT_NE(empty, null);
    EXPECT_EQ(empty, Unassigned());
    EXPECT_EQ(null, NullVariant());
}

TEST(Variant, ConstructorsPickTheType) {
    struct Case {
        Variant v;
        VarType t;
    };
    // On 64-bit Linux std::int64_t is long, a type distinct from long long, so both are tried. The
    // literal "abc" matters because a pointer converts to bool more readily than to a string
    // class.
    const Case cases[] = {
        {Variant(1), VarType::Integer},
        {Variant(std::int64_t{1} << 40), VarType::Int64},
        {Variant(7LL), VarType::Int64},
        {Variant(1.5), VarType::Double},
        {Variant(Currency::FromRaw(12345)), VarType::Currency},
        {Variant::FromDate(kMorning), VarType::Date},
        {Variant(true), VarType::Boolean},
        {Variant("abc"), VarType::String},
        {Variant(std::string("abc")), VarType::String},
        {Variant(std::string_view("abc")), VarType::String},
        {Variant::Array({Variant(1), Variant("x")}), VarType::Array},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.Type(), c.t) << Variant::TypeName(c.t);
    EXPECT_TRUE(Variant(1).IsNumeric());
    EXPECT_TRUE(Variant(Currency()).IsNumeric());
    EXPECT_FALSE(Variant(true).IsNumeric());
    EXPECT_FALSE(Variant("1").IsNumeric());
    // A null pointer is taken as empty text, not as Null.
    EXPECT_EQ(Variant(static_cast<const char*>(nullptr)).AsString(), "");
    // True is held as -1, which is also what it gives when converted to a number.
    EXPECT_EQ(Variant(true).RawInt(), -1);
}

TEST(Variant, NullDoesNotConvert) {
    const Variant null = Variant::Null();
    // Each message is paired with the type name it must mention. A conversion that did not throw
    // would give "(no error)" and fail the comparison.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Integer", ErrorOf<EVariantTypeCastError>([&] { null.AsInteger(); })},
        {"Int64", ErrorOf<EVariantTypeCastError>([&] { null.AsInt64(); })},
        {"Double", ErrorOf<EVariantTypeCastError>([&] { null.AsDouble(); })},
        {"Currency", ErrorOf<EVariantTypeCastError>([&] { null.AsCurrency(); })},
        {"Date", ErrorOf<EVariantTypeCastError>([&] { null.AsDateTime(); })},
        {"Boolean", ErrorOf<EVariantTypeCastError>([&] { null.AsBoolean(); })},
        {"String", ErrorOf<EVariantTypeCastError>([&] { null.AsString(); })},
        {"Array", ErrorOf<EVariantTypeCastError>([&] { null.AsArray(); })},
    };
    for (const auto& [target, message] : cases)
        EXPECT_EQ(message, "Could not convert variant of type (Null) into type (" + target + ")");
    // VarToStr gives "" for Null; VarToStrDef its default.
    EXPECT_EQ(VarToStr(null), "");
    EXPECT_EQ(VarToStrDef(null, "-"), "-");
}

TEST(Variant, UnassignedConvertsToZeroAndEmpty) {
    const Variant empty;
    EXPECT_EQ(empty.AsInteger(), 0);
    EXPECT_EQ(empty.AsInt64(), 0);
    EXPECT_EQ(empty.AsDouble(), 0);
    EXPECT_EQ(empty.AsCurrency(), Currency());
    EXPECT_EQ(empty.AsDateTime(), 0);
    EXPECT_FALSE(empty.AsBoolean());
    EXPECT_EQ(empty.AsString(), "");
    EXPECT_EQ(VarToStr(empty), "");
    // The default replaces Null and not Unassigned, which converts to empty text like any other
    // value.
    EXPECT_EQ(VarToStrDef(empty, "-"), "");
}

TEST(Variant, ToWholeNumbers) {
    struct Case {
        Variant v;
        std::int64_t expected;
    };
    // Rounding is the same for doubles, currency and text: a tie goes to the even neighbour.
    // Currency raw values count ten-thousandths, so 25000 is 2.5 and gives 2, while -15001 is
    // -1.5001, past the tie, and gives -2. In text the dot groups thousands, so "1.234,6" is
    // 1234.6 and gives 1235, and "$" introduces hexadecimal.
    const Case cases[] = {
        {Variant(42), 42},
        {Variant(-7LL), -7},
        {Variant(2.5), 2},  // half to even
        {Variant(3.5), 4},
        {Variant(-2.5), -2},
        {Variant(2.4999), 2},
        {Variant(Currency::FromRaw(25000)), 2},
        {Variant(Currency::FromRaw(35000)), 4},
        {Variant(Currency::FromRaw(-15001)), -2},
        {Variant::FromDate(45296.75), 45297},
        {Variant(true), -1},
        {Variant(false), 0},
        {Variant("123"), 123},
        {Variant(" -45 "), -45},
        {Variant("$1F"), 31},
        {Variant("2,5"), 2},
        {Variant("3,5"), 4},
        {Variant("1.234"), 1234},
        {Variant("1.234,6"), 1235},
        {Variant("True"), -1},
        {Variant("false"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Variant::TypeName(c.v.Type()));
        // Both widths must agree for values that fit in 32 bits.
        EXPECT_EQ(c.v.AsInteger(), c.expected);
        EXPECT_EQ(c.v.AsInt64(), c.expected);
    }
    EXPECT_EQ(Variant("9000000000").AsInt64(), 9000000000LL);
    EXPECT_EQ(Variant(std::int64_t{9000000000LL}).AsInt64(), 9000000000LL);
}

TEST(Variant, WholeNumberErrors) {
    EXPECT_EQ(ErrorOf<EConvertError>([] { Variant("abc").AsInteger(); }), "'abc' is not a valid integer value");
    EXPECT_EQ(ErrorOf<EConvertError>([] { Variant("").AsInt64(); }), "'' is not a valid integer value");
    // The dot is a thousands separator and needs three digits after it, so this is rejected while
    // "1.234" is accepted.
    EXPECT_EQ(ErrorOf<EConvertError>([] { Variant("1.5").AsInteger(); }), "'1.5' is not a valid integer value");
    // The value is a valid number that does not fit in 32 bits, so the error names the two types
    // and not the value.
    EXPECT_EQ(ErrorOf<EVariantTypeCastError>([] { Variant(std::int64_t{9000000000LL}).AsInteger(); }),
              "Could not convert variant of type (Int64) into type (Integer)");
    EXPECT_EQ(ErrorOf<EVariantTypeCastError>([] { Variant(1e10).AsInteger(); }),
              "Could not convert variant of type (Double) into type (Integer)");
    // The text reads well as a number; only the range fails. Hence the cast error, not the
    // EConvertError that unreadable text gives.
    EXPECT_EQ(ErrorOf<EVariantTypeCastError>([] { Variant("9000000000").AsInteger(); }),
              "Could not convert variant of type (String) into type (Integer)");
    EXPECT_EQ(ErrorOf<EVariantTypeCastError>([] { Variant(1e300).AsInt64(); }),
              "Could not convert variant of type (Double) into type (Int64)");
    EXPECT_EQ(ErrorOf<EVariantTypeCastError>([] { Variant::Array({}).AsInteger(); }),
              "Could not convert variant of type (Array) into type (Integer)");
}

TEST(Variant, ToDouble) {
    struct Case {
        Variant v;
        double expected;
    };
    // A boolean gives -1 even when it comes from the text "True".
    const Case cases[] = {
        {Variant(42), 42},
        {Variant(1.25), 1.25},
        {Variant(Currency::FromRaw(12345)), 1.2345},
        {Variant::FromDate(45296.5), 45296.5},
        {Variant(true), -1},
        {Variant(false), 0},
        {Variant("1234,5"), 1234.5},
        {Variant(" 0,1 "), 0.1},
        {Variant("-1,5E3"), -1500},
        {Variant("1.234,5"), 1234.5},
        {Variant("1.234.567,89"), 1234567.89},
        {Variant("True"), -1},
    };
    // The comparison is exact, so parsing must give the very double that the C++ literal gives.
    for (const auto& c : cases) EXPECT_EQ(c.v.AsDouble(), c.expected) << Variant::TypeName(c.v.Type());
    // "." is not the decimal separator, and groups must be whole.
    for (const char* bad : {"1.5", "12.34,5", "1..234", "abc", "", "1,2,3", ".234"}) {
        // The offending text must appear in the message unchanged, even when it is empty.
        EXPECT_EQ(ErrorOf<EConvertError>([&] { Variant(bad).AsDouble(); }),
                  std::string("'") + bad + "' is not a valid floating point value");
    }
}

TEST(Variant, ToCurrency) {
    struct Case {
        Variant v;
        std::int64_t raw;
    };
    // Expected values are in ten-thousandths, so 3 becomes 30000. 0.03125 is exact in binary and
    // scales to 312.5, a true tie that goes to 312; 0.09375 scales to 937.5 and goes to 938.
    // Currency text is parsed with the same decimal comma and thousands dots as a double.
    const Case cases[] = {
        {Variant(3), 30000},
        {Variant(0.03125), 312},  // an exact tie goes to the even neighbour
        {Variant(0.09375), 938},
        {Variant(1.00005), 10001},  // just above the tie in binary
        {Variant(0.335), 3350},
        {Variant(true), -10000},
        {Variant("1234,56"), 12345600},
        {Variant("1.234,56"), 12345600},
        {Variant(Currency::FromRaw(7)), 7},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.AsCurrency().raw, c.raw) << Variant::TypeName(c.v.Type());
    EXPECT_EQ(ErrorOf<EConvertError>([] { Variant("R$ 1,00").AsCurrency(); }),
              "'R$ 1,00' is not a valid floating point value");
    // 1e20 times 10000 is 1e24, far beyond the 64-bit raw value.
    EXPECT_EQ(ErrorOf<EVariantTypeCastError>([] { Variant(1e20).AsCurrency(); }),
              "Could not convert variant of type (Double) into type (Currency)");
}

TEST(Variant, ToDate) {
    EXPECT_EQ(Variant::FromDate(kMorning).AsDateTime(), kMorning);
    // Numbers are taken as a day count whose fraction is the time of day, so .25 means six in the
    // morning.
    EXPECT_EQ(Variant(45296).AsDateTime(), 45296);
    EXPECT_EQ(Variant(45296.25).AsDateTime(), 45296.25);
    // Text may be day first, with or without a time, or in ISO form with a "T".
    EXPECT_EQ(Variant("05/01/2024 09:07:03").AsDateTime(), kMorning);
    EXPECT_EQ(Variant("05/01/2024").AsDateTime(), EncodeDate(2024, 1, 5));
    EXPECT_EQ(Variant("2024-01-05T09:07:03").AsDateTime(), kMorning);
    // The shape is right but February has no 31st day, so the calendar is checked as well as the
    // format.
    EXPECT_EQ(ErrorOf<EConvertError>([] { Variant("31/02/2024").AsDateTime(); }),
              "'31/02/2024' is not a valid date and time");
    EXPECT_EQ(ErrorOf<EConvertError>([] { Variant("amanhã").AsDateTime(); }), "'amanhã' is not a valid date and time");
}

TEST(Variant, ToBoolean) {
    struct Case {
        Variant v;
        bool expected;
    };
    // Anything other than zero is true, however small: raw 1 is 0.0001 and 0.5 counts too, so the
    // value must not be rounded to a whole number first. Text may hold the words in any case or a
    // number.
    const Case cases[] = {
        {Variant(1), true},
        {Variant(0), false},
        {Variant(-1), true},
        {Variant(0.0), false},
        {Variant(0.5), true},
        {Variant(Currency()), false},
        {Variant(Currency::FromRaw(1)), true},
        {Variant(true), true},
        {Variant(false), false},
        {Variant("True"), true},
        {Variant("FALSE"), false},
        {Variant("1"), true},
        {Variant("0"), false},
        {Variant("0,5"), true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.AsBoolean(), c.expected) << Variant::TypeName(c.v.Type());
    EXPECT_EQ(ErrorOf<EConvertError>([] { Variant("sim").AsBoolean(); }), "'sim' is not a valid boolean value");
}

TEST(Variant, ToText) {
    struct Case {
        Variant v;
        const char* text;
    };
    // Numbers are written without thousands separators and without trailing zeros, so raw 150000
    // gives "15". A date at midnight leaves out the time.
    const Case cases[] = {
        {Variant(42), "42"},
        {Variant(-9000000000LL), "-9000000000"},
        {Variant(0.1), "0,1"},
        {Variant(1234.5), "1234,5"},
        {Variant(1e-5), "1E-5"},
        {Variant(2.0), "2"},
        {Variant(Currency::FromRaw(12345)), "1,2345"},
        {Variant(Currency::FromRaw(150000)), "15"},
        {Variant::FromDate(kMorning), "05/01/2024 09:07:03"},
        {Variant::FromDate(EncodeDate(2024, 1, 5)), "05/01/2024"},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant("texto"), "texto"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.AsString(), c.text) << Variant::TypeName(c.v.Type());
        // For anything but Null, VarToStr must match AsString.
        EXPECT_EQ(VarToStr(c.v), c.text);
    }
    EXPECT_EQ(ErrorOf<EVariantTypeCastError>([] { Variant::Array({Variant(1)}).AsString(); }),
              "Could not convert variant of type (Array) into type (String)");
}

TEST(Variant, Arrays) {
    const Variant a = Variant::Array({Variant(1), Variant("x"), Variant::Null()});
    // These two assertions stop the test on failure, because the element accesses below need an
    // array of three.
    ASSERT_TRUE(a.IsArray());
    ASSERT_EQ(a.AsArray().size(), 3u);
    EXPECT_EQ(a.AsArray()[1].AsString(), "x");
    EXPECT_TRUE(a.AsArray()[2].IsNull());
    const Variant copy = a;
    EXPECT_EQ(copy, a);
    // Elements are compared by the same rules as single values, so the integer 1 matches the
    // double 1.0 inside an array. A different length makes arrays unequal.
    EXPECT_EQ(a, Variant::Array({Variant(1.0), Variant("x"), Variant::Null()}));
    EXPECT_NE(a, Variant::Array({Variant(1), Variant("x")}));
    EXPECT_EQ(ErrorOf<EVariantTypeCastError>([] { Variant(1).AsArray(); }),
              "Could not convert variant of type (Integer) into type (Array)");
}

TEST(Variant, Equality) {
    struct Case {
        Variant a, b;
        bool equal;
    };
    // Numeric types compare by value across types, but booleans, dates and text equal only their
    // own kind: true converts to -1 and still differs from it. 9007199254740993 is 2 to the 53rd
    // plus one, which a double cannot hold, so converting it to double before comparing would
    // wrongly report a match.
    const Case cases[] = {
        {Variant(1), Variant(1.0), true},
        {Variant(1), Variant(1LL), true},
        {Variant(1), Variant(Currency::FromInt(1)), true},
        {Variant(0.1), Variant(Currency::FromRaw(1000)), true},
        {Variant(1.5), Variant(Currency::FromRaw(15000)), true},
        {Variant(1), Variant(2), false},
        {Variant(9007199254740993LL), Variant(9007199254740992.0), false},
        {Variant("a"), Variant("a"), true},
        {Variant("a"), Variant("A"), false},
        {Variant("1"), Variant(1), false},
        {Variant(true), Variant(true), true},
        {Variant(true), Variant(-1), false},
        {Variant::FromDate(45296), Variant::FromDate(45296), true},
        {Variant::FromDate(45296), Variant(45296), false},
        {Variant::Null(), Variant::Null(), true},
        {Variant(), Variant(), true},
        {Variant::Null(), Variant(), false},
        {Variant::Null(), Variant(0), false},
        {Variant(), Variant(""), false},
    };
    for (const auto& c : cases) {
        // The streamed text is evaluated just when the check fails, so the rows with Null on the
        // left, whose AsString throws, pass without reaching it.
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.AsString() << " / " << Variant::TypeName(c.b.Type());
        // Swapping the operands must not change the answer, whichever type comes first.
        EXPECT_EQ(c.b == c.a, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(Variant, TypeNames) {
    // The cast error messages above are built around these names, so a changed name changes them
    // too.
    const std::pair<VarType, const char*> names[] = {
        {VarType::Empty, "Empty"}, {VarType::Null, "Null"},       {VarType::Integer, "Integer"},
        {VarType::Int64, "Int64"}, {VarType::Double, "Double"},   {VarType::Currency, "Currency"},
        {VarType::Date, "Date"},   {VarType::Boolean, "Boolean"}, {VarType::String, "String"},
        {VarType::Array, "Array"},
    };
    for (const auto& [t, name] : names) EXPECT_STREQ(Variant::TypeName(t), name);
}
