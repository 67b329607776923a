/*
 * Turns results gathered elsewhere into lines of text or one line of JSON. TextResultLines and
 * JsonResultLine both switch on the result's shape, which decides which of its fields are read, so
 * a new shape needs a case in each. The text builders and the scan functions return what they
 * build, while the two catalogue writers pass theirs to WriteResultLine. JSON is put together as
 * ordered objects and made into text by OneLine. No state is kept between calls.
 */
#include "output.h"

#include "platform.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <nlohmann/json.hpp>
#include <string>

std::string FormatNumber(double value)
{
    char text[64];
    // Given no format, to_chars takes the shorter of fixed and scientific notation, and fixed on a
    // tie: 1000 stays 1000, but 100000 becomes 1e+05.
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string FormatMilliseconds(double value)
{
    char text[64];
    // The fixed format rounds to three places and keeps trailing zeros, so 0.0516 becomes 0.052
    // and 2 becomes 2.000.
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    return std::string(text, result.ptr);
}

namespace {

// The heading, the rows, the widths and the loops all rely on this count. A Cells given fewer
// texts than this still compiles, with its last cells empty.
constexpr std::size_t ColumnCount = 6;
using Cells = std::array<std::string, ColumnCount>;

// An unanswered question stays apart from a "no": it shows as "?".
std::string YesNo(const std::optional<bool>& value) { return value ? (*value ? "yes" : "no") : "?"; }

} // namespace

// The order of the tests matters: a list of allowed values wins over limits, and unknown limits
// win over whatever the limit fields hold. A range needs both ends; with only one of them the text
// is empty.
std::string AcceptedText(const PropertyRow& row)
{
    if (!row.allowed.empty()) {
        std::string list;
        for (const std::string& value : row.allowed)
            list += (list.empty() ? "" : ", ") + value;
        return list;
    }
    if (row.limitsUnknown)
        return "?";
    if (row.lowerLimit && row.upperLimit)
        return FormatNumber(*row.lowerLimit) + " .. " + FormatNumber(*row.upperLimit);
    return "";
}

std::vector<std::string> PropertyTableLines(const std::vector<PropertyRow>& rows)
{
    std::vector<Cells> table;
    table.push_back(Cells{"name", "type", "read-only", "pre-init", "value", "allowed"});
    for (const PropertyRow& row : rows) {
        table.push_back(Cells{row.name, row.type.value_or("?"), YesNo(row.readOnly), YesNo(row.preInit),
                              row.value.value_or("?"), AcceptedText(row)});
    }
    // Widths start at zero and grow to the longest cell of each column, the heading included. They
    // count bytes, so a name with multi-byte characters is padded by its byte length.
    std::array<std::size_t, ColumnCount> widths{};
    for (const Cells& cells : table) {
        for (std::size_t column = 0; column < ColumnCount; ++column) {
            if (cells[column].size() > widths[column])
                widths[column] = cells[column].size();
        }
    }
    std::vector<std::string> lines;
    for (const Cells& cells : table) {
        std::string line;
        // Trailing blanks would only get in the way of anyone comparing the output.
        std::size_t used = ColumnCount;
        // A row with no allowed values ends after its value, and if the value is empty too, after
        // pre-init. The first column is kept even when empty, so each row still gives a line.
        while (used > 1 && cells[used - 1].empty())
            --used;
        for (std::size_t column = 0; column < used; ++column) {
            line += cells[column];
            // The subtraction cannot wrap, as no cell is longer than its column's width. In a
            // column 8 wide, "name" gets 4 + 2 = 6 blanks.
            if (column + 1 < used)
                line += std::string(widths[column] - cells[column].size() + 2, ' ');
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

namespace {

std::string StateLine(const ShutterState& state, bool full)
{
    const char* const flag = state.open ? "open" : "closed";
    // The short form gives the flag alone, even when the levels are unknown or not yet driven;
    // only the full form tells these apart.
    if (!full)
        return flag;
    std::string line;
    // What the lines hold comes first wherever it is not what the flag says.
    switch (state.levels) {
    case LineLevels::Driven:
        line = flag;
        break;
    case LineLevels::NotYetDriven:
        line = std::string(flag) + " (not yet driven: the lines keep their levels from before)";
        break;
    case LineLevels::Unknown:
        line = "the device's flag says " + std::string(flag) + ", but a write failed (" + state.unknownBecause +
               "): the lines' levels are unknown";
        break;
    }
    // The text for unknown levels has a comma and a colon of its own, so a semicolon marks where
    // it ends. A driven, idle device reads "open, not busy, no delay".
    line += state.levels == LineLevels::Unknown ? "; " : ", ";
    line += state.busy ? "busy" : "not busy";
    line += state.delayMs ? ", delay " + FormatNumber(*state.delayMs) + " ms" : ", no delay";
    return line;
}

std::string SpreadText(const Spread& spread)
{
    return "min " + FormatMilliseconds(spread.min) + " ms, median " + FormatMilliseconds(spread.median) + " ms, max " +
           FormatMilliseconds(spread.max) + " ms";
}

// "Dev1/port0 = 165 (0xA5)", then the levels under their line numbers.
std::vector<std::string> PortLines(const PortLevels& port)
{
    char hex[8];
    const std::to_chars_result end = std::to_chars(hex, hex + sizeof hex, static_cast<unsigned>(port.levels), 16);
    std::string digits(hex, end.ptr);
    for (char& c : digits)
        c = c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
    // The extra blank makes this label as long as "level", so that each number stands right above
    // its level.
    std::string numbers = "line ";
    std::string levels = "level";
    for (int line = 0; line < 8; ++line) {
        numbers += " " + std::to_string(line);
        // Bit 0 comes first, so the row runs opposite to the binary notation: 5 gives 1 0 1 0 0 0
        // 0 0.
        levels += ((port.levels >> line) & 1u) != 0 ? " 1" : " 0";
    }
    // Values below 16 have one hexadecimal digit and get a leading zero: 5 shows as "5 (0x05)".
    return {port.port + " = " + std::to_string(port.levels) + " (0x" + (digits.size() < 2 ? "0" : "") + digits + ")",
            numbers, levels};
}

std::vector<std::string> WiringLines(const WiringReport& wiring)
{
    std::vector<std::string> lines{wiring.output + " wired line for line to " + wiring.input + ", " +
                                   std::to_string(wiring.samples.size()) + " patterns:"};
    // Eight lines reading their pull-ups are one fault with one fix, not eight broken wires.
    if (wiring.outcome == WiringOutcome::NoLoopback) {
        lines.push_back("  no line of " + wiring.input + " follows " + wiring.output + ": no loopback is wired");
        return lines;
    }
    std::size_t bad = 0;
    for (const WiringRow& row : wiring.rows) {
        lines.push_back("  line " + std::to_string(row.line) + "  " + row.text);
        // Advice is what marks a line as not ok: it is empty for a good one. A row with a fault
        // but no advice would be counted as ok in the closing line.
        if (!row.advice.empty()) {
            ++bad;
            lines.push_back("          " + row.advice);
        }
    }
    lines.push_back(bad == 0 ? "every line ok"
                             : std::to_string(bad) + " of " + std::to_string(wiring.rows.size()) + " lines not ok");
    return lines;
}

// How many pulses started late, and the latest of them.
std::string LateLine(const PulseTrainResult& train)
{
    const std::string after = FormatNumber(LateAfterMs) + " ms after";
    if (train.latePulses == 0)
        return "late: none (no pulse started more than " + after + " its plan)";
    return "late: " + std::to_string(train.latePulses) + (train.latePulses == 1 ? " pulse" : " pulses") +
           " started more than " + after + " the plan, the latest " + FormatMilliseconds(train.latestMs) +
           " ms after (pulse " + std::to_string(train.latestPulse) + ")";
}

} // namespace

std::vector<std::string> PulseTrainLines(const PulseTrainResult& train)
{
    const PulsePlan& plan = train.plan;
    const std::size_t done = train.pulses.size();
    std::string ran = std::to_string(done);
    // A train that stopped early shows both numbers, as in "3 of 10 pulses of 5 ms every 20 ms".
    // The plural below follows the planned count, so an unfinished single pulse reads "0 of 1
    // pulse".
    if (done != static_cast<std::size_t>(plan.count))
        ran += " of " + std::to_string(plan.count);
    ran += plan.count == 1 ? " pulse" : " pulses";
    ran += " of " + FormatNumber(plan.widthMs) + " ms";
    // One pulse has no period to speak of, so the plan's period is left out.
    if (plan.count > 1)
        ran += " every " + FormatNumber(plan.periodMs) + " ms";
    std::vector<std::string> lines{
        ran, "width: " + (train.widthsMs ? SpreadText(*train.widthsMs) : std::string("none (no pulse completed)")),
        "period: " + (train.periodsMs ? SpreadText(*train.periodsMs) : std::string("none (fewer than two pulses)")),
        LateLine(train)};
    if (train.realTime)
        lines.push_back(RealTimeText(*train.realTime));
    // The note needs a measured call time. With a planned width of 1 ms and a median of 1.5 ms it
    // appears; with equal figures it does not.
    if (train.callMs && *train.callMs > plan.widthMs)
        lines.push_back("note: the width (" + FormatNumber(plan.widthMs) +
                        " ms) is shorter than the device's calls take (median " + FormatMilliseconds(*train.callMs) +
                        " ms): the lines cannot follow it as planned");
    return lines;
}

// Neither ok nor the failure's code, text and hint are looked at here, so a caller that wants them
// shown has to print them itself.
std::vector<std::string> TextResultLines(const CommandResult& result, bool timing)
{
    std::vector<std::string> lines;
    // A failed command still shows what it gathered: show's table has a row per property.
    switch (result.shape) {
    case ResultShape::Nothing:
        break;
    case ResultShape::Value:
        lines.push_back(result.value);
        break;
    case ResultShape::NamedValues:
        for (const NamedValue& named : result.values) {
            // A name whose read failed gets no line here, while JsonResultLine lists it with a
            // null value.
            if (named.value)
                lines.push_back(named.name + " = " + *named.value);
        }
        break;
    case ResultShape::NamedValue:
        lines.push_back(result.name + " = " + result.value);
        break;
    case ResultShape::OpenState:
        lines.push_back(StateLine(result.state, false));
        break;
    case ResultShape::FullState:
        lines.push_back(StateLine(result.state, true));
        break;
    case ResultShape::PropertyTable:
        // Shapes with a builder of their own replace the whole list, which is still empty at this
        // point; the timing line must therefore be added after the switch.
        lines = PropertyTableLines(result.properties);
        break;
    case ResultShape::Lines:
        lines = result.lines;
        break;
    case ResultShape::PulseTrain:
        lines = PulseTrainLines(result.train);
        break;
    case ResultShape::Port:
        lines = PortLines(result.port);
        break;
    case ResultShape::Wiring:
        lines = WiringLines(result.wiring);
        break;
    }
    // An empty command stands for a blank or comment line, which has no duration to report.
    if (timing && !result.command.empty())
        lines.push_back(result.command + ": " + FormatMilliseconds(result.milliseconds) + " ms");
    return lines;
}

namespace {

// Keys stay in the order they are set, the order docs/velthost.md shows.
using json = nlohmann::ordered_json;

// Keeps the key in the object with a null value, so readers can tell "not answered" from false,
// zero or an empty text.
template <typename T>
json OrNull(const std::optional<T>& value)
{
    return value ? json(*value) : json(nullptr);
}

// These names are part of the JSON output, so changing one changes what its readers have to match.
// The last return covers a value outside the enumerators.
const char* LevelsName(LineLevels levels)
{
    switch (levels) {
    case LineLevels::NotYetDriven:
        return "notYetDriven";
    case LineLevels::Driven:
        return "driven";
    case LineLevels::Unknown:
        return "unknown";
    }
    return "?";
}

json StateObject(const ShutterState& state, bool full)
{
    json object = {{"open", state.open}, {"lastRequestFailed", state.lastRequestFailed}};
    if (full) {
        object["lines"] = LevelsName(state.levels);
        // The reason is written only while the levels are unknown; a text left in the field in any
        // other state does not show.
        object["linesUnknownBecause"] =
            state.levels == LineLevels::Unknown ? json(state.unknownBecause) : json(nullptr);
        object["busy"] = state.busy;
        object["delayMs"] = OrNull(state.delayMs);
    }
    return object;
}

json PropertyObject(const PropertyRow& row)
{
    // Each element is a pair that starts with a string, which makes the JSON library build an
    // object. If one element broke that pattern, the whole list would become an array.
    return {{"name", row.name},
            {"type", OrNull(row.type)},
            {"readOnly", OrNull(row.readOnly)},
            {"preInit", OrNull(row.preInit)},
            {"value", OrNull(row.value)},
            {"allowed", row.allowed},
            {"lowerLimit", OrNull(row.lowerLimit)},
            {"upperLimit", OrNull(row.upperLimit)}};
}

json SpreadObject(const std::optional<Spread>& spread)
{
    if (!spread)
        return nullptr;
    return {{"min", spread->min}, {"median", spread->median}, {"max", spread->max}};
}

// Times are written as plain numbers, not rounded to three decimals as in the text. When no pulse
// was late, latestMs and latestPulse are null, so that their stored values are not taken for a
// real pulse.
json PulseObject(const PulseTrainResult& train)
{
    json object = {{"widthMs", train.plan.widthMs},
                   {"count", train.plan.count},
                   {"periodMs", train.plan.periodMs},
                   {"completed", train.pulses.size()},
                   {"widths", SpreadObject(train.widthsMs)},
                   {"periods", SpreadObject(train.periodsMs)},
                   {"worstStartErrorMs", train.worstStartErrorMs},
                   {"late",
                    {{"count", train.latePulses},
                     {"afterMs", LateAfterMs},
                     {"latestMs", train.latePulses > 0 ? json(train.latestMs) : json(nullptr)},
                     {"latestPulse", train.latePulses > 0 ? json(train.latestPulse) : json(nullptr)}}},
                   {"callMs", train.callMs ? json(*train.callMs) : json(nullptr)}};
    // Without a grant the realTime key is missing altogether, not null. With one, either priority
    // or refusal holds a value and the other is null.
    if (train.realTime) {
        const RealTimeGrant& grant = *train.realTime;
        object["realTime"] = {{"granted", grant.granted},
                              {"priority", grant.granted ? json(grant.priority) : json(nullptr)},
                              {"refusal", grant.granted ? json(nullptr) : json(grant.refusal)},
                              {"memoryLocked", grant.memoryLocked},
                              {"text", RealTimeText(grant)}};
    }
    return object;
}

std::string OneLine(const json& object)
{
    // Devices and users may hand over bytes that are no UTF-8: they become U+FFFD rather
    // than ending the output.
    return object.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace

std::string JsonResultLine(const CommandResult& result, bool timing)
{
    if (result.command.empty())
        return ""; // a blank or comment line
    // code: 0 on success, the device's code, or null for a failure of velthost's own.
    json object = {{"command", result.command},
                   {"ok", result.ok},
                   {"code", result.ok ? json(0) : OrNull(result.code)},
                   {"text", result.text}};
    // The hint key is there only when there is a hint, unlike code, which is null when it has no
    // value.
    if (!result.hint.empty())
        object["hint"] = result.hint;
    switch (result.shape) {
    case ResultShape::Nothing:
        break;
    // Both shapes give the same two keys, although the text output shows the name only for
    // NamedValue.
    case ResultShape::Value:
    case ResultShape::NamedValue:
        object["name"] = result.name;
        object["value"] = result.value;
        break;
    case ResultShape::NamedValues: {
        json values = json::array();
        for (const NamedValue& named : result.values)
            values.push_back({{"name", named.name}, {"value", OrNull(named.value)}});
        object["values"] = values;
        break;
    }
    case ResultShape::OpenState:
        object["state"] = StateObject(result.state, false);
        break;
    case ResultShape::FullState:
        object["state"] = StateObject(result.state, true);
        break;
    case ResultShape::PropertyTable: {
        json rows = json::array();
        for (const PropertyRow& row : result.properties)
            rows.push_back(PropertyObject(row));
        object["properties"] = rows;
        break;
    }
    case ResultShape::Lines:
        object["lines"] = result.lines;
        break;
    case ResultShape::PulseTrain:
        object["pulse"] = PulseObject(result.train);
        object["state"] = StateObject(result.state, false);
        break;
    case ResultShape::Port: {
        json levels = json::array();
        // Bit 0 is pushed first, so index n of the array is line n: 5 gives [1,0,1,0,0,0,0,0]
        // beside "number" 5.
        for (int line = 0; line < 8; ++line)
            levels.push_back((result.port.levels >> line) & 1u);
        object["port"] = result.port.port;
        object["levels"] = levels;
        object["number"] = result.port.levels;
        break;
    }
    case ResultShape::Wiring: {
        // The rows are written whatever the outcome, whereas the text output leaves them out when
        // no loopback is wired.
        json wires = json::array();
        for (const WiringRow& row : result.wiring.rows)
            wires.push_back({{"line", row.line},
                             {"verdict", row.verdict},
                             {"with", row.with},
                             {"text", row.text},
                             {"advice", row.advice},
                             {"followedBy", row.followedBy}});
        json samples = json::array();
        for (const auto& [driven, read] : result.wiring.samples)
            samples.push_back({{"driven", driven}, {"read", read}});
        object["output"] = result.wiring.output;
        object["input"] = result.wiring.input;
        object["verdict"] = OutcomeName(result.wiring.outcome);
        object["wires"] = wires;
        object["samples"] = samples;
        break;
    }
    }
    // The unrounded duration, added last so that it ends the object.
    if (timing)
        object["ms"] = result.milliseconds;
    return OneLine(object);
}

void WriteJsonCatalogue(int moduleVersion, int interfaceVersion, const std::vector<CatalogueEntry>& devices)
{
    // Starting from an explicit array makes an empty catalogue come out as []; a default json
    // value would be null.
    json list = json::array();
    for (const CatalogueEntry& entry : devices)
        list.push_back({{"name", entry.name}, {"description", entry.description}});
    WriteResultLine(
        OneLine({{"moduleVersion", moduleVersion}, {"interfaceVersion", interfaceVersion}, {"devices", list}}));
}

void WriteTextCatalogue(int moduleVersion, int interfaceVersion, const std::vector<CatalogueEntry>& entries)
{
    WriteResultLine("module version " + std::to_string(moduleVersion) + ", device interface " +
                    std::to_string(interfaceVersion));
    // The longest name has to be known before the first line is written, hence two passes over the
    // entries.
    std::size_t nameWidth = 0;
    for (const CatalogueEntry& entry : entries)
        nameWidth = std::max(nameWidth, entry.name.size());
    for (const CatalogueEntry& entry : entries) {
        std::string line = entry.name;
        // A name without a description gets no padding, so its line has no trailing blanks. With
        // names of 3 and 7 bytes, the shorter one is followed by 4 + 2 = 6 blanks.
        if (!entry.description.empty())
            line += std::string(nameWidth - entry.name.size() + 2, ' ') + entry.description;
        WriteResultLine(line);
    }
}

namespace {

// A serial number in hexadecimal, upper case, as NI's tools show it.
std::string SerialText(unsigned serialNumber)
{
    char serial[16];
    const std::to_chars_result hex = std::to_chars(serial, serial + sizeof serial, serialNumber, 16);
    std::string digits(serial, hex.ptr);
    for (char& c : digits)
        c = c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
    return digits;
}

} // namespace

// Aligns name and product type by their longest entries and puts the serial number last, where it
// needs no padding. There is no heading, so no devices means no lines.
std::vector<std::string> ScanLines(const std::vector<DaqmxDevice>& devices)
{
    std::size_t nameWidth = 0;
    std::size_t typeWidth = 0;
    for (const DaqmxDevice& device : devices) {
        nameWidth = std::max(nameWidth, device.name.size());
        typeWidth = std::max(typeWidth, device.productType.size());
    }
    std::vector<std::string> lines;
    lines.reserve(devices.size());
    for (const DaqmxDevice& device : devices) {
        lines.push_back(device.name + std::string(nameWidth - device.name.size() + 2, ' ') + device.productType +
                        std::string(typeWidth - device.productType.size() + 2, ' ') + SerialText(device.serialNumber));
    }
    return lines;
}

std::string JsonScanLine(const std::vector<DaqmxDevice>& devices)
{
    json list = json::array();
    for (const DaqmxDevice& device : devices)
        list.push_back({{"name", device.name},
                        {"productType", device.productType},
                        {"serialNumber", SerialText(device.serialNumber)}});
    return OneLine({{"ok", true}, {"text", ""}, {"devices", list}});
}

// Has the same keys as a successful scan, with an empty list, so a reader can go through "devices"
// without checking "ok" first.
std::string JsonScanFailureLine(const std::string& failure)
{
    return OneLine({{"ok", false}, {"text", failure}, {"devices", json::array()}});
}
