/*
 * Turns a device's properties into an aligned text table in two stages. The first questions the
 * device and keeps each answer in a row, leaving a cell unset where the answer failed; the second
 * works on the rows alone, so it can lay them out without the device. Unset cells become "?" only
 * at layout, which keeps "not answered" apart from "empty" until then.
 */
#include "property_listing.h"

#include "host_text.h"
#include "number_format.h"
#include "report.h"

#include <array>
#include <string>
#include <vector>

namespace {

// Must match the heading and the cells built for each row in PropertyTableLines, which list the
// columns in the same order.
constexpr std::size_t ColumnCount = 6;
using Cells = std::array<std::string, ColumnCount>;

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
    return "?";
}

// Takes the code of one question about a property; on failure reports it (when asked to)
// and clears ok.
bool Answered(Velt::Device& device, const std::string& name, const char* what, int code, bool* ok)
{
    if (code == Velt::DeviceOk)
        return true;
    // Null means the caller wants no report; the return value still tells it that the question
    // failed.
    if (ok != nullptr) {
        ReportDeviceError(device, "show: " + std::string(what) + " of '" + name + "'", code);
        *ok = false;
    }
    return false;
}

// Leaves one of four states for AcceptedText to tell apart: a list of values, both limits, limits
// that exist but could not be read, or nothing.
void FillAcceptedValues(Velt::Device& device, PropertyRow& row, bool* ok)
{
    const char* n = row.name.c_str();
    const unsigned count = device.CountAllowedValues(n);
    if (count > 0) {
        for (unsigned index = 0; index < count; ++index) {
            HostText value;
            if (device.GetAllowedValueAt(n, index, value.data()))
                row.allowed.push_back(value.str());
        }
        return;
    }
    bool hasLimits = false;
    double lower = 0;
    double upper = 0;
    if (!Answered(device, row.name, "limits", device.QueryHasLimits(n, hasLimits), ok) || !hasLimits)
        return;
    if (!Answered(device, row.name, "lower limit", device.QueryLowerLimit(n, lower), ok) ||
        !Answered(device, row.name, "upper limit", device.QueryUpperLimit(n, upper), ok)) {
        // Set only once the device has said that limits exist, so "?" is not shown for a property
        // without any.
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
    // Shared by both flag questions; it is copied into the row only after a success, so a failed
    // second question cannot pass on the first one's answer.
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

// Three outcomes, so a flag the device did not answer is not shown as "no".
std::string YesNo(const std::optional<bool>& value) { return value ? (*value ? "yes" : "no") : "?"; }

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
            // Without a name nothing more can be asked, so this property gets no row and the
            // others still do.
            continue;
        }
        rows.push_back(DescribeProperty(device, name.str(), ok));
    }
    return rows;
}

PropertyRow AcceptedValuesOf(Velt::Device& device, const std::string& name)
{
    PropertyRow row;
    row.name = name;
    FillAcceptedValues(device, row, nullptr);
    return row;
}

// The order of the tests matters: a list comes before limits, and unknown limits before the check
// for known ones.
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
    // Nothing restricts the property, or the question about limits itself failed; the cell stays
    // empty in both cases.
    return "";
}

std::vector<std::string> PropertyTableLines(const std::vector<PropertyRow>& rows)
{
    std::vector<Cells> table;
    // The heading is an ordinary first row, so its words count towards the column widths as well.
    table.push_back(Cells{"name", "type", "read-only", "pre-init", "value", "allowed"});
    for (const PropertyRow& row : rows) {
        table.push_back(Cells{row.name, row.type.value_or("?"), YesNo(row.readOnly), YesNo(row.preInit),
                              row.value.value_or("?"), AcceptedText(row)});
    }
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
        // Stopping at one keeps the name column and the index in range. A row that accepts
        // anything ends after its value, and after the pre-init cell if the value is empty too.
        while (used > 1 && cells[used - 1].empty())
            --used;
        for (std::size_t column = 0; column < used; ++column) {
            line += cells[column];
            // Pads to the widest cell plus a gap of two: in a column 8 wide, "name" gets 8 - 4 + 2
            // = 6 blanks. The subtraction cannot wrap, as no cell is longer than its column's
            // width. The last used cell gets no padding.
            if (column + 1 < used)
                line += std::string(widths[column] - cells[column].size() + 2, ' ');
        }
        lines.push_back(std::move(line));
    }
    return lines;
}
