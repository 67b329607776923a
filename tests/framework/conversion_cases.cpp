// The conversion cases: each sets one text or number into a fresh property of one type and
// reads the value back as text, integer and double.
#include "conversion_cases.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace VeltTest {

namespace {

struct ConversionCase {
    Velt::PropertyType type;
    Input input;
    const char* text; // set by Input::Text
    double number;    // set by Input::Long (as a 32-bit integer) and Input::Double
    bool accepted;
    // Read back afterwards; a refused value leaves the seed "7" in place.
    const char* expectText;
    std::int32_t expectLong;
    double expectDouble;
};

constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Int32Min = std::numeric_limits<std::int32_t>::min();
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

std::string Describe(const ConversionCase& c)
{
    std::string text = TypeName(c.type);
    switch (c.input) {
    case Input::Text: {
        std::string shown = c.text;
        if (shown.size() > 40)
            shown = shown.substr(0, 20) + "...(" + std::to_string(shown.size()) + " bytes)";
        return text + " SetText(\"" + shown + "\")";
    }
    case Input::Long:
        return text + " SetLong(" + std::to_string(static_cast<std::int32_t>(c.number)) + ")";
    case Input::Double:
        return text + " SetDouble(" + std::to_string(c.number) + ")";
    }
    return text;
}

} // namespace

