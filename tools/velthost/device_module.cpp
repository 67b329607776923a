#include "device_module.h"

#include "host_text.h"
#include "report.h"

#include <cstdio>
#include <string>
#include <vector>

bool AcceptDeviceModule(const char* path, LoadedModule& module, ModuleExports& exports)
{
    const std::string quotedPath = std::string("'") + path + "'";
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

void PrintCatalogue(ModuleExports& exports)
{
    std::printf("module version %d, device interface %d\n", exports.GetModuleVersion(),
                exports.GetDeviceInterfaceVersion());

    struct Entry {
        std::string name;
        std::string description;
    };
    std::vector<Entry> entries;
    std::size_t nameWidth = 0;
    const unsigned count = exports.GetNumberOfDevices();
    for (unsigned index = 0; index < count; ++index) {
        HostText name;
        HostText description;
        if (!exports.GetDeviceName(index, name.data(), Velt::HostStringCapacity))
            continue;
        exports.GetDeviceDescription(name.data(), description.data(), Velt::HostStringCapacity);
        entries.push_back(Entry{name.str(), description.str()});
        if (entries.back().name.size() > nameWidth)
            nameWidth = entries.back().name.size();
    }
    for (const Entry& entry : entries) {
        std::string line = entry.name;
        if (!entry.description.empty())
            line += std::string(nameWidth - entry.name.size() + 2, ' ') + entry.description;
        std::printf("%s\n", line.c_str());
    }
}
