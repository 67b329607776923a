#include "scan.h"

#include "daqmx_devices.h"
#include "daqmx_library.h"
#include "input.h"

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
        return size;
    }
    std::vector<char> buffer(static_cast<std::size_t>(size));
    const int status = get(buffer.data(), static_cast<DAQmxUInt32>(buffer.size()));
    if (status < 0)
        return status;
    text.assign(buffer.data());
    return 0;
}

std::string StatusFailure(const std::string& call, int status)
{
    return "NI-DAQmx answered " + std::to_string(status) + " to " + call;
}

} // namespace

bool ScanDaqmxDevices(std::vector<DaqmxDevice>& devices, std::string& failure)
{
    DaqmxLibrary driver;
    if (!driver.Load()) {
        failure = driver.Failure();
        return false;
    }
    const auto getNames = driver.Find<decltype(&DAQmxGetSysDevNames)>("DAQmxGetSysDevNames");
    const auto getType = driver.Find<decltype(&DAQmxGetDevProductType)>("DAQmxGetDevProductType");
    const auto getSerial = driver.Find<decltype(&DAQmxGetDevSerialNum)>("DAQmxGetDevSerialNum");
    if (getNames == nullptr || getType == nullptr || getSerial == nullptr) {
        failure = driver.Failure();
        return false;
    }
    std::string names;
    if (const int status = ReadDriverText(getNames, names); status != 0) {
        failure = StatusFailure("DAQmxGetSysDevNames", status);
        return false;
    }
    devices.clear();
    for (const std::string& name : SplitNameList(names)) {
        DaqmxDevice device{name, "", 0};
        const auto getTypeOf = [&](char* data, DAQmxUInt32 size) { return getType(name.c_str(), data, size); };
        if (const int status = ReadDriverText(getTypeOf, device.productType); status != 0) {
            failure = StatusFailure("DAQmxGetDevProductType for " + name, status);
            return false;
        }
        DAQmxUInt32 serial = 0;
        if (const int status = getSerial(name.c_str(), &serial); status < 0) {
            failure = StatusFailure("DAQmxGetDevSerialNum for " + name, status);
            return false;
        }
        device.serialNumber = serial;
        devices.push_back(std::move(device));
    }
    return true;
}
