/*
 * Reads a comma-separated text of wire items into a Wiring and groups the lines that wires join
 * into nets. ParseWiring hands the items from left to right to ParseItem, which adds wires, adds
 * grounded lines or cuts lines loose, so the order of items matters. The Nets constructor merges
 * the two ends of each wire and stores the groups as one flat array with start offsets: net n runs
 * from start[n] up to, but not including, start[n + 1]. Grounded lines play no part in the
 * grouping.
 */
#include "wiring.h"

#include "ascii_text.h"
#include "channel_text.h"
#include "device_model.h"

#include <algorithm>
#include <numeric>

namespace nicaiu {
namespace {

bool Fail(std::string& error, std::size_t itemNumber, std::string_view item, std::string_view why)
{
    error = "wire ";
    AppendUnsigned(error, itemNumber);
    error += ' ';
    AppendQuoted(error, item);
    error += ": ";
    error += why;
    return false;
}

// The lines of one side of an item, or false with why.
bool LinesOf(std::string_view side, const std::vector<std::string>& devices, std::vector<std::uint16_t>& lines,
             std::string& why)
{
    // One channel item: a comma would have ended the wire item already.
    const ChannelText parsed = ParseChannelText(side, devices);
    if (parsed.status == 0) {
        lines = parsed.lines;
        return true;
    }
    why.clear();
    AppendQuoted(why, side);
    why += parsed.status == status::kDeviceInvalid ? " names no device present"
                                                   : " names no line (DEVICE/portP, DEVICE/portP/lineL or "
                                                     "DEVICE/portP/lineA:B, ports 0 to 2, lines 0 to 7)";
    return false;
}

void CutAt(Wiring& wiring, const std::vector<std::uint16_t>& lines)
{
    // A wire goes when either end is listed. With wires 0-8 and 8-16, cutting 8 removes both,
    // while cutting 0 leaves 8-16.
    const auto touched = [&](std::uint16_t line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    wiring.wires.erase(std::remove_if(wiring.wires.begin(), wiring.wires.end(),
                                      [&](const auto& wire) { return touched(wire.first) || touched(wire.second); }),
                       wiring.wires.end());
    wiring.grounded.erase(std::remove_if(wiring.grounded.begin(), wiring.grounded.end(), touched),
                          wiring.grounded.end());
}

bool ParseItem(std::string_view item, std::size_t itemNumber, const std::vector<std::string>& devices, Wiring& wiring,
               std::string& error)
{
    const auto equals = item.find('=');
    if (equals == std::string_view::npos || item.find('=', equals + 1) != std::string_view::npos)
        return Fail(error, itemNumber, item, "expected LINES=LINES, LINES=low or LINES=broken");
    const auto left = Trim(item.substr(0, equals));
    const auto right = Trim(item.substr(equals + 1));
    std::vector<std::uint16_t> from;
    std::string why;
    if (!LinesOf(left, devices, from, why))
        return Fail(error, itemNumber, item, why);

    if (EqualsIgnoringCase(right, "low")) {
        wiring.grounded.insert(wiring.grounded.end(), from.begin(), from.end());
        return true;
    }
    if (EqualsIgnoringCase(right, "broken")) {
        // Acts only on what earlier items added, so a later item can wire the same line again.
        CutAt(wiring, from);
        return true;
    }
    std::vector<std::uint16_t> to;
    if (!LinesOf(right, devices, to, why))
        return Fail(error, itemNumber, item, why);
    if (from.size() != to.size()) {
        why = "the two sides name ";
        AppendUnsigned(why, from.size());
        why += " and ";
        AppendUnsigned(why, to.size());
        why += " lines; a wire joins one line on each side";
        return Fail(error, itemNumber, item, why);
    }
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (from[i] == to[i])
            return Fail(error, itemNumber, item, "a wire joins two different lines, not a line with itself");
        // Smaller line first, so A=B and B=A give the same pair and ParseWiring can drop the
        // repeat. Sides {0, 1} and {8, 9} give 0-8 and 1-9.
        wiring.wires.emplace_back(std::min(from[i], to[i]), std::max(from[i], to[i]));
    }
    return true;
}

} // namespace

bool ParseWiring(std::string_view text, const std::vector<std::string>& devices, Wiring& wiring, std::string& error)
{
    Wiring parsed;
    // Blank text means no wires, rather than an item without an equals sign.
    if (!Trim(text).empty()) {
        std::size_t itemNumber = 0;
        for (const auto item : Split(text, ',')) {
            if (!ParseItem(Trim(item), ++itemNumber, devices, parsed, error))
                return false;
            // Kept sorted and unique as it grows, so a long text of repeats stays small.
            std::sort(parsed.wires.begin(), parsed.wires.end());
            parsed.wires.erase(std::unique(parsed.wires.begin(), parsed.wires.end()), parsed.wires.end());
            std::sort(parsed.grounded.begin(), parsed.grounded.end());
            parsed.grounded.erase(std::unique(parsed.grounded.begin(), parsed.grounded.end()), parsed.grounded.end());
        }
    }
    // Reached only when no item was refused, so on failure the caller's wiring is unchanged.
    wiring = std::move(parsed);
    return true;
}

Nets::Nets(std::size_t lineCount) : Nets(lineCount, Wiring{}) {}

Nets::Nets(std::size_t lineCount, const Wiring& wiring)
{
    // Union-find over the lines; every root then collects its net.
    std::vector<std::size_t> parent(lineCount);
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    // Follows parents to the line that is its own parent, pointing lines it passes at their
    // grandparent to shorten later walks.
    const auto root = [&](std::size_t line) {
        while (parent[line] != line)
            line = parent[line] = parent[parent[line]];
        return line;
    };
    for (const auto& [a, b] : wiring.wires)
        if (a < lineCount && b < lineCount)
            parent[root(a)] = root(b);

    // lineCount marks a root with no net yet; it can't be a net number, as there are at most
    // lineCount nets, numbered from 0.
    std::vector<std::size_t> netOfRoot(lineCount, lineCount);
    std::vector<std::size_t> sizes;
    std::vector<std::size_t> netOfLine(lineCount);
    for (std::size_t line = 0; line < lineCount; ++line) {
        std::size_t& net = netOfRoot[root(line)];
        if (net == lineCount) {
            net = sizes.size();
            sizes.push_back(0);
        }
        netOfLine[line] = net;
        ++sizes[net];
    }
    start.assign(1, 0);
    for (const std::size_t size : sizes)
        start.push_back(start.back() + size);
    lines.resize(lineCount);
    // One write position per net, without the closing offset. Going through the lines in ascending
    // order keeps each net's lines ascending.
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (std::size_t line = 0; line < lineCount; ++line)
        lines[next[netOfLine[line]]++] = static_cast<std::uint16_t>(line);
}

} // namespace nicaiu
