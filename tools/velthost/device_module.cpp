#include "device_module.h"

#include "host_text.h"
#include "printable_text.h"
#include "report.h"
#include "result_output.h"

#include <sys/stat.h>
#include <sys/types.h>

std::string NotAModuleFile(const std::string& path)
{
#if defined(_WIN32)
    struct _stat64 status {};
    if (_stat64(path.c_str(), &status) != 0)
        return "";
    const bool regular = (status.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return "";
    const bool regular = S_ISREG(status.st_mode);
#endif
    if (regular)
        return "";
    return "'" + Printable(path) + "' is not a regular file, so no device module";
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

void PrintCatalogue(ModuleExports& exports)
{
    WriteResultLine("module version " + std::to_string(exports.GetModuleVersion()) + ", device interface " +
                    std::to_string(exports.GetDeviceInterfaceVersion()));
    const std::vector<CatalogueEntry> entries = ReadCatalogue(exports);
    std::size_t nameWidth = 0;
    for (const CatalogueEntry& entry : entries)
        nameWidth = std::max(nameWidth, entry.name.size());
    for (const CatalogueEntry& entry : entries) {
        std::string line = entry.name;
        if (!entry.description.empty())
            line += std::string(nameWidth - entry.name.size() + 2, ' ') + entry.description;
        WriteResultLine(line);
    }
}
