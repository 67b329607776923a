// The scan over the driver's three device queries as given, so that it can run on queries
// other than a loaded driver's: scan.cpp and the scan's tests include it, nothing else.
#ifndef VELTHOST_SCAN_QUERIES_H
#define VELTHOST_SCAN_QUERIES_H

#include "daqmx_devices.h"
#include "results.h"

#include <string>
#include <vector>

struct DaqmxDeviceQueries {
    decltype(&DAQmxGetSysDevNames) names;
    decltype(&DAQmxGetDevProductType) productType;
    decltype(&DAQmxGetDevSerialNum) serialNumber;
};

// The devices the queries name, each with its product type and serial number; false with
// the first query that failed and its status in failure, and no devices.
bool ScanDaqmxDevices(const DaqmxDeviceQueries& queries, std::vector<DaqmxDevice>& devices, std::string& failure);

#endif // VELTHOST_SCAN_QUERIES_H
