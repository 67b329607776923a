#include "json_output.h"

#include "result_output.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

template <typename T>
json OrNull(const std::optional<T>& value)
{
    return value ? json(*value) : json(nullptr);
}

json StateObject(const ShutterState& state, bool full)
{
    json object = {{"open", state.open}, {"lastRequestFailed", state.lastRequestFailed}};
    if (full) {
        object["busy"] = state.busy;
        object["delayMs"] = OrNull(state.delayMs);
    }
    return object;
}

json PropertyObject(const PropertyRow& row)
{
    return {{"name", row.name},
            {"type", OrNull(row.type)},
            {"readOnly", OrNull(row.readOnly)},
            {"preInit", OrNull(row.preInit)},
            {"value", OrNull(row.value)},
            {"allowed", row.allowed},
            {"lowerLimit", OrNull(row.lowerLimit)},
            {"upperLimit", OrNull(row.upperLimit)}};
}

void WriteObject(const json& object)
{
    // Devices and users may hand over bytes that are no UTF-8: they become U+FFFD rather
    // than ending the output.
    WriteResultLine(object.dump(-1, ' ', false, json::error_handler_t::replace));
}

} // namespace

void WriteJsonResult(const CommandResult& result, bool timing)
{
    if (result.command.empty())
        return; // a blank or comment line
    // code: 0 on success, the device's code, or null for a failure of velthost's own.
    json object = {{"command", result.command},
                   {"ok", result.ok},
                   {"code", result.ok ? json(0) : OrNull(result.code)},
                   {"text", result.text}};
    if (!result.hint.empty())
        object["hint"] = result.hint;
    switch (result.shape) {
    case ResultShape::Nothing:
        break;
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
    }
    if (timing)
        object["ms"] = result.milliseconds;
    WriteObject(object);
}

void WriteJsonCatalogue(int moduleVersion, int interfaceVersion, const std::vector<CatalogueEntry>& devices)
{
    json list = json::array();
    for (const CatalogueEntry& entry : devices)
        list.push_back({{"name", entry.name}, {"description", entry.description}});
    WriteObject({{"moduleVersion", moduleVersion}, {"interfaceVersion", interfaceVersion}, {"devices", list}});
}
