/*
 * Decides whether a typed text may be sent as a property's value, and words the refusal when it
 * may not. CheckTypedValue tests the length first, then the list of allowed values if there is
 * one, and only without a list the rules of the property's type. The number checks work in two
 * steps: a small scanner settles whether the whole text has the right form, then a parser supplies
 * the value for the range test. An empty ValueRefusal means the text is accepted.
 */
#include "value_check.h"

#include "nearest_words.h"
#include "input.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits from the position on; the position moves past them. How many there were.
std::size_t SkipDigits(const std::string& text, std::size_t& at)
{
    const std::size_t start = at;
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    return at - start;
}

// Skips one sign at most, so "--5" stops at the second sign and fails for want of digits.
void SkipSign(const std::string& text, std::size_t& at)
{
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
}

bool IsDecimalInteger(const std::string& text)
{
    std::size_t at = 0;
    SkipSign(text, at);
    // The text must end where the digits do: "12x" stops at the x and is refused, as are "" and
    // "+", which have no digit.
    return SkipDigits(text, at) > 0 && at == text.size();
}

// 12, -1.5, .5, 5., 2e3, 1.5E-2: what a text-to-double conversion reads whole.
bool IsDecimalNumber(const std::string& text)
{
    std::size_t at = 0;
    SkipSign(text, at);
    std::size_t digits = SkipDigits(text, at);
    if (at < text.size() && text[at] == '.') {
        ++at;
        digits += SkipDigits(text, at);
    }
    // Digits on both sides of the point count together, so "5." and ".5" pass while "." and "-" do
    // not.
    if (digits == 0)
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        SkipSign(text, at);
        // An exponent mark needs digits after it: "2e" and "2e+" are refused.
        if (SkipDigits(text, at) == 0)
            return false;
    }
    return at == text.size();
}

constexpr long long LowestInteger = std::numeric_limits<std::int32_t>::min();
constexpr long long HighestInteger = std::numeric_limits<std::int32_t>::max();

// Beyond this a float's fixed-point text with four decimals no longer fits the device's field.
constexpr double LargestFloat = 1e53;

std::string IntegerHint(const std::string& typed)
{
    if (const std::optional<long long> hexadecimal = ParseHexadecimalInteger(typed)) {
        if (*hexadecimal >= LowestInteger && *hexadecimal <= HighestInteger)
            return "did you mean " + std::to_string(*hexadecimal) + "?";
    }
    // 1e2 and 100.0 are whole numbers written another way.
    if (IsDecimalNumber(typed)) {
        const std::optional<double> number = ParseDecimalNumber(typed);
        // For "1e2" this suggests 100; "1.5" truncates to 1, differs, and gets no hint. The range
        // is tested before the cast below, because converting a double too large for long long is
        // undefined.
        if (number && std::trunc(*number) == *number && *number >= static_cast<double>(LowestInteger) &&
            *number <= static_cast<double>(HighestInteger))
            return "did you mean " + std::to_string(static_cast<long long>(*number)) + "?";
    }
    return "";
}

ValueRefusal CheckInteger(const std::string& name, const std::string& typed)
{
    if (!IsDecimalInteger(typed))
        return {QuoteWord(name) + " takes a decimal integer: an optional sign and digits", IntegerHint(typed)};
    const std::optional<long long> value = ParseDecimalInteger(typed);
    // The empty result is tested first, as the comparisons dereference it. 2147483648, one past
    // the top, is refused here.
    if (!value || *value < LowestInteger || *value > HighestInteger)
        return {QuoteWord(name) + " takes integers from -2147483648 to 2147483647", ""};
    return {};
}

ValueRefusal CheckFloat(const std::string& name, const std::string& typed)
{
    if (!IsDecimalNumber(typed)) {
        std::string hint;
        // Needs no range test, unlike IntegerHint: a long long stays below 1e19 in magnitude, far
        // under LargestFloat.
        if (const std::optional<long long> hexadecimal = ParseHexadecimalInteger(typed))
            hint = "did you mean " + std::to_string(*hexadecimal) + "?";
        return {QuoteWord(name) + " takes a decimal number, such as 1.5 or 2e3", hint};
    }
    const std::optional<double> value = ParseDecimalNumber(typed);
    // Written as a negated "less than" so that a NaN, which compares false, would be refused too.
    // The limit itself is out, with either sign.
    if (!value || !(std::fabs(*value) < LargestFloat))
        return {QuoteWord(name) + " takes numbers below 1e53 in magnitude", ""};
    return {};
}

} // namespace

ValueRefusal CheckTypedValue(Velt::PropertyType type, const std::vector<std::string>& allowed, const std::string& name,
                             const std::string& typed)
{
    // Every value comes back through the host's buffer of HostStringCapacity bytes, its
    // terminating zero included: a longer text could never read back as typed.
    if (typed.size() >= Velt::HostStringCapacity) {
        return {QuoteWord(name) + " takes texts of up to " + std::to_string(Velt::HostStringCapacity - 1) +
                    " bytes, not " + std::to_string(typed.size()),
                ""};
    }
    // With a list, the type is not consulted: if 0 and 1 are allowed, "+1" is refused, though
    // CheckInteger would take it.
    if (!allowed.empty()) {
        if (std::find(allowed.begin(), allowed.end(), typed) != allowed.end())
            return {};
        std::string hint = QuoteWord(name) + " takes one of: ";
        for (std::size_t i = 0; i < allowed.size(); ++i)
            hint += (i == 0 ? "" : ", ") + allowed[i];
        // Only a value that is plainly the one meant is named: "01" is as near to 0 as to 1.
        if (const std::vector<std::string> nearest = NearestWords(allowed, typed); nearest.size() == 1)
            hint = "did you mean " + QuoteWord(nearest[0]) + "? " + hint;
        return {Printable(QuoteWord(typed)) + " is none of the values of " + QuoteWord(name), hint};
    }
    switch (type) {
    case Velt::IntegerType:
        return CheckInteger(name, typed);
    case Velt::FloatType:
        return CheckFloat(name, typed);
    case Velt::StringType:
        break;
    }
    return {};
}
