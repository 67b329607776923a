/*
 * Turns a comma list of channel texts into line numbers that count on across the devices. Each
 * item is matched to a device name first, then its port and line parts are read, and its lines are
 * appended to one shared result. The first bad item ends the work: its status stays in the result
 * and the lines gathered so far are dropped, so a caller gets the whole list or no lines.
 */
#include "channel_text.h"

#include "ascii_text.h"
#include "device_model.h"

#include <optional>

namespace nicaiu {
namespace {

// "port1" -> 1, "line7" -> 7: the keyword, then a number up to limit - 1.
std::optional<int> NumberAfter(std::string_view text, std::string_view keyword, int limit)
{
    if (!StartsWithIgnoringCase(text, keyword))
        return std::nullopt;
    const auto number = ParseWholeNumber(text.substr(keyword.size()), false);
    if (!number || *number >= limit)
        return std::nullopt;
    return static_cast<int>(*number);
}

struct LineRange {
    int first;
    int last; // may be below first: the lines then run downwards
};

// "line3" or "line0:7" or "line7:4".
std::optional<LineRange> ParseLineRange(std::string_view text)
{
    const auto colon = text.find(':');
    // Without a colon, find gives npos and substr takes the whole text, so "line3" and "line0:7"
    // share this call.
    const auto first = NumberAfter(text.substr(0, colon), "line", kLinesPerPort);
    if (!first)
        return std::nullopt;
    if (colon == std::string_view::npos)
        return LineRange{*first, *first};
    const auto last = ParseWholeNumber(text.substr(colon + 1), false);
    if (!last || *last >= kLinesPerPort)
        return std::nullopt;
    return LineRange{*first, static_cast<int>(*last)};
}

// One list item; appends its lines or fills in the error.
bool ParseItem(std::string_view item, const std::vector<std::string>& devices, ChannelText& result)
{
    if (item.empty()) { // "" or an empty place in a list names no channel at all
        result.status = status::kPhysicalChannelMissing;
        return false;
    }
    const auto slash = item.find('/');
    const auto deviceText = item.substr(0, slash);
    std::size_t device = 0;
    while (device < devices.size() && !EqualsIgnoringCase(devices[device], deviceText))
        ++device;
    if (deviceText.empty() || device == devices.size()) {
        result.status = status::kDeviceInvalid;
        result.device = std::string(deviceText);
        return false;
    }

    // An item without a slash, such as "Dev1", gets an empty rest and fails below for want of a
    // port, with the device already known.
    const auto rest = slash == std::string_view::npos ? std::string_view{} : item.substr(slash + 1);
    const auto parts = Split(rest, '/');
    const auto port = NumberAfter(parts[0], "port", kPortsPerDevice);
    const auto lines =
        parts.size() == 2 ? ParseLineRange(parts[1]) : std::optional<LineRange>{LineRange{0, kLinesPerPort - 1}};
    if (!port || !lines || parts.size() > 2) {
        result.status = status::kPhysicalChannelMissing;
        result.device = devices[device];
        result.channel = std::string(rest);
        return false;
    }

    const int base = static_cast<int>(device) * kLinesPerDevice + *port * kLinesPerPort;
    const int step = lines->last >= lines->first ? 1 : -1;
    // The end is tested after the append, so both ends are included: "line3" gives one line,
    // "line7:4" gives 7, 6, 5, 4.
    for (int line = lines->first;; line += step) {
        result.lines.push_back(static_cast<std::uint16_t>(base + line));
        if (line == lines->last)
            break;
    }
    return true;
}

} // namespace

ChannelText ParseChannelText(std::string_view text, const std::vector<std::string>& devices)
{
    ChannelText result;
    for (const auto item : Split(text, ',')) {
        if (!ParseItem(Trim(item), devices, result)) {
            result.lines.clear();
            return result;
        }
    }
    return result;
}

} // namespace nicaiu
