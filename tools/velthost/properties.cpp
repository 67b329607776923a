/*
 * Builds property rows by putting separate questions to the device: type, flags, current value,
 * then the accepted values. Each answer is checked on its own, so one failed question leaves its
 * cell unset and the rest are still asked. The ok flag is only ever cleared here, never set, so
 * the caller must start it at true; a null pointer in its place makes the questions silent.
 */
#include "properties.h"

#include "failure_report.h"
#include "host_text.h"

namespace {

const char* TypeName(Velt::PropertyType type)
{
    switch (type) {
    case Velt::StringType:
        return "string";
    case Velt::FloatType:
        return "float";
    case Velt::IntegerType:
        return "integer";
    }
    // Reached only by a value outside the three enumerators.
    return "?";
}

// Takes the code of one question about a property; on failure reports it (when asked to)
// and clears ok.
bool Answered(Velt::Device& device, const std::string& name, const char* what, int code, bool* ok)
{
    if (code == Velt::DeviceOk)
        return true;
    if (ok != nullptr) {
        ReportDeviceError(device, "show: " + std::string(what) + " of '" + name + "'", code);
        *ok = false;
    }
    return false;
}

void FillAcceptedValues(Velt::Device& device, PropertyRow& row, bool* ok)
{
    const char* n = row.name.c_str();
    // A list of allowed values wins: with one present the limits are not asked for at all.
    const unsigned count = device.CountAllowedValues(n);
    if (count > 0) {
        for (unsigned index = 0; index < count; ++index) {
            HostText value;
            // A value the device will not give is skipped without a report, so the list can be
            // shorter than the count.
            if (device.GetAllowedValueAt(n, index, value.data()))
                row.allowed.push_back(value.str());
        }
        return;
    }
    bool hasLimits = false;
    double lower = 0;
    double upper = 0;
    // A failed question and a plain "no limits" both leave the row without limits; only the
    // failure is reported.
    if (!Answered(device, row.name, "limits", device.QueryHasLimits(n, hasLimits), ok) || !hasLimits)
        return;
    // Both limits are stored or neither: when the lower one fails, the upper one is not asked.
    if (!Answered(device, row.name, "lower limit", device.QueryLowerLimit(n, lower), ok) ||
        !Answered(device, row.name, "upper limit", device.QueryUpperLimit(n, upper), ok)) {
        row.limitsUnknown = true;
        return;
    }
    row.lowerLimit = lower;
    row.upperLimit = upper;
}

PropertyRow DescribeProperty(Velt::Device& device, const std::string& name, bool& ok)
{
    const char* n = name.c_str();
    PropertyRow row;
    row.name = name;

    Velt::PropertyType type = Velt::StringType;
    if (Answered(device, name, "type", device.QueryPropertyType(n, type), &ok))
        row.type = TypeName(type);
    bool flag = false;
    if (Answered(device, name, "read-only flag", device.QueryReadOnly(n, flag), &ok))
        row.readOnly = flag;
    if (Answered(device, name, "pre-init flag", device.QueryPreInit(n, flag), &ok))
        row.preInit = flag;
    HostText value;
    if (Answered(device, name, "value", device.ReadProperty(n, value.data()), &ok))
        row.value = value.str();
    FillAcceptedValues(device, row, &ok);
    return row;
}

} // namespace

std::vector<PropertyRow> ListProperties(Velt::Device& device, bool& ok)
{
    std::vector<PropertyRow> rows;
    const unsigned count = device.GetPropertyCount();
    for (unsigned index = 0; index < count; ++index) {
        HostText name;
        if (!device.GetPropertyNameAt(index, name.data())) {
            ReportFailure("show: the device gives no name for property " + std::to_string(index));
            ok = false;
            continue;
        }
        rows.push_back(DescribeProperty(device, name.str(), ok));
    }
    return rows;
}

// Only the name and the accepted values are filled in; type, flags and value stay unset.
PropertyRow AcceptedValuesOf(Velt::Device& device, const std::string& name)
{
    PropertyRow row;
    row.name = name;
    FillAcceptedValues(device, row, nullptr);
    return row;
}
