#include "text_output.h"

#include "number_format.h"
#include "property_listing.h"
#include "result_output.h"

#include <string>

namespace {

std::string StateLine(const ShutterState& state, bool full)
{
    std::string line = state.open ? "open" : "closed";
    if (state.lastRequestFailed)
        line += " (the last request failed: the lines may differ)";
    if (!full)
        return line;
    line += state.busy ? ", busy" : ", not busy";
    line += state.delayMs ? ", delay " + FormatNumber(*state.delayMs) + " ms" : ", no delay";
    return line;
}

} // namespace

void WriteTextResult(const CommandResult& result, bool timing)
{
    // A failed command still shows what it gathered: show's table has a row per property.
    switch (result.shape) {
    case ResultShape::Nothing:
        break;
    case ResultShape::Value:
        WriteResultLine(result.value);
        break;
    case ResultShape::NamedValues:
        for (const NamedValue& named : result.values) {
            if (named.value)
                WriteResultLine(named.name + " = " + *named.value);
        }
        break;
    case ResultShape::NamedValue:
        WriteResultLine(result.name + " = " + result.value);
        break;
    case ResultShape::OpenState:
        WriteResultLine(StateLine(result.state, false));
        break;
    case ResultShape::FullState:
        WriteResultLine(StateLine(result.state, true));
        break;
    case ResultShape::PropertyTable:
        for (const std::string& line : PropertyTableLines(result.properties))
            WriteResultLine(line);
        break;
    case ResultShape::Lines:
        for (const std::string& line : result.lines)
            WriteResultLine(line);
        break;
    }
    if (timing && !result.command.empty())
        WriteResultLine(result.command + ": " + FormatMilliseconds(result.milliseconds) + " ms");
}
