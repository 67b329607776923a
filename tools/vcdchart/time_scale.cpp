#include "time_scale.h"

#include <algorithm>
#include <cctype>

namespace {

struct UnitEntry {
    const char* name;
    int exponent;
};

constexpr UnitEntry Units[] = {{"s", 0}, {"ms", -3}, {"us", -6}, {"ns", -9}, {"ps", -12}, {"fs", -15}};

} // namespace

TimeScale ParseTimeScale(const std::string& text)
{
    // Digits (1, 10 or 100), blanks allowed around them, then the unit.
    std::string compact;
    for (const char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c)))
            compact += c;
    }
    TimeScale scale;
    const std::size_t digits = compact.find_first_not_of("0123456789");
    if (digits == std::string::npos)
        return scale;
    const std::string count = compact.substr(0, digits);
    const std::string unit = compact.substr(digits);
    if (count != "1" && count != "10" && count != "100")
        return scale;
    for (const UnitEntry& entry : Units) {
        if (unit == entry.name) {
            scale.known = true;
            scale.exponent = entry.exponent;
            scale.zeros = static_cast<int>(count.size()) - 1;
        }
    }
    return scale;
}

int UnitForSpan(const TimeScale& scale, std::uint64_t span)
{
    if (!scale.known)
        return 0;
    // The power of ten of the span's leading digit, in seconds.
    const int magnitude = static_cast<int>(std::to_string(span).size()) - 1 + scale.zeros + scale.exponent;
    const int unit = magnitude >= 0 ? magnitude / 3 * 3 : -((-magnitude + 2) / 3 * 3);
    return std::min(0, std::max(unit, scale.exponent));
}

std::string UnitName(const TimeScale& scale, int unit, bool ascii)
{
    if (!scale.known)
        return "";
    if (unit == -6 && !ascii)
        return "\xC2\xB5s";
    for (const UnitEntry& entry : Units) {
        if (entry.exponent == unit)
            return entry.name;
    }
    return "";
}

std::string FormatTime(std::uint64_t ticks, const TimeScale& scale, int unit, bool trimZeros)
{
    std::string digits = std::to_string(ticks);
    if (!scale.known)
        return digits;
    // Ticks times 10^zeros in units of 10^exponent, shown in units of 10^unit: the decimal
    // point moves left by the difference, which a unit from UnitForSpan keeps at 0 or more.
    digits.append(static_cast<std::size_t>(scale.zeros), '0');
    const auto decimals = static_cast<std::size_t>(std::max(0, unit - scale.exponent));
    if (digits.size() <= decimals)
        digits.insert(0, decimals + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - decimals);
    std::string fraction = digits.substr(digits.size() - decimals);
    if (trimZeros) {
        const std::size_t last = fraction.find_last_not_of('0');
        fraction.erase(last == std::string::npos ? 0 : last + 1);
    } else {
        // As many decimals as a tick needs: a tick of 100 ps shown in ns has one.
        fraction.erase(decimals - std::min(decimals, static_cast<std::size_t>(scale.zeros)));
    }
    // "0500" with two decimals: no leading zeros before the point but one.
    const std::size_t first = whole.find_first_not_of('0');
    whole = first == std::string::npos ? "0" : whole.substr(first);
    return fraction.empty() ? whole : whole + "." + fraction;
}
