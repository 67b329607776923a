#include "hints.h"

#include "command_line.h"
#include "host_text.h"
#include "number_format.h"
#include "property_listing.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Folded(const std::string& text)
{
    std::string folded;
    for (const char c : text) {
        if (c != ' ' && c != '_' && c != '-')
            folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return folded;
}

// Edits (insert, delete, replace one byte) that turn one text into the other.
std::size_t EditDistance(const std::string& a, const std::string& b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

std::vector<std::string> NearestPropertyNames(Velt::Device& device, const std::string& name)
{
    // Long inputs are no misspelling of a name; comparing them would only cost time.
    constexpr std::size_t LongestCompared = 256;
    if (name.size() > LongestCompared)
        return {};
    const std::string wanted = Folded(name);
    // A slip of one byte in four, at least one.
    const std::size_t allowed = std::max<std::size_t>(1, wanted.size() / 4);
    std::vector<std::pair<std::size_t, std::string>> close;
    const unsigned count = device.GetPropertyCount();
    for (unsigned index = 0; index < count; ++index) {
        HostText candidate;
        if (!device.GetPropertyNameAt(index, candidate.data()))
            continue;
        const std::size_t distance = EditDistance(wanted, Folded(candidate.str()));
        if (distance <= allowed)
            close.emplace_back(distance, candidate.str());
    }
    std::stable_sort(close.begin(), close.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < close.size() && i < 3; ++i)
        names.push_back(close[i].second);
    return names;
}

std::string NoPropertiesHint(const std::string& deviceName, bool initFailed)
{
    if (initFailed)
        return deviceName + " has no properties until init succeeds; the driver's message above says why it failed";
    return deviceName + " has no properties before init; run init first";
}

std::string NotInitializedHint(const std::string& deviceName, DeviceSession::Phase phase)
{
    switch (phase) {
    case DeviceSession::Phase::NotInitialized:
        return deviceName + " is not initialized; run init first";
    case DeviceSession::Phase::InitFailed:
        return "init of " + deviceName + " failed; run init first, once the driver's message says why it failed";
    case DeviceSession::Phase::ShutDown:
        return deviceName + " was shut down; run init first";
    case DeviceSession::Phase::Initialized:
        break;
    }
    return "";
}

std::string UnknownNameHint(Velt::Device& device, const std::string& name)
{
    const std::vector<std::string> names = NearestPropertyNames(device, name);
    if (names.empty())
        return "";
    std::string hint = "did you mean ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            hint += i + 1 == names.size() ? " or " : ", ";
        hint += QuoteWord(names[i]);
    }
    return hint + "?";
}

std::string RefusedValueHint(Velt::Device& device, const std::string& name)
{
    const PropertyRow row = AcceptedValuesOf(device, name);
    if (!row.allowed.empty())
        return QuoteWord(name) + " takes one of: " + AcceptedText(row);
    if (row.lowerLimit && row.upperLimit)
        return QuoteWord(name) + " takes values from " + AcceptedText(row);
    return "";
}

namespace {

bool ReadsBackAsTyped(Velt::PropertyType type, const std::string& typed, const std::string& readBack)
{
    if (typed == readBack)
        return true;
    if (type == Velt::IntegerType) {
        const std::optional<long long> typedValue = ParseDecimalInteger(typed);
        return typedValue && typedValue == ParseDecimalInteger(readBack);
    }
    if (type == Velt::FloatType) {
        const std::optional<double> typedValue = ParseDecimalNumber(typed);
        return typedValue && typedValue == ParseDecimalNumber(readBack);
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
    mismatch.message = QuoteWord(name) + " reads back " + QuoteWord(readBack) + ", not " + QuoteWord(typed);
    if (type != Velt::StringType) {
        if (const std::optional<long long> hexadecimal = ParseHexadecimalInteger(typed))
            mismatch.hint = "did you mean " + std::to_string(*hexadecimal) + "?";
    }
    return mismatch;
}
