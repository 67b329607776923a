// The NI-DAQmx scan: the devices the driver knows, with their product types and serial
// numbers, read through the process's driver as the module loads it.
#ifndef VELTHOST_SCAN_H
#define VELTHOST_SCAN_H

#include "results.h"

#include <string>
#include <vector>

// The devices NI-DAQmx knows, from the driver loaded as the module loads it; false with the
// reason (the driver missing, a query failing) in failure.
bool ScanDaqmxDevices(std::vector<DaqmxDevice>& devices, std::string& failure);

#endif // VELTHOST_SCAN_H
