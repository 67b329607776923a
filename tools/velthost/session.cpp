#include "session.h"

#include "daqmx_devices.h"
#include "daqmx_library.h"

#include <utility>

DeviceSession::DeviceSession(DeleteDeviceFn deleteDevice, Velt::Device* device, std::string deviceName)
    : deleteDevice(deleteDevice), device(device), name(std::move(deviceName))
{}

DeviceSession::~DeviceSession() { End(); }

Velt::Shutter* DeviceSession::Shutter()
{
    // The kind is asked, never guessed from the object: only a device that answers the
    // shutter kind was created as a Velt::Shutter.
    if (device == nullptr || device->GetDeviceType() != Velt::ShutterDeviceType)
        return nullptr;
    return static_cast<Velt::Shutter*>(device);
}

std::optional<CommandResult> DeviceSession::ShutdownAtEnd()
{
    if (device == nullptr || phase != Phase::Initialized)
        return std::nullopt;
    phase = Phase::ShutDown;
    CommandResult result;
    result.command = "shutdown";
    const int code = device->Shutdown();
    if (code != Velt::DeviceOk) {
        result.ok = false;
        result.code = code;
        result.text = ReportDeviceError(*device, "shutdown of " + name + " at the end of the session", code);
    }
    return result;
}

void DeviceSession::End()
{
    if (device == nullptr)
        return;
    ShutdownAtEnd();
    // The module that allocated the device frees it: its heap need not be ours.
    deleteDevice(device);
    device = nullptr;
}

bool AcceptDeviceModule(const char* path, LoadedModule& module, ModuleExports& exports)
{
    const std::string quotedPath = "'" + Printable(path) + "'";
    if (!module.IsLoaded()) {
        ReportFailure("cannot load " + quotedPath + ": " + module.Error());
        return false;
    }
    if (!exports.Resolve(module)) {
        ReportFailure(quotedPath + " is not a device module: " + module.Error());
        return false;
    }
    const int interfaceVersion = exports.GetDeviceInterfaceVersion();
    if (interfaceVersion != SupportedInterfaceVersion) {
        ReportFailure(quotedPath + " implements device interface " + std::to_string(interfaceVersion) +
                      "; this host speaks " + std::to_string(SupportedInterfaceVersion));
        return false;
    }
    exports.InitializeModuleData();
    return true;
}

std::vector<CatalogueEntry> ReadCatalogue(ModuleExports& exports)
{
    std::vector<CatalogueEntry> entries;
    const unsigned count = exports.GetNumberOfDevices();
    for (unsigned index = 0; index < count; ++index) {
        HostText name;
        HostText description;
        if (!exports.GetDeviceName(index, name.data(), Velt::HostStringCapacity))
            continue;
        exports.GetDeviceDescription(name.data(), description.data(), Velt::HostStringCapacity);
        entries.push_back(CatalogueEntry{name.str(), description.str()});
    }
    return entries;
}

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

PropertyRow AcceptedValuesOf(Velt::Device& device, const std::string& name)
{
    PropertyRow row;
    row.name = name;
    FillAcceptedValues(device, row, nullptr);
    return row;
}

std::string UsageText()
{
    return "usage: velthost [OPTIONS] MODULE                      list the devices of a device module\n"
           "       velthost [OPTIONS] MODULE DEVICE [COMMAND...]  drive a device: one command per\n"
           "                                                      argument, or per line of standard input\n"
           "       velthost [--json] --scan                       list the devices NI-DAQmx knows: name,\n"
           "                                                      product type, serial number\n";
}

std::vector<std::string> SessionHelpLines()
{
    return {
        "Each argument is one whole command: velthost MODULE DEVICE init 'set Value 421' open",
        "Quote names and values that hold blanks: get \"Some Name\". \\\" is a quote inside quotes.",
        "Options (anywhere before --):",
        "  -e, --stop-on-error  end the session at the first failed command",
        "  -t, --timing         print each command's duration after its result",
        "  --json               one JSON object per command on standard output: command, ok,",
        "                       code, text, hint, and name and value, values (get of several",
        "                       names), state, properties or lines; the catalogue as one",
        "                       object; ms with --timing",
        "  -h, --help           this text;  --version  velthost's version",
        "Standard output carries results only; failures, hints and what the module prints go",
        "to standard error. The device is shut down (if initialized) and deleted however the",
        "session ends.",
        "Exit codes: 0 every command succeeded; 1 a command, the final shutdown or writing the",
        "results failed; 2 usage error or the module cannot be used; 128+N ended by signal N",
        "(130 Ctrl-C, 129 SIGHUP, 131 SIGQUIT, 143 SIGTERM or a closed console window).",
    };
}

std::string FullHelpText()
{
    std::string text = UsageText() + "Commands:\n";
    for (const std::string& line : CommandSummaries())
        text += line + "\n";
    for (const std::string& line : SessionHelpLines())
        text += line + "\n";
    return text;
}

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

std::string MissingDeviceHint(const std::string& deviceText)
{
    constexpr std::string_view Specified = "Device Specified: ";
    const std::size_t at = deviceText.find(Specified);
    if (deviceText.find("-200220") == std::string::npos || at == std::string::npos)
        return "";
    const std::size_t start = at + Specified.size();
    const std::string wanted = deviceText.substr(start, deviceText.find_first_of(";\n ", start) - start);
    std::vector<DaqmxDevice> devices;
    std::string failure;
    if (!ScanDaqmxDevices(devices, failure))
        return "";
    if (devices.empty())
        return "NI-DAQmx has no device at all; this device drives " + wanted + ": connect it, and name it " + wanted +
               " in NI MAX";
    std::string present;
    for (const DaqmxDevice& device : devices)
        present += (present.empty() ? "" : ", ") + device.name + " (" + device.productType + ")";
    return "NI-DAQmx has " + present + "; this device drives " + wanted + ": rename it to " + wanted + " in NI MAX";
}