void CheckConversionCases()
{
    using Velt::FloatType;
    using Velt::IntegerType;
    using Velt::StringType;
    // 1e-401 written without an exponent: too small for a double, so it reads as zero.
    static const std::string tinyFraction = "0." + std::string(400, '0') + "1";
    // 1e390 written with a negative exponent: too large for a double, so it reads as
    // infinity.
    static const std::string hugeMantissa = "1" + std::string(400, '0') + "e-10";
    // 1e-391: the zeros after the point outweigh a positive exponent, so it reads as zero.
    static const std::string tinyFractionTimesTen = tinyFraction + "e10";
    // 1e399: only the zeros right after the point lower the order, not the digits after the
    // first nonzero one, so this overflows.
    static const std::string longFractionOverflows =
        "0." + std::string(400, '0') + "1" + std::string(400, '0') + "e800";

    const std::vector<ConversionCase> cases = {
        // Text into an integer: digits up to the first other character, saturating.
        {IntegerType, Input::Text, "abc", 0, true, "0", 0, 0.0},
        {IntegerType, Input::Text, "12abc", 0, true, "12", 12, 12.0},
        {IntegerType, Input::Text, " 7", 0, true, "7", 7, 7.0},
        {IntegerType, Input::Text, "\t\n\v\f\r-42x", 0, true, "-42", -42, -42.0},
        {IntegerType, Input::Text, "+5", 0, true, "5", 5, 5.0},
        {IntegerType, Input::Text, "- 5", 0, true, "0", 0, 0.0},
        {IntegerType, Input::Text, "", 0, true, "0", 0, 0.0},
        {IntegerType, Input::Text, "3.9", 0, true, "3", 3, 3.0},
        {IntegerType, Input::Text, "-3.9", 0, true, "-3", -3, -3.0},
        {IntegerType, Input::Text, "0x1F", 0, true, "0", 0, 0.0},
        {IntegerType, Input::Text, "1e3", 0, true, "1", 1, 1.0},
        {IntegerType, Input::Text, "99999999999", 0, true, "2147483647", Int32Max, 2147483647.0},
        {IntegerType, Input::Text, "-99999999999", 0, true, "-2147483648", Int32Min, -2147483648.0},
        {IntegerType, Input::Text, "2147483647", 0, true, "2147483647", Int32Max, 2147483647.0},
        {IntegerType, Input::Text, "2147483648", 0, true, "2147483647", Int32Max, 2147483647.0},
        {IntegerType, Input::Text, "-2147483648", 0, true, "-2147483648", Int32Min, -2147483648.0},
        {IntegerType, Input::Text, "-2147483649", 0, true, "-2147483648", Int32Min, -2147483648.0},
        {IntegerType, Input::Text, "000000000000000000000042", 0, true, "42", 42, 42.0},
        {IntegerType, Input::Text, "18446744073709551617", 0, true, "2147483647", Int32Max, 2147483647.0},
        // Numbers into an integer: truncated toward zero, saturating, NaN 0.
        {IntegerType, Input::Long, nullptr, -123, true, "-123", -123, -123.0},
        {IntegerType, Input::Double, nullptr, -2.9, true, "-2", -2, -2.0},
        {IntegerType, Input::Double, nullptr, 2.718281, true, "2", 2, 2.0},
        {IntegerType, Input::Double, nullptr, -0.5, true, "0", 0, 0.0},
        {IntegerType, Input::Double, nullptr, 1e12, true, "2147483647", Int32Max, 2147483647.0},
        {IntegerType, Input::Double, nullptr, -1e12, true, "-2147483648", Int32Min, -2147483648.0},
        {IntegerType, Input::Double, nullptr, 2147483647.9, true, "2147483647", Int32Max, 2147483647.0},
        {IntegerType, Input::Double, nullptr, -2147483648.9, true, "-2147483648", Int32Min, -2147483648.0},
        {IntegerType, Input::Double, nullptr, Inf, true, "2147483647", Int32Max, 2147483647.0},
        {IntegerType, Input::Double, nullptr, -Inf, true, "-2147483648", Int32Min, -2147483648.0},
        {IntegerType, Input::Double, nullptr, NaN, true, "0", 0, 0.0},

        // Text into a float: read as a decimal number, then rounded to four decimals.
        {FloatType, Input::Text, "abc", 0, true, "0.0000", 0, 0.0},
        {FloatType, Input::Text, "12abc", 0, true, "12.0000", 12, 12.0},
        {FloatType, Input::Text, " 7", 0, true, "7.0000", 7, 7.0},
        {FloatType, Input::Text, "3.9", 0, true, "3.9000", 3, 3.9},
        {FloatType, Input::Text, "2.718281", 0, true, "2.7183", 2, 2.7183},
        {FloatType, Input::Text, "0.00004", 0, true, "0.0000", 0, 0.0},
        {FloatType, Input::Text, "-.5", 0, true, "-0.5000", 0, -0.5},
        {FloatType, Input::Text, "5.", 0, true, "5.0000", 5, 5.0},
        {FloatType, Input::Text, "1.5e3", 0, true, "1500.0000", 1500, 1500.0},
        {FloatType, Input::Text, "25E-1x", 0, true, "2.5000", 2, 2.5},
        {FloatType, Input::Text, "2e", 0, true, "2.0000", 2, 2.0},
        {FloatType, Input::Text, "2e+", 0, true, "2.0000", 2, 2.0},
        {FloatType, Input::Text, "1,5", 0, true, "1.0000", 1, 1.0},
        {FloatType, Input::Text, "0x1F", 0, true, "0.0000", 0, 0.0},
        {FloatType, Input::Text, "inf", 0, true, "0.0000", 0, 0.0},
        {FloatType, Input::Text, "nan", 0, true, "0.0000", 0, 0.0},
        {FloatType, Input::Text, ".", 0, true, "0.0000", 0, 0.0},
        {FloatType, Input::Text, "99999999999", 0, true, "99999999999.0000", Int32Max, 99999999999.0},
        {FloatType, Input::Text, "-99999999999", 0, true, "-99999999999.0000", Int32Min, -99999999999.0},
        {FloatType, Input::Text, "1e-400", 0, true, "0.0000", 0, 0.0},
        {FloatType, Input::Text, tinyFraction.c_str(), 0, true, "0.0000", 0, 0.0},
        {FloatType, Input::Text, tinyFractionTimesTen.c_str(), 0, true, "0.0000", 0, 0.0},
        {FloatType, Input::Text, "0.001e-400", 0, true, "0.0000", 0, 0.0},
        // Zero stays zero under any exponent.
        {FloatType, Input::Text, "0.000e400", 0, true, "0.0000", 0, 0.0},
        {FloatType, Input::Text, "0e99999", 0, true, "0.0000", 0, 0.0},
        {FloatType, Input::Text, "-0.0e99999999999", 0, true, "-0.0000", 0, 0.0},
        // Texts that overflow to infinity are refused like infinity itself.
        {FloatType, Input::Text, "1e400", 0, false, "7.0000", 7, 7.0},
        {FloatType, Input::Text, "-1e400", 0, false, "7.0000", 7, 7.0},
        {FloatType, Input::Text, hugeMantissa.c_str(), 0, false, "7.0000", 7, 7.0},
        {FloatType, Input::Text, longFractionOverflows.c_str(), 0, false, "7.0000", 7, 7.0},
        // Numbers into a float.
        {FloatType, Input::Long, nullptr, Int32Min, true, "-2147483648.0000", Int32Min, -2147483648.0},
        {FloatType, Input::Double, nullptr, 2.718281, true, "2.7183", 2, 2.7183},
        {FloatType, Input::Double, nullptr, -2.9, true, "-2.9000", -2, -2.9},
        {FloatType, Input::Double, nullptr, 0.00004, true, "0.0000", 0, 0.0},
        {FloatType, Input::Double, nullptr, 0.00005, true, "0.0001", 0, 0.0001},
        {FloatType, Input::Double, nullptr, 1e22, true, "10000000000000000000000.0000", Int32Max, 1e22},
        {FloatType, Input::Double, nullptr, -1e22, true, "-10000000000000000000000.0000", Int32Min, -1e22},
        {FloatType, Input::Double, nullptr, Inf, false, "7.0000", 7, 7.0},
        {FloatType, Input::Double, nullptr, -Inf, false, "7.0000", 7, 7.0},
        {FloatType, Input::Double, nullptr, NaN, false, "7.0000", 7, 7.0},

        // A text property keeps its text and reads numbers out of it on request.
        {StringType, Input::Text, "12.7", 0, true, "12.7", 12, 12.7},
        {StringType, Input::Text, "abc", 0, true, "abc", 0, 0.0},
        {StringType, Input::Text, "", 0, true, "", 0, 0.0},
        {StringType, Input::Text, " 7", 0, true, " 7", 7, 7.0},
        {StringType, Input::Text, "12abc", 0, true, "12abc", 12, 12.0},
        {StringType, Input::Text, "0x1F", 0, true, "0x1F", 0, 0.0},
        {StringType, Input::Text, "inf", 0, true, "inf", 0, 0.0},
        {StringType, Input::Text, "99999999999", 0, true, "99999999999", Int32Max, 99999999999.0},
        {StringType, Input::Text, "-99999999999", 0, true, "-99999999999", Int32Min, -99999999999.0},
        {StringType, Input::Text, "1e400", 0, true, "1e400", 1, Inf},
        {StringType, Input::Text, hugeMantissa.c_str(), 0, true, hugeMantissa.c_str(), Int32Max, Inf},
        {StringType, Input::Text, tinyFraction.c_str(), 0, true, tinyFraction.c_str(), 0, 0.0},
        {StringType, Input::Text, tinyFractionTimesTen.c_str(), 0, true, tinyFractionTimesTen.c_str(), 0, 0.0},
        {StringType, Input::Text, "0.000e400", 0, true, "0.000e400", 0, 0.0},
        // Numbers are printed: integers in full, doubles with two significant digits.
        {StringType, Input::Long, nullptr, -42, true, "-42", -42, -42.0},
        {StringType, Input::Long, nullptr, Int32Min, true, "-2147483648", Int32Min, -2147483648.0},
        {StringType, Input::Double, nullptr, 3.14159, true, "3.1", 3, 3.1},
        {StringType, Input::Double, nullptr, 12, true, "12", 12, 12.0},
        {StringType, Input::Double, nullptr, 0.5, true, "0.5", 0, 0.5},
        {StringType, Input::Double, nullptr, 1234.5, true, "1.2e+03", 1, 1200.0},
        {StringType, Input::Double, nullptr, -0.000123, true, "-0.00012", 0, -0.00012},
    };

    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(Describe(c));
        const auto property = MakeProperty(c.type);
        ASSERT_TRUE(property->SetText("7"));
        const bool accepted = ApplyInput(*property, c.input, c.text, c.number);
        EXPECT_EQ(accepted, c.accepted);
        std::int32_t asLong = -1;
        double asDouble = -1.0;
        EXPECT_TRUE(property->GetLong(asLong));
        EXPECT_TRUE(property->GetDouble(asDouble));
        EXPECT_EQ(TextOf(*property), c.expectText);
        EXPECT_EQ(asLong, c.expectLong);
        EXPECT_EQ(asDouble, c.expectDouble);
    }
}

} // namespace VeltTest
