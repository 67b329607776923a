/*
 * Turns command results into lines of plain text. TextResultLines looks at the result's shape and
 * hands the matching part to one builder, for a table, a shutter state, a pulse train, a port or a
 * wiring check. The builders return their lines and print nothing; WriteTextCatalogue differs in
 * that it writes its lines itself through WriteResultLine. Aligned output takes two passes, one to
 * measure the widest cell and one to pad. Nothing is kept between calls.
 */
#include "text_output.h"

#include "console_output.h"
#include "number_format.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace {

// Must match the headings and cells that PropertyTableLines pushes: with too few of them the array
// fills up with empty strings and still compiles.
constexpr std::size_t ColumnCount = 6;
using Cells = std::array<std::string, ColumnCount>;

// An empty optional gives "?", which keeps an unanswered question apart from a plain "no".
std::string YesNo(const std::optional<bool>& value) { return value ? (*value ? "yes" : "no") : "?"; }

} // namespace

std::string AcceptedText(const PropertyRow& row)
{
    // A list of values takes precedence: a row that has limits as well shows only the list.
    if (!row.allowed.empty()) {
        std::string list;
        for (const std::string& value : row.allowed)
            list += (list.empty() ? "" : ", ") + value;
        return list;
    }
    // Tested before the limits, so a row marked this way shows "?" even if limits are set.
    if (row.limitsUnknown)
        return "?";
    // Both ends are needed for a range; a row with just one limit falls through to the empty text.
    if (row.lowerLimit && row.upperLimit)
        return FormatNumber(*row.lowerLimit) + " .. " + FormatNumber(*row.upperLimit);
    return "";
}

// Turns every row into text first, because the padding of any line depends on the widest cell of
// all of them. The heading is an ordinary first row, so it is measured too, and an empty input
// still gives that one line.
std::vector<std::string> PropertyTableLines(const std::vector<PropertyRow>& rows)
{
    std::vector<Cells> table;
    table.push_back(Cells{"name", "type", "read-only", "pre-init", "value", "allowed"});
    for (const PropertyRow& row : rows) {
        table.push_back(Cells{row.name, row.type.value_or("?"), YesNo(row.readOnly), YesNo(row.preInit),
                              row.value.value_or("?"), AcceptedText(row)});
    }
    // The braces set the widths to zero, which the search for the largest size below relies on.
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
        // Drops empty cells from the right only; an empty cell between filled ones keeps its
        // padding. A row with no allowed values ends at used = 5. The first cell is kept even when
        // empty, so used never falls below 1.
        while (used > 1 && cells[used - 1].empty())
            --used;
        for (std::size_t column = 0; column < used; ++column) {
            line += cells[column];
            // The last cell shown gets no padding. The subtraction cannot wrap, since the width is
            // the maximum over these same cells: "no" under "read-only" gets 9 - 2 + 2 = 9 blanks.
            if (column + 1 < used)
                line += std::string(widths[column] - cells[column].size() + 2, ' ');
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

namespace {

// Without full the flag is the whole answer, even where the levels are unknown or released. With
// full the text for the levels comes first, then busy and the delay.
std::string StateLine(const ShutterState& state, bool full)
{
    const char* const flag = state.open ? "open" : "closed";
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
    case LineLevels::Released:
        line = "the device's flag says " + std::string(flag) + ", but " + state.unknownBecause +
               " released the lines: pulled up, not driven, they read high";
        break;
    }
    // These two texts are clauses with commas of their own, so a semicolon sets off what follows.
    // A driven, open shutter reads "open, not busy, no delay".
    const bool flagDiffers = state.levels == LineLevels::Unknown || state.levels == LineLevels::Released;
    line += flagDiffers ? "; " : ", ";
    line += state.busy ? "busy" : "not busy";
    // Tests whether a delay is present, not its size: a delay of zero that is set is still printed
    // as a delay.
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
    const std::string digits = UpperHex(port.levels);
    // Both labels are five characters long, so each level lands under its line number.
    std::string numbers = "line ";
    std::string levels = "level";
    for (int line = 0; line < 8; ++line) {
        numbers += " " + std::to_string(line);
        levels += ((port.levels >> line) & 1u) != 0 ? " 1" : " 0";
    }
    // A single hexadecimal digit gets a leading zero, so "A" is shown as 0x0A.
    return {port.port + " = " + std::to_string(port.levels) + " (0x" + (digits.size() < 2 ? "0" : "") + digits + ")",
            numbers, levels};
}

// Gives a heading, the rows with their advice, and a closing count. Without a loopback it stops
// after one line that covers the whole port.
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
        // Advice is what marks a row as bad, whatever its text says, so a row that is fine must
        // leave it empty. Two rows of eight with advice end in "2 of 8 lines not ok".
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
    // Built from the constant, so that the wording follows when the threshold changes.
    const std::string after = FormatNumber(LateAfterMs) + " ms after";
    // Returns before latestMs and latestPulse are used, which describe a late pulse.
    if (train.latePulses == 0)
        return "late: none (no pulse started more than " + after + " its plan)";
    return "late: " + std::to_string(train.latePulses) + (train.latePulses == 1 ? " pulse" : " pulses") +
           " started more than " + after + " the plan, the latest " + FormatMilliseconds(train.latestMs) +
           " ms after (pulse " + std::to_string(train.latestPulse) + ")";
}

// "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st".
std::string Ordinal(std::size_t number)
{
    // The last two digits are looked at first, because 11 to 13 take "th" in every hundred: 111
    // gives 11 and "th", while 121 gives 21, then 1, and "st".
    const std::size_t lastTwo = number % 100;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        constexpr const char* Suffixes[] = {"th", "st", "nd", "rd"};
        // The table covers only the last digits 0 to 3; the comparison keeps 4 to 9 from reading
        // past its end.
        suffix = number % 10 < 4 ? Suffixes[number % 10] : "th";
    }
    return std::to_string(number) + suffix;
}

