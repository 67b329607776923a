#include "session.h"

#include "input.h"
#include "platform.h"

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

std::string ModuleFilePath(const std::string& argument)
{
    std::string path = argument;
#if !defined(_WIN32)
    if (path.find('/') == std::string::npos)
        path = "./" + path;
#endif
    return path;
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
