// The `show` command's table: every property of a device with its type, flags, value and
// the values it accepts, in columns a reader can scan.
#ifndef VELTHOST_PROPERTY_LISTING_H
#define VELTHOST_PROPERTY_LISTING_H

#include "velt_device.h"

// Prints the table on standard output. A property the device fails to answer about still
// gets its row, with ? in that cell; the failure is reported and the result is false.
bool PrintPropertyTable(Velt::Device& device);

#endif // VELTHOST_PROPERTY_LISTING_H
