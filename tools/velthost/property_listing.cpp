#include "property_listing.h"

#include "host_text.h"
#include "number_format.h"
#include "report.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::size_t ColumnCount = 6;
using Row = std::array<std::string, ColumnCount>;

const char* TypeName(Velt::PropertyType type)
{
    switch (type) {
    case Velt::StringType: return "string";
    case Velt::FloatType: return "float";
    case Velt::IntegerType: return "integer";
    }
    return "?";
}

// Takes the code of one question about a property; on failure reports it and clears ok.
bool Answered(Velt::Device& device, const std::string& name, const char* what, int code, bool& ok)
{
    if (code == Velt::DeviceOk)
        return true;
    ReportDeviceError(device, "show: " + std::string(what) + " of '" + name + "'", code);
    ok = false;
    return false;
}

std::string YesNo(bool value)
{
    return value ? "yes" : "no";
}

// The allowed values separated by commas, else the limits as "LOW .. HIGH", else nothing.
std::string AcceptedValues(Velt::Device& device, const std::string& name, bool& ok)
{
    const unsigned count = device.CountAllowedValues(name.c_str());
    if (count > 0) {
        std::string list;
        for (unsigned index = 0; index < count; ++index) {
            HostText value;
            if (!device.GetAllowedValueAt(name.c_str(), index, value.data()))
                continue;
            if (!list.empty())
                list += ", ";
            list += value.str();
        }
        return list;
    }
    const char* n = name.c_str();
    bool hasLimits = false;
    double lower = 0;
    double upper = 0;
    if (!Answered(device, name, "limits", device.QueryHasLimits(n, hasLimits), ok) || !hasLimits)
        return "";
    if (!Answered(device, name, "lower limit", device.QueryLowerLimit(n, lower), ok) ||
        !Answered(device, name, "upper limit", device.QueryUpperLimit(n, upper), ok))
        return "?";
    return FormatNumber(lower) + " .. " + FormatNumber(upper);
}

Row DescribeProperty(Velt::Device& device, const std::string& name, bool& ok)
{
    const char* n = name.c_str();
    Row row;
    row[0] = name;

    Velt::PropertyType type = Velt::StringType;
    row[1] = Answered(device, name, "type", device.QueryPropertyType(n, type), ok) ? TypeName(type) : "?";
    bool readOnly = false;
    row[2] = Answered(device, name, "read-only flag", device.QueryReadOnly(n, readOnly), ok) ? YesNo(readOnly) : "?";
    bool preInit = false;
    row[3] = Answered(device, name, "pre-init flag", device.QueryPreInit(n, preInit), ok) ? YesNo(preInit) : "?";

    HostText value;
    row[4] = Answered(device, name, "value", device.ReadProperty(n, value.data()), ok) ? value.str() : "?";
    row[5] = AcceptedValues(device, name, ok);
    return row;
}

void PrintRows(const std::vector<Row>& rows)
{
    std::array<std::size_t, ColumnCount> widths{};
    for (const Row& row : rows) {
        for (std::size_t column = 0; column < ColumnCount; ++column) {
            if (row[column].size() > widths[column])
                widths[column] = row[column].size();
        }
    }
    for (const Row& row : rows) {
        std::string line;
        // Trailing blanks would only get in the way of anyone comparing the output.
        std::size_t used = ColumnCount;
        while (used > 1 && row[used - 1].empty())
            --used;
        for (std::size_t column = 0; column < used; ++column) {
            line += row[column];
            if (column + 1 < used)
                line += std::string(widths[column] - row[column].size() + 2, ' ');
        }
        std::printf("%s\n", line.c_str());
    }
}

} // namespace

bool PrintPropertyTable(Velt::Device& device)
{
    bool ok = true;
    std::vector<Row> rows;
    rows.push_back(Row{"name", "type", "read-only", "pre-init", "value", "allowed"});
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
    PrintRows(rows);
    return ok;
}
