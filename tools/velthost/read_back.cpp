/*
 * Decides whether the text a property reads back counts as the text typed, and words the mismatch
 * when it does not. CompareReadBack leaves the verdict to ReadsBackAsTyped, which accepts equal
 * bytes for every type and then compares integers and floats by value.
 */
#include "read_back.h"

#include "input.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace {

// The number as a float property stores it: printed with four decimals, read back.
std::optional<double> RoundedToFourDecimals(double value)
{
    // Room for the longest double in fixed notation: a sign, 309 digits, the point and four
    // decimals make 315 characters.
    char text[400];
    const std::to_chars_result printed = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
    if (printed.ec != std::errc{})
        return std::nullopt;
    // to_chars writes no terminating null, so the length comes from the end pointer.
    return ParseDecimalNumber(std::string_view(text, static_cast<std::size_t>(printed.ptr - text)));
}

bool ReadsBackAsTyped(Velt::PropertyType type, const std::string& typed, const std::string& readBack)
{
    if (typed == readBack)
        return true;
    if (type == Velt::IntegerType) {
        const std::optional<long long> typedValue = ParseDecimalInteger(typed);
        // The first test matters: two empty optionals compare equal, so two different texts that
        // are both no integers would otherwise match.
        return typedValue && typedValue == ParseDecimalInteger(readBack);
    }
    if (type == Velt::FloatType) {
        const std::optional<double> typedValue = ParseDecimalNumber(typed);
        const std::optional<double> readValue = ParseDecimalNumber(readBack);
        if (!typedValue || !readValue)
            return false;
        // Both sides take the same rounding, which makes the exact comparison sound: 2.718281
        // prints as 2.7183, as does 2.7183 itself.
        const std::optional<double> typedStored = RoundedToFourDecimals(*typedValue);
        const std::optional<double> readStored = RoundedToFourDecimals(*readValue);
        return typedStored && readStored && *typedStored == *readStored;
    }
    return false;
}

} // namespace

ReadBackMismatch CompareReadBack(Velt::PropertyType type, const std::string& name, const std::string& typed,
                                 const std::string& readBack)
{
    if (ReadsBackAsTyped(type, typed, readBack))
        return {};
    ReadBackMismatch mismatch;
    // Either text may be as long as a line: each is cut with its length, as commands are.
    mismatch.message =
        QuoteWord(name) + " reads back " + Printable(QuoteWord(readBack)) + ", not " + Printable(QuoteWord(typed));
    if (type != Velt::StringType) {
        if (const std::optional<long long> hexadecimal = ParseHexadecimalInteger(typed))
            mismatch.hint = "did you mean " + std::to_string(*hexadecimal) + "?";
    }
    return mismatch;
}