// "note: 3 of 10 pulses off the plan ...", or nothing when every pulse kept to it.
std::optional<std::string> OffPlanNote(const PulseTrainResult& train)
{
    // The second test protects the dereference below, should the count be set without a figure.
    if (train.offPlanPulses == 0 || !train.worstOffPlan)
        return std::nullopt;
    const OffPlanFigure& worst = *train.worstOffPlan;
    // A period lies between two pulses, so its text names the one before as well; a width belongs
    // to one pulse alone.
    const std::string figure =
        worst.period ? "started " + FormatMilliseconds(worst.ms) + " ms after pulse " + std::to_string(worst.pulse - 1)
                     : "was " + FormatMilliseconds(worst.ms) + " ms wide";
    // OffPlanShare is a fraction and is shown as a percentage: 0.05 would read "5 %".
    return "note: " + std::to_string(train.offPlanPulses) + " of " + std::to_string(train.pulses.size()) +
           (train.pulses.size() == 1 ? " pulse" : " pulses") + " off the plan by more than " +
           FormatNumber(OffPlanMinMs) + " ms and " + FormatNumber(OffPlanShare * 100) + " %; the furthest, pulse " +
           std::to_string(worst.pulse) + ", " + figure + " for " + FormatNumber(worst.plannedMs) +
           " ms planned (the machine's timing: see \"How fine a pulse can be\")";
}

} // namespace

// The cut pulse is not among train.pulses, so its place is one past their number: after 12
// completed pulses it is the 13th. The text starts with a comma because callers append it to a
// sentence, here and in the pulse command's failure message.
std::string CutShortWords(const PulseTrainResult& train)
{
    if (!train.cutShort)
        return "";
    return ", and a " + Ordinal(train.pulses.size() + 1) + " cut short after " +
           FormatMilliseconds(train.cutShort->widthMs) + " ms";
}

// Gives four lines for any train (what ran, widths, periods, lateness) and up to three more: the
// real-time outcome, a width too short for the device, and pulses off the plan.
std::vector<std::string> PulseTrainLines(const PulseTrainResult& train)
{
    const PulsePlan& plan = train.plan;
    const std::size_t done = train.pulses.size();
    std::string ran = std::to_string(done);
    // The planned count appears only when it was not reached. With 3 of 10 pulses done the line
    // starts "3 of 10 pulses of 0.5 ms every 100 ms"; singular or plural follows the plan, not the
    // pulses done.
    if (done != static_cast<std::size_t>(plan.count))
        ran += " of " + std::to_string(plan.count);
    ran += plan.count == 1 ? " pulse" : " pulses";
    ran += " of " + FormatNumber(plan.widthMs) + " ms";
    if (plan.count > 1)
        ran += " every " + FormatNumber(plan.periodMs) + " ms";
    ran += CutShortWords(train);
    std::vector<std::string> lines{
        ran, "width: " + (train.widthsMs ? SpreadText(*train.widthsMs) : std::string("none (no pulse completed)")),
        "period: " + (train.periodsMs ? SpreadText(*train.periodsMs) : std::string("none (fewer than two pulses)")),
        LateLine(train)};
    if (train.realTime)
        lines.push_back(RealTimeText(*train.realTime));
    // Compares the median time of the calls with the planned width: 1.2 ms against 0.5 ms gives
    // the note, equal times do not.
    if (train.callMs && *train.callMs > plan.widthMs)
        lines.push_back("note: the width (" + FormatNumber(plan.widthMs) +
                        " ms) is shorter than the device's calls take (median " + FormatMilliseconds(*train.callMs) +
                        " ms): the lines cannot follow it as planned");
    if (const std::optional<std::string> note = OffPlanNote(train))
        lines.push_back(*note);
    return lines;
}

// The shape decides which members of the result are read; the others are ignored. Some cases
// assign to lines instead of appending, so anything common to all shapes has to be added after the
// switch.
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
            // A name without a value is left out, so there can be fewer lines than names.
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
    // Comes last, after whatever the shape produced, and is the only line for a result of shape
    // Nothing. A result without a command text gets no timing line.
    if (timing && !result.command.empty())
        lines.push_back(result.command + ": " + FormatMilliseconds(result.milliseconds) + " ms");
    return lines;
}

// Descriptions start two blanks after the longest name: with a longest name of 10, a name of 6
// gets 10 - 6 + 2 = 6 blanks. An entry without a description is written without padding.
void WriteTextCatalogue(int moduleVersion, int interfaceVersion, const std::vector<CatalogueEntry>& entries)
{
    WriteResultLine("module version " + std::to_string(moduleVersion) + ", device interface " +
                    std::to_string(interfaceVersion));
    std::size_t nameWidth = 0;
    for (const CatalogueEntry& entry : entries)
        nameWidth = std::max(nameWidth, entry.name.size());
    for (const CatalogueEntry& entry : entries) {
        std::string line = entry.name;
        if (!entry.description.empty())
            line += std::string(nameWidth - entry.name.size() + 2, ' ') + entry.description;
        WriteResultLine(line);
    }
}

// Has no heading, so an empty scan gives no lines at all. The serial number is last and needs no
// padding.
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
                        std::string(typeWidth - device.productType.size() + 2, ' ') + UpperHex(device.serialNumber));
    }
    return lines;
}
