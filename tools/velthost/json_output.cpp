/*
 * Builds each result as an ordered JSON object and turns it into a single line of text through
 * OneLine. JsonResultLine writes the fields common to all commands, then lets the result's shape
 * choose which further members are read; the helpers above it build the nested objects. Inside
 * those nested objects a missing value is written as null, while optional keys at the top level
 * are left out. The catalogue is written straight to the results, whereas the other lines are
 * returned for the caller to write.
 */
#include "json_output.h"

#include "console_output.h"
#include "number_format.h"

#include <nlohmann/json.hpp>
#include <string>

namespace {

// Keys stay in the order they are set, the order docs/velthost.md shows.
using json = nlohmann::ordered_json;

template <typename T>
json OrNull(const std::optional<T>& value)
{
    // Both branches are made json explicitly, since the conditional needs one common type and
    // nullptr alone would not match the value.
    return value ? json(*value) : json(nullptr);
}

const char* LevelsName(LineLevels levels)
{
    switch (levels) {
    case LineLevels::NotYetDriven:
        return "notYetDriven";
    case LineLevels::Driven:
        return "driven";
    case LineLevels::Unknown:
        return "unknown";
    case LineLevels::Released:
        return "released";
    }
    // Reached only if the value is none of the enumerators. The switch has no default, so a
    // compiler can warn when a new level is not named here.
    return "?";
}

json StateObject(const ShutterState& state, bool full)
{
    json object = {{"open", state.open}, {"lastRequestFailed", state.lastRequestFailed}};
    if (full) {
        object["lines"] = LevelsName(state.levels);
        // One stored text serves two keys: the reason while the levels are unknown, and what
        // released the lines once they are released. At most one of the two keys is therefore not
        // null, and both are null in the other states.
        object["linesUnknownBecause"] =
            state.levels == LineLevels::Unknown ? json(state.unknownBecause) : json(nullptr);
        object["linesReleasedBy"] = state.levels == LineLevels::Released ? json(state.unknownBecause) : json(nullptr);
        object["busy"] = state.busy;
        object["delayMs"] = OrNull(state.delayMs);
    }
    return object;
}

json PropertyObject(const PropertyRow& row)
{
    // Every key is present in every row, with null for what the device did not tell, so a reader
    // need not test for missing keys.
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
    // The nullptr converts to a JSON null, which tells "no figures" apart from a spread of zeros.
    if (!spread)
        return nullptr;
    return {{"min", spread->min}, {"median", spread->median}, {"max", spread->max}};
}

json PulseObject(const PulseTrainResult& train)
{
    // count is the planned number and completed the number of pulses recorded, so comparing them
    // shows a train that ended early. The latest pulse and its delay are null unless some pulse
    // was late; a zero there would read like a measurement.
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
                   {"callMs", train.callMs ? json(*train.callMs) : json(nullptr)},
                   {"cutShort", train.cutShort
                                    ? json{{"startMs", train.cutShort->startMs}, {"widthMs", train.cutShort->widthMs}}
                                    : json(nullptr)}};
    // Stays null when no pulse was off plan. Otherwise figure says whether ms and plannedMs are
    // about the pulse's width or its period.
    json worst = nullptr;
    if (train.worstOffPlan) {
        const OffPlanFigure& figure = *train.worstOffPlan;
        worst = {{"pulse", figure.pulse},
                 {"figure", figure.period ? "period" : "width"},
                 {"ms", figure.ms},
                 {"plannedMs", figure.plannedMs}};
    }
    object["offPlan"] = {{"count", train.offPlanPulses},
                         {"toleranceMs", OffPlanMinMs},
                         {"toleranceShare", OffPlanShare},
                         {"worst", worst}};
    // The key is missing altogether when the train has no real-time result. When it has one,
    // exactly one of priority and refusal is not null, depending on whether the request was
    // granted.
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
    // Keys are added one by one from here on, and the ordered type appends them, so moving a block
    // changes the order in the output.
    if (!result.hint.empty())
        object["hint"] = result.hint;
    if (result.driverStatus)
        object["driverStatus"] = *result.driverStatus;
    // The shape decides which members of the result hold something. A new shape needs a case here,
    // or its data is silently left out of the JSON.
    switch (result.shape) {
    case ResultShape::Nothing:
        break;
    case ResultShape::Value:
    case ResultShape::NamedValue:
        object["name"] = result.name;
        object["value"] = result.value;
        break;
    case ResultShape::NamedValues: {
        // Started as an explicit array so that no entries give [] and not null. The same holds for
        // the other lists below.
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
        for (int line = 0; line < 8; ++line)
            levels.push_back((result.port.levels >> line) & 1u);
        object["port"] = result.port.port;
        object["levels"] = levels;
        object["number"] = result.port.levels;
        break;
    }
    case ResultShape::Wiring: {
        json wires = json::array();
        for (const WiringRow& row : result.wiring.rows)
            wires.push_back({{"line", row.line},
                             {"verdict", row.verdict},
                             {"with", row.with},
                             {"text", row.text},
                             {"advice", row.advice},
                             {"followedBy", row.followedBy}});
        json samples = json::array();
        // Each sample is a pair, what was driven and what was read back, and gets named keys so a
        // reader need not know the order.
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
    // Added last, so "ms" closes the object whatever the shape.
    if (timing)
        object["ms"] = result.milliseconds;
    return OneLine(object);
}

void WriteJsonCatalogue(int moduleVersion, int interfaceVersion, const std::vector<CatalogueEntry>& devices)
{
    json list = json::array();
    // A braced list whose items are all pairs starting with a string becomes an object, which is
    // why each entry turns into {"name", "description"}.
    for (const CatalogueEntry& entry : devices)
        list.push_back({{"name", entry.name}, {"description", entry.description}});
    WriteResultLine(
        OneLine({{"moduleVersion", moduleVersion}, {"interfaceVersion", interfaceVersion}, {"devices", list}}));
}

std::string JsonScanLine(const std::vector<DaqmxDevice>& devices)
{
    json list = json::array();
    for (const DaqmxDevice& device : devices)
        list.push_back({{"name", device.name},
                        {"productType", device.productType},
                        {"serialNumber", UpperHex(device.serialNumber)}});
    // Has the same three keys as JsonScanFailureLine, so a script can read either line the same
    // way and test "ok".
    return OneLine({{"ok", true}, {"text", ""}, {"devices", list}});
}

std::string JsonScanFailureLine(const std::string& failure)
{
    // The empty array is spelled out so that "devices" can be looped over even after a failure.
    return OneLine({{"ok", false}, {"text", failure}, {"devices", json::array()}});
}
