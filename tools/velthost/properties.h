// A device's properties as velthost lists them: each one's type, flags, value and the values
// it accepts, asked of the device one question at a time.
#ifndef VELTHOST_PROPERTIES_H
#define VELTHOST_PROPERTIES_H

#include "results.h"
#include "velt_device.h"

#include <string>
#include <vector>

// Every property's row. A property the device fails to answer about still gets its row,
// with that cell empty; the failure is reported and ok is cleared.
std::vector<PropertyRow> ListProperties(Velt::Device& device, bool& ok);

// The property's allowed values or limits, without reporting failures.
PropertyRow AcceptedValuesOf(Velt::Device& device, const std::string& name);

#endif // VELTHOST_PROPERTIES_H
