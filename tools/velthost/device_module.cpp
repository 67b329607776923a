/*
 * Takes a module through ordered gates: load, exports, interface version. The first one that fails
 * is reported and ends the attempt. The constructor screens the operand before loading it, and
 * ReadCatalogue calls through the resolved exports, so it needs a module that was accepted.
 */
#include "device_module.h"

#include "failure_report.h"
#include "host_text.h"
#include "input.h"
#include "module_file.h"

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
    // Runs only after the version matched, so a module with another interface is asked its version
    // and nothing more.
    exports.InitializeModuleData();
    return true;
}

DeviceModule::DeviceModule(const std::string& operand)
{
    const std::string notAModule = NotAModuleFile(operand);
    if (!notAModule.empty()) {
        ReportFailure(notAModule);
        return;
    }
    module.emplace(ModuleFilePath(operand));
    accepted = AcceptDeviceModule(operand.c_str(), *module, exports);
}

std::vector<CatalogueEntry> ReadCatalogue(ModuleExports& exports)
{
    std::vector<CatalogueEntry> entries;
    const unsigned count = exports.GetNumberOfDevices();
    for (unsigned index = 0; index < count; ++index) {
        HostText name;
        HostText description;
        // An index that yields no name is skipped, so the list can be shorter than count and a
        // position in it need not be the module's index.
        if (!exports.GetDeviceName(index, name.data(), Velt::HostStringCapacity))
            continue;
        exports.GetDeviceDescription(name.data(), description.data(), Velt::HostStringCapacity);
        entries.push_back(CatalogueEntry{name.str(), description.str()});
    }
    return entries;
}
