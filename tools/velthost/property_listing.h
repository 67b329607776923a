// The `show` command's table: every property of a device with its type, flags, value and
// the values it accepts, gathered into rows and laid out in columns a reader can scan.
#ifndef VELTHOST_PROPERTY_LISTING_H
#define VELTHOST_PROPERTY_LISTING_H

#include "command_result.h"
#include "velt_device.h"

#include <string>
#include <vector>

// Every property's row. A property the device fails to answer about still gets its row,
// with that cell empty; the failure is reported and ok is cleared.
std::vector<PropertyRow> ListProperties(Velt::Device& device, bool& ok);

// The property's allowed values or limits, without reporting failures.
PropertyRow AcceptedValuesOf(Velt::Device& device, const std::string& name);

// The values a row accepts: "fast, slow", "0 .. 255", "?" or nothing.
std::string AcceptedText(const PropertyRow& row);

// The table as text lines, a heading first; unanswered cells show as ?.
std::vector<std::string> PropertyTableLines(const std::vector<PropertyRow>& rows);

#endif // VELTHOST_PROPERTY_LISTING_H
