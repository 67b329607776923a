/*
 * Lists the devices NI-DAQmx knows, with product type and serial number. The overload without
 * queries finds the three driver functions by name and hands them to the other, which asks for the
 * names first and then questions each device in turn. A query that fails empties the list, so a
 * partial scan is not passed on.
 */
#include "scan.h"

#include "driver_library.h"
#include "input.h"
#include "scan_queries.h"

#include <utility>

namespace {

// A text getter of the driver, called as NI's convention asks: first for the size, then
// for the text. The status of a failed call, or 0.
template <typename Getter>
int ReadDriverText(Getter get, std::string& text)
{
    const int size = get(nullptr, 0);
    if (size <= 0) {
        text.clear();
        // Zero means there is no text and counts as success; a negative size is the driver's error
        // status.
        return size;
    }
    std::vector<char> buffer(static_cast<std::size_t>(size));
    const int status = get(buffer.data(), static_cast<DAQmxUInt32>(buffer.size()));
    if (status < 0)
        return status;
    // Copies up to the first null, which leaves the terminator counted in the size out of the
    // string. A positive status, a warning, gets here too and is returned as 0.
    text.assign(buffer.data());
    return 0;
}

std::string StatusFailure(const std::string& call, int status)
{
    return "NI-DAQmx answered " + std::to_string(status) + " to " + call;
}

} // namespace

bool ScanDaqmxDevices(const DaqmxDeviceQueries& queries, std::vector<DaqmxDevice>& devices, std::string& failure)
{
    devices.clear();
    const auto fail = [&](const std::string& call, int status) {
        failure = StatusFailure(call, status);
        devices.clear();
        return false;
    };
    std::string names;
    if (const int status = ReadDriverText(queries.names, names); status != 0)
        return fail("DAQmxGetSysDevNames", status);
    for (const std::string& name : SplitNameList(names)) {
        DaqmxDevice device{name, "", 0};
        // Binds the device's name, so that the getter takes just the buffer and size
        // ReadDriverText passes.
        const auto getTypeOf = [&](char* data, DAQmxUInt32 size) {
            return queries.productType(name.c_str(), data, size);
        };
        if (const int status = ReadDriverText(getTypeOf, device.productType); status != 0)
            return fail("DAQmxGetDevProductType for " + name, status);
        DAQmxUInt32 serial = 0;
        // A positive status is a warning: the number is there.
        if (const int status = queries.serialNumber(name.c_str(), &serial); status < 0)
            return fail("DAQmxGetDevSerialNum for " + name, status);
        device.serialNumber = serial;
        devices.push_back(std::move(device));
    }
    return true;
}

bool ScanDaqmxDevices(std::vector<DaqmxDevice>& devices, std::string& failure)
{
    DaqmxLibrary* loaded = LoadedDriver(failure);
    if (loaded == nullptr)
        return false;
    DaqmxLibrary& driver = *loaded;
    const DaqmxDeviceQueries queries{driver.Find<decltype(&DAQmxGetSysDevNames)>("DAQmxGetSysDevNames"),
                                     driver.Find<decltype(&DAQmxGetDevProductType)>("DAQmxGetDevProductType"),
                                     driver.Find<decltype(&DAQmxGetDevSerialNum)>("DAQmxGetDevSerialNum")};
    // The scan calls all three pointers without testing them, so a single missing function has to
    // end it here.
    if (queries.names == nullptr || queries.productType == nullptr || queries.serialNumber == nullptr) {
        failure = driver.Failure();
        return false;
    }
    return ScanDaqmxDevices(queries, devices, failure);
}
